#pragma once

#include "MenuTestSupport.h"

#include "Framework/Code/Common/Graphics/FontFixture.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek::test
{
	// The menu fixture with what text widgets need: the languages "en" and
	// "de" of the test's own lines (en current), the fonts "small" (glyphs
	// " " to "z", advance 12, lines 24 apart) and "big" (" " to "~") in the
	// components' font set, each with a page texture so that their glyphs
	// draw into a recording batch.
	class WidgetFixture : public MenuFixture
	{
	protected:
		void SetUp() override
		{
			MenuFixture::SetUp();
			Thread::Init();
			WorkQueues::Create();
			root_.Write("Bundle/Fonts/small.fnt", TestFontBytes(' ', 'z'));
			root_.Write("Bundle/Fonts/big.fnt", TestFontBytes(' ', '~'));
			root_.Write("Bundle/Language/en.csv", EnglishLines);
			root_.Write("Bundle/Language/de.csv", GermanLines);
			Mount();

			RegisterFontAsset(cache_);
			fonts_.AddFont("small", cache_);
			fonts_.AddFont("big", cache_);
			for (const char* name : {"small", "big"})
				fonts_.GetFont(name)->page = Texture(MakeTestPhysicalTexture(1, {1024.0f, 64.0f}));
			components_->fonts = &fonts_;

			localization_ = std::make_unique<LocalizationHandler>(languages_);
			localization_->folder = "Language";
			ASSERT_TRUE(LoadLanguage("en"));
			LocalizationHandler::SetInstance(localization_.get());
			log_.Sink().Clear();
		}

		void TearDown() override
		{
			LocalizationHandler::SetInstance(nullptr);
			localization_.reset();
			WorkQueues::Destroy();
			MenuFixture::TearDown();
		}

		void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

		bool LoadLanguage(const std::string& name)
		{
			return localization_->LoadLanguage(name, {}, *WorkQueues::GetMainThreadQueue());
		}

		// A draw context over the batch on view 0.
		static DrawContext Context(RecordingTextureBatch& batch)
		{
			DrawContext context;
			context.quadBatch = &batch;
			return context;
		}

		static UpdateContext Step(float seconds) { return UpdateContext{seconds, 0.0}; }

		static MenuProperties Properties(std::initializer_list<std::pair<const char*, const char*>> entries)
		{
			MenuProperties properties;
			for (const auto& [key, value] : entries)
				properties.Set(key, Variant(value));
			return properties;
		}

		static constexpr const char* EnglishLines =
			"found\tfound %1% gems\n"
			"plain\tno placeholders\n"
			"broken\tall done 100%\n"
			"swap\tno format here\n"
			"value\tvalue %1%\n"
			"unassigned\tnot set\n";
		static constexpr const char* GermanLines =
			"found\tgefunden %1%\n"
			"plain\tohne\n"
			"broken\tkaputt\n"
			"swap\tjetzt %1% mit\n"
			"value\twert %1% !\n"
			"unassigned\tfrei\n";

		DefinitionTable<LanguageDefinition> languages_{
			"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
		std::unique_ptr<LocalizationHandler> localization_;
		FontSet fonts_;
	};
}
