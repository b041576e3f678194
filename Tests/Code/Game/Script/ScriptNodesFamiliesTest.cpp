/*
 * Checks the game's script node kinds in three respects: the names they register under, the fields
 * that ReadParameters fills from a property map, and the bytes they save. Parameter tests send
 * properties through Read into a new node and look at its fields and, where messages matter, at a
 * LogCapture set up beforehand. Record tests set fields by hand and compare the hex from RecordOf,
 * or pass a node through SaveAndLoad to see which fields come across. LoadPatched changes a single
 * saved byte to see whether the load still accepts the record.
 */
#include "Game/Script/ScriptNodesGame.h"

#include "Code/Game/Script/ScriptNodeTestKit.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Variant.h"
#include "Game/Definitions/Constants.h"
#include "Game/Script/GameScriptNodeNames.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The vocabulary, in the order in which the kinds register.
		const char* const Vocabulary[] = {"WhileActive", "OnActivated", "OnNamedActivated", "OnDeactivated",
			"OnDestroyed", "OnHurt", "OnTileDestroyed", "Conversation", "Animation", "FreezePlayerInput",
			"UnfreezePlayerInput", "SellOres", "Checkpoint", "AwaitInputUnfrozen", "SetVelocity", "SetPosition",
			"MoveTo", "Interact", "ToggleEntity", "EnableEntity", "DestroyEntity", "ForceUpdate", "DamageTile",
			"OnEnter", "OnLeave", "SignalIn", "SignalOut", "GiveUpgrade", "GiveBlueprint", "GiveValuables",
			"SetUpgrade", "CheckQuestState", "CheckObjectiveState", "BeginQuest", "CompleteQuest", "ProgressQuest",
			"ReloadLevel", "Earthquake", "Spawn", "Door", "TutorialIndicator", "ToolTutorialIndicator",
			"BuddyConversation", "SetRestartLevel", "Music", "Sound", "CameraLimitToggle", "CameraTarget",
			"CameraFocus", "PopupImage", "PopupMessage", "CollectorReward", "ForegroundLiquid", "Environment",
			"ScreenFlash", "WispAppear", "WispDisappear", "WispFollow", "FadeScreen", "ZevivavMessage", "EndGame",
			"AutoSteampack", "StopAutoSteampack", "PayForPriceListItem", "EnableBehavior", "SetArmor", "SetGravity",
			"Fade", "OnEnterLevel", "SetHeldWeapon", "SpecialInteractiveEvent", "Achievement", "UnlockCamera",
			"SetCutsceneFreeze"};

		TEST(ScriptGameNodeKindsTest, AllKindsRegisterInTheVocabularysOrder)
		{
			const auto& kinds = GameScriptNodeKinds();
			// Fatal on purpose: the loop indexes Vocabulary by positions in kinds and would run
			// past its end if there were more kinds than names.
			ASSERT_EQ(kinds.size(), std::size(Vocabulary));
			for (std::size_t i = 0; i < kinds.size(); ++i)
				EXPECT_STREQ(kinds[i].typeName, Vocabulary[i]) << i;

			// The simulator's handler table knows the same names.
			std::set<std::string> registered;
			std::set<std::string> handled;
			for (const GameScriptNodeKind& kind : kinds)
				registered.insert(kind.typeName);
			for (const std::string_view name : GameScriptNodeNames)
				handled.insert(std::string(name));
			// Compared as sets, so the order of the handler names does not matter. A kind without
			// a handler fails here just as a handler name without a kind does.
			EXPECT_EQ(registered, handled);

			RegisterGameScriptNodes();
			for (const char* name : Vocabulary)
			{
				const std::unique_ptr<ScriptNode> node = CreateScriptNode(name);
				ASSERT_NE(node, nullptr) << name;
				EXPECT_EQ(node->typeName, name);
			}
			// The registered name differs from the class name here: "CheckQuestState" makes a
			// ScriptNodeQuestState, while "QuestState" is no kind and gives null. Each cast result
			// is only compared with null, because its node dies at the end of the statement.
			EXPECT_NE(dynamic_cast<ScriptNodeQuestState*>(CreateScriptNode("CheckQuestState").get()), nullptr);
			EXPECT_NE(dynamic_cast<ScriptNodeQuestObjectiveState*>(CreateScriptNode("CheckObjectiveState").get()),
				nullptr);
			EXPECT_NE(dynamic_cast<ScriptNodeFade*>(CreateScriptNode("Fade").get()), nullptr);
			EXPECT_EQ(CreateScriptNode("QuestState"), nullptr);
		}

		PropertyMap Properties(std::initializer_list<std::pair<const char*, const char*>> values)
		{
			// Values go in as text whatever the field's type, so the tests cover the conversion
			// too: "4" to an integer, "true" or "1" to a bool, "0 120" to a vector.
			PropertyMap properties;
			for (const auto& [name, value] : values)
				properties.Set(name, Variant(std::string(value)));
			return properties;
		}

		template<class T>
		std::unique_ptr<T> Read(const PropertyMap& properties)
		{
			// Always a new node, so a field without a matching property shows its initial value or
			// the default that ReadParameters gives it.
			auto node = std::make_unique<T>();
			node->ReadParameters(properties);
			return node;
		}

		TEST(ScriptGameNodeFamilyParameterTest, MissingParametersTakeTheirDefaults)
		{
			LogCapture log;
			const PropertyMap none;
			const auto camera = Read<ScriptNodeCameraTarget>(none);
			EXPECT_EQ(camera->priority, 1);
			EXPECT_EQ(camera->atTargetTriggerTime, 1.0f);
			EXPECT_EQ(camera->panSpeedMultiplier, 1.0f);
			EXPECT_EQ(camera->interpolationMethod, MathTools::SmoothStep);
			const auto focus = Read<ScriptNodeCameraFocus>(none);
			for (const float value :
				{focus->maxDistance, focus->focusAmount, focus->interpolationTime, focus->smallScreenZoom})
				EXPECT_EQ(value, -1.0f);
			EXPECT_TRUE(focus->unlinked);
			const auto screen = Read<ScriptNodeFadeScreen>(none);
			EXPECT_EQ(screen->color, (Color4{0.0f, 0.0f, 0.0f, 1.0f}));
			EXPECT_EQ(screen->time, 1.0f);
			EXPECT_EQ(Read<ScriptNodeDoor>(none)->fadeTime, -1.0f);
			EXPECT_EQ(Read<ScriptNodeProgressQuest>(none)->increase, 1);
			// An explicit 0 is kept. The default of 1 replaces a missing Increase, not a zero one.
			EXPECT_EQ(Read<ScriptNodeProgressQuest>(Properties({{"Increase", "0"}}))->increase, 0);
			const auto sound = Read<ScriptNodeSound>(none);
			EXPECT_EQ(sound->volume, 1.0f);
			EXPECT_TRUE(sound->noPosition);
			EXPECT_EQ(sound->position, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(Read<ScriptNodeMusic>(none)->crossfade, -1.0f);
			const auto liquid = Read<ScriptNodeForegroundLiquid>(none);
			EXPECT_EQ(liquid->speed, 120.0f);
			EXPECT_EQ(liquid->interpolationMethod, MathTools::Linear);
			EXPECT_TRUE(Read<ScriptNodeWispAppear>(none)->keepControl);
			EXPECT_FALSE(Read<ScriptNodeWispDisappear>(none)->keepControl);
			EXPECT_TRUE(Read<ScriptNodeWispFollow>(none)->circleTarget);
			const auto fade = Read<ScriptNodeFade>(none);
			EXPECT_TRUE(fade->fadeOut);
			EXPECT_FALSE(fade->instant);
			// A missing curve name is silent, unlike an empty one, which counts as unknown and
			// logs an error.
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST(ScriptGameNodeFamilyParameterTest, ParametersAreReadByTheirNames)
		{
			const auto camera = Read<ScriptNodeCameraTarget>(Properties(
				{{"Priority", "4"}, {"Return", "true"}, {"InterpolationMethod", "Cubic"}, {"CameraLockTime", "2.5"}}));
			EXPECT_EQ(camera->priority, 4);
			EXPECT_TRUE(camera->returnToStart);
			EXPECT_EQ(camera->interpolationMethod, MathTools::Cubic);
			EXPECT_EQ(camera->cameraLockTime, 2.5f);
			const auto valuables = Read<ScriptNodeGiveValuables>(
				Properties({{"Money", "-20"}, {"Cogs", "3"}, {"Diesel", "0.5"}, {"Silent", "1"}}));
			EXPECT_EQ(valuables->money, -20);
			EXPECT_EQ(valuables->cogs, 3);
			EXPECT_EQ(valuables->diesel, 0.5f);
			EXPECT_TRUE(valuables->silent);
			// Filled directly and not through Properties, so that the variant holds a colour and
			// not a text.
			PropertyMap colored;
			colored.Set("Color", Variant(Color4{1.0f, 0.5f, 0.0f, 0.25f}));
			EXPECT_EQ(Read<ScriptNodeFadeScreen>(colored)->color, (Color4{1.0f, 0.5f, 0.0f, 0.25f}));
			const auto follow = Read<ScriptNodeWispFollow>(
				Properties({{"CircleTarget", "false"}, {"LockPosition", "true"}, {"LockPositionOffset", "0 120"}}));
			EXPECT_FALSE(follow->circleTarget);
			EXPECT_TRUE(follow->lockPosition);
			EXPECT_EQ(follow->lockPositionOffset, (fpVector2{0.0f, 120.0f}));
			const auto quest = Read<ScriptNodeQuestState>(
				Properties({{"QuestName", "mine"}, {"IfLocked", "true"}, {"IfReadyToComplete", "true"}}));
			EXPECT_EQ(quest->questName, InternString("mine"));
			// Each condition has its own property; the two that are given leave the other three
			// false.
			EXPECT_TRUE(quest->ifLocked && quest->ifReadyToComplete);
			EXPECT_FALSE(quest->ifUnlocked || quest->ifActive || quest->ifCompleted);
			EXPECT_EQ(Read<ScriptNodeMusic>(Properties({{"Music", "theme"}}))->music, "theme");
			// The property has a small o where the field has a capital one. As the default is
			// true, the false shows that the property was found.
			EXPECT_EQ(Read<ScriptNodeFade>(Properties({{"Fadeout", "false"}}))->fadeOut, false);
		}

		TEST(ScriptGameNodeFamilyParameterTest, AnUnknownCurveNameGivesTheDefaultWithAnError)
		{
			struct Case
			{
				const char* name;
				MathTools::InterpolationMethodEnum camera;
				MathTools::InterpolationMethodEnum liquid;
				bool error;
			};
			// "Zero" names a curve of its own and passes. "smoothstep" in small letters and the
			// empty text are unknown, so the camera falls back to SmoothStep and the liquid to
			// Linear. The camera alone could look as if it had understood the small letters; the
			// liquid's value and the error show that it did not.
			for (const Case c : {Case{"Zero", MathTools::Zero, MathTools::Zero, false},
					 Case{"smoothstep", MathTools::SmoothStep, MathTools::Linear, true},
					 Case{"", MathTools::SmoothStep, MathTools::Linear, true}})
			{
				LogCapture log;
				const PropertyMap properties = Properties({{"InterpolationMethod", c.name}});
				EXPECT_EQ(Read<ScriptNodeCameraTarget>(properties)->interpolationMethod, c.camera) << c.name;
				EXPECT_EQ(Read<ScriptNodeForegroundLiquid>(properties)->interpolationMethod, c.liquid) << c.name;
				// Two nodes are read in each case and both complain, hence two errors. The capture
				// is new for each case, so counts do not add up.
				EXPECT_EQ(log.CountContaining("ERROR"), c.error ? 2u : 0u) << c.name;
			}
		}

		TEST(ScriptGameNodeFamilyParameterTest, EmptyNamesAreKeptAndTwoKindsSaySo)
		{
			{
				LogCapture log;
				const auto achievement = Read<ScriptNodeAchievement>(PropertyMap{});
				EXPECT_TRUE(achievement->achievement.empty());
				const auto flash = Read<ScriptNodeScreenFlash>(PropertyMap{});
				EXPECT_TRUE(flash->definition.empty());
				const std::vector<std::string> problems = log.Problems();
				// Fatal, because the lines below index both entries. They stand in the order of
				// the reads, the achievement's error before the flash's warning.
				ASSERT_EQ(problems.size(), 2u);
				EXPECT_NE(problems[0].find("ERROR"), std::string::npos);
				EXPECT_NE(problems[0].find("Empty achievement"), std::string::npos);
				EXPECT_NE(problems[1].find("WARNING"), std::string::npos);
				EXPECT_NE(problems[1].find("No Def set for ScreenFlash script node."), std::string::npos);
			}

			LogCapture quiet;
			Read<ScriptNodeAchievement>(Properties({{"Achievement", "digger"}}));
			Read<ScriptNodeScreenFlash>(Properties({{"Def", "white"}}));
			EXPECT_TRUE(quiet.Problems().empty());
		}

		TEST(ScriptGameNodeFamilyParameterTest, AnEmptyRestartLevelTakesTheConstantsOne)
		{
			Constants constants;
			constants.restartLevel = InternString("town");
			const Constants* const before = Constants::Current;
			// The global pointer now refers to a local, so the old one must be put back before the
			// test ends. The checks in between are EXPECT for that reason: an ASSERT that failed
			// would return and leave a dangling pointer.
			Constants::Current = &constants;
			EXPECT_EQ(Read<ScriptNodeSetRestartLevel>(PropertyMap{})->restartLevel, InternString("town"));
			EXPECT_EQ(Read<ScriptNodeSetRestartLevel>(Properties({{"RestartLevel", ""}}))->restartLevel,
				InternString("town"));
			EXPECT_EQ(Read<ScriptNodeSetRestartLevel>(Properties({{"RestartLevel", "mines"}}))->restartLevel,
				InternString("mines"));
			Constants::Current = before;
		}

		TEST(ScriptGameNodeFamilyRecordTest, EveryKindWritesItsRecord)
		{
			const auto text = [](const char* value) { return InternString(value); };
			ScriptNodeFreezePlayerInput freeze;
			freeze.prohibitLetterboxing = true;
			freeze.allowPlayerDamage = true;
			ScriptNodeUnfreezePlayerInput unfreeze;
			ScriptNodeStopAutoSteampack stopSteam;
			ScriptNodeCheckpoint checkpoint;
			ScriptNodeSellOres sell;
			// Set although the expected record is empty: neither this flag nor the collector name
			// of the reward below is saved.
			sell.pending = true;
			ScriptNodeCollectorReward reward;
			reward.collectorName = text("bones");
			ScriptNodeEndGame end;
			ScriptNodeSpecialInteractiveEvent special;
			ScriptNodeAwaitInputUnfrozen await;
			await.waiting = true;
			ScriptNodeAutoSteampack steam;
			steam.entity = 3;
			steam.time = 1.0f;
			steam.acceleration = 2.0f;
			steam.accelerationCounter = 0.5f;
			steam.overrideUpgrade = true;
			ScriptNodeGiveUpgrade upgrade;
			upgrade.upgradeId = text("a");
			upgrade.requirePayment = true;
			ScriptNodeGiveBlueprint blueprint;
			blueprint.upgradeId = text("b");
			ScriptNodeGiveValuables valuables;
			valuables.money = -2;
			// Leaves no trace in the record. Behind the 00, money -2 stands as feffffff, followed
			// directly by the four floats and the silent flag.
			valuables.cogs = 7;
			valuables.health = 1.0f;
			valuables.light = 2.0f;
			valuables.water = 0.5f;
			valuables.diesel = -1.0f;
			valuables.silent = true;
			ScriptNodeSetUpgrade setUpgrade;
			setUpgrade.upgradeId = text("c");
			setUpgrade.tier = 5;
			setUpgrade.hideNewMarker = true;
			ScriptNodePayForPriceListItem pay;
			pay.priceList = text("d");
			ScriptNodeAchievement achievement;
			achievement.achievement = text("e");
			achievement.counterProgress = 5;
			ScriptNodeQuestState quest;
			quest.questName = text("f");
			quest.ifLocked = true;
			quest.ifActive = true;
			// Set but not written. Only four flag bytes follow the name, 01000100, and their two
			// ones belong to ifLocked and ifActive.
			quest.ifReadyToComplete = true;
			ScriptNodeQuestObjectiveState objective;
			objective.questName = text("g");
			objective.objectiveName = text("h");
			objective.ifCompleted = true;
			ScriptNodeBeginQuest begin;
			begin.questName = text("i");
			ScriptNodeCompleteQuest complete;
			complete.questName = text("j");
			ScriptNodeProgressQuest progress;
			progress.questName = text("k");
			progress.objectiveName = text("l");
			ScriptNodeConversation conversation;
			conversation.conversationId = text("m");
			conversation.running = true;
			ScriptNodeBuddyConversation buddy;
			buddy.conversationId = text("n");
			// Large enough to need two varint bytes. The low seven bits of 130 are 2, written as
			// 82 with the continuation bit set; the remaining 1 follows as 01.
			buddy.entity = 130;
			ScriptNodeTutorialIndicator tutorial;
			tutorial.tutorialIndicator = text("o");
			ScriptNodeToolTutorialIndicator tool;
			tool.tutorialIndicator = text("p");
			ScriptNodeDoor door;
			door.destinationLevel = text("q");
			door.destinationEntity = text("r");
			door.hideLoading = true;
			door.fadeTime = 0.5f;
			ScriptNodeReloadLevel reload;
			ScriptNodeSetRestartLevel restart;
			restart.restartLevel = text("s");
			ScriptNodeCameraLimitToggle limit;
			limit.limitName = "t";
			limit.enable = true;
			ScriptNodeCameraTarget camera;
			// Three ways to write a whole number meet in this record: the state as a signed
			// varint, 2 doubled to 04; the priority in four fixed bytes, 03000000; and the entity
			// as an unsigned varint, a plain 04.
			camera.state = 2;
			camera.priority = 3;
			camera.atTargetTriggerTime = 1.0f;
			camera.cameraLockTime = 2.0f;
			camera.panSpeedMultiplier = 0.5f;
			camera.entity = 4;
			camera.instant = true;
			camera.reported = true;
			camera.returnPosition = fpVector2{1.0f, -1.0f};
			camera.ensureTargetShapeOnScreen = true;
			// The highest curve number a load accepts. It is saved as 16, which is 22 and thus
			// curve 11 doubled; 18 would be curve 12 and is refused in the test of bad records.
			camera.interpolationMethod = MathTools::Zero;
			ScriptNodeCameraFocus focus;
			focus.focusPoint = fpVector2{2.0f, 0.5f};
			// maxDistance is left unset, so its initial -1.0f appears as 000080bf right behind
			// this entity.
			focus.entity = 5;
			focus.focusAmount = 1.0f;
			focus.interpolationTime = 2.0f;
			focus.smallScreenZoom = 0.5f;
			focus.unlinked = false;
			ScriptNodeUnlockCamera unlock;
			ScriptNodePopupImage image;
			image.state = 3;
			image.title = text("u");
			image.message = text("v");
			image.image = text("w");
			ScriptNodePopupMessage popup;
			popup.state = 1;
			popup.title = text("x");
			popup.message = text("y");
			ScriptNodeZevivavMessage presentation;
			presentation.message = text("z");
			presentation.pending = true;
			ScriptNodeFadeScreen screen;
			screen.color = Color4{1.0f, 0.0f, 0.5f, 1.0f};
			screen.time = 2.0f;
			screen.startDelay = 0.5f;
			screen.fadeOut = true;
			ScriptNodeFade fade;
			fade.entity = 6;
			fade.fadeOut = false;
			fade.instant = true;
			fade.timeOverride = 2.0f;
			ScriptNodeScreenFlash flash;
			flash.definition = text("A");
			ScriptNodeMusic music;
			music.music = "B";
			music.loop = true;
			ScriptNodeSound sound;
			sound.sound = "C";
			sound.volume = 0.5f;
			sound.pitch = 2.0f;
			sound.position = fpVector2{1.0f, 2.0f};
			sound.noPosition = false;
			ScriptNodeEarthquake quake;
			quake.earthquakeId = text("D");
			quake.position = fpVector2{0.5f, -1.0f};
			ScriptNodeEnvironment environment;
			environment.environment = text("E");
			environment.darkEnvironment = text("F");
			ScriptNodeForegroundLiquid liquid;
			// Neither this name nor the entity is saved. The record holds the state as 02, the
			// curve as 08, the untouched speed of 120 as 0000f042 and the reported flag.
			liquid.definition = "G";
			liquid.state = 1;
			liquid.interpolationMethod = MathTools::SmoothStep;
			liquid.entity = 9;
			liquid.reported = true;
			ScriptNodeWispAppear appear;
			appear.entity = 1;
			appear.target = 2;
			appear.targetPoint = fpVector2{1.0f, 0.5f};
			appear.keepControl = false;
			ScriptNodeWispDisappear disappear;
			disappear.entity = 3;
			disappear.keepControl = true;
			ScriptNodeWispFollow follow;
			follow.entity = 4;
			follow.target = 5;
			follow.targetPoint = fpVector2{2.0f, 2.0f};
			// The record ends with the target point, so this flag, the lock and its offset are set
			// without showing up in the bytes.
			follow.circleTarget = false;
			follow.lockPosition = true;
			follow.lockPositionOffset = fpVector2{0.0f, 120.0f};

			struct Case
			{
				// Points at the locals above. A ScriptNode held by value would lose the derived
				// part, whose bytes are the ones compared.
				const ScriptNode* node;
				const char* record;
			};
			// A record that is not empty opens with 00; in the restart level's, the four tag
			// letters 53 4e 52 4c come before it. Fixed-width numbers have their low byte first:
			// 1.0f is 0000803f, 0.5f is 0000003f and the integer 5 is 05000000. A one-letter text
			// takes three bytes, 01 00 and the letter, so "a" is 010061. Kinds with an empty text
			// here add nothing at all to the base chunk.
			const Case cases[] = {
				{&freeze, "0001000100"},
				{&unfreeze, ""},
				{&stopSteam, ""},
				{&checkpoint, ""},
				{&sell, ""},
				{&reward, ""},
				{&end, ""},
				{&special, "00"},
				{&await, "000100"},
				{&steam, "00030000803f000000400000003f01"},
				{&upgrade, "0001006101"},
				{&blueprint, "00010062"},
				{&valuables, "00feffffff0000803f000000400000003f000080bf01"},
				{&setUpgrade, "000100630500000001"},
				{&pay, "00010064"},
				{&achievement, "0001006505000000"},
				{&quest, "0001006601000100"},
				{&objective, "000100670100680100"},
				{&begin, "00010069"},
				{&complete, "0001006a"},
				{&progress, "0001006b01006c00000000"},
				{&conversation, "0001006d01"},
				{&buddy, "0001006e8201"},
				{&tutorial, "0001006f"},
				{&tool, "00010070"},
				{&door, "00010071010072010000003f"},
				{&reload, "00"},
				{&restart, "534e524c00010073"},
				{&limit, "0001007401"},
				{&camera,
					"000403000000"
					"0000803f"
					"00000040"
					"0000003f"
					"04"
					"01"
					"00"
					"01"
					"0000803f"
					"000080bf"
					"01"
					"16"},
				{&focus,
					"00"
					"00000040"
					"0000003f"
					"05"
					"000080bf"
					"0000803f"
					"00000040"
					"0000003f"
					"00"},
				{&unlock, "00"},
				{&image, "0006010075010076010077"},
				{&popup, "0002010078010079"},
				{&presentation, "0001007a01"},
				{&screen,
					"00"
					"0000803f"
					"00000000"
					"0000003f"
					"0000803f"
					"00000040"
					"0000003f"
					"01"},
				{&fade, "0006000100000040"},
				{&flash, "00010041"},
				{&music, "000100420100000080bf"},
				{&sound,
					"00010043"
					"0000003f"
					"00000040"
					"0000803f"
					"00000040"
					"00"},
				{&quake,
					"00010044"
					"0000003f"
					"000080bf"},
				{&environment, "00010045010046"},
				{&liquid,
					"000208"
					"0000f042"
					"01"},
				{&appear,
					"000102"
					"0000803f"
					"0000003f"
					"00"},
				{&disappear, "000301"},
				{&follow,
					"000405"
					"00000040"
					"00000040"},
			};
			// Catches a row that gets lost. A kind added to the table needs this number raised
			// with it.
			EXPECT_EQ(std::size(cases), 46u);
			for (const Case& c : cases)
				EXPECT_EQ(RecordOf(*c.node), c.record) << typeid(*c.node).name();
		}

		TEST(ScriptGameNodeFamilyRecordTest, UnsavedFieldsKeepWhatTheyHadBeforeTheLoad)
		{
			ScriptNodeGiveValuables valuables;
			valuables.cogs = 7;
			valuables.money = 9;
			ScriptNodeGiveValuables valuablesBack;
			// Unlike both the saved 7 and an untouched node's value, so a 2 after the load proves
			// that the field was neither read nor reset.
			valuablesBack.cogs = 2;
			SaveAndLoad(valuables, valuablesBack);
			EXPECT_EQ(valuablesBack.money, 9);
			EXPECT_EQ(valuablesBack.cogs, 2);

			ScriptNodeQuestState quest;
			quest.ifReadyToComplete = true;
			ScriptNodeQuestState questBack;
			SaveAndLoad(quest, questBack);
			// The saved node had true and the new one starts with false, so the flag did not
			// travel.
			EXPECT_FALSE(questBack.ifReadyToComplete);

			ScriptNodeForegroundLiquid liquid;
			liquid.definition = "lava";
			liquid.entity = 9;
			liquid.state = 1;
			ScriptNodeForegroundLiquid liquidBack;
			liquidBack.definition = "water";
			liquidBack.entity = 4;
			SaveAndLoad(liquid, liquidBack);
			// The state is in the record and replaces the old one, while definition and entity
			// stay as the loading node had them.
			EXPECT_EQ(liquidBack.state, 1);
			EXPECT_EQ(liquidBack.definition, "water");
			EXPECT_EQ(liquidBack.entity, 4u);

			ScriptNodeWispFollow follow;
			follow.target = 3;
			follow.lockPosition = true;
			ScriptNodeWispFollow followBack;
			SaveAndLoad(follow, followBack);
			EXPECT_EQ(followBack.target, 3u);
			EXPECT_FALSE(followBack.lockPosition);

			// Texts come back as the same interned strings.
			ScriptNodeDoor door;
			// Both fields carry the same text, so the second one must come back right even though
			// the writer has already met it in this record.
			door.destinationLevel = InternString("mines");
			door.destinationEntity = InternString("mines");
			ScriptNodeDoor doorBack;
			SaveAndLoad(door, doorBack);
			EXPECT_EQ(doorBack.destinationLevel, InternString("mines"));
			EXPECT_EQ(doorBack.destinationEntity, InternString("mines"));
			ScriptNodeSetRestartLevel restart;
			restart.restartLevel = InternString("town");
			ScriptNodeSetRestartLevel restartBack;
			SaveAndLoad(restart, restartBack);
			EXPECT_EQ(restartBack.restartLevel, InternString("town"));
		}

		// The node's saved bytes with one byte counted from the record's start
		// replaced, loaded into a fresh node of the kind: the error's text.
		template<class T>
		std::string LoadPatched(const T& saved, int32_t at, unsigned char byte)
		{
			// Written only for its size: the record starts where the base state ends.
			OutputArchive base;
			saved.WriteState(base);
			OutputArchive out;
			saved.Save(out);
			std::shared_ptr<unsigned char[]> bytes(new unsigned char[out.GetSize()]);
			std::memcpy(bytes.get(), out.GetData(), out.GetSize());
			// A place of 0 or more counts from the record's start, a negative one from the end of
			// all bytes. The cast relies on unsigned wrapping: with 40 bytes, -1 becomes
			// 4294967295, and the 32-bit sum is 39, the last byte.
			const uint32_t place = at < 0 ? out.GetSize() + uint32_t(at) : base.GetSize() + uint32_t(at);
			bytes[place] = byte;
			InputArchive in(bytes, out.GetSize());
			T loaded;
			try
			{
				// Only CorruptData is turned into its text. Another exception passes on and fails
				// the test, so it cannot be mistaken for the expected refusal.
				loaded.Load(in);
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return "loaded";
		}

		TEST(ScriptGameNodeFamilyRecordTest, RecordsThatDoNotFitAreRejected)
		{
			// All five keep their initial values. For the kinds with a state, offset 0 is the
			// leading 00 and offset 1 the state. The numbers patched in are below 0x80 and so are
			// complete one-byte varints, which leaves the rest of the record in its place.
			ScriptNodeCameraTarget camera;
			ScriptNodeForegroundLiquid liquid;
			ScriptNodePopupImage image;
			ScriptNodeSetRestartLevel restart;
			ScriptNodeAwaitInputUnfrozen await;
			// Signed varints: the value twice over, bit 0 the sign.
			EXPECT_EQ(LoadPatched(camera, 1, 0x06), "loaded");
			// 8 stands for state 4, one above the state 3 that has just loaded. The 1 on the next
			// line has the sign bit set and is refused as well, so the range is checked at both
			// ends.
			EXPECT_EQ(LoadPatched(camera, 1, 0x08), "Invalid enum value.");
			EXPECT_EQ(LoadPatched(camera, 1, 0x01), "Invalid enum value.");
			EXPECT_EQ(LoadPatched(camera, -1, 0x16), "loaded");
			EXPECT_EQ(LoadPatched(camera, -1, 0x18), "Invalid enum value.");
			// State 3 again, which the camera accepts and the liquid does not: each kind checks
			// against its own range.
			EXPECT_EQ(LoadPatched(liquid, 1, 0x06), "Invalid enum value.");
			// Offset 2 is the curve, straight after the one-byte state.
			EXPECT_EQ(LoadPatched(liquid, 2, 0x18), "Invalid enum value.");
			EXPECT_EQ(LoadPatched(image, 1, 0x08), "Invalid enum value.");
			EXPECT_EQ(LoadPatched(restart, 0, 'T'), "Invalid tag");
			// Behind the four tag letters, offset 4 is the version; this record is saved with 0,
			// and a 1 is refused.
			EXPECT_EQ(LoadPatched(restart, 4, 1), "Invalid version");
			// A bool has to be stored as 0 or 1; a 2 is not taken for true.
			EXPECT_EQ(LoadPatched(await, -1, 2), "Invalid bool value");

			// A record written without its tag.
			OutputArchive untagged;
			// Writes by hand what Save would, except for the tag: the base state, version 0, then
			// the level. The loader meets the version byte where the first tag letter should be.
			restart.WriteState(untagged);
			untagged.WriteVarint(0);
			untagged.WritePooledString(std::string("town"));
			InputArchive in(untagged.ShareBytes(), untagged.GetSize());
			ScriptNodeSetRestartLevel loaded;
			try
			{
				loaded.Load(in);
				// Without this line a load that wrongly succeeds would go unnoticed, because the
				// only other check sits in the catch block.
				ADD_FAILURE() << "loaded";
			}
			catch (const InputArchive::CorruptData& error)
			{
				EXPECT_STREQ(error.what(), "Invalid tag");
			}
		}
	}
}
