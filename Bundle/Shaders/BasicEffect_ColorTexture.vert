// Textured quads: a position, a premultiplied vertex colour and texture
// coordinates.
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_PMatrix;
uniform mat4 u_MVMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main()
{
	v_color = a_color;
	v_texCoord = a_texCoord;
	gl_Position = u_PMatrix * u_MVMatrix * a_position;
}
