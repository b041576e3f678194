/*
 * Indicators turn a string of action names into a row of key glyphs, and these tests check which
 * glyphs are chosen, where they stand and when they are rebuilt. The fixture binds two actions to
 * keys and gamepad buttons; each test writes the button sets it needs, and a key without a picture
 * is expected as a cap bearing its name. Later tests record what is drawn, and the last ones make
 * indicators for text, which reach their components through a shared setting.
 */
#include "IndicatorTestSupport.h"

#include "Common/Graphics/IIndicator.h"
#include "Common/UserInterface/TextIndicator.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Names = std::vector<std::string>;

		class IndicatorTest : public test::IndicatorFixture
		{
		protected:
			void SetUp() override
			{
				IndicatorFixture::SetUp();
				input_.Controls().Bind("jump", "Key.Space");
				input_.Controls().Bind("jump", "Gamepad.A");
				input_.Controls().Bind("fire", "Gamepad.B");
				// The keyboard key sits between the two gamepad buttons on purpose: for a gamepad,
				// binding 1 of "fire" must be Gamepad.Y, so keys of the other device are not
				// counted. "jump" has only one gamepad button and no binding 1.
				input_.Controls().Bind("fire", "Key.F");
				input_.Controls().Bind("fire", "Gamepad.Y");
				input_.displayNames = {{"Gamepad.A", "A"}, {"Gamepad.B", "B"}, {"Key.Space", "space"}};
				input_.flavor = InputFlavor_GamepadXbox;
			}

			Indicator Make(const std::string& controls, std::int32_t bindingIndex = 0)
			{
				return Indicator(*components_, controls, std::string(), Indicator::AlignCentre, bindingIndex);
			}
		};

		TEST_F(IndicatorTest, GamepadBindingShowsTheSetsSpriteOrAKeyCapWithTheDisplayName)
		{
			struct Case
			{
				bool setHasSprite;
				Names glyphs;
			} cases[] = {
				{true, {"Gamepad.A"}},
				{false, {"cap:A"}},
			};
			for (const Case& c : cases)
			{
				// A braced list cannot stand by itself in a conditional expression, so both arms
				// spell out the type.
				WriteButtonSet("UI/Buttons/buttons_xbox360",
					c.setHasSprite ? std::initializer_list<const char*>{"Gamepad.A", "plus"}
								   : std::initializer_list<const char*>{"plus"});
				// The set was rewritten under the same name; without the flush, the second case
				// could still get the first one's set from the cache.
				cache_.Flush(AssetPersistence::Forever);
				const Indicator indicator = Make("jump");
				EXPECT_EQ(Glyphs(indicator), c.glyphs) << c.setHasSprite;
				// The key keeps its binding name even when the cap shows the display name "A".
				EXPECT_EQ(indicator.keyName, "Gamepad.A");
				EXPECT_FALSE(indicator.unassigned);
			}
		}

		TEST_F(IndicatorTest, AFlavorSwitchRebuildsFromTheMouseSetAtTheNextRefresh)
		{
			// Each set has only the key of its own device, so the glyph also tells which set it
			// came from.
			WriteButtonSet("UI/Buttons/buttons_xbox360", {"Gamepad.A"});
			WriteButtonSet("UI/Buttons/buttons_mouse", {"Key.Space"});
			Indicator indicator = Make("jump");
			ASSERT_EQ(Glyphs(indicator), Names{"Gamepad.A"});

			UserInput input;
			input.flavor = InputFlavor_GamepadXbox;
			// The flavour is the one the indicator was built for, so this refresh must leave the
			// row as it is.
			indicator.Refresh(input);
			EXPECT_EQ(Glyphs(indicator), Names{"Gamepad.A"});

			input.flavor = InputFlavor_MouseAndKeyboard;
			indicator.Refresh(input);
			EXPECT_EQ(indicator.inputFlavor, InputFlavor_MouseAndKeyboard);
			EXPECT_EQ(Glyphs(indicator), Names{"Key.Space"});
			EXPECT_EQ(indicator.keyName, "Key.Space");
		}

		TEST_F(IndicatorTest, PlusJoinsGroupsAndSlashGivesBothGlyphsOrTheirCombinedSprite)
		{
			struct Case
			{
				const char* controls;
				bool combinedSprite;
				// A slash puts no glyph of its own between the two. When the set has a sprite
				// named after both keys, joined by " / ", that one replaces the pair.
				Names glyphs;
			} cases[] = {
				{"jump+fire", false, {"Gamepad.A", "plus", "Gamepad.B"}},
				{"jump/fire", false, {"Gamepad.A", "Gamepad.B"}},
				{"jump/fire", true, {"Gamepad.A / Gamepad.B"}},
			};
			for (const Case& c : cases)
			{
				if (c.combinedSprite)
					WriteButtonSet("UI/Buttons/buttons_xbox360", {"Gamepad.A", "Gamepad.B", "plus", "Gamepad.A / Gamepad.B"});
				else
					WriteButtonSet("UI/Buttons/buttons_xbox360", {"Gamepad.A", "Gamepad.B", "plus"});
				cache_.Flush(AssetPersistence::Forever);
				EXPECT_EQ(Glyphs(Make(c.controls)), c.glyphs) << c.controls << " " << c.combinedSprite;
			}
		}

		TEST_F(IndicatorTest, TheSecondBindingSkipsActionsWithOneKeyAndNothingFoundShowsUnassigned)
		{
			WriteButtonSet("UI/Buttons/buttons_xbox360", {"Gamepad.A", "Gamepad.B", "Gamepad.Y", "plus"});
			struct Case
			{
				const char* controls;
				std::int32_t index;
				Names glyphs;
				// The joining "plus" is drawn even if the action before it has no key, but it does
				// not count as a key found: a row with nothing else still gets the "not set" cap.
				// An empty string asks for nothing, so it has no glyphs and is not unassigned.
				bool unassigned;
			} cases[] = {
				{"jump+fire", 1, {"plus", "Gamepad.Y"}, false},
				{"jump", 1, {"cap:not set"}, true},
				{"missing", 0, {"cap:not set"}, true},
				{"plus+missing", 0, {"plus", "cap:not set"}, true},
				{"", 0, {}, false},
			};
			for (const Case& c : cases)
			{
				const Indicator indicator = Make(c.controls, c.index);
				EXPECT_EQ(Glyphs(indicator), c.glyphs) << c.controls << " " << c.index;
				EXPECT_EQ(indicator.unassigned, c.unassigned) << c.controls << " " << c.index;
			}
		}

		TEST_F(IndicatorTest, LayoutPlacesTheRowByAlignment)
		{
			struct Case
			{
				std::int32_t alignment;
				// The offsets are the centres of parts 40, 20 and 40 wide, set without gaps.
				// Centred, the row of 100 runs from -50 to 50, so the first centre is -50 + 20 =
				// -30. AlignEnd makes the row stop at 0, which puts the last centre at -20, and
				// AlignLeftwards puts the parts in the opposite order.
				float offsets[3];
			} cases[] = {
				{Indicator::AlignCentre, {-30.0f, 0.0f, 30.0f}},
				{Indicator::AlignEnd, {-80.0f, -50.0f, -20.0f}},
				{Indicator::AlignLeftwards, {-20.0f, -50.0f, -80.0f}},
			};
			// No controls means no parts of its own, so the three added below are the whole row.
			Indicator indicator = Make("");
			for (float width : {40.0f, 20.0f, 40.0f})
			{
				IndicatorPart part;
				part.size = {width, 10.0f};
				indicator.parts.push_back(part);
			}
			for (const Case& c : cases)
			{
				indicator.alignment = c.alignment;
				indicator.Layout();
				for (std::size_t i = 0; i < 3; ++i)
				{
					EXPECT_FLOAT_EQ(indicator.parts[i].offset.x, c.offsets[i]) << c.alignment << " " << i;
					EXPECT_EQ(indicator.parts[i].offset.y, 0.0f);
				}
			}

			// No such alignment: the layout reports it, and the first part is still at -20, where
			// the leftwards row above had put it.
			indicator.alignment = 5;
			indicator.Layout();
			EXPECT_TRUE(log_.Contains("Unhandled alignment on indicator."));
			EXPECT_FLOAT_EQ(indicator.parts[0].offset.x, -20.0f);
		}

		// A position of (0, 0) counts as not yet placed, so an indicator that never got a position
		// stays invisible instead of showing up in the corner.
		TEST_F(IndicatorTest, DrawsNothingAtTheOrigin)
		{
			Indicator indicator = Make("jump");
			ASSERT_EQ(Glyphs(indicator), Names{"cap:A"});
			test::RecordingTextureBatch batch;
			DrawContext context = Context(batch);

			batch.Begin();
			indicator.Draw(context);
			batch.End();
			EXPECT_EQ(batch.DrawCount(), 0u);

			indicator.SetPosition({200.0f, 100.0f});
			batch.Begin();
			indicator.Draw(context);
			batch.End();
			EXPECT_GT(batch.DrawCount(), 0u);
		}

		// A HUD slot draws its button's cap at three quarters: the key's name
		// must stay on the cap, not slide off to the lower right.
		TEST_F(IndicatorTest, AKeyCapsNameStaysCentredOnTheCapAtAnyScale)
		{
			for (const float scale : {1.0f, 0.75f, 0.5f, 2.0f})
			{
				Indicator indicator = Make("jump");
				ASSERT_EQ(Glyphs(indicator), Names{"cap:A"});
				// The borders of a key frame, which this bundle has no
				// pictures for, around the name as the cap's own are.
				IndicatorPart& part = indicator.parts.front();
				part.framePadding = {16.0f, 16.0f};
				part.size.x += 16.0f;
				part.size.y += 16.0f;
				indicator.scale = scale;
				// Padding, size and scale were changed by hand, so the row is laid out again
				// before it is placed and drawn.
				indicator.Layout();
				indicator.SetPosition({200.0f, 100.0f});
				test::RecordingTextureBatch batch;
				DrawContext context = Context(batch);
				batch.Begin();
				indicator.Draw(context);
				batch.End();

				const fpRect cap = indicator.parts.front().GetRect();
				// Starting values beyond any vertex, so the first one replaces them all. If no
				// glyph is drawn, left stays greater than right and the assertion below stops the
				// test.
				float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
				for (const test::RecordingTextureBatch::Draw& draw : batch.Draws())
				{
					// The name is drawn from the page of this font, so draws with other textures
					// are not part of it.
					if (draw.texture.physical != fonts_.GetFont("debug_small")->page.physical)
						continue;
					for (const CommonBatchVertexFormat& vertex : draw.quad.vertices)
					{
						left = std::min(left, vertex.x);
						right = std::max(right, vertex.x);
						top = std::min(top, vertex.y);
						bottom = std::max(bottom, vertex.y);
					}
				}
				ASSERT_LT(left, right) << "no glyph of the name drawn at " << scale;
				// Across, the name must be centred within a pixel; up and down it need only stay
				// on the cap, with half a pixel to spare.
				EXPECT_NEAR((left + right) * 0.5f, cap.x + cap.width * 0.5f, 1.0f) << scale;
				EXPECT_GE(top, cap.y - 0.5f) << scale;
				EXPECT_LE(bottom, cap.y + cap.height + 0.5f) << scale;
			}
		}

		TEST_F(IndicatorTest, AMissingButtonSetLogsOnceAndLeavesKeyCaps)
		{
			input_.flavor = InputFlavor_GamepadPlaystation;
			const Indicator first = Make("jump");
			const Indicator second = Make("jump+fire");
			// Two indicators asked for the same set, but the failure is reported only the first
			// time.
			EXPECT_EQ(log_.CountContaining("SpriteManager resource UI/Buttons/buttons_ps4 does not exist."), 1u);
			EXPECT_EQ(Glyphs(first), Names{"cap:A"});
			// Without a set there is no "plus" either.
			EXPECT_EQ(Glyphs(second), (Names{"cap:A", "cap:B"}));
		}

		TEST_F(IndicatorTest, ChangedControlsOnlyMarkTheIndicatorUntilItsNextRefresh)
		{
			Indicator indicator = Make("jump");
			input_.Controls().Unbind("jump", "Gamepad.A");
			input_.Controls().Bind("jump", "Gamepad.B");
			// The event only sets the mark; the glyphs stay as they are, so the row does not
			// change between two refreshes.
			events_->controlsChanged.Fire();
			EXPECT_TRUE(indicator.rebuildPending);
			EXPECT_EQ(Glyphs(indicator), Names{"cap:A"});

			UserInput input;
			input.flavor = InputFlavor_GamepadXbox;
			// The flavour has not changed, so it is the pending mark alone that brings about this
			// rebuild.
			indicator.Refresh(input);
			EXPECT_FALSE(indicator.rebuildPending);
			EXPECT_EQ(Glyphs(indicator), Names{"cap:B"});
		}

		TEST_F(IndicatorTest, TheLabelStandsBesideTheGlyphsByAlignment)
		{
			Indicator indicator(*components_, "jump", "go", Indicator::AlignEnd, 0);
			indicator.SetPosition({300.0f, 200.0f});
			ASSERT_TRUE(indicator.labelLayout);
			const fpRect glyphs = indicator.GetGlyphBounds();
			const fpVector2 text = indicator.GetTextPosition();
			EXPECT_GT(text.x, glyphs.Right());
			const fpRect all = indicator.GetBounds();
			// The bounds cover glyphs and label together: they start with the glyphs and end
			// beyond them, where the text is.
			EXPECT_EQ(all.x, glyphs.x);
			EXPECT_GT(all.Right(), glyphs.Right());

			indicator.SetLabelText("");
			EXPECT_FALSE(indicator.labelLayout);
			EXPECT_EQ(indicator.GetBounds(), indicator.GetGlyphBounds());
		}

		class TextIndicatorTest : public IndicatorTest
		{
		protected:
			void TearDown() override
			{
				// The text indicators keep a pointer to this fixture's components across tests, so
				// it is taken back before the base class cleans up.
				SetTextIndicatorComponents(nullptr);
				IndicatorTest::TearDown();
			}
		};

		TEST_F(TextIndicatorTest, ATallIndicatorIsScaledDownToTheHeightOfTheText)
		{
			SetTextIndicatorComponents(components_.get());
			// A height of 0 sets no limit and gives the natural size to compare with.
			const std::shared_ptr<IIndicator> full = CreateTextIndicator("jump", 0);
			ASSERT_TRUE(full);
			const float natural = full->GetGlyphBounds().height;
			// If the glyphs were no higher than 12, the fitted one below would prove nothing.
			ASSERT_GT(natural, 12.0f);

			const std::shared_ptr<IIndicator> fitted = CreateTextIndicator("jump", 12);
			EXPECT_FLOAT_EQ(fitted->GetGlyphBounds().height, 12.0f);
			// A height it already fits leaves it as it is.
			EXPECT_FLOAT_EQ(CreateTextIndicator("jump", 100)->GetGlyphBounds().height, natural);
		}

		TEST_F(TextIndicatorTest, NeverEmptyEvenWithoutServicesOrBindings)
		{
			for (bool bound : {true, false})
			{
				SetTextIndicatorComponents(bound ? components_.get() : nullptr);
				// The cast is needed because unassigned belongs to Indicator, not to the interface
				// returned. With null components as well as with an unbound action, the caller
				// gets an indicator marked unassigned, not a null pointer.
				const auto indicator = std::dynamic_pointer_cast<Indicator>(CreateTextIndicator("nothing_bound", 10));
				ASSERT_TRUE(indicator) << bound;
				EXPECT_TRUE(indicator->unassigned) << bound;
			}
		}
	}
}
