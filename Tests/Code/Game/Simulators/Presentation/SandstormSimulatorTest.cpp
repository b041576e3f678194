/*
 * Checks how a sandstorm turns time and the player's position into wind, a texture overlay, screen
 * particles and three sound loops. Two table tests cover the static helpers: the timeline sampler
 * and the fade at the area's border. The fixture then builds a storm from the shared definition_,
 * places the player, advances the simulator with Run and reads the results from the storm's
 * companion components and the recording fakes. Definitions are changed before Storm() is called,
 * and the recorded loops pile up until a test clears them.
 */
#include "Game/Simulators/Presentation/SandstormSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Game/Definitions/ForceGeneratorComponentDefinition.h"
#include "Game/Definitions/ScreenParticleEffectComponentDefinition.h"
#include "Game/Definitions/TextureOverlayComponentDefinition.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/SandstormComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Support/RecordingParticleHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Definition = SandstormComponentDefinition;
		constexpr float Tolerance = 1e-5f;

		// Builds a timeline whose duration is its latest point time, whatever the order of the
		// points.
		Definition::Timeline Line(std::vector<Definition::Point> points)
		{
			Definition::Timeline timeline;
			timeline.points = std::move(points);
			for (const auto& point : timeline.points)
				timeline.duration = std::max(timeline.duration, point.time);
			return timeline;
		}

		TEST(SandstormTimelineTest, LoopsOverItsScaledDurationAndRunsBackToTheFirstPoint)
		{
			// The period is 3 seconds. From time 0 to the first point at 1, the value runs from
			// the last point's 1.0 down to 0.2, so time 0.5 gives 0.6; time 4 wraps to 1 and gives
			// 0.2. A scale of 2 moves the points to 2 and 6, which puts time 1 half-way to the
			// first point.
			const Definition::Timeline rising = Line({{1.0f, 0.2f}, {3.0f, 1.0f}});
			struct Case
			{
				const char* what;
				Definition::Timeline timeline;
				float scale;
				double time;
				float want;
			};
			const Case cases[] = {
				{"start: the last point's value", rising, 1.0f, 0.0, 1.0f},
				{"before the first point", rising, 1.0f, 0.5, 0.6f},
				{"on a point", rising, 1.0f, 1.0, 0.2f},
				{"between points", rising, 1.0f, 2.0, 0.6f},
				{"one period on", rising, 1.0f, 3.0, 1.0f},
				{"looped", rising, 1.0f, 4.0, 0.2f},
				{"scaled times", rising, 2.0f, 1.0, 0.6f},
				{"one point", Line({{2.0f, 0.7f}}), 1.0f, 1.5, 0.7f},
				{"one point at time 0", Line({{2.0f, 0.7f}}), 1.0f, 0.0, 0.7f},
				{"no length", Line({{0.0f, 0.4f}}), 1.0f, 5.0, 0.4f},
				{"scaled to nothing", rising, 0.0f, 5.0, 0.2f},
				{"no points", Line({}), 1.0f, 1.0, 0.0f},
			};
			// The cases without a length, or scaled to nothing, expect the first point's value,
			// and an empty timeline expects 0; neither may divide by the zero duration.
			for (const Case& c : cases)
				EXPECT_NEAR(SandstormSimulator::SampleTimeline(c.timeline, c.scale, c.time), c.want, Tolerance) << c.what;
		}

		TEST(SandstormBorderTest, FullInsideFadingAcrossTheBandAndNothingWithOneBandMissing)
		{
			// The band lies outside this area: with a border of 120, x 660 is 60 units into it and
			// gives 1 - 60 / 120 = 0.5. At (630, 360) the two axes are 0.25 and 0.5 across; the
			// larger one counts, giving 0.5, where multiplying the factors would give 0.375.
			const fpRect area{-600.0f, -300.0f, 1200.0f, 600.0f};
			struct Case
			{
				const char* what;
				fpVector2 border;
				fpVector2 point;
				float want;
			};
			const Case cases[] = {
				{"no border", {0.0f, 0.0f}, {590.0f, 0.0f}, 1.0f},
				{"one band missing, centre", {120.0f, 0.0f}, {0.0f, 0.0f}, 0.0f},
				{"one band missing, other axis", {0.0f, 120.0f}, {0.0f, 0.0f}, 0.0f},
				{"deep inside", {120.0f, 120.0f}, {0.0f, 0.0f}, 1.0f},
				{"at the area's edge", {120.0f, 120.0f}, {600.0f, 0.0f}, 1.0f},
				{"half across the band", {120.0f, 120.0f}, {660.0f, 0.0f}, 0.5f},
				{"at the band's outer edge", {120.0f, 120.0f}, {720.0f, 0.0f}, 0.0f},
				{"the farther axis wins", {120.0f, 120.0f}, {630.0f, 360.0f}, 0.5f},
			};
			for (const Case& c : cases)
				EXPECT_NEAR(SandstormSimulator::BorderFactor(area, c.border, c.point), c.want, Tolerance) << c.what;
		}

		// A storm at the origin over 10 × 5 tiles (x -600 to 600, y -300 to
		// 300), by default with a border of one tile, one zone and a constant
		// intensity of 0.5; the player at the centre.
		class SandstormSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			SandstormSimulatorTest()
			{
				auto handler = std::make_unique<test::RecordingParticleHandler>();
				// The level owns the handler; this plain pointer is kept only to read what it
				// recorded.
				particles_ = handler.get();
				Level().particles = std::move(handler);
				definition_->areaSize = {10.0f, 5.0f};
				definition_->areaFadeBorder = {1.0f, 1.0f};
				definition_->soundLow = InternString("storm_low");
				definition_->soundMid = InternString("storm_mid");
				definition_->soundHigh = InternString("storm_high");
				// A single point makes the timeline constant, so the expected values do not depend
				// on how long a test runs.
				definition_->timelines[InternString("steady")] = Line({{1.0f, 0.5f}});
				definition_->zones.push_back(Zone("steady", 0.0f, 1.0f));
				// An entity without components is enough, since the tests only use the player's id
				// and position.
				Entity& player = Spawn({});
				Level().playerId = player.id;
			}

			static Definition::Zone Zone(const char* timeline, float start, float end)
			{
				Definition::Zone zone;
				zone.timeline = InternString(timeline);
				zone.start = start;
				zone.end = end;
				return zone;
			}

			SandstormComponent& Storm(bool companions = true)
			{
				// The companions first, as the definition reader orders them.
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types;
				// Without companions the entity carries the sandstorm component alone.
				if (companions)
				{
					types.push_back({ForceGeneratorComponent::ComponentTypeIndex,
						std::make_shared<ForceGeneratorComponentDefinition>()});
					types.push_back({TextureOverlayComponent::ComponentTypeIndex,
						std::make_shared<TextureOverlayComponentDefinition>()});
					types.push_back({ScreenParticleEffectComponent::ComponentTypeIndex,
						std::make_shared<ScreenParticleEffectComponentDefinition>()});
				}
				types.push_back({SandstormComponent::ComponentTypeIndex, definition_});
				Entity& entity = Spawn(types, {1.0f, 0.0f}, [](Entity& e) {
					if (auto* screen = e.GetComponentIfPresent<ScreenParticleEffectComponent>())
						screen->particleEffect = InternString("sand");
				});
				return *entity.GetComponentIfPresent<SandstormComponent>();
			}

			void PlacePlayer(fpVector2 at) { Level().entitySystem.GetComponent<Entity>(Level().playerId)->position = at; }
			void Run(float dt = 1.0f) { sandstorm_.Update(Step(dt)); }
			std::vector<test::RecordingAudioSimulator::Loop>& Loops() { return game_.fakes.audio->loops; }

			// Shared by the storms of a test, not copied for each of them.
			std::shared_ptr<Definition> definition_ = std::make_shared<Definition>();
			test::RecordingParticleHandler* particles_ = nullptr;
			// Member initialisers run before the constructor body, so the simulator exists before
			// the level gets its particle handler and player.
			SandstormSimulator sandstorm_{Collection(), World()};
		};

		TEST_F(SandstormSimulatorTest, TheOuterRectangleHoldsItsLeftAndTopEdgesOnly)
		{
			SandstormComponent& storm = Storm();
			struct Case
			{
				const char* what;
				fpVector2 at;
				bool inside;
			};
			// Half the area plus the border: 600 + 120 = 720 across and 300 + 120 = 420 down. The
			// rectangle is half open, so -720 is inside and 720 is not.
			const Case cases[] = {
				{"left edge", {-720.0f, 0.0f}, true},
				{"top edge", {0.0f, -420.0f}, true},
				{"right edge", {720.0f, 0.0f}, false},
				{"bottom edge", {0.0f, 420.0f}, false},
				{"centre", {0.0f, 0.0f}, true},
			};
			for (const Case& c : cases)
			{
				// Set to the opposite of what is expected, so the check passes only if the update
				// itself writes the flag.
				storm.textureOverlay->visible = !c.inside;
				PlacePlayer(c.at);
				Run();
				EXPECT_EQ(storm.textureOverlay->visible, c.inside) << c.what;
			}
		}

		TEST_F(SandstormSimulatorTest, InsideItBlowsShowsAndPlaysTheLoopsInOrder)
		{
			SandstormComponent& storm = Storm();
			Run();
			// The timeline's 0.5 times a border factor of 1 at the centre. The wind takes the
			// value at once, while the overlay eases towards it.
			EXPECT_FLOAT_EQ(storm.forceGenerator->strength, 0.5f);
			EXPECT_TRUE(storm.textureOverlay->visible);
			// The overlay follows 1 - 0.4^dt of the step: 60% after a second.
			EXPECT_NEAR(storm.overlayAmount, 0.3f, Tolerance);
			EXPECT_NEAR(storm.textureOverlay->alpha, 0.3f, Tolerance);
			EXPECT_TRUE(storm.screenParticleEffect->active);
			ASSERT_EQ(particles_->created.size(), 1u);
			ASSERT_EQ(Loops().size(), 3u);
			EXPECT_EQ(Loops()[0].loop, "storm_mid");
			EXPECT_EQ(Loops()[1].loop, "storm_high");
			EXPECT_EQ(Loops()[2].loop, "storm_low");
			EXPECT_EQ(Loops()[0].entity, Level().playerId);
			// The order of the loops is fixed: low is played last, so it has index 2.
			EXPECT_NEAR(Loops()[2].volume, 0.5f, Tolerance);  // low is not smoothed
			// Mid and high follow 1 - 0.2^dt: 80% after a second.
			EXPECT_NEAR(Loops()[0].volume, 0.4f, Tolerance);
		}

		TEST_F(SandstormSimulatorTest, LeavingHidesStopsAndCalmsInTheSameUpdate)
		{
			SandstormComponent& storm = Storm();
			Run();
			ASSERT_TRUE(storm.screenParticleEffect->effect);
			// Forgets the loops of the first update, so an empty list shows that the second one
			// asked for none.
			Loops().clear();
			PlacePlayer({5000.0f, 0.0f});
			Run();
			EXPECT_FALSE(storm.textureOverlay->visible);
			EXPECT_FALSE(storm.screenParticleEffect->active);
			EXPECT_TRUE(particles_->created[0].effect->stopped);
			EXPECT_EQ(storm.forceGenerator->strength, 0.0f);
			EXPECT_TRUE(Loops().empty());
			// Its clock keeps running away from it.
			EXPECT_DOUBLE_EQ(storm.stormTime, 2.0);

			PlacePlayer({0.0f, 0.0f});
			Run();
			EXPECT_TRUE(storm.screenParticleEffect->active);
			// Coming back starts the stopped effect again instead of creating a second one, as the
			// unchanged count confirms.
			EXPECT_FALSE(particles_->created[0].effect->stopped);
			EXPECT_EQ(particles_->created.size(), 1u);
		}

		TEST_F(SandstormSimulatorTest, TheMidLoopRisesFromItsStartIntensity)
		{
			// Without a border the factor is 1, which leaves the timeline's intensity as it is.
			definition_->areaFadeBorder = {0.0f, 0.0f};
			definition_->soundMidStart = 0.5f;
			struct Case
			{
				float intensity;
				float mid;
			};
			// With a start of 0.5 the mid loop aims for (intensity - 0.5) / 0.5, held at 0 below
			// the start: 0.75 gives 0.5. One update of a second covers 80% of the way, hence the
			// factor 0.8 and a volume of 0.4.
			for (const Case& c : {Case{0.25f, 0.0f}, Case{0.5f, 0.0f}, Case{0.75f, 0.5f}, Case{1.0f, 1.0f}})
			{
				definition_->timelines[InternString("steady")] = Line({{1.0f, c.intensity}});
				// Each case needs a new storm, because the smoothed volumes live in the component
				// and would carry over from the case before.
				SandstormComponent& storm = Storm();
				Run();
				EXPECT_NEAR(storm.midVolume, 0.8f * c.mid, Tolerance) << c.intensity;
				EXPECT_NEAR(storm.highVolume, 0.8f * c.intensity, Tolerance) << "high from 0: the intensity";
				// Queued for removal: the next storm runs alone.
				Level().entitySystem.RemoveEntity(storm.GetEntityId());
			}
		}

		TEST_F(SandstormSimulatorTest, OnASharedZoneBoundaryTheSecondZoneApplies)
		{
			definition_->timelines[InternString("calm")] = Line({{1.0f, 0.2f}});
			definition_->timelines[InternString("wild")] = Line({{1.0f, 0.8f}});
			// Three zones meet at 0.5, with different intensities on either side of the second. A
			// result of 0.8 rules out the first zone, the third and a blend of them.
			definition_->zones = {Zone("calm", 0.0f, 0.5f), Zone("wild", 0.5f, 1.0f), Zone("calm", 0.5f, 1.0f)};
			SandstormComponent& storm = Storm();
			Run();  // the player at x 0: traversal 0.5
			EXPECT_FLOAT_EQ(storm.forceGenerator->strength, 0.8f);
			PlacePlayer({-300.0f, 0.0f});
			Run();
			// The wind drops from 0.8 to 0.2 within one update, as it is not smoothed.
			EXPECT_FLOAT_EQ(storm.forceGenerator->strength, 0.2f);
		}

		TEST_F(SandstormSimulatorTest, AStormWithoutCompanionsStillPlaysItsLoops)
		{
			SandstormComponent& storm = Storm(false);
			Run();
			// The component's links to the force, overlay and particle companions are optional;
			// sound and clock work without them.
			EXPECT_EQ(Loops().size(), 3u);
			EXPECT_DOUBLE_EQ(storm.stormTime, 1.0);
		}

		TEST_F(SandstormSimulatorTest, WithoutAPlayerNothingBlows)
		{
			SandstormComponent& storm = Storm();
			Level().playerId = 0;
			Run();
			// Unlike a player who is merely far away, a missing one stops the storm's clock too.
			EXPECT_DOUBLE_EQ(storm.stormTime, 0.0);
			EXPECT_TRUE(Loops().empty());
		}

		TEST_F(SandstormSimulatorTest, ItsInfoShowsOnlyWhileSwitchedOnAndNamesWhatItWorkedOut)
		{
			definition_->timelines[InternString("calm")] = Line({{1.0f, 0.2f}});
			definition_->timelines[InternString("wild")] = Line({{1.0f, 0.8f}});
			// The zones overlap from 0.4 to 0.6. Traversal 0.5 is half-way through, so the
			// intensity is 0.5 * 0.2 + 0.5 * 0.8 = 0.5.
			definition_->zones = {Zone("calm", 0.0f, 0.6f), Zone("wild", 0.4f, 1.0f)};
			Storm();
			const auto texts = [] {
				std::vector<std::string> all;
				for (const DebugDraw::ShapePtr& shape : GetDebugDraw().GetRecords(DebugDraw::TextList))
					all.push_back(static_cast<const DebugDraw::TextData&>(*shape).text);
				return all;
			};
			Run();
			EXPECT_TRUE(texts().empty()) << "off by default";

			sandstorm_.showSandstormInfo = true;
			Run();  // traversal 0.5, half-way through the overlap
			const std::vector<std::string> shown = texts();
			// One headline, a line for each of the two zones, then the sound lines and, last, the
			// traversal; another zone would shift the later indices.
			ASSERT_EQ(shown.size(), 7u);
			EXPECT_EQ(shown[0], "Sandstorm intensity: 0.500\n Crossfade: 0.500");
			EXPECT_EQ(shown[1], "Zone 0: 0.00 - 0.60 calm");
			EXPECT_EQ(shown[2], "Zone 1: 0.40 - 1.00 wild");
			EXPECT_EQ(shown[3], "Low Intensity Sound volume multiplier: 0.50");
			EXPECT_EQ(shown[6], "Traversal: 0.50 Border: 1.00");
			const auto& headline = static_cast<const DebugDraw::TextData&>(*GetDebugDraw().GetRecords(DebugDraw::TextList)[0]);
			EXPECT_EQ(headline.position, (fpVector2{0.0f, -200.0f})) << "above the player";
			// Two curves of 100 segments each, and the mark of now.
			EXPECT_EQ(GetDebugDraw().GetRecords(DebugDraw::LineList).size(), 201u);
		}
	}
}
