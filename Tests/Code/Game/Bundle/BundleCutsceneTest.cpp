#include "BundleGameFixture.h"

#include "Game/CutscenePlayer/CutscenePlayer.h"
#include "Game/Definitions/CutsceneDefinition.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using BundleCutsceneTest = test::BundleGameFixture;

		// The bundle's settings show the cutscenes' subtitles to a new user,
		// and the user's choice turns them off.
		TEST_F(BundleCutsceneTest, ACutsceneShowsItsSubtitlesUnlessTheUserTurnedThemOff)
		{
			const CutsceneDefinition definition;
			for (const bool chosen : {true, false})
			{
				if (!chosen)
					settings_.Set("Game.Subtitles", Variant(false));
				CutscenePlayer player(definition, components_);
				player.Begin();
				EXPECT_EQ(player.subtitlesEnabled, chosen);
			}
		}
	}
}
