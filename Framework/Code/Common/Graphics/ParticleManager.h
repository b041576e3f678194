#pragma once

#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/ParticleEffect.h"

#include <memory>
#include <string>

namespace vek
{
	class AssetHandler;

	// How game code makes particle effects by name: one shared table of a set
	// of effect files, reached through the asset cache. Effects it made refer
	// into that table and must be dropped before the last holder of the table
	// goes. Main thread only, apart from the construction, which loads the
	// table on the calling thread.
	class ParticleManager
	{
	public:
		// Every manager of the program is made for this set, so all share one
		// table.
		static constexpr const char* DefaultSetName = "Effects/*.pe";

		ParticleManager(AssetHandler& assets, std::string setName);

		// Takes the table of the set name from the cache, loading it on first use.
		void LoadDefinitions();

		// A new effect with a shared state of its own; empty, with the WARNING
		// "Missing particle effect: <name>", when the table does not hold the name.
		std::shared_ptr<ParticleEffect> CreateEffect(const std::string& name) const;
		// The same by a pooled name, which the game's definitions hold: no
		// string is made for the look-up.
		std::shared_ptr<ParticleEffect> CreateEffect(mapped_const_string_ref name) const;

		const std::shared_ptr<ParticleDefinitionTable>& GetTable() const { return table_; }
		const std::string& GetSetName() const { return setName_; }

	private:
		AssetHandler& assets_;
		std::string setName_;
		std::shared_ptr<ParticleDefinitionTable> table_;
	};
}
