// The player's controls of one step: movement requests, tools, interactions
// and the steam-pack request, and the lamp's aim that follows the controls.

#include "Common/EntitySystem/Entity.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <algorithm>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		constexpr const char* Interact = "interact";
		constexpr const char* Jump = "jump";

		// Must match the bit that ToolButtonBits gives the hook, since HandleInput tests this mask
		// against button sets filled from that table.
		constexpr uint32_t HookBit = 0x100000;

		// The input action of a tool, as its upgrade names it; empty when the
		// upgrade has no definition.
		const char* ToolAction(const mapped_const_string_ref& tool)
		{
			const UpgradeDefinition* upgrade = DefinitionTable<UpgradeDefinition>::Instance().Find(tool);
			return upgrade ? upgrade->useToolFixedButton.c_str() : "";
		}

		uint32_t BitOf(const mapped_const_string_ref& tool)
		{
			for (const auto& [name, bit] : ToolButtonBits())
				if (name == tool)
					return bit;
			// Zero makes the mask test in UseTool fail, so a tool without a bit simply reads as
			// not held.
			return 0;
		}

		// The hook projectile is out and not yet done.
		bool HookProjectileAlive(LevelState& level, const PlayerMovementComponent* player)
		{
			// Id 0 stands for no hook. A projectile on its way back counts as done, which lets a
			// fresh press fire again.
			if (player == nullptr || player->hook == 0)
				return false;
			const Entity* hook = level.entitySystem.GetComponent<Entity>(player->hook);
			const ProjectileComponent* projectile = hook ? hook->GetComponentIfPresent<ProjectileComponent>() : nullptr;
			return projectile && !projectile->returning;
		}
	}

	// Takes a button away for longer than this step: it is blocked now, and the list makes
	// ReleaseConsumedButtons block it in later steps until it is let go. An action is listed once,
	// however often it is consumed.
	void PlayerSimulator::Consume(UserInput& input, const std::string& action)
	{
		if (std::find(consumedButtons.begin(), consumedButtons.end(), action) == consumedButtons.end())
			consumedButtons.push_back(action);
		input.BlockAction(action);
	}

	// Has to run before the other readers of the step, or they would see a button that an earlier
	// step already used up.
	void PlayerSimulator::ReleaseConsumedButtons(UserInput& input)
	{
		// Walks backwards, so erasing an entry does not shift those still to be visited.
		for (std::size_t i = consumedButtons.size(); i-- > 0;)
			if (!InputHandler::IsActionDown(input, consumedButtons[i]))
				consumedButtons.erase(consumedButtons.begin() + std::ptrdiff_t(i));
		for (const std::string& action : consumedButtons)
			input.BlockAction(action);
	}

	void PlayerSimulator::ReadInteract(UserInput& input)
	{
		// Cleared before the early return, so a request from an earlier step does not survive.
		// When the player is busy or has no target, the press is left unconsumed.
		inputFlags &= ~uint32_t(InputInteract);
		if (IsPlayerBusy() || interactTarget == 0)
			return;
		const auto state = input.actions.find(std::string_view(Interact));
		if (state == input.actions.end() || (state->second.flags & ActionDigital) != 0)
		{
			if (InputHandler::ConsumeActionPressed(input, Interact))
				inputFlags |= InputInteract;
		}
		else
		{
			// An analogue trigger: it interacts once on crossing the hard
			// threshold and again only after it was let go.
			const bool down = InputHandler::IsActionDown(input, Interact);
			// Both readings are taken before the action is consumed on the next line, since
			// consuming comes with hiding it from later readers.
			const bool hard = InputHandler::IsVirtualButtonDown(input, Interact) > 0.0f;
			InputHandler::ConsumeActionDown(input, Interact);
			if (!down)
				interactHeldLatch = false;
			else if (!interactHeldLatch && hard)
			{
				interactHeldLatch = true;
				inputFlags |= InputInteract;
			}
		}
		if ((inputFlags & InputInteract) != 0)
			Consume(input, Interact);
	}

	// Directions and run follow the button's present state and are consumed. Jump is split into a
	// flag for the step of the press and one for the hold, and is left unconsumed here.
	void PlayerSimulator::ReadMovementFlags(UserInput& input)
	{
		struct Direction
		{
			const char* action;
			uint32_t bit;
		};
		static const Direction directions[] = {{"move_left", InputLeft}, {"move_right", InputRight},
			{"move_up", InputUp}, {"move_down", InputDown}, {"run", InputRun}};
		for (const Direction& direction : directions)
		{
			if (InputHandler::ConsumeActionDown(input, direction.action))
				inputFlags |= direction.bit;
			else
				inputFlags &= ~direction.bit;
		}

		const bool jumpPressed = InputHandler::WasActionPressed(input, Jump);
		if (jumpPressed)
			inputFlags |= InputJumpPressed;
		else
			inputFlags &= ~uint32_t(InputJumpPressed);
		// A jump that is down without a press in this step keeps the flag as it was. One held
		// since before an interface blocked the controls thus stays off, as HandleInput cleared
		// the flag, until it is pressed again.
		if (!InputHandler::IsActionDown(input, Jump))
			inputFlags &= ~uint32_t(InputJumpHeld);
		else if (jumpPressed)
			inputFlags |= InputJumpHeld;
	}

	void PlayerSimulator::ReadToolButtons(UserInput& input)
	{
		// Presses are collected afresh in each step, while the held bits carry over and are
		// changed one by one below.
		toolButtonsPressed = 0;
		for (const auto& [tool, bit] : ToolButtonBits())
		{
			const char* action = ToolAction(tool);
			if (*action == '\0')
			{
				// Without an action no release could be seen either, so a bit left from before
				// must be dropped here.
				toolButtonsHeld &= ~bit;
				continue;
			}
			const bool pressed = InputHandler::WasActionPressed(input, action);
			if (pressed)
				toolButtonsPressed |= bit;
			// Held counts only after a press seen here: a button pressed in a
			// menu and still held does not swing the tool.
			if (!InputHandler::IsActionDown(input, action))
				toolButtonsHeld &= ~bit;
			else if (pressed)
				toolButtonsHeld |= bit;
			InputHandler::ConsumeActionDown(input, action);
		}
	}

	// Only ever raises steampackInput; HandleInput lowers it beforehand in each step. A press in
	// the air asks for the pack at once, while a jump from the ground must be held up to the
	// activation threshold.
	void PlayerSimulator::UpdateSteamPackRequest(PlayerComponent& player)
	{
		PlayerMovementComponent* movement = player.playerMovement;
		if (movement == nullptr)
			return;
		if (!CanUseSteamPack())
		{
			movement->steampackHoldTime = 0.0f;
			return;
		}
		const bool jumpPressed = (inputFlags & InputJumpPressed) != 0;
		const bool jumpHeld = (inputFlags & InputJumpHeld) != 0;
		const bool onGround = player.movement && player.movement->onGround;
		// A new press makes the pack available again. Without it, a pack that has stopped during a
		// long hold would restart by itself.
		if (jumpPressed)
			movement->steampackStarted = false;
		if (jumpPressed && !onGround)
		{
			// The request needs an idle pack, no wall contact and an expired lock. The step ends
			// here in either case, so a refused press does not fall through to the hold logic.
			if (!movement->steampackActive && movement->wallSide == 0 && movement->steampackLock <= 0.0f)
				movement->steampackInput = true;
			return;
		}
		if (!jumpHeld)
		{
			movement->steampackHoldTime = 0.0f;
			return;
		}
		if (movement->steampackActive)
			movement->steampackInput = true;
		else if (!movement->steampackStarted)
		{
			// Without a definition the threshold is 0, so a held jump requests the pack straight
			// away.
			const float threshold = movement->definition ? movement->definition->steamPackTimeActivationThreshold : 0.0f;
			if (movement->steampackHoldTime >= threshold)
				movement->steampackInput = true;
		}
		else
			movement->steampackHoldTime = 0.0f;
	}

	// Tries the held tools in a fixed order: pickaxe, jackhammer, bomb. The first one held and
	// owned ends the search, and true is returned even if its attack was refused, so that a lower
	// tool does not slip in while the first one recovers.
	bool PlayerSimulator::UseTool(PlayerComponent& player)
	{
		AttackComponent* attack = player.attack;
		if (attack == nullptr)
			return false;
		AttackSimulator& attacks = collection.GetAttackSimulator();
		const auto held = [&](const mapped_const_string_ref& tool) {
			return (toolButtonsHeld & BitOf(tool)) != 0 && attack->HasWeapon(tool);
		};
		const auto leaveLadder = [&] {
			if (player.playerMovement)
				player.playerMovement->ladder = 0;
		};

		if (held(Pickaxe()))
		{
			if (attacks.StartAttack(*attack, Pickaxe(), 0))
				SetHeldItem(Pickaxe());
			return true;
		}
		if (held(Jackhammer()))
		{
			if (attacks.StartAttack(*attack, Jackhammer(), 0))
				SetHeldItem(Jackhammer());
			return true;
		}
		if (held(PressureBomb()))
		{
			// Held alone is not enough for a plain bomb, which takes a new press for each throw,
			// whereas pickaxe and jackhammer keep trying while held.
			const bool pressed = (toolButtonsPressed & BitOf(PressureBomb())) != 0;
			const mapped_const_string_ref launcher = GetBombLauncherWeapon();
			bool started = false;
			if (launcher.empty())
				started = pressed && attacks.StartAttack(*attack, PressureBomb(), 0);
			else
			{
				// A charging launcher keeps being fed while the button is held.
				const AttackComponent::WeaponInfo* info = attack->FindWeaponInfo(launcher);
				// An inactive launcher needs a press to begin; once active, holding suffices. The
				// condition stands first, so StartAttack is not called at all when it fails.
				started = (info == nullptr || info->active || pressed) && attacks.StartAttack(*attack, launcher, 0);
			}
			if (started)
			{
				// The ladder is released only after the attack has started; a refused throw leaves
				// the player on it.
				leaveLadder();
				SetHeldItem(PressureBomb());
			}
			return true;
		}
		return false;
	}

	void PlayerSimulator::ApplyControls(PlayerComponent& player)
	{
		MovementComponent* movement = player.movement;
		PlayerMovementComponent* playerMovement = player.playerMovement;
		if (movement == nullptr)
			return;

		// Keys are added to the movement already requested, while look is built from the keys
		// alone. With a moveInput.x of 1 and left held, direction.x becomes 0 but look.x is -1.
		// Opposite keys cancel out in both.
		iVector2 direction = movement->moveInput;
		const bool left = (inputFlags & InputLeft) != 0;
		const bool right = (inputFlags & InputRight) != 0;
		const bool up = (inputFlags & InputUp) != 0;
		const bool down = (inputFlags & InputDown) != 0;
		direction.x += (left ? -1 : 0) + (right ? 1 : 0);
		direction.y += (up ? -1 : 0) + (down ? 1 : 0);
		iVector2 look{(right ? 1 : 0) - (left ? 1 : 0), (down ? 1 : 0) - (up ? 1 : 0)};

		if ((inputFlags & InputRun) != 0 && (Upgrades().HasUpgrade(RunBoots()) || MovementSimulator::switches.noclip))
			movement->runInput = true;

		const bool hooked = playerMovement && collection.GetMovementSimulator().IsHookAttached(*playerMovement, 0);
		AttackComponent* attack = player.attack;
		// During an attack that cannot yet be followed by another, interacting, jumping and tools
		// are withheld, but walking and aiming below still take effect.
		if (attack == nullptr || !attack->IsAttacking() || attack->CanStartAttackNow())
		{
			// An interaction takes the whole step: no jump or tool is tried, and the cleared
			// directions keep the player from walking off while it begins.
			if (interactTarget != 0 && (inputFlags & InputInteract) != 0)
			{
				collection.GetInteractableSimulator().ActivateById(interactTarget);
				direction = {0, 0};
				look = {0, 0};
			}
			else
			{
				const bool jumpPressed = (inputFlags & InputJumpPressed) != 0;
				if (jumpPressed)
					movement->jumpInput = true;
				if ((inputFlags & InputJumpHeld) != 0 && playerMovement)
					playerMovement->jumpHeld = true;
				// A jump in the same step goes before a tool, and an attached hook rules tools out
				// altogether.
				if (!jumpPressed && !hooked)
					UseTool(player);
			}
		}
		movement->moveInput = direction;

		if (playerMovement && player.owner)
			playerMovement->UpdateFourWayDirection(direction, player.owner->direction);
		SetLightAim(direction);
		lookDirection = look;
	}

	void PlayerSimulator::UpdateLookAnimation(PlayerComponent& player, const iVector2& previousLook)
	{
		AnimationComponent* animation = player.GetSiblingComponent<AnimationComponent>();
		if (animation == nullptr)
			return;
		AnimationSimulator& animations = collection.GetAnimationSimulator();
		const bool blocked = IsInputBlocked();
		// The second condition lets a vertical look end even when input is blocked or a target has
		// come into reach. If the last look was up and the current one is level, both inputs are
		// set to false; otherwise the pose would stick.
		if ((!blocked && interactTarget == 0) || (previousLook.y != 0 && lookDirection.y == 0))
		{
			animations.SetInput(LookUp(), lookDirection.y < 0, *animation);
			animations.SetInput(LookDown(), lookDirection.y > 0, *animation);
		}

		animations.SetInput(HasJetpack(), hasSteamPack, *animation);
		PlayerMovementComponent* movement = player.playerMovement;
		const bool hooked = movement && collection.GetMovementSimulator().IsHookAttached(*movement, 0);
		animations.SetInput(HookshotAttached(), hooked, *animation);
		if (hooked)
		{
			bool grappled = false;
			if (movement->hook != 0 && player.owner)
				if (const Entity* hook = world.levelState.entitySystem.GetComponent<Entity>(movement->hook))
				{
					const fpVector2 centre = BoundsCentre(*player.owner);
					const float dx = hook->position.x - centre.x;
					const float dy = hook->position.y - centre.y;
					// Compares squares against a radius of 60 around the middle of the body. An
					// offset of 36, 48 gives 1296 + 2304 = 3600, which is exactly on the limit and
					// does not count yet.
					grappled = dx * dx + dy * dy < 60.0f * 60.0f;
				}
			animations.SetInput(HookshotGrappled(), grappled, *animation);
		}
	}

	// Runs the controls of one step in a fixed order: used-up buttons first, then reading, then
	// the limits of carrying, the hook and steam pack, and at last movement. Returns true when the
	// interface holds the input, in which case movement, look and the death skip are passed over.
	bool PlayerSimulator::HandleInput(UserInput& input)
	{
		ReleaseConsumedButtons(input);
		ReadInteract(input);
		ReadMovementFlags(input);
		ReadToolButtons(input);

		PlayerComponent* player = FindPlayer();
		if (player && player->carrying)
		{
			// A player who carries something can walk and interact; jump, run and tools are masked
			// out after reading, so their buttons are still consumed as usual.
			uint32_t keep = InputLeft | InputRight | InputInteract;
			if (MovementSimulator::switches.noclip)
				keep |= InputUp | InputDown;
			inputFlags &= keep;
			toolButtonsHeld = 0;
			toolButtonsPressed = 0;
			if (AnimationComponent* animation = player->GetSiblingComponent<AnimationComponent>();
				animation && !player->carryAnimationInput.empty())
				collection.GetAnimationSimulator().SetInput(player->carryAnimationInput, true, *animation);
			UpdateCarryAnimation();
		}

		// Must come before UpdateSteamPackRequest, which never clears the request itself. It also
		// happens when input is blocked, so that an old request does not keep going.
		if (player && player->playerMovement)
			player->playerMovement->steampackInput = false;
		const bool blocked = IsInputBlocked();
		if (player && !blocked)
		{
			// While the hook is out, holding the button keeps calling StartAttack; otherwise a new
			// press is needed, so a held button does not fire it again after its return.
			const uint32_t hookSet = HookProjectileAlive(world.levelState, player->playerMovement) ? toolButtonsHeld
																								: toolButtonsPressed;
			if ((hookSet & HookBit) != 0 && player->attack && player->attack->HasWeapon(Hook()))
				collection.GetAttackSimulator().StartAttack(*player->attack, Hook(), 0);
			UpdateSteamPackRequest(*player);
		}

		if (IsInterfaceBlocking())
		{
			// Forgetting the held bits means that a button still down when the interface closes
			// needs a new press to count.
			inputFlags = 0;
			toolButtonsHeld = 0;
			toolButtonsPressed = 0;
			return true;
		}

		// Saved before the reset, because UpdateLookAnimation needs the old value to notice that a
		// vertical look has ended. With blocked input ApplyControls is skipped and the look stays
		// zero.
		const iVector2 previousLook = lookDirection;
		lookDirection = {0, 0};
		if (player && !blocked)
			ApplyControls(*player);
		if (player)
		{
			if (player->playerMovement)
				player->playerMovement->controlDirection = lookDirection;
			UpdateLookAnimation(*player, previousLook);
		}
		// Stands outside the blocked test, so the banner can be shortened while the player's own
		// controls are off.
		HandleDeathSkipInput(input);

		if (inputFlags != 0 || toolButtonsHeld != 0 || toolButtonsPressed != 0)
			lazyDistance = 0.0f;
		return false;
	}

	// Without the directional light setting the aim stays at (1, 0). Otherwise it follows the
	// controls, diagonals included, and falls back on the facing when they are idle. The vector is
	// not normalised: right and up give (1, -1).
	void PlayerSimulator::SetLightAim(const iVector2& direction)
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr)
			return;
		if (Constants::Current == nullptr || !Constants::Current->directionalPlayerLight)
		{
			player->aimDirection = {1.0f, 0.0f};
			return;
		}
		if (direction.x != 0)
			player->aimDirection = {float(direction.x), float(direction.y)};
		else if (direction.y != 0)
			player->aimDirection = {0.0f, float(direction.y)};
		else
			player->aimDirection = {player->owner ? player->owner->direction.x : 1.0f, 0.0f};
	}

	bool PlayerSimulator::CanUseSteamPack() const
	{
		// The persistent state is tested first, since the steam level read further down comes from
		// it.
		if (!world.persistent || !Upgrades().HasUpgrade(SteamPack()))
			return false;
		const PlayerComponent* player = FindPlayer();
		const PlayerMovementComponent* movement = player ? player->playerMovement : nullptr;
		if (HookProjectileAlive(world.levelState, movement))
			return false;
		// Empty steam rules the pack out unless the feather fall upgrade is owned.
		if (State().steam <= 0.0f && !Upgrades().HasUpgrade(SteamPackFeatherFall()))
			return false;
		// A player without a movement component cannot be on a ladder, so the answer is yes.
		return movement == nullptr || movement->ladder == 0;
	}
}
