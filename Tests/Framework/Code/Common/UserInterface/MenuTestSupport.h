#pragma once

#include "Framework/Code/Common/Graphics/SpriteTestSupport.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/System/SystemComponents.h"
#include "Common/System/SystemEvents.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/Menu.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuTools.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// A definition "box" whose bounds outline is 100 by 50 from its origin:
	// the look of the test widgets.
	inline constexpr const char* BoxDefinition = R"(
		<Definition Name="box" FrameCount="1">
			<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 50 0 50</Points></Shape>
		</Definition>)";

	// A selectable widget that counts what reaches it and, when told, takes
	// the input it is offered.
	class RecordingItem : public MenuItem
	{
	public:
		RecordingItem(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite)
			: MenuItem(components, parent, properties, sprite, 0)
		{
			text = properties.GetString("text");
		}
		RecordingItem(const fpRect& rect, MenuComponents& components) : MenuItem(rect, components) {}

		bool HandleInput(UserInput& input) override
		{
			if (hidden)
				return false;
			++inputs;
			return takesInput || MenuItem::HandleInput(input);
		}
		void Update(UpdateContext& context) override
		{
			if (!hidden)
				++updates;
			MenuItem::Update(context);
		}
		void Draw(DrawContext& context) override
		{
			if (!hidden && !clipped)
				++draws;
			MenuItem::Draw(context);
		}
		void OnSelected() override { events.push_back("select " + name); }
		void OnDeselected() override { events.push_back("deselect " + name); }
		void Activate() override { ++activations; }

		// Shared by every item of a test, in order.
		inline static std::vector<std::string> events;
		std::string text;
		bool takesInput = false;
		int inputs = 0;
		int updates = 0;
		int draws = 0;
		int activations = 0;
	};

	// Widget types the tests register under the built-in names.
	class TestButton : public RecordingItem
	{
	public:
		using RecordingItem::RecordingItem;
	};
	class TestLabel : public RecordingItem
	{
	public:
		using RecordingItem::RecordingItem;
	};
	class TestButtonList : public RecordingItem
	{
	public:
		using RecordingItem::RecordingItem;
	};

	// Sprite sets in a bundle of the test's own, a 1280 × 720 view, the two
	// screen settings, the system events, a recording sound player and the
	// test widget types.
	class MenuFixture : public SpriteFixture
	{
	protected:
		void SetUp() override
		{
			SpriteFixture::SetUp();
			savedViewports_ = GetViewports();
			ResetViewports();
			SetView(1280, 720);

			settings_ = new SettingsHandler;
			SettingsHandler::SetInstance(settings_);
			settings_->Register("Screen.SafeAreaScale", "", Variant(0.0f), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			settings_->Register("Screen.CustomScale", "", Variant(1.0f), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			events_ = new SystemEvents;
			SystemEvents::SetInstance(events_);

			SystemComponents system;
			system.assetHandler = &cache_;
			system.soundPlayer = sounds_;
			components_ = std::make_unique<MenuComponents>(system, MenuSounds{});

			auto& factories = MenuTools::WidgetFactories();
			savedFactories_ = factories;
			factories["button"] = MenuTools::MakeFactory<TestButton>();
			factories["label"] = MenuTools::MakeFactory<TestLabel>();
			factories["buttonlist"] = MenuTools::MakeFactory<TestButtonList>();
			RecordingItem::events.clear();
		}

		void TearDown() override
		{
			if (localization_)
			{
				LocalizationHandler::SetInstance(nullptr);
				localization_.reset();
			}
			MenuTools::WidgetFactories() = savedFactories_;
			Menu::setProjection = nullptr;
			SystemEvents::SetInstance(nullptr);
			delete events_;
			SettingsHandler::SetInstance(nullptr);
			delete settings_;
			GetViewports() = savedViewports_;
		}

		// The lines of the language "en" in the test's bundle become current.
		// The load needs the queues; the menus must find none, so that their
		// jobs run at once.
		void UseLines(const std::string& lines)
		{
			root_.Write("Bundle/Language/en.csv", lines);
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			Thread::Init();
			WorkQueues::Create();
			localization_ = std::make_unique<LocalizationHandler>(languages_);
			localization_->folder = "Language";
			EXPECT_TRUE(localization_->LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue()));
			WorkQueues::Destroy();
			LocalizationHandler::SetInstance(localization_.get());
		}

		// View 0 of that pixel size over a 1280 × 720 canvas, scale 1 when the
		// sizes agree.
		static void SetView(std::int32_t width, std::int32_t height)
		{
			Viewport& view = GetViewports().at(0);
			view = Viewport{};
			view.windowWidth = view.pixelWidth = width;
			view.windowHeight = view.pixelHeight = height;
			view.virtualSize = fpVector2{1280.0f, 720.0f};
			view.marginScale = view.fillScale = 1.0f;
			view.marginRect = view.fillRect = fpRect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
		}

		// A menu of the set written from the definitions (folder Menus/Test).
		std::shared_ptr<Menu> MakeMenu(const std::string& definitions, const std::string& spriteName = "menu")
		{
			Manager(definitions, "FrameRate=\"10\"", "Menus/Test");
			return std::make_shared<Menu>(*components_, "Menus/Test", spriteName);
		}

		// A button of the rectangle appended to the item.
		std::shared_ptr<RecordingItem> AddButton(MenuItem& parent, const std::string& itemName, const fpRect& rect)
		{
			auto button = std::make_shared<RecordingItem>(rect, *components_);
			button->name = itemName;
			parent.AddChild(button);
			return button;
		}

		// One update's input with the actions pressed (and so repeated).
		static UserInput Pressed(std::initializer_list<const char*> actions)
		{
			UserInput input;
			for (const char* action : actions)
				InputHandler::FindOrAddAction(input, action).flags |= ActionDown | ActionPressed | ActionRepeated;
			return input;
		}

		SettingsHandler* settings_ = nullptr;
		SystemEvents* events_ = nullptr;
		std::shared_ptr<RecordingSoundPlayer> sounds_ = std::make_shared<RecordingSoundPlayer>();
		std::unique_ptr<MenuComponents> components_;
		DefinitionTable<LanguageDefinition> languages_{
			"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
		std::unique_ptr<LocalizationHandler> localization_;

	private:
		std::vector<Viewport> savedViewports_;
		std::unordered_map<std::string, MenuTools::WidgetFactory> savedFactories_;
	};
}
