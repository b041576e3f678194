#pragma once

#include "Framework/Code/Common/UserInterface/WidgetTestSupport.h"

#include "Common/Engine/Debug/DebugMenu.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/FontSet.h"

#include "Support/RecordingPrimitiveBatch.h"
#include "Support/RecordingTextureBatch.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace vek::test
{
	// The widget fixture with the two debug fonts, "debug_mono" and
	// "debug_small", made of the test glyphs, and recording batches for the
	// debug menus' two kinds of drawing.
	class DebugMenuFixture : public WidgetFixture
	{
	protected:
		void SetUp() override
		{
			WidgetFixture::SetUp();
			root_.Write("Bundle/Fonts/debug_mono.fnt", TestFontBytes(' ', 'z'));
			root_.Write("Bundle/Fonts/debug_small.fnt", TestFontBytes(' ', 'z'));
			Mount();
			for (const char* name : {"debug_mono", "debug_small"})
			{
				fonts_.AddFont(name, cache_);
				ASSERT_NE(fonts_.GetFont(name), nullptr) << name;
				fonts_.GetFont(name)->page = Texture(MakeTestPhysicalTexture(2, {1024.0f, 64.0f}));
			}
			log_.Sink().Clear();
		}

		// A context on view 0 over both recording batches.
		DrawContext Batches()
		{
			DrawContext context;
			context.quadBatch = &quads_;
			context.primitiveBatch = &primitives_;
			return context;
		}

		// Draws the item alone into freshly opened batches.
		void DrawItem(MenuItem& item)
		{
			quads_.Reset();
			primitives_.Reset();
			DrawContext context = Batches();
			quads_.Begin();
			primitives_.Begin(1, fpMatrix4::Identity());
			item.Draw(context);
			primitives_.End();
			quads_.End();
		}

		// The colour of the primitive vertex at index.
		Color32 VertexColour(std::size_t index) const { return primitives_.GetVertices().at(index).colour; }

		bool VerticesAreFinite() const
		{
			for (const PrimitiveVertex& vertex : primitives_.GetVertices())
				if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y))
					return false;
			return true;
		}

		RecordingTextureBatch quads_;
		RecordingPrimitiveBatch primitives_;
	};
}
