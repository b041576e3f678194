/*
 * Runs the particle effects that hang on entities and spawns the effect entities that materials
 * name for steps, slides, landings, hits and destruction. A new component has its effects created
 * and placed at once; after that Update moves the owners of attached components in the simulation
 * step, while UpdateFrame places the effects from interpolated positions and fades them by fog and
 * lamp light. A component whose effects have finished can give up its hold on the entity, which is
 * removed when no other component holds it. The material calls look up a definition, pick an
 * effect name and pass it to Spawn, some adding a sound or rumble request.
 */
#include "Game/Simulators/Presentation/EffectSimulator.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float TwoPi = 6.2831855f;
		// Any removal cause other than 0 makes Update stop following an entity.
		constexpr int32_t Dying = 2;

		float LightUpSpeed()
		{
			// Without loaded constants the speed is the default of a fresh Constants object.
			return Constants::Current ? Constants::Current->lightUpSpeed : Constants{}.lightUpSpeed;
		}

		const MaterialDefinition* FindMaterial(mapped_const_string_ref name)
		{
			return DefinitionTable<MaterialDefinition>::Instance().Find(name);
		}

		fpVector2 CentreOf(const Entity& entity)
		{
			// The bounds are relative to the position: position 100 with bounds.x -10 and width 20
			// has its centre at 100.
			return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}
	}

	EffectSimulator::EffectSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Without an asset handler particles_ stays empty.
		if (world.assetHandler)
			particles_ = std::make_shared<ParticleManager>(*world.assetHandler, ParticleManager::DefaultSetName);
		connections_.push_back(world.levelState.entitySystem.GetSlot<EffectComponent>().added.Connect(
			CastedEntityEvent<EffectComponent>::Call(*this, &EffectSimulator::OnEffectComponentAdded)));
	}

	EffectSimulator::~EffectSimulator() = default;

	void EffectSimulator::OnEffectComponentAdded(EffectComponent& component)
	{
		if (!component.definition)
			return;
		const EffectComponentDefinition& definition = *component.definition;
		// Room for all entries is taken once; entries without a definition are skipped and leave
		// part of it unused.
		component.effects.reserve(definition.particleEffects.size());
		for (const EffectComponentDefinition::ParticleEffectEntry& entry : definition.particleEffects)
			if (entry.definition)
				CreateComponentEffect(component, *entry.definition, entry.depth);
		// Stand-alone effects do not need the entity, so its hold is given up as soon as they
		// exist.
		if (definition.particlesStandAlone)
			ReleaseComponent(component);
		else if (definition.particlesAlwaysUpdate && component.owner)
		{
			std::vector<EntityId>& always = world.levelState.alwaysUpdateIds;
			// The id is entered once at most, since UpdateComponent takes out a single entry when
			// the effects end.
			if (std::find(always.begin(), always.end(), component.owner->id) == always.end())
				always.push_back(component.owner->id);
		}
	}

	void EffectSimulator::CreateComponentEffect(
		EffectComponent& component, const ParticleEffectDefinition& particle, float depth)
	{
		// Without a particle handler the component simply ends up with no effects.
		WorldParticleHandler* handler = world.levelState.particles.get();
		if (handler == nullptr)
			return;
		const EffectComponentDefinition& definition = *component.definition;
		ParticleEffectRequest request;
		request.name = particle.name;
		request.standAlone = definition.particlesStandAlone;
		request.alwaysUpdate = definition.particlesAlwaysUpdate;
		request.alwaysVisible = definition.particlesAlwaysVisible;
		request.visibleThroughHiddenMask = definition.visibleThroughHiddenMask;
		std::shared_ptr<ParticleEffect> effect = handler->CreateEffect(request);
		if (!effect)
			return;
		effect->SetDirection({0.0f, 1.0f});
		effect->SetDepth(depth);
		// Placed at creation, so the effect does not wait for the next UpdateFrame to get its
		// position. There is no interpolated frame yet, so the owner's own position and direction
		// serve.
		if (component.owner)
			PlaceEffect(*effect, particle, component, {component.owner->position, component.owner->direction});
		// Effects that need the lamp start dark and fade in once lit; the others start at full
		// intensity.
		const float intensity = definition.requireLamp ? 0.0f : 1.0f;
		if (definition.requireLamp)
			effect->SetAlpha(0.0f);
		// A stand-alone effect is the handler's alone and lives until it ends.
		if (!definition.particlesStandAlone)
			component.effects.push_back({&particle, std::move(effect), intensity});
	}

	// Each bit in keepAlive is one component's hold on the entity. Clearing this one removes the
	// entity only if it was the last, so an entity with another holder lives on without its
	// effects.
	void EffectSimulator::ReleaseComponent(EffectComponent& component)
	{
		Entity* entity = component.owner;
		if (entity == nullptr)
			return;
		const int32_t bit = EffectComponent::ComponentTypeIndex;
		// A second release finds the bit gone and must not remove it again.
		if (!entity->keepAlive.Test(bit))
			return;
		entity->keepAlive.Reset(bit);
		if (entity->keepAlive.None())
		{
			// Set before the removal, so the cause is already there when RemoveEntity runs.
			entity->removalCause = Dying;
			world.levelState.entitySystem.RemoveEntity(entity->id);
		}
	}

	// Picks one of three orientations, the first that applies: the locator of an attached
	// character, the owner's left or right facing with flip, or the angle of the frame's
	// direction. The position comes from the frame in all three.
	void EffectSimulator::PlaceEffect(ParticleEffect& effect, const ParticleEffectDefinition& particle,
		const EffectComponent& component, const InterpolatedEntityFrame& frame) const
	{
		effect.SetPosition(frame.position);
		if (component.attachedEntity != 0 && !component.attachLocator.empty())
		{
			const fpMatrix34 m = collection.GetRigidCharacterSimulator().GetLocatorTransform(
				component.attachedEntity, component.attachLocator);
			if (!particle.ignoreRotation)
			{
				// The angle of the locator's x axis, brought from atan2's -pi to pi into 0 to 2
				// pi: an axis of (0, -1) gives -pi/2 and becomes 3 pi/2.
				float rotation = std::atan2(m.x[1], m.x[0]);
				if (rotation < 0.0f)
					rotation += TwoPi;
				effect.SetRotation(rotation);
			}
			// A negative determinant means the axes are mirrored: x (-1, 0) with y (0, 1) gives
			// -1.
			if (!particle.dontMirror)
				effect.SetMirrored(m.x[0] * m.y[1] - m.x[1] * m.y[0] < 0.0f);
			effect.SetFlipRotation(true);
			return;
		}
		if (component.flip)
		{
			if (!particle.dontMirror)
			{
				// Flip mode sets no rotation; facing left is shown by mirroring alone.
				effect.SetFlipRotation(false);
				effect.SetMirrored(component.owner && component.owner->direction.x < 0.0f);
			}
			return;
		}
		if (!particle.ignoreRotation)
			effect.SetRotation(std::atan2(frame.direction.y, frame.direction.x));
	}

	void EffectSimulator::FollowLocator(EffectComponent& component, EntityId entity, mapped_const_string_ref locator)
	{
		component.attachedEntity = entity;
		component.attachLocator = locator;
		if (!component.owner)
			return;
		// Existing effects are turned to the locator at once instead of at the next UpdateFrame.
		const InterpolatedEntityFrame frame{component.owner->position, component.owner->direction};
		for (EffectEntry& entry : component.effects)
			if (entry.effect && entry.effectDefinition)
				PlaceEffect(*entry.effect, *entry.effectDefinition, component, frame);
	}

	// Carries owners along with the entity they are attached to. It runs on simulation positions,
	// apart from UpdateFrame, which only places the particles.
	void EffectSimulator::Update()
	{
		LevelState& level = world.levelState;
		if (!level.updateList)
			return;
		const ComponentListHandle components = ComponentList::Filter<EffectComponent>(level.updateList);
		for (const ComponentList::Entry& entry : *components)
		{
			EffectComponent& component = entry.Get<EffectComponent>();
			// Components with a locator are left out here; PlaceEffect takes their orientation
			// from it.
			if (component.attachedEntity == 0 || !component.attachLocator.empty() || !component.owner)
				continue;
			const Entity* followed = level.entitySystem.GetComponent<Entity>(component.attachedEntity);
			// When the followed entity is gone or being removed, the owner stays where it was last
			// put.
			if (followed == nullptr || followed->removalCause != 0)
				continue;
			collection.GetEntitySimulator().SetPosition(*component.owner, CentreOf(*followed));
		}
	}

	void EffectSimulator::UpdateFrame(float frameTime, float interpolation)
	{
		LevelState& level = world.levelState;
		if (!level.updateList)
			return;
		const ComponentListHandle components = ComponentList::Filter<EffectComponent>(level.updateList);
		for (const ComponentList::Entry& entry : *components)
			UpdateComponent(entry.Get<EffectComponent>(), frameTime, interpolation);
	}

	float EffectSimulator::LampRadius() const
	{
		// No player, or a player without a lamp, lights nothing.
		const PlayerComponent* player = world.levelState.GetPlayerComponent();
		if (player == nullptr || player->light == nullptr || player->light->definition == nullptr)
			return 0.0f;
		// Half the scaled width: a size of 200 at radius 1 reaches 100.
		return player->light->definition->size.x * player->light->radius * 0.5f;
	}

	void EffectSimulator::UpdateComponent(EffectComponent& component, float dt, float alpha)
	{
		Entity* entity = component.owner;
		if (entity == nullptr || component.definition == nullptr)
			return;
		const EffectComponentDefinition& definition = *component.definition;
		LevelState& level = world.levelState;
		// Interpolated where the entity offers it, so effects move smoothly between simulation
		// steps.
		const InterpolatedEntityFrame frame = component.interpolatedEntity
			? component.interpolatedEntity->Interpolate(alpha)
			: InterpolatedEntityFrame{entity->position, entity->direction};

		// Two separate tests: an unrevealed tile hides just the effects marked hideInFoW, while a
		// fogged one hides the whole component unless visibleThroughHiddenMask is set.
		const bool fogged = level.IsTileUnrevealed(*entity);
		bool hiddenOrUnlit = false;
		if (!definition.visibleThroughHiddenMask && level.IsTileFogged(*entity))
			hiddenOrUnlit = true;
		else if (definition.requireLamp)
		{
			// An effect that needs the lamp is lit while its entity's position, not its centre,
			// lies within the lamp's radius of the player's centre.
			const float radius = LampRadius();
			const Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
			if (player == nullptr || radius <= 0.0f)
				hiddenOrUnlit = true;
			else
			{
				const fpVector2 centre = CentreOf(*player);
				const float dx = centre.x - entity->position.x;
				const float dy = centre.y - entity->position.y;
				hiddenOrUnlit = std::sqrt(dx * dx + dy * dy) > radius;
			}
		}

		// Intensity per second: at speed 2 and a frame of 0.1 seconds an effect gains 0.2, going
		// from dark to full in five frames.
		const float speed = LightUpSpeed();
		// Stays true when there is no usable effect at all, so destroyEntityOnEnd then applies
		// straight away.
		bool allFinished = true;
		for (EffectEntry& entry : component.effects)
		{
			if (!entry.effect || !entry.effectDefinition)
				continue;
			const bool visible = (!entry.effectDefinition->hideInFoW || !fogged) && !hiddenOrUnlit;
			// Every effect fades in, but only lamp effects fade out; the others go dark at once.
			if (visible)
				entry.intensity = std::min(1.0f, entry.intensity + speed * dt);
			else if (definition.requireLamp)
				entry.intensity = std::max(0.0f, entry.intensity - speed * dt);
			else
				entry.intensity = 0.0f;
			entry.effect->SetAlpha(entry.intensity);
			PlaceEffect(*entry.effect, *entry.effectDefinition, component, frame);
			if (!entry.effect->IsFinished())
				allFinished = false;
		}

		if (allFinished && definition.destroyEntityOnEnd)
		{
			component.effects.clear();
			// Copied first because ReleaseComponent may remove the entity; after that call only
			// the id is used.
			const EntityId id = entity->id;
			ReleaseComponent(component);
			std::vector<EntityId>& always = level.alwaysUpdateIds;
			if (const auto found = std::find(always.begin(), always.end(), id); found != always.end())
				always.erase(found);
		}
	}

	int32_t EffectSimulator::SetEffectsActive(Entity& entity, bool active)
	{
		EffectComponent* component = entity.GetComponentIfPresent<EffectComponent>();
		if (component == nullptr)
			return 0;
		// Stops or restarts emission without dropping the effects. The returned count covers all
		// entries, including any without an effect.
		for (EffectEntry& entry : component->effects)
			if (entry.effect)
				entry.effect->SetEmittersStopped(!active);
		return static_cast<int32_t>(component->effects.size());
	}

	int32_t EffectSimulator::SetEffectsActive(EntityId id, bool active)
	{
		Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(id);
		return entity ? SetEffectsActive(*entity, active) : 0;
	}

	int32_t EffectSimulator::SetEffectsColor(EffectComponent& component, const Color32& color)
	{
		for (EffectEntry& entry : component.effects)
			if (entry.effect)
				entry.effect->SetTint(color);
		return static_cast<int32_t>(component.effects.size());
	}

	void EffectSimulator::SetEffectsColorLevel(EffectComponent& component, uint8_t level)
	{
		// One value goes into all four channels, so a level of 128 scales the fourth along with
		// the colours.
		SetEffectsColor(component, Color32{level, level, level, level});
	}

	void EffectSimulator::Spawn(mapped_const_string_ref type, const fpVector2& position, const fpVector2& facing)
	{
		// An empty name means the material has no effect for the case, so callers can pass lookup
		// results on unchecked.
		if (type.empty())
			return;
		BirthSimulator& birth = collection.GetBirthSimulator();
		// FinishSpawn completes the creation and must follow it; a type that yields no entity is
		// passed over.
		if (Entity* entity = birth.CreateEntity(type, position, facing))
			birth.FinishSpawn(*entity);
	}

	void EffectSimulator::PlayContactEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
		mapped_const_string_ref otherMaterial, const fpVector2& position)
	{
		// An unknown material plays nothing. The facing is fixed to the right, as a contact has no
		// direction of its own.
		if (const MaterialDefinition* found = FindMaterial(material))
			Spawn(found->GetWalkEffect(theme, otherMaterial), position, {1.0f, 0.0f});
	}

	void EffectSimulator::PlaySlideEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
		mapped_const_string_ref otherMaterial, const fpVector2& point)
	{
		if (const MaterialDefinition* found = FindMaterial(material))
			Spawn(found->GetSlideEffect(theme, otherMaterial), point, {1.0f, 0.0f});
	}

	void EffectSimulator::PlayLandEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
		mapped_const_string_ref otherMaterial, bool hard, const fpVector2& position)
	{
		// The hard flag takes part in the lookup, so a material can name different effects for
		// soft and hard landings.
		if (const MaterialDefinition* found = FindMaterial(material))
			Spawn(found->GetLandEffect(theme, otherMaterial, hard), position, {1.0f, 0.0f});
	}

	void EffectSimulator::SpawnHitEffect(bool weak, mapped_const_string_ref theme, mapped_const_string_ref material,
		const DamageParameters& damage, const fpVector2& position, const fpVector2& direction)
	{
		const MaterialDefinition* found = FindMaterial(material);
		if (found == nullptr)
			return;
		const mapped_const_string_ref name = found->GetHitEffect(theme, damage.damageMaterialType, weak);
		if (name.empty())
			return;
		// The debris flies back the way the hit came from.
		fpVector2 facing{1.0f, 0.0f};
		const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
		// Reversed and brought to length 1: a hit along (3, 4) faces (-0.6, -0.8). A zero
		// direction keeps the facing to the right, which also avoids dividing by 0.
		if (length > 0.0f)
			facing = {-direction.x / length, -direction.y / length};
		Spawn(name, position, facing);
	}

	void EffectSimulator::PlayHitEffect(
		mapped_const_string_ref theme, mapped_const_string_ref material, bool weak, const DamageRequest& request)
	{
		const MaterialDefinition* found = FindMaterial(material);
		if (found == nullptr)
			return;
		SpawnHitEffect(weak, theme, material, request.damage, request.position, request.direction);
		// Looked up apart from the visual effect, so a material with a cue but no hit effect is
		// still heard.
		const mapped_const_string_ref cue = found->GetHitCue(theme, request.damage.damageMaterialType, weak);
		if (!cue.empty())
			world.levelState.QueueAudioRequest({cue, request.position, 1.0f, 1.0f, 1, 0});
	}

	void EffectSimulator::PlayTileHitEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
		bool weak, mapped_const_string_ref cue, float pitch, const TileDamageRequest& request)
	{
		// The cue comes from the caller, but an unknown material silences it along with the
		// effect.
		if (FindMaterial(material) == nullptr)
			return;
		SpawnHitEffect(weak, theme, material, request.damage, request.hitPosition, request.direction);
		if (!cue.empty())
			world.levelState.QueueAudioRequest({cue, request.hitPosition, 1.0f, pitch, 1, 0});
	}

	void EffectSimulator::PlayMaterialEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
		const fpVector2& position, bool withRumble)
	{
		const MaterialDefinition* found = FindMaterial(material);
		if (found == nullptr)
			return;
		Spawn(found->GetDestroyEffect(theme), position, {1.0f, 0.0f});
		const mapped_const_string_ref rumble = found->GetDestroyRumble(theme);
		// Does not depend on the destroy effect: a material that names just a rumble still queues
		// it at this position.
		if (withRumble && !rumble.empty())
			world.levelState.rumbleRequests.push_back({rumble, 1, position, 1.0f, 0.0f});
	}
}
