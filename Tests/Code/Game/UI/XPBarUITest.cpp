/*
 * Runs the experience bar through progress, hiding, layout, shake, particles, drawing and level
 * changes, with sprites and a cap effect authored as XML by the fixture. Each test calls Make
 * first, which builds the bar under a root item and runs one zero-length update. Time then moves
 * only through Step, so timers, fades and particle ages follow from the seconds a test passes in.
 * The fill, labels, effect and timer are read straight off the bar after each change. The display
 * time comes from a global pointer to the fixture's own constants.
 */
#include "HudWidgetFixture.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Shared/SimplexNoise.h"
#include "Game/Definitions/Constants.h"
#include "Game/UI/XPBarUI.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek::test
{
	namespace
	{
		using HudWidgets::XPBarUI;

		constexpr float DisplayTime = 2.0f;

		class XPBarUITest : public HudWidgetFixture
		{
		protected:
			// The effect file is written before the base fixture sets up and the constants are
			// hooked in after it; TearDown undoes this in reverse.
			void SetUp() override
			{
				// The cap effect emits 30 particles a second for as long as it
				// is let.
				root_.Write("Bundle/Effects/xp.pe",
					EffectXml("experience_cap", Param("EmitterLife", "1") + Param("EmitterLoop", "1") +
							Param("ParticleLife", "0.5") + Param("EmitterSpawnRate", "30")));
				HudWidgetFixture::SetUp();
				constants_.experienceMeter.displayTimeMin = DisplayTime;
				// The global points into this fixture object, so TearDown has to clear it or it
				// would dangle once the test object is gone.
				Constants::Current = &constants_;
			}

			void TearDown() override
			{
				// The bar goes before the root item, because it was built with a raw pointer to
				// that item.
				bar_.reset();
				root_item_.reset();
				Constants::Current = nullptr;
				HudWidgetFixture::TearDown();
			}

			// The bar at (100, 600): the level label at its left, the fill, the
			// to-next label at its right, the glow and the level-up panel.
			static std::string Sprites()
			{
				// These label names are what the tests later compare with GetAnimationName.
				const std::string labels = "<Label Frame=\"0\" Name=\"intro\"/><Label Frame=\"10\" Name=\"idle\"/>"
										   "<Label Frame=\"20\" Name=\"outro\"/>";
				const std::string panel = Box("xp_panel", 100, 20, Part("label_level_up", "xp_text", 0, 0, 20) +
						"<Label Frame=\"0\" Name=\"level_up_intro\"/><Label Frame=\"10\" Name=\"level_up_outro\"/>",
					20);
				// The label test's numbers come from here: the level label is 40 by 20 at x 0, the
				// to-next label 100 by 20 at x 300, in a bar 400 wide and 40 high.
				const std::string parts = Part("label_level", "xp_text", 0, 0, 30) +
					Part("bar_xp", "xp_fill", 50, 10, 30) + Part("label_xpnext", "xp_text_wide", 300, 0, 30) +
					Part("pulseglow_full__particle$burst", "glow", 50, 10, 30) +
					Part("panel_level_up", "xp_panel", 150, -30, 30);
				return Box("glow", 10, 10) + Box("xp_text", 40, 20) + Box("xp_text_wide", 100, 20) +
					Box("xp_fill", 300, 20) + panel + Box("xp_bar", 400, 40, parts + labels, 30);
			}

			void Make()
			{
				const SpriteRef look = Look(Sprites(), "xp_bar");
				root_item_ = std::make_shared<MenuItem>(fpRect{0.0f, 0.0f, 1280.0f, 720.0f}, *components_);
				bar_ = std::make_shared<XPBarUI>(*components_, root_item_.get(), MenuProperties(), look);
				bar_->PlaceAtAbsoluteRect({100.0f, 600.0f, 400.0f, 40.0f});
				bar_->particles = particles_.get();
				// The first update takes the authored layout.
				Step(0.0f);
				log_.Sink().Clear();
			}

			void Step(float dt)
			{
				UpdateContext step{dt, 0.0};
				bar_->Update(step);
			}

			// Gives 0 both for a missing effect and for one without live particles, so a test that
			// must tell them apart asks GetCapEffect as well.
			std::size_t CapParticles() const
			{
				return bar_->GetCapEffect() ? bar_->GetCapEffect()->GetParticles().size() : 0;
			}

			Constants constants_;
			std::shared_ptr<MenuItem> root_item_;
			std::shared_ptr<XPBarUI> bar_;
		};

		TEST_F(XPBarUITest, NewProgressFillsShowsAndStartsTheEffectTheSameValuesChangeNothing)
		{
			Make();
			ASSERT_TRUE(bar_->bar && bar_->levelLabel && bar_->toNextLabel && bar_->pulseGlow && bar_->levelUpPanel);
			EXPECT_FALSE(bar_->IsShown());
			// 150 of 100 would be a fill of 1.5; it is clamped to 1.
			bar_->SetProgress(100.0f, 150.0f);
			EXPECT_EQ(bar_->bar->value, 1.0f);
			EXPECT_TRUE(bar_->IsShown());
			EXPECT_EQ(bar_->GetAnimationName(), "intro");
			EXPECT_EQ(bar_->GetDisplayTimer(), DisplayTime);
			const std::shared_ptr<ParticleEffect> effect = bar_->GetCapEffect();
			ASSERT_TRUE(effect);
			EXPECT_EQ(effect->GetPosition().x, bar_->FillEnd().x);

			// Without this flag the update would stop the effect's emission.
			bar_->keepEffect = true;
			Step(0.5f);
			// 150 and 100 of 100 both clamp to a fill of 1, which the bar already has, so the
			// timer stays at 2 - 0.5 = 1.5 seconds.
			bar_->SetProgress(100.0f, 150.0f);
			bar_->SetProgress(100.0f, 100.0f);
			EXPECT_FLOAT_EQ(bar_->GetDisplayTimer(), DisplayTime - 0.5f) << "the same clamped values again";
			EXPECT_EQ(bar_->GetCapEffect(), effect);

			// A span of zero or less gives no usable fraction. Both setters ignore it: the fill
			// stays at 1 and the timer at 1.5.
			for (const float span : {0.0f, -5.0f})
			{
				bar_->SetProgress(span, 1.0f);
				bar_->SetProgressSilently(span, 1.0f);
				EXPECT_EQ(bar_->bar->value, 1.0f) << span;
				EXPECT_FLOAT_EQ(bar_->GetDisplayTimer(), DisplayTime - 0.5f) << span;
			}

			// 25 of 100 is a new fill of 0.25, so the timer goes back from 1.5 to the full 2
			// seconds.
			bar_->SetProgress(100.0f, 25.0f);
			EXPECT_EQ(bar_->bar->value, 0.25f);
			EXPECT_EQ(bar_->GetDisplayTimer(), DisplayTime);
			EXPECT_EQ(bar_->GetCapEffect(), effect) << "restarted, not made again";
		}

		TEST_F(XPBarUITest, TheBarHidesItselfWhenItsTimeRunsOutAndComesBackWithTheIntro)
		{
			Make();
			bar_->SetProgress(100.0f, 10.0f);
			// Just past the 2 seconds. The bar counts as not shown as soon as the outro starts,
			// not when it ends.
			Step(DisplayTime + 0.01f);
			EXPECT_FALSE(bar_->IsShown());
			EXPECT_EQ(bar_->GetAnimationName(), "outro");

			bar_->SetProgressSilently(100.0f, 20.0f);
			EXPECT_FALSE(bar_->IsShown()) << "a silent fill does not show the bar";
			EXPECT_EQ(bar_->bar->value, 0.2f);
			// A value different from the silent 20, since repeating the current fill is no new
			// progress.
			bar_->SetProgress(100.0f, 30.0f);
			EXPECT_TRUE(bar_->IsShown());
			EXPECT_EQ(bar_->GetAnimationName(), "intro");

			// Instant: no outro, and shown again at once with the full time.
			bar_->Hide(true);
			EXPECT_FALSE(bar_->IsShown());
			EXPECT_EQ(bar_->GetDisplayTimer(), 0.0f);
			bar_->Show(true);
			EXPECT_TRUE(bar_->IsShown());
			EXPECT_EQ(bar_->GetDisplayTimer(), DisplayTime);
			Step(0.5f);
			// The half-second step left 1.5 seconds on the timer; Show puts it back to 2 although
			// the bar never went away.
			bar_->Show(false);
			EXPECT_EQ(bar_->GetDisplayTimer(), DisplayTime) << "shown already: the time starts over";
		}

		TEST_F(XPBarUITest, TheLabelsShrinkTowardsTheirEdgesAndGoUnderTheCornersWhenNarrow)
		{
			Make();
			struct Case
			{
				float spaceFactor;
				fpRect level;
				int32_t levelAlignment;
				fpRect toNext;
				int32_t toNextAlignment;
			};
			// Read before the loop, because Relayout overwrites the alignments in the narrow case.
			const int32_t levelAuthored = bar_->levelLabel->alignment;
			const int32_t toNextAuthored = bar_->toNextLabel->alignment;
			// The level label keeps its right edge: at 0.9 it is 36 wide at x 4, and 4 + 36 is
			// still 40. The to-next label keeps its left edge at 300. Shrinking stops at 0.83, so
			// at 0.5 the sizes stay 33.2 and 83 wide, and both labels drop to y 40, the bar's
			// height, with the to-next label ending at the bar's right edge: 400 - 83 = 317.
			const Case cases[] = {
				{1.0f, {0.0f, 0.0f, 40.0f, 20.0f}, levelAuthored, {300.0f, 0.0f, 100.0f, 20.0f}, toNextAuthored},
				{0.9f, {4.0f, 0.0f, 36.0f, 18.0f}, levelAuthored, {300.0f, 0.0f, 90.0f, 18.0f}, toNextAuthored},
				{0.83f, {6.8f, 0.0f, 33.2f, 16.6f}, levelAuthored, {300.0f, 0.0f, 83.0f, 16.6f}, toNextAuthored},
				{0.5f, {0.0f, 40.0f, 33.2f, 16.6f}, 8, {317.0f, 40.0f, 83.0f, 16.6f}, 2},
				{1.0f, {0.0f, 0.0f, 40.0f, 20.0f}, levelAuthored, {300.0f, 0.0f, 100.0f, 20.0f}, toNextAuthored},
			};
			for (const Case& c : cases)
			{
				// The same bar goes through all cases in order. The last one, back at 1.0, shows
				// that the layout is worked out from the authored rectangles and not from the
				// previous, shrunken ones.
				bar_->spaceFactor = c.spaceFactor;
				bar_->Relayout();
				const fpRect& level = bar_->levelLabel->localRect;
				const fpRect& toNext = bar_->toNextLabel->localRect;
				EXPECT_NEAR(level.x, c.level.x, 1e-4f) << c.spaceFactor;
				EXPECT_NEAR(level.y, c.level.y, 1e-4f) << c.spaceFactor;
				EXPECT_NEAR(level.width, c.level.width, 1e-4f) << c.spaceFactor;
				EXPECT_NEAR(level.height, c.level.height, 1e-4f) << c.spaceFactor;
				EXPECT_EQ(bar_->levelLabel->alignment, c.levelAlignment) << c.spaceFactor;
				EXPECT_NEAR(toNext.x, c.toNext.x, 1e-4f) << c.spaceFactor;
				EXPECT_NEAR(toNext.y, c.toNext.y, 1e-4f) << c.spaceFactor;
				EXPECT_NEAR(toNext.width, c.toNext.width, 1e-4f) << c.spaceFactor;
				EXPECT_NEAR(toNext.height, c.toNext.height, 1e-4f) << c.spaceFactor;
				EXPECT_EQ(bar_->toNextLabel->alignment, c.toNextAlignment) << c.spaceFactor;
			}
		}

		TEST_F(XPBarUITest, AShakeFadesByOnePointTwoASecondAndEndsAtTheRestingPlace)
		{
			Make();
			bar_->SetProgress(100.0f, 10.0f);
			// The shake moves localRect, so the resting place is taken before the first step.
			const fpVector2 rest = bar_->GetBasePosition();
			bar_->shakeAmplitude = 6.0f;
			bar_->shakeTime = 0.35f;
			float phase = 0.0f;
			for (int i = 1; i <= 6; ++i)
			{
				Step(0.05f);
				// The noise phase advances by 50 a second, 2.5 for each step. The y axis reads the
				// noise at the negated phase, so the two axes do not move in lockstep.
				phase += 50.0f * 0.05f;
				// Each step takes 1.2 * 0.05 = 0.06 off the amplitude: 5.94 after the first, 5.64
				// after the sixth.
				const float amplitude = 6.0f - 1.2f * 0.05f * float(i);
				EXPECT_NEAR(bar_->shakeAmplitude, amplitude, 1e-4f) << i;
				EXPECT_NEAR(bar_->localRect.x, rest.x - amplitude * SimplexNoise1D(phase), 1e-3f) << i;
				EXPECT_NEAR(bar_->localRect.y, rest.y - amplitude * SimplexNoise1D(-phase), 1e-3f) << i;
			}
			// The seventh step uses up the time; the eighth is past it either way.
			Step(0.05f);
			Step(0.05f);
			// The time ends the shake, not the fade: the amplitude would still be about 5.58 after
			// seven steps, yet it is cut to 0.
			EXPECT_EQ(bar_->shakeAmplitude, 0.0f);
			EXPECT_EQ(bar_->shakeTime, 0.0f);
			EXPECT_EQ(bar_->localRect.x, rest.x);
			EXPECT_EQ(bar_->localRect.y, rest.y);
		}

		TEST_F(XPBarUITest, TheCapEffectEmitsOnlyInUpdatesThatFeedExperience)
		{
			Make();
			bar_->SetProgress(100.0f, 10.0f);
			for (int i = 0; i < 3; ++i)
			{
				// Set again before each step, because the update clears it; a single setting would
				// feed only the first 0.1 seconds.
				bar_->keepEffect = true;
				Step(0.1f);
			}
			const std::size_t fed = CapParticles();
			EXPECT_GT(fed, 0u);
			EXPECT_FALSE(bar_->keepEffect) << "cleared by the update";
			Step(0.1f);
			Step(0.1f);
			EXPECT_LE(CapParticles(), fed) << "stopped: the live ones only die out";
			// Once the last particle is gone the effect is let go.
			Step(0.6f);
			EXPECT_FALSE(bar_->GetCapEffect());
		}

		TEST_F(XPBarUITest, TheEffectDrawsAddedBetweenItsOwnBlendModes)
		{
			Make();
			bar_->SetProgress(100.0f, 50.0f);
			bar_->keepEffect = true;
			Step(0.1f);
			// With no live particle there would be nothing to draw in the effect's blend mode, and
			// the pass count below would mean little.
			ASSERT_GT(CapParticles(), 0u);
			RecordingTextureBatch batch;
			DrawContext frame;
			frame.quadBatch = &batch;
			batch.Begin();
			bar_->Draw(frame);
			batch.End();
			const auto& passes = batch.Passes();
			// Mode 6 is the effect's pass; the batch is back in mode 1 afterwards, so later
			// sprites do not inherit the effect's blending.
			ASSERT_EQ(passes.size(), 3u);
			EXPECT_EQ(passes[0].blendMode, 1);
			EXPECT_EQ(passes[1].blendMode, 6);
			EXPECT_EQ(passes[2].blendMode, 1);

			// Another view, or a bar set invisible, draws no effect.
			batch.Reset();
			frame.viewIndex = 1;
			batch.Begin();
			bar_->Draw(frame);
			batch.End();
			EXPECT_EQ(batch.Passes().size(), 1u);
		}

		TEST_F(XPBarUITest, OpacityReachesTheSpritesAndTheEffect)
		{
			Make();
			bar_->SetProgress(100.0f, 50.0f);
			bar_->SetAlpha(0.25f);
			// The items have different static types, and a braced list needs one common type,
			// hence the casts.
			for (const MenuItem* item :
				{static_cast<const MenuItem*>(bar_.get()), static_cast<const MenuItem*>(bar_->bar),
					static_cast<const MenuItem*>(bar_->levelLabel), static_cast<const MenuItem*>(bar_->toNextLabel),
					static_cast<const MenuItem*>(bar_->pulseGlow)})
			{
				ASSERT_TRUE(item->sprite) << item->name;
				EXPECT_EQ(item->sprite->color.a, 0.25f) << item->name;
			}
		}

		TEST_F(XPBarUITest, TheLastLevelHidesTheToNextLabel)
		{
			Make();
			bar_->SetLevel(3, 40);
			EXPECT_FALSE(bar_->toNextLabel->hidden);
			bar_->SetMaxLevel(9);
			EXPECT_TRUE(bar_->toNextLabel->hidden);
			// Setting a level again brings the label back, so the hiding of SetMaxLevel does not
			// stick.
			bar_->SetLevel(3, 40);
			EXPECT_FALSE(bar_->toNextLabel->hidden);
		}
	}
}
