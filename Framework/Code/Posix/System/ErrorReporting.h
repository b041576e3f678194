#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

// What the user is told when the program breaks: the crash text of a hardware
// fault, the handler that writes it, and the error box.
//
// A fault here is a signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL). The crash texts keep
// the exception codes and sentences the program has always reported, so a crash
// report reads the same whatever machine it came from. Unlike an exception, a
// signal cannot be unwound into the top level's error path, so the handler
// writes the text to standard error itself and ends the process with exit code
// -1 (255), the code the top level gives any start-up error.
namespace vek
{
	// The exception codes the crash text names.
	inline constexpr std::uint32_t ExceptionAccessViolation = 0xC0000005;
	inline constexpr std::uint32_t ExceptionInPageError = 0xC0000006;
	inline constexpr std::uint32_t ExceptionIllegalInstruction = 0xC000001D;
	inline constexpr std::uint32_t ExceptionFloatDivideByZero = 0xC000008E;
	inline constexpr std::uint32_t ExceptionFloatInexactResult = 0xC000008F;
	inline constexpr std::uint32_t ExceptionFloatInvalidOperation = 0xC0000090;
	inline constexpr std::uint32_t ExceptionFloatOverflow = 0xC0000091;
	inline constexpr std::uint32_t ExceptionFloatUnderflow = 0xC0000093;
	inline constexpr std::uint32_t ExceptionIntegerDivideByZero = 0xC0000094;
	inline constexpr std::uint32_t ExceptionIntegerOverflow = 0xC0000095;

	// The kind of memory access that faulted, with the values the crash text
	// has always used.
	enum class FaultAccess : std::uint32_t
	{
		Read = 0,
		Write = 1,
		Execute = 8,
		Unknown = 0xFFFFFFFF,
	};

	struct FaultInfo
	{
		std::uint32_t code = 0;
		std::uintptr_t instructionAddress = 0;
		// Only access violations and in-page errors carry an access.
		FaultAccess access = FaultAccess::Unknown;
		std::uintptr_t accessAddress = 0;
	};

	// "Unhandled exception 0x<code> at 0x<instruction>. " (ending in a space),
	// followed for an access violation or in-page error with a known access by
	// "Access violation trying to read from 0x<address>." (or "write to",
	// "jump to"). Numbers are upper-case hexadecimal with at least eight digits;
	// a 64-bit address keeps all of its digits rather than being cut.
	//
	// Writes into buffer, cut to fit and always NUL-terminated (size > 0), and
	// returns the length. Touches nothing but its arguments, so a signal handler
	// may call it.
	std::size_t FormatFaultText(const FaultInfo& fault, char* buffer, std::size_t size);
	std::string FormatFaultText(const FaultInfo& fault);

	// The fault described by a signal's information and its machine context (the
	// third argument of an SA_SIGINFO handler; may be null). A signal sent by
	// kill or raise carries no access.
	FaultInfo DescribeSignal(int signal, const siginfo_t& info, const void* context);

	// Installs the fault handler for the process (once, whichever thread asks
	// first) and an alternate signal stack for the calling thread, so that even a
	// stack overflow is reported. Each thread that should report its faults calls
	// it; the stack is released when the thread ends. Keeps an alternate stack
	// that the thread already has.
	void InstallFaultHandler();

	// True when a tracer (a debugger) is attached to the process; the start-up
	// then leaves faults to it.
	bool IsDebuggerAttached();

	// The error box: by default the title and the message go to standard error.
	// A layer that can show a real window (the desktop, once its video system is
	// up) replaces it; null restores the default. Not called from signal handlers.
	using MessageBoxFunction = void (*)(const std::string& title, const std::string& message);
	void SetMessageBoxFunction(MessageBoxFunction function);
	void ShowMessageBox(const std::string& title, const std::string& message);
}
