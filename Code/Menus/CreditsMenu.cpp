/*
 * Reads a text file into rows of laid-out text and scrolls them past the screen. The constructor
 * measures the text area first, because ReadLines needs its width and height to lay items out;
 * AddText then builds the rows and PlaceColumns puts the items in their final boxes. From there
 * scroll drives everything: Update advances it and drops rows that have left the top, and DrawRows
 * turns it into one offset for all rows. HandleInput sets the speed and runs the skip prompt
 * through skipTimer.
 */
#include "Menus/CreditsMenu.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Matrix4.h"
#include "Common/UserInterface/Indicator.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Menus/MenuLines.h"
#include "Menus/Menus.h"
#include "Common/Shared/Path.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vek
{
	namespace
	{
		std::string CreditsPath(const std::string& language)
		{
			return JoinPath("Language", "credits." + language);
		}

		// Whether a language of the list reads its files under that name.
		bool IsLanguageFile(const std::string& name)
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			if (localization == nullptr || name.empty())
				return false;
			for (const LanguageDefinition& language : localization->GetLanguages())
			{
				if (language.File == name)
					return true;
			}
			return false;
		}

		fpMatrix4 Translation(float x, float y)
		{
			fpMatrix4 m = fpMatrix4::Identity();
			m.m[3][0] = x;
			m.m[3][1] = y;
			return m;
		}
	}

	CreditsMenu::CreditsMenu(MenuComponents& components, LogoFade* logoFade)
		: Menu(components, LayoutName, "menu_credits"), logoFade(logoFade)
	{
		textLabel = dynamic_cast<Label*>(FindChildPtr(TextLabelName));
		if (textLabel != nullptr)
		{
			textX = textLabel->screenRect.x;
			textWidth = textLabel->screenRect.width;
		}
		else
		{
			VEK_LOG_WARNING("Text label " << TextLabelName << " not found.");
		}

		const std::vector<Viewport>& screens = GetViewports();
		if (screens.size() == 1)
		{
			visibleHeight = screens[0].marginRect.height;
		}
		else if (screens.size() == 2)
		{
			// Two screens act as one tall area that starts at the top of the first.
			textTop = screens[0].marginRect.y;
			visibleHeight = screens[0].marginRect.height + screens[1].marginRect.height;
		}
		else
		{
			if (!screens.empty())
				visibleHeight = screens[0].marginRect.height;
			VEK_LOG_WARNING("Credits scroll behaviour for " << screens.size() << " screens not defined. ");
		}
		textTop -= EdgeMargin;
		visibleHeight += 2.0f * EdgeMargin;
		// The first row starts at the bottom of the widened area. On one screen 720 high, textTop
		// is -50, visibleHeight 820 and scroll -820, so the row is drawn at 770, 50 below the
		// edge.
		scroll = -visibleHeight;

		skipIndicator = std::make_unique<Indicator>(components, "skip", LineOf("skip"), Indicator::AlignCentre, 0);

		const std::string path = FindCreditsFile();
		std::vector<std::string> fileLines;
		if (!path.empty())
			ReadTextFileLines(path, fileLines, FileHandler::RootPath::Bundle, false);
		ReadLines(fileLines);
	}

	CreditsMenu::~CreditsMenu() = default;

	std::string CreditsMenu::FindCreditsFile()
	{
		if (const LocalizationHandler* localization = LocalizationHandler::Instance())
		{
			const std::string current = CreditsPath(localization->GetLanguage());
			// An empty language name is ruled out, as it would ask for a file named just
			// "credits.".
			if (!localization->GetLanguage().empty() && FileHandler::FileExists(FileHandler::RootPath::Bundle, current))
				return current;
		}
		// The setting is the player's to edit: only a language of the list
		// names a file, so no path of its own making is ever read.
		const SettingsHandler* settings = SettingsHandler::Instance();
		const std::string fallback = settings != nullptr ? settings->GetString("Language.Fallback") : std::string();
		if (!IsLanguageFile(fallback))
			return {};
		const std::string path = CreditsPath(fallback);
		return FileHandler::FileExists(FileHandler::RootPath::Bundle, path) ? path : std::string();
	}

	void CreditsMenu::ReadLines(const std::vector<std::string>& fileLines)
	{
		for (const std::string& line : fileLines)
		{
			std::size_t at = 0;
			// Macros are peeled off the front until the text begins. In "$c:2 $p:any Art" the
			// first pass takes 'c' with "2" and moves to 5, the second takes 'p' with "any" and
			// moves to 12, leaving "Art". A macro needs at least one character of argument, so a
			// bare "$c:" is kept as text.
			while (at + 3 < line.size() && line[at] == '$')
			{
				const char letter = line[at + 1];
				// The character after the letter only separates it from the argument.
				const std::size_t begin = at + 3;
				std::size_t end = line.find(' ', begin);
				if (end == std::string::npos)
					end = line.size();
				ApplyMacro(letter, line.substr(begin, end - begin));
				at = end < line.size() ? end + 1 : end;
			}
			// Called for blank and macro-only lines too: with a valid font and platform they fill
			// an item with empty text.
			AddText(line.substr(at));
		}
		// Has to wait for the last line, since a row's height can grow with each item added to it.
		PlaceColumns();
	}

	void CreditsMenu::ApplyMacro(char letter, const std::string& argument)
	{
		switch (letter)
		{
		case 'f':
			// An unknown name clears the font, and AddText then ignores the lines that follow
			// until a valid font is named.
			currentFont = components->fonts != nullptr ? components->fonts->GetFont(argument) : nullptr;
			if (currentFont == nullptr)
				VEK_LOG_ERROR("Font '" << argument << "' not found!");
			break;
		case 'a':
			currentAlignment = ParseAlignment(argument);
			break;
		case 'c':
			try
			{
				// At least 1, because AddText and PlaceColumns divide by it. An argument that is
				// no number or out of range throws, and the previous count stays.
				currentColumns = std::max(1, std::stoi(argument));
			}
			catch (const std::logic_error& error)
			{
				VEK_LOG_ERROR("Argument of wrong type: " << argument << ", what: " << error.what());
			}
			break;
		case 'p':
			currentPlatform = argument;
			break;
		default:
			VEK_LOG_WARNING("Unknown macro " << letter);
			break;
		}
	}

	void CreditsMenu::AddText(const std::string& text)
	{
		if (currentFont == nullptr)
		{
			VEK_LOG_WARNING("Ignored line " << text << " because it didn't have a valid font.");
			return;
		}
		// A substring test, so a list that contains "desktop" passes as well. Skipped lines take
		// no space, but their macros have already been applied.
		if (currentPlatform != "any" && currentPlatform.find("desktop") == std::string::npos)
			return;
		// A provisional box at the origin, used to measure the item. With a width of 800 and 2
		// columns it is 400 - 16 = 384 wide.
		const fpRect box{0.0f, 0.0f, textWidth / static_cast<float>(currentColumns) - 2.0f * ColumnPadding,
			2.0f * visibleHeight};
		FontLayoutPtr item;
		FontLayout::LayoutSingleLine(components->GetTextureHandler(), *currentFont, item, text, box, currentAlignment, 0,
			nullptr, nullptr);
		const float itemHeight = item ? item->bounds.height : 0.0f;
		// An item joins the last row while that has room and the same column count. A change of
		// count starts a new row even if the old one is not full.
		if (!lines.empty() && static_cast<std::int32_t>(lines.back().items.size()) < lines.back().columns &&
			lines.back().columns == currentColumns)
		{
			CreditsLine& row = lines.back();
			row.items.push_back(item);
			row.height = std::max(row.height, itemHeight);
			return;
		}
		CreditsLine row;
		row.columns = currentColumns;
		row.items.push_back(item);
		// Only the last row can still grow, so its height is final once the next row is placed
		// below it.
		row.y = lines.empty() ? 0.0f : lines.back().y + lines.back().height;
		// The font's line height is the minimum, which makes an empty line leave a gap.
		row.height = std::max(itemHeight, static_cast<float>(currentFont->lineHeight));
		lines.push_back(std::move(row));
	}

	void CreditsMenu::PlaceColumns()
	{
		TextureHandler* textures = components->GetTextureHandler();
		for (CreditsLine& row : lines)
		{
			const auto columns = static_cast<float>(row.columns);
			for (std::size_t i = 0; i < row.items.size(); ++i)
			{
				FontLayoutPtr& item = row.items[i];
				if (!item || item->font == nullptr)
					continue;
				// Copied: the layout is replaced while they are read.
				const Font& font = *item->font;
				const std::string text = item->text;
				const std::int32_t alignment = item->alignment;
				// Second layout, now at the item's real place. With a width of 800 and 2 columns,
				// item 1 starts at 400 + 8 = 408. The row's y is part of the box, so drawing needs
				// no offset per row.
				const fpRect box{textWidth * static_cast<float>(i) / columns + ColumnPadding, row.y,
					textWidth / columns - 2.0f * ColumnPadding, row.height};
				FontLayout::LayoutSingleLine(textures, font, item, text, box, alignment, 0, nullptr, nullptr);
			}
		}
	}

	float CreditsMenu::SkipAlpha(float timeLeft)
	{
		// The cube keeps the prompt near full opacity for most of its time: 0 at 3 s left, 0.875
		// at 2.25 s, 1 at 1.5 s and 0 again at the end.
		const float half = SkipPromptTime / 2.0f;
		const float d = std::fabs(timeLeft - half) / half;
		return 1.0f - d * d * d;
	}

	void CreditsMenu::DrawRows(ITextureBatch& batch, float shift) const
	{
		// Only x is rounded; y keeps its fraction so that slow scrolling stays smooth.
		const float x = std::round(textX);
		const fpMatrix4 at = Translation(x, textTop - scroll + shift);
		for (const CreditsLine& row : lines)
		{
			// The rows are in order: the first below the area ends the drawing.
			if (row.y - scroll > visibleHeight)
				break;
			for (const FontLayoutPtr& item : row.items)
			{
				if (item)
					FontLayout::Draw(*item, batch, Color32::White(), at);
			}
		}
	}

	bool CreditsMenu::HandleInput(UserInput& input)
	{
		// Restoring in a destructor covers each return below. The input reference must stay the
		// first member, because the others are initialised from it in order of declaration.
		struct PointerKept
		{
			UserInput& input;
			const fpVector2 pointer = input.pointer;
			const bool leftDown = input.leftDown;
			const bool leftPressed = input.leftPressed;
			const bool leftReleased = input.leftReleased;
			const bool tap = input.tap;
			~PointerKept()
			{
				input.pointer = pointer;
				input.leftDown = leftDown;
				input.leftPressed = leftPressed;
				input.leftReleased = leftReleased;
				input.tap = tap;
			}
		} kept{input};

		if (IsPlayingOutro())
			return true;
		if (skipIndicator)
			skipIndicator->Refresh(input);
		// The accept action is consumed here so that holding it does not count as another press
		// further down.
		const bool accelerate = InputHandler::ConsumeActionDown(input, "menu_accept") || input.leftDown;
		speed = accelerate ? FastSpeed : NormalSpeed;
		const bool clicked = input.leftPressed || input.tap;
		// Raising the prompt and accepting a skip are exclusive branches: the press that brings
		// the prompt up cannot also close the menu. Presses while it shows do not extend its time.
		if (skipTimer <= 0.0f && speed == NormalSpeed && (!InputHandler::NoActionPressed(input) || clicked))
		{
			skipTimer = SkipPromptTime;
		}
		else if (skipTimer > 0.0f)
		{
			bool pointerSkip = false;
			if (clicked && skipIndicator)
			{
				const fpRect bounds = skipIndicator->GetBounds();
				pointerSkip = input.pointer.x >= bounds.x && input.pointer.x < bounds.x + bounds.width &&
					input.pointer.y >= bounds.y && input.pointer.y < bounds.y + bounds.height;
			}
			if (InputHandler::ConsumeActionPressed(input, "skip") || pointerSkip)
				PlayOutro();
		}
		return Menu::HandleInput(input);
	}

	void CreditsMenu::Update(UpdateContext& context)
	{
		Menu::Update(context);
		const float dt = context.timeStep;
		scroll += speed * dt;
		// Closing needs the step from some rows to none, so the outro is started once, and a menu
		// built without rows stays open until it is skipped.
		const bool hadRows = !lines.empty();
		// A row goes once its bottom edge has passed the top of the area: one at y 0 with height
		// 30 is dropped when scroll exceeds 30.
		while (!lines.empty() && lines.front().y + lines.front().height < scroll)
			lines.pop_front();
		if (hadRows && lines.empty())
			PlayOutro();
		skipTimer = std::max(0.0f, skipTimer - dt);
		if (skipIndicator)
		{
			const fpRect screen = GetOwnViewport().marginRect;
			skipIndicator->position = fpVector2{screen.x + screen.width / 2.0f, screen.y + screen.height * 0.15f};
			skipIndicator->color.a = SkipAlpha(skipTimer);
			skipIndicator->Update(dt);
		}
	}

	void CreditsMenu::Draw(DrawContext& context)
	{
		// Draw may run for a view other than the menu's own; the rows are drawn there too, while
		// the menu's widgets are not.
		const bool ownLayer = context.viewIndex == screenIndex;
		if (ownLayer)
			Menu::Draw(context);
		if (context.quadBatch != nullptr)
		{
			// The lower screen continues the upper one.
			float shift = 0.0f;
			if (ownLayer && GetViewports().size() >= 2)
				shift = -GetOwnViewport().marginRect.height;
			DrawRows(*context.quadBatch, shift);
		}
		// Drawn last, so the prompt lies over the rows.
		if (ownLayer && context.viewIndex == UiDrawLayer && skipTimer > 0.0f && skipIndicator)
			skipIndicator->Draw(context);
	}
}
