/*
 * Drives scene-related script nodes (camera, screen fade, music, sound, wisp, popup) through their
 * handlers and checks what each run leaves behind. A test makes a node, fills its fields, and
 * calls Run once per wave; the returned bool says whether the node signals in that wave. Effects
 * are read from the recording fakes, the level's request queues, the wisp component or the open
 * popups. Several tests run nodes one after another on the same state, so the order of the runs is
 * part of what is checked.
 */
#include "Code/Game/Simulators/Story/ScriptHandlerFixture.h"
#include "Common/Engine/Popup.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/Variant.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/UI/GameUI.h"

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		class ScriptHandlersSceneTest : public ScriptHandlerFixture
		{
		protected:
			RecordingCameraSimulator& Camera() { return *game_.fakes.camera; }

			// Takes the wisp's default definition and then overwrites the state, so a test can
			// start in the middle of the wisp's life, such as Gone. The result refers to the
			// component inside the spawned entity; tests reach the entity's id through owner.
			WispMovementComponent& SpawnWisp(WispState state)
			{
				Entity& wisp = Spawn({{WispMovementComponent::ComponentTypeIndex,
										  std::make_shared<WispMovementComponentDefinition>()},
					{PhysicsComponent::ComponentTypeIndex, nullptr}});
				WispMovementComponent& component = *wisp.GetComponentIfPresent<WispMovementComponent>();
				component.state = state;
				return component;
			}
		};

		TEST_F(ScriptHandlersSceneTest, ACameraTargetSignalsOnceTheCameraRestedThereAndHoldsIt)
		{
			const EntityId target = Spawn({}).id;
			struct Case
			{
				float triggerTime;
				bool returning;
				// The camera's answers, one per wave, and the handler's replies.
				std::vector<float> answers;
				std::string replies;
			};
			// The rest time must exceed the trigger time, not merely reach it: with 0.5 the
			// answers 0.2 and 0.5 give 0 and only 0.6 gives 1. Trigger times of 0 and -1 behave
			// alike, refusing 0.0 and accepting 0.01. When returning, the first answer of 0.1 is
			// refused although it is above zero; 0.3 counts only after the time has dropped to
			// zero.
			const Case cases[] = {
				{0.0f, false, {0.0f, 0.01f}, "01"},
				{-1.0f, false, {0.0f, 0.01f}, "01"},
				{0.5f, false, {0.2f, 0.5f, 0.6f}, "001"},
				{0.0f, true, {0.1f, 0.0f, 0.0f, 0.3f}, "0001"},
			};
			for (const Case& c : cases)
			{
				// A fresh node for each case keeps progress made in one case from leaking into the
				// next.
				auto& camera = Make<ScriptNodeCameraTarget>("CameraTarget");
				camera.entity = target;
				camera.instant = true;
				camera.atTargetTriggerTime = c.triggerTime;
				camera.returnToStart = c.returning;
				camera.priority = 7;
				camera.cameraLockTime = 2.5f;
				// Cleared for each case, so the 2.5 and 7 expected below must have been written by
				// this case's own runs.
				Camera().holdTime = 0.0f;
				Camera().holdPriority = 0;
				std::string replies;
				for (const float answer : c.answers)
				{
					// Set before Run, because the reply in this wave depends on it.
					Camera().timeAtTarget = answer;
					replies += Run(camera) ? '1' : '0';
				}
				EXPECT_EQ(replies, c.replies) << c.triggerTime << " " << c.returning;
				EXPECT_EQ(Camera().holdTime, 2.5f);
				EXPECT_EQ(Camera().holdPriority, 7);
				if (c.returning)
				{
					// The node asked for an instant move, yet the last target sent on a return is
					// not instant.
					EXPECT_FALSE(Camera().targets.back().instant);
				}
			}

			// A removed entity ends the run with true.
			auto& gone = Make<ScriptNodeCameraTarget>("CameraTarget");
			gone.entity = Spawn({}).id;
			Level().entitySystem.RemoveEntity(gone.entity);
			EXPECT_TRUE(Run(gone));
		}

		TEST_F(ScriptHandlersSceneTest, KeepingTheShapeOnScreenMovesTheViewOnlyAsFarAsNeeded)
		{
			Level().cameraViews.currentView.origin = {0.0f, 0.0f};
			Level().cameraViews.currentView.size = {100.0f, 50.0f};
			struct Case
			{
				fpRect bounds;
				fpVector2 centre;
			};
			// The view covers x 0 to 100 and y 0 to 50, centred on (50, 25). The first shape
			// already fits, so the centre stays. The second ends at (120, 60), 20 and 10 past the
			// edge, giving (70, 35). The third starts at (-30, -5), giving (20, 20). The last is
			// larger than the view on both axes, so the view centres on the shape: 300 / 2 and 80
			// / 2.
			const Case cases[] = {
				{{10.0f, 10.0f, 20.0f, 20.0f}, {50.0f, 25.0f}},
				{{90.0f, 40.0f, 30.0f, 20.0f}, {70.0f, 35.0f}},
				{{-30.0f, -5.0f, 10.0f, 10.0f}, {20.0f, 20.0f}},
				{{0.0f, 0.0f, 300.0f, 80.0f}, {150.0f, 40.0f}},
			};
			for (const Case& c : cases)
			{
				const fpVector2 centre = scripts.TargetKeepingOnScreen(c.bounds);
				EXPECT_FLOAT_EQ(centre.x, c.centre.x) << c.bounds.x;
				EXPECT_FLOAT_EQ(centre.y, c.centre.y) << c.bounds.y;
			}
		}

		TEST_F(ScriptHandlersSceneTest, OfTwoScreenFadesOnlyTheSecondStays)
		{
			auto fades = std::make_shared<RecordingScreenFadeHandler>();
			World().hud.screenFadeHandler = fades;
			auto& first = Make<ScriptNodeFadeScreen>("FadeScreen");
			auto& second = Make<ScriptNodeFadeScreen>("FadeScreen");
			second.fadeOut = true;
			second.startDelay = 0.5f;
			EXPECT_TRUE(Run(first));
			EXPECT_TRUE(Run(second));
			ASSERT_EQ(fades->requests.size(), 2u);
			// Exactly one removal is expected: the first fade finds nothing to remove, and the
			// second takes the first one's request away. The id kept in scripts is what allows a
			// later fade to do the same.
			EXPECT_EQ(fades->removed, (std::vector<int32_t>{fades->requests[0].id}));
			EXPECT_EQ(scripts.fadeRequestId, fades->requests[1].id);
			EXPECT_EQ(fades->requests[1].delay, 0.5f);
			EXPECT_EQ(fades->requests[1].fade.mode, ScreenFade::FadeToColor);
			EXPECT_EQ(fades->requests[0].fade.mode, ScreenFade::FadeFromColor);
		}

		TEST_F(ScriptHandlersSceneTest, MusicWithoutLoopForgetsTheRememberedMusic)
		{
			auto& music = Make<ScriptNodeMusic>("Music");
			music.music = "sh_theme";
			music.loop = true;
			EXPECT_TRUE(Run(music));
			EXPECT_EQ(World().persistent->currentMusic, InternString("sh_theme"));
			// The same node runs again, so "sh_theme" is still remembered when the unlooped piece
			// starts. That piece must reach the fader and yet not be remembered itself.
			music.music = "sh_sting";
			music.loop = false;
			EXPECT_TRUE(Run(music));
			EXPECT_EQ(World().persistent->currentMusic, InternString(""));
			EXPECT_TRUE(game_.calls.Contains("fader pending sh_sting"));
		}

		TEST_F(ScriptHandlersSceneTest, SoundsAreQueuedPositionedOnlyWhenLinked)
		{
			auto& sound = Make<ScriptNodeSound>("Sound");
			sound.sound = "sh_bell";
			sound.pitch = 1.5f;
			EXPECT_TRUE(Run(sound));
			// Set by hand here; in a level, linking an entity clears this flag and supplies the
			// position.
			sound.noPosition = false;
			sound.position = {3.0f, 4.0f};
			EXPECT_TRUE(Run(sound));
			ASSERT_EQ(Level().audioRequests.size(), 2u);
			EXPECT_EQ(Level().audioRequests[0].positional, 0);
			EXPECT_EQ(Level().audioRequests[0].pitch, 1.5f);
			EXPECT_EQ(Level().audioRequests[1].positional, 1);
			EXPECT_EQ(Level().audioRequests[1].position.x, 3.0f);
		}

		TEST_F(ScriptHandlersSceneTest, ASoundGivenNoPitchPlaysAtItsCuesOwnPitch)
		{
			// As a level's script reads it: a cue and nothing else.
			auto& sound = Make<ScriptNodeSound>("Sound");
			PropertyMap properties;
			properties.Set("Sound", Variant(std::string("sh_bell")));
			sound.ReadParameters(properties);
			EXPECT_TRUE(Run(sound));
			ASSERT_EQ(Level().audioRequests.size(), 1u);
			EXPECT_EQ(Level().audioRequests[0].cue, InternString("sh_bell"));
			// A script without a pitch must end up with a factor of 1, not zero.
			EXPECT_EQ(Level().audioRequests[0].pitch, 1.0f);
		}

		TEST_F(ScriptHandlersSceneTest, WispNodesTakeTheBuddyAndLogMissingTargets)
		{
			// This wisp is already present and the node has no target, so appearing leaves its
			// state and its target point of (9, 9) alone. Only the control flag changes, because
			// keepControl is set.
			WispMovementComponent& shown = SpawnWisp(WispState::Idle);
			Level().buddyId = shown.owner->id;
			auto& appear = Make<ScriptNodeWispAppear>("WispAppear");
			appear.entity = shown.owner->id;
			appear.keepControl = true;
			shown.targetPoint = {9.0f, 9.0f};
			EXPECT_TRUE(Run(appear));
			EXPECT_TRUE(scripts.buddyScripted);
			EXPECT_EQ(shown.state, WispState::Idle);
			EXPECT_EQ(shown.targetPoint.x, 9.0f);

			WispMovementComponent& hidden = SpawnWisp(WispState::Gone);
			appear.entity = hidden.owner->id;
			// An id that belongs to no spawned entity. The missing target is logged, but the wisp
			// still goes from Gone to Appearing and the node still signals.
			appear.target = 987654;
			EXPECT_TRUE(Run(appear));
			EXPECT_TRUE(log.Contains("WispAppear linked to nonexistent entity"));
			EXPECT_EQ(hidden.state, WispState::Appearing);
			EXPECT_EQ(hidden.approachMode, 1);

			auto& follow = Make<ScriptNodeWispFollow>("WispFollow");
			follow.entity = hidden.owner->id;
			follow.target = 987654;
			// The point to fall back on: with the target entity missing, the wisp keeps entity 0
			// and heads for (5, 6).
			follow.targetPoint = {5.0f, 6.0f};
			EXPECT_TRUE(Run(follow));
			EXPECT_TRUE(log.Contains("WispFollow target is missing"));
			EXPECT_FALSE(scripts.buddyScripted);
			EXPECT_EQ(hidden.targetEntity, 0u);
			EXPECT_EQ(hidden.targetPoint.y, 6.0f);

			auto& disappear = Make<ScriptNodeWispDisappear>("WispDisappear");
			disappear.entity = hidden.owner->id;
			EXPECT_TRUE(Run(disappear));
			EXPECT_EQ(hidden.state, WispState::Disappearing);
		}
		TEST_F(ScriptHandlersSceneTest, APopupWaitsForTheOpenOneShowsAndFinishesWhenClosed)
		{
			// Starts from an empty list, so "other" is the only popup that can hold the node back.
			GetPopups().clear();
			ShowOkPopup("other", "open", -1.0f);
			auto& popup = Make<ScriptNodePopupMessage>("PopupMessage");
			popup.message = InternString("sh_message");
			EXPECT_FALSE(Run(popup));
			EXPECT_EQ(popup.state, ScriptPopupState::Waiting);
			GetPopups().clear();
			EXPECT_FALSE(Run(popup));
			EXPECT_EQ(popup.state, ScriptPopupState::Showing);
			EXPECT_EQ(GetPopups().size(), 1u);
			// The node's own popup is still open, so it neither finishes nor leaves the Showing
			// state. Emptying the list stands for the player closing it.
			EXPECT_FALSE(Run(popup));
			GetPopups().clear();
			EXPECT_TRUE(Run(popup));

			// Loaded while showing: nothing is open after the load, so it ends.
			auto& image = Make<ScriptNodePopupImage>("PopupImage");
			// Setting the state directly gives the node the condition it has after a load. It must
			// finish without opening its popup a second time.
			image.state = ScriptPopupState::Showing;
			EXPECT_TRUE(Run(image));
			EXPECT_TRUE(GetPopups().empty());
		}
	}
}
