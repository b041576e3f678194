#include "Game/UI/GameUI.h"

#include "Common/Engine/UpdateContext.h"
#include "Game/Medializers/LetterboxVisualizer.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/PointerHandler.h"
#include "Game/UI/ScreenFadeHandler.h"

namespace vek
{
	GameUI::GameUI() = default;
	GameUI::~GameUI() = default;

	void GameUI::Init(const std::shared_ptr<GameComponents>&)
	{
		bannerHandler = std::make_shared<BannerHandler>();
		screenFadeHandler = std::make_shared<ScreenFadeHandler>();
		pointerHandler = std::make_shared<PointerHandler>();
		letterbox = std::make_shared<LetterboxVisualizer>();
	}

	void GameUI::Update(const UpdateContext& time)
	{
		statusUI.SetGameMenuOpen(gameMenuOpen);
		statusUI.Update(time.timeStep);
	}
}
