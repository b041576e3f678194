/*
 * Checks the HUD's control hints, the inventory row and the tool slots, all of which show or hide
 * pieces according to bindings and timers. The fixture binds only "hi_fire", so any other action
 * name stands for an unbound control. Each test builds its widget over sprites written as text,
 * sets properties or fields, then updates or draws it and reads the resulting indicator, label or
 * icon state.
 */
#include "HudWidgetFixture.h"

#include "Common/UserInterface/Indicator.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/UI/InventoryIndicator.h"
#include "Game/UI/InventorySlotButton.h"
#include "Game/UI/MappedToolStatusSlot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using HudWidgets::IndicatorMenuItem;
		using HudWidgets::InventoryIndicator;
		using HudWidgets::MappedToolStatusSlot;

		class HudIndicatorsTest : public HudWidgetFixture
		{
		protected:
			// The base fixture is set up first because it prepares the input, components and
			// sprite files used here.
			void SetUp() override
			{
				HudWidgetFixture::SetUp();
				input_.Controls().Bind("hi_fire", "Key.F");
				input_.flavor = InputFlavor_MouseAndKeyboard;
				parent_ = std::make_shared<MenuItem>(fpRect{0.0f, 0.0f, 1280.0f, 720.0f}, *components_);
			}

			// The part names have to match what the widgets look up: the row's slot area, full
			// label and menu hint, and the slot's icon and button. Without the label and hint
			// parts the row test stops at its null checks.
			std::string Sprites() const
			{
				return Box("glyph_box", 100, 40) + Box("image", 32, 32) + Box("text_box", 200, 30) +
					Box("hi_area", 1000, 100) +
					Box("inventory_slot", 100, 100, Part("dynimage_icon", "image") + Part("label_count__font$small", "text_box")) +
					Box("hi_row", 1000, 200,
						Part("panel_slotarea", "hi_area", 0, 50) + Part("label_inventoryfull__font$small", "text_box") +
						Part("indicator_menu__action$hi_fire", "glyph_box")) +
					Box("mapped_tool_slot", 120, 80,
						Part("dynimage_icon", "image") + Part("indicator_button", "glyph_box", 60, 0));
			}

			std::shared_ptr<IndicatorMenuItem> Hint(const MenuProperties& properties)
			{
				return std::make_shared<IndicatorMenuItem>(*components_, parent_.get(), properties,
					Look(Sprites(), "glyph_box"));
			}

			std::shared_ptr<MenuItem> parent_;
		};

		TEST_F(HudIndicatorsTest, ActionNamesBecomeTheIndicatorsControls)
		{
			// "_OR_" becomes " / " and "_AND_" becomes " + ", while a single underscore stays, so
			// "hi_fire" survives as a name.
			EXPECT_EQ(IndicatorMenuItem::ActionControls("A_OR_B_AND_C"), "A / B + C");
			EXPECT_EQ(IndicatorMenuItem::ActionControls("A_OR_B_OR_C"), "A / B / C");
			EXPECT_EQ(IndicatorMenuItem::ActionControls("jump"), "jump");
			const auto hint = Hint(Properties({{"action", "hi_fire_OR_hi_jump"}}));
			EXPECT_EQ(hint->GetIndicator()->GetControls(), "hi_fire / hi_jump");
		}

		TEST_F(HudIndicatorsTest, LabelAlignmentAndScaleComeFromTheProperties)
		{
			struct Case
			{
				std::vector<std::pair<const char*, const char*>> properties;
				std::int32_t alignment;
				float scale;
				bool warns;
			};
			// The scale is a percentage, so "75" gives 0.75. Text that is not a number falls back
			// to 1.0 and logs a warning; a missing alignment gives 1 without one.
			const Case cases[] = {
				{{{"labelalign", "se"}}, 4, 1.0f, false},
				{{{"labelalign", "middle"}}, 0, 1.0f, false},
				{{}, 1, 1.0f, false},
				{{{"scale", "75"}}, 1, 0.75f, false},
				{{{"scale", "big"}}, 1, 1.0f, true},
			};
			for (const Case& c : cases)
			{
				MenuProperties properties;
				for (const auto& [key, value] : c.properties)
					properties.Set(key, Variant(value));
				SCOPED_TRACE(c.alignment);
				// Cleared before the hint is built, because the scale is read and its warning
				// logged during construction.
				log_.Sink().Clear();
				const auto hint = Hint(properties);
				EXPECT_EQ(hint->GetIndicator()->alignment, c.alignment);
				EXPECT_FLOAT_EQ(hint->GetIndicator()->scale, c.scale);
				EXPECT_EQ(log_.Contains("scale 'big' is not a number"), c.warns);
			}
		}

		TEST_F(HudIndicatorsTest, ADimmedHintDrawsAtReducedAlphaCentredOnItsItem)
		{
			const auto hint = Hint(Properties({{"action", "hi_fire"}}));
			hint->PlaceAtAbsoluteRect({300.0f, 200.0f, 100.0f, 40.0f});
			for (const bool dimmed : {false, true})
			{
				SCOPED_TRACE(dimmed);
				hint->dimmed = dimmed;
				UpdateContext step = Step(0.1f);
				// The alpha and place are applied by Update, not by setting the flag. The item's
				// centre is 300 + 100 / 2 = 350 across and 200 + 40 / 2 = 220 down.
				hint->Update(step);
				EXPECT_FLOAT_EQ(hint->GetIndicator()->color.a, dimmed ? 0.4f : 1.0f);
				const fpRect bounds = hint->GetIndicator()->GetBounds();
				EXPECT_NEAR(bounds.x + bounds.width / 2.0f, 350.0f, 0.01f);
				EXPECT_NEAR(bounds.y + bounds.height / 2.0f, 220.0f, 0.01f);
			}
		}

		TEST_F(HudIndicatorsTest, AFullInventoryBlinksItsWarningForASecondAndShowsTheMenuHint)
		{
			const auto row = std::make_shared<InventoryIndicator>(*components_, parent_.get(), MenuProperties(),
				Look(Sprites(), "hi_row"));
			ASSERT_NE(row->fullLabel, nullptr);
			ASSERT_NE(row->menuHint, nullptr);
			EXPECT_TRUE(row->fullLabel->hidden);
			EXPECT_TRUE(row->menuHint->hidden);
			row->fullTime = 1.0f;
			// 1/64 s steps: a 4 Hz blink shows the label half of each quarter.
			const double dt = 1.0 / 64.0;
			int shown = 0;
			int hinted = 0;
			int flashing = 0;
			// 96 steps of 1/64 s make 1.5 s, so the warning of 1.0 s ends after 64 of them. A
			// blink period is 16 steps with the label shown for 8, which over four periods gives
			// 32. The half step added to the total time keeps samples off the moments where the
			// blink switches, and 1/64 is exact in binary, so the countdown gathers no rounding
			// error.
			for (int i = 0; i < 96; ++i)
			{
				UpdateContext step{float(dt), (i + 0.5) * dt};
				row->Update(step);
				shown += row->fullLabel->hidden ? 0 : 1;
				hinted += row->menuHint->hidden ? 0 : 1;
				flashing += row->IsFlashing() ? 1 : 0;
			}
			EXPECT_EQ(hinted, 64);
			EXPECT_EQ(flashing, 64);
			EXPECT_EQ(shown, 32);
			EXPECT_FALSE(row->IsFlashing());
		}

		TEST_F(HudIndicatorsTest, AToolSlotWhoseButtonIsUnboundIsNotDrawn)
		{
			struct Case
			{
				const char* button;
				bool unbound;
			};
			for (const Case c : {Case{"hi_fire", false}, Case{"hi_unbound", true}})
			{
				SCOPED_TRACE(c.button);
				UpgradeDefinition tool;
				// The tool names its own button, and that name alone decides whether the slot
				// counts as bound. One tier is enough to give the slot an icon.
				tool.useToolFixedButton = InternString(c.button);
				tool.tiers.resize(1);
				tool.tiers[0].icon = InternString("hi_tool_icon");
				const SpriteRef sheet = Look(Sprites(), "glyph_box");
				const auto slot = std::make_shared<MappedToolStatusSlot>(*components_, parent_.get(),
					sheet->manager, tool);
				ASSERT_NE(slot->button, nullptr);
				UserInput input;
				input.flavor = InputFlavor_MouseAndKeyboard;
				EXPECT_FALSE(slot->HandleInput(input));
				EXPECT_EQ(slot->button->GetIndicator()->GetControls(), c.button);
				EXPECT_FLOAT_EQ(slot->button->GetIndicator()->scale, 0.75f);
				EXPECT_EQ(slot->IsUnbound(), c.unbound);

				RecordingItem::events.clear();
				RecordingTextureBatch batch;
				DrawContext context = Context(batch);
				batch.Begin();
				slot->button->hidden = false;
				// Hidden beforehand so that drawing leaves a trace: a bound slot unhides its icon,
				// while an unbound one returns without touching it.
				slot->icon->hidden = true;
				slot->Draw(context);
				batch.End();
				// Drawing shows the icon; an unbound slot leaves it as it was.
				EXPECT_EQ(slot->icon->hidden, c.unbound);
				EXPECT_FALSE(slot->button->hideUnbound);
			}
		}
	}
}
