/*
 * Checks how a boss's fight script is built from appended phases and steps, and how its saved
 * records read back. Scripts come about in two ways: appended with random waits drawn on the spot,
 * or as a shape whose waits are drawn later and passed to BuildBossScriptPhases; from equal seeds
 * both must give the same steps. The record tests write a script's progress or a fight's state to
 * bytes and read them through one helper that turns a refused read into its message. Step
 * parameters hold typed values, so the tests ask for the exact type that was appended.
 */
#include "Game/Entities/BossScript.h"

#include "ComponentData.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::ArchiveOf;
		using test::Bytes;
		using test::BytesOf;

		TEST(BossScriptTest, StepKeepsGivenParametersAndLeavesTheOthersUnsetAndZero)
		{
			BossScript script;
			BossScriptPhase& phase = AppendPhase(script);
			EXPECT_EQ(script.phases.size(), 1u);
			EXPECT_FALSE(phase.shielded);
			EXPECT_EQ(phase.damageThreshold, 0);

			AppendStep(phase, BossStepType::StopMotion);
			AppendStep(phase, BossStepType::Earthquake, "cam_shake_medium");
			AppendStep(phase, BossStepType::SetVelocity, 300.0f, 0.2f);
			// The cast settles the stored type: the value is asked for below as int32_t, not as a
			// float like the parameters of the step before.
			AppendStep(phase, BossStepType::DropOrbs, int32_t(4));
			ASSERT_EQ(phase.steps.size(), 4u);

			const BossStep& none = phase.steps[0];
			EXPECT_EQ(none.type, BossStepType::StopMotion);
			// Both ways a parameter stays unset: a step appended with none, and the second one of
			// a step given a single name. An unset parameter still holds an int32_t 0, so isSet
			// alone tells it from a given 0.
			const BossStepParam* unset[] = {&none.param1, &none.param2, &phase.steps[1].param2};
			for (const BossStepParam* param : unset)
			{
				EXPECT_FALSE(param->isSet);
				ASSERT_NE(param->value.GetIf<int32_t>(), nullptr);
				EXPECT_EQ(*param->value.GetIf<int32_t>(), 0);
			}
			EXPECT_TRUE(phase.steps[1].param1.isSet);
			EXPECT_EQ(phase.steps[1].param1.value.ToString(), "cam_shake_medium");
			EXPECT_TRUE(phase.steps[2].param1.isSet && phase.steps[2].param2.isSet);
			EXPECT_EQ(*phase.steps[2].param1.value.GetIf<float>(), 300.0f);
			EXPECT_EQ(*phase.steps[2].param2.value.GetIf<float>(), 0.2f);
			ASSERT_NE(phase.steps[3].param1.value.GetIf<int32_t>(), nullptr);
			EXPECT_EQ(*phase.steps[3].param1.value.GetIf<int32_t>(), 4);

			BossStep plain;
			EXPECT_EQ(plain.type, BossStepType::Wait);
			EXPECT_FALSE(plain.param1.isSet);
			EXPECT_EQ(plain.param1.value.ToInt(), 0);
		}

		// A burst is a run of pairs, a SpawnNear step and then a Wait. Waits are drawn until the
		// total is used up, and the last is cut to what is left: draws of 0.4 four times over for
		// a total of 1.5 would give 0.4, 0.4, 0.4 and 0.3.
		TEST(BossScriptTest, DeathBurstWaitsAddUpToTheTotalWithOnlyTheLastCut)
		{
			for (const uint32_t seed : {1u, 7u, 12345u})
			{
				Random random(seed);
				BossScriptPhase phase;
				AppendDeathBurst(phase, "effect_burst", 30.0f, 1.5f, [&] { return random.NextRange(0.1f, 0.4f); });
				ASSERT_GE(phase.steps.size(), 2u * 4u) << "at least four waits of at most 0.4 s";
				ASSERT_EQ(phase.steps.size() % 2, 0u);
				float sum = 0.0f;
				// Goes pair by pair, which the even step count asserted above makes sound for i +
				// 1.
				for (std::size_t i = 0; i < phase.steps.size(); i += 2)
				{
					const BossStep& spawn = phase.steps[i];
					const BossStep& wait = phase.steps[i + 1];
					EXPECT_EQ(spawn.type, BossStepType::SpawnNear);
					EXPECT_EQ(spawn.param1.value.ToString(), "effect_burst");
					EXPECT_EQ(*spawn.param2.value.GetIf<float>(), 30.0f);
					ASSERT_EQ(wait.type, BossStepType::Wait);
					const float t = *wait.param1.value.GetIf<float>();
					EXPECT_LE(t, 0.4f) << "seed " << seed << ", wait " << i / 2;
					// Only the last pair may fall below the smallest draw, as its wait is the
					// remainder and not a draw.
					if (i + 2 < phase.steps.size())
						EXPECT_GE(t, 0.1f) << "seed " << seed << ", wait " << i / 2;
					else
						EXPECT_GT(t, 0.0f) << "the last wait is what remained";
					sum += t;
				}
				// Adding the waits up again rounds at each addition, so the total is compared with
				// a tolerance.
				EXPECT_NEAR(sum, 1.5f, 1e-5f) << "seed " << seed;
			}
		}

		TEST(BossScriptTest, DeathBurstEndsWhenTheDrawGivesNothing)
		{
			// A draw that takes nothing off the remainder would otherwise repeat for ever. NaN is
			// its own case because it compares false with everything, so an end condition such as
			// draw <= 0 would not catch it.
			for (const float draw : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
			{
				BossScriptPhase phase;
				AppendDeathBurst(phase, "effect_burst", 10.0f, 0.75f, [draw] { return draw; });
				// One pair is left, and its wait is the whole 0.75.
				ASSERT_EQ(phase.steps.size(), 2u) << draw;
				EXPECT_EQ(*phase.steps[1].param1.value.GetIf<float>(), 0.75f);
			}
		}

		bool SameSteps(const std::vector<BossStep>& a, const std::vector<BossStep>& b)
		{
			// The flags are compared as well as the values, since an unset parameter and one set
			// to int32_t 0 hold the same value.
			const auto same = [](const BossStepParam& x, const BossStepParam& y) {
				return x.isSet == y.isSet && x.value.GetStorage() == y.value.GetStorage();
			};
			// Given both ends of both ranges, std::equal returns false for lists of different
			// length instead of reading past the shorter one.
			return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const BossStep& x, const BossStep& y) {
				return x.type == y.type && same(x.param1, y.param1) && same(x.param2, y.param2);
			});
		}

		// Shared by both builds so that their ranges can't drift apart. The shape gets only its
		// address, without a generator; the generator comes in with DrawBossScriptWaits.
		float NarrowDraw(Random& random) { return random.NextRange(0.1f, 0.4f); }

		// A shape with bursts first, last, side by side and alone in a phase,
		// and a phase without one between, against the same calls made on a
		// script with the draws taken there and then.
		TEST(BossScriptTest, AShapeWithItsDrawnWaitsBuildsWhatAnImmediateBuildMakes)
		{
			BossScriptShape shape;
			BossScript immediate;
			Random atOnce(21);
			// Each of these helpers makes the same call on the shape and on the immediate script,
			// which keeps the two in step. The order of the burst calls matters, as the immediate
			// build draws from its generator right there.
			const auto burst = [&](const char* effect, float distance, float total) {
				AppendDeathBurst(shape, effect, distance, total, &NarrowDraw);
				AppendDeathBurst(immediate.phases.back(), effect, distance, total, [&] { return NarrowDraw(atOnce); });
			};
			const auto step = [&](BossStepType type, const char* name) {
				AppendStep(shape.phases.back(), type, name);
				AppendStep(immediate.phases.back(), type, name);
			};
			const auto phase = [&](const char* trigger) {
				AppendPhase(shape).triggerSignal = InternString(trigger);
				AppendPhase(immediate).triggerSignal = InternString(trigger);
			};
			phase("first");
			burst("effect_a", 10.0f, 0.9f);
			step(BossStepType::RaiseSignal, "middle");
			burst("effect_b", 20.0f, 0.5f);
			burst("effect_c", 30.0f, 1.2f);
			phase("without");
			step(BossStepType::Earthquake, "quake");
			phase("alone");
			burst("effect_d", 40.0f, 0.3f);
			phase("last");
			step(BossStepType::RaiseSignal, "end");

			// The same seed as the immediate build's generator, so equal draws in equal order give
			// equal waits.
			Random later(21);
			const std::vector<float> waits = DrawBossScriptWaits(shape, later);
			// Equal steps alone would not show a surplus draw at the end; the two state words of
			// the generator do.
			EXPECT_EQ(later.GetW(), atOnce.GetW()) << "the same draws, in the same number";
			EXPECT_EQ(later.GetZ(), atOnce.GetZ());
			const std::vector<BossScriptPhase> built = BuildBossScriptPhases(shape, waits);
			ASSERT_EQ(built.size(), immediate.phases.size());
			for (std::size_t i = 0; i < built.size(); ++i)
			{
				EXPECT_EQ(built[i].triggerSignal, immediate.phases[i].triggerSignal) << i;
				EXPECT_TRUE(SameSteps(built[i].steps, immediate.phases[i].steps)) << "phase " << i;
			}

			// Without its waits a burst ends at once, its one wait all of it.
			const std::vector<BossScriptPhase> bare = BuildBossScriptPhases(shape, {});
			ASSERT_EQ(bare[2].steps.size(), 2u);
			EXPECT_EQ(*bare[2].steps[1].param1.value.GetIf<float>(), 0.3f);
			// The first phase holds three bursts and one signal: with a single pair for each burst
			// that is 7 steps.
			EXPECT_EQ(bare[0].steps.size(), 2u + 1u + 2u + 2u);
		}

		Bytes ProgressOf(const BossScript& script)
		{
			OutputArchive out;
			WriteBossScriptProgress(out, script);
			return BytesOf(out);
		}

		Bytes FightStateOf(const BossFightState& fight)
		{
			OutputArchive out;
			WriteBossFightState(out, fight);
			return BytesOf(out);
		}

		// Runs the read over the bytes and returns the message of a CorruptData error, "bytes
		// left" when the reader stopped early, or "" when it used up exactly the whole record.
		// Other exceptions pass through and fail the test.
		template<class Record, class Read>
		std::string ReadInto(Record& record, const Bytes& bytes, Read read)
		{
			InputArchive in = ArchiveOf(bytes);
			try
			{
				read(in, record);
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return in.GetRemaining() == 0 ? "" : "bytes left";
		}

		TEST(BossScriptTest, ProgressRecordKeepsTheIndicesAndTheBuiltPhases)
		{
			BossScript fresh;
			// A version byte, then two 32-bit integers with the low byte first, 0 and -1: the
			// indices of a script that has not been started.
			EXPECT_TRUE(test::SameBytes(ProgressOf(fresh), Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));

			BossScript saved;
			saved.phaseIndex = 4;
			saved.stepIndex = 17;
			BossScript rebuilt;
			AppendPhase(rebuilt);
			AppendPhase(rebuilt);
			// The phases are not in the record, so the two already built must survive the read.
			// The saved phase index 4 lies beyond them and is still taken as it is: the reader
			// doesn't hold it against the phase count.
			ASSERT_EQ(ReadInto(rebuilt, ProgressOf(saved), ReadBossScriptProgress), "");
			EXPECT_EQ(rebuilt.phaseIndex, 4);
			EXPECT_EQ(rebuilt.stepIndex, 17);
			EXPECT_EQ(rebuilt.phases.size(), 2u);
		}

		TEST(BossScriptTest, FightStateRecordLeavesOutTheWindowEndAndTheShield)
		{
			BossFightState saved;
			saved.target = 300;
			saved.windowTime = 1.0f;
			saved.vulnerableEffectEntity = 5;
			saved.shieldEffectEntity = 6;
			saved.endWindow = true;
			saved.shieldAlpha = 0.5f;
			saved.shieldOn = true;
			// The target 300 takes two bytes of seven bits each, low part first: 0xAC gives 44 and
			// 0x02 gives 2 * 128. The float 1.0 follows as 00 00 80 3F, then the two effect
			// entities in a byte each. The window end and both shield values are set above and yet
			// add no byte.
			EXPECT_TRUE(test::SameBytes(
				FightStateOf(saved), Bytes{0x00, 0x00, 0xAC, 0x02, 0x00, 0x00, 0x80, 0x3F, 0x05, 0x06}));

			// Set only after the byte comparison, which so needs no text in its expected bytes.
			saved.vulnerableArmor = InternString("colossus");
			BossFightState loaded;
			ASSERT_EQ(ReadInto(loaded, FightStateOf(saved), ReadBossFightState), "");
			EXPECT_EQ(loaded.vulnerableArmor, InternString("colossus"));
			EXPECT_EQ(loaded.target, 300u);
			EXPECT_EQ(loaded.windowTime, 1.0f);
			EXPECT_EQ(loaded.vulnerableEffectEntity, 5u);
			EXPECT_EQ(loaded.shieldEffectEntity, 6u);
			// These three were set in the saved state; the loaded one keeps its defaults.
			EXPECT_FALSE(loaded.endWindow);
			EXPECT_EQ(loaded.shieldAlpha, 0.0f);
			EXPECT_FALSE(loaded.shieldOn);
		}

		TEST(BossScriptTest, EitherRecordRefusesAnotherVersion)
		{
			Bytes progress = ProgressOf(BossScript{});
			// The version is the first byte of both records.
			progress[0] = 0x01;
			BossScript script;
			EXPECT_EQ(ReadInto(script, progress, ReadBossScriptProgress), "Invalid version");

			const Bytes fight = FightStateOf(BossFightState{});
			Bytes newer = fight;
			newer[0] = 0x01;
			BossFightState state;
			EXPECT_EQ(ReadInto(state, newer, ReadBossFightState), "Invalid version");
			EXPECT_EQ(ReadInto(state, Bytes(fight.begin(), fight.end() - 1), ReadBossFightState),
				"Unexpected end of stream");
		}
	}
}
