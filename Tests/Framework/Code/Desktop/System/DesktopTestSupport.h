#pragma once

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/System/SystemEvents.h"
#include "Common/Thread/Thread.h"
#include "Desktop/System/GameWindow.h"
#include "OpenGL/Graphics/ColorTextureGamma.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace vek::test
{
	// The surroundings of the desktop shell's tests: the log recorded, the
	// real bundle (its shaders and the desktop's settings) with a temporary
	// save folder, a settings handler holding the desktop's settings at their
	// defaults, the system's events, and the window state as the program starts
	// with it. The window, when a test makes one, is destroyed at the end.
	class DesktopTest : public ::testing::Test
	{
	protected:
		DesktopTest()
		{
			Thread::Init();
			FileHandler::Initialize(VEK_BUNDLE_DIR, save_.String());
			settings_.LoadDefinitions(SettingsHandler::PlatformDefinitionFile);
			SettingsHandler::SetInstance(&settings_);
			SystemEvents::SetInstance(&events_);
			log_.Sink().Clear();
		}

		~DesktopTest() override
		{
			DestroyWindowAndContext();
			GetGameWindow() = GameWindowState();
			SystemEvents::SetInstance(nullptr);
			SettingsHandler::SetInstance(nullptr);
		}

		// The program's window creation, after which the OpenGL driver stays
		// loaded: destroying the last context unloads it, and what it keeps
		// would then be a leak the checker cannot tell whose it is.
		static void CreateGameWindow()
		{
			vek::CreateGameWindow();
			GLTestContext::KeepDriverLoaded();
		}

		// Handles the window events SDL has queued, as the event pump would
		// for a resize, so that sizes read afterwards are current.
		static void SettleWindow()
		{
			SDL_PumpEvents();
			SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		}

		iVector2 WindowSize() const
		{
			iVector2 size;
			SDL_GetWindowSize(GetGameWindow().window, &size.x, &size.y);
			return size;
		}

		fpVector2 StoredWindowSize() const { return settings_.GetVector2(ScreenSettings::WindowSize); }

		LogCapture log_;
		TempFolder save_;
		SettingsHandler settings_;
		SystemEvents events_;
	};
}
