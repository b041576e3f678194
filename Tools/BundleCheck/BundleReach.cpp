/*
 * Works out which kinds and records nothing in the bundle's data uses, and prints them in groups.
 * FindUnreached gathers what the name uses and the entity and behavior tables hold, then lists the
 * registered names left over. Definition records need a walk over a graph of names instead, since
 * a record named only by unreached records is unreached too. The definition tables have to be
 * loaded before, because they are read directly here.
 */
#include "BundleReach.h"

#include "BundleCheckResolvers.h"

#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Definitions/DoorComponentDefinition.h"
#include "Game/Definitions/InteractableComponentDefinition.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Script/GameScriptNodeNames.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace vek
{
	namespace
	{
		using Action = InteractableComponentDefinition::InteractableAction;

		// What the data holds that starts a sequence.
		struct Used
		{
			std::set<std::string> components;
			// Filled from the name uses, while the other members come from the entity table.
			std::set<std::string> scriptNodes;
			std::set<Action> actions;
			// A door that walks the player out of it on arrival.
			bool exitWalk = false;
		};

		// Every sequence kind of the registry with what starts it. The code
		// starts a player's death on its own; nothing starts "wait" yet.
		struct SequenceStarter
		{
			const char* kind;
			// A plain function pointer, so a starter captures nothing and judges by the Used it is
			// given.
			bool (*started)(const Used& used);
		};
		const SequenceStarter SequenceStarters[] = {
			{"Death", [](const Used&) { return true; }},
			{"EndGame", [](const Used& u) { return u.scriptNodes.count("EndGame") != 0; }},
			// A door script, a door to walk through and the teleporter's map.
			{"enter_door",
				[](const Used& u) {
					return u.scriptNodes.count("Door") || u.actions.count(Action::Door) ||
						u.actions.count(Action::Teleport);
				}},
			{"exit_door", [](const Used& u) { return u.exitWalk; }},
			{"conversation",
				[](const Used& u) {
					return u.scriptNodes.count("Conversation") || u.scriptNodes.count("BuddyConversation") ||
						u.actions.count(Action::Conversation) || u.actions.count(Action::Workbench);
				}},
			{"gain_ability", [](const Used& u) { return u.actions.count(Action::Upgradepodium) != 0; }},
			{"SteamPack", [](const Used& u) { return u.scriptNodes.count("AutoSteampack") != 0; }},
			{"zevivav_teleport", [](const Used& u) { return u.actions.count(Action::ZevivavTeleport) != 0; }},
			{"wait", [](const Used&) { return false; }},
			// The player walks up to a speaker, a podium and the teleporter.
			{"WalkTo",
				[](const Used& u) {
					return u.actions.count(Action::Conversation) || u.actions.count(Action::Upgradepodium) ||
						u.actions.count(Action::ZevivavTeleport);
				}},
		};

		// Keeps the order of the names. Each is converted to std::string for the lookup, so the
		// list may hold another string type than the set.
		template<class Names, class Set>
		std::vector<std::string> Missing(const Names& names, const Set& used)
		{
			std::vector<std::string> missing;
			for (const auto& name : names)
				if (!used.count(std::string(name)))
					missing.emplace_back(name);
			return missing;
		}

		// The record "default" that a table falls back on, reached by every
		// lookup that finds nothing else.
		bool IsFallback(const DefinitionBase& record)
		{
			return std::string_view(record.name.c_str()) == "default";
		}

		// The record a use is given in: "<file>: <item> '<name>'...".
		std::pair<std::string, std::string> RecordOf(const std::string& where)
		{
			// For "a.xml: Quest 'q1'" the colon is at 5, the space before the quote at 12 and the
			// closing quote at 16, which gives "Quest" (5 characters from 7) and "q1" (2
			// characters from 14).
			const std::size_t colon = where.find(": ");
			// The empty pair matches no table's item element, so the caller takes such a use as a
			// root.
			if (colon == std::string::npos)
				return {};
			const std::size_t quote = where.find(" '", colon + 2);
			// A missing opening quote passes its npos on, so the one test below covers both
			// quotes.
			const std::size_t end = quote == std::string::npos ? quote : where.find('\'', quote + 2);
			if (end == std::string::npos)
				return {};
			return {where.substr(colon + 2, quote - colon - 2), where.substr(quote + 2, end - quote - 2)};
		}

		// The records that names point into which nothing reaches from the
		// roots: the levels, the outsets and every name given outside a record
		// of those tables (patch entities, the level graph, the code, the
		// settings records).
		std::vector<std::string> UnreachedRecords(const std::vector<NameUse>& uses)
		{
			using Key = std::pair<std::string, std::string>;  // item element, name
			// The pointers lead into the vector below, which must not grow or move once they are
			// taken.
			std::map<std::string, const RecordTable*> byKind, byItem;
			const std::vector<RecordTable> tables = FindRecordTables();
			for (const RecordTable& table : tables)
			{
				byKind.emplace(table.kind, &table);
				byItem.emplace(table.item, &table);
			}
			std::map<Key, std::vector<Key>> edges;
			std::deque<Key> queue;
			std::set<std::string> named;
			for (const NameUse& use : uses)
			{
				const auto target = byKind.find(use.kind);
				if (target == byKind.end())
					continue;
				// Notes that something points into this kind at all; kinds without such a use are
				// left out of the result.
				named.insert(use.kind);
				const Key to{target->second->item, use.name};
				const Key from = RecordOf(use.where);
				// A use inside a table's record counts only once that record is reached, so it
				// becomes an edge. Any other use starts the walk.
				if (byItem.count(from.first))
					edges[from].push_back(to);
				else
					queue.push_back(to);
			}
			// Levels and outsets are roots whether or not a use names them; a kind without a
			// registered table adds none.
			for (const char* root : {"level", "outset"})
				if (const DefinitionTableBase* table = byKind.at(root)->table)
					for (const auto& record : table->GetRecords())
						queue.push_back({byKind.at(root)->item, record->name.c_str()});
			std::set<Key> reached;
			while (!queue.empty())
			{
				const Key key = queue.front();
				queue.pop_front();
				// Skipping keys already reached ends the walk when records name each other in a
				// circle. Names without a record may enter the set too, which does no harm, as
				// only existing records are looked up in it.
				if (!reached.insert(key).second)
					continue;
				for (const Key& next : edges[key])
					queue.push_back(next);
			}
			std::vector<std::string> unreached;
			// Keeps a table shared by two kinds from being listed twice. Its insert stands last in
			// the condition, so a kind skipped for another reason does not mark the table.
			std::set<const DefinitionTableBase*> listed;
			for (const RecordTable& table : tables)
			{
				// The cues have a group of their own; a table that no name points
				// into is read whole by the code, and so are the achievements and
				// their counters, which the achievement system keeps every one of.
				if (!table.table || table.kind == "sound cue" || table.kind == "achievement" ||
					table.kind == "counter" || !named.count(table.kind) || !listed.insert(table.table).second)
					continue;
				for (const auto& record : table.table->GetRecords())
					if (!IsFallback(*record) && !reached.count({table.item, record->name.c_str()}))
						unreached.push_back(table.kind + " '" + record->name.c_str() + "'");
			}
			return unreached;
		}
	}

	std::vector<ReachGroup> FindUnreached(const std::vector<NameUse>& uses)
	{
		Used used;
		for (const NameUse& use : uses)
			if (use.kind == "script node")
				used.scriptNodes.insert(use.name);

		// Indexed by component type; at() throws on a type outside the registered range.
		std::vector<bool> carried(static_cast<std::size_t>(ECComponentType::GetTypeCount()), false);
		for (const auto& record : DefinitionTable<EntityDefinition>::Instance().GetRecords())
			for (const ComponentRecord& component : static_cast<const EntityDefinition&>(*record).records)
			{
				carried.at(static_cast<std::size_t>(component.type)) = true;
				if (component.type == InteractableComponent::ComponentTypeIndex && component.definition)
					used.actions.insert(
						static_cast<const InteractableComponentDefinition&>(*component.definition).action);
				// One door with a walk time above zero is enough, and later doors cannot clear the
				// flag.
				if (component.type == DoorComponent::ComponentTypeIndex && component.definition)
					used.exitWalk = used.exitWalk ||
						static_cast<const DoorComponentDefinition&>(*component.definition).exitWalkTime > 0.0f;
			}
		std::vector<std::string> types;
		for (int32_t type = 0; type < ECComponentType::GetTypeCount(); ++type)
		{
			const std::string name = ECComponentType::GetType(type).name.c_str();
			if (carried[static_cast<std::size_t>(type)])
				used.components.insert(name);
			types.push_back(name);
		}

		std::vector<bool> held(BehaviorNodeKindCount, false);
		for (const auto& record : DefinitionTable<BehaviorDefinition>::Instance().GetRecords())
			for (const BehaviorProgram& program : static_cast<const BehaviorDefinition&>(*record).programSet.programs)
				for (const BehaviorNode& node : program.nodes)
				{
					// A node's kind is the value in the program's data at the node's offset.
					// Values past the last known kind are ignored.
					const std::size_t kind = program.data.at(static_cast<std::size_t>(node.dataOffset));
					if (kind < held.size())
						held[kind] = true;
				}
		std::vector<std::string> kinds;
		// Must come before the names are read from the registry below.
		RegisterBehaviorNodeKinds();
		const BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
		for (int32_t kind = 0; kind < BehaviorNodeKindCount; ++kind)
			if (!held[static_cast<std::size_t>(kind)])
				kinds.emplace_back(registry.Get(kind).name);

		std::vector<std::string> frameworkNodes;
		RegisterFrameworkScriptNodes();
		// Names that are also in the game's list are left to that group, so none is reported in
		// both.
		for (const std::string& name : RegisteredScriptNodeNames())
			if (std::find(GameScriptNodeNames.begin(), GameScriptNodeNames.end(), name) == GameScriptNodeNames.end())
				frameworkNodes.push_back(name);

		std::vector<std::string> sequences;
		// Runs after the entity loop, since the starters read the actions and the exit walk
		// collected there.
		for (const SequenceStarter& starter : SequenceStarters)
			if (!starter.started(used))
				sequences.push_back(starter.kind);

		// Any use counts here, even one in a record that is itself unreached, unlike in the walk
		// over the definition records.
		std::set<std::string> namedCues;
		for (const NameUse& use : uses)
			if (use.kind == "sound cue")
				namedCues.insert(use.name);
		std::vector<std::string> cues;
		for (const RecordTable& table : FindRecordTables())
			if (table.kind == "sound cue" && table.table)
				for (const auto& record : table.table->GetRecords())
					if (!IsFallback(*record) && !namedCues.count(record->name.c_str()))
						cues.push_back(record->name.c_str());

		// A group with nothing to report stays in, with an empty list.
		return {
			{"component types no entity definition carries", Missing(types, used.components)},
			{"behaviour node kinds no behaviour holds", kinds},
			{"game script node kinds no level's script holds", Missing(GameScriptNodeNames, used.scriptNodes)},
			{"framework script node kinds no level's script holds", Missing(frameworkNodes, used.scriptNodes)},
			{"sequence kinds nothing in the data starts", sequences},
			{"sound cues nothing names", cues},
			{"definition records nothing reaches", UnreachedRecords(uses)},
		};
	}

	void ReportReach(const std::vector<ReachGroup>& groups, std::ostream& out)
	{
		for (const ReachGroup& group : groups)
		{
			// An empty group still prints its title, followed by "(0):".
			out << group.title << " (" << group.names.size() << "):\n";
			for (const std::string& name : group.names)
				out << "  " << name << '\n';
		}
	}
}
