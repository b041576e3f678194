/*
 * Keeps one shared program per triple of vertex file, fragment file and defines. Get builds a
 * missing program in place, and Purge drops those whose only reference is the cache's own.
 */
#include "OpenGL/Graphics/ShaderCache.h"

#include <boost/container_hash/hash.hpp>

#include <utility>
#include <vector>

namespace vek
{
	ShaderKey::ShaderKey(std::string vertex, std::string fragment, std::string defineText)
		: vertexFile(std::move(vertex)), fragmentFile(std::move(fragment)), defines(std::move(defineText))
	{
		// Hashes the members, because the parameters have already been moved from.
		std::size_t seed = 0;
		boost::hash_combine(seed, boost::hash<std::string>()(vertexFile));
		boost::hash_combine(seed, boost::hash<std::string>()(fragmentFile));
		boost::hash_combine(seed, boost::hash<std::string>()(defines));
		// Cut to 32 bits; keys that collide are still told apart by operator==.
		hash = static_cast<std::uint32_t>(seed);
	}

	ShaderCache::ShaderCache() : entries_(11)
	{
		entries_.max_load_factor(1.0f);
	}

	ShaderCache& ShaderCache::Instance()
	{
		// Never destroyed: a program deleted during static destruction would
		// call OpenGL after the context is gone. Purge runs while it exists.
		static ShaderCache* cache = new ShaderCache;
		return *cache;
	}

	std::shared_ptr<OGLShader> ShaderCache::Get(const std::string& vertexFile, const std::string& fragmentFile,
		const std::string& defines)
	{
		// A new key gets a null entry, which the test below fills.
		std::shared_ptr<OGLShader>& entry = entries_[ShaderKey(vertexFile, fragmentFile, defines)];
		if (!entry)
			entry = std::make_shared<OGLShader>(vertexFile, fragmentFile, defines);
		return entry;
	}

	void ShaderCache::Purge()
	{
		auto& entries = Instance().entries_;
		// Keys are gathered first because erasing inside the range loop would invalidate its
		// iterator.
		std::vector<ShaderKey> unused;
		for (const auto& [key, shader] : entries)
			if (shader.use_count() == 1)
				unused.push_back(key);
		for (const ShaderKey& key : unused)
			entries.erase(key);
	}
}
