#include "BundleCheckResolvers.h"

#include "BundleCheck.h"

#include "Common/Audio/Playback/MusicCues.h"
#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Graphics/SpriteSet.h"
#include "Common/Graphics/TextureAtlas.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Data/Xml.h"
#include "Common/Input/InputContext.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Script/ScriptNode.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Script/GameScriptNodeNames.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/LevelWorldNames.h"
#include "Game/World/PatchHandler.h"
#include "Game/World/Tileset.h"
#include "Posix/Engine/FileHandler.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

namespace vek
{
	namespace
	{
		const std::string NotFound = "not found";

		// The kinds that are records of a table: the table's file and item element.
		struct RecordKind
		{
			const char* kind;
			const char* file;
			const char* item;
		};
		const RecordKind RecordKinds[] = {
			{"entity", "Definitions/entities.xml", "Entity"},
			{"upgrade", "Definitions/upgrades.xml", "Upgrade"},
			{"weapon", "Definitions/weapons.xml", "Weapon"},
			{"conversation", "Definitions/conversations.xml", "Conversation"},
			{"quest", "Definitions/quests.xml", "Quest"},
			{"level", "Definitions/levels.xml", "Level"},
			{"outset", "Definitions/outsets.xml", "Outset"},
			{"environment", "Definitions/environments.xml", "Environment"},
			{"resource table", "Definitions/resource_table.xml", "ResourceTable"},
			{"resource", "Definitions/resources.xml", "Resource"},
			{"asset set", "Definitions/assetsets.xml", "AssetSet"},
			{"earthquake", "Definitions/earthquakes.xml", "Earthquake"},
			{"pointer", "Definitions/pointers.xml", "Pointer"},
			{"particle effect", "Definitions/particles.xml", "ParticleEffect"},
			{"rumble", "Definitions/rumbles.xml", "Rumble"},
			{"counter", "Definitions/achievements.dat", "Counter"},
			{"achievement", "Definitions/achievements.dat", "Achievement"},
			{"screen flash", "Definitions/screen_flashes.xml", "ScreenFlash"},
			{"behavior", "Definitions/behaviors.xml", "Behavior"},
			{"collector", "Definitions/collectors.xml", "Collector"},
			{"collectible", "Definitions/collectibles.xml", "Collectible"},
			{"damage type", "Definitions/damage_types.xml", "DamageType"},
			{"material", "Definitions/materials.xml", "Material"},
			{"sound cue", "Audio/sounds.xml", "AudioCue"},
			{"banner", "Definitions/banners.xml", "Banner"},
			{"time effect", "Definitions/time_effects.xml", "TimeEffect"},
			{"ability icon", "Definitions/ability_icons.xml", "AbilityIcon"},
			{"zevivav message", "Definitions/zevivav_messages.xml", "ZevivavMessage"},
			{"cutscene", "Definitions/cutscenes.xml", "CutsceneDefinition"},
			{"foreground liquid", "Definitions/foreground_liquids.xml", "ForegroundLiquid"},
		};

		const DefinitionTableBase* FindTable(const RecordKind& kind)
		{
			for (const DefinitionTableRegistration& registration : DefinitionTableBase::GetRegistrations())
				if (registration.fileName == kind.file && registration.table->GetItemElement() == kind.item)
					return registration.table;
			return nullptr;
		}

		bool IsBundleFile(const std::string& path)
		{
			return FileHandler::FileExists(FileHandler::RootPath::Bundle, path);
		}

		// The names of the textures every atlas page holds, from the atlas maps.
		std::set<std::string> ReadAtlasTextures()
		{
			std::set<std::string> names;
			std::vector<std::string> maps{std::string(GetAtlasFolder()) + AtlasMapFileName};
			FileHandler::FindFiles(FileHandler::RootPath::Bundle, maps, GetAtlasFolder(), AtlasMapExtraPattern, true);
			for (const std::string& map : maps)
			{
				SharedByteArray bytes;
				const int size = FileHandler::ReadFile(map, bytes, FileHandler::RootPath::Bundle, false);
				std::string_view text(reinterpret_cast<const char*>(bytes.get()), size > 0 ? std::size_t(size) : 0);
				while (!text.empty())
				{
					const std::size_t end = text.find('\n');
					std::string_view line = text.substr(0, end);
					if (!line.empty() && line.back() == '\r')
						line.remove_suffix(1);
					const AtlasMapLine parsed = ParseAtlasMapLine(const_string_range(line));
					if (parsed.kind == AtlasMapLine::Texture)
						names.insert(parsed.name.ToStdString());
					if (end == std::string_view::npos)
						break;
					text.remove_prefix(end + 1);
				}
			}
			return names;
		}

		bool IsTexture(const std::string& name, const std::set<std::string>& atlas)
		{
			if (atlas.count(name) || IsBundleFile(name) || IsBundleFile(name + ".png"))
				return true;
			// Atlas entries are named without their extension.
			const std::size_t dot = name.rfind('.');
			return dot != std::string::npos && atlas.count(name.substr(0, dot));
		}

		// The keys of each defined language, by its file name, read through the
		// localization as the game reads them.
		// What one language's files hold: which of the keys asked about, and
		// each character its lines draw with the first key (by name) that
		// draws it.
		struct LanguageLines
		{
			std::string language;
			std::set<std::string> present;
			std::map<std::uint32_t, std::string> characters;
		};

		// The characters a line draws: all but the line breaks and tabs, and
		// but the markup between '{' and '}' ("{{" is a drawn '{').
		void CollectDrawnCharacters(const char* key, const std::string& text, std::map<std::uint32_t, std::string>& out)
		{
			if (!utf8::is_valid(text.begin(), text.end()))
				return;  // the language reader reports it
			bool inMacro = false;
			for (auto it = text.begin(); it != text.end();)
			{
				const std::uint32_t code = utf8::next(it, text.end());
				if (inMacro)
				{
					inMacro = code != '}';
					continue;
				}
				if (code == '{')
				{
					if (it != text.end() && *it == '{')
						++it;
					else
					{
						inMacro = true;
						continue;
					}
				}
				if (code < 32)
					continue;
				const auto [at, added] = out.emplace(code, key);
				if (!added && at->second > key)
					at->second = key;
			}
		}

		std::vector<LanguageLines> ReadLanguages(const std::vector<std::string>& keys)
		{
			std::vector<LanguageLines> languages;
			const auto& table = DefinitionTable<LanguageDefinition>::Instance();
			LocalizationHandler localization(table);
			localization.folder = "Language";
			PumpedWorkQueue queue;
			for (const auto& record : table.GetRecords())
			{
				LanguageLines lines;
				lines.language = static_cast<const LanguageDefinition&>(*record).File;
				if (localization.LoadLanguage(lines.language, {}, queue) && localization.GetLanguage() == lines.language)
				{
					std::string text;
					for (const std::string& key : keys)
						if (localization.TryGetString(key.c_str(), text))
							lines.present.insert(key);
					localization.ForEachLine([&lines](const char* key, const std::string& line) {
						CollectDrawnCharacters(key, line, lines.characters);
					});
				}
				languages.push_back(std::move(lines));
			}
			queue.Pump();
			return languages;
		}

		// "U+30C7 デ".
		std::string DescribeCharacter(std::uint32_t code)
		{
			char hex[16];
			std::snprintf(hex, sizeof hex, "U+%04X ", static_cast<unsigned>(code));
			std::string text = hex;
			utf8::append(static_cast<char32_t>(code), std::back_inserter(text));
			return text;
		}

		// The glyph codes of each font the uses name that is in the bundle.
		std::map<std::string, std::set<std::uint32_t>> ReadNamedFonts(const std::vector<NameUse>& uses)
		{
			std::map<std::string, std::set<std::uint32_t>> fonts;
			for (const NameUse& use : uses)
			{
				if (use.kind != "font" || fonts.count(use.name))
					continue;
				const std::string path = "Fonts/" + use.name + ".fnt";
				if (!IsBundleFile(path))
					continue;  // the font's own use reports it
				SharedByteArray bytes;
				const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, true);
				const FontFileData data =
					ReadFontFileData(bytes.get(), size > 0 ? static_cast<std::size_t>(size) : 0, path);
				std::set<std::uint32_t>& codes = fonts[use.name];
				for (const FontGlyph& glyph : data.glyphs)
					codes.insert(glyph.code);
			}
			return fonts;
		}

		// The actions the player's controls bind, read as the program's input
		// reads them: the user's copy in the check's own save folder, so the
		// bundle's defaults.
		std::set<std::string> ReadControlActions()
		{
			InputContext controls("controls", "controls.cfg");
			controls.Load();
			std::set<std::string> actions;
			for (const auto& [action, buttons] : controls.GetActionTable())
				actions.insert(action);
			return actions;
		}

		// The sheet the HUD's banners and ability icons are built from.
		constexpr const char* HudSheet = "UI/ui";

		// Whether the level's patches make an entity of the name: a custom
		// entity, or with shapes also a shape entity. A "player_start" record
		// makes none, so its name is never a named entrance.
		bool HasPatchEntity(const LevelDefinition* level, const std::string& name, bool shapes);

		// Whether a script of some level's patches raises the signal: a
		// "SignalOut" node with it as its "Signal".
		bool IsSignalRaised(const std::string& signal);

		// The names "Fonts/fonts.txt" lists, each line without its extension, as
		// the font set reads the list.
		std::set<std::string> ReadFontList()
		{
			std::set<std::string> names;
			SharedByteArray bytes;
			const int size = FileHandler::ReadFile("Fonts/fonts.txt", bytes, FileHandler::RootPath::Bundle, false);
			std::string_view text(reinterpret_cast<const char*>(bytes.get()), size > 0 ? std::size_t(size) : 0);
			while (!text.empty())
			{
				const std::size_t end = text.find('\n');
				std::string_view line = text.substr(0, end);
				if (!line.empty() && line.back() == '\r')
					line.remove_suffix(1);
				if (!line.empty())
					names.insert(std::string(line.substr(0, line.rfind('.'))));
				if (end == std::string_view::npos)
					break;
				text.remove_prefix(end + 1);
			}
			return names;
		}
	}

	void RegisterBundleResolvers(BundleCheck& check)
	{
		for (const RecordKind& kind : RecordKinds)
		{
			const DefinitionTableBase* table = FindTable(kind);
			check.SetResolver(kind.kind, [table](const std::string& name) {
				const DefinitionBase* record = table ? table->FindByName(name.c_str()) : nullptr;
				return record && !record->abstract ? std::string() : NotFound;
			});
		}

		// What a pickup placed by hand stands for: a collectible, or else the
		// upgrade whose blueprint it gives.
		const auto tableOf = [](std::string_view name) -> const DefinitionTableBase* {
			for (const RecordKind& kind : RecordKinds)
				if (name == kind.kind)
					return FindTable(kind);
			return nullptr;
		};
		check.SetResolver("collectible or blueprint",
			[collectibles = tableOf("collectible"), upgrades = tableOf("upgrade")](const std::string& name) {
				for (const DefinitionTableBase* table : {collectibles, upgrades})
					if (const DefinitionBase* record = table ? table->FindByName(name.c_str()) : nullptr;
						record && !record->abstract)
						return std::string();
				return NotFound;
			});

		// "<entity>/<weapon>": a weapon the entity's attack component defines.
		// An entity without a record is reported where it is named.
		check.SetResolver("entity weapon", [](const std::string& name) {
			const std::size_t slash = name.find('/');
			const EntityDefinition* entity =
				DefinitionTable<EntityDefinition>::Instance().Find(InternString(name.substr(0, slash).c_str()));
			if (!entity)
				return std::string();
			for (const ComponentRecord& record : entity->records)
				if (record.type == AttackComponent::ComponentTypeIndex && record.definition)
				{
					const auto& attack = static_cast<const AttackComponentDefinition&>(*record.definition);
					if (attack.weapons.count(InternString(name.substr(slash + 1).c_str())))
						return std::string();
				}
			return NotFound;
		});

		// An entity the code spawns for a purpose must carry the component the
		// purpose needs: floating text its text, a pickup its pickup.
		const auto entityWith = [](int32_t type, const char* component) {
			return [type, component](const std::string& name) {
				const EntityDefinition* entity =
					DefinitionTable<EntityDefinition>::Instance().Find(InternString(name.c_str()));
				if (!entity || entity->abstract)
					return NotFound;
				for (const ComponentRecord& record : entity->records)
					if (record.type == type)
						return std::string();
				return "has no " + std::string(component);
			};
		};
		check.SetResolver("text entity", entityWith(TextComponent::ComponentTypeIndex, "TextComponent"));
		check.SetResolver("pickup entity", entityWith(PickupComponent::ComponentTypeIndex, "PickupComponent"));
		check.SetResolver("ghost entity", entityWith(GhostComponent::ComponentTypeIndex, "GhostComponent"));

		// Who says a line: the player, or an entity type that speaks; the
		// conversation finds its actors among the level's speakers by type.
		check.SetResolver("speaker", [](const std::string& name) {
			if (name == "player")
				return std::string();
			const EntityDefinition* entity = DefinitionTable<EntityDefinition>::Instance().Find(InternString(name.c_str()));
			if (!entity)
				return NotFound;
			for (const ComponentRecord& record : entity->records)
				if (record.type == SpeakerComponent::ComponentTypeIndex)
					return std::string();
			return std::string("does not speak (no SpeakerComponent)");
		});

		check.SetResolver("file", [](const std::string& name) { return IsBundleFile(name) ? std::string() : NotFound; });

		auto atlas = std::make_shared<std::set<std::string>>(ReadAtlasTextures());
		check.SetResolver("texture", [atlas](const std::string& name) {
			return IsTexture(name, *atlas) ? std::string() : NotFound;
		});
		// The minimap renderer looks its markers up in a folder of its own.
		check.SetResolver("minimap texture", [atlas](const std::string& name) {
			return IsTexture("Textures/Minimap/" + name, *atlas) ? std::string() : NotFound;
		});
		// A frame is nine pictures, its name and the digits 1 to 9.
		check.SetResolver("frame", [atlas](const std::string& name) {
			for (char digit = '1'; digit <= '9'; ++digit)
				if (!IsTexture(name + digit, *atlas))
					return "not found (" + name + digit + ")";
			return std::string();
		});

		std::vector<std::string> keys;
		for (const NameUse& use : check.GetUses())
			if (use.kind == "text")
				keys.push_back(use.name);
		const std::vector<LanguageLines> languages = ReadLanguages(keys);
		auto present = std::make_shared<std::vector<std::pair<std::string, std::set<std::string>>>>();
		for (const LanguageLines& lines : languages)
			present->emplace_back(lines.language, lines.present);
		check.SetResolver("text", [present](const std::string& key) {
			std::string missing;
			std::size_t count = 0;
			for (const auto& [language, keysPresent] : *present)
				if (!keysPresent.count(key))
				{
					missing += (missing.empty() ? "" : ", ") + language;
					++count;
				}
			if (count == 0)
				return std::string();
			return count == present->size() ? NotFound : "not found in " + missing;
		});

		// Every character a language's lines draw, in every font the bundle
		// and the code draw texts with: a text may be shown in any of them, and
		// a character a font lacks shows as its '?'. Named here, since only
		// the language files know their characters.
		auto fontGlyphs = std::make_shared<std::map<std::string, std::set<std::uint32_t>>>(ReadNamedFonts(check.GetUses()));
		for (const LanguageLines& lines : languages)
			for (const auto& [code, key] : lines.characters)
				check.AddUse({"Language/" + lines.language + ": line '" + key + "'", "character", DescribeCharacter(code)});
		check.SetResolver("character", [fontGlyphs](const std::string& name) {
			const std::string hex = name.substr(2, name.find(' ') - 2);
			const std::uint32_t code = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
			std::string lacking;
			for (const auto& [font, codes] : *fontGlyphs)
				if (!codes.count(code))
					lacking += (lacking.empty() ? "" : ", ") + font;
			return lacking.empty() ? std::string() : "not in the fonts " + lacking;
		});

		check.SetResolver("patchset", [](const std::string& name) {
			return IsBundleFile("Patchsets/" + name + ".le") ? std::string() : NotFound;
		});
		// "<patchset>/<patch>".
		check.SetResolver("patch", [](const std::string& name) {
			const std::size_t slash = name.find('/');
			try
			{
				if (IsBundleFile("Patchsets/" + name.substr(0, slash) + ".le") &&
					PatchHandler::GetPatch(name.substr(0, slash), name.substr(slash + 1)))
					return std::string();
			}
			catch (const std::exception&)
			{
			}
			return NotFound;
		});
		// "<tileset file>/<tile>": a tile a layer's mapping names.
		AssetHandler* assets = &check.GetAssets();
		check.SetResolver("tile", [assets](const std::string& name) {
			const std::size_t slash = name.rfind('/');
			const std::string path = name.substr(0, slash);
			if (!IsBundleFile(path))
				return std::string();  // the layer's file use reports it
			const std::shared_ptr<Tileset> tileset = assets->Get<Tileset>(InternString(path.c_str()));
			int32_t index = 0;
			return tileset && tileset->FindTile(InternString(name.substr(slash + 1).c_str()), index) ? std::string()
																								  : NotFound;
		});

		// "<level>/<door>": a door the level graph gives the level. A door of a
		// level the graph lacks is that level's miss, said where it is named.
		const std::shared_ptr<LevelGraph> graph = assets->Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
		check.SetResolver("door", [graph](const std::string& name) {
			const std::size_t slash = name.find('/');
			if (!graph)
				return std::string();
			const auto level = graph->levels.find(name.substr(0, slash));
			if (level == graph->levels.end())
				return std::string();
			for (const std::vector<LevelDoor>* doors : {&level->second.doors, &level->second.secondDoors})
				for (const LevelDoor& door : *doors)
					if (name.compare(slash + 1, std::string::npos, door.name.c_str()) == 0)
						return std::string();
			return NotFound;
		});
		// "<level>/<name>": an entity of that name in the level's patches, and
		// for an entrance (where the player is placed on entering the level
		// there) a shape of that name too. A level without a record is
		// reported where the level itself is named.
		const auto patchEntity = [](bool shapesCount) {
			return [shapesCount](const std::string& name) {
				const std::size_t slash = name.find('/');
				const DefinitionBase* level =
					DefinitionTable<LevelDefinition>::Instance().FindByName(name.substr(0, slash).c_str());
				if (!level)
					return std::string();
				return HasPatchEntity(static_cast<const LevelDefinition*>(level), name.substr(slash + 1), shapesCount)
					? std::string()
					: NotFound;
			};
		};
		check.SetResolver("level door", patchEntity(false));
		check.SetResolver("entrance", patchEntity(true));
		check.SetResolver("safe spot", patchEntity(true));
		check.SetResolver("script signal", [](const std::string& signal) {
			return IsSignalRaised(signal) ? std::string() : std::string("not raised by any level script");
		});

		// A node kind a level script may name: one the framework registers, or
		// one of the game's kinds.
		RegisterFrameworkScriptNodes();
		check.SetResolver("script node", [](const std::string& name) {
			if (CreateScriptNode(name))
				return std::string();
			return std::find(GameScriptNodeNames.begin(), GameScriptNodeNames.end(), name) != GameScriptNodeNames.end()
				? std::string()
				: NotFound;
		});

		// A font of the font set: listed, and its file there.
		auto fonts = std::make_shared<std::set<std::string>>(ReadFontList());
		check.SetResolver("font", [fonts](const std::string& name) {
			if (!fonts->count(name))
				return std::string("not listed in Fonts/fonts.txt");
			return IsBundleFile("Fonts/" + name + ".fnt") ? std::string() : NotFound;
		});

		// A piece of music the music drivers find below "Audio/Music".
		check.SetResolver("music cue", [](const std::string& name) {
			return ResolveMusicCue(name).empty() ? NotFound : std::string();
		});

		// A character file the character reader loads without a fault; the data
		// may name it with or without its extension.
		check.SetResolver("rigid character", [](const std::string& name) {
			return IsLoadableRigidCharacter(name) || IsLoadableRigidCharacter(name + ".rig") ? std::string() : NotFound;
		});

		// An action of the controls file; names are matched exactly, as input
		// queries match them.
		auto actions = std::make_shared<std::set<std::string>>(ReadControlActions());
		check.SetResolver("input action", [actions](const std::string& name) {
			return actions->count(name) ? std::string() : NotFound;
		});

		// A folder whose "spriteset.dat" the sprite-set reader reads; what the
		// reader logs while reading is a problem of the check.
		check.SetResolver("sprite set", [](const std::string& folder) {
			if (!SpriteSet::Exists(folder))
				return NotFound;
			const std::shared_ptr<SpriteSet> set = SpriteSet::Load(folder, nullptr);
			return set && !set->GetDefinitions().empty() ? std::string() : std::string("holds no sprite");
		});
		// A sprite of the HUD's sheet. The sheet grows with the HUD's widgets:
		// until it holds the sprites of the banners and the ability icons, the
		// ones the data names, its sprites stay unchecked rather than each a
		// miss.
		if (SpriteSet::Exists(HudSheet))
		{
			const std::shared_ptr<SpriteSet> sheet = SpriteSet::Load(HudSheet, nullptr);
			if (sheet && sheet->FindDefinition("hud_banners") && sheet->FindDefinition("hud_abilities"))
				check.SetResolver("HUD sprite", [sheet](const std::string& name) {
					return sheet->FindDefinition(name) ? std::string() : NotFound;
				});
		}

		// An effect file the particle reader reads whole, with one effect at
		// least, or an effect of the table every particle manager shares.
		RegisterParticleDefinitionTableAssetType(*assets);
		std::shared_ptr<ParticleDefinitionTable> effects;
		try
		{
			effects = assets->Get<ParticleDefinitionTable>(InternString(ParticleManager::DefaultSetName));
		}
		catch (const std::exception&)
		{
			// A file that does not read is reported as its own name's miss.
		}
		check.SetResolver("particle file", [effects](const std::string& name) {
			if (effects && effects->Find(name))
				return std::string();
			if (!IsBundleFile(name))
				return NotFound;
			try
			{
				XmlDocument document(name);
				ParticleParseContext context;
				std::unordered_map<std::string, ParticleDefinition> effects;
				ParseParticleEffects(document.GetDocument(), context,
					[&effects](mapped_const_string_ref effect) -> ParticleDefinition& { return effects[effect.c_str()]; });
				return effects.empty() ? std::string("holds no effect") : std::string();
			}
			catch (const std::exception& error)
			{
				return std::string("does not read: ") + error.what();
			}
		});
	}

	namespace
	{
		// The patches of every level record, each once.
		std::vector<const Patchset::Patch*> LevelPatches()
		{
			std::vector<const Patchset::Patch*> patches;
			for (const auto& record : DefinitionTable<LevelDefinition>::Instance().GetRecords())
				for (const LevelDefinition::Patch& placed : static_cast<const LevelDefinition&>(*record).patches)
				{
					const Patchset::Patch* patch = nullptr;
					try
					{
						patch = PatchHandler::GetPatch(placed.patchset.c_str(), placed.name.c_str());
					}
					catch (const std::exception&)
					{
					}
					if (patch && std::find(patches.begin(), patches.end(), patch) == patches.end())
						patches.push_back(patch);
				}
			return patches;
		}

		bool IsSignalRaised(const std::string& signal)
		{
			for (const Patchset::Patch* patch : LevelPatches())
				for (const std::shared_ptr<Patchset::Layer>& layer : patch->layers)
					for (const Patchset::ScriptEntity& script : layer->scriptEntities)
						if (std::string_view(script.definition.c_str()) == "SignalOut" && script.properties.GetString("Signal", "") == signal)
							return true;
			return false;
		}

		bool HasPatchEntity(const LevelDefinition* level, const std::string& name, bool shapes)
		{
			const mapped_const_string_ref playerStart = LevelWorldNames::Get().playerStart;
			for (const LevelDefinition::Patch& placed : level->patches)
			{
				const Patchset::Patch* patch = nullptr;
				try
				{
					patch = PatchHandler::GetPatch(placed.patchset.c_str(), placed.name.c_str());
				}
				catch (const std::exception&)
				{
				}
				if (!patch)
					continue;
				for (const std::shared_ptr<Patchset::Layer>& layer : patch->layers)
				{
					for (const Patchset::CustomEntity& entity : layer->customEntities)
						if (entity.name == name && entity.definition != playerStart)
							return true;
					if (shapes)
						for (const Patchset::ShapeEntity& shape : layer->shapeEntities)
							if (shape.name == name)
								return true;
				}
			}
			return false;
		}
	}

	std::vector<RecordTable> FindRecordTables()
	{
		std::vector<RecordTable> tables;
		for (const RecordKind& kind : RecordKinds)
			tables.push_back({kind.kind, kind.item, FindTable(kind)});
		return tables;
	}
}
