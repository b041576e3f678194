/*
 * Checks PointerUI's pop-in curve, the state it keeps for each advertised interactable, and what
 * it draws. The fixture sets up a still view of 1000 x 1000 and a picture of known size; tests
 * then move entities, call Update with chosen time steps and look the state up by entity id. The
 * drawing tests add a viewport and a recording batch, and choose the layers to draw.
 */
#include "Code/Game/Hud/HudFixture.h"

#include "Common/Graphics/DrawContext.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/InteractableComponentDefinition.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Hud/PointerUI.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class PointerUITest : public test::HudFixture
		{
		protected:
			PointerUITest()
			{
				auto& popIn = game_.constants.interactableAdvertisementPopIn;
				popIn.time = 0.5f;
				// Half the view about its centre, so 250 to 750 on both axes. A pop-in starts only
				// there.
				popIn.areaScale = 0.5f;
				popIn.audio = InternString("pui_pop");
				LevelState::CameraView view;
				view.size = {1000.0f, 1000.0f};
				// Previous and current view are the same, so the camera stands still between
				// updates.
				Level().cameraViews.previousView = Level().cameraViews.currentView = view;
				Level().tileFlags.Resize({10, 10});
				widget_ = std::make_unique<PointerUI>(*components_, World());
				picture_ = assets_ ? components_->GetTextureHandler()->LoadTexture("Textures/Minimap/icon") : Texture();
				// A 40 x 20 picture.
				picture_.region = {0.0f, 0.0f, 40.0f, 20.0f};
				// Handed over after the region is set by hand. The size used for placing is
				// therefore 40 x 20 even when there are no assets and the texture is an empty one.
				widget_->SetAdvertisementTexture(picture_);
			}

			// An interactable offering a conversation, its body 40 x 80 with
			// its centre at the point.
			InteractableComponent& Talker(fpVector2 centre)
			{
				Entity& entity = Spawn({{InteractableComponent::ComponentTypeIndex,
					std::make_shared<InteractableComponentDefinition>()}});
				entity.position = centre;
				// Bounds are relative to the position, which puts the position in the middle: at y
				// 500 the body reaches from 460 to 540.
				entity.bounds = {-20.0f, -40.0f, 40.0f, 80.0f};
				auto* interactable = Level().entitySystem.GetComponent<InteractableComponent>(entity.id);
				// This is what gives the interactable something to advertise; clearing it later
				// drops its state.
				interactable->hasConversation = true;
				return *interactable;
			}

			// Here the position is the box's top left corner, unlike Talker's centre. The level
			// learns of the player through playerId.
			Entity& Player(fpRect box)
			{
				Entity& entity = Spawn({});
				entity.position = {box.x, box.y};
				entity.bounds = {0.0f, 0.0f, box.width, box.height};
				Level().playerId = entity.id;
				return entity;
			}

			const PointerUI::Advertisement& State(const InteractableComponent& c)
			{
				const PointerUI::Advertisement* state = widget_->FindAdvertisement(int32_t(c.GetEntityId()));
				// An ASSERT cannot be used in a function that returns a value. The failure is
				// recorded and an empty state is returned, so the test goes on without following a
				// null pointer; the static keeps that reference valid.
				EXPECT_NE(state, nullptr);
				static const PointerUI::Advertisement none;
				return state ? *state : none;
			}

			std::unique_ptr<PointerUI> widget_;
			Texture picture_;
		};

		TEST_F(PointerUITest, PopOvershootsOnItsWayIn)
		{
			// The argument is the shown time over the pop-in time, less 1: it runs from -1,
			// nothing shown yet, to 0, fully in. A result above 1 on the way is the overshoot.
			EXPECT_NEAR(PointerUI::Pop(-1.0f), 0.0f, 1e-6f);
			EXPECT_NEAR(PointerUI::Pop(0.0f), 1.0f, 1e-6f);
			// "Time" 0.5 and 0.25 s shown: x = -0.5.
			EXPECT_NEAR(PointerUI::Pop(0.25f / 0.5f - 1.0f), 1.0877f, 1e-4f);
		}

		TEST_F(PointerUITest, AdvertisementsPopInOnlyInTheCentreAndStayUntilTheViewIsLeft)
		{
			InteractableComponent& talker = Talker({100.0f, 500.0f});
			widget_->Update(0.1f);
			// The state already exists while its time stands at 0, so being in view creates it and
			// the central half starts its clock.
			EXPECT_EQ(State(talker).shownTime, 0.0f) << "in the view but outside the central half";
			talker.owner->position = {400.0f, 500.0f};
			widget_->Update(0.1f);
			EXPECT_NEAR(State(talker).shownTime, 0.1f, 1e-6f);
			talker.owner->position = {100.0f, 500.0f};
			widget_->Update(0.1f);
			EXPECT_NEAR(State(talker).shownTime, 0.2f, 1e-6f) << "shown: the whole view counts";
			for (int i = 0; i < 10; ++i)
				widget_->Update(0.1f);
			// 0.2 and ten more steps of 0.1 would make 1.2, but the time stops at 0.5.
			EXPECT_NEAR(State(talker).shownTime, 0.5f, 1e-6f) << "capped at the pop-in time";
			talker.owner->position = {1100.0f, 500.0f};
			widget_->Update(0.1f);
			// Out of view the time runs back by the step, 0.5 - 0.1 = 0.4, instead of the state
			// vanishing at once. The value from before the update stays in previousShownTime.
			EXPECT_NEAR(State(talker).shownTime, 0.4f, 1e-6f);
			EXPECT_NEAR(State(talker).previousShownTime, 0.5f, 1e-6f);
		}

		TEST_F(PointerUITest, TwoPopInsInOneUpdatePlayTheSoundOnce)
		{
			// Both stand in the central half from the start, so both pop in during the same
			// update.
			Talker({450.0f, 500.0f});
			Talker({550.0f, 500.0f});
			widget_->Update(0.1f);
			EXPECT_EQ(sounds_->Cues(), (std::vector<std::string>{"pui_pop"}));
			widget_->Update(0.1f);
			EXPECT_EQ(sounds_->Cues().size(), 1u) << "already shown";
		}

		TEST_F(PointerUITest, ThePlayerUnderThePictureFadesItAndItReturnsAfterwards)
		{
			InteractableComponent& talker = Talker({500.0f, 500.0f});
			// The picture spans x 480..520, y 440..460 (above the body's top, 460).
			Entity& player = Player({490.0f, 480.0f, 20.0f, 40.0f});
			// The player's box covers x 490 to 510 and y 480 to 520. That is within the picture's
			// width but 20 below its lower edge, and it still counts as being under it.
			widget_->Update(0.05f);
			widget_->Update(0.05f);
			EXPECT_NEAR(State(talker).alpha, 0.0f, 1e-6f) << "gone in 0.1 s";
			// The timer holds its full 0.2 s while the player is there and starts to run down only
			// after the player leaves.
			EXPECT_NEAR(State(talker).coverTimer, 0.2f, 1e-6f);
			player.position = {0.0f, 0.0f};
			widget_->Update(0.1f);
			EXPECT_NEAR(State(talker).alpha, 0.0f, 1e-6f) << "still faded";
			widget_->Update(0.1f);
			// The first 0.1 s after the player left only used up half of the hold. The second ends
			// it and already adds 0.1 x 5 = 0.5.
			EXPECT_NEAR(State(talker).alpha, 0.5f, 1e-5f) << "back at 5 a second";
		}

		TEST_F(PointerUITest, FlaggedTilesAndSilentInteractablesDropTheState)
		{
			InteractableComponent& talker = Talker({500.0f, 500.0f});
			widget_->Update(0.1f);
			ASSERT_NE(widget_->FindAdvertisement(int32_t(talker.GetEntityId())), nullptr);
			// The grid is ten cells wide, so index 44 is the fifth cell of the fifth row. A flag
			// on it removes the state altogether rather than fading it.
			Level().tileFlags.GetCells()[4 * 10 + 4] = 0x08;
			widget_->Update(0.1f);
			EXPECT_EQ(widget_->FindAdvertisement(int32_t(talker.GetEntityId())), nullptr);
			// With the flags gone the state comes back, which shows that the next drop is due to
			// the conversation alone.
			Level().tileFlags.Fill(0);
			widget_->Update(0.1f);
			ASSERT_NE(widget_->FindAdvertisement(int32_t(talker.GetEntityId())), nullptr);
			talker.hasConversation = false;
			widget_->Update(0.1f);
			EXPECT_EQ(widget_->FindAdvertisement(int32_t(talker.GetEntityId())), nullptr);
		}

		// The drawing into a recording batch.
		class PointerUIDrawTest : public PointerUITest
		{
		protected:
			PointerUIDrawTest()
			{
				// As large as the camera's view, so one world unit is one pixel.
				viewport_.pixelWidth = viewport_.windowWidth = 1000;
				viewport_.pixelHeight = viewport_.windowHeight = 1000;
				viewport_.fillRect = viewport_.marginRect = {0.0f, 0.0f, 1000.0f, 1000.0f};
			}

			void DrawLayers(uint32_t layers)
			{
				DrawContext context;
				context.quadBatch = &batch_;
				context.viewport = viewport_;
				batch_.Begin();
				widget_->Draw(context, layers);
				batch_.End();
			}

			std::shared_ptr<LevelState::Pointer> PingOn(EntityId id, bool hidden)
			{
				auto pointer = std::make_shared<LevelState::Pointer>();
				// Static because the pointer keeps just the address of its definition, which has
				// to stay valid after this function returns.
				static const PointerDefinition definition;
				pointer->definition = &definition;
				pointer->hidden = hidden;
				// The entity's id in the key is what ties the ping to that entity's advertisement.
				Level().hudPointers[LevelState::NameIdKey{mapped_const_string_ref(), int32_t(id)}] = pointer;
				return pointer;
			}

			Viewport viewport_;
			test::RecordingTextureBatch batch_;
		};

		TEST_F(PointerUIDrawTest, AVisibleMapPingSuppressesTheAdvertisement)
		{
			InteractableComponent& talker = Talker({500.0f, 500.0f});
			// Five steps of 0.1 complete the pop-in of 0.5 s before anything is drawn.
			for (int i = 0; i < 5; ++i)
				widget_->Update(0.1f);
			DrawLayers(PointerUI::DrawAdvertisements);
			ASSERT_EQ(batch_.DrawCount(), 1u);
			batch_.Reset();
			const auto ping = PingOn(talker.GetEntityId(), false);
			DrawLayers(PointerUI::DrawAdvertisements);
			EXPECT_EQ(batch_.DrawCount(), 0u);
			ping->hidden = true;
			// The count is still 0 from the draw before, so the 1 belongs to this draw alone.
			DrawLayers(PointerUI::DrawAdvertisements);
			EXPECT_EQ(batch_.DrawCount(), 1u) << "a hidden ping does not win";
		}

		TEST_F(PointerUIDrawTest, HalfTheHudAlphaHalvesThePointerScale)
		{
			// No entity is spawned for 99; here the id only serves as a key.
			const auto pointer = PingOn(99, false);
			pointer->mode = 0;
			LevelState::Pointer::SetState state;
			state.scaleX = state.scaleY = 1.0f;
			pointer->sets[InternString("default")] = state;
			widget_->alpha = 0.5f;
			DrawLayers(PointerUI::DrawPointers);
			// Drawing writes the scale back into the pointer's set, 1 x 0.5, so the result can be
			// read there afterwards.
			EXPECT_EQ(pointer->sets[InternString("default")].scaleX, 0.5f);
			EXPECT_EQ(pointer->sets[InternString("default")].scaleY, 0.5f);
		}

		TEST_F(PointerUIDrawTest, LetterboxAndSafeAreaShapeTheView)
		{
			LevelState::CameraView view;
			view.origin = {0.0f, 0.0f};
			view.size = {1600.0f, 900.0f};
			Level().cameraViews.previousView = Level().cameraViews.currentView = view;
			viewport_.letterbox = true;
			viewport_.pixelWidth = 1200;
			viewport_.pixelHeight = 900;
			bool scissored = false;
			DrawContext context;
			context.quadBatch = &batch_;
			context.viewport = viewport_;
			// Remembers the last call only: a rect switches the scissor on, none switches it off.
			context.scissor = [&scissored](const Viewport&, const std::optional<fpRect>& rect) {
				scissored = rect.has_value();
			};
			// A tenth of each dimension in total, half of it on either side: 60 of 1200 and 45 of
			// 900.
			widget_->safeAreaScale = 0.1f;
			batch_.Begin();
			widget_->Draw(context, PointerUI::DrawPointers);
			batch_.End();
			// 900 high at 4:3 is 1200 wide, centred on 800; then 5 % off each side.
			const fpRect& w = widget_->lastDrawView;
			EXPECT_FLOAT_EQ(w.x, 200.0f + 60.0f);
			EXPECT_FLOAT_EQ(w.y, 45.0f);
			EXPECT_FLOAT_EQ(w.width, 1200.0f - 120.0f);
			EXPECT_FLOAT_EQ(w.height, 900.0f - 90.0f);
			EXPECT_FALSE(scissored) << "switched off again at the end";
		}
	}
}
