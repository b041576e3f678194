/*
 * Fills the game's tuning records from XML and makes one of them current. Parse runs three block
 * readers over the same element, and the helpers here each handle one nested block or list. Single
 * values use the field itself as the fallback, so a record keeps its template's values where the
 * file is silent, while the lists built here are replaced whole. After parsing, OnLoaded publishes
 * the default record through the shared Current pointer, and OnTableLoaded checks that such a
 * record exists.
 */
#include "Game/Definitions/Constants.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// The four ranks share this reader and differ only in the element name. When the block is
		// absent, child() gives a null node, its attributes are missing too, and the rank stays as
		// it was.
		void ReadRank(const pugi::xml_node& element, const char* name, Constants::Rank& rank)
		{
			const pugi::xml_node block = element.child(name);
			rank.silver = Xml::GetAttributeInt(block, "Silver", rank.silver);
			rank.gold = Xml::GetAttributeInt(block, "Gold", rank.gold);
			rank.lessIsBetter = Xml::GetAttributeBool(block, "LessIsBetter", rank.lessIsBetter);
		}

		void ReadPlayerCarry(const pugi::xml_node& element, Constants::PlayerCarry& carry)
		{
			const pugi::xml_node block = element.child("PlayerCarry");
			ReadChildName(block, "RigidCharacter", carry.rigidCharacter);
			// The animation values sit one level deeper than the others, as attributes of a
			// grandchild. If either level is missing, the null node carries through and the fields
			// keep their values.
			const pugi::xml_node animation = block.child("Animation");
			carry.walkAnimation = Xml::GetAttributeInterned(animation, "Walk", carry.walkAnimation);
			carry.idleAnimation = Xml::GetAttributeInterned(animation, "Idle", carry.idleAnimation);
			carry.transitionTime = Xml::GetAttributeFloat(animation, "TransitionTime", carry.transitionTime);
			carry.walkSpeedMultiplier = Xml::GetChildFloat(block, "WalkSpeedMultiplier", carry.walkSpeedMultiplier);
			carry.maxSpeedMultiplier = Xml::GetChildFloat(block, "MaxSpeedMultiplier", carry.maxSpeedMultiplier);
		}

		void ReadDeath(const pugi::xml_node& element, Constants::Death& death)
		{
			const pugi::xml_node block = element.child("Death");
			death.particleEffect = Xml::GetAttributeInterned(block, "ParticleEffect", death.particleEffect);
			death.explosionDoneDelay = Xml::GetAttributeFloat(block, "ExplosionDoneDelay", death.explosionDoneDelay);
			death.bannerDelay = Xml::GetAttributeFloat(block, "BannerDelay", death.bannerDelay);
			death.bannerDisplayTime = Xml::GetAttributeFloat(block, "BannerDisplayTime", death.bannerDisplayTime);
			death.bannerSkipAmount = Xml::GetAttributeFloat(block, "BannerSkipAmount", death.bannerSkipAmount);
			death.flashAppearTime = Xml::GetAttributeFloat(block, "FlashAppearTime", death.flashAppearTime);
			// The colour has no fallback argument to pass, so the attribute is tested first.
			// Without the test, a missing attribute would overwrite the inherited colour with
			// whatever an empty text parses to.
			if (const pugi::xml_attribute color = block.attribute("FlashColor"))
				death.flashColor = ParseColor4(color.value());
			death.popupDelay = Xml::GetAttributeFloat(block, "PopupDelay", death.popupDelay);
			death.penalty = Xml::GetAttributeFloat(block, "Penalty", death.penalty);
			death.penaltyCone = Xml::GetAttributeFloat(block, "PenaltyCone", death.penaltyCone);
			death.resourceRandomDirection =
				Xml::GetAttributeBool(block, "ResourceRandomDirection", death.resourceRandomDirection);
			death.resourceStacks = Xml::GetAttributeBool(block, "ResourceStacks", death.resourceStacks);
			death.zevivavImage = Xml::GetAttributeInterned(block, "ZevivavImage", death.zevivavImage);
			death.zevivavSound = Xml::GetAttributeInterned(block, "ZevivavSound", death.zevivavSound);
			death.zevivavDuration = Xml::GetAttributeFloat(block, "ZevivavDuration", death.zevivavDuration);
		}

		void ReadAchievements(const pugi::xml_node& element, Constants::AchievementConstants& achievements)
		{
			// Unlike the death block, these values are child elements with text, so the same names
			// written as attributes have no effect.
			const pugi::xml_node block = element.child("AchievementConstants");
			ReadChildInt(block, "MaxZevivavAlarm", achievements.maxZevivavAlarm);
			ReadChildInt(block, "FallblockMinKillCount", achievements.fallblockMinKillCount);
			achievements.lazyPersonDistance =
				Xml::GetChildFloat(block, "LazyPersonDistance", achievements.lazyPersonDistance);
			ReadChildName(block, "SilverMedalOreResource", achievements.silverMedalOreResource);
			ReadChildInt(block, "MaxLevelValue", achievements.maxLevelValue);
		}

		// A present list replaces the inherited one, closed by the entry that
		// covers every health value above the file's own entries.
		void ReadHealthWarnings(const pugi::xml_node& element, std::vector<Constants::HealthWarning>& warnings)
		{
			const pugi::xml_node list = element.child("HealthWarnings");
			if (!list)
				return;
			// Drops the template's warnings as well, so a present but empty list leaves just the
			// closing entry added below.
			warnings.clear();
			for (pugi::xml_node item = list.child("HealthWarning"); item; item = item.next_sibling("HealthWarning"))
			{
				// Each item starts from the defaults, not from the previous item. One without
				// "Start" therefore gets FLT_MAX and covers every value above the other starts.
				Constants::HealthWarning warning;
				warning.start = Xml::GetAttributeFloat(item, "Start", warning.start);
				warning.sound = Xml::GetAttributeInterned(item, "Sound", warning.sound);
				warning.interval = Xml::GetAttributeFloat(item, "Interval", warning.interval);
				warnings.push_back(warning);
			}
			// The closing entry goes in last and the sort is stable, so a file entry that also
			// starts at FLT_MAX stays ahead of it and is found first. File starts of 50 and 20 end
			// up as 20, 50, FLT_MAX.
			warnings.push_back(Constants::HealthWarning());
			std::stable_sort(warnings.begin(), warnings.end(),
				[](const Constants::HealthWarning& a, const Constants::HealthWarning& b) { return a.start < b.start; });
		}

		void ReadSecretsPerArea(const pugi::xml_node& element, HashMapRH<mapped_const_string_ref, int32_t>& secrets)
		{
			const pugi::xml_node list = element.child("SecretsPerArea");
			if (!list)
				return;
			// The template's areas are not merged in; a present list must name each area it wants
			// counted.
			secrets.clear();
			for (pugi::xml_node area = list.child("Area"); area; area = area.next_sibling("Area"))
			{
				// Both attributes are read before the name is tested, so an area with an empty
				// name still throws when "Secrets" is missing. With both present, an empty name is
				// skipped. A repeated name keeps the last count.
				const mapped_const_string_ref name = InternStdString(Xml::GetRequiredAttributeText(area, "Name"));
				const int32_t count = Xml::GetRequiredAttributeInt(area, "Secrets");
				if (!name.empty())
					secrets[name] = count;
			}
		}

		void ReadHellCaves(const pugi::xml_node& element, std::vector<Constants::HellCave>& caves)
		{
			const pugi::xml_node list = element.child("HellCaves");
			if (!list)
				return;
			caves.clear();
			// A missing attribute gives an empty name, but the pair is still added, so the list
			// has one entry per "Cave" element.
			for (pugi::xml_node cave = list.child("Cave"); cave; cave = cave.next_sibling("Cave"))
				caves.push_back({Xml::GetAttributeInterned(cave, "Transit", mapped_const_string_ref()),
					Xml::GetAttributeInterned(cave, "Main", mapped_const_string_ref())});
		}
	}

	// Gold is tested first because a value good enough for gold normally reaches silver too. With
	// lessIsBetter, silver 10 and gold 5, a value of 5 gives Gold, 8 gives Silver and 11 gives
	// None. With the default thresholds of 0 and lessIsBetter off, any value from 0 up gives Gold.
	Constants::Rank::Medal Constants::Rank::Rate(int32_t value) const
	{
		const auto reaches = [this, value](int32_t threshold) {
			return lessIsBetter ? value <= threshold : value >= threshold;
		};
		if (reaches(gold))
			return Gold;
		return reaches(silver) ? Silver : None;
	}

	// An exception from the game blocks leaves the record partly filled, and the two later readers
	// do not run.
	void Constants::Parse(pugi::xml_node element)
	{
		ParseGameBlocks(element);
		ParsePresentationBlocks(element);
		ParseInterfaceBlocks(element);
	}

	void Constants::ParseGameBlocks(const pugi::xml_node& element)
	{
		ReadChildName(element, "PlayerEntityDefinitionId", playerEntityDefinitionId);
		ReadChildName(element, "PlayerBuddyEntityDefinitionId", playerBuddyEntityDefinitionId);
		playerBuddyOffsetInConversations =
			Xml::GetChildVector2(element, "PlayerBuddyOffsetInConversations", playerBuddyOffsetInConversations);
		playerBuddyOffsetInBuddyConversations = Xml::GetChildVector2(
			element, "PlayerBuddyOffsetInBuddyConversations", playerBuddyOffsetInBuddyConversations);
		buddyConversationHesitateTime =
			Xml::GetChildFloat(element, "BuddyConversationHesitateTime", buddyConversationHesitateTime);
		ReadChildName(element, "PlayerBuddyUpgrade", playerBuddyUpgrade);
		ReadChildName(element, "MinimapUpgrade", minimapUpgrade);
		ReadChildName(element, "InventoryFullBuddyConversation", inventoryFullBuddyConversation);
		ReadChildName(element, "NeedLightBuddyConversation", needLightBuddyConversation);
		ReadChildName(element, "UseUpgradeCogsReminder", useUpgradeCogsReminder);

		ReadChildName(element, "StartOutset", startOutset);
		ReadChildName(element, "RestartLevel", restartLevel);
		ReadChildName(element, "PostgameStartLevel", postgameStartLevel);
		// This list is replaced whole when present, whereas hellCaveFinal is a separate element
		// and can be overridden alone.
		ReadHellCaves(element, hellCaves);
		ReadChildName(element, "HellCaveFinal", hellCaveFinal);

		gravity = Xml::GetChildVector2(element, "Gravity", gravity);
		knockbackTime = Xml::GetChildFloat(element, "KnockbackTime", knockbackTime);
		knockbackForce = Xml::GetChildFloat(element, "KnockbackForce", knockbackForce);
		knockbackMaxUpwardSpeed = Xml::GetChildFloat(element, "KnockbackMaxUpwardSpeed", knockbackMaxUpwardSpeed);
		orbScatterTime = Xml::GetChildFloat(element, "OrbScatterTime", orbScatterTime);
		updateExtentOutsideScreen =
			Xml::GetChildFloat(element, "UpdateExtentOutsideScreen", updateExtentOutsideScreen);
		pullCooldown = Xml::GetChildFloat(element, "PullCooldown", pullCooldown);
		dropMaxDistance = Xml::GetChildFloat(element, "DropMaxDistance", dropMaxDistance);
		// The two limits are read independently. A block with only Max="0.5" on an otherwise
		// default record gives the range 0.15 to 0.5.
		const pugi::xml_node stagger = element.child("StaggerCooldown");
		staggerCooldownMin = Xml::GetAttributeFloat(stagger, "Min", staggerCooldownMin);
		staggerCooldownMax = Xml::GetAttributeFloat(stagger, "Max", staggerCooldownMax);
		magneticPullRange = Xml::GetAttributeFloat(element.child("MagneticPull"), "Range", magneticPullRange);
		// The fields are assigned one by one instead of replacing the struct, so a block that
		// names only some attributes keeps the template's values for the rest.
		const pugi::xml_node bounceBlock = element.child("Bounce");
		bounce.tileCrushTime = Xml::GetAttributeFloat(bounceBlock, "TileCrushTime", bounce.tileCrushTime);
		bounce.tileCrushHits = Xml::GetAttributeInt(bounceBlock, "TileCrushHits", bounce.tileCrushHits);
		bounce.tileCrushHardness = Xml::GetAttributeInt(bounceBlock, "TileCrushHardness", bounce.tileCrushHardness);
		bounce.stunTime = Xml::GetAttributeFloat(bounceBlock, "StunTime", bounce.stunTime);
		const pugi::xml_node heavy = element.child("PlayerHeavyDamage");
		playerHeavyDamage.threshold = Xml::GetAttributeFloat(heavy, "Threshold", playerHeavyDamage.threshold);
		playerHeavyDamage.effect = Xml::GetAttributeInterned(heavy, "Effect", playerHeavyDamage.effect);
		playerHeavyDamage.quake = Xml::GetAttributeInterned(heavy, "Quake", playerHeavyDamage.quake);
		ReadChildName(element, "PlayerFallDamageQuake", playerFallDamageQuake);
		ReadChildName(element, "HookshotOriginBone", hookshotOriginBone);
		const pugi::xml_node origin = element.child("HookshotOriginOffset");
		hookshotOriginOffset.up = Xml::GetAttributeVector2(origin, "Up", hookshotOriginOffset.up);
		hookshotOriginOffset.forward = Xml::GetAttributeVector2(origin, "Forward", hookshotOriginOffset.forward);
		hookshotOriginOffset.down = Xml::GetAttributeVector2(origin, "Down", hookshotOriginOffset.down);
		// This list follows the "Inherit" rule, unlike the hell caves, health warnings and
		// secrets, which drop the inherited entries whenever their element is present.
		Xml::ReadNameList(element, "HookshotBodyParts", "Part", hookshotBodyParts);
		townPortalMinEnemyDistance =
			Xml::GetChildFloat(element, "TownPortalMinEnemyDistance", townPortalMinEnemyDistance);
		townPortalCooldownReset = Xml::GetChildFloat(element, "TownPortalCooldownReset", townPortalCooldownReset);
		townPortalCooldownDamage = Xml::GetChildFloat(element, "TownPortalCooldownDamage", townPortalCooldownDamage);
		checkpointBuddhaTime = Xml::GetChildFloat(element, "CheckpointBuddhaTime", checkpointBuddhaTime);
		rainbowOrbUpgradeEffect =
			Xml::GetAttributeInterned(element.child("RainbowOrbUpgrade"), "Effect", rainbowOrbUpgradeEffect);
		// The helper gets the whole settings element, not the block, because it looks up its own
		// child.
		ReadPlayerCarry(element, playerCarry);

		const pugi::xml_node regeneration = element.child("HealthRegeneration");
		healthRegenerationInterval = Xml::GetAttributeFloat(regeneration, "Interval", healthRegenerationInterval);
		healthRegenerationSound = Xml::GetAttributeInterned(regeneration, "Sound", healthRegenerationSound);
		safeZoneHealthRefillInterval =
			Xml::GetChildFloat(element, "SafeZoneHealthRefillInterval", safeZoneHealthRefillInterval);
		// FindHealthWarning relies on the ascending order this call leaves behind, so code that
		// changes the list elsewhere must sort it again.
		ReadHealthWarnings(element, healthWarnings);
		waterRefillPS = Xml::GetChildFloat(element, "WaterRefillPS", waterRefillPS);
		const pugi::xml_node refill = element.child("WaterRefillAudio");
		waterRefillAudio.loop = Xml::GetAttributeInterned(refill, "Loop", waterRefillAudio.loop);
		waterRefillAudio.done = Xml::GetAttributeInterned(refill, "Done", waterRefillAudio.done);
		waterRefillAudio.pitchUp = Xml::GetAttributeFloat(refill, "PitchUp", waterRefillAudio.pitchUp);
		const pugi::xml_node splash = element.child("LiquidSplash");
		liquidSplash.enterCooldown = Xml::GetAttributeFloat(splash, "EnterCooldown", liquidSplash.enterCooldown);
		liquidSplash.exitCooldown = Xml::GetAttributeFloat(splash, "ExitCooldown", liquidSplash.exitCooldown);

		doorIndicatorDelay = Xml::GetChildFloat(element, "DoorIndicatorDelay", doorIndicatorDelay);
		doorCooldown = Xml::GetChildFloat(element, "DoorCooldown", doorCooldown);
		enterDoorFadeTime = Xml::GetChildFloat(element, "EnterDoorFadeTime", enterDoorFadeTime);

		ReadDeath(element, death);

		ReadAchievements(element, achievements);
		ReadRank(element, "RankPlayTime", rankPlayTime);
		ReadRank(element, "RankDeaths", rankDeaths);
		ReadRank(element, "RankNetWorth", rankNetWorth);
		ReadRank(element, "RankSecrets", rankSecrets);
		ReadChildInt(element, "TotalSecretCountInGame", totalSecretCountInGame);
		ReadChildInt(element, "TotalCollectibleCountInGame", totalCollectibleCountInGame);
		// An area lacking a required attribute throws from here, when the other fields of this
		// method are already set and the map holds just the areas before it.
		ReadSecretsPerArea(element, secretsPerArea);
	}

	// Stores the address of this record, not a copy, so later changes to the record show through
	// Current. Records with other names leave the pointer alone, so their order in the file does
	// not matter.
	void Constants::OnLoaded()
	{
		// Only the record the table kept: a duplicate "default" never gets here.
		if (name == DefaultName())
			Current = this;
	}

	// Looks in the table itself instead of testing Current, so the check does not depend on the
	// pointer. It is static because it concerns the table as a whole, not one record.
	void Constants::OnTableLoaded(const DefinitionTable<Constants>& table)
	{
		if (table.Find(DefaultName()) == nullptr)
			VEK_LOG_FATAL("No " << table.GetItemElement() << " definition 'default' in file '" << table.GetFileName()
								<< "': the game has no current constants");
	}

	// Takes the first entry that covers the value, which is the tightest one because the starts
	// ascend. With starts 20, 50 and FLT_MAX, a value of 20 takes the first entry, 30 the second,
	// and 80 the closing one, which has no sound and an interval of 1. An empty list gives the
	// result's defaults.
	Constants::HealthWarningSound Constants::FindHealthWarning(float value) const
	{
		for (const HealthWarning& warning : healthWarnings)
			if (!(warning.start < value))
				return {warning.sound, warning.interval};
		return {};
	}

	template<>
	DefinitionTable<Constants>& DefinitionTable<Constants>::Instance()
	{
		// Built on the first call, so code that runs during static initialization in another
		// source file can already use it. Every caller shares this one table.
		static DefinitionTable<Constants> table("Constants", "Settings", "@Name", "Definitions/constants.xml", 1);
		return table;
	}
}
