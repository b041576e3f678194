#pragma once

#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <istream>
#include <limits>
#include <vector>

namespace vek
{
	class EnumNameTable;

	// One entity a projectile spawns on creation, impact or expiry: the
	// element's text names it.
	struct ProjectileSpawn
	{
		mapped_const_string_ref entity;
		fpVector2 direction;
		bool clearOwner = false;
	};

	// The parameters of a fired entity: how it moves, when it expires, what it
	// does on impact, whom it damages and how, whether it seeks a target, how
	// weapons deflect it and what it spawns. Read from its element inside an
	// entity definition; each field a child element whose text is the value
	// (or an attribute of a named child), an absent one keeping the value the
	// template or the defaults gave.
	class ProjectileComponentDefinition : public IDefinition
	{
	public:
		// Whom a seeking projectile aims at.
		enum class TargetMode : int32_t
		{
			// The player entity.
			Player = 0,
			// An entity with an actor component of another faction.
			Enemy = 1,
		};

		// What a weapon's deflection needs and does.
		struct Deflect
		{
			// The least deflect strength of the weapon.
			int32_t level = 4;
			// The least age of the projectile.
			float immuneTime = 0.0f;
			float setSpeed = 0.0f;
			float expireTime = 0.0f;
			bool keepOwner = false;
			bool allowArmorUpgrade = false;
			mapped_const_string_ref effect;
			mapped_const_string_ref spawn;
		};

		// "MaxSpeed" defaults to the speed just read. A spawn list given at
		// all replaces the template's. A "Mode" that is not one known word
		// reads "player" (with ERROR for an unknown word). Logs one WARNING
		// when impacts spawn entities but never destroy the projectile.
		void Parse(pugi::xml_node element) override;

		float speed = 0.0f;
		float speedRandom = 0.0f;
		float maxSpeed = 0.0f;
		float acceleration = 0.0f;
		float deceleration = 0.0f;
		float turnThreshold = 0.0f;
		// Never expires by age or distance unless given.
		float expireTime = std::numeric_limits<float>::infinity();
		float expireDistance = std::numeric_limits<float>::infinity();
		float noiseRange = 0.0f;
		// Above 0: the time from launch during which it ignores its owner.
		float ignoreSelfTime = 0.0f;
		// Above 0: an impact at its position each time this much time passes.
		float impactTimer = 0.0f;
		float playerImpactBoundsInflation = 0.0f;
		bool ignoreZeroImpact = false;
		// On expiry an impact instead of the expiry spawns.
		bool impactOnExpire = false;
		bool impactOnHurt = false;
		bool isFriendlyFire = true;
		bool ignorePlatform = false;
		bool targetSeeking = false;
		// "TargetSeeking"'s attributes.
		TargetMode mode = TargetMode::Player;
		float seekSpeed = 0.0f;
		// Radians: with initialDirection the launch is turned by a random angle
		// within half of this either way.
		float randomDirection = 0.0f;
		// The seek point is the target's position itself, not a damped steer.
		bool instant = true;
		bool initialDirection = false;
		std::vector<ProjectileSpawn> spawnOnExpire;
		std::vector<ProjectileSpawn> spawnOnImpact;
		std::vector<ProjectileSpawn> spawnOnCreate;
		int32_t deflectProjectileStrength = 0;
		Deflect deflect;
		// CollisionType bits that stop it: "hard" with "actor".
		uint32_t impactMask = 0x3C033;
		// CollisionType bits it damages.
		uint32_t damageMask = 0x7FF7F;
		DamageParameters damage;
		DamageParameters tileDamage;
		float damageRadius = 0.0f;
		bool damageFalloff = false;
		// A charged weapon scales it.
		float damageEnergy = 0.0f;
		float spreadRadius = 0.0f;
		mapped_const_string_ref spreadEntity;
		bool isSticky = false;
		bool destroyOnImpact = true;
		// "DestroyOnImpact"'s attributes: destroyed on impact with the player,
		// with entities.
		bool player = false;
		bool entities = false;
		bool destroyOnDamage = true;
		bool edgeSkip = false;
		bool isPenetrating = false;
		bool isPenetratingBedrock = false;
		bool suppressTileImpact = false;
		bool addOwnerVelocity = false;
		// On a hit, the firing weapon's enemy damage is added to a copy of
		// this damage.
		bool addWeaponDamage = false;
		// The player's hook: on expiry handed to the hook handling.
		bool isHook = false;
		mapped_const_string_ref audioLoop;
		float angularVelocity = 0.0f;
		// "AngularVelocity"'s attributes: the random part of the spin, and
		// whether it mirrors with the direction.
		float random = 0.0f;
		bool mirror = false;
	};

	// "player" and "enemy".
	const EnumNameTable& GetEnumNameTable(ProjectileComponentDefinition::TargetMode);
	std::istream& operator>>(std::istream& in, ProjectileComponentDefinition::TargetMode& value);
}
