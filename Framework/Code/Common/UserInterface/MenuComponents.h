#pragma once

#include "Common/Shared/StringPool.h"

#include <memory>
#include <string>

namespace pugi
{
	class xml_node;
}

namespace vek
{
	class AssetHandler;
	class FontSet;
	class IInputHandler;
	class IRumblePlayer;
	class ISoundPlayer;
	class SystemComponents;
	class TextureHandler;

	// The sound cues of a menu: activate (buttons), cancel, select (moving
	// the selection).
	struct MenuSounds
	{
		mapped_const_string_ref activate;
		mapped_const_string_ref cancel;
		mapped_const_string_ref select;

		// Each of "ActivateSound", "CancelSound" and "SelectSound" present on
		// the element replaces its cue; absent ones keep theirs.
		void Parse(const pugi::xml_node& element);
	};

	// The engine services every widget receives. Widgets keep a plain
	// pointer: whoever owns the screens keeps this alive longer.
	class MenuComponents
	{
	public:
		MenuComponents(const SystemComponents& system, const MenuSounds& sounds);
		virtual ~MenuComponents();

		// The texture handler of the asset cache, which text layout draws
		// from; null without a cache or when its texture cache is another kind.
		TextureHandler* GetTextureHandler() const;

		// Sprite managers come from here.
		AssetHandler* assetHandler = nullptr;
		IInputHandler* inputHandler = nullptr;
		std::shared_ptr<ISoundPlayer> soundPlayer;
		// Only handed on to the game's screens.
		std::shared_ptr<IRumblePlayer> rumblePlayer;
		FontSet* fonts = nullptr;
		MenuSounds sounds;
		// Kept for the game's screens; nothing here reads them.
		std::string text1;
		std::string text2;
	};
}
