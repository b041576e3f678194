/*
 * Turns texture names into cached textures and loads on demand those that are missing. LoadTexture
 * strips the ".png" ending, asks the loaded tables, then the texture rules, and ends in LoadSingle
 * for a file of its own or in LoadAtlas for a region of a page. The strong table keeps physical
 * textures alive, while the entries by name hold weak references only, so an unused texture stays
 * until Flush drops it. LoadSingle decodes outside the lock and lets the strong table settle which
 * copy wins when two threads load one name.
 */
#include "Common/Graphics/TextureHandler.h"

#include "Common/Graphics/TextureAtlas.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/Timer.h"
#include "Common/Thread/Thread.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Posix/Engine/FileHandler.h"

#include <cctype>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr const char* ErrorTextureName = "Textures/error";

		bool IsSeparator(char c) { return c == '/' || c == '\\'; }

		// The key of a listed name as LoadFolder's flags ask.
		std::string FolderKey(const std::string& name, const std::string& folder, std::int32_t flags)
		{
			// For the folder "Textures/UI/" and the name "Textures/UI/Icons/sword.png" the key is
			// "Textures/UI/Icons/sword" with LoadFolderFullPath, "Icons/sword" with
			// LoadFolderRelativePath and "sword" with neither; the full path wins if both are set.
			std::string key;
			if ((flags & LoadFolderFullPath) != 0)
			{
				key = name;
			}
			else if ((flags & LoadFolderRelativePath) != 0)
			{
				// The folder as the listing wrote it: without its trailing
				// separators, and followed by one separator unless it is empty.
				std::size_t length = folder.size();
				while (length > 0 && IsSeparator(folder[length - 1]))
					--length;
				std::size_t skip = length == 0 ? 0 : length + 1;
				// A name that does not begin with the folder, or ends where the folder does, keeps
				// its whole text; the size test also keeps substr from throwing.
				if (name.compare(0, length, folder, 0, length) != 0 || skip > name.size())
					skip = 0;
				key = name.substr(skip);
			}
			else
			{
				key = GetFileName(const_string_range(name)).ToStdString();
			}
			if ((flags & LoadFolderKeepExtension) == 0)
				RemoveExtension(key);
			return key;
		}

		bool WarnsOnMainThread(std::int32_t mode) { return AssetLoadWarningMode.load() == mode && Thread::IsMainThread(); }
	}

	const_string_range NormalizeTextureName(const_string_range name)
	{
		static constexpr char Ending[] = ".png";
		if (name.size() < 4)
			return name;
		// "UI/Sword.PNG" has 12 characters, so the comparison starts at 8 and "UI/Sword" is left.
		const std::uint32_t start = name.size() - 4;
		for (std::uint32_t i = 0; i < 4; ++i)
		{
			if (std::tolower(static_cast<unsigned char>(name[start + i])) != Ending[i])
				return name;
		}
		return name.substr(0, start);
	}

	TextureHandler::TextureHandler() : tables_(std::make_unique<Tables>()), atlasFolder_(vek::GetAtlasFolder())
	{
		ProfileTimer timer("Initialize TextureHandler");
		TextureDefinitions::Load();
		LoadAtlasMaps();

		TextureSampling sampling;
		sampling.filter = 0;
		// The error texture is held by this member and not entered in the tables here, so Flush
		// does not drop it.
		errorTexture_ = Texture(PhysicalTexture::LoadFromFile(sampling, ErrorTextureName, 1.0f, 0));
	}

	TextureHandler::~TextureHandler()
	{
		errorTexture_ = Texture();
		tables_.reset();
	}

	Texture TextureHandler::FindLoaded(const_string_range name)
	{
		Mutex::ScopedLock hold(lock_);
		const auto found = tables_->entries.find(name);
		if (found == tables_->entries.end())
			return Texture();
		// An entry can outlive its texture; a failed lock() then counts as not loaded. Taking the
		// reference under lock_ is what lets Flush rely on a use count of 1.
		std::shared_ptr<PhysicalTexture> physical = found->second.physical.lock();
		if (!physical)
			return Texture();
		return Texture(std::move(physical), found->second.region, found->second.name);
	}

	Texture TextureHandler::GetTexture(const_string_range name)
	{
		Texture loaded = FindLoaded(NormalizeTextureName(name));
		if (!loaded.IsEmpty())
			return loaded;
		VEK_LOG_WARNING("Texture '" << name << "' not loaded.");
		return errorTexture_;
	}

	Texture TextureHandler::LoadTexture(const_string_range name)
	{
		// Mode 2 warns on each main-thread call, even when the texture is already loaded; mode 1,
		// further down, warns only once a rule is found and a load is due.
		if (WarnsOnMainThread(2))
			VEK_LOG_WARNING("Loading texture " << name << " on main thread.");

		const const_string_range normalized = NormalizeTextureName(name);
		Texture loaded = FindLoaded(normalized);
		if (!loaded.IsEmpty())
			return loaded;

		const TextureDefinition* rule = TextureDefinitions::Find(normalized);
		if (rule == nullptr)
		{
			VEK_LOG_WARNING("Texture is missing definition (textures.xml): '" << name << "'.");
			return errorTexture_;
		}
		if (WarnsOnMainThread(1))
			VEK_LOG_WARNING("Loading texture " << name << " on main thread.");

		if (!rule->atlas)
			return LoadSingle(normalized.ToStdString(), *rule);

		const auto page = tables_->atlasIndex.find(normalized);
		if (page == tables_->atlasIndex.end())
		{
			VEK_LOG_WARNING("Could not load texture " << name << ".");
			return errorTexture_;
		}
		// Loading the page enters its listed regions by name, so GetTexture can then answer; if
		// the page lacks this one, the result is the error texture.
		LoadAtlas(nullptr, atlasFolder_ + page->second.ToStdString(), *rule);
		return GetTexture(name);
	}

	Texture TextureHandler::LoadSingle(const std::string& name, const TextureDefinition& rule)
	{
		std::shared_ptr<PhysicalTexture> fresh = PhysicalTexture::LoadFromFile(rule.sampling, name,
			rule.scale * TextureResolutionScale, static_cast<std::int32_t>(rule.flags));
		// The entries only view their key, and the texture's own name goes with the texture, which
		// Flush frees before it erases the entry. The key therefore views the interned name.
		const mapped_const_string_ref key = InternStdString(fresh->name);

		std::shared_ptr<PhysicalTexture> inUse;
		{
			Mutex::ScopedLock hold(lock_);
			const auto [where, inserted] = tables_->strong.Insert(key, fresh);
			inUse = where->second;
			if (inserted)
			{
				const const_string_range entryName(key.c_str(), key.size());
				tables_->entries[entryName] =
					TextureEntry{entryName, fresh, fpRect{0.0f, 0.0f, fresh->size.x, fresh->size.y}};
			}
		}
		// A texture another thread entered meanwhile is the one in use; ours goes
		// here, outside the lock.
		fresh.reset();
		return Texture(std::move(inUse));
	}

	void TextureHandler::LoadTextureAsync(std::function<void(Texture)> callback, const_string_range name,
		IWorkQueue& queue)
	{
		IWorkQueue* completion = &queue;
		// The job owns a copy of the name, since the caller's view may be gone when it runs, but
		// it holds the queue by pointer, so the queue must outlive the job.
		auto job = [this, callback = std::move(callback), name = name.ToStdString(), completion] {
			Texture texture = LoadTexture(const_string_range(name));
			if (callback)
				completion->Enqueue([callback, texture] { callback(texture); });
		};
		if (ThreadedWorkQueue* worker = WorkQueues::GetThreadedQueue())
			worker->Enqueue(job);
		else
			job();
	}

	std::vector<std::pair<std::string, std::string>> TextureHandler::ListFolder(const std::string& folder,
		std::int32_t flags)
	{
		std::vector<std::string> names;
		FileHandler::FindFiles(FileHandler::RootPath::Bundle, names, const_string_range(folder), "*.png", false);
		// Atlas names follow the files, so in LoadFolder an atlas texture replaces a file with the
		// same key. The lookup takes the folder text as passed: "UI" and "UI/" are different keys.
		const auto atlasNames = tables_->folderIndex.find(const_string_range(folder));
		if (atlasNames != tables_->folderIndex.end())
		{
			for (const const_string_range& name : atlasNames->second)
				names.push_back(name.ToStdString());
		}

		std::vector<std::pair<std::string, std::string>> listed;
		listed.reserve(names.size());
		for (std::string& name : names)
		{
			std::string key = FolderKey(name, folder, flags);
			listed.emplace_back(std::move(name), std::move(key));
		}
		return listed;
	}

	TextureMap TextureHandler::LoadFolder(const std::string& folder, std::int32_t flags)
	{
		TextureMap textures(11);
		for (const auto& [name, key] : ListFolder(folder, flags))
			textures[key] = LoadTexture(const_string_range(name));
		return textures;
	}

	std::vector<ITextureCache::PhysicalTextureRef> TextureHandler::LoadSetFolder(const std::string& folder)
	{
		std::vector<PhysicalTextureRef> textures;
		// A name that fails to load still adds an element, so the result has one for each listed
		// name, in listing order.
		for (const auto& entry : ListFolder(folder, LoadFolderFullPath))
			textures.push_back(LoadTexture(const_string_range(entry.first)).physical);
		return textures;
	}

	ITextureCache::PhysicalTextureRef TextureHandler::LoadSetTexture(const std::string& name)
	{
		return LoadTexture(const_string_range(name)).physical;
	}

	void TextureHandler::Flush()
	{
		// Released outside the lock: the last release deletes the OpenGL texture
		// or queues its delete.
		std::vector<std::shared_ptr<PhysicalTexture>> dropped;
		{
			Mutex::ScopedLock hold(lock_);
			auto& strong = tables_->strong;
			for (auto it = strong.begin(); it != strong.end();)
			{
				// Nobody else can take a new hold meanwhile: every other way to the
				// texture goes through the entries, under this lock.
				if (it->second.use_count() == 1)
				{
					dropped.push_back(std::move(it->second));
					it = strong.erase(it);
				}
				else
				{
					++it;
				}
			}
		}
		// The weak references expire only once these last owners are gone, so the entries are
		// swept after this, under a new hold of the lock.
		dropped.clear();

		Mutex::ScopedLock hold(lock_);
		auto& entries = tables_->entries;
		for (auto it = entries.begin(); it != entries.end();)
		{
			if (it->second.physical.expired())
				it = entries.erase(it);
			else
				++it;
		}
	}

	void TextureHandler::LogTextures()
	{
		// Nothing per texture is worth a line on this platform; the walk under
		// the lock stays, so that the listing sees one consistent table.
		Mutex::ScopedLock hold(lock_);
		for (const auto& entry : tables_->strong)
			static_cast<void>(entry);
	}

	std::size_t TextureHandler::CountPhysicalTextures()
	{
		Mutex::ScopedLock hold(lock_);
		return tables_->strong.size();
	}
}
