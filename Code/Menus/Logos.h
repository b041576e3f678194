#pragma once

#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Graphics/Sprite.h"
#include "Common/System/Core/SystemStates.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class SpriteManager;
	class SystemComponents;

	// The first screen: the logo animations of "Menus/logos" one after the
	// other on black, then the controller hint (state 1), or the menus
	// (state 3) when "Game.SkipIntroCutscene" is on. Any press once the logos
	// have loaded skips the rest. The request is sent again at every update
	// until the state changes.
	class Logos : public StateSurface
	{
	public:
		static constexpr const char* LayoutName = "Menus/logos";

		// Asks for the sound group "menus" and the logos' sprites on the worker.
		Logos(SystemRequestSink sink, SystemComponents* components);
		~Logos() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		// Advances the logo by the frame time.
		void FrameUpdate(DrawContext& frame) override;

		// The loaded set (empty when it did not load).
		void OnLoaded(const std::shared_ptr<SpriteManager>& set);
		// Starts the next name of logoNames; false when none is left.
		bool ShowNextLogo();

		// Skips the logos as if a key were pressed at once (a debug switch).
		inline static bool skipIntroScreens = false;

		SystemComponents* components;
		SystemRequestSink sink;
		std::shared_ptr<SpriteManager> logoSet;
		std::vector<std::string> logoNames{"logos"};
		std::int32_t nextLogo = 0;
		boost::intrusive_ptr<Sprite> currentLogo;
		bool skipRequested = false;
		bool loaded = false;

	private:
		// Lets the load's completion know whether the screen still exists.
		std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
	};
}
