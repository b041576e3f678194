/*
 * Turns the game's picture into numbered TGA files without making the frame wait for the disk.
 * EnsureCapturer makes the capturer, and CaptureIfSwitched calls CaptureFrame, which redraws view
 * 0, reads it back and queues the pixels for WritePicture on the worker. The constructor queues
 * FindNextNumber first; since the jobs run one after another, the number is settled before the
 * first picture is named.
 */
#include "Desktop/System/Capturer.h"

#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Log.h"
#include "Common/Thread/WorkQueues.h"
#include "Desktop/System/DesktopSwitches.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "Posix/Engine/FileHandler.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace vek
{
	namespace
	{
		constexpr const char* CaptureFolder = "Captures";
		// The digits in front of ".tga" start this far before the end of a name.
		constexpr std::size_t NumberFromEnd = 11;

		struct Picture
		{
			std::int32_t width = 0;
			std::int32_t height = 0;
			std::vector<std::uint32_t> pixels;
		};

		void FindNextNumber(std::atomic<std::int32_t>& next)
		{
			FileHandler::EnsureDirectory(CaptureFolder, FileHandler::RootPath::SaveData);
			std::vector<std::string> names;
			FileHandler::FindFiles(FileHandler::RootPath::SaveData, names, CaptureFolder, "capture*.tga", true);
			for (const std::string& name : names)
			{
				if (name.size() < NumberFromEnd)
					continue;
				// Counted from the end, so a folder in front does not matter: the last 11
				// characters of "capture0000012.tga" are "0000012.tga", and atoi stops at the dot
				// and gives 12.
				const std::int32_t number = std::atoi(name.c_str() + name.size() - NumberFromEnd);
				// Keeps the highest number rather than a count, so gaps and the order of the names
				// do not matter: files 3 and 12 give 13.
				if (number + 1 > next.load())
					next.store(number + 1);
			}
		}

		void WritePicture(std::atomic<std::int32_t>& next, const Picture& picture)
		{
			const std::string path =
				FileHandler::GetFullPath(Capturer::GetPictureName(next.load()), FileHandler::RootPath::SaveData);
			if (std::FILE* file = std::fopen(path.c_str(), "wb"))
			{
				const std::vector<std::uint8_t> header = Capturer::MakeHeader(picture.width, picture.height);
				std::fwrite(header.data(), 1, header.size(), file);
				// GL_BGRA bytes and bottom-up rows are what the header announces, so the buffer is
				// written as it was read.
				std::fwrite(picture.pixels.data(), sizeof(std::uint32_t), picture.pixels.size(), file);
				std::fclose(file);
			}
			else
				VEK_LOG_WARNING("Could not open file for writing: " << path);
			// Moves on even when the file could not be opened, so a failed picture leaves a gap in
			// the numbers.
			next.fetch_add(1);
		}
	}

	Capturer::Capturer(DrawScreen drawScreen, std::uint32_t framebuffer)
		: drawScreen_(std::move(drawScreen)), framebuffer_(framebuffer),
		  nextPicture_(std::make_shared<std::atomic<std::int32_t>>(0)),
		  queue_(std::make_unique<ThreadedWorkQueue>())
	{
		queue_->Enqueue([next = nextPicture_] { FindNextNumber(*next); });
	}

	// Defined here, where ThreadedWorkQueue is a complete type, which the unique_ptr needs to
	// delete it.
	Capturer::~Capturer() = default;

	std::string Capturer::GetPictureName(std::int32_t number)
	{
		std::ostringstream name;
		name << CaptureFolder << "/capture" << std::setw(7) << std::setfill('0') << number << ".tga";
		return name.str();
	}

	std::vector<std::uint8_t> Capturer::MakeHeader(std::int32_t width, std::int32_t height)
	{
		std::vector<std::uint8_t> header(HeaderSize, 0);
		header[2] = 2;  // uncompressed true colour
		// Sizes are stored low byte first in 16 bits: a width of 1920 (0x780) becomes 0x80, 0x07.
		header[12] = static_cast<std::uint8_t>(width & 0xFF);
		header[13] = static_cast<std::uint8_t>((width >> 8) & 0xFF);
		header[14] = static_cast<std::uint8_t>(height & 0xFF);
		header[15] = static_cast<std::uint8_t>((height >> 8) & 0xFF);
		header[16] = 32;  // bits per pixel
		header[17] = 8;   // eight alpha bits, rows from the bottom up
		return header;
	}

	bool Capturer::CaptureFrame()
	{
		// With two frames per picture, counts 0 and 2 are skipped and 1 and 3 record. The count
		// advances even when the call returns early below.
		const bool record = frameCounter_ % FramesPerPicture == FramesPerPicture - 1;
		++frameCounter_;
		const std::vector<Viewport>& viewports = GetViewports();
		if (!record || viewports.empty())
			return false;
		const Viewport& view = viewports[0];
		if (view.pixelWidth <= 0 || view.pixelHeight <= 0)
			return false;

		RenderTarget::Bind(framebuffer_);
		glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
		// glClear leaves the depth buffer alone while depth writes are off, so they are switched
		// on first.
		glDepthMask(GL_TRUE);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		// OpenGL counts rows from the bottom, the view from the top: a window height of 720,
		// pixelY 20 and pixelHeight 600 give 100.
		const GLint bottom = view.windowHeight - view.pixelY - view.pixelHeight;
		glViewport(view.pixelX, bottom, view.pixelWidth, view.pixelHeight);
		if (drawScreen_)
			drawScreen_();

		auto picture = std::make_shared<Picture>();
		picture->width = view.pixelWidth;
		picture->height = view.pixelHeight;
		picture->pixels.resize(static_cast<std::size_t>(view.pixelWidth) * static_cast<std::size_t>(view.pixelHeight));
		// The drawing may have bound another target, so the framebuffer is bound again before the
		// read.
		RenderTarget::Bind(framebuffer_);
		glPixelStorei(GL_PACK_ALIGNMENT, 4);
		glReadPixels(view.pixelX, bottom, view.pixelWidth, view.pixelHeight, GL_BGRA, GL_UNSIGNED_BYTE,
			picture->pixels.data());
		queue_->Enqueue([next = nextPicture_, picture] { WritePicture(*next, *picture); });
		return true;
	}

	bool Capturer::HasPendingWrites() const
	{
		return queue_->HasPendingWork();
	}

	void EnsureCapturer(std::unique_ptr<Capturer>& owner, const Capturer::DrawScreen& drawScreen,
		std::uint32_t framebuffer)
	{
		if ((DesktopSwitches::capture || DesktopSwitches::captureOne) && !owner)
			owner = std::make_unique<Capturer>(drawScreen, framebuffer);
	}

	void CaptureIfSwitched(Capturer* capturer)
	{
		if (!capturer || !(DesktopSwitches::capture || DesktopSwitches::captureOne))
			return;
		if (capturer->CaptureFrame())
			DesktopSwitches::captureOne = false;
	}
}
