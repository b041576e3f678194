// One direction of a separable blur: NUM_SAMPLES taps on each side of the
// texel, u_blurUVDir apart, weighted by a bell curve that sums to one. Every
// tap is clamped into u_uvClamp, so the blur never reads outside the picture.
uniform sampler2D u_texture;
uniform mediump vec2 u_blurUVDir;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

void main()
{
	float sigma = max(float(NUM_SAMPLES) * 0.5, 0.5);
	vec4 sum = vec4(0.0);
	float total = 0.0;
	for (int i = -NUM_SAMPLES; i <= NUM_SAMPLES; ++i)
	{
		float offset = float(i);
		float weight = exp(-(offset * offset) / (2.0 * sigma * sigma));
		sum += texture2D(u_texture, clamp_uv(v_texCoord + offset * u_blurUVDir)) * weight;
		total += weight;
	}
	gl_FragColor = sum / total * v_color;
}
