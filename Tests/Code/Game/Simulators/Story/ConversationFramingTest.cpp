/*
 * Checks where the camera should go so that the speakers of a running conversation fit on screen.
 * ComputeCameraTarget takes the current speaker, writes a rounded point to cameraTarget and
 * returns whether the camera has to move there. Speakers are spawned before the conversation
 * starts, with boxes given relative to their positions, and the fixture sets a known view. The
 * tests then vary the insets, the camera's own position, the size of a speaker and the distance
 * between two of them.
 */
#include "Code/Game/Simulators/Story/StoryTestWorld.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Support/SimulatorFakes.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/CameraView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek
{
	namespace
	{
		class ConversationFramingTest : public test::StoryTestWorld
		{
		protected:
			ConversationFramingTest()
			{
				LoadConversations(R"(<Conversation Name="fr_talk">
					<Speak Speaker="fr_left" Text="l"/><Speak Speaker="fr_right" Text="r"/></Conversation>)");
				CameraView& view = Level().camera;
				view.viewport = {0.0f, 0.0f, 1280.0f, 720.0f};
				view.outputRect = {0.0f, 0.0f, 1280.0f, 720.0f};
				view.position = {0.0f, 0.0f};
				view.zoom = 1.0f;
				// Called once all fields are set, here and again when a test moves the camera, so
				// that later conversions use the new view.
				view.UpdateTransform();
			}
			// The view in the world, which the zone is without insets.
			fpRect ViewInWorld() const
			{
				const CameraView& view = game_.world->levelState.camera;
				return view.OutputRectToWorld(view.outputRect);
			}
		};

		TEST_F(ConversationFramingTest, SpeakersInsideTheZoneLeaveTheCameraAlone)
		{
			const fpRect world = ViewInWorld();
			const fpVector2 centre{world.x + world.width * 0.5f, world.y + world.height * 0.5f};
			Entity& left = Speaker("fr_left", centre, {-5.0f, -5.0f, 10.0f, 10.0f});
			Speaker("fr_right", centre, {0.0f, 0.0f, 10.0f, 10.0f});
			Talk().StartConversation(N("fr_talk"));
			EXPECT_FALSE(Talk().ComputeCameraTarget(left));
			// The target is written even when the answer is no; it is then the rounded centre of
			// the present view.
			EXPECT_EQ(Talk().cameraTarget.x, std::round(centre.x));
			EXPECT_EQ(Talk().cameraTarget.y, std::round(centre.y));

			// Inset, the zone no longer holds a speaker near the view's edge.
			game_.constants.conversationLiveCameraZone = {200.0f, 100.0f, 200.0f, 100.0f};
			left.position = {world.x + 1.0f, centre.y};
			EXPECT_TRUE(Talk().ComputeCameraTarget(left));
			EXPECT_LT(Talk().cameraTarget.x, std::round(centre.x));
		}

		// A camera that holds or is asked for a point, away from the world's
		// origin, frames from where it is: speakers it already shows leave
		// it there, whatever the followed point was.
		TEST_F(ConversationFramingTest, ACameraHeldAwayFromTheOriginStaysOnSpeakersItShows)
		{
			CameraView& view = Level().camera;
			view.position = {2000.0f, 840.0f};
			view.UpdateTransform();
			const fpVector2 centre = view.position;
			Entity& left = Speaker("fr_left", centre + fpVector2{-100.0f, 0.0f}, {-20.0f, -120.0f, 40.0f, 120.0f});
			Speaker("fr_right", centre + fpVector2{100.0f, 0.0f}, {-20.0f, -120.0f, 40.0f, 120.0f});
			Talk().StartConversation(N("fr_talk"));
			// The cast to a reference throws if the collection holds another kind of camera
			// simulator, so the test fails here instead of going on with a bad pointer.
			auto& camera = dynamic_cast<test::RecordingCameraSimulator&>(Collection().GetCameraSimulator());
			const struct
			{
				const char* what;
				bool arrived;
				bool pending;
			} holds[] = {{"arrived", true, false}, {"asked", false, true}};
			for (const auto& hold : holds)
			{
				SCOPED_TRACE(hold.what);
				// Both kinds of hold are reset in each round, so the second tests a pending
				// request alone.
				camera.targetActive = hold.arrived;
				camera.requests.clear();
				if (hold.pending)
					camera.requests.push_back(CameraTargetRequest{centre, 1.0f, -1, false, 4});
				EXPECT_FALSE(Talk().ComputeCameraTarget(left));
				EXPECT_EQ(Talk().cameraTarget.x, centre.x);
				EXPECT_EQ(Talk().cameraTarget.y, centre.y);
			}
		}

		TEST_F(ConversationFramingTest, AWideSpeakerIsCentredAndTheTargetRoundsHalvesAwayFromZero)
		{
			// The box reaches equally far on both sides, so its centre is the position itself,
			// (-2.5, 7.5). Rounding halves away from zero gives -3 and 8, where rounding to even
			// would give -2 for x.
			Entity& left = Speaker("fr_left", {-2.5f, 7.5f}, {-500000.0f, -500000.0f, 1000000.0f, 1000000.0f});
			Talk().StartConversation(N("fr_talk"));
			EXPECT_TRUE(Talk().ComputeCameraTarget(left));
			EXPECT_EQ(Talk().cameraTarget.x, -3.0f);
			EXPECT_EQ(Talk().cameraTarget.y, 8.0f);
		}

		TEST_F(ConversationFramingTest, TheCurrentSpeakerIsFittedLast)
		{
			const fpRect world = ViewInWorld();
			// Both stick out on opposite sides further than the zone can hold.
			Speaker("fr_left", {world.x - world.width, 0.0f}, {0.0f, 0.0f, 10.0f, 10.0f});
			Entity& right = Speaker("fr_right", {world.x + 2.0f * world.width, 0.0f}, {0.0f, 0.0f, 10.0f, 10.0f});
			Talk().StartConversation(N("fr_talk"));
			EXPECT_TRUE(Talk().ComputeCameraTarget(right));
			// The last fit wins, so the right speaker's outer edge ends up on the zone's edge,
			// half a view width from the target. With the view starting at x and w wide, that edge
			// is x + 2w + 10 and the target about x + 1.5w + 10.
			const float rightEdge = right.position.x + 10.0f;
			EXPECT_NEAR(Talk().cameraTarget.x, std::round(rightEdge - world.width * 0.5f), 1.0f);
		}
	}
}
