#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	// One step of a boss phase's script; the tag says which record it is.
	struct BossAction
	{
		enum Type : int32_t
		{
			Idle = 0,
			Attack = 1,
			Rush = 2,
			Animation = 3,
			ResetGround = 4,
		};

		explicit BossAction(Type tag) : type(tag) {}
		virtual ~BossAction() = default;

		Type type;
	};

	struct BossActionIdle : BossAction
	{
		BossActionIdle() : BossAction(Idle) {}
		float time = 0.0f;
		bool tryRocket = false;
		bool holdAfterRocket = false;
	};

	struct BossActionAttack : BossAction
	{
		BossActionAttack() : BossAction(Attack) {}
		mapped_const_string_ref weapon;
		bool trackProjectiles = false;
		bool move = false;
		float time = 0.0f;
		int32_t count = 0;
	};

	// Read from a "Rush" or a "Move" element alike. After a rush the boss waits
	// cooldown x min(rush time / timeBeforeFullCooldown, 1), the whole cooldown
	// when timeBeforeFullCooldown is 0.
	struct BossActionRush : BossAction
	{
		BossActionRush() : BossAction(Rush) {}
		mapped_const_string_ref target;
		mapped_const_string_ref attackName;
		float maxSpeed = 0.0f;
		float acceleration = 0.0f;
		float time = 0.0f;
		float failTime = 0.0f;
		float timeBeforeFullCooldown = 0.0f;
		float extraDamageCooldown = 0.0f;
		float wallBullyCooldown = 0.0f;
		float wallBullyDistance = 0.0f;
		float cooldown = 0.0f;
		int32_t count = 0;
	};

	struct BossActionAnimation : BossAction
	{
		BossActionAnimation() : BossAction(Animation) {}
		mapped_const_string_ref animation;
		mapped_const_string_ref sound;
		float time = 0.0f;
	};

	struct BossActionResetGround : BossAction
	{
		BossActionResetGround() : BossAction(ResetGround) {}
		float delay = 0.0f;
		// -1: no overlay.
		int32_t overlay = -1;
		bool clearProjectiles = false;
	};

	// One phase of the fight: the damage that ends it, the disabled period that
	// follows, what it changes in the level, and its actions (the initial ones
	// once, then the repeated ones over and over). Actions are shared between
	// copies of a definition; nothing changes them after loading.
	struct BossPhase
	{
		std::vector<int32_t> overlays;
		int32_t damageTrigger = 0;
		float disabledTime = 0.0f;
		float disabledTimeDamageAddition = 0.0f;
		float disabledDamageCap = 0.0f;
		mapped_const_string_ref lavaLevel;
		mapped_const_string_ref environment;
		mapped_const_string_ref disabledSignalEnd;
		mapped_const_string_ref rocketAttack;
		std::vector<std::shared_ptr<const BossAction>> actionsInitial;
		std::vector<std::shared_ptr<const BossAction>> actionsRepeat;
	};

	// The lava boss fight: its phases, its aim, its movement during attacks and
	// rushes, when a rush is aborted, its sounds and effects and the projectiles
	// it tracks. Read from its element inside an entity definition; an absent
	// child keeps the template's value, and a "Phases" element replaces all of
	// the template's phases.
	class BossColossusComponentDefinition : public IDefinition
	{
	public:
		// An "Overlays" piece that is not an integer throws
		// boost::bad_lexical_cast, which ends the load of the entities file.
		void Parse(pugi::xml_node element) override;

		// The phase at index, or an empty phase (no overlays, zeros, empty
		// names, no actions) for an index outside the list.
		const BossPhase& GetPhase(int32_t index) const;

		std::vector<BossPhase> phases;
		// Children of "Aim".
		mapped_const_string_ref aimBone;
		float baseAngle = 0.0f;
		float maximumAimAngle = 0.0f;
		float fireAngularTolerance = 0.0f;
		float resetAimAngularTolerance = 0.0f;
		float aimSpeed = 0.0f;
		float aimSpeedInterpolationMultiplier = 0.0f;
		float tileDamageInflation = 0.0f;
		float lavaBobAmplitude = 0.0f;
		float lavaBobFrequency = 0.0f;
		float lavaBobOffset = 0.0f;
		float lavaRushOffset = 0.0f;
		float postDisabledActionDelay = 0.0f;
		float rocketAttackActionDelay = 0.0f;
		// Attributes of "AttackMove".
		float attackMoveAcceleration = 0.0f;
		float attackMoveDeceleration = 0.0f;
		float attackMoveMaxSpeed = 0.0f;
		float idleTimeEasyMultiplier = 1.0f;
		float rushAbortHealthThreshold = 0.0f;
		int32_t rushAbortHealthHitCount = 0;
		int32_t rushAbortHitCount = 0;
		int32_t rushAbortIdle = 0;
		mapped_const_string_ref moveAudioLoop;
		mapped_const_string_ref rushAudioLoop;
		mapped_const_string_ref landEffect;
		mapped_const_string_ref landLiquidEffect;
		mapped_const_string_ref disabledQuake;
		mapped_const_string_ref disabledSoundLoop;
		mapped_const_string_ref disabledSignalStart;
		mapped_const_string_ref disabledEnvironment;
		mapped_const_string_ref pointer;
		std::vector<mapped_const_string_ref> trackedProjectiles;
	};
}
