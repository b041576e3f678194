#include "TestComponents.h"

#include "Support/EntitySpawner.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vek::test
{
	namespace
	{
		// Made before any list is pooled, so it goes after the pool at
		// program end: its list is given back to a pool that is gone.
		struct ReleasedAtExit
		{
			~ReleasedAtExit()
			{
				if (list)
					ComponentList::Release(list);
			}
			ComponentListHandle list;
		};
		ReleasedAtExit releasedAtExit;
	}

	class ComponentListTest : public ::testing::Test
	{
	protected:
		std::vector<EntityId> Ids(const ComponentListHandle& list)
		{
			std::vector<EntityId> ids;
			for (const ComponentList::Entry& entry : *list)
				ids.push_back(entry.id);
			std::sort(ids.begin(), ids.end());
			return ids;
		}

		void ExpectPoolConsistent()
		{
			std::string failure;
			EXPECT_TRUE(ComponentListPool::CheckConsistency(&failure)) << failure;
		}

		TestComponentTypes types_;
		LogCapture log_;
		EntitySystem system_;
		EntitySpawner spawner_{system_};
	};

	TEST_F(ComponentListTest, AllOfATypeWithoutComponentsIsAnEmptyList)
	{
		ComponentListHandle list = system_.GetAll<AlphaComponent>();
		ASSERT_TRUE(list);
		EXPECT_EQ(list->Size(), 0u);
		EXPECT_TRUE(list->begin() == list->end());
		EXPECT_EQ(list->system, &system_);
		ComponentList::Release(list);
	}

	TEST_F(ComponentListTest, IterationHidesQueuedEntitiesAndFilterDropsThem)
	{
		auto withAlpha = Define("withAlpha", {2});
		auto bare = Define("bare", {});
		for (int i = 0; i < 3; ++i)
			spawner_.Spawn(*withAlpha);
		spawner_.Spawn(*bare);
		system_.RemoveEntity(2);

		ComponentListHandle alphas = system_.GetAll<AlphaComponent>();
		EXPECT_EQ(alphas->Size(), 3u);
		EXPECT_EQ(Ids(alphas), (std::vector<EntityId>{1, 3}));
		for (const ComponentList::Entry& entry : *alphas)
			EXPECT_EQ(entry.Get<AlphaComponent>().owner->id, entry.id);

		ComponentListHandle entities = system_.GetAll<Entity>();
		ComponentListHandle filtered = ComponentList::Filter<AlphaComponent>(entities);
		EXPECT_EQ(filtered->Size(), 2u);
		EXPECT_EQ(Ids(filtered), (std::vector<EntityId>{1, 3}));
		EXPECT_EQ(filtered->system, &system_);

		// A list whose every entity is queued visits nothing.
		system_.RemoveEntity(1);
		system_.RemoveEntity(3);
		EXPECT_TRUE(alphas->begin() == alphas->End());
		for (ComponentListHandle* list : {&alphas, &entities, &filtered})
			ComponentList::Release(*list);
		ExpectPoolConsistent();
	}

	TEST_F(ComponentListTest, ReleasedListsComeBackEmptyWithTheirStorage)
	{
		auto withAlpha = Define("withAlpha", {2});
		for (int i = 0; i < 20; ++i)
			spawner_.Spawn(*withAlpha);
		ComponentListHandle list = system_.GetAll<AlphaComponent>();
		ComponentList* const kept = list.get();
		const std::size_t capacity = list->entries.capacity();
		const std::size_t pooled = ComponentListPool::Size();

		ComponentList::Release(list);
		EXPECT_FALSE(list);
		EXPECT_EQ(ComponentListPool::Size(), pooled + 1);
		EXPECT_TRUE(ComponentListPool::Contains(kept));
		ExpectPoolConsistent();

		ComponentListHandle again;
		ComponentList::Acquire(again);
		EXPECT_EQ(again.get(), kept);
		EXPECT_TRUE(again->entries.empty());
		EXPECT_EQ(again->entries.capacity(), capacity);
		EXPECT_EQ(again->refCount, 1);
		EXPECT_EQ(ComponentListPool::Size(), pooled);

		// Two holders: one release leaves the list with the other.
		ComponentListHandle second = again;
		EXPECT_EQ(again->refCount, 2);
		ComponentList::Release(second);
		EXPECT_FALSE(ComponentListPool::Contains(kept));
		EXPECT_EQ(again->refCount, 1);
		ComponentList::Release(again);
		ExpectPoolConsistent();
	}

	// A frame's queries keep their lists in handles that just end: the list
	// must come back with its storage, or every frame allocates it again.
	TEST_F(ComponentListTest, AHandleThatEndsGivesItsListBackToThePoolWithItsStorage)
	{
		auto withAlpha = Define("withAlpha", {2});
		for (int i = 0; i < 20; ++i)
			spawner_.Spawn(*withAlpha);
		ComponentList* kept = nullptr;
		std::size_t capacity = 0;
		std::size_t pooled = 0;
		{
			const ComponentListHandle list = system_.GetAll<AlphaComponent>();
			ComponentListHandle shared = list;
			kept = list.get();
			capacity = list->entries.capacity();
			pooled = ComponentListPool::Size();
		}
		EXPECT_EQ(ComponentListPool::Size(), pooled + 1);
		EXPECT_TRUE(ComponentListPool::Contains(kept));
		ExpectPoolConsistent();

		const ComponentListHandle again = system_.GetAll<AlphaComponent>();
		EXPECT_EQ(again.get(), kept);
		EXPECT_EQ(again->entries.capacity(), capacity);
		EXPECT_EQ(again->Size(), 20u);
	}

	TEST_F(ComponentListTest, AcquiringIntoAHandleThatHoldsAListAlonePoolsTheOldList)
	{
		ComponentListHandle spare;
		ComponentList::Acquire(spare);
		ComponentList* const pooledList = spare.get();
		ComponentList::Release(spare);

		ComponentListHandle held;
		ComponentList::Acquire(held);
		ASSERT_EQ(held.get(), pooledList);
		ComponentListHandle other(new ComponentList());
		ComponentList* const old = other.get();
		ComponentList::Release(held);

		// other holds its list alone: taking the pooled list into it gives the
		// old one back to the pool, and the pool stays whole.
		const std::size_t before = ComponentListPool::Size();
		ComponentList::Acquire(other);
		EXPECT_EQ(other.get(), pooledList);
		EXPECT_EQ(other->refCount, 1);
		EXPECT_TRUE(ComponentListPool::Contains(old));
		EXPECT_FALSE(ComponentListPool::Contains(pooledList));
		EXPECT_EQ(ComponentListPool::Size(), before);
		ExpectPoolConsistent();
		ComponentList::Release(other);
	}

	TEST_F(ComponentListTest, AssignPoolsTheTargetsListOnlyWhenItWasTheLastHolder)
	{
		ComponentListHandle a;
		ComponentListHandle b;
		ComponentList::Acquire(a);
		ComponentList::Acquire(b);
		ComponentList* const first = a.get();

		// Last holder: a's old list goes to the pool, a now shares b's.
		ComponentList::Assign(a, b);
		EXPECT_EQ(a.get(), b.get());
		EXPECT_EQ(b->refCount, 2);
		EXPECT_TRUE(ComponentListPool::Contains(first));

		// Not the last holder: a lets go of b's list and takes c's.
		ComponentListHandle c;
		ComponentList::Acquire(c);
		EXPECT_EQ(c.get(), first);
		ComponentList::Assign(a, c);
		EXPECT_EQ(b->refCount, 1);
		EXPECT_EQ(c->refCount, 2);
		EXPECT_FALSE(ComponentListPool::Contains(b.get()));

		// Onto itself nothing changes.
		ComponentList::Assign(b, b);
		EXPECT_EQ(b->refCount, 1);
		EXPECT_FALSE(ComponentListPool::Contains(b.get()));

		ComponentList::Release(a);
		ComponentList::Release(b);
		ComponentList::Release(c);
		ExpectPoolConsistent();
	}

	// An object that outlives the pool hands its list back at program end;
	// the list is freed, not pushed onto the pool's freed storage (which the
	// sanitizers report, and which corrupts the heap without them).
	TEST_F(ComponentListTest, AListReleasedAfterThePoolWentIsFreed)
	{
		EXPECT_EXIT(
			{
				// The pool holds storage that goes with it.
				ComponentListHandle pooled;
				ComponentList::Acquire(pooled);
				ComponentList::Release(pooled);
				ComponentList::Acquire(releasedAtExit.list);
				std::exit(0);
			},
			::testing::ExitedWithCode(0), "");
	}

	TEST_F(ComponentListTest, ComponentsNeverMoveWhileTheirTableGrows)
	{
		auto withAlpha = Define("withAlpha", {2, 3});
		const EntityId id = spawner_.Spawn(*withAlpha).id;
		AlphaComponent* const alpha = system_.GetComponent<AlphaComponent>(id);
		alpha->value = 42;
		for (int i = 0; i < 10000; ++i)
			spawner_.Spawn(*withAlpha);
		EXPECT_EQ(system_.GetComponent<AlphaComponent>(id), alpha);
		EXPECT_EQ(alpha->value, 42);
		EXPECT_EQ(alpha->owner, system_.GetComponent<Entity>(id));
		std::string failure;
		EXPECT_TRUE(system_.CheckConsistency(&failure)) << failure;
	}

#if defined(__SANITIZE_ADDRESS__)
#define VEK_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEK_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VEK_TEST_ADDRESS_SANITIZER
	// A range-for over the list of a temporary handle walks a list that is
	// back in the pool, where the walk's own nested query refills it. The
	// pooled storage is poisoned, so the walk is reported at its first read,
	// whether or not anything refills the list.
	TEST_F(ComponentListTest, WalkingTheListOfATemporaryHandleIsReported)
	{
		auto withAlpha = Define("withAlpha", {2});
		for (int i = 0; i < 4; ++i)
			spawner_.Spawn(*withAlpha);
		const auto walk = [this] {
			std::size_t seen = 0;
			for (const ComponentList::Entry& entry : *system_.GetAll<AlphaComponent>())
				seen += entry.id != 0 ? 1 : 0;
			return seen;
		};
		EXPECT_DEATH(walk(), "use-after-poison");

		// Held in a local, the same walk with a nested query inside reads its own list.
		const ComponentListHandle alphas = system_.GetAll<AlphaComponent>();
		std::size_t seen = 0;
		for (const ComponentList::Entry& entry : *alphas)
			seen += system_.GetAll<AlphaComponent>()->Size() + (entry.id != 0 ? 0 : 100);
		EXPECT_EQ(seen, 16u);
	}
#endif
}
