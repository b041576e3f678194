#pragma once

#include "Game/World/Patchset.h"
#include "NameUse.h"

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vek
{
	class AssetHandler;

	// Checks the names a bundle gives against what the bundle holds: it mounts
	// the bundle, numbers the component types and loads every definition table
	// as the program does (groups 0 to 4), recording what the load logs; then it
	// lists each name given by a definition file, a level record, a patch
	// entity or property, a tileset, the level graph and the code, with its
	// kind, and asks the kind's resolver whether it is there.
	//
	// The tables are program-wide, so one process checks one bundle.
	class BundleCheck
	{
	public:
		// Says whether the name is there: empty when it is, else what is wrong
		// ("not found", "not found in ja").
		using Resolver = std::function<std::string(const std::string& name)>;

		BundleCheck();
		~BundleCheck();
		BundleCheck(const BundleCheck&) = delete;
		BundleCheck& operator=(const BundleCheck&) = delete;

		// Mounts and loads the bundle, gathers its names and unsafe values, and
		// resolves every name by the resolvers of RegisterBundleResolvers. Nothing
		// thrown leaves: a load that fails is a problem line.
		void Load(const std::string& bundlePath);

		// How RegisterBundleResolvers gives a kind its resolver; a later one
		// replaces an earlier one.
		void SetResolver(const std::string& kind, Resolver resolver);
		bool HasResolver(const std::string& kind) const { return resolvers_.count(kind) != 0; }

		void AddUse(NameUse use) { uses_.push_back(std::move(use)); }
		const std::vector<NameUse>& GetUses() const { return uses_; }
		// Every WARNING or worse that the load logged, and each unsafe value.
		const std::vector<std::string>& GetProblems() const { return problems_; }

		// The asset handler the check loads the level graph and tilesets with.
		AssetHandler& GetAssets() { return *assets_; }

		// Asks each name's resolver, under the check's log, so that what a
		// resolver logs is a problem too. Load does it once its resolvers are set;
		// call it again after setting another.
		void Resolve();

		// Writes, with list, each name and its kind first; then the problems,
		// "<where>: <kind> '<name>' not found" for each miss, and "not checked
		// yet: <kind> (<count>)" for each kind without resolver. Returns the
		// program's status: 1 on a problem or a miss, else 0.
		int Report(std::ostream& out, bool list) const;

	private:
		class ProblemLog;

		void CollectDefinitionFiles();
		// Each effect name the shared effect table is given more than once.
		void CollectEffectNames();
		void CollectLevels();
		// Each outset's entrance, as "<level>/<entrance>".
		void CollectOutsets();
		void CollectPatch(const std::string& patchset, const std::string& patch);
		// What a level script's nodes name by their properties.
		void CollectScriptProperties(const Patchset::ScriptEntity& script, const std::string& where);
		// The level and door a door's properties lead to.
		void CollectDestination(const PropertyMap& properties, const std::string& where);
		// The markers a level's Priest needs, for each Priest the patch places.
		void CollectSafeSpots(const std::string& level, const std::string& patchset, const std::string& patch);
		void CollectLevelGraph();

		std::vector<std::string> problems_;
		std::unique_ptr<ProblemLog> log_;
		std::unique_ptr<AssetHandler> assets_;
		std::map<std::string, Resolver> resolvers_;
		std::vector<NameUse> uses_;
		std::vector<std::string> misses_;
		std::map<std::string, int> unchecked_;
		std::string saveFolder_;
	};

	// The program: "vek_bundle_check [--list] [--reach] <bundle>"; --reach
	// first prints what the bundle never uses (BundleReach.h). Returns its
	// status (2 for a wrong command line).
	int RunBundleCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
}
