/*
 * Breaks a text into lines inside a rectangle and places its glyphs, images and indicators as
 * layout entries. When two or more lines fit, the text is first measured into paragraphs of words,
 * a line breaker then chooses the words of each line, and the lines are placed last. Otherwise a
 * greedy pass measures and places in one go, stepping back when a glyph is too wide. The
 * continuation string carries a marker in, shown where the text is cut, and carries the unplaced
 * rest out, or nothing. Both ways end by aligning the entries in the rectangle.
 */
#include "Common/Graphics/FontLayout.h"

#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontLayoutTools.h"
#include "Common/Graphics/IIndicator.h"
#include "Common/Graphics/LineBreaking.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <limits>

namespace vek
{
	using namespace FontLayoutTools;

	namespace
	{
		// The width a macro takes in a word: inline images and indicators;
		// everything else is 0. Logs what the placing will log again.
		std::int32_t MeasureMacro(const MacroText& macro, const Font& base, TextureHandler* textures)
		{
			const std::string argument(macro.argument);
			if (macro.name == "image")
			{
				Texture texture;
				const TextItemDefinition* item = FindTextItem(argument, textures, texture);
				return item ? Truncate(SnapValueToPixel(texture.region.width * item->Scale * UiScale * TextItemsScale())) : 0;
			}
			if (macro.name == "indicator" || macro.name == "indicator_high")
			{
				const std::shared_ptr<IIndicator> indicator = MakeIndicator(argument, base);
				return indicator ? Truncate(SnapValueToPixel(indicator->GetGlyphBounds().width)) : 0;
			}
			return 0;
		}

		// Measures a text into paragraphs of words with integer pen positions,
		// as one unbroken line per paragraph.
		class Tokenizer
		{
		public:
			Tokenizer(const Font& base, TextureHandler* textures, std::string* error)
				: base_(base), textures_(textures), error_(error), font_(&base)
			{
			}

			// Walks the text once, collecting characters in pending_ until a space, newline or
			// macro ends the piece. The paragraphs are moved out at the end, so a tokenizer serves
			// for one run.
			std::vector<TextParagraph> Run(const char* begin, const char* end)
			{
				begin_ = begin;
				NewParagraph();
				for (const char* it = begin; it != end;)
				{
					const char* at = it;
					if (*it == '\n')
					{
						++it;
						// The pending text must be flushed before the new paragraph is added,
						// because words join the last paragraph in the list.
						AddText(false);
						NewParagraph();
						pen_ = wordStart_ = 0;
						previous_ = -1;
						pieceStart_ = it;
					}
					else if (*it == ' ')
					{
						++it;
						// The word is closed before the pen passes the space, so endX leaves the
						// space out. "a  b" gives three words: "a", an empty one and "b", the
						// first two followed by a space.
						AddText(true).spaceFollows = true;
						pen_ += Truncate(FontLayout::GlyphAdvance(*font_, ' ', scale_, previous_));
						wordStart_ = pen_;
						pieceStart_ = it;
					}
					else if (OpensMacro(it, end))
					{
						AddText(false);
						pieceStart_ = at;
						MacroText macro;
						// Without a closing brace the loop ends here: the text before the macro is
						// already flushed and stays, and everything from its opening on is
						// dropped.
						if (!SplitMacro(at + 1, end, macro))
						{
							VEK_LOG_WARNING("Invalid macro in string, end not found.");
							break;
						}
						it = AddMacro(macro, end);
					}
					else
					{
						const char* start = it;
						const std::uint32_t code = NextCode(it);
						pending_.append(start, it);
						pen_ += Truncate(FontLayout::GlyphAdvance(*font_, code, scale_, previous_));
						if (error_ && !HasGlyph(*font_, code))
							*error_ = MissingCharacterError(*font_, code);
					}
				}
				AddText(false);
				// A newline at the very end adds no blank line: "a\n" gives one paragraph, while
				// "a\n\nb" keeps its empty middle one. An empty text gives none.
				if (paragraphs_.back().words.empty())
					paragraphs_.pop_back();
				return std::move(paragraphs_);
			}

		private:
			void NewParagraph()
			{
				paragraphs_.emplace_back();
				paragraphs_.back().font = &base_;
			}

			// The word new pieces join: the last one, unless a space ended it.
			TextWord& CurrentWord()
			{
				std::vector<TextWord>& words = paragraphs_.back().words;
				if (words.empty() || words.back().spaceFollows)
				{
					TextWord& word = words.emplace_back();
					word.startX = wordStart_;
					word.sourceStart = static_cast<std::size_t>(pieceStart_ - begin_);
				}
				return words.back();
			}

			// How far the last glyph is drawn beyond its advance. With a displayed width of 9, an
			// offset of 1 and an advance of 8 it is 2, which counts for the word's end but not for
			// the pen.
			std::int32_t Overhang() const
			{
				if (previous_ < 0)
					return 0;
				const FontGlyph& glyph = font_->GetGlyph(static_cast<std::uint32_t>(previous_));
				return std::max(Truncate(DisplayedWidth(glyph) + glyph.offsetX - glyph.advance), 0);
			}

			// The text since the piece start as a piece, when there is any (or
			// always): runs of spaces make empty words.
			TextWord& AddText(bool always)
			{
				static TextWord none;
				if (pending_.empty() && !always)
					return none;
				TextWord& word = CurrentWord();
				word.pieces.push_back({std::move(pending_), false, 0});
				word.endX = pen_ + Overhang();
				// A moved-from string has no guaranteed content, so it is cleared before the next
				// piece collects into it.
				pending_.clear();
				return word;
			}

			const char* AddMacro(const MacroText& macro, const char* end)
			{
				// Format macros change the font and scale used to measure what follows. An unknown
				// format changes neither, and a format whose font is unnamed or not found measures
				// with the base font.
				if (macro.name == "format" && FontLayout::ResolveFont)
				{
					if (macro.argument == "reset")
					{
						font_ = &base_;
						scale_ = 1.0f;
					}
					else if (const TextFormatDefinition* format = FindTextFormat(macro.argument))
					{
						const Font* named = format->Font.empty() ? nullptr : FontLayout::ResolveFont(format->Font.c_str());
						font_ = named ? named : &base_;
						scale_ = format->Scale;
					}
				}
				std::int32_t width = MeasureMacro(macro, base_, textures_);
				TextWord& word = CurrentWord();
				word.endX = pen_ + width;
				pen_ += width;
				if (width > 0)
				{
					// An image or indicator right after a glyph gets half a space of extra room,
					// so a space advance of 8 adds 4. At the start of a line, or after another
					// wide macro, there is none.
					if (previous_ != -1)
					{
						const std::int32_t gap = Truncate(base_.GetGlyph(' ').advance * 0.5f);
						word.endX += gap;
						width += gap;
					}
					previous_ = -1;
				}
				// The closing brace is put back because Layout later hands this text to
				// ParseMacro, which reads it from just after the opening.
				word.pieces.push_back({std::string(macro.content) + "}", true, width});
				const char* it = macro.close + 1;
				// A space straight after the macro is consumed here and ends the word. Without
				// one, the text that follows joins the same word, so no line break can fall
				// between them.
				if (it != end && *it == ' ')
				{
					word.spaceFollows = true;
					++it;
					pen_ += Truncate(FontLayout::GlyphAdvance(*font_, ' ', scale_, previous_));
				}
				wordStart_ = pen_;
				pieceStart_ = it;
				return it;
			}

			const Font& base_;
			TextureHandler* textures_;
			std::string* error_;
			const Font* font_;
			float scale_ = 1.0f;
			std::int32_t previous_ = -1;
			// Runs on through the whole paragraph without wrapping, so the width of a word is its
			// endX less its startX.
			std::int32_t pen_ = 0;
			std::int32_t wordStart_ = 0;
			const char* begin_ = nullptr;
			// Where the current piece begins in the source. A new word turns it into its
			// sourceStart, the offset at which a continuation can resume.
			const char* pieceStart_ = nullptr;
			std::string pending_;
			std::vector<TextParagraph> paragraphs_;
		};

		// How many entries a placed word left: one per code point of its text,
		// one per macro of positive width and one for its space.
		std::size_t EntriesOf(const TextWord& word)
		{
			// Code points are counted, not bytes: "ab", an image of positive width and a following
			// space make 4. The overflow handling relies on this matching what the placing adds.
			std::size_t count = word.spaceFollows ? 1 : 0;
			for (const TextPiece& piece : word.pieces)
				count += piece.macro ? (piece.width > 0 ? 1 : 0)
									 : utf8::unchecked::distance(piece.text.data(), piece.text.data() + piece.text.size());
			return count;
		}

		// Without a localization handler, lines wrap at spaces.
		bool UsesSpaceWordWrap()
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return !localization || localization->UsesSpaceWordWrap();
		}
	}

	FontLayoutPtr& FontLayout::Layout(TextureHandler* textures, const Font& font, FontLayoutPtr& out,
		const std::string& text, const fpRect& rect, std::int32_t alignment, std::int32_t alignMode,
		std::string* continuation, std::string* error)
	{
		const char* end = nullptr;
		// Checked first because the height is divided by the line height below.
		if (font.lineHeight <= 0)
		{
			Create(out, font, text, end);
			if (continuation)
				continuation->clear();
			Align(alignMode, *out, rect, alignment);
			return out;
		}
		const std::int32_t linesThatFit = Truncate(rect.height / static_cast<float>(font.lineHeight));
		// Called before Create, since the single line path creates the layout itself.
		if (linesThatFit < 2)
			return LayoutSingleLine(textures, font, out, text, rect, alignment, alignMode, continuation, error);

		Create(out, font, text, end);
		FontLayout& layout = *out;
		const char* begin = text.data();
		const bool centred = alignment == 0 || alignment == 1 || alignment == 5;
		// Balanced breaking needs an alignment other than 0, 1 and 5, and also either more than
		// two lines or a continuation. Two lines without a continuation always take the other
		// breaker.
		const bool balanced = !((linesThatFit <= 2 && !continuation) || centred);
		const std::vector<TextParagraph> paragraphs = Tokenizer(font, textures, error).Run(begin, end);
		std::string marker;
		if (continuation)
		{
			// The marker is copied out before the string is cleared, so the caller gets an empty
			// continuation unless overflow fills it.
			marker = *continuation;
			continuation->clear();
		}

		const std::int32_t lineHeight = font.lineHeight;
		const std::int32_t width = Truncate(rect.width);
		std::int32_t y = 0;
		std::int32_t line = 0;
		TextFormatState state;
		std::string formatName;
		// The line placed last: where its pen ended, its y and its index.
		std::int32_t lastEndX = 0;
		std::int32_t lastY = 0;
		std::int32_t lastLine = 0;
		std::vector<TextLine> lines;

		// Runs when the line at lineIndex does not fit. The rest resumes at that line's first
		// word, behind a prefix built from the format in force, and the marker goes on the line
		// placed last.
		auto overflow = [&](const TextParagraph& paragraph, std::size_t lineIndex) {
			layout.overflowed = true;
			if (!continuation)
			{
				if (error)
					*error = "Could not display full string";
				return;
			}
			std::size_t from = paragraph.words[lines[lineIndex].firstWord].sourceStart;
			const std::string prefix = StatePrefix(formatName, state);
			if (!marker.empty())
			{
				std::int32_t markerX = lastEndX;
				if (lineIndex > 0 && lines[lineIndex - 1].wordCount > 0)
				{
					const TextLine& previousLine = lines[lineIndex - 1];
					const TextWord& word = paragraph.words[previousLine.firstWord + previousLine.wordCount - 1];
					if (previousLine.slack < MeasureText(" " + marker, font))
					{
						// No room for the marker: it takes the last word's place,
						// and the word goes on with the rest.
						const std::size_t taken = std::min(EntriesOf(word), layout.entries.size());
						// The count is capped at the entries present, as an unsigned subtraction
						// would wrap around.
						layout.entries.resize(layout.entries.size() - taken);
						markerX = lastEndX - (word.endX - word.startX);
						from = word.sourceStart;
					}
					else if (!word.spaceFollows)
						markerX += MeasureText(" ", font);
				}
				iVector2 pen{markerX, lastY};
				std::int32_t previous = -1;
				const char* it = marker.data();
				PlaceCharsThatFit(layout, pen, previous, it, it + marker.size(), lastLine,
					std::numeric_limits<float>::max(), TextFormatState());
			}
			*continuation = prefix + std::string(begin + from, end);
		};

		// Remembers the line before moving on, because overflow is only noticed once y and line
		// already point at the next one.
		auto finishLine = [&](std::int32_t endX) {
			lastEndX = endX;
			lastY = y;
			lastLine = line;
			y += lineHeight;
			++line;
		};

		bool stopped = false;
		for (const TextParagraph& paragraph : paragraphs)
		{
			if (stopped)
				break;
			if (paragraph.words.empty())
			{
				// A blank line still gets a space entry and takes a full line height.
				iVector2 pen{0, y};
				std::int32_t previous = -1;
				PlaceGlyph(font, ' ', layout, previous, pen, state, line);
				finishLine(pen.x);
				continue;
			}
			const std::int32_t wordCount = static_cast<std::int32_t>(paragraph.words.size());
			if (balanced)
				BreakLinesBalanced(lines, paragraph, wordCount, width);
			else
				BreakLinesOptimal(wordCount, lines, paragraph, width);
			for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
			{
				// With a height of 50 and a line height of 20, lines at 0 and 20 fit, but the one
				// at 40 would end at 60 and overflows. The first line is placed regardless.
				if (y > 0 && y + lineHeight > rect.height)
				{
					overflow(paragraph, lineIndex);
					stopped = true;
					break;
				}
				iVector2 pen{0, y};
				std::int32_t previous = -1;
				const TextLine& textLine = lines[lineIndex];
				for (std::int32_t w = textLine.firstWord; w < textLine.firstWord + textLine.wordCount; ++w)
				{
					const TextWord& word = paragraph.words[w];
					for (const TextPiece& piece : word.pieces)
					{
						if (piece.macro)
						{
							if (piece.width > 0)
								previous = -1;
							// The macro works on copies of the pen and line, so that it cannot
							// disturb the breaks already chosen; only the measured width moves the
							// pen. The format state is passed itself, as it must last into later
							// words and lines.
							iVector2 macroPen = pen;
							std::int32_t macroLine = line;
							const char* it = piece.text.data();
							ParseMacro(layout, formatName, textures, macroPen, state, macroLine, it,
								it + piece.text.size(), rect, false);
							if (piece.width > 0)
								pen.x += piece.width;
							continue;
						}
						const char* pieceEnd = piece.text.data() + piece.text.size();
						// NextCode advances the iterator, so the loop has no step of its own.
						for (const char* it = piece.text.data(); it != pieceEnd;)
							PlaceGlyph(font, NextCode(it), layout, previous, pen, state, line);
					}
					if (word.spaceFollows)
						PlaceGlyph(font, ' ', layout, previous, pen, state, line);
				}
				finishLine(pen.x);
			}
		}
		Align(alignMode, layout, rect, alignment);
		return out;
	}

	// Fills lines greedily while the height allows. Coming from Layout, fewer than two lines fit,
	// so the first line is already the last.
	FontLayoutPtr& FontLayout::LayoutSingleLine(TextureHandler* textures, const Font& font, FontLayoutPtr& out,
		const std::string& text, const fpRect& rect, std::int32_t alignment, std::int32_t alignMode,
		std::string* continuation, std::string* error)
	{
		const char* end = nullptr;
		if (!Create(out, font, text, end))
		{
			if (continuation)
				continuation->clear();
			Align(alignMode, *out, rect, alignment);
			return out;
		}
		FontLayout& layout = *out;
		std::vector<GlyphEntry>& entries = layout.entries;
		const char* begin = text.data();
		const std::string marker = continuation ? *continuation : std::string();
		const std::int32_t markerWidth = continuation ? MeasureText(marker, font) : 0;
		const bool spaceWordWrap = UsesSpaceWordWrap();
		const float lineHeight = static_cast<float>(font.lineHeight);

		LayoutCursor cursor;
		// The entries at the end that belong to the current line.
		auto onLine = [&]() {
			std::size_t count = 0;
			while (count < entries.size() && entries[entries.size() - 1 - count].line == cursor.line)
				++count;
			return count;
		};

		const char* it = begin;
		while (it != end)
		{
			cursor.pen.x = 0;
			const float top = static_cast<float>(cursor.pen.y);
			if (top + lineHeight > rect.height)
				layout.overflowed = true;
			bool lastLine = top + 2.0f * lineHeight > rect.height;
			const std::size_t lineStart = entries.size();
			// Later lines drop their leading spaces, so a wrapped line does not start indented.
			if (cursor.line > 0)
				while (it != end && *it == ' ')
					++it;

			while (it != end)
			{
				const char* at = it;
				if (OpensMacro(it, end))
				{
					// Saved so that a macro which moves to another line can be undone when no
					// further line fits; it then stays in the unplaced rest.
					const std::int32_t savedLine = cursor.line;
					const iVector2 savedPen = cursor.pen;
					const std::size_t savedCount = entries.size();
					ApplyMacro(layout, cursor, textures, it, end, rect, true);
					if (cursor.line != savedLine)
					{
						if (lastLine)
						{
							it = at;
							cursor.line = savedLine;
							cursor.pen = savedPen;
							entries.resize(savedCount);
							break;
						}
						lastLine = static_cast<float>(cursor.pen.y) + 2.0f * lineHeight > rect.height;
					}
					continue;
				}
				const char* next = it;
				const std::uint32_t code = AsSpace(NextCode(next));
				if (code == '\n')
				{
					it = next;
					break;
				}
				const Font& glyphFont = cursor.state.active && cursor.state.font ? *cursor.state.font : font;
				const FontGlyph& glyph = glyphFont.GetGlyph(code);
				if (error && !HasGlyph(glyphFont, code))
					*error = MissingCharacterError(font, code);
				// On the last line, room for the marker is kept free: with a width of 100 and a
				// marker of 12, glyphs must end by 88.
				const float right = DisplayedWidth(glyph) + static_cast<float>(cursor.pen.x) + glyph.offsetX +
									static_cast<float>(lastLine ? markerWidth : 0);
				if (right > rect.width)
				{
					const std::size_t placed = onLine();
					if (spaceWordWrap)
					{
						// Back to the space (or the macro) before this word: the
						// word goes whole to the next cursor.line.
						bool found = false;
						const char* pos = at;
						// Each step back passes one entry. If the "r" of "go far" does not fit,
						// the space is found at k = 2, three entries go (space, "f", "a") and the
						// next line starts at "f". After a brace only k entries go, so the macro's
						// own entry stays.
						for (std::size_t k = 0; pos != begin && k < placed && !found; ++k)
						{
							const char* before = pos;
							utf8::unchecked::prior(before);
							found = *before == ' ' || *before == '}';
							if (found)
							{
								entries.resize(entries.size() - (*before == ' ' ? k + 1 : k));
								it = before + 1;
							}
							pos = before;
						}
						if (found)
							break;
					}
					// With no break point found, the word is split before this glyph. On an empty
					// line the glyph is placed although too wide, or the loop would never advance.
					if (placed > 0)
					{
						it = at;
						break;
					}
					PlaceGlyph(font, code, layout, cursor.previous, cursor.pen, cursor.state, cursor.line);
					it = next;
					break;
				}
				PlaceGlyph(font, code, layout, cursor.previous, cursor.pen, cursor.state, cursor.line);
				it = next;
			}

			if (lastLine)
			{
				if (it != end)
				{
					layout.overflowed = true;
					if (!continuation && error)
						*error = "Could not display full string";
				}
				break;
			}
			cursor.pen.y += font.lineHeight;
			cursor.previous = -1;
			// Only lines that added entries raise the index, while the pen moves down for blank
			// ones too.
			if (entries.size() > lineStart)
				++cursor.line;
		}

		if (continuation)
		{
			if (it == end || entries.empty())
				continuation->clear();
			else
			{
				const GlyphEntry& last = entries.back();
				// The marker starts at the drawn edge of the last entry, whose width depends on
				// whether it is a glyph, an indicator or an image.
				const float lastWidth = last.glyph ? DisplayedWidth(*last.glyph)
									  : last.indicator ? last.indicator->GetGlyphBounds().width
													   : last.texture.region.width * last.scale;
				iVector2 markerPen{Truncate(last.x + lastWidth), cursor.pen.y};
				std::int32_t markerPrevious = -1;
				TextFormatState markerState;
				markerState.colour = cursor.state.colour;
				markerState.active = cursor.state.active;
				const char* markerIt = marker.data();
				PlaceCharsThatFit(layout, markerPen, markerPrevious, markerIt, markerIt + marker.size(), cursor.line,
					std::numeric_limits<float>::max(), markerState);
				*continuation = StatePrefix(cursor.formatName, cursor.state) + std::string(it, end);
			}
		}
		Align(alignMode, layout, rect, alignment);
		return out;
	}
}
