/*
 * Prepares a player level in which tests can earn, spend, level up, die and stand in liquids, and
 * then see what the player simulator did about it. Shared definition tables are filled once per
 * process, while the experience table and the deflecting armour are overridden anew for each test.
 * The constructor then starts the achievements and hooks up the recorders. A test spawns the
 * player, changes its surroundings through the helpers and steps time with Update. The outcome is
 * read from the unlocked names, the queued sounds, the spawns and the banners. Helpers that reach
 * into the player's component need the player to be spawned first.
 */
#pragma once

#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/UpdateContext.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Definitions/PriceListDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/State/Persistent.h"
#include "PlayerSimulatorFixture.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/SimulatorFakes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// The player simulator test with what money, experience, upgrades and the
	// per-frame update read besides: the upgrades below (next to the base
	// fixture's), an experience table with the levels at 0, 100, 300, 600 and
	// 1000, a price list "pe_list" of 10, 20 and 30, the resources "pe_gem"
	// (a gemstone worth 4) and "pe_ore" (worth 3), the three achievements the
	// player unlocks, a recording banner handler, and a player that is alive.
	class PlayerEconomyTest : public PlayerSimulatorTest
	{
	protected:
		// The two table overrides are members, so they are already in place when this body runs.
		// Loading comes first in it, because the achievement system is handed tables that must be
		// filled by then.
		PlayerEconomyTest()
		{
			LoadEconomyDefinitions();
			EXPECT_EQ(experience_.Problems(), std::vector<std::string>());
			EXPECT_EQ(deflect_.Problems(), std::vector<std::string>());
			AchievementSystem::Init(Counters(), Achievements());
			// The handler writes into this fixture, so the connection is kept as its last member:
			// it is destroyed first, before the list it fills.
			unlockToken_ = AchievementSystem::GetUnlockedEvent().Connect(
				[this](mapped_const_string_ref name) { unlocked.push_back(name.ToStdString()); });
			level.world->hud.bannerHandler = banners_;
			// Four slots, whatever the backpack upgrades say, so tests can put resources in
			// without owning one.
			State().resourceInventory.slots.resize(4);
		}

		// A static inside a function, so one table serves the tests of the whole process and is
		// built on first use. The achievement table below works the same way.
		static DefinitionTable<AchievementCounterDefinition>& Counters()
		{
			static DefinitionTable<AchievementCounterDefinition> counters(
				"AchievementDefinitions", "Counter", "@Name", "Definitions/pe_achievements.xml", 0);
			return counters;
		}
		static DefinitionTable<AchievementDefinition>& Achievements()
		{
			static DefinitionTable<AchievementDefinition> achievements(
				"AchievementDefinitions", "Achievement", "@Name", "Definitions/pe_achievements.xml", 0);
			return achievements;
		}

		// The base definitions are requested on each call, but the block below runs only once per
		// process. A table that fails to load is therefore reported by the first test alone.
		static void LoadEconomyDefinitions()
		{
			PlayerSimulatorTest::LoadDefinitions();
			static const bool loaded = [] {
				const std::vector<std::string> none;
				// Loading returns the list of problems, so an empty list means that the text was
				// read cleanly. Note that "pe_late_secret" hangs under two parents: "pe_shelf"
				// lists it openly and "pe_vault" as a secret, so the mark belongs to the link and
				// not to the upgrade.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
					<Upgrade Name="steampack.boost"><Tier><Value>1.5</Value></Tier></Upgrade>
					<Upgrade Name="steampack.in_air_cooling"><Tier><Value>0.5</Value></Tier></Upgrade>
					<Upgrade Name="armor.resistliquids"><Tier><Value>2</Value><Value2>3</Value2></Tier></Upgrade>
					<Upgrade Name="backpack.town_portal"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="watertank.water_condenser"><Tier><Value>2</Value></Tier></Upgrade>
					<Upgrade Name="watertank.health_regen"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="backpack.discard_give_money"><Tier><Value>0.5</Value></Tier></Upgrade>
					<Upgrade Name="backpack.discard_give_health"><Tier><Value>1</Value><Value2>10</Value2></Tier></Upgrade>
					<Upgrade Name="pe_single"><IsTopLevelUpgrade>true</IsTopLevelUpgrade>
						<Tier><CogCost>1</CogCost></Tier></Upgrade>
					<Upgrade Name="pe_triple"><IsTopLevelUpgrade>true</IsTopLevelUpgrade>
						<LockedUpgrades><LockedUpgrade Id="pe_secret" IsSecret="true"/></LockedUpgrades>
						<Tier><MoneyCost>1</MoneyCost></Tier><Tier><MoneyCost>2</MoneyCost></Tier>
						<Tier><MoneyCost>3</MoneyCost><RequiredExperienceLevel>3</RequiredExperienceLevel></Tier></Upgrade>
					<Upgrade Name="pe_secret"><Tier><CogCost>1</CogCost><NameStringId>pe_secret_name</NameStringId>
						<Icon>pe_secret_icon</Icon></Tier></Upgrade>
					<Upgrade Name="pe_shelf"><LockedUpgrades><LockedUpgrade Id="pe_late_secret"/>
						<LockedUpgrade Id="pe_plain"/></LockedUpgrades><Tier/></Upgrade>
					<Upgrade Name="pe_vault"><LockedUpgrades><LockedUpgrade Id="pe_late_secret" IsSecret="true"/>
						</LockedUpgrades><Tier/></Upgrade>
					<Upgrade Name="pe_late_secret"><Tier><CogCost>1</CogCost></Tier></Upgrade>
					<Upgrade Name="pe_plain"><Tier><CogCost>1</CogCost></Tier></Upgrade>
					</UpgradeDefinitions>)"),
					none);
				EXPECT_EQ(LoadTableFromText(DefinitionTable<PriceListDefinition>::Instance(),
							  R"(<PriceLists><PriceList Name="pe_list"><Prices>10,20,30</Prices></PriceList>
						</PriceLists>)"),
					none);
				EXPECT_EQ(LoadTableFromText(DefinitionTable<ResourceDefinition>::Instance(),
							  R"(<ResourceDefinitions>
						<Resource Name="pe_gem"><MoneyValue>4</MoneyValue><ExperienceValue>2</ExperienceValue>
							<IsGemstone>true</IsGemstone></Resource>
						<Resource Name="pe_ore"><MoneyValue>3</MoneyValue><ExperienceValue>1</ExperienceValue></Resource>
						</ResourceDefinitions>)"),
					none);
				// One liquid that refills water and one that hurts, to match the two names a test
				// can pass to StandIn.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<LiquidDefinition>::Instance(), R"(<LiquidDefinitions>
						<Liquid Name="pe_spring"><RefillsPlayerWater>true</RefillsPlayerWater></Liquid>
						<Liquid Name="lava"><PeriodicDamage><Amount>1</Amount></PeriodicDamage></Liquid>
						</LiquidDefinitions>)"),
					none);
				const std::string achievements = R"(<AchievementDefinitions>
					<Achievement Name="ach_all_workbench_upgrades"/><Achievement Name="ach_max_level"/>
					<Achievement Name="ach_lazy_person"/></AchievementDefinitions>)";
				// Both tables read the same text. It has no Counter element, and the counter table
				// is expected to accept that without a problem.
				EXPECT_EQ(LoadTableFromText(Counters(), achievements), none);
				EXPECT_EQ(LoadTableFromText(Achievements(), achievements), none);
				return true;
			}();
			(void)loaded;
		}

		// The player on the floor with the armour (health 5), alive.
		Character SpawnAlive(float x = 900.0f)
		{
			// The order matters: the armour has to be owned before the refresh picks it up, and
			// the refresh has to come before the refill, which otherwise would not fill up to the
			// armour's 5.
			Own("armor");
			Character c = SpawnPlayer(x);
			Player().RefreshUpgrades();
			Player().RefillHealth();
			return c;
		}

		// Writes the health directly and so skips whatever taking damage would do; the player's
		// code first meets the death at its next call.
		void Kill() { Component().health->health = 0.0f; }

		// The player type's movement tuning, shared by the players of this
		// test and changed by it before they move.
		PlayerMovementComponentDefinition& Tuning()
		{
			// The component sees its definition as const. The cast changes the shared record
			// itself, not a copy, so the new values also hold for a player of the same type
			// spawned later in the test.
			return const_cast<PlayerMovementComponentDefinition&>(*Component().playerMovement->definition);
		}

		// One player update of dt.
		void Update(float dt = Dt)
		{
			// The clock moves first, so the update is told the time at the end of its step: two
			// updates of 0.5 see 0.5 and then 1.0.
			time_ += dt;
			Player().Update(UpdateContext{dt, time_});
		}

		// A body of the liquid kind that the player stands in from now on.
		void StandIn(const char* liquid)
		{
			auto record = std::make_shared<LiquidComponentDefinition>();
			record->type = InternString(liquid);
			Entity& pool = level.Spawn(
				level.Define(std::string("pe_pool_") + liquid, {{LiquidComponent::ComponentTypeIndex, record}}),
				{0.0f, 0.0f});
			// The pool sits at the origin, wherever the player is. Standing in it comes from this
			// id alone and not from any overlap, and LeaveLiquid ends it by setting the id to 0.
			Component().physics->liquid = pool.id;
		}
		void LeaveLiquid() { Component().physics->liquid = 0; }

		const UpgradeDefinition& Upgrade(const char* name)
		{
			return DefinitionTable<UpgradeDefinition>::Instance().Get(InternString(name));
		}

		bool Unlocked(const std::string& achievement) const
		{
			// True for one unlock or several; a test that cares about repeats has to count in the
			// list itself.
			return std::count(unlocked.begin(), unlocked.end(), achievement) > 0;
		}

		// The sound requests queued so far, by cue.
		std::vector<std::string> Sounds() const
		{
			// Copies the cues and leaves the queue as it is, so a second call returns the earlier
			// requests again unless something else has emptied it.
			std::vector<std::string> cues;
			for (const LevelState::AudioRequest& request : level.world->levelState.audioRequests)
				cues.push_back(request.cue.ToStdString());
			return cues;
		}

		std::size_t WorldTexts() const
		{
			// Counts over the whole spawn list without clearing it, so a test interested in one
			// step has to compare the numbers before and after.
			return std::count_if(level.birth->spawns.begin(), level.birth->spawns.end(),
				[](const auto& spawn) { return spawn.type == "world_text"; });
		}

		StatusUI& Status() { return level.world->hud.GetStatusUI(); }
		RecordingBannerHandler& Banners() { return *banners_; }

		std::vector<std::string> unlocked;
		// The running time that Update passes on. It starts at 0 for each test, as the fixture is
		// built anew.
		double time_ = 0.0;

	private:
		// Other suites of the process hold their own experience table and
		// deflecting armour under these names.
		TableOverride<ExperienceDefinition> experience_{R"(<ExperienceDefinitions>
			<ExperienceDefinition Name="default"><BonusMoneyPerLevel>12.5</BonusMoneyPerLevel>
			<ExperienceLevels>100,300,600,1000</ExperienceLevels>
			<LevelupEffect>pe_levelup</LevelupEffect><LevelupEffect></LevelupEffect>
			</ExperienceDefinition></ExperienceDefinitions>)"};
		// Kept out of the shared load above, so that the value of 1 is in force only while this
		// fixture lives.
		TableOverride<UpgradeDefinition> deflect_{
			R"(<UpgradeDefinitions><Upgrade Name="armor.deflect"><Tier><Value>1</Value></Tier></Upgrade></UpgradeDefinitions>)"};
		// Shared with the HUD, which holds it as its banner handler, so what the HUD shows can be
		// read back through Banners.
		std::shared_ptr<RecordingBannerHandler> banners_ = std::make_shared<RecordingBannerHandler>();
		EventConnection unlockToken_;
	};
}
