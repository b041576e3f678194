#pragma once

#include "Common/Shared/Log.h"

#include <cstdint>

namespace vek::fuzz
{
	// Installs, once, a log without sinks: rejected and damaged inputs log
	// errors, and the fuzzer should not spend its time writing them out.
	inline void InstallQuietLog()
	{
		static LogHandler* log = [] {
			auto* handler = new LogHandler([] { return std::uint64_t(0); }, false);
			LogHandler::SetInstance(handler);
			return handler;
		}();
		(void)log;
	}
}
