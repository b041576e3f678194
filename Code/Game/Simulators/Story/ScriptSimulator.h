#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Game/World/Level/LevelState.h"

#include <cstdint>
#include <set>
#include <string>

namespace vek
{
	class DebugDraw;
	class GameWorld;
	class ScriptNode;
	class ScriptNodeMoveTo;
	class ScriptNode_WithCallback;
	class SimulatorCollection;
	struct UpdateContext;

	// Builds the level's script graph from the script entities of its placed
	// patches, gives every game node its handler, runs one wave per update and
	// keeps the little state that scripts impose on the rest of the game.
	// Built with the collection and the world, which it keeps. The calls that
	// the collection and the game make are virtual, so that tests can put
	// recording stand-ins in its place. Main thread only.
	class ScriptSimulator
	{
	public:
		// What a game node does in the world: it answers true or false, which
		// the node signals.
		using Handler = bool (ScriptSimulator::*)(ScriptNode_WithCallback& node);
		using DebugHandler = void (ScriptSimulator::*)(DebugDraw& draw, ScriptNode_WithCallback& node);

		// Orders the raised signal names by their characters.
		struct SignalOrder
		{
			bool operator()(const mapped_const_string_ref& a, const mapped_const_string_ref& b) const;
		};

		// Fills handlers with every game node kind's entry.
		ScriptSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~ScriptSimulator();
		ScriptSimulator(const ScriptSimulator&) = delete;
		ScriptSimulator& operator=(const ScriptSimulator&) = delete;

		// Runs the graph's wave, its debug pass while its switch is on, then
		// forgets the raised signals and the level entry.
		virtual void Update(const UpdateContext& time);
		// Builds the level's graph, replacing any graph the level state held:
		// at level start and after a snapshot restore, once the level's
		// entities exist. A level without script entities gets none.
		virtual void OnLevelStart();
		// Raises a named signal for the next wave.
		void Trigger(mapped_const_string_ref name);

		// Fires with a signal's name when a script sends it.
		Event<const mapped_const_string_ref&> signalEvent;
		// A script froze the player's input (a cutscene while set).
		bool playerInputFrozen = false;
		// The freezing script asked for no letterbox bars.
		bool letterboxingProhibited = false;
		// Stored by the freezing script, cleared when it unfreezes.
		bool allowPlayerDamage = false;
		bool hideBanners = false;
		// A special interactive event ran; holds the player frozen for as long
		// as the simulator lives.
		bool specialEvent = false;
		// A wisp node aimed at the player's buddy holds it; the player code
		// leaves the buddy alone meanwhile.
		bool buddyScripted = false;
		// The screen-fade request a script made last; -1 for none.
		int32_t fadeRequestId = -1;
		// Set until the end of the first update after creation.
		bool enteringLevel = true;

		// By node type name; bound into every game node of that kind.
		HashMapRH<std::string, Handler> handlers{1.0f, 127};
		HashMapRH<std::string, DebugHandler> debugHandlers;
		// The names raised since the last update.
		std::set<mapped_const_string_ref, SignalOrder> signals;

		SimulatorCollection& collection;
		GameWorld& world;

		// The handlers of the triggers and of the actions on single entities,
		// each under its kind's type name. A node of another class under the
		// name gets false. A missing entity or component does nothing and,
		// for the actions, still answers true.
		bool HandleWhileActive(ScriptNode_WithCallback& node);
		bool HandleOnActivated(ScriptNode_WithCallback& node);
		bool HandleOnNamedActivated(ScriptNode_WithCallback& node);
		bool HandleOnDeactivated(ScriptNode_WithCallback& node);
		bool HandleOnDestroyed(ScriptNode_WithCallback& node);
		bool HandleOnHurt(ScriptNode_WithCallback& node);
		bool HandleOnTileDestroyed(ScriptNode_WithCallback& node);
		bool HandleOnEnter(ScriptNode_WithCallback& node);
		bool HandleOnLeave(ScriptNode_WithCallback& node);
		bool HandleSignalIn(ScriptNode_WithCallback& node);
		bool HandleSignalOut(ScriptNode_WithCallback& node);
		bool HandleOnEnterLevel(ScriptNode_WithCallback& node);
		bool HandleInteract(ScriptNode_WithCallback& node);
		bool HandleToggleEntity(ScriptNode_WithCallback& node);
		bool HandleEnableEntity(ScriptNode_WithCallback& node);
		bool HandleDestroyEntity(ScriptNode_WithCallback& node);
		bool HandleForceUpdate(ScriptNode_WithCallback& node);
		bool HandleSetVelocity(ScriptNode_WithCallback& node);
		bool HandleSetPosition(ScriptNode_WithCallback& node);
		// One step of the walk; true when it is over. A walk whose node's time
		// budget is spent is over wherever the entity stands.
		bool HandleMoveTo(ScriptNode_WithCallback& node);
		bool HandleAnimation(ScriptNode_WithCallback& node);
		bool HandleDamageTile(ScriptNode_WithCallback& node);
		bool HandleSpawn(ScriptNode_WithCallback& node);
		bool HandleEnableBehavior(ScriptNode_WithCallback& node);
		bool HandleSetArmor(ScriptNode_WithCallback& node);
		bool HandleSetGravity(ScriptNode_WithCallback& node);
		bool HandleFade(ScriptNode_WithCallback& node);
		bool HandleSetCutsceneFreeze(ScriptNode_WithCallback& node);
		// The end of a walk, on arrival or when the budget ends it: the facing,
		// the walk speed back to normal, the player's input freeze as the walk
		// found it.
		void EndMoveTo(ScriptNodeMoveTo& node);

	protected:
		// The answer of a kind whose behaviour is not there yet: nothing happens.
		bool HandleNothing(ScriptNode_WithCallback& node);

	private:
		void CreateNodes(const LayerSource& source, const fpVector2& offset);
		void LinkNodes(const LayerSource& source);
		void AssignHandlers();

		// The nodes of the build by (placement, record id); empty outside it.
		HashMapRH<LevelState::NameIdKey, ScriptNode*, LevelState::NameIdKeyHash> nodeById{1.0f, 11};
	};
}
