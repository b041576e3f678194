/*
 * Turns a fault signal into one line of crash text on standard error and ends the process, and
 * separately shows error messages through a replaceable function. InstallFaultHandler registers
 * the handler once for the process and gives the calling thread its own alternate stack. When a
 * fault arrives, DescribeSignal fills a FaultInfo from the signal information and the saved
 * registers, FormatFaultText puts it into a stack buffer, and WriteAll sends that buffer. The
 * message box path shares nothing with this; its one piece of state is an atomic function pointer.
 */
#include "Posix/System/ErrorReporting.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace vek
{
	namespace
	{
		// Appends into a fixed buffer, dropping what does not fit and keeping room
		// for the terminating NUL.
		class TextBuffer
		{
		public:
			// end_ is the last byte of the buffer, kept for the NUL, so size must be at least 1;
			// FormatFaultText returns before this for 0.
			TextBuffer(char* buffer, std::size_t size) : begin_(buffer), out_(buffer), end_(buffer + size - 1) {}

			void Append(const char* text)
			{
				while (*text != '\0' && out_ < end_)
					*out_++ = *text++;
			}

			// Upper-case hexadecimal with at least eight digits.
			void AppendHex(std::uint64_t value)
			{
				// Sixteen digits hold any 64-bit value at four bits each. They come out lowest
				// first and are copied backwards: 0x1A leaves 'A', '1', gets six zeros in front
				// and reads "0000001A". The do loop gives zero one digit too.
				char digits[16];
				int count = 0;
				do
				{
					digits[count++] = "0123456789ABCDEF"[value & 0xF];
					value >>= 4;
				} while (value != 0);
				for (int pad = count; pad < 8 && out_ < end_; ++pad)
					*out_++ = '0';
				while (count > 0 && out_ < end_)
					*out_++ = digits[--count];
			}

			std::size_t Finish()
			{
				*out_ = '\0';
				return static_cast<std::size_t>(out_ - begin_);
			}

		private:
			char* begin_;
			char* out_;
			char* end_;
		};

		void WriteAll(int fd, const char* data, std::size_t size)
		{
			while (size > 0)
			{
				// One call may take only part of the data, so the loop goes on from where it
				// stopped. An interrupted call is repeated; after another error there is nowhere
				// left to report to, so the rest is dropped.
				const ssize_t written = ::write(fd, data, size);
				if (written < 0)
				{
					if (errno == EINTR)
						continue;
					return;
				}
				data += written;
				size -= static_cast<std::size_t>(written);
			}
		}

		// The detail code matters only for SIGFPE, where it tells the arithmetic faults apart. A
		// signal outside the four gives 0.
		std::uint32_t CodeOfSignal(int signal, int code)
		{
			switch (signal)
			{
			case SIGSEGV:
				return ExceptionAccessViolation;
			case SIGBUS:
				return ExceptionInPageError;
			case SIGILL:
				return ExceptionIllegalInstruction;
			case SIGFPE:
				switch (code)
				{
				case FPE_INTOVF: return ExceptionIntegerOverflow;
				case FPE_FLTDIV: return ExceptionFloatDivideByZero;
				case FPE_FLTOVF: return ExceptionFloatOverflow;
				case FPE_FLTUND: return ExceptionFloatUnderflow;
				case FPE_FLTRES: return ExceptionFloatInexactResult;
				case FPE_FLTINV: return ExceptionFloatInvalidOperation;
				// Integer division is the one arithmetic trap our code can hit
				// (floating-point traps stay masked), so a sent SIGFPE reads as it.
				default: return ExceptionIntegerDivideByZero;
				}
			default:
				return 0;
			}
		}

		extern "C" void HandleFaultSignal(int signal, siginfo_t* info, void* context)
		{
			// Only async-signal-safe calls from here on: no allocation, no stdio.
			char text[256];
			// The formatter gets one byte less than the buffer, so its length is at most 254 and
			// the newline still fits. The newline overwrites the NUL, which WriteAll does not need
			// because it goes by length.
			std::size_t length = FormatFaultText(DescribeSignal(signal, *info, context), text, sizeof text - 1);
			text[length++] = '\n';
			WriteAll(STDERR_FILENO, text, length);
			// _exit skips the exit handlers and the stdio flush, which must not run inside a
			// signal handler.
			_exit(255);
		}

		// The calling thread's alternate signal stack, when we made it.
		class AlternateStack
		{
		public:
			~AlternateStack()
			{
				if (memory_ == nullptr)
					return;
				// The stack is switched off before its memory is unmapped, or a later signal on
				// this thread would run on unmapped pages. It is left alone when the thread uses a
				// different one by now.
				stack_t current{};
				if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory_)
				{
					stack_t off{};
					off.ss_flags = SS_DISABLE;
					sigaltstack(&off, nullptr);
				}
				munmap(memory_, size_);
			}

			void Install()
			{
				stack_t current{};
				if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0)
					return;  // already has one (ours, or the sanitizer runtime's)
				// At least 64 KiB, or four times the system's suggested size when that is more:
				// 8192 gives 32768 and stays at 65536, while 20000 gives 80000. sysconf may return
				// -1, which keeps the minimum.
				std::size_t size = 64 * 1024;
				const long wanted = sysconf(_SC_SIGSTKSZ);
				if (wanted > 0 && static_cast<std::size_t>(wanted) * 4 > size)
					size = static_cast<std::size_t>(wanted) * 4;
				// Failure here or in sigaltstack is silent: the handler still runs, but on the
				// thread's normal stack, so a stack overflow there goes unreported.
				void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
				if (memory == MAP_FAILED)
					return;
				stack_t stack{};
				stack.ss_sp = memory;
				stack.ss_size = size;
				if (sigaltstack(&stack, nullptr) != 0)
				{
					munmap(memory, size);
					return;
				}
				// Stored only after the system accepted the stack, so a null memory_ tells the
				// destructor that there is nothing to release.
				memory_ = memory;
				size_ = size;
			}

		private:
			void* memory_ = nullptr;
			std::size_t size_ = 0;
		};

		// Alternate stacks belong to a thread, so each thread has its own object, and its
		// destructor runs when the thread ends.
		thread_local AlternateStack alternateStack;

		std::atomic<MessageBoxFunction> messageBoxFunction{nullptr};

		void WriteMessageToStandardError(const std::string& title, const std::string& message)
		{
			std::string text = title.empty() ? message : title + ": " + message;
			if (text.empty() || text.back() != '\n')
				text += '\n';
			std::fwrite(text.data(), 1, text.size(), stderr);
			std::fflush(stderr);
		}
	}

	std::size_t FormatFaultText(const FaultInfo& fault, char* buffer, std::size_t size)
	{
		if (buffer == nullptr || size == 0)
			return 0;
		TextBuffer text(buffer, size);
		text.Append("Unhandled exception 0x");
		text.AppendHex(fault.code);
		text.Append(" at 0x");
		text.AppendHex(fault.instructionAddress);
		text.Append(". ");
		if (fault.code == ExceptionAccessViolation || fault.code == ExceptionInPageError)
		{
			// Stays null for an unknown access; the text then ends after the instruction address.
			const char* sentence = nullptr;
			switch (fault.access)
			{
			case FaultAccess::Read: sentence = "Access violation trying to read from 0x"; break;
			case FaultAccess::Write: sentence = "Access violation trying to write to 0x"; break;
			case FaultAccess::Execute: sentence = "Access violation trying to jump to 0x"; break;
			case FaultAccess::Unknown: break;
			}
			if (sentence != nullptr)
			{
				text.Append(sentence);
				text.AppendHex(fault.accessAddress);
				text.Append(".");
			}
		}
		return text.Finish();
	}

	std::string FormatFaultText(const FaultInfo& fault)
	{
		// The longest text is about 110 characters with two 16-digit addresses, so nothing is cut
		// here.
		char buffer[256];
		const std::size_t length = FormatFaultText(fault, buffer, sizeof buffer);
		return std::string(buffer, length);
	}

	FaultInfo DescribeSignal(int signal, const siginfo_t& info, const void* context)
	{
		FaultInfo fault;
		fault.code = CodeOfSignal(signal, info.si_code);

		const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
		if (machine != nullptr)
			fault.instructionAddress = static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
		if (machine != nullptr)
			fault.instructionAddress = static_cast<std::uintptr_t>(machine->uc_mcontext.pc);
#else
		(void)machine;
#endif

		// A positive code means the kernel raised the signal for a real fault;
		// kill and raise give none, and then no address is known.
		const bool memoryFault = (signal == SIGSEGV || signal == SIGBUS) && info.si_code > 0;
		if (!memoryFault)
			return fault;

		fault.accessAddress = reinterpret_cast<std::uintptr_t>(info.si_addr);
		// Equal addresses mean that fetching the instruction itself faulted, as after a jump
		// through a bad pointer. Zero is excluded because it also stands for an instruction
		// address that is not known.
		if (fault.instructionAddress != 0 && fault.accessAddress == fault.instructionAddress)
		{
			fault.access = FaultAccess::Execute;
			return fault;
		}
#if defined(__x86_64__)
		// The page-fault error code tells the access: bit 1 a write, bit 4 an
		// instruction fetch. Other traps (a general protection fault on a
		// non-canonical address) say nothing about it.
		constexpr greg_t PageFaultTrap = 14;
		if (machine != nullptr && machine->uc_mcontext.gregs[REG_TRAPNO] == PageFaultTrap)
		{
			// For example, 0x14 has bit 4 set and gives Execute, 0x6 has bit 1 and gives Write,
			// and 0x4 has neither and gives Read.
			const greg_t error = machine->uc_mcontext.gregs[REG_ERR];
			if ((error & 0x10) != 0)
				fault.access = FaultAccess::Execute;
			else if ((error & 0x2) != 0)
				fault.access = FaultAccess::Write;
			else
				fault.access = FaultAccess::Read;
		}
#endif
		// Where the x86-64 check does not apply, a data fault keeps its address but an Unknown
		// access, so the crash text leaves out the second sentence.
		return fault;
	}

	void InstallFaultHandler()
	{
		static std::once_flag installed;
		std::call_once(installed, [] {
			struct sigaction action{};
			action.sa_sigaction = HandleFaultSignal;
			// SA_RESETHAND: a fault inside the handler ends the process the
			// default way instead of looping.
			action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
			sigemptyset(&action.sa_mask);
			for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
				sigaction(signal, &action, nullptr);
		});
		// Outside the call_once, because the handler is shared by the process while SA_ONSTACK
		// needs a stack in every thread.
		alternateStack.Install();
	}

	bool IsDebuggerAttached()
	{
		std::ifstream status("/proc/self/status");
		std::string line;
		while (std::getline(status, line))
		{
			static constexpr std::string_view key = "TracerPid:";
			// strtol skips the blank after the key; a tracer id of 0 means that nobody is tracing.
			// If the file cannot be opened the loop never runs and the answer is false.
			if (line.compare(0, key.size(), key) == 0)
				return std::strtol(line.c_str() + key.size(), nullptr, 10) != 0;
		}
		return false;
	}

	void SetMessageBoxFunction(MessageBoxFunction function)
	{
		messageBoxFunction.store(function, std::memory_order_release);
	}

	void ShowMessageBox(const std::string& title, const std::string& message)
	{
		// Loaded once, so a reset to null by another thread cannot fall between the test and the
		// call. The acquire pairs with the release in SetMessageBoxFunction, which makes what the
		// installer prepared beforehand visible here.
		if (MessageBoxFunction function = messageBoxFunction.load(std::memory_order_acquire))
			function(title, message);
		else
			WriteMessageToStandardError(title, message);
	}
}
