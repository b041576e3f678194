/*
 * Checks physical objects, their shapes, the pools that shapes and objects are allocated from, and
 * the saved form of a motion state. An object works on a motion state and a position owned by its
 * caller, combines masks and bounds from its bodies, and has its bodies filed in the cell system
 * once it is attached. Shapes are shared by reference count, and the last release hands the memory
 * back to a pool chosen by object size. The serialisation test writes a chunk, reads it back and
 * then damages copies of it.
 */
#include "Game/Physics/PhysicalObject.h"

#include "Code/Game/Physics/PhysicsFixture.h"
#include "Common/Engine/CellSystem.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Polygon.h"
#include "Game/Physics/MotionState.h"
#include "Game/Physics/Shapes.h"
#include "Game/World/Grid/ByteGrid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <thread>

namespace vek
{
	namespace
	{
		void ExpectRect(const fpRect& r, float x, float y, float w, float h)
		{
			EXPECT_FLOAT_EQ(r.x, x);
			EXPECT_FLOAT_EQ(r.y, y);
			EXPECT_FLOAT_EQ(r.width, w);
			EXPECT_FLOAT_EQ(r.height, h);
		}

		InputArchive Archive(const std::vector<uint8_t>& bytes)
		{
			std::shared_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
			std::memcpy(copy.get(), bytes.data(), bytes.size());
			// The size passed on leaves out the spare byte, so reading stops where the vector ends
			// and truncated data is noticed.
			return InputArchive(copy, uint32_t(bytes.size()));
		}
	}

	TEST(PhysicalObjectTest, MasksAndBoundsFollowTheBodies)
	{
		MotionState motion;
		fpVector2 position{10.0f, 20.0f};
		PhysicalObject object(&motion, &position, 7);
		// Without bodies the bounds are an empty rectangle at the origin, not at the object's
		// position.
		ExpectRect(object.GetBounds(), 0, 0, 0, 0);
		EXPECT_EQ(object.GetCategoryMask(), 0u);
		EXPECT_EQ(object.GetCollideWithMask(), 0u);

		object.AddBody(ShapeRef(new RectShape({0, 0, 10, 10}, false)), 0x1, 0x10);
		object.AddBody(ShapeRef(new RectShape({-5, 20, 10, 10}, false)), 0x4, 0x20, true);
		// A sensor's category still counts: 0x1 | 0x4 = 0x5.
		EXPECT_EQ(object.GetCategoryMask(), 0x5u);
		EXPECT_EQ(object.GetCollideWithMask(), 0x10u) << "a sensor adds no collide-with mask";

		// Not attached: the shapes move, nothing is filed.
		object.SetPosition({100.0f, 100.0f});
		EXPECT_EQ(position, (fpVector2{100.0f, 100.0f}));
		// The bodies now cover x 100 to 110, y 100 to 110 and x 95 to 105, y 120 to 130; their
		// union is 15 wide and 30 high.
		ExpectRect(object.GetBounds(), 95, 100, 15, 30);
		for (const PhysicalBody& body : object.bodies)
			EXPECT_FALSE(body.registration.IsFiled());
	}

	TEST(PhysicalObjectTest, CategoryZeroBodiesAreNeverFiled)
	{
		test::PhysicsWorld world;
		PhysicalObject& object = world.Make({0.0f, 0.0f});
		object.AddBody(ShapeRef(new RectShape({0, 0, 10, 10}, false)), 0, 0x1);
		object.AddBody(ShapeRef(new RectShape({0, 0, 10, 10}, false)), 0x2, 0x1);
		world.Attach(object);
		object.SetPosition({50.0f, 50.0f});
		EXPECT_FALSE(object.bodies[0].registration.IsFiled());
		EXPECT_TRUE(object.bodies[1].registration.IsFiled());
		EXPECT_TRUE(world.cells->CheckConsistency());
		EXPECT_FALSE(world.log.Sink().Contains("zero filter"));

		// The fixture's destructor removes this object once more, so removal has to bear being
		// repeated.
		world.physics.RemoveObject(object);
		EXPECT_FALSE(object.bodies[1].registration.IsFiled());
		EXPECT_EQ(object.cellSystem, nullptr);
		EXPECT_TRUE(world.cells->CheckConsistency());
	}

	TEST(ShapesTest, WorldShapesStayWhereTheyAre)
	{
		ByteGrid grid;
		grid.Resize({10, 5});
		TilemapShape tiles(&grid);
		BoundsShape bounds({-10, -20, 300, 400});
		tiles.SetPosition({55, 66});
		bounds.SetPosition({55, 66});
		ExpectRect(tiles.GetBounds(), 0, 0, 1200, 600);
		ExpectRect(bounds.GetBounds(), -10, -20, 300, 400);
		// The tilemap's bounds are read from the grid on demand: 2 x 3 tiles of 120 units give 240
		// by 360 without touching the shape.
		grid.Resize({2, 3});
		ExpectRect(tiles.GetBounds(), 0, 0, 240, 360);
		EXPECT_EQ(tiles.GetType(), 1);
		EXPECT_EQ(bounds.GetType(), 2);
	}

	TEST(ShapesTest, PolyShapeBoundsWithAndWithoutRotation)
	{
		Polygon polygon;
		polygon.points = {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};
		polygon.scale = {2.0f, 1.0f};
		polygon.Refresh();
		PolyShape plain(polygon);
		EXPECT_EQ(plain.GetType(), 3);
		// Four corners make two triangles, stored as three points each.
		EXPECT_EQ(plain.triangles.size(), 6u);
		plain.SetPosition({10, 20});
		ExpectRect(plain.GetBounds(), 10, 20, 200, 50);

		// The polygon is not refreshed after this change, so the shape has to take the rotation in
		// when it is built. The expected 50 by 100 is the 100 by 50 outline turned by a quarter;
		// the x scale of 2 does not show in it.
		polygon.rotation = 3.14159265f / 2.0f;
		PolyShape turned(polygon);
		const fpRect r = turned.GetBounds();
		EXPECT_NEAR(r.width, 50.0f, 1e-3f);
		EXPECT_NEAR(r.height, 100.0f, 1e-3f);
	}

	TEST(ShapesTest, LastReleaseReturnsTheShapeToItsPool)
	{
		ShapeRef first(new RectShape({0, 0, 1, 1}, false));
		ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(RectShape));
		ASSERT_NE(pool, nullptr);
		EXPECT_EQ(pool->GetInitialCount(), 32u);
		// Counted while the first reference is alive, so its release must lower the count by
		// exactly one. Other live shapes of this size do not disturb the check.
		const uint32_t live = pool->GetLiveCount();
		{
			ShapeRef second = first;
			EXPECT_EQ(first->GetReferenceCount(), 2);
		}
		EXPECT_EQ(first->GetReferenceCount(), 1);
		first.reset();
		EXPECT_EQ(pool->GetLiveCount(), live - 1);
	}

	TEST(ShapesTest, EveryPooledClassTakesThePoolOfItsSize)
	{
		ByteGrid grid;
		MotionState motion;
		fpVector2 position;
		Polygon polygon;
		polygon.points = {{0, 0}, {10, 0}, {0, 10}};
		ShapeRef shapes[] = {ShapeRef(new RectShape({}, false)), ShapeRef(new TilemapShape(&grid)),
			ShapeRef(new BoundsShape({})), ShapeRef(new PolyShape(polygon))};
		// make_unique goes through an ordinary new expression and so honours a class's own
		// operator new, which make_shared would bypass.
		auto object = std::make_unique<PhysicalObject>(&motion, &position, 1);
		for (std::size_t size : {sizeof(RectShape), sizeof(TilemapShape), sizeof(BoundsShape), sizeof(PolyShape),
				 sizeof(PhysicalObject)})
		{
			ObjectPool* pool = PooledObjectThreadSafe::FindPool(uint32_t(size));
			ASSERT_NE(pool, nullptr) << size;
			EXPECT_GT(pool->GetLiveCount(), 0u) << size;
		}
	}

	TEST(ShapesTest, TwoThreadsAllocateAndFreeShapesAtOnce)
	{
		auto churn = [] {
			for (int i = 0; i < 2000; ++i)
			{
				ShapeRef a(new RectShape({0, 0, 1, 1}, true));
				ShapeRef b(new BoundsShape({0, 0, 1, 1}));
				MotionState motion;
				fpVector2 position;
				auto object = std::make_unique<PhysicalObject>(&motion, &position, i);
				// The body shares the shape with a. The locals die in reverse order, so the object
				// goes before the motion and position it points to, and a lets go last.
				object->AddBody(a, 1, 1);
			}
		};
		const uint32_t live = PooledObjectThreadSafe::GetPool(sizeof(RectShape), 32)->GetLiveCount();
		std::thread other(churn);
		churn();
		other.join();
		// Read after the join, when both threads have released everything; a lost update in the
		// pool would leave the count off its starting value.
		EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(RectShape))->GetLiveCount(), live);
	}

	TEST(MotionStateTest, ChunkRoundTripsBitForBitAndRejectsBadData)
	{
		MotionState saved;
		// Negative zeros equal plain zeros under ==, so these values show whether the sign bit
		// survives.
		saved.velocity = {-0.0f, 1.5f};
		saved.acceleration = {2.0f, -3.25f};
		saved.gravity = {0.0f, 980.0f};
		saved.pendingVelocity = {1e-30f, -7.0f};
		saved.transientVelocity = {8.0f, -0.0f};
		OutputArchive out;
		saved.Save(out);
		// Four bytes of tag, one of version and five vectors of two 4-byte floats: 4 + 1 + 40 =
		// 45.
		ASSERT_EQ(out.GetSize(), 45u);
		EXPECT_EQ(std::memcmp(out.GetData(), "POBS\0", 5), 0);

		std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
		MotionState loaded;
		InputArchive in = Archive(bytes);
		loaded.Load(in);
		// A byte comparison also covers any padding, so it suits the struct only while its members
		// leave no gaps.
		EXPECT_EQ(std::memcmp(&loaded, &saved, sizeof saved), 0);

		struct Case
		{
			const char* name;
			std::vector<uint8_t> bytes;
			const char* error;
		};
		std::vector<uint8_t> versionOne = bytes;
		versionOne[4] = 1;
		std::vector<uint8_t> otherTag = bytes;
		otherTag[0] = 'X';
		// Tag and version stay intact here; the data runs out inside the last float.
		const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
		const Case cases[] = {{"version 1", versionOne, "Invalid version"}, {"other tag", otherTag, "Invalid tag"},
			{"cut", cut, "Unexpected end of stream"}};
		for (const Case& c : cases)
		{
			InputArchive bad = Archive(c.bytes);
			MotionState target;
			try
			{
				target.Load(bad);
				ADD_FAILURE() << c.name;
			}
			catch (const InputArchive::CorruptData& e)
			{
				EXPECT_STREQ(e.what(), c.error) << c.name;
			}
		}
	}
}
