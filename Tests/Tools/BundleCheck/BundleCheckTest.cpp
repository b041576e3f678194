#include "Common/Definitions/TextSettingsDefinition.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Desktop/Graphics/ImageFileHelper.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <pugixml.hpp>
#include <regex>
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
			// A pickup placed by hand stands for a collectible or a blueprint,
			// never for the entity it would be.
			{"EditorPickupOfAnEntity", "Definitions/editor_pickups.xml", "<Value>old_lantern<", "<Value>orb_all<",
				"Definitions/editor_pickups.xml: EditorPickup 'pickup_old_lantern': collectible or blueprint 'orb_all' "
				"not found"},
			// A minimap marker is a picture of the minimap's own folder: one
			// that lies only elsewhere is missing.
			{"MinimapMarkerOutsideItsFolder", "Definitions/entities.xml", "<Texture>marker_tube<",
				"<Texture>Textures/Props/tube<",
				"Definitions/entities.xml: Entity 'teleporter': minimap texture 'Textures/Props/tube' not found"},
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
			// What a level script's nodes name by their properties.
			{"ScriptSoundOfNoCue", "Patchsets/vault.le", "<Value>vault_crank</Value>", "<Value>vault_crunk</Value>",
				"Patchsets/vault.le: vault/crank_click: sound cue 'vault_crunk' not found"},
			{"ScriptFloodOfNoLiquid", "Patchsets/chapel_crypt.le", "<Value>crypt_flood</Value>", "<Value>crypt_fluid</Value>",
				"Patchsets/chapel_crypt.le: chapel_crypt/gallery_flood_in: foreground liquid 'crypt_fluid' not found"},
			{"ScriptCounterOfNoRecord", "Patchsets/colossus_arena.le", "<Value>games_finished</Value>",
				"<Value>games_done</Value>",
				"Patchsets/colossus_arena.le: colossus_arena/end_game_counted: counter 'games_done' not found"},
			{"ScriptEntityOfNoNodeKind", "Patchsets/townhub.le", "<Definition>Always</Definition>",
				"<Definition>Sometimes</Definition>", "Patchsets/townhub.le: townhub/town_morning: script node 'Sometimes' not found"},
			{"FontNotInTheSet", "Definitions/menus.xml", "Font=\"menu_text\"", "Font=\"menu_serif\"",
				"Definitions/menus.xml: MenuDefinition 'default': font 'menu_serif' not listed in Fonts/fonts.txt"},
			{"FrontEndSpriteSetAbsent", "Menus/loader/spriteset.dat", "", "",
				"code: sprite set 'Menus/loader' not found"},
			// The effect files fill one table: a name given twice plays only
			// the later file's effect.
			{"EffectNameGivenTwice", "Effects/minimap_glow.pe", "</ParticleEffect>",
				"</ParticleEffect>\n<ParticleEffect><Name>hud_glow_damage</Name><Declaration>Emitter</Declaration>"
				"</ParticleEffect>",
				"Effects/minimap_glow.pe: particle effect 'hud_glow_damage' given again, first in Effects/hud_glows.pe"},
			{"SpeakerOfNoConversation", "Definitions/entities.xml", "<ActionParameter>elder_talk<",
				"<ActionParameter>elder_chat<",
				"Definitions/entities.xml: Entity 'elder': conversation 'elder_chat' not found"},
			{"SpeakerThatDoesNotSpeak", "Definitions/entities.xml", "<Entity Name=\"workbench\">\n\t\t<SpeakerComponent/>",
				"<Entity Name=\"workbench\">",
				"Definitions/conversations.xml: Conversation 'workbench_talk': speaker 'workbench' does not speak (no SpeakerComponent)"},
			{"OrbThatIsNoPickup", "Definitions/entities.xml",
				"<PickupComponent><WaterRefillAmount>10</WaterRefillAmount></PickupComponent>", "",
				"code: pickup entity 'orb_water_drop' has no PickupComponent"},
			{"PossessableObjectsWithoutTheirGhost", "Definitions/entities.xml", "<Entity Name=\"ghost\">",
				"<Entity Name=\"ghost_of_old\">", "code: ghost entity 'ghost' not found"},
			{"GhostThatIsNoGhost", "Definitions/entities.xml", "<Entity Name=\"ghost\">",
				"<Entity Name=\"ghost\"/><Entity Name=\"ghost_of_old\">",
				"code: ghost entity 'ghost' has no GhostComponent"},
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
			// What the Colossus's definition names: the shapes her moves fly to
			// in her level, her aim bone and her shots' origin bone in her
			// character, her rush weapon and its triggers, her environments.
			{"ColossusPerchAbsent", "Patchsets/colossus_arena.le", "<Name>perch_left</Name>", "<Name>perch_west</Name>",
				"Patchsets/colossus_arena.le: colossus_arena/colossus: safe spot 'colossus_arena/perch_left' not found"},
			{"ColossusAimBoneAbsent", "Definitions/entities.xml", "<AimBone>cannon</AimBone>", "<AimBone>gun</AimBone>",
				"Definitions/entities.xml: Entity 'colossus' (its BossColossusComponent): character bone 'colossus/gun' "
				"not found in Characters/colossus.rig"},
			{"ProjectileOriginBoneAbsent", "Definitions/entities.xml", "<ProjectileOriginBone>muzzle<",
				"<ProjectileOriginBone>barrel<",
				"Definitions/entities.xml: Entity 'colossus' (weapon 'beam'): character bone 'colossus/barrel' not found "
				"in Characters/colossus.rig"},
			{"ColossusRushWeaponAbsent", "Definitions/entities.xml", "<Weapon Name=\"melee\">", "<Weapon Name=\"ram\">",
				"Definitions/entities.xml: Entity 'colossus' (its BossColossusComponent): entity weapon 'colossus/melee' "
				"not found"},
			{"ColossusRushTriggerDeclaredAsBool", "Definitions/animations.xml", "<Input Name=\"rush_up\" Type=\"trigger\"/>",
				"<Input Name=\"rush_up\"/>",
				"Definitions/entities.xml: Entity 'colossus' (its BossColossusComponent): animation trigger "
				"'colossus/rush_up' is no trigger"},
			{"ColossusFightFlashAbsent", "Definitions/screen_flashes.xml", "Name=\"colossus_boss_phase_change\"",
				"Name=\"colossus_phase\"",
				"Definitions/entities.xml: Entity 'colossus' (its fight): screen flash 'colossus_boss_phase_change' not "
				"found"},
			{"ColossusLoopAbsentFromHerSound", "Definitions/entities.xml", "<Loop Name=\"colossus_rush\"",
				"<Loop Name=\"colossus_ram\"",
				"Definitions/entities.xml: Entity 'colossus' (its BossColossusComponent): entity loop "
				"'colossus/colossus_rush' not found among its AudioComponent's loops"},
			{"ColossusEnvironmentAbsent", "Definitions/entities.xml", "<DisabledEnvironment>colossus_arena_down<",
				"<DisabledEnvironment>colossus_arena_dim<",
				"Definitions/entities.xml: Entity 'colossus' (its BossColossusComponent): environment "
				"'colossus_arena_dim' not found"},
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
			{"BlinkingCharacterWithoutItsEye", "Characters/vendor.rig", "Eye", "Eya",
				"Definitions/entities.xml: Entity 'vendor': blink part 'vendor/Eye' not found in Characters/vendor.rig"},
			{"StateAnimationAbsentFromTheCharacter", "Definitions/animations.xml", "<Animation>shoot</Animation>",
				"<Animation>shot</Animation>",
				"Definitions/animations.xml: Animation 'sentinel' state 'shoot': character animation 'sentinel/shot' not found in Characters/sentinel.rig"},
			{"BeltEndPieceOfNoEntity", "Definitions/entities.xml", "<EndPiece>foundry_belt_end<", "<EndPiece>belt_end<",
				"Definitions/entities.xml: Entity 'foundry_belt_fast': entity 'belt_end' not found"},
			{"PodiumGainOfNoCue", "Definitions/constants.xml", "<SoundAbilityGain>ability_gain<",
				"<SoundAbilityGain>ability_gained<",
				"Definitions/constants.xml: Settings 'default': sound cue 'ability_gained' not found"},
			{"PodiumFrontOfNoEntity", "Definitions/entities.xml", "<FrontEntity>hook_podium_front<",
				"<FrontEntity>hook_front<", "Definitions/entities.xml: Entity 'hook_podium': entity 'hook_front' not found"},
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
				"Patchsets/townhub.le: townhub/to_cave: door 'ore_cave/cave_from_town'",
				"Tiles/townhub.xml: Tile 'rock': material 'rock'",
				"Levelgraph/levelgraph.bin: level 'townhub': level door 'townhub/to_cave'",
				"code: upgrade 'fate.xpx2'",
				"Definitions/outsets.xml: Outset 'new_game': entrance 'townhub/town_start'",
				"Patchsets/townhub.le: townhub/town_morning: script node 'Always'",
				"Patchsets/colossus_arena.le: colossus_arena/end_farewell: zevivav message 'zevivav_farewell'",
				"Definitions/tutorial_indicators.xml: Tutorial 'tutorial_jump': input action 'jump'",
				"Definitions/menus.xml: MenuDefinition 'default': font 'menu_text'",
				"code: sprite set 'Menus/loader'",
				"code: achievement 'ach_max_level'",
				"code: counter 'cntr_caves_completed'",
				"Definitions/entities.xml: Entity 'sentinel' (its fight): earthquake 'cam_shake_medium'",
				"Definitions/entities.xml: Entity 'sentinel' (its fight): achievement 'ach_defeat_totem'",
				"Definitions/entities.xml: Entity 'player': character event 'player/stepL'",
				"Definitions/entities.xml: Entity 'foundry_crusher': character bone 'foundry_crusher/base'",
				"Definitions/entities.xml: Entity 'foundry_crusher': character bone 'foundry_crusher/piston'",
				"Definitions/entities.xml: Entity 'foundry_belt_fast': entity 'foundry_belt_end'",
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

		// WCAG's relative luminance of a colour of channels 0 to 1.
		double Luminance(double r, double g, double b)
		{
			const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
			return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
		}

		double Contrast(double a, double b)
		{
			return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
		}

		// "r;g;b;a" or "r g b a", channels 0 to 1.
		std::vector<double> Channels(std::string text)
		{
			std::replace(text.begin(), text.end(), ';', ' ');
			std::istringstream in(text);
			std::vector<double> channels;
			for (double c = 0.0; in >> c;)
				channels.push_back(c);
			return channels;
		}

		// A picture of the built bundle as RGBA pixels; false when it does not read.
		bool ReadPicture(const std::filesystem::path& file, SharedByteArray& pixels, ImageInfo& info)
		{
			std::ifstream in(file, std::ios::binary);
			const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
				std::istreambuf_iterator<char>()};
			return DecodePng(bytes.data(), bytes.size(), file.string(), pixels, info) && info.channels == 4;
		}

		// Every colour the HUD and the menus give their texts, from the built
		// definitions (the glyphs are white, so a text without a colour of its
		// own is white), stands out at 4.5 to 1 from every panel and button
		// frame the screens lay texts on, and from the talk's bubble and name
		// tag. The pictures are partly see-through:
		// each pixel is taken over black and over white, for the darkest and
		// the lightest the world behind can make it.
		TEST(ReadableText, EveryTextColourStandsOutFromThePanelsItIsDrawnOn)
		{
			const std::filesystem::path bundle(VEK_BUILT_BUNDLE_DIR);
			std::map<std::string, std::vector<double>> colours{{"white glyphs", {1.0, 1.0, 1.0}}};
			struct Source
			{
				const char* file;
				const char* path;  // of the elements, or of the attributes after an '@'
			};
			const Source sources[] = {
				{"textformats.xml", "/TextFormatDefinitions/TextFormat/Color"},
				{"speaking_styles.xml", "/SpeakingStyleDefinitions/SpeakingStyle/*[contains(name(), 'Color')]"},
				{"world_map.xml", "//TextColor"},
				{"menus.xml", "//ButtonsUI/@Color"},
			};
			for (const Source& source : sources)
			{
				pugi::xml_document document;
				ASSERT_TRUE(document.load_file((bundle / "Definitions" / source.file).c_str())) << source.file;
				const pugi::xpath_node_set found = document.select_nodes(source.path);
				EXPECT_FALSE(found.empty()) << source.file << " " << source.path;
				for (const pugi::xpath_node& node : found)
				{
					const pugi::xml_node owner = node.attribute() ? node.parent() : node.node().parent();
					const std::string text = node.attribute() ? node.attribute().value() : node.node().text().get();
					const std::string name = std::string(source.file) + " " + owner.attribute("Name").value() + " " +
						(node.attribute() ? node.attribute().name() : node.node().name());
					colours[name] = Channels(text);
					ASSERT_GE(colours[name].size(), 3u) << name;
				}
			}

			struct Backdrop
			{
				std::string where;
				double darkest = 1.0;
				double lightest = 0.0;

				// An RGBA pixel over black and over white.
				void Take(const unsigned char* p)
				{
					const double alpha = p[3] / 255.0;
					for (double behind : {0.0, 1.0})
					{
						const auto over = [&](unsigned char c) { return c / 255.0 * alpha + behind * (1.0 - alpha); };
						const double l = Luminance(over(p[0]), over(p[1]), over(p[2]));
						darkest = std::min(darkest, l);
						lightest = std::max(lightest, l);
					}
				}
			};
			std::vector<Backdrop> backdrops;
			for (const char* folder : {"UI", "Menus"})
				for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle / folder))
				{
					if (entry.path().extension() != ".txt")
						continue;
					std::ifstream list(entry.path());
					SharedByteArray pixels;
					ImageInfo info;
					ASSERT_TRUE(
						ReadPicture(std::filesystem::path(entry.path()).replace_extension(".png"), pixels, info))
						<< entry.path();
					std::string name, equals;
					for (int x = 0, y = 0, width = 0, height = 0; list >> name >> equals >> x >> y >> width >> height;)
					{
						if (name != "panel" && name != "button_frame")
							continue;
						Backdrop backdrop{entry.path().parent_path().filename().string() + " " + name};
						// The inside, where the texts stand: the rim, its bevel and the
						// drop shadow inside the piece are lines of their own.
						constexpr int Rim = 6;
						for (int py = y + Rim; py < y + height - Rim; ++py)
							for (int px = x + Rim; px < x + width - Rim; ++px)
							{
								const unsigned char* p = pixels.get() +
									(std::size_t(py) * std::size_t(info.bufferWidth) + std::size_t(px)) * 4;
								backdrop.Take(p);
							}
						// The pages share their pieces: each look is checked once.
						if (std::none_of(backdrops.begin(), backdrops.end(), [&](const Backdrop& seen) {
								return seen.darkest == backdrop.darkest && seen.lightest == backdrop.lightest;
							}))
							backdrops.push_back(backdrop);
					}
				}
			// The talk's bubble and name tag: the middle piece of each frame,
			// the one the text stands on.
			for (const char* middle : {"talk_box5.png", "name_tag5.png"})
			{
				SharedByteArray pixels;
				ImageInfo info;
				ASSERT_TRUE(ReadPicture(bundle / "Frames" / middle, pixels, info)) << middle;
				Backdrop backdrop{middle};
				for (std::size_t at = 0; at < std::size_t(info.bufferWidth) * std::size_t(info.bufferHeight); ++at)
					backdrop.Take(pixels.get() + at * 4);
				backdrops.push_back(backdrop);
			}
			ASSERT_FALSE(backdrops.empty());

			for (const auto& [name, c] : colours)
			{
				const double text = Luminance(c[0], c[1], c[2]);
				for (const Backdrop& backdrop : backdrops)
				{
					EXPECT_GE(Contrast(text, backdrop.lightest), 4.5)
						<< name << " on the lightest of " << backdrop.where;
					EXPECT_GE(Contrast(text, backdrop.darkest), 4.5) << name << " on the darkest of " << backdrop.where;
				}
			}
		}

		// The lines of a language by key, from all of its files in the built
		// bundle ("<language>.csv", "<language>_world.csv", ...).
		std::map<std::string, std::string> LanguageLines(const std::filesystem::path& bundle,
			const std::string& language)
		{
			std::map<std::string, std::string> lines;
			for (const auto& entry : std::filesystem::directory_iterator(bundle / "Language"))
			{
				const std::string file = entry.path().filename().string();
				if (entry.path().extension() != ".csv" ||
					(file != language + ".csv" && file.rfind(language + "_", 0) != 0))
					continue;
				std::ifstream in(entry.path());
				for (std::string row; std::getline(in, row);)
				{
					const std::size_t tab = row.find('\t');
					if (row.empty() || row[0] == '#' || tab == std::string::npos)
						continue;
					const std::size_t end = row.find('\t', tab + 1);
					lines[row.substr(0, tab)] = row.substr(tab + 1, end == std::string::npos ? end : end - tab - 1);
				}
			}
			return lines;
		}

		// No text a layout gives its labels and buttons, nor the system
		// screen's commands, overflows its frame in any language: each line is
		// laid out with the built font and the label's fitting (its scales
		// from the base down to the smallest) in the frame of the label's
		// picture, as the label lays it out, and what it shrinks to still has
		// lines of 12 pixels at 1280 by 720. Placeholders stand for numbers
		// of four digits.
		TEST(ReadableText, NoLabelsTextOverflowsItsFrameInAnyLanguage)
		{
			const std::filesystem::path bundle(VEK_BUILT_BUNDLE_DIR);
			test::TempFolder save;
			FileHandler::Initialize(bundle.string(), save.String());
			auto& settingsTable = DefinitionTable<TextSettingsDefinition>::Instance();
			if (settingsTable.Find(InternString("menu_button")) == nullptr)
				settingsTable.ParseFile("Definitions/textsettings.xml");
			ASSERT_NE(settingsTable.Find(InternString("menu_button")), nullptr);

			struct Text
			{
				std::string where;
				std::string key;
				std::string settings;  // a text settings name, else
				std::string font;      // a font at scale 1
				float width = 0.0f;
				float height = 0.0f;
			};
			std::vector<Text> texts;
			for (const auto& entry : std::filesystem::recursive_directory_iterator(
					 std::filesystem::path(VEK_BUNDLE_DIR) / "Sources" / "SpriteSets"))
			{
				if (entry.path().filename() != "spriteset.xml")
					continue;
				pugi::xml_document document;
				ASSERT_TRUE(document.load_file(entry.path().c_str())) << entry.path();
				// The frame of each picture: its "bounds" shape's extent.
				std::map<std::string, std::pair<float, float>> frames;
				for (pugi::xml_node definition : document.child("SpriteSet").children("Definition"))
				{
					const pugi::xml_node bounds = definition.find_child_by_attribute("Shape", "Name", "bounds");
					std::istringstream points(bounds.child_value("Points"));
					float lowX = 0, lowY = 0, highX = 0, highY = 0;
					bool first = true;
					for (float x = 0, y = 0; points >> x >> y; first = false)
					{
						lowX = first ? x : std::min(lowX, x);
						highX = first ? x : std::max(highX, x);
						lowY = first ? y : std::min(lowY, y);
						highY = first ? y : std::max(highY, y);
					}
					if (!first)
						frames[definition.attribute("Name").value()] = {highX - lowX, highY - lowY};
				}
				const std::string layout = entry.path().parent_path().filename().string();
				for (const pugi::xpath_node& node : document.select_nodes("//Instance"))
				{
					const pugi::xml_node instance = node.node();
					std::map<std::string, std::string> properties;
					std::string name = instance.attribute("Name").value();
					for (std::size_t at = 0; at != std::string::npos;)
					{
						const std::size_t end = name.find("__", at);
						const std::string part = name.substr(at, end == std::string::npos ? end : end - at);
						const std::size_t dollar = part.find('$');
						if (dollar != std::string::npos)
							properties[part.substr(0, dollar)] = part.substr(dollar + 1);
						at = end == std::string::npos ? end : end + 2;
					}
					const auto frame = frames.find(instance.attribute("Definition").value());
					// Only labels and buttons draw their text, and only with a font.
					if ((name.rfind("label_", 0) != 0 && name.rfind("button_", 0) != 0) ||
						properties.count("text") == 0 || frame == frames.end() ||
						(properties["settings"].empty() && properties["font"].empty()))
						continue;
					texts.push_back(
						{layout + " " + name.substr(0, name.find("__")), properties["text"], properties["settings"],
							properties["font"], frame->second.first * instance.attribute("ScaleX").as_float(1.0f),
							frame->second.second * instance.attribute("ScaleY").as_float(1.0f)});
				}
				// The system screen's commands are the buttons its list makes
				// from the list's template, with the list's text settings.
				if (layout == "game_menus")
				{
					ASSERT_TRUE(frames.count("list_button"));
					for (const char* key : {"menu_system_options", "menu_system_difficulty", "menu_system_selfdestruct",
							 "menu_system_selfdestruct_checkpoint", "menu_system_town_portal", "menu_system_exit"})
						texts.push_back({"game_menus system command", key, "menu_button", "",
							frames["list_button"].first, frames["list_button"].second});
				}
			}
			ASSERT_FALSE(texts.empty());

			std::map<std::string, Font> fonts;
			const auto fontNamed = [&](const std::string& name) -> const Font& {
				auto found = fonts.find(name);
				if (found == fonts.end())
				{
					found = fonts.try_emplace(name).first;
					LoadFontFile(nullptr, "Fonts/" + name + ".fnt", found->second);
				}
				return found->second;
			};
			for (const std::string language : {"en", "ja"})
			{
				const std::map<std::string, std::string> lines = LanguageLines(bundle, language);
				ASSERT_FALSE(lines.empty()) << language;
				for (const Text& text : texts)
				{
					const auto line = lines.find(text.key);
					ASSERT_NE(line, lines.end()) << language << " " << text.key;
					const std::string shown = std::regex_replace(line->second, std::regex("%[0-9]+%"), "9999");
					const TextSettingsDefinition* settings =
						text.settings.empty() ? nullptr : settingsTable.Find(InternStdString(text.settings));
					ASSERT_TRUE(text.settings.empty() || settings != nullptr) << text.where;
					const std::string font = settings && !settings->Font.empty() ? settings->Font.c_str() : text.font;
					ASSERT_FALSE(font.empty()) << text.where << " names no font";
					FontLayoutPtr laid;
					std::string error;
					FontLayout::LayoutToFit({0.0f, 0.0f, text.width, text.height}, laid,
						settings ? settings->BaseScale : 1.0f, settings ? settings->DynamicScaleMin : 1.0f,
						settings ? settings->DynamicScaleAttempts : 0, nullptr, fontNamed(font), shown, 0, 0, &error);
					EXPECT_FALSE(laid->overflowed)
						<< language << ": " << text.where << " (" << text.width << " by " << text.height
						<< ") cannot hold " << text.key << " \"" << shown << "\"";
					// Shrunk to fit, its lines still read at 12 pixels at 720 lines.
					EXPECT_GE(laid->scale * float(fontNamed(font).lineHeight) * 720.0f / 1080.0f, 12.0f)
						<< language << ": " << text.where << " shrinks " << text.key << " to " << laid->scale;
				}
			}
		}
	}
}
