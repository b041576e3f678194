/*
 * Checks the callback-driven script nodes of the game library without a game behind them. Nodes
 * are placed in a small graph, fed true or false inputs and run for a wave, after which the tests
 * look at handler calls, connection values, stamps and debug colours. Later tests leave the graph
 * out: they create nodes by registered name, read parameters from a property map, and compare
 * saved bytes with fixed hex strings. Those strings pin field order and width, so changing what a
 * node writes breaks them. The last test damages a saved stream and expects loading to throw.
 */
#include "Game/Script/ScriptNodesGame.h"

#include "Code/Game/Script/ScriptNodeTestKit.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		class ScriptGameNodeBaseTest : public ::testing::Test
		{
		protected:
			template<class T>
			T& Add()
			{
				return AddTo<T>(graph);
			}

			// The reference is taken before the move and stays good afterwards, because only the
			// pointer changes hands and the node stays where it is on the heap. The graph owns it,
			// so the reference must not outlive the graph.
			template<class T>
			static T& AddTo(ScriptGraph& to)
			{
				auto node = std::make_unique<T>();
				T& added = *node;
				to.AddNode(std::move(node));
				return added;
			}

			// Counts the calls and answers what it is told.
			ScriptNode_WithCallback::Handler Counting(int& calls, bool answer)
			{
				// The counter is captured by reference and must outlive the handler; the answer is
				// copied, so it is fixed for the handler's life.
				return [&calls, answer](ScriptNode_WithCallback&) {
					++calls;
					return answer;
				};
			}

			void Run() { graph.Run(UpdateContext{0.1f, 0.0}); }
			// Uses at(), so a bad index, including a negative one turned into a huge size_t,
			// throws instead of reading out of bounds.
			const ScriptConnection& Connection(int32_t index) const { return graph.connections.at(std::size_t(index)); }

			ScriptGraph graph;
			LogCapture log;
		};

		TEST_F(ScriptGameNodeBaseTest, ActionsCallTheirHandlerOnlyForATrueInput)
		{
			struct Case
			{
				bool first;
				bool second;
				int calls;
				bool output;
			};
			// One true input out of two is enough, and two true inputs still give a single call.
			// With both false the handler is not asked, yet false is still expected on the
			// outputs.
			for (const Case c : {Case{false, false, 0, false}, Case{true, false, 1, true}, Case{true, true, 1, true}})
			{
				// A new graph per case keeps the stamps comparable: its only wave is the first,
				// which stamps 1.
				ScriptGraph wave;
				auto& first = AddTo<FeedNode>(wave);
				auto& second = AddTo<FeedNode>(wave);
				auto& action = AddTo<ScriptNodeInteract>(wave);
				auto& sink = AddTo<SinkNode>(wave);
				auto& other = AddTo<SinkNode>(wave);
				first.value = c.first;
				second.value = c.second;
				wave.AddRoot(first);
				wave.AddRoot(second);
				wave.AddConnection(first, action);
				wave.AddConnection(second, action);
				const int32_t out = wave.AddConnection(action, sink);
				const int32_t out2 = wave.AddConnection(action, other);
				int calls = 0;
				action.handler = Counting(calls, true);
				EXPECT_EQ(action.debugColor, ScriptNode_WithCallback::FalseColor);
				wave.Run(UpdateContext{0.1f, 0.0});
				EXPECT_EQ(calls, c.calls) << c.first << c.second;
				for (const int32_t connection : {out, out2})
				{
					EXPECT_EQ(wave.connections[std::size_t(connection)].value, c.output);
					// The stamp tells a false that was written in this wave from a connection
					// nobody wrote to.
					EXPECT_EQ(wave.connections[std::size_t(connection)].stamp, 1u);
				}
				// The sink is evaluated for a false input as well, so this count is 1 in all three
				// cases.
				EXPECT_EQ(sink.evaluations, 1);
				EXPECT_EQ(action.debugColor,
					c.output ? ScriptNode_WithCallback::TrueColor : ScriptNode_WithCallback::FalseColor);
			}
		}

		TEST_F(ScriptGameNodeBaseTest, SensorsCallTheirHandlerEveryWaveAndJoinTheRootsOnce)
		{
			auto& sensor = Add<ScriptNodeWhileActive>();
			auto& sink = Add<SinkNode>();
			const int32_t out = graph.AddConnection(sensor, sink);
			const PropertyMap none;
			// There is no AddRoot call here: reading the parameters is what makes the sensor a
			// root. Reading them a second time must not add its index again.
			sensor.ReadParameters(none);
			sensor.ReadParameters(none);
			EXPECT_EQ(graph.roots, (std::vector<int32_t>{sensor.index}));
			int calls = 0;
			bool answer = true;
			// Captures by reference so that the answer can be switched between the two waves
			// without replacing the handler.
			sensor.handler = [&](ScriptNode_WithCallback&) {
				++calls;
				return answer;
			};
			Run();
			EXPECT_TRUE(Connection(out).value);
			EXPECT_EQ(sensor.debugColor, ScriptNode_WithCallback::TrueColor);
			// The second wave has to overwrite the true left by the first, in the connection and
			// in the colour alike.
			answer = false;
			Run();
			EXPECT_FALSE(Connection(out).value);
			EXPECT_EQ(sensor.debugColor, ScriptNode_WithCallback::FalseColor);
			EXPECT_EQ(calls, 2);
			EXPECT_EQ(sink.evaluations, 2);
		}

		TEST_F(ScriptGameNodeBaseTest, TheColoursArePackedRedGreenBlueAlpha)
		{
			// Copies the colour out in memory order, so the test fixes the byte layout and not the
			// integer. On a little-endian machine red is the lowest byte: 200, 0, 0, 255 is
			// 0xFF0000C8.
			const auto bytes = [](uint32_t color) {
				unsigned char b[4];
				std::memcpy(b, &color, 4);
				return std::vector<int>{b[0], b[1], b[2], b[3]};
			};
			EXPECT_EQ(bytes(ScriptNode_WithCallback::FalseColor), (std::vector<int>{200, 0, 0, 255}));
			EXPECT_EQ(bytes(ScriptNode_WithCallback::TrueColor), (std::vector<int>{0, 200, 0, 255}));
		}

		TEST_F(ScriptGameNodeBaseTest, ANodeWithoutAHandlerAnswersFalseAndSaysSoOnce)
		{
			auto& sensor = Add<ScriptNodeOnHurt>();
			// Set by hand because the node is constructed directly; CreateScriptNode would have
			// filled it in. The log message is expected to contain it.
			sensor.typeName = "OnHurt";
			sensor.name = "watch";
			auto& sink = Add<SinkNode>();
			const int32_t out = graph.AddConnection(sensor, sink);
			sensor.ReadParameters(PropertyMap{});
			Run();
			Run();
			EXPECT_FALSE(Connection(out).value);
			// Stamp 2 shows that the second wave wrote its false too, although only the first
			// complaint was logged.
			EXPECT_EQ(Connection(out).stamp, 2u);
			// An ASSERT, since the next lines index the first entry and must not run on an empty
			// list.
			ASSERT_EQ(log.Problems().size(), 1u);
			EXPECT_NE(log.Problems()[0].find("ERROR"), std::string::npos);
			EXPECT_NE(log.Problems()[0].find("OnHurt"), std::string::npos);
		}

		// The names of the kinds this library holds, in the vocabulary's order.
		const char* const Kinds[] = {"WhileActive", "OnActivated", "OnNamedActivated", "OnDeactivated",
			"OnDestroyed", "OnHurt", "OnTileDestroyed", "Animation", "SetVelocity", "SetPosition", "MoveTo",
			"Interact", "ToggleEntity", "EnableEntity", "DestroyEntity", "ForceUpdate", "DamageTile", "OnEnter",
			"OnLeave", "SignalIn", "SignalOut", "Spawn", "EnableBehavior", "SetArmor", "SetGravity", "OnEnterLevel",
			"SetHeldWeapon", "SetCutsceneFreeze"};

		TEST(ScriptGameNodeRegistryTest, EveryKindIsMadeByNameAndTheFirstRegistrationStays)
		{
			RegisterGameScriptNodes();
			// Registering twice has to be harmless; the lookups below run after both calls.
			RegisterGameScriptNodes();
			for (const char* kind : Kinds)
			{
				std::unique_ptr<ScriptNode> node = CreateScriptNode(kind);
				ASSERT_NE(node, nullptr) << kind;
				EXPECT_EQ(node->typeName, kind);
				EXPECT_NE(dynamic_cast<ScriptNode_WithCallback*>(node.get()), nullptr) << kind;
			}
			// The name is taken, so the call returns false, and the cast below proves that the
			// earlier maker was kept rather than replaced by the OnLeave one.
			EXPECT_FALSE(RegisterScriptNode("OnEnter", &MakeScriptNode<ScriptNodeOnLeave>));
			const std::unique_ptr<ScriptNode> enter = CreateScriptNode("OnEnter");
			EXPECT_NE(dynamic_cast<ScriptNodeOnEnter*>(enter.get()), nullptr);
			// Names must match exactly: one extra letter or a different case yields null, not a
			// near match.
			EXPECT_EQ(CreateScriptNode("OnEnterr"), nullptr);
			EXPECT_EQ(CreateScriptNode("onenter"), nullptr);
		}

		TEST(ScriptGameNodeParameterTest, ParametersTakeTheirDefaultsAndAreClamped)
		{
			PropertyMap none;
			ScriptNodeMoveTo moveTo;
			// Values that differ from the defaults are set first, to show that reading an empty
			// map resets them, including the running state in moving.
			moveTo.timeBudget = 1.0f;
			moveTo.moving = true;
			moveTo.ReadParameters(none);
			EXPECT_EQ(moveTo.timeBudget, 10.0f);
			EXPECT_FALSE(moveTo.moving);
			EXPECT_EQ(moveTo.walkMultiplier, 1.0f);
			ScriptNodeSpawn spawn;
			spawn.ReadParameters(none);
			EXPECT_EQ(spawn.direction.x, 1.0f);
			ScriptNodeOnEnterLevel entry;
			entry.ReadParameters(none);
			EXPECT_TRUE(entry.ifEnteredNormally && entry.ifFastTraveled && entry.ifLoadedGame &&
				entry.ifLoadedCheckpoint && entry.ifRevived);

			// Coverage is limited to the range 0 to 1: -0.5 becomes 0, 0.25 passes unchanged and 3
			// becomes 1. The values are given as text, so conversion is covered too.
			for (const auto& [text, expected] : std::vector<std::pair<const char*, float>>{
					 {"-0.5", 0.0f}, {"0.25", 0.25f}, {"3", 1.0f}})
			{
				PropertyMap properties;
				properties.Set("DamageCoverage", Variant(std::string(text)));
				properties.Set("TileHardness", Variant(std::string("4")));
				ScriptNodeDamageTile damage;
				damage.ReadParameters(properties);
				EXPECT_EQ(damage.damageCoverage, expected) << text;
				EXPECT_EQ(damage.tileHardness, 4);
			}
		}

		TEST(ScriptGameNodeRecordTest, EveryKindWritesItsFieldsBehindVersionZero)
		{
			ScriptNodeOnHurt hurt;
			// Above 127 on purpose: entity ids take a variable number of bytes, seven bits at a
			// time with the low bits first, so 300 becomes ac 02.
			hurt.entity = 300;
			hurt.hitsSeen = 2;
			ScriptNodeOnNamedActivated named;
			named.found = true;
			named.entity = 5;
			named.entityName = InternString("lever");
			ScriptNodeOnTileDestroyed tile;
			tile.tileColumn = -1;
			tile.tileRow = 2;
			tile.fired = true;
			ScriptNodeOnEnter enter;
			enter.shapeArea = fpRect{1.0f, 2.0f, 0.5f, -2.0f};
			enter.triggerOnlyOnce = true;
			enter.inside = true;
			ScriptNodeOnLeave leave;
			leave.shapeArea = fpRect{1.0f, 0.0f, 0.0f, 0.0f};
			leave.inside = true;
			ScriptNodeOnEnterLevel entry;
			entry.ifRevived = false;
			ScriptNodeOnDestroyed destroyed;
			destroyed.entity = 7;
			destroyed.fired = true;
			ScriptNodeAnimation animation;
			animation.entity = 1;
			animation.value = false;
			ScriptNodeSetVelocity velocity;
			velocity.entity = 2;
			velocity.velocity = fpVector2{1.0f, -1.0f};
			ScriptNodeSetPosition position;
			position.entity = 3;
			position.hasTarget = true;
			position.target = fpVector2{2.0f, 0.0f};
			position.direction = fpVector2{0.0f, 1.0f};
			ScriptNodeMoveTo moveTo;
			moveTo.entity = 4;
			moveTo.start = fpVector2{1.0f, 0.0f};
			moveTo.target = fpVector2{2.0f, 0.0f};
			moveTo.walkMultiplier = 0.5f;
			moveTo.timeBudget = 1.0f;
			moveTo.moving = true;
			moveTo.savedPlayerFlag = true;
			ScriptNodeEnableEntity enable;
			enable.enable = false;
			// The smallest ids needing two bytes start at 128; 129 is written as 81 01.
			enable.entity = 129;
			ScriptNodeForceUpdate force;
			force.entity = 6;
			force.forceUpdate = false;
			ScriptNodeDamageTile damage;
			damage.shapeArea = fpRect{0.0f, 0.0f, 1.0f, 1.0f};
			damage.tileHardness = 3;
			damage.totalHits = -1;
			damage.damageCoverage = 0.5f;
			damage.silent = true;
			damage.hitsPerActivation = 9;
			damage.tiles.push_back(iVector2{1, 1});
			ScriptNodeEnableBehavior behavior;
			behavior.entity = 8;
			behavior.enable = true;
			ScriptNodeSetGravity gravity;
			gravity.entity = 9;
			gravity.gravity = 2.0f;
			ScriptNodeSetCutsceneFreeze freeze;
			freeze.entity = 10;
			freeze.frozen = true;

			struct Case
			{
				const ScriptNode* node;
				const char* record;
			};
			// Each string starts with the version byte 00. Integers and floats follow as four
			// little-endian bytes, so 1.0f reads 0000803f and -1 reads ffffffff, while a bool
			// takes one byte. For hurt, 00 is the version, ac02 entity 300 and 02000000 the two
			// hits. Order differs between kinds: enable writes its flag before the entity,
			// behavior after it. Fields set above but absent here are not saved, such as fired in
			// destroyed, inside in enter and leave, forceUpdate in force, and tiles in damage.
			const Case cases[] = {
				{&hurt, "00ac0202000000"},
				{&named, "000105"},
				{&tile, "00ffffffff0200000001"},
				{&enter, "000000803f000000400000003f000000c001"},
				{&leave, "000000803f000000000000000000000000"},
				{&entry, "00"},
				{&destroyed, "0007"},
				{&velocity, "00020000803f000080bf"},
				{&position, "000300010000004000000000000000000000803f"},
				{&moveTo, "00040000803f00000000000000400000000000000000000000000000003f0000803f01"},
				{&enable, "00008101"},
				{&force, "0006"},
				{&damage, "0000000000000000000000803f0000803f03000000ffffffff0000003f01"},
				{&behavior, "000801"},
				{&gravity, "000900000040"},
				{&freeze, "000a01"},
			};
			// The node is dereferenced inside typeid so that a failure names the concrete kind,
			// not ScriptNode.
			for (const Case& c : cases)
				EXPECT_EQ(RecordOf(*c.node), c.record) << typeid(*c.node).name();

			// Interned texts go in as pooled strings: read back, not pinned.
			ScriptNodeOnNamedActivated namedBack;
			SaveAndLoad(named, namedBack);
			EXPECT_TRUE(namedBack.found);
			EXPECT_EQ(namedBack.entity, 5u);
			// The name is not part of the record, so the loaded node knows the entity id and that
			// it was found, but not the text "lever".
			EXPECT_TRUE(namedBack.entityName.empty());
			animation.input = InternString("open");
			ScriptNodeAnimation animationBack;
			SaveAndLoad(animation, animationBack);
			EXPECT_EQ(animationBack.input, InternString("open"));
			EXPECT_FALSE(animationBack.value);
		}

		TEST(ScriptGameNodeRecordTest, WhatIsNotSavedKeepsItsStartValue)
		{
			ScriptNodeMoveTo moveTo;
			moveTo.moving = true;
			moveTo.savedPlayerFlag = true;
			ScriptNodeMoveTo moveToBack;
			SaveAndLoad(moveTo, moveToBack);
			// Of the two flags only moving is in the record; savedPlayerFlag falls back to its
			// initial false.
			EXPECT_TRUE(moveToBack.moving);
			EXPECT_FALSE(moveToBack.savedPlayerFlag);

			ScriptNodeDamageTile damage;
			damage.hitsPerActivation = 9;
			damage.tiles.push_back(iVector2{1, 1});
			ScriptNodeDamageTile damageBack;
			SaveAndLoad(damage, damageBack);
			// The hit count and the tile list are working data of an activation and are left out
			// of the record, so a loaded node starts with neither.
			EXPECT_EQ(damageBack.hitsPerActivation, 0);
			EXPECT_TRUE(damageBack.tiles.empty());

			// Kept as it stands: a node whose entity is gone fires once more.
			ScriptNodeOnDestroyed destroyed;
			destroyed.fired = true;
			ScriptNodeOnDestroyed destroyedBack;
			SaveAndLoad(destroyed, destroyedBack);
			EXPECT_FALSE(destroyedBack.fired);

			ScriptNodeOnEnter enter;
			enter.inside = true;
			ScriptNodeOnEnter enterBack;
			SaveAndLoad(enter, enterBack);
			EXPECT_FALSE(enterBack.inside);
		}

		TEST(ScriptGameNodeRecordTest, AStreamThatDoesNotFitIsRejected)
		{
			ScriptNodeEnableBehavior node;
			node.entity = 8;
			OutputArchive out;
			node.Save(out);
			OutputArchive base;
			node.WriteState(base);
			// Save puts the common node state first, so the size of that state alone is the offset
			// of the version byte.
			const uint32_t version = base.GetSize();
			// The enable flag is the last field written, hence the last byte of the stream.
			const uint32_t flag = out.GetSize() - 1;

			struct Case
			{
				uint32_t at;
				unsigned char byte;
				uint32_t size;
				const char* message;
			};
			// Three ways to fail: an unknown version 1, a bool byte that is neither 0 nor 1, and a
			// stream cut one byte short, which ends just before the flag.
			for (const Case c : {Case{version, 1, out.GetSize(), "Invalid version"},
					 Case{flag, 2, out.GetSize(), "Invalid bool value"},
					 Case{0, 'S', out.GetSize() - 1, "Unexpected end of stream"}})
			{
				// Every case damages its own copy, so one corruption cannot leak into the next.
				std::shared_ptr<unsigned char[]> bytes(new unsigned char[out.GetSize()]);
				std::memcpy(bytes.get(), out.GetData(), out.GetSize());
				bytes[c.at] = c.byte;
				InputArchive in(bytes, c.size);
				ScriptNodeEnableBehavior loaded;
				try
				{
					loaded.Load(in);
					// Reached only if Load accepted the bytes. An exception of another type is not
					// caught below and fails the test as well.
					ADD_FAILURE() << c.message;
				}
				catch (const InputArchive::CorruptData& error)
				{
					EXPECT_STREQ(error.what(), c.message);
				}
			}
		}
	}
}
