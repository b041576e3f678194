#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"
#include "Common/Shared/Variant.h"
#include "Common/Shared/Vector2.h"

#include <string>
#include <string_view>

namespace vek
{
	// Named values read from the child elements of one element: the
	// per-instance properties of entity instances and script nodes, and the
	// base of the menu properties. Every value read from XML is a text; the
	// getters convert it when asked.
	class PropertyMap : public IDefinition
	{
	public:
		PropertyMap() = default;
		PropertyMap(const PropertyMap&) = default;
		PropertyMap& operator=(const PropertyMap&) = default;
		~PropertyMap() override;

		// Stores the text of every child node under the child's name, a later
		// child replacing an earlier one of the same name. The map is not
		// cleared first: parsing a record's element after its template's adds
		// to the template's properties and overrides them.
		void Parse(pugi::xml_node element) override;

		// The property of that name, or null.
		const Variant* Find(std::string_view name) const;
		void Set(std::string_view name, const Variant& value);
		// Set of a text value with one probe of the map, for readers that fill
		// many maps: true when the name is new, false when its value was
		// replaced.
		bool SetText(std::string_view name, std::string_view text);
		uint32_t Size() const { return properties_.size(); }
		void Clear() { properties_.clear(); }
		// Makes room for that many more properties before the next growth.
		void Reserve(uint32_t count) { properties_.Reserve(count); }

		// The property's direct float conversion (0 when it has none), or the
		// default when there is no such property.
		float GetFloat(std::string_view name, float defaultValue) const;
		std::string GetString(std::string_view name) const { return GetString(name, std::string()); }
		std::string GetString(std::string_view name, const std::string& defaultValue) const;
		mapped_const_string_ref GetInternedString(std::string_view name, mapped_const_string_ref defaultValue) const;
		// The components read from the property ("5" gives (5, 0)), or the default.
		fpVector2 GetVector2(std::string_view name, const fpVector2& defaultValue) const;
		// PropertyValueToBool of the property, or the default.
		bool GetBool(std::string_view name, bool defaultValue) const;

	private:
		HashMapRH<std::string, Variant> properties_;
	};
}
