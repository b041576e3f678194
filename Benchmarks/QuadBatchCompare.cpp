// Goal: a rotated quad within 1.3 times an axis-aligned one: DrawRegion with an
// angle against the same call without one, and against the batch's own
// axis-aligned AddQuad.
#include "Compare.h"

#include "Common/Graphics/GenericBatch.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Desktop/Graphics/Texture.h"

#include <memory>

namespace vek::bench
{
	namespace
	{
		// Collects quads and throws them away when full: what is timed is the
		// quad's way into the batch, not drawing.
		class DiscardingBatch : public GenericBatch
		{
		public:
			DiscardingBatch() : GenericBatch(4096) {}
			void End() override
			{
				ClearBatch();
				CloseBatch();
			}
			void MakeRoom()
			{
				if (GetRoom() == 0)
					ClearBatch();
			}
		};

		// One quad an iteration at a moving x, drawn by draw(batch, texture, x).
		template<class Draw>
		void Quads(benchmark::State& state, Draw draw)
		{
			auto physical = std::make_shared<PhysicalTexture>();
			physical->texelScale = {1.0f / 256.0f, 1.0f / 256.0f};
			physical->glName = 1; // so that the quads start a texture run
			const Texture texture(physical, {16.0f, 32.0f, 24.0f, 24.0f}, "sprite");
			DiscardingBatch batch;
			batch.Begin();
			float x = 0.0f;
			for (auto _ : state)
			{
				draw(batch, texture, x);
				batch.MakeRoom();
				x += 0.25f;
			}
			benchmark::DoNotOptimize(batch.GetQuads());
			batch.End();
			// No OpenGL texture stands behind the name: nothing to delete.
			physical->glName = 0;
		}

		void Turned(benchmark::State& state, float angle)
		{
			Quads(state, [angle](DiscardingBatch& batch, const Texture& texture, float x) {
				batch.DrawRegion(texture, {x, 40.0f}, texture.region, Color32::White(), Color32::White(), angle,
					{12.0f, 12.0f}, {1.5f, 1.5f}, 0, 0.5f);
			});
		}

		// The batch's own axis-aligned quad over a destination rectangle.
		void AxisAligned(benchmark::State& state)
		{
			Quads(state, [](DiscardingBatch& batch, const Texture& texture, float x) {
				batch.AddQuad({x - 18.0f, 22.0f, 36.0f, 36.0f}, texture, texture.region, Color32::White(), 0.5f);
			});
		}

		const int registered = [] {
			Ours("quad/rotated", [](benchmark::State& state) { Turned(state, 0.7f); });
			Peer("quad/rotated", "unrotated", "<=1.3", [](benchmark::State& state) { Turned(state, 0.0f); });
			Peer("quad/rotated", "axis_aligned", "<=1.3", AxisAligned);
			return 0;
		}();
	}
}
