/*
 * Tests where a drop shadow is placed and how large and opaque it is, depending on the ground,
 * ledges, walls and ladders around its entity. BoxShadows replaces the simulator's sweep with one
 * against plain boxes, so a test lays out the surroundings in boxes, builds an entity with Make
 * and calls Place, then reads the results from the shadow component. The y axis points down and
 * the feet are at y 0, so ground below the feet has a positive top. The boxes stay until a test
 * replaces them, and the probes pile up until they are cleared.
 */
#include "Game/Simulators/Presentation/DropShadowSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DropShadowComponentDefinition.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Movement/MovementSimulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// A shadow simulator whose probes meet boxes laid out by the test: a
		// point moved along an axis, 0 when it starts inside a box.
		class BoxShadows : public DropShadowSimulator
		{
		public:
			// Boxes include their left and top edges but not the right and bottom ones, so ground
			// up to x 20 does not carry a point at exactly 20.
			struct Box
			{
				fpRect rect;
				uint32_t category = CollisionType::Tilemap;
			};
			// A sweep as it was asked for, kept so that tests can look at the distances and masks
			// the simulator used.
			struct Probe
			{
				fpVector2 start;
				fpVector2 direction;
				float maxDistance;
				uint32_t mask;
			};

			using DropShadowSimulator::DropShadowSimulator;

			// Handles sweeps down, right and left; one going up meets only a box it starts in. The
			// nearest box whose category is in the mask wins.
			bool SweepPoint(const fpVector2& start, const fpVector2& direction, float maxDistance, uint32_t mask,
				const PhysicalObject*, float& outDistance) override
			{
				probes.push_back({start, direction, maxDistance, mask});
				float best = std::numeric_limits<float>::infinity();
				for (const Box& box : boxes)
				{
					if ((box.category & mask) == 0)
						continue;
					const fpRect& r = box.rect;
					const bool inX = start.x >= r.x && start.x < r.x + r.width;
					const bool inY = start.y >= r.y && start.y < r.y + r.height;
					// Infinity stands for a box that is not in the way, so it can never be the
					// nearest hit.
					float d = std::numeric_limits<float>::infinity();
					if (inX && inY)
						d = 0.0f;
					else if (direction.y > 0.0f && inX && r.y >= start.y)
						d = r.y - start.y;
					else if (direction.x > 0.0f && inY && r.x >= start.x)
						d = r.x - start.x;
					else if (direction.x < 0.0f && inY && r.x + r.width <= start.x)
						d = start.x - (r.x + r.width);
					best = std::min(best, d);
				}
				// A hit at exactly the greatest distance still counts, which the case "exactly the
				// invisible height up" relies on.
				if (best <= maxDistance)
				{
					outDistance = best;
					return true;
				}
				// On a miss the full distance is handed out along with false.
				outDistance = maxDistance;
				return false;
			}

			std::vector<Box> boxes;
			std::vector<Probe> probes;
		};

		// Ground whose top is at y 0 from x0 to x1.
		BoxShadows::Box Ground(float x0, float x1, float top = 0.0f, float depth = 1000.0f)
		{
			// The category is left at its default, Tilemap.
			return {{x0, top, x1 - x0, depth}};
		}

		class DropShadowSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			// An entity 40 wide and 60 tall whose box bottom centre sits at the
			// origin, with a 100 x 20 shadow picture; on the ground unless told.
			DropShadowComponent& Make(const DropShadowComponentDefinition& d, bool withPhysics = true,
				const fpVector2& direction = {1.0f, 0.0f})
			{
				// The definition is copied, so a test may change d afterwards without touching
				// shadows it has already made.
				auto record = std::make_shared<DropShadowComponentDefinition>(d);
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types;
				if (withPhysics)
					types.push_back({PhysicsComponent::ComponentTypeIndex, nullptr});
				types.push_back({VisualEffectComponent::ComponentTypeIndex, nullptr});
				types.push_back({DropShadowComponent::ComponentTypeIndex, record});
				Entity& entity = Spawn(types, direction);
				// Set after the spawn, so these values replace whatever position, bounds and
				// direction the entity got there.
				entity.position = {0.0f, 0.0f};
				entity.bounds = {-20.0f, -60.0f, 40.0f, 60.0f};
				entity.direction = direction;
				entity.directionMode = 0;
				auto& shadow = *entity.GetComponentIfPresent<DropShadowComponent>();
				// The picture's half size, 50 by 10, is behind most expected positions: at full
				// size a shadow centred on the feet starts at (-50, -10).
				shadow.texture.region = {0.0f, 0.0f, 100.0f, 20.0f};
				return shadow;
			}

			// Needs a shadow made with physics, since the component is used without a null check.
			static void SetGrounded(DropShadowComponent& shadow, bool grounded)
			{
				shadow.owner->GetComponentIfPresent<PhysicsComponent>()->resting = grounded;
			}

			BoxShadows shadows{Collection(), World()};
		};

		TEST_F(DropShadowSimulatorTest, HeightSetsSizeAndOpacity)
		{
			struct Case
			{
				std::string name;
				bool grounded;
				float groundAt;   // the ground's top below the feet; negative for none
				std::function<void(DropShadowComponentDefinition&)> set;
				bool visible;
				fpVector2 position;
				fpVector2 scale;
				float alpha;
			};
			// Despite their names the two transparency fields act as opacities: 0.8 on the ground
			// and 0.2 at the invisible height.
			const auto base = [](DropShadowComponentDefinition& d) {
				d.invisibleHeight = 200.0f;
				d.transparencyMinHeight = 0.8f;
				d.transparencyMaxHeight = 0.2f;
				d.sizeMaxHeight = 0.5f;
			};
			// Height divided by the invisible height gives a share that blends size from 1 to 0.5
			// and opacity from 0.8 to 0.2. At 100 of 200 the share is 0.5, so the scale is 0.75,
			// the opacity 0.5, x = -50 × 0.75 = -37.5 and y = 100 - 10 × 0.75 = 92.5. At 10 the
			// share is 0.05, giving 0.975 and 0.77.
			const std::vector<Case> cases = {
				{"on the ground: centred under the box", true, 0.0f, base, true, {-50.0f, -10.0f}, {1.0f, 1.0f}, 0.8f},
				{"on the ground, only in air", true, 0.0f,
					[&](DropShadowComponentDefinition& d) {
						base(d);
						d.onlyInAir = true;
					},
					false, {}, {}, 0.0f},
				{"exactly the invisible height up", false, 200.0f, base, true, {-25.0f, 195.0f}, {0.5f, 0.5f}, 0.2f},
				{"halfway up", false, 100.0f, base, true, {-37.5f, 92.5f}, {0.75f, 0.75f}, 0.5f},
				{"opaque whenever airborne", false, 200.0f,
					[&](DropShadowComponentDefinition& d) {
						base(d);
						d.transparencyMaxHeight = 1.0f;
					},
					true, {-25.0f, 195.0f}, {0.5f, 0.5f}, 1.0f},
				{"beyond the invisible height", false, 201.0f, base, false, {}, {}, 0.0f},
				{"no ground at all", false, -1.0f, base, false, {}, {}, 0.0f},
				{"a curve outside the twelve counts as 0", false, 200.0f,
					[&](DropShadowComponentDefinition& d) {
						base(d);
						d.interpolationMethod = MathTools::InterpolationMethodEnum(42);
					},
					true, {-50.0f, 190.0f}, {1.0f, 1.0f}, 0.8f},
				{"only in air, ground touched at 0", false, 0.0f,
					[&](DropShadowComponentDefinition& d) {
						base(d);
						d.onlyInAir = true;
					},
					false, {}, {}, 0.0f},
				{"only in air, ground 10 below", false, 10.0f,
					[&](DropShadowComponentDefinition& d) {
						base(d);
						d.onlyInAir = true;
					},
					true, {-48.75f, 0.25f}, {0.975f, 0.975f}, 0.77f},
				// No reach: the ground touched at 0 is the ground itself, not 0 / 0.
				{"invisible height 0, ground touched", false, 0.0f,
					[&](DropShadowComponentDefinition& d) {
						base(d);
						d.invisibleHeight = 0.0f;
					},
					true, {-50.0f, -10.0f}, {1.0f, 1.0f}, 0.8f},
				{"invisible height 0, ground below", false, 5.0f,
					[&](DropShadowComponentDefinition& d) {
						base(d);
						d.invisibleHeight = 0.0f;
					},
					false, {}, {}, 0.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				DropShadowComponentDefinition d;
				c.set(d);
				DropShadowComponent& shadow = Make(d);
				SetGrounded(shadow, c.grounded);
				shadows.boxes.clear();
				// A negative value leaves the world without boxes, so the probes find nothing.
				if (c.groundAt >= 0.0f)
					shadows.boxes.push_back(Ground(-1000.0f, 1000.0f, c.groundAt));
				shadows.Place(shadow);
				EXPECT_EQ(shadow.visible, c.visible);
				// For a hidden shadow the remaining fields are not part of what is promised, so
				// they are not compared.
				if (!c.visible)
					continue;
				EXPECT_NEAR(shadow.position.x, c.position.x, 1e-4f);
				EXPECT_NEAR(shadow.position.y, c.position.y, 1e-4f);
				EXPECT_NEAR(shadow.scale.x, c.scale.x, 1e-5f);
				EXPECT_NEAR(shadow.scale.y, c.scale.y, 1e-5f);
				EXPECT_NEAR(shadow.alpha, c.alpha, 1e-5f);
				EXPECT_FALSE(std::isnan(shadow.alpha));
			}
		}

		TEST_F(DropShadowSimulatorTest, OffsetsAndDisplacementMoveTheShadow)
		{
			DropShadowComponentDefinition d;
			d.offset = {10.0f, 4.0f};
			d.flipWithDirection = true;
			DropShadowComponent& right = Make(d);
			right.owner->GetComponentIfPresent<VisualEffectComponent>()->displacement = {1.0f, 2.0f};
			shadows.Place(right);
			// The offset, the displacement of the visual effect and the half size add up: x is 10
			// - 50 + 1 = -39 and y is -10 + 2 + 4 = -4.
			EXPECT_EQ(right.position, (fpVector2{10.0f - 50.0f + 1.0f, -10.0f + 2.0f + 4.0f}));
			EXPECT_EQ(right.scale, (fpVector2{1.0f, 1.0f}));

			// Facing left the offset mirrors and so does the quad, about its area.
			DropShadowComponent& left = Make(d, true, {-1.0f, 0.0f});
			shadows.Place(left);
			// A negative scale draws leftwards from the position, so the position moves to the
			// other end: from 40 the picture covers -60 to 40, centred on the mirrored offset of
			// -10.
			EXPECT_EQ(left.position, (fpVector2{-10.0f - 50.0f + 100.0f, -10.0f + 4.0f}));
			EXPECT_EQ(left.scale, (fpVector2{-1.0f, 1.0f}));
		}

		TEST_F(DropShadowSimulatorTest, LedgeOnTheRightTrimsAndMarksAheadOrBehind)
		{
			struct Case
			{
				std::string name;
				fpVector2 direction;
				float front, back;
				bool ahead, behind;
				float positionX, scaleX;
			};
			// Ground ends 20 right of the centre: 30 of the 100 hang over.
			const std::vector<Case> cases = {
				{"facing right, over the share", {1.0f, 0.0f}, 0.25f, 0.9f, true, false, -50.0f, 0.7f},
				{"facing right, under the share", {1.0f, 0.0f}, 0.4f, 0.0f, false, false, -50.0f, 0.7f},
				{"facing left: behind", {-1.0f, 0.0f}, 0.9f, 0.25f, false, true, 20.0f, -0.7f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				DropShadowComponentDefinition d;
				d.edgeAndWallCheck = true;
				d.flipWithDirection = true;
				d.edgeAnimationMultiplierFront = c.front;
				d.edgeAnimationMultiplierBack = c.back;
				DropShadowComponent& shadow = Make(d, true, c.direction);
				shadows.boxes = {Ground(-1000.0f, 20.0f)};
				shadows.Place(shadow);
				EXPECT_TRUE(shadow.visible);
				EXPECT_EQ(shadow.edgeAhead, c.ahead);
				EXPECT_EQ(shadow.edgeBehind, c.behind);
				EXPECT_NEAR(shadow.position.x, c.positionX, 1e-4f);
				EXPECT_NEAR(shadow.scale.x, c.scaleX, 1e-5f);
			}

			// Airborne over the same ledge the regular probes trim but never mark.
			DropShadowComponentDefinition d;
			d.edgeAndWallCheck = true;
			d.invisibleHeight = 100.0f;
			// Keeps the size at 1 at any height, so the 0.7 below comes from trimming alone. The
			// multipliers of 0.1 would mark an overhang of 0.3 if the entity stood on the ground.
			d.sizeMaxHeight = 1.0f;
			d.edgeAnimationMultiplierFront = 0.1f;
			d.edgeAnimationMultiplierBack = 0.1f;
			DropShadowComponent& flying = Make(d);
			SetGrounded(flying, false);
			shadows.boxes = {Ground(-1000.0f, 20.0f, 50.0f)};
			shadows.Place(flying);
			EXPECT_TRUE(flying.visible);
			EXPECT_NEAR(flying.scale.x, 0.7f, 1e-5f);
			EXPECT_FALSE(flying.edgeAhead);
			EXPECT_FALSE(flying.edgeBehind);
		}

		TEST_F(DropShadowSimulatorTest, WallOnTheLeftKeepsTheRightBorder)
		{
			struct Case
			{
				float multiplier;
				float positionX, scaleX;
			};
			// A wall 20 left of the centre, standing on the ground.
			for (const Case& c : {Case{1.0f, -20.0f, 0.7f}, Case{0.5f, 15.0f, 0.35f}})
			{
				SCOPED_TRACE(c.multiplier);
				DropShadowComponentDefinition d;
				d.edgeAndWallCheck = true;
				d.sideCollisionMultiplier = c.multiplier;
				DropShadowComponent& shadow = Make(d);
				// The wall's right face is at -1000 + 980 = -20 and covers 30 of the shadow's 100,
				// leaving 0.7. The multiplier then scales what is left: 0.5 gives 0.35, and with
				// the right border held at 50 the shadow starts at 50 - 35 = 15.
				shadows.boxes = {Ground(-1000.0f, 1000.0f), {{-1000.0f, -500.0f, 980.0f, 500.0f}}};
				shadows.Place(shadow);
				EXPECT_NEAR(shadow.scale.x, c.scaleX, 1e-5f);
				EXPECT_NEAR(shadow.position.x, c.positionX, 1e-4f);
				EXPECT_NEAR(shadow.position.x + 100.0f * shadow.scale.x, 50.0f, 1e-4f) << "right border";
			}

			// A multiplier of 0 would make the wall probes endless: they are left
			// out and the wall does not narrow the shadow.
			DropShadowComponentDefinition d;
			d.edgeAndWallCheck = true;
			d.sideCollisionMultiplier = 0.0f;
			DropShadowComponent& shadow = Make(d);
			shadows.boxes = {Ground(-1000.0f, 1000.0f), {{-1000.0f, -500.0f, 980.0f, 500.0f}}};
			// Drops the probes of the cases above, so that the loop below judges this placement
			// alone.
			shadows.probes.clear();
			shadows.Place(shadow);
			EXPECT_EQ(shadow.scale.x, 1.0f);
			for (const BoxShadows::Probe& probe : shadows.probes)
				EXPECT_TRUE(std::isfinite(probe.maxDistance));
		}

		TEST_F(DropShadowSimulatorTest, FeetOffTheGroundCountAsAirborneAndSeeLaddersAtLedges)
		{
			DropShadowComponentDefinition d;
			d.onLadderCheck = true;
			d.edgeAndWallCheck = true;
			d.enableEdgeAnimation = true;
			d.invisibleHeight = 200.0f;
			d.sizeMaxHeight = 1.0f;
			d.transparencyMinHeight = 0.5f;
			d.edgeAnimationMultiplierBack = 0.1f;
			DropShadowComponent& climber = Make(d);
			// On a ladder (no hard ground under the feet): a thin floor 100 below,
			// and below that floor a ladder whose left side ends 30 left of the
			// centre.
			shadows.boxes = {{{-1000.0f, 100.0f, 2000.0f, 2.0f}},
				{{-30.0f, 102.0f, 1000.0f, 500.0f}, CollisionType::Ladder}};
			// The entity still counts as resting, but with no ground at its feet it is treated as
			// airborne. It faces right, so the left is behind, and there the ladder leaves the
			// shadow's stretch from -50 to -30 uncovered.
			shadows.Place(climber);
			EXPECT_TRUE(climber.visible);
			EXPECT_NEAR(climber.position.y, 100.0f - 10.0f, 1e-4f) << "placed on the ground found below";
			EXPECT_TRUE(climber.edgeBehind) << "the fallback probes see the ladder";
			EXPECT_FALSE(climber.edgeAhead);

			// The boxes stay the same, so the missing mark is due to this switch alone.
			d.enableEdgeAnimation = false;
			DropShadowComponent& plain = Make(d);
			shadows.Place(plain);
			EXPECT_FALSE(plain.edgeBehind);

			// With ground under one foot it stands on the ground.
			DropShadowComponent& standing = Make(d);
			// The ground starts 30 right of the centre, outside the entity's box, which ends at
			// 20, but within the shadow's half width of 50. That is enough for the entity to count
			// as standing.
			shadows.boxes.push_back(Ground(30.0f, 1000.0f));
			shadows.Place(standing);
			EXPECT_NEAR(standing.position.y, -10.0f, 1e-4f);
		}

		TEST_F(DropShadowSimulatorTest, NoclipPlayerIsPlacedFromAboveAndDisabledShadowsStayPut)
		{
			DropShadowComponentDefinition d;
			d.invisibleHeight = 200.0f;
			d.sizeMaxHeight = 1.0f;
			DropShadowComponent& player = Make(d);
			// The noclip switch matters to the player's shadow, so the entity has to be the
			// level's player.
			Level().playerId = player.GetEntityId();
			shadows.boxes = {Ground(-1000.0f, 1000.0f, 50.0f)};
			// The switch is static and outlives the fixture, so it is put back right after the
			// call; left on, it would change later tests.
			MovementSimulator::switches.noclip = 1;
			shadows.Place(player);
			MovementSimulator::switches.noclip = 0;
			EXPECT_TRUE(player.visible);
			// The resting flag is passed over and the ground at 50 is used: 50 - 10 = 40.
			EXPECT_NEAR(player.position.y, 40.0f, 1e-4f) << "on the ground found below, though resting";

			shadows.Place(player);
			EXPECT_NEAR(player.position.y, -10.0f, 1e-4f) << "back on its feet without the cheat";

			const fpVector2 last = player.position;
			player.enabled = false;
			// The owner moves away so that a position worked out anew would show. A disabled
			// shadow is just hidden and keeps its last place.
			player.owner->position = {500.0f, 500.0f};
			shadows.Place(player);
			EXPECT_FALSE(player.visible);
			EXPECT_EQ(player.position, last);
		}

		TEST_F(DropShadowSimulatorTest, UpdatePlacesTheShadowsOfTheUpdateList)
		{
			DropShadowComponentDefinition d;
			DropShadowComponent& listed = Make(d);
			UpdateEveryEntity();
			// Made after the update list was filled, so Update does not reach it and it stays
			// invisible, although it would be shown if placed.
			DropShadowComponent& unlisted = Make(d);
			shadows.Update();
			EXPECT_TRUE(listed.visible);
			EXPECT_FALSE(unlisted.visible);
		}
	}
}
