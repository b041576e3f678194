#include "Game/Simulators/Story/ScriptSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Script/ScriptGraphState.h"
#include "Common/Script/ScriptNodeAlternate.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Script/ScriptNodesLogic.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Script/GameScriptNodeNames.h"
#include "Game/Script/ScriptNode_WithCallback.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/World/Patchset.h"
#include "Support/ArchiveBytes.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Stand-ins for two game kinds: a trigger that starts every wave and an
		// action that keeps the entities it was linked to.
		class TestTrigger : public ScriptNode_CallbackAlways
		{
		public:
			// Needs the graph pointer set before parameters are read, since the node makes itself
			// a root here.
			void ReadParameters(const PropertyMap&) override { graph->AddRoot(*this); }
		};

		class TestAction : public ScriptNode_CallbackOnAnyTrueInput
		{
		public:
			struct Link
			{
				EntityId entity;
				std::string contact;
				int32_t targetId;
			};
			void LinkEntity(Entity& entity, const ScriptEntityLink& link) override
			{
				// Keeps the id and its own copy of the contact name, so the list stays readable
				// after the build without holding on to the entity or the link.
				links.push_back({entity.id, std::string(link.sourceContact), link.targetId});
			}
			std::vector<Link> links;
		};

		constexpr const char* TriggerKind = "OnEnter";
		constexpr const char* ActionKind = "Sound";

		// A simulator whose handlers for the stand-ins note what they saw.
		class ProbeScriptSimulator : public ScriptSimulator
		{
		public:
			struct Call
			{
				std::string node;
				bool signalRaised;
				bool entering;
			};

			ProbeScriptSimulator(SimulatorCollection& collection, GameWorld& world)
				: ScriptSimulator(collection, world)
			{
				// Replaces the handler stored under that name. The cast to a base member pointer
				// is valid because the handlers are called on this very object, which is a
				// ProbeScriptSimulator.
				handlers[TriggerKind] = static_cast<Handler>(&ProbeScriptSimulator::Probe);
				handlers[ActionKind] = static_cast<Handler>(&ProbeScriptSimulator::Probe);
			}

			bool Probe(ScriptNode_WithCallback& node)
			{
				// Notes the signals and the entry flag while the wave runs; both are cleared by
				// the time Update returns, so a test could not read them later.
				calls.push_back({node.name, signals.count(InternString("bell")) != 0, enteringLevel});
				return true;
			}

			std::vector<Call> calls;
		};

		class ScriptSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			ScriptSimulatorTest()
			{
				RegisterFrameworkScriptNodes();
				RegisterScriptNode(TriggerKind, &MakeScriptNode<TestTrigger>);
				RegisterScriptNode(ActionKind, &MakeScriptNode<TestAction>);
				layer = std::make_shared<Patchset::Layer>();
				tileLayer = std::make_shared<TilemapLayer>();
				// An offset other than zero, and different on each axis, so that a node's area
				// shows whether the layer's own position was added.
				tileLayer->x = 1;
				tileLayer->y = 2;
				Level().level.layers.push_back(tileLayer);
			}

			Patchset::ScriptEntity& AddRecord(uint32_t id, const char* name, const char* kind,
				std::vector<Patchset::ScriptConnection> connections = {})
			{
				Patchset::ScriptEntity& record = layer->scriptEntities.emplace_back();
				record.id = id;
				record.name = name;
				record.definition = InternString(kind);
				record.area = fpRect{10.0f, 20.0f, 30.0f, 40.0f};
				record.connections = std::move(connections);
				return record;
			}

			// Places the patch layer under the name, (3, 4) tiles into the layer.
			void Place(const char* placement)
			{
				LevelDefinition::Patch& entry = entries_.emplace_back();
				entry.id = InternString(placement);
				LayerSource source;
				source.entry = &entry;
				// Placements share one layer, so placing it twice gives the same records, with the
				// same ids, under two names.
				source.layer = layer;
				source.position = iVector2{3, 4};
				tileLayer->sources.push_back(source);
			}

			ScriptGraph* Graph() { return Level().scriptGraph.get(); }
			ScriptNode& Node(std::size_t index) { return *Graph()->nodes.at(index); }

			std::shared_ptr<Patchset::Layer> layer;
			std::shared_ptr<TilemapLayer> tileLayer;
			test::LogCapture log;
			ProbeScriptSimulator scripts{Collection(), World()};

		private:
			// A deque because sources keep pointers to the entries: adding at its end leaves the
			// earlier entries where they are, which a vector would not promise.
			std::deque<LevelDefinition::Patch> entries_;
		};

		TEST_F(ScriptSimulatorTest, NodesAreMadeAtTheirPlacesWithTheirParameters)
		{
			AddRecord(1, "start", "Always").properties.Set("Trigger Count", Variant("2"));
			AddRecord(2, "gate", "And");
			Place("east");
			scripts.OnLevelStart();
			ASSERT_NE(Graph(), nullptr);
			ASSERT_EQ(Graph()->nodes.size(), 2u);
			// ((1 + 3) × 120, (2 + 4) × 120) added to the record's area.
			EXPECT_EQ(Node(0).area, (fpRect{490.0f, 740.0f, 30.0f, 40.0f}));
			EXPECT_EQ(Node(0).name, "start");
			EXPECT_EQ(Node(0).typeName, "Always");
			EXPECT_EQ(Node(1).index, 1);
			EXPECT_EQ(Graph()->roots, std::vector<int32_t>{0});
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST_F(ScriptSimulatorTest, EachPlacementOfAPatchGetsItsOwnNodes)
		{
			AddRecord(1, "start", TriggerKind, {{"", "", 2}});
			AddRecord(2, "ring", ActionKind);
			Place("east");
			Place("west");
			scripts.OnLevelStart();
			ASSERT_EQ(Graph()->nodes.size(), 4u);
			ASSERT_EQ(Graph()->connections.size(), 2u);
			// Id 2 appears once per placement, and each trigger is joined to the action of its
			// own: 0 to 1 and 2 to 3, never across.
			EXPECT_EQ(Graph()->connections[0].source, 0);
			EXPECT_EQ(Graph()->connections[0].target, 1);
			EXPECT_EQ(Graph()->connections[1].source, 2);
			EXPECT_EQ(Graph()->connections[1].target, 3);
			std::string failure;
			EXPECT_TRUE(Graph()->CheckConsistency(&failure)) << failure;

			scripts.Update(Step(0.25f));
			ASSERT_EQ(scripts.calls.size(), 4u);
		}

		TEST_F(ScriptSimulatorTest, ConnectionsToEntitiesLinkThemOrAreReported)
		{
			const EntityId player = Spawn({}).id;
			const EntityId buddy = Spawn({}).id;
			const EntityId placed = Spawn({}).id;
			Level().playerId = player;
			Level().buddyId = buddy;
			// An ordinary target id is looked up together with the name of the placement, here
			// ("east", 7). Ids 0 and 8 have no entry and are reported below.
			Level().patchEntityIds[LevelState::NameIdKey{InternString("east"), 7}] = placed;
			AddRecord(1, "mover", ActionKind,
				{{"entity", "", Patchset::PlayerTargetId}, {"target", "", Patchset::BuddyTargetId}, {"at", "", 7},
					{"lost", "", 0}, {"gone", "", 8}});
			Place("east");
			scripts.OnLevelStart();

			const auto& links = static_cast<TestAction&>(Node(0)).links;
			ASSERT_EQ(links.size(), 3u);
			EXPECT_EQ(links[0].entity, player);
			EXPECT_EQ(links[0].contact, "entity");
			EXPECT_EQ(links[1].entity, buddy);
			EXPECT_EQ(links[1].targetId, Patchset::BuddyTargetId);
			EXPECT_EQ(links[2].entity, placed);
			EXPECT_EQ(log.Lines(), (std::vector<std::string>{"INFO: Invalid script connection id: 0, from script: mover\n",
									   "INFO: Invalid script connection id: 8, from script: mover\n"}));
			// Links to entities are handed to the node and do not count as connections between
			// nodes.
			EXPECT_TRUE(Graph()->connections.empty());
		}

		// The level is built again before its stored script state returns, and
		// its entities may have other ids than when it was stored: the nodes
		// take their state back and then the entities of this build.
		TEST_F(ScriptSimulatorTest, StoredStateReturnsIntoTheRebuiltGraphLinkedToThisBuildsEntities)
		{
			RegisterScriptNode("WhileActive", &MakeScriptNode<ScriptNodeWhileActive>);
			RegisterScriptNode("OnNamedActivated", &MakeScriptNode<ScriptNodeOnNamedActivated>);
			AddRecord(1, "lever", "WhileActive", {{"entity", "", 7}});
			AddRecord(2, "mystery", "NoSuchKindOfNode");
			AddRecord(3, "named", "OnNamedActivated");
			AddRecord(4, "once", "Once");
			Place("east");
			const LevelState::NameIdKey key{InternString("east"), 7};
			const EntityId first = Spawn({}).id;
			Level().patchEntityIds[key] = first;
			scripts.OnLevelStart();
			// The unknown kind makes no node, so the later records move up: "named" is node 1 and
			// "once" is node 2.
			ASSERT_EQ(Graph()->nodes.size(), 3u);
			ASSERT_EQ(static_cast<ScriptNodeWhileActive&>(Node(0)).entity, first);
			auto& named = static_cast<ScriptNodeOnNamedActivated&>(Node(1));
			// Set by hand as if the lookup had already succeeded, so that the restore has a stale
			// entity to get rid of.
			named.found = true;
			named.entity = first;
			static_cast<ScriptNodeOnce&>(Node(2)).fired = true;
			OutputArchive out;
			WriteScriptGraphState(Graph(), out);
			const test::Bytes stored = test::BytesOf(out);

			const EntityId second = Spawn({}).id;
			ASSERT_NE(second, first);
			Level().patchEntityIds[key] = second;
			scripts.OnLevelStart();
			// Both builds report the unknown kind. Clearing here leaves only what the restore
			// itself logs, which must be nothing.
			log.Sink().Clear();
			InputArchive in = test::ArchiveOf(stored);
			scripts.RestoreState(ReadScriptGraphState(in));
			EXPECT_TRUE(static_cast<ScriptNodeOnce&>(Node(2)).fired);
			// The stored state held the first id. Getting the second shows that the entities are
			// linked again after the stored values are read.
			EXPECT_EQ(static_cast<ScriptNodeWhileActive&>(Node(0)).entity, second);
			EXPECT_FALSE(static_cast<ScriptNodeOnNamedActivated&>(Node(1)).found) << "looked up again";
			EXPECT_EQ(Graph()->connections.size(), 0u);
			EXPECT_TRUE(log.Lines().empty());

			// A script that changed since starts as built.
			AddRecord(5, "gate", "And");
			// The new record makes four nodes where the stored state has three, so the state is
			// turned down as a whole and "once" stays unfired.
			scripts.OnLevelStart();
			log.Sink().Clear();
			InputArchive again = test::ArchiveOf(stored);
			scripts.RestoreState(ReadScriptGraphState(again));
			EXPECT_FALSE(static_cast<ScriptNodeOnce&>(Node(2)).fired);
			EXPECT_EQ(log.Lines(), std::vector<std::string>{
									   "INFO: The level's script changed since its state was stored; it starts afresh\n"});
		}

		TEST_F(ScriptSimulatorTest, AlternateContactsFillTheirPorts)
		{
			AddRecord(1, "switch", "Alternate",
				{{"out2", "", 2}, {"out5", "", 2}, {"output2", "", 2}, {"out4", "", 2}, {"Out1", "", 2}});
			AddRecord(2, "gate", "Or");
			Place("east");
			scripts.OnLevelStart();
			const auto& alternate = static_cast<ScriptNodeAlternate&>(Node(0));
			// All five connections count as outputs, but only an exact name fills a port: "out2"
			// puts connection 0 in ports[1] and "out4" puts connection 3 in ports[3]. "output2"
			// and "Out1" match none, and "out5" goes to none of these four.
			EXPECT_EQ(alternate.outputs, (std::vector<int32_t>{0, 1, 2, 3, 4}));
			EXPECT_TRUE(alternate.ports[0].empty());
			EXPECT_EQ(alternate.ports[1], std::vector<int32_t>{0});
			EXPECT_TRUE(alternate.ports[2].empty());
			EXPECT_EQ(alternate.ports[3], std::vector<int32_t>{3});
		}

		TEST_F(ScriptSimulatorTest, RecordOfNoKnownKindMakesNoNode)
		{
			AddRecord(1, "start", TriggerKind, {{"", "", 2}, {"", "", 3}});
			AddRecord(2, "mystery", "NoSuchKindOfNode", {{"", "", 3}});
			AddRecord(3, "ring", ActionKind);
			Place("east");
			scripts.OnLevelStart();
			ASSERT_EQ(Graph()->nodes.size(), 2u);
			EXPECT_EQ(Node(1).name, "ring");
			// Only the connection from start to ring is left. The one from start to the unknown
			// record is reported, while the one leaving that record goes with it without a
			// message.
			ASSERT_EQ(Graph()->connections.size(), 1u);
			EXPECT_EQ(log.Lines(),
				(std::vector<std::string>{"WARNING: Unknown script node type \"NoSuchKindOfNode\" for script node: mystery\n",
					"INFO: Invalid script connection id: 2, from script: start\n"}));
			scripts.Update(Step(0.25f));
			EXPECT_EQ(scripts.calls.size(), 2u);
		}

		TEST_F(ScriptSimulatorTest, GameKindsGetTheirHandlersAndFrameworkKindsNone)
		{
			ScriptSimulator plain(Collection(), World());
			for (const std::string_view name : GameScriptNodeNames)
				EXPECT_NE(plain.handlers.find(std::string(name)), plain.handlers.end()) << name;
			// With the loop above, this shows that the map holds exactly the listed names and no
			// others.
			EXPECT_EQ(plain.handlers.size(), GameScriptNodeNames.size());
			EXPECT_EQ(plain.handlers.find(std::string("And")), plain.handlers.end());

			AddRecord(1, "start", TriggerKind, {{"", "", 2}});
			AddRecord(2, "ring", ActionKind);
			Place("east");
			// The stand-in is not the kind's own class: its handler answers false.
			plain.OnLevelStart();
			auto& trigger = static_cast<ScriptNode_WithCallback&>(Node(0));
			ASSERT_TRUE(trigger.handler);
			EXPECT_FALSE(trigger.handler(trigger));
			plain.Update(Step(0.25f));
			// The false answer of the handler is what the trigger sends on, so the connection
			// carries no signal.
			EXPECT_FALSE(Graph()->connections[0].value);
		}

		TEST_F(ScriptSimulatorTest, WaveCarriesSignalsThroughFrameworkKinds)
		{
			AddRecord(1, "start", TriggerKind, {{"", "", 2}});
			AddRecord(2, "once", "Once", {{"", "", 3}});
			AddRecord(3, "ring", ActionKind);
			Place("east");
			scripts.OnLevelStart();
			for (int wave = 0; wave < 3; ++wave)
				scripts.Update(Step(0.25f));
			std::vector<std::string> names;
			for (const auto& call : scripts.calls)
				names.push_back(call.node);
			// Once lets the signal through in the first wave only, so "ring" appears a single
			// time. "once" itself is missing because framework kinds have no handler to note them.
			EXPECT_EQ(names, (std::vector<std::string>{"start", "ring", "start", "start"}));
		}

		TEST_F(ScriptSimulatorTest, SignalsLastOneUpdateAndTheEntryOnlyTheFirst)
		{
			AddRecord(1, "start", TriggerKind);
			Place("east");
			scripts.OnLevelStart();
			// Raised between the build and the first update, so that the first wave sees it and
			// the second does not.
			scripts.Trigger(InternString("bell"));
			scripts.Update(Step(0.25f));
			EXPECT_TRUE(scripts.signals.empty());
			scripts.Update(Step(0.25f));
			ASSERT_EQ(scripts.calls.size(), 2u);
			EXPECT_TRUE(scripts.calls[0].signalRaised);
			EXPECT_TRUE(scripts.calls[0].entering);
			EXPECT_FALSE(scripts.calls[1].signalRaised);
			EXPECT_FALSE(scripts.calls[1].entering);
		}

		TEST_F(ScriptSimulatorTest, LevelWithoutScriptEntitiesGetsNoGraph)
		{
			Place("east");
			scripts.OnLevelStart();
			EXPECT_EQ(Graph(), nullptr);
			scripts.Trigger(InternString("bell"));
			// Even without a graph to run, the update has to clear the signals and end the entry,
			// or both would linger.
			scripts.Update(Step(0.25f));
			EXPECT_TRUE(scripts.signals.empty());
			EXPECT_FALSE(scripts.enteringLevel);
		}

		TEST_F(ScriptSimulatorTest, BuildingAgainReplacesTheGraph)
		{
			AddRecord(1, "start", TriggerKind);
			Place("east");
			scripts.OnLevelStart();
			// The number is copied, not the pointer, because the second build replaces the graph.
			// A single node afterwards shows that the old ones were not kept alongside the new.
			const int32_t first = Graph()->id;
			scripts.OnLevelStart();
			EXPECT_NE(Graph()->id, first);
			EXPECT_EQ(Graph()->nodes.size(), 1u);
		}
	}
}
