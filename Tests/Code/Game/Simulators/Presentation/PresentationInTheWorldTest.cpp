/*
 * Checks two presentation effects inside a running world instead of in isolation. The first test
 * steps real physics and then updates a drop shadow simulator of its own, in that order, so the
 * shadow follows the position of the same step. The second lets the simulator collection's frame
 * update age a floating text until its component disappears.
 */
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/FontFixture.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DropShadowComponentDefinition.h"
#include "Game/Definitions/TextComponentDefinition.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Simulators/Presentation/DropShadowSimulator.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vek
{
	namespace
	{
		class PresentationInTheWorldTest : public test::GameComponentTypesFixture
		{
		};

		// A body thrown up from the floor of a level with real physics: its
		// shadow stays on the floor and shrinks and fades as the body rises.
		TEST_F(PresentationInTheWorldTest, ShadowOfAJumpShrinksAndFadesWithHeight)
		{
			test::TestLevelWorld level{20, 15, true, true};
			// Rows 12 to 14 form the floor, whose top is at y 12 * 120 = 1440. The body spawns at
			// 1410 with bounds reaching 30 below it, so it starts exactly on the floor.
			level.SetSolid(0, 12, 19, 14);
			auto shadowRecord = std::make_shared<DropShadowComponentDefinition>();
			shadowRecord->invisibleHeight = 400.0f;
			shadowRecord->sizeMaxHeight = 0.5f;
			shadowRecord->transparencyMinHeight = 0.8f;
			shadowRecord->transparencyMaxHeight = 0.1f;
			const EntityDefinition& jumper = level.Define("shadow_jumper",
				{{PhysicsComponent::ComponentTypeIndex,
					 test::TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard, {-30.0f, -30.0f, 60.0f, 60.0f})},
					{DropShadowComponent::ComponentTypeIndex, shadowRecord}});
			Entity& entity = level.Spawn(jumper, {600.0f, 1410.0f});
			DropShadowSimulator shadows{*level.collection, *level.world};
			auto& shadow = *entity.GetComponentIfPresent<DropShadowComponent>();
			const float floor = 12.0f * 120.0f;

			level.Step(1.0f / 60.0f);
			shadows.Update();
			ASSERT_TRUE(shadow.visible);
			EXPECT_FLOAT_EQ(shadow.alpha, 0.8f) << "standing";
			EXPECT_FLOAT_EQ(shadow.scale.x, 1.0f);

			// World y grows downwards, so a negative speed throws the body up.
			level.Physics().SetVelocity({0.0f, -700.0f}, test::TestLevelWorld::PhysicsOf(entity));
			float lastHeight = 0.0f;
			float lastScale = 1.0f;
			float lastAlpha = 0.8f;
			int rising = 0;
			for (int i = 0; i < 30; ++i)
			{
				level.Step(1.0f / 60.0f);
				shadows.Update();
				const float height = floor - (entity.position.y + 30.0f);
				// Ends the loop near the top of the jump, once a step gains no more than one unit;
				// the strict comparisons below hold only while the body climbs.
				if (height <= lastHeight + 1.0f)
					break;
				ASSERT_TRUE(shadow.visible) << "at " << height;
				EXPECT_LT(shadow.scale.x, lastScale) << "at " << height;
				EXPECT_LT(shadow.alpha, lastAlpha) << "at " << height;
				// The scale runs from 1 on the floor to 0.5 at height 400: a height of 100 gives
				// 0.875.
				EXPECT_NEAR(shadow.scale.x, 1.0f - 0.5f * height / 400.0f, 0.01f);
				lastHeight = height;
				lastScale = shadow.scale.x;
				lastAlpha = shadow.alpha;
				++rising;
			}
			// Without these two checks, a body that never left the floor would pass with the loop
			// cut short.
			EXPECT_GT(rising, 5);
			EXPECT_GT(lastHeight, 100.0f);
		}

		class TextInTheCollectionTest : public test::SimulatorTestWorld
		{
		};

		// The collection's frame pass ages a floating text to its end.
		TEST_F(TextInTheCollectionTest, MoneyTextRisesFadesAndGoes)
		{
			FontSet fonts;
			auto font = std::make_shared<Font>();
			font->lineHeight = 24;
			for (uint32_t code = ' '; code <= 'z'; ++code)
				font->glyphs.push_back(test::TestGlyph(code));
			fonts.AddFont("body_medium", font);
			game_.system.fonts = &fonts;

			auto record = std::make_shared<TextComponentDefinition>();
			record->lifeTime = 1.5f;
			record->floatingSpeed = 60.0f;
			Entity& entity = Spawn({{TextComponent::ComponentTypeIndex, record}}, {1.0f, 0.0f}, [](Entity& e) {
				// The text is set in the callback, so it is in place by the time Spawn returns,
				// when the layout is expected to exist.
				e.position = {300.0f, 400.0f};
				e.GetComponentIfPresent<TextComponent>()->text = "+25";
			});
			const EntityId id = entity.id;
			// A plain pointer into the level. The loop looks the component up again after each
			// frame and stops before reading through it once it is gone.
			auto* text = Level().entitySystem.GetComponent<TextComponent>(id);
			ASSERT_NE(text, nullptr);
			ASSERT_TRUE(text->textLayout);
			float lastY = text->transform.m[3][1];
			uint8_t lastAlpha = 255;
			int frames = 0;
			while (Level().entitySystem.GetComponent<TextComponent>(id) != nullptr && frames < 200)
			{
				Collection().UpdateFrame(0.1f, 0.5f);
				++frames;
				if (Level().entitySystem.GetComponent<TextComponent>(id) == nullptr)
					break;
				EXPECT_LT(text->transform.m[3][1], lastY);
				EXPECT_LE(text->currentColor.a, lastAlpha);
				lastY = text->transform.m[3][1];
				lastAlpha = text->currentColor.a;
			}
			// 1.5 seconds in steps of 0.1 make 15 frames, counting the one in which the component
			// vanishes.
			EXPECT_EQ(frames, 15) << "gone when its 1.5 seconds are up";
			EXPECT_LT(lastAlpha, 40);
			// The font set is a local of this test, so the fixture's pointer to it is cleared
			// before it goes out of scope.
			game_.system.fonts = nullptr;
		}
	}
}
