/*
 * Drives the map screen through the game menus and checks its camera, zoom, labels and quest
 * places, and what opening and closing it does to quests and achievement counters. A case sets up
 * world and persistent state before it opens a mode, then feeds frames in which input is handled
 * before the update, and reads the screen's own members. The cave and quest suites first fill
 * definition tables that outlast their cases. The textured suite builds a second screen over an
 * OpenGL target and reads pixels back. Two small suites cover a map without levels and a layout
 * without the screen's parts.
 */
#include "Code/Game/Menus/Screens/MapScreenFixture.h"

#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ButtonsUI.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "OpenGL/Graphics/ViewProjection.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/GLTestContext.h"
#include "Support/PngWriter.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace vek::test
{
	namespace
	{
		class MapScreenTest : public MapScreenFixture
		{
		};

		// Frames here last 0.1 s, so the wait is counted in steps: four held frames must leave the
		// camera still, and by the sixth it must have moved.
		TEST_F(MapScreenTest, PanningWaitsAfterTheScreenShowsUnlessInputWentIdle)
		{
			menus->Open(GameMenus::Normal);
			ASSERT_TRUE(screen->active);
			const fpVector2 start = Camera();
			// The key that opened the map is still held: nothing in 0.4 s.
			for (int step = 0; step < 4; ++step)
				Frame(Held("menu_right"));
			EXPECT_EQ(Camera(), start);
			// These two frames take the held time from 0.4 s to 0.6 s, past the end of the wait.
			// The test pins no exact frame, just that movement has begun by then.
			Frame(Held("menu_right"));
			Frame(Held("menu_right"));
			EXPECT_GT(Camera().x, start.x);

			// Let go once, and the next key moves at once.
			menus->Close();
			// Opening again starts a new wait. Without it the idle frame below would have nothing
			// to cut short.
			menus->Open(GameMenus::Normal);
			const fpVector2 again = Camera();
			// One frame without input ends the wait early, long before its time has run out.
			Frame(UserInput());
			Frame(Held("menu_down"));
			// Smoothing is 0 and the pan speed 500, so a full frame would be 500 × 0.1 = 50 units.
			// The expected step is nine tenths of that, 45 units, in the first frame the key is
			// held.
			EXPECT_FLOAT_EQ(Camera().y, again.y + 0.9f * 500.0f * 0.1f);
		}

		// The camera keeps its share of the map's bounds, not its coordinates, when the scale
		// changes. Closing has to undo the zoom, or the next opening would start at the small
		// scale.
		TEST_F(MapScreenTest, ZoomKeepsTheMapPointRelativeToTheBoundsAndClosingZoomsBack)
		{
			menus->Open(GameMenus::Normal);
			// The middle of the 60 × 30 bounds at scale 1. At scale 0.5 the bounds are 30 × 15, so
			// the same half way point is (15, 7.5).
			screen->panController.position = {30.0f, 15.0f};
			Frame(Pressed("menu_map_zoom"));
			EXPECT_TRUE(screen->zoomedOut);
			EXPECT_FLOAT_EQ(screen->model->GetScale(), 0.5f);
			// The canvas must show the very model the screen works on. If the two parted at a
			// change of scale, the drawing and the camera would use different bounds.
			EXPECT_EQ(screen->mapArea->GetModel(), screen->model);
			EXPECT_FLOAT_EQ(Camera().x, 15.0f);
			EXPECT_FLOAT_EQ(Camera().y, 7.5f);
			// Sounds are recorded from the start of the test, so this asks for at least one by
			// now, whether opening or zooming made it.
			EXPECT_FALSE(sounds_->calls.empty());

			menus->Close();
			EXPECT_FALSE(screen->zoomedOut);
			EXPECT_FLOAT_EQ(screen->model->GetScale(), 1.0f);
			EXPECT_EQ(screen->mapArea->GetModel(), screen->model);
		}

		// The same key press that zooms the normal map must leave both the flag and the model's
		// scale untouched in this mode.
		TEST_F(MapScreenTest, TheQuestMapDoesNotZoom)
		{
			menus->Open(GameMenus::QuestMap);
			Frame(Pressed("menu_map_zoom"));
			EXPECT_FALSE(screen->zoomedOut);
			EXPECT_FLOAT_EQ(screen->model->GetScale(), 1.0f);
		}

		// The found secrets are summed over the levels that share the current level's area: 2 + 1
		// = 3. Of 7 that is 42.86 percent, shown as 42 because the fraction is cut off, not
		// rounded to 43.
		TEST_F(MapScreenTest, TheSecretsLabelShowsTheTruncatedShareOfTheArea)
		{
			playing.areaName = InternString("ms_mines");
			playing.areaNameStringId = InternString("ms_mines_name");
			game.persistent->secretsFound[InternString("ms_mine_a")] = 2;
			game.persistent->secretsFound[InternString("ms_mine_b")] = 1;
			// This level is outside the area. Were its 4 counted as well, the share would be 7 of
			// 7.
			game.persistent->secretsFound[InternString("ms_left")] = 4;
			struct Case
			{
				const char* what;
				int32_t total;
				bool noSecrets;
				const char* key;
				// The text expected as the label's second argument, or null where the label must
				// have a single argument.
				const char* share;
			};
			const Case cases[] = {
				{"3 of 7", 7, false, "menu_map_secrets", "42"},
				{"the level has none", 7, true, "menu_map_no_secrets", nullptr},
				{"the area has none", 0, false, "menu_map_no_secrets", nullptr},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				// An area without secrets is one with no entry in this table, so the entry of the
				// previous case has to go.
				game.constants.secretsPerArea.clear();
				if (c.total > 0)
					game.constants.secretsPerArea[InternString("ms_mines")] = c.total;
				// This flag wins over the table: the second case has a total of 7 and still
				// expects the text for no secrets.
				playing.noSecrets = c.noSecrets;
				// Emptied so that arguments left by the previous case can't satisfy the checks
				// below.
				screen->secretsLabel->arguments.clear();
				menus->Open(GameMenus::Normal);
				EXPECT_EQ(screen->secretsLabel->textKey, c.key);
				// Fatal, because the branch below indexes the arguments.
				ASSERT_GE(screen->secretsLabel->arguments.size(), 1u);
				if (c.share)
				{
					ASSERT_EQ(screen->secretsLabel->arguments.size(), 2u);
					EXPECT_EQ(screen->secretsLabel->arguments[1], c.share);
				}
				else
					EXPECT_EQ(screen->secretsLabel->arguments.size(), 1u);
				menus->Close();
			}
		}

		// Places are shown one after another, timed by the three values of the pointer setting,
		// called W, M and N below: 1, 2 and 0.5 s. The first is removed after W + M + N = 3.5 s,
		// the second after another 4 s, and then the prompt appears.
		TEST_F(MapScreenTest, QuestPlacesAreVisitedInTurnThenThePromptCloses)
		{
			game.constants.sequencedWorldPointer = {1.0f, 2.0f, 0.5f};
			// A reference to the world's own list, which the screen shortens as places are done.
			// After a removal, index 0 is therefore the next place.
			std::vector<LevelState::QuestMapMark>& marks = game.world->levelState.questPairs;
			marks.push_back({"ms_left", "ms_spot", {}, true});
			marks.push_back({"ms_right", "", {}, true});
			menus->Open(GameMenus::QuestMap);
			EXPECT_FALSE(screen->CanClose());
			// The first place: from the player to ms_spot (10, 10).
			EXPECT_EQ(marks[0].values[2], 10);
			// Elements 2 and 3 hold the end point. The entity stands at 600 of 1200 units in a
			// level drawn 20 pixels wide, which gives 10.
			EXPECT_EQ(marks[0].values[3], 10);
			// The second from there to the centre of ms_right (50, 20).
			EXPECT_EQ(marks[1].values[0], 10);
			// Each place starts where the one before it ended. This one names no entity, so the
			// level's centre is taken: tile (20, 5) at Zoom 2 is (40, 10), and half of 20 pixels
			// more gives (50, 20).
			EXPECT_EQ(marks[1].values[2], 50);
			EXPECT_EQ(marks[1].values[3], 20);

			// Runs whole frames of 0.25 s without input. A quarter is exact in binary, so the sums
			// reach 3 and 3.5 without rounding error and a limit is met on the very frame
			// expected.
			const auto run = [&](float seconds) {
				for (int step = 0; step < int(std::lround(seconds / 0.25f)); ++step)
					Frame(UserInput(), 0.25f);
			};
			// Eleven frames, one short of W + M = 3 s.
			run(2.75f);
			EXPECT_TRUE(marks[0].shown);
			run(0.25f);  // W + M
			EXPECT_FALSE(marks[0].shown);
			// The camera has arrived at the end point of the first place.
			EXPECT_FLOAT_EQ(Camera().x, 10.0f);
			run(0.25f);
			// At 3.25 s the place is no longer shown but still listed; it is taken out when N has
			// passed too.
			EXPECT_EQ(marks.size(), 2u);
			run(0.25f);  // W + M + N
			// Fatal, since the rest of the test speaks of the one place left.
			ASSERT_EQ(marks.size(), 1u);
			// The next one starts at -N: it ends N + W + M + N later.
			run(3.75f);
			EXPECT_EQ(marks.size(), 1u);
			// Completes 0.5 + 1 + 2 + 0.5 = 4 s for the second place. With the list empty the
			// prompt appears, and the map may be closed again.
			run(0.25f);
			EXPECT_TRUE(marks.empty());
			EXPECT_TRUE(screen->questDonePromptShown);
			EXPECT_TRUE(screen->CanClose());

			// Accepting the prompt just raises a request. Taking the request returns it and clears
			// it, so it is acted on once.
			Frame(Pressed("menu_accept"));
			EXPECT_TRUE(screen->closeRequested);
			EXPECT_TRUE(menus->TakeMapCloseRequest());
			EXPECT_FALSE(screen->closeRequested);
		}

		// A skip drops the place being shown at once, long before its 3.5 s are over, and leaves
		// the next one in the list.
		TEST_F(MapScreenTest, ASkipEndsTheCurrentQuestPlace)
		{
			game.constants.sequencedWorldPointer = {1.0f, 2.0f, 0.5f};
			std::vector<LevelState::QuestMapMark>& marks = game.world->levelState.questPairs;
			marks.push_back({"ms_left", "ms_spot", {}, true});
			marks.push_back({"ms_right", "", {}, true});
			menus->Open(GameMenus::QuestMap);
			Frame(UserInput(), 0.25f);
			// The skip button's state is read through this object, so the test can't go on without
			// it.
			ASSERT_TRUE(game.world->hud.buttonsUI);
			EXPECT_TRUE(game.world->hud.buttonsUI->deathShown);
			game.world->hud.buttonsUI->skipRequested = true;
			Frame(UserInput(), 0.25f);
			EXPECT_EQ(marks.size(), 1u);
			// The request has to be used up by the frame that obeys it, or it would skip the
			// second place as well.
			EXPECT_FALSE(game.world->hud.buttonsUI->skipRequested);
		}

		// The bounds end at x = 60. A drag may take the camera 100 pixels past that, to 160, and
		// after release it comes to rest 20 pixels past it, at 80.
		TEST_F(MapScreenTest, ADragStopsAHundredPixelsOutAndSpringsBackToTwenty)
		{
			menus->Open(GameMenus::Normal);
			const fpRect area = screen->mapArea->screenRect;
			const fpVector2 centre{area.x + area.width * 0.5f, area.y + area.height * 0.5f};
			UserInput press;
			// The drag is built up as a mouse would do it: a press inside the canvas, a frame held
			// still, then movement with the dragging flag set.
			press.leftPressed = press.leftDown = true;
			press.pointer = centre;
			Frame(press);
			UserInput hold;
			hold.leftDown = true;
			hold.pointer = centre;
			Frame(hold);
			hold.dragging = true;
			// Pulling the pointer left moves the camera right. A thousand pixels is far more than
			// the limit allows, so the limit decides where the camera stops.
			hold.pointer = centre - fpVector2{1000.0f, 0.0f};
			for (int step = 0; step < 5; ++step)
			{
				// The pointer rests after the first of these frames. The camera must stay at the
				// limit and not creep back while the button is held.
				Frame(hold);
				EXPECT_FLOAT_EQ(Camera().x, 160.0f);
			}
			// Released: out beyond 20 pixels it is pulled back, and rests there.
			UserInput release;
			release.leftReleased = true;
			release.pointer = hold.pointer;
			// Six seconds of frames. The camera has to stay between 80 and 160 in each, so a
			// spring that overshoots its resting place fails too.
			for (int step = 0; step < 60; ++step)
			{
				Frame(release);
				EXPECT_LE(Camera().x, 160.0f);
				EXPECT_GE(Camera().x, 80.0f);
			}
			EXPECT_NEAR(Camera().x, 80.0f, 0.01f);
		}

		// The game's counter table, of this suite's own file.
		DefinitionTable<AchievementCounterDefinition>& Counters()
		{
			static DefinitionTable<AchievementCounterDefinition> counters(
				"AchievementDefinitions", "Counter", "@Name", "Definitions/ms_achievements.xml", 0);
			return counters;
		}
		// Reads the same file name as the counters but picks out Achievement elements, of which
		// the suite's text has none.
		DefinitionTable<AchievementDefinition>& Achievements()
		{
			static DefinitionTable<AchievementDefinition> achievements(
				"AchievementDefinitions", "Achievement", "@Name", "Definitions/ms_achievements.xml", 0);
			return achievements;
		}

		// The achievement counter of completed caves.
		class MapScreenCaveTest : public MapScreenTest
		{
		protected:
			static void SetUpTestSuite()
			{
				MapScreenTest::SetUpTestSuite();
				// A static initialiser runs once in the process, so the tables aren't filled again
				// if the suite is set up a second time.
				static const bool loaded = [] {
					const std::string xml =
						R"(<AchievementDefinitions><Counter Name="cntr_caves_completed"/></AchievementDefinitions>)";
					EXPECT_EQ(LoadTableFromText(Counters(), xml), std::vector<std::string>{});
					EXPECT_EQ(LoadTableFromText(Achievements(), xml), std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}
		};

		// Opening the map tests the cave the player is in. When it newly passes, the counter is
		// set to the number of completed levels and not raised by one, which would give 8 here.
		TEST_F(MapScreenCaveTest, ACaveThatNowPassesIsMarkedCompletedAndTheCounterSetToAllCompleted)
		{
			struct Case
			{
				const char* what;
				bool alreadyCompleted;
				bool ignored;
				// The counter after the map opened; it starts at 7.
				int32_t counter;
			};
			const Case cases[] = {
				// Two levels were completed before: with the cave, three.
				{"newly passed", false, false, 3},
				{"left out of the count", false, true, 7},
				{"completed before, not tested again", true, false, 7},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				AchievementSystem::Init(Counters(), Achievements());
				// Seven differs from both 3 and 8, so an untouched counter, one that was set and
				// one that was raised can be told apart.
				AchievementSystem::UpdateCounter("cntr_caves_completed", 7, true, false);
				// The opening itself marks the cave completed, so a case must not inherit the
				// previous one's level data.
				game.persistent->levelData.clear();
				game.persistent->GetLevelData("ms_left").completed = true;
				game.persistent->GetLevelData("ms_right").completed = true;
				// In the third case the cave already counts as completed, and the counter must
				// stay at 7 although three levels are completed.
				game.persistent->GetLevelData("ms_cave").completed = c.alreadyCompleted;
				playing.isChallengeCave = true;
				playing.ignoredForAchievementCounter = c.ignored;
				game.persistent->level = InternString("ms_cave");
				menus->Open(GameMenus::Normal);
				const PersistentLevelData* data = game.persistent->FindLevelData("ms_cave");
				// Fatal, because the pointer is used on the next line.
				ASSERT_NE(data, nullptr);
				EXPECT_TRUE(data->completed);
				EXPECT_EQ(AchievementSystem::GetCounterState("cntr_caves_completed").value, c.counter);
				menus->Close();
			}
		}

		// Quests for the closing of the teleporter and quest-place maps.
		class MapScreenQuestTest : public MapScreenTest
		{
		protected:
			static void SetUpTestSuite()
			{
				MapScreenTest::SetUpTestSuite();
				// Filled once into the program's own quest table, where the quests stay after the
				// suite.
				static const bool loaded = [] {
					EXPECT_EQ(LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(), R"(<QuestDefinitions>
						<Quest Name="quest_find_map"/>
						<Quest Name="ms_tube_quest"><Objective Name="reach" Type="find_teleporter" Target="ms_tube" Count="3"/></Quest>
						</QuestDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			void SetUp() override
			{
				// The quest simulation indexes the quests' objectives when it is
				// made: with these quests.
				QuestSimulator::ResetObjectiveTypeIndex();
				MapScreenTest::SetUp();
				UseLines("popup_find_map_title\tThe map\t\npopup_find_map_text\tFound\t\n");
			}
			void TearDown() override
			{
				MapScreenTest::TearDown();
				// Reset once more after the world is gone, so that the next suite's simulation
				// doesn't find an index of these quests.
				QuestSimulator::ResetObjectiveTypeIndex();
			}

			QuestRecord& Record(const char* quest) { return game.persistent->questState.quests[InternString(quest)]; }
			// The amounts the map added to the teleporter objective, in the order of the calls, so
			// a test can check the sequence and not just the sum.
			std::vector<float> TubeProgress() const
			{
				std::vector<float> amounts;
				for (const CallRecorder::Call& call : game.calls.calls)
					if (call.what == "add progress ms_tube_quest reach")
						amounts.push_back(call.value);
				return amounts;
			}
		};

		// The count is lent while the map is open: 1 is added on opening and taken back on
		// closing, so opening the map repeatedly can't complete an objective that needs 3.
		TEST_F(MapScreenQuestTest, TheTeleporterMapCountsItsTeleporterFoundWhileItIsOpen)
		{
			Record("ms_tube_quest").status = QuestCompletionStatus::InProgress;
			// Chosen before the map opens, because the progress is added during the opening. The
			// name matches the objective's target.
			menus->PreselectTeleporter("ms_tube");
			menus->Open(GameMenus::Teleporter);
			EXPECT_EQ(TubeProgress(), std::vector<float>{1.0f});
			menus->Close();
			EXPECT_EQ(TubeProgress(), (std::vector<float>{1.0f, -1.0f}));
			// Closing must also let go of the teleporter that was chosen beforehand.
			EXPECT_EQ(screen->model->GetHovered(), nullptr);
			// The normal map counts nothing.
			menus->Open(GameMenus::Normal);
			menus->Close();
			EXPECT_EQ(TubeProgress().size(), 2u);
		}

		// Both conditions are needed: the quest map was the mode closed, and the quest was in
		// progress. The second and third case each break one of them and expect neither a new
		// status nor a popup.
		TEST_F(MapScreenQuestTest, ClosingTheQuestMapFinishesTheFindMapQuestInProgress)
		{
			struct Case
			{
				QuestCompletionStatus before;
				int mode;
				QuestCompletionStatus after;
				bool popup;
			};
			const Case cases[] = {
				{QuestCompletionStatus::InProgress, GameMenus::QuestMap, QuestCompletionStatus::Completed, true},
				{QuestCompletionStatus::Unlocked, GameMenus::QuestMap, QuestCompletionStatus::Unlocked, false},
				{QuestCompletionStatus::InProgress, GameMenus::Normal, QuestCompletionStatus::InProgress, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.mode * 10 + int(c.before));
				// Popups outlive the menus here, so one left by an earlier case would spoil the
				// counts.
				GetPopups().clear();
				Record("quest_find_map").status = c.before;
				menus->Open(c.mode);
				// Nothing may appear on opening; the quest is finished on closing.
				EXPECT_TRUE(GetPopups().empty());
				menus->Close();
				EXPECT_EQ(Record("quest_find_map").status, c.after);
				ASSERT_EQ(GetPopups().size(), c.popup ? 1u : 0u);
				if (c.popup)
				{
					const auto* popup = dynamic_cast<const BasicPopup*>(GetPopups().front().get());
					ASSERT_NE(popup, nullptr);
					EXPECT_EQ(popup->title, "The map");
					EXPECT_EQ(popup->text, "Found");
				}
			}
		}

		// The teleporter's name label in the layout, and the screen made again
		// over a bundle of its own with a texture handler, so with OpenGL: the
		// shaders, the level pictures (red), a blue backdrop and a green 16 ×
		// 16 player icon, drawn into a render target the size of the canvas.
		class MapScreenTexturedTest : public MapScreenFixture
		{
		protected:
			static constexpr int Width = 800;
			static constexpr int Height = 400;

			std::string Layout() const override
			{
				std::string map = ScreenMap;
				map.insert(map.rfind("</Definition>"),
					R"(<Instance Name="label_tube_name" Definition="box" X="300"><Keyframe/></Instance>)");
				return Without(R"(<Definition Name="screen_map" FrameCount="1"/>)", map);
			}

			// The order matters: the context comes before anything that makes OpenGL objects, the
			// files are written before the file handler is pointed at them, and the queues exist
			// before textures are loaded. The result shares the fixture's world and menus but
			// isn't the screen the menus own.
			std::shared_ptr<MapScreen> MakeTexturedScreen()
			{
				gl_ = std::make_unique<GLTestContext>(Width, Height);
				std::filesystem::create_directories(bundle_.Path() / "Bundle");
				std::filesystem::copy(std::filesystem::path(VEK_BUNDLE_DIR) / "Shaders",
					bundle_.Path() / "Bundle" / "Shaders", std::filesystem::copy_options::recursive);
				// Nearest sampling keeps neighbouring texels from mixing, so the pixels read back
				// have the plain colours of the pictures.
				bundle_.Write("Bundle/Definitions/textures.xml",
					R"(<TextureDefinitions><Rule Pattern="*" TexFilter="nearest"/></TextureDefinitions>)");
				WriteColour("Worldmap/ms_left", 10, 10, Red);
				WriteColour("Worldmap/ms_right", 10, 10, Red);
				WriteColour("Textures/WorldMap/ms_backdrop", 4, 4, Blue);
				WriteColour("Textures/WorldMap/ms_player", 16, 16, Green);
				FileHandler::Initialize(bundle_.String() + "/Bundle", bundle_.String() + "/Save");
				// Vertex buffers belong to the OpenGL context they were made in, so the pool
				// starts afresh in this one.
				VertexBufferPool::Shutdown();
				VertexBufferPool::Init();
				// Textures are uploaded through the main thread's queue.
				Thread::Init();
				WorkQueues::Create();
				gl_->Bind();
				assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
				SystemComponents system;
				system.assetHandler = assets_.get();
				textured_ = std::make_shared<GameComponents>(
					system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), *game.world, *game.collection);
				return std::make_shared<MapScreen>(*textured_, menus->sprite->manager, *menus);
			}

			// Takes things down against the order of their making: the components point at the
			// asset handler and go first, and what lives in OpenGL goes while the context is still
			// there. A test that never made the context skips the parts that need it.
			void TearDown() override
			{
				textured_.reset();
				assets_.reset();
				TextureDefinitions::Clear();
				if (gl_)
				{
					WorkQueues::Destroy();
					VertexBufferPool::Shutdown();
					// OpenGL merely marks a program for deletion while it is in use, so none may
					// be current when the cache is emptied.
					glUseProgram(0);
					ShaderCache::Purge();
				}
				gl_.reset();
				MapScreenFixture::TearDown();
			}

			void WriteColour(const std::string& name, int width, int height, Rgba colour)
			{
				std::vector<std::uint8_t> pixels;
				for (int i = 0; i < width * height; ++i)
					pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
				bundle_.Write("Bundle/" + name + ".png",
					EncodePng(PngImage::FromBytes(uint32_t(width), uint32_t(height), PngColor::RGBA, pixels)));
			}

			// An update at the running time, then a draw of the screen with the
			// canvas over the whole render target.
			void DrawAt(MapScreen& map, double time)
			{
				// A time step of zero moves nothing along, so the picture depends on the given
				// running time alone.
				UpdateContext tick{0.0f, time};
				map.Update(tick);
				const fpRect canvas = map.mapArea->screenRect;
				Viewport viewport;
				viewport.windowWidth = viewport.pixelWidth = Width;
				viewport.windowHeight = viewport.pixelHeight = Height;
				// Mapping the canvas itself onto the target makes one canvas unit one pixel, so
				// the tests can work out pixel positions from map points.
				viewport.fillRect = viewport.marginRect = canvas;
				viewport.marginScale = viewport.fillScale = 1.0f;
				QuadBatch batch(256);
				ViewProjection::Orthographic(batch.view, canvas, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
				// A grey that none of the test pictures has, so a pixel nobody drew matches none
				// of the expected colours.
				gl_->Clear({10, 10, 10, 255});
				DrawContext context;
				context.quadBatch = &batch;
				context.viewport = viewport;
				batch.Begin();
				map.Draw(context);
				batch.End();
			}

			static constexpr Rgba Red{255, 0, 0, 255};
			static constexpr Rgba Green{0, 255, 0, 255};
			static constexpr Rgba Blue{0, 0, 255, 255};

			TempFolder bundle_;
			std::unique_ptr<GLTestContext> gl_;
			std::unique_ptr<AssetHandler> assets_;
			std::shared_ptr<GameComponents> textured_;
		};

		// The colour comes from the definition's tag, which needs textures. The menus' own screen
		// therefore keeps the label's usual colour, while the textured one takes 0.2, 0.4, 0.6,
		// 0.8.
		TEST_F(MapScreenTexturedTest, TheTeleporterNameIsWrittenInTheTagsColour)
		{
			// Without textures there is no tag, and the label keeps its colour.
			ASSERT_NE(screen->tubeNameLabel, nullptr);
			EXPECT_EQ(screen->nameTag, nullptr);
			EXPECT_FLOAT_EQ(screen->tubeNameLabel->GetColor().b, 1.0f);

			const auto tagged = MakeTexturedScreen();
			ASSERT_NE(tagged->nameTag, nullptr);
			ASSERT_NE(tagged->tubeNameLabel, nullptr);
			UpdateContext tick;
			tick.timeStep = 0.1f;
			tagged->Update(tick);
			const Color4 colour = tagged->tubeNameLabel->GetColor();
			EXPECT_FLOAT_EQ(colour.r, 0.2f);
			EXPECT_FLOAT_EQ(colour.g, 0.4f);
			EXPECT_FLOAT_EQ(colour.b, 0.6f);
			EXPECT_FLOAT_EQ(colour.a, 0.8f);
		}

		TEST_F(MapScreenTexturedTest, TheMapTabShowsTheLevelPicturesRoundThePulsingPlayer)
		{
			// The player in the middle of ms_left: (600, 600), map point (10, 10).
			EntitySystem& entities = game.world->levelState.entitySystem;
			const EntityDefinition type;
			Entity& player = *entities.CreateComponents(++entities.lastId, type);
			player.position = {600.0f, 600.0f};
			// The box is centred on the position, from -30 to 30 and from -60 to 60, so the
			// player's middle is also (600, 600).
			player.bounds = {-30.0f, -60.0f, 60.0f, 120.0f};
			game.world->levelState.playerId = player.id;
			// All of ms_left seen, and all of ms_right on an earlier visit.
			game.world->levelState.tileFlags.Resize({10, 10});
			game.world->levelState.tileFlags.Fill(TileFlags::MapRevealed | TileFlags::Seen);
			ByteGrid& explored = game.persistent->GetLevelData("ms_right").exploredMask;
			explored.Resize({10, 10});
			explored.Fill(TileFlags::MapRevealed);

			const auto map = MakeTexturedScreen();
			ASSERT_NE(map->mapArea, nullptr);
			// Called directly, as this screen isn't opened through the menus.
			map->OnShow();
			// The camera on the player: ms_left's 20 × 20 pixels round the
			// canvas centre (400, 200), ms_right's from (430, 200), the
			// backdrop between and around them.
			DrawAt(*map, 3.0 * std::numbers::pi / 14.0);  // the icon at its smallest
			ASSERT_EQ(GLTestContext::TakeError(), 0u);
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(400, 200), Green, 2));
			// Level pixels run from 390 to 410 and 190 to 210. This one and (409, 209) lie just
			// inside opposite corners, clear of the icon.
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(391, 191), Red, 2));
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(391, 200), Red, 2));
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(409, 209), Red, 2));
			// ms_right starts at map point (40, 10), 30 pixels right of the camera, so it covers
			// 430 to 450 and 200 to 220 and this is its middle.
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(440, 210), Red, 2));
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(420, 200), Blue, 2));
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(20, 20), Blue, 2));
			// A tenth bigger at the top of its pulse: it covers the picture's
			// pixel next to its edge.
			DrawAt(*map, std::numbers::pi / 14.0);
			// 16 pixels and a tenth are 17.6, or 8.8 to each side of 400, so the icon begins at
			// 391.2. The middle of pixel 391 is covered and that of pixel 390 is not.
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(391, 200), Green, 2));
			EXPECT_TRUE(PixelNear(gl_->ReadPixel(390, 200), Red, 2));
		}

		// A map of no extent keeps the camera where it is when zooming.
		class MapScreenWithoutLevelsTest : public MapScreenFixture
		{
		protected:
			std::string Graph() const override { return ""; }
		};

		// With no width or height there is no share of the bounds to keep: working it out would
		// divide by zero, and a camera that became NaN would fail both comparisons.
		TEST_F(MapScreenWithoutLevelsTest, ZoomOverAMapOfNoExtentKeepsTheCamera)
		{
			menus->Open(GameMenus::Normal);
			screen->panController.position = {5.0f, -3.0f};
			screen->ToggleZoom();
			EXPECT_FLOAT_EQ(Camera().x, 5.0f);
			EXPECT_FLOAT_EQ(Camera().y, -3.0f);
		}

		// The layout of the other screens' tests: the map screen has no canvas,
		// no objective list and no secrets label.
		class MapScreenWithoutChildrenTest : public GameMenusFixture
		{
		};

		// Each missing part is logged when the screen is made and left null. The rest of the test
		// expects no values; it passes if opening, input, updates and closing get by without the
		// parts in both modes.
		TEST_F(MapScreenWithoutChildrenTest, MissingPartsAreLeftOutWithAnError)
		{
			// Made just for the errors its constructor logs. The checks on the members use the
			// screen the menus own.
			const auto made = std::make_shared<MapScreen>(*components, menus->sprite ? menus->sprite->manager : nullptr,
				*menus);
			for (const char* part : {"map canvas 'mapcanvas_maparea'", "objective list 'objectivelist_main'",
					 "secrets label 'label_secrets'"})
				EXPECT_TRUE(log_.Contains(std::string("The map screen's layout has no ") + part)) << part;
			MapScreen& map = *menus->mapScreen;
			EXPECT_EQ(map.mapArea, nullptr);
			EXPECT_EQ(map.objectiveList, nullptr);
			EXPECT_EQ(map.secretsLabel, nullptr);
			EXPECT_EQ(menus->GetObjectiveList(), nullptr);
			menus->Open(GameMenus::Normal);
			UserInput input = UserInput();
			map.HandleInput(input);
			Step();
			menus->Close();
			menus->Open(GameMenus::QuestMap);
			Step();
			menus->Close();
		}
	}
}
