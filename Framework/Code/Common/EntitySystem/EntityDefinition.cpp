/*
 * Turns an entity's XML element into the ordered component records that EntitySystem walks
 * forwards to create an entity and backwards to remove it. Parse reads the flags, then merges each
 * component element into a list that may already hold inherited records, sharing a record or
 * parsing a copy of its own. A concrete definition then has its list completed and sorted and its
 * mask filled. Component types must be numbered beforehand, since elements become type indices
 * here.
 */
#include "Common/EntitySystem/EntityDefinition.h"

#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace vek
{
	namespace
	{
		// The type an element names: its name as registered, else with
		// "Component" appended; -1 for neither.
		int32_t FindComponentType(const char* elementName)
		{
			const int32_t index = ECComponentType::FindIndex(elementName);
			if (index >= 0)
				return index;
			return ECComponentType::FindIndex((std::string(elementName) + "Component").c_str());
		}

		// The position of the first record of the type, or -1.
		int32_t FindRecord(const std::vector<ComponentRecord>& records, int32_t type)
		{
			const auto found = std::find_if(
				records.begin(), records.end(), [type](const ComponentRecord& record) { return record.type == type; });
			return found == records.end() ? -1 : static_cast<int32_t>(found - records.begin());
		}

		void ReadFlag(const pugi::xml_node& element, const char* name, bool& flag)
		{
			// An absent attribute leaves the flag alone, so an inherited or default value stands.
			if (const pugi::xml_attribute attribute = element.attribute(name))
				flag = ParseBool(attribute.value());
		}
	}

	EntityDefinition::EntityDefinition() : records{ComponentRecord{0, nullptr}} {}

	bool HasContent(pugi::xml_node element)
	{
		for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
			if (child.type() == pugi::node_element)
				return true;
		// These two only choose a record; counting them as content would give every plain
		// reference a needless copy.
		for (const pugi::xml_attribute& attribute : element.attributes())
			if (std::strcmp(attribute.name(), "Definition") != 0 && std::strcmp(attribute.name(), "Template") != 0)
				return true;
		return false;
	}

	void EntityDefinition::ReadFlags(pugi::xml_node element)
	{
		ReadFlag(element, "Persistent", persistent);
		ReadFlag(element, "PersistentInCaves", persistentInCaves);
		ReadFlag(element, "AllowedInsideOfSolidTiles", allowedInsideOfSolidTiles);
		ReadFlag(element, "AlwaysUpdate", alwaysUpdate);
	}

	void EntityDefinition::Parse(pugi::xml_node element)
	{
		ReadFlags(element);

		// The component elements; text and other nodes between them say
		// nothing.
		for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling())
		{
			if (node.type() != pugi::node_element)
				continue;
			const int32_t type = FindComponentType(node.name());
			if (type < 0)
			{
				VEK_LOG_WARNING("Entity definition " << name << " uses missing component " << node.name());
				continue;
			}

			int32_t position = FindRecord(records, type);
			if (position < 0)
			{
				position = static_cast<int32_t>(records.size());
				records.push_back(ComponentRecord{type, nullptr});
			}
			const ECComponentType& componentType = ECComponentType::GetType(type);
			// Such a type is recorded by its presence alone: the pointer stays null and the
			// element's attributes and children are not read.
			if (!componentType.HasDefinition())
				continue;

			// The fallback for every failed lookup below: a wrong name warns and leaves the
			// inherited record, or null, in force. When both attributes are given, Template wins
			// and Definition is not looked at.
			std::shared_ptr<const IDefinition> current = records[position].definition;
			const char* templateName = node.attribute("Template").value();
			const char* definitionName = node.attribute("Definition").value();
			if (*templateName != '\0')
			{
				// Abstract entries are templates too.
				const auto* source = static_cast<const EntityDefinition*>(
					DefinitionTable<EntityDefinition>::Instance().FindByName(templateName));
				if (source == nullptr)
				{
					VEK_LOG_WARNING("Entity definition " << name << " uses missing component template " << templateName);
				}
				else if (const int32_t inherited = FindRecord(source->records, type); inherited >= 0)
				{
					current = source->records[inherited].definition;
				}
				else
				{
					VEK_LOG_WARNING("Entity definition " << name << " uses component template " << templateName
														 << " with missing " << componentType.name);
				}
			}
			else if (*definitionName != '\0')
			{
				if (componentType.findDefinition == nullptr)
				{
					VEK_LOG_WARNING(
						"Entity definition " << name << " uses unsupported component definition for " << componentType.name);
				}
				else if (std::shared_ptr<const IDefinition> named = componentType.FindDefinition(definitionName))
				{
					current = std::move(named);
				}
				else
				{
					VEK_LOG_WARNING("Entity definition " << name << " uses missing component definition " << definitionName);
				}
			}

			// Null leads here even for an element without content, so a type that keeps
			// definitions gets a record of defaults rather than none.
			if (current == nullptr || HasContent(node))
			{
				// Parsed over a copy, so that the template's record stays as it is.
				std::shared_ptr<IDefinition> own = componentType.MakeDefinition(current.get());
				own->Parse(node);
				records[position].definition = std::move(own);
			}
			else
			{
				records[position].definition = std::move(current);
			}
		}

		// An abstract entry keeps its list without added dependencies; a concrete definition built
		// on it may still name the needed types itself.
		if (!abstract)
			ResolveDependencies();
	}

	void EntityDefinition::ResolveDependencies()
	{
		std::size_t i = 1;
		while (i < records.size())
		{
			const ECComponentType& type = ECComponentType::GetType(records[i].type);
			// Belongs to the type object, not to records, so appending below does not invalidate
			// it.
			const std::vector<int32_t>& dependencies = type.dependencies;
			// A single entry is "Entity", which record 0 already satisfies; the loop below starts
			// at 1 for the same reason.
			if (dependencies.size() < 2)
			{
				++i;
				continue;
			}

			// Where record i has to go: behind the last of its dependencies.
			std::size_t after = i;
			// With records Entity, A, B and A needing B and an absent C: B at 2 gives 3, C is
			// appended at 3 and gives 4, and the rotation leaves Entity, B, C, A. The index stays
			// at 1, so B is examined next for needs of its own.
			for (std::size_t d = 1; d < dependencies.size(); ++d)
			{
				const int32_t dependency = dependencies[d];
				const int32_t found = FindRecord(records, dependency);
				if (found >= 0)
				{
					after = std::max(after, static_cast<std::size_t>(found) + 1);
					continue;
				}
				const ECComponentType& needed = ECComponentType::GetType(dependency);
				std::shared_ptr<const IDefinition> definition;
				if (needed.HasDefinition())
				{
					VEK_LOG_WARNING("Entity definition " << name << " missing dependent component " << needed.name
														 << " from " << type.name);
					definition = needed.MakeDefinition(nullptr);
				}
				records.push_back(ComponentRecord{dependency, std::move(definition)});
				after = records.size();
			}

			// Dependencies form no cycle (the registration refuses them), so
			// moving records behind what they need comes to an end.
			if (after <= i)
				++i;
			else
				std::rotate(records.begin() + static_cast<std::ptrdiff_t>(i),
					records.begin() + static_cast<std::ptrdiff_t>(i) + 1,
					records.begin() + static_cast<std::ptrdiff_t>(after));
		}

		// Done last, so that appended dependencies get their bits too; Entity::Bind copies this
		// mask, and saving picks each type's holders by it.
		for (const ComponentRecord& record : records)
			components.Set(record.type);
	}

	template<>
	DefinitionTable<EntityDefinition>& DefinitionTable<EntityDefinition>::Instance()
	{
		static DefinitionTable<EntityDefinition> table(
			"EntityDefinitions", "Entity", "@Name", "Definitions/entities.xml", 3);
		return table;
	}
}
