/*
 * Builds a level's tile layers by placing its patches and merging their layers into level-wide
 * ones. Generate hands the definition to a one-run Generation, whose steps depend on their order:
 * Collect looks the patches up, PlaceAll positions them and derives the level's size and shift,
 * the filters settle which layers are disabled, and MergeLayer finds or makes a target and copies
 * tiles into it. Copying marks cells in coverage bits, which FillUnwritten reads afterwards to
 * fill the rest. Hidden masks are gathered on the way and applied after the fill.
 */
#include "Game/World/Level/LevelGenerator.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/StringTools.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/EntityPlacement.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Game/World/PatchHandler.h"
#include "Game/World/Tileset.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// Cannot clash with a copied tile: the largest value CopyTiles writes is 4096 + 2048 +
		// 1023 = 7167.
		constexpr uint16_t Unwritten = 0xFFFF;
		constexpr float TileSize = 120.0f;

		struct Bounds
		{
			// Starts inside out, so that the first Grow sets all four sides; before any Grow it
			// describes no rectangle.
			int32_t minX = INT_MAX;
			int32_t minY = INT_MAX;
			int32_t maxX = INT_MIN;
			int32_t maxY = INT_MIN;

			void Grow(int32_t x, int32_t y, int32_t width, int32_t height)
			{
				minX = std::min(minX, x);
				minY = std::min(minY, y);
				maxX = std::max(maxX, x + width);
				maxY = std::max(maxY, y + height);
			}
		};

		// One patch on its way to its place. Collect fills entry, patch, foregroundOffset and
		// bounds; PlaceAll fills position, size and placed. The two pointers are borrowed and must
		// stay valid for the run.
		struct PatchPlacement
		{
			const LevelDefinition::Patch* entry = nullptr;
			const Patchset::Patch* patch = nullptr;
			iVector2 foregroundOffset{0, 0};
			// In tiles, relative to the foreground layer's corner. Once past Collect's check it
			// runs exactly from 0 0 to the foreground's size, because the foreground itself is
			// part of it and nothing may reach beyond.
			Bounds bounds;
			// The corner of bounds in level tiles before shift_ is added, so negative values are
			// normal.
			iVector2 position{0, 0};
			iVector2 size{0, 0};
			// Explicit, so that a 0 × 0 patch at 0 0 counts as placed too.
			bool placed = false;
		};

		// The last layer of depth exactly 0 with a tileset that is not a hidden
		// mask; null when the patch has none.
		const Patchset::Layer* FindForeground(const Patchset::Patch& patch)
		{
			const Patchset::Layer* found = nullptr;
			for (const std::shared_ptr<Patchset::Layer>& layer : patch.layers)
				if (layer->depth == 0.0f && !layer->isHiddenMask && !layer->tileset.empty())
					found = layer.get();
			return found;
		}

		class Generation
		{
		public:
			Generation(AssetHandler* assets, const LevelDefinition& definition, const QuestState& quests)
				: assets_(assets), definition_(definition), quests_(quests)
			{
			}

			// False after an ERROR that leaves nothing generated.
			bool Run(LevelTilemap& result)
			{
				// PlaceAll works on the list that Collect builds, and the merge below needs the
				// positions and level size that PlaceAll leaves.
				if (!Collect() || !PlaceAll())
					return false;

				// Collect fails on an empty list, so there is a first placement.
				result.origin = placements_.front().foregroundOffset;
				// The level keeps this address, so the definition must outlive it.
				result.definition = &definition_;
				// Tells MakeLayer that no foreground has been made yet.
				result.foregroundIndex = -1;

				// These filters go first, so the level's own have the last word on a pattern.
				if (Constants::Current)
					ApplyFilters(Constants::Current->layerFilters);
				ApplyFilters(definition_.layerFilters);
				for (const std::string& pattern : disabled_)
					VEK_LOG_INFO("Disabled layer: " << pattern);

				// Where patches share a target, later ones write over earlier ones, and within a
				// patch a lower layer index writes over a higher one. The loop form counts an
				// unsigned index down to 0 and does nothing for an empty list.
				for (const PatchPlacement& placement : placements_)
					for (std::size_t i = placement.patch->layers.size(); i-- > 0;)
						MergeLayer(result, placement, placement.patch->layers[i]);

				// Happens, for instance, when the depth 0 layers are disabled, are overlays or
				// lack their tileset.
				if (result.foregroundIndex < 0)
					return BadData();

				// The cells no patch wrote: the filler in the ordinary layers, the
				// unwritten mark in the overlays, which are not filled.
				for (const std::shared_ptr<TilemapLayer>& layer : result.layers)
					FillUnwritten(*layer, uint16_t(layer->filler));
				for (const std::shared_ptr<TilemapLayer>& layer : result.overlays)
					FillUnwritten(*layer, Unwritten);
				TilemapLayer& foreground = *result.layers[std::size_t(result.foregroundIndex)];
				// Must follow the fill, which assigns whole cells and would wipe the mask bits
				// from cells no patch wrote.
				for (const HiddenMask& mask : hiddenMasks_)
					ApplyHiddenMask(foreground, mask);
				AddCameraLimits(result, foreground);
				return true;
			}

		private:
			// A mask layer and the level tile of its corner, kept until the foreground is
			// complete. The layer pointer is borrowed from the patch.
			struct HiddenMask
			{
				const Patchset::Layer* layer = nullptr;
				iVector2 position{0, 0};
			};

			bool BadData()
			{
				VEK_LOG_ERROR("Bad data in level: " << definition_.name << ", aborting load.");
				return false;
			}

			// Looks the listed patches up and measures them. A patch that is not found is logged
			// and skipped, so an entry aligned to it can later fail in PlaceAll as an unknown
			// target. A patch without a foreground, or an empty result, aborts the load.
			bool Collect()
			{
				for (const LevelDefinition::Patch& entry : definition_.patches)
				{
					const Patchset::Patch* patch = PatchHandler::GetPatch(entry.patchset.c_str(), entry.name.c_str());
					if (!patch)
					{
						VEK_LOG_ERROR("Missing patch: " << entry.name << " in level: " << definition_.name);
						continue;
					}
					const Patchset::Layer* foreground = FindForeground(*patch);
					if (!foreground)
						return BadData();

					PatchPlacement& placement = placements_.emplace_back();
					placement.entry = &entry;
					placement.patch = patch;
					placement.foregroundOffset = foreground->tileOffset;
					// The foreground has a tileset, so bounds grows at least once. Layers without
					// a tileset are not measured and may reach past it.
					for (const std::shared_ptr<Patchset::Layer>& layer : patch->layers)
						if (!layer->tileset.empty())
							placement.bounds.Grow(layer->tileOffset.x - foreground->tileOffset.x,
								layer->tileOffset.y - foreground->tileOffset.y, layer->tileMapSize.x,
								layer->tileMapSize.y);

					const Bounds& bounds = placement.bounds;
					// With the foreground at 6 2, a layer at 5 2 gives minX -1 and aborts the
					// load.
					if (bounds.minX < 0 || bounds.minY < 0 || bounds.maxX > foreground->tileMapSize.x ||
						bounds.maxY > foreground->tileMapSize.y)
					{
						VEK_LOG_ERROR("Non-foreground tile layer exceeding the foreground layer's bounds in patchSet: "
							<< entry.patchset << ", patch: " << entry.name << ". Aborting load.");
						return false;
					}
				}
				if (placements_.empty())
					return BadData();
				return true;
			}

			// The placements whose entry has the Id, in order.
			std::vector<std::size_t> WithId(const mapped_const_string_ref& id) const
			{
				std::vector<std::size_t> found;
				for (std::size_t i = 0; i < placements_.size(); ++i)
					if (placements_[i].entry->id == id)
						found.push_back(i);
				return found;
			}

			void Grow(const PatchPlacement& placement)
			{
				levelBounds_.Grow(placement.position.x, placement.position.y, placement.size.x, placement.size.y);
			}

			static iVector2 SizeOf(const PatchPlacement& placement)
			{
				return {placement.bounds.maxX - placement.bounds.minX, placement.bounds.maxY - placement.bounds.minY};
			}

			// Follows the chain of targets from placement index; at most one step
			// per placement, so a cycle elsewhere in the chain ends the walk too.
			bool ChainIsAcyclic(std::size_t index, std::size_t target) const
			{
				// Of several matches for a later link only the first is followed. A link that is
				// ambiguous or unknown is reported when PlaceAll reaches that entry itself.
				std::size_t current = target;
				for (std::size_t steps = 0; steps <= placements_.size(); ++steps)
				{
					if (current == index)
						return false;
					const mapped_const_string_ref& next = placements_[current].entry->alignTo;
					if (next.empty())
						return true;
					const std::vector<std::size_t> found = WithId(next);
					if (found.empty())
						return true;
					current = found.front();
				}
				return false;
			}

			// Works in two passes: entries without AlignTo are placed at once, the others wait in
			// a queue until their target stands. The first pass also makes sure that an aligned
			// entry has exactly one target and is in no cycle, and the second pass relies on that
			// to end.
			bool PlaceAll()
			{
				std::deque<std::size_t> queue;
				for (std::size_t i = 0; i < placements_.size(); ++i)
				{
					PatchPlacement& placement = placements_[i];
					const LevelDefinition::Patch& entry = *placement.entry;
					if (entry.alignTo.empty())
					{
						// The entry's offset says where the foreground's corner goes; adding the
						// minimum turns that into the corner of bounds.
						placement.position = entry.offset + iVector2{placement.bounds.minX, placement.bounds.minY};
						placement.size = SizeOf(placement);
						placement.placed = true;
						Grow(placement);
						continue;
					}
					queue.push_back(i);
					const std::vector<std::size_t> targets = WithId(entry.alignTo);
					if (targets.size() > 1)
					{
						VEK_LOG_ERROR("Multiple possible patches for AlignTo: "
							<< entry.alignTo << " for patch id: " << entry.id
							<< " specify Id on the node you wish to align to");
						return false;
					}
					if (targets.empty())
					{
						VEK_LOG_ERROR("Unknown AlignTo: " << entry.alignTo << " for patch id: " << entry.id);
						return false;
					}
					if (!ChainIsAcyclic(i, targets.front()))
					{
						VEK_LOG_ERROR("Cyclic alignment found for patch id: " << entry.id);
						return false;
					}
				}
				if (queue.size() == placements_.size())
				{
					VEK_LOG_ERROR("Bad level data: Need at least one Patch that is not aligned to anything else");
					return false;
				}

				while (!queue.empty())
				{
					const std::size_t index = queue.front();
					queue.pop_front();
					PatchPlacement& placement = placements_[index];
					const LevelDefinition::Patch& entry = *placement.entry;
					const PatchPlacement& target = placements_[WithId(entry.alignTo).front()];
					if (!target.placed)
					{
						// Goes to the back until its target stands. With C on B, B on A and the
						// queue C, B, the loop puts C back, places B, then places C.
						queue.push_back(index);
						continue;
					}
					placement.size = SizeOf(placement);
					const int32_t tx = target.position.x;
					const int32_t ty = target.position.y;
					const int32_t tw = target.size.x;
					const int32_t th = target.size.y;
					const int32_t w = placement.size.x;
					const int32_t h = placement.size.y;
					const float c = entry.center;
					// The centre slides the patch along the shared edge: 0 lines up the left or
					// top ends, 1 the right or bottom ends. A target 10 wide and a patch 4 wide at
					// 0.5 give 6 × 0.5 = 3; a patch wider than its target gives a negative step.
					const auto round = [](int32_t span, float center) {
						return int32_t(MathTools::Round(float(span) * center));
					};
					if (std::strcmp(entry.side.c_str(), "n") == 0)
						placement.position = {tx + round(tw - w, c), ty - h};
					else if (std::strcmp(entry.side.c_str(), "s") == 0)
						placement.position = {tx + round(tw - w, c), ty + th};
					else if (std::strcmp(entry.side.c_str(), "w") == 0)
						placement.position = {tx - w, ty + round(th - h, c)};
					else if (std::strcmp(entry.side.c_str(), "e") == 0)
						placement.position = {tx + tw, ty + round(th - h, c)};
					else
					{
						VEK_LOG_ERROR("Unknown align Side: " << entry.side << " for patch id: " << entry.id);
						return false;
					}
					// Added after the alignment, so it moves the patch away from the spot its side
					// gives, and patches aligned to this one move along with it.
					placement.position += entry.offset;
					placement.placed = true;
					Grow(placement);
				}

				// Placements spanning -5 -3 to 20 10 make a level of 25 × 13 tiles with shift 5 3,
				// which brings the smallest corner to tile 0 0.
				width_ = levelBounds_.maxX - levelBounds_.minX;
				height_ = levelBounds_.maxY - levelBounds_.minY;
				shift_ = iVector2{-levelBounds_.minX, -levelBounds_.minY};
				return true;
			}

			// Runs the rules in order, so for one pattern the last rule that applies wins. A rule
			// without a quest applies whatever the quest state is.
			void ApplyFilters(const std::vector<LayerFilter>& filters)
			{
				for (const LayerFilter& filter : filters)
					for (const LayerFilterCondition& rule : filter.conditions)
					{
						if (!rule.quest.empty() && quests_.GetQuestStatus(rule.quest) != rule.status)
							continue;
						const char* status = EnumTools::EnumName(rule.status);
						VEK_LOG_INFO("Rule active: (quest: " << rule.quest << ", status: " << (status ? status : "")
															 << ", Enable: " << (rule.enable ? "1" : "0") << ")");
						const std::string pattern = filter.layer.ToStdString();
						// Patterns are compared as plain text here, so enabling a single name does
						// not lift a wider wildcard that also covers it.
						auto where = std::find(disabled_.begin(), disabled_.end(), pattern);
						if (rule.enable && where != disabled_.end())
							disabled_.erase(where);
						else if (!rule.enable && where == disabled_.end())
							disabled_.push_back(pattern);
					}
			}

			bool IsDisabled(const std::string& name) const
			{
				for (const std::string& pattern : disabled_)
					if (MatchWildcard(name.c_str(), name.size(), pattern.c_str()))
						return true;
				return false;
			}

			// Overlay names must match exactly; unlike the disabled patterns they take no
			// wildcards.
			bool IsOverlay(const std::string& name) const
			{
				for (const LevelDefinition::LayerOverlay& overlay : definition_.layerOverlays)
					if (overlay.layer.Equals(name.c_str()))
						return true;
				return false;
			}

			// The last ordinary layer of the patch layer's depth that takes its
			// tiles: of the same tileset, or without one for a layer without one;
			// a hidden mask goes with any layer of its depth.
			std::shared_ptr<TilemapLayer> FindLayer(const LevelTilemap& result, const Patchset::Layer& layer) const
			{
				std::shared_ptr<TilemapLayer> found;
				for (const std::shared_ptr<TilemapLayer>& candidate : result.layers)
				{
					// The negated comparison also skips a NaN depth, which would pass a plain test
					// for being too far apart.
					if (!(float(std::abs(double(candidate->depth) - double(layer.depth))) < 0.00001f))
						continue;
					const bool takes = candidate->tileset ? candidate->tileset->GetName().Equals(layer.tileset.c_str())
														  : layer.tileset.empty();
					if (takes || layer.isHiddenMask)
						found = candidate;
				}
				return found;
			}

			// Brings one patch layer into the level: into an overlay of its own, or into an
			// ordinary layer that it may share with other patches. A hidden mask copies no tiles
			// here, yet is still listed as a source of its target.
			void MergeLayer(LevelTilemap& result, const PatchPlacement& placement,
				const std::shared_ptr<Patchset::Layer>& shared)
			{
				const Patchset::Layer& layer = *shared;
				if (IsDisabled(layer.name))
					return;
				const bool overlay = IsOverlay(layer.name);
				// The layer's corner in level tiles. With the placement at 10 4, shift 5 3,
				// minimum 0 0, the layer's offset 7 2 and the foreground's 6 2, this is 10 + 5 + 1
				// = 16 and 4 + 3 + 0 = 7.
				const iVector2 position = placement.position + shift_ -
					iVector2{placement.bounds.minX, placement.bounds.minY} + (layer.tileOffset - placement.foregroundOffset);
				if (layer.isHiddenMask)
					hiddenMasks_.push_back({&layer, position});

				std::shared_ptr<TilemapLayer> target = overlay ? nullptr : FindLayer(result, layer);
				if (!target)
				{
					target = MakeLayer(result, placement, layer, overlay, position);
					// The tileset is missing and already logged; the layer is dropped without a
					// source and the load goes on.
					if (!target)
						return;
				}
				if (!layer.isHiddenMask)
					CopyTiles(*target, layer, position);
				// Appended in merge order, with the layer's corner and the patch's rectangle both
				// shifted into level tiles.
				target->sources.push_back(LayerSource{placement.entry, shared, position,
					iRect{placement.position.x + shift_.x, placement.position.y + shift_.y, placement.size.x,
						placement.size.y},
					std::string()});
			}

			// Makes the target for a patch layer and adds it to result. A hidden mask or a layer
			// without a tileset gets no cells, so CopyTiles and FillUnwritten pass over it. Null
			// is returned just for a missing tileset, before anything has been added.
			std::shared_ptr<TilemapLayer> MakeLayer(LevelTilemap& result, const PatchPlacement& placement,
				const Patchset::Layer& layer, bool overlay, iVector2 position)
			{
				auto made = std::make_shared<TilemapLayer>();
				made->depth = layer.depth;
				if (!layer.tileset.empty() && !layer.isHiddenMask)
				{
					// A tileset file that is not there is this layer's fault alone; the
					// cache would take a missing file for a fatal one.
					if (assets_ && FileHandler::FileExists(FileHandler::RootPath::Bundle, layer.tileset))
						made->tileset = assets_->Get<Tileset>(InternStdString(layer.tileset));
					if (!made->tileset)
					{
						VEK_LOG_ERROR("Missing tileset: " << layer.tileset << " in patch: " << placement.entry->name);
						return nullptr;
					}
					// An overlay covers its own patch layer alone; an ordinary layer spans the
					// level so that other patches can write into it.
					if (overlay)
					{
						made->x = position.x;
						made->y = position.y;
						made->width = layer.tileMapSize.x;
						made->height = layer.tileMapSize.y;
					}
					else
					{
						made->width = width_;
						made->height = height_;
					}
					const std::size_t count = std::size_t(std::max(made->width, 0)) * std::size_t(std::max(made->height, 0));
					// Left as they are: the coverage tells the written cells, and
					// the rest are filled at the end.
					made->cells = std::make_unique_for_overwrite<uint16_t[]>(count);
					// The coverage is keyed by the layer's address. There is no early return after
					// this point, so result keeps the layer alive and the address is not reused
					// during the run.
					CoverageOf(*made);

					// Run walks a patch's layers from the back, so the one FindForeground picked,
					// the last that qualifies, comes up before the patch's other tile layers of
					// depth 0. A second layer made at depth 0 is still added, without taking the
					// index.
					if (!overlay && made->depth == 0.0f)
					{
						if (result.foregroundIndex == -1)
							result.foregroundIndex = int32_t(result.layers.size());
						else
							VEK_LOG_WARNING("Duplicate foreground layers generated (keeping old one).");
					}
					// Overlays look up a filler too, but Run gives their unwritten cells the
					// unwritten mark instead.
					const mapped_const_string_ref& filler =
						made->depth == 0.0f ? definition_.foregroundFiller : definition_.backgroundFiller;
					if (!filler.empty() && !made->tileset->FindTile(filler, made->filler))
					{
						made->filler = 0;
						VEK_LOG_WARNING("Level " << definition_.name << " has missing filler tile " << filler);
					}
				}

				if (!overlay)
				{
					result.layers.push_back(made);
					return made;
				}
				// Both lists grow at the front together, so an overlay and its entity rows share
				// an index. As a patch's layers are walked backwards, its overlays end up in patch
				// order.
				result.overlays.insert(result.overlays.begin(), made);
				result.overlayEntities.insert(result.overlayEntities.begin(), OverlayRows(layer));
				return made;
			}

			// The overlay's entities by the tile row of their bounds centre.
			static HashMapRH<int32_t, std::vector<int32_t>> OverlayRows(const Patchset::Layer& layer)
			{
				HashMapRH<int32_t, std::vector<int32_t>> rows(1.0f, 11);
				const DefinitionTable<EntityDefinition>& entities = DefinitionTable<EntityDefinition>::Instance();
				for (std::size_t i = 0; i < layer.customEntities.size(); ++i)
				{
					const Patchset::CustomEntity& entity = layer.customEntities[i];
					const EntityDefinition* definition = entities.Find(entity.definition);
					if (!definition)
						continue;
					// The zero area lets the definition's own bounds count.
					const Placement placement = ComputePlacement(*definition, entity.position, entity.direction, fpRect{});
					const float centreY = placement.bounds.y + placement.position.y + placement.bounds.height * 0.5f;
					// Bounds from y -60, 60 high, at position 250 have their centre at 220, which
					// is row 1. The floor puts a centre at -30 in row -1, where a plain cast would
					// give 0. Neither the patch's position nor shift_ is added, so rows count in
					// the entity's own coordinates.
					rows[int32_t(std::floor(centreY / TileSize))].push_back(int32_t(i));
				}
				return rows;
			}

			// One bit per cell of a layer with cells, set once a patch layer
			// has written the cell. It stands in for an unwritten mark in the
			// cells themselves: a run of cells that no patch has written yet is
			// written straight through the palette, and only the cells left
			// unwritten at the end are visited again.
			struct Coverage
			{
				const TilemapLayer* layer = nullptr;
				std::vector<uint64_t> bits;
			};

			// Finds the layer's bits, or starts them all clear. The reference holds only until
			// another layer is added, since coverage_ may then move its elements.
			std::vector<uint64_t>& CoverageOf(const TilemapLayer& layer)
			{
				for (Coverage& coverage : coverage_)
					if (coverage.layer == &layer)
						return coverage.bits;
				Coverage& made = coverage_.emplace_back();
				made.layer = &layer;
				// Rounds up to whole words: 130 cells take 193 / 64 = 3.
				made.bits.assign((CellCount(layer) + 63) / 64, 0);
				return made.bits;
			}

			static std::size_t CellCount(const TilemapLayer& layer)
			{
				return std::size_t(std::max(layer.width, 0)) * std::size_t(std::max(layer.height, 0));
			}

			// Calls visit(word index, mask) for the words of bits that hold
			// cells first to first + count - 1.
			template<class Visit>
			static void ForEachWord(std::size_t first, std::size_t count, Visit&& visit)
			{
				// The count must be at least 1, or this wraps below first; both callers check that
				// beforehand. First 60 with count 10 ends at 69, which visits bits 60 to 63 of
				// word 0 and bits 0 to 5 of word 1.
				const std::size_t last = first + count - 1;
				for (std::size_t word = first / 64; word <= last / 64; ++word)
				{
					const std::size_t from = word == first / 64 ? first % 64 : 0;
					const std::size_t to = word == last / 64 ? last % 64 : 63;
					// Bits 2 to 4 give 31 without its low two bits, which is 28. The case of 63 is
					// split off because shifting a 64-bit value by 64 is undefined.
					const uint64_t mask = (to == 63 ? ~uint64_t(0) : (uint64_t(1) << (to + 1)) - 1) & ~((uint64_t(1) << from) - 1);
					visit(word, mask);
				}
			}

			// Writes the patch layer's tiles into the level layer at position. The
			// palette is resolved once per layer, so a tile costs one table read;
			// the rare unknown tile is reported in a second look at its row, in
			// order.
			void CopyTiles(TilemapLayer& target, const Patchset::Layer& layer, iVector2 position)
			{
				if (!target.cells || !target.tileset || !layer.tiles)
					return;
				// A byte past the palette's end is an unknown tile.
				std::fill(std::begin(values_), std::end(values_), uint16_t(0));
				std::fill(std::begin(known_), std::end(known_), false);
				for (std::size_t i = 0; i < layer.mappings.size() && i < std::size(values_); ++i)
				{
					const Patchset::TileMapping& mapping = layer.mappings[i];
					int32_t index = 0;
					known_[i] = target.tileset->FindTile(mapping.name, index);
					// Index 5 flipped both ways becomes 4096 + 2048 + 5 = 6149. Index 0 stays 0
					// even when flipped, so that 0 can stand for the empty tile.
					if (known_[i] && index != 0)
						values_[i] = uint16_t((mapping.flipY ? 4096 : 0) + (mapping.flipX ? 2048 : 0) + (index & 0x3FF));
				}
				// Both in one word, so that a fresh run reads one table per tile.
				for (std::size_t i = 0; i < std::size(values_); ++i)
					palette_[i] = uint32_t(values_[i]) | (known_[i] ? 0u : UnknownBit);

				std::vector<uint64_t>& written = CoverageOf(target);
				// In 64 bits, as the product of two 32-bit sizes may not fit in 32.
				const int64_t total = int64_t(target.width) * int64_t(target.height);
				const int32_t width = layer.tileMapSize.x;
				const unsigned char* bytes = layer.tiles.get();
				uint16_t* cells = target.cells.get();
				for (int32_t r = 0; r < layer.tileMapSize.y; ++r)
				{
					// In a target 100 wide at 0 0, row 2 of a layer at 5 3 starts at cell 100 × 5
					// + 5 = 505.
					const int64_t start =
						int64_t(target.width) * (int64_t(r) + position.y - target.y) + (int64_t(position.x) - target.x);
					const unsigned char* row = bytes + std::size_t(r) * std::size_t(width);
					// The cells of this row that lie inside the layer, as a run.
					const int64_t inside = start < 0 ? 0 : std::min<int64_t>(width, std::max<int64_t>(total - start, 0));
					// A start of 95 in a layer of 100 cells leaves 5 of a row of 10 inside; a
					// negative start leaves none.
					bool unknown = false;
					if (inside > 0)
					{
						uint16_t* out = cells + start;
						const std::size_t first = std::size_t(start);
						const std::size_t count = std::size_t(inside);
						bool fresh = true;
						// Tests up to 64 cells at a time; one written cell anywhere in the run
						// sends the whole row down the slower path.
						ForEachWord(first, count, [&](std::size_t word, uint64_t mask) { fresh &= (written[word] & mask) == 0; });
						if (fresh)
						{
							// An unwritten cell takes even the empty tile.
							uint32_t seen = 0;
							// Writes without reading the cells, whose memory is still
							// uninitialised. The cast drops UnknownBit from the cell, while seen
							// gathers it for the row.
							for (std::size_t k = 0; k < count; ++k)
							{
								const uint32_t entry = palette_[row[k]];
								out[k] = uint16_t(entry);
								seen |= entry;
							}
							unknown = (seen & UnknownBit) != 0;
						}
						else
						{
							for (std::size_t k = 0; k < count; ++k)
							{
								const std::size_t cell = first + k;
								// Decides whether the old cell may be read below, since an
								// unwritten one holds no defined value.
								const bool was = (written[cell / 64] >> (cell % 64)) & 1;
								const uint16_t value = values_[row[k]];
								// The empty tile erases nothing already written.
								out[k] = value != 0 ? value : (was ? out[k] : uint16_t(0));
								unknown |= !known_[row[k]];
							}
						}
						// Marks the whole run, empty tiles included. A patch's empty tile
						// therefore stays 0 instead of getting the filler, while a later patch can
						// still put a tile there.
						ForEachWord(first, count, [&](std::size_t word, uint64_t mask) { written[word] |= mask; });
					}
					if (unknown)
						for (int64_t k = 0; k < inside; ++k)
							if (!known_[row[k]])
								LogUnknownTile(target, layer, row[k]);
					// The part of the row that fits has been copied by now; the rows after it are
					// given up.
					if (inside < width)
					{
						VEK_LOG_ERROR("Layer error: Wrong size.");
						return;
					}
				}
			}

			// Sets every cell of the layer that no patch layer wrote to value.
			void FillUnwritten(TilemapLayer& layer, uint16_t value)
			{
				if (!layer.cells)
					return;
				const std::size_t count = CellCount(layer);
				if (count == 0)
					return;
				const std::vector<uint64_t>& written = CoverageOf(layer);
				uint16_t* cells = layer.cells.get();
				ForEachWord(0, count, [&](std::size_t word, uint64_t mask) {
					// Visits just the clear bits of the word: countr_zero finds the lowest one
					// left and left - 1 removes it. Word 1 with bits 3 and 5 left fills cells 67
					// and 69.
					for (uint64_t left = ~written[word] & mask; left != 0; left &= left - 1)
						cells[word * 64 + std::size_t(std::countr_zero(left))] = value;
				});
			}

			static void LogUnknownTile(const TilemapLayer& target, const Patchset::Layer& layer, unsigned char byte)
			{
				if (byte < layer.mappings.size())
					VEK_LOG_ERROR("Could not find tile: " << layer.name << " -> " << target.tileset->GetName() << " -> "
														  << layer.mappings[byte].name);
				else
					VEK_LOG_ERROR("Could not find tile: " << layer.name << " -> " << target.tileset->GetName() << " -> "
														  << int32_t(byte));
			}

			// Adds flags to foreground cells that are already filled. Both flags lie above the
			// flip and index bits CopyTiles uses, so a copied tile survives the masking.
			static void ApplyHiddenMask(TilemapLayer& foreground, const HiddenMask& mask)
			{
				const Patchset::Layer& layer = *mask.layer;
				if (!layer.tiles || !foreground.cells)
					return;
				const int64_t total = int64_t(foreground.width) * int64_t(foreground.height);
				// Names other than the two below keep 0 and leave their cells as they are, as do
				// bytes past the end of the mappings.
				std::vector<uint16_t> bits(layer.mappings.size(), 0);
				for (std::size_t i = 0; i < layer.mappings.size(); ++i)
				{
					if (layer.mappings[i].name.Equals("hidden_fow"))
						bits[i] = 0x2000;
					else if (layer.mappings[i].name.Equals("hidden_enter"))
						bits[i] = 0x4000;
				}
				const unsigned char* bytes = layer.tiles.get();
				for (int32_t r = 0; r < layer.tileMapSize.y; ++r)
					for (int32_t k = 0; k < layer.tileMapSize.x; ++k)
					{
						// In a foreground 100 wide, a mask at 4 2 has its row 1, column 3 at cell
						// 3 × 100 + 4 + 3 = 307.
						const int64_t index =
							(int64_t(r) + mask.position.y) * foreground.width + mask.position.x + k;
						if (index < 0 || index >= total)
						{
							VEK_LOG_ERROR("Layer error: Wrong size.");
							// Cells masked before this point keep their flags.
							return;
						}
						const unsigned char byte = bytes[std::size_t(r) * std::size_t(layer.tileMapSize.x) + std::size_t(k)];
						if (byte < bits.size())
							foreground.cells[std::size_t(index)] |= bits[byte];
					}
			}

			// Adds a limit along each level edge whose clamp flag the definition sets. Edges are
			// in world units, 120 to a tile, so a foreground 50 tiles wide ends at 6000.
			void AddCameraLimits(LevelTilemap& result, const TilemapLayer& foreground) const
			{
				const float w = float(double(foreground.width) * 120.0);
				const float h = float(double(foreground.height) * 120.0);
				const auto add = [&](uint32_t flag, fpVector2 from, fpVector2 to) {
					if ((definition_.cameraClamp & flag) == 0)
						return;
					CameraLimit& limit = result.cameraLimits.emplace_back();
					limit.from = from;
					limit.to = to;
					limit.flags = 1;
				};
				// The direction of each edge matters to keep: left runs up, top to the right,
				// right down and bottom to the left, so together they form one loop with the level
				// on the same side throughout.
				add(CameraClampLeft, {0.0f, h}, {0.0f, 0.0f});
				add(CameraClampBottom, {w, h}, {0.0f, h});
				add(CameraClampRight, {w, 0.0f}, {w, h});
				add(CameraClampTop, {0.0f, 0.0f}, {w, 0.0f});
			}

			AssetHandler* assets_;
			const LevelDefinition& definition_;
			const QuestState& quests_;
			std::vector<PatchPlacement> placements_;
			// The union of the placed patches in tiles, before the shift; PlaceAll derives the
			// level's size and shift from it.
			Bounds levelBounds_;
			int32_t width_ = 0;
			int32_t height_ = 0;
			iVector2 shift_{0, 0};
			// Layer-name patterns, in the order they were disabled.
			std::vector<std::string> disabled_;
			std::vector<HiddenMask> hiddenMasks_;
			// The palette of the layer being copied, by tile byte: what a
			// non-empty tile writes (0 for the empty tile), and false for a name
			// the tileset lacks or a byte past the palette's end, both the empty
			// tile with an ERROR.
			uint16_t values_[256] = {};
			bool known_[256] = {};
			// values_ in the low half, UnknownBit where known_ is false.
			static constexpr uint32_t UnknownBit = 0x10000;
			uint32_t palette_[256] = {};
			std::vector<Coverage> coverage_;
		};
	}

	// An unknown name is an ERROR and leaves the level as it was.
	void LevelGenerator::Generate(AssetHandler* assets, LevelTilemap& level, mapped_const_string_ref levelName,
		const QuestState& quests)
	{
		VEK_LOG_INFO("Loading level " << levelName << "...");
		const LevelDefinition* definition = DefinitionTable<LevelDefinition>::Instance().Find(levelName);
		if (!definition)
		{
			VEK_LOG_ERROR("Could not find level definition: " << levelName);
			return;
		}
		Generate(assets, level, *definition, quests);
	}

	void LevelGenerator::Generate(AssetHandler* assets, LevelTilemap& level, const LevelDefinition& definition,
		const QuestState& quests)
	{
		// Built apart from the caller's level, so a failed run leaves that untouched and a
		// successful one replaces it as a whole.
		LevelTilemap result;
		if (Generation(assets, definition, quests).Run(result))
			level = std::move(result);
	}
}
