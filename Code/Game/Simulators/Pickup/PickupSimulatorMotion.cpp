// The pickups' motion: placed collectibles hover, orbs scatter, circle and
// home in on the player, and with the magnetic pull resources are drawn to
// the player along the free tiles of a small distance map around it.

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Pickup/PickupSimulator.h"
#include "Game/Simulators/Pickup/PickupTools.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/World/Level/EntityPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		// World units along one tile edge. Tiles and positions convert only through this, so tile
		// 2 covers 240 up to, but not including, 360.
		constexpr float TileSize = 120.0f;
		// Half the player's and a pickup's reach: closer than this the bodies
		// touch and the pickup happens without help.
		constexpr float TouchDistance = 60.0f;
		constexpr int32_t MaxSteps = 20;
		// Measured in the same unit as the update's time step. It bounds how long the distance map
		// may go on ignoring a tile that was opened or closed while the player stands still.
		constexpr float MapInterval = 0.3f;
		constexpr uint32_t HardMask = 0x3C032;

		const iVector2 Up{0, -1};
		const iVector2 Right{1, 0};
		const iVector2 Left{-1, 0};
		const iVector2 Down{0, 1};

		// Floors before the cast, because a plain cast rounds towards zero: x = -30 gives -0.25,
		// which must become tile -1 and not share tile 0 with x = 30.
		iVector2 TileOf(const fpVector2& p)
		{
			return {int32_t(std::floor(p.x / TileSize)), int32_t(std::floor(p.y / TileSize))};
		}


		float Length(const fpVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

		// A ratio of a timer to its start that stays defined for a start of 0
		// or less: the phase it measures counts as over.
		float Remaining(float timer, float start) { return start > 0.0f ? timer / start : 0.0f; }
	}

	// Orbs and hovering collectibles are moved inside the loop, while resources are only gathered
	// there and moved afterwards. This way the distance map is touched only in updates where at
	// least one resource is ready to be pulled.
	void PickupSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		if (giveCollectible)
		{
			// Cleared before the search, so one request is used up even when there is no player or
			// nothing is left to give.
			giveCollectible = false;
			const PlayerComponent* player = world.levelState.GetPlayerComponent();
			if (world.persistent && player && player->owner)
				for (const auto& record : DefinitionTable<CollectibleDefinition>::Instance().GetRecords())
				{
					const auto& collectible = static_cast<const CollectibleDefinition&>(*record);
					if (world.persistent->collectibles.Find(collectible.name.c_str()) == nullptr)
					{
						CollectCollectible(collectible, BoundsCentreOf(*player->owner));
						break;
					}
				}
		}
		// Both hold only for one update: a tile may open or close before the next, and the
		// candidates are plain pointers to pickups that may be gone by then.
		testedTiles_.clear();
		candidates_.clear();

		const PlayerComponent* player = world.levelState.GetPlayerComponent();
		if (player == nullptr || player->owner == nullptr)
			return;
		// A player without a health component counts as dead here, which stops the pull and
		// removes the orbs.
		const float health = player->health ? player->health->health : 0.0f;
		const bool pullActive = magneticPull && health > 0.0f && !collection.IsInCutscene();
		const fpVector2 target = BoundsCentreOf(*player->owner);
		// Without constants the range is 0. UpdateResource needs a distance above 0 and within the
		// range, so nothing is then pulled.
		const float range = Constants::Current ? Constants::Current->magneticPullRange : 0.0f;
		EntitySystem& entities = world.levelState.entitySystem;

		if (!world.levelState.updateList)
			return;
		for (const ComponentList::Entry& item : *world.levelState.updateList)
		{
			Entity* entity = &item.Get<Entity>();
			PickupComponent* pickup = entity->GetComponentIfPresent<PickupComponent>();
			// The definition is tested here because UpdateOrb and UpdateResource dereference it
			// without asking again.
			if (pickup == nullptr || pickup->definition == nullptr || entities.IsQueuedForRemoval(item.id))
				continue;
			PhysicsComponent* physics = entity->GetComponentIfPresent<PhysicsComponent>();
			if (!pickup->editorPickup.empty())
			{
				// The speed peaks at 120 * 0.15 = 18 units, and its integral is a swing of 18 /
				// 1.5 = 12 units to either side, about 4.2 time units per round. The clock
				// advances even while there is no body to move.
				pickup->bobTime += dt;
				if (physics && physics->physicalObject)
					collection.GetPhysicsSimulator().SetVelocity(
						{0.0f, std::cos(1.5f * pickup->bobTime) * TileSize * 0.15f}, *physics);
				continue;
			}
			if (IsOrb(*pickup))
			{
				if (health <= 0.0f)
				{
					// The cause is written before the removal is requested, so it is already in
					// place for whatever reacts to the removal.
					entity->removalCause = 2;
					entities.RemoveEntity(entity->id);
				}
				else
					UpdateOrb(*pickup, target, dt);
				continue;
			}
			UpdateResource(*pickup, target, pullActive, range, dt);
		}

		// Runs down even when nothing is pulled, so a map left unused for longer than MapInterval
		// is rebuilt before it steers anything again.
		mapTimer -= dt;
		if (!candidates_.empty())
			PullCandidates(target, range);
	}

	// An orb passes through three phases: it scatters untouched until scatterTime ends, is then
	// accelerated around the player while timeUntilPull is not negative, and is finally moved onto
	// the player by position.
	void PickupSimulator::UpdateOrb(PickupComponent& pickup, const fpVector2& target, float dt)
	{
		PhysicsComponent* physics = pickup.GetSiblingComponent<PhysicsComponent>();
		const PickupComponentDefinition& d = *pickup.definition;
		if (pickup.scatterTime > 0.0f)
			pickup.scatterTime -= dt;
		// Tested again after the subtraction, so the update in which the timer runs out already
		// belongs to the next phase.
		if (pickup.scatterTime > 0.0f)
		{
			Random* random = GetGlobalRandom();
			// The sum rounds up to 1 for the largest draws: held below it.
			const float factor = std::min(0.7f + 0.3f * PickupTools::NextUnitOpen(), PickupTools::BelowOne);
			const bool negative = random && random->NextBool();
			// Redrawn in every scatter update; the last draw stays and decides to which side, and
			// how strongly, the orb swerves while circling.
			pickup.randomTurn = negative ? -factor : factor;
			return;
		}
		if (pickup.accelerationTime > 0.0f)
			pickup.accelerationTime -= dt;
		if (pickup.orbitTime > 0.0f)
			pickup.orbitTime -= dt;
		// Keeps falling below zero without a limit, because the homing phase reads from it how
		// long it has been running.
		pickup.timeUntilPull -= dt;
		if (physics == nullptr || !physics->physicalObject || pickup.owner == nullptr)
			return;
		PhysicsSimulator& bodies = collection.GetPhysicsSimulator();
		if (pickup.timeUntilPull >= 0.0f)
		{
			const fpVector2 v{target.x - pickup.owner->position.x, target.y - pickup.owner->position.y};
			float angle = std::atan2(v.y, v.x);
			if (angle < 0.0f)
				angle += 2.0f * std::numbers::pi_v<float>;
			// The swerve fades as orbitTime runs out. With a maximum of 90 degrees, a turn of 0.8
			// and half the orbit time left, the orb heads 36 degrees off the player; at the end it
			// heads straight for it.
			angle += d.maxRandomMovementInDegrees * pickup.randomTurn * 2.0f * std::numbers::pi_v<float> / 360.0f *
				Remaining(pickup.orbitTime, d.orbitTime);
			// Grows from 0 to 1 as accelerationTime is used up: 1.5 left of 2 gives 0.25. A start
			// time of 0 gives 1, full acceleration at once.
			const float t = 1.0f - Remaining(pickup.accelerationTime, d.maxAccelerationTime);
			const float s = d.accelerationPullSpeedup * MathTools::Interpolate(MathTools::SmoothStep, t);
			bodies.SetAcceleration({std::cos(angle) * s, std::sin(angle) * s}, *physics);
			return;
		}
		bodies.SetAcceleration({0.0f, 0.0f}, *physics);
		const fpVector2 next{physics->bodyPosition.x + physics->motion.velocity.x * dt,
			physics->bodyPosition.y + physics->motion.velocity.y * dt};
		// The share of the remaining way covered in this update, starting from where the velocity
		// alone would lead. At -1.5 it is 0.5, and from -3 on it is 1, which puts the orb on the
		// player however fast the player moves.
		const float f = std::clamp(pickup.timeUntilPull / -3.0f, 0.0f, 1.0f);
		bodies.SetPosition(*physics, {next.x + (target.x - next.x) * f, next.y + (target.y - next.y) * f});
	}

	// Decides whether a resource may be pulled. One that the backpack cannot take is left lying.
	// Outside the range it is given a random wait, which only runs down inside the range, so
	// resources lying together do not all start at once.
	void PickupSimulator::UpdateResource(
		PickupComponent& pickup, const fpVector2& target, bool pullActive, float range, float dt)
	{
		const PickupComponentDefinition& d = *pickup.definition;
		if (!pullActive || d.resource.empty() || !world.persistent || pickup.owner == nullptr ||
			!world.persistent->resourceInventory.CanAdd(d.resource))
			return;
		const fpVector2 v{target.x - pickup.owner->position.x, target.y - pickup.owner->position.y};
		const float r = Length(v) - TouchDistance;
		if (r <= 0.0f)
			return;
		if (r <= range)
		{
			if (pickup.timeUntilPull > 0.0f)
				pickup.timeUntilPull -= dt;
			else
				candidates_.push_back(&pickup);
		}
		else if (pickup.timeUntilPull <= 0.0f)
			pickup.timeUntilPull = PickupTools::NextUnitOpen() * d.timeUntilVelocityPull;
	}

	// Expects candidates that passed UpdateResource in this same update, which is why owner and
	// definition are used without a test.
	void PickupSimulator::PullCandidates(const fpVector2& target, float range)
	{
		const iVector2 playerTile = TileOf(target);
		if (distanceMap.empty() || playerTile != mapCentre || mapTimer < 0.0f)
			RebuildDistanceMap(playerTile);
		PhysicsSimulator& bodies = collection.GetPhysicsSimulator();
		for (PickupComponent* pickup : candidates_)
		{
			const Entity& entity = *pickup->owner;
			const PickupComponentDefinition& d = *pickup->definition;
			const fpVector2 v{target.x - entity.position.x, target.y - entity.position.y};
			const float r = Length(v) - TouchDistance;
			fpVector2 direction;
			// When no way is found the pickup gets a fresh random wait, so it does not search
			// again in each update.
			if (FindPullDirection(BoundsCentreOf(entity), target, direction))
			{
				// The pull is weakest at the edge of the range. With r = 90 and a range of 300, g
				// is 0.3 and the speed is 0.91 of the full one; at r = 300 it is 0 and the
				// velocity is left alone.
				const float g = range > 0.0f ? std::clamp(r / range, 0.0f, 1.0f) : 1.0f;
				const float speed = d.velocityPullSpeedup * (1.0f - g * g);
				PhysicsComponent* physics = pickup->GetSiblingComponent<PhysicsComponent>();
				if (speed > 0.0f && physics && physics->physicalObject)
					bodies.SetVelocity({direction.x * speed, direction.y * speed}, *physics);
			}
			else
				pickup->timeUntilPull = PickupTools::NextUnitOpen() * d.timeUntilVelocityPull;
		}
	}

	// Breadth-first search, one ring of tiles per step, so the first number a tile receives is its
	// shortest way to the centre and is never overwritten.
	void PickupSimulator::RebuildDistanceMap(const iVector2& centre)
	{
		mapCentre = centre;
		mapTimer = MapInterval;
		distanceMap.clear();
		// The centre is entered without a blocking test, so the player's own tile stays a goal
		// even if something hard overlaps it.
		distanceMap[centre] = 0;
		ring_.assign(1, centre);
		for (int32_t step = 1; step <= MaxSteps && !ring_.empty(); ++step)
		{
			nextRing_.clear();
			for (const iVector2& tile : ring_)
				for (const iVector2& offset : {Up, Right, Left, Down})
				{
					const iVector2 neighbour{tile.x + offset.x, tile.y + offset.y};
					if (distanceMap.find(neighbour) != distanceMap.end())
						continue;
					if (IsTileBlocked(neighbour))
						distanceMap[neighbour] = -1;
					else
					{
						distanceMap[neighbour] = step;
						nextRing_.push_back(neighbour);
					}
				}
			ring_.swap(nextRing_);
		}
	}

	int32_t PickupSimulator::DistanceAt(const iVector2& tile) const
	{
		const auto found = distanceMap.find(tile);
		return found == distanceMap.end() ? -1 : found->second;
	}

	bool PickupSimulator::IsTileBlocked(const iVector2& tile)
	{
		if (const auto tested = testedTiles_.find(tile); tested != testedTiles_.end())
			return tested->second;
		bool blocked = world.levelState.IsSolidTile(tile.x, tile.y);
		if (!blocked)
			blocked = collection.GetPhysicsSimulator().TestArea(
				HardMask, {tile.x * TileSize, tile.y * TileSize, TileSize, TileSize});
		testedTiles_[tile] = blocked;
		return blocked;
	}

	// The distance map must already be built around the tile of b. Inside one tile the direction
	// leads straight to b; otherwise it leads to the neighbour with the fewest steps left.
	bool PickupSimulator::FindPullDirection(const fpVector2& a, const fpVector2& b, fpVector2& direction)
	{
		const iVector2 s = TileOf(a);
		const iVector2 t = TileOf(b);
		if (IsTileBlocked(s))
			return false;
		fpVector2 aim = b;
		if (s != t)
		{
			// The order only settles ties, since a later neighbour must be strictly nearer to
			// replace an earlier one. It puts the side facing the player first.
			const iVector2* order;
			static const iVector2 sameColumn[] = {Up, Down, Left, Right};
			static const iVector2 sameRow[] = {Left, Right, Up, Down};
			static const iVector2 leftOf[] = {Right, Up, Down, Left};
			static const iVector2 rightOf[] = {Left, Up, Down, Right};
			if (s.x == t.x)
				order = sameColumn;
			else if (s.y == t.y)
				order = sameRow;
			else
				order = s.x < t.x ? leftOf : rightOf;
			int32_t best = -1;
			iVector2 chosen;
			for (int32_t i = 0; i < 4; ++i)
			{
				const iVector2 n{s.x + order[i].x, s.y + order[i].y};
				const int32_t distance = DistanceAt(n);
				if (distance < 0 || distance > MaxSteps)
					continue;
				if (best < 0 || distance < best)
				{
					best = distance;
					chosen = n;
				}
			}
			if (best < 0)
				return false;
			const float xN = chosen.x * TileSize;
			const float yN = chosen.y * TileSize;
			// Per axis, aims at the near edge of the chosen tile, or at its middle once the pickup
			// is level with it. For a tile from 360 to 480, x = 300 aims at 360, x = 500 at 480
			// and x = 400 at 420. This draws the pickup to the middle of a passage and keeps it
			// off the corners.
			aim.x = xN > a.x ? xN : (a.x > xN + TileSize ? xN + TileSize : xN + TileSize / 2.0f);
			aim.y = yN > a.y ? yN : (a.y > yN + TileSize ? yN + TileSize : yN + TileSize / 2.0f);
		}
		const fpVector2 v{aim.x - a.x, aim.y - a.y};
		const float length = Length(v);
		// Already at the aim: there is no direction, and dividing by the length would give no
		// number.
		if (length <= 0.0f)
			return false;
		direction = {v.x / length, v.y / length};
		return true;
	}
}
