/*
 * Carries out the script nodes that stage a scene: camera, screen fades, popups, environment,
 * sound, liquids and wisps. Short nodes pass on one request and return true. Longer ones keep a
 * state in the node and are stepped by repeated calls, returning false until they finish. State
 * that must outlive a single node sits in the simulator: the id of the latest fade, which liquid
 * exists for each definition and which node is moving it, and whether the buddy is under script
 * control.
 */
#include "Game/Simulators/Story/ScriptSimulator.h"

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/ScreenFade.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ScreenFadeHandler.h"

#include <optional>
#include <string>

namespace vek
{
	namespace
	{
		template<class T>
		T* As(ScriptNode_WithCallback& node)
		{
			return dynamic_cast<T*>(&node);
		}

		// Id 0 stands for no entity and gives null without a lookup.
		Entity* FindEntity(LevelState& level, EntityId id)
		{
			return id != 0 ? level.entitySystem.GetComponent<Entity>(id) : nullptr;
		}

		// The localised text of a key; empty for an empty key.
		std::string Localised(mapped_const_string_ref key)
		{
			if (key.empty())
				return std::string();
			// Without a handler the key itself is returned, so the popup still shows something
			// readable.
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return localization ? localization->GetString(key.c_str()) : key.ToStdString();
		}

		// One axis of the view that keeps [low, high] on screen: a view edge
		// moves only as far as the bounds stick out, and larger bounds are
		// centred.
		float KeepOnScreen(float viewLow, float viewSize, float low, float high)
		{
			// Bounds that do not fit cannot be kept on screen whole, so their middle is used: a
			// view 1000 wide and bounds from 200 to 1600 give 900.
			if (high - low > viewSize)
				return (low + high) * 0.5f;
			// With a view from 0 to 1000, bounds from 900 to 1200 move the start to 1200 - 1000 =
			// 200. Bounds from 100 to 300 already fit and leave it at 0.
			float start = viewLow;
			if (low < start)
				start = low;
			else if (high > start + viewSize)
				start = high - viewSize;
			// Camera targets are centres, so half the view is added to the edge: the start of 200
			// becomes 700.
			return start + viewSize * 0.5f;
		}
	}

	// Works from the view as it is now, each axis on its own. HandleCameraTarget calls it again on
	// every pass, and the result holds steady while the camera approaches: in the example of
	// bounds from 900 to 1200, a view that has come to 100 or to 200 still yields a start of 200.
	fpVector2 ScriptSimulator::TargetKeepingOnScreen(const fpRect& bounds) const
	{
		const LevelState::CameraView& view = world.levelState.cameraViews.currentView;
		return fpVector2{KeepOnScreen(view.origin.x, view.size.x, bounds.x, bounds.x + bounds.width),
			KeepOnScreen(view.origin.y, view.size.y, bounds.y, bounds.y + bounds.height)};
	}

	bool ScriptSimulator::HandleCameraLimitToggle(ScriptNode_WithCallback& node)
	{
		const auto* toggle = As<ScriptNodeCameraLimitToggle>(node);
		if (!toggle)
			return false;
		collection.GetCameraSimulator().SetLimitEnabled(toggle->limitName.c_str(), toggle->enable);
		return true;
	}

	// Moves the camera to an entity and, if asked, back again. The node goes from Idle through
	// MovingToTarget and, for a return, Returning to Finished, making a new camera request on each
	// pass while it moves.
	bool ScriptSimulator::HandleCameraTarget(ScriptNode_WithCallback& node)
	{
		auto* target = As<ScriptNodeCameraTarget>(node);
		if (!target)
			return false;
		CameraSimulator& camera = collection.GetCameraSimulator();
		const LevelState::CameraView& view = world.levelState.cameraViews.currentView;
		const int32_t easing = int32_t(target->interpolationMethod);
		switch (target->state)
		{
		case ScriptNodeCameraTarget::Idle:
			// The centre of the view is stored before the first request can move the camera; later
			// it would no longer be the place to return to.
			target->returnPosition = view.origin + view.size * 0.5f;
			target->state = ScriptNodeCameraTarget::MovingToTarget;
			[[fallthrough]];
		case ScriptNodeCameraTarget::MovingToTarget:
		{
			// Looked up on each pass, so a moving entity is followed. If it disappears, the node
			// ends where the camera stands, without the return.
			const Entity* entity = FindEntity(world.levelState, target->entity);
			if (!entity)
			{
				target->state = ScriptNodeCameraTarget::Finished;
				return true;
			}
			fpVector2 point = entity->position;
			// The entity's bounds are relative to its position, so the position is added to get a
			// rectangle in world coordinates.
			if (target->ensureTargetShapeOnScreen)
				point = TargetKeepingOnScreen(fpRect{entity->position.x + entity->bounds.x,
					entity->position.y + entity->bounds.y, entity->bounds.width, entity->bounds.height});
			const float atTarget = camera.RequestTarget(
				point, target->priority, target->instant, target->panSpeedMultiplier, easing);
			// A result of 0 means the camera has not arrived. The clamp and the strict comparison
			// keep a negative trigger time from letting that 0 through.
			const float trigger = std::max(target->atTargetTriggerTime, 0.0f);
			if (atTarget <= trigger)
				return false;
			// Set on arrival, before the return is considered, so the hold applies with or without
			// one. HandleUnlockCamera clears the same two fields.
			camera.holdTime = target->cameraLockTime;
			camera.holdPriority = target->priority;
			if (target->returnToStart)
			{
				target->state = ScriptNodeCameraTarget::Returning;
				return false;
			}
			target->state = ScriptNodeCameraTarget::Finished;
			return true;
		}
		// The way back is not instant, even if the way there was; the node ends on the first
		// result other than 0.
		case ScriptNodeCameraTarget::Returning:
			if (camera.RequestTarget(
					target->returnPosition, target->priority, false, target->panSpeedMultiplier, easing) == 0.0f)
				return false;
			target->state = ScriptNodeCameraTarget::Finished;
			return true;
		// A node that is already Finished ends up here, so calling it again does not move the
		// camera a second time.
		default:
			return false;
		}
	}

	bool ScriptSimulator::HandleUnlockCamera(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeUnlockCamera>(node))
			return false;
		CameraSimulator& camera = collection.GetCameraSimulator();
		camera.holdTime = 0.0f;
		camera.holdPriority = 0;
		return true;
	}

	// Three cases in a fixed order: unlinked clears the focus, an entity id focuses on that
	// entity, and otherwise the fixed point is used.
	bool ScriptSimulator::HandleCameraFocus(ScriptNode_WithCallback& node)
	{
		const auto* focus = As<ScriptNodeCameraFocus>(node);
		if (!focus)
			return false;
		CameraSimulator& camera = collection.GetCameraSimulator();
		if (focus->unlinked)
		{
			camera.ClearFocus();
			return true;
		}
		// Negative values take the constants' defaults inside the camera.
		if (focus->entity != 0)
		{
			// A focus on another entity is not taken over: the node finishes without effect until
			// that focus is cleared. The same entity may be given new settings.
			if (camera.focusEntity != 0 && camera.focusEntity != focus->entity)
				return true;
			camera.SetFocus(focus->maxDistance, focus->entity, focus->focusAmount, focus->interpolationTime,
				focus->smallScreenZoom);
			return true;
		}
		camera.SetFocusPoint(focus->focusPoint, focus->maxDistance, focus->focusAmount, focus->interpolationTime,
			focus->smallScreenZoom);
		return true;
	}

	bool ScriptSimulator::HandleFadeScreen(ScriptNode_WithCallback& node)
	{
		const auto* fade = As<ScriptNodeFadeScreen>(node);
		if (!fade)
			return false;
		ScreenFadeHandler* fades = world.hud.screenFadeHandler.get();
		if (!fades)
			return true;
		// Only the newest script fade stays on the screen.
		if (fadeRequestId >= 0)
			fades->RemoveRequest(fadeRequestId);
		ScreenFade request;
		request.color = fade->color;
		request.duration = fade->time;
		request.mode = fade->fadeOut ? ScreenFade::FadeToColor : ScreenFade::FadeFromColor;
		// The id is kept for the next fade node, which removes this request before adding its own.
		// The script does not wait for the fade to run.
		fadeRequestId = fades->AddImageRequest(request, mapped_const_string_ref(), false, fade->startDelay, false);
		return true;
	}

	bool ScriptSimulator::HandleScreenFlash(ScriptNode_WithCallback& node)
	{
		const auto* flash = As<ScriptNodeScreenFlash>(node);
		if (!flash)
			return false;
		if (ScreenFadeHandler* fades = world.hud.screenFadeHandler.get())
			fades->PlayScreenFlash(flash->definition);
		return true;
	}

	// Steps one popup node through Idle, Waiting, Showing and Finished. The state belongs to the
	// node and is changed through the reference; open and closed each run once per popup. Both are
	// called inside this function, so they may capture the node's pointer.
	bool ScriptSimulator::PopupStep(int32_t& state, bool waitForIdlePlayer, const std::function<void()>& open,
		const std::function<void()>& closed)
	{
		switch (state)
		{
		case ScriptPopupState::Idle:
			state = ScriptPopupState::Waiting;
			[[fallthrough]];
		case ScriptPopupState::Waiting:
			// Waits for every popup on screen, including those opened elsewhere, so that two do
			// not overlap.
			if (!GetPopups().empty())
				return false;
			// A player without an animation component, or no player at all, does not hold the
			// popup back.
			if (waitForIdlePlayer)
			{
				Entity* player = FindEntity(world.levelState, world.levelState.playerId);
				const AnimationComponent* animation =
					player ? player->GetComponentIfPresent<AnimationComponent>() : nullptr;
				if (animation && !collection.GetAnimationSimulator().IsIdle(*animation))
					return false;
			}
			state = ScriptPopupState::Showing;
			open();
			return false;
		case ScriptPopupState::Showing:
			// The list is checked as a whole: the node ends once no popup is left, not when a
			// particular one closes.
			if (!GetPopups().empty())
				return false;
			state = ScriptPopupState::Finished;
			closed();
			return true;
		// A finished node keeps returning true without opening anything again.
		default:
			return state == ScriptPopupState::Finished;
		}
	}

	bool ScriptSimulator::HandlePopupImage(ScriptNode_WithCallback& node)
	{
		auto* popup = As<ScriptNodePopupImage>(node);
		if (!popup)
			return false;
		return PopupStep(
			popup->state, false,
			[popup] {
				ShowImagePopup(Localised(popup->title), Localised(popup->message), popup->image.ToStdString(), -1.0f);
			},
			[] {});
	}

	bool ScriptSimulator::HandlePopupMessage(ScriptNode_WithCallback& node)
	{
		auto* popup = As<ScriptNodePopupMessage>(node);
		if (!popup)
			return false;
		// Finds the player anew on each call, because opening and closing lie in different passes
		// and the player may be gone by then.
		const auto setPopupInput = [this](bool value) {
			if (Entity* player = FindEntity(world.levelState, world.levelState.playerId))
				if (AnimationComponent* animation = player->GetComponentIfPresent<AnimationComponent>())
					collection.GetAnimationSimulator().SetInput(InternString("popup"), value, *animation);
		};
		// The animation input is raised when the popup opens and lowered when it closes. Unlike
		// the image popup, this one first waits until the player is idle, so the pose does not cut
		// into another action.
		return PopupStep(
			popup->state, true,
			[popup, setPopupInput] {
				ShowOkPopup(Localised(popup->title), Localised(popup->message), -1.0f);
				setPopupInput(true);
			},
			[setPopupInput] { setPopupInput(false); });
	}

	bool ScriptSimulator::HandleZevivavMessage(ScriptNode_WithCallback& node)
	{
		auto* message = As<ScriptNodeZevivavMessage>(node);
		if (!message)
			return false;
		PlayerSimulator& player = collection.GetPlayerSimulator();
		// The pass that starts the message always returns false, so the messageState check below
		// is left to a pass that finds pending set.
		if (!message->pending)
		{
			player.StartZevivavMessage(message->message);
			return false;
		}
		return player.messageState == 0;
	}

	bool ScriptSimulator::HandleEnvironment(ScriptNode_WithCallback& node)
	{
		const auto* environment = As<ScriptNodeEnvironment>(node);
		if (!environment)
			return false;
		LevelState& level = world.levelState;
		if (!level.currentLevel)
			return true;
		const LevelDefinition& definition = *level.currentLevel;
		// An empty name selects index 0 without a lookup, whereas the dark partner is looked up
		// even when its name is empty. Only the request is filled in here.
		level.environmentRequest.environment =
			environment->environment.empty() ? 0 : definition.FindOverlayIndex(environment->environment.c_str());
		level.environmentRequest.partner = definition.FindOverlayIndex(environment->darkEnvironment.c_str());
		return true;
	}

	bool ScriptSimulator::HandleEarthquake(ScriptNode_WithCallback& node)
	{
		const auto* quake = As<ScriptNodeEarthquake>(node);
		if (!quake)
			return false;
		collection.GetEarthquakeSimulator().TriggerEarthquake(quake->earthquakeId, 1.0f, quake->position);
		return true;
	}

	bool ScriptSimulator::HandleMusic(ScriptNode_WithCallback& node)
	{
		const auto* music = As<ScriptNodeMusic>(node);
		if (!music)
			return false;
		// Only looping music is remembered in the saved progress. A piece that plays once stores
		// an empty name, which also clears a loop remembered earlier.
		if (world.persistent)
			world.persistent->currentMusic = InternString(music->loop ? music->music.c_str() : "");
		world.environmentFader.SetPendingEnvironment(
			InternString(music->music.c_str()), music->loop, music->crossfade, music->quickNextTrack);
		return true;
	}

	bool ScriptSimulator::HandleSound(ScriptNode_WithCallback& node)
	{
		const auto* sound = As<ScriptNodeSound>(node);
		if (!sound)
			return false;
		LevelState::AudioRequest request;
		request.cue = InternString(sound->sound.c_str());
		request.volume = sound->volume;
		// A node given no pitch holds 0, which would hold the voice still and
		// silent: it plays at the cue's own pitch.
		request.pitch = sound->pitch > 0.0f ? sound->pitch : 1.0f;
		// The position is copied only for a positional sound; otherwise the request keeps its
		// default.
		request.positional = sound->noPosition ? 0 : 1;
		if (!sound->noPosition)
			request.position = sound->position;
		world.levelState.QueueAudioRequest(request);
		return true;
	}

	// Creates, moves or drains the liquid of one definition. liquidRunning holds the entity of the
	// existing liquid and liquidPending the node that is moving it. Creating and draining finish
	// in a single pass, while a move stays in Moving until the liquid arrives or another node
	// takes it over.
	bool ScriptSimulator::HandleForegroundLiquid(ScriptNode_WithCallback& node)
	{
		auto* liquid = As<ScriptNodeForegroundLiquid>(node);
		if (!liquid)
			return false;
		LiquidSimulator& liquids = collection.GetLiquidSimulator();
		const int32_t easing = int32_t(liquid->interpolationMethod);
		// The claim is dropped only if it belongs to this node; otherwise finishing would erase
		// the claim of a newer mover.
		const auto finish = [this, liquid] {
			liquid->state = ScriptNodeForegroundLiquid::Finished;
			if (const auto pending = liquidPending.find(liquid->definition);
				pending != liquidPending.end() && pending->second == liquid)
				liquidPending.erase(pending);
			return true;
		};
		switch (liquid->state)
		{
		case ScriptNodeForegroundLiquid::Idle:
		{
			liquid->state = ScriptNodeForegroundLiquid::Moving;
			const Entity* target = FindEntity(world.levelState, liquid->entity);
			const auto running = liquidRunning.find(liquid->definition);
			const auto pending = liquidPending.find(liquid->definition);
			const bool otherPending = pending != liquidPending.end() && pending->second != liquid;
			// The liquid exists or another node is already moving it, so no second one is spawned.
			// Writing the claim replaces the earlier mover, which notices on its next pass and
			// goes back to Idle.
			if (target && (otherPending || running != liquidRunning.end()))
			{
				liquidPending[liquid->definition] = liquid;
				if (running != liquidRunning.end())
					liquids.MoveForegroundLiquidTo(running->second, target->position, easing, liquid->speed);
				return false;
			}
			// No entity, or one that is gone, means the liquid should drain. Its entry is erased
			// after the drain call, which still needs the id, and the next node with a target then
			// spawns a new liquid.
			if (!target)
			{
				if (running != liquidRunning.end())
				{
					liquids.DrainForegroundLiquid(running->second, easing, liquid->speed);
					liquidRunning.erase(running);
				}
				return finish();
			}
			const mapped_const_string_ref name = InternString(liquid->definition.c_str());
			const EditorShapeComponent* shape = target->GetComponentIfPresent<EditorShapeComponent>();
			EntityId made = 0;
			// No shape or a point spawns at the position itself. A rectangle is centred on it:
			// position (500, 300) and size (200, 100) give a corner at (400, 250). Other shapes
			// spawn nothing.
			if (!shape || shape->kind == EditorShapeKind::Point)
				made = liquids.SpawnForegroundLiquid(name, target->position);
			else if (shape->kind == EditorShapeKind::Rectangle)
				made = liquids.SpawnForegroundLiquidInRect(name,
					fpRect{target->position.x - shape->size.x * 0.5f, target->position.y - shape->size.y * 0.5f,
						shape->size.x, shape->size.y});
			// An id of 0 means nothing was spawned. Recording it would make later nodes try to
			// move a liquid that does not exist.
			if (made != 0)
				liquidRunning[liquid->definition] = made;
			return finish();
		}
		case ScriptNodeForegroundLiquid::Moving:
		{
			const auto pending = liquidPending.find(liquid->definition);
			if (pending == liquidPending.end() || pending->second != liquid)
			{
				// Another mover took the liquid over: this one idles unsignalled.
				liquid->state = ScriptNodeForegroundLiquid::Idle;
				return false;
			}
			const auto running = liquidRunning.find(liquid->definition);
			// The move is over when the liquid has arrived, and also when another node has drained
			// it in the meantime.
			if (running == liquidRunning.end() || liquids.IsForegroundLiquidDone(running->second))
				return finish();
			return false;
		}
		default:
			return false;
		}
	}

	bool ScriptSimulator::HandleWispAppear(ScriptNode_WithCallback& node)
	{
		const auto* appear = As<ScriptNodeWispAppear>(node);
		if (!appear)
			return false;
		LevelState& level = world.levelState;
		// Set before the checks on the wisp, so control changes hands even if the buddy is already
		// visible. Nodes for other entities leave the flag alone.
		if (appear->entity != 0 && appear->entity == level.buddyId)
			buddyScripted = appear->keepControl;
		Entity* wispEntity = FindEntity(level, appear->entity);
		WispMovementComponent* wisp =
			wispEntity ? wispEntity->GetComponentIfPresent<WispMovementComponent>() : nullptr;
		if (!wisp || wisp->state != WispState::Gone)
			return true;
		MovementSimulator& movement = collection.GetMovementSimulator();
		const Entity* target = FindEntity(level, appear->target);
		if (appear->target != 0 && !target)
			VEK_LOG_WARNING("WispAppear linked to nonexistent entity");
		// A linked entity comes first, then a point, where (0, 0) counts as not given, and last an
		// appearance with no place named. A link to a missing entity skips the point and takes the
		// last case.
		if (target)
			movement.WispAppearAt(*wisp, target->position);
		else if (appear->target == 0 && (appear->targetPoint.x != 0.0f || appear->targetPoint.y != 0.0f))
			movement.WispAppearAt(*wisp, appear->targetPoint);
		else
			movement.WispAppear(*wisp);
		// The wisp's own position becomes its target so that it stays put instead of making for an
		// older one. It is read after the appearing call, so a move made there is included.
		wisp->approachMode = 1;
		wisp->targetEntity = 0;
		wisp->targetPoint = wispEntity->position;
		return true;
	}

	bool ScriptSimulator::HandleWispDisappear(ScriptNode_WithCallback& node)
	{
		const auto* disappear = As<ScriptNodeWispDisappear>(node);
		if (!disappear)
			return false;
		LevelState& level = world.levelState;
		if (disappear->entity != 0 && disappear->entity == level.buddyId)
			buddyScripted = disappear->keepControl;
		Entity* wispEntity = FindEntity(level, disappear->entity);
		WispMovementComponent* wisp =
			wispEntity ? wispEntity->GetComponentIfPresent<WispMovementComponent>() : nullptr;
		// A wisp that is already disappearing is left alone, because resetting its timers would
		// start the disappearance over.
		if (wisp && wisp->state != WispState::Gone && wisp->state != WispState::Disappearing)
		{
			wisp->state = WispState::Disappearing;
			wisp->stateTime = 0.0f;
			wisp->seekTime = 0.0f;
		}
		return true;
	}

	bool ScriptSimulator::HandleWispFollow(ScriptNode_WithCallback& node)
	{
		const auto* follow = As<ScriptNodeWispFollow>(node);
		if (!follow)
			return false;
		LevelState& level = world.levelState;
		// Written on every follow node, so one for any other entity gives up script control of the
		// buddy. The appear and disappear nodes touch the flag only for the buddy itself.
		buddyScripted = follow->entity != 0 && follow->entity == level.buddyId;
		Entity* wispEntity = FindEntity(level, follow->entity);
		WispMovementComponent* wisp =
			wispEntity ? wispEntity->GetComponentIfPresent<WispMovementComponent>() : nullptr;
		if (!wisp)
			return true;
		const Entity* target = FindEntity(level, follow->target);
		if (follow->target != 0 && !target)
			VEK_LOG_ERROR("WispFollow target is missing");
		// A wisp that is not visible is moved straight to its goal, so it need not travel there
		// from wherever it vanished.
		if (wisp->state == WispState::Gone)
			collection.GetEntitySimulator().SetPosition(*wispEntity, target ? target->position : follow->targetPoint);
		wisp->approachMode = follow->circleTarget ? 0 : 1;
		// Following by id tracks the entity as it moves. With lockPosition the place is taken
		// once: a target at (300, 200) with an offset of (0, -50) fixes the point (300, 150), and
		// later moves of the target are ignored.
		if (target && !follow->lockPosition)
		{
			wisp->targetEntity = target->id;
			return true;
		}
		// The entity is cleared so that an earlier follow does not compete with the point. Without
		// a target the node's own point is used.
		wisp->targetEntity = 0;
		wisp->targetPoint = target ? target->position + follow->lockPositionOffset : follow->targetPoint;
		return true;
	}
}
