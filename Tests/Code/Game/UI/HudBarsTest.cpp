/*
 * Checks the HUD's ability, attribute and health bars: how values become icons, fills and sprite
 * frames, and which pieces glow. Sprites writes the sprite definitions as text, Make lays out one
 * bar over them at (100, 50), and the tests set values, step time where the bar animates and read
 * the pieces back through Fills, Frames and Pulsed. Ability icons come from a definition table
 * that is shared by the process and filled once, before the first test. Expected positions all
 * start from that origin.
 */
#include "HudWidgetFixture.h"

#include "Game/Definitions/AbilityIconDefinition.h"
#include "Game/UI/AbilityBarUI.h"
#include "Game/UI/AttributeBarUI.h"
#include "Game/UI/HealthBarUI.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using HudWidgets::AbilityBarUI;
		using HudWidgets::AttributeBarUI;
		using HudWidgets::HealthBarUI;

		// hb_first stands before hb_second in the file.
		void LoadAbilityIcons()
		{
			// A static local runs its initialiser once per process, so later calls leave the
			// shared table alone. The empty vector means the load reported no problems.
			static const bool loaded = [] {
				EXPECT_EQ(LoadTableFromText(DefinitionTable<AbilityIconDefinition>::Instance(), R"(
					<AbilityIconDefinitions>
						<AbilityIcon Name="hb_first"><Sprite>hb_icon</Sprite><Image>first</Image></AbilityIcon>
						<AbilityIcon Name="hb_second"><Sprite>hb_icon</Sprite><Image>second</Image></AbilityIcon>
					</AbilityIconDefinitions>)"),
					std::vector<std::string>());
				return true;
			}();
			(void)loaded;
		}

		class HudBarsTest : public HudWidgetFixture
		{
		protected:
			// Before any fixture holds the log.
			static void SetUpTestSuite() { LoadAbilityIcons(); }

			// Part names begin with a widget factory the fixture registers, such as "dynimage" or
			// "pulseglow", and "particle$burst" names the effect it writes. The heart's glows span
			// five frames like the heart itself, so they are there at every level of health.
			std::string Sprites() const
			{
				const std::string glow = Box("glow", 10, 10);
				const std::string image = Box("image", 64, 32);
				const std::string icon = Box("hb_icon", 64, 32,
					Part("dynimage_bar", "image") + Part("dynimage_bg", "image"));
				const std::string segment = Box("hb_segment", 60, 20,
					Part("pulseglow_empty__particle$burst", "glow") + Part("pulseglow_refill__particle$burst", "glow"));
				// Five frames: 0 empty, 4 full.
				const std::string heart = Box("bar_health_icon", 30, 30,
					Part("pulseglow_damage__particle$burst", "glow", 0, 0, 5) +
						Part("pulseglow_warning__particle$burst", "glow", 0, 0, 5) +
						Part("pulseglow_refill__particle$burst", "glow", 0, 0, 5) +
						Part("pulseglow_refill_all__particle$burst", "glow", 0, 0, 5),
					5);
				return glow + image + icon + segment + heart + Box("hb_bar", 300, 40);
			}

			// A bar widget of the kind over "hb_bar", laid out at (100, 50).
			template <class T>
			std::shared_ptr<T> Make(const MenuProperties& properties = MenuProperties())
			{
				const SpriteRef look = Look(Sprites(), "hb_bar");
				// Kept in the fixture because the bar is given only a plain pointer to its parent.
				// The next Make replaces it, so a test uses one bar at a time.
				root_item_ = std::make_shared<MenuItem>(fpRect{0.0f, 0.0f, 1280.0f, 720.0f}, *components_);
				auto bar = std::make_shared<T>(*components_, root_item_.get(), properties, look);
				bar->PlaceAtAbsoluteRect({100.0f, 50.0f, 300.0f, 40.0f});
				// Leaves only the messages logged after construction for the test to check.
				log_.Sink().Clear();
				return bar;
			}

			static std::vector<float> Fills(const AttributeBarUI& bar)
			{
				std::vector<float> fills;
				for (const AttributeBarUI::Segment& segment : bar.GetSegments())
					fills.push_back(segment.bar->value);
				return fills;
			}

			static std::vector<std::uint32_t> Frames(const HealthBarUI& bar)
			{
				std::vector<std::uint32_t> frames;
				for (const HealthBarUI::Icon& icon : bar.GetIcons())
					frames.push_back(icon.item->sprite->frame);
				return frames;
			}

			// Lists the indices of the icons whose chosen glow has live effects. The glow is
			// picked by member pointer, so one helper serves damage, refill and refill-all; a null
			// glow counts as no effect.
			static std::vector<std::size_t> Pulsed(const HealthBarUI& bar, PulseGlow* HealthBarUI::Icon::*glow)
			{
				std::vector<std::size_t> icons;
				for (std::size_t i = 0; i < bar.GetIcons().size(); ++i)
				{
					if (Effects(bar.GetIcons()[i].*glow) > 0)
						icons.push_back(i);
				}
				return icons;
			}

			std::shared_ptr<MenuItem> root_item_;
		};

		TEST_F(HudBarsTest, AbilityIconsStackInDefinitionOrderAndAHiddenOneLeavesAGapUntilTheNextShow)
		{
			const auto bar = Make<AbilityBarUI>();
			// Shown in reverse on purpose: the order must come from the definitions, not from the
			// calls.
			bar->SetAbilityShown("hb_second", true);
			bar->SetAbilityShown("hb_first", true);
			ASSERT_EQ(bar->GetIcons().size(), 2u);
			EXPECT_EQ(bar->GetIcons()[0]->definition->name, InternString("hb_first"));
			EXPECT_FLOAT_EQ(bar->GetIcons()[0]->screenRect.y, 50.0f);
			EXPECT_FLOAT_EQ(bar->GetIcons()[1]->screenRect.y, 50.0f + 32.0f);
			EXPECT_FLOAT_EQ(bar->GetIcons()[1]->screenRect.x, 100.0f);
			// The icon's own sprite follows its place.
			EXPECT_FLOAT_EQ(bar->GetIcons()[1]->sprite->position.y, 82.0f);

			bar->SetAbilityShown("hb_first", false);
			ASSERT_EQ(bar->GetIcons().size(), 1u);
			EXPECT_EQ(bar->children.size(), 1u);
			// Hiding does not move the remaining icon: it stays at 50 + 32 = 82 until the next
			// show lays the stack out again.
			EXPECT_FLOAT_EQ(bar->GetIcons()[0]->screenRect.y, 82.0f);
			bar->SetAbilityShown("hb_first", true);
			EXPECT_FLOAT_EQ(bar->GetIcons()[0]->screenRect.y, 50.0f);
			EXPECT_FLOAT_EQ(bar->GetIcons()[1]->screenRect.y, 82.0f);
			EXPECT_TRUE(log_.Problems().empty());
		}

		TEST_F(HudBarsTest, AbilityFillsAreClampedAndOnlyReachShownIcons)
		{
			const auto bar = Make<AbilityBarUI>();
			// A fill for an icon that is not shown is dropped and not remembered, so the crop is
			// still the default after the show.
			bar->SetAbilityFill("hb_first", 0.5f);
			bar->SetAbilityShown("hb_first", true);
			const DynamicImage* image = bar->GetIcons()[0]->barImage;
			ASSERT_NE(image, nullptr);
			EXPECT_EQ(image->crop, fpRect{});
			struct Case
			{
				float fill;
				float shown;
			};
			for (const Case c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}})
			{
				SCOPED_TRACE(c.fill);
				bar->SetAbilityFill("hb_first", c.fill);
				// The crop keeps the bottom part of the image: a fill of 0.25 gives y = 0.75 and
				// height 0.25, and 1.5 is clamped to the whole image.
				EXPECT_EQ(image->crop, (fpRect{0.0f, 1.0f - c.shown, 1.0f, c.shown}));
			}
		}

		TEST_F(HudBarsTest, AnUnknownAbilityIsReportedOnEveryShowAndAddsNothing)
		{
			const auto bar = Make<AbilityBarUI>();
			bar->SetAbilityShown("hb_none", true);
			bar->SetAbilityShown("hb_none", true);
			EXPECT_TRUE(bar->GetIcons().empty());
			int warnings = 0;
			for (const std::string& line : log_.Problems())
				warnings += line.find("WARNING") != std::string::npos &&
						line.find("Missing ability definition: hb_none") != std::string::npos
					? 1
					: 0;
			EXPECT_EQ(warnings, 2);
		}

		TEST_F(HudBarsTest, AttributeBarShowsTheFirstValueAtOnceThenRunsAfterTheTarget)
		{
			const auto bar = Make<AttributeBarUI>(Properties({{"bar", "hb_segment"}}));
			bar->visible = true;
			bar->SetTargetAndMaximum(2.5f, 3.0f);
			// The first value is taken without animation and spread from the left: 2.5 fills two
			// segments and half of the third.
			EXPECT_EQ(Fills(*bar), (std::vector<float>{1.0f, 1.0f, 0.5f}));
			// Segments stand "AttributeBarSpacing" (80 by default) apart.
			EXPECT_FLOAT_EQ(bar->GetSegments()[1].bar->screenRect.x, 180.0f);
			EXPECT_FLOAT_EQ(bar->GetSegments()[2].bar->screenRect.x, 260.0f);
			EXPECT_FLOAT_EQ(bar->GetSegments()[2].bar->screenRect.y, 50.0f);

			bar->SetTargetAndMaximum(0.5f, 3.0f);
			// Falling runs at 6 a second: 2.5 - 6 × 0.25 = 1.0. The whole drop of 2.0 takes 1/3 s,
			// so the next step covers exactly the rest and the one after it must not go past the
			// target.
			UpdateContext quarter = Step(0.25f);
			bar->Update(quarter);
			EXPECT_FLOAT_EQ(bar->GetDisplayedValue(), 1.0f);
			EXPECT_EQ(Fills(*bar), (std::vector<float>{1.0f, 0.0f, 0.0f}));
			UpdateContext rest = Step(1.0f / 3.0f - 0.25f);
			bar->Update(rest);
			EXPECT_FLOAT_EQ(bar->GetDisplayedValue(), 0.5f);
			UpdateContext more = Step(1.0f);
			bar->Update(more);
			EXPECT_FLOAT_EQ(bar->GetDisplayedValue(), 0.5f);
			EXPECT_EQ(Fills(*bar), (std::vector<float>{0.5f, 0.0f, 0.0f}));

			// Rising runs at 4 a second.
			bar->SetTargetAndMaximum(2.5f, 3.0f);
			UpdateContext half = Step(0.25f);
			bar->Update(half);
			EXPECT_FLOAT_EQ(bar->GetDisplayedValue(), 1.5f);
		}

		TEST_F(HudBarsTest, TheMaximumRoundsToTheSegmentCount)
		{
			struct Case
			{
				float maximum;
				std::size_t segments;
			};
			const auto bar = Make<AttributeBarUI>(Properties({{"bar", "hb_segment"}}));
			// Halves round up, so 2.5 gives 3 segments. The same bar goes through 3, 2, 4 and 0,
			// and the child count shows that dropped segments also leave the menu tree.
			for (const Case c : {Case{2.5f, 3}, Case{2.4f, 2}, Case{4.0f, 4}, Case{0.0f, 0}})
			{
				SCOPED_TRACE(c.maximum);
				bar->SetTargetAndMaximum(1.0f, c.maximum);
				EXPECT_EQ(bar->GetSegments().size(), c.segments);
				EXPECT_EQ(bar->children.size(), c.segments);
			}
		}

		TEST_F(HudBarsTest, AnInvisibleAttributeBarDoesNotPulse)
		{
			const auto bar = Make<AttributeBarUI>(Properties({{"bar", "hb_segment"}}));
			// The bar has not been made visible yet, so both pulses have to be ignored and not
			// saved for later.
			bar->SetTargetAndMaximum(1.0f, 2.0f);
			bar->PulseEmpty();
			bar->PulseRefill();
			for (const AttributeBarUI::Segment& segment : bar->GetSegments())
				EXPECT_EQ(Effects(segment.emptyGlow) + Effects(segment.refillGlow), 0u);

			bar->visible = true;
			bar->PulseEmpty();
			bar->PulseRefill();
			for (const AttributeBarUI::Segment& segment : bar->GetSegments())
			{
				EXPECT_EQ(Effects(segment.emptyGlow), 1u);
				EXPECT_EQ(Effects(segment.refillGlow), 1u);
			}
			// Stopping lets the running effects finish. Two steps of 2.0 go well past the effect's
			// EmitterLife of 1 and ParticleLife of 0.5, so none may be left.
			bar->StopEmptyPulse();
			UpdateContext step = Step(2.0f);
			bar->Update(step);
			bar->Update(step);
			EXPECT_EQ(Effects(bar->GetSegments()[0].emptyGlow), 0u);
		}

		TEST_F(HudBarsTest, HealthIsPouredIntoTheIconsFromTheFirst)
		{
			struct Case
			{
				float health;
				std::vector<std::uint32_t> frames;
			};
			const auto bar = Make<HealthBarUI>();
			// Each icon holds one unit of health in four steps: 1.5 fills the first (frame 4),
			// puts the second at 0.5 × 4 = 2 and leaves the third at 0.
			for (const Case& c : {Case{1.5f, {4, 2, 0}}, Case{1.0f, {4, 0, 0}}, Case{3.0f, {4, 4, 4}},
					 Case{0.0f, {0, 0, 0}}})
			{
				SCOPED_TRACE(c.health);
				bar->SetHealth(c.health, 3.0f);
				EXPECT_EQ(Frames(*bar), c.frames);
			}
			ASSERT_EQ(bar->GetIcons().size(), 3u);
			EXPECT_FLOAT_EQ(bar->GetIcons()[2].item->screenRect.x, 180.0f);
			// The frame stands for the health, so a playing sprite would drift away from it.
			EXPECT_FALSE(bar->GetIcons()[0].item->sprite->playing);
			// A smaller maximum has to remove the surplus icon.
			bar->SetHealth(1.0f, 2.0f);
			EXPECT_EQ(Frames(*bar), (std::vector<std::uint32_t>{4, 0}));
		}

		TEST_F(HudBarsTest, DamageAndRefillFlashTheIconsThatHeldTheChange)
		{
			struct Case
			{
				float health;
				float amount;
				bool damage;
				std::vector<std::size_t> icons;
			};
			// The pulse is worked from the health before the change. A hit of 1.5 at 3.0 covers
			// 1.5 to 3.0, icons 1 and 2; a hit of 2.0 at 0.5 stops at zero, icon 0. A refill of
			// 1.0 at 1.0 covers 1.0 to 2.0, so only icon 1 flashes and the full icon 0 does not.
			const Case cases[] = {
				{3.0f, 1.5f, true, {1, 2}},
				{0.5f, 2.0f, true, {0}},
				{1.0f, 1.0f, false, {1}},
				{2.5f, 0.2f, false, {2}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::to_string(c.health) + (c.damage ? " hit " : " healed ") + std::to_string(c.amount));
				// A new bar for each case, so glows still running from the last one are not
				// counted.
				const auto bar = Make<HealthBarUI>();
				bar->SetHealth(c.health, 3.0f);
				if (c.damage)
				{
					bar->PulseDamage(c.amount);
					EXPECT_EQ(Pulsed(*bar, &HealthBarUI::Icon::damageGlow), c.icons);
					continue;
				}
				bar->PulseRefill(c.amount);
				EXPECT_EQ(Pulsed(*bar, &HealthBarUI::Icon::refillGlow), c.icons);
				// Any refill also runs the refill-all glow on every icon, whatever its amount.
				EXPECT_EQ(Pulsed(*bar, &HealthBarUI::Icon::refillAllGlow), (std::vector<std::size_t>{0, 1, 2}));
			}
		}

		TEST_F(HudBarsTest, APieceWithoutItsGlowsIsReportedAndStillWorks)
		{
			// Make always uses the full sprites, so this bar is built by hand over a heart that
			// has five frames but no glow parts. The pulses then have to cope with glows that were
			// not found.
			const std::string plain = Box("glow", 10, 10) + Box("bar_health_icon", 30, 30, "", 5) + Box("hb_bar", 300, 40);
			root_item_ = std::make_shared<MenuItem>(fpRect{0.0f, 0.0f, 1280.0f, 720.0f}, *components_);
			const auto bar =
				std::make_shared<HealthBarUI>(*components_, root_item_.get(), MenuProperties(), Look(plain, "hb_bar"));
			bar->SetHealth(2.0f, 2.0f);
			bar->PulseDamage(1.0f);
			bar->PulseRefill(1.0f);
			bar->PulseWarning();
			ASSERT_EQ(bar->GetIcons().size(), 2u);
			EXPECT_TRUE(log_.Contains("has no part 'pulseglow_damage'"));
			EXPECT_TRUE(log_.Contains("has no part 'pulseglow_refill_all'"));
		}
	}
}
