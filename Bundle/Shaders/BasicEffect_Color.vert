// Untextured geometry: a position and a premultiplied vertex colour.
// a_position is a vec4 so that both the 3-float quad and the 2-float primitive
// vertex formats fit it (missing components read as z = 0, w = 1).
attribute vec4 a_position;
attribute vec4 a_color;

uniform mat4 u_PMatrix;
uniform mat4 u_MVMatrix;

varying lowp vec4 v_color;

void main()
{
	v_color = a_color;
	gl_Position = u_PMatrix * u_MVMatrix * a_position;
}
