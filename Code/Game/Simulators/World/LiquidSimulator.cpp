/*
 * Drives foreground liquids from spawn to their last level and dresses liquid surfaces with
 * particle effects. Spawning files a state under the entity's id, StartMove gives that state a
 * start, a target and a duration, and each Update advances it and moves the body and its effects.
 * Update then compares the liquids in the level's updateList with those of the previous update,
 * creating effects for the listed ones and clearing them for those that left. World y grows
 * downwards here, so a higher surface has the smaller y.
 */
#include "Game/Simulators/World/LiquidSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ForegroundLiquidDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <cfloat>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		// A move of no speed ends at the next update.
		constexpr float InstantDuration = 0.00001f;

		bool FacesUp(const ForegroundLiquidDefinition* definition)
		{
			// Up is negative y; the limit of -0.9 lets a slightly tilted direction count as well.
			return definition && definition->direction.y < -0.9f;
		}

		const LiquidDefinition* TypeOf(const LiquidComponent& liquid)
		{
			if (!liquid.definition)
				return nullptr;
			// Looked up by name on each call; callers must expect null.
			return DefinitionTable<LiquidDefinition>::Instance().Find(liquid.definition->type);
		}

		// The program's generator; a fixed one of our own where there is none.
		Random& Draws()
		{
			static Random own;
			Random* global = GetGlobalRandom();
			return global ? *global : own;
		}
	}

	LiquidSimulator::LiquidSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<LiquidComponent>().added.Connect(
			CastedEntityEvent<LiquidComponent>::Call(*this, &LiquidSimulator::OnLiquidAdded)));
	}

	void LiquidSimulator::OnLiquidAdded(LiquidComponent& liquid)
	{
		CombineComponent* combine = liquid.combine;
		// The component found is stored in the liquid, which spares later users the lookup.
		if (!combine && liquid.owner)
			combine = liquid.combine = liquid.owner->GetComponentIfPresent<CombineComponent>();
		if (!combine || !combine->definition ||
			combine->definition->renderingMode != CombineComponentDefinition::RenderingModeType::Liquid)
			return;
		// A pool rebuilt from a snapshot keeps the phase it was saved with;
		// a new one would make its surface jump at every reload.
		constexpr int32_t Restored = 2;
		if (liquid.owner && liquid.owner->spawnState == Restored)
			return;
		// Drawn only after the returns above, so a restored pool or one not rendered as a liquid
		// does not advance the generator. The phase scales both axes alike: a draw of 0.25 gives
		// 25, and a speed of (2, 0) then an offset of (50, 0).
		const float phase = Draws().NextUnit() * 100.0f;
		const fpVector2 speed = combine->definition->textureMovementSpeed;
		combine->textureOffset = {speed.x * phase, speed.y * phase};
	}

	EntityId LiquidSimulator::SpawnForegroundLiquid(mapped_const_string_ref name, const fpVector2& position)
	{
		const ForegroundLiquidDefinition* definition =
			DefinitionTable<ForegroundLiquidDefinition>::Instance().Find(name);
		if (!definition)
			return 0;
		const LevelState& level = world.levelState;
		float layerWidth = 0.0f;
		float layerHeight = 0.0f;
		const auto& layers = level.level.layers;
		// Without a valid foreground layer both layer sizes stay 0 and the area is just two views
		// wide and high.
		if (level.level.foregroundIndex >= 0 && static_cast<std::size_t>(level.level.foregroundIndex) < layers.size())
		{
			layerWidth = static_cast<float>(layers[static_cast<std::size_t>(level.level.foregroundIndex)]->width);
			layerHeight = static_cast<float>(layers[static_cast<std::size_t>(level.level.foregroundIndex)]->height);
		}
		const float viewWidth = level.camera.visibleWorldRect.width;
		const float viewHeight = level.camera.visibleWorldRect.height;
		// The layer's size in world units plus two views. A layer of 50 tiles under a view 1920
		// wide gives 6000 + 3840 = 9840; started at x = -1920 it ends at 7920, one view beyond
		// either side of the level.
		fpRect area{position.x, position.y, TileSize * layerWidth + 2.0f * viewWidth,
			TileSize * layerHeight + 2.0f * viewHeight};
		if (FacesUp(definition))
			area.x = -viewWidth;
		return Spawn(name, area, true);
	}

	EntityId LiquidSimulator::SpawnForegroundLiquidInRect(mapped_const_string_ref name, const fpRect& rectangle)
	{
		return Spawn(name, rectangle, false);
	}

	EntityId LiquidSimulator::Spawn(mapped_const_string_ref name, const fpRect& area, bool fullLevel)
	{
		const ForegroundLiquidDefinition* definition =
			DefinitionTable<ForegroundLiquidDefinition>::Instance().Find(name);
		if (!definition)
			return 0;
		Entity* entity = collection.GetBirthSimulator().SpawnInArea(definition->entity, area);
		if (!entity)
			return 0;
		ForegroundLiquidState state;
		state.definition = definition;
		state.fullLevel = fullLevel;
		// The new state has a duration of 0, so the liquid counts as done until it is given its
		// first move.
		foregroundLiquids_.Insert(entity->id, state);
		if (fullLevel)
			entity->excludeFromSnapshot = true;
		return entity->id;
	}

	void LiquidSimulator::DrainForegroundLiquid(EntityId id, int32_t easing, float speed)
	{
		// No target means the bottom of the body.
		StartMove(id, easing, speed, nullptr);
	}

	void LiquidSimulator::MoveForegroundLiquidTo(EntityId id, const fpVector2& target, int32_t easing, float speed)
	{
		// Only the height matters; the target's x is ignored. StartMove reads the pointer during
		// the call and does not keep it.
		StartMove(id, easing, speed, &target.y);
	}

	void LiquidSimulator::StartMove(EntityId id, int32_t easing, float speed, const float* target)
	{
		// 0 is what a failed spawn returns, so a script may pass its result on unchecked.
		if (id == 0 || foregroundLiquids_.empty())
			return;
		const auto found = foregroundLiquids_.find(id);
		if (found == foregroundLiquids_.end())
			return;
		const Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(id);
		if (!entity)
			return;
		ForegroundLiquidState& state = found->second;
		state.speed = speed;
		state.easing = easing;
		if (FacesUp(state.definition))
		{
			// The lower edge in world units: a position of 1000 with bounds.y 0 and height 400
			// gives 1400.
			const float bottom = entity->position.y + entity->bounds.y + entity->bounds.height;
			// Starts from where the entity is now, so a new move given halfway through another one
			// continues without a jump.
			state.startLevel = entity->position.y;
			state.targetLevel = target ? *target : bottom;
			// Past the bottom the body would get a negative height.
			if (!state.fullLevel && state.targetLevel > bottom)
				state.targetLevel = bottom;
		}
		state.elapsed = 0.0f;
		// The distance is absolute, so rising and draining take equal time: from 1000 to 1400 at a
		// speed of 100 lasts 4 seconds. A target equal to the start gives 0, and the move is done
		// at once.
		if (speed > 0.0f)
			state.duration = std::fabs(state.startLevel - state.targetLevel) / speed;
		else
		{
			state.speed = 0.0f;
			// Must stay above 0: with a duration of 0 MoveSurface would return early and never put
			// the surface at its target.
			state.duration = InstantDuration;
		}
	}

	bool LiquidSimulator::IsMoving(EntityId id, const ForegroundLiquidState& state) const
	{
		return state.elapsed < state.duration && world.levelState.entitySystem.GetComponent<Entity>(id);
	}

	bool LiquidSimulator::IsForegroundLiquidDone(EntityId id) const
	{
		if (id == 0 || foregroundLiquids_.empty())
			return true;
		const auto found = foregroundLiquids_.find(id);
		return found == foregroundLiquids_.end() || !IsMoving(id, found->second);
	}

	bool LiquidSimulator::IsAnyForegroundLiquidMoving() const
	{
		for (const auto& [id, state] : foregroundLiquids_)
			if (IsMoving(id, state))
				return true;
		return false;
	}

	bool LiquidSimulator::IsAnyLiquidFlowing() const
	{
		constexpr float AtRest = 0.5f;
		for (const auto& [id, state] : foregroundLiquids_)
		{
			// Only a surface facing up is moved between levels; a state
			// never given a move has no level to reach.
			if (!FacesUp(state.definition) || state.duration <= 0.0f)
				continue;
			// Compares the real surface rather than the elapsed time, so a body that is not where
			// its move ends still counts as flowing.
			if (const Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(id))
				if (std::fabs(entity->position.y + entity->bounds.y - state.targetLevel) > AtRest)
					return true;
		}
		return false;
	}

	float LiquidSimulator::GetHighestSurfaceY() const
	{
		// FLT_MAX loses against any real surface, and the smallest y is the highest one.
		float highest = FLT_MAX;
		for (const auto& [id, state] : foregroundLiquids_)
			if (const Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(id))
				highest = std::fmin(highest, entity->position.y + entity->bounds.y);
		return highest;
	}

	float LiquidSimulator::GetTopSurface() const
	{
		float highest = FLT_MAX;
		EntitySystem& entities = world.levelState.entitySystem;
		// Takes all liquid components of the entity system, not just those in updateList, so
		// distant pools count too.
		const ComponentListHandle liquids = entities.GetAll<LiquidComponent>();
		for (const auto& entry : *liquids)
			if (const Entity* entity = entities.GetComponent<Entity>(entry.id))
				highest = std::fmin(highest, entity->position.y + entity->bounds.y);
		return highest;
	}

	const LiquidSimulator::ForegroundLiquidState* LiquidSimulator::FindForegroundLiquid(EntityId id) const
	{
		const auto found = foregroundLiquids_.find(id);
		return found == foregroundLiquids_.end() ? nullptr : &found->second;
	}

	void LiquidSimulator::Update(const UpdateContext& time)
	{
		// Moves run for all states, whether or not the liquid is in updateList, so a surface far
		// off screen still arrives on time.
		for (auto& [id, state] : foregroundLiquids_)
			MoveSurface(id, state, time.timeStep);

		LevelState& level = world.levelState;
		HashSetRH<EntityId>& current = currentLiquids_;
		current.clear();
		if (level.updateList)
		{
			const ComponentListHandle liquids = ComponentList::Filter<LiquidComponent>(level.updateList);
			for (const ComponentList::Entry& entry : *liquids)
			{
				current.Insert(entry.id);
				// Taking each listed id out of the previous set leaves there only the liquids that
				// dropped out. With 1, 2, 3 before and 2, 3, 4 now, only 1 remains and loses its
				// effects.
				seenLiquids_.erase(entry.id);
				EnsureSurfaceEffects(entry.Get<LiquidComponent>());
			}
		}
		// What is left of the last update's liquids has left the list.
		for (const EntityId id : seenLiquids_)
			if (LiquidComponent* liquid = level.entitySystem.GetComponent<LiquidComponent>(id))
				liquid->surfaceEffects.clear();
		// This update's set becomes the previous one; the leftovers swapped into currentLiquids_
		// are cleared at the next update.
		seenLiquids_.swap(current);
		previousCamera = level.camera.visibleWorldRect;
	}

	void LiquidSimulator::MoveSurface(EntityId id, ForegroundLiquidState& state, float step)
	{
		Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(id);
		if (!entity || !(state.elapsed < state.duration))
			return;
		state.elapsed += step;
		float surface;
		if (state.elapsed < state.duration)
		{
			const float t = state.elapsed / state.duration;
			// A kind outside the known range must not reach Interpolate. It yields 0, which holds
			// the start level until the move ends and then jumps to the target.
			const float e = state.easing >= 0 && state.easing < MathTools::InterpolationMethodCount
				? MathTools::Interpolate(static_cast<MathTools::InterpolationMethodEnum>(state.easing), t)
				: 0.0f;
			surface = (state.targetLevel - state.startLevel) * e + state.startLevel;
		}
		else
		{
			// Cut to the duration exactly, which makes IsMoving false and ends the work for this
			// state.
			state.elapsed = state.duration;
			surface = state.targetLevel;
		}

		if (FacesUp(state.definition))
			if (PhysicsComponent* physics = entity->GetComponentIfPresent<PhysicsComponent>();
				physics && physics->physicalObject)
			{
				PhysicsSimulator& simulator = collection.GetPhysicsSimulator();
				if (!state.fullLevel)
				{
					// The bottom edge stays where it was.
					fpRect bounds = entity->bounds;
					// The height shrinks by as much as the position sinks, and must be worked out
					// before SetPosition changes entity->position. From 1000 to 1200 a height of
					// 400 becomes 200, and the bottom remains at 1400.
					bounds.height -= surface - entity->position.y;
					simulator.SetBounds(bounds, *physics);
				}
				simulator.SetPosition(*physics, {entity->position.x, surface});
			}

		if (state.definition && std::fabs(state.definition->direction.y) > 0.9f)
			if (LiquidComponent* liquid = entity->GetComponentIfPresent<LiquidComponent>())
			{
				const LiquidDefinition* type = TypeOf(*liquid);
				const float offset = type ? type->surfaceEffectOffset : 0.0f;
				// Effects keep their x and follow the surface in height only.
				for (const std::shared_ptr<ParticleEffect>& effect : liquid->surfaceEffects)
					effect->SetPosition({effect->GetPosition().x, surface + offset});
			}
	}

	void LiquidSimulator::EnsureSurfaceEffects(LiquidComponent& liquid)
	{
		// Effects that exist are left alone, so calling this every update is cheap. If none could
		// be created the list stays empty and the next update tries again.
		if (!liquid.surfaceEffects.empty() || !liquid.owner)
			return;
		const LiquidDefinition* type = TypeOf(liquid);
		if (!type || type->surfaceParticleEffect.empty())
			return;
		WorldParticleHandler* particles = world.levelState.particles.get();
		if (!particles)
			return;
		const Entity& entity = *liquid.owner;
		const CombineComponent* combine = liquid.combine ? liquid.combine : entity.GetComponentIfPresent<CombineComponent>();
		const auto create = [&](const fpVector2& at) {
			std::shared_ptr<ParticleEffect> effect = particles->CreateEffect({type->surfaceParticleEffect});
			if (!effect)
				return;
			effect->SetPosition(at);
			liquid.surfaceEffects.push_back(std::move(effect));
		};
		// A region made of tiles gets one effect over each tile in the row of its origin tile,
		// centred on the tile. With the entity at x = 600 and the origin at column 2, column 4
		// gives 600 + 240 + 60 = 900.
		if (combine && !combine->boundsShape)
		{
			const iVector2 origin = combine->originTile;
			for (const iVector2& tile : combine->region.tiles)
				if (tile.y == origin.y)
					create({entity.position.x + static_cast<float>(tile.x - origin.x) * TileSize + TileSize / 2.0f,
						entity.position.y + static_cast<float>(tile.y - origin.y) * TileSize + type->surfaceEffectOffset});
		}
		else
		{
			// Adding half a tile before cutting rounds to the nearest number of tiles: a width of
			// 170 gives 1, and 180 gives 2. A body narrower than half a tile gets no effect.
			const float count = std::trunc((entity.bounds.width + TileSize / 2.0f) / TileSize);
			float x = entity.position.x + entity.bounds.x + TileSize / 2.0f;
			const float y = entity.position.y + entity.bounds.y + type->surfaceEffectOffset;
			// A body wider than any level is cut to what a level can show.
			const int32_t n = count > 0.0f ? static_cast<int32_t>(std::fmin(count, 100000.0f)) : 0;
			for (int32_t i = 0; i < n; ++i)
			{
				create({x, y});
				x += TileSize;
			}
		}
		// Restarted only after all of them have been created and placed.
		for (const std::shared_ptr<ParticleEffect>& effect : liquid.surfaceEffects)
			effect->RestartEmission();
	}
}
