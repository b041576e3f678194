/*
 * Keeps a table of named commands and runs those found among the program's arguments.
 * RunCommandLine turns argv into tokens, RunCommands matches each name and cuts out its fixed
 * number of arguments, and RunCommand logs the call and invokes the handler. A token that fits no
 * command is logged and skipped, and the rest still run.
 */
#include "Common/System/SystemCommand.h"

#include "Common/Shared/Log.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace vek
{
	namespace
	{
		struct CommandRegistry
		{
			std::mutex mutex;
			std::map<std::string, SystemCommand> commands;	// byte-wise, case-sensitive order
		};

		// Made on first use, so a command may be registered by any global's
		// constructor, and kept until the end of the process.
		CommandRegistry& Registry()
		{
			static CommandRegistry registry;
			return registry;
		}

		// A copy, so that a handler may register commands (even replace its own)
		// while it runs.
		std::optional<SystemCommand> FindCommand(const std::string& name)
		{
			CommandRegistry& registry = Registry();
			// Released on return, before the handler runs: std::mutex is not recursive, so a
			// handler registering a command under it would deadlock.
			std::lock_guard<std::mutex> lock(registry.mutex);
			const auto found = registry.commands.find(name);
			if (found == registry.commands.end())
				return std::nullopt;
			return found->second;
		}
	}

	namespace System
	{
		void RegisterCommand(const std::string& name, int32_t argumentCount, const SystemCommand::Handler& handler)
		{
			// A negative count becomes 0, because RunCommands casts it to size_t, where -1 would
			// turn into a huge number.
			SystemCommand command{name, std::max<int32_t>(argumentCount, 0), handler};
			CommandRegistry& registry = Registry();
			std::lock_guard<std::mutex> lock(registry.mutex);
			registry.commands.insert_or_assign(name, std::move(command));
		}

		void RunCommandLine(int argc, const char* const* argv)
		{
			std::vector<std::string> tokens;
			// Index 0 is by convention the program's name. A null entry becomes an empty token,
			// which RunCommands rejects.
			for (int i = 1; i < argc; ++i)
				tokens.emplace_back(argv[i] ? argv[i] : "");
			RunCommands(tokens);
		}

		void RunCommands(const std::vector<std::string>& tokens)
		{
			const size_t count = tokens.size();
			for (size_t i = 0; i < count; ++i)
			{
				const std::string& token = tokens[i];
				if (token.size() <= 1 || token[0] != '-')
				{
					VEK_LOG_INFO("Error: Invalid argument: " << token << ". Expected a command starting with '-'.");
					continue;
				}
				const std::string name = token.substr(1);
				const std::optional<SystemCommand> command = FindCommand(name);
				if (!command)
				{
					VEK_LOG_INFO("Error: Invalid argument: " << name << ". Expected a command.");
					continue;
				}
				const size_t argumentCount = static_cast<size_t>(command->argumentCount);
				// The last argument sits at i + argumentCount and must be a valid index: with two
				// tokens and i = 0, one argument fits and two do not.
				if (i + argumentCount >= count)
				{
					// The command is skipped alone: its would-be arguments are read as tokens.
					VEK_LOG_INFO("Error: Invalid command string, not enough arguments.");
					continue;
				}
				// Arguments are taken without inspection, so one that starts with '-' still
				// belongs to this command.
				const std::vector<std::string> arguments(tokens.begin() + static_cast<std::ptrdiff_t>(i + 1),
					tokens.begin() + static_cast<std::ptrdiff_t>(i + 1 + argumentCount));
				RunCommand(arguments, *command);
				i += argumentCount;
			}
		}

		void RunCommand(const std::vector<std::string>& arguments, const SystemCommand& command)
		{
			std::string joined;
			for (const std::string& argument : arguments)
				joined += argument + ' ';
			// Trims the log text only; the handler receives the arguments unchanged.
			boost::algorithm::trim(joined);
			VEK_LOG_INFO("Running command \"" << command.name << "\", arguments:" << joined);
			if (command.handler)
				command.handler(arguments);
		}
	}
}
