#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Graphics/GenericBatch.h"
#include "Game/Core/GameWorld.h"
#include "Game/Medializers/Presentation/VisualizerImpl.h"
#include "Game/World/FringeSet.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/LevelState.h"

#include <algorithm>
#include <iterator>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		constexpr uint8_t FlagSolid = 0x01;
		constexpr uint8_t FlagsHidden = 0x04 | 0x08;
		constexpr int32_t CodeNone = -1;
		constexpr int32_t CodeUnusable = -2;
		constexpr int32_t CodeDug = -3;
		constexpr int32_t CodeAir = -4;
		// The camera-clamp bit of each side of the level.
		constexpr uint32_t ClampTop = 0x01;
		constexpr uint32_t ClampBottom = 0x02;
		constexpr uint32_t ClampLeft = 0x04;
		constexpr uint32_t ClampRight = 0x08;
		// Each fringe index lowers the keys by this much: a smaller index is
		// drawn later, over a larger one.
		constexpr uint32_t IndexKeyStep = 100000000u;
		constexpr uint32_t StepKeyStep = 100000u;
	}

	int32_t VisualizerImpl::GetFringeCode(int32_t x, int32_t y) const
	{
		// A filler naming no loaded set counts like a map entry without one.
		const auto usable = [this](int32_t f) {
			return f >= 0 && static_cast<size_t>(f) < fringeSets.size() && f < int32_t(NoFringe) &&
					fringeSets[size_t(f)]
				? f
				: CodeUnusable;
		};
		const int32_t w = fringeMapWidth;
		const int32_t h = fringeMapHeight;
		if (x < 0 || y < 0 || x >= w || y >= h)
		{
			uint32_t side = ClampBottom;
			if (x < 0)
				side = ClampLeft;
			else if (y < 0)
				side = ClampTop;
			else if (x >= w)
				side = ClampRight;
			return (cameraClamp & side) != 0 ? CodeNone : usable(fillerFringe);
		}
		if (!world || !fringeMap)
			return CodeNone;
		const LevelState& level = world->levelState;
		const TilemapLayer* layer = FindActiveLayer(level);
		const int32_t ox = layer ? layer->x : 0;
		const int32_t oy = layer ? layer->y : 0;
		const uint8_t flags = level.tileFlags.Get(ox + x, oy + y, 0);
		if ((flags & FlagsHidden) != 0)
			return usable(hiddenFillerFringe);
		const int8_t m = static_cast<int8_t>(fringeMap[size_t(x) + size_t(y) * size_t(w)]);
		if (m == CodeAir)
			return CodeAir;
		return (flags & FlagSolid) != 0 ? m : CodeDug;
	}

	void VisualizerImpl::AddFringePiece(int32_t neighbour, int32_t own, const PieceGroup& group, fpVector2 position,
		uint32_t keyBase, uint32_t hash, int32_t x, int32_t y)
	{
		if (neighbour == own || (neighbour >= CodeNone && neighbour < own))
			return;
		const std::vector<FringePiece>& list = group.lists[neighbour == CodeDug ? 1 : neighbour == CodeAir ? 2 : 0];
		if (list.empty())
			return;
		const FringePiece& piece = list[hash & (list.size() - 1)];
		FringeQuad& out = fringeQuads.emplace_back();
		// Wrapping 32-bit sums: the order of sets, lists, kinds, steps and
		// places within a 16 × 16 block.
		const uint32_t place = ((static_cast<uint32_t>(y) << 4) | (static_cast<uint32_t>(x) & 0xFu)) & 0xFFu;
		out.key = static_cast<int32_t>(place + static_cast<uint32_t>(piece.order) + keyBase);
		out.x = x;
		out.y = y;
		out.quad = piece.quad;
		for (CommonBatchVertexFormat& vertex : out.quad.vertices)
		{
			vertex.x += position.x;
			vertex.y += position.y;
		}
		out.texture = &piece.texture;
	}

	void VisualizerImpl::GenerateFringeQuads(const iRect& tiles)
	{
		const TilemapLayer* layer = world ? FindActiveLayer(world->levelState) : nullptr;
		const float ox = layer ? static_cast<float>(layer->x) * TileSize : 0.0f;
		const float oy = layer ? static_cast<float>(layer->y) * TileSize : 0.0f;
		if (VisualizerSwitches::showFringeUpdates && HasDebugDraw())
			GetDebugDraw().AddFill({static_cast<float>(tiles.x) * TileSize + ox,
									   static_cast<float>(tiles.y) * TileSize + oy,
									   static_cast<float>(tiles.width) * TileSize,
									   static_cast<float>(tiles.height) * TileSize},
				0.5f, Color32::FromUInt32(0x7F3F007Fu));
		for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
			for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
			{
				const int32_t own = GetFringeCode(x, y);
				if (own < 0 || static_cast<size_t>(own) >= fringeSets.size() || !fringeSets[size_t(own)])
					continue;
				const FringeSet& set = *fringeSets[size_t(own)];
				const uint32_t h = VeinHash(x, y);
				const uint32_t h2 = h ^ ((h << 6) + (h >> 2) + 0xC022E1A6u);
				const uint32_t d = (h & 7u) * StepKeyStep;
				const fpVector2 position{static_cast<float>(x) * TileSize + ox, static_cast<float>(y) * TileSize + oy};
				const uint32_t keyBase = d - static_cast<uint32_t>(own) * IndexKeyStep;
				const int32_t above = GetFringeCode(x, y - 1);
				const int32_t below = GetFringeCode(x, y + 1);
				const int32_t leftN = GetFringeCode(x - 1, y);
				const int32_t rightN = GetFringeCode(x + 1, y);
				AddFringePiece(above, own, set.top, position, keyBase, h, x, y);
				AddFringePiece(below, own, set.bottom, position, keyBase, h, x, y);
				AddFringePiece(leftN, own, set.left, position, keyBase, h, x, y);
				AddFringePiece(rightN, own, set.right, position, keyBase, h2, x, y);
				// A corner comes from the smaller of the two indices, and only
				// from a set that has corner pieces.
				const auto corner = [&](int32_t side, int32_t dx, int32_t dy, PieceGroup FringeSet::*group,
										uint32_t hash) {
					const int32_t c = GetFringeCode(x + dx, y + dy);
					if (c < 0)
						return;
					const int32_t k = std::min(c, own);
					if (static_cast<size_t>(k) >= fringeSets.size() || !fringeSets[size_t(k)])
						return;
					const FringeSet& from = *fringeSets[size_t(k)];
					if (from.hasCorners)
						AddFringePiece(side, k, from.*group, position, d - static_cast<uint32_t>(k) * IndexKeyStep,
							hash, x, y);
				};
				if (above != own)
				{
					corner(above, -1, -1, &FringeSet::topLeft, h);
					corner(above, 1, -1, &FringeSet::topRight, h2);
				}
				if (below != own)
				{
					corner(below, -1, 1, &FringeSet::bottomLeft, h);
					corner(below, 1, 1, &FringeSet::bottomRight, h2);
				}
			}
	}

	void VisualizerImpl::DrawFringes(GenericBatch& batch)
	{
		if (!world)
			return;
		LevelState& level = world->levelState;
		const TilemapLayer* layer = FindActiveLayer(level);
		if (!layer)
			return;
		const iRect r = GetVisibleTileRect(*layer, 1, 1);
		iRect& c = cachedFringeRect;
		uint64_t generation = 0;
		for (const std::shared_ptr<FringeSet>& set : fringeSets)
			if (set)
				generation += set->GetGeneration();
		if (generation != fringeGeneration)
		{
			fringeQuads.clear();
			c = iRect{0, 0, 0, 0};
			fringeGeneration = generation;
		}
		iRect dirty{0, 0, 0, 0};
		iRect& changed = level.dirtyTiles;
		if (changed.width != 0 || changed.height != 0)
		{
			const iRect grown{changed.x - 1, changed.y - 1, changed.width + 2, changed.height + 2};
			dirty = iRect::Intersect(iRect::Intersect(grown, r), c);
		}
		changed.width = 0;
		changed.height = 0;

		// Whether a tile lies inside a rectangle, as one unsigned comparison an
		// axis; the bounds are copied so that the merge's stores cannot make
		// the compiler read them again for every entry.
		const auto inside = [](const iRect& rect) {
			return [x0 = static_cast<uint32_t>(rect.x), y0 = static_cast<uint32_t>(rect.y),
					   w = static_cast<uint32_t>(std::max(rect.width, 0)),
					   h = static_cast<uint32_t>(std::max(rect.height, 0))](const FringeQuad& q) {
				return static_cast<uint32_t>(q.x) - x0 < w && static_cast<uint32_t>(q.y) - y0 < h;
			};
		};
		// The cache stays sorted by key: what is generated is appended, sorted
		// on its own and merged with the rest in one pass that also leaves out
		// the doomed entries, which costs a pass over the cache rather than a
		// sort of it. An equal key keeps the cached entry first.
		const auto mergeFrom = [this](size_t sorted, const auto& doomed) {
			const auto byKey = [](const FringeQuad& a, const FringeQuad& b) { return a.key < b.key; };
			std::sort(fringeQuads.begin() + std::ptrdiff_t(sorted), fringeQuads.end(), byKey);
			// The scratch keeps its length between frames, so that it seldom
			// grows and is written through a plain pointer.
			if (fringeMerge_.size() < fringeQuads.size())
				fringeMerge_.resize(fringeQuads.size());
			FringeQuad* out = fringeMerge_.data();
			const FringeQuad* a = fringeQuads.data();
			const FringeQuad* const middle = a + sorted;
			const FringeQuad* b = middle;
			const FringeQuad* const end = a + fringeQuads.size();
			for (; a != middle; ++a)
			{
				if (doomed(*a))
					continue;
				const int32_t key = a->key;
				while (b != end && b->key < key)
					*out++ = *b++;
				*out++ = *a;
			}
			out = std::copy(b, end, out);
			fringeMerge_.resize(static_cast<size_t>(out - fringeMerge_.data()));
			fringeQuads.swap(fringeMerge_);
		};
		if (!(r == c))
		{
			const size_t sorted = fringeQuads.size();
			const int32_t rBottom = r.y + r.height;
			const int32_t rRight = r.x + r.width;
			const int32_t cBottom = c.y + c.height;
			const int32_t cRight = c.x + c.width;
			const auto generate = [this](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
				if (x1 > x0 && y1 > y0)
					GenerateFringeQuads({x0, y0, x1 - x0, y1 - y0});
			};
			// Above and below what was cached, then beside it in the rows both share.
			const int32_t topEnd = std::min(c.y, rBottom);
			const int32_t bottomStart = std::max(r.y, cBottom);
			generate(r.x, r.y, rRight, topEnd);
			generate(r.x, bottomStart, rRight, rBottom);
			const int32_t rowsFrom = std::max(r.y, c.y);
			const int32_t rowsTo = std::min(rBottom, cBottom);
			generate(r.x, rowsFrom, std::min(c.x, rRight), rowsTo);
			generate(std::max(r.x, cRight), rowsFrom, rRight, rowsTo);
			mergeFrom(sorted, [in = inside(r)](const FringeQuad& q) { return !in(q); });
			c = r;
		}
		if (dirty.width > 0 && dirty.height > 0)
		{
			const size_t sorted = fringeQuads.size();
			GenerateFringeQuads(dirty);
			mergeFrom(sorted, inside(dirty));
		}
		// The quads are written straight into the batch's array, its count
		// caught up before each change of texture so that every run starts
		// where SetTexture would have started it. The same physical texture
		// again would change nothing and is not set again.
		const uint32_t room = batch.GetRoom();
		CommonBatchQuad* const to = batch.GetQuads() + batch.GetCount();
		uint32_t written = 0;
		uint32_t counted = 0;
		const PhysicalTexture* current = nullptr;
		bool set = false;
		for (const FringeQuad& q : fringeQuads)
		{
			if (!q.texture)
				continue;
			const PhysicalTexture* physical = q.texture->physical.get();
			if (!set || physical != current)
			{
				batch.AdvanceCount(written - counted);
				counted = written;
				batch.SetTexture(*q.texture);
				current = physical;
				set = true;
			}
			// A full batch drops the rest rather than drawing into its spare.
			if (written == room)
				break;
			to[written++] = q.quad;
		}
		batch.AdvanceCount(written - counted);
	}
}
