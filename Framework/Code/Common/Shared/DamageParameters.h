#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// What one attack applies: amounts, reductions, knockback, names and flags.
	// A weapon holds two of them (against enemies and against tiles) and stores
	// both with its state in the save data. The damage type and material are
	// kept as names, so this record needs no definition table to be read back.
	struct DamageParameters
	{
		// The newest layout; version 0 had no easy amount.
		static constexpr uint32_t Version = 1;

		float amount = 0.0f;
		// Below 0: the easy difficulty uses amount as well.
		float amountEasy = -1.0f;
		int32_t reduction = 0;
		int32_t resourceReduction = 0;
		// Not read from definitions: the player's upgrades raise it on the
		// pickaxe's tile damage.
		int32_t resourceExploder = 0;
		// Not read from definitions: above 0, "pressure_bomb" tile damage does
		// not roll the upgrades' chance of a water pickup.
		int32_t noWaterPickup = 0;
		float knockbackMultiplier = 1.0f;
		float knockbackMultiplierTime = 0.0f;
		fpVector2 knockbackMinDirection;
		fpVector2 knockbackMaxDirection;
		int32_t knockbackTileCrushHardness = 0;
		float percentAmount = 0.0f;
		float friendlyFireMultiplier = 0.0f;
		float nonPlayerMultiplier = 0.0f;
		int32_t totalHits = 0;
		int32_t tileHardness = 0;
		mapped_const_string_ref damageType;
		mapped_const_string_ref damageMaterialType;
		// A set of element flags.
		int32_t element = 0;
		bool ignoreSingleHit = false;
		bool ignoreInvulnerable = false;
		bool poke = false;
		bool minorHit = false;
		// The definition gave a non-empty "Reduction": the reduction then
		// applies to entities too, not only to tiles.
		bool reductionSet = false;
		bool instaDestroyPush = false;
		bool onlySingleHit = false;

		DamageParameters() = default;
		// Damage made in code: the defaults with these two set.
		DamageParameters(float amountGiven, float knockbackMultiplierGiven)
			: amount(amountGiven), knockbackMultiplier(knockbackMultiplierGiven)
		{
		}

		// Merges other into this record, as a second weapon's damage joins the
		// first's: amounts, knockback times and directions, percentages and
		// hit counts add up; multipliers and the tile hardness take the larger;
		// names and the element come from other only where this one has none;
		// four flags are or-ed; poke, minor hit, only-single-hit and the two
		// upgrade values stay this record's. The easy amount adds up only when
		// both give one (0 or above).
		void Add(const DamageParameters& other);

		// Whether the record does anything at all: an amount, a reduction, a
		// percentage, a hit count or a poke. Knockback alone is no damage.
		explicit operator bool() const;

		// Appends the record: a varint version, no tag, then the fields in the
		// stored order (which is not the declared one).
		void Save(OutputArchive& archive) const;
		// Reads a stored record of version 0 or 1 over this one. Throws
		// InputArchive::CorruptData on malformed data; the fields read before the
		// failure keep what was read, the rest keep their values. A version-0
		// record leaves the easy amount as it was.
		void Load(InputArchive& archive);

		bool operator==(const DamageParameters&) const = default;
	};
}
