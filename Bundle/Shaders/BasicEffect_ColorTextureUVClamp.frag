// The texture read through clamp_uv, which the effect defines before this
// text: clamped to u_uvClamp (min u, min v, max u, max v) or left as it is.
uniform sampler2D u_texture;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main()
{
	gl_FragColor = texture2D(u_texture, clamp_uv(v_texCoord)) * v_color;
}
