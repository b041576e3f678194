/*
 * Checks the text made from a crash and the handler that reports one. The text tests pass
 * FaultInfo values straight to FormatFaultText, so they need no fault. The death tests install the
 * handler in a child process, make it fault through the helpers below or a raised signal, and
 * match its standard error and exit code. The handler is installed on the thread that will fault,
 * because an alternate signal stack belongs to a single thread.
 */
#include "Posix/System/ErrorReporting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <thread>

namespace vek
{
	TEST(ErrorReporting, CrashTextsNameTheCodeTheInstructionAndTheAccess)
	{
		struct Case
		{
			FaultInfo fault;
			const char* expected;
		};
		// Addresses are padded to at least eight hexadecimal digits, so 16 becomes 0x00000010. The
		// second sentence needs both a known access and a code that has one: the division with a
		// Read access still gets the first sentence alone.
		const Case cases[] = {
			{{ExceptionAccessViolation, 0x00401A2C, FaultAccess::Read, 16},
				"Unhandled exception 0xC0000005 at 0x00401A2C. Access violation trying to read from 0x00000010."},
			{{ExceptionAccessViolation, 0x00401A2C, FaultAccess::Write, 0},
				"Unhandled exception 0xC0000005 at 0x00401A2C. Access violation trying to write to 0x00000000."},
			{{ExceptionAccessViolation, 0x0000BEEF, FaultAccess::Execute, 0xBEEF},
				"Unhandled exception 0xC0000005 at 0x0000BEEF. Access violation trying to jump to 0x0000BEEF."},
			{{ExceptionInPageError, 0x00401A2C, FaultAccess::Read, 0x2000},
				"Unhandled exception 0xC0000006 at 0x00401A2C. Access violation trying to read from 0x00002000."},
			// No access known, or a fault that has none: the first sentence alone,
			// with its trailing space.
			{{ExceptionIntegerDivideByZero, 0x00401A2C, FaultAccess::Unknown, 0},
				"Unhandled exception 0xC0000094 at 0x00401A2C. "},
			{{ExceptionAccessViolation, 0x00401A2C, FaultAccess::Unknown, 0},
				"Unhandled exception 0xC0000005 at 0x00401A2C. "},
			{{ExceptionIntegerDivideByZero, 0x00401A2C, FaultAccess::Read, 16},
				"Unhandled exception 0xC0000094 at 0x00401A2C. "},
			// A 64-bit address keeps every digit.
			{{ExceptionAccessViolation, 0x7FFF12345678, FaultAccess::Read, 0x10000000A},
				"Unhandled exception 0xC0000005 at 0x7FFF12345678. Access violation trying to read from 0x10000000A."},
		};
		for (const Case& c : cases)
			EXPECT_EQ(FormatFaultText(c.fault), c.expected);
	}

	TEST(ErrorReporting, CrashTextIsCutToTheBufferAndTerminated)
	{
		char buffer[11];
		const FaultInfo fault{ExceptionAccessViolation, 0x1000, FaultAccess::Read, 16};
		// Eleven bytes hold ten characters and the terminator. The result is the number of
		// characters stored, not the length of the full text.
		EXPECT_EQ(FormatFaultText(fault, buffer, sizeof buffer), 10u);
		EXPECT_STREQ(buffer, "Unhandled ");
		// With size 0 there is no room even for the terminator.
		EXPECT_EQ(FormatFaultText(fault, buffer, 0), 0u);
	}

	TEST(ErrorReporting, MessageBoxGoesToStandardErrorUntilReplaced)
	{
		testing::internal::CaptureStderr();
		ShowMessageBox("Title", "Something broke.");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: Something broke.\n");

		// Static, so the lambda can use it without a capture.
		static std::string shown;
		SetMessageBoxFunction([](const std::string& title, const std::string& message) { shown = title + "|" + message; });
		testing::internal::CaptureStderr();
		ShowMessageBox("Title", "Boxed.");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		EXPECT_EQ(shown, "Title|Boxed.");
		// Takes the replacement out again so that it does not outlive this test.
		SetMessageBoxFunction(nullptr);
	}

	TEST(ErrorReporting, NoDebuggerWhenRunByTheTestDriver)
	{
		// Holds only for a run without a debugger.
		EXPECT_FALSE(IsDebuggerAttached());
	}

	namespace
	{
		// Addresses come through a volatile so that the compiler cannot see the
		// fault coming and fold it away.
		volatile std::uintptr_t faultAddress = 0;

		void ReadFrom(std::uintptr_t address)
		{
			faultAddress = address;
			const int value = *reinterpret_cast<volatile int*>(faultAddress);
			(void)value;
		}

		void WriteTo(std::uintptr_t address)
		{
			faultAddress = address;
			*reinterpret_cast<volatile int*>(faultAddress) = 1;
		}

		void JumpTo(std::uintptr_t address)
		{
			faultAddress = address;
			reinterpret_cast<void (*)()>(faultAddress)();
		}

		volatile int divisor = 0;
		// Stored where the optimiser must keep it: a quotient nobody reads
		// would let an optimised build leave the division out.
		volatile int quotient = 0;

		// The sanitizer would otherwise report the division itself before the processor's fault
		// reaches the handler.
		__attribute__((no_sanitize("integer-divide-by-zero"))) int DivideByZero()
		{
			quotient = 100 / divisor;
			return quotient;
		}

		// Deep enough to run off the end of any thread's stack.
		volatile int stopDepth = -1;
		// The depth starts at 0 and grows, so it does not meet the -1 before the stack is used up.
		// As stopDepth is volatile, the compiler cannot conclude that the recursion has no end.
		int Recurse(int depth)
		{
			if (depth == stopDepth)
				return 0;
			// Uses at least 1 KiB a call, so a stack of 8 MiB is gone within about 8000 calls.
			volatile char frame[1024];
			frame[0] = static_cast<char>(depth);
			// Reading the frame after the call keeps this from becoming a tail call, which would
			// run as a loop and use no stack.
			return Recurse(depth + 1) + frame[0];
		}

		constexpr const char* FirstSentence = "Unhandled exception 0x%s at 0x[0-9A-F]{8,}\\. ";
		// The anchors make the pattern cover the whole output, so extra lines fail the test. The
		// rest is a pattern too, and its full stops must be escaped.
		std::string Expected(const char* code, const std::string& rest)
		{
			char first[96];
			std::snprintf(first, sizeof first, FirstSentence, code);
			return std::string("^") + first + rest + "\n$";
		}
	}

	class FaultHandlerDeathTest : public testing::Test
	{
	protected:
		// This style runs the test binary again for the child instead of only forking, which suits
		// tests that involve threads.
		void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
	};

	TEST_F(FaultHandlerDeathTest, RaisedSegmentationFaultWritesTheFirstSentenceAndExitsWithMinusOne)
	{
		// Only the low eight bits of an exit code reach the parent, so -1 arrives as 255.
		EXPECT_EXIT(
			{
				InstallFaultHandler();
				std::raise(SIGSEGV);
			},
			testing::ExitedWithCode(255), Expected("C0000005", ""));
	}

	TEST_F(FaultHandlerDeathTest, RealAccessFaultsNameTheKindOfAccess)
	{
#if defined(__x86_64__)
		EXPECT_EXIT({ InstallFaultHandler(); ReadFrom(16); }, testing::ExitedWithCode(255),
			Expected("C0000005", "Access violation trying to read from 0x00000010\\."));
		EXPECT_EXIT({ InstallFaultHandler(); WriteTo(32); }, testing::ExitedWithCode(255),
			Expected("C0000005", "Access violation trying to write to 0x00000020\\."));
#endif
		// The instruction address is known here, as it is the target of the jump, so the pattern
		// spells out both addresses.
		EXPECT_EXIT({ InstallFaultHandler(); JumpTo(0x40); }, testing::ExitedWithCode(255),
			"^Unhandled exception 0xC0000005 at 0x00000040\\. Access violation trying to jump to 0x00000040\\.\n$");
	}

	TEST_F(FaultHandlerDeathTest, IntegerDivisionByZeroWritesTheFirstSentenceOnly)
	{
		EXPECT_EXIT({ InstallFaultHandler(); DivideByZero(); }, testing::ExitedWithCode(255),
			Expected("C0000094", ""));
	}

#if defined(__x86_64__)
	TEST_F(FaultHandlerDeathTest, WorkerThreadFaultsAreReportedToo)
	{
		EXPECT_EXIT(
			{
				InstallFaultHandler();
				std::thread worker([] {
					InstallFaultHandler();
					// 48 is the 0x00000030 in the expected text.
					WriteTo(48);
				});
				worker.join();
			},
			testing::ExitedWithCode(255), Expected("C0000005", "Access violation trying to write to 0x00000030\\."));
	}

	TEST_F(FaultHandlerDeathTest, StackOverflowIsReportedFromTheAlternateStack)
	{
		EXPECT_EXIT(
			{
				std::thread worker([] {
					// With its own stack used up, the thread can run the handler only on the
					// alternate one set up here.
					InstallFaultHandler();
					Recurse(0);
				});
				worker.join();
			},
			testing::ExitedWithCode(255), Expected("C0000005", "Access violation trying to write to 0x[0-9A-F]{8,}\\."));
	}
#endif
}
