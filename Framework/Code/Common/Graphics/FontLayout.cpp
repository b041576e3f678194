/*
 * Places UTF-8 text as a list of entries: glyphs, indicators and textures. Layout runs in two
 * steps: a pen walks the characters and gives the entries positions and line numbers, then Align
 * sets separate offsets that move them into the rectangle without touching those positions. The
 * previous character travels with the pen, because kerning depends on the pair. Glyph entries
 * point into the font's tables, so those tables must stay unchanged for as long as the layout is
 * used.
 */
#include "Common/Graphics/FontLayout.h"

#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontLayoutTools.h"
#include "Common/Graphics/IIndicator.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <limits>

namespace vek
{
	using namespace FontLayoutTools;

	FontLayout::ResolveFontFunction FontLayout::ResolveFont;
	FontLayout::CreateIndicatorFunction FontLayout::CreateIndicator;

	FontLayout::~FontLayout() = default;

	namespace
	{
		// The glyph scale and vertical adjustment of a state over the base font.
		struct GlyphScale
		{
			const Font* font;
			float k = 1.0f;
			float v = 0.0f;
		};

		GlyphScale ScaleOf(const Font& base, const TextFormatState& state)
		{
			GlyphScale scale{&base};
			if (!state.active)
				return scale;
			if (state.font)
				scale.font = state.font;
			if (state.definition)
			{
				scale.k = state.definition->Scale;
				// Centres the scaled font within the base font's height: a base of 20 and a font
				// of 30 at scale 0.5 give (20 - 15) * 0.5 = 2.5, plus the definition's own offset.
				scale.v = (base.fontHeight - scale.font->fontHeight * scale.k) * 0.5f + state.definition->OffsetY;
			}
			return scale;
		}

		float KerningOf(const Font& font, std::int32_t previous, std::uint32_t code)
		{
			// A previous of -1 means no character before this one. It fills the key's upper half
			// with 0xFFFF, so code 65 looks up 0xFFFF0041 and gets 0 unless the font stores that
			// very key.
			return font.GetKerning(FontKerningKey(static_cast<std::uint32_t>(previous), code));
		}
	}

	void FontLayout::PlaceGlyph(const Font& font, std::uint32_t code, FontLayout& layout, std::int32_t& previous,
		iVector2& pen, const TextFormatState& state, std::int32_t line)
	{
		const GlyphScale scale = ScaleOf(font, state);
		const FontGlyph& glyph = scale.font->GetGlyph(code);
		const float kerning = KerningOf(*scale.font, previous, code);
		previous = static_cast<std::int32_t>(code);

		GlyphEntry& entry = layout.entries.emplace_back();
		entry.glyph = &glyph;
		entry.x = glyph.offsetX * scale.k + static_cast<float>(pen.x) + kerning;
		entry.y = glyph.offsetY * scale.k + static_cast<float>(pen.y) + scale.v;
		entry.format = state;
		entry.line = line;
		entry.scale = scale.k;
		// The pen holds whole numbers, so fractions are dealt with glyph by glyph and not once for
		// the line.
		pen.x += Truncate((glyph.advance + kerning) * scale.k);
	}

	// Unlike PlaceGlyph, this returns the advance without passing it through Truncate. The code is
	// mapped by AsSpace first, so that the kerning lookup and the next call's previous both see
	// the mapped character.
	float FontLayout::GlyphAdvance(const Font& font, std::uint32_t code, float scale, std::int32_t& previous)
	{
		code = AsSpace(code);
		const float advance = (font.GetGlyph(code).advance + KerningOf(font, previous, code)) * scale;
		previous = static_cast<std::int32_t>(code);
		return advance;
	}

	std::int32_t MeasureText(std::string_view text, const Font& font)
	{
		const char* it = text.data();
		// Measuring stops at the first malformed UTF-8 sequence, so the loop decodes valid text
		// only.
		const char* end = utf8::find_invalid(it, it + text.size());
		std::int32_t pen = 0;
		std::int32_t right = 0;
		std::int32_t previous = -1;
		while (it != end)
		{
			const std::uint32_t code = AsSpace(NextCode(it));
			const FontGlyph& glyph = font.GetGlyph(code);
			const float kerning = KerningOf(font, previous, code);
			right = std::max(right, pen + Truncate(DisplayedWidth(glyph) + glyph.offsetX + kerning));
			pen += Truncate(glyph.advance + kerning);
			previous = static_cast<std::int32_t>(code);
		}
		// An image may reach past the pen, and a trailing space moves the pen past the last image,
		// so the larger of the two counts.
		return std::max(right, pen);
	}

	// Returns how many glyphs were placed and leaves it at the first character not consumed. A
	// line feed is consumed but not counted, so 0 can mean a line feed, no room or the end of the
	// text; the caller must look at it to tell them apart.
	std::int32_t FontLayout::PlaceCharsThatFit(FontLayout& layout, iVector2& pen, std::int32_t& previous,
		const char*& it, const char* end, std::int32_t line, float maxX, const TextFormatState& state)
	{
		std::int32_t placed = 0;
		while (it != end)
		{
			// Decoding moves a copy, so a character that does not fit stays unread for the next
			// line.
			const char* next = it;
			const std::uint32_t code = AsSpace(NextCode(next));
			if (code == '\n')
			{
				it = next;
				break;
			}
			const FontGlyph& glyph = layout.font->GetGlyph(code);
			if (DisplayedWidth(glyph) + static_cast<float>(pen.x) + glyph.offsetX > maxX)
				break;
			PlaceGlyph(*layout.font, code, layout, previous, pen, state, line);
			it = next;
			++placed;
		}
		return placed;
	}

	FontLayoutPtr& FontLayout::LayoutUnwrapped(TextureHandler* textures, const Font& font, FontLayoutPtr& out,
		const std::string& text, const fpRect& rect, std::int32_t alignment)
	{
		const char* end = nullptr;
		Create(out, font, text, end);
		FontLayout& layout = *out;
		LayoutCursor at;
		for (const char* it = text.data(); it != end;)
		{
			if (OpensMacro(it, end))
				ApplyMacro(layout, at, textures, it, end, rect, false);
			else
				PlaceGlyph(font, AsSpace(NextCode(it)), layout, at.previous, at.pen, at.state, 0);
		}
		Align(0, layout, rect, alignment);
		return out;
	}

	FontLayoutPtr& FontLayout::LayoutCharacterWrapped(TextureHandler* textures, const Font& font, FontLayoutPtr& out,
		const std::string& text, const fpRect& rect, bool warnOutOfRoom)
	{
		const char* end = nullptr;
		Create(out, font, text, end);
		FontLayout& layout = *out;
		LayoutCursor at;
		const char* it = text.data();
		while (it != end)
		{
			at.pen.x = 0;
			const std::size_t lineStart = layout.entries.size();
			bool stuck = false;
			while (it != end)
			{
				if (OpensMacro(it, end))
				{
					ApplyMacro(layout, at, textures, it, end, rect, true);
					continue;
				}
				const char* next = it;
				const std::uint32_t code = AsSpace(NextCode(next));
				if (code == '\n')
				{
					it = next;
					break;
				}
				const FontGlyph& glyph = font.GetGlyph(code);
				if (DisplayedWidth(glyph) + static_cast<float>(at.pen.x) + glyph.offsetX > rect.width)
				{
					// A character that an empty line cannot take never fits on
					// a later one either: nothing more can be placed.
					stuck = at.pen.x == 0 && layout.entries.size() == lineStart;
					break;
				}
				PlaceGlyph(font, code, layout, at.previous, at.pen, at.state, at.line);
				it = next;
			}
			if (stuck || it == end)
				break;
			// The test looks at where the next line would start, not where it would end: with
			// height 50 and line height 20, lines start at 0, 20 and 40.
			if (static_cast<float>(at.pen.y + font.lineHeight) > rect.height)
			{
				if (warnOutOfRoom)
					VEK_LOG_WARNING("Out of vertical room (" << rect.height << " / " << at.pen.y + font.lineHeight
															 << ") for string: " << text);
				break;
			}
			at.pen.y += font.lineHeight;
			at.previous = -1;
			if (layout.entries.size() > lineStart)
				++at.line;
		}
		Align(0, layout, rect, 8);
		return out;
	}

	fpRect FontLayout::GetBounds(std::size_t first, std::size_t count, const FontLayout& layout, bool withOffsets,
		bool withItems)
	{
		// The count is cut to the list's size before the addition, so a huge count meaning "to the
		// end" cannot overflow the sum.
		const std::size_t last = std::min(layout.entries.size(), first + std::min(count, layout.entries.size()));
		float left = std::numeric_limits<float>::max();
		float top = left;
		float right = std::numeric_limits<float>::lowest();
		float bottom = right;
		auto add = [&](float x0, float y0, float x1, float y1, const GlyphEntry& entry) {
			const float dx = withOffsets ? entry.offsetX : 0.0f;
			const float dy = withOffsets ? entry.offsetY : 0.0f;
			left = std::min(left, x0 + dx);
			top = std::min(top, y0 + dy);
			right = std::max(right, x1 + dx);
			bottom = std::max(bottom, y1 + dy);
		};
		for (std::size_t i = first; i < last; ++i)
		{
			const GlyphEntry& entry = layout.entries[i];
			if (entry.glyph)
			{
				const float width = DisplayedWidth(*entry.glyph);
				// Glyphs without an image, such as spaces, do not widen the box.
				if (width <= 0.0f && DisplayedHeight(*entry.glyph) <= 0.0f)
					continue;
				const GlyphScale scale = ScaleOf(*layout.font, entry.format);
				// Takes back what PlaceGlyph added, which leaves the pen's y: with pen 20, offsetY
				// 4, k 0.5 and v 3, entry.y is 25 and y0 is 20 again. Each glyph then counts with
				// the base font's full height, so the box does not depend on which letters a line
				// has.
				const float y0 = entry.y - (entry.glyph->offsetY * scale.k + scale.v);
				add(entry.x, y0, entry.x + width * scale.k, y0 + layout.font->fontHeight, entry);
			}
			else if (entry.indicator)
			{
				// Indicators and textures are positioned by their centre, glyphs by their top-left
				// corner.
				const fpRect box = entry.indicator->GetGlyphBounds();
				add(entry.x - box.width * 0.5f, entry.y - box.height * 0.5f, entry.x + box.width * 0.5f,
					entry.y + box.height * 0.5f, entry);
			}
			else if (withItems)
			{
				const float width = entry.texture.region.width * entry.scale * UiScale;
				const float height = entry.texture.region.height * entry.scale * UiScale;
				add(entry.x - width * 0.5f, entry.y - height * 0.5f, entry.x + width * 0.5f, entry.y + height * 0.5f,
					entry);
			}
		}
		if (left > right)
			return fpRect();
		return {left, top, right - left, bottom - top};
	}

	// Mode 0 aligns each line by itself, mode 1 gives all entries one horizontal offset, and other
	// modes leave offsetX alone. Boxes are measured without offsets, so aligning again does not
	// build on the earlier result.
	void FontLayout::Align(std::int32_t alignMode, FontLayout& layout, const fpRect& rect, std::int32_t alignment)
	{
		layout.rect = rect;
		layout.alignMode = alignMode;
		layout.alignment = alignment;
		std::vector<GlyphEntry>& entries = layout.entries;

		if (alignMode == 0)
		{
			float carry = 0.0f;
			for (std::size_t first = 0; first < entries.size();)
			{
				std::size_t end = first + 1;
				// Entries of one line must lie next to each other in the list, as a line is found
				// by its run of equal numbers.
				while (end < entries.size() && entries[end].line == entries[first].line)
					++end;
				const fpRect box = GetBounds(first, end - first, layout, false, true);
				const fpVector2 at = ApplyAlignment(rect, {box.width, box.height}, alignment);
				const float dx = at.x - box.x;
				const float offset = SnapValueToPixel(dx + carry);
				// Every line carries the first line's rounding, so that lines of
				// equal width stay in one column.
				if (first == 0)
					carry = offset - dx;
				for (std::size_t i = first; i < end; ++i)
					entries[i].offsetX = offset;
				first = end;
			}
		}
		else if (alignMode == 1)
		{
			const fpRect box = GetBounds(0, entries.size(), layout, false, true);
			const float offset = SnapValueToPixel(ApplyAlignment(rect, {box.width, box.height}, alignment).x);
			for (GlyphEntry& entry : entries)
				entry.offsetX = offset;
		}

		layout.bounds = GetBounds(0, entries.size(), layout, false, true);
		const float offsetY =
			SnapValueToPixel(ApplyAlignment(rect, {layout.bounds.width, layout.bounds.height}, alignment).y);
		for (GlyphEntry& entry : entries)
		{
			entry.offsetY = offsetY;
			// An indicator keeps its own position, so it is told only once both offsets are final.
			if (entry.indicator)
				entry.indicator->SetPosition({entry.x + entry.offsetX, entry.y + entry.offsetY});
		}
		// The bounds above only gave the size for the vertical offset; these include the offsets
		// and are the ones that stay.
		layout.bounds = GetBounds(0, entries.size(), layout, true, true);
	}

	fpVector2 FontLayout::GetEndPoint(const FontLayout& layout)
	{
		// Testing before the decrement lets the unsigned index reach 0 without wrapping.
		for (std::size_t i = layout.entries.size(); i-- > 0;)
		{
			const GlyphEntry& entry = layout.entries[i];
			if (entry.glyph && DisplayedWidth(*entry.glyph) <= 0.0f && DisplayedHeight(*entry.glyph) <= 0.0f)
				continue;
			const fpRect box = GetBounds(i, 1, layout, true, true);
			return {box.x + box.width, box.y + box.height};
		}
		return {};
	}

	// Leaves the layout's bounds and the other entries' offsets as they were; they change only
	// with the next Align.
	void FontLayout::PopEntry(FontLayout& layout)
	{
		if (!layout.entries.empty())
			layout.entries.pop_back();
	}
}
