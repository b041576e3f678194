#include "Common/Graphics/Frame.h"

#include "Support/RecordingTextureBatch.h"

#include "TextureHandlerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace vek::test
{
	namespace
	{
		TEST_F(TextureHandlerFixture, FramePiecesComeFromTheTextureHandler)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			// Corners 6 by 4, edges 6 wide or 4 high, the centre 2 by 2; no
			// bottom-right corner in the bundle.
			const std::uint32_t sizes[9][2] = {{6, 4}, {2, 4}, {6, 4}, {6, 2}, {2, 2}, {6, 2}, {6, 4}, {2, 4}, {0, 0}};
			for (int i = 0; i < 8; ++i)
				WritePng("Ui/box" + std::to_string(i + 1), sizes[i][0], sizes[i][1]);
			TextureHandler& handler = Start();

			FrameCustomCorners frame(handler, Color32::White(), "Ui/box", {100.0f, 100.0f, 50.0f, 20.0f});
			for (int i = 0; i < 8; ++i)
			{
				ASSERT_FALSE(frame.pieces[i].IsEmpty()) << i;
				EXPECT_EQ(frame.pieces[i].name.ToStdString(), "Ui/box" + std::to_string(i + 1));
			}
			// What the handler gives for a missing picture is drawn in its place,
			// and so are the missing custom corners.
			EXPECT_FALSE(frame.pieces[Frame::BottomRight].IsEmpty());
			for (const Texture& corner : frame.customCorners)
				EXPECT_FALSE(corner.IsEmpty());
			EXPECT_FALSE(log_.Problems().empty());

			RecordingTextureBatch batch;
			batch.Begin();
			frame.Draw(batch);
			const std::vector<CommonBatchQuad> quads = batch.Quads();
			ASSERT_EQ(quads.size(), 9u);
			// The top-left corner at its natural size, outside the rectangle.
			EXPECT_FLOAT_EQ(quads[5].vertices[0].x, 94.0f);
			EXPECT_FLOAT_EQ(quads[5].vertices[0].y, 96.0f);
			EXPECT_FLOAT_EQ(quads[5].vertices[3].x, 100.0f);
			EXPECT_FLOAT_EQ(quads[5].vertices[3].y, 100.0f);
			EXPECT_EQ(batch.GetRuns().front().texture, frame.pieces[Frame::Centre].physical.get());
		}
	}
}
