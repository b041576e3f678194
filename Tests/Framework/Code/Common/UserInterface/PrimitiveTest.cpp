/*
 * Draws a Primitive into recording batches and checks what it leaves there: how the mode property
 * chooses between outline and fill, and how hiding differs from clipping. Each test builds the
 * item straight on the fixture's components with an empty sprite, calls Draw with a recording
 * batch in the context and counts the passes.
 */
#include "WidgetTestSupport.h"

#include "Common/UserInterface/Primitive.h"

#include "Support/RecordingPrimitiveBatch.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using PrimitiveTest = test::WidgetFixture;

		TEST_F(PrimitiveTest, OnlyTheExactModeOutlineDrawsAnOutline)
		{
			// The match is case-sensitive, and every other text, the empty one included, falls
			// back to the fill. Eight vertices are what four separate lines take, six what two
			// triangles take.
			struct Case
			{
				const char* mode;
				bool outline;
				std::size_t vertices;
			} cases[] = {
				{"outline", true, 8},
				{"Outline", false, 6},
				{"OUTLINE", false, 6},
				{"fill", false, 6},
				{"", false, 6},
			};
			for (const Case& c : cases)
			{
				Primitive item(*components_, nullptr, Properties({{"mode", c.mode}}), SpriteRef());
				item.SetScreenRect(fpRect{10.0f, 20.0f, 100.0f, 50.0f});
				item.color = Color4{1.0f, 0.0f, 0.0f, 0.5f};
				EXPECT_EQ(item.outline, c.outline) << c.mode;

				test::RecordingTextureBatch quads;
				test::RecordingPrimitiveBatch primitives;
				DrawContext context = Context(quads);
				context.primitiveBatch = &primitives;
				// Draw has to find the quad batch open, since it ends and reopens it. The two
				// passes counted below are the one Draw ended and the one ended by End here.
				quads.Begin();
				item.Draw(context);
				EXPECT_TRUE(quads.IsOpen()) << "the quad batch is open again for what follows";
				quads.End();

				ASSERT_EQ(primitives.Passes().size(), 1u) << c.mode;
				EXPECT_EQ(primitives.Passes()[0].vertices, c.vertices) << c.mode;
				EXPECT_EQ(primitives.Passes()[0].blendMode, 1);
				// The quad batch was closed before the rectangle and opened after it.
				EXPECT_EQ(quads.Passes().size(), 2u) << c.mode;
			}
		}

		TEST_F(PrimitiveTest, DrawsWhileClippedButNotWhileHidden)
		{
			Primitive item(*components_, nullptr, MenuProperties(), SpriteRef());
			EXPECT_FALSE(item.IsSelectable());
			for (bool hidden : {false, true})
			{
				// Exactly one of the two flags is set in each round, so neither can mask the
				// other: clipped alone still gives one pass, hidden alone gives none.
				item.clipped = !hidden;
				item.hidden = hidden;
				test::RecordingPrimitiveBatch primitives;
				DrawContext context;
				context.primitiveBatch = &primitives;
				item.Draw(context);
				EXPECT_EQ(primitives.Passes().size(), hidden ? 0u : 1u) << hidden;
			}
		}
	}
}
