/*
 * Holds the screen factories, the transition, the active screen and the exit callback in one
 * process-wide record. State requests pass through the sink to HandleRequest, which only changes
 * the transition; UpdateTransition later deletes the old screen and creates the new one. A screen
 * can therefore ask for another state from its own code without being destroyed during the call.
 * Nothing here locks, so all calls must come from one thread.
 */
#include "Common/System/Core/SystemStates.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Shared/Log.h"

#include <unordered_map>
#include <utility>

namespace vek::System
{
	namespace
	{
		struct States
		{
			std::unordered_map<std::int32_t, ScreenFactory> factories;
			SystemTransition transition;
			std::unique_ptr<StateSurface> activeScreen;
			std::function<void()> exitCallback;
		};

		States& GetStates()
		{
			static States states;
			return states;
		}

		// Only the upper end wraps: 6 + 1 gives 0, and so does NoState + 1. A negative id passes
		// through unchanged.
		std::int32_t WrapStateId(std::int32_t stateId)
		{
			return stateId >= SystemTransition::StateCount ? 0 : stateId;
		}
	}

	void RegisterScreenFactory(std::int32_t stateId, ScreenFactory factory)
	{
		// Empty factories are never stored, so CreateScreen can call whatever it finds without
		// testing it.
		if (factory)
			GetStates().factories[stateId] = std::move(factory);
		else
			GetStates().factories.erase(stateId);
	}

	bool HasScreenFactory(std::int32_t stateId) { return GetStates().factories.count(stateId) != 0; }

	void ClearScreenFactories() { GetStates().factories.clear(); }

	void SetExitCallback(std::function<void()> callback) { GetStates().exitCallback = std::move(callback); }

	const SystemTransition& GetTransition() { return GetStates().transition; }

	void ResetTransition() { GetStates().transition = SystemTransition{}; }

	SystemRequestSink MakeRequestSink()
	{
		// The lambda captures nothing and reaches the shared record on each call, so a copy stays
		// usable after the screen that received it is gone.
		return [](const SystemRequest& request) { return HandleRequest(request); };
	}

	std::int32_t HandleRequest(const SystemRequest& request)
	{
		SystemTransition& transition = GetStates().transition;
		switch (request.kind)
		{
		case SystemRequest::SYSTEM_NEXT_STATE:
			RequestState(WrapStateId(transition.currentId + 1));
			break;
		case SystemRequest::SYSTEM_SET_STATE:
			RequestState(WrapStateId(request.stateId));
			break;
		case SystemRequest::SYSTEM_SET_STATE_IMMEDIATE:
			// Black at once: the next update finds the fade-out done and
			// deletes the old screen.
			transition.timer = SystemTransition::SwitchTime;
			// Unlike RequestState, this replaces the target even while a fade-out is running.
			transition.nextId = WrapStateId(request.stateId);
			transition.fade = 1.0f;
			transition.phase = SystemTransition::FadingOut;
			break;
		case SystemRequest::SYSTEM_RELOAD_STATE:
			RequestState(transition.currentId);
			break;
		case SystemRequest::SYSTEM_EXIT:
			if (GetStates().exitCallback)
				GetStates().exitCallback();
			else
				VEK_LOG_ERROR("Received SYSTEM_EXIT event but don't have an exit callback.");
			break;
		default:
			break;
		}
		return 0;
	}

	void RequestState(std::int32_t stateId)
	{
		SystemTransition& transition = GetStates().transition;
		// Requests during FadingIn or Waiting are accepted; in Waiting, the state about to be
		// created is dropped for the new one.
		if (transition.phase == SystemTransition::FadingOut)
			return;
		transition.phase = SystemTransition::FadingOut;
		transition.timer = 0.0f;
		transition.nextId = stateId;
	}

	void UpdateTransition(float step)
	{
		States& states = GetStates();
		SystemTransition& transition = states.transition;
		transition.timer += step;
		if (transition.timer >= SystemTransition::SwitchTime)
		{
			switch (transition.phase)
			{
			case SystemTransition::FadingOut:
				// A long step may jump past the end of the fade: the screen is
				// fully black for one update before it goes.
				if (transition.fade < 1.0f)
				{
					transition.fade = 1.0f;
					return;
				}
				states.activeScreen.reset();
				// The screen is deleted before the flush, so that assets only it held can go too.
				if (AssetHandler* assets = AssetHandler::GetInstance())
					assets->Flush(1);
				// The timer stays at or past SwitchTime, so the next update goes straight to the
				// Waiting case.
				transition.phase = SystemTransition::Waiting;
				break;
			case SystemTransition::Waiting:
				// CreateScreen looks up currentId, so it must be set first. Phase and timer are
				// also set before the factory runs; a request made while the screen is being
				// constructed would otherwise be overwritten.
				transition.currentId = transition.nextId;
				transition.phase = SystemTransition::FadingIn;
				transition.timer = 0.0f;
				VEK_LOG_INFO("Entering new system state: " << transition.currentId);
				states.activeScreen = CreateScreen(MakeRequestSink());
				break;
			default:
				transition.phase = SystemTransition::Idle;
				transition.timer = 0.0f;
				transition.fade = 0.0f;
				break;
			}
			return;
		}
		// Fading out, 0.1 s gives 0.5; fading in, 0.05 s gives 1 - 0.25 = 0.75. From 0.2 s to 0.25
		// s the quotient exceeds 1, and the clamps hold the fade at its end value.
		float f = transition.timer / SystemTransition::FadeTime;
		if (transition.phase == SystemTransition::FadingIn)
			f = 1.0f - f;
		if (f < 0.0f)
			f = 0.0f;
		transition.fade = f < 1.0f ? f : 1.0f;
	}

	std::unique_ptr<StateSurface> CreateScreen(SystemRequestSink sink)
	{
		States& states = GetStates();
		const auto found = states.factories.find(states.transition.currentId);
		if (found == states.factories.end())
			return nullptr;
		return found->second(std::move(sink));
	}

	StateSurface* GetActiveScreen() { return GetStates().activeScreen.get(); }

	void DeleteActiveScreen() { GetStates().activeScreen.reset(); }
}
