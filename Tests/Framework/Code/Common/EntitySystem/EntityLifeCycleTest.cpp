/*
 * Follows entities from creation through the added events, removal and the flush that finally
 * destroys them. Removal fires its events at once and hides the entity from GetComponent, but its
 * components stay in their tables, queued, until FlushRemovedEntities erases them and keeps their
 * storage for later spawns. The tests watch this through a recording listener and through the list
 * of ids whose Gamma component was destroyed. That list is static, so a test clears it just before
 * the step it measures. Many tests end with the system's own consistency check, and the last one
 * applies it after every step of a random run.
 */
#include "TestComponents.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Support/EntitySpawner.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vek::test
{
	class EntityLifeCycleTest : public ::testing::Test
	{
	protected:
		void ExpectConsistent()
		{
			std::string failure;
			EXPECT_TRUE(system_->CheckConsistency(&failure)) << failure;
		}

		// Members are built from the top down and destroyed in reverse, so types_ is there before
		// the system and outlives it. spawner_ refers to *system_ and must come after it.
		TestComponentTypes types_;
		LogCapture log_;
		std::unique_ptr<EntitySystem> system_ = std::make_unique<EntitySystem>();
		EntitySpawner spawner_{*system_};
		// Alpha 2, Beta 1, Gamma 3, in the order a resolved definition lists them.
		std::shared_ptr<EntityDefinition> full_ = Define("full", {2, 1, 3});
	};

	TEST_F(EntityLifeCycleTest, CreatingAnnouncesNothingAndAddedFiresInDefinitionOrder)
	{
		// The listener is attached before the entity exists, so the empty record list shows that
		// creation itself fires nothing.
		RecordingEntityListener listener(*system_);
		Entity& entity = *system_->CreateComponents(7, *full_);
		EXPECT_TRUE(listener.records.empty());
		EXPECT_EQ(entity.id, 7u);
		EXPECT_EQ(entity.definition, full_.get());
		EXPECT_EQ(entity.system, system_.get());
		EXPECT_TRUE(entity.components == full_->components);
		// Bit 0, the entity's own record, is left out, so of the four components only the other
		// three count.
		EXPECT_FALSE(entity.keepAlive.Test(0));
		EXPECT_EQ(entity.keepAlive.Count(), 3);
		// Between creation and the announcement the components can be found.
		AlphaComponent* alpha = system_->GetComponent<AlphaComponent>(7);
		ASSERT_NE(alpha, nullptr);
		EXPECT_EQ(alpha->owner, &entity);
		EXPECT_EQ(alpha->definition, full_->records[1].definition.get());
		EXPECT_EQ(entity.GetComponentIfPresent<BetaComponent>()->GetSiblingComponent<AlphaComponent>(), alpha);
		ExpectConsistent();

		system_->FireComponentsAdded(entity);
		// The entity comes first, then the definition's order 2, 1, 3, which differs from index
		// order on purpose: sorting by index would fail here.
		EXPECT_EQ(listener.Types(true), (std::vector<int32_t>{0, 2, 1, 3}));
		EXPECT_EQ(listener.records[0].component, &entity);
		EXPECT_EQ(listener.records[1].component, alpha);
	}

	TEST_F(EntityLifeCycleTest, RemovalFiresInReverseAndHidesTheEntityUntilTheFlush)
	{
		Entity& entity = spawner_.Spawn(*full_);
		const EntityId id = entity.id;
		RecordingEntityListener listener(*system_);
		spawner_.Remove(id, 2);
		EXPECT_EQ(entity.removalCause, 2);
		// The exact reverse of the added order 0, 2, 1, 3, so the entity's own record goes last
		// and handlers of the other components run before it.
		EXPECT_EQ(listener.Types(false), (std::vector<int32_t>{3, 1, 2, 0}));
		EXPECT_EQ(listener.records.back().component, &entity);
		EXPECT_EQ(system_->GetRemovalQueue(), (std::vector<EntityId>{id}));
		EXPECT_EQ(system_->GetComponent<Entity>(id), nullptr);
		EXPECT_EQ(system_->GetComponent<AlphaComponent>(id), nullptr);
		// The table is searched directly and knows nothing of the queue, so it still finds the
		// entity that GetComponent hides.
		EXPECT_EQ(system_->GetTable<Entity>().Find(id), &entity);
		ExpectConsistent();

		// A second removal and an unknown id change nothing.
		system_->RemoveEntity(id);
		system_->RemoveEntity(12345);
		EXPECT_EQ(system_->GetRemovalQueue(), (std::vector<EntityId>{id}));
		EXPECT_EQ(listener.records.size(), 4u);
		EXPECT_TRUE(log_.Problems().empty());
	}

	TEST_F(EntityLifeCycleTest, AnEntityRemovedByARemovedHandlerQueuesBehind)
	{
		const EntityId first = spawner_.Spawn(*full_).id;
		const EntityId second = spawner_.Spawn(*full_).id;
		RecordingEntityListener listener(*system_);
		listener.onRemoved = [&](int32_t type, IEntityComponent& component) {
			// Type 0 is the last removal event of the first entity, so the second is removed from
			// inside the first one's removal. Both give four records, eight in all, and the queue
			// must still list the first ahead.
			if (type == 0 && static_cast<Entity&>(component).id == first)
				system_->RemoveEntity(second);
		};
		system_->RemoveEntity(first);
		EXPECT_EQ(system_->GetRemovalQueue(), (std::vector<EntityId>{first, second}));
		EXPECT_EQ(listener.records.size(), 8u);
		ExpectConsistent();
	}

	TEST_F(EntityLifeCycleTest, AMissingListedComponentIsLoggedAndSkipped)
	{
		const EntityId id = spawner_.Spawn(*full_).id;
		// Taking the component straight out of its table leaves the entity's mask still listing
		// it. Removal must then log the gap, skip type 2 and queue the entity all the same.
		system_->GetTable<AlphaComponent>().Remove(id);
		RecordingEntityListener listener(*system_);
		system_->RemoveEntity(id);
		EXPECT_EQ(listener.Types(false), (std::vector<int32_t>{3, 1, 0}));
		EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"ERROR: Entity full missing component AlphaComponent\n"}));
		EXPECT_EQ(system_->GetRemovalQueue(), (std::vector<EntityId>{id}));
	}

	TEST_F(EntityLifeCycleTest, FlushErasesInRemovalOrderAndFiresNothing)
	{
		std::vector<EntityId> ids;
		for (int i = 0; i < 4; ++i)
			ids.push_back(spawner_.Spawn(*full_).id);
		RecordingEntityListener listener(*system_);
		// The order differs from the spawn order, so the destruction list can only match if the
		// flush follows the queue. ids[1] is never removed and is the one entity left.
		for (const EntityId id : {ids[2], ids[0], ids[3]})
			system_->RemoveEntity(id);
		// The removal events are dropped here, so anything recorded afterwards would have come
		// from the flush.
		listener.records.clear();
		GammaComponent::Destroyed().clear();

		system_->FlushRemovedEntities();
		EXPECT_EQ(GammaComponent::Destroyed(), (std::vector<EntityId>{ids[2], ids[0], ids[3]}));
		EXPECT_TRUE(listener.records.empty());
		EXPECT_TRUE(system_->GetRemovalQueue().empty());
		EXPECT_EQ(system_->GetTable<Entity>().Size(), 1u);
		EXPECT_EQ(system_->GetTable<GammaComponent>().Size(), 1u);
		EXPECT_EQ(system_->GetTable<Entity>().Find(ids[0]), nullptr);
		ExpectConsistent();
	}

	// The queue's ids are known until the flush and forgotten by it: an id
	// taken again after it is a live entity's.
	TEST_F(EntityLifeCycleTest, AFlushForgetsWhichIdsWereQueued)
	{
		const EntityId kept = spawner_.Spawn(*full_).id;
		const EntityId removed = spawner_.Spawn(*full_).id;
		system_->RemoveEntity(removed);
		// The repeated call must not queue the id twice, as the queue's single entry shows.
		system_->RemoveEntity(removed);
		EXPECT_TRUE(system_->IsQueuedForRemoval(removed));
		EXPECT_FALSE(system_->IsQueuedForRemoval(kept));
		EXPECT_EQ(system_->GetRemovalQueue(), (std::vector<EntityId>{removed}));

		system_->FlushRemovedEntities();
		EXPECT_FALSE(system_->IsQueuedForRemoval(removed));
		// The old id is passed in by hand. If the flush had not forgotten it, GetComponent would
		// go on hiding the new entity.
		Entity& again = *system_->CreateComponents(removed, *full_);
		system_->FireComponentsAdded(again);
		EXPECT_EQ(system_->GetComponent<Entity>(removed), &again);
		// An empty queue's flush leaves the next removal to be seen.
		system_->FlushRemovedEntities();
		system_->RemoveEntity(kept);
		EXPECT_TRUE(system_->IsQueuedForRemoval(kept));
		EXPECT_FALSE(system_->IsQueuedForRemoval(removed));
		ExpectConsistent();
	}

	// A flushed entity's components leave their storage for the next spawn:
	// the new entity's components are where the old ones were, fresh and
	// bound to it; the old ones were destroyed at the flush, once, and the
	// storage kept for later spawns destroys nothing bound when the system goes.
	TEST_F(EntityLifeCycleTest, ASpawnAfterAFlushTakesTheFreedStorageFresh)
	{
		Entity& first = spawner_.Spawn(*full_);
		const EntityId firstId = first.id;
		// Both fields are moved off their defaults, so the checks on the second entity can tell a
		// fresh component from a leftover one.
		first.GetComponentIfPresent<AlphaComponent>()->value = 7;
		first.GetComponentIfPresent<GammaComponent>()->flag = true;
		const AlphaComponent* firstAlpha = first.GetComponentIfPresent<AlphaComponent>();
		const Entity* firstRecord = &first;
		spawner_.Remove(firstId, 0);
		GammaComponent::Destroyed().clear();
		system_->FlushRemovedEntities();
		EXPECT_EQ(GammaComponent::Destroyed(), (std::vector<EntityId>{firstId}));

		Entity& second = spawner_.Spawn(*full_);
		// Equal addresses show that the storage was reused, and the differing ids show that it is
		// a new entity. firstRecord is only compared here, never read through.
		EXPECT_EQ(&second, firstRecord);
		EXPECT_NE(second.id, firstId);
		AlphaComponent* alpha = second.GetComponentIfPresent<AlphaComponent>();
		ASSERT_NE(alpha, nullptr);
		EXPECT_EQ(alpha, firstAlpha);
		EXPECT_EQ(alpha->value, 0);
		EXPECT_EQ(alpha->owner, &second);
		EXPECT_FALSE(second.GetComponentIfPresent<GammaComponent>()->flag);
		EXPECT_EQ(system_->GetComponent<AlphaComponent>(firstId), nullptr);
		EXPECT_EQ(system_->GetTable<AlphaComponent>().Size(), 1u);
		ExpectConsistent();

		// The system goes with spares kept: only the live Gamma had an owner.
		spawner_.Spawn(*full_);
		// Two entities are live at this point. Flushing one turns its storage into a spare, so a
		// single bound Gamma remains when the system is destroyed.
		system_->RemoveEntity(second.id);
		system_->FlushRemovedEntities();
		GammaComponent::Destroyed().clear();
		// spawner_ still refers to the destroyed system, so it must not be used from here to the
		// end of the test.
		system_.reset();
		EXPECT_EQ(GammaComponent::Destroyed().size(), 1u);
	}

	TEST_F(EntityLifeCycleTest, AddingATakenIdKeepsItsComponentAndTheSpareStorage)
	{
		Entity& kept = spawner_.Spawn(*full_);
		Entity& gone = spawner_.Spawn(*full_);
		const AlphaComponent* freed = gone.GetComponentIfPresent<AlphaComponent>();
		spawner_.Remove(gone.id, 0);
		system_->FlushRemovedEntities();

		AlphaComponent* existing = kept.GetComponentIfPresent<AlphaComponent>();
		existing->value = 5;
		const IDefinition* alphaDefinition = nullptr;
		for (const ComponentRecord& record : full_->records)
			if (record.type == AlphaComponent::ComponentTypeIndex)
				alphaDefinition = record.definition.get();
		ECTable<AlphaComponent>& alphas = system_->GetTable<AlphaComponent>();
		// Adding under an id that is already in the table returns the component it has, with its
		// value of 5 untouched and the size still 1.
		EXPECT_EQ(alphas.Add(kept.id, alphaDefinition, system_.get()), existing);
		EXPECT_EQ(existing->value, 5);
		EXPECT_EQ(alphas.Size(), 1u);

		// The freed storage is still there for the next new entity.
		Entity& next = spawner_.Spawn(*full_);
		EXPECT_EQ(next.GetComponentIfPresent<AlphaComponent>(), freed);
		ExpectConsistent();
	}

	TEST_F(EntityLifeCycleTest, AnEntityOfTheRecordAloneKeepsNothingAlive)
	{
		auto bare = Define("bare", {});
		Entity& entity = spawner_.Spawn(*bare);
		EXPECT_TRUE(entity.keepAlive.None());
		EXPECT_EQ(entity.components.Count(), 1);
		EXPECT_TRUE(entity.components.Test(0));
		EXPECT_EQ(entity.spawnState, 3);
		EXPECT_EQ(entity.GetComponentIfPresent<AlphaComponent>(), nullptr);
		EXPECT_FALSE(entity.HasComponent<AlphaComponent>());
	}

	TEST_F(EntityLifeCycleTest, IdsCountOnFromLastIdAndSkipZero)
	{
		// The next id is 0xFFFFFFFF. Counting on would then wrap to 0, which is skipped in favour
		// of 1, since saved sections use id 0 to end their list.
		system_->lastId = 0xFFFFFFFEu;
		EXPECT_EQ(spawner_.NextId(), 0xFFFFFFFFu);
		EXPECT_EQ(spawner_.NextId(), 1u);
		EXPECT_EQ(system_->lastId, 1u);
	}

	TEST_F(EntityLifeCycleTest, TheSystemGoesWithItsComponentsInAnyState)
	{
		for (int i = 0; i < 5; ++i)
			spawner_.Spawn(*full_);
		// No flush follows, so a removed entity is still stored when the system goes, and its
		// Gamma counts among the five like the live ones.
		system_->RemoveEntity(2);
		GammaComponent::Destroyed().clear();
		system_.reset();
		EXPECT_EQ(GammaComponent::Destroyed().size(), 5u);
	}

	namespace
	{
		struct AlphaWatcher
		{
			std::vector<int32_t> seen;
			// The sum tests two things in one number: a fresh value of 0 plus a spawnState of 1
			// gives 1.
			void OnAdded(AlphaComponent& alpha) { seen.push_back(alpha.value + alpha.owner->spawnState); }
		};
	}

	TEST_F(EntityLifeCycleTest, TypedHandlersSeeTheirComponentDuringTheSpawn)
	{
		AlphaWatcher watcher;
		EventConnection connection = system_->GetSlot<AlphaComponent>().added.Connect(
			CastedEntityEvent<AlphaComponent>::Call(watcher, &AlphaWatcher::OnAdded));
		spawner_.Spawn(*full_);
		// Added handlers run while spawnState is still 1.
		EXPECT_EQ(watcher.seen, (std::vector<int32_t>{1}));
	}

	TEST_F(EntityLifeCycleTest, ARandomRunOfSpawnsRemovalsAndFlushesStaysConsistent)
	{
		const std::shared_ptr<EntityDefinition> definitions[] = {full_, Define("bare", {}), Define("alpha", {2}),
			Define("gamma", {3})};
		// The fixed seed makes every run take the same steps, so the step number printed on
		// failure is enough to repeat it.
		std::mt19937 random(29);
		std::vector<EntityId> live;
		for (int step = 0; step < 2000; ++step)
		{
			// Of ten equally likely actions, 0 to 4 spawn, 5 to 8 remove and 9 flushes. With
			// nothing live it spawns whatever the draw, which also keeps the modulo by live.size()
			// below from dividing by zero.
			const int action = static_cast<int>(random() % 10);
			if (action < 5 || live.empty())
			{
				live.push_back(spawner_.Spawn(*definitions[random() % 4]).id);
			}
			else if (action < 9)
			{
				const std::size_t which = random() % live.size();
				system_->RemoveEntity(live[which]);
				// The id leaves live as soon as it is removed, not at the flush, so it cannot be
				// picked for removal again.
				live.erase(live.begin() + which);
			}
			else
			{
				system_->FlushRemovedEntities();
			}
			std::string failure;
			ASSERT_TRUE(system_->CheckConsistency(&failure)) << step << ": " << failure;
		}
		// Queued entities still occupy the table, so the sizes can only be compared after a last
		// flush.
		system_->FlushRemovedEntities();
		EXPECT_EQ(system_->GetTable<Entity>().Size(), live.size());
	}
}
