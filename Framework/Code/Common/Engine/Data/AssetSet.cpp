/*
 * Turns an asset set's definition into references the set holds, in members_ for registered asset
 * types and in textures_ for textures. Load finds the definition and hands it to Apply, which
 * passes each entry to LoadEntry; folders are expanded there, and single names end in LoadOne.
 * Textures take a separate path through the handler's texture cache, which may be absent.
 */
#include "Common/Engine/Data/AssetSet.h"

#include "Common/Shared/Log.h"

#include <optional>
#include <utility>

namespace vek
{
	namespace
	{
		// The texture cache's name for its own entries; compared exactly, so
		// "texture" is looked up in the registry like any other type.
		const char* const TextureType = "Texture";
	}

	AssetSet::AssetSet(const DefinitionTable<AssetSetDefinition>& definitions) : definitions_(definitions) {}

	AssetSet::~AssetSet() = default;

	void AssetSet::Load(AssetHandler& handler)
	{
		SetLoadState(StateLoading);
		// No fallback record: a set without a definition is a failed set, not
		// an empty one that looks loaded.
		if (const AssetSetDefinition* definition = definitions_.Find(GetName()))
		{
			Apply(*definition, handler);
			return;
		}
		VEK_LOG_WARNING("Missing AssetSet " << GetName());
		SetLoadState(StateFailed);
	}

	void AssetSet::Reload(AssetHandler& handler, const ChangedFileSet&)
	{
		// The changed files are not looked at: the set drops its references and builds itself
		// again, so entries gone from the definition do not linger. If the definition itself is
		// gone, the set ends up empty and failed.
		SetLoadState(StateReset);
		members_.clear();
		textures_.clear();
		Load(handler);
	}

	void AssetSet::Apply(const AssetSetDefinition& definition, AssetHandler& handler)
	{
		SetLoadState(StateLoading);
		SetPersistence(definition.persistence);
		for (const AssetSetDefinition::Entry& entry : definition.entries)
			LoadEntry(entry, handler);
		// Reached whatever became of the entries: one that could not be loaded is left out, and
		// the set still counts as loaded.
		SetLoadState(StateLoaded);
	}

	void AssetSet::LoadEntry(const AssetSetDefinition::Entry& entry, AssetHandler& handler)
	{
		if (!entry.folder)
		{
			LoadOne(entry.type, entry.name, handler);
			return;
		}
		// Tested before the registry lookup, because textures come from the cache. Without a cache
		// the entry is skipped silently.
		if (entry.type == TextureType)
		{
			if (ITextureCache* textures = handler.GetTextureCache())
				for (ITextureCache::PhysicalTextureRef& texture : textures->LoadSetFolder(entry.name))
					AddTexture(std::move(texture));
			return;
		}
		const std::optional<AssetTypeInfo> info = handler.FindAssetType(entry.type);
		if (!info || !info->folderLister)
		{
			VEK_LOG_ERROR("Asset type '" << entry.type << "' doesn't support folder.");
			return;
		}
		for (const std::string& name : info->folderLister(entry.name))
			LoadOne(entry.type, name, handler);
	}

	void AssetSet::LoadOne(const std::string& type, const std::string& name, AssetHandler& handler)
	{
		if (type == TextureType)
		{
			if (ITextureCache* textures = handler.GetTextureCache())
				AddTexture(textures->LoadSetTexture(name));
			return;
		}
		const std::optional<AssetTypeInfo> info = handler.FindAssetType(type);
		if (!info)
		{
			VEK_LOG_WARNING("Invalid asset type " << type);
			return;
		}
		// The key takes its type from the registry's record, not from the text of the entry.
		std::shared_ptr<Asset> asset = handler.GetOrLoad(AssetKey{info->type, InternStdString(name)});
		if (asset && asset->IsLoaded())
			members_.push_back(std::move(asset));
	}

	void AssetSet::AddTexture(ITextureCache::PhysicalTextureRef texture)
	{
		// Both texture paths end here, so an empty reference is dropped in one place.
		if (texture)
			textures_.insert(std::move(texture));
	}
}
