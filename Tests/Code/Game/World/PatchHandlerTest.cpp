#include "Game/World/PatchHandler.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		class PatchHandlerTest : public ::testing::Test
		{
		protected:
			// The cache is program-wide: every test starts and ends with it empty.
			void SetUp() override
			{
				PatchHandler::Clear();
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				log_.Sink().Clear();
			}
			void TearDown() override { PatchHandler::Clear(); }

			// Patchsets/mine.le with one Area per name. The directory already knows
			// the path, so a rewrite is what the next read of the file gives.
			void WriteMine(const std::string& areas)
			{
				root_.Write("Bundle/Patchsets/mine.le", "<Patchset><Name>mine</Name><Areas>" + areas + "</Areas></Patchset>");
			}

			static std::string Area(const std::string& name) { return "<Area><Name>" + name + "</Name></Area>"; }

			test::TempFolder root_;
			test::LogCapture log_;
		};

		TEST_F(PatchHandlerTest, PatchsetIsReadOnceUntilTheCacheIsCleared)
		{
			WriteMine(Area("hall"));
			FileHandler::RemapBundles();
			const Patchset::Patch* hall = PatchHandler::GetPatch("mine", "hall");
			ASSERT_NE(hall, nullptr);
			EXPECT_EQ(hall->name, "hall");
			EXPECT_EQ(hall->owner->path, "Patchsets/mine.le");
			EXPECT_FALSE(log_.Contains("already loaded"));

			WriteMine(Area("cellar"));
			EXPECT_EQ(PatchHandler::GetPatch("mine", "hall"), hall);
			EXPECT_EQ(PatchHandler::GetPatch("mine", "cellar"), nullptr);
			EXPECT_EQ(log_.CountContaining("INFO: Patchset already loaded: mine\n"), 2u);

			PatchHandler::Clear();
			EXPECT_NE(PatchHandler::GetPatch("mine", "cellar"), nullptr);
			EXPECT_EQ(PatchHandler::GetPatch("mine", "hall"), nullptr);
		}

		TEST_F(PatchHandlerTest, HeldPatchsetOutlivesClear)
		{
			WriteMine(Area("hall"));
			FileHandler::RemapBundles();
			const std::shared_ptr<Patchset> held = PatchHandler::LoadPatchset("mine");
			PatchHandler::Clear();
			EXPECT_EQ(held->patches.at("hall").owner, held.get());
			EXPECT_NE(PatchHandler::LoadPatchset("mine"), held);
		}

		TEST_F(PatchHandlerTest, WipAndUnknownPatchesAreNull)
		{
			WriteMine(Area("wip_hall") + Area("hall"));
			FileHandler::RemapBundles();
			EXPECT_EQ(PatchHandler::GetPatch("mine", "wip_hall"), nullptr);
			EXPECT_EQ(PatchHandler::GetPatch("mine", "cellar"), nullptr);
			EXPECT_NE(PatchHandler::GetPatch("mine", "hall"), nullptr);
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		TEST_F(PatchHandlerTest, FailedLoadIsTriedAgainOnTheNextRequest)
		{
			root_.Write("Bundle/Patchsets/mine.le", "<Patchset><Areas/></Patchset>");
			FileHandler::RemapBundles();
			EXPECT_THROW(PatchHandler::LoadPatchset("mine"), std::runtime_error);
			EXPECT_THROW(PatchHandler::GetPatch("mine", "hall"), std::runtime_error);

			WriteMine(Area("hall"));
			EXPECT_NE(PatchHandler::GetPatch("mine", "hall"), nullptr);
			EXPECT_FALSE(log_.Contains("already loaded"));
		}

		TEST_F(PatchHandlerTest, MissingFileIsFatal)
		{
			EXPECT_THROW(PatchHandler::LoadPatchset("nowhere"), FatalError);
			EXPECT_TRUE(log_.Contains("Patchsets/nowhere.le"));
		}
	}
}
