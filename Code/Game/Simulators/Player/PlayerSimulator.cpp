// The player simulator's state, construction, spawn and the small queries the
// rest of the player code and other simulations ask.

#include "Game/Simulators/Player/PlayerSimulator.h"

#include "Common/Engine/Popup.h"
#include "Common/EntitySystem/Entity.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/State/Persistent.h"

#include <algorithm>

namespace vek
{
	using namespace PlayerNames;

	// The handlers connected here capture this object, so it must stay at its address for as long
	// as connections_ holds them. Without constants the three timers keep their initial values.
	PlayerSimulator::PlayerSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		if (const Constants* constants = Constants::Current)
		{
			needLightReminderTimer = constants->needLightReminder.cooldownShort;
			experienceMeterTimer = constants->experienceMeter.sequenceDelay;
			experienceTickCueTimer = constants->experienceMeter.tickCueDelay;
		}

		// The slot belongs to PlayerComponent, which is what makes the cast in the handler valid.
		ComponentTypeSlot& slot = world.levelState.entitySystem.GetSlot<PlayerComponent>();
		connections_.push_back(slot.added.Connect(
			[this](IEntityComponent& component) { OnPlayerComponentAdded(static_cast<PlayerComponent&>(component)); }));
		connections_.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { RefreshUpgrades(); }));
		connections_.push_back(world.storeEvent.Connect([this] { SaveHealth(); }));
		connections_.push_back(GameEvents::PlayerDiedEvent.Connect(
			[this](const GameEvents::PlayerCauseOfDeath& cause) { OnPlayerDied(cause); }));
		connections_.push_back(GameEvents::ConversationStartedEvent.Connect([this] { OnConversationChanged(); }));
		connections_.push_back(GameEvents::ConversationEndedEvent.Connect([this] { OnConversationChanged(); }));
	}

	PlayerSimulator::~PlayerSimulator()
	{
		// Dropped in the destructor's body, while the members that the handlers use still exist.
		connections_.clear();
	}

	PlayerComponent* PlayerSimulator::FindPlayer() const
	{
		return world.levelState.GetPlayerComponent();
	}

	// Needs world.persistent to be set, as it is dereferenced without a test. Code that can run
	// without a saved state, such as SaveHealth, asks first.
	Persistent& PlayerSimulator::State() const
	{
		return *world.persistent;
	}

	const PlayerUpgrades& PlayerSimulator::Upgrades() const
	{
		return world.persistent->upgrades;
	}

	// Health is a float, so anything below a tiny threshold counts as none. Without a player or
	// its health component the answer is false: unknown is not dead.
	bool PlayerSimulator::IsPlayerDead() const
	{
		const PlayerComponent* player = FindPlayer();
		return player && player->health && player->health->health < 0.00001f;
	}

	// Only queues the request with the level; nothing is played during the call.
	void PlayerSimulator::PlaySound(mapped_const_string_ref cue, const fpVector2& position)
	{
		LevelState::AudioRequest request;
		request.cue = cue;
		request.position = position;
		world.levelState.QueueAudioRequest(request);
	}

	// The bounds are relative to the entity's position: at x = 100 with bounds starting at -40 and
	// 80 wide, the centre is at x = 100.
	fpVector2 PlayerSimulator::BoundsCentre(const Entity& entity)
	{
		return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
			entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
	}

	void PlayerSimulator::SpawnPlayerAndBuddy()
	{
		LevelState& level = world.levelState;
		Persistent& state = State();
		// A saved position serves for one spawn only. It is written into the level's spawn point,
		// so the buddy created below appears there as well.
		if (state.useSavedPosition)
		{
			state.useSavedPosition = false;
			level.spawnPosition = state.savedPosition;
			level.spawnDirection = state.savedFacing;
		}
		const Constants* constants = Constants::Current;
		if (constants == nullptr)
			return;
		BirthSimulator& birth = collection.GetBirthSimulator();
		// Creation can yield no entity. The player and the buddy are tested separately, so one
		// failing does not keep the other from spawning.
		if (Entity* player = birth.CreateEntity(constants->playerEntityDefinitionId, level.spawnPosition, level.spawnDirection))
			birth.FinishSpawn(*player);
		if (Entity* buddy = birth.CreateEntity(constants->playerBuddyEntityDefinitionId, level.spawnPosition, level.spawnDirection))
		{
			// The buddy's id is taken before its components are announced, so
			// that whoever hears of them finds it already named.
			level.buddyId = buddy->id;
			// The id is looked up first so that the list does not hold it twice.
			if (std::find(level.alwaysUpdateIds.begin(), level.alwaysUpdateIds.end(), buddy->id) ==
				level.alwaysUpdateIds.end())
				level.alwaysUpdateIds.push_back(buddy->id);
			birth.FinishSpawn(*buddy);
		}
	}

	// Brings a new player component in line with the saved state. The player's id is stored first
	// because the health calls below address the player through it; without a saved state that is
	// all that happens.
	void PlayerSimulator::OnPlayerComponentAdded(PlayerComponent& component)
	{
		LevelState& level = world.levelState;
		level.playerId = component.GetEntityId();
		if (!world.persistent)
			return;
		RefreshUpgrades();

		Persistent& state = State();
		HealthSimulator& health = collection.GetHealthSimulator();
		const float maxHealth = GetMaxHealth();
		// Saved health is set and then capped, so a value stored under a higher maximum does not
		// exceed the present one. Zero or less, as saved from a dead player, means a start at full
		// health.
		if (state.health > 0.0f)
		{
			health.SetHealth(level.playerId, state.health);
			health.CapHealth(level.playerId, maxHealth);
		}
		else
			health.SetHealth(level.playerId, maxHealth);

		// A negative lamp or water value marks one that was never filled. Zero is a real, empty
		// value and is kept.
		if (state.lamp < 0.0f)
			state.lamp = GetLampCapacity();
		if (state.water < 0.0f)
			state.water = GetWaterCapacity();
		state.steam = 1.0f;

		// Comes after the saved values were restored, so the refills have the last word. A safe
		// zone refills the light and makes guts usable again; a level with a death sequence also
		// refills water and health.
		if (const LevelDefinition* current = level.currentLevel; current && (current->isSafeZone || current->deathSequence))
		{
			RefillLight();
			state.gutsUsed = false;
			if (current->deathSequence)
			{
				RefillWater();
				RefillHealth();
			}
		}

		SetHeldItem(Pickaxe());
		if (component.owner)
			lastPlayerPosition = component.owner->position;
	}

	// The counterpart of the restore in OnPlayerComponentAdded. With no player present the health
	// stored last is kept.
	void PlayerSimulator::SaveHealth()
	{
		const PlayerComponent* player = FindPlayer();
		if (player && player->health && world.persistent)
			State().health = player->health->health;
	}

	void PlayerSimulator::RefillAll()
	{
		RefillHealth();
		RefillLight();
		RefillWater();
		State().steam = 1.0f;
	}

	// Each item has its own animation input, "holding_" plus its name, as in "holding_pickaxe".
	// The old input must be cleared while player->holding still has the old name, and the tool
	// visual refreshed only after the new one is stored, since it reads that field.
	void PlayerSimulator::SetHeldItem(mapped_const_string_ref item)
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr)
			return;
		AnimationComponent* animation = player->GetSiblingComponent<AnimationComponent>();
		AnimationSimulator& animations = collection.GetAnimationSimulator();
		if (animation)
		{
			// The same item again sets its input once more without clearing it.
			if (player->holding != item && !player->holding.empty())
				animations.SetInput(InternString(("holding_" + player->holding.ToStdString()).c_str()), false, *animation);
			animations.SetInput(InternString(("holding_" + item.ToStdString()).c_str()), true, *animation);
		}
		player->holding = item;
		RefreshToolVisual();
	}

	void PlayerSimulator::RefreshToolVisual()
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->rigidCharacter == nullptr)
			return;
		const WeaponDefinition* weapon = player->attack ? player->attack->FindWeapon(player->holding) : nullptr;
		// The hook is kept as an entity id with 0 for none. An id can outlive its entity, so it
		// counts only if the entity is still found.
		const bool hookExists = player->playerMovement && player->playerMovement->hook != 0 &&
			world.levelState.entitySystem.GetComponent<Entity>(player->playerMovement->hook) != nullptr;
		collection.GetRigidCharacterSimulator().ShowTool(*player->rigidCharacter, player->holding, weapon, hookExists);
	}

	// The triple launcher counts only together with the basic one. Without the basic upgrade the
	// result is an empty name.
	mapped_const_string_ref PlayerSimulator::GetBombLauncherWeapon() const
	{
		const PlayerUpgrades& upgrades = Upgrades();
		if (!upgrades.HasUpgrade(BombLauncher()))
			return mapped_const_string_ref();
		return upgrades.HasUpgrade(BombLauncherTriple()) ? BombLauncherTriple() : BombLauncher();
	}

	// Centred over the player, 50 units above the top of its bounds; y grows downwards, hence the
	// subtraction. Without a player it is the world origin.
	fpVector2 PlayerSimulator::GetTextAnchor() const
	{
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr)
			return {0.0f, 0.0f};
		const Entity& entity = *player->owner;
		return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
			entity.position.y + entity.bounds.y - 50.0f};
	}

	// One reason is enough: a running sequence, input frozen by a script, an active camera target
	// or a message state of 2 or more.
	bool PlayerSimulator::IsInputBlocked() const
	{
		return HasRunningSequence(world.levelState.activeSequences) || collection.GetScriptSimulator().playerInputFrozen ||
			collection.GetCameraSimulator().IsTargetActive() || messageState >= 2;
	}

	bool PlayerSimulator::IsInterfaceBlocking() const
	{
		const MenuHandler& menus = world.menus;
		return (menus.activeMenu && menus.activeMenu->IsShown()) || world.hud.talkUI.HasVisiblePanel() ||
			!GetPopups().empty();
	}

	// Stricter than blocked input: being in the air or attacking also counts, and a missing player
	// or movement component is reported as busy, so callers need no test of their own.
	bool PlayerSimulator::IsPlayerBusy() const
	{
		if (IsInputBlocked() || IsInterfaceBlocking())
			return true;
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->movement == nullptr || !player->movement->onGround)
			return true;
		return player->attack && player->attack->IsAttacking();
	}

	// Sets the speed so that everything pending is claimed within claimTime: 300 points over 2
	// give 150 per unit of time. A claim time of 0 or less is replaced by 1, which avoids dividing
	// by zero. The base speed keeps the starting value apart from the current one.
	void PlayerSimulator::ResetClaimSpeed()
	{
		const float claimTime = Constants::Current ? Constants::Current->experienceMeter.claimTime : 0.0f;
		const float pending = world.persistent ? float(State().pendingExperience) : 0.0f;
		experienceClaimSpeed = pending / (claimTime > 0.0f ? claimTime : 1.0f);
		experienceBaseClaimSpeed = experienceClaimSpeed;
	}
}
