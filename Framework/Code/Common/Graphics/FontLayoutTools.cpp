/*
 * Supplies the steps that the layouts build on, from opening a text to writing its state back as
 * markup. Create starts a layout and finds how much of the text is valid UTF-8; OpensMacro,
 * ApplyMacro and NextCode then consume that range through one shared position. SplitMacro and the
 * lookups serve ParseMacro, logging a name they cannot resolve to an item, texture or indicator
 * and returning null. StatePrefix goes the other way and turns a cursor's state into macros that
 * ParseMacro can read again.
 */
#include "Common/Graphics/FontLayoutTools.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/IIndicator.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace vek::FontLayoutTools
{
	std::int32_t Truncate(float value)
	{
		// NaN fails both range tests below and would reach the cast, so it is caught first.
		if (!(value == value))
			return 0;
		if (value <= -2147483648.0f)
			return INT32_MIN;
		// As a float this limit rounds up to 2147483648, so the comparison catches the first value
		// that does not fit; the next float below it, 2147483520, still converts.
		if (value >= 2147483647.0f)
			return INT32_MAX;
		return static_cast<std::int32_t>(value);
	}

	float DisplayedWidth(const FontGlyph& glyph) { return glyph.width * UiScale * TextScale; }
	float DisplayedHeight(const FontGlyph& glyph) { return glyph.height * UiScale * TextScale; }

	bool HasGlyph(const Font& font, std::uint32_t code)
	{
		// Needs the glyphs sorted by ascending code. The search stops at the first code not below
		// the wanted one, so with 65 and 67 present a search for 66 lands on 67 and the equality
		// test rejects it.
		const auto found = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), code,
			[](const FontGlyph& glyph, std::uint32_t wanted) { return glyph.code < wanted; });
		return found != font.glyphs.end() && found->code == code;
	}

	std::string MissingCharacterError(const Font& font, std::uint32_t code)
	{
		const std::string page = font.page.IsEmpty() ? std::string("missing font name") : font.page.name.ToStdString();
		return "Missing character " + std::to_string(code) + " in font: " + page;
	}

	// Does no checking of its own, so it may only read inside the valid range that Create reports.
	std::uint32_t NextCode(const char*& it) { return utf8::unchecked::next(it); }

	bool OpensMacro(const char*& it, const char* end)
	{
		if (*it != '{' || it + 1 == end)
			return false;
		if (it[1] == '{')
		{
			// For "{{a" the position now stands on the second brace, to be read as a character
			// next. Testing it again here would take "{a" for a macro.
			++it;
			return false;
		}
		return true;
	}

	void ApplyMacro(FontLayout& layout, LayoutCursor& cursor, TextureHandler* textures, const char*& it,
		const char* end, const fpRect& rect, bool wrap)
	{
		++it;
		FontLayout::ParseMacro(
			layout, cursor.formatName, textures, cursor.pen, cursor.state, cursor.line, it, end, rect, wrap);
		// An image or a change of font may now stand between the two characters, so their kerning
		// pair no longer applies.
		cursor.previous = -1;
	}

	bool Create(FontLayoutPtr& out, const Font& font, const std::string& text, const char*& end)
	{
		out.reset(new FontLayout);
		out->text = text;
		// Kept as a plain pointer, so the font must outlive the layout. Likewise, end points into
		// the caller's text and not into the copy, so that string must stay unchanged while it is
		// being read.
		out->font = &font;
		const char* begin = text.data();
		end = utf8::find_invalid(begin, begin + text.size());
		if (font.lineHeight <= 0)
		{
			// Main thread only, as all layout.
			static std::unordered_set<const Font*> reported;
			if (reported.insert(&font).second)
				VEK_LOG_ERROR("Font " << font.GetName().c_str() << " has no line height, its texts are not laid out");
			end = begin;
			return false;
		}
		// A character gives at most one entry and a macro of several characters at most one, so
		// the text's own entries fit without reallocation.
		out->entries.reserve(utf8::unchecked::distance(begin, end));
		return true;
	}

	bool SplitMacro(const char* it, const char* end, MacroText& macro)
	{
		const char* close = static_cast<const char*>(std::memchr(it, '}', static_cast<std::size_t>(end - it)));
		if (!close)
			return false;
		static constexpr std::string_view space = " \t\n\r";
		std::string_view content(it, static_cast<std::size_t>(close - it));
		const std::size_t first = content.find_first_not_of(space);
		content = first == std::string_view::npos ? std::string_view() : content.substr(first);
		content = content.substr(0, content.find_last_not_of(space) + 1);
		// Without a space the search gives npos, and the clamp makes the whole content the name
		// with an empty argument. " format  big title " splits into "format" and "big title".
		const std::size_t nameEnd = std::min(content.find_first_of(space), content.size());
		std::string_view argument = content.substr(nameEnd);
		argument.remove_prefix(std::min(argument.find_first_not_of(space), argument.size()));
		macro.content = content;
		macro.name = content.substr(0, nameEnd);
		macro.argument = argument;
		macro.close = close;
		return true;
	}

	namespace
	{
		// The concrete record of the name; only a name some record has is interned.
		template<class T>
		const T* FindRecord(std::string_view name)
		{
			const std::string text(name);
			const DefinitionTable<T>& table = DefinitionTable<T>::Instance();
			return table.FindByName(text.c_str()) ? table.Find(InternStdString(text)) : nullptr;
		}
	}

	const TextFormatDefinition* FindTextFormat(std::string_view name) { return FindRecord<TextFormatDefinition>(name); }

	const TextItemDefinition* FindTextItem(const std::string& argument, TextureHandler* textures, Texture& texture)
	{
		const TextItemDefinition* item = FindRecord<TextItemDefinition>(argument);
		if (!item)
		{
			VEK_LOG_WARNING("Unknown textitem " << argument << " in string.");
			return nullptr;
		}
		// Without a handler the empty texture has no physical part and takes the warning path
		// below.
		texture = textures ? textures->GetTexture(const_string_range(item->Image.c_str())) : Texture();
		if (!texture.physical)
		{
			VEK_LOG_WARNING("Unknown texture " << argument << " in string.");
			return nullptr;
		}
		return item;
	}

	std::shared_ptr<IIndicator> MakeIndicator(const std::string& argument, const Font& font)
	{
		if (!FontLayout::CreateIndicator)
		{
			VEK_LOG_ERROR("No create indicator function set");
			return nullptr;
		}
		// The height is truncated to whole pixels: a font height of 21 gives 25.2 and so 25.
		std::shared_ptr<IIndicator> indicator = FontLayout::CreateIndicator(argument, Truncate(font.fontHeight * 1.2f));
		if (!indicator)
			VEK_LOG_WARNING("Unknown indicator " << argument << " in string.");
		return indicator;
	}

	float TextItemsScale()
	{
		// Read as the fonts read the constants: a missing record (tools, tests)
		// gives the defaults without a message.
		const FrameworkConstants* constants = DefinitionTable<FrameworkConstants>::Instance().Find(DefaultName());
		return constants ? constants->textItemsScale : DefinitionTable<FrameworkConstants>::GetFallback().textItemsScale;
	}

	std::string StatePrefix(const std::string& formatName, const TextFormatState& state)
	{
		if (!state.active)
			return std::string();
		std::string prefix;
		const TextFormatDefinition* format = nullptr;
		if (!formatName.empty())
		{
			prefix = "{format " + formatName + "}";
			format = FindTextFormat(formatName);
		}
		// The colour has to follow the format macro, because applying a format overwrites the
		// colour. Format "big" in its own colour gives just "{format big}"; bytes 255, 128, 0, 255
		// without a format give "{color 1,0.501961,0,1}".
		if (!format || state.colour != format->Color.ToRGBA8())
		{
			const Color32 c = state.colour;
			char colour[96];
			std::snprintf(colour, sizeof colour, "{color %g,%g,%g,%g}", c.r / 255.0f, c.g / 255.0f, c.b / 255.0f,
				c.a / 255.0f);
			prefix += colour;
		}
		return prefix;
	}
}
