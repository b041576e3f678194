#include "Game/Entities/BehaviorComponent.h"

#include "Game/Entities/DoorComponent.h"

#include "ComponentData.h"
#include "Support/AllocationWatch.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		// The behaviours come from the program's table, which keeps what it
		// reads for the rest of the process: its file is read once, also when
		// the test runs again, and every name in it is this test's.
		void LoadBehaviorsOnce()
		{
			static const std::vector<std::string> problems =
				test::LoadTableFromText(DefinitionTable<BehaviorDefinition>::Instance(), R"(<BehaviorDefinitions>
					<Behavior Name="bct_guard" StackSize="40"/>
					<Behavior Name="bct_keeper" Persistent="true"/>
					<Behavior Name="bct_small" StackSize="8"/>
					</BehaviorDefinitions>)");
			EXPECT_TRUE(problems.empty());
		}

		// The data of a bound component of one 90-byte program at save kind 1
		// or 2: enabled, the "BTPr" chunk with one fresh "BTSt", no pending
		// handlers, no registers, then the timer and the node values at 0.
		Bytes FreshData()
		{
			Bytes bytes = {0x01, 'B', 'T', 'P', 'r', 0x00, 0x01};
			const Bytes state = {'B', 'T', 'S', 't', 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x06};
			bytes.insert(bytes.end(), state.begin(), state.end());
			bytes.insert(bytes.end(), {0, 0, 0, 0, 0x00, 0x00});
			bytes.insert(bytes.end(), 28, 0);
			return bytes;
		}

		class BehaviorComponentTest : public test::ComponentDataFixture
		{
		protected:
			void SetUp() override { LoadBehaviorsOnce(); }

			// An entity type whose behaviour record is the given one.
			EntityDefinition& DefineWith(std::shared_ptr<BehaviorDefinition> record)
			{
				EntityDefinition& kind = Define("<Entity><Behavior/></Entity>");
				for (ComponentRecord& component : kind.records)
					if (component.type == BehaviorComponent::ComponentTypeIndex)
						component.definition = std::move(record);
				return kind;
			}

			static std::shared_ptr<BehaviorDefinition> Record(int32_t programs, int32_t stackSize, bool persistent)
			{
				auto record = std::make_shared<BehaviorDefinition>();
				record->programSet.programs.resize(programs);
				// Saved node indices up to 4 stand inside these programs.
				for (BehaviorProgram& program : record->programSet.programs)
					program.nodes.resize(4);
				record->stackSize = stackSize;
				record->persistent = persistent;
				return record;
			}
		};

		TEST_F(BehaviorComponentTest, DefinitionAttributeSharesTheTablesRecordOfThatNameOnly)
		{
			const auto guard = DefinitionTable<BehaviorDefinition>::Instance().FindShared(InternString("bct_guard"));
			ASSERT_NE(guard, nullptr);
			EXPECT_EQ(guard->stackSize, 40);
			EXPECT_EQ(guard->programSet.programs.size(), 1u);
			const EntityDefinition& kind = Define("<Entity><Behavior Definition='bct_guard'/></Entity>");
			EXPECT_EQ(Spawn(kind).GetComponentIfPresent<BehaviorComponent>()->definition, guard.get());

			for (const char* name : {"bct_Guard", "bct_guar", "bct_guard "})
			{
				test::LogCapture log;
				const EntityDefinition& missing =
					Define(("<Entity><Behavior Definition='" + std::string(name) + "'/></Entity>").c_str());
				EXPECT_TRUE(log.Contains("WARNING: Entity definition " + missing.name.ToStdString() +
					" uses missing component definition " + name))
					<< ::testing::PrintToString(log.Lines());
			}
		}

		TEST_F(BehaviorComponentTest, CreationGivesEveryProgramAZeroedStackOfStackSize)
		{
			const struct
			{
				const char* xml;
				std::size_t stackBytes;
				bool persistent;
			} cases[] = {
				{"<Entity><Behavior/></Entity>", 90, false},
				{"<Entity><Behavior Definition='bct_guard'/></Entity>", 40, false},
				{"<Entity><Behavior Definition='bct_keeper'/></Entity>", 90, true},
			};
			for (const auto& c : cases)
			{
				const BehaviorComponent& behavior = *Spawn(Define(c.xml)).GetComponentIfPresent<BehaviorComponent>();
				ASSERT_EQ(behavior.states.size(), 1u) << c.xml;
				EXPECT_EQ(behavior.states[0].data, BehaviorStack(c.stackBytes, 0)) << c.xml;
				EXPECT_EQ(behavior.states[0].nodeIndex, -1);
				EXPECT_EQ(behavior.persistentState, c.persistent) << c.xml;
				EXPECT_TRUE(behavior.enabled);
				EXPECT_FALSE(behavior.resetRequested);
				EXPECT_TRUE(behavior.registers.empty());
			}

			Entity& three = Spawn(DefineWith(Record(3, 16, true)));
			BehaviorComponent& behavior = *three.GetComponentIfPresent<BehaviorComponent>();
			ASSERT_EQ(behavior.states.size(), 3u);
			for (const BehaviorState& state : behavior.states)
				EXPECT_EQ(state.data, BehaviorStack(16, 0));
			EXPECT_TRUE(behavior.persistentState);

			// Added again, the states are sized anew; what they hold stays.
			behavior.states[0].data.resize(4);
			behavior.states[1].top = 2;
			behavior.states.resize(5);
			behavior.persistentState = false;
			AddAgain<BehaviorComponent>(three);
			ASSERT_EQ(behavior.states.size(), 3u);
			EXPECT_EQ(behavior.states[0].data, BehaviorStack(16, 0));
			EXPECT_EQ(behavior.states[1].top, 2);
			EXPECT_TRUE(behavior.persistentState);

			// A negative size in the definitions file gives empty stacks.
			const BehaviorComponent& negative =
				*Spawn(DefineWith(Record(2, -5, false))).GetComponentIfPresent<BehaviorComponent>();
			ASSERT_EQ(negative.states.size(), 2u);
			EXPECT_TRUE(negative.states[0].data.empty());
		}

		// Entities spawned in play set their targets in registers whose room
		// the object pools hand back from the ones dropped before: once warm,
		// setting, replacing and clearing slots takes nothing from the heap.
		TEST_F(BehaviorComponentTest, RegistersOfASpawnedEntityTakeNothingFromTheHeapOnceWarm)
		{
			const auto play = [](BehaviorComponent& behavior) {
				behavior.registers[0] = 11u;
				behavior.registers[3] = 12u;
				behavior.registers[1] = 13u;
				behavior.registers[0] = 14u;
				behavior.registers.erase(uint8_t{3});
			};
			const EntityDefinition& definition = DefineWith(Record(1, 16, false));
			play(*Spawn(definition).GetComponentIfPresent<BehaviorComponent>());
			BehaviorComponent& behavior = *Spawn(definition).GetComponentIfPresent<BehaviorComponent>();
			std::size_t allocations = 0;
			{
				test::AllocationWatch watch;
				play(behavior);
				allocations = watch.Count();
			}
			EXPECT_EQ(behavior.registers, (BehaviorRegisters{{0, 14u}, {1, 13u}}));
			if (test::AllocationWatch::Available())
			{
				EXPECT_EQ(allocations, 0u);
			}
		}

		TEST_F(BehaviorComponentTest, RecordFollowsTheSaveKindAndPersistence)
		{
			const Bytes fresh = FreshData();
			Bytes persistentAtZero = {0x01};
			persistentAtZero.insert(persistentAtZero.end(), fresh.begin(), fresh.end());
			const struct
			{
				uint8_t saveKind;
				bool persistent;
				Bytes expected;
			} cases[] = {
				{0, false, {0x00}},
				{0, true, persistentAtZero},
				{1, false, fresh},
				{1, true, fresh},
				{2, false, fresh},
				{2, true, fresh},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(
					::testing::Message() << "save kind " << int(c.saveKind) << ", persistent " << c.persistent);
				const BehaviorComponent& made =
					*Spawn(DefineWith(Record(1, 90, c.persistent))).GetComponentIfPresent<BehaviorComponent>();
				EXPECT_TRUE(SameBytes(DataOf(made, c.saveKind), c.expected));

				BehaviorComponent changed = made;
				changed.enabled = false;
				changed.timeLeft = 2.0f;
				changed.registers.emplace(uint8_t{0}, 300u);
				ASSERT_EQ(LoadInto(changed, c.expected, c.saveKind), "");
				if (c.saveKind == 0 && !c.persistent)
				{
					EXPECT_FALSE(changed.enabled) << "nothing is read after a clear flag";
					EXPECT_EQ(changed.timeLeft, 2.0f);
				}
				else
				{
					EXPECT_TRUE(changed.enabled);
					EXPECT_EQ(changed.timeLeft, 0.0f);
					EXPECT_TRUE(changed.registers.empty());
				}
			}
		}

		TEST_F(BehaviorComponentTest, QuickSaveKeepsTheRunningState)
		{
			Entity& entity = Spawn(DefineWith(Record(2, 12, false)));
			BehaviorComponent& behavior = *entity.GetComponentIfPresent<BehaviorComponent>();
			behavior.states[1].data = {3, 2, 0, 0, 0, 0, 0, 0, 7, 7, 0, 0};
			behavior.states[1].top = 10;
			behavior.states[1].nodeIndex = 3;
			behavior.states[1].lastResult = BehaviorResult::Failure;
			behavior.mainProgram = 1;
			behavior.eventPrograms = {1, 0};
			behavior.registers.emplace(uint8_t{200}, 0xFFFFFFFFu);
			behavior.registers.emplace(uint8_t{0}, 300u);
			behavior.timeLeft = 1.5f;
			behavior.nodeVector1 = {3.0f, -4.0f};
			behavior.nodeValue = -7;
			behavior.nodeVector2 = {0.5f, 0.25f};
			behavior.nodeCounter = 9;
			behavior.enabled = false;

			const Reloaded reloaded = Reload(2);
			ASSERT_EQ(reloaded.error, "");
			const BehaviorComponent& loaded = *reloaded.Get<BehaviorComponent>(entity.id);
			ASSERT_EQ(loaded.states.size(), 2u);
			EXPECT_EQ(loaded.states[1].data, behavior.states[1].data);
			EXPECT_EQ(loaded.states[1].top, 10);
			EXPECT_EQ(loaded.states[1].nodeIndex, 3);
			EXPECT_EQ(loaded.states[1].lastResult, BehaviorResult::Failure);
			EXPECT_EQ(loaded.states[0].nodeIndex, -1);
			EXPECT_EQ(loaded.mainProgram, 1);
			EXPECT_EQ(loaded.eventPrograms, (BehaviorEventPrograms{1, 0}));
			ASSERT_EQ(loaded.registers.size(), 2u);
			EXPECT_EQ(loaded.registers.find(uint8_t{0})->second, 300u);
			EXPECT_EQ(loaded.registers.find(uint8_t{200})->second, 0xFFFFFFFFu);
			EXPECT_EQ(loaded.timeLeft, 1.5f);
			EXPECT_EQ(loaded.nodeVector1.x, 3.0f);
			EXPECT_EQ(loaded.nodeVector1.y, -4.0f);
			EXPECT_EQ(loaded.nodeValue, -7);
			EXPECT_EQ(loaded.nodeVector2.y, 0.25f);
			EXPECT_EQ(loaded.nodeCounter, 9);
			EXPECT_FALSE(loaded.enabled);
			EXPECT_TRUE(SameBytes(DataOf(loaded, 2), DataOf(behavior, 2)));
		}

		TEST_F(BehaviorComponentTest, BadRecordsAreCorruptData)
		{
			const BehaviorComponent& made =
				*Spawn(DefineWith(Record(1, 90, false))).GetComponentIfPresent<BehaviorComponent>();
			BehaviorComponent sample = made;
			sample.registers.emplace(uint8_t{5}, 1u);
			const Bytes good = DataOf(sample, 1);
			// Offsets into the data: the enabled byte, the "BTPr" tag and
			// version, the "BTSt" tag and version, its last result, and the
			// first register key.
			constexpr std::size_t Enabled = 0, ProgramsTag = 1, ProgramsVersion = 5, StateTag = 7, StateVersion = 11,
								  LastResult = 24, StateTop = 12, RegisterKey = 31;
			auto with = [&](std::size_t at, uint8_t value) {
				Bytes bytes = good;
				bytes[at] = value;
				return bytes;
			};
			Bytes twice = good;
			twice[30] = 0x02;
			twice.insert(twice.begin() + RegisterKey + 2, {0x05, 0x02});
			const struct
			{
				const char* name;
				Bytes bytes;
				const char* error;
			} cases[] = {
				{"register key twice", twice, "Duplicate key in map"},
				{"enabled byte 2", with(Enabled, 0x02), "Invalid bool value"},
				{"programs tag", with(ProgramsTag + 3, 's'), "Invalid tag"},
				{"state tag", with(StateTag, 'b'), "Invalid tag"},
				{"programs version 1", with(ProgramsVersion, 0x01), "Invalid version"},
				{"state version 1", with(StateVersion, 0x01), "Invalid version"},
				{"last result 4", with(LastResult, 0x08), "Invalid enum value."},
				{"top beyond the bytes left", with(StateTop, 0x50), "Unexpected end of stream"},
			};
			ASSERT_EQ(good[RegisterKey], 0x05);
			for (const auto& c : cases)
			{
				BehaviorComponent component = made;
				EXPECT_EQ(LoadInto(component, c.bytes, 1), c.error) << c.name;
				BehaviorComponent scratch;
				EXPECT_EQ(LoadInto(scratch, c.bytes, 1), c.error) << c.name << ", scratch";
			}
			for (std::size_t cut = 0; cut < good.size(); ++cut)
			{
				BehaviorComponent component = made;
				EXPECT_EQ(LoadInto(component, Bytes(good.begin(), good.begin() + cut), 1), "Unexpected end of stream")
					<< cut;
			}
			Bytes flagged = {0x01};
			flagged.insert(flagged.end(), good.begin(), good.end());
			BehaviorComponent component = made;
			EXPECT_EQ(LoadInto(component, with(Enabled, 0x02), 0), "Invalid bool value") << "the flag byte";
			EXPECT_EQ(LoadInto(component, flagged, 0), "");
			EXPECT_EQ(LoadInto(component, Bytes{}, 0), "Unexpected end of stream");

			// A huge register count in a short record.
			Bytes huge(good.begin(), good.begin() + 30);
			huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x05, 0x01});
			EXPECT_EQ(LoadInto(component, huge, 1), "Unexpected end of stream");
		}

		TEST_F(BehaviorComponentTest, StackLargerThanTheBufferFailsButIsReadWholeWithoutTheComponent)
		{
			const EntityDefinition& big = DefineWith(Record(1, 40, false));
			Entity& first = Spawn(big);
			Entity& second = Spawn(big);
			BehaviorComponent& running = *first.GetComponentIfPresent<BehaviorComponent>();
			// Message frames (kind 3, 8 bytes) one on another, 8 bytes apart.
			running.states[0].data.assign(40, 3);
			for (std::size_t frame = 0; frame < 40; frame += 8)
				running.states[0].data[frame + 2] = frame == 0 ? 0 : 8;
			running.states[0].top = 40;
			second.GetComponentIfPresent<BehaviorComponent>()->registers.emplace(uint8_t{0}, 77u);
			const Bytes block = Save(1);

			const EntityDefinition& small = Define("<Entity><Behavior Definition='bct_small'/></Entity>");
			test::LogCapture log;
			const Reloaded failed = Load(block, {{first.id, &small}});
			EXPECT_NE(failed.error, "");
			EXPECT_EQ(failed.Get<BehaviorComponent>(first.id)->states[0].data.size(), 8u) << "never grown";

			const EntityDefinition& otherPrograms = DefineWith(Record(2, 40, false));
			EXPECT_NE(Load(block, {{first.id, &otherPrograms}}).error, "");

			const EntityDefinition& door = Define("<Entity><Door/></Entity>");
			const Reloaded skipped = Load(block, {{first.id, &door}});
			ASSERT_EQ(skipped.error, "");
			EXPECT_EQ(skipped.Get<BehaviorComponent>(second.id)->registers.find(uint8_t{0})->second, 77u);
		}
	}
}
