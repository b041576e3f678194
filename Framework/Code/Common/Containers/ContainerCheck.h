#pragma once

#include <cstdio>
#include <cstdlib>

// The containers' own consistency checks. A failed check is a programming error
// that would otherwise corrupt the table quietly, so it prints the condition and
// stops at once. Debug builds only: release builds keep the probes lean.
#ifndef NDEBUG
#define VEK_CONTAINER_CHECKS 1
#define VEK_CONTAINER_CHECK(condition, text)                                     \
	do                                                                           \
	{                                                                            \
		if (!(condition))                                                        \
			::vek::detail::ContainerCheckFailed(text, __FILE__, __LINE__);       \
	} while (false)
#else
#define VEK_CONTAINER_CHECKS 0
#define VEK_CONTAINER_CHECK(condition, text) ((void)0)
#endif

namespace vek::detail
{
	[[noreturn]] inline void ContainerCheckFailed(const char* text, const char* file, int line)
	{
		std::fprintf(stderr, "Check failed: %s (%s:%d)\n", text, file, line);
		std::fflush(stderr);
		std::abort();
	}
}
