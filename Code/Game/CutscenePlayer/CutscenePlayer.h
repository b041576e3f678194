#pragma once

#include "Common/Shared/Event.h"

#include <functional>
#include <memory>

namespace vek
{
	class CutsceneDefinition;
	class SystemComponents;
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// Plays a cutscene behind the front-end menus and tells its owner, through
	// four events, when the credits, the ranking and the menus begin and when
	// it has ended. The operations are virtual so that a fuller player, or a
	// test's double, stands in for this one.
	//
	// This form has no picture or timeline: it keeps only the ending. Begin
	// finishes at once (a cutscene without a sprite), Finish with a positive
	// time waits that long, and the first update after the wait fires
	// Finished, once. Main thread only.
	class CutscenePlayer
	{
	public:
		using Factory =
			std::function<std::unique_ptr<CutscenePlayer>(const CutsceneDefinition&, SystemComponents&)>;

		// The player for the definition, made by the factory a test installed;
		// none without one, which the owner treats as a cutscene not found.
		static std::unique_ptr<CutscenePlayer> Create(const CutsceneDefinition& definition,
			SystemComponents& components);
		// Empty unless replaced; a test restores it when done.
		static Factory factory;

		CutscenePlayer(const CutsceneDefinition& definition, SystemComponents& components);
		virtual ~CutscenePlayer();
		CutscenePlayer(const CutscenePlayer&) = delete;
		CutscenePlayer& operator=(const CutscenePlayer&) = delete;

		// Starts the playback; the owner then sets ready.
		virtual void Begin();
		// Nothing before ready; the end is announced here.
		virtual void Update(UpdateContext& context);
		virtual void Draw(DrawContext& context);
		// True when the input was used; the owner offers it only in the end game.
		virtual bool HandleInput(UserInput& input);
		virtual void SkipToTag();
		// Ends the cutscene after a fade of that many seconds (none for 0 or less).
		virtual void Finish(float fadeSeconds);
		// Waits for the next of the credits, ranking and menu points ahead.
		virtual void ChooseNextSegment();
		virtual void ClearPendingSegment();
		// A menu of the owner's has gone from over the cutscene, or covers it.
		virtual void ShowLogo();
		virtual void HideLogo();

		Event<> CreditsReached;
		Event<> RankingReached;
		Event<> LoopReached;
		Event<> Finished;

		const CutsceneDefinition* definition;
		SystemComponents& components;
		// Set by the owner once it has begun the player and listens to it.
		bool ready = false;
		bool finished = false;
		bool finishHandled = false;
		// Seconds of the closing fade left; 0 for none.
		float fadeLeft = 0.0f;
	};
}
