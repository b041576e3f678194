#pragma once

#include "Common/Shared/Event.h"

#include <cstdint>

namespace vek::FileHandler
{
	// Fired by the file handler when a commit of written files has finished,
	// with the commit's id and whether it succeeded; on whichever thread
	// finished it. Listeners keep their connection for as long as they listen.
	inline Event<std::int32_t, bool> FileCommitEvent;
}
