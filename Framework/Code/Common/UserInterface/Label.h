#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Common/UserInterface/MenuItem.h"

#include <boost/format.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	class Font;
	class TextSettingsDefinition;

	// The format's text with the arguments bound in order: "<MISSING ARGS>"
	// when there are fewer than it expects, "BAD FORMAT" when they do not
	// bind. The format is reset first, so it can be used again.
	std::string FormatArguments(boost::format& format, const std::vector<std::string>& arguments);

	// The text widget: the sprite gives the rectangle, and the text (a line
	// of the current language by key, or literal text) is fitted into it and
	// drawn over the sprite and the children. A localised line with "%"
	// placeholders is filled from the label's arguments.
	//
	// Layout is the expensive step, so it happens only when the text, the
	// arguments, the settings, the language or the rectangle's size changed;
	// a move of the rectangle (scrolling, a parent's intro) only shifts the
	// drawing transform. The layout is made lazily by the next update, draw
	// or bounds query after a change.
	//
	// A missing font leaves the label without text, silently; a malformed
	// line shows "BAD FORMAT" after a WARNING; too few arguments show
	// "<MISSING ARGS>". Main thread only.
	class Label : public MenuItem
	{
	public:
		// Reads "text" (a key, not literal text), "font", "textalign" and
		// "settings" ("settings" wins over "font").
		Label(MenuComponents& components, MenuItem* parent, const MenuProperties& properties, const SpriteRef& sprite,
			std::int32_t creationFlags = 0);
		~Label() override;

		void Update(UpdateContext& context) override;
		// The sprite and the children, then the text over them.
		void Draw(DrawContext& context) override;

		// Shows the key's line of the current language. The format decision
		// (whether the line holds a "%") is made here, once per key.
		void SetTextKey(const std::string& key);
		// Shows the text unchanged; the key is dropped.
		void SetText(const std::string& text);
		void ClearText();
		// Argument `index` (0 or more) of the format; the list grows with empty
		// entries as needed. The same value again changes nothing.
		void SetArgument(std::int32_t index, const std::string& value);
		// The value's decimal text as argument `index`.
		void SetArgumentValue(std::int32_t index, std::int32_t value);
		void ApplyTextSettings(const TextSettingsDefinition& settings);

		// The laid-out text's rectangle where it is drawn; (0, 0, 0, 0) without
		// a layout.
		fpRect GetTextBounds();
		// What the label shows, before layout.
		std::string GetDisplayText() const;
		// Lays the text out again when something changed, or shifts it after a
		// pure move.
		void Refresh();
		// Remakes the format from the new language's line when the label had
		// one; the label shows the new language from the next refresh.
		void OnLanguageChanged();

		// Layout warnings are not logged (the error flag is still kept).
		bool quiet = false;
		bool textDirty = true;
		// The screenRect the current layout was made for.
		fpRect layoutRect;
		const Font* font = nullptr;
		// The values of ParseAlignment; 0 is centre.
		std::int32_t textAlignment = 0;
		std::int32_t alignMode = 0;
		// Copied into each new layout (-1: all entries; for typewriter effects).
		std::int32_t visibleCount = -1;
		std::optional<std::string> literalText;
		std::string textKey;
		std::vector<std::string> arguments;
		// Made from the key's line when that line holds a "%".
		std::unique_ptr<boost::format> format;
		float baseScale = 1.0f;
		float minScale = 1.0f;
		std::int32_t scaleAttempts = 0;
		FontLayoutPtr layout;
		// Identity at each layout; its translation sums the moves since.
		fpMatrix4 transform = fpMatrix4::Identity();
		std::vector<EventConnection> connections;
		bool hasLayoutErrors = false;

	private:
		// A format of the line; "BAD FORMAT" after a WARNING when it does not parse.
		void MakeFormat(const std::string& line);
	};
}
