/*
 * Builds one button per save slot, fills it from the session's summary and turns presses into
 * delayed actions. Selecting a slot calls UpdatePrompts, activating it calls ChooseSlot, and the
 * erase prompt calls AskErase, whose popup handler leads to EraseSlot. The handlers leave chosen
 * or pendingErase behind, and Update acts on them. slotHasSave says which slots count as filled
 * and has to change together with the session's saves, since FillSlot reads both.
 */
#include "Menus/ProfileMenu.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Input/InputHandler.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/Constants.h"
#include "Game/SaveSlots/GameSession.h"
#include "Menus/IndicatorBar.h"
#include "Menus/MenuLines.h"
#include "Menus/ProfileScrollArea.h"
#include "Menus/ProfileSlot.h"

#include <string>

namespace vek
{
	namespace
	{
		constexpr const char* SlotSprite = "profile_slot";

		Label* LabelOf(MenuItem& slot, const char* childName)
		{
			return dynamic_cast<Label*>(slot.FindChildPtr(childName));
		}
	}

	ProfileMenu::ProfileMenu(MenuComponents& components, LogoFade* newLogoFade, GameSession* newSession)
		: Menu(components, LayoutName, "menu_profile"), session(newSession), logoFade(newLogoFade)
	{
		indicatorBar = dynamic_cast<IndicatorBar*>(FindChildPtr("indicatorbar_bot"));
		scrollArea = dynamic_cast<ProfileScrollArea*>(FindChildPtr("profilescrollarea_profiles"));
		// Scanned before the loop below, which reads each slot's state from the session.
		if (session != nullptr)
			session->ScanProfiles();
		if (scrollArea == nullptr)
			return;
		for (std::int32_t i = 0; i < GameSession::SlotCount; ++i)
		{
			if (session != nullptr && session->GetSlotSummary(i).state != SaveSlotState::Empty)
				slotHasSave |= 1u << i;
			MakeSlot(i);
		}
		scrollArea->scrollLocked = true;
		if (const std::shared_ptr<MenuItem> selected = scrollArea->selection->GetSelected())
			selected->OnSelected();
		else
			scrollArea->selection->SelectFirst();
		SelectInitialSlot();
		TrackCustomScale();
	}

	ProfileMenu::~ProfileMenu()
	{
		// The popup handlers and the slots' handlers hold this menu as a raw pointer, so they are
		// dropped before it goes; the slots are shared and may outlive it.
		popupConnections.clear();
		for (const std::shared_ptr<ProfileSlot>& slot : slots)
		{
			slot->onActivate = nullptr;
			slot->onSelect = nullptr;
		}
	}

	void ProfileMenu::MakeSlot(std::int32_t slot)
	{
		// Stays empty when the sprite set is absent or not loaded. The slot is still made, so the
		// indices into slots keep matching the save slots.
		SpriteRef look;
		if (components->assetHandler != nullptr)
		{
			if (const auto manager = components->assetHandler->Get<SpriteManager>(InternString(LayoutName)))
			{
				if (manager->IsLoaded())
				{
					if (const boost::intrusive_ptr<Sprite> root = manager->CreateSprite(SlotSprite))
						look = SpriteRef(root);
				}
			}
		}
		auto button = std::make_shared<ProfileSlot>(*components, scrollArea, look);
		const fpRect area = scrollArea->localRect;
		const float w = button->localRect.width;
		const float h = button->localRect.height;
		button->alignment = 8;
		// Centres a column of three rows: with an area 300 high and rows of 80, the first starts
		// at (300 - 240) / 2 = 30, the others at 110 and 190.
		button->localRect = fpRect{(area.width - w) / 2.0f, (area.height - 3.0f * h) / 2.0f +
			static_cast<float>(slot) * h, w, h};
		button->UpdateLayout();
		button->onActivate = [this, slot] { ChooseSlot(slot); };
		button->onSelect = [this, slot] { UpdatePrompts(slot); };
		// Stored before FillSlot, which ignores an index that slots does not hold yet.
		slots.push_back(button);
		FillSlot(slot);
		scrollArea->AddChild(button);
	}

	void ProfileMenu::FillSlot(std::int32_t slot)
	{
		if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size())
			return;
		ProfileSlot& item = *slots[static_cast<std::size_t>(slot)];
		// The bit decides before the summary does: a slot whose bit is clear shows as empty. For
		// slot 2 the tested bit is 4.
		const bool hasSave = (slotHasSave & (1u << slot)) != 0;
		const SaveSlotSummary* summary = session != nullptr ? &session->GetSlotSummary(slot) : nullptr;
		const bool corrupt = hasSave && summary != nullptr && summary->state == SaveSlotState::Corrupt;
		const bool valid = hasSave && summary != nullptr && summary->state == SaveSlotState::Valid;
		const std::string number = std::to_string(slot + 1);

		if (Label* header = LabelOf(item, "label_header"))
		{
			if (!hasSave)
				header->SetTextKey("menu_profile_slot_empty_header");
			else if (corrupt)
				header->SetText(LineOf("menu_profile_header") + " " + number + " - " +
					LineOf("menu_profile_header_corrupt"));
			else
				header->SetText(LineOf("menu_profile_header") + " " + number);
		}
		if (Label* time = LabelOf(item, "label_time"))
		{
			if (!hasSave)
				time->SetTextKey("menu_profile_slot_empty_details");
			else if (corrupt)
				time->SetText(LineOf("menu_profile_corrupt_desc"));
			else
				time->SetText(FormatPlayTime(summary != nullptr ? summary->header.playTime : 0.0));
		}
		// Stands in for the header when there is no session, so that the arguments below can be
		// read; the three labels are hidden then.
		const PersistentHeader empty;
		const PersistentHeader& header = summary != nullptr ? summary->header : empty;
		if (Label* money = LabelOf(item, "label_money"))
		{
			money->hidden = !valid;
			money->SetArgumentValue(0, header.money);
		}
		if (Label* cogs = LabelOf(item, "label_cogs"))
		{
			cogs->hidden = !valid;
			cogs->SetArgumentValue(0, header.cogs);
		}
		if (Label* artifacts = LabelOf(item, "label_artifacts"))
		{
			artifacts->hidden = !valid;
			artifacts->SetArgumentValue(0, header.collectibleCount);
			artifacts->SetArgumentValue(1, Constants::Current != nullptr ? Constants::Current->totalCollectibleCountInGame : 0);
		}
		// Slot 0 with a save plays "save_1", corrupt or not; without one it plays "save_empty".
		if (MenuItem* icon = item.FindChildPtr("profile_icon"))
			icon->PlayAnimation(std::string("save_") + (hasSave ? number : std::string("empty")), true);
	}

	void ProfileMenu::UpdatePrompts(std::int32_t slot)
	{
		if (indicatorBar == nullptr)
			return;
		// The state comes from the session, not from slotHasSave, so after an erase this has to
		// run once the session has deleted the profile.
		const SaveSlotState state = session != nullptr ? session->GetSlotSummary(slot).state : SaveSlotState::Empty;
		const IndicatorBarEntry back("menu_cancel", "back", [this] { Back(); });
		const IndicatorBarEntry erase("menu_discard", "menu_profile_delete", [this] { AskErase(); });
		if (state == SaveSlotState::Valid)
			indicatorBar->SetEntries(back,
				IndicatorBarEntry("menu_accept", "menu_profile_continue", [this, slot] { ChooseSlot(slot); }), erase);
		else if (state == SaveSlotState::Corrupt)
			indicatorBar->SetEntries(back, erase);
		else
			indicatorBar->SetEntries(
				back, IndicatorBarEntry("menu_accept", "menu_profile_start", [this, slot] { ChooseSlot(slot); }));
	}

	void ProfileMenu::SelectInitialSlot()
	{
		if (session == nullptr || scrollArea == nullptr)
			return;
		const std::int32_t index = session->GetCurrentProfile();
		if (index < 0 || static_cast<std::size_t>(index) >= scrollArea->children.size())
			return;
		// Relies on the slots being the scroll area's first children, in slot order.
		scrollArea->selection->Select(scrollArea->children[static_cast<std::size_t>(index)]);
		scrollArea->JumpToTarget();
	}

	std::int32_t ProfileMenu::GetSelectedSlot() const
	{
		const std::shared_ptr<MenuItem> selected = scrollArea != nullptr ? scrollArea->selection->GetSelected() : nullptr;
		for (std::size_t i = 0; i < slots.size(); ++i)
		{
			if (slots[i] == selected)
				return static_cast<std::int32_t>(i);
		}
		return -1;
	}

	bool ProfileMenu::HandleInput(UserInput& input)
	{
		if (IsPlayingOutro())
			return true;
		// Taken before the menu sees the input, so that the "back" prompt cannot answer the same
		// press a second time.
		if (InputHandler::WasActionPressed(input, "menu_cancel"))
		{
			Back();
			return true;
		}
		return Menu::HandleInput(input);
	}

	void ProfileMenu::Back()
	{
		const std::string cue = components->sounds.cancel.c_str();
		if (!cue.empty() && components->soundPlayer)
			components->soundPlayer->Play(cue, 0, fpVector3{}, 1.0f, 1.0f, 0);
		if (onBack)
			onBack();
	}

	void ProfileMenu::ChooseSlot(std::int32_t slot)
	{
		if (session != nullptr)
			session->SetCurrentProfile(slot);
		chosen = true;
	}

	void ProfileMenu::AskErase()
	{
		// The slot is fixed now: a pointer moving over the slots under the
		// question must not change which one "yes" erases.
		const std::int32_t slot = GetSelectedSlot();
		const PopupPtr popup = ShowYesNoPopup(LineOf("popup_confirm_erase_profile_title"),
			LineOf("popup_confirm_erase_profile_text"), EraseLockTime);
		popupConnections.push_back(popup->resultChosen.Connect([this, slot](std::int32_t result) {
			// Result 0 is "yes". If no slot was selected this stores -1, which Update takes as
			// nothing to erase.
			if (result == 0)
				pendingErase = slot;
		}));
	}

	void ProfileMenu::EraseSlot(std::int32_t slot)
	{
		if (slot < 0 || slot >= GameSession::SlotCount)
			return;
		// The session deletes first because FillSlot and UpdatePrompts read its summary again. The
		// bit goes too: with all three slots filled, erasing slot 1 turns binary 111 into 101.
		if (session != nullptr)
			session->DeleteProfile(slot);
		slotHasSave &= ~(1u << slot);
		FillSlot(slot);
		UpdatePrompts(slot);
		// Puts the selection back on the scroll area. The loop is there to find the shared pointer
		// that Select takes, as scrollArea is a raw one.
		selection->Deselect();
		for (const std::shared_ptr<MenuItem>& child : children)
		{
			if (child.get() == scrollArea)
			{
				selection->Select(child);
				child->OnSelected();
				break;
			}
		}
	}

	void ProfileMenu::Update(UpdateContext& context)
	{
		if (chosen)
		{
			// Cleared before the call so that a choice is reported once. The step ends here, so a
			// pending erase waits for the next update.
			chosen = false;
			if (onChosen)
				onChosen();
			return;
		}
		if (pendingErase != -1)
		{
			EraseSlot(pendingErase);
			pendingErase = -1;
		}
		Menu::Update(context);
	}
}
