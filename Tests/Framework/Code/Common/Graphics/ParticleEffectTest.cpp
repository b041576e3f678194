/*
 * Checks how a particle effect behaves over its life: time steps, quality, emitter copies, moves
 * and bounds, missing textures, finishing, origin, restart and tint. Most tests build an effect
 * from a few parameters, run it in steps of a sixtieth of a second and read its particles, spawns
 * or children. Expected counts follow from the step: a rate of 60 releases one particle a step,
 * and a life of 0.5 lasts about 30 steps. The random source is seeded before anything is emitted.
 */
#include "Common/Graphics/ParticleEffect.h"

#include "Common/Shared/MatrixTools.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::EffectUnderTest;
		using test::EffectXml;
		using test::Param;

		constexpr float Dt = 1.0f / 60.0f;

		void Advance(ParticleEffect& effect, int steps)
		{
			for (int i = 0; i < steps; ++i)
				effect.Update(Dt);
		}

		TEST(ParticleEffectTest, AnUpdateOfNoTimeChangesNothingNotEvenTheChildren)
		{
			test::SeededRandom random;
			// Rate 0 without a count releases 100 particles in the first real step, in parent and
			// child alike. Any time that leaked through the zero and negative updates would show
			// at once.
			EffectUnderTest fx(Param("EmitterSpawnRate", "0"), "<Children>" + EffectXml("c", Param("EmitterSpawnRate", "0")) + "</Children>");
			fx.effect->Update(0.0f);
			fx.effect->Update(-1.0f);
			ASSERT_EQ(fx.effect->GetChildren().size(), 1u);
			const ParticleEffect& child = *fx.effect->GetChildren()[0];
			EXPECT_EQ(fx.effect->GetTotalTime(), 0.0);
			EXPECT_EQ(child.GetTotalTime(), 0.0);
			EXPECT_EQ(fx.Count(), 0u);
			EXPECT_EQ(child.GetParticles().size(), 0u);
			fx.effect->Update(Dt);
			EXPECT_EQ(fx.Count(), 100u);
			EXPECT_EQ(child.GetParticles().size(), 100u);
		}

		TEST(ParticleEffectTest, AnEffectAboveTheQualityValueStandsStillAndFinishesByItsEmitterRule)
		{
			struct Case
			{
				const char* loop;
				bool finished;
			};
			test::SeededRandom random;
			// A named object so that it lasts through the loop; the effects ask for level 2 and so
			// lie above this value of 1.
			const test::QualityLevel quality(1);
			// Such an effect never emits, so its loop setting alone decides whether it is
			// finished: with 0 it stays unfinished, with 2, the single cycle, it counts as done.
			for (const Case c : {Case{"0", false}, Case{"2", true}})
			{
				SCOPED_TRACE(c.loop);
				EffectUnderTest fx(Param("QualityLevel", "2") + Param("EmitterLoop", c.loop));
				Advance(*fx.effect, 30);
				EXPECT_EQ(fx.effect->GetTotalTime(), 0.0);
				EXPECT_EQ(fx.Count(), 0u);
				EXPECT_FALSE(fx.effect->CanEmit());
				EXPECT_EQ(fx.effect->IsFinished(), c.finished);
			}
		}

		TEST(ParticleEffectTest, SegmentsSpreadAroundTheCentreAndMirrorsFollowEachCopy)
		{
			EffectUnderTest plain(Param("SegmentCount", "4") + Param("SegmentCenter", "0") + Param("SegmentRange", "180"));
			const auto& rotations = plain.effect->GetEmitterTransforms();
			ASSERT_EQ(rotations.size(), 4u);
			// The range reaches 180 to both sides of the centre 0, a full circle of four slots of
			// 90 degrees. A copy sits in the middle of its slot, so the first is at -180 + 45 =
			// -135.
			const float degrees[] = {-135.0f, -45.0f, 45.0f, 135.0f};
			for (int j = 0; j < 4; ++j)
			{
				const float a = degrees[j] * 3.14159265f / 180.0f;
				// The sine stands in row 0 and its negative in row 1, the layout for points
				// multiplied as row vectors.
				EXPECT_NEAR(rotations[j].m[0][0], std::cos(a), 1e-5f);
				EXPECT_NEAR(rotations[j].m[0][1], std::sin(a), 1e-5f);
				EXPECT_NEAR(rotations[j].m[1][0], -std::sin(a), 1e-5f);
			}

			EffectUnderTest mirrored(Param("SegmentCount", "4") + Param("SegmentCenter", "0") +
				Param("SegmentRange", "180") + Param("Mirror", "1") + Param("MirrorCenter", "90"));
			// The mirrored copies follow the plain ones in the same order, so copy j has its
			// mirror at 4 + j. A mirror centre of 90 turns y around and leaves x.
			const auto& all = mirrored.effect->GetEmitterTransforms();
			ASSERT_EQ(all.size(), 8u);
			for (int j = 0; j < 4; ++j)
			{
				// The copy's point, then mirrored across the x axis.
				const fpVector3 p = MatrixTools::TransformPoint(all[4 + j], {1.0f, 2.0f, 0.0f});
				const fpVector3 q = MatrixTools::TransformPoint(all[j], {1.0f, 2.0f, 0.0f});
				EXPECT_NEAR(p.x, q.x, 1e-5f);
				EXPECT_NEAR(p.y, -q.y, 1e-5f);
			}

			EffectUnderTest mirrorAlone(Param("Mirror", "1"));
			EXPECT_EQ(mirrorAlone.effect->GetEmitterTransforms().size(), 2u);
			// The largest int32 is cut to the limit, so a definition can't demand a huge list of
			// transforms.
			EffectUnderTest huge(Param("SegmentCount", "2147483647"));
			EXPECT_EQ(huge.effect->GetEmitterTransforms().size(), std::size_t(ParticleEffect::MaxSegments));
		}

		TEST(ParticleEffectTest, OnlyARealMoveCallsBackAndWidensTheBounds)
		{
			EffectUnderTest fx("");
			int moves = 0;
			fx.effect->SetMovedCallback([&] { ++moves; });
			fx.effect->SetPosition({3.0f, 4.0f});
			// The same point again is no move and must not call back.
			fx.effect->SetPosition({3.0f, 4.0f});
			EXPECT_EQ(moves, 1);
			EXPECT_TRUE(fx.effect->GetBounds().IsEmpty());

			fx.effect->SetPosition({0.0f, 0.0f});
			// Set after the return to the origin, so the next move starts from a known box.
			// Setting the bounds does not call back: the three moves counted below are all
			// position changes.
			fx.effect->SetBounds({0.0f, 0.0f, 10.0f, 10.0f});
			fx.effect->SetPosition({5.0f, 0.0f});
			// The box joins the old place and the new: 0 to 10 shifted by 5 is 5 to 15, together 0
			// to 15. Empty bounds stay empty on a move, as checked above.
			const ParticleEffect::Bounds& b = fx.effect->GetBounds();
			EXPECT_EQ(b.minX, 0.0f);
			EXPECT_EQ(b.minY, 0.0f);
			EXPECT_EQ(b.maxX, 15.0f);
			EXPECT_EQ(b.maxY, 10.0f);
			EXPECT_EQ(moves, 3);
			EXPECT_EQ(fx.effect->GetPosition(), (fpVector2{5.0f, 0.0f}));
		}

		// The warning comes once on construction and once more on Restart, not on each update. The
		// missing texture belongs to the parent alone, so the child goes on emitting.
		TEST(ParticleEffectTest, AMissingTextureWarnsOncePerRestartAndTheChildrenStillRun)
		{
			test::SeededRandom random;
			test::LogCapture log;
			const std::string warning = "Particle effect fire is missing texture flame";
			const ParticleDefinition fire = test::ParseEffect(
				EffectXml("fire", Param("Texture", "flame.png"), "<Children>" + EffectXml("glow", "") + "</Children>"));
			TextureMap textures;
			ParticleEffect effect(fire, textures, nullptr);
			EXPECT_EQ(log.CountContaining(warning), 1u);
			EXPECT_TRUE(effect.GetTexture().IsEmpty());
			effect.Restart();
			EXPECT_EQ(log.CountContaining(warning), 2u);
			Advance(effect, 30);
			EXPECT_GT(effect.GetChildren()[0]->GetParticles().size(), 0u);

			textures["flame"] = Texture(std::make_shared<PhysicalTexture>());
			ParticleEffect found(fire, textures, nullptr);
			EXPECT_FALSE(found.GetTexture().IsEmpty());
			// The log count is cumulative, so an unchanged 2 means the effect that found its
			// texture added no warning.
			EXPECT_EQ(log.CountContaining(warning), 2u);
		}

		TEST(ParticleEffectTest, StoppedEffectsAndGroupsFinishWhenTheirParticlesAndChildrenAreGone)
		{
			test::SeededRandom random;
			EffectUnderTest fx(Param("ParticleLife", "0.5"));
			Advance(*fx.effect, 10);
			ASSERT_GT(fx.Count(), 0u);
			EXPECT_FALSE(fx.effect->IsFinished());
			fx.effect->SetEmittersStopped(true);
			// A particle lasts about 30 steps. After 20 the youngest still lives, which keeps the
			// stopped effect unfinished; after 40 even that one is gone.
			Advance(*fx.effect, 20);
			EXPECT_GT(fx.Count(), 0u);
			EXPECT_FALSE(fx.effect->IsFinished());
			Advance(*fx.effect, 20);
			EXPECT_EQ(fx.Count(), 0u);
			EXPECT_TRUE(fx.effect->IsFinished());

			// A group has no particles of its own and finishes through its children. The child
			// emits for about 6 steps and its particles last 12, so after 5 steps it is still busy
			// and after 65 long done.
			const ParticleDefinition groupDefinition = test::ParseEffect(EffectXml("g", "", "<Children>" +
				EffectXml("c", Param("EmitterLoop", "2") + Param("EmitterLife", "0.1") + Param("EmitterSpawnRate", "60") +
					Param("ParticleLife", "0.2")) +
				"</Children>", "Group"));
			TextureMap textures;
			ParticleEffect g(groupDefinition, textures, nullptr);
			Advance(g, 5);
			EXPECT_EQ(g.GetParticles().size(), 0u);
			EXPECT_FALSE(g.IsFinished());
			Advance(g, 60);
			EXPECT_TRUE(g.IsFinished());
		}

		TEST(ParticleEffectTest, TheOriginIsTakenOffNewSpawnPointsAndPassedToTheChildren)
		{
			test::SeededRandom random;
			EffectUnderTest fx(Param("EmitterSpawnRate", "60") + Param("ParticleLife", "5"),
				"<Children>" + EffectXml("c", Param("EmitterLoop", "2")) + "</Children>");
			fx.effect->SetPosition({100.0f, 50.0f});
			fx.effect->Update(Dt);
			ASSERT_EQ(fx.Count(), 1u);
			// Set between two spawns so that one lies on each side of the change. The long
			// particle life keeps both for the comparison.
			fx.effect->SetOrigin(30.0f, 20.0f);
			fx.effect->Update(Dt);
			ASSERT_EQ(fx.Count(), 2u);
			// The first keeps its point; the draw adds the origin of the moment.
			EXPECT_EQ(fx.effect->GetSpawns()[0].x, 100.0f);
			// The position less the origin: 100 - 30 = 70, and 50 - 20 = 30 for y.
			EXPECT_EQ(fx.effect->GetSpawns()[1].x, 70.0f);
			EXPECT_EQ(fx.effect->GetSpawns()[1].y, 30.0f);
			EXPECT_EQ(fx.effect->GetChildren()[0]->GetOrigin(), (fpVector2{30.0f, 20.0f}));
		}

		TEST(ParticleEffectTest, RestartKeepsTheEmitterAgeSoASpentCycleStaysSilent)
		{
			test::SeededRandom random;
			EffectUnderTest fx(Param("EmitterLoop", "2") + Param("EmitterLife", "0.5") + Param("ParticleLife", "0.1"));
			// One second is enough for the single cycle of 0.5 and for its last particles, which
			// live 0.1.
			Advance(*fx.effect, 60);
			EXPECT_EQ(fx.Count(), 0u);
			// Restart leaves the emitter's age alone, so a cycle that is already over does not
			// begin again. RestartEmission below is the call that does that.
			fx.effect->Restart();
			Advance(*fx.effect, 10);
			EXPECT_EQ(fx.Count(), 0u);
			EXPECT_TRUE(fx.effect->IsFinished());

			// The emission restart of the world's users starts the cycle again.
			fx.effect->RestartEmission();
			Advance(*fx.effect, 10);
			EXPECT_GT(fx.Count(), 0u);
		}

		TEST(ParticleEffectTest, SetAlphaStartsFromTheTintEachTime)
		{
			EffectUnderTest fx("");
			fx.effect->SetAlpha(1.0f);
			EXPECT_EQ(fx.effect->GetState().tint, (Color32{255, 255, 255, 255}));
			fx.effect->SetTint({255, 0, 255, 255});
			fx.effect->SetAlpha(0.5f);
			const Color32 once = fx.effect->GetState().tint;
			fx.effect->SetAlpha(0.5f);
			EXPECT_EQ(fx.effect->GetState().tint, once);
			// Half of 255 is 127.5 and is cut to 127, in the colour channels as well as in alpha.
			// Had the second call started from the first result, it would show 63.
			EXPECT_EQ(once, (Color32{127, 0, 127, 127}));
		}
	}
}
