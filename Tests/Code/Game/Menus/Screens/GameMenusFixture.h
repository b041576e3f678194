/*
 * Sets up the real game menus and tutorial overlay over a small layout and a test world, for
 * suites that drive them through the world's menu handler. The set-up registers the widget
 * factories, reads the layout, builds the world and then the menus, each step using what came
 * before it; the tear-down releases them in the opposite direction. Suites change the layout by
 * overriding one virtual function, and the handler owns the menus that the tests reach by plain
 * pointer.
 */
#pragma once

#include "Framework/Code/Common/UserInterface/MenuTestSupport.h"

#include "Common/Engine/Popup.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/DynamicButtonList.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/ScreenTutorialUI.h"
#include "Menus/IndicatorBar.h"
#include "Support/TestGameWorld.h"

#include <memory>
#include <string>

namespace vek::test
{
	// The game menus over a small "UI/game_menus" of the test's own (every
	// child the menus look for, the system screen's list and labels), the
	// real button, label, list and prompt bar widgets, and a test world with
	// the recording simulators whose menu handler holds the menus and the
	// tutorial overlay.
	class GameMenusFixture : public MenuFixture
	{
	protected:
		// The component types have to be registered and the registration finalized before the test
		// levels are loaded. A suite with a function of this name hides this one and has to call
		// it.
		static void SetUpTestSuite()
		{
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
			TestGameWorld::LoadTestLevels();
		}
		// Takes the registration back, so that the next suite can register the types anew.
		static void TearDownTestSuite() { ECComponentType::ResetRegistration(); }

		// The part of an instance name before the first underscore picks the widget factory, and
		// what follows a double underscore passes a setting, as in buttontemplate$list_button. The
		// menus have two labelled frames, normal and workbench, and each of their children lasts
		// over both, so that it is there in either state. The "box" comes from the definition put
		// in front of this text.
		static constexpr const char* Sets = R"(
			<Definition Name="area" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 800 0 800 400 0 400</Points></Shape>
			</Definition>
			<Definition Name="list_button" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>-100 -20 100 -20 100 20 -100 20</Points></Shape>
			</Definition>
			<Definition Name="game_menus" FrameCount="2">
				<Instance Name="panel_screenarea" Definition="area" X="100" Y="100" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="button_tab_map" Definition="box" X="100" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="button_tab_inventory" Definition="box" X="200" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="button_tab_upgrades" Definition="box" X="300" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="button_tab_collectibles" Definition="box" X="400" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="button_tab_options" Definition="box" X="500" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="button_workbench_tab_tools" Definition="box" X="250" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="button_workbench_tab_cogs" Definition="box" X="350" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="indicator_previous_tab" Definition="box" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="indicator_next_tab" Definition="box" X="600" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="indicatorbar_main" Definition="area" Y="600" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Label Frame="0" Name="normal"/><Label Frame="1" Name="workbench"/>
			</Definition>
			<Definition Name="game_menus_secondary" FrameCount="1">
				<Instance Name="label_information" Definition="box"><Keyframe/></Instance>
				<Instance Name="label_information_sub" Definition="box" Y="60"><Keyframe/></Instance>
				<Instance Name="label_prompt" Definition="box" Y="120"><Keyframe/></Instance>
			</Definition>
			<Definition Name="screen_system" FrameCount="1">
				<Instance Name="buttonlist_buttons__buttontemplate$list_button" Definition="area"><Keyframe/></Instance>
				<Instance Name="label_desc_header" Definition="box" X="500"><Keyframe/></Instance>
				<Instance Name="label_description" Definition="box" X="500" Y="60"><Keyframe/></Instance>
			</Definition>
			<Definition Name="screen_map" FrameCount="1"/>
			<Definition Name="screen_inventory" FrameCount="1"/>
			<Definition Name="screen_tools" FrameCount="1"/>
			<Definition Name="screen_collectibles" FrameCount="1"/>)";

		void SetUp() override
		{
			MenuFixture::SetUp();
			auto& factories = MenuTools::WidgetFactories();
			// In place before the menus are built below, since building them turns the layout's
			// instances into widgets through these factories.
			factories["button"] = MenuTools::MakeFactory<Button>();
			factories["label"] = MenuTools::MakeFactory<Label>();
			factories["buttonlist"] = MenuTools::MakeFactory<DynamicButtonList>();
			factories["indicatorbar"] = MenuTools::MakeFactory<IndicatorBar>();
			factories["scrollarea"] = MenuTools::MakeFactory<ScrollArea>();
			factories["dynimage"] = MenuTools::MakeFactory<DynamicImage>();
			// The layout is asked for here and not in a constructor, so that a derived suite's
			// override is the one called.
			Manager(std::string(BoxDefinition) + Layout(), "FrameRate=\"10\"", "UI/game_menus");
			// Comes before the components, which are given the world and the simulator collection
			// by dereferencing them.
			game.BuildWorld();
			SystemComponents system;
			system.assetHandler = &cache_;
			system.soundPlayer = sounds_;
			components = std::make_shared<GameComponents>(system,
				DefinitionTable<MenuDefinition>::Instance().GetDefault(), *game.world, *game.collection);
			auto madeMenus = std::make_shared<GameMenusUI>(*components);
			auto madeTutorial = std::make_shared<ScreenTutorialUI>(*components);
			// Valid for as long as the handler keeps its share, that is until the tear-down
			// releases the menus.
			menus = madeMenus.get();
			tutorial = madeTutorial.get();
			Handler().Init(*components, madeMenus, madeTutorial);
		}

		// The layout the menus are built from; a suite that leaves a child
		// out gives its own (the cache keeps the set it read first, so a test
		// cannot swap layouts midway).
		virtual std::string Layout() const { return Sets; }

		// Sets without the first occurrence of the text.
		static std::string Without(const std::string& text, const std::string& replacement)
		{
			std::string sets = Sets;
			// The text must occur in the sets, or replace throws out_of_range. Ending it with the
			// closing quote, as in button_tab_map", matches the whole end of the name.
			sets.replace(sets.find(text), text.size(), replacement);
			return sets;
		}

		void TearDown() override
		{
			// Popups go first, then the menus, then the components that the menus were built on.
			// The world is checked because a set-up that failed early may not have built it.
			GetPopups().clear();
			if (game.world)
				game.world->menus.Release();
			components.reset();
			MenuFixture::TearDown();
		}

		MenuHandler& Handler() { return game.world->menus; }

		// Advances the handler alone and not the world. The default of 0.1 s is one frame at the
		// layouts' rate of 10.
		void Step(float seconds = 0.1f)
		{
			UpdateContext context;
			context.timeStep = seconds;
			Handler().Update(context);
		}

		TestGameWorld game;
		std::shared_ptr<GameComponents> components;
		GameMenusUI* menus = nullptr;
		ScreenTutorialUI* tutorial = nullptr;
	};
}
