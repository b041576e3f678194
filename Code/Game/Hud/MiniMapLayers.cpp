// The entity side of the minimap: the layers every minimap marker is sorted
// into when it is added, kept current each update, and what the renderer
// draws of them.

#include "Game/Hud/MiniMapRenderer.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/DrawSpriteQuad.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/DoorComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Hud/HudGeometry.h"
#include "Game/State/Persistent.h"
#include "Game/UI/PointerHandler.h"

#include <cmath>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr const char* TexturePrefix = "Textures/Minimap/";
		constexpr uint32_t QuestCompleted = 3;


		// All four edges count as inside, unlike Hud::Overlaps, where touching is not enough.
		bool Inside(const fpRect& r, fpVector2 p)
		{
			return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
		}

		// Moves every side outwards, so the size grows by twice the amount. Negative amounts
		// shrink: x 0 and width 100 with dx -10 give x 10 and width 80.
		fpRect Grown(const fpRect& r, float dx, float dy) { return {r.x - dx, r.y - dy, r.width + 2 * dx, r.height + 2 * dy}; }


		// Rounds down instead of cutting off the fraction: a centre just left of the map gives
		// column -1, where a plain cast would give 0 and place the entity inside the grid.
		iVector2 CentreTile(const Entity& entity)
		{
			const fpRect box = Hud::EntityBox(entity);
			return {int32_t(std::floor((box.x + box.width * 0.5f) / MiniMap::TileSize)),
				int32_t(std::floor((box.y + box.height * 0.5f) / MiniMap::TileSize))};
		}

		// Gives an empty texture without a handler or a name. Callers tell by the "physical"
		// member whether there is something to draw.
		Texture LoadMinimapTexture(MenuComponents& components, mapped_const_string_ref name)
		{
			TextureHandler* textures = components.GetTextureHandler();
			if (!textures || name.empty())
				return {};
			// Loaded on first use: a marker's picture need not be part of an
			// atlas that the level loaded before.
			return textures->LoadTexture(std::string(TexturePrefix) + name.c_str());
		}

		// The data is asked for only after HasLevelData has confirmed it; a level without a name
		// or without data counts as not done.
		bool LevelDone(Persistent& persistent, const std::string& level)
		{
			return !level.empty() && persistent.HasLevelData(level) && persistent.GetLevelData(level).completed;
		}
	}

	// Sorts a new marker into one of the picture layers (gate, blocker or texture) and,
	// independently of that, into one of the two ping layers. A gate comes first because its state
	// decides, now and later, which of the other two layers it is in.
	void MiniMapRenderer::OnAdded(IEntityComponent& component)
	{
		auto& c = static_cast<MinimapComponent&>(component);
		// Markers lacking either are never sorted, which is why the update methods use the owner
		// and definition of a layer's entries without testing them.
		if (!c.owner || !c.definition)
			return;
		Entity& e = *c.owner;
		const MinimapComponentDefinition& d = *c.definition;
		const EntityId id = e.id;
		if (d.blockPath || !d.texture.empty() || d.fillColor)
		{
			if (GateComponent* gate = c.GetSiblingComponent<GateComponent>())
			{
				GateEntry& entry = gates_[id];
				entry.minimap = &c;
				entry.gate = gate;
				// Set to the opposite of the real state so that ClassifyGate sees a change and
				// sorts the gate right away; with the real state it would return without doing
				// anything.
				entry.lastOpen = !gate->open;
				ClassifyGate(id, entry);
			}
			else if (d.blockPath)
				AddBlockEntity(c);
			else
			{
				ChooseTexture(c, e);
				CombineComponent* combine = c.GetSiblingComponent<CombineComponent>();
				// Tested after ChooseTexture, which fills in the picture. A fill colour alone is
				// enough only with a combine component, the same condition OfferIcon applies.
				if (c.texture.physical || (combine && d.fillColor))
					textureEntities_[id] = {&c, combine};
			}
		}
		if (pingsEnabled_ && !c.disableMapPing)
		{
			const DoorComponent* door = c.GetSiblingComponent<DoorComponent>();
			// A door whose quest is unfinished waits in its own layer until OnQuestsChanged moves
			// it. Without a persistent state no quest can be asked for, and the door pings at
			// once.
			const bool gated = door && !door->requiredQuest.empty() && world_->persistent &&
							   uint32_t(world_->persistent->questState.GetQuestStatus(
								   InternString(door->requiredQuest.c_str()))) != QuestCompleted;
			if (gated)
				questGatedPings_[id] = &c;
			else
				pings_[id] = &c;
		}
	}

	// Tries the pictures from the most special to the plainest: level done, cave, then the
	// ordinary one. Each is tried only while none is loaded, so a picture that fails to load falls
	// through to the next. The result stays in the component, and a later call keeps it.
	void MiniMapRenderer::ChooseTexture(MinimapComponent& c, Entity& e)
	{
		const MinimapComponentDefinition& d = *c.definition;
		if (!c.texture.physical)
		{
			const DoorComponent* door = c.GetSiblingComponent<DoorComponent>();
			if (!d.levelDoneTexture.empty() && door)
			{
				Persistent* persistent = world_->persistent.get();
				const bool hellCaveDoor = door->definition && door->definition->hellCaveDoor;
				const Constants* constants = Constants::Current;
				const std::string hellCaveFinal =
					constants && !constants->hellCaveFinal.empty() ? constants->hellCaveFinal.c_str() : "";
				if (persistent)
				{
					// Once the final level has data, it alone decides for such a door. If it is
					// entered but not completed, the door gets no done picture even when its own
					// destination is completed, and goes on to the cave picture.
					if (hellCaveDoor && !hellCaveFinal.empty() && persistent->HasLevelData(hellCaveFinal))
					{
						if (LevelDone(*persistent, hellCaveFinal))
							c.texture = LoadMinimapTexture(*components, d.levelDoneTexture);
					}
					else if (LevelDone(*persistent, door->destinationLevel))
						c.texture = LoadMinimapTexture(*components, d.levelDoneTexture);
				}
				if (!c.texture.physical && !d.caveTexture.empty())
				{
					const LevelDefinition* current = world_->levelState.currentLevel;
					// Null for a door without a destination or one with an unknown level name; the
					// other two conditions can still choose the cave picture.
					const LevelDefinition* destination =
						door->destinationLevel.empty()
							? nullptr
							: DefinitionTable<LevelDefinition>::Instance().Find(
								  InternString(door->destinationLevel.c_str()));
					if ((current && current->isChallengeCave) || hellCaveDoor ||
						(destination && destination->isChallengeCave))
						c.texture = LoadMinimapTexture(*components, d.caveTexture);
				}
			}
			if (!c.texture.physical && !d.texture.empty())
				c.texture = LoadMinimapTexture(*components, d.texture);
		}
		// Independent of the main picture: a marker may have one, both or neither.
		if (!c.topTexture.physical && !d.topTexture.empty())
			c.topTexture = LoadMinimapTexture(*components, d.topTexture);
		(void)e;
	}

	// The layers hold plain pointers to the component, so it has to leave all of them. It may be
	// in several, for instance as gate, blocker and ping at once; erasing an id that is absent
	// does nothing.
	void MiniMapRenderer::OnRemoved(IEntityComponent& component)
	{
		auto& c = static_cast<MinimapComponent&>(component);
		const EntityId id = c.GetEntityId();
		gates_.erase(id);
		textureEntities_.erase(id);
		pings_.erase(id);
		questGatedPings_.erase(id);
		// Not a plain erase, because the tiles the blocker covered have to be marked as changed.
		RemoveBlockEntity(id);
	}

	void MiniMapRenderer::OnQuestsChanged()
	{
		// Collected first and erased after the loop, since erasing the current entry would
		// invalidate the loop's iterator.
		std::vector<EntityId> moved;
		for (auto& [id, c] : questGatedPings_)
		{
			const DoorComponent* door = c->GetSiblingComponent<DoorComponent>();
			const bool ready = !door || door->requiredQuest.empty() ||
							   (world_->persistent && uint32_t(world_->persistent->questState.GetQuestStatus(
														  InternString(door->requiredQuest.c_str()))) == QuestCompleted);
			if (ready)
			{
				pings_[id] = c;
				moved.push_back(id);
			}
		}
		for (EntityId id : moved)
			questGatedPings_.erase(id);
	}

	// Compares the gate with the state last seen and acts on a difference only. An open gate
	// leaves the map; a closed one comes back as blocker or picture, depending on its definition.
	void MiniMapRenderer::ClassifyGate(EntityId id, GateEntry& entry)
	{
		if (entry.lastOpen == entry.gate->open)
			return;
		entry.lastOpen = entry.gate->open;
		const bool blocks = entry.minimap->definition->blockPath;
		if (entry.lastOpen)
		{
			if (blocks)
				RemoveBlockEntity(id);
			else
				textureEntities_.erase(id);
		}
		else if (blocks)
			AddBlockEntity(*entry.minimap);
		else
		{
			ChooseTexture(*entry.minimap, *entry.minimap->owner);
			// Without a combine component, so the gate is drawn as a plain icon. If no picture
			// could be loaded, OfferIcon passes over the entry.
			textureEntities_[id] = {entry.minimap, nullptr};
		}
	}

	// The cover is stored with the entry so that the same tiles can be reported when the blocker
	// moves or goes, wherever the entity is by then. The tile set itself is rebuilt later, in
	// UpdateBlocks.
	void MiniMapRenderer::AddBlockEntity(MinimapComponent& c)
	{
		const iRect cover = MiniMap::TileCover(Hud::EntityBox(*c.owner));
		blockEntities_[c.owner->id] = {&c, cover};
		AddChanged(cover);
		blockTilesChanged_ = true;
	}

	void MiniMapRenderer::RemoveBlockEntity(EntityId id)
	{
		const auto found = blockEntities_.find(id);
		// The usual case for OnRemoved, which calls this for markers that never blocked anything.
		if (found == blockEntities_.end())
			return;
		AddChanged(found->second.cover);
		blockEntities_.erase(found);
		blockTilesChanged_ = true;
	}

	// Gates are polled, not notified. ClassifyGate changes the other layers but not gates_, so the
	// loop stays valid.
	void MiniMapRenderer::UpdateGates()
	{
		for (auto& [id, entry] : gates_)
			ClassifyGate(id, entry);
	}

	void MiniMapRenderer::UpdateBlocks()
	{
		for (auto& [id, entry] : blockEntities_)
		{
			const Entity& e = *entry.minimap->owner;
			// Measured one unit inside the corner, so a box that starts 0.5 before a tile border
			// already counts as lying in the next tile.
			const iVector2 tile{int32_t(std::floor((e.position.x + e.bounds.x + 1.0f) / MiniMap::TileSize)),
				int32_t(std::floor((e.position.y + e.bounds.y + 1.0f) / MiniMap::TileSize))};
			if (tile.x == entry.cover.x && tile.y == entry.cover.y)
				continue;
			// Marked before and after the move: the tiles left behind need a redraw as much as
			// those newly covered. The size of the cover stays as it was when the blocker was
			// added.
			AddChanged(entry.cover);
			entry.cover.x = tile.x;
			entry.cover.y = tile.y;
			AddChanged(entry.cover);
			blockTilesChanged_ = true;
		}
		if (!blockTilesChanged_)
			return;
		// Rebuilt from all blockers rather than patched, because two may cover the same tile and
		// taking out one's tiles would open the other's.
		blockTiles_.clear();
		for (const auto& [id, entry] : blockEntities_)
			MiniMap::InsertTiles(entry.cover, blockTiles_);
		blockTilesChanged_ = false;
		mapRedraw_ = true;
	}

	// Two passes. The first shows a ping pointer for each marker near enough to the view; the
	// second gives the pointers of the level, whatever made them, their particle effects and ends
	// those no longer wanted.
	void MiniMapRenderer::UpdatePingsAndParticles(float dt)
	{
		LevelState& level = world_->levelState;
		const fpRect& v = view_.viewRect;
		const float hx = view_.halfExtent.x;
		const float hy = view_.halfExtent.y;
		const fpVector2 focus = level.viewFocus;
		const Constants* constants = Constants::Current;
		const float e = constants ? constants->mapPing.startEdgeCenterDistance : 0.15f;
		const float threshold = constants ? constants->mapPing.thresholdScreens : 1.0f;
		const bool disableFow = level.currentLevel && level.currentLevel->minimapDisableFOW;
		// The 0x10 bit is asked for only while the level keeps its FOW.
		const uint8_t mask = disableFow ? 0x02 : 0x12;
		PointerHandler* pointers = world_->hud.pointerHandler.get();

		std::vector<EntityId> dropped;
		for (auto& [id, c] : pings_)
		{
			const MinimapComponentDefinition& d = *c->definition;
			if (c->disableMapPing || (d.mapPing.empty() && d.mapPingFow.empty()))
			{
				// Leaves the layer for good; only adding the marker again brings it back.
				dropped.push_back(id);
				continue;
			}
			const iVector2 centre = CentreTile(*c->owner);
			const uint8_t f = TileFlags(centre.x, centre.y, mask);
			// Both bits are needed for the first name: flags 0x02 under mask 0x12 choose
			// mapPingFow. The chosen name may be empty even though the other is not; the marker is
			// then skipped for this update but kept, as its tile's flags can change.
			const mapped_const_string_ref name = (f & mask) == mask ? d.mapPing : d.mapPingFow;
			if (name.empty() || centre.x < 0 || centre.y < 0 || centre.x >= level.tileFlags.GetWidth() ||
				centre.y >= level.tileFlags.GetHeight())
				continue;
			const fpRect box = Hud::EntityBox(*c->owner);
			const fpVector2 target = PointerHandler::GetPointerTarget(name, box);
			// A ping that already has an effect gets a much wider window than a new one, so it
			// does not flicker at the edge. With hx 100 and the fallback constants, a new ping
			// must lie 15 inside the left and right edges, while a running one lasts up to 200
			// outside them.
			const bool hasEffect = particles_.count(PointerKey{mapped_const_string_ref(), int32_t(id)}) != 0;
			const fpRect window = hasEffect ? Grown(v, 2.0f * threshold * hx, 2.0f * threshold * hy)
											: Grown(v, -e * hx, -e * hx);
			const bool show = Inside(window, target) ||
							  (Inside(v, target) && std::fabs(target.x - focus.x) < (1.0f - e) * hx &&
								  std::fabs(target.y - focus.y) < (1.0f - e) * hx);
			if (show && pointers)
				pointers->ShowPingPointer(id, box, name);
		}
		for (EntityId id : dropped)
			pings_.erase(id);

		// The pointers' particles.
		ParticleManager* manager = world_->hud.particleManager.get();
		// The effects to keep. A pointer passed over below is not entered here, and the last loop
		// then removes its effect.
		std::vector<PointerKey> seen;
		for (auto& [key, pointer] : level.hudPointers)
		{
			if (!pointer || !pointer->definition || pointer->hideTime > 0.0f || pointer->hidden)
				continue;
			const PointerDefinition& definition = *pointer->definition;
			if (pointer->mode > int32_t(definition.minimapDistanceRestriction))
				continue;
			const mapped_const_string_ref particle = definition.minimapParticle;
			auto found = particles_.find(key);
			// An effect of another name does not count as running; it is replaced below if the
			// pointer is in view, and otherwise dropped by the last loop.
			const bool sameDefinition = found != particles_.end() && found->second && !particle.empty() &&
										found->second->GetDefinition().name == particle;
			if (sameDefinition)
			{
				// A running effect may stay somewhat outside the view, while a new one starts only
				// inside it, so a pointer on the edge does not switch on and off.
				if (Inside(Grown(v, definition.minimapHysteresisInflation, definition.minimapHysteresisInflation),
						pointer->position))
					seen.push_back(key);
				else
					particles_.erase(found);
				continue;
			}
			if (particle.empty())
			{
				if (found != particles_.end())
					particles_.erase(found);
				continue;
			}
			if (!Inside(v, pointer->position))
				continue;
			std::shared_ptr<ParticleEffect> effect = manager ? manager->CreateEffect(particle.c_str()) : nullptr;
			if (!effect)
				continue;
			// Also replaces an effect of another definition under the same key. The sound below
			// belongs to this moment and is not repeated while the effect runs.
			particles_[key] = effect;
			seen.push_back(key);
			if (!definition.minimapDisplaySound.empty() && components->soundPlayer)
				components->soundPlayer->Play(
					definition.minimapDisplaySound.c_str(), 0, fpVector3{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0);
		}
		for (auto it = particles_.begin(); it != particles_.end();)
		{
			bool wasSeen = false;
			for (const PointerKey& key : seen)
				wasSeen = wasSeen || key == it->first;
			if (it->second)
				it->second->Update(dt);
			// Tested after the step, so an effect that ends in this update goes at once; a pointer
			// still in view gets a new one in the next update.
			if (!wasSeen || !it->second || it->second->IsFinished())
				it = particles_.erase(it);
			else
				++it;
		}
	}

	void MiniMapRenderer::UpdateIcons()
	{
		// Both lists are made anew on each call. They point into the components, so they must not
		// be used after a marker has been removed.
		icons_.clear();
		combined_.clear();
		const LevelState& level = world_->levelState;
		if (!Switches::disableEntities)
			for (auto& [id, entry] : textureEntities_)
				if (id != level.playerId && id != level.buddyId)
					OfferIcon(*entry.minimap, entry.combine);
		if (!Switches::disablePlayer)
		{
			EntitySystem& system = world_->levelState.entitySystem;
			if (MinimapComponent* player = system.GetComponent<MinimapComponent>(level.playerId))
				OfferIcon(*player, nullptr);
			if (level.buddyId != 0)
				if (MinimapComponent* buddy = system.GetComponent<MinimapComponent>(level.buddyId))
					OfferIcon(*buddy, nullptr);
		}
	}

	// Decides whether a marker is drawn and puts it into icons_ or, with a combine component, into
	// combined_ for DrawCombined.
	void MiniMapRenderer::OfferIcon(MinimapComponent& c, CombineComponent* cb)
	{
		if (!c.owner || !c.definition)
			return;
		const Entity& e = *c.owner;
		const MinimapComponentDefinition& d = *c.definition;
		const LevelState& level = world_->levelState;
		const iVector2 centre = CentreTile(e);
		const bool inGrid = centre.x >= 0 && centre.y >= 0 && centre.x < level.tileFlags.GetWidth() &&
							centre.y < level.tileFlags.GetHeight();
		// Outside the grid there are no flags to ask, so only an entity that overrides them may go
		// on.
		if (!inGrid && !(cb && cb->overridesTileFlags))
			return;
		if (!cb)
		{
			if (!d.alwaysVisible && !(TileFlags(centre.x, centre.y, 0) & 0x02))
				return;
		}
		else if (!Hud::Overlaps(Hud::EntityBox(e), view_.viewRect) || Switches::disableCombined)
			return;
		if (!c.texture.physical && !(cb && d.fillColor))
			return;

		const fpVector2 size = c.texture.physical ? c.texture.region.Size() : fpVector2{0.0f, 0.0f};
		const fpVector2 at = ToScreen(e.position);
		// The entity's position is the middle of the picture's lower edge. At (100, 50), a 16 x 16
		// picture with offset 2 starts at (92, 32).
		fpVector2 position{at.x - size.x * 0.5f, at.y - size.y - d.textureOffsetY};
		// Not for combined entities: this rectangle is that of a single picture, while they can
		// spread over many tiles. They were tested against the view by their body box above.
		if (!Hud::Overlaps({position.x, position.y, size.x, size.y}, screenRect) && !cb)
			return;

		if (c.GetSiblingComponent<RigidCharacterComponent>())
		{
			// The picture follows the character's facing when it flips.
			if (e.directionMode == 0)
			{
				// A negative scale draws leftwards from the position, so the position moves to the
				// right edge: a picture 16 wide at 92 is placed at 108 and still covers 92 to 108.
				if (e.direction.x < 0.0f)
					icons_.push_back({&c.texture, {position.x + size.x, position.y}, {-1.0f, 1.0f}});
				else
					icons_.push_back({&c.texture, position, {1.0f, 1.0f}});
			}
			else if (e.directionMode == 1)
				icons_.push_back({&c.texture, position, {1.0f, 1.0f}});
			// A character never reaches the combined list, and a direction mode other than 0 and 1
			// adds no icon.
			return;
		}
		if (cb)
			combined_.emplace_back(&c, cb);
		else
			icons_.push_back({&c.texture, position, {1.0f, 1.0f}});
	}

	// Draws each combined entity in one of three ways: as its clipped body box when it overrides
	// the tile flags, tile by tile when it has a picture, or as filled rectangles with an outline
	// when it has just a colour.
	void MiniMapRenderer::DrawCombined(GenericBatch& batch)
	{
		if (combined_.empty())
			return;
		if (!whiteTilePadded_.physical)
		{
			// Every fill and outline is cut from this picture; without it the
			// combined entities are left out rather than drawn as holes.
			if (!warnedNoWhiteTile_)
				VEK_LOG_WARNING("Missing white_tile_padded texture, combined entities are not drawn on the minimap");
			warnedNoWhiteTile_ = true;
			return;
		}
		const float t = tileScale_;
		const LevelState& level = world_->levelState;
		const fpRect whole = whiteTilePadded_.region;
		// Cut 1.5 from each side, so a picture 16 wide leaves 13. Fills use this inner part to
		// keep the rim out of large areas; borders use the whole picture.
		const fpRect inner{whole.x + 1.5f, whole.y + 1.5f, whole.width - 3.0f, whole.height - 3.0f};
		// Sizes of zero or less are skipped; they occur when the top picture is higher than the
		// area it sits on.
		auto fill = [&](const fpRect& area, Color32 colour) {
			if (area.width > 0.0f && area.height > 0.0f)
				batch.AddQuad(area, whiteTilePadded_, inner, colour, batch.GetDepth());
		};
		auto border = [&](const fpRect& area, Color32 colour) {
			if (area.width > 0.0f && area.height > 0.0f)
				batch.AddQuad(area, whiteTilePadded_, whole, colour, batch.GetDepth());
		};

		for (const auto& [c, cb] : combined_)
		{
			const Entity& e = *c->owner;
			const MinimapComponentDefinition& d = *c->definition;
			Color32 colour = drawColour_;
			if (d.fillColor)
			{
				// A copy, since the definition is shared and must keep its own alpha. The draw
				// alpha goes in before the colour is premultiplied, so that it fades all channels.
				Color4 tinted = *d.fillColor;
				tinted.a *= drawAlpha_;
				colour = tinted.ToPremultipliedColor32();
			}
			const float topHeight = c->topTexture.physical ? c->topTexture.region.height : 0.0f;

			if (cb->overridesTileFlags)
			{
				const fpRect box = Hud::EntityBox(e);
				const float gw = float(level.tileFlags.GetWidth()) * MiniMap::TileSize;
				const float gh = float(level.tileFlags.GetHeight()) * MiniMap::TileSize;
				// The box is clipped to the grid, as it may reach past the map.
				const float x0 = std::max(box.x, 0.0f);
				const float y0 = std::max(box.y, 0.0f);
				const float x1 = std::min(box.x + box.width, gw);
				const float y1 = std::min(box.y + box.height, gh);
				const fpVector2 a = ToScreen({x0, y0});
				// Guards against a box wholly outside: from -50 to -30, x0 is 0 and x1 is -30, and
				// the maximum makes the width 0 instead of negative.
				const fpVector2 b = ToScreen({std::max(x1, x0), std::max(y1, y0)});
				const fpRect r{a.x, a.y, b.x - a.x, b.y - a.y};
				if (c->topTexture.physical && c->topTexture.region.width > 0.0f)
				{
					const float tw = c->topTexture.region.width;
					// Whole copies side by side until the width is covered: 40 with a picture of
					// 16 takes 3.
					for (int32_t k = 0; k < int32_t(std::ceil(r.width / tw)); ++k)
						DrawSpriteQuad(c->topTexture, {1.0f, 1.0f}, batch, {r.x + float(k) * tw, r.y}, drawColour_,
							{0.0f, 0.0f});
				}
				// One picture stretched over the area below the top row. The scale is the size in
				// tiles: 48 wide with tiles of 16 gives 3.
				if (c->texture.physical)
					DrawSpriteQuad(c->texture, {r.width / t, (r.height - topHeight) / t}, batch,
						{r.x, r.y + topHeight}, drawColour_, {0.0f, 0.0f});
				else if (d.fillColor)
				{
					const fpRect area{r.x, r.y + topHeight, r.width, r.height - topHeight};
					fill(area, colour);
					// The strips lie outside the filled area. The lower one is 3 wider, to close
					// both corners; the upper one is left out where a top picture forms the edge.
					border({area.x - 1.5f, area.y, 1.5f, area.height}, colour);
					border({area.x + area.width, area.y, 1.5f, area.height}, colour);
					border({area.x - 1.5f, area.y + area.height, area.width + 3.0f, 1.5f}, colour);
					if (!c->topTexture.physical)
						border({area.x - 1.5f, area.y - 1.5f, area.width + 3.0f, 1.5f}, colour);
				}
				continue;
			}

			const TileRegion& region = cb->region;
			// The region keeps the tile numbers it was built with, so the whole shape is shifted
			// to where the entity is now. With originTile (10, 5), tile (12, 5) lies two tiles
			// right of the entity's position.
			const fpVector2 origin{e.position.x - float(cb->originTile.x) * MiniMap::TileSize,
				e.position.y - float(cb->originTile.y) * MiniMap::TileSize};
			if (c->texture.physical)
			{
				const fpVector2 size = c->texture.region.Size();
				for (const iVector2& tile : region.tiles)
				{
					const fpVector2 corner{origin.x + float(tile.x) * MiniMap::TileSize,
						origin.y + float(tile.y) * MiniMap::TileSize};
					// The tile under this piece at present, which differs from the region's own
					// number once the entity has moved; the flags must be those of the present
					// place.
					const iVector2 cell{int32_t(std::floor(corner.x / MiniMap::TileSize)),
						int32_t(std::floor(corner.y / MiniMap::TileSize))};
					const uint8_t flags = TileFlags(cell.x, cell.y, 0);
					const uint8_t need = Switches::disableFOW ? 0x02 : 0x12;
					if ((flags & need) != need)
						continue;
					const fpVector2 screen = ToScreen(corner);
					if (!Hud::Overlaps({screen.x, screen.y, t, t}, screenRect))
						continue;
					// In the first row the top picture replaces the ordinary one, with both lower
					// edges level: heights of 16 and 20 start it 4 above the tile. The other tiles
					// have their picture centred.
					if (tile.y == cb->originTile.y && c->topTexture.physical)
						DrawSpriteQuad(c->topTexture, {1.0f, 1.0f}, batch,
							{screen.x, screen.y + size.y - c->topTexture.region.height}, drawColour_, {0.0f, 0.0f});
					else
						DrawSpriteQuad(c->texture, {1.0f, 1.0f}, batch,
							{screen.x + t * 0.5f - size.x * 0.5f, screen.y + t * 0.5f - size.y * 0.5f}, drawColour_,
							{0.0f, 0.0f});
				}
				continue;
			}
			if (!d.fillColor)
				continue;
			// The region's rectangles and outline are in tiles relative to its
			// smallest tile, which lies at the entity's position.
			std::vector<fpRect> rects;
			TileRegion::BuildRects(region, rects, 0);
			for (const fpRect& rect : rects)
			{
				// The rectangle is added to the position unscaled and its size multiplied by t /
				// TileSize, so it is used in world units. The outline points further down are in
				// tiles and need the factor TileSize.
				const fpVector2 a = ToScreen({e.position.x + rect.x, e.position.y + rect.y});
				fill({a.x, a.y, rect.width * t / MiniMap::TileSize, rect.height * t / MiniMap::TileSize}, colour);
			}
			if (c->topTexture.physical)
			{
				const float th = c->topTexture.region.height;
				for (int32_t column = region.min.x; column <= region.max.x; ++column)
				{
					// Columns with no tile in the first row get no top picture.
					if (!region.Contains({column, region.min.y}))
						continue;
					const fpVector2 bottomLeft = ToScreen({e.position.x + float(column - region.min.x) * MiniMap::TileSize,
						e.position.y + MiniMap::TileSize});
					DrawSpriteQuad(c->topTexture, {1.0f, 1.0f}, batch, {bottomLeft.x, bottomLeft.y - th}, drawColour_,
						{0.0f, 0.0f});
				}
			}
			TileRegion& outlined = cb->region;
			// Traced at the first draw and kept in the region, so code that changes the tiles must
			// empty the outline as well.
			if (outlined.outline.empty() && !outlined.tiles.empty())
				TileRegion::TraceOutline(outlined.max, outlined.min, outlined.tiles, outlined.outline);
			// Written as i + 1 because the size is unsigned: size() - 1 would wrap around for an
			// empty outline.
			for (std::size_t i = 0; i + 1 < outlined.outline.size(); ++i)
			{
				const iVector2 p = outlined.outline[i];
				const iVector2 q = outlined.outline[i + 1];
				const fpVector2 a = ToScreen({e.position.x + float(p.x) * MiniMap::TileSize,
					e.position.y + float(p.y) * MiniMap::TileSize});
				const fpVector2 b = ToScreen({e.position.x + float(q.x) * MiniMap::TileSize,
					e.position.y + float(q.y) * MiniMap::TileSize});
				// The direction of a segment tells its side of the shape: rightwards is an upper
				// edge, downwards a right one, leftwards a lower one, upwards a left one. Each
				// strip is laid on the outer side, so (0, 0) to (2, 0) is drawn 1.5 above the
				// line.
				if (q.x > p.x)
				{
					// Row 0 is the region's first row, whose upper edge the top picture already
					// forms; upper edges further down are still drawn.
					if (p.y == 0 && c->topTexture.physical)
						continue;
					border({a.x, a.y - 1.5f, b.x - a.x, 1.5f}, colour);
				}
				else if (q.y > p.y)
					border({a.x, a.y, 1.5f, b.y - a.y}, colour);
				else if (q.x < p.x)
					border({b.x, a.y, a.x - b.x, 1.5f}, colour);
				else if (q.y < p.y)
					border({a.x - 1.5f, b.y, 1.5f, a.y - b.y}, colour);
			}
		}
	}

	void MiniMapRenderer::DrawParticles(GenericBatch& batch)
	{
		const LevelState& level = world_->levelState;
		for (auto& [key, effect] : particles_)
		{
			const auto pointer = level.hudPointers.find(key);
			// The pointer may have gone since the last update; its effect is then not drawn, and
			// the next update removes it.
			if (pointer == level.hudPointers.end() || !pointer->second || !effect)
				continue;
			effect->SetTint(drawColour_);
			// Set at every draw, because the screen position changes with the view even when the
			// pointer stands still.
			effect->SetPosition(ToScreen(pointer->second->position));
			effect->Draw(batch);
		}
	}
}
