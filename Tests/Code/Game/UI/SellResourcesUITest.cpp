/*
 * Drives the resource selling screen through a whole sale: closed, line-up of the stacks, tally of
 * their units, done, and closed again after an outro. The fixture writes a small UI sheet, sets
 * short timings in the shared menu definition and builds the screen on a HUD of its own. Tests
 * open a sale, advance it in exact steps and compare the state, money, stack positions and waiting
 * effects with the sounds, rumbles and log lines that were recorded. The last test draws the
 * stacks through OpenGL and reads the pixels back.
 */
#include "Game/UI/SellResourcesUI.h"

#include "Code/Game/UI/HudResources.h"
#include "Code/Game/UI/HudWidgetFixture.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/GameUI.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingRumblePlayer.h"
#include "Support/RecordingTextureBatch.h"
#include "Common/Input/UserInput.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "Support/GLTestContext.h"
#include "Common/System/SystemComponents.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Steps of 1/32 s, exact in binary.
		constexpr float Dt = 0.03125f;

		using Sale = std::vector<std::pair<mapped_const_string_ref, std::int32_t>>;

		// The screen over "UI/sell" of the test's own on the 1280 × 720 view: the
		// panel of 800 × 80 at (240, 300); a stack is 60 × 80 with its 40 × 40
		// image at (10, 0) and its label below. Effects are the fixture's
		// "burst"; the tuning starts from whole steps and no effects.
		class SellResourcesUITest : public HudWidgetFixture
		{
		protected:
			void SetUp() override
			{
				HudWidgetFixture::SetUp();
				LoadResources();
				// The record is shared by all tests in the process, so it starts from fresh
				// settings here; otherwise one test's tuning would leak into the next.
				Tuning() = SellResourcesSettings{};
				SellResourcesSettings& tuning = Tuning();
				tuning.mineralLineupInterval = 0.125f;
				tuning.mineralLineupScaleTime = 0.125f;
				tuning.tallySequenceFinalDelay = 0.25f;
				tuning.stackCountdownInterval = 0.125f;
				tuning.finalDelay = 0.25f;
				// The panel is 800 wide, so a cap of 1000 never limits the spacing unless a test
				// lowers it.
				tuning.maxResourceSpacing = 1000.0f;
				tuning.rowSpacing = 90.0f;
				tuning.mineralsPerRow = 4;
				tuning.maxRows = 2;

				WriteSheet();
				rumble_ = std::make_shared<RecordingRumblePlayer>();
				components_->rumblePlayer = rumble_;
				hud_ = std::make_unique<GameUI>();
				hud_->particleManager = std::make_shared<ParticleManager>(cache_, ParticleManager::DefaultSetName);
				screen_ = std::make_shared<SellResourcesUI>(*components_, *hud_);
				// Messages logged during set-up are dropped, so the tests count only what the
				// screen reports afterwards.
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				// The screen goes before the HUD it was built on, and both go before the base
				// fixture tears down its part.
				screen_.reset();
				hud_.reset();
				HudWidgetFixture::TearDown();
			}

			// Gives write access to a record that the table hands out as const. A change works on
			// a screen that already exists and lasts until the next SetUp.
			static SellResourcesSettings& Tuning()
			{
				// The table's own record, which the screen reads at every use.
				return const_cast<MenuDefinition&>(DefinitionTable<MenuDefinition>::Instance().GetDefault())
					.sellResources;
			}

			void WriteSheet()
			{
				const std::string stack = Box("ui_sell_resources_stack", 60, 80,
					Part("dynimage_shadow", "icon", 12, 2) + Part("dynimage_resource", "icon", 10, 0) +
						Part("label_stack", "count", 0, 50));
				// At 10 frames a second the outro label on frame 3 leaves frames 3 to 5, about 0.3
				// s, for the closing animation.
				const std::string screen = "<Definition Name=\"ui_sell_resources\" FrameCount=\"6\">"
										   "<Shape Name=\"bounds\" Kind=\"3\"><Keyframe Last=\"5\"/><Points>0 0 1280 0 "
										   "1280 720 0 720</Points></Shape>" +
					Part("panel_window", "window", 200, 200, 6) + Part("panel_resources", "panel", 240, 300, 6) +
					Part("label_money", "count", 600, 500, 6) + Part("label_bonus", "count", 600, 540, 6) +
					"<Label Frame=\"0\" Name=\"idle\"/><Label Frame=\"3\" Name=\"outro\"/>" +
					"</Definition>";
				Manager(Box("icon", 40, 40) + Box("count", 60, 20) + Box("window", 880, 400) + Box("panel", 800, 80) +
						stack + screen,
					"FrameRate=\"10\"", "UI/sell");
			}

			void Step(float dt = Dt)
			{
				UpdateContext context{dt, 0.0};
				screen_->Update(context);
			}

			// Steps until the state is reached; false after 30 s without.
			bool StepUntil(std::int32_t state)
			{
				// The state is tested before each step, so nothing moves if it is already reached;
				// 960 steps of 1/32 s make the 30 s.
				for (int i = 0; i < 960 && screen_->GetState() != state; ++i)
					Step();
				// Asked once more because the last step may be the one that reaches the state.
				return screen_->GetState() == state;
			}

			// The order is that of the screen's stacks, which is the sorted one and not the order
			// in which the sale was given.
			std::vector<fpVector2> ImageCentres() const
			{
				std::vector<fpVector2> centres;
				for (const auto& stack : screen_->GetStacks())
					centres.push_back(stack->GetImageCentre());
				return centres;
			}

			// Pitches come in the order of playing, so the size of the result also tells how often
			// the cue was played.
			std::vector<float> Pitches(const std::string& cue) const
			{
				std::vector<float> pitches;
				for (const RecordingSoundPlayer::Call& call : sounds_->calls)
					if (call.cue == cue)
						pitches.push_back(call.pitch);
				return pitches;
			}

			std::vector<std::string> Rumbles() const
			{
				std::vector<std::string> names;
				for (const RecordingRumblePlayer::Call& call : rumble_->calls)
					names.push_back(call.name);
				return names;
			}

			// Keeps the entries in the given order, which lets a test pass them unsorted.
			static Sale Of(std::initializer_list<std::pair<const char*, std::int32_t>> entries)
			{
				Sale sale;
				for (const auto& [name, count] : entries)
					sale.emplace_back(InternString(name), count);
				return sale;
			}

			std::shared_ptr<RecordingRumblePlayer> rumble_;
			std::unique_ptr<GameUI> hud_;
			std::shared_ptr<SellResourcesUI> screen_;
		};

		TEST_F(SellResourcesUITest, AnEmptySaleOrOneOfUnknownResourcesIsDoneAtOnce)
		{
			EXPECT_EQ(screen_->GetState(), SellResourcesUI::Closed);
			// No Step follows: Open itself has to reach Done when there is nothing to show.
			screen_->Open({}, 0.0f);
			EXPECT_EQ(screen_->GetState(), SellResourcesUI::Done);
			EXPECT_TRUE(screen_->GetStacks().empty());

			screen_->Reset();
			// Neither an unknown name nor a known resource with a count of zero makes a stack, and
			// the unknown one is named in the log.
			screen_->Open(Of({{"su_nothing", 3}, {"su_r0", 0}}), 0.0f);
			EXPECT_EQ(screen_->GetState(), SellResourcesUI::Done);
			EXPECT_TRUE(screen_->GetStacks().empty());
			EXPECT_TRUE(log_.Contains("su_nothing")) << ::testing::PrintToString(log_.Lines());
		}

		TEST_F(SellResourcesUITest, StacksAreSortedByValueThenNameAndLaidOutInCentredRows)
		{
			// 3 stacks, four to a row: one row, spacing min(800 / 2, the cap).
			struct Case
			{
				float maxSpacing;
				float spacing;
			};
			for (const Case c : {Case{1000.0f, 400.0f}, Case{150.0f, 150.0f}})
			{
				SCOPED_TRACE(c.maxSpacing);
				Tuning().maxResourceSpacing = c.maxSpacing;
				screen_->Reset();
				// The dearest resource is given first and the two of equal value in reverse order,
				// so both the value and the name have to be compared.
				screen_->Open(Of({{"su_r2", 1}, {"su_cheap_b", 2}, {"su_cheap_a", 4}}), 0.0f);
				const auto& stacks = screen_->GetStacks();
				ASSERT_EQ(stacks.size(), 3u);
				EXPECT_EQ(stacks[0]->resource.name.ToStdString(), "su_cheap_a");
				EXPECT_EQ(stacks[0]->count, 4);
				EXPECT_EQ(stacks[1]->resource.name.ToStdString(), "su_cheap_b");
				EXPECT_EQ(stacks[2]->resource.name.ToStdString(), "su_r2");
				// One row of two: the centre line 340 plus half of a free row.
				const float left = 240.0f + (800.0f - 2.0f * c.spacing) / 2.0f;
				const std::vector<fpVector2> centres = ImageCentres();
				for (std::size_t i = 0; i < 3; ++i)
				{
					// With spacing 400 the centres are 240, 640 and 1040; with the cap of 150 the
					// row shrinks around the middle to 490, 640 and 790.
					EXPECT_NEAR(centres[i].x, left + float(i) * c.spacing, 0.01f) << i;
					EXPECT_NEAR(centres[i].y, 340.0f + 45.0f, 0.01f) << i;
				}
			}

			// Ten stacks, four to a row at most two rows: two rows of five.
			Tuning().maxResourceSpacing = 1000.0f;
			screen_->Reset();
			Sale ten;
			// Filled from the dearest down to the cheapest, the reverse of the expected order.
			for (int i = 9; i >= 0; --i)
				ten.emplace_back(InternString(("su_r" + std::to_string(i)).c_str()), 1);
			screen_->Open(ten, 0.0f);
			const std::vector<fpVector2> centres = ImageCentres();
			ASSERT_EQ(centres.size(), 10u);
			for (std::size_t i = 0; i < 10; ++i)
			{
				// The resource su_r0 is worth 1, su_r1 is worth 2 and so on, so the value gives
				// away the sorted place.
				EXPECT_EQ(screen_->GetStacks()[i]->resource.moneyValue, std::int32_t(i) + 1);
				// Ten stacks at four to a row would need three rows; the limit of two widens the
				// rows to five, with four gaps of 800 / 4 = 200. Stack 7 is in column 2 of the
				// second row, at (640, 430).
				EXPECT_NEAR(centres[i].x, 240.0f + float(i % 5) * 200.0f, 0.01f) << i;
				EXPECT_NEAR(centres[i].y, 340.0f + float(i / 5) * 90.0f, 0.01f) << i;
			}
		}

		TEST_F(SellResourcesUITest, OddRowCountsGiveFinitePositions)
		{
			// Counts below one are one; a row of one stack has no gaps to spread.
			struct Case
			{
				std::int32_t perRow;
				std::int32_t maxRows;
				fpVector2 first;
				fpVector2 second;
			};
			// In the first case each stack has a row to itself and sits in its middle. In the
			// other two the row limit becomes one, so both stacks share a row although only one
			// was asked for, 70 apart around 640. No row is left free then, so the line stays at
			// 340.
			const Case cases[] = {
				{1, 2, {640.0f, 340.0f}, {640.0f, 430.0f}},
				{0, 0, {605.0f, 340.0f}, {675.0f, 340.0f}},
				{1, -3, {605.0f, 340.0f}, {675.0f, 340.0f}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(testing::Message() << c.perRow << " " << c.maxRows);
				Tuning().mineralsPerRow = c.perRow;
				Tuning().maxRows = c.maxRows;
				Tuning().maxResourceSpacing = 70.0f;
				screen_->Reset();
				screen_->Open(Of({{"su_r0", 1}, {"su_r1", 1}}), 0.0f);
				const std::vector<fpVector2> centres = ImageCentres();
				ASSERT_EQ(centres.size(), 2u);
				EXPECT_NEAR(centres[0].x, c.first.x, 0.01f);
				EXPECT_NEAR(centres[0].y, c.first.y, 0.01f);
				EXPECT_NEAR(centres[1].x, c.second.x, 0.01f);
				EXPECT_NEAR(centres[1].y, c.second.y, 0.01f);
			}
			// A single stack sits on the panel's centre.
			screen_->Reset();
			// The last case's tuning still holds here; with no gap to divide by, the position must
			// still be the middle of the panel.
			screen_->Open(Of({{"su_r0", 1}}), 0.0f);
			ASSERT_EQ(ImageCentres().size(), 1u);
			EXPECT_NEAR(ImageCentres()[0].x, 640.0f, 0.01f);
		}

		TEST_F(SellResourcesUITest, TheTallySpeedAndPitchFollowTheNumberOfUnits)
		{
			struct Case
			{
				std::int32_t units;
				float speed;
			};
			// The share of 40 units taken off 0.7: a single unit is nearly as slow as
			// none, ten units run at 0.825.
			for (const Case c : {Case{1, 0.9825f}, Case{10, 0.825f}, Case{40, 0.3f}, Case{90, 0.3f}})
			{
				SCOPED_TRACE(c.units);
				// The recorder is shared by the cases, so old calls would spoil the count of
				// pitches.
				sounds_->calls.clear();
				screen_->Reset();
				screen_->Open(Of({{"su_r0", c.units}}), 0.0f);
				ASSERT_TRUE(StepUntil(SellResourcesUI::Tally));
				// The factor is 1 - 0.7 * units / 40: 10 units give 1 - 0.175 = 0.825. The share
				// stops growing at 40 units, so 90 units run no faster than 40.
				EXPECT_NEAR(screen_->GetSpeedFactor(), c.speed, 1e-6f);
				EXPECT_EQ(screen_->GetRemaining(), c.units);
				ASSERT_TRUE(StepUntil(SellResourcesUI::Done));
				// One su_r0 is worth 1 and the bonus is zero, so the money equals the number of
				// units.
				EXPECT_EQ(screen_->GetMoney(), c.units);
				const std::vector<float> pitches = Pitches("sell");
				// Each unit sold plays the cue once.
				ASSERT_EQ(pitches.size(), std::size_t(c.units));
				const float n = float(c.units);
				EXPECT_FLOAT_EQ(pitches.front(), 1.0f);
				// The pitch climbs from 1 and the last unit stops one n-th short of the full
				// range: 10 units end at 1 + 0.4 * 0.9 = 1.36. Unlike the speed, the range is not
				// held at 40 units; 90 units end near 2.19. A single unit stays at 1.
				EXPECT_FLOAT_EQ(pitches.back(), 1.0f + (0.3f + 0.4f * n / 40.0f) * (1.0f - 1.0f / n));
			}
		}

		TEST_F(SellResourcesUITest, EachStackPopsInOnceWithItsSoundEvenInALongStep)
		{
			screen_->Open(Of({{"su_r0", 2}, {"su_r1", 3}, {"su_r2", 1}}), 0.0f);
			ASSERT_EQ(screen_->GetState(), SellResourcesUI::Lineup);
			// The pops come at 0.125, 0.25 and 0.375 s.
			for (int i = 0; i < 4; ++i)
				Step();
			// Remaining grows as stacks pop in: after 4 / 32 = 0.125 s only the first stack's 2
			// units count.
			EXPECT_EQ(screen_->GetRemaining(), 2);
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"resources_pop_up"});
			// One step over the other two moments counts them both.
			Step(0.25f);
			// The clock goes from 0.125 to 0.375 s in one update, which adds the 3 and the 1 unit
			// of the other stacks and must still play a sound and a rumble for each.
			EXPECT_EQ(screen_->GetRemaining(), 6);
			EXPECT_EQ(Pitches("resources_pop_up").size(), 3u);
			EXPECT_EQ(Rumbles(), std::vector<std::string>(3, "resources_pop_up"));
			EXPECT_EQ(screen_->GetState(), SellResourcesUI::Lineup);
			ASSERT_TRUE(StepUntil(SellResourcesUI::Tally));
			// Units are counted at the pops alone; the change to the tally neither adds nor sells
			// any.
			EXPECT_EQ(screen_->GetRemaining(), 6);
		}

		TEST_F(SellResourcesUITest, GemsAndOresSoundAndRumbleByTheirKind)
		{
			screen_->Open(Of({{"su_gem", 1}, {"su_r0", 1}}), 0.0f);
			ASSERT_TRUE(StepUntil(SellResourcesUI::Done));
			// The cheaper ore goes first.
			EXPECT_EQ(sounds_->Cues(),
				(std::vector<std::string>{"resources_pop_up", "resources_pop_up", "sell", "sell_gem"}));
			// Every cue here has a rumble of the same name, in the same order.
			EXPECT_EQ(Rumbles(), sounds_->Cues());
			EXPECT_EQ(screen_->GetMoney(), 3);
		}

		TEST_F(SellResourcesUITest, MoneyEffectsOfAUnitAreSpreadAndCapped)
		{
			// The other effects are left unset, so the waiting list holds nothing but money
			// effects.
			Tuning().stackMoneyEffect = InternString("burst");
			Tuning().stackMoneyEffectMaxTime = 1.0f;
			Tuning().stackMoneyEffectMaxDelay = 0.05f;
			screen_->Open(Of({{"su_five", 2}}), 0.0f);
			ASSERT_TRUE(StepUntil(SellResourcesUI::Tally));
			// Stops in the very step that sells the first of the two units, before the second one
			// can add its effects.
			while (screen_->GetMoney() == 0)
				Step();
			const auto& pending = screen_->GetPendingEffects();
			ASSERT_EQ(pending.size(), 5u);
			// Five effects 0.05 s apart take 0.2 s in all, well inside the allowed second, so the
			// cap on the single delay decides the gap.
			for (std::size_t i = 1; i < pending.size(); ++i)
				EXPECT_NEAR(pending[i].startDelay - pending[i - 1].startDelay, 0.05f, 1e-6f) << i;
			// The first effect is made with no delay and the list is advanced in the same update,
			// so one step has already been taken off.
			EXPECT_NEAR(pending[0].startDelay, -Dt, 1e-6f);
			const fpVector2 image = screen_->GetStacks()[0]->GetImageCentre();
			// The effects start from the middle of the stack's image, here checked on the last
			// one.
			EXPECT_EQ(pending[4].x, image.x);
			EXPECT_EQ(pending[4].y, image.y);
		}

		TEST_F(SellResourcesUITest, TheFinalEffectPlaysItsSoundRumbleAndShake)
		{
			Tuning().allDoneEffect = InternString("burst");
			Tuning().allDoneSound = InternString("su_all_done");
			Tuning().allDoneSoundDelay = 0.125f;
			Tuning().allDoneShake = 0.5f;
			screen_->Open(Of({{"su_r0", 1}}), 0.0f);
			ASSERT_TRUE(StepUntil(SellResourcesUI::Tally));
			while (screen_->GetRemaining() > 0)
				Step();
			// With the other effects unset, the final one is alone in the list; it is made when
			// the last unit is sold.
			ASSERT_EQ(screen_->GetPendingEffects().size(), 1u);
			const SellResourcesUI::PendingEffect& last = screen_->GetPendingEffects()[0];
			// This is the centre of the 1280 × 720 view, not that of the panel.
			EXPECT_EQ(last.x, 640.0f);
			EXPECT_EQ(last.y, 360.0f);
			// It starts a countdown interval after it was made (0.125 s, the
			// step it was made in included) and plays its sound 0.125 s later.
			int steps = 0;
			while (Pitches("su_all_done").empty() && steps < 100)
			{
				Step();
				++steps;
			}
			// The step that made the effect leaves 0.125 - 0.03125 s, which is 3 steps; the sound
			// delay of 0.125 s is 4 more, 7 in total.
			EXPECT_EQ(steps, 7);
			EXPECT_EQ(Rumbles().back(), "su_all_done");
			EXPECT_EQ(screen_->GetShakeAmplitude(), 8.0f);
			// The shake begins in the step that plays the sound and has not lost any time yet.
			EXPECT_EQ(screen_->GetShakeTimer(), 0.5f);
			Step();
			const fpVector2 offset = screen_->GetShakeOffset();
			// The amplitude limits the length of the offset, not each axis by itself.
			EXPECT_LE(std::hypot(offset.x, offset.y), 8.0f);
			// The screen moves with the shake.
			EXPECT_NEAR(screen_->screenRect.x, offset.x, 1e-4f);
			EXPECT_NEAR(screen_->screenRect.y, offset.y, 1e-4f);
			// Together with the step above this makes 21 steps, about 0.66 s, which is past the
			// 0.5 s of the shake; the offset must then be exactly zero.
			for (int i = 0; i < 20; ++i)
				Step();
			EXPECT_EQ(screen_->GetShakeOffset().x, 0.0f);
			// The effect's sound must not repeat in the updates after it has started.
			EXPECT_EQ(Pitches("su_all_done").size(), 1u);
		}

		TEST_F(SellResourcesUITest, AConfirmedSkipEndsTheSaleWhileMadeEffectsPlayOut)
		{
			screen_->Open(Of({{"su_r0", 3}}), 0.0f);
			Step();
			ASSERT_EQ(screen_->GetState(), SellResourcesUI::Lineup);
			// The screen asks for the skip button as soon as it is updated while open.
			EXPECT_TRUE(hud_->buttonsUI->deathShown);
			hud_->buttonsUI->skipRequested = true;
			Step();
			EXPECT_EQ(screen_->GetState(), SellResourcesUI::Done);

			// A request left standing would end the next sale in its first step.
			hud_->buttonsUI->skipRequested = false;
			Tuning().stackBlingEffect = InternString("burst");
			screen_->Reset();
			screen_->Open(Of({{"su_r0", 3}}), 0.0f);
			ASSERT_TRUE(StepUntil(SellResourcesUI::Tally));
			while (screen_->GetMoney() == 0)
				Step();
			ASSERT_EQ(screen_->GetPendingEffects().size(), 1u);
			// Holding the effect keeps it alive after the screen drops it from its list, so its
			// end can still be checked below.
			const std::shared_ptr<ParticleEffect> effect = screen_->GetPendingEffects()[0].effect;
			hud_->buttonsUI->skipRequested = true;
			Step();
			EXPECT_EQ(screen_->GetState(), SellResourcesUI::Done);
			// Only the unit sold before the skip is counted; the other two are not added to the
			// money.
			EXPECT_EQ(screen_->GetMoney(), 1);
			int steps = 0;
			while (!screen_->GetPendingEffects().empty() && steps < 200)
			{
				Step();
				++steps;
			}
			EXPECT_TRUE(effect->IsFinished());
			// More than 10 steps shows that the skip did not cut the effect off, and fewer than
			// 200 that the list emptied by itself and not through the loop's cap.
			EXPECT_GT(steps, 10);
			EXPECT_LT(steps, 200);
		}

		TEST_F(SellResourcesUITest, AMissingEffectIsReportedAndSkipped)
		{
			Tuning().stackBlingEffect = InternString("su_nope");
			Tuning().stackMoneyEffect = InternString("su_nope_money");
			screen_->Open(Of({{"su_five", 1}}), 0.0f);
			ASSERT_TRUE(StepUntil(SellResourcesUI::Done));
			EXPECT_TRUE(screen_->GetPendingEffects().empty());
			// The search text is also the beginning of su_nope_money, so the two lines are one for
			// each missing name.
			EXPECT_EQ(log_.CountContaining("Missing particle effect: su_nope"), 2u);
			// The money effects of the unit stop at the first that is missing.
			EXPECT_EQ(log_.CountContaining("Missing particle effect: su_nope_money"), 1u);
		}

		TEST_F(SellResourcesUITest, ClosingReturnsTheScreenToRestWithOrWithoutAnOutro)
		{
			// Without a sheet the screen has no outro: it closes at once.
			SystemComponents system;
			system.soundPlayer = sounds_;
			// Both objects are declared outside the loop because the second pass builds the screen
			// on them.
			MenuComponents bare(system, MenuSounds{});
			for (const bool outro : {true, false})
			{
				SCOPED_TRACE(outro);
				if (!outro)
					screen_ = std::make_shared<SellResourcesUI>(bare, *hud_);
				screen_->Open(Of({{"su_r0", 1}}), 0.0f);
				// The sale itself has to run to its end without a sheet too, not just the closing.
				ASSERT_TRUE(StepUntil(SellResourcesUI::Done));
				screen_->PlayOutro();
				EXPECT_EQ(screen_->IsPlayingOutro(), outro);
				ASSERT_TRUE(StepUntil(SellResourcesUI::Closed));
				EXPECT_TRUE(screen_->GetStacks().empty());
				// The flag has to be cleared again when the screen comes to rest, or it would
				// still stand at the next opening.
				EXPECT_FALSE(screen_->closed);
				EXPECT_FALSE(screen_->IsPlayingOutro());
				// Ready for the next sale.
				screen_->Open(Of({{"su_r1", 2}}), 0.0f);
				// No Reset comes before this Open: closing alone must leave the screen ready.
				EXPECT_EQ(screen_->GetState(), SellResourcesUI::Lineup);
				EXPECT_EQ(screen_->GetStacks().size(), 1u);
			}
			// The fixture's screen would outlive the local components it was built on, so it is
			// destroyed before they go out of scope.
			screen_.reset();
		}

		TEST_F(SellResourcesUITest, TheBonusShowsInPercentAndTheStacksAppearInTurn)
		{
			screen_->Open(Of({{"su_r0", 2}, {"su_r1", 1}}), 0.125f);
			auto* bonus = dynamic_cast<Label*>(screen_->FindChildPtr("label_bonus"));
			ASSERT_NE(bonus, nullptr);
			// A bonus of 0.125 is 12.5 percent and is shown rounded to 13.
			EXPECT_EQ(bonus->arguments, std::vector<std::string>{"13"});
			RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			const auto& stacks = screen_->GetStacks();
			// The opacity is looked at after a Draw each time, here with no time passed since
			// Open.
			screen_->Draw(context);
			// At the start only the first stack has begun to grow.
			EXPECT_EQ(stacks[0]->sprite->color.a, 0.0f);
			EXPECT_EQ(stacks[1]->sprite->color.a, 0.0f);
			for (int i = 0; i < 5; ++i)
				Step();
			screen_->Draw(context);
			// After 5 / 32 s, about 0.156, the first stack has finished its 0.125 s of growing;
			// the second began at 0.125 s and is a quarter through.
			EXPECT_EQ(stacks[0]->sprite->color.a, 1.0f);
			EXPECT_GT(stacks[1]->sprite->color.a, 0.0f);
			EXPECT_LT(stacks[1]->sprite->color.a, 1.0f);
			ASSERT_TRUE(StepUntil(SellResourcesUI::Done));
			screen_->Draw(context);
			// A stack that has been counted down shows an empty label and not a zero.
			EXPECT_EQ(stacks[0]->label->GetDisplayText(), "");
		}

		TEST_F(SellResourcesUITest, AClosedScreenTakesNoInputAndDrawsNothing)
		{
			UserInput input;
			EXPECT_FALSE(screen_->HandleInput(input));
			RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			screen_->Draw(context);
			EXPECT_EQ(batch.DrawCount(), 0u);
			Step();
			// Even with an update a closed screen leaves the skip button alone; an open one shows
			// it after a single step.
			EXPECT_FALSE(hud_->buttonsUI->deathShown);
		}

		TEST_F(SellResourcesUITest, TheStacksDrawTheirIconsWhereTheyStand)
		{
			// The real bundle's shaders beside the test's sheet; the canvas of
			// 1280 × 720 drawn at a tenth into the target.
			std::filesystem::copy(std::filesystem::path(VEK_BUNDLE_DIR) / "Shaders",
				std::filesystem::path(root_.String()) / "Bundle" / "Shaders", std::filesystem::copy_options::recursive);
			// Mounted after the copy, so that the shaders are in place when the files are looked
			// up.
			Mount();
			GLTestContext gl(128, 72);
			gl.Bind();
			// The pool is started anew once the context is bound, so that its buffers are created
			// in this context.
			VertexBufferPool::Shutdown();
			VertexBufferPool::Init();
			{
				// The inner block ends the batch's life before the pool is shut down below, while
				// the context still exists.
				QuadBatch batch(256);
				ViewProjection::Orthographic(
					batch.view, {0.0f, 0.0f, 1280.0f, 720.0f}, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
				const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
				std::vector<Texture> icons;
				TextureSampling nearest;
				nearest.filter = 0;
				for (const Rgba& colour : colours)
				{
					// Sixteen equal pixels fill the 4 × 4 texture, so whichever texel is sampled
					// gives the same colour.
					const std::vector<Rgba> pixels(16, colour);
					icons.emplace_back(
						PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {4, 4}, nearest, 0, pixels.data()));
				}
				screen_->Open(Of({{"su_r0", 1}, {"su_r1", 1}, {"su_r2", 1}}), 0.0f);
				const auto& stacks = screen_->GetStacks();
				ASSERT_EQ(stacks.size(), 3u);
				for (std::size_t i = 0; i < 3; ++i)
				{
					// Asserted because the next lines write through the pointer.
					ASSERT_NE(stacks[i]->resourceImage, nullptr);
					stacks[i]->resourceImage->image = icons[i];
					stacks[i]->resourceImage->scaleMode = ImageScaleFit;
				}
				const auto draw = [&] {
					gl.Clear({0, 0, 0, 255});
					DrawContext context;
					context.quadBatch = &batch;
					batch.Begin();
					screen_->Draw(context);
					batch.End();
				};
				// Before the first pop nothing shows.
				draw();
				// The pixel is the centre of the first icon at a tenth of the size: (240, 385)
				// falls in (24, 38).
				EXPECT_EQ(gl.ReadPixel(24, 38), (Rgba{0, 0, 0, 255}));
				// Half a second in, all three have grown in: icons of 40 × 40
				// centred 400 apart on the line 385.
				for (int i = 0; i < 16; ++i)
					Step();
				// Half a second is past the last pop at 0.375 s, but no unit has been sold yet, so
				// all three stacks are still whole.
				ASSERT_EQ(screen_->GetState(), SellResourcesUI::Lineup);
				draw();
				// A step of zero runs an update without moving the clock. Clear wipes the first
				// drawing, so the pixels below come from the second.
				Step(0.0f);
				draw();
				EXPECT_EQ(gl.ReadPixel(24, 38), colours[0]);
				EXPECT_EQ(gl.ReadPixel(64, 38), colours[1]);
				EXPECT_EQ(gl.ReadPixel(104, 38), colours[2]);
				// The first icon covers 22 to 26 across and 36.5 to 40.5 down in the target. These
				// points lie halfway between neighbours, or just below and above the first icon,
				// so an icon that is too large or misplaced would show.
				for (const auto& [x, y] : {std::pair{44, 38}, std::pair{24, 44}, std::pair{24, 32}, std::pair{84, 38}})
					EXPECT_EQ(gl.ReadPixel(x, y), (Rgba{0, 0, 0, 255})) << x << " " << y;
				EXPECT_EQ(GLTestContext::TakeError(), 0u);
			}
			VertexBufferPool::Shutdown();
			// OpenGL puts off deleting a program while it is in use, so it is released before the
			// cache is purged.
			glUseProgram(0);
			ShaderCache::Purge();
		}
	}
}
