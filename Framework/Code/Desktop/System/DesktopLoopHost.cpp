/*
 * Connects the main loop to SDL, the input layer, the system and OpenGL. An update polls the input
 * before it steps the system; a drawn frame runs the active screen's frame-wide work, draws the
 * views one after another, swaps the window and then gives the capturer its turn. With the gamma
 * pass on, a view is drawn into an off-screen target first and copied from there into the window
 * through the effect. Window state, viewports, capturer and time totals are shared objects reached
 * through accessor functions.
 */
#include "Desktop/System/DesktopLoopHost.h"

#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Log.h"
#include "Common/System/Core/System.h"
#include "Desktop/System/Capturer.h"
#include "Desktop/System/DesktopSwitches.h"
#include "Desktop/System/EventPump.h"
#include "Desktop/System/GameWindow.h"
#include "Desktop/System/GammaPass.h"
#include "Desktop/System/SDLInput.h"
#include "OpenGL/Graphics/ColorTextureGamma.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "OpenGL/Graphics/VertexBufferPool.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <ctime>

namespace vek
{
	namespace
	{
		// A fatal error in a screen halts the system the way its own guarded
		// calls do.
		template <class Call>
		void Guarded(Call&& call)
		{
			try
			{
				call();
			}
			catch (const FatalError& error)
			{
				System::Fail(error.what());
			}
		}

		DrawContext MakeFrame(std::int32_t viewIndex, float interpolation, float frameTime)
		{
			DrawContext frame;
			frame.viewIndex = viewIndex;
			frame.interpolation = interpolation;
			frame.frameTime = frameTime;
			frame.scissor = &ApplyScissor;
			return frame;
		}

		// The running totals that Update and DrawFrame add to; GetLoopTimes hands out the same
		// object read-only.
		LoopTimes& MutableLoopTimes()
		{
			static LoopTimes times;
			return times;
		}

		// The calling thread's CPU time: what a frame costs the main thread,
		// whatever the other threads and processes take meanwhile.
		double ThreadSeconds()
		{
			timespec now{};
			clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
			return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
		}

		// The screen once more for the capturer: view 0 in full, no time passing.
		void DrawForCapture()
		{
			DrawContext frame = MakeFrame(0, 1.0f, 0.0f);
			frame.capturePass = true;
			SetCurrentViewIndex(0);
			System::Draw(frame);
		}
	}

	const LoopTimes& GetLoopTimes()
	{
		return MutableLoopTimes();
	}

	std::uint64_t DesktopLoopHost::GetCounter()
	{
		return SDL_GetPerformanceCounter();
	}

	std::uint64_t DesktopLoopHost::GetFrequency()
	{
		return SDL_GetPerformanceFrequency();
	}

	void DesktopLoopHost::Sleep(std::uint32_t milliseconds)
	{
		SDL_Delay(milliseconds);
	}

	std::optional<double> DesktopLoopHost::GetTimerResolution()
	{
		timespec resolution{};
		// An empty result makes MainLoop::Wait return without sleeping.
		if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
			return std::nullopt;
		return static_cast<double>(resolution.tv_sec) + static_cast<double>(resolution.tv_nsec) * 1e-9;
	}

	bool DesktopLoopHost::PumpEvents()
	{
		// Qualified because inside the class the plain name finds this member, not the free
		// function.
		return vek::PumpEvents(GetSDLInput());
	}

	void DesktopLoopHost::ApplyFullscreen()
	{
		// Without the qualifier this would call itself without end.
		vek::ApplyFullscreen();
	}

	bool DesktopLoopHost::IsUnfocused()
	{
		return IsWindowUnfocused();
	}

	void DesktopLoopHost::Update(float step)
	{
		const double start = ThreadSeconds();
		SDLInput& input = GetSDLInput();
		// Polled first, so that the idle timer read below and the system's step both see this
		// step's input.
		input.Update(step);
		// A full-screen cursor shows only while the mouse is in use.
		const bool showCursor = !GetGameWindow().currentFullscreen || input.GetMouseIdleTimer() > 0.0f;
		SDL_ShowCursor(showCursor ? SDL_ENABLE : SDL_DISABLE);
		System::Update(step);
		LoopTimes& times = MutableLoopTimes();
		++times.updates;
		times.updateSeconds += ThreadSeconds() - start;
	}

	void DesktopLoopHost::DrawFrame(float interpolation, float frameTime)
	{
		const double start = ThreadSeconds();
		GameWindowState& window = GetGameWindow();
		std::vector<Viewport>& viewports = GetViewports();
		// View 0 is read below for the screen size, so the list must not be empty by then.
		if (viewports.empty())
			ResetViewports();
		EnsureCapturer(GetCapturer(), &DrawForCapture);
		VertexBufferPool::FrameFlip();

		// Views count from 0, so -1 stands for the frame as a whole.
		DrawContext frameWide = MakeFrame(-1, interpolation, frameTime);
		// A halted system skips the screen's frame-wide work, but its views are still drawn below.
		if (!System::IsHalted())
		{
			if (StateSurface* screen = System::GetActiveScreen())
			{
				System::PrepareFrame(frameWide);
				Guarded([&] { screen->FrameUpdate(frameWide); });
			}
		}

		const Viewport& screen = viewports[0];
		const bool gamma = IsGammaPassActive(window);
		RenderTarget* target = gamma ? &EnsureGammaTarget(window, {screen.windowWidth, screen.windowHeight}) : nullptr;
		CurrentRenderTarget = target;
		RenderTarget::Bind(target ? target->framebuffer : 0);
		glViewport(0, 0, screen.windowWidth, screen.windowHeight);
		glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
		// glClear obeys the write masks, so a mask left off by earlier drawing would keep old
		// pixels or depths.
		glDepthMask(GL_TRUE);
		glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

		for (std::size_t index = 0; index < viewports.size(); ++index)
		{
			DrawContext frame = MakeFrame(static_cast<std::int32_t>(index), interpolation, frameTime);
			const Viewport& view = viewports[index];
			// The gamma pass of the previous view left the window bound; without this the next
			// view would miss the off-screen target.
			RenderTarget::Bind(target ? target->framebuffer : 0);
			// Views measure from the top, OpenGL from the bottom: in a window 1080 high, a view at
			// pixelY 0 with height 540 starts at 1080 - 0 - 540 = 540.
			glViewport(view.pixelX, view.windowHeight - view.pixelY - view.pixelHeight, view.pixelWidth,
				view.pixelHeight);
			glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
			SetCurrentViewIndex(frame.viewIndex);
			System::Draw(frame);
			// The batch is looked up after the draw, as MakeFrame sets none. Without a QuadBatch
			// the view's picture is not copied to the window.
			if (target && frame.quadBatch)
			{
				if (auto* quads = dynamic_cast<QuadBatch*>(frame.quadBatch))
					DrawGammaPass(*quads, *window.gammaEffect, *target, view, window.brightness);
			}
		}
		CurrentRenderTarget = nullptr;

		const int wanted = DesktopSwitches::disableVSync ? 0 : window.swapInterval;
		// Once disableVSync goes off again, the interval still in force (0) differs from a setting
		// of 1, and that difference restores it.
		if (DesktopSwitches::disableVSync || SDL_GL_GetSwapInterval() != window.swapInterval)
			SDL_GL_SetSwapInterval(wanted);
		SDL_GL_SwapWindow(window.window);
		CaptureIfSwitched(GetCapturer().get());
		LoopTimes& times = MutableLoopTimes();
		++times.drawnFrames;
		times.drawSeconds += ThreadSeconds() - start;
	}

	std::unique_ptr<Capturer>& GetCapturer()
	{
		static std::unique_ptr<Capturer> capturer;
		return capturer;
	}

	void RunMainLoop(const bool& quitFlag)
	{
		DesktopLoopHost host(quitFlag);
		// The settings are read once here, before the first pass.
		MainLoop loop(host, DeriveLoopConstants(LoopSettings::Read()));
		loop.Run();
	}
}
