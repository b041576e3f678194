// The gamma and brightness pass over the finished picture: each colour channel
// raised to u_power (above 1 darkens the mid tones, below 1 brightens them);
// alpha is kept.
uniform sampler2D u_texture;
uniform mediump float u_power;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main()
{
	vec4 colour = texture2D(u_texture, clamp_uv(v_texCoord));
	gl_FragColor = vec4(pow(max(colour.rgb, vec3(0.0)), vec3(u_power)), colour.a) * v_color;
}
