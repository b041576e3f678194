#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/BlockerComponentDefinition.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/BlockerSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Support/RecordingLogSink.h"
#include "Support/SimulatorFakes.h"
#include "Support/TestGameWorld.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace vek::test
{
	namespace
	{
		using ObjectiveType = QuestSimulator::ObjectiveType;

		// Makes the entity types the test defined, where asked.
		class PlacingBirthSimulator : public BirthSimulator
		{
		public:
			// Holds the fixture's map by reference, so types entered after construction are found
			// too.
			PlacingBirthSimulator(SimulatorCollection& c, GameWorld& w, TestLevelWorld& level,
				std::map<std::string, const EntityDefinition*>& types)
				: BirthSimulator(c, w), level(level), types(types)
			{}
			// A type that isn't in the map gives null, which is how a test makes the placing fail.
			// The position is noted after a successful spawn, so a failed one leaves the previous
			// value.
			Entity* CreateEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2&, EntityId,
				const fpRect&) override
			{
				const auto found = types.find(type.ToStdString());
				if (found == types.end())
					return nullptr;
				Entity& placed = level.Spawn(*found->second, position);
				placedAt = position;
				return &placed;
			}
			void FinishSpawn(Entity&) override {}

			TestLevelWorld& level;
			std::map<std::string, const EntityDefinition*>& types;
			fpVector2 placedAt{};
		};

		// Quests that target the names the test lists, and the progress given.
		class TargetQuestSimulator : public QuestSimulator
		{
		public:
			// The set is kept by reference as well, so a test can make a name a target halfway
			// through.
			TargetQuestSimulator(SimulatorCollection& c, GameWorld& w, const std::set<std::string>& targets)
				: QuestSimulator(c, w), targets(targets)
			{}
			bool IsObjectiveTarget(ObjectiveType type, const mapped_const_string_ref& name) const override
			{
				// Both have to match: a listed name asked about under another objective type is no
				// target.
				return type == ObjectiveType::UnblockEntity && targets.count(name.ToStdString()) > 0;
			}
			void ProgressObjectives(ObjectiveType type, const mapped_const_string_ref& target, int32_t amount) override
			{
				// Noted and not passed on to the base class, so no quest moves.
				progress.push_back({static_cast<int32_t>(type), target.ToStdString(), amount});
			}

			struct Progress
			{
				int32_t type;
				std::string target;
				int32_t amount;
			};
			const std::set<std::string>& targets;
			std::vector<Progress> progress;
		};

		class BlockerSimulatorTest : public GameComponentTypesFixture
		{
		protected:
			// The persistent state needs the test levels' quest definitions.
			static void SetUpTestSuite()
			{
				GameComponentTypesFixture::SetUpTestSuite();
				TestGameWorld::LoadTestLevels();
			}

			BlockerSimulatorTest()
			{
				level.fakes.overrides.birth = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<BirthSimulator> {
					auto fake = std::make_unique<PlacingBirthSimulator>(c, w, level, types);
					birth = fake.get();
					return fake;
				};
				level.fakes.overrides.quest = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<QuestSimulator> {
					auto fake = std::make_unique<TargetQuestSimulator>(c, w, targets);
					quests = fake.get();
					return fake;
				};
				level.fakes.overrides.blocker = [this](SimulatorCollection& c,
												  GameWorld& w) -> std::unique_ptr<BlockerSimulator> {
					auto made = std::make_unique<BlockerSimulator>(c, w);
					blockers = made.get();
					return made;
				};
				// The three overrides above are called from the constructor in the next line, so
				// they have to be in place by then; the pointers birth, quests and blockers are
				// set there too. The old collection is destroyed first because both use the same
				// world.
				level.collection.reset();
				level.collection = std::make_unique<SimulatorCollection>(*level.world);
				TestGameWorld::LoadTestLevels();
				// New for each test, or a teleporter remembered by one would keep a blocker from
				// being placed in the next.
				level.world->persistent = std::make_shared<Persistent>();
				level.world->hud.bannerHandler = banners;
				types["bl_rock"] = &level.Define("bl_rock", {});
				types["bl_ice_rock"] = &level.Define("bl_ice_rock", {});
			}

			// A blocker placed in the editor as name (none for ""), added as a
			// level load adds it.
			BlockerComponent& Blocker(const std::string& name,
				const std::function<void(BlockerComponentDefinition&)>& change = nullptr,
				BlockerStateEnum state = BlockerStateEnum::Unplaced)
			{
				auto d = std::make_shared<BlockerComponentDefinition>();
				d->defaultBlockerEntity = InternString("bl_rock");
				d->entityOffset = {10.0f, -20.0f};
				// Applied after the defaults, so a test can replace either of them.
				if (change)
					change(*d);
				std::vector<ComponentRecord> records;
				if (!name.empty())
					records.push_back({EditorComponent::ComponentTypeIndex, nullptr});
				records.push_back({BlockerComponent::ComponentTypeIndex, d});
				// The counter gives each call a type of its own, since the component definition
				// differs from call to call.
				const EntityDefinition& type = level.Define("bl_blocker_" + std::to_string(++types_), std::move(records));
				EntitySystem& system = level.Entities();
				system.lastId = system.lastId + 1;
				// The entity is put together by hand instead of with Spawn, because position, name
				// and state have to be set before the simulator hears of it. It decides on the
				// placing during FireComponentsAdded, and values written later would come too
				// late.
				Entity& e = *system.CreateComponents(system.lastId, type);
				e.position = {600.0f, 600.0f};
				if (auto* editor = e.GetComponentIfPresent<EditorComponent>())
					editor->name = name;
				e.GetComponentIfPresent<BlockerComponent>()->state = state;
				e.spawnState = 1;
				system.FireComponentsAdded(e);
				e.spawnState = 3;
				return *e.GetComponentIfPresent<BlockerComponent>();
			}
			bool Placed(const BlockerComponent& b) const
			{
				// The id is checked along with the state, 0 meaning that there is no blocking
				// entity.
				return b.state == BlockerStateEnum::Blocked && b.blockerEntityId != 0;
			}
			void Destroy(BlockerComponent& b)
			{
				// Removes the blocking entity, not the blocker itself. The simulator is updated
				// last, after the removal has been flushed, because it finds out in its update
				// that the entity is gone.
				level.Remove(b.blockerEntityId, 2);
				level.Entities().FlushRemovedEntities();
				blockers->Update();
			}

			std::map<std::string, const EntityDefinition*> types;
			std::set<std::string> targets;
			std::shared_ptr<RecordingBannerHandler> banners = std::make_shared<RecordingBannerHandler>();
			// Declared after the map and the set that its simulators refer to, so it is destroyed
			// before them.
			TestLevelWorld level;
			// This pointer and the two below are owned by the level's collection and would dangle
			// if a test rebuilt it.
			PlacingBirthSimulator* birth = nullptr;
			TargetQuestSimulator* quests = nullptr;
			BlockerSimulator* blockers = nullptr;
			int types_ = 0;
		};

		auto Teleporter = [](BlockerComponentDefinition& d) {
			d.unblockMode = BlockerComponentDefinition::UnblockModeEnum::Teleporter;
		};

		TEST_F(BlockerSimulatorTest, PlacesTheThemedEntityOrTheDefaultAtItsOffset)
		{
			level.levelDefinition.theme = InternString("ice");
			auto themed = [](BlockerComponentDefinition& d) {
				// The table has an entry for ice and none for lava, so the second blocker falls
				// back to the default entity.
				d.themedBlockerEntities.Insert(InternString("ice"), InternString("bl_ice_rock"));
			};
			const BlockerComponent& ice = Blocker("b1", themed);
			ASSERT_TRUE(Placed(ice));
			EXPECT_EQ(level.Entities().GetComponent<Entity>(ice.blockerEntityId)->definition, types["bl_ice_rock"]);
			// The blocker stands at (600, 600) and its offset is (10, -20), which gives (610,
			// 580).
			EXPECT_EQ(birth->placedAt.x, 610.0f);
			EXPECT_EQ(birth->placedAt.y, 580.0f);

			level.levelDefinition.theme = InternString("lava");
			const BlockerComponent& other = Blocker("b2", themed);
			ASSERT_TRUE(Placed(other));
			EXPECT_EQ(level.Entities().GetComponent<Entity>(other.blockerEntityId)->definition, types["bl_rock"]);
		}

		TEST_F(BlockerSimulatorTest, ALiftedTeleporterBlockerStaysAwayUnlessAQuestNeedsIt)
		{
			BlockerComponent& first = Blocker("tube_a", Teleporter);
			ASSERT_TRUE(Placed(first));
			Destroy(first);
			EXPECT_EQ(first.state, BlockerStateEnum::Unblocked);
			// The name given in the editor is the key, so the blockers below count as the same
			// teleporter although they are new entities of other types.
			ASSERT_EQ(level.world->persistent->teleporters, std::vector<std::string>{"tube_a"});

			// The level is built again: once from a save, once fresh.
			EXPECT_FALSE(Placed(Blocker("tube_a", Teleporter, BlockerStateEnum::Unblocked)));
			// This one arrives as Unplaced, so the remembered name alone keeps it away. In the
			// line before, the saved state says so as well.
			EXPECT_FALSE(Placed(Blocker("tube_a", Teleporter)));
			// A quest that needs the name outweighs both the memory and the saved state, because
			// its objective could not be met without something to unblock.
			targets.insert("tube_a");
			EXPECT_TRUE(Placed(Blocker("tube_a", Teleporter, BlockerStateEnum::Unblocked)));
		}

		TEST_F(BlockerSimulatorTest, AutoUnlockedTeleportersPlaceNoTeleporterBlockerAndOthersAsUsual)
		{
			level.levelDefinition.autoUnlockTeleporters = true;
			// Shows the order of the rules: the level's setting is stronger than the quest target
			// that would otherwise bring a blocker back. It concerns teleporter mode alone, so the
			// two plain blockers are placed, with or without a name.
			targets.insert("tube_b");
			EXPECT_FALSE(Placed(Blocker("tube_a", Teleporter)));
			EXPECT_FALSE(Placed(Blocker("tube_b", Teleporter))) << "not even a targeted one";
			EXPECT_TRUE(Placed(Blocker("gate")));
			EXPECT_TRUE(Placed(Blocker("")));
		}

		TEST_F(BlockerSimulatorTest, ATeleporterBlockerWithoutANameIsNotPlaced)
		{
			// Without a name there is no key to remember the teleporter by. A plain blocker needs
			// none, as the test above shows.
			EXPECT_FALSE(Placed(Blocker("", Teleporter)));
		}

		TEST_F(BlockerSimulatorTest, UnblockingShowsTheBannerAndAdvancesTheObjectiveByOne)
		{
			struct Case
			{
				const char* what;
				const char* text;
				bool teleporter;
				const char* shown;
			} cases[] = {
				{"own text", "msg_open", true, "msg_open"},
				{"teleporter without text", "", true, "tube_gate_7"},
				{"neither", "", false, ""},
			};
			for (const Case& c : cases)
			{
				// Blockers of earlier cases remain in the level, so the counts of one further down
				// also show that those stay quiet.
				banners->keyedBanners.clear();
				quests->progress.clear();
				BlockerComponent& b = Blocker("gate_7", [&](BlockerComponentDefinition& d) {
					d.unblockBannerDefinition = InternString("banner_unblock");
					d.unblockBannerHeader = InternString("hdr");
					d.unblockBannerText = InternString(c.text);
					d.unblockBannerIsTeleporter = c.teleporter;
				});
				ASSERT_TRUE(Placed(b)) << c.what;
				blockers->Update();
				EXPECT_TRUE(banners->keyedBanners.empty()) << "nothing while the rock stands";
				Destroy(b);
				ASSERT_EQ(banners->keyedBanners.size(), 1u) << c.what;
				EXPECT_EQ(banners->keyedBanners[0].definition, "banner_unblock");
				EXPECT_EQ(banners->keyedBanners[0].headerKey, "hdr");
				EXPECT_EQ(banners->keyedBanners[0].textKey, c.shown) << c.what;
				ASSERT_EQ(quests->progress.size(), 1u);
				EXPECT_EQ(quests->progress[0].type, 7);
				EXPECT_EQ(quests->progress[0].target, "gate_7");
				EXPECT_EQ(quests->progress[0].amount, 1);
				// A second update has to add nothing, or the objective would advance again with
				// each frame.
				blockers->Update();
				EXPECT_EQ(quests->progress.size(), 1u) << "once";
			}
			// The banner flag changes the text alone. Being remembered depends on unblockMode,
			// which these blockers leave at its default.
			EXPECT_TRUE(level.world->persistent->teleporters.empty()) << "only teleporter blockers are remembered";
		}

		TEST_F(BlockerSimulatorTest, AMissingBlockingEntityIsAnErrorAndLeavesItPending)
		{
			// Has to exist before the blocker is added, because the error is logged during that
			// call.
			LogCapture log;
			const BlockerComponent& b =
				Blocker("gate", [](BlockerComponentDefinition& d) { d.defaultBlockerEntity = InternString("bl_none"); });
			// The state isn't moved to Blocked on failure, so later code can't take the blocker
			// for one whose entity has been destroyed and report it as unblocked.
			EXPECT_EQ(b.state, BlockerStateEnum::Unplaced);
			EXPECT_EQ(b.blockerEntityId, 0u);
			EXPECT_TRUE(log.Sink().Contains("Could not create blocker entity 'bl_none'"));
		}
	}
}
