/*
 * Exercises the menu item as a node of a tree: reading its properties, passing input, update and
 * draw on to its children, playing its sprite's timeline and following its layout. Input and
 * update visit the children from last to first, drawing from first to last. Several tests change
 * or destroy the tree from inside such a walk, so ownership matters: items held by the tree alone
 * show whether the walk keeps them alive. Recording items and probes count or log the calls that
 * reach them, and the tests compare those records.
 */
#include "MenuTestSupport.h"

#include "Support/RecordingTextureBatch.h"

#include "Common/Graphics/DrawContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::RecordingItem;
		using MenuItemTest = test::MenuFixture;

		// Values go in as text, numbers too, so the item itself has to convert them: "2" for the
		// screen becomes the integer 2.
		MenuProperties Properties(std::initializer_list<std::pair<const char*, const char*>> entries)
		{
			MenuProperties properties;
			for (const auto& [key, value] : entries)
				properties.Set(key, Variant(value));
			return properties;
		}

		TEST_F(MenuItemTest, ResizeLettersAndAlignmentNamesAreReadExactly)
		{
			// The flags add up by letter. "nsew" is 15 and "ones", which lacks w, is 14, so w is
			// 1; "ew" is 5, so e is 4. "all" and "none" count as whole words: by its letters
			// "none" would not be 0. Alignment names must match exactly and in lower case, and
			// anything unknown gives 0, like "c".
			struct Case
			{
				const char* key;
				const char* value;
				std::int32_t resizeFlags;
				std::int32_t alignment;
			} cases[] = {
				{"resize", "nsew", 15, 0},
				{"resize", "ew", 5, 0},
				{"resize", "all", 15, 0},
				{"resize", "none", 0, 0},
				// Letters count wherever they stand.
				{"resize", "ones", 14, 0},
				{"align", "ne", 0, 2},
				{"align", "nw", 0, 8},
				{"align", "c", 0, 0},
				{"align", "N", 0, 0},
				{"align", "north", 0, 0},
			};
			for (const Case& c : cases)
			{
				MenuItem item(*components_, nullptr, Properties({{c.key, c.value}}), SpriteRef(), 0);
				EXPECT_EQ(item.resizeFlags, c.resizeFlags) << c.key << " " << c.value;
				EXPECT_EQ(item.alignment, c.alignment) << c.key << " " << c.value;
			}
			MenuItem onScreen(*components_, nullptr, Properties({{"screen", "2"}}), SpriteRef(), 0);
			EXPECT_EQ(onScreen.screen, 2);
		}

		TEST_F(MenuItemTest, HiddenSubtreesGetNothingAndClippedItemsAreOnlyNotDrawn)
		{
			MenuItem root(fpRect{0.0f, 0.0f, 100.0f, 100.0f}, *components_);
			const auto parent = AddButton(root, "parent", fpRect{});
			const auto child = AddButton(*parent, "child", fpRect{});
			// The child would take the input if it were reached, so a false result from the root
			// shows that the hidden parent stopped it.
			child->takesInput = true;
			UpdateContext update{0.1f, 0.0};
			test::RecordingTextureBatch batch;
			DrawContext draw;
			draw.quadBatch = &batch;
			UserInput input;

			parent->hidden = true;
			EXPECT_FALSE(root.HandleInput(input));
			root.Update(update);
			root.Draw(draw);
			// The counters only grow, so a sum of zero means that none of these calls arrived.
			EXPECT_EQ(parent->inputs + child->inputs + parent->updates + child->updates, 0);
			EXPECT_EQ(parent->draws + child->draws, 0);
			EXPECT_FALSE(parent->IsSelectable());

			parent->hidden = false;
			// Clipping acts on drawing alone, for the item and its subtree. Input, updates and
			// selection go on as for a visible item.
			parent->clipped = true;
			EXPECT_TRUE(root.HandleInput(input));
			root.Update(update);
			root.Draw(draw);
			EXPECT_EQ(child->inputs, 1);
			EXPECT_EQ(parent->updates, 1);
			EXPECT_EQ(child->updates, 1);
			EXPECT_EQ(parent->draws + child->draws, 0);
			EXPECT_TRUE(parent->IsSelectable());
		}

		TEST_F(MenuItemTest, InputReachesTheTopMostChildFirst)
		{
			MenuItem root(fpRect{}, *components_);
			const auto first = AddButton(root, "first", fpRect{});
			const auto second = AddButton(root, "second", fpRect{});
			// Both items would take the input. The later one is drawn on top and is asked first,
			// and its answer ends the walk before the earlier one.
			first->takesInput = second->takesInput = true;
			UserInput input;
			EXPECT_TRUE(root.HandleInput(input));
			EXPECT_EQ(second->inputs, 1);
			EXPECT_EQ(first->inputs, 0);
		}

		TEST_F(MenuItemTest, FindChildGivesTheLaterNamesakeAndChildrenCanBeRemoved)
		{
			MenuItem root(fpRect{}, *components_);
			const auto first = AddButton(root, "twin", fpRect{});
			const auto second = AddButton(root, "twin", fpRect{});
			// The grandchild shows that the search covers direct children only. The search for
			// "Twin" further down shows that case counts.
			AddButton(*first, "grandchild", fpRect{});

			EXPECT_EQ(root.FindChild("twin"), second);
			EXPECT_EQ(root.FindChildPtr("twin"), second.get());
			EXPECT_EQ(root.FindChild("grandchild"), nullptr);
			EXPECT_EQ(root.FindChildPtr("Twin"), nullptr);

			// The test holds its own pointer to the item, so the item can still be examined after
			// the removal. Its parent link must be cleared, and a second removal reports false.
			EXPECT_TRUE(root.RemoveChild(second.get()));
			EXPECT_EQ(second->parent, nullptr);
			EXPECT_EQ(root.FindChild("twin"), first);
			EXPECT_FALSE(root.RemoveChild(second.get()));
		}

		// Names the walk that RunPass starts and on which a probe runs its action.
		enum class Pass
		{
			Input,
			Update,
			Draw,
		};

		// Logs its name on every pass that reaches it and runs its action,
		// once, on the pass named. The tree owns it alone, so an item taken
		// out during its own call lives only as long as the walk keeps it.
		class WalkProbe : public MenuItem
		{
		public:
			// The log is held by reference and must outlive the probe, so the tests declare it
			// before the tree.
			WalkProbe(MenuComponents& components, const char* probeName, std::vector<std::string>& log)
				: MenuItem(fpRect{}, components), log_(log)
			{
				name = probeName;
			}

			bool HandleInput(UserInput& input) override
			{
				// The visit comes before the base call. After an action that removes the probe,
				// the base method still runs on it, which works only while the walk holds the
				// item.
				Visit(Pass::Input);
				return MenuItem::HandleInput(input);
			}
			void Update(UpdateContext& context) override
			{
				Visit(Pass::Update);
				MenuItem::Update(context);
			}
			void Draw(DrawContext& context) override
			{
				Visit(Pass::Draw);
				MenuItem::Draw(context);
			}

			Pass pass = Pass::Update;
			std::function<void()> action;

		private:
			void Visit(Pass visited)
			{
				log_.push_back(name);
				if (visited == pass && action)
				{
					// The action may destroy the probe that owns it, so it is moved to a local
					// variable and runs from there. The member is cleared first, which makes it
					// run once even if a later pass visits the probe again.
					const std::function<void()> run = std::move(action);
					action = nullptr;
					run();
				}
			}

			std::vector<std::string>& log_;
		};

		// The root may be destroyed during the call, so nothing here touches it after the walk
		// returns. The draw context has no batch, since the probes have no sprite to draw.
		void RunPass(MenuItem& root, Pass pass)
		{
			UserInput input;
			UpdateContext update{0.1f, 0.0};
			DrawContext draw;
			switch (pass)
			{
			case Pass::Input:
				root.HandleInput(input);
				break;
			case Pass::Update:
				root.Update(update);
				break;
			case Pass::Draw:
				root.Draw(draw);
				break;
			}
		}

		// Gives the children in their stored order, which is also the order of drawing.
		std::vector<std::string> Names(const MenuItem& item)
		{
			std::vector<std::string> names;
			for (const std::shared_ptr<MenuItem>& child : item.children)
				names.push_back(child->name);
			return names;
		}

		TEST_F(MenuItemTest, AChildMayRemoveItselfAndASiblingDuringAWalk)
		{
			// Input and update walk d, c, b, a; the draw a, b, c, d. Item c
			// takes itself out with the sibling; a sibling not visited yet is
			// not visited after that, one visited already changes nothing.
			struct Case
			{
				Pass pass;
				const char* sibling;
				std::vector<std::string> visits;
			} cases[] = {
				{Pass::Input, "b", {"d", "c", "a"}},
				{Pass::Input, "a", {"d", "c", "b"}},
				{Pass::Input, "d", {"d", "c", "b", "a"}},
				{Pass::Update, "b", {"d", "c", "a"}},
				{Pass::Update, "d", {"d", "c", "b", "a"}},
				{Pass::Draw, "d", {"a", "b", "c"}},
				{Pass::Draw, "b", {"a", "b", "c", "d"}},
			};
			for (const Case& c : cases)
			{
				// Take the draw in which c removes itself and b. The list shrinks from a, b, c, d
				// to a, d, and d moves from index 3 to index 1. A walk that simply counted on to
				// index 3 would miss d, yet d must still be visited.
				std::vector<std::string> log;
				MenuItem root(fpRect{}, *components_);
				for (const char* childName : {"a", "b", "c", "d"})
					root.AddChild(std::make_shared<WalkProbe>(*components_, childName, log));
				// A reference and a plain pointer are kept in place of shared pointers, because
				// another owner would hide a walk that fails to keep its current child alive.
				auto& remover = static_cast<WalkProbe&>(*root.FindChild("c"));
				MenuItem* sibling = root.FindChildPtr(c.sibling);
				remover.pass = c.pass;
				remover.action = [&root, &remover, sibling] {
					EXPECT_TRUE(root.RemoveChild(&remover));
					EXPECT_TRUE(root.RemoveChild(sibling));
				};
				RunPass(root, c.pass);
				EXPECT_EQ(log, c.visits) << "sibling " << c.sibling << ", pass " << int(c.pass);

				// With c and the sibling gone, two names are left, still in their old order.
				std::vector<std::string> left{"a", "b", "d"};
				std::erase(left, c.sibling);
				EXPECT_EQ(Names(root), left) << "sibling " << c.sibling << ", pass " << int(c.pass);
				// The action has been used up, so the second pass changes nothing and visits just
				// the two items left. This shows that the list is sound after the removals.
				log.clear();
				RunPass(root, c.pass);
				EXPECT_EQ(log.size(), 2u) << "sibling " << c.sibling << ", pass " << int(c.pass);
			}
		}

		TEST_F(MenuItemTest, AWalkEndsWhenAChildsCallDestroysItsItem)
		{
			// The first child visited drops the one owner of the root, as a
			// button that closes its menu does: the root's walk stops there.
			for (const Pass pass : {Pass::Input, Pass::Update, Pass::Draw})
			{
				std::vector<std::string> log;
				auto root = std::make_shared<MenuItem>(fpRect{}, *components_);
				for (const char* childName : {"x", "y"})
					root->AddChild(std::make_shared<WalkProbe>(*components_, childName, log));
				// The probe with the action must be the first one visited: index 0 when drawing,
				// index 1 of the two for input and update.
				auto& first = static_cast<WalkProbe&>(*root->children[pass == Pass::Draw ? 0 : 1]);
				// The name is copied because the probe dies together with the root.
				const std::string firstName = first.name;
				first.pass = pass;
				// The shared pointer is captured by reference. A copy would be a second owner, and
				// the reset would then not destroy the root.
				first.action = [&root] { root.reset(); };
				// The reference is taken before the walk and adds no owner; it must not be used
				// once RunPass has returned.
				MenuItem& walked = *root;
				RunPass(walked, pass);
				EXPECT_EQ(log, std::vector<std::string>{firstName}) << int(pass);
			}
		}

		TEST_F(MenuItemTest, CreationFlagsMakeItemsUnselectableOrChildless)
		{
			// The instance inside "holder" is what becomes a child item, so the child count shows
			// whether the sprite's contents were used.
			const char* const set = R"(
				<Definition Name="leaf" FrameCount="1"/>
				<Definition Name="holder" FrameCount="1">
					<Instance Name="a" Definition="leaf"><Keyframe/></Instance>
				</Definition>)";
			manager_ = Manager(set);
			const boost::intrusive_ptr<Sprite> sprite = manager_->CreateSprite("holder");
			ASSERT_TRUE(sprite);

			MenuItem plain(*components_, nullptr, MenuProperties(), SpriteRef(sprite), 0);
			EXPECT_TRUE(plain.IsSelectable());
			EXPECT_EQ(plain.children.size(), 1u);

			// The flag outweighs the default: the same sprite without it gives a selectable item.
			MenuItem never(*components_, nullptr, MenuProperties(), SpriteRef(sprite), MenuItem::NeverSelectable);
			EXPECT_FALSE(never.IsSelectable());

			MenuItem childless(*components_, nullptr, MenuProperties(), SpriteRef(sprite),
				MenuItem::NoChildrenFromSprite);
			EXPECT_TRUE(childless.children.empty());
		}

		// Timelines of 11 frames (last index 10) and of a single frame, with a
		// label at each end of the long one.
		const char* const AnimationSet = R"(
			<Definition Name="leaf" FrameCount="1"/>
			<Definition Name="long" FrameCount="11">
				<Instance Name="c" Definition="leaf" LastFrame="10"><Keyframe Last="10"/></Instance>
				<Label Frame="0" Name="start"/><Label Frame="6" Name="tail"/>
			</Definition>
			<Definition Name="single" FrameCount="1">
				<Instance Name="c" Definition="leaf"><Keyframe/></Instance>
			</Definition>)";

		// Records the name and the sprite's frame at each animation event. The callback stores the
		// probe's address, so the probe must stay where it is and live as long as the item is
		// updated.
		struct AnimationProbe
		{
			explicit AnimationProbe(MenuItem& item)
			{
				item.onAnimationEvent = [this, &item](const std::string& name) {
					names.push_back(name);
					frames.push_back(static_cast<std::int32_t>(item.sprite->frame));
				};
			}
			std::vector<std::string> names;
			std::vector<std::int32_t> frames;
		};

		TEST_F(MenuItemTest, AnAnimationOfTheWholeTimelineEndsOneFrameShortAndReportsOnce)
		{
			manager_ = Manager(AnimationSet);
			MenuItem item(fpRect{}, *components_, MenuProperties(), SpriteRef(manager_->CreateSprite("long")));
			AnimationProbe probe(item);

			// An empty name plays the whole timeline and stops one frame before its last: 11
			// frames have the last index 10, so the end is 9. The event carries "start", the label
			// on frame 0, although the range also runs past "tail".
			item.PlayAnimation("", false);
			EXPECT_EQ(item.animStart, 0);
			EXPECT_EQ(item.animEnd, 9);
			UpdateContext step{0.1f, 0.0};
			// Twenty steps go well beyond the end, so a second report would show up in the list.
			for (int i = 0; i < 20; ++i)
				item.Update(step);
			EXPECT_EQ(probe.names, (std::vector<std::string>{"start"}));
			EXPECT_EQ(probe.frames, (std::vector<std::int32_t>{9}));
			EXPECT_FALSE(item.animPlaying);
			EXPECT_FALSE(item.sprite->playing);

			// A label's range ends on its last frame, the timeline's.
			item.PlayAnimation("tail", false);
			EXPECT_EQ(item.animStart, 6);
			EXPECT_EQ(item.animEnd, 10);
			for (int i = 0; i < 20; ++i)
				item.Update(step);
			EXPECT_EQ(probe.names, (std::vector<std::string>{"start", "tail"}));
			EXPECT_EQ(item.GetAnimationName(), "tail");

			// A label the sprite lacks plays nothing and changes nothing.
			item.PlayAnimation("missing", true);
			// The sprite has no such label, so nothing starts, even though a loop was asked for.
			EXPECT_FALSE(item.animPlaying);
			EXPECT_FALSE(item.HasLabel("missing"));
			EXPECT_TRUE(item.HasLabel("tail"));
		}

		TEST_F(MenuItemTest, AnEmptyTimelineCountsAsFinishedAtOnce)
		{
			manager_ = Manager(AnimationSet);
			MenuItem once(fpRect{}, *components_, MenuProperties(), SpriteRef(manager_->CreateSprite("single")));
			AnimationProbe onceProbe(once);
			once.PlayAnimation("", false);
			// The same rule with one frame: the last index is 0, and one less gives -1, a range
			// that ends before it starts.
			EXPECT_EQ(once.animEnd, -1);
			UpdateContext step{0.1f, 0.0};
			// Two updates are made so that a repeated report would be noticed.
			once.Update(step);
			once.Update(step);
			EXPECT_EQ(onceProbe.names.size(), 1u);
			EXPECT_EQ(onceProbe.frames, (std::vector<std::int32_t>{0}));

			MenuItem looped(fpRect{}, *components_, MenuProperties(), SpriteRef(manager_->CreateSprite("single")));
			AnimationProbe loopProbe(looped);
			// A loop over the same empty range never finishes: it stays on frame 0, keeps playing
			// and reports nothing.
			looped.PlayAnimation("", true);
			for (int i = 0; i < 3; ++i)
			{
				looped.Update(step);
				EXPECT_EQ(looped.sprite->frame, 0u);
				EXPECT_TRUE(looped.sprite->playing);
				EXPECT_FALSE(looped.sprite->stopAtEnd);
			}
			EXPECT_TRUE(loopProbe.names.empty());
			EXPECT_TRUE(looped.animPlaying);
		}

		TEST_F(MenuItemTest, TheRectangleFollowsTheKeyframeAndTheSpriteFollowsTheLayout)
		{
			// Built on a frame whose keyframe displaces the instance by -40.
			const char* const set = R"(
				<Definition Name="box" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 10 0 10 10 0 10</Points></Shape>
				</Definition>
				<Definition Name="screen" FrameCount="2">
					<Instance Name="moving__align$e" Definition="box" X="50" Y="60" LastFrame="1">
						<Keyframe First="0" Last="0" X="-40"/><Keyframe First="1" Last="1"/>
					</Instance>
				</Definition>)";
			manager_ = Manager(set);
			MenuItem root(fpRect{0.0f, 0.0f, 100.0f, 100.0f}, *components_, MenuProperties(),
				SpriteRef(manager_->CreateSprite("screen")));
			ASSERT_EQ(root.children.size(), 1u);
			MenuItem& item = *root.children[0];
			// The instance rests at x 50 and its keyframe adds -40, so the item appears at 10. The
			// base rectangle keeps the rest position of 50, which layout starts from. The size
			// comes from the 10 by 10 bounds shape.
			EXPECT_EQ(item.screenRect, (fpRect{10.0f, 60.0f, 10.0f, 10.0f}));
			EXPECT_EQ(item.baseRect, (fpRect{50.0f, 60.0f, 10.0f, 10.0f}));

			// The parent grows by 20: the right-anchored item and its sprite move 20.
			root.SetScreenRect(fpRect{0.0f, 0.0f, 120.0f, 100.0f});
			// A step of zero seconds applies the layout without moving the timeline on.
			UpdateContext still{0.0f, 0.0};
			root.Update(still);
			// The rectangle goes from 10 to 30. The sprite's position goes from 50 to 70, because
			// it holds the rest position plus the layout's shift, without the keyframe's -40.
			EXPECT_EQ(item.screenRect.x, 30.0f);
			EXPECT_EQ(item.sprite->position.x, 70.0f);

			// The next keyframe puts the instance back at rest: so the rectangle,
			// once, without the first keyframe's offset left in it.
			root.sprite->SetFrame(1);
			root.sprite->dirty = true;
			// The sprite has to apply its new frame to the instances first; the item's update
			// after it reads the keyframe's offset from there.
			root.sprite->Update(0.0f, false, true);
			root.Update(still);
			EXPECT_EQ(item.frameOrigin.x, 0.0f);
			// Rest position 50 plus the layout's 20 plus an offset of 0 gives 70. The sprite was
			// at 70 already and does not move again.
			EXPECT_EQ(item.screenRect.x, 70.0f);
			EXPECT_EQ(item.sprite->position.x, 70.0f);
		}
	}
}
