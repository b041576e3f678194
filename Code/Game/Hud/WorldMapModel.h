#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace vek
{
	class ByteGrid;
	class GameComponents;
	class LevelGraph;
	struct LevelDoor;
	struct LevelNode;

	// What the world map shows and what can be picked on it: the levels that
	// the world map's "default" record places, laid out flat in map pixels,
	// with their doors, the lines between used doors, the transport-tube
	// teleporters and the player's own place. Built from the level graph, the
	// world-map records and the profile at the moment Rebuild runs, so the map
	// shows the state when it opened, not live changes. No drawing: the
	// world-map renderer draws it and the map screen makes and asks it.
	//
	// Level placements and sizes are in tiles, positions inside a level in
	// world units (120 to a tile); pixelsPerTile and pixelsPerUnit turn both
	// into map pixels. Main thread only.
	class WorldMapModel
	{
	public:
		// World units in a tile.
		static constexpr float UnitsPerTile = 120.0f;

		struct TeleporterItem
		{
			mapped_const_string_ref name;
			mapped_const_string_ref level;
			// The icon's anchor, map pixels.
			fpVector2 position{0.0f, 0.0f};
			// Pressed by the mouse and not yet released.
			bool pressed = false;
			const Texture* icon = nullptr;
		};

		struct DoorItem
		{
			mapped_const_string_ref name;
			// The icon's anchor, map pixels.
			fpVector2 position{0.0f, 0.0f};
			const Texture* icon = nullptr;
			mapped_const_string_ref level;
			// Not drawn: a new door still under the fog.
			bool hidden = false;
		};

		// A line between the icon centres of two used doors.
		struct Connection
		{
			fpVector2 start{0.0f, 0.0f};
			float length = 0.0f;
			// Radians in [0, 2π).
			float angle = 0.0f;
		};

		struct LevelItem
		{
			mapped_const_string_ref name;
			// Map pixels.
			fpRect rect{};
			// The level's named points, map pixels.
			std::unordered_map<mapped_const_string_ref, fpVector2, MappedStringHash> points;
		};

		using LevelMap = std::unordered_map<mapped_const_string_ref, std::unique_ptr<LevelItem>, MappedStringHash>;

		// scale 1 is the normal map, 0.5 the zoomed-out one. Runs Rebuild.
		WorldMapModel(GameComponents& components, float scale);
		~WorldMapModel();
		WorldMapModel(const WorldMapModel&) = delete;
		WorldMapModel& operator=(const WorldMapModel&) = delete;

		// Every item afresh from the current state; hovered is cleared, bounds
		// only ever grows.
		void Rebuild();
		// The fog test again for every new door.
		void RefreshDoorFog();
		void UpdatePlayerPosition();

		// A level's named point, or the centre of the level with an empty
		// entity; (0, 0) with a WARNING when there is neither.
		fpVector2 GetWorldMapPosition(mapped_const_string_ref level, mapped_const_string_ref entity) const;
		// The first item of that name; null for the empty name.
		TeleporterItem* FindItem(mapped_const_string_ref name);
		// Hovers the last item of that name; nothing for the empty name or an
		// unknown one.
		void SelectTeleporter(mapped_const_string_ref name);
		bool IsHovered(mapped_const_string_ref name) const;
		// On the teleporter map only: the teleporter the player stands at.
		bool IsCurrentTeleporter(mapped_const_string_ref name, mapped_const_string_ref level) const;
		bool IsTeleporterUnlocked(mapped_const_string_ref name) const;
		// The teleporter to go to from position in a unit direction: the
		// world map's override for current when one leads to an unlocked
		// teleporter that way, else the cheapest one ahead. Null for none.
		TeleporterItem* FindTeleporterInDirection(const fpVector2& position, mapped_const_string_ref current,
			const iVector2& direction);
		const LevelItem* FindLevelItem(mapped_const_string_ref level) const;

		const std::vector<TeleporterItem>& GetTeleporters() const { return teleporters; }
		std::vector<TeleporterItem>& GetTeleporters() { return teleporters; }
		const std::vector<DoorItem>& GetNewDoors() const { return newDoors; }
		const std::vector<DoorItem>& GetUsedDoors() const { return usedDoors; }
		const std::vector<Connection>& GetConnections() const { return connections; }
		const LevelMap& GetLevels() const { return levels; }
		const fpRect& GetBounds() const { return bounds; }
		const fpVector2& GetTubePivot() const { return tubePivot; }
		const fpVector2& GetTubeSize() const { return tubeSize; }
		const fpVector2& GetTubeHoverPivot() const { return tubeHoverPivot; }
		float GetTubeHoverScale() const { return tubeHoverScale; }
		const fpVector2& GetDoorOrigin() const { return doorOrigin; }
		const fpVector2& GetDoorIconSize() const { return doorIconSize; }
		const fpVector2& GetPlayerOrigin() const { return playerOrigin; }
		const fpVector2& GetPlayerCaveOrigin() const { return playerCaveOrigin; }
		const Texture& GetPlayerIcon() const { return playerIcon; }
		const Texture& GetPlayerCaveIcon() const { return playerCaveIcon; }
		const Texture& GetConnectionTexture() const { return connectionTexture; }
		int GetMode() const { return mode; }
		void SetMode(int value) { mode = value; }
		TeleporterItem* GetHovered() const { return hovered; }
		void SetHovered(TeleporterItem* item) { hovered = item; }
		mapped_const_string_ref GetCurrentTeleporter() const { return currentTeleporter; }
		void SetCurrentTeleporter(mapped_const_string_ref name) { currentTeleporter = name; }
		bool IsPlayerKnown() const { return playerKnown; }
		const fpVector2& GetPlayerPosition() const { return playerPosition; }
		float GetScale() const { return scale; }
		float GetPixelsPerTile() const { return pixelsPerTile; }
		float GetPixelsPerUnit() const { return pixelsPerUnit; }
		GameComponents& GetComponents() const { return *components; }

	private:
		void AddConnection(const LevelDoor& door, const fpVector2& origin);
		void AddDoor(const LevelDoor& door, mapped_const_string_ref level, const fpVector2& origin);
		void RunFogTest(DoorItem& item, const fpVector2& position) const;
		const Texture* DoorIcon(const LevelDoor& door) const;
		bool IsDoorUsed(mapped_const_string_ref name) const;
		// The level being played, by name.
		mapped_const_string_ref CurrentLevelName() const;
		bool FindCavePositionByDoor(mapped_const_string_ref current, fpVector2& position) const;
		bool FindCavePositionByPath(mapped_const_string_ref current, fpVector2& position) const;
		const ByteGrid* FogGrid(mapped_const_string_ref level) const;

		std::vector<TeleporterItem> teleporters;
		std::vector<DoorItem> newDoors;
		std::vector<DoorItem> usedDoors;
		std::vector<Connection> connections;
		LevelMap levels;
		GameComponents* components = nullptr;
		HashSetRH<mapped_const_string_ref> drawnDoors{0.9f};
		fpVector2 tubePivot{0.0f, 0.0f};
		fpVector2 tubeSize{0.0f, 0.0f};
		fpVector2 tubeHoverPivot{0.0f, 0.0f};
		fpVector2 tubeHoverSize{0.0f, 0.0f};
		fpVector2 tubeIconSize{0.0f, 0.0f};
		fpVector2 tubeOrigin{0.0f, 0.0f};
		fpVector2 tubeHoverOrigin{0.0f, 0.0f};
		float tubeHoverScale = 1.0f;
		fpVector2 doorIconSize{0.0f, 0.0f};
		fpVector2 doorOrigin{0.0f, 0.0f};
		// Always holds the map origin.
		fpRect bounds{};
		fpVector2 playerOrigin{0.0f, 0.0f};
		fpVector2 playerCaveOrigin{0.0f, 0.0f};
		// 0 normal map, 1 teleporter map, 2 quest-pointer map.
		int mode = 0;
		TeleporterItem* hovered = nullptr;
		mapped_const_string_ref currentTeleporter;
		bool caveCached = false;
		bool playerKnown = true;
		fpVector2 cachedCavePosition{0.0f, 0.0f};
		mapped_const_string_ref cachedCaveLevel;
		fpVector2 playerPosition{0.0f, 0.0f};
		float scale = 1.0f;
		float zoom = 0.0f;
		float pixelsPerTile = 0.0f;
		float pixelsPerUnit = 0.0f;
		Texture playerIcon;
		Texture playerCaveIcon;
		Texture doorIcon;
		Texture doorCaveIcon;
		Texture doorDoneIcon;
		Texture connectionTexture;
		Texture tubeIcon;
	};
}
