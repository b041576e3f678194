#pragma once

#include "OpenGL/Graphics/OGLShader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace vek
{
	// What a program is cached under: its two files and its defines.
	struct ShaderKey
	{
		ShaderKey(std::string vertex, std::string fragment, std::string defineText);

		std::string vertexFile;
		std::string fragmentFile;
		std::string defines;
		// The three strings' hashes combined in that order, from 0.
		std::uint32_t hash = 0;

		bool operator==(const ShaderKey& other) const
		{
			return vertexFile == other.vertexFile && fragmentFile == other.fragmentFile && defines == other.defines;
		}
	};

	struct ShaderKeyHash
	{
		std::size_t operator()(const ShaderKey& key) const { return key.hash; }
	};

	// The process-wide cache of programs, one per distinct triple; it holds a
	// strong reference to every program it made. Main thread only, no lock.
	class ShaderCache
	{
	public:
		static ShaderCache& Instance();

		// The program of the triple, made on first request (GetShader).
		std::shared_ptr<OGLShader> Get(const std::string& vertexFile, const std::string& fragmentFile,
			const std::string& defines);

		// Destroys the programs that nobody but the cache holds; those still in
		// use by an effect stay. Called at shutdown, and by tests before their
		// OpenGL context goes.
		static void Purge();

		std::size_t Size() const { return entries_.size(); }

	private:
		ShaderCache();

		std::unordered_map<ShaderKey, std::shared_ptr<OGLShader>, ShaderKeyHash> entries_;
	};
}
