#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <istream>

namespace vek
{
	class EnumNameTable;

	// How the glyphs of a format appear when a text is revealed: "no_change"
	// leaves them as they are, "instant" shows them at once, "fade" fades them
	// in. Stored by number in layouts, named in the definition files.
	enum class FontLayoutIntroAnimation : std::int32_t
	{
		NoChange = 0,
		Instant = 1,
		Fade = 2,
	};
	const EnumNameTable& GetEnumNameTable(FontLayoutIntroAnimation);
	std::istream& operator>>(std::istream& in, FontLayoutIntroAnimation& value);

	// The look a "format" macro gives the glyphs after it: font, colour, scale,
	// vertical offset, shake and wave motion and the intro animation. A value
	// the element does not give keeps the template's, or the default below.
	class TextFormatDefinition : public DefinitionBase_AutoDecl<TextFormatDefinition>
	{
	public:
		// Resolved by the text layout; empty keeps the layout's base font.
		mapped_const_string_ref Font;
		Color4 Color{0.0f, 0.0f, 0.0f, 0.0f};
		// Whether this element itself has a "Color" child: a colour inherited
		// from a template does not count, so such a format takes the draw colour.
		bool ColorGiven = false;
		float Scale = 1.0f;
		float OffsetY = 0.0f;
		// In glyph sizes; the frequency is the speed of the noise.
		float ShakeAmplitude = 0.0f;
		float ShakeFrequency = 0.0f;
		float WaveHorizontalFrequency = 0.0f;
		float WaveHorizontalAmplitude = 0.0f;  // in glyph widths
		float WaveVerticalFrequency = 0.0f;
		float WaveVerticalAmplitude = 0.0f;  // in font heights
		FontLayoutIntroAnimation IntroAnimation = FontLayoutIntroAnimation::NoChange;
		// Seconds the talk screen waits after a line that uses the format.
		float PostDialogWait = 0.0f;
		// All glyphs shake and wave in phase.
		bool SynchronizeAnimation = false;

		// Warns when the element gives a colour whose alpha is at most 0, since
		// such text is never seen.
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/textformats.xml", load group 0.
	template<>
	DefinitionTable<TextFormatDefinition>& DefinitionTable<TextFormatDefinition>::Instance();
}
