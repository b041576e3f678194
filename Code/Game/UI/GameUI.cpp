#include "Game/UI/GameUI.h"

#include "Game/UI/BannerHandler.h"

namespace vek
{
	GameUI::GameUI() = default;
	GameUI::~GameUI() = default;

	void GameUI::Init(const std::shared_ptr<GameComponents>&)
	{
		bannerHandler = std::make_shared<BannerHandler>();
	}
}
