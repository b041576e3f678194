/*
 * Plays the logo sprites one by one on black and then asks, through the sink, for the next state.
 * A worker job loads the set and hands it to OnLoaded on the main thread; until that sets loaded,
 * no input is taken, no logo is drawn and no request is sent. FrameUpdate advances the animation,
 * while Update watches its finished flag to start the next logo or send the request. A press or a
 * failed load sets skipRequested, which ends the wait at the next Update.
 */
#include "Menus/Logos.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/SpriteSet.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Log.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/WorkQueues.h"
#include "Menus/ViewFill.h"

#include <utility>

namespace vek
{
	Logos::Logos(SystemRequestSink sink, SystemComponents* components)
		: StateSurface(FirstViewRect()), components(components), sink(std::move(sink))
	{
		if (components != nullptr && components->soundPlayer)
			WorkQueues::RunOnWorker(MakeLoadGroupJob(components->soundPlayer, "menus"));
		AssetHandler* assets = components != nullptr ? components->assetHandler : nullptr;
		// A set the bundle lacks would stop the program on the worker; the
		// screen goes on without it instead.
		if (assets == nullptr || !SpriteSet::Exists(LayoutName))
		{
			OnLoaded(nullptr);
			return;
		}
		// The job captures a raw this, so the main-thread step checks alive before calling
		// OnLoaded on a screen that may be gone.
		const std::weak_ptr<bool> alive = alive_;
		WorkQueues::RunOnWorker([this, assets, alive] {
			std::shared_ptr<SpriteManager> set = assets->Get<SpriteManager>(InternString(LayoutName));
			if (set && !set->IsLoaded())
				set.reset();
			WorkQueues::RunOnMainThread([this, alive, set] {
				if (alive.lock())
					OnLoaded(set);
			});
		});
	}

	Logos::~Logos() = default;

	void Logos::OnLoaded(const std::shared_ptr<SpriteManager>& set)
	{
		loaded = true;
		logoSet = set;
		if (!ShowNextLogo())
		{
			// Nothing to show: on to the next screen rather than black for good.
			VEK_LOG_ERROR("Could not load the logos: " << LayoutName);
			skipRequested = true;
		}
	}

	bool Logos::ShowNextLogo()
	{
		if (nextLogo >= static_cast<std::int32_t>(logoNames.size()) || !logoSet)
			return false;
		boost::intrusive_ptr<Sprite> logo = logoSet->CreateSprite(logoNames[static_cast<std::size_t>(nextLogo)]);
		// Counted before the sprite is checked, so a name the set lacks is not tried again.
		++nextLogo;
		currentLogo = logo;
		if (!currentLogo)
			return false;
		currentLogo->SetFrame(0);
		currentLogo->time = 0.0f;
		const std::vector<Viewport>& views = GetViewports();
		if (!views.empty())
		{
			const fpRect& view = views[0].marginRect;
			currentLogo->position = fpVector2{view.x + view.width / 2.0f, view.y + view.height / 2.0f};
			currentLogo->dirty = true;
		}
		currentLogo->Play(0, true);
		// Update takes a true finished as the cue for the next logo, so it must be clear when one
		// starts.
		currentLogo->finished = false;
		return true;
	}

	bool Logos::HandleInput(UserInput& input)
	{
		if (!loaded || InputHandler::NoActionPressed(input))
			return false;
		skipRequested = true;
		return true;
	}

	void Logos::Update(UpdateContext&)
	{
		if (!loaded)
			return;
		if (!sink)
			return;
		if (skipIntroScreens)
		{
			sink({SystemRequest::SYSTEM_SET_STATE, 3});
			return;
		}
		// With the single name "logos", nextLogo is 1 once it plays; when it finishes,
		// ShowNextLogo finds 1 >= 1 and returns false, so the request goes out. The finished logo
		// stays current and keeps being drawn until the state changes.
		if (!skipRequested && currentLogo && (!currentLogo->finished || ShowNextLogo()))
			return;
		const SettingsHandler* settings = SettingsHandler::Instance();
		const bool skipIntro = settings != nullptr && settings->GetBool("Game.SkipIntroCutscene");
		sink({SystemRequest::SYSTEM_SET_STATE, skipIntro ? 3 : 1});
	}

	void Logos::FrameUpdate(DrawContext& frame)
	{
		if (loaded && currentLogo)
			currentLogo->Update(frame.frameTime, false, true);
	}

	void Logos::Draw(DrawContext& context)
	{
		FillView(context, Color32{0, 0, 0, 255});
		if (!loaded || context.viewIndex != 0 || !currentLogo || context.quadBatch == nullptr)
			return;
		BeginQuads(context);
		currentLogo->Draw(*context.quadBatch);
		EndQuads(context);
	}
}
