/*
 * Exercises the health simulator by spawning entities from tuned definitions, sending them hits,
 * heals, liquids or updates, and comparing health, hit count and side effects with expected
 * values. Many tests are tables whose rows may carry one lambda that changes the definition and
 * one that changes the request. The row's loop builds the target, writes its starting state
 * straight into the component and then makes the call. Side effects are read from what the test
 * level collects: knockbacks, hit effects, audio requests, raised behaviour events and an ordered
 * call list. Rows that share an entity or one of these collections must reset it first, or the
 * result of one row leaks into the next.
 */
#include "Code/Game/Simulators/Combat/HealthSimulatorFixture.h"

#include "Common/Engine/UpdateContext.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Definitions/DropComponentDefinition.h"
#include "Game/Definitions/FuseComponentDefinition.h"
#include "Game/Definitions/InteractableComponentDefinition.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Definitions/PushComponentDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Support/RecordingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace vek::test
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		using Change = std::function<void(HealthComponentDefinition&)>;
		using Ask = std::function<void(DamageRequest&)>;

		// Covers the decision in Damage and the arithmetic after it: invulnerability, pokes,
		// rounding, shares of health, reduction and armour. A fresh target is spawned for each
		// row, so no invulnerability is carried over.
		TEST_F(HealthSimulatorTest, WhetherAHitLandsAndHowMuchItTakes)
		{
			// The result of Damage and the knockback are separate expectations because they can
			// differ: armour that stops a damage type makes the hit return false, yet the target
			// is still thrown.
			struct Case
			{
				const char* what;
				// Applied to a definition of 40 health before the type is built. It may be empty,
				// in which case the defaults of Tuning stand.
				Change tuning;
				Ask ask;
				// Starting health, written after the spawn so that it can differ from the
				// definition's. An entity at exactly 0 can still be hit; below 0 it counts as dead
				// and refuses the hit.
				float health;
				// Seconds of invulnerability left, not seconds gone by. With a window of 1 s, 0.05
				// left means the last hit was 0.95 s ago. A request that ignores invulnerability
				// lands then but is refused with 0.95 left, while crush damage lands even there.
				float invulnerable;
				bool hurt;
				// Expected health after rounding. With a quantifier of 10 the amount snaps to tens
				// but is lifted to at least one step, so 3 and 14 take 10 and 15 takes 20. The
				// remainder snaps too: 45 - 10 = 35 ends at 40.
				float healthAfter;
				bool knocked;
			} cases[] = {
				{"ignore-invulnerable after 0.95 s of 1 s", [](auto& d) { d.invulnerableTime = 1.0f; },
					[](auto& r) { r.damage.ignoreInvulnerable = true; }, 10.0f, 0.05f, true, 9.0f, true},
				{"ignore-invulnerable 0.05 s after the last hit", [](auto& d) { d.invulnerableTime = 1.0f; },
					[](auto& r) { r.damage.ignoreInvulnerable = true; }, 10.0f, 0.95f, false, 10.0f, false},
				{"crush through invulnerability", [](auto& d) { d.invulnerableTime = 1.0f; },
					[](auto& r) { r.damage.damageType = InternString("crush"); }, 10.0f, 0.95f, true, 9.0f, true},
				{"health 0 is still hit", nullptr, nullptr, 0.0f, 0.0f, true, -1e-5f, true},
				{"below 0 is dead", nullptr, nullptr, -1e-5f, 0.0f, false, -1e-5f, false},
				{"poke where pokes are refused", [](auto& d) { d.canPoke = false; },
					[](auto& r) { r.damage.poke = true; }, 10.0f, 0.0f, false, 10.0f, false},
				{"quantifier: 3 gives 10", [](auto& d) { d.quantifier = 10.0f; },
					[](auto& r) { r.damage.amount = 3.0f; }, 100.0f, 0.0f, true, 90.0f, true},
				{"quantifier: 14 gives 10", [](auto& d) { d.quantifier = 10.0f; },
					[](auto& r) { r.damage.amount = 14.0f; }, 100.0f, 0.0f, true, 90.0f, true},
				{"quantifier: 15 gives 20", [](auto& d) { d.quantifier = 10.0f; },
					[](auto& r) { r.damage.amount = 15.0f; }, 100.0f, 0.0f, true, 80.0f, true},
				{"quantifier: 35 left reads 40", [](auto& d) { d.quantifier = 10.0f; },
					[](auto& r) { r.damage.amount = 10.0f; }, 45.0f, 0.0f, true, 40.0f, true},
				{"buddha keeps 0.1", [](auto& d) { d.buddha = true; }, [](auto& r) { r.damage.amount = 100.0f; }, 5.0f,
					0.0f, true, 0.1f, true},
				{"reduction 5 of health 20", [](auto& d) { d.health = 20.0f; },
					[](auto& r) {
						// The amount of 1 grows to 20 / (20 - 5) = 1.333, which leaves 18.667 of
						// 20.
						r.damage.reduction = 5;
						r.damage.reductionSet = true;
					},
					20.0f, 0.0f, true, 20.0f - 20.0f / 15.0f, true},
				{"a quarter of 40", nullptr, [](auto& r) { r.damage.percentAmount = 0.25f; }, 40.0f, 0.0f, true, 30.0f,
					true},
				{"a quarter, immune", [](auto& d) { d.percentAmountImmune = true; },
					[](auto& r) {
						// Without a flat amount the hit consists of its share alone. Immunity then
						// leaves the full 40, but the hit still counts as a hurt and still knocks
						// back.
						r.damage.amount = 0.0f;
						r.damage.percentAmount = 0.25f;
					},
					40.0f, 0.0f, true, 40.0f, true},
				{"armour halves the type", [](auto& d) { d.armor = InternString("hd_plate"); },
					[](auto& r) {
						// The plate halves this type: 4 becomes 2, and 10 falls to 8.
						r.damage.amount = 4.0f;
						r.damage.damageType = InternString("hd_pierce");
					},
					10.0f, 0.0f, true, 8.0f, true},
				{"armour stops the type: blocked, thrown", [](auto& d) { d.armor = InternString("hd_plate"); },
					[](auto& r) { r.damage.damageType = InternString("hd_immaterial"); }, 10.0f, 0.0f, false, 10.0f,
					true},
			};
			// One hit per target, so the hit count can be compared with 1 or 0 directly.
			for (const Case& c : cases)
			{
				auto tuning = Tuning(40.0f, c.tuning);
				Entity& target = SpawnTarget(TargetType(tuning));
				HealthComponent& health = HealthOf(target);
				// The component is changed in place through the reference, which is also what the
				// checks below read after the hit.
				health.health = c.health;
				health.invulnerableTime = c.invulnerable;
				DamageRequest request = Hit(1.0f);
				// Rows without a request change hold an empty function, and calling that would
				// throw.
				if (c.ask)
					c.ask(request);

				EXPECT_EQ(Health().Damage(target.id, request), c.hurt) << c.what;
				// Compared with a tolerance because some rows end on fractions that floats cannot
				// hold exactly, such as 20 - 20 / 15.
				EXPECT_NEAR(health.health, c.healthAfter, 1e-4f) << c.what;
				EXPECT_EQ(KnockbacksOf(target.id).size(), c.knocked ? 1u : 0u) << c.what;
				// The count follows the return value and not the knockback: the row that is
				// blocked but thrown stays at 0.
				EXPECT_EQ(health.hitCount, c.hurt ? 1 : 0) << c.what;
			}
		}

		// Runs the same hit twice, once for a target that ignores harmless hits and once for one
		// that wants to hear of them. In both runs health stays at 10 and nothing is thrown; just
		// the return value and the hit count differ.
		TEST_F(HealthSimulatorTest, FriendlyFireSparesTheAttackersSideUnlessItHearsAllDamage)
		{
			for (const bool hearsAll : {false, true})
			{
				Entity& target = SpawnTarget(TargetType(
					Tuning(10.0f, [&](auto& d) { d.hurtEventFromAllDamage = hearsAll; }), "hd_goblins"));
				DamageRequest request = Hit(5.0f);
				// The attacker's side equals the side the target was built with, and this makes
				// the hit friendly fire.
				request.attackerFaction = InternString("hd_goblins");

				EXPECT_EQ(Health().Damage(target.id, request), hearsAll);
				EXPECT_EQ(HealthOf(target).health, 10.0f);
				EXPECT_THAT(KnockbacksOf(target.id), IsEmpty());
				EXPECT_EQ(HealthOf(target).hitCount, hearsAll ? 1 : 0);
			}
		}

		// A damage type without a definition must not stop the hit: its factor falls back to 1, so
		// 2 is taken from 10.
		TEST_F(HealthSimulatorTest, AnUnknownDamageTypeIsReportedAndScalesByOne)
		{
			Entity& target = SpawnTarget(TargetType(Tuning(10.0f)));
			DamageRequest request = Hit(2.0f);
			request.damage.damageType = InternString("hd_nonesuch");
			// Opened before the hit, so that the report made during it is captured.
			LogCapture log;
			EXPECT_TRUE(Health().Damage(target.id, request));
			EXPECT_EQ(HealthOf(target).health, 8.0f);
			// Stops the test here when nothing was logged, since front() on an empty list is
			// undefined.
			ASSERT_FALSE(log.Problems().empty());
			EXPECT_EQ(log.Problems().front(), "ERROR: DamageTypes 'hd_nonesuch' not found.\n");
		}

		// The player: its own faction, a visual effect, a health bar and a hurt
		// sound, 10 health.
		class HealthSimulatorPlayerTest : public HealthSimulatorTest
		{
		protected:
			// Builds a complete player type and spawns it, so the tests of this class start with a
			// living player in the level.
			HealthSimulatorPlayerTest()
			{
				auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
				body->sweepTest = true;
				auto actor = std::make_shared<ActorComponentDefinition>();
				// This side decides which attackers count as the player's own; the faction rows
				// below compare against it.
				actor->faction = InternString("hd_miners");
				// The bar and the sound are switched on so that a test can tell a hit that played
				// its reaction from one that did not.
				playerHealth_ = Tuning(10.0f, [](auto& d) {
					d.barEnabled = true;
					d.hurtSound = InternString("hd_ouch");
				});
				// SpawnPlayer takes no arguments, so the type is stored before the player is
				// spawned. The player component is listed with a null definition because it needs
				// no tuning here.
				playerType_ = &level.Define("hd_player",
					{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, Walker()},
						{PlayerMovementComponent::ComponentTypeIndex, PlayerTuning()},
						{AttackComponent::ComponentTypeIndex, std::make_shared<AttackComponentDefinition>()},
						{HealthComponent::ComponentTypeIndex, playerHealth_},
						{ActorComponent::ComponentTypeIndex, actor},
						{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()},
						{VisualEffectComponent::ComponentTypeIndex, std::make_shared<VisualEffectComponentDefinition>()},
						{PlayerComponent::ComponentTypeIndex, nullptr}});
				player_ = SpawnPlayer().entity;
			}

			HealthComponent& PlayerHealth() { return HealthOf(*player_); }

			std::shared_ptr<HealthComponentDefinition> playerHealth_;
			// A borrowed pointer to an entity the level owns. It stays usable even after a lethal
			// hit, because the player is not removed on death.
			Entity* player_ = nullptr;
		};

		// Each row sends an amount of 4 to the same player at 10 health and changes one influence:
		// difficulty, an owned upgrade or the side of the instigator.
		TEST_F(HealthSimulatorPlayerTest, ThePlayersAmountFollowsDifficultyUpgradesAndFactions)
		{
			// Ids are enough here, as the rows just name these two as instigators. The second one
			// shares the player's side, the first does not.
			const EntityId goblin = SpawnTarget(TargetType(Tuning(10.0f), "hd_goblins")).id;
			const EntityId miner = SpawnTarget(TargetType(Tuning(10.0f), "hd_miners")).id;
			struct Case
			{
				const char* what;
				bool easy;
				std::vector<const char*> owned;
				// An easy amount of 0 is a set value and takes nothing, whereas a request without
				// an easy amount falls back to the normal one.
				Ask ask;
				// Worked from 10 - 4 = 6. Damage reduction makes 4 × 0.75 = 3 and leaves 7,
				// bloodquest 4 × 1.75 = 7 and leaves 3, self immunity 4 × 0.5 = 2 and leaves 8.
				float healthAfter;
			} cases[] = {
				{"easy uses AmountEasy", true, {}, [](auto& r) { r.damage.amountEasy = 1.0f; }, 9.0f},
				{"easy without one uses Amount", true, {}, nullptr, 6.0f},
				{"AmountEasy 0 counts", true, {}, [](auto& r) { r.damage.amountEasy = 0.0f; }, 10.0f},
				{"normal uses Amount", false, {}, [](auto& r) { r.damage.amountEasy = 1.0f; }, 6.0f},
				{"damage reduction takes a quarter", false, {"armor.damage_reduction"}, nullptr, 7.0f},
				{"bloodquest against another side", false, {"fate.bloodquest"},
					[&](auto& r) { r.instigator = goblin; }, 3.0f},
				{"no bloodquest against the own side", false, {"fate.bloodquest"},
					[&](auto& r) { r.instigator = miner; }, 6.0f},
				{"self immunity to the bomb", false, {"pressurebomb.self_immunity"},
					[](auto& r) { r.damage.damageType = InternString("pressure_bomb"); }, 8.0f},
				{"and to the grenade", false, {"pressurebomb.self_immunity"},
					[](auto& r) { r.damage.damageType = InternString("pressure_grenade"); }, 8.0f},
			};
			for (const Case& c : cases)
			{
				// Player and game state are shared by the rows, so difficulty, upgrades, health
				// and invulnerability are all put back before the next hit.
				State().header.easyMode = c.easy;
				State().upgrades.tiers.clear();
				for (const char* upgrade : c.owned)
					Own(upgrade);
				PlayerHealth().health = 10.0f;
				// The hit of the row before may have started an invulnerable window, which would
				// refuse this one.
				PlayerHealth().invulnerableTime = 0.0f;
				DamageRequest request = Hit(4.0f);
				if (c.ask)
					c.ask(request);
				Health().Damage(player_->id, request);
				EXPECT_FLOAT_EQ(PlayerHealth().health, c.healthAfter) << c.what;
			}
		}

		// An active camera target protects the player: the hit is refused before it is counted or
		// shown, not merely reduced to nothing.
		TEST_F(HealthSimulatorPlayerTest, APlayerWhoMayNotBeHurtKeepsEverything)
		{
			level.fakes.camera->targetActive = true;
			PlayerHealth().health = 10.0f;
			EXPECT_FALSE(Health().Damage(player_->id, Hit(4.0f)));
			EXPECT_EQ(PlayerHealth().health, 10.0f);
			EXPECT_EQ(PlayerHealth().hitCount, 0);
			EXPECT_EQ(Component().health->barOpacity, 0.0f);
		}

		// The opposite of a refused hit: this one lands and returns true although health does not
		// move, so flash, bar and sound must still play.
		TEST_F(HealthSimulatorPlayerTest, AHitCappedToNothingStillPlaysTheHurt)
		{
			ScriptSimulator& script = level.collection->GetScriptSimulator();
			// With both script flags set the hit gets through, but at 0.5 health its amount of 4
			// is cut to nothing.
			script.playerInputFrozen = true;
			script.allowPlayerDamage = true;
			PlayerHealth().health = 0.5f;

			EXPECT_TRUE(Health().Damage(player_->id, Hit(4.0f)));
			EXPECT_EQ(PlayerHealth().health, 0.5f);
			const VisualEffectComponent& look = *player_->GetComponentIfPresent<VisualEffectComponent>();
			EXPECT_EQ(look.flashTimer, 0.3f);
			EXPECT_EQ(PlayerHealth().barOpacity, 1.0f);
			ASSERT_FALSE(level.Level().audioRequests.empty());
			// The last request is looked at, so other sounds queued earlier do not disturb the
			// check.
			EXPECT_EQ(level.Level().audioRequests.back().cue, InternString("hd_ouch"));
		}

		// Checks who is named as killer: the instigator if it still exists, else the attacker if
		// it still exists, else nobody. The player survives as an entity, which lets the rows
		// reuse it.
		TEST_F(HealthSimulatorPlayerTest, ALethalHitFiresThePlayersDeathOnceWithItsKiller)
		{
			const Entity& instigator = SpawnTarget(TargetType(Tuning(10.0f)));
			const Entity& attacker = SpawnTarget(TargetType(Tuning(10.0f)));
			struct Case
			{
				const char* what;
				// The ids 9999 and 9998 belong to no spawned entity and play the part of one that
				// has gone.
				EntityId instigator;
				EntityId attacker;
				EntityId killer;
			} cases[] = {
				{"the instigator", instigator.id, attacker.id, instigator.id},
				{"the attacker when the instigator is gone", 9999, attacker.id, attacker.id},
				{"nobody", 9999, 9998, 0},
			};
			for (const Case& c : cases)
			{
				// Declared before the connection whose handler writes to it, so the connection is
				// destroyed first and every row starts with an empty list.
				std::vector<GameEvents::PlayerCauseOfDeath> deaths;
				const EventConnection heard = GameEvents::PlayerDiedEvent.Connect(
					[&](const GameEvents::PlayerCauseOfDeath& cause) { deaths.push_back(cause); });
				// The death sequence of the case before holds the player.
				level.Level().activeSequences.clear();
				// Less than the amount of 5, so the hit is lethal in every row.
				PlayerHealth().health = 3.0f;
				PlayerHealth().invulnerableTime = 0.0f;
				DamageRequest request = Hit(5.0f, c.attacker);
				request.instigator = c.instigator;

				EXPECT_TRUE(Health().Damage(player_->id, request)) << c.what;
				// Exactly one event per death; the assertion also guards the index accesses that
				// follow.
				ASSERT_EQ(deaths.size(), 1u) << c.what;
				EXPECT_EQ(deaths[0].cause, 0) << c.what;
				EXPECT_EQ(deaths[0].killer, c.killer) << c.what;
				// A killer of 0 has no entity to look up, so its definition must be null.
				EXPECT_EQ(deaths[0].killerDefinition, c.killer ? level.Entities().GetComponent<Entity>(c.killer)->definition
																: nullptr)
					<< c.what;
				// The event carries the amount as requested, 5, and not the 3 health that were
				// left to take.
				EXPECT_EQ(deaths[0].damage.amount, 5.0f) << c.what;
				// Health is set to this value on death whatever the overshoot, just below 0 so
				// that the entity counts as dead.
				EXPECT_EQ(PlayerHealth().health, -1e-5f) << c.what;
				EXPECT_TRUE(Alive(player_->id)) << c.what;
			}
		}

		// Friendly fire heard by a target that listens to all damage gives a hurt with an amount
		// of nothing. The bookkeeping and the behaviour event must happen, while flash, shake,
		// quake, sound and bar must not.
		TEST_F(HealthSimulatorTest, AHurtOfNothingIsRecordedButPlaysNoReaction)
		{
			// All the reactions are switched on in the definition, so their absence below comes
			// from the empty amount and not from missing tuning.
			auto tuning = Tuning(10.0f, [](auto& d) {
				d.hurtEventFromAllDamage = true;
				d.barEnabled = true;
				d.hurtShakeAmount = 4.0f;
				d.hurtQuake = InternString("hd_rumble");
				d.hurtSound = InternString("hd_ouch");
			});
			Entity& target = SpawnTarget(TargetType(tuning,
				"hd_goblins", true, {{BehaviorComponent::ComponentTypeIndex, nullptr}}));
			// Attacker 77 and instigator 78 differ on purpose, to show which of them is
			// remembered.
			DamageRequest request = Hit(5.0f, 77);
			request.attackerFaction = InternString("hd_goblins");
			request.instigator = 78;
			request.damage.element = 2;
			request.damage.damageMaterialType = InternString("hd_steel");

			EXPECT_TRUE(Health().Damage(target.id, request));
			const HealthComponent& health = HealthOf(target);
			EXPECT_EQ(health.health, 10.0f);
			EXPECT_EQ(health.hitCount, 1);
			// The instigator is stored, not the attacker.
			EXPECT_EQ(health.lastAttacker, 78u);
			EXPECT_EQ(health.lastHitElement, 2);
			EXPECT_EQ(health.lastHitMaterialType, InternString("hd_steel"));
			ASSERT_EQ(level.behavior->raised.size(), 1u);
			EXPECT_EQ(level.behavior->raised[0].entity, target.id);
			EXPECT_EQ(level.behavior->raised[0].events, 4u);
			EXPECT_EQ(target.GetComponentIfPresent<VisualEffectComponent>()->flashTimer, 0.0f);
			EXPECT_EQ(target.GetComponentIfPresent<VisualEffectComponent>()->shakeTimer, 0.0f);
			EXPECT_THAT(quakes_->quakes, IsEmpty());
			EXPECT_TRUE(level.Level().audioRequests.empty());
			EXPECT_EQ(health.barOpacity, 0.0f);
			// A hit effect still appears, but it is marked as blocked because nothing was taken.
			ASSERT_EQ(level.effect->hitEffects.size(), 1u);
			EXPECT_TRUE(level.effect->hitEffects[0].blocked);
		}

		// The counterpart with a real amount: the same reactions must now all play, and the tuned
		// invulnerable window must start.
		TEST_F(HealthSimulatorTest, AHurtTintsShakesSoundsAndShowsTheBar)
		{
			auto tuning = Tuning(10.0f, [](auto& d) {
				d.barEnabled = true;
				d.hurtShakeAmount = 4.0f;
				d.hurtQuake = InternString("hd_rumble");
				d.hurtSound = InternString("hd_ouch");
				d.invulnerableTime = 0.7f;
			});
			Entity& target = SpawnTarget(TargetType(tuning, nullptr, true));

			EXPECT_TRUE(Health().Damage(target.id, Hit(1.0f)));
			const VisualEffectComponent& look = *target.GetComponentIfPresent<VisualEffectComponent>();
			// Timer and duration are equal right after the hit, which means that flash and shake
			// begin at their full length.
			EXPECT_EQ(look.flashTimer, 0.3f);
			EXPECT_EQ(look.flashDuration, 0.3f);
			EXPECT_EQ(look.flashStrength, 1.0f);
			EXPECT_EQ(look.shakeTimer, 0.3f);
			EXPECT_EQ(look.shakeDuration, 0.3f);
			EXPECT_EQ(look.shakeAmplitude, 4.0f);
			EXPECT_EQ(look.shakeEasing, MathTools::InvLinear);
			EXPECT_THAT(quakes_->quakes, ElementsAre("hd_rumble"));
			ASSERT_EQ(level.Level().audioRequests.size(), 1u);
			EXPECT_EQ(level.Level().audioRequests[0].cue, InternString("hd_ouch"));
			// The sound comes from the middle of the target's box. That box starts at (580, 520)
			// and is 40 by 80, so the middle is (600, 560).
			EXPECT_EQ(level.Level().audioRequests[0].position.x, 600.0f);
			EXPECT_EQ(level.Level().audioRequests[0].position.y, 560.0f);
			EXPECT_EQ(level.Level().audioRequests[0].positional, 1);
			EXPECT_EQ(HealthOf(target).barOpacity, 1.0f);
			// The bar stays at full opacity for this long before it starts to fade.
			EXPECT_EQ(HealthOf(target).barHold, 2.0f);
			EXPECT_EQ(HealthOf(target).invulnerableTime, 0.7f);
			ASSERT_EQ(level.effect->hitEffects.size(), 1u);
			EXPECT_EQ(level.effect->hitEffects[0].material, "flesh");
			EXPECT_FALSE(level.effect->hitEffects[0].blocked);
		}

		// The direction is clamped by its absolute components, brought to length 1, given back its
		// signs and then multiplied with the force per axis.
		TEST_F(HealthSimulatorTest, KnockbackScalesByTypeAndKeepsTheSignsOfItsClampedDirection)
		{
			struct Case
			{
				const char* what;
				fpVector2 direction;
				// Minimum and maximum both zero mean no clamp. In the lifted row (-1, 0) becomes
				// (1, 1) by size, then (0.707, 0.707), and with the old signs and the force
				// (-141.4, 70.7). In the last row a maximum of 0 on x removes that axis and leaves
				// (0, -100).
				fpVector2 minimum;
				fpVector2 maximum;
				fpVector2 velocity;
			} cases[] = {
				// Force (200, 100) from knockback 2 against the plate.
				{"along the hit", {-1.0f, 0.0f}, {}, {}, {-200.0f, 0.0f}},
				{"lifted: zero counts as up", {-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f},
					{-200.0f * std::sqrt(0.5f), 100.0f * std::sqrt(0.5f)}},
				{"held down on x", {-3.0f, -4.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -100.0f}},
			};
			for (const Case& c : cases)
			{
				Entity& target = SpawnTarget(TargetType(Tuning(10.0f, [](auto& d) { d.armor = InternString("hd_plate"); })));
				DamageRequest request = Hit(1.0f);
				request.direction = c.direction;
				// The type and the plate together decide the force, so both must be set for the
				// expected (200, 100).
				request.damage.damageType = InternString("hd_pierce");
				request.damage.knockbackMinDirection = c.minimum;
				request.damage.knockbackMaxDirection = c.maximum;
				Health().Damage(target.id, request);
				const auto knockbacks = KnockbacksOf(target.id);
				ASSERT_EQ(knockbacks.size(), 1u) << c.what;
				EXPECT_NEAR(knockbacks[0].velocity.x, c.velocity.x, 1e-3f) << c.what;
				EXPECT_NEAR(knockbacks[0].velocity.y, c.velocity.y, 1e-3f) << c.what;
				// 0.5 s × multiplier 1 × |(2, 1)|.
				EXPECT_NEAR(knockbacks[0].time, 0.5f * std::sqrt(5.0f), 1e-4f) << c.what;
			}
		}

		// The attacker is thrown when it struck directly and the damage type is on the target's
		// list. A projectile or another type leaves it alone, but the target's ordinary hit effect
		// still plays.
		TEST_F(HealthSimulatorTest, TheAttackerIsThrownBackOnlyByItsOwnListedHits)
		{
			struct Case
			{
				const char* what;
				// Stands for a hit whose instigator is not the attacker itself.
				bool viaProjectile;
				const char* type;
				bool noHitEffects;
				bool thrown;
				bool effect;
			} cases[] = {
				{"own listed hit", false, "hd_pierce", false, true, true},
				{"without the hit effect", false, "hd_pierce", true, true, false},
				{"through a projectile", true, "hd_pierce", false, false, true},
				{"a type not listed", false, "hd_other", false, false, true},
			};
			for (const Case& c : cases)
			{
				auto tuning = Tuning(10.0f, [&](auto& d) {
					d.knockbackAttacker.damageTypes = {InternString("hd_pierce")};
					// Scales the attacker's throw per axis; the 2 on x gives the speed of 200
					// checked below.
					d.knockbackAttacker.multiplier = {2.0f, 1.0f};
					d.knockbackAttacker.noHitEffects = c.noHitEffects;
					d.knockbackAttacker.sound = InternString("hd_boing");
				});
				Entity& target = SpawnTarget(TargetType(tuning));
				// Placed to the left at 300, away from the target at 600, so the position of the
				// sound tells which of the two it belongs to.
				const EntityId attacker = SpawnTarget(TargetType(Tuning(10.0f)), 300.0f).id;
				DamageRequest request = Hit(1.0f, attacker);
				if (c.viaProjectile)
					request.instigator = attacker + 100;
				request.damage.damageType = InternString(c.type);
				// Effects and sounds pile up in the level across rows, so both lists are emptied
				// for the exact counts below.
				level.effect->hitEffects.clear();
				level.Level().audioRequests.clear();

				Health().Damage(target.id, request);
				const auto thrown = KnockbacksOf(attacker);
				ASSERT_EQ(thrown.size(), c.thrown ? 1u : 0u) << c.what;
				if (c.thrown)
				{
					// (200, 100) turned by the target's facing (right): back along -x only.
					EXPECT_EQ(thrown[0].velocity.x, -200.0f) << c.what;
					EXPECT_EQ(thrown[0].velocity.y, 0.0f) << c.what;
					EXPECT_EQ(thrown[0].time, 0.5f) << c.what;
					ASSERT_EQ(level.Level().audioRequests.size(), 1u) << c.what;
					// The sound plays at the target, not at the attacker that is thrown.
					EXPECT_EQ(level.Level().audioRequests[0].position.x, 600.0f) << c.what;
				}
				// The effect is missing just in the row that asks for none and throws the
				// attacker.
				EXPECT_EQ(level.effect->hitEffects.size(), c.effect ? 1u : 0u) << c.what;
			}
		}

		// Death comes at a small threshold above 0, not at 0 itself. The kill is credited
		// separately, depending on the victim's side and on whether the hit took anything.
		TEST_F(HealthSimulatorTest, DeathAtTheThresholdRecordsTheKillAndRemovesTheEntity)
		{
			// Gives the level a player on the miners' side, against which foes and allies are
			// judged.
			level.Level().playerId = SpawnTarget(TargetType(Tuning(10.0f), "hd_miners"), 200.0f).id;
			auto drops = std::make_shared<DropComponentDefinition>();
			struct Case
			{
				const char* what;
				const char* faction;
				float health;
				// True for a foe brought down by a real amount. An ally, an entity without a side
				// and a foe that was already at the threshold all die without being counted.
				bool counted;
			} cases[] = {
				// A hit of 2 takes 2 to 0; a hit of nothing leaves 1e-5.
				{"a foe", "hd_goblins", 2.0f, true},
				{"one of ours", "hd_miners", 2.0f, false},
				{"no side", nullptr, 2.0f, false},
				{"a foe exactly at the threshold, not counted", "hd_goblins", 1e-5f, false},
			};
			for (const Case& c : cases)
			{
				Entity& target = SpawnTarget(TargetType(Tuning(10.0f),
					c.faction, false,
					{{DropComponent::ComponentTypeIndex, drops}, {BehaviorComponent::ComponentTypeIndex, nullptr}}));
				HealthComponent& health = HealthOf(target);
				health.health = c.health;
				// Health and drop are read after the entity has stopped being alive, so the checks
				// rely on these components outliving the hit that kills.
				DropComponent& drop = *target.GetComponentIfPresent<DropComponent>();
				level.attack->kills.clear();
				level.behavior->raised.clear();
				// The row at 1e-5 gets a hit of 0, which shows that reaching the threshold is
				// enough to die even when nothing is taken.
				DamageRequest request = Hit(c.health > 1e-4f ? 2.0f : 0.0f);
				request.damage.damageType = InternString("hd_pierce");
				// A third side, neither the player's nor the goblins'.
				request.attackerFaction = InternString("hd_bandits");

				EXPECT_TRUE(Health().Damage(target.id, request)) << c.what;
				EXPECT_EQ(health.health, -1e-5f) << c.what;
				// The killing damage type is handed to the drop component before the entity goes.
				EXPECT_EQ(drop.killDamageType, InternString("hd_pierce")) << c.what;
				EXPECT_TRUE(drop.creative) << c.what;
				EXPECT_FALSE(Alive(target.id)) << c.what;
				// A lethal hit raises no hurt event on the victim's behaviour.
				EXPECT_THAT(level.behavior->raised, IsEmpty()) << c.what;
				EXPECT_EQ(level.attack->kills.size(), c.counted ? 1u : 0u) << c.what;
				// Called on the component directly, past the lookup by id, to show that the dead
				// state alone refuses a second hit.
				EXPECT_FALSE(Health().ApplyDamage(health, Hit(1.0f))) << c.what;
			}
		}

		// One hit must reach the interactable, the fuse, the boss logic, the projectile and the
		// animation, with the recorded calls in a fixed order.
		TEST_F(HealthSimulatorTest, TheHurtIsHeardInOrderByTheEntitysOtherParts)
		{
			auto interactable = std::make_shared<InteractableComponentDefinition>();
			interactable->interactOnHurt = true;
			auto fuse = std::make_shared<FuseComponentDefinition>();
			fuse->triggerOnHurt = true;
			// Added to a timer that starts at 0, hence 0.25 after one hurt.
			fuse->fuseAddOnHurt = 0.25f;
			auto projectile = std::make_shared<ProjectileComponentDefinition>();
			projectile->impactOnHurt = true;
			Entity& target = SpawnTarget(TargetType(Tuning(10.0f),
				nullptr, true,
				{{InteractableComponent::ComponentTypeIndex, interactable}, {FuseComponent::ComponentTypeIndex, fuse},
					{ProjectileComponent::ComponentTypeIndex, projectile},
					{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()}}));
			// Drops whatever spawning recorded, so the list holds just the calls made by the hit.
			level.calls.Clear();

			EXPECT_TRUE(Health().Damage(target.id, Hit(1.0f)));
			EXPECT_TRUE(target.GetComponentIfPresent<InteractableComponent>()->interactionRequested);
			EXPECT_TRUE(target.GetComponentIfPresent<FuseComponent>()->triggered);
			EXPECT_EQ(target.GetComponentIfPresent<FuseComponent>()->fuseTimer, 0.25f);
			// The call list stores its values as floats, so the id is converted for the
			// comparison.
			const float id = static_cast<float>(target.id);
			ASSERT_EQ(level.calls.Names(),
				(std::vector<std::string>{"boss damaged", "projectile impact", "animation damage"}));
			EXPECT_EQ(level.calls.calls[0].value, id);
			EXPECT_EQ(level.calls.calls[1].value, id);

			// A filter on another damage type, and no amount: no request, no input.
			interactable->interactOnHurtDamageType = InternString("hd_pierce");
			// Uses the same interactable definition, now with the filter set. Listening to all
			// damage is needed here, or a hit of 0 would not count as a hurt.
			Entity& filtered = SpawnTarget(TargetType(Tuning(10.0f, [](auto& d) { d.hurtEventFromAllDamage = true; }),
				nullptr, false,
				{{InteractableComponent::ComponentTypeIndex, interactable},
					{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()}}));
			level.calls.Clear();
			EXPECT_TRUE(Health().Damage(filtered.id, Hit(0.0f)));
			EXPECT_FALSE(filtered.GetComponentIfPresent<InteractableComponent>()->interactionRequested);
			// The boss logic still hears of the empty hurt, while the animation does not.
			EXPECT_THAT(level.calls.Names(), ElementsAre("boss damaged"));
		}

		// When a solid entity dies, what lay on it has to settle again. Five small bodies are
		// placed around the block so that resting, moving, attached and otherwise supported ones
		// can be told apart.
		TEST_F(HealthSimulatorTest, ADeadHardEntityLetsWhatRestsOnItFall)
		{
			// A block 120 wide at (600, 600) (its top at 520) and what stands on it.
			auto blockBody = TestLevelWorld::Body(CollisionType::Block, 0, {-60.0f, -80.0f, 120.0f, 80.0f});
			const EntityDefinition& blockType = level.Define("hd_block",
				{{PhysicsComponent::ComponentTypeIndex, blockBody}, {HealthComponent::ComponentTypeIndex, Tuning(1.0f)}});
			// Builds a 20 by 20 body whose origin is the middle of its bottom edge. Spawned at y
			// 520 it stands exactly on the block's top.
			auto small = [&](const char* name, uint32_t category, bool canAttach) -> const EntityDefinition& {
				auto body = TestLevelWorld::Body(category, 0, {-10.0f, -20.0f, 20.0f, 20.0f});
				body->canAttach = canAttach;
				return level.Define(name, {{PhysicsComponent::ComponentTypeIndex, body},
											  {PushComponent::ComponentTypeIndex, std::make_shared<PushComponentDefinition>()},
											  {BehaviorComponent::ComponentTypeIndex, nullptr}});
			};
			const EntityDefinition& crate = small("hd_crate", CollisionType::Actor, false);
			const EntityDefinition& barnacle = small("hd_barnacle", CollisionType::Actor, true);
			const EntityDefinition& slab = small("hd_slab", CollisionType::Block, false);

			Entity& block = level.Spawn(blockType, {600.0f, 600.0f});
			Entity& still = level.Spawn(crate, {580.0f, 520.0f});
			Entity& moving = level.Spawn(crate, {620.0f, 520.0f});
			Entity& attached = level.Spawn(barnacle, {600.0f, 520.0f});
			// One crate more on the block's edge, held up by a slab beside it.
			Entity& held = level.Spawn(crate, {655.0f, 520.0f});
			// The slab covers x 660 to 680 with its top at 520. The held crate covers 645 to 665,
			// so it rests on the block up to 660 and on the slab from there, and keeps a support
			// when the block is gone.
			level.Spawn(slab, {670.0f, 540.0f});
			for (Entity* e : {&still, &moving, &attached, &held})
			{
				// Support is a matter of the direction in which a body falls, so it is set by hand
				// for each of them.
				TestLevelWorld::PhysicsOf(*e).downDirection = {0.0f, 1.0f};
				// Cleared first, so a flag found set afterwards was set by the block's death.
				e->GetComponentIfPresent<PushComponent>()->needsSettle = false;
			}
			// A body that is already moving must settle too, but is not told through its
			// behaviour.
			TestLevelWorld::PhysicsOf(moving).motion.velocity = {0.0f, 5.0f};

			EXPECT_TRUE(Health().Damage(block.id, Hit(5.0f)));
			EXPECT_FALSE(Alive(block.id));
			// Just the crate at rest gets the event, and its behaviour is run at once.
			ASSERT_EQ(level.behavior->raised.size(), 1u);
			EXPECT_EQ(level.behavior->raised[0].entity, still.id);
			EXPECT_EQ(level.behavior->raised[0].events, 8u);
			EXPECT_THAT(level.behavior->runs, ElementsAre(still.id));
			EXPECT_TRUE(still.GetComponentIfPresent<PushComponent>()->needsSettle);
			EXPECT_TRUE(moving.GetComponentIfPresent<PushComponent>()->needsSettle);
			// An attached body does not depend on the block as a support, and the held crate still
			// has the slab, so neither is asked to settle.
			EXPECT_FALSE(attached.GetComponentIfPresent<PushComponent>()->needsSettle);
			EXPECT_FALSE(held.GetComponentIfPresent<PushComponent>()->needsSettle);
		}

		// Three blows on the same pair: the rectangle spares its attacker, the circle does so
		// without a friendly fire multiplier, and the circle with a multiplier of 1 hurts it in
		// full.
		TEST_F(HealthSimulatorTest, AreasSpareTheirAttackerAndCirclesOnlyWithoutFriendlyFire)
		{
			const EntityDefinition& type = TargetType(Tuning(10.0f));
			Entity& attacker = SpawnTarget(type, 500.0f);
			Entity& other = SpawnTarget(type, 560.0f);
			AreaDamageSource source;
			source.damage = DamageParameters(1.0f, 1.0f);
			source.queryMask = CollisionType::Actor;
			source.attacker = attacker.id;
			source.instigator = attacker.id;

			// The rectangle reaches from 400 to 700 on both axes and covers both bodies, so the
			// attacker is left out by rule and not by distance.
			EXPECT_TRUE(Health().DamageArea({400.0f, 400.0f, 300.0f, 300.0f}, source));
			EXPECT_EQ(HealthOf(attacker).health, 10.0f);
			EXPECT_EQ(HealthOf(other).health, 9.0f);

			// The blow before may have left the target invulnerable, which would hide the next
			// one.
			HealthOf(other).invulnerableTime = 0.0f;
			// The result is false although health falls from 9 to 8, so it does not tell whether
			// anyone was hurt.
			EXPECT_FALSE(Health().DamageCircle(530.0f, 560.0f, 200.0f, source));
			EXPECT_EQ(HealthOf(attacker).health, 10.0f);
			EXPECT_EQ(HealthOf(other).health, 8.0f);

			HealthOf(other).invulnerableTime = 0.0f;
			source.damage.friendlyFireMultiplier = 1.0f;
			EXPECT_FALSE(Health().DamageCircle(530.0f, 560.0f, 200.0f, source));
			EXPECT_EQ(HealthOf(attacker).health, 9.0f);
			EXPECT_EQ(HealthOf(other).health, 7.0f);
		}

		// Distance is measured from the centre to the nearest point of the target's box, and the
		// damage shrinks linearly with it. A distance equal to the radius is a miss.
		TEST_F(HealthSimulatorTest, ACircleFallsOffTowardsItsEdgeAndMissesWhatOnlyTouchesIt)
		{
			// The target's box spans x 580 to 620; the centre lies left of it.
			struct Case
			{
				const char* what;
				// From 480 the box is 580 - 480 = 100 away, half the radius of 200, so the factor
				// is 0.5. From 380 it is 200 away, exactly the radius.
				float centreX;
				float radius;
				bool hit;
				float amount;
				float amountEasy;
				// The share after the falloff: 0.1 × 0.5 = 0.05, which takes 5 of 100 health.
				float percent;
			} cases[] = {
				{"at half the radius", 480.0f, 200.0f, true, 2.0f, 1.0f, 0.05f},
				{"nearest point exactly on the edge", 380.0f, 200.0f, false, 0.0f, 0.0f, 0.0f},
			};
			for (const Case& c : cases)
			{
				// No rounding, so the effect of the falloff shows in health undistorted.
				auto tuning = Tuning(100.0f, [](auto& d) { d.quantifier = 0.0f; });
				Entity& target = SpawnTarget(TargetType(tuning));
				std::vector<DamageParameters> seen;
				AreaDamageSource source;
				source.damage.amount = 4.0f;
				source.damage.amountEasy = 2.0f;
				source.damage.percentAmount = 0.1f;
				source.queryMask = CollisionType::Actor;
				source.radialFalloff = true;
				source.instigator = 55;
				Health().DamageCircle(c.centreX, 560.0f, c.radius, source);
				const HealthComponent& health = HealthOf(target);
				EXPECT_EQ(health.hitCount, c.hit ? 1 : 0) << c.what;
				if (c.hit)
				{
					// Percent wins over Amount: 100 × 0.05.
					EXPECT_NEAR(health.health, 100.0f - c.percent * 100.0f, 1e-4f) << c.what;
					EXPECT_EQ(health.lastAttacker, 55u) << c.what;
				}
				// The next target spawns at the same place, so this one has to leave first.
				level.Remove(target.id, 1);
			}

			// Easy amounts fall off as well: the player on easy takes half.
			State().header.easyMode = true;
			Entity& hero = SpawnTarget(TargetType(Tuning(100.0f)));
			// Makes this entity the player, the one for whom the easy amount counts.
			level.Level().playerId = hero.id;
			AreaDamageSource easy;
			// The two amounts are far apart to show which is used: 8 × 0.5 = 4 leaves 96, whereas
			// 40 × 0.5 = 20 would leave 80.
			easy.damage.amount = 40.0f;
			easy.damage.amountEasy = 8.0f;
			easy.queryMask = CollisionType::Actor;
			easy.radialFalloff = true;
			Health().DamageCircle(480.0f, 560.0f, 200.0f, easy);
			EXPECT_NEAR(HealthOf(hero).health, 96.0f, 1e-4f);
		}

		// Checks the request built for one target of an area, first by itself and then through a
		// real area that also overlaps static ground.
		TEST_F(HealthSimulatorTest, AreaHitsAimFromTheCentreAndStaticSolidsPlayTheirHit)
		{
			Entity& target = SpawnTarget(TargetType(Tuning(10.0f)));
			AreaDamageSource source;
			source.queryMask = CollisionType::Actor;
			const fpRect onTarget{560.0f, 500.0f, 80.0f, 120.0f};
			// Both rectangles have their centre at (600, 560), so no direction can be derived and
			// it falls back to positive x.
			const DamageRequest centred = HealthSimulator::MakeAreaDamageRequest(onTarget, {580.0f, 520.0f, 40.0f, 80.0f}, source);
			EXPECT_EQ(centred.direction.x, 1.0f);
			EXPECT_EQ(centred.direction.y, 0.0f);
			EXPECT_EQ(centred.position.x, 600.0f);
			const DamageRequest aside =
				HealthSimulator::MakeAreaDamageRequest({400.0f, 520.0f, 40.0f, 80.0f}, {580.0f, 520.0f, 40.0f, 80.0f}, source);
			EXPECT_EQ(aside.direction.x, 1.0f);
			// The area's centre at x 420 is clamped into the target's 580 to 620, which puts the
			// hit on the near edge.
			EXPECT_EQ(aside.position.x, 580.0f);
			// A fixed direction wins over the derived one, even where the centres coincide.
			source.fixedDirection = {0.0f, -1.0f};
			EXPECT_EQ(HealthSimulator::MakeAreaDamageRequest(onTarget, onTarget, source).direction.y, -1.0f);

			// Spans x 300 to 400; the area below spans 350 to 650 and so overlaps both this solid
			// and the target.
			level.Physics().CreateStaticSolids({{300.0f, 500.0f, 100.0f, 100.0f}});
			level.effect->hitEffects.clear();
			// Back to zero, which means that the direction is derived again.
			source.fixedDirection = {};
			source.damage = DamageParameters(1.0f, 1.0f);
			Health().DamageArea({350.0f, 500.0f, 300.0f, 100.0f}, source);
			// The entity's effect comes first, then the solid's. The solid answers although the
			// query mask names actors alone, and its effect is marked as blocked.
			ASSERT_EQ(level.effect->hitEffects.size(), 2u);
			EXPECT_EQ(level.effect->hitEffects[0].material, "flesh");
			EXPECT_EQ(level.effect->hitEffects[1].material, "static");
			EXPECT_TRUE(level.effect->hitEffects[1].blocked);
			EXPECT_EQ(HealthOf(target).health, 9.0f);
		}

		// Steps time by hand in updates of 0.1 s to follow the end of invulnerability, the hold of
		// the bar and its fade.
		TEST_F(HealthSimulatorTest, UpdateEndsTheBlinkAndFadesTheBar)
		{
			auto tuning = Tuning(10.0f, [](auto& d) { d.barEnabled = true; });
			Entity& target = SpawnTarget(TargetType(tuning, nullptr, true));
			HealthComponent& health = HealthOf(target);
			VisualEffectComponent& look = *target.GetComponentIfPresent<VisualEffectComponent>();
			// One update leaves 0.05, so the blinking goes on; the second runs it out, stops the
			// blinking and resets its clock.
			health.invulnerableTime = 0.15f;
			health.barOpacity = 1.0f;
			health.barHold = 0.1f;
			look.blinkClock = 0.4f;
			// Has to come after the spawn and before the updates, as it fills the list of entities
			// to be updated.
			level.FillUpdateList();

			Health().Update(UpdateContext{0.1f, 0.1});
			EXPECT_TRUE(look.blinking);
			// An update of 0.1 s takes 0.05 off the hold, so the hold of 0.1 lasts for two
			// updates.
			EXPECT_NEAR(health.barHold, 0.05f, 1e-6f);
			EXPECT_EQ(health.barOpacity, 1.0f);
			Health().Update(UpdateContext{0.1f, 0.2});
			EXPECT_FALSE(look.blinking);
			EXPECT_EQ(look.blinkClock, 0.0f);
			// The hold ran out (0.05 - 0.05 is not below 0), then it fades.
			Health().Update(UpdateContext{0.1f, 0.3});
			EXPECT_NEAR(health.barOpacity, 0.8f, 1e-6f);
			// More updates than the fade needs, to show that opacity stops at 0 and does not go
			// negative.
			for (int i = 0; i < 10; ++i)
				Health().Update(UpdateContext{0.1f, 0.4});
			EXPECT_EQ(health.barOpacity, 0.0f);

			// With no fade time the bar must vanish in a single update once its hold is spent.
			level.constants.enemyHealthBar.fadeOutTime = 0.0f;
			health.barOpacity = 1.0f;
			Health().Update(UpdateContext{0.1f, 1.0});
			EXPECT_EQ(health.barOpacity, 0.0f);
		}

		// The cooldown of environment damage is the same for all liquids, but water hurts just
		// those whose definition lets them drown.
		TEST_F(HealthSimulatorTest, ALiquidHurtsAfterItsCooldownAndWaterOnlyThoseWhoDrown)
		{
			auto liquidType = [&](const char* name, const char* kind) -> const EntityDefinition& {
				auto liquid = std::make_shared<LiquidComponentDefinition>();
				liquid->type = InternString(kind);
				auto body = TestLevelWorld::Body(CollisionType::Liquid, 0, {0.0f, 0.0f, 120.0f, 120.0f});
				return level.Define(name, {{PhysicsComponent::ComponentTypeIndex, body},
											  {LiquidComponent::ComponentTypeIndex, liquid}});
			};
			// Far from the targets: each test says which liquid a body is in.
			const EntityId acid = level.Spawn(liquidType("hd_acid_pool", "hd_acid"), {1800.0f, 120.0f}).id;
			const EntityId water = level.Spawn(liquidType("hd_water_pool", "hd_water"), {2000.0f, 120.0f}).id;
			struct Case
			{
				const char* what;
				EntityId liquid;
				bool canDrown;
				// The acid takes 3 of 10 and the water 2, the latter just from a target that can
				// drown.
				float healthAfter;
			} cases[] = {
				{"acid", acid, false, 7.0f},
				{"water spares a swimmer", water, false, 10.0f},
				{"water drowns", water, true, 8.0f},
			};
			for (const Case& c : cases)
			{
				Entity& target =
					SpawnTarget(TargetType(Tuning(10.0f, [&](auto& d) { d.canDrown = c.canDrown; })));
				HealthComponent& health = HealthOf(target);
				TestLevelWorld::PhysicsOf(target).liquid = c.liquid;
				// The first update of 0.1 s uses this up without hurting; the damage comes with
				// the second.
				health.environmentDamageTimer = 0.05f;
				level.FillUpdateList();
				Health().Update(UpdateContext{0.1f, 0.1});
				EXPECT_EQ(health.health, 10.0f) << c.what;
				Health().Update(UpdateContext{0.1f, 0.2});
				EXPECT_EQ(health.health, c.healthAfter) << c.what;
				// Taken out so that the next row's updates deal with its own target.
				level.Remove(target.id, 1);
			}
		}

		// The last argument of Heal is a cap, and a negative one means that the definition's
		// health is the limit. Heal returns false when there is nothing to gain.
		TEST_F(HealthSimulatorTest, HealingStopsAtTheCapAndTheDefinitionsHealth)
		{
			Entity& target = SpawnTarget(TargetType(Tuning(10.0f)));
			HealthComponent& health = HealthOf(target);
			EXPECT_FALSE(Health().Heal(target.id, 5.0f, -1.0f));
			EXPECT_EQ(health.health, 10.0f);
			health.health = 4.0f;
			EXPECT_TRUE(Health().Heal(target.id, 3.0f, -1.0f));
			EXPECT_EQ(health.health, 7.0f);
			// From 7 the heal of 30 would go far beyond, but it stops at the cap of 8, below the
			// definition's 10.
			EXPECT_TRUE(Health().Heal(target.id, 30.0f, 8.0f));
			EXPECT_EQ(health.health, 8.0f);

			// From here on the target is the player, so heals are also shown on the health bar of
			// the screen.
			level.Level().playerId = target.id;
			EXPECT_TRUE(Health().Heal(target.id, 30.0f, -1.0f));
			const HealthBarUI& bar = level.world->hud.GetStatusUI().GetHealthBar();
			// One presentation, because the two successful heals before came while the target was
			// not yet the player. It shows the real gain, 10 - 8 = 2, and not the 30 asked for.
			EXPECT_EQ(bar.healPresentations, 1);
			EXPECT_EQ(bar.lastHeal, 2.0f);
		}

		// Armour is kept on the component and can be replaced by name; the reset takes it from the
		// definition again.
		TEST_F(HealthSimulatorTest, ArmourCanBeSetAndReset)
		{
			Entity& target = SpawnTarget(TargetType(Tuning(10.0f, [](auto& d) { d.armor = InternString("hd_plate"); })));
			EXPECT_TRUE(Health().SetArmor(target.id, "hd_cloth"));
			EXPECT_EQ(HealthOf(target).armor, InternString("hd_cloth"));
			EXPECT_TRUE(Health().ResetDefaultArmor(target.id));
			EXPECT_EQ(HealthOf(target).armor, InternString("hd_plate"));
		}

		// Calls with an id that has no health must warn under their own name and change nothing,
		// while a hit on such an id is refused silently.
		TEST_F(HealthSimulatorTest, EntitiesWithoutHealthAreReportedAndLeftAlone)
		{
			const EntityId missing = 4242;
			LogCapture log;
			// A second sink on the same log that keeps the source file of each warning, to check
			// that the reports come from the simulator itself.
			RecordingLogSink sources(log.Handler(), LogHandler::LevelWarning, "%2%");
			EXPECT_FALSE(Health().SetArmor(missing, "hd_cloth"));
			EXPECT_FALSE(Health().ResetDefaultArmor(missing));
			Health().SetHealth(missing, 3.0f);
			EXPECT_FALSE(Health().Heal(missing, 3.0f, 10.0f));
			Health().CapHealth(missing, 3.0f);
			EXPECT_THAT(log.Problems(), ElementsAre("WARNING: SetArmor: Missing entity with id=4242\n",
											"WARNING: ResetDefaultArmor: Missing entity with id=4242\n",
											"WARNING: SetHealth: Missing entity with id=4242\n",
											"WARNING: Heal: Missing entity with id=4242\n",
											"WARNING: CapHealth: Missing entity with id=4242\n"));
			for (const std::string& source : sources.Lines())
				EXPECT_EQ(source, "HealthSimulator.cpp");
			// A hit on nothing at all is no error either.
			EXPECT_FALSE(Health().Damage(missing, Hit(1.0f)));
			// Still the five warnings from above, so the hit added none.
			EXPECT_EQ(log.Problems().size(), 5u);
		}

		// The flag is a stored copy: owning the upgrade does not change it until the event about
		// changed upgrades is fired.
		TEST_F(HealthSimulatorTest, TheHealthBarsFollowTheUpgrade)
		{
			EXPECT_FALSE(Health().enemyHealthBarsShown);
			Own("minimap.hp_bar");
			EXPECT_FALSE(Health().enemyHealthBarsShown);
			GameEvents::UpgradesChangedEvent.Fire();
			EXPECT_TRUE(Health().enemyHealthBarsShown);
		}

		// The comparison is on the whole name, so a longer name that begins the same way does not
		// count, and neither does an empty one.
		TEST_F(HealthSimulatorTest, OnlyCrushIsCrushDamage)
		{
			EXPECT_FALSE(HealthSimulator::IsNotCrushDamage(InternString("crush")));
			EXPECT_TRUE(HealthSimulator::IsNotCrushDamage(InternString("crushing")));
			EXPECT_TRUE(HealthSimulator::IsNotCrushDamage({}));
		}
	}
}
