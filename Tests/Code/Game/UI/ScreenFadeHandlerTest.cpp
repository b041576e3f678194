/*
 * Checks how screen fades are queued, timed, drawn and removed. Requests go into one of two lists,
 * under or over the HUD, and get an id by which they are later removed or given a texture. The
 * fixture loads two flash definitions, installs its own settings object and points a draw context
 * at a recording batch. Tests add requests, move time on with Update, then look at the lists or at
 * the colours the draw calls left behind.
 */
#include "Game/UI/ScreenFadeHandler.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"
#include "Game/Definitions/ScreenFlashDefinition.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingPrimitiveBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Keeps the colour of every rectangle drawn, one per pass.
		class ColourBatch : public test::RecordingPrimitiveBatch
		{
		public:
			void End() override
			{
				// A pass without vertices adds no entry, so an empty list means that nothing was
				// drawn.
				if (!GetVertices().empty())
					colours.push_back(GetVertices().front().colour);
				RecordingPrimitiveBatch::End();
			}
			std::vector<Color32> colours;
		};

		ScreenFade Plain(const Color4& colour, float duration, int32_t mode)
		{
			return ScreenFade(colour, duration, mode, MathTools::Linear);
		}

		class ScreenFadeHandlerTest : public testing::Test
		{
		protected:
			static void SetUpTestSuite()
			{
				// The static initialiser runs once per process, so a repeated suite set-up does
				// not load the table twice.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<ScreenFlashDefinition>::Instance(),
								  R"(<ScreenFlashDefinitions>
						<ScreenFlash Name="sf_plain"><Color>1 1 1 1</Color><Time>0.5</Time></ScreenFlash>
						<ScreenFlash Name="sf_hazard"><Color>1 0 0 1</Color><Time>0.5</Time>
							<PhotosensitivityHazard>true</PhotosensitivityHazard><AfterUI>true</AfterUI></ScreenFlash>
						</ScreenFlashDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}
			ScreenFadeHandlerTest()
			{
				// The handler is a global pointer to a member of this fixture; the destructor sets
				// it back to null so that it does not outlive the object.
				SettingsHandler::SetInstance(&settings_);
				settings_.Register("Game.DisableFlashing", "", Variant(false), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				Viewport view;
				view.marginRect = fpRect{0.0f, 0.0f, 100.0f, 100.0f};
				context_.viewport = view;
				context_.primitiveBatch = &batch_;
			}
			~ScreenFadeHandlerTest() override { SettingsHandler::SetInstance(nullptr); }

			void Run(float seconds, float step = 1.0f / 60.0f)
			{
				// The bound is half a step short of the end, so rounding in the sum cannot add or
				// lose an update: 3 s at 1/60 makes 180.
				for (float t = 0.0f; t < seconds - step * 0.5f; t += step)
					fades_.Update(step);
			}

			SettingsHandler settings_;
			ScreenFadeHandler fades_;
			ColourBatch batch_;
			DrawContext context_;
		};

		TEST_F(ScreenFadeHandlerTest, IdsCountAcrossBothListsAndAreNotReused)
		{
			EXPECT_EQ(fades_.AddRequest(Plain({}, 1.0f, 0), true, 0.0f, false), 1);
			EXPECT_EQ(fades_.FadeToBlack(1.0f), 2);
			EXPECT_EQ(fades_.Flash(true, 1.0f, {}), 3);
			// Removing the newest request first shows that ids are not taken from the list: the
			// next one is 4, not 3 again.
			fades_.RemoveRequest(3);
			EXPECT_EQ(fades_.AddImageRequest(Plain({}, 1.0f, 0), InternString(""), true, 0.0f, false), 4);
			EXPECT_EQ(fades_.GetUnderHud().size(), 2u);
			EXPECT_EQ(fades_.GetOverHud().size(), 1u);
		}

		TEST_F(ScreenFadeHandlerTest, FadeToBlackStaysUntilRemovedByItsId)
		{
			const int32_t id = fades_.FadeToBlack(0.5f);
			Run(3.0f);
			ASSERT_EQ(fades_.GetOverHud().size(), 1u);
			// The fade ended after 0.5 s of the 3 s, yet it stays listed and holds full strength.
			EXPECT_FLOAT_EQ(fades_.GetOverHud()[0].fade.GetStrength(), 1.0f);
			fades_.RemoveRequest(999);  // unknown: ignored
			EXPECT_EQ(fades_.GetOverHud().size(), 1u);
			fades_.RemoveRequest(id);
			EXPECT_TRUE(fades_.GetOverHud().empty());
		}

		TEST_F(ScreenFadeHandlerTest, ADelayedFadeGoesInTheUpdateItsRunningTimeReachesItsDuration)
		{
			fades_.AddRequest(Plain({}, 1.0f, ScreenFade::FadeToColor), true, 0.5f, false);
			// Quarter steps are exact: 2 waiting updates, then 4 running ones.
			int updates = 0;
			// The cap of 100 ends the loop if the fade is never removed.
			while (!fades_.GetUnderHud().empty() && updates < 100)
			{
				fades_.Update(0.25f);
				++updates;
			}
			EXPECT_EQ(updates, 6);
		}

		TEST_F(ScreenFadeHandlerTest, AWaitingFadeShowsOnlyWhenItFadesFromItsColour)
		{
			struct Case
			{
				int32_t mode;
				bool drawn;
			};
			for (const Case& c : {Case{ScreenFade::FadeFromColor, true}, Case{ScreenFade::FadeToColor, false},
					 Case{ScreenFade::RiseAndFall, false}})
			{
				// A handler of its own for each case keeps earlier requests out of the drawing.
				ScreenFadeHandler fades;
				fades.AddRequest(Plain({0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, c.mode), true, 2.0f, false);
				// 0.5 s of the 2 s delay has passed, so the fade is still waiting when it is
				// drawn.
				fades.Update(0.5f);
				batch_.colours.clear();
				fades.DrawUnderHud(context_);
				EXPECT_EQ(!batch_.colours.empty(), c.drawn) << "mode " << c.mode;
			}
		}

		TEST_F(ScreenFadeHandlerTest, LaterRequestsDrawOverEarlierOnesInTheirOwnList)
		{
			// With a duration of zero the colour is there in full without any Update.
			fades_.AddRequest(Plain({1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, ScreenFade::FadeToColor), false, 0.0f, false);
			fades_.AddRequest(Plain({0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, ScreenFade::FadeToColor), false, 0.0f, false);
			fades_.AddRequest(Plain({0.0f, 1.0f, 0.0f, 1.0f}, 0.0f, ScreenFade::FadeToColor), false, 0.0f, true);
			fades_.DrawUnderHud(context_);
			ASSERT_EQ(batch_.colours.size(), 2u);
			EXPECT_EQ(batch_.colours[0].r, 255);
			EXPECT_EQ(batch_.colours[1].b, 255);
			batch_.colours.clear();
			fades_.DrawOverHud(context_);
			ASSERT_EQ(batch_.colours.size(), 1u);
			EXPECT_EQ(batch_.colours[0].g, 255);
		}

		TEST_F(ScreenFadeHandlerTest, FlashesFollowTheirDefinitionAndTheFlashingSetting)
		{
			test::LogCapture log;
			fades_.PlayScreenFlash(InternString("sf_plain"));
			ASSERT_EQ(fades_.GetUnderHud().size(), 1u);
			EXPECT_EQ(fades_.GetUnderHud()[0].fade.mode, ScreenFade::RiseAndFall);
			EXPECT_EQ(fades_.GetUnderHud()[0].fade.viewIndex, 0);
			EXPECT_TRUE(fades_.GetUnderHud()[0].autoRemove);

			// The definition's AfterUI puts this flash in the list over the HUD.
			fades_.PlayScreenFlash(InternString("sf_hazard"));
			EXPECT_EQ(fades_.GetOverHud().size(), 1u);
			// With flashing disabled the hazard flash is dropped without a message, while the
			// plain one still plays.
			settings_.Set("Game.DisableFlashing", Variant(true));
			fades_.PlayScreenFlash(InternString("sf_hazard"));
			fades_.PlayScreenFlash(InternString("sf_plain"));
			EXPECT_EQ(fades_.GetOverHud().size(), 1u);
			EXPECT_EQ(fades_.GetUnderHud().size(), 2u);
			EXPECT_TRUE(log.Problems().empty());

			fades_.PlayScreenFlash(InternString("sf_nowhere"));
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: Missing ScreenFlash definition: sf_nowhere\n"});
			// The three flashes that played took ids; the suppressed and the undefined one took
			// none.
			EXPECT_EQ(fades_.lastRequestId, 3);
		}

		TEST_F(ScreenFadeHandlerTest, ATextureForAGoneRequestIsDropped)
		{
			Texture texture;
			texture.region = fpRect{0.0f, 0.0f, 8.0f, 8.0f};
			const int32_t kept = fades_.AddImageRequest(Plain({}, 1.0f, 0), InternString(""), false, 0.0f, true);
			const int32_t gone = fades_.AddImageRequest(Plain({}, 1.0f, 0), InternString(""), false, 0.0f, true);
			fades_.RemoveRequest(gone);
			fades_.OnTextureLoaded(gone, texture);
			ASSERT_EQ(fades_.GetOverHud().size(), 1u);
			// The late texture must not land on the request that is still listed, whose region is
			// still empty.
			EXPECT_TRUE(fades_.GetOverHud()[0].fade.texture.region.width == 0.0f);
			fades_.OnTextureLoaded(kept, texture);
			EXPECT_EQ(fades_.GetOverHud()[0].fade.texture.region.width, 8.0f);
		}
	}
}
