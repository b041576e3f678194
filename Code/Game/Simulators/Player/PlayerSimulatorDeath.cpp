// The player's death as a small state machine run from the per-frame update:
// the explosion, the flash and slow-down, the "dead" banner, the popup that
// tells what was lost, the fade, and the signal to return to the checkpoint.
// Also the town portal test, which nearby enemies forbid.

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Log.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/Factions.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Sequences/SequenceDeath.h"
#include "Game/Sequences/SequenceList.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Pickup/PickupTools.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/Simulators/World/TimeEffectSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/ScreenFadeHandler.h"

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		// The order of these numbers carries meaning. UpdateDeathSequence treats values up to
		// BannerFinish as the stretch in which a skip request is heard, and values from Flash on
		// as late enough to grant it, so a new state must be placed with both comparisons in mind.
		enum DeathState : int32_t
		{
			Explosion = 0,
			Flash = 1,
			Banner = 2,
			BannerFinish = 3,
			Popup = 4,
			PopupWait = 5,
			FadeOut = 6,
			Zevivav = 7,
			Done = 8,
		};


		// The first unfinished death sequence, wherever it stands; null for none.
		SequenceDeath* FindAnyDeath(const std::vector<std::shared_ptr<Sequence>>& sequences)
		{
			// The cast is unchecked; the comparison of the type name is what makes it valid, so it
			// has to stay in front of it.
			for (const auto& sequence : sequences)
				if (sequence && !sequence->done && sequence->typeName == DeathSequenceType().c_str())
					return static_cast<SequenceDeath*>(sequence.get());
			return nullptr;
		}
	}

	// Gives null when FindRunningSequence does not yield the death, even if one is in the list.
	// OnDeathPopupClosed falls back on FindAnyDeath for that case.
	SequenceDeath* PlayerSimulator::FindDeathSequence() const
	{
		return static_cast<SequenceDeath*>(
			FindRunningSequence(world.levelState.activeSequences, DeathSequenceType().c_str()));
	}

	void PlayerSimulator::OnPlayerDied(const GameEvents::PlayerCauseOfDeath& /*cause*/)
	{
		healthWarningTimer = -1.0f;
		if (const Constants* constants = Constants::Current)
			for (const Constants::HealthWarning& warning : constants->healthWarnings)
				if (warning.start >= 0.0f)
				{
					// The first warning with a start of zero or more decides, and the loop stops
					// there. With starts of -1, 0 and 0.5 the second one sets the timer. An
					// interval of zero or less queues its sound at once.
					healthWarningTimer = warning.interval;
					if (healthWarningTimer <= 0.0f)
						world.levelState.QueueFlatSound(warning.sound);
					break;
				}
		if (PlayerComponent* player = FindPlayer())
			if (AnimationComponent* animation = player->GetSiblingComponent<AnimationComponent>())
				collection.GetAnimationSimulator().SetInput(DeadInput(), true, *animation);
		collection.GetSequenceSimulator().AddDeath();
		MenuHandler& menus = world.menus;
		if (menus.activeMenu && menus.activeMenu->IsShown())
			menus.CloseActiveMenu();
		if (world.persistent)
			State().gutsUsed = false;
		SetDeflectCooldown(0.0f);
	}

	// Makes at most one state step per call, and only once the state's timer has dropped below
	// zero. The cases set the next state and, where a delay is wanted, a new timer. States that
	// leave the timer alone, such as Banner and PopupWait, therefore run again on each call.
	void PlayerSimulator::UpdateDeathSequence()
	{
		SequenceDeath* death = FindDeathSequence();
		if (death == nullptr)
			return;
		static const Constants::Death defaults;
		const Constants::Death& tuning = Constants::Current ? Constants::Current->death : defaults;
		TimeEffectSimulator& timeEffects = collection.GetTimeEffectSimulator();
		// The unscaled step keeps the death's own timers independent of the time effect that the
		// Flash state activates.
		const float d = timeEffects.unscaledStep;
		death->timer -= d;
		death->flashTime = std::max(0.0f, death->flashTime - d);

		PlayerComponent* player = FindPlayer();
		// ProcessDebugSwitches writes the same flag from its switch, so it is set again on each
		// call while the death runs.
		hidePlayer = true;
		if (player)
		{
			if (player->playerMovement)
				player->playerMovement->movementDisabled = true;
			if (PhysicsComponent* physics = player->GetSiblingComponent<PhysicsComponent>();
				physics && physics->physicalObject)
			{
				// Applied anew on each call: without velocity, gravity or collisions the body
				// stays where the player died.
				PhysicsSimulator& bodies = collection.GetPhysicsSimulator();
				bodies.SetVelocity({0.0f, 0.0f}, *physics);
				physics->motion.gravity = {0.0f, 0.0f};
				bodies.SetGravityMultiplier(*physics, 0.0f);
				bodies.SetCollides(*physics, false);
			}
		}

		ButtonsUI& buttons = *world.hud.buttonsUI;
		if (death->state <= BannerFinish)
		{
			buttons.deathShown = true;
			// A request made during Explosion is left pending until Flash, so the penalty has been
			// applied before the popup describes it. Skipping while Flash still waits on its timer
			// also means that the flash and the time effect never start.
			if (buttons.skipRequested && death->state >= Flash)
			{
				buttons.skipRequested = false;
				death->state = Popup;
				// Zero does not count as elapsed in the test below, so the popup opens on a
				// following call, once the timer has gone negative.
				death->timer = 0.0f;
			}
		}
		if (death->timer >= 0.0f)
			return;

		BannerHandler* banners = world.hud.bannerHandler.get();
		ScreenFadeHandler* fades = world.hud.screenFadeHandler.get();
		switch (death->state)
		{
		case Explosion:
			if (player && player->owner)
				collection.GetBirthSimulator().SpawnEntity(tuning.particleEffect, player->owner->position, {1.0f, 0.0f});
			world.environmentFader.SetPaused(true);
			world.environmentFader.Reset();
			if (banners)
				banners->HideAllBanners();
			death->bannerTime = tuning.bannerDisplayTime;
			// The flag makes the penalty a one-time matter for this death: it is checked here and
			// again in Done. The result kept in penalty later picks the popup text.
			if (!death->penaltyApplied)
			{
				death->penalty = ApplyDeathPenalty(true);
				death->penaltyApplied = true;
			}
			death->state = Flash;
			death->timer = tuning.explosionDoneDelay;
			break;
		case Flash:
		{
			death->flashTime = tuning.flashAppearTime;
			// The flash holds the whole screen until the fade-out: a player who
			// asked for no flashing gets none, as with every other flash.
			if (fades && !FlashingDisabled())
				fades->AddRequest(ScreenFade(tuning.flashColor, tuning.flashAppearTime, ScreenFade::FadeToColor,
									  MathTools::Linear),
					false, 0.0f, false);
			timeEffects.Activate(DeathTimeEffect());
			const LevelDefinition* level = world.levelState.currentLevel;
			// With a level that asks for its own death sequence, and flashing allowed, the Zevivav
			// state replaces banner, popup and fade-out and leads straight to Done. Both branches
			// wait for the same bannerDelay.
			death->state = level && level->deathSequence && !FlashingDisabled() ? Zevivav : Banner;
			death->timer = tuning.bannerDelay;
			break;
		}
		// Runs on each call until bannerTime is used up. The test comes before the subtraction, so
		// the banner is requested at least once, even when a skip has already made the time
		// negative. From 1.0 with steps of 0.5 the values tested are 1.0, 0.5, 0 and -0.5, and the
		// last one moves on.
		case Banner:
			if (banners)
				banners->ShowBanner(BannerDead(), BannerDiedHeader(), std::string(), mapped_const_string_ref(),
					std::string(), mapped_const_string_ref());
			if (death->bannerTime < 0.0f)
				death->state = BannerFinish;
			death->bannerTime -= d;
			break;
		case BannerFinish:
			// Waits for the banner to leave the screen; without a banner handler there is nothing
			// to wait for.
			if (banners == nullptr || !banners->IsBannerShown(BannerDead()))
			{
				death->state = Popup;
				death->timer = tuning.popupDelay;
			}
			break;
		case Popup:
		{
			std::string title;
			std::string text;
			if (HasCheckpoint())
			{
				title = PickupTools::Localise("popup_died_checkpoint_title");
				text = PickupTools::Localise("popup_died_checkpoint_text");
			}
			else
			{
				// A penalty of 2 means that everything was lost, 1 that a part was, and other
				// values read as nothing lost. With a checkpoint the penalty is not mentioned.
				const mapped_const_string_ref& lost = death->penalty == 2
					? PopupDiedLostAll()
					: (death->penalty == 1 ? PopupDiedLostSome() : PopupDiedLostNone());
				title = PickupTools::Localise("popup_died");
				text = PickupTools::Localise(lost.c_str()) + "\n" + PickupTools::Localise("popup_died_end_text");
			}
			PopupPtr popup = ShowOkPopup(title, text, -1.0f);
			// The callback captures this, so the connection is kept in a member and dropped in
			// Done. The popup itself is held weakly, which lets PopupWait notice that it is gone.
			deathPopupConnection_ = popup->resultChosen.Connect([this](int32_t) { OnDeathPopupClosed(); });
			deathPopup_ = popup;
			death->state = PopupWait;
			break;
		}
		// A normal closing does not bring the popup back, because OnDeathPopupClosed has by then
		// moved the state on to FadeOut.
		case PopupWait:
			// Read back from a snapshot, the death waits for a popup that no
			// snapshot holds: it is shown again, or the game would wait for ever.
			if (deathPopup_.expired())
				death->state = Popup;
			break;
		case FadeOut:
			if (fades)
				fades->AddRequest(ScreenFade(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 0.25f, ScreenFade::FadeToColor,
									  MathTools::Linear),
					false, 0.0f, false);
			// The wait of 0.5 is twice the fade's 0.25, which leaves time on black before Done
			// signals the end.
			death->state = Done;
			death->timer = 0.5f;
			break;
		case Zevivav:
			if (!tuning.zevivavSound.empty())
				if (ISoundPlayer* sound = world.systemComponents.soundPlayer.get())
					sound->Play(tuning.zevivavSound.ToStdString(), 0, fpVector3{}, 1.0f, 1.0f, 0);
			if (fades)
				fades->AddTexturedRequest(ScreenFade(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, ScreenFade::FadeToColor,
											  MathTools::Linear),
					tuning.zevivavImage, false, 0.0f);
			death->state = Done;
			death->timer = tuning.zevivavDuration;
			break;
		// An unknown state value also lands here, so the death ends instead of hanging.
		case Done:
		default:
			death->done = true;
			death->state = Done;
			if (banners)
				banners->HideAllBanners();
			timeEffects.Stop();
			timeEffects.timeScale = 1.0f;
			if (player && player->playerMovement)
				player->playerMovement->movementDisabled = false;
			// With a checkpoint the fader stays paused after the death; without one it resumes
			// here.
			if (!HasCheckpoint())
				world.environmentFader.SetPaused(false);
			hidePlayer = false;
			buttons.deathShown = false;
			// Covers a death that gets here without having run Explosion, and passes false where
			// that state passes true.
			if (!death->penaltyApplied)
			{
				death->penalty = ApplyDeathPenalty(false);
				death->penaltyApplied = true;
			}
			deathPopupConnection_ = EventConnection();
			deathPopup_.reset();
			// Fired last, so that listeners find the sequence marked done, the time scale back at
			// 1 and the popup connection dropped.
			GameEvents::DeathFinishedEvent.Fire();
			break;
		}
	}

	void PlayerSimulator::OnDeathPopupClosed()
	{
		SequenceDeath* death = FindDeathSequence();
		// A death waiting behind another sequence keeps the closing: it fades
		// out once it is current, instead of waiting for a popup that is gone.
		if (death == nullptr)
			death = FindAnyDeath(world.levelState.activeSequences);
		if (death == nullptr)
		{
			VEK_LOG_ERROR("No death sequence");
			return;
		}
		death->state = FadeOut;
		// Restarts the timer, which has been negative since the popup opened; otherwise the
		// fade-out would begin on the next update.
		death->timer = Constants::Current ? Constants::Current->death.popupWaitTime : 0.0f;
	}

	// Shortens the banner once per death and leaves the state alone, unlike the skip request of
	// the buttons, which jumps to the popup. With 3.0 left and a skip amount of 2.0, 1.0 remains.
	void PlayerSimulator::HandleDeathSkipInput(UserInput& input)
	{
		SequenceDeath* death = FindDeathSequence();
		if (death == nullptr || death->bannerSkipped || (death->state != Flash && death->state != Banner))
			return;
		if (!InputHandler::WasActionPressed(input, "menu_accept") && !InputHandler::WasActionPressed(input, "menu_cancel"))
			return;
		death->bannerSkipped = true;
		death->bannerTime -= Constants::Current ? Constants::Current->death.bannerSkipAmount : 0.0f;
	}

	bool PlayerSimulator::CanUseTownPortal(bool ignoreChargeTime) const
	{
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr)
			return false;
		// ignoreChargeTime waives the wait timer alone; a running block timer still refuses the
		// portal.
		if (player->portalBlockTimer > 0.0f || (player->portalWaitTimer > 0.0f && !ignoreChargeTime))
			return false;
		if (player->movement == nullptr || !player->movement->onGround)
			return false;
		if (const LevelDefinition* level = world.levelState.currentLevel; level && (level->isChallengeCave || level->isSafeZone))
			return false;
		EntitySystem& entities = world.levelState.entitySystem;
		const mapped_const_string_ref faction = GetPlayerFaction(entities, world.levelState.playerId);
		// Without a faction no actor can be judged an opponent, so the portal is allowed.
		if (faction.empty())
			return true;
		// Without constants the distance is 0, and as no squared distance is below 0, enemies then
		// do not block.
		const float minimum = Constants::Current ? Constants::Current->townPortalMinEnemyDistance : 0.0f;
		const fpVector2 at = player->owner->position;
		for (auto& [id, actor] : entities.GetTable<ActorComponent>().GetComponents())
		{
			if (actor.owner == nullptr || actor.definition == nullptr || !actor.definition->blocksTownPortal ||
				entities.IsQueuedForRemoval(id))
				continue;
			const float dx = actor.owner->position.x - at.x;
			const float dy = actor.owner->position.y - at.y;
			// Squares are compared, so no root is needed. With a minimum of 600, an enemy at
			// offset 300, 400 gives 250000 against 360000 and blocks; one at exactly 600 does not.
			if (dx * dx + dy * dy < minimum * minimum && IsOpposingFaction(entities, id, faction))
				return false;
		}
		return true;
	}
}
