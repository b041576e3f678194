/*
 * Exercises collecting pickups and the way they move, by driving the pickup simulator against a
 * small player level. A test gives upgrades, spawns the player, builds a pickup type from a
 * record, spawns one and then either calls HandlePickup directly or steps time with UpdatePickups.
 * Tests that rely on a backpack upgrade call OnUpgradesChanged after giving it. Results are read
 * from the saved state, the recorded rewards and banners, the spawn list and the pickup's own
 * body. Several checks flush removed entities first, and lists that pile up are cleared just
 * before the step they measure.
 */
#include "Code/Game/Simulators/Player/PlayerRewardsFixture.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/Pickup/PickupTools.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using PickupCollectTest = PlayerRewardsTest;

		TEST_F(PickupCollectTest, AFullBackpackLeavesTheOreBlinksAndOffersTheBuddyTalkOutsideBossFights)
		{
			Own("backpack");
			Pickups().OnUpgradesChanged();
			level.constants.inventoryFullBuddyConversation = InternString("pk_full_talk");
			SpawnPlayer();
			// The slot holds a resource other than the ore, so the ore cannot be added to it and
			// needs a slot of its own.
			State().resourceInventory.slots[0] = {InternString("pk_v1"), 9};
			const EntityDefinition& ore = PickupType("pk_ore_pickup", Resource("pk_ore"));
			PickupComponent& pickup = SpawnPickup(ore, {600.0f, 1400.0f});

			ConversationSimulator& talk = level.collection->GetConversationSimulator();
			// The round without a boss comes last on purpose: the queue is cleared at the start of
			// a round, so its single offer is still there for the check after the loop.
			for (bool bossFight : {true, false})
			{
				talk.offerQueue.clear();
				// Back to 0, so that the 1.0 expected below has to come from this round's refusal
				// and not from the one before.
				level.world->hud.GetStatusUI().GetInventoryIndicator().blinkTime = 0.0f;
				level.collection->GetBossSimulator().bossBarVisible = bossFight;
				Pickups().HandlePickup(pickup);
				EXPECT_FALSE(Gone(pickup));
				EXPECT_FLOAT_EQ(level.world->hud.GetStatusUI().GetInventoryIndicator().blinkTime, 1.0f);
				EXPECT_EQ(talk.offerQueue.size(), bossFight ? 0u : 1u) << bossFight;
			}
			EXPECT_EQ(talk.offerQueue[0].conversation.ToStdString(), "pk_full_talk");

			// Once a slot frees up the ore is taken, quietly.
			State().resourceInventory.slots[0] = {};
			int changes = 0;
			// Declared after the counter it refers to, so the connection is destroyed first and
			// cannot outlive it.
			EventConnection watch = GameEvents::InventoryChangedEvent.Connect([&changes] { ++changes; });
			Pickups().HandlePickup(pickup);
			EXPECT_TRUE(Gone(pickup));
			EXPECT_EQ(changes, 1);
			EXPECT_EQ(State().resourceInventory.slots[0].count, 1);
			// The name is read after the entity is really removed, since the slot has to keep it
			// without the pickup.
			level.Entities().FlushRemovedEntities();
			EXPECT_EQ(State().resourceInventory.slots[0].name.ToStdString(), "pk_ore");
		}

		TEST_F(PickupCollectTest, PickupMoneyFollowsTheMoneyValueAndShowsItsTextUnderTheResourceText)
		{
			Own("backpack", 2);
			Own("backpack.pickup_money");
			Pickups().OnUpgradesChanged();
			SpawnPlayer();
			struct Case
			{
				int moneyValue;
				int money;
			};
			// The payout shrinks as the resource's own value grows: a value of 1 pays 10, a value
			// of 4 pays 4, and a value of 12 pays nothing.
			const Case cases[] = {{1, 10}, {2, 8}, {3, 6}, {4, 4}, {5, 3}, {6, 2}, {7, 1}, {12, 0}};
			for (const Case& c : cases)
			{
				const std::string name = "pk_v" + std::to_string(c.moneyValue);
				Rewards().money.clear();
				// Each case brings a different resource. Without the clearing, earlier ones would
				// keep their slots and a later pickup could be refused for lack of room.
				State().resourceInventory.Clear();
				const EntityDefinition& type = PickupType(name + "_pickup", Resource(name.c_str()));
				PickupComponent& pickup = SpawnPickup(type, {600.0f, 1400.0f});
				Pickups().HandlePickup(pickup);
				EXPECT_TRUE(Gone(pickup)) << c.moneyValue;
				// A payout of 0 must leave the record empty; an entry with the amount 0 would fail
				// the comparison.
				const std::vector<std::pair<int32_t, int32_t>> expected =
					c.money == 0 ? std::vector<std::pair<int32_t, int32_t>>{} : std::vector<std::pair<int32_t, int32_t>>{{c.money, 1}};
				EXPECT_EQ(Rewards().money, expected) << c.moneyValue;
			}
		}

		TEST_F(PickupCollectTest, OrbsHealByAmountAndShareUnlessScatteringAndGoEvenWhenNothingIsTaken)
		{
			Own("armor", 2);
			SpawnPlayer();
			auto record = std::make_shared<PickupComponentDefinition>();
			record->healAmount = 1.0f;
			record->healPercentage = 0.25f;
			record->pickupEffect = InternString("pk_sparkle");
			const EntityDefinition& orb = PickupType("pk_heal_orb", record);

			// 1 + 0.25 × the armor's 8.
			level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 2.0f);
			PickupComponent& first = SpawnPickup(orb, {600.0f, 1400.0f});
			// A positive scatter time makes HandlePickup leave the orb alone: it stays and health
			// remains 2. With the time at 0 the same call heals by 1 + 2 = 3, giving 5.
			first.scatterTime = 0.2f;
			Pickups().HandlePickup(first);
			EXPECT_FALSE(Gone(first));
			EXPECT_FLOAT_EQ(Health(), 2.0f);
			first.scatterTime = 0.0f;
			Pickups().HandlePickup(first);
			EXPECT_TRUE(Gone(first));
			EXPECT_FLOAT_EQ(Health(), 5.0f);

			// Full health: nothing is taken, the orb goes all the same and shows
			// its effect.
			level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 8.0f);
			PickupComponent& second = SpawnPickup(orb, {600.0f, 1400.0f});
			second.scatterTime = 0.0f;
			// Cleared after the orb itself is spawned, so that the one spawn expected below can
			// only be the effect.
			birth_->spawns.clear();
			Pickups().HandlePickup(second);
			EXPECT_TRUE(Gone(second));
			level.Entities().FlushRemovedEntities();
			ASSERT_EQ(birth_->spawns.size(), 1u);
			EXPECT_EQ(birth_->spawns[0].type, "pk_sparkle");

			// A dead player is not healed; the orb goes.
			level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 0.0f);
			// Were the dead player healed, health would read 3 instead of 0, so the last check
			// tells the two apart.
			PickupComponent& third = SpawnPickup(orb, {600.0f, 1400.0f});
			third.scatterTime = 0.0f;
			Pickups().HandlePickup(third);
			EXPECT_TRUE(Gone(third));
			EXPECT_FLOAT_EQ(Health(), 0.0f);
		}

		TEST_F(PickupCollectTest, CollectiblesAreOwnedOnceAndBlueprintsComeWithTheirBanner)
		{
			SpawnPlayer();
			auto placed = std::make_shared<PickupComponentDefinition>();
			const EntityDefinition& type = PickupType("pk_placed", placed);
			State().collectibles.entries.clear();
			// The first artifact is owned before its pickup arrives, which is what brings up the
			// duplicate warning.
			State().collectibles.AddIfMissing(InternString("pk_art1"));

			LogCapture log;
			PickupComponent& owned = SpawnPickup(type, {600.0f, 1400.0f}, "ep_art1");
			// The editor pickup is named after the components are announced here,
			// so the arrival is told again.
			Pickups().OnPickupAdded(owned);
			EXPECT_TRUE(log.Contains(
				"Collectible 'pk_art1' in level, but is already picked up. Duplicate from other level?"));
			Pickups().HandlePickup(owned);
			EXPECT_TRUE(Gone(owned));
			// The duplicate is collected like a new one, with its banner and hint, but the list
			// must not grow.
			EXPECT_EQ(State().collectibles.entries.size(), 1u);
			ASSERT_EQ(banners_->keyedBanners.size(), 1u);
			EXPECT_EQ(banners_->keyedBanners[0].definition, "banner_artifact");
			EXPECT_EQ(banners_->keyedBanners[0].headerKey, "art1_name");
			EXPECT_EQ(banners_->keyedBanners[0].textKey, "banner_artifact_text");
			EXPECT_EQ(banners_->keyedBanners[0].icon, "icon_art1");
			EXPECT_EQ(level.world->menus.hintState, 3);
			EXPECT_FLOAT_EQ(level.world->menus.hintTime, 4.0f);

			// Without an icon: the warning, and still the banner and the text.
			PickupComponent& iconless = SpawnPickup(type, {600.0f, 1400.0f}, "ep_art2");
			// Only the spawns are cleared. The banner record runs on, hence a count of 2 below,
			// one for each artifact.
			birth_->spawns.clear();
			Pickups().HandlePickup(iconless);
			EXPECT_TRUE(log.Contains("Missing artifact icon for banner in artifact definition 'pk_art2'"));
			EXPECT_EQ(banners_->keyedBanners.size(), 2u);
			ASSERT_FALSE(birth_->spawns.empty());
			EXPECT_EQ(birth_->spawns[0].type, "world_text");
			// One entry from the setup and one from the pickup without an icon; the duplicate
			// added none.
			EXPECT_EQ(State().collectibles.entries.size(), 2u);

			// A value that names no collectible is a blueprint.
			PickupComponent& print = SpawnPickup(type, {600.0f, 1400.0f}, "ep_blue");
			Pickups().HandlePickup(print);
			EXPECT_EQ(Rewards().blueprints, (std::vector<std::pair<std::string, bool>>{{"pk_print", true}}));
		}

		TEST_F(PickupCollectTest, CogsInASafeZoneAskForASaveButOresDoNot)
		{
			Own("backpack");
			Pickups().OnUpgradesChanged();
			SpawnPlayer();
			LevelDefinition safe;
			safe.name = InternString("pk_safe");
			safe.isSafeZone = true;
			// The level state keeps a plain pointer to this local definition, so it is set back to
			// null at the end, before the definition goes out of scope and the fixture is torn
			// down.
			level.Level().currentLevel = &safe;
			int saves = 0;
			EventConnection watch = GameEvents::ImportantActionEvent.Connect([&saves] { ++saves; });

			PickupComponent& ore = SpawnPickup(PickupType("pk_safe_ore", Resource("pk_ore")), {600.0f, 1400.0f});
			Pickups().HandlePickup(ore);
			// Shows that the ore really was taken; otherwise a save count of 0 would prove
			// nothing.
			EXPECT_TRUE(Gone(ore));
			EXPECT_EQ(saves, 0);

			auto cogRecord = std::make_shared<PickupComponentDefinition>();
			cogRecord->upgradeCogs = 2;
			PickupComponent& cog = SpawnPickup(PickupType("pk_cog", cogRecord), {600.0f, 1400.0f});
			Pickups().HandlePickup(cog);
			// One pickup worth two cogs raises one event and counts as one secret, so neither
			// number follows the cog amount.
			EXPECT_EQ(saves, 1);
			EXPECT_EQ(Rewards().cogs, (std::vector<std::pair<int32_t, bool>>{{2, false}}));
			EXPECT_EQ(State().GetSecretsFound(safe.name), 1);
			level.Level().currentLevel = nullptr;
		}

		TEST_F(PickupCollectTest, TheCollectibleCheatGivesTheFirstUnownedOnePerSwitchOn)
		{
			SpawnPlayer();
			State().collectibles.entries.clear();
			// Every collectible of the table but the two of this suite is owned.
			for (const auto& record : DefinitionTable<CollectibleDefinition>::Instance().GetRecords())
				if (record->name != InternString("pk_art1") && record->name != InternString("pk_art2"))
					State().collectibles.AddIfMissing(record->name);
			// The list's size before the cheat is also the index of the first entry the cheat
			// adds, as new entries go to the end.
			const std::size_t before = State().collectibles.entries.size();

			std::vector<std::string> got;
			// Three switches for two unowned collectibles: the third finds nothing to give, yet
			// must still turn the flag off and leave the list at two more than before.
			for (int i = 0; i < 3; ++i)
			{
				PickupSimulator::giveCollectible = true;
				UpdatePickups(Dt);
				EXPECT_FALSE(PickupSimulator::giveCollectible);
			}
			const auto& entries = State().collectibles.entries;
			ASSERT_EQ(entries.size(), before + 2);
			EXPECT_EQ(entries[before].name.ToStdString(), "pk_art1");
			EXPECT_EQ(entries[before + 1].name.ToStdString(), "pk_art2");
		}

		using PickupMotionTest = PlayerRewardsTest;

		TEST_F(PickupMotionTest, PlacedCollectiblesHoverOnACosineOfTheirClock)
		{
			SpawnPlayer();
			PickupComponent& placed =
				SpawnPickup(PickupType("pk_hover", std::make_shared<PickupComponentDefinition>()), {600.0f, 600.0f}, "ep_art1");
			const PhysicsComponent& body = *placed.GetSiblingComponent<PhysicsComponent>();
			for (int step = 1; step <= 60; ++step)
			{
				UpdatePickups(Dt);
				// The expected clock at the first step is Dt and not 0, so it advances before the
				// velocity is set. Summed over time, this speed is a swing of 18 / 1.5 = 12 units
				// to either side of the middle.
				EXPECT_NEAR(body.motion.velocity.y, 18.0f * std::cos(1.5f * step * Dt), 1e-3f) << step;
				EXPECT_FLOAT_EQ(body.motion.velocity.x, 0.0f);
			}
		}

		TEST_F(PickupMotionTest, OrbsDrawASignedOrbitFactorHomeInWithinThreeSecondsAndDieWithThePlayer)
		{
			Own("armor");
			SpawnPlayer();
			auto record = std::make_shared<PickupComponentDefinition>();
			record->healAmount = 1.0f;
			record->scatterTime = 0.5f;
			record->orbitTime = 0.0f;
			record->maxAccelerationTime = 0.0f;
			record->timeUntilVelocityPull = 0.25f;
			record->accelerationPullSpeedup = 100.0f;
			record->maxRandomMovementInDegrees = 90.0f;
			record->pickupEffect = InternString("pk_orb_pop");
			const EntityDefinition& type = PickupType("pk_orb", record);
			PickupComponent& orb = SpawnPickup(type, {300.0f, 900.0f});
			const PhysicsComponent& body = *orb.GetSiblingComponent<PhysicsComponent>();

			bool positive = false;
			bool negative = false;
			// Stops while one more update would end the scattering, so each update in the loop
			// still draws a factor and the first one after it starts the orbit.
			while (orb.scatterTime - Dt > 0.0f)
			{
				UpdatePickups(Dt);
				const float size = std::abs(orb.randomTurn);
				EXPECT_GE(size, 0.7f);
				EXPECT_LT(size, 1.0f);
				(orb.randomTurn > 0.0f ? positive : negative) = true;
			}
			// The half second of scattering has to yield both signs; a factor that kept to one
			// sign would pass the size checks above and fail here.
			EXPECT_TRUE(positive && negative);

			// The orbit: an orbit or acceleration time of 0 is over at once, so
			// the orb accelerates straight at the player at full strength.
			UpdatePickups(Dt);
			const fpVector2 centre{900.0f, 1400.0f};
			const fpVector2 to{centre.x - orb.owner->position.x, centre.y - orb.owner->position.y};
			const float length = std::sqrt(to.x * to.x + to.y * to.y);
			// The strength of 100 is split by direction. From the spawn point, for instance, the
			// way to the centre is (600, 500) with a length of about 781, which gives roughly
			// (76.8, 64.0).
			EXPECT_NEAR(body.motion.acceleration.x, 100.0f * to.x / length, 1e-2f);
			EXPECT_NEAR(body.motion.acceleration.y, 100.0f * to.y / length, 1e-2f);

			// Homing: pinned to the player's centre three seconds in.
			while (orb.timeUntilPull > -3.0f)
				UpdatePickups(Dt);
			// The countdown runs on below zero, so -3 means three seconds of pulling. By then the
			// position has to match the centre itself and not just circle near it.
			EXPECT_FLOAT_EQ(orb.owner->position.x, centre.x);
			EXPECT_FLOAT_EQ(orb.owner->position.y, centre.y);

			// The player dies: the orb goes with its effect.
			level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 0.0f);
			birth_->spawns.clear();
			UpdatePickups(Dt);
			EXPECT_TRUE(Gone(orb));
			level.Entities().FlushRemovedEntities();
			ASSERT_EQ(birth_->spawns.size(), 1u);
			EXPECT_EQ(birth_->spawns[0].type, "pk_orb_pop");
		}

		TEST_F(PickupMotionTest, TheGeneratorsTopOutputStillDrawsAnOrbitFactorBelowOne)
		{
			// Its next output is 2^32 - 1, which as a float share rounds up to 1.
			Random top(0xFFFF0000u, 0xFFFF0000u);
			SetGlobalRandom(&top);
			// A float has 24 significant bits, so 2^32 - 1 becomes 2^32 and a plain division would
			// give exactly 1. The draw has to stay below that.
			EXPECT_LT(PickupTools::NextUnitOpen(), 1.0f);

			Own("armor");
			SpawnPlayer();
			auto record = std::make_shared<PickupComponentDefinition>();
			record->healAmount = 1.0f;
			record->scatterTime = 1.0f;
			PickupComponent& orb = SpawnPickup(PickupType("pk_top_orb", record), {300.0f, 900.0f});
			// The draw above has moved the generator on, so its state is put back to make the
			// update start from the top output again.
			top.SetState(0xFFFF0000u, 0xFFFF0000u);
			UpdatePickups(Dt);
			EXPECT_GE(std::abs(orb.randomTurn), 0.7f);
			EXPECT_LT(std::abs(orb.randomTurn), 1.0f);
			// The global generator points at a local that is about to die. The checks above are
			// EXPECTs, which do not leave the test on failure, so the fixture's generator is put
			// back even then.
			SetGlobalRandom(&random_);
		}

		// The magnetic pull, with a range of 240, a pull speed of 100 and no
		// delay.
		class PickupPullTest : public PlayerRewardsTest
		{
		protected:
			// The upgrades are given before the simulator is told of them, and the player is
			// spawned last. The armor gives the player health, which matters because a dead player
			// pulls nothing.
			PickupPullTest()
			{
				Own("backpack", 2);
				Own("backpack.magnetic_pull");
				Pickups().OnUpgradesChanged();
				Own("armor");
				level.constants.magneticPullRange = 240.0f;
				auto record = Resource("pk_ore");
				record->velocityPullSpeedup = 100.0f;
				record->timeUntilVelocityPull = 0.0f;
				type_ = &PickupType("pk_pulled", record);
				SpawnPlayer();
			}
			// The length of the body's velocity whatever its direction. The pickup must have a
			// physics component.
			float Speed(const PickupComponent& pickup)
			{
				const fpVector2 v = pickup.GetSiblingComponent<PhysicsComponent>()->motion.velocity;
				return std::sqrt(v.x * v.x + v.y * v.y);
			}

			const EntityDefinition* type_ = nullptr;
		};

		TEST_F(PickupPullTest, TheSpeedFallsWithTheSquareOfTheShareOfTheRange)
		{
			struct Case
			{
				float distance;
				float speed;
			};
			// 60 is where the bodies touch anyway.
			const Case cases[] = {{60.0f, 0.0f}, {60.0f + 120.0f, 75.0f}, {60.0f + 240.0f, 0.0f}, {60.0f + 300.0f, 0.0f}};
			for (const Case& c : cases)
			{
				PickupComponent& pickup = SpawnPickup(*type_, {900.0f - c.distance, 1400.0f});
				UpdatePickups(Dt);
				EXPECT_NEAR(Speed(pickup), c.speed, 1e-3f) << c.distance;
				// Taken away again, so that the next distance is measured with a single pickup in
				// the level.
				level.Remove(pickup.GetEntityId(), 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(PickupPullTest, NothingIsPulledWithoutTheUpgradeOrRoomOrALivePlayer)
		{
			struct Case
			{
				const char* what;
				std::function<void()> set;
			};
			const Case cases[] = {
				{"no upgrade", [this] { Lose("backpack.magnetic_pull"); Pickups().OnUpgradesChanged(); }},
				{"full backpack", [this] {
					 // The slots hold the very ore that is to be pulled, so the name matches, but
					 // at 5 apiece they leave no room for more.
					 for (ResourceSlot& slot : State().resourceInventory.slots)
						 slot = {InternString("pk_ore"), 5};
				 }},
				{"dead player", [this] { level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 0.0f); }},
			};
			for (const Case& c : cases)
			{
				// Undoes what the previous case took away, be it upgrade, room or health, so that
				// each case blocks the pull for one reason only.
				Own("backpack.magnetic_pull");
				Pickups().OnUpgradesChanged();
				State().resourceInventory.Clear();
				level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 5.0f);
				c.set();
				// At 120 from the player the share is 60 / 240 = 0.25, so an unblocked pull would
				// show a speed of 93.75.
				PickupComponent& pickup = SpawnPickup(*type_, {780.0f, 1400.0f});
				UpdatePickups(Dt);
				EXPECT_FLOAT_EQ(Speed(pickup), 0.0f) << c.what;
			}
		}

		TEST_F(PickupPullTest, AWalledOffResourceWaitsANewDelay)
		{
			// The pickup lies 480 to the left of the player, beyond the usual 240. The wider range
			// makes the walls the only thing in the way.
			level.constants.magneticPullRange = 600.0f;
			auto record = Resource("pk_ore");
			record->velocityPullSpeedup = 100.0f;
			record->timeUntilVelocityPull = 2.0f;
			// Tile (3, 11) closed on every side: the floor below, walls around.
			level.SetSolid(2, 10, 4, 11);
			level.SetSolid(3, 11, 3, 11, false);
			PickupComponent& pickup = SpawnPickup(PickupType("pk_boxed", record), {420.0f, 1380.0f});
			// The wait is over from the start, so the first update already looks for a way and,
			// finding none, has to set a new wait.
			pickup.timeUntilPull = 0.0f;
			UpdatePickups(Dt);
			EXPECT_FLOAT_EQ(Speed(pickup), 0.0f);
			EXPECT_GT(pickup.timeUntilPull, 0.0f);
			EXPECT_LT(pickup.timeUntilPull, 2.0f);
		}

		TEST_F(PickupPullTest, TheMapIsRebuiltWhenThePlayerChangesTileAndEveryPointThreeSeconds)
		{
			SpawnPickup(*type_, {780.0f, 1400.0f});
			const iVector2 probe{7, 9};
			UpdatePickups(0.125f);
			// The player at (900, 1400) stands in tile (7, 11), as tiles are 120 wide, and the
			// probe lies two steps above.
			EXPECT_EQ(Pickups().distanceMap[probe], 2);
			level.SetSolid(7, 9, 7, 9);
			// Two updates make 0.25 s since the map was built, still short of 0.3; the third makes
			// 0.375 and rebuilds it, which marks the now solid tile with -1.
			UpdatePickups(0.125f);
			UpdatePickups(0.125f);
			EXPECT_EQ(Pickups().distanceMap[probe], 2) << "kept for 0.3 s";
			UpdatePickups(0.125f);
			EXPECT_EQ(Pickups().distanceMap[probe], -1);

			// A step into the next tile rebuilds at once.
			level.SetSolid(7, 9, 7, 9, false);
			// Only one update of 0.125 s follows the last rebuild, so the timer cannot be the
			// cause. From tile (8, 11) the probe is one step across and two up, hence 3.
			Component().owner->position.x += 120.0f;
			UpdatePickups(0.125f);
			EXPECT_EQ(Pickups().mapCentre, (iVector2{8, 11}));
			EXPECT_EQ(Pickups().distanceMap[probe], 3);
		}

		TEST_F(PickupPullTest, TheNextTileIsTheNearestInTheOrderOfTheRelationAndUpWinsATieInAColumn)
		{
			PickupSimulator& pickups = Pickups();
			struct Case
			{
				const char* what;
				fpVector2 pickup;
				fpVector2 player;
				// Just the neighbours that matter to the case; a tile left out has no distance and
				// cannot be chosen.
				std::vector<std::pair<iVector2, int32_t>> map;
				// A point on the edge shared with the expected tile. Only the direction to it is
				// compared, as a vector of length 1.
				fpVector2 aim;
			};
			// Pickups in tile (5, 5) at its centre (660, 660).
			const Case cases[] = {
				{"column tie", {660.0f, 660.0f}, {660.0f, 1300.0f}, {{{5, 4}, 3}, {{5, 6}, 3}}, {660.0f, 600.0f}},
				{"column nearer below", {660.0f, 660.0f}, {660.0f, 1300.0f}, {{{5, 4}, 3}, {{5, 6}, 2}}, {660.0f, 720.0f}},
				{"row tie goes left", {660.0f, 660.0f}, {100.0f, 660.0f}, {{{4, 5}, 4}, {{6, 5}, 4}}, {600.0f, 660.0f}},
				{"left of the player: right first", {660.0f, 660.0f}, {1300.0f, 1300.0f},
					{{{6, 5}, 5}, {{5, 4}, 5}, {{5, 6}, 5}}, {720.0f, 660.0f}},
				{"blocked and unreached tiles do not count", {660.0f, 660.0f}, {1300.0f, 1300.0f},
					{{{6, 5}, -1}, {{5, 6}, 7}}, {660.0f, 720.0f}},
			};
			for (const Case& c : cases)
			{
				// The distances are written straight into the map in place of a build, so the
				// choice is tested without any level geometry. In the last case -1 is the lowest
				// number, yet the tile below with 7 wins.
				pickups.distanceMap.clear();
				for (const auto& [tile, distance] : c.map)
					pickups.distanceMap[tile] = distance;
				fpVector2 direction;
				ASSERT_TRUE(pickups.FindPullDirection(c.pickup, c.player, direction)) << c.what;
				const fpVector2 to{c.aim.x - c.pickup.x, c.aim.y - c.pickup.y};
				const float length = std::sqrt(to.x * to.x + to.y * to.y);
				EXPECT_NEAR(direction.x, to.x / length, 1e-5f) << c.what;
				EXPECT_NEAR(direction.y, to.y / length, 1e-5f) << c.what;
			}
			// With no neighbour reached there is no direction to give, and the call reports that
			// by returning false.
			pickups.distanceMap.clear();
			fpVector2 direction;
			EXPECT_FALSE(pickups.FindPullDirection({660.0f, 660.0f}, {1300.0f, 1300.0f}, direction));
		}
	}
}
