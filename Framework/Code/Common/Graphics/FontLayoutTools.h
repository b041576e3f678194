#pragma once

#include "Common/Graphics/FontLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// What the text layout's source files share among themselves; not for callers.
namespace vek
{
	class TextItemDefinition;
}

namespace vek::FontLayoutTools
{
	// Towards zero, as the layout truncates pen positions; values past the
	// int32 range clamp to it and NaN gives 0, so no float from data can make
	// the conversion undefined.
	std::int32_t Truncate(float value);

	// A glyph's size on screen.
	float DisplayedWidth(const FontGlyph& glyph);
	float DisplayedHeight(const FontGlyph& glyph);

	// Whether the font has a glyph of its own for the code (not the default).
	bool HasGlyph(const Font& font, std::uint32_t code);
	// "Missing character <code> in font: <page name or "missing font name">".
	std::string MissingCharacterError(const Font& font, std::uint32_t code);

	// The code point at it, which moves past it; the text before end is valid
	// UTF-8.
	std::uint32_t NextCode(const char*& it);
	// No-break spaces measure and wrap as spaces.
	inline std::uint32_t AsSpace(std::uint32_t code) { return code == 0xA0 ? 0x20 : code; }

	// Whether the "{" at it opens a macro. "{{" and a "{" that ends the text
	// stand for a literal "{" instead: for "{{" it moves to the second brace,
	// which is then read as the character.
	bool OpensMacro(const char*& it, const char* end);

	// Where a layout call has got to: the integer pen, the character before
	// (for kerning; -1 for none), the line index, the markup state and the
	// name of the active format.
	struct LayoutCursor
	{
		iVector2 pen;
		std::int32_t previous = -1;
		std::int32_t line = 0;
		TextFormatState state;
		std::string formatName;
	};

	// FontLayout::ParseMacro of the macro whose "{" is at it, with the
	// cursor; kerning starts again after it.
	void ApplyMacro(FontLayout& layout, LayoutCursor& cursor, TextureHandler* textures, const char*& it,
		const char* end, const fpRect& rect, bool wrap);

	// A new layout of the text and font in out; end is set to the end of the
	// text's longest valid UTF-8 prefix. Returns false, leaving the layout
	// empty, when the font's line height is not positive (ERROR once per font).
	bool Create(FontLayoutPtr& out, const Font& font, const std::string& text, const char*& end);

	// A macro from just after its "{": the trimmed text's name and argument
	// and where its "}" is; false when there is no "}" before end.
	struct MacroText
	{
		std::string_view content;  // trimmed
		std::string_view name;
		std::string_view argument;
		const char* close = nullptr;
	};
	bool SplitMacro(const char* it, const char* end, MacroText& macro);

	// The text format of the name, or null. Names that no record has are not
	// added to the string pool, so texts cannot grow it.
	const TextFormatDefinition* FindTextFormat(std::string_view name);

	// The item of an "image" macro and its texture, as far as both exist;
	// otherwise WARNING "Unknown textitem <argument> in string." or "Unknown
	// texture <argument> in string." and null.
	const TextItemDefinition* FindTextItem(const std::string& argument, TextureHandler* textures, Texture& texture);
	// The indicator of an "indicator" macro from the CreateIndicator hook,
	// 1.2 font heights high at most; otherwise ERROR "No create indicator
	// function set" or WARNING "Unknown indicator <argument> in string." and
	// null.
	std::shared_ptr<IIndicator> MakeIndicator(const std::string& argument, const Font& font);

	// The framework constants' scale of inline images.
	float TextItemsScale();

	// The markup that restores the state at the start of a continued text:
	// "{format <name>}" while a format is active, then "{color r,g,b,a}"
	// unless the colour is the format's own; empty for an inactive state.
	std::string StatePrefix(const std::string& formatName, const TextFormatState& state);
}
