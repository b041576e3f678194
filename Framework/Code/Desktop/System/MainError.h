#pragma once

#include <exception>
#include <string>

namespace vek
{
	// The one error the program shows its user: start-up checks throw it, the
	// system's fatal-error callback turns a fatal error into it, and the top
	// level wraps every other exception in it before showing the message and
	// exiting with -1.
	struct MainError : std::exception
	{
		explicit MainError(std::string text) : message(std::move(text)) {}
		const char* what() const noexcept override { return message.c_str(); }

		std::string message;
	};
}
