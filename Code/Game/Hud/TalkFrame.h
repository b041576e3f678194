#pragma once

#include "Common/Graphics/Frame.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <memory>

namespace vek
{
	class GenericBatch;
	class SpeakingStyleDefinition;
	class TextureHandler;

	// One speech bubble of the talk box: the style's nine-piece frame around
	// a content rectangle, a tail towards what it points at, and its fade.
	// The timer runs from 0 (hidden) up to the current fade time (fully
	// shown) while appearing and back down while disappearing; turning round
	// midway rescales it, so the opacity carries on from where it was.
	class TalkFrame
	{
	public:
		// The frame and tail of the style from the handler (none without one).
		TalkFrame(const SpeakingStyleDefinition* style, TextureHandler* textures, float fadeInTime, float fadeOutTime);

		void Appear();
		void Disappear();
		void Update(float dt);

		// 0 to 1; a fade time of 0 shows or hides at once.
		float Opacity() const;
		bool IsVisible() const { return Opacity() > 0.0f; }
		bool IsFullyShown() const { return appearing && Opacity() >= 1.0f; }
		bool IsFadedOut() const { return !appearing && Opacity() <= 0.0f; }
		// The content rectangle, and the frame drawn around it shrunk by the
		// style's inset.
		void SetContentRect(const fpRect& rect);
		// What the frame covers on screen: the frame rectangle grown by the
		// widths and heights of its edge pieces (the frame rectangle alone
		// without a frame).
		fpRect DrawnExtent() const;
		// The frame, then the tail, moved down by shiftY (up when negative),
		// at the opacity; below: the bubble sits under its anchor and the
		// tail points up from its top.
		void Draw(GenericBatch& batch, float shiftY, bool below) const;

		const SpeakingStyleDefinition* style = nullptr;
		fpRect contentRect;
		fpRect frameRect;
		bool hasTail = false;
		fpVector2 tailTarget;
		std::unique_ptr<Frame> frame;
		Texture tailTexture;
		float fadeInTime = 0.0f;
		float fadeOutTime = 0.0f;
		float timer = 0.0f;
		bool appearing = false;
	};
}
