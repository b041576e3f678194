// The creation of a level's entities from the patch layers it was stitched
// from: entity records, shapes, camera limits, solid rectangles, the player's
// start and the combined tile regions.
#include "Game/Simulators/Birth/BirthSimulator.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/FilterComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/World/Level/CombineRegions.h"
#include "Game/World/LevelWorldNames.h"

#include <cmath>
#include <string_view>

namespace vek
{
	namespace
	{
		// Floor rather than a plain cast, which rounds towards zero: -30 belongs to tile -1, while
		// a cast of -0.25 would give tile 0.
		int32_t TileOf(float v)
		{
			return static_cast<int32_t>(std::floor(v / 120.0f));
		}

		// Gives 0 for 0, unlike std::copysign, which would still return a signed value.
		float Sign(float v)
		{
			return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
		}

		// A "camera_limit" rectangle's line; false for a name of no side.
		bool MakeCameraLimit(const std::string& name, const fpRect& r, CameraLimit& limit)
		{
			const std::string_view text(name);
			// Filled in before the side is known, so on false the limit is half set and the caller
			// has to drop it.
			limit.name = name;
			if (text.starts_with("camera_limit_n"))
			{
				// The four sides run in one sense around the rectangle, so the order of from and
				// to carries meaning. The extent is the rectangle's depth across the line: (100,
				// 200, 300, 50) gives a line from (400, 200) to (100, 200) with extent 50.
				limit.from = {r.x + r.width, r.y};
				limit.to = {r.x, r.y};
				limit.extent = r.height;
			}
			else if (text.starts_with("camera_limit_w"))
			{
				limit.from = {r.x, r.y};
				limit.to = {r.x, r.y + r.height};
				limit.extent = r.width;
			}
			else if (text.starts_with("camera_limit_e"))
			{
				limit.from = {r.x + r.width, r.y + r.height};
				limit.to = {r.x + r.width, r.y};
				limit.extent = r.width;
			}
			else if (text.starts_with("camera_limit_s"))
			{
				limit.from = {r.x, r.y + r.height};
				limit.to = {r.x + r.width, r.y + r.height};
				limit.extent = r.height;
			}
			else
				return false;
			// Bit 2 is set for every limit; "hard" adds 1 and "small_screen" adds 4, wherever they
			// stand in the name. "camera_limit_n_hard_small_screen" ends up with 7.
			limit.flags = 2;
			if (text.find("hard") != std::string_view::npos)
				limit.flags |= 1;
			if (text.find("small_screen") != std::string_view::npos)
				limit.flags |= 4;
			if (text.find("_disabled") != std::string_view::npos)
				limit.enabled = 0;
			return true;
		}
	}

	// Handles each source in turn: first its entity records, then its shapes, then the bodies of
	// its solid rectangles. Combine tiles are only collected on the way and become entities after
	// the last layer.
	void BirthSimulator::CreatePatchEntities(EntitySelection selection)
	{
		LevelState& level = world.levelState;
		EntitySystem& system = level.entitySystem;
		const auto& entityTable = DefinitionTable<EntityDefinition>::Instance();
		const LevelDefinition* levelDefinition = level.level.definition ? level.level.definition : level.currentLevel;
		const std::string entrance =
			world.persistent ? world.persistent->entrance.ToStdString() : std::string();
		// Without a persistent state no upgrade counts as owned.
		const FilterComponentDefinition::HasUpgradeFunction hasUpgrade =
			[this](const mapped_const_string_ref& upgrade) {
				return world.persistent && world.persistent->upgrades.HasUpgrade(upgrade);
			};
		const LevelWorldNames& names = LevelWorldNames::Get();
		// Indexed by the shape's kind below, so the order has to match ShapePoint and
		// ShapeRectangle.
		const mapped_const_string_ref shapeTypes[2] = {names.editorShapePoint, names.editorShapeRectangle};

		// Shared by all layers and sources, so tiles from different patches can be grouped
		// together.
		CombineGroupMap groups{0.9f};
		for (const std::shared_ptr<TilemapLayer>& tileLayer : level.level.layers)
		{
			if (!tileLayer)
				continue;
			for (const LayerSource& source : tileLayer->sources)
			{
				if (!source.layer || !source.entry)
					continue;
				const Patchset::Layer& layer = *source.layer;
				const mapped_const_string_ref patchId = source.entry->id;
				// Layer and source positions are in tiles of 120 units, record positions in units:
				// layer x 10 and source x 3 put the origin at 1560.
				const fpVector2 origin{static_cast<float>(tileLayer->x + source.position.x) * 120.0f,
					static_cast<float>(tileLayer->y + source.position.y) * 120.0f};

				for (const Patchset::CustomEntity& record : layer.customEntities)
				{
					const fpVector2 p{origin.x + record.position.x, origin.y + record.position.y};
					// The key joins the record id with its patch id, so equal record ids in
					// different patches stay apart.
					const LevelState::NameIdKey key{patchId, static_cast<int32_t>(record.id)};
					const EntityDefinition* definition = entityTable.Find(record.definition);
					if (!definition)
					{
						VEK_LOG_WARNING("Unknown entity definition \"" << record.definition.c_str()
																		 << "\" found in patch: "
																		 << source.entry->name.c_str());
						continue;
					}
					// Checked before everything else, so a filtered record can be neither the
					// player's start nor the entrance.
					if (FilterComponent::FiltersOut(*definition, hasUpgrade))
						continue;
					// The start makes no entity and is noted whatever the selection. It is
					// remembered even when an entrance is named, because
					// StartAtTheStartWithoutTheEntrance may need it; with several starts the last
					// one counts.
					if (record.definition == names.playerStart)
					{
						startFound_ = true;
						startPosition_ = p;
						startDirection_ = record.direction;
						if (entrance.empty())
						{
							level.spawnPosition = p;
							level.spawnDirection = record.direction;
						}
						continue;
					}
					// The definition may have the component without a record for it; embedded is
					// then null and the tile rules below still apply.
					if (const EmbeddedComponentDefinition* embedded = FirstComponentRecord<EmbeddedComponent>(*definition);
						embedded || definition->components.Test(EmbeddedComponent::ComponentTypeIndex))
					{
						// Half a unit up, so that an entity standing exactly on a tile's lower
						// edge counts for that tile: y 240 becomes 239.5 and gives tile 1, not 2.
						const iVector2 tile{TileOf(p.x), TileOf(p.y - 0.5f)};
						if (level.IsSolidTile(tile.x, tile.y))
						{
							// Inside a solid tile the record becomes an entry in the tile table
							// instead of an entity; only a BlockingEntity goes on to get both. The
							// NonPersistentOnly pass leaves the table as it is.
							if (selection != EntitySelection::NonPersistentOnly)
								level.tileTable[tile] = definition->name;
							if (!embedded || embedded->specialType != SpecialEmbeddedType::BlockingEntity)
								continue;
						}
					}
					if (!SelectionTakes(selection, IsPersistent(*definition, levelDefinition)))
						continue;
					// Reveals its tile and makes no entity.
					if (record.definition == names.exploredFow)
					{
						collection.GetFowSimulator().Reveal(TileOf(p.x), TileOf(p.y));
						continue;
					}
					if (definition->components.Test(CombineComponent::ComponentTypeIndex))
					{
						// The member key goes along so that the finished region's entity can be
						// found under this record's key.
						CollectCombineTile({TileOf(p.x), TileOf(p.y)}, record.direction, record.scale, groups,
							definition->name, TileRegion::MemberKey{patchId, key.id});
						continue;
					}
					Entity* entity = CreateFromDefinition(*definition, p, record.direction, 0, fpRect{});
					if (!entity)
						continue;
					// The key, the editor name and the properties are set before FinishSpawn, so
					// "added" listeners see the entity complete.
					level.patchEntityIds[key] = entity->id;
					if (EditorComponent* editor = entity->GetComponentIfPresent<EditorComponent>())
						editor->name = record.name;
					system.ApplyProperties(*entity, record.properties);
					FinishSpawn(*entity);
					if (!entrance.empty() && entrance == record.name)
					{
						entranceFound_ = true;
						// Has to come before ApplyEntryDoor, which moves the start from this
						// position.
						level.spawnPosition = p;
						level.spawnDirection = record.direction;
						ApplyEntryDoor(*entity, record.direction);
					}
					// A layer of depth 0 leaves the character's own depth alone.
					if (layer.depth != 0.0f)
						if (RigidCharacterComponent* character = entity->GetComponentIfPresent<RigidCharacterComponent>())
							character->depth = layer.depth;
				}

				std::vector<fpRect> solids;
				for (const Patchset::ShapeEntity& shape : layer.shapeEntities)
				{
					const fpVector2 c{origin.x + shape.position.x, origin.y + shape.position.y};
					// Shapes are placed by their centre: centre (600, 300) and size (240, 120)
					// give the rectangle (480, 240, 240, 120).
					const fpRect r{c.x - shape.size.x * 0.5f, c.y - shape.size.y * 0.5f, shape.size.x, shape.size.y};
					// Named rectangles are turned into level data in this pass alone, so two
					// passes do not add them twice. In another pass they go on to the shape code
					// below, where the selection decides.
					if (selection == EntitySelection::NonPersistentOnly && shape.kind == Patchset::ShapeRectangle)
					{
						const std::string_view name(shape.name);
						if (name.starts_with("camera_limit"))
						{
							CameraLimit limit;
							// A camera limit whose name fits no side is dropped and does not
							// become a shape entity either.
							if (MakeCameraLimit(shape.name, r, limit))
								level.level.cameraLimits.push_back(std::move(limit));
							continue;
						}
						if (name.starts_with("solid"))
						{
							// Kept twice: in the level for later queries, and in the local list
							// for this source's bodies.
							level.level.solidRects.push_back(r);
							solids.push_back(r);
							continue;
						}
						if (name.starts_with("no_teleport"))
						{
							level.level.noTeleportRects.push_back(r);
							continue;
						}
					}
					const EntityDefinition* definition = nullptr;
					// The test also keeps the index inside the two-entry array.
					if (shape.kind == Patchset::ShapePoint || shape.kind == Patchset::ShapeRectangle)
						definition = entityTable.Find(shapeTypes[shape.kind]);
					if (!definition)
					{
						VEK_LOG_WARNING("Unknown shape type.");
						continue;
					}
					if (SelectionTakes(selection, IsPersistent(*definition, levelDefinition)))
						if (Entity* entity = CreateFromDefinition(*definition, c, {1.0f, 0.0f}, 0, fpRect{}))
						{
							level.patchEntityIds[LevelState::NameIdKey{patchId, static_cast<int32_t>(shape.id)}] =
								entity->id;
							if (EditorShapeComponent* editor = entity->GetComponentIfPresent<EditorShapeComponent>())
							{
								editor->name = shape.name;
								editor->patch = patchId;
								editor->id = shape.id;
								editor->kind = static_cast<EditorShapeKind>(shape.kind);
								editor->size = shape.size;
							}
							FinishSpawn(*entity);
						}
					// Stands outside the selection test, so a shape can be the entrance in a pass
					// that makes no entity for it. The start is the centre plus half the size:
					// (600, 300) with size (240, 120) gives (720, 360).
					if (!entrance.empty() && entrance == shape.name)
					{
						entranceFound_ = true;
						level.spawnPosition = {c.x + shape.size.x * 0.5f, c.y + shape.size.y * 0.5f};
						level.spawnDirection = {1.0f, 0.0f};
					}
				}
				// One body per solid rectangle, there before the next source's
				// entities look for ground.
				if (!solids.empty())
					collection.GetPhysicsSimulator().CreateStaticSolids(solids);
			}
		}

		// Runs after all layers because a region is complete only once every source has added its
		// tiles.
		for (CombineRegion& region : BuildCombineRegions(groups))
		{
			// A negative scale turns the direction round. The longer axis wins, with y on a tie:
			// direction (1, 0) and scale (-2, 1) give (-2, 0), length 2, and so (-1, 0).
			const float ex = region.direction.x * region.scale.x;
			const float ey = region.direction.y * region.scale.y;
			const float length = std::sqrt(ex * ex + ey * ey);
			fpVector2 direction = ex * ex > ey * ey ? fpVector2{std::copysign(length, ex), 0.0f}
													: fpVector2{0.0f, std::copysign(length, ey)};
			// A scale or direction of zero would divide by zero here, so it falls back to facing
			// right.
			if (length > 0.0f)
				direction = {direction.x / length, direction.y / length};
			else
				direction = {1.0f, 0.0f};
			Entity* entity = CreateEntity(region.definitionName, region.position, direction, 0,
				GetCombineRegionBounds(region));
			if (!entity)
				continue;
			if (CombineComponent* combine = entity->GetComponentIfPresent<CombineComponent>())
			{
				combine->region = region.region;
				combine->originTile = region.region.min;
			}
			// All records merged into the region lead to its one entity.
			for (const TileRegion::MemberKey& member : region.region.members)
				level.patchEntityIds[LevelState::NameIdKey{member.patch, member.id}] = entity->id;
			FinishSpawn(*entity);
		}

		// Searches the whole entity system, not just this pass, so an entrance made earlier by
		// another pass or by LoadEntities is found too. The search ends at the first entity of
		// that name, with or without a minimap component.
		if (selection == EntitySelection::NonPersistentOnly && !entrance.empty())
		{
			const ComponentListHandle editors = system.GetAll<EditorComponent>();
			for (const ComponentList::Entry& entry : *editors)
			{
				const EditorComponent& editor = entry.Get<EditorComponent>();
				if (editor.name != entrance)
					continue;
				if (MinimapComponent* minimap = editor.GetSiblingComponent<MinimapComponent>())
					minimap->disableMapPing = true;
				break;
			}
		}
	}

	void BirthSimulator::StartAtTheStartWithoutTheEntrance()
	{
		const std::string entrance = world.persistent ? world.persistent->entrance.ToStdString() : std::string();
		// Both flags are filled by the passes above, and entranceFound_ by LoadEntities as well,
		// so this must be called after them. With no start found, the spawn position stays as it
		// was.
		if (entrance.empty() || entranceFound_ || !startFound_)
			return;
		LevelState& level = world.levelState;
		VEK_LOG_WARNING("No entrance \"" << entrance << "\" in level "
										<< (level.currentLevel ? level.currentLevel->name.c_str() : "")
										<< "; the player starts at the level's start");
		level.spawnPosition = startPosition_;
		level.spawnDirection = startDirection_;
	}

	bool BirthSimulator::IsPersistent(const EntityDefinition& definition, const LevelDefinition* level)
	{
		// Without a level the ordinary flag decides.
		if (level && level->isChallengeCave)
			return definition.persistentInCaves;
		return definition.persistent;
	}

	void BirthSimulator::ApplyEntryDoor(Entity& entity, const fpVector2& direction)
	{
		const DoorComponent* door = entity.GetComponentIfPresent<DoorComponent>();
		if (!door)
			return;
		LevelState& level = world.levelState;
		const float e = door->exitDistance;
		// With an exit distance of 0 this is only the walking direction of the request below; the
		// start and its direction stay as the caller set them.
		fpVector2 exit{-direction.x, -direction.y};
		// A negative distance puts the player on the other side, facing that way: start (600,
		// 300), direction (1, 0) and distance -60 give (540, 300) facing (-1, 0).
		if (e != 0.0f)
		{
			level.spawnPosition = {level.spawnPosition.x + direction.x * e, level.spawnPosition.y + direction.y * e};
			exit = {direction.x * Sign(e), direction.y * Sign(e)};
			level.spawnDirection = exit;
		}
		if (door->definition && door->definition->exitWalkTime > 0.0f)
		{
			LevelState::ExitDoorRequest& request = level.exitDoorRequest;
			// Rounded before the cast, which would cut 0.98 down to 0 and lose the direction.
			request.directionX = static_cast<int32_t>(MathTools::Round(exit.x));
			request.directionY = static_cast<int32_t>(MathTools::Round(exit.y));
			request.walkTime = door->definition->exitWalkTime;
			request.pending = true;
		}
	}
}
