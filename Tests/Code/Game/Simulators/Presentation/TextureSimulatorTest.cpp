/*
 * Checks how a picture component gets its texture and how its transform is built for drawing.
 * Loading goes through a static hook, which the fixture replaces to note the names asked for. The
 * transform is then made from the entity's previous and current place and direction, blended by a
 * fraction, together with scale, direction mode, shear, render offset and depth. Most tests call
 * UpdateTransform on one component, after Move or Stand has written the history it reads; the last
 * one goes through UpdateFrame and the update list.
 */
#include "Game/Simulators/Presentation/TextureSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/TextureComponentDefinition.h"
#include "Game/Entities/CutsceneFreezeComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Simulators/Presentation/TextureRef.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float Pi = std::numbers::pi_v<float>;

		class TextureSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			TextureSimulatorTest()
			{
				// The hook answers any name with a 64 by 32 test texture, so what tells loads
				// apart is the list of names and its order.
				TextureRef::LoadTexture = [this](const_string_range name) {
					loaded.emplace_back(name.data(), name.size());
					return Texture(test::MakeTestPhysicalTexture(1, {64.0f, 32.0f}));
				};
			}
			// The hook is static and captures this fixture, so it must be taken out before the
			// fixture is gone.
			~TextureSimulatorTest() override { TextureRef::LoadTexture = nullptr; }

			TextureComponent& Make(const TextureComponentDefinition& d, int32_t directionMode = 0)
			{
				auto record = std::make_shared<TextureComponentDefinition>(d);
				Entity& entity = Spawn({{InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
					{CutsceneFreezeComponent::ComponentTypeIndex, nullptr},
					{TextureComponent::ComponentTypeIndex, record}});
				// Set after the spawn, which works because the mode is read when the transform is
				// updated and not when the component starts.
				entity.directionMode = directionMode;
				return *entity.GetComponentIfPresent<TextureComponent>();
			}

			// The entity stood at from, facing fromDirection, one step ago and
			// stands at to, facing toDirection, now.
			static void Move(TextureComponent& c, fpVector2 from, fpVector2 fromDirection, fpVector2 to,
				fpVector2 toDirection)
			{
				// Both ends of the step are written directly, so no world step has to run before a
				// transform can be checked.
				c.interpolatedEntity->previousPosition = from;
				c.interpolatedEntity->previousDirection = fromDirection;
				c.interpolatedEntity->currentPosition = to;
				c.interpolatedEntity->currentDirection = toDirection;
			}
			static void Stand(TextureComponent& c, fpVector2 at, fpVector2 direction)
			{
				Move(c, at, direction, at, direction);
			}

			static TextureComponentDefinition Named(const char* file)
			{
				TextureComponentDefinition d;
				d.file = InternString(file);
				return d;
			}

			std::vector<std::string> loaded;
		};

		TEST_F(TextureSimulatorTest, PicturesLoadByNameOrFile)
		{
			TextureComponent& none = Make(TextureComponentDefinition{});
			EXPECT_TRUE(none.texture.IsEmpty());
			EXPECT_TRUE(loaded.empty());
			fpMatrix4 marked{};
			// An odd value in the matrix makes any write noticeable; a default matrix might look
			// the same before and after.
			marked.m[2][2] = 7.0f;
			none.transform = marked;
			Stand(none, {10.0f, 10.0f}, {1.0f, 0.0f});
			TextureSimulator::UpdateTransform(none, 1.0f);
			EXPECT_EQ(none.transform, marked) << "nothing to draw, nothing placed";

			TextureComponent& filed = Make(Named("Textures/crate"));
			EXPECT_FALSE(filed.texture.IsEmpty());
			EXPECT_EQ(loaded, std::vector<std::string>{"Textures/crate"});

			TextureRef::Load(filed, InternString("Textures/crate_cracked"));
			EXPECT_EQ(filed.textureName, InternString("Textures/crate_cracked"));
			// An empty name falls back to the definition's file, which is why the list ends with a
			// second load of the crate.
			TextureRef::Load(filed, mapped_const_string_ref{});
			EXPECT_TRUE(filed.textureName.empty()) << "the name kept as given";
			EXPECT_FALSE(filed.texture.IsEmpty());
			EXPECT_EQ(loaded, (std::vector<std::string>{"Textures/crate", "Textures/crate_cracked", "Textures/crate"}));
		}

		TEST_F(TextureSimulatorTest, FacingTurnsOrMirrors)
		{
			struct Case
			{
				std::string name;
				int32_t mode;
				fpVector2 direction;
				float angle;
				float flip;
			};
			// Angles run from the x axis towards positive y, which is down, and stay between 0 and
			// two pi: up is 1.5 pi, not -0.5 pi. Mode 0 turns as well, but a direction to the left
			// mirrors the picture instead, so that it is not drawn upside down. A mode other than
			// 0 and 1 ignores the direction.
			const std::vector<Case> cases = {
				{"flip, right", 0, {1.0f, 0.0f}, 0.0f, 1.0f},
				{"flip, left: mirrored, not turned", 0, {-1.0f, 0.0f}, 0.0f, -1.0f},
				{"flip, down: turned, not mirrored", 0, {0.0f, 1.0f}, Pi * 0.5f, 1.0f},
				{"rotate, up", 1, {0.0f, -1.0f}, Pi * 1.5f, 1.0f},
				{"rotate, left", 1, {-1.0f, 0.0f}, Pi, 1.0f},
				{"another mode", 5, {0.0f, 1.0f}, 0.0f, 1.0f},
			};
			TextureComponentDefinition d = Named("Textures/arrow");
			d.scale = {2.0f, 3.0f};
			d.depth = 40.0f;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				TextureComponent& texture = Make(d, c.mode);
				texture.renderOffset = {1.0f, -1.0f};
				Stand(texture, {100.0f, 50.0f}, c.direction);
				TextureSimulator::UpdateTransform(texture, 0.5f);
				const fpMatrix4& m = texture.transform;
				const float sx = 2.0f * c.flip;
				// The first two rows are the scaled x and y axes. Mirroring negates the x axis
				// alone: facing left in mode 0 gives {-2, 0} and {0, 3}.
				EXPECT_NEAR(m.m[0][0], std::cos(c.angle) * sx, 1e-5f);
				EXPECT_NEAR(m.m[0][1], std::sin(c.angle) * sx, 1e-5f);
				EXPECT_NEAR(m.m[1][0], -std::sin(c.angle) * 3.0f, 1e-5f);
				EXPECT_NEAR(m.m[1][1], std::cos(c.angle) * 3.0f, 1e-5f);
				// The render offset is added in world units, untouched by scale and turn: 100 + 1
				// and 50 - 1 in each case.
				EXPECT_EQ(m.m[3][0], 101.0f);
				EXPECT_EQ(m.m[3][1], 49.0f);
				EXPECT_EQ(m.m[3][2], 40.0f) << "depth";
				EXPECT_EQ(m.m[3][3], 1.0f);
				EXPECT_EQ(m.m[2][2], 1.0f);
			}
		}

		TEST_F(TextureSimulatorTest, FramesBlendBetweenSteps)
		{
			TextureComponent& texture = Make(Named("Textures/arrow"), 1);
			Move(texture, {0.0f, 0.0f}, {1.0f, 0.0f}, {100.0f, 50.0f}, {0.0f, 1.0f});
			struct Case
			{
				float alpha;
				fpVector2 position;
				float angle;
			};
			// Fraction 0 is the previous step and 1 the current one; halfway the picture stands at
			// {50, 25} and has made half of its quarter turn.
			for (const Case& c : {Case{0.0f, {0.0f, 0.0f}, 0.0f}, Case{1.0f, {100.0f, 50.0f}, Pi * 0.5f},
					 Case{0.5f, {50.0f, 25.0f}, Pi * 0.25f}})
			{
				SCOPED_TRACE(c.alpha);
				TextureSimulator::UpdateTransform(texture, c.alpha);
				EXPECT_NEAR(texture.transform.m[3][0], c.position.x, 1e-4f);
				EXPECT_NEAR(texture.transform.m[3][1], c.position.y, 1e-4f);
				// The angle is read back from the x axis, which works here because mode 1 does not
				// mirror.
				EXPECT_NEAR(std::atan2(texture.transform.m[0][1], texture.transform.m[0][0]), c.angle, 1e-5f);
			}
		}

		TEST_F(TextureSimulatorTest, ShearMixesTheUnshearedColumns)
		{
			TextureComponentDefinition d = Named("Textures/door");
			d.scale = {2.0f, 3.0f};
			d.depth = 5.0f;
			TextureComponent& texture = Make(d, 1);
			Stand(texture, {10.0f, 20.0f}, {0.0f, 1.0f});
			TextureSimulator::UpdateTransform(texture, 1.0f);
			fpMatrix4 built = TextureSimulator::MakeTransform2D({2.0f, 3.0f}, {10.0f, 20.0f}, Pi * 0.5f);
			built.m[3][2] = 5.0f;
			// Compared exactly, so the shear step may not introduce even a rounding difference
			// when it has nothing to do.
			EXPECT_EQ(texture.transform, built) << "a zero shear leaves the transform exactly as built";

			texture.skew = {0.5f, 0.25f};
			TextureSimulator::UpdateTransform(texture, 1.0f);
			const fpMatrix4& m = texture.transform;
			// Each axis takes its share from the other as it was before shearing. The built axes
			// are about {0, 2} and {-3, 0}, so they become {-0.75, 2} and {-3, 1}. Working in
			// place, with the first axis already changed, would turn the second into {-3.375, 1}.
			for (int row = 0; row < 2; ++row)
			{
				EXPECT_FLOAT_EQ(m.m[0][row], built.m[0][row] + 0.25f * built.m[1][row]);
				EXPECT_FLOAT_EQ(m.m[1][row], built.m[1][row] + 0.5f * built.m[0][row]);
			}
			EXPECT_EQ(m.m[3][0], 10.0f);
			EXPECT_EQ(m.m[3][2], 5.0f);
		}

		TEST_F(TextureSimulatorTest, FramePlacesThePicturesOfTheUpdateList)
		{
			TextureComponent& listed = Make(Named("Textures/a"));
			// The list is filled before the second picture exists, which leaves that one out of
			// it.
			UpdateEveryEntity();
			TextureComponent& unlisted = Make(Named("Textures/b"));
			Stand(listed, {5.0f, 6.0f}, {1.0f, 0.0f});
			Stand(unlisted, {5.0f, 6.0f}, {1.0f, 0.0f});
			Collection().GetTextureSimulator().UpdateFrame(1.0f);
			EXPECT_EQ(listed.transform.m[3][0], 5.0f);
			// Still the default matrix, although its history was set just like that of the listed
			// one.
			EXPECT_EQ(unlisted.transform, fpMatrix4{});
		}
	}
}
