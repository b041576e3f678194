#include "Game/UI/GameUI.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/ParticleManager.h"
#include "Game/Medializers/LetterboxVisualizer.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/PointerHandler.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/ScreenFadeHandler.h"

namespace vek
{
	GameUI::GameUI() = default;
	GameUI::~GameUI()
	{
		if (particleManager && GetHudParticleManager() == particleManager.get())
			SetHudParticleManager(nullptr);
	}

	void GameUI::Init(const std::shared_ptr<GameComponents>&)
	{
		bannerHandler = std::make_shared<BannerHandler>();
		screenFadeHandler = std::make_shared<ScreenFadeHandler>();
		pointerHandler = std::make_shared<PointerHandler>();
		letterbox = std::make_shared<LetterboxVisualizer>();
		// The HUD's widgets play their effects through the program's one
		// effect table; without an asset cache (tools, some tests) they play none.
		if (AssetHandler* assets = AssetHandler::GetInstance())
		{
			particleManager = std::make_shared<ParticleManager>(*assets, ParticleManager::DefaultSetName);
			SetHudParticleManager(particleManager.get());
		}
	}

	void GameUI::Update(const UpdateContext& time)
	{
		statusUI.SetGameMenuOpen(gameMenuOpen);
		statusUI.Update(time.timeStep);
	}
}
