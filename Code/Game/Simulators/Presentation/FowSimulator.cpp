/*
 * Records what the player has explored as flags in the level's tile grid and turns them into mask
 * textures for the minimap and the world map. Update works from the player's tile: a flood fill
 * marks connected open space as seen, while a disc around the player marks tiles as revealed on
 * the map. Newly revealed tiles only set dirty flags; the texture getters rebuild when they are
 * next asked. UpdateMinimapWindow has to run before GetMinimapTexture can build anything, and the
 * two agree on showing the old texture at the old origin for the frame in which a rebuild happens.
 */
#include "Game/Simulators/Presentation/FowSimulator.h"

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Common/Thread/Thread.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/SecretAreaNotificationComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Level/LevelSimulatorTiles.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"
#include "Game/World/Grid/ByteGrid.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace vek
{
	using level_tiles::GrowToInclude;
	using level_tiles::TileSize;

	namespace
	{
		// Set only by a debugger: the world map then shows levels never visited
		// as fully revealed.
		bool fakeMissingMapFow = false;

		// Kept across fills so that a cave of any size costs no allocation after
		// the first; one per thread, because a level spawned on the worker
		// reveals its explored markers while the main thread may fill too.
		std::vector<iVector2>& RevealStack()
		{
			thread_local std::vector<iVector2> stack;
			return stack;
		}

		// Separate from RevealStack because Reveal calls ClearRegion in the middle of its own
		// fill; a shared stack would lose the tiles still waiting.
		std::vector<iVector2>& RegionStack()
		{
			thread_local std::vector<iVector2> stack;
			return stack;
		}

		// Four neighbours without diagonals, so a fill cannot slip between two walls that touch at
		// a corner. Tiles outside the grid are pushed too and dropped later, when Cell returns
		// null.
		void PushNeighbours(std::vector<iVector2>& stack, int32_t x, int32_t y)
		{
			stack.push_back({x, y + 1});
			stack.push_back({x + 1, y});
			stack.push_back({x - 1, y});
			stack.push_back({x, y - 1});
		}

		// Null outside the grid. Cells lie row by row: in a grid 10 wide, tile (3, 2) is cell 23.
		uint8_t* Cell(ByteGrid& grid, int32_t x, int32_t y)
		{
			if (x < 0 || y < 0 || x >= grid.GetWidth() || y >= grid.GetHeight())
				return nullptr;
			return grid.GetCells() + std::size_t(x) + std::size_t(y) * std::size_t(grid.GetWidth());
		}

		mapped_const_string_ref MineralDetector()
		{
			static const mapped_const_string_ref name = InternString("minimap.mineral_detector");
			return name;
		}

		mapped_const_string_ref IncreasedVisibility()
		{
			static const mapped_const_string_ref name = InternString("minimap.increased_visibility");
			return name;
		}
	}

	FowSimulator::FowSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
	{
		(void)DebugSwitchKey(DebugSwitchKey::Toggle, "fakeMissingMapFOW", "game debug");
		connections.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { OnUpgradesChanged(); }));
		// Sets the radius now instead of waiting for the first event.
		OnUpgradesChanged();
	}

	FowSimulator::~FowSimulator() = default;

	ByteGrid& FowSimulator::Grid() { return world.levelState.tileFlags; }

	// The smallest power of two strictly above n: 7 gives 8, 8 gives 16, and 0 or less gives 1.
	// The cap at 2^30 keeps the shift from overflowing.
	int32_t FowSimulator::PowerAbove(int32_t n)
	{
		int32_t power = 1;
		while (power <= n && power < (1 << 30))
			power <<= 1;
		return power;
	}

	// Keeps a value that already is a power of two: 8 stays 8, 9 becomes 16.
	int32_t FowSimulator::PowerNotBelow(int32_t n) { return n <= 1 ? 1 : PowerAbove(n - 1); }

	// The tile under the centre of the entity's bounds; on false the output is left untouched.
	bool FowSimulator::EntityTile(uint32_t id, iVector2& tile) const
	{
		const Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(id);
		if (entity == nullptr)
			return false;
		// Rounds down rather than towards zero, so a centre just left of the level lands in tile
		// -1 and not in tile 0.
		const float tileX = std::floor((entity->position.x + entity->bounds.x + 0.5f * entity->bounds.width) / TileSize);
		const float tileY =
			std::floor((entity->position.y + entity->bounds.y + 0.5f * entity->bounds.height) / TileSize);
		// Far outside any level (or not a number): converting it would be
		// undefined.
		constexpr float limit = 2147483520.0f;
		// The limit is the largest float below 2^31. The test is written as a negated "inside"
		// because comparisons with NaN are false, which makes NaN fail here as well.
		if (!(std::fabs(tileX) < limit && std::fabs(tileY) < limit))
			return false;
		tile = {static_cast<int32_t>(tileX), static_cast<int32_t>(tileY)};
		return true;
	}

	void FowSimulator::Update()
	{
		LevelState& level = world.levelState;
		iVector2 player;
		if (!level.playerId || !EntityTile(level.playerId, player))
			return;
		ByteGrid& grid = Grid();
		// Has to come before Reveal, whose fill stops at HiddenEnter tiles; the other way round,
		// the area just entered would stay dark for this update.
		ClearRegion(TileFlags::HiddenEnter, player.x, player.y);
		if ((grid.Get(player.x, player.y, 0) & TileFlags::Seen) == 0)
			Reveal(player.x, player.y);
		uint8_t* own = Cell(grid, player.x, player.y);
		// The disc is drawn once per visited tile, so standing still or walking back costs no
		// further scan.
		if (own == nullptr || (*own & TileFlags::Visited) != 0)
			return;
		*own |= TileFlags::Visited;

		const int32_t r = radius;
		// The extra r / 2 rounds off the disc. With a radius of 3 the limit is 10, so offset (3,
		// 1) is included and (3, 2), at 13, is not; a limit of 9 would leave single tiles sticking
		// out on the axes.
		const int32_t limit = r * r + r / 2;
		for (int32_t dx = -r; dx <= r; ++dx)
			for (int32_t dy = -r; dy <= r; ++dy)
			{
				if (dx * dx + dy * dy > limit)
					continue;
				uint8_t* cell = Cell(grid, player.x + dx, player.y + dy);
				if (cell == nullptr || (*cell & TileFlags::MapRevealed) != 0)
					continue;
				*cell |= TileFlags::MapRevealed;
				// Reached only for a tile that was not yet revealed, so moving over known ground
				// rebuilds no texture.
				minimapDirty = true;
				currentLevelMapDirty = true;
			}
	}

	void FowSimulator::OnUpgradesChanged()
	{
		const int32_t old = radius;
		const Constants defaults;
		const Constants& constants = Constants::Current ? *Constants::Current : defaults;
		const float value =
			world.persistent ? world.persistent->upgrades.FindEffect(IncreasedVisibility()).value : 0.0f;
		// 0.1 in single precision, summed in double: 1.9 stays just below 2.
		const double sum = double(value) + double(0.1f);
		// The cast drops the fraction: an effect value of 1.5 adds 1 tile, 1.95 adds 2.
		radius = constants.mapBaseVisibilityRange + static_cast<int32_t>(sum);
		// The first call has no earlier radius and clears nothing; neither does a radius that
		// shrinks or stays the same.
		if (old != 0 && old < radius)
			Grid().ClearBit5();
	}

	// Flood fill from the tile through open space, with its own stack instead of recursion so that
	// a large cave cannot exhaust the call stack.
	void FowSimulator::Reveal(int32_t x, int32_t y)
	{
		ByteGrid& grid = Grid();
		LevelState& level = world.levelState;
		std::vector<iVector2>& stack = RevealStack();
		stack.clear();
		stack.push_back({x, y});
		while (!stack.empty())
		{
			const iVector2 tile = stack.back();
			stack.pop_back();
			uint8_t* cell = Cell(grid, tile.x, tile.y);
			if (cell == nullptr)
				continue;
			// A copy from before ClearRegion, which may rewrite this very cell. Seen is therefore
			// set through the pointer further down; storing the copy back would restore the
			// cleared HiddenFow bit.
			const uint8_t flags = *cell;
			// Done before the stop test, so a covered tile that the fill merely touches, even a
			// solid one, uncovers its whole region.
			if ((flags & TileFlags::HiddenFow) != 0)
				ClearRegion(TileFlags::HiddenFow, tile.x, tile.y);
			// Solid tiles bound the fill and are not marked themselves, Seen tiles keep it from
			// going round in circles, and HiddenEnter areas stay closed until the player stands in
			// them.
			if ((flags & (TileFlags::Solid | TileFlags::Seen | TileFlags::HiddenEnter)) != 0)
				continue;
			*cell |= TileFlags::Seen;
			GrowToInclude(level.dirtyTilesSecond, tile);
			PushNeighbours(stack, tile.x, tile.y);
		}
		// The check shows banners, queues sounds and kills entities, so a fill on the worker
		// thread leaves the markers for a later one on the main thread.
		if (Thread::IsMainThread())
			CheckSecretAreas();
	}

	// Removes the mask from the connected tiles that carry it. The cleared bit itself marks a tile
	// as done, and a start tile without it ends the fill at once, which keeps the call in every
	// Update cheap.
	void FowSimulator::ClearRegion(uint8_t mask, int32_t x, int32_t y)
	{
		ByteGrid& grid = Grid();
		LevelState& level = world.levelState;
		std::vector<iVector2>& stack = RegionStack();
		stack.clear();
		stack.push_back({x, y});
		while (!stack.empty())
		{
			const iVector2 tile = stack.back();
			stack.pop_back();
			uint8_t* cell = Cell(grid, tile.x, tile.y);
			if (cell == nullptr || (*cell & mask) == 0)
				continue;
			*cell = static_cast<uint8_t>(*cell & ~mask);
			GrowToInclude(level.dirtyTiles, tile);
			GrowToInclude(level.dirtyTilesSecond, tile);
			PushNeighbours(stack, tile.x, tile.y);
		}
	}

	// Opens a dug tile only if one of its four neighbours has been seen, so digging elsewhere
	// gives nothing away. The tile must have lost its Solid flag by now, or Reveal stops on it
	// immediately.
	void FowSimulator::RevealDugTile(int32_t x, int32_t y)
	{
		const ByteGrid& grid = Grid();
		const bool nextToSeen = (grid.Get(x, y - 1, 0) & TileFlags::Seen) != 0 ||
			(grid.Get(x - 1, y, 0) & TileFlags::Seen) != 0 || (grid.Get(x + 1, y, 0) & TileFlags::Seen) != 0 ||
			(grid.Get(x, y + 1, 0) & TileFlags::Seen) != 0;
		if (nextToSeen)
			Reveal(x, y);
	}

	void FowSimulator::CheckSecretAreas()
	{
		static const mapped_const_string_ref banner = InternString("banner_secret");
		static const mapped_const_string_ref header = InternString("banner_secret_header");
		LevelState& level = world.levelState;
		const ComponentListHandle markers = level.entitySystem.GetAll<SecretAreaNotificationComponent>();
		for (const ComponentList::Entry& entry : *markers)
		{
			iVector2 tile;
			if (!EntityTile(entry.id, tile) || (Grid().Get(tile.x, tile.y, 0) & TileFlags::Seen) == 0)
				continue;
			const SecretAreaNotificationComponentDefinition* definition =
				entry.Get<SecretAreaNotificationComponent>().definition;
			// A marker without a definition is still removed below, just silently.
			if (definition != nullptr)
			{
				if (definition->showBanner && world.hud.bannerHandler)
					world.hud.bannerHandler->ShowBanner(banner, header, std::string(), mapped_const_string_ref(),
						std::string(), mapped_const_string_ref());
				level.QueueFlatSound(definition->playSound);
			}
			// Killing the marker makes a secret area report itself once.
			collection.GetBirthSimulator().KillEntity(entry.id);
		}
	}

	// Keeps a window of tiles, larger than the view where the grid allows, so that the view can
	// scroll some way before the texture must be rebuilt. Returns the origin that belongs to the
	// texture GetMinimapTexture hands out this frame.
	iVector2 FowSimulator::UpdateMinimapWindow(iVector2 viewPosition, iVector2 viewSize)
	{
		const ByteGrid& grid = Grid();
		const bool firstTime = window.x == 0 && window.y == 0 && window.width == 0 && window.height == 0;
		const iVector2 oldOrigin{window.x, window.y};
		if (firstTime || !(viewSize == lastViewSize))
		{
			lastViewSize = viewSize;
			// A view 40 tiles wide asks for the power above 49, which is 64; a grid only 50 wide
			// caps it at 50.
			const int32_t w = std::min(PowerAbove(viewSize.x + 9), grid.GetWidth());
			const int32_t h = std::min(PowerAbove(viewSize.y + 9), grid.GetHeight());
			if (w != window.width || h != window.height)
			{
				window.width = w;
				window.height = h;
				minimapDirty = true;
				pixels.clear();
				pixels.shrink_to_fit();
			}
		}
		if (!firstTime && viewPosition == lastViewPosition)
			return oldOrigin;

		// The view is cut to the grid first; otherwise a view hanging over the level's edge would
		// count as outside the window on every move.
		const int32_t x0 = std::max(viewPosition.x, 0);
		const int32_t y0 = std::max(viewPosition.y, 0);
		const int32_t x1 = std::min(viewPosition.x + viewSize.x - 1, grid.GetWidth() - 1);
		const int32_t y1 = std::min(viewPosition.y + viewSize.y - 1, grid.GetHeight() - 1);
		auto outsideX = [&](int32_t x) { return x < window.x || x >= window.x + window.width; };
		auto outsideY = [&](int32_t y) { return y < window.y || y >= window.y + window.height; };
		if (outsideX(x0) || outsideX(x1) || outsideY(y0) || outsideY(y1))
		{
			// Centres the window on the view, then keeps it inside the grid: with a window of 64
			// and a view of 40 at x = 100 it starts at 88. The window is no wider than the grid,
			// so the upper bound is not negative.
			window.x = std::min(std::max(viewPosition.x - (window.width - viewSize.x) / 2, 0),
				grid.GetWidth() - window.width);
			window.y = std::min(std::max(viewPosition.y - (window.height - viewSize.y) / 2, 0),
				grid.GetHeight() - window.height);
			if (window.x != oldOrigin.x || window.y != oldOrigin.y)
				minimapDirty = true;
		}
		lastViewPosition = viewPosition;
		// After a move the old origin is returned once more, because the texture drawn this frame
		// is still the previous one. The first time there is no previous texture, so the new
		// origin applies at once.
		return firstTime ? iVector2{window.x, window.y} : oldOrigin;
	}

	const Texture& FowSimulator::GetMinimapTexture()
	{
		// No window has been set yet, so there is nothing to build.
		if (window.x == 0 && window.y == 0 && window.width == 0 && window.height == 0)
			return minimapTextures[currentTexture];
		const bool detector = world.persistent && world.persistent->upgrades.HasUpgrade(MineralDetector());
		// The detector changes which tiles the mask shows, so gaining or losing the upgrade forces
		// a rebuild.
		if (detector != mineralDetector)
		{
			mineralDetector = detector;
			minimapDirty = true;
		}
		if (minimapDirty)
		{
			// Two textures take turns: the new mask goes into the other slot while the previous
			// one is returned for this call, matching the origin from UpdateMinimapWindow. If the
			// previous slot is empty, the new texture is returned right away.
			const int32_t previous = currentTexture;
			currentTexture = (previous + 1) % 2;
			minimapTextures[currentTexture] =
				Texture(BuildFowTexture(&Grid(), nullptr, window, mineralDetector, &pixels));
			minimapDirty = false;
			if (!minimapTextures[previous].IsEmpty())
				return minimapTextures[previous];
		}
		return minimapTextures[currentTexture];
	}

	// Writes 255 for shown tiles and 0 elsewhere, without touching the graphics driver. Returns
	// false and leaves the output alone when there is neither a grid nor points to draw.
	bool FowSimulator::FillFowMask(const ByteGrid* grid, const std::vector<iVector2>* points, const iRect& rect,
		bool mineral, std::vector<uint8_t>& out)
	{
		const bool hasGrid = grid != nullptr && (grid->GetWidth() != 0 || grid->GetHeight() != 0);
		const bool hasPoints = points != nullptr && (rect.width != 0 || rect.height != 0);
		if (!hasGrid && !hasPoints)
			return false;
		// Both sides are padded to powers of two: a rect 50 wide gets rows of 64 bytes, and the
		// last 14 stay 0.
		const int32_t pitch = PowerNotBelow(rect.width);
		const int32_t rows = PowerNotBelow(rect.height);
		out.assign(std::size_t(pitch) * std::size_t(rows), 0);
		// Does no range check of its own; both loops below stay within the rect.
		auto set = [&](int32_t x, int32_t y) { out[std::size_t(x - rect.x) + std::size_t(y - rect.y) * pitch] = 255; };
		if (grid != nullptr)
		{
			// With the detector, mineral tiles show even where the map has not been revealed.
			const uint8_t shown = mineral ? uint8_t(TileFlags::MapRevealed | TileFlags::Mineral) : TileFlags::MapRevealed;
			for (int32_t y = rect.y; y < rect.y + rect.height; ++y)
				for (int32_t x = rect.x; x < rect.x + rect.width; ++x)
					if ((grid->Get(x, y, 0) & shown) != 0)
						set(x, y);
		}
		if (points != nullptr)
			for (const iVector2& point : *points)
				for (int32_t y = std::max(point.y - 6, rect.y); y < std::min(point.y + 7, rect.y + rect.height); ++y)
					for (int32_t x = std::max(point.x - 6, rect.x); x < std::min(point.x + 7, rect.x + rect.width);
						 ++x)
					{
						// A disc around the point: offset (5, 3) gives 34 and is drawn, (6, 0)
						// gives 36 and is not.
						const int32_t dx = point.x - x;
						const int32_t dy = point.y - y;
						if (dx * dx + dy * dy < 36)
							set(x, y);
					}
		return true;
	}

	std::shared_ptr<PhysicalTexture> FowSimulator::BuildFowTexture(const ByteGrid* grid,
		const std::vector<iVector2>* points, const iRect& rect, bool mineral, std::vector<uint8_t>* buffer)
	{
		// The same test as in FillFowMask, made first so that an empty request returns null before
		// any driver call; the fill's result can then be ignored.
		const bool hasGrid = grid != nullptr && (grid->GetWidth() != 0 || grid->GetHeight() != 0);
		const bool hasPoints = points != nullptr && (rect.width != 0 || rect.height != 0);
		if (!hasGrid && !hasPoints)
			return nullptr;
		// Must match the padding in FillFowMask, since the upload takes size.x times size.y bytes
		// from its buffer.
		const iVector2 size{PowerNotBelow(rect.width), PowerNotBelow(rect.height)};
		// A stored grid of any size can come back from a save: refuse what the
		// driver cannot hold instead of failing the upload.
		GLint maxSize = 0;
		glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
		if (size.x > maxSize || size.y > maxSize)
		{
			VEK_LOG_WARNING("Map mask of " << size.x << "x" << size.y << " exceeds the texture limit " << maxSize);
			return nullptr;
		}
		std::vector<uint8_t> own;
		// The minimap passes a buffer that it keeps between rebuilds; other callers use a
		// temporary one.
		std::vector<uint8_t>& pixels = buffer != nullptr ? *buffer : own;
		FillFowMask(grid, points, rect, mineral, pixels);
		TextureSampling sampling;
		sampling.filter = 1;
		sampling.mipmaps = 0;
		sampling.repeatU = 0;
		sampling.repeatV = 0;
		// One byte a pixel: rows of 1 or 2 bytes are not 4-byte aligned, and the
		// upload would read past the buffer with the default alignment.
		GLint alignment = 4;
		glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		std::shared_ptr<PhysicalTexture> texture =
			PhysicalTexture::CreateDynamic(TextureFormat::Intensity8, size, sampling, 0x100, pixels.data());
		// The alignment is global driver state, so the earlier value is put back for other
		// uploads.
		glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
		return texture;
	}

	bool FowSimulator::IsCurrentLevel(mapped_const_string_ref name) const
	{
		// Names are interned, so equal text is the same handle.
		return world.persistent && !name.empty() && name == world.persistent->level;
	}

	// Cached by level name and rebuilt only when marked dirty. An empty result is cached too, so a
	// level with nothing to show is not tried again on each call.
	const Texture& FowSimulator::GetLevelMapTexture(mapped_const_string_ref name, iVector2 levelSize)
	{
		auto cached = levelTextures.find(name);
		if (cached != levelTextures.end())
		{
			if (!IsLevelMapDirty(name))
				return cached->second;
			cached->second = Texture();
		}
		// Looks the list up with find, because GetMapPoints would add an empty one for every level
		// shown.
		auto found = mapPoints.find(name);
		const std::vector<iVector2>* points = found != mapPoints.end() ? &found->second : nullptr;
		std::shared_ptr<PhysicalTexture> built;
		// Another level is drawn from its stored mask, or from its points alone if it has no
		// stored data; the current level is drawn from the live grid.
		if (!IsCurrentLevel(name))
		{
			const std::string levelName = name.ToStdString();
			if (world.persistent && world.persistent->HasLevelData(levelName))
			{
				const ByteGrid& stored = world.persistent->GetLevelData(levelName).exploredMask;
				built = BuildFowTexture(
					&stored, points, iRect{0, 0, stored.GetWidth(), stored.GetHeight()}, false, nullptr);
			}
			else if (fakeMissingMapFow)
			{
				ByteGrid revealed;
				revealed.Resize({std::max(levelSize.x, 0), std::max(levelSize.y, 0)});
				revealed.Fill(TileFlags::MapRevealed);
				built = BuildFowTexture(&revealed, points, iRect{0, 0, levelSize.x, levelSize.y}, false, nullptr);
			}
			else if (points != nullptr && !points->empty())
				built = BuildFowTexture(nullptr, points, iRect{0, 0, levelSize.x, levelSize.y}, false, nullptr);
		}
		else
		{
			const ByteGrid& live = Grid();
			built = BuildFowTexture(&live, points, iRect{0, 0, live.GetWidth(), live.GetHeight()}, false, nullptr);
		}
		Texture& entry = levelTextures[name];
		entry = Texture(built);
		SetLevelMapDirty(name, false);
		return entry;
	}

	void FowSimulator::ClearMapPoints()
	{
		// The levels are marked before the lists go, because the names to mark are the keys of
		// this map.
		for (auto& [level, points] : mapPoints)
			SetLevelMapDirty(level, true);
		mapPoints.clear();
	}

	// Creates an empty list for a level that has none. Adding points through the reference does
	// not mark the level's map dirty; that takes a separate SetLevelMapDirty call.
	std::vector<iVector2>& FowSimulator::GetMapPoints(mapped_const_string_ref name) { return mapPoints[name]; }

	void FowSimulator::SetLevelMapDirty(mapped_const_string_ref name, bool dirty)
	{
		if (name.empty())
			return;
		// The current level has a flag of its own, the one Update sets directly as tiles are
		// revealed.
		if (IsCurrentLevel(name))
			currentLevelMapDirty = dirty;
		else
			levelMapDirty[name] = dirty;
	}

	bool FowSimulator::IsLevelMapDirty(mapped_const_string_ref name) const
	{
		if (name.empty())
			return false;
		if (IsCurrentLevel(name))
			return currentLevelMapDirty;
		auto found = levelMapDirty.find(name);
		// A level without an entry counts as unchanged; its first texture is built anyway, because
		// nothing is cached for it.
		return found != levelMapDirty.end() && found->second;
	}
}
