/*
 * Fills a projectile's settings from its XML element and lets the seek mode be read by word. Parse
 * lays the element over the values already in the object, so absent children leave those standing,
 * apart from MaxSpeed, which falls back to the speed. Several children carry a value in their text
 * and related settings in attributes, and these land in separate fields. A consistency check on
 * the merged result ends the parse.
 */
#include "Game/Definitions/ProjectileComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DamageParametersParse.h"

namespace vek
{
	namespace
	{
		using TargetMode = ProjectileComponentDefinition::TargetMode;

		void ReadFloat(const pugi::xml_node& element, const char* name, float& field)
		{
			field = Xml::GetChildFloat(element, name, field);
		}

		// Replaces the whole list when at least one element of that name is present. A template
		// with two SpawnOnImpact entries and a definition with one end up as one entry.
		void ReadSpawns(const pugi::xml_node& element, const char* name, std::vector<ProjectileSpawn>& list)
		{
			// Without this check an absent element would clear the list the template gave.
			if (!element.child(name))
				return;
			list.clear();
			for (const pugi::xml_node item : element.children(name))
			{
				// Made anew for each item, so a Direction or ClearOwner given on one does not
				// carry over to the next.
				ProjectileSpawn spawn;
				spawn.entity = InternString(item.child_value());
				spawn.direction = Xml::GetAttributeVector2(item, "Direction", spawn.direction);
				spawn.clearOwner = Xml::GetAttributeBool(item, "ClearOwner", spawn.clearOwner);
				list.push_back(spawn);
			}
		}
	}

	const EnumNameTable& GetEnumNameTable(TargetMode)
	{
		// The numbers have to match the TargetMode enumerators, as each word stands for the value
		// beside it.
		static const EnumNameTable table{{0, "player"}, {1, "enemy"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, TargetMode& value) { return EnumTools::ReadEnum(in, value); }

	void ProjectileComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadFloat(element, "Speed", speed);
		ReadFloat(element, "SpeedRandom", speedRandom);
		// Must follow Speed: the fallback is the speed just read, not the earlier maxSpeed. With
		// Speed 12 and no MaxSpeed the result is 12, even where a template had set 20.
		maxSpeed = Xml::GetChildFloat(element, "MaxSpeed", speed);
		ReadFloat(element, "Acceleration", acceleration);
		ReadFloat(element, "Deceleration", deceleration);
		ReadFloat(element, "TurnThreshold", turnThreshold);
		ReadFloat(element, "ExpireTime", expireTime);
		ReadFloat(element, "ExpireDistance", expireDistance);
		ReadFloat(element, "NoiseRange", noiseRange);
		ReadFloat(element, "IgnoreSelfTime", ignoreSelfTime);
		ReadFloat(element, "ImpactTimer", impactTimer);
		ReadFloat(element, "PlayerImpactBoundsInflation", playerImpactBoundsInflation);
		ReadChildBool(element, "IgnoreZeroImpact", ignoreZeroImpact);
		ReadChildBool(element, "ImpactOnExpire", impactOnExpire);
		ReadChildBool(element, "ImpactOnHurt", impactOnHurt);
		ReadChildBool(element, "IsFriendlyFire", isFriendlyFire);
		ReadChildBool(element, "IgnorePlatform", ignorePlatform);
		ReadChildBool(element, "TargetSeeking", targetSeeking);
		const pugi::xml_node seeking = element.child("TargetSeeking");
		// The attribute is tested first so that an absent Mode keeps the current one instead of
		// being parsed into Player.
		if (const pugi::xml_attribute text = seeking.attribute("Mode"))
			mode = ParseSafe::ParseOr(TargetMode::Player, const_string_range(text.value()));
		// These attributes are read whatever the element's text says, so a definition can set them
		// while seeking stays off.
		seekSpeed = Xml::GetAttributeFloat(seeking, "SeekSpeed", seekSpeed);
		randomDirection = Xml::GetAttributeFloat(seeking, "RandomDirection", randomDirection);
		instant = Xml::GetAttributeBool(seeking, "Instant", instant);
		initialDirection = Xml::GetAttributeBool(seeking, "InitialDirection", initialDirection);
		ReadChildBool(element, "IsSticky", isSticky);
		ReadChildBool(element, "DestroyOnImpact", destroyOnImpact);
		const pugi::xml_node destroy = element.child("DestroyOnImpact");
		// These two flags are kept apart from destroyOnImpact; the check at the end takes impacts
		// as never removing the projectile only when all three are false.
		player = Xml::GetAttributeBool(destroy, "Player", player);
		entities = Xml::GetAttributeBool(destroy, "Entities", entities);
		ReadChildBool(element, "DestroyOnDamage", destroyOnDamage);
		ReadChildBool(element, "EdgeSkip", edgeSkip);
		ReadChildBool(element, "IsPenetrating", isPenetrating);
		ReadChildBool(element, "IsPenetratingBedrock", isPenetratingBedrock);
		ReadChildBool(element, "SuppressTileImpact", suppressTileImpact);
		ReadChildBool(element, "AddOwnerVelocity", addOwnerVelocity);
		ReadChildBool(element, "AddWeaponDamage", addWeaponDamage);
		ReadChildBool(element, "IsHook", isHook);
		ReadSpawns(element, "SpawnOnExpire", spawnOnExpire);
		ReadSpawns(element, "SpawnOnImpact", spawnOnImpact);
		ReadSpawns(element, "SpawnOnCreate", spawnOnCreate);
		ReadChildInt(element, "DeflectProjectileStrength", deflectProjectileStrength);
		const pugi::xml_node deflectElement = element.child("Deflect");
		// With no Deflect element these lookups run on a null node and each field falls back to
		// itself. Attributes can also be given singly, the rest staying as they were.
		deflect.level = Xml::GetAttributeInt(deflectElement, "Level", deflect.level);
		deflect.immuneTime = Xml::GetAttributeFloat(deflectElement, "ImmuneTime", deflect.immuneTime);
		deflect.setSpeed = Xml::GetAttributeFloat(deflectElement, "SetSpeed", deflect.setSpeed);
		deflect.expireTime = Xml::GetAttributeFloat(deflectElement, "ExpireTime", deflect.expireTime);
		deflect.keepOwner = Xml::GetAttributeBool(deflectElement, "KeepOwner", deflect.keepOwner);
		deflect.allowArmorUpgrade = Xml::GetAttributeBool(deflectElement, "AllowArmorUpgrade", deflect.allowArmorUpgrade);
		deflect.effect = Xml::GetAttributeInterned(deflectElement, "Effect", deflect.effect);
		deflect.spawn = Xml::GetAttributeInterned(deflectElement, "Spawn", deflect.spawn);
		impactMask = Xml::GetChildCollisionTypeMask(element, "ImpactMask", impactMask);
		damageMask = Xml::GetChildCollisionTypeMask(element, "DamageMask", damageMask);
		// Each set of damage parameters is filled in place from its own child, so what Damage
		// gives does not carry over to tileDamage.
		ParseDamageParameters(damage, element.child("Damage"));
		ParseDamageParameters(tileDamage, element.child("TileDamage"));
		ReadFloat(element, "DamageRadius", damageRadius);
		ReadChildBool(element, "DamageFalloff", damageFalloff);
		ReadFloat(element, "DamageEnergy", damageEnergy);
		ReadFloat(element, "SpreadRadius", spreadRadius);
		ReadChildName(element, "SpreadEntity", spreadEntity);
		ReadChildName(element, "AudioLoop", audioLoop);
		ReadFloat(element, "AngularVelocity", angularVelocity);
		const pugi::xml_node spin = element.child("AngularVelocity");
		random = Xml::GetAttributeFloat(spin, "Random", random);
		mirror = Xml::GetAttributeBool(spin, "Mirror", mirror);

		// Impacts never remove such a projectile, so its impact spawns would
		// pile up on every hit; the data is loaded as given all the same.
		if (!destroyOnImpact && !player && !entities && !spawnOnImpact.empty())
			VEK_LOG_WARNING("Projectile has SpawnOnImpact but doesn't DestroyOnImpact. Won't happen.");
	}
}
