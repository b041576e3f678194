#include "Game/UI/SaveNotification.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/System/SystemComponents.h"
#include "Posix/Engine/FileCommitEvent.h"

#include <algorithm>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr const char* FontName = "header_drop";
		constexpr fpRect LayoutBox{0.0f, 0.0f, 900.0f, 1000.0f};
		// Top left, and the alignment of the line within the box.
		constexpr std::int32_t LayoutAlignment = 8;
		constexpr std::int32_t LayoutAlignMode = 1;

		// The key's line of the current language on one line; without fonts
		// (tools, tests) an empty layout, which the queue shows as nothing.
		FontLayoutPtr LayoutLine(const std::string& key)
		{
			std::string text = key;
			if (const LocalizationHandler* localization = LocalizationHandler::Instance())
				text = localization->GetString(key.c_str());
			FontLayoutPtr layout;
			const SystemComponents* system = Notifications::GetSystemComponents();
			if (const Font* font = system && system->fonts ? system->fonts->GetFont(FontName) : nullptr)
			{
				TextureHandler* textures = system->assetHandler
					? dynamic_cast<TextureHandler*>(system->assetHandler->GetTextureCache())
					: nullptr;
				FontLayout::LayoutSingleLine(
					textures, *font, layout, text, LayoutBox, LayoutAlignment, LayoutAlignMode, nullptr, nullptr);
			}
			if (!layout)
				layout.reset(new FontLayout);
			return layout;
		}

		void RestartUntimed(Notification& notice)
		{
			notice.timed = false;
			notice.remainingTime = 0.8f;
			notice.fadeTime = 0.8f;
			notice.fadeCurve = MathTools::Linear;
		}
	}

	SaveNotification::SaveNotification(std::string textKey, std::string failureKey)
		: FontLayoutNotification(LayoutLine(textKey), 0.0f), textKey_(std::move(textKey)),
		  failureKey_(std::move(failureKey))
	{
		// The text stays until the writer reports.
		RestartUntimed(*this);
		alpha = 0.0f;
	}

	SaveNotification::~SaveNotification() = default;

	std::shared_ptr<SaveNotification> SaveNotification::Create(std::string textKey, std::string failureKey)
	{
		auto notice = std::make_shared<SaveNotification>(std::move(textKey), std::move(failureKey));
		FileHandler::FileCommitEvent.Connect(notice, &SaveNotification::OnCommitFinished);
		return notice;
	}

	void SaveNotification::SetState(std::int32_t state)
	{
		Mutex::ScopedLock hold(lock_);
		pendingState_ = state;
	}

	void SaveNotification::OnCommitFinished(std::int32_t commitId, bool success)
	{
		// Kept for the next update even when the state names the commit
		// already: the event may fire on the writer's thread, and only the
		// main thread changes what the queue reads.
		Mutex::ScopedLock hold(lock_);
		results_.push_back({commitId, success});
	}

	void SaveNotification::Update(float dt)
	{
		{
			Mutex::ScopedLock hold(lock_);
			if (!state_ && pendingState_)
			{
				const std::int32_t state = *pendingState_;
				pendingState_.reset();
				Apply(state);
			}
			else if (state_ && *state_ != Failed && *state_ != Done)
			{
				// Results that came in since, for the commit the state names.
				std::vector<CommitResult> results = std::move(results_);
				results_.clear();
				for (const CommitResult& result : results)
				{
					if (result.commitId == *state_)
						HandleResult(result.success);
					else
						results_.push_back(result);
				}
			}
		}
		FontLayoutNotification::Update(dt);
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
			ShowFailure();
		else if (state == Done)
			StartTimer(1.7f);
		else
		{
			std::vector<CommitResult> kept;
			for (const CommitResult& result : results_)
			{
				if (result.commitId == state)
					HandleResult(result.success);
				else
					kept.push_back(result);
			}
			results_ = std::move(kept);
		}
	}

	void SaveNotification::HandleResult(bool success)
	{
		if (success)
		{
			StartTimer(0.5f);
			return;
		}
		VEK_LOG_ERROR("Failed to commit files!");
		ShowFailure();
	}

	void SaveNotification::ShowFailure()
	{
		failed_ = true;
		layout = LayoutLine(failureKey_);
		// The failure text stays 4.5 s, then fades over the usual time.
		RestartUntimed(*this);
		StartTimer(4.5f);
	}

	SaveNotificationPtr MakeSaveNotification()
	{
		return SaveNotification::Create("notification_saving", "notification_saving_failed");
	}

	SaveNotificationPtr MakeSettingsSaveNotification()
	{
		return SaveNotification::Create("notification_saving_settings", "notification_saving_settings_failed");
	}
}
