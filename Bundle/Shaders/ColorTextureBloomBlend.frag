// Blends the blurred bright parts (u_texture, scaled by the vertex colour) over
// the scene (u_textureTarget). The scene is read at the quad's coordinates
// mapped by u_uvTargetTransform (uv * xy + zw) and clamped into its drawn part.
// u_colorBlend: x lets bright bloom burn past itself, y adds a constant share
// of the scene, z is the share of the scene that the bloom leaves uncovered
// (1 gives a screen blend), w the alpha written.
uniform sampler2D u_texture;
uniform sampler2D u_textureTarget;
uniform mediump vec4 u_uvTargetTransform;
uniform mediump vec4 u_colorBlend;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main()
{
	vec3 source = texture2D(u_texture, v_texCoord).rgb * v_color.rgb;
	vec2 targetCoord = clamp_uv(v_texCoord * u_uvTargetTransform.xy + u_uvTargetTransform.zw);
	vec3 target = texture2D(u_textureTarget, targetCoord).rgb;
	vec3 result = source * (1.0 + u_colorBlend.x * source)
		+ target * (u_colorBlend.y + u_colorBlend.z * (vec3(1.0) - source));
	gl_FragColor = vec4(result, u_colorBlend.w);
}
