/*
 * Exercises the hooks that tie the game to the program around it: registering screens, widgets and
 * setting listeners, getting ready with a request sink, the step update, and loading definitions.
 * Much of what they touch is global, namely the hook state, screen factories, viewports and
 * settings instance, so the fixture resets these before and after each test. A test calls
 * GameHookRegisterTypes or Ready as needed, then changes a setting or flag and reads the effect
 * back from that global state or from the recorded requests.
 */
#include "Game/GameHooks.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Graphics/GraphicsContextInfo.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Data/Xml.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/MenuTools.h"
#include "Menus/FrontEndScreens.h"
#include "Menus/Logos.h"
#include "Menus/Menus.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// The count lives as long as the process and is shared by the tests, so each test that
		// reads it sets it to 0 first.
		int& ParsedRecords()
		{
			static int count = 0;
			return count;
		}

		class CountedRecord : public DefinitionBase_AutoDecl<CountedRecord>
		{
		public:
			void Parse(pugi::xml_node) override { ++ParsedRecords(); }
		};

		class GameHooksTest : public testing::Test
		{
		protected:
			GameHooksTest()
			{
				GetGameHookState() = GameHookState();
				System::ClearScreenFactories();
				SettingsHandler::SetInstance(&settings_);
				// Each setting starts with the value type that the tests later set: float here,
				// then integer, then boolean.
				for (const char* name : {"Screen.SafeAreaScale", "Visualizer.HiQualityLight"})
					settings_.Register(name, "", Variant(0.0f), SettingsHandler::Temporary, SettingsHandler::Internal);
				for (const char* name :
					{"Visualizer.ParticleEffectQualityLevel", "Visualizer.ParticleEffectQualityLevelHigh", "Menus.EndGame"})
					settings_.Register(name, "", Variant(0), SettingsHandler::Temporary, SettingsHandler::Internal);
				settings_.Register("Screen.Blackbars", "", Variant(false), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				ResetViewports();
				Viewport& view = GetViewports()[0];
				// A view wider than 16:9, so fitting the width and letterboxing are really
				// different results for it.
				view.windowWidth = view.pixelWidth = 2560;
				view.windowHeight = view.pixelHeight = 1080;
			}

			~GameHooksTest() override
			{
				// Shutdown comes first, while settings_ and the other members the hooks were given
				// are still alive. The settings instance is cleared last, because settings_ itself
				// is destroyed right after this body.
				GameHookShutdown();
				System::ClearScreenFactories();
				ResetViewports();
				GetGameHookState() = GameHookState();
				SettingsHandler::SetInstance(nullptr);
			}

			void Ready()
			{
				// The sink keeps only kind and state number, and it captures this fixture, so it
				// must not be called once the fixture is gone.
				GameHookSystemReady(
					[this](const SystemRequest& request) {
						requests_.push_back({request.kind, request.stateId});
						return 0;
					},
					components_);
			}

			test::LogCapture log_;
			SettingsHandler settings_;
			SystemComponents components_;
			std::vector<std::pair<std::int32_t, std::int32_t>> requests_;
		};

		// Walks the state switcher to the state and gives the screen it made.
		StateSurface* EnterState(std::int32_t id)
		{
			// Dropping the old screen and transition makes each walk start from idle, so a screen
			// left by an earlier call cannot be returned by mistake.
			System::DeleteActiveScreen();
			System::ResetTransition();
			// The limit turns a state that is never reached into a null result instead of an
			// endless loop. A new request is made only while the switcher is idle, and each step
			// advances it by a whole switch time.
			for (int step = 0; step < 12; ++step)
			{
				const SystemTransition& transition = System::GetTransition();
				if (transition.currentId == id && System::GetActiveScreen())
					return System::GetActiveScreen();
				if (transition.phase == SystemTransition::Idle)
					System::RequestState(id);
				System::UpdateTransition(SystemTransition::SwitchTime);
			}
			return nullptr;
		}

		TEST_F(GameHooksTest, TheGameStatesFillOnlyTheFreeNumbers)
		{
			class Kept : public StateSurface
			{
			public:
				Kept() : StateSurface(iRect()) {}
			};
			// Registered before the game's own types, so the number is already taken. Getting Kept
			// back later proves that GameHookRegisterTypes did not replace it.
			System::RegisterScreenFactory(StateEpilepsyInfo, [](SystemRequestSink) { return std::make_unique<Kept>(); });
			// Made screens would load definitions; this test only looks at them.
			GetGameHookState().menuDefinitionsLoaded = GetGameHookState().gameDefinitionsLoaded = true;
			GameHookRegisterTypes();
			Ready();

			EXPECT_NE(dynamic_cast<Logos*>(EnterState(StateLogos)), nullptr);
			EXPECT_NE(dynamic_cast<GamepadInfo*>(EnterState(StateGamepadInfo)), nullptr);
			EXPECT_NE(dynamic_cast<Kept*>(EnterState(StateEpilepsyInfo)), nullptr);
			const auto* menus = dynamic_cast<Menus*>(EnterState(StateMenus));
			ASSERT_NE(menus, nullptr);
			EXPECT_EQ(menus->systemComponents, &components_);
			// The in-game state loads a level as it is made: its own tests make it.
			EXPECT_TRUE(System::HasScreenFactory(StateIngame));

			for (const char* widget : {"indicatorbar", "complexlabel", "mapui", "mapcanvas", "objectivelist", "healthbar",
					 "abilitybar", "attributebar", "lightindicator", "xpbar", "pulseglow", "indicator",
					 "profilescrollarea", "inventoryindicator"})
				EXPECT_EQ(MenuTools::WidgetFactories().count(widget), 1u) << widget;
			// The fixture's destructor does not delete the active screen, and the menus hold a
			// pointer to components_, so the screen has to go while the fixture is whole.
			System::DeleteActiveScreen();
			System::ResetTransition();
		}

		TEST_F(GameHooksTest, TheBlackBarsAndTheSafeAreaShapeTheFirstView)
		{
			GameHookRegisterTypes();
			const Viewport& view = GetViewports()[0];
			EXPECT_EQ(view.scalingMode, Viewport::FitWidthCropHeight);
			EXPECT_EQ(view.virtualSize, (fpVector2{1920.0f, 1080.0f}));
			EXPECT_FLOAT_EQ(view.marginFactor, 1.0f);

			// The reference still points at the live first view, so each change of a setting shows
			// in it at once. Ready is not called here: registering the types is enough for these
			// settings. A safe area scale of 0.1 gives a margin factor of 1 - 0.1 = 0.9.
			settings_.Set("Screen.Blackbars", Variant(true));
			EXPECT_EQ(view.scalingMode, Viewport::Letterbox);
			EXPECT_TRUE(view.letterbox);
			settings_.Set("Screen.SafeAreaScale", Variant(0.1f));
			EXPECT_FLOAT_EQ(GetViewports()[0].marginFactor, 0.9f);
			settings_.Set("Screen.Blackbars", Variant(false));
			EXPECT_EQ(GetViewports()[0].scalingMode, Viewport::FitWidthCropHeight);
		}

		TEST_F(GameHooksTest, OnlyTheExactQualitySettingChangesTheParticleQuality)
		{
			// Set before Ready, to show that the starting value is picked up and not only later
			// changes.
			settings_.Set("Visualizer.ParticleEffectQualityLevel", Variant(2));
			Ready();
			EXPECT_EQ(GetGameHookState().particleEffectQualityLevel, 2);
			EXPECT_EQ(GetParticleQualityLevel(), 2);
			// This name begins with the whole name of the real setting, so matching by prefix
			// would wrongly turn the level into 7.
			settings_.Set("Visualizer.ParticleEffectQualityLevelHigh", Variant(7));
			EXPECT_EQ(GetGameHookState().particleEffectQualityLevel, 2);
			settings_.Set("Visualizer.ParticleEffectQualityLevel", Variant(1));
			EXPECT_EQ(GetGameHookState().particleEffectQualityLevel, 1);
			EXPECT_EQ(GetParticleQualityLevel(), 1);
			// The particle quality is kept outside the hook state, so the fixture does not put it
			// back.
			SetParticleQualityLevel(0);
		}

		TEST_F(GameHooksTest, TheHighQualityLightNeedsOpenGL30AndTheSetting)
		{
			struct Case
			{
				bool openGL30;
				float setting;
				bool on;
			};
			// The 0.5 case shows that the light does not need the full value 1 to come on.
			for (const Case& c : {Case{false, 1.0f, false}, Case{true, 0.0f, false}, Case{true, 1.0f, true},
					 Case{true, 0.5f, true}})
			{
				// Each case starts from a shut down hook and a setting of 0, so the later Set is a
				// real change and the result cannot be left over from the case before.
				GameHookShutdown();
				settings_.Set("Visualizer.HiQualityLight", Variant(0.0f));
				GetGameHookState().openGL30 = c.openGL30;
				Ready();
				settings_.Set("Visualizer.HiQualityLight", Variant(c.setting));
				EXPECT_EQ(GetGameHookState().hiQualityLight, c.on) << c.openGL30 << " " << c.setting;
			}
		}

		TEST_F(GameHooksTest, TheProgramsReadyHookTakesTheOpenGL30FlagFromTheContextInfo)
		{
			settings_.Set("Visualizer.HiQualityLight", Variant(1.0f));
			const GameHooks hooks = MakeGameHooks();
			for (const bool openGL30 : {true, false})
			{
				GameHookShutdown();
				GetGraphicsContextInfo().openGL30 = openGL30;
				// The opposite value goes in first, so the check passes only if the hook copies
				// the flag from the context info.
				GetGameHookState().openGL30 = !openGL30;
				hooks.startGame([](const SystemRequest&) { return 0; }, components_);
				EXPECT_EQ(GetGameHookState().openGL30, openGL30);
				EXPECT_EQ(GetGameHookState().hiQualityLight, openGL30);
			}
			// The context info is global and not reset by the fixture.
			GetGraphicsContextInfo() = GraphicsContextInfo();
		}

		TEST_F(GameHooksTest, EachStepActsOnTheFirstDebugFlagOnly)
		{
			Ready();
			GameHookState& state = GetGameHookState();
			// Flags 1 and 3 are up. The first update sends {1, 4} for flag 1 and lowers it, so the
			// second reaches flag 3 and sends {1, 3}. After flag 0 has sent {3, 0}, a fourth
			// update finds nothing, and the number of requests stays at 3.
			state.debugFlags = {false, true, false, true};
			GameHookUpdate();
			EXPECT_EQ(requests_, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 4}}));
			EXPECT_EQ(settings_.GetInt("Menus.EndGame"), 0);
			GameHookUpdate();
			EXPECT_EQ(requests_.back(), std::make_pair(1, 3));
			EXPECT_EQ(settings_.GetInt("Menus.EndGame"), 1);
			state.debugFlags[0] = true;
			GameHookUpdate();
			EXPECT_EQ(requests_.back(), std::make_pair(3, 0));
			GameHookUpdate();
			EXPECT_EQ(requests_.size(), 3u);
		}

		TEST_F(GameHooksTest, TheMenuDefinitionsLoadOncePerRun)
		{
			const test::TempFolder root;
			root.Write("Bundle/Definitions/counted.xml",
				R"(<CountedDefinitions><Counted Name="a"/><Counted Name="b"/></CountedDefinitions>)");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			DefinitionTable<CountedRecord> table("CountedDefinitions", "Counted", "@Name", "Definitions/counted.xml", 1);
			// Clears tables registered elsewhere, so that only this one is loaded from the
			// temporary bundle. The table is a local object, which is why the registrations are
			// cleared again before the test ends.
			DefinitionTableBase::ClearRegistrations();
			table.Register();
			ParsedRecords() = 0;

			LoadMenuDefinitions();
			LoadMenuDefinitions();
			// Two records read once; a second read would make it 4.
			EXPECT_EQ(ParsedRecords(), 2);
			EXPECT_TRUE(GetGameHookState().menuDefinitionsLoaded);
			EXPECT_FALSE(GetGameHookState().gameDefinitionsLoaded);
			DefinitionTableBase::ClearRegistrations();
		}

		TEST_F(GameHooksTest, WithAWorkerTheMenusLoadTheGameDefinitionsBehindTheirOwnJobs)
		{
			const test::TempFolder root;
			root.Write("Bundle/Definitions/counted.xml",
				R"(<CountedDefinitions><Counted Name="a"/><Counted Name="b"/></CountedDefinitions>)");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			DefinitionTable<CountedRecord> table("CountedDefinitions", "Counted", "@Name", "Definitions/counted.xml", 3);
			DefinitionTableBase::ClearRegistrations();
			table.Register();
			ParsedRecords() = 0;

			// Without a worker the in-game screen loads them itself.
			PreloadGameWhileTheMenusShow();
			EXPECT_EQ(ParsedRecords(), 0);

			WorkQueues::Create();
			PreloadGameWhileTheMenusShow();
			// A job the menus queue after their hook runs before the preload.
			std::promise<int> menusJob;
			// Queued before the main thread's queue is pumped. Seeing 0 records here shows that
			// the preload had not run ahead of this job.
			WorkQueues::RunOnWorker([&menusJob] { menusJob.set_value(ParsedRecords()); });
			WorkQueues::GetMainThreadQueue()->Pump();
			// A marker behind the preload: as the worker takes its jobs in order, the marker's end
			// means the preload is done, and the count can be read without a race.
			std::promise<void> done;
			WorkQueues::RunOnWorker([&done] { done.set_value(); });
			done.get_future().wait();
			EXPECT_EQ(menusJob.get_future().get(), 0);
			WorkQueues::Destroy();
			EXPECT_EQ(ParsedRecords(), 2);
			EXPECT_TRUE(GetGameHookState().gameDefinitionsLoaded);
			// The in-game screen still asks when it starts, every game: the
			// tables are read once all the same.
			LoadGameDefinitions();
			LoadGameDefinitions();
			EXPECT_EQ(ParsedRecords(), 2);
			DefinitionTableBase::ClearRegistrations();
		}
	}
}
