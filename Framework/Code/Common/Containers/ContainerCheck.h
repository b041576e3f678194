#pragma once

#include <bit>
#include <cstdint>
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

// VEK_VALIDATE builds (the sanitizer build of the test command) run a whole
// structure's CheckConsistency after its changes, as the randomised tests do,
// so that a broken invariant stops the program where it is broken instead of
// where it is first met. CheckConsistency is the one name of these checks.
// A structure of more than a hundred entries is checked on a share of its
// changes only (see ConsistencyCheckDue): a full check after each would
// make filling it quadratic.
#ifdef VEK_VALIDATE
#define VEK_CHECK_CONSISTENCY(object)                                            \
	do                                                                           \
	{                                                                            \
		if (::vek::detail::ConsistencyCheckDue(object) && !(object).CheckConsistency()) \
			::vek::detail::ContainerCheckFailed(#object ".CheckConsistency()",  \
				__FILE__, __LINE__);                                             \
	} while (false)
#else
#define VEK_CHECK_CONSISTENCY(object) ((void)0)
#endif

namespace vek::detail
{
	[[noreturn]] inline void ContainerCheckFailed(const char* text, const char* file, int line)
	{
		std::fprintf(stderr, "Check failed: %s (%s:%d)\n", text, file, line);
		std::fflush(stderr);
		std::abort();
	}

	// Every change of a structure of fewer than 128 entries; above, the changes
	// that leave a size divisible by a 64th of it (rounded down to a power of
	// two), so that checking costs the same share of the work at every size. The
	// size is size(), or the file count of a directory; a structure with neither
	// is checked after every change.
	template<class Structure>
	bool ConsistencyCheckDue(const Structure& structure)
	{
		uint64_t size = 0;
		if constexpr (requires { structure.size(); })
			size = structure.size();
		else if constexpr (requires { structure.GetFileCount(); })
			size = structure.GetFileCount();
		return size < 128 || size % (std::bit_floor(size) / 64) == 0;
	}
}
