#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringHash.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vek
{
	class AssetHandler;
	class Font;

	// The fonts the game uses by name, from the list "fonts.txt" of a folder:
	// the lookup that text layout, labels and the credits use. The fonts are
	// assets of the cache; the set keeps them alive. Loaded once on the main
	// thread at start-up; lookups afterwards are read-only.
	class FontSet
	{
	public:
		// Reads folder + "/fonts.txt", one font a line: empty lines are skipped
		// and a line's extension is dropped, the rest being the font's name (no
		// trimming, no comments). Logs INFO "Loaded <n> fonts in set <folder>
		// in <seconds>s". A missing list logs ERROR "No fonts available in
		// <path>" and adds nothing.
		void Load(const std::string& folder, AssetHandler& handler);

		// The "Font" asset of the name, loaded now when the cache lacks it, kept
		// under the name (replacing an earlier entry of that name).
		void AddFont(const std::string& name, AssetHandler& handler);
		// Stores a font made elsewhere (a test's own) under the name.
		void AddFont(const std::string& name, std::shared_ptr<Font> font) { fonts_[name] = std::move(font); }

		// The font stored under the name (exact, case-sensitive), or null.
		Font* GetFont(const std::string& name) const;

		std::size_t Size() const { return fonts_.size(); }

	private:
		struct NameHash
		{
			uint32_t operator()(std::string_view name) const { return HashRange(name.data(), name.size()); }
		};

		HashMapRH<std::string, std::shared_ptr<Font>, NameHash> fonts_;
	};
}
