/*
 * Shows a localized line or a literal text fitted into the item's rectangle, laying it out only
 * when something changed. Changes to key, text, arguments or settings just store the value and
 * raise textDirty. Refresh does the layout, and Update, Draw and GetTextBounds all go through it,
 * so several changes in a row cost one layout. A literal text wins over a format, and a format
 * over the plain line of the key. A pure move of the rectangle is kept in the transform and leaves
 * the layout as it is.
 */
#include "Common/UserInterface/Label.h"

#include "Common/Definitions/TextSettingsDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/UserInterface/MenuComponents.h"

#include <boost/lexical_cast.hpp>

#include <cmath>

namespace vek
{
	namespace
	{
		const std::string& LineOf(const std::string& key)
		{
			// Static because the function returns a reference, which must outlive the call.
			static const std::string none;
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return localization != nullptr ? localization->GetString(key.c_str()) : none;
		}

		Font* FontNamed(const MenuComponents& components, const std::string& name)
		{
			return components.fonts != nullptr ? components.fonts->GetFont(name) : nullptr;
		}

		bool Differs(const fpRect& a, const fpRect& b)
		{
			// Differences below this count as equal, so rounding noise does not trigger work in
			// Refresh.
			constexpr float Epsilon = 1e-5f;
			return std::fabs(a.x - b.x) >= Epsilon || std::fabs(a.y - b.y) >= Epsilon ||
				   std::fabs(a.width - b.width) >= Epsilon || std::fabs(a.height - b.height) >= Epsilon;
		}
	}

	std::string FormatArguments(boost::format& format, const std::vector<std::string>& arguments)
	{
		const int expected = format.expected_args();
		// Checked before feeding, so a shortage has its own text. "%1% of %2%" expects two: with
		// only "3" the result is "<MISSING ARGS>"; with "3", "10" and "x" it is "3 of 10", as
		// surplus arguments are not fed.
		if (expected > 0 && arguments.size() < static_cast<std::size_t>(expected))
			return "<MISSING ARGS>";
		// The format is stateful: start from its pattern every time.
		try
		{
			format.clear();
			for (int i = 0; i < expected; ++i)
				format % arguments[static_cast<std::size_t>(i)];
			return format.str();
		}
		catch (const boost::io::format_error&)
		{
			return "BAD FORMAT";
		}
	}

	Label::Label(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef, std::int32_t flags)
		: MenuItem(menuComponents, newParent, properties, spriteRef, flags)
	{
		if (LocalizationHandler* localization = LocalizationHandler::Instance())
			connections.push_back(localization->languageChanged.Connect([this] { OnLanguageChanged(); }));

		SetTextKey(properties.GetString("text"));

		const std::string fontName = properties.GetString("font");
		const std::string align = properties.GetString("textalign");
		const std::string settings = properties.GetString("settings");
		// Settings take precedence: a "font" property beside them is not read into the label, even
		// when the settings name no font.
		if (!settings.empty())
			ApplyTextSettings(DefinitionTable<TextSettingsDefinition>::Instance().Get(InternStdString(settings)));
		else if (!fontName.empty())
			font = FontNamed(*components, fontName);
		if (!align.empty())
			textAlignment = ParseAlignment(align);
	}

	Label::~Label() = default;

	void Label::SetTextKey(const std::string& key)
	{
		literalText.reset();
		if (key == textKey)
			return;
		textKey = key;
		textDirty = true;
		format.reset();
		if (key.empty())
			return;
		const std::string& line = LineOf(key);
		// Only lines with a "%" need a format; others are shown as they are and ignore the
		// arguments.
		if (line.find('%') != std::string::npos)
			MakeFormat(line);
	}

	void Label::MakeFormat(const std::string& line)
	{
		try
		{
			format = std::make_unique<boost::format>(line);
		}
		catch (const boost::io::format_error& e)
		{
			VEK_LOG_WARNING("Bad format for line " << textKey << ", string:'" << line << "': " << e.what());
			// This pattern has no placeholders, so it expects no arguments and the label shows the
			// words themselves.
			format = std::make_unique<boost::format>("BAD FORMAT");
		}
	}

	void Label::SetText(const std::string& text)
	{
		// An owner may set the same text every frame without causing a new layout.
		if (literalText && *literalText == text)
			return;
		literalText = text;
		// Cleared so that a later SetTextKey with the former key is not mistaken for no change.
		textKey.clear();
		textDirty = true;
		format.reset();
	}

	void Label::ClearText()
	{
		literalText.reset();
		textKey.clear();
		textDirty = true;
		format.reset();
	}

	void Label::SetArgument(std::int32_t index, const std::string& value)
	{
		if (index < 0)
			return;
		const std::size_t at = static_cast<std::size_t>(index);
		if (at < arguments.size() && arguments[at] == value)
			return;
		// Gaps are filled with empty strings, which count as present: setting index 2 first makes
		// three arguments, the first two empty.
		if (at >= arguments.size())
			arguments.resize(at + 1);
		arguments[at] = value;
		textDirty = true;
	}

	void Label::SetArgumentValue(std::int32_t index, std::int32_t value)
	{
		SetArgument(index, boost::lexical_cast<std::string>(value));
	}

	void Label::ApplyTextSettings(const TextSettingsDefinition& settings)
	{
		baseScale = settings.BaseScale;
		minScale = settings.DynamicScaleMin;
		scaleAttempts = settings.DynamicScaleAttempts;
		// The scales are always replaced, but the font only when the settings name one.
		if (!settings.Font.empty())
			font = FontNamed(*components, std::string(settings.Font.c_str()));
		textDirty = true;
	}

	std::string Label::GetDisplayText() const
	{
		if (literalText)
			return *literalText;
		if (format)
			return FormatArguments(*format, arguments);
		if (textKey.empty())
			return std::string();
		return LineOf(textKey);
	}

	void Label::Refresh()
	{
		if (Differs(screenRect, layoutRect))
		{
			// Same size and clean text mean a pure move: going from x = 10 to x = 15 adds 5 to the
			// transform and keeps the layout. The sizes are compared exactly, so even a tiny
			// change of size leads to a new layout.
			if (!textDirty && layout && screenRect.width == layoutRect.width &&
				screenRect.height == layoutRect.height)
			{
				MatrixTools::At(transform, 12) += screenRect.x - layoutRect.x;
				MatrixTools::At(transform, 13) += screenRect.y - layoutRect.y;
				layoutRect = screenRect;
				return;
			}
			layoutRect = screenRect;
			textDirty = true;
		}
		// Without a font textDirty stays set, so the text is laid out once a font arrives.
		if (font == nullptr || !textDirty)
			return;

		textDirty = false;
		// The new layout is made at the current rectangle, so shifts gathered for the old one must
		// be dropped.
		transform = fpMatrix4::Identity();
		const std::string text = GetDisplayText();
		hasLayoutErrors = false;
		if (text.empty())
		{
			layout.reset();
			return;
		}

		std::string error;
		FontLayout::LayoutToFit(screenRect, layout, baseScale, minScale, scaleAttempts,
			components->GetTextureHandler(), *font, text, textAlignment, alignMode, &error);
		// The quiet flag silences only the log; hasLayoutErrors is set below regardless.
		if (!error.empty() && !quiet)
		{
			VEK_LOG_WARNING(error << " in label: " << name << " (" << (textKey.empty() ? text : textKey) << ")");
			if (!textKey.empty() && !arguments.empty() && !arguments.front().empty())
				VEK_LOG_WARNING("With first argument=" << arguments.front());
		}
		hasLayoutErrors = !error.empty();
		// Passed on after each layout, so that a partly revealed text stays so when it is laid out
		// again.
		layout->visibleCount = visibleCount;
	}

	fpRect Label::GetTextBounds()
	{
		Refresh();
		if (!layout)
			return fpRect{};
		// The layout is made at its own scale and drawn scaled about its
		// rectangle's corner, as the drawing does.
		const fpRect& laid = layout->bounds;
		const float s = layout->scale;
		const float ox = layout->rect.x;
		const float oy = layout->rect.y;
		// With the corner at 10, the text at 30 and 80 wide, a scale of 0.5 and a shift of 5, the
		// result starts at 10 + 20 × 0.5 + 5 = 25 and is 40 wide.
		return {ox + (laid.x - ox) * s + MatrixTools::At(transform, 12),
			oy + (laid.y - oy) * s + MatrixTools::At(transform, 13), laid.width * s, laid.height * s};
	}

	void Label::OnLanguageChanged()
	{
		if (format)
			MakeFormat(LineOf(textKey));
		// A plain line is not stored here: GetDisplayText looks it up anew at the next layout.
		textDirty = true;
	}

	void Label::Update(UpdateContext& context)
	{
		MenuItem::Update(context);
		Refresh();
	}

	void Label::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		MenuItem::Draw(context);
		// Text or rectangle may have changed since Update; when nothing did, this costs only the
		// comparisons.
		Refresh();
		if (!layout || context.quadBatch == nullptr)
			return;
		// Snapping is done on a copy. Rounding the stored transform would lose fractions: three
		// moves of 0.4 must add up to 1.2.
		fpMatrix4 matrix = transform;
		const fpVector2 snapped =
			SnapToPixel(fpVector2{MatrixTools::At(transform, 12), MatrixTools::At(transform, 13)});
		MatrixTools::At(matrix, 12) = snapped.x;
		MatrixTools::At(matrix, 13) = snapped.y;
		FontLayout::Draw(*layout, *context.quadBatch, GetColor().ToPremultipliedColor32(), matrix);
	}
}
