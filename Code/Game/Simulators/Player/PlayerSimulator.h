#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Core/GameEvents.h"

#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class BasicPopup;
	class Entity;
	class GameWorld;
	class Persistent;
	class PlayerComponent;
	class PlayerUpgrades;
	class RigidCharacterComponent;
	class SequenceDeath;
	class SimulatorCollection;
	class UpgradeDefinition;
	struct DamageRequest;
	struct UpdateContext;
	struct UserInput;
	class ZevivavMessageDefinition;

	// Runs the player: its controls, its needs (health, lamp light, water,
	// diesel), its tools and abilities from the owned upgrades, its spawn, and
	// what the HUD shows of it. Built with the collection and the world, which
	// it keeps. The player's components are looked up by the level's player id
	// whenever they are needed, never kept. Calls that other simulations and
	// the game make are virtual, so that tests can put recording stand-ins in
	// its place. Each group of steps below lives in its own file; those still
	// empty come with their own code.
	class PlayerSimulator
	{
	public:
		// Bits of the input flags (HandleInput).
		enum InputFlags : uint32_t
		{
			InputLeft = 0x1,
			InputRight = 0x2,
			InputUp = 0x4,
			InputDown = 0x8,
			InputRun = 0x10,
			InputJumpPressed = 0x20,
			InputJumpHeld = 0x40,
			InputInteract = 0x800,
		};

		PlayerSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~PlayerSimulator();
		PlayerSimulator(const PlayerSimulator&) = delete;
		PlayerSimulator& operator=(const PlayerSimulator&) = delete;

		// The per-frame update (PlayerSimulatorUpdate.cpp).
		virtual void Update(const UpdateContext& time);
		// The collection's second pass: the hook rope's origin follows the
		// drawn player.
		virtual void UpdateFrame(float interpolation) { UpdateHookRopeOrigin(interpolation); }

		// ---- State and construction ----

		// Creates the player at the level's spawn point (or where the
		// persistent state saved it, once) and then its buddy.
		virtual void SpawnPlayerAndBuddy();
		// The player entity arrived: its id, upgrades and needs.
		virtual void OnPlayerComponentAdded(PlayerComponent& component);
		// The persistent health := the player's current health.
		virtual void SaveHealth();
		// Health, lamp and water to their capacities and the diesel to 1.
		virtual void RefillAll();
		// "holding_" + the item becomes the animation input that is on.
		virtual void SetHeldItem(mapped_const_string_ref item);
		void RefreshToolVisual();
		// "pressurebomb.launcher_triple" when it and the plain launcher are
		// owned, the plain launcher when only it is, else empty.
		mapped_const_string_ref GetBombLauncherWeapon() const;
		// Where world texts about the player appear: above its bounds' centre.
		fpVector2 GetTextAnchor() const;
		// True while the player may not act (a sequence, a script, a camera
		// target, a message).
		virtual bool IsInputBlocked() const;
		// A game menu, the talk box or a popup covers the game.
		virtual bool IsInterfaceBlocking() const;
		// Blocked, in the air or attacking: no interactions.
		bool IsPlayerBusy() const;
		// The player's health is below 0.00001, from the fatal hit on through
		// the whole death sequence; false without a player.
		bool IsPlayerDead() const;
		void ResetClaimSpeed();

		// ---- Input ----

		// Turns the step's controls into movement requests, tools and
		// interactions; true when the input was taken.
		virtual bool HandleInput(UserInput& input);
		// The direction controls aim the lamp (with a directional lamp).
		void SetLightAim(const iVector2& direction);
		// The steam pack is owned, has diesel (or feather fall), and neither a
		// live hook nor a ladder holds the player.
		bool CanUseSteamPack() const;
		// The steam pack burns with diesel left and the slayer weapon owned.
		bool IsSlayerActive() const;
		// Resting somewhere the diesel may refill: ground, a wall, a ladder,
		// a holding hook or a bounce.
		bool CanRechargeDiesel() const;

		// ---- Tools and abilities ----

		// Rebuilds the player's weapons from the owned upgrades, from the
		// definitions up, so that running it twice gives the same weapons.
		virtual void RefreshUpgrades();

		// ---- Needs ----

		float GetMaxHealth() const;
		float GetLampCapacity() const;
		float GetWaterCapacity() const;
		// "lamp" owned above tier 1.
		virtual bool HasUpgradedLamp() const;
		// Each true when the need changed. Gains of a dead player are ignored.
		bool AddLight(float amount);
		virtual void UseLight(float amount);
		bool AddWater(float amount);
		virtual void UseWater(float amount);
		bool AddDiesel(float amount);
		void UseDiesel(float amount);
		bool Heal(float amount);
		virtual void RefillHealth();
		void RefillLight();
		virtual void RefillWater();
		// One step of filling the water tank towards the target (capped at the
		// capacity) while the player stands in refilling water.
		void RefillWaterOverTime(float target, float dt);
		void ShowNeedWater();
		void ShowNeedDiesel();
		void SetDeflectCooldown(float seconds);
		// The chance, 0 to 1, that a broken tile of the diesel kind drops a
		// diesel orb.
		virtual float GetDieselDropChance() const;
		// The player holds the fate that widens a resource tile's blast.
		virtual bool HasResourceExploder() const { return hasResourceExploderFate; }

		// ---- Money, experience, upgrades and purchases ----

		// Zero or negative amounts are ignored, as is everything given to a
		// dead player or once the top level is reached. An immediate grant
		// that stays within the level is claimed at once; any other grant
		// waits for the experience meter (PlayerSimulatorMoney.cpp).
		virtual void AddExperience(int32_t amount, bool immediate);
		// Flags: MoneyShowCounter, MoneyCounterSound, MoneyWorldText.
		virtual void AddMoney(int32_t amount, int32_t flags);
		// A blueprint found before is ignored: no banner and no secret.
		virtual void GiveBlueprint(mapped_const_string_ref upgrade, bool showBanner);
		// Tier 1 of the upgrade, the flag handed on as the quiet flag.
		virtual void GiveUpgrade(mapped_const_string_ref upgrade, bool silent);
		// "jackhammer" or "pressurebomb" owned (PlayerSimulatorUpgrades.cpp).
		virtual bool HasWaterTool() const;

		// Money, cogs, experience and the carried resources.
		enum MoneyFlags : int32_t
		{
			MoneyShowCounter = 1,
			MoneyCounterSound = 2,
			MoneyWorldText = 4,
		};
		// Never below 0: taking more than there is logs a WARNING and leaves 0.
		void TakeMoney(int32_t amount);
		// Pickups: the upgrade cogs of a cog pickup (quiet: no HUD change).
		virtual void AddCogs(int32_t amount, bool quiet);
		void ShowExperienceText(int32_t amount);
		// One step of counting pending experience into the claimed, with the
		// experience bar and the level-ups on the way.
		void UpdateExperienceMeter(float dt);
		void OnLevelUp();
		int32_t GetResourceValue() const;
		int32_t GetGemstoneValue() const;
		int32_t GetResourceExperienceValue() const;
		struct DiscardRewards
		{
			int32_t money = 0;
			float health = 0.0f;
		};
		// A stack index outside the bag gives and does nothing.
		DiscardRewards GetDiscardRewards(int32_t stack) const;
		void DiscardResourceStack(int32_t stack);

		// Upgrades and purchases. The quiet flag goes to the upgrade state
		// (no "new" marks); silent keeps the upgrades-changed event back.
		void GiveUpgrade(mapped_const_string_ref upgrade, int32_t tier, bool quiet);
		// Both mark the upgrades as changed.
		void SetUpgradeTier(const UpgradeDefinition& upgrade, int32_t tier, bool silent, bool quiet);
		void RemoveUpgrade(const UpgradeDefinition& upgrade);
		// Set by every tier change and by a cog slotted at the workbench; the
		// game menus clear it when they close and then report the change.
		bool upgradesChanged = false;
		void CheckAllWorkbenchUpgrades();
		bool HasUpgradeUnlockingAtLevel(int32_t level) const;
		// Buys the price list's next item; false, with an ERROR, when there is
		// no such list, it is sold out or the money does not reach.
		bool Purchase(mapped_const_string_ref priceList);

		// ---- Damage rules and the death (PlayerSimulatorDeath.cpp) ----

		void OnPlayerDied(const GameEvents::PlayerCauseOfDeath& cause);
		void UpdateDeathSequence();
		void HandleDeathSkipInput(UserInput& input);
		virtual bool CanUseTownPortal(bool ignoreChargeTime) const;
		// Damage rules, death penalty and the death popup (PlayerSimulatorDamage.cpp,
		// PlayerSimulatorDeath.cpp).
		virtual bool CanTakeDamage(const DamageRequest& request) const;
		float FilterPlayerDamage(float damage, const DamageRequest& request, bool& knockback, bool& hit);
		// 0 nothing lost, 1 some stacks, 2 every stack.
		int32_t ApplyDeathPenalty(bool launch);
		void ShuffleLaunchList(std::vector<mapped_const_string_ref>& names) const;
		void OnDeathPopupClosed();
		// The world holds a checkpoint to return to (the game object makes the
		// snapshot only when it takes one).
		bool HasCheckpoint() const;
		// The current sequence when it is the death; null otherwise.
		SequenceDeath* FindDeathSequence() const;

		// ---- Hook, carrying, door and teleport upkeep (PlayerSimulatorUpkeep.cpp) ----

		void UpdateHook();
		void UpdateHookRopeOrigin(float interpolation);
		void UpdateExitDoorSequence(float dt);
		void UpdateTeleportSequence(float dt);
		// Carrying holds the player frozen with a character hung at its
		// "carry" slot; false when nothing was started.
		virtual bool StartCarry(mapped_const_string_ref attachment, mapped_const_string_ref character,
			mapped_const_string_ref input);
		virtual void StopCarry();
		void UpdateCarryAnimation();
		// Hook, carry and squeeze queries and effects of the upkeep.
		// The player's rigid character component; null without one.
		RigidCharacterComponent* GetPlayerRigidCharacter() const;
		// The player's "hook" weapon is in its active time.
		bool IsHookWeaponActive() const;
		// The collision code's squeeze the player dodged: a slip effect at
		// the contact point with "lamp.lightning_reflexes", none when hurt.
		virtual void ShowSlipEffect(bool hurt, const fpVector2& contactPoint);

		// ---- Lamp light (PlayerSimulatorLight.cpp) ----

		void UpdateLight(const UpdateContext& time);
		// With a directional lamp: turns the lamp towards the aim, at most two
		// turns a second.
		void TurnLightToAim(float dt);

		// ---- Buddy (PlayerSimulatorBuddy.cpp) ----

		void UpdateBuddy();
		void OnConversationChanged();
		// The buddy's place beside the player in a conversation it speaks in,
		// mirrored to the side the player faces.
		void UpdateBuddyOffset();
		// Shows the ping at the entity (at its bone, or its bounds centre for
		// an empty bone), or moves the one shown there.
		void UpdateBuddyPing(EntityId entity, mapped_const_string_ref bone);
		// An offered buddy conversation waits for the player, who stands on
		// the ground with nothing else running.
		bool CanBuddyPing() const;
		bool IsBuddyInConversation() const;

		// ---- Message presentation (PlayerSimulatorMessage.cpp) ----

		virtual void StartZevivavMessage(mapped_const_string_ref name);
		void UpdateZevivavMessage(float dt);

		// The running presentation (the state is messageState, the
		// definition's name messageName): seconds in the current phase or
		// message, the blink noise walk, seconds to the next blink decision,
		// the current message and the next image, the screen fade and the
		// voice it holds (0: none), and seconds before a blink is forced over.
		float messageTime = 0.0f;
		float messageNoisePosition = 0.0f;
		float messageBlinkTimer = 0.0f;
		int32_t messageIndex = 0;
		int32_t messageImageIndex = 0;
		int32_t messageFadeId = 0;
		int32_t messageSoundHandle = 0;
		float messageSwitchCooldown = 0.0f;
		// Steps of the presentation.
		void EnterMessagePhase(const ZevivavMessageDefinition& definition);
		void UpdateMessageBlink(const ZevivavMessageDefinition& definition, float dt);
		void UpdateMessageText(const ZevivavMessageDefinition& definition, float dt);
		void FinishMessages(const ZevivavMessageDefinition& definition);
		int32_t HoldBlackFade(float duration, mapped_const_string_ref image);
		void ReleaseMessageFade();
		int32_t PlayMessageSound(mapped_const_string_ref cue, bool loop);
		void StopMessageSound();

		// ---- Debug and cheat switches (PlayerSimulatorDebug.cpp) ----

		void ProcessDebugSwitches();

		// The switches, process-wide and off at start (a static is zeroed;
		// `{}` clears them); ProcessDebugSwitches turns the one-shots off
		// again after they act.
		struct DebugSwitches
		{
			uint8_t infiniteResources;
			uint8_t refill;
			uint8_t emptyLight;
			uint8_t emptyWater;
			uint8_t showPlayerPositionInfo;
			uint8_t giveMoney;
			uint8_t giveExperience;
			uint8_t giveExperienceToNext;
			uint8_t giveCog;
			uint8_t upgrades;
			uint8_t blueprints;
			uint8_t hidePlayer;
			uint8_t blinkPlayer;
			uint8_t resources;
			uint8_t showSecretsCollected;
			uint8_t hideDieselBar;
		};
		static inline DebugSwitches debugSwitches;
		// The texts the two debug settings show.
		std::string GetPlayerPositionText() const;
		std::string GetSecretsCollectedText() const;

		// ---- State ----

		// Whether and how the player is shown a message: 2 and above is a
		// cutscene; anything but 0 keeps the system menu shut.
		int32_t messageState = 0;
		std::string messageName;

		// The controls of this step (InputFlags).
		uint32_t inputFlags = 0;
		// Tool bits whose button is held since a press this handler saw, and
		// those pressed this step.
		uint32_t toolButtonsHeld = 0;
		uint32_t toolButtonsPressed = 0;
		// Actions the player took, kept away from other input users until
		// released.
		std::vector<std::string> consumedButtons;
		float needLightReminderTimer = 0.0f;
		float healthWarningTimer = 2.0f;
		bool hookAttachedLastStep = false;
		bool interactHeldLatch = false;
		float buddyPingTimer = 0.0f;
		EntityId buddyPingEffect = 0;
		bool hidePlayer = false;
		int32_t experienceMeterState = 0;
		float experienceMeterTimer = 0.0f;
		float experienceClaimAccumulator = 0.0f;
		float experienceClaimSpeed = 0.0f;
		float experienceBaseClaimSpeed = 0.0f;
		float experienceTickCueTimer = 0.0f;
		int32_t experienceTextAmount = 0;
		float healthRegenerationTimer = 0.0f;
		float safeZoneHealingTimer = 0.0f;
		float needWaterCooldown = 0.0f;
		float needDieselCooldown = 0.0f;
		float levelUpBannerDelay = 0.0f;
		float resistLiquidIconCharge = 1.0f;
		float slayerGlow = 0.0f;
		bool hasSteamPack = false;
		float dieselFactor = 0.0f;
		float dieselDropChance = 0.0f;
		bool hasResourceExploderFate = false;
		float extraResourceValue = 0.0f;
		float lavaAllowance = 0.0f;
		float lavaRecoveryTime = 0.0f;
		// The direction controls of the last step, each -1, 0 or +1.
		iVector2 lookDirection;
		fpVector2 buddyOffset;
		fpVector2 lastPlayerPosition;
		// Distance the player moved without any control; any control resets it.
		float lazyDistance = 0.0f;
		// The interactable offered to the player; 0 for none.
		EntityId interactTarget = 0;
		bool hookOut = false;
		// The per-frame update and the experience meter: the bar's animations
		// played once per level-up and the water the bar was given last.
		bool levelUpIntroPlayed = false;
		bool levelUpOutroPlayed = false;
		float waterBarValue = -1.0f;
		float waterBarMaximum = -1.0f;

		SimulatorCollection& collection;
		GameWorld& world;

	protected:
		PlayerComponent* FindPlayer() const;
		Persistent& State() const;
		const PlayerUpgrades& Upgrades() const;
		// A positional sound request at the point.
		void PlaySound(mapped_const_string_ref cue, const fpVector2& position);
		// The player's bounds centre.
		static fpVector2 BoundsCentre(const Entity& entity);
		// Whether the player asked for no flashing ("Game.DisableFlashing",
		// read as a number, so true and 1 both count).
		static bool FlashingDisabled();
		// A localised world text above the player with one number in it.
		void ShowWorldText(const char* format, int32_t amount);

	private:
		// Steps of HandleInput.
		void ReleaseConsumedButtons(UserInput& input);
		void ReadInteract(UserInput& input);
		void ReadMovementFlags(UserInput& input);
		void ReadToolButtons(UserInput& input);
		void UpdateSteamPackRequest(PlayerComponent& player);
		void ApplyControls(PlayerComponent& player);
		bool UseTool(PlayerComponent& player);
		void UpdateLookAnimation(PlayerComponent& player, const iVector2& previousLook);
		void Consume(UserInput& input, const std::string& action);

		// Steps of Update (PlayerSimulatorUpdate.cpp).
		void UpdateSafeZone(PlayerComponent& player, float dt);
		void UpdateCogReminder();
		// Water from liquids and the condenser, the diesel recharge; true while
		// the player stands in a liquid that refills water.
		bool UpdateFuel(PlayerComponent& player, float dt);
		void UpdateSlayer(PlayerComponent& player, float dt);
		void UpdateHealthRegeneration(PlayerComponent& player, bool inRefillingLiquid, float dt, float& health);
		void UpdateLavaExposure(PlayerComponent& player, float dt);
		void UpdateStatusBars(PlayerComponent& player, float health, float lightFraction, float dt);
		void UpdateHealthWarning(float health, float dt);
		void UpdateTownPortal(PlayerComponent& player, float dt);
		void UpdateAbilityBar(const PlayerComponent& player, float dt);
		void UpdateExperienceMeterHold(float dt);
		void UpdateInteractTarget(const PlayerComponent& player);
		void UpdateLevelUpBanners(float dt);
		void UpdateToolShake(PlayerComponent& player, double gameTime);
		void UpdateWindupGlows(PlayerComponent& player);
		void UpdateLazyDistance(const PlayerComponent& player);

		std::vector<EventConnection> connections_;
		// The open death popup's closing; dropped when the death ends.
		EventConnection deathPopupConnection_;
		// The death popup shown, held weakly: a death read back from a
		// snapshot waits in its popup state with no popup of its own.
		boost::weak_ptr<BasicPopup> deathPopup_;
	};
}
