#pragma once

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class AnimationComponent;
	class GameWorld;
	class SimulatorCollection;

	// Drives the entities' animation state machines and plays each machine's
	// current state on the entity's rigid character: a new state (or the
	// first step) starts, swaps or removes its channel's animation, a state
	// with a next state moves on when its animation has played out, and the
	// body's speed can scale the playback. Inputs set before a component has
	// its machines wait for its first step. Main thread only.
	class AnimationSimulator
	{
	public:
		// Hears every new animation component.
		AnimationSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~AnimationSimulator() = default;
		AnimationSimulator(const AnimationSimulator&) = delete;
		AnimationSimulator& operator=(const AnimationSimulator&) = delete;

		// Steps the components of the entities updated in this step.
		virtual void Update();
		virtual void TriggerEntityInput(EntityId entity, mapped_const_string_ref input);
		virtual void TriggerInput(AnimationComponent& component, mapped_const_string_ref input);
		// One of the component's machines declares a trigger input of that
		// name; false before its machines are built.
		bool IsTriggerInput(const AnimationComponent& component, mapped_const_string_ref input) const;
		// Every machine stands in its state "Idle" (true without machines).
		bool IsIdle(const AnimationComponent& component) const;
		// The character plays nothing on channel 0, or a Stop animation
		// there reached its end; also true without a character.
		virtual bool IsAnimationFinished(AnimationComponent& component);
		// Nothing for an entity without an animation component.
		void SetEntityInput(EntityId entity, mapped_const_string_ref input, bool value);
		void SetInput(mapped_const_string_ref input, bool value, AnimationComponent& component);
		ComponentListHandle CollectComponents() const;
		// Makes one machine per animation definition the component names; a
		// missing definition leaves its slot empty. Machine i takes the state
		// and then the inputs of the component's saved state i, when it has
		// that state and as many inputs; every other machine gets the trigger
		// "start". The saved states are emptied.
		void OnComponentAdded(AnimationComponent& component);
		// A frame event of the character's animation on a channel: footsteps,
		// the attack effect at a locator and "audiocue_" sounds, as the
		// component's definition enables them.
		void OnAnimationEvent(AnimationComponent& component, const std::string& name, uint32_t channel);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void StepComponent(AnimationComponent& component);
		void Touched(AnimationComponent& component);
		void Footstep(AnimationComponent& component, bool left);
		void AttackEffect(AnimationComponent& component, uint32_t channel);

		std::vector<EventConnection> connections_;
	};
}
