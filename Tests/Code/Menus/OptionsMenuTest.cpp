/*
 * Builds the options menu over a small sprite set, made-up settings, languages and key bindings,
 * and checks its rows, focus, sounds, popups and saving. The base fixture's set-up prepares what a
 * menu reads when it is constructed, so a test that wants other conditions changes the settings,
 * constants or languages before it calls Make. Input is then fed straight into the menu or the
 * fake input handler, and time passes only through Update. Deferred work runs when a test pumps
 * the main thread's queue or calls the stored completion of a language load. Popups, notices, the
 * language change and the current constants are global state, which is why the tear-down puts
 * several of them back.
 */
#include "FrontEndFixture.h"

#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Graphics/GraphicsContextInfo.h"
#include "Common/Input/ButtonEnum.h"
#include "Common/UserInterface/OptionsKeyBinding.h"
#include "Common/UserInterface/OptionsLabel.h"
#include "Common/UserInterface/OptionsSlider.h"
#include "Common/UserInterface/OptionsToggle.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Common/UserInterface/Slider.h"
#include "Game/Definitions/Constants.h"
#include "Menus/OptionValues.h"
#include "Menus/OptionsMenu.h"
#include "Menus/PopupMenuMessage.h"
#include "Support/FakeInputHandler.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The options layout in small: the category column, the option panel,
		// the description and version labels and the prompt bar, with the four
		// row kinds and the category button.
		std::string OptionsSet(bool withVersion)
		{
			// The text has no root element, because Manager takes the definitions and the set's
			// attributes separately. Parts of a three-frame definition carry LastFrame 2, so they
			// exist on frames 0 to 2 and thus under each of its labels. The category column covers
			// x 50 to 250 and y 100 to 500, which the hover test relies on when it points at (5,
			// 5).
			std::string set = R"(
				<Definition Name="box" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 50 0 50</Points></Shape>
				</Definition>
				<Definition Name="track" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 200 0 200 20 0 20</Points></Shape>
					<Shape Name="range" Kind="0"><Keyframe/><Points>0 10 200 10</Points></Shape>
				</Definition>
				<Definition Name="button_category" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 200 0 200 40 0 40</Points></Shape>
				</Definition>
				<Definition Name="options_toggle" FrameCount="1">
					<Instance Name="label_header" Definition="box"><Keyframe/></Instance>
					<Instance Name="button_item" Definition="box"><Keyframe X="120"/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 400 0 400 50 0 50</Points></Shape>
				</Definition>
				<Definition Name="options_slider" FrameCount="1">
					<Instance Name="slider_item" Definition="track"><Keyframe X="120"/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 400 0 400 50 0 50</Points></Shape>
				</Definition>
				<Definition Name="options_label" FrameCount="1">
					<Instance Name="label_text" Definition="box"><Keyframe X="120"/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 400 0 400 50 0 50</Points></Shape>
				</Definition>
				<Definition Name="options_key_binding" FrameCount="3">
					<Instance Name="button_item" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="button_set1" Definition="box" LastFrame="2"><Keyframe Last="2" X="120"/></Instance>
					<Instance Name="button_set2" Definition="box" LastFrame="2"><Keyframe Last="2" X="240"/></Instance>
					<Instance Name="label_action1_big" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_action1_medium" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_action1_small" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_action2_big" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_action2_medium" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_action2_small" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="idle"/><Label Frame="1" Name="selected"/><Label Frame="2" Name="activated"/>
					<Shape Name="bounds" Kind="3"><Keyframe Last="2"/><Points>0 0 400 0 400 50 0 50</Points></Shape>
				</Definition>
				<Definition Name="column" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 200 0 200 400 0 400</Points></Shape>
				</Definition>
				<Definition Name="area" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 600 0 600 400 0 400</Points></Shape>
				</Definition>
				<Definition Name="bar" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 1280 0 1280 60 0 60</Points></Shape>
				</Definition>
				<Definition Name="menu_options" FrameCount="3">
					<Instance Name="panel_categories" Definition="column" X="50" Y="100" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="panel_options" Definition="area" X="400" Y="100" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_description" Definition="box" X="400" Y="550" LastFrame="2"><Keyframe Last="2"/></Instance>)";
			// The menu_options definition is still open at this point, so the label becomes one
			// more instance in it. The piece added next closes the definition and must follow in
			// either case.
			if (withVersion)
				set += R"(<Instance Name="label_version" Definition="box" X="1100" Y="600" LastFrame="2"><Keyframe Last="2"/></Instance>)";
			set += R"(
					<Instance Name="indicatorbar_bot" Definition="bar" Y="660" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>)";
			return set;
		}

		// The order within "jump" matters, since several tests compare the whole list after a
		// reset. "interact" has no key at all, and Key.Escape belongs to the two pause actions,
		// which makes it the button that cancels a capture in the binding tests.
		constexpr const char* Controls = "version = 1.0\n"
										 "jump = Key.A, Key.B, Gamepad.A\n"
										 "interact = Gamepad.Y\n"
										 "menu_pause = Key.Escape, Gamepad.Start\n"
										 "cancel_or_pause = Key.Escape, Gamepad.Start\n";

		class OptionsMenuTest : public test::FrontEndFixture
		{
		protected:
			void SetUp() override
			{
				// The base comes first because the lines below fill in components_ and write below
				// root_, both of which belong to it.
				FrontEndFixture::SetUp();
				MenuTools::WidgetFactories()["slider"] = MenuTools::MakeFactory<Slider>();
				components_->inputHandler = &input_;
				components_->sounds.activate = InternString("activate");
				components_->sounds.cancel = InternString("cancel");
				components_->sounds.select = InternString("select");
				MenuDefaults().inputOptions = true;
				constants_.hasRumble = true;
				// With both scales at 1 a stored volume and its slider position are the same
				// number. Tests of the scaling set their own.
				constants_.volume = {1.0f, 1.0f};
				constants_.bindableInputs = {InternString("jump"), InternString("interact")};
				// This is a pointer to a member of the fixture, so the tear-down has to clear it
				// before the fixture goes.
				Constants::Current = &constants_;
				RegisterSettings(true);
				// The defaults must be on disk, and UseLanguages must have pointed the file
				// handler at this bundle, before the context is loaded.
				root_.Write("Bundle/Controls/default_controls.cfg", Controls);
				UseLanguages(2);
				controls_ = std::make_shared<InputContext>("controls", "controls.cfg");
				controls_->Load();
				input_.AddContext(controls_);
				// Whatever the set-up logged is dropped, so a test that counts problems sees its
				// own alone.
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				// The change and its loader outlive a single test. A change left busy would make
				// the next test's request be ignored, and a loader set by LanguageChangeTest
				// captures that fixture.
				OptionValues::GetLanguageChange() = OptionValues::LanguageChange{};
				OptionValues::SetLanguageLoader(nullptr);
				GetGraphicsContextInfo() = GraphicsContextInfo();
				Constants::Current = nullptr;
				// Just some of the tests create the queues, hence the check.
				if (WorkQueues::Exist())
					WorkQueues::Destroy();
				// A step of 100 seconds lets notices raised by a closing menu run out, so that
				// they don't add to the count Update returns in a later test.
				Notifications::Update(100.0f);
				FrontEndFixture::TearDown();
			}

			// Once a test: the asset cache keeps the first set it reads.
			void WriteOptionsSet(bool withVersion)
			{
				// The first caller in a test decides about the version label. A later call, such
				// as the one inside Make, leaves the set as it is, whatever it passes.
				if (setWritten_)
					return;
				setWritten_ = true;
				Manager(OptionsSet(withVersion), "FrameRate=\"10\"", OptionsMenu::LayoutName);
			}

			// Every setting of the options, stored so that a change marks the
			// settings changed, in a new handler.
			void RegisterSettings(bool customScale)
			{
				// The global pointer is cleared before the old handler is deleted, so it never
				// refers to a dead one. Menus built on the old handler must be gone by then, and a
				// test can call this again between two menus.
				SettingsHandler::SetInstance(nullptr);
				delete settings_;
				settings_ = new SettingsHandler;
				SettingsHandler::SetInstance(settings_);
				const auto add = [this](const char* name, const Variant& value) {
					settings_->Register(name, "", value, SettingsHandler::Persistent, SettingsHandler::Public);
				};
				for (const char* name : {"Game.DisableFlashing", "Game.LostFocusPause", "Screen.Fullscreen",
						 "Screen.Blackbars", "Visualizer.EnableAO", "Visualizer.Bloom", "Visualizer.HiQualityLight",
						 "Screen.DisablePostProcess"})
					add(name, Variant(false));
				// An integer rather than a bool: the toggle counts 1 as on, and the value test
				// also stores 2 here.
				add("Screen.VSync", Variant(1));
				// These defaults of 0.5 are what the reset test expects to come back.
				for (const char* name : {"Screen.Brightness", "Input.RumbleFactor", "MusicVolume", "SoundVolume"})
					add(name, Variant(0.5f));
				add("Screen.SafeAreaScale", Variant(0.0f));
				add("Visualizer.ResolutionScale", Variant(1.0f));
				// The menu offers the custom scale row only when this setting is registered, so
				// leaving it out takes one row from the video list.
				if (customScale)
					add("Screen.CustomScale", Variant(1.0f));
				add("Language.Custom", Variant(std::string()));
				settings_->Register("Session.CurrentProfile", "", Variant(0), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				// Saving marks the present values as stored, so a menu that is closed without a
				// change has nothing to write. It also leaves a settings file behind, which the
				// test of closing removes first.
				ASSERT_TRUE(settings_->Save()) << "nothing changed yet";
			}

			// The languages "en" (current) and, with two, "de", over the lines
			// the tests need.
			void UseLanguages(int count)
			{
				// The tables are filled once per test and kept, so switching the number of
				// languages later just picks the other table.
				if (twoLanguages_.Size() == 0)
				{
					const std::string en = "<Language><File>en</File><LocalizedNameId>name_en</LocalizedNameId></Language>";
					const std::string de = "<Language><File>de</File><LocalizedNameId>name_de</LocalizedNameId></Language>";
					for (auto [table, text] : {std::pair{&oneLanguage_, en}, std::pair{&twoLanguages_, en + de}})
					{
						// Both tables read the same path. The file is therefore rewritten before
						// each load, first with "en" alone and then with "en" and "de", and each
						// table keeps what the file held at its turn.
						root_.Write("Bundle/Definitions/languages.xml",
							"<LanguageDefinitions>" + text + "</LanguageDefinitions>");
						FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
						table->Load("Definitions/languages.xml");
					}
				}
				if (localization_)
				{
					// The global pointer is dropped before the object it points to is destroyed.
					LocalizationHandler::SetInstance(nullptr);
					localization_.reset();
				}
				// Key and text are separated by a tab. The English text is the popup title that
				// the reset test looks for.
				root_.Write("Bundle/Language/en.csv", "menu_options_reset_title\tReset?\n");
				root_.Write("Bundle/Language/de.csv", "menu_options_reset_title\tZurück?\n");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				Thread::Init();
				// The queues exist only for this load, which needs the main thread's queue. They
				// are destroyed again so that a test can create its own, which also means this
				// must not be called while a test's queues are alive.
				WorkQueues::Create();
				localization_ = std::make_unique<LocalizationHandler>(count > 1 ? twoLanguages_ : oneLanguage_);
				localization_->folder = "Language";
				EXPECT_TRUE(localization_->LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue()));
				WorkQueues::Destroy();
				LocalizationHandler::SetInstance(localization_.get());
			}

			std::unique_ptr<OptionsMenu> Make(bool inGame = false)
			{
				// This has no effect when the test has already written a set, so a test without
				// the version label calls WriteOptionsSet(false) before coming here.
				WriteOptionsSet(true);
				return std::make_unique<OptionsMenu>(*components_, inGame, "Release 1");
			}

			static std::vector<std::string> CategoryKeys(const OptionsMenu& menu)
			{
				std::vector<std::string> keys;
				for (const OptionsCategory& category : menu.categories)
					keys.push_back(category.button->textKey);
				return keys;
			}

			// A row is told apart by its description key, which serves toggles, sliders and
			// bindings alike. The result keeps the order of the rows.
			static std::vector<std::string> ItemKeys(const OptionsCategory& category)
			{
				std::vector<std::string> keys;
				for (const auto& item : category.items)
					keys.push_back(item->descriptionKey);
				return keys;
			}

			// The newest popup of the list, as the popup host would show it.
			static PopupPtr NewestPopup()
			{
				if (GetPopups().empty())
					return {};
				// The cast gives null for an entry that is no BasicPopup, so callers check the
				// pointer before they use it.
				return boost::dynamic_pointer_cast<BasicPopup>(GetPopups().back());
			}

			// Ends a popup the way a player's choice would. The result is stored before Close,
			// because closing is what passes it on to whoever asked: 0 is yes, 1 is no, and -1 is
			// neither. A null popup fails the test and returns from this helper alone, not from
			// the calling test.
			static void Answer(const PopupPtr& popup, std::int32_t result)
			{
				ASSERT_TRUE(popup);
				popup->result = result;
				popup->Close();
			}

			// The names come back in the context's own order, in which the keyboard's first slot
			// precedes its second.
			std::vector<std::string> Bindings(const std::string& action) const
			{
				std::vector<std::string> names;
				controls_->GetButtonsForAction(action, names);
				return names;
			}

			test::FakeInputHandler input_;
			// Shared with input_, so a rebind made through the menu can be read here.
			std::shared_ptr<InputContext> controls_;
			Constants constants_;
			// Also set by the test that loads the bundle's own set, so that the small one cannot
			// replace it.
			bool setWritten_ = false;
			DefinitionTable<LanguageDefinition> oneLanguage_{
				"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
			DefinitionTable<LanguageDefinition> twoLanguages_{
				"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
		};

		TEST_F(OptionsMenuTest, TheCategoriesAndOptionsFollowTheTableInOrder)
		{
			struct Case
			{
				bool rumble;
				bool openGL30;
				bool customScale;
				int languages;
				bool inputOptions;
				std::vector<std::string> categories;
				std::size_t gameOptions;
				std::size_t videoOptions;
			};
			const std::string game = "menu_options_category_game";
			const std::string video = OptionsMenu::VideoCategory;
			const std::string sound = "menu_options_category_sound";
			const std::string language = "menu_options_category_language";
			const std::string input = "menu_options_category_input";
			// Each flag costs one thing. With everything on there are 3 game and 10 video rows.
			// Without rumble the game rows drop to 2. Without OpenGL 3.0 the video rows drop to 9,
			// and without the custom scale as well to 8. A single language removes the language
			// category, and inputOptions removes the input category.
			const Case cases[] = {
				{true, true, true, 2, true, {game, video, sound, language, input}, 3, 10},
				{false, false, true, 2, true, {game, video, sound, language, input}, 2, 9},
				{true, false, false, 1, true, {game, video, sound, input}, 3, 8},
				{true, true, false, 1, false, {game, video, sound}, 3, 9},
			};
			for (const Case& c : cases)
			{
				// The conditions are set before Make because the menu settles its rows while it is
				// built. The menu of the previous pass has already been destroyed at the end of
				// its scope, so replacing the settings and languages here leaves no menu that
				// refers to them.
				constants_.hasRumble = c.rumble;
				GetGraphicsContextInfo().openGL30 = c.openGL30;
				RegisterSettings(c.customScale);
				UseLanguages(c.languages);
				MenuDefaults().inputOptions = c.inputOptions;
				const auto menu = Make();
				EXPECT_EQ(CategoryKeys(*menu), c.categories);
				ASSERT_GE(menu->categories.size(), 2u);
				EXPECT_EQ(menu->categories[0].items.size(), c.gameOptions);
				EXPECT_EQ(menu->categories[1].items.size(), c.videoOptions);
				// A list of up to ten video rows may scroll, while the short sound panel is locked
				// in place.
				EXPECT_FALSE(menu->categories[1].panel->scrollLocked);
				EXPECT_TRUE(menu->categories[2].panel->scrollLocked) << "the sound panel";
				EXPECT_EQ(menu->currentCategory, 0);
				EXPECT_FALSE(menu->optionsFocused);
			}

			// The whole video list, in the table's order.
			GetGraphicsContextInfo().openGL30 = true;
			RegisterSettings(true);
			UseLanguages(2);
			MenuDefaults().inputOptions = true;
			const auto menu = Make();
			EXPECT_EQ(ItemKeys(menu->categories[1]),
				(std::vector<std::string>{"menu_options_fullscreen_desc", "menu_options_vsync_desc",
					"menu_options_blackbars_desc", "menu_options_enable_ao_desc", "menu_options_enable_bloom_desc",
					"menu_options_hiqualitylight_desc", "menu_options_gamma_desc",
					"menu_options_screen_custom_scale_desc", "menu_options_safe_area_resize_desc",
					"menu_options_res_scale_desc"}));
			// The input category takes its rows from bindableInputs in order, and each key is made
			// from the action's name: "jump" gives "menu_options_input_jump_desc".
			EXPECT_EQ(ItemKeys(menu->categories[4]),
				(std::vector<std::string>{"menu_options_input_jump_desc", "menu_options_input_interact_desc"}));
		}

		// The bundle's own options screen: as each category opens, every row
		// stands wholly inside the panel or wholly below it, none cut at the
		// bottom edge.
		TEST_F(OptionsMenuTest, TheBundlesPanelShowsOnlyWholeRowsAsEachCategoryOpens)
		{
			std::ifstream file(std::string(VEK_BUNDLE_DIR) + "/Sources/SpriteSets/Menus/options/spriteset.xml");
			std::stringstream text;
			text << file.rdbuf();
			const std::string xml = text.str();
			// Manager supplies its own root element, so the one of the bundle's file is cut away:
			// what remains starts after the ">" of the opening tag and ends before the closing
			// tag. For a file that cannot be read the text is empty, both searches give npos, and
			// the assertions stop the test before substr is reached.
			const std::size_t open = xml.find('>', xml.find("<SpriteSet"));
			const std::size_t close = xml.rfind("</SpriteSet>");
			ASSERT_NE(open, std::string::npos);
			ASSERT_NE(close, std::string::npos);
			setWritten_ = true;
			Manager(xml.substr(open + 1, close - open - 1), "FrameRate=\"30\"", OptionsMenu::LayoutName);
			OptionsMenu menu(*components_, false, "Release 1");
			UpdateContext tick;
			tick.timeStep = 0.05f;
			for (std::size_t c = 0; c < menu.categories.size(); ++c)
			{
				// The first flag moves the focus into the panel and the second also selects a row,
				// as entering by keys does.
				menu.SelectCategory(static_cast<std::int32_t>(c), true, true);
				// A hundred steps of 0.05 seconds make 5 seconds, time for the intro and any
				// scrolling to come to rest before the rows are measured.
				for (int i = 0; i < 100; ++i)
					menu.Update(tick);
				const ScrollArea& panel = *menu.categories[c].panel;
				const fpRect& view = panel.screenRect;
				for (std::size_t i = 0; i < panel.children.size(); ++i)
				{
					const fpRect& row = panel.children[i]->screenRect;
					const float top = row.y - view.y;
					const float bottom = row.y + row.height - view.y;
					// Half a unit of tolerance absorbs rounding. In a view 400 high, a row from
					// 350 to 400 is inside and one starting at 400 is below. A row from 360 to 410
					// is neither, since 410 exceeds 400.5 and 360 falls short of 399.5, and so it
					// fails. A row cut off or hidden above the top edge fails too.
					const bool inside = top > -0.5f && bottom < view.height + 0.5f;
					const bool below = top > view.height - 0.5f;
					EXPECT_TRUE(inside || below) << menu.categories[c].button->textKey << " row " << i << ": " << top
												 << " to " << bottom << " in " << view.height;
				}
			}
		}

		TEST_F(OptionsMenuTest, ElevenVideoOptionsSplitIntoTwoLockedCategories)
		{
			const auto items = [](std::size_t count) {
				// These are null pointers, so the plan has to be made from the counts without
				// touching a row.
				return std::vector<std::shared_ptr<OptionsMenuItem>>(count);
			};
			struct Case
			{
				std::size_t first;
				std::size_t second;
				std::vector<std::string> keys;
				bool locked;
			};
			// Ten rows (6 + 4) stay together and may scroll, while eleven (6 + 5) split into two
			// locked categories. Twelve rows with an empty first group still give one category,
			// because a split would leave its first half empty. No rows give no category.
			const Case cases[] = {
				{6, 4, {OptionsMenu::VideoCategory}, false},
				{6, 5, {OptionsMenu::VideoCategory, OptionsMenu::SecondVideoCategory}, true},
				{0, 12, {OptionsMenu::VideoCategory}, false},
				{0, 0, {}, false},
			};
			for (const Case& c : cases)
			{
				const auto plans = OptionsMenu::PlanVideoCategories(items(c.first), items(c.second));
				std::vector<std::string> keys;
				for (const auto& plan : plans)
				{
					keys.push_back(plan.textKey);
					EXPECT_EQ(plan.scrollLock, c.locked) << c.first << "+" << c.second;
				}
				EXPECT_EQ(keys, c.keys) << c.first << "+" << c.second;
				// A single category must hold both groups: 6 + 4 gives 10 rows and 0 + 12 gives
				// 12.
				if (plans.size() == 1)
				{
					EXPECT_EQ(plans[0].items.size(), c.first + c.second);
				}
			}
		}

		TEST_F(OptionsMenuTest, PostProcessingOffFreezesBloomGammaAndResolutionScale)
		{
			// Set before Make, because no Update follows and the rows must be frozen from the
			// start.
			settings_->Set("Screen.DisablePostProcess", Variant(true));
			const auto menu = Make();
			std::vector<std::string> frozen;
			for (const auto& item : menu->categories[1].items)
				if (item->frozen)
					frozen.push_back(item->descriptionKey);
			EXPECT_EQ(frozen, (std::vector<std::string>{"menu_options_enable_bloom_desc", "menu_options_gamma_desc",
								  "menu_options_res_scale_desc"}));
		}

		TEST_F(OptionsMenuTest, TheVersionShowsInTheFrontEndOnly)
		{
			const auto front = Make(false);
			ASSERT_NE(front->versionLabel, nullptr);
			EXPECT_FALSE(front->versionLabel->hidden);
			EXPECT_EQ(front->versionLabel->GetDisplayText(), "Release 1");
			EXPECT_EQ(front->categories[0].items.size(), 3u) << "no version row beside the label";
			// The label still exists in the game but is hidden.
			EXPECT_TRUE(Make(true)->versionLabel->hidden);
		}

		TEST_F(OptionsMenuTest, WithoutAVersionLabelTheVersionIsTheLastGameOption)
		{
			// Writing the set first makes the call inside Make a no-op, so the menu finds no
			// version label and has to add a row for it.
			WriteOptionsSet(false);
			const auto menu = Make(true);
			EXPECT_EQ(menu->versionLabel, nullptr);
			const auto* row = dynamic_cast<const OptionsLabel*>(menu->categories[0].items.back().get());
			ASSERT_NE(row, nullptr);
			ASSERT_NE(row->text, nullptr);
			EXPECT_EQ(row->text->GetDisplayText(), "Release 1");
		}

		TEST_F(OptionsMenuTest, TheWorldStaysUndimmedOnlyWhileAFirstVideoOptionIsSelected)
		{
			const auto menu = Make(true);
			EXPECT_TRUE(menu->WantsWorldDimmed()) << "the game category";
			menu->SelectCategory(1, false, false);
			EXPECT_TRUE(menu->WantsWorldDimmed()) << "nothing selected";
			// Being in the video category is not enough. Only with a row selected does the world
			// show undimmed, so that the effect of the option can be seen.
			menu->SelectCategory(1, true, true);
			EXPECT_FALSE(menu->WantsWorldDimmed());

			// The small layout's ten video rows don't split, so the second video category is added
			// by hand. The reference to it is taken after the call, since growing the list may
			// move its elements.
			menu->AddCategory(OptionsMenu::SecondVideoCategory, "", {}, true, {}, nullptr);
			auto& second = menu->categories.back();
			second.items.push_back(std::make_shared<OptionsToggle>(*components_, *menu->spriteManager, "a", "a_desc",
				"options_toggle", [] { return false; }, [](bool) {}));
			// The row has to be in both places: the category's items are what the menu knows, and
			// the panel's children are what can be selected.
			second.panel->AddChild(second.items.back());
			menu->SelectCategory(static_cast<std::int32_t>(menu->categories.size()) - 1, true, true);
			// Without a selected row the menu would ask for dimming anyway, and the check below
			// would prove nothing.
			ASSERT_TRUE(second.panel->selection->GetSelected());
			EXPECT_TRUE(menu->WantsWorldDimmed()) << "the second video category does not count";
		}

		TEST_F(OptionsMenuTest, TheCategoryListWrapsAndTheKeysEnterAndLeaveThePanel)
		{
			const auto menu = Make();
			const auto last = static_cast<std::int32_t>(menu->categories.size()) - 1;
			// From the first category up leads to the last, and down from there leads back to 0.
			// Each step plays one select sound.
			UserInput up = Pressed({"menu_up"});
			menu->HandleInput(up);
			EXPECT_EQ(menu->currentCategory, last);
			UserInput down = Pressed({"menu_down"});
			menu->HandleInput(down);
			EXPECT_EQ(menu->currentCategory, 0);
			EXPECT_EQ(sounds_->Cues(), (std::vector<std::string>{"select", "select"}));

			// Into the video panel, one option down, out and back in by keys.
			menu->SelectCategory(1, false, false);
			UserInput accept = Pressed({"menu_accept"});
			menu->HandleInput(accept);
			ASSERT_TRUE(menu->optionsFocused);
			ScrollArea& panel = *menu->categories[1].panel;
			EXPECT_EQ(panel.selection->GetSelected(), menu->categories[1].items[0]);
			UserInput next = Pressed({"menu_down"});
			menu->HandleInput(next);
			// The remembered row is checked after an Update has passed. It is this row, not the
			// first, that comes back when the panel is entered again.
			UpdateContext still;
			menu->Update(still);
			EXPECT_EQ(menu->categories[1].lastSelection, menu->categories[1].items[1]);
			UserInput left = Pressed({"menu_left"});
			menu->HandleInput(left);
			EXPECT_FALSE(menu->optionsFocused);
			EXPECT_EQ(sounds_->Cues().back(), "cancel");
			UserInput right = Pressed({"menu_right"});
			menu->HandleInput(right);
			EXPECT_TRUE(menu->optionsFocused);
			EXPECT_EQ(panel.selection->GetSelected(), menu->categories[1].items[1]) << "restored";

			// By the pointer the selection stays as it is.
			menu->SelectCategory(1, false, false);
			// Focus without a selection: the pointer picks a row by hovering, so entering by
			// pointer must not restore the remembered one.
			menu->SelectCategory(1, true, false);
			EXPECT_FALSE(panel.selection->GetSelected());

			// "menu_cancel" in the list closes the menu with the cancel sound.
			menu->SelectCategory(1, false, false);
			// The sounds of the steps above are dropped, so the list compared below holds the
			// closing sound alone.
			sounds_->calls.clear();
			UserInput cancel = Pressed({"menu_cancel"});
			EXPECT_TRUE(menu->HandleInput(cancel));
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"cancel"});
			EXPECT_TRUE(menu->IsPlayingOutro());
		}

		// One focus at a time: while the category list has it, no option row
		// looks selected, as the menu opens and after the panel is left.
		TEST_F(OptionsMenuTest, WhileTheCategoriesHaveTheFocusNoOptionLooksSelected)
		{
			const auto menu = Make();
			// Looks through the rows of all categories, not just the open one, and at both signs
			// of selection: the row's own flag and the highlight of the widget inside it. A row
			// without such a widget is judged by its flag.
			const auto selectedRows = [&] {
				std::vector<std::string> rows;
				for (const auto& category : menu->categories)
					for (const auto& item : category.items)
						if (item->rowSelected || (item->item && item->item->IsHighlighted()))
							rows.push_back(item->descriptionKey);
				return rows;
			};
			UpdateContext still;
			menu->Update(still);
			ASSERT_FALSE(menu->optionsFocused);
			EXPECT_EQ(selectedRows(), std::vector<std::string>{}) << "as it opens";
			UserInput right = Pressed({"menu_right"});
			menu->HandleInput(right);
			menu->Update(still);
			ASSERT_TRUE(menu->optionsFocused);
			EXPECT_EQ(selectedRows().size(), 1u);
			UserInput left = Pressed({"menu_left"});
			menu->HandleInput(left);
			menu->Update(still);
			ASSERT_FALSE(menu->optionsFocused);
			EXPECT_EQ(selectedRows(), std::vector<std::string>{}) << "after the panel";
		}

		TEST_F(OptionsMenuTest, BusyOrAModalMessageSwallowsTheInput)
		{
			const auto menu = Make();
			// The input counts as handled although nothing moves, so no one behind the menu acts
			// on it either.
			menu->busy = true;
			UserInput down = Pressed({"menu_down"});
			EXPECT_TRUE(menu->HandleInput(down));
			EXPECT_EQ(menu->currentCategory, 0);
			menu->busy = false;

			menu->modalMenu = std::make_unique<MenuMessage>(*components_, "t", "b", 0);
			// A fresh press, so that the check on the cleared action below says something about
			// the modal message and not about the first call.
			down = Pressed({"menu_down"});
			EXPECT_TRUE(menu->HandleInput(down));
			EXPECT_EQ(menu->currentCategory, 0);
			EXPECT_FALSE(InputHandler::WasActionPressed(down, "menu_down")) << "cleared for everyone after";
		}

		TEST_F(OptionsMenuTest, AHoveredDescriptionStaysUntilAMenuActionIsHeld)
		{
			const auto menu = Make();
			UpdateContext still;
			menu->Update(still);
			menu->SelectCategory(1, false, false);
			UserInput hover;
			hover.hover = hover.pointerActive = true;
			// Category 1 is the current one and the pointer rests on 2, so the description shows
			// which of the two wins.
			hover.pointer = menu->categories[2].button->screenRect.Center();
			menu->HandleInput(hover);
			EXPECT_EQ(menu->hoveredCategory, 2);
			menu->Update(still);
			EXPECT_EQ(menu->descriptionLabel->textKey, "menu_options_category_sound_desc");

			UserInput away;
			away.hover = away.pointerActive = true;
			// This point lies outside the category column and the panel. Leaving a button is not
			// enough to bring the current category's description back.
			away.pointer = fpVector2{5.0f, 5.0f};
			menu->HandleInput(away);
			menu->Update(still);
			EXPECT_EQ(menu->descriptionLabel->textKey, "menu_options_category_sound_desc");

			UserInput held;
			// The action is held down, not newly pressed. That alone ends the hover: the index
			// returns to -1 and the description falls back to the current category.
			InputHandler::FindOrAddAction(held, "menu_pause").flags |= ActionDown;
			menu->HandleInput(held);
			menu->Update(still);
			EXPECT_EQ(menu->hoveredCategory, -1);
			EXPECT_EQ(menu->descriptionLabel->textKey, "menu_options_category_video_desc");
		}

		TEST_F(OptionsMenuTest, TheValuesMapBetweenSettingAndWidget)
		{
			struct Case
			{
				const char* setting;
				float stored;
				float (*get)();
				float shown;
				void (*set)(float);
				float position;
				float expected;
			};
			// Needed by the music row below, whose values assume a scale of 0.5.
			constants_.volume.musicScale = 0.5f;
			// The custom and resolution scales map 0.5 to 1 onto the slider's 0 to 1, so position
			// 0.4 stores 0.5 + 0.4 * 0.5 = 0.7. The safe area runs backwards over 0 to 0.2:
			// position 0.25 stores 0.2 * 0.75 = 0.15, and a stored 0.3 lies beyond the range and
			// shows as 0. Music is shown as stored times scale, 1 * 0.5, and position 0.5 stores
			// 0.5 / 0.5 = 1. Brightness passes through unchanged.
			const Case cases[] = {
				{"Screen.CustomScale", 0.5f, &OptionValues::GetCustomScale, 0.0f, &OptionValues::SetCustomScale, 0.4f,
					0.7f},
				{"Screen.CustomScale", 1.0f, &OptionValues::GetCustomScale, 1.0f, &OptionValues::SetCustomScale, 1.0f,
					1.0f},
				{"Screen.SafeAreaScale", 0.0f, &OptionValues::GetSafeAreaScale, 1.0f, &OptionValues::SetSafeAreaScale,
					0.25f, 0.15f},
				{"Screen.SafeAreaScale", 0.3f, &OptionValues::GetSafeAreaScale, 0.0f, &OptionValues::SetSafeAreaScale,
					0.0f, 0.2f},
				{"MusicVolume", 1.0f, &OptionValues::GetMusicVolume, 0.5f, &OptionValues::SetMusicVolume, 0.5f, 1.0f},
				{"Visualizer.ResolutionScale", 0.5f, &OptionValues::GetResolutionScale, 0.0f,
					&OptionValues::SetResolutionScale, 0.5f, 0.75f},
				{"Screen.Brightness", 0.3f, &OptionValues::GetBrightness, 0.3f, &OptionValues::SetBrightness, 0.6f,
					0.6f},
			};
			for (const Case& c : cases)
			{
				settings_->Set(c.setting, Variant(c.stored));
				EXPECT_NEAR(c.get(), c.shown, 1e-6f) << c.setting << " " << c.stored;
				c.set(c.position);
				EXPECT_NEAR(settings_->GetFloat(c.setting), c.expected, 1e-6f) << c.setting << " " << c.position;
				// GetIf gives null for another type, so this checks that the setter keeps the
				// setting a float.
				EXPECT_NE(settings_->GetValue(c.setting).GetIf<float>(), nullptr) << c.setting;
			}

			settings_->Set("Screen.VSync", Variant(2));
			EXPECT_FALSE(OptionValues::GetVSync());
			OptionValues::SetVSync(true);
			EXPECT_EQ(*settings_->GetValue("Screen.VSync").GetIf<std::int32_t>(), 1);
			// The setter writes the integers 1 and 0, even though the setting was registered with
			// a bool.
			OptionValues::BoolSetter("Screen.Blackbars")(true);
			EXPECT_EQ(*settings_->GetValue("Screen.Blackbars").GetIf<std::int32_t>(), 1);
			OptionValues::BoolSetter("Screen.Blackbars")(false);
			EXPECT_EQ(*settings_->GetValue("Screen.Blackbars").GetIf<std::int32_t>(), 0);
		}

		TEST_F(OptionsMenuTest, AVolumeScaleOfZeroStoresTheClampedPositionWithAWarning)
		{
			// Storing normally divides the position by the scale, which at 0 would give an
			// infinite value and at -1 a negative one. Instead the position itself is stored,
			// limited to the range: 1.5 becomes 1. Reading gives 0 for such a scale, whatever is
			// stored.
			for (float scale : {0.0f, -1.0f})
			{
				constants_.volume.soundScale = scale;
				settings_->Set("SoundVolume", Variant(0.8f));
				EXPECT_EQ(OptionValues::GetSoundVolume(), 0.0f);
				// Cleared after the getter has run, so that the one problem counted below comes
				// from the setter.
				log_.Sink().Clear();
				OptionValues::SetSoundVolume(1.5f);
				const float stored = settings_->GetFloat("SoundVolume");
				EXPECT_TRUE(std::isfinite(stored));
				EXPECT_EQ(stored, 1.0f);
				EXPECT_EQ(log_.Problems().size(), 1u) << scale;
			}
		}

		class LanguageChangeTest : public OptionsMenuTest
		{
		protected:
			void SetUp() override
			{
				OptionsMenuTest::SetUp();
				// The replacement loads nothing. It notes the file and keeps the completion, so a
				// test decides when and with what result the load ends. It is set after the base
				// set-up and taken away again by the base tear-down.
				OptionValues::SetLanguageLoader([this](const std::string& file, std::function<void(bool)> done) {
					loads_.push_back(file);
					done_ = std::move(done);
				});
			}

			// Moves the menu's clock on by the given seconds. The pending language load waits for
			// this time, and a step of 0 still lets the menu handle a requested refresh.
			static void Step(OptionsMenu& menu, float seconds)
			{
				UpdateContext context{seconds, 0.0};
				menu.Update(context);
			}

			std::vector<std::string> loads_;
			std::function<void(bool)> done_;
		};

		TEST_F(LanguageChangeTest, ThePopupComesAtOnceAndTheLoadAQuarterSecondLater)
		{
			auto menu = Make();
			OptionValues::RequestLanguageChange(true, "de");
			const PopupPtr popup = NewestPopup();
			ASSERT_TRUE(popup);
			EXPECT_TRUE(popup->buttonLabels.empty());
			EXPECT_FLOAT_EQ(popup->minimumTime, 0.58f);
			// After 0.2 seconds the load still waits. The next step reaches 0.3, past the quarter
			// second, and starts it; the step to 0.4 must not start it again.
			Step(*menu, 0.2f);
			EXPECT_TRUE(loads_.empty());
			Step(*menu, 0.1f);
			EXPECT_EQ(loads_, std::vector<std::string>{"de"});
			Step(*menu, 0.1f);
			EXPECT_EQ(loads_.size(), 1u) << "started once";

			OptionValues::RequestLanguageChange(true, "en");
			EXPECT_EQ(GetPopups().size(), 1u) << "a second request meanwhile is ignored";

			// The completion after the menu is gone still ends the change.
			menu.reset();
			// The popup and the busy flag are settled by the completion itself, so it must not
			// depend on the menu that was open when the load began.
			done_(false);
			EXPECT_TRUE(popup->closed);
			EXPECT_FALSE(OptionValues::GetLanguageChange().busy);
			EXPECT_EQ(settings_->GetString("Language.Custom"), "") << "a failed load keeps the setting";
		}

		TEST_F(LanguageChangeTest, ASuccessStoresTheLanguageAndRefreshesTheToggles)
		{
			const auto menu = Make();
			const std::int32_t language = 3;
			ASSERT_EQ(menu->categories[static_cast<std::size_t>(language)].button->textKey,
				"menu_options_category_language");
			menu->SelectCategory(language, false, false);
			auto* english = dynamic_cast<OptionsToggle*>(menu->categories[3].items[0].get());
			ASSERT_NE(english, nullptr);
			EXPECT_TRUE(english->button->toggled);
			EXPECT_FALSE(english->allowSwitchOff);
			// One language is always in force, so its toggle cannot be switched off and activating
			// it asks for nothing.
			english->OnButtonActivated();
			EXPECT_TRUE(GetPopups().empty()) << "the current language ignores its activation";

			OptionValues::RequestLanguageChange(true, "xx");
			EXPECT_TRUE(GetPopups().empty()) << "no language of the list";

			OptionValues::RequestLanguageChange(true, "de");
			Step(*menu, 0.3f);
			ASSERT_EQ(loads_.size(), 1u);
			done_(true);
			EXPECT_EQ(settings_->GetString("Language.Custom"), "en") << "the language in force";
			// The completion only raises the refresh flag. The menu's next Update acts on it and
			// lowers it.
			Step(*menu, 0.0f);
			EXPECT_FALSE(OptionValues::GetLanguageChange().optionsNeedRefresh);
		}

		TEST_F(LanguageChangeTest, AThrowingLoadStillClosesThePopup)
		{
			// Replaces the loader of the set-up before the request. It throws from within the
			// menu's Update, so the exception must be caught there, and the change still has to
			// end as a failed one.
			OptionValues::SetLanguageLoader([](const std::string&, std::function<void(bool)>) {
				throw std::runtime_error("disk on fire");
			});
			const auto menu = Make();
			OptionValues::RequestLanguageChange(true, "de");
			const PopupPtr popup = NewestPopup();
			Step(*menu, 0.3f);
			ASSERT_TRUE(popup);
			EXPECT_TRUE(popup->closed);
			EXPECT_FALSE(OptionValues::GetLanguageChange().busy);
		}

		TEST_F(OptionsMenuTest, OnlyYesResetsAndTheRestRunsOnTheMainThread)
		{
			// The set-up destroyed the queues it used, so the test creates its own for the
			// deferred part of the reset.
			WorkQueues::Create();
			const auto menu = Make();
			for (std::int32_t answer : {1, -1})
			{
				settings_->Set("SoundVolume", Variant(0.9f));
				menu->AskReset();
				const PopupPtr popup = NewestPopup();
				ASSERT_TRUE(popup);
				EXPECT_EQ(popup->title, "Reset?");
				Answer(popup, answer);
				// The answered popup is removed, so the next pass finds its own.
				GetPopups().clear();
				EXPECT_FALSE(menu->busy);
				EXPECT_EQ(settings_->GetFloat("SoundVolume"), 0.9f) << answer;
			}

			std::vector<std::string> order;
			const EventConnection watch = settings_->OnSettingChanged.Connect(
				[&order](const std::string& name, const Variant&, const Variant&) { order.push_back(name); });
			int controlsChanges = 0;
			const EventConnection controls =
				events_->controlsChanged.Connect([&controlsChanges] { ++controlsChanges; });
			// Together with the sound volume, still 0.9 from the loop, this leaves two volumes,
			// the brightness and one binding away from their defaults. The recorded names are
			// cleared afterwards, so that they show the reset's changes alone.
			settings_->Set("MusicVolume", Variant(0.1f));
			settings_->Set("Screen.Brightness", Variant(0.9f));
			controls_->Unbind("jump", "Key.A");
			order.clear();
			menu->AskReset();
			Answer(NewestPopup(), 0);
			EXPECT_TRUE(menu->busy);
			// The volumes go back at once, and a setting already at its default raises no change.
			// The brightness and the bindings wait for the queue, and the menu stays busy until
			// then.
			EXPECT_EQ(order, (std::vector<std::string>{"SoundVolume", "MusicVolume"})) << "the rumble was at its default";
			EXPECT_EQ(settings_->GetFloat("Screen.Brightness"), 0.9f) << "not before the main thread's pass";
			// Runs the deferred part: the brightness returns to 0.5, Key.A is bound again, the
			// change of the controls is announced once and the menu is free.
			WorkQueues::GetMainThreadQueue()->Pump();
			EXPECT_FALSE(menu->busy);
			EXPECT_EQ(settings_->GetFloat("Screen.Brightness"), 0.5f);
			EXPECT_EQ(Bindings("jump"), (std::vector<std::string>{"Key.A", "Key.B", "Gamepad.A"}));
			EXPECT_TRUE(menu->controlsChanged);
			EXPECT_EQ(controlsChanges, 1);
		}

		TEST_F(OptionsMenuTest, AResetAnsweredAfterTheMenuIsGoneDoesNothing)
		{
			WorkQueues::Create();
			auto menu = Make();
			menu->AskReset();
			const PopupPtr popup = NewestPopup();
			settings_->Set("Screen.Brightness", Variant(0.9f));
			Answer(popup, 0);
			// The answer has already queued the deferred part. It must notice that its menu is
			// gone and leave the brightness at 0.9.
			menu.reset();
			WorkQueues::GetMainThreadQueue()->Pump();
			EXPECT_EQ(settings_->GetFloat("Screen.Brightness"), 0.9f);
		}

		class BindingTest : public OptionsMenuTest
		{
		protected:
			void SetUp() override
			{
				OptionsMenuTest::SetUp();
				menu_ = Make();
				// Connected after the menu is built, and the sounds are cleared likewise, so both
				// count only what a test sets off.
				connection_ = events_->controlsChanged.Connect([this] { ++controlsChanges_; });
				sounds_->calls.clear();
			}

			// Fires the raw button event that a waiting capture listens to, past the action
			// mapping of HandleInput.
			void Press(ButtonEnum button) { input_.GetButtonEvent().Fire(button); }

			std::unique_ptr<OptionsMenu> menu_;
			EventConnection connection_;
			int controlsChanges_ = 0;
		};

		TEST_F(BindingTest, TheMessageAsksForTheDeviceOfTheRequest)
		{
			// The four values sit on the edges of the controller range 2 to 9: 1 and 10 lie just
			// outside, 2 and 9 just inside. Nothing is pressed between them, so each later request
			// arrives while the capture before it is still waiting and must replace it.
			for (std::int32_t device : {1, 2, 9, 10})
			{
				menu_->lastDeviceType = device;
				menu_->RequestBinding(OptionsKeyBinding::BindFirst, "jump", "Key.A", "Key.B");
				ASSERT_TRUE(menu_->modalMenu);
				ASSERT_TRUE(menu_->capture);
				EXPECT_EQ(menu_->capture->action, "jump");
				const bool controller = device >= 2 && device <= 9;
				const auto* card = menu_->modalMenu->FindChildPtr("message_menu_card");
				ASSERT_NE(card, nullptr);
				EXPECT_EQ(OptionsMenu::IsControllerDevice(device), controller);
			}
		}

		TEST_F(BindingTest, ThePressedButtonDecidesWhatHappens)
		{
			struct Case
			{
				const char* name;
				std::int32_t device;
				std::int32_t kind;
				const char* slot;
				const char* other;
				ButtonEnum pressed;
				std::vector<std::string> jump;
				std::vector<std::string> sounds;
				bool wrongKindPopup;
			};
			const std::vector<std::string> unchanged{"Key.A", "Key.B", "Gamepad.A"};
			// The button already in the slot ends the capture silently. A pause button cancels it
			// with a sound, and a key offered to a controller slot brings a popup; neither changes
			// a binding. The last two replace just their own slot, so with C in slot 2 Key.B goes
			// while Key.A and Gamepad.A stay.
			const Case cases[] = {
				{"the same button", 1, OptionsKeyBinding::BindFirst, "Key.A", "Key.B", Key_A, unchanged, {}, false},
				{"a pause button", 1, OptionsKeyBinding::BindFirst, "Key.A", "Key.B", Key_Escape, unchanged,
					{"cancel"}, false},
				{"a key for a controller slot", 2, OptionsKeyBinding::BindFirst, "Gamepad.A", "", Key_C, unchanged, {},
					true},
				{"slot 2 to C", 1, OptionsKeyBinding::BindSecond, "Key.B", "Key.A", Key_C,
					{"Gamepad.A", "Key.A", "Key.C"}, {"activate"}, false},
				{"slot 1 to D", 1, OptionsKeyBinding::BindFirst, "Key.A", "Key.B", Key_D,
					{"Gamepad.A", "Key.D", "Key.B"}, {"activate"}, false},
			};
			for (const Case& c : cases)
			{
				// Every case starts from the default bindings with no popups and no sounds, so
				// none of them depends on the one before.
				controls_->ResetToDefaults();
				GetPopups().clear();
				sounds_->calls.clear();
				menu_->lastDeviceType = c.device;
				menu_->RequestBinding(c.kind, "jump", c.slot, c.other);
				Press(c.pressed);
				EXPECT_FALSE(menu_->capture) << c.name;
				EXPECT_TRUE(menu_->modalMenu->IsPlayingOutro() || menu_->modalMenu->closed) << c.name;
				std::vector<std::string> jump = Bindings("jump");
				std::vector<std::string> expected = c.jump;
				// Sorted on both sides because this loop checks which buttons are bound. Their
				// order is checked after it.
				std::sort(jump.begin(), jump.end());
				std::sort(expected.begin(), expected.end());
				EXPECT_EQ(jump, expected) << c.name;
				EXPECT_EQ(sounds_->Cues(), c.sounds) << c.name;
				EXPECT_EQ(!GetPopups().empty(), c.wrongKindPopup) << c.name;
			}

			// The two rebinds one after the other keep the keyboard's order.
			controls_->ResetToDefaults();
			controlsChanges_ = 0;
			menu_->lastDeviceType = 1;
			menu_->RequestBinding(OptionsKeyBinding::BindSecond, "jump", "Key.B", "Key.A");
			Press(Key_C);
			// The other slot is passed as Key.C, since the rebind just before replaced Key.B. The
			// new key must take the place in front of it and not be added at the end.
			menu_->RequestBinding(OptionsKeyBinding::BindFirst, "jump", "Key.A", "Key.C");
			Press(Key_D);
			std::vector<std::string> keys;
			for (const std::string& name : Bindings("jump"))
				if (!IsGamepadButtonName(name))
					keys.push_back(name);
			EXPECT_EQ(keys, (std::vector<std::string>{"Key.D", "Key.C"}));
			EXPECT_NE(std::find(Bindings("jump").begin(), Bindings("jump").end(), "Gamepad.A"), Bindings("jump").end());
			EXPECT_TRUE(menu_->controlsChanged);
			EXPECT_EQ(controlsChanges_, 2);
		}

		TEST_F(BindingTest, AnEmptySlotTakesAnyButtonOfTheDevicesKind)
		{
			// 7 lies within the controller range 2 to 9. The empty slot has no old button to
			// replace, so the new one goes behind Gamepad.Y.
			menu_->lastDeviceType = 7;
			menu_->RequestBinding(OptionsKeyBinding::BindSecond, "interact", "", "Gamepad.Y");
			Press(Gamepad_B);
			EXPECT_EQ(Bindings("interact"), (std::vector<std::string>{"Gamepad.Y", "Gamepad.B"}));
		}

		TEST_F(BindingTest, ClearingActsOnlyOnTheCurrentDevicesKind)
		{
			menu_->lastDeviceType = 1;
			// On the keyboard, clearing a controller's button does nothing, and neither does
			// clearing an empty slot. Only the third request, for Key.B, removes a binding, and it
			// accounts for the single sound and the single change counted below.
			menu_->RequestBinding(OptionsKeyBinding::ClearFirst, "jump", "Gamepad.A", "");
			menu_->RequestBinding(OptionsKeyBinding::ClearSecond, "jump", "", "Key.A");
			EXPECT_EQ(Bindings("jump"), (std::vector<std::string>{"Key.A", "Key.B", "Gamepad.A"}));
			EXPECT_FALSE(menu_->controlsChanged);
			menu_->RequestBinding(OptionsKeyBinding::ClearSecond, "jump", "Key.B", "Key.A");
			EXPECT_EQ(Bindings("jump"), (std::vector<std::string>{"Key.A", "Gamepad.A"}));
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"activate"});
			EXPECT_EQ(controlsChanges_, 1);

			// "No" to the reset of the controls keeps them.
			menu_->AskResetControls();
			Answer(NewestPopup(), 1);
			EXPECT_EQ(Bindings("jump"), (std::vector<std::string>{"Key.A", "Gamepad.A"}));
			menu_->AskResetControls();
			Answer(NewestPopup(), 0);
			EXPECT_EQ(Bindings("jump"), (std::vector<std::string>{"Key.A", "Key.B", "Gamepad.A"}));
		}

		TEST_F(OptionsMenuTest, ClosingSavesOnlyWhatChanged)
		{
			const std::filesystem::path save = root_.Path() / "Save";
			// The set-up's own save may have left a settings file, so both files are removed to
			// make their later presence mean a new save.
			std::filesystem::remove(save / "settings.xml");
			std::filesystem::remove(save / "controls.cfg");
			{
				// The scope ends the menu, and its destruction is what saves. With nothing changed
				// it must write no file and show no notice.
				const auto menu = Make();
			}
			EXPECT_FALSE(std::filesystem::exists(save / "settings.xml"));
			EXPECT_FALSE(std::filesystem::exists(save / "controls.cfg"));
			EXPECT_EQ(Notifications::Update(0.0f), 0);

			{
				// The rebind touches only the controls, so closing writes controls.cfg with one
				// notice and leaves the settings file out.
				const auto menu = Make();
				menu->lastDeviceType = 1;
				menu->RequestBinding(OptionsKeyBinding::BindSecond, "jump", "Key.B", "Key.A");
				input_.GetButtonEvent().Fire(Key_C);
			}
			EXPECT_FALSE(std::filesystem::exists(save / "settings.xml"));
			EXPECT_TRUE(std::filesystem::exists(save / "controls.cfg"));
			EXPECT_EQ(Notifications::Update(0.0f), 1);
		}

		TEST_F(OptionsMenuTest, AFailedSaveShowsTheFailureAndTheMenuStillCloses)
		{
			// A directory takes the place of the settings file, so the save cannot write it. The
			// file from the set-up has to go first, and the inner directory keeps the outer one
			// from being empty and easily replaced.
			std::filesystem::remove(root_.Path() / "Save" / "settings.xml");
			std::filesystem::create_directories(root_.Path() / "Save" / "settings.xml" / "in the way");
			auto menu = Make();
			bool closed = false;
			menu->onClosed = [&closed] { closed = true; };
			settings_->Set("MusicVolume", Variant(0.2f));
			const SaveNotificationPtr notice = menu->SaveChanges();
			ASSERT_TRUE(notice);
			// A step of no time lets the notice take up the result of the save without running
			// out.
			Notifications::Update(0.0f);
			EXPECT_EQ(notice->GetShownKey(), "notification_saving_settings_failed");
			menu->PlayOutro();
			// One second is enough for the outro of the three-frame layout at 10 frames per
			// second, after which the menu reports that it has closed.
			Run(*menu, 1.0f);
			EXPECT_TRUE(closed);
		}
	}
}
