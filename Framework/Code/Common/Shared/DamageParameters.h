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
		// Not read from definitions: game code raises the first on the player's
		// tile damage by the resource-exploder upgrade.
		int32_t firstExtraValue = 0;
		int32_t secondExtraValue = 0;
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
		// The definition gave a non-empty "Reduction".
		bool reductionGiven = false;
		bool instaDestroyPush = false;
		bool onlySingleHit = false;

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
