/*
 * Gives the front end's tests one shared set-up: small sprite sets written to a temporary bundle,
 * real widgets made through the factories, and a system whose pointers lead to the fixture's own
 * objects. A test builds a screen from these, drives it with Run or ChooseSlot and reads what the
 * screen asked for in the recorded requests. The sets must be on disk and the file handler started
 * before a screen is built. The menu definition table outlives the single test, so a field changed
 * there has to be put back.
 */
#pragma once

#include "Framework/Code/Common/UserInterface/MenuTestSupport.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/System/Core/SystemStates.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/SaveSlots/GameSession.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/State/Persistent.h"
#include "Menus/IndicatorBar.h"
#include "Menus/ProfileMenu.h"
#include "Menus/ProfileScrollArea.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/ArchiveBytes.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// The front end's sprite sets in small (a 1280 × 720 canvas, 10 frames a
	// second), the real button, label, prompt bar and profile list widgets, a default menu definition
	// with the exit button and no cutscene, a game session over the test's
	// own save folder and a sink that records the requests.
	class FrontEndFixture : public MenuFixture
	{
	protected:
		// The program's menu table keeps what it reads: it is read once, and
		// each test sets the default record's fields it relies on.
		static void SetUpTestSuite()
		{
			// A static local runs its initialiser once in the program, while the test framework
			// calls this function for each suite built on the fixture. The expected empty list
			// means that the text was read without problems.
			static const bool loaded = [] {
				EXPECT_EQ(LoadTableFromText(DefinitionTable<MenuDefinition>::Instance(),
							  "<MenuDefinitions><MenuDefinition Name=\"default\"/></MenuDefinitions>"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		// Gives write access to the one default record that all tests of the program share. SetUp
		// sets only the two main menu fields again, so a test that changes another field must
		// restore it in its own TearDown, as the indicator bar's tests do.
		static MenuDefinition& MenuDefaults()
		{
			return const_cast<MenuDefinition&>(DefinitionTable<MenuDefinition>::Instance().GetDefault());
		}

		void SetUp() override
		{
			// The base comes first, because the lines below use what it holds, such as the
			// settings, the asset cache and the sounds.
			MenuFixture::SetUp();
			auto& factories = MenuTools::WidgetFactories();
			// These keys match the part of the instance names before the first underscore, so
			// "button_twitter" goes with "button" and "indicatorbar_bot" with "indicatorbar".
			factories["button"] = MenuTools::MakeFactory<Button>();
			factories["label"] = MenuTools::MakeFactory<Label>();
			factories["indicatorbar"] = MenuTools::MakeFactory<IndicatorBar>();
			factories["profilescrollarea"] = MenuTools::MakeFactory<ProfileScrollArea>();
			settings_->Register("Session.CurrentProfile", "", Variant(0), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			for (const char* name : {"Menus.EndGame", "Game.SkipIntroCutscene"})
				settings_->Register(name, "", Variant(false), SettingsHandler::Temporary, SettingsHandler::Internal);

			WriteSets();
			// Both fields are set for every test, since an earlier one may have left other values
			// in the shared record.
			MenuDefaults().mainMenuExit = true;
			MenuDefaults().mainMenuCutscene = mapped_const_string_ref();
			system_.assetHandler = &cache_;
			system_.soundPlayer = sounds_;
			system_.gameSession = &session_;
			// The sink keeps only the kind and the state of a request and answers 0; no state
			// change follows, so a screen can go on asking and each request is counted. It
			// captures the fixture and must not be called after the fixture is gone.
			sink_ = [this](const SystemRequest& request) {
				requests_.push_back({request.kind, request.stateId});
				return 0;
			};
			// Comes last, so that messages from the set-up itself do not count in a test's checks
			// of the log.
			log_.Sink().Clear();
		}

		void TearDown() override
		{
			// Popups still open go before the base takes down what they were built on, and none
			// reaches the next test.
			GetPopups().clear();
			MenuFixture::TearDown();
		}

		// The front end's sets, written into the test's bundle.
		void WriteSets()
		{
			// The menus have three frames at 10 a second, one each for intro, idle and outro, so a
			// tenth of a second passes the intro. LastFrame 2 keeps an instance through all three.
			// The places fit the 1280 × 720 canvas: the profile list is 600 wide at X 340, which
			// leaves 340 on either side, and the bar is 60 high at Y 660, which ends at 720. A
			// name changed here must change in the tests too, for some check that a missing
			// instance gives a null button.
			Manager(R"(
				<Definition Name="button_big" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>-50 -20 50 -20 50 20 -50 20</Points></Shape>
				</Definition>
				<Definition Name="menu_main" FrameCount="3">
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>
				<Definition Name="slot_icon" FrameCount="4">
					<Label Frame="0" Name="save_empty"/><Label Frame="1" Name="save_1"/>
					<Label Frame="2" Name="save_2"/><Label Frame="3" Name="save_3"/>
				</Definition>
				<Definition Name="profile_slot" FrameCount="1">
					<Instance Name="label_header" Definition="button_big"><Keyframe/></Instance>
					<Instance Name="label_time" Definition="button_big"><Keyframe/></Instance>
					<Instance Name="label_money__text$menu_profile_money" Definition="button_big"><Keyframe/></Instance>
					<Instance Name="label_cogs__text$menu_profile_cogs" Definition="button_big"><Keyframe/></Instance>
					<Instance Name="label_artifacts__text$menu_profile_artifacts" Definition="button_big"><Keyframe/></Instance>
					<Instance Name="profile_icon" Definition="slot_icon"><Keyframe/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 400 0 400 100 0 100</Points></Shape>
				</Definition>
				<Definition Name="area" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 600 0 600 400 0 400</Points></Shape>
				</Definition>
				<Definition Name="bar" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 1280 0 1280 60 0 60</Points></Shape>
				</Definition>
				<Definition Name="menu_profile" FrameCount="3">
					<Instance Name="profilescrollarea_profiles" Definition="area" X="340" Y="100" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="indicatorbar_bot" Definition="bar" Y="660" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>
				<Definition Name="menu_extras" FrameCount="3">
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>
				<Definition Name="standalone_indicatorbar" FrameCount="1">
					<Instance Name="indicatorbar_main" Definition="bar" Y="660"><Keyframe/></Instance>
				</Definition>
				<Definition Name="menu_contact" FrameCount="3">
					<Instance Name="button_twitter" Definition="button_big" X="640" Y="100" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="button_facebook" Definition="button_big" X="640" Y="200" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="button_website" Definition="button_big" X="640" Y="300" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="button_email" Definition="button_big" X="640" Y="400" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="indicatorbar_bot" Definition="bar" Y="660" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>
				<Definition Name="column" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 600 0 600 720 0 720</Points></Shape>
				</Definition>
				<Definition Name="menu_credits" FrameCount="3">
					<Instance Name="label_credits" Definition="column" X="340" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>
				<Definition Name="ranking_bronze" FrameCount="1"/>
				<Definition Name="ranking_silver" FrameCount="1"/>
				<Definition Name="ranking_gold" FrameCount="1"/>
				<Definition Name="menu_ranking" FrameCount="3">
					<Instance Name="label_playtime_value" Definition="button_big" X="600" Y="100" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_deaths_value" Definition="button_big" X="600" Y="200" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_networth_value" Definition="button_big" X="600" Y="300" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_secrets_value" Definition="button_big" X="600" Y="400" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="panel_playtime_icon" Definition="button_big" X="300" Y="100" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="panel_deaths_icon" Definition="button_big" X="300" Y="200" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="panel_secrets_icon" Definition="button_big" X="300" Y="400" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="indicatorbar_bot" Definition="bar" Y="660" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/main_menus");
			// The box definition goes in front because the definitions after it place "box", and
			// each set that needs it brings its own copy. The card's two descriptions share one
			// place, Y 60, as variants for one button and for two.
			Manager(std::string(BoxDefinition) + R"(
				<Definition Name="card" FrameCount="1">
					<Instance Name="label_header" Definition="box"><Keyframe/></Instance>
					<Instance Name="label_desc_onebutton" Definition="box" Y="60"><Keyframe/></Instance>
					<Instance Name="label_desc_twobuttons" Definition="box" Y="60"><Keyframe/></Instance>
				</Definition>
				<Definition Name="message_menu" FrameCount="3">
					<Instance Name="message_menu_card" Definition="card" X="400" Y="200" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>
				<Definition Name="wide" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 600 0 600 48 0 48</Points></Shape>
				</Definition>
				<Definition Name="image_menu" FrameCount="3">
					<Instance Name="dynimage_image" Definition="box" X="100" Y="100" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="label_header" Definition="box" X="300" Y="100" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="complexlabel_desc__font$small" Definition="wide" X="300" Y="200" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="indicatorbar_continue" Definition="wide" X="300" Y="400" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/popups");
			// The single button sits at X 600, and the pair stands 150 to either side of it, at
			// 450 and 750.
			Manager(std::string(BoxDefinition) + R"(
				<Definition Name="message_menu_sub" FrameCount="3">
					<Instance Name="button_ok" Definition="box" X="600" Y="500" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="button_yes" Definition="box" X="450" Y="500" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Instance Name="button_no" Definition="box" X="750" Y="500" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/popups_platform");
			// Four frames at 10 a second make a loop of 0.4 seconds.
			Manager(std::string(BoxDefinition) + R"(
				<Definition Name="loader" FrameCount="4">
					<Instance Name="dot" Definition="box" LastFrame="3"><Keyframe Last="3"/></Instance>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/loader");
			// Twenty frames at 10 a second last two seconds.
			Manager(std::string(BoxDefinition) + R"(
				<Definition Name="logos" FrameCount="20">
					<Instance Name="emblem" Definition="box" LastFrame="19"><Keyframe Last="19"/></Instance>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/logos");
			// The start-up notices: two seconds each, with their text boxes.
			Manager(std::string(BoxDefinition) + R"(
				<Definition Name="gamepad_info" FrameCount="20">
					<Instance Name="picture" Definition="box" LastFrame="19"><Keyframe Last="19"/></Instance>
					<Shape Name="text_area" Kind="3"><Keyframe Last="19" R="128" G="128" B="128"/><Points>-300 0 300 0 300 48 -300 48</Points></Shape>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/gamepad_info");
			// The header box runs from -100 to -76, so it is 24 high and takes one line of the
			// test fonts; the text box runs from -60 to 100 and has room for six lines of 24. The
			// tests of fitting and shrinking texts rest on these sizes.
			Manager(std::string(BoxDefinition) + R"(
				<Definition Name="epilepsy_info" FrameCount="20">
					<Instance Name="picture" Definition="box" LastFrame="19"><Keyframe Last="19"/></Instance>
					<Shape Name="header_area" Kind="3"><Keyframe Last="19"/><Points>-300 -100 300 -100 300 -76 -300 -76</Points></Shape>
					<Shape Name="text_area" Kind="3"><Keyframe Last="19"/><Points>-300 -60 300 -60 300 100 -300 100</Points></Shape>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/epilepsy_info");
			// The options' screen alone, written but not read yet, so that a
			// test may write a fuller one in its place before the first read.
			WriteSpriteSet(root_, "Bundle/Menus/options", SpriteSetXml(R"(
				<Definition Name="menu_options" FrameCount="3">
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>)", "FrameRate=\"10\""));
			// Runs once the sets are written. Tests that add or remove bundle files later, such as
			// those with further fonts or languages, call it again with the same two folders.
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
		}

		// A sound save file holding only the header.
		static std::vector<unsigned char> SaveFileBytes(const PersistentHeader& header)
		{
			OutputArchive out;
			Persistent::WriteHeader(header, out);
			const Bytes body = BytesOf(out);
			// The first nine bytes are four letters, one byte of 1 and four zero bytes that hold
			// the place of the checksum, at offsets 5 to 8. The body starts at offset 9.
			std::vector<unsigned char> file = {'Q', 'M', '2', 'S', 1, 0, 0, 0, 0};
			// Room first: growing the nine-byte header trips GCC 12's bounds
			// warnings at -O3.
			file.reserve(file.size() + body.size());
			file.insert(file.end(), body.begin(), body.end());
			// The checksum covers the body alone, from offset 9 to the end. With a body of 100
			// bytes the file has 109, and the sum is taken over the last 100.
			const auto crc = static_cast<std::uint32_t>(crc32(0L, file.data() + 9, static_cast<uInt>(file.size() - 9)));
			// Copied in the machine's own byte order, over the four zero bytes. This has to follow
			// the sum and the insertion, because an insertion may move the vector's storage.
			std::memcpy(file.data() + 5, &crc, 4);
			return file;
		}

		// The file's bytes in the test's save folder.
		void WriteSaveFile(const std::string& fileName, const std::vector<unsigned char>& bytes)
		{
			const std::filesystem::path path = root_.Path() / "Save" / fileName;
			// Makes the save folder itself and any folder named within the file name, as opening a
			// file for writing creates no folders.
			std::filesystem::create_directories(path.parent_path());
			// Binary mode keeps the bytes as they are, and opening this way empties a file that is
			// already there.
			std::ofstream file(path, std::ios::binary);
			file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
		}

		// The start button's road: once the profile menu is current, the slot
		// is chosen and the menu's next update passes the choice on.
		template<class Front>
		static void ChooseSlot(Front& menus, std::int32_t slot)
		{
			// Twenty updates give the menus time to reach the profile menu.
			Run(menus, 1.0f);
			auto* profiles = dynamic_cast<ProfileMenu*>(menus.currentMenu.get());
			// A failed check leaves only this helper, not the test that called it. The cast gives
			// null when another menu is current.
			ASSERT_NE(profiles, nullptr);
			profiles->ChooseSlot(slot);
			// One single update, enough for the choice to be passed on; a longer run would also
			// play what follows it.
			Run(menus, 0.05f);
		}

		// Steps of the length, each with an empty input first.
		template<class Screen>
		static void Run(Screen& screen, float seconds, float step = 0.05f)
		{
			// The total time stays 0.0 in every update, so a screen that works with the game time
			// needs a helper that moves it on, as the indicator bar's tests have.
			UpdateContext context{step, 0.0};
			// The small margin absorbs the rounding that adds up in t. A run of 0.2 by steps of
			// 0.05 gives four updates, at 0, 0.05, 0.1 and 0.15; without the margin, a sum just
			// under 0.2 would give a fifth. A length of 0 gives none.
			for (float t = 0.0f; t < seconds - 1e-4f; t += step)
				screen.Update(context);
		}

		// A request cut down to what the tests compare. The order of the fields matters, since
		// expectations are written as {kind, state}, for example {1, 2}. The defaulted comparison
		// lets whole lists be compared at once.
		struct Request
		{
			std::int32_t kind;
			std::int32_t state;
			bool operator==(const Request&) const = default;
		};

		// Handed to the screens by address. SetUp fills in some of the pointers, and a test that
		// sets another one to a local object must clear it before that object goes.
		SystemComponents system_;
		GameSession session_;
		SystemRequestSink sink_;
		// In the order of arrival, and it only grows until a test clears it.
		std::vector<Request> requests_;
	};
}
