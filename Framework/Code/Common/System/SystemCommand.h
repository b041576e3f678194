#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vek
{
	// A console command: "-name" on the command line, followed by exactly
	// argumentCount arguments, which are handed to the handler as they stand.
	struct SystemCommand
	{
		using Handler = std::function<void(const std::vector<std::string>& arguments)>;

		std::string name;	// without the leading dash
		int32_t argumentCount = 0;
		Handler handler;
	};

	namespace System
	{
		// Stores the command under its name (case-sensitive); a second
		// registration under the same name replaces the first. A negative count
		// is taken as 0. The registry is program-wide and may be used at any
		// time, from constructors of other globals too.
		void RegisterCommand(const std::string& name, int32_t argumentCount, const SystemCommand::Handler& handler);

		// Runs the arguments after the program name (argv[0]) as commands.
		void RunCommandLine(int argc, const char* const* argv);

		// Reads the tokens as "-name" followed by that command's arguments, which
		// are taken by count whatever they look like. Every error is logged at
		// INFO, beginning with "Error: ", and reading goes on with the next
		// token; nothing here stops the program. A handler's exception is not
		// caught.
		void RunCommands(const std::vector<std::string>& tokens);

		// Logs the call and runs the command's handler with the arguments.
		void RunCommand(const std::vector<std::string>& arguments, const SystemCommand& command);
	}
}
