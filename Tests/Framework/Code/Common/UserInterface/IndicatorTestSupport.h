#pragma once

#include "WidgetTestSupport.h"

#include "Common/UserInterface/Indicator.h"

#include "Support/FakeInputHandler.h"

#include <gtest/gtest.h>

#include <string>

namespace vek::test
{
	// The widget fixture with an input handler whose "controls" context the
	// test binds, the key-cap font "debug_small" (the glyphs of "small"), and
	// button sprite sets the test writes into its bundle.
	class IndicatorFixture : public WidgetFixture
	{
	protected:
		void SetUp() override
		{
			WidgetFixture::SetUp();
			root_.Write("Bundle/Fonts/debug_small.fnt", TestFontBytes(' ', 'z'));
			Mount();
			fonts_.AddFont("debug_small", cache_);
			fonts_.GetFont("debug_small")->page = Texture(MakeTestPhysicalTexture(1, {1024.0f, 64.0f}));
			components_->inputHandler = &input_;
			Indicator::ForgetButtonSpriteSets();
			log_.Sink().Clear();
		}

		void TearDown() override
		{
			Indicator::ForgetButtonSpriteSets();
			WidgetFixture::TearDown();
		}

		// A button set of the flavor table's folder with a plain sprite of each
		// name, mounted at once.
		void WriteButtonSet(const std::string& folder, std::initializer_list<const char*> sprites)
		{
			std::string definitions;
			for (const char* sprite : sprites)
				definitions += std::string("<Definition Name=\"") + sprite + "\" FrameCount=\"1\"/>";
			WriteSpriteSet(root_, "Bundle/" + folder, SpriteSetXml(definitions));
			Mount();
		}

		// The sprite's name, or the cap's text, of each glyph in order.
		static std::vector<std::string> Glyphs(const Indicator& indicator)
		{
			std::vector<std::string> names;
			for (const IndicatorPart& part : indicator.parts)
			{
				if (part.sprite)
					names.push_back(part.sprite->GetName());
				else if (part.textLayout)
					names.push_back("cap:" + part.textLayout->text);
				else
					names.push_back("?");
			}
			return names;
		}

		FakeInputHandler input_;
	};
}
