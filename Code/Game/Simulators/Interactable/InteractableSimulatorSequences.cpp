// The three presentations the interactable simulator drives: the walk into a
// door with the level change after it, the gain of an ability at a podium
// and the end of the game. Their state lives in the sequence objects, which
// are saved with the level; the drivers keep none of their own.

#include "Game/Simulators/Interactable/InteractableSimulator.h"

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Graphics/ScreenFade.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Sequences/SequenceEndGame.h"
#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/Sequences/SequenceGainAbility.h"
#include "Game/Simulators/Interactable/InteractableSimulatorParts.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/ScreenFadeHandler.h"

namespace vek
{
	using interactable::GameConstants;

	namespace
	{
		// A fade to black over the seconds, queued on the HUD's handler.
		void QueueFadeToBlack(GameWorld& world, float seconds)
		{
			// Without a handler no fade is shown, but the sequences count their own timers and go
			// on at the same pace.
			if (!world.hud.screenFadeHandler)
				return;
			const ScreenFade fade(Color4::Black(), seconds, ScreenFade::FadeToColor,
				MathTools::InterpolationMethodEnum::Linear);
			world.hud.screenFadeHandler->AddRequest(fade, false, 0.0f, false);
		}

		// The line of the key in the current language; the key itself where
		// the program has no languages loaded.
		std::string LocalizedText(mapped_const_string_ref key)
		{
			if (const LocalizationHandler* localization = LocalizationHandler::Instance())
				return localization->GetString(key.c_str());
			return key.ToStdString();
		}
	}

	// Runs the walk and the fade side by side, each on its own timer, and asks for the new level
	// in the call that finds both used up. A sequence with both times at 0 asks at once.
	void InteractableSimulator::DriveEnterDoor(SequenceEnterDoor& sequence, float dt)
	{
		if (sequence.walkTime > 0.0f && dt > 0.0f)
		{
			sequence.walkTime -= dt;
			// The input is written again in each step of the walk. The conversion cuts towards
			// zero, so a velocity part of 0.9 gives no movement.
			if (PlayerComponent* player = world.levelState.GetPlayerComponent())
				player->movementInput = {int32_t(sequence.walkVelocity.x), int32_t(sequence.walkVelocity.y)};
		}
		if (sequence.fadeTime > 0.0f && dt > 0.0f)
		{
			// The first step hands the whole length to the fade and counts nothing. A fadeTime of
			// 0.5 at steps of 0.25 is queued in the first step and used up in the third.
			if (sequence.fadeStarted)
				sequence.fadeTime -= dt;
			else
			{
				QueueFadeToBlack(world, sequence.fadeTime);
				sequence.fadeStarted = true;
			}
		}
		if (sequence.walkTime <= 0.0f && sequence.fadeTime <= 0.0f)
		{
			// The level's state is stored before the change is requested, while the level being
			// left is still the current one.
			GameEvents::StoreLevelStateEvent.Fire();
			GameEvents::ChangeLevelRequestParameters request;
			request.level = InternString(sequence.destinationLevel.c_str());
			request.entity = InternString(sequence.destinationEntity.c_str());
			request.delayLoadingScreen = sequence.hideLoading;
			request.reason = int32_t(sequence.fastTravel ? LevelEntryReason::FastTravel : LevelEntryReason::Door);
			GameEvents::ChangeLevelRequestEvent.Fire(request);
			sequence.done = true;
		}
	}

	// A small state machine: each state does its work once, then sets the next state and the wait
	// before it. A step that counts the timer does nothing else, so with a timer of 0.05 and steps
	// of 0.02 three calls count and the fourth runs the state.
	void InteractableSimulator::DriveGainAbility(SequenceGainAbility& sequence, float dt)
	{
		if (sequence.timer > 0.0f)
		{
			sequence.timer -= dt;
			return;
		}
		const Constants::Podium& podium = GameConstants().podium;
		const EntityId playerId = world.levelState.playerId;
		EntitySystem& entities = world.levelState.entitySystem;
		const mapped_const_string_ref ability = InternString(sequence.ability.c_str());
		switch (sequence.state)
		{
		case 0:
			sequence.state = 1;
			sequence.timer = podium.initialDelay;
			break;
		case 1:
		{
			if (Entity* player = entities.GetComponent<Entity>(playerId))
			{
				// The picture stays where the player was and springs to the podium.
				const fpVector2 offset = player->position - sequence.position;
				// The offset has to be taken before this move, after which it would be 0. A player
				// at x 130 sent to x 100 gets a picture offset of 30.
				collection.GetEntitySimulator().SetPosition(*player, sequence.position);
				collection.GetVisualEffectSimulator().SetPosition(offset, playerId);
				// Without this the walking speed would carry the player off the spot just set.
				if (auto* body = player->GetComponentIfPresent<PhysicsComponent>())
					collection.GetPhysicsSimulator().SetVelocity({0.0f, 0.0f}, *body);
			}
			// The podium's music stops for good: the flag is saved, so a
			// load keeps it silent too.
			if (auto* audio = entities.GetComponent<AudioComponent>(sequence.podiumEntity))
				audio->musicEnabled = false;
			// Stays paused through the presentation; the last state releases it, so a new way out
			// of the sequence must do so too.
			world.environmentFader.SetPaused(true);
			sequence.state = 2;
			sequence.timer = podium.repositionDelay;
			break;
		}
		case 2:
			MoveDevice(sequence, "activate", podium.playerInteractBeginAnimation, podium.soundPodiumElevate);
			// The shadow stays off until state 5 turns it on again.
			SetPlayerShadow(false);
			sequence.state = 3;
			sequence.timer = podium.upgradeActivateTime;
			break;
		case 3:
			QueueCue(podium.soundPodiumClose, 0);
			collection.GetEarthquakeSimulator().TriggerEarthquake(
				InternString("cam_shake_upgrade_small"), 1.0f, fpVector2{0.0f, 0.0f});
			collection.GetEarthquakeSimulator().TriggerEarthquake(
				InternString("cam_shake_upgrade_close"), 1.0f, fpVector2{0.0f, 0.0f});
			if (world.hud.screenFadeHandler)
				world.hud.screenFadeHandler->PlayScreenFlash(InternString("upgrade_glow"));
			sequence.state = 4;
			sequence.timer = podium.upgradeActiveTime;
			break;
		case 4:
		{
			MoveDevice(sequence, "deactivate", podium.playerInteractEndAnimation, podium.soundPodiumReopen);
			// The order counts: an ability that is still locked gets its blueprint before the
			// upgrade itself, and the refill comes last, with the new upgrade already in place.
			PlayerSimulator& player = collection.GetPlayerSimulator();
			if (PlayerUpgrades::IsLockedUpgrade(ability))
				player.GiveBlueprint(ability, false);
			player.GiveUpgrade(ability, true);
			player.SetHeldItem(InternString("pickaxe"));
			player.RefillAll();
			sequence.state = 5;
			sequence.timer = podium.abilityGainDelay;
			break;
		}
		case 5:
		{
			QueueCue(podium.soundAbilityGain, 0);
			std::string header;
			const UpgradeDefinition* upgrade = DefinitionTable<UpgradeDefinition>::Instance().Find(ability);
			// The name comes from the first tier. An unknown ability, or one without tiers, still
			// gets its banner, with an empty header.
			if (upgrade && !upgrade->tiers.empty())
				header = LocalizedText(upgrade->tiers.front().nameStringId);
			if (world.hud.bannerHandler)
			{
				const mapped_const_string_ref banner = InternString("banner_gain_ability");
				world.hud.bannerHandler->ShowBanner(banner, banner, header, "", "");
			}
			SetPlayerShadow(true);
			sequence.state = 6;
			sequence.timer = podium.afterAbilityGainDelay;
			break;
		}
		// Reached from state 6. The podium is marked used only here, at the very end, and
		// OnPodiumAdded reads that mark to show it spent.
		default:
			if (auto* stand = entities.GetComponent<PodiumComponent>(sequence.podiumEntity))
				stand->used = true;
			SetInput(sequence.podiumEntity, "disable", true);
			SetInput(sequence.linkedEntity, "disable", true);
			world.environmentFader.SetPaused(false);
			sequence.done = true;
			checkpointPending = true;
			break;
		}
	}

	// Counts and acts in the same call, unlike the ability gain, and only once the timer is below
	// zero: a timer of 1 at steps of 0.25 stands at exactly 0 after four calls and the state runs
	// in the fifth.
	void InteractableSimulator::DriveEndGame(SequenceEndGame& sequence, float dt)
	{
		sequence.timer -= dt;
		if (sequence.timer >= 0.0f)
			return;
		switch (sequence.state)
		{
		case 0:
			// Written two states ahead of the save event, so the save already holds the postgame
			// flag and its start level.
			if (Persistent* persistent = world.persistent.get())
			{
				persistent->header.postgame = true;
				persistent->level = GameConstants().postgameStartLevel;
				persistent->entrance = mapped_const_string_ref();
			}
			world.environmentFader.SetPaused(true);
			sequence.timer = 1.0f;
			sequence.state = 1;
			break;
		case 1:
			// The fade takes one second of the two-second wait, which leaves the screen black
			// before the save is asked for.
			QueueFadeToBlack(world, 1.0f);
			sequence.timer = 2.0f;
			sequence.state = 2;
			break;
		case 2:
			GameEvents::SaveGameEvent.Fire();
			sequence.timer = 1.0f;
			sequence.state = 3;
			break;
		default:
			// Set before the event, so its handlers meet a sequence that is already finished.
			sequence.done = true;
			GameEvents::GameCompletedEvent.Fire();
			break;
		}
	}

	void InteractableSimulator::MoveDevice(const SequenceGainAbility& sequence, const char* input,
		mapped_const_string_ref playerAnimation, mapped_const_string_ref cue)
	{
		TriggerInput(sequence.podiumEntity, input);
		// The linked entity may be 0, when the podium has no front; TriggerInput then does
		// nothing.
		TriggerInput(sequence.linkedEntity, input);
		if (!playerAnimation.empty())
			collection.GetAnimationSimulator().TriggerEntityInput(world.levelState.playerId, playerAnimation);
		QueueCue(cue, 0);
	}

	void InteractableSimulator::TriggerInput(EntityId id, const char* input)
	{
		if (id)
			collection.GetAnimationSimulator().TriggerEntityInput(id, InternString(input));
	}

	// An id of 0 is passed over, so callers may hand in a linked entity or podium front that was
	// never set.
	void InteractableSimulator::SetInput(EntityId id, const char* input, bool value)
	{
		if (id)
			collection.GetAnimationSimulator().SetEntityInput(id, InternString(input), value);
	}

	void InteractableSimulator::SetPlayerShadow(bool enabled)
	{
		// A player entity without a shadow component, or no player at all, leaves nothing to
		// change.
		if (auto* shadow = world.levelState.entitySystem.GetComponent<DropShadowComponent>(world.levelState.playerId))
			shadow->enabled = enabled;
	}
}
