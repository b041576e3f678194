/*
 * Checks what the player simulator does with incoming damage, when it allows the town portal, what
 * a death costs and how the death sequence runs. The damage tests call FilterPlayerDamage directly
 * and compare the damage it lets through, along with the attacks, effects and quakes it sets off.
 * For a death, OnPlayerDied creates the sequence and repeated UpdateDeathSequence calls carry it
 * through numbered states to 8, where DeathFinishedEvent has fired once. The tests themselves hide
 * the banner in state 3 and close the popup in state 5, because the sequence waits for both
 * answers.
 */
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Popup.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Sequences/SequenceDeath.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/Simulators/World/TimeEffectSimulator.h"
#include "Game/Snapshot.h"
#include "PlayerRewardsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using PlayerDamageTest = PlayerRewardsTest;

		// An attacker of 0 means nobody to answer, so retaliation is switched on only together
		// with a real id.
		DamageRequest Hit(const char* type, EntityId attacker = 0)
		{
			DamageRequest request;
			request.damage.damageType = InternString(type);
			request.attacker = attacker;
			request.triggersRetaliation = attacker != 0;
			return request;
		}

		TEST_F(PlayerDamageTest, GutsSavesALethalHitOnceButNotAnOverwhelmingCrush)
		{
			Own("armor");
			Own("armor.guts");
			SpawnPlayer();
			struct Case
			{
				const char* type;
				float damage;
				float result;
			};
			// At health 1 each of these hits is lethal. A crush of 10000 passes in full and leaves
			// guts unspent, while a crush of 7776 and an ordinary hit of 100 are absorbed, so the
			// limit for a crush lies between the two crush values.
			const Case cases[] = {{"crush", 10000.0f, 10000.0f}, {"crush", 7776.0f, 0.0f}, {"hit", 100.0f, 0.0f}};
			for (const Case& c : cases)
			{
				// Guts works once, so it has to be given back before each row; otherwise the row
				// after a save would take full damage.
				State().gutsUsed = false;
				level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 1.0f);
				bool knockback = true;
				bool hit = false;
				EXPECT_FLOAT_EQ(Player().FilterPlayerDamage(c.damage, Hit(c.type), knockback, hit), c.result) << c.damage;
				EXPECT_EQ(State().gutsUsed, c.result == 0.0f) << c.damage;
				if (c.result == 0.0f)
				{
					// A save also refills the health, from 1 to the armor's 5.
					EXPECT_FLOAT_EQ(Health(), 5.0f);
				}
			}
			// Spent: the next lethal hit counts in full.
			bool knockback = true;
			bool hit = false;
			EXPECT_FLOAT_EQ(Player().FilterPlayerDamage(100.0f, Hit("hit"), knockback, hit), 100.0f);
		}

		TEST_F(PlayerDamageTest, ALoadedCheckpointProtectsForAWhileAndACappedHitNeverHeals)
		{
			Own("armor");
			SpawnPlayer();
			level.constants.checkpointBuddhaTime = 5.0f;
			struct Case
			{
				int32_t entryKind;
				float timeInLevel;
				float health;
				float damage;
				float result;
			};
			// Inside the 5 second window a hit may take at most the health minus 0.5: from health
			// 3 a hit of 100 becomes 2.5, and a hit of 1 stays 1. At health 0.3 the cap would be
			// -0.2, which is held at 0 because negative damage would heal. After 6 seconds, or
			// with entry kind 0, the hit counts in full.
			const Case cases[] = {
				{4, 1.0f, 3.0f, 100.0f, 2.5f},
				{3, 1.0f, 3.0f, 100.0f, 2.5f},
				{4, 1.0f, 3.0f, 1.0f, 1.0f},
				{4, 1.0f, 0.3f, 1.0f, 0.0f},
				{4, 6.0f, 3.0f, 100.0f, 100.0f},
				{0, 1.0f, 3.0f, 100.0f, 100.0f},
			};
			for (const Case& c : cases)
			{
				level.Level().entryKind = c.entryKind;
				State().timeInLevel = c.timeInLevel;
				level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, c.health);
				bool knockback = true;
				bool hit = false;
				EXPECT_FLOAT_EQ(Player().FilterPlayerDamage(c.damage, Hit("hit"), knockback, hit), c.result)
					<< c.entryKind << " " << c.timeInLevel << " " << c.health << " " << c.damage;
			}
		}

		TEST_F(PlayerDamageTest, TheSlayerCancelsAHitOnWhatItHitAndThornsAnswerTheRest)
		{
			Own("armor");
			SpawnPlayer();
			Attack().GetOrAddWeapon(InternString("steampack.slayer"));
			Attack().GetOrAddWeapon(InternString("armor.thorns"));
			const EntityId attacker = 77;
			bool knockback = true;
			bool hit = false;
			// The slayer attacks first but has nothing in its list of hit targets, so the damage
			// stands and the thorns answer after it.
			EXPECT_FLOAT_EQ(Player().FilterPlayerDamage(1.0f, Hit("hit", attacker), knockback, hit), 1.0f);
			EXPECT_EQ(Attacks(), (std::vector<std::string>{"steampack.slayer", "armor.thorns"}));
			EXPECT_TRUE(knockback);

			// The recorded attacks add up over calls, so they are cleared to see what the second
			// hit alone sets off.
			level.attack->attacks.clear();
			// With the attacker in the slayer's list the hit is cancelled altogether: no damage,
			// the knockback flag turned off and no thorns.
			Attack().weaponInfos[InternString("steampack.slayer")].hitTargets.push_back(attacker);
			EXPECT_FLOAT_EQ(Player().FilterPlayerDamage(1.0f, Hit("hit", attacker), knockback, hit), 0.0f);
			EXPECT_FALSE(knockback);
			EXPECT_EQ(Attacks(), (std::vector<std::string>{"steampack.slayer"}));
		}

		TEST_F(PlayerDamageTest, HeavyHitsSpawnTheirEffectAndOnlyFallsShake)
		{
			Own("armor");
			SpawnPlayer();
			level.constants.playerHeavyDamage.threshold = 0.5f;
			level.constants.playerHeavyDamage.effect = InternString("pk_heavy");
			level.constants.playerHeavyDamage.quake = InternString("pk_heavy_quake");
			level.constants.playerFallDamageQuake = InternString("pk_fall_quake");
			struct Case
			{
				const char* type;
				float damage;
				bool effect;
				const char* quake;
			};
			// Threshold: 0.5 of the armor's 5.
			const Case cases[] = {{"fall", 2.5f, true, "pk_heavy_quake"}, {"fall", 1.0f, false, "pk_fall_quake"},
				{"hit", 3.0f, true, nullptr}};
			for (const Case& c : cases)
			{
				// Health and both recordings start afresh, so each row is judged by its own hit at
				// full health.
				level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 5.0f);
				birth_->spawns.clear();
				quakes_->quakes.clear();
				bool knockback = true;
				bool hit = false;
				Player().FilterPlayerDamage(c.damage, Hit(c.type), knockback, hit);
				EXPECT_EQ(!birth_->spawns.empty() && birth_->spawns[0].type == "pk_heavy", c.effect) << c.damage;
				EXPECT_EQ(quakes_->quakes, c.quake ? std::vector<std::string>{c.quake} : std::vector<std::string>{})
					<< c.damage;
			}
		}

		TEST_F(PlayerDamageTest, OnlyOpposedBlockingActorsCloserThanTheDistanceBarTheTownPortal)
		{
			auto side = [](const char* faction, bool blocks) {
				auto actor = std::make_shared<ActorComponentDefinition>();
				actor->faction = InternString(faction);
				actor->blocksTownPortal = blocks;
				return actor;
			};
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
			body->sweepTest = true;
			// Set before SpawnPlayer so that the player carries an actor with a faction, without
			// which there would be no side for the enemies to oppose. The player's own actor
			// blocks portals too, yet the first check below passes, so it does not bar itself.
			playerType_ = &level.Define("pk_portal_player",
				{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, Walker()},
					{PlayerMovementComponent::ComponentTypeIndex, PlayerTuning()},
					{AttackComponent::ComponentTypeIndex, std::make_shared<AttackComponentDefinition>()},
					{HealthComponent::ComponentTypeIndex, std::make_shared<HealthComponentDefinition>()},
					{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()},
					{ActorComponent::ComponentTypeIndex, side("pk_miners", true)},
					{PlayerComponent::ComponentTypeIndex, nullptr}});
			Own("armor");
			SpawnPlayer();
			level.constants.townPortalMinEnemyDistance = 300.0f;
			const fpVector2 at = Component().owner->position;
			EXPECT_TRUE(Player().CanUseTownPortal(false));

			struct Case
			{
				const char* faction;
				bool blocks;
				float distance;
				bool usable;
			};
			// The distance itself is still allowed: 300 passes and 299 does not. At 100 an actor
			// of the player's own faction and an opposed one that does not block are both ignored.
			const Case cases[] = {{"pk_bats", true, 300.0f, true}, {"pk_bats", true, 299.0f, false},
				{"pk_miners", true, 100.0f, true}, {"pk_bats", false, 100.0f, true}};
			int index = 0;
			for (const Case& c : cases)
			{
				auto enemyBody = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
				// The running index gives every row a type name of its own.
				const EntityDefinition& enemy = level.Define("pk_portal_enemy_" + std::to_string(index++),
					{{PhysicsComponent::ComponentTypeIndex, enemyBody},
						{ActorComponent::ComponentTypeIndex, side(c.faction, c.blocks)}});
				Entity& spawned = level.Spawn(enemy, {at.x - c.distance, at.y});
				EXPECT_EQ(Player().CanUseTownPortal(false), c.usable) << c.faction << " " << c.distance;
				// The enemy has to be really gone before the next row; the one at 299 would
				// otherwise bar the portal in the two rows after it.
				level.Remove(spawned.id, 1);
				level.Entities().FlushRemovedEntities();
			}

			// A recent hit blocks it; a charge only unless forced.
			Component().portalWaitTimer = 1.0f;
			EXPECT_FALSE(Player().CanUseTownPortal(false));
			EXPECT_TRUE(Player().CanUseTownPortal(true));
			// The wait timer is still running, but the forced call above got past it, so this
			// timer alone causes the refusal.
			Component().portalBlockTimer = 1.0f;
			EXPECT_FALSE(Player().CanUseTownPortal(true));
		}

		// Owns the second backpack tier and a cone of 1 radian, which is 0.5 to either side of
		// straight up.
		class DeathPenaltyTest : public PlayerRewardsTest
		{
		protected:
			DeathPenaltyTest()
			{
				Own("armor");
				Own("backpack", 2);
				Pickups().OnUpgradesChanged();
				SpawnPlayer();
				level.constants.death.penaltyCone = 1.0f;
			}
			// Stack i holds i units of pk_v followed by i, so Fill(3) gives 1, 2 and 3 units. One
			// empty slot remains even for zero stacks, and the fixture defines these resources
			// without a gap only up to 7.
			void Fill(int stacks)
			{
				auto& slots = State().resourceInventory.slots;
				slots.assign(std::size_t(std::max(stacks, 1)), ResourceSlot{});
				for (int i = 0; i < stacks; ++i)
					slots[std::size_t(i)] = {InternString(("pk_v" + std::to_string(i + 1)).c_str()), i + 1};
			}
			// Counts the slots that still hold something, not the units in them.
			int Filled() const
			{
				int n = 0;
				for (const ResourceSlot& slot : level.world->persistent->resourceInventory.slots)
					n += slot.count > 0 ? 1 : 0;
				return n;
			}
			static float Angle(const fpVector2& d) { return std::atan2(d.y, d.x); }
		};

		TEST_F(DeathPenaltyTest, APenaltyTakesItsRoundedShareOfTheStacksAndNeverMoreThanThereAre)
		{
			struct Case
			{
				int stacks;
				float penalty;
				int lost;
				int result;
			};
			// The result is 0 for nothing lost, 1 for a part and 2 for everything. 5 stacks at 0.3
			// make 1.5, rounded up to 2. 3 stacks at 3.0 would make 9 and are limited to 3. The
			// 1e30 row needs that limit before the conversion to an integer, since a float out of
			// the integer's range has no defined result.
			const Case cases[] = {{5, 0.3f, 2, 1}, {0, 0.3f, 0, 0}, {5, 0.0f, 0, 0}, {3, 3.0f, 3, 2}, {5, 1.0f, 5, 2},
				{4, 1e30f, 4, 2}};
			for (const Case& c : cases)
			{
				Fill(c.stacks);
				level.constants.death.penalty = c.penalty;
				EXPECT_EQ(Player().ApplyDeathPenalty(false), c.result) << c.stacks << " " << c.penalty;
				EXPECT_EQ(Filled(), c.stacks - c.lost) << c.stacks << " " << c.penalty;
			}
			// Dying restores a checkpoint: nothing is lost.
			Fill(5);
			level.constants.death.penalty = 1.0f;
			// It is the snapshot that spares the stacks: the launch test passes true as well, but
			// without a snapshot, and does lose them.
			level.world->checkpointSnapshot = std::make_shared<Snapshot>();
			EXPECT_EQ(Player().ApplyDeathPenalty(true), 0);
			EXPECT_EQ(Filled(), 5);
			level.world->checkpointSnapshot.reset();
		}

		TEST_F(DeathPenaltyTest, LaunchesLeaveUpwardsInsideTheConeAndSeveralSpreadEvenly)
		{
			// Y grows downwards, so up is the negative right angle.
			const float up = -std::numbers::pi_v<float> / 2.0f;
			level.constants.death.penalty = 1.0f;
			level.constants.death.resourceStacks = true;
			Fill(1);
			Player().ApplyDeathPenalty(true);
			auto& fired = level.fakes.projectile->fired;
			ASSERT_EQ(fired.size(), 1u);
			EXPECT_EQ(fired[0].type, "projectile_pk_v1");
			// A single launch is only held to the cone, with no fixed angle expected.
			EXPECT_LE(std::abs(Angle(fired[0].direction) - up), 0.5f + 1e-5f);

			fired.clear();
			Fill(3);
			Player().ApplyDeathPenalty(true);
			ASSERT_EQ(fired.size(), 3u);
			// Three launches run from edge to edge: up - 0.5, up and up + 0.5, so the step is the
			// cone divided by one less than their number.
			for (std::size_t i = 0; i < 3; ++i)
				EXPECT_NEAR(Angle(fired[i].direction), up - 0.5f + 0.5f * float(i), 1e-5f) << i;

			// One per unit without stacks: 1 + 2 units.
			fired.clear();
			level.constants.death.resourceStacks = false;
			Fill(2);
			Player().ApplyDeathPenalty(true);
			EXPECT_EQ(fired.size(), 3u);
		}

		// The death sequence with short, distinct timings and a step of 0.1 s
		// on the unscaled clock.
		class DeathSequenceTest : public PlayerRewardsTest
		{
		protected:
			DeathSequenceTest()
			{
				Own("armor");
				SpawnPlayer();
				Constants::Death& death = level.constants.death;
				death.explosionDoneDelay = 0.05f;
				death.bannerDelay = 0.05f;
				death.bannerDisplayTime = 0.35f;
				death.bannerSkipAmount = 0.2f;
				death.popupDelay = 0.05f;
				death.zevivavDuration = 0.15f;
				death.zevivavImage = InternString("pk_zevivav");
				death.penalty = 0.0f;
				// Each delay of 0.05 is over within one step of 0.1, while the banner's 0.35 and
				// the image's 0.15 need several, so the waiting states are really waited in.
				level.collection->GetTimeEffectSimulator().unscaledStep = 0.1f;
				finished_ = GameEvents::DeathFinishedEvent.Connect([this] { ++finishedCount_; });
			}
			~DeathSequenceTest() override
			{
				DropPopups();
				// The instance pointer is cleared in the destructor's body because settings_ is
				// destroyed only after it; otherwise the pointer would dangle into the next test.
				SettingsHandler::SetInstance(nullptr);
			}
			// The states after each update until the death is done (at most 60).
			std::vector<int32_t> Run(const std::function<void(int32_t)>& onState = {})
			{
				std::vector<int32_t> states;
				// Death() is null until OnPlayerDied has run, so that call has to come first. The
				// limit of 60 ends the loop when a sequence gets stuck.
				for (int i = 0; i < 60 && !Death()->done; ++i)
				{
					Player().UpdateDeathSequence();
					// Repeats are folded together, and only the state at the end of an update is
					// seen. The callback runs after this, so a state it brings about itself is
					// missing from the list unless the next update ends in it.
					if (states.empty() || states.back() != Death()->state)
						states.push_back(Death()->state);
					if (onState)
						onState(Death()->state);
				}
				return states;
			}
			void CloseDeathPopup()
			{
				ASSERT_FALSE(GetPopups().empty());
				auto popup = boost::static_pointer_cast<BasicPopup>(GetPopups().back());
				// Taken off the list before Close, so that the code reacting to the closing no
				// longer finds it open; the local pointer keeps it alive meanwhile.
				GetPopups().pop_back();
				popup->Close();
			}

			EventConnection finished_;
			int finishedCount_ = 0;
			std::unique_ptr<SettingsHandler> settings_;
		};

		TEST_F(DeathSequenceTest, AZevivavLevelWithFlashingEndsWithTheImageAndNoBannerOrPopup)
		{
			LevelDefinition zevivav;
			zevivav.deathSequence = true;
			// The level points at a local definition, so the pointer is reset before the test
			// returns.
			level.Level().currentLevel = &zevivav;
			Player().OnPlayerDied({});
			EXPECT_EQ(Run(), (std::vector<int32_t>{1, 7, 8}));
			EXPECT_TRUE(banners_->keyedBanners.empty());
			EXPECT_TRUE(GetPopups().empty());
			ASSERT_EQ(fades_->fades.size(), 2u);
			EXPECT_EQ(fades_->fades[1].second, "pk_zevivav");
			EXPECT_EQ(finishedCount_, 1);
			level.Level().currentLevel = nullptr;
		}

		TEST_F(DeathSequenceTest, TheBannerAndPopupPathFiresTheEndOnceAndShowsWhatWasLost)
		{
			LevelDefinition zevivav;
			zevivav.deathSequence = true;
			level.Level().currentLevel = &zevivav;
			// Without flashing even a zevivav level takes the banner path.
			settings_ = std::make_unique<SettingsHandler>();
			SettingsHandler::SetInstance(settings_.get());
			// The setting is read through the global instance, so it must be registered before the
			// death begins.
			settings_->Register("Game.DisableFlashing", "", Variant(1.0f), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			Player().OnPlayerDied({});
			const PhysicsComponent& body = *Component().owner->GetComponentIfPresent<PhysicsComponent>();
			bool frozenThroughout = true;
			std::vector<int32_t> states = Run([&](int32_t state) {
				// Collected over every update: the player stays hidden exactly as long as the
				// death is not done, and the body neither collides nor falls.
				frozenThroughout = frozenThroughout && Player().hidePlayer == !Death()->done &&
					body.physicalObject->collides == false && body.motion.velocity.y == 0.0f;
				if (state == 3)
					banners_->HideBanner(InternString("banner_dead"));
				if (state == 5 && !GetPopups().empty())
				{
					auto popup = boost::static_pointer_cast<BasicPopup>(GetPopups().back());
					// The penalty is 0 in this fixture, hence the text for nothing lost.
					EXPECT_EQ(popup->text, "popup_died_lost_none_text\npopup_died_end_text");
					CloseDeathPopup();
					// Closing moves the state to 6 at once, without an update. The next update
					// ends in 8, which is why 6 does not show up in the list below.
					EXPECT_EQ(Death()->state, 6);
				}
			});
			EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 4, 5, 8}));
			// No flash over the screen, only the fade-out's black.
			ASSERT_EQ(fades_->fades.size(), 1u);
			EXPECT_FLOAT_EQ(fades_->fades[0].first, 0.25f);
			EXPECT_TRUE(frozenThroughout);
			EXPECT_FALSE(Player().hidePlayer);
			EXPECT_TRUE(Death()->penaltyApplied);
			EXPECT_EQ(finishedCount_, 1);
			// Done: further updates fire nothing more.
			Player().UpdateDeathSequence();
			EXPECT_EQ(finishedCount_, 1);
			level.Level().currentLevel = nullptr;
		}

		// A death read back from a snapshot waits in its popup state, but no
		// snapshot holds the popup: it is shown again, and answering it ends
		// the death as before.
		TEST_F(DeathSequenceTest, ADeathWaitingOnAPopupThatIsGoneShowsItAgain)
		{
			Player().OnPlayerDied({});
			// Run would go on to the end of the death, so this loop stops by itself once the popup
			// is up and leaves it unanswered.
			for (int i = 0; i < 60 && Death()->state != 5; ++i)
			{
				Player().UpdateDeathSequence();
				if (Death()->state == 3)
					banners_->HideBanner(InternString("banner_dead"));
			}
			ASSERT_EQ(Death()->state, 5);
			ASSERT_EQ(GetPopups().size(), 1u);
			// Marks the popup closed without calling Close, so the sequence gets no answer and
			// stays in state 5.
			DropPopups();
			std::vector<int32_t> states = Run([&](int32_t state) {
				if (state == 5 && !GetPopups().empty())
					CloseDeathPopup();
			});
			// Finding no popup, the sequence steps back to 4, shows it again in 5 and ends after
			// the answer.
			EXPECT_EQ(states, (std::vector<int32_t>{4, 5, 8}));
			EXPECT_EQ(finishedCount_, 1);
		}

		TEST_F(DeathSequenceTest, ASkipShortensTheBannerOnce)
		{
			Player().OnPlayerDied({});
			Player().UpdateDeathSequence();
			ASSERT_EQ(Death()->state, 1);
			const float before = Death()->bannerTime;
			for (int i = 0; i < 2; ++i)
			{
				// The input is built anew for each pass, so the second press is as fresh as the
				// first and only bannerSkipped can stop it. Two skips would have taken 0.4 instead
				// of 0.2.
				UserInput input = Input({{"menu_accept", true}});
				Player().HandleDeathSkipInput(input);
			}
			EXPECT_FLOAT_EQ(Death()->bannerTime, before - 0.2f);
			EXPECT_TRUE(Death()->bannerSkipped);
		}

		TEST_F(DeathSequenceTest, APopupClosedBehindAnotherSequenceIsKeptAndAClosingWithoutDeathIsAnError)
		{
			{
				LogCapture log;
				Player().OnDeathPopupClosed();
				EXPECT_TRUE(log.Contains("No death sequence"));
			}
			// Added before the death, so it stands at the front of the active sequences and the
			// death has to wait.
			level.collection->GetSequenceSimulator().AddWalkTo();
			Player().OnPlayerDied({});
			Player().UpdateDeathSequence();
			EXPECT_EQ(Death()->state, 0) << "waits behind the other sequence";
			// The answer arrives while the death is still in state 0 and has to be remembered
			// until its turn comes.
			Player().OnDeathPopupClosed();
			level.Level().activeSequences.front()->done = true;
			// With the finished sequence removed the death moves to the front. The remembered
			// closing then takes it from 0 straight to 8, past the banner and popup states.
			level.Level().activeSequences.erase(level.Level().activeSequences.begin());
			EXPECT_EQ(Run(), (std::vector<int32_t>{8}));
			EXPECT_EQ(finishedCount_, 1);
		}
	}
}
