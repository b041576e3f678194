/*
 * Drives a texture batch through a recording subclass and compares the quads, texture runs and
 * draw records it gathers with values worked out by hand or by the full matrix path. A drawing
 * call becomes a record, the record becomes four vertices in the order left-top, left-bottom,
 * right-top, right-bottom, and a run starts where the GL name changes. Each test gets a fresh
 * batch of 16 quads, so a test that draws in a loop either resets it or stays below that number.
 * Quads are read back by index, which holds only while the count is known.
 */
#include "Common/Graphics/DrawSpriteQuad.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Shared/MatrixTools.h"

#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace vek
{
	namespace
	{
		using test::MakeTestPhysicalTexture;
		using test::RecordingTextureBatch;

		Texture MakeTexture(const std::shared_ptr<PhysicalTexture>& physical, const fpRect& region)
		{
			// The region is in pixels of the page, and the texture shares ownership of the page
			// with the fixture.
			Texture texture;
			texture.physical = physical;
			texture.region = region;
			return texture;
		}

		fpMatrix4 Translation(float x, float y, float z = 0.0f)
		{
			// Angle 0 and scale 1 leave only the move, so a corner is simply the position plus its
			// offset in the region. The z ends up as the depth of all four vertices.
			return GenericBatch::RotationScaleTranslation(0.0f, {1.0f, 1.0f}, {x, y}, z);
		}

		QuadDrawRecord MakeRecord(const Texture& texture, const fpMatrix4& transform, fpVector2 origin,
			std::uint32_t flags = 0)
		{
			QuadDrawRecord record;
			record.transform = transform;
			record.region = texture.region;
			record.origin = origin;
			// Only the address is kept, so the texture must outlive the draw. The callers pass a
			// fixture member or a local of the test, not a temporary.
			record.texture = &texture;
			// Four different values, so that two swapped channels show up in a comparison.
			record.colour = {10, 20, 30, 40};
			record.flags = flags;
			return record;
		}

		class GenericBatchTest : public ::testing::Test
		{
		protected:
			std::shared_ptr<PhysicalTexture> page_ = MakeTestPhysicalTexture(7, {64.0f, 32.0f});
			std::shared_ptr<PhysicalTexture> otherPage_ = MakeTestPhysicalTexture(8, {16.0f, 16.0f});
			// Must come after page_, since members are initialised in the order of declaration.
			// The region spans x 8 to 24 and y 4 to 12 on a 64 by 32 page, so u and v both run
			// from 0.125 to 0.375.
			Texture sprite_ = MakeTexture(page_, {8.0f, 4.0f, 16.0f, 8.0f});
			RecordingTextureBatch batch_{16};
		};

		TEST_F(GenericBatchTest, RecordCornersGoLeftTopLeftBottomRightTopRightBottom)
		{
			batch_.DrawRecord(MakeRecord(sprite_, Translation(100.0f, 50.0f, 0.5f), {0.0f, 0.0f}));
			ASSERT_EQ(batch_.GetCount(), 1u);
			const CommonBatchQuad& quad = batch_.GetQuads()[0];
			struct Corner
			{
				float x, y, u, v;
			};
			// The region is 16 by 8 and the origin is zero, so the far edges lie at 100 + 16 = 116
			// and 50 + 8 = 58. Texture coordinates are the region's edges divided by the page
			// size.
			const Corner expected[4] = {
				{100, 50, 8.0f / 64, 4.0f / 32},
				{100, 58, 8.0f / 64, 12.0f / 32},
				{116, 50, 24.0f / 64, 4.0f / 32},
				{116, 58, 24.0f / 64, 12.0f / 32},
			};
			for (int i = 0; i < 4; ++i)
			{
				SCOPED_TRACE(i);
				const CommonBatchVertexFormat& vertex = quad.vertices[i];
				EXPECT_FLOAT_EQ(vertex.x, expected[i].x);
				EXPECT_FLOAT_EQ(vertex.y, expected[i].y);
				EXPECT_FLOAT_EQ(vertex.z, 0.5f);
				EXPECT_FLOAT_EQ(vertex.u, expected[i].u);
				EXPECT_FLOAT_EQ(vertex.v, expected[i].v);
				EXPECT_EQ(vertex.colour, (Color32{10, 20, 30, 40}));
			}
		}

		TEST_F(GenericBatchTest, MirrorFlagsSwapTextureCoordinatesAndKeepThePosition)
		{
			const float u0 = 8.0f / 64, u1 = 24.0f / 64, v0 = 4.0f / 32, v1 = 12.0f / 32;
			struct Case
			{
				std::uint32_t flags;
				float firstU, firstV;  // of vertex 0, the top-left corner
			};
			// The flags are written as plain numbers: bit 1 swaps u, bit 2 swaps v, and 3 does
			// both, which is a half turn of the picture.
			const Case cases[] = {{0, u0, v0}, {1, u1, v0}, {2, u0, v1}, {3, u1, v1}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.flags);
				// Takes the count back to zero, so the quad of each case is found at index 0.
				batch_.Reset();
				batch_.DrawRecord(MakeRecord(sprite_, Translation(10.0f, 20.0f), {0.0f, 0.0f}, c.flags));
				const CommonBatchQuad& quad = batch_.GetQuads()[0];
				EXPECT_FLOAT_EQ(quad.vertices[0].u, c.firstU);
				EXPECT_FLOAT_EQ(quad.vertices[0].v, c.firstV);
				// The opposite corner has the opposite coordinates.
				EXPECT_FLOAT_EQ(quad.vertices[3].u, c.firstU == u0 ? u1 : u0);
				EXPECT_FLOAT_EQ(quad.vertices[3].v, c.firstV == v0 ? v1 : v0);
				// The corners stay at 10 and 10 + 16, 20 and 20 + 8 whatever the flags: mirroring
				// turns the picture, not the quad.
				EXPECT_FLOAT_EQ(quad.vertices[0].x, 10.0f);
				EXPECT_FLOAT_EQ(quad.vertices[0].y, 20.0f);
				EXPECT_FLOAT_EQ(quad.vertices[3].x, 26.0f);
				EXPECT_FLOAT_EQ(quad.vertices[3].y, 28.0f);
			}
		}

		TEST_F(GenericBatchTest, SnapRoundsCornersHalfAwayFromZeroButNotDepth)
		{
			// An odd size with its origin in the middle puts the corners exactly on halves, where
			// the rounding rules differ.
			const Texture square = MakeTexture(page_, {0.0f, 0.0f, 5.0f, 5.0f});
			struct Case
			{
				float shift;
				float left, right;
			};
			// Corners at shift − 2.5 and shift + 2.5.
			const Case cases[] = {{0.0f, -3.0f, 3.0f}, {0.25f, -2.0f, 3.0f}, {-0.25f, -3.0f, 2.0f}};
			// Shift 0 gives corners -2.5 and 2.5, which round outwards to -3 and 3. Rounding
			// halves to even would give -2 and 2, and rounding them up would give -2 and 3. Shift
			// 0.25 gives -2.25 and 2.75, so -2 and 3, and shift -0.25 gives -2.75 and 2.25, so -3
			// and 2.
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.shift);
				batch_.Reset();
				batch_.DrawRecord(MakeRecord(square, Translation(c.shift, c.shift, 0.25f), {2.5f, 2.5f}, QuadFlagSnap));
				const CommonBatchQuad& quad = batch_.GetQuads()[0];
				// Exact comparison is right here, because small whole numbers have exact floats.
				EXPECT_EQ(quad.vertices[0].x, c.left);
				EXPECT_EQ(quad.vertices[0].y, c.left);
				EXPECT_EQ(quad.vertices[3].x, c.right);
				EXPECT_EQ(quad.vertices[3].y, c.right);
				// A depth snapped like the corners would become 0.
				EXPECT_EQ(quad.vertices[3].z, 0.25f);
			}
			// Without the flag the halves stay.
			batch_.Reset();
			batch_.DrawRecord(MakeRecord(square, Translation(0.0f, 0.0f), {2.5f, 2.5f}));
			EXPECT_EQ(batch_.GetQuads()[0].vertices[0].x, -2.5f);
		}

		TEST_F(GenericBatchTest, CentredOriginKeepsARotatedQuadOnItsTranslation)
		{
			for (const float angle : {0.0f, 0.7f, 1.5707964f, -2.0f})
			{
				SCOPED_TRACE(angle);
				batch_.Reset();
				// The origin is half of the 16 by 8 region, so the quad turns about its own
				// centre.
				batch_.DrawRegion(sprite_, {20.0f, 30.0f}, sprite_.region, Color32::White(), {}, angle, {8.0f, 4.0f},
					{1.0f, 1.0f}, 0, 0.0f);
				const CommonBatchQuad& quad = batch_.GetQuads()[0];
				float x = 0.0f, y = 0.0f;
				// The mean of the four corners is the centre of the quad. It must fall on the
				// position for every angle, within the rounding error of sine and cosine.
				for (const CommonBatchVertexFormat& vertex : quad.vertices)
				{
					x += vertex.x / 4;
					y += vertex.y / 4;
				}
				EXPECT_NEAR(x, 20.0f, 1e-4f);
				EXPECT_NEAR(y, 30.0f, 1e-4f);
				// Still 16 by 8.
				EXPECT_NEAR(std::hypot(quad.vertices[2].x - quad.vertices[0].x, quad.vertices[2].y - quad.vertices[0].y),
					16.0f, 1e-4f);
			}
		}

		// The drawing calls' transforms take a shorter way into the batch than a
		// full 4x4 transform; the quads must be the same to the bit.
		TEST_F(GenericBatchTest, TurnedScaledAndFlaggedQuadsMatchTheFullTransform)
		{
			struct Case
			{
				float angle;
				fpVector2 scale;
				fpVector2 origin;
				std::uint32_t flags;
				float depth;
			};
			// The cases bring together a plain quad, a negative scale, origins away from the
			// centre, both mirror flags, snapping, and an angle of many full turns.
			const Case cases[] = {
				{0.0f, {1.0f, 1.0f}, {0.0f, 0.0f}, 0, 0.0f},
				{0.7f, {1.5f, 0.5f}, {8.0f, 4.0f}, 0, 0.25f},
				{-2.0f, {-1.0f, 2.0f}, {3.0f, 7.0f}, QuadFlagMirrorX, -0.5f},
				{1.5707964f, {3.0f, 3.0f}, {16.0f, 8.0f}, QuadFlagMirrorY | QuadFlagSnap, 1.0f},
				{100.0f, {0.1f, 0.2f}, {-4.0f, 2.5f}, QuadFlagSnap, 0.75f},
			};
			for (const Case& c : cases)
				batch_.DrawRegion(sprite_, {20.25f, -30.5f}, sprite_.region, Color32::White(), {}, c.angle, c.origin,
					c.scale, c.flags, c.depth);
			// The quads and the recorded draws are matched by index below, so their number has to
			// agree first.
			ASSERT_EQ(batch_.Draws().size(), std::size(cases));
			for (std::size_t i = 0; i < std::size(cases); ++i)
			{
				SCOPED_TRACE(cases[i].angle);
				// The reference quad comes from the same record, with its transform handed over as
				// a full matrix. page_ is the page sprite_ lies on, so the texture coordinates are
				// comparable too.
				const CommonBatchQuad expected = GenericBatch::MakeQuad(
					batch_.Draws()[i].record, *page_, batch_.Draws()[i].record.transform);
				for (int k = 0; k < 4; ++k)
				{
					const CommonBatchVertexFormat& got = batch_.GetQuads()[i].vertices[k];
					const CommonBatchVertexFormat& want = expected.vertices[k];
					// No tolerance: a different order of multiplications could round the last bit
					// differently, and a near comparison would hide that.
					EXPECT_EQ(got.x, want.x) << k;
					EXPECT_EQ(got.y, want.y) << k;
					EXPECT_EQ(got.z, want.z) << k;
					EXPECT_EQ(got.u, want.u) << k;
					EXPECT_EQ(got.v, want.v) << k;
				}
			}
		}

		// The batch keeps the last angle's sine and cosine; a run of angles that
		// repeat, change, come back, hit zero of either sign or are not numbers
		// must still give each quad the floats of its own full transform.
		TEST_F(GenericBatchTest, RepeatedAndChangingAnglesKeepTheQuadsOfTheFullTransform)
		{
			const float nan = std::nanf("");
			// 0.0f and -0.0f compare equal although their sines differ in sign, and a NaN equals
			// nothing, not even itself. A kept angle compared with == would take the two zeros for
			// one and would not recognise a repeated NaN.
			const float angles[] = {0.7f, 0.7f, -2.0f, 0.7f, 0.0f, -0.0f, 0.7f, nan, nan, 100.0f, 100.0f};
			const fpVector2 position{20.25f, -30.5f}, origin{8.0f, 4.0f}, scale{1.5f, 0.5f};
			for (float angle : angles)
				// Past the recorder's override: the batch's own way into the slot.
				batch_.GenericBatch::DrawRegion(sprite_, position, sprite_.region, Color32::White(), {}, angle, origin,
					scale, 0, 0.25f);
			// The eleven quads fit into the sixteen places, so none of them is lost to the spare
			// slot.
			ASSERT_EQ(batch_.GetCount(), std::size(angles));
			// Comparing floats would fail on quads of NaN even when they match, and would let a
			// zero of the wrong sign pass. The bit patterns settle both.
			auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
			for (std::size_t i = 0; i < std::size(angles); ++i)
			{
				SCOPED_TRACE(i);
				// Built anew from the same arguments instead of being taken from the recorder,
				// whose override the calls above went past.
				const QuadDrawRecord record = GenericBatch::RegionRecord(sprite_, position, sprite_.region,
					Color32::White(), angles[i], origin, scale, 0, 0.25f);
				const CommonBatchQuad expected = GenericBatch::MakeQuad(record, *page_, record.transform);
				for (int k = 0; k < 4; ++k)
				{
					const CommonBatchVertexFormat& got = batch_.GetQuads()[i].vertices[k];
					const CommonBatchVertexFormat& want = expected.vertices[k];
					EXPECT_EQ(bits(got.x), bits(want.x)) << k;
					EXPECT_EQ(bits(got.y), bits(want.y)) << k;
					EXPECT_EQ(bits(got.z), bits(want.z)) << k;
				}
			}
		}

		TEST_F(GenericBatchTest, BatchTransformAppliesAfterTheRecordTransform)
		{
			batch_.Begin(Translation(100.0f, 0.0f));
			EXPECT_FALSE(batch_.IsTransformIdentity());
			// A quarter turn: local (16, 0) goes to (0, 16), then the batch moves it.
			const fpMatrix4 turn = GenericBatch::RotationScaleTranslation(1.5707964f, {1.0f, 1.0f}, {}, 0.0f);
			batch_.DrawRecord(MakeRecord(sprite_, turn, {0.0f, 0.0f}));
			// Vertex 2 is the right-top corner. Turned first and moved second it lands on (100,
			// 16); in the other order (116, 0) would turn to about (0, 116).
			const CommonBatchVertexFormat& rightTop = batch_.GetQuads()[0].vertices[2];
			EXPECT_NEAR(rightTop.x, 100.0f, 1e-4f);
			EXPECT_NEAR(rightTop.y, 16.0f, 1e-4f);
			// The record keeps what the caller gave.
			EXPECT_EQ(batch_.GetDraw(0).record.transform, turn);

			// A second Begin replaces the transform of the first, and an identity passed in is
			// recognised as one.
			batch_.Begin(fpMatrix4::Identity());
			EXPECT_TRUE(batch_.IsTransformIdentity());
		}

		TEST_F(GenericBatchTest, QuadsBeyondTheCapacityGoToTheSpareSlotWithoutARun)
		{
			RecordingTextureBatch small(2);
			// On another page, so a third draw that counted would also start a second run.
			const Texture other = MakeTexture(otherPage_, {0.0f, 0.0f, 4.0f, 4.0f});
			small.DrawAt(sprite_, {0.0f, 0.0f}, Color32::White());
			small.DrawAt(sprite_, {1.0f, 0.0f}, Color32::White());
			small.DrawAt(other, {2.0f, 0.0f}, Color32::White());
			EXPECT_EQ(small.GetCount(), 2u);
			EXPECT_EQ(small.GetRuns().size(), 1u);
			// The third quad is written at index 2, one past the counted ones. The quad array
			// therefore needs one place more than the capacity.
			EXPECT_FLOAT_EQ(small.GetQuads()[2].vertices[0].x, 2.0f) << "the spare slot swallowed it";
			EXPECT_EQ(small.DrawCount(), 3u) << "the recording keeps even the lost one";

			// A full batch still hands out the spare slot, so the pointer can be written through
			// even when there is no room.
			EXPECT_EQ(small.NextQuad(), small.GetQuads() + 2);
			EXPECT_EQ(small.GetRoom(), 0u);
			// The count stops at the capacity of 2 instead of going to 7, which would take in
			// quads that do not exist.
			small.AdvanceCount(5);
			EXPECT_EQ(small.GetCount(), 2u);
		}

		TEST_F(GenericBatchTest, RunsChangeOnlyWhenTheGlNameChanges)
		{
			const Texture secondRegion = MakeTexture(page_, {40.0f, 0.0f, 8.0f, 8.0f});
			const Texture other = MakeTexture(otherPage_, {0.0f, 0.0f, 4.0f, 4.0f});
			batch_.Begin();
			batch_.DrawAtWhite(sprite_, {});
			batch_.DrawAtWhite(secondRegion, {});
			ASSERT_EQ(batch_.GetRuns().size(), 1u) << "two regions of one atlas page";
			batch_.DrawAtWhite(other, {});
			// Quads 0 and 1 are on page 7, quad 2 on page 8 and quad 3 on page 7 again, so the
			// runs start at 0, 2 and 3. Going back to an earlier page opens a new run, which keeps
			// the drawing order.
			batch_.DrawAtWhite(sprite_, {});
			ASSERT_EQ(batch_.GetRuns().size(), 3u);
			EXPECT_EQ(batch_.GetRuns()[1].first, 2u);
			EXPECT_EQ(batch_.GetRuns()[1].texture, otherPage_.get());
			EXPECT_EQ(batch_.GetRuns()[2].first, 3u);
			EXPECT_EQ(batch_.GetCurrentGlName(), 7u);
		}

		TEST_F(GenericBatchTest, TextureWaitingForUploadStartsNoRunAfterBegin)
		{
			// The GL name is 0, that of a page not yet uploaded.
			const auto waiting = MakeTestPhysicalTexture(0, {8.0f, 8.0f});
			const Texture pending = MakeTexture(waiting, {0.0f, 0.0f, 8.0f, 8.0f});
			batch_.Begin();
			batch_.DrawAtWhite(pending, {});
			// The quad is counted although no run covers it yet: right after Begin a name of 0 is
			// not seen as a change.
			EXPECT_EQ(batch_.GetCount(), 1u);
			EXPECT_TRUE(batch_.GetRuns().empty());
			batch_.DrawAtWhite(sprite_, {});
			batch_.DrawAtWhite(pending, {});
			// The first run belongs to sprite_ and starts at quad 1; going from name 7 to 0 then
			// opens the second.
			ASSERT_EQ(batch_.GetRuns().size(), 2u) << "after another texture it does start one";
			EXPECT_EQ(batch_.GetRuns()[1].texture, waiting.get());
		}

		TEST_F(GenericBatchTest, DrawingOperationsBuildTheirRecords)
		{
			// The calls that take no depth use this one. DrawTexture passes its own 0.25, and
			// DrawTransformed keeps the z of its matrix, which is 0 here.
			batch_.SetDepth(0.75f);
			const Color32 colour{1, 2, 3, 4};
			batch_.DrawAt(sprite_, {5.0f, 6.0f}, colour);
			batch_.DrawAtWhite(sprite_, {5.0f, 6.0f});
			batch_.DrawRotated(sprite_, {5.0f, 6.0f}, 0.5f);
			batch_.DrawTexture(sprite_, {5.0f, 6.0f}, colour, {}, 0.0f, {1.0f, 2.0f}, {2.0f, 3.0f}, 3, 0.25f);
			const fpRect region{1.0f, 1.0f, 2.0f, 2.0f};
			fpMatrix4 matrix = Translation(9.0f, 9.0f);
			batch_.DrawTransformed(sprite_, matrix, region, colour, {}, {1.0f, 1.0f}, QuadFlagSnap);
			ASSERT_EQ(batch_.DrawCount(), 5u);

			const QuadDrawRecord& at = batch_.GetDraw(0).record;
			EXPECT_EQ(at.transform, Translation(5.0f, 6.0f, 0.75f));
			EXPECT_EQ(at.region, sprite_.region);
			EXPECT_EQ(at.origin, fpVector2{});
			EXPECT_EQ(at.colour, colour);
			EXPECT_EQ(at.flags, 0u);
			EXPECT_EQ(batch_.GetDraw(1).record.colour, Color32::White());

			const QuadDrawRecord& rotated = batch_.GetDraw(2).record;
			EXPECT_EQ(rotated.transform,
				GenericBatch::RotationScaleTranslation(0.5f, {1.0f, 1.0f}, {5.0f, 6.0f}, 0.75f));
			EXPECT_EQ(rotated.colour, Color32::White());

			const QuadDrawRecord& texture = batch_.GetDraw(3).record;
			const float* m = texture.transform.Data();
			// The scale of 2 and 3 sits in elements 0 and 5 and the translation in elements 12 to
			// 14, so the array is pinned to this layout and not to its transpose.
			const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, 6, 0.25f, 1};
			for (int i = 0; i < 16; ++i)
				EXPECT_EQ(m[i], expected[i]) << "element " << i;
			EXPECT_EQ(texture.region, sprite_.region);
			EXPECT_EQ(texture.origin, (fpVector2{1.0f, 2.0f}));
			EXPECT_EQ(texture.flags, 3u);

			const QuadDrawRecord& transformed = batch_.GetDraw(4).record;
			EXPECT_EQ(transformed.transform, matrix);
			EXPECT_EQ(transformed.region, region);
			EXPECT_EQ(transformed.flags, QuadFlagSnap);
			// Each kept record points at its own copy of the texture.
			EXPECT_EQ(transformed.texture, &batch_.GetDraw(4).texture);
			EXPECT_EQ(transformed.texture->physical, page_);
		}

		TEST_F(GenericBatchTest, SpriteQuadIsOneRecordOfTheTexturesRegionAtTheBatchDepth)
		{
			batch_.SetDepth(0.5f);
			DrawSpriteQuad(sprite_, {2.0f, 3.0f}, batch_, {10.0f, 20.0f}, Color32::Red(), {8.0f, 4.0f});
			ASSERT_EQ(batch_.DrawCount(), 1u);
			const QuadDrawRecord& record = batch_.GetDraw(0).record;
			EXPECT_EQ(record.transform, GenericBatch::RotationScaleTranslation(0.0f, {2.0f, 3.0f}, {10.0f, 20.0f}, 0.5f));
			EXPECT_EQ(record.region, sprite_.region);
			EXPECT_EQ(record.origin, (fpVector2{8.0f, 4.0f}));
			EXPECT_EQ(record.colour, Color32::Red());
			EXPECT_EQ(record.flags, 0u);
			// Centred on the position, twice and three times the region's size.
			const CommonBatchQuad& quad = batch_.GetQuads()[0];
			// The origin is scaled along with the region: 10 - 8 * 2 = -6 and 20 - 4 * 3 = 8. The
			// far corner is 16 * 2 and 8 * 3 further on, at 26 and 32.
			EXPECT_FLOAT_EQ(quad.vertices[0].x, -6.0f);
			EXPECT_FLOAT_EQ(quad.vertices[0].y, 8.0f);
			EXPECT_FLOAT_EQ(quad.vertices[3].x, 26.0f);
			EXPECT_FLOAT_EQ(quad.vertices[3].y, 32.0f);
		}

		TEST_F(GenericBatchTest, AddQuadMapsTheSourceRectangleAndIgnoresTheBatchTransform)
		{
			batch_.Begin(Translation(100.0f, 100.0f));
			// The first rectangle is the place, x 1 to 11 and y 2 to 22; a batch transform applied
			// to it would add 100 to both. The second is in pixels of the whole page, not relative
			// to the sprite's region, so u runs from 32 / 64 to 64 / 64 and v from 16 / 32 to 32 /
			// 32.
			batch_.AddQuad({1.0f, 2.0f, 10.0f, 20.0f}, sprite_, {32.0f, 16.0f, 32.0f, 16.0f}, Color32::Blue(), 0.5f);
			const CommonBatchQuad& quad = batch_.GetQuads()[0];
			EXPECT_FLOAT_EQ(quad.vertices[0].x, 1.0f);
			EXPECT_FLOAT_EQ(quad.vertices[1].y, 22.0f);
			EXPECT_FLOAT_EQ(quad.vertices[2].x, 11.0f);
			EXPECT_FLOAT_EQ(quad.vertices[0].u, 0.5f);
			EXPECT_FLOAT_EQ(quad.vertices[0].v, 0.5f);
			EXPECT_FLOAT_EQ(quad.vertices[3].u, 1.0f);
			EXPECT_FLOAT_EQ(quad.vertices[3].v, 1.0f);
			EXPECT_FLOAT_EQ(quad.vertices[3].z, 0.5f);
			EXPECT_EQ(quad.vertices[3].colour, Color32::Blue());
			EXPECT_EQ(batch_.GetRuns().size(), 1u);
		}

		TEST_F(GenericBatchTest, TextureWithoutPhysicalTextureAddsNoQuad)
		{
			// Its physical pointer is null. Both ways into the batch, by record and by AddQuad,
			// must leave the count and the runs alone.
			const Texture empty;
			batch_.DrawAtWhite(empty, {});
			batch_.AddQuad({0, 0, 1, 1}, empty, {0, 0, 1, 1}, Color32::White(), 0.0f);
			EXPECT_EQ(batch_.GetCount(), 0u);
			EXPECT_TRUE(batch_.GetRuns().empty());
		}
	}
}
