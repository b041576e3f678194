#pragma once

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <cstdint>
#include <functional>
#include <string>

// The ways through the demo world that the frame benchmarks take from a new
// game's hub, on the in-game screen, whichever frame the caller runs for a
// step: the game's fixed update alone, or the program's whole frame.
namespace vek::bench
{
	using Step = std::function<void()>;

	inline LevelState& LevelOf(const Ingame& game) { return game.GetGame()->GetWorld().levelState; }

	inline bool Playing(const Ingame& game)
	{
		return game.IsLoaded() && game.GetGame() && game.GetScreenState() == Ingame::Playing;
	}

	// Steps until the game plays; false after the number of steps.
	inline bool StepUntilPlaying(const Ingame& game, const Step& step, int32_t limit)
	{
		for (int32_t i = 0; i < limit && !Playing(game); ++i)
			step();
		return Playing(game);
	}

	// Through the door of the editor name, once the doors' cooldown after an
	// entry has passed; false when there is no such door or the next level
	// never loads.
	inline bool TakeDoor(Ingame& game, const std::string& name, const Step& step)
	{
		Entity* door = nullptr;
		const ComponentListHandle editors = LevelOf(game).entitySystem.GetAll<EditorComponent>();
		for (const ComponentList::Entry& entry : *editors)
			if (entry.Get<EditorComponent>().name == name)
				door = entry.Get<EditorComponent>().owner;
		if (!door)
			return false;
		while (game.GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
			step();
		const int32_t loads = game.GetLoadCount();
		game.GetGame()->GetSimulators().GetInteractableSimulator().ActivateById(door->id);
		for (int i = 0; i < 600; ++i)
		{
			step();
			if (game.GetLoadCount() > loads && Playing(game))
				return true;
		}
		return false;
	}

	// Puts the player where the physics will have it next step.
	inline bool PlacePlayer(Ingame& game, fpVector2 at)
	{
		PlayerComponent* player = LevelOf(game).GetPlayerComponent();
		if (!player || !player->physics || !player->physics->physicalObject)
			return false;
		player->physics->physicalObject->SetPosition(at);
		return true;
	}

	// The phase of the level's Sentinel's script, -1 without one.
	inline int32_t SentinelPhase(const Ingame& game)
	{
		const ComponentListHandle bosses = LevelOf(game).entitySystem.GetAll<BossSentinelComponent>();
		if (bosses->Size() != 1)
			return -1;
		return (*bosses->begin()).Get<BossSentinelComponent>().script.phaseIndex;
	}

	// Whether the Sentinel stands within the camera's visible rectangle.
	inline bool SentinelInView(const Ingame& game)
	{
		const ComponentListHandle bosses = LevelOf(game).entitySystem.GetAll<BossSentinelComponent>();
		if (bosses->Size() != 1)
			return false;
		const fpVector2 at = (*bosses->begin()).Get<BossSentinelComponent>().owner->position;
		const LevelState::CameraView& view = LevelOf(game).cameraViews.currentView;
		return at.x >= view.origin.x && at.x <= view.origin.x + view.size.x && at.y >= view.origin.y &&
			at.y <= view.origin.y + view.size.y;
	}

	// The player stands whatever the Sentinel throws, and the lamp stays lit
	// (the step caps it at its capacity): the frame measured is the fight's
	// and the level's, not the end of either. After every measured frame.
	inline void KeepPlaying(Ingame& game)
	{
		if (PlayerComponent* player = LevelOf(game).GetPlayerComponent(); player && player->health)
			player->health->health = player->health->definition->health;
		game.GetPersistent()->lamp = 1.0e6f;
	}

	// The busiest level, the Sentinel's arena, from the hub, its fight
	// started: the arena's script starts it when the player steps into the
	// middle, the Sentinel then within the view. "" or what went wrong.
	inline std::string EnterArenaFight(Ingame& game, const Step& step)
	{
		// The arena's door stays shut for a new game until the main quest
		// reaches the Sentinel: the quest is moved on as far as that.
		game.GetGame()->GetSimulators().GetQuestSimulator().AdvanceQuest(
			InternString("quest_arena_open"), false, mapped_const_string_ref());
		if (!TakeDoor(game, "to_arena", step) || game.GetPersistent()->level.ToStdString() != "sentinel_arena")
			return "the arena did not load";
		for (int i = 0; i < 30; ++i)
			step();
		if (!PlacePlayer(game, {1080.0f, 960.0f}))
			return "no player in the arena";
		for (int i = 0; i < 60; ++i)
			step();
		if (SentinelPhase(game) < 2)
			return "the Sentinel's fight did not start";
		// Near enough for the camera to hold both.
		PlacePlayer(game, {1900.0f, 960.0f});
		for (int i = 0; i < 120; ++i)
			step();
		return SentinelInView(game) ? "" : "the Sentinel is not in view";
	}

	// Whether a live entity of the definition is in the level.
	inline bool AnyOf(const Ingame& game, const char* definition)
	{
		const ComponentListHandle all = LevelOf(game).entitySystem.GetAll<Entity>();
		for (const ComponentList::Entry& entry : *all)
		{
			const Entity& entity = entry.Get<Entity>();
			if (entity.definition && entity.definition->name.Equals(definition) && entity.removalCause == 0)
				return true;
		}
		return false;
	}

	// The busiest level, the chapel's crypt, from the hub, the player in the
	// nave among the acolytes, the bats and the two ghosts: the main quest
	// done, so that the chapel's quest has the crypt still to be drained and
	// its gallery will flood. "" or what went wrong.
	inline std::string EnterCrypt(Ingame& game, const Step& step)
	{
		game.GetGame()->GetSimulators().GetQuestSimulator().AdvanceQuest(
			InternString("quest_main"), false, mapped_const_string_ref());
		if (!TakeDoor(game, "to_chapel", step) || game.GetPersistent()->level.ToStdString() != "chapel_crypt")
			return "the crypt did not load";
		for (int i = 0; i < 30; ++i)
			step();
		return PlacePlayer(game, {1500.0f, 1300.0f}) ? "" : "no player in the crypt";
	}

	// Into the crypt's gallery, whose script lets the water in and raises
	// it to the flood's top, 480 units at 60 a second, with the drips
	// falling; returns once the flood rises. "" or what went wrong.
	inline std::string FloodTheGallery(Ingame& game, const Step& step)
	{
		if (!PlacePlayer(game, {3840.0f, 1260.0f}))
			return "no player in the crypt";
		LiquidSimulator& liquids = game.GetGame()->GetSimulators().GetLiquidSimulator();
		for (int i = 0; i < 120 && !(AnyOf(game, "crypt_flood_water") && liquids.IsAnyLiquidFlowing()); ++i)
			step();
		return liquids.IsAnyLiquidFlowing() ? "" : "the gallery did not flood";
	}

	// The waystation below the hub, through its stair door: its crystals
	// spread and its critters roam while it plays. "" or what went wrong.
	inline std::string EnterWaystation(Ingame& game, const Step& step)
	{
		if (!TakeDoor(game, "to_waystation", step) || game.GetPersistent()->level.ToStdString() != "waystation")
			return "the waystation did not load";
		for (int i = 0; i < 30; ++i)
			step();
		return "";
	}

	// The smallest level by tile count, the challenge cave of 12 by 14 tiles,
	// from the hub down through the ore cave. "" or what went wrong.
	inline std::string EnterSmallestLevel(Ingame& game, const Step& step)
	{
		if (!TakeDoor(game, "to_cave", step) || !TakeDoor(game, "to_trial", step) ||
			game.GetPersistent()->level.ToStdString() != "trial_cave")
			return "the challenge cave did not load";
		for (int i = 0; i < 30; ++i)
			step();
		return "";
	}
}
