/*
 * Reads which entity blocks a way per level theme and what the unblock banner shows, then answers
 * lookups by theme. Parse lays the element's values over those the record already holds, and
 * GetEntity falls back to the default entity for a theme the map lacks. The name table and the
 * stream operator let the generic enum reader turn the text of UnblockMode into a value.
 */
#include "Game/Definitions/BlockerComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"

namespace vek
{
	using UnblockModeEnum = BlockerComponentDefinition::UnblockModeEnum;

	const EnumNameTable& GetEnumNameTable(UnblockModeEnum)
	{
		static const EnumNameTable table{{0, "none"}, {1, "teleporter"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, UnblockModeEnum& value) { return EnumTools::ReadEnum(in, value); }

	mapped_const_string_ref BlockerComponentDefinition::GetEntity(const mapped_const_string_ref& theme) const
	{
		const auto found = themedBlockerEntities.find(theme);
		return found == themedBlockerEntities.end() ? defaultBlockerEntity : found->second;
	}

	void BlockerComponentDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_node list = element.child("ThemedBlockerEntities"))
		{
			// The default entity is not cleared with the map, so a list without a theme-less
			// Entity keeps the inherited default.
			themedBlockerEntities.clear();
			for (const pugi::xml_node item : list.children("Entity"))
			{
				const mapped_const_string_ref entity = InternString(item.attribute("Name").value());
				if (entity.empty())
					continue;
				const mapped_const_string_ref theme = InternString(item.attribute("Theme").value());
				if (theme.empty())
					defaultBlockerEntity = entity;
				else
					themedBlockerEntities[theme] = entity;
			}
		}
		// Checked outside the list branch, so a definition that neither lists nor inherits a
		// default is reported too; reading goes on regardless.
		if (defaultBlockerEntity.empty())
			VEK_LOG_WARNING("No default blocker entity in blocker definition");
		entityOffset = Xml::GetChildVector2(element, "EntityOffset", entityOffset);
		if (const pugi::xml_node child = element.child("UnblockMode"))
			unblockMode = ParseSafe::ParseOr(UnblockModeEnum::None, const_string_range(child.child_value()));
		const pugi::xml_node banner = element.child("UnblockBanner");
		unblockBannerDefinition = Xml::GetAttributeInterned(banner, "Definition", unblockBannerDefinition);
		unblockBannerHeader = Xml::GetAttributeInterned(banner, "Header", unblockBannerHeader);
		unblockBannerText = Xml::GetAttributeInterned(banner, "Text", unblockBannerText);
		unblockBannerIsTeleporter = Xml::GetAttributeBool(banner, "IsTeleporter", unblockBannerIsTeleporter);
	}
}
