#include "Game/Menus/Screens/MapScreen.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Popup.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Frame.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ScreenFade.h"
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
#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/ObjectiveList.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "Menus/IndicatorBarEntry.h"
#include "Menus/MenuLines.h"

#include <algorithm>
#include <cmath>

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
		// The other hub's teleporter, closed while its quest says so.
		const char* const BlockedHubTeleporter = "thehub_teleporter_01";
		const char* const HubBlockedQuest = "quest_hub_teleport_blocked";
		const char* const HubBlockedConversation = "hub_teleporter_blocked";
		const char* const EnterTubeCue = "player_enter_tube";
		const char* const QuickJumpAction = "menu_map_quick_jump";
		const char* const TeleportPromptKey = "menu_teleport_prompt";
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
			nameTag = std::make_unique<Frame>(
				*textures, Color32{255, 255, 255, 255}, items.teleporterNameTag.frameTexture.c_str(), fpRect{}, 0);
		// The name's colour belongs to its frame: without one the layout's own
		// colour stays.
		if (nameTag)
			tubeNameLabel->color = items.teleporterNameTag.textColor;

		const Constants::WorldMapCamera& camera = GameConstants().worldMapCamera;
		panController.Configure(camera);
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
			secretsLabel->SetArgumentValue(1, int32_t(int64_t(found) * 100 / total));
		}
		secretsLabel->SetArgument(0, LineOf(level->areaNameStringId.ToStdString()));
	}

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
		closeRequested = false;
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
			panController.SetActionSetFlags(panController.primarySet, false, false);
			const mapped_const_string_ref current = model->GetCurrentTeleporter();
			if (const WorldMapModel::TeleporterItem* item = model->FindItem(current))
			{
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
		if (world)
			world->levelState.questPairs.clear();
		QuestSimulator* quests = gameComponents->simulators ? &gameComponents->simulators->GetQuestSimulator() : nullptr;
		const int mode = model->GetMode();
		if (mode == TeleporterMap)
		{
			model->SetHovered(nullptr);
			if (quests)
				quests->ProgressObjectives(QuestSimulator::ObjectiveType::FindTeleporter, model->GetCurrentTeleporter(), -1);
		}
		else if (mode == QuestPointerMap && world && world->persistent && quests)
		{
			const mapped_const_string_ref quest = InternString(FindMapQuest);
			if (world->persistent->questState.GetQuestStatus(quest) == QuestCompletionStatus::InProgress)
			{
				ShowOkPopup(LineOf("popup_find_map_title"), LineOf("popup_find_map_text"), -1.0f);
				quests->AdvanceQuest(quest, true, {});
			}
		}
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
		closeRequested = true;
		menus->RefreshPrompts();
		questDonePromptShown = false;
	}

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
				buttons->skipRequested = false;
				questPointerTimer = m + w + n;
			}
		}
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
			marks.erase(marks.begin());
			questPointerTimer = -n;
			if (marks.empty())
				ShowDonePrompt();
		}
		SetCamera(camera);
	}

	void MapScreen::ClampToBounds(float dt, fpVector2& camera, bool& changed)
	{
		fpRect bounds = model->GetBounds();
		float margin = RestMargin;
		if (!model->IsPlayerKnown())
		{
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
		if (mode == TeleporterMap && teleportDelay > 0.0f)
		{
			UpdateTeleportCountdown(dt);
			return;
		}
		if (mode == TeleporterMap && teleportStarted)
			return;

		if (mapArea)
		{
			const fpRect& area = mapArea->screenRect;
			crosshairRect = {area.x + area.width * 0.5f - crosshairSize.x * 0.5f,
				area.y + area.height * 0.5f - crosshairSize.y * 0.5f, crosshairSize.x, crosshairSize.y};
		}

		const bool wasMoving = panController.IsMoving();
		panController.Update(dt);
		fpVector2 camera = panController.position;

		if (gameComponents->world)
			UpdateQuestTravel(dt, camera);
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

	void MapScreen::ToggleZoom()
	{
		if (!model)
			return;
		zoomedOut = !zoomedOut;
		const int mode = model->GetMode();
		const mapped_const_string_ref current = model->GetCurrentTeleporter();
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
		snapFrom = Remap(snapFrom, oldBounds, newBounds);
		snapTo = Remap(snapTo, oldBounds, newBounds);
		if (!hovered.empty())
		{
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

	// The teleporter map: a crosshair (or the mouse) picks one of the unlocked
	// teleporters, and picking one sends the player there.

	fpVector2 MapScreen::IconCentreOffset() const { return model->GetTubeSize() * 0.5f - model->GetTubePivot(); }

	mapped_const_string_ref MapScreen::QuickJumpTarget() const
	{
		if (!atHub)
			return InternString(HubTeleporter);
		const GameWorld* world = gameComponents->world;
		if (!world || !world->persistent || world->persistent->returnTeleporter.empty())
			return {};
		return InternString(world->persistent->returnTeleporter.c_str());
	}

	mapped_const_string_ref MapScreen::NavigationOrigin() const
	{
		if (hoveringCurrent)
			return model->GetCurrentTeleporter();
		if (const WorldMapModel::TeleporterItem* item = model->GetHovered())
			return item->name;
		return {};
	}

	void MapScreen::ActivateTeleporter(
		mapped_const_string_ref current, mapped_const_string_ref target, mapped_const_string_ref targetLevel)
	{
		if (GetMapMode() != TeleporterMap)
		{
			VEK_LOG_WARNING("Trying to activate a teleporter in non-teleporter map mode.");
			return;
		}
		if (!model->IsTeleporterUnlocked(target))
		{
			VEK_LOG_WARNING("Trying to activate a locked teleporter. This should not happen.");
			return;
		}
		if (target == current)
			return;
		GameWorld* world = gameComponents->world;
		Persistent* persistent = world ? world->persistent.get() : nullptr;
		SimulatorCollection* simulators = gameComponents->simulators;
		if (target == InternString(BlockedHubTeleporter) && persistent &&
			persistent->questState.GetQuestStatus(InternString(HubBlockedQuest)) == QuestCompletionStatus::InProgress)
		{
			closeRequested = true;
			if (simulators)
				simulators->GetConversationSimulator().StartConversation(InternString(HubBlockedConversation));
			return;
		}

		// Going to the hub leaves the way back as it was (or makes it the
		// teleporter left behind); going anywhere else makes that the way back.
		const mapped_const_string_ref hub = InternString(HubTeleporter);
		if (persistent)
		{
			if (target != hub)
			{
				persistent->returnLevel = targetLevel.ToStdString();
				persistent->returnTeleporter = target.ToStdString();
			}
			else if (current != hub)
			{
				persistent->returnLevel = persistent->level.ToStdString();
				persistent->returnTeleporter = current.ToStdString();
			}
		}

		menus->RefreshPrompts();
		if (simulators)
			simulators->GetQuestSimulator().ProgressObjectives(QuestSimulator::ObjectiveType::UseTeleporter, target, 1);
		if (gameComponents->soundPlayer)
			gameComponents->soundPlayer->Play(EnterTubeCue, 0, fpVector3{}, 1.0f, 1.0f, 0);

		const float fadeTime = GameConstants().enterDoorFadeTime;
		destinationLevel = targetLevel.ToStdString();
		destinationEntity = target.ToStdString();
		if (world && world->hud.screenFadeHandler)
			world->hud.screenFadeHandler->AddRequest(
				ScreenFade(Color4::Black(), fadeTime, ScreenFade::FadeToColor, MathTools::Linear), false, 0.0f, false);
		teleportDelay = fadeTime;
		// Without a fade there is nothing to wait for: a countdown that never
		// runs would leave the player on the map for good.
		if (teleportDelay <= 0.0f)
			StartLevelChange();
	}

	void MapScreen::ActivateHovered()
	{
		if (const WorldMapModel::TeleporterItem* item = model ? model->GetHovered() : nullptr)
			ActivateTeleporter(model->GetCurrentTeleporter(), item->name, item->level);
	}

	void MapScreen::QuickJump()
	{
		if (!model)
			return;
		const mapped_const_string_ref target = QuickJumpTarget();
		if (target.empty() || !model->IsTeleporterUnlocked(target))
			return;
		const mapped_const_string_ref current = model->GetCurrentTeleporter();
		const WorldMapModel::TeleporterItem* hovered = model->GetHovered();
		if (hovered && hovered->name == target)
		{
			ActivateTeleporter(current, target, hovered->level);
			return;
		}
		if (snapping)
		{
			if (snapTarget == target && snapIsQuickJump)
				if (const WorldMapModel::TeleporterItem* item = model->FindItem(target))
					ActivateTeleporter(current, target, item->level);
			return;
		}
		if (const WorldMapModel::TeleporterItem* item = model->FindItem(target))
			StartSnap(panController.position, item->position + IconCentreOffset(), target, true);
	}

	void MapScreen::StartSnap(
		const fpVector2& from, const fpVector2& to, mapped_const_string_ref teleporter, bool quickJump)
	{
		crosshairMode = true;
		panController.pressedInArea = false;
		panController.Stop();
		panController.ResetMotion();
		snapTime = 0.0f;
		snapFrom = from;
		snapTo = to;
		snapTarget = teleporter;
		snapIsQuickJump = quickJump;
		snapping = true;
	}

	bool MapScreen::PickTeleporter(UserInput& input)
	{
		crosshairOnTeleporter = false;
		model->SetHovered(nullptr);
		hoveringCurrent = false;
		if (GetMapMode() != TeleporterMap)
			return false;

		if (input.leftPressed)
			pressDragged = false;
		else if (input.leftDown && input.dragging)
			pressDragged = true;

		const fpVector2 offset = mapArea ? mapArea->GetDrawOffset() : fpVector2{0.0f, 0.0f};
		const fpVector2& pivot = model->GetTubePivot();
		const fpVector2& size = model->GetTubeSize();
		bool result = false;
		for (WorldMapModel::TeleporterItem& item : model->GetTeleporters())
		{
			if (!model->IsTeleporterUnlocked(item.name))
				continue;
			const fpVector2 corner = offset + item.position - pivot;
			const fpRect icon{corner.x, corner.y, size.x, size.y};
			const bool mouseOver = !crosshairMode && Inside(input.pointer, icon);
			const bool crossOver = crosshairMode && icon.x < crosshairRect.x + crosshairRect.width &&
				icon.x + icon.width > crosshairRect.x && icon.y < crosshairRect.y + crosshairRect.height &&
				icon.y + icon.height > crosshairRect.y;
			// A glide sees only where it goes.
			if (snapping && item.name != snapTarget)
				continue;
			if (model->IsCurrentTeleporter(item.name, item.level) && (crossOver || mouseOver))
				hoveringCurrent = true;
			if (crossOver)
			{
				crosshairOnTeleporter = true;
				model->SelectTeleporter(item.name);
				break;
			}
			if (item.pressed && input.leftReleased && !pressDragged)
			{
				if (!hoveringCurrent && mouseOver)
				{
					item.pressed = false;
					ActivateTeleporter(model->GetCurrentTeleporter(), item.name, item.level);
					return true;
				}
			}
			else if (!hoveringCurrent && mouseOver)
			{
				model->SelectTeleporter(item.name);
				if (input.leftPressed || (input.leftDown && item.pressed))
				{
					item.pressed = true;
					result = true;
					continue;
				}
			}
			item.pressed = false;
		}
		return result;
	}

	void MapScreen::ShowTubeName()
	{
		const WorldMapModel::TeleporterItem* hovered = model->GetHovered();
		const mapped_const_string_ref name =
			hoveringCurrent ? model->GetCurrentTeleporter() : hovered ? hovered->name : mapped_const_string_ref();
		if (name.empty() || !tubeNameLabel)
		{
			HideTubeName();
			return;
		}
		tubeNameLabel->SetText(LineOf("tube_" + name.ToStdString()));
		if (nameTag)
		{
			const fpRect text = tubeNameLabel->GetTextBounds();
			// The inset's four sides: left, top, right, bottom.
			const fpRect& inset = DefinitionTable<WorldMapItemsDefinition>::Instance().GetDefault().teleporterNameTag.inset;
			nameTag->rect = {text.x + inset.x + (inset.x - inset.width) * 0.5f, text.y + inset.y,
				std::max(text.width - inset.x - inset.width, 0.0f), std::max(text.height - inset.y - inset.height, 0.0f)};
		}
		tubeNameHidden = false;
	}

	void MapScreen::HideTubeName()
	{
		if (tubeNameLabel)
			tubeNameLabel->SetText(std::string());
		if (nameTag)
			nameTag->rect = fpRect{};
		tubeNameHidden = true;
	}

	void MapScreen::UpdatePrompts(bool teleportAvailable)
	{
		if (GetMapMode() != TeleporterMap)
			return;
		const mapped_const_string_ref target = QuickJumpTarget();
		const WorldMapModel::TeleporterItem* hovered = model->GetHovered();
		const bool onTarget = hovered && !target.empty() && hovered->name == target;
		std::vector<IndicatorBarEntry> entries;

		IndicatorBarEntry teleport(onTarget ? std::string("menu_accept/") + QuickJumpAction : std::string("menu_accept"),
			TeleportPromptKey, nullptr);
		if (teleportAvailable)
			teleport.onActivate = [this] { ActivateHovered(); };
		else
		{
			teleport.displayOnly = 1;
			teleport.frozen = true;
		}
		entries.push_back(teleport);

		// At the hub before any trip the way back is shown, frozen, so that the
		// player learns of it.
		const bool unlocked = !target.empty() && model->IsTeleporterUnlocked(target);
		if (unlocked || (atHub && target.empty()))
		{
			IndicatorBarEntry jump(QuickJumpAction, atHub ? "menu_quick_return_teleport" : "menu_quick_hub_teleport",
				nullptr);
			const bool glideFits = !snapping || (snapIsQuickJump && snapTarget == target);
			if (unlocked && !onTarget && glideFits)
				jump.onActivate = [this] { QuickJump(); };
			else
			{
				jump.displayOnly = 1;
				jump.frozen = true;
			}
			entries.push_back(jump);
		}

		entries.emplace_back(ZoomAction, ZoomAction, [this] { ToggleZoom(); });
		menus->SetPrompts(entries);
	}

	void MapScreen::UpdateTeleportCountdown(float dt)
	{
		teleportDelay -= dt;
		if (teleportDelay <= 0.0f)
			StartLevelChange();
	}

	void MapScreen::StartLevelChange()
	{
		teleportDelay = 0.0f;
		teleportStarted = true;
		if (!gameComponents->simulators)
			return;
		SequenceEnterDoor& door = gameComponents->simulators->GetSequenceSimulator().EnterDoor(
			InternString(destinationLevel.c_str()), InternString(destinationEntity.c_str()), false, -1.0f);
		door.fastTravel = true;
		// The map has faded the screen already.
		door.fadeTime = 0.0f;
	}

	void MapScreen::UpdateCameraTargets(float dt, fpVector2& camera)
	{
		const fpVector2 centre = IconCentreOffset();
		if (!snapping && keyDirection != iVector2{0, 0} && (camera - lastCamera).LengthSquared() < 0.01f)
			if (const WorldMapModel::TeleporterItem* next =
					model->FindTeleporterInDirection(camera, NavigationOrigin(), keyDirection))
				StartSnap(camera, next->position + centre, next->name, false);

		if (snapping)
		{
			const float moveTime = GameConstants().worldMapCamera.snapMoveTime;
			// A glide of no length arrives at once.
			const float share = moveTime > 0.0f ? std::clamp(snapTime / moveTime, 0.0f, 1.0f) : 1.0f;
			camera = snapFrom + (snapTo - snapFrom) * MathTools::Interpolate(MathTools::SmoothStep, share);
			if (snapTime > moveTime)
			{
				snapping = false;
				snapTime = 0.0f;
				camera = snapTo;
			}
			snapTime += dt;
			SetCamera(camera);
		}
		else if (crosshairMode && crosshairOnTeleporter && model->GetHovered())
		{
			snapTo = model->GetHovered()->position + centre;
			const float d = (snapTo - camera).LengthSquared();
			// Never past the icon, however long the step.
			const float pull = std::min((25.0f - std::min(0.01f * d, 24.0f)) * dt, 1.0f);
			camera += (snapTo - camera) * pull;
			SetCamera(camera);
		}
		keyDirection = {0, 0};
	}

	void MapScreen::UpdateCrosshair(const UpdateContext& context, const fpVector2& camera, bool wasMoving)
	{
		const bool hovering = crosshairMode && crosshairOnTeleporter && model->GetHovered();
		if (!crosshairMode || wasMoving || snapping || (camera - lastCamera).LengthSquared() >= 0.01f)
		{
			navArrows = 0;
			navValid = false;
		}
		else if (!navValid)
		{
			struct Arrow
			{
				iVector2 direction;
				int bit;
			};
			static constexpr Arrow arrows[] = {{{-1, 0}, 0x02}, {{1, 0}, 0x10}, {{0, 1}, 0x08}, {{0, -1}, 0x04}};
			const mapped_const_string_ref origin = NavigationOrigin();
			navArrows = 0;
			for (const Arrow& arrow : arrows)
				if (model->FindTeleporterInDirection(camera, origin, arrow.direction))
					navArrows |= arrow.bit;
			navValid = true;
		}

		if (hovering && !wasHovering)
		{
			navValid = false;
			if (gameComponents->soundPlayer && crosshairDefinition && !crosshairDefinition->hoverCue.empty())
				gameComponents->soundPlayer->Play(crosshairDefinition->hoverCue.ToStdString(), 0, fpVector3{}, 1.0f, 1.0f, 0);
			ShowTubeName();
		}
		else if (!hovering && wasHovering)
			HideTubeName();

		UpdatePrompts(hovering && !hoveringCurrent);
		crosshairScale = hovering ? (float(std::sin(10.0 * context.totalTime)) + 1.0f) * 0.1f + 1.5f : 1.0f;
		wasHovering = hovering;
	}

	void MapScreen::DrawCrosshair(DrawContext& context)
	{
		if (!mapArea || !context.quadBatch)
			return;
		GenericBatch& batch = *context.quadBatch;
		const fpRect& area = mapArea->screenRect;
		const fpVector2 c{area.x + area.width * 0.5f, area.y + area.height * 0.5f};
		const float h = crosshairScale * crosshairSize.Length() * 0.5f;
		const Color32 white = Color32::White();
		const auto draw = [&](const Texture& texture, const fpVector2& at, const fpVector2& scale, float angle) {
			if (!texture.physical)
				return;
			const fpVector2 pivot{texture.region.width * 0.5f, texture.region.height * 0.5f};
			batch.DrawTexture(texture, at, white, white, angle, pivot, scale, 0, batch.GetDepth());
		};
		// The corner picture is the top-right one; the others are its mirrors.
		draw(cornerTexture, {c.x - h, c.y - h}, {-1.0f, 1.0f}, 0.0f);
		draw(cornerTexture, {c.x - h, c.y + h}, {-1.0f, -1.0f}, 0.0f);
		draw(cornerTexture, {c.x + h, c.y - h}, {1.0f, 1.0f}, 0.0f);
		draw(cornerTexture, {c.x + h, c.y + h}, {1.0f, -1.0f}, 0.0f);
		// The arrow picture points right.
		constexpr float quarterTurn = 1.5707963f;
		if (navArrows & 0x02)
			draw(arrowTexture, {c.x - h, c.y}, {-1.0f, 1.0f}, 0.0f);
		if (navArrows & 0x10)
			draw(arrowTexture, {c.x + h, c.y}, {1.0f, 1.0f}, 0.0f);
		if (navArrows & 0x04)
			draw(arrowTexture, {c.x, c.y - h}, {1.0f, 1.0f}, -quarterTurn);
		if (navArrows & 0x08)
			draw(arrowTexture, {c.x, c.y + h}, {1.0f, 1.0f}, quarterTurn);
	}
}
