#include "Game/UI/GameUI.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Graphics/TextureHandler.h"
#include "Game/Medializers/LetterboxVisualizer.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/Menu.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/PointerHandler.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "Game/UI/SellResourcesUI.h"

#include <algorithm>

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
		buttonsUI.reset();
		updateMinimapUI = nullptr;
		drawMinimapUI = nullptr;
		handleMinimapInput = nullptr;
		minimapUI.reset();
		if (particleManager && GetHudParticleManager() == particleManager.get())
			SetHudParticleManager(nullptr);
	}

	void GameUI::Init(const std::shared_ptr<MenuComponents>& components)
	{
		// The sell screen, the banners and the prompts are built over the
		// components about to be replaced, so they go first.
		sellResourcesUI.reset();
		bannerHandler.reset();
		buttonsUI.reset();
		// The program's cache holds the bar texture and the fades' pictures;
		// without one (tools, some tests) the bars are black and the pictures
		// never come.
		TextureHandler* textures = nullptr;
		if (AssetHandler* assets = AssetHandler::GetInstance())
			textures = dynamic_cast<TextureHandler*>(assets->GetTextureCache());
		screenFadeHandler = std::make_shared<ScreenFadeHandler>(textures);
		// The bars' ease carries over from level to level, and the status
		// display reads them by pointer: a later Init renews them in place.
		if (letterbox)
			letterbox->texture = LetterboxVisualizer(textures).texture;
		else
			letterbox = std::make_shared<LetterboxVisualizer>(textures);
		// The HUD's widgets play their effects through the program's one
		// effect table; without an asset cache (tools, some tests) they play
		// none. The new manager takes the table before the old one lets go, so
		// the effects still alive in the old widgets keep their definitions.
		if (AssetHandler* assets = AssetHandler::GetInstance())
		{
			particleManager = std::make_shared<ParticleManager>(*assets, ParticleManager::DefaultSetName);
			SetHudParticleManager(particleManager.get());
		}
		components_ = components;
		// The prompts take their label font and the keys their glyphs show
		// from the HUD's services: over the cache alone they lay out no text,
		// find no key and draw nothing. Without those services (tools, some
		// tests) they keep their look and skip hint from the cache.
		if (components_)
			buttonsUI = std::make_shared<ButtonsUI>(*components_);
		else
		{
			auto buttons = ButtonsComponents(AssetHandler::GetInstance());
			buttonsUI = std::make_shared<ButtonsUI>(*buttons);
			buttonsComponents_ = std::move(buttons);
		}
		if (components_)
		{
			sellResourcesUI = std::make_shared<SellResourcesUI>(*components_, *this);
			bannerHandler = std::make_shared<BannerHandler>(*components_, *this);
		}
	}

	float GameUI::GetHudAlpha() const
	{
		const float t = hudFade / HudFadeTime;
		return t * t;
	}

	void GameUI::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		// The HUD gives way to frozen players and cutscene bars.
		if (playerFrozen || (letterbox && letterbox->on))
			hudFade = std::max(hudFade - dt, 0.0f);
		else
			hudFade = std::min(hudFade + dt, HudFadeTime);
		const float alpha = GetHudAlpha();
		statusUI.SetAlpha(alpha);

		statusUI.SetGameMenuOpen(gameMenuOpen);
		buttonsUI->menusOpen = menusOpen;

		UpdateContext step = time;
		statusUI.Update(dt);
		talkUI.Update(step);
		if (pointerHandler)
			pointerHandler->Update(dt, time.totalTime);
		if (bannerHandler)
			bannerHandler->Update(dt);
		if (screenFadeHandler)
			screenFadeHandler->Update(dt);
		buttonsUI->Update(step);
		UpdateLetterbox(dt);

		// The world-bound parts stand still under the menus and resume as
		// they were.
		if (menusOpen)
			return;
		if (updateMinimapUI)
			updateMinimapUI(dt, alpha);
		if (updatePointerUI)
			updatePointerUI(dt, alpha);
		if (sellResourcesUI)
			sellResourcesUI->Update(step);
	}

	void GameUI::UpdateLetterbox(float dt)
	{
		if (letterbox)
			letterbox->Update(dt);
	}

	void GameUI::Draw(DrawContext& context, bool cinematic)
	{
		// The bars are wanted while the game draws its cinematic picture; the
		// updates ease them in and out.
		if (letterbox)
			letterbox->on = cinematic;
		// Fades under the HUD cover the world but none of the widgets.
		if (screenFadeHandler)
			screenFadeHandler->DrawUnderHud(context);
		if (!menusOpen)
		{
			// Pointers would point past the bars at what the cutscene frames.
			if (drawPointerUI && !cinematic)
				drawPointerUI(context, 2);
			if (drawMinimapUI)
				drawMinimapUI(context);
			if (drawPointerUI && !cinematic)
				drawPointerUI(context, 1);
			buttonsUI->Draw(context);
			if (sellResourcesUI)
				sellResourcesUI->Draw(context);
		}
		if (letterbox)
			letterbox->Draw(context);
		talkUI.Draw(context);
		if (bannerHandler)
			bannerHandler->Draw(context, static_cast<std::int32_t>(BannerDefinition::BannerLayer::BelowStatusUI));
		statusUI.Draw(context);
	}

	void GameUI::DrawOverMenus(DrawContext& context)
	{
		if (bannerHandler)
			bannerHandler->Draw(context, static_cast<std::int32_t>(BannerDefinition::BannerLayer::AboveStatusUI));
		if (screenFadeHandler)
			screenFadeHandler->DrawOverHud(context);
		if (bannerHandler)
			bannerHandler->Draw(context, static_cast<std::int32_t>(BannerDefinition::BannerLayer::AboveScreenFades));
		// The prompts that the menus leave standing show above them.
		if (menusOpen)
			buttonsUI->Draw(context);
	}

	bool GameUI::HandleInput(UserInput& input)
	{
		// The talk box first, so that a continue or an answer reaches nothing
		// behind it.
		if (talkUI.HandleInput(input))
			return true;
		if (statusUI.HandleInput(input))
			return true;
		if (handleMinimapInput && handleMinimapInput(input))
			return true;
		return sellResourcesUI && sellResourcesUI->HandleInput(input);
	}

	bool GameUI::HandleButtonsInput(UserInput& input) { return buttonsUI->HandleInput(input); }
}
