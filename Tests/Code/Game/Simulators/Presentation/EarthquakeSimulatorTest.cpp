/*
 * Drives an EarthquakeSimulator through fixed time steps and checks what it writes to the shared
 * test world. Quake definitions are parsed once into a program-wide table, and each test triggers
 * them by name and then advances time with Run or single updates. Results are read from the list
 * of running quakes, the amplitude, the camera offset, the recorded audio loops, the rumble
 * requests and the movement components. Several tests depend on exact step counts, so changing a
 * step size or a definition's duration shifts the expected numbers.
 */
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/Definitions/EarthquakeDefinition.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class EarthquakeSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			static void SetUpTestSuite()
			{
				SimulatorTestWorld::SetUpTestSuite();
				// The table outlives the suite, so a static initialiser fills it at most once per
				// process. The load returns a list of strings that must be empty.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<EarthquakeDefinition>::Instance(), R"(<EarthquakeDefinitions>
						<Earthquake Name="tq_plain"><ShakeAmplitude>100</ShakeAmplitude><ShakeSpeed>10</ShakeSpeed>
							<Duration>1</Duration></Earthquake>
						<Earthquake Name="tq_strong"><ShakeAmplitude>200</ShakeAmplitude><ShakeSpeed>40</ShakeSpeed>
							<Duration>1</Duration><DirectionMask>0 1</DirectionMask></Earthquake>
						<Earthquake Name="tq_far"><ShakeAmplitude>100</ShakeAmplitude><ShakeSpeed>10</ShakeSpeed>
							<Duration>5</Duration><Falloff Range="1000" Clamp="500" Cutoff="2000"/></Earthquake>
						<Earthquake Name="tq_sound"><ShakeAmplitude>10</ShakeAmplitude><Duration>1</Duration>
							<SoundId>rumble_loop</SoundId><Volume>0.5</Volume><Pitch>1.5</Pitch>
							<SoundFadeIn>0.5</SoundFadeIn><SoundFadeOut>1</SoundFadeOut></Earthquake>
						<Earthquake Name="tq_instant"><ShakeAmplitude>10</ShakeAmplitude><Duration>1</Duration>
							<SoundId>rumble_loop</SoundId><Volume>0.5</Volume></Earthquake>
						<Earthquake Name="tq_rumble"><ShakeAmplitude>10</ShakeAmplitude><Duration>10</Duration>
							<Rumble Strength="0.7" Cooldown="0.5">quake_pulse</Rumble></Earthquake>
						<Earthquake Name="tq_stagger"><ShakeAmplitude>10</ShakeAmplitude><Duration>1</Duration>
							<Stagger Slowdown="1.5" Amount="4" MinAmount="0.25"/></Earthquake>
						</EarthquakeDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			// Hands the player role to the new entity, so calling it again in one test moves the
			// role, as the falloff loop does for each distance.
			EntityId SpawnPlayer(const fpVector2& position)
			{
				Entity& entity = Spawn({});
				entity.position = position;
				Level().playerId = entity.id;
				return entity.id;
			}

			// Takes the source before the scale, the reverse of TriggerEarthquake, because most
			// tests that pass a source leave the scale at 1.
			void Trigger(const char* id, std::optional<fpVector2> source = std::nullopt, float scale = 1.0f)
			{
				quakes.TriggerEarthquake(InternString(id), scale, source);
			}
			void Run(float seconds, float step = 0.1f)
			{
				// Rounded rather than truncated: a quotient such as 0.7 / 0.1 may land just below
				// 7, and truncating would lose a step.
				const int steps = static_cast<int>(std::lround(seconds / step));
				for (int i = 0; i < steps; ++i)
					quakes.Update(Step(step));
			}
			float Offset() const
			{
				const fpVector2& offset = game_.world->levelState.camera.offset;
				return std::sqrt(offset.x * offset.x + offset.y * offset.y);
			}
			std::vector<test::RecordingAudioSimulator::Loop>& Loops() { return game_.fakes.audio->loops; }

			EarthquakeSimulator quakes{Collection(), World()};
		};

		TEST_F(EarthquakeSimulatorTest, ASecondTriggerKeepsOneQuakeAndTakesOnlyANearerSource)
		{
			SpawnPlayer({0.0f, 0.0f});
			Trigger("tq_far", fpVector2{600.0f, 0.0f});
			// With the player at the origin, 900 is farther than the 600 already stored, so the
			// source must stay.
			Trigger("tq_far", fpVector2{900.0f, 0.0f});
			ASSERT_EQ(quakes.GetRunning().size(), 1u);
			EXPECT_EQ(quakes.GetRunning()[0].source.x, 600.0f);
			// 300 is nearer than 600, so this trigger replaces the source and brings its own
			// scale, still without adding a second quake.
			Trigger("tq_far", fpVector2{300.0f, 0.0f}, 0.5f);
			ASSERT_EQ(quakes.GetRunning().size(), 1u);
			EXPECT_EQ(quakes.GetRunning()[0].source.x, 300.0f);
			EXPECT_EQ(quakes.GetRunning()[0].scale, 0.5f);
		}

		TEST_F(EarthquakeSimulatorTest, ClampedFalloffKeepsThreeQuartersUntilTheCutoff)
		{
			struct Case
			{
				float distance;
				float share;
			};
			// Range 1000, clamp 500: (1 - 0.5²) = 0.75 from 500 out to the cutoff at 2000.
			for (const Case& c : {Case{0.0f, 1.0f}, Case{250.0f, 0.9375f}, Case{500.0f, 0.75f},
					 Case{1500.0f, 0.75f}, Case{1999.0f, 0.75f}, Case{2001.0f, 0.0f}})
			{
				SCOPED_TRACE(c.distance);
				// A simulator of its own for each distance, so the previous case's quake and
				// amplitude do not carry over.
				EarthquakeSimulator fresh{Collection(), World()};
				// Player and source share y = 10, which leaves the x difference as the whole
				// distance.
				SpawnPlayer({c.distance, 10.0f});
				fresh.TriggerEarthquake(InternString("tq_far"), 1.0f, fpVector2{0.0f, 10.0f});
				// Long enough for the amplitude to reach its goal at 360 per second.
				for (int i = 0; i < 10; ++i)
					fresh.Update(Step(0.1f));
				EXPECT_NEAR(fresh.GetAmplitude(), 100.0f * c.share, 1e-3f);
			}
		}

		// At 5000 the source lies beyond the cutoff of 2000 and would give nothing to a player.
		// Without one the falloff is skipped, and 0.5 s at 360 per second is enough to reach 100.
		TEST_F(EarthquakeSimulatorTest, NoPlayerFeelsTheQuakeInFull)
		{
			Trigger("tq_far", fpVector2{5000.0f, 0.0f});
			Run(0.5f);
			EXPECT_NEAR(quakes.GetAmplitude(), 100.0f, 1e-3f);
		}

		TEST_F(EarthquakeSimulatorTest, TheStrongestQuakeLeadsAndTheShakeDiesAwayAfterwards)
		{
			SpawnPlayer({0.0f, 0.0f});
			Trigger("tq_plain");
			Trigger("tq_strong");
			quakes.Update(Step(0.25f));
			// Up at 360 per second towards 200, shaking only on y.
			EXPECT_NEAR(quakes.GetAmplitude(), 90.0f, 1e-3f);
			// The direction mask "0 1" of the stronger quake removes the x part of the shake.
			EXPECT_EQ(game_.world->levelState.camera.offset.x, 0.0f);
			// Reaches 0.95 s, just short of both durations, with the amplitude held at its goal of
			// 200.
			Run(0.7f);
			EXPECT_NEAR(quakes.GetAmplitude(), 200.0f, 1e-3f);

			// Both end; neither has a sound, so both go in that update.
			quakes.Update(Step(0.1f));
			EXPECT_TRUE(quakes.GetRunning().empty());
			EXPECT_NEAR(quakes.GetAmplitude(), 200.0f - 36.0f, 1e-3f);
			// Four more steps of 36 leave 200 - 180 = 20. The wider tolerance allows for rounding
			// that adds up over the steps.
			Run(0.4f);
			EXPECT_NEAR(quakes.GetAmplitude(), 200.0f - 36.0f * 5.0f, 1e-2f);
			// The last step would take 36 from the remaining 20. The amplitude stops at exactly
			// zero, and the camera offset returns to zero with it.
			Run(0.1f);
			EXPECT_EQ(quakes.GetAmplitude(), 0.0f);
			EXPECT_EQ(Offset(), 0.0f);
		}

		TEST_F(EarthquakeSimulatorTest, ALoopFadesInOutAndBackInFromTheSameShare)
		{
			SpawnPlayer({0.0f, 0.0f});
			Trigger("tq_sound");
			quakes.Update(Step(0.25f));
			ASSERT_EQ(Loops().size(), 1u);
			EXPECT_EQ(Loops()[0].loop, "rumble_loop");
			EXPECT_EQ(Loops()[0].pitch, 1.5f);
			// Half of the 0.5 s fade-in has passed, so the loop plays at half of its volume of
			// 0.5.
			EXPECT_NEAR(Loops()[0].volume, 0.25f, 1e-5f);
			Run(0.75f, 0.25f);
			EXPECT_NEAR(Loops().back().volume, 0.5f, 1e-5f);

			// Ends: the full fade-in becomes the full fade-out, less this step.
			quakes.Update(Step(0.25f));
			ASSERT_EQ(quakes.GetRunning().size(), 1u);
			EXPECT_TRUE(quakes.GetRunning()[0].ending);
			EXPECT_NEAR(Loops().back().volume, 0.5f * 0.75f, 1e-5f);
			quakes.Update(Step(0.25f));
			EXPECT_NEAR(quakes.GetRunning()[0].soundFade, 0.5f, 1e-5f);

			// Half the fade-out left: half the fade-in.
			Trigger("tq_sound");
			EXPECT_FALSE(quakes.GetRunning()[0].ending);
			// 0.5 s of a 1 s fade-out is a share of one half, which becomes 0.25 s of the 0.5 s
			// fade-in. Carrying the share over keeps the volume from jumping.
			EXPECT_NEAR(quakes.GetRunning()[0].soundFade, 0.25f, 1e-5f);

			// The trigger restarted the duration, so four steps use it up and the fifth starts the
			// fade-out, with 0.75 s left.
			Run(1.25f, 0.25f);
			Loops().clear();
			// The steps that leave 0.5 s and 0.25 s of fade-out each record a loop. When nothing
			// is left the quake is removed without recording another.
			Run(1.0f, 0.25f);
			EXPECT_EQ(Loops().size(), 2u);
			EXPECT_TRUE(quakes.GetRunning().empty());
		}

		TEST_F(EarthquakeSimulatorTest, ZeroFadeTimesAreInstant)
		{
			SpawnPlayer({0.0f, 0.0f});
			Trigger("tq_instant");
			quakes.Update(Step(0.5f));
			ASSERT_EQ(Loops().size(), 1u);
			EXPECT_EQ(Loops()[0].volume, 0.5f);
			// The elapsed time now equals the duration and the loop still plays: a quake ends only
			// once it is past its duration.
			quakes.Update(Step(0.5f));
			EXPECT_EQ(Loops().back().volume, 0.5f);
			// Past its duration: gone at once, no fade-out.
			quakes.Update(Step(0.1f));
			EXPECT_TRUE(quakes.GetRunning().empty());
			EXPECT_EQ(Loops().size(), 2u);
			// Guards against a division by a zero fade time, which would give an infinite or
			// undefined volume.
			for (const auto& loop : Loops())
				EXPECT_TRUE(std::isfinite(loop.volume));
		}

		TEST_F(EarthquakeSimulatorTest, RumblePulsesFromTheTriggerThenEachCooldown)
		{
			auto& rumble = Level().rumbleRequests;
			Trigger("tq_rumble");
			ASSERT_EQ(rumble.size(), 1u);
			EXPECT_EQ(rumble[0].rumble, InternString("quake_pulse"));
			EXPECT_EQ(rumble[0].flag, 0);
			EXPECT_EQ(rumble[0].strength, 0.7f);
			// The first update's timer runs out at once; then every half second.
			quakes.Update(Step(0.125f));
			EXPECT_EQ(rumble.size(), 2u);
			Run(0.25f, 0.125f);
			EXPECT_EQ(rumble.size(), 2u);
			Run(0.125f, 0.125f);
			EXPECT_EQ(rumble.size(), 3u);

			// Half a cooldown on, a re-trigger waits a whole one again.
			Run(0.25f, 0.125f);
			// The quake is already running, so the trigger queues no pulse of its own and only
			// restarts the cooldown.
			Trigger("tq_rumble");
			EXPECT_EQ(rumble.size(), 3u);
			// Three steps of 0.125 make 0.375 s, short of the 0.5 s cooldown. Without the restart
			// a pulse would have fallen within them; the fourth step completes it.
			Run(0.375f, 0.125f);
			EXPECT_EQ(rumble.size(), 3u);
			Run(0.125f, 0.125f);
			EXPECT_EQ(rumble.size(), 4u);
		}

		TEST_F(EarthquakeSimulatorTest, StaggerReachesOnlyTheEntitiesOfTheUpdateList)
		{
			const std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> moving = {
				{PhysicsComponent::ComponentTypeIndex, nullptr}, {MovementComponent::ComponentTypeIndex, nullptr}};
			const EntityId listed = Spawn(moving).id;
			UpdateEveryEntity();
			// Spawned after the update list was built, so it has the same components as the first
			// entity but is not on the list.
			const EntityId outside = Spawn(moving).id;
			Trigger("tq_stagger");
			quakes.Update(Step(0.1f));
			const auto& inside = *Level().entitySystem.GetComponent<MovementComponent>(listed);
			EXPECT_EQ(inside.staggerTime, 0.2f);
			EXPECT_EQ(inside.groundShake, 0.99f);
			EXPECT_EQ(inside.staggerAmplitude, 1.0f);
			EXPECT_EQ(inside.staggerRate, 4.0f);
			EXPECT_EQ(Level().entitySystem.GetComponent<MovementComponent>(outside)->staggerTime, 0.0f);
		}

		TEST_F(EarthquakeSimulatorTest, AnUnknownIdIsLoggedAndChangesNothing)
		{
			// Must exist before the trigger to catch the line it logs.
			test::LogCapture log;
			Trigger("tq_nowhere");
			EXPECT_TRUE(quakes.GetRunning().empty());
			EXPECT_TRUE(log.Sink().Contains("ERROR: Missing Earthquake with ID=tq_nowhere"));
		}
	}
}
