/*
 * Takes the program from start-up to its exit code. RunApplication drives InitApplication, the
 * command line, SDL input, the main loop and ShutdownApplication in that order, and turns the
 * exceptions it catches into one error box. The hooks installed at the start let the shared system
 * code make batches, run audio and ask for the exit without naming desktop classes. The quit flag
 * in the single ApplicationState carries that request to the loop.
 */
#include "Desktop/System/Application.h"

#include "Common/Audio/Playback/SimpleRumblePlayer.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/FileLog.h"
#include "Common/Graphics/GraphicsContextInfo.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/ErrorMessage.h"
#include "Common/Shared/Log.h"
#include "Common/System/Core/PlatformComponents.h"
#include "Common/System/Core/System.h"
#include "Common/System/SystemCommand.h"
#include "Common/System/SystemEvents.h"
#include "Common/Thread/WorkQueues.h"
#include "Desktop/System/Capturer.h"
#include "Desktop/System/DesktopLoopHost.h"
#include "Desktop/System/GameWindow.h"
#include "Desktop/System/GammaPass.h"
#include "Desktop/System/MainError.h"
#include "Desktop/System/OpenGLChecks.h"
#include "Desktop/System/SDLInput.h"
#include "OpenAL/Audio/AudioSetup.h"
#include "OpenGL/Graphics/PrimitiveBatch.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/TextureResidencyCheck.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "OpenGL/Graphics/ViewProjection.h"
#include "Posix/Engine/FileHandler.h"
#include "Posix/System/ErrorReporting.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr std::uint32_t SystemQuadBatchCapacity = 8192;
		// Set in the environment, errors stay on standard error instead of a
		// box that waits for a click: what a test of the program, or a machine
		// without anyone at it, needs.
		constexpr const char* ErrorsToStandardError = "VEK_ERRORS_TO_STDERR";

		// When SDL cannot show its box, this and every later error go to
		// standard error: handing the message back to ShowMessageBox while
		// this is its function would only come back here, for ever.
		void ShowSDLMessageBox(const std::string& title, const std::string& message)
		{
			if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0)
				return;
			SetMessageBoxFunction(nullptr);
			ShowMessageBox(title, message);
		}

		// SDL's box once its video is up, the stand-in on standard error
		// otherwise.
		void UseSDLMessageBoxes()
		{
			const char* toStandardError = std::getenv(ErrorsToStandardError);
			// An empty value counts as unset, so SDL's box is still used then.
			if (toStandardError && toStandardError[0] != '\0')
				return;
			SetMessageBoxFunction(&ShowSDLMessageBox);
		}

		void InitGlew()
		{
			// Makes GLEW look up entry points even when the driver does not list their extension;
			// it has to be set before glewInit reads it.
			glewExperimental = GL_TRUE;
			const GLenum result = glewInit();
			// The entry points are loaded before GLEW looks at GLX; a missing GLX
			// display costs only the GLX extensions, which nothing uses.
			if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY)
				throw MainError("Failed to initialized OpenGL extensions (GLEW), error: " + GetGlewErrorText(result));
		}

		void SetBatchProjection(GenericBatch& quads, CommonPrimitiveBatch& primitives, const Viewport& viewport)
		{
			const fpRect& rect = viewport.marginRect;
			// The casts reach the view that the OpenGL batches carry. A batch of another type is
			// passed over and keeps the projection it had.
			if (auto* quadBatch = dynamic_cast<QuadBatch*>(&quads))
				ViewProjection::Orthographic(quadBatch->view, rect, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
			if (auto* primitiveBatch = dynamic_cast<PrimitiveBatch*>(&primitives))
				ViewProjection::Orthographic(primitiveBatch->view, rect, fpMatrix4::Identity(), -1024.0f, 1024.0f,
					true);
		}

		void InstallSystemHooks()
		{
			// A fatal error leaves the callback as an exception, so the code that reported it does
			// not go on; the error unwinds to the handlers in RunApplication.
			System::SetFatalErrorCallback(
				[](const std::string& message) { throw MainError("Error while loading: " + message); });
			// Only sets the flag, so the code that asked for the exit runs on and the shutdown
			// happens in its normal order.
			System::SetExitCallback([] { GetApplication().quit = true; });
			BatchHooks batches;
			batches.createQuadBatch = [] { return std::make_unique<QuadBatch>(SystemQuadBatchCapacity); };
			batches.createPrimitiveBatch = [] { return std::make_unique<PrimitiveBatch>(); };
			batches.setProjection = &SetBatchProjection;
			System::SetBatchHooks(std::move(batches));
			System::SetDebugTextSinkHook(
				[](System::DebugTextSink sink) { VertexBufferPool::SetDebugTextSink(std::move(sink)); });
			AudioHooks audio;
			audio.initAudio = &InitAudio;
			audio.updateAudio = &UpdateAudio;
			audio.shutdownAudio = &ShutdownAudio;
			System::SetAudioHooks(std::move(audio));
		}

		// The switches of the window and the loop; declaring builds their keys.
		void DeclareDebugSwitches()
		{
			// Static, so the keys are built once, on the first call, and stay until the program
			// exits.
			static const std::vector<DebugSwitchKey> keys = {
				{DebugSwitchKey::Toggle, "capture", "system"},
				{DebugSwitchKey::OneShot, "capture one", "system"},
				{DebugSwitchKey::Toggle, "disableVSync", "perf"},
				{DebugSwitchKey::Toggle, "disableSleep", "perf"},
				{DebugSwitchKey::Toggle, "sleepALot", "perf"},
				{DebugSwitchKey::Toggle, "disableGamma", "system"},
			};
			(void)keys;
		}

		// Keeps the connection beyond InitApplication, so that ShutdownApplication can drop it
		// before the system goes down.
		EventConnection& ScreenSettingsListener()
		{
			static EventConnection connection;
			return connection;
		}

		bool IsScreenSetting(const std::string& name)
		{
			// Searching backwards from position 0 can match only at the start, which makes this a
			// prefix test: "Screen.Width" passes, "MyScreen.Width" does not.
			return name.rfind("Screen.", 0) == 0;
		}
	}

	bool HasCommandLineFlag(int argc, const char* const* argv, const char* flag)
	{
		for (int i = 1; i < argc; ++i)
		{
			if (argv[i] && std::strcmp(argv[i], flag) == 0)
				return true;
		}
		return false;
	}

	void ShowOpenGLInfo()
	{
		std::string text;
		GameWindowState& window = GetGameWindow();
		// Zero starts no subsystem; creating the window brings up the video.
		if (SDL_Init(0) != 0)
			text = std::string("Error: Could not initialize SDL 2: ") + SDL_GetError();
		else
		{
			// Registered only once SDL_Init has succeeded. The std::exit at the end of this
			// function runs it, after the box was closed.
			std::atexit(&SDL_Quit);
			UseSDLMessageBoxes();
			window.window = SDL_CreateWindow("OpenGL Info", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
				SDL_WINDOW_OPENGL | SDL_WINDOW_MINIMIZED);
			// Each step runs only if the one before it worked, and each outcome leaves its words
			// in text, so the box below shows either the information or the first failure.
			if (!window.window)
				text = std::string("Error: Could not create SDL Window: ") + SDL_GetError();
			else if (!(window.context = SDL_GL_CreateContext(window.window)))
				text = std::string("Error: Could not create OpenGL context: ") + SDL_GetError();
			else
			{
				glewExperimental = GL_TRUE;
				const GLenum result = glewInit();
				if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY)
					text = "Error: Could not initialize GLEW: " + GetGlewErrorText(result);
				else
					text = GetOpenGLInfo();
			}
		}
		// The text is already a string of its own, so the context can go before the box appears.
		DestroyWindowAndContext();
		ShowMessageBox("OpenGL Info", text);
		std::exit(0);
	}

	ApplicationState& GetApplication()
	{
		static ApplicationState state;
		return state;
	}

	void InitApplication()
	{
		if (!IsDebuggerAttached())
			InstallFaultHandler();
		// Installed before the first System call, so that a fatal error in the steps below already
		// arrives as a MainError.
		InstallSystemHooks();
		System::InitBase();
		FileHandler::Initialize("Bundle", FileHandler::GetSaveDataFolder(WindowTitle));
		FileLog::Create("log.txt");
		System::InitSettings();

		CreateGameWindow();
		UseSDLMessageBoxes();
		// glewInit needs a current OpenGL context, so the window comes first; the query and the
		// checks after it come once the entry points are loaded.
		InitGlew();
		const OpenGLCapabilities capabilities = QueryOpenGLCapabilities();
		// Logged ahead of the requirements check, so the log describes the driver even when that
		// check ends the start-up.
		VEK_LOG_INFO("OpenGL Info:\n" << FormatOpenGLInfo(capabilities) << "\n");
		CheckOpenGLRequirements(capabilities);
		GetGraphicsContextInfo().openGL30 = capabilities.version30;
		// Set after the requirements check, so the context is not announced as available on a
		// machine that fails it.
		GetGraphicsContextInfo().available = true;
		ResetViewports();
		TextureResidencyCheck::Init();

		ApplicationState& application = GetApplication();
		application.inputHandler = std::make_shared<InputHandler>();
		application.rumblePlayer = std::make_shared<SimpleRumblePlayer>(application.inputHandler);
		// Takes raw pointers, so the handler and the player are made first; the ApplicationState
		// owns them and has to keep them as long as these components are in use.
		application.platformComponents =
			std::make_shared<PlatformComponents>(application.inputHandler.get(), application.rumblePlayer.get());
		PlatformComponents::Current = application.platformComponents;

		System::Init();

		ReadScreenSettings();
		HandleWindowResize();
		UpdateMouseGrab();
		if (SettingsHandler* settings = SettingsHandler::Instance())
		{
			// The callback ignores the values it is given and reads the screen settings again as a
			// whole, the same way as at start-up.
			ScreenSettingsListener() = settings->OnSettingChanged.Connect(
				[](const std::string& name, const Variant&, const Variant&) {
					if (IsScreenSetting(name))
						ReadScreenSettings();
				});
		}
		VertexBufferPool::Init();
		CreateGammaEffect(GetGameWindow());
		DeclareDebugSwitches();
		VEK_LOG_INFO("Done...");
	}

	void ShutdownApplication()
	{
		if (SettingsHandler* settings = SettingsHandler::Instance())
			settings->Save();
		// Stopped before the services below are torn down, so that no queued job runs against
		// something already released.
		WorkQueues::Destroy();
		// Ends the capture worker and its file writing before the graphics and the system go.
		GetCapturer().reset();
		// Fired while the graphics and the system still exist, so that listeners can let go of
		// what they hold there.
		if (SystemEvents* events = SystemEvents::Instance())
			events->shutdown.Fire();
		ScreenSettingsListener().reset();
		TextureResidencyCheck::Shutdown();
		VertexBufferPool::Shutdown();
		ReleaseGraphics();
		System::Deinit();
		// Has to come before the window is destroyed, because deleting shaders needs the OpenGL
		// context.
		ShaderCache::Purge();
		DestroyWindowAndContext();
		System::DeinitBase();
		if (FileLog::IsOpen())
			FileLog::Close();
	}

	int RunApplication(int argc, const char* const* argv)
	{
		// The inner try turns other exceptions into a MainError, so the outer one needs a single
		// handler for closing the window and showing the text. std::runtime_error is caught ahead
		// of std::exception, its base, because handlers are tried in order and the base would take
		// both. An unknown exception rethrown under a debugger is not a MainError and passes the
		// outer handler too.
		try
		{
			try
			{
				InitApplication();
				System::RunCommandLine(argc, argv);
				GetSDLInput().Init(GetApplication().inputHandler);
				RunMainLoop(GetApplication().quit);
				ShutdownApplication();
				return 0;
			}
			catch (const MainError&)
			{
				// Passed on unchanged, so that the handlers below neither wrap its message again
				// nor replace it.
				throw;
			}
			catch (const std::runtime_error& error)
			{
				throw MainError(std::string("Unexpected runtime error: ") + error.what());
			}
			catch (const std::exception& error)
			{
				throw MainError(std::string("Unexpected exception: ") + error.what());
			}
			catch (...)
			{
				// A debugger sees the original.
				if (IsDebuggerAttached())
					throw;
				throw MainError("Unknown exception.");
			}
		}
		catch (const MainError& error)
		{
			// First, so that no full-screen window hides the box.
			DestroyWindowAndContext();
			ShowErrorMessage(WindowTitle, error.message);
			// A failure early in InitApplication, such as in System::InitBase, arrives before the
			// log was created, hence the test.
			if (FileLog::IsOpen())
				FileLog::Close();
			return -1;
		}
	}
}
