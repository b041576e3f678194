#include "Game/CutscenePlayer/CutscenePlayer.h"

#include "Common/Engine/UpdateContext.h"

namespace vek
{
	CutscenePlayer::Factory CutscenePlayer::factory;

	std::unique_ptr<CutscenePlayer> CutscenePlayer::Create(const CutsceneDefinition& definition,
		SystemComponents& components)
	{
		return factory ? factory(definition, components) : nullptr;
	}

	CutscenePlayer::CutscenePlayer(const CutsceneDefinition& definition, SystemComponents& components)
		: definition(&definition), components(components)
	{
	}

	CutscenePlayer::~CutscenePlayer() = default;

	void CutscenePlayer::Begin()
	{
		// Nothing to show: the cutscene is over at once.
		Finish(0.0f);
	}

	void CutscenePlayer::Update(UpdateContext& context)
	{
		if (!ready || finishHandled)
			return;
		if (fadeLeft > 0.0f)
		{
			fadeLeft -= context.timeStep;
			if (fadeLeft > 0.0f)
				return;
			// The update that ends the fade announces nothing yet.
			fadeLeft = 0.0f;
			return;
		}
		if (finished)
		{
			finishHandled = true;
			Finished.Fire();
		}
	}

	void CutscenePlayer::Draw(DrawContext&) {}

	bool CutscenePlayer::HandleInput(UserInput&)
	{
		return false;
	}

	void CutscenePlayer::SkipToTag() {}

	void CutscenePlayer::Finish(float fadeSeconds)
	{
		fadeLeft = fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
		finished = true;
	}

	void CutscenePlayer::ChooseNextSegment() {}

	void CutscenePlayer::ClearPendingSegment() {}

	void CutscenePlayer::ShowLogo() {}

	void CutscenePlayer::HideLogo() {}
}
