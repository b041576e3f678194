#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/UserInterface/MenuItem.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/World/Level/LevelState.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace vek
{
	class ColorTextureOverlayFakeNearest;
	class GameComponents;
	class GenericBatch;
	class WorldMapModel;

	// The widget that draws a world-map model: a tiled backdrop, the level
	// pictures ("Worldmap/<level>") under the map fog, the lines between used
	// doors, the door and teleporter icons, the pulsing player icon, a
	// vignette at both sides and the pointers that lead into levels. Made by
	// the game's widget factory as "mapcanvas"; it needs the game's menu
	// components for the world and the fog, and with others draws only its
	// sprite. The map screen gives it the model and the camera every update.
	// OpenGL only in Draw, on the main thread.
	class WorldMapRenderer : public MenuItem
	{
	public:
		// The debug switch "disableWorldMapFOW" of the group "game debug": the
		// level pictures are drawn whole, without the fog.
		static inline bool disableWorldMapFOW = false;

		WorldMapRenderer(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~WorldMapRenderer() override;

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// No interpolation across a jump of the camera.
		void ResetCamera();
		// Hands the map fog the tiles where the shown pointers stand.
		void ApplyPointerReveals(const WorldMapModel& target);
		void OnUpgradesChanged();

		void SetModel(std::shared_ptr<WorldMapModel> value) { model = std::move(value); }
		const std::shared_ptr<WorldMapModel>& GetModel() const { return model; }
		void SetCameraPosition(const fpVector2& value) { cameraPosition = value; }
		const fpVector2& GetCameraPosition() const { return cameraPosition; }
		// Where the map origin was drawn, for picking with the mouse.
		const fpVector2& GetDrawOffset() const { return drawOffset; }
		void SetDrawOffset(const fpVector2& value) { drawOffset = value; }
		void SetCameraReset(int value) { cameraReset = value; }
		int GetCameraReset() const { return cameraReset; }
		float GetVignetteScale() const { return vignetteScale; }

	private:
		using Pointer = LevelState::Pointer;

		// The pointer's place on the map, false when it has none there.
		bool PointerMapPosition(const Pointer& pointer, const WorldMapModel& target, fpVector2& position) const;
		// The picture of the level; empty when it is not there.
		const Texture& LevelPicture(mapped_const_string_ref level);
		void DrawLevels(GenericBatch& batch, const fpRect& widget, float viewScale);

		std::vector<EventConnection> eventConnections;
		GameComponents* components = nullptr;
		std::shared_ptr<WorldMapModel> model;
		fpVector2 cameraPosition{0.0f, 0.0f};
		fpVector2 drawOffset{0.0f, 0.0f};
		fpVector2 previousCamera{0.0f, 0.0f};
		fpVector2 currentCamera{0.0f, 0.0f};
		// -2: the next update starts the interpolation afresh.
		int cameraReset = -2;
		double time = 0.0;
		Texture backdrop;
		Texture vignette;
		// -1 without a "vignette" item.
		float vignetteScale = -1.0f;
		std::unique_ptr<ColorTextureOverlayFakeNearest> fogEffect;
		// The level pictures by level, looked up once each.
		std::unordered_map<mapped_const_string_ref, Texture, MappedStringHash> pictures;
	};
}
