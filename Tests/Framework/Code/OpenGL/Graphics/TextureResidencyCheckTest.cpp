/*
 * Covers the check of whether an uploaded texture is resident: queueing it for the main thread,
 * hooking it to uploads through Init and Shutdown, and the outcome Run reports for each driver
 * answer. A queued check owns a reference to its texture, so the tests watch lifetimes through
 * weak pointers and pump the queue to let the reference go. WorkQueues::Create has to come before
 * a check can be queued.
 */
#include "OpenGL/Graphics/TextureResidencyCheck.h"

#include "Common/Thread/WorkQueues.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "OpenGL/Graphics/VertexBufferPool.h"

#include "Support/RecordingTextureBatch.h"

#include "BatchTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vek
{
	namespace
	{
		using Outcome = TextureResidencyCheck::Outcome;

		class TextureResidencyCheckTest : public test::BatchTest
		{
		protected:
			void TearDown() override
			{
				// Unhooks the uploads before the queues go, so that no later upload tries to queue
				// a check in between.
				TextureResidencyCheck::Shutdown();
				WorkQueues::Destroy();
				// The colour mask also limits glClear, so a mask left closed would spoil the next
				// test's picture.
				glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
				glDepthMask(GL_TRUE);
				glDisable(GL_BLEND);
				glUseProgram(0);
				BatchTest::TearDown();
			}

			// This initialiser runs while the fixture is constructed, before SetUp, so what
			// MakeTexture needs has to be ready by then.
			std::shared_ptr<PhysicalTexture> texture_ = MakeTexture(2, 2, std::vector<test::Rgba>(4, {255, 0, 0, 255}))
															 .physical;
		};

		TEST_F(TextureResidencyCheckTest, CheckIsQueuedHoldingTheTextureUntilTheMainThreadRunsIt)
		{
			EXPECT_FALSE(TextureResidencyCheck::Queue(texture_)) << "no main-thread queue yet";
			WorkQueues::Create();
			PumpedWorkQueue* queue = WorkQueues::GetMainThreadQueue();
			ASSERT_TRUE(TextureResidencyCheck::Queue(texture_));
			EXPECT_TRUE(queue->HasPendingWork());
			std::weak_ptr<PhysicalTexture> watched = texture_;
			texture_.reset();
			EXPECT_FALSE(watched.expired());
			queue->Pump();
			EXPECT_TRUE(watched.expired());
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST_F(TextureResidencyCheckTest, EveryUploadQueuesItsCheckWhileInitialised)
		{
			WorkQueues::Create();
			PumpedWorkQueue* queue = WorkQueues::GetMainThreadQueue();
			// Sixteen zeroed bytes: 2 × 2 pixels of 4 channels.
			const SharedByteArray pixels(new unsigned char[16]());
			const auto makeTexture = [] {
				auto texture = std::make_shared<PhysicalTexture>();
				texture->size = {2.0f, 2.0f};
				texture->pixelSize = {2, 2};
				texture->texelScale = {0.5f, 0.5f};
				texture->channels = 4;
				return texture;
			};

			auto before = makeTexture();
			before->Upload(pixels, {});
			EXPECT_FALSE(queue->HasPendingWork()) << "not hooked before Init";

			TextureResidencyCheck::Init();
			// A second Init must not hook the uploads twice; two queued checks would raise the use
			// count below from 2 to 3.
			TextureResidencyCheck::Init();
			auto texture = makeTexture();
			texture->Upload(pixels, {});
			ASSERT_NE(texture->glName, 0u);
			EXPECT_TRUE(queue->HasPendingWork());
			// One check, holding the texture until the main thread runs it.
			EXPECT_EQ(texture.use_count(), 2);
			std::weak_ptr<PhysicalTexture> watched = texture;
			texture.reset();
			EXPECT_FALSE(watched.expired());
			queue->Pump();
			EXPECT_TRUE(watched.expired());
			EXPECT_FALSE(queue->HasPendingWork());

			// A texture no shared pointer holds has nothing a job could keep.
			{
				PhysicalTexture unowned;
				unowned.pixelSize = {2, 2};
				unowned.channels = 4;
				unowned.Upload(pixels, {});
				EXPECT_NE(unowned.glName, 0u);
				EXPECT_FALSE(queue->HasPendingWork()) << "unowned texture";
			}

			TextureResidencyCheck::Shutdown();
			auto after = makeTexture();
			after->Upload(pixels, {});
			EXPECT_FALSE(queue->HasPendingWork()) << "unhooked by Shutdown";
			EXPECT_EQ(after.use_count(), 1);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST_F(TextureResidencyCheckTest, OutcomeFollowsWhatTheDriverSays)
		{
			// The query is passed in, so all three driver answers can be played through on any
			// machine.
			struct Case
			{
				TextureResidencyCheck::Query query;
				Outcome expected;
				bool draws;
			};
			const Case cases[] = {
				{[]() -> std::optional<bool> { return std::nullopt; }, Outcome::Unavailable, false},
				{[]() -> std::optional<bool> { return true; }, Outcome::Resident, false},
				{[]() -> std::optional<bool> { return false; }, Outcome::Drawn, true},
			};
			const test::Rgba clear{0, 0, 100, 255};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(static_cast<int>(c.expected));
				context_.Clear(clear);
				// The count keeps growing, so it is compared before and after Run to see whether a
				// draw uploaded vertices.
				const std::uint64_t uploads = GLBufferCalls::GetCounts().bufferData;
				EXPECT_EQ(TextureResidencyCheck::Run(texture_, c.query), c.expected);
				// The draw goes through a vertex buffer of the pool ...
				EXPECT_EQ(GLBufferCalls::GetCounts().bufferData > uploads, c.draws);
				// ... but leaves the picture being drawn alone.
				EXPECT_EQ(context_.ReadPixel(0, 0), clear);
				EXPECT_EQ(context_.ReadPixel(40, 20), clear);
			}
			EXPECT_EQ(TextureResidencyCheck::Run(nullptr), Outcome::NoTexture);
			EXPECT_EQ(TextureResidencyCheck::Run(test::MakeTestPhysicalTexture(0, {1, 1})), Outcome::NoTexture);
		}

		TEST_F(TextureResidencyCheckTest, DriverQueryAnswersOrIsUnavailableWithoutErrors)
		{
			const Outcome outcome = TextureResidencyCheck::Run(texture_);
			// The driver decides which of the three it is; NoTexture would be wrong, as the
			// texture exists.
			EXPECT_TRUE(outcome == Outcome::Resident || outcome == Outcome::Unavailable || outcome == Outcome::Drawn);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}
	}
}
