/*
 * Draws a speech bubble, a stretched frame with an optional tail, that fades in and out. Appear
 * and Disappear set the direction, Update moves one timer between zero and the current fade's
 * length, and Opacity turns it into the alpha Draw uses. SetContentRect must run before
 * DrawnExtent or Draw, since both work from the rectangles it stores.
 */
#include "Game/Hud/TalkFrame.h"

#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Game/Definitions/SpeakingStyleDefinition.h"

#include <algorithm>

namespace vek
{
	// Without a style or textures the bubble still fades and keeps its rectangles, but has no
	// frame to draw. The style is read again later, so it must outlive this object.
	TalkFrame::TalkFrame(const SpeakingStyleDefinition* style, TextureHandler* textures, float fadeInTime,
		float fadeOutTime)
		: style(style), fadeInTime(fadeInTime), fadeOutTime(fadeOutTime)
	{
		if (!style || !textures)
			return;
		if (!style->backgroundFrame.empty())
			frame = std::make_unique<Frame>(*textures, Color32::White(), style->backgroundFrame.c_str(), fpRect{}, 0);
		if (!style->pointerTexture.empty())
			tailTexture = textures->LoadTexture(const_string_range(style->pointerTexture.c_str()));
	}

	void TalkFrame::Appear()
	{
		// A repeated call would rescale the timer again and make the opacity jump.
		if (appearing)
			return;
		if (fadeOutTime > 0.0f)
			timer = timer / fadeOutTime * fadeInTime;
		appearing = true;
	}

	void TalkFrame::Disappear()
	{
		if (!appearing)
			return;
		// Rescaling keeps the opacity steady when a fade reverses: with 0.2 in and 0.4 out, a
		// timer of 0.1 becomes 0.2, half visible either way. A zero fade-in was already fully
		// shown, so the full fade-out remains.
		timer = fadeInTime > 0.0f ? timer / fadeInTime * fadeOutTime : fadeOutTime;
		appearing = false;
	}

	void TalkFrame::Update(float dt)
	{
		if (appearing)
			timer = std::min(timer + dt, fadeInTime);
		else
			timer = std::max(timer - dt, 0.0f);
	}

	float TalkFrame::Opacity() const
	{
		const float duration = appearing ? fadeInTime : fadeOutTime;
		// Avoids dividing by zero; an instant fade is simply on or off.
		if (duration <= 0.0f)
			return appearing ? 1.0f : 0.0f;
		return std::clamp(timer / duration, 0.0f, 1.0f);
	}

	void TalkFrame::SetContentRect(const fpRect& rect)
	{
		contentRect = rect;
		// Positive insets shrink the frame inside the content, negative ones grow it: -10 left and
		// right turns width 200 into 220.
		const fpRect inset = style ? style->backgroundInset : fpRect{};
		// The inset's four sides: left, top, right, bottom.
		frameRect = {rect.x + inset.x, rect.y + inset.y, rect.width - inset.x - inset.width,
			rect.height - inset.y - inset.height};
	}

	fpRect TalkFrame::DrawnExtent() const
	{
		if (!frame)
			return frameRect;
		// The border pieces lie outside frameRect, so their sizes are added around it.
		const float left = frame->pieces[Frame::Left].region.width;
		const float top = frame->pieces[Frame::Top].region.height;
		const float right = frame->pieces[Frame::Right].region.width;
		const float bottom = frame->pieces[Frame::Bottom].region.height;
		return {frameRect.x - left, frameRect.y - top, frameRect.width + left + right,
			frameRect.height + top + bottom};
	}

	void TalkFrame::Draw(GenericBatch& batch, float shiftY, bool below) const
	{
		const float alpha = Opacity();
		if (alpha <= 0.0f)
			return;
		const Color32 colour = Color4{1.0f, 1.0f, 1.0f, alpha}.ToPremultipliedColor32();
		if (frame)
		{
			// Shifting a copy leaves the stored rectangles unshifted.
			Frame shifted = *frame;
			shifted.rect = {frameRect.x, frameRect.y + shiftY, frameRect.width, frameRect.height};
			shifted.color = colour;
			shifted.Draw(batch);
		}
		if (!hasTail || !tailTexture.physical)
			return;
		const fpRect inset = style ? style->backgroundInset : fpRect{};
		const float offset = style ? style->pointerOffset : 0.0f;
		const float w = tailTexture.region.width;
		// Centred on the target, never past the frame's ends.
		const float x = std::clamp(tailTarget.x, frameRect.x, frameRect.x + frameRect.width) - w * 0.5f;
		// Below its anchor the bubble's tail points up: mirrored about its
		// own top edge, which then lies at the tail's tip.
		const float y = below ? contentRect.y - inset.y - offset : contentRect.y + contentRect.height + inset.height + offset;
		batch.DrawTexture(tailTexture, {x, y + shiftY}, colour, colour, 0.0f, {0.0f, 0.0f},
			{1.0f, below ? -1.0f : 1.0f}, 0, 0.0f);
	}
}
