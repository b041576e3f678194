/*
 * Queues notifications posted from other threads and shows them as a column in their view. Push
 * only appends to a locked pending list; Update, on the main thread, moves that list into the
 * active one, then animates, ages and drops items. Draw and Shown share Place, so the rectangles
 * reported are the ones drawn. The active list has no lock, which is why only the main thread may
 * call Update, Draw, Shown and Shutdown.
 */
#include "Common/Engine/Overlay/Notifications.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Overlay/Notification.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Mutex.h"

#include <vector>

namespace vek
{
	bool Notifications::HideSwitch = false;

	namespace
	{
		struct Queue
		{
			Mutex lock;
			// Guarded by lock.
			std::vector<std::shared_ptr<Notification>> pending;
			// Main thread only, in the order of posting.
			std::vector<std::shared_ptr<Notification>> active;
			// Null before Initialize and after Shutdown; not owned, so the object must outlive the
			// time between them.
			const SystemComponents* components = nullptr;
		};

		// Made on first use from any thread (a function-local static is built
		// once, safely), so a post during start-up finds it.
		Queue& GetQueue()
		{
			static Queue queue;
			return queue;
		}
	}

	void Notifications::Initialize(const SystemComponents& components)
	{
		GetQueue().components = &components;
		const DebugSwitchKey key(DebugSwitchKey::Toggle, SwitchName, SwitchGroup);
		static_cast<void>(key);
	}

	const SystemComponents* Notifications::GetSystemComponents()
	{
		return GetQueue().components;
	}

	// The pointer must not be null, as Update dereferences each item unchecked.
	void Notifications::Push(std::shared_ptr<Notification> notification)
	{
		Queue& queue = GetQueue();
		Mutex::ScopedLock hold(queue.lock);
		queue.pending.push_back(std::move(notification));
	}

	std::int32_t Notifications::Update(float dt)
	{
		Queue& queue = GetQueue();
		{
			// Held only for the move. A notification that posts from its own Update therefore
			// reaches pending alone, leaving the list being walked untouched, and joins at the
			// next Update.
			Mutex::ScopedLock hold(queue.lock);
			queue.active.insert(queue.active.end(), queue.pending.begin(), queue.pending.end());
			queue.pending.clear();
		}
		std::vector<std::shared_ptr<Notification>>& active = queue.active;
		for (std::size_t i = 0; i < active.size();)
		{
			Notification& notification = *active[i];
			notification.Update(dt);
			if (notification.timed && notification.remainingTime > 0.0f)
				notification.remainingTime -= dt;
			// The time is tested after this step's dt was taken off, so an item with 0.01 s left
			// goes in a step of 0.016 s. Erasing shifts the next item into slot i, so i advances
			// only when the item stays.
			if ((notification.timed && notification.remainingTime <= 0.0f) || notification.IsFinished())
				active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
			else
				++i;
		}
		return static_cast<std::int32_t>(active.size());
	}

	namespace
	{
		// The column of a view's notifications: 80 units right of and below
		// the safe-area corner, oldest on top, 3 units apart. Calls at(item,
		// rect) for each; no allocation, as it runs in every drawn frame.
		template<class At>
		void Place(const fpRect& marginRect, std::int32_t viewIndex, At at)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			const float s = settings != nullptr ? settings->GetFloat("Screen.SafeAreaScale") : 0.0f;
			// Half of the scale goes to each side: a 1000 wide rectangle at x 0 with a scale of
			// 0.1 gives origin.x 50, so the column starts at 130.
			const fpVector2 origin{marginRect.x + marginRect.width * s * 0.5f,
				marginRect.y + marginRect.height * s * 0.5f};
			float penY = origin.y + 80.0f;
			for (const std::shared_ptr<Notification>& notification : GetQueue().active)
			{
				// Items of other views take no room in the column.
				if (notification->viewIndex != viewIndex)
					continue;
				const fpVector2 size = notification->GetSize();
				at(notification, fpRect{origin.x + 80.0f, penY, size.x, size.y});
				// With origin.y 0 and a first item 20 high, the tops are 80 and 103.
				penY += size.y + 3.0f;
			}
		}
	}

	std::vector<Notifications::Placed> Notifications::Shown(const fpRect& marginRect, std::int32_t viewIndex)
	{
		std::vector<Placed> placed;
		Place(marginRect, viewIndex, [&placed](const std::shared_ptr<Notification>& notification, const fpRect& rect) {
			placed.push_back({notification, rect});
		});
		return placed;
	}

	void Notifications::Draw(DrawContext& context)
	{
		Queue& queue = GetQueue();
		if (HideSwitch || queue.active.empty() || context.quadBatch == nullptr)
			return;
		GenericBatch& batch = *context.quadBatch;
		// The notifications draw into this batch without opening it, so all their calls must fall
		// between Begin and End.
		batch.Begin(fpMatrix4::Identity(), 1, nullptr);
		Place(context.GetViewport().marginRect, context.viewIndex,
			[&context](const std::shared_ptr<Notification>& notification, const fpRect& rect) {
				notification->Draw(fpVector2{rect.x, rect.y}, context);
			});
		batch.End();
	}

	void Notifications::Shutdown()
	{
		Queue& queue = GetQueue();
		std::vector<std::shared_ptr<Notification>> dropped;
		{
			Mutex::ScopedLock hold(queue.lock);
			dropped.swap(queue.pending);
		}
		// Destroyed outside the lock: a notification's destructor may post.
		dropped.clear();
		queue.active.clear();
		queue.components = nullptr;
	}
}
