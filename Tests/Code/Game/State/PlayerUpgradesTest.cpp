/*
 * Checks which upgrades a player owns, how owning one brings in others, and what the owned tiers
 * cost and do. Some tests go through SetTier and UnlockBlueprint, with their grants, marks and
 * achievements. Others build an ownership state directly with Holding and only query it.
 * Definitions come from a shared table, and every miss in a tier lookup leads to one shared empty
 * tier, so many checks compare addresses. Suppression hides an upgrade from queries without
 * removing it.
 */
#include "Game/State/PlayerUpgrades.h"

#include "StateDefinitions.h"

#include "Support/AllocationWatch.h"
#include "Support/RecordingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;
		using ::testing::UnorderedElementsAre;

		using Owned = std::pair<std::string, int32_t>;

		mapped_const_string_ref Name(const char* text) { return InternString(text); }

		const UpgradeDefinition& Upgrade(const char* name)
		{
			// Returns a reference into the shared table, so tests can compare the address of a
			// tier with what a lookup returns.
			return DefinitionTable<UpgradeDefinition>::Instance().Get(Name(name));
		}

		std::vector<Owned> TiersOf(const PlayerUpgrades& upgrades)
		{
			// Copies into plain pairs, which print readably when a check fails. The order is the
			// map's own, so tests with several entries compare without regard to order.
			std::vector<Owned> tiers;
			for (const auto& [name, tier] : upgrades.tiers)
				tiers.emplace_back(name.ToStdString(), tier);
			return tiers;
		}

		std::vector<std::string> TextsOf(const NameSet& set)
		{
			std::vector<std::string> texts;
			for (const mapped_const_string_ref& name : set)
				texts.push_back(name.ToStdString());
			return texts;
		}

		// Upgrades owned at the tiers given, with the blueprints and the
		// suppressed upgrades given.
		PlayerUpgrades Holding(const std::vector<std::pair<const char*, int32_t>>& tiers,
			const std::vector<const char*>& blueprints = {}, const std::vector<const char*>& suppressed = {})
		{
			// Writes to the fields directly, so nothing is granted, marked, unlocked or checked.
			// That permits states SetTier would refuse, such as lamp at tier 9 or an upgrade
			// without a definition.
			PlayerUpgrades upgrades;
			for (const auto& [name, tier] : tiers)
				upgrades.tiers[Name(name)] = tier;
			for (const char* name : blueprints)
				upgrades.blueprints.Insert(Name(name));
			for (const char* name : suppressed)
				upgrades.suppressed.push_back(Name(name));
			// Direct writes leave the total untouched, so it has to be computed once the tiers are
			// in.
			upgrades.RecomputeCogsInUse();
			return upgrades;
		}

		// The base class supplies the captured log and the list of unlocked achievements that the
		// tests read.
		class PlayerUpgradesTest : public test::LoggedStateTest
		{
		};

		TEST_F(PlayerUpgradesTest, RaisingATierGrantsFreeSubUpgradesAndUnlocksAchievementsInTierOrder)
		{
			PlayerUpgrades upgrades;
			// Going from nothing to tier 2 passes through tier 1 as well: lamp.focus comes with
			// the first tier, lamp.wide with the second, and both achievements unlock in that
			// order.
			upgrades.SetTier(Name("lamp"), 2, false);
			EXPECT_THAT(TiersOf(upgrades), UnorderedElementsAre(Owned("lamp", 2),
												Owned("lamp.focus", 1),
												Owned("lamp.wide", 1)));
			EXPECT_THAT(TextsOf(upgrades.newMarks), UnorderedElementsAre("lamp", "lamp.focus", "lamp.wide"));
			EXPECT_THAT(unlocked, ElementsAre("st_lamp_1", "st_lamp_2"));
			// Only lamp's second tier costs anything, 2 cogs. The granted sub-upgrades are free.
			EXPECT_EQ(upgrades.cogsInUse, 2);

			PlayerUpgrades quiet;
			// The last argument silences the marks for new upgrades. The grants themselves stay
			// the same, so three entries are still owned.
			quiet.SetTier(Name("lamp"), 2, true);
			EXPECT_EQ(TiersOf(quiet).size(), 3u);
			EXPECT_THAT(TextsOf(quiet.newMarks), IsEmpty());
			EXPECT_THAT(test::Problems(Log()), IsEmpty());
		}

		TEST_F(PlayerUpgradesTest, ATierOutsideTheDefinitionOrAnUnknownNameChangesNothing)
		{
			struct Case
			{
				const char* name;
				int32_t tier;
				const char* warning; // null when accepted
			} cases[] = {
				{"lamp", 2, nullptr},
				{"lamp", 3, "WARNING: Missing upgrade/tier: lamp, tier: 3"},
				{"lamp", -1, "WARNING: Missing upgrade/tier: lamp, tier: -1"},
				{"st_nothing", 1, "WARNING: Missing upgrade/tier: st_nothing, tier: 1"},
			};
			for (const Case& c : cases)
			{
				// The log is shared by all the cases, so a warning from the one before would
				// otherwise be counted again.
				Log().Sink().Clear();
				// Something already owned, so a refused call can be seen to leave the tiers and
				// the cog total of 3 as they were.
				PlayerUpgrades upgrades = Holding({{"drill", 2}});
				upgrades.SetTier(Name(c.name), c.tier, false);
				if (c.warning == nullptr)
				{
					EXPECT_EQ(upgrades.GetTierByName(Name(c.name)), c.tier) << c.name << " " << c.tier;
					EXPECT_THAT(test::Problems(Log()), IsEmpty());
					continue;
				}
				EXPECT_THAT(test::Problems(Log()), ElementsAre(c.warning));
				EXPECT_THAT(TiersOf(upgrades), ElementsAre(Owned("drill", 2))) << c.warning;
				EXPECT_THAT(TextsOf(upgrades.newMarks), IsEmpty()) << c.warning;
				EXPECT_EQ(upgrades.cogsInUse, 3) << c.warning;
			}
		}

		TEST_F(PlayerUpgradesTest, TierZeroRemovesTheEntryAndALowerTierKeepsEarlierGrants)
		{
			PlayerUpgrades upgrades;
			upgrades.SetTier(Name("lamp"), 2, true);
			upgrades.SetTier(Name("lamp"), 1, true);
			EXPECT_EQ(upgrades.GetTier(Upgrade("lamp")), 1);
			// Lamp.wide came with tier 2. Going back to tier 1 does not take it away, since
			// lowering a tier never undoes grants.
			EXPECT_TRUE(upgrades.HasUpgrade(Name("lamp.wide")));
			// The total follows the lowered tier: tier 1 of lamp is free.
			EXPECT_EQ(upgrades.cogsInUse, 0);

			upgrades.SetTier(Name("lamp"), 0, true);
			EXPECT_FALSE(upgrades.HasUpgrade(Name("lamp")));
			EXPECT_EQ(upgrades.GetTier(Upgrade("lamp")), 0);
			EXPECT_FALSE(upgrades.tiers.contains(Name("lamp")));
			// Remove tells whether there was an entry. Tier 0 erased lamp's instead of storing a
			// zero, so nothing is left to remove, while lamp.wide is still there.
			EXPECT_FALSE(upgrades.Remove(Name("lamp")));
			EXPECT_TRUE(upgrades.Remove(Name("lamp.wide")));
		}

		TEST_F(PlayerUpgradesTest, TakingTheQuestPointerAwayKeepsItsParentFromGrantingItAgain)
		{
			PlayerUpgrades upgrades;
			// Setting tier 0 is remembered even though the pointer was never owned, so the order
			// of the next two steps matters: minimap would otherwise grant it.
			upgrades.SetTier(Name("minimap.quest_pointer"), 0, false);
			EXPECT_TRUE(upgrades.questPointerRemoved);
			upgrades.SetTier(Name("minimap"), 1, false);
			EXPECT_TRUE(upgrades.HasUpgrade(Name("minimap")));
			EXPECT_FALSE(upgrades.HasUpgrade(Name("minimap.quest_pointer")));

			// Asking for the pointer by name overrides the earlier refusal and clears the flag.
			upgrades.SetTier(Name("minimap.quest_pointer"), 1, false);
			EXPECT_FALSE(upgrades.questPointerRemoved);
			EXPECT_TRUE(upgrades.HasUpgrade(Name("minimap.quest_pointer")));
		}

		TEST_F(PlayerUpgradesTest, ASuppressedUpgradeReadsAsNotOwnedButStaysStoredAndSaved)
		{
			PlayerUpgrades upgrades = Holding({{"lamp", 1}}, {}, {"lamp"});
			EXPECT_EQ(upgrades.GetTier(Upgrade("lamp")), 0);
			EXPECT_FALSE(upgrades.HasUpgrade(Name("lamp")));
			// An unknown name gives the shared empty tier, whose address then serves as the mark
			// of a miss.
			const UpgradeDefinition::Tier& empty = upgrades.FindEffect(Name("st_nothing"));
			EXPECT_EQ(&upgrades.FindEffect(Name("lamp")), &empty);
			EXPECT_EQ(&upgrades.GetTierValues(Name("lamp")), &empty);
			EXPECT_EQ(empty.cogCost, 0);
			EXPECT_TRUE(empty.achievement.empty());

			const test::Bytes bytes = test::Written([&](OutputArchive& out) { upgrades.Write(out); });
			PlayerUpgrades read;
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			EXPECT_EQ(read.GetTierByName(Name("lamp")), 1);
			// Suppression is not part of the saved data. The reader sees lamp at its stored tier 1
			// again, with that tier's real values.
			EXPECT_EQ(&read.FindEffect(Name("lamp")), &Upgrade("lamp").tiers[0]);
		}

		TEST_F(PlayerUpgradesTest, CogsInUseFollowEverySetTier)
		{
			struct Step
			{
				const char* name;
				int32_t tier;
				int32_t cogsInUse;
			} steps[] = {
				{"drill", 2, 3}, {"lamp", 2, 5}, {"compass", 1, 10}, {"drill", 1, 7}, {"lamp", 0, 5}, {"compass", 0, 0},
			};
			PlayerUpgrades upgrades;
			for (const Step& step : steps)
			{
				upgrades.SetTier(Name(step.name), step.tier, true);
				EXPECT_EQ(upgrades.cogsInUse, step.cogsInUse) << step.name << " " << step.tier;
			}
		}

		TEST_F(PlayerUpgradesTest, AStoredTierPastTheDefinitionReadsAsItsLastTier)
		{
			PlayerUpgrades upgrades = Holding({{"lamp", 9}});
			// The stored number stays 9. Only the lookup of values and the cost are limited to the
			// last tier, at index 1.
			EXPECT_EQ(upgrades.GetTierByName(Name("lamp")), 9);
			EXPECT_EQ(&upgrades.FindEffect(Name("lamp")), &Upgrade("lamp").tiers[1]);
			EXPECT_EQ(upgrades.cogsInUse, 2);
		}

		TEST_F(PlayerUpgradesTest, ASubUpgradeWithoutADefinitionIsReportedAndNeverGranted)
		{
			PlayerUpgrades upgrades;
			upgrades.SetTier(Name("pick"), 1, false);
			EXPECT_THAT(test::Problems(Log()), ElementsAre("ERROR: UpgradeDefinitions 'st_none' not found."));
			EXPECT_THAT(TiersOf(upgrades), ElementsAre(Owned("pick", 1)));
			// Marks are set for every sub-upgrade the tier lists, owned or not: pick.edge has a
			// cost and st_none has no definition, so neither is granted.
			EXPECT_THAT(TextsOf(upgrades.newMarks), UnorderedElementsAre("pick", "pick.edge", "st_none"));
		}

		TEST_F(PlayerUpgradesTest, ABlueprintOwnsAFreeUpgradeAtOnceAndOnlyRecordsOneWithACost)
		{
			PlayerUpgrades upgrades = Holding({{"lamp", 2}});
			upgrades.UnlockBlueprint(Name("lamp"));
			// Pick.map costs nothing, so its blueprint makes it owned at tier 1. Pick.secret has a
			// cost and is only recorded as a blueprint.
			upgrades.UnlockBlueprint(Name("pick.map"));
			upgrades.UnlockBlueprint(Name("pick.secret"));
			EXPECT_THAT(TiersOf(upgrades), UnorderedElementsAre(Owned("lamp", 1),
												Owned("pick.map", 1)));
			EXPECT_FALSE(upgrades.HasUpgrade(Name("pick.secret")));
			EXPECT_THAT(TextsOf(upgrades.blueprints), UnorderedElementsAre("lamp", "pick.map", "pick.secret"));
			EXPECT_THAT(TextsOf(upgrades.newMarks), UnorderedElementsAre("lamp", "pick.map", "pick.secret"));
			EXPECT_EQ(upgrades.cogsInUse, 2); // as it was: no grant recomputes it
			EXPECT_THAT(unlocked, IsEmpty());

			upgrades.UnlockBlueprint(Name("st_x"));
			EXPECT_THAT(test::Problems(Log()), ElementsAre("ERROR: Tried to unlock missing upgrade 'st_x'."));
			// An unknown name is turned away before the blueprint or the mark is stored.
			EXPECT_EQ(upgrades.blueprints.size(), 3u);
			EXPECT_EQ(upgrades.newMarks.size(), 3u);
		}

		TEST_F(PlayerUpgradesTest, PrerequisitesHoldForATierWithinTheDefinition)
		{
			// Pick has two tiers. The first asks for nothing and the second needs lamp at tier 2.
			// Tier numbers start at 1, so 0 and 3 both lie outside and are never met.
			const UpgradeDefinition& pick = Upgrade("pick");
			struct Case
			{
				const char* what;
				int32_t tierNumber;
				PlayerUpgrades upgrades;
				bool met;
			} cases[] = {
				{"tier 0", 0, Holding({{"lamp", 2}}), false},
				{"past the tiers", 3, Holding({{"lamp", 2}}), false},
				{"no prerequisites", 1, Holding({}), true},
				{"prerequisite below its tier", 2, Holding({{"lamp", 1}}), false},
				{"prerequisite at its tier", 2, Holding({{"lamp", 2}}), true},
				{"prerequisite suppressed", 2, Holding({{"lamp", 2}}, {}, {"lamp"}), false},
			};
			for (const Case& c : cases)
				EXPECT_EQ(c.upgrades.ArePrerequisitesMet(c.tierNumber, pick), c.met) << c.what;
		}

		TEST_F(PlayerUpgradesTest, LockedUpgradesAndSecretsAreFoundInAnyUpgradeThatListsThem)
		{
			struct Case
			{
				const char* name;
				bool locked;
				bool secret;
			} cases[] = {
				{"pick.secret", true, true}, // secret in pick, listed again in compass without
				{"compass.dial", true, true},
				{"pick.map", true, false},
				{"drill", false, false},
			};
			for (const Case& c : cases)
			{
				EXPECT_EQ(PlayerUpgrades::IsLockedUpgrade(Name(c.name)), c.locked) << c.name;
				EXPECT_EQ(PlayerUpgrades::IsSecretLockedUpgrade(Name(c.name)), c.secret) << c.name;
			}

			const PlayerUpgrades upgrades = Holding({}, {"compass.dial"});
			// Lamp qualifies through its own sub-upgrades. Compass needs the blueprint of
			// compass.dial, as the empty holding below shows.
			EXPECT_TRUE(upgrades.HasSubUpgradesOrBlueprints(Name("lamp")));
			EXPECT_TRUE(upgrades.HasSubUpgradesOrBlueprints(Name("compass")));
			EXPECT_FALSE(Holding({}).HasSubUpgradesOrBlueprints(Name("compass")));
			EXPECT_FALSE(upgrades.HasSubUpgradesOrBlueprints(Name("drill")));
			EXPECT_FALSE(upgrades.HasSubUpgradesOrBlueprints(Name("st_nothing")));
		}

		TEST_F(PlayerUpgradesTest, ReachableAndUsableSubUpgradesOfOwnedUpgrades)
		{
			struct Case
			{
				const char* what;
				PlayerUpgrades upgrades;
				int32_t cogs;
				bool reachable;
				bool usable;
			} cases[] = {
				{"nothing owned", Holding({}), 99, false, false},
				{"a sub-upgrade too dear", Holding({{"pick", 1}}), 3, true, false},
				{"a sub-upgrade affordable", Holding({{"pick", 1}}), 4, true, true},
				{"every sub-upgrade of the tier held", Holding({{"pick", 1}, {"pick.edge", 1}}), 0, false, true},
				{"a held sub-upgrade suppressed", Holding({{"pick", 1}, {"pick.edge", 1}}, {}, {"pick.edge"}), 0, true,
					false},
				{"the parent suppressed", Holding({{"pick", 1}}, {}, {"pick"}), 99, false, false},
				{"a free blueprint", Holding({{"pick", 1}}, {"pick.map"}), 0, true, true},
				{"a blueprint of a tool not owned", Holding({{"pick.edge", 1}}, {"pick.map"}), 99, false, false},
				{"a blueprint of nothing", Holding({{"pick", 1}, {"pick.edge", 1}}, {"st_phantom"}), 0, false, true},
				{"a tier past the definition", Holding({{"pick", 9}, {"pick.edge", 1}}), 0, true, true},
				{"not a top-level upgrade", Holding({{"compass", 1}}, {"compass.dial"}), 99, true, false},
			};
			for (const Case& c : cases)
			{
				EXPECT_EQ(c.upgrades.HasUnownedReachableUpgrade(), c.reachable) << c.what;
				EXPECT_EQ(c.upgrades.HasUsableSubUpgrade(c.cogs), c.usable) << c.what;
			}
			// Pick lists st_none, which has no definition. These queries pass over it without the
			// error that SetTier logs.
			EXPECT_THAT(test::Problems(Log()), IsEmpty());
		}

		TEST_F(PlayerUpgradesTest, TierValuesComeFromTheOwnedTierAndEveryMissReadsTheSharedEmptyTier)
		{
			const UpgradeDefinition& armor = Upgrade("armor.reduce_falldamage_01");
			const PlayerUpgrades owned = Holding({{"armor.reduce_falldamage_01", 2}});
			// Tier numbers start at 1 and the array at 0, so tier 2 is found at index 1.
			EXPECT_EQ(&owned.GetTierValues(Name("armor.reduce_falldamage_01")), &armor.tiers[1]);
			EXPECT_FLOAT_EQ(owned.GetTierValues(Name("armor.reduce_falldamage_01")).value, 0.3f);
			EXPECT_FLOAT_EQ(owned.FindEffect(Name("armor.reduce_falldamage_01")).value2, 2.0f);

			// The temporary is gone after this line. The reference stays valid because the empty
			// tier does not belong to the object.
			const UpgradeDefinition::Tier& empty = PlayerUpgrades().GetTierValues(Name("armor.reduce_falldamage_01"));
			struct Case
			{
				const char* what;
				PlayerUpgrades upgrades;
				const char* name;
			} cases[] = {
				{"suppressed", Holding({{"armor.reduce_falldamage_01", 2}}, {}, {"armor.reduce_falldamage_01"}),
					"armor.reduce_falldamage_01"},
				{"no definition", Holding({{"st_gone", 1}}), "st_gone"},
				{"tier 0", Holding({{"armor.reduce_falldamage_01", 0}}), "armor.reduce_falldamage_01"},
			};
			for (const Case& c : cases)
			{
				// Each case misses for a different reason, and all must give the same object, with
				// values of 0 that a caller can add in without checking first.
				const UpgradeDefinition::Tier& tier = c.upgrades.GetTierValues(Name(c.name));
				EXPECT_EQ(&tier, &empty) << c.what;
				EXPECT_EQ(tier.value, 0.0f) << c.what;
				EXPECT_EQ(tier.value2, 0.0f) << c.what;
			}

			EXPECT_EQ(FindUpgradeDefinition(Name("armor.reduce_falldamage_01")), &armor);
			EXPECT_EQ(FindUpgradeDefinition(Name("st_gone")), nullptr);
		}

		TEST_F(PlayerUpgradesTest, TierLookupsAllocateNothing)
		{
			if (!test::AllocationWatch::Available())
				GTEST_SKIP() << "only the sanitizer builds watch allocations";
			const PlayerUpgrades owned = Holding({{"armor.reduce_falldamage_01", 2}}, {}, {"lamp"});
			// Interned before the watch starts, so that storing a new name cannot count as an
			// allocation of the lookups.
			const mapped_const_string_ref armor = Name("armor.reduce_falldamage_01");
			const mapped_const_string_ref lamp = Name("lamp");
			const mapped_const_string_ref gone = Name("st_gone");
			float sum = 0.0f;
			const test::AllocationWatch watch;
			for (int i = 0; i < 100; ++i)
			{
				sum += owned.GetTierValues(armor).value + owned.GetTierValues(lamp).value + owned.FindEffect(gone).value;
				sum += FindUpgradeDefinition(armor) ? 1.0f : 0.0f;
			}
			EXPECT_EQ(watch.Largest(), 0u);
			// Each round adds 0.3 for the armor, 0 for the suppressed lamp, 0 for the unknown name
			// and 1 for the definition found, so 100 rounds give 130. The tolerance absorbs float
			// rounding over the many additions.
			EXPECT_NEAR(sum, 130.0f, 1e-3f);
		}
	}
}
