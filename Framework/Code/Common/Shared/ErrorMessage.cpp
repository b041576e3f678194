/*
 * Logs an error message without its title, then passes both to the message box.
 */
#include "Common/Shared/ErrorMessage.h"

#include "Common/Shared/Log.h"
#include "Posix/System/ErrorReporting.h"

namespace vek
{
	void ShowErrorMessage(const std::string& title, const std::string& message)
	{
		VEK_LOG_ERROR("ShowErrorMessage: " << message);
		ShowMessageBox(title, message);
	}
}
