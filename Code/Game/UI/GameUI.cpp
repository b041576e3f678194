#include "Game/UI/GameUI.h"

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
	}
}
