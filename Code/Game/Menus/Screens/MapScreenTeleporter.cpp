/*
 * Lets the player pick an unlocked teleporter on the map and travel to it. PickTeleporter tests
 * the icons against the crosshair or the pointer and leaves its result in the model's hovered
 * item, crosshairOnTeleporter and hoveringCurrent; the camera, arrow, name and prompt methods read
 * these, so they need the results of the current frame. UpdateCameraTargets either runs a glide
 * begun by StartSnap or pulls the camera onto the icon under the crosshair. ActivateTeleporter
 * stores the destination and sets teleportDelay, UpdateTeleportCountdown runs it down,
 * StartLevelChange opens the door sequence, and IsTeleportOver watches that sequence through a
 * weak pointer.
 */
#include "Game/Menus/Screens/MapScreen.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Frame.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ScreenFade.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/UserInterface/Label.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Hud/WorldMapRenderer.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "Menus/IndicatorBarEntry.h"
#include "Menus/MenuLines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The map screen's teleporter map: a crosshair (or the mouse) picks one of the
// unlocked teleporters, and picking one sends the player there through the
// tube. The rest of the screen is in MapScreen.cpp.
namespace vek
{
	namespace
	{
		const char* const HubTeleporter = "townhub_teleporter_01";
		// The other hub's teleporter, closed while its quest says so.
		const char* const BlockedHubTeleporter = "thehub_teleporter_01";
		// While this quest is in progress, choosing the blocked hub closes the menus and starts
		// the conversation below instead of a teleport.
		const char* const HubBlockedQuest = "quest_hub_teleport_blocked";
		const char* const HubBlockedConversation = "hub_teleporter_blocked";
		const char* const EnterTubeCue = "player_enter_tube";
		const char* const QuickJumpAction = "menu_map_quick_jump";
		const char* const TeleportPromptKey = "menu_teleport_prompt";
		// Serves both as the input action and as the text key of its prompt.
		const char* const ZoomAction = "menu_map_zoom";

		// Falls back to default-constructed constants while none are loaded, so callers need no
		// null check.
		const Constants& GameConstants()
		{
			static const Constants fallback;
			return Constants::Current ? *Constants::Current : fallback;
		}

		// Left and top edges inside, right and bottom outside.
		bool Inside(const fpVector2& point, const fpRect& rect)
		{
			return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
				point.y < rect.y + rect.height;
		}
	}

	// Item positions mark the anchor, while glides and the pull aim at the middle of the icon.
	// With a size of 32 by 40 and a pivot of (16, 32) the offset is (0, -12).
	fpVector2 MapScreen::IconCentreOffset() const { return model->GetTubeSize() * 0.5f - model->GetTubePivot(); }

	mapped_const_string_ref MapScreen::QuickJumpTarget() const
	{
		// Away from the hub the target is the hub itself, whether or not it is unlocked; callers
		// have to check that.
		if (!atHub)
			return InternString(HubTeleporter);
		const GameWorld* world = gameComponents->world;
		// An empty result means there is no way back yet. QuickJump then does nothing, and
		// UpdatePrompts shows a frozen entry.
		if (!world || !world->persistent || world->persistent->returnTeleporter.empty())
			return {};
		return InternString(world->persistent->returnTeleporter.c_str());
	}

	mapped_const_string_ref MapScreen::NavigationOrigin() const
	{
		// The player's own teleporter comes first, because it can be under the crosshair whatever
		// the model reports as hovered.
		if (hoveringCurrent)
			return model->GetCurrentTeleporter();
		if (const WorldMapModel::TeleporterItem* item = model->GetHovered())
			return item->name;
		return {};
	}

	void MapScreen::ActivateTeleporter(
		mapped_const_string_ref current, mapped_const_string_ref target, mapped_const_string_ref targetLevel)
	{
		// This check comes before any use of the model: GetMapMode gives 0 without one, so the
		// lines below can rely on it.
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
			// Returning here leaves the stored way back, the quest progress and the fade
			// untouched, as no trip takes place.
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
			// Going from A to B stores B. Going on from B to the hub stores B again, this time
			// with the level the player is in, so a quick jump at the hub leads back to B.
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
		// Both names must be stored before the countdown starts, since StartLevelChange reads them
		// later, or at once when the fade time is 0.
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
		// With the target already hovered no glide is needed, so the first press teleports.
		if (hovered && hovered->name == target)
		{
			ActivateTeleporter(current, target, hovered->level);
			return;
		}
		if (snapping)
		{
			// Only a glide that an earlier quick jump began counts as the first press. During a
			// glide started by a direction key the press is ignored, even if it leads to the same
			// teleporter.
			if (snapTarget == target && snapIsQuickJump)
				if (const WorldMapModel::TeleporterItem* item = model->FindItem(target))
					ActivateTeleporter(current, target, item->level);
			return;
		}
		if (const WorldMapModel::TeleporterItem* item = model->FindItem(target))
			StartSnap(panController.position, item->position + IconCentreOffset(), target, true);
	}

	// Begins a glide between two icon centres given in map coordinates. It switches from the mouse
	// to the crosshair and halts the pan controller, so that leftover pan motion does not work
	// against the glide. UpdateCameraTargets then moves the camera until the time is up.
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

	// Finds the teleporter under the crosshair or the pointer and returns true when the mouse
	// press or click was used by an icon. The crosshair only selects and gives false. The hover
	// state is cleared first, even outside the teleporter map, so nothing stays hovered from the
	// call before. The model must exist.
	bool MapScreen::PickTeleporter(UserInput& input)
	{
		crosshairOnTeleporter = false;
		model->SetHovered(nullptr);
		hoveringCurrent = false;
		if (GetMapMode() != TeleporterMap)
			return false;

		// The mark outlives the drag until the next press, so it is still set when the button is
		// released and the test below can refuse the click.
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
			// With a draw offset of (100, 50), a position of (300, 200) and a pivot of (16, 32)
			// the icon's corner is at (384, 218) on the screen.
			const fpVector2 corner = offset + item.position - pivot;
			const fpRect icon{corner.x, corner.y, size.x, size.y};
			const bool mouseOver = !crosshairMode && Inside(input.pointer, icon);
			// The rectangles must overlap; edges that merely touch do not count.
			const bool crossOver = crosshairMode && icon.x < crosshairRect.x + crosshairRect.width &&
				icon.x + icon.width > crosshairRect.x && icon.y < crosshairRect.y + crosshairRect.height &&
				icon.y + icon.height > crosshairRect.y;
			// A glide sees only where it goes.
			if (snapping && item.name != snapTarget)
				continue;
			// Set before the branches below, which use it to keep the mouse from selecting or
			// activating the teleporter the player stands at.
			if (model->IsCurrentTeleporter(item.name, item.level) && (crossOver || mouseOver))
				hoveringCurrent = true;
			// The first overlapping icon in the model's order wins, so two close icons cannot both
			// be selected.
			if (crossOver)
			{
				crosshairOnTeleporter = true;
				model->SelectTeleporter(item.name);
				break;
			}
			// A click needs the press and the release on the same icon. A release elsewhere falls
			// through and clears the pressed mark.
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
				// Holding the button counts only if the press began on this icon. Sliding off
				// clears the mark, and sliding back with the button held does not set it again.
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

	// Writes the name of the teleporter under the crosshair and fits the frame around it. The text
	// key is the name with a prefix, for example "tube_townhub_teleporter_01". Without a name or a
	// label it hides both instead.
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
			// The frame is measured from the text just set, so SetText must come first. Negative
			// insets make it larger than the text; insets wider than the text leave a size of 0,
			// not a negative one.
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

		// When the hovered teleporter is also the quick-jump target, both actions lead to the same
		// trip. One entry then carries both names, and the separate jump entry below is frozen.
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
		// A target that is stored but still locked gets no entry at all.
		if (unlocked || (atHub && target.empty()))
		{
			IndicatorBarEntry jump(QuickJumpAction, atHub ? "menu_quick_return_teleport" : "menu_quick_hub_teleport",
				nullptr);
			// Mirrors QuickJump, which ignores a press during any other glide, so the prompt is
			// live only when the press would do something.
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

	// Call this only while teleportDelay is above 0: StartLevelChange resets it to 0, and a
	// further call would start a second level change.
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
		// Takes the newest active sequence as the door just started, so nothing may add another
		// between EnterDoor and this line. The weak pointer does not keep the door alive.
		teleportSequence = gameComponents->world->levelState.activeSequences.back();
	}

	bool MapScreen::IsTeleportOver() const
	{
		// An expired pointer and one that was never set look alike here: both count as over.
		const std::shared_ptr<Sequence> door = teleportSequence.lock();
		return door == nullptr || door->done;
	}

	void MapScreen::UpdateCameraTargets(float dt, fpVector2& camera)
	{
		const fpVector2 centre = IconCentreOffset();
		// A direction starts a glide only when the camera has moved less than 0.1 units since
		// lastCamera, as 0.01 is the squared distance. The new glide takes its first step in the
		// same call.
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
			// The time is advanced after the camera is placed, so a glide begins exactly at
			// snapFrom. Setting snapTo at the end removes any rounding left by the interpolation.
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
			// The squared distance weakens the pull far from the icon and strengthens it close by.
			// At 10 units d is 100 and the rate 24 per second, which covers 0.4 of the way in a
			// step of 1/60 s; from about 49 units on the rate stays at 1.
			const float d = (snapTo - camera).LengthSquared();
			// Never past the icon, however long the step.
			const float pull = std::min((25.0f - std::min(0.01f * d, 24.0f)) * dt, 1.0f);
			camera += (snapTo - camera) * pull;
			SetCamera(camera);
		}
		// Cleared on each call, so a direction pressed during a glide is dropped and not queued
		// for its end.
		keyDirection = {0, 0};
	}

	void MapScreen::UpdateCrosshair(const UpdateContext& context, const fpVector2& camera, bool wasMoving)
	{
		const bool hovering = crosshairMode && crosshairOnTeleporter && model->GetHovered();
		// Arrows show only while the crosshair rests. Clearing navValid makes the next resting
		// call search the four directions again, after which the result is kept until something
		// moves.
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
			// Screen y grows downwards, so (0, 1) is down. The bits must match those tested in
			// DrawCrosshair.
			static constexpr Arrow arrows[] = {{{-1, 0}, 0x02}, {{1, 0}, 0x10}, {{0, 1}, 0x08}, {{0, -1}, 0x04}};
			const mapped_const_string_ref origin = NavigationOrigin();
			navArrows = 0;
			for (const Arrow& arrow : arrows)
				if (model->FindTeleporterInDirection(camera, origin, arrow.direction))
					navArrows |= arrow.bit;
			navValid = true;
		}

		// Sound and name react only to a change of hovering. As wasHovering starts out true, the
		// first update without a hover hides the name tag.
		if (hovering && !wasHovering)
		{
			// The arrows lead from the hovered teleporter, so they are searched again on the next
			// resting call.
			navValid = false;
			if (gameComponents->soundPlayer && crosshairDefinition && !crosshairDefinition->hoverCue.empty())
				gameComponents->soundPlayer->Play(crosshairDefinition->hoverCue.ToStdString(), 0, fpVector3{}, 1.0f, 1.0f, 0);
			ShowTubeName();
		}
		else if (!hovering && wasHovering)
			HideTubeName();

		// With the mouse in use hovering is false and the accept prompt stays frozen; clicks go
		// through PickTeleporter instead.
		UpdatePrompts(hovering && !hoveringCurrent);
		// The sine term runs from 0 to 0.2, so over a teleporter the scale swings between 1.5 and
		// 1.7.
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
		// Half the diagonal of the crosshair, used both across and down, so the corners form a
		// square. A size of 30 by 40 has length 50, giving 25 at scale 1 and 37.5 at scale 1.5.
		const float h = crosshairScale * crosshairSize.Length() * 0.5f;
		const Color32 white = Color32::White();
		const auto draw = [&](const Texture& texture, const fpVector2& at, const fpVector2& scale, float angle) {
			if (!texture.physical)
				return;
			// Pivoting on the middle of the picture keeps mirrored and turned copies centred on
			// the same point.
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
		// With y growing downwards a positive angle turns right towards down, so up needs the
		// negative quarter turn.
		if (navArrows & 0x04)
			draw(arrowTexture, {c.x, c.y - h}, {1.0f, 1.0f}, -quarterTurn);
		if (navArrows & 0x08)
			draw(arrowTexture, {c.x, c.y + h}, {1.0f, 1.0f}, quarterTurn);
	}
}
