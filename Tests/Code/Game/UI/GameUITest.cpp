/*
 * Checks how GameUI drives the HUD: its fade clock, the order of updates, draws and input, and
 * what open menus or the letterbox leave out. Most tests install recorders that write their names
 * into one shared list, drive the root through Step, Draw, DrawOverMenus or HandleInput, and
 * compare the list that Taken returns. Draw stores whether the cutscene bars are wanted and a
 * later Step eases them and fades the HUD, so a test has to draw before it steps. The last two
 * tests run without recorders, on a root with no parts and on one initialised twice.
 */
#include "Game/UI/GameUI.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Input/UserInput.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/Constants.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "Game/UI/SellResourcesUI.h"
#include "Support/RecordingPrimitiveBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Calls = std::vector<std::string>;

		// Each stand-in writes its name into the one list the test reads, so
		// the list shows the order in which the HUD root called them.
		class RecordingFades : public ScreenFadeHandler
		{
		public:
			// The list is held by reference and must outlive the recorder; the fixture declares
			// calls_ before hud_, so it is destroyed after it.
			explicit RecordingFades(Calls& calls) : calls_(calls) {}
			void Update(float) override { calls_.push_back("fades"); }
			void DrawUnderHud(const DrawContext&) const override { calls_.push_back("front fades"); }
			void DrawOverHud(const DrawContext&) const override { calls_.push_back("back fades"); }

		private:
			Calls& calls_;
		};

		class RecordingBanners : public BannerHandler
		{
		public:
			explicit RecordingBanners(Calls& calls) : calls_(calls) {}
			void Update(float) override { calls_.push_back("banners"); }
			// The layer is part of the entry because banners are drawn three times a frame: layer
			// 0 ends Draw, and layers 1 and 2 stand on either side of the back fades in
			// DrawOverMenus.
			void Draw(DrawContext&, std::int32_t layer) override { calls_.push_back("banners " + std::to_string(layer)); }

		private:
			Calls& calls_;
		};

		class RecordingButtons : public ButtonsUI
		{
		public:
			RecordingButtons(MenuComponents& components, Calls& calls) : ButtonsUI(components), calls_(calls) {}
			// No expected input list holds "prompts", so a root that started to pass input to the
			// buttons would fail the input test.
			bool HandleInput(UserInput&) override
			{
				calls_.push_back("prompts");
				return false;
			}
			void Update(UpdateContext&) override { calls_.push_back("prompts"); }
			void Draw(DrawContext&) override { calls_.push_back("prompts"); }

		private:
			Calls& calls_;
		};

		class RecordingSellScreen : public SellResourcesUI
		{
		public:
			RecordingSellScreen(MenuComponents& components, GameUI& hud, Calls& calls)
				: SellResourcesUI(components, hud), calls_(calls)
			{
			}
			bool HandleInput(UserInput&) override
			{
				calls_.push_back("sell screen");
				return false;
			}
			void Update(UpdateContext&) override { calls_.push_back("sell screen"); }
			void Draw(DrawContext&) override { calls_.push_back("sell screen"); }

		private:
			Calls& calls_;
		};

		// Besides recording, it plays the talk box's side of two exchanges: takesInput decides
		// whether input stops here, and visibility is the value behind talkUI.HasVisiblePanel.
		class RecordingTalkBox : public ITalkBox
		{
		public:
			explicit RecordingTalkBox(Calls& calls) : calls_(calls) {}
			void ShowLine(const TalkLine&, Finished) override {}
			void Hide() override {}
			void Close() override {}
			void Choose(int32_t) override {}
			bool HandleInput(UserInput&) override
			{
				calls_.push_back("talk box");
				// Copied at the moment of the call, so the test can tell that the root handed the
				// flag to the box before the input and not after it.
				indicatorsSeen = indicatorsDisabled;
				return takesInput;
			}
			void Update(UpdateContext&) override { calls_.push_back("talk box"); }
			void Draw(DrawContext&) override { calls_.push_back("talk box"); }
			float GetPanelVisibility() const override { return visibility; }

			bool takesInput = false;
			bool indicatorsSeen = false;
			float visibility = 0.0f;

		private:
			Calls& calls_;
		};

		// The letterbox draws its bars into the primitive batch (it has no
		// texture here), which puts it into the list too.
		class LetterboxBatch : public test::RecordingPrimitiveBatch
		{
		public:
			explicit LetterboxBatch(Calls& calls) : calls_(calls) {}
			// Each Begin adds an entry, so a list with a single "letterbox" also demands that the
			// bars go out in one batch.
			void Begin(std::int32_t blendMode, const fpMatrix4& transform) override
			{
				calls_.push_back("letterbox");
				RecordingPrimitiveBatch::Begin(blendMode, transform);
			}

		private:
			Calls& calls_;
		};

		std::unique_ptr<MenuComponents> LooklessComponents()
		{
			return std::make_unique<MenuComponents>(SystemComponents{}, MenuSounds{});
		}

		class GameUITest : public testing::Test
		{
		protected:
			// Constants::Current points into this fixture, so the destructor clears it before
			// constants_ is destroyed. The expected bar times and aspect below are worked from
			// these two values.
			GameUITest()
			{
				constants_.letterboxing.aspectRatio = 2.0f;
				constants_.letterboxing.easeTime = 0.5f;
				Constants::Current = &constants_;
			}
			~GameUITest() override { Constants::Current = nullptr; }

			// Every part the root drives, as a recording stand-in.
			void InstallRecorders()
			{
				hud_.screenFadeHandler = std::make_shared<RecordingFades>(calls_);
				hud_.bannerHandler = std::make_shared<RecordingBanners>(calls_);
				hud_.buttonsUI = std::make_shared<RecordingButtons>(*components_, calls_);
				hud_.sellResourcesUI = std::make_shared<RecordingSellScreen>(*components_, hud_, calls_);
				talk_ = std::make_shared<RecordingTalkBox>(calls_);
				hud_.talkUI.box = talk_;
				hud_.letterbox = std::make_shared<LetterboxVisualizer>();
				// The alpha is kept next to the call so that the fade test can compare it with
				// GetHudAlpha.
				hud_.updatePointerUI = [this](float, float alpha) {
					calls_.push_back("pointers");
					pointerAlpha_ = alpha;
				};
				// The layer number tells the two pointer draws of a frame apart: 2 comes before
				// the minimap and 1 after it.
				hud_.drawPointerUI = [this](DrawContext&, uint32_t layers) {
					calls_.push_back("pointers " + std::to_string(layers));
				};
				hud_.updateMinimapUI = [this](float, float alpha) {
					calls_.push_back("minimap");
					minimapAlpha_ = alpha;
				};
				hud_.drawMinimapUI = [this](DrawContext&) { calls_.push_back("minimap"); };
				hud_.handleMinimapInput = [this](UserInput&) {
					calls_.push_back("minimap");
					return false;
				};
			}

			// Advances the step and the running total together, so parts that read either one see
			// the same clock.
			void Step(float dt)
			{
				time_.timeStep = dt;
				time_.totalTime += dt;
				hud_.Update(time_);
			}

			// A 1280 by 720 frame is about 1.78 wide to 1 high, narrower than the letterbox aspect
			// of 2.0. At that aspect the picture is 1280 / 2 = 640 high, which leaves 80 for the
			// bars.
			DrawContext Frame()
			{
				Viewport viewport;
				viewport.fillRect = {0.0f, 0.0f, 1280.0f, 720.0f};
				viewport.fillSize = {1280.0f, 720.0f};
				DrawContext frame;
				frame.viewport = viewport;
				frame.primitiveBatch = &primitives_;
				return frame;
			}

			// Swapping empties the list, so each expectation covers only the calls made since the
			// previous Taken.
			Calls Taken()
			{
				Calls taken;
				taken.swap(calls_);
				return taken;
			}

			Constants constants_;
			Calls calls_;
			// Declared before hud_ and so destroyed after it: the button and sell screen recorders
			// are built on a reference to these components.
			std::unique_ptr<MenuComponents> components_ = LooklessComponents();
			GameUI hud_;
			std::shared_ptr<RecordingTalkBox> talk_;
			UpdateContext time_;
			LetterboxBatch primitives_{calls_};
			// -1 is outside the range of an alpha, so an update that never arrives cannot pass for
			// a faded-out HUD.
			float pointerAlpha_ = -1.0f;
			float minimapAlpha_ = -1.0f;
		};

		TEST_F(GameUITest, HudOpacityIsTheSquareOfItsClockAndStaysWithinIt)
		{
			InstallRecorders();
			struct Case
			{
				const char* what;
				bool frozen;
				float dt;
				float alpha;
			};
			// The cases run in sequence on one HUD, each starting from the clock the last one
			// left. The full fade takes 0.3 s: a step of 0.1 gives (0.1 / 0.3)² = 1/9, and going
			// back 0.15 from full gives 0.5² = 0.25.
			const Case cases[] = {
				{"a tenth in", false, 0.1f, 1.0f / 9.0f},
				{"a further fifth: full", false, 0.2f, 1.0f},
				{"no further than full", false, 0.5f, 1.0f},
				{"frozen: half way back", true, 0.15f, 0.25f},
				{"frozen: a long step ends at zero", true, 0.5f, 0.0f},
				{"free again: a long step jumps to full", false, 0.5f, 1.0f},
			};
			for (const Case& c : cases)
			{
				hud_.playerFrozen = c.frozen;
				Step(c.dt);
				EXPECT_NEAR(hud_.GetHudAlpha(), c.alpha, 1e-6f) << c.what;
				EXPECT_GE(hud_.hudFade, 0.0f) << c.what;
				EXPECT_LE(hud_.hudFade, GameUI::HudFadeTime) << c.what;
				// The status display, the pointers and the minimap have to get exactly the root's
				// alpha, hence equality without a tolerance.
				EXPECT_EQ(hud_.statusUI.GetAlpha(), hud_.GetHudAlpha()) << c.what;
				EXPECT_EQ(pointerAlpha_, hud_.GetHudAlpha()) << c.what;
				EXPECT_EQ(minimapAlpha_, hud_.GetHudAlpha()) << c.what;
			}
		}

		TEST_F(GameUITest, TheCutsceneBarsFadeTheHudOutAndEaseOutWhileItFadesBackIn)
		{
			InstallRecorders();
			Step(0.3f);
			ASSERT_EQ(hud_.GetHudAlpha(), 1.0f);
			DrawContext frame = Frame();
			// Draw only switches the bars on; their time and the HUD alpha do not move until the
			// next Step.
			hud_.Draw(frame, true);
			EXPECT_TRUE(hud_.letterbox->on);
			Step(0.15f);
			EXPECT_FLOAT_EQ(hud_.GetHudAlpha(), 0.25f);
			EXPECT_FLOAT_EQ(hud_.letterbox->time, 0.15f);
			EXPECT_EQ(hud_.letterbox->aspect, 2.0f);
			// The bars would reach 0.15 + 0.5 = 0.65, but their time stops at the ease time of
			// 0.5.
			Step(0.5f);
			EXPECT_EQ(hud_.GetHudAlpha(), 0.0f);
			EXPECT_EQ(hud_.letterbox->time, 0.5f);

			// Eased in, the bars keep their shape: the aspect is only taken
			// while they come in.
			hud_.letterbox->aspect = 3.0f;
			Step(0.1f);
			EXPECT_EQ(hud_.letterbox->aspect, 3.0f);

			hud_.Draw(frame, false);
			// Easing out counts the same clock down, 0.5 - 0.1 = 0.4, while the HUD already fades
			// in. The aspect of 3.0 set above has to survive, or the bars would change shape as
			// they leave.
			Step(0.1f);
			EXPECT_FLOAT_EQ(hud_.letterbox->time, 0.4f);
			EXPECT_GT(hud_.GetHudAlpha(), 0.0f);
			EXPECT_EQ(hud_.letterbox->aspect, 3.0f);
			Step(0.4f);
			EXPECT_EQ(hud_.letterbox->time, 0.0f);
			EXPECT_EQ(hud_.GetHudAlpha(), 1.0f);
		}

		TEST_F(GameUITest, UpdatesRunInOrderAndTheWorldBoundPartsStandStillUnderTheMenus)
		{
			InstallRecorders();
			Step(0.1f);
			EXPECT_EQ(Taken(), (Calls{"talk box", "banners", "fades", "prompts", "minimap", "pointers", "sell screen"}));
			EXPECT_FALSE(hud_.buttonsUI->menusOpen);

			// With menus open the minimap, pointers and sell screen get no update, while the talk
			// box, banners, fades and prompts go on. The root also copies the flag to the buttons
			// during Update, which is why it is checked after the step.
			hud_.menusOpen = true;
			Step(0.1f);
			EXPECT_EQ(Taken(), (Calls{"talk box", "banners", "fades", "prompts"}));
			EXPECT_TRUE(hud_.buttonsUI->menusOpen);

			hud_.menusOpen = false;
			Step(0.1f);
			EXPECT_EQ(Taken(), (Calls{"talk box", "banners", "fades", "prompts", "minimap", "pointers", "sell screen"}));
		}

		TEST_F(GameUITest, DrawPassesFollowTheMenusAndTheLetterbox)
		{
			InstallRecorders();
			// "first" is what Draw has to record and "second" what DrawOverMenus adds. With menus
			// open the prompts move from the first list to the end of the second.
			struct Case
			{
				const char* what;
				bool menusOpen;
				bool letterboxed;
				Calls first;
				Calls second;
			};
			const Case cases[] = {
				{"plain", false, false,
					{"front fades", "pointers 2", "minimap", "pointers 1", "prompts", "sell screen", "talk box",
						"banners 0"},
					{"banners 1", "back fades", "banners 2"}},
				{"letterboxed: no pointers, the bars", false, true,
					{"front fades", "minimap", "prompts", "sell screen", "letterbox", "talk box", "banners 0"},
					{"banners 1", "back fades", "banners 2"}},
				{"menus open: prompts over them", true, false, {"front fades", "talk box", "banners 0"},
					{"banners 1", "back fades", "banners 2", "prompts"}},
			};
			for (const Case& c : cases)
			{
				hud_.menusOpen = c.menusOpen;
				// The bars show once the update after a letterboxed frame has
				// eased them in.
				DrawContext frame = Frame();
				hud_.Draw(frame, c.letterboxed);
				// 0.5 s is the whole ease time, so the bars are fully in; a plain case steps by
				// zero and only passes its flags on.
				Step(c.letterboxed ? 0.5f : 0.0f);
				// Drops the entries of the preparation, along with those left by the end of the
				// previous case.
				Taken();
				hud_.Draw(frame, c.letterboxed);
				EXPECT_EQ(Taken(), c.first) << c.what;
				hud_.DrawOverMenus(frame);
				EXPECT_EQ(Taken(), c.second) << c.what;
				// Eases the bars out again, so the next case does not start letterboxed.
				hud_.Draw(frame, false);
				Step(0.5f);
			}
		}

		TEST_F(GameUITest, InputTheTalkBoxTakesReachesNothingBehindIt)
		{
			InstallRecorders();
			UserInput input;
			// The recorders all decline, so the input travels the whole chain and the root reports
			// it as not taken.
			EXPECT_FALSE(hud_.HandleInput(input));
			EXPECT_EQ(Taken(), (Calls{"talk box", "minimap", "sell screen"}));

			hud_.talkUI.indicatorsDisabled = true;
			talk_->takesInput = true;
			EXPECT_TRUE(hud_.HandleInput(input));
			EXPECT_EQ(Taken(), (Calls{"talk box"}));
			EXPECT_TRUE(talk_->indicatorsSeen);
		}

		// The panel's visibility reaches talkUI during Update, so each change needs a Step before
		// HasVisiblePanel shows it.
		TEST_F(GameUITest, TheTalkBoxsBubblesBlockThePlayerThroughTheRecord)
		{
			InstallRecorders();
			talk_->visibility = 0.5f;
			Step(0.1f);
			EXPECT_TRUE(hud_.talkUI.HasVisiblePanel());
			talk_->visibility = 0.0f;
			Step(0.1f);
			EXPECT_FALSE(hud_.talkUI.HasVisiblePanel());
		}

		TEST_F(GameUITest, BeforeInitEveryPassSkipsThePartsNotMadeYet)
		{
			// A local root without Init or recorders, so its parts are not there to be called.
			GameUI hud;
			UpdateContext step{0.1f, 0.1};
			hud.Update(step);
			DrawContext frame = Frame();
			hud.Draw(frame, true);
			hud.DrawOverMenus(frame);
			UserInput input;
			EXPECT_FALSE(hud.HandleInput(input));
			// The fade clock belongs to the root itself and runs even without parts.
			EXPECT_FLOAT_EQ(hud.hudFade, 0.1f);
		}

		TEST_F(GameUITest, ASecondInitReplacesThePartsAndKeepsTheBarsEase)
		{
			hud_.Init(std::shared_ptr<MenuComponents>(LooklessComponents()));
			// The status display gets a plain pointer to the bars. A second Init that replaced
			// them would leave it pointing at a destroyed object, so the letterbox has to stay the
			// same one.
			hud_.GetStatusUI().Init(nullptr, nullptr, hud_.letterbox.get(), nullptr);
			// Holding the old parts keeps their addresses in use, so a new part cannot be
			// allocated there and make the inequality checks below fail by chance.
			const std::shared_ptr<ScreenFadeHandler> fades = hud_.screenFadeHandler;
			const std::shared_ptr<BannerHandler> banners = hud_.bannerHandler;
			const std::shared_ptr<SellResourcesUI> sell = hud_.sellResourcesUI;
			ASSERT_TRUE(fades && banners && sell && hud_.letterbox);
			const LetterboxVisualizer* bars = hud_.letterbox.get();
			DrawContext frame = Frame();
			hud_.Draw(frame, true);
			Step(0.2f);

			hud_.Init(std::shared_ptr<MenuComponents>(LooklessComponents()));
			EXPECT_NE(hud_.screenFadeHandler, fades);
			EXPECT_NE(hud_.bannerHandler, banners);
			EXPECT_NE(hud_.sellResourcesUI, sell);
			// The status display still reads the same bars, which go on easing.
			EXPECT_EQ(hud_.letterbox.get(), bars);
			EXPECT_FLOAT_EQ(hud_.letterbox->time, 0.2f);
			Step(0.1f);
			EXPECT_FLOAT_EQ(hud_.letterbox->time, 0.3f);
			hud_.Draw(frame, false);
			hud_.DrawOverMenus(frame);
			UserInput input;
			EXPECT_FALSE(hud_.HandleInput(input));
		}
	}
}
