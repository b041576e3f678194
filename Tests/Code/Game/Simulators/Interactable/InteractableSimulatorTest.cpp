/*
 * Runs the interactable simulator in a small test world and checks which requests it accepts, what
 * they change and what they cost. ActivateById checks a request at once but leaves the switching
 * to the next Run, so tests step the world before reading the result. ToggleById and
 * SetEnabledById take effect immediately. Outcomes are read from the components, the player's
 * stores in game_, the log, and the physics and conversation fakes.
 */
#include "Game/Simulators/Interactable/InteractableSimulator.h"

#include "Code/Game/Simulators/Interactable/InteractableTestWorld.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/State/Persistent.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// Adds nothing to the shared world; it only gives these tests a suite name of their own.
		class InteractableSimulatorTest : public test::InteractableTestWorld
		{
		};

		TEST_F(InteractableSimulatorTest, MayBeUsedFollowsModeStateCoolDownAndCosts)
		{
			// One row sets up a switch completely and states whether CanInteract should accept it.
			// Most refusal rows differ from an accepted one in a single condition, so a failure
			// points at the rule that broke.
			struct Case
			{
				const char* name;
				Mode mode;
				bool on;
				// Runs down past zero, so a negative value is time spent cooling down. With a
				// postResetTime of 1, a timer of -0.5 is refused and -1 is accepted.
				float timer;
				float postResetTime;
				bool needsLamp;
				float lightCost;
				float waterCost;
				// Left empty, the entity gets no BlockerComponent at all, which differs from
				// having one in any state.
				std::optional<BlockerStateEnum> blocker;
				bool enabled;
				bool expected;
			};
			const std::optional<BlockerStateEnum> none;
			using State = BlockerStateEnum;
			const Case cases[] = {
				{"flipflop off", Mode::Flipflop, false, 0.0f, 0.0f, false, 0.0f, 0.0f, none, true, true},
				{"flipflop on", Mode::Flipflop, true, 0.0f, 0.0f, false, 0.0f, 0.0f, none, true, true},
				{"once on", Mode::Once, true, 0.0f, 0.0f, false, 0.0f, 0.0f, none, true, false},
				{"repeatable on", Mode::Repeatable, true, -5.0f, 0.0f, false, 0.0f, 0.0f, none, true, false},
				{"mute", Mode::Mute, false, 0.0f, 0.0f, false, 0.0f, 0.0f, none, true, false},
				{"disabled", Mode::Flipflop, false, 0.0f, 0.0f, false, 0.0f, 0.0f, none, false, false},
				{"cooling down", Mode::Flipflop, false, -0.5f, 1.0f, false, 0.0f, 0.0f, none, true, false},
				{"cool-down over", Mode::Flipflop, false, -1.0f, 1.0f, false, 0.0f, 0.0f, none, true, true},
				{"lamp not owned", Mode::Flipflop, false, 0.0f, 0.0f, true, 0.0f, 0.0f, none, true, false},
				{"light above lamp", Mode::Flipflop, false, 0.0f, 0.0f, false, 10.5f, 0.0f, none, true, false},
				{"light equal to lamp", Mode::Flipflop, false, 0.0f, 0.0f, false, 10.0f, 0.0f, none, true, true},
				{"water above water", Mode::Flipflop, false, 0.0f, 0.0f, false, 0.0f, 11.0f, none, true, false},
				// A blocker's state alone counts, whatever else would refuse.
				{"blocker never placed", Mode::Mute, true, 5.0f, 1.0f, true, 99.0f, 99.0f, State::Unplaced, true, true},
				{"blocker cleared", Mode::Once, true, 5.0f, 1.0f, true, 99.0f, 99.0f, State::Unblocked, true, true},
				{"blocker standing", Mode::Flipflop, false, 0.0f, 0.0f, false, 0.0f, 0.0f, State::Blocked, true, false},
				{"blocker but disabled", Mode::Flipflop, false, 0.0f, 0.0f, false, 0.0f, 0.0f, State::Unblocked, false,
					false},
			};
			for (const Case& c : cases)
			{
				auto definition = Switch(c.mode, 0.0f, c.postResetTime);
				definition->needsLamp = c.needsLamp;
				definition->lightActivationCost = c.lightCost;
				definition->waterActivationCost = c.waterCost;
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> more;
				if (c.blocker)
					more.push_back({BlockerComponent::ComponentTypeIndex, nullptr});
				Entity& entity = Make(definition, more);
				if (auto* blocker = entity.GetComponentIfPresent<BlockerComponent>())
					blocker->state = *c.blocker;
				// The state is written after spawning and CanInteract is asked without a Run in
				// between, so no update can move the timer away from the row's value.
				InteractableComponent& component = Of(entity);
				component.on = c.on;
				component.timer = c.timer;
				component.enabled = c.enabled;
				EXPECT_EQ(Sim().CanInteract(component), c.expected) << c.name;
			}
		}

		TEST_F(InteractableSimulatorTest, DoorWaitsForCoolDownQuestAndUpgrade)
		{
			struct Case
			{
				const char* name;
				float timeInLevel;
				const char* quest;
				const char* upgrade;
				bool expected;
			};
			// The limit is inclusive: 1.5 in the level is too early, exactly 2.0 is enough. The
			// quest and upgrade rows use 5.0 so that the cool-down cannot be what refuses them.
			game_.constants.doorCooldown = 2.0f;
			const Case cases[] = {
				{"just arrived", 1.5f, "", "", false},
				{"cool-down over", 2.0f, "", "", true},
				{"quest not completed", 5.0f, "tg_quest", "", false},
				{"upgrade not owned", 5.0f, "", "lamp", false},
			};
			for (const Case& c : cases)
			{
				game_.persistent->timeInLevel = c.timeInLevel;
				Entity& entity = Make(Switch(Mode::Flipflop), {{DoorComponent::ComponentTypeIndex, nullptr}});
				auto& door = *entity.GetComponentIfPresent<DoorComponent>();
				door.requiredQuest = c.quest;
				door.requiredUpgrade = c.upgrade;
				EXPECT_EQ(Sim().CanInteract(Of(entity)), c.expected) << c.name;
			}
		}

		TEST_F(InteractableSimulatorTest, RepeatableSwitchRunsOutThenCoolsDown)
		{
			Entity& entity = Make(Switch(Mode::Repeatable, 2.0f, 1.0f));
			InteractableComponent& component = Of(entity);
			// Puts the switch exactly at the end of its cool-down of 1, otherwise the activation
			// would be refused.
			component.timer = -1.0f;
			Sim().ActivateById(entity.id);
			Run(1, 0.5f);
			EXPECT_TRUE(component.on);
			// The update that switches it on sets the full 2.0 and takes nothing off yet. Steps of
			// 0.5 are exact in floating point, so the timer can be compared for equality
			// throughout.
			EXPECT_EQ(component.timer, 2.0f);
			EXPECT_TRUE(Input(entity, "activated"));
			// It goes off in the first update that begins at 0 or below.
			Run(4, 0.5f);
			EXPECT_TRUE(component.on);
			EXPECT_EQ(component.timer, 0.0f);
			Run(1, 0.5f);
			EXPECT_FALSE(component.on);
			EXPECT_FALSE(Input(entity, "activated"));
			EXPECT_FALSE(Sim().CanInteract(component));
			Run(1, 0.5f);
			// Two updates of 0.5 have passed since the timer stood at 0, which completes the
			// cool-down of 1 and makes the switch usable again.
			EXPECT_EQ(component.timer, -1.0f);
			EXPECT_TRUE(Sim().CanInteract(component));
		}

		TEST_F(InteractableSimulatorTest, OnceStaysOnUntilToggled)
		{
			Entity& entity = Make(Switch(Mode::Once));
			Sim().ActivateById(entity.id);
			Run(1, 0.1f);
			EXPECT_TRUE(Of(entity).on);
			Sim().ActivateById(entity.id);
			// The refusal is logged by ActivateById itself, before any update, and leaves no
			// request behind for a later Run to carry out.
			EXPECT_TRUE(log.Contains("WARNING: Can't interact with this switch right now"));
			EXPECT_FALSE(Of(entity).interactionRequested);
			// Toggling does not ask CanInteract: it turns off a switch that has just refused to be
			// used.
			Sim().ToggleById(entity.id);
			EXPECT_FALSE(Of(entity).on);
			// A disabled one ignores the toggle.
			Of(entity).enabled = false;
			Sim().ToggleById(entity.id);
			EXPECT_FALSE(Of(entity).on);
		}

		TEST_F(InteractableSimulatorTest, FlipflopTogglesAndPaysItsCosts)
		{
			auto definition = Switch(Mode::Flipflop);
			definition->lightActivationCost = 3.0f;
			definition->waterActivationCost = 1.5f;
			Entity& entity = Make(definition, {{MinimapComponent::ComponentTypeIndex, nullptr}});
			// Enough for one use but not two: 2.0 - 1.5 leaves 0.5, which is below the next 1.5.
			// The lamp pays 3 of its 10.
			game_.persistent->water = 2.0f;
			Sim().ActivateById(entity.id);
			Run(1, 0.1f);
			EXPECT_TRUE(Of(entity).on);
			EXPECT_EQ(game_.persistent->lamp, 7.0f);
			EXPECT_EQ(game_.persistent->water, 0.5f);
			EXPECT_TRUE(entity.GetComponentIfPresent<MinimapComponent>()->changed);
			// Too little water left: refused, nothing taken.
			Sim().ActivateById(entity.id);
			Run(1, 0.1f);
			EXPECT_TRUE(Of(entity).on);
			// The lamp could still afford another 3, so an unchanged 7 shows that no cost is taken
			// unless all can be paid.
			EXPECT_EQ(game_.persistent->lamp, 7.0f);
		}

		TEST_F(InteractableSimulatorTest, BadRequestsWarnAndChangeNothing)
		{
			// A light can be toggled but not activated, so ActivateById must warn here and leave
			// it on. The toggle request needs an entity without any component to fail.
			Entity& plain = Spawn({{LightComponent::ComponentTypeIndex, nullptr}});
			Entity& nothing = Spawn({});
			Sim().ActivateById(9999);
			Sim().ActivateById(plain.id);
			Sim().ToggleById(nothing.id);
			// Compares the whole list, so an extra, missing or reordered warning fails too.
			EXPECT_EQ(log.Problems(),
				(std::vector<std::string>{"WARNING: Could not find entity to activate with id=9999\n",
					"WARNING: Entity didn't have anything to interact with\n",
					"WARNING: ToggleEntity found nothing to toggle on entity ID " + std::to_string(nothing.id) +
						"\n"}));
			EXPECT_TRUE(plain.GetComponentIfPresent<LightComponent>()->on);
		}

		TEST_F(InteractableSimulatorTest, BestInteractableIsHighestPriorityThenEarliest)
		{
			auto low = Switch(Mode::Flipflop);
			auto high = Switch(Mode::Flipflop);
			high->priority = 5;
			// Has the highest priority of all, yet must never be returned, because switches
			// activated by touch are left out of the search.
			auto touched = Switch(Mode::Flipflop);
			touched->isTouchActivated = true;
			touched->priority = 9;
			Make(touched);
			const EntityId lowA = Make(low).id;
			const EntityId lowB = Make(low).id;
			// The table's own order decides a tie.
			EntityId firstLow = 0;
			// Walks the table in the order it is stored, since creation order need not match it,
			// and keeps whichever of the two low switches comes first.
			const ComponentListHandle all = Level().entitySystem.GetAll<InteractableComponent>();
			for (const ComponentList::Entry& entry : *all)
				if (!firstLow && (entry.id == lowA || entry.id == lowB))
					firstLow = entry.id;
			EXPECT_EQ(Sim().FindBestInteractable({-5.0f, -5.0f, 10.0f, 10.0f}), firstLow);
			// Created last but wins with priority 5, so priority is compared before table order.
			const EntityId best = Make(high).id;
			EXPECT_EQ(Sim().FindBestInteractable({-5.0f, -5.0f, 10.0f, 10.0f}), best);
			// Touching edges is no overlap.
			EXPECT_EQ(Sim().FindBestInteractable({10.0f, -5.0f, 10.0f, 10.0f}), 0u);
			// One that may not be used now is passed over.
			Of(*Level().entitySystem.GetComponent<Entity>(best)).enabled = false;
			EXPECT_EQ(Sim().FindBestInteractable({-5.0f, -5.0f, 10.0f, 10.0f}), firstLow);
		}

		TEST_F(InteractableSimulatorTest, ToggleSwitchesTheFirstKindTheEntityHas)
		{
			// The light is tried before the gate, and the toggle stops there: a gate that had been
			// toggled as well would now be open.
			Entity& lightAndGate =
				Spawn({{LightComponent::ComponentTypeIndex, nullptr}, {GateComponent::ComponentTypeIndex, nullptr}});
			Sim().ToggleById(lightAndGate.id);
			EXPECT_FALSE(lightAndGate.GetComponentIfPresent<LightComponent>()->on);
			EXPECT_FALSE(lightAndGate.GetComponentIfPresent<GateComponent>()->open);

			auto spawnerDefinition = std::make_shared<SpawnerComponentDefinition>();
			spawnerDefinition->resetTimeOnToggle = true;
			Entity& spawner = Spawn({{SpawnerComponent::ComponentTypeIndex, spawnerDefinition}});
			auto& spawning = *spawner.GetComponentIfPresent<SpawnerComponent>();
			// Given a value other than 0 so that the reset asked for by resetTimeOnToggle can be
			// seen.
			spawning.timer = 3.0f;
			Sim().ToggleById(spawner.id);
			EXPECT_FALSE(spawning.active);
			EXPECT_EQ(spawning.timer, 0.0f);

			// Belts and turrets spawned without a definition start out running, so a single toggle
			// has to leave them off.
			Entity& belt = Spawn({{ConveyorComponent::ComponentTypeIndex, nullptr}});
			Sim().ToggleById(belt.id);
			EXPECT_FALSE(belt.GetComponentIfPresent<ConveyorComponent>()->on);
			Entity& turret = Spawn({{TurretComponent::ComponentTypeIndex, nullptr}});
			Sim().ToggleById(turret.id);
			EXPECT_FALSE(turret.GetComponentIfPresent<TurretComponent>()->active);
			// An empty list shows that each toggle above found something to switch, as a miss
			// would have logged a warning.
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST_F(InteractableSimulatorTest, ClosingGateCrushesOpeningNever)
		{
			Entity& gate = Spawn({{GateComponent::ComponentTypeIndex, nullptr}});
			// Set after spawning, so the height of 120 expected below can only come from the
			// bounds at the moment of closing.
			gate.bounds = {0.0f, 0.0f, 40.0f, 120.0f};
			auto& crushes = game_.fakes.physics->crushes;
			// Added closed: it crushes what it was placed over.
			ASSERT_EQ(crushes.size(), 1u);
			crushes.clear();
			Sim().SetEnabledById(gate.id, true);
			EXPECT_TRUE(gate.GetComponentIfPresent<GateComponent>()->open);
			EXPECT_TRUE(crushes.empty());
			// Setting the state it has does nothing.
			Sim().SetEnabledById(gate.id, true);
			Sim().ToggleById(gate.id);
			// The gate was open, so the toggle closes it and crushes once. Had the repeated
			// SetEnabledById flipped it, this toggle would have opened it and the list would be
			// empty.
			ASSERT_EQ(crushes.size(), 1u);
			EXPECT_EQ(crushes[0].crusher, gate.id);
			EXPECT_EQ(crushes[0].rectangle.height, 120.0f);
		}

		TEST_F(InteractableSimulatorTest, ConversationWalksThePlayerBesideTheSpeaker)
		{
			auto definition = Switch(Mode::Flipflop);
			definition->action = Action::Conversation;
			definition->actionParameter = InternString("tg_talk");
			Entity& speaker = Make(definition);
			speaker.bounds = {-30.0f, -50.0f, 60.0f, 100.0f};
			Entity& player = Spawn({});
			player.position = {200.0f, 0.0f};
			// The simulator finds the player through this id, so it has to be set before the
			// conversation begins.
			Level().playerId = player.id;
			Sim().ActivateById(speaker.id);
			Run(1, 0.1f);
			// The speaker turns to the right, towards the player at 200.
			EXPECT_EQ(speaker.direction.x, 1.0f);
			EXPECT_EQ(speaker.direction.y, 0.0f);
			ASSERT_EQ(Level().activeSequences.size(), 1u);
			// The cast is unchecked and relies on the conversation queueing a SequenceWalkTo; the
			// size assertion above keeps the index valid.
			const auto& walk = static_cast<const SequenceWalkTo&>(*Level().activeSequences[0]);
			EXPECT_EQ(walk.entity, player.id);
			// The speaker's bounds end at -30 + 60 = 30, so 130 lies on the player's side, 100
			// past that edge. Facing -1 then turns the player back towards the speaker.
			EXPECT_EQ(walk.targetX, 130.0f);
			EXPECT_EQ(walk.facing, -1.0f);
			EXPECT_FALSE(walk.walkFlag);
			EXPECT_TRUE(walk.waitForCamera);
			// The conversation starts in the same update that queues the walk, without waiting for
			// the player to arrive.
			EXPECT_EQ(game_.fakes.conversation->started, std::vector<std::string>{"tg_talk"});
		}
	}
}
