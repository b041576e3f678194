#pragma once

#include <string>

namespace vek
{
	// Where Format::FromLine finds the localised line of a key. The framework
	// only asks; the localisation handler owns the lines, implements this and
	// installs itself once it exists, so the foundation needn't know how
	// languages are loaded.
	class ILineLookup
	{
	public:
		virtual ~ILineLookup() = default;

		// The line of the key, or null when there is none (also when no language
		// is loaded). Called without a lock: lines are loaded before any text is
		// formatted, and the pointer must stay valid until the next load.
		virtual const std::string* FindLine(const char* key) const = 0;
	};

	// Installs the lookup (null removes it). The owner removes it before it is
	// destroyed.
	void SetLineLookup(const ILineLookup* lookup);
	// The installed lookup, or null: then every key counts as missing.
	const ILineLookup* GetLineLookup();
}
