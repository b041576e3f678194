/*
 * Checks when a minimap ping is switched off for good: when its entity is used, or when a gate
 * really changes state. The tests act through the simulator by entity id and then read the flags
 * on the entity's MinimapComponent. A use is requested first and carried out by the following Run,
 * while setting a gate's state shows its results at once.
 */
#include "Game/Simulators/Interactable/InteractableSimulator.h"

#include "Code/Game/Simulators/Interactable/InteractableTestWorld.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Definitions/GateComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek
{
	namespace
	{
		class InteractableMinimapTest : public test::InteractableTestWorld
		{
		protected:
			// Only for entities spawned with a MinimapComponent, since the lookup result is
			// dereferenced unchecked.
			MinimapComponent& MinimapOf(const Entity& entity)
			{
				return *Level().entitySystem.GetComponent<MinimapComponent>(entity.id);
			}
		};

		TEST_F(InteractableMinimapTest, UsingAnEntitySwitchesItsPingOffAndASnapshotKeepsItOff)
		{
			Entity& entity = Make(Switch(Mode::Flipflop), {{MinimapComponent::ComponentTypeIndex, nullptr}});
			ASSERT_FALSE(MinimapOf(entity).disableMapPing);
			Sim().ActivateById(entity.id);
			Run(1, 0.1f);
			ASSERT_TRUE(Of(entity).on);
			EXPECT_TRUE(MinimapOf(entity).disableMapPing);

			OutputArchive out;
			MinimapOf(entity).SaveData(out, 2);
			MinimapComponent reloaded;
			InputArchive in = test::ArchiveOf(test::BytesOf(out));
			reloaded.LoadData(in, 0, 2);
			// Nothing may be left over: the load has to consume exactly what the save wrote when
			// both get the same 2.
			EXPECT_EQ(in.GetRemaining(), 0u);
			EXPECT_TRUE(reloaded.disableMapPing);
			// Switching it off again does not bring the ping back.
			Sim().ToggleById(entity.id);
			EXPECT_FALSE(Of(entity).on);
			EXPECT_TRUE(MinimapOf(entity).disableMapPing);
		}

		TEST_F(InteractableMinimapTest, AGateChangeSwitchesThePingOffButSettingTheStateItHasDoesNothing)
		{
			auto definition = std::make_shared<GateComponentDefinition>();
			definition->onOpeningCue = InternString("gate_open");
			definition->onClosingCue = InternString("gate_shut");
			// The callback opens the gate during spawning, so the later request to enable it asks
			// for the state it already has.
			Entity& gate = Spawn({{GateComponent::ComponentTypeIndex, definition},
									 {AnimationComponent::ComponentTypeIndex, nullptr},
									 {MinimapComponent::ComponentTypeIndex, nullptr}},
				{1.0f, 0.0f}, [](Entity& made) { made.GetComponentIfPresent<GateComponent>()->open = true; });
			// Being added applies the state without counting as a change.
			EXPECT_TRUE(Input(gate, "activated"));
			EXPECT_FALSE(MinimapOf(gate).disableMapPing);
			EXPECT_TRUE(Level().audioRequests.empty());

			AnimationComponent& animation = *gate.GetComponentIfPresent<AnimationComponent>();
			// Drops the input queued by spawning, so the emptiness check below sees only what
			// SetEnabledById adds.
			animation.pendingSetInputs.clear();
			Sim().SetEnabledById(gate.id, true);
			EXPECT_TRUE(gate.GetComponentIfPresent<GateComponent>()->open);
			EXPECT_TRUE(Level().audioRequests.empty());
			EXPECT_TRUE(animation.pendingSetInputs.empty());
			EXPECT_FALSE(MinimapOf(gate).changed);
			EXPECT_FALSE(MinimapOf(gate).disableMapPing);

			// Open to closed is a real change, so it gives exactly one cue, the closing one, and
			// sets both minimap flags.
			Sim().SetEnabledById(gate.id, false);
			EXPECT_FALSE(gate.GetComponentIfPresent<GateComponent>()->open);
			ASSERT_EQ(Level().audioRequests.size(), 1u);
			EXPECT_EQ(Level().audioRequests[0].cue, InternString("gate_shut"));
			EXPECT_TRUE(MinimapOf(gate).changed);
			EXPECT_TRUE(MinimapOf(gate).disableMapPing);
		}
	}
}
