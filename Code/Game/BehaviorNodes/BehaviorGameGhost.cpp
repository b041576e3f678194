/*
 * Lets behavior tree nodes steer and query ghosts and cut or start their hold on a possessed
 * entity. A read function turns a node's properties into numbers and writes them into a new
 * program frame from offset 8 on; the matching execute function reads the same offsets back, looks
 * up components of the running entity, and answers a test or changes state. Some changes are plain
 * writes to component fields, others go through GhostSimulator, which needs simulators in the
 * context. The noise modes take their point from BehaviorComponent::nodeVector2, which these nodes
 * read but do not set. Registration pairs both functions with a kind id.
 */
#include "Game/BehaviorNodes/BehaviorGameGhost.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringPool.h"
#include "Game/BehaviorNodes/BehaviorGameTools.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Actors/GhostSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <cmath>
#include <string>
#include <string_view>

namespace vek
{
	namespace
	{
		using namespace BehaviorGameTools;

		// These ids go both into the frame, through the read functions, and into SetFunctions at
		// the end of the file, so the two uses must stay in step.
		enum GhostKindId : int32_t
		{
			KindSetGhostSpeed = 46,
			KindSetGhostRoamRange = 47,
			KindIsGhostInRoamRange = 48,
			KindHasGhostDirectionBias = 49,
			KindSetGhostDirectionBias = 50,
			KindSetGhostMoveTarget = 51,
			KindHasGhostMoveTarget = 52,
			KindGhostMoveTargetTimer = 53,
			KindHasGhostPossessTarget = 54,
			KindHasGhostPossessTimer = 55,
			KindIsGhostAlarmHidden = 56,
			KindPossess = 57,
			KindResetGhost = 58,
			KindResetPossessedRoamArea = 59,
			KindDetachGhost = 60,
			KindKillGhost = 61,
			KindTeleportGhost = 62,
			KindLimitJumpToTarget = 63,
		};

		// What a direction bias points at. The values are positions in the name list of
		// ReadSetGhostDirectionBias, so a reordering has to be made in both places.
		enum BiasTarget : int32_t
		{
			BiasNoise = 0,
			BiasRoamCenter = 1,
			BiasTarget = 2,
			BiasMoveTarget = 3,
			BiasPossessTarget = 4,
		};

		// Positions in the name list of ReadSetGhostMoveTarget: "noise" is 0 and "reset" is 1.
		enum MoveTargetMode : int32_t
		{
			MoveToNoise = 0,
			MoveTargetReset = 1,
		};

		// Possess's Test byte: 0 possesses, the others test the state.
		enum PossessTest : uint8_t
		{
			PossessNow = 0,
			TestInactive = 1,
			TestInProgress = 2,
			TestActive = 3,
		};

		// The name is interned on the first call and the same reference is returned from then on,
		// so triggering the input costs no further lookup in the string pool.
		const mapped_const_string_ref& NoiseInput()
		{
			static const mapped_const_string_ref name = InternString("noise");
			return name;
		}

		// The position of the text in the list; the first value for any other
		// text, without a message.
		template<std::size_t N>
		int32_t ParseMode(const std::string& text, const char* const (&names)[N])
		{
			// The comparison is exact, including case. With the names "noise" and "reset", "reset"
			// gives 1, while "Reset" matches nothing and gives 0.
			for (std::size_t i = 0; i < N; ++i)
				if (text == names[i])
					return static_cast<int32_t>(i);
			return 0;
		}

		// Null when the context carries no simulators. Callers decide what that means: some fail,
		// others skip the simulator call and still succeed.
		GhostSimulator* Ghosts(BehaviorExecuteContext& context)
		{
			return context.simulators ? &context.simulators->GetGhostSimulator() : nullptr;
		}

		// The entity's own ghost, or the one that possesses it.
		GhostComponent* OwnOrPossessingGhost(BehaviorExecuteContext& context)
		{
			if (GhostComponent* ghost = Find<GhostComponent>(context))
				return ghost;
			// Reached when the running entity is not a ghost itself. A possess->ghost of 0 means
			// no ghost holds it, and Find turns that id into null.
			const PossessComponent* possess = Find<PossessComponent>(context);
			return possess ? Find<GhostComponent>(context, possess->ghost) : nullptr;
		}

		// A point counts as unset as soon as one coordinate is infinite, in either direction; (0,
		// 0) is a valid, set point.
		bool IsSet(const fpVector2& point) { return !std::isinf(point.x) && !std::isinf(point.y); }

		// For kinds without properties. The kind is a template argument because a read function
		// receives nothing but the context, so each kind needs its own instance.
		template<int32_t Kind>
		void ReadEmpty(BehaviorReadContext& context)
		{
			AppendBehaviorFrame(context, Kind);
		}

		// Reads one named property into offset 8, or 0 if the node lacks it. The extra name
		// parameter keeps it from being registered directly, hence the small lambdas at
		// registration.
		template<int32_t Kind>
		void ReadOneFloat(BehaviorReadContext& context, const char* name)
		{
			const float value = context.node.properties.GetFloat(name, 0.0f);
			WriteFrameField(NewFrame(context, Kind), 8, value);
		}

		// A ghost test: fails without a ghost.
		template<bool (*Test)(const GhostComponent&)>
		BehaviorResult ExecuteTest(BehaviorExecuteContext& context)
		{
			const GhostComponent* ghost = Find<GhostComponent>(context);
			return ResultOf(ghost != nullptr && Test(*ghost));
		}

		bool HasDirectionBias(const GhostComponent& ghost) { return ghost.steerTimer > 0.0f; }
		// Stays true until both coordinates of the target are finite no longer, which is how
		// ExecuteSetGhostMoveTarget clears it when there is no simulator.
		bool HasMoveTarget(const GhostComponent& ghost) { return IsSet(ghost.moveTarget); }
		// Succeeds when the time has run out, not while it runs: 0.5 fails, 0 and below succeed.
		// It does not look at whether a move target is set.
		bool MoveTargetTimeUp(const GhostComponent& ghost) { return ghost.moveTargetTimer <= 0.0f; }
		// Checks the id alone; 0 means no target. The entity behind the id is not looked up here.
		bool HasPossessTarget(const GhostComponent& ghost) { return ghost.possessTarget != 0; }
		bool HasPossessTimer(const GhostComponent& ghost) { return ghost.possessTimer > 0.0f; }

		// Offset 8 holds the multiplier and offset 12 the acceleration, the layout
		// ExecuteSetGhostSpeed expects.
		void ReadSetGhostSpeed(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const float multiplier = properties.GetFloat("Multiplier", 0.0f);
			const float acceleration = properties.GetFloat("Acceleration", 0.0f);
			uint8_t* frame = NewFrame(context, KindSetGhostSpeed);
			WriteFrameField(frame, 8, multiplier);
			WriteFrameField(frame, 12, acceleration);
		}

		// Sets the factor to aim for and the rate of change. Nothing here moves the ghost or
		// touches its present speed.
		BehaviorResult ExecuteSetGhostSpeed(BehaviorExecuteContext& context)
		{
			GhostComponent* ghost = Find<GhostComponent>(context);
			if (ghost == nullptr)
				return Failure;
			ghost->targetSpeedFactor = Field<float>(context, 8);
			ghost->speedFactorRate = Field<float>(context, 12);
			return Success;
		}

		// The scale multiplies the definition's roamRadius in ExecuteIsGhostInRoamRange. A node
		// without "Multiplier" stores 0, which makes the radius 0 and that test fail at every
		// position.
		BehaviorResult ExecuteSetGhostRoamRange(BehaviorExecuteContext& context)
		{
			GhostComponent* ghost = Find<GhostComponent>(context);
			if (ghost == nullptr)
				return Failure;
			ghost->roamScale = Field<float>(context, 8);
			return Success;
		}

		// Compares squared lengths, which spares a square root. With a roamRadius of 200 and a
		// scale of 1.5 the radius is 300: a centre 299 units away is in range, one exactly 300
		// away is not.
		BehaviorResult ExecuteIsGhostInRoamRange(BehaviorExecuteContext& context)
		{
			const GhostComponent* ghost = Find<GhostComponent>(context);
			const Entity* entity = Find<Entity>(context);
			if (ghost == nullptr || entity == nullptr || ghost->definition == nullptr)
				return Failure;
			const fpVector2 centre = Centre(*entity);
			const float dx = ghost->roamCenter.x - centre.x;
			const float dy = ghost->roamCenter.y - centre.y;
			const float radius = ghost->definition->roamRadius * ghost->roamScale;
			// An unset centre is infinitely far: never in range.
			return ResultOf(dx * dx + dy * dy < radius * radius);
		}

		// Shared layout of the two kinds that take a "Target" text and a "Time": the mode as
		// int32_t at 8, the time as float at 12. An unknown or missing text becomes mode 0, which
		// is "noise" in both lists.
		template<int32_t Kind, std::size_t N>
		void ReadModeAndTime(BehaviorReadContext& context, const char* const (&names)[N])
		{
			const PropertyMap& properties = context.node.properties;
			const int32_t mode = ParseMode(properties.GetString("Target"), names);
			const float time = properties.GetFloat("Time", 0.0f);
			uint8_t* frame = NewFrame(context, Kind);
			WriteFrameField(frame, 8, mode);
			WriteFrameField(frame, 12, time);
		}

		void ReadSetGhostDirectionBias(BehaviorReadContext& context)
		{
			// The order must match the BiasTarget enum: "move_target" is at index 3, so the frame
			// stores BiasMoveTarget.
			static constexpr const char* Names[] = {"noise", "roam_center", "target", "move_target", "possess_target"};
			ReadModeAndTime<KindSetGhostDirectionBias>(context, Names);
		}

		void ReadSetGhostMoveTarget(BehaviorReadContext& context)
		{
			static constexpr const char* Names[] = {"noise", "reset"};
			ReadModeAndTime<KindSetGhostMoveTarget>(context, Names);
		}

		// Resolves the mode to a world point and hands it to the simulator with the time from
		// offset 12. The point is taken once, when the node runs, so a target that moves later
		// does not change the point passed here.
		BehaviorResult ExecuteSetGhostDirectionBias(BehaviorExecuteContext& context)
		{
			GhostComponent* ghost = Find<GhostComponent>(context);
			const BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			if (ghost == nullptr || behavior == nullptr)
				return Failure;
			fpVector2 point{0.0f, 0.0f};
			switch (Field<int32_t>(context, 8))
			{
			case BiasNoise:
				point = behavior->nodeVector2;
				break;
			case BiasRoamCenter:
				point = ghost->roamCenter;
				break;
			case BiasTarget:
			{
				// GetTarget is asked when simulators exist; otherwise the id comes straight from
				// slot 0 of the component's registers. Either id may be 0, and Find then gives
				// null.
				const EntityId id = context.simulators ? context.simulators->GetBehaviorSimulator().GetTarget(context.entity)
													   : TargetIn(*behavior, 0);
				if (const Entity* target = Find<Entity>(context, id))
					point = Centre(*target);
				else
					VEK_LOG_WARNING("No target found");
				break;
			}
			case BiasMoveTarget:
				point = ghost->moveTarget;
				break;
			case BiasPossessTarget:
				if (const Entity* target = Find<Entity>(context, ghost->possessTarget))
					point = Centre(*target);
				else
					VEK_LOG_WARNING("No possess target found");
				break;
			default:
				break;
			}
			// Without simulators no bias is set, yet the node still succeeds, so Success does not
			// prove that a bias is active.
			if (GhostSimulator* ghosts = Ghosts(context))
				ghosts->SetDirectionBias(point, *ghost, Field<float>(context, 12));
			return Success;
		}

		BehaviorResult ExecuteSetGhostMoveTarget(BehaviorExecuteContext& context)
		{
			GhostComponent* ghost = Find<GhostComponent>(context);
			const BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			if (ghost == nullptr || behavior == nullptr)
				return Failure;
			// The reset branch returns early: it uses neither the time nor nodeVector2 and
			// triggers no animation.
			if (Field<int32_t>(context, 8) == MoveTargetReset)
			{
				// The simulator does the clearing when there is one. The fallback writes the Unset
				// value to both coordinates, so HasMoveTarget turns false.
				if (GhostSimulator* ghosts = Ghosts(context))
					ghosts->ClearMoveTarget(*ghost);
				else
					ghost->moveTarget = {GhostComponent::Unset, GhostComponent::Unset};
				return Success;
			}
			// The animation is optional: a ghost without an AnimationComponent, or a context
			// without simulators, still gets its move target.
			if (AnimationComponent* animation = Find<AnimationComponent>(context); animation && context.simulators)
				context.simulators->GetAnimationSimulator().TriggerInput(*animation, NoiseInput());
			ghost->moveTarget = behavior->nodeVector2;
			// Starts the countdown that kind 53 tests. A "Time" of 0 makes that test succeed
			// straight away unless the timer is changed in between.
			ghost->moveTargetTimer = Field<float>(context, 12);
			return Success;
		}

		// Looks at the entity the ghost has as its possessTarget, not at the ghost's own
		// definition. A missing ghost, target, PossessComponent or definition fails. It reports
		// the definition's flag and does not check whether an alarm is on.
		BehaviorResult ExecuteIsGhostAlarmHidden(BehaviorExecuteContext& context)
		{
			const GhostComponent* ghost = Find<GhostComponent>(context);
			const PossessComponent* possess = ghost ? Find<PossessComponent>(context, ghost->possessTarget) : nullptr;
			return ResultOf(possess != nullptr && possess->definition && possess->definition->hideGhostDuringAlarm);
		}

		void ReadPossess(BehaviorReadContext& context)
		{
			// The empty first name puts PossessNow at 0, so a node without "Test", or with an
			// unknown one, possesses instead of testing. "active" is at index 3 and matches
			// TestActive.
			static constexpr const char* Names[] = {"", "inactive", "in_progress", "active"};
			const PropertyMap& properties = context.node.properties;
			const int32_t test = ParseMode(properties.GetString("Test"), Names);
			const bool quick = properties.GetBool("Quick", false);
			uint8_t* frame = NewFrame(context, KindPossess);
			// Both settings are single bytes, at 8 and 9, so ExecutePossess indexes the frame
			// directly instead of reading wider fields.
			frame[8] = static_cast<uint8_t>(test);
			frame[9] = Flag(quick);
		}

		// Works from the ghost's own tree and from that of the entity it possesses. The three
		// tests compare possessState and need no simulator. PossessNow leaves the switch through
		// the default case and succeeds only if SetPossessing returns true.
		BehaviorResult ExecutePossess(BehaviorExecuteContext& context)
		{
			GhostComponent* ghost = OwnOrPossessingGhost(context);
			if (ghost == nullptr)
				return Failure;
			const uint8_t* frame = Frame(context);
			switch (frame[8])
			{
			case TestInactive:
				return ResultOf(ghost->possessState == GhostSimulator::Inactive);
			case TestInProgress:
				return ResultOf(ghost->possessState == GhostSimulator::InProgress);
			case TestActive:
				return ResultOf(ghost->possessState == GhostSimulator::Active);
			default:
				break;
			}
			GhostSimulator* ghosts = Ghosts(context);
			return ResultOf(ghosts != nullptr && ghosts->SetPossessing(*ghost, true, frame[9] != 0));
		}

		// Accepts the ghost itself or an entity it possesses, as ExecutePossess does. Fails
		// without a ghost; without simulators it succeeds and resets nothing.
		BehaviorResult ExecuteResetGhost(BehaviorExecuteContext& context)
		{
			GhostComponent* ghost = OwnOrPossessingGhost(context);
			if (ghost == nullptr)
				return Failure;
			if (GhostSimulator* ghosts = Ghosts(context))
				ghosts->ResetGhost(*ghost);
			return Success;
		}

		// Runs on the possessed entity. No offset and a scale of 1 leave the roam area unshifted
		// and unscaled.
		BehaviorResult ExecuteResetPossessedRoamArea(BehaviorExecuteContext& context)
		{
			PossessComponent* possess = Find<PossessComponent>(context);
			if (possess == nullptr)
				return Failure;
			possess->roamAreaOffset = {0.0f, 0.0f};
			possess->roamAreaScale = 1.0f;
			return Success;
		}

		// Runs on the possessed entity and cuts the link at both ends, since each side stores the
		// other's id. Clearing just one would leave the other pointing at a partner that no longer
		// knows it.
		BehaviorResult ExecuteDetachGhost(BehaviorExecuteContext& context)
		{
			PossessComponent* possess = Find<PossessComponent>(context);
			if (possess == nullptr)
				return Failure;
			if (GhostComponent* ghost = Find<GhostComponent>(context, possess->ghost))
			{
				// The reset comes before possessTarget is cleared, so ResetGhost still sees which
				// entity the ghost was tied to.
				if (GhostSimulator* ghosts = Ghosts(context))
					ghosts->ResetGhost(*ghost);
				ghost->possessTarget = 0;
			}
			// Done even if the ghost's component was not found, so a stale id does not stay behind
			// and ghostReleased is set in either case.
			possess->ghost = 0;
			possess->ghostReleased = true;
			return Success;
		}

		// Runs on the possessed entity and passes its PossessComponent, not the ghost. Unlike
		// detaching, it fails without simulators.
		BehaviorResult ExecuteKillGhost(BehaviorExecuteContext& context)
		{
			PossessComponent* possess = Find<PossessComponent>(context);
			GhostSimulator* ghosts = Ghosts(context);
			if (possess == nullptr || ghosts == nullptr)
				return Failure;
			ghosts->KillGhost(*possess);
			return Success;
		}

		// Needs the entity's own GhostComponent; a possessed entity is not traced back to its
		// ghost here.
		BehaviorResult ExecuteTeleportGhost(BehaviorExecuteContext& context)
		{
			GhostComponent* ghost = Find<GhostComponent>(context);
			GhostSimulator* ghosts = Ghosts(context);
			if (ghost == nullptr || ghosts == nullptr)
				return Failure;
			ghosts->TeleportGhost(*ghost);
			return Success;
		}

		// Applies during a jump and when the target's centre has a larger y than the entity's. For
		// an entity at y 380, a target at 500 sets the limit, while one at 380 or less fails and
		// leaves the old limit alone.
		BehaviorResult ExecuteLimitJumpToTarget(BehaviorExecuteContext& context)
		{
			MovementComponent* movement = Find<MovementComponent>(context);
			const Entity* entity = Find<Entity>(context);
			if (movement == nullptr || entity == nullptr || !movement->jumping || context.simulators == nullptr)
				return Failure;
			const Entity* target = Find<Entity>(context, context.simulators->GetBehaviorSimulator().GetTarget(context.entity));
			if (target == nullptr || !(Centre(*target).y > Centre(*entity).y))
				return Failure;
			movement->jumpVelocityLimit = Field<float>(context, 8);
			return Success;
		}
	}

	void RegisterBehaviorGameGhostNodes()
	{
		BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
		registry.SetFunctions(KindSetGhostSpeed, &ReadSetGhostSpeed, &ExecuteSetGhostSpeed);
		// The lambdas capture nothing, so they convert to plain function pointers while supplying
		// the property name ReadOneFloat needs.
		registry.SetFunctions(KindSetGhostRoamRange,
			[](BehaviorReadContext& context) { ReadOneFloat<KindSetGhostRoamRange>(context, "Multiplier"); },
			&ExecuteSetGhostRoamRange);
		registry.SetFunctions(KindIsGhostInRoamRange, &ReadEmpty<KindIsGhostInRoamRange>, &ExecuteIsGhostInRoamRange);
		registry.SetFunctions(
			KindHasGhostDirectionBias, &ReadEmpty<KindHasGhostDirectionBias>, &ExecuteTest<&HasDirectionBias>);
		registry.SetFunctions(KindSetGhostDirectionBias, &ReadSetGhostDirectionBias, &ExecuteSetGhostDirectionBias);
		registry.SetFunctions(KindSetGhostMoveTarget, &ReadSetGhostMoveTarget, &ExecuteSetGhostMoveTarget);
		registry.SetFunctions(KindHasGhostMoveTarget, &ReadEmpty<KindHasGhostMoveTarget>, &ExecuteTest<&HasMoveTarget>);
		registry.SetFunctions(
			KindGhostMoveTargetTimer, &ReadEmpty<KindGhostMoveTargetTimer>, &ExecuteTest<&MoveTargetTimeUp>);
		registry.SetFunctions(
			KindHasGhostPossessTarget, &ReadEmpty<KindHasGhostPossessTarget>, &ExecuteTest<&HasPossessTarget>);
		registry.SetFunctions(
			KindHasGhostPossessTimer, &ReadEmpty<KindHasGhostPossessTimer>, &ExecuteTest<&HasPossessTimer>);
		registry.SetFunctions(KindIsGhostAlarmHidden, &ReadEmpty<KindIsGhostAlarmHidden>, &ExecuteIsGhostAlarmHidden);
		registry.SetFunctions(KindPossess, &ReadPossess, &ExecutePossess);
		registry.SetFunctions(KindResetGhost, &ReadEmpty<KindResetGhost>, &ExecuteResetGhost);
		registry.SetFunctions(
			KindResetPossessedRoamArea, &ReadEmpty<KindResetPossessedRoamArea>, &ExecuteResetPossessedRoamArea);
		registry.SetFunctions(KindDetachGhost, &ReadEmpty<KindDetachGhost>, &ExecuteDetachGhost);
		registry.SetFunctions(KindKillGhost, &ReadEmpty<KindKillGhost>, &ExecuteKillGhost);
		registry.SetFunctions(KindTeleportGhost, &ReadEmpty<KindTeleportGhost>, &ExecuteTeleportGhost);
		registry.SetFunctions(KindLimitJumpToTarget,
			[](BehaviorReadContext& context) { ReadOneFloat<KindLimitJumpToTarget>(context, "MaxVelocity"); },
			&ExecuteLimitJumpToTarget);
	}
}
