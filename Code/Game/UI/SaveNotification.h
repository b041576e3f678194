#pragma once

#include "Common/Engine/Overlay/Notification.h"
#include "Common/Shared/Mutex.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	// The notice shown while data is written: the saving text in the font
	// "header_drop" until the writer reports, then a quiet end after success
	// or the failure text for a few seconds. The writer may report from any
	// thread, and so may the file handler's commit event; the queue's update
	// applies both on the main thread, so that what the queue reads and
	// draws is only ever changed there.
	class SaveNotification : public FontLayoutNotification
	{
	public:
		// Outcomes of SetState; any other value names a file commit whose result
		// comes later through the file handler's commit event.
		static constexpr std::int32_t Failed = 0;
		static constexpr std::int32_t Done = 1;

		// A notice listening to the file handler's commit event. The event holds
		// it for the length of each call, so that a result arriving on another
		// thread never meets a notice the queue is dropping.
		static std::shared_ptr<SaveNotification> Create(std::string textKey, std::string failureKey);

		// A notice that hears no commit results; Create is the one to use.
		SaveNotification(std::string textKey, std::string failureKey);
		~SaveNotification() override;

		// Any thread: the outcome to apply at the next update, replacing an
		// earlier pending one. Only the first applied outcome counts.
		void SetState(std::int32_t state);
		// Any thread: the result of a file commit. Kept until the state names
		// the commit; results of other commits stay unused.
		void OnCommitFinished(std::int32_t commitId, bool success);

		// Applies the pending state and the results of its commit, then fades in.
		void Update(float dt) override;

		const std::string& GetTextKey() const { return textKey_; }
		const std::string& GetFailureKey() const { return failureKey_; }
		// The outcome handed in last and not yet applied, and the applied one.
		std::optional<std::int32_t> GetPendingState() const;
		std::optional<std::int32_t> GetState() const;
		// The key of the text shown now: the failure key once it failed.
		const std::string& GetShownKey() const { return failed_ ? failureKey_ : textKey_; }

	private:
		struct CommitResult
		{
			std::int32_t commitId = 0;
			bool success = false;
		};

		void Apply(std::int32_t state);
		void HandleResult(bool success);
		void ShowFailure();

		std::optional<std::int32_t> state_;
		std::optional<std::int32_t> pendingState_;
		// Guards the pending state, the state and the results.
		mutable Mutex lock_;
		std::string textKey_;
		std::string failureKey_;
		std::vector<CommitResult> results_;
		bool failed_ = false;
	};

	using SaveNotificationPtr = std::shared_ptr<SaveNotification>;

	// The notice of a save game ("notification_saving", "notification_saving_failed").
	SaveNotificationPtr MakeSaveNotification();
	// The notice of the settings file ("notification_saving_settings",
	// "notification_saving_settings_failed").
	SaveNotificationPtr MakeSettingsSaveNotification();

	// Gives a write's notice exactly one outcome: the one the writer reports,
	// or Failed when the writer leaves without one (an early return or a
	// throw), so that no notice says "saving" for good. A null notice is
	// allowed and left alone.
	class SaveNotificationGuard
	{
	public:
		explicit SaveNotificationGuard(SaveNotificationPtr notice) : notice_(std::move(notice)) {}
		~SaveNotificationGuard()
		{
			if (notice_ && !reported_)
				notice_->SetState(SaveNotification::Failed);
		}
		SaveNotificationGuard(const SaveNotificationGuard&) = delete;
		SaveNotificationGuard& operator=(const SaveNotificationGuard&) = delete;

		// The outcome; later calls change nothing.
		void Report(std::int32_t state)
		{
			if (reported_)
				return;
			reported_ = true;
			if (notice_)
				notice_->SetState(state);
		}

	private:
		SaveNotificationPtr notice_;
		bool reported_ = false;
	};
}
