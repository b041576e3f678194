#pragma once

#include "Common/Engine/Overlay/Notification.h"
#include "Common/Shared/Mutex.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vek
{
	// The notice shown while data is written: the saving text until the writer
	// reports, then a quiet end after success or the failure text. The writer
	// may report from any thread; the queue's update applies the report on the
	// main thread. So far it lays out no text and draws nothing: it keeps its
	// two text keys and the outcome, which is what the writers rely on.
	class SaveNotification : public Notification
	{
	public:
		// Outcomes of SetState; any other value names a file commit whose result
		// comes later.
		static constexpr std::int32_t Failed = 0;
		static constexpr std::int32_t Done = 1;

		SaveNotification(std::string textKey, std::string failureKey);

		// Any thread: the outcome to apply at the next update, replacing an
		// earlier pending one. Only the first applied outcome counts.
		void SetState(std::int32_t state);

		void Update(float dt) override;
		fpVector2 GetSize() const override { return fpVector2(); }
		void Draw(fpVector2, DrawContext&) override {}

		const std::string& GetTextKey() const { return textKey_; }
		const std::string& GetFailureKey() const { return failureKey_; }
		// The outcome handed in last and not yet applied, and the applied one.
		std::optional<std::int32_t> GetPendingState() const;
		std::optional<std::int32_t> GetState() const;
		// The key of the text shown now: the failure key once it failed.
		const std::string& GetShownKey() const { return failed_ ? failureKey_ : textKey_; }

	private:
		void Apply(std::int32_t state);

		std::string textKey_;
		std::string failureKey_;
		mutable Mutex lock_;
		std::optional<std::int32_t> pendingState_;
		std::optional<std::int32_t> state_;
		bool failed_ = false;
	};

	using SaveNotificationPtr = std::shared_ptr<SaveNotification>;

	// The notice of a save game ("notification_saving", "notification_saving_failed").
	SaveNotificationPtr MakeSaveNotification();
	// The notice of the settings file ("notification_saving_settings",
	// "notification_saving_settings_failed").
	SaveNotificationPtr MakeSettingsSaveNotification();
}
