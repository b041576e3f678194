/*
 * Draws a sprite for each marker over a scrolling area and pulls points out of view back to its
 * border. Draw copies the owner's rectangle and scroll position, so markers follow the widget,
 * while Update only advances the animations and the started fades.
 */
#include "Game/UI/EdgeMarkerSet.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/UserInterface/ScrollArea.h"

#include <algorithm>

namespace vek
{
	EdgeMarkerSet::EdgeMarkerSet(SpriteManager& sprites, const std::string& inside, const std::string& leftEdge,
		const std::string& rightEdge, const std::string& topEdge, const std::string& bottomEdge)
	{
		// The order has to match the Edge enum, whose values index sprites_.
		const std::string* names[EdgeCount] = {&inside, &leftEdge, &rightEdge, &topEdge, &bottomEdge};
		for (std::int32_t i = 0; i < EdgeCount; ++i)
			sprites_[i] = sprites.CreateSprite(*names[i]);
	}

	EdgeMarkerSet::~EdgeMarkerSet() = default;

	std::int32_t EdgeMarkerSet::Add(fpVector2 point)
	{
		markers.push_back({point.x, point.y, 0.0f});
		// The id follows from the index, so erasing from markers changes the ids of those behind.
		return static_cast<std::int32_t>(markers.size()) - 1 + FirstId;
	}

	void EdgeMarkerSet::Update(float dt)
	{
		for (const boost::intrusive_ptr<Sprite>& sprite : sprites_)
		{
			if (sprite)
				sprite->Update(dt, false, true);
		}
		for (Marker& marker : markers)
		{
			if (marker.t > 0.0f)
				marker.t += dt;
		}
	}

	void EdgeMarkerSet::Draw(DrawContext& context)
	{
		if (owner)
		{
			ownerRect_ = owner->screenRect;
			scroll_ = owner->position;
		}
		if (!context.quadBatch)
			return;
		const fpRect& r = ownerRect_;
		for (const Marker& marker : markers)
		{
			if (marker.t > 1.0f)
				continue;
			const float alpha = 1.0f - std::clamp(marker.t, 0.0f, 1.0f);
			float dx = marker.x - scroll_.x;
			float dy = marker.y - scroll_.y;
			// With a width of 200, a scroll of 100 and a point at x 350, dx is 250 and is pulled
			// back to 200 with RightEdge.
			Edge edge = Inside;
			if (dx < 0.0f)
			{
				edge = LeftEdge;
				dx = 0.0f;
			}
			else if (dx > r.width)
			{
				edge = RightEdge;
				dx = r.width;
			}
			// The top and bottom edges win over the sides.
			if (dy < 0.0f)
			{
				edge = TopEdge;
				dy = 0.0f;
			}
			else if (dy > r.height)
			{
				edge = BottomEdge;
				dy = r.height;
			}
			Sprite* sprite = sprites_[edge].get();
			if (!sprite)
				continue;
			const fpVector2 at{r.x + dx, r.y + dy};
			// Markers on the same edge share one sprite, so it is moved before each draw. The
			// update by zero time below does not advance its animation.
			if (sprite->position.x != at.x || sprite->position.y != at.y || sprite->color.a != alpha)
			{
				sprite->position = at;
				sprite->color.a = alpha;
				sprite->dirty = true;
			}
			sprite->Update(0.0f, false, true);
			sprite->Draw(*context.quadBatch);
		}
	}
}
