#include "NameRules.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vek
{
	namespace
	{
		// One place where a definition file gives a name. file is the file's base
		// name without its extension ("upgrades"), or null for every file;
		// element an element's name, or "Parent/Element"; attribute null for the
		// element's own text. A list value is names separated by commas. onlyIf,
		// when set, is "Attribute=value" that the element must carry.
		struct NameRule
		{
			const char* file;
			const char* element;
			const char* attribute;
			const char* kind;
			bool list = false;
			const char* onlyIf = nullptr;
		};

		// Names of kinds the resolvers of BundleCheckResolvers.cpp answer for.
		const NameRule Rules[] = {
			// What a rule of name endings below would take for something else.
			{"particles", "ParticleEffect/ParticleEffect", nullptr, "particle file"},
			{"world_map", "FrameTexture", nullptr, "frame"},
			{"speaking_styles", "Background", "Frame", "frame"},
			{"speaking_styles", "NameTag", "Frame", "frame"},
			{"ability_icons", "Image", nullptr, "texture"},
			{nullptr, "Music", "Cue", "music cue"},
			{nullptr, "Music", "NoLightCue", "music cue"},
			{nullptr, "Music", "AlarmCue", "music cue"},
			{nullptr, "RigidCharacter", nullptr, "rigid character"},
			{"materials", "WalkEffect", "OtherMaterial", nullptr},
			{"materials", "LandEffect", "OtherMaterial", nullptr},
			// An entity that grows with a tile, for all its name's ending.
			{"materials", "RegenEffect", nullptr, "entity"},
			// The Colossus's landings spawn entities; the check of her
			// component's names is the code's (CodeNames.cpp).
			{"entities", "BossColossusComponent/LandEffect", nullptr, nullptr},
			{"entities", "BossColossusComponent/LandLiquidEffect", nullptr, nullptr},

			{"constants", "PlayerEntityDefinitionId", nullptr, "entity"},
			{"constants", "PlayerBuddyEntityDefinitionId", nullptr, "entity"},
			{"constants", "InventoryFullBuddyConversation", nullptr, "conversation"},
			{"constants", "NeedLightBuddyConversation", nullptr, "conversation"},
			{"constants", "StartOutset", nullptr, "outset"},
			{"constants", "RestartLevel", nullptr, "level"},
			{"constants", "PostgameStartLevel", nullptr, "level"},
			// Spawned as an entity where the player died, for all its name's ending.
			{"constants", "Death", "ParticleEffect", "entity"},
			// A wait in seconds, whatever its name's ending says.
			{"constants", "QuestPresentation/WaitPlayEffect", nullptr, nullptr},
			// The podium's presentation names its cues after what they go with.
			{"constants", "Podium/SoundPodiumElevate", nullptr, "sound cue"},
			{"constants", "Podium/SoundPodiumClose", nullptr, "sound cue"},
			{"constants", "Podium/SoundPodiumReopen", nullptr, "sound cue"},
			{"constants", "Podium/SoundAbilityGain", nullptr, "sound cue"},

			{"conversations", "Speak", "Text", "text"},
			{"conversations", "Speak", "Speaker", "speaker"},
			{"conversations", "Ask", "Speaker", "speaker"},
			{"conversations", "Ask", "Text", "text"},
			{"conversations", "Ask", "Options", "text", true},
			{"conversations", "Jump", "TargetConversation", "conversation"},
			{"conversations", "BeginQuest", "QuestName", "quest"},

			{"levels", "Environments/Entry", nullptr, "environment"},
			{"environments", "Backdrop", nullptr, "texture"},
			{"menus", "MainMenuCutscene", nullptr, "cutscene"},
			{"menus", "MainMenuCutsceneEnd", nullptr, "cutscene"},
			{"levels", "ResourceTable", nullptr, "resource table"},
			{"levels", "AssetSet", nullptr, "asset set"},
			// The level records give their patches (BundleCheck::CollectLevels).
			{"levels", "Patchset", nullptr, nullptr},
			{"levels", "Patches/Patch", "Name", nullptr},

			// Spawned at the player on a level-up, for all its name's ending.
			{"experience", "LevelupEffect", nullptr, "entity"},

			{"weapons", "Projectile", nullptr, "entity"},
			// A component made from a record of its own table.
			{"entities", "BehaviorComponent", "Definition", "behavior"},
			{"entities", "CollectorComponent", "Definition", "collector"},
			// The minimap's markers are pictures of its own folder; its pings
			// are pointers.
			{"entities", "MinimapComponent/Texture", nullptr, "minimap texture"},
			{"entities", "MinimapComponent/TopTexture", nullptr, "minimap texture"},
			{"entities", "MinimapComponent/LevelDoneTexture", nullptr, "minimap texture"},
			{"entities", "MinimapComponent/CaveTexture", nullptr, "minimap texture"},
			{"entities", "MinimapComponent/MapPing", nullptr, "pointer"},
			{"entities", "MinimapComponent/MapPingFow", nullptr, "pointer"},
			{"entities", "DropComponent/DropEntity", nullptr, "entity"},
			{"entities", "DropComponent/BloodstoneResource", nullptr, "resource"},
			// Entities a component makes beside its own: a belt's two end
			// pieces, a podium's front.
			{"entities", "ConveyorComponent/EndPiece", nullptr, "entity"},
			{"entities", "PodiumComponent/FrontEntity", nullptr, "entity"},
			// The weapons an entity's attack component defines for itself.
			{"entities", "Weapon/Projectile", nullptr, "entity"},
			{"entities", "Weapon/AttackQuake", nullptr, "earthquake"},
			{"weapons", "AttackQuake", nullptr, "earthquake"},

			{"upgrades", "Tier/Reference", nullptr, "weapon"},
			{"upgrades", "Prerequisite", "Upgrade", "upgrade"},
			{"upgrades", "UseToolFixedButton", nullptr, "input action"},

			{"quests", "Quest/Description", nullptr, "text"},
			{"quests", "Objective", "Description", "text"},
			{"quests", "Objective", "Target", "upgrade", false, "Type=upgrade_tier"},
			{"quests", "Pointer", "Level", "level"},
			{"quests", "Pointer", "Definition", "pointer"},

			{"outsets", "Level", nullptr, "level"},
			{"outsets", "Upgrade", "Name", "upgrade"},
			{"outsets", "Quest", nullptr, "quest"},

			{"world_map", "Texture", "File", "texture"},
			{"world_map", "LevelArea", "Name", "level"},

			{"resources", "PickupWorldTextEntity", nullptr, "text entity"},

			{"materials", "DestroyRumble", nullptr, "rumble"},
			{"earthquakes", "Rumble", nullptr, "rumble"},

			{"pointers", "Arrow", nullptr, "texture"},
			{"pointers", "Crosshair", nullptr, "texture"},

			{"achievements", "Counters/Counter", nullptr, "counter"},

			{"banners", "Sprite", nullptr, "HUD sprite"},
			{"ability_icons", "Sprite", nullptr, "HUD sprite"},

			{"collectibles", "CollectorValues/Value", "Collector", "collector"},
			{"collectors", "Pointer", nullptr, "pointer"},

			{"editor_pickups", "Value", nullptr, "collectible or blueprint"},
			{"foreground_liquids", "Entity", nullptr, "entity"},
			{"liquids", "DamageType", nullptr, "damage type"},
			{"respawn", "Entries/Entry", "Name", "entity"},
			{"resource_table", "Entry", "Name", "resource"},

			{"screen_tutorials", "Step", "Title", "text"},
			{"screen_tutorials", "Step", "Text", "text"},
			{"tutorial_indicators", "Indicator", "Text", "text"},
			{"tutorial_indicators", "Indicator", "Tool", "upgrade"},
			{"tutorial_indicators", "Indicator", "Action", "input action"},
			{"zevivav_messages", "Message", "Text", "text"},

			{"languages", "LocalizedNameId", nullptr, "text"},
			{"languages", "LocalizedDescriptionId", nullptr, "text"},
			{"languages", "FlagImage", nullptr, "texture"},

			{"assetsets", "Tileset", nullptr, "file"},
		};

		// Rules of name endings, for every element and attribute no rule above took.
		struct SuffixRule
		{
			const char* suffix;
			const char* kind;
		};
		const SuffixRule SuffixRules[] = {
			{"StringId", "text"},
			{"Effect", "particle effect"},
			{"Texture", "texture"},
			{"Icon", "texture"},
			{"Cue", "sound cue"},
			{"Sound", "sound cue"},
			{"SoundId", "sound cue"},
			{"Font", "font"},
		};

		// The root element of the node's document.
		pugi::xml_node TopElement(const pugi::xml_node& node)
		{
			return node.root().find_child([](const pugi::xml_node& child) { return child.type() == pugi::node_element; });
		}

		bool EndsWith(std::string_view text, std::string_view suffix)
		{
			return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
		}

		std::string FileStem(const std::string& fileName)
		{
			std::size_t begin = fileName.find_last_of('/');
			begin = begin == std::string::npos ? 0 : begin + 1;
			const std::size_t end = fileName.find('.', begin);
			return fileName.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
		}

		bool Matches(const NameRule& rule, const std::string& stem, const pugi::xml_node& element, const char* attribute)
		{
			if (rule.file && stem != rule.file)
				return false;
			if ((rule.attribute == nullptr) != (attribute == nullptr))
				return false;
			if (attribute && std::strcmp(rule.attribute, attribute) != 0)
				return false;
			const char* slash = std::strchr(rule.element, '/');
			if (slash)
			{
				const std::string_view parent(rule.element, static_cast<std::size_t>(slash - rule.element));
				if (std::strcmp(element.name(), slash + 1) != 0 || element.parent().name() != parent)
					return false;
			}
			else if (std::strcmp(element.name(), rule.element) != 0)
				return false;
			if (rule.onlyIf)
			{
				const char* equals = std::strchr(rule.onlyIf, '=');
				const std::string key(rule.onlyIf, static_cast<std::size_t>(equals - rule.onlyIf));
				if (std::strcmp(element.attribute(key.c_str()).value(), equals + 1) != 0)
					return false;
			}
			return true;
		}

		// The kind of the name an element's text (attribute null) or one of its
		// attributes gives, or null when it names nothing; sets list.
		const char* KindOf(const std::string& stem, const pugi::xml_node& element, const char* attribute, bool& list)
		{
			list = false;
			for (const NameRule& rule : Rules)
				if (Matches(rule, stem, element, attribute))
				{
					list = rule.list;
					return rule.kind;
				}
			// What an interaction's parameter names depends on its action.
			if (!attribute && stem == "entities" && std::strcmp(element.name(), "ActionParameter") == 0 &&
				std::strcmp(element.parent().name(), "InteractableComponent") == 0)
			{
				const std::string_view action = element.parent().child("Action").child_value();
				if (action == "conversation" || action == "workbench")
					return "conversation";
				if (action == "upgradepodium")
					return "upgrade";
				return nullptr;
			}
			const char* name = attribute ? attribute : element.name();
			// The particle table's records are named by the very ending.
			if (!attribute && element.parent() == TopElement(element))
				return nullptr;
			for (const SuffixRule& rule : SuffixRules)
				if (EndsWith(name, rule.suffix))
					return rule.kind;
			return nullptr;
		}

		void AddNames(const std::string& where, const char* kind, std::string_view value, bool list,
			std::vector<NameUse>& uses)
		{
			while (!value.empty())
			{
				std::size_t end = list ? value.find(',') : std::string_view::npos;
				std::string_view name = value.substr(0, end);
				while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
					name.remove_prefix(1);
				while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
					name.remove_suffix(1);
				if (!name.empty())
					uses.push_back({where, kind, std::string(name)});
				if (end == std::string_view::npos)
					break;
				value.remove_prefix(end + 1);
			}
		}

		void Walk(const std::string& fileName, const std::string& stem, const pugi::xml_node& element,
			std::vector<NameUse>& uses)
		{
			bool list = false;
			for (const pugi::xml_attribute& attribute : element.attributes())
				if (const char* kind = KindOf(stem, element, attribute.name(), list))
					AddNames(DescribeRecord(fileName, element), kind, attribute.value(), list, uses);
			const bool hasChildElements = element.find_child([](const pugi::xml_node& child) {
				return child.type() == pugi::node_element;
			});
			if (!hasChildElements)
			{
				if (const char* kind = KindOf(stem, element, nullptr, list))
					AddNames(DescribeRecord(fileName, element), kind, element.child_value(), list, uses);
			}
			for (const pugi::xml_node& child : element.children())
				if (child.type() == pugi::node_element)
					Walk(fileName, stem, child, uses);
		}

		// A value the game cannot run with: below minimum, or at it when the
		// minimum itself is not allowed. missingIsUnsafe: the reader's default,
		// taken when the value is not given, is unsafe too.
		struct ValueRule
		{
			const char* file;
			const char* element;
			const char* attribute;  // null: the element's text
			double minimum;
			bool minimumAllowed;
			bool missingIsUnsafe;
			const char* must;  // the rule in words
		};
		const ValueRule ValueRules[] = {
			{"resource_table", "ResourceGroup", "ScatterVariance", 0.0, false, true, "above 0"},
			{"menus", "SellResourcesUI/MaxRows", nullptr, 1.0, true, false, "at least 1"},
			{"menus", "SellResourcesUI/MineralsPerRow", nullptr, 1.0, true, false, "at least 1"},
			{"constants", "PlayerLight/RadiusThreshold", nullptr, 0.0, false, false, "above 0"},
		};

		void CheckValues(const std::string& fileName, const std::string& stem, const pugi::xml_node& element,
			std::vector<std::string>& lines)
		{
			for (const ValueRule& rule : ValueRules)
			{
				if (!Matches({rule.file, rule.element, nullptr, nullptr}, stem, element, nullptr))
					continue;
				const bool given = rule.attribute == nullptr || !element.attribute(rule.attribute).empty();
				const std::string name = rule.attribute ? rule.attribute : element.name();
				const std::string must = rule.must;
				if (!given)
				{
					if (rule.missingIsUnsafe)
						lines.push_back(DescribeRecord(fileName, element) + ": '" + name + "' must be given, " + must);
					continue;
				}
				const char* text = rule.attribute ? element.attribute(rule.attribute).value() : element.child_value();
				const double value = std::strtod(text, nullptr);
				if (value < rule.minimum || (value == rule.minimum && !rule.minimumAllowed))
					lines.push_back(DescribeRecord(fileName, element) + ": '" + name + "' must be " + must + " (is " +
						text + ")");
			}
			// A light without a picture draws nothing the pieces agree on; one
			// made from a template may take the template's.
			if (stem == "entities" && std::strcmp(element.name(), "LightComponent") == 0 && !element.child("Texture") &&
				element.parent().attribute("Template").empty())
				lines.push_back(DescribeRecord(fileName, element) + ": LightComponent without 'Texture'");
			for (const pugi::xml_node& child : element.children())
				if (child.type() == pugi::node_element)
					CheckValues(fileName, stem, child, lines);
		}
	}

	std::string DescribeRecord(const std::string& fileName, const pugi::xml_node& node)
	{
		const pugi::xml_node top = TopElement(node);
		pugi::xml_node item = node;
		while (item.parent() && item.parent() != top && item.parent() != node.root())
			item = item.parent();
		if (item == top)
			return fileName;
		const char* name = item.attribute("Name").value();
		if (!*name)
			name = item.child("Name").child_value();
		if (!*name)
			name = item.child("File").child_value();
		return fileName + ": " + item.name() + " '" + name + "'";
	}

	void CollectDefinitionNames(const std::string& fileName, const std::string& tableFile,
		const pugi::xml_node& document, std::vector<NameUse>& uses)
	{
		const std::string stem = FileStem(tableFile);
		for (const pugi::xml_node& child : document.children())
			if (child.type() == pugi::node_element)
				Walk(fileName, stem, child, uses);
	}

	void CollectUnsafeValues(const std::string& fileName, const std::string& tableFile, const pugi::xml_node& document,
		std::vector<std::string>& lines)
	{
		const std::string stem = FileStem(tableFile);
		for (const pugi::xml_node& child : document.children())
			if (child.type() == pugi::node_element)
				CheckValues(fileName, stem, child, lines);
	}
}
