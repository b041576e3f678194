/*
 * Checks the frame capturer against a real GL context: pictures are drawn through a callback,
 * written to numbered files in the save folder and read back as raw bytes. The fixture supplies a
 * 16 by 16 target, a view inside it and a two-coloured drawing whose halves show which way up a
 * picture was stored. Capturing works in cycles of two frames, of which the second records, so
 * tests call it in pairs. Writes may still be pending when a call returns, so a test waits for
 * them before it looks at files or logged warnings.
 */
#include "Common/Graphics/Viewport.h"
#include "Desktop/System/Capturer.h"
#include "Desktop/System/DesktopSwitches.h"

#include "DesktopTestSupport.h"
#include "Support/GLTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr int ContextSize = 16;

		class CapturerTest : public test::DesktopTest
		{
		protected:
			// The view is smaller than the target and not square, so swapped sides or a picture of
			// the whole target would show up in the header and size checks.
			CapturerTest() : context_(ContextSize, ContextSize) { SetView(8, 4); }

			~CapturerTest() override
			{
				// The switches are static and outlive the fixture; left on, they would carry over
				// into a later test in the same process.
				DesktopSwitches::capture = false;
				DesktopSwitches::captureOne = false;
			}

			// View 0 at the top left of the context's target.
			static void SetView(int width, int height)
			{
				ResetViewports();
				Viewport& view = GetViewports()[0];
				view.windowWidth = ContextSize;
				view.windowHeight = ContextSize;
				view.pixelWidth = width;
				view.pixelHeight = height;
			}

			// Draws the view's top half red and its bottom half blue, inside the
			// GL viewport the capturer set.
			Capturer::DrawScreen TwoColours()
			{
				// The callback holds the fixture's pointer, so a capturer must not draw after the
				// fixture is gone.
				return [this] {
					++draws_;
					GLint box[4] = {};
					glGetIntegerv(GL_VIEWPORT, box);
					// glClear ignores the viewport and obeys only the scissor box, so the scissor
					// is what confines each colour to its half.
					glEnable(GL_SCISSOR_TEST);
					// GL counts rows from the bottom: with a height of 4, red starts two rows up
					// and blue fills the two rows below.
					glScissor(box[0], box[1] + box[3] / 2, box[2], box[3] - box[3] / 2);
					glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
					glClear(GL_COLOR_BUFFER_BIT);
					glScissor(box[0], box[1], box[2], box[3] / 2);
					glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
					glClear(GL_COLOR_BUFFER_BIT);
					glDisable(GL_SCISSOR_TEST);
				};
			}

			std::unique_ptr<Capturer> Make() { return std::make_unique<Capturer>(TwoColours(), context_.Framebuffer()); }

			static void WaitForWrites(const Capturer& capturer)
			{
				while (capturer.HasPendingWrites())
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}

			std::vector<std::uint8_t> ReadCapture(std::int32_t number) const
			{
				// A file that cannot be opened gives an empty vector, which the size checks then
				// report.
				std::ifstream file(save_.Path() / Capturer::GetPictureName(number), std::ios::binary);
				return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
			}

			test::GLTestContext context_;
			int draws_ = 0;
		};

		TEST(CapturerNameTest, PicturesAreNumberedWithSevenDigits)
		{
			EXPECT_EQ(Capturer::GetPictureName(12), "Captures/capture0000012.tga");
			EXPECT_EQ(Capturer::GetPictureName(1234567), "Captures/capture1234567.tga");
		}

		TEST_F(CapturerTest, EverySecondFrameIsWrittenAsABottomUpBgraPicture)
		{
			auto capturer = Make();
			EXPECT_FALSE(capturer->CaptureFrame());
			EXPECT_EQ(draws_, 0);
			EXPECT_TRUE(capturer->CaptureFrame());
			EXPECT_EQ(draws_, 1);
			WaitForWrites(*capturer);
			EXPECT_EQ(capturer->GetNextPictureNumber(), 1);

			const std::vector<std::uint8_t> file = ReadCapture(0);
			ASSERT_EQ(file.size(), Capturer::HeaderSize + 4u * 8u * 4u);
			const std::vector<std::uint8_t> header(file.begin(), file.begin() + Capturer::HeaderSize);
			// An uncompressed true-colour TGA header: width 8 and height 4 as little-endian pairs,
			// 32 bits per pixel, and a last byte of 8 for eight alpha bits with the origin at the
			// bottom left.
			EXPECT_EQ(header, (std::vector<std::uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 4, 0, 32, 8}));
			// The first rows in the file are the bottom of the picture.
			const auto pixel = [&](int row, int column) {
				// Row 2, column 0 lies 2 * 8 * 4 = 64 bytes after the header.
				const std::size_t at = Capturer::HeaderSize + (static_cast<std::size_t>(row) * 8 + column) * 4;
				return std::vector<std::uint8_t>(file.begin() + at, file.begin() + at + 4);
			};
			const std::vector<std::uint8_t> blue{255, 0, 0, 255};
			const std::vector<std::uint8_t> red{0, 0, 255, 255};
			EXPECT_EQ(pixel(0, 0), blue);
			EXPECT_EQ(pixel(1, 7), blue);
			EXPECT_EQ(pixel(2, 0), red);
			EXPECT_EQ(pixel(3, 7), red);
		}

		TEST_F(CapturerTest, NumberingContinuesAfterTheHighestPictureInTheFolder)
		{
			save_.Write("Captures/capture0000007.tga", "x");
			// The gap between 7 and 41 is not filled: the next picture is 42.
			save_.Write("Captures/capture0000041.tga", "x");
			save_.Write("Captures/notes.txt", "x");
			auto capturer = Make();
			capturer->CaptureFrame();
			capturer->CaptureFrame();
			WaitForWrites(*capturer);
			EXPECT_EQ(ReadCapture(42).size(), Capturer::HeaderSize + 4u * 8u * 4u);
			EXPECT_EQ(capturer->GetNextPictureNumber(), 43);
		}

		TEST_F(CapturerTest, CaptureOneTurnsItselfOffAfterOnePicture)
		{
			std::unique_ptr<Capturer> owner;
			EnsureCapturer(owner, TwoColours(), context_.Framebuffer());
			EXPECT_FALSE(owner) << "made only once a switch is on";

			DesktopSwitches::captureOne = true;
			EnsureCapturer(owner, TwoColours(), context_.Framebuffer());
			ASSERT_TRUE(owner);
			Capturer* made = owner.get();
			CaptureIfSwitched(owner.get());
			EXPECT_TRUE(DesktopSwitches::captureOne) << "the first frame of the cycle records nothing";
			CaptureIfSwitched(owner.get());
			EXPECT_FALSE(DesktopSwitches::captureOne);
			// With the switch off these two calls must do nothing; a full cycle here would raise
			// the draw count to 2.
			CaptureIfSwitched(owner.get());
			CaptureIfSwitched(owner.get());
			EXPECT_EQ(draws_, 1);

			DesktopSwitches::capture = true;
			EnsureCapturer(owner, TwoColours(), context_.Framebuffer());
			EXPECT_EQ(owner.get(), made) << "kept once made";
		}

		TEST_F(CapturerTest, AFolderThatCannotBeMadeWarnsForEachPictureAndCapturingGoesOn)
		{
			// A file where the folder should be: no permission setting stops
			// the tests' root user, this does.
			save_.Write("Captures", "in the way");
			auto capturer = Make();
			for (int frame = 0; frame < 4; ++frame)
				capturer->CaptureFrame();
			WaitForWrites(*capturer);
			// Four frames make two pictures, and each failed one still uses up its number, so the
			// second warning names picture 1.
			EXPECT_EQ(log_.CountContaining("Could not open file for writing: "), 2u);
			EXPECT_TRUE(log_.Contains(FileHandler::GetFullPath(Capturer::GetPictureName(1),
				FileHandler::RootPath::SaveData)));
			EXPECT_EQ(capturer->GetNextPictureNumber(), 2);
		}

		TEST_F(CapturerTest, AResizeWhileCapturingGivesPicturesOfTheNewSize)
		{
			auto capturer = Make();
			capturer->CaptureFrame();
			capturer->CaptureFrame();
			// Changed between two cycles, so picture 0 keeps 8 by 4 and picture 1 is 16 by 16.
			SetView(ContextSize, ContextSize);
			capturer->CaptureFrame();
			capturer->CaptureFrame();
			WaitForWrites(*capturer);
			const std::vector<std::uint8_t> small = ReadCapture(0);
			const std::vector<std::uint8_t> large = ReadCapture(1);
			EXPECT_EQ(small.size(), Capturer::HeaderSize + 4u * 8u * 4u);
			ASSERT_EQ(large.size(), Capturer::HeaderSize + 4u * ContextSize * ContextSize);
			// Bytes 12 and 14 are the low bytes of width and height, enough for a value of 16.
			EXPECT_EQ(large[12], ContextSize);
			EXPECT_EQ(large[14], ContextSize);
		}
	}
}
