/*
 * Runs the front end from loading to the request for the game. The constructor queues worker jobs
 * that fill a shared record; OnResourcesLoaded takes it over on the main thread, makes the popup
 * menu and any cutscene player, and starts closing the loading screen. BeginFrontEnd then opens
 * the first menu or the end credits. Callbacks lead from one menu to another: OpenMenu lets the
 * current one play its outro, and Update swaps in the successor once it has closed. Choosing a
 * profile leads to StartGame, which requests state 4 directly or after the cutscene has faded.
 */
#include "Menus/Menus.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/AssetSet.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Common/System/Core/System.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/CutscenePlayer/CutscenePlayer.h"
#include "Game/Definitions/CutsceneDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/SaveSlots/GameSession.h"
#include "Menus/ContactMenu.h"
#include "Menus/CreditsMenu.h"
#include "Menus/DynamicMenu.h"
#include "Menus/ExtrasMenu.h"
#include "Menus/LoadingMenu.h"
#include "Menus/MainMenu.h"
#include "Menus/OptionsMenu.h"
#include "Menus/PopupMenu.h"
#include "Menus/ProfileMenu.h"
#include "Menus/RankingMenu.h"
#include "Menus/ViewFill.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr float FadeFromBlackTime = 0.2f;
		constexpr float LoaderClosingTime = 0.15f;
		constexpr float CutsceneFadeTime = 0.2f;

		void ReportMissingCutscene(const mapped_const_string_ref& name)
		{
			VEK_LOG_WARNING("Main menu cutscene background not found. Cutscene=" << name);
		}

		const MenuDefinition* DefaultMenus()
		{
			return DefinitionTable<MenuDefinition>::Instance().Find(InternString("default"));
		}

		MenuSounds DefaultSounds()
		{
			const MenuDefinition* menus = DefaultMenus();
			return menus != nullptr ? menus->defaultMenuSounds : MenuSounds{};
		}

		bool Setting(const char* name)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetBool(name);
		}

		std::string Line(const char* key)
		{
			return Format::FromLine(key).str();
		}
	}

	Menus::Menus(SystemRequestSink sink, SystemComponents* components, const std::function<void()>& postDefinitionLoad,
		std::function<std::string()> versionText)
		: StateSurface(FirstViewRect()), sink(std::move(sink)), systemComponents(components),
		  versionText(std::move(versionText))
	{
		const SystemComponents none;
		this->components = std::make_shared<MenuComponents>(components != nullptr ? *components : none, DefaultSounds());
		loadingMenu = std::make_shared<LoadingMenu>(components);
		loadingMenu->Init();
		// Cleared by OnResourcesLoaded, which runs at once without queues.
		System::SetBackgroundLoading(true);

		// The worker runs its jobs in order: the resources see the definitions.
		AssetHandler* assets = components != nullptr ? components->assetHandler : nullptr;
		const std::shared_ptr<Loaded> record = loading_;
		if (assets != nullptr)
		{
			WorkQueues::RunOnWorker([assets, record] {
				for (const char* name : {"common", "menus", "movie_player"})
				{
					if (std::shared_ptr<Asset> set = assets->Get<AssetSet>(InternString(name)))
						record->assetSets.push_back(std::move(set));
				}
			});
		}
		if (components != nullptr && components->soundPlayer)
			WorkQueues::RunOnWorker(MakeLoadGroupJob(components->soundPlayer, "menus"));
		if (postDefinitionLoad && !definitionsLoaded)
			postDefinitionLoad();
		definitionsLoaded = true;
		const std::weak_ptr<bool> alive = alive_;
		WorkQueues::RunOnWorker([this, components, record, alive] {
			LoadResources(components, *record);
			// If the front end was destroyed during the load, alive fails to lock here and
			// OnResourcesLoaded is not called.
			WorkQueues::RunOnMainThread([this, alive] {
				if (alive.lock())
					OnResourcesLoaded();
			});
		});
	}

	Menus::~Menus()
	{
		// The menus go before the components they use.
		currentMenu.reset();
		nextMenu.reset();
		difficultyPopup.reset();
		cutscenePlayer.reset();
		popupMenu.reset();
		loadingMenu.reset();
		connections.clear();
	}

	// Runs on the worker and hands its results over in the record; the members are filled from it
	// later, on the main thread. Profiles are scanned here only if that has not been done.
	void Menus::LoadResources(SystemComponents* components, Loaded& loaded)
	{
		if (GameSession* session = components != nullptr ? components->gameSession : nullptr)
		{
			if (!session->AreProfilesScanned())
				session->ScanProfiles();
		}
		// A one-shot flag: taken here, so that a later front end opens on the
		// main menu and not on the end again.
		SettingsHandler* settings = SettingsHandler::Instance();
		loaded.endGame = settings != nullptr && settings->GetAndResetBool("Menus.EndGame");
		const MenuDefinition* menus = DefaultMenus();
		const MenuDefinition fallback;
		const MenuDefinition& definition = menus != nullptr ? *menus : fallback;
		const mapped_const_string_ref name = loaded.endGame ? definition.mainMenuCutsceneEnd : definition.mainMenuCutscene;
		// The end's cutscene is looked up even when the main menu is skipped; the ordinary one
		// only if the menu will be shown. skipMainMenu counts only until mainMenuEntered is set.
		if (!name.empty() && (loaded.endGame || !skipMainMenu || mainMenuEntered))
		{
			loaded.cutsceneName = name;
			loaded.cutscene = DefinitionTable<CutsceneDefinition>::Instance().Find(name);
			if (loaded.cutscene == nullptr)
				ReportMissingCutscene(name);
		}
		if (skipMainMenu && !mainMenuEntered)
			return;
		TextureHandler* textures = nullptr;
		if (components != nullptr && components->assetHandler != nullptr)
			textures = dynamic_cast<TextureHandler*>(components->assetHandler->GetTextureCache());
		if (textures == nullptr)
			return;
		if (!definition.mainMenuBackground.empty())
			loaded.background = textures->LoadTexture(definition.mainMenuBackground.c_str());
		if (!definition.mainMenuLogo.empty())
			loaded.logo = textures->LoadTexture(definition.mainMenuLogo.c_str());
	}

	void Menus::OnResourcesLoaded()
	{
		if (systemComponents != nullptr && systemComponents->soundPlayer)
			WorkQueues::RunOnWorker(MakeLoadGroupJob(systemComponents->soundPlayer, ""));
		popupMenu = std::make_unique<PopupMenu>(components);
		assetSets = std::move(loading_->assetSets);
		endGame = loading_->endGame;
		backgroundTexture = loading_->background;
		logoTexture = loading_->logo;
		// The player holds sprites, so it is made here rather than on the worker.
		if (const CutsceneDefinition* cutscene = loading_->cutscene)
		{
			if (systemComponents != nullptr)
				cutscenePlayer = CutscenePlayer::Create(*cutscene, *systemComponents);
			if (cutscenePlayer)
			{
				// The cutscene takes the place of the still background and logo: emptied textures
				// make DrawTexture return at once.
				fadeAllLayers = false;
				backgroundTexture = Texture();
				logoTexture = Texture();
			}
			else
			{
				ReportMissingCutscene(loading_->cutsceneName);
			}
		}
		// Show clears fadingOut and sets the timer to 0, so the next block then starts the
		// closing: 0.15 s of black with the loader hidden, because 0.15 is below the long delay of
		// 3.
		if (endGame)
			loadingMenu->Show("", true);
		if (!loadingMenu->fadingOut)
		{
			loadingMenu->fadingOut = true;
			loadingMenu->timer = LoaderClosingTime;
		}
		loaded = true;
		System::SetBackgroundLoading(false);
		if (!cutscenePlayer)
		{
			BeginFrontEnd();
			return;
		}
		cutscenePlayer->Begin();
		cutscenePlayer->ready = true;
		connections.push_back(cutscenePlayer->CreditsReached.Connect([this] { OpenCreditsMenu(); }));
		connections.push_back(cutscenePlayer->RankingReached.Connect([this] { OpenRankingMenu(); }));
		connections.push_back(cutscenePlayer->LoopReached.Connect([this] { BeginFrontEnd(); }));
		connections.push_back(cutscenePlayer->Finished.Connect([this] { OnCutsceneEnd(); }));
		if (!endGame && Setting("Game.SkipIntroCutscene"))
			cutscenePlayer->SkipToTag();
	}

	void Menus::BeginFrontEnd()
	{
		if (started)
			return;
		started = true;
		if (!cutscenePlayer && endGame)
		{
			// With no cutscene to show the end, the credits open straight away. The value jumps to
			// 1 so the logo is not seen fading, and endGame stays set so that closing the credits
			// leads on to the ranking.
			logoFade.value = 1.0f;
			logoFade.fadeOut = true;
			OpenCreditsMenu();
			return;
		}
		// From here the credits are a page of the extras menu, and OnCreditsClosed must return
		// there.
		endGame = false;
		if (!skipMainMenu || mainMenuEntered)
			StartMainMenu();
		else
			OnProfileChosen();
		// Set after the branch: OnProfileChosen reads it, and with skipMainMenu on it must still
		// be false there for a new game to start without the difficulty popup.
		mainMenuEntered = true;
	}

	void Menus::OnCutsceneEnd()
	{
		// Before the front end has begun, the cutscene's end brings it up. Otherwise state 4 is
		// requested, which is how StartGame completes when a cutscene runs.
		if (!started)
		{
			BeginFrontEnd();
			return;
		}
		if (sink)
			sink({SystemRequest::SYSTEM_SET_STATE, 4});
	}

	void Menus::StartMainMenu()
	{
		VEK_LOG_INFO("StartMainMenu");
		auto menu = std::make_shared<MainMenu>(*components, &logoFade);
		// The main menu keeps its version label empty; the front end shows the
		// build's version there, as the options page does.
		if (menu->versionLabel && versionText)
			menu->versionLabel->SetText(versionText());
		// Must come before OpenMenu, while currentMenu is still the menu being left and its
		// selection can be read.
		RememberSelection(menu, "MainMenu");
		menu->onStart = [this] { OpenProfileMenu(); };
		menu->onOptions = [this] { OpenOptionsMenu(); };
		menu->onExtras = [this] { OpenExtrasMenu(); };
		menu->onExit = [this] { Quit(); };
		dimNext = false;
		OpenMenu(menu);
	}

	void Menus::OpenProfileMenu()
	{
		GameSession* session = systemComponents != nullptr ? systemComponents->gameSession : nullptr;
		auto menu = std::make_shared<ProfileMenu>(*components, &logoFade, session);
		// The empty name keeps this menu's selection out of the memory: an entry is stored only
		// under a non-empty name.
		RememberSelection(menu, "");
		menu->onChosen = [this] { OnProfileChosen(); };
		menu->onBack = [this] { StartMainMenu(); };
		dimNext = false;
		OpenMenu(menu);
	}

	void Menus::OpenOptionsMenu()
	{
		auto menu = std::make_shared<OptionsMenu>(*components, false, versionText ? versionText() : std::string());
		menu->onClosed = [this] { StartMainMenu(); };
		RememberSelection(menu, "");
		// Takes effect only when Update swaps the menu in, so the view is not darkened during the
		// old menu's outro.
		dimNext = true;
		OpenMenu(menu);
	}

	void Menus::OpenExtrasMenu()
	{
		auto menu = std::make_shared<ExtrasMenu>(*components, &logoFade);
		RememberSelection(menu, "ExtrasMenu");
		menu->onContact = [this] { OpenContactMenu(); };
		menu->onCredits = [this] { OpenCreditsMenu(); };
		menu->onBack = [this] { StartMainMenu(); };
		dimNext = false;
		OpenMenu(menu);
	}

	void Menus::OpenContactMenu()
	{
		auto menu = std::make_shared<ContactMenu>(*components, &logoFade);
		RememberSelection(menu, "");
		menu->onBack = [this] { OpenExtrasMenu(); };
		dimNext = true;
		OpenMenu(menu);
	}

	void Menus::OpenCreditsMenu()
	{
		if (cutscenePlayer)
			cutscenePlayer->HideLogo();
		if (endGame)
		{
			GameSession* session = systemComponents != nullptr ? systemComponents->gameSession : nullptr;
			// Reaching the end's credits is not enough alone: the current profile's summary must
			// have postgame set.
			if (session != nullptr && session->GetSlotSummary(session->GetCurrentProfile()).header.postgame)
				AchievementSystem::Unlock("ach_finish_game");
		}
		auto menu = std::make_shared<CreditsMenu>(*components, &logoFade);
		menu->onClosed = [this] { OnCreditsClosed(); };
		RememberSelection(menu, "");
		dimNext = false;
		OpenMenu(menu);
	}

	void Menus::OpenRankingMenu()
	{
		GameSession* session = systemComponents != nullptr ? systemComponents->gameSession : nullptr;
		const SaveSlotSummary none;
		const SaveSlotSummary& profile = session != nullptr ? session->GetSlotSummary(session->GetCurrentProfile()) : none;
		auto menu = std::make_shared<RankingMenu>(*components, profile, &logoFade);
		menu->onClosed = [this] { OnRankingClosed(); };
		RememberSelection(menu, "");
		OpenMenu(menu);
	}

	void Menus::OnCreditsClosed()
	{
		if (cutscenePlayer)
			cutscenePlayer->ShowLogo();
		// From the extras menu the credits return to it. At the end of the game the cutscene moves
		// to its next segment, or, without a cutscene, the ranking follows directly.
		if (!endGame)
			OpenExtrasMenu();
		else if (cutscenePlayer)
			cutscenePlayer->ChooseNextSegment();
		else
			OpenRankingMenu();
	}

	void Menus::OnRankingClosed()
	{
		// A running end cutscene decides what follows. Otherwise the end is over: endGame is
		// cleared so later credits return to the extras, the logo fades back in and the main menu
		// opens.
		if (endGame && cutscenePlayer)
		{
			cutscenePlayer->ChooseNextSegment();
			return;
		}
		endGame = false;
		logoFade.fadeOut = false;
		StartMainMenu();
	}

	void Menus::OnProfileChosen()
	{
		GameSession* session = systemComponents != nullptr ? systemComponents->gameSession : nullptr;
		if (session == nullptr)
		{
			StartGame();
			return;
		}
		const SaveSlotSummary& slot = session->GetSlotSummary(session->GetCurrentProfile());
		if (slot.state == SaveSlotState::Corrupt)
		{
			ShowOkPopup(Line("popup_info_profile_corrupt_title"), Line("popup_info_profile_corrupt_text"), -1.0f);
			return;
		}
		if (slot.header.isNewGame && (!skipMainMenu || mainMenuEntered))
			ShowDifficultyPopup();
		else
			StartGame();
	}

	void Menus::ShowDifficultyPopup()
	{
		difficultyPopup = ShowTwoButtonPopup(Line("popup_difficulty_title"), Line("popup_difficulty_newgame_text"),
			"difficulty_normal", "difficulty_easy", 0, -1, -1.0f);
		connections.push_back(
			difficultyPopup->resultChosen.Connect([this](std::int32_t result) { OnDifficultyChosen(result); }));
	}

	void Menus::OnDifficultyChosen(std::int32_t result)
	{
		if (result == -1)
			return;
		// Result 1 turns easy mode on and any other, such as 0, turns it off; it is set on the
		// profile before StartGame.
		if (GameSession* session = systemComponents != nullptr ? systemComponents->gameSession : nullptr)
			session->SetEasyMode(session->GetCurrentProfile(), result == 1);
		StartGame();
	}

	void Menus::StartGame()
	{
		// From now on HandleInput swallows every press, so the player cannot open a menu or choose
		// again while the cutscene fades.
		inputBlocked = true;
		dimCurrent = false;
		if (cutscenePlayer)
		{
			// The game is entered at the cutscene's end, after its fade.
			cutscenePlayer->ClearPendingSegment();
			cutscenePlayer->Finish(CutsceneFadeTime);
			if (currentMenu)
				currentMenu->PlayOutro();
			return;
		}
		if (sink)
			sink({SystemRequest::SYSTEM_SET_STATE, 4});
	}

	void Menus::Quit()
	{
		if (sink)
			sink({SystemRequest::SYSTEM_EXIT, 0});
	}

	// Pairs a menu with the name its selection is kept under. Leaving the main menu with index 1
	// stores "MainMenu" = 1, and a return finds it and selects index 1 again. On such a return the
	// entry of the menu being left is erased and its name cleared, so nothing is stored for it:
	// extras reopened from the main menu start afresh, but coming back to them from the contact
	// page restores the selection.
	void Menus::RememberSelection(const std::shared_ptr<Menu>& menu, const std::string& name)
	{
		if (menu && !selectionMemory.empty())
		{
			const auto found = selectionMemory.find(name);
			if (found != selectionMemory.end())
			{
				if (auto* dynamic = dynamic_cast<DynamicMenu*>(menu.get()))
					dynamic->SetSelectedIndex(found->second);
				selectionMemory.erase(rememberedName);
				rememberedName.clear();
			}
		}
		if (currentMenu && !rememberedName.empty())
		{
			if (const auto* dynamic = dynamic_cast<const DynamicMenu*>(currentMenu.get()))
				selectionMemory[rememberedName] = dynamic->GetSelectedIndex();
		}
		rememberedName = name;
	}

	void Menus::OpenMenu(const std::shared_ptr<Menu>& menu)
	{
		// One change at a time: a second request is logged and dropped, and the menu already
		// waiting keeps its place.
		if (nextMenu)
		{
			VEK_LOG_ERROR("Cannot open new menu, transition in progress.");
			return;
		}
		if (currentMenu)
		{
			nextMenu = menu;
			transitionTimer = 0.0f;
			transitionMode = 1;
			currentMenu->PlayOutro();
			return;
		}
		// With no menu to leave, the mode is untouched, so a fade from black still runs over the
		// new menu.
		currentMenu = menu;
	}

	void Menus::Update(UpdateContext& context)
	{
		const float step = context.timeStep;
		if (loadingMenu)
		{
			loadingMenu->Update(step);
			// A step of 0.1 takes the closing timer from 0.15 to 0.05 and then to -0.05, where the
			// loading screen is dropped. Until then the early return keeps the menus and the
			// cutscene from updating.
			if (loadingMenu->fadingOut && loadingMenu->timer <= 0.0f)
			{
				if (!cutscenePlayer)
					transitionTimer = FadeFromBlackTime;
				loadingMenu.reset();
			}
			return;
		}
		if (!loaded)
			return;
		if (cutscenePlayer)
			cutscenePlayer->Update(context);

		if (transitionMode == 0)
		{
			if (transitionTimer > 0.0f)
			{
				transitionTimer -= step;
				if (transitionTimer <= 0.0f)
				{
					transitionTimer = 0.0f;
					fadeAllLayers = false;
				}
			}
		}
		else
		{
			transitionTimer = 0.0f;
			// The swap comes before the menu's update below, so the new menu is updated in the
			// same call.
			if (nextMenu && (!currentMenu || currentMenu->closed))
			{
				currentMenu = std::move(nextMenu);
				nextMenu.reset();
				dimCurrent = dimNext;
			}
		}

		if (popupMenu)
			popupMenu->Update(context);

		if (currentMenu)
		{
			// Closed with no successor, as after StartGame's outro.
			if (currentMenu->closed && !nextMenu)
				currentMenu.reset();
			else
				currentMenu->Update(context);
		}

		// At 2 per second a full fade takes 0.5 s; min and max stop the value exactly on the
		// target.
		const float target = logoFade.fadeOut ? 1.0f : 0.0f;
		if (logoFade.value < target)
			logoFade.value = std::min(target, logoFade.value + 2.0f * step);
		else
			logoFade.value = std::max(target, logoFade.value - 2.0f * step);
	}

	void Menus::FrameUpdate(DrawContext& frame)
	{
		// A full change takes 0.1 s: a frame of 0.02 s moves the value by 0.2.
		const float change = 10.0f * frame.frameTime;
		dimValue = std::clamp(dimCurrent ? dimValue + change : dimValue - change, 0.0f, 1.0f);
	}

	bool Menus::HandleInput(UserInput& input)
	{
		if (!loaded)
			return false;
		if (inputBlocked)
			return true;
		if (cutscenePlayer && !started)
		{
			if (endGame)
			{
				// While the credits or the ranking cover the end's cutscene the
				// keys are theirs: given to the cutscene first, the "skip" that
				// closes the credits ended the whole cutscene, and with it the
				// ranking still to come.
				if (!currentMenu && !nextMenu && cutscenePlayer->HandleInput(input))
					return true;
			}
			else if (!InputHandler::IsIdle(input))
			{
				// The press only brings the main menu: passed on, the same key
				// would at once pick the menu's first button.
				BeginFrontEnd();
				return true;
			}
		}
		// The popup is drawn over the menu and gets the input first; the menu sees only what it
		// did not take.
		if (popupMenu && popupMenu->HandleInput(input))
			return true;
		// A menu playing its outro before a change gets no input, so a press cannot make it ask
		// for a second one.
		if (currentMenu && !nextMenu)
			return currentMenu->HandleInput(input);
		return false;
	}

	void Menus::DrawTexture(DrawContext& context, const Texture& texture, bool logo) const
	{
		if (texture.IsEmpty() || context.quadBatch == nullptr || !currentMenu)
			return;
		const fpRect view = context.GetViewport().marginRect;
		const float w = texture.region.width;
		const float h = texture.region.height;
		if (!logo)
		{
			const fpRect& r = currentMenu->screenRect;
			context.quadBatch->DrawAt(texture, fpVector2{r.x + (r.width - w) / 2.0f, r.y + (r.height - h) / 2.0f},
				Color32::White());
			return;
		}
		// A value of 0.25 gives 255 - 63 = 192; the same byte in all four channels fades the logo
		// as premultiplied white.
		const int opacity = std::clamp(255 - static_cast<int>(logoFade.value * 255.0f), 0, 255);
		const auto byte = static_cast<std::uint8_t>(opacity);
		const fpVector2 at{std::round(view.x + view.width / 2.0f - w / 2.0f),
			std::round(view.y - (view.height - h) * 0.05f)};
		context.quadBatch->DrawAt(texture, at, Color32{byte, byte, byte, byte});
	}

	void Menus::Draw(DrawContext& context)
	{
		if (loadingMenu)
		{
			loadingMenu->Draw(context);
			return;
		}
		if (!started && !(currentMenu && cutscenePlayer))
			FillView(context, Color32::Black());
		if (cutscenePlayer)
			cutscenePlayer->Draw(context);
		// Laid over the cutscene but under the menu, and at most half black, so the view stays
		// visible behind a dimmed page.
		if (context.viewIndex == 0 && dimValue > 0.0f)
			FillView(context, BlackAt(dimValue * 0.5f));
		BeginQuads(context);
		if (currentMenu)
		{
			if (context.viewIndex == currentMenu->screenIndex)
			{
				DrawTexture(context, backgroundTexture, false);
				DrawTexture(context, logoTexture, true);
			}
			currentMenu->Draw(context);
		}
		if (popupMenu)
			popupMenu->Draw(context);
		EndQuads(context);
		// Drawn last so that it covers the menus too. With 0.1 s left, 0.1 / 0.2 gives half black;
		// fadeAllLayers extends it from the uiLayer view to every view.
		if ((fadeAllLayers || context.viewIndex == uiLayer) && transitionTimer != 0.0f)
			FillView(context, BlackAt(transitionTimer / FadeFromBlackTime));
	}
}
