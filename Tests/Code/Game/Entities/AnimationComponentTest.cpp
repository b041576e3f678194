/*
 * Checks what an animation component writes into a save and what it takes back. Level data, save
 * kind 0, holds nothing of it; snapshots, kinds 1 and 2, hold the pending inputs, the pending
 * triggers and one entry per state machine. Loading does not rebuild the machines: their states go
 * into savedStates, matched by position. The last tests feed in records written by hand to pin the
 * handling of repeated names and of counts larger than the data.
 */
#include "Game/Entities/AnimationComponent.h"

#include "ComponentData.h"
#include "Game/Entities/RigidCharacterComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
		using test::Texts;

		using AnimationComponentTest = test::ComponentDataFixture;

		// Inputs "moving" (bool), "hop" (trigger), "fast" (bool) and the "start"
		// trigger every animation machine has, in this order.
		const AnimationDefinition& Steps()
		{
			// Built once on first use and shared by the tests, so the machines made from it all
			// have the same inputs and states.
			static const AnimationDefinition definition = test::ParseDefinition<AnimationDefinition>(R"(
				<Animation Name="ac_steps">
					<Input Name="moving"/><Input Name="hop" Type="trigger"/><Input Name="fast"/>
					<State Name="Idle"><Transition Destination="Walk" Input="moving"/></State>
					<State Name="Walk"/>
					<InitialState>Idle</InitialState>
				</Animation>)");
			return definition;
		}

		// The inputs are one byte each in the order moving, hop, fast, start, so {1, 0, 1, 0} sets
		// moving and fast. The state is set directly, without going through the transition from
		// Idle.
		std::shared_ptr<AnimationComponent::StateMachine> Machine(const char* state, std::vector<uint8_t> inputs)
		{
			auto machine = std::make_shared<AnimationComponent::StateMachine>(Steps().machine);
			EXPECT_TRUE(machine->SetState(InternString(state)));
			EXPECT_TRUE(machine->SetInputs(inputs));
			return machine;
		}

		// Lets a test write a record field by field, including ones that a component would not
		// produce itself.
		Bytes Written(const std::function<void(OutputArchive&)>& write)
		{
			OutputArchive out;
			write(out);
			return test::BytesOf(out);
		}

		TEST_F(AnimationComponentTest, PerLevelDataHoldsNoAnimationSection)
		{
			Entity& entity = Spawn(Define("<Entity><Animation/></Entity>"));
			AnimationComponent& animation = *entity.GetComponentIfPresent<AnimationComponent>();
			// The definition asks only for Animation, yet the entity also has a rigid character,
			// and the animation holds a pointer to it.
			EXPECT_EQ(animation.characterComponent, entity.GetComponentIfPresent<RigidCharacterComponent>());
			ASSERT_NE(animation.characterComponent, nullptr);
			// A machine and a pending trigger are set first, so an empty record shows that they
			// are left out and not that there was nothing to save.
			animation.stateMachines = {Machine("Walk", {1, 0, 0, 0})};
			animation.pendingTriggers = {InternString("hop")};
			EXPECT_TRUE(DataOf(animation, 0).empty());
			EXPECT_EQ(test::FindSection(Save(0), "AnimationComponent").size, 0u);
			const Reloaded reloaded = Reload(0);
			ASSERT_EQ(reloaded.error, "");
			EXPECT_TRUE(reloaded.Get<AnimationComponent>(entity.id)->savedStates.empty());
			EXPECT_TRUE(reloaded.Get<AnimationComponent>(entity.id)->pendingTriggers.empty());
		}

		TEST_F(AnimationComponentTest, SnapshotsKeepEachMachineStateAndInputsByPosition)
		{
			Entity& entity = Spawn(Define("<Entity><Animation/></Entity>"));
			AnimationComponent& animation = *entity.GetComponentIfPresent<AnimationComponent>();
			animation.pendingSetInputs = {InternString("moving"), InternString("fast")};
			animation.pendingTriggers = {InternString("hop")};
			// The middle slot is a machine whose definition was missing.
			animation.stateMachines = {Machine("Walk", {1, 0, 1, 0}), nullptr, Machine("Idle", {0, 0, 1, 0})};
			for (const uint8_t saveKind : {1, 2})
			{
				// The cast makes the trace print a number; a uint8_t would be printed as a
				// character.
				SCOPED_TRACE(int(saveKind));
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				const AnimationComponent& restored = *reloaded.Get<AnimationComponent>(entity.id);
				EXPECT_TRUE(restored.stateMachines.empty()) << "built when the component is added";
				EXPECT_EQ(Texts(restored.pendingSetInputs), (std::vector<std::string>{"moving", "fast"}));
				EXPECT_EQ(Texts(restored.pendingTriggers), std::vector<std::string>{"hop"});
				// The empty slot is saved too, as an entry without name and inputs. Were it
				// dropped, the Idle state would move from index 2 to 1 and be matched with the
				// wrong machine.
				ASSERT_EQ(restored.savedStates.size(), 3u);
				EXPECT_EQ(restored.savedStates[0].stateName, InternString("Walk"));
				EXPECT_EQ(restored.savedStates[0].inputs, (std::vector<uint8_t>{1, 0, 1, 0}));
				EXPECT_TRUE(restored.savedStates[1].stateName.empty());
				EXPECT_TRUE(restored.savedStates[1].inputs.empty());
				EXPECT_EQ(restored.savedStates[2].stateName, InternString("Idle"));
				EXPECT_EQ(restored.savedStates[2].inputs, (std::vector<uint8_t>{0, 0, 1, 0}));
			}
		}

		TEST_F(AnimationComponentTest, PendingNamesStoredTwiceAreReadOnce)
		{
			// The record is a count and names for the inputs, the same for the triggers, then the
			// machine count. Three input names with "moving" twice must give two, in the order of
			// first appearance.
			const Bytes bytes = Written([](OutputArchive& out) {
				out.WriteVarint(3);
				out.WritePooledString("moving");
				out.WritePooledString("fast");
				out.WritePooledString("moving");
				out.WriteVarint(2);
				out.WritePooledString("hop");
				out.WritePooledString("hop");
				out.WriteVarint(0);
			});
			AnimationComponent animation;
			// Set before the load to show that the names read replace the old ones and are not
			// added to them.
			animation.pendingSetInputs = {InternString("old")};
			ASSERT_EQ(LoadInto(animation, bytes, 2), "");
			EXPECT_EQ(Texts(animation.pendingSetInputs), (std::vector<std::string>{"moving", "fast"}));
			EXPECT_EQ(Texts(animation.pendingTriggers), std::vector<std::string>{"hop"});
			EXPECT_TRUE(animation.savedStates.empty());
		}

		TEST_F(AnimationComponentTest, CountsBeyondTheDataFailBeforeAnythingGrows)
		{
			// Each row is well formed up to one count that promises more than the data holds, so
			// together they reach the counts at each level of the record.
			const struct
			{
				const char* what;
				Bytes bytes;
			} cases[] = {
				{"pending inputs", Written([](OutputArchive& out) { out.WriteVarint(0x0FFFFFFF); })},
				{"machines", Written([](OutputArchive& out) {
					 out.WriteVarint(0);
					 out.WriteVarint(0);
					 out.WriteVarint(0x0FFFFFFF);
				 })},
				{"inputs", Written([](OutputArchive& out) {
					 out.WriteVarint(0);
					 out.WriteVarint(0);
					 // One machine entry follows: its state name, the number of inputs, then a
					 // byte for each input.
					 out.WriteVarint(1);
					 out.WritePooledString("Idle");
					 out.WriteVarint(0x0FFFFFFF);
				 })},
				{"input bytes", Written([](OutputArchive& out) {
					 out.WriteVarint(0);
					 out.WriteVarint(0);
					 out.WriteVarint(1);
					 out.WritePooledString("Idle");
					 // Three inputs are announced but a single byte follows, so a small count has
					 // to fail just as a huge one does.
					 out.WriteVarint(3);
					 out.WriteRaw1(uint8_t(1));
				 })},
			};
			for (const auto& c : cases)
			{
				AnimationComponent animation;
				EXPECT_EQ(LoadInto(animation, c.bytes, 1), "Unexpected end of stream") << c.what;
			}
		}
	}
}
