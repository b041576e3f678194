#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/IIndicator.h"
#include "Common/Input/InputFlavor.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Common/UserInterface/IndicatorPart.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class MenuComponents;
	class SpriteManager;
	struct DrawContext;
	struct UserInput;

	// Which button to press for one or more input actions: a row of glyphs,
	// each the picture of a controller button or key from the button sprite
	// set of the device family in use, or a key cap with the key's name,
	// optionally with a line of label text beside the row. Not a widget: its
	// owners place, update and draw it, and call Refresh whenever they handle
	// input, so that it rebuilds after the player switched between keyboard
	// and controller or changed the key bindings. Text draws it inline through
	// IIndicator.
	//
	// The controls are action names of the input context "controls" joined by
	// "+" (all needed, a "plus" glyph between them) and "/" (alternatives).
	// A missing button sprite set logs an ERROR once per set and leaves key
	// caps for every key; when no key is bound at all, the "unassigned" cap
	// shows. Main thread only.
	class Indicator : public IIndicator
	{
	public:
		// Where the row stands against the position.
		enum Alignment : std::int32_t
		{
			// Centred on it.
			AlignCentre = 1,
			// Ending at it.
			AlignEnd = 3,
			// Growing leftwards from it, the first glyph nearest.
			AlignLeftwards = 7,
		};

		// Builds the glyphs for the handler's current device family and listens
		// for changed key bindings. The binding index picks the first (0) or the
		// second (1) key of each action on that family.
		Indicator(MenuComponents& components, const std::string& controls, const std::string& labelText,
			std::int32_t alignment, std::int32_t bindingIndex);
		~Indicator() override;
		Indicator(const Indicator&) = delete;
		Indicator& operator=(const Indicator&) = delete;

		// The sprite set of the button glyphs of a device family.
		static const char* ButtonSpriteSetName(InputFlavor flavor);
		// Whether the sprite set exists, remembered per name: a missing one
		// logs ERROR "SpriteManager resource <name> does not exist." once.
		static bool LoadButtonSpriteSet(const std::string& name);
		// Forgets what LoadButtonSpriteSet remembered (the bundle changed).
		static void ForgetButtonSpriteSets();

		// A change rebuilds for the handler's current device family.
		void SetControls(const std::string& newControls);
		// The same, for owners that hand over action names.
		void SetControlsName(const std::string& names) { SetControls(names); }
		// No key of the controls is bound on the device the glyphs were made
		// for: the fallback cap shows.
		bool IsUnbound() const { return unassigned; }
		void SetLabelText(const std::string& text);
		// Rebuilds when the device family of the input differs from the one the
		// glyphs were made for, or the key bindings changed since.
		void Refresh(const UserInput& input);
		// Makes the glyphs anew from the controls and the bindings, then lays
		// them and the label out.
		void Rebuild();
		// Places the glyphs by alignment and scale around the position; an
		// alignment other than the three logs a WARNING and leaves them.
		void Layout();

		// Every glyph takes the position, the alpha and the scale, and its
		// sprite advances.
		void Update(float dt);
		// Nothing while the position is (0, 0).
		void Draw(DrawContext& context);
		// The glyph bounds, with the label's rectangle when it has a size.
		fpRect GetBounds() const;
		// The label's top-left corner beside the glyphs, (0, 0) without one.
		fpVector2 GetTextPosition() const;

		// IIndicator: the glyphs without the label, at scale × s.
		void DrawGlyphs(ITextureBatch& batch, float s) override;
		// The union of the glyphs' rectangles; (position, 0, 0) without glyphs.
		fpRect GetGlyphBounds() const override;
		void SetPosition(fpVector2 newPosition) override;
		void SetColor(Color32 newColor) override;

		const std::string& GetControls() const { return controls; }

		fpVector2 position;
		Color4 color{1.0f, 1.0f, 1.0f, 1.0f};
		// Empty uses "IndicatorTextFont".
		mapped_const_string_ref fontName;
		MenuComponents* components = nullptr;
		std::string controls;
		// The key found when the last group had exactly one key.
		std::string keyName;
		std::vector<EventConnection> connections;
		std::string labelText;
		bool unassigned = false;
		bool rebuildPending = false;
		InputFlavor inputFlavor = InputFlavor_MouseAndKeyboard;
		// Left to right.
		std::vector<IndicatorPart> parts;
		FontLayoutPtr labelLayout;
		std::int32_t alignment = AlignCentre;
		float scale = 1.0f;
		std::int32_t bindingIndex = 0;

	private:
		// The glyph of one key, through "IndicatorButtonOverrides".
		void AddGlyph(const std::string& key, SpriteManager* manager, const Font* keyFont);
		// Every glyph takes the position and is placed.
		void PlaceParts();
	};
}
