/*
 * Draws small effects into a recording batch and checks which quads arrive and which bounds the
 * effect keeps. DrawnEffect builds an effect with silent emitters over a picture of known size,
 * tests place particles by hand with Spawn, and Draw passes the result to QuadLog, which stores
 * copies of the arguments. A log adds up over several draws, so tests compare counts or index the
 * quads by draw. The random source is seeded before the first spawn to keep runs repeatable.
 */
#include "Common/Graphics/ParticleEffect.h"

#include "Common/Graphics/ITextureBatch.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// A batch that keeps the arguments of every transformed quad.
		class QuadLog : public NullTextureBatch
		{
		public:
			struct Quad
			{
				fpMatrix4 matrix;
				fpRect region;
				Color32 colour;
				Color32 second;
				fpVector2 pivot;
			};

			void DrawTransformed(const Texture&, const fpMatrix4& matrix, const fpRect& region, Color32 colour,
				Color32 second, fpVector2 pivot, std::uint32_t) override
			{
				quads.push_back({matrix, region, colour, second, pivot});
			}

			// The cell of a 32 × 32 grid the quad's region shows, columns first.
			int Cell(std::size_t i, int columns = 4) const
			{
				// Whole cells down times the columns, plus whole cells across: a region at (64,
				// 32) is cell 1 * 4 + 2 = 6. An index past the recorded quads throws through at().
				const fpRect& r = quads.at(i).region;
				return static_cast<int>(r.y / 32.0f) * columns + static_cast<int>(r.x / 32.0f);
			}

			std::vector<Quad> quads;
		};

		// An effect whose emitters are stopped, over a 128 × 64 picture of
		// 4 × 2 cells; particles stand still and live one second.
		struct DrawnEffect
		{
			// The caller's parameters come after the fixed ones, and the later of equal names
			// counts, so a test can override any of them.
			explicit DrawnEffect(const std::string& parameters, const std::string& rest = "")
				: definition(ParseEffect(EffectXml("fx",
					  Param("Texture", "cells.png") + Param("EmitterSpawnRate", "0") + Param("ParticleLife", "1") +
						  Param("ParticleGravityScale", "0") + Param("TextureCellsX", "4") +
						  Param("TextureCellsY", "2") + parameters,
					  rest)))
			{
				// Filed before the effect is built, since the effect looks up its texture on
				// construction. The key has no extension because the parser cuts "cells.png" to
				// "cells".
				textures["cells"] = Texture(MakeTestPhysicalTexture(0, {128.0f, 64.0f}));
				effect = std::make_shared<ParticleEffect>(definition, textures, std::make_shared<ParticleCommon>());
				// A spawn rate of 0 does not silence an emitter: without a count limit it releases
				// 100 particles a step. This stop is what leaves Spawn as the sole source.
				effect->SetEmittersStopped(true);
			}

			void Spawn(fpVector2 at = {}) { effect->SpawnParticle(0.0f, at, {0.0f, 0.0f}, 0); }

			// Members are destroyed in reverse order, so the effect goes before the texture map
			// and the definition it was made from.
			ParticleDefinition definition;
			TextureMap textures;
			std::shared_ptr<ParticleEffect> effect;
		};

		TEST(ParticleDrawTest, CellsFollowTheTimelineFromTheFrameStart)
		{
			struct Case
			{
				const char* parameters;
				// Default row: the timeline equals the age, so age 3/8 of 8 cells is cell 3. With
				// a frame start of 0.5, age 1/2 reaches 1 and wraps to cell 0. In the doubled row,
				// cells past the end lie one behind a plain wrap: age 5/8 gives 1.25, ten cells
				// on, and cell 1 is expected, not 2.
				std::vector<int> cells;	// at ages 0, 1/8, … 7/8
			};
			const Case cases[] = {
				{"", {0, 1, 2, 3, 4, 5, 6, 7}},
				{"<Parameter><Name>TextureFrameStart</Name><Value>0.5</Value></Parameter>", {4, 5, 6, 7, 0, 1, 2, 3}},
				// Twice the default timeline: at its end of 1 it shows the last
				// cell, not the first again, and beyond it wraps.
				{"<Parameter><Name>TextureFrameTimeline</Name><Value>2</Value></Parameter>", {0, 2, 4, 6, 7, 1, 3, 5}},
			};
			SeededRandom random;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.parameters);
				DrawnEffect fx(c.parameters);
				fx.Spawn();
				QuadLog batch;
				// Draws before updating, so quad i shows age i/8 and the last is drawn at 7/8,
				// while the particle still lives. An eighth is exact in binary, so the ages sit
				// precisely on the cell borders.
				for (int step = 0; step < 8; ++step)
				{
					fx.effect->Draw(batch);
					fx.effect->Update(0.125f);
				}
				ASSERT_EQ(batch.quads.size(), 8u);
				for (std::size_t i = 0; i < 8; ++i)
				{
					EXPECT_EQ(batch.Cell(i), c.cells[i]) << "at step " << i;
					EXPECT_EQ(batch.quads[i].region.width, 32.0f);
					EXPECT_EQ(batch.quads[i].region.height, 32.0f);
				}
			}
		}

		TEST(ParticleDrawTest, TheAnchorPlacesTheQuadAndWidensTheBounds)
		{
			struct Case
			{
				const char* anchor;
				float pivot;	// of the 32 × 32 cell
				// The larger distance from the anchor to an edge of the cell, used on both sides
				// of the particle. An anchor of 0.5 gives 16; 0 and 1 both give 32, so even the
				// quad that lies wholly to the left of its point widens maxX to 132.
				float half;	 // of the bounds
			};
			SeededRandom random;
			for (const Case c : {Case{"0.5", 16.0f, 16.0f}, Case{"0", 0.0f, 32.0f}, Case{"1", 32.0f, 32.0f}})
			{
				SCOPED_TRACE(c.anchor);
				DrawnEffect fx(Param("TextureAnchorX", c.anchor) + Param("TextureAnchorY", c.anchor));
				fx.Spawn({100.0f, 50.0f});
				QuadLog batch;
				fx.effect->Draw(batch);
				ASSERT_EQ(batch.quads.size(), 1u);
				const QuadLog::Quad& quad = batch.quads[0];
				EXPECT_EQ(quad.pivot.x, c.pivot);
				EXPECT_EQ(quad.pivot.y, c.pivot);
				// The translation is in the last row of the matrix and is the particle's point
				// itself; the anchor enters through the pivot alone.
				EXPECT_EQ(quad.matrix.m[3][0], 100.0f);
				EXPECT_EQ(quad.matrix.m[3][1], 50.0f);
				EXPECT_EQ(quad.matrix.m[0][0], 1.0f);
				EXPECT_EQ(quad.second, Color32::Black());
				const ParticleEffect::Bounds& b = fx.effect->GetBounds();
				// The effect's own position (0, 0) is in the box too.
				EXPECT_EQ(b.minX, 0.0f);
				EXPECT_EQ(b.maxX, 100.0f + c.half);
				EXPECT_EQ(b.maxY, 50.0f + c.half);
			}
		}

		TEST(ParticleDrawTest, ATransparentTintDrawsNothingAndKeepsTheLastBounds)
		{
			SeededRandom random;
			DrawnEffect fx(Param("TextureAnchorX", "0.5"), "<Children>" +
					EffectXml("child", Param("Texture", "cells") + Param("EmitterSpawnRate", "60")) + "</Children>");
			fx.Spawn({10.0f, 10.0f});
			fx.effect->SetEmittersStopped(false);  // the child emits
			fx.effect->Update(0.1f);
			QuadLog batch;
			fx.effect->Draw(batch);
			// Counted rather than predicted: the parent's own emitter has rate 0 and releases
			// particles as well once it is no longer stopped.
			const std::size_t drawn = batch.quads.size();
			ASSERT_GT(drawn, 1u);	// the particle and the child's
			// Copies, because GetBounds returns a reference that would show the later state.
			const ParticleEffect::Bounds before = fx.effect->GetBounds();
			const ParticleEffect& child = *fx.effect->GetChildren()[0];
			const ParticleEffect::Bounds childBefore = child.GetBounds();
			ASSERT_FALSE(childBefore.IsEmpty());

			fx.effect->SetAlpha(0.0f);
			// Far outside the old bounds, so that a rebuild during the invisible draw would show
			// in maxX.
			fx.Spawn({500.0f, 500.0f});
			fx.effect->Draw(batch);
			EXPECT_EQ(batch.quads.size(), drawn);
			EXPECT_EQ(fx.effect->GetBounds().maxX, before.maxX);
			EXPECT_EQ(child.GetBounds().maxX, childBefore.maxX);

			// The batch that draws nothing still rebuilds the bounds.
			fx.effect->SetAlpha(1.0f);
			NullTextureBatch nothing;
			fx.effect->Draw(nothing);
			// The particle at 500 plus half a cell, 16.
			EXPECT_EQ(fx.effect->GetBounds().maxX, 516.0f);
		}

		TEST(ParticleDrawTest, SegmentCopiesAndTheFlipOfNewParticles)
		{
			SeededRandom random;
			DrawnEffect segmented(Param("SegmentCount", "4") + Param("SegmentSpawnType", "1") +
				Param("SegmentRange", "180"));
			segmented.Spawn();
			segmented.Spawn();
			QuadLog copies;
			segmented.effect->Draw(copies);
			// Segment spawn type 1 multiplies at the draw and not at the spawn: two particles
			// times four copies are eight quads.
			EXPECT_EQ(copies.quads.size(), 8u);

			DrawnEffect flipped("");
			flipped.Spawn({20.0f, 0.0f});
			flipped.effect->SetMirrored(true);
			flipped.Spawn({20.0f, 0.0f});
			QuadLog batch;
			flipped.effect->Draw(batch);
			ASSERT_EQ(batch.quads.size(), 2u);
			std::vector<float> xScales{batch.quads[0].matrix.m[0][0], batch.quads[1].matrix.m[0][0]};
			// Sorted because the test is about the two scales, not about the order of drawing. The
			// particle spawned before the mirroring keeps +1 and the one after it gets -1.
			std::sort(xScales.begin(), xScales.end());
			EXPECT_EQ(xScales, (std::vector<float>{-1.0f, 1.0f}));
		}
	}
}
