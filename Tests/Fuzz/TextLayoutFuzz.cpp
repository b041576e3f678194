// libFuzzer entry point for the text layout: every input is a text shown in
// the game (language files are outside data), laid out by each layout call
// in a box the first two bytes choose, then fitted and drawn. A crash, an
// overread, undefined behaviour or a hang is a find; markup the layout
// rejects with a message is not.

#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/IIndicator.h"
#include "Common/Graphics/ITextureBatch.h"

#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
	class FixedIndicator : public vek::IIndicator
	{
	public:
		void DrawGlyphs(vek::ITextureBatch&, float) override {}
		vek::fpRect GetGlyphBounds() const override { return {0.0f, 0.0f, 30.0f, 12.0f}; }
		void SetPosition(vek::fpVector2) override {}
		void SetColor(vek::Color32) override {}
	};

	// Printable ASCII and Latin-1, 10 wide, with one kerning pair; missing
	// characters draw "?".
	const vek::Font& TestFont()
	{
		static const vek::Font* font = [] {
			auto* made = new vek::Font;
			vek::FontFileData data;
			data.lineHeight = 20;
			data.defaultCode = '?';
			for (std::uint32_t code = ' '; code <= 0xFF; ++code)
				if (code < 0x7F || code >= 0xA0)
					data.glyphs.push_back({code, 0, 0, code == ' ' ? 0.0f : 8.0f, 16, 1, 2, 10});
			data.kerning.push_back({vek::FontKerningKey('A', 'V'), -2.0f});
			vek::ApplyFontFileData(data, "Fonts/fuzz.fnt", *made);
			return made;
		}();
		return *font;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	if (size < 2)
		return 0;
	// Indicators whose name begins with "a" exist.
	vek::FontLayout::CreateIndicator = [](const std::string& name, std::int32_t) -> std::shared_ptr<vek::IIndicator> {
		if (!name.empty() && name[0] == 'a')
			return std::make_shared<FixedIndicator>();
		return nullptr;
	};
	const vek::fpRect box{0.0f, 0.0f, static_cast<float>(data[0] % 128), static_cast<float>(data[1] % 128)};
	const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
	const vek::Font& font = TestFont();

	vek::FontLayoutPtr layout;
	std::string continuation = "...";
	std::string error;
	vek::FontLayout::Layout(nullptr, font, layout, text, box, data[0] % 9, data[1] % 3, &continuation, &error);
	// A pager shows the rest page by page; the pages must end.
	for (int page = 0; page < 64 && !continuation.empty(); ++page)
	{
		const std::string rest = continuation;
		continuation = "...";
		vek::FontLayout::Layout(nullptr, font, layout, rest, {0, 0, 200, 60}, 8, 0, &continuation, &error);
	}
	vek::FontLayout::LayoutSingleLine(nullptr, font, layout, text, box, data[1] % 9, 0, &continuation, &error);
	vek::FontLayout::LayoutUnwrapped(nullptr, font, layout, text, box, data[0] % 9);
	vek::FontLayout::LayoutCharacterWrapped(nullptr, font, layout, text, box, true);
	vek::FontLayout::LayoutToFit(box, layout, 1.0f, 0.5f, 3, nullptr, font, text, 0, 1, &error);
	vek::NullTextureBatch batch;
	vek::FontLayout::AdvanceIntro(*layout, 0.1f);
	vek::FontLayout::Draw(*layout, batch, vek::Color32::White(), vek::fpMatrix4::Identity());
	vek::FontLayout::GetEndPoint(*layout);
	std::vector<const vek::TextFormatDefinition*> formats;
	vek::CollectTextFormats(text.data(), text.size(), formats);
	vek::FontLayout::CreateIndicator = nullptr;
	return 0;
}
