/*
 * Drives the handler of free-standing particle effects in the world through its slot life cycle
 * and its visibility queries. Create asks for an effect, which waits in a pending slot until
 * ActivatePending primes it and makes it live; UpdateVisible advances it, RecycleSlots returns its
 * slot to the free list, and CollectVisible lists what a view can see. Frame runs the first three
 * in the order of a drawn frame and checks the handler's consistency, while some tests call single
 * steps to see what each one does alone. The entries are told apart by serials, which start at 1
 * and keep growing.
 */
#include "Game/Medializers/WorldParticleHandler.h"

#include "MedializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// A view of 10 × 5 tiles at the origin; depth d widens it by d / 2 on
		// each side.
		FrameView View()
		{
			FrameView view;
			view.width = 1200.0f;
			view.height = 600.0f;
			view.parallaxX = 0.5f;
			view.parallaxY = 0.5f;
			return view;
		}

		const fpVector2 InView{100.0f, 100.0f};
		const fpVector2 OffScreen{5000.0f, 100.0f};

		class WorldParticleHandlerTest : public EffectSetFixture
		{
		protected:
			void SetUp() override
			{
				// The base SetUp runs first, since the handler is given a pointer to the fixture's
				// assets_.
				EffectSetFixture::SetUp();
				handler_ = std::make_unique<WorldParticleHandler>(&assets_);
				frame_.deltaTime = 1.0f / 60.0f;
			}

			void TearDown() override { handler_.reset(); }

			std::shared_ptr<ParticleEffect> Create(const char* name, fpVector2 at, bool standAlone = false,
				bool alwaysUpdate = false, bool alwaysVisible = false)
			{
				ParticleEffectRequest request;
				request.name = InternString(name);
				request.standAlone = standAlone;
				request.alwaysUpdate = alwaysUpdate;
				request.alwaysVisible = alwaysVisible;
				std::shared_ptr<ParticleEffect> effect = handler_->CreateEffect(request);
				// The position is set before activation, so the priming draw already takes its box
				// from the right place. A refused request gives null and is passed on as it is.
				if (effect)
					effect->SetPosition(at);
				return effect;
			}

			// One drawn frame's three steps.
			void Frame(bool inCutscene = false)
			{
				// Activation comes last, so an effect created before this call is first primed and
				// is updated only from the next frame on. The consistency is checked after both
				// steps that change which slots are live.
				handler_->UpdateVisible(View(), frame_, inCutscene);
				handler_->RecycleSlots();
				EXPECT_TRUE(handler_->CheckConsistency());
				handler_->ActivatePending(frame_);
				EXPECT_TRUE(handler_->CheckConsistency());
			}

			bool IsFree(uint32_t index) const
			{
				const auto& free = handler_->GetFreeSlots();
				return std::find(free.begin(), free.end(), index) != free.end();
			}

			std::vector<uint32_t> Collected(const FrameView& view)
			{
				// CollectVisible appends to the list, so the entries of an earlier call have to be
				// cleared first.
				handler_->GetVisibleEntries().clear();
				handler_->CollectVisible(view);
				std::vector<uint32_t> orders;
				for (const VisibleParticleEntry& entry : handler_->GetVisibleEntries())
					orders.push_back(entry.order);
				return orders;
			}

			FrameValues frame_;
			std::unique_ptr<WorldParticleHandler> handler_;
		};

		TEST_F(WorldParticleHandlerTest, MissingNamesWarnAtEachCallAndUseNoSlot)
		{
			struct Case
			{
				const char* name;
				const char* warning;
			};
			// The first name has no definition; the second has one, but its particle effect is
			// missing. Both are asked for twice, because here the warning is repeated at each
			// call, and a failed request must use up neither a slot nor a serial.
			for (const Case c : {Case{"wp_unknown", "WARNING: ParticleEffectDefinition wp_unknown is missing.\n"},
					 Case{"wp_nofx", "WARNING: Missing particle effect: absent\n"}})
			{
				SCOPED_TRACE(c.name);
				log_.Sink().Clear();
				EXPECT_EQ(Create(c.name, InView), nullptr);
				EXPECT_EQ(Create(c.name, InView), nullptr);
				EXPECT_EQ(log_.Problems(), (std::vector<std::string>{c.warning, c.warning}));
			}
			EXPECT_TRUE(handler_->GetSlots().empty());
			EXPECT_TRUE(handler_->GetPendingSlots().empty());
			EXPECT_EQ(handler_->GetLastSerial(), 0u);
		}

		TEST_F(WorldParticleHandlerTest, ANewEffectWaitsForActivationAndTakesItsFirstBoxFromThePrimingDraw)
		{
			const std::shared_ptr<ParticleEffect> effect = Create("wp_spark", InView);
			ASSERT_TRUE(effect);
			// Both steps must pass over a pending slot: the clock stays at zero, the box stays
			// empty and nothing is collected.
			handler_->UpdateVisible(View(), frame_, false);
			handler_->RecycleSlots();
			EXPECT_EQ(effect->GetTotalTime(), 0.0);
			EXPECT_TRUE(effect->GetBounds().IsEmpty());
			EXPECT_TRUE(Collected(View()).empty());
			EXPECT_FALSE(handler_->GetSlots()[0].live);

			handler_->ActivatePending(frame_);
			EXPECT_TRUE(handler_->GetSlots()[0].live);
			EXPECT_GT(effect->GetTotalTime(), 0.0);
			EXPECT_EQ(effect->GetBounds().minX, InView.x);
			EXPECT_EQ(effect->GetBounds().maxY, InView.y);
			EXPECT_EQ(Collected(View()), std::vector<uint32_t>{1u});
		}

		// Which slots go back to the free list, and when, over 60 frames.
		TEST_F(WorldParticleHandlerTest, SlotsAreReleasedWhenOnlyTheHandlerHoldsThemOrAStandAloneOneHasFinished)
		{
			struct Case
			{
				const char* what;
				const char* name;
				fpVector2 at;
				bool standAlone;
				bool alwaysUpdate;
				bool dropped;
				// The frame after activation at whose end the slot is free; 0 for
				// "some frame", −1 for never.
				int releasedAt;
			};
			// A dropped effect goes in the first frame, on screen or off. A stand-alone one has to
			// finish first, and it ages only when updated, so off screen it gets there only with
			// alwaysUpdate. The one never in view stays held, so that its clock can be read after
			// the loop.
			const std::vector<Case> cases = {
				{"held and visible", "wp_spark", InView, false, false, false, -1},
				{"held and culled", "wp_spark", OffScreen, false, false, false, -1},
				{"dropped while visible", "wp_spark", InView, false, false, true, 1},
				{"dropped while culled", "wp_spark", OffScreen, false, false, true, 1},
				{"dropped, always updated off screen", "wp_spark", OffScreen, false, true, true, 1},
				{"stand-alone, finishes in view", "wp_burst", InView, true, false, true, 0},
				{"stand-alone, never in view", "wp_burst", OffScreen, true, false, false, -1},
				{"stand-alone, always updated off screen", "wp_burst", OffScreen, true, true, true, 0},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				// A new handler for each case makes the effect's slot number 0.
				handler_ = std::make_unique<WorldParticleHandler>(&assets_);
				std::shared_ptr<ParticleEffect> effect = Create(c.name, c.at, c.standAlone, c.alwaysUpdate);
				ASSERT_TRUE(effect);
				// Activates the effect; the frames counted below begin with the next one.
				Frame();
				const double activated = effect->GetTotalTime();
				// Watches without owning, to show at the end that the handler gave up its
				// reference as well and did not merely mark the slot free.
				const std::weak_ptr<ParticleEffect> watch = effect;
				if (c.dropped)
					effect.reset();
				// Stays -1 if the slot is not freed within 60 frames, which matches "never" in the
				// table.
				int released = -1;
				for (int frame = 1; frame <= 60 && released < 0; ++frame)
				{
					Frame();
					if (IsFree(0))
						released = frame;
				}
				if (c.releasedAt == 0)
				{
					EXPECT_GT(released, 0);
				}
				else
				{
					EXPECT_EQ(released, c.releasedAt);
				}
				EXPECT_EQ(handler_->GetSlots()[0].live, released < 0);
				if (released > 0)
				{
					EXPECT_EQ(handler_->GetSlots()[0].effect, nullptr);
				}
				if (c.standAlone && released < 0)
				{
					EXPECT_EQ(effect->GetTotalTime(), activated) << "a culled effect was updated";
				}
				if (c.dropped && released > 0)
				{
					EXPECT_TRUE(watch.expired());
				}
			}
		}

		// The cyclic check looks at ten slots a frame, starting at slot 1.
		TEST_F(WorldParticleHandlerTest, CulledDroppedEffectsAreFoundWithinTheCyclicCheck)
		{
			std::vector<std::shared_ptr<ParticleEffect>> effects;
			for (int i = 0; i < 11; ++i)
				effects.push_back(Create("wp_spark", OffScreen));
			// UpdateVisible is not called in this test, so only the cyclic check can find the
			// dropped effects.
			handler_->ActivatePending(frame_);
			effects[0].reset();
			effects[10].reset();
			// Looks at slots 1 to 10 and so finds 10 but not 0. The next call goes on at the end
			// of the eleven slots, wraps round and reaches 0.
			handler_->RecycleSlots();
			EXPECT_TRUE(IsFree(10));
			EXPECT_FALSE(IsFree(0));
			handler_->RecycleSlots();
			EXPECT_TRUE(IsFree(0));
			EXPECT_EQ(handler_->GetFreeSlots().size(), 2u);

			// Nothing at all to look at.
			WorldParticleHandler empty(&assets_);
			// With no slots there is no length to wrap round at, so this case has to end before
			// any slot is looked at.
			empty.RecycleSlots();
			EXPECT_TRUE(empty.GetSlots().empty());
		}

		TEST_F(WorldParticleHandlerTest, ReusedSlotsKeepTheirIndexAndTakeALargerSerial)
		{
			std::shared_ptr<ParticleEffect> first = Create("wp_spark", InView);
			const std::shared_ptr<ParticleEffect> second = Create("wp_spark", InView);
			Frame();
			first.reset();
			Frame();
			ASSERT_TRUE(IsFree(0));
			// Takes over slot 0 from the first effect, so the slots stay at two, but gets serial
			// 3. Entries carry the serial and not the index, hence 2 and 3 below.
			const std::shared_ptr<ParticleEffect> third = Create("wp_spark", InView);
			EXPECT_EQ(handler_->GetSlots().size(), 2u);
			EXPECT_EQ(handler_->GetSlots()[0].effect, third);
			EXPECT_EQ(handler_->GetSlots()[0].serial, 3u);
			Frame();
			std::vector<uint32_t> orders = Collected(View());
			// The order in which the tree reports its hits is not part of what is tested.
			std::sort(orders.begin(), orders.end());
			EXPECT_EQ(orders, (std::vector<uint32_t>{2u, 3u}));
		}

		TEST_F(WorldParticleHandlerTest, InACutsceneOnlyTheFreezingEffectsStandStill)
		{
			const std::shared_ptr<ParticleEffect> frozen = Create("wp_frozen", InView);
			const std::shared_ptr<ParticleEffect> running = Create("wp_spark", InView);
			Frame();
			const double frozenAt = frozen->GetTotalTime();
			const double runningAt = running->GetTotalTime();
			for (int i = 0; i < 5; ++i)
				Frame(true);
			EXPECT_EQ(frozen->GetTotalTime(), frozenAt);
			EXPECT_GT(running->GetTotalTime(), runningAt);
			Frame(false);
			EXPECT_GT(frozen->GetTotalTime(), frozenAt);
		}

		TEST_F(WorldParticleHandlerTest, TheDeepestDepthEverSeenKeepsWideningTheQueries)
		{
			std::shared_ptr<ParticleEffect> deep = Create("wp_spark", InView);
			// Set before activation. With a parallax of 0.5 a depth of 1000 widens the view by 500
			// on each side, so the query reaches x = 1700.
			deep->SetDepth(1000.0f);
			// Just right of the view: within the view grown by 500, outside the
			// view itself.
			const std::shared_ptr<ParticleEffect> shallow = Create("wp_spark", {1300.0f, 100.0f});
			Frame();
			EXPECT_EQ(handler_->GetMaxDepth(), 1000.0f);
			deep.reset();
			Frame();
			ASSERT_TRUE(IsFree(0));
			EXPECT_EQ(handler_->GetMaxDepth(), 1000.0f);
			// The wide query still hits the shallow effect at x = 1300, but its own depth of 0
			// leaves the view ending at 1200, so it is dropped after the hit.
			EXPECT_TRUE(Collected(View()).empty());
			EXPECT_EQ(handler_->GetTreeHits().size(), 1u) << "the released depth no longer widens the query";
		}

		// Each tree hit is tested against the view grown by its own depth, with
		// strict comparisons; always-visible effects follow untested.
		TEST_F(WorldParticleHandlerTest, CollectingTestsEachHitAtItsOwnDepthAndAppendsTheAlwaysVisible)
		{
			struct Case
			{
				fpVector2 at;
				float depth;
				bool visible;
			};
			// A depth of 10 moves the edges out by 5: x = 1204 lies inside 1205, x = 1205 only
			// touches it and is left out, and -4.5 lies inside -5. The visible cases have the
			// serials 1, 5, 6 and 8.
			const std::vector<Case> cases = {
				{{1199.5f, 100.0f}, 0.0f, true},
				{{1200.0f, 100.0f}, 0.0f, false},
				{{0.0f, 100.0f}, 0.0f, false},
				{{0.5f, 600.0f}, 0.0f, false},
				{{0.5f, 599.5f}, 0.0f, true},
				{{1204.0f, 100.0f}, 10.0f, true},
				{{1205.0f, 100.0f}, 10.0f, false},
				{{-4.5f, -4.5f}, 10.0f, true},
			};
			std::vector<std::shared_ptr<ParticleEffect>> held;
			for (const Case& c : cases)
			{
				held.push_back(Create("wp_spark", c.at));
				held.back()->SetDepth(c.depth);
			}
			held.push_back(Create("wp_spark", OffScreen, false, false, true));
			Frame();
			handler_->GetVisibleEntries().clear();
			// An empty entry stands in for what a caller has already put in the list; collecting
			// must add behind it, which is why the loop below starts at 1.
			handler_->GetVisibleEntries().push_back({});
			handler_->CollectVisible(View());
			const std::vector<VisibleParticleEntry>& entries = handler_->GetVisibleEntries();
			std::vector<uint32_t> orders;
			for (std::size_t i = 1; i < entries.size(); ++i)
				orders.push_back(entries[i].order);
			ASSERT_FALSE(orders.empty());
			EXPECT_EQ(orders.back(), static_cast<uint32_t>(cases.size() + 1)) << "the always-visible one comes last";
			orders.pop_back();
			std::sort(orders.begin(), orders.end());
			std::vector<uint32_t> expected;
			// Serials start at 1 and follow the order of creation, so case i has serial i + 1.
			for (std::size_t i = 0; i < cases.size(); ++i)
				if (cases[i].visible)
					expected.push_back(static_cast<uint32_t>(i + 1));
			EXPECT_EQ(orders, expected);
			EXPECT_EQ(entries.front().effect, nullptr) << "the caller's entries were kept";
		}

		TEST_F(WorldParticleHandlerTest, AMovedEffectMovesItsProxyIntoView)
		{
			const std::shared_ptr<ParticleEffect> effect = Create("wp_spark", OffScreen);
			Frame();
			EXPECT_TRUE(Collected(View()).empty());
			effect->SetBounds({4990.0f, 90.0f, 5010.0f, 110.0f});
			// No frame runs between the move and the query, so setting the position must itself
			// bring the tree up to date.
			effect->SetPosition(InView);
			// The box widened by the move now covers the view.
			EXPECT_EQ(Collected(View()), std::vector<uint32_t>{1u});
		}

		TEST_F(WorldParticleHandlerTest, EffectsOutlivingTheHandlerLoseTheirCallback)
		{
			const std::shared_ptr<ParticleEffect> effect = Create("wp_spark", InView);
			Frame();
			// The effect is still held here, so the handler has to detach its callback from it
			// while being destroyed.
			handler_.reset();
			// Would reach into the destroyed tree.
			effect->SetPosition(OffScreen);
			EXPECT_EQ(effect->GetPosition().x, OffScreen.x);
		}
	}
}
