/*
 * Drives the teleporter map frame by frame over a small made-up world and checks what a teleport
 * asks of the rest of the game: a cue, quest progress, a fade, then a door sequence in the level
 * state. A test opens the map with OpenAt, lets it settle with Rest, and then either calls
 * ActivateTeleporter directly or presses keys through MapFrame. The fakes record and the tests
 * read: the quest simulator keeps progress, the fade handler keeps requests, and the sound list
 * keeps cues. Most waits are counted in frames of 0.25 s, so changing the times in SetUp changes
 * how many frames a test needs.
 */
#include "Code/Game/Menus/Screens/MapScreenFixture.h"

#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/State/Persistent.h"
#include "Menus/IndicatorBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The teleporter the quick jump leads to. It differs from thehub_teleporter_01 in
		// ms_right, which is the one a quest can block.
		const char* const Hub = "townhub_teleporter_01";

		// The quest simulation as the map sees it: the progress it was given.
		class ProgressQuestSimulator : public QuestSimulator
		{
		public:
			using QuestSimulator::QuestSimulator;

			// Does not call the base class, so no real quest moves on. Progress of other objective
			// types is dropped, which lets a test compare the whole list.
			void ProgressObjectives(ObjectiveType type, const mapped_const_string_ref& target, int32_t amount) override
			{
				if (type == ObjectiveType::UseTeleporter)
					used.push_back({target.ToStdString(), amount});
			}

			struct Progress
			{
				std::string target;
				int32_t amount = 0;
				// Lets EXPECT_EQ compare whole vectors of progress, so an extra or repeated entry
				// fails as well.
				bool operator==(const Progress&) const = default;
			};
			std::vector<Progress> used;
		};

		// The teleporter map over the map screen's world, with teleporters at
		// (map pixels, the icons of no size so their centre is their anchor):
		//   ms_left:  the hub (5, 10), ms_tp_south (5, 18), ms_tp_locked (18, 5)
		//   ms_right: ms_tp_east (50, 20), thehub_teleporter_01 (58, 28)
		// of which the hub, ms_tp_south and ms_tp_east are unlocked. The fade
		// to black takes 0.5 s and a glide 1 s. Each frame hands the canvas the
		// draw offset its drawing would give, so the crosshair picks as on
		// screen.
		class TeleporterMapTest : public MapScreenFixture
		{
		protected:
			// The factory is set in the constructor because it has to be in place before SetUp
			// builds the world that calls it.
			TeleporterMapTest()
			{
				game.fakes.overrides.quest = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<QuestSimulator> {
					auto fake = std::make_unique<ProgressQuestSimulator>(c, w);
					// Only borrowed: ownership goes out with the returned pointer, so this is
					// valid no longer than the simulator it was handed over as.
					quests = fake.get();
					return fake;
				};
			}

			std::string Graph() const override
			{
				// Positions here are 60 to a map pixel: 300 / 60 = 5 and 1080 / 60 = 18. ms_right
				// lies at (40, 10) on the map, so its 600 600 becomes (50, 20).
				return R"(
					level ms_left 10 10
					teleporter townhub_teleporter_01 300 600
					teleporter ms_tp_south 300 1080
					teleporter ms_tp_locked 1080 300
					level ms_right 10 10
					teleporter ms_tp_east 600 600
					teleporter thehub_teleporter_01 1080 1080
				)";
			}

			void SetUp() override
			{
				// Comes first, as the lines below write to the world and the screen it makes.
				MapScreenFixture::SetUp();
				game.constants.enterDoorFadeTime = 0.5f;
				game.constants.worldMapCamera.snapMoveTime = 1.0f;
				game.world->hud.screenFadeHandler = fades;
				Profile().teleporters = {Hub, "ms_tp_south", "ms_tp_east"};
				// A teleporter's name is looked up as "tube_" and its entity name. ms_tp_south is
				// given no line here.
				UseLines("tube_townhub_teleporter_01\tTown station\ntube_ms_tp_east\tEast station\n");
				// Comes last, so that the model takes in the unlocked teleporters and the names
				// set above.
				screen->model->Rebuild();
			}

			Persistent& Profile() { return *game.world->persistent; }
			static mapped_const_string_ref N(const char* name) { return InternString(name); }

			// Opens the teleporter map at the teleporter, in the level being played.
			void OpenAt(const char* teleporter, const char* level = "ms_left")
			{
				// Lets a test call this again for each of its cases without closing the menus
				// itself. The level and the teleporter are then set before Open, so that the map
				// starts from them.
				if (menus->IsShown())
					menus->Close();
				Profile().level = InternString(level);
				menus->PreselectTeleporter(teleporter);
				menus->Open(GameMenus::Teleporter);
			}

			// One step of the screen: draw offset, then input, then update. Only the screen is
			// stepped, not the level state, so door sequences stay where they are until a test
			// changes them.
			void MapFrame(UserInput input, float seconds = 0.25f)
			{
				const fpRect& area = screen->mapArea->screenRect;
				const fpVector2 centre{area.x + area.width * 0.5f, area.y + area.height * 0.5f};
				// Puts the camera's map point at the middle of the area: with the camera at (5,
				// 10), map point (5, 10) plus this offset is the centre. Without it the crosshair
				// would pick by a stale offset.
				screen->mapArea->SetDrawOffset(centre - Camera());
				screen->HandleInput(input);
				// Advanced before the context is filled, so after the call clock equals the total
				// time the screen last saw. The pulse check computes its expected value from that.
				clock += seconds;
				UpdateContext context;
				context.timeStep = seconds;
				context.totalTime = clock;
				screen->Update(context);
			}
			// Three frames are 0.75 s, less than the 1 s of a glide, so tests that wait for a
			// glide to end ask for more.
			void Rest(int frames = 3)
			{
				for (int i = 0; i < frames; ++i)
					MapFrame(UserInput());
			}

			// The menu directions as keys pressed this step.
			static UserInput Keys(const std::vector<const char*>& actions)
			{
				// Built anew on each call, so two frames with the same keys count as two separate
				// presses, which the quick jump tests rely on.
				UserInput input;
				for (const char* action : actions)
				{
					ActionState& state = InputHandler::FindOrAddAction(input, action);
					state.flags |= ActionDigital | ActionDown | ActionPressed | ActionRepeated;
					state.value = 1.0f;
				}
				return input;
			}

			const IndicatorBarEntry* Prompt(const std::string& textKey) const
			{
				// Finds the first entry with the key. The pointer leads into the bar's own list,
				// so look it up again after a frame instead of keeping it.
				for (const IndicatorBarEntry& entry : menus->indicatorBar->entries)
					if (entry.textKey == textKey)
						return &entry;
				return nullptr;
			}

			std::vector<const SequenceEnterDoor*> Doors() const
			{
				std::vector<const SequenceEnterDoor*> doors;
				// Other kinds of sequence are skipped, so the count is of level changes alone. The
				// pointers are borrowed from the level state and end with its sequences.
				for (const auto& sequence : game.world->levelState.activeSequences)
					if (const auto* door = dynamic_cast<const SequenceEnterDoor*>(sequence.get()))
						doors.push_back(door);
				return doors;
			}

			int CountCue(const std::string& cue) const
			{
				int count = 0;
				for (const std::string& played : sounds_->Cues())
					count += played == cue ? 1 : 0;
				return count;
			}

			std::shared_ptr<RecordingScreenFadeHandler> fades = std::make_shared<RecordingScreenFadeHandler>();
			// Null until the factory in the constructor has run; not owned.
			ProgressQuestSimulator* quests = nullptr;
			double clock = 0.0;
		};

		TEST_F(TeleporterMapTest, ATeleportFadesToBlackThenEntersTheDoorAsAFastTravel)
		{
			OpenAt(Hub);
			Rest();
			// Drops the cues of opening and settling, since the next check compares the entire
			// list.
			sounds_->calls.clear();
			screen->ActivateTeleporter(N(Hub), N("ms_tp_east"), N("ms_right"));

			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"player_enter_tube"});
			EXPECT_EQ(quests->used, (std::vector<ProgressQuestSimulator::Progress>{{"ms_tp_east", 1}}));
			ASSERT_EQ(fades->requests.size(), 1u);
			EXPECT_EQ(fades->requests[0].fade.color, Color4::Black());
			EXPECT_FLOAT_EQ(fades->requests[0].fade.duration, 0.5f);
			EXPECT_EQ(fades->requests[0].fade.mode, ScreenFade::FadeToColor);
			// The prompts are the menus' own again.
			EXPECT_EQ(Prompt("menu_teleport_prompt"), nullptr);

			// While the screen fades the map takes no input and may not close.
			EXPECT_FALSE(screen->CanClose());
			EXPECT_TRUE(menus->MapRefusesClose());
			UserInput accept = Pressed("menu_accept");
			EXPECT_FALSE(screen->HandleInput(accept));
			// The first 0.25 s of the 0.5 s fade. The keys would start a glide on a resting map,
			// but here must neither do so nor ask for a second fade.
			MapFrame(Keys({"menu_map_quick_jump", "menu_left"}));
			EXPECT_TRUE(Doors().empty());
			EXPECT_EQ(fades->requests.size(), 1u);

			// Brings the total to 0.5 s, the length of the fade, so the door sequence appears in
			// this frame.
			MapFrame(UserInput());
			const std::vector<const SequenceEnterDoor*> doors = Doors();
			ASSERT_EQ(doors.size(), 1u);
			EXPECT_EQ(doors[0]->destinationLevel, "ms_right");
			EXPECT_EQ(doors[0]->destinationEntity, "ms_tp_east");
			EXPECT_TRUE(doors[0]->fastTravel);
			EXPECT_FALSE(doors[0]->hideLoading);
			// The map has already faded to black, so the door must not fade a second time.
			EXPECT_FLOAT_EQ(doors[0]->fadeTime, 0.0f);
			EXPECT_TRUE(screen->teleportStarted);
			EXPECT_TRUE(screen->CanClose());
			// Once started, the screen does nothing more.
			MapFrame(Pressed("menu_accept"));
			EXPECT_EQ(Doors().size(), 1u);
		}

		TEST_F(TeleporterMapTest, ALevelChangeThatEndsWithoutLeavingGivesTheMapBack)
		{
			// The door sequence finished, or was dropped, and the level stayed.
			for (const bool dropped : {false, true})
			{
				SCOPED_TRACE(dropped ? "dropped" : "finished");
				// Nothing here steps the level state, so the finished sequence of the pass before
				// would otherwise still be in the list.
				game.world->levelState.activeSequences.clear();
				OpenAt(Hub);
				// With no fade the door starts inside the call, so no frames are needed before the
				// sequence can be ended.
				game.constants.enterDoorFadeTime = 0.0f;
				screen->ActivateTeleporter(N(Hub), N("ms_tp_east"), N("ms_right"));
				ASSERT_TRUE(screen->teleportStarted);
				// While the level change is under way a quick jump must not start a glide.
				MapFrame(Keys({"menu_map_quick_jump"}));
				EXPECT_FALSE(screen->snapping);
				if (dropped)
					game.world->levelState.activeSequences.clear();
				else
					game.world->levelState.activeSequences.back()->done = true;
				// The screen learns that the sequence has ended in its own update, so one frame
				// without keys has to pass before the map answers again.
				MapFrame(UserInput());
				EXPECT_FALSE(screen->teleportStarted);
				// At the hub the quick jump needs a way back to glide to. The teleport above
				// recorded one, ms_tp_east, so the key has a target.
				MapFrame(Keys({"menu_map_quick_jump"}));
				EXPECT_TRUE(screen->snapping);
				game.constants.enterDoorFadeTime = 0.5f;
			}
		}

		TEST_F(TeleporterMapTest, AFadeOfNoLengthChangesTheLevelAtOnce)
		{
			game.constants.enterDoorFadeTime = 0.0f;
			OpenAt(Hub);
			screen->ActivateTeleporter(N(Hub), N("ms_tp_east"), N("ms_right"));
			ASSERT_EQ(Doors().size(), 1u);
			EXPECT_TRUE(screen->teleportStarted);
			EXPECT_TRUE(screen->CanClose());
		}

		TEST_F(TeleporterMapTest, ATeleportThatMayNotBeDoesNothing)
		{
			struct Case
			{
				const char* what;
				int openMode;
				const char* target;
				const char* warning;
			};
			// A null warning means the refusal is silent: choosing the teleporter one stands at is
			// an ordinary thing to do, unlike the other two.
			const Case cases[] = {
				{"outside the teleporter map", GameMenus::Normal, "ms_tp_east",
					"Trying to activate a teleporter in non-teleporter map mode."},
				{"to a locked teleporter", GameMenus::Teleporter, "ms_tp_locked",
					"Trying to activate a locked teleporter. This should not happen."},
				{"to the teleporter the player stands at", GameMenus::Teleporter, Hub, nullptr},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				if (menus->IsShown())
					menus->Close();
				log_.Sink().Clear();
				sounds_->calls.clear();
				menus->PreselectTeleporter(Hub);
				menus->Open(c.openMode);
				screen->ActivateTeleporter(N(Hub), N(c.target), N("ms_left"));
				// Counted as well as matched, so a case that logs both warnings, or one of them
				// twice, fails.
				EXPECT_EQ(log_.CountContaining("Trying to activate"), c.warning ? 1u : 0u);
				if (c.warning)
				{
					EXPECT_TRUE(log_.Contains(c.warning));
				}
				EXPECT_EQ(CountCue("player_enter_tube"), 0);
				// Neither list is cleared between the cases, so a refusal that leaves a trace
				// fails the later cases too.
				EXPECT_TRUE(quests->used.empty());
				EXPECT_TRUE(fades->requests.empty());
				EXPECT_FLOAT_EQ(screen->teleportDelay, 0.0f);
				EXPECT_TRUE(Profile().returnTeleporter.empty());
			}
		}

		TEST_F(TeleporterMapTest, GoingToTheHubLeavesTheWayBackAndGoingElsewhereMakesIt)
		{
			struct Trip
			{
				const char* what;
				bool forgetFirst;
				const char* playing;
				const char* from;
				const char* to;
				const char* toLevel;
				const char* returnLevel;
				const char* returnTeleporter;
			};
			// One journey, each trip from where the one before left the profile.
			const Trip trips[] = {
				{"from the hub to X", false, "ms_left", Hub, "ms_tp_east", "ms_right", "ms_right", "ms_tp_east"},
				{"from X back to the hub", false, "ms_right", "ms_tp_east", Hub, "ms_left", "ms_right", "ms_tp_east"},
				{"from X to Y", false, "ms_right", "ms_tp_east", "ms_tp_south", "ms_left", "ms_left", "ms_tp_south"},
				{"from X to the hub with no way back yet", true, "ms_right", "ms_tp_east", Hub, "ms_left", "ms_right",
					"ms_tp_east"},
			};
			// A trip to a place other than the hub records its destination as the way back. A trip
			// to the hub records where it started, but only if nothing is recorded: trip two keeps
			// ms_tp_east, and trip four, after forgetting, takes ms_right and ms_tp_east from the
			// start.
			for (const Trip& trip : trips)
			{
				SCOPED_TRACE(trip.what);
				if (trip.forgetFirst)
					Profile().returnLevel = Profile().returnTeleporter = "";
				OpenAt(trip.from, trip.playing);
				screen->ActivateTeleporter(N(trip.from), N(trip.to), N(trip.toLevel));
				EXPECT_EQ(Profile().returnLevel, trip.returnLevel);
				EXPECT_EQ(Profile().returnTeleporter, trip.returnTeleporter);
			}
		}

		TEST_F(TeleporterMapTest, TheQuickJumpPromptNamesTheHubOrTheWayBackOnceThereIsOne)
		{
			struct Case
			{
				const char* what;
				const char* at;
				const char* wayBack;
				const char* key;
				bool frozen;
			};
			const Case cases[] = {
				{"at the hub before any trip", Hub, "", "menu_quick_return_teleport", true},
				{"at the hub with a way back", Hub, "ms_tp_east", "menu_quick_return_teleport", false},
				{"anywhere else", "ms_tp_south", "", "menu_quick_hub_teleport", false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				Profile().returnTeleporter = c.wayBack;
				OpenAt(c.at);
				Rest();
				const IndicatorBarEntry* jump = Prompt(c.key);
				ASSERT_NE(jump, nullptr);
				EXPECT_EQ(jump->action, "menu_map_quick_jump");
				EXPECT_EQ(jump->frozen, c.frozen);
				EXPECT_EQ(jump->displayOnly, c.frozen ? 1 : 0);
				// A frozen prompt has no handler at all, so clicking it cannot start a jump.
				EXPECT_EQ(bool(jump->onActivate), !c.frozen);
				// On the teleporter the player stands at there is nothing to teleport to.
				const IndicatorBarEntry* teleport = Prompt("menu_teleport_prompt");
				ASSERT_NE(teleport, nullptr);
				EXPECT_EQ(teleport->action, "menu_accept");
				EXPECT_TRUE(teleport->frozen);
				ASSERT_NE(Prompt("menu_map_zoom"), nullptr);
			}
		}

		TEST_F(TeleporterMapTest, TheBlockedHubStartsItsConversationAndClosesTheMenusInstead)
		{
			// Unlocked first, or the teleport would be refused as locked before the quest
			// mattered.
			Profile().teleporters.push_back("thehub_teleporter_01");
			struct Case
			{
				const char* what;
				QuestCompletionStatus status;
				bool blocked;
			};
			const Case cases[] = {
				{"while its quest is in progress", QuestCompletionStatus::InProgress, true},
				{"once its quest is done", QuestCompletionStatus::Completed, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				game.fakes.conversation->started.clear();
				Profile().questState.quests[N("quest_hub_teleport_blocked")].status = c.status;
				OpenAt(Hub);
				screen->ActivateTeleporter(N(Hub), N("thehub_teleporter_01"), N("ms_right"));
				EXPECT_EQ(game.fakes.conversation->started,
					c.blocked ? std::vector<std::string>{"hub_teleporter_blocked"} : std::vector<std::string>{});
				EXPECT_EQ(menus->TakeMapCloseRequest(), c.blocked);
				EXPECT_EQ(screen->teleportDelay > 0.0f, !c.blocked);
				// The requests are not cleared between the cases. The counts hold because the
				// blocked case comes first and adds none.
				EXPECT_EQ(fades->requests.size(), c.blocked ? 0u : 1u);
			}
		}

		// The second quick jump teleports during the glide or once it is over.
		class QuickJumpTest : public TeleporterMapTest, public ::testing::WithParamInterface<bool>
		{
		};

		TEST_P(QuickJumpTest, TheFirstQuickJumpGlidesToTheHubAndTheSecondTeleports)
		{
			// False presses again while the camera still glides, true after it has arrived; both
			// must end in the same teleport.
			const bool afterGlide = GetParam();
			OpenAt("ms_tp_south");
			Rest();
			MapFrame(Keys({"menu_map_quick_jump"}));
			ASSERT_TRUE(screen->snapping);
			EXPECT_EQ(screen->snapTarget, N(Hub));
			EXPECT_TRUE(screen->snapIsQuickJump);
			EXPECT_FLOAT_EQ(screen->teleportDelay, 0.0f);
			if (afterGlide)
			{
				// Smoothly, over the glide's time: a quarter of the way in time
				// is 5/32 of the way from (5, 18) to (5, 10).
				MapFrame(UserInput());
				// The frame that starts the glide does not move the camera, so one quarter of the
				// time has passed: 3 * 0.25² - 2 * 0.25³ = 0.15625, and 18 - 8 * 0.15625 = 16.75.
				EXPECT_FLOAT_EQ(Camera().y, 18.0f - 8.0f * 0.15625f);
				// Another 1.25 s, more than the 0.75 s the glide has left, so the camera has also
				// rested on the hub.
				Rest(5);
				ASSERT_FALSE(screen->snapping);
				EXPECT_FLOAT_EQ(Camera().y, 10.0f);
				// Resting on the hub, accepting is the quick jump too.
				const IndicatorBarEntry* teleport = Prompt("menu_teleport_prompt");
				ASSERT_NE(teleport, nullptr);
				EXPECT_EQ(teleport->action, "menu_accept/menu_map_quick_jump");
				EXPECT_FALSE(teleport->frozen);
				ASSERT_NE(Prompt("menu_quick_hub_teleport"), nullptr);
				EXPECT_TRUE(Prompt("menu_quick_hub_teleport")->frozen);
			}
			MapFrame(Keys({"menu_map_quick_jump"}));
			// The same frame also updates the screen, so part of the 0.5 s may be gone; only that
			// some is left is checked.
			EXPECT_GT(screen->teleportDelay, 0.0f);
			EXPECT_EQ(screen->destinationEntity, Hub);
			EXPECT_EQ(screen->destinationLevel, "ms_left");
		}

		INSTANTIATE_TEST_SUITE_P(DuringAndAfter, QuickJumpTest, ::testing::Bool());

		TEST_F(TeleporterMapTest, TheArrowsGlideToTheNextUnlockedTeleporterAndDiagonalsGoVertically)
		{
			struct Case
			{
				const char* what;
				std::vector<const char*> keys;
				const char* target;
			};
			// ms_tp_locked at (18, 5) is nearer on the right than ms_tp_east at (50, 20), and is
			// the only one above the hub at y = 10. Being locked, it is passed over in the second
			// case and leaves the third without a target.
			const Case cases[] = {
				{"down and right go down", {"menu_down", "menu_right"}, "ms_tp_south"},
				{"right goes right, past the locked one", {"menu_right"}, "ms_tp_east"},
				{"up and left go up, where there is none", {"menu_up", "menu_left"}, nullptr},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				OpenAt(Hub);
				Rest();
				MapFrame(Keys(c.keys));
				EXPECT_EQ(screen->snapping, c.target != nullptr);
				if (c.target)
				{
					EXPECT_EQ(screen->snapTarget, N(c.target));
					EXPECT_FALSE(screen->snapIsQuickJump);
				}
			}
		}

		TEST_F(TeleporterMapTest, AGlideOfNoTimeArrivesAtOnce)
		{
			game.constants.worldMapCamera.snapMoveTime = 0.0f;
			OpenAt(Hub);
			Rest();
			MapFrame(Keys({"menu_down"}));
			// The frame with the key press already lands on ms_tp_south. The glide ends with the
			// next frame, which must not move the camera again.
			EXPECT_FLOAT_EQ(Camera().x, 5.0f);
			EXPECT_FLOAT_EQ(Camera().y, 18.0f);
			MapFrame(UserInput());
			EXPECT_FALSE(screen->snapping);
			EXPECT_FLOAT_EQ(Camera().y, 18.0f);
		}

		TEST_F(TeleporterMapTest, TheArrowsShowWhereTheKeysLeadOnlyWhileTheCameraRests)
		{
			OpenAt(Hub);
			Rest();
			// From the hub: ms_tp_south below, ms_tp_east to the right.
			EXPECT_EQ(screen->navArrows, 0x08 | 0x10);
			MapFrame(Keys({"menu_down"}));
			MapFrame(UserInput());
			ASSERT_TRUE(screen->snapping);
			EXPECT_EQ(screen->navArrows, 0);
			// Two seconds, enough for the 1 s glide to end and the arrows to come back.
			Rest(8);
			ASSERT_FALSE(screen->snapping);
			// From ms_tp_south: the hub above, ms_tp_east to the right.
			EXPECT_EQ(screen->navArrows, 0x04 | 0x10);
		}

		TEST_F(TeleporterMapTest, TheMagnetPullsTheCrosshairOntoTheTeleporterItTouches)
		{
			struct Case
			{
				const char* what;
				float offset;
				float dt;
				float expected;
			};
			// ms_tp_east is at x = 50; D is the squared distance.
			const Case cases[] = {
				{"3 pixels off", 3.0f, 0.01f, 53.0f - 3.0f * (25.0f - 0.01f * 9.0f) * 0.01f},
				{"7 pixels off", 7.0f, 0.01f, 57.0f - 7.0f * (25.0f - 0.01f * 49.0f) * 0.01f},
				{"a long step goes no further than the icon", 7.0f, 0.1f, 50.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				OpenAt(Hub);
				Rest();
				// Set directly, with no key pressed and y already on the icon, so the magnet alone
				// moves the camera, and along x only.
				screen->panController.position = {50.0f + c.offset, 20.0f};
				MapFrame(UserInput(), c.dt);
				ASSERT_NE(screen->model->GetHovered(), nullptr);
				EXPECT_EQ(screen->model->GetHovered()->name, N("ms_tp_east"));
				EXPECT_NEAR(Camera().x, c.expected, 1e-4f);
				EXPECT_FLOAT_EQ(Camera().y, 20.0f);
			}
		}

		TEST_F(TeleporterMapTest, ComingToRestOnATeleporterChimesOnceShowsItsNameAndPulses)
		{
			OpenAt(Hub);
			Rest();
			EXPECT_EQ(screen->tubeNameLabel->GetDisplayText(), "Town station");
			sounds_->calls.clear();
			MapFrame(Keys({"menu_right"}));
			Rest(8);
			ASSERT_FALSE(screen->snapping);
			// Several of the eight frames are spent at rest on the icon, yet the cue may sound
			// only on arrival. The hub's own cue was cleared above.
			EXPECT_EQ(CountCue("ms_crosshair_hover"), 1);
			EXPECT_EQ(screen->tubeNameLabel->GetDisplayText(), "East station");
			EXPECT_FALSE(screen->tubeNameHidden);
			// The pulse swings between 1.5 and 1.7 and follows total time, which is why clock has
			// to match the last frame.
			EXPECT_FLOAT_EQ(screen->crosshairScale, (float(std::sin(10.0 * clock)) + 1.0f) * 0.1f + 1.5f);
			// The teleport prompt is live off the teleporter the player stands at.
			ASSERT_NE(Prompt("menu_teleport_prompt"), nullptr);
			EXPECT_FALSE(Prompt("menu_teleport_prompt")->frozen);

			// Gliding away: the name goes and the crosshair stops pulsing.
			MapFrame(Keys({"menu_left"}));
			// A second frame, so that the label and the crosshair are read with the glide under
			// way.
			MapFrame(UserInput());
			ASSERT_TRUE(screen->snapping);
			EXPECT_EQ(screen->tubeNameLabel->GetDisplayText(), "");
			EXPECT_TRUE(screen->tubeNameHidden);
			EXPECT_FLOAT_EQ(screen->crosshairScale, 1.0f);
		}
	}
}
