#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/UserInterface/Menu.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Font;
	class ITextureBatch;
	class Indicator;
	class Label;
	struct LogoFade;

	// One row of the credits: up to columns items side by side. y is the
	// row's top below the first row's top.
	struct CreditsLine
	{
		std::int32_t columns = 1;
		std::vector<FontLayoutPtr> items;
		float y = 0.0f;
		float height = 0.0f;
	};

	// The credits ("menu_credits" of "Menus/main_menus"), scrolling up from
	// just below the screen, over the width of its "label_credits". The text
	// is the language's "Language/credits.<file>": one row item per line,
	// after any macros at the line's start ("$f:font", "$a:alignment",
	// "$c:columns", "$p:platform"), each lasting for the lines after it.
	// Holding "menu_accept" or the pointer scrolls ten times as fast; any
	// other press shows the "skip" prompt for 3 s, and "skip" then closes the
	// menu. So does the last row leaving the top. The file's faults are
	// logged while the menu is built and never stop the reading.
	class CreditsMenu : public Menu
	{
	public:
		static constexpr const char* LayoutName = "Menus/main_menus";
		static constexpr const char* TextLabelName = "label_credits";
		static constexpr float NormalSpeed = 80.0f;
		static constexpr float FastSpeed = 800.0f;
		static constexpr float SkipPromptTime = 3.0f;
		// How far the scrolling area reaches beyond the top and bottom edges.
		static constexpr float EdgeMargin = 50.0f;
		// Free space on each side of a column.
		static constexpr float ColumnPadding = 8.0f;

		CreditsMenu(MenuComponents& components, LogoFade* logoFade);
		~CreditsMenu() override;

		// The pointer's state is put back as it came, whatever happens here.
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// The current language's credits, else those of "Language.Fallback"
		// when that names a language file; empty when neither exists.
		static std::string FindCreditsFile();
		// Each line's macros, then its text as a row item.
		void ReadLines(const std::vector<std::string>& fileLines);
		// The rows on screen, moved down by the shift, in white.
		void DrawRows(ITextureBatch& batch, float shift) const;
		// The skip prompt's opacity for the time left: in and out over 3 s.
		static float SkipAlpha(float timeLeft);

		// Kept for the front end; this menu never changes the fade.
		LogoFade* logoFade;
		float scroll = 0.0f;
		float speed = NormalSpeed;
		const Font* currentFont = nullptr;
		std::int32_t currentAlignment = 0;
		std::int32_t currentColumns = 1;
		std::string currentPlatform = "any";
		float skipTimer = 0.0f;
		std::unique_ptr<Indicator> skipIndicator;
		// The rows still to scroll, the first at the front.
		std::deque<CreditsLine> lines;
		Label* textLabel = nullptr;
		float textX = 0.0f;
		float textTop = 0.0f;
		float textWidth = 0.0f;
		float visibleHeight = 0.0f;

	private:
		void ApplyMacro(char letter, const std::string& argument);
		void AddText(const std::string& text);
		// Every item in the box of its column, now that the rows' heights are known.
		void PlaceColumns();
	};
}
