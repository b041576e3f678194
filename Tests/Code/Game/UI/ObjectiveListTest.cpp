/*
 * Checks how a list of objectives turns a header and its lines into the text of a label, how long
 * the list stays on show and where its glow goes. The fixture mounts two language files, registers
 * widget types and builds the list from a small look. The tests then call ShowObjective or
 * ShowChecklist and read the label back through Text(), or step Update and Draw and look at the
 * animation and the recorded draws.
 */
#include "Game/UI/ObjectiveList.h"

#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuTools.h"
#include "Framework/Code/Common/UserInterface/WidgetTestSupport.h"
#include "Game/UI/PulseGlow.h"

#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The list's look: "inner" holding a label of 400 × 200 and a glow of
		// 20 × 20 to its left; "outro" is its last two frames.
		constexpr const char* ListSprites = R"(
			<Definition Name="label_box" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 400 0 400 200 0 200</Points></Shape>
			</Definition>
			<Definition Name="glow_box" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 20 0 20 20 0 20</Points></Shape>
			</Definition>
			<Definition Name="inner_box" FrameCount="1">
				<Instance Name="label_text__font$small" Definition="label_box"><Keyframe/></Instance>
				<Instance Name="pulseglow_objective_completed__particle$done" Definition="glow_box" X="-30" Y="5"><Keyframe/></Instance>
			</Definition>
			<Definition Name="list" FrameCount="4">
				<Shape Name="bounds" Kind="3"><Keyframe Last="3"/><Points>0 0 400 0 400 200 0 200</Points></Shape>
				<Instance Name="inner" Definition="inner_box" LastFrame="3"><Keyframe Last="3"/></Instance>
				<Label Frame="0" Name="intro"/><Label Frame="2" Name="outro"/>
			</Definition>)";

		// A "dig" line takes the current count, the required count and the word for the state: 1,
		// 3 and an open objective give "dig 1 of 3 (open)". "few" uses fewer arguments than it is
		// given, "many" asks for a fourth that is not supplied, and "broken" has a %1 without its
		// closing sign.
		constexpr const char* English =
			"goals\tGoals\n"
			"dig\tdig %1% of %2% (%3%)\n"
			"few\tonly %1%\n"
			"many\t%1%/%2%/%3%/%4%.\n"
			"broken\tall %1 done %\n"
			"quest_objective_finished\tdone\n"
			"quest_objective_in_progress\topen\n";
		constexpr const char* German =
			"goals\tZiele\n"
			"dig\tgrabe %1% von %2% (%3%)\n"
			"quest_objective_finished\tfertig\n"
			"quest_objective_in_progress\toffen\n";

		class ObjectiveListTest : public WidgetFixture
		{
		protected:
			void SetUp() override
			{
				WidgetFixture::SetUp();
				root_.Write("Bundle/Language/en.csv", English);
				root_.Write("Bundle/Language/de.csv", German);
				Mount();
				// The fixture's English is current: switching away and back reads ours.
				ASSERT_TRUE(LoadLanguage("de"));
				ASSERT_TRUE(LoadLanguage("en"));
				// The look's instance names begin with "label_" and "pulseglow_", and these
				// entries say how to make such widgets. They have to be in place before the list
				// is constructed, since it gets its label and glow from them.
				auto& factories = MenuTools::WidgetFactories();
				factories["label"] = MenuTools::MakeFactory<Label>();
				factories["pulseglow"] = MenuTools::MakeFactory<PulseGlow>();
				list_ = std::make_shared<ObjectiveList>(*components_, nullptr, MenuProperties(),
					SpriteRef(Create(ListSprites, "list")));
				list_->SetScreenRect({100.0f, 50.0f, 400.0f, 200.0f});
				// Messages from the setup are dropped, so that a test counting warnings sees its
				// own.
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				// The list was built on the fixture's components, so it goes before the fixture
				// takes them down.
				list_.reset();
				WidgetFixture::TearDown();
			}

			// The key identifies the objective for GetLineCentre and MarkObjectiveDone, while the
			// text is the language key of its line. Two objectives may therefore share a text, as
			// "a" and "b" do with "dig".
			static ObjectiveList::Objective Objective(const char* key, const char* text, int current, int required,
				bool completed = false)
			{
				return {InternString(key), InternString(text), current, required, completed};
			}

			std::string Text() const { return list_->GetLabel()->GetDisplayText(); }

			std::shared_ptr<ObjectiveList> list_;
		};

		TEST_F(ObjectiveListTest, TheTextIsRebuiltOnlyWhenTheListOrTheLanguageChanged)
		{
			ASSERT_TRUE(list_->GetLabel());
			const mapped_const_string_ref goals = InternString("goals");
			std::vector<ObjectiveList::Objective> objectives{Objective("a", "dig", 1, 3), Objective("b", "dig", 2, 2, true)};
			list_->ShowChecklist(goals, objectives);
			EXPECT_EQ(Text(), "{format objectives_header}Goals{format reset}\ndig 1 of 3 (open)\ndig 2 of 2 (done)");

			// A marker shows whether the next call rewrote the text.
			list_->GetLabel()->SetText("marker");
			list_->ShowChecklist(goals, objectives);
			EXPECT_EQ(Text(), "marker");

			// The same vector is passed again with one count changed, so the list has to notice a
			// change of content.
			objectives[0].current = 2;
			list_->ShowChecklist(goals, objectives);
			EXPECT_EQ(Text(), "{format objectives_header}Goals{format reset}\ndig 2 of 3 (open)\ndig 2 of 2 (done)");

			list_->GetLabel()->SetText("marker");
			ASSERT_TRUE(LoadLanguage("de"));
			list_->ShowChecklist(goals, objectives);
			EXPECT_EQ(Text(),
				"{format objectives_header}Ziele{format reset}\ngrabe 2 von 3 (offen)\ngrabe 2 von 2 (fertig)");
		}

		TEST_F(ObjectiveListTest, TheSingleLineAndTheHeaderAreRebuiltOnlyWhenTheyOrTheLanguageChanged)
		{
			ASSERT_TRUE(list_->GetLabel());
			const mapped_const_string_ref goals = InternString("goals");
			const mapped_const_string_ref dig = InternString("dig");
			const std::string line = "{format objectives_header}Goals{format reset}\ndig 1 of 3 (open)";
			// Each step shows something after a marker: the text it leaves
			// ("marker" when the call left the text alone).
			struct Case
			{
				const char* what;
				std::function<void()> show;
				std::string text;
			} cases[] = {
				{"the first line", [&] { list_->ShowObjective(goals, dig, 1, 3); }, line},
				{"the same line", [&] { list_->ShowObjective(goals, dig, 1, 3); }, "marker"},
				{"new progress", [&] { list_->ShowObjective(goals, dig, 2, 3); },
					"{format objectives_header}Goals{format reset}\ndig 2 of 3 (open)"},
				{"another header", [&] { list_->ShowObjective(mapped_const_string_ref(), dig, 2, 3); },
					"\ndig 2 of 3 (open)"},
				{"a checklist of that line", [&] { list_->ShowChecklist(goals, {Objective("a", "dig", 1, 3)}); },
					line},
				{"the checklist under another header",
					[&] { list_->ShowChecklist(mapped_const_string_ref(), {Objective("a", "dig", 1, 3)}); },
					"\ndig 1 of 3 (open)"},
				{"the line again", [&] { list_->ShowObjective(goals, dig, 1, 3); }, line},
				{"the line in another language",
					[&] {
						ASSERT_TRUE(LoadLanguage("de"));
						list_->ShowObjective(goals, dig, 1, 3);
					},
					"{format objectives_header}Ziele{format reset}\ngrabe 1 von 3 (offen)"},
			};
			// The cases run in order on one list, and each builds on what the last one left:
			// "another header" is a change just because the header goes from goals to none while
			// the progress stays at 2 of 3. Reordering them changes which calls find something
			// new.
			for (const Case& c : cases)
			{
				list_->GetLabel()->SetText("marker");
				c.show();
				EXPECT_EQ(Text(), c.text) << c.what;
			}
		}

		TEST_F(ObjectiveListTest, LinesTakeWhatArgumentsTheyCanAndBadFormatsShowRaw)
		{
			struct Case
			{
				const char* header;
				const char* text;
				const char* shown;
			};
			// Each line is offered three arguments: 1, 3 and "open". Surplus ones are ignored
			// ("only 1"), a missing fourth becomes empty ("1/3/open/."), and a format that cannot
			// be read is shown as written. An empty header still leaves the line break before the
			// line, while an empty text leaves out both the break and the line.
			const Case cases[] = {
				{"", "dig", "\ndig 1 of 3 (open)"},
				{"", "few", "\nonly 1"},
				{"", "many", "\n1/3/open/."},
				{"", "broken", "\nall %1 done %"},
				{"goals", "", "{format objectives_header}Goals{format reset}"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.text);
				list_->ShowObjective(InternString(c.header), InternString(c.text), 1, 3);
				EXPECT_EQ(Text(), c.shown);
			}
			// The bad format is now shown a second time, through the other method; the single log
			// line expected below means that its warning is not repeated.
			list_->ShowChecklist(mapped_const_string_ref(), {Objective("x", "broken", 0, 1)});
			int warnings = 0;
			for (const std::string& line : log_.Problems())
				warnings += line.find("broken") != std::string::npos ? 1 : 0;
			EXPECT_EQ(warnings, 1);
		}

		TEST_F(ObjectiveListTest, TheDisplayTimeRunsOnlyWhileVisibleAndEndsInTheOutro)
		{
			list_->ShowObjective(InternString("goals"), InternString("dig"), 0, 1);
			list_->displayTime = 0.5f;
			list_->opacity = 0.0f;
			// Four steps of 0.25 s make 1 s, twice the display time, yet at opacity 0 nothing is
			// taken from it.
			UpdateContext step = Step(0.25f);
			for (int i = 0; i < 4; ++i)
				list_->Update(step);
			EXPECT_EQ(list_->displayTime, 0.5f);
			EXPECT_EQ(list_->GetLabel()->sprite->color.a, 0.0f);

			list_->opacity = 1.0f;
			RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			batch.Begin();
			list_->Draw(context);
			const std::size_t visible = batch.DrawCount();
			EXPECT_GT(visible, 0u);
			for (int i = 0; i < 2; ++i)
				list_->Update(step);
			EXPECT_EQ(list_->GetAnimationName(), "outro");
			// Ten more steps let the outro play out. The batch keeps counting from the first Draw,
			// so an unchanged count means that the second one added nothing.
			for (int i = 0; i < 10; ++i)
				list_->Update(step);
			list_->Draw(context);
			batch.End();
			EXPECT_EQ(batch.DrawCount(), visible);
		}

		TEST_F(ObjectiveListTest, ACompletedObjectiveGetsTheGlowBesideItsLine)
		{
			PulseGlow* glow = list_->GetGlow();
			ASSERT_TRUE(glow);
			const float glowX = glow->localRect.x;
			const mapped_const_string_ref first = InternString("a");
			const mapped_const_string_ref second = InternString("b");
			list_->ShowChecklist(InternString("goals"), {Objective("a", "dig", 1, 3), Objective("b", "dig", 0, 2)});
			EXPECT_LT(list_->GetLineCentre(first), list_->GetLineCentre(second));

			Label& label = *list_->GetLabel();
			const fpRect text = label.GetTextBounds();
			for (const mapped_const_string_ref key : {first, second})
			{
				list_->MarkObjectiveDone(key);
				// The line's centre is measured from the top of the text and the glow's y from the
				// top of the label, so the text's offset within the label is added and half the
				// glow's height taken off. If the text began at the label's top, a line centred at
				// 30 would put the glow, 20 high, at 30 - 10 = 20.
				EXPECT_FLOAT_EQ(glow->localRect.y,
					text.y + list_->GetLineCentre(key) - label.screenRect.y - glow->localRect.height * 0.5f);
				EXPECT_EQ(glow->localRect.x, glowX);
			}
			// A key not shown: the middle of the text.
			list_->MarkObjectiveDone(InternString("unknown"));
			EXPECT_FLOAT_EQ(glow->localRect.y, text.y + text.height * 0.5f - label.screenRect.y - 10.0f);
		}
	}
}
