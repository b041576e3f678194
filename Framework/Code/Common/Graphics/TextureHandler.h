#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/Mutex.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/SharedByteArray.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"
#include "Common/Thread/WorkQueues.h"
#include "Desktop/Graphics/Texture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	class PhysicalTexture;
	struct TextureDefinition;

	// Textures by name or key, as folder loads and texture lists give them to
	// the caller, who owns the map.
	using TextureMap = std::unordered_map<std::string, Texture>;

	// Key flags of TextureHandler::LoadFolder. Without any, a texture is keyed
	// by its file name without extension.
	inline constexpr std::int32_t LoadFolderFullPath = 0x1;      // the whole name
	inline constexpr std::int32_t LoadFolderKeepExtension = 0x2;  // ".png" stays
	inline constexpr std::int32_t LoadFolderRelativePath = 0x4;   // the path below the folder

	// The name without a ".png" ending in any letter case; a view of the name.
	const_string_range NormalizeTextureName(const_string_range name);

	// The one texture cache and loader: turns texture names into Textures, each
	// loaded at most once while in use, alone from its PNG or as a region of an
	// atlas page, by the rule the texture definitions give its name. Failures
	// never throw: every caller gets a drawable Texture, the error texture when
	// nothing better exists.
	//
	// Any thread may load. The lock guards the loaded tables only and is never
	// held while a file is read, decoded or uploaded: two threads that load one
	// name at once both decode it, and the one that comes second to the table
	// takes the first one's texture. The atlas tables are filled by the
	// constructor and only read afterwards.
	//
	// Texture values of atlas textures name their texture by characters of the
	// atlas map files, which the handler owns: such a name must not be read
	// after the handler is gone (the asset handler destroys it last, at exit).
	class TextureHandler : public ITextureCache
	{
	public:
		// Loads the texture definitions, reads the atlas maps of the atlas
		// folder and loads the error texture ("Textures/error"; the 16 by 16
		// transparent texture when it cannot be read). Ends in FatalError when
		// the definitions cannot be loaded.
		TextureHandler();
		// Textures still held elsewhere stay alive with their holders.
		~TextureHandler() override;
		TextureHandler(const TextureHandler&) = delete;
		TextureHandler& operator=(const TextureHandler&) = delete;

		// Only what is loaded: the error texture and WARNING "Texture '<name>'
		// not loaded." for anything else. Never loads.
		Texture GetTexture(const_string_range name);

		// The texture, loaded now when it is not. A name without a rule, an
		// atlas texture that no atlas map lists or that its page lacks give the
		// error texture with a WARNING; an unreadable PNG gives the transparent
		// texture, kept like a good one. Never empty.
		Texture LoadTexture(const_string_range name);
		Texture LoadTexture(const char* name) { return LoadTexture(const_string_range(name)); }

		Texture GetErrorTexture() const { return errorTexture_; }

		// Loads the texture on the worker queue and then, when callback is set,
		// queues a job on queue that calls it with the texture. Returns at once.
		// Without a worker queue the load runs here. The handler must outlive the
		// jobs.
		void LoadTextureAsync(std::function<void(Texture)> callback, const_string_range name, IWorkQueue& queue);

		// Every PNG of the folder and below it, and every atlas texture that the
		// atlas maps list below the folder (as passed), loaded with LoadTexture
		// and keyed as the flags say; a later name with the same key replaces an
		// earlier one.
		TextureMap LoadFolder(const std::string& folder, std::int32_t flags);

		// The rectangles of a page description (page + ".txt") cut from the
		// page's picture (page + ".png"), which is loaded with the rule's
		// sampling, scale and flags and answers GetTexture of the page itself.
		// With output, the regions go into it by the names the page gives.
		// Without, each region the atlas maps list becomes loaded under its
		// name; a region the maps do not list is skipped with WARNING "Weak
		// texture name not in atlas. <name>".
		void LoadAtlas(TextureMap* output, const std::string& page, const TextureDefinition& rule);

		// A texture list: its first line "atlases:" makes the following lines
		// pages below the list's folder (an extension dropped), whose regions
		// are gathered, an earlier page keeping a name; otherwise every line is a
		// texture path below the folder, loaded alone. Names without a rule get
		// the default rule. A missing list gives an empty map, or FatalError
		// "File missing in bundle: " when packages are mounted.
		TextureMap LoadTextureList(const std::string& path);

		// Drops every physical texture nobody else holds, and the names that
		// pointed at it.
		void Flush() override;
		// Visits every loaded physical texture under the lock; reports nothing.
		void LogTextures() override;

		// The asset sets' way in, which gives the physical textures only: of one
		// texture, or of LoadFolder's files.
		PhysicalTextureRef LoadSetTexture(const std::string& name) override;
		std::vector<PhysicalTextureRef> LoadSetFolder(const std::string& folder) override;

		// How many physical textures the handler keeps loaded.
		std::size_t CountPhysicalTextures();

		// The folder the pages and maps were read from, with its '/'.
		const std::string& GetAtlasFolder() const { return atlasFolder_; }

	private:
		struct TextureEntry
		{
			const_string_range name;
			std::weak_ptr<PhysicalTexture> physical;
			fpRect region;
		};

		struct Tables
		{
			// Every atlas map file, whole: the indexes below view them.
			std::vector<SharedByteArray> atlasMapFiles;
			// Texture name -> page name below the atlas folder.
			HashMapRH<const_string_range, const_string_range> atlasIndex{0.89f, 0};
			// Folder -> every atlas texture below it.
			HashMapRH<const_string_range, std::vector<const_string_range>> folderIndex{1.0f, 11};
			// Every physical texture loaded, by its interned name; guarded by lock_.
			HashMapRH<mapped_const_string_ref, std::shared_ptr<PhysicalTexture>> strong{1.0f, 11};
			// What GetTexture answers; guarded by lock_. Keys view the interned
			// names and the atlas map files.
			HashMapRH<const_string_range, TextureEntry> entries{1.0f, 11};
		};

		void LoadAtlasMaps();
		// Enters one map file's names into the indexes.
		void IndexAtlasMap(const_string_range text);

		// Under the lock: the loaded texture of the normalised name, or empty.
		Texture FindLoaded(const_string_range name);
		Texture LoadSingle(const std::string& name, const TextureDefinition& rule);

		// The listed names and their keys, in listing order.
		std::vector<std::pair<std::string, std::string>> ListFolder(const std::string& folder, std::int32_t flags);

		std::unique_ptr<Tables> tables_;
		Mutex lock_;
		Texture errorTexture_;
		std::string atlasFolder_;
	};
}
