#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringRange.h"
#include "Desktop/Graphics/PhysicalTexture.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	// The sampling every rule starts from, copied when the rule is made. The
	// game's set-up changes it (mipmaps, level-of-detail bias and limit) before
	// the texture handler reads the rules, and never afterwards.
	extern TextureSampling DefaultTextureSampling;

	// Memory hints of a rule. They travel with every texture loaded by it and
	// are not read by anything on this platform.
	inline constexpr std::uint32_t TextureFlagUseVRam = 8;
	inline constexpr std::uint32_t TextureFlagVRamPrefA = 32;
	inline constexpr std::uint32_t TextureFlagVRamPrefB = 64;
	inline constexpr std::uint32_t TextureFlagMT = 256;

	// The file of the rules, in the bundle.
	inline constexpr const char* TextureDefinitionsFile = "Definitions/textures.xml";

	// One rule of the texture file: which names it governs and how a texture
	// loaded under it is sampled, scaled and kept. A rule made without an
	// element is the default rule of names that have none (texture lists).
	struct TextureDefinition
	{
		// The "Pattern" attribute as written.
		std::string pattern;
		// The pattern without one trailing '*'.
		std::string prefix;
		// The pattern has no trailing '*': it matches only the name equal to it.
		bool exact = false;
		TextureSampling sampling = DefaultTextureSampling;
		std::uint32_t flags = 0;
		// The texture is a region of an atlas page.
		bool atlas = false;
		// Logical size = pixel size * scale.
		float scale = 1.0f;
		// Applied to the regions read from an atlas page loaded under the rule.
		float atlasScale = 1.0f;

		// Reads a "Rule" element over the defaults. A missing "Pattern" throws
		// std::runtime_error "Missing attribute: ...". Values that are not
		// understood are warned about and leave the field as it was (a wrap
		// axis becomes clamp).
		void Parse(const pugi::xml_node& element);
	};

	// "Scale" and "AtlasScale": a number, a separator and a second number, the
	// first divided by the second ("1:2" is 0.5). A lone number, or a second
	// number of 0, stands for itself: a scale of infinity draws nothing sane.
	float ParseTextureRatio(const char* text);

	// The wrap mode of a text: "clamp" 0, "repeat" 1, anything else 0 after
	// WARNING "Invalid wrap mode " + text.
	std::int32_t ParseWrapMode(const char* text);

	// A node of the tree the rules are matched through. Each level consumes one
	// fixed-length piece of the name, so matching is one hash lookup a level and
	// never copies the name.
	struct TexturePatternNode
	{
		// Children by the next keyLength characters of a prefix. The keys view
		// the prefixes of the rules, which do not move once the tree is built.
		HashMapRH<const_string_range, std::unique_ptr<TexturePatternNode>> children{1.0f, 0};
		// The length of every key of children; 0 when there are none.
		std::uint32_t keyLength = 0;
		// The rule whose prefix ends exactly here, or null.
		const TextureDefinition* rule = nullptr;
		bool exact = false;

		// Builds the node at depth characters from rules sorted by prefix length,
		// all sharing their first depth characters. Of rules with the same
		// prefix only the first takes part.
		void Build(std::uint32_t depth, const std::vector<const TextureDefinition*>& rules);

		// The most specific rule that matches the rest of the name, or null.
		const TextureDefinition* Find(const_string_range rest) const;
	};

	// The process-wide rules, read once when the texture handler starts and only
	// read afterwards, from any thread, without a lock.
	class TextureDefinitions
	{
	public:
		// Reads the rules file and replaces the rules and the tree. Anything that
		// goes wrong (the file unreadable or broken, a "Rule" without "Pattern",
		// an "Override" without "Platform") logs ERROR "Could not load
		// TextureDefinitions from file Definition/textures.xml, reason: " with
		// the cause and ends in FatalError with the same text.
		static void Load();

		// The rule of the name: a pattern ending in '*' matches every name that
		// begins with its prefix, any other pattern only the equal name, and of
		// all that match the longest prefix wins. Null when none matches. Byte
		// exact and case-sensitive.
		static const TextureDefinition* Find(const char* name, std::size_t length);
		static const TextureDefinition* Find(const_string_range name) { return Find(name.data(), name.size()); }

		static std::size_t Count();

		// Frees the rules and the tree (at exit).
		static void Clear();
	};
}
