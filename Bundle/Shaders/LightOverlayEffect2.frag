
// (This file begins with an empty line: the effects put "#define WRITE_DEPTH"
// or "#define AO" right before it, without a line feed of their own.)
//
// Plain and AO: the texture lit by the ambient colour (u_lightSetting.rgb)
// plus the light map (u_overlay, which holds a quarter of the light) times the
// light-map factor (u_lightSetting.w); the light map's alpha is the light fog
// of war and darkens what is hidden.
// WRITE_DEPTH: the depth pass, the quad's depth 0 to 300 written as grey 0 to
// 1, covering by the texture's alpha.
// AO: a ring of taps around the fragment in the depth texture (shifted by the
// offset of u_aoSettings2.zw, turned by the random rotation texture) counts
// what lies nearer than the fragment by less than the occlusion distance
// (u_aoSettings.x, fading out over u_aoSettings.y) and darkens by up to
// u_aoSettings.z; u_aoSettings.w is the ring's radius in texels of the
// 1024 × 512 depth texture.
uniform sampler2D u_texture;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
varying highp vec3 v_screen;
varying highp float v_depth;

#ifdef WRITE_DEPTH

void main()
{
	float coverage = texture2D(u_texture, v_texCoord).a * v_color.a;
	gl_FragColor = vec4(vec3(clamp(v_depth, 0.0, 1.0)), coverage);
}

#else

uniform sampler2D u_overlay;
uniform mediump vec4 u_lightSetting;

#ifdef AO
uniform sampler2D u_depthTexture;
uniform sampler2D u_randomRotationTexture;
uniform mediump vec4 u_aoSettings;
uniform mediump vec4 u_aoSettings2;

const int AO_TAPS = 8;

float Occlusion(vec2 screenCoord)
{
	vec2 rotation = texture2D(u_randomRotationTexture, gl_FragCoord.xy * 0.25).rg * 2.0 - vec2(1.0);
	if (dot(rotation, rotation) < 1e-4)
		rotation = vec2(1.0, 0.0);
	rotation = normalize(rotation);
	vec2 radius = u_aoSettings.w * vec2(1.0 / 1024.0, 1.0 / 512.0);
	vec2 centre = screenCoord + u_aoSettings2.zw;
	float depth = clamp(v_depth, 0.0, 1.0);
	float falloff = max(u_aoSettings.y, 1e-5);
	float occluded = 0.0;
	for (int i = 0; i < AO_TAPS; ++i)
	{
		float angle = float(i) * (6.2831853 / float(AO_TAPS));
		vec2 direction = vec2(cos(angle), sin(angle));
		direction = vec2(direction.x * rotation.x - direction.y * rotation.y,
			direction.x * rotation.y + direction.y * rotation.x);
		float nearer = depth - texture2D(u_depthTexture, centre + direction * radius).r;
		if (nearer > 1e-4)
			occluded += clamp((u_aoSettings.x - nearer) / falloff, 0.0, 1.0);
	}
	return clamp(1.0 - u_aoSettings.z * occluded / float(AO_TAPS), 0.0, 1.0);
}
#endif

void main()
{
	// The light map and the depth texture are rendered before the views with
	// the view's top in their first row, so they are read with y turned over.
	vec2 screenCoord = v_screen.xy / v_screen.z * 0.5 + vec2(0.5);
	vec2 mapCoord = vec2(screenCoord.x, 1.0 - screenCoord.y);
	vec4 light = texture2D(u_overlay, mapCoord);
	vec3 lighting = (u_lightSetting.rgb + light.rgb * 4.0 * u_lightSetting.w) * light.a;
#ifdef AO
	lighting *= Occlusion(mapCoord);
#endif
	vec4 colour = texture2D(u_texture, v_texCoord) * v_color;
	gl_FragColor = vec4(colour.rgb * lighting, colour.a);
}

#endif
