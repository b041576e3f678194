/*
 * Carries out one markup macro at a time for the layouts. ParseMacro splits the macro, steps past
 * its closing brace, and then either changes the markup state or places an inline image or
 * indicator. Placing means looking the thing up, letting WrapOrGap choose the line and the gap,
 * appending an entry and advancing the pen. The pen, line, state and format name belong to the
 * caller and carry over from one macro to the next.
 */
#include "Common/Graphics/FontLayout.h"

#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontLayoutTools.h"
#include "Common/Graphics/IIndicator.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"

namespace vek
{
	using namespace FontLayoutTools;

	namespace
	{
		// An inline image or indicator w wide: to the next line when wrapping
		// and it passes the right edge, else half a space after a glyph.
		float WrapOrGap(FontLayout& layout, iVector2& pen, std::int32_t& line, const fpRect& rect, float w, bool wrap)
		{
			// The pen counts from the rectangle's left edge, so only the width matters: at pen 90
			// an item 20 wide leaves a width of 100 and wraps, while one 10 wide stays.
			if (wrap && static_cast<float>(pen.x) + w > rect.width)
			{
				++line;
				pen.y += layout.font->lineHeight;
				pen.x = 0;
				return 0.0f;
			}
			if (!layout.entries.empty() && layout.entries.back().glyph)
				return layout.font->GetGlyph(' ').advance * 0.5f;
			return 0.0f;
		}

		void PlaceImage(FontLayout& layout, TextureHandler* textures, iVector2& pen, const TextFormatState& state,
			std::int32_t& line, const std::string& argument, const fpRect& rect, bool wrap)
		{
			Texture texture;
			const TextItemDefinition* item = FindTextItem(argument, textures, texture);
			if (!item)
				return;
			const float itemsScale = TextItemsScale();
			const float w = itemsScale * (texture.region.width * item->Scale * UiScale);
			// Must run before the entry is appended, because it looks at the last entry to decide
			// on the gap, and before the pen is read, because it may move the pen to a new line.
			const float gap = WrapOrGap(layout, pen, line, rect, w, wrap);
			GlyphEntry& entry = layout.entries.emplace_back();
			entry.texture = texture;
			entry.x = static_cast<float>(pen.x) + gap + w * 0.5f;
			entry.y = static_cast<float>(pen.y) + static_cast<float>(layout.font->lineHeight) * 0.5f +
					  static_cast<float>(item->CenterOffsetY);
			entry.format = state;
			entry.line = line;
			// UiScale is left out although w contains it, because Draw multiplies it in. A region
			// 32 wide with item scale 0.5, items scale 1 and UiScale 2 takes 32 pixels and stores
			// 0.5.
			entry.scale = itemsScale * item->Scale;
			entry.tintable = item->Tintable;
			pen.x += Truncate(SnapValueToPixel(w + gap));
		}

		void PlaceIndicator(FontLayout& layout, iVector2& pen, const TextFormatState& state, std::int32_t& line,
			const std::string& argument, bool high, const fpRect& rect, bool wrap)
		{
			const Font& font = *layout.font;
			std::shared_ptr<IIndicator> indicator = MakeIndicator(argument, font);
			// Leaving before WrapOrGap keeps an unknown name from starting a new line.
			if (!indicator)
				return;
			const float w = indicator->GetGlyphBounds().width;
			const float gap = WrapOrGap(layout, pen, line, rect, w, wrap);
			const FontGlyph& capital = font.GetGlyph('M');
			const float h = high ? DisplayedHeight(capital) + capital.offsetY : static_cast<float>(font.lineHeight);
			const fpVector2 centre{static_cast<float>(pen.x) + gap + w * 0.5f, static_cast<float>(pen.y) + h * 0.5f};
			indicator->SetPosition(centre);
			GlyphEntry& entry = layout.entries.emplace_back();
			entry.indicator = std::move(indicator);
			entry.x = centre.x;
			entry.y = centre.y;
			entry.format = state;
			entry.line = line;
			entry.scale = 1.0f;
			pen.x += Truncate(SnapValueToPixel(w + gap));
		}
	}

	void FontLayout::ParseMacro(FontLayout& layout, std::string& formatName, TextureHandler* textures, iVector2& pen,
		TextFormatState& state, std::int32_t& line, const char*& it, const char* end, const fpRect& rect, bool wrap)
	{
		MacroText macro;
		if (!SplitMacro(it, end, macro))
		{
			VEK_LOG_WARNING("Invalid macro in string, end not found.");
			return;
		}
		// Moved before the macro is carried out, so one that fails below is still consumed and not
		// read as text.
		it = macro.close + 1;
		const std::string argument(macro.argument);
		const std::string_view name = macro.name;

		if (name == "format")
		{
			if (argument == "reset")
			{
				formatName.clear();
				state.font = nullptr;
				state.definition = nullptr;
				state.active = false;
				return;
			}
			formatName = argument;
			const TextFormatDefinition* format = FindTextFormat(argument);
			if (!format)
			{
				VEK_LOG_ERROR("Invalid TextFormat " << argument);
				formatName.clear();
				return;
			}
			// Cleared first so that a format without a font falls back to the base font and does
			// not inherit the previous format's. The hook is tested because calling an empty
			// std::function throws.
			state.font = nullptr;
			if (!format->Font.empty() && ResolveFont)
				state.font = ResolveFont(format->Font.c_str());
			state.colour = format->Color.ToRGBA8();
			state.definition = format;
			state.active = true;
		}
		else if (name == "color")
		{
			if (argument != "reset")
			{
				state.colour = ParseColor4(argument.c_str()).ToPremultipliedColor32();
				// Outside a format this leaves the definition null, which Draw takes as base font
				// with this colour. Inside one, the format's font and motion go on.
				state.active = true;
			}
			else if (formatName.empty())
				state.active = false;
			else
				state.colour = DefinitionTable<TextFormatDefinition>::Instance().Get(InternStdString(formatName)).Color.ToRGBA8();
		}
		else if (name == "image")
			PlaceImage(layout, textures, pen, state, line, argument, rect, wrap);
		else if (name == "indicator" || name == "indicator_high")
			PlaceIndicator(layout, pen, state, line, argument, name == "indicator_high", rect, wrap);
		else if (name != "var")
			VEK_LOG_WARNING("Unknown macro: " << name);
	}
}
