/*
 * Registers switches on local variables and drives them through the registry by their "group/name"
 * text. A registration ties a key to a variable for its own lifetime: Trigger writes to that
 * variable, and once the registration is destroyed the name is neither listed nor triggered. The
 * registry is reached through static calls and may hold other switches, so the tests use names of
 * their own and search the list for them.
 */
#include "Common/Shared/DebugSwitchRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace vek
{
	namespace
	{
		bool Listed(const std::string& name)
		{
			const std::vector<std::string> names = DebugSwitchRegistry::ListNames();
			return std::find(names.begin(), names.end(), name) != names.end();
		}

		class DebugSwitchRegistryTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				// Skipping in SetUp also keeps the test body from running, as its checks need
				// registrations that take effect.
				if (!DebugToolsBuilt())
					GTEST_SKIP() << "built without VEK_DEBUG_TOOLS: declarations register nothing";
			}
		};
	}

	TEST_F(DebugSwitchRegistryTest, APickSetsAOneShotAndFlipsAToggleWhileTheOwnerLives)
	{
		std::uint8_t oneShot = 0;
		bool toggle = false;
		{
			// The inner scope ends both registrations while the variables live on, so a later
			// write to them could still be seen.
			const DebugSwitchRegistration a({DebugSwitchKey::OneShot, "testShot", "test group"}, oneShot);
			const DebugSwitchRegistration b({DebugSwitchKey::Toggle, "testToggle", "test group"}, toggle);
			EXPECT_TRUE(Listed("test group/testShot"));
			EXPECT_TRUE(Listed("test group/testToggle"));

			// A one-shot stays set however often it is picked; its reader clears it.
			for (int pick = 0; pick < 2; ++pick)
			{
				EXPECT_TRUE(DebugSwitchRegistry::Trigger("test group/testShot"));
				EXPECT_EQ(oneShot, 1);
			}
			EXPECT_TRUE(DebugSwitchRegistry::Trigger("test group/testToggle"));
			EXPECT_TRUE(toggle);
			EXPECT_TRUE(DebugSwitchRegistry::Trigger("test group/testToggle"));
			EXPECT_FALSE(toggle);
		}
		// The owner is gone: its bytes are out of reach.
		EXPECT_FALSE(Listed("test group/testShot"));
		// Cleared first, so that a write by the next Trigger would show.
		oneShot = 0;
		EXPECT_FALSE(DebugSwitchRegistry::Trigger("test group/testShot"));
		EXPECT_EQ(oneShot, 0);
		// A group without a name is no switch.
		EXPECT_FALSE(DebugSwitchRegistry::Trigger("test group"));
	}

	TEST_F(DebugSwitchRegistryTest, TwoOwnersOfOneKeyListItOnceAndTheLaterOneGetsThePick)
	{
		std::uint8_t leaving = 0;
		std::uint8_t coming = 0;
		// The optional lets the earlier registration end by hand while the later one is still
		// alive.
		std::optional<DebugSwitchRegistration> first;
		first.emplace(DebugSwitchKey{DebugSwitchKey::OneShot, "stateLoad", "test cheats"}, leaving);
		const DebugSwitchRegistration second({DebugSwitchKey::OneShot, "stateLoad", "test cheats"}, coming);
		const std::vector<std::string> names = DebugSwitchRegistry::ListNames();
		EXPECT_EQ(std::count(names.begin(), names.end(), "test cheats/stateLoad"), 1);
		// The list comes sorted by the full "group/name" text.
		EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

		EXPECT_TRUE(DebugSwitchRegistry::Trigger("test cheats/stateLoad"));
		EXPECT_EQ(coming, 1);
		EXPECT_EQ(leaving, 0);
		// The earlier owner leaving takes only its own registration along.
		first.reset();
		coming = 0;
		EXPECT_TRUE(DebugSwitchRegistry::Trigger("test cheats/stateLoad"));
		EXPECT_EQ(coming, 1);
	}
}
