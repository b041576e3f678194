/*
 * Fills weapon records from XML and moves them through a compact binary archive. Parse works on
 * top of whatever the record already holds, so the small readers take each field both as fallback
 * and as target; the lists follow rules of their own, some appending and some replacing. Write and
 * Read form a pair without field tags: the sequence of calls is the format, and both must change
 * together. The archive covers only part of what Parse fills. The table at the end hands out the
 * shared records loaded from the weapons file.
 */
#include "Game/Definitions/WeaponDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/StringTools.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DamageParametersParse.h"

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The field's present value goes in as the fallback, so an absent child leaves it as it
		// was.
		void ReadFloat(const pugi::xml_node& element, const char* name, float& field)
		{
			field = Xml::GetChildFloat(element, name, field);
		}

		// Works like ReadFloat, for a child that holds both components in one text.
		void ReadVector(const pugi::xml_node& element, const char* name, fpVector2& field)
		{
			field = Xml::GetChildVector2(element, name, field);
		}

		// One easing name, white space around it allowed; any other text is
		// "Linear", and a word that names no curve logs ERROR besides.
		MathTools::InterpolationMethodEnum ParseMethod(const char* text)
		{
			return ParseSafe::ParseOr(MathTools::Linear, const_string_range(text));
		}

		// The child is tested first because ParseMethod turns any text it can't match, the empty
		// one included, into Linear. Without the test an absent "InMethod" would replace the
		// default One, or a template's curve, with Linear. A child that is present but empty does
		// read as Linear.
		void ReadChildMethod(const pugi::xml_node& element, const char* name, MathTools::InterpolationMethodEnum& field)
		{
			if (const pugi::xml_node child = element.child(name))
				field = ParseMethod(child.child_value());
		}

		// All three directions are required once the element is there.
		void ReadOffsets(const pugi::xml_node& element, const char* name, WeaponDefinition::DirectionalOffsets& field)
		{
			const pugi::xml_node child = element.child(name);
			// Without the element all three inherited vectors stay; with it none of them can be
			// inherited.
			if (!child)
				return;
			// The vectors are assigned one by one, so when "Down" is missing the throw comes after
			// up and forward have already been replaced.
			field.up = Xml::GetRequiredChildVector2(child, "Up");
			field.forward = Xml::GetRequiredChildVector2(child, "Forward");
			field.down = Xml::GetRequiredChildVector2(child, "Down");
		}

		// Appends to the list it is given, so a weapon adds its boxes to those of its template.
		// With two inherited boxes and one child element the list ends with three; with
		// Inherit="false" on the element it ends with one. An absent element changes nothing.
		void ReadHitboxes(const pugi::xml_node& element, const char* name, std::vector<WeaponDefinition::Hitbox>& list)
		{
			const pugi::xml_node child = element.child(name);
			if (!child)
				return;
			// Only an "Inherit" attribute that is present and false drops the inherited boxes; a
			// missing one counts as true. An element with Inherit="false" and no children
			// therefore empties the list.
			if (child.attribute("Inherit") && !ParseBool(child.attribute("Inherit").value()))
				list.clear();
			for (const pugi::xml_node item : child.children())
			{
				// Text or comment nodes would otherwise each add a box made of nothing but
				// defaults. The element's name isn't looked at, so every child element counts as a
				// box.
				if (item.type() != pugi::node_element)
					continue;
				// A new box for each item, so a missing attribute falls back to the struct's
				// default and not to the previous box's value.
				WeaponDefinition::Hitbox box;
				if (const pugi::xml_attribute text = item.attribute("Box"))
					box.box = ParseFpRect(text.value());
				box.start = Xml::GetAttributeFloat(item, "Start", box.start);
				box.end = Xml::GetAttributeFloat(item, "End", box.end);
				box.hitTiles = Xml::GetAttributeBool(item, "HitTiles", box.hitTiles);
				box.minorHit = Xml::GetAttributeBool(item, "MinorHit", box.minorHit);
				list.push_back(box);
			}
		}

		// A "Cooldown" text replaces the whole list and is never merged with inherited entries. An
		// absent or empty element keeps the inherited list, and if that is empty too, a single 0
		// goes in, so code that steps through the entries finds one. The weapon's name serves only
		// the warning.
		void ReadCooldowns(const pugi::xml_node& element, const mapped_const_string_ref& weapon, std::vector<float>& list)
		{
			// pugixml returns an empty string, not null, for a missing node, so the first
			// character can be read without a check.
			const char* text = element.child("Cooldown").child_value();
			if (*text != '\0')
			{
				list.clear();
				const std::vector<std::string> pieces = SplitString(text, ",");
				// The index is needed to tell the last entry from the others: "0.5,0,0.2" warns
				// about the 0 at index 1, since 1 + 1 < 3, while "0.5,0" passes, since 1 + 1 < 2
				// is false.
				for (std::size_t i = 0; i < pieces.size(); ++i)
				{
					const float value = ParseFloatText(pieces[i].c_str());
					// A zero cooldown in the middle would let two uses happen in
					// one frame; only the last entry may be 0.
					if (value <= 0.0f && i + 1 < pieces.size())
						VEK_LOG_WARNING("Invalid cooldown on weapon \"" << weapon.c_str()
																		<< "\". Repeated cooldowns must be positive.");
					// A value that was warned about is stored all the same, so the list keeps its
					// length and order.
					list.push_back(value);
				}
			}
			else if (list.empty())
				list.push_back(0.0f);
		}

		// The block starts with a version of its own, separate from the weapon's. ReadRamp must
		// take the fields in exactly this order and with the matching encodings: raw four bytes
		// for the floats, signed varints for the two curves.
		void WriteRamp(OutputArchive& archive, const WeaponDefinition::RampCooldown& ramp)
		{
			archive.WriteVarint(WeaponDefinition::RampCooldown::Version);
			archive.WriteRaw4(ramp.target);
			archive.WriteRaw4(ramp.inTime);
			archive.WriteRaw4(ramp.outTime);
			archive.WriteSignedVarint(ramp.inMethod);
			archive.WriteSignedVarint(ramp.outMethod);
			archive.WriteRaw4(ramp.minPitch);
			archive.WriteRaw4(ramp.maxPitch);
		}

		void ReadRamp(InputArchive& archive, WeaponDefinition::RampCooldown& ramp)
		{
			archive.ReadVersion(WeaponDefinition::RampCooldown::Version);
			archive.ReadRaw4(ramp.target);
			archive.ReadRaw4(ramp.inTime);
			archive.ReadRaw4(ramp.outTime);
			// The curve count is the upper bound for the stored number, so a damaged archive can't
			// put a value into the field that names no curve.
			archive.ReadEnum(ramp.inMethod, MathTools::InterpolationMethodCount);
			archive.ReadEnum(ramp.outMethod, MathTools::InterpolationMethodCount);
			archive.ReadRaw4(ramp.minPitch);
			archive.ReadRaw4(ramp.maxPitch);
		}
	}

	// Overwrites the record field by field and has no rollback: if ReadOffsets throws, everything
	// read before it stays changed. The order of the reads matters little otherwise, as they fill
	// separate fields.
	void WeaponDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "NameStringId", nameStringId);
		ReadChildName(element, "DescStringId", descStringId);
		ReadChildName(element, "Type", type);
		ReadChildName(element, "AttackSound", attackSound);
		ReadChildName(element, "AttackLateSound", attackLateSound);
		ReadChildName(element, "AttackRumble", attackRumble);
		ReadChildName(element, "AttackQuake", attackQuake);
		ReadChildName(element, "MissSound", missSound);
		ReadChildName(element, "OnHitSound", onHitSound);
		ReadChildName(element, "AudioLoop", audioLoop);
		ReadChildName(element, "AttackLateEffect", attackLateEffect);
		ReadChildName(element, "WindupEffect", windupEffect);
		ReadChildName(element, "AttackAnimation", attackAnimation);
		ReadChildName(element, "WindupAnimation", windupAnimation);
		ReadChildName(element, "AttackLateAnimation", attackLateAnimation);
		ReadChildName(element, "CancelAnimation", cancelAnimation);
		ReadChildName(element, "AttackAnimationPhaseActive", attackAnimationPhaseActive);
		ReadChildName(element, "AttackHoldAnimation", attackHoldAnimation);
		ReadChildName(element, "AttackAnimationEffect", attackAnimationEffect);
		ReadChildName(element, "ChargeCancelWeapon", chargeCancelWeapon);

		ReadFloat(element, "WaterCostInitial", waterCostInitial);
		ReadFloat(element, "WaterCostPerUse", waterCostPerUse);
		ReadFloat(element, "WaterCostPerSecond", waterCostPerSecond);
		ReadFloat(element, "Windup", windup);
		ReadFloat(element, "ActiveTime", activeTime);
		ReadFloat(element, "ActiveTimeClampOnTileDestroy", activeTimeClampOnTileDestroy);
		ReadFloat(element, "InitialCooldown", initialCooldown);
		ReadFloat(element, "ChargeMax", chargeMax);
		ReadFloat(element, "ChargeEffectStart", chargeEffectStart);
		// An absent element gives a null node, whose attributes are all missing, so both limits
		// fall back to their present values without a test here.
		const pugi::xml_node pitch = element.child("ChargePitch");
		chargePitch.min = Xml::GetAttributeFloat(pitch, "Min", chargePitch.min);
		chargePitch.max = Xml::GetAttributeFloat(pitch, "Max", chargePitch.max);
		// Tested for the same reason as in ReadChildMethod: a missing attribute would be parsed as
		// empty text and reset an inherited curve to Linear.
		if (const pugi::xml_attribute method = pitch.attribute("Method"))
			chargePitch.method = ParseMethod(method.value());
		ReadFloat(element, "ChargeDistanceMin", chargeDistanceMin);
		ReadFloat(element, "ChargeDamageMin", chargeDamageMin);
		ReadFloat(element, "ChargeSpeedMin", chargeSpeedMin);
		ReadChildBool(element, "ChargeAutoAttack", chargeAutoAttack);
		ReadCooldowns(element, name, cooldown);
		ReadVector(element, "Impulse", impulse);
		ReadVector(element, "TileBreakImpulse", tileBreakImpulse);
		ReadChildName(element, "Projectile", projectile);
		ReadOffsets(element, "ProjectileOffset", projectileOffset);
		ReadOffsets(element, "ProjectileDirectionBiasPerDirection", projectileDirectionBiasPerDirection);
		ReadChildInt(element, "ProjectileFanCount", projectileFanCount);
		ReadFloat(element, "ProjectileFanCone", projectileFanCone);
		ReadFloat(element, "ProjectileFanRandomAngle", projectileFanRandomAngle);
		ReadChildName(element, "ProjectileOriginBone", projectileOriginBone);

		ReadChildBool(element, "KeepEntityActiveDuringAttack", keepEntityActiveDuringAttack);
		ReadChildBool(element, "OnGround", onGround);
		ReadChildBool(element, "ContinueInAir", continueInAir);
		ReadChildBool(element, "AutoAimDuringWindup", autoAimDuringWindup);
		ReadChildBool(element, "OnlyCardinalDirections", onlyCardinalDirections);
		ReadChildBool(element, "HoldInAir", holdInAir);
		ReadChildBool(element, "AttackAimAtTarget", attackAimAtTarget);
		// The element carries two settings, the flag as its text and the rounding as an attribute.
		// Giving "RoundPosition" therefore means the text is parsed as well and replaces an
		// inherited spawnAtTarget.
		if (const pugi::xml_node target = element.child("SpawnAtTarget"))
		{
			spawnAtTarget = ParseBool(target.child_value());
			roundPosition = Xml::GetAttributeBool(target, "RoundPosition", roundPosition);
		}
		ReadChildBool(element, "HitMultipleTiles", hitMultipleTiles);
		ReadChildBool(element, "StopAfterEntityHit", stopAfterEntityHit);
		ReadChildBool(element, "AttackingDirFromCenter", attackingDirFromCenter);
		ReadFloat(element, "AttackDirAngleOffset", attackDirAngleOffset);
		ReadChildInt(element, "DeflectProjectileStrength", deflectProjectileStrength);
		ReadFloat(element, "BoundsInflationTiles", boundsInflationTiles);
		ReadFloat(element, "BoundsInflationEntities", boundsInflationEntities);
		ReadFloat(element, "NoiseRange", noiseRange);
		ReadFloat(element, "AuraRadius", auraRadius);
		ReadChildBool(element, "SuicideOnCrush", suicideOnCrush);
		// Two fields come from attributes of one element; when it is absent, the null node makes
		// both keep their values. The same holds for "VibrateWhileHolding" below.
		const pugi::xml_node shockwave = element.child("TileShockwave");
		range = Xml::GetAttributeFloat(shockwave, "Range", range);
		damageFalloff = Xml::GetAttributeFloat(shockwave, "DamageFalloff", damageFalloff);
		const pugi::xml_node vibrate = element.child("VibrateWhileHolding");
		bone = Xml::GetAttributeInterned(vibrate, "Bone", bone);
		amplitude = Xml::GetAttributeFloat(vibrate, "Amplitude", amplitude);
		frequency = Xml::GetAttributeFloat(vibrate, "Frequency", frequency);
		hitFilter = Xml::GetChildCollisionTypeMask(element, "HitFilter", hitFilter);
		ParseDamageParameters(enemyDamage, element.child("EnemyDamage"));
		ParseDamageParameters(tileDamage, element.child("TileDamage"));

		// Not tested either: a null node has no children, so the float reads return their
		// fallbacks and ReadChildMethod leaves the curves alone.
		const pugi::xml_node ramp = element.child("RampCooldown");
		ReadFloat(ramp, "Target", rampCooldown.target);
		ReadFloat(ramp, "InTime", rampCooldown.inTime);
		ReadFloat(ramp, "OutTime", rampCooldown.outTime);
		ReadChildMethod(ramp, "InMethod", rampCooldown.inMethod);
		ReadChildMethod(ramp, "OutMethod", rampCooldown.outMethod);
		ReadFloat(ramp, "MinPitch", rampCooldown.minPitch);
		ReadFloat(ramp, "MaxPitch", rampCooldown.maxPitch);

		// Each direction has its own list and its own "Inherit" attribute, so a weapon can replace
		// the forward boxes and still extend the upward ones.
		ReadHitboxes(element, "HitboxesForward", hitboxesForward);
		ReadHitboxes(element, "HitboxesUp", hitboxesUp);
		ReadHitboxes(element, "HitboxesDown", hitboxesDown);

		// A non-empty text replaces the inherited names, in contrast to the hit boxes, which add
		// up. An empty element counts as absent and so can't clear the list.
		const char* parts = element.child("HidePartIds").child_value();
		if (*parts != '\0')
		{
			hidePartIds.clear();
			for (const std::string& piece : SplitString(parts, ","))
				hidePartIds.push_back(InternString(piece.c_str()));
		}
	}

	// Nothing in the output marks which field follows, so inserting, removing or moving a line
	// here shifts everything after it and needs the same change in Read. Fields left out include
	// attackRumble, attackQuake, waterCostPerSecond, continueInAir and holdInAir.
	void WeaponDefinition::Write(OutputArchive& archive) const
	{
		archive.WriteVarint(Version);
		// The list holds pointers, so no reference is copied and Read can use the same form to
		// fill the fields. The order of the names is part of the layout.
		for (const mapped_const_string_ref* text : {&nameStringId, &descStringId, &type, &attackSound, &attackLateSound,
				 &missSound, &onHitSound, &audioLoop, &attackLateEffect, &windupEffect})
			archive.WritePooledString(*text);
		archive.WriteRaw4(windup);
		archive.WriteRaw4(activeTime);
		archive.WriteRaw4(activeTimeClampOnTileDestroy);
		archive.WriteVector(cooldown);
		archive.WriteRaw8(impulse);
		archive.WriteRaw8(tileBreakImpulse);
		// Nested block with its own version, placed between the impulses and the initial cooldown.
		WriteRamp(archive, rampCooldown);
		archive.WriteRaw4(initialCooldown);
		archive.WriteRaw4(chargeMax);
		archive.WriteRaw4(chargeEffectStart);
		enemyDamage.Save(archive);
		tileDamage.Save(archive);
		archive.WriteRaw4(range);
		archive.WriteRaw4(damageFalloff);
		archive.WriteBool(suicideOnCrush);
		archive.WritePooledString(projectile);
		archive.WritePooledString(projectileOriginBone);
		archive.WriteRaw4(projectileFanCount);
		archive.WriteRaw4(projectileFanCone);
		archive.WriteRaw4(projectileFanRandomAngle);
		archive.WriteRaw4(waterCostInitial);
		archive.WriteRaw4(waterCostPerUse);
		for (const mapped_const_string_ref* text : {&attackAnimation, &windupAnimation, &attackLateAnimation,
				 &cancelAnimation, &attackAnimationPhaseActive, &attackHoldAnimation, &attackAnimationEffect,
				 &chargeCancelWeapon})
			archive.WritePooledString(*text);
		for (const bool flag : {keepEntityActiveDuringAttack, onGround, autoAimDuringWindup, onlyCardinalDirections,
				 attackAimAtTarget, spawnAtTarget, roundPosition, hitMultipleTiles, stopAfterEntityHit})
			archive.WriteBool(flag);
		archive.WriteRaw4(deflectProjectileStrength);
		archive.WriteBool(attackingDirFromCenter);
		archive.WriteRaw4(attackDirAngleOffset);
		archive.WriteRaw4(boundsInflationTiles);
		archive.WriteRaw4(boundsInflationEntities);
		archive.WriteRaw4(noiseRange);
		archive.WriteRaw4(hitFilter);
		archive.WriteRaw4(auraRadius);
		// The number of names goes first, because Read has to know how many to take before the
		// bone follows.
		archive.WriteVarint(static_cast<uint32_t>(hidePartIds.size()));
		for (const mapped_const_string_ref& part : hidePartIds)
			archive.WritePooledString(part);
		archive.WritePooledString(bone);
		archive.WriteRaw4(amplitude);
		archive.WriteRaw4(frequency);
	}

	// Mirrors Write call by call. The fields are filled directly, so a throw halfway leaves the
	// record partly new and partly old; fields the archive doesn't carry keep what they had.
	void WeaponDefinition::Read(InputArchive& archive)
	{
		// Checked before any field is touched, so an archive with a newer version is refused while
		// the record is still unchanged.
		archive.ReadVersion(Version);
		for (mapped_const_string_ref* text : {&nameStringId, &descStringId, &type, &attackSound, &attackLateSound,
				 &missSound, &onHitSound, &audioLoop, &attackLateEffect, &windupEffect})
			archive.ReadPooledString(*text);
		archive.ReadRaw4(windup);
		archive.ReadRaw4(activeTime);
		archive.ReadRaw4(activeTimeClampOnTileDestroy);
		archive.ReadVector(cooldown);
		archive.ReadRaw8(impulse);
		archive.ReadRaw8(tileBreakImpulse);
		ReadRamp(archive, rampCooldown);
		archive.ReadRaw4(initialCooldown);
		archive.ReadRaw4(chargeMax);
		archive.ReadRaw4(chargeEffectStart);
		enemyDamage.Load(archive);
		tileDamage.Load(archive);
		archive.ReadRaw4(range);
		archive.ReadRaw4(damageFalloff);
		suicideOnCrush = archive.ReadBool();
		archive.ReadPooledString(projectile);
		archive.ReadPooledString(projectileOriginBone);
		archive.ReadRaw4(projectileFanCount);
		archive.ReadRaw4(projectileFanCone);
		archive.ReadRaw4(projectileFanRandomAngle);
		archive.ReadRaw4(waterCostInitial);
		archive.ReadRaw4(waterCostPerUse);
		for (mapped_const_string_ref* text : {&attackAnimation, &windupAnimation, &attackLateAnimation,
				 &cancelAnimation, &attackAnimationPhaseActive, &attackHoldAnimation, &attackAnimationEffect,
				 &chargeCancelWeapon})
			archive.ReadPooledString(*text);
		// Pointers again, since the loop has to assign to the members; the order must equal that
		// of the flags in Write.
		for (bool* flag : {&keepEntityActiveDuringAttack, &onGround, &autoAimDuringWindup, &onlyCardinalDirections,
				 &attackAimAtTarget, &spawnAtTarget, &roundPosition, &hitMultipleTiles, &stopAfterEntityHit})
			*flag = archive.ReadBool();
		archive.ReadRaw4(deflectProjectileStrength);
		attackingDirFromCenter = archive.ReadBool();
		archive.ReadRaw4(attackDirAngleOffset);
		archive.ReadRaw4(boundsInflationTiles);
		archive.ReadRaw4(boundsInflationEntities);
		archive.ReadRaw4(noiseRange);
		archive.ReadRaw4(hitFilter);
		archive.ReadRaw4(auraRadius);
		// Each name takes at least one byte, so the count is checked against
		// the bytes left before the list grows.
		const uint32_t parts = archive.ReadCount(1);
		// The names are appended below, so those of a record that was already filled have to go
		// first.
		hidePartIds.clear();
		hidePartIds.reserve(parts);
		// emplace_back returns the new, empty entry and the name is read straight into it.
		for (uint32_t i = 0; i < parts; ++i)
			archive.ReadPooledString(hidePartIds.emplace_back());
		archive.ReadPooledString(bone);
		archive.ReadRaw4(amplitude);
		archive.ReadRaw4(frequency);
	}

	// The table is a function-local static: it is built on the first call, and later calls return
	// the same object.
	template<>
	DefinitionTable<WeaponDefinition>& DefinitionTable<WeaponDefinition>::Instance()
	{
		static DefinitionTable<WeaponDefinition> table(
			"WeaponDefinitions", "Weapon", "@Name", "Definitions/weapons.xml", 3);
		return table;
	}
}
