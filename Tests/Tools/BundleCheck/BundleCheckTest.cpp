#include "Common/Graphics/FontFile.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;

		// One fault planted in a copy of the bundle the build assembles: the first
		// "from" in the file becomes "to" (an empty "from" removes the file), and
		// the check then says exactly "expected", and fails.
		struct Fault
		{
			const char* name;
			const char* file;
			const char* from;
			const char* to;
			const char* expected;
		};

		const Fault Faults[] = {
			{"DoorToNoLevel", "Patchsets/townhub.le", "<Value>ore_cave</Value>", "<Value>no_such_cave</Value>",
				"Patchsets/townhub.le: townhub/to_cave: level 'no_such_cave' not found"},
			{"TierReferenceToNoWeapon", "Definitions/upgrades.xml", "<Reference>pickaxe_2</Reference>",
				"<Reference>pickaxe_9</Reference>", "Definitions/upgrades.xml: Upgrade 'pickaxe': weapon 'pickaxe_9' not found"},
			{"JumpToNoConversation", "Definitions/conversations.xml", "TargetConversation=\"vendor_buy\"",
				"TargetConversation=\"vendor_nowhere\"",
				"Definitions/conversations.xml: Conversation 'vendor_talk': conversation 'vendor_nowhere' not found"},
			{"UpgradeTierObjectiveOfNoUpgrade", "Definitions/quests.xml", "Target=\"pickaxe\"", "Target=\"shovel\"",
				"Definitions/quests.xml: Quest 'quest_main': upgrade 'shovel' not found"},
			{"KeyMissingFromOneLanguage", "Language/ja_world.csv", "\nlevel_townhub_name\t", "\nlevel_townhub_gone\t",
				"Definitions/levels.xml: Level 'townhub': text 'level_townhub_name' not found in ja"},
			// A line only the code names, and a character no font was baked with.
			{"KeyTheCodeNamesMissingFromOneLanguage", "Language/ja.csv", "\nbanner_died_header\t",
				"\nbanner_died_gone\t", "code: text 'banner_died_header' not found in ja"},
			{"CharacterNoFontHas", "Language/ja.csv", "\npopup_died\t力尽きた", "\npopup_died\t力尽きた丼",
				"Language/ja: line 'popup_died': character 'U+4E3C 丼' not in the fonts body_medium, body_xsmall, "
				"debug_small, header_drop, ingame_small, menu_text"},
			// The level-up's effect is an entity, though its name ends in "Effect".
			{"LevelUpEffectThatIsNoEntity", "Definitions/experience.xml", "<LevelupEffect>effect_player_levelup<",
				"<LevelupEffect>upgrade_glow<",
				"Definitions/experience.xml: ExperienceDefinition 'default': entity 'upgrade_glow' not found"},
			{"TilePictureAbsent", "Tiles/townhub/rock.png", "", "",
				"Tiles/townhub.xml: Tile 'rock': texture 'Tiles/townhub/rock.png' not found"},
			{"GraphDoorAbsentFromItsLevel", "Patchsets/townhub.le", "<Name>to_arena</Name>", "<Name>to_nowhere</Name>",
				"Levelgraph/levelgraph.bin: level 'townhub': level door 'townhub/to_arena' not found"},
			{"IndicatorOfNoInputAction", "Definitions/tutorial_indicators.xml", "Action=\"jump\"", "Action=\"Jump\"",
				"Definitions/tutorial_indicators.xml: Tutorial 'tutorial_jump': input action 'Jump' not found"},
			{"ToolButtonOfNoInputAction", "Definitions/upgrades_equipment.xml", "<UseToolFixedButton>tool_hook<",
				"<UseToolFixedButton>tool_grapple<",
				"Definitions/upgrades_equipment.xml: Upgrade 'hook': input action 'tool_grapple' not found"},
			{"OutsetEntranceAbsent", "Definitions/outsets.xml", "<Entrance>town_start</Entrance>",
				"<Entrance>player_start</Entrance>",
				"Definitions/outsets.xml: Outset 'new_game': entrance 'townhub/player_start' not found"},
			{"ScriptEntityOfNoNodeKind", "Patchsets/townhub.le", "<Definition>Always</Definition>",
				"<Definition>Sometimes</Definition>", "Patchsets/townhub.le: townhub/town_morning: script node 'Sometimes' not found"},
			{"FontNotInTheSet", "Definitions/menus.xml", "Font=\"menu_text\"", "Font=\"menu_serif\"",
				"Definitions/menus.xml: MenuDefinition 'default': font 'menu_serif' not listed in Fonts/fonts.txt"},
			{"FrontEndSpriteSetAbsent", "Menus/loader/spriteset.dat", "", "",
				"code: sprite set 'Menus/loader' not found"},
			{"SpeakerOfNoConversation", "Definitions/entities.xml", "<ActionParameter>elder_talk<",
				"<ActionParameter>elder_chat<",
				"Definitions/entities.xml: Entity 'elder': conversation 'elder_chat' not found"},
			{"SpeakerThatDoesNotSpeak", "Definitions/entities.xml", "<Entity Name=\"workbench\">\n\t\t<SpeakerComponent/>",
				"<Entity Name=\"workbench\">",
				"Definitions/conversations.xml: Conversation 'workbench_talk': speaker 'workbench' does not speak (no SpeakerComponent)"},
			{"OrbThatIsNoPickup", "Definitions/entities.xml",
				"<PickupComponent><WaterRefillAmount>10</WaterRefillAmount></PickupComponent>", "",
				"code: pickup entity 'orb_water_drop' has no PickupComponent"},
			// What a boss's fight script names, as its component builds it.
			{"BossWeaponAbsentFromItsAttacks", "Definitions/entities.xml", "<Weapon Name=\"ranged_phase2\">",
				"<Weapon Name=\"ranged_phase2b\">",
				"Definitions/entities.xml: Entity 'sentinel' (its fight): entity weapon 'sentinel/ranged_phase2' not found"},
			{"BossFlashAbsent", "Definitions/screen_flashes.xml", "Name=\"sentinel_boss_phase_change\"",
				"Name=\"sentinel_boss_phase\"",
				"Definitions/entities.xml: Entity 'sentinel' (its fight): screen flash 'sentinel_boss_phase_change' not found"},
			{"BossOrbsAbsent", "Definitions/entities.xml", "<Entity Name=\"orb_all\" Template",
				"<Entity Name=\"orb_any\" Template",
				"Definitions/entities.xml: Entity 'priest' (its fight): pickup entity 'orb_all' not found"},
			{"PriestQuickWeaponAbsent", "Definitions/entities.xml", "<Weapon Name=\"ranged_quick\">",
				"<Weapon Name=\"ranged_fast\">",
				"Definitions/entities.xml: Entity 'priest' (its fight): entity weapon 'priest/ranged_quick' not found"},
			{"PriestSafeSpotAbsent", "Patchsets/chapel_arena.le", "<Name>safespot_3</Name>", "<Name>safespot_9</Name>",
				"Patchsets/chapel_arena.le: chapel_arena/priest: safe spot 'chapel_arena/safespot_3' not found"},
			// The chapel's arena raises "start_boss" too: the signal only the
			// Sentinel's arena raises.
			{"BossSignalNeverRaised", "Patchsets/sentinel_arena.le", "<Value>prepare_kill_worshipper</Value>",
				"<Value>prepare_the_worshipper</Value>",
				"Definitions/entities.xml: Entity 'sentinel' (its fight): script signal 'prepare_kill_worshipper' not "
				"raised by any level script"},
			{"InlineProjectileOfNoEntity", "Definitions/entities.xml",
				"<Projectile>projectile_sentinel</Projectile><AttackSound>sentinel_shot</AttackSound>"
				"<AttackAnimation>shoot</AttackAnimation><Cooldown>2",
				"<Projectile>projectile_sentry</Projectile><AttackSound>sentinel_shot</AttackSound>"
				"<AttackAnimation>shoot</AttackAnimation><Cooldown>2",
				"Definitions/entities.xml: Entity 'sentinel': entity 'projectile_sentry' not found"},
			// Values the game cannot run with.
			{"ScatterVarianceOfZero", "Definitions/resource_table.xml", "ScatterVariance=\"0.3\"", "ScatterVariance=\"0\"",
				"Definitions/resource_table.xml: ResourceTable 'default': 'ScatterVariance' must be above 0 (is 0)"},
			{"ScatterVarianceMissing", "Definitions/resource_table.xml", " ScatterVariance=\"0.3\"", "",
				"Definitions/resource_table.xml: ResourceTable 'default': 'ScatterVariance' must be given, above 0"},
			{"NoRowsOfMinerals", "Definitions/menus.xml", "<MaxRows>3</MaxRows>", "<MaxRows>0</MaxRows>",
				"Definitions/menus.xml: MenuDefinition 'default': 'MaxRows' must be at least 1 (is 0)"},
			{"NoMineralsInARow", "Definitions/menus.xml", "<MineralsPerRow>6</MineralsPerRow>",
				"<MineralsPerRow>0</MineralsPerRow>",
				"Definitions/menus.xml: MenuDefinition 'default': 'MineralsPerRow' must be at least 1 (is 0)"},
			{"RadiusThresholdOfZero", "Definitions/constants.xml", "<RadiusThreshold>0.25</RadiusThreshold>",
				"<RadiusThreshold>0</RadiusThreshold>",
				"Definitions/constants.xml: Settings 'default': 'RadiusThreshold' must be above 0 (is 0)"},
			{"LightWithoutTexture", "Definitions/entities.xml", "<Entity Name=\"trial_goal\"/>",
				"<Entity Name=\"trial_goal\"><LightComponent/></Entity>",
				"Definitions/entities.xml: Entity 'trial_goal': LightComponent without 'Texture'"},
			{"MapLevelWithoutItsPicture", "Worldmap/townhub.png", "", "", "code: texture 'Worldmap/townhub' not found"},
			{"MainMenuOverNoCutscene", "Definitions/menus.xml", "<MainMenuCutscene>main_menu_intro<",
				"<MainMenuCutscene>main_menu_outro<",
				"Definitions/menus.xml: MenuDefinition 'default': cutscene 'main_menu_outro' not found"},
			// What the code and the machines ask of an entity's character.
			{"CodeLocatorRenamedInTheCharacter", "Characters/digger.rig", "Particle_Slayer", "Particle_Slayed",
				"code: character locator 'player/Particle_Slayer' not found in Characters/digger.rig"},
			{"BlinkingCharacterWithoutItsEye", "Characters/crawler.rig", "Eye", "Eya",
				"Definitions/entities.xml: Entity 'crawler': blink part 'crawler/Eye' not found in Characters/crawler.rig"},
			{"StateAnimationAbsentFromTheCharacter", "Definitions/animations.xml", "<Animation>shoot</Animation>",
				"<Animation>shot</Animation>",
				"Definitions/animations.xml: Animation 'sentinel' state 'shoot': character animation 'sentinel/shot' not found in Characters/sentinel.rig"},
			{"FightTriggerDeclaredAsBool", "Definitions/animations.xml", "<Input Name=\"broken\" Type=\"trigger\"/>",
				"<Input Name=\"broken\"/>",
				"Definitions/entities.xml: Entity 'sentinel' (its fight): animation trigger 'sentinel/broken' is no trigger"},
		};

		void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

		struct CheckRun
		{
			int status = -1;
			std::vector<std::string> lines;  // but the "not checked yet" ones
		};

		CheckRun RunCheck(const std::string& bundle, const char* options = "")
		{
			CheckRun run;
			const std::string command = std::string(VEK_BUNDLE_CHECK) + " " + options + "'" + bundle + "' 2>&1";
			FILE* pipe = popen(command.c_str(), "r");
			if (!pipe)
				return run;
			std::string output;
			char buffer[4096];
			for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
				output.append(buffer, read);
			const int status = pclose(pipe);
			run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			std::istringstream stream(output);
			for (std::string line; std::getline(stream, line);)
				if (line.rfind("not checked yet: ", 0) != 0)
					run.lines.push_back(line);
			return run;
		}

		class PlantedFault : public ::testing::TestWithParam<Fault>
		{
		};

		TEST_P(PlantedFault, GivesExactlyItsLineAndFails)
		{
			const Fault& fault = GetParam();
			test::TempFolder folder;
			const std::filesystem::path bundle = folder.Path() / "Bundle";
			std::filesystem::copy(VEK_BUILT_BUNDLE_DIR, bundle, std::filesystem::copy_options::recursive);
			const std::filesystem::path file = bundle / fault.file;
			ASSERT_TRUE(std::filesystem::exists(file));
			if (*fault.from == '\0')
				std::filesystem::remove(file);
			else
			{
				std::string text = folder.Read("Bundle/" + std::string(fault.file));
				const std::size_t at = text.find(fault.from);
				ASSERT_NE(at, std::string::npos) << fault.from;
				text.replace(at, std::strlen(fault.from), fault.to);
				folder.Write("Bundle/" + std::string(fault.file), text);
			}

			const CheckRun run = RunCheck(bundle.string());
			EXPECT_EQ(run.status, 1);
			EXPECT_THAT(run.lines, ElementsAre(fault.expected));
		}

		INSTANTIATE_TEST_SUITE_P(BundleCheck, PlantedFault, ::testing::ValuesIn(Faults),
			[](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

		// The list names each name with its kind and where it is given, from
		// every source: definition files, level records, outsets, patches,
		// tilesets, the level graph and the code.
		TEST(BundleCheck, ListsEachNameWithItsKindAndPlace)
		{
			const CheckRun run = RunCheck(VEK_BUILT_BUNDLE_DIR, "--list ");
			EXPECT_EQ(run.status, 0);
			const char* const expected[] = {
				"Definitions/upgrades.xml: Upgrade 'pickaxe': weapon 'pickaxe_1'",
				"Definitions/levels.xml: Level 'townhub': patch 'townhub/townhub'",
				"Patchsets/townhub.le: townhub/to_cave: door 'ore_cave/from_town'",
				"Tiles/townhub.xml: Tile 'rock': material 'rock'",
				"Levelgraph/levelgraph.bin: level 'townhub': level door 'townhub/to_cave'",
				"code: upgrade 'fate.xpx2'",
				"Definitions/outsets.xml: Outset 'new_game': entrance 'townhub/town_start'",
				"Patchsets/townhub.le: townhub/town_morning: script node 'Always'",
				"Definitions/tutorial_indicators.xml: Tutorial 'tutorial_jump': input action 'jump'",
				"Definitions/menus.xml: MenuDefinition 'default': font 'menu_text'",
				"code: sprite set 'Menus/loader'",
				"code: achievement 'ach_max_level'",
				"code: counter 'cntr_caves_completed'",
				"Definitions/entities.xml: Entity 'sentinel' (its fight): earthquake 'cam_shake_medium'",
				"Definitions/entities.xml: Entity 'sentinel' (its fight): achievement 'ach_defeat_totem'",
				"Definitions/entities.xml: Entity 'player': character event 'player/stepL'",
				"code: character locator 'player/Particle_Slayer'",
			};
			for (const char* line : expected)
				EXPECT_THAT(run.lines, ::testing::Contains(line));
		}

		// Every font the screens draw with, from the names the bundle and the
		// code give (but the debug texts' and the asset sets', which load and
		// draw nothing) and the fonts the layouts' labels name, is read at
		// 1280 by 720 with lines at least 12 pixels high: the layouts' canvas
		// of 1080 lines is drawn at two thirds.
		TEST(ReadableText, EveryFontTheScreensDrawHasLinesOfTwelvePixelsAt720p)
		{
			const CheckRun run = RunCheck(VEK_BUILT_BUNDLE_DIR, "--list ");
			ASSERT_EQ(run.status, 0);
			std::map<std::string, std::string> fonts;  // name, where it is given
			const std::string kind = ": font '";
			for (const std::string& line : run.lines)
			{
				const std::size_t at = line.find(kind);
				if (at == std::string::npos || line.rfind("Definitions/assetsets.xml", 0) == 0 ||
					line.find("TextSettings 'debug'") != std::string::npos)
					continue;
				const std::size_t begin = at + kind.size();
				fonts.emplace(line.substr(begin, line.size() - begin - 1), line.substr(0, at));
			}
			for (const auto& entry : std::filesystem::recursive_directory_iterator(
					 std::filesystem::path(VEK_BUNDLE_DIR) / "Sources" / "SpriteSets"))
			{
				if (entry.path().filename() != "spriteset.xml")
					continue;
				std::ifstream in(entry.path());
				const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
				for (std::size_t at = text.find("font$"); at != std::string::npos; at = text.find("font$", at + 1))
				{
					const std::size_t end = text.find_first_of("_\"", at + 5);
					std::string name = text.substr(at + 5, end - at - 5);
					// Font names hold underscores; a "__" ends the property.
					for (std::size_t next = end; next < text.size() && text[next] == '_' && text[next + 1] != '_';)
					{
						const std::size_t after = text.find_first_of("_\"", next + 1);
						name += text.substr(next, after - next);
						next = after;
					}
					fonts.emplace(name, entry.path().parent_path().filename().string() + " layout");
				}
			}
			ASSERT_THAT(fonts, ::testing::Contains(::testing::Key("menu_text")));

			constexpr double ScreenLines = 720.0;
			constexpr double CanvasLines = 1080.0;
			for (const auto& [name, where] : fonts)
			{
				const std::filesystem::path file = std::filesystem::path(VEK_BUILT_BUNDLE_DIR) / "Fonts" / (name + ".fnt");
				std::ifstream in(file, std::ios::binary);
				const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
				ASSERT_FALSE(bytes.empty()) << file;
				const FontFileData data = ReadFontFileData(bytes.data(), bytes.size(), file.string());
				EXPECT_GE(data.lineHeight * ScreenLines / CanvasLines, 12.0)
					<< name << " (given by " << where << ") has lines of " << data.lineHeight << " canvas pixels";
			}
		}
	}
}
