/*
 * Draws a finished layout and holds the helpers around that: ageing the intro, searching for a
 * scale that fits, and listing a text's formats. Draw walks the leading visible entries, settles
 * colour and position from the markup state stored in each, adds a format's motion to glyphs, then
 * sends a quad or lets an indicator draw itself. LayoutToFit stores the scale it settles on in the
 * layout, and Draw applies it about the rectangle's corner. AdvanceIntro must have run before Draw
 * fades any glyph, and both cover the same visible entries.
 */
#include "Common/Graphics/FontLayout.h"

#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontLayoutTools.h"
#include "Common/Graphics/IIndicator.h"
#include "Common/Graphics/ITextureBatch.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/Shared/SimplexNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek
{
	using namespace FontLayoutTools;

	namespace
	{
		// Each byte times the factor's byte over 255, truncated.
		Color32 Modulate(Color32 c, std::uint8_t factor)
		{
			auto scale = [factor](std::uint8_t byte) {
				return static_cast<std::uint8_t>(static_cast<std::uint32_t>(byte) * factor / 255u);
			};
			// All four channels shrink alike, so a premultiplied colour stays premultiplied.
			// Multiplying before dividing keeps precision: 200 by 128 gives 25600 / 255 = 100.
			return {scale(c.r), scale(c.g), scale(c.b), scale(c.a)};
		}

		// transform × translate(at) × scale(s), column-major.
		fpMatrix4 Place(const fpMatrix4& transform, fpVector2 at, float s)
		{
			fpMatrix4 matrix = transform;
			for (int row = 0; row < 4; ++row)
			{
				matrix.m[3][row] = transform.m[0][row] * at.x + transform.m[1][row] * at.y + transform.m[3][row];
				matrix.m[0][row] = transform.m[0][row] * s;
				matrix.m[1][row] = transform.m[1][row] * s;
			}
			return matrix;
		}

		std::size_t VisibleCount(const FontLayout& layout)
		{
			if (layout.visibleCount < 0)
				return layout.entries.size();
			return std::min(layout.entries.size(), static_cast<std::size_t>(layout.visibleCount));
		}
	}

	void FontLayout::Draw(const FontLayout& layout, ITextureBatch& batch, Color32 colour, const fpMatrix4& transform)
	{
		const std::size_t count = VisibleCount(layout);
		const fpVector2 origin{SnapValueToPixel(layout.rect.x), SnapValueToPixel(layout.rect.y)};
		const Color32 none{0, 0, 0, 0};
		const Color32 alphaOnly{colour.a, colour.a, colour.a, colour.a};
		for (std::size_t i = 0; i < count; ++i)
		{
			const GlyphEntry& entry = layout.entries[i];
			const TextFormatState& state = entry.format;
			const TextFormatDefinition* format = state.active ? state.definition : nullptr;

			Color32 c = colour;
			// Active without a definition means a colour macro outside any format. When the
			// state's colour is used, the draw colour adds only its alpha: at 128, opaque red
			// (255, 0, 0, 255) becomes (128, 0, 0, 128).
			if (state.active && (!format || format->ColorGiven))
			{
				c = state.colour;
				if (colour.a != 255)
					c = Modulate(c, colour.a);
			}

			const Font& glyphFont = state.active && state.font ? *state.font : *layout.font;
			fpVector2 p{entry.x + entry.offsetX - origin.x, entry.y + entry.offsetY - origin.y};
			if (!entry.glyph || !glyphFont.noAlign)
				p = SnapToPixel(p);

			float dx = 0.0f;
			float dy = 0.0f;
			if (entry.glyph)
			{
				if (layout.introRunning)
				{
					const FontLayoutIntroAnimation animation =
						format && format->IntroAnimation != FontLayoutIntroAnimation::NoChange ? format->IntroAnimation
																							 : layout.introAnimation;
					if (animation == FontLayoutIntroAnimation::Fade && entry.introTime <= layout.fadeDuration)
					{
						const float t = std::clamp(entry.introTime / layout.fadeDuration, 0.0f, 1.0f);
						c = Modulate(c, Color4{1.0f, 1.0f, 1.0f, t}.ToPremultipliedColor32().a);
					}
				}
				if (format)
				{
					// At 0 the position drops out of the phases below, so the format's glyphs move
					// in step; at 1 the phase depends on where a glyph stands.
					const float k = format->SynchronizeAnimation ? 0.0f : 1.0f;
					const float time = RunningTime;
					const float wd = DisplayedWidth(*entry.glyph);
					const float hd = DisplayedHeight(*entry.glyph);
					if (format->ShakeAmplitude > 0.0f)
					{
						const float f = format->ShakeFrequency * time;
						const float n1 = SimplexNoise2D(p.x * k + f, p.y * k + f);
						const float n2 = SimplexNoise2D(p.y * k + f, p.x * k + f);
						dx = wd * n1 * format->ShakeAmplitude;
						dy = hd * n2 * format->ShakeAmplitude;
					}
					// The shake assigns dx and dy while the waves add to them, so the waves must
					// come second. At 0.05 per pixel a wave repeats about every 126 pixels.
					if (format->WaveHorizontalAmplitude > 0.0f && format->WaveHorizontalFrequency > 0.0f)
						dx += format->WaveHorizontalAmplitude *
							  std::sin(p.x * k * 0.05f + format->WaveHorizontalFrequency * time) * wd;
					if (format->WaveVerticalAmplitude > 0.0f && format->WaveVerticalFrequency > 0.0f)
						dy += std::cos(p.x * k * 0.05f + format->WaveVerticalFrequency * time) *
							  format->WaveVerticalAmplitude * glyphFont.fontHeight;
				}
			}

			// p is relative to the rectangle's corner so that scaling, motion included, starts
			// from there: with the corner at 100, an entry at 130 and scale 0.5, p.x is 30 and the
			// quad lands at 115.
			const fpVector2 at{(p.x + dx) * layout.scale + origin.x, (p.y + dy) * layout.scale + origin.y};
			float s = layout.scale * UiScale * entry.scale;
			if (entry.glyph)
				s *= TextScale;

			if (entry.glyph)
			{
				const FontGlyph& g = *entry.glyph;
				batch.DrawTransformed(glyphFont.page, Place(transform, at, s), {g.x, g.y, g.width, g.height}, c, none,
					{0.0f, 0.0f}, 0);
			}
			else if (entry.indicator)
			{
				// Only the position passes through the transform; the size gets just the layout's
				// scale. The indicator keeps the position and colour set here after the call,
				// although the layout is const.
				const fpVector3 placed = MatrixTools::TransformPoint(transform, {at.x, at.y, 0.0f});
				entry.indicator->SetPosition({placed.x, placed.y});
				entry.indicator->SetColor(alphaOnly);
				entry.indicator->DrawGlyphs(batch, layout.scale);
			}
			else
			{
				const fpRect& region = entry.texture.region;
				batch.DrawTransformed(entry.texture, Place(transform, at, s), region, entry.tintable ? c : alphaOnly,
					none, {region.width * 0.5f, region.height * 0.5f}, 0);
			}
		}
	}

	FontLayoutPtr& FontLayout::LayoutToFit(const fpRect& rect, FontLayoutPtr& out, float startScale, float endScale,
		std::int32_t attempts, TextureHandler* textures, const Font& font, const std::string& text,
		std::int32_t alignment, std::int32_t alignMode, std::string* error)
	{
		// At least 1, to avoid dividing by zero; attempts of 0 or less give one try at startScale.
		// From 1 to 0.5 with 4 attempts the scales are 1, 0.875, 0.75, 0.625 and 0.5.
		const std::int32_t steps = std::max(attempts, 1);
		const std::int32_t tries = std::max(attempts + 1, 1);
		for (std::int32_t e = 0; e < tries; ++e)
		{
			if (error)
				error->clear();
			const float s = (endScale - startScale) * static_cast<float>(e) / static_cast<float>(steps) + startScale;
			FontLayoutPtr attempt;
			// At scale 0.5 a rectangle 200 wide is laid out 400 wide, so no scale tried may be 0.
			// The corner is not divided because Draw scales about it.
			Layout(textures, font, attempt, text, {rect.x, rect.y, rect.width / s, rect.height / s}, alignment,
				alignMode, nullptr, error);
			out = attempt;
			out->scale = s;
			if (!out->overflowed)
				break;
		}
		return out;
	}

	void FontLayout::AdvanceIntro(FontLayout& layout, float seconds)
	{
		layout.introRunning = true;
		// Hidden entries do not age, so each starts its fade when visibleCount reaches it.
		const std::size_t count = VisibleCount(layout);
		for (std::size_t i = 0; i < count; ++i)
			layout.entries[i].introTime += seconds;
	}

	std::size_t CollectTextFormats(const char* text, std::size_t length, std::vector<const TextFormatDefinition*>& formats)
	{
		static constexpr std::string_view opening = "{format ";
		const std::string_view all(text, length);
		std::size_t added = 0;
		for (std::size_t at = all.find(opening); at != std::string_view::npos; at = all.find(opening, at))
		{
			const std::size_t nameStart = at + opening.size();
			const std::size_t close = all.find('}', nameStart);
			if (close == std::string_view::npos)
				break;
			const std::string_view name = all.substr(nameStart, close - nameStart);
			if (name != "reset")
				if (const TextFormatDefinition* format = FindTextFormat(name))
				{
					// A format named twice is added twice, and what the vector already held stays.
					formats.push_back(format);
					++added;
				}
			at = close + 1;
		}
		return added;
	}
}
