#pragma once

#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// One attack: its kind, timing, damage, hit boxes, projectiles, water cost,
	// sounds, effects and animations. The player's tools are the items of
	// "Definitions/weapons.xml"; other characters carry theirs inline in their
	// attack component, read by the same Parse. Table records are read-only:
	// whoever adjusts a weapon (the player's upgrades) changes a copy.
	class WeaponDefinition : public DefinitionBase_AutoDecl<WeaponDefinition>
	{
	public:
		// The newest archive layout.
		static constexpr uint32_t Version = 0;

		// One hit box of an attack, relative to the attacker; it hits in the
		// frames whose time span overlaps start..end after the windup.
		struct Hitbox
		{
			fpRect box{};
			float start = 0.0f;
			float end = 0.0f;
			bool hitTiles = false;
			bool minorHit = false;
		};

		// How the cooldown of a held attack ramps from the list's entry towards
		// target, and the audio loop's pitch along the ramp.
		struct RampCooldown
		{
			// The newest archive layout of the block.
			static constexpr uint32_t Version = 0;

			float target = 0.0f;
			float inTime = 0.0f;
			float outTime = 0.0f;
			MathTools::InterpolationMethodEnum inMethod = MathTools::One;
			MathTools::InterpolationMethodEnum outMethod = MathTools::One;
			float minPitch = 1.0f;
			float maxPitch = 1.0f;
		};

		// The audio loop's pitch over a charge.
		struct ChargePitch
		{
			float min = 0.0f;
			float max = 0.0f;
			MathTools::InterpolationMethodEnum method = MathTools::Linear;
		};

		// Per attack direction: forward when its x is not 0, else up when its y
		// is below 0, else down.
		struct DirectionalOffsets
		{
			fpVector2 up;
			fpVector2 forward;
			fpVector2 down;
		};

		// Reads the fields over what the record holds; absent children and
		// attributes keep their values. Logs a WARNING for a cooldown of 0 or
		// below that is not the last one and ERROR for an unknown easing name
		// (which reads "Linear"). Throws the missing-node error when
		// "ProjectileOffset" or "ProjectileDirectionBiasPerDirection" lacks one
		// of "Up", "Forward" and "Down", which ends the load of the file.
		void Parse(pugi::xml_node element) override;

		// The record's archive form, without the name. It carries neither the
		// hit boxes, the projectile offsets and biases, the charge pitch and
		// factors nor a few other fields: a record read back into a new record
		// has their defaults there.
		void Write(OutputArchive& archive) const;
		// Reads the archive form over this record. Throws InputArchive::CorruptData
		// on a newer version, a bool byte above 1, an easing value outside its
		// range, a count the bytes left can't hold (before allocating) or a cut.
		void Read(InputArchive& archive);

		mapped_const_string_ref nameStringId;
		mapped_const_string_ref descStringId;
		// The attack behaviour: "touch", "direct", "projectile", "melee", "aura",
		// "player_hook", "player_dash", "player_transformer".
		mapped_const_string_ref type;
		mapped_const_string_ref attackSound;
		mapped_const_string_ref attackLateSound;
		mapped_const_string_ref attackRumble;
		mapped_const_string_ref attackQuake;
		mapped_const_string_ref missSound;
		mapped_const_string_ref onHitSound;
		// Plays while the weapon attacks or its ramp is above 0.
		mapped_const_string_ref audioLoop;
		mapped_const_string_ref attackLateEffect;
		mapped_const_string_ref windupEffect;
		mapped_const_string_ref attackAnimation;
		mapped_const_string_ref windupAnimation;
		mapped_const_string_ref attackLateAnimation;
		mapped_const_string_ref cancelAnimation;
		mapped_const_string_ref attackAnimationPhaseActive;
		mapped_const_string_ref attackHoldAnimation;
		mapped_const_string_ref attackAnimationEffect;
		mapped_const_string_ref chargeCancelWeapon;
		bool keepEntityActiveDuringAttack = false;
		bool onGround = false;
		bool continueInAir = false;
		bool autoAimDuringWindup = true;
		bool onlyCardinalDirections = true;
		bool holdInAir = false;
		bool attackAimAtTarget = false;
		bool spawnAtTarget = false;
		bool roundPosition = false;
		// Up to 9999 tiles per attack instead of 1.
		bool hitMultipleTiles = false;
		bool stopAfterEntityHit = true;
		bool attackingDirFromCenter = false;
		float attackDirAngleOffset = 0.0f;
		// "VibrateWhileHolding": the bone that vibrates while the attack is held.
		mapped_const_string_ref bone;
		float amplitude = 0.0f;
		float frequency = 0.0f;
		int32_t deflectProjectileStrength = 0;
		float waterCostInitial = 0.0f;
		float waterCostPerUse = 0.0f;
		float waterCostPerSecond = 0.0f;
		DamageParameters enemyDamage;
		DamageParameters tileDamage;
		// "TileShockwave": its reach and fall-off.
		float range = 0.0f;
		float damageFalloff = 0.0f;
		bool suicideOnCrush = false;
		mapped_const_string_ref projectile;
		mapped_const_string_ref projectileOriginBone;
		DirectionalOffsets projectileOffset;
		DirectionalOffsets projectileDirectionBiasPerDirection;
		int32_t projectileFanCount = 0;
		float projectileFanCone = 0.0f;
		float projectileFanRandomAngle = 0.0f;
		float windup = 0.0f;
		float activeTime = 0.0f;
		float activeTimeClampOnTileDestroy = 0.0f;
		// Successive uses step through the entries and wrap around; a read
		// record holds at least one.
		std::vector<float> cooldown;
		RampCooldown rampCooldown;
		float initialCooldown = 0.0f;
		// Above 0: a charged weapon.
		float chargeMax = 0.0f;
		float chargeEffectStart = 0.0f;
		ChargePitch chargePitch;
		float chargeDistanceMin = 1.0f;
		float chargeDamageMin = 1.0f;
		float chargeSpeedMin = 1.0f;
		bool chargeAutoAttack = false;
		fpVector2 impulse;
		fpVector2 tileBreakImpulse;
		std::vector<Hitbox> hitboxesForward;
		std::vector<Hitbox> hitboxesUp;
		std::vector<Hitbox> hitboxesDown;
		float boundsInflationTiles = 0.0f;
		float boundsInflationEntities = 0.0f;
		float noiseRange = 0.0f;
		// CollisionType bits the attack hits: "hard" with "actor".
		uint32_t hitFilter = 0x3C033;
		float auraRadius = 0.0f;
		// Parts of the attacker's rigid character hidden during the attack.
		std::vector<mapped_const_string_ref> hidePartIds;
	};

	// "Definitions/weapons.xml", load group 3.
	template<>
	DefinitionTable<WeaponDefinition>& DefinitionTable<WeaponDefinition>::Instance();
}
