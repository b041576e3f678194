#include "NoticeStages.h"

#include "CaveStages.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Common/System/Core/System.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Menus/ComplexLabel.h"
#include "Menus/MenuLines.h"
#include "Menus/PopupImageMenu.h"
#include "Menus/PopupMenu.h"
#include "Stages.h"

#include <iostream>
#include <optional>
#include <string>

namespace vek::test
{
	namespace
	{
		// The image popup the game's popup host shows; null otherwise.
		PopupImageMenu* ShownImagePopup()
		{
			auto* game = dynamic_cast<Ingame*>(System::GetActiveScreen());
			const PopupMenu* host = game != nullptr && game->GetGame() != nullptr ? game->GetGame()->GetPopupHost() : nullptr;
			return host != nullptr ? dynamic_cast<PopupImageMenu*>(host->popupMenu.get()) : nullptr;
		}

		// What the notice shows now, read on the main thread.
		struct NoticeView
		{
			bool shown = false;
			bool pictured = false;
			std::string title;
			std::int32_t revealState = 0;
			std::string page;
			bool answered = false;
			std::int32_t result = -1;
		};

		NoticeView ReadNotice()
		{
			NoticeView view;
			const PopupImageMenu* notice = ShownImagePopup();
			if (notice == nullptr)
				return view;
			view.shown = notice->textShown;
			if (const auto* image = dynamic_cast<const DynamicImage*>(notice->FindChildPtr("dynimage_image")))
				view.pictured = notice->imageReady && !image->image.IsEmpty();
			if (const auto* header = dynamic_cast<const Label*>(notice->FindChildPtr("label_header")))
				view.title = header->GetDisplayText();
			if (notice->description != nullptr)
			{
				view.revealState = notice->description->revealState;
				view.page = notice->description->rawText;
			}
			if (notice->popup)
			{
				view.answered = notice->popup->closed;
				view.result = notice->popup->result;
			}
			return view;
		}
	}

	bool ReadTheNotice(ProgramDriver& d)
	{
		if (!UseNamed(d, "notice_board", [] { return ShownImagePopup() != nullptr; }))
			return false;
		if (!d.Reach({"the notice's picture and title",
				[] {
					const NoticeView view = ReadNotice();
					return view.shown && view.pictured && view.title == LineOf("notice_title");
				},
				[](const Screenshot& shot) { return MiddleLit(shot, "the notice"); }}))
			return false;

		const std::string ellipsis = LineOf("ui_conversation_ellipsis_start");
		int pages = 0;
		for (;;)
		{
			std::string page;
			if (!d.Reach({"page " + std::to_string(pages + 1) + " of the notice typed out",
					[&page] {
						const NoticeView view = ReadNotice();
						page = view.page;
						return view.shown && view.revealState != 0 && !view.page.empty();
					},
					nullptr}))
				return false;
			++pages;
			if (pages > 1 && page.rfind(ellipsis, 0) != 0)
			{
				d.Fail("page " + std::to_string(pages) + " of the notice", "it does not open with \"" + ellipsis + "\"");
				return false;
			}
			const std::optional<NoticeView> before = d.Probe<NoticeView>(ReadNotice);
			if (!before || !d.Press("menu_accept"))
				return false;
			if (before->revealState == 2)
				break;
			if (pages >= 8)
			{
				d.Fail("the notice read", "more than 8 pages");
				return false;
			}
			// The next page replaces this one.
			if (!d.Reach({"page " + std::to_string(pages + 1) + " of the notice",
					[page] { return ReadNotice().page != page; }, nullptr}))
				return false;
		}
		std::cout << "the notice read in " << pages << " pages\n";
		if (pages < 2)
		{
			d.Fail("the notice read", "its text fit one page");
			return false;
		}
		// The answer closes the card and ends the talk it belongs to.
		return d.Reach({"the notice answered with 0",
				   [] {
					   const PopupImageMenu* notice = ShownImagePopup();
					   return notice == nullptr || (notice->popup && notice->popup->closed && notice->popup->result == 0);
				   },
				   nullptr}) &&
			d.Reach({"the talk over", [] { return ShownImagePopup() == nullptr && !Talking(); }, nullptr});
	}
}
