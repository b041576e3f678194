/*
 * Draws the active screen again and reads it back as a picture, converts view 0's canvas
 * coordinates to window pixels, and attaches a virtual game pad to SDL. ReadBackScreen leaves the
 * rows in OpenGL's bottom-first order; At and EncodePng flip them, and the brightness methods go
 * through At, so callers count y from the top. CanvasToWindow gives pixels in that same system,
 * ready for LitPixels.
 */
#include "Support/ProgramScreen.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"
#include "Common/System/Core/System.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "Support/PngWriter.h"

#include <GL/glew.h>

#include <algorithm>

namespace vek::test
{
	std::array<std::uint8_t, 3> Screenshot::At(int x, int y) const
	{
		// In a 10 by 4 picture, pixel (2, 0) lies in stored row 3, at (3 * 10 + 2) * 3 = 96.
		// Nothing is clipped here, so x and y must be inside the picture.
		const std::size_t at =
			(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
			3u;
		return {rgb[at], rgb[at + 1], rgb[at + 2]};
	}

	int Screenshot::Brightness(int x, int y) const
	{
		const std::array<std::uint8_t, 3> c = At(x, y);
		return std::max({c[0], c[1], c[2]});
	}

	int Screenshot::LitPixels(int left, int top, int right, int bottom) const
	{
		int lit = 0;
		for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
		{
			// A brightest channel of up to 8 still counts as black.
			for (int x = std::max(left, 0); x < std::min(right, width); ++x)
				lit += Brightness(x, y) > 8 ? 1 : 0;
		}
		return lit;
	}

	std::string Screenshot::EncodePng() const
	{
		std::vector<std::uint8_t> topFirst(rgb.size());
		const std::size_t row = static_cast<std::size_t>(width) * 3u;
		for (int y = 0; y < height; ++y)
			std::copy_n(rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)), row,
				topFirst.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
		return test::EncodePng(PngImage::FromBytes(static_cast<std::uint32_t>(width),
			static_cast<std::uint32_t>(height), PngColor::RGB, topFirst));
	}

	Screenshot ReadBackScreen()
	{
		Screenshot shot;
		const std::vector<Viewport>& views = GetViewports();
		// Without a viewport the picture stays 0 by 0, which Empty reports.
		if (views.empty())
			return shot;
		const Viewport& view = views[0];
		shot.width = view.windowWidth;
		shot.height = view.windowHeight;
		shot.rgb.assign(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3u, 0);
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glViewport(0, 0, shot.width, shot.height);
		glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		// pixelY counts from the top but glViewport from the bottom: in a 600-pixel window, a view
		// at 20 of height 500 starts at 600 - 20 - 500 = 80.
		glViewport(view.pixelX, view.windowHeight - view.pixelY - view.pixelHeight, view.pixelWidth, view.pixelHeight);
		DrawContext frame;
		frame.viewIndex = 0;
		frame.interpolation = 1.0f;
		frame.capturePass = true;
		frame.scissor = &ApplyScissor;
		System::Draw(frame);
		glReadBuffer(GL_BACK);
		// OpenGL's default alignment of 4 would pad a row of 5 pixels from 15 to 16 bytes and
		// write past the buffer, which has no padding.
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, shot.width, shot.height, GL_RGB, GL_UNSIGNED_BYTE, shot.rgb.data());
		return shot;
	}

	std::pair<int, int> CanvasToWindow(const fpVector2& at)
	{
		// Needs at least one viewport and a canvas of non-zero size. With a canvas from 0 to 800
		// shown at pixelX 100 over 400 pixels, x = 200 gives 100 + 0.25 * 400 = 200; fractions are
		// cut off.
		const Viewport& view = GetViewports()[0];
		const fpRect& canvas = view.marginRect;
		return {static_cast<int>(static_cast<float>(view.pixelX) +
					(at.x - canvas.x) / canvas.width * static_cast<float>(view.pixelWidth)),
			static_cast<int>(static_cast<float>(view.pixelY) +
				(at.y - canvas.y) / canvas.height * static_cast<float>(view.pixelHeight))};
	}

	// Converts both corners instead of scaling the size, so rectangles that share a canvas edge
	// share the pixel edge too.
	WindowRect CanvasToWindow(const fpRect& rect)
	{
		const auto [left, top] = CanvasToWindow(fpVector2{rect.x, rect.y});
		const auto [right, bottom] = CanvasToWindow(fpVector2{rect.x + rect.width, rect.y + rect.height});
		return {left, top, right, bottom};
	}

	VirtualPad::VirtualPad()
	{
		SDL_VirtualJoystickDesc desc{};
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		desc.naxes = SDL_CONTROLLER_AXIS_MAX;
		desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
		desc.vendor_id = 0x1209;
		desc.product_id = 0x0001;
		desc.name = "Test pad";
		// SDL hands this pointer back to OnRumble, so the object has to stay at its address while
		// attached.
		desc.userdata = this;
		desc.Rumble = &VirtualPad::OnRumble;
		index_ = SDL_JoystickAttachVirtualEx(&desc);
		if (index_ < 0)
		{
			error_ = SDL_GetError();
			return;
		}
		joystick_ = SDL_JoystickOpen(index_);
		if (joystick_ == nullptr)
			error_ = SDL_GetError();
	}

	VirtualPad::~VirtualPad()
	{
		// Closed before it is detached; each step is skipped if the constructor did not get that
		// far or Abandon was called.
		if (joystick_ != nullptr)
			SDL_JoystickClose(joystick_);
		if (index_ >= 0)
			SDL_JoystickDetachVirtual(index_);
	}

	bool VirtualPad::SetButton(SDL_GameControllerButton button, bool down)
	{
		return joystick_ != nullptr &&
			SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
	}

	int VirtualPad::OnRumble(void* pad, Uint16 low, Uint16 high)
	{
		if (low != 0 || high != 0)
			++static_cast<VirtualPad*>(pad)->rumbles_;
		// Zero tells SDL that the rumble succeeded.
		return 0;
	}

	void VirtualPad::Abandon()
	{
		// With both fields reset the destructor makes no SDL call, and SetButton returns false
		// from here on.
		joystick_ = nullptr;
		index_ = -1;
	}
}
