
// (This file begins with an empty line: the effects put "#define WRITE_DEPTH"
// or "#define AO" right before it, without a line feed of their own.)
// Lit world quads. The light map and the depth texture cover the view, so
// they are read at the quad's place on screen; the depth pass and ambient
// occlusion also need the quad's depth (z of the batch, world units).
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_PMatrix;
uniform mat4 u_MVMatrix;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying highp vec3 v_screen;
varying highp float v_depth;

void main()
{
	v_color = a_color;
	v_texCoord = a_texCoord;
	gl_Position = u_PMatrix * u_MVMatrix * a_position;
	v_screen = gl_Position.xyw;
	// Depth 0 to 300 (the deepest the depth pass draws) as 0 to 1.
	v_depth = a_position.z / 300.0;
}
