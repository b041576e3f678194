/*
 * Runs MinimapUI against a sprite set and a particle table that the fixture writes to disk, with a
 * counting widget in the map's place. The fixture also replaces state shared by the whole process
 * (the viewport, the widget factories, the current constants, the hide switch) and puts it back
 * when a test ends. The frame is built on first use, so a test can still change the bundle or the
 * particle manager before it touches the frame. After that SetUpgrade changes the tier and fires
 * the event, Step passes time, and DrawModes shows which blend modes a draw went through.
 */
#include "Game/Hud/MinimapUI.h"

#include "Code/Game/Hud/HudFixture.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/MenuTools.h"
#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/Constants.h"
#include "Game/State/Persistent.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/SpriteSetWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace vek::test
{
	namespace
	{
		// Stands in for the renderer inside the frame: counts what reaches it.
		class CountingMap : public MenuItem
		{
		public:
			CountingMap(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
				const SpriteRef& sprite)
				: MenuItem(components, parent, properties, sprite, 0)
			{
			}
			void Update(UpdateContext& context) override
			{
				++updates;
				MenuItem::Update(context);
			}
			void Draw(DrawContext& context) override
			{
				++draws;
				MenuItem::Draw(context);
			}
			int updates = 0;
			int draws = 0;
		};

		// The frame over "UI/ui_minimap" of the test's own on a 1280 × 720
		// view: the map child of 200 × 100 at (1000, 20), a glow effect that
		// lives half a second, and the mineral detector as the minimap upgrade.
		class MinimapUITest : public HudFixture
		{
		protected:
			MinimapUITest()
			{
				// Both types have to be known to the asset system before the frame's sheet or the
				// particle manager's table is asked for.
				RegisterSpriteManagerAssetType(*assets_);
				RegisterParticleDefinitionTableAssetType(*assets_);
				const std::string effect = Param("EmitterLife", "0.25") + Param("EmitterLoop", "2") +
					Param("ParticleLife", "0.25") + Param("EmitterSpawnRate", "30");
				root_.Write("Bundle/Effects/hud.pe", EffectXml(MinimapUI::GlowEffect, effect));
				WriteFrame(true);
				// The bundle is listed when it is opened, so the effect and the sheet have to be
				// on disk before this call.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");

				Viewport& view = GetViewports().at(0);
				savedView_ = view;
				view = Viewport{};
				view.windowWidth = view.pixelWidth = 1280;
				view.windowHeight = view.pixelHeight = 720;
				// Window, virtual size and rects agree, so layout coordinates reach the screen
				// unscaled. The glow's expected position rests on that.
				view.virtualSize = fpVector2{1280.0f, 720.0f};
				view.marginScale = view.fillScale = 1.0f;
				view.marginRect = view.fillRect = fpRect{0.0f, 0.0f, 1280.0f, 720.0f};

				auto& factories = MenuTools::WidgetFactories();
				savedFactories_ = factories;
				// The map's instance is named "mapui_minimap", and its "mapui" part picks this
				// factory. That is why Map() can cast the child to CountingMap.
				factories["mapui"] = MenuTools::MakeFactory<CountingMap>();
				World().hud.particleManager = std::make_shared<ParticleManager>(*assets_, ParticleManager::DefaultSetName);
				// The same name that SetUpgrade gives a tier to; the two have to match for the
				// frame to see the upgrade.
				constants_.minimapUpgrade = InternString("minimap.mineral_detector");
				savedConstants_ = Constants::Current;
				Constants::Current = &constants_;
				log_.Sink().Clear();
			}

			~MinimapUITest() override
			{
				// The frame goes first, while the particle manager, the constants and the
				// factories it was built with are still in place.
				frame_.reset();
				World().hud.particleManager.reset();
				// constants_ is a member of the fixture, so the global pointer would dangle after
				// the test without this.
				Constants::Current = savedConstants_;
				MenuTools::WidgetFactories() = savedFactories_;
				// The switch is static and outlives the fixture; left on, it would hide the frame
				// in later tests.
				MinimapUI::hideMinimap = false;
				GetViewports().at(0) = savedView_;
			}

			// Replaces the sheet on disk. Without the map, "ui_minimap" is left with its bounds
			// alone. A caller has to open the bundle again afterwards, and do both before the
			// first Frame().
			void WriteFrame(bool withMap)
			{
				const std::string map = withMap ? "<Instance Name=\"mapui_minimap\" Definition=\"map\" X=\"1000\" "
												  "Y=\"20\"><Keyframe/></Instance>"
												: "";
				WriteSpriteSet(root_, "Bundle/" + std::string(MinimapUI::SheetName),
					SpriteSetXml("<Definition Name=\"map\" FrameCount=\"1\"><Shape Name=\"bounds\" Kind=\"3\">"
								 "<Keyframe/><Points>0 0 200 0 200 100 0 100</Points></Shape></Definition>"
								 "<Definition Name=\"ui_minimap\" FrameCount=\"1\"><Shape Name=\"bounds\" "
								 "Kind=\"3\"><Keyframe/><Points>0 0 1280 0 1280 720 0 720</Points></Shape>" +
						map + "</Definition>"));
			}

			// Builds the frame on the first call and returns the same one from then on, so the
			// order of the first call and the test's other setup matters.
			MinimapUI& Frame()
			{
				if (!frame_)
					frame_ = std::make_shared<MinimapUI>(*components_);
				return *frame_;
			}
			// Builds the frame as well, if there is none yet. Null when the sheet has no map,
			// since a cast of null stays null.
			CountingMap* Map() { return dynamic_cast<CountingMap*>(Frame().GetMap()); }

			void SetUpgrade(bool owned)
			{
				// The tier is written before the event fires, so that a listener reading it during
				// the event finds the new value.
				World().persistent->upgrades.SetTier(InternString("minimap.mineral_detector"), owned ? 1 : 0, false);
				GameEvents::UpgradesChangedEvent.Fire();
			}

			void Step()
			{
				// A 32nd of a second, which a float holds exactly: 64 steps are 2 s and 320 are 10
				// s, with no rounding adding up.
				UpdateContext step = Tick(0.03125f);
				Frame().Update(step);
			}

			// Draws the frame into a recording batch; the passes' blend modes.
			std::vector<std::int32_t> DrawModes()
			{
				RecordingTextureBatch batch;
				batch.Begin();
				DrawContext context;
				context.quadBatch = &batch;
				Frame().Draw(context);
				batch.End();
				std::vector<std::int32_t> modes;
				for (const RecordingTextureBatch::Pass& pass : batch.Passes())
					modes.push_back(pass.blendMode);
				return modes;
			}

			Constants constants_;
			const Constants* savedConstants_ = nullptr;
			Viewport savedView_;
			std::unordered_map<std::string, MenuTools::WidgetFactory> savedFactories_;
			std::shared_ptr<MinimapUI> frame_;
		};

		TEST_F(MinimapUITest, WithoutTheUpgradeNeitherTheFrameNorTheMapRuns)
		{
			ASSERT_NE(Map(), nullptr);
			EXPECT_FALSE(Frame().IsVisible());
			Step();
			// One pass is what the batch records with no change of blend mode, so a glow would
			// show up here as more.
			EXPECT_EQ(DrawModes().size(), 1u);
			EXPECT_EQ(Map()->updates, 0);
			EXPECT_EQ(Map()->draws, 0);
			UserInput input;
			EXPECT_FALSE(Frame().HandleInput(input));

			SetUpgrade(true);
			Step();
			DrawModes();
			// Exactly 1: the step and the draw made without the upgrade left no trace in the
			// counts.
			EXPECT_EQ(Map()->updates, 1);
			EXPECT_EQ(Map()->draws, 1);
		}

		TEST_F(MinimapUITest, GainingTheUpgradeGlowsAtTheMapsCentreEachTime)
		{
			ASSERT_NE(Map(), nullptr);
			SetUpgrade(true);
			// The event alone creates no effect; the glow appears with the next update.
			EXPECT_EQ(Frame().GetGlow(), nullptr);
			Step();
			ASSERT_NE(Frame().GetGlow(), nullptr);
			const fpVector2 at = Frame().GetGlow()->GetPosition();
			// The map's corner plus half its size: 1000 + 200 / 2 = 1100 across and 20 + 100 / 2 =
			// 70 down.
			EXPECT_EQ(at.x, 1100.0f);
			EXPECT_EQ(at.y, 70.0f);
			// Drawn additively over the frame, then the batch is normal again.
			EXPECT_EQ(DrawModes(), (std::vector<std::int32_t>{1, 6, 1}));

			// It runs out and is let go.
			for (int i = 0; i < 64 && Frame().GetGlow(); ++i)
				Step();
			EXPECT_EQ(Frame().GetGlow(), nullptr);
			EXPECT_EQ(DrawModes().size(), 1u);

			// An upgrade change that keeps the minimap starts none.
			GameEvents::UpgradesChangedEvent.Fire();
			Step();
			EXPECT_EQ(Frame().GetGlow(), nullptr);

			// Both changes come between two updates. The loss has to be noticed at its event,
			// because comparing the tier from one update to the next would show no difference.
			SetUpgrade(false);
			SetUpgrade(true);
			Step();
			EXPECT_NE(Frame().GetGlow(), nullptr);
		}

		// The bundle's own effects, which every manager of the program loads
		// as one table: its "minimap_glow" is one burst that ends, not a glow
		// left standing over the map for the rest of the level.
		TEST_F(MinimapUITest, TheBundlesGlowIsOneBurstThatEnds)
		{
			// Under a set name of their own: the test's table of its short glow
			// is already in the cache under the program's.
			const std::filesystem::path folder = root_.Path() / "Bundle" / "BundleEffects";
			// copy_file does not create folders, so this one has to exist before the loop.
			std::filesystem::create_directories(folder);
			for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(VEK_BUNDLE_DIR) / "Effects"))
				if (file.path().extension() == ".pe")
					std::filesystem::copy_file(file.path(), folder / file.path().filename());
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			// Replaced before Map() builds the frame, so the frame never meets the manager with
			// the test's short glow.
			World().hud.particleManager = std::make_shared<ParticleManager>(*assets_, "BundleEffects/*.pe");
			ASSERT_NE(Map(), nullptr);
			SetUpgrade(true);
			Step();
			ASSERT_NE(Frame().GetGlow(), nullptr);
			// Ten seconds: far longer than any burst of the HUD's.
			for (int i = 0; i < 320 && Frame().GetGlow(); ++i)
				Step();
			EXPECT_FALSE(Frame().GetGlow()) << "the gained minimap's glow still running after ten seconds";
		}

		TEST_F(MinimapUITest, AFrameWithoutTheMapShowsWithoutAGlow)
		{
			WriteFrame(false);
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			EXPECT_EQ(Frame().GetMap(), nullptr);
			SetUpgrade(true);
			// A missing map does not hide the frame; it only leaves the glow without a place to
			// appear.
			EXPECT_TRUE(Frame().IsVisible());
			Step();
			EXPECT_EQ(Frame().GetGlow(), nullptr);
		}

		TEST_F(MinimapUITest, TheSwitchAndNoOpacityStopTheFrame)
		{
			// No frame exists yet. Step builds it with the upgrade already owned, so it has to
			// read the tier by itself, without having heard the event.
			SetUpgrade(true);
			Step();
			const int updates = Map()->updates;
			struct Case
			{
				bool hidden;
				float opacity;
				bool runs;
			};
			// The switch stops the frame even at full opacity, and an opacity of zero or below
			// stops it even with the switch off. Anything between still runs.
			for (const Case c : {Case{true, 1.0f, false}, Case{false, 0.0f, false}, Case{false, -0.5f, false},
					 Case{false, 0.5f, true}})
			{
				SCOPED_TRACE(std::to_string(c.hidden) + " " + std::to_string(c.opacity));
				MinimapUI::hideMinimap = c.hidden;
				Frame().SetOpacity(c.opacity);
				// The counters run on through all the cases, so each case is judged by the
				// difference it makes.
				const int before = Map()->updates;
				const int drawsBefore = Map()->draws;
				Step();
				DrawModes();
				EXPECT_EQ(Map()->updates - before, c.runs ? 1 : 0);
				EXPECT_EQ(Map()->draws - drawsBefore, c.runs ? 1 : 0);
			}
			// The last case's opacity arrives unchanged as the sprite's alpha.
			EXPECT_EQ(Frame().sprite->color.a, 0.5f);
			EXPECT_GT(Map()->updates, updates);
		}
	}
}
