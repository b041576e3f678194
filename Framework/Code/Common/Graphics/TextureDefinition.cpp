/*
 * Reads the texture rules from XML and finds the one that governs a texture name. Load parses the
 * "Rule" elements into a process-wide table, sorts them by prefix length and builds a tree whose
 * nodes and keys point into that table. Find walks the tree from the root and falls back to a
 * shorter prefix when a deeper branch yields nothing. The rule vector must stay untouched while
 * the tree is in use, and Load and Clear replace both without taking a lock.
 */
#include "Common/Graphics/TextureDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <utility>

namespace vek
{
	TextureSampling DefaultTextureSampling;

	namespace
	{
		struct RuleTable
		{
			// Sorted by prefix length once loaded; the tree points into it.
			std::vector<TextureDefinition> rules;
			// Never null, so a lookup before Load or after Clear meets an empty node and yields no
			// rule.
			std::unique_ptr<TexturePatternNode> root = std::make_unique<TexturePatternNode>();
		};

		RuleTable& Table()
		{
			static RuleTable table;
			return table;
		}

		bool HasDigit(const char* begin, const char* end)
		{
			return std::any_of(begin, end, [](char c) { return c >= '0' && c <= '9'; });
		}

		void SkipSpace(const char*& cursor)
		{
			while (std::isspace(static_cast<unsigned char>(*cursor)))
				++cursor;
		}

		void SetFlag(std::uint32_t& flags, std::uint32_t flag, bool on)
		{
			flags = on ? (flags | flag) : (flags & ~flag);
		}

		// The exception's text without the line feed a logged message ends in.
		std::string Reason(const std::exception& error)
		{
			std::string text = error.what();
			while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
				text.pop_back();
			return text;
		}
	}

	float ParseTextureRatio(const char* text)
	{
		const char* cursor = text;
		SkipSpace(cursor);
		const double first = ParseFloat(cursor);
		SkipSeparator(cursor);
		const char* secondStart = cursor;
		const double second = ParseFloat(cursor);
		// The second number counts only if the text consumed for it holds a digit. "1:2" gives
		// 0.5, "3" gives 3, and "3:0" gives 3 because the zero is caught before the division.
		if (!HasDigit(secondStart, cursor) || second == 0.0)
			return static_cast<float>(first);
		return static_cast<float>(first / second);
	}

	std::int32_t ParseWrapMode(const char* text)
	{
		if (std::strcmp(text, "clamp") == 0)
			return 0;
		if (std::strcmp(text, "repeat") == 0)
			return 1;
		VEK_LOG_WARNING("Invalid wrap mode " << text);
		return 0;
	}

	void TextureDefinition::Parse(const pugi::xml_node& element)
	{
		pattern = Xml::GetRequiredAttributeText(element, "Pattern");
		exact = pattern.empty() || pattern.back() != '*';
		prefix = exact ? pattern : pattern.substr(0, pattern.size() - 1);

		if (const pugi::xml_attribute value = element.attribute("Atlas"))
			atlas = ParseBool(value.value());
		if (const pugi::xml_attribute value = element.attribute("UseVRam"))
			SetFlag(flags, TextureFlagUseVRam, ParseBool(value.value()));
		if (const pugi::xml_attribute value = element.attribute("MT"))
			SetFlag(flags, TextureFlagMT, ParseBool(value.value()));
		if (const pugi::xml_attribute value = element.attribute("VRamPref"))
		{
			// Both bits are cleared first so that they cannot end up set together; a text other
			// than "A" or "B" leaves neither set.
			flags &= ~(TextureFlagVRamPrefA | TextureFlagVRamPrefB);
			if (std::strcmp(value.value(), "A") == 0)
				flags |= TextureFlagVRamPrefA;
			else if (std::strcmp(value.value(), "B") == 0)
				flags |= TextureFlagVRamPrefB;
		}
		if (const pugi::xml_attribute value = element.attribute("Scale"))
			scale = ParseTextureRatio(value.value());
		if (const pugi::xml_attribute value = element.attribute("AtlasScale"))
			atlasScale = ParseTextureRatio(value.value());
		if (const pugi::xml_attribute value = element.attribute("TexFilter"))
		{
			if (std::strcmp(value.value(), "linear") == 0)
				sampling.filter = 1;
			else if (std::strcmp(value.value(), "nearest") == 0)
				sampling.filter = 0;
			else
				VEK_LOG_WARNING("Invalid texture sampling " << value.value());
		}

		// A region of a page must not repeat: its neighbours would bleed in.
		if (atlas)
		{
			sampling.repeatU = 0;
			sampling.repeatV = 0;
			return;
		}
		// "Wrap" sets both axes and the two attributes after it override one each, so the order
		// matters: Wrap="repeat" with WrapV="clamp" gives repeatU 1 and repeatV 0.
		if (const pugi::xml_attribute value = element.attribute("Wrap"))
			sampling.repeatU = sampling.repeatV = ParseWrapMode(value.value());
		if (const pugi::xml_attribute value = element.attribute("WrapU"))
			sampling.repeatU = ParseWrapMode(value.value());
		if (const pugi::xml_attribute value = element.attribute("WrapV"))
			sampling.repeatV = ParseWrapMode(value.value());
	}

	// Given the prefixes "", "UI/", "Units/" and "UI/Icons/", the root takes the rule of "" and a
	// keyLength of 3, then makes the children "UI/" and "Uni". The child "Uni" has no rule of its
	// own, because no prefix ends there, and leads on by "ts/".
	void TexturePatternNode::Build(std::uint32_t depth, const std::vector<const TextureDefinition*>& rules)
	{
		std::size_t first = 0;
		if (!rules.empty() && rules.front()->prefix.size() == depth)
		{
			rule = rules.front();
			exact = rule->exact;
			// Rules of the same prefix end here too; the first one stands.
			while (first < rules.size() && rules[first]->prefix.size() == depth)
				++first;
		}
		if (first == rules.size())
			return;

		// The first remaining rule has the shortest prefix, still longer than depth, so keyLength
		// is above 0 and each later prefix is long enough to fill a whole key.
		keyLength = static_cast<std::uint32_t>(rules[first]->prefix.size()) - depth;
		// Groups in the order of their first rule, each keeping the rules' order.
		std::vector<std::pair<const_string_range, std::vector<const TextureDefinition*>>> groups;
		HashMapRH<const_string_range, std::size_t> groupOf(1.0f, 0);
		for (std::size_t i = first; i < rules.size(); ++i)
		{
			const const_string_range key = const_string_range(rules[i]->prefix).substr(depth, keyLength);
			const auto [where, inserted] = groupOf.Insert(key, groups.size());
			if (inserted)
				groups.emplace_back(key, std::vector<const TextureDefinition*>());
			groups[where->second].second.push_back(rules[i]);
		}
		children.Reserve(static_cast<std::uint32_t>(groups.size()));
		for (const auto& [key, group] : groups)
		{
			auto child = std::make_unique<TexturePatternNode>();
			// The group shares depth + keyLength characters and is still sorted by length, as
			// Build requires of its input.
			child->Build(depth + keyLength, group);
			children.Insert(key, std::move(child));
		}
	}

	const TextureDefinition* TexturePatternNode::Find(const_string_range rest) const
	{
		if (keyLength > 0 && rest.size() >= keyLength && !children.empty())
		{
			const auto child = children.find(rest.substr(0, keyLength));
			if (child != children.end())
			{
				// A branch that matches the key may still hold no fitting rule. With the prefixes
				// of Build's example, "Unit1" enters "Uni", gets null there and ends with the
				// root's rule.
				if (const TextureDefinition* found = child->second->Find(rest.substr(keyLength)))
					return found;
			}
		}
		// Characters left over rule out an exact rule, while a rule ending in '*' accepts them.
		if (exact && !rest.empty())
			return nullptr;
		return rule;
	}

	void TextureDefinitions::Load()
	{
		RuleTable& table = Table();
		table.rules.clear();
		table.root = std::make_unique<TexturePatternNode>();
		try
		{
			XmlDocument document(TextureDefinitionsFile);
			for (const pugi::xml_node& element : document.root.children("Rule"))
			{
				table.rules.emplace_back();
				table.rules.back().Parse(element);
			}
			for (const pugi::xml_node& element : document.root.children("Override"))
				Xml::GetRequiredAttribute(element, "Platform");
		}
		catch (const std::exception& error)
		{
			table.rules.clear();
			std::stringstream message;
			message << "Could not load TextureDefinitions from file Definition/textures.xml, reason: "
					<< Reason(error);
			VEK_LOG_ERROR(message.str());
			VEK_LOG_FATAL(message.str());
		}
		if (table.rules.empty())
			return;

		// Stable, so that of two rules with one prefix the earlier in the file wins.
		std::stable_sort(table.rules.begin(), table.rules.end(),
			[](const TextureDefinition& a, const TextureDefinition& b) { return a.prefix.size() < b.prefix.size(); });
		// Pointers are taken only now: adding rules may reallocate the vector and sorting moves
		// them, and either would leave the tree pointing at the wrong place.
		std::vector<const TextureDefinition*> sorted;
		sorted.reserve(table.rules.size());
		for (const TextureDefinition& rule : table.rules)
			sorted.push_back(&rule);
		table.root->Build(0, sorted);
	}

	const TextureDefinition* TextureDefinitions::Find(const char* name, std::size_t length)
	{
		if (length > const_string_range::npos - 1)
			return nullptr;
		return Table().root->Find(const_string_range(name, static_cast<std::uint32_t>(length)));
	}

	std::size_t TextureDefinitions::Count() { return Table().rules.size(); }

	void TextureDefinitions::Clear()
	{
		RuleTable& table = Table();
		// The tree goes first because its nodes and keys refer to the rules.
		table.root = std::make_unique<TexturePatternNode>();
		table.rules.clear();
		table.rules.shrink_to_fit();
	}
}
