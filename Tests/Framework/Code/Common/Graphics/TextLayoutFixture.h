#pragma once

#include "Common/Definitions/TextFormatDefinition.h"
#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/IIndicator.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// A font whose metrics a reader can add up: every printable ASCII glyph is
	// 8 by 16 page pixels, 1 right of the pen and 2 below the line top, and
	// advances 10; the space and the no-break space are empty and advance 6;
	// "A" then "V" kerns by -2. Lines are 20 apart, glyphs reach 18 down.
	// Missing characters draw "?".
	inline void MakeLayoutTestFont(Font& font, float advance = 10.0f, std::int32_t lineHeight = 20)
	{
		FontFileData data;
		data.lineHeight = lineHeight;
		data.defaultCode = '?';
		data.glyphs.push_back(FontGlyph{' ', 0, 0, 0, 0, 0, 0, 6});
		for (std::uint32_t code = '!'; code <= '~'; ++code)
			data.glyphs.push_back(FontGlyph{code, static_cast<float>(code), 0, 8, 16, 1, 2, advance});
		data.glyphs.push_back(FontGlyph{0xA0, 0, 0, 0, 0, 0, 0, 6});
		data.kerning.push_back(FontKerningPair{FontKerningKey('A', 'V'), -2.0f});
		ApplyFontFileData(data, "Fonts/layout_test.fnt", font);
		font.page = Texture(MakeTestPhysicalTexture(1, {256.0f, 256.0f}));
	}

	// An indicator of a fixed size that records what text does to it.
	class RecordingIndicator : public IIndicator
	{
	public:
		explicit RecordingIndicator(fpRect bounds) : bounds_(bounds) {}
		void DrawGlyphs(ITextureBatch&, float scale) override { drawnScales.push_back(scale); }
		fpRect GetGlyphBounds() const override { return bounds_; }
		void SetPosition(fpVector2 position) override { this->position = position; }
		void SetColor(Color32 colour) override { this->colour = colour; }

		fpVector2 position;
		Color32 colour;
		std::vector<float> drawnScales;

	private:
		fpRect bounds_;
	};

	// The text formats and items of the layout tests, read into the program's
	// tables once per process from a bundle in the folder (which stays
	// mounted until the next FileHandler::Initialize):
	//     red    colour 1,0,0,1            plain  no colour, scale 1
	//     wide   scale 1.25                big    the font "big"
	//     fade   fade intro                shaky  shakes (amplitude 0.5)
	//     coin   the image "Textures/coin"; gem "Textures/gem", tintable, scale 0.5
	// Items only answer with a texture handler, which the GL tests build.
	inline void LoadLayoutDefinitions(TempFolder& folder)
	{
		auto& formats = DefinitionTable<TextFormatDefinition>::Instance();
		if (formats.Find(InternString("red")) == nullptr)
		{
			folder.Write("Bundle/Definitions/textformats.xml", R"(<TextFormatDefinitions>
				<TextFormat Name="red"><Color>1;0;0;1</Color></TextFormat>
				<TextFormat Name="plain"/>
				<TextFormat Name="wide"><Scale>1.25</Scale></TextFormat>
				<TextFormat Name="big"><Font>big</Font></TextFormat>
				<TextFormat Name="fade"><IntroAnimation>fade</IntroAnimation></TextFormat>
				<TextFormat Name="shaky"><Shake Amplitude="0.5" Frequency="3"/></TextFormat>
				</TextFormatDefinitions>)");
			folder.Write("Bundle/Definitions/textitems.xml", R"(<TextItemDefinitions>
				<TextItem Name="coin"><Image>Textures/coin</Image></TextItem>
				<TextItem Name="gem"><Image>Textures/gem</Image><Tintable>1</Tintable><Scale>0.5</Scale></TextItem>
				</TextItemDefinitions>)");
			FileHandler::Initialize(folder.String() + "/Bundle", folder.String() + "/Save");
			formats.ParseFile("Definitions/textformats.xml");
			DefinitionTable<TextItemDefinition>::Instance().ParseFile("Definitions/textitems.xml");
		}
	}

	// Layout over the test font and "big" (advance 20, lines 40 apart), with
	// the layout definitions loaded and the process-wide values and hooks put
	// back after each test.
	class TextLayoutTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			MakeLayoutTestFont(font_);
			MakeLayoutTestFont(big_, 20.0f, 40);
			LoadLayoutDefinitions(definitions_);
			log_.Sink().Clear();
		}

		void TearDown() override
		{
			FontLayout::ResolveFont = nullptr;
			FontLayout::CreateIndicator = nullptr;
			PixelSnapSize = 0.0f;
			RunningTime = 0.0f;
		}

		static const TextFormatDefinition* Format(const char* name)
		{
			return DefinitionTable<TextFormatDefinition>::Instance().Find(InternString(name));
		}

		// Installs the font hook with "big" and the indicator hook with the
		// indicators given, by name; other names are unknown.
		void InstallHooks(std::map<std::string, fpRect> indicators = {})
		{
			FontLayout::ResolveFont = [this](const std::string& name) -> const Font* {
				return name == "big" ? &big_ : nullptr;
			};
			FontLayout::CreateIndicator = [this, indicators](const std::string& name,
											  std::int32_t height) -> std::shared_ptr<IIndicator> {
				requestedHeights_.push_back(height);
				const auto found = indicators.find(name);
				if (found == indicators.end())
					return nullptr;
				auto indicator = std::make_shared<RecordingIndicator>(found->second);
				made_.push_back(indicator);
				return indicator;
			};
		}

		// What each line shows, by line index: glyphs as their characters,
		// images as '#', indicators as '@'.
		static std::vector<std::string> Lines(const FontLayout& layout)
		{
			std::vector<std::string> lines;
			for (const GlyphEntry& entry : layout.entries)
			{
				if (entry.line < 0)
					continue;
				if (lines.size() <= static_cast<std::size_t>(entry.line))
					lines.resize(entry.line + 1);
				lines[entry.line] += entry.glyph ? static_cast<char>(entry.glyph->code < 128 ? entry.glyph->code : '~')
												 : entry.indicator ? '@' : '#';
			}
			return lines;
		}

		static std::string Placed(const FontLayout& layout)
		{
			std::string all;
			for (const std::string& line : Lines(layout))
				all += line;
			return all;
		}

		LogCapture log_;
		TempFolder definitions_;
		Font font_;
		Font big_;
		std::vector<std::int32_t> requestedHeights_;
		std::vector<std::shared_ptr<RecordingIndicator>> made_;
	};
}
