/*
 * Turns the level's state into a sorted list of draw items once a frame and then draws that list
 * through a quad batch. The constructor loads pictures, hooks up events and places the level's
 * decals, characters and effects; EnterLevel then builds the fringe map and, where there is a
 * graphics context, the effects and targets. Prepare blends the camera view first, since culling,
 * particles and lighting read it, then gathers and sorts drawList and runs the off-screen passes.
 * Draw walks that list for view 0, opening a new batch whenever depth, blend mode or lighting
 * changes. Draw items hold bare pointers into components, layers and placed props, so these must
 * stay alive and unmoved from Prepare until drawing ends.
 */
#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/GraphicsContextInfo.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Shared/Log.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/DrawSpriteQuad.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/RopeComponentDefinition.h"
#include "Game/Definitions/TextureOverlayComponentDefinition.h"
#include "Game/Definitions/EmbeddedComponentDefinition.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Game/Medializers/RigidCharacterHandler.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/State/Persistent.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/LevelState.h"
#include "Game/World/Tileset.h"
#include "OpenGL/Graphics/LightOverlayEffect2.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "OpenGL/PostProcess/PostProcessor.h"

#include <GL/glew.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

namespace vek
{
	namespace VisualizerSwitches
	{
		// Each switch starts false, so a frame leaves nothing out and adds nothing until one is
		// set.
		bool showLights = false;
		bool showDepthTexture = false;
		bool showFringeUpdates = false;
		bool oldCombineLights = false;
		bool debugCombineLights = false;
		bool showParticleInfo = false;
		bool hideLights = false;
		bool hideAO = false;
		bool disableDepthPass = false;
		bool hideHealthBars = false;
		bool hideBg = false;
		bool hideTiles = false;
		bool hideFringes = false;
		bool hideDecals = false;
		bool hideDropShadows = false;
		bool hideCombined = false;
		bool hideParticles = false;

		void ResetAll()
		{
			// The list is kept by hand: a switch added above but not here would survive a reset.
			for (bool* flag : {&showLights, &showDepthTexture, &showFringeUpdates, &oldCombineLights,
					 &debugCombineLights, &showParticleInfo, &hideLights, &hideAO, &disableDepthPass, &hideHealthBars,
					 &hideBg, &hideTiles, &hideFringes, &hideDecals, &hideDropShadows, &hideCombined, &hideParticles})
				*flag = false;
			// The rigid characters' switch lives in its own namespace, so it is cleared
			// separately.
			RigidCharacterSwitches::hide = false;
		}
	}

	namespace RigidCharacterSwitches
	{
		bool hide = false;
	}

	namespace
	{
		// World units along a tile's side. PerTile below is its reciprocal, so the two must change
		// together.
		constexpr float TileSize = 120.0f;
		// Bits of a tile code and of the flag grid that the tile layers read.
		constexpr uint16_t CodeIndexMask = 0x03FF;
		// The flag bits sit above the index mask: code 0x0C05 is tile 5 with a vein, mirrored
		// along x.
		constexpr uint16_t CodeVein = 0x0400;
		constexpr uint16_t CodeMirrorX = 0x0800;
		constexpr uint16_t CodeMirrorY = 0x1000;
		// Read from the level's flag grid, not from the tile code. A visible tile of the active
		// layer without this bit counts as dug.
		constexpr uint8_t FlagSolid = 0x01;
		// The outside code fills this many tiles beyond a layer's edges.
		constexpr int32_t OutsideMargin = 1000;

		// Below this the occlusion darkens nothing worth a pass.
		constexpr float MinDarkening = 0.00001f;

		// Not clamped: t outside 0 to 1 goes past the end values.
		float Lerp(float a, float b, float t) { return a + (b - a) * t; }

		// Yields 0, which OpenGL takes as no texture, for a missing target or a target without a
		// texture, so callers can hand the result on untested.
		std::uint32_t GLNameOf(const RenderTarget* target)
		{
			return target && target->texture ? target->texture->glName : 0;
		}

		// A setting reads as off while no settings handler exists.
		bool SettingOn(const char* name)
		{
			SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetBool(name);
		}

		constexpr float Infinity = std::numeric_limits<float>::infinity();
		// The float nearest 1/120: world units to tiles.
		constexpr float PerTile = 0.0083333338f;
		// AddParticleEffect lets a fog-bound effect through only where this bit is set.
		constexpr uint8_t FlagSeen = 0x02;
		// Either bit is enough to hide a tile: readers test the masked value against zero.
		constexpr uint8_t FlagsHidden = 0x04 | 0x08;
		// Props fall by this much priority with every depth tier.
		constexpr int32_t PropPriority = -2000;
		// Item ids are added to a tier's base, so two tiers keep apart only while the ids of a
		// patch stay below this step.
		constexpr int32_t TierPriorityStep = 22000;
		// Lower than the -1000000 of effects ordered behind, so that a backdrop still comes first
		// among items of equal depth.
		constexpr int32_t BackdropPriority = -2000000;
		// Added to the tile layer's own priority, which puts the veins after the tiles they lie
		// on.
		constexpr int32_t VeinPriorityOffset = 1000;
		constexpr int32_t NoiseSize = 64;
		// A fixed size, whatever the window's; DrawWorld reads the size back from the texture when
		// it scales the occlusion.
		constexpr int32_t DepthTargetWidth = 1024;
		constexpr int32_t DepthTargetHeight = 512;

		// What something at depth d may be seen in: the view widened by d on
		// each side, as the perspective widens it. Products in single
		// precision before they are added.
		fpRect VisibleAt(const FrameView& view, float d)
		{
			// At depth 0 the margins vanish and the view itself comes back. With a parallax of
			// 0.5, depth 200 adds 100 units on each side and so 200 to the width. A negative depth
			// narrows the view.
			const float mx = d * view.parallaxX;
			const float my = d * view.parallaxY;
			return {view.x - mx, view.y - my, view.width + 2.0f * mx, view.height + 2.0f * my};
		}

		// The comparisons are strict: rectangles that merely share an edge do not meet.
		bool Meet(const fpRect& a, const fpRect& b)
		{
			return a.x < b.x + b.width && a.y < b.y + b.height && b.x < a.x + a.width && b.y < a.y + a.height;
		}

		// Edges count as inside, so a decal that ends exactly on a cell's border still fits the
		// cell.
		bool Contains(const fpRect& area, const fpRect& r)
		{
			return r.x >= area.x && r.y >= area.y && r.Right() <= area.Right() && r.Bottom() <= area.Bottom();
		}

		// A node's bounds before it holds anything: turned inside out and far
		// away, so that no rectangle meets them and any union replaces them.
		fpRect EmptyBoundsOf(const fpRect& area)
		{
			// For an area from 0 to 100 the left edge is 1000 and the right edge 1000 - 1900 =
			// -900. The min and max in Union therefore take both edges from the first decal.
			return {area.x + 10.0f * area.width, area.y + 10.0f * area.height, -19.0f * area.width,
				-19.0f * area.height};
		}

		fpRect Union(const fpRect& a, const fpRect& b)
		{
			const float left = std::min(a.x, b.x);
			const float top = std::min(a.y, b.y);
			return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
		}

		// The character tree is kept in tiles, not world units. Boxes for creating, moving and
		// querying must all pass through here, and Box2D's fixed leaf margin is then measured in
		// tiles too.
		b2AABB TileBox(const fpRect& r)
		{
			b2AABB box;
			box.lowerBound.Set(r.x * PerTile, r.y * PerTile);
			box.upperBound.Set((r.x + r.width) * PerTile, (r.y + r.height) * PerTile);
			return box;
		}

		// The leaves a box meets, as their user data.
		struct TreeHits
		{
			const b2DynamicTree* tree;
			std::vector<int32_t>* out;
			bool QueryCallback(int32_t proxy)
			{
				// The user data is an index dressed as a pointer, as BuildCharacterTree stored it;
				// it must never be dereferenced.
				out->push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(tree->GetUserData(proxy))));
				// True keeps the query going; false would end it at the first hit.
				return true;
			}
		};

		// Gives a component's definition, or one default-constructed static per definition type
		// when the pointer is null, so callers can read fields without a test. The reference lives
		// as long as the component's definition does.
		template<class T>
		const auto& DefinitionOf(const T& component)
		{
			using Definition = std::remove_cvref_t<decltype(*component.definition)>;
			static const Definition fallback;
			return component.definition ? *component.definition : fallback;
		}

		// Keeps the colour's bytes as they lie in memory. DispatchDrawItem undoes it with the same
		// cast, and RenderDepthPrepass takes the top byte as alpha.
		uint32_t Pack(const Color32& colour) { return std::bit_cast<uint32_t>(colour); }
	}

	// The area has to cover every decal inserted later: a query gives up at once when its
	// rectangle misses the root's area.
	DecalTree::DecalTree(const fpRect& area, float minCellSize) : minCellSize_(minCellSize)
	{
		root_.area = area;
		root_.bounds = EmptyBoundsOf(area);
	}

	// The root is a member and needs no freeing. The decals belong to the caller and are left
	// alone.
	DecalTree::~DecalTree()
	{
		Free(root_.lower);
		Free(root_.upper);
	}

	// Deletes children before their parent. The recursion stays shallow because cells halve only
	// down to the minimum size.
	void DecalTree::Free(Node* node)
	{
		if (!node)
			return;
		Free(node->lower);
		Free(node->upper);
		delete node;
	}

	// Walks down to the smallest cell that holds the rectangle whole, making cells on the way. A
	// decal that straddles a split line stays in the larger cell. Only the pointer is kept, so the
	// decal must not move in memory afterwards.
	void DecalTree::Insert(PlacedDecal* decal, const fpRect& r)
	{
		Node* node = &root_;
		for (;;)
		{
			// Cells made for earlier decals are tried first; a new one is considered only when
			// neither takes the rectangle.
			if (node->lower && Contains(node->lower->area, r))
			{
				node = node->lower;
				continue;
			}
			if (node->upper && Contains(node->upper->area, r))
			{
				node = node->upper;
				continue;
			}
			const fpRect& area = node->area;
			fpRect lowerHalf = area;
			fpRect upperHalf = area;
			// The longer side is halved, the height when both are equal. With a minimum of 256, an
			// area of 1024 by 512 goes to 512 by 512, then 512 by 256, then 256 by 256, and stops
			// there because the next half would be 128 high.
			if (area.width > area.height)
			{
				lowerHalf.width = upperHalf.width = area.width * 0.5f;
				upperHalf.x = area.x + lowerHalf.width;
			}
			else
			{
				lowerHalf.height = upperHalf.height = area.height * 0.5f;
				upperHalf.y = area.y + lowerHalf.height;
			}
			// Halves under the cell size are not made: the decal stays here.
			const bool splits = lowerHalf.width >= minCellSize_ && lowerHalf.height >= minCellSize_;
			// Stays null when no half can take the decal, which ends the descent at this node.
			Node** child = nullptr;
			const fpRect* half = nullptr;
			if (!node->lower && splits && Contains(lowerHalf, r))
			{
				child = &node->lower;
				half = &lowerHalf;
			}
			else if (!node->upper && splits && Contains(upperHalf, r))
			{
				child = &node->upper;
				half = &upperHalf;
			}
			if (!child)
				break;
			*child = new Node;
			(*child)->area = *half;
			(*child)->bounds = EmptyBoundsOf(*half);
			// The descent goes on inside the new cell, so one insertion may make a whole chain of
			// cells.
			node = *child;
		}
		// Only the node that keeps the decal grows its bounds, not its parents. A query must
		// therefore judge a subtree by its area and use the bounds for the node's own decals
		// alone.
		node->bounds = Union(node->bounds, r);
		node->decals.push_back(decal);
	}

	// A coarse answer, appended to whatever out already holds: a node whose bounds meet the
	// rectangle gives up its whole list. GatherProps tests each decal again.
	void DecalTree::Query(const fpRect& r, std::vector<PlacedDecal*>& out) const { QueryFrom(&root_, r, out); }

	// Recurses into the lower child and loops on the upper one, which saves a call per level. A
	// null node is allowed and yields nothing.
	void DecalTree::QueryFrom(const Node* node, const fpRect& r, std::vector<PlacedDecal*>& out)
	{
		while (node)
		{
			// Children lie inside their parent's area, so a miss here rules out the entire
			// subtree.
			if (!Meet(node->area, r))
				return;
			if (Meet(r, node->bounds))
				out.insert(out.end(), node->decals.begin(), node->decals.end());
			// The lower child may be null here; the recursive call returns at once for it.
			if (node->upper)
			{
				QueryFrom(node->lower, r, out);
				node = node->upper;
			}
			else
				node = node->lower;
		}
	}

	// Sets up what needs no graphics context of its own here and ends with the level's contents;
	// effects and render targets wait for EnterLevel. Components, world and asset handler may each
	// be missing, and the steps that need them are then skipped.
	VisualizerImpl::VisualizerImpl(
		const std::shared_ptr<GameComponents>& components, LightBufferSource getLightBuffer, TextureSource loadTexture)
		: Visualizer(components), getLightBuffer_(std::move(getLightBuffer)), loadTexture_(std::move(loadTexture))
	{
		// Null without components; the per-frame methods test it and return early.
		world = components ? components->world : nullptr;
		// A busy fight lists a few hundred items a frame; room for them now
		// keeps the frames themselves from growing the list.
		drawList.reserve(InitialDrawListCapacity);
		// Likewise the lights: a level's lights grow while it plays (a
		// spreading crystal brings its own).
		plainLights.reserve(InitialLightListCapacity);
		combinedLightList.reserve(InitialLightListCapacity);
		if (components && components->assetHandler)
		{
			// Null when the cache is of another type, which skips the picture loading further
			// down.
			textureHandler = dynamic_cast<TextureHandler*>(components->assetHandler->GetTextureCache());
			characterHandler = std::make_unique<RigidCharacterHandler>(*components->assetHandler);
		}
		if (!loadTexture_ && textureHandler)
			loadTexture_ = [handler = textureHandler](const_string_range name) { return handler->LoadTexture(name); };

		// The switches without a reader ("showObjectBBs", "showDecalBBs",
		// "hideFow", "showParticleBBs", "showDrawCounts",
		// "showTileCoordinates", "showTextureTree") are declared for a debug
		// front end and read as off.
		for (const char* name : {"hideDecals", "showObjectBBs", "showDecalBBs", "hideLights", "showLights", "hideFow",
				 "hideTiles", "hideFringes", "showFringeUpdates", "hideParticles", "hideCombined", "oldCombineLights",
				 "debugCombineLights", "showParticleInfo", "showParticleBBs", "showDrawCounts",
				 "showTileCoordinates", "hideBg", "hideDropShadows", "showTextureTree", "hideAO", "disableDepthPass",
				 "showDepthTexture", "hideHealthBars"})
			(void)DebugSwitchKey(DebugSwitchKey::Toggle, name, "visualizer");
		// Of these only "hide" has a reader.
		for (const char* name :
			{"bones", "locators", "polygons", "bounds", "parts", "+names", "+attachments", "assetname", "hide"})
			(void)DebugSwitchKey(DebugSwitchKey::Toggle, name, "rigid char");
		// Read once now, because the handler connected below runs only when a setting changes.
		occlusionAllowed = SettingOn("Visualizer.EnableAO");
		// Whichever setting changed, the switch is read again.
		if (SettingsHandler* settings = SettingsHandler::Instance())
			connections_.push_back(settings->OnSettingChanged.Connect(
				[this](const std::string&, const Variant&, const Variant&) {
					occlusionAllowed = SettingOn("Visualizer.EnableAO");
				}));
		// The event may come before EnterLevel; UpdateFringeMap returns early while there is no
		// map.
		connections_.push_back(
			GameEvents::OverlayTilesChangedEvent.Connect([this](const iRect& tiles) { UpdateFringeMap(tiles); }));
		if (world)
		{
			EntitySystem& entities = world->levelState.entitySystem;
			// A component type that was not registered has an index outside the slots, and asking
			// for its slot would go out of range.
			const auto registered = [&entities](int32_t index) {
				return index >= 0 && index < entities.GetSlotCount();
			};
			if (registered(CombineComponent::ComponentTypeIndex))
			{
				connections_.push_back(entities.GetSlot<CombineComponent>().added.Connect(
					CastedEntityEvent<CombineComponent>::Call(*this, &VisualizerImpl::OnCombineComponentAdded)));
				connections_.push_back(entities.GetSlot<CombineComponent>().removed.Connect(
					CastedEntityEvent<CombineComponent>::Call(*this, &VisualizerImpl::OnCombineComponentRemoved)));
			}
			if (registered(RopeComponent::ComponentTypeIndex))
				connections_.push_back(entities.GetSlot<RopeComponent>().added.Connect(
					CastedEntityEvent<RopeComponent>::Call(*this, &VisualizerImpl::OnRopeComponentAdded)));
			if (registered(TextureOverlayComponent::ComponentTypeIndex))
				connections_.push_back(entities.GetSlot<TextureOverlayComponent>().added.Connect(
					CastedEntityEvent<TextureOverlayComponent>::Call(
						*this, &VisualizerImpl::OnTextureOverlayComponentAdded)));
		}

		if (textureHandler)
		{
			lightTileTexture = textureHandler->LoadTexture("Textures/Lights/lighttile7a");
			// Lights find their pictures among those loaded, and the level's
			// entities are bound after this.
			LoadLightTextures();
			// Pictures vein_1 to vein_6 land at indices 0 to 5, from which DrawVeins picks by
			// hash.
			for (int i = 1; i <= 6; ++i)
			{
				// The reference holds only until the next emplace_back may move the elements, so
				// the entry is filled straight away.
				TileCoords& vein = veinTextures.emplace_back();
				LoadTileCoords(vein, "Textures/TileVeins/vein_" + std::to_string(i), *textureHandler);
			}
			for (const EntityDefinition& entity : DefinitionTable<EntityDefinition>::Instance())
				for (const ComponentRecord& record : entity.records)
				{
					// The type index is what makes the static_cast below valid; records of other
					// types must not get past this line.
					if (record.type != EmbeddedComponent::ComponentTypeIndex || !record.definition)
						continue;
					const auto& embedded = static_cast<const EmbeddedComponentDefinition&>(*record.definition);
					// Entities of other special types get no picture of their own here, so
					// DrawVeins falls back to one of the numbered veins for them.
					const bool shown = embedded.specialType == SpecialEmbeddedType::None ||
						embedded.specialType == SpecialEmbeddedType::Resource;
					// Keyed by the entity's name, as DrawVeins looks it up with the name found in
					// the level's tile table.
					if (shown && !embedded.texture.empty())
						LoadTileCoords(embeddedTextures[entity.name], embedded.texture.c_str(), *textureHandler);
				}
			if (const Constants* constants = Constants::Current)
			{
				// An empty name leaves the coordinates without a texture, and DrawHealthBars then
				// draws no bars at all.
				const auto load = [this](TileCoords& coords, const mapped_const_string_ref& name) {
					if (!name.empty())
						LoadTileCoords(coords, std::string(name.c_str()), *textureHandler);
				};
				load(healthBarFrame, constants->enemyHealthBar.backTexture);
				load(healthBarFill, constants->enemyHealthBar.fillTexture);
			}
		}
		// Must stay last: placing the level's items uses the texture loader, the character handler
		// and the world set above.
		SetUpLevel();
	}

	VisualizerImpl::~VisualizerImpl() = default;

	// Collects the distinct picture names and loads them once. Needs textureHandler, which the
	// constructor has tested before the call.
	void VisualizerImpl::LoadLightTextures()
	{
		// The default picture goes first, so it keeps index 0 whatever the definitions name.
		std::vector<mapped_const_string_ref> names{LightComponentDefinition::DefaultTexture()};
		for (const EntityDefinition& entity : DefinitionTable<EntityDefinition>::Instance())
			for (const ComponentRecord& record : entity.records)
				if (record.type == LightComponent::ComponentTypeIndex && record.definition)
				{
					const auto& light = static_cast<const LightComponentDefinition&>(*record.definition);
					// A linear search keeps the names in the order they are found and drops
					// repeats.
					if (!light.texture.empty() && std::find(names.begin(), names.end(), light.texture) == names.end())
						names.push_back(light.texture);
				}
		lightTextures.clear();
		for (const mapped_const_string_ref& name : names)
			lightTextures.push_back(textureHandler->LoadTexture(const_string_range(name.c_str())));
	}

	// Builds the level's layers, decals, characters and effects. The trees come last because they
	// hold addresses and indices of elements of decals and placedCharacters, which must have
	// stopped growing by then.
	void VisualizerImpl::SetUpLevel()
	{
		if (!world)
			return;
		LoadEnvironments();
		// Starts inside out, so that the first decal sets all four edges through min and max.
		decalBox_[0] = decalBox_[1] = Infinity;
		decalBox_[2] = decalBox_[3] = -Infinity;
		const LevelState& level = world->levelState;
		const auto& tileLayers = level.level.layers;
		layers.resize(tileLayers.size());
		for (size_t i = 0; i < tileLayers.size(); ++i)
		{
			auto record = std::make_shared<VisualTileMapLayer>();
			record->layer = tileLayers[i].get();
			record->layerIndex = static_cast<int32_t>(i);
			record->isActive = static_cast<int32_t>(i) == level.level.foregroundIndex;
			// Only the foreground layer follows the level's flag grid. The null pointer on the
			// others makes DrawTileLayer skip the test for dug and hidden tiles.
			record->tileFlags = record->isActive ? &level.tileFlags : nullptr;
			// Layers with the same tileset share one list. The records keep it alive, as the cache
			// itself holds only weak pointers.
			if (record->layer && record->layer->tileset)
				record->visual = GetRepeatableTileCoords(record->layer->tileset);
			if (record->layer)
			{
				deepestDepth = std::max(deepestDepth, record->layer->depth);
				PlacePatchItems(*record->layer);
			}
			layers[i] = std::move(record);
		}
		const int32_t active = level.level.foregroundIndex;
		// UpdateFringeMap checks each tile's fringe number against this list, so it has to be
		// taken before the map is built.
		if (active >= 0 && static_cast<size_t>(active) < tileLayers.size() && tileLayers[size_t(active)] &&
			tileLayers[size_t(active)]->tileset)
			fringeSets = tileLayers[size_t(active)]->tileset->fringes;

		if (!decals.empty())
		{
			// The tree covers exactly the box gathered while placing. A level without decals has
			// no tree, and GatherProps tests for that.
			decalTree = std::make_unique<DecalTree>(
				fpRect{decalBox_[0], decalBox_[1], decalBox_[2] - decalBox_[0], decalBox_[3] - decalBox_[1]}, 256.0f);
			// The tree stores the address of each element: from here on decals must not grow or be
			// reordered.
			for (PlacedDecal& decal : decals)
				decalTree->Insert(&decal, decal.bounds);
		}
		if (!placedCharacters.empty())
			BuildCharacterTree();
	}

	// Turns the visual items of the patches behind a layer into decals, characters and effects.
	// Item positions are relative to the patch, whose own position is given in tiles.
	void VisualizerImpl::PlacePatchItems(const TilemapLayer& layer)
	{
		for (const LayerSource& source : layer.sources)
		{
			if (!source.layer)
				continue;
			const Patchset::Layer& patch = *source.layer;
			const std::vector<Patchset::VisualEntity>& items = patch.visualEntities;
			if (items.empty())
				continue;
			// Sets how far the tree queries widen the view before each item is tested at its own
			// depth.
			deepestItemDepth = std::max(deepestItemDepth, layer.depth);
			// A patch of order 2 gets the base -2000 - 2 * 22000 = -46000, and its item with id 5
			// the priority -45995. A higher order is drawn earlier at equal depth.
			const int32_t tierBase = PropPriority - patch.order * TierPriorityStep;
			// From tiles to world units: a patch at tile 3 starts at 360.
			const fpVector2 origin{
				static_cast<float>(source.position.x) * TileSize, static_cast<float>(source.position.y) * TileSize};
			const auto count = [&items](int32_t kind) {
				return static_cast<size_t>(std::count_if(
					items.begin(), items.end(), [kind](const Patchset::VisualEntity& item) { return item.kind == kind; }));
			};
			// The patch's own counts, as the level's patches are mostly alike.
			decals.reserve(count(Patchset::VisualTexture));
			placedCharacters.reserve(count(Patchset::VisualRigidCharacter));
			for (const Patchset::VisualEntity& item : items)
			{
				const fpVector2 at{origin.x + item.position.x, origin.y + item.position.y};
				switch (item.kind)
				{
				case Patchset::VisualTexture: {
					// Without a loader the texture is empty, and MakePlacedDecal then refuses the
					// item.
					const Texture texture = loadTexture_ ? loadTexture_(const_string_range(item.asset.c_str())) : Texture();
					PlacedDecal decal;
					if (!MakePlacedDecal(item, origin, patch.depth, tierBase, texture, decal))
						break;
					// Grown only for decals that are kept, so refused items do not stretch the
					// tree's area.
					decalBox_[0] = std::min(decalBox_[0], decal.bounds.x);
					decalBox_[1] = std::min(decalBox_[1], decal.bounds.y);
					decalBox_[2] = std::max(decalBox_[2], decal.bounds.Right());
					decalBox_[3] = std::max(decalBox_[3], decal.bounds.Bottom());
					decals.push_back(std::move(decal));
					break;
				}
				case Patchset::VisualRigidCharacter:
					PlaceCharacter(item, at, patch.depth, item.id + tierBase);
					break;
				case Patchset::VisualParticleEffect:
					PlaceEffect(item, at, patch.depth);
					break;
				// Items of other kinds are passed over.
				default:
					break;
				}
			}
		}
	}

	// Works out the four corners in world space once, so drawing a decal is no more than copying
	// vertices. Returns false and leaves the decal untouched when the texture has no physical
	// picture.
	bool VisualizerImpl::MakePlacedDecal(const Patchset::VisualEntity& item, const fpVector2& origin, float depth,
		int32_t tierBase, const Texture& texture, PlacedDecal& decal)
	{
		const PhysicalTexture* physical = texture.physical.get();
		if (!physical)
			return false;
		const fpVector2 p{origin.x + item.position.x, origin.y + item.position.y};
		// An unrotated item keeps exactly 1 and 0, which saves the trigonometry and its rounding.
		float c = 1.0f;
		float s = 0.0f;
		if (item.rotation != 0.0f)
		{
			c = std::cos(item.rotation);
			s = std::sin(item.rotation);
		}
		const float w = texture.region.width;
		const float h = texture.region.height;
		const float pw = physical->size.x;
		const float ph = physical->size.y;
		// Texture coordinates are shares of the whole physical texture; a size of 0 gives 0
		// instead of a division by zero.
		const float u0 = pw > 0.0f ? texture.region.x / pw : 0.0f;
		const float u1 = pw > 0.0f ? (texture.region.x + w) / pw : 0.0f;
		const float v0 = ph > 0.0f ? texture.region.y / ph : 0.0f;
		const float v1 = ph > 0.0f ? (texture.region.y + h) / ph : 0.0f;
		Color32 colour = item.color;
		// Premultiplies by alpha: red 200 at alpha 128 becomes 200 * 128 / 255 = 100. The product
		// is computed as int, so it does not wrap in a byte.
		colour.r = static_cast<uint8_t>(colour.r * colour.a / 255);
		colour.g = static_cast<uint8_t>(colour.g * colour.a / 255);
		colour.b = static_cast<uint8_t>(colour.b * colour.a / 255);
		// Top left, bottom left, top right, bottom right, each with its texture coordinates: the
		// same vertex order that DrawTileLayer writes.
		const float corners[4][4] = {{0.0f, 0.0f, u0, v0}, {0.0f, h, u0, v1}, {w, 0.0f, u1, v0}, {w, h, u1, v1}};
		float box[4] = {Infinity, Infinity, -Infinity, -Infinity};
		for (int i = 0; i < 4; ++i)
		{
			// Pivot to the origin, scaled, turned, then put in place.
			const float x = (corners[i][0] - item.pivot.x) * item.scale.x;
			const float y = (corners[i][1] - item.pivot.y) * item.scale.y;
			CommonBatchVertexFormat& vertex = decal.vertices[i];
			// A quarter turn has c = 0 and s = 1, which takes (x, y) to (-y, x) before the
			// position is added.
			vertex.x = c * x - s * y + p.x;
			vertex.y = s * x + c * y + p.y;
			// All four corners share the depth; GatherProps reads it back from the first one.
			vertex.z = depth;
			vertex.colour = colour;
			vertex.u = corners[i][2];
			vertex.v = corners[i][3];
			box[0] = std::min(box[0], vertex.x);
			box[1] = std::min(box[1], vertex.y);
			box[2] = std::max(box[2], vertex.x);
			box[3] = std::max(box[3], vertex.y);
		}
		decal.texture = texture;
		// The box is taken from the turned corners, so culling stays right for rotated decals.
		decal.bounds = {box[0], box[1], box[2] - box[0], box[3] - box[1]};
		decal.priority = item.id + tierBase;
		return true;
	}

	// Creates and poses one character of a patch. Without a handler, or when the asset yields no
	// character, nothing is placed.
	void VisualizerImpl::PlaceCharacter(
		const Patchset::VisualEntity& item, const fpVector2& at, float depth, int32_t priority)
	{
		if (!characterHandler)
			return;
		std::shared_ptr<HandledRigidCharacter> character = characterHandler->CreateCharacter(item.asset);
		if (!character)
			return;
		// The depth goes into z, which the update and the gathering later use to widen the view
		// for this character.
		character->position = {at.x, at.y, depth};
		character->scale = item.scale;
		character->angle = item.rotation;
		// Bytes become floats from 0 to 1; unlike a decal's colour, this one is not multiplied by
		// alpha here.
		character->colour = {item.color.r / 255.0f, item.color.g / 255.0f, item.color.b / 255.0f,
			item.color.a / 255.0f};
		const auto& definition = character->GetDefinition();
		// An animation starts only when the definition has some, the item names one and the
		// character has a player for it.
		if (definition && !definition->animations.empty() && !item.animation.empty() && character->animation)
		{
			CharacterAnimation::PlayParameters play;
			play.animation = item.animation;
			play.mode = CharacterAnimation::Loop;
			play.speed = item.timeScale;
			character->animation->Play(play);
		}
		// A step of zero time, made after placement and animation are set and before the bounds
		// are read below.
		character->Update(0.0f);
		// The proxy stays -1 until BuildCharacterTree assigns one.
		placedCharacters.push_back({character, character->GetBounds(RigidCharacter::OwnParts), priority, -1});
	}

	// Asks the level's particle handler for the effect and places it; without a handler, or when
	// no effect comes back, the item is dropped. The world must be set, as SetUpLevel has made
	// sure.
	void VisualizerImpl::PlaceEffect(const Patchset::VisualEntity& item, const fpVector2& at, float depth)
	{
		WorldParticleHandler* particles = world->levelState.particles.get();
		if (!particles)
			return;
		ParticleEffectRequest request;
		request.name = item.asset;
		request.standAlone = true;
		const std::shared_ptr<ParticleEffect> effect = particles->CreateEffect(request);
		if (!effect)
			return;
		effect->SetPosition(at);
		effect->SetDepth(depth);
		effect->SetRotation(item.rotation);
		// Only the size of the x scale is used. Its sign, together with that of y, goes into the
		// mirroring below.
		effect->SetScale(std::fabs(item.scale.x));
		effect->SetTint(item.color);
		// Mirrored along one axis only: along both is a half turn.
		effect->SetMirrored((item.scale.x < 0.0f) != (item.scale.y < 0.0f));
		effect->SetDirection({0.0f, 1.0f});
	}

	// Leaves carry indices into placedCharacters, so the vector's order must not change once the
	// tree exists.
	void VisualizerImpl::BuildCharacterTree()
	{
		characterTree = std::make_unique<b2DynamicTree>();
		for (size_t i = 0; i < placedCharacters.size(); ++i)
			// The tree widens each leaf by its own margin.
			placedCharacters[i].proxy = characterTree->CreateProxy(
				TileBox(placedCharacters[i].bounds), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
		// Rebuilding is costly but gives a well-balanced tree, and it leaves the proxy numbers
		// valid. It is done once, after the last insertion.
		characterTree->RebuildBottomUp();
	}

	// Advances the characters near the view and stands still for the rest, which saves time in
	// large levels. Must run after the view is set and before GatherProps, which culls with the
	// bounds stored here.
	void VisualizerImpl::UpdatePlacedCharacters(float dt)
	{
		if (!characterTree)
			return;
		characterHits_.clear();
		TreeHits hits{characterTree.get(), &characterHits_};
		// One query at the deepest item depth finds the candidates; each is then tested with the
		// narrower margin of its own depth.
		characterTree->Query(&hits, TileBox(VisibleAt(view, deepestItemDepth)));
		for (const int32_t index : characterHits_)
		{
			PlacedCharacter& placed = placedCharacters[size_t(index)];
			HandledRigidCharacter* character = placed.character.get();
			if (!character)
				continue;
			const fpRect seen = VisibleAt(view, character->position.z);
			const fpRect& b = placed.bounds;
			const bool visible = seen.x + seen.width > b.x && seen.y + seen.height > b.y && seen.x < b.Right() &&
				seen.y < b.Bottom();
			// Lights on its locators reach into the view from outside it.
			if (!visible && !(character->typeTag == HandledRigidCharacterTag && character->hasLightEffects))
				continue;
			character->Update(dt);
			// Falls back to a point at the character's position when the handler reports no
			// extent.
			fpRect bounds{character->position.x, character->position.y, 0.0f, 0.0f};
			if (characterHandler)
			{
				characterHandler->UpdateEffects(*character, {0.0f, 0.0f}, dt, false);
				const ParticleEffect::Bounds box = characterHandler->ComputeBounds(*character, ~0u, false);
				// A minimum still at infinity means nothing was added to the box, and its width
				// would then be meaningless.
				if (box.minX != Infinity)
					bounds = {box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY};
			}
			else
				bounds = character->GetBounds(~0u);
			// An animated character changes its outline, so both the stored bounds and the tree's
			// leaf follow it.
			placed.bounds = bounds;
			// The hits were collected beforehand, so moving leaves inside this loop does not
			// disturb a running query.
			characterTree->MoveProxy(placed.proxy, TileBox(bounds), b2Vec2(0.0f, 0.0f));
		}
	}

	// Loads one entry for each environment the level names, in the same order: the indices in the
	// level's environment state point into this list.
	void VisualizerImpl::LoadEnvironments()
	{
		const LevelDefinition* level = world->levelState.currentLevel;
		if (!level)
			return;
		const DefinitionTable<EnvironmentDefinition>& table = DefinitionTable<EnvironmentDefinition>::Instance();
		environments.reserve(level->environments.size());
		for (const LevelDefinition::EnvironmentEntry& entry : level->environments)
			LoadEnvironment(table.Get(entry.name));
	}

	// Keeps the pictures of an environment's backdrops. The entry is appended even when no picture
	// loads, so that the later environments keep their indices.
	void VisualizerImpl::LoadEnvironment(const EnvironmentDefinition& definition)
	{
		LoadedEnvironment& loaded = environments.emplace_back();
		loaded.definition = &definition;
		if (!loadTexture_)
			return;
		for (const EnvironmentDefinition::Backdrop& backdrop : definition.backdrops)
		{
			// The low-quality pictures stand in for the others elsewhere.
			if (backdrop.texture.empty() || backdrop.quality == BackdropQuality::Low)
				continue;
			// Without texels per world unit the window into the picture has no
			// size.
			if (!(backdrop.scale.x > 0.0f) || !(backdrop.scale.y > 0.0f))
			{
				// The negated comparison above also catches a scale that is not a number.
				VEK_LOG_WARNING("Backdrop " << backdrop.texture << " of environment " << definition.name.c_str()
											<< " has a Scale of 0 or less; it is not drawn");
				continue;
			}
			// Loaded before the entry is added, so a backdrop without a picture takes no place in
			// the list and does not deepen deepestDepth.
			Texture texture = loadTexture_(backdrop.texture);
			if (!texture.physical)
				continue;
			// The address of the backdrop inside its definition is kept, so the definition must
			// stay in place while the level runs.
			loaded.backdropLayers.push_back({std::move(texture), &backdrop});
			deepestDepth = std::max(deepestDepth, backdrop.depth);
		}
	}

	// The environment in force, or null without a world or when the index lies outside the loaded
	// list. The pointer leads into the vector and holds until that grows.
	const LoadedEnvironment* VisualizerImpl::GetEnvironmentA() const
	{
		const int32_t index = world ? world->levelState.environmentState.current : -1;
		return index >= 0 && static_cast<size_t>(index) < environments.size() ? &environments[size_t(index)] : nullptr;
	}

	// The environment being blended in. Null means there is no blend, and callers then use the
	// first environment alone.
	const LoadedEnvironment* VisualizerImpl::GetEnvironmentB() const
	{
		const int32_t index = world ? world->levelState.environmentState.partner : -1;
		return index >= 0 && static_cast<size_t>(index) < environments.size() ? &environments[size_t(index)] : nullptr;
	}

	// Never null for the caller: without a current environment the table's fallback definition
	// supplies the values.
	const EnvironmentDefinition& VisualizerImpl::GetEnvironmentADefinition() const
	{
		const LoadedEnvironment* a = GetEnvironmentA();
		return a ? *a->definition : DefinitionTable<EnvironmentDefinition>::GetFallback();
	}

	// Slices a tileset's pictures once and shares the result. The cache holds weak pointers, so
	// the list goes away with the last layer that uses it and is made again on the next request.
	std::shared_ptr<RepeatableTileCoordsList> VisualizerImpl::GetRepeatableTileCoords(
		const std::shared_ptr<Tileset>& tileset)
	{
		if (!tileset)
			return nullptr;
		// The first request for a tileset creates an empty weak pointer here, which locks to null
		// and so leads on to the slicing.
		std::weak_ptr<RepeatableTileCoordsList>& cached = tileCoordsCache_[tileset.get()];
		if (std::shared_ptr<RepeatableTileCoordsList> list = cached.lock())
			return list;
		auto list = std::make_shared<RepeatableTileCoordsList>();
		list->entries.reserve(tileset->tiles.size());
		// Tiles are sliced in order even without a texture handler, because DrawTileLayer finds
		// entries by tile id.
		for (const TilesetTile& tile : tileset->tiles)
		{
			if (textureHandler)
				SliceTileTexture(*list, tile.file, *textureHandler);
			else
				SliceTileTexture(*list, tile.file, Texture());
		}
		cached = list;
		return list;
	}

	// Second stage of the setup. The fringe map comes first because it needs no graphics context;
	// the members made after the context test stay null without one, and the frame code checks for
	// that.
	void VisualizerImpl::EnterLevel()
	{
		BuildFringeMap();
		// Without a context (the game run with no window) there is nothing to
		// draw with, and the effects' programs cannot be made.
		if (!GetGraphicsContextInfo().available)
			return;
		lightOverlay = std::make_unique<LightOverlayEffect2>();

		const std::vector<Color32> texels = MakeNoiseTexels();
		TextureSampling repeat;
		repeat.filter = 0;
		repeat.mipmaps = 0;
		// The small picture repeats, so it can cover a target larger than its 64 texels a side.
		repeat.repeatU = 1;
		repeat.repeatV = 1;
		noiseTexture = PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {NoiseSize, NoiseSize}, repeat, 0,
			texels.data());
		TextureSampling clamp;
		clamp.filter = 1;
		clamp.mipmaps = 0;
		clamp.repeatU = 0;
		clamp.repeatV = 0;
		depthTarget = RenderTarget::Create(clamp, TextureFormat::RGBA8, 0, DepthTargetWidth, DepthTargetHeight);

		depthWriteEffect = std::make_unique<LightOverlayEffect2WriteDepth>();
		occlusionEffect = std::make_unique<LightOverlayEffect2AO>();
		// The effect is given the texture names here, so the target and the noise picture have to
		// exist already. A missing one is passed as 0.
		occlusionEffect->depthTexture = GLNameOf(depthTarget.get());
		occlusionEffect->rotationTexture = noiseTexture ? noiseTexture->glName : 0;
	}

	std::vector<Color32> VisualizerImpl::MakeNoiseTexels()
	{
		// Two multiply-with-carry generators from fixed seeds: the same
		// rotations in every run and level.
		uint32_t a = 362436069u;
		uint32_t b = 521288629u;
		std::vector<Color32> texels(size_t(NoiseSize) * NoiseSize);
		for (Color32& texel : texels)
		{
			// The low half is multiplied and the high half added as carry. At most this gives
			// 36969 * 65535 + 65535, which still fits in 32 bits.
			a = 36969u * (a & 0xFFFFu) + (a >> 16);
			b = 18000u * (b & 0xFFFFu) + (b >> 16);
			const uint32_t u = (a << 16) + b;
			// The first factor is 1 / 2^32 and brings the number to the range 0 to 1; the second
			// stretches that to a quarter turn.
			const float angle = static_cast<float>(u) * 2.3283064e-10f * 1.5707964f;
			// Cosine and sine of a quarter turn lie between 0 and 1, so the bytes run from 127 to
			// 255. Angle 0 gives red 255 and green 127.
			texel.r = static_cast<uint8_t>(static_cast<int32_t>(std::cos(angle) * 127.5f + 127.5f));
			texel.g = static_cast<uint8_t>(static_cast<int32_t>(std::sin(angle) * 127.5f + 127.5f));
			texel.b = 0;
			texel.a = 0;
		}
		return texels;
	}

	// The foreground layer, or null when the level's index is out of range. The stored pointer
	// itself may also be null.
	const TilemapLayer* VisualizerImpl::FindActiveLayer(const LevelState& level)
	{
		const int32_t active = level.level.foregroundIndex;
		if (active < 0 || static_cast<size_t>(active) >= level.level.layers.size())
			return nullptr;
		return level.level.layers[size_t(active)].get();
	}

	// Allocates one byte for each tile of the foreground layer and fills the map through
	// UpdateFringeMap. Afterwards it notes which fringes belong to the filler tiles that show
	// outside the level and in hidden areas.
	void VisualizerImpl::BuildFringeMap()
	{
		if (!world)
			return;
		const TilemapLayer* active = FindActiveLayer(world->levelState);
		if (!active)
			return;
		const TilemapLayer& layer = *active;
		// A negative size counts as 0, which keeps the allocation below from a huge unsigned
		// product.
		fringeMapWidth = std::max(layer.width, 0);
		fringeMapHeight = std::max(layer.height, 0);
		fringeMap = std::make_unique<uint8_t[]>(size_t(fringeMapWidth) * size_t(fringeMapHeight));
		// Only after the map and its size are set: the update returns without doing anything when
		// either does not match the layer.
		UpdateFringeMap({0, 0, fringeMapWidth, fringeMapHeight});

		const Tileset* tileset = layer.tileset.get();
		// Yields -1, meaning no fringe, for a tile number outside the tileset or when there is no
		// tileset.
		const auto fringeOf = [tileset](int32_t tile) {
			return tileset && tile >= 0 && static_cast<size_t>(tile) < tileset->tiles.size()
				? tileset->tiles[size_t(tile)].fringe
				: -1;
		};
		fillerFringe = fringeOf(layer.filler);
		const LevelDefinition* definition = world->levelState.currentLevel;
		if (definition)
		{
			cameraClamp = definition->cameraClamp;
			if (!definition->hiddenFiller.empty())
			{
				int32_t index = 0;
				// An unknown name leaves hiddenFillerTile at its earlier value and is only logged.
				if (tileset && tileset->FindTile(definition->hiddenFiller, index))
					hiddenFillerTile = index;
				else
					VEK_LOG_WARNING("Level " << definition->name.c_str() << " has missing HiddenFiller tile "
											 << definition->hiddenFiller.c_str());
			}
		}
		// Has to follow the name lookup, which may have changed the tile.
		hiddenFillerFringe = fringeOf(hiddenFillerTile);
	}

	// Works out the fringe entries again for a rectangle of tiles given in the layer's own
	// coordinates. Called for the whole map when the level is entered and for the changed part on
	// each overlay event.
	void VisualizerImpl::UpdateFringeMap(const iRect& tiles)
	{
		if (!fringeMap || !world)
			return;
		const LevelState& level = world->levelState;
		const TilemapLayer* layer = FindActiveLayer(level);
		// A layer whose size no longer matches the map would be indexed with the wrong row length,
		// so nothing is written.
		if (!layer || !layer->cells || layer->width != fringeMapWidth || layer->height != fringeMapHeight)
			return;
		// The overlay names tiles of this layer; anything beyond it has no entry.
		const iRect r = iRect::Intersect(tiles, {0, 0, fringeMapWidth, fringeMapHeight});
		const Tileset* tileset = layer->tileset.get();
		const size_t setCount = fringeSets.size();
		for (int32_t y = r.y; y < r.y + r.height; ++y)
			for (int32_t x = r.x; x < r.x + r.width; ++x)
			{
				const size_t i = size_t(x) + size_t(y) * size_t(fringeMapWidth);
				// Strips the vein and mirror bits; what remains is the tile's number in the
				// tileset.
				const size_t id = layer->cells[i] & CodeIndexMask;
				uint8_t entry = NoFringe;
				// A code beyond the tileset's tiles has neither solidity nor fringe.
				if (tileset && id < tileset->tiles.size())
				{
					const TilesetTile& type = tileset->tiles[id];
					// The flag grid counts tiles of the map, so the layer's own offset is added.
					const bool solid = (level.tileFlags.Get(layer->x + x, layer->y + y, 0) & FlagSolid) != 0;
					// A tile with a regeneration time keeps its entry even while it is dug out.
					if (solid || type.regenTime != 0.0f)
					{
						// The number must name an existing set and stay below NoFringe, because
						// the byte would otherwise read as an empty tile. Whatever fails the test
						// is marked MissingFringe.
						const int32_t f = type.fringe;
						entry = f >= 0 && static_cast<size_t>(f) < setCount && f < int32_t(NoFringe) &&
								fringeSets[size_t(f)]
							? static_cast<uint8_t>(f)
							: MissingFringe;
					}
				}
				fringeMap[i] = entry;
			}
	}

	// Does the frame's work before any view is drawn. The view comes first, then particles and
	// placed characters, which use it, then the environment's values, and only then the draw list
	// and the passes built on all of these.
	void VisualizerImpl::Prepare(float frameTime, float interpolation, GenericBatch* frameBatch)
	{
		// Time runs on even without a world.
		totalTime += frameTime;
		if (!world)
			return;
		const LevelState::CameraViews& views = world->levelState.cameraViews;
		const LevelState::CameraView& p = views.previousView;
		const LevelState::CameraView& c = views.currentView;
		const float t = interpolation;
		// Between the last two camera states: from 100 to 200 at t = 0.25 the view stands at 125.
		view.x = Lerp(p.origin.x, c.origin.x, t);
		view.y = Lerp(p.origin.y, c.origin.y, t);
		view.width = Lerp(p.size.x, c.size.x, t);
		view.height = Lerp(p.size.y, c.size.y, t);
		// In double, rounded once.
		const float fov = static_cast<float>(
			double(p.fieldOfView) + (double(c.fieldOfView) - double(p.fieldOfView)) * double(t));
		view.tanHalfFovY = std::tan(fov * 0.5f);
		// The horizontal angle follows from the view's own proportions, not from the window's. A
		// view without height gets 0 instead of a division by zero.
		view.tanHalfFovX = view.height > 0.0f ? view.tanHalfFovY * (view.width / view.height) : 0.0f;
		// The distance at which the view's height exactly fills the field of view: 1080 units at
		// 90 degrees give 540 / 1 = 540.
		view.eyeDistance = view.height * 0.5f / view.tanHalfFovY;
		// World units by which the visible area grows on each side for one unit of depth, as
		// VisibleAt applies it.
		view.parallaxX = 1.0f * view.tanHalfFovX;
		view.parallaxY = view.tanHalfFovY;

		frameValues.deltaTime = frameTime;
		frameValues.totalTime = totalTime;
		frameValues.view = {view.x, view.y, view.width, view.height};
		frameValues.parallaxX = view.parallaxX;
		frameValues.parallaxY = view.parallaxY;
		if (WorldParticleHandler* particles = world->levelState.particles.get())
		{
			const bool inCutscene = components && components->simulators && components->simulators->IsInCutscene();
			particles->UpdateVisible(view, frameValues, inCutscene);
			particles->RecycleSlots();
			particles->ActivatePending(frameValues);
		}

		// Asked for every frame, since the source may return another target or none. Both effects
		// take their texture name from this member.
		lightMap = getLightBuffer_ ? getLightBuffer_() : nullptr;
		if (lightOverlay)
			lightOverlay->overlayTexture = GLNameOf(lightMap);

		// Before the list is gathered, because that step culls with the bounds moved here.
		UpdatePlacedCharacters(frameTime);
		UpdateBloomParameters();
		UpdateOcclusionParameters();
		// Settled before the passes below and before the drawing, which both read it.
		lightingEnabled = !GetEnvironmentADefinition().disableLight && !VisualizerSwitches::hideLights;
		GatherDrawList(frameTime);

		// The off-screen passes draw before any view, through the frame's batch.
		DrawContext frame;
		// Marks drawing outside the views: MakeWorldProjection then uses the world view's
		// proportions instead of a view's.
		frame.viewIndex = -1;
		frame.interpolation = interpolation;
		frame.frameTime = frameTime;
		frame.quadBatch = frameBatch;
		depthPassRendered = false;
		// The occlusion effect reads the light map as well, so either of the two calls for the
		// pass.
		if (lightingEnabled || occlusionEnabled)
			RenderLightMap(frame);
		if (occlusionEnabled)
			RenderDepthPass(frame);
	}

	// Takes the current environment's bloom values and, during a transition, moves them towards
	// the partner's. The result is kept in members and also handed to the post processor when
	// there is one.
	void VisualizerImpl::UpdateBloomParameters()
	{
		BloomParameters bloom = GetEnvironmentADefinition().bloom;
		if (const LoadedEnvironment* b = GetEnvironmentB())
		{
			const BloomParameters& to = b->definition->bloom;
			// A power of 1 and a partner's 3 give 1.5 at a blend of 0.25.
			const float w = world->levelState.environmentState.blend;
			bloom.preThreshold = Lerp(bloom.preThreshold, to.preThreshold, w);
			bloom.power = Lerp(bloom.power, to.power, w);
			bloom.postThreshold = Lerp(bloom.postThreshold, to.postThreshold, w);
			bloom.blurSize = Lerp(bloom.blurSize, to.blurSize, w);
			bloom.sourceFactor = Lerp(bloom.sourceFactor, to.sourceFactor, w);
			bloom.sourceOverBurn = Lerp(bloom.sourceOverBurn, to.sourceOverBurn, w);
			bloom.targetConstantFactor = Lerp(bloom.targetConstantFactor, to.targetConstantFactor, w);
			bloom.targetInverseSourceFactor = Lerp(bloom.targetInverseSourceFactor, to.targetInverseSourceFactor, w);
		}
		bloomAllowed = true;
		bloomSettings = bloom;
		if (PostProcessor::Exists())
		{
			PostProcessor& post = PostProcessor::Instance();
			post.SetBloomAllowed(true);
			post.SetBloomSettings(bloom.preThreshold, bloom.power, bloom.postThreshold, bloom.blurSize,
				bloom.sourceFactor, bloom.sourceOverBurn, bloom.targetConstantFactor, bloom.targetInverseSourceFactor);
		}
	}

	// Fills the occlusion effect's settings from the environments and decides whether the effect
	// runs this frame. Uses lightMap, so it must come after that is fetched.
	void VisualizerImpl::UpdateOcclusionParameters()
	{
		// The effect is missing until EnterLevel has run with a graphics context, so this also
		// keeps the code below from a null pointer.
		if (!occlusionAllowed || VisualizerSwitches::hideAO || !occlusionEffect)
		{
			occlusionEnabled = false;
			return;
		}
		const EnvironmentDefinition& a = GetEnvironmentADefinition();
		// One array lets a single loop blend all six: entries 0 to 3 are the effect's settings, 4
		// and 5 the offset.
		float values[6] = {a.aoMaxOcclusionDistance, a.aoFalloffDistance, a.aoDarkeningFactor, a.aoKernelSize,
			a.aoOffset.x, a.aoOffset.y};
		if (const LoadedEnvironment* environmentB = GetEnvironmentB())
		{
			const EnvironmentDefinition& b = *environmentB->definition;
			const float to[6] = {b.aoMaxOcclusionDistance, b.aoFalloffDistance, b.aoDarkeningFactor, b.aoKernelSize,
				b.aoOffset.x, b.aoOffset.y};
			const float w = world->levelState.environmentState.blend;
			for (int i = 0; i < 6; ++i)
				values[i] = Lerp(values[i], to[i], w);
		}
		for (int i = 0; i < 4; ++i)
			occlusionEffect->aoSettings[i] = values[i];
		// The effect takes the offset turned round.
		occlusionEffect->aoTexel[0] = -values[4];
		occlusionEffect->aoTexel[1] = -values[5];
		occlusionEnabled = values[2] > MinDarkening;
		occlusionEffect->overlayTexture = GLNameOf(lightMap);
	}

	// The drawing order: deeper first, then lower priority, then kind, and within a kind what
	// groups well. DrawListSorter packs the same rules into its keys, so a change to one needs the
	// same change in the other.
	bool DrawItemLess(const DrawItem& a, const DrawItem& b)
	{
		if (a.depth != b.depth)
			return a.depth > b.depth;
		if (a.priority != b.priority)
			return a.priority < b.priority;
		if (a.kind != b.kind)
			return a.kind < b.kind;
		if (a.kind == DrawItemKind::ParticleEffect)
		{
			// Lit effects come before unlit ones, which keeps the number of batch changes down, as
			// the two need different run keys.
			const bool litA = (a.extra[0] & 0xFF) != 0;
			const bool litB = (b.extra[0] & 0xFF) != 0;
			if (litA != litB)
				return litA;
		}
		else if (a.kind == DrawItemKind::TextureSprite || a.kind == DrawItemKind::Sprite)
		{
			const PhysicalTexture* pa = a.object ? a.Get<Texture>()->physical.get() : nullptr;
			const PhysicalTexture* pb = b.object ? b.Get<Texture>()->physical.get() : nullptr;
			const uint32_t idA = pa ? pa->glName : 0;
			const uint32_t idB = pb ? pb->glName : 0;
			// Sorting by texture name brings sprites with the same picture together.
			if (pa != pb && idA != idB)
				return idA < idB;
		}
		// AddDrawItem numbers the items one by one, so this last step leaves no ties and the order
		// is the same from frame to frame.
		return a.sequence < b.sequence;
	}

	namespace
	{
		// Larger depths first: the float's bits turned into an unsigned
		// order, then reversed; -0 counts as 0, as the comparison has it.
		uint32_t DescendingDepth(float depth)
		{
			// Adding 0 turns -0 into +0; their bits differ and would otherwise sort apart.
			const uint32_t bits = std::bit_cast<uint32_t>(depth + 0.0f);
			// Negative floats grow in bits as they fall in value, so all their bits are flipped;
			// the others only get the top bit set. After the reversal depth 1.0 gives 0x407FFFFF
			// and depth 0 gives 0x7FFFFFFF, so the deeper one sorts first.
			const uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
			return ~ascending;
		}

		// The key bytes a pass may sort by: the sequence's four, then the
		// tie's eight and the order's eight.
		constexpr int32_t SortKeyBytes = 20;
	}

	// A radix sort from the least significant byte up, which puts the list in the order of
	// DrawItemLess without comparing items. The working arrays are members, so their storage is
	// used again in the next frame.
	void DrawListSorter::Sort(std::vector<DrawItem>& list)
	{
		keys_.resize(list.size());
		spare_.resize(list.size());
		for (std::size_t i = 0; i < list.size(); ++i)
		{
			const DrawItem& item = list[i];
			uint32_t within = 0;
			if (item.kind == DrawItemKind::ParticleEffect)
				within = (item.extra[0] & 0xFF) != 0 ? 0u : 1u;
			else if (item.kind == DrawItemKind::TextureSprite || item.kind == DrawItemKind::Sprite)
			{
				// One physical texture has one name: equal names fall through
				// to the sequence, as equal textures do.
				const PhysicalTexture* physical = item.object ? item.Get<Texture>()->physical.get() : nullptr;
				within = physical ? physical->glName : 0u;
			}
			Key& key = keys_[i];
			// The upper half carries the item's place in the list and takes no part in the order.
			// The lower half is the sequence with its sign bit flipped, so that signed numbers
			// compare rightly as unsigned ones.
			key.words[0] = uint64_t(i) << 32 | (uint32_t(item.sequence) ^ 0x80000000u);
			// The kind stands above the tie value, so textures or lit flags are compared only
			// within one kind.
			key.words[1] = uint64_t(static_cast<uint32_t>(item.kind)) << 32 | within;
			// The most significant word: depth over priority, the priority with its sign bit
			// flipped like the sequence.
			key.words[2] = uint64_t(DescendingDepth(item.depth)) << 32 | (uint32_t(item.priority) ^ 0x80000000u);
		}
		if (list.empty())
			return;
		// The bits in which some key differs from the first: a byte that all
		// keys share needs no pass.
		uint64_t differs[3] = {0, 0, 0};
		for (const Key& key : keys_)
			for (int32_t word = 0; word < 3; ++word)
				differs[word] |= key.words[word] ^ keys_[0].words[word];
		// Drops the list indices, which differ between items but say nothing about their order.
		differs[0] &= 0xFFFFFFFFu;
		std::array<uint32_t, 256> count;
		for (int32_t byte = 0; byte < SortKeyBytes; ++byte)
		{
			// Bytes 0 to 3 come from word 0, 4 to 11 from word 1 and 12 to 19 from word 2. Byte
			// 13, for instance, is word 2 shifted by 8.
			const int32_t word = byte < 4 ? 0 : (byte < 12 ? 1 : 2);
			const int32_t shift = 8 * (byte < 4 ? byte : (byte < 12 ? byte - 4 : byte - 12));
			if (((differs[word] >> shift) & 0xFF) == 0)
				continue;
			count.fill(0);
			for (const Key& key : keys_)
				++count[(key.words[word] >> shift) & 0xFF];
			// Turns the counts into start positions: counts of 3, 0 and 2 become 0, 3 and 3.
			uint32_t start = 0;
			for (uint32_t& slot : count)
				start += std::exchange(slot, start);
			// Walking forward keeps keys with equal bytes in their earlier order. Without that
			// stability a pass would undo the ones before it.
			for (const Key& key : keys_)
				spare_[count[(key.words[word] >> shift) & 0xFF]++] = key;
			// After the swap keys_ holds the newest order, which is also right when later passes
			// are skipped.
			keys_.swap(spare_);
		}
		sorted_.clear();
		// Items are copied once, at the end; the passes move only the smaller keys.
		for (const Key& key : keys_)
			sorted_.push_back(list[key.words[0] >> 32]);
		// The old list's storage stays behind in sorted_ for the next frame.
		list.swap(sorted_);
	}

	// The lit flag in the first extra word is read by the sorting, which puts lit effects first,
	// and by RunKeyOf, which leaves unlit ones without the light map.
	DrawItem MakeParticleEffectItem(ParticleEffect& effect, int32_t priority, const ParticleEffectDefinition& definition)
	{
		DrawItem item;
		item.kind = DrawItemKind::ParticleEffect;
		item.depth = effect.GetState().depth;
		item.priority = priority;
		item.object = &effect;
		item.extra[0] = definition.isLit ? 1u : 0u;
		return item;
	}

	// Keeps the addresses of the component's texture and transform, so the component must outlive
	// the frame's drawing. The origin travels as a share of the picture's size and is multiplied
	// out in DispatchDrawItem.
	DrawItem MakeTextureItem(TextureComponent& texture)
	{
		const TextureComponentDefinition& definition = DefinitionOf(texture);
		DrawItem item;
		item.kind = DrawItemKind::TextureSprite;
		item.depth = definition.depth;
		item.priority = definition.priority;
		item.object = &texture.texture;
		item.transform = &texture.transform;
		// The packed colour goes in word 1, where the depth prepass looks for a full alpha.
		item.extra[1] = Pack(texture.renderColor.ToPremultipliedColor32());
		item.SetFloat(2, definition.origin.x);
		item.SetFloat(3, definition.origin.y);
		return item;
	}

	// The flags of the tile under a world position, or 0 without a world or far outside.
	uint8_t VisualizerImpl::FlagsAt(float x, float y) const
	{
		// Floor, not truncation: x = -30 belongs to tile -1, while truncation would put it in tile
		// 0.
		const float tileX = std::floor(x / TileSize);
		const float tileY = std::floor(y / TileSize);
		// Far outside any level (or not a number) is outside the grid.
		constexpr float limit = 2147483520.0f;
		if (!world || !(std::fabs(tileX) < limit && std::fabs(tileY) < limit))
			return 0;
		return world->levelState.tileFlags.Get(static_cast<int32_t>(tileX), static_cast<int32_t>(tileY), 0);
	}

	// A position too far out for a tile index has no flags and so counts as not hidden.
	bool VisualizerImpl::IsHiddenAt(float x, float y) const { return (FlagsAt(x, y) & FlagsHidden) != 0; }

	// Appends an item and gives it its sequence number. For a rigid character it also adds the
	// effects on its locators, through AddParticleEffect, which comes back here for those that are
	// drawn.
	void VisualizerImpl::AddDrawItem(DrawItem item)
	{
		item.sequence = static_cast<int32_t>(drawList.size());
		drawList.push_back(item);
		// Particle items leave here, so the nested calls below never touch locatorEffects_ while
		// it is being walked.
		if (item.kind != DrawItemKind::RigidCharacter || !item.object || VisualizerSwitches::hideParticles)
			return;
		// The character's locator effects follow it in the list.
		locatorEffects_.clear();
		HandledRigidCharacter::CollectEffects(*item.Get<RigidCharacter>(), locatorEffects_);
		// GatherEntities stores the component's fog wish in this word; for placed characters it is
		// not set there.
		const bool ownerFog = (item.extra[0] & 0xFF) != 0;
		for (const LocatorEffect& effect : locatorEffects_)
			if (effect.first && effect.second)
				AddParticleEffect(*effect.first, *effect.second, ownerFog);
	}

	// Decides whether an effect is shown in the fog and where it goes: lights are collected in
	// lightEffects for the light pass, the others become draw items.
	void VisualizerImpl::AddParticleEffect(
		ParticleEffect& effect, const ParticleEffectDefinition& definition, bool ownerFog)
	{
		if (VisualizerSwitches::showParticleInfo && HasDebugDraw())
		{
			std::string label = definition.name.ToStdString();
			if (definition.isLight)
				label += " (light)";
			if (effect.AreEmittersStopped())
				label += " (disabled)";
			// Drawn until the next update but one, as the frames ask again.
			GetDebugDraw().AddText(effect.GetPosition(), label, 0.0f, Color32{255, 255, 255, 255});
		}
		// An effect is bound to the fog by its own definition, or by its owner if it is a light or
		// unlit. A lit effect of such an owner stays visible.
		const bool needsFog = definition.hideInFoW || (ownerFog && (definition.isLight || !definition.isLit));
		if (needsFog)
		{
			const fpVector2 at = effect.GetPosition();
			// Only the tile under the effect's position counts, not its whole extent.
			if ((FlagsAt(at.x, at.y) & FlagSeen) == 0)
				return;
		}
		if (definition.isLight)
		{
			lightEffects.push_back(&effect);
			return;
		}
		// A priority of 0 counts as not set, and the definition's ordering then chooses one. An
		// effect therefore cannot ask for 0 itself.
		int32_t priority = definition.customRenderingPriority;
		if (priority == 0)
			switch (definition.ordering)
			{
			case ParticleEffectDefinition::Ordering::Behind:
				priority = -1000000;
				break;
			case ParticleEffectDefinition::Ordering::Middle:
				priority = 500;
				break;
			default:
				priority = 1000000;
				break;
			}
		AddDrawItem(MakeParticleEffectItem(effect, priority, definition));
	}

	// Collects what the current view can show and sorts it. The order of the steps matters only
	// for ties, since the sequence number is the last thing compared.
	void VisualizerImpl::GatherDrawList(float dt)
	{
		drawList.clear();
		lightEffects.clear();
		characterCount = 0;
		particleCount = 0;
		if (!world)
			return;
		if (!VisualizerSwitches::hideBg)
			GatherBackdrops();
		if (!VisualizerSwitches::hideTiles)
			GatherTileLayers();
		GatherProps();
		GatherEntities(dt);
		if (!VisualizerSwitches::hideParticles)
			GatherParticles();
		sorter_.Sort(drawList);
		// The farthest backdrop is drawn opaque, over whatever is behind it.
		if (!drawList.empty() && drawList.front().kind == DrawItemKind::Backdrop)
		{
			// Word 0 is the blend mode that RunKeyOf passes on, word 1 the opacity for
			// DrawBackdropLayer.
			drawList.front().extra[0] = 0;
			drawList.front().SetFloat(1, 1.0f);
		}
	}

	// Crossfades the backdrops of two environments. A layer that both have at the same place stays
	// fully opaque; the others fade out or in with the blend.
	void VisualizerImpl::GatherBackdrops()
	{
		// Without environment A the table's fallback stands in, as it does
		// for the light and bloom values: it has no pictures of its own.
		static const LoadedEnvironment fallback{&DefinitionTable<EnvironmentDefinition>::GetFallback(), {}};
		const LoadedEnvironment& a = GetEnvironmentA() ? *GetEnvironmentA() : fallback;
		const LoadedEnvironment* b = GetEnvironmentB();
		const float w = world->levelState.environmentState.blend;
		const auto add = [this](const LoadedBackdropLayer& layer, float alpha) {
			DrawItem item;
			item.kind = DrawItemKind::Backdrop;
			item.depth = layer.backdrop ? layer.backdrop->depth : 0.0f;
			item.priority = BackdropPriority;
			// The cast only fits the item's untyped pointer; the layer is not changed through it.
			item.object = const_cast<LoadedBackdropLayer*>(&layer);
			item.extra[0] = 1;
			item.SetFloat(1, alpha);
			AddDrawItem(item);
		};
		const auto same = [](const LoadedBackdropLayer& x, const LoadedBackdropLayer& y) {
			return x.backdrop && y.backdrop && BackdropsEqual(*x.backdrop, *y.backdrop);
		};
		const std::vector<LoadedBackdropLayer>& layersA = a.backdropLayers;
		for (size_t i = 0; i < layersA.size(); ++i)
		{
			// Layers are compared place by place: the same backdrop at another index counts as
			// different. At a blend of 0.25 a layer found only in the first environment has
			// opacity 0.75.
			const bool shared = b && i < b->backdropLayers.size() && same(b->backdropLayers[i], layersA[i]);
			add(layersA[i], shared ? 1.0f : 1.0f - w);
		}
		if (!b)
			return;
		// What the partner shares was already added above at full opacity and must not be added
		// twice.
		for (size_t j = 0; j < b->backdropLayers.size(); ++j)
			if (!(j < layersA.size() && same(layersA[j], b->backdropLayers[j])))
				add(b->backdropLayers[j], w);
	}

	// An ordinary layer becomes one item; the active one becomes up to three, for tiles, fringes
	// and veins, which share the same record.
	void VisualizerImpl::GatherTileLayers()
	{
		for (const std::shared_ptr<VisualTileMapLayer>& record : layers)
		{
			if (!record || !record->layer || !record->layer->cells)
				continue;
			DrawItem item;
			item.depth = record->layer->depth;
			item.priority = record->priority;
			item.object = record.get();
			if (!record->isActive)
			{
				item.kind = DrawItemKind::Tiles;
				AddDrawItem(item);
				continue;
			}
			item.kind = DrawItemKind::ActiveTiles;
			AddDrawItem(item);
			if (!VisualizerSwitches::hideFringes)
			{
				item.kind = DrawItemKind::Fringes;
				AddDrawItem(item);
			}
			item.kind = DrawItemKind::Veins;
			// Changes the copy reused from the steps above, so the tiles and fringes already added
			// keep the lower priority.
			item.priority += VeinPriorityOffset;
			AddDrawItem(item);
		}
	}

	// Adds the placed decals and characters in view. The trees are asked once with the widest
	// reach, and every hit is tested again at its own depth.
	void VisualizerImpl::GatherProps()
	{
		// This switch leaves out the placed characters as well as the decals.
		if (VisualizerSwitches::hideDecals)
			return;
		const fpRect reach = VisibleAt(view, deepestItemDepth);
		if (decalTree)
		{
			decalHits_.clear();
			decalTree->Query(reach, decalHits_);
			for (PlacedDecal* decal : decalHits_)
			{
				const float z = decal->vertices[0].z;
				// The query returns whole cells and uses the deepest reach, so many hits fail this
				// closer test.
				if (!Meet(decal->bounds, VisibleAt(view, z)))
					continue;
				DrawItem item;
				item.kind = DrawItemKind::Decal;
				item.depth = z;
				item.priority = decal->priority;
				item.object = decal;
				AddDrawItem(item);
			}
		}
		if (characterTree && !RigidCharacterSwitches::hide)
		{
			characterHits_.clear();
			TreeHits hits{characterTree.get(), &characterHits_};
			characterTree->Query(&hits, TileBox(reach));
			for (const int32_t index : characterHits_)
			{
				PlacedCharacter& placed = placedCharacters[size_t(index)];
				if (!placed.character)
					continue;
				const float d = placed.character->position.z;
				if (!Meet(placed.bounds, VisibleAt(view, d)))
					continue;
				DrawItem item;
				item.kind = DrawItemKind::RigidCharacter;
				item.depth = d;
				item.priority = placed.priority;
				// The pointer is read back as RigidCharacter, so it has to be converted to that
				// base before its type is lost.
				item.object = static_cast<RigidCharacter*>(placed.character.get());
				AddDrawItem(item);
			}
		}
	}

	// Filters a single list of the level's entities by component type. The kinds differ in what
	// they are tested for: characters are culled and kept from the fog, for instance, while ropes
	// are added whenever they have a picture.
	void VisualizerImpl::GatherEntities(float dt)
	{
		LevelState& level = world->levelState;
		ComponentListHandle all = level.entitySystem.GetAll<Entity>();
		if (!RigidCharacterSwitches::hide)
		{
			const ComponentListHandle characters = ComponentList::Filter<RigidCharacterComponent>(all);
			for (const ComponentList::Entry& entry : *characters)
			{
				RigidCharacterComponent& r = entry.Get<RigidCharacterComponent>();
				if (r.hidden || !r.character || !r.owner)
					continue;
				const float d = r.character->position.z;
				// Culled with the view widened for the character's own depth, then checked against
				// the fog at its owner.
				if (!Meet(r.bounds, VisibleAt(view, d)) || level.IsTileFogged(*r.owner))
					continue;
				const int32_t priority = DefinitionOf(r).priority;
				// The shadow takes the character's priority and is left out together with a
				// character that is culled or fogged.
				if (DropShadowComponent* shadow = r.owner->GetComponentIfPresent<DropShadowComponent>();
					shadow && !VisualizerSwitches::hideDropShadows)
				{
					DrawItem item;
					item.kind = DrawItemKind::DropShadow;
					item.priority = priority;
					item.object = shadow;
					AddDrawItem(item);
				}
				DrawItem item;
				item.kind = DrawItemKind::RigidCharacter;
				item.depth = d;
				item.priority = priority;
				item.object = r.character.get();
				// Read by AddDrawItem, which passes it to the character's locator effects.
				item.extra[0] = r.hideLightInFoW ? 1u : 0u;
				AddDrawItem(item);
			}
		}
		if (!VisualizerSwitches::hideDropShadows)
		{
			// Shadows of entities without a character are neither culled nor
			// kept from the fog here.
			const ComponentListHandle shadows = ComponentList::Filter<DropShadowComponent>(all);
			for (const ComponentList::Entry& entry : *shadows)
			{
				DropShadowComponent& s = entry.Get<DropShadowComponent>();
				// Those shadows belong to the character loop; adding them here would draw them
				// twice.
				if (s.owner && s.owner->components.Test(RigidCharacterComponent::ComponentTypeIndex))
					continue;
				DrawItem item;
				item.kind = DrawItemKind::DropShadow;
				item.object = &s;
				AddDrawItem(item);
			}
		}
		{
			sortedTextures_.clear();
			const ComponentListHandle textures = ComponentList::Filter<TextureComponent>(all);
			for (const ComponentList::Entry& entry : *textures)
			{
				TextureComponent& t = entry.Get<TextureComponent>();
				if (t.texture.IsEmpty() || !t.owner || level.IsTileFogged(*t.owner))
					continue;
				// These wait aside until they are sorted by their owner's y. Their place in the
				// list then becomes the sequence number, which counts only among items equal in
				// depth, priority, kind and texture. Owners were tested above, so the comparison
				// may read them.
				if (DefinitionOf(t).sortVertically)
					sortedTextures_.push_back(&t);
				else
					AddDrawItem(MakeTextureItem(t));
			}
			// Lower on the screen is nearer: drawn later.
			std::sort(sortedTextures_.begin(), sortedTextures_.end(),
				[](const TextureComponent* x, const TextureComponent* y) {
					return x->owner->position.y > y->owner->position.y;
				});
			for (TextureComponent* t : sortedTextures_)
				AddDrawItem(MakeTextureItem(*t));
		}
		if (!VisualizerSwitches::hideCombined)
		{
			using Mode = CombineComponentDefinition::RenderingModeType;
			const fpRect seen = VisibleAt(view, 0.0f);
			const ComponentListHandle regions = ComponentList::Filter<CombineComponent>(all);
			for (const ComponentList::Entry& entry : *regions)
			{
				CombineComponent& c = entry.Get<CombineComponent>();
				if (c.texture.IsEmpty() || !c.owner)
					continue;
				const Entity& entity = *c.owner;
				const CombineComponentDefinition& definition = DefinitionOf(c);
				// An entity's bounds are relative to its position.
				fpRect r{entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
					entity.bounds.height};
				if (definition.renderingMode == Mode::Conveyor)
				{
					// The belt's rollers stand out by half the picture's height.
					const float h = c.texture.region.height;
					// With a picture 40 high the rectangle starts 20 earlier on both axes and
					// grows by 40 in width and height.
					r = {r.x - h * 0.5f, r.y - h * 0.5f, r.width + h, r.height + h};
				}
				if (!Meet(r, seen))
					continue;
				// One tile, the one under the centre, decides for the whole region. Regions that
				// override the tile flags are exempt.
				if (!c.overridesTileFlags && IsHiddenAt(r.x + r.width * 0.5f, r.y + r.height * 0.5f))
					continue;
				// Scrolled only while seen.
				if (definition.renderingMode == Mode::Liquid)
				{
					c.textureOffset.x -= definition.textureMovementSpeed.x * dt;
					c.textureOffset.y -= definition.textureMovementSpeed.y * dt;
				}
				else if (definition.renderingMode == Mode::Conveyor)
				{
					// The offset follows the belt's speed scaled by its ramp, so the picture slows
					// and stops with the belt.
					if (const ConveyorComponent* k = entity.GetComponentIfPresent<ConveyorComponent>())
						c.textureOffset.x += k->strengthRamp * DefinitionOf(*k).speed * dt;
				}
				DrawItem item;
				item.kind = DrawItemKind::CombinedRegion;
				item.priority = definition.renderingPriority;
				item.object = &c;
				AddDrawItem(item);
			}
		}
		{
			const ComponentListHandle ropes = ComponentList::Filter<RopeComponent>(all);
			for (const ComponentList::Entry& entry : *ropes)
			{
				RopeComponent& rope = entry.Get<RopeComponent>();
				// Ropes are not culled against the view.
				if (rope.texture.IsEmpty())
					continue;
				DrawItem item;
				item.kind = DrawItemKind::Rope;
				item.priority = DefinitionOf(rope).renderingPriority;
				item.object = &rope;
				AddDrawItem(item);
			}
		}
		{
			const ComponentListHandle overlays = ComponentList::Filter<TextureOverlayComponent>(all);
			for (const ComponentList::Entry& entry : *overlays)
			{
				TextureOverlayComponent& o = entry.Get<TextureOverlayComponent>();
				if (o.texture.IsEmpty() || !o.visible)
					continue;
				const TextureOverlayComponentDefinition& definition = DefinitionOf(o);
				DrawItem item;
				item.kind = DrawItemKind::TextureOverlay;
				item.depth = definition.depth;
				item.priority = definition.renderingPriority;
				item.object = &o;
				AddDrawItem(item);
			}
		}
	}

	// Adds the visible particle effects that fog and upgrades allow.
	void VisualizerImpl::GatherParticles()
	{
		WorldParticleHandler* particles = world->levelState.particles.get();
		if (!particles)
			return;
		// A reference to the handler's own list, which CollectVisible fills; it is emptied first
		// so that the last frame's entries do not return.
		std::vector<VisibleParticleEntry>& entries = particles->GetVisibleEntries();
		entries.clear();
		particles->CollectVisible(view);
		// Puts the entries in their given order before they get sequence numbers, so that ties do
		// not depend on how they were found.
		std::sort(entries.begin(), entries.end(),
			[](const VisibleParticleEntry& x, const VisibleParticleEntry& y) { return x.order < y.order; });
		const Persistent* persistent = world->persistent.get();
		for (const VisibleParticleEntry& entry : entries)
		{
			if (!entry.effect || !entry.definition)
				continue;
			if (!entry.skipFog)
			{
				const fpVector2 at = entry.effect->GetPosition();
				if (IsHiddenAt(at.x, at.y))
					continue;
			}
			const mapped_const_string_ref& upgrade = entry.definition->visibleFromUpgrade;
			// An effect tied to an upgrade stays hidden until the upgrade is owned, and also when
			// there is no persistent state to ask.
			if (!upgrade.empty() && !(persistent && persistent->upgrades.HasUpgrade(upgrade)))
				continue;
			AddParticleEffect(*entry.effect, *entry.definition, false);
		}
	}

	// The tiles of a layer that the view can show at the layer's depth, in the layer's own
	// coordinates, with the right and lower ends exclusive. The margin adds tiles around the view;
	// clampMargin says how far the result may reach beyond the layer's edges.
	iRect VisualizerImpl::GetVisibleTileRect(const TilemapLayer& layer, int32_t margin, int32_t clampMargin) const
	{
		const float p = layer.depth;
		const float left = view.x - p * view.tanHalfFovX;
		const float right = view.x + view.width + p * view.tanHalfFovX;
		const float top = view.y - p * view.tanHalfFovY;
		const float bottom = view.y + view.height + p * view.tanHalfFovY;
		const float ox = TileSize * static_cast<float>(layer.x);
		const float oy = TileSize * static_cast<float>(layer.y);
		// Computed wide and clamped before narrowing, so a far view cannot overflow.
		const auto index = [](float value) { return static_cast<int64_t>(std::floor(value)); };
		int64_t x0 = index((left - ox) / TileSize) - margin;
		int64_t y0 = index((top - oy) / TileSize) - margin;
		// The added 1 makes the end exclusive. At depth 0, a view from 250 to 1250 gives
		// floor(2.08) = 2 and floor(11.4) = 11, so tiles 2 to 10.
		int64_t x1 = index((right - ox) / TileSize + 1.0f) + margin;
		int64_t y1 = index((bottom - oy) / TileSize + 1.0f) + margin;
		const int64_t lowest = -int64_t{clampMargin};
		x0 = std::clamp<int64_t>(x0, lowest, int64_t{layer.width} + clampMargin);
		x1 = std::clamp<int64_t>(x1, lowest, int64_t{layer.width} + clampMargin);
		y0 = std::clamp<int64_t>(y0, lowest, int64_t{layer.height} + clampMargin);
		y1 = std::clamp<int64_t>(y1, lowest, int64_t{layer.height} + clampMargin);
		// Taking the smaller end and the absolute difference keeps the size from going negative
		// when the ends are swapped.
		return {static_cast<int32_t>(std::min(x0, x1)), static_cast<int32_t>(std::min(y0, y1)),
			static_cast<int32_t>(x1 > x0 ? x1 - x0 : x0 - x1), static_cast<int32_t>(y1 > y0 ? y1 - y0 : y0 - y1)};
	}

	// Called once for each view: view 0 shows the world, view 1 is only cleared, and further views
	// get nothing but the debug menu when they are the last.
	void VisualizerImpl::Draw(DrawContext& frame)
	{
		const Viewport viewport = frame.GetViewport();
		// Written over what is there (blend mode 0), transparent black.
		const auto clear = [&frame](std::initializer_list<fpRect> rects) {
			frame.primitiveBatch->Begin(0, fpMatrix4::Identity());
			for (const fpRect& rect : rects)
				frame.primitiveBatch->AddRect(rect, Color32{0, 0, 0, 0});
			frame.primitiveBatch->End();
		};
		// The sliders show in the last view, over everything.
		const auto drawMenu = [&frame] {
			if (PostProcessor::Exists() && static_cast<size_t>(frame.viewIndex) + 1 == GetViewports().size())
				PostProcessor::Instance().DrawDebugMenu(frame);
		};
		if (frame.viewIndex == 1 && frame.primitiveBatch)
		{
			clear({viewport.fillRect});
			drawMenu();
			return;
		}
		if (frame.viewIndex != 0)
		{
			drawMenu();
			return;
		}
		// The world needs a QuadBatch; with another kind of batch it is left out, while the bars
		// and the menu are still drawn.
		if (auto* batch = dynamic_cast<QuadBatch*>(frame.quadBatch))
			DrawWorld(frame, *batch);
		if (viewport.letterbox && frame.primitiveBatch)
		{
			const fpRect& r = viewport.fillRect;
			// Half of what exceeds 16:9: an area of 2560 by 1080 leaves (2560 - 1920) / 2 = 320 on
			// each side. The clearing covers whatever the world drew there.
			const float barWidth = (r.width - r.height * 1.7777778f) * 0.5f;
			// A view narrower than 16:9 has no bars.
			if (barWidth > 0.0f)
				clear({{r.x, r.y, barWidth, r.height}, {r.Right() - barWidth, r.y, barWidth, r.height}});
		}
		drawMenu();
	}

	// Makes the perspective in which depth 0 fills the view exactly and greater depths appear
	// smaller, matching the widening in VisibleAt.
	ViewProjection VisualizerImpl::MakeWorldProjection(const DrawContext& frame) const
	{
		// World to camera space: y and z turned towards the viewer, the view's
		// centre on the axis, the picture plane at the eye distance.
		const float d = view.eyeDistance;
		const float cx = view.x + view.width * 0.5f;
		const float cy = view.y + view.height * 0.5f;
		fpMatrix4 camera = fpMatrix4::Identity();
		// World y grows downwards and camera y upwards, hence the sign here and the positive cy
		// below.
		camera.m[1][1] = -1.0f;
		camera.m[2][2] = -1.0f;
		camera.m[3][0] = -cx;
		camera.m[3][1] = cy;
		// Together with the flipped z, a point of depth z ends up z + d in front of the eye.
		camera.m[3][2] = -d;
		ViewProjection projection;
		// Turns the stored tangent back into the full angle that the projection expects.
		const float fov = 2.0f * std::atan(view.tanHalfFovY);
		if (frame.viewIndex == -1)
		{
			const float aspect = view.height > 0.0f ? view.width / view.height : 0.0f;
			// The clip planes lie at 0.5 and 20 eye distances. With d = 1000 that shows depths
			// from -500 to 19000; what lies outside is cut off.
			ViewProjection::Perspective(projection, camera, aspect, fov, 0.5f * d, 20.0f * d);
		}
		else
			ViewProjection::PerspectiveForView(projection, frame, camera, fov, 0.5f * d, 20.0f * d, 0.0f);
		return projection;
	}

	// Draws the scene between the post processor's begin and end, then the bars, texts and debug
	// pictures on top. The batch is shared, so its projection is saved first and put back at the
	// end.
	void VisualizerImpl::DrawWorld(DrawContext& frame, QuadBatch& batch)
	{
		// Without a valid view the projection would be degenerate, so nothing is drawn.
		if (view.height <= 0.0f || view.tanHalfFovY <= 0.0f)
			return;
		const ViewProjection projection = MakeWorldProjection(frame);
		const ViewProjection saved = batch.view;
		batch.view = projection;
		if (occlusionEffect && depthTarget && depthTarget->texture && view.width > 0.0f)
		{
			const float tw = std::trunc(depthTarget->texture->size.x);
			const float th = std::trunc(depthTarget->texture->size.y);
			if (tw > 0.0f && th > 0.0f)
			{
				// One texel of the depth target, scaled against a view of 1920 by 1080. At that
				// view size the scale is 1 / 1024 across; a view half as wide doubles it, so the
				// effect grows with the zoom.
				occlusionEffect->aoScale[0] = 1920.0f / view.width / tw;
				occlusionEffect->aoScale[1] = 1080.0f / view.height / th;
			}
		}
		PostProcessor* post = PostProcessor::Exists() ? &PostProcessor::Instance() : nullptr;
		if (post)
		{
			// The scene blurs as the menu fades in.
			post->SetBlurAmount(world ? world->levelState.menuFade : 0.0f);
			post->SetUseResolutionScale(true);
			post->BeginFrame(frame);
		}
		DrawDrawList(frame, batch);
		if (post)
			post->EndFrame(frame);
		// The pass after the scene replaced the projection; bars and texts land
		// on the screen after it, so they never bloom.
		batch.view = projection;
		DrawHealthBars(frame, batch);
		DrawTexts(batch);
		// The debug pictures are placed in the viewport's own units, so they need a flat
		// projection instead of the perspective.
		ViewProjection::Orthographic(batch.view, frame.GetViewport().marginRect, fpMatrix4::Identity(), -1024.0f,
			1024.0f, true);
		DrawDebugTargets(frame, batch);
		batch.view = saved;
	}

	// Shows the light map or the depth target over the whole viewport. With both switches on the
	// depth target covers the light map, as it is drawn second.
	void VisualizerImpl::DrawDebugTargets(DrawContext& frame, GenericBatch& batch)
	{
		const fpRect area = frame.GetViewport().marginRect;
		const auto show = [&](const RenderTarget* target) {
			if (!target || !target->texture)
				return;
			const Texture texture = target->GetTexture();
			batch.Begin(fpMatrix4::Identity(), 0);
			batch.AddQuad(area, texture, {0.0f, 0.0f, texture.physical->size.x, texture.physical->size.y},
				Color32{255, 255, 255, 255}, 0.0f);
			batch.End();
		};
		// The switch alone is not enough: without lighting this frame the picture could be stale
		// or absent.
		if (lightingEnabled && VisualizerSwitches::showLights)
			show(lightMap);
		if (occlusionEnabled && VisualizerSwitches::showDepthTexture)
			show(depthTarget.get());
	}

	// Only the post processor's debug menu needs the update; the frame's own work is done in
	// Prepare.
	void VisualizerImpl::Update(const UpdateContext& time)
	{
		if (PostProcessor::Exists())
			PostProcessor::Instance().UpdateDebugMenu(time);
	}

	// Input goes to the post processor alone; without one the answer is false.
	bool VisualizerImpl::HandleInput(UserInput& input)
	{
		return PostProcessor::Exists() && PostProcessor::Instance().HandleInput(input);
	}

	// Draws the sorted list as runs of items that share depth, blend mode and lighting, with one
	// batch for each run. Relies on the list being sorted by depth, since otherwise nearly every
	// item would open a new batch.
	void VisualizerImpl::DrawDrawList(DrawContext& frame, GenericBatch& batch)
	{
		if (drawList.empty())
			return;
		QuadBatch* quads = dynamic_cast<QuadBatch*>(&batch);
		if (UsesOcclusion() && !VisualizerSwitches::disableDepthPass)
		{
			RenderDepthPrepass(frame, batch);
			if (quads)
				quads->depthFunc = 3;
		}
		// The environments' blend may have moved since the last frame, so the remembered light
		// value no longer holds.
		lightCache_.valid = false;
		bool open = false;
		RunKey current;
		for (const DrawItem& item : drawList)
		{
			const RunKey key = RunKeyOf(item);
			// Items with occlusion open a batch of their own even when the key is unchanged.
			if (!open || key.depth != current.depth || key.blendMode != current.blendMode || key.lit != current.lit ||
				key.occlusion)
			{
				if (open)
					batch.End();
				BeginLayerBatch(batch, key.depth, key.blendMode, key.lit, key.occlusion);
				open = true;
				current = key;
			}
			DispatchDrawItem(frame, batch, item);
		}
		// The list is not empty here, so a batch is open and this end has its begin.
		batch.End();
		if (quads)
			quads->depthFunc = 7;
	}

	// Works out what forces a new batch. The depth is part of it because the light setting is
	// given to the effect once per batch.
	VisualizerImpl::RunKey VisualizerImpl::RunKeyOf(const DrawItem& item) const
	{
		const bool unlitEffect = item.kind == DrawItemKind::ParticleEffect && item.extra[0] == 0;
		RunKey key;
		key.depth = item.depth;
		if (item.kind == DrawItemKind::ParticleEffect || item.kind == DrawItemKind::TextureOverlay)
			key.blendMode = 6;
		else if (item.kind == DrawItemKind::Backdrop)
			key.blendMode = static_cast<int32_t>(item.extra[0]);
		// Unlit effects go without the light overlay even when lighting is on.
		key.lit = lightingEnabled && !unlitEffect;
		// Occlusion falls only on things behind depth 0; backdrops, overlays and unlit effects are
		// left out.
		key.occlusion = UsesOcclusion() && item.depth > 0.0f && !unlitEffect && item.kind != DrawItemKind::Backdrop &&
						item.kind != DrawItemKind::TextureOverlay;
		return key;
	}

	// Draws the opaque items once before the main pass, with the batch's depth, mask and alpha
	// values changed for it. They are put back afterwards, because the batch goes on to draw the
	// scene.
	void VisualizerImpl::RenderDepthPrepass(DrawContext& frame, GenericBatch& batch)
	{
		QuadBatch* quads = dynamic_cast<QuadBatch*>(&batch);
		if (quads)
		{
			quads->depthFunc = 1;
			quads->writeMask = 16;
			quads->alphaFunc = 2;
			quads->alphaRef = 1.0f;
		}
		batch.Begin(fpMatrix4::Identity(), 0, nullptr);
		// The list runs from far to near, so walking it backwards draws the nearest items first.
		for (auto it = drawList.rbegin(); it != drawList.rend(); ++it)
		{
			const DrawItem& item = *it;
			// Word 1 holds a colour only for texture sprites, so only that case may use the
			// result.
			const bool opaqueColour = (item.extra[1] >> 24) == 255u;
			switch (item.kind)
			{
			case DrawItemKind::Tiles:
			case DrawItemKind::ActiveTiles:
			case DrawItemKind::Sprite:
				DispatchDrawItem(frame, batch, item);
				break;
			case DrawItemKind::Decal:
				// All corners of a decal share one colour, so the first tells whether the decal is
				// opaque.
				if (item.object && item.Get<PlacedDecal>()->vertices[0].colour.a == 255)
					DispatchDrawItem(frame, batch, item);
				break;
			case DrawItemKind::TextureSprite:
				if (opaqueColour)
					DispatchDrawItem(frame, batch, item);
				break;
			// Backdrops, characters, effects and the other kinds are skipped here and appear only
			// in the main pass.
			default:
				break;
			}
		}
		batch.End();
		if (quads)
		{
			// The same values the main pass starts from; leaving the changed ones would spoil
			// whatever the batch draws next.
			quads->depthFunc = 7;
			quads->writeMask = 15;
			quads->alphaFunc = 7;
			quads->alphaRef = 0.0f;
		}
	}

	// Opens a batch with the effect that fits the run. Occlusion wins over plain lighting, and
	// when the chosen effect does not exist the batch runs without one.
	void VisualizerImpl::BeginLayerBatch(GenericBatch& batch, float depth, int32_t blendMode, bool lit, bool occlusion)
	{
		LightOverlayEffect2Base* effect = nullptr;
		if (occlusion)
			effect = occlusionEffect.get();
		else if (lit)
			effect = lightOverlay.get();
		if (effect)
		{
			// Occlusion can be on while lighting is off. White with a light map factor of 0 then
			// leaves the colours as they are.
			LightSetting setting{1.0f, 1.0f, 1.0f, 0.0f};
			if (lightingEnabled)
				setting = GetLightSetting(depth);
			// Written before Begin, so the effect already has this layer's values when the batch
			// starts.
			effect->lightSetting[0] = setting.r;
			effect->lightSetting[1] = setting.g;
			effect->lightSetting[2] = setting.b;
			effect->lightSetting[3] = setting.lightMapFactor;
		}
		if (QuadBatch* quads = dynamic_cast<QuadBatch*>(&batch))
			quads->blendMode = blendMode;
		batch.Begin(fpMatrix4::Identity(), blendMode, effect);
	}

	namespace
	{
		// The ambient colour and light map factor at a depth, blended between the two nearest
		// entries. The entries must be sorted from deepest to nearest.
		LightSetting EvaluateLights(const std::vector<EnvironmentDefinition::Light>& lights, float depth)
		{
			if (lights.empty())
				return {1.0f, 1.0f, 1.0f, 0.0f};
			// Deepest first: the first entry at or above the depth asked.
			size_t i = 0;
			while (i < lights.size() && lights[i].depth > depth)
				++i;
			const auto of = [](const EnvironmentDefinition::Light& l) {
				return LightSetting{l.ambient.r, l.ambient.g, l.ambient.b, l.lightMapFactor};
			};
			// Every entry is deeper than the depth asked, so the nearest one applies unchanged.
			if (i == lights.size())
				return of(lights.back());
			// In front of the list nothing is deeper, and an exact match needs no blending. In
			// both cases the entry is taken as it is.
			if (i == 0 || lights[i].depth == depth)
				return of(lights[i]);
			const EnvironmentDefinition::Light& near = lights[i];
			const EnvironmentDefinition::Light& far = lights[i - 1];
			const float span = far.depth - near.depth;
			// With entries at 0 and 1000, depth 250 gives t = 0.25: a quarter of the way from the
			// near entry to the far one.
			const float t = span != 0.0f ? (depth - near.depth) / span : 0.0f;
			const auto mix = [t](float a, float b) { return a + (b - a) * t; };
			return {mix(near.ambient.r, far.ambient.r), mix(near.ambient.g, far.ambient.g),
				mix(near.ambient.b, far.ambient.b), mix(near.lightMapFactor, far.lightMapFactor)};
		}
	}

	// The lighting for one depth, blended between the two environments during a transition. The
	// last result is remembered, which pays off because the sorted list asks for the same depth
	// many times in a row.
	LightSetting VisualizerImpl::GetLightSetting(float depth)
	{
		if (lightCache_.valid && lightCache_.depth == depth)
			return lightCache_.setting;
		LightSetting a = EvaluateLights(GetEnvironmentADefinition().lights, depth);
		// Each environment is evaluated at this depth by itself before blending, since their
		// entries may lie at different depths.
		if (const LoadedEnvironment* environmentB = GetEnvironmentB(); environmentB && environmentB->definition)
		{
			const LightSetting b = EvaluateLights(environmentB->definition->lights, depth);
			const float w = world ? world->levelState.environmentState.blend : 0.0f;
			a = {a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w,
				a.lightMapFactor + (b.lightMapFactor - a.lightMapFactor) * w};
		}
		lightCache_ = {true, depth, a};
		return a;
	}

	// Draws one item by its kind. Each case reads the untyped pointer as the type the gathering
	// step stored for that kind, so the two sides must change together.
	void VisualizerImpl::DispatchDrawItem(DrawContext& frame, GenericBatch& batch, const DrawItem& item)
	{
		(void)frame;
		switch (item.kind)
		{
		case DrawItemKind::Tiles:
		case DrawItemKind::ActiveTiles:
			if (const auto* layer = item.Get<VisualTileMapLayer>(); layer && layer->layer && layer->visual)
				DrawTileLayer(*layer, batch, item.kind == DrawItemKind::ActiveTiles);
			break;
		case DrawItemKind::Veins:
			if (const auto* layer = item.Get<VisualTileMapLayer>(); layer && layer->layer)
				DrawVeins(*layer, batch);
			break;
		case DrawItemKind::DropShadow:
			if (item.object)
				DrawDropShadow(batch, *item.Get<DropShadowComponent>());
			break;
		case DrawItemKind::Decal:
			if (item.object)
				AddDecalQuad(batch, *item.Get<PlacedDecal>());
			break;
		case DrawItemKind::TextureSprite:
			if (item.object && item.transform)
			{
				const Texture& texture = *item.Get<Texture>();
				// The origin is a share of the picture: 0.5 of a width of 64 puts the pivot at 32.
				const fpVector2 pivot{texture.region.width * item.GetFloat(2), texture.region.height * item.GetFloat(3)};
				DrawTextureItem(texture, pivot, batch, *item.transform, std::bit_cast<Color32>(item.extra[1]));
			}
			break;
		// This kind uses words 0 and 1 as its position, unlike a texture sprite, which keeps its
		// colour in word 1.
		case DrawItemKind::Sprite:
			if (item.object)
				DrawSpriteQuad(*item.Get<Texture>(), fpVector2{1.0f, 1.0f}, batch,
					fpVector2{item.GetFloat(0), item.GetFloat(1)}, Color32::White(), fpVector2{0.0f, 0.0f});
			break;
		case DrawItemKind::RigidCharacter:
			if (item.object)
				item.Get<RigidCharacter>()->Draw(batch);
			break;
		case DrawItemKind::ParticleEffect:
			if (item.object)
				item.Get<ParticleEffect>()->Draw(batch, fpMatrix4::Identity());
			break;
		case DrawItemKind::Rope:
			if (item.object)
				DrawRope(batch, *item.Get<RopeComponent>());
			break;
		case DrawItemKind::TextureOverlay:
			if (item.object)
				DrawTextureOverlay(batch, *item.Get<TextureOverlayComponent>());
			break;
		// Fringes need nothing from the item; they are drawn from the fringe map.
		case DrawItemKind::Fringes:
			DrawFringes(batch);
			break;
		case DrawItemKind::Backdrop:
			if (item.object)
				DrawBackdropLayer(batch, *item.Get<LoadedBackdropLayer>(), item.GetFloat(1));
			break;
		case DrawItemKind::CombinedRegion:
			if (item.object)
				DrawCombinedRegion(batch, *item.Get<CombineComponent>());
			break;
		default:
			break;
		}
	}

	// Draws a picture over each tile whose code has the vein bit: the embedded entity's own if one
	// was loaded, otherwise a numbered vein chosen by position.
	void VisualizerImpl::DrawVeins(const VisualTileMapLayer& record, GenericBatch& batch) const
	{
		if (!world)
			return;
		const TilemapLayer& layer = *record.layer;
		if (!layer.cells)
			return;
		const LevelState& level = world->levelState;
		// Without margins the rectangle stays within the layer, as there are no veins beyond its
		// edges.
		const iRect tiles = GetVisibleTileRect(layer, 0, 0);
		for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
			for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
			{
				if (x < 0 || y < 0 || x >= layer.width || y >= layer.height)
					continue;
				const uint16_t code = layer.cells[size_t(y) * size_t(layer.width) + size_t(x)];
				if ((code & CodeVein) == 0)
					continue;
				// Flags, tile table and hash use map coordinates, while the codes are indexed by
				// the layer's own.
				const int32_t mapX = layer.x + x;
				const int32_t mapY = layer.y + y;
				// A hidden tile must not give away what it holds.
				if ((level.tileFlags.Get(mapX, mapY, 0) & FlagsHidden) != 0)
					continue;
				const auto found = level.tileTable.find(iVector2{mapX, mapY});
				// A vein bit without an entry in the tile table draws nothing.
				if (found == level.tileTable.end())
					continue;
				const auto own = embeddedTextures.find(found->second);
				const TileCoords* chosen = nullptr;
				if (own != embeddedTextures.end())
					chosen = &own->second;
				else if (!veinTextures.empty())
					chosen = &veinTextures[VeinHash(mapX, mapY) % veinTextures.size()];
				if (!chosen || !chosen->texture.physical)
					continue;
				const TileCoords& piece = *chosen;
				batch.SetTexture(piece.texture);
				const float left = static_cast<float>(mapX) * TileSize;
				const float top = static_cast<float>(mapY) * TileSize;
				CommonBatchQuad::Set(piece.u0, piece.v0, piece.u1, piece.v1, {left, top},
					{left + TileSize, top + TileSize}, layer.depth, *batch.NextQuad());
			}
	}

	// Unsigned arithmetic, so negative coordinates simply wrap round.
	uint32_t VisualizerImpl::VeinHash(int32_t x, int32_t y)
	{
		// The 32-bit pair hash: x then y combined into seed 0.
		uint32_t seed = 0;
		// With the seed at 0 this first step gives just x plus the constant; the second mixes that
		// with y, so swapping x and y generally gives another value.
		seed ^= static_cast<uint32_t>(x) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
		seed ^= static_cast<uint32_t>(y) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
		return seed;
	}

	void VisualizerImpl::DrawDropShadow(GenericBatch& batch, const DropShadowComponent& shadow)
	{
		if (!shadow.visible)
			return;
		// Premultiplied white: an alpha of 0.5 halves all four channels, which fades the shadow
		// evenly.
		const Color32 colour =
			ModulateColor(Color32::White(), Color4{1.0f, 1.0f, 1.0f, shadow.alpha}.ToPremultipliedColor32());
		DrawSpriteQuad(shadow.texture, shadow.scale, batch, shadow.position, colour, fpVector2{0.0f, 0.0f});
	}

	void VisualizerImpl::AddDecalQuad(GenericBatch& batch, const PlacedDecal& decal)
	{
		// A decal that finds no room in the batch, or has no picture, is left out.
		if (batch.GetRoom() == 0 || !decal.texture.physical)
			return;
		batch.SetTexture(decal.texture);
		CommonBatchQuad& quad = *batch.NextQuad();
		// The vertices were finished in MakePlacedDecal, in world space and with premultiplied
		// colour.
		for (int i = 0; i < 4; ++i)
			quad.vertices[i] = decal.vertices[i];
	}

	// Packs the sprite into a record for the batch, which gets the texture by address; the texture
	// must therefore stay alive during the call.
	void VisualizerImpl::DrawTextureItem(
		const Texture& texture, fpVector2 pivot, GenericBatch& batch, const fpMatrix4& transform, Color32 colour)
	{
		QuadDrawRecord record;
		record.transform = transform;
		record.region = texture.region;
		record.origin = pivot;
		record.texture = &texture;
		record.colour = colour;
		record.flags = 0;
		batch.DrawRecord(record);
	}

	// Draws a rope as one stretched quad per segment, from the last point to the first. The trim
	// length is cut from the end with the last point.
	void VisualizerImpl::DrawRope(GenericBatch& batch, const RopeComponent& rope) const
	{
		const size_t n = rope.points.size();
		if (n < 2 || !rope.texture.physical)
			return;
		batch.SetTexture(rope.texture);
		float trim = DefinitionOf(rope).trimFrontLength;
		// The test comes before the decrement, so k runs from n - 2 down to 0 without the unsigned
		// counter wrapping inside the loop.
		for (size_t k = n - 1; k-- > 0;)
		{
			const fpVector2 from = rope.points[k + 1];
			const fpVector2 to = rope.points[k];
			if (trim <= 0.0f)
			{
				AddLineQuad(batch, rope.texture, from, to, Color32::White());
				continue;
			}
			const float dx = to.x - from.x;
			const float dy = to.y - from.y;
			const float length = std::sqrt(dx * dx + dy * dy);
			// With a trim of 30 and segments of 20 and 50, the first is skipped and leaves 10. The
			// second then starts at t = 10 / 50 = 0.2, and the trim falls to -40, so the rest are
			// drawn whole. The test also rules out a division by a zero length.
			if (length > trim)
			{
				const float t = trim / length;
				AddLineQuad(batch, rope.texture, {from.x + dx * t, from.y + dy * t}, to, Color32::White());
			}
			trim -= length;
		}
	}

	// Covers the whole view at the overlay's depth with a scrolling picture.
	void VisualizerImpl::DrawTextureOverlay(GenericBatch& batch, const TextureOverlayComponent& overlay) const
	{
		const TextureOverlayComponentDefinition& definition = DefinitionOf(overlay);
		const float d = definition.depth;
		const fpRect destination = VisibleAt(view, d);
		// The source is sized by the view and not by the widened destination, so the picture looks
		// equally large at any depth.
		fpRect source{-overlay.scrollOffset.x, -overlay.scrollOffset.y, view.width, view.height};
		if (definition.worldspace)
		{
			// Adding the view's position ties the picture to the world; without it the picture
			// moves with the screen.
			source.x += view.x;
			source.y += view.y;
		}
		// A scale of 2 takes half as much of the picture, 960 of 1920, and so shows it twice as
		// large. A scale of 0 or less is ignored.
		if (definition.scale > 0.0f)
		{
			source.width /= definition.scale;
			source.height /= definition.scale;
		}
		const Color32 colour = Color4{1.0f, 1.0f, 1.0f, overlay.alpha}.ToPremultipliedColor32();
		batch.AddQuad(destination, overlay.texture, source, colour, d);
	}

	// Draws a frame and a fill for each entity whose bar is enabled and not fully faded. Runs
	// after the scene with the world's projection, so bars follow their owners on the screen.
	void VisualizerImpl::DrawHealthBars(DrawContext& frame, GenericBatch& batch)
	{
		(void)frame;
		if (!world || VisualizerSwitches::hideHealthBars)
			return;
		const GameComponents* services = components.get();
		if (!services || !services->simulators || !services->simulators->GetHealthSimulator().enemyHealthBarsShown)
			return;
		// Both pictures or no bar at all.
		if (!healthBarFrame.texture.physical || !healthBarFill.texture.physical)
			return;
		const float frameWidth = healthBarFrame.texture.region.width;
		const float frameHeight = healthBarFrame.texture.region.height;
		const float fillWidth = healthBarFill.texture.region.width;
		const float fillHeight = healthBarFill.texture.region.height;
		batch.Begin(fpMatrix4::Identity(), 1, nullptr);
		const ComponentListHandle healths = world->levelState.entitySystem.GetAll<HealthComponent>();
		for (const ComponentList::Entry& entry : *healths)
		{
			const HealthComponent& health = entry.Get<HealthComponent>();
			const HealthComponentDefinition& definition = DefinitionOf(health);
			if (!definition.barEnabled || !(health.barOpacity > 0.0f) || !health.owner)
				continue;
			const Entity& owner = *health.owner;
			const Color32 colour =
				ModulateColor(Color32::White(), Color4{1.0f, 1.0f, 1.0f, health.barOpacity}.ToPremultipliedColor32());
			// The bar is centred on the owner's bounds and straddles their lower edge, since y
			// grows downwards.
			const float centreX = owner.position.x + owner.bounds.x + owner.bounds.width * 0.5f;
			const fpVector2 at{centreX - frameWidth * 0.5f,
				owner.position.y + owner.bounds.y + owner.bounds.height - frameHeight * 0.5f};
			DrawSpriteQuad(healthBarFrame, fpVector2{1.0f, 1.0f}, batch, at, colour, fpVector2{0.0f, 0.0f});
			// Without a maximum there is no share of it to show.
			if (!(definition.health > 0.0f))
				continue;
			// Worked out from the fill's full width, so its left edge stays put while the bar
			// shortens. A health of 50 out of 200 scales it to a quarter.
			const fpVector2 fillAt{at.x + (frameWidth - fillWidth) * 0.5f, at.y + (frameHeight - fillHeight) * 0.5f};
			DrawSpriteQuad(healthBarFill, fpVector2{health.health / definition.health, 1.0f}, batch, fillAt, colour,
				fpVector2{0.0f, 0.0f});
		}
		batch.End();
	}

	// Draws each text component that has a layout; positions come from the component's own
	// transform.
	void VisualizerImpl::DrawTexts(GenericBatch& batch)
	{
		if (!world)
			return;
		batch.Begin(fpMatrix4::Identity(), 1, nullptr);
		const ComponentListHandle texts = world->levelState.entitySystem.GetAll<TextComponent>();
		for (const ComponentList::Entry& entry : *texts)
		{
			const TextComponent& text = entry.Get<TextComponent>();
			if (text.textLayout)
				FontLayout::Draw(*text.textLayout, batch, text.currentColor, text.transform);
		}
		batch.End();
	}

	// Draws the visible tiles of a layer and, beyond its edges, the filler tile. The record's
	// layer and visual must both be set, which DispatchDrawItem checks before calling.
	void VisualizerImpl::DrawTileLayer(const VisualTileMapLayer& record, GenericBatch& batch, bool active) const
	{
		const TilemapLayer& layer = *record.layer;
		const RepeatableTileCoordsList& visual = *record.visual;
		const iRect tiles = GetVisibleTileRect(layer, 0, OutsideMargin);
		// The active layer is drawn at depth 0 whatever its own depth says.
		const float z = active ? 0.0f : layer.depth;
		const Color32 white{255, 255, 255, 255};
		for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
			for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
			{
				const bool inside = layer.cells && x >= 0 && y >= 0 && x < layer.width && y < layer.height;
				// Outside the layer, or without cells, the filler stands in for the tile code.
				uint16_t code = static_cast<uint16_t>(layer.filler);
				if (inside)
					code = layer.cells[size_t(y) * size_t(layer.width) + size_t(x)];
				// The level's own tiles: a dug one leaves a hole onto the layers behind.
				const int32_t mapX = layer.x + x;
				const int32_t mapY = layer.y + y;
				// Flags count only inside the layer, so the filler around it is never treated as
				// dug.
				if (active && record.tileFlags && inside)
				{
					const uint8_t flags = record.tileFlags->Get(mapX, mapY, 0);
					// A hidden area shows the level's filler for it, dug or not.
					if ((flags & FlagsHidden) != 0)
						code = static_cast<uint16_t>(hiddenFillerTile);
					else if ((flags & FlagSolid) == 0)
						continue;
				}
				const int32_t id = code & CodeIndexMask;
				// The position goes in as well as the tile, as a repeating picture spans several
				// tiles. A negative result means there is nothing to draw.
				const int64_t piece = GetTilePiece(visual, id, x, y);
				if (piece < 0 || static_cast<size_t>(piece) >= visual.pieces.size())
					continue;
				const TileCoords& tc = visual.pieces[static_cast<size_t>(piece)];
				if (!tc.texture.physical)
					continue;
				float u0 = tc.u0, u1 = tc.u1, v0 = tc.v0, v1 = tc.v1;
				// A repeating tile takes its piece by position; mirroring single pieces would
				// break the joins to their neighbours.
				const bool repeats = visual.entries[static_cast<size_t>(id)].repeats;
				if ((code & CodeMirrorX) && !repeats)
					std::swap(u0, u1);
				if ((code & CodeMirrorY) && !repeats)
					std::swap(v0, v1);
				// A full batch takes the quad into its spare slot.
				batch.SetTexture(tc.texture);
				CommonBatchQuad& quad = *batch.NextQuad();
				const float left = static_cast<float>(mapX) * TileSize;
				const float top = static_cast<float>(mapY) * TileSize;
				// Top left, bottom left, top right, bottom right, in the order the decals use too.
				quad.vertices[0] = {left, top, z, white, u0, v0};
				quad.vertices[1] = {left, top + TileSize, z, white, u0, v1};
				quad.vertices[2] = {left + TileSize, top, z, white, u1, v0};
				quad.vertices[3] = {left + TileSize, top + TileSize, z, white, u1, v1};
			}
	}
}
