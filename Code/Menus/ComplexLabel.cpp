/*
 * Turns a text key or a raw string into a glyph layout and reveals it over time. SetTextKey and
 * SetText only store the source, mark the layout dirty and restart the clocks; the layout is built
 * by RefreshLayout, which both Update and Draw call. UpdateReveal then derives the visible glyph
 * count from the layout's size and the elapsed time, and FinishReveal picks the event to fire from
 * what the layout left in remainder.
 */
#include "Menus/ComplexLabel.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Definitions/TextSettingsDefinition.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Menus/MenuLines.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Code points up to the first invalid byte, as the layout reads them.
		std::int32_t CodePoints(const std::string& text)
		{
			// The range is cut at the first invalid byte, which is what allows the unchecked
			// distance below.
			const auto end = utf8::find_invalid(text.begin(), text.end());
			return static_cast<std::int32_t>(utf8::unchecked::distance(text.begin(), end));
		}

		std::unique_ptr<boost::format> MakeFormat(const std::string& line)
		{
			// Null means there is nothing to fill in, and GetText then looks the line up by its
			// key.
			if (line.find('%') == std::string::npos)
				return nullptr;
			try
			{
				return std::make_unique<boost::format>(line);
			}
			catch (const boost::io::format_error&)
			{
				// A malformed line becomes a visible text instead of an exception in the menu.
				return std::make_unique<boost::format>("BAD FORMAT");
			}
		}
	}

	ComplexLabel::ComplexLabel(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: MenuItem(menuComponents, newParent, properties, spriteRef, NeverSelectable)
	{
		SetTextKey(properties.GetString("text"));
		std::string fontName = properties.GetString("font");
		const std::string settings = properties.GetString("settings");
		if (!settings.empty())
		{
			const TextSettingsDefinition& definition =
				DefinitionTable<TextSettingsDefinition>::Instance().Get(InternStdString(settings));
			if (!definition.Font.empty())
				fontName = definition.Font.c_str();
		}
		if (!fontName.empty())
			font = components->fonts != nullptr ? components->fonts->GetFont(fontName) : nullptr;
		const std::string align = properties.GetString("textalign");
		if (!align.empty())
			alignment = ParseAlignment(align);
	}

	ComplexLabel::~ComplexLabel() = default;

	void ComplexLabel::SetTextKey(const std::string& key, const std::string& prefix, const std::string& marker)
	{
		// A raw text would hide the key in GetText, so it goes first.
		rawText.clear();
		if (key == textKey)
			return;
		textKey = key;
		layoutDirty = true;
		format.reset();
		if (key.empty())
			return;
		format = MakeFormat(prefix + LineOf(key));
		instantGlyphs = CodePoints(prefix);
		continuationMarker = marker;
		RestartReveal();
	}

	void ComplexLabel::SetText(const std::string& text, const std::string& prefix, const std::string& marker)
	{
		const std::string whole = prefix + text;
		if (!rawText.empty() && rawText == whole)
			return;
		rawText = whole;
		layoutDirty = true;
		format.reset();
		instantGlyphs = CodePoints(prefix);
		continuationMarker = marker;
		RestartReveal();
	}

	std::string ComplexLabel::GetText() const
	{
		// Raw text wins over the key and skips the formatting, so a '%' in it stays as typed.
		if (!rawText.empty())
			return rawText;
		// RefreshLayout asks for the text only while layoutDirty is set, so changed arguments show
		// at the next rebuild.
		if (format)
			return FormatArguments(*format, arguments);
		return textKey.empty() ? std::string() : LineOf(textKey);
	}

	void ComplexLabel::RestartReveal()
	{
		SetVisibleGlyphs(0);
		revealClock = 0.0f;
		soundClock = 0.0f;
		revealState = 0;
		// -1 means no sound has played in this reveal; UpdateReveal and Stop test for it.
		lastSoundStep = -1;
		// The delay adds up: from zero, two new texts in a row make it 0.3 s.
		soundDelay += SoundDelayStep;
	}

	void ComplexLabel::SetVisibleGlyphs(std::int32_t count)
	{
		visibleGlyphs = count;
		if (layout)
			layout->visibleCount = count;
	}

	void ComplexLabel::PlayRevealSound()
	{
		if (components->soundPlayer)
			components->soundPlayer->Play(revealSound, 0, fpVector3{}, 1.0f, 1.0f, 0);
	}

	void ComplexLabel::FinishReveal()
	{
		SetVisibleGlyphs(-1);
		if (!remainder.empty())
		{
			// The state is set before the event fires: a handler may set the next text at once,
			// and the 0 from its RestartReveal must not be overwritten.
			revealState = 1;
			pageFinished.Fire();
		}
		else
		{
			revealState = 2;
			textFinished.Fire();
		}
	}

	void ComplexLabel::Stop()
	{
		// Neither event fires on this path.
		if (revealState == 0 && !revealSound.empty() && lastSoundStep < 0)
			PlayRevealSound();
		rawText.clear();
		layoutDirty = true;
		revealState = 2;
		format.reset();
	}

	void ComplexLabel::RefreshLayout()
	{
		if (std::fabs(screenRect.width - lastWidth) >= SizeEpsilon ||
			std::fabs(screenRect.height - lastHeight) >= SizeEpsilon)
		{
			lastWidth = screenRect.width;
			lastHeight = screenRect.height;
			layoutDirty = true;
		}
		// Without a font the flag stays set, so the text is laid out once a font is there.
		if (font == nullptr || !layoutDirty)
			return;
		layoutDirty = false;
		// The string carries the marker into the layout call, and FinishReveal reads what comes
		// back as the text still waiting.
		remainder = continuationMarker;
		std::string error;
		const std::string text = GetText();
		FontLayout::Layout(components->GetTextureHandler(), *font, layout, text,
			fpRect{0.0f, 0.0f, screenRect.width, screenRect.height}, alignment, layoutOption, &remainder, &error);
		if (!error.empty())
			VEK_LOG_WARNING(error << " in label: " << name << " (" << (rawText.empty() ? textKey : rawText) << ")");
		if (!layout)
			return;
		// A rebuild in the middle of a reveal, after a resize for instance, keeps the glyph count
		// reached so far.
		layout->visibleCount = visibleGlyphs;
		layout->introAnimation = FontLayoutIntroAnimation::Fade;
		layout->fadeDuration = GlyphIntroTime;
	}

	void ComplexLabel::UpdateReveal(float dt)
	{
		// Runs in every state, so the last glyphs still finish fading after the reveal has ended.
		if (layout)
			FontLayout::AdvanceIntro(*layout, dt);
		if (revealState != 0)
			return;
		const std::int32_t n = layout ? static_cast<std::int32_t>(layout->entries.size()) : 0;
		const std::int32_t r = std::max(n - instantGlyphs, 0);
		// The extra step keeps the duration above zero for an empty text. With 100 entries and 10
		// instant glyphs, r is 90 and the duration 1.001 s; at 0.5 s the count is 10 + 44 = 54.
		const float duration = static_cast<float>(r + 1) * RevealStep;
		revealClock = std::min(revealClock + dt, duration);
		if (revealClock >= duration)
		{
			if (!revealSound.empty() && lastSoundStep < 0)
				PlayRevealSound();
			FinishReveal();
			return;
		}
		const std::int32_t visible =
			instantGlyphs + static_cast<std::int32_t>(std::floor(static_cast<float>(r) * revealClock / duration));
		if (visible != visibleGlyphs)
			SetVisibleGlyphs(visible);
		if (revealSound.empty())
		{
			if (soundDelay > 0.0f)
				soundDelay -= dt;
			return;
		}
		// A delay at least as long as the reveal is ignored, as it would silence a short text: 5
		// glyphs take 0.066 s, less than one delay step of 0.15 s.
		if (soundDelay <= 0.0f || soundDelay >= duration)
		{
			soundClock += soundRate * dt;
			const auto k = static_cast<std::int32_t>(std::floor(soundClock));
			// The first pass has k = 0 against -1 and plays at once. A long frame that crosses
			// several steps plays one sound.
			if (k > lastSoundStep)
			{
				PlayRevealSound();
				lastSoundStep = std::min(k, r);
			}
		}
		else
		{
			soundDelay -= dt;
		}
	}

	void ComplexLabel::Update(UpdateContext& context)
	{
		MenuItem::Update(context);
		// A hidden label pauses its reveal, since no clock moves.
		if (hidden)
			return;
		// Comes first because the reveal counts the entries of the current layout.
		RefreshLayout();
		UpdateReveal(context.timeStep);
	}

	void ComplexLabel::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		MenuItem::Draw(context);
		// The text or box may have changed since the last Update.
		RefreshLayout();
		if (!layout || context.quadBatch == nullptr)
			return;
		// The layout starts at 0,0, so the box's corner is applied here as a translation, on whole
		// pixels to keep glyphs sharp.
		fpMatrix4 matrix = fpMatrix4::Identity();
		const fpVector2 at = SnapToPixel(fpVector2{screenRect.x, screenRect.y});
		MatrixTools::At(matrix, 12) = at.x;
		MatrixTools::At(matrix, 13) = at.y;
		FontLayout::Draw(*layout, *context.quadBatch, GetColor().ToPremultipliedColor32(), matrix);
	}
}
