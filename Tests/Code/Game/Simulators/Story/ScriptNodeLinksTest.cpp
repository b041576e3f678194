/*
 * Checks what a script node takes from an entity linked to it: the entity's id, a rectangle, a
 * point or a tile cell, depending on the node kind, the contact name and whether the entity has a
 * shape. Most tests call LinkEntity directly and compare the node's fields; where parameters are
 * read as well, that happens before linking, so the link has the last word. Others go on to Run
 * the node, reload it from an archive or place it in a small graph, to show that the stored values
 * lead to the right signal.
 */
#include "Code/Game/Simulators/Story/ScriptHandlerFixture.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Variant.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek::test
{
	namespace
	{
		class ScriptNodeLinkTest : public ScriptHandlerFixture
		{
		protected:
			// An entity at the position, with a rectangle shape of that size or
			// without a shape.
			Entity& Place(const fpVector2& at, const fpVector2* shapeSize)
			{
				// Position and size are assigned after spawning, so a node must be linked only
				// once Place has returned; LinkEntity reads the values of that moment.
				Entity& entity = shapeSize ? Spawn({{EditorShapeComponent::ComponentTypeIndex, nullptr}}) : Spawn({});
				entity.position = at;
				if (shapeSize)
					entity.GetComponentIfPresent<EditorShapeComponent>()->size = *shapeSize;
				return entity;
			}

			// Only the contact name varies between tests; the other two link fields stay fixed, so
			// differences in the outcome come from the name or from the entity.
			static ScriptEntityLink Contact(const char* contact) { return ScriptEntityLink{contact, "", 1}; }

			// Saves the node and loads it into a node of the kind made again
			// from the same parameters, as the level build would.
			template<class T>
			void Reload(const T& saved, T& loaded)
			{
				OutputArchive out;
				saved.Save(out);
				// Parameters come first and the record second, so loaded values win over the
				// defaults. In the opposite order, reading the parameters could overwrite what was
				// just loaded. The map is empty, so a setting such as TriggerOnlyOnce has to come
				// out of the record.
				loaded.ReadParameters(PropertyMap{});
				InputArchive in(out.ShareBytes(), out.GetSize());
				loaded.Load(in);
			}
		};

		TEST_F(ScriptNodeLinkTest, ShapeRectanglesAreCentredOnTheEntityAndNeedAShape)
		{
			const fpVector2 size{100.0f, 60.0f};
			Entity& shaped = Place(fpVector2{300.0f, 240.0f}, &size);
			Entity& bare = Place(fpVector2{500.0f, 500.0f}, nullptr);

			ScriptNodeOnEnter enter;
			enter.LinkEntity(shaped, Contact(""));
			// The entity's position is the middle of the rectangle, so its corner is 300 - 100 / 2
			// = 250 and 240 - 60 / 2 = 210.
			EXPECT_EQ(enter.shapeArea, (fpRect{250.0f, 210.0f, 100.0f, 60.0f}));
			// A later entity without a shape leaves the rectangle as it was.
			enter.LinkEntity(bare, Contact(""));
			EXPECT_EQ(enter.shapeArea, (fpRect{250.0f, 210.0f, 100.0f, 60.0f}));

			// Made through the fixture because it is run further down; the damage node is only
			// linked, so a plain local will do.
			auto& leave = Make<ScriptNodeOnLeave>("OnLeave");
			ScriptNodeDamageTile damage;
			leave.LinkEntity(bare, Contact(""));
			damage.LinkEntity(bare, Contact(""));
			EXPECT_EQ(leave.shapeArea, (fpRect{0.0f, 0.0f, 0.0f, 0.0f}));
			EXPECT_EQ(damage.shapeArea, (fpRect{0.0f, 0.0f, 0.0f, 0.0f}));

			// An area of zeros overlaps no player, even one standing on its corner.
			Entity& player = Spawn({});
			// The origin lies inside these bounds, so a test that counted an empty rectangle at
			// (0, 0) as a point would fire here.
			player.bounds = fpRect{-10.0f, -10.0f, 20.0f, 20.0f};
			Level().playerId = player.id;
			EXPECT_FALSE(Run(leave));
			// Never linked at all, which must act the same as being linked to an entity without a
			// shape.
			auto& unlinked = Make<ScriptNodeOnEnter>("OnEnter");
			EXPECT_FALSE(Run(unlinked));
		}

		TEST_F(ScriptNodeLinkTest, OnlyTheContactEntityNamesTheNodesOwnEntity)
		{
			const fpVector2 size{10.0f, 10.0f};
			Entity& walker = Place(fpVector2{1.0f, 2.0f}, nullptr);
			Entity& goal = Place(fpVector2{720.0f, 30.0f}, &size);
			Entity& bare = Place(fpVector2{-5.0f, -5.0f}, nullptr);
			struct Case
			{
				const char* contact;
				Entity* linked;
				EntityId entity;
				bool hasTarget;
			};
			// The name must match "entity" exactly: a capital letter or a trailing space makes it
			// an ordinary contact. An ordinary contact sets the target only if the entity has a
			// shape, as goal does and bare does not. The last case shows that the name decides
			// first: goal has a shape, but linked as "entity" it gives its id and no target.
			for (const Case c : {Case{"entity", &walker, walker.id, false}, Case{"Entity", &goal, 0, true},
					 Case{"entity ", &goal, 0, true}, Case{"target", &bare, 0, false},
					 Case{"entity", &goal, goal.id, false}})
			{
				// New nodes for each case, since a link leaves its values in the node and would
				// blur the next case.
				ScriptNodeSetPosition position;
				position.ReadParameters(PropertyMap{});
				position.LinkEntity(*c.linked, Contact(c.contact));
				ScriptNodeMoveTo moveTo;
				moveTo.ReadParameters(PropertyMap{});
				moveTo.LinkEntity(*c.linked, Contact(c.contact));
				EXPECT_EQ(position.entity, c.entity) << "'" << c.contact << "'";
				EXPECT_EQ(moveTo.entity, c.entity) << "'" << c.contact << "'";
				EXPECT_EQ(position.hasTarget, c.hasTarget) << "'" << c.contact << "'";
				// Without a target both nodes must hold the origin, whatever the position of the
				// linked entity.
				const fpVector2 target = c.hasTarget ? c.linked->position : fpVector2{0.0f, 0.0f};
				EXPECT_EQ(position.target, target);
				// Without a shape target the walk heads for x = 0.
				EXPECT_EQ(moveTo.target, target);
			}
		}

		TEST_F(ScriptNodeLinkTest, PointsAndCellsAreTakenFromThePositionWhenLinked)
		{
			Entity& marker = Place(fpVector2{-1.0f, 250.0f}, nullptr);
			ScriptNodeOnTileDestroyed tile;
			tile.LinkEntity(marker, Contact(""));
			// Cells are rounded down, not toward zero: x = -1 lies in column -1, while plain
			// integer truncation would put it in column 0.
			EXPECT_EQ(tile.tileColumn, -1);
			EXPECT_EQ(tile.tileRow, 2);
			ScriptNodeSpawn spawn;
			spawn.LinkEntity(marker, Contact(""));
			// The spawn node keeps the exact coordinates, unlike the tile node, which turns the
			// same position into a cell.
			EXPECT_EQ(spawn.position, (fpVector2{-1.0f, 250.0f}));
			// Looked up again at each evaluation, not followed: moving the marker
			// afterwards changes nothing.
			marker.position = fpVector2{0.0f, 0.0f};
			EXPECT_EQ(tile.tileColumn, -1);

			// A later link replaces an earlier one.
			Entity& second = Place(fpVector2{0.0f, 0.0f}, nullptr);
			ScriptNodeOnHurt hurt;
			hurt.LinkEntity(marker, Contact(""));
			hurt.LinkEntity(second, Contact(""));
			// The entity is replaced, not added to a list: only the id from the last link is left.
			EXPECT_EQ(hurt.entity, second.id);
		}

		TEST_F(ScriptNodeLinkTest, AfterALoadOnEnterFiresAgainAndOnDestroyedOnceMore)
		{
			const fpVector2 size{200.0f, 200.0f};
			// Centred on the origin with side 200, the box spans -100 to 100 on both axes. The
			// player stays inside it for the whole test, so repeated firing cannot come from
			// leaving and entering again.
			Entity& box = Place(fpVector2{0.0f, 0.0f}, &size);
			Entity& player = Spawn({});
			player.bounds = fpRect{-10.0f, -10.0f, 20.0f, 20.0f};
			Level().playerId = player.id;

			auto& enter = Make<ScriptNodeOnEnter>("OnEnter");
			PropertyMap once;
			once.Set("TriggerOnlyOnce", Variant(std::string("true")));
			enter.ReadParameters(once);
			enter.LinkEntity(box, Contact(""));
			EXPECT_TRUE(Run(enter));
			// The player is still inside, but the node has fired already.
			EXPECT_FALSE(Run(enter));
			auto& enterBack = Make<ScriptNodeOnEnter>("OnEnter");
			Reload(enter, enterBack);
			EXPECT_TRUE(enterBack.triggerOnlyOnce);
			// The setting survived the reload, but the memory of having fired did not, so the node
			// fires one more time and then falls silent again.
			EXPECT_TRUE(Run(enterBack));
			EXPECT_FALSE(Run(enterBack));

			// Kept as it stands: the fired flag is not part of the record.
			auto& destroyed = Make<ScriptNodeOnDestroyed>("OnDestroyed");
			destroyed.ReadParameters(PropertyMap{});
			destroyed.LinkEntity(box, Contact(""));
			// Linked first and removed afterwards: the node needs the entity present to take its
			// id, and signals once that entity is gone.
			Level().entitySystem.RemoveEntity(box.id);
			EXPECT_TRUE(Run(destroyed));
			EXPECT_FALSE(Run(destroyed));
			auto& destroyedBack = Make<ScriptNodeOnDestroyed>("OnDestroyed");
			// This copy is never linked itself, so what it knows about the box arrives through the
			// record. The box is still gone, which makes it signal on its first run.
			Reload(destroyed, destroyedBack);
			EXPECT_TRUE(Run(destroyedBack));
			EXPECT_FALSE(Run(destroyedBack));
		}

		TEST_F(ScriptNodeLinkTest, SetHeldWeaponWithoutAPlayerDoesNothingAndSignals)
		{
			auto& held = Make<ScriptNodeSetHeldWeapon>("SetHeldWeapon");
			// No player was spawned, and the node must still signal, or the script behind it would
			// stall.
			EXPECT_TRUE(Run(held));

			// Through the node, with a stand-in bound as the simulator would.
			class Feed : public ScriptNode
			{
			public:
				// As the graph's root it sends true each time it is evaluated, which is what sets
				// the weapon node going.
				void Evaluate(ScriptEvaluationContext& context) override { SignalOutputs(true, context); }
			};
			// Does nothing when evaluated; it is there to give the weapon node an outgoing
			// connection whose value can be inspected.
			class Sink : public ScriptNode
			{
			public:
				void Evaluate(ScriptEvaluationContext&) override {}
			};
			ScriptGraph graph;
			auto feed = std::make_unique<Feed>();
			auto node = std::make_unique<ScriptNodeSetHeldWeapon>();
			auto sink = std::make_unique<Sink>();
			// References are taken before the pointers are moved into the graph. From then on the
			// graph owns the nodes and the local unique_ptrs are empty.
			ScriptNode& first = *feed;
			ScriptNodeSetHeldWeapon& weapon = *node;
			ScriptNode& last = *sink;
			graph.AddNode(std::move(feed));
			graph.AddNode(std::move(node));
			graph.AddNode(std::move(sink));
			graph.AddRoot(first);
			graph.AddConnection(first, weapon);
			// Must be added last: the check at the end reads the graph's final connection and
			// expects it to be this one.
			graph.AddConnection(weapon, last);
			std::vector<std::string> asked;
			weapon.weapon = InternString("pickaxe");
			// The cast holds because this handler is bound to the weapon node alone. Returning
			// true is what should appear on the connection to the sink.
			weapon.handler = [&asked](ScriptNode_WithCallback& self) {
				asked.push_back(static_cast<ScriptNodeSetHeldWeapon&>(self).weapon.c_str());
				return true;
			};
			graph.Run(UpdateContext{0.1f, 0.0});
			// A single entry shows that one graph run asks the handler exactly once.
			EXPECT_EQ(asked, (std::vector<std::string>{"pickaxe"}));
			EXPECT_TRUE(graph.connections.back().value);
		}

		TEST_F(ScriptNodeLinkTest, FocusAndWispTargetsTakeTheShapeCentreOrTheEntity)
		{
			const fpVector2 size{40.0f, 60.0f};
			Entity& shaped = Place(fpVector2{100.0f, 200.0f}, &size);
			// Bounds are relative to the position and deliberately not centred on it: their middle
			// is (-10 + 20, -20 + 30) = (10, 10). With the position (100, 200) the expected centre
			// is (110, 210), which the bare position could not produce.
			shaped.bounds = fpRect{-10.0f, -20.0f, 40.0f, 60.0f};
			Entity& bare = Place(fpVector2{500.0f, 500.0f}, nullptr);

			ScriptNodeCameraFocus point;
			point.ReadParameters(PropertyMap{});
			EXPECT_TRUE(point.unlinked);
			point.LinkEntity(shaped, Contact(""));
			EXPECT_FALSE(point.unlinked);
			EXPECT_EQ(point.focusPoint, (fpVector2{110.0f, 210.0f}));
			// A shape gives a fixed point and no entity; an entity without a shape gives the
			// reverse, its id and a point left at the origin.
			EXPECT_EQ(point.entity, 0u);
			ScriptNodeCameraFocus onEntity;
			onEntity.ReadParameters(PropertyMap{});
			onEntity.LinkEntity(bare, Contact(""));
			EXPECT_FALSE(onEntity.unlinked);
			EXPECT_EQ(onEntity.entity, bare.id);
			EXPECT_EQ(onEntity.focusPoint, (fpVector2{0.0f, 0.0f}));

			// Only "entity" and "target" are the wisp's contacts.
			Entity& wisp = Place(fpVector2{1.0f, 1.0f}, nullptr);
			ScriptNodeWispAppear appear;
			ScriptNodeWispFollow follow;
			for (const char* ignored : {"Entity", "targets", "", "out1"})
			{
				appear.LinkEntity(bare, Contact(ignored));
				follow.LinkEntity(shaped, Contact(ignored));
			}
			EXPECT_EQ(appear.entity, 0u);
			EXPECT_EQ(appear.target, 0u);
			EXPECT_EQ(follow.targetPoint, (fpVector2{0.0f, 0.0f}));
			appear.LinkEntity(wisp, Contact("entity"));
			appear.LinkEntity(bare, Contact("target"));
			follow.LinkEntity(wisp, Contact("entity"));
			// The same contact fills different fields: the shaped entity becomes a point with
			// target 0, while the bare one above is kept by its id.
			follow.LinkEntity(shaped, Contact("target"));
			EXPECT_EQ(appear.entity, wisp.id);
			EXPECT_EQ(appear.target, bare.id);
			EXPECT_EQ(follow.entity, wisp.id);
			EXPECT_EQ(follow.target, 0u);
			EXPECT_EQ(follow.targetPoint, (fpVector2{110.0f, 210.0f}));
		}

		TEST_F(ScriptNodeLinkTest, SoundAndEarthquakeTakeThePositionAndTheOthersTheEntity)
		{
			Entity& at = Place(fpVector2{-30.0f, 45.0f}, nullptr);
			ScriptNodeSound unplaced;
			unplaced.ReadParameters(PropertyMap{});
			// Without a link the sound counts as unplaced; this flag, not the zero position, tells
			// it apart from a sound placed at the origin.
			EXPECT_TRUE(unplaced.noPosition);
			EXPECT_EQ(unplaced.position, (fpVector2{0.0f, 0.0f}));
			ScriptNodeSound sound;
			sound.ReadParameters(PropertyMap{});
			sound.LinkEntity(at, Contact(""));
			EXPECT_FALSE(sound.noPosition);
			EXPECT_EQ(sound.position, at.position);
			ScriptNodeEarthquake quake;
			quake.LinkEntity(at, Contact(""));
			EXPECT_EQ(quake.position, at.position);

			ScriptNodeBuddyConversation buddy;
			ScriptNodeCameraTarget camera;
			ScriptNodeForegroundLiquid liquid;
			ScriptNodeAutoSteampack steam;
			ScriptNodeWispDisappear disappear;
			ScriptNodeFade fade;
			buddy.LinkEntity(at, Contact(""));
			camera.LinkEntity(at, Contact(""));
			liquid.LinkEntity(at, Contact(""));
			steam.LinkEntity(at, Contact(""));
			// Unlike the other two wisp nodes, this one takes the entity whatever the contact is
			// called.
			disappear.LinkEntity(at, Contact("anything"));
			fade.LinkEntity(at, Contact(""));
			for (const EntityId linked :
				{buddy.entity, camera.entity, liquid.entity, steam.entity, disappear.entity, fade.entity})
				EXPECT_EQ(linked, at.id);
		}

		TEST_F(ScriptNodeLinkTest, EveryKindHasAnEntryAndFadeBindsItsHandler)
		{
			// Made from the kinds' own factories: registering here would take
			// the names that other suites of this binary register stand-ins under.
			const auto make = [](const char* kind) {
				// A plain search by name; an unknown kind gives an empty pointer.
				for (const GameScriptNodeKind& entry : GameScriptNodeKinds())
					if (std::string_view(entry.typeName) == kind)
					{
						std::unique_ptr<ScriptNode> node = entry.factory();
						// Filled in by hand because the factory is called directly here. Handlers
						// are stored under this same name.
						node->typeName = kind;
						return node;
					}
				return std::unique_ptr<ScriptNode>();
			};
			// Each kind's name must be found among the handlers, so adding a kind without a
			// handler fails here and prints the name.
			for (const GameScriptNodeKind& kind : GameScriptNodeKinds())
				EXPECT_NE(scripts.handlers.find(kind.typeName), scripts.handlers.end()) << kind.typeName;

			// A fade in with Instant clears the entity's fade value at once.
			const EntityId id = Spawn({{VisualEffectComponent::ComponentTypeIndex, nullptr}}).id;
			VisualEffectComponent& effect = *EntityOf(id).GetComponentIfPresent<VisualEffectComponent>();
			// Starts partly faded and flagged invisible, so both checks after the run prove a
			// change.
			effect.invisibility = 0.6f;
			effect.invisible = true;
			std::unique_ptr<ScriptNode> made = make("Fade");
			// Shows that the factory under this name really builds a fade node. The cast pointer
			// only borrows it; made keeps ownership until the test ends.
			auto* fade = dynamic_cast<ScriptNodeFade*>(made.get());
			ASSERT_NE(fade, nullptr);
			PropertyMap properties;
			properties.Set("Fadeout", Variant(std::string("false")));
			properties.Set("Instant", Variant(std::string("true")));
			fade->ReadParameters(properties);
			fade->LinkEntity(EntityOf(id), Contact(""));
			EXPECT_TRUE(Run(*fade));
			EXPECT_FALSE(effect.invisible);
			EXPECT_EQ(effect.invisibility, 0.0f);

			// Music is bound too: it asks the fader and signals.
			std::unique_ptr<ScriptNode> music = make("Music");
			EXPECT_TRUE(Run(*dynamic_cast<ScriptNode_WithCallback*>(music.get())));
		}
	}
}
