#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/DropComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// What an entity leaves behind when it dies is its definition's; the
	// component holds which kinds of drop are switched off for it now, and
	// what the drops need to know of the killing hit.
	//
	// Snapshot data: the four disable flags as bytes, in their order here; a
	// byte above 1 or data ending early throws InputArchive::CorruptData.
	// `creative` and the kill's damage type are not saved.
	class DropComponent : public EntityComponent<DropComponent, DropComponentDefinition>
	{
	public:
		// The "DamageType" of the damage that killed it.
		mapped_const_string_ref killDamageType;
		// Killed by something outside the player's faction: every orb becomes
		// an "all" orb.
		bool creative = false;
		bool disableXpDrop = false;
		// No bounty money or bloodstone.
		bool disableResourceDrop = false;
		bool disableOrbDrop = false;
		bool disableEntityDrop = false;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
