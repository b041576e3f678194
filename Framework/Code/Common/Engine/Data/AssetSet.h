#pragma once

#include "Common/Definitions/AssetSetDefinition.h"
#include "Common/Engine/Asset.h"
#include "Common/Engine/AssetHandler.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vek
{
	// A named list of assets loaded together and kept alive together: asking
	// the cache for the set (type name "AssetSet") loads every asset its
	// definition names, and holding the set holds all of them. When a flush
	// drops the set, the members that only it held go in the same flush.
	//
	// A set is loaded on whichever thread asks the cache for it first, and its
	// members are requested on that same thread; the members and textures are
	// written only by that load and read once the set is loaded.
	class AssetSet : public Asset
	{
	public:
		// The sets are read from definitions, the program's own table unless a
		// caller (a test, a tool) registers the type with another.
		explicit AssetSet(
			const DefinitionTable<AssetSetDefinition>& definitions = DefinitionTable<AssetSetDefinition>::Instance());
		~AssetSet() override;

		// Loads the definition of the set's name: StateLoading, then StateLoaded
		// with every entry loaded that could be; without a definition, WARNING
		// "Missing AssetSet <name>" and StateFailed, with nothing held.
		void Load(AssetHandler& handler) override;
		// Always loads again from an empty set; the changed files are not looked
		// at, so an entry removed from the file is no longer held.
		void Reload(AssetHandler& handler, const ChangedFileSet& changes) override;

		// Fills the set from its definition: the persistence, then each entry in
		// file order, then StateLoaded.
		void Apply(const AssetSetDefinition& definition, AssetHandler& handler);
		// One entry. A folder of "Texture" loads the texture cache's folder; a
		// folder of any other type goes through the type's folder lister, ERROR
		// "Asset type '<type>' doesn't support folder." when it has none.
		void LoadEntry(const AssetSetDefinition::Entry& entry, AssetHandler& handler);
		// One asset. "Texture" (exactly) asks the texture cache; any other type
		// name is looked up in the registry, WARNING "Invalid asset type <type>"
		// when it is not there. Only an asset that ends up loaded is kept: one
		// still loading on another thread, or one that failed, is not.
		void LoadOne(const std::string& type, const std::string& name, AssetHandler& handler);

		// What the last load kept, in load order.
		const std::vector<std::shared_ptr<Asset>>& GetMembers() const { return members_; }
		// One reference per physical texture that the texture entries gave.
		const std::unordered_set<ITextureCache::PhysicalTextureRef>& GetTextures() const { return textures_; }

	private:
		void AddTexture(ITextureCache::PhysicalTextureRef texture);

		const DefinitionTable<AssetSetDefinition>& definitions_;
		std::vector<std::shared_ptr<Asset>> members_;
		std::unordered_set<ITextureCache::PhysicalTextureRef> textures_;
	};
}
