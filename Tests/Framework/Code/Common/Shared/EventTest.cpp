/*
 * Exercises an event that calls its connected listeners in connection order. A handle returned by
 * Connect keeps its listener connected while some copy of it lives; a listener tied to a shared
 * object needs no handle and ends with that object. A dropped listener leaves a dead node behind,
 * which a later Fire or Connect sweeps, and NodeCount lets the tests see this. Further tests have
 * listeners that change or fire the event while it is firing, throw from it, or work on it from
 * several threads.
 */
#include "Common/Shared/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		// A listening object for delegate and object-bound connections.
		struct Listener
		{
			// Not owned: the vector must outlive each fire that reaches this listener.
			std::vector<int>* calls;
			int id;

			void OnFire(int) { calls->push_back(id); }
		};

		class EventTest : public testing::Test
		{
		protected:
			// A callable listener that records its id.
			auto Record(int id)
			{
				return [this, id](int) { calls.push_back(id); };
			}

			Event<int> event;
			std::vector<int> calls;
		};
	}

	TEST_F(EventTest, ListenersOfEveryKindRunInConnectionOrder)
	{
		event.Fire(0);
		EXPECT_TRUE(calls.empty());

		Listener byDelegate{&calls, 2};
		auto byObject = std::make_shared<Listener>(Listener{&calls, 3});
		EventConnection first = event.Connect(Record(1));
		EventConnection second = event.Connect(fastdelegate::MakeDelegate(&byDelegate, &Listener::OnFire));
		// The returned handle is dropped on purpose: the connection lives as long as byObject
		// does, so 3 still shows up in both fires.
		event.Connect(byObject, &Listener::OnFire);
		EventConnection fourth = event.Connect(Record(4));

		event.Fire(0);
		event.Fire(0);
		EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
	}

	TEST(Event, CarriesUpToFourArgumentsToTheListener)
	{
		std::string seen;
		Event<> none;
		Event<int, const std::string&, char, double> four;
		EventConnection a = none.Connect([&] { seen += "none;"; });
		EventConnection b = four.Connect([&](int i, const std::string& s, char c, double d) {
			// For 1, "two", '3' and 4.0 this appends "1", "two", "3" and "4", the cast cutting the
			// double to an int.
			seen += std::to_string(i) + s + c + std::to_string(static_cast<int>(d));
		});
		none.Fire();
		four.Fire(1, "two", '3', 4.0);
		EXPECT_EQ(seen, "none;1two34");
	}

	TEST_F(EventTest, DroppedHandleIsNeverCalledAgainAndItsNodeIsSwept)
	{
		// Swept either by the next fire, which reaches the node, or by the next
		// connection, which walks the whole list.
		for (bool sweepByFire : {true, false})
		{
			SCOPED_TRACE(sweepByFire ? "fire" : "connect");
			Event<int> local;
			calls.clear();
			EventConnection first = local.Connect(Record(1));
			EventConnection second = local.Connect(Record(2));
			EventConnection third = local.Connect(Record(3));
			first.reset();
			third.reset();

			// Declared outside the branch so that the listener connected there is still alive for
			// the second fire.
			EventConnection later;
			if (sweepByFire)
				local.Fire(0);
			else
				later = local.Connect(Record(4));
			// Fire leaves just the node of 2. Connect sweeps 1 and 3 but adds 4, hence two nodes.
			EXPECT_EQ(local.NodeCount(), sweepByFire ? 1u : 2u);

			local.Fire(0);
			// With the sweep by fire, 2 runs in both fires; otherwise this is the first fire, and
			// it calls 2 and then 4.
			EXPECT_EQ(calls, sweepByFire ? (std::vector<int>{2, 2}) : (std::vector<int>{2, 4}));
		}
	}

	TEST_F(EventTest, CopiesOfAHandleKeepTheListenerConnected)
	{
		EventConnection handle = event.Connect(Record(1));
		EventConnection copy = handle;
		handle.reset();
		event.Fire(0);
		// The last copy goes here, so the next fire calls nothing and sweeps the node.
		copy.reset();
		event.Fire(0);
		EXPECT_EQ(calls, (std::vector<int>{1}));
		EXPECT_EQ(event.NodeCount(), 0u);
	}

	TEST_F(EventTest, ListenerConnectedDuringFireIsCalledByThatFireAfterOlderOnes)
	{
		// Lives outside the lambda so the new listener stays connected after the lambda returns.
		// Testing it first keeps a later call from connecting another one.
		EventConnection added;
		EventConnection first = event.Connect([&](int) {
			calls.push_back(1);
			if (!added)
				added = event.Connect(Record(3));
		});
		EventConnection second = event.Connect(Record(2));
		event.Fire(0);
		EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
	}

	TEST_F(EventTest, ListenerDroppingItsOwnHandleIsCalledThisOnce)
	{
		EventConnection self;
		self = event.Connect([&](int) {
			calls.push_back(1);
			// Drops the last handle while its listener is running: the call in progress still
			// completes, and the next fire skips it.
			self.reset();
		});
		EventConnection other = event.Connect(Record(2));
		event.Fire(0);
		event.Fire(0);
		EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
		EXPECT_EQ(event.NodeCount(), 1u);
	}

	TEST_F(EventTest, ListenerDroppingALaterHandlePreventsThatCall)
	{
		EventConnection later;
		EventConnection first = event.Connect([&](int) {
			calls.push_back(1);
			// The second listener dies while the fire is still at the first, so whether a listener
			// is alive has to be decided when its turn comes, not when the fire starts.
			later.reset();
		});
		later = event.Connect(Record(2));
		EventConnection last = event.Connect(Record(3));
		event.Fire(0);
		EXPECT_EQ(calls, (std::vector<int>{1, 3}));
		EXPECT_EQ(event.NodeCount(), 2u);
	}

	TEST_F(EventTest, ListenerMayFireTheSameEventAgain)
	{
		EventConnection first = event.Connect([&](int depth) {
			calls.push_back(10 + depth);
			if (depth < 2)
				event.Fire(depth + 1);
		});
		EventConnection second = event.Connect([&](int depth) { calls.push_back(20 + depth); });
		event.Fire(0);
		// Fire(0) logs 10 and fires 1 before the second listener has had its turn; that logs 11
		// and fires 2, which logs 12 and 22. As the calls unwind, the second listener runs for
		// depth 1 and then 0: 21, 20.
		EXPECT_EQ(calls, (std::vector<int>{10, 11, 12, 22, 21, 20}));
	}

	TEST_F(EventTest, DestroyingTheListeningObjectStopsItsCalls)
	{
		auto object = std::make_shared<Listener>(Listener{&calls, 1});
		// The delegate itself holds a raw pointer; passing object as well is what ties the
		// connection to its lifetime.
		event.Connect(object, fastdelegate::MakeDelegate(object.get(), &Listener::OnFire));
		EventConnection other = event.Connect(Record(2));
		event.Fire(0);
		object.reset();
		event.Fire(0);
		EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
		EXPECT_EQ(event.NodeCount(), 1u);
	}

	TEST(Event, ListeningObjectOutlivesTheCallThatDropsItsLastOwner)
	{
		struct Owned
		{
			// Points at the test's own shared_ptr, so the listener can drop the last outside owner
			// from within its call.
			std::shared_ptr<Owned>* owner = nullptr;
			bool alive = true;
			~Owned() { alive = false; }
			void OnFire()
			{
				owner->reset();
				EXPECT_TRUE(alive); // and ASan reports the read if the object died
			}
		};
		Event<> event;
		auto object = std::make_shared<Owned>();
		object->owner = &object;
		std::weak_ptr<Owned> watch = object;
		event.Connect(object, &Owned::OnFire);
		bool goneAfterItsCall = false;
		// Runs after the object's listener in the same fire, so it sees whether the event lets go
		// of the object right after that call and not just when the whole fire ends.
		EventConnection probe = event.Connect([&] { goneAfterItsCall = watch.expired(); });
		event.Fire();
		EXPECT_TRUE(goneAfterItsCall);
	}

	TEST(Event, SweptListenerMayUseTheEventWhileItIsDestroyed)
	{
		// A listener's captured state is released after the event's lock is let
		// go, so its destructor may connect to and fire the same event.
		struct Reconnector
		{
			Event<>* event;
			int* fired;
			~Reconnector()
			{
				// The handle is local: this listener is called by the fire below and is gone when
				// the destructor ends, so one destruction adds exactly one to fired.
				EventConnection again = event->Connect([f = fired] { ++*f; });
				event->Fire();
			}
		};
		for (bool sweepByFire : {true, false})
		{
			Event<> event;
			int fired = 0;
			// Made in place: a temporary copy would reconnect as it went.
			std::shared_ptr<Reconnector> state(new Reconnector{&event, &fired});
			EventConnection handle = event.Connect([state] {});
			// Leaves the copy captured by the listener as the last owner, so ~Reconnector runs
			// when the sweep releases that listener.
			state.reset();
			handle.reset();
			if (sweepByFire)
				event.Fire();
			else
				EventConnection unused = event.Connect([] {});
			EXPECT_EQ(fired, 1);
		}
	}

	TEST_F(EventTest, ListenerExceptionLeavesTheEventUsable)
	{
		EventConnection thrower = event.Connect([&](int n) {
			if (n == 0)
				throw std::runtime_error("listener failed");
		});
		EventConnection second = event.Connect(Record(2));
		// The exception leaves Fire before the second listener is reached. The two later fires
		// give 2 and then 2, 3, which they could not do if a lock were still held.
		EXPECT_THROW(event.Fire(0), std::runtime_error);
		event.Fire(1);
		EventConnection third = event.Connect(Record(3));
		event.Fire(1);
		EXPECT_EQ(calls, (std::vector<int>{2, 2, 3}));
	}

	TEST_F(EventTest, NullListenersConnectNothing)
	{
		void (*nullFunction)(int) = nullptr;
		EXPECT_FALSE(event.Connect(nullFunction));
		EXPECT_FALSE(event.Connect(std::function<void(int)>()));
		EXPECT_FALSE(event.Connect(Event<int>::Delegate()));
		// Has no handle checked here; the node count below covers it.
		event.Connect(std::shared_ptr<Listener>(), &Listener::OnFire);
		EXPECT_EQ(event.NodeCount(), 0u);
		event.Fire(0);
	}

	TEST(Event, HandlesMayOutliveTheEvent)
	{
		std::vector<EventConnection> handles;
		{
			Event<int> event;
			for (int i = 0; i < 3; ++i)
				handles.push_back(event.Connect([](int) {}));
		}
		// Releases the handles after the event's destructor has run, so dropping one must not
		// depend on the event still existing.
		handles.clear();
	}

	TEST(Event, ConnectFireAndDropFromSeveralThreads)
	{
		Event<int> event;
		std::atomic<int> heldCalls{0};
		std::atomic<bool> stop{false};
		// Sized before the threads start, so each worker writes its own element and the vector
		// never reallocates under them.
		std::vector<EventConnection> kept(4);

		std::thread firer([&] {
			while (!stop.load())
				event.Fire(0);
		});
		std::vector<std::thread> workers;
		for (int t = 0; t < 4; ++t)
			workers.emplace_back([&, t] {
				std::vector<EventConnection> mine;
				for (int i = 0; i < 2000; ++i)
				{
					mine.push_back(event.Connect([](int) {}));
					// Drops the oldest handle on every third turn, so nodes die while other
					// threads connect and fire.
					if (i % 3 == 0)
						mine.erase(mine.begin());
					if (i % 50 == 0)
						event.Fire(i);
				}
				kept[t] = event.Connect([&heldCalls](int n) {
					// The concurrent fires pass 0 or more, so -1 singles out the last fire, made
					// after the threads have been joined.
					if (n == -1)
						++heldCalls;
				});
			});
		for (auto& worker : workers)
			worker.join();
		stop.store(true);
		firer.join();

		// The workers' own handles died with them; only the kept ones remain.
		event.Fire(-1);
		EXPECT_EQ(heldCalls.load(), 4);
		// That last fire walked the list with nothing else running, so the dead nodes of the
		// workers' handles are swept by now.
		EXPECT_EQ(event.NodeCount(), 4u);
	}
}
