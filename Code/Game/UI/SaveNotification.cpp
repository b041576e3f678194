#include "Game/UI/SaveNotification.h"

#include <utility>

namespace vek
{
	SaveNotification::SaveNotification(std::string textKey, std::string failureKey)
		: textKey_(std::move(textKey)), failureKey_(std::move(failureKey))
	{
		timed = false;
		remainingTime = 0.8f;
		fadeTime = 0.8f;
		fadeCurve = MathTools::Linear;
	}

	void SaveNotification::SetState(std::int32_t state)
	{
		Mutex::ScopedLock hold(lock_);
		pendingState_ = state;
	}

	void SaveNotification::Update(float)
	{
		Mutex::ScopedLock hold(lock_);
		if (state_ || !pendingState_)
			return;
		const std::int32_t state = *pendingState_;
		pendingState_.reset();
		Apply(state);
	}

	std::optional<std::int32_t> SaveNotification::GetPendingState() const
	{
		Mutex::ScopedLock hold(lock_);
		return pendingState_;
	}

	std::optional<std::int32_t> SaveNotification::GetState() const
	{
		Mutex::ScopedLock hold(lock_);
		return state_;
	}

	void SaveNotification::Apply(std::int32_t state)
	{
		state_ = state;
		if (state == Failed)
		{
			// The failure text stays 4.5 s, then fades over the usual time.
			failed_ = true;
			timed = false;
			remainingTime = 0.8f;
			fadeTime = 0.8f;
			StartTimer(4.5f);
		}
		else if (state == Done && !timed)
			StartTimer(1.7f);
	}

	SaveNotificationPtr MakeSaveNotification()
	{
		return std::make_shared<SaveNotification>("notification_saving", "notification_saving_failed");
	}

	SaveNotificationPtr MakeSettingsSaveNotification()
	{
		return std::make_shared<SaveNotification>("notification_saving_settings", "notification_saving_settings_failed");
	}
}
