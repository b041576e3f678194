/*
 * Parses short Animation records from inline XML and checks the state machine, the state data and
 * the log messages that come out. test::ParseDefinition is used for a record on its own,
 * test::ParseDefinitionOver for one laid over a definition already parsed, which is how a template
 * is applied. Where messages matter, a test::LogCapture is created before the parse and its
 * problems are then compared with the expected text. State lookups by number rest on one layout: a
 * machine's root state is at 0 and its first declared state at 1.
 */
#include "Game/Definitions/AnimationDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Looks an input up by name and returns a reference into the animation's own list, so the
		// animation must outlive the result. An unknown name records a failure and falls back to
		// input 0, which lets the test go on; with no inputs at all, at() throws.
		const HFSMInputDefinition& InputNamed(const AnimationDefinition& animation, const char* name)
		{
			const int32_t index = animation.machine.FindInput(InternString(name));
			EXPECT_GE(index, 0) << name;
			return animation.machine.inputs.at(index < 0 ? 0 : index);
		}

		// The first record declares no input: the transition's use of "moving" accounts for one of
		// the two, and "start" is added after it as a trigger. The second declares "start" itself
		// as a bool; it is not added twice but becomes a trigger at its own index 0. An input
		// without a Type is a bool, and "done" is kept as one even though it is reported.
		TEST(AnimationDefinitionTest, StartIsAlwaysATriggerAndDoneIsReported)
		{
			{
				test::LogCapture log;
				const auto animation = test::ParseDefinition<AnimationDefinition>(
					R"(<Animation><State Name="Idle"/><Transition Destination="Idle" Input="moving"/>
					<InitialState>Idle</InitialState></Animation>)");
				ASSERT_EQ(animation.machine.inputs.size(), 2u);
				EXPECT_EQ(animation.machine.inputs.back().name, InternString("start"));
				EXPECT_TRUE(animation.machine.IsTrigger(InternString("start")));
				EXPECT_TRUE(log.Problems().empty()) << testing::PrintToString(log.Problems());
			}
			{
				test::LogCapture log;
				const auto animation = test::ParseDefinition<AnimationDefinition>(
					R"(<Animation><Input Name="start" Type="bool"/><Input Name="done"/><State Name="Idle"/>
					<InitialState>Idle</InitialState></Animation>)");
				ASSERT_EQ(animation.machine.inputs.size(), 2u);
				EXPECT_EQ(animation.machine.FindInput(InternString("start")), 0);
				EXPECT_EQ(InputNamed(animation, "start").type, HFSMInputDefinition::Trigger);
				EXPECT_EQ(InputNamed(animation, "done").type, HFSMInputDefinition::Bool);
				EXPECT_EQ(log.Problems(), (std::vector<std::string>{
											  "ERROR: 'done' inputs on animation FSMs no longer supported, use "
											  "NextState instead\n"}));
			}
		}

		TEST(AnimationDefinitionTest, StateDataDefaultsAndFields)
		{
			const auto animation = test::ParseDefinition<AnimationDefinition>(R"(<Animation>
				<DefaultChannel>2</DefaultChannel><DefaultBones>upper</DefaultBones>
				<State Name="Idle"/>
				<State Name="Walk"><PlaybackMode>Loop</PlaybackMode><NextState>Idle</NextState>
					<Animation>walk_cycle</Animation><FallbackAnimation>walk</FallbackAnimation><Bones>legs</Bones>
					<Channel>1</Channel><PlaybackTime>-0.5</PlaybackTime><FadeIn>0.2</FadeIn>
					<FadeInMethod>SmoothStep</FadeInMethod><OverrideNextFadeIn>0</OverrideNextFadeIn>
					<Alpha>0.5</Alpha><TimeScale>2</TimeScale><SwapTag>move</SwapTag>
					<MatchPlaybackTag>feet</MatchPlaybackTag><ClearInputs>1</ClearInputs>
					<RemoveAnimation>true</RemoveAnimation><AllowRestart>t</AllowRestart>
					<SpeedModulation MinSpeed="10" MinFactor="0.5" MaxSpeed="300" MaxFactor="1.5" AllowReverse="1"/>
				</State><InitialState>Idle</InitialState></Animation>)");
			EXPECT_EQ(animation.defaultChannel, 2);
			EXPECT_EQ(animation.defaultBones, InternString("upper"));

			const auto& idle = animation.machine.states.at(1).data;
			EXPECT_EQ(idle.playbackMode, CharacterAnimationModes::OnceStop);
			// The record's DefaultChannel of 2 is not copied into the state: a state without a
			// Channel holds -1.
			EXPECT_EQ(idle.channel, -1);
			EXPECT_EQ(idle.alpha, 1.0f);
			EXPECT_EQ(idle.timeScale, 1.0f);
			// -1 stands for an absent value, which keeps it apart from the 0 that Walk sets.
			EXPECT_EQ(idle.overrideNextFadeIn, -1.0f);
			EXPECT_EQ(idle.fadeInMethod, MathTools::Linear);
			EXPECT_TRUE(idle.animation.empty());
			EXPECT_EQ(idle.maxSpeed, 0.0f);

			const auto& walk = animation.machine.states.at(2).data;
			EXPECT_EQ(walk.playbackMode, CharacterAnimationModes::Loop);
			EXPECT_EQ(walk.nextState, InternString("Idle"));
			EXPECT_EQ(walk.animation, InternString("walk_cycle"));
			EXPECT_EQ(walk.fallbackAnimation, InternString("walk"));
			EXPECT_EQ(walk.bones, InternString("legs"));
			EXPECT_EQ(walk.channel, 1);
			EXPECT_EQ(walk.playbackTime, -0.5f);
			EXPECT_EQ(walk.fadeIn, 0.2f);
			EXPECT_EQ(walk.fadeInMethod, MathTools::SmoothStep);
			EXPECT_EQ(walk.overrideNextFadeIn, 0.0f);
			EXPECT_EQ(walk.alpha, 0.5f);
			EXPECT_EQ(walk.timeScale, 2.0f);
			EXPECT_EQ(walk.swapTag, InternString("move"));
			EXPECT_EQ(walk.matchPlaybackTag, InternString("feet"));
			// Written as 1, true, t and 1 in the record: each of these spellings reads as true.
			EXPECT_TRUE(walk.clearInputs && walk.removeAnimation && walk.allowRestart && walk.allowReverse);
			EXPECT_EQ(walk.minSpeed, 10.0f);
			EXPECT_EQ(walk.minFactor, 0.5f);
			EXPECT_EQ(walk.maxSpeed, 300.0f);
			EXPECT_EQ(walk.maxFactor, 1.5f);
		}

		// The first word must match a name exactly, case included; a space before it is skipped. A
		// failed match gives the default, OnceStop or Linear, and logs the word. More text after a
		// valid word also gives the default but logs nothing, so "Loop x" ends as OnceStop without
		// an error.
		TEST(AnimationDefinitionTest, PlaybackModeAndFadeCurveAreOneWordOfTheirNames)
		{
			struct Case
			{
				const char* element;
				const char* text;
				int32_t value;
				// Null where the parse must log nothing.
				const char* error;
			};
			const std::vector<Case> cases = {
				{"PlaybackMode", "Loop", CharacterAnimationModes::Loop, nullptr},
				{"PlaybackMode", " Stop", CharacterAnimationModes::Stop, nullptr},
				{"PlaybackMode", "OnceRemove", CharacterAnimationModes::OnceRemove, nullptr},
				{"PlaybackMode", "loop", CharacterAnimationModes::OnceStop, "ERROR: Failed to parse enum: loop\n"},
				{"PlaybackMode", "Loop x", CharacterAnimationModes::OnceStop, nullptr},
				{"PlaybackMode", "", CharacterAnimationModes::OnceStop, "ERROR: Failed to parse enum: \n"},
				{"FadeInMethod", "Cubic", MathTools::Cubic, nullptr},
				{"FadeInMethod", "cubic", MathTools::Linear, "ERROR: Failed to parse enum: cubic\n"},
				{"FadeInMethod", "Cubic x", MathTools::Linear, nullptr},
			};
			for (const Case& c : cases)
			{
				const std::string xml = std::string("<Animation><State Name=\"S\"><") + c.element + ">" + c.text +
					"</" + c.element + "></State><InitialState>S</InitialState></Animation>";
				// A new capture for each case keeps the messages of one out of the next one's
				// comparison.
				test::LogCapture log;
				// Taken by value, so data does not depend on the parsed record after this
				// statement.
				const auto data = test::ParseDefinition<AnimationDefinition>(xml.c_str()).machine.states.at(1).data;
				// The two fields are different enum types; as integers they share one column of
				// the table.
				const int32_t value = std::string(c.element) == "PlaybackMode" ? static_cast<int32_t>(data.playbackMode)
																				 : static_cast<int32_t>(data.fadeInMethod);
				EXPECT_EQ(value, c.value) << xml;
				const std::vector<std::string> expected =
					c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{};
				EXPECT_EQ(log.Problems(), expected) << xml;
			}
		}

		// Parsing over a template appends a whole machine: the template's _Root and Idle stay at 0
		// and 1, and the record's own _Root and Run follow at 2 and 3. Looking up _Root finds the
		// later one, and the initial state is an index into the joined list, so Run is 3 here.
		TEST(AnimationDefinitionTest, ARecordOverItsTemplateKeepsTheDefaultsAndAppendsItsMachine)
		{
			test::LogCapture log;
			const auto base = test::ParseDefinition<AnimationDefinition>(R"(<Animation>
				<DefaultChannel>3</DefaultChannel><DefaultBones>spine</DefaultBones>
				<Input Name="hit" Type="trigger"/><State Name="Idle"/><InitialState>Idle</InitialState></Animation>)");
			const auto derived = test::ParseDefinitionOver(base, R"(<Animation>
				<Input Name="run"/><State Name="Run"/><InitialState>Run</InitialState></Animation>)");
			EXPECT_EQ(derived.defaultChannel, 3);
			EXPECT_EQ(derived.defaultBones, InternString("spine"));
			const auto& machine = derived.machine;
			ASSERT_EQ(machine.states.size(), 4u);
			EXPECT_EQ(machine.states[2].name, InternString("_Root"));
			EXPECT_EQ(machine.FindState(InternString("_Root")), 2);
			EXPECT_EQ(machine.initialState, 3);
			// The template's inputs first, "start" once: the copy already has it.
			ASSERT_EQ(machine.inputs.size(), 3u);
			// The template supplies "hit" and "start" at 0 and 1, so the one new name lands at 2.
			EXPECT_EQ(machine.inputs[2].name, InternString("run"));
			EXPECT_TRUE(machine.IsTrigger(InternString("hit")));
			EXPECT_TRUE(machine.IsTrigger(InternString("start")));
			EXPECT_TRUE(log.Problems().empty()) << testing::PrintToString(log.Problems());
		}
	}
}
