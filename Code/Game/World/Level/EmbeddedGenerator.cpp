#include "Game/World/Level/EmbeddedGenerator.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/EmbeddedComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/ResourceTableDefinition.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/World/Level/TileDepth.h"
#include "Game/World/ResourceTable.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vek
{
	namespace
	{
		const EmbeddedComponentDefinition* EmbeddedRecord(const EntityDefinition& definition)
		{
			for (const ComponentRecord& record : definition.records)
				if (record.type == EmbeddedComponent::ComponentTypeIndex && record.definition)
					return static_cast<const EmbeddedComponentDefinition*>(record.definition.get());
			return nullptr;
		}

		bool Inside(const iRect& rect, iVector2 tile)
		{
			return tile.x >= rect.x && tile.x < rect.x + rect.width && tile.y >= rect.y && tile.y < rect.y + rect.height;
		}

		bool Overlap(const iRect& a, const iRect& b)
		{
			return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
		}

		// The cluster's tiles and the frontier of one step, kept by the caller
		// so that a run's thousands of clusters reuse two lists.
		struct ClusterLists
		{
			std::vector<iVector2> cluster;
			std::vector<iVector2> frontier;
		};

		// Sets the resource at the tile, then grows its cluster one free
		// 4-neighbour per step. free(tile) answers CanEmbed; set(tile) puts the
		// resource's name at the tile and marks it taken.
		// definition is the entity table's entry for the resource's name (null
		// when there is none), looked up by the caller.
		template<class Free, class Set>
		void PlaceCluster(iVector2 tile, const EmbeddedGenerator::Resource& resource,
			const EntityDefinition* definition, Random& random, ClusterLists& lists, Free&& free, Set&& set)
		{
			if (!definition)
			{
				VEK_LOG_WARNING("Unknown entity specified in resource_table.xml: " << resource.name);
				return;
			}
			if (!definition->components.Test(EmbeddedComponent::ComponentTypeIndex))
			{
				VEK_LOG_WARNING(
					"Entity " << resource.name << " specified in resource_table.xml is missing Embedded component.");
				return;
			}
			set(tile);
			if (resource.clusterSize <= 1)
				return;

			std::vector<iVector2>& cluster = lists.cluster;
			std::vector<iVector2>& frontier = lists.frontier;
			cluster.assign(1, tile);
			const auto contains = [](const std::vector<iVector2>& tiles, iVector2 probe) {
				return std::find(tiles.begin(), tiles.end(), probe) != tiles.end();
			};
			for (int32_t step = 1; step < resource.clusterSize; ++step)
			{
				frontier.clear();
				for (const iVector2 member : cluster)
					for (const iVector2 next : {iVector2{member.x, member.y - 1}, iVector2{member.x - 1, member.y},
							 iVector2{member.x + 1, member.y}, iVector2{member.x, member.y + 1}})
						if (!contains(cluster, next) && !contains(frontier, next))
							frontier.push_back(next);
				EmbeddedGenerator::ShuffleTiles(frontier, random);
				for (const iVector2 candidate : frontier)
					if (free(candidate))
					{
						set(candidate);
						cluster.push_back(candidate);
						break;
					}
			}
		}

		// One run's scatter over the foreground. It keeps, beside the map, a
		// byte per foreground tile that tells whether the tile is free (not
		// taken, and its tileset tile Solid and CanEmbed), so that the test of
		// a candidate reads one array instead of hashing, and the scan of a
		// row one byte per tile. What the run places goes into a list, in the
		// order placed, and into the map only when the run is done, in one
		// tight loop that the scatter's own work does not interleave.
		class Scatter
		{
		public:
			Scatter(const LevelTilemap& level, const LevelDefinition& definition, const TilemapLayer& foreground,
				EmbeddedTileMap& embedded, Random& random)
				: level_(level), definition_(definition), foreground_(foreground), embedded_(embedded), random_(random)
			{
				const std::vector<TilesetTile>& tiles = foreground.tileset->tiles;
				uint8_t embeddable[1024] = {};
				for (std::size_t i = 0; i < tiles.size() && i < std::size(embeddable); ++i)
					embeddable[i] = tiles[i].solid && tiles[i].canEmbed;
				const std::size_t count =
					std::size_t(std::max(foreground.width, 0)) * std::size_t(std::max(foreground.height, 0));
				state_ = std::make_unique_for_overwrite<uint8_t[]>(count);
				// In a local: a byte store may change any member.
				uint8_t* const state = state_.get();
				const uint16_t* const cells = foreground.cells.get();
				if (cells)
					for (std::size_t i = 0; i < count; ++i)
						state[i] = uint8_t(embeddable[cells[i] & 0x3FF] ^ 1);
				else
					std::fill_n(state, count, uint8_t(Taken));
				rowTiles_.resize(std::size_t(std::max(foreground.width, 0)));
				for (const auto& entry : embedded)
					if (OnForeground(entry.first))
						state[IndexOf(entry.first)] = Taken;
			}

			// Puts what the run placed into the map, in the order placed: a
			// tile's first placing adds its key, a later one sets its name, as
			// when each went in at once. The map grows as it did then, not at
			// once to its final size: its order of entries decides the order
			// in which the level's resources become entities, which the game
			// shows (the order a dug cluster's pickups arrive in).
			void Finish()
			{
				for (const auto& [tile, name] : placed_)
					embedded_[tile] = name;
				placed_.clear();
			}

			void ScatterSource(const LayerSource& source, ResourceTable& table)
			{
				const LevelDefinition::Patch& entry = *source.entry;
				const iVector2 size = source.layer ? source.layer->tileMapSize : iVector2{};
				const iRect area{source.position.x, source.position.y, size.x, size.y};
				const bool direct = DepthIsDirect(source, area);
				const float base = definition_.depthOffset + entry.depthOffset;
				const auto depthOf = [&](iVector2 tile) {
					return direct ? TileDepthFromBase(base, tile, definition_.depthTierLength, definition_.depthDirection)
								  : GetTileDepth(level_, tile, definition_);
				};

				// The tiers in ascending order: which tier receives which random
				// numbers is ours to choose, and an order that does not depend on
				// hashing repeats across builds.
				for (auto& tier : tiers_)
					tier.second.size = 0;
				TierTiles* current = nullptr;
				int32_t currentTier = 0;
				const auto switchTo = [&](int32_t tier) {
					if (!current || tier != currentTier)
					{
						current = &tiers_[tier];
						currentTier = tier;
					}
				};
				// Without a horizontal part in the direction, the direction's term
				// is the same along a row (x times a zero is a zero, which adds
				// nothing), so a row's tiles share one tier.
				const bool rowsShareTier = direct &&
					(definition_.depthTierLength == 0.0f || definition_.depthDirection.x == 0.0f);
				for (int32_t r = 0; r < area.height; ++r)
				{
					if (rowsShareTier)
					{
						// The row's free tiles straight into its tier's list: any
						// tile of the row tells the tier.
						const int32_t y = area.y + r;
						const int64_t from = std::max<int64_t>(area.x, 0);
						const int64_t to = std::min<int64_t>(int64_t(area.x) + area.width, foreground_.width);
						if (y < 0 || y >= foreground_.height || to <= from)
							continue;
						switchTo(int32_t(depthOf(iVector2{int32_t(from), y})));
						current->size += CollectFreeTiles(y, from, to, current->Extend(std::size_t(to - from)));
						continue;
					}
					ForEachFreeTile(area, r, [&](iVector2 tile) {
						switchTo(int32_t(depthOf(tile)));
						*current->Extend(1) = IndexOf(tile);
						++current->size;
					});
				}

				for (auto& [tier, list] : tiers_)
				{
					if (list.size == 0)
						continue;
					uint32_t* const tiles = list.tiles.get();
					int32_t n = int32_t(list.size);
					const float density =
						float((double(tier) * double(definition_.resourceDensityLinear) +
								  double(definition_.resourceDensityConstant)) *
							double(entry.resourceDensity));
					const int64_t count = int64_t(double(n) * double(density));
					VEK_LOG_INFO("Spawning " << count << " embeddeds in depth " << tier << ". Patch: " << entry.name
											 << ", density: " << density << ", tiles: " << n);
					for (int64_t placed = 0; placed < count && n > 0; ++placed)
					{
						const int32_t i = random_.NextInt(n);
						const iVector2 tile = TileAt(tiles[std::size_t(i)]);
						std::swap(tiles[std::size_t(i)], tiles[std::size_t(n - 1)]);
						--n;
						ResourceTable::Result picked;
						table.PickResource(picked, depthOf(tile), random_);
						Place(tile, {picked.name, picked.clusterSize});
					}
				}

				for (const LevelDefinition::PlacedResource& resource : entry.placedResources)
					PlaceByHand(area, entry, resource);
			}

		private:
			// The source's own entry is the first that covers every tile of the
			// area: the area lies in its patch and no earlier source of another
			// entry overlaps it. Then the depth needs no search.
			bool DepthIsDirect(const LayerSource& source, const iRect& area) const
			{
				const iRect& patch = source.patchRect;
				if (area.width <= 0 || area.height <= 0)
					return true;
				if (!Inside(patch, {area.x, area.y}) || !Inside(patch, {area.x + area.width - 1, area.y + area.height - 1}))
					return false;
				for (const LayerSource& earlier : foreground_.sources)
				{
					if (&earlier == &source)
						return true;
					if (earlier.entry != source.entry && Overlap(earlier.patchRect, area))
						return false;
				}
				return true;
			}

			// Calls visit(tile) for every free tile of row r of the area, left to
			// right: Free for each of them, with the row's part outside the
			// foreground, which is never free, left out at once.
			template<class Visit>
			void ForEachFreeTile(const iRect& area, int32_t r, Visit&& visit) const
			{
				const int32_t y = area.y + r;
				if (y < 0 || y >= foreground_.height)
					return;
				const int64_t from = std::max<int64_t>(area.x, 0);
				const int64_t to = std::min<int64_t>(int64_t(area.x) + area.width, foreground_.width);
				const std::size_t row = std::size_t(y) * std::size_t(foreground_.width);
				// Kept in a local: the visit's appends could otherwise be taken to
				// change it.
				const uint8_t* const state = state_.get() + row;
				for (int64_t x = from; x < to; ++x)
					if (state[x] == Free)
						visit(iVector2{int32_t(x), y});
			}

			// The free tiles of row r of the area, left to right, into the first
			// places of rowTiles_; returns how many. Every tile is written and
			// the count advances only past free ones: whether a tile is free
			// follows the level's art, which no branch predictor guesses.
			std::size_t CollectFreeTiles(const iRect& area, int32_t r)
			{
				const int32_t y = area.y + r;
				if (y < 0 || y >= foreground_.height)
					return 0;
				const int64_t from = std::max<int64_t>(area.x, 0);
				const int64_t to = std::min<int64_t>(int64_t(area.x) + area.width, foreground_.width);
				if (to <= from)
					return 0;
				const std::size_t row = std::size_t(y) * std::size_t(foreground_.width);
				const uint8_t* const state = state_.get() + row;
				iVector2* const out = rowTiles_.data();
				std::size_t found = 0;
				for (int64_t x = from; x < to; ++x)
				{
					out[found] = iVector2{int32_t(x), y};
					found += std::size_t(state[x] == Free);
				}
				return found;
			}

			// The same for the columns from to to (clipped to the foreground) of
			// row y, as tile indices into out, which has room for all of them.
			std::size_t CollectFreeTiles(int32_t y, int64_t from, int64_t to, uint32_t* out) const
			{
				const std::size_t row = std::size_t(y) * std::size_t(foreground_.width);
				const uint8_t* const state = state_.get() + row;
				std::size_t found = 0;
				int64_t x = from;
#if defined(__SSE2__)
				// Sixteen tiles at a time: a block all free (inside rock) is
				// written at once, one all taken skipped, and only a mixed one
				// goes tile by tile, through the bits of its free tiles.
				const __m128i taken = _mm_setzero_si128();
				const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
				for (; x + 16 <= to; x += 16)
				{
					const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + x));
					uint32_t free = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, taken)));
					const uint32_t first = uint32_t(row + std::size_t(x));
					if (free == 0xFFFF)
					{
						const __m128i indices = _mm_add_epi32(_mm_set1_epi32(int32_t(first)), steps);
						const __m128i four = _mm_set1_epi32(4);
						__m128i* const to4 = reinterpret_cast<__m128i*>(out + found);
						_mm_storeu_si128(to4, indices);
						_mm_storeu_si128(to4 + 1, _mm_add_epi32(indices, four));
						_mm_storeu_si128(to4 + 2, _mm_add_epi32(indices, _mm_add_epi32(four, four)));
						_mm_storeu_si128(to4 + 3, _mm_add_epi32(indices, _mm_set1_epi32(12)));
						found += 16;
						continue;
					}
					for (; free != 0; free &= free - 1)
						out[found++] = first + uint32_t(std::countr_zero(free));
				}
#endif
				for (; x < to; ++x)
				{
					out[found] = uint32_t(row + std::size_t(x));
					found += std::size_t(state[x] == Free);
				}
				return found;
			}

			uint32_t IndexOf(iVector2 tile) const
			{
				return uint32_t(std::size_t(tile.y) * std::size_t(foreground_.width) + std::size_t(tile.x));
			}

			iVector2 TileAt(uint32_t index) const
			{
				const uint32_t width = uint32_t(foreground_.width);
				return {int32_t(index % width), int32_t(index / width)};
			}

			bool OnForeground(iVector2 tile) const
			{
				return tile.x >= 0 && tile.y >= 0 && tile.x < foreground_.width && tile.y < foreground_.height;
			}

			bool IsFree(iVector2 tile) const { return OnForeground(tile) && state_[IndexOf(tile)] == Free; }

			// The name at the tile from now on; the tile is taken.
			void Set(iVector2 tile, const mapped_const_string_ref& name)
			{
				placed_.emplace_back(tile, name);
				if (OnForeground(tile))
					state_[IndexOf(tile)] = Taken;
			}

			void Place(iVector2 tile, const EmbeddedGenerator::Resource& resource)
			{
				PlaceCluster(
					tile, resource, DefinitionOf(resource.name), random_, clusterLists_,
					[this](iVector2 t) { return IsFree(t); }, [&](iVector2 t) { Set(t, resource.name); });
			}

			// The entity table's entry for a resource name. A run places
			// thousands of resources of a handful of names, and the table does
			// not change while it runs.
			const EntityDefinition* DefinitionOf(const mapped_const_string_ref& name)
			{
				for (const auto& [known, definition] : definitions_)
					if (known == name)
						return definition;
				const EntityDefinition* found = DefinitionTable<EntityDefinition>::Instance().Find(name);
				definitions_.emplace_back(name, found);
				return found;
			}

			void PlaceByHand(
				const iRect& area, const LevelDefinition::Patch& entry, const LevelDefinition::PlacedResource& resource)
			{
				const float cx = float(area.width) * resource.center;
				const float cy = resource.center * float(area.height);
				const fpVector2 direction = entry.depthDirection;
				candidates_.clear();
				// Without a horizontal part in the direction, a row lies in the
				// band or outside it as a whole (x times a zero adds nothing),
				// and a row outside it needs no look at its tiles.
				const bool rowsShareBand = direction.x == 0.0f;
				for (int32_t r = 0; r < area.height; ++r)
				{
					if (rowsShareBand && !(std::abs(direction.x * (0.0f - cx) + direction.y * (float(r) - cy)) <=
											 float(resource.range)))
						continue;
					const std::size_t found = CollectFreeTiles(area, r);
					for (std::size_t k = 0; k < found; ++k)
					{
						const iVector2 tile = rowTiles_[k];
						const float c = float(tile.x - area.x);
						const float along = direction.x * (c - cx) + direction.y * (float(r) - cy);
						if (std::abs(along) <= float(resource.range))
							candidates_.push_back(tile);
					}
				}

				for (int32_t placed = 0; placed < resource.count;)
				{
					if (candidates_.empty())
					{
						VEK_LOG_WARNING("Not enough valid tiles for PlaceEntry " << resource.name);
						return;
					}
					const int32_t i = random_.NextInt(int32_t(candidates_.size()));
					const iVector2 tile = candidates_[std::size_t(i)];
					candidates_[std::size_t(i)] = candidates_.back();
					candidates_.pop_back();
					if (!IsFree(tile))
						continue;
					Place(tile, {resource.name, resource.clusterSize});
					++placed;
				}
			}

			const LevelTilemap& level_;
			const LevelDefinition& definition_;
			const TilemapLayer& foreground_;
			EmbeddedTileMap& embedded_;
			Random& random_;
			// What a foreground tile is to the run: free, or taken (in the map
			// already, placed by the run, or not Solid and CanEmbed).
			enum : uint8_t
			{
				Free = 0,
				Taken = 1,
			};
			std::unique_ptr<uint8_t[]> state_;
			// Every placing of the run, in order, tiles placed twice twice.
			std::vector<std::pair<iVector2, mapped_const_string_ref>> placed_;
			// One tier's candidates as foreground tile indices, half the bytes
			// of positions: a level's every free tile passes through these
			// lists. Written past their size and then counted, so a row goes
			// in without a second copy.
			struct TierTiles
			{
				std::unique_ptr<uint32_t[]> tiles;
				std::size_t size = 0;
				std::size_t capacity = 0;

				// Room for more tiles after the first size; where they go.
				uint32_t* Extend(std::size_t more)
				{
					if (size + more > capacity)
					{
						const std::size_t grown = std::max(capacity * 2, size + more);
						auto made = std::make_unique_for_overwrite<uint32_t[]>(grown);
						std::copy(tiles.get(), tiles.get() + size, made.get());
						tiles = std::move(made);
						capacity = grown;
					}
					return tiles.get() + size;
				}
			};
			// Emptied, not dropped, between sources, so their lists keep their
			// capacity.
			std::map<int32_t, TierTiles> tiers_;
			std::vector<iVector2> candidates_;
			std::vector<std::pair<mapped_const_string_ref, const EntityDefinition*>> definitions_;
			// One row's free tiles, as wide as the foreground.
			std::vector<iVector2> rowTiles_;
			ClusterLists clusterLists_;
		};

		// Placeholders become the resource of their group nearest to the tile's
		// depth; markers that must stay empty get the empty name.
		void ResolvePlaceholders(const LevelTilemap& level, const LevelDefinition& definition,
			const ResourceTableDefinition& table, EmbeddedTileMap& embedded)
		{
			const DefinitionTable<EntityDefinition>& entities = DefinitionTable<EntityDefinition>::Instance();
			// A map holds thousands of tiles of a handful of names: each name's
			// record is looked up once.
			std::vector<std::pair<mapped_const_string_ref, const EmbeddedComponentDefinition*>> records;
			const auto recordOf = [&](const mapped_const_string_ref& name) {
				for (const auto& [known, record] : records)
					if (known == name)
						return record;
				const EntityDefinition* entity = entities.Find(name);
				const EmbeddedComponentDefinition* record = entity ? EmbeddedRecord(*entity) : nullptr;
				records.emplace_back(name, record);
				return record;
			};
			for (auto& [tile, name] : embedded)
			{
				const EmbeddedComponentDefinition* record = recordOf(name);
				// Without an embedded record there is nothing to resolve.
				if (!record)
					continue;
				switch (record->specialType)
				{
				case SpecialEmbeddedType::DoNotSpawn:
				case SpecialEmbeddedType::BlockingEntity:
					name = mapped_const_string_ref();
					break;
				case SpecialEmbeddedType::Placeholder:
				{
					const auto group = table.groups.find(record->placeholderGroup.ToStdString());
					if (group == table.groups.end())
					{
						VEK_LOG_WARNING("Unknown placeholder group: " << record->placeholderGroup);
						break;
					}
					const float depth = GetTileDepth(level, tile, definition);
					float nearest = std::numeric_limits<float>::max();
					for (const ResourceTableDefinition::Entry& candidate : group->second.entries)
					{
						const float distance = std::abs(candidate.depth - depth);
						if (distance < nearest)
						{
							nearest = distance;
							name = candidate.name;
						}
					}
					break;
				}
				case SpecialEmbeddedType::None:
				case SpecialEmbeddedType::Resource:
					break;
				}
			}
		}
	}

	bool EmbeddedGenerator::CanEmbed(const TilemapLayer& foreground, const EmbeddedTileMap& embedded, iVector2 tile)
	{
		if (tile.x < 0 || tile.y < 0 || tile.x >= foreground.width || tile.y >= foreground.height ||
			!foreground.cells || !foreground.tileset)
			return false;
		const std::size_t cell = foreground.cells[std::size_t(tile.y) * std::size_t(foreground.width) + std::size_t(tile.x)];
		const std::vector<TilesetTile>& tiles = foreground.tileset->tiles;
		const std::size_t index = cell & 0x3FF;
		if (index >= tiles.size() || !tiles[index].solid || !tiles[index].canEmbed)
			return false;
		return !embedded.contains(tile);
	}

	void EmbeddedGenerator::ShuffleTiles(std::vector<iVector2>& tiles, Random& random)
	{
		const int32_t n = int32_t(tiles.size());
		for (int32_t i = 0; i < n; ++i)
			std::swap(tiles[std::size_t(i)], tiles[std::size_t(i + random.NextInt(n - i))]);
	}

	void EmbeddedGenerator::PlaceEmbedded(const TilemapLayer& foreground, iVector2 tile, const Resource& resource,
		Random& random, EmbeddedTileMap& embedded)
	{
		ClusterLists lists;
		PlaceCluster(
			tile, resource, DefinitionTable<EntityDefinition>::Instance().Find(resource.name), random, lists,
			[&](iVector2 t) { return CanEmbed(foreground, embedded, t); },
			[&](iVector2 t) { embedded[t] = resource.name; });
	}

	void EmbeddedGenerator::Generate(const LevelTilemap& level, EmbeddedTileMap& embedded)
	{
		const auto started = std::chrono::steady_clock::now();
		const int32_t index = level.foregroundIndex;
		const TilemapLayer* foreground = index >= 0 && std::size_t(index) < level.layers.size()
			? level.layers[std::size_t(index)].get()
			: nullptr;
		if (!foreground || !foreground->tileset)
		{
			VEK_LOG_WARNING("Missing tileset, cannot create embedded mask.");
			return;
		}
		const LevelDefinition* definition = level.definition;
		if (!definition || definition->resourceTable.empty())
			return;
		const ResourceTableDefinition* table =
			DefinitionTable<ResourceTableDefinition>::Instance().Find(definition->resourceTable);
		if (!table)
			return;
		const auto group = table->groups.find(definition->resourceGroup.ToStdString());
		if (group == table->groups.end())
		{
			VEK_LOG_WARNING("Unknown resource group: " << definition->resourceGroup);
			return;
		}

		ResourceTable resources(group->second);
		Random fallback;
		Random* global = GetGlobalRandom();
		if (!global)
			global = &fallback;
		const uint32_t z = global->Next();
		const uint32_t w = global->Next();
		Random random(w, z);

		if (!group->second.entries.empty())
		{
			Scatter scatter(level, *definition, *foreground, embedded, random);
			for (const LayerSource& source : foreground->sources)
				if (source.entry)
					scatter.ScatterSource(source, resources);
			scatter.Finish();
		}
		ResolvePlaceholders(level, *definition, *table, embedded);

		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
		VEK_LOG_INFO("ResourceGenerator done in " << seconds << " seconds.");
	}
}
