/*
 * Builds a level's script graph and drives it. OnLevelStart makes the nodes of all placed patches,
 * then links them to each other and to entities, then binds handlers by type name; Update runs the
 * graph and afterwards drops the signals that Trigger collected. RestoreState works on a graph
 * OnLevelStart has just built, loading the stored node state and linking the entities again. The
 * graph belongs to the level state, while its nodes call back into this simulator, so the
 * simulator must exist whenever the graph runs.
 */
#include "Game/Simulators/Story/ScriptSimulator.h"

#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Script/ScriptGraphState.h"
#include "Common/Script/ScriptNodeAlternate.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Script/GameScriptNodeNames.h"
#include "Game/Script/ScriptNode_WithCallback.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/World/Patchset.h"

#include <cstring>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;

		// The Alternate port of a source contact "out1" to "out4", or -1.
		int32_t AlternatePort(const std::string& contact)
		{
			// The size is tested first, which makes reading the fourth character valid. "out3"
			// gives '3' - '1' = 2, while "out5", "out" and "out10" give -1.
			if (contact.size() != 4 || contact.compare(0, 3, "out") != 0 || contact[3] < '1' || contact[3] > '4')
				return -1;
			return contact[3] - '1';
		}
	}

	bool ScriptSimulator::SignalOrder::operator()(
		const mapped_const_string_ref& a, const mapped_const_string_ref& b) const
	{
		// Compares characters, not addresses, and equal names are not less than each other, so the
		// set keeps one entry per name.
		return std::strcmp(a.c_str(), b.c_str()) < 0;
	}

	ScriptSimulator::ScriptSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Each known name first gets the handler that does nothing, and the table below then
		// replaces entries. In the reverse order the real handlers would be overwritten.
		for (const std::string_view name : GameScriptNodeNames)
			handlers[std::string(name)] = &ScriptSimulator::HandleNothing;
		const std::pair<const char*, Handler> triggersAndEntities[] = {
			{"WhileActive", &ScriptSimulator::HandleWhileActive},
			{"OnActivated", &ScriptSimulator::HandleOnActivated},
			{"OnNamedActivated", &ScriptSimulator::HandleOnNamedActivated},
			{"OnDeactivated", &ScriptSimulator::HandleOnDeactivated},
			{"OnDestroyed", &ScriptSimulator::HandleOnDestroyed},
			{"OnHurt", &ScriptSimulator::HandleOnHurt},
			{"OnTileDestroyed", &ScriptSimulator::HandleOnTileDestroyed},
			{"OnEnter", &ScriptSimulator::HandleOnEnter},
			{"OnLeave", &ScriptSimulator::HandleOnLeave},
			{"SignalIn", &ScriptSimulator::HandleSignalIn},
			{"SignalOut", &ScriptSimulator::HandleSignalOut},
			{"OnEnterLevel", &ScriptSimulator::HandleOnEnterLevel},
			{"Interact", &ScriptSimulator::HandleInteract},
			{"ToggleEntity", &ScriptSimulator::HandleToggleEntity},
			{"EnableEntity", &ScriptSimulator::HandleEnableEntity},
			{"DestroyEntity", &ScriptSimulator::HandleDestroyEntity},
			{"ForceUpdate", &ScriptSimulator::HandleForceUpdate},
			{"SetVelocity", &ScriptSimulator::HandleSetVelocity},
			{"SetPosition", &ScriptSimulator::HandleSetPosition},
			{"MoveTo", &ScriptSimulator::HandleMoveTo},
			{"Animation", &ScriptSimulator::HandleAnimation},
			{"DamageTile", &ScriptSimulator::HandleDamageTile},
			{"Spawn", &ScriptSimulator::HandleSpawn},
			{"EnableBehavior", &ScriptSimulator::HandleEnableBehavior},
			{"SetArmor", &ScriptSimulator::HandleSetArmor},
			{"SetGravity", &ScriptSimulator::HandleSetGravity},
			{"Fade", &ScriptSimulator::HandleFade},
			{"SetCutsceneFreeze", &ScriptSimulator::HandleSetCutsceneFreeze},
			{"FreezePlayerInput", &ScriptSimulator::HandleFreezePlayerInput},
			{"UnfreezePlayerInput", &ScriptSimulator::HandleUnfreezePlayerInput},
			{"AwaitInputUnfrozen", &ScriptSimulator::HandleAwaitInputUnfrozen},
			{"SpecialInteractiveEvent", &ScriptSimulator::HandleSpecialInteractiveEvent},
			{"SellOres", &ScriptSimulator::HandleSellOres},
			{"GiveValuables", &ScriptSimulator::HandleGiveValuables},
			{"GiveUpgrade", &ScriptSimulator::HandleGiveUpgrade},
			{"SetUpgrade", &ScriptSimulator::HandleSetUpgrade},
			{"GiveBlueprint", &ScriptSimulator::HandleGiveBlueprint},
			{"PayForPriceListItem", &ScriptSimulator::HandlePayForPriceListItem},
			{"CollectorReward", &ScriptSimulator::HandleCollectorReward},
			{"SetHeldWeapon", &ScriptSimulator::HandleSetHeldWeapon},
			{"AutoSteampack", &ScriptSimulator::HandleAutoSteampack},
			{"StopAutoSteampack", &ScriptSimulator::HandleStopAutoSteampack},
			{"Achievement", &ScriptSimulator::HandleAchievement},
			{"CheckQuestState", &ScriptSimulator::HandleCheckQuestState},
			{"CheckObjectiveState", &ScriptSimulator::HandleCheckObjectiveState},
			{"BeginQuest", &ScriptSimulator::HandleBeginQuest},
			{"CompleteQuest", &ScriptSimulator::HandleCompleteQuest},
			{"ProgressQuest", &ScriptSimulator::HandleProgressQuest},
			{"Conversation", &ScriptSimulator::HandleConversation},
			{"BuddyConversation", &ScriptSimulator::HandleBuddyConversation},
			{"TutorialIndicator", &ScriptSimulator::HandleTutorialIndicator},
			{"ToolTutorialIndicator", &ScriptSimulator::HandleToolTutorialIndicator},
			{"Checkpoint", &ScriptSimulator::HandleCheckpoint},
			{"ReloadLevel", &ScriptSimulator::HandleReloadLevel},
			{"SetRestartLevel", &ScriptSimulator::HandleSetRestartLevel},
			{"Door", &ScriptSimulator::HandleDoor},
			{"EndGame", &ScriptSimulator::HandleEndGame},
			{"CameraLimitToggle", &ScriptSimulator::HandleCameraLimitToggle},
			{"CameraTarget", &ScriptSimulator::HandleCameraTarget},
			{"UnlockCamera", &ScriptSimulator::HandleUnlockCamera},
			{"CameraFocus", &ScriptSimulator::HandleCameraFocus},
			{"FadeScreen", &ScriptSimulator::HandleFadeScreen},
			{"ScreenFlash", &ScriptSimulator::HandleScreenFlash},
			{"PopupImage", &ScriptSimulator::HandlePopupImage},
			{"PopupMessage", &ScriptSimulator::HandlePopupMessage},
			{"ZevivavMessage", &ScriptSimulator::HandleZevivavMessage},
			{"Environment", &ScriptSimulator::HandleEnvironment},
			{"Earthquake", &ScriptSimulator::HandleEarthquake},
			{"Music", &ScriptSimulator::HandleMusic},
			{"Sound", &ScriptSimulator::HandleSound},
			{"ForegroundLiquid", &ScriptSimulator::HandleForegroundLiquid},
			{"WispAppear", &ScriptSimulator::HandleWispAppear},
			{"WispDisappear", &ScriptSimulator::HandleWispDisappear},
			{"WispFollow", &ScriptSimulator::HandleWispFollow}};
		for (const auto& [name, handler] : triggersAndEntities)
			handlers[name] = handler;
	}

	ScriptSimulator::~ScriptSimulator() { HoldMinimapView(false); }

	void ScriptSimulator::HoldMinimapView(bool hold)
	{
		// Repeated calls with the same value change nothing, so this simulator adds at most one to
		// the shared count. Two freezes followed by one unfreeze take the count from 0 to 1 and
		// back to 0.
		if (hold == holdsMinimapView_)
			return;
		holdsMinimapView_ = hold;
		int32_t& count = world.levelState.freezeCount;
		if (hold)
			++count;
		else if (count > 0)
			--count;
	}

	bool ScriptSimulator::HandleNothing(ScriptNode_WithCallback& /*node*/)
	{
		return false;
	}

	void ScriptSimulator::Trigger(mapped_const_string_ref name)
	{
		// A name raised twice before an update is held once, so the wave cannot tell how often it
		// was raised.
		signals.insert(name);
	}

	void ScriptSimulator::Update(const UpdateContext& time)
	{
		if (ScriptGraph* graph = world.levelState.scriptGraph.get())
		{
			graph->Run(time);
			// The debug draw exists only while a game draws; nothing is asked
			// of it unless the switch is on.
			if (graph->debugSwitch)
				graph->DrawDebug(GetDebugDraw());
		}
		// Cleared after the run, so that the wave still sees both the signals and the level entry.
		// This happens without a graph too, or old signals would pile up until a level has one.
		signals.clear();
		enteringLevel = false;
	}

	void ScriptSimulator::OnLevelStart()
	{
		LevelState& level = world.levelState;
		// The old graph goes first, and with it the nodes that any leftover nodeById pointers
		// would refer to.
		level.scriptGraph.reset();
		nodeById.clear();
		for (const std::shared_ptr<TilemapLayer>& tileLayer : level.level.layers)
		{
			if (!tileLayer)
				continue;
			for (const LayerSource& source : tileLayer->sources)
			{
				// CreateNodes makes the graph on its first call, so skipping sources without
				// script entities is what leaves a level without scripts with no graph.
				if (!source.layer || !source.entry || source.layer->scriptEntities.empty())
					continue;
				// Layer and source positions are in tiles: layer x 10 and source x 3 give 13 * 120
				// = 1560, and a record at x 60 then lies at 1620 in the level.
				const fpVector2 offset{static_cast<float>(tileLayer->x + source.position.x) * TileSize,
					static_cast<float>(tileLayer->y + source.position.y) * TileSize};
				CreateNodes(source, offset);
			}
		}
		if (level.scriptGraph)
		{
			// Linking waits until all nodes exist, because a connection may name a node that is
			// created after its own.
			for (const std::shared_ptr<TilemapLayer>& tileLayer : level.level.layers)
			{
				if (!tileLayer)
					continue;
				for (const LayerSource& source : tileLayer->sources)
					if (source.layer && source.entry)
						LinkNodes(source);
			}
			AssignHandlers();
		}
		// The map holds plain pointers into the graph and serves only the build, so it is not kept
		// beyond it.
		nodeById.clear();
	}

	void ScriptSimulator::RestoreState(const ScriptGraphState& saved)
	{
		LevelState& level = world.levelState;
		ScriptGraph* graph = level.scriptGraph.get();
		if (!graph)
		{
			if (!saved.records.empty())
				VEK_LOG_INFO("The level's script has no nodes now; its stored state is dropped");
			return;
		}
		try
		{
			// A false answer keeps the graph from OnLevelStart, including the links made there, so
			// nothing needs to be built again.
			if (!LoadScriptGraphState(*graph, saved))
			{
				VEK_LOG_INFO("The level's script changed since its state was stored; it starts afresh");
				return;
			}
		}
		catch (const InputArchive::CorruptData& error)
		{
			VEK_LOG_WARNING("The level's stored script state is damaged (" << error.what() << "); it starts afresh");
			// The exception may come after some nodes have taken stored values, so the whole graph
			// is built anew instead of being used half loaded.
			OnLevelStart();
			return;
		}

		// The nodes were made in this order, unknown kinds left out.
		nodeById.clear();
		// Walks the nodes in step with the records. For records A, B, C with B of an unknown kind,
		// the nodes are A and C: B does not match node 1 and is passed over, then C matches it.
		// Changing the loop order here or in OnLevelStart would pair records with the wrong nodes.
		std::size_t next = 0;
		for (const std::shared_ptr<TilemapLayer>& tileLayer : level.level.layers)
		{
			if (!tileLayer)
				continue;
			for (const LayerSource& source : tileLayer->sources)
			{
				if (!source.layer || !source.entry)
					continue;
				for (const Patchset::ScriptEntity& record : source.layer->scriptEntities)
					if (next < graph->nodes.size() && graph->nodes[next]->typeName == record.definition.c_str())
						nodeById[LevelState::NameIdKey{source.entry->id, static_cast<int32_t>(record.id)}] =
							graph->nodes[next++].get();
			}
		}
		for (const std::shared_ptr<TilemapLayer>& tileLayer : level.level.layers)
		{
			if (!tileLayer)
				continue;
			for (const LayerSource& source : tileLayer->sources)
				if (source.layer && source.entry)
					LinkNodes(source, true);
		}
		nodeById.clear();
		// A named entity is looked up again: its stored id was this level's
		// last build's.
		for (const std::unique_ptr<ScriptNode>& node : graph->nodes)
			if (auto* named = dynamic_cast<ScriptNodeOnNamedActivated*>(node.get()))
				named->found = false;
	}

	void ScriptSimulator::CreateNodes(const LayerSource& source, const fpVector2& offset)
	{
		LevelState& level = world.levelState;
		if (!level.scriptGraph)
		{
			level.scriptGraph = std::make_unique<ScriptGraph>();
			// What the graph's nodes drew goes with the graph.
			level.scriptGraph->onDestroy = [](int32_t id) {
				// With no view debug draw in existence there is nothing to remove, and none is
				// asked for.
				if (CountViewDebugDraws() != 0)
					GetViewDebugDraw().RemoveOwner(id);
			};
		}
		ScriptGraph& graph = *level.scriptGraph;
		for (const Patchset::ScriptEntity& record : source.layer->scriptEntities)
		{
			std::unique_ptr<ScriptNode> made = CreateScriptNode(record.definition.c_str());
			if (!made)
			{
				// Its connections then resolve to nothing: no node answers its id.
				VEK_LOG_WARNING("Unknown script node type \"" << record.definition.c_str()
															  << "\" for script node: " << record.name);
				continue;
			}
			// The reference is taken before ownership moves to the graph. It stays valid, since
			// moving the unique_ptr does not move the node.
			ScriptNode& node = *made;
			graph.AddNode(std::move(made));
			// Record ids repeat when the same patch is placed more than once, so the placement id
			// is part of the key: record 7 of two placements is two nodes.
			nodeById[LevelState::NameIdKey{source.entry->id, static_cast<int32_t>(record.id)}] = &node;
			node.name = record.name;
			node.area = fpRect{record.area.x + offset.x, record.area.y + offset.y, record.area.width,
				record.area.height};
			node.ReadParameters(record.properties);
		}
	}

	void ScriptSimulator::LinkNodes(const LayerSource& source, bool entitiesOnly)
	{
		LevelState& level = world.levelState;
		ScriptGraph& graph = *level.scriptGraph;
		// Connections are resolved within one placement, so a script reaches the nodes and
		// entities of its own copy of the patch, apart from the player and the buddy.
		const mapped_const_string_ref placement = source.entry->id;
		for (const Patchset::ScriptEntity& record : source.layer->scriptEntities)
		{
			const auto found = nodeById.find(LevelState::NameIdKey{placement, static_cast<int32_t>(record.id)});
			if (found == nodeById.end())
				continue;
			ScriptNode& node = *found->second;
			for (const Patchset::ScriptConnection& connection : record.connections)
			{
				// Nodes are tried before entities; an id that belongs to a node of this placement
				// is not looked up as an entity.
				const auto target = nodeById.find(LevelState::NameIdKey{placement, connection.targetId});
				if (target != nodeById.end())
				{
					if (entitiesOnly)
						continue;
					// The connection is added for any contact name. An Alternate node also notes
					// its index under the port, "out2" going to port 1; with another contact name
					// the connection is in no port.
					const int32_t index = graph.AddConnection(node, *target->second);
					if (auto* alternate = dynamic_cast<ScriptNodeAlternate*>(&node))
						if (const int32_t port = AlternatePort(connection.sourceContact); port >= 0)
							alternate->ports[std::size_t(port)].push_back(index);
					continue;
				}
				// 0 means no entity. The player and the buddy have reserved target ids because
				// they are found through the level state, not through the placement.
				EntityId entityId = 0;
				if (connection.targetId == Patchset::PlayerTargetId)
					entityId = level.playerId;
				else if (connection.targetId == Patchset::BuddyTargetId)
					entityId = level.buddyId;
				else if (connection.targetId != 0)
					entityId = level.GetPatchEntityId(LevelState::NameIdKey{placement, connection.targetId});
				// A known id is not enough: the entity may no longer exist, which counts as
				// unresolved just like an id of 0.
				Entity* entity = entityId != 0 ? level.entitySystem.GetComponent<Entity>(entityId) : nullptr;
				if (!entity)
				{
					if (entitiesOnly)
						continue;
					VEK_LOG_INFO("Invalid script connection id: " << connection.targetId
																  << ", from script: " << record.name);
					continue;
				}
				// The contacts and the target id go along with the entity, so the node can tell
				// several links apart.
				node.LinkEntity(*entity,
					ScriptEntityLink{connection.sourceContact, connection.targetContact, connection.targetId});
			}
		}
	}

	void ScriptSimulator::AssignHandlers()
	{
		for (const std::unique_ptr<ScriptNode>& node : world.levelState.scriptGraph->nodes)
		{
			// Nodes of other classes have no callback to fill and are left as they are.
			auto* game = dynamic_cast<ScriptNode_WithCallback*>(node.get());
			if (!game)
				continue;
			if (const auto handler = handlers.find(node->typeName); handler != handlers.end())
			{
				// The member pointer is copied into the closure, so a later change to the handlers
				// map does not reach nodes already bound; they keep this handler until
				// AssignHandlers runs again.
				const Handler bound = handler->second;
				game->handler = [this, bound](ScriptNode_WithCallback& self) { return (this->*bound)(self); };
			}
			if (const auto debug = debugHandlers.find(node->typeName); debug != debugHandlers.end())
			{
				const DebugHandler bound = debug->second;
				game->debugHandler = [this, bound](DebugDraw& draw, ScriptNode_WithCallback& self) {
					(this->*bound)(draw, self);
				};
			}
		}
	}
}
