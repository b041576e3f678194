#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/CameraView.h"
#include "Game/World/Level/LevelTilemap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vek
{
	class CellSystem;
	class Entity;
	class LevelDefinition;
	class LevelGraph;
	class PhysicalObject;
	class PhysicsSystem;
	class PointerDefinition;
	class PlayerComponent;
	class ScriptGraph;
	class Sequence;
	class WorldParticleHandler;

	// The runtime state of the level being played: the one place where the
	// simulators, the presentation and the interface find the level's
	// definition, tile flags and layers, camera, entities and cell grid,
	// physics world, the player's and the buddy's ids, the spawn point, the
	// running sequences, and the queues through which simulators hand
	// requests to the presentation. The game world holds it by value; it is
	// built when the game object is and lives exactly as long. Beyond a few
	// lookups and the camera views' update it has no behaviour: each member
	// is kept by the simulators that write it. No lock: one thread at a time.
	class LevelState
	{
	public:
		// The key of the patch entity ids and the HUD's pointers: a name of the
		// placement and an id from the patch file.
		struct NameIdKey
		{
			mapped_const_string_ref name;
			int32_t id = 0;

			bool operator==(const NameIdKey& other) const { return name == other.name && id == other.id; }
		};
		// From 0, Boost's combination of the name's stored hash, then the id.
		struct NameIdKeyHash
		{
			uint32_t operator()(const NameIdKey& key) const;
		};
		struct TilePositionHash
		{
			uint32_t operator()(const iVector2& tile) const;
		};

		// The camera at one simulation step, from which the presentation draws
		// with interpolation.
		struct CameraView
		{
			// The minimum corner of the camera's visible world rectangle.
			fpVector2 origin{0.0f, 0.0f};
			// That rectangle's width and height.
			fpVector2 size{0.0f, 0.0f};
			// Radians.
			float fieldOfView = 0.0f;
		};
		struct CameraViews
		{
			CameraView previousView;
			CameraView currentView;
			// 0 after an update. The camera sets -2 when it changes its zoom
			// or limits, so that the next update starts without a blend; the
			// initial -2 does the same for the first update.
			int32_t snapMark = -2;
		};

		// The environment the level asks for: indices into the level
		// definition's environments.
		struct EnvironmentRequest
		{
			int32_t environment = -1;
			int32_t partner = -1;
		};
		// The lighting environment in force and the transition or flashing
		// under way; kept by the environment simulation.
		struct EnvironmentState
		{
			int32_t source = -1;
			int32_t destination = -1;
			int32_t current = 0;
			int32_t partner = 0;
			// 0 to 1.
			float blend = 0.0f;
			float flashDirection = 0.0f;
			float flashPeriod = 0.0f;
			bool flashRepeats = false;
			float flashCooldown = 0.0f;
		};
		// The walk out of a door that follows a spawn at it.
		struct ExitDoorRequest
		{
			int32_t directionX = 0;
			int32_t directionY = 0;
			// Seconds.
			float walkTime = 0.0f;
			bool pending = false;
		};
		// An on-screen pointer that leads the player to a target: kept by the
		// HUD's pointer handler, drawn by the HUD and the maps. Made by the
		// handler from its definition; it lives while someone asks for it in
		// every update.
		struct Pointer
		{
			// The per-set animation, one state for each set of the definition.
			struct SetState
			{
				// What is drawn: the scale with its pulse and bounce applied.
				float scaleX = 1.0f;
				float scaleY = 1.0f;
				// Falls from the definition's start scale to 1, then pulses
				// between its minimum and 1.
				float scale = 1.0f;
				float bounceOffset = 0.0f;
				// Seconds before the set shows.
				float hideTime = 0.0f;
				// The set has just shown; the handler clears it when it plays the
				// appearance.
				bool appeared = false;
				bool paused = false;
				bool bouncingDown = false;
			};

			// World units: the aim point on the target.
			fpVector2 position{0.0f, 0.0f};
			// The aim point at the last two updates, for the readers' blending.
			fpVector2 previousPosition{0.0f, 0.0f};
			fpVector2 lastPosition{0.0f, 0.0f};
			// -2 until the first update, 0 after each.
			int32_t positionState = -2;
			bool shownThisUpdate = false;
			// 0 a target in the current level; the quest pointers also use 1 (a
			// door straight to the target's level) and 2 (a longer way).
			int32_t mode = 2;
			// Set while quest presentations run.
			bool paused = false;
			// Seconds before the minimap shows the pointer.
			float hideTime = 0.0f;
			float alpha = 1.0f;
			// Written by the HUD's pointer widget while the player covers it.
			float coverTimer = 0.0f;
			std::unordered_map<mapped_const_string_ref, SetState, MappedStringHash> sets;
			// Where the world map points: a level and an entity there, and
			// whether the level itself will do when the entity has no place.
			mapped_const_string_ref worldMapLevel;
			mapped_const_string_ref worldMapEntity;
			bool worldMapFallbackToLevel = false;
			// The table's record; never null once made by the handler.
			const PointerDefinition* definition = nullptr;
			// The set whose textures below are loaded; empty before the first
			// draw.
			mapped_const_string_ref loadedSet;
			// Set while the definition needs an upgrade the player lacks.
			bool hidden = false;
			Texture arrow;
			Texture icon;
			Texture crosshair;
		};
		// A place the map screen marks for the quest that just began; the map
		// screen empties the list when it closes.
		struct QuestMapMark
		{
			std::string level;
			std::string entity;
			int32_t values[4] = {0, 0, 0, 0};
			bool shown = true;
		};
		// A tile that becomes solid again at a given time (the level
		// simulation keeps these as a min-heap by time).
		struct TimedTileEvent
		{
			int32_t x = 0;
			int32_t y = 0;
			float time = 0.0f;
		};
		// What stands on one foreground tile: its "tile_damage" entity and its
		// decal entities. Kept by the level simulation.
		struct TileEntityRecord
		{
			// 0 while the tile has never been hurt.
			EntityId damageEntityId = 0;
			std::vector<EntityId> decalIds;
		};
		// Per spawn-zone name, the respawn simulation's two numbers; saved with
		// the level and in snapshots.
		using SpawnZoneMap = HashMapRH<mapped_const_string_ref, std::pair<int32_t, int32_t>>;
		// Kept by the alarm simulation.
		struct AlarmState
		{
			bool on = false;
			// A held alarm does not run down; only an end stops it.
			bool held = false;
			// Seconds left of a running alarm.
			float remaining = 0.0f;
			// While above 0 the alarm cannot be switched on.
			float cooldown = 0.0f;
			// Seconds counted towards an automatic alarm.
			float quietTime = 0.0f;
			// When the automatic alarm sounds; 0 until drawn.
			float nextAutomaticAlarm = 0.0f;
		};
		// Kept by the overlay simulation.
		struct OverlayState
		{
			// -1: none; while one is enabled no other can be.
			int32_t activeOverlay = -1;
			// The environment the level definition names for it; -1: none.
			int32_t overlayEnvironment = -1;
			uint32_t extraBits = 0;
			float extraValue = 0.0f;
		};
		// A quest notice waiting to be shown on the objective list.
		struct QuestNotice
		{
			// 0 show the quest, 1 play the effect, 2 hide.
			int32_t stage = 0;
			// Seconds left before the stage acts.
			float timer = 0.0f;
			mapped_const_string_ref quest;
			// The objective: the one done, or the one that completed the quest;
			// empty for a new quest.
			mapped_const_string_ref secondName;
			// The quest was completed; an objective was done.
			bool flags[2] = {false, false};
		};
		// A cue play requested by a simulator; the audiolizer plays and clears
		// them each frame.
		struct AudioRequest
		{
			mapped_const_string_ref cue;
			// World units.
			fpVector2 position{0.0f, 0.0f};
			float volume = 1.0f;
			float pitch = 1.0f;
			// 1 when queued: the cue plays at position.
			uint8_t positional = 1;
			// The audiolizer's; 0 when queued.
			int32_t voice = 0;
		};
		// A rumble requested by the audiolizer or the movement update.
		struct RumbleRequest
		{
			mapped_const_string_ref rumble;
			uint8_t flag = 0;
			fpVector2 position{0.0f, 0.0f};
			float strength = 0.0f;
			float pan = 0.0f;
		};

		// Every member at its initial value; the entity system with one slot
		// per registered component type (the registration must be final).
		LevelState();
		// The members in reverse order: the owned objects (particle handler,
		// script graph, bodies, physics system) are deleted, shared ones
		// released.
		~LevelState();
		LevelState(const LevelState&) = delete;
		LevelState& operator=(const LevelState&) = delete;

		// The player's component, or null while playerId names none.
		PlayerComponent* GetPlayerComponent();
		// The entity stored for the key in patchEntityIds; 0 when there is none.
		EntityId GetPatchEntityId(const NameIdKey& key) const;
		void QueueAudioRequest(const AudioRequest& request) { audioRequests.push_back(request); }
		// A cue played where the listener is rather than at a place in the
		// world; an empty cue plays nothing.
		void QueueFlatSound(mapped_const_string_ref cue)
		{
			if (cue.empty())
				return;
			AudioRequest request;
			request.cue = cue;
			request.positional = 0;
			audioRequests.push_back(request);
		}
		// Bit 0x01 of the tile's flags; tiles outside the grid are not solid.
		bool IsSolidTile(int32_t x, int32_t y) const { return (tileFlags.Get(x, y, 0) & 0x01) != 0; }
		// The tile under the entity's bounds centre (position + bounds offset +
		// size / 2, in tiles rounded down) lies in a hidden area: bit 0x04 or
		// 0x08. Outside the grid the flags read 0: not hidden...
		bool IsTileFogged(const Entity& entity) const;
		// ...and not revealed: that tile lacks bit 0x02.
		bool IsTileUnrevealed(const Entity& entity) const;
		// Called by the camera once per update with its visible world rectangle
		// and field of view: the current view moves to the previous one, or
		// after a snap (snapMark neither 0 nor -1) the new view goes into both.
		void UpdateCameraViews(const CameraView& view);

		// The definition of the persistent state's current level, looked up by
		// name before the level is generated; null when none has that name.
		const LevelDefinition* currentLevel = nullptr;
		// How the game was entered: a level-change reason ("door" 0,
		// "fast_travel" 1, "death_revive" 2, "load_savegame" 3,
		// "load_checkpoint" 4, "debug" 5), set by the in-game state.
		int32_t entryKind = 0;
		// The generated level.
		LevelTilemap level;
		// One flag byte per tile: 0x01 solid; 0x02 revealed; 0x04 and 0x08
		// hidden areas (both cover lights); 0x10 and 0x20 the map fog's; 0x40
		// cleared with 0x01 when a tile is destroyed; 0x80 an embedded entity.
		ByteGrid tileFlags;
		// The entity type embedded in a tile, by tile position; the empty name
		// marks a tile that is taken but holds nothing.
		HashMapRH<iVector2, mapped_const_string_ref, TilePositionHash> tileTable{0.89f};
		vek::CameraView camera;
		CameraViews cameraViews;
		// Pending behaviour event bits per entity.
		HashMapRH<EntityId, uint32_t> behaviorEvents{1.0f, 11};
		EnvironmentRequest environmentRequest;
		EnvironmentState environmentState;
		std::shared_ptr<const LevelGraph> levelGraph;
		std::shared_ptr<CellSystem> cellSystem;
		// Made by the physics simulator over cellSystem.
		std::unique_ptr<PhysicsSystem> physicsSystem;
		// The level-bounds body, only for a level definition with
		// "HasPhysicalBounds".
		std::unique_ptr<PhysicalObject> boundsBody;
		// The tile-map body over tileFlags.
		std::unique_ptr<PhysicalObject> tileMapBody;
		// The level's static solids; they live until the level state goes.
		std::vector<std::shared_ptr<PhysicalObject>> staticSolids;
		// Made by the game world's constructor right after the level state.
		std::unique_ptr<WorldParticleHandler> particles;
		EntityId playerId = 0;
		EntityId buddyId = 0;
		// Where the player and the buddy are spawned, facing spawnDirection.
		fpVector2 spawnPosition{0.0f, 0.0f};
		fpVector2 spawnDirection{1.0f, 0.0f};
		ExitDoorRequest exitDoorRequest;
		// The HUD's pointers by key: {a name of the caller's, an id}; map pings
		// use the empty name and the entity's id.
		HashMapRH<NameIdKey, std::shared_ptr<Pointer>, NameIdKeyHash> hudPointers{1.0f, 11};
		// Filled by the quest simulation when a quest that shows the map begins.
		std::vector<QuestMapMark> questPairs;
		// The running sequences in the order they started.
		std::vector<std::shared_ptr<Sequence>> activeSequences;
		// Made by the script simulation when it first places a patch's script
		// entities.
		std::unique_ptr<ScriptGraph> scriptGraph;
		std::vector<TimedTileEvent> timedTileEvents;
		// By the tile's row index y × width + x of the foreground layer.
		std::unordered_map<int32_t, TileEntityRecord> tileEntities;
		// Tile positions kept by the level simulation's crumbling.
		std::vector<iVector2> collisionList;
		// Entities whose escape from a crush moves them without a render
		// offset to smooth it; empty unless a presentation fills it.
		std::vector<EntityId> escapeOffsetExcluded;
		std::vector<iVector2> levelList;
		// The entity created for a patch entity's editor id.
		HashMapRH<NameIdKey, EntityId, NameIdKeyHash> patchEntityIds{1.0f, 11};
		// Tiles changed since the presentation last looked; width and height 0
		// mean empty.
		iRect dirtyTiles{};
		iRect dirtyTilesSecond{};
		// World units: the centre of what the player sees, written by the
		// camera every update; the minimap is centred on it.
		fpVector2 viewFocus{0.0f, 0.0f};
		// While not 0 the minimap's view stands still: the count of the holds
		// on it (a script that freezes the player holds one).
		int32_t freezeCount = 0;
		// World rectangles {x, y, w, h} that block the way for good (the
		// static solids, as the physics makes them); the minimap keeps open
		// tiles under them in the fog colour.
		std::vector<fpRect> staticBlockRects;
		SpawnZoneMap spawnZones;
		AlarmState alarmState;
		OverlayState overlayState;
		// Waiting to be shown, the first one first.
		std::vector<QuestNotice> questList;
		// How far the game menu covers the world, 0 to 1.
		float menuFade = 0.0f;
		EntitySystem entitySystem;
		// The entities updated in this step, refilled by the entity simulation
		// at the start of every step; an empty list of entitySystem at first.
		ComponentListHandle updateList;
		// updateList's finished list, which the presentation draws from.
		ComponentListHandle presentedList;
		// Kept in updateList for this step even outside the update area.
		std::vector<EntityId> forceUpdateIds;
		// Updated every frame (the buddy among them).
		std::vector<EntityId> alwaysUpdateIds;
		std::vector<AudioRequest> audioRequests;
		std::vector<RumbleRequest> rumbleRequests;

	private:
		// The flags of the tile under the entity's bounds centre, 0 outside
		// the grid.
		uint8_t FlagsUnder(const Entity& entity) const;
	};

	// The map from a foreground tile to the entity definition embedded in it.
	using EmbeddedTileMap = HashMapRH<iVector2, mapped_const_string_ref, LevelState::TilePositionHash>;
}
