#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TileTools.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/BloomParameters.h"
#include "Game/Definitions/EnvironmentDefinition.h"
#include "Game/Medializers/FrameView.h"
#include "Game/Medializers/HandledRigidCharacter.h"
#include "Game/Medializers/Visualizer.h"
#include "Game/World/Patchset.h"

#include <box2d/b2_dynamic_tree.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class ByteGrid;
	class CombineComponent;
	class DropShadowComponent;
	class DynamicTexture;
	class FringeSet;
	struct PieceGroup;
	class GameWorld;
	class LightOverlayEffect2;
	class LightOverlayEffect2AO;
	class RopeComponent;
	class TextureOverlayComponent;
	struct ViewProjection;
	class LightOverlayEffect2WriteDepth;
	class LevelState;
	class LightComponent;
	class ParticleEffect;
	class ParticleEffectDefinition;
	class RigidCharacterHandler;
	class TextureComponent;
	class QuadBatch;
	struct RenderTarget;
	class TextureHandler;
	class Tileset;
	struct TilemapLayer;

	// The drawing record of one tile layer of the level.
	struct VisualTileMapLayer
	{
		// The level's layer; owned by the level state, which outlives the
		// visualizer.
		const TilemapLayer* layer = nullptr;
		// The level's flag grid for the active layer, null for the others.
		const ByteGrid* tileFlags = nullptr;
		int32_t layerIndex = 0;
		int32_t priority = -2000;
		bool isActive = false;
		// The pieces of the layer's tileset; empty without a tileset.
		std::shared_ptr<RepeatableTileCoordsList> visual;
	};

	// One backdrop layer of an environment whose picture loaded.
	struct LoadedBackdropLayer
	{
		Texture texture;
		// The layer's record in the environment's definition.
		const EnvironmentDefinition::Backdrop* backdrop = nullptr;
	};

	// One environment of the level, in the order the level lists them.
	struct LoadedEnvironment
	{
		// Never null: a name the table lacks gives its fallback record.
		const EnvironmentDefinition* definition = nullptr;
		std::vector<LoadedBackdropLayer> backdropLayers;
	};

	// A prop that a patch places: a textured quad, transformed once when the
	// level is set up. The vertices hold the texture's corners (0, 0), (0, h),
	// (w, 0), (w, h), in that order, colour premultiplied.
	struct PlacedDecal
	{
		CommonBatchVertexFormat vertices[4];
		Texture texture;
		// The box around the four vertices.
		fpRect bounds;
		int32_t priority = 0;
	};

	// A rigid character that a patch places; its leaf in the character tree
	// carries its index.
	struct PlacedCharacter
	{
		std::shared_ptr<HandledRigidCharacter> character;
		fpRect bounds;
		int32_t priority = 0;
		// Its leaf, -1 before the tree is built.
		int32_t proxy = -1;
	};

	// A binary partition of the decals' bounds: a decal lives in the smallest
	// node that holds it whole, so that a query opens only the nodes the view
	// meets. Nodes are split in halves along their longer side down to the
	// minimum cell size.
	class DecalTree
	{
	public:
		// Below the root they come from the pooled allocator of their size.
		struct Node : PooledObjectThreadSafe
		{
			fpRect area;
			// What the node holds; inverted and far from empty while it holds
			// nothing, so that nothing meets it.
			fpRect bounds;
			Node* lower = nullptr;
			Node* upper = nullptr;
			std::vector<PlacedDecal*> decals;
		};

		explicit DecalTree(const fpRect& area, float minCellSize = 256.0f);
		~DecalTree();
		DecalTree(const DecalTree&) = delete;
		DecalTree& operator=(const DecalTree&) = delete;

		void Insert(PlacedDecal* decal, const fpRect& bounds);
		// Appends the decals of the nodes whose contents meet r: a node before
		// its children, the lower subtree before the upper.
		void Query(const fpRect& r, std::vector<PlacedDecal*>& out) const;

		const Node& GetRoot() const { return root_; }
		float GetMinCellSize() const { return minCellSize_; }

	private:
		static void Free(Node* node);
		static void QueryFrom(const Node* node, const fpRect& r, std::vector<PlacedDecal*>& out);

		float minCellSize_;
		Node root_;
	};

	// What the frame draws; the kinds' order is the last but one sort key.
	enum class DrawItemKind : uint32_t
	{
		Tiles = 0,
		ActiveTiles = 1,
		Fringes = 2,
		Veins = 3,
		DropShadow = 4,
		Decal = 5,
		TextureSprite = 6,
		Sprite = 7,
		RigidCharacter = 8,
		ParticleEffect = 9,
		Backdrop = 10,
		CombinedRegion = 11,
		Rope = 12,
		TextureOverlay = 13,
	};

	// One entry of the frame's draw list, copied by value. object points at
	// what is drawn (owned elsewhere, alive for the frame); its type follows
	// from the kind.
	struct DrawItem
	{
		DrawItemKind kind = DrawItemKind::Tiles;
		// Behind the picture plane; larger is farther and drawn first.
		float depth = 0.0f;
		// Among equal depths the smaller is drawn first.
		int32_t priority = 0;
		// The place in the list when it was added; stamped by AddDrawItem.
		int32_t sequence = 0;
		void* object = nullptr;
		// The texture sprite's world transform. A slot of its own: a 32-bit
		// word would cut a pointer on 64 bits.
		const fpMatrix4* transform = nullptr;
		// Kind-specific values: the texture sprite's colour and pivot, the
		// backdrop's blend mode and alpha, the lit or fog byte of characters
		// and effects.
		uint32_t extra[4] = {0, 0, 0, 0};

		template<class T>
		T* Get() const
		{
			return static_cast<T*>(object);
		}
		float GetFloat(int index) const { return std::bit_cast<float>(extra[index]); }
		void SetFloat(int index, float value) { extra[index] = std::bit_cast<uint32_t>(value); }
	};

	// One point of a combined light's outline, in world units from its
	// entity's position, with the direction of travel on from it: 0 right,
	// 1 down, 2 left, 3 up.
	struct CombineOutlinePoint
	{
		int32_t direction = 0;
		fpVector2 point;
	};

	// A convex corner of a combined light's outline: the direction of travel
	// before the turn (0 top-right, 1 bottom-right, 2 bottom-left, 3 top-left)
	// and the corner, from the entity's position.
	struct CombineCorner
	{
		int32_t type = 0;
		fpVector2 point;
	};

	// The light of an entity that also carries a combine component: drawn
	// along the region's shape rather than as one sprite. The combine hooks
	// keep one per such entity; both components belong to that entity.
	struct CombinedLight
	{
		CombineComponent* combine = nullptr;
		LightComponent* light = nullptr;
		// The region's filled rectangles, from the region's corner; read live.
		// Null for a rectangular component.
		const std::vector<fpRect>* interiorRects = nullptr;
		// The outer outline first, then one per hole; built once when the
		// combine component is added.
		std::vector<std::vector<CombineOutlinePoint>> outlines;
		std::vector<CombineCorner> corners;
		// Where the region's own corner lies from the entity's position.
		fpVector2 regionOffset;
	};

	// Converts one closed ring of boundary tiles (as TileRegion traces them,
	// relative to the region's corner) into an outline on the region's edges,
	// offset by the given amount, and its convex corners. A ring of fewer
	// than two tiles, or one that leaves a single point, adds nothing.
	void BuildCombineOutline(const std::vector<iVector2>& tiles, std::vector<std::vector<CombineOutlinePoint>>& outlines,
		std::vector<CombineCorner>& corners, fpVector2 offset = {0.0f, 0.0f});

	// The ambient colour and the light map's weight at one depth.
	struct LightSetting
	{
		float r = 1.0f;
		float g = 1.0f;
		float b = 1.0f;
		float lightMapFactor = 0.0f;
	};

	// One ready fringe quad of the visualizer's cache: the tile it belongs
	// to, its place in the drawing order (smaller first) and its picture,
	// owned by a fringe set that outlives the cache.
	struct FringeQuad
	{
		int32_t key = 0;
		int32_t x = 0;
		int32_t y = 0;
		CommonBatchQuad quad{};
		const Texture* texture = nullptr;
	};

	// The strict order of the sort: far first, then priority, kind, lit
	// effects before unlit ones, the physical texture of sprites (so that one
	// texture's sprites run together), then the order of gathering.
	bool DrawItemLess(const DrawItem& a, const DrawItem& b);

	// Puts a draw list in DrawItemLess's order in time linear in its length:
	// each item's place is read once into a key of plain integers (no
	// pointer followed to a texture while sorting), and the keys are sorted
	// a byte at a time from the least significant, a stable pass for each
	// byte in which the items differ. Its vectors keep their room from frame
	// to frame, so that a frame's sort allocates nothing once warm.
	class DrawListSorter
	{
	public:
		void Sort(std::vector<DrawItem>& list);

	private:
		// Its words from the least significant: the sequence (with the
		// item's place in the list above it, which the sort never reads),
		// the kind with the lit flag or texture, the depth with the priority.
		struct Key
		{
			uint64_t words[3] = {0, 0, 0};
		};
		std::vector<Key> keys_;
		std::vector<Key> spare_;
		std::vector<DrawItem> sorted_;
	};
	DrawItem MakeParticleEffectItem(ParticleEffect& effect, int32_t priority, const ParticleEffectDefinition& definition);
	DrawItem MakeTextureItem(TextureComponent& texture);

	// The visualizer's debug switches, group "visualizer", named as in their
	// keys; each starts off. The hide switches leave a part of the picture
	// out, the show switches add a debug view over it.
	namespace VisualizerSwitches
	{
		// The light map and the depth texture over the finished picture.
		extern bool showLights;
		extern bool showDepthTexture;
		// Each generated fringe rectangle filled for half a second.
		extern bool showFringeUpdates;
		// The combined lights as one plain light sprite a tile, the way they
		// were drawn before their outlines; and their shapes as debug shapes.
		extern bool oldCombineLights;
		extern bool debugCombineLights;
		// A label with each offered particle effect's name.
		extern bool showParticleInfo;
		extern bool hideLights;
		extern bool hideAO;
		extern bool disableDepthPass;
		extern bool hideHealthBars;
		extern bool hideBg;
		extern bool hideTiles;
		extern bool hideFringes;
		extern bool hideDecals;
		extern bool hideDropShadows;
		extern bool hideCombined;
		extern bool hideParticles;
		// Everything off again, for tests.
		void ResetAll();
	}

	// The rigid characters' switch "hide" (group "rigid char"): no character
	// is drawn, placed or of an entity.
	namespace RigidCharacterSwitches
	{
		extern bool hide;
	}

	// The world renderer of one level: built with the level after it was
	// generated (on the worker: it loads textures but makes no GL call), it
	// interpolates the camera once per drawn frame and draws the level's tile
	// layers, farthest first, through a perspective whose picture plane shows
	// exactly the camera's view. Unlit, at full brightness.
	class VisualizerImpl : public Visualizer
	{
	public:
		// The light buffer of the frame, asked for by every preparation (on
		// the main thread, with the context). An empty function, or one that
		// returns null, means there is none.
		using LightBufferSource = std::function<RenderTarget*()>;

		// Where the props' pictures come from; an empty function loads them
		// through the texture handler.
		using TextureSource = std::function<Texture(const_string_range name)>;

		explicit VisualizerImpl(const std::shared_ptr<GameComponents>& components,
			LightBufferSource getLightBuffer = {}, TextureSource loadTexture = {});
		~VisualizerImpl() override;

		// The fringe map and the filler values of the active layer, the
		// lit-world effects, the noise texture and the occlusion's depth
		// target. Main thread only: it makes GL objects.
		void EnterLevel() override;
		// The camera, the world particles, the light buffer, the placed
		// characters, the bloom and occlusion values of the environments in
		// force, and the draw list.
		// With a frame batch the light map and the depth texture are rendered
		// too; without one (no context) they keep what they held.
		void Prepare(float frameTime, float interpolation, GenericBatch* frameBatch = nullptr) override;
		// Viewport 0 shows the world (with pillar bars when letterboxed),
		// viewport 1 is cleared to transparent black.
		void Draw(DrawContext& view) override;
		// The post-processor's bloom sliders, each update.
		void Update(const UpdateContext& time) override;
		// The bloom sliders take the input while they are shown.
		bool HandleInput(UserInput& input) override;

		// The pieces of the tileset, sliced once and shared by every layer that
		// uses it while any holds them.
		std::shared_ptr<RepeatableTileCoordsList> GetRepeatableTileCoords(const std::shared_ptr<Tileset>& tileset);
		// The layer's tiles (in its own tile coordinates) that the frame's
		// view shows at the layer's depth, widened by margin tiles and clamped
		// to the layer widened by clampMargin tiles; right and bottom
		// exclusive.
		iRect GetVisibleTileRect(const TilemapLayer& layer, int32_t margin, int32_t clampMargin) const;
		// The level's active (foreground) tile layer; null when the index
		// names none.
		static const TilemapLayer* FindActiveLayer(const LevelState& level);

		// The environment at the level's current index and the one it blends
		// towards (at its partner index, weighted by the blend); null for an
		// index outside the level's environments.
		const LoadedEnvironment* GetEnvironmentA() const;
		const LoadedEnvironment* GetEnvironmentB() const;

		// A textured patch item as a decal: origin is the patch's place in
		// world units, tierBase the priority of its depth tier. False, with
		// decal untouched, when the texture has no physical texture.
		static bool MakePlacedDecal(const Patchset::VisualEntity& item, const fpVector2& origin, float depth,
			int32_t tierBase, const Texture& texture, PlacedDecal& decal);
		// The placed-character tree over placedCharacters, in tile units,
		// replacing any earlier one.
		void BuildCharacterTree();
		// Advances the placed characters the view shows at their depth, and
		// those out of view whose locators carry lights; their boxes follow.
		void UpdatePlacedCharacters(float dt);
		// A new fringe map of the active layer, wholly written, and the filler
		// values; the first step of entering the level.
		void BuildFringeMap();
		// Rewrites the fringe map's entries of the tiles (in the active
		// layer's tile coordinates), clipped to the layer.
		void UpdateFringeMap(const iRect& tiles);
		// The 64 × 64 texels of the occlusion's rotation texture: the same in
		// every run.
		static std::vector<Color32> MakeNoiseTexels();
		// Gathers and sorts the frame's draw list; dt advances the scroll of
		// the visible combined regions.
		void GatherDrawList(float dt);
		// Stamps the sequence and appends; a character's locator effects
		// follow it at once.
		void AddDrawItem(DrawItem item);
		// A light goes to lightEffects, any other effect into the list; one
		// under the fog (when it asks for the fog) goes nowhere.
		void AddParticleEffect(ParticleEffect& effect, const ParticleEffectDefinition& definition, bool ownerFog);

		// The world view and the perspective whose picture plane shows exactly
		// the frame's view; for the preparing call (view -1) with the view
		// rectangle's aspect, else fitted to the frame's viewport.
		ViewProjection MakeWorldProjection(const DrawContext& frame) const;
		// The colour pass: the sorted draw list in runs of one depth, blend
		// mode and lighting; every ambient-occluded item in a run of its own.
		// Any batch takes it; the depth state is a quad batch's.
		void DrawDrawList(DrawContext& frame, GenericBatch& batch);
		// Depth only, nearest first, of the opaque kinds (decals and texture
		// sprites only at full alpha), so the lit pass skips what they hide.
		void RenderDepthPrepass(DrawContext& frame, GenericBatch& batch);
		// Opens the batch for one run: the occlusion effect, the light effect
		// or the default one, with the light setting of the depth.
		void BeginLayerBatch(GenericBatch& batch, float depth, int32_t blendMode, bool lit, bool occlusion);
		// Environment A's light list at the depth, blended towards B's; the
		// last depth asked is kept.
		LightSetting GetLightSetting(float depth);
		// The frame's light map: cleared (transparent while lighting and its
		// fog are on, else opaque black), then, with lighting, the plain
		// lights added into red, green and blue through the frame's batch, the
		// combined lights, the light particle effects and the fog mask into
		// alpha. frame.interpolation places the lights between two steps.
		void RenderLightMap(DrawContext& frame);
		// The lights of the frame, by the level's darkness, the lamp upgrade,
		// a loaded texture and the fog: those with a combined record to
		// combinedLightList, the rest to plainLights.
		void GatherLights();
		// Draws combinedLightList into the light map's colour, brightest wins:
		// a rectangular component as a nine-slice around its bounds inset by
		// half a tile, any other along its outline, corners and interior.
		void RenderCombinedLights(DrawContext& frame);
		// The combined part of the light pass: RenderCombinedLights, or with
		// "oldCombineLights" a plain sprite a tile; with "debugCombineLights"
		// the shapes as debug shapes too.
		void DrawCombinedLights(DrawContext& frame);
		// One plain light sprite at the position and angle, into an open batch.
		void DrawLightSprite(GenericBatch& batch, const LightComponent& light, fpVector2 at, float angle) const;
		// The combined light as a plain sprite on every tile of its region in
		// view (a rectangular one over its bounds), into an open batch.
		void DrawCombinedLightAsTiles(GenericBatch& batch, const CombinedLight& combined) const;
		// The combined lights' interiors, outlines and corners as debug shapes.
		void ShowCombinedLightShapes() const;
		// The combine hooks: the region's texture, and the combined light of
		// an entity that also has a light.
		void OnCombineComponentAdded(CombineComponent& combine);
		void OnCombineComponentRemoved(CombineComponent& combine);
		// The outlines and corners of the record's region, rebuilt whole.
		void BuildCombinedLightShape(CombinedLight& light);
		// The rope's and the overlay's pictures, by their definitions' names.
		void OnRopeComponentAdded(RopeComponent& rope);
		void OnTextureOverlayComponentAdded(TextureOverlayComponent& overlay);
		// The light fog of war into the light map's alpha: the light tile over
		// every revealed tile in view, blended by their maximum.
		void RenderLightFogMask(DrawContext& frame);
		// The depth texture: the draw list's solid kinds up to depth 300 as
		// grey, over opaque white. Marks depthPassRendered.
		void RenderDepthPass(DrawContext& frame);
		// Whether the depth pass takes the item.
		static bool DrawsIntoDepthTexture(const DrawItem& item);
		// The light's brightness factor at the accumulated time: exactly 1
		// without noise amplitude.
		float GetLightFlicker(const LightComponent& light) const;
		// 1 + amplitude × (noise + 1) / 2, the noise at frequency × time
		// shifted by the low ten bits of the entity id, so that lights of one
		// definition do not flicker in step.
		static float LightFlicker(float amplitude, float frequency, double time, uint32_t entityId);
		// One item of the draw list by its kind; an unknown kind draws nothing.
		void DispatchDrawItem(DrawContext& frame, GenericBatch& batch, const DrawItem& item);
		// The health bars of the entities that show them, over the finished
		// picture.
		void DrawHealthBars(DrawContext& frame, GenericBatch& batch);
		// The world texts that are laid out.
		void DrawTexts(GenericBatch& batch);
		// The light map and the depth texture over the view's interface
		// rectangle, when their switches are on.
		void DrawDebugTargets(DrawContext& frame, GenericBatch& batch);
		// The tiles of the layer the frame shows, the outside code up to 1000
		// tiles beyond its edges; a full batch takes quads into its spare slot.
		void DrawTileLayer(const VisualTileMapLayer& layer, GenericBatch& batch, bool active) const;
		// The vein pictures of the layer's vein tiles that embed something.
		void DrawVeins(const VisualTileMapLayer& layer, GenericBatch& batch) const;
		// One quad over the view at the layer's depth, its window into the
		// picture panned by the layer's parallax; a clamped picture that runs
		// out is cut, one wholly outside the window draws nothing.
		void DrawBackdropLayer(GenericBatch& batch, const LoadedBackdropLayer& layer, float alpha) const;
		// The region by its definition's mode: a quad per seen tile, one belt
		// quad along the entity, or the liquid.
		void DrawCombinedRegion(GenericBatch& batch, const CombineComponent& combine) const;
		// The liquid over the entity's bounds, or tile by tile with its open
		// edges fading; (ax, ay) places tile (0, 0).
		void DrawLiquidRegion(GenericBatch& batch, const CombineComponent& combine, float ax, float ay) const;
		void DrawRope(GenericBatch& batch, const RopeComponent& rope) const;
		// The fringes of the visible tiles from the cache: the tiles that
		// scrolled into view and those around the level's changed tiles are
		// built again, the rest kept; the quads go into the batch in key
		// order until it is full.
		void DrawFringes(GenericBatch& batch);
		// Appends the fringe quads of the tiles of the rectangle (active
		// layer tiles), row by row.
		void GenerateFringeQuads(const iRect& tiles);
		// A set's index (0 to 251), or -1 no fringe, -2 a solid tile without a
		// usable set, -3 a dug tile that grows back, -4 air. Outside the
		// layer: nothing on a side the level clamps the camera to, else the
		// filler's; in a hidden area the hidden filler's.
		int32_t GetFringeCode(int32_t x, int32_t y) const;
		// One piece of the group against the neighbour's code: where it is
		// larger than own, or unusable, dug or air.
		void AddFringePiece(int32_t neighbour, int32_t own, const PieceGroup& group, fpVector2 position,
			uint32_t keyBase, uint32_t hash, int32_t x, int32_t y);
		void DrawTextureOverlay(GenericBatch& batch, const TextureOverlayComponent& overlay) const;
		static void DrawDropShadow(GenericBatch& batch, const DropShadowComponent& shadow);
		static void AddDecalQuad(GenericBatch& batch, const PlacedDecal& decal);
		static void DrawTextureItem(
			const Texture& texture, fpVector2 pivot, GenericBatch& batch, const fpMatrix4& transform, Color32 colour);
		// The pair hash of a tile that picks its vein picture.
		static uint32_t VeinHash(int32_t x, int32_t y);

		GameWorld* world = nullptr;
		// Drawn under an entity whose health bar shows; both or no bar.
		TileCoords healthBarFrame;
		TileCoords healthBarFill;
		// Null when the asset cache holds none (tests without textures).
		TextureHandler* textureHandler = nullptr;
		double totalTime = 0.0;
		std::vector<std::shared_ptr<VisualTileMapLayer>> layers;
		// The frame's light buffer, not owned; null without a source.
		RenderTarget* lightMap = nullptr;
		// By entity; filled by the combine component's hooks.
		HashMapRH<EntityId, CombinedLight> combinedLights{1.0f, 11};
		// The lights the frame's light pass draws, gathered anew each pass
		// into storage kept between frames.
		std::vector<LightComponent*> plainLights;
		std::vector<CombinedLight*> combinedLightList;
		// Environment A's light factor, blended towards B's.
		float lightFactor = 1.0f;
		// The lit world, made when the level is entered; it reads the light
		// buffer.
		std::unique_ptr<LightOverlayEffect2> lightOverlay;
		Texture lightTileTexture;
		// The pictures of the lights the level's entities may have, loaded
		// before the entities are bound (which only look pictures up), and
		// held for the level: the default light's and every one an entity
		// definition's light names.
		std::vector<Texture> lightTextures;
		std::vector<TileCoords> veinTextures;
		// The pictures of the embedded resources, by entity definition name: a
		// vein tile holding one of them shows it instead of a vein picture.
		HashMapRH<mapped_const_string_ref, TileCoords> embeddedTextures;
		FrameView view;
		// The frame's steps: its time, the total and the view.
		FrameValues frameValues;
		std::vector<DrawItem> drawList;
		static constexpr std::size_t InitialDrawListCapacity = 512;
		static constexpr std::size_t InitialLightListCapacity = 128;
		bool lightingEnabled = false;
		bool occlusionEnabled = false;
		// The largest depth of any tile layer or loaded backdrop layer.
		float deepestDepth = 0.0f;
		std::vector<LoadedEnvironment> environments;
		// The frame's blend of the two environments' bloom, for the
		// post-processing of the scene, which may take it.
		BloomParameters bloomSettings;
		bool bloomAllowed = false;
		// Made when the level is entered; without it there is no occlusion.
		std::unique_ptr<LightOverlayEffect2AO> occlusionEffect;
		bool occlusionAllowed = false;
		// The depth texture holds this frame's depth pass. Until a pass renders
		// it, occlusion would darken by whatever the texture held, so the colour
		// pass leaves it off.
		bool depthPassRendered = false;
		bool UsesOcclusion() const { return occlusionEnabled && depthPassRendered; }

		// The active layer's tileset's fringe sets, indexed by a tile's fringe
		// index; a null entry is a set that did not load.
		std::vector<std::shared_ptr<FringeSet>> fringeSets;
		// One byte a tile of the active layer, row by row: a fringe set's
		// index, NoFringe or MissingFringe. Made when the level is entered.
		std::unique_ptr<uint8_t[]> fringeMap;
		int32_t fringeMapWidth = 0;
		int32_t fringeMapHeight = 0;
		static constexpr uint8_t NoFringe = 252;
		static constexpr uint8_t MissingFringe = 254;
		int32_t fillerFringe = 0;
		uint32_t cameraClamp = 0;
		int32_t hiddenFillerTile = 0;
		int32_t hiddenFillerFringe = 0;

		// The fringe quads of cachedFringeRect's tiles, in key order.
		std::vector<FringeQuad> fringeQuads;
		iRect cachedFringeRect{0, 0, 0, 0};
		// The sum of the fringe sets' generations the cache was built with: a
		// reloaded set frees the textures its quads point to.
		uint64_t fringeGeneration = 0;

		// The frame's particle effects that give light, for the light pass.
		std::vector<ParticleEffect*> lightEffects;
		std::vector<PlacedDecal> decals;
		std::vector<PlacedCharacter> placedCharacters;
		std::unique_ptr<DecalTree> decalTree;
		std::unique_ptr<b2DynamicTree> characterTree;
		// The largest depth of a layer that holds patch props.
		float deepestItemDepth = 0.0f;
		// Makes the placed characters and runs their locator effects; null
		// without an asset handler.
		std::unique_ptr<RigidCharacterHandler> characterHandler;
		std::unique_ptr<RenderTarget> depthTarget;
		std::unique_ptr<LightOverlayEffect2WriteDepth> depthWriteEffect;
		std::shared_ptr<DynamicTexture> noiseTexture;
		int32_t characterCount = 0;
		int32_t particleCount = 0;

	private:
		void SetUpLevel();
		// Fills lightTextures through the texture handler.
		void LoadLightTextures();
		void LoadEnvironments();
		void LoadEnvironment(const EnvironmentDefinition& definition);
		// Environment A's definition; the table's fallback record when the
		// level's index is outside its environments, so the steps that read
		// it never meet a null one.
		const EnvironmentDefinition& GetEnvironmentADefinition() const;
		void UpdateBloomParameters();
		void UpdateOcclusionParameters();
		void PlacePatchItems(const TilemapLayer& layer);
		void PlaceCharacter(const Patchset::VisualEntity& item, const fpVector2& at, float depth, int32_t priority);
		void PlaceEffect(const Patchset::VisualEntity& item, const fpVector2& at, float depth);
		// The flags of the tile under a world point, 0 outside the grid.
		uint8_t FlagsAt(float x, float y) const;
		bool IsHiddenAt(float x, float y) const;
		void GatherBackdrops();
		void GatherTileLayers();
		void GatherProps();
		void GatherEntities(float dt);
		void GatherParticles();
		void DrawWorld(DrawContext& frame, QuadBatch& batch);

		struct RunKey
		{
			float depth = 0.0f;
			int32_t blendMode = 1;
			bool lit = false;
			bool occlusion = false;
		};
		RunKey RunKeyOf(const DrawItem& item) const;

		struct LightCache
		{
			bool valid = false;
			float depth = 0.0f;
			LightSetting setting;
		};
		LightCache lightCache_;
		LightBufferSource getLightBuffer_;
		TextureSource loadTexture_;
		// Bounds of the decals placed so far: min x, min y, max x, max y.
		float decalBox_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
		// Scratch lists of the gathering, emptied before each use.
		std::vector<PlacedDecal*> decalHits_;
		std::vector<int32_t> characterHits_;
		std::vector<TextureComponent*> sortedTextures_;
		std::vector<LocatorEffect> locatorEffects_;
		DrawListSorter sorter_;
		std::map<const Tileset*, std::weak_ptr<RepeatableTileCoordsList>> tileCoordsCache_;
		// The fringe cache merged with what was generated, swapped in; kept
		// for its storage.
		std::vector<FringeQuad> fringeMerge_;
		// Scratch of the combined-light shapes, kept between calls.
		std::vector<std::vector<iVector2>> combineHoles_;
		std::vector<iVector2> combineRing_;
		// Declared last and so dropped first: no hook runs on a visualizer
		// being taken apart.
		std::vector<EventConnection> connections_;
	};
}
