#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	struct DrawContext;

	// A short message drawn over everything near the top-left corner of a view
	// (Notifications). Posted from any thread; once posted it is updated,
	// aged and drawn by the main thread only. A poster that goes on changing
	// a shown notification from another thread guards that state itself.
	class Notification
	{
	public:
		Notification() = default;
		virtual ~Notification() = default;
		Notification(const Notification&) = delete;
		Notification& operator=(const Notification&) = delete;

		// Per-step animation; nothing here.
		virtual void Update(float dt);
		// The size of what Draw draws.
		virtual fpVector2 GetSize() const = 0;
		// Draws with the top-left corner at position into the context's quad batch.
		virtual void Draw(fpVector2 position, DrawContext& context) = 0;
		// True drops the notification at the next queue update.
		virtual bool IsFinished() const { return false; }

		// Starts the display timer with that many more seconds; nothing once it
		// runs. As remainingTime starts equal to fadeTime, the notification
		// stays fully visible for the seconds, then fades out over fadeTime.
		void StartTimer(float seconds);

		// While false the notification is never dropped for its time.
		bool timed = false;
		float remainingTime = 0.8f;
		// The fade-out at the end of remainingTime; 0 or less: none.
		float fadeTime = 0.8f;
		MathTools::InterpolationMethodEnum fadeCurve = MathTools::Linear;
		// The view that shows it.
		std::int32_t viewIndex = 0;
	};

	// A laid-out text as a notification, fading in over 0.1 s and out at the
	// end of its timer.
	class FontLayoutNotification : public Notification
	{
	public:
		// Holds the layout (never empty) and starts the timer with the seconds.
		FontLayoutNotification(FontLayoutPtr layout, float displayTime);
		~FontLayoutNotification() override;

		void Update(float dt) override;
		// The size of the layout's text bounds.
		fpVector2 GetSize() const override;
		// The text's bounding box begins at the position, in white at the
		// fade-in alpha times the fade-out factor (a curve outside the known
		// ones gives 0).
		void Draw(fpVector2 position, DrawContext& context) override;
		// The fade-out factor at the current remaining time.
		float GetFadeFactor() const;

		FontLayoutPtr layout;
		// Fade-in opacity, 0 to 1.
		float alpha = 0.0f;
	};
}
