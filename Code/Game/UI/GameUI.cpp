#include "Game/UI/GameUI.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Graphics/TextureHandler.h"
#include "Game/Medializers/LetterboxVisualizer.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/PointerHandler.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "Game/UI/SellResourcesUI.h"

namespace vek
{
	namespace
	{
		std::unique_ptr<MenuComponents> ButtonsComponents(AssetHandler* assets)
		{
			SystemComponents system;
			system.assetHandler = assets;
			return std::make_unique<MenuComponents>(system, MenuSounds{});
		}
	}

	GameUI::GameUI() : buttonsComponents_(ButtonsComponents(nullptr))
	{
		buttonsUI = std::make_shared<ButtonsUI>(*buttonsComponents_);
	}
	GameUI::~GameUI()
	{
		// The screens go before the components they were built over, the
		// banners' effects before the manager that made them.
		sellResourcesUI.reset();
		bannerHandler.reset();
		updateMinimapUI = nullptr;
		drawMinimapUI = nullptr;
		minimapUI.reset();
		if (particleManager && GetHudParticleManager() == particleManager.get())
			SetHudParticleManager(nullptr);
	}

	void GameUI::Init(const std::shared_ptr<MenuComponents>& components)
	{
		// The program's cache holds the bar texture and the fades' pictures;
		// without one (tools, some tests) the bars are black and the pictures
		// never come.
		TextureHandler* textures = nullptr;
		if (AssetHandler* assets = AssetHandler::GetInstance())
			textures = dynamic_cast<TextureHandler*>(assets->GetTextureCache());
		screenFadeHandler = std::make_shared<ScreenFadeHandler>(textures);
		letterbox = std::make_shared<LetterboxVisualizer>(textures);
		// The HUD's widgets play their effects through the program's one
		// effect table; without an asset cache (tools, some tests) they play none.
		if (AssetHandler* assets = AssetHandler::GetInstance())
		{
			// The prompts with their look and skip hint; until the HUD hands
			// them its own services they draw from the program's cache alone.
			auto buttons = ButtonsComponents(assets);
			buttonsUI = std::make_shared<ButtonsUI>(*buttons);
			buttonsComponents_ = std::move(buttons);
			particleManager = std::make_shared<ParticleManager>(*assets, ParticleManager::DefaultSetName);
			SetHudParticleManager(particleManager.get());
		}
		sellResourcesUI.reset();
		bannerHandler.reset();
		components_ = components;
		if (components_)
		{
			sellResourcesUI = std::make_shared<SellResourcesUI>(*components_, *this);
			bannerHandler = std::make_shared<BannerHandler>(*components_, *this);
		}
	}

	void GameUI::Update(const UpdateContext& time)
	{
		statusUI.SetGameMenuOpen(gameMenuOpen);
		statusUI.Update(time.timeStep);
		if (letterbox)
			letterbox->Update(time.timeStep);
		if (pointerHandler)
			pointerHandler->Update(time.timeStep, time.totalTime);
		if (bannerHandler)
			bannerHandler->Update(time.timeStep);
		if (updatePointerUI)
			updatePointerUI(time.timeStep, statusUI.GetAlpha());
		if (screenFadeHandler)
			screenFadeHandler->Update(time.timeStep);
		if (updateMinimapUI && !menusOpen)
			updateMinimapUI(time.timeStep, statusUI.GetAlpha());
		UpdateContext step = time;
		if (sellResourcesUI)
			sellResourcesUI->Update(step);
		buttonsUI->Update(step);
	}

	void GameUI::Draw(DrawContext& context, bool cinematic)
	{
		// Fades under the HUD cover the world but none of the widgets.
		if (screenFadeHandler)
			screenFadeHandler->DrawUnderHud(context);
		// The bars are wanted while the game draws its cinematic picture; the
		// updates ease them in and out.
		if (letterbox)
		{
			letterbox->on = cinematic;
			letterbox->Draw(context);
		}
		if (drawPointerUI)
			drawPointerUI(context, 2);
		if (drawMinimapUI && !menusOpen)
			drawMinimapUI(context);
		if (bannerHandler)
			bannerHandler->Draw(context, static_cast<std::int32_t>(BannerDefinition::BannerLayer::BelowStatusUI));
		statusUI.Draw(context);
		if (drawPointerUI)
			drawPointerUI(context, 1);
		if (sellResourcesUI)
			sellResourcesUI->Draw(context);
	}

	void GameUI::DrawOverMenus(DrawContext& context)
	{
		if (bannerHandler)
			bannerHandler->Draw(context, static_cast<std::int32_t>(BannerDefinition::BannerLayer::AboveStatusUI));
		if (screenFadeHandler)
			screenFadeHandler->DrawOverHud(context);
		if (bannerHandler)
			bannerHandler->Draw(context, static_cast<std::int32_t>(BannerDefinition::BannerLayer::AboveScreenFades));
	}

	bool GameUI::HandleInput(UserInput& input) { return sellResourcesUI && sellResourcesUI->HandleInput(input); }

	bool GameUI::HandleButtonsInput(UserInput& input) { return buttonsUI->HandleInput(input); }
}
