#include "Common/Engine/Popup.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/System/Core/System.h"
#include "Common/System/Core/SystemStates.h"
#include "Common/UserInterface/Button.h"
#include "Desktop/System/Application.h"
#include "Desktop/System/DesktopLoopHost.h"
#include "Desktop/System/MainError.h"
#include "Desktop/System/MainLoop.h"
#include "Desktop/System/SDLInput.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/CutscenePlayer/CutscenePlayer.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Game.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Hud/WorldMapRenderer.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/MapScreen.h"
#include "Game/State/Persistent.h"
#include "Game/World/Level/LevelState.h"
#include "Game/GameHooks.h"
#include "Game/Ingame.h"
#include "Menus/FrontEndScreens.h"
#include "Menus/MainMenu.h"
#include "Menus/Menus.h"
#include "Menus/PopupMenu.h"
#include "Menus/PopupMenuMessage.h"
#include "Menus/ProfileMenu.h"
#include "OpenGL/Graphics/RenderTarget.h"

#include "Support/FrontEndStates.h"
#include "Support/GLTestContext.h"
#include "Support/ProgramScreen.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;

		// Generous: the program runs under the sanitizers on a shared machine.
		constexpr auto StepLimit = std::chrono::minutes(2);

		// The program's own loop host, which also counts the updates, keeps
		// the states it saw and reads the window back after a frame on request.
		class WatchingHost : public DesktopLoopHost
		{
		public:
			using DesktopLoopHost::DesktopLoopHost;

			void Update(float step) override
			{
				// Pushed events leave SDL's own button state up, which is what
				// says a button is still held: the test says it instead.
				if (holdLeftButton)
					GetApplication().inputHandler->ButtonHeld(Mouse_Left);
				DesktopLoopHost::Update(step);
				++updates;
				const std::int32_t state = System::GetTransition().currentId;
				if (states.empty() || states.back() != state)
					states.push_back(state);
			}

			void DrawFrame(float interpolation, float frameTime) override
			{
				DesktopLoopHost::DrawFrame(interpolation, frameTime);
				++frames;
				if (!capture)
					return;
				capture = false;
				shot = test::ReadBackScreen();
			}

			std::int64_t updates = 0;
			std::int64_t frames = 0;
			std::vector<std::int32_t> states;
			bool capture = false;
			bool holdLeftButton = false;
			test::Screenshot shot;
		};

		// One place on the road from the program's start into a level: what
		// shows that the program has got there, and what the player does there.
		struct RoadStep
		{
			const char* name;
			std::function<bool()> reached;
			std::function<void()> act;
		};

		// The program itself in this process, started as its entry starts it,
		// over a copy of the bundle the build assembled, with a save folder of
		// its own, OpenAL Soft on its null backend and a virtual game pad. It
		// is driven pass by pass through the program's own main loop, with SDL
		// events pushed in. The program's services are process-wide, so each
		// test needs a process of its own, as CTest gives it.
		class FrontEndProgramTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				static bool ran = false;
				if (ran)
					GTEST_SKIP() << "the program runs once per process; run each test in a process of its own";
				ran = true;
				// Brings in the GL test support's leak suppressions for what the
				// drivers keep at exit.
				ASSERT_NE(test::GLTestContext::LeakSuppressions(), nullptr);

				fs::copy(VEK_BUILT_BUNDLE_DIR, work_.Path() / "Bundle", fs::copy_options::recursive);
				work_.Write("alsoft.conf", "[general]\ndrivers = null\n");
				previousFolder_ = fs::current_path();
				fs::current_path(work_.Path());
				setenv("XDG_DOCUMENTS_DIR", (work_.Path() / "Documents").c_str(), 1);
				setenv("ALSOFT_CONF", (work_.Path() / "alsoft.conf").c_str(), 1);
				setenv("ALSOFT_LOGLEVEL", "0", 1);
				// Tests run side by side on one display, where another test's
				// window may hold the focus: the pad still reaches this one.
				setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);

				InstallGameHooks();
				try
				{
					InitApplication();
				}
				catch (const MainError& error)
				{
					FAIL() << error.message;
				}
				started_ = true;
				// The keys, mouse and pad the test pushes are the only input, and
				// its window keeps the focus: another test's window on the shared
				// display takes the focus when it opens (the game ignores input
				// without it) and, opening or closing over this one, makes the
				// display report where its own pointer is, which would undo the
				// pushed motion. Pushed events name no window.
				SDL_SetEventFilter(
					[](void*, SDL_Event* event) {
						const bool focusLost =
							event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST;
						const bool displayPointer = event->type == SDL_MOUSEMOTION && event->motion.windowID != 0;
						return focusLost || displayPointer ? 0 : 1;
					},
					nullptr);
				// The driver keeps memory after the window's context is gone and
				// is then unloaded, which leaves the leak checker blind to whose
				// it is: it stays loaded, and that memory reachable, to the end.
				test::GLTestContext::KeepDriverLoaded();
				GetSDLInput().Init(GetApplication().inputHandler);
				AttachPad();
				host_ = std::make_unique<WatchingHost>(GetApplication().quit);
				loop_ = std::make_unique<MainLoop>(*host_, DeriveLoopConstants(LoopSettings::Read()));
				loop_->Start();
			}

			void TearDown() override
			{
				pad_.reset();
				SDL_SetEventFilter(nullptr, nullptr);
				if (started_)
					ShutdownApplication();
				if (!previousFolder_.empty())
					fs::current_path(previousFolder_);
			}

			fs::path SaveFolder() const { return work_.Path() / "Documents" / "My Games" / "Quillmoor Marrow 2"; }

			// Passes of the main loop until the condition holds; false when the
			// program quit or the limit passed first.
			bool RunUntil(const std::function<bool()>& condition)
			{
				const auto limit = std::chrono::steady_clock::now() + StepLimit;
				while (!condition())
				{
					if (ended_ || std::chrono::steady_clock::now() > limit)
						return false;
					ended_ = !loop_->RunPass();
				}
				return true;
			}

			// A few fixed updates, so that pushed events and pad changes are read.
			void RunUpdates(std::int64_t count)
			{
				const std::int64_t until = host_->updates + count;
				RunUntil([&] { return host_->updates >= until; });
			}

			// The next frame, read back from the window.
			void Capture()
			{
				host_->capture = true;
				const std::int64_t frame = host_->frames;
				RunUntil([&] { return host_->frames > frame; });
			}

			void Key(SDL_Scancode scancode)
			{
				for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
				{
					SDL_Event event{};
					event.type = type;
					event.key.keysym.scancode = scancode;
					event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
					SDL_PushEvent(&event);
					RunUpdates(2);
				}
			}

			void Pad(SDL_GameControllerButton button)
			{
				ASSERT_NE(pad_, nullptr);
				for (const bool down : {true, false})
				{
					ASSERT_TRUE(pad_->SetButton(button, down)) << SDL_GetError();
					RunUpdates(2);
				}
			}

			// The mouse moved to a point of the canvas, in view 0's margin layout.
			void MoveMouseTo(const fpVector2& at)
			{
				const auto [x, y] = PixelOf(at);
				SDL_Event event{};
				event.type = SDL_MOUSEMOTION;
				event.motion.x = x;
				event.motion.y = y;
				SDL_PushEvent(&event);
				RunUpdates(2);
			}

			void MouseButton(bool down)
			{
				SDL_Event event{};
				event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
				event.button.button = SDL_BUTTON_LEFT;
				event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
				SDL_PushEvent(&event);
				RunUpdates(2);
			}

			static std::pair<int, int> PixelOf(const fpVector2& at) { return test::CanvasToWindow(at); }

			static Menus* FrontEnd() { return test::ActiveMenus(); }
			static MainMenu* ShownMainMenu() { return test::ShownMainMenu(); }
			static Ingame* Game() { return dynamic_cast<Ingame*>(System::GetActiveScreen()); }
			static bool CutsceneShows() { return test::CutsceneShows(); }

			// A start-up notice is the screen, its picture loaded, and no
			// change of screens under way.
			template<class Notice>
			static bool NoticeShows()
			{
				const auto* notice = dynamic_cast<Notice*>(System::GetActiveScreen());
				return notice != nullptr && notice->sprite && System::GetTransition().phase == SystemTransition::Idle;
			}

			static ProfileMenu* ShownProfileMenu() { return test::ShownProfileMenu(); }

			// The road from the start into a level, one entry per place. A menu
			// that comes to stand between two places is one more entry here.
			std::vector<RoadStep> RoadIntoLevel()
			{
				return {
					{"the logos", [this] { return System::GetTransition().currentId == 0 && LogoShows(); },
						[this] { Key(SDL_SCANCODE_RETURN); }},
					{"the controller hint", [] { return NoticeShows<GamepadInfo>(); },
						[this] { Key(SDL_SCANCODE_RETURN); }},
					{"the health warning", [] { return NoticeShows<EpilepsyInfo>(); },
						[this] { Key(SDL_SCANCODE_RETURN); }},
					{"the cutscene", [] { return CutsceneShows(); },
						[this] {
							// The movie's sky fills the window; any key brings the main
							// menu over it.
							Capture();
							const int w = host_->shot.width;
							const int h = host_->shot.height;
							EXPECT_GT(host_->shot.LitPixels(0, h / 4, w, h * 3 / 4), w * h / 4) << "the movie's picture";
							Key(SDL_SCANCODE_RETURN);
						}},
					{"the main menu", [] { return ShownMainMenu() != nullptr; },
						[this] {
							// "main_menu_start" is the first button.
							ASSERT_EQ(ShownMainMenu()->GetSelectedIndex(), 0);
							Key(SDL_SCANCODE_RETURN);
						}},
					{"the profile menu", [] { return ShownProfileMenu() != nullptr; },
						[this] {
							// A fresh save folder: the first slot, empty, starts a game.
							ASSERT_EQ(ShownProfileMenu()->GetSelectedSlot(), 0);
							Key(SDL_SCANCODE_RETURN);
						}},
					{"the difficulty popup", [this] { return PopupShown(); },
						[this] { Pad(SDL_CONTROLLER_BUTTON_A); }},
					{"the level", [] { return test::PlayingGame() != nullptr; }, nullptr},
				};
			}

			// Along the road until the named place is reached.
			void WalkTo(const std::string& place)
			{
				for (const RoadStep& step : RoadIntoLevel())
				{
					ASSERT_TRUE(RunUntil(step.reached)) << "never reached " << step.name;
					if (place == step.name)
						return;
					if (step.act)
						step.act();
					ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "at " << step.name;
				}
				FAIL() << "no place on the road is called " << place;
			}

			// Some of the window's middle is lit by the logo.
			bool LogoShows()
			{
				Capture();
				const int w = host_->shot.width;
				const int h = host_->shot.height;
				return host_->shot.LitPixels(w / 2 - w / 8, h / 2 - h / 8, w / 2 + w / 8, h / 2 + h / 8) > 0;
			}

			// The difficulty popup's card fully over the dimmed menu, and drawn.
			bool PopupShown()
			{
				if (test::ShownPopupCard() == nullptr)
					return false;
				Capture();
				const int w = host_->shot.width;
				const int h = host_->shot.height;
				return host_->shot.LitPixels(w / 4, h / 4, w * 3 / 4, h * 3 / 4) > 0;
			}

			void AttachPad()
			{
				pad_ = std::make_unique<test::VirtualPad>();
				ASSERT_NE(pad_->Joystick(), nullptr) << pad_->Error();
			}

			test::TempFolder work_;
			fs::path previousFolder_;
			bool started_ = false;
			bool ended_ = false;
			std::unique_ptr<test::VirtualPad> pad_;
			std::unique_ptr<WatchingHost> host_;
			std::unique_ptr<MainLoop> loop_;
		};

		TEST_F(FrontEndProgramTest, ThePlayerGoesFromTheLogosIntoTheHubAndBackToTheMenu)
		{
			WalkTo("the level");
			// The logos, the controller hint and the health notice, then the
			// front end and the game.
			EXPECT_EQ(host_->states, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
			EXPECT_EQ(Game()->GetScreenState(), Ingame::Playing);
			// A new game's first level writes no save on entry.
			EXPECT_FALSE(fs::exists(SaveFolder() / "savegame_000.dat"));

			// As the in-game system menu would: back to the front end.
			GameEvents::QuitToMenuEvent.Fire();
			ASSERT_TRUE(RunUntil([] { return ShownMainMenu() != nullptr; }));
			EXPECT_EQ(host_->states.back(), 3);
		}

		TEST_F(FrontEndProgramTest, ADarkCaveShowsTheLampsGlowAroundThePlayerAndBlackBeyond)
		{
			WalkTo("the level");
			GameEvents::ChangeLevelRequestParameters parameters;
			parameters.level = InternString("ore_cave");
			parameters.reason = std::int32_t(LevelEntryReason::Debug);
			GameEvents::ChangeLevelRequestEvent.Fire(parameters);
			ASSERT_TRUE(RunUntil([] { return test::PlayingIn("ore_cave"); }));
			// Past the fade from black; the fog has been lifted around the player.
			RunUpdates(180);
			Capture();
			LevelState& level = Game()->GetGame()->GetWorld().levelState;
			ASSERT_TRUE(level.currentLevel->isDark);
			const Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
			ASSERT_NE(player, nullptr);
			// The player's middle in window pixels, through the camera's view.
			const LevelState::CameraView& camera = level.cameraViews.currentView;
			const Viewport& view = GetViewports()[0];
			const float wx = player->position.x + player->bounds.x + player->bounds.width * 0.5f;
			const float wy = player->position.y + player->bounds.y + player->bounds.height * 0.5f;
			const int px = view.pixelX + int((wx - camera.origin.x) / camera.size.x * float(view.pixelWidth));
			const int py = view.pixelY + int((wy - camera.origin.y) / camera.size.y * float(view.pixelHeight));
			const int w = host_->shot.width;
			const int h = host_->shot.height;
			ASSERT_GT(px, 0);
			ASSERT_LT(px, w);
			ASSERT_GT(py, 0);
			ASSERT_LT(py, h);
			// The revealed tiles near the player are brighter than those far
			// off, which the ambient light alone shows; the player's own
			// picture is left out.
			const float perUnit = float(view.pixelHeight) / camera.size.y;
			const float halfWidth = (player->bounds.width * 0.5f + 40.0f) * perUnit;
			const float halfHeight = (player->bounds.height * 0.5f + 40.0f) * perUnit;
			double nearSum = 0.0;
			double farSum = 0.0;
			int nearCount = 0;
			int farCount = 0;
			int dark = 0;
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const int b = host_->shot.Brightness(x, y);
					if (b <= 8)
					{
						++dark;
						continue;
					}
					const float dx = float(x - px);
					const float dy = float(y - py);
					if (std::fabs(dx) < halfWidth && std::fabs(dy) < halfHeight)
						continue;
					// Along the player's own rows, where the HUD does not
					// lie: within the lamp's reach and just beyond it.
					if (std::fabs(dy) / perUnit > 180.0f)
						continue;
					const float d = std::fabs(dx) / perUnit;
					if (d < 240.0f)
					{
						nearSum += b;
						++nearCount;
					}
					else if (d > 480.0f && d < 720.0f)
					{
						farSum += b;
						++farCount;
					}
				}
			ASSERT_GT(nearCount, 0);
			ASSERT_GT(farCount, 0);
			const double nearMean = nearSum / nearCount;
			const double farMean = farSum / farCount;
			EXPECT_GT(nearMean, farMean * 1.15) << "the lamp's glow: " << nearMean << " near, " << farMean << " far";
			// What the fog still covers stays black: most of a cave just entered.
			EXPECT_GT(dark, w * h / 2) << "black pixels";
		}

		TEST_F(FrontEndProgramTest, AtATeleporterTheArrowsAndTheMouseChooseWhereTheTubeLeads)
		{
			WalkTo("the level");
			test::RecordingLogSink problems(*LogHandler::Instance(), LogHandler::LevelWarning);
			std::vector<std::int32_t> reasons;
			const EventConnection change = GameEvents::ChangeLevelRequestEvent.Connect(
				[&](const GameEvents::ChangeLevelRequestParameters& request) { reasons.push_back(request.reason); });
			const auto hub = InternString("townhub_teleporter_01");
			const auto arena = InternString("arena_teleporter_01");
			{
				// As the hub's teleporter does when the player uses it, with the
				// arena's found before.
				GameWorld& world = Game()->GetGame()->GetWorld();
				world.persistent->UnlockTeleporter("arena_teleporter_01");
				world.persistent->UnlockTeleporter("townhub_teleporter_01");
				world.menus.gameMenus->PreselectTeleporter("townhub_teleporter_01");
				world.menus.OpenGameMenus(GameMenus::Teleporter);
			}
			auto* menus = dynamic_cast<GameMenusUI*>(Game()->GetGame()->GetWorld().menus.gameMenus.get());
			ASSERT_NE(menus, nullptr);
			ASSERT_TRUE(menus->mapScreen);
			MapScreen& map = *menus->mapScreen;
			const auto restsOn = [&map](mapped_const_string_ref teleporter) {
				return [&map, teleporter] {
					const WorldMapModel::TeleporterItem* hovered = map.model->GetHovered();
					return !map.snapping && map.navValid && hovered != nullptr && hovered->name == teleporter;
				};
			};
			ASSERT_TRUE(RunUntil(restsOn(hub)));
			EXPECT_TRUE(map.hoveringCurrent);
			EXPECT_EQ(map.navArrows, 0x10) << "the arena lies to the right";

			Key(SDL_SCANCODE_RIGHT);
			ASSERT_TRUE(RunUntil(restsOn(arena)));
			EXPECT_EQ(map.navArrows, 0x02);
			EXPECT_FALSE(map.tubeNameHidden);
			Key(SDL_SCANCODE_LEFT);
			ASSERT_TRUE(RunUntil(restsOn(hub)));

			// The arena's icon clicked where the map drew it.
			const WorldMapModel::TeleporterItem* item = map.model->FindItem(arena);
			ASSERT_NE(item, nullptr);
			const fpVector2 icon = map.mapArea->GetDrawOffset() + item->position - map.model->GetTubePivot() +
				map.model->GetTubeSize() * 0.5f;
			// Moved more than 20 units while held, even within the icon, the
			// release picks nothing and the map has not been dragged.
			const fpVector2 camera = map.panController.position;
			MoveMouseTo(icon - fpVector2{25.0f, 0.0f});
			host_->holdLeftButton = true;
			MouseButton(true);
			MoveMouseTo(icon + fpVector2{25.0f, 0.0f});
			host_->holdLeftButton = false;
			MouseButton(false);
			EXPECT_FLOAT_EQ(map.teleportDelay, 0.0f);
			EXPECT_EQ(map.panController.position, camera);

			MoveMouseTo(icon);
			host_->holdLeftButton = true;
			MouseButton(true);
			EXPECT_TRUE(item->pressed);
			EXPECT_EQ(map.model->GetHovered(), item) << "the press selects the icon";
			EXPECT_FALSE(map.panController.IsMoving()) << "a press on an icon drags no map";
			host_->holdLeftButton = false;
			MouseButton(false);
			ASSERT_GT(map.teleportDelay, 0.0f)
				<< "the click picked no teleporter: crosshair " << map.crosshairMode << ", on the current "
				<< map.hoveringCurrent << ", gliding " << map.snapping
				<< ", still pressed " << item->pressed;
			EXPECT_FALSE(map.CanClose());

			ASSERT_TRUE(RunUntil([] { return test::PlayingIn("sentinel_arena"); }));
			EXPECT_EQ(reasons, std::vector<std::int32_t>{std::int32_t(LevelEntryReason::FastTravel)});
			const Persistent& profile = *Game()->GetGame()->GetWorld().persistent;
			EXPECT_EQ(profile.returnTeleporter, "arena_teleporter_01");
			// Nothing the map, its prompts, its names or the trip needed was missing.
			for (const std::string& line : problems.Lines())
				for (const char* word : {"eleport", "tube", "map", "menu_", "fast"})
					EXPECT_EQ(line.find(word), std::string::npos) << line;
		}

		TEST_F(FrontEndProgramTest, EscapeInTheProfileMenuGoesBackToTheMainMenusFirstButton)
		{
			WalkTo("the profile menu");
			Key(SDL_SCANCODE_ESCAPE);
			ASSERT_TRUE(RunUntil([] { return ShownMainMenu() != nullptr; }));
			EXPECT_EQ(ShownMainMenu()->GetSelectedIndex(), 0);
			EXPECT_FALSE(fs::exists(SaveFolder() / "savegame_000.dat"));
		}

		TEST_F(FrontEndProgramTest, TheMainMenuFollowsKeysMouseAndPadAndItsExitEndsTheProgram)
		{
			WalkTo("the main menu");
			MainMenu& main = *ShownMainMenu();
			ASSERT_EQ(main.buttons.size(), 4u);
			EXPECT_EQ(main.GetSelectedIndex(), 0);
			// Each button is drawn where the layout put it.
			Capture();
			for (const std::shared_ptr<Button>& button : main.buttons)
			{
				const fpRect& r = button->screenRect;
				const auto [left, top] = PixelOf({r.x, r.y});
				const auto [right, bottom] = PixelOf({r.x + r.width, r.y + r.height});
				EXPECT_GT(host_->shot.LitPixels(left, top, right, bottom), (right - left) * (bottom - top) / 4)
					<< button->textKey;
			}

			Key(SDL_SCANCODE_DOWN);
			EXPECT_EQ(main.GetSelectedIndex(), 1);
			// A pointer over a button only lights it; pressing it takes the
			// selection. Released away from it, it opens nothing.
			const fpRect& third = main.buttons[2]->screenRect;
			MoveMouseTo({third.x + third.width / 2.0f, third.y + third.height / 2.0f});
			MouseButton(true);
			EXPECT_EQ(main.GetSelectedIndex(), 2);
			MoveMouseTo({third.x - third.width, third.y});
			MouseButton(false);
			EXPECT_EQ(ShownMainMenu(), &main);
			EXPECT_EQ(main.GetSelectedIndex(), 2);
			Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
			EXPECT_EQ(main.GetSelectedIndex(), 3);

			// "main_menu_exit": the loop ends as the program's does before its
			// orderly shutdown and exit code 0.
			Key(SDL_SCANCODE_RETURN);
			EXPECT_TRUE(RunUntil([this] { return ended_; }));
			EXPECT_TRUE(GetApplication().quit);
		}
	}
}
