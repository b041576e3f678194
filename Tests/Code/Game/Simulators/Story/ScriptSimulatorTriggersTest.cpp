/*
 * Checks when the script graph's trigger nodes hold: for levers, destroyed or hurt entities, lost
 * tiles, areas, signals and level entry. The tests make nodes, link them to entities or areas,
 * change the level and then run the nodes. Wave adds one character per node to that node's string
 * in answers, so "00100" is a node that held in the third wave alone. Some nodes remember what
 * they saw earlier, so the state set before a wave and the order of the waves both matter.
 */
#include "Code/Game/Simulators/Story/ScriptHandlerFixture.h"

#include "Game/Core/GameEvents.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		class ScriptTriggerTest : public ScriptHandlerFixture
		{
		protected:
			EntityId SpawnLever(const char* editorName)
			{
				Entity& lever = Spawn({{InteractableComponent::ComponentTypeIndex,
										   std::make_shared<InteractableComponentDefinition>()},
					{EditorComponent::ComponentTypeIndex, nullptr}});
				lever.GetComponentIfPresent<EditorComponent>()->name = editorName;
				// Callers keep the id and Switch looks the component up by it each time.
				return lever.id;
			}

			// The lever's update: the old flag kept, the new one set.
			void Switch(EntityId lever, bool on)
			{
				auto* interactable = Level().entitySystem.GetComponent<InteractableComponent>(lever);
				// wasOn has to be taken before on is overwritten. Going from false to true leaves
				// wasOn false and on true, a rising edge; switching to true once more leaves both
				// true, so there is no edge.
				interactable->wasOn = interactable->on;
				interactable->on = on;
			}
		};

		TEST_F(ScriptTriggerTest, LeverEdgesFireOncePerSwitchAndNamesResolveOnce)
		{
			// Another lever, always switched the other way, so finding it would show.
			const EntityId decoy = SpawnLever("other");
			const EntityId lever = SpawnLever("lever");
			auto& whileActive = Make<ScriptNodeWhileActive>("WhileActive");
			auto& activated = Make<ScriptNodeOnActivated>("OnActivated");
			auto& deactivated = Make<ScriptNodeOnDeactivated>("OnDeactivated");
			auto& named = Make<ScriptNodeOnNamedActivated>("OnNamedActivated");
			// This node gets no entity, so it has to stay quiet in all six waves.
			auto& unlinked = Make<ScriptNodeOnActivated>("OnActivated");
			whileActive.entity = activated.entity = deactivated.entity = lever;
			named.entityName = InternString("lever");

			const bool waves[] = {false, true, true, false, false, true};
			std::vector<std::string> answers;
			for (std::size_t wave = 0; wave < std::size(waves); ++wave)
			{
				Switch(lever, waves[wave]);
				Switch(decoy, !waves[wave]);
				// The name was looked up in wave 0. This later lever is switched once and so keeps
				// its rising edge; if it were found, the named node would hold in wave 2 as well.
				if (wave == 1)
					// Named after the lookup: never found.
					Switch(SpawnLever("lever"), true);
				Wave({&whileActive, &activated, &deactivated, &named, &unlinked}, answers);
			}
			// The states 0, 1, 1, 0, 0, 1 have rising edges in waves 1 and 5 and a falling edge in
			// wave 3.
			EXPECT_EQ(answers, (std::vector<std::string>{"011001", "010001", "000100", "010001", "000000"}));
			EXPECT_EQ(named.entity, lever);
		}

		TEST_F(ScriptTriggerTest, DestructionHurtAndTileLossFireInTheirFirstWave)
		{
			const EntityId target = Spawn({{HealthComponent::ComponentTypeIndex,
				std::make_shared<HealthComponentDefinition>()}}).id;
			const EntityId plain = Spawn({}).id;
			auto& destroyed = Make<ScriptNodeOnDestroyed>("OnDestroyed");
			auto& hurt = Make<ScriptNodeOnHurt>("OnHurt");
			auto& hurtPlain = Make<ScriptNodeOnHurt>("OnHurt");
			auto& tile = Make<ScriptNodeOnTileDestroyed>("OnTileDestroyed");
			destroyed.entity = hurt.entity = target;
			// An entity without a health component makes OnHurt hold in each wave, here "11111".
			hurtPlain.entity = plain;
			tile.tileColumn = 2;
			tile.tileRow = 1;
			Level().tileFlags.Resize({4, 4});
			Level().tileFlags.Fill(0x01);

			// Per wave: the hit counter, and what happens before the wave.
			const int32_t hits[] = {0, 1, 1, 4, 4};
			std::vector<std::string> answers;
			for (std::size_t wave = 0; wave < std::size(hits); ++wave)
			{
				// From wave 4 on the target is gone, so the lookup gives null and the write is
				// skipped.
				if (auto* health = Level().entitySystem.GetComponent<HealthComponent>(target))
					health->hitCount = hits[wave];
				// Column 2, row 1 is the tile the node watches. It holds in the wave after the
				// flag is cleared and not again, although the flag stays cleared.
				if (wave == 2)
					Level().tileFlags.ClearBits({2, 1}, 0x01);
				if (wave == 3)
					Level().entitySystem.RemoveEntity(target);
				Wave({&destroyed, &hurt, &hurtPlain, &tile}, answers);
			}
			// A removed entity has no health left: OnHurt then holds.
			EXPECT_EQ(answers, (std::vector<std::string>{"00010", "01011", "11111", "00100"}));
			// The counter had been set to 4 before the entity was removed in wave 3, yet the node
			// still remembers 1: it held because the health was gone, not because of the new
			// count.
			EXPECT_EQ(hurt.hitsSeen, 1);
		}

		TEST_F(ScriptTriggerTest, EnterAndLeaveNeedStrictOverlap)
		{
			Entity& player = Spawn({});
			// The bounds are relative to the position: at (90, 150) they cover x 80 to 100 and so
			// only touch the area, which starts at x 100.
			player.bounds = fpRect{-10.0f, -20.0f, 20.0f, 40.0f};
			Level().playerId = player.id;
			const fpRect area{100.0f, 100.0f, 100.0f, 100.0f};
			auto& enter = Make<ScriptNodeOnEnter>("OnEnter");
			auto& enterOnce = Make<ScriptNodeOnEnter>("OnEnter");
			auto& leave = Make<ScriptNodeOnLeave>("OnLeave");
			enter.shapeArea = enterOnce.shapeArea = leave.shapeArea = area;
			enterOnce.triggerOnlyOnce = true;

			const fpVector2 far{0.0f, 0.0f};
			// Bounds ending exactly on the left edge, then on the top edge.
			const fpVector2 touchLeft{90.0f, 150.0f};
			const fpVector2 touchTop{150.0f, 80.0f};
			const fpVector2 inside{150.0f, 150.0f};
			const fpVector2 path[] = {far, touchLeft, touchTop, inside, inside, touchLeft, inside};
			std::vector<std::string> answers;
			for (const fpVector2& at : path)
			{
				player.position = at;
				Wave({&enter, &enterOnce, &leave}, answers);
			}
			// enter holds in each wave spent inside. With triggerOnlyOnce it holds once per stay:
			// in wave 3, not in wave 4, and again in wave 6 after the player left in wave 5. leave
			// holds in wave 5 alone, as the earlier touching positions never counted as inside.
			EXPECT_EQ(answers, (std::vector<std::string>{"0001101", "0001001", "0000010"}));
		}

		TEST_F(ScriptTriggerTest, SignalsInLastOneUpdateAndSignalsOutLeaveTheGraph)
		{
			std::vector<std::string> heard;
			// The handler writes to heard by reference; heard is declared first and so is
			// destroyed after the connection.
			EventConnection listener = scripts.signalEvent.Connect(
				[&](const mapped_const_string_ref& name) { heard.push_back(name.ToStdString()); });
			auto& in = Make<ScriptNodeSignalIn>("SignalIn");
			auto& out = Make<ScriptNodeSignalOut>("SignalOut");
			in.signal = out.signal = InternString("bell");

			scripts.Trigger(InternString("bell"));
			EXPECT_TRUE(Run(in));
			// Ends the life of the bell raised above. Without this update the last check would
			// still find that first signal.
			scripts.Update(Step(0.25f));
			EXPECT_TRUE(Run(out));
			EXPECT_EQ(heard, std::vector<std::string>{"bell"});
			// Sent out, not raised: the SignalIn of the same name stays quiet.
			EXPECT_FALSE(Run(in));
		}

		TEST_F(ScriptTriggerTest, LevelEntryPicksTheFlagOfItsReasonInTheFirstUpdateOnly)
		{
			// Flag order: normally, fast-travelled, revived, loaded game, checkpoint.
			struct Case
			{
				int32_t reason;
				int flag; // the one that counts; -1 for none
			};
			const Case cases[] = {{int32_t(LevelEntryReason::Door), 0}, {int32_t(LevelEntryReason::FastTravel), 1},
				{int32_t(LevelEntryReason::DeathRevive), 2}, {int32_t(LevelEntryReason::LoadSavegame), 3},
				{int32_t(LevelEntryReason::LoadCheckpoint), 4}, {int32_t(LevelEntryReason::Debug), 0}, {6, -1},
				{-1, -1}};
			auto& entry = Make<ScriptNodeOnEnterLevel>("OnEnterLevel");
			bool* flags[] = {&entry.ifEnteredNormally, &entry.ifFastTraveled, &entry.ifRevived, &entry.ifLoadedGame,
				&entry.ifLoadedCheckpoint};
			for (const Case& c : cases)
			{
				Level().entryKind = c.reason;
				for (int only = 0; only < 5; ++only)
				{
					for (int i = 0; i < 5; ++i)
						*flags[i] = i == only;
					// For the flag -1 no value of only matches, so the reasons 6 and -1 have to
					// fail with each flag. Running the node does not use it up: it is asked forty
					// times here before the first update.
					EXPECT_EQ(Run(entry), only == c.flag) << "reason " << c.reason << ", flag " << only;
				}
			}
			// With all flags set and a valid reason, only the update that has passed can make the
			// node fail.
			for (bool* flag : flags)
				*flag = true;
			Level().entryKind = int32_t(LevelEntryReason::Door);
			scripts.Update(Step(0.25f));
			EXPECT_FALSE(Run(entry));
		}
	}
}
