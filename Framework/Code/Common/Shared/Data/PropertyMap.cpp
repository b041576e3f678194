/*
 * Keeps values under names and converts them only when they are read. Parse, Set and SetText fill
 * one hash map, where a name has at most one value. The typed getters go through Find, so a
 * default is returned only for an absent name; a value that is present is converted, whatever its
 * text.
 */
#include "Common/Shared/Data/PropertyMap.h"

#include <pugixml.hpp>

namespace vek
{
	PropertyMap::~PropertyMap() = default;

	void PropertyMap::Parse(pugi::xml_node element)
	{
		// A null element has no children, so parsing one leaves the map as it was.
		for (const pugi::xml_node& child : element.children())
		{
			// child_value is the first plain-text or CDATA child, "" without one;
			// a node without a name (a text node) is stored under "".
			Set(child.name(), Variant(std::string(child.child_value())));
		}
	}

	const Variant* PropertyMap::Find(std::string_view name) const
	{
		const auto found = properties_.find(name);
		return found == properties_.end() ? nullptr : &found->second;
	}

	void PropertyMap::Set(std::string_view name, const Variant& value)
	{
		// The string key is built only for a new name; replacing a value keeps the stored key.
		const auto found = properties_.find(name);
		if (found != properties_.end())
			found->second = value;
		else
			properties_.Insert(std::string(name), value);
	}

	bool PropertyMap::SetText(std::string_view name, std::string_view text)
	{
		// The map's own hash function must make this hash, or the entry would not be found by Find
		// later.
		const uint32_t hash = static_cast<uint32_t>(properties_.hash_function()(name));
		const auto [entry, inserted] = properties_.TryEmplace(hash, name, std::string(text));
		// An entry that was already there still holds its old value, so the text is built again
		// and assigned.
		if (!inserted)
			entry->second = Variant(std::string(text));
		return inserted;
	}

	float PropertyMap::GetFloat(std::string_view name, float defaultValue) const
	{
		const Variant* value = Find(name);
		return value ? value->ToFloat().value_or(0.0f) : defaultValue;
	}

	std::string PropertyMap::GetString(std::string_view name, const std::string& defaultValue) const
	{
		const Variant* value = Find(name);
		return value ? value->ToString() : defaultValue;
	}

	mapped_const_string_ref PropertyMap::GetInternedString(std::string_view name,
		mapped_const_string_ref defaultValue) const
	{
		const Variant* value = Find(name);
		return value ? InternStringRange(value->ToString()) : defaultValue;
	}

	fpVector2 PropertyMap::GetVector2(std::string_view name, const fpVector2& defaultValue) const
	{
		const Variant* value = Find(name);
		return value ? value->ToVector2() : defaultValue;
	}

	bool PropertyMap::GetBool(std::string_view name, bool defaultValue) const
	{
		const Variant* value = Find(name);
		return value ? PropertyValueToBool(*value) : defaultValue;
	}
}
