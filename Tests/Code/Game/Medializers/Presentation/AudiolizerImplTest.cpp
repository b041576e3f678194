/*
 * Tests how queued cue requests, entity loops, ambient sounds and tilemap emitters become calls on
 * a sound player and a rumble player. A test fills the level state, runs one or more updates and
 * compares what the recording players were asked to do. The request queue is emptied by an update,
 * while looping voices live on between updates and are moved, dimmed or stopped. Voice handles
 * count up from 1 in the order of the plays, so the expected handles follow from the order in
 * which sounds start.
 */
#include "Game/Medializers/Presentation/AudiolizerImpl.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Audio/IRumblePlayer.h"
#include "Common/Definitions/RumbleDefinition.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/GameAudioCueDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Entities/AudioComponent.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingRumblePlayer.h"
#include "Support/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// For volumes that come out of a falloff computation; volumes passed through unchanged are
		// compared exactly.
		constexpr float Tolerance = 1e-4f;

		using test::RecordingRumblePlayer;

		// The cues: "au_plain", "au_decay" (factor 0.5, recovering 0.5 per
		// second), "au_wide" (distance multiplier 2) and "au_shake", which is a
		// rumble as well. Falloff from 800 to 3500 units down to 0.1.
		class AudiolizerImplTest : public test::SimulatorTestWorld
		{
		protected:
			// This hides the base class's function of the same name, so the base has to be called
			// by hand. The static local loads the cue and rumble tables once per process, however
			// often the suite is set up.
			static void SetUpTestSuite()
			{
				test::SimulatorTestWorld::SetUpTestSuite();
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<GameAudioCueDefinition>::Instance(),
								  R"(<Sounds><AudioCues><AudioCue Name="au_plain"/>
									<AudioCue Name="au_decay" DecayFactor="0.5" DecayRefreshRate="0.5"/>
									<AudioCue Name="au_wide" DistanceMultiplier="2"/>
									<AudioCue Name="au_shake"/></AudioCues></Sounds>)"),
						std::vector<std::string>{});
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<RumbleDefinition>::Instance(),
								  R"(<RumbleDefinitions><Rumble Name="au_shake"/></RumbleDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			AudiolizerImplTest()
			{
				// Voices keep playing until they are stopped, so a loop that starts again or a
				// stop that shows up in a test comes from the audiolizer and not from a sound
				// running out.
				player_->playsUntilStopped = true;
				game_.system.soundPlayer = player_;
				game_.system.rumblePlayer = rumble_;
				components_ = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
			}

			// Builds the audiolizer on first use, so that a test can first set up the level it is
			// built from. Later calls return the same object, which keeps decay factors and voices
			// between updates.
			AudiolizerImpl& Audio()
			{
				if (!audio_)
					audio_ = std::make_unique<AudiolizerImpl>(components_);
				return *audio_;
			}

			void Run(float dt = 0.25f) { Audio().Update(Step(dt)); }

			// Route 1 plays the cue straight on the sound player; route 0 sends it through the
			// sound space, where a positional cue falls off with distance. The request waits in
			// the level until the next Run.
			void Queue(const char* cue, const fpVector2& at, float volume = 1.0f, bool positional = true,
				int32_t route = 0)
			{
				LevelState::AudioRequest request;
				request.cue = InternString(cue);
				request.position = at;
				request.volume = volume;
				request.positional = positional ? 1 : 0;
				request.voice = route;
				Level().audioRequests.push_back(request);
			}

			// The volumes of the cue's plays, in order.
			std::vector<float> Volumes(const std::string& cue) const
			{
				std::vector<float> volumes;
				for (const auto& call : player_->calls)
					if (call.cue == cue)
						volumes.push_back(call.volume);
				return volumes;
			}

			// Spawns an entity with this audio component at the given position. The entities are
			// updated afterwards so that the new one stands in the level's update list, through
			// which the audiolizer finds its loops.
			AudioComponent& AddAudio(std::shared_ptr<AudioComponentDefinition> definition, const fpVector2& at)
			{
				Entity& entity = Spawn({{AudioComponent::ComponentTypeIndex, std::move(definition)}}, {1.0f, 0.0f},
					[&](Entity& e) { e.position = at; });
				UpdateEveryEntity();
				return *entity.GetComponentIfPresent<AudioComponent>();
			}

			// The loop is named "hum" and plays "hum_cue"; Request must use the same loop name to
			// switch it on. A range of 0 means the loop does not depend on distance.
			static std::shared_ptr<AudioComponentDefinition> Looping(float range)
			{
				auto definition = std::make_shared<AudioComponentDefinition>();
				definition->loops.push_back({"hum", "hum_cue", range, 0.0f, 0.0f});
				return definition;
			}

			// Replaces the component's active loops with a single one. Current and target volume
			// are equal, so there is no fade under way to change the volume between updates.
			static void Request(AudioComponent& audio, float volume)
			{
				LoopState state;
				state.loopName = InternString("hum");
				state.currentVolume = volume;
				state.targetVolume = volume;
				audio.activeLoops = {state};
			}

			const GameAudioCueDefinition* Cue(const char* name)
			{
				return DefinitionTable<GameAudioCueDefinition>::Instance().Find(InternString(name));
			}

			std::shared_ptr<test::RecordingSoundPlayer> player_ = std::make_shared<test::RecordingSoundPlayer>();
			std::shared_ptr<RecordingRumblePlayer> rumble_ = std::make_shared<RecordingRumblePlayer>();
			std::shared_ptr<GameComponents> components_;
			// Declared last so that it is destroyed first, while the components and players it
			// uses are still held by the fixture.
			std::unique_ptr<AudiolizerImpl> audio_;
		};

		TEST_F(AudiolizerImplTest, RepeatedCueDecaysAndRecovers)
		{
			Queue("au_decay", {});
			Queue("au_decay", {});
			// A step of 0 keeps recovery out of the result. The first play takes factor 1 and
			// leaves 0.5, the second takes 0.5 and leaves 0.25.
			Run(0.0f);
			EXPECT_EQ(Volumes("au_decay"), (std::vector<float>{1.0f, 0.5f}));
			EXPECT_FLOAT_EQ(Audio().GetDecay(Cue("au_decay")), 0.25f);
			EXPECT_TRUE(Level().audioRequests.empty());
			// One second at 0.5 per second brings 0.25 up to 0.75.
			Run(1.0f);
			EXPECT_FLOAT_EQ(Audio().GetDecay(Cue("au_decay")), 0.75f);
			Run(0.5f);  // reaches 1: forgotten
			Queue("au_decay", {});
			Run(0.0f);
			EXPECT_EQ(Volumes("au_decay").back(), 1.0f);
			EXPECT_FLOAT_EQ(Audio().GetDecay(Cue("au_decay")), 0.5f);
			// A cue without decay keeps no factor.
			Queue("au_plain", {});
			Queue("au_plain", {});
			Run(0.0f);
			EXPECT_EQ(Volumes("au_plain"), (std::vector<float>{1.0f, 1.0f}));
			EXPECT_EQ(Audio().GetDecay(Cue("au_plain")), 1.0f);
		}

		TEST_F(AudiolizerImplTest, MissingCueWarnsAndTheNextStillPlays)
		{
			// Must exist before the update, since it collects the warning logged there. A single
			// problem is expected, so the cue that does exist may not log one.
			test::LogCapture log;
			Queue("au_nowhere", {});
			Queue("au_plain", {});
			Run();
			EXPECT_EQ(player_->Cues(), (std::vector<std::string>{"au_plain"}));
			ASSERT_EQ(log.Problems().size(), 1u);
			EXPECT_NE(log.Problems()[0].find("WARNING: Tried to play missing audio cue au_nowhere"), std::string::npos);
			EXPECT_TRUE(Level().audioRequests.empty());
		}

		// In a level that updates everywhere, positional cues 2000 units or
		// more from the camera are dropped, rumble and all.
		TEST_F(AudiolizerImplTest, FarCuesAreDroppedOnlyInLevelsThatUpdateEverywhere)
		{
			LevelDefinition everywhere;
			everywhere.globalAlwaysUpdate = true;
			LevelDefinition plain;
			struct Case
			{
				const LevelDefinition* level;
				float distance;
				bool plays;
			};
			const Case cases[] = {
				{&everywhere, 2000.0f, false},
				{&everywhere, 1999.0f, true},
				{&plain, 5000.0f, true},
			};
			Level().camera.position = {100.0f, 100.0f};
			for (const Case& c : cases)
			{
				player_->calls.clear();
				// The audiolizer only adds to this queue and nothing here consumes it, so it is
				// cleared by hand for the count to belong to this case.
				Level().rumbleRequests.clear();
				Level().currentLevel = c.level;
				// The offset is along y alone, so the distance from the camera is exactly the
				// case's number: 2000 is already dropped, 1999 still plays.
				Queue("au_shake", {100.0f, 100.0f + c.distance});
				Run();
				EXPECT_EQ(player_->calls.size(), c.plays ? 1u : 0u) << c.distance;
				EXPECT_EQ(Level().rumbleRequests.size(), c.plays ? 1u : 0u) << c.distance;
			}
		}

		// The same rumbling cue goes out three ways: direct, positional through the space, and
		// flat through the space. The fourth request has no rumble of its name and must add none,
		// even on the direct route.
		TEST_F(AudiolizerImplTest, RumblingCueRumblesByItsRoute)
		{
			Level().camera.position = {500.0f, 0.0f};
			Queue("au_shake", {}, 0.5f, true, 1);
			Queue("au_shake", {40.0f, 60.0f}, 0.75f, true, 0);
			Queue("au_shake", {40.0f, 60.0f}, 0.25f, false, 0);
			Queue("au_plain", {}, 1.0f, true, 1);
			Run();
			// Straight on the sound player, flat, rumbling at once.
			ASSERT_EQ(player_->calls.size(), 4u);
			// The camera stands 500 away, yet the direct cue keeps its requested volume.
			EXPECT_EQ(player_->calls[0].position.x, 0.0f);
			EXPECT_EQ(player_->calls[0].volume, 0.5f);
			ASSERT_EQ(rumble_->calls.size(), 1u);
			EXPECT_EQ(rumble_->calls[0].name, "au_shake");
			EXPECT_EQ(rumble_->calls[0].source.strengthA, 0.5f);
			EXPECT_EQ(rumble_->calls[0].source.strengthB, 0.5f);
			EXPECT_EQ(rumble_->calls[0].source.panA, 0.0f);
			// The others queue their rumble.
			const std::vector<LevelState::RumbleRequest>& queued = Level().rumbleRequests;
			ASSERT_EQ(queued.size(), 2u);
			EXPECT_EQ(queued[0].flag, 1);
			EXPECT_EQ(queued[0].position.x, 40.0f);
			EXPECT_EQ(queued[0].position.y, 60.0f);
			// The rumble carries the requested 0.75, not a volume dimmed by distance; its position
			// goes along for the falloff to be worked out later.
			EXPECT_EQ(queued[0].strength, 0.75f);
			EXPECT_EQ(queued[1].flag, 0);
			// A flat request drops its position: 40 was queued, 0 arrives.
			EXPECT_EQ(queued[1].position.x, 0.0f);
			EXPECT_EQ(queued[1].strength, 0.25f);
			EXPECT_EQ(queued[1].pan, 0.0f);
			// The flat cue plays at its full volume.
			EXPECT_EQ(player_->calls[2].volume, 0.25f);
		}

		// Full volume up to the near distance, the far volume from the far
		// distance on, whatever the listener's height; a multiplier of 2
		// carries the cue twice as far.
		TEST_F(AudiolizerImplTest, PositionalCuesFallOffWithTheDistanceFromTheCamera)
		{
			struct Case
			{
				const char* cue;
				float distance;
				float listener;
				float volume;
			};
			const Case cases[] = {
				{"au_plain", 800.0f, 2500.0f, 0.5f},
				{"au_plain", 800.0f, 100.0f, 0.5f},
				{"au_plain", 3500.0f, 2500.0f, 0.05f},
				{"au_plain", 6000.0f, 100.0f, 0.05f},
				{"au_wide", 1600.0f, 2500.0f, 0.5f},
				{"au_wide", 7000.0f, 2500.0f, 0.05f},
			};
			Constants& constants = game_.constants;
			Level().camera.position = {-200.0f, 300.0f};
			for (const Case& c : cases)
			{
				constants.gameSoundSpace.listenerDistance = c.listener;
				player_->calls.clear();
				// Offsets of 0.6 and 0.8 of the distance make a 3-4-5 triangle, so the length is
				// the case's distance while both axes take part. The request volume is 0.5, so the
				// far volume of 0.1 gives 0.05. For "au_wide", 7000 counts as 3500.
				Queue(c.cue, {-200.0f + c.distance * 0.6f, 300.0f + c.distance * 0.8f}, 0.5f);
				Run();
				ASSERT_EQ(player_->calls.size(), 1u);
				EXPECT_NEAR(player_->calls[0].volume, c.volume, Tolerance) << c.cue << " at " << c.distance;
			}
		}

		// A new pitch reaches the playing voice in the same update, a new volume one update later.
		// Tests that change a loop's volume therefore run twice before they look at it.
		TEST_F(AudiolizerImplTest, LoopVolumeChangeIsHeardFromTheNextUpdate)
		{
			AudioComponent& audio = AddAudio(Looping(0.0f), {5000.0f, 0.0f});
			Request(audio, 0.5f);
			Run();
			ASSERT_EQ(player_->Cues(), (std::vector<std::string>{"hum_cue"}));
			EXPECT_EQ(player_->calls[0].loop, 1);
			// Without a range the loop plays at the camera, undimmed.
			EXPECT_EQ(player_->calls[0].volume, 0.5f);
			audio.activeLoops[0].currentVolume = 0.8f;
			audio.activeLoops[0].pitchFactor = 1.2f;
			Run();
			EXPECT_EQ(player_->LastVolume(1), 0.5f);
			EXPECT_EQ(player_->pitches.back(), (std::pair<std::int32_t, float>{1, 1.2f}));
			Run();
			EXPECT_EQ(player_->LastVolume(1), 0.8f);
			// The changes went to the voice already playing; no second play was made.
			EXPECT_EQ(player_->calls.size(), 1u);
		}

		// A ranged loop falls off as 1 - t squared: at half its range it plays
		// at 3/4, at its range it is too quiet to keep.
		TEST_F(AudiolizerImplTest, RangedLoopStopsWhenTooQuietOrNoLongerUpdated)
		{
			AudioComponent& audio = AddAudio(Looping(1000.0f), {500.0f, 0.0f});
			Request(audio, 1.0f);
			Run();
			ASSERT_EQ(player_->calls.size(), 1u);
			// Half the range gives 1 - 0.5 * 0.5 = 0.75.
			EXPECT_NEAR(player_->calls[0].volume, 0.75f, Tolerance);
			audio.owner->position.x = 1000.0f;
			Run();
			EXPECT_EQ(player_->stopped, (std::vector<std::int32_t>{1}));
			EXPECT_TRUE(Audio().GetLoopVoices().empty());

			// Back in range the loop starts afresh as voice 2, since voice 1 was stopped and is
			// not taken up again.
			audio.owner->position.x = 0.0f;
			Run();
			ASSERT_EQ(Audio().GetLoopVoices().size(), 1u);
			Level().updateList.reset();  // the entity left the update area
			Run();
			EXPECT_EQ(player_->stopped, (std::vector<std::int32_t>{1, 2}));
			EXPECT_TRUE(Audio().GetLoopVoices().empty());
		}

		// A loop that went quiet and came back gets a new voice behind the
		// others: the voices no longer stand in the update list's order, and
		// each loop must still move its own.
		TEST_F(AudiolizerImplTest, EachLoopMovesItsOwnVoiceWhateverOrderTheVoicesStandIn)
		{
			AudioComponent& first = AddAudio(Looping(0.0f), {100.0f, 0.0f});
			AudioComponent& second = AddAudio(Looping(0.0f), {200.0f, 0.0f});
			AudioComponent& third = AddAudio(Looping(0.0f), {300.0f, 0.0f});
			// The three volumes differ so that a voice can be recognised by the volume it started
			// at. The loops have no range, so that volume reaches the player unchanged and can be
			// compared exactly.
			Request(first, 0.5f);
			Request(second, 0.6f);
			Request(third, 0.7f);
			// The voice that started at that volume.
			const auto voiceOf = [this](float volume) {
				// Handles count from 1, so the play at index i has handle i + 1; 0 means that no
				// play had this volume.
				for (std::size_t i = 0; i < player_->calls.size(); ++i)
					if (player_->calls[i].volume == volume)
						return std::int32_t(i + 1);
				return std::int32_t(0);
			};
			Run();
			second.activeLoops[0].currentVolume = 0.0f;
			Run();
			EXPECT_EQ(player_->stopped, (std::vector<std::int32_t>{voiceOf(0.6f)}));
			// The second loop now starts again as the fourth play, behind the first and third. The
			// new volume of 0.65 tells its voice from the stopped one at 0.6.
			second.activeLoops[0].currentVolume = 0.65f;
			Run();
			ASSERT_EQ(player_->calls.size(), 4u);
			first.activeLoops[0].currentVolume = 0.3f;
			second.activeLoops[0].currentVolume = 0.35f;
			third.activeLoops[0].currentVolume = 0.4f;
			// Two updates, because the first still sends the old volumes.
			Run();
			Run();
			EXPECT_EQ(player_->calls.size(), 4u) << "no loop started again";
			EXPECT_EQ(player_->LastVolume(voiceOf(0.5f)), 0.3f);
			EXPECT_EQ(player_->LastVolume(voiceOf(0.65f)), 0.35f);
			EXPECT_EQ(player_->LastVolume(voiceOf(0.7f)), 0.4f);
		}

		TEST_F(AudiolizerImplTest, MuteLoopsStopsPlayingLoopsAndStartsNone)
		{
			AudioComponent& near = AddAudio(Looping(0.0f), {0.0f, 0.0f});
			Request(near, 1.0f);
			Run();
			ASSERT_EQ(player_->calls.size(), 1u);
			// A process-wide switch that would also silence the loops of later tests. The checks
			// up to the reset do not leave the test when they fail, so the reset is still reached.
			AudioSwitches::muteLoops = true;
			AudioComponent& ranged = AddAudio(Looping(1000.0f), {100.0f, 0.0f});
			Request(ranged, 1.0f);
			Run();
			EXPECT_EQ(player_->stopped, (std::vector<std::int32_t>{1}));
			EXPECT_EQ(player_->calls.size(), 1u) << "no loop starts while muted";
			EXPECT_TRUE(Audio().GetLoopVoices().empty());
			AudioSwitches::muteLoops = false;
			// Muting did not drop the requests themselves, so both loops start without being asked
			// for again.
			Run();
			EXPECT_EQ(Audio().GetLoopVoices().size(), 2u);
		}

		TEST_F(AudiolizerImplTest, UniqueAmbientTakesItsLoudestContributor)
		{
			auto definition = std::make_shared<AudioComponentDefinition>();
			definition->uniqueAmbientCue = InternString("au_wind");
			definition->uniqueAmbientRange = 1000.0f;
			AudioComponent& far = AddAudio(definition, {700.0f, 0.0f});
			AddAudio(definition, {0.0f, -300.0f});
			Run();
			ASSERT_EQ(player_->Cues(), (std::vector<std::string>{"au_wind"}));
			// The amount falls off in a straight line over the range: 1 - 0.7 = 0.3 for the first
			// source, 1 - 0.3 = 0.7 for the second. The larger counts; a sum would give 1.
			EXPECT_NEAR(player_->calls[0].volume, 0.7f, Tolerance);
			EXPECT_EQ(player_->calls[0].loop, 1);
			// Still one voice while the amount changes; gone with its sources.
			far.owner->position.x = 100.0f;
			Run();
			EXPECT_EQ(player_->calls.size(), 1u);
			Level().updateList.reset();
			Run();
			EXPECT_EQ(player_->stopped, (std::vector<std::int32_t>{1}));
		}

		// Three ambient sounds are placed but one emitter is expected; the third, for example, has
		// a range of 0 and could not be heard anywhere.
		TEST_F(AudiolizerImplTest, EmitterSoundsInsideItsRangeAndStopsAtIt)
		{
			auto patchLayer = std::make_shared<Patchset::Layer>();
			patchLayer->ambientSounds.push_back({InternString("au_drip"), {20.0f, 0.0f}, 1000.0f, 0.8f});
			patchLayer->ambientSounds.push_back({InternString(""), {0.0f, 0.0f}, 1000.0f, 1.0f});
			patchLayer->ambientSounds.push_back({InternString("au_none"), {0.0f, 0.0f}, 0.0f, 1.0f});
			auto layer = std::make_shared<TilemapLayer>();
			// The layer goes in before the first call of Audio(), so it is there when the
			// audiolizer is built.
			layer->sources.push_back({nullptr, patchLayer, {2, 1}, {}, "drips"});
			Level().level.layers.push_back(layer);
			// At tile (2, 1): x 260, y 120.
			ASSERT_EQ(Audio().GetEmitters().size(), 1u);
			// Two tiles of 120 plus the sound's own offset of 20 make x 260; one tile and no
			// offset make y 120.
			EXPECT_EQ(Audio().GetEmitters()[0].x, 260.0f);
			EXPECT_EQ(Audio().GetEmitters()[0].y, 120.0f);

			Level().camera.position = {260.0f, 620.0f};
			Run();
			ASSERT_EQ(player_->Cues(), (std::vector<std::string>{"au_drip"}));
			// The camera is 500 below the emitter, half its range, so half of its volume of 0.8 is
			// left.
			EXPECT_NEAR(player_->calls[0].volume, 0.4f, Tolerance);
			Level().camera.position = {260.0f, 1120.0f};
			Run();
			EXPECT_EQ(player_->stopped, (std::vector<std::int32_t>{1}));
			// Voice 0 marks an emitter that is not playing.
			EXPECT_EQ(Audio().GetEmitters()[0].voice, 0);
		}

		TEST_F(AudiolizerImplTest, GoingItStopsTheSpacesVoicesAndLeavesTheDirectOnes)
		{
			AudioComponent& audio = AddAudio(Looping(0.0f), {0.0f, 0.0f});
			Request(audio, 1.0f);
			Queue("au_plain", {}, 1.0f, true, 1);
			Queue("au_plain", {}, 1.0f, false, 0);
			Run();
			ASSERT_EQ(player_->calls.size(), 3u);  // direct 1, flat 2, loop 3
			audio_.reset();
			std::vector<std::int32_t> stopped = player_->stopped;
			// The order in which the voices are stopped does not matter here, only which ones are.
			std::sort(stopped.begin(), stopped.end());
			EXPECT_EQ(stopped, (std::vector<std::int32_t>{2, 3}));
		}
	}
}
