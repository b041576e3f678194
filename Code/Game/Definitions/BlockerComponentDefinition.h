#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <istream>

namespace vek
{
	// A block on a way that lasts until something lifts it: the entity that
	// stands in the way, per level theme, and the banner shown when the way
	// opens. Read from the "BlockerComponent" element inside an entity
	// definition; an absent field keeps what the template or the defaults
	// gave. A blocker without an entity for the themes it does not list is
	// logged as WARNING. It never throws.
	class BlockerComponentDefinition : public IDefinition
	{
	public:
		// How the block is lifted: "none", "teleporter". One word of these
		// names; anything else reads none, a word that is no name after an
		// ERROR.
		enum class UnblockModeEnum : int32_t
		{
			None = 0,
			Teleporter = 1,
		};

		using ThemeMap = HashMapRH<mapped_const_string_ref, mapped_const_string_ref>;

		// A "ThemedBlockerEntities" element replaces the inherited map; its
		// "Entity" without a "Theme" sets the default entity.
		ThemeMap themedBlockerEntities;
		mapped_const_string_ref defaultBlockerEntity;
		fpVector2 entityOffset;
		UnblockModeEnum unblockMode = UnblockModeEnum::None;
		mapped_const_string_ref unblockBannerDefinition;
		mapped_const_string_ref unblockBannerHeader;
		mapped_const_string_ref unblockBannerText;
		bool unblockBannerIsTeleporter = false;

		// The entity of that level theme, else the default entity (which may be
		// the empty name).
		mapped_const_string_ref GetEntity(const mapped_const_string_ref& theme) const;

		void Parse(pugi::xml_node element) override;
	};

	const EnumNameTable& GetEnumNameTable(BlockerComponentDefinition::UnblockModeEnum);
	std::istream& operator>>(std::istream& in, BlockerComponentDefinition::UnblockModeEnum& value);
}
