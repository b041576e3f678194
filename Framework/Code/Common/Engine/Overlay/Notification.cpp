/*
 * Gives notifications their timer, fade and text drawing. The remaining time is only read here;
 * the queue in Notifications counts it down, and the opacity drawn is the fade-in alpha times the
 * fade-out factor.
 */
#include "Common/Engine/Overlay/Notification.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Shared/Color.h"

#include <algorithm>

namespace vek
{
	void Notification::Update(float /*dt*/) {}

	void Notification::StartTimer(float seconds)
	{
		if (timed)
			return;
		timed = true;
		// Added to the initial 0.8, so 3 seconds give 3.8: three fully visible, then the fade.
		remainingTime += seconds;
	}

	FontLayoutNotification::FontLayoutNotification(FontLayoutPtr textLayout, float displayTime)
		: layout(std::move(textLayout))
	{
		StartTimer(displayTime);
	}

	FontLayoutNotification::~FontLayoutNotification() = default;

	void FontLayoutNotification::Update(float dt)
	{
		alpha = std::min(alpha + dt * 10.0f, 1.0f);
	}

	fpVector2 FontLayoutNotification::GetSize() const
	{
		return fpVector2{layout->bounds.width, layout->bounds.height};
	}

	float FontLayoutNotification::GetFadeFactor() const
	{
		// Also keeps the division below from dividing by zero.
		if (fadeTime <= 0.0f)
			return 1.0f;
		if (fadeCurve < 0 || fadeCurve >= MathTools::InterpolationMethodCount)
			return 0.0f;
		// With 0.2 s left of a 0.8 s fade, t is 0.25; earlier it is held at 1.
		const float t = std::clamp(remainingTime / fadeTime, 0.0f, 1.0f);
		return MathTools::Interpolate(fadeCurve, t);
	}

	void FontLayoutNotification::Draw(fpVector2 position, DrawContext& context)
	{
		if (context.quadBatch == nullptr)
			return;
		fpMatrix4 transform = fpMatrix4::Identity();
		float* e = transform.Data();
		// Subtracting the bounds' origin puts the box, not the layout's own origin, at position.
		e[12] = position.x - layout->bounds.x;
		e[13] = position.y - layout->bounds.y;
		const Color32 colour = Color4{1.0f, 1.0f, 1.0f, alpha * GetFadeFactor()}.ToPremultipliedColor32();
		FontLayout::Draw(*layout, *context.quadBatch, colour, transform);
	}
}
