/*
 * Pins the table list that the game's and the framework's registration functions build, and checks
 * how a few of those tables load from files on disk. The first test compares the list position by
 * position with a hand-written expectation. The fixture tests write XML into a temporary folder,
 * point FileHandler at it with Mount, and then call Load on the table singletons. The registration
 * list, the FileHandler paths and the tables are shared by the whole process, so a test clears or
 * sets what it depends on before it looks at results.
 */
#include "Game/Definitions/GameDefinitionTables.h"

#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Definitions/AssetSetDefinition.h"
#include "Common/Definitions/DefinitionTables.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Definitions/RumbleDefinition.h"
#include "Common/Definitions/TextFormatDefinition.h"
#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Definitions/TextSettingsDefinition.h"
#include "Game/Definitions/AbilityIconDefinition.h"
#include "Game/Definitions/AnimationDefinition.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/CollectibleValueTableDefinition.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/ConversationDefinition.h"
#include "Game/Definitions/CutsceneDefinition.h"
#include "Game/Definitions/DamageTypeDefinition.h"
#include "Game/Definitions/EarthquakeDefinition.h"
#include "Game/Definitions/EditorPickupDefinition.h"
#include "Game/Definitions/EnvironmentDefinition.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/ForegroundLiquidDefinition.h"
#include "Game/Definitions/GameAudioCueDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Definitions/PriceListDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/ResourceTableDefinition.h"
#include "Game/Definitions/RespawnDefinition.h"
#include "Game/Definitions/ScreenFlashDefinition.h"
#include "Game/Definitions/ScreenTutorialDefinition.h"
#include "Game/Definitions/SpeakingStyleDefinition.h"
#include "Game/Definitions/TimeEffectDefinition.h"
#include "Game/Definitions/TutorialIndicatorDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"
#include "Game/Definitions/ZevivavMessageDefinition.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace vek
{
	namespace
	{
		// Returns the singleton's address as a base pointer, so that tables of different item
		// types fit into one array and can be compared by identity with what was registered.
		template<class T>
		const DefinitionTableBase* TableOf()
		{
			return &DefinitionTable<T>::Instance();
		}

		// Every table of the program in the order the start-up registers them:
		// the game's list, then the framework's.
		TEST(GameDefinitionTables, RegistrationListMatchesTheTableOfTables)
		{
			// The order of the rows is part of the expectation, because row i is checked against
			// registration i. A newly registered table needs its row at the same position. The
			// order isn't strictly alphabetical: ScreenFlashDefinition, for example, comes before
			// PointerDefinition.
			struct Row
			{
				// Compared by address, which tells apart tables that read the same file, such as
				// the two for collectibles.xml.
				const DefinitionTableBase* table;
				// Relative to the bundle folder that FileHandler is given. Files may repeat:
				// collectibles.xml, world_map.xml and achievements.dat each serve two tables.
				const char* file;
				// Normally the bare name of the document element. The audio cues sit deeper in
				// their file, so their row holds the path /Sounds/AudioCues.
				const char* root;
				// The element name that separates two tables sharing both file and root, for
				// example Collectible and CollectibleValueTable.
				const char* item;
				// An XPath relative to the item: "@Name" reads an attribute, while a plain name
				// reads a child element, as for cutscenes ("Name") and languages ("File").
				const char* key;
				// Expected load group, from 0 to 3 in these rows. Tables that share a file also
				// share their group here.
				int32_t group;
			} rows[] = {
				{TableOf<AbilityIconDefinition>(), "Definitions/ability_icons.xml", "AbilityIconDefinitions",
					"AbilityIcon", "@Name", 3},
				{TableOf<AnimationDefinition>(), "Definitions/animations.xml", "Animations", "Animation", "@Name", 2},
				{TableOf<BannerDefinition>(), "Definitions/banners.xml", "Banners", "Banner", "@Name", 3},
				{TableOf<BehaviorDefinition>(), "Definitions/behaviors.xml", "BehaviorDefinitions", "Behavior", "@Name",
					2},
				{TableOf<CollectibleDefinition>(), "Definitions/collectibles.xml", "CollectibleDefinitions",
					"Collectible", "@Name", 3},
				{TableOf<CollectibleValueTableDefinition>(), "Definitions/collectibles.xml", "CollectibleDefinitions",
					"CollectibleValueTable", "@Name", 3},
				{TableOf<CollectorDefinition>(), "Definitions/collectors.xml", "CollectorDefinitions", "Collector",
					"@Name", 2},
				{TableOf<Constants>(), "Definitions/constants.xml", "Constants", "Settings", "@Name", 1},
				{TableOf<ConversationDefinition>(), "Definitions/conversations.xml", "Conversations", "Conversation",
					"@Name", 3},
				{TableOf<CutsceneDefinition>(), "Definitions/cutscenes.xml", "CutsceneDefinitions",
					"CutsceneDefinition", "Name", 0},
				{TableOf<DamageTypeDefinition>(), "Definitions/damage_types.xml", "DamageTypes", "DamageType", "@Name",
					3},
				{TableOf<EarthquakeDefinition>(), "Definitions/earthquakes.xml", "EarthquakeDefinitions", "Earthquake",
					"@Name", 3},
				{TableOf<EditorPickupDefinition>(), "Definitions/editor_pickups.xml", "EditorPickups", "EditorPickup",
					"@Name", 3},
				{TableOf<EnvironmentDefinition>(), "Definitions/environments.xml", "EnvironmentDefinitions",
					"Environment", "@Name", 2},
				{TableOf<ExperienceDefinition>(), "Definitions/experience.xml", "ExperienceDefinitions",
					"ExperienceDefinition", "@Name", 3},
				{TableOf<ForegroundLiquidDefinition>(), "Definitions/foreground_liquids.xml", "ForegroundLiquids",
					"ForegroundLiquid", "@Name", 3},
				{TableOf<GameAudioCueDefinition>(), "Audio/sounds.xml", "/Sounds/AudioCues", "AudioCue", "@Name", 3},
				{TableOf<LevelDefinition>(), "Definitions/levels.xml", "LevelDefinitions", "Level", "@Name", 3},
				{TableOf<LiquidDefinition>(), "Definitions/liquids.xml", "LiquidDefinitions", "Liquid", "@Name", 3},
				{TableOf<MaterialDefinition>(), "Definitions/materials.xml", "MaterialDefinitions", "Material", "@Name",
					3},
				{TableOf<MenuDefinition>(), "Definitions/menus.xml", "MenuDefinitions", "MenuDefinition", "@Name", 0},
				{TableOf<OutsetDefinition>(), "Definitions/outsets.xml", "OutsetDefinitions", "Outset", "@Name", 3},
				{TableOf<ParticleEffectDefinition>(), "Definitions/particles.xml", "ParticleEffectDefinitions",
					"ParticleEffect", "@Name", 1},
				{TableOf<PriceListDefinition>(), "Definitions/pricelists.xml", "PriceLists", "PriceList", "@Name", 2},
				{TableOf<ScreenFlashDefinition>(), "Definitions/screen_flashes.xml", "ScreenFlashes", "ScreenFlash",
					"@Name", 3},
				{TableOf<PointerDefinition>(), "Definitions/pointers.xml", "PointerDefinitions", "Pointer", "@Name", 3},
				{TableOf<QuestDefinition>(), "Definitions/quests.xml", "QuestDefinitions", "Quest", "@Name", 3},
				{TableOf<ResourceDefinition>(), "Definitions/resources.xml", "ResourceDefinitions", "Resource", "@Name",
					3},
				{TableOf<ResourceTableDefinition>(), "Definitions/resource_table.xml", "ResourceTableDefinitions",
					"ResourceTable", "@Name", 3},
				{TableOf<RespawnDefinition>(), "Definitions/respawn.xml", "RespawnDefinitions", "Respawn", "@Name", 3},
				{TableOf<ScreenTutorialDefinition>(), "Definitions/screen_tutorials.xml", "ScreenTutorials",
					"ScreenTutorial", "@Name", 3},
				{TableOf<SpeakingStyleDefinition>(), "Definitions/speaking_styles.xml", "SpeakingStyleDefinitions",
					"SpeakingStyle", "@Name", 3},
				{TableOf<TimeEffectDefinition>(), "Definitions/time_effects.xml", "TimeEffectDefinitions", "TimeEffect",
					"@Name", 3},
				{TableOf<TutorialIndicatorDefinition>(), "Definitions/tutorial_indicators.xml", "TutorialIndicators",
					"Tutorial", "@Name", 3},
				{TableOf<UpgradeDefinition>(), "Definitions/upgrades.xml", "UpgradeDefinitions", "Upgrade", "@Name", 3},
				{TableOf<ZevivavMessageDefinition>(), "Definitions/zevivav_messages.xml", "ZevivavMessageDefinitions",
					"ZevivavMessage", "@Name", 3},
				{TableOf<WeaponDefinition>(), "Definitions/weapons.xml", "WeaponDefinitions", "Weapon", "@Name", 3},
				{TableOf<WorldMapItemsDefinition>(), "Definitions/world_map.xml", "WorldMapDefinitions",
					"WorldMapItems", "@Name", 3},
				{TableOf<WorldMapDefinition>(), "Definitions/world_map.xml", "WorldMapDefinitions", "WorldMap", "@Name",
					3},
				{TableOf<AchievementDefinition>(), "Definitions/achievements.dat", "AchievementDefinitions",
					"Achievement", "@Name", 0},
				{TableOf<AchievementCounterDefinition>(), "Definitions/achievements.dat", "AchievementDefinitions",
					"Counter", "@Name", 0},
				{TableOf<FrameworkConstants>(), "Definitions/framework_constants.xml", "FrameworkConstants", "Settings",
					"@Name", 0},
				{TableOf<LanguageDefinition>(), "Definitions/languages.xml", "LanguageDefinitions", "Language", "File",
					0},
				{TableOf<RumbleDefinition>(), "Definitions/rumbles.xml", "RumbleDefinitions", "Rumble", "@Name", 0},
				{TableOf<TextFormatDefinition>(), "Definitions/textformats.xml", "TextFormatDefinitions", "TextFormat",
					"@Name", 0},
				{TableOf<TextItemDefinition>(), "Definitions/textitems.xml", "TextItemDefinitions", "TextItem", "@Name",
					0},
				{TableOf<TextSettingsDefinition>(), "Definitions/textsettings.xml", "TextSettingsDefinitions",
					"TextSettings", "@Name", 0},
				{TableOf<AssetSetDefinition>(), "Definitions/assetsets.xml", "AssetSets", "AssetSet", "@Name", 0},
				{TableOf<EntityDefinition>(), "Definitions/entities.xml", "EntityDefinitions", "Entity", "@Name", 3},
			};

			// The list is static and may hold entries from elsewhere in the process. One leftover
			// entry would change the size and shift the rows against their registrations.
			DefinitionTableBase::ClearRegistrations();
			// The game's tables have to be registered before the framework's. With the two calls
			// swapped the same tables would be present, but at the wrong positions.
			RegisterGameDefinitionTables();
			RegisterFrameworkDefinitionTables();
			const auto& registrations = DefinitionTableBase::GetRegistrations();
			// An ASSERT rather than an EXPECT, since the loop indexes registrations by row number
			// and would read past the end of a shorter list.
			ASSERT_EQ(registrations.size(), std::size(rows));
			for (std::size_t i = 0; i < std::size(rows); ++i)
			{
				const Row& row = rows[i];
				const DefinitionTableRegistration& registration = registrations[i];
				// Names the item element in a failure. "Settings" occurs in two rows, Constants
				// and FrameworkConstants, so there the file name tells which one failed.
				SCOPED_TRACE(row.item);
				EXPECT_EQ(registration.table, row.table);
				EXPECT_EQ(registration.fileName, row.file);
				EXPECT_EQ(registration.loadGroup, row.group);
				EXPECT_EQ(registration.table->GetRootElement(), row.root);
				EXPECT_EQ(registration.table->GetItemElement(), row.item);
				EXPECT_EQ(registration.table->GetKey(), row.key);
				// File name and load group are checked a second time, now on the table itself,
				// because the registration record carries both as well and the two must agree.
				EXPECT_EQ(registration.table->GetFileName(), row.file);
				EXPECT_EQ(registration.table->GetLoadGroup(), row.group);
			}
			// Leaves an empty list to whatever runs next in this process. A failed ASSERT_EQ
			// returns before reaching this line.
			DefinitionTableBase::ClearRegistrations();
		}

		// Gives each test its own temporary folder and log capture. The tests write their files
		// first, then call Mount, then load.
		class GameTableLoadTest : public ::testing::Test
		{
		protected:
			// Makes the Bundle and Save folders under the temporary root the ones FileHandler
			// uses, so a table's relative name such as Definitions/cutscenes.xml leads to the file
			// written as Bundle/Definitions/cutscenes.xml.
			void Mount()
			{
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				// Drops what was logged up to this point, so the later log checks and counts see
				// only the loading.
				log_.Sink().Clear();
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(GameTableLoadTest, TwoTablesOfOneFileEachReadTheirOwnItems)
		{
			// The two kinds of item are interleaved on purpose: a table has to step over the
			// foreign "prices" element between "gem" and "ore" and still find both of its own.
			root_.Write("Bundle/Definitions/collectibles.xml", R"(<CollectibleDefinitions>
				<Collectible Name="gem"/><CollectibleValueTable Name="prices"/><Collectible Name="ore"/>
				</CollectibleDefinitions>)");
			// Nobody passes this name to Load. It is found through the base name collectibles.xml,
			// and its items are added to those of the base file.
			root_.Write("Bundle/Definitions/collectibles_dlc.xml",
				R"(<CollectibleDefinitions><CollectibleValueTable Name="dlc_prices"/></CollectibleDefinitions>)");
			Mount();

			// Both are process-wide singletons and the sizes below are exact, so items left in
			// them from elsewhere would break the counts.
			auto& collectibles = DefinitionTable<CollectibleDefinition>::Instance();
			auto& valueTables = DefinitionTable<CollectibleValueTableDefinition>::Instance();
			// The same file name goes to both tables, each of which reads the files for itself and
			// picks out its own item element.
			collectibles.Load(collectibles.GetFileName());
			valueTables.Load(valueTables.GetFileName());
			// "gem" and "ore" come from the base file. The second file has no Collectible and adds
			// nothing.
			EXPECT_EQ(collectibles.Size(), 2u);
			EXPECT_NE(collectibles.Find(InternString("ore")), nullptr);
			// One from each file: "prices" plus "dlc_prices".
			EXPECT_EQ(valueTables.Size(), 2u);
			EXPECT_NE(valueTables.Find(InternString("dlc_prices")), nullptr);
			// The line names the root element, which both tables share, not the item. The text
			// stops at "in " because an elapsed time follows, which differs from run to run.
			EXPECT_TRUE(log_.Contains("INFO: Loaded 2 (+ 0) CollectibleDefinitions from 2 files in "));
			// Two identical lines, one per table. The collectibles table also reports 2 files,
			// although the second one held nothing for it.
			EXPECT_EQ(log_.CountContaining("INFO: Loaded 2 (+ 0) CollectibleDefinitions from 2 files in "), 2u);
		}

		TEST_F(GameTableLoadTest, CutsceneWithoutNameChildFailsLoading)
		{
			// The key of a cutscene is a child element, so the second item, which has only a File
			// child, has no key.
			root_.Write("Bundle/Definitions/cutscenes.xml", R"(<CutsceneDefinitions>
				<CutsceneDefinition><Name>intro</Name></CutsceneDefinition>
				<CutsceneDefinition><File>outro</File></CutsceneDefinition></CutsceneDefinitions>)");
			Mount();
			auto& cutscenes = DefinitionTable<CutsceneDefinition>::Instance();
			// Caught by hand instead of with EXPECT_THROW, because the message is checked too.
			try
			{
				cutscenes.Load(cutscenes.GetFileName());
				// Reached only if Load returns normally, which would otherwise let the test pass
				// without checking the message.
				ADD_FAILURE() << "no FatalError";
			}
			catch (const FatalError& error)
			{
				// The whole message is compared, including the final newline. It names the missing
				// key and the path of the node where it was looked up.
				EXPECT_EQ(std::string(error.what()),
					"Could not load CutsceneDefinitions from file 'Definitions/cutscenes.xml', reason: Missing result "
					"for xpath: Name from node /CutsceneDefinitions/CutsceneDefinition\n");
			}
			// A failed load isn't rolled back: the item read before the faulty one stays in the
			// table and can be found.
			EXPECT_NE(cutscenes.Find(InternString("intro")), nullptr);
		}
	}
}
