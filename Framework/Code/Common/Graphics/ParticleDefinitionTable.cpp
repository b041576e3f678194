/*
 * Loads a set of effect files into one map of records by name, together with the textures of their
 * folder. Load expands the asset's name into a file list, parses each file into the map and
 * fetches the textures once; ReloadIfChanged runs the same Load over the existing records. Records
 * are overwritten in place and not erased, because running effects refer to them.
 */
#include "Common/Graphics/ParticleDefinitionTable.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/StringTools.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <stdexcept>

namespace vek
{
	namespace
	{
		// The part of the name before its last separator; npos when it has none.
		std::size_t LastSeparator(const std::string& name) { return name.find_last_of("/\\"); }

		// "Effects/Fire.pe" gives "Effects"; a name without a separator gives an empty folder.
		std::string FolderOf(const std::string& name)
		{
			const std::size_t separator = LastSeparator(name);
			return separator == std::string::npos ? std::string() : name.substr(0, separator);
		}
	}

	void RegisterParticleDefinitionTableAssetType(AssetHandler& handler)
	{
		handler.RegisterAssetType<ParticleDefinitionTable>("ParticleDefinitionTable");
	}

	ParticleDefinitionTable::ParticleDefinitionTable() : definitions_(11) { definitions_.max_load_factor(1.0f); }

	ParticleDefinitionTable::~ParticleDefinitionTable() = default;

	std::vector<std::string> ParticleDefinitionTable::ListFiles(const std::string& setName)
	{
		std::vector<std::string> files;
		const std::string folder = FolderOf(setName);
		const std::size_t separator = LastSeparator(setName);
		const std::string fileName = separator == std::string::npos ? setName : setName.substr(separator + 1);
		if (setName.find('*') != std::string::npos)
		{
			FileHandler::FindFiles(FileHandler::RootPath::Bundle, files, const_string_range(folder), fileName.c_str(),
				true);
			// Later files win when effect names repeat, so the order must not depend on how
			// FindFiles happens to list them.
			std::sort(files.begin(), files.end());
			return files;
		}
		// The plain file goes first so that its variants can override it: "Effects/Fire.pe" is
		// followed by the matches of "Fire_*.pe" in the same folder.
		files.push_back(setName);
		const const_string_range range(setName);
		const std::string pattern =
			GetBaseName(range).ToStdString() + "_*." + GetExtension(range).ToStdString();
		FileHandler::FindFiles(FileHandler::RootPath::Bundle, files, const_string_range(folder), pattern.c_str(), true);
		return files;
	}

	void ParticleDefinitionTable::Load(AssetHandler& handler)
	{
		SetLoadState(StateLoading);
		const std::string name = GetName().c_str();
		// The context outlives each document, and its map still views the last one parsed. That
		// holds because Parse clears the map before it looks up a parameter.
		ParticleParseContext context;
		try
		{
			for (const std::string& file : ListFiles(name))
			{
				XmlDocument document(file);
				const pugi::xml_node top = document.GetDocument();
				std::size_t elements = 0;
				for (const pugi::xml_node element : top.children())
					elements += element.type() == pugi::node_element ? 1 : 0;
				// An upper bound, since effects of equal name share a record. Rehashing an
				// unordered_map leaves references to its elements valid.
				definitions_.reserve(definitions_.size() + elements);
				ParseParticleEffects(top, context, [this](mapped_const_string_ref key) -> ParticleDefinition& {
					return definitions_[key];
				});
			}
		}
		catch (const std::runtime_error&)
		{
			// A table that stopped half way is not loading any more: say so, so
			// that nobody waits for it, and let the caller report the error.
			SetLoadState(StateFailed);
			throw;
		}

		if (!textureSet_)
		{
			auto* textures = dynamic_cast<TextureHandler*>(handler.GetTextureCache());
			// If the cache is not a TextureHandler the set becomes an empty map rather than null,
			// and later loads keep that one.
			textureSet_ = std::make_shared<TextureSet>(
				textures ? textures->LoadFolder(FolderOf(name), LoadFolderRelativePath) : TextureSet());
		}
		SetLoadState(StateLoaded);
	}

	bool ParticleDefinitionTable::ReloadIfChanged(AssetHandler& handler, const ChangedFileSet& changes)
	{
		const std::string name = GetName().c_str();
		const const_string_range extension = GetExtension(const_string_range(name));
		// The test is given extensions without a folder, so a changed png outside the set's folder
		// also causes a full load.
		if (!ContainsExtension(changes, extension) && !ContainsExtension(changes, const_string_range("png")))
			return false;
		SetLoadState(StateReset);
		Load(handler);
		return true;
	}

	const ParticleDefinition* ParticleDefinitionTable::Find(mapped_const_string_ref name) const
	{
		const auto found = definitions_.find(name);
		return found == definitions_.end() ? nullptr : &found->second;
	}

	const ParticleDefinition* ParticleDefinitionTable::Find(const std::string& name) const
	{
		return name.empty() ? nullptr : Find(InternString(name.c_str()));
	}
}
