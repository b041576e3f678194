/*
 * Turns a span's text into its enum value by searching a small constant table in order, one row
 * per accepted spelling.
 */
#include "Common/Definitions/AchievementCounterTrackSpanHelper.h"

#include "Common/Shared/Log.h"

#include <cstring>

namespace vek
{
	AchievementCounterTrackSpan ParseAchievementCounterTrackSpan(const char* text)
	{
		struct Name
		{
			const char* text;
			AchievementCounterTrackSpan span;
		};
		static constexpr Name names[] = {
			{"global", AchievementCounterTrackSpan::Global},
			{"profile", AchievementCounterTrackSpan::Profile},
			{"encounter", AchievementCounterTrackSpan::Encounter},
			{"character", AchievementCounterTrackSpan::Character},
			{"attack", AchievementCounterTrackSpan::Attack},
		};
		// strcmp may not be given null, so null skips the search. "Global" with a capital matches
		// no row and also ends as Profile.
		if (text != nullptr)
			for (const Name& name : names)
				if (std::strcmp(text, name.text) == 0)
					return name.span;
		VEK_LOG_WARNING("Invalid AchievementCounter TrackSpan: " << (text != nullptr ? text : ""));
		return AchievementCounterTrackSpan::Profile;
	}
}
