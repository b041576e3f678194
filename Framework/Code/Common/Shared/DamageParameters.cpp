/*
 * Merges damage records, tests whether one has any effect, and stores and reads one as a fixed run
 * of binary fields. The stream carries no tags or field names, so the order of the calls is the
 * format: what Save writes at one place, Load must read at the same place and width. The version
 * at the front tells Load whether the easy amount is present.
 */
#include "Common/Shared/DamageParameters.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <algorithm>

namespace vek
{
	// Both directions go through WriteRaw8 and ReadRaw8, so a vector of another size must stop the
	// build.
	static_assert(sizeof(fpVector2) == 8, "a direction is stored as two raw floats");

	void DamageParameters::Add(const DamageParameters& other)
	{
		amount += other.amount;
		// A negative easy amount is a marker, not a number: adding 5 to -1 would give 4, which
		// reads as a real easy amount.
		if (amountEasy >= 0.0f && other.amountEasy >= 0.0f)
			amountEasy += other.amountEasy;
		reduction += other.reduction;
		resourceReduction += other.resourceReduction;
		// The larger wins, so two records with the default multiplier of 1 stay at 1 instead of
		// doubling the knockback.
		knockbackMultiplier = std::max(knockbackMultiplier, other.knockbackMultiplier);
		knockbackMultiplierTime += other.knockbackMultiplierTime;
		knockbackMinDirection += other.knockbackMinDirection;
		knockbackMaxDirection += other.knockbackMaxDirection;
		knockbackTileCrushHardness += other.knockbackTileCrushHardness;
		percentAmount += other.percentAmount;
		friendlyFireMultiplier = std::max(friendlyFireMultiplier, other.friendlyFireMultiplier);
		nonPlayerMultiplier = std::max(nonPlayerMultiplier, other.nonPlayerMultiplier);
		totalHits += other.totalHits;
		tileHardness = std::max(tileHardness, other.tileHardness);
		if (damageType.empty())
			damageType = other.damageType;
		if (damageMaterialType.empty())
			damageMaterialType = other.damageMaterialType;
		if (element == 0)
			element = other.element;
		ignoreSingleHit = ignoreSingleHit || other.ignoreSingleHit;
		ignoreInvulnerable = ignoreInvulnerable || other.ignoreInvulnerable;
		reductionSet = reductionSet || other.reductionSet;
		instaDestroyPush = instaDestroyPush || other.instaDestroyPush;
	}

	DamageParameters::operator bool() const
	{
		// The flag counts, not the reduction value: a reduction of 3 with reductionSet off does
		// not make the record true by itself. A negative amount does, since the test is against 0.
		return amount != 0.0f || reductionSet || percentAmount != 0.0f || totalHits != 0 || poke;
	}

	void DamageParameters::Save(OutputArchive& archive) const
	{
		archive.WriteVarint(Version);
		archive.WriteRaw4(amount);
		archive.WriteRaw4(amountEasy);
		archive.WriteRaw4(reduction);
		archive.WriteRaw4(resourceReduction);
		archive.WriteRaw4(knockbackMultiplier);
		archive.WriteRaw4(knockbackMultiplierTime);
		archive.WriteRaw8(knockbackMinDirection);
		archive.WriteRaw8(knockbackMaxDirection);
		archive.WriteRaw4(knockbackTileCrushHardness);
		archive.WriteRaw4(percentAmount);
		archive.WriteRaw4(friendlyFireMultiplier);
		archive.WriteRaw4(nonPlayerMultiplier);
		archive.WriteRaw4(totalHits);
		archive.WriteRaw4(tileHardness);
		archive.WritePooledString(damageType);
		archive.WritePooledString(damageMaterialType);
		archive.WriteRaw4(element);
		archive.WriteBool(ignoreSingleHit);
		archive.WriteBool(ignoreInvulnerable);
		archive.WriteBool(poke);
		archive.WriteBool(minorHit);
		archive.WriteBool(reductionSet);
		archive.WriteBool(instaDestroyPush);
		archive.WriteRaw4(resourceExploder);
		archive.WriteBool(onlySingleHit);
		archive.WriteRaw4(noWaterPickup);
	}

	void DamageParameters::Load(InputArchive& archive)
	{
		const uint32_t version = archive.ReadVersion(Version);
		archive.ReadRaw4(amount);
		// Version 0 has no bytes for this field; reading it anyway would take the reduction's four
		// bytes and shift every later field.
		if (version >= 1)
			archive.ReadRaw4(amountEasy);
		archive.ReadRaw4(reduction);
		archive.ReadRaw4(resourceReduction);
		archive.ReadRaw4(knockbackMultiplier);
		archive.ReadRaw4(knockbackMultiplierTime);
		archive.ReadRaw8(knockbackMinDirection);
		archive.ReadRaw8(knockbackMaxDirection);
		archive.ReadRaw4(knockbackTileCrushHardness);
		archive.ReadRaw4(percentAmount);
		archive.ReadRaw4(friendlyFireMultiplier);
		archive.ReadRaw4(nonPlayerMultiplier);
		archive.ReadRaw4(totalHits);
		archive.ReadRaw4(tileHardness);
		archive.ReadPooledString(damageType);
		archive.ReadPooledString(damageMaterialType);
		archive.ReadRaw4(element);
		ignoreSingleHit = archive.ReadBool();
		ignoreInvulnerable = archive.ReadBool();
		poke = archive.ReadBool();
		minorHit = archive.ReadBool();
		reductionSet = archive.ReadBool();
		instaDestroyPush = archive.ReadBool();
		archive.ReadRaw4(resourceExploder);
		onlySingleHit = archive.ReadBool();
		archive.ReadRaw4(noWaterPickup);
	}
}
