/*
 * Checks that an error message reaches the log before the message box function runs, by having a
 * replacement box copy the captured log lines at the moment it is called.
 */
#include "Common/Shared/ErrorMessage.h"

#include "Posix/System/ErrorReporting.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		test::LogCapture* capture = nullptr;
		std::vector<std::string> logWhenShown;
		std::string shown;
	}

	TEST(ErrorMessage, IsLoggedBeforeTheBoxIsShown)
	{
		test::LogCapture log;
		capture = &log;
		// Captures nothing, so what it sees travels out through the namespace-scope variables.
		SetMessageBoxFunction([](const std::string& title, const std::string& message) {
			logWhenShown = capture->Lines();
			shown = title + "|" + message;
		});
		ShowErrorMessage("The Title", "Error while loading: broken\n");
		SetMessageBoxFunction(nullptr);
		capture = nullptr;

		EXPECT_EQ(shown, "The Title|Error while loading: broken\n");
		EXPECT_EQ(logWhenShown, std::vector<std::string>{"ERROR: ShowErrorMessage: Error while loading: broken\n\n"});
	}
}
