#pragma once

#include "Common/Shared/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class Notification;
	class SystemComponents;
	struct DrawContext;

	// The program's one notification queue. Any thread posts; the main thread
	// moves the posted notifications into the shown list at each update, lets
	// them animate, ages their timers, draws them as a left-aligned column 80
	// units right of and below the safe-area corner of each view (oldest on
	// top, 3 units apart) and drops them when their time is up.
	//
	// The queue's lock is held only to append a posted notification and to
	// move the posted ones; updates, drawing and removals run outside it.
	namespace Notifications
	{
		// The debug switch that hides the column, declared by Initialize.
		// Nothing here sets it.
		inline constexpr const char* SwitchGroup = "game debug";
		inline constexpr const char* SwitchName = "hideNotifications";
		extern bool HideSwitch;

		// Records the system's components, from which notification classes take
		// their fonts. Once at start-up; they must outlive the queue's use.
		void Initialize(const SystemComponents& components);
		// What Initialize recorded, or null before it.
		const SystemComponents* GetSystemComponents();

		// Any thread. No limit and no check for duplicates: a notification
		// pushed twice is shown twice.
		void Push(std::shared_ptr<Notification> notification);
		// Main thread, once per update step of dt seconds. Returns how many
		// notifications are shown after the step.
		std::int32_t Update(float dt);
		// Main thread, once per drawn view, as the last drawing of the frame;
		// draws the notifications of the context's view. Nothing at all (the
		// batch is not even begun) while hidden or with none shown.
		void Draw(DrawContext& context);

		// A shown notification and the canvas rectangle Draw gives it.
		struct Placed
		{
			std::shared_ptr<Notification> notification;
			fpRect rect;
		};
		// Main thread: the notifications of a view after the last update, in
		// the column Draw lays out inside the view's margin rectangle, oldest
		// first; what a look at the screen expects where. Hidden ones too.
		std::vector<Placed> Shown(const fpRect& marginRect, std::int32_t viewIndex);
		// Main thread, at system shutdown, before the components go: drops the
		// posted and the shown notifications and forgets the components. What
		// a notice holds (its text layouts come from the object pools) must be
		// freed before the shutdown's check that the pools are empty, and a
		// notice still waiting for its save at exit would otherwise live until
		// the process ends. A later post is shown as before.
		void Shutdown();
	}
}
