#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vek
{
	class Sequence;

	// Makes a sequence from its type name. The ten kinds of the program are in
	// it from its first use; saved games name them, so the names never change.
	// Filled once and then only read; no lock.
	namespace SequenceRegistry
	{
		using CreateFunction = std::function<std::unique_ptr<Sequence>()>;

		// Adds the pair unless the name is taken; false when it was (the first
		// registration stays).
		bool Register(const std::string& name, CreateFunction create);
		// A new sequence of that kind with its typeName set, or null for a name
		// nobody registered.
		std::unique_ptr<Sequence> Create(const std::string& name);
	}
}
