// The bloom threshold: what lies above u_colorTransform.x is raised to the
// power u_colorTransform.y, what then lies above u_colorTransform.z is kept,
// scaled by u_colorTransform.w. Dark parts become black, so only the bright
// ones bloom.
uniform sampler2D u_texture;
uniform mediump vec4 u_colorTransform;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main()
{
	vec4 colour = texture2D(u_texture, v_texCoord);
	vec3 bright = pow(max(colour.rgb - vec3(u_colorTransform.x), vec3(0.0)), vec3(u_colorTransform.y));
	bright = max(bright - vec3(u_colorTransform.z), vec3(0.0)) * u_colorTransform.w;
	gl_FragColor = vec4(bright, colour.a) * v_color;
}
