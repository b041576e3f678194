#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class ScrollArea;
	class Sprite;
	class SpriteManager;
	struct DrawContext;

	// Marks points of interest inside a scrolling widget: a marker whose point
	// is in view is drawn there with the inside sprite, one outside at the
	// nearest point of the edge with that edge's sprite, so the player sees
	// where the marked item lies. Once its fade is started (t above 0) a
	// marker fades out over a second and is then no longer drawn. The screen
	// that uses the set sets the owner and starts the fades. Main thread only.
	class EdgeMarkerSet
	{
	public:
		struct Marker
		{
			// In the owner's content coordinates.
			float x = 0.0f;
			float y = 0.0f;
			// Seconds of fade; 0 until the fade starts.
			float t = 0.0f;
		};

		enum Edge : std::int32_t
		{
			Inside = 0,
			LeftEdge = 1,
			RightEdge = 2,
			TopEdge = 3,
			BottomEdge = 4,
			EdgeCount = 5,
		};

		// The first marker's id; ids are the marker's index plus it.
		static constexpr std::int32_t FirstId = 1000;

		// The sprites are made from the manager by name; a name it lacks
		// leaves that sprite out, and markers that would use it are not drawn.
		EdgeMarkerSet(SpriteManager& sprites, const std::string& inside, const std::string& leftEdge,
			const std::string& rightEdge, const std::string& topEdge, const std::string& bottomEdge);
		~EdgeMarkerSet();
		EdgeMarkerSet(const EdgeMarkerSet&) = delete;
		EdgeMarkerSet& operator=(const EdgeMarkerSet&) = delete;

		std::int32_t Add(fpVector2 point);
		// The sprites' animations, and the fades that have started.
		void Update(float dt);
		// Every marker not yet faded out, placed against the owner's
		// rectangle and scroll position as they are now.
		void Draw(DrawContext& context);

		// The sprite of that place; null when the manager lacked its name.
		Sprite* GetSprite(Edge edge) const { return sprites_[edge].get(); }

		// The widget whose rectangle and scroll position place the markers;
		// without one the last copied (zero at first) stand.
		ScrollArea* owner = nullptr;
		std::vector<Marker> markers;

	private:
		boost::intrusive_ptr<Sprite> sprites_[EdgeCount];
		fpRect ownerRect_{};
		fpVector2 scroll_{};
	};
}
