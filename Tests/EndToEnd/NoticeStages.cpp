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
		// The game's popup host; null outside a game.
		const PopupMenu* PopupHost()
		{
			auto* game = dynamic_cast<Ingame*>(System::GetActiveScreen());
			return game != nullptr && game->GetGame() != nullptr ? game->GetGame()->GetPopupHost() : nullptr;
		}

		// The image popup the game's popup host shows; null otherwise.
		PopupImageMenu* ShownImagePopup()
		{
			const PopupMenu* host = PopupHost();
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
		};

		// Lets go of the held record on the main thread, however the stage ends.
		struct ReleaseOnTheMainThread
		{
			ProgramDriver& driver;
			PopupPtr& record;
			~ReleaseOnTheMainThread()
			{
				if (record)
					driver.Probe<bool>([this] {
						record.reset();
						return true;
					});
			}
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
			return view;
		}
	}

	bool ReadTheNotice(ProgramDriver& d)
	{
		// Taken and let go on the main thread, which owns the popups.
		PopupPtr record;
		const ReleaseOnTheMainThread release{d, record};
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
			// The record of the popup the host shows, held from before the
			// press: the host lets go of it as the card closes, and its
			// answer is read from it after.
			const std::optional<NoticeView> before = d.Probe<NoticeView>([&record] {
				const PopupMenu* host = PopupHost();
				record = host != nullptr && ShownImagePopup() != nullptr ? host->popup : PopupPtr();
				return ReadNotice();
			});
			if (!before)
				return false;
			if (!record)
			{
				d.Fail("page " + std::to_string(pages) + " of the notice", "the popup host holds no popup for the card");
				return false;
			}
			if (!d.Press("menu_accept"))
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
		const bool answered = d.Reach({"the notice answered with 0",
			[&record] { return record && record->closed && record->result == 0; }, nullptr});
		return answered &&
			d.Reach({"the talk over", [] { return ShownImagePopup() == nullptr && !Talking(); }, nullptr});
	}
}
