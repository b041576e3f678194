#include "BundleGameFixture.h"

#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/PossessComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		class BundleCryptTest : public BundleGameFixture
		{
		protected:
			// A new game past the Sentinel, through the hub's door into the
			// chapel's crypt; false when the way failed.
			::testing::AssertionResult IntoTheCrypt(Ingame& ingame)
			{
				ingame.GetGame()->GetSimulators().GetQuestSimulator().AdvanceQuest(
					InternString("quest_main"), false, mapped_const_string_ref());
				Step(ingame, 2);
				const ::testing::AssertionResult taken = TakeDoorNamed(ingame, "to_chapel");
				if (!taken)
					return taken;
				if (ingame.GetPersistent()->level.ToStdString() != "chapel_crypt")
					return ::testing::AssertionFailure() << "the door led to " << ingame.GetPersistent()->level;
				return ::testing::AssertionSuccess();
			}

			static void PlacePlayer(Ingame& ingame, const fpVector2& feet)
			{
				PlayerComponent* body = Level(ingame).GetPlayerComponent();
				ASSERT_TRUE(body && body->physics && body->physics->physicalObject);
				body->physics->physicalObject->SetPosition(feet);
			}

			// The ghost the first object of the definition carries; null for none.
			static GhostComponent* GhostOf(Ingame& ingame, const char* object)
			{
				Entity* entity = OfKind(ingame, object);
				const PossessComponent* possess = entity ? entity->GetComponentIfPresent<PossessComponent>() : nullptr;
				if (possess == nullptr || possess->ghost == 0)
					return nullptr;
				return Level(ingame).entitySystem.GetComponent<GhostComponent>(possess->ghost);
			}
		};

		// With a player near, the bell's ghost starts its possession, waits
		// its moment and flies in before it takes hold: its state goes from
		// inactive through in progress, for longer than the wait, to active.
		TEST_F(BundleCryptTest, TheBellsGhostWaitsAndFliesInBeforeItTakesHoldOfTheBell)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheCrypt(*ingame));
			Step(*ingame, 30);
			Entity* bell = OfKind(*ingame, "bell");
			ASSERT_NE(bell, nullptr);
			PlacePlayer(*ingame, {bell->position.x - 120.0f, 1320.0f});
			std::vector<int32_t> states;
			int inProgress = 0;
			for (int frame = 0; frame < 60 * 20 && (states.empty() || states.back() != 2); ++frame)
			{
				Step(*ingame, 1);
				const GhostComponent* ghost = GhostOf(*ingame, "bell");
				ASSERT_NE(ghost, nullptr);
				if (states.empty() || states.back() != ghost->possessState)
					states.push_back(ghost->possessState);
				inProgress += ghost->possessState == 1 ? 1 : 0;
			}
			EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2}));
			// "PossessWaitTime" is a second.
			EXPECT_GE(inProgress, 60) << "frames in progress";
		}
	}
}
