#include "Common/System/SystemCommand.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Strings = std::vector<std::string>;

		struct Call
		{
			std::string command;
			Strings arguments;

			bool operator==(const Call&) const = default;
		};

		void PrintTo(const Call& call, std::ostream* out)
		{
			*out << call.command << "(";
			for (const std::string& argument : call.arguments)
				*out << "[" << argument << "]";
			*out << ")";
		}

		// The registry outlives every test, so the handlers record into storage
		// that does too.
		std::vector<Call>& Calls()
		{
			static std::vector<Call> calls;
			return calls;
		}

		class SystemCommandTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				Calls().clear();
				// Our own commands: "set" with the shape the settings handler gives it.
				System::RegisterCommand("set", 2, [](const Strings& arguments) { Calls().push_back({"set", arguments}); });
				System::RegisterCommand("quit", 0, [](const Strings& arguments) { Calls().push_back({"quit", arguments}); });
			}

			// Runs the tokens as the command line after a program name.
			void RunLine(const Strings& tokens)
			{
				std::vector<const char*> argv{"game"};
				for (const std::string& token : tokens)
					argv.push_back(token.c_str());
				argv.push_back(nullptr);
				System::RunCommandLine(static_cast<int>(argv.size() - 1), argv.data());
			}
		};
	}

	TEST_F(SystemCommandTest, CommandLineRunsCommandsAndLogsEveryErrorAndGoesOn)
	{
		const std::string notEnough = "INFO: Error: Invalid command string, not enough arguments.\n";
		auto notCommand = [](const std::string& token) {
			return "INFO: Error: Invalid argument: " + token + ". Expected a command starting with '-'.\n";
		};
		auto unknown = [](const std::string& name) {
			return "INFO: Error: Invalid argument: " + name + ". Expected a command.\n";
		};
		struct Case
		{
			Strings tokens;
			Strings lines;
			std::vector<Call> calls;
		};
		const Case cases[] = {
			{{"-set", "Screen.VSync", "false"},
				{"INFO: Running command \"set\", arguments:Screen.VSync false\n"},
				{{"set", {"Screen.VSync", "false"}}}},
			// A missing argument: the command is skipped and its would-be argument read as a token.
			{{"-set", "Screen.VSync"}, {notEnough, notCommand("Screen.VSync")}, {}},
			{{"-bogus"}, {unknown("bogus")}, {}},
			{{"-"}, {notCommand("-")}, {}},
			{{"foo", "-set", "A", "B"},
				{notCommand("foo"), "INFO: Running command \"set\", arguments:A B\n"},
				{{"set", {"A", "B"}}}},
			// Arguments are taken by count, not by form.
			{{"-set", "-A", "-B"}, {"INFO: Running command \"set\", arguments:-A -B\n"}, {{"set", {"-A", "-B"}}}},
			{{"-SET", "A", "B"}, {unknown("SET"), notCommand("A"), notCommand("B")}, {}},
			{{}, {}, {}},
			// The logged arguments are trimmed; the handler gets them as they stand.
			{{"-set", " padded ", "x ", "-quit"},
				{"INFO: Running command \"set\", arguments:padded  x\n", "INFO: Running command \"quit\", arguments:\n"},
				{{"set", {" padded ", "x "}}, {"quit", {}}}},
			{{"-quit", "-quit", ""}, {"INFO: Running command \"quit\", arguments:\n",
				"INFO: Running command \"quit\", arguments:\n", notCommand("")},
				{{"quit", {}}, {"quit", {}}}},
		};
		for (const Case& c : cases)
		{
			test::LogCapture log;
			Calls().clear();
			std::string line;
			for (const std::string& token : c.tokens)
				line += "[" + token + "]";
			SCOPED_TRACE(line);
			RunLine(c.tokens);
			EXPECT_EQ(log.Lines(), c.lines);
			EXPECT_EQ(Calls(), c.calls);
		}
	}

	TEST_F(SystemCommandTest, SecondRegistrationReplacesTheFirst)
	{
		System::RegisterCommand("set", 1, [](const Strings& arguments) { Calls().push_back({"set once", arguments}); });
		test::LogCapture log;
		System::RunCommands({"-set", "A", "B"});
		EXPECT_EQ(Calls(), (std::vector<Call>{{"set once", {"A"}}}));
		EXPECT_EQ(log.Lines(), (Strings{"INFO: Running command \"set\", arguments:A\n",
			"INFO: Error: Invalid argument: B. Expected a command starting with '-'.\n"}));
	}

	TEST_F(SystemCommandTest, HandlerMayReplaceItsOwnCommandWhileRunning)
	{
		// The captured text lives in the handler's storage, which the
		// replacement frees: reading it afterwards must still be safe.
		System::RegisterCommand("swap", 0, [captured = std::string("still alive after being replaced")](const Strings&) {
			System::RegisterCommand("swap", 0, [](const Strings& arguments) { Calls().push_back({"new", arguments}); });
			Calls().push_back({captured, {}});
		});
		test::LogCapture log;
		System::RunCommands({"-swap", "-swap"});
		EXPECT_EQ(Calls(), (std::vector<Call>{{"still alive after being replaced", {}}, {"new", {}}}));
	}

	TEST_F(SystemCommandTest, HandlerExceptionReachesTheCaller)
	{
		System::RegisterCommand("fail", 0, [](const Strings&) { throw std::runtime_error("handler failed"); });
		test::LogCapture log;
		EXPECT_THROW(System::RunCommands({"-fail", "-quit"}), std::runtime_error);
		EXPECT_TRUE(Calls().empty());
	}
}
