/*
 * Runs the map screen as a plain map, as a teleporter picker or as a tour of quest destinations.
 * The model holds the map's data, the pan controller the camera, and the map canvas is given both.
 * HandleInput feeds the controller and picks teleporters; Update moves the camera, lets the quest
 * tour or the teleporter mode adjust it, holds it to the map's bounds and passes it on. The mode
 * has to be set before OnShow, which chooses camera, prompts and direction keys by it. Zooming
 * replaces the model, so pointers to its items must not be kept across a zoom.
 */
#include "Game/Menus/Screens/MapScreen.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Popup.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Frame.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/UserInterface/Label.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Hud/WorldMapRenderer.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/ObjectiveList.h"
#include "Menus/IndicatorBarEntry.h"
#include "Menus/MenuLines.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// How far a drag may take the camera beyond the map, and where it
		// springs back to after the release, map pixels.
		constexpr float DragMargin = 100.0f;
		constexpr float RestMargin = 20.0f;
		// Panning waits this long after the screen shows, so that the button
		// that opened the map does not move it.
		constexpr float ShowInputDelay = 0.4f;
		constexpr float ZoomedOutScale = 0.5f;

		const char* const HubTeleporter = "townhub_teleporter_01";
		const char* const FindMapQuest = "quest_find_map";
		const char* const ZoomAction = "menu_map_zoom";

		const Constants& GameConstants()
		{
			static const Constants fallback;
			return Constants::Current ? *Constants::Current : fallback;
		}

		fpRect Grown(const fpRect& rect, float margin)
		{
			return {rect.x - margin, rect.y - margin, rect.width + 2.0f * margin, rect.height + 2.0f * margin};
		}

		// Left and top edges inside, right and bottom outside.
		bool Inside(const fpVector2& point, const fpRect& rect)
		{
			return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
				point.y < rect.y + rect.height;
		}

		// How far the value lies beyond [low, high], signed; 0 inside.
		float Beyond(float value, float low, float high)
		{
			if (value < low)
				return value - low;
			if (value > high)
				return value - high;
			return 0.0f;
		}

		// Keeps a point's relative place when the bounds change: x 600 in bounds from 0 to 2000
		// becomes 300 in bounds from 0 to 1000.
		fpVector2 Remap(const fpVector2& point, const fpRect& from, const fpRect& to)
		{
			// An axis of no extent maps nowhere: it keeps its value.
			fpVector2 mapped = point;
			if (from.width != 0.0f)
				mapped.x = (point.x - from.x) * (to.width / from.width) + to.x;
			if (from.height != 0.0f)
				mapped.y = (point.y - from.y) * (to.height / from.height) + to.y;
			return mapped;
		}
	}

	MapScreen::MapScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& owner)
		: GameMenuScreen(components, sprites, owner, SpriteName)
	{
		if (resizeFlags != ResizeAll)
			resizeFlags = ResizeAll;
		UpdateLayout();
		objectiveList = dynamic_cast<ObjectiveList*>(FindRequired("objectivelist_main", "objective list"));
		secretsLabel = dynamic_cast<Label*>(FindRequired("label_secrets", "secrets label"));
		tubeNameLabel = dynamic_cast<Label*>(FindChildPtr("label_tube_name"));
		const WorldMapItemsDefinition& items = DefinitionTable<WorldMapItemsDefinition>::Instance().GetDefault();
		TextureHandler* textures = components.GetTextureHandler();
		if (tubeNameLabel && textures && !items.teleporterNameTag.frameTexture.empty())
		{
			nameTag = std::make_unique<Frame>(
				*textures, Color32{255, 255, 255, 255}, items.teleporterNameTag.frameTexture.c_str(), fpRect{}, 0);
			// The name is written in the tag's own colour, chosen to read over
			// its frame; the label draws in its sprite's colour.
			if (tubeNameLabel->sprite)
			{
				tubeNameLabel->sprite->color = items.teleporterNameTag.textColor;
				tubeNameLabel->sprite->dirty = true;
			}
		}

		const Constants::WorldMapCamera& camera = GameConstants().worldMapCamera;
		panController.Configure(camera);
		// Replaces the controller's default names with the menu directions. The second set, added
		// below, can still pan when OnShow turns this one off for picking teleporters.
		panController.SetActionSet(panController.primarySet, InternString("menu_up"), InternString("menu_down"),
			InternString("menu_left"), InternString("menu_right"));
		panController.AddActionSet(InternString("menu_map_secondary_up"), InternString("menu_map_secondary_down"),
			InternString("menu_map_secondary_left"), InternString("menu_map_secondary_right"));

		mapArea = dynamic_cast<WorldMapRenderer*>(FindRequired("mapcanvas_maparea", "map canvas"));
		model = std::make_shared<WorldMapModel>(components, 1.0f);
		if (mapArea)
			mapArea->SetModel(model);

		crosshairDefinition = &items.crosshair;
		if (textures)
		{
			if (!items.crosshair.cornerTexture.empty())
				cornerTexture = textures->LoadTexture(items.crosshair.cornerTexture.c_str());
			if (!items.crosshair.arrowTexture.empty())
				arrowTexture = textures->LoadTexture(items.crosshair.arrowTexture.c_str());
		}
		crosshairSize = {items.crosshair.size, items.crosshair.size};
	}

	MapScreen::~MapScreen() = default;

	MenuItem* MapScreen::FindRequired(const char* childName, const char* what)
	{
		// A child the layout has but that was not made as a widget (a build
		// without the game's widget factories) is left out quietly; one the
		// layout lacks is a fault of the layout.
		MenuItem* child = FindChildPtr(childName);
		if (child)
			return child;
		// Without a layout at all (its sprite set not loaded) the screen is
		// empty like every other screen, and says nothing.
		bool inLayout = !sprite;
		if (sprite)
		{
			// An instance name may carry a suffix after two underscores: "label_secrets__2" counts
			// as "label_secrets", while "label_secrets2" does not.
			const std::string prefix = std::string(childName) + "__";
			for (std::int32_t i = 0; i < sprite->childCount && !inLayout; ++i)
			{
				const std::string& instance = sprite->GetChild(i).GetName();
				inLayout = instance == childName || instance.rfind(prefix, 0) == 0;
			}
		}
		if (!inLayout)
			VEK_LOG_ERROR("The map screen's layout has no " << what << " '" << childName << "'; it goes without.");
		return nullptr;
	}

	int MapScreen::GetMapMode() const { return model ? model->GetMode() : NormalMap; }

	void MapScreen::SetCamera(const fpVector2& camera)
	{
		panController.position = camera;
		// Without the stop, a drag in progress would put the camera back to its own start plus
		// offset in the next update.
		panController.Stop();
		if (mapArea)
			mapArea->SetCameraPosition(camera);
	}

	void MapScreen::UpdateSecretsLabel()
	{
		const GameWorld* world = gameComponents->world;
		const LevelDefinition* level = world ? world->levelState.currentLevel : nullptr;
		if (!secretsLabel || !level)
			return;
		const auto& perArea = GameConstants().secretsPerArea;
		const auto entry = perArea.find(level->areaName);
		const int32_t total = entry == perArea.end() ? 0 : entry->second;
		if (level->noSecrets || total <= 0)
			secretsLabel->SetTextKey("menu_map_no_secrets");
		else
		{
			const int32_t found = world->persistent ? world->persistent->GetAreaSecretsFound(level->areaName) : 0;
			secretsLabel->SetTextKey("menu_map_secrets");
			// Whole percent, rounded down: 3 of 8 gives 300 / 8 = 37. The product is taken in 64
			// bits so that it cannot overflow.
			secretsLabel->SetArgumentValue(1, int32_t(int64_t(found) * 100 / total));
		}
		secretsLabel->SetArgument(0, LineOf(level->areaNameStringId.ToStdString()));
	}

	// Rechecks, when the map opens, whether the current challenge cave is done. A cave already
	// marked returns early, so the achievement counter is set here only when the mark changes.
	void MapScreen::CheckCaveCompletion()
	{
		GameWorld* world = gameComponents->world;
		const LevelDefinition* level = world ? world->levelState.currentLevel : nullptr;
		if (!level || !level->isChallengeCave || !world->persistent || !gameComponents->simulators)
			return;
		PersistentLevelData& data = world->persistent->GetLevelData(world->persistent->level.ToStdString());
		if (data.completed)
			return;
		data.completed = gameComponents->simulators->GetLevelSimulator().IsLevelDone();
		// Set, not added: the counter ends at the completed levels however
		// often the level's own recheck saw them too.
		if (data.completed && !level->ignoredForAchievementCounter)
			AchievementSystem::UpdateCounter(
				"cntr_caves_completed", world->persistent->CountCompletedLevels(), true, true);
	}

	void MapScreen::AddZoomPrompt()
	{
		menus->SetPrompts(IndicatorBarEntry(ZoomAction, ZoomAction, [this] { ToggleZoom(); }));
	}

	void MapScreen::OnShow()
	{
		UpdateSecretsLabel();
		CheckCaveCompletion();
		model->Rebuild();
		model->RefreshDoorFog();

		inputDelay = ShowInputDelay;
		snapping = false;
		questDonePromptShown = false;
		// Has to be false again, or Update and HandleInput would return at once.
		closeRequested = false;
		// Drops a fling or input left from the last showing, which would otherwise move the newly
		// placed camera.
		panController.ResetMotion();
		model->UpdatePlayerPosition();
		atHub = model->GetCurrentTeleporter() == InternString(HubTeleporter);

		if (mapArea && mapArea->GetModel())
		{
			mapArea->SetCameraReset(-2);
			mapArea->ApplyPointerReveals(*model);
		}

		const int mode = model->GetMode();
		if (mode == TeleporterMap)
		{
			crosshairMode = true;
			model->SetHovered(nullptr);
			// In this mode the menu directions step between teleporters in HandleInput, so they
			// must not pan the map as well.
			panController.SetActionSetFlags(panController.primarySet, false, false);
			const mapped_const_string_ref current = model->GetCurrentTeleporter();
			if (const WorldMapModel::TeleporterItem* item = model->FindItem(current))
			{
				// Centres the camera on the tube, whose position marks its pivot: position 200,
				// size 40 and pivot 10 give 200 + 20 - 10 = 210.
				SetCamera(item->position + (model->GetTubeSize() * 0.5f - model->GetTubePivot()));
				model->SelectTeleporter(current);
				crosshairOnTeleporter = true;
				hoveringCurrent = true;
				ShowTubeName();
			}
			else
			{
				SetCamera(model->GetPlayerPosition());
				HideTubeName();
			}
			navValid = false;
			UpdatePrompts(false);
			tubeNameHidden = false;
		}
		else
		{
			if (mode == NormalMap)
				AddZoomPrompt();
			crosshairMode = false;
			// The controller keeps its flags between showings, so what the teleporter mode turned
			// off is turned on again.
			panController.SetActionSetFlags(panController.primarySet, true, true);
			SetCamera(model->GetPlayerPosition());
			tubeNameHidden = true;
		}
		if (objectiveList)
			objectiveList->hidden = mode == QuestPointerMap;
		crosshairScale = 0.0f;
	}

	void MapScreen::OnHide()
	{
		panController.pressedInArea = false;
		snapping = false;
		questDonePromptShown = false;
		closeRequested = false;
		GameWorld* world = gameComponents->world;
		// Marks not yet visited are dropped, so that an old tour does not run on at the next
		// showing.
		if (world)
			world->levelState.questPairs.clear();
		QuestSimulator* quests = gameComponents->simulators ? &gameComponents->simulators->GetQuestSimulator() : nullptr;
		const int mode = model->GetMode();
		if (mode == TeleporterMap)
		{
			model->SetHovered(nullptr);
			// The counterpart of the 1 that SetMapMode reports for this objective type.
			if (quests)
				quests->ProgressObjectives(QuestSimulator::ObjectiveType::FindTeleporter, model->GetCurrentTeleporter(), -1);
		}
		else if (mode == QuestPointerMap && world && world->persistent && quests)
		{
			const mapped_const_string_ref quest = InternString(FindMapQuest);
			// Closing the quest map is what moves this quest on; with any other status there is
			// neither popup nor advance.
			if (world->persistent->questState.GetQuestStatus(quest) == QuestCompletionStatus::InProgress)
			{
				ShowOkPopup(LineOf("popup_find_map_title"), LineOf("popup_find_map_text"), -1.0f);
				quests->AdvanceQuest(quest, true, {});
			}
		}
		// Returns to full scale, so that the next showing does not open zoomed out.
		if (zoomedOut)
			ToggleZoom();
	}

	void MapScreen::SetMapMode(int mode)
	{
		if (mode == TeleporterMap && gameComponents->simulators)
			gameComponents->simulators->GetQuestSimulator().ProgressObjectives(
				QuestSimulator::ObjectiveType::FindTeleporter, model->GetCurrentTeleporter(), 1);
		else if (mode == QuestPointerMap && gameComponents->world)
		{
			// Chains the marks into one journey, so they must be in levelState before this call.
			// With the player at (10, 20) and marks at (100, 50) and (300, 80), the first runs
			// from (10, 20) to (100, 50) and the second from there to (300, 80). Fractions are cut
			// off.
			model->UpdatePlayerPosition();
			fpVector2 from = model->GetPlayerPosition();
			for (LevelState::QuestMapMark& mark : gameComponents->world->levelState.questPairs)
			{
				const fpVector2 to = model->GetWorldMapPosition(
					InternString(mark.level.c_str()), InternString(mark.entity.c_str()));
				mark.values[0] = int32_t(from.x);
				mark.values[1] = int32_t(from.y);
				mark.values[2] = int32_t(to.x);
				mark.values[3] = int32_t(to.y);
				from = to;
			}
		}
		model->SetMode(mode);
	}

	// Holds the screen open while quest marks are left to visit or a teleport is counting down.
	bool MapScreen::CanClose() const
	{
		const int mode = GetMapMode();
		if (mode == QuestPointerMap)
			return !gameComponents->world || gameComponents->world->levelState.questPairs.empty();
		if (mode == TeleporterMap)
			return teleportDelay <= 0.0f;
		return true;
	}

	void MapScreen::ShowDonePrompt()
	{
		menus->SetPrompts(IndicatorBarEntry("menu_accept", "menu_quest_sequence_done_prompt",
							  [this] { QuestSequenceDone(); }),
			IndicatorBarEntry(ZoomAction, ZoomAction, [this] { ToggleZoom(); }));
		questDonePromptShown = true;
	}

	void MapScreen::QuestSequenceDone()
	{
		// From here on Update and HandleInput do nothing until the screen is hidden or shown
		// again.
		closeRequested = true;
		menus->RefreshPrompts();
		questDonePromptShown = false;
	}

	// Moves the camera along the first mark and removes the mark when its time is up; the caller
	// has to make sure there is a world. With w = 1, m = 2 and n = 1, the camera rests until the
	// timer reaches 1 and travels until 3, where the mark's shown flag drops; at 4 the mark is
	// erased.
	void MapScreen::UpdateQuestTravel(float dt, fpVector2& camera)
	{
		std::vector<LevelState::QuestMapMark>& marks = gameComponents->world->levelState.questPairs;
		if (marks.empty())
			return;
		const Constants::SequencedWorldPointer& timing = GameConstants().sequencedWorldPointer;
		const float w = timing.waitBeforeMoveTime;
		const float m = timing.moveTime;
		const float n = timing.waitBeforeMoveNextTime;
		LevelState::QuestMapMark& mark = marks.front();

		questPointerTimer += dt;
		if (ButtonsUI* buttons = gameComponents->world->hud.buttonsUI.get())
		{
			buttons->deathShown = true;
			if (buttons->skipRequested)
			{
				// The request is used up, so one skip passes one mark. The timer goes to the
				// mark's end, which puts the camera on the target and erases the mark in this same
				// update.
				buttons->skipRequested = false;
				questPointerTimer = m + w + n;
			}
		}
		// Without a move time there is nothing to divide by, and the camera jumps to the target
		// once the wait is over.
		const float share = m > 0.0f ? std::clamp((questPointerTimer - w) / m, 0.0f, 1.0f)
									 : (questPointerTimer >= w ? 1.0f : 0.0f);
		const float s = MathTools::Interpolate(MathTools::SmoothStep, share);
		const fpVector2 from{float(mark.values[0]), float(mark.values[1])};
		const fpVector2 to{float(mark.values[2]), float(mark.values[3])};
		camera = from + (to - from) * s;
		if (questPointerTimer >= w + m)
			mark.shown = false;
		if (questPointerTimer >= n + w + m)
		{
			// mark refers to the element erased here and must not be used afterwards; camera
			// already holds the result.
			marks.erase(marks.begin());
			// Starting below zero gives the next mark an extra pause: the camera rests for n + w
			// before it moves on.
			questPointerTimer = -n;
			if (marks.empty())
				ShowDonePrompt();
		}
		SetCamera(camera);
	}

	// Works with two limits. The hard one, 100 beyond the bounds, holds even during a drag; the
	// soft one, 20 beyond, pulls the camera back once no drag is under way. changed is raised here
	// but not cleared, so the caller has to start it at false.
	void MapScreen::ClampToBounds(float dt, fpVector2& camera, bool& changed)
	{
		fpRect bounds = model->GetBounds();
		float margin = RestMargin;
		if (!model->IsPlayerKnown())
		{
			// When the player's place is not known, the bounds shrink to the one point the model
			// gives, and the camera is drawn to it.
			bounds = {model->GetPlayerPosition().x, model->GetPlayerPosition().y, 0.0f, 0.0f};
			margin = 0.0f;
		}
		const fpRect hard = Grown(bounds, DragMargin);
		const fpRect soft = Grown(bounds, margin);
		bool clamped = false;
		if (!Inside(camera, hard))
		{
			camera.x = std::clamp(camera.x, hard.x, hard.x + hard.width);
			camera.y = std::clamp(camera.y, hard.y, hard.y + hard.height);
			clamped = true;
			changed = true;
		}
		if (panController.dragging)
			return;
		if (clamped || !Inside(camera, soft))
		{
			// The pull is a share of the distance, so it weakens near the limit: 80 beyond, with a
			// panSpeed of 600 and dt = 1/60, k is 0.1 and the camera goes back by 8, then by 7.2.
			const float k = dt * 0.01f * panController.panSpeed;
			const float bx = Beyond(camera.x, soft.x, soft.x + soft.width);
			const float by = Beyond(camera.y, soft.y, soft.y + soft.height);
			camera.x -= bx * k;
			camera.y -= by * k;
			changed = changed || bx != 0.0f || by != 0.0f;
		}
	}

	void MapScreen::Update(UpdateContext& context)
	{
		if (closeRequested || !model)
			return;
		const float dt = context.timeStep;
		const int mode = model->GetMode();
		// A teleport holds up everything else: first the countdown, then the started sequence has
		// to end before the camera and the widgets are updated again.
		if (mode == TeleporterMap && teleportDelay > 0.0f)
		{
			UpdateTeleportCountdown(dt);
			return;
		}
		if (mode == TeleporterMap && teleportStarted)
		{
			if (!IsTeleportOver())
				return;
			teleportStarted = false;
			teleportSequence.reset();
		}

		if (mapArea)
		{
			const fpRect& area = mapArea->screenRect;
			crosshairRect = {area.x + area.width * 0.5f - crosshairSize.x * 0.5f,
				area.y + area.height * 0.5f - crosshairSize.y * 0.5f, crosshairSize.x, crosshairSize.y};
		}

		// Taken before the controller's update, which uses up the input and would make a map moved
		// by keys look still.
		const bool wasMoving = panController.IsMoving();
		panController.Update(dt);
		fpVector2 camera = panController.position;

		if (gameComponents->world)
			UpdateQuestTravel(dt, camera);
		// A quest map without marks gets its closing prompt here, because UpdateQuestTravel
		// returns early when the list is empty.
		if (mode == QuestPointerMap && gameComponents->world && gameComponents->world->levelState.questPairs.empty() &&
			!questDonePromptShown)
			ShowDonePrompt();

		if (mode == TeleporterMap)
			UpdateCameraTargets(dt, camera);
		if (mapArea)
			mapArea->SetCameraPosition(camera);

		bool changed = false;
		ClampToBounds(dt, camera, changed);
		if (changed)
		{
			// The corrected place goes back to the controller, or its next update would go on from
			// the place outside the limits.
			panController.position = camera;
			// A drag recomputes the camera from where it began every update, so
			// it is held at the edge without being ended.
			if (!panController.dragging)
				panController.Stop();
			if (mapArea)
				mapArea->SetCameraPosition(camera);
		}

		if (mode == TeleporterMap)
			UpdateCrosshair(context, camera, wasMoving);
		if (tubeNameLabel)
			tubeNameLabel->hidden = tubeNameHidden;
		lastCamera = camera;
		inputDelay -= dt;
		MenuItem::Update(context);
	}

	bool MapScreen::HandleInput(UserInput& input)
	{
		if (closeRequested || !model)
			return false;
		const int mode = model->GetMode();
		if (mode == TeleporterMap && (teleportDelay > 0.0f || teleportStarted))
			return false;
		bool result = false;
		bool picked = false;
		bool dragged = false;
		bool skipToAccept = false;

		if (mode == TeleporterMap && (input.leftPressed || input.leftDown || input.leftReleased))
		{
			if (!snapping)
			{
				if (input.leftPressed && mapArea && Inside(input.pointer, mapArea->screenRect))
					crosshairMode = false;
				bool pickedTeleporter = false;
				if (!panController.IsMoving())
				{
					pickedTeleporter = PickTeleporter(input);
					result = pickedTeleporter;
					picked = true;
				}
				if (input.leftReleased)
					crosshairMode = !panController.pressedInArea;
				// A teleporter picked by the mouse skips the panning below, so the same click does
				// not also begin a drag.
				skipToAccept = pickedTeleporter;
			}
			else
				skipToAccept = true;
		}

		bool movingSkip = false;
		if (!skipToAccept && !snapping)
		{
			if (mapArea)
				panController.dragArea = mapArea->screenRect;
			// Idle input ends the delay early, since the button that opened the map has been let
			// go by then.
			if (inputDelay <= 0.0f || InputHandler::IsIdle(input))
			{
				panController.ReadInput(input);
				dragged = panController.MouseDrag(input);
				inputDelay = 0.0f;
			}
			if (mode == TeleporterMap)
			{
				if (!input.leftDown)
					crosshairMode = !panController.pressedInArea;
				if (panController.IsMoving())
				{
					snapping = false;
					snapTime = 0.0f;
				}
				const int right = InputHandler::WasActionRepeated(input, "menu_right") ? 1 : 0;
				const int left = InputHandler::WasActionRepeated(input, "menu_left") ? 1 : 0;
				const int down = InputHandler::WasActionRepeated(input, "menu_down") ? 1 : 0;
				const int up = InputHandler::WasActionRepeated(input, "menu_up") ? 1 : 0;
				// A step goes along one axis, and the vertical one wins: right and down together
				// give (1, 1), cut to (0, 1). Opposite directions cancel out.
				keyDirection = {right - left, down - up};
				if (keyDirection.y != 0)
					keyDirection.x = 0;
				if (keyDirection != iVector2{0, 0})
				{
					crosshairMode = true;
					panController.pressedInArea = false;
					PickTeleporter(input);
					result = true;
				}
			}
			movingSkip = panController.IsMoving();
		}

		// Accept is ignored while the map moves, and also when this input step has already picked
		// something.
		if (!movingSkip && mode == TeleporterMap && !result && InputHandler::WasActionPressed(input, "menu_accept"))
		{
			ActivateHovered();
			result = true;
		}

		if (mode == TeleporterMap)
		{
			if (result)
				return true;
			if (InputHandler::WasActionPressed(input, "menu_map_quick_jump"))
			{
				QuickJump();
				return true;
			}
		}
		else if (result)
			return true;

		if (questDonePromptShown &&
			(InputHandler::WasActionPressed(input, "menu_accept") || InputHandler::WasActionPressed(input, "menu_cancel")))
		{
			QuestSequenceDone();
			return true;
		}

		// Left for steps that have made no attempt yet: picked is set when the mouse branch tried,
		// dragged rules out a drag, and a direction step has returned above.
		if (!picked && !dragged && mode == TeleporterMap && PickTeleporter(input))
			return true;

		if (mode != QuestPointerMap && InputHandler::WasActionPressed(input, ZoomAction))
		{
			if (gameComponents->soundPlayer)
				gameComponents->soundPlayer->Play(gameComponents->sounds.activate.c_str(), 0, fpVector3{}, 1.0f, 1.0f, 0);
			ToggleZoom();
			return true;
		}
		if (hidden)
			return false;
		return MenuItem::HandleInput(input);
	}

	// Builds a new model at the other scale and carries mode, current teleporter, hover and camera
	// over to it, so that the same spot stays in view.
	void MapScreen::ToggleZoom()
	{
		if (!model)
			return;
		zoomedOut = !zoomedOut;
		const int mode = model->GetMode();
		const mapped_const_string_ref current = model->GetCurrentTeleporter();
		// The name is kept instead of the item, because the item belongs to the model replaced
		// below.
		const mapped_const_string_ref hovered =
			mode == TeleporterMap && model->GetHovered() ? model->GetHovered()->name : mapped_const_string_ref();
		const fpRect oldBounds = model->GetBounds();
		fpVector2 camera = panController.position;

		model = std::make_shared<WorldMapModel>(*gameComponents, zoomedOut ? ZoomedOutScale : 1.0f);
		model->SetMode(mode);
		model->SetCurrentTeleporter(current);
		model->UpdatePlayerPosition();
		const fpRect& newBounds = model->GetBounds();
		camera = Remap(camera, oldBounds, newBounds);
		// The ends of a snap under way are in the old scale and would otherwise lead to the wrong
		// place.
		snapFrom = Remap(snapFrom, oldBounds, newBounds);
		snapTo = Remap(snapTo, oldBounds, newBounds);
		if (!hovered.empty())
		{
			// A hovered teleporter outranks the remapped camera: the camera goes to its centre as
			// the new model places it.
			model->SelectTeleporter(hovered);
			if (const WorldMapModel::TeleporterItem* item = model->GetHovered())
				camera = item->position + (model->GetTubeSize() * 0.5f - model->GetTubePivot());
		}
		SetCamera(camera);
		if (mapArea)
		{
			mapArea->ResetCamera();
			mapArea->SetModel(model);
		}
	}

	void MapScreen::Draw(DrawContext& context)
	{
		// The label is a child of this screen and would be drawn along with the others. It is
		// hidden for that pass and drawn by hand below, after its frame, so that the name lies on
		// top.
		if (tubeNameLabel)
			tubeNameLabel->hidden = true;
		MenuItem::Draw(context);
		if (GetMapMode() != TeleporterMap)
			return;
		if (!tubeNameHidden && tubeNameLabel)
		{
			if (nameTag && context.quadBatch)
				nameTag->Draw(*context.quadBatch);
			tubeNameLabel->hidden = false;
			tubeNameLabel->Draw(context);
		}
		if (crosshairMode)
			DrawCrosshair(context);
	}
}
