#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/BossSentinelComponent.h"

#include "ComponentData.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		constexpr std::array<const char*, 15> StepNames{"Wait", "StopMotion", "ShakeSprite", "Earthquake",
			"ScreenFlash", "DropOrbs", "Attack", "RaiseSignal", "SetVelocity", "FadeOut", "SpawnNear", "PlaySound",
			"AnimationTrigger", "UnlockAchievement", "TeleportToSafeSpot"};

		std::string Number(float value)
		{
			char text[32];
			std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
			return text;
		}

		std::string Pair(fpVector2 value) { return "(" + Number(value.x) + "," + Number(value.y) + ")"; }

		std::string Param(const BossStepParam& param)
		{
			if (!param.isSet)
				return param.value.GetIf<int32_t>() && *param.value.GetIf<int32_t>() == 0 ? "" : "<unset but not 0>";
			if (const auto* number = param.value.GetIf<float>())
				return Number(*number);
			if (const auto* count = param.value.GetIf<int32_t>())
				return "int " + std::to_string(*count);
			return param.value.ToString();
		}

		std::string Step(const BossStep& step)
		{
			const auto type = static_cast<std::size_t>(step.type);
			std::string text = type < StepNames.size() ? StepNames[type] : "?";
			const std::string first = Param(step.param1);
			const std::string second = Param(step.param2);
			if (!first.empty())
				text += "(" + first + (second.empty() ? "" : "," + second) + ")";
			return text;
		}

		// A phase as one line: the fields away from their defaults, then the
		// steps, a death burst (spawn-and-wait pairs with a distance) folded
		// into one entry with the sum of its waits, which the draws decide.
		std::string Describe(const BossScriptPhase& phase)
		{
			std::string text;
			const auto field = [&](bool present, const std::string& entry) {
				if (present)
					text += (text.empty() ? "" : " ") + entry;
			};
			field(phase.shielded, "shielded");
			field(phase.playerDamageOnly, "playerDamageOnly");
			field(phase.cameraSoftTargetAmount != 0.0f, "camera=" + Number(phase.cameraSoftTargetAmount));
			field(phase.hoverAmplitude != fpVector2{}, "hoverAmplitude=" + Pair(phase.hoverAmplitude));
			field(phase.hoverFrequency != fpVector2{}, "hoverFrequency=" + Pair(phase.hoverFrequency));
			field(phase.boundsMargin != fpVector2{}, "margin=" + Pair(phase.boundsMargin));
			field(!phase.shieldEffect.empty(), "shield=" + std::string(phase.shieldEffect.c_str()));
			field(!phase.attackWeapon.empty(), "weapon=" + std::string(phase.attackWeapon.c_str()));
			field(phase.attacksBeforeVulnerable != 0, "attacks=" + std::to_string(phase.attacksBeforeVulnerable));
			field(phase.vulnerableTime != 0.0f, "vulnerable=" + Number(phase.vulnerableTime));
			field(phase.shieldDropDelay != 0.0f, "drop=" + Number(phase.shieldDropDelay));
			field(phase.shieldReturnLead != 0.0f, "lead=" + Number(phase.shieldReturnLead));
			field(!phase.shieldReturnAttack.empty(), "returnAttack=" + std::string(phase.shieldReturnAttack.c_str()));
			field(!phase.vulnerableEffect.empty(), "vulnerableEffect=" + std::string(phase.vulnerableEffect.c_str()));
			field(!phase.vulnerableStartEffect.empty(), "startEffect=" + std::string(phase.vulnerableStartEffect.c_str()));
			field(!phase.vulnerableStartFlash.empty(), "startFlash=" + std::string(phase.vulnerableStartFlash.c_str()));
			field(!phase.triggerSignal.empty(), "trigger=" + std::string(phase.triggerSignal.c_str()));
			field(phase.damageThreshold != 0, "threshold=" + std::to_string(phase.damageThreshold));
			text += " |";
			const std::vector<BossStep>& steps = phase.steps;
			for (std::size_t i = 0; i < steps.size();)
			{
				const auto isBurstPair = [&](std::size_t at) {
					return at + 1 < steps.size() && steps[at].type == BossStepType::SpawnNear &&
						steps[at].param2.isSet && steps[at + 1].type == BossStepType::Wait &&
						steps[at].param1.value.ToString() == steps[i].param1.value.ToString();
				};
				if (!isBurstPair(i))
				{
					text += " " + Step(steps[i++]);
					continue;
				}
				const std::string head = "DeathBurst(" + Param(steps[i].param1) + "," + Param(steps[i].param2) + ",";
				float total = 0.0f;
				while (isBurstPair(i))
				{
					total += *steps[i + 1].param1.value.GetIf<float>();
					i += 2;
				}
				text += " " + head + Number(total) + ")";
			}
			return text;
		}

		// Reading the phases builds them, hence the script to change.
		std::vector<std::string> Describe(BossScript& script)
		{
			std::vector<std::string> lines;
			for (const BossScriptPhase& phase : script.phases)
				lines.push_back(Describe(phase));
			return lines;
		}

		// Camera amounts away from the defaults, and a seeded program-wide
		// generator.
		class BossComponentsTest : public test::ComponentDataFixture
		{
		protected:
			BossComponentsTest()
			{
				constants_.camera.cameraSoftTargetAmountHigh = 0.7f;
				constants_.camera.cameraSoftTargetAmountLow = 0.45f;
				previousConstants_ = Constants::Current;
				Constants::Current = &constants_;
				previousRandom_ = GetGlobalRandom();
				SetGlobalRandom(&random_);
			}
			~BossComponentsTest() override
			{
				Constants::Current = previousConstants_;
				SetGlobalRandom(previousRandom_);
			}

			const EntityDefinition& Sentinel() { return Define("<Entity><BossSentinel/></Entity>"); }
			const EntityDefinition& Priest() { return Define("<Entity><BossPriest/></Entity>"); }
			const EntityDefinition& Colossus(const char* phases)
			{
				const std::string xml = std::string("<Entity><BossColossus><Phases>") + phases +
					"</Phases></BossColossus></Entity>";
				return Define(xml.c_str());
			}

			Constants constants_;
			const Constants* previousConstants_ = nullptr;
			Random random_{5};
			Random* previousRandom_ = nullptr;
		};

		const char* const FivePhases = R"(<Phase DamageTrigger="999" DisabledTime="9"/>
			<Phase DamageTrigger="10" DisabledTime="2"/><Phase DamageTrigger="20" DisabledTime="3"/>
			<Phase DamageTrigger="30" DisabledTime="4"/><Phase DamageTrigger="40" DisabledTime="5"/>
			<Phase DamageTrigger="50" DisabledTime="6"/>)";

		TEST_F(BossComponentsTest, ScriptsHoldEveryPhaseAndStepOfTheirFights)
		{
			const std::string sentinelCombat = "shielded camera=0.7 ";
			const std::string sentinelWindow = " attacks=3 vulnerable=12 drop=1 lead=1 "
											   "startEffect=effect_sentinel_boss_vulnerable_start threshold=";
			const std::string sentinelChange = " ShakeSprite(1.5,14) Earthquake(cam_shake_medium) Wait(0.2) "
											   "ScreenFlash(sentinel_boss_phase_change) Attack(shockwave) ";
			const std::string colossusPhase =
				"shielded camera=0.45 shield=effect_colossus_boss_shield vulnerable=";
			const std::string colossusWindow = " lead=1 returnAttack=shockwave "
											   "startEffect=effect_colossus_boss_vulnerable_start "
											   "startFlash=colossus_boss_vulnerable_start threshold=";
			const std::string ending = " ShakeSprite(1.5,14) Earthquake(cam_shake_medium) "
									   "ScreenFlash(colossus_boss_phase_change) "
									   "DeathBurst(effect_enemy_death_sentinel_boss,70,0.75)";
			struct Case
			{
				const char* boss;
				const EntityDefinition* kind;
				std::vector<std::string> phases;
			};
			const Case cases[] = {
				{"sentinel", &Sentinel(),
					{"trigger=prepare_kill_worshipper | Attack(ranged_cutscene)", "trigger=start_boss |",
						sentinelCombat + "shield=effect_sentinel_boss_shield weapon=ranged_phase1" + sentinelWindow +
							"5 |" + sentinelChange + "RaiseSignal(phase1_done) Wait(1)",
						sentinelCombat + "hoverAmplitude=(20,0) hoverFrequency=(1,1.3) margin=(25,0) "
										 "shield=effect_sentinel_boss_shield weapon=ranged_phase2" +
							sentinelWindow + "10 | StopMotion" + sentinelChange + "RaiseSignal(phase2_done) Wait(1)",
						sentinelCombat + "hoverAmplitude=(200,0) hoverFrequency=(1,1.3) margin=(25,0) "
										 "shield=effect_sentinel_boss_shield weapon=ranged_phase3" +
							sentinelWindow +
							"15 | ShakeSprite(4,20) Earthquake(cam_shake_large) AnimationTrigger(broken) "
							"SpawnNear(effect_sentinel_boss_shockwave_small) Wait(1.5) SetVelocity(300,0.2) "
							"DeathBurst(effect_enemy_death_sentinel_boss,30,1.5) RaiseSignal(phase3_done)",
						"margin=(25,0) threshold=16 | UnlockAchievement(ach_defeat_totem)"}},
				{"priest", &Priest(),
					{"trigger=start_boss |",
						"shielded camera=0.45 threshold=10 | DropOrbs(int 4) Earthquake(cam_shake_large_short) "
						"ScreenFlash(priest_boss_phase_change) RaiseSignal(phase1_done)",
						"shielded playerDamageOnly camera=0.45 threshold=16 | Earthquake(cam_shake_large_short) "
						"ScreenFlash(priest_boss_phase_change) TeleportToSafeSpot RaiseSignal(phase2_done)",
						"trigger=end_boss | UnlockAchievement(ach_defeat_priest) Earthquake(cam_shake_medium) "
						"RaiseSignal(boss_defeated)"}},
				{"colossus", &Colossus(FivePhases),
					{"trigger=start_boss |",
						colossusPhase + "2" + colossusWindow + "10 |" + ending +
							" RaiseSignal(start_fight_proper) Wait(3.7) Attack(shockwave)",
						colossusPhase + "3" + colossusWindow + "30 |" + ending,
						colossusPhase + "4" + colossusWindow + "60 |" + ending,
						colossusPhase + "5" + colossusWindow + "100 |" + ending + " PlaySound(boss_colossus_roar)",
						colossusPhase + "6" + colossusWindow + "150 | PlaySound(boss_colossus_roar)" + ending +
							" ScreenFlash(colossus_boss_phase_change) ShakeSprite(1.5,20) Earthquake(cam_shake_large) "
							"FadeOut(1.5) Wait(1.5) RaiseSignal(colossus_defeated)",
						" |"}},
			};
			for (const Case& c : cases)
			{
				Entity& entity = Spawn(*c.kind);
				BossScript* script = nullptr;
				const BossFightState* fight = nullptr;
				if (auto* sentinel = entity.GetComponentIfPresent<BossSentinelComponent>())
					script = &sentinel->script, fight = &sentinel->fight;
				else if (auto* priest = entity.GetComponentIfPresent<BossPriestComponent>())
					script = &priest->script, fight = &priest->fight;
				else if (auto* colossus = entity.GetComponentIfPresent<BossColossusComponent>())
					script = &colossus->script, fight = &colossus->fight;
				ASSERT_NE(script, nullptr) << c.boss;
				const std::vector<std::string> lines = Describe(*script);
				ASSERT_EQ(lines.size(), c.phases.size()) << c.boss;
				for (std::size_t i = 0; i < lines.size(); ++i)
					EXPECT_EQ(lines[i], c.phases[i]) << c.boss << " phase " << i;
				EXPECT_EQ(script->phaseIndex, 0) << c.boss;
				EXPECT_EQ(script->stepIndex, -1) << c.boss;
				EXPECT_FALSE(fight->shieldOn) << c.boss;
			}
		}

		TEST_F(BossComponentsTest, ComponentsPointAtTheirSiblingsAndNameTheirVulnerableArmor)
		{
			Entity& sentinel = Spawn(Sentinel());
			const auto& s = *sentinel.GetComponentIfPresent<BossSentinelComponent>();
			EXPECT_EQ(s.fight.vulnerableArmor, InternString("default"));
			EXPECT_EQ(s.attack, sentinel.GetComponentIfPresent<AttackComponent>());
			EXPECT_EQ(s.health, sentinel.GetComponentIfPresent<HealthComponent>());
			EXPECT_EQ(s.visualEffect, sentinel.GetComponentIfPresent<VisualEffectComponent>());
			EXPECT_NE(s.physics, nullptr);
			EXPECT_NE(s.attack, nullptr);

			Entity& priest = Spawn(Priest());
			const auto& p = *priest.GetComponentIfPresent<BossPriestComponent>();
			EXPECT_TRUE(p.fight.vulnerableArmor.empty());
			EXPECT_EQ(p.behavior, priest.GetComponentIfPresent<BehaviorComponent>());
			EXPECT_NE(p.behavior, nullptr);

			Entity& colossus = Spawn(Colossus(""));
			const auto& c = *colossus.GetComponentIfPresent<BossColossusComponent>();
			EXPECT_EQ(c.fight.vulnerableArmor, InternString("colossus"));
			EXPECT_NE(c.rigidCharacter, nullptr);
			EXPECT_NE(c.actor, nullptr);
			EXPECT_EQ(c.queuedAction, -1);
			EXPECT_EQ(c.countdown, -1.0f);
			EXPECT_EQ(c.countdownAction, -1);
		}

		TEST_F(BossComponentsTest, ShortColossusDefinitionGivesLaterPhasesNoWindowAndNoMoreThreshold)
		{
			Entity& entity = Spawn(Colossus(R"(<Phase/><Phase DamageTrigger="10" DisabledTime="2"/>
				<Phase DamageTrigger="20" DisabledTime="3"/>)"));
			BossScript& script = entity.GetComponentIfPresent<BossColossusComponent>()->script;
			ASSERT_EQ(script.phases.size(), 7u);
			EXPECT_EQ(script.phases[2].vulnerableTime, 3.0f);
			for (std::size_t i = 3; i <= 5; ++i)
			{
				EXPECT_EQ(script.phases[i].vulnerableTime, 0.0f) << i;
				EXPECT_EQ(script.phases[i].damageThreshold, 30) << i << ": phase 2's threshold";
			}
		}

		TEST_F(BossComponentsTest, TwoSeedsCanGiveTheSentinelDifferentBurstsAfterTheSameSteps)
		{
			const EntityDefinition& kind = Sentinel();
			// Everything of phase 4 before the burst: the shake, quake,
			// trigger, shockwave, wait and velocity.
			constexpr std::size_t BeforeBurst = 6;
			const auto phaseFour = [&](uint32_t seed) {
				random_.Seed(seed);
				return Spawn(kind).GetComponentIfPresent<BossSentinelComponent>()->script.phases[4].steps;
			};
			const std::vector<BossStep> first = phaseFour(1);
			bool differed = false;
			for (uint32_t seed = 2; seed < 40 && !differed; ++seed)
			{
				const std::vector<BossStep> other = phaseFour(seed);
				ASSERT_GT(other.size(), BeforeBurst);
				for (std::size_t i = 0; i < BeforeBurst; ++i)
					EXPECT_EQ(Step(other[i]), Step(first[i])) << "seed " << seed << ", step " << i;
				differed = other.size() != first.size();
			}
			EXPECT_TRUE(differed) << "the waits are drawn anew for each creation";
		}

		BossScript& ScriptOf(Entity& entity)
		{
			if (auto* sentinel = entity.GetComponentIfPresent<BossSentinelComponent>())
				return sentinel->script;
			if (auto* priest = entity.GetComponentIfPresent<BossPriestComponent>())
				return priest->script;
			return entity.GetComponentIfPresent<BossColossusComponent>()->script;
		}

		std::vector<std::string> EveryStep(BossScript& script)
		{
			std::vector<std::string> steps;
			for (const BossScriptPhase& phase : script.phases)
				for (const BossStep& step : phase.steps)
					steps.push_back(Step(step));
			return steps;
		}

		// A boss's phases are built from what its kind shares and what its
		// creation drew, on their first read, which may come long after the
		// creation: they must be, wait for wait, what a build at the creation
		// drawing from the program's generator there and then made.
		TEST_F(BossComponentsTest, AScriptReadLaterIsWhatABuildAtItsCreationMade)
		{
			struct Case
			{
				const char* boss;
				const EntityDefinition* kind;
				// The bursts an immediate build appends, in order.
				int32_t bursts;
				float distance;
				float total;
				float (*draw)(Random& random);
				// Phase 2's camera amount, before and after the change.
				float amount;
				float changedAmount;
			};
			const Case cases[] = {
				{"sentinel", &Sentinel(), 1, 30.0f, 1.5f, [](Random& r) { return r.NextRange(0.1f, 0.4f); },
					0.7f, 0.1f},
				{"priest", &Priest(), 0, 0.0f, 0.0f, nullptr, 0.45f, 0.2f},
				{"colossus", &Colossus(FivePhases), 5, 70.0f, 0.75f,
					[](Random& r) {
						return 0.15f + 0.15f * static_cast<float>(static_cast<double>(r.Next()) / 4294967295.0);
					},
					0.45f, 0.2f},
			};
			for (const Case& c : cases)
			{
				Random immediate(9);
				std::vector<std::string> bursts;
				for (int32_t i = 0; i < c.bursts; ++i)
				{
					BossScriptPhase phase;
					AppendDeathBurst(phase, "effect_enemy_death_sentinel_boss", c.distance, c.total,
						[&] { return c.draw(immediate); });
					for (const BossStep& step : phase.steps)
						bursts.push_back(Step(step));
				}

				random_.Seed(9);
				BossScript& later = ScriptOf(Spawn(*c.kind));
				EXPECT_FALSE(later.phases.IsBuilt()) << c.boss;
				EXPECT_EQ(random_.GetW(), immediate.GetW()) << c.boss << ": the generator moved as far";
				EXPECT_EQ(random_.GetZ(), immediate.GetZ()) << c.boss;
				// The generator moves on and the constants change before the
				// first read; a copy is taken before it.
				for (int i = 0; i < 5; ++i)
					random_.Next();
				constants_.camera.cameraSoftTargetAmountHigh = 0.1f;
				constants_.camera.cameraSoftTargetAmountLow = 0.2f;
				BossScript copy = later;

				std::vector<std::string> drawn;
				for (const std::string& step : EveryStep(later))
					if (step.starts_with("SpawnNear(effect_enemy_death_sentinel_boss,") ||
						(!drawn.empty() && drawn.back().starts_with("SpawnNear") && step.starts_with("Wait(")))
						drawn.push_back(step);
				EXPECT_EQ(drawn, bursts) << c.boss;
				EXPECT_EQ(EveryStep(copy), EveryStep(later)) << c.boss;

				// Made now, a boss of the kind takes the new amounts; the first
				// keeps its creation's.
				random_.Seed(9);
				BossScript& fresh = ScriptOf(Spawn(*c.kind));
				EXPECT_EQ(EveryStep(fresh), EveryStep(later)) << c.boss;
				EXPECT_EQ(later.phases[2].cameraSoftTargetAmount, c.amount) << c.boss;
				EXPECT_EQ(copy.phases[2].cameraSoftTargetAmount, c.amount) << c.boss;
				EXPECT_EQ(fresh.phases[2].cameraSoftTargetAmount, c.changedAmount) << c.boss;
				constants_.camera.cameraSoftTargetAmountHigh = 0.7f;
				constants_.camera.cameraSoftTargetAmountLow = 0.45f;
			}
		}

		TEST_F(BossComponentsTest, AChangeToOneBossScriptLeavesTheOthersOfItsKind)
		{
			const EntityDefinition& kind = Sentinel();
			BossScript& changed = ScriptOf(Spawn(kind));
			BossScript& other = ScriptOf(Spawn(kind));
			changed.phases[2].attackWeapon = InternString("other_weapon");
			changed.phases[4].steps.clear();
			AppendPhase(changed);
			EXPECT_EQ(other.phases.size(), 6u);
			EXPECT_EQ(other.phases[2].attackWeapon, InternString("ranged_phase1"));
			EXPECT_GT(other.phases[4].steps.size(), 6u);
			BossScript& later = ScriptOf(Spawn(kind));
			EXPECT_EQ(later.phases[2].attackWeapon, InternString("ranged_phase1"));
			EXPECT_GT(later.phases[4].steps.size(), 6u);
		}

		TEST_F(BossComponentsTest, AddingAgainRebuildsTheScriptWithoutACopy)
		{
			Entity& sentinel = Spawn(Sentinel());
			Entity& colossus = Spawn(Colossus(FivePhases));
			auto& s = *sentinel.GetComponentIfPresent<BossSentinelComponent>();
			s.script.phaseIndex = 3;
			s.hit = true;
			AddAgain<BossSentinelComponent>(sentinel);
			EXPECT_EQ(s.script.phases.size(), 6u);
			EXPECT_EQ(s.script.phaseIndex, 3);
			EXPECT_TRUE(s.hit);
			auto& c = *colossus.GetComponentIfPresent<BossColossusComponent>();
			AddAgain<BossColossusComponent>(colossus);
			EXPECT_EQ(c.script.phases.size(), 7u);
			EXPECT_EQ(c.script.phases[5].damageThreshold, 150);
		}

		TEST_F(BossComponentsTest, EveryBossIsRestoredAtEverySaveKindIntoTheRebuiltScript)
		{
			Entity& sentinel = Spawn(Sentinel());
			Entity& priest = Spawn(Priest());
			Entity& colossus = Spawn(Colossus(FivePhases));
			auto& s = *sentinel.GetComponentIfPresent<BossSentinelComponent>();
			s.script = {{}, 3, 2};
			s.fight.target = 77;
			s.fight.windowTime = 4.5f;
			s.fight.endWindow = true;
			s.hit = true;
			s.attackCount = 2;
			s.hoverTime = 1.25f;
			auto& p = *priest.GetComponentIfPresent<BossPriestComponent>();
			p.script.phaseIndex = 2;
			p.script.stepIndex = 3;
			p.fight.shieldEffectEntity = 9;
			auto& c = *colossus.GetComponentIfPresent<BossColossusComponent>();
			c.script.phaseIndex = 5;
			c.script.stepIndex = 40;
			c.fight.vulnerableEffectEntity = 12;
			c.fight.shieldAlpha = 0.5f;
			c.stage = 3;
			c.cycleStartHealth = 80.0f;
			c.actionPoint = {1.0f, 2.0f};
			c.moveTarget = {3.0f, 4.0f};
			c.aimPoint = {5.0f, 6.0f};
			c.cooldown = 0.5f;
			c.randomAction = 2;
			c.countdown = 1.5f;
			c.actionDelay = 0.25f;
			c.actionFlags[1] = true;
			c.queuedAction = 4;
			c.actionBusy = true;
			c.actionValue = 9.0f;
			c.actionCount = 3;
			c.actionTime = 2.0f;
			c.rushCount = 1;
			c.countdownAction = 6;
			c.actionIndex = 5;
			c.repeatActions = true;

			for (const uint8_t saveKind : {0, 1, 2})
			{
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "") << int(saveKind);
				const auto& rs = *reloaded.Get<BossSentinelComponent>(sentinel.id);
				EXPECT_EQ(rs.script.phases.size(), 6u);
				EXPECT_EQ(rs.script.phaseIndex, 3);
				EXPECT_EQ(rs.script.stepIndex, 2);
				EXPECT_EQ(rs.fight.target, 77u);
				EXPECT_EQ(rs.fight.windowTime, 4.5f);
				EXPECT_FALSE(rs.fight.endWindow);
				EXPECT_EQ(rs.fight.vulnerableArmor, InternString("default"));
				EXPECT_TRUE(rs.hit);
				EXPECT_EQ(rs.attackCount, 2);
				EXPECT_EQ(rs.hoverTime, 1.25f);

				const auto& rp = *reloaded.Get<BossPriestComponent>(priest.id);
				EXPECT_EQ(rp.script.phases.size(), 4u);
				EXPECT_EQ(rp.script.phaseIndex, 2);
				EXPECT_EQ(rp.script.stepIndex, 3) << "after the teleport: only the signal is left";
				EXPECT_EQ(rp.fight.shieldEffectEntity, 9u);

				const auto& rc = *reloaded.Get<BossColossusComponent>(colossus.id);
				EXPECT_EQ(rc.script.phases.size(), 7u);
				EXPECT_EQ(rc.script.phaseIndex, 5);
				EXPECT_EQ(rc.script.stepIndex, 40) << "beyond the rebuilt steps is kept as saved";
				EXPECT_EQ(rc.fight.vulnerableEffectEntity, 12u);
				EXPECT_EQ(rc.fight.shieldAlpha, 0.0f);
				EXPECT_EQ(rc.stage, 3);
				EXPECT_EQ(rc.cycleStartHealth, 80.0f);
				EXPECT_EQ(rc.actionPoint, (fpVector2{1.0f, 2.0f}));
				EXPECT_EQ(rc.moveTarget, (fpVector2{3.0f, 4.0f}));
				EXPECT_EQ(rc.aimPoint, (fpVector2{5.0f, 6.0f}));
				EXPECT_EQ(rc.cooldown, 0.5f);
				EXPECT_EQ(rc.randomAction, 2);
				EXPECT_EQ(rc.countdown, 1.5f);
				EXPECT_EQ(rc.actionDelay, 0.25f);
				// Not saved: as creation made them.
				EXPECT_EQ(rc.actionFlags, (std::array<bool, 4>{}));
				EXPECT_EQ(rc.queuedAction, -1);
				EXPECT_FALSE(rc.actionBusy);
				EXPECT_EQ(rc.actionValue, 0.0f);
				EXPECT_EQ(rc.actionCount, 0);
				EXPECT_EQ(rc.actionTime, 0.0f);
				EXPECT_EQ(rc.rushCount, 0);
				EXPECT_EQ(rc.countdownAction, -1);
				EXPECT_EQ(rc.actionIndex, 0);
				EXPECT_FALSE(rc.repeatActions);
			}
		}

		TEST(BossComponentDataTest, BadFlagStageAndVersionAreRefused)
		{
			BossSentinelComponent sentinel;
			Bytes bytes = DataOf(sentinel);
			// hit, attackCount and hoverTime end the data.
			const std::size_t hit = bytes.size() - 9;
			ASSERT_EQ(bytes[hit], 0x00);
			bytes[hit] = 0x02;
			BossSentinelComponent target;
			EXPECT_EQ(LoadInto(target, bytes), "Invalid bool value");

			BossPriestComponent priest;
			bytes = DataOf(priest, 1);
			bytes[0] = 0x01;
			EXPECT_EQ(LoadInto(priest, bytes, 1), "Invalid version");
			bytes = DataOf(priest, 1);
			bytes[9] = 0x01;
			EXPECT_EQ(LoadInto(priest, bytes, 1), "Invalid version") << "the fight state's";

			for (const int32_t stage : {0, 3, 4, -1})
			{
				BossColossusComponent saved;
				saved.stage = stage;
				BossColossusComponent loaded;
				const std::string error = LoadInto(loaded, DataOf(saved, 2), 2);
				EXPECT_EQ(error, stage >= 0 && stage <= 3 ? "" : "Invalid enum value.") << stage;
				if (error.empty())
				{
					EXPECT_EQ(loaded.stage, stage);
				}
			}
		}
	}
}
