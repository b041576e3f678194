// The blocks of the constants that time and dress the interface: the HUD, the
// talk box, the menus and the scripted presentation sequences. None of them
// logs: what is absent keeps the record's value, and numbers read as the
// shared parsers make them.

#include "Game/Definitions/Constants.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	namespace
	{
		// All eight values are attributes of one ExperienceMeter element; a child element of the
		// same name would not be seen.
		void ReadExperienceMeter(const pugi::xml_node& element, Constants::ExperienceMeter& meter)
		{
			// When the block is missing, child returns an empty node, and attribute lookups on it
			// find nothing, so each field falls back to itself without a check here. The other
			// block readers rely on the same.
			const pugi::xml_node block = element.child("ExperienceMeter");
			meter.startupDelay = Xml::GetAttributeFloat(block, "StartupDelay", meter.startupDelay);
			meter.claimTime = Xml::GetAttributeFloat(block, "ClaimTime", meter.claimTime);
			meter.displayTimeMin = Xml::GetAttributeFloat(block, "DisplayTimeMin", meter.displayTimeMin);
			meter.sequenceDelay = Xml::GetAttributeFloat(block, "SequenceDelay", meter.sequenceDelay);
			meter.tickCue = Xml::GetAttributeInterned(block, "TickCue", meter.tickCue);
			meter.fullCue = Xml::GetAttributeInterned(block, "FullCue", meter.fullCue);
			meter.tickCueDelay = Xml::GetAttributeFloat(block, "TickCueDelay", meter.tickCueDelay);
			meter.barFullDelay = Xml::GetAttributeFloat(block, "BarFullDelay", meter.barFullDelay);
		}

		// Mixes two layouts: the money and cogs times are attributes of a nested element, the rest
		// are child elements of StatusUI.
		void ReadStatusUI(const pugi::xml_node& element, Constants::StatusUI& status)
		{
			const pugi::xml_node block = element.child("StatusUI");
			status.currencyPresentationDelay =
				Xml::GetChildFloat(block, "CurrencyPresentationDelay", status.currencyPresentationDelay);
			// One element carries both times, each optional: Money="2" alone sets
			// moneyPresentationTime to 2 and leaves cogsPresentationTime as it was.
			const pugi::xml_node time = block.child("CurrencyPresentationTime");
			status.moneyPresentationTime = Xml::GetAttributeFloat(time, "Money", status.moneyPresentationTime);
			status.cogsPresentationTime = Xml::GetAttributeFloat(time, "Cogs", status.cogsPresentationTime);
			status.currencyPresentationSoundMinInterval = Xml::GetChildFloat(block,
				"CurrencyPresentationSoundMinInterval", status.currencyPresentationSoundMinInterval);
			status.steampackUIOffset = Xml::GetChildVector2(block, "SteampackUIOffset", status.steampackUIOffset);
			ReadChildName(block, "MoneyGainSound", status.moneyGainSound);
		}

		// Reads two sibling blocks, and either may be missing without affecting the other.
		// QuestObjective holds its values as attributes, QuestPresentation as child elements, so a
		// value moved between them has to change form.
		void ReadQuests(const pugi::xml_node& element, Constants::QuestObjective& objective,
			Constants::QuestPresentation& presentation)
		{
			const pugi::xml_node objectiveBlock = element.child("QuestObjective");
			objective.displayTime = Xml::GetAttributeFloat(objectiveBlock, "DisplayTime", objective.displayTime);
			objective.fadeInSpeed = Xml::GetAttributeFloat(objectiveBlock, "FadeInSpeed", objective.fadeInSpeed);
			objective.fadeOutSpeed = Xml::GetAttributeFloat(objectiveBlock, "FadeOutSpeed", objective.fadeOutSpeed);

			// Each wait has its own fallback, so a block holding only WaitPlayEffect leaves
			// waitShowOld and waitHideNew unchanged.
			const pugi::xml_node block = element.child("QuestPresentation");
			presentation.waitShowOld = Xml::GetChildFloat(block, "WaitShowOld", presentation.waitShowOld);
			presentation.waitPlayEffect = Xml::GetChildFloat(block, "WaitPlayEffect", presentation.waitPlayEffect);
			presentation.waitHideNew = Xml::GetChildFloat(block, "WaitHideNew", presentation.waitHideNew);
			ReadChildName(block, "CompletionSound", presentation.completionSound);
			ReadChildName(block, "NewQuestSound", presentation.newQuestSound);
		}

		// Every field comes from its own child element, named like the field but with a capital
		// first letter. The reads do not depend on each other, so neither their order here nor the
		// order in the file carries meaning.
		void ReadPodium(const pugi::xml_node& element, Constants::Podium& podium)
		{
			const pugi::xml_node block = element.child("Podium");
			podium.initialDelay = Xml::GetChildFloat(block, "InitialDelay", podium.initialDelay);
			podium.repositionDelay = Xml::GetChildFloat(block, "RepositionDelay", podium.repositionDelay);
			ReadChildName(block, "SoundPodiumElevate", podium.soundPodiumElevate);
			ReadChildName(block, "SoundPodiumClose", podium.soundPodiumClose);
			ReadChildName(block, "SoundPodiumReopen", podium.soundPodiumReopen);
			ReadChildName(block, "SoundAbilityGain", podium.soundAbilityGain);
			ReadChildName(block, "PlayerInteractBeginAnimation", podium.playerInteractBeginAnimation);
			ReadChildName(block, "PlayerInteractEndAnimation", podium.playerInteractEndAnimation);
			podium.afterAbilityGainDelay =
				Xml::GetChildFloat(block, "AfterAbilityGainDelay", podium.afterAbilityGainDelay);
			podium.upgradeActivateTime = Xml::GetChildFloat(block, "UpgradeActivateTime", podium.upgradeActivateTime);
			podium.upgradeActiveTime = Xml::GetChildFloat(block, "UpgradeActiveTime", podium.upgradeActiveTime);
			podium.abilityGainDelay = Xml::GetChildFloat(block, "AbilityGainDelay", podium.abilityGainDelay);
		}

		// Effect is stored as a name and not looked up here, so this block does not need the
		// effect's own definition to be loaded first.
		void ReadZevivavTeleporter(const pugi::xml_node& element, Constants::ZevivavTeleporter& teleporter)
		{
			const pugi::xml_node block = element.child("ZevivavTeleporter");
			teleporter.initialDelay = Xml::GetChildFloat(block, "InitialDelay", teleporter.initialDelay);
			teleporter.hideDelay = Xml::GetChildFloat(block, "HideDelay", teleporter.hideDelay);
			teleporter.endDelay = Xml::GetChildFloat(block, "EndDelay", teleporter.endDelay);
			ReadChildName(block, "Effect", teleporter.effect);
		}

		// The textures are kept as names too, read from attributes like the two times.
		void ReadEnemyHealthBar(const pugi::xml_node& element, Constants::EnemyHealthBar& bar)
		{
			const pugi::xml_node block = element.child("EnemyHealthBar");
			bar.backTexture = Xml::GetAttributeInterned(block, "BackTexture", bar.backTexture);
			bar.fillTexture = Xml::GetAttributeInterned(block, "FillTexture", bar.fillTexture);
			bar.visibilityTime = Xml::GetAttributeFloat(block, "VisibilityTime", bar.visibilityTime);
			bar.fadeOutTime = Xml::GetAttributeFloat(block, "FadeOutTime", bar.fadeOutTime);
		}

		// Five separate attributes, each with its own fallback, so a file can override Website
		// alone and keep the other four.
		void ReadContact(const pugi::xml_node& element, Constants::Contact& contact)
		{
			const pugi::xml_node block = element.child("Contact");
			contact.website = Xml::GetAttributeInterned(block, "Website", contact.website);
			contact.email = Xml::GetAttributeInterned(block, "Email", contact.email);
			contact.twitter = Xml::GetAttributeInterned(block, "Twitter", contact.twitter);
			contact.facebook = Xml::GetAttributeInterned(block, "Facebook", contact.facebook);
			contact.youtube = Xml::GetAttributeInterned(block, "Youtube", contact.youtube);
		}
	}

	// Reads its share of the constants from the one element passed in: larger blocks go to the
	// helpers above, small ones are read in place. Each read writes different fields, so the calls
	// can be reordered. A new field has to pass its current value as the fallback, or a missing
	// element would reset it.
	void Constants::ParseInterfaceBlocks(const pugi::xml_node& element)
	{
		// The helper gets the parent element and finds its block itself, then writes to the member
		// through a reference.
		ReadExperienceMeter(element, experienceMeter);
		levelUpBannerDelay = Xml::GetChildFloat(element, "LevelUpBannerDelay", levelUpBannerDelay);
		unusedCogsUntilReminder = Xml::GetChildFloat(element, "UnusedCogsUntilReminder", unusedCogsUntilReminder);
		ReadStatusUI(element, statusUI);
		// One call fills two members, as the helper handles both quest blocks.
		ReadQuests(element, questObjective, questPresentation);

		const pugi::xml_node ping = element.child("MapPing");
		mapPing.startEdgeCenterDistance =
			Xml::GetAttributeFloat(ping, "StartEdgeCenterDistance", mapPing.startEdgeCenterDistance);
		mapPing.thresholdScreens = Xml::GetAttributeFloat(ping, "ThresholdScreens", mapPing.thresholdScreens);
		// A child of the constants element itself and not part of MapPing, so it is read even when
		// that block is missing.
		ReadChildInt(element, "MapBaseVisibilityRange", mapBaseVisibilityRange);
		// Looked up inline because only one attribute is needed; without BuddyPing the empty node
		// leads to the fallback.
		buddyPingDelay = Xml::GetAttributeFloat(element.child("BuddyPing"), "Delay", buddyPingDelay);

		// The talk times come as a default and a choice variant: separate elements here, but the
		// Default and Choice attributes of a single element for the fade time below.
		talkUIDefaultFinishTalkTime =
			Xml::GetChildFloat(element, "TalkUIDefaultFinishTalkTime", talkUIDefaultFinishTalkTime);
		talkUIChoiceFinishTalkTime =
			Xml::GetChildFloat(element, "TalkUIChoiceFinishTalkTime", talkUIChoiceFinishTalkTime);
		const pugi::xml_node fade = element.child("TalkUIFadeTime");
		talkUIFadeTime.defaultTime = Xml::GetAttributeFloat(fade, "Default", talkUIFadeTime.defaultTime);
		talkUIFadeTime.choiceTime = Xml::GetAttributeFloat(fade, "Choice", talkUIFadeTime.choiceTime);
		talkUIChoiceDelay = Xml::GetChildFloat(element, "TalkUIChoiceDelay", talkUIChoiceDelay);
		talkUIWidthScale = Xml::GetChildFloat(element, "TalkUIWidthScale", talkUIWidthScale);
		conversationBoxSafeZoneInset =
			Xml::GetChildVector2(element, "ConversationBoxSafeZoneInset", conversationBoxSafeZoneInset);
		ReadChildName(element, "ConversationAdvertisementTexture", conversationAdvertisementTexture);
		// Three attributes share this element, so leaving out Audio keeps the held cue while Time
		// and AreaScale still apply.
		const pugi::xml_node popIn = element.child("InteractableAdvertisementPopIn");
		interactableAdvertisementPopIn.time =
			Xml::GetAttributeFloat(popIn, "Time", interactableAdvertisementPopIn.time);
		interactableAdvertisementPopIn.audio =
			Xml::GetAttributeInterned(popIn, "Audio", interactableAdvertisementPopIn.audio);
		interactableAdvertisementPopIn.areaScale =
			Xml::GetAttributeFloat(popIn, "AreaScale", interactableAdvertisementPopIn.areaScale);
		tutorialIndicatorOffsetY = Xml::GetChildFloat(element, "TutorialIndicatorOffsetY", tutorialIndicatorOffsetY);

		// Attributes of a single element again: MoveTime="1" alone changes moveTime to 1 and
		// leaves both waits.
		const pugi::xml_node pointer = element.child("SequencedWorldPointer");
		sequencedWorldPointer.waitBeforeMoveTime =
			Xml::GetAttributeFloat(pointer, "WaitBeforeMoveTime", sequencedWorldPointer.waitBeforeMoveTime);
		sequencedWorldPointer.moveTime = Xml::GetAttributeFloat(pointer, "MoveTime", sequencedWorldPointer.moveTime);
		sequencedWorldPointer.waitBeforeMoveNextTime =
			Xml::GetAttributeFloat(pointer, "WaitBeforeMoveNextTime", sequencedWorldPointer.waitBeforeMoveNextTime);
		ReadPodium(element, podium);
		ReadZevivavTeleporter(element, zevivavTeleporter);

		ReadEnemyHealthBar(element, enemyHealthBar);
		// A list and not a single value: ReadNameList gets bindableInputs itself to write to, so
		// what becomes of names already held is decided there.
		Xml::ReadNameList(element, "BindableInputs", "Action", bindableInputs);
		ReadChildBool(element, "DrawGameUnderGameMenus", drawGameUnderGameMenus);
		ReadContact(element, contact);
	}
}
