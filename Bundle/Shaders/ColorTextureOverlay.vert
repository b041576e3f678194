// Textured quads with a second texture laid over them: u_overlayTexGen maps a
// position of the batch to the overlay's texture coordinates.
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_PMatrix;
uniform mat4 u_MVMatrix;
uniform mat4 u_overlayTexGen;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_overlayCoord;

void main()
{
	v_color = a_color;
	v_texCoord = a_texCoord;
	v_overlayCoord = (u_overlayTexGen * a_position).xy;
	gl_Position = u_PMatrix * u_MVMatrix * a_position;
}
