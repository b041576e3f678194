/*
 * Works out how many creatures each respawn zone lacks and creates them. The pass first gathers
 * plain tables: lingering creatures per zone key, a set of blocked tiles, and the zones found in
 * the level. Only then does it create anything, taking each zone and each entry of its definition
 * in turn. The blocked set is shared by all of them and grows with each spawn, so a tile used for
 * one entry is closed to the next. The key stamped on a new creature is what a later pass reads
 * back as lingering.
 */
#include "Game/Simulators/Combat/RespawnSimulator.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/RespawnDefinition.h"
#include "Game/Definitions/SpawnerComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		// What a spawned creature must not overlap: actor, block, tile map,
		// world bounds, no_climb, automaton, golem, static solids, springs.
		constexpr uint32_t SpotMask = 0x3C133;
		// The creatures a zone counts where they stand: actor, ghost, golem.
		constexpr uint32_t CreatureMask = 0x8081;
		// Flag bits of a tile that is not free: solid and the hidden areas.
		constexpr uint8_t NotFree = 0x01 | 0x04 | 0x08;
		// A tile with this bit ends a spawner's line of fire whatever its hardness.
		constexpr uint8_t StopsFire = 0x40;

		using ZoneKey = std::pair<std::string, uint32_t>;
		using Tile = std::pair<int32_t, int32_t>;

		// One zone shape resolved to its definition. The key holds the patch as a std::string so
		// that it compares with the lingering map; patch and id are also kept apart, in the form a
		// creature's ActorComponent stores. The patchName serves the log only.
		struct Zone
		{
			ZoneKey key;
			mapped_const_string_ref patch;
			uint32_t id = 0;
			fpRect rect;
			std::string patchName;
			std::string name;
			const RespawnDefinition* definition = nullptr;
		};

		std::string KeyText(const ZoneKey& key) { return key.first + ":" + std::to_string(key.second); }

		// Floors instead of truncating, so that positions left of or above the origin get their
		// own tiles: -30 / 120 is -0.25 and gives tile -1, where a bare cast would give 0.
		int32_t TileOf(float v) { return static_cast<int32_t>(std::floor(v / TileSize)); }

		fpVector2 Rotated(const fpVector2& v, float angle)
		{
			const float c = std::cos(angle);
			const float s = std::sin(angle);
			return {v.x * c - v.y * s, v.x * s + v.y * c};
		}

		// Zero stays zero; the spawner lines below rely on that to recognise a missing direction.
		float SignOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

		// Reads the body from the definition, so that a spot can be tested before any entity
		// exists. Null when the definition has no physics record; the caller then keeps a box of
		// one tile.
		const PhysicsComponentDefinition* PhysicsOf(const EntityDefinition& definition)
		{
			for (const ComponentRecord& record : definition.records)
				if (record.type == PhysicsComponent::ComponentTypeIndex)
					return static_cast<const PhysicsComponentDefinition*>(record.definition.get());
			return nullptr;
		}
	}

	void RespawnSimulator::RespawnPass()
	{
		LevelState& level = world.levelState;
		EntitySystem& entities = level.entitySystem;
		const ByteGrid& flags = level.tileFlags;
		const int32_t width = flags.GetWidth();
		const int32_t height = flags.GetHeight();
		auto inside = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < width && y < height; };
		// Outside the grid the flags read as 0, which means free and not solid. Code that must
		// stay within the level has to ask inside() as well.
		auto flagsAt = [&](int32_t x, int32_t y) { return inside(x, y) ? flags.Get(x, y, 0) : uint8_t(0); };
		auto isFree = [&](int32_t x, int32_t y) { return (flagsAt(x, y) & NotFree) == 0; };
		auto isSolid = [&](int32_t x, int32_t y) { return (flagsAt(x, y) & 0x01) != 0; };

		// Lingering creatures by the zone that spawned them.
		std::map<ZoneKey, int32_t> lingering;
		{
			// Id 0 means the actor came from no zone. Each component list is held in a block of
			// its own, so none of these handles is still alive when creatures are created further
			// down.
			const ComponentListHandle actors = entities.GetAll<ActorComponent>();
			for (const ComponentList::Entry& entry : *actors)
			{
				const ActorComponent& actor = entry.Get<ActorComponent>();
				if (actor.spawnZoneId != 0)
					++lingering[{actor.spawnZonePatch.ToStdString(), actor.spawnZoneId}];
			}
		}

		std::set<Tile> blocked;
		{
			const ComponentListHandle doors = entities.GetAll<DoorComponent>();
			for (const ComponentList::Entry& entry : *doors)
				if (const Entity* door = entry.Get<DoorComponent>().owner)
				{
					const int32_t tx = TileOf(door->position.x);
					// The small step up puts a door standing exactly on a tile border into the
					// tile above it: y = 240 becomes 239.9 and gives row 1, not row 2. The 3 x 3
					// tiles around that one are blocked.
					const int32_t ty = TileOf(door->position.y - 0.1f);
					for (int32_t dy = -1; dy <= 1; ++dy)
						for (int32_t dx = -1; dx <= 1; ++dx)
							blocked.insert({tx + dx, ty + dy});
				}
		}
		{
			const ComponentListHandle crushers = entities.GetAll<CrusherComponent>();
			for (const ComponentList::Entry& entry : *crushers)
			{
				const Entity* owner = entry.Get<CrusherComponent>().owner;
				const CellComponent* cell = owner ? owner->GetComponentIfPresent<CellComponent>() : nullptr;
				if (cell == nullptr)
					continue;
				const fpRect r = cell->GetBounds();
				// The min and max put the ends in order should a width or height be negative. The
				// upper ends are exclusive: bounds from x = 240 to 480 give 2 and 4, which blocks
				// columns 2 and 3.
				const int32_t x0 = std::min(TileOf(r.x), TileOf(r.x + r.width));
				const int32_t x1 = std::max(TileOf(r.x), TileOf(r.x + r.width));
				const int32_t y0 = std::min(TileOf(r.y), TileOf(r.y + r.height));
				const int32_t y1 = std::max(TileOf(r.y), TileOf(r.y + r.height));
				for (int32_t y = y0; y < y1; ++y)
					for (int32_t x = x0; x < x1; ++x)
						blocked.insert({x, y});
			}
		}
		{
			const LevelSimulator& tiles = collection.GetLevelSimulator();
			const ComponentListHandle spawners = entities.GetAll<SpawnerComponent>();
			for (const ComponentList::Entry& entry : *spawners)
			{
				const SpawnerComponent& spawner = entry.Get<SpawnerComponent>();
				const Entity* owner = spawner.owner;
				if (!spawner.active || owner == nullptr || spawner.definition == nullptr)
					continue;
				const SpawnerComponentDefinition& d = *spawner.definition;
				// A fixed direction wins; a zero one means that the spawner fires along its
				// owner's direction, turned by the offset angle.
				fpVector2 direction = d.fixedDirection;
				if (direction.x == 0.0f && direction.y == 0.0f)
					direction = Rotated(owner->direction, d.angleOffset);
				const fpVector2 start = owner->position + Rotated(d.offset, std::atan2(direction.y, direction.x));
				// The line is followed along one axis, with horizontal preferred: (0.6, 0.8) steps
				// by (1, 0), while (0.3, -0.95) steps by (0, -1).
				const int32_t sx = std::fabs(direction.x) > 0.5f ? int32_t(SignOf(direction.x)) : 0;
				const int32_t sy = sx != 0 ? 0 : int32_t(SignOf(direction.y));
				// Without a step the loop below would stay on its first tile for ever.
				if (sx == 0 && sy == 0)
					continue;
				for (int32_t x = TileOf(start.x), y = TileOf(start.y); inside(x, y); x += sx, y += sy)
				{
					// The tile that ends the line is not blocked itself. A solid tile of unknown
					// kind does not end it.
					const uint8_t f = flags.Get(x, y, 0);
					if ((f & StopsFire) != 0)
						break;
					// Hard rock ends the line; soft tiles are shot through.
					if ((f & 0x01) != 0)
						if (const TilesetTile* kind = tiles.FindTileKind({x, y}); kind && kind->hardness > 1)
							break;
					blocked.insert({x, y});
				}
			}
		}
		{
			const ComponentListHandle combined = entities.GetAll<CombineComponent>();
			for (const ComponentList::Entry& entry : *combined)
			{
				const CombineComponent& combine = entry.Get<CombineComponent>();
				// For a region that overrides the tile flags nothing is added here, so its tiles
				// are judged by their flags and the other blockers.
				if (combine.overridesTileFlags)
					continue;
				for (const iVector2& tile : combine.region.tiles)
					blocked.insert({tile.x, tile.y});
			}
		}

		std::vector<Zone> zones;
		{
			// Stays null when the foreground index is out of range; the zones then have an empty
			// patch name and work as usual.
			const std::vector<LayerSource>* sources = nullptr;
			if (level.level.foregroundIndex >= 0 && std::size_t(level.level.foregroundIndex) < level.level.layers.size())
				sources = &level.level.layers[std::size_t(level.level.foregroundIndex)]->sources;
			static const std::string prefix = "respawn_";
			const ComponentListHandle shapes = entities.GetAll<EditorShapeComponent>();
			for (const ComponentList::Entry& entry : *shapes)
			{
				const EditorShapeComponent& shape = entry.Get<EditorShapeComponent>();
				// The rest of the name picks the definition: "respawn_cave" looks up "cave". A
				// shape whose definition is not found makes no zone.
				if (shape.kind != EditorShapeKind::Rectangle || shape.name.compare(0, prefix.size(), prefix) != 0 ||
					shape.owner == nullptr)
					continue;
				const std::string name = shape.name.substr(prefix.size());
				const RespawnDefinition* definition =
					DefinitionTable<RespawnDefinition>::Instance().Find(InternString(name.c_str()));
				if (definition == nullptr)
					continue;
				Zone zone;
				zone.key = {shape.patch.ToStdString(), shape.id};
				zone.patch = shape.patch;
				zone.id = shape.id;
				// The owner's position is the middle of the rectangle: (600, 360) with size 240 x
				// 120 gives the corner (480, 300).
				zone.rect = {shape.owner->position.x - shape.size.x * 0.5f, shape.owner->position.y - shape.size.y * 0.5f,
					shape.size.x, shape.size.y};
				zone.name = name;
				zone.definition = definition;
				// The tile under the zone's centre decides the patch, and the first source that
				// contains it wins.
				const int32_t cx = TileOf(zone.rect.x + zone.rect.width * 0.5f);
				const int32_t cy = TileOf(zone.rect.y + zone.rect.height * 0.5f);
				if (sources)
					for (const LayerSource& source : *sources)
					{
						const iRect& r = source.patchRect;
						if (cx >= r.x && cy >= r.y && cx < r.x + r.width && cy < r.y + r.height)
						{
							zone.patchName = source.name;
							break;
						}
					}
				zones.push_back(std::move(zone));
			}
		}

		for (const auto& [key, count] : lingering)
		{
			(void)count;
			// Such creatures stay in the level but reduce no zone's need, since the counts are
			// looked up by zone key.
			const bool matched =
				std::any_of(zones.begin(), zones.end(), [&key = key](const Zone& zone) { return zone.key == key; });
			if (!matched)
				VEK_LOG_WARNING("Found lingering entities with spawn zone id " << KeyText(key)
																			   << ", but no zone matching that id was found.");
		}

		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		BirthSimulator& birth = collection.GetBirthSimulator();
		Random* random = GetGlobalRandom();
		std::vector<PhysicsComponent*> found;
		for (const Zone& zone : zones)
		{
			// Clipped to the grid, so the share of a zone outside the level adds no tiles. The max
			// with 0 keeps two negative extents from multiplying to a positive count.
			const iRect area = iRect::Intersect(WorldRectToTileRect(zone.rect), iRect{0, 0, width, height});
			const int32_t tiles = std::max(area.width, 0) * std::max(area.height, 0);
			for (const RespawnDefinition::Entry& entry : zone.definition->entries)
			{
				// Rounded up, so any positive density on at least one tile asks for a creature: 40
				// tiles at 0.03 make 1.2, hence 2.
				const int32_t desired = static_cast<int32_t>(std::ceil(float(tiles) * entry.density));
				if (desired <= 0)
				{
					VEK_LOG_WARNING(
						"Spawn zone " << zone.name << " is not large/dense enough to spawn a single entity.");
					continue;
				}
				const auto linger = lingering.find(zone.key);
				const int32_t lingeringCount = linger == lingering.end() ? 0 : linger->second;

				found.clear();
				physics.QueryArea(CreatureMask, zone.rect, found);
				int32_t existing = 0;
				for (const PhysicsComponent* body : found)
				{
					const Entity* creature = body ? body->owner : nullptr;
					if (creature == nullptr || creature->definition == nullptr)
						continue;
					const std::string type = creature->definition->name.ToStdString();
					if (type != entry.name && (entry.alias.empty() || type != entry.alias))
						continue;
					// Creatures with a zone id are already in the lingering counts; adding them
					// here would count them twice.
					const ActorComponent* actor = creature->GetComponentIfPresent<ActorComponent>();
					if (actor == nullptr || actor->spawnZoneId == 0)
						++existing;
				}
				// With 5 desired, 1 existing and 2 lingering, 2 are spawned. A surplus is left
				// alone; nothing is removed.
				const int32_t toSpawn = desired - existing - lingeringCount;
				if (toSpawn <= 0)
					continue;

				const int32_t tall = std::max(entry.tileHeight, 1);
				auto open = [&](int32_t x, int32_t y) { return isFree(x, y) && !blocked.count({x, y}); };
				std::vector<Tile> candidates;
				for (int32_t y = area.y; y < area.y + area.height; ++y)
					for (int32_t x = area.x; x < area.x + area.width; ++x)
					{
						// The row below must exist too, as a floor spot reads its ground there.
						if (!inside(x, y + 1) || !open(x, y))
							continue;
						bool fits = true;
						if (entry.ceiling)
						{
							// A ceiling creature hangs from the solid tile above and extends
							// downwards: at row 5 with height 2, row 4 must be solid and rows 5
							// and 6 open. Row 0 has nothing above it and never qualifies.
							fits = y > 0 && isSolid(x, y - 1) && !blocked.count({x, y - 1});
							for (int32_t k = 1; fits && k < tall; ++k)
								fits = open(x, y + k);
						}
						else
						{
							// A floor creature extends upwards: at row 5 with height 2, row 6 must
							// be solid and rows 5 and 4 open.
							fits = isSolid(x, y + 1);
							for (int32_t k = 1; fits && k < tall; ++k)
								fits = open(x, y - k);
						}
						if (fits)
							candidates.push_back({x, y});
					}

				const std::size_t n = candidates.size();
				for (std::size_t i = 0; i < n && random; ++i)
				{
					// A Fisher-Yates shuffle. The product shifted by 32 scales a 32-bit draw to
					// the n - i places left: with 10 left, 0x80000000 gives 5. Without a generator
					// the candidates keep their row order.
					const std::size_t j = i + std::size_t((uint64_t(random->Next()) * uint64_t(n - i)) >> 32);
					std::swap(candidates[i], candidates[j]);
				}

				const mapped_const_string_ref type = InternString(entry.name.c_str());
				int32_t spawned = 0;
				while (spawned < toSpawn && !candidates.empty())
				{
					// Each candidate is tried once and is used up even when it fails, so the loop
					// ends although fewer creatures than wanted may appear.
					const Tile tile = candidates.back();
					candidates.pop_back();
					const EntityDefinition* definition = DefinitionTable<EntityDefinition>::Instance().Find(type);
					if (definition == nullptr)
						continue;
					float u = 0.5f;
					float v = 1.0f;
					fpRect box{0.0f, 0.0f, TileSize, TileSize};
					if (const PhysicsComponentDefinition* body = PhysicsOf(*definition);
						body && body->bounds.width > 0.0f && body->bounds.height > 0.0f)
					{
						box = body->bounds;
						// The fractions place the body's box inside the tile. Bounds of (-30, -80,
						// 60, 80) give u = 0.5 and v = 1, so on tile (3, 4) the position is (420,
						// 600) and the box spans (390, 520) to (450, 600), standing on the floor.
						u = -box.x / box.width;
						v = -box.y / box.height;
					}
					const fpVector2 position{
						float(tile.first) * TileSize + u * TileSize, float(tile.second) * TileSize + v * TileSize};
					// The tile flags do not show bodies, so the box is tested at its final place
					// before anything is created.
					if (physics.TestArea(SpotMask, {position.x + box.x, position.y + box.y, box.width, box.height}))
						continue;
					Entity* creature = birth.CreateEntity(type, position, {1.0f, 0.0f});
					if (creature == nullptr)
						continue;
					birth.FinishSpawn(*creature);
					if (ActorComponent* actor = creature->GetComponentIfPresent<ActorComponent>())
					{
						// Ties the creature to its zone wherever it wanders; the next pass counts
						// it by this pair.
						actor->spawnZonePatch = zone.patch;
						actor->spawnZoneId = zone.id;
					}
					else
						VEK_LOG_WARNING("Entity in spawn zone does not have an ActorComponent, cannot keep track on "
										"lingering entities.");
					if (PhysicsComponent* body = creature->GetComponentIfPresent<PhysicsComponent>();
						body && body->definition && body->definition->settlePosition)
						physics.Settle(*body);
					// Closes the tile to the entries and zones still to come.
					blocked.insert(tile);
					++spawned;
				}
				VEK_LOG_INFO("Respawn " << zone.name << ", entity: " << entry.name << ", tiles: " << tiles
										<< ", density: " << entry.density << ", existing: " << existing
										<< ", lingering: " << lingeringCount << ", desired: " << desired
										<< ", spawned: " << spawned << "/" << toSpawn << ", patch: " << zone.patchName);
			}
		}
	}
}
