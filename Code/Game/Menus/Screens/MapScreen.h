#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"
#include "Game/Menus/Screens/GameMenuScreen.h"
#include "Game/Menus/Screens/MapPanController.h"

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Frame;
	class Label;
	class ObjectiveList;
	class Sequence;
	class WorldMapModel;
	class WorldMapRenderer;

	// The world-map tab of the game menus ("screen_map"): the map canvas
	// "mapcanvas_maparea" drawing a world-map model, panned by the menu
	// directions and the mouse, zoomed out and back, with the share of the
	// area's secrets found. Three map modes: 0 the normal map; 1 the
	// teleporter map, where a crosshair moves between unlocked teleporters;
	// 2 the quest-pointer map, where the camera travels from the player to
	// each new quest place in turn and a prompt then closes the menus.
	//
	// Each showing rebuilds the model from the game at that moment. A layout
	// without the canvas, the objective list or the secrets label logs an
	// ERROR and goes without that part; one of another widget kind is left
	// out without a message. Main thread only.
	class MapScreen : public GameMenuScreen
	{
	public:
		static constexpr const char* SpriteName = "screen_map";
		// Map modes.
		static constexpr int NormalMap = 0;
		static constexpr int TeleporterMap = 1;
		static constexpr int QuestPointerMap = 2;

		MapScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus);
		~MapScreen() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		void OnShow() override;
		void OnHide() override;

		// Chosen by the game menus before the screen shows for a teleporter or
		// quest-map opening.
		void SetMapMode(int mode);
		// The menus may close: not while the quest places are still shown, nor
		// while a teleport counts down.
		bool CanClose() const;
		void ToggleZoom();
		void QuestSequenceDone();

		// The teleporter map's operations; they act only on that map.
		// Starts the teleport from current to target: the player enters the
		// tube, the screen fades to black over "EnterDoorFadeTime", and the
		// level change (a fast travel) follows in Update. Outside the
		// teleporter map, or to a locked teleporter, a WARNING and nothing.
		void ActivateTeleporter(mapped_const_string_ref current, mapped_const_string_ref target,
			mapped_const_string_ref targetLevel);
		// Teleports to the hovered teleporter, when there is one.
		void ActivateHovered();
		// The first press glides the crosshair to the hub (at the hub, back to
		// the stored return teleporter); a second one, during or after the
		// glide, teleports there.
		void QuickJump();

		// The model's map mode; 0 without a model.
		int GetMapMode() const;

		WorldMapRenderer* mapArea = nullptr;
		MapPanController panController;
		std::shared_ptr<WorldMapModel> model;
		ObjectiveList* objectiveList = nullptr;
		Label* secretsLabel = nullptr;
		Label* tubeNameLabel = nullptr;
		std::unique_ptr<Frame> nameTag;
		bool tubeNameHidden = false;
		float questPointerTimer = 0.0f;
		// Directional and mouse input waits while above 0, unless it went idle.
		float inputDelay = 0.0f;
		bool wasHovering = true;
		bool atHub = false;
		bool snapping = false;
		float snapTime = 0.0f;
		fpVector2 snapFrom{0.0f, 0.0f};
		fpVector2 snapTo{0.0f, 0.0f};
		mapped_const_string_ref snapTarget;
		bool snapIsQuickJump = false;
		// 0x02 left, 0x04 up, 0x08 down, 0x10 right.
		int navArrows = 0;
		bool navValid = false;
		iVector2 keyDirection{0, 0};
		bool questDonePromptShown = false;
		// Read and cleared by the menu handler after each update.
		bool closeRequested = false;
		bool crosshairMode = true;
		bool crosshairOnTeleporter = false;
		bool hoveringCurrent = false;
		float crosshairScale = 0.0f;
		fpVector2 crosshairSize{0.0f, 0.0f};
		fpRect crosshairRect{};
		Texture cornerTexture;
		Texture arrowTexture;
		const WorldMapItemsDefinition::Crosshair* crosshairDefinition = nullptr;
		float teleportDelay = 0.0f;
		bool teleportStarted = false;
		// The door sequence of the level change in progress. Once it has
		// finished or been dropped without the level changing, the teleport is
		// over and the map answers again.
		std::weak_ptr<Sequence> teleportSequence;
		std::string destinationLevel;
		std::string destinationEntity;
		bool zoomedOut = false;
		fpVector2 lastCamera{0.0f, 0.0f};

	private:
		// The child of that name; ERROR when the layout has none.
		MenuItem* FindRequired(const char* childName, const char* what);
		void UpdateSecretsLabel();
		void CheckCaveCompletion();
		// Writes the camera into the pan controller (and stops it) and the canvas.
		void SetCamera(const fpVector2& camera);
		void UpdateQuestTravel(float dt, fpVector2& camera);
		void ClampToBounds(float dt, fpVector2& camera, bool& changed);
		void ShowDonePrompt();
		void AddZoomPrompt();

		// The teleporter map's steps; only that map calls them.
		bool PickTeleporter(UserInput& input);
		void StartSnap(const fpVector2& from, const fpVector2& to, mapped_const_string_ref teleporter,
			bool quickJump);
		void ShowTubeName();
		void HideTubeName();
		void UpdatePrompts(bool teleportAvailable);
		void UpdateTeleportCountdown(float dt);
		void StartLevelChange();
		// The level change has finished or failed: its door sequence is done or gone.
		bool IsTeleportOver() const;
		void UpdateCameraTargets(float dt, fpVector2& camera);
		void UpdateCrosshair(const UpdateContext& context, const fpVector2& camera, bool wasMoving);
		void DrawCrosshair(DrawContext& context);
		// The hub, or at the hub the stored return teleporter (empty without one).
		mapped_const_string_ref QuickJumpTarget() const;
		// Where the arrows lead from: the teleporter the player stands at while
		// on it, else the hovered one, else none.
		mapped_const_string_ref NavigationOrigin() const;
		// From an icon's anchor to its centre.
		fpVector2 IconCentreOffset() const;

		// The held mouse moved far enough to count as a drag since its press;
		// its release then picks nothing.
		bool pressDragged = false;
	};
}
