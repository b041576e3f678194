#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class GameWorld;
	class PhysicsComponent;
	class SimulatorCollection;
	struct TilemapLayer;
	struct UpdateContext;

	// Rebuilds part of the level while it is played: a tile overlay prepared
	// with the level replaces the main tile layer row by row, from its last
	// row up, at the level's overlay speed. Actors in the way are destroyed,
	// the overlay's entities spawn with their rows, solid tiles are held back
	// where the player, a boss or a physical object stands, and the change is
	// marked by the level's environment, an earthquake, a sound loop and two
	// script signals. One overlay runs at a time; its state lives in the level
	// state. Built with the collection and the world, which it keeps; its
	// update stays virtual so that tests can put a recording stand-in in its
	// place. Main thread only.
	class OverlaySimulator
	{
	public:
		// Creates the debug switch "overlays" of "game debug".
		OverlaySimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~OverlaySimulator() = default;
		OverlaySimulator(const OverlaySimulator&) = delete;
		OverlaySimulator& operator=(const OverlaySimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// Starts the overlay of that index unless one runs; an index the level
		// does not have logs an ERROR and starts nothing.
		void EnableOverlay(int32_t index);
		// A debug list of the level's overlays, "Overlay - <index> - <layer>".
		void OpenOverlayMenu();
		// Enables the overlay of the entry's index; always true (the menu
		// closes), also for an entry without a number, which logs an ERROR.
		bool OnOverlaySelected(const std::string& entry);

		// The switch "overlays": the next update opens the menu (or closes an
		// open one) and turns it off again.
		static bool overlayMenuSwitch;

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void RemoveActorsInTheWay(const iRect& rows, std::vector<fpRect>& protectedRects);
		void SpawnRowEntities(const TilemapLayer& overlay, int32_t index, const iRect& rows,
			const std::vector<fpRect>& protectedRects);
		void ReplaceTiles(const TilemapLayer& overlay, const iRect& rows, const fpRect& area,
			const std::vector<fpRect>& protectedRects);
		void SpawnEffect(mapped_const_string_ref type, const fpVector2& at);

		std::vector<PhysicsComponent*> found;
	};
}
