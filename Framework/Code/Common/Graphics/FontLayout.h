#pragma once

#include "Common/Definitions/TextFormatDefinition.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	class Font;
	class IIndicator;
	class ITextureBatch;
	class TextureHandler;
	struct FontGlyph;

	// The markup state a text has reached, copied into every entry placed.
	struct TextFormatState
	{
		// The active format's font; null keeps the layout's base font.
		const Font* font = nullptr;
		const TextFormatDefinition* definition = nullptr;
		Color32 colour;
		// False: base font, scale 1 and the draw colour, whatever the rest says.
		bool active = false;
	};

	// One thing placed: a glyph, an inline image or an inline indicator.
	struct GlyphEntry
	{
		// Null for images and indicators.
		const FontGlyph* glyph = nullptr;
		// Images only.
		Texture texture;
		// Indicators only.
		std::shared_ptr<IIndicator> indicator;
		// Glyphs: the quad's top-left corner; images and indicators: their
		// centre. Relative to the start of the text, before alignment.
		float x = 0.0f;
		float y = 0.0f;
		// Written by Align.
		float offsetX = 0.0f;
		float offsetY = 0.0f;
		TextFormatState format;
		std::int32_t line = 0;
		// Glyphs: the format's scale; images: the text items scale times the
		// item's; indicators: 1.
		float scale = 1.0f;
		// Images: whether the text colour tints it.
		bool tintable = false;
		// Seconds since the entry became visible.
		float introTime = 0.0f;
	};

	class FontLayout;
	using FontLayoutPtr = boost::intrusive_ptr<FontLayout>;

	// A UTF-8 text with markup, laid out with a bitmap font into a flat list of
	// placed glyphs, inline images and inline indicators, ready to draw.
	//
	// Markup: "{format name}" / "{format reset}" select a text format (font,
	// colour, scale, offset, motion, intro); "{color r,g,b,a}" / "{color
	// reset}" set the colour; "{image item}" places a text item's picture;
	// "{indicator name}" and "{indicator_high name}" place a button glyph one
	// line or one capital high; "{var ...}" is ignored; "{{" is a literal "{",
	// and so is a "{" that ends the text. Unknown macros, formats, items and
	// indicators are logged and place nothing; none stops the layout. Text
	// after the first invalid UTF-8 byte is ignored.
	//
	// Layouts are built and drawn on the main thread, come from an object
	// pool, and live while an intrusive pointer holds them. After layout only
	// the visible count, the intro fields, the scale and the entries' intro
	// times change.
	class FontLayout : public PooledObjectThreadSafe
	{
	public:
		using ResolveFontFunction = std::function<const Font*(const std::string& name)>;
		using CreateIndicatorFunction =
			std::function<std::shared_ptr<IIndicator>(const std::string& name, std::int32_t height)>;

		// The font of a format's name (null when there is none): the system
		// font set's lookup, installed at start-up and removed at shutdown.
		static ResolveFontFunction ResolveFont;
		// The indicator of a name, at most the height tall; empty for a name
		// it does not know. Without it the markup logs "No create indicator
		// function set".
		static CreateIndicatorFunction CreateIndicator;

		FontLayout() = default;
		~FontLayout();
		FontLayout(const FontLayout&) = delete;
		FontLayout& operator=(const FontLayout&) = delete;

		std::vector<GlyphEntry> entries;
		// The entries' box with the alignment offsets, set by Align.
		fpRect bounds;
		// The rectangle given to the layout.
		fpRect rect;
		std::string text;
		// How many leading entries draw; negative draws all.
		std::int32_t visibleCount = -1;
		std::int32_t alignment = 8;
		// 0 aligns each line by itself, 1 the block as a whole, anything else
		// leaves the lines where they were placed.
		std::int32_t alignMode = 0;
		float scale = 1.0f;
		bool overflowed = false;
		const Font* font = nullptr;
		// For glyphs whose format names no intro animation.
		FontLayoutIntroAnimation introAnimation = FontLayoutIntroAnimation::Instant;
		float fadeDuration = 0.4f;
		bool introRunning = false;
		std::int32_t refCount = 0;

		// --- Layout. Each makes a new layout in out and returns out. The
		// texture handler answers images (never loading); without one, every
		// image is an unknown texture. A font whose line height is 0 lays out
		// nothing (ERROR once per font).

		// Word wrap over as many lines as fit, through LayoutSingleLine when
		// fewer than two do. The continuation, when given, holds on entry the
		// marker to append where the text is cut and on return the rest of the
		// text with its markup state restored (empty when all fit). The error,
		// when given, receives "Missing character <code> in font: <page>" and
		// "Could not display full string"; it is never logged here.
		static FontLayoutPtr& Layout(TextureHandler* textures, const Font& font, FontLayoutPtr& out,
			const std::string& text, const fpRect& rect, std::int32_t alignment, std::int32_t alignMode,
			std::string* continuation, std::string* error);
		// Line after line, wrapping at characters, or at spaces for languages
		// that separate their words with them.
		static FontLayoutPtr& LayoutSingleLine(TextureHandler* textures, const Font& font, FontLayoutPtr& out,
			const std::string& text, const fpRect& rect, std::int32_t alignment, std::int32_t alignMode,
			std::string* continuation, std::string* error);
		// Everything on line 0; line feeds are placed as glyphs.
		static FontLayoutPtr& LayoutUnwrapped(TextureHandler* textures, const Font& font, FontLayoutPtr& out,
			const std::string& text, const fpRect& rect, std::int32_t alignment);
		// Wraps at any character, aligned "nw"; stops at the rectangle's
		// bottom (WARNING "Out of vertical room (...) for string: " when asked)
		// or at a character that even an empty line cannot take.
		static FontLayoutPtr& LayoutCharacterWrapped(TextureHandler* textures, const Font& font, FontLayoutPtr& out,
			const std::string& text, const fpRect& rect, bool warnOutOfRoom);

		// --- The steps the layouts share.

		// Applies the macro whose text begins at it (just after its "{") and
		// moves it after the "}"; an unterminated macro logs and leaves it.
		// With wrap, an image or indicator that passes the rectangle's width
		// moves to the next line (line and pen.y grow).
		static void ParseMacro(FontLayout& layout, std::string& formatName, TextureHandler* textures, iVector2& pen,
			TextFormatState& state, std::int32_t& line, const char*& it, const char* end, const fpRect& rect,
			bool wrap);
		// Places the character with the state's font and scale; the pen is
		// integer and previous the character before, for kerning (-1: none).
		static void PlaceGlyph(const Font& font, std::uint32_t code, FontLayout& layout, std::int32_t& previous,
			iVector2& pen, const TextFormatState& state, std::int32_t line);
		// The character's advance with kerning, times the scale.
		static float GlyphAdvance(const Font& font, std::uint32_t code, float scale, std::int32_t& previous);
		// Places characters of the base font from it while they end before
		// maxX; a line feed is consumed and stops. Returns how many it placed.
		static std::int32_t PlaceCharsThatFit(FontLayout& layout, iVector2& pen, std::int32_t& previous,
			const char*& it, const char* end, std::int32_t line, float maxX, const TextFormatState& state);

		// Stores the rectangle and the alignment and sets every entry's offsets
		// and then the bounds.
		static void Align(std::int32_t alignMode, FontLayout& layout, const fpRect& rect, std::int32_t alignment);
		// The box of count entries from first (lines top to base-font bottom;
		// images only withItems); (0, 0, 0, 0) for none.
		static fpRect GetBounds(std::size_t first, std::size_t count, const FontLayout& layout, bool withOffsets,
			bool withItems);
		// The bottom-right corner of the last entry that shows something.
		static fpVector2 GetEndPoint(const FontLayout& layout);
		static void PopEntry(FontLayout& layout);

		// --- Drawing.

		// The visible entries as quads of the batch, through the transform,
		// tinted by the colour (premultiplied).
		static void Draw(const FontLayout& layout, ITextureBatch& batch, Color32 colour, const fpMatrix4& transform);
		// Layout at scales from startScale to endScale in attempts steps (one
		// try more than the steps) until the text fits; the rectangle is
		// enlarged by 1 / scale so that drawing at the scale fills it. The last
		// try stands when none fits.
		static FontLayoutPtr& LayoutToFit(const fpRect& rect, FontLayoutPtr& out, float startScale, float endScale,
			std::int32_t attempts, TextureHandler* textures, const Font& font, const std::string& text,
			std::int32_t alignment, std::int32_t alignMode, std::string* error);
		// Starts the intro and ages the visible entries by the seconds.
		static void AdvanceIntro(FontLayout& layout, float seconds);

		friend void intrusive_ptr_add_ref(FontLayout* layout) { ++layout->refCount; }
		friend void intrusive_ptr_release(FontLayout* layout)
		{
			if (--layout->refCount == 0)
				delete layout;
		}
	};

	// The width of a plain string in the font, markup not applied.
	std::int32_t MeasureText(std::string_view text, const Font& font);

	// Appends the text formats that "{format name}" macros of the text name
	// (as far as they are defined), in order; returns how many it added.
	std::size_t CollectTextFormats(const char* text, std::size_t length, std::vector<const TextFormatDefinition*>& formats);
}
