#pragma once

#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Event.h"
#include "Common/UserInterface/MenuItem.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Hud/MiniMapPainting.h"
#include "Game/World/Level/LevelState.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vek
{
	class CombineComponent;
	class ColorTextureOverlayFakeNearest;
	class DynamicTexture;
	class GameWorld;
	class GateComponent;
	class GenericBatch;
	class IEntityComponent;
	class MinimapComponent;
	class ParticleEffect;
	class SimulatorCollection;

	// The minimap of the level being played: one RGBA pixel per tile in a
	// texture that only the changed-tile rectangle repaints, shown magnified
	// around the view focus at tile_size pixels a tile, with the entity layers
	// on top (icons, combined entities, map pings and the pointers' particles).
	// Made by the game's widget factory as "mapui"; it needs the game's menu
	// components to find the world, and stays inert without them or without the
	// "tile_size" texture. Every OpenGL call happens in Draw, on the main
	// thread: the texture is made at the first draw and uploaded again only in
	// frames whose changed-tile rectangle is not empty.
	class MiniMapRenderer : public MenuItem
	{
	public:
		// The debug switches of the group "minimap"; all start off.
		struct Switches
		{
			static inline bool disableDraw = false;
			static inline bool disableFOW = false;
			static inline bool disableEntities = false;
			static inline bool disableCombined = false;
			static inline bool disableBlocks = false;
			static inline bool disableGates = false;
			static inline bool disableEffects = false;
			static inline bool disableMap = false;
			static inline bool disablePlayer = false;
			static inline bool showUpdateAreas = false;
			static inline bool disableClip = false;
			static inline bool disableTextureUpdate = false;
			// One-shot: the next update logs the table sizes.
			static inline bool logCounts = false;
			static void ResetAll();
		};

		// An icon to draw this frame.
		struct Icon
		{
			const Texture* texture = nullptr;
			// Pixels.
			fpVector2 position{0.0f, 0.0f};
			fpVector2 scale{1.0f, 1.0f};
		};

		MiniMapRenderer(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~MiniMapRenderer() override;

		// The view, then the layers (gates, blocks, pings and pointer
		// particles, icons), then the static block tiles.
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// Makes the pixel buffer over the whole grid and the texture from it, then
		// clears the changed-tile rectangle. OpenGL: main thread only.
		void InitializeMinimapTexture();
		// The part of the texture update without OpenGL: follows the mineral
		// detector, makes the pixels at the first call, and repaints and clears
		// the changed-tile rectangle. True when the pixels changed since the
		// texture was last given them.
		bool RepaintPixels();

		// Zero while the widget is inert (no "tile_size" texture, no world, or
		// the texture could not be made).
		float GetTileScale() const { return tileScale_; }
		const MiniMap::View& GetView() const { return view_; }
		// One pixel per tile, grid width a row; null before the first draw.
		const Color32* GetPixels() const { return pixels_.get(); }
		const std::vector<Icon>& GetIcons() const { return icons_; }
		const MiniMap::TileSet& GetBlockTiles() const { return blockTiles_; }
		const MiniMap::TileSet& GetStaticBlockTiles() const { return staticBlockTiles_; }
		std::size_t GetPingCount() const { return pings_.size(); }
		std::size_t GetQuestGatedPingCount() const { return questGatedPings_.size(); }
		std::size_t GetParticleCount() const { return particles_.size(); }
		bool HasTextureEntity(EntityId id) const { return textureEntities_.count(id) != 0; }
		const std::shared_ptr<DynamicTexture>& GetTexture() const { return texture_; }

	private:
		struct GateEntry
		{
			MinimapComponent* minimap = nullptr;
			GateComponent* gate = nullptr;
			bool lastOpen = false;
		};
		struct TextureEntry
		{
			MinimapComponent* minimap = nullptr;
			CombineComponent* combine = nullptr;
		};
		struct BlockEntry
		{
			MinimapComponent* minimap = nullptr;
			iRect cover{};
		};
		using PointerKey = LevelState::NameIdKey;

		// The layers (MiniMapLayers.cpp).
		void OnAdded(IEntityComponent& component);
		void OnRemoved(IEntityComponent& component);
		void OnQuestsChanged();
		void ClassifyGate(EntityId id, GateEntry& entry);
		void ChooseTexture(MinimapComponent& minimap, Entity& entity);
		void AddBlockEntity(MinimapComponent& minimap);
		void RemoveBlockEntity(EntityId id);
		void UpdateGates();
		void UpdateBlocks();
		void UpdatePingsAndParticles(float dt);
		void UpdateIcons();
		void OfferIcon(MinimapComponent& minimap, CombineComponent* combine);
		void DrawCombined(GenericBatch& batch);
		void DrawParticles(GenericBatch& batch);

		void UpdateView();
		void UpdateStaticBlockTiles();
		void LogCounts() const;
		void AddChanged(const iRect& tiles);
		bool OwnsUpgrade(const char* name) const;
		void ReadColours();
		// The world point on the widget.
		fpVector2 ToScreen(fpVector2 world) const;
		uint8_t TileFlags(int32_t x, int32_t y, uint8_t outside) const;

		GameWorld* world_ = nullptr;
		SimulatorCollection* simulators_ = nullptr;

		std::unordered_map<PointerKey, std::shared_ptr<ParticleEffect>, LevelState::NameIdKeyHash> particles_;
		bool pingsEnabled_ = true;
		MiniMap::View view_;
		std::vector<EventConnection> connections_;
		std::unordered_map<EntityId, GateEntry> gates_;
		std::unordered_map<EntityId, TextureEntry> textureEntities_;
		std::unordered_map<EntityId, MinimapComponent*> pings_;
		std::unordered_map<EntityId, MinimapComponent*> questGatedPings_;
		std::unordered_map<EntityId, BlockEntry> blockEntities_;
		MiniMap::TileSet blockTiles_{0.9f};
		MiniMap::TileSet staticBlockTiles_{0.9f};
		bool blockTilesChanged_ = false;
		bool mapRedraw_ = false;
		bool mineralDetector_ = false;
		std::vector<Icon> icons_;
		std::vector<std::pair<MinimapComponent*, CombineComponent*>> combined_;
		Color32 drawColour_{255, 255, 255, 255};
		float drawAlpha_ = 1.0f;
		std::unique_ptr<Color32[]> pixels_;
		iVector2 pixelSize_{0, 0};
		// The pixels changed since the last upload.
		bool pixelsChanged_ = false;
		std::shared_ptr<DynamicTexture> texture_;
		Texture textureRegion_;
		// A texture creation failed: the widget draws nothing from then on.
		bool textureFailed_ = false;
		Texture tileSizeTexture_;
		Texture whiteTilePadded_;
		bool warnedNoWhiteTile_ = false;
		MiniMap::Colours colours_{};
		std::unique_ptr<ColorTextureOverlayFakeNearest> fogEffect_;
		float tileScale_ = 0.0f;
	};
}
