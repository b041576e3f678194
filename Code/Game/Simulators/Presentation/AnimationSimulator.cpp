/*
 * Turns named inputs into played animations and animation frame events into sounds and effects.
 * Inputs go to a component's state machines, or are parked while it has none; StepComponent
 * replays the parked ones, advances each machine and translates the state it ends in into play,
 * modify or stop calls on the character's layers. Machine i, animation name i and saved state i
 * belong together, so these lists are matched by position. Playback also feeds back: a finished
 * layer moves a state on to its next one, and frame events return through OnAnimationEvent.
 */
#include "Game/Simulators/Presentation/AnimationSimulator.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/CharacterAnimation.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LadderComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/LadderComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace vek
{
	namespace
	{
		using StateData = AnimationDefinition::AnimationStateData;

		// Null when the entity has no rigid character or its character is not there. Callers take
		// null as nothing to play on, and the machines still run. The pointer is borrowed from the
		// character and must not be kept.
		CharacterAnimation* PlayerOf(const AnimationComponent& component)
		{
			const auto* character = component.GetSiblingComponent<RigidCharacterComponent>();
			if (!character || !character->character)
				return nullptr;
			return character->character->animation.get();
		}

		// A negative channel defers to the definition: with a default of 1, a state's -1 becomes 1
		// while its 0 stays 0.
		uint32_t ChannelOf(const StateData& state, const AnimationDefinition& definition)
		{
			return static_cast<uint32_t>(state.channel < 0 ? definition.defaultChannel : state.channel);
		}

		std::vector<mapped_const_string_ref> Bones(const StateData& state, const AnimationDefinition& definition)
		{
			// The state's own bone list replaces the default list; the two are not merged.
			const mapped_const_string_ref& text = state.bones.empty() ? definition.defaultBones : state.bones;
			std::vector<std::string> names;
			SplitStringInto(names, text.ToStdString(), ",;|");
			std::vector<mapped_const_string_ref> bones;
			for (const std::string& name : names)
				bones.push_back(InternString(name.c_str()));
			return bones;
		}

		// Two empty tags do not count as the same. Otherwise every change between untagged states
		// would be treated as a tagged swap or a time match.
		bool SameTag(const mapped_const_string_ref& before, const mapped_const_string_ref& now)
		{
			return !before.empty() && before == now;
		}

		// A repeated name keeps its first place, so parked inputs are replayed in the order in
		// which they first arrived.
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
			// The divisor is above zero here because of the check before it. With speeds 2 to 6, a
			// body at 3 gives 0.25 and one at 8 is clamped to 1.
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
		// Starting from an empty list keeps machine i on animation i even if the component is
		// announced again.
		component.stateMachines.clear();
		if (!component.definition)
		{
			// With no animations there is nothing to restore into. The machine list stays empty,
			// so later inputs are parked and StepComponent returns at once.
			component.savedStates.clear();
			return;
		}
		const mapped_const_string_ref start = InternString("start");
		const auto& animations = component.definition->animations;
		for (size_t i = 0; i < animations.size(); ++i)
		{
			// A missing definition leaves its slot empty; the others work.
			const AnimationDefinition* found = DefinitionTable<AnimationDefinition>::Instance().Find(animations[i]);
			if (!found)
			{
				VEK_LOG_ERROR("Missing animation definition: " << animations[i].ToStdString());
				// The null keeps later positions right: if the second of three names is missing,
				// the third machine still sits at index 2, where StepComponent reads
				// animations[2].
				component.stateMachines.push_back(nullptr);
				continue;
			}
			auto machine = MakePooledShared<AnimationComponent::StateMachine>(found->machine);
			// Saved states go to the machines by position. A state the machine
			// lacks, or inputs of another count, start it afresh; the state
			// found is kept then. An empty name is a slot that had no machine
			// when it was saved: nothing to restore.
			bool restored = false;
			if (i < component.savedStates.size() && !component.savedStates[i].stateName.empty())
			{
				const AnimationComponent::SavedStateMachine& saved = component.savedStates[i];
				// The state goes first; if the machine refuses it, the inputs are not tried.
				restored = machine->SetState(saved.stateName) && machine->SetInputs(saved.inputs);
			}
			if (!restored)
				machine->TriggerInput(start);
			component.stateMachines.push_back(std::move(machine));
		}
		// Saved states serve once. Left in place, they would put the machines back into old states
		// if the component were announced again.
		component.savedStates.clear();
		component.savedStates.shrink_to_fit();

		// Without a character there is nothing to raise events; the callback
		// holds the component, which its table keeps at one address.
		const AnimationComponentDefinition& definition = *component.definition;
		auto* character = component.GetSiblingComponent<RigidCharacterComponent>();
		if ((definition.enableFootstepEffects || definition.enableAudioCues) && character)
		{
			AnimationComponent* target = &component;
			collection.GetRigidCharacterSimulator().SetAnimationEventCallback(*character,
				[this, target](mapped_const_string_ref label, uint32_t layer) {
					OnAnimationEvent(*target, label.ToStdString(), layer);
				});
		}
	}

	bool AnimationSimulator::IsIdle(const AnimationComponent& component) const
	{
		const mapped_const_string_ref idle = InternString("Idle");
		// An empty slot counts as idle, so a missing definition cannot keep the whole component
		// from being idle.
		return std::all_of(component.stateMachines.begin(), component.stateMachines.end(),
			[&](const auto& machine) { return !machine || machine->GetCurrentState().name == idle; });
	}

	bool AnimationSimulator::IsAnimationFinished(AnimationComponent& component)
	{
		const CharacterAnimation* player = PlayerOf(component);
		// Only layer 0 is asked; an animation running on another channel does not delay the
		// answer.
		return !player || player->IsLayerFinished(0, true);
	}

	void AnimationSimulator::OnAnimationEvent(AnimationComponent& component, const std::string& name, uint32_t channel)
	{
		// Footstep and AttackEffect dereference the definition and the owner without a check of
		// their own, so both must be known here.
		if (!component.definition || !component.owner)
			return;
		const AnimationComponentDefinition& definition = *component.definition;
		// An event is used by one branch at most. With footsteps switched off, a step name is not
		// swallowed here and can still match the attack marker below.
		if (definition.enableFootstepEffects && (name == "stepL" || name == "stepR"))
		{
			Footstep(component, name == "stepL");
			return;
		}
		// The emptiness test keeps an unset marker from matching an event without a name.
		if (!definition.attackEffectFrameMarker.empty() && name == definition.attackEffectFrameMarker.ToStdString())
		{
			AttackEffect(component, channel);
			return;
		}
		static constexpr std::string_view CuePrefix = "audiocue_";
		// Compares just the first nine characters, so a shorter name fails the test. The rest is
		// the cue: "audiocue_hit" asks for "hit".
		if (definition.enableAudioCues && name.compare(0, CuePrefix.size(), CuePrefix) == 0)
		{
			LevelState::AudioRequest request;
			request.cue = InternString(name.substr(CuePrefix.size()).c_str());
			request.position = component.owner->position;
			world.levelState.QueueAudioRequest(request);
		}
	}

	// Ends in silence, a ladder sound or a ground effect at the foot. The ladder test has to stay
	// ahead of the resting test, which would otherwise end the call for a climber whose body is
	// not resting.
	void AnimationSimulator::Footstep(AnimationComponent& component, bool left)
	{
		const AnimationComponentDefinition& definition = *component.definition;
		Entity& entity = *component.owner;
		LevelState& level = world.levelState;
		const auto* physics = component.GetSiblingComponent<PhysicsComponent>();
		// An entity without a physics component passes this test and the resting test below.
		if (!definition.footstepEffectsInLiquids && physics && physics->liquid != 0)
			return;

		if (const auto* movement = component.GetSiblingComponent<PlayerMovementComponent>())
		{
			if (const auto* ladder = level.entitySystem.GetComponent<LadderComponent>(movement->ladder))
			{
				if (ladder->definition && !ladder->definition->climbSound.empty())
				{
					LevelState::AudioRequest request;
					request.cue = ladder->definition->climbSound;
					request.position = entity.position;
					level.QueueAudioRequest(request);
				}
				// A ladder ends the step even when it has no climb sound, so no ground effect
				// plays while climbing.
				return;
			}
		}
		// A walk cycle can keep running while the body is in the air; its steps then touch
		// nothing.
		if (physics && !physics->resting)
			return;
		// The probe needs a posed character; one that failed to load has no feet.
		const auto* character = component.GetSiblingComponent<RigidCharacterComponent>();
		if (!character || !character->character)
			return;

		const mapped_const_string_ref bone = left ? definition.leftFootBone : definition.rightFootBone;
		const fpMatrix34 transform = collection.GetRigidCharacterSimulator().GetBoneTransform(*character, bone);
		const fpVector2 foot{transform.t[0], transform.t[1]};
		// The ground just below the foot (y grows downward).
		const mapped_const_string_ref material = collection.GetLevelSimulator().GetMaterialAt({foot.x, foot.y + 25.0f});
		// No material at the probed point, 25 units under the foot, means no ground there. The
		// quake sits behind this exit too, so only a step that found ground can shake.
		if (material.empty())
			return;
		const mapped_const_string_ref theme = level.currentLevel ? level.currentLevel->theme : mapped_const_string_ref{};
		const mapped_const_string_ref own =
			physics && physics->definition ? physics->definition->material : mapped_const_string_ref{};
		collection.GetEffectSimulator().PlayContactEffect(theme, material, own, foot);
		if (!definition.footstepQuake.empty())
			collection.GetEarthquakeSimulator().TriggerEarthquake(definition.footstepQuake, 1.0f, foot);
	}

	// Spawns the weapon's effect entity at a locator of the character, ties its effects to that
	// locator and turns them along the locator's x axis.
	void AnimationSimulator::AttackEffect(AnimationComponent& component, uint32_t channel)
	{
		// The same marker raised by an animation on any other channel does nothing.
		if (channel != 1)
			return;
		const AnimationComponentDefinition& definition = *component.definition;
		Entity& entity = *component.owner;
		auto* attack = component.GetSiblingComponent<AttackComponent>();
		if (!attack)
			return;
		const WeaponDefinition* weapon = attack->FindOwnWeapon(definition.attackEffectWeapon);
		if (!weapon || weapon->attackAnimationEffect.empty())
			return;

		const auto* character = component.GetSiblingComponent<RigidCharacterComponent>();
		const RigidCharacterDefinition* characterDefinition =
			character && character->character ? character->character->GetDefinition().get() : nullptr;
		// The name is looked up in the character's definition first, so a transform is requested
		// only for a locator the character has. An unset name or an absent character ends in the
		// warning as well.
		const bool found = !definition.attackEffectLocator.empty() && characterDefinition &&
			std::any_of(characterDefinition->locators.begin(), characterDefinition->locators.end(),
				[&](const RigidCharacterDefinition::Locator& locator) {
					return locator.name == definition.attackEffectLocator;
				});
		if (!found)
		{
			VEK_LOG_WARNING("Missing locator \"" << definition.attackEffectLocator.ToStdString()
												<< "\" in animation: "
												<< (entity.definition ? entity.definition->name.ToStdString() : std::string()));
			return;
		}

		const fpMatrix34 transform =
			collection.GetRigidCharacterSimulator().GetLocatorTransform(entity.id, definition.attackEffectLocator);
		const fpVector2 position{transform.t[0], transform.t[1]};
		const fpVector2 axis{transform.x[0], transform.x[1]};
		Entity* spawned =
			collection.GetBirthSimulator().SpawnEntity(weapon->attackAnimationEffect, position, {1.0f, 0.0f});
		if (!spawned)
			return;
		auto* effects = spawned->GetComponentIfPresent<EffectComponent>();
		// A spawned entity without an effect component is left where it was born; there is nothing
		// to attach or turn.
		if (!effects)
			return;
		collection.GetEffectSimulator().FollowLocator(*effects, entity.id, definition.attackEffectLocator);
		const float angle = GetAngle(axis);
		for (EffectEntry& effect : effects->effects)
			if (effect.effect)
				effect.effect->SetRotation(angle);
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

	// Called once inputs have reached the machines, not when they are parked. Update steps only
	// entities on the update list, so an input to another entity would otherwise wait until it is
	// listed again; a definition can ask for a forced update instead.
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
			// Only true values are parked, and false is kept as absence: true followed by false
			// leaves nothing to replay, and true twice leaves one entry.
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
			// Several triggers of one name before the machines exist become a single trigger at
			// the first step.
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

	// Replays parked inputs, advances each machine, then passes the resulting state to the
	// character. Without a character the machines still advance, and a state with a next state
	// moves on at once because no animation has to end.
	void AnimationSimulator::StepComponent(AnimationComponent& component)
	{
		if (component.stateMachines.empty())
			return;
		// Leaving before the lists are cleared keeps parked inputs waiting until the cutscene is
		// over.
		if (component.owner && component.owner->scriptFlag && collection.IsInCutscene())
			return;

		// The loops run over copies, which live until the loop ends, because SetInput and
		// TriggerInput can themselves change the parked lists.
		for (const mapped_const_string_ref& input : std::vector(component.pendingSetInputs))
			SetInput(input, true, component);
		// Triggers come second so that they meet machines whose set inputs already hold their
		// parked values.
		for (const mapped_const_string_ref& input : std::vector(component.pendingTriggers))
			TriggerInput(component, input);
		// Without this the same inputs would be applied again at every step.
		component.pendingSetInputs.clear();
		component.pendingTriggers.clear();

		CharacterAnimation* player = PlayerOf(component);
		for (size_t i = 0; i < component.stateMachines.size(); ++i)
		{
			AnimationComponent::StateMachine* machine = component.stateMachines[i].get();
			if (!machine)
				continue;
			// The component's definition is read unchecked because OnComponentAdded builds
			// machines only when there is one.
			const AnimationDefinition* definition =
				DefinitionTable<AnimationDefinition>::Instance().Find(component.definition->animations[i]);
			if (!definition)
				continue;

			// States live in the definition, so the reference outlives changes.
			const HFSMStateDefinition<StateData>& previous = machine->GetCurrentState();
			const int result = machine->Update();
			// Coming back to the same state restarts its animation only when the state allows it;
			// otherwise the running animation goes on undisturbed.
			bool entered = result == AnimationComponent::StateMachine::Changed ||
				(result == AnimationComponent::StateMachine::Reentered && previous.data.allowRestart);
			// A change made by the inputs wins over the automatic move: the next state is
			// considered only when the update entered nothing.
			if (!entered && !previous.data.nextState.empty())
			{
				const uint32_t channel = ChannelOf(previous.data, *definition);
				// It is the old state's channel that must have played out, not the channel of the
				// state to come.
				if (!player || player->IsLayerFinished(channel, false))
				{
					machine->SetState(previous.data.nextState);
					// The new state gets its own update within this step. Should that move the
					// machine on again, only the state it ends in is played, since current is read
					// afterwards.
					machine->Update();
					entered = true;
				}
			}

			const HFSMStateDefinition<StateData>& current = machine->GetCurrentState();
			const StateData& state = current.data;
			// A machine restored from a save may report no change on its first update; the flag
			// lets the component's first animation start all the same.
			if (entered || !component.animationStarted)
			{
				// Inputs that led here would otherwise remain set and could drive the next
				// transition as well.
				if (state.clearInputs)
					machine->ClearInputs();
				const uint32_t channel = ChannelOf(state, *definition);
				if (!state.removeAnimation)
				{
					// For the fade-in time, the state being left has the first say: its override
					// of 0.2 beats a fadeIn of 0.5 in the new state, an override of 0 cuts, and a
					// negative one means no override.
					CharacterAnimation::PlayParameters play;
					play.layer = channel;
					// A state without an animation name plays the one named like itself, so a
					// state "Walk" plays "Walk".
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
					// Asks about the layer the new state is going to use. Time matching and
					// swapping both need something still playing there; on a finished layer the
					// animation is started normally.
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
				// Set even if the state removed its animation or there was no character, so a
				// later entry uses its state's own fade time.
				component.animationStarted = true;
			}

			// Runs at every step and not only on entering a state, because the body's speed
			// changes in between. A maxSpeed of 0 switches the scaling off.
			if (state.maxSpeed > 0.0f && player)
			{
				if (const auto* physics = component.GetSiblingComponent<PhysicsComponent>())
				{
					const fpVector2 velocity = physics->motion.velocity;
					const float t = SpeedShare(velocity.Length(), state);
					// With factors 0.5 to 1.5, a share of 0.25 plays at 0.75 of normal speed.
					float factor = (state.maxFactor - state.minFactor) * t + state.minFactor;
					// The sign depends on both axes: velocity (-3, 0) and (0, 2) play backward,
					// while (3, 0), (-3, 2) and a body at rest play forward.
					if (state.allowReverse && ((velocity.x < 0.0f) != (velocity.y > 0.0f)))
						factor = -factor;
					CharacterAnimation::PlayParameters speed;
					// The factor goes to layer 0, whichever channel the state itself plays on.
					speed.layer = 0;
					speed.weight = 1.0f;
					speed.speed = factor;
					player->Modify(speed, CharacterAnimation::ModifySpeed);
				}
			}
		}
	}
}
