#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// A unique find the player carries, looks at in the collectibles screen and
	// hands over to collectors. Every field is optional; a value without a
	// collector's name is a WARNING and is skipped.
	class CollectibleDefinition : public DefinitionBase_AutoDecl<CollectibleDefinition>
	{
	public:
		mapped_const_string_ref nameStringId;
		mapped_const_string_ref descStringId;
		mapped_const_string_ref flavorStringId;
		mapped_const_string_ref icon;
		mapped_const_string_ref rigidCharacter;
		bool countsAsSecret = true;
		// The collectible's value tier for each collector, looked up in the
		// value table "default"; a repeated collector keeps the later tier.
		HashMapRH<mapped_const_string_ref, int32_t> collectorValues{1.0f, 11};

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/collectibles.xml", load group 3.
	template<>
	DefinitionTable<CollectibleDefinition>& DefinitionTable<CollectibleDefinition>::Instance();
}
