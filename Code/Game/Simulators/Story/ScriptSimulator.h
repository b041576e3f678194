#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/World/Level/LevelState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace vek
{
	class DebugDraw;
	class ExperienceDefinition;
	class GameWorld;
	class ScriptNode;
	class ScriptNodeMoveTo;
	class ScriptNode_WithCallback;
	struct ScriptGraphState;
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
		// Gives the nodes of the graph just built what the level's stored state
		// kept of them (a reload, a later visit, a continued game), then links
		// them again to this build's entities, whose ids may differ from the
		// stored ones. A graph whose kinds are no longer the stored ones, or a
		// damaged record, leaves the graph as built, with a WARNING.
		void RestoreState(const ScriptGraphState& saved);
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
		// The foreground liquids that scripts made, by definition name, and the
		// node that moves each one now.
		std::map<std::string, EntityId> liquidRunning;
		std::map<std::string, ScriptNode_WithCallback*> liquidPending;
		// The share of a sale's value paid on top at level 1; each level above
		// adds the experience table's bonus per level.
		float sellBaseBonus = 0.0f;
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
		// The handlers of the player, progression and story kinds
		// (ScriptSimulatorPlayer.cpp). Unknown names are logged and still
		// answer true.
		bool HandleFreezePlayerInput(ScriptNode_WithCallback& node);
		bool HandleUnfreezePlayerInput(ScriptNode_WithCallback& node);
		bool HandleAwaitInputUnfrozen(ScriptNode_WithCallback& node);
		bool HandleSpecialInteractiveEvent(ScriptNode_WithCallback& node);
		bool HandleSellOres(ScriptNode_WithCallback& node);
		bool HandleGiveValuables(ScriptNode_WithCallback& node);
		bool HandleGiveUpgrade(ScriptNode_WithCallback& node);
		bool HandleSetUpgrade(ScriptNode_WithCallback& node);
		bool HandleGiveBlueprint(ScriptNode_WithCallback& node);
		bool HandlePayForPriceListItem(ScriptNode_WithCallback& node);
		bool HandleCollectorReward(ScriptNode_WithCallback& node);
		bool HandleSetHeldWeapon(ScriptNode_WithCallback& node);
		bool HandleAutoSteampack(ScriptNode_WithCallback& node);
		bool HandleStopAutoSteampack(ScriptNode_WithCallback& node);
		bool HandleAchievement(ScriptNode_WithCallback& node);
		bool HandleCheckQuestState(ScriptNode_WithCallback& node);
		bool HandleCheckObjectiveState(ScriptNode_WithCallback& node);
		bool HandleBeginQuest(ScriptNode_WithCallback& node);
		bool HandleCompleteQuest(ScriptNode_WithCallback& node);
		bool HandleProgressQuest(ScriptNode_WithCallback& node);
		bool HandleConversation(ScriptNode_WithCallback& node);
		bool HandleBuddyConversation(ScriptNode_WithCallback& node);
		bool HandleTutorialIndicator(ScriptNode_WithCallback& node);
		bool HandleToolTutorialIndicator(ScriptNode_WithCallback& node);
		bool HandleCheckpoint(ScriptNode_WithCallback& node);
		bool HandleReloadLevel(ScriptNode_WithCallback& node);
		bool HandleSetRestartLevel(ScriptNode_WithCallback& node);
		bool HandleDoor(ScriptNode_WithCallback& node);
		bool HandleEndGame(ScriptNode_WithCallback& node);
		// The experience level a sale is paid at: the table's level rules
		// from index 2, an empty table counting as level 1.
		static int32_t SellLevel(const ExperienceDefinition& experience, int32_t total);
		// The handlers of the camera, screen, sound and wisp kinds
		// (ScriptSimulatorScene.cpp).
		bool HandleCameraLimitToggle(ScriptNode_WithCallback& node);
		bool HandleCameraTarget(ScriptNode_WithCallback& node);
		bool HandleUnlockCamera(ScriptNode_WithCallback& node);
		bool HandleCameraFocus(ScriptNode_WithCallback& node);
		bool HandleFadeScreen(ScriptNode_WithCallback& node);
		bool HandleScreenFlash(ScriptNode_WithCallback& node);
		bool HandlePopupImage(ScriptNode_WithCallback& node);
		bool HandlePopupMessage(ScriptNode_WithCallback& node);
		bool HandleZevivavMessage(ScriptNode_WithCallback& node);
		bool HandleEnvironment(ScriptNode_WithCallback& node);
		bool HandleEarthquake(ScriptNode_WithCallback& node);
		bool HandleMusic(ScriptNode_WithCallback& node);
		bool HandleSound(ScriptNode_WithCallback& node);
		bool HandleForegroundLiquid(ScriptNode_WithCallback& node);
		bool HandleWispAppear(ScriptNode_WithCallback& node);
		bool HandleWispDisappear(ScriptNode_WithCallback& node);
		bool HandleWispFollow(ScriptNode_WithCallback& node);
		// The centre of a view of the current view's size that holds the
		// bounds: it moves only as far as they stick out, and centres bounds
		// larger than the view.
		fpVector2 TargetKeepingOnScreen(const fpRect& bounds) const;
		// The end of a walk, on arrival or when the budget ends it: the facing,
		// the walk speed back to normal, the player's input freeze as the walk
		// found it.
		void EndMoveTo(ScriptNodeMoveTo& node);

	protected:
		// The answer of a kind whose behaviour is not there yet: nothing happens.
		bool HandleNothing(ScriptNode_WithCallback& node);

	private:
		// The pop-up states' steps; true once the pop-up was closed.
		bool PopupStep(int32_t& state, bool waitForIdlePlayer, const std::function<void()>& open,
			const std::function<void()>& closed);
		void CreateNodes(const LayerSource& source, const fpVector2& offset);
		// With entitiesOnly the node connections, made already, are left alone
		// and unresolved ids are not logged again.
		void LinkNodes(const LayerSource& source, bool entitiesOnly = false);
		void AssignHandlers();
		// The freezing script holds the minimap's view still (one of the
		// level's freezes): the camera it moves for its scene would otherwise
		// take the map away from the player. Taken once however often the
		// script freezes, given back when it unfreezes or the simulator goes.
		void HoldMinimapView(bool hold);

		bool holdsMinimapView_ = false;
		// The nodes of the build by (placement, record id); empty outside it.
		HashMapRH<LevelState::NameIdKey, ScriptNode*, LevelState::NameIdKeyHash> nodeById{1.0f, 11};
	};
}
