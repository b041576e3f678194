/*
 * Drives a running game's system screen through its commands and checks what each one leaves
 * behind. A step selects a command by its text key, accepts it, waits for the expected popup or
 * state with Reach, answers it and then compares game state read by probes. The helpers in the
 * unnamed namespaces are mostly the conditions those waits and probes evaluate inside the game, so
 * they return null or empty when no game, screen or player is there. The stages return false as
 * soon as a step fails, while a wrong value usually only records a test failure and lets the stage
 * go on. Most stages expect to start either on the system screen or in play, and leave the player
 * in the same place for the next one.
 */
#include "SystemStages.h"

#include "CaveStages.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Engine/Popup.h"
#include "Common/Shared/InputArchive.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/DynamicButtonList.h"
#include "Common/UserInterface/Label.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Menus/Screens/SystemMenuScreen.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/World/Level/LevelState.h"
#include "LevelProbes.h"
#include "Menus/MenuLines.h"
#include "SaveStages.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"
#include "Support/ProgramScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>
#include <stdexcept>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Null while no game is being played, which is why callers check it before reading a level
		// or saved state. The pointer belongs to the game, so use it within the probe or condition
		// that asked for it.
		GameWorld* PlayedWorld()
		{
			Ingame* game = PlayingGame();
			return game != nullptr ? &game->GetGame()->GetWorld() : nullptr;
		}

		// Handed to SelectByKey as the list to search, so it is asked again whenever the list is
		// needed and gives null while the system screen is not shown. The result points into the
		// screen's own list and must not outlive the screen.
		const std::vector<std::shared_ptr<Button>>* Commands()
		{
			const SystemMenuScreen* screen = ShownSystemScreen();
			return screen != nullptr ? &screen->buttonList->buttons : nullptr;
		}

		// Finds the first button with that key, skipping empty entries. Null means either that the
		// screen is not shown or that it does not offer the command, and the self-destruct stage
		// waits on exactly that.
		std::shared_ptr<Button> Command(const std::string& textKey)
		{
			if (const std::vector<std::shared_ptr<Button>>* buttons = Commands())
				for (const std::shared_ptr<Button>& button : *buttons)
					if (button && button->textKey == textKey)
						return button;
			return nullptr;
		}

		// The question the game asks with that title, and its answer
		// selected when it opens (the popup lists its answers last first).
		bool Asked(const std::string& titleKey, std::size_t answers)
		{
			const BasicPopup* popup = AskedInTheGame();
			// The title is compared as displayed text, so the key is turned into its line first.
			// The exact answer count separates a question with two answers from a notice with one.
			return popup != nullptr && popup->title == LineOf(titleKey) && popup->buttonLabels.size() == answers;
		}
		std::string FocusedAnswer()
		{
			const BasicPopup* popup = AskedInTheGame();
			if (popup == nullptr || popup->focusIndex < 0 ||
				std::size_t(popup->focusIndex) >= popup->buttonLabels.size())
				return "";
			// Focus counts from the opposite end of the labels: with two labels, focus 0 reads
			// label 1 and focus 1 reads label 0. The range check above keeps this subtraction from
			// wrapping below zero.
			return popup->buttonLabels[popup->buttonLabels.size() - 1 - std::size_t(popup->focusIndex)];
		}

		// No popup open, answered or not.
		bool NoPopup()
		{
			for (const auto& popup : GetPopups())
				if (popup && !popup->closed)
					return false;
			return true;
		}

		// The system screen back after a question, with no question left.
		const Stage ScreenBack{"the system screen again", [] { return ShownSystemScreen() != nullptr && NoPopup(); },
			[](const Screenshot& shot) { return MiddleLit(shot, "the system screen"); }};

		bool PressTheCommand(ProgramDriver& d, const std::string& command)
		{
			// Returns once accept is pressed, without waiting for what the command opens. The
			// caller has to Reach that itself.
			return SelectByKey(d, "the system screen", command, Commands) && d.Press("menu_accept");
		}

		// The player standing still on the ground: where, and the same a few
		// updates later.
		std::optional<fpVector2> StandingAt()
		{
			LevelState* level = Level();
			const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
			// This only proves ground contact at one moment. Standing still is decided by AtRest,
			// which compares two such readings.
			if (player == nullptr || player->movement == nullptr || !player->movement->onGround)
				return std::nullopt;
			return PlayerMiddle();
		}

		// A talk running, and the player held (by a scene or the talk).
		std::pair<bool, bool> Held()
		{
			Ingame* game = PlayingGame();
			if (game == nullptr)
				return {false, true};
			SimulatorCollection& simulators = game->GetGame()->GetSimulators();
			return {simulators.GetConversationSimulator().IsConversationRunning(),
				simulators.IsPlayerFrozen() || simulators.GetPlayerSimulator().IsInputBlocked()};
		}

		// Takes two readings ten updates apart and accepts them when both are on the ground and
		// differ by less than 1 on each axis. It tries up to 30 times before failing the stage,
		// and writes `at` only on success.
		bool AtRest(ProgramDriver& d, const std::string& stage, fpVector2& at)
		{
			for (int look = 0; look < 30; ++look)
			{
				const std::optional<std::optional<fpVector2>> first = d.Probe<std::optional<fpVector2>>(StandingAt);
				// The outer optional is empty when the probe itself gave no answer, which ends the
				// stage. An empty inner one only means the player is not on the ground yet, so the
				// loop looks again.
				if (!first || !d.WaitUpdates(10))
					return false;
				const std::optional<std::optional<fpVector2>> second = d.Probe<std::optional<fpVector2>>(StandingAt);
				if (!second)
					return false;
				if (*first && *second && std::fabs((*first)->x - (*second)->x) < 1.0f &&
					std::fabs((*first)->y - (*second)->y) < 1.0f)
				{
					at = **second;
					return true;
				}
			}
			d.Fail(stage, "the player never stood still on the ground");
			return false;
		}
	}

	// Empty means there is no game state to read, which callers must keep apart from false, the
	// normal difficulty.
	std::optional<bool> PlayedEasyMode()
	{
		const GameWorld* world = PlayedWorld();
		if (world == nullptr || !world->persistent)
			return std::nullopt;
		return world->persistent->header.easyMode;
	}

	std::optional<std::int32_t> PlayedDeaths()
	{
		const GameWorld* world = PlayedWorld();
		if (world == nullptr || !world->persistent)
			return std::nullopt;
		return world->persistent->header.deaths;
	}

	namespace
	{
		// The current profile's save read with the game's own reader, then
		// what `read` takes of it; none when it does not open or parse.
		template<class T>
		std::optional<T> FromTheSave(const std::function<T(const Persistent&)>& read)
		{
			const SystemComponents* components = Notifications::GetSystemComponents();
			GameSession* session = components != nullptr ? components->gameSession : nullptr;
			std::shared_ptr<InputArchive> archive;
			// Reads the file of the session's current profile, so the result shows what reached
			// the disk and not what the running game holds.
			if (session == nullptr || !OpenSaveFile(session->GetFileName(session->GetCurrentProfile()), archive))
				return std::nullopt;
			try
			{
				// Parsed into a fresh local object, leaving the running game's state untouched.
				// `read` must return a value that does not refer into it, as it is gone on return.
				Persistent saved;
				saved.Read(*archive);
				return read(saved);
			}
			catch (const std::runtime_error& error)
			{
				// A file that does not parse fails the test here, since the empty result alone
				// would look the same as a missing save.
				ADD_FAILURE() << "the save does not parse: " << error.what();
				return std::nullopt;
			}
		}
	}

	std::optional<bool> SavedEasyMode()
	{
		return FromTheSave<bool>([](const Persistent& saved) { return saved.header.easyMode; });
	}

	std::optional<std::int32_t> SavedUpgradeTier(const std::string& upgrade)
	{
		return FromTheSave<std::int32_t>([&upgrade](const Persistent& saved) {
			// Tiers are looked up by interned name, so the plain string is interned first.
			return saved.upgrades.GetTierByName(InternString(upgrade.c_str()));
		});
	}

	// Asks the question twice: first cancelled, to show that the difficulty stays normal, then
	// answered with the other choice. It needs the system screen shown and a game still on normal,
	// and ends on the system screen with the game on easy.
	bool ChooseTheEasyDifficulty(ProgramDriver& d)
	{
		const Stage question{"the difficulty's question",
			[] { return Asked("popup_difficulty_title", 2); },
			[](const Screenshot& shot) { return MiddleLit(shot, "the difficulty's card"); }};
		if (!PressTheCommand(d, "menu_system_difficulty") || !d.Reach(question))
			return false;
		EXPECT_EQ(d.Probe<std::string>(FocusedAnswer).value_or("?"), "difficulty_normal")
			<< "the question opens on the game's difficulty";
		// Backed out of: the difficulty stays.
		if (!d.WaitUpdates(10) || !d.Press("menu_cancel") || !d.Reach(ScreenBack))
			return false;
		// value_or folds a failed probe and a missing game into one empty value. Empty is not
		// equal to false, so neither can pass for a kept difficulty.
		EXPECT_EQ(d.Probe<std::optional<bool>>(PlayedEasyMode).value_or(std::nullopt), false)
			<< "backing out keeps the difficulty";
		// The question opens on normal again, so one step right reaches the easy answer before
		// accepting.
		if (!PressTheCommand(d, "menu_system_difficulty") || !d.Reach(question) || !d.WaitUpdates(10) ||
			!d.Press("menu_right") || !d.Press("menu_accept") || !d.Reach(ScreenBack))
			return false;
		return d.Reach({"the game made easy", [] { return PlayedEasyMode() == true; }, nullptr});
	}

	// For a disabled command: it can be selected and shows its description, but accepting it must
	// open no popup and leave the player's health as it was.
	bool ACommandThatDoesNothing(ProgramDriver& d, const std::string& command)
	{
		if (!SelectByKey(d, "the system screen", command, Commands))
			return false;
		const Stage described{command + " described",
			[command] {
				// Both header and description have to carry this command's keys, so a text left
				// from the command selected before does not satisfy the wait.
				const SystemMenuScreen* screen = ShownSystemScreen();
				const std::shared_ptr<Button> button = Command(command);
				return screen != nullptr && button != nullptr && screen->descriptionLabel != nullptr &&
					screen->descHeaderLabel != nullptr && screen->descHeaderLabel->textKey == command &&
					screen->descriptionLabel->textKey == command + "_desc";
			},
			[](const Screenshot& shot) {
				return LitShare(shot, CanvasToWindow(ShownSystemScreen()->descriptionLabel->screenRect), 40,
					"the command's description");
			}};
		if (!d.Reach(described))
			return false;
		EXPECT_TRUE(d.Probe<bool>([command] {
						 const std::shared_ptr<Button> button = Command(command);
						 return button != nullptr && button->frozen && button->selected;
					 }).value_or(false))
			<< command << " is disabled and still selected";
		const std::optional<float> health = d.Probe<std::optional<float>>([]() -> std::optional<float> {
			Entity* player = ThePlayer();
			const HealthComponent* health = Of<HealthComponent>(player);
			return health != nullptr ? std::optional<float>(health->health) : std::nullopt;
		}).value_or(std::nullopt);
		// The 30 updates give a popup or a loss of health time to appear before the second look.
		if (!d.Press("menu_accept") || !d.WaitUpdates(30))
			return false;
		const std::optional<bool> unchanged = d.Probe<bool>([command, health] {
			Entity* player = ThePlayer();
			const HealthComponent* now = Of<HealthComponent>(player);
			// Health is compared exactly, and a missing first or second reading counts as changed.
			return ShownSystemScreen() != nullptr && NoPopup() && now != nullptr && health &&
				now->health == *health;
		});
		EXPECT_TRUE(unchanged.value_or(false)) << "pressing " << command << " asked nothing and changed nothing";
		// True once the second look was read, even if it showed a change. That change is recorded
		// as a test failure and does not stop the stages after it.
		return unchanged.has_value();
	}

	// Walks towards x and treats a scene or talk on the way as a normal end of the walk, then sees
	// it through. The player may therefore end well short of x.
	bool WalkThroughAnyScene(ProgramDriver& d, float x, const std::string& what)
	{
		const std::optional<std::optional<fpVector2>> start = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (!start || !*start)
		{
			d.Fail(what, "no player to walk");
			return false;
		}
		const bool right = (*start)->x < x;
		const std::string way = right ? "move_right" : "move_left";
		if (!d.HoldPad(way, true))
			return false;
		const bool there = d.Reach({what,
			[x, right] {
				const std::optional<fpVector2> at = PlayerMiddle();
				// The walk ends 40 short of the target, on the side it comes from: going right to
				// 500 it stops waiting past 460, going left to 100 it stops below 140.
				return Held().first || Held().second || (at && (right ? at->x > x - 40.0f : at->x < x + 40.0f));
			},
			nullptr});
		// The release stands first so that the direction is let go even when the walk never got
		// there. Otherwise the held input would carry into the next stage.
		return d.HoldPad(way, false) && there && ThroughTheLevelsScene(d);
	}

	// Plays through talks and holds until the player is free in three looks running, 20 updates
	// apart. A single free look is not enough, because a scene can let go briefly between two of
	// its parts.
	bool ThroughTheLevelsScene(ProgramDriver& d)
	{
		int quiet = 0;
		for (int look = 0; look < 200 && quiet < 3; ++look)
		{
			const std::optional<std::pair<bool, bool>> held = d.Probe<std::pair<bool, bool>>(Held);
			if (!held)
				return false;
			// Any hold starts the count over: free, free, held, free leaves it at 1, not 3. Accept
			// is pressed only while a talk runs, so a hold without one is simply waited out.
			quiet = held->first || held->second ? 0 : quiet + 1;
			if (held->first && !d.Press("menu_accept"))
				return false;
			if (!d.WaitUpdates(20))
				return false;
		}
		if (quiet < 3)
			d.Fail("the level's scene", "the player was never free to move");
		return quiet >= 3;
	}

	bool CloseTheGameMenus(ProgramDriver& d)
	{
		// Presses cancel once and waits. Asking for a playing game as well keeps a game that has
		// ended from passing for closed menus.
		return d.Press("menu_cancel") &&
			d.Reach({"the game menus closed", [] { return OpenGameMenus() == nullptr && PlayingGame() != nullptr; }, nullptr});
	}

	// Changes the level after its checkpoint by digging out the floor, then self-destructs and
	// expects the floor, the player's place and the level back, with one more death counted.
	bool SelfDestructBackToTheCheckpoint(ProgramDriver& d, const std::string& level)
	{
		// Without a snapshot there is nothing to go back to, so the wait comes before the digging.
		// Digging first could also put the hole into the checkpoint.
		if (!d.Reach({"the checkpoint of " + level,
				[level] {
					const GameWorld* world = PlayedWorld();
					return PlayingIn(level) && world != nullptr && world->checkpointSnapshot != nullptr;
				},
				nullptr}))
			return false;
		fpVector2 entered{0.0f, 0.0f};
		if (!AtRest(d, "standing where " + level + " was entered", entered))
			return false;
		// Tile and death count must be read before the dig, since afterwards the tile under the
		// feet is another one.
		const std::optional<std::optional<iVector2>> dug = d.Probe<std::optional<iVector2>>(TileUnderFeet);
		const std::optional<std::int32_t> deaths = d.Probe<std::optional<std::int32_t>>(PlayedDeaths).value_or(std::nullopt);
		if (!dug || !*dug || !deaths)
		{
			d.Fail("the floor to dig", "no tile under the player's feet or no game state");
			return false;
		}
		DigDown(d);
		// The result of DigDown is not used, so its failure is picked up here from the driver and
		// the test.
		if (d.Failed() || testing::Test::HasFatalFailure())
			return false;

		const std::string command = "menu_system_selfdestruct_checkpoint";
		const Stage offered{"the checkpoint's self-destruct", [command] { return Command(command) != nullptr; },
			[command](const Screenshot& shot) {
				return LitShare(shot, CanvasToWindow(Command(command)->screenRect), 8, "the checkpoint's self-destruct");
			}};
		if (!OpenTheSystemScreen(d) || !d.Reach(offered) || !PressTheCommand(d, command) ||
			!d.Reach({"the self-destruct's question", [] { return Asked("popup_selfdestruct_title", 2); },
				[](const Screenshot& shot) { return MiddleLit(shot, "the self-destruct's card"); }}) ||
			!d.WaitUpdates(10) || !d.Press("menu_accept"))
			return false;
		const Stage died{"the death popup of the checkpoint", [] { return Asked("popup_died_checkpoint_title", 1); },
			[](const Screenshot& shot) { return MiddleLit(shot, "the death popup"); }};
		if (!d.Reach(died) || !d.WaitUpdates(10) || !d.Press("menu_accept"))
			return false;
		// The level's name is the same before and after, so it proves nothing by itself. The dug
		// tile being solid again shows that the level was restored.
		const iVector2 tile = **dug;
		if (!d.Reach({level + " back as at the checkpoint",
				[level, tile] { return PlayingIn(level) && ThePlayer() != nullptr && SolidTile(tile) == true; }, nullptr}))
			return false;
		fpVector2 back{0.0f, 0.0f};
		if (!AtRest(d, "at rest after the checkpoint", back))
			return false;
		// Compared only once the player is at rest again. A difference below 30 on each axis is
		// accepted, as the player need not settle on the exact spot.
		EXPECT_LT(std::fabs(back.x - entered.x), 30.0f) << "the player back where " << level << " was entered";
		EXPECT_LT(std::fabs(back.y - entered.y), 30.0f) << "the player back where " << level << " was entered";
		// The death count is not rolled back with the level: a game with 4 deaths before must show
		// 5 now.
		EXPECT_EQ(d.Probe<std::optional<std::int32_t>>(PlayedDeaths).value_or(std::nullopt), *deaths + 1)
			<< "the death counted";
		return true;
	}

	namespace
	{
		// The town portal's command pressed, enabled and described.
		bool PressTheTownPortal(ProgramDriver& d)
		{
			// Leaves the outcome to the caller, since the same enabled command ends in a refusal
			// in one level and in a question in another.
			const std::string command = "menu_system_town_portal";
			if (!OpenTheSystemScreen(d) || !SelectByKey(d, "the system screen", command, Commands))
				return false;
			if (!d.Reach({command + " enabled and described",
					[command] {
						const SystemMenuScreen* screen = ShownSystemScreen();
						const std::shared_ptr<Button> button = Command(command);
						return screen != nullptr && button != nullptr && !button->frozen && button->selected &&
							screen->descHeaderLabel != nullptr && screen->descHeaderLabel->textKey == command;
					},
					[](const Screenshot& shot) {
						return LitShare(shot, CanvasToWindow(ShownSystemScreen()->descriptionLabel->screenRect), 40,
							"the town portal's description");
					}}))
				return false;
			return d.Press("menu_accept");
		}

		// Copies the name into a string, so the probe's result does not depend on the level still
		// being loaded. Empty when there is no game or level.
		std::string PlayedLevel()
		{
			const GameWorld* world = PlayedWorld();
			return world != nullptr && world->levelState.currentLevel != nullptr
				? std::string(world->levelState.currentLevel->name.c_str())
				: std::string();
		}
	}

	// Expects a notice with a single answer in place of the question, closes it and the menus, and
	// checks that the player has not left the level. It ends back in play.
	bool TheTownPortalRefused(ProgramDriver& d, const std::string& level)
	{
		if (!PressTheTownPortal(d))
			return false;
		const Stage refused{"the town portal refused in " + level,
			[] { return Asked("popup_town_portal_disabled_title", 1); },
			[](const Screenshot& shot) { return MiddleLit(shot, "the town portal's card"); }};
		if (!d.Reach(refused) || !d.WaitUpdates(10) || !d.Press("menu_accept") || !d.Reach(ScreenBack) ||
			!CloseTheGameMenus(d))
			return false;
		// Nothing else came of it: the player plays on where it was.
		if (!d.WaitUpdates(30))
			return false;
		const std::optional<bool> stayed = d.Probe<bool>([level] { return PlayingIn(level) && NoPopup(); });
		if (!stayed || !*stayed)
		{
			d.Fail("still in " + level + " after the town portal's card", "the level is " + d.Probe<std::string>(PlayedLevel).value_or("?"));
			return false;
		}
		std::cout << "the town portal refused in " << level << ", the player still there" << std::endl;
		return true;
	}

	bool TheTownPortalHome(ProgramDriver& d)
	{
		// The destination is read from the game's saved state, so the stage follows whatever
		// restart level the game has set.
		const std::optional<std::string> restart = d.Probe<std::string>([] {
			const GameWorld* world = PlayedWorld();
			return world != nullptr && world->persistent ? std::string(world->persistent->restartLevel.c_str()) : std::string();
		});
		if (!restart || restart->empty())
		{
			d.Fail("the town portal", "the game has no restart level");
			return false;
		}
		const std::string from = d.Probe<std::string>(PlayedLevel).value_or("");
		// Starting in the restart level would satisfy the last wait without any travel, so it
		// counts as a failure here.
		if (from == *restart)
		{
			d.Fail("the town portal", "the player is in the restart level " + *restart + " already");
			return false;
		}
		// The portal opens only under a player on the ground.
		if (!d.Reach({"standing in " + from, [] { return StandingAt().has_value(); }, nullptr}) ||
			!PressTheTownPortal(d) ||
			!d.Reach({"the town portal's question", [] { return Asked("popup_town_portal_title", 2); },
				[](const Screenshot& shot) { return MiddleLit(shot, "the town portal's question"); }}))
			return false;
		EXPECT_EQ(d.Probe<std::string>(FocusedAnswer).value_or("?"), "yes") << "the town portal's question opens on yes";
		if (!d.WaitUpdates(10) || !d.Press("menu_accept"))
			return false;
		// Being in the level is not enough: the player must exist there and the menus be closed,
		// so that the next stage can steer at once.
		if (!d.Reach({"home by the town portal in " + *restart,
				[level = *restart] { return PlayingIn(level) && ThePlayer() != nullptr && OpenGameMenus() == nullptr; },
				[](const Screenshot& shot) { return MiddleLit(shot, "the level"); }}))
			return false;
		std::cout << "home by the town portal from " << from << " to " << *restart << std::endl;
		return true;
	}
}
