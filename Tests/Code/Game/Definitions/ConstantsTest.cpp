/*
 * Checks how the game's constants are read from XML, how a derived item combines with its
 * template, and the small calculations built on the values: health warnings, light radius, money
 * display time and medals. Most tests parse a snippet in memory through Read, or through ReadOver
 * when a template matters. The last group writes real files to a temporary bundle and loads them
 * through a definition table, which sets the program-wide Constants::Current. That pointer and the
 * list of registered tables are shared state, so the fixture resets both around each test.
 */
#include "Game/Definitions/Constants.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Segment = Constants::PlayerLight::Segment;

		// Wraps the content in the item element and reads it over default values, so a field the
		// content does not name shows its default.
		Constants Read(const std::string& content)
		{
			return test::ParseDefinition<Constants>(("<Settings>" + content + "</Settings>").c_str());
		}

		// As Read, but starting from the given constants, which take the place of the template.
		Constants ReadOver(const Constants& start, const std::string& content)
		{
			return test::ParseDefinitionOver(start, "<Settings>" + content + "</Settings>");
		}

		TEST(Constants, FieldsComeFromChildTextGrandchildrenAndAttributes)
		{
			test::LogCapture log;
			// One item that mixes the forms a value can take: the text of a child, the text of a
			// grandchild, or an attribute. PanSmoothing uses two at once, its text for the
			// smoothing and its Tuning attribute for the tuning.
			const Constants read = Read(R"(
				<PlayerEntityDefinitionId>hero</PlayerEntityDefinitionId><Gravity>0, 980</Gravity>
				<Bounce TileCrushHits="3" StunTime="0.5"/><Death FlashColor="1;0.5;0;1" Penalty="0.25"/>
				<PlayerCarry><Animation Walk="carry_walk"/><MaxSpeedMultiplier>0.5</MaxSpeedMultiplier></PlayerCarry>
				<AchievementConstants><MaxLevelValue>30</MaxLevelValue></AchievementConstants>
				<RankDeaths Gold="0" Silver="3" LessIsBetter="true"/>
				<WorldMapCamera><PanSmoothing Tuning="2">0.4</PanSmoothing></WorldMapCamera>
				<CameraBounds Soft="-100;-50;200;100"/><GameAudioCues><BuyItemCue>buy</BuyItemCue></GameAudioCues>
				<GameSoundSpace><LinearClampedFalloff FarVolume="0.2"/></GameSoundSpace>
				<HasRumble>false</HasRumble><LayerFilters><Filter Layer="lava"/></LayerFilters>)");
			EXPECT_TRUE(log.Problems().empty());
			EXPECT_TRUE(read.playerEntityDefinitionId.Equals("hero"));
			EXPECT_EQ(read.gravity, (fpVector2{0.0f, 980.0f}));
			EXPECT_EQ(read.bounce.tileCrushHits, 3);
			EXPECT_EQ(read.bounce.stunTime, 0.5f);
			// Bounce is present but does not name this attribute, so the field keeps its default;
			// the same holds for the banner time of Death and the idle animation of PlayerCarry.
			EXPECT_EQ(read.bounce.tileCrushTime, 0.0f);
			EXPECT_EQ(read.death.flashColor, (Color4{1.0f, 0.5f, 0.0f, 1.0f}));
			EXPECT_EQ(read.death.penalty, 0.25f);
			EXPECT_EQ(read.death.bannerDisplayTime, 2.0f);
			EXPECT_TRUE(read.playerCarry.walkAnimation.Equals("carry_walk"));
			EXPECT_TRUE(read.playerCarry.idleAnimation.empty());
			EXPECT_EQ(read.playerCarry.maxSpeedMultiplier, 0.5f);
			EXPECT_EQ(read.achievements.maxLevelValue, 30);
			EXPECT_TRUE(read.rankDeaths.lessIsBetter);
			EXPECT_EQ(read.worldMapCamera.panSmoothing, 0.4f);
			EXPECT_EQ(read.worldMapCamera.panSmoothingTuning, 2.0f);
			EXPECT_EQ(read.worldMapCamera.panSmoothingReversingSpeed, 3.5f);
			EXPECT_EQ(read.cameraBounds.soft, (fpRect{-100.0f, -50.0f, 200.0f, 100.0f}));
			EXPECT_EQ(read.cameraBounds.softSpeed, 2.0f);
			EXPECT_TRUE(read.buyItemCue.Equals("buy"));
			EXPECT_EQ(read.gameSoundSpace.farVolume, 0.2f);
			EXPECT_EQ(read.gameSoundSpace.listenerDistance, 2500.0f);
			EXPECT_FALSE(read.hasRumble);
			ASSERT_EQ(read.layerFilters.size(), 1u);
			EXPECT_TRUE(read.layerFilters[0].layer.Equals("lava"));
			// Absent elements keep the defaults.
			EXPECT_EQ(read.updateExtentOutsideScreen, 540.0f);
			EXPECT_EQ(read.enterDoorFadeTime, 0.15f);
			EXPECT_EQ(read.rumble.falloffMethod, MathTools::SmoothQuadratic);

			// Over a template: what the item does not name stays the template's,
			// and the layer filters are appended.
			const Constants derived = ReadOver(read, R"(<Bounce TileCrushTime="2"/>
				<LayerFilters><Filter Layer="ice"/></LayerFilters>)");
			// Blocks merge field by field: the derived Bounce names only the crush time, and the
			// hit count of 3 stays.
			EXPECT_EQ(derived.bounce.tileCrushHits, 3);
			EXPECT_EQ(derived.bounce.tileCrushTime, 2.0f);
			EXPECT_TRUE(derived.playerEntityDefinitionId.Equals("hero"));
			ASSERT_EQ(derived.layerFilters.size(), 2u);
			EXPECT_TRUE(derived.layerFilters[1].layer.Equals("ice"));
		}

		// An entry covers values up to and including its start, and the lowest start that covers
		// the value wins. Reading the list adds a closing entry without a sound at FLT_MAX, so a
		// value above all the written starts still finds something.
		TEST(Constants, HealthWarningsApplyUpToTheirStartAndEndWithAClosingEntry)
		{
			const Constants read = Read(R"(<HealthWarnings>
				<HealthWarning Start="30" Sound="low" Interval="2"/>
				<HealthWarning Start="10" Sound="critical" Interval="0.5"/></HealthWarnings>)");
			// Two written entries and the closing one.
			ASSERT_EQ(read.healthWarnings.size(), 3u);
			EXPECT_EQ(read.healthWarnings.back().start, FLT_MAX);
			struct Case
			{
				float value;
				const char* sound;
				// At 10 the critical entry applies although the one at 30 is listed first and
				// covers 10 too; at 10.5 only the one at 30 is left; 31 falls to the closing
				// entry, with no sound and an interval of 1.
				float interval;
			} cases[] = {{10.0f, "critical", 0.5f}, {3.0f, "critical", 0.5f}, {10.5f, "low", 2.0f},
				{30.0f, "low", 2.0f}, {31.0f, "", 1.0f}};
			for (const Case& c : cases)
			{
				const Constants::HealthWarningSound found = read.FindHealthWarning(c.value);
				EXPECT_TRUE(found.sound.Equals(c.sound)) << c.value << " gave " << found.sound;
				EXPECT_EQ(found.interval, c.interval) << c.value;
			}

			// An empty list: only the closing entry, which plays nothing.
			const Constants empty = Read("<HealthWarnings/>");
			ASSERT_EQ(empty.healthWarnings.size(), 1u);
			EXPECT_EQ(empty.healthWarnings[0].start, FLT_MAX);
			EXPECT_TRUE(empty.FindHealthWarning(5.0f).sound.empty());
			EXPECT_EQ(empty.FindHealthWarning(5.0f).interval, 1.0f);
			// No entries at all.
			EXPECT_TRUE(Constants().FindHealthWarning(5.0f).sound.empty());
			// Constants that never read a list have no closing entry either, and the lookup then
			// gives an interval of -1 instead of that entry's 1.
			EXPECT_EQ(Constants().FindHealthWarning(5.0f).interval, -1.0f);

			// A derived item keeps the template's list whole, or replaces it.
			EXPECT_EQ(ReadOver(read, "").healthWarnings.size(), 3u);
			const Constants replaced =
				ReadOver(read, R"(<HealthWarnings><HealthWarning Start="5" Sound="x"/></HealthWarnings>)");
			// The new entry and a closing entry of its own. With the template's entries gone, 10
			// lies above the only start, 5, and finds no sound where the template would give
			// "critical".
			ASSERT_EQ(replaced.healthWarnings.size(), 2u);
			EXPECT_TRUE(replaced.FindHealthWarning(10.0f).sound.empty());
			EXPECT_EQ(replaced.FindHealthWarning(4.0f).interval, 1.0f);
		}

		TEST(Constants, SegmentsReadPairsAndSkipBadPieces)
		{
			test::LogCapture log;
			const Constants read = Read("<PlayerLight><Segments>1:1,0.5:0.8,0.2:0.5</Segments></PlayerLight>");
			EXPECT_EQ(read.playerLight.segments,
				(std::vector<Segment>{{1.0f, 1.0f}, {0.5f, 0.8f}, {0.2f, 0.5f}}));
			// Segments are steps, not points to blend between: a fraction takes the value of the
			// lowest limit at or above it. 0.7 lies under the limit 1 and gives 1, 0.3 lies under
			// 0.5 and gives 0.8, and 0.1 lies under 0.2 and gives 0.5.
			EXPECT_EQ(read.playerLight.GetSegmentTarget(0.7f), 1.0f);
			EXPECT_EQ(read.playerLight.GetSegmentTarget(0.3f), 0.8f);
			EXPECT_EQ(read.playerLight.GetSegmentTarget(0.1f), 0.5f);
			// Has to be checked before the faulty text below is read, as the same capture receives
			// its error.
			EXPECT_TRUE(log.Problems().empty());

			// A word fails with an error; a piece of one part is skipped silently.
			const Constants bad = Read("<PlayerLight><Segments>1:1,oops:2,0.5</Segments></PlayerLight>");
			EXPECT_EQ(bad.playerLight.segments, (std::vector<Segment>{{1.0f, 1.0f}}));
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"ERROR: Bad Segments settings\n"});

			// An empty element keeps the template's; a new text replaces them.
			EXPECT_EQ(ReadOver(read, "<PlayerLight><Segments/></PlayerLight>").playerLight.segments,
				read.playerLight.segments);
			// The new list replaces the template's three segments, where many other lists in the
			// constants append.
			EXPECT_EQ(ReadOver(read, "<PlayerLight><Segments>0.5:2</Segments></PlayerLight>").playerLight.segments,
				(std::vector<Segment>{{0.5f, 2.0f}}));
		}

		// GetRadius turns the fraction of light left into a radius between radiusMin and the full
		// radius passed in; StepRadius moves the current radius towards a target.
		TEST(Constants, LightRadiusEasesBelowTheThresholdAndStepsWithoutOne)
		{
			Constants::PlayerLight light;
			light.radiusMin = 100.0f;
			struct Case
			{
				float threshold;
				float fraction;
				float radius;
			} cases[] = {
				{0.5f, 0.8f, 400.0f},
				{0.5f, 0.5f, 400.0f},
				// SmoothStep(0.5) is 0.5.
				{0.5f, 0.25f, 250.0f},
				{0.5f, 0.0f, 100.0f},
				{0.5f, 2.0f, 400.0f},
				// No span to ease over: full while light remains, else the least.
				{0.0f, 0.3f, 400.0f},
				{0.0f, 0.0f, 100.0f},
				{-1.0f, 0.5f, 400.0f},
				{-1.0f, 0.0f, 100.0f},
			};
			for (const Case& c : cases)
			{
				// Below the threshold the fraction is scaled by it before easing. With threshold
				// 0.5 and fraction 0.25 that is 0.25 / 0.5 = 0.5, eased to 0.5, so the radius is
				// 100 + 0.5 * (400 - 100) = 250. From the threshold upward the radius is full,
				// also for a fraction above 1.
				light.radiusThreshold = c.threshold;
				EXPECT_FLOAT_EQ(light.GetRadius(c.fraction, 400.0f), c.radius)
					<< "threshold " << c.threshold << ", fraction " << c.fraction;
			}

			// The radius moves by 10 in a step, in either direction. A target only 5 away is
			// nearer than one step and leaves the radius at 100, so it does not swing back and
			// forth around the target.
			light.radiusChangeSpeed = 10.0f;
			EXPECT_EQ(light.StepRadius(100.0f, 150.0f), 110.0f);
			EXPECT_EQ(light.StepRadius(100.0f, 50.0f), 90.0f);
			EXPECT_EQ(light.StepRadius(100.0f, 105.0f), 100.0f);
		}

		TEST(Constants, SingleValuesKeepWhatTheyDoNotName)
		{
			// The field is kept in degrees and converted on request: 90 degrees are half of pi.
			EXPECT_EQ(Read("<Camera><FieldOfViewDegrees>90</FieldOfViewDegrees></Camera>").camera.GetFieldOfViewRadians(),
				1.5707964f);
			EXPECT_EQ(Constants().camera.fieldOfViewDegrees, 31.5f);

			const Constants stagger = Read(R"(<StaggerCooldown Max="0.4"/>)");
			// The two limits are separate fields, so naming Max alone leaves Min at its default.
			EXPECT_EQ(stagger.staggerCooldownMin, 0.15f);
			EXPECT_EQ(stagger.staggerCooldownMax, 0.4f);

			test::LogCapture log;
			Constants cubic = Read(R"(<Rumble FalloffMethod="Cubic"/>)");
			EXPECT_EQ(cubic.rumble.falloffMethod, MathTools::Cubic);
			// A Rumble element without the attribute keeps the template's method.
			EXPECT_EQ(ReadOver(cubic, R"(<Rumble PanRange="5"/>)").rumble.falloffMethod, MathTools::Cubic);
			EXPECT_TRUE(log.Problems().empty());
			// Enum names are case-sensitive. An unknown name does not fall back to the template's
			// Cubic: it logs an error and gives Linear.
			EXPECT_EQ(ReadOver(cubic, R"(<Rumble FalloffMethod="cubic"/>)").rumble.falloffMethod, MathTools::Linear);
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"ERROR: Failed to parse enum: cubic\n"});
			// A valid name followed by another word is no match either. The log was compared
			// before this read, so only the resulting value is checked here.
			EXPECT_EQ(ReadOver(cubic, R"(<Rumble FalloffMethod="Cubic Zero"/>)").rumble.falloffMethod,
				MathTools::Linear);
		}

		// A template's collections are treated in two ways: maps and cave lists are rebuilt
		// whenever their element is present, while name lists grow.
		TEST(Constants, MapsAndListsFollowTheirOwnRebuildRules)
		{
			const Constants read = Read(R"(<SecretsPerArea>
				<Area Name="mine" Secrets="3"/><Area Name="" Secrets="9"/><Area Name="mine" Secrets="5"/>
				<Area Name="tower" Secrets="1"/></SecretsPerArea>
				<HellCaves><Cave Transit="t1" Main="m1"/><Cave Main="m2"/></HellCaves>
				<HookshotBodyParts><Part>chain</Part><Part>hook</Part></HookshotBodyParts>)");
			// Four Area elements leave two entries: the second "mine" replaces the first, and the
			// area with an empty name is skipped.
			EXPECT_EQ(read.secretsPerArea.size(), 2u);
			EXPECT_EQ(read.secretsPerArea.find(InternString("mine"))->second, 5);
			EXPECT_FALSE(read.secretsPerArea.contains(InternString("")));
			ASSERT_EQ(read.hellCaves.size(), 2u);
			EXPECT_TRUE(read.hellCaves[0].transit.Equals("t1"));
			// A cave that lacks one of its two names is still kept, with that name empty.
			EXPECT_TRUE(read.hellCaves[1].transit.empty());
			EXPECT_TRUE(read.hellCaves[1].main.Equals("m2"));

			// A present map or cave list starts again; name lists append unless
			// told not to inherit.
			const Constants derived = ReadOver(read, R"(<SecretsPerArea><Area Name="pit" Secrets="2"/></SecretsPerArea>
				<HellCaves><Cave Transit="t3"/></HellCaves><HookshotBodyParts><Part>grip</Part></HookshotBodyParts>)");
			EXPECT_EQ(derived.secretsPerArea.size(), 1u);
			ASSERT_EQ(derived.hellCaves.size(), 1u);
			EXPECT_TRUE(derived.hellCaves[0].transit.Equals("t3"));
			EXPECT_EQ(test::Texts(derived.hookshotBodyParts), (std::vector<std::string>{"chain", "hook", "grip"}));
			EXPECT_TRUE(ReadOver(read, R"(<HookshotBodyParts Inherit="false"/>)").hookshotBodyParts.empty());
			// An empty element is still present and so clears the list; only leaving it out, as in
			// the next check, keeps the template's caves.
			EXPECT_TRUE(ReadOver(read, "<HellCaves/>").hellCaves.empty());
			EXPECT_EQ(ReadOver(read, "").hellCaves.size(), 2u);
		}

		TEST(Constants, InterfaceBlocksKeepTheirDefaultsAndReadWhatIsGiven)
		{
			// Constants that were never parsed, so these are the values an item has for whatever
			// it leaves out.
			const Constants defaults;
			EXPECT_EQ(defaults.experienceMeter.claimTime, 3.0f);
			EXPECT_EQ(defaults.experienceMeter.tickCueDelay, 0.2f);
			EXPECT_EQ(defaults.talkUIWidthScale, 1.0f);
			EXPECT_EQ(defaults.conversationBoxSafeZoneInset, (fpVector2{100.0f, 100.0f}));
			EXPECT_EQ(defaults.interactableAdvertisementPopIn.time, 0.3f);
			EXPECT_EQ(defaults.interactableAdvertisementPopIn.areaScale, 1.0f);
			EXPECT_EQ(defaults.mapPing.startEdgeCenterDistance, 0.15f);
			EXPECT_EQ(defaults.mapPing.thresholdScreens, 1.0f);
			EXPECT_TRUE(defaults.drawGameUnderGameMenus);

			test::LogCapture log;
			const Constants read = Read(R"(
				<ExperienceMeter StartupDelay="1" TickCue="tick"/><LevelUpBannerDelay>0</LevelUpBannerDelay>
				<StatusUI><CurrencyPresentationDelay>0.5</CurrencyPresentationDelay>
					<CurrencyPresentationTime Money="1"/><SteampackUIOffset>4;-8</SteampackUIOffset></StatusUI>
				<QuestPresentation><NewQuestSound>fanfare</NewQuestSound></QuestPresentation>
				<MapPing ThresholdScreens="2"/><MapBaseVisibilityRange>5</MapBaseVisibilityRange>
				<BuddyPing Delay="7"/><TalkUIFadeTime Choice="0.4"/>
				<InteractableAdvertisementPopIn Audio="pop"/>
				<Podium><InitialDelay>2</InitialDelay><SoundAbilityGain>gain</SoundAbilityGain></Podium>
				<ZevivavTeleporter><Effect>warp</Effect></ZevivavTeleporter>
				<EnemyHealthBar FillTexture="red" FadeOutTime="0.5"/>
				<BindableInputs><Action>jump</Action><Action>dig</Action></BindableInputs>
				<DrawGameUnderGameMenus>false</DrawGameUnderGameMenus>
				<Contact Website="site" Email="mail"/>)");
			EXPECT_TRUE(log.Problems().empty());
			EXPECT_EQ(read.experienceMeter.startupDelay, 1.0f);
			EXPECT_TRUE(read.experienceMeter.tickCue.Equals("tick"));
			EXPECT_EQ(read.experienceMeter.claimTime, 3.0f);
			// Stored as written; the banner's user puts its floor under it.
			EXPECT_EQ(read.levelUpBannerDelay, 0.0f);
			// The delay of 0.5 plus the 1 given for Money. No time is given for cogs, so theirs is
			// the delay alone.
			EXPECT_EQ(read.statusUI.GetMoneyPresentationDuration(), 1.5f);
			EXPECT_EQ(read.statusUI.GetCogsPresentationDuration(), 0.5f);
			EXPECT_EQ(read.statusUI.steampackUIOffset, (fpVector2{4.0f, -8.0f}));
			EXPECT_TRUE(read.questPresentation.newQuestSound.Equals("fanfare"));
			EXPECT_EQ(read.mapPing.thresholdScreens, 2.0f);
			EXPECT_EQ(read.mapPing.startEdgeCenterDistance, 0.15f);
			EXPECT_EQ(read.mapBaseVisibilityRange, 5);
			EXPECT_EQ(read.buddyPingDelay, 7.0f);
			EXPECT_EQ(read.talkUIFadeTime.choiceTime, 0.4f);
			EXPECT_TRUE(read.interactableAdvertisementPopIn.audio.Equals("pop"));
			EXPECT_EQ(read.interactableAdvertisementPopIn.time, 0.3f);
			EXPECT_EQ(read.podium.initialDelay, 2.0f);
			EXPECT_TRUE(read.podium.soundAbilityGain.Equals("gain"));
			EXPECT_TRUE(read.podium.playerAbilityGainAnimation.empty());
			EXPECT_TRUE(read.zevivavTeleporter.effect.Equals("warp"));
			EXPECT_TRUE(read.enemyHealthBar.fillTexture.Equals("red"));
			EXPECT_EQ(read.enemyHealthBar.fadeOutTime, 0.5f);
			EXPECT_FALSE(read.drawGameUnderGameMenus);
			EXPECT_TRUE(read.contact.website.Equals("site"));
			EXPECT_TRUE(read.contact.youtube.empty());

			// Over a template: bindable actions append, or start again empty.
			EXPECT_EQ(test::Texts(ReadOver(read, "<BindableInputs><Action>map</Action></BindableInputs>").bindableInputs),
				(std::vector<std::string>{"jump", "dig", "map"}));
			EXPECT_TRUE(ReadOver(read, R"(<BindableInputs Inherit="false"/>)").bindableInputs.empty());
			// Empty or partly filled blocks change only what they name: the website stays beside
			// the new Youtube entry, and the empty StatusUI keeps both parts of the 1.5.
			const Constants derived = ReadOver(read, R"(<Contact Youtube="tube"/><StatusUI/>)");
			EXPECT_TRUE(derived.contact.website.Equals("site"));
			EXPECT_TRUE(derived.contact.youtube.Equals("tube"));
			EXPECT_EQ(derived.statusUI.GetMoneyPresentationDuration(), 1.5f);
		}

		TEST(Constants, MedalsRateByReachingTheirThresholds)
		{
			// The silver threshold comes first, then gold. Reaching a threshold exactly is enough:
			// 10 is silver and 20 is gold.
			const Constants::Rank more{10, 20, false};
			// With lessIsBetter the comparison turns round, so gold has the lower number: 11 earns
			// nothing, 10 silver and 5 gold.
			const Constants::Rank less{10, 5, true};
			struct Case
			{
				const Constants::Rank& rank;
				int32_t value;
				Constants::Rank::Medal medal;
			} cases[] = {{more, 9, Constants::Rank::None}, {more, 10, Constants::Rank::Silver},
				{more, 20, Constants::Rank::Gold}, {less, 11, Constants::Rank::None}, {less, 10, Constants::Rank::Silver},
				{less, 5, Constants::Rank::Gold}};
			for (const Case& c : cases)
				EXPECT_EQ(c.rank.Rate(c.value), c.medal) << c.value << (c.rank.lessIsBetter ? " (less is better)" : "");
		}

		// The constants read from files in a temporary bundle, into a table of
		// the test's own, through the load of group 1.
		class ConstantsTableTest : public ::testing::Test
		{
		protected:
			// Both are program-wide. A table left registered in group 1 would be loaded along with
			// this one, and a leftover Current would hide a load that sets none.
			void SetUp() override
			{
				DefinitionTableBase::ClearRegistrations();
				Constants::Current = nullptr;
			}
			// Runs before the fixture's members are destroyed. The registration refers to table_
			// and Current points at one of its records, so both have to go before the table does.
			void TearDown() override
			{
				DefinitionTableBase::ClearRegistrations();
				Constants::Current = nullptr;
			}

			// Writes one file into the bundle's definitions folder, with the root element that
			// table_ expects around the items.
			void Write(const std::string& file, const std::string& items)
			{
				root_.Write("Bundle/Definitions/" + file, "<Constants>" + items + "</Constants>");
			}

			// Loads the table, and gives the text of the fatal error that ends
			// the load or "" when it ends well.
			std::string Load()
			{
				// Points file access at the temporary folder, so it has to come before the load;
				// the files must have been written by then as well.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				// Drops whatever was logged up to here, so the tests see only the messages of the
				// load.
				log_.Sink().Clear();
				// LoadAll goes through the registered tables, so without this it would find
				// nothing to load.
				table_.Register();
				try
				{
					DefinitionTableBase::LoadAll(1);
				}
				catch (const FatalError& error)
				{
					return error.what();
				}
				return {};
			}

			// Declared first and therefore destroyed last, so it outlives the folder and the
			// table.
			test::LogCapture log_;
			test::TempFolder root_;
			// The root element, the item element, the attribute that names an item, the file and
			// the load group, which must match the number passed to LoadAll.
			DefinitionTable<Constants> table_{"Constants", "Settings", "@Name", "Definitions/constants.xml", 1};
		};

		// Follows one item through a duplicate and an override. Names are case-sensitive, so
		// "Default" is an item of its own and its 9 never reaches Current.
		TEST_F(ConstantsTableTest, OnlyTheKeptDefaultBecomesCurrentWithTheLastValuesRead)
		{
			Write("constants.xml", R"(<Settings Name="Default"><DoorCooldown>9</DoorCooldown></Settings>
				<Settings Name="default"><DoorCooldown>1</DoorCooldown><Gravity>0 10</Gravity></Settings>
				<Settings Name="default"><DoorCooldown>7</DoorCooldown><Gravity>5 5</Gravity></Settings>)");
			// This second file is read too, although the table names only constants.xml. Its
			// Override attribute makes it change the existing item instead of counting as another
			// duplicate.
			Write("constants_extra.xml", R"(<Settings Name="default" Override="true"><DoorCooldown>2</DoorCooldown></Settings>)");
			EXPECT_EQ(Load(), "");
			EXPECT_EQ(log_.Problems(),
				std::vector<std::string>{"WARNING: Duplicate Settings definition 'default' in file 'Definitions/constants.xml'\n"});

			ASSERT_NE(Constants::Current, nullptr);
			EXPECT_EQ(Constants::Current, table_.Find(DefaultName()));
			EXPECT_NE(Constants::Current, table_.Find(InternString("Default")));
			// The first "default" gives 1, the duplicate's 7 is dropped with the warning, and the
			// override sets 2.
			EXPECT_EQ(Constants::Current->doorCooldown, 2.0f);
			// From the first "default": the duplicate's 5 5 was dropped with the rest of it, and
			// the override does not name gravity.
			EXPECT_EQ(Constants::Current->gravity, (fpVector2{0.0f, 10.0f}));
		}

		TEST_F(ConstantsTableTest, LoadEndsWithoutADefault)
		{
			// Neither name is exactly "default", so the table has items but no default one, and
			// that ends the load.
			Write("constants.xml", R"(<Settings Name="Default"/><Settings Name="other"/>)");
			const std::string fatal = Load();
			EXPECT_NE(fatal.find("'default'"), std::string::npos) << fatal;
			EXPECT_NE(fatal.find("Definitions/constants.xml"), std::string::npos) << fatal;
			// The error is logged as well as thrown, with the same text.
			EXPECT_TRUE(log_.Contains("FATAL: " + fatal));
			// Still the null from SetUp: a failed load leaves no constants in place.
			EXPECT_EQ(Constants::Current, nullptr);
		}

		// Secrets is a required attribute. Many others fall back to a default when left out, but
		// here the whole load fails.
		TEST_F(ConstantsTableTest, AreaWithoutSecretsEndsTheLoad)
		{
			Write("constants.xml", R"(<Settings Name="default"><SecretsPerArea><Area Name="mine"/></SecretsPerArea></Settings>)");
			// The reason names the item, the file and the path of the attribute. It is logged
			// twice, first as a warning and then as the fatal error that ends the load.
			const std::string reason = "Could not read Settings definition 'default' in file 'Definitions/constants.xml', "
									   "reason: Missing attribute: /Constants/Settings/SecretsPerArea/Area/@Secrets";
			EXPECT_NE(Load().find(reason), std::string::npos);
			EXPECT_TRUE(log_.Contains("WARNING: " + reason + "\n"));
			EXPECT_TRUE(log_.Contains("FATAL: " + reason + "\n"));
		}
	}
}
