/*
 * Loads a bundle's definition tables, walks its records for names that point at other content, and
 * reports the names that lead nowhere. Control runs through Load: the collectors append to uses_,
 * the resolvers are registered, and Resolve turns uses_ into misses_ and unchecked_. Warnings
 * logged on the way land in problems_ through ProblemLog, beside those the collectors add
 * themselves. Collectors that read definition tables need those tables loaded first, and Resolve
 * needs both the uses and the resolvers in place. Report then prints the lists and derives the
 * exit status from problems_ and misses_.
 */
#include "BundleCheck.h"

#include "BundleCheckResolvers.h"
#include "BundleReach.h"
#include "CharacterNames.h"
#include "CodeNames.h"
#include "NameRules.h"

#include "Common/Definitions/DefinitionTables.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Shared/Data/DefinitionFiles.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Thread/Thread.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Simulators/Combat/BossSimulatorParts.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/PatchHandler.h"
#include "Game/World/Patchset.h"
#include "Game/World/Tileset.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Posix/System/LocalTime.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace vek
{
	// The check's log: nothing on standard error, every WARNING or worse kept.
	class BundleCheck::ProblemLog
	{
		public:
	public:
		// The sink keeps a reference to the vector, so the vector must outlive this object.
		// BundleCheck sees to that by declaring problems_ before log_.
		explicit ProblemLog(std::vector<std::string>& problems) : handler_(new LogHandler(&GetSystemTimeAsFileTime, false))
		{
			LogHandler::SetInstance(handler_);
			handler_->AddSink(
				[&problems](const std::string& line, const LogHandler::LevelType&) {
					std::string text = line;
					// Report ends each problem with its own newline, so the line ends of the log
					// are cut here: "text\r\n" is stored as "text".
					while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
						text.pop_back();
					problems.push_back(text);
				},
				"%5%: %1%", LogHandler::AllChannels, LogHandler::LevelWarning);
		}
		// The instance is unset before the handler is deleted, so that nobody can fetch a pointer
		// to a dead handler.
		~ProblemLog()
		{
			LogHandler::SetInstance(nullptr);
			delete static_cast<AbstractSingleton<LogHandler>*>(handler_);
		}
		// The object owns handler_ through a plain pointer; a copy would delete it a second time.
		ProblemLog(const ProblemLog&) = delete;
		ProblemLog& operator=(const ProblemLog&) = delete;

	private:
		LogHandler* handler_;
	};

	// Members are built in the order the class declares them: problems_, then log_, then assets_.
	// The log is therefore installed before the asset handler exists, and warnings from its
	// construction are kept as well.
	BundleCheck::BundleCheck() : log_(std::make_unique<ProblemLog>(problems_)), assets_(std::make_unique<AssetHandler>())
	{
		RegisterWorldAssetTypes(*assets_);
	}

	// Takes things down in the reverse order of their use: patches, then assets, then the log, so
	// that the log handler is still installed while the first two are released. The save folder's
	// name is empty when Load was never called, and then there is nothing to remove. The error
	// code keeps a failed removal from throwing a filesystem error out of the destructor.
	BundleCheck::~BundleCheck()
	{
		PatchHandler::Clear();
		assets_.reset();
		log_.reset();
		if (!saveFolder_.empty())
		{
			std::error_code ignored;
			std::filesystem::remove_all(saveFolder_, ignored);
		}
	}

	void BundleCheck::SetResolver(const std::string& kind, Resolver resolver)
	{
		resolvers_[kind] = std::move(resolver);
	}

	void BundleCheck::Load(const std::string& bundlePath)
	{
		// One try covers the whole sequence. An exception skips the remaining steps, Resolve
		// included, so misses_ may be empty although names were already gathered; the FATAL line
		// in problems_ still makes Report return 1.
		try
		{
			Thread::Init();
			// Nothing is saved; the save folder only has to exist.
			saveFolder_ = (std::filesystem::temp_directory_path() /
				("vek_bundle_check_" + std::to_string(static_cast<long>(getpid())))).string();
			// The process id in the folder's name keeps checks that run at the same time apart:
			// process 4321 gets "vek_bundle_check_4321".
			FileHandler::Initialize(bundlePath, saveFolder_);

			// The registries are shared by the whole program, so the component types and the
			// tables are each cleared before they are registered. Component types are finalized
			// before the tables load, because entity definitions hold records that are told apart
			// by component type.
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
			DefinitionTableBase::ClearRegistrations();
			RegisterGameDefinitionTables();
			RegisterFrameworkDefinitionTables();
			for (int32_t group = 0; group <= 4; ++group)
				DefinitionTableBase::LoadAll(group);

			// From here on the tables are filled: CollectLevels and CollectOutsets go through
			// their records. Resolve stays last, since a use whose kind has no resolver yet would
			// just be counted as unchecked.
			CollectDefinitionFiles();
			CollectEffectNames();
			CollectLevels();
			CollectOutsets();
			CollectLevelGraph();
			CollectCodeNames(uses_);
			CollectCharacterNames(uses_);
			RegisterBundleResolvers(*this);
			RegisterCharacterResolvers(*this);
			Resolve();
		}
		catch (const std::exception& error)
		{
			problems_.push_back(std::string("FATAL: ") + error.what());
		}
	}

	void BundleCheck::CollectDefinitionFiles()
	{
		// Registrations may list the same file. It is read once, under the first registration that
		// lists it; otherwise its names and unsafe values would be gathered twice.
		std::set<std::string> read;
		for (const DefinitionTableRegistration& registration : DefinitionTableBase::GetRegistrations())
			for (const std::string& file : ListDefinitionFiles(registration.fileName))
			{
				if (!read.insert(file).second)
					continue;
				XmlDocument document;
				ReadDefinitionDocument(file, document);
				CollectDefinitionNames(file, registration.fileName, document.GetDocument(), uses_);
				CollectUnsafeValues(file, registration.fileName, document.GetDocument(), problems_);
			}
	}

	void BundleCheck::CollectEffectNames()
	{
		// Every particle manager reads the effect files into one table, a
		// later file's effect over an earlier one's of the same name: a name
		// given twice plays one of the two, whichever the files' order puts
		// last.
		std::map<std::string, std::string> given;
		for (const std::string& file : ParticleDefinitionTable::ListFiles(ParticleManager::DefaultSetName))
		{
			XmlDocument document;
			try
			{
				document.LoadFile(file);
			}
			catch (const std::exception&)
			{
				// A file that does not read is the particle file resolver's.
				continue;
			}
			for (const pugi::xml_node element : document.GetDocument().children("ParticleEffect"))
			{
				const std::string name = element.child("Name").child_value();
				// emplace leaves an existing entry alone, so each repeat is reported against the
				// first file. With "fire" in a.xml, b.xml and c.xml there are two problems, for
				// b.xml and c.xml, both naming a.xml. A repeat within one file counts too, and an
				// effect without a Name element goes under the empty name.
				const auto [first, added] = given.emplace(name, file);
				if (!added)
					problems_.push_back(file + ": particle effect '" + name + "' given again, first in " + first->second);
			}
		}
	}

	namespace
	{
		// The patch, or null when it is missing or does not read: the
		// patch's own name use reports that.
		const Patchset::Patch* FindPatch(const std::string& patchset, const std::string& patchName)
		{
			try
			{
				return PatchHandler::GetPatch(patchset, patchName);
			}
			catch (const std::exception&)
			{
				return nullptr;
			}
		}
	}

	void BundleCheck::CollectLevels()
	{
		// Patches whose contents are already gathered. If two levels place "caves/pit", both get a
		// "patch" use, so a miss names each level, but CollectPatch runs once. CollectSafeSpots
		// runs for both, because its names begin with the level.
		std::set<std::string> patches;
		for (const auto& record : DefinitionTable<LevelDefinition>::Instance().GetRecords())
		{
			const auto& level = static_cast<const LevelDefinition&>(*record);
			const std::string where = "Definitions/levels.xml: Level '" + std::string(level.name.c_str()) + "'";
			for (const LevelDefinition::Patch& patch : level.patches)
			{
				const std::string name = std::string(patch.patchset.c_str()) + "/" + patch.name.c_str();
				uses_.push_back({where, "patch", name});
				if (patches.insert(name).second)
					CollectPatch(patch.patchset.c_str(), patch.name.c_str());
				CollectSafeSpots(level.name.c_str(), patch.patchset.c_str(), patch.name.c_str());
			}
		}
	}

	void BundleCheck::CollectSafeSpots(const std::string& level, const std::string& patchset, const std::string& patchName)
	{
		const Patchset::Patch* patch = FindPatch(patchset, patchName);
		if (!patch)
			return;
		const auto& entities = DefinitionTable<EntityDefinition>::Instance();
		for (const std::shared_ptr<Patchset::Layer>& layer : patch->layers)
			for (const Patchset::CustomEntity& entity : layer->customEntities)
			{
				// An unknown definition is passed over here; CollectPatch has already listed it as
				// an "entity" use.
				const auto* definition =
					static_cast<const EntityDefinition*>(entities.FindByName(entity.definition.c_str()));
				if (!definition)
					continue;
				const std::string where = "Patchsets/" + patchset + ".le: " + patchName + "/" + entity.name;
				// The Colossus's moves fly to the shapes they name, which her
				// level must hold.
				std::set<std::string> perches;
				// The type index is compared before each cast, as it alone tells which definition
				// class the record holds, and a record may have no definition. In the same way an
				// action is cast after its type is known to be Rush. The set is per entity: two
				// moves to "left" in level "keep" give one use, "keep/left".
				for (const ComponentRecord& component : definition->records)
					if (component.type == BossColossusComponent::ComponentTypeIndex && component.definition)
						for (const BossPhase& phase :
							static_cast<const BossColossusComponentDefinition&>(*component.definition).phases)
							for (const auto* list : {&phase.actionsInitial, &phase.actionsRepeat})
								for (const std::shared_ptr<const BossAction>& action : *list)
									if (action->type == BossAction::Rush)
										if (const auto& target = static_cast<const BossActionRush&>(*action).target;
											!target.empty() && perches.insert(target.c_str()).second)
											uses_.push_back({where, "safe spot", level + "/" + target.c_str()});
				// An entity without a Priest component is done at this point. For a Priest, each
				// marker name becomes a use of its own, so the level is asked for all of them and
				// not just for the first.
				if (std::none_of(definition->records.begin(), definition->records.end(),
						[](const ComponentRecord& component) {
							return component.type == BossPriestComponent::ComponentTypeIndex;
						}))
					continue;
				// The Priest's fight ends with a teleport to the first of these
				// markers that has room, which its level must hold.
				for (const mapped_const_string_ref& spot : BossParts::GetNames().safeSpots)
					uses_.push_back({where, "safe spot", level + "/" + spot.c_str()});
			}
	}

	void BundleCheck::CollectOutsets()
	{
		for (const auto& record : DefinitionTable<OutsetDefinition>::Instance().GetRecords())
		{
			const auto& outset = static_cast<const OutsetDefinition&>(*record);
			// Without both halves there is no "level/entrance" key to look up, so such an outset
			// adds no use.
			if (outset.level.empty() || outset.entrance.empty())
				continue;
			uses_.push_back({"Definitions/outsets.xml: Outset '" + std::string(outset.name.c_str()) + "'", "entrance",
				std::string(outset.level.c_str()) + "/" + outset.entrance.c_str()});
		}
	}

	namespace
	{
		// The properties of a level script's nodes that name a record of the
		// bundle: a node of that kind names it by that property.
		struct ScriptNameRule
		{
			const char* node;
			const char* property;
			// The key by which Resolve finds the resolver. A spelling that no resolver is
			// registered under makes the use count as unchecked instead of being looked up.
			const char* kind;
		};

		// A node may have several rows, one for each property that names something: "PopupImage"
		// has three. CollectScriptProperties therefore goes through the whole table and does not
		// stop at the first match.
		const ScriptNameRule ScriptNameRules[] = {
			{"Sound", "Sound", "sound cue"},
			{"Music", "Music", "music cue"},
			{"Conversation", "ConversationId", "conversation"},
			{"BuddyConversation", "ConversationId", "conversation"},
			{"BeginQuest", "QuestName", "quest"},
			{"CheckQuestState", "QuestName", "quest"},
			{"CheckObjectiveState", "QuestName", "quest"},
			{"CompleteQuest", "QuestName", "quest"},
			{"ProgressQuest", "QuestName", "quest"},
			{"Earthquake", "EarthquakeId", "earthquake"},
			{"Spawn", "DefinitionName", "entity"},
			{"ForegroundLiquid", "Def", "foreground liquid"},
			{"GiveUpgrade", "UpgradeId", "upgrade"},
			{"GiveBlueprint", "UpgradeId", "upgrade"},
			{"SetUpgrade", "UpgradeId", "upgrade"},
			{"ZevivavMessage", "Message", "zevivav message"},
			{"ScreenFlash", "Def", "screen flash"},
			{"Environment", "Environment", "environment"},
			{"Environment", "EnvironmentDark", "environment"},
			{"CollectorReward", "CollectorName", "collector"},
			{"PopupImage", "Image", "texture"},
			{"PopupImage", "Title", "text"},
			{"PopupImage", "Message", "text"},
			{"PopupMessage", "Title", "text"},
			{"PopupMessage", "Message", "text"},
			{"SetRestartLevel", "RestartLevel", "level"},
		};
	}

	void BundleCheck::CollectScriptProperties(const Patchset::ScriptEntity& script, const std::string& where)
	{
		const std::string_view node = script.definition.c_str();
		for (const ScriptNameRule& rule : ScriptNameRules)
		{
			if (node != rule.node)
				continue;
			// A property that is absent and one that is empty look the same here, and neither
			// gives a use.
			const std::string name = script.properties.GetString(rule.property, "");
			if (!name.empty())
				uses_.push_back({where, rule.kind, name});
		}
		// An achievement node moves a counter on when it gives a progress.
		if (node == "Achievement")
		{
			// Only whether CounterProgress is empty decides the kind. A value of "0" still makes
			// the name a counter.
			const std::string name = script.properties.GetString("Achievement", "");
			if (!name.empty())
				uses_.push_back({where, script.properties.GetString("CounterProgress", "").empty() ? "achievement" : "counter", name});
		}
		if (node == "Door")
			CollectDestination(script.properties, where);
	}

	// Serves both the custom entities of a patch and the "Door" script nodes. A door is looked up
	// within its level, so without a level the door name is dropped as well. "keep" with "gate"
	// gives the level "keep" and the door "keep/gate"; "keep" alone gives the level.
	void BundleCheck::CollectDestination(const PropertyMap& properties, const std::string& where)
	{
		const std::string level = properties.GetString("DestinationLevel", "");
		if (level.empty())
			return;
		uses_.push_back({where, "level", level});
		const std::string door = properties.GetString("DestinationEntity", "");
		if (!door.empty())
			uses_.push_back({where, "door", level + "/" + door});
	}

	void BundleCheck::CollectPatch(const std::string& patchset, const std::string& patchName)
	{
		const Patchset::Patch* patch = FindPatch(patchset, patchName);
		if (!patch)
			return;
		const std::string file = "Patchsets/" + patchset + ".le";
		// Collected while the layers are walked and followed afterwards, so a tileset that several
		// layers of this patch share has its tiles listed once for the patch.
		std::set<std::string> tilesets;
		for (const std::shared_ptr<Patchset::Layer>& layer : patch->layers)
		{
			const std::string where = file + ": " + patchName + "/" + layer->name;
			if (!layer->tileset.empty())
			{
				uses_.push_back({where, "file", layer->tileset});
				tilesets.insert(layer->tileset);
			}
			// Tile names are unique to no more than their tileset as far as the lookup goes, so
			// the key carries the tileset's path in front of the name.
			for (const Patchset::TileMapping& mapping : layer->mappings)
				if (!mapping.name.empty())
					uses_.push_back({where, "tile", layer->tileset + "/" + mapping.name.c_str()});
			for (const Patchset::CustomEntity& entity : layer->customEntities)
			{
				const std::string entityWhere = file + ": " + patchName + "/" + entity.name;
				uses_.push_back({entityWhere, "entity", entity.definition.c_str()});
				CollectDestination(entity.properties, entityWhere);
			}
			for (const Patchset::ScriptEntity& script : layer->scriptEntities)
			{
				const std::string scriptWhere = file + ": " + patchName + "/" + script.name;
				uses_.push_back({scriptWhere, "script node", script.definition.c_str()});
				CollectScriptProperties(script, scriptWhere);
			}
			for (const Patchset::VisualEntity& visual : layer->visualEntities)
			{
				static const char* const kinds[] = {"texture", "rigid character", "particle effect"};
				// The kind is an index into the array above: 0 is a texture, 1 a rigid character,
				// 2 a particle effect. The range test must come first, since another value would
				// read outside the array.
				if (visual.kind >= 0 && visual.kind <= 2 && !visual.asset.empty())
					uses_.push_back({where, kinds[visual.kind], visual.asset.c_str()});
			}
			for (const Patchset::AmbientSound& sound : layer->ambientSounds)
				if (!sound.cue.empty())
					uses_.push_back({where, "sound cue", sound.cue.c_str()});
		}
		for (const std::string& path : tilesets)
		{
			// A missing tileset is already listed as a "file" use by its layer, so there are no
			// tiles to follow and nothing more to add.
			if (!FileHandler::FileExists(FileHandler::RootPath::Bundle, path))
				continue;
			const std::shared_ptr<Tileset> tileset = assets_->Get<Tileset>(InternString(path.c_str()));
			if (!tileset)
				continue;
			for (const TilesetTile& tile : tileset->tiles)
			{
				if (tile.name.empty())
					continue;
				const std::string where = path + ": Tile '" + tile.name.c_str() + "'";
				if (!tile.file.empty())
					uses_.push_back({where, "texture", tile.file});
				if (!tile.material.empty())
					uses_.push_back({where, "material", tile.material.c_str()});
			}
		}
	}

	void BundleCheck::CollectLevelGraph()
	{
		const std::shared_ptr<LevelGraph> graph = assets_->Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
		if (!graph)
			return;
		for (const auto& [name, node] : graph->levels)
		{
			const std::string where = "Levelgraph/levelgraph.bin: level '" + std::string(node.name.c_str()) + "'";
			uses_.push_back({where, "level", node.name.c_str()});
			// Both door lists are treated alike. A door "east" of "keep" that leads to "west" in
			// "cave" gives the level door "keep/east", the level "cave" and the door "cave/west".
			// Without a target door name the last one is left out.
			for (const std::vector<LevelDoor>* doors : {&node.doors, &node.secondDoors})
				for (const LevelDoor& door : *doors)
				{
					uses_.push_back({where, "level door", std::string(node.name.c_str()) + "/" + door.name.c_str()});
					uses_.push_back({where, "level", door.targetLevelName.c_str()});
					if (!door.targetDoorName.empty())
						uses_.push_back(
							{where, "door", std::string(door.targetLevelName.c_str()) + "/" + door.targetDoorName.c_str()});
				}
		}
	}

	void BundleCheck::Resolve()
	{
		// These two are rebuilt from uses_ on each call, which is what allows a repeated call.
		// problems_ is not cleared, so whatever the resolvers log adds up over the calls.
		misses_.clear();
		unchecked_.clear();
		// Answers by kind and name, so a resolver runs once for each pair in a call. A missing
		// texture used in 40 places is looked up once but still gives 40 miss lines, each with its
		// own place. An empty answer, meaning found, is remembered too.
		std::map<std::pair<std::string, std::string>, std::string> answers;
		for (const NameUse& use : uses_)
		{
			const auto resolver = resolvers_.find(use.kind);
			if (resolver == resolvers_.end())
			{
				// Counts uses, not distinct names. An unchecked kind is no miss and does not
				// change the status.
				++unchecked_[use.kind];
				continue;
			}
			const auto key = std::make_pair(use.kind, use.name);
			auto answer = answers.find(key);
			if (answer == answers.end())
				answer = answers.emplace(key, resolver->second(use.name)).first;
			if (!answer->second.empty())
				misses_.push_back(use.where + ": " + use.kind + " '" + use.name + "' " + answer->second);
		}
	}

	int BundleCheck::Report(std::ostream& out, bool list) const
	{
		if (list)
			for (const NameUse& use : uses_)
				out << use.where << ": " << use.kind << " '" << use.name << "'\n";
		for (const std::string& problem : problems_)
			out << problem << '\n';
		for (const std::string& miss : misses_)
			out << miss << '\n';
		for (const auto& [kind, count] : unchecked_)
			out << "not checked yet: " << kind << " (" << count << ")\n";
		// Unchecked kinds are printed but leave the status at 0; a single logged warning is enough
		// for 1.
		return problems_.empty() && misses_.empty() ? 0 : 1;
	}

	int RunBundleCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
	{
		bool list = false;
		bool reach = false;
		std::string bundle;
		// Options may stand before or after the bundle. A second path, an empty argument or an
		// unknown option ends in the usage text: "a b" fails at "b", because bundle is already
		// set.
		for (const std::string& argument : arguments)
		{
			if (argument == "--list")
				list = true;
			else if (argument == "--reach")
				reach = true;
			else if (bundle.empty() && !argument.empty() && argument[0] != '-')
				bundle = argument;
			else
			{
				err << "usage: vek_bundle_check [--list] [--reach] <bundle>\n";
				return 2;
			}
		}
		// Reached with options alone, such as "--list", or with no arguments at all, neither of
		// which the loop refuses.
		if (bundle.empty())
		{
			err << "usage: vek_bundle_check [--list] [--reach] <bundle>\n";
			return 2;
		}
		BundleCheck check;
		// A load that fails with a standard exception does not end the program here; it shows up
		// as a problem line and status 1, while 2 is kept for the command line.
		check.Load(bundle);
		// What the bundle never uses is information: the status is the check's.
		if (reach)
			ReportReach(FindUnreached(check.GetUses()), out);
		return check.Report(out, list);
	}
}
