#include "Game/Simulators/Presentation/AnimationSimulator.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Shared/StringTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <string>

namespace vek
{
	namespace
	{
		using StateData = AnimationDefinition::AnimationStateData;

		CharacterAnimation* PlayerOf(const AnimationComponent& component)
		{
			const auto* character = component.GetSiblingComponent<RigidCharacterComponent>();
			if (!character || !character->character)
				return nullptr;
			return character->character->animation.get();
		}

		uint32_t ChannelOf(const StateData& state, const AnimationDefinition& definition)
		{
			return static_cast<uint32_t>(state.channel < 0 ? definition.defaultChannel : state.channel);
		}

		std::vector<mapped_const_string_ref> Bones(const StateData& state, const AnimationDefinition& definition)
		{
			const mapped_const_string_ref& text = state.bones.empty() ? definition.defaultBones : state.bones;
			std::vector<std::string> names;
			SplitStringInto(names, text.ToStdString(), ",;|");
			std::vector<mapped_const_string_ref> bones;
			for (const std::string& name : names)
				bones.push_back(InternString(name.c_str()));
			return bones;
		}

		bool SameTag(const mapped_const_string_ref& before, const mapped_const_string_ref& now)
		{
			return !before.empty() && before == now;
		}

		void AddOnce(std::vector<mapped_const_string_ref>& names, const mapped_const_string_ref& name)
		{
			if (std::find(names.begin(), names.end(), name) == names.end())
				names.push_back(name);
		}

		// Where the body's speed lies between the state's two speeds, 0 to 1.
		// Equal speeds (or a maximum below the minimum) make a step at the
		// maximum rather than a division by zero.
		float SpeedShare(float speed, const StateData& state)
		{
			if (state.maxSpeed <= state.minSpeed)
				return speed >= state.maxSpeed ? 1.0f : 0.0f;
			return std::clamp((speed - state.minSpeed) / (state.maxSpeed - state.minSpeed), 0.0f, 1.0f);
		}
	}

	AnimationSimulator::AnimationSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<AnimationComponent>().added.Connect(
			CastedEntityEvent<AnimationComponent>::Call(*this, &AnimationSimulator::OnComponentAdded)));
	}

	void AnimationSimulator::OnComponentAdded(AnimationComponent& component)
	{
		component.stateMachines.clear();
		if (!component.definition)
		{
			component.savedStates.clear();
			return;
		}
		const mapped_const_string_ref start = InternString("start");
		const auto& animations = component.definition->animations;
		for (size_t i = 0; i < animations.size(); ++i)
		{
			// The table logs a missing name; its slot stays empty.
			const auto& table = DefinitionTable<AnimationDefinition>::Instance();
			const int32_t index = table.GetIndex(animations[i]);
			if (index < 0)
			{
				component.stateMachines.push_back(nullptr);
				continue;
			}
			auto machine = std::make_shared<AnimationComponent::StateMachine>(table.At(index).machine);
			// Saved states go to the machines by position. A state the machine
			// lacks, or inputs of another count, start it afresh; the state
			// found is kept then. An empty name is a slot that had no machine
			// when it was saved: nothing to restore.
			bool restored = false;
			if (i < component.savedStates.size() && !component.savedStates[i].stateName.empty())
			{
				const AnimationComponent::SavedStateMachine& saved = component.savedStates[i];
				restored = machine->SetState(saved.stateName) && machine->SetInputs(saved.inputs);
			}
			if (!restored)
				machine->TriggerInput(start);
			component.stateMachines.push_back(std::move(machine));
		}
		component.savedStates.clear();
	}

	ComponentListHandle AnimationSimulator::CollectComponents() const
	{
		return ComponentList::Filter<AnimationComponent>(world.levelState.updateList);
	}

	void AnimationSimulator::Update()
	{
		const ComponentListHandle components = CollectComponents();
		for (const ComponentList::Entry& entry : *components)
			StepComponent(entry.Get<AnimationComponent>());
	}

	void AnimationSimulator::Touched(AnimationComponent& component)
	{
		if (auto* character = component.GetSiblingComponent<RigidCharacterComponent>())
			character->needsUpdate = true;
		if (component.definition && component.definition->forceUpdateOnAnimationInput && component.owner)
			collection.GetEntitySimulator().ForceUpdate(*component.owner);
	}

	void AnimationSimulator::SetEntityInput(EntityId entity, mapped_const_string_ref input, bool value)
	{
		if (auto* component = world.levelState.entitySystem.GetComponent<AnimationComponent>(entity))
			SetInput(input, value, *component);
	}

	void AnimationSimulator::SetInput(mapped_const_string_ref input, bool value, AnimationComponent& component)
	{
		if (component.stateMachines.empty())
		{
			auto& pending = component.pendingSetInputs;
			if (value)
				AddOnce(pending, input);
			else
				pending.erase(std::remove(pending.begin(), pending.end(), input), pending.end());
			return;
		}
		for (const auto& machine : component.stateMachines)
			if (machine)
				machine->SetInput(input, value);
		Touched(component);
	}

	void AnimationSimulator::TriggerEntityInput(EntityId entity, mapped_const_string_ref input)
	{
		if (auto* component = world.levelState.entitySystem.GetComponent<AnimationComponent>(entity))
			TriggerInput(*component, input);
	}

	void AnimationSimulator::TriggerInput(AnimationComponent& component, mapped_const_string_ref input)
	{
		if (component.stateMachines.empty())
		{
			AddOnce(component.pendingTriggers, input);
			return;
		}
		for (const auto& machine : component.stateMachines)
			if (machine)
				machine->TriggerInput(input);
		Touched(component);
	}

	bool AnimationSimulator::IsTriggerInput(const AnimationComponent& component, mapped_const_string_ref input) const
	{
		return std::any_of(component.stateMachines.begin(), component.stateMachines.end(),
			[&](const auto& machine) { return machine && machine->GetDefinition().IsTrigger(input); });
	}

	void AnimationSimulator::StepComponent(AnimationComponent& component)
	{
		if (component.stateMachines.empty())
			return;
		if (component.owner && component.owner->scriptFlag && collection.IsInCutscene())
			return;

		for (const mapped_const_string_ref& input : std::vector(component.pendingSetInputs))
			SetInput(input, true, component);
		for (const mapped_const_string_ref& input : std::vector(component.pendingTriggers))
			TriggerInput(component, input);
		component.pendingSetInputs.clear();
		component.pendingTriggers.clear();

		CharacterAnimation* player = PlayerOf(component);
		for (size_t i = 0; i < component.stateMachines.size(); ++i)
		{
			AnimationComponent::StateMachine* machine = component.stateMachines[i].get();
			if (!machine)
				continue;
			const AnimationDefinition* definition =
				DefinitionTable<AnimationDefinition>::Instance().Find(component.definition->animations[i]);
			if (!definition)
				continue;

			// States live in the definition, so the reference outlives changes.
			const HFSMStateDefinition<StateData>& previous = machine->GetCurrentState();
			const int result = machine->Update();
			bool entered = result == AnimationComponent::StateMachine::Changed ||
				(result == AnimationComponent::StateMachine::Reentered && previous.data.allowRestart);
			if (!entered && !previous.data.nextState.empty())
			{
				const uint32_t channel = ChannelOf(previous.data, *definition);
				if (!player || player->IsLayerFinished(channel, false))
				{
					machine->SetState(previous.data.nextState);
					machine->Update();
					entered = true;
				}
			}

			const HFSMStateDefinition<StateData>& current = machine->GetCurrentState();
			const StateData& state = current.data;
			if (entered || !component.animationStarted)
			{
				if (state.clearInputs)
					machine->ClearInputs();
				const uint32_t channel = ChannelOf(state, *definition);
				if (!state.removeAnimation)
				{
					CharacterAnimation::PlayParameters play;
					play.layer = channel;
					play.animation = state.animation.empty() ? current.name : state.animation;
					play.fallbackAnimation = state.fallbackAnimation;
					play.mode = state.playbackMode;
					play.startTime = state.playbackTime;
					// The first animation of a component cuts in.
					if (previous.data.overrideNextFadeIn >= 0.0f)
						play.fadeInTime = previous.data.overrideNextFadeIn;
					else
						play.fadeInTime = component.animationStarted ? state.fadeIn : 0.0f;
					play.fadeMethod = state.fadeInMethod;
					play.weight = state.alpha;
					play.speed = state.timeScale;
					play.bones = Bones(state, *definition);
					const bool playing = player && !player->IsLayerFinished(channel, true);
					play.matchTime = playing && SameTag(previous.data.matchPlaybackTag, state.matchPlaybackTag);
					if (player)
					{
						if (playing && SameTag(previous.data.swapTag, state.swapTag))
							player->Modify(play, CharacterAnimation::ModifyAnimation);
						else
							player->Play(play);
					}
				}
				else if (player)
					player->StopAnimation({channel, state.fadeIn}, CharacterAnimation::FadeOut);
				component.animationStarted = true;
			}

			if (state.maxSpeed > 0.0f && player)
			{
				if (const auto* physics = component.GetSiblingComponent<PhysicsComponent>())
				{
					const fpVector2 velocity = physics->motion.velocity;
					const float t = SpeedShare(velocity.Length(), state);
					float factor = (state.maxFactor - state.minFactor) * t + state.minFactor;
					if (state.allowReverse && ((velocity.x < 0.0f) != (velocity.y > 0.0f)))
						factor = -factor;
					CharacterAnimation::PlayParameters speed;
					speed.layer = 0;
					speed.weight = 1.0f;
					speed.speed = factor;
					player->Modify(speed, CharacterAnimation::ModifySpeed);
				}
			}
		}
	}
}
