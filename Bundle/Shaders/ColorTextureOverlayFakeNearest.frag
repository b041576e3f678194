// A magnified picture that keeps its texels sharp without their edges
// flickering: both textures are sampled linearly, but the blend between two
// texels is squeezed into the width of one screen pixel around their border.
// u_filterInfo: xy texels per screen pixel, zw texture coordinate per texel;
// u_filterInfoOverlay the same for the overlay, whose alpha darkens the
// picture (an alpha mask such as the fog of war).
uniform sampler2D u_texture;
uniform sampler2D u_overlay;
uniform mediump vec4 u_filterInfo;
uniform mediump vec4 u_filterInfoOverlay;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_overlayCoord;

vec2 SharpCoord(vec2 uv, vec4 filterInfo)
{
	vec2 perTexel = max(filterInfo.zw, vec2(1e-8));
	vec2 texel = uv / perTexel - vec2(0.5);
	vec2 base = floor(texel);
	vec2 blend = texel - base;
	vec2 width = clamp(filterInfo.xy, vec2(1e-4), vec2(1.0));
	blend = clamp((blend - vec2(0.5)) / width + vec2(0.5), 0.0, 1.0);
	return (base + blend + vec2(0.5)) * perTexel;
}

void main()
{
	vec4 colour = texture2D(u_texture, SharpCoord(v_texCoord, u_filterInfo));
	float overlay = texture2D(u_overlay, SharpCoord(v_overlayCoord, u_filterInfoOverlay)).a;
	gl_FragColor = colour * overlay * v_color;
}
