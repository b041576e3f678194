#pragma once

#include <string>

namespace vek
{
	// Tells the user about an error that ends the program: logs it at ERROR
	// ("ShowErrorMessage: " and the message) and only then shows the error box
	// with the title as caption, so the message is in the log even if the process
	// dies while the box is open. The title is the caller's (the program's window
	// title); returns when the box was closed.
	void ShowErrorMessage(const std::string& title, const std::string& message);
}
