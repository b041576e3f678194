/*
 * Tests the player simulator in four groups: arrival in a level, input, the needs (health, light,
 * water and diesel) and the tools. Own and Lose set the upgrades in the saved state, SpawnPlayer
 * builds the player from that state, and RefreshUpgrades turns upgrades into weapons and their
 * values. Input tests feed a step of held and pressed actions through HandleInput and read the
 * result from the movement component, the input flags and the recorded attacks. Many tests are
 * tables that reuse one player or one saved state, so a case has to reset what the previous one
 * changed.
 */
#include "Common/Engine/Popup.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "PlayerSimulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using PlayerConstructionTest = PlayerSimulatorTest;

		TEST_F(PlayerConstructionTest, UnsetNeedsFillFromTheUpgradesAndDieselIsFullOnEveryArrival)
		{
			Own("armor");
			Own("lamp");
			Own("watertank");
			// A negative value marks a need that was never set. Such needs are filled to what the
			// owned upgrades allow: 5 health, 100 light and 50 water.
			State().health = -1.0f;
			State().lamp = -1.0f;
			State().water = -1.0f;
			// Unlike the others this is a valid stored value, and it is still raised to 1 on
			// arrival.
			State().steam = 0.25f;
			SpawnPlayer();
			EXPECT_EQ(level.Level().playerId, Component().GetEntityId());
			EXPECT_FLOAT_EQ(Health(), 5.0f);
			EXPECT_FLOAT_EQ(State().lamp, 100.0f);
			EXPECT_FLOAT_EQ(State().water, 50.0f);
			EXPECT_FLOAT_EQ(State().steam, 1.0f);
			// The held item starts as the pickaxe.
			EXPECT_EQ(Component().holding.ToStdString(), "pickaxe");
			const auto* animation = Component().owner->GetComponentIfPresent<AnimationComponent>();
			const std::vector<std::string> inputs = Texts(animation->pendingSetInputs);
			EXPECT_EQ(std::count(inputs.begin(), inputs.end(), "holding_pickaxe"), 1);
			// No input for the empty item held before the first.
			EXPECT_EQ(std::count(inputs.begin(), inputs.end(), "holding_"), 0);
		}

		TEST_F(PlayerConstructionTest, StoredHealthIsKeptButCutToTheArmorCapacity)
		{
			struct Case
			{
				float stored;
				float expected;
			};
			// 3 lies within the capacity of 5 and is kept, and 9 is cut to 5. A stored 0 counts as
			// unset and gives full health, so the player does not arrive dead.
			for (const Case c : {Case{3.0f, 3.0f}, Case{9.0f, 5.0f}, Case{0.0f, 5.0f}})
			{
				Own("armor");
				State().health = c.stored;
				State().lamp = 10.0f;
				// The stored value also sets the place, so the three players arrive at x 600, 1200
				// and 300.
				Character player = SpawnPlayer(300.0f + 100.0f * c.stored);
				EXPECT_FLOAT_EQ(Health(), c.expected) << c.stored;
				// Set lamp values stay.
				EXPECT_FLOAT_EQ(State().lamp, 10.0f);
				// The next round has to be a fresh arrival, so the old player is taken out of the
				// level first.
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(PlayerConstructionTest, SafeZonesRefillTheLampAndGutsAndTheZevivavLevelAlsoWaterAndHealth)
		{
			struct Case
			{
				bool safeZone;
				bool zevivav;
				float lamp;
				float water;
				float health;
				bool gutsUsed;
			};
			// Each kind of level is tried alone. An ordinary one changes nothing, a safe zone
			// restores the lamp and the guts, and the third kind restores water and health as
			// well.
			const Case cases[] = {
				{false, false, 10.0f, 5.0f, 2.0f, true},
				{true, false, 100.0f, 5.0f, 2.0f, false},
				{false, true, 100.0f, 50.0f, 5.0f, false},
			};
			for (const Case& c : cases)
			{
				Own("armor");
				Own("lamp");
				Own("watertank");
				// The refills write to the shared state, so the low values are set again before
				// each arrival.
				State().lamp = 10.0f;
				State().water = 5.0f;
				State().health = 2.0f;
				State().gutsUsed = true;
				level.levelDefinition.isSafeZone = c.safeZone;
				// The second flag of a case is stored as the level's deathSequence setting.
				level.levelDefinition.deathSequence = c.zevivav;
				Character player = SpawnPlayer();
				EXPECT_FLOAT_EQ(State().lamp, c.lamp) << c.safeZone << c.zevivav;
				EXPECT_FLOAT_EQ(State().water, c.water) << c.safeZone << c.zevivav;
				EXPECT_FLOAT_EQ(Health(), c.health) << c.safeZone << c.zevivav;
				EXPECT_EQ(State().gutsUsed, c.gutsUsed) << c.safeZone << c.zevivav;
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(PlayerConstructionTest, SpawnUsesTheSavedPointOnceAndListsTheBuddyOnce)
		{
			Own("armor");
			const EntityDefinition& buddy = level.Define(
				"ps_buddy", {{PhysicsComponent::ComponentTypeIndex, TestLevelWorld::Body(0, 0, {0.0f, 0.0f, 10.0f, 10.0f})}});
			birth_->types["ps_buddy"] = &buddy;
			PlayerType();
			State().useSavedPosition = true;
			State().savedPosition = {700.0f, 1000.0f};
			State().savedFacing = {-1.0f, 0.0f};
			level.Level().spawnPosition = {300.0f, 1440.0f};
			// A restored level may list the buddy's id already.
			const EntityId buddyId = level.Entities().lastId + 2;
			// Ids are handed out in sequence and the player is spawned first, so the buddy gets
			// the second id from now. Listing it in advance checks that it is not added twice.
			level.Level().alwaysUpdateIds = {buddyId};

			Player().SpawnPlayerAndBuddy();
			// The player must come before the buddy; the spawn indices and the expected ids below
			// rely on that order.
			ASSERT_EQ(birth_->spawns.size(), 2u);
			EXPECT_EQ(birth_->spawns[0].type, "ps_player");
			EXPECT_FLOAT_EQ(birth_->spawns[0].position.x, 700.0f);
			EXPECT_FLOAT_EQ(birth_->spawns[1].position.x, 700.0f);
			// The saved point is used up by the first spawn, otherwise the next one would return
			// to it.
			EXPECT_FALSE(State().useSavedPosition);
			EXPECT_EQ(level.Level().buddyId, buddyId);
			EXPECT_EQ(level.Level().playerId, buddyId - 1);
			EXPECT_EQ(level.Level().alwaysUpdateIds, std::vector<EntityId>{buddyId});

			// The next spawn is at the level's point again, and a new buddy is
			// listed.
			level.Level().spawnPosition = {300.0f, 1440.0f};
			Player().SpawnPlayerAndBuddy();
			// Entries 0 and 1 belong to the first call, so index 2 is the second player.
			EXPECT_FLOAT_EQ(birth_->spawns[2].position.x, 300.0f);
			// The second player takes the id after the first buddy, which leaves buddyId + 2 for
			// the second buddy. The old entry stays in the list.
			EXPECT_EQ(level.Level().alwaysUpdateIds, (std::vector<EntityId>{buddyId, buddyId + 2}));
		}

		TEST_F(PlayerConstructionTest, HoldingTheSameItemSetsItsInputAgainWithoutClearingIt)
		{
			SpawnPlayer();
			auto* animation = Component().owner->GetComponentIfPresent<AnimationComponent>();
			// Queued inputs keep their order; one cleared and set again would
			// move behind "ps_other".
			animation->pendingSetInputs = {InternString("holding_pickaxe"), InternString("ps_other")};
			Player().SetHeldItem(InternString("pickaxe"));
			EXPECT_EQ(Texts(animation->pendingSetInputs), (std::vector<std::string>{"holding_pickaxe", "ps_other"}));

			Player().SetHeldItem(InternString("jackhammer"));
			// A real change removes the input of the old item and puts the new one at the end of
			// the queue.
			EXPECT_EQ(Texts(animation->pendingSetInputs), (std::vector<std::string>{"ps_other", "holding_jackhammer"}));
			EXPECT_EQ(Component().holding.ToStdString(), "jackhammer");
		}

		TEST_F(PlayerConstructionTest, TheTripleLauncherNeedsThePlainOne)
		{
			struct Case
			{
				bool plain;
				bool triple;
				const char* expected;
			};
			// The triple launcher replaces the plain one only where both are owned. Alone it
			// yields an empty weapon name, as if no launcher were there.
			for (const Case c : {Case{false, false, ""}, Case{true, false, "pressurebomb.launcher"},
					 Case{false, true, ""}, Case{true, true, "pressurebomb.launcher_triple"}})
			{
				// Upgrades stay in the saved state from one case to the next, so both are dropped
				// before the case adds its own.
				Lose("pressurebomb.launcher");
				Lose("pressurebomb.launcher_triple");
				if (c.plain)
					Own("pressurebomb.launcher");
				if (c.triple)
					Own("pressurebomb.launcher_triple");
				EXPECT_EQ(Player().GetBombLauncherWeapon().ToStdString(), c.expected) << c.plain << c.triple;
			}
		}

		TEST_F(PlayerConstructionTest, TextsAppearAboveTheBoundsCentreOrAtTheOriginWithoutAPlayer)
		{
			EXPECT_FLOAT_EQ(Player().GetTextAnchor().x, 0.0f);
			EXPECT_FLOAT_EQ(Player().GetTextAnchor().y, 0.0f);
			Character player = SpawnPlayer();
			const fpVector2 at = player.entity->position;
			// The bounds begin 20 to the left of the position and are 40 wide, so their centre is
			// back at the position's x.
			EXPECT_FLOAT_EQ(Player().GetTextAnchor().x, at.x - 20.0f + 20.0f);
			// The bounds reach 80 above the position and the text goes another 50 higher, at y -
			// 130. Smaller y values are further up.
			EXPECT_FLOAT_EQ(Player().GetTextAnchor().y, at.y - 80.0f - 50.0f);
		}

		TEST_F(PlayerConstructionTest, TheWorldsSaveStoresTheHealth)
		{
			Own("armor");
			SpawnPlayer();
			Component().health->health = 3.5f;
			// Until the world stores, the current health lives in the component; the event copies
			// it to the saved state.
			level.world->storeEvent.Fire();
			EXPECT_FLOAT_EQ(State().health, 3.5f);
		}

		// ---- Input ----

		using PlayerInputTest = PlayerSimulatorTest;

		TEST_F(PlayerInputTest, DirectionsGiveMoveLookAndAim)
		{
			Character player = SpawnPlayer();
			struct Case
			{
				std::vector<const char*> held;
				iVector2 move;
				iVector2 look;
			};
			// Opposite directions cancel to 0 on their axis instead of one of them winning. Down
			// is positive y.
			const Case cases[] = {
				{{"move_left", "move_right"}, {0, 0}, {0, 0}},
				{{"move_left"}, {-1, 0}, {-1, 0}},
				{{"move_up", "move_down"}, {0, 0}, {0, 0}},
				{{"move_down", "move_right"}, {1, 1}, {1, 1}},
			};
			for (const Case& c : cases)
			{
				UserInput input;
				// The actions are marked as down but not as newly pressed: holding a direction is
				// enough to move.
				for (const char* action : c.held)
					InputHandler::FindOrAddAction(input, action).flags = ActionDown | ActionDigital;
				// Cleared before each case, so that a value left by the previous one cannot pass
				// for the new result.
				player.movement->moveInput = {0, 0};
				// False means that no interface took the input, even though the player used the
				// controls.
				EXPECT_FALSE(Player().HandleInput(input));
				EXPECT_EQ(player.movement->moveInput.x, c.move.x) << c.held.size();
				EXPECT_EQ(player.movement->moveInput.y, c.move.y) << c.held.size();
				EXPECT_EQ(player.player->controlDirection.x, c.look.x) << c.held.size();
				EXPECT_EQ(player.player->controlDirection.y, c.look.y) << c.held.size();
				// The controls are taken from later readers.
				EXPECT_FALSE(InputHandler::IsActionDown(input, c.held[0]));
			}
		}

		TEST_F(PlayerInputTest, AddingASecondDirectionTurnsTheAimTowardsIt)
		{
			Character player = SpawnPlayer();
			// Runs two steps in a row and gives the aim after the second. The move input is
			// cleared in between, as the steps are fed without a movement update.
			const auto aimAfter = [&](std::initializer_list<Press> first, std::initializer_list<Press> second) {
				Step(first);
				player.movement->moveInput = {0, 0};
				Step(second);
				player.movement->moveInput = {0, 0};
				return player.player->fourWayDirection;
			};
			// Both second steps hold the same two buttons, so the aim depends on which one was
			// new: right joins up here, up joins right below.
			const iVector2 right = aimAfter({{"move_up"}}, {{"move_up"}, {"move_right"}});
			EXPECT_EQ(right.x, 1);
			EXPECT_EQ(right.y, 0);
			const iVector2 up = aimAfter({{"move_right"}}, {{"move_up"}, {"move_right"}});
			EXPECT_EQ(up.x, 0);
			EXPECT_EQ(up.y, -1);
		}

		TEST_F(PlayerInputTest, AToolHeldSinceAMenuNeedsANewPress)
		{
			Own("pickaxe");
			SpawnPlayer();
			Player().RefreshUpgrades();
			// Held without a press in this step, as after a menu closed over a button that was
			// already down. Repeating it must not start the tool either.
			Step({{"tool_pickaxe"}});
			Step({{"tool_pickaxe"}});
			EXPECT_TRUE(Attacks().empty());
			Step({});
			Step({{"tool_pickaxe", true}});
			Step({{"tool_pickaxe"}});
			// Once the button was released and pressed again, the press and the following held
			// step each give an attack.
			EXPECT_EQ(Attacks(), (std::vector<std::string>{"pickaxe", "pickaxe"}));
		}

		TEST_F(PlayerInputTest, InteractingStartsNoToolNoJumpAndStaysTakenUntilReleased)
		{
			Own("pickaxe");
			Character player = SpawnPlayer();
			// Any id other than 0 serves as a target here; no such entity has to exist.
			Player().interactTarget = 4242;
			// The tool, the jump and the interaction are pressed in the same step, so this checks
			// which of them wins.
			Step({{"tool_pickaxe", true}, {"jump", true}, {"interact", true}});
			EXPECT_NE(Player().inputFlags & PlayerSimulator::InputInteract, 0u);
			EXPECT_TRUE(Attacks().empty());
			EXPECT_FALSE(player.movement->jumpInput);
			EXPECT_EQ(player.movement->moveInput.x, 0);

			// Still held: nobody else sees it.
			UserInput held = Input({{"interact"}});
			// The button counts as used up for as long as it is held, so this second call has to
			// hide it from later readers as well.
			Player().HandleInput(held);
			EXPECT_FALSE(InputHandler::IsActionDown(held, "interact"));
			Step({});
			// Only the step without the button frees it for a new press.
			EXPECT_TRUE(Player().consumedButtons.empty());
		}

		TEST_F(PlayerInputTest, ABlockingInterfaceClearsEveryFlagAndTakesTheInput)
		{
			Own("pickaxe");
			Character player = SpawnPlayer();
			// Leaves a held tool and a direction behind, so that the zero flags checked below are
			// the result of clearing.
			Step({{"tool_pickaxe", true}, {"move_left"}});
			// The step above may have attacked; the check after the loop should see the blocked
			// steps alone.
			level.attack->attacks.clear();
			struct Case
			{
				const char* what;
				std::function<void(bool)> block;
			};
			const Case cases[] = {
				{"talk box", [&](bool on) { level.world->hud.talkUI.panelVisibility = on ? 0.5f : 0.0f; }},
				{"popup", [&](bool on) {
					 // A null pointer is enough, because a popup in the list blocks whatever it
					 // is.
					 if (on)
						 GetPopups().push_back(boost::shared_ptr<AbstractPopup>());
					 else
						 GetPopups().clear();
				 }},
				{"game menu", [&](bool on) {
					 auto menus = std::make_shared<RecordingGameMenus>();
					 menus->shown = true;
					 level.world->menus.activeMenu = on ? menus : nullptr;
				 }},
			};
			for (const Case& c : cases)
			{
				c.block(true);
				player.movement->moveInput = {0, 0};
				// True tells the caller that the interface took the input, in contrast to the
				// false of an ordinary step.
				EXPECT_TRUE(Step({{"tool_pickaxe"}, {"move_left"}, {"jump", true}})) << c.what;
				EXPECT_EQ(Player().inputFlags, 0u) << c.what;
				EXPECT_EQ(Player().toolButtonsHeld, 0u) << c.what;
				EXPECT_EQ(player.movement->moveInput.x, 0) << c.what;
				EXPECT_FALSE(player.movement->jumpInput) << c.what;
				// Lifted again, so that the next case is blocked by its own interface and not by
				// this one.
				c.block(false);
			}
			EXPECT_TRUE(Attacks().empty());
		}

		TEST_F(PlayerInputTest, TheSteamPackRequestFollowsTheJumpButton)
		{
			Own("steampack");
			Character player = SpawnPlayer();
			PlayerMovementComponent& pm = *player.player;
			struct Case
			{
				const char* what;
				bool onGround;
				bool pressed;
				float lock;
				bool started;
				float holdTime;
				bool requested;
				float holdAfter;
			};
			// In the air a press is enough unless the lock is still running. On the ground the
			// button has to be held for 0.2 s: 0.1 makes no request, exactly 0.2 does. If the pack
			// has already started during this press, holding on does not start it again, and the
			// hold time drops to 0.
			const Case cases[] = {
				{"press in the air", false, true, 0.0f, false, 0.0f, true, 0.0f},
				{"press in the air while locked", false, true, 0.1f, false, 0.0f, false, 0.0f},
				{"held on the ground below the threshold", true, false, 0.0f, false, 0.1f, false, 0.1f},
				{"held on the ground at the threshold", true, false, 0.0f, false, 0.2f, true, 0.2f},
				{"held after it started this press", true, false, 0.0f, true, 0.3f, false, 0.0f},
			};
			for (const Case& c : cases)
			{
				// The press that starts the hold.
				Step({{"jump", true}});
				// The fields are written after the first press, so that what the press did to them
				// does not reach the step under test.
				player.movement->onGround = c.onGround;
				pm.steampackLock = c.lock;
				pm.steampackStarted = c.started;
				pm.steampackHoldTime = c.holdTime;
				pm.steampackActive = false;
				pm.wallSide = 0;
				// Pressed is false in the ground cases, which makes this step a continued hold.
				Step({{"jump", c.pressed}});
				EXPECT_EQ(pm.steampackInput, c.requested) << c.what;
				// Reading the input does not advance the hold time; it is either left as it was or
				// dropped to 0.
				EXPECT_FLOAT_EQ(pm.steampackHoldTime, c.holdAfter) << c.what;
				// Releases the button, so that the next case begins with a real press.
				Step({});
			}
			// Without the steam pack the hold time is dropped.
			Lose("steampack");
			pm.steampackHoldTime = 0.5f;
			Step({{"jump"}});
			EXPECT_FALSE(pm.steampackInput);
			EXPECT_FLOAT_EQ(pm.steampackHoldTime, 0.0f);
		}

		TEST_F(PlayerInputTest, RunNeedsTheBootsOrNoclip)
		{
			Character player = SpawnPlayer();
			struct Case
			{
				bool boots;
				bool noclip;
				bool running;
			};
			for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}})
			{
				if (c.boots)
					Own("run_boots");
				else
					Lose("run_boots");
				// The switch is shared and not part of the player, so each case sets it
				// explicitly, off as well as on.
				MovementSimulator::switches.noclip = c.noclip ? 1 : 0;
				// Cleared first, so that a case without running cannot pass or fail on the
				// previous one's value.
				player.movement->runInput = false;
				Step({{"run"}, {"move_right"}});
				EXPECT_EQ(player.movement->runInput, c.running) << c.boots << c.noclip;
			}
		}

		TEST_F(PlayerInputTest, AnyControlResetsTheLazyDistanceAndNoneKeepsIt)
		{
			SpawnPlayer();
			// An arbitrary distance other than 0, which shows both that it is kept and that it is
			// reset.
			Player().lazyDistance = 300.0f;
			Step({});
			EXPECT_FLOAT_EQ(Player().lazyDistance, 300.0f);
			Step({{"move_down"}});
			EXPECT_FLOAT_EQ(Player().lazyDistance, 0.0f);
		}

		TEST_F(PlayerInputTest, ABlockedPlayerLooksNowhereAndMovesNot)
		{
			Character player = SpawnPlayer();
			level.collection->GetScriptSimulator().playerInputFrozen = true;
			// A frozen player ignores the controls, but the call still gives false: unlike an open
			// interface, the freeze does not claim the input.
			EXPECT_FALSE(Step({{"move_left"}}));
			EXPECT_EQ(player.movement->moveInput.x, 0);
			EXPECT_EQ(player.player->controlDirection.x, 0);
			level.collection->GetScriptSimulator().playerInputFrozen = false;
		}

		TEST_F(PlayerInputTest, TheSteamPackIsUsableWithDieselOrFeatherFallAndNotOnALadderOrHook)
		{
			Character player = SpawnPlayer();
			auto shot = std::make_shared<ProjectileComponentDefinition>();
			const EntityDefinition& hookType = level.Define("ps_hook_shot",
				{{PhysicsComponent::ComponentTypeIndex, TestLevelWorld::Body(0, 0, {0.0f, 0.0f, 10.0f, 10.0f})},
					{ProjectileComponent::ComponentTypeIndex, shot}});
			Entity& hook = level.Spawn(hookType, {1000.0f, 1000.0f});
			struct Case
			{
				const char* what;
				bool owned;
				float diesel;
				bool featherFall;
				EntityId ladder;
				bool hookOut;
				bool hookDone;
				bool usable;
			};
			// Each case differs from a usable one in a single condition. Feather fall stands in
			// for missing diesel, but neither a ladder nor a hook in flight can be made up for.
			const Case cases[] = {
				{"not owned", false, 1.0f, false, 0, false, false, false},
				{"owned with diesel", true, 1.0f, false, 0, false, false, true},
				{"empty", true, 0.0f, false, 0, false, false, false},
				{"empty with feather fall", true, 0.0f, true, 0, false, false, true},
				{"on a ladder", true, 1.0f, false, 77, false, false, false},
				{"hook out", true, 1.0f, false, 0, true, false, false},
				{"hook done", true, 1.0f, false, 0, true, true, true},
			};
			for (const Case& c : cases)
			{
				Lose("steampack");
				Lose("steampack.feather_fall");
				if (c.owned)
					Own("steampack");
				if (c.featherFall)
					Own("steampack.feather_fall");
				State().steam = c.diesel;
				player.player->ladder = c.ladder;
				// An id of 0 stands for no hook. The entity itself exists in all the cases, so the
				// id alone decides whether it counts as out.
				player.player->hook = c.hookOut ? hook.id : 0;
				// A hook on its way back no longer blocks the pack, although the player still
				// refers to it.
				hook.GetComponentIfPresent<ProjectileComponent>()->returning = c.hookDone;
				EXPECT_EQ(Player().CanUseSteamPack(), c.usable) << c.what;
			}
		}

		TEST_F(PlayerInputTest, TheLampAimsAlongTheControlsOnlyWhenDirectional)
		{
			Character player = SpawnPlayer();
			// Facing left, so that an aim taken from the facing differs from the fixed aim to the
			// right.
			player.entity->direction = {-1.0f, 0.0f};
			struct Case
			{
				bool directional;
				iVector2 controls;
				fpVector2 aim;
			};
			// Without the directional option the aim is (1, 0) whatever the controls and the
			// facing are. With it, the controls are taken over without normalising, as (1, -1)
			// shows, and controls at rest fall back to the facing (-1, 0).
			const Case cases[] = {
				{false, {0, -1}, {1.0f, 0.0f}},
				{true, {1, -1}, {1.0f, -1.0f}},
				{true, {0, 1}, {0.0f, 1.0f}},
				{true, {0, 0}, {-1.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				level.constants.directionalPlayerLight = c.directional;
				Player().SetLightAim(c.controls);
				EXPECT_FLOAT_EQ(Component().aimDirection.x, c.aim.x) << c.controls.x << c.controls.y;
				EXPECT_FLOAT_EQ(Component().aimDirection.y, c.aim.y) << c.controls.x << c.controls.y;
			}
		}

		TEST_F(PlayerInputTest, CarryingKeepsOnlyWalkingAndInteracting)
		{
			Own("pickaxe");
			Character player = SpawnPlayer();
			// Set directly on the component, so nothing has to be picked up first.
			Component().carrying = true;
			Step({{"move_left"}, {"move_up"}, {"run"}, {"jump", true}, {"tool_pickaxe", true}});
			// Comparing the whole mask shows that up, run and jump were dropped too, not merely
			// ignored later.
			EXPECT_EQ(Player().inputFlags, uint32_t(PlayerSimulator::InputLeft));
			EXPECT_EQ(Player().toolButtonsHeld, 0u);
			EXPECT_TRUE(Attacks().empty());
			EXPECT_FALSE(player.movement->jumpInput);
			EXPECT_EQ(player.movement->moveInput.x, -1);
			EXPECT_EQ(player.movement->moveInput.y, 0);
		}

		TEST_F(PlayerInputTest, TheBombNeedsAPressAndALauncherKeepsChargingWhileHeld)
		{
			Own("pressurebomb");
			Character player = SpawnPlayer();
			// Any id other than 0 puts the player on a ladder; placing the bomb has to let go of
			// it.
			player.player->ladder = 99;
			Step({{"tool_bomb", true}});
			Step({{"tool_bomb"}});
			// The press and the held step after it give one bomb together.
			EXPECT_EQ(Attacks(), std::vector<std::string>{"pressurebomb"});
			EXPECT_EQ(player.player->ladder, 0u);
			EXPECT_EQ(Component().holding.ToStdString(), "pressurebomb");

			Own("pressurebomb.launcher");
			// The launcher needs its weapon on the component before it can be used, so the new
			// upgrade is applied by hand.
			Player().RefreshUpgrades();
			level.attack->attacks.clear();
			Step({});
			// No launcher state yet: the held button starts it.
			Step({{"tool_bomb", true}});
			// The state of the launcher is set directly, as the recorded attacks do not run a real
			// one.
			auto& info = Attack().weaponInfos[InternString("pressurebomb.launcher")];
			info.active = true;
			info.phase = 2;
			Step({{"tool_bomb"}});
			info.active = false;
			Step({{"tool_bomb"}});
			// One press and two held steps make three chances to attack but only two attacks, so
			// the launcher's state decides whether a held step counts.
			EXPECT_EQ(Attacks(), (std::vector<std::string>{"pressurebomb.launcher", "pressurebomb.launcher"}));
		}

		TEST_F(PlayerInputTest, TheHookFiresOnAPressAndIsFedWhileHeldWhenOut)
		{
			Own("hook");
			Character player = SpawnPlayer();
			// Held without a press: with no hook out this must not fire.
			Step({{"tool_hook"}});
			EXPECT_TRUE(Attacks().empty());
			Step({{"tool_hook", true}});
			EXPECT_EQ(Attacks(), std::vector<std::string>{"hook"});
			// Out and alive: held is enough.
			const EntityDefinition& hookType = level.Define("ps_hook_out",
				{{PhysicsComponent::ComponentTypeIndex, TestLevelWorld::Body(0, 0, {0.0f, 0.0f, 10.0f, 10.0f})},
					{ProjectileComponent::ComponentTypeIndex, std::make_shared<ProjectileComponentDefinition>()}});
			// The id has to belong to a live entity with a projectile component. From then on a
			// held step attacks too, which makes the second entry.
			player.player->hook = level.Spawn(hookType, {1000.0f, 1000.0f}).id;
			Step({{"tool_hook"}});
			EXPECT_EQ(Attacks(), (std::vector<std::string>{"hook", "hook"}));
		}

		// ---- Needs ----

		using PlayerNeedsTest = PlayerSimulatorTest;

		TEST_F(PlayerNeedsTest, LightOnAnEmptyLampPlaysTheRefillCueEvenWhenCapped)
		{
			Own("lamp");
			level.constants.needLightReminder.refillCue = InternString("ps_refill");
			SpawnPlayer();
			State().lamp = 0.0f;
			// True although only 100 of the 500 fit: the result says that the lamp changed, not
			// that the whole amount was taken.
			EXPECT_TRUE(Player().AddLight(500.0f));
			EXPECT_FLOAT_EQ(State().lamp, 100.0f);
			ASSERT_EQ(level.Level().audioRequests.size(), 1u);
			EXPECT_EQ(level.Level().audioRequests[0].cue.ToStdString(), "ps_refill");
			// Full: no change, no sound.
			EXPECT_FALSE(Player().AddLight(5.0f));
			EXPECT_EQ(level.Level().audioRequests.size(), 1u);
			// Using more than is left stops at 0 and does not go negative.
			Player().UseLight(500.0f);
			EXPECT_FLOAT_EQ(State().lamp, 0.0f);
		}

		TEST_F(PlayerNeedsTest, WaterAndDieselStayWithinTheirTanks)
		{
			Own("armor");
			Own("watertank");
			SpawnPlayer();
			StatusUI& status = level.world->hud.GetStatusUI();
			State().water = 10.0f;
			// A negative amount is refused, so adding cannot be used to drain the tank; the
			// reverse holds for using a negative amount below.
			EXPECT_FALSE(Player().AddWater(-1.0f));
			EXPECT_FLOAT_EQ(State().water, 10.0f);
			EXPECT_TRUE(Player().AddWater(100.0f));
			EXPECT_FLOAT_EQ(State().water, 50.0f);
			Player().UseWater(-5.0f);
			EXPECT_FLOAT_EQ(State().water, 50.0f);

			State().steam = 0.0f;
			EXPECT_TRUE(Player().AddDiesel(0.7f));
			// 0.7 + 0.7 would be 1.4 and is cut to the full tank of 1. The two refills together
			// give one glow and one reset of the segments.
			EXPECT_TRUE(Player().AddDiesel(0.7f));
			EXPECT_FLOAT_EQ(State().steam, 1.0f);
			EXPECT_EQ(status.GetDieselBar().refillGlows, 1);
			EXPECT_EQ(status.GetDieselBar().segmentResets, 1);
			Player().UseDiesel(3.0f);
			EXPECT_FLOAT_EQ(State().steam, 0.0f);
		}

		TEST_F(PlayerNeedsTest, ADeadPlayerGainsNothingButStillSpends)
		{
			Own("armor");
			Own("lamp");
			Own("watertank");
			SpawnPlayer();
			// Dead means a health of 0. The gains below are refused and return false, while the
			// costs are still taken: 10 - 4 leaves 6 water.
			Component().health->health = 0.0f;
			State().water = 10.0f;
			State().steam = 0.5f;
			EXPECT_FALSE(Player().Heal(2.0f));
			EXPECT_FALSE(Player().AddWater(5.0f));
			EXPECT_FALSE(Player().AddDiesel(0.2f));
			EXPECT_FLOAT_EQ(Health(), 0.0f);
			EXPECT_FLOAT_EQ(State().water, 10.0f);
			EXPECT_FLOAT_EQ(State().steam, 0.5f);
			Player().UseWater(4.0f);
			Player().UseDiesel(0.5f);
			EXPECT_FLOAT_EQ(State().water, 6.0f);
			EXPECT_FLOAT_EQ(State().steam, 0.0f);

			Component().health->health = 1.0f;
			// At 1 health the player is alive again, and 1 + 10 is cut to the capacity of 5.
			EXPECT_TRUE(Player().Heal(10.0f));
			EXPECT_FLOAT_EQ(Health(), 5.0f);
		}

		TEST_F(PlayerNeedsTest, WaterRefillStopsAtTheTargetAndSaysDoneOncePerStay)
		{
			Own("armor");
			Own("watertank");
			Own("watertank.improved_water_pump");
			// The base rate is 10 a second, and the improved pump doubles it.
			level.constants.waterRefillPS = 10.0f;
			level.constants.waterRefillAudio.loop = InternString("ps_fill_loop");
			level.constants.waterRefillAudio.done = InternString("ps_fill_done");
			level.constants.waterRefillAudio.pitchUp = 0.5f;
			SpawnPlayer();
			State().water = 0.0f;
			int steps = 0;
			// The limit of 100 steps ends the loop if the water never reaches the target.
			while (State().water < 30.0f && steps < 100)
			{
				Player().RefillWaterOverTime(30.0f, 0.25f);
				++steps;
			}
			// 20 a second with the pump: 5 a step, six steps to 30 exactly.
			EXPECT_EQ(steps, 6);
			EXPECT_FLOAT_EQ(State().water, 30.0f);
			const auto& loops = level.fakes.audio->loops;
			// The loop sound is requested again on each step and not just at the start.
			ASSERT_EQ(loops.size(), 6u);
			EXPECT_FLOAT_EQ(loops[0].pitch, 1.0f);
			// The pitch follows the level before the step adds its water. The fourth step starts
			// at 3 * 5 = 15 of 30, so it is 1 + 0.5 * 0.5 = 1.25, and the first starts at 1.
			EXPECT_FLOAT_EQ(loops[3].pitch, 1.0f + 0.5f * (15.0f / 30.0f));
			// Counts afresh on each call, so it can be asked again after further refills.
			const auto dones = [&] {
				return std::count_if(level.Level().audioRequests.begin(), level.Level().audioRequests.end(),
					[](const LevelState::AudioRequest& r) { return r.cue.ToStdString() == "ps_fill_done"; });
			};
			EXPECT_EQ(dones(), 1);
			// Drained and filled again in the same stay: no second "Done".
			State().water = 25.0f;
			// A full second would bring 20 and reach 45; the refill stops at the target of 30.
			Player().RefillWaterOverTime(30.0f, 1.0f);
			EXPECT_FLOAT_EQ(State().water, 30.0f);
			EXPECT_EQ(dones(), 1);
			// A target above the tank is the tank.
			Player().RefillWaterOverTime(500.0f, 10.0f);
			// Ten seconds would be enough for far more than 50, so the capacity is what ends this
			// refill.
			EXPECT_FLOAT_EQ(State().water, 50.0f);
		}

		TEST_F(PlayerNeedsTest, NeedNoticesShowOncePerSecond)
		{
			SpawnPlayer();
			StatusUI& status = level.world->hud.GetStatusUI();
			Player().ShowNeedWater();
			Player().ShowNeedWater();
			// The second call falls within the cooldown and gives neither a glow nor a text.
			EXPECT_EQ(status.GetWaterBar().emptyGlows, 1);
			ASSERT_EQ(level.birth->spawns.size(), 1u);
			EXPECT_EQ(level.birth->spawns[0].type, "world_text");
			// No time passes in this test, so the cooldown is ended by hand.
			Player().needWaterCooldown = 0.0f;
			Player().ShowNeedWater();
			EXPECT_EQ(status.GetWaterBar().emptyGlows, 2);

			// The water notice has just started its cooldown again, and the diesel notice still
			// shows: the two are limited separately.
			Player().ShowNeedDiesel();
			Player().ShowNeedDiesel();
			EXPECT_EQ(status.GetDieselBar().emptyGlows, 1);
		}

		TEST_F(PlayerNeedsTest, RefillsGoToTheCapacitiesAndTheDropChanceStaysZero)
		{
			// The second tier raises the capacities to 8 health and 150 light, from 5 and 100 with
			// the first.
			Own("armor", 2);
			Own("lamp", 2);
			Own("watertank");
			SpawnPlayer();
			Component().health->health = 1.0f;
			State().lamp = 1.0f;
			State().water = 1.0f;
			State().steam = 0.1f;
			Player().RefillAll();
			EXPECT_FLOAT_EQ(Health(), 8.0f);
			// The refill writes the saved value along with the component, without waiting for the
			// world to store.
			EXPECT_FLOAT_EQ(State().health, 8.0f);
			EXPECT_FLOAT_EQ(State().lamp, 150.0f);
			EXPECT_FLOAT_EQ(State().water, 50.0f);
			EXPECT_FLOAT_EQ(State().steam, 1.0f);
			EXPECT_TRUE(Player().HasUpgradedLamp());
			State().steam = 0.5f;
			// Asked with a half-empty tank, where a chance depending on the need would be above 0.
			EXPECT_FLOAT_EQ(Player().GetDieselDropChance(), 0.0f);
			Player().SetDeflectCooldown(2.5f);
			// The remaining and the total time start out equal.
			EXPECT_FLOAT_EQ(State().timedEffectLeft, 2.5f);
			EXPECT_FLOAT_EQ(State().timedEffectTotal, 2.5f);
		}

		// ---- Tools ----

		using PlayerToolsTest = PlayerSimulatorTest;

		// Looks up a weapon that the test expects to be there. If it is missing, the check fails
		// with its name, and an empty definition is returned so that the caller can go on without
		// a null pointer.
		const WeaponDefinition& Weapon(AttackComponent& attack, const char* name)
		{
			const WeaponDefinition* weapon = attack.FindWeapon(InternString(name));
			EXPECT_NE(weapon, nullptr) << name;
			static const WeaponDefinition none;
			return weapon ? *weapon : none;
		}

		TEST_F(PlayerToolsTest, RefreshingTwiceGivesTheSameWeapons)
		{
			Own("pickaxe");
			Own("pickaxe.speed_01", 2);
			Own("jackhammer");
			Own("jackhammer.faster_windup");
			SpawnPlayer();
			Player().RefreshUpgrades();
			// Copied by value, because the second refresh may rewrite the weapon it comes from.
			const std::vector<float> pick = Weapon(Attack(), "pickaxe").cooldown;
			const float windup = Weapon(Attack(), "jackhammer").initialCooldown;
			Player().RefreshUpgrades();
			EXPECT_EQ(Weapon(Attack(), "pickaxe").cooldown, pick);
			EXPECT_FLOAT_EQ(Weapon(Attack(), "jackhammer").initialCooldown, windup);
			// The second tier halves the times 0.4 and 0.6. If a refresh worked on the already
			// improved weapon, the second one would leave 0.1 and 0.15.
			EXPECT_EQ(pick, (std::vector<float>{0.2f, 0.3f}));
		}

		TEST_F(PlayerToolsTest, ImprovementValuesScaleTheToolsAsTheirRulesSay)
		{
			Own("pickaxe");
			Own("jackhammer");
			SpawnPlayer();
			struct Case
			{
				const char* upgrade;
				int32_t tier;
				std::vector<float> pickCooldown;
				float jackInitial;
				std::vector<float> jackCooldown;
				float rampIn;
				float rampOut;
				float rampTarget;
			};
			// The first row has no upgrade and gives the base values. A faster windup shortens the
			// first delay, the first cooldown and the ramp-in but not the second cooldown: tier 1
			// halves 1, 0.3 and 2 to 0.5, 0.15 and 1. The slower winddown lengthens only the
			// ramp-out, from 4 to 6 at tier 2. The faster top speed lowers only the ramp target,
			// from 0.1 to 0.075 and then to 0. For the first two upgrades listed, tier 1 equals
			// the base.
			const Case cases[] = {
				{"", 0, {0.4f, 0.6f}, 1.0f, {0.3f, 0.2f}, 2.0f, 4.0f, 0.1f},
				{"pickaxe.speed_01", 1, {0.4f, 0.6f}, 1.0f, {0.3f, 0.2f}, 2.0f, 4.0f, 0.1f},
				{"pickaxe.speed_01", 2, {0.2f, 0.3f}, 1.0f, {0.3f, 0.2f}, 2.0f, 4.0f, 0.1f},
				{"jackhammer.slower_winddown", 1, {0.4f, 0.6f}, 1.0f, {0.3f, 0.2f}, 2.0f, 4.0f, 0.1f},
				{"jackhammer.slower_winddown", 2, {0.4f, 0.6f}, 1.0f, {0.3f, 0.2f}, 2.0f, 6.0f, 0.1f},
				{"jackhammer.faster_windup", 1, {0.4f, 0.6f}, 0.5f, {0.15f, 0.2f}, 1.0f, 4.0f, 0.1f},
				// Values above 1 leave no negative time.
				{"jackhammer.faster_windup", 2, {0.4f, 0.6f}, 0.0f, {0.0f, 0.2f}, 0.0f, 4.0f, 0.1f},
				{"jackhammer.faster_maxspeed", 1, {0.4f, 0.6f}, 1.0f, {0.3f, 0.2f}, 2.0f, 4.0f, 0.075f},
				{"jackhammer.faster_maxspeed", 2, {0.4f, 0.6f}, 1.0f, {0.3f, 0.2f}, 2.0f, 4.0f, 0.0f},
			};
			for (const Case& c : cases)
			{
				// All four are dropped, not just the last one used, so that the values of a row
				// come from a single upgrade.
				for (const char* upgrade :
					{"pickaxe.speed_01", "jackhammer.slower_winddown", "jackhammer.faster_windup", "jackhammer.faster_maxspeed"})
					Lose(upgrade);
				// Tier 0 marks the row without an upgrade, whose name is empty.
				if (c.tier > 0)
					Own(c.upgrade, c.tier);
				Player().RefreshUpgrades();
				const WeaponDefinition& pick = Weapon(Attack(), "pickaxe");
				const WeaponDefinition& jack = Weapon(Attack(), "jackhammer");
				// An assertion, since the loop below indexes both entries.
				ASSERT_EQ(pick.cooldown.size(), 2u);
				for (std::size_t i = 0; i < 2; ++i)
				{
					EXPECT_FLOAT_EQ(pick.cooldown[i], c.pickCooldown[i]) << c.upgrade << c.tier;
					EXPECT_FLOAT_EQ(jack.cooldown[i], c.jackCooldown[i]) << c.upgrade << c.tier;
				}
				EXPECT_FLOAT_EQ(jack.initialCooldown, c.jackInitial) << c.upgrade << c.tier;
				EXPECT_FLOAT_EQ(jack.rampCooldown.inTime, c.rampIn) << c.upgrade << c.tier;
				EXPECT_FLOAT_EQ(jack.rampCooldown.outTime, c.rampOut) << c.upgrade << c.tier;
				EXPECT_FLOAT_EQ(jack.rampCooldown.target, c.rampTarget) << c.upgrade << c.tier;
			}
			// The faster top speed also raises the water cost by Value2 (0 here).
			EXPECT_FLOAT_EQ(Weapon(Attack(), "jackhammer").waterCostPerSecond, 2.0f);
		}

		TEST_F(PlayerToolsTest, ADisabledUpgradeIsHiddenFromEveryQueryButKeepsItsWeapon)
		{
			Own("jackhammer");
			Own("jackhammer.faster_windup");
			SpawnPlayer();
			Player().RefreshUpgrades();
			ASSERT_NE(Attack().FindWeapon(InternString("jackhammer")), nullptr);
			// The improved value from before the upgrades are disabled. It has to survive the next
			// refresh, though the improvement is hidden from queries by then.
			const float windup = Weapon(Attack(), "jackhammer").initialCooldown;

			level.levelDefinition.disabledUpgrades = {InternString("jackhammer"), InternString("jackhammer.faster_windup")};
			Player().RefreshUpgrades();
			EXPECT_FALSE(State().upgrades.HasUpgrade(InternString("jackhammer")));
			EXPECT_FALSE(State().upgrades.HasUpgrade(InternString("jackhammer.faster_windup")));
			EXPECT_FLOAT_EQ(Weapon(Attack(), "jackhammer").initialCooldown, windup);

			// A level without the list gives it back.
			level.levelDefinition.disabledUpgrades.clear();
			Player().RefreshUpgrades();
			// The list only hides the upgrade; ownership was never lost, so nothing has to be
			// granted again.
			EXPECT_TRUE(State().upgrades.HasUpgrade(InternString("jackhammer")));
		}

		TEST_F(PlayerToolsTest, LaunchersNeedTheBombAndTheSlayerNeedsTheSteamPack)
		{
			Own("pressurebomb.launcher");
			Own("pressurebomb.launcher_triple");
			Own("steampack.slayer");
			Own("steampack");
			SpawnPlayer();
			Player().RefreshUpgrades();
			// Both launchers are owned, but without the bomb neither becomes a weapon.
			EXPECT_EQ(Attack().FindWeapon(InternString("pressurebomb.launcher")), nullptr);
			EXPECT_EQ(Attack().FindWeapon(InternString("pressurebomb.launcher_triple")), nullptr);
			ASSERT_NE(Attack().FindWeapon(InternString("steampack.slayer")), nullptr);
			// The slayer and the halved diesel use come together, as both the slayer upgrade and
			// the steam pack are owned.
			EXPECT_FLOAT_EQ(Player().dieselFactor, 0.5f);

			Own("pressurebomb");
			// Turns both conditions round in one refresh: the launchers now have their bomb, while
			// the slayer has lost its pack.
			Lose("steampack");
			Player().RefreshUpgrades();
			EXPECT_NE(Attack().FindWeapon(InternString("pressurebomb.launcher")), nullptr);
			EXPECT_NE(Attack().FindWeapon(InternString("pressurebomb.launcher_triple")), nullptr);
			EXPECT_TRUE(Weapon(Attack(), "pressurebomb.launcher").onGround);
			EXPECT_EQ(Attack().FindWeapon(InternString("steampack.slayer")), nullptr);
			EXPECT_FALSE(Player().hasSteamPack);
			// The factor must return to 1, otherwise the halved use would outlast the weapon it
			// belongs to.
			EXPECT_FLOAT_EQ(Player().dieselFactor, 1.0f);
		}

		TEST_F(PlayerToolsTest, TheDamagingLightStartsAtOnceAndTheFateIsCopied)
		{
			Own("lamp.damaging_light");
			Own("fate.resource_exploder");
			SpawnPlayer();
			// Spawning may have started attacks already, so the list is emptied to show that the
			// refresh itself starts the light, without any button.
			level.attack->attacks.clear();
			Player().RefreshUpgrades();
			EXPECT_EQ(Attacks(), std::vector<std::string>{"lamp.damaging_light"});
			EXPECT_TRUE(Player().HasResourceExploder());

			Lose("lamp.damaging_light");
			Player().RefreshUpgrades();
			// A refresh also removes the weapon of an upgrade that is no longer owned.
			EXPECT_EQ(Attack().FindWeapon(InternString("lamp.damaging_light")), nullptr);
		}

		TEST_F(PlayerToolsTest, TheLauncherWindupGlowStartsTransparent)
		{
			SpawnPlayer();
			// A minimal character holding just the particle list, attached to the component by
			// pointer.
			RigidCharacterComponent rigid;
			rigid.character = std::make_shared<RigidCharacter>();
			rigid.character->particles = {{"Particle_JackhammerWindup", Color4::White()},
				{"Particle_LauncherWindup", Color4{0.5f, 0.25f, 1.0f, 1.0f}}};
			Component().rigidCharacter = &rigid;
			Player().RefreshUpgrades();
			const Color4& windup = rigid.character->particles[1].colour;
			// The whole colour is replaced by white with an alpha of 0; the tint of 0.5, 0.25 and
			// 1 is not kept.
			EXPECT_EQ((std::vector<float>{windup.r, windup.g, windup.b, windup.a}), (std::vector<float>{1, 1, 1, 0}));
			// Only that glow: the jackhammer's keeps its colour.
			EXPECT_FLOAT_EQ(rigid.character->particles[0].colour.a, 1.0f);

			// A character without the glow, or none at all, is left alone.
			rigid.character->particles.clear();
			Player().RefreshUpgrades();
			// The component still has its rigid character here, but the character inside is null,
			// and the refresh has to cope with that.
			rigid.character.reset();
			Player().RefreshUpgrades();
			// The pointer refers to a local object, so it is cleared before that object goes out
			// of scope.
			Component().rigidCharacter = nullptr;
		}

		TEST_F(PlayerToolsTest, TheUpgradeEventRefreshesTheTools)
		{
			SpawnPlayer();
			EXPECT_EQ(Attack().FindWeapon(InternString("hook")), nullptr);
			Own("hook");
			// Fired by hand in place of a direct RefreshUpgrades call: the simulator has to be
			// connected to the event for the hook to appear.
			GameEvents::UpgradesChangedEvent.Fire();
			EXPECT_NE(Attack().FindWeapon(InternString("hook")), nullptr);
		}
	}
}
