#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/GameEvents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class Entity;
	class GameWorld;
	class Persistent;
	class PlayerComponent;
	class PlayerUpgrades;
	class SimulatorCollection;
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

		// ---- Money, experience, upgrades and purchases (still empty) ----

		// Zero or negative amounts are ignored.
		virtual void AddExperience(int32_t /*amount*/, bool /*showMeter*/) {}
		virtual void AddMoney(int32_t /*amount*/, int32_t /*displayKind*/) {}
		virtual void GiveBlueprint(mapped_const_string_ref /*upgrade*/, bool /*showBanner*/) {}
		virtual void GiveUpgrade(mapped_const_string_ref /*upgrade*/, bool /*silent*/) {}
		virtual bool HasWaterTool() const { return false; }

		// ---- Damage rules and the death (PlayerSimulatorDeath.cpp) ----

		void OnPlayerDied(const GameEvents::PlayerCauseOfDeath& cause);
		void UpdateDeathSequence();
		void HandleDeathSkipInput(UserInput& input);
		virtual bool CanUseTownPortal(bool ignoreChargeTime) const;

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

		// ---- Lamp light (PlayerSimulatorLight.cpp) ----

		void UpdateLight(const UpdateContext& time);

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
		// Cogs gained (shown on the HUD when asked); still empty.
		virtual void AddCogs(int32_t /*amount*/, bool /*show*/) {}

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

		SimulatorCollection& collection;
		GameWorld& world;

	protected:
		PlayerComponent* FindPlayer() const;
		Persistent& State() const;
		const PlayerUpgrades& Upgrades() const;
		bool IsPlayerDead() const;
		// A positional sound request at the point.
		void PlaySound(mapped_const_string_ref cue, const fpVector2& position);
		// The player's bounds centre.
		static fpVector2 BoundsCentre(const Entity& entity);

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

		std::vector<EventConnection> connections_;
	};
}
