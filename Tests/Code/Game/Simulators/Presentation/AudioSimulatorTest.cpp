/*
 * Tests the audio simulator in a small test world: looping sounds, music zones and the sound an
 * entity makes on spawning. The tests spawn entities with audio definitions, request loops through
 * PlayLoop and step the simulator with Run, then read the component's activeLoops, the zones
 * recorded by the fader or the level's audioRequests. A loop request lasts for one update, so a
 * loop that should go on is requested again before each step. AddAudio and AddPlayer also run
 * UpdateEveryEntity, so what they spawn is on the update list before the next step.
 */
#include "Game/Simulators/Presentation/AudioSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/SpawnSoundComponent.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float Tolerance = 1e-4f;

		// Loops "hum" (fades of fadeIn and fadeOut seconds, range 500) and
		// "buzz" (no fades); a music zone "cave" of inner amount 0.8 between
		// 300 and 1000 units.
		class AudioSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			std::shared_ptr<AudioComponentDefinition> Definition(float fadeIn = 0.0f, float fadeOut = 0.0f)
			{
				auto definition = std::make_shared<AudioComponentDefinition>();
				definition->loops.push_back({"hum", "hum_cue", 500.0f, fadeIn, fadeOut});
				definition->loops.push_back({"buzz", "buzz_cue", 500.0f, 0.0f, 0.0f});
				return definition;
			}

			// The position is set in the spawn callback, so it is in place before
			// UpdateEveryEntity runs. The returned reference belongs to the entity and is good
			// only as long as the entity exists.
			AudioComponent& AddAudio(std::shared_ptr<AudioComponentDefinition> definition, const fpVector2& at = {})
			{
				Entity& entity = Spawn({{AudioComponent::ComponentTypeIndex, std::move(definition)}}, {1.0f, 0.0f},
					[&](Entity& e) { e.position = at; });
				UpdateEveryEntity();
				return *entity.GetComponentIfPresent<AudioComponent>();
			}

			// What makes an entity the player is its id in the level, so a second call replaces
			// the player while the earlier entity stays in the world.
			Entity& AddPlayer(const fpVector2& at)
			{
				Entity& player = Spawn({}, {1.0f, 0.0f}, [&](Entity& e) { e.position = at; });
				Level().playerId = player.id;
				UpdateEveryEntity();
				return player;
			}

			// Sets no ranges: the 300 and 1000 units that the tests count on are the definition's
			// defaults, and changing those would shift the expected weights.
			std::shared_ptr<AudioComponentDefinition> Zone()
			{
				auto definition = std::make_shared<AudioComponentDefinition>();
				definition->music.cue = InternString("cave");
				definition->music.innerAmount = 0.8f;
				return definition;
			}

			// Pitch is fixed at 1. The result is null when the loop cannot be played, so a test
			// that reads the state checks it first.
			LoopState* Hum(const AudioComponent& audio, float volume = 1.0f)
			{
				return sounds.PlayLoop(audio.GetEntityId(), InternString("hum"), 1.0f, volume);
			}

			// A dt of 0 is how these tests make a paused step.
			void Run(float dt) { sounds.Update(Step(dt)); }

			// The recorded calls pile up over steps, so tests clear the list just before the step
			// they want to look at.
			std::vector<test::RecordingEnvironmentFader::Zone>& Zones() { return game_.fader.zones; }

			AudioSimulator sounds{Collection(), World()};
		};

		TEST_F(AudioSimulatorTest, RequestedLoopFadesInToItsVolume)
		{
			struct Case
			{
				float fadeIn;
				float afterRequest;
				float afterOneSecond;
				float afterTwoSeconds;
			};
			// With a fade of 2 s the volume climbs by 0.8 / 2 = 0.4 a second, that is 0.1 per step
			// of 0.25 s: 0.4 after four steps and 0.8 after eight. Without a fade the loop starts
			// at its full 0.8.
			for (const Case& c : {Case{0.0f, 0.8f, 0.8f, 0.8f}, Case{2.0f, 0.0f, 0.4f, 0.8f}})
			{
				AudioComponent& audio = AddAudio(Definition(c.fadeIn, 1.0f));
				LoopState* state = Hum(audio, 0.8f);
				ASSERT_NE(state, nullptr);
				EXPECT_NEAR(state->currentVolume, c.afterRequest, Tolerance) << c.fadeIn;
				for (int i = 0; i < 8; ++i)
				{
					// Requested again before each step, otherwise the loop would start to fade out
					// halfway through the measurement.
					Hum(audio, 0.8f);
					Run(0.25f);
					// The fourth step of 0.25 s ends the first second.
					if (i == 3)
					{
						EXPECT_NEAR(audio.activeLoops.at(0).currentVolume, c.afterOneSecond, Tolerance) << c.fadeIn;
					}
				}
				EXPECT_NEAR(audio.activeLoops.at(0).currentVolume, c.afterTwoSeconds, Tolerance) << c.fadeIn;
				EXPECT_EQ(audio.activeLoops.at(0).targetVolume, 0.8f);
			}
		}

		// The two loops differ in their fade-out alone. After the step that uses up the request,
		// the slow one loses 1 per second, so 0.5 s leaves 0.5 and another 0.5 s ends it, while
		// the one without a fade goes in the first unrequested step.
		TEST_F(AudioSimulatorTest, LoopNoLongerRequestedFadesOutAndIsErased)
		{
			AudioComponent& slow = AddAudio(Definition(0.0f, 1.0f));
			AudioComponent& sudden = AddAudio(Definition(0.0f, 0.0f));
			Hum(slow);
			Hum(sudden);
			Run(0.25f);  // the request is used up
			ASSERT_EQ(slow.activeLoops.size(), 1u);
			ASSERT_EQ(sudden.activeLoops.size(), 1u);
			Run(0.5f);
			EXPECT_TRUE(sudden.activeLoops.empty());
			ASSERT_EQ(slow.activeLoops.size(), 1u);
			EXPECT_NEAR(slow.activeLoops[0].currentVolume, 0.5f, Tolerance);
			Run(0.5f);
			EXPECT_TRUE(slow.activeLoops.empty());
		}

		TEST_F(AudioSimulatorTest, PausedStepEmptiesTheLoopLists)
		{
			AudioComponent& audio = AddAudio(Definition(0.0f, 1.0f));
			Hum(audio);
			sounds.PlayLoop(audio.GetEntityId(), InternString("buzz"), 1.0f, 1.0f);
			// Both loops were requested just before and "hum" has a fade-out of 1 s, yet a step of
			// no length drops them at once.
			Run(0.0f);
			EXPECT_TRUE(audio.activeLoops.empty());
		}

		TEST_F(AudioSimulatorTest, RequestKeepsOrLeavesPitchAndVolume)
		{
			AudioComponent& audio = AddAudio(Definition(2.0f, 1.0f));
			// A negative volume on a new loop leaves it silent.
			LoopState* state = sounds.PlayLoop(audio.GetEntityId(), InternString("hum"), 1.5f, -1.0f);
			ASSERT_NE(state, nullptr);
			EXPECT_EQ(state->targetVolume, 0.0f);
			EXPECT_EQ(state->currentVolume, 0.0f);
			EXPECT_EQ(state->pitchFactor, 1.5f);
			// Asking for the same loop again reuses its entry. The negative pitch leaves the
			// earlier 1.5 alone, while the volume of 0.6 becomes the new target.
			state = sounds.PlayLoop(audio.GetEntityId(), InternString("hum"), -1.0f, 0.6f);
			EXPECT_EQ(state->pitchFactor, 1.5f);
			EXPECT_EQ(state->targetVolume, 0.6f);
			EXPECT_EQ(audio.activeLoops.size(), 1u);
			EXPECT_TRUE(state->requested);
		}

		TEST_F(AudioSimulatorTest, LoopWithoutComponentOrDefinitionWarnsAndGivesNull)
		{
			AudioComponent& audio = AddAudio(Definition());
			Entity& bare = Spawn({});
			// Capturing starts after the spawns, so the two refused requests account for the
			// expected count of problems.
			test::LogCapture log;
			EXPECT_EQ(sounds.PlayLoop(bare.id, InternString("hum"), 1.0f, 1.0f), nullptr);
			EXPECT_EQ(sounds.PlayLoop(audio.GetEntityId(), InternString("whirr"), 1.0f, 1.0f), nullptr);
			const std::vector<std::string> problems = log.Problems();
			ASSERT_EQ(problems.size(), 2u);
			EXPECT_NE(problems[0].find("WARNING: Tried to play loop \"hum\" on entity " + std::to_string(bare.id) +
						  " without AudioComponent."),
				std::string::npos)
				<< problems[0];
			EXPECT_NE(
				problems[1].find(
					"WARNING: Missing loop: whirr - need to specify loop in Audio component for the entity."),
				std::string::npos)
				<< problems[1];
			EXPECT_TRUE(audio.activeLoops.empty());
		}

		TEST_F(AudioSimulatorTest, NearbyLoopPlaysWhileThePlayerIsInItsRange)
		{
			auto definition = Definition();
			definition->nearbyLoop = InternString("buzz");
			AudioComponent& audio = AddAudio(definition, {1000.0f, 0.0f});
			// Without a player nothing is near.
			Run(0.25f);
			EXPECT_TRUE(audio.activeLoops.empty());
			Entity& player = AddPlayer({500.0f, 0.0f});
			Run(0.25f);
			EXPECT_TRUE(audio.activeLoops.empty());  // exactly at the range
			// The distance is now 399 of the loop's 500. It is measured afresh in each step, so
			// moving the entity is enough, and "buzz" has no fade-in, so it is at full volume
			// straight away.
			player.position.x = 601.0f;
			Run(0.25f);
			ASSERT_EQ(audio.activeLoops.size(), 1u);
			EXPECT_EQ(audio.activeLoops[0].loopName.ToStdString(), "buzz");
			EXPECT_EQ(audio.activeLoops[0].currentVolume, 1.0f);
		}

		// Inner range 300, outer 1000, linear between.
		TEST_F(AudioSimulatorTest, MusicZoneWeighsThePlayersDistance)
		{
			AudioComponent& zone = AddAudio(Zone());
			Entity& player = AddPlayer({300.0f, 0.0f});
			struct Case
			{
				float distance;
				float weight;
			};
			// Up to 300 the weight stays at the inner amount. At 650 it is 0.8 × (1000 - 650) /
			// 700 = 0.4, and at 1000 the zone sends -1, the mark of withdrawal, instead of a
			// weight of 0.
			for (const Case& c : {Case{300.0f, 0.8f}, Case{100.0f, 0.8f}, Case{650.0f, 0.4f}, Case{1000.0f, -1.0f}})
			{
				Zones().clear();
				player.position.x = c.distance;
				Run(0.25f);
				ASSERT_EQ(Zones().size(), 1u) << c.distance;
				EXPECT_EQ(Zones()[0].entity, zone.GetEntityId());
				EXPECT_EQ(Zones()[0].music, "cave");
				EXPECT_NEAR(Zones()[0].weight, c.weight, Tolerance) << c.distance;
			}
			// Withdrawn once, then left alone.
			Zones().clear();
			Run(0.25f);
			EXPECT_TRUE(Zones().empty());
		}

		TEST_F(AudioSimulatorTest, ZoneIsWithdrawnWhenSilencedRemovedOrWithoutPlayer)
		{
			struct Case
			{
				const char* name;
				void (*change)(AudioComponent&, LevelState&);
			};
			const Case cases[] = {
				{"silenced", [](AudioComponent& zone, LevelState&) { zone.musicEnabled = false; }},
				{"player gone", [](AudioComponent&, LevelState& level) { level.playerId = 0; }},
				{"removed",
					[](AudioComponent& zone, LevelState& level) {
						level.entitySystem.RemoveEntity(zone.GetEntityId());
					}},
			};
			for (const Case& c : cases)
			{
				AudioComponent& zone = AddAudio(Zone());
				AddPlayer({0.0f, 0.0f});
				Run(0.25f);
				// The zone has to be heard first, since a zone that is not audible has nothing to
				// withdraw.
				ASSERT_TRUE(zone.musicAudible);
				Zones().clear();
				c.change(zone, Level());
				// RemoveEntity only queues the entity, so in the "removed" case the component can
				// still be read after this step, until FlushRemovedEntities is called below.
				Run(0.25f);
				ASSERT_EQ(Zones().size(), 1u) << c.name;
				EXPECT_EQ(Zones()[0].weight, -1.0f) << c.name;
				EXPECT_FALSE(zone.musicAudible) << c.name;
				// Takes this case's zone out of the world so that the next case again sees calls
				// from a single zone.
				Level().entitySystem.RemoveEntity(zone.GetEntityId());
				Level().entitySystem.FlushRemovedEntities();
				Zones().clear();
			}
		}

		// An entity spawned with a spawn sound plays it once, unless its
		// volume is 0; either way the component lets go of the entity, which
		// goes when nothing else keeps it.
		TEST_F(AudioSimulatorTest, SpawnSoundPlaysOnceAndLetsGoOfTheEntity)
		{
			struct Case
			{
				float volume;
				bool withAudio;
				size_t requests;
				bool removed;
			};
			const Case cases[] = {
				{1.0f, false, 1, true},
				{0.0f, false, 0, true},
				{0.5f, true, 1, false},
			};
			for (const Case& c : cases)
			{
				// Requests gather in the level, so those of the previous case have to go before
				// counting.
				Level().audioRequests.clear();
				auto spawnSound = std::make_shared<SpawnSoundComponentDefinition>();
				spawnSound->cue = InternString("pop");
				spawnSound->volume = c.volume;
				spawnSound->pitch = 1.25f;
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types;
				types.reserve(2);
				types.emplace_back(SpawnSoundComponent::ComponentTypeIndex, spawnSound);
				// The audio component is the "something else" that keeps the entity: with it the
				// entity stays and its removal cause remains 0.
				if (c.withAudio)
					types.emplace_back(AudioComponent::ComponentTypeIndex, Definition());
				// No step is run: the request is made during the spawn itself, and it carries the
				// position that the callback has just set.
				Entity& entity = Spawn(types, {1.0f, 0.0f}, [](Entity& e) { e.position = {40.0f, 50.0f}; });
				const std::vector<LevelState::AudioRequest>& requests = Level().audioRequests;
				ASSERT_EQ(requests.size(), c.requests) << c.volume;
				if (c.requests)
				{
					EXPECT_EQ(requests[0].cue.ToStdString(), "pop");
					EXPECT_EQ(requests[0].position.x, 40.0f);
					EXPECT_EQ(requests[0].position.y, 50.0f);
					EXPECT_EQ(requests[0].volume, c.volume);
					EXPECT_EQ(requests[0].pitch, 1.25f);
					EXPECT_EQ(requests[0].positional, 1);
					EXPECT_EQ(requests[0].voice, 0);
				}
				EXPECT_FALSE(entity.keepAlive.Test(SpawnSoundComponent::ComponentTypeIndex));
				// Removal is queued and not yet carried out, which is why the entity can still be
				// read here.
				EXPECT_EQ(Level().entitySystem.IsQueuedForRemoval(entity.id), c.removed) << c.volume;
				EXPECT_EQ(entity.removalCause, c.removed ? 2 : 0);
			}
		}
	}
}
