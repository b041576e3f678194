#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vek
{
	class StateSurface;

	// What a screen asks of the system through its request sink.
	struct SystemRequest
	{
		enum Kind : std::int32_t
		{
			SYSTEM_NEXT_STATE = 0,           // the current id + 1, wrapping to 0
			SYSTEM_SET_STATE = 1,            // the given id (0 past the last)
			SYSTEM_SET_STATE_IMMEDIATE = 2,  // the same without the fade-out
			SYSTEM_RELOAD_STATE = 3,         // the current id, made again
			SYSTEM_EXIT = 4,                 // the exit callback
		};

		std::int32_t kind = SYSTEM_NEXT_STATE;
		// For the kinds that name a state.
		std::int32_t stateId = 0;
	};

	// Hands a request to the system; always returns 0. Other kinds than the
	// five are ignored.
	using SystemRequestSink = std::function<std::int32_t(const SystemRequest& request)>;

	// Makes the screen of one state from a copy of the sink, or null. The
	// system owns what it returns.
	using ScreenFactory = std::function<std::unique_ptr<StateSurface>(SystemRequestSink sink)>;

	// The state machine of the program's screens: one active screen at a
	// time, changed with a black fade (0.2 s to black, held to 0.25 s, the old
	// screen deleted and the unheld assets flushed, the new screen created one
	// step later and faded in the same way). Main thread only; other threads
	// post their requests to the main-thread queue.
	struct SystemTransition
	{
		// States are 0 to 6; NoState is the id before the first screen.
		static constexpr std::int32_t StateCount = 7;
		static constexpr std::int32_t NoState = 7;
		// The state that shows ErrorState unless the game makes its own.
		static constexpr std::int32_t ErrorStateId = 5;

		enum Phase : std::int32_t
		{
			Idle = 0,
			FadingIn = 1,
			FadingOut = 2,
			Waiting = 3,  // the old screen is gone; the next update makes the new one
		};

		static constexpr float FadeTime = 0.2f;
		static constexpr float SwitchTime = 0.25f;

		// The start values wait to create state 0 with the screen black, so
		// the first update makes the first screen.
		std::int32_t currentId = NoState;
		std::int32_t nextId = 0;
		std::int32_t phase = Waiting;
		float timer = SwitchTime;
		// The opacity of the black over the screen, 0 to 1.
		float fade = 1.0f;
	};

	namespace System
	{
		// The factory of a state id, replacing an earlier one; an empty
		// factory removes it.
		void RegisterScreenFactory(std::int32_t stateId, ScreenFactory factory);
		bool HasScreenFactory(std::int32_t stateId);
		void ClearScreenFactories();

		// The exit request's callback; without one the request logs an ERROR.
		void SetExitCallback(std::function<void()> callback);

		const SystemTransition& GetTransition();
		// Back to the start values (the active screen is kept).
		void ResetTransition();

		// The sink that every factory and the game receive.
		SystemRequestSink MakeRequestSink();
		std::int32_t HandleRequest(const SystemRequest& request);
		// Starts a fade-out towards the id; while one runs the first request
		// wins.
		void RequestState(std::int32_t stateId);
		// Advances a running transition by the effective step.
		void UpdateTransition(float step);
		// The screen of the current id from its factory, or null without one.
		std::unique_ptr<StateSurface> CreateScreen(SystemRequestSink sink);

		// Null while there is none (before the first state, between two, or for
		// a state without a factory).
		StateSurface* GetActiveScreen();
		// Deletes the active screen whatever the phase (at shutdown, in tests).
		void DeleteActiveScreen();
	}
}
