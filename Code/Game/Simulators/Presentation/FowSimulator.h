#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vek
{
	class ByteGrid;
	class GameWorld;
	class PhysicalTexture;
	class SimulatorCollection;

	// The bits of the level's tile flag grid that the map fog reads and keeps.
	namespace TileFlags
	{
		inline constexpr uint8_t Solid = 0x01;
		// Open tile the player has had in view.
		inline constexpr uint8_t Seen = 0x02;
		// Uncovered as soon as the seen fill touches any of its tiles.
		inline constexpr uint8_t HiddenFow = 0x04;
		// Uncovered when the player stands in it; the seen fill stops at it.
		inline constexpr uint8_t HiddenEnter = 0x08;
		// Shows on the minimap and the world map.
		inline constexpr uint8_t MapRevealed = 0x10;
		// The player's tile whose reveal disc has been applied.
		inline constexpr uint8_t Visited = 0x20;
		// Shows on the minimap with the mineral detector.
		inline constexpr uint8_t Mineral = 0x80;
	}

	// Keeps the map's fog of war. All of its state about the level lives in
	// bits of the level's tile flag grid, so it travels with the level into the
	// persistent data and back. Every update it reveals a disc of map tiles
	// around the player and uncovers the hidden area the player stands in; it
	// floods the seen bit through open space; it builds the minimap's and the
	// world map's masks (one intensity byte per pixel); and it reports changed
	// tiles through the level state's two change rectangles.
	//
	// Built on the load job's thread: it makes no texture there. Everything but
	// Reveal runs on the main thread; Reveal may run on the worker while a level
	// is spawned and then leaves the secret-area check to OnLevelEntered. The
	// calls the collection and the level make are virtual so that tests can
	// put recording stand-ins in its place.
	class FowSimulator
	{
	public:
		FowSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~FowSimulator();
		FowSimulator(const FowSimulator&) = delete;
		FowSimulator& operator=(const FowSimulator&) = delete;

		// Does nothing without a player entity.
		virtual void Update();
		// After the level change, on the main thread: announces the secret
		// areas that a reveal on the worker left for later.
		virtual void OnLevelEntered() { CheckSecretAreas(); }
		// After a dig: the view flows into the opening when a neighbour is seen.
		virtual void RevealDugTile(int32_t x, int32_t y);
		// The seen flood fill from the tile (also the "explored_fow" markers).
		virtual void Reveal(int32_t x, int32_t y);
		// Announces and removes each secret-area marker whose tile is seen.
		void CheckSecretAreas();
		// Clears the mask's bits in the connected region around the tile; a
		// tile without them does nothing.
		void ClearRegion(uint8_t mask, int32_t x, int32_t y);
		void OnUpgradesChanged();

		// The tile at which the minimap mask's pixel (0, 0) lies, for the view's
		// top-left tile and size in tiles. A move shows one frame late, together
		// with the texture GetMinimapTexture hands out.
		iVector2 UpdateMinimapWindow(iVector2 viewPosition, iVector2 viewSize);
		// Main thread only: the mask to draw this frame.
		const Texture& GetMinimapTexture();
		// Main thread only: the world map's cached mask of the level; an empty
		// texture when nothing is known of it.
		const Texture& GetLevelMapTexture(mapped_const_string_ref name, iVector2 levelSize);
		void ClearMapPoints();
		std::vector<iVector2>& GetMapPoints(mapped_const_string_ref name);
		void SetLevelMapDirty(mapped_const_string_ref name, bool dirty);
		bool IsLevelMapDirty(mapped_const_string_ref name) const;

		// The mask's pixels over rect: P2(width) × P2(height) bytes, row pitch
		// P2(width), 255 where a tile is revealed (or a mineral with mineral
		// set) or lies near a point, else 0. False, writing nothing, when there
		// is neither a non-empty grid nor points with a non-empty rect.
		static bool FillFowMask(const ByteGrid* grid, const std::vector<iVector2>* points, const iRect& rect,
			bool mineral, std::vector<uint8_t>& pixels);
		// Main thread only: the mask above as an intensity texture. Empty when
		// FillFowMask gives nothing, and empty with a WARNING when the size is
		// beyond what OpenGL can hold.
		static std::shared_ptr<PhysicalTexture> BuildFowTexture(const ByteGrid* grid,
			const std::vector<iVector2>* points, const iRect& rect, bool mineral, std::vector<uint8_t>* pixels);
		// The smallest power of two strictly above n, and the smallest one not
		// below it.
		static int32_t PowerAbove(int32_t n);
		static int32_t PowerNotBelow(int32_t n);

		int32_t GetRadius() const { return radius; }
		const iRect& GetWindow() const { return window; }
		bool IsMinimapDirty() const { return minimapDirty; }

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		ByteGrid& Grid();
		bool IsCurrentLevel(mapped_const_string_ref name) const;
		// The tile under the entity's bounds centre; false when it has none or
		// lies beyond any grid.
		bool EntityTile(uint32_t id, iVector2& tile) const;

		std::vector<uint8_t> pixels;
		Texture minimapTextures[2];
		int32_t currentTexture = 0;
		std::unordered_map<mapped_const_string_ref, Texture, MappedStringHash> levelTextures;
		std::unordered_map<mapped_const_string_ref, std::vector<iVector2>, MappedStringHash> mapPoints;
		std::vector<EventConnection> connections;
		int32_t radius = 0;
		bool minimapDirty = true;
		bool currentLevelMapDirty = true;
		std::unordered_map<mapped_const_string_ref, bool, MappedStringHash> levelMapDirty;
		bool mineralDetector = false;
		iVector2 lastViewPosition{0, 0};
		iVector2 lastViewSize{0, 0};
		iRect window{0, 0, 0, 0};
	};
}
