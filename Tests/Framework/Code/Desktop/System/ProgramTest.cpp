#include "Desktop/System/Application.h"
#include "Desktop/System/OpenGLChecks.h"

#include "Support/GLTestContext.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;

		// Generous: the program starts under the sanitizers on a shared machine.
		constexpr auto StartUpLimit = std::chrono::minutes(3);

		std::string ReadText(const fs::path& path)
		{
			std::ifstream file(path, std::ios::binary);
			std::ostringstream text;
			text << file.rdbuf();
			return text.str();
		}

		// Where each text first occurs in the log, searching on from the
		// previous one; npos from the first that is missing on.
		::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& texts)
		{
			std::size_t at = 0;
			for (const std::string& text : texts)
			{
				const std::size_t found = log.find(text, at);
				if (found == std::string::npos)
					return ::testing::AssertionFailure() << '"' << text << "\" is missing after position " << at
														 << " of the log:\n"
														 << log;
				at = found + text.size();
			}
			return ::testing::AssertionSuccess();
		}

		// The built program run in a folder of its own: the bundle it reads is
		// a copy of the one the build assembled, its documents folder (and so
		// its save folder) is temporary, its errors go to standard error, and
		// the sanitizers' leak check knows what the drivers keep.
		class ProgramTest : public ::testing::Test
		{
		protected:
			ProgramTest()
			{
				fs::copy(VEK_BUILT_BUNDLE_DIR, work_.Path() / "Bundle", fs::copy_options::recursive);
				work_.Write("leaks.supp", test::GLTestContext::LeakSuppressions());
				// The machine may have no sound device: the program mixes into
				// OpenAL Soft's null backend, so its audio start-up still opens one.
				work_.Write("alsoft.conf", "[general]\ndrivers = null\n");
				// Opening a context here finds the driver the program will load.
				test::GLTestContext context;
				driver_ = test::GLTestContext::LoadedDriverPath();
			}

			fs::path SaveFolder() const { return work_.Path() / "Documents" / "My Games" / "Quillmoor Marrow 2"; }
			std::string Log() const { return ReadText(SaveFolder() / "log.txt"); }
			std::string Errors() const { return ReadText(work_.Path() / "stderr.txt"); }

			void Start(const std::vector<std::string>& arguments)
			{
				std::vector<std::string> environment;
				std::string asanOptions;
				for (char** entry = environ; *entry; ++entry)
				{
					const std::string variable = *entry;
					if (variable.rfind("ASAN_OPTIONS=", 0) == 0)
						asanOptions = variable.substr(std::strlen("ASAN_OPTIONS=")) + ":";
					else if (variable.rfind("XDG_DOCUMENTS_DIR=", 0) != 0 && variable.rfind("LSAN_OPTIONS=", 0) != 0 &&
						variable.rfind("LD_PRELOAD=", 0) != 0 && variable.rfind("ALSOFT_", 0) != 0)
						environment.push_back(variable);
				}
				// The preloaded driver comes before the sanitizer's runtime.
				environment.push_back("ASAN_OPTIONS=" + asanOptions + "verify_asan_link_order=0");
				if (!driver_.empty())
					environment.push_back("LD_PRELOAD=" + driver_);
				environment.push_back("XDG_DOCUMENTS_DIR=" + (work_.Path() / "Documents").string());
				environment.push_back("VEK_ERRORS_TO_STDERR=1");
				environment.push_back("ALSOFT_CONF=" + (work_.Path() / "alsoft.conf").string());
				environment.push_back("ALSOFT_LOGLEVEL=0");
				environment.push_back(
					"LSAN_OPTIONS=print_suppressions=0:suppressions=" + (work_.Path() / "leaks.supp").string());
				std::vector<std::string> argumentTexts{VEK_PROGRAM};
				argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());

				std::vector<char*> argv;
				for (std::string& text : argumentTexts)
					argv.push_back(text.data());
				argv.push_back(nullptr);
				std::vector<char*> envp;
				for (std::string& text : environment)
					envp.push_back(text.data());
				envp.push_back(nullptr);
				const std::string folder = work_.String();
				const std::string errors = (work_.Path() / "stderr.txt").string();

				pid_ = fork();
				ASSERT_GE(pid_, 0);
				if (pid_ == 0)
				{
					const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
					if (file < 0 || dup2(file, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0)
						_exit(127);
					execve(argv[0], argv.data(), envp.data());
					_exit(127);
				}
			}

			// The exit code, or -1000 - the signal that ended it.
			int Wait()
			{
				int status = 0;
				EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
				pid_ = -1;
				if (WIFEXITED(status))
					return WEXITSTATUS(status);
				return -1000 - WTERMSIG(status);
			}

			// Waits for a line of the program's debug output, which reaches
			// standard error at once (the file log is written in blocks).
			bool WaitForOutput(const std::string& text)
			{
				const auto limit = std::chrono::steady_clock::now() + StartUpLimit;
				while (std::chrono::steady_clock::now() < limit)
				{
					if (Errors().find(text) != std::string::npos)
						return true;
					int status = 0;
					if (waitpid(pid_, &status, WNOHANG) == pid_)
					{
						pid_ = -1;
						return Errors().find(text) != std::string::npos;
					}
					std::this_thread::sleep_for(std::chrono::milliseconds(50));
				}
				return false;
			}

			~ProgramTest() override
			{
				if (pid_ > 0)
				{
					kill(pid_, SIGKILL);
					waitpid(pid_, nullptr, 0);
				}
			}

			test::TempFolder work_;
			std::string driver_;
			pid_t pid_ = -1;
		};

		TEST(CommandLineFlagTest, OnlyTheExactFlagAfterTheProgramNameCounts)
		{
			struct Case
			{
				std::vector<const char*> argv;
				bool found;
			} cases[] = {
				{{"vek", "-glinfo"}, true},
				{{"vek", "-set", "a", "1", "-glinfo"}, true},
				{{"-glinfo"}, false},  // the program's own name
				{{"vek", "-GLINFO"}, false},
				{{"vek", "-glinfo2"}, false},
				{{"vek", "glinfo"}, false},
				{{"vek"}, false},
			};
			for (const Case& c : cases)
				EXPECT_EQ(HasCommandLineFlag(static_cast<int>(c.argv.size()), c.argv.data(), "-glinfo"), c.found)
					<< c.argv.back();
		}

		TEST_F(ProgramTest, ANormalRunStartsInOrderAndShutsDownWhenClosed)
		{
			// A changed setting, so that there is something to save.
			Start({"-set", "Screen.Brightness", "0.75"});
			ASSERT_TRUE(WaitForOutput("Entering new system state: 0")) << Errors();
			// Closing the window: SDL turns the signal into its quit event.
			kill(pid_, SIGTERM);
			EXPECT_EQ(Wait(), 0) << Errors();
			// The file log starts with the file handler; what came before it
			// went to the debug output.
			const std::string log = Log();
			EXPECT_TRUE(InOrder(log, {"FileLog created: ", "setting definitions", "Created window, actual res ",
										 "OpenGL Info:\nOpenGL vendor: ", "Sucessfully opened OpenAL device: ",
										 "All base systems initialized.", "Done...",
										 "Loading config from controls.cfg", "Loading config from gamepads.cfg",
										 "Saved settings", "Deinitializing systems.", "Deinitializing base systems.",
										 "Deinitializing log."}));
			EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
			EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
			// The start-up loads the game's group-0 tables with the framework's.
			for (const char* root : {" MenuDefinitions from ", " CutsceneDefinitions from ", " AchievementDefinitions from "})
				EXPECT_NE(log.find(root), std::string::npos) << root;
			const std::string settings = ReadText(SaveFolder() / "settings.xml");
			EXPECT_NE(settings.find("Screen.Brightness"), std::string::npos) << settings;
		}

		TEST_F(ProgramTest, AStartUpErrorShowsItsMessageAndExitsWithoutSaving)
		{
			// A group-0 definition file that is no XML stops the system's start.
			work_.Write("Bundle/Definitions/framework_constants.xml", "<FrameworkConstants");
			Start({});
			EXPECT_EQ(Wait(), 255) << Errors();
			const std::string errors = Errors();
			EXPECT_NE(errors.find("Quillmoor Marrow 2: Error while loading: "), std::string::npos) << errors;
			const std::string log = Log();
			EXPECT_TRUE(InOrder(log, {"Created window, actual res ", "ShowErrorMessage: Error while loading: "}));
			EXPECT_EQ(log.find("Done..."), std::string::npos);
			EXPECT_FALSE(fs::exists(SaveFolder() / "settings.xml"));
		}

		TEST_F(ProgramTest, GlInfoPrintsTheInformationAndStartsNothingElse)
		{
			std::string expected;
			{
				test::GLTestContext context;
				expected = GetOpenGLInfo();
			}
			Start({"-glinfo"});
			EXPECT_EQ(Wait(), 0);
			EXPECT_EQ(Errors(), "OpenGL Info: " + expected + "\n");
			EXPECT_FALSE(fs::exists(SaveFolder())) << "no save folder, no log";
		}
	}
}
