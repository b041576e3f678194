#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Variant.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class Random;

	// The fight scripts of the boss components: a list of phases, each with the
	// combat parameters of one stage of the fight and the steps that play its
	// ending. The components build their script in code when they are added;
	// the boss simulation walks it every update. The script itself is never
	// saved, only where the fight stands in it (the progress record) and the
	// fight state beside it, so a load points the saved indices into the
	// script that the entity's creation rebuilt.

	// What a step does when the boss simulation runs it. Every kind but Wait
	// completes in the update in which it runs; a value outside 0 to 14 is
	// never run and holds the script where it stands.
	enum class BossStepType : int32_t
	{
		Wait = 0,				// seconds (number), counted down in the step itself
		StopMotion = 1,			// -
		ShakeSprite = 2,		// seconds, amplitude in world units
		Earthquake = 3,			// earthquake definition name
		ScreenFlash = 4,		// screen-flash definition name
		DropOrbs = 5,			// count (integer)
		Attack = 6,				// weapon name
		RaiseSignal = 7,		// script signal name
		SetVelocity = 8,		// vertical velocity, horizontal factor
		FadeOut = 9,			// seconds
		SpawnNear = 10,			// entity type name, distance in world units
		PlaySound = 11,			// audio cue name
		AnimationTrigger = 12,	// trigger input name
		UnlockAchievement = 13, // achievement name
		TeleportToSafeSpot = 14 // -
	};

	// An optional step parameter. isSet says a builder filled it; the
	// simulation reads value whether or not it is set, so an unset one holds
	// the integer 0.
	struct BossStepParam
	{
		bool isSet = false;
		Variant value{int32_t(0)};
	};

	struct BossStep
	{
		BossStepType type = BossStepType::Wait;
		BossStepParam param1;
		BossStepParam param2;
	};

	// One stage of a fight. Fields a builder does not name keep these defaults.
	struct BossScriptPhase
	{
		// A combat phase: the boss attacks, is shielded and becomes vulnerable
		// in windows. A phase without it only waits for its trigger or its
		// damage threshold.
		bool shielded = false;
		// Only damage from the player can reach the threshold; other damage
		// that would reach it leaves the boss 0.25 short of it.
		bool playerDamageOnly = false;
		// On entering the phase: above 0 the camera softly follows the boss
		// with this amount; 0 releases a focus the boss holds.
		float cameraSoftTargetAmount = 0.0f;
		// Hovering while no step runs: amplitude, and angular frequency in
		// radians per second, per axis.
		fpVector2 hoverAmplitude{0.0f, 0.0f};
		fpVector2 hoverFrequency{0.0f, 0.0f};
		// Grows the physics definition's bounds by x left and right and by y
		// at top and bottom on entering the phase.
		fpVector2 boundsMargin{0.0f, 0.0f};
		// Entity type kept on the boss while its shield is up.
		mapped_const_string_ref shieldEffect;
		// The attack-and-window cycle: the weapon fired, the number of attacks
		// before the window opens (0: no limit), the window's length, when in
		// it the shield drops and how long before its end the shield returns,
		// with the weapon started then.
		mapped_const_string_ref attackWeapon;
		int32_t attacksBeforeVulnerable = 0;
		float vulnerableTime = 0.0f;
		float shieldDropDelay = 0.0f;
		float shieldReturnLead = 0.0f;
		mapped_const_string_ref shieldReturnAttack;
		// Entity types kept on the boss while vulnerable and spawned at its
		// centre when the shield drops, and the screen flash played then.
		mapped_const_string_ref vulnerableEffect;
		mapped_const_string_ref vulnerableStartEffect;
		mapped_const_string_ref vulnerableStartFlash;
		// The script signal that starts the steps.
		mapped_const_string_ref triggerSignal;
		// Total damage from the boss's maximum health at which the steps
		// start; 0 or less: damage never starts them.
		int32_t damageThreshold = 0;
		std::vector<BossStep> steps;
	};

	struct BossScript
	{
		std::vector<BossScriptPhase> phases;
		// The current phase; past the last one the fight is over.
		int32_t phaseIndex = 0;
		// The next step of the current phase to run; -1 while its steps have
		// not started.
		int32_t stepIndex = -1;
	};

	// What the boss simulation keeps beside the script.
	struct BossFightState
	{
		// The armour the boss's health gets while vulnerable; empty: never
		// changed.
		mapped_const_string_ref vulnerableArmor;
		// The player, once alive.
		EntityId target = 0;
		// Makes the window skip ahead to the shield's return. Not saved.
		bool endWindow = false;
		// Seconds spent in the current cycle's window stage.
		float windowTime = 0.0f;
		EntityId vulnerableEffectEntity = 0;
		EntityId shieldEffectEntity = 0;
		// Opacity of the shield effect, 0 to 1, and whether the shield is up.
		// Not saved.
		float shieldAlpha = 0.0f;
		bool shieldOn = false;
	};

	// Appends a default phase and returns it.
	BossScriptPhase& AppendPhase(BossScript& script);

	// Appends a step of the type and returns it; each given parameter is
	// stored with isSet, the others stay unset and the integer 0. Numbers are
	// given as floats, the one count as an int32_t.
	BossStep& AppendStep(BossScriptPhase& phase, BossStepType type, std::optional<Variant> param1 = std::nullopt,
		std::optional<Variant> param2 = std::nullopt);

	// The burst of a boss's death: a SpawnNear of the effect at the distance,
	// then a Wait of draw() seconds, over and over until the waits add up to
	// total; the last wait is cut to what remained. A draw of 0 or less (or
	// not a number) takes what remained, so the burst always ends.
	void AppendDeathBurst(BossScriptPhase& phase, const char* effect, float distance, float total,
		const std::function<float()>& draw);

	// What the boss components read when they build their scripts: the
	// camera amount of the current constants' "Camera" values
	// ("CameraSoftTargetAmountHigh" or "CameraSoftTargetAmountLow"; their
	// defaults while no constants are loaded), and the program's generator
	// (one of this file's own while no system has set one).
	float CurrentBossCameraAmount(bool high);
	Random& BossScriptRandom();

	// The progress record: a version varint (0), phaseIndex and stepIndex as
	// 4 raw bytes each. Reading a version other than 0 throws
	// InputArchive::CorruptData "Invalid version"; the phases stay as built.
	void WriteBossScriptProgress(OutputArchive& out, const BossScript& script);
	void ReadBossScriptProgress(InputArchive& in, BossScript& script);

	// The fight-state record: a version varint (0), vulnerableArmor as a
	// pooled string, target as a varint, windowTime as 4 raw bytes, then
	// vulnerableEffectEntity and shieldEffectEntity as varints. endWindow,
	// shieldAlpha and shieldOn are not in it and keep their values over a
	// load. A version other than 0 throws "Invalid version".
	void WriteBossFightState(OutputArchive& out, const BossFightState& fight);
	void ReadBossFightState(InputArchive& in, BossFightState& fight);
}
