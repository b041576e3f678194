#include "Code/Game/Hud/TalkBoxFixture.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Thread/WorkQueues.h"
#include "Framework/Code/Common/Graphics/TextLayoutFixture.h"
#include "Game/Definitions/SpeakerComponentDefinition.h"
#include "Game/Definitions/WispMovementComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ViewProjection.h"
#include "Support/RecordingCharacterAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::FadeTime;

		// The box over a camera that maps the world one to one onto the
		// 1280 x 720 view, a safe zone of 20 and the layout test font (glyphs
		// advance 10, spaces 6, lines 20 apart) to measure text with.
		class TalkBoxPlacementTest : public test::TalkBoxFixture
		{
		protected:
			TalkBoxPlacementTest()
			{
				CameraView& camera = Level().camera;
				camera.position = {640.0f, 360.0f};
				camera.viewport = camera.outputRect = {0.0f, 0.0f, 1280.0f, 720.0f};
				camera.UpdateTransform();
				game_.constants.conversationBoxSafeZoneInset = {20.0f, 20.0f};
				test::MakeLayoutTestFont(font_);
				Step(0.01f);
			}

			// A speaker standing at the point, its body 40 x 80 above it.
			Entity& Speaker(fpVector2 feet, bool wisp = false)
			{
				auto definition = std::make_shared<SpeakerComponentDefinition>();
				definition->speakingStyle = InternString("tb_framed");
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types{
					{SpeakerComponent::ComponentTypeIndex, definition}};
				if (wisp)
				{
					types.emplace_back(
						WispMovementComponent::ComponentTypeIndex, std::make_shared<WispMovementComponentDefinition>());
					types.emplace_back(PhysicsComponent::ComponentTypeIndex, nullptr);
				}
				Entity& entity = Spawn(std::move(types));
				entity.position = feet;
				entity.bounds = {-20.0f, -80.0f, 40.0f, 80.0f};
				return entity;
			}

			Entity& Player(fpVector2 feet)
			{
				Entity& entity = Spawn({});
				entity.position = feet;
				entity.bounds = {-20.0f, -80.0f, 40.0f, 80.0f};
				Level().playerId = entity.id;
				return entity;
			}

			TalkLine SpokenBy(const Entity& speaker, const std::string& text, std::vector<std::string> choices = {})
			{
				TalkLine line = Line(text, std::move(choices));
				line.speaker = speaker.id;
				return line;
			}

			Font font_;
		};

		// The dialog label is 300 x 60 in the layout, and without a font it
		// keeps that size; the framed style's insets are 4, its tail 6 high.
		// The safe area is the view less 20 and the insets: (24, 24) to
		// (1256, 696).
		TEST_F(TalkBoxPlacementTest, TheBubbleSitsOverItsSpeakerOrBelowWithoutRoomAndStaysInTheSafeArea)
		{
			struct Case
			{
				const char* what;
				fpVector2 feet;
				bool below;
				fpRect content;
				fpVector2 tail;
			};
			const Case cases[] = {
				{"over the head", {640.0f, 400.0f}, false, {490.0f, 246.0f, 300.0f, 60.0f}, {640.0f, 320.0f}},
				{"no room above", {640.0f, 100.0f}, true, {490.0f, 106.0f, 300.0f, 60.0f}, {640.0f, 20.0f}},
				{"near the right edge", {1270.0f, 400.0f}, false, {956.0f, 246.0f, 300.0f, 60.0f}, {1270.0f, 320.0f}},
				// The head is off the view: the tail points at its edge.
				{"off the top left", {-50.0f, 60.0f}, true, {24.0f, 66.0f, 300.0f, 60.0f}, {0.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Step(0.01f);
				Show(SpokenBy(Speaker(c.feet), "Hello"));
				const TalkFrame& frame = *box_->GetMainFrame();
				EXPECT_EQ(box_->IsBelowSpeaker(), c.below) << c.what;
				EXPECT_EQ(frame.contentRect, c.content) << c.what;
				EXPECT_EQ(box_->dialogLabel->screenRect, c.content) << c.what;
				EXPECT_TRUE(frame.hasTail) << c.what;
				EXPECT_EQ(frame.tailTarget, c.tail) << c.what;
				// The name tag: 20 over the top edge, or 4 under the bottom one.
				const float nameY = c.below ? c.content.y + c.content.height + 4.0f : c.content.y - 20.0f;
				EXPECT_EQ(box_->GetNameRect().y, nameY) << c.what;
				EXPECT_EQ(box_->GetNameRect().x, c.content.x) << c.what;
				EXPECT_EQ(box_->GetNameRect().width, c.content.width) << c.what;
			}
		}

		TEST_F(TalkBoxPlacementTest, TheLinesStyleWinsOverTheSpeakersAndAnUnknownOneFallsBackToDefault)
		{
			const auto& styles = DefinitionTable<SpeakingStyleDefinition>::Instance();
			struct Case
			{
				const char* lineStyle;
				bool speaker;
				const char* used;
			};
			const Case cases[] = {
				{"tb_measure", true, "tb_measure"},
				{"tb_missing", true, "tb_framed"},
				{"", true, "tb_framed"},
				{"tb_missing", false, "default"},
				{"", false, "default"},
			};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				TalkLine line = c.speaker ? SpokenBy(Speaker({640.0f, 400.0f}), "Hi") : Line("Hi");
				line.style = c.lineStyle;
				Show(line);
				EXPECT_EQ(box_->GetMainFrame()->style, styles.Find(InternString(c.used)))
					<< c.lineStyle << (c.speaker ? " with" : " without") << " a speaker";
			}
		}

		TEST_F(TalkBoxPlacementTest, MeasuringTriesOneLineUpToHalfWayThenTwoLinesUpToTheWidest)
		{
			// "tb_measure" is 100 to 200 wide: one line is tried at 100, 125
			// and 150, two lines at 100 to 200 in steps of 25. Laid out from
			// the first glyph's left edge, a text ends 8 past its last pen;
			// the box keeps 17 clear of that.
			struct Case
			{
				const char* text;
				float widthScale;
				fpVector2 size;
			};
			const Case cases[] = {
				{"aaaa", 1.0f, {100.0f, 20.0f}},
				{"aaaaa aaaaa", 1.0f, {125.0f, 20.0f}},
				{"aaaa aaaa aaaa", 1.0f, {150.0f, 20.0f}},
				// Ends at 134: the room after the last glyph widens it.
				{"aaaaaaaa aaaaa", 1.0f, {151.0f, 20.0f}},
				// Too long for one line at 150; two lines fit at 125.
				{"aaaaa aaaaa aaaaa", 1.0f, {125.0f, 40.0f}},
				// Two lines only at the widest, the second ending at 184.
				{"aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa", 1.0f, {201.0f, 40.0f}},
				// Three lines even there: laid out at the widest.
				{"aaaaaaaaaaaaaaa aaaaaaaaaaaaaaa aaaaaaaaaaaaaaa", 1.0f, {200.0f, 60.0f}},
				// The width scale stretches the widest to 400: one line at 175.
				{"aaaaaaaa aaaaa", 2.0f, {175.0f, 20.0f}},
			};
			for (const Case& c : cases)
			{
				game_.constants.talkUIWidthScale = c.widthScale;
				box_ = std::make_shared<TalkBox>(*components_, World());
				box_->dialogLabel->font = &font_;
				TalkLine line = Line(c.text);
				line.style = "tb_measure";
				Show(line);
				const fpRect& content = box_->GetMainFrame()->contentRect;
				EXPECT_EQ((fpVector2{content.width, content.height}), c.size) << c.text;
				// The label laid out at that size keeps the whole text on its
				// first page.
				Step(0.01f);
				EXPECT_TRUE(box_->dialogLabel->remainder.empty()) << c.text;
			}

			// Narrowest above widest: one layout at the narrowest.
			game_.constants.talkUIWidthScale = 1.0f;
			box_ = std::make_shared<TalkBox>(*components_, World());
			box_->dialogLabel->font = &font_;
			TalkLine fixed = Line("aaaa");
			fixed.style = "tb_fixed";
			Show(fixed);
			EXPECT_EQ(box_->GetMainFrame()->contentRect.width, 300.0f);
			// The bubble is never narrower than the name's text and 10.
			EXPECT_EQ(box_->MeasureText("aaaa", 240.0f), (fpVector2{300.0f, 20.0f}));
			EXPECT_EQ(box_->MeasureText("aaaa", 295.0f), (fpVector2{305.0f, 20.0f}));
		}

		TEST_F(TalkBoxPlacementTest, ALineTallerThanTheScreenPagesAndItsLastPageReportsOnce)
		{
			// Sixty words of 190 that take a line each at the widest, 200: a
			// page of 1080 holds 54 of them.
			std::string text;
			for (int i = 0; i < 60; ++i)
				text += (i ? " w" : "w") + std::to_string(10 + i) + std::string(16, 'a');
			box_->dialogLabel->font = &font_;
			TalkLine line = Line(text);
			line.style = "tb_measure";
			Show(line);
			Step(0.01f);
			Step(30.0f);
			ASSERT_EQ(box_->dialogLabel->revealState, 1);
			EXPECT_EQ(box_->dialogLabel->remainder.rfind("w64", 0), 0u) << box_->dialogLabel->remainder;
			Step(test::FinishTime * 2.0f);
			EXPECT_TRUE(box_->IsLineActive());
			EXPECT_TRUE(Prompts().empty()) << "a page with more to come waits for the player";

			// The next page comes out; accept while it does shows it whole.
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_EQ(box_->dialogLabel->GetText().rfind("w64", 0), 0u);
			Step(0.01f);
			EXPECT_EQ(box_->dialogLabel->revealState, 0);
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_EQ(box_->dialogLabel->revealState, 2);
			EXPECT_EQ(Prompts(), (std::vector<std::string>{"menu_accept:talk_continue_prompt"}));
			EXPECT_TRUE(answers_.empty());
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_EQ(answers_, (std::vector<int32_t>{-1}));
		}

		TEST_F(TalkBoxPlacementTest, ALongAnswerWidensTheAnswersPastTheirButtons)
		{
			// The buttons are 240 wide with their text 10 in; a text of n
			// glyphs is 10 n - 2 wide.
			FontSet fonts;
			auto font = std::make_shared<Font>();
			test::MakeLayoutTestFont(*font);
			fonts.AddFont("tb_answer", font);
			components_->fonts = &fonts;
			// The answers' lines, as the language's file gives them.
			root_.Write("Bundle/Language/en.csv", "tb_yes\tyes\ntb_no\tno\ntb_long\t" + std::string(30, 'x') + "\n");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			DefinitionTable<LanguageDefinition> languages{
				"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
			LocalizationHandler localization(languages);
			localization.folder = "Language";
			WorkQueues::Create();
			EXPECT_TRUE(localization.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue()));
			WorkQueues::Destroy();
			LocalizationHandler::SetInstance(&localization);
			struct Case
			{
				std::vector<std::string> answers;
				float width;
			};
			const Case cases[] = {
				{{"tb_yes", "tb_no"}, 240.0f},
				{{"tb_yes", "tb_long", "tb_no"}, 10.0f + 298.0f},
			};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Show(Line("Which?", c.answers));
				EXPECT_EQ(box_->GetChoiceFrame()->contentRect.width, c.width) << c.answers.size();
				for (const std::shared_ptr<Button>& button : box_->GetChoiceButtons())
				{
					const MenuItem* text = button->FindChildPtr("label_text");
					ASSERT_NE(text, nullptr);
					EXPECT_EQ(text->screenRect.width, c.width - 10.0f) << c.answers.size();
					EXPECT_EQ(text->screenRect.x - button->screenRect.x, 10.0f) << c.answers.size();
				}
			}
			box_.reset();
			components_->fonts = nullptr;
			LocalizationHandler::SetInstance(nullptr);
		}

		TEST_F(TalkBoxPlacementTest, AWispsBubbleFollowsWhatItFollowsAndStaysPutWhileItLeaves)
		{
			Entity& followed = Spawn({});
			followed.position = {300.0f, 400.0f};
			followed.bounds = {-10.0f, -10.0f, 20.0f, 20.0f};
			struct Case
			{
				const char* what;
				WispState state;
				bool follows;
				fpVector2 tail;
			};
			const Case cases[] = {
				{"idle, following", WispState::Idle, true, {300.0f, 400.0f}},
				{"idle, at its point", WispState::Idle, false, {800.0f, 500.0f}},
				{"appearing, following", WispState::Appearing, true, {300.0f, 400.0f}},
				// A wisp already on its way out is still found at first.
				{"gone", WispState::Gone, true, {640.0f, 320.0f}},
			};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Step(0.01f);
				Entity& speaker = Speaker({640.0f, 400.0f}, true);
				auto& wisp = *speaker.GetComponentIfPresent<WispMovementComponent>();
				wisp.state = c.state;
				wisp.targetEntity = c.follows ? followed.id : 0;
				wisp.targetPoint = {800.0f, 500.0f};
				Show(SpokenBy(speaker, "Over here"));
				EXPECT_EQ(box_->GetMainFrame()->tailTarget, c.tail) << c.what;
			}

			// It follows while the bubble shows, and keeps its place once the
			// wisp starts to leave, wherever the wisp goes.
			box_ = std::make_shared<TalkBox>(*components_, World());
			Entity& speaker = Speaker({640.0f, 400.0f}, true);
			auto& wisp = *speaker.GetComponentIfPresent<WispMovementComponent>();
			wisp.state = WispState::Idle;
			wisp.targetEntity = followed.id;
			Show(SpokenBy(speaker, "Over here"));
			followed.position = {500.0f, 400.0f};
			Step(0.05f);
			EXPECT_EQ(box_->GetMainFrame()->tailTarget, (fpVector2{500.0f, 400.0f}));
			const fpRect placed = box_->GetMainFrame()->contentRect;
			for (const WispState leaving : {WispState::Disappearing, WispState::Gone})
			{
				wisp.state = leaving;
				followed.position = {900.0f, 200.0f};
				speaker.position = {100.0f, 600.0f};
				Step(0.05f);
				EXPECT_EQ(box_->GetMainFrame()->tailTarget, (fpVector2{500.0f, 400.0f}));
				EXPECT_EQ(box_->GetMainFrame()->contentRect, placed);
			}
		}

		TEST_F(TalkBoxPlacementTest, AnswersDropBelowThePlayerWhenTheyComeWithinTenOfTheLine)
		{
			// The line's bubble covers (490, 246) to (790, 306); the answers,
			// two buttons of 240 x 30, sit 74 over the player's head, or 6
			// under its feet.
			struct Case
			{
				const char* what;
				fpVector2 feet;
				bool below;
				float y;
			};
			const Case cases[] = {
				{"beside the speaker", {700.0f, 400.0f}, true, 406.0f},
				{"5 clear of the line", {365.0f, 400.0f}, true, 406.0f},
				{"15 clear of the line", {355.0f, 400.0f}, false, 246.0f},
				{"far below", {200.0f, 700.0f}, false, 546.0f},
			};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Step(0.01f);
				Player(c.feet);
				Show(SpokenBy(Speaker({640.0f, 400.0f}), "Which?", {"yes", "no"}));
				const TalkFrame& answers = *box_->GetChoiceFrame();
				EXPECT_EQ(box_->AreAnswersBelowPlayer(), c.below) << c.what;
				EXPECT_EQ(answers.contentRect, (fpRect{c.feet.x - 120.0f, c.y, 240.0f, 60.0f})) << c.what;
				EXPECT_EQ(answers.tailTarget, (fpVector2{c.feet.x, c.feet.y - 80.0f})) << c.what;
			}
		}

		TEST_F(TalkBoxPlacementTest, TheTextNameAndMarkerSlideInWithTheBubble)
		{
			// Half faded in, everything sits 5 short of its place: higher over
			// the speaker, lower under it. The marker keeps the layout's 4, 4
			// from the text's bottom-right corner.
			struct Case
			{
				const char* what;
				fpVector2 feet;
				float shift;
			};
			const Case cases[] = {
				{"over the speaker", {640.0f, 400.0f}, 5.0f},
				{"below the speaker", {640.0f, 150.0f}, -5.0f},
			};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Step(0.01f);
				Show(SpokenBy(Speaker(c.feet), "Hello"));
				for (const float shift : {c.shift, 0.0f})
				{
					Step(FadeTime * 0.5f);
					DrawContext context;
					box_->Draw(context);
					const fpRect& content = box_->GetMainFrame()->contentRect;
					EXPECT_FLOAT_EQ(box_->dialogLabel->screenRect.y, content.y + shift) << c.what;
					EXPECT_FLOAT_EQ(box_->nameLabel->screenRect.y, box_->GetNameRect().y + shift) << c.what;
					const fpRect& marker = box_->readMorePanel->screenRect;
					EXPECT_FLOAT_EQ(marker.x, content.x + content.width + 4.0f) << c.what;
					EXPECT_FLOAT_EQ(marker.y, content.y + content.height + 4.0f + shift) << c.what;
				}
			}
		}

		TEST_F(TalkBoxPlacementTest, TheSpeakerTalksWhileItsTextComesOutAndALittleAfterUnlessBusy)
		{
			using Recorded = test::RecordingCharacterAnimation;
			struct Case
			{
				const char* what;
				// The state its animation machine is in; none without one.
				const char* state;
				bool talks;
			};
			const Case cases[] = {
				{"without animation machines", nullptr, true},
				{"in an allowed state", "tb_idle", true},
				{"in a prohibited state", "tb_asleep", false},
			};
			std::deque<HFSMDefinition<AnimationDefinition::AnimationStateData>> machines;
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				auto definition = std::make_shared<SpeakerComponentDefinition>();
				definition->talkAnimationName = InternString("tb_talk");
				definition->talkAnimationBlendTimeIn = 0.2f;
				definition->talkAnimationBlendTimeOut = 0.3f;
				definition->talkAnimationExtraTime = 0.25f;
				definition->talkAnimationIgnoreHiddenParts = true;
				definition->prohibitedTalkAnimationStates.Insert(InternString("tb_asleep"));
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types{
					{SpeakerComponent::ComponentTypeIndex, definition},
					{RigidCharacterComponent::ComponentTypeIndex, nullptr},
					{PhysicsComponent::ComponentTypeIndex, nullptr}};
				if (c.state)
					types.emplace_back(
						AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>());
				Entity& speaker = Spawn(std::move(types));
				auto& body = *speaker.GetComponentIfPresent<RigidCharacterComponent>();
				body.character = std::make_shared<RigidCharacter>();
				auto player = std::make_shared<Recorded>();
				body.character->animation = player;
				if (c.state)
				{
					auto& machine = machines.emplace_back();
					machine.states.push_back({{}, -1, InternString(c.state)});
					machine.initialState = 0;
					speaker.GetComponentIfPresent<AnimationComponent>()->stateMachines.push_back(
						std::make_shared<AnimationComponent::StateMachine>(machine));
				}

				Show(SpokenBy(speaker, "Hello"));
				ASSERT_EQ(player->requests.size(), c.talks ? 1u : 0u) << c.what;
				if (c.talks)
				{
					const CharacterAnimation::PlayParameters& play = player->requests[0].parameters;
					EXPECT_EQ(player->requests[0].kind, Recorded::Played) << c.what;
					EXPECT_EQ(play.animation, InternString("tb_talk")) << c.what;
					EXPECT_EQ(play.mode, CharacterAnimation::Loop) << c.what;
					EXPECT_EQ(play.fadeInTime, 0.2f) << c.what;
					EXPECT_EQ(play.fadeOutTime, 0.3f) << c.what;
					EXPECT_TRUE(play.poseOnly) << c.what;
				}
				// The text is out after one step; the talking goes on 0.25 more.
				Step(0.1f);
				Step(0.2f);
				EXPECT_EQ(player->requests.size(), c.talks ? 1u : 0u) << c.what;
				Step(0.1f);
				ASSERT_EQ(player->requests.size(), c.talks ? 2u : 0u) << c.what;
				if (c.talks)
				{
					EXPECT_EQ(player->requests[1].kind, Recorded::Stopped) << c.what;
					EXPECT_EQ(player->requests[1].stop.layer, player->requests[0].parameters.layer) << c.what;
					EXPECT_EQ(player->requests[1].stop.fadeOutTime, 0.3f) << c.what;
				}

				// Hiding the box stops a talk still going, once.
				Show(SpokenBy(speaker, "Again"));
				Step(0.3f);
				Show(SpokenBy(speaker, "Once more"));
				box_->Hide();
				const std::size_t stops = std::size_t(std::count_if(player->requests.begin(), player->requests.end(),
					[](const Recorded::Request& r) { return r.kind == Recorded::Stopped; }));
				EXPECT_EQ(stops, c.talks ? 2u : 0u) << c.what;
			}
		}

		// The box drawn into the GL target: the quad batch maps 256 x 256 of
		// the view from (512, top) onto the 64 x 64 pixels, 4 units a pixel.
		class TalkBoxDrawingTest : public TalkBoxPlacementTest
		{
		protected:
			static constexpr float Left = 512.0f;
			static constexpr float Unit = 4.0f;

			TalkBoxDrawingTest() : batch_(256) {}

			// With open false the batch comes closed, as the HUD before the
			// box may leave it.
			void DrawFrame(float top = 200.0f, bool open = true)
			{
				Top = top;
				ViewProjection::Orthographic(batch_.view, {Left, Top, 64.0f * Unit, 64.0f * Unit},
					fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
				gl_.Clear({10, 10, 10, 255});
				DrawContext context;
				context.quadBatch = &batch_;
				if (open)
					batch_.Begin();
				box_->Draw(context);
				if (open)
					batch_.End();
			}

			// The pixel over the view's point.
			test::Rgba At(float x, float y) const
			{
				return gl_.ReadPixel(int((x - Left) / Unit), int((y - Top) / Unit));
			}

			float Top = 200.0f;
			QuadBatch batch_;
		};

		TEST_F(TalkBoxDrawingTest, TheDrawnBubbleIsAsWideAsTheMeasuredText)
		{
			// Without a speaker the bubble's bottom sits 8 over the view's
			// centre (640, 360), a line 20 high: rows 332 to 352.
			const test::Rgba white{255, 255, 255, 255};
			const test::Rgba backdrop{10, 10, 10, 255};
			for (const auto& [text, width] : {std::pair<const char*, float>{"aaaa", 100.0f},
					 std::pair<const char*, float>{"aaaaa aaaaa", 125.0f},
					 std::pair<const char*, float>{"aaaa aaaa aaaa", 150.0f}})
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Step(0.01f);
				box_->dialogLabel->font = &font_;
				TalkLine line = Line(text);
				line.style = "tb_measure";
				Show(line);
				// The glyphs' page is not a GL texture: only the frame is drawn.
				box_->dialogLabel->hidden = true;
				Step(FadeTime);
				DrawFrame();
				ASSERT_EQ(test::GLTestContext::TakeError(), 0u);
				const float left = 640.0f - width * 0.5f;
				const float right = 640.0f + width * 0.5f;
				EXPECT_TRUE(test::PixelNear(At(left + 3.0f, 342.0f), white, 2)) << text;
				EXPECT_TRUE(test::PixelNear(At(right - 3.0f, 342.0f), white, 2)) << text;
				EXPECT_TRUE(test::PixelNear(At(left - 5.0f, 342.0f), backdrop, 2)) << text;
				EXPECT_TRUE(test::PixelNear(At(right + 5.0f, 342.0f), backdrop, 2)) << text;
				EXPECT_TRUE(test::PixelNear(At(640.0f, 326.0f), backdrop, 2)) << text;
			}
		}

		TEST_F(TalkBoxDrawingTest, TheTailPointsDownAtTheSpeakerOrMirroredUpFromBelowIt)
		{
			// The framed style's tail, 8 x 6, hangs from the content's bottom
			// edge + 4, or rises from its top edge - 4; the view from (512, 100).
			struct Case
			{
				const char* what;
				fpVector2 feet;
				float tailY;
				float otherSideY;
			};
			const Case cases[] = {
				// Content 246 to 306: the tail 310 to 316.
				{"over the speaker", {640.0f, 400.0f}, 313.0f, 239.0f},
				// No room above: content 156 to 216, the tail 146 to 152.
				{"below the speaker", {640.0f, 150.0f}, 149.0f, 223.0f},
			};
			const test::Rgba white{255, 255, 255, 255};
			const test::Rgba backdrop{10, 10, 10, 255};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Step(0.01f);
				Show(SpokenBy(Speaker(c.feet), "Hello"));
				box_->nameLabel->hidden = true;
				Step(FadeTime);
				DrawFrame(100.0f);
				ASSERT_EQ(test::GLTestContext::TakeError(), 0u);
				EXPECT_TRUE(test::PixelNear(At(641.0f, c.tailY), white, 2)) << c.what;
				EXPECT_TRUE(test::PixelNear(At(641.0f, c.otherSideY), backdrop, 2)) << c.what;
				EXPECT_TRUE(test::PixelNear(At(660.0f, c.tailY), backdrop, 2)) << c.what << ": only 8 wide";
			}

			// With the name shown its frame sits behind it, centred on the
			// bubble 20 over its top edge: around (640, 226 to 246).
			box_ = std::make_shared<TalkBox>(*components_, World());
			Step(0.01f);
			Show(SpokenBy(Speaker({640.0f, 400.0f}), "Hello"));
			Step(FadeTime);
			DrawFrame(100.0f);
			EXPECT_TRUE(test::PixelNear(At(641.0f, 237.0f), white, 2));
			EXPECT_TRUE(test::PixelNear(At(600.0f, 237.0f), backdrop, 2));
		}

		// The HUD drawn before the box may leave the quad batch closed; the
		// bubble, its tail and the name's frame are drawn all the same, and
		// the batch is left closed as it came.
		TEST_F(TalkBoxDrawingTest, TheBubbleIsDrawnWhenTheBatchComesClosed)
		{
			const test::Rgba white{255, 255, 255, 255};
			box_ = std::make_shared<TalkBox>(*components_, World());
			Step(0.01f);
			Show(SpokenBy(Speaker({640.0f, 400.0f}), "Hello"));
			Step(FadeTime);
			DrawFrame(100.0f, false);
			ASSERT_EQ(test::GLTestContext::TakeError(), 0u);
			EXPECT_FALSE(batch_.IsOpen());
			EXPECT_TRUE(test::PixelNear(At(641.0f, 313.0f), white, 2)) << "the tail";
			EXPECT_TRUE(test::PixelNear(At(641.0f, 237.0f), white, 2)) << "the name's frame";
		}
	}
}
