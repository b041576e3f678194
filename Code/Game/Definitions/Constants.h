#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/LayerFilter.h"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace vek
{
	// The game's global tuning values, one full record per "Settings" item of
	// "Definitions/constants.xml". The record named exactly "default" is the
	// current one (Current), and the game reads its tuning only through it.
	//
	// Every field is optional: an absent element or attribute (an attribute of
	// an absent element too) keeps what the record holds, its default below or
	// its template's value. Fields are read from a child's text, a grandchild's
	// text, or an attribute of a child; name lists follow the "Inherit" rule.
	// Bad numbers read as ParseFloat and ParseInt make them; bad segments and
	// curve names are ERRORs; an "Area" of "SecretsPerArea" without "Name" or
	// "Secrets" throws the required-attribute error out of Parse, and a table
	// without a "default" is FATAL once loaded.
	class Constants : public DefinitionBase_AutoDecl<Constants>
	{
	public:
		// The current record: the kept record named "default", set when its
		// group has loaded. Null before; valid while the table holds it.
		inline static const Constants* Current = nullptr;

		// ---- Gameplay and progression ----

		// A cave pair of the hell caves.
		struct HellCave
		{
			mapped_const_string_ref transit;
			mapped_const_string_ref main;
		};

		struct Bounce
		{
			float tileCrushTime = 0.0f;
			int32_t tileCrushHits = 0;
			int32_t tileCrushHardness = 0;
			// Scaled by a factor of at most 1.
			float stunTime = 0.0f;
		};

		struct PlayerHeavyDamage
		{
			// Damage from which a hit counts as heavy.
			float threshold = 0.0f;
			mapped_const_string_ref effect;
			mapped_const_string_ref quake;
		};

		struct HookshotOriginOffset
		{
			fpVector2 up{0.0f, 0.0f};
			fpVector2 forward{0.0f, 0.0f};
			fpVector2 down{0.0f, 0.0f};
		};

		// The player carrying an object.
		struct PlayerCarry
		{
			mapped_const_string_ref rigidCharacter;
			mapped_const_string_ref walkAnimation;
			mapped_const_string_ref idleAnimation;
			float transitionTime = 0.0f;
			float walkSpeedMultiplier = 0.0f;
			float maxSpeedMultiplier = 0.0f;
		};

		// A repeating warning sound for health values at or below start that no
		// smaller start covers.
		struct HealthWarning
		{
			float start = FLT_MAX;
			// Empty: nothing plays.
			mapped_const_string_ref sound;
			// Time until the next warning.
			float interval = 1.0f;
		};

		// What FindHealthWarning gives: the sound to play and the countdown to
		// the next warning.
		struct HealthWarningSound
		{
			mapped_const_string_ref sound;
			float interval = -1.0f;
		};

		struct WaterRefillAudio
		{
			mapped_const_string_ref loop;
			mapped_const_string_ref done;
			float pitchUp = 0.5f;
		};

		struct LiquidSplash
		{
			float enterCooldown = 0.0f;
			float exitCooldown = 0.0f;
		};

		struct Death
		{
			mapped_const_string_ref particleEffect;
			float explosionDoneDelay = 0.0f;
			float bannerDelay = 0.0f;
			float bannerDisplayTime = 2.0f;
			// Taken off the banner's remaining time when the player skips it.
			float bannerSkipAmount = 1.5f;
			float flashAppearTime = 0.0f;
			Color4 flashColor{0.0f, 0.0f, 0.0f, 0.0f};
			float popupDelay = 0.0f;
			// The length of one step of the death handling; no element sets it.
			float popupWaitTime = 0.0f;
			float penalty = 1.0f;
			// Width in radians of the cone, centred on straight up, into which
			// the resources lost on death are launched.
			float penaltyCone = 0.0f;
			// Random directions inside the cone, else spread evenly across it.
			bool resourceRandomDirection = false;
			// One projectile per lost resource kind, else one per lost unit.
			bool resourceStacks = false;
			mapped_const_string_ref zevivavImage;
			mapped_const_string_ref zevivavSound;
			float zevivavDuration = 0.0f;
		};

		struct AchievementConstants
		{
			int32_t maxZevivavAlarm = 0;
			int32_t fallblockMinKillCount = 0;
			float lazyPersonDistance = 0.0f;
			mapped_const_string_ref silverMedalOreResource;
			// Above 0: reaching this experience level grants its achievement.
			int32_t maxLevelValue = 0;
		};

		// The thresholds of one end-of-game medal.
		struct Rank
		{
			enum Medal : int32_t
			{
				None = 0,
				Silver = 1,
				Gold = 2,
			};

			int32_t silver = 0;
			int32_t gold = 0;
			bool lessIsBetter = false;

			// Gold when the value reaches gold, else silver when it reaches
			// silver; "reaches" is at least, or at most when less is better.
			Medal Rate(int32_t value) const;
		};

		mapped_const_string_ref playerEntityDefinitionId;
		mapped_const_string_ref playerBuddyEntityDefinitionId;
		fpVector2 playerBuddyOffsetInConversations{0.0f, 0.0f};
		fpVector2 playerBuddyOffsetInBuddyConversations{0.0f, 0.0f};
		float buddyConversationHesitateTime = 0.0f;
		// The upgrade the player must own for buddy conversations to start.
		mapped_const_string_ref playerBuddyUpgrade;
		mapped_const_string_ref minimapUpgrade;
		mapped_const_string_ref inventoryFullBuddyConversation;
		mapped_const_string_ref needLightBuddyConversation;
		mapped_const_string_ref useUpgradeCogsReminder;

		// The outset of a new game.
		mapped_const_string_ref startOutset;
		mapped_const_string_ref restartLevel;
		mapped_const_string_ref postgameStartLevel;
		// Rebuilt in file order whenever "HellCaves" is present.
		std::vector<HellCave> hellCaves;
		mapped_const_string_ref hellCaveFinal;

		fpVector2 gravity{0.0f, 0.0f};
		float knockbackTime = 0.0f;
		float knockbackForce = 0.0f;
		float knockbackMaxUpwardSpeed = 0.0f;
		float orbScatterTime = 0.0f;
		// Margin on every side of the visible screen inside which entities keep
		// being updated.
		float updateExtentOutsideScreen = 540.0f;
		float pullCooldown = 0.0f;
		float dropMaxDistance = 0.0f;
		// The random stagger cooldown is drawn between the two.
		float staggerCooldownMin = 0.15f;
		float staggerCooldownMax = 0.25f;
		float magneticPullRange = 0.0f;
		Bounce bounce;
		PlayerHeavyDamage playerHeavyDamage;
		mapped_const_string_ref playerFallDamageQuake;
		mapped_const_string_ref hookshotOriginBone;
		HookshotOriginOffset hookshotOriginOffset;
		std::vector<mapped_const_string_ref> hookshotBodyParts;
		float townPortalMinEnemyDistance = 0.0f;
		float townPortalCooldownReset = 0.0f;
		float townPortalCooldownDamage = 0.0f;
		// While the checkpoint timer is below it, hits leave at least 0.5 health.
		float checkpointBuddhaTime = 0.0f;
		mapped_const_string_ref rainbowOrbUpgradeEffect;
		PlayerCarry playerCarry;

		float healthRegenerationInterval = 0.0f;
		mapped_const_string_ref healthRegenerationSound;
		float safeZoneHealthRefillInterval = 0.0f;
		// Ascending by start; a list read from a file ends with the closing
		// entry of the largest start.
		std::vector<HealthWarning> healthWarnings;
		float waterRefillPS = 0.0f;
		WaterRefillAudio waterRefillAudio;
		LiquidSplash liquidSplash;

		float doorIndicatorDelay = 0.0f;
		float doorCooldown = 0.0f;
		// The fade of a door transition whose caller passes a negative time.
		float enterDoorFadeTime = 0.15f;

		Death death;

		AchievementConstants achievements;
		Rank rankPlayTime;
		Rank rankDeaths;
		Rank rankNetWorth;
		Rank rankSecrets;
		int32_t totalSecretCountInGame = 0;
		int32_t totalCollectibleCountInGame = 0;
		// Secrets per area; rebuilt whenever "SecretsPerArea" is present.
		HashMapRH<mapped_const_string_ref, int32_t> secretsPerArea{1.0f, 11};

		// ---- Presentation ----

		struct Camera
		{
			// Its users take radians: value × 6.2831855 / 360.
			float fieldOfViewDegrees = 31.5f;
			float panSpeed = 250.0f;
			// Above 0: caps the camera's pan time value.
			float panMaxTime = 0.0f;
			float cameraSoftTargetDistance = 1800.0f;
			float cameraSoftTargetAmountHigh = 0.3f;
			float cameraSoftTargetAmountLow = 0.1f;
			float cameraSoftTargetInterpolationTime = 0.75f;
			float focusMaxDistance = 1500.0f;
			float focusAmount = 0.3f;
			float focusInterpolationTime = 1.0f;

			float GetFieldOfViewRadians() const { return fieldOfViewDegrees * 6.2831855f / 360.0f; }
		};

		struct WorldMapCamera
		{
			float panSpeed = 500.0f;
			float panSmoothing = 0.0f;
			float panSmoothingTuning = 1.7f;
			float panSmoothingReversingSpeed = 3.5f;
			float mousePanAcceleration = 1.0f;
			float snapMoveTime = 0.1f;
		};

		// Bounds of the player's position relative to the camera.
		struct CameraBounds
		{
			fpRect soft{0.0f, 0.0f, 0.0f, 0.0f};
			fpRect hard{0.0f, 0.0f, 0.0f, 0.0f};
			float softSpeed = 2.0f;
			float softCap = 0.0f;
		};

		struct Letterboxing
		{
			float aspectRatio = 0.0f;
			float easeTime = 0.0f;
		};

		// The player's light and its flicker.
		struct PlayerLight
		{
			// A light fraction and the radius from it down to the next pair's.
			struct Segment
			{
				float fraction = 0.0f;
				float radius = 0.0f;
				bool operator==(const Segment&) const = default;
			};

			float radiusMax = 0.0f;
			// The radius once the light has run out.
			float radiusMin = 0.0f;
			// Above this light fraction the radius is the full radius.
			float radiusThreshold = 0.0f;
			float flickerTime = 0.0f;
			float flickerFalloff = 0.0f;
			float radiusFalloffExponent = 0.0f;
			float flickerIntensity = 0.0f;
			float flickerFrequency1 = 0.0f;
			float flickerFrequency2 = 0.0f;
			float flickerPhase1 = 0.0f;
			float flickerPhase2 = 0.0f;
			// The largest change of the radius in one update with segments.
			float radiusChangeSpeed = 0.0f;
			// In file order.
			std::vector<Segment> segments;

			// The radius without segments at the light fraction (kept within
			// 0..1) for the full radius: full above the threshold, else eased
			// from radiusMin by SmoothStep. With a threshold of 0 or less the
			// radius is full while light remains and radiusMin when none does.
			float GetRadius(float fraction, float fullRadius) const;
			// The radius the segments aim at for the light fraction: the radius
			// of the pair before the first one whose fraction is below it; 1 when
			// that is the first pair (or there are none), the last pair's radius
			// when none is below.
			float GetSegmentTarget(float fraction) const;
			// The current radius moved towards the target by exactly
			// radiusChangeSpeed, or left as it is when it is no farther away.
			float StepRadius(float current, float target) const;
		};

		struct SnakestoneDecalOffset
		{
			fpVector2 up{0.0f, 0.0f};
			fpVector2 down{0.0f, 0.0f};
			fpVector2 left{0.0f, 0.0f};
			fpVector2 right{0.0f, 0.0f};
		};

		// Factors on the "SoundVolume" and "MusicVolume" settings.
		struct Volume
		{
			float soundScale = 0.0f;
			float musicScale = 0.0f;
		};

		struct Music
		{
			float crossFade = 0.0f;
			float noLightCrossFade = 0.0f;
			float alarmCrossFade = 0.0f;
			float fadeOut = 0.0f;
		};

		struct NeedLightReminder
		{
			float cooldown = 0.0f;
			float cooldownShort = 0.0f;
			mapped_const_string_ref cue;
			mapped_const_string_ref refillCue;
		};

		// The listener model handed to the sound player.
		struct GameSoundSpace
		{
			float listenerDistance = 2500.0f;
			float minDistance = 800.0f;
			float maxDistance = 3500.0f;
			float nearVolume = 1.0f;
			float farVolume = 0.1f;
		};

		struct Rumble
		{
			float panRange = 1000.0f;
			// Distances at which each band fades to nothing.
			float highBandRange = 1000.0f;
			float lowBandRange = 2000.0f;
			MathTools::InterpolationMethodEnum falloffMethod = MathTools::SmoothQuadratic;
		};

		Camera camera;
		WorldMapCamera worldMapCamera;
		CameraBounds cameraBounds;
		fpRect conversationLiveCameraZone{0.0f, 0.0f, 0.0f, 0.0f};
		float zoomBias = 0.0f;
		bool smallScreen = false;
		// Without smallScreen and above 0: the small-screen zoom applies from
		// this view aspect ratio on.
		float smallScreenAboveAspectRatio = 0.0f;
		Letterboxing letterboxing;
		mapped_const_string_ref letterboxTexture;
		PlayerLight playerLight;
		bool directionalPlayerLight = false;
		// Rate per second at which light levels rise and fall.
		float lightUpSpeed = 0.0f;
		// The blend of an environment change whose caller passes a negative time.
		float environmentBlendTime = 0.25f;
		SnakestoneDecalOffset snakestoneDecalOffset;
		Volume volume;
		Music music;
		NeedLightReminder needLightReminder;
		mapped_const_string_ref buyItemCue;
		GameSoundSpace gameSoundSpace;
		Rumble rumble;
		bool hasRumble = true;
		float overlaySpeed = 0.0f;
		float overlayRegenEffectAreaInflation = 0.0f;
		mapped_const_string_ref overlayEntitySpawnEffect;
		// Game-wide layer filters, after a template's.
		std::vector<LayerFilter> layerFilters;

		// ---- Interface ----

		struct ExperienceMeter
		{
			float startupDelay = 0.0f;
			// Pending experience is claimed at the pending amount divided by this;
			// its user counts a value of 0 or less as 1.
			float claimTime = 3.0f;
			float displayTimeMin = 0.0f;
			float sequenceDelay = 0.0f;
			mapped_const_string_ref tickCue;
			mapped_const_string_ref fullCue;
			float tickCueDelay = 0.2f;
			float barFullDelay = 0.0f;
		};

		// How the status display presents a change of money or cogs.
		struct StatusUI
		{
			float currencyPresentationDelay = 0.0f;
			float moneyPresentationTime = 0.0f;
			float cogsPresentationTime = 0.0f;
			float currencyPresentationSoundMinInterval = 0.0f;
			fpVector2 steampackUIOffset{0.0f, 0.0f};
			mapped_const_string_ref moneyGainSound;

			// How long the presentation of one change runs: its delay, then its
			// own presentation time.
			float GetMoneyPresentationDuration() const { return currencyPresentationDelay + moneyPresentationTime; }
			float GetCogsPresentationDuration() const { return currencyPresentationDelay + cogsPresentationTime; }
		};

		struct QuestObjective
		{
			float displayTime = 0.0f;
			float fadeInSpeed = 0.0f;
			float fadeOutSpeed = 0.0f;
		};

		struct QuestPresentation
		{
			float waitShowOld = 0.0f;
			float waitPlayEffect = 0.0f;
			float waitHideNew = 0.0f;
			mapped_const_string_ref completionSound;
			mapped_const_string_ref newQuestSound;
		};

		struct MapPing
		{
			// Between the screen edge and the centre, as a share of the screen size.
			float startEdgeCenterDistance = 0.15f;
			// In screen sizes.
			float thresholdScreens = 1.0f;
		};

		struct TalkUIFadeTime
		{
			float defaultTime = 0.0f;
			float choiceTime = 0.0f;
		};

		struct InteractableAdvertisementPopIn
		{
			// The pop-in timer is capped at this.
			float time = 0.3f;
			mapped_const_string_ref audio;
			float areaScale = 1.0f;
		};

		// A pointer that walks through a sequence of targets.
		struct SequencedWorldPointer
		{
			float waitBeforeMoveTime = 0.0f;
			float moveTime = 0.0f;
			float waitBeforeMoveNextTime = 0.0f;
		};

		// The upgrade podium's sequence.
		struct Podium
		{
			float initialDelay = 0.0f;
			float repositionDelay = 0.0f;
			mapped_const_string_ref soundPodiumElevate;
			mapped_const_string_ref soundPodiumClose;
			mapped_const_string_ref soundPodiumReopen;
			mapped_const_string_ref soundAbilityGain;
			// The player's animation at the ability-gain step. No element sets
			// it, so the step plays the empty animation unless code sets one.
			mapped_const_string_ref playerAbilityGainAnimation;
			mapped_const_string_ref playerInteractBeginAnimation;
			mapped_const_string_ref playerInteractEndAnimation;
			float afterAbilityGainDelay = 0.0f;
			float upgradeActivateTime = 0.0f;
			float upgradeActiveTime = 0.0f;
			float abilityGainDelay = 0.0f;
		};

		// The steps of a teleport by the zevivav teleporter.
		struct ZevivavTeleporter
		{
			float initialDelay = 0.0f;
			float hideDelay = 0.0f;
			float endDelay = 0.0f;
			// The entity definition spawned at the player.
			mapped_const_string_ref effect;
		};

		struct EnemyHealthBar
		{
			mapped_const_string_ref backTexture;
			mapped_const_string_ref fillTexture;
			// How long the bar stays after a hit.
			float visibilityTime = 0.0f;
			float fadeOutTime = 0.0f;
		};

		// The targets of the credits menu's buttons, plain text from the file.
		struct Contact
		{
			mapped_const_string_ref website;
			mapped_const_string_ref email;
			mapped_const_string_ref twitter;
			mapped_const_string_ref facebook;
			mapped_const_string_ref youtube;
		};

		ExperienceMeter experienceMeter;
		// Its user puts a floor under it, so that 0 still means "at once".
		float levelUpBannerDelay = 0.0f;
		// How far the game state's counter must advance before the reminder
		// about unspent upgrade cogs is due.
		float unusedCogsUntilReminder = 0.0f;
		StatusUI statusUI;
		QuestObjective questObjective;
		QuestPresentation questPresentation;
		MapPing mapPing;
		// Raised by the minimap's visibility upgrade.
		int32_t mapBaseVisibilityRange = 0;
		// Added to the buddy's ping countdown when it runs out.
		float buddyPingDelay = 0.0f;
		float talkUIDefaultFinishTalkTime = 0.0f;
		float talkUIChoiceFinishTalkTime = 0.0f;
		TalkUIFadeTime talkUIFadeTime;
		float talkUIChoiceDelay = 0.0f;
		float talkUIWidthScale = 1.0f;
		// Talk boxes stay this far inside the screen's edges.
		fpVector2 conversationBoxSafeZoneInset{100.0f, 100.0f};
		mapped_const_string_ref conversationAdvertisementTexture;
		InteractableAdvertisementPopIn interactableAdvertisementPopIn;
		// Above the player.
		float tutorialIndicatorOffsetY = 0.0f;
		SequencedWorldPointer sequencedWorldPointer;
		Podium podium;
		ZevivavTeleporter zevivavTeleporter;
		EnemyHealthBar enemyHealthBar;
		// The actions the options menu offers for binding, in order.
		std::vector<mapped_const_string_ref> bindableInputs;
		// False: the game is drawn under an in-game menu only when that menu
		// asks for it.
		bool drawGameUnderGameMenus = true;
		Contact contact;

		// Reads one "Settings" element, block by block.
		void Parse(pugi::xml_node element) override;
		// Makes the kept record named "default" current. A second item of that
		// name is dropped by the table, and an override reads over the kept
		// record, so the last values read are the current ones.
		void OnLoaded() override;
		// FATAL when the table holds no record named "default".
		static void OnTableLoaded(const DefinitionTable<Constants>& table);

		// The warning of the first entry whose start is not less than the value;
		// the empty name and interval -1 when none is.
		HealthWarningSound FindHealthWarning(float value) const;

	private:
		void ParseGameBlocks(const pugi::xml_node& element);
		void ParsePresentationBlocks(const pugi::xml_node& element);
		void ParseInterfaceBlocks(const pugi::xml_node& element);
	};

	// "Definitions/constants.xml", load group 1, before every table that may
	// rely on the constants.
	template<>
	DefinitionTable<Constants>& DefinitionTable<Constants>::Instance();
}
