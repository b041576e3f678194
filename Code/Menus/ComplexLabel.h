#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/Event.h"
#include "Common/UserInterface/MenuItem.h"

#include <boost/format.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Font;

	// A text widget (type "complexlabel") that lays its marked-up text out
	// lazily, reveals it glyph by glyph with a talking sound, and pages a
	// text that does not fit its box: the part that fits shows, ending in
	// the continuation marker, and the rest waits in remainder for the owner
	// to set as the next text. pageFinished fires when a page is revealed
	// with more waiting (revealState 1), textFinished when the whole text is
	// (revealState 2). Lengths are counted in UTF-8 code points.
	//
	// Without a font nothing is laid out or drawn and a reveal ends after
	// one step of RevealStep. Too few arguments for a line with "%" show
	// "<MISSING ARGS>"; a layout problem logs a WARNING and the layout is
	// still used. Main thread only.
	class ComplexLabel : public MenuItem
	{
	public:
		// Seconds per revealed glyph.
		static constexpr float RevealStep = 0.011f;
		// Added to the sound delay by every new text.
		static constexpr float SoundDelayStep = 0.15f;
		// How long a glyph takes to fade in.
		static constexpr float GlyphIntroTime = 0.066f;
		// A box change below this lays nothing out again.
		static constexpr float SizeEpsilon = 0.00001f;

		// Reads "text" (a key), "settings" (whose font replaces "font"),
		// "font" and "textalign".
		ComplexLabel(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~ComplexLabel() override;

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// The key's line, with the prefix shown at once and the marker where
		// the text is cut; the same key again changes nothing.
		void SetTextKey(const std::string& key, const std::string& prefix = std::string(),
			const std::string& marker = std::string());
		// The same prefix + text again changes nothing; anything else restarts
		// the reveal.
		void SetText(const std::string& text, const std::string& prefix, const std::string& marker);
		// The text to lay out.
		std::string GetText() const;
		// Shows the whole page now.
		void FinishReveal();
		// Ends the reveal and drops the text; a reveal cut before its first
		// sound still plays it once.
		void Stop();
		void RefreshLayout();
		void UpdateReveal(float dt);

		Event<> pageFinished;
		Event<> textFinished;
		bool layoutDirty = true;
		float lastWidth = 0.0f;
		float lastHeight = 0.0f;
		const Font* font = nullptr;
		std::int32_t alignment = 0;
		std::int32_t layoutOption = 0;
		std::string textKey;
		// Prefix + text of SetText; empty when a key is shown.
		std::string rawText;
		std::unique_ptr<boost::format> format;
		std::vector<std::string> arguments;
		// -1 shows every glyph.
		std::int32_t visibleGlyphs = -1;
		FontLayoutPtr layout;
		// 0 revealing, 1 page revealed and more waiting, 2 finished.
		std::int32_t revealState = 2;
		// Leading glyphs shown at once: the prefix's code points.
		std::int32_t instantGlyphs = 0;
		float revealClock = 0.0f;
		std::string remainder;
		std::string continuationMarker;
		float soundClock = 0.0f;
		float soundDelay = 0.0f;
		std::int32_t lastSoundStep = -1;
		std::string revealSound;
		// Talking sounds per second.
		float soundRate = 0.0f;

	private:
		void RestartReveal();
		void PlayRevealSound();
		void SetVisibleGlyphs(std::int32_t count);
	};
}
