/*
 * Turns a slot's saved play time into clock text; 3725.9 seconds drop the fraction and print as
 * 01:02:05.
 */
#include "Game/SaveSlots/SaveSlotSummary.h"

#include "Common/Shared/Format.h"

namespace vek
{
	std::string SaveSlotSummary::GetPlayTimeText() const { return FormatPlayTime(header.playTime); }

	std::string FormatPlayTime(double seconds)
	{
		const auto s = static_cast<std::int32_t>(seconds);
		return Format("%02d:%02d:%02d") % (s / 3600) % ((s / 60) % 60) % (s % 60);
	}
}
