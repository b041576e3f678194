#pragma once

#include "Common/Engine/Asset.h"
#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/StringPool.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	// The textures of an effect folder, keyed by their path below the folder
	// without the extension.
	using TextureSet = TextureMap;

	// The particle effect records of a set of effect files ("Effects/*.pe"),
	// by name, with the textures of the files' folder. One cached asset per set
	// name, so every manager made for the same set shares it.
	//
	// Load fails as the effect reader does: a missing required element throws
	// std::runtime_error "Missing node: " with its path; the records read so far
	// stay and the load state becomes StateFailed. An unreadable or malformed
	// file is fatal in the XML reader.
	class ParticleDefinitionTable : public Asset
	{
	public:
		using Definitions = std::unordered_map<mapped_const_string_ref, ParticleDefinition, MappedStringHash>;

		ParticleDefinitionTable();
		~ParticleDefinitionTable() override;

		// Reads every file of the set in order, each effect parsed over the
		// record of its name, so that a later file's effect of the same name
		// wins. The textures are loaded on the first load only; later loads keep
		// the map the running effects already point into.
		void Load(AssetHandler& handler) override;
		// Loads again when an effect file or a texture changed; false otherwise.
		bool ReloadIfChanged(AssetHandler& handler, const ChangedFileSet& changes);
		void Reload(AssetHandler& handler, const ChangedFileSet& changes) override { ReloadIfChanged(handler, changes); }

		// The top-level record of the name, or null; child records are not
		// entered.
		const ParticleDefinition* Find(mapped_const_string_ref name) const;
		const ParticleDefinition* Find(const std::string& name) const;

		const Definitions& GetDefinitions() const { return definitions_; }
		// Null until the first load finished.
		const std::shared_ptr<TextureSet>& GetTextureSet() const { return textureSet_; }

		// The files the set name stands for, in reading order: for a wildcard
		// every match in its folder sorted by path; for a plain name the name
		// itself and then the files "<base>_*.<extension>" beside it.
		static std::vector<std::string> ListFiles(const std::string& setName);

	private:
		// Records never move once inserted: running effects refer to them.
		Definitions definitions_;
		std::shared_ptr<TextureSet> textureSet_;
	};

	void RegisterParticleDefinitionTableAssetType(AssetHandler& handler);
}
