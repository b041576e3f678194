/*
 * Exercises the asset cache with small asset classes whose loads succeed, fail, nest or wait on
 * command. An asset is requested by class and name: Get makes and loads it when it is new, Find
 * only looks, and StartLoadAsync loads on a work queue and reports back on another. Flush then
 * drops assets by persistence level unless something outside still holds them. The fixture gives
 * each test a new cache and log, and the last tests cover the listers that turn bundle files into
 * asset names.
 */
#include "Common/Engine/AssetHandler.h"

#include "Common/Engine/AssetListers.h"
#include "Common/Shared/StringTools.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Support/ThreadTestSupport.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The test's asset classes live in a named namespace: their readable names
// appear in the log lines checked below.
namespace vek::assettest
{
	// Loads at once and counts its loads.
	class Apple : public Asset
	{
	public:
		// Goes through the loading state to loaded within the call, so a Get that made the object
		// returns it ready for use.
		void Load(AssetHandler&) override
		{
			++loads;
			SetLoadState(StateLoading);
			SetLoadState(StateLoaded);
		}
		void Reload(AssetHandler&, const ChangedFileSet&) override {}

		// Belongs to the object, not the class: an asset that is dropped and made again starts
		// from 0. Atomic because loads may run on several threads.
		std::atomic<int> loads{0};
	};

	// Behaves like Apple but is a type of its own, which is what the cache has to tell apart.
	class Pear : public Apple
	{
	};

	// Never registered with any cache.
	class Quince : public Apple
	{
	};

	// Its data cannot be read.
	class Broken : public Asset
	{
	public:
		// Ends as failed, so the object exists but IsLoaded stays false. Get leaves it in the
		// cache, while Find and the asynchronous completion give an empty pointer.
		void Load(AssetHandler&) override
		{
			SetLoadState(StateLoading);
			SetLoadState(StateFailed);
		}
		void Reload(AssetHandler&, const ChangedFileSet&) override {}
	};

	// Like an asset set: holds the apples name + "/1" and name + "/2", asked for
	// from inside its own load.
	class Basket : public Asset
	{
	public:
		// Calls back into the cache while its own load is still running, so the cache must not
		// hold a lock here that Get needs.
		void Load(AssetHandler& handler) override
		{
			SetLoadState(StateLoading);
			for (const char* suffix : {"/1", "/2"})
			{
				auto member = handler.Get<Apple>(InternStdString(GetName().ToStdString() + suffix));
				if (member && member->IsLoaded())
					members.push_back(member);
			}
			SetLoadState(StateLoaded);
		}
		void Reload(AssetHandler&, const ChangedFileSet&) override {}

		// Strong references: as long as the basket lives, its apples count as held from outside
		// the cache.
		std::vector<std::shared_ptr<Asset>> members;
	};

	// Asks the cache for its own key while loading.
	class Mirror : public Asset
	{
	public:
		void Load(AssetHandler& handler) override
		{
			SetLoadState(StateLoading);
			auto self = handler.Get<Mirror>(GetName());
			// The nested request has to give this same object in its unfinished state. Waiting for
			// the load to end would block forever, and a second object would start another load.
			sawItselfLoading = self.get() == this && self->GetLoadState() == StateLoading;
			SetLoadState(StateLoaded);
		}
		void Reload(AssetHandler&, const ChangedFileSet&) override {}

		bool sawItselfLoading = false;
	};

	// Stops in the middle of its load until the test lets it go on.
	class Gate : public Asset
	{
	public:
		// Static because the cache creates the Gate and the test cannot hand it anything. Both
		// must be set before the first request, as Load uses them unchecked.
		static inline test::Signal* entered = nullptr;
		static inline test::Signal* release = nullptr;

		void Load(AssetHandler&) override
		{
			++loads;
			SetLoadState(StateLoading);
			// Signalled only after the state is set, so whoever wakes up on it finds the asset in
			// StateLoading.
			entered->Set();
			release->WaitFor();
			SetLoadState(StateLoaded);
		}
		void Reload(AssetHandler&, const ChangedFileSet&) override {}

		std::atomic<int> loads{0};
	};

	// Records how the cache uses its texture part.
	class RecordingTextures : public ITextureCache
	{
	public:
		// Shared between the test and the texture part, so the test can still read it after the
		// cache has destroyed the latter.
		struct Record
		{
			int flushes = 0;
			int logs = 0;
			// Whether the watched asset was already gone at each flush.
			std::vector<bool> watchedGoneAtFlush;
			bool watchedGoneAtDestruction = false;
			// Weak, so that watching an asset does not keep it alive and spoil the result.
			std::weak_ptr<Asset> watched;
		};

		explicit RecordingTextures(std::shared_ptr<Record> record) : record_(std::move(record)) {}
		~RecordingTextures() override { record_->watchedGoneAtDestruction = record_->watched.expired(); }

		void Flush() override
		{
			++record_->flushes;
			record_->watchedGoneAtFlush.push_back(record_->watched.expired());
		}
		void LogTextures() override { ++record_->logs; }

	private:
		std::shared_ptr<Record> record_;
	};
}

namespace vek
{
	using namespace assettest;

	namespace
	{
		mapped_const_string_ref Name(const char* text)
		{
			return InternString(text);
		}

		// Leaves Quince out on purpose: the tests use it as the unregistered class.
		void RegisterTestTypes(AssetHandler& handler)
		{
			handler.RegisterAssetType<Apple>("Apple");
			handler.RegisterAssetType<Pear>("Pear");
			handler.RegisterAssetType<Broken>("Broken");
			handler.RegisterAssetType<Basket>("Basket");
			handler.RegisterAssetType<Mirror>("Mirror");
			handler.RegisterAssetType<Gate>("Gate");
		}

		class AssetHandlerTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				Thread::Init();
				// A global setting, so it is reset on both sides of a test to keep one test's mode
				// out of the next.
				AssetLoadWarningMode = 0;
				handler_ = std::make_unique<AssetHandler>();
				RegisterTestTypes(*handler_);
			}

			void TearDown() override
			{
				handler_.reset();
				AssetLoadWarningMode = 0;
			}

			std::size_t LoadWarnings() const { return log_.CountContaining("Loading asset "); }

			test::LogCapture log_;
			std::unique_ptr<AssetHandler> handler_;
		};

		TEST_F(AssetHandlerTest, SameClassAndNameGiveOneObjectAnotherClassASecond)
		{
			auto first = handler_->Get<Apple>(Name("fruit"));
			// Puts the name together at run time, so the match cannot come from using the same
			// literal twice.
			auto again = handler_->Get<Apple>(InternStdString(std::string("fru") + "it"));
			auto pear = handler_->Get<Pear>(Name("fruit"));

			ASSERT_TRUE(first && pear);
			EXPECT_EQ(first, again);
			// Pear derives from Apple, so both are compared as Asset pointers to show that these
			// are two objects.
			EXPECT_NE(static_cast<Asset*>(first.get()), static_cast<Asset*>(pear.get()));
			EXPECT_EQ(first->loads, 1);
			EXPECT_EQ(pear->loads, 1);
			EXPECT_TRUE(first->IsLoaded());
			EXPECT_EQ(first->GetType(), &typeid(Apple));
			EXPECT_EQ(pear->GetType(), &typeid(Pear));
			EXPECT_STREQ(first->GetName().c_str(), "fruit");
			EXPECT_EQ(first->GetPersistence(), AssetPersistence::Level);
		}

		TEST_F(AssetHandlerTest, UnregisteredClassGivesEmptyPointerAndIsNotCached)
		{
			EXPECT_EQ(handler_->Get<Quince>(Name("q")), nullptr);

			// Had the empty result been cached, this would give it again.
			handler_->RegisterAssetType<Quince>("Quince");
			auto quince = handler_->Get<Quince>(Name("q"));
			ASSERT_NE(quince, nullptr);
			EXPECT_TRUE(quince->IsLoaded());
		}

		TEST_F(AssetHandlerTest, RegistryKeepsTheFirstRegistrationOfAClassOrName)
		{
			// Neither call may change anything. Quince stays unregistered because its name is
			// taken, and "Fruit" is not added because Apple already has an entry. The lookups
			// below also show that names are case-sensitive.
			handler_->RegisterAssetType<Quince>("Apple");  // name taken
			handler_->RegisterAssetType<Apple>("Fruit");   // class taken

			auto apple = handler_->FindAssetType("Apple");
			ASSERT_TRUE(apple.has_value());
			EXPECT_EQ(apple->type, &typeid(Apple));
			EXPECT_STREQ(apple->typeName, "Apple");
			EXPECT_FALSE(apple->folderLister);
			EXPECT_FALSE(handler_->FindAssetType("Fruit").has_value());
			EXPECT_FALSE(handler_->FindAssetType("apple").has_value());
			EXPECT_EQ(handler_->Get<Quince>(Name("q")), nullptr);
		}

		TEST_F(AssetHandlerTest, WarningModesWarnOnlyOnTheMainThread)
		{
			struct Case
			{
				std::int32_t mode;
				bool cachedBefore;
				bool registered;
				bool onWorker;
				std::size_t warnings;
			};
			// Mode 1 warns when the asset is not cached yet, mode 2 on a request for a cached one
			// as well, and mode 0 not at all. Requests from a worker stay silent in both modes.
			const Case cases[] = {
				{0, false, true, false, 0},
				{1, false, true, false, 1},
				{1, true, true, false, 0},
				{1, false, false, false, 1},  // mode 1 mentions an unregistered class too
				{2, false, true, false, 1},
				{2, true, true, false, 1},
				{2, false, false, false, 1},
				{1, false, true, true, 0},
				{2, true, true, true, 0},
			};
			int round = 0;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " cached " << c.cachedBefore << " registered "
												  << c.registered << " worker " << c.onWorker);
				// A new name for each case, or an earlier round would leave the asset cached and
				// turn a first request into a repeated one.
				const mapped_const_string_ref name = InternStdString("warn" + std::to_string(round++));
				if (c.cachedBefore)
					handler_->Get<Apple>(name);
				log_.Sink().Clear();
				AssetLoadWarningMode = c.mode;
				auto request = [&] {
					if (c.registered)
						handler_->Get<Apple>(name);
					else
						handler_->Get<Quince>(name);
				};
				// Joined before the mode is reset and the warnings are counted, so the request has
				// finished by then.
				if (c.onWorker)
					std::thread(request).join();
				else
					request();
				AssetLoadWarningMode = 0;
				EXPECT_EQ(LoadWarnings(), c.warnings);
			}
		}

		TEST_F(AssetHandlerTest, WarningNamesTheClassAndTheQuotedName)
		{
			log_.Sink().Clear();
			AssetLoadWarningMode = 1;
			handler_->Get<Apple>(Name("Fruit/apple"));
			const auto lines = log_.Lines();
			// A failed check has to end the test here, since the next line reads the first entry.
			ASSERT_EQ(lines.size(), 1u);
			EXPECT_EQ(lines[0], "WARNING: Loading asset <vek::assettest::Apple>:\"Fruit/apple\" on main thread.\n");
		}

		TEST_F(AssetHandlerTest, LoadMayAskForOtherAssetsAndForItself)
		{
			std::shared_ptr<Basket> basket;
			std::shared_ptr<Mirror> mirror;
			// Puts a time limit on the nested requests, so a deadlock in the cache is reported as
			// a failure.
			test::FinishesWithin("nested requests", [&] {
				basket = handler_->Get<Basket>(Name("basket"));
				mirror = handler_->Get<Mirror>(Name("mirror"));
			});
			ASSERT_TRUE(basket && mirror);
			EXPECT_TRUE(basket->IsLoaded());
			ASSERT_EQ(basket->members.size(), 2u);
			EXPECT_EQ(basket->members[0], handler_->Get<Apple>(Name("basket/1")));
			EXPECT_TRUE(mirror->sawItselfLoading);
			EXPECT_TRUE(mirror->IsLoaded());
		}

		TEST_F(AssetHandlerTest, FindNeverLoadsAndWarnsWhenNotLoaded)
		{
			EXPECT_EQ(handler_->Find<Apple>(Name("later")), nullptr);
			EXPECT_TRUE(log_.Contains("WARNING: Asset <vek::assettest::Apple>:\"later\" not loaded.\n"));
			EXPECT_EQ(handler_->Find<Broken>(Name("broken")), nullptr);

			auto apple = handler_->Get<Apple>(Name("later"));
			EXPECT_EQ(apple->loads, 1);  // the Find before it created nothing
			handler_->Get<Broken>(Name("broken"));
			log_.Sink().Clear();
			EXPECT_EQ(handler_->Find<Apple>(Name("later")), apple);
			EXPECT_EQ(handler_->Find<Broken>(Name("broken")), nullptr);  // cached but failed
			// Only the failed asset is reported. The loaded apple is found without a message.
			EXPECT_EQ(log_.CountContaining("not loaded."), 1u);
			EXPECT_EQ(apple->loads, 1);
		}

		TEST_F(AssetHandlerTest, MainThreadAndWorkerShareOneObjectWhileItLoads)
		{
			test::Signal entered;
			test::Signal release;
			Gate::entered = &entered;
			Gate::release = &release;

			std::shared_ptr<Gate> fromWorker;
			std::thread worker([&] { fromWorker = handler_->Get<Gate>(Name("gate")); });
			ASSERT_TRUE(entered.WaitFor());

			// The worker is still inside Load and release is not set yet, so this Get must return
			// the unfinished object at once. If it waited for the load, the test would hang.
			auto fromMain = handler_->Get<Gate>(Name("gate"));
			ASSERT_NE(fromMain, nullptr);
			EXPECT_EQ(fromMain->GetLoadState(), Asset::StateLoading);
			EXPECT_FALSE(fromMain->IsLoaded());
			EXPECT_EQ(handler_->Find<Gate>(Name("gate")), nullptr);

			release.Set();
			worker.join();
			EXPECT_EQ(fromWorker, fromMain);
			EXPECT_TRUE(fromMain->IsLoaded());
			EXPECT_EQ(fromMain->loads, 1);
			EXPECT_EQ(handler_->Find<Gate>(Name("gate")), fromMain);
			// The signals are locals of this test, so the static pointers must not outlive them.
			Gate::entered = nullptr;
			Gate::release = nullptr;
		}

		TEST_F(AssetHandlerTest, RequestsRacingForANewKeyGetOneObjectLoadedOnce)
		{
			constexpr int threadCount = 8;
			for (int round = 0; round < 20; ++round)
			{
				const mapped_const_string_ref name = InternStdString("race" + std::to_string(round));
				// Lets all eight threads go at the same moment, which makes them likely to meet on
				// the new key. Twenty rounds with fresh names repeat the attempt.
				std::latch start(threadCount);
				std::vector<std::shared_ptr<Apple>> results(threadCount);
				std::vector<std::thread> threads;
				for (int i = 0; i < threadCount; ++i)
					threads.emplace_back([&, i] {
						start.arrive_and_wait();
						// Each thread writes only its own slot of a vector that already has its
						// full size, so no lock is needed. The results are read after the joins.
						results[i] = handler_->Get<Apple>(name);
					});
				for (std::thread& thread : threads)
					thread.join();
				ASSERT_NE(results[0], nullptr);
				for (const auto& result : results)
					EXPECT_EQ(result, results[0]);
				EXPECT_EQ(results[0]->loads, 1);
			}
		}

		TEST_F(AssetHandlerTest, LoadAsyncHandsTheLoadedAssetOrNothingOnTheCompletionQueue)
		{
			PumpedWorkQueue mainQueue;
			std::shared_ptr<const Apple> apple;
			// Starts out non-empty, so finding it empty at the end proves that the completion ran
			// and was handed nothing.
			std::shared_ptr<const Broken> broken = std::make_shared<Broken>();
			std::thread::id appleThread;
			{
				ThreadedWorkQueue worker;
				handler_->StartLoadAsync<Apple>(worker, Name("async"), [&](std::shared_ptr<const Apple> loaded) {
					apple = std::move(loaded);
					appleThread = std::this_thread::get_id();
				}, mainQueue);
				handler_->StartLoadAsync<Broken>(worker, Name("async"),
					[&](std::shared_ptr<const Broken> loaded) { broken = std::move(loaded); }, mainQueue);
				// Without a completion nothing is queued back.
				handler_->StartLoadAsync<Pear>(worker, Name("async"), {}, mainQueue);
				// The worker must have finished before the block ends. Otherwise the completions
				// might not be queued yet when the test pumps.
				ASSERT_TRUE(test::WaitUntil([&] { return !worker.HasPendingWork(); }));
			}
			EXPECT_EQ(apple, nullptr);  // nothing runs before the pump
			mainQueue.Pump();
			ASSERT_NE(apple, nullptr);
			EXPECT_TRUE(apple->IsLoaded());
			// The completion ran on the pumping thread, not on the worker that loaded the asset.
			EXPECT_EQ(appleThread, std::this_thread::get_id());
			EXPECT_EQ(broken, nullptr);
			EXPECT_FALSE(mainQueue.HasPendingWork());
			EXPECT_NE(handler_->Find<Pear>(Name("async")), nullptr);  // loaded all the same
		}

		TEST(AssetPersistenceTest, NamesReadExactly)
		{
			struct Case
			{
				const char* text;
				std::int32_t level;
			};
			// Six words are known and give three levels. Anything else gives 0, including a wrong
			// case, a trailing space, a digit or null.
			const Case cases[] = {
				{"low", 0}, {"normal", 0}, {"level", 0}, {"state", 1}, {"high", 1}, {"forever", 2},
				{"Forever", 0}, {"HIGH", 0}, {"forever ", 0}, {"", 0}, {"2", 0}, {nullptr, 0},
			};
			for (const Case& c : cases)
				EXPECT_EQ(ParseAssetPersistence(c.text), c.level) << (c.text ? c.text : "(null)");
		}

		TEST_F(AssetHandlerTest, FlushKeepsHigherPersistenceAndWhatIsHeldOutside)
		{
			// Weak pointers watch the assets without holding them. Only "held" has a strong
			// reference here, and that alone has to keep it, since its level is the lowest.
			std::weak_ptr<Apple> level = handler_->Get<Apple>(Name("level"));
			std::weak_ptr<Apple> state = handler_->Get<Apple>(Name("state"));
			state.lock()->SetPersistence(ParseAssetPersistence("high"));
			auto held = handler_->Get<Apple>(Name("held"));
			held->SetPersistence(AssetPersistence::Level);

			// Drops level 0 and below. "state" was raised to 1 by "high" and stays until Flush(1).
			handler_->Flush(0);
			EXPECT_TRUE(level.expired());
			EXPECT_FALSE(state.expired());
			EXPECT_EQ(handler_->Get<Apple>(Name("held")), held);
			EXPECT_EQ(handler_->Get<Apple>(Name("state")), state.lock());
			// A dropped asset is made and loaded anew on the next request.
			EXPECT_EQ(handler_->Get<Apple>(Name("level"))->loads, 1);

			handler_->Flush(1);
			EXPECT_TRUE(state.expired());
			EXPECT_EQ(handler_->Get<Apple>(Name("held")), held);

			std::weak_ptr<Apple> heldWeak = held;
			// With the last outside reference gone, the same Flush(0) that spared the asset before
			// now drops it.
			held.reset();
			handler_->Flush(0);
			EXPECT_TRUE(heldWeak.expired());
		}

		TEST_F(AssetHandlerTest, ForeverAssetsSurviveUntilTheCacheIsDestroyed)
		{
			std::weak_ptr<Apple> forever = handler_->Get<Apple>(Name("forever"));
			forever.lock()->KeepForever();
			forever.lock()->RaisePersistence(AssetPersistence::Level);  // never lowers
			EXPECT_EQ(forever.lock()->GetPersistence(), AssetPersistence::Forever);
			auto outlives = handler_->Get<Apple>(Name("outlives"));
			outlives->KeepForever();

			handler_->Flush(0);
			handler_->Flush(1);
			EXPECT_FALSE(forever.expired());

			// Destroying the cache lets go of Forever assets too. The temporaries from lock()
			// above are gone by now, so nothing else holds "forever".
			handler_.reset();
			EXPECT_TRUE(forever.expired());
			// What was held outside lives on, and its state still works without a cache.
			EXPECT_TRUE(outlives->IsLoaded());
			outlives->SetLoadState(Asset::StateReset);
			EXPECT_EQ(outlives->GetLoadState(), Asset::StateReset);
		}

		TEST_F(AssetHandlerTest, SetAndTheMembersOnlyItHoldsGoInOneFlush)
		{
			std::weak_ptr<Basket> basket = handler_->Get<Basket>(Name("set"));
			std::weak_ptr<Apple> onlyInSet = handler_->Get<Apple>(Name("set/1"));
			auto alsoHeldOutside = handler_->Get<Apple>(Name("set/2"));
			ASSERT_EQ(basket.lock()->members.size(), 2u);

			// "set/1" is held by the cache and by the basket alone. It becomes free only once the
			// basket has gone, so a single pass that met it before the basket would leave it
			// behind. "set/2" stays because of the test's own reference.
			handler_->Flush(0);
			EXPECT_TRUE(basket.expired());
			EXPECT_TRUE(onlyInSet.expired());
			EXPECT_EQ(handler_->Get<Apple>(Name("set/2")), alsoHeldOutside);
		}

		TEST_F(AssetHandlerTest, SetOfHigherPersistenceKeepsItsMembers)
		{
			std::weak_ptr<Basket> basket = handler_->Get<Basket>(Name("kept"));
			basket.lock()->SetPersistence(AssetPersistence::State);
			std::weak_ptr<Apple> member = handler_->Get<Apple>(Name("kept/1"));

			// The member itself is still at the lowest level. It survives because the basket,
			// which is at State, holds it, and at Flush(1) both go together.
			handler_->Flush(0);
			EXPECT_FALSE(basket.expired());
			EXPECT_FALSE(member.expired());
			handler_->Flush(1);
			EXPECT_TRUE(basket.expired());
			EXPECT_TRUE(member.expired());
		}

		TEST(AssetHandlerTexturesTest, TexturesFlushAfterTheAssetsAndGoLast)
		{
			test::LogCapture log;
			Thread::Init();
			auto record = std::make_shared<RecordingTextures::Record>();
			auto handler = std::make_unique<AssetHandler>(std::make_unique<RecordingTextures>(record));
			handler->RegisterAssetType<Apple>("Apple");
			EXPECT_EQ(AssetHandler::GetInstance(), handler.get());

			// The temporary pointer from Get ends with this statement, so only the cache holds the
			// asset when Flush runs.
			record->watched = handler->Get<Apple>(Name("t"));
			handler->Flush(0);
			handler->LogAssets();
			record->watched = handler->Get<Apple>(Name("t2"));
			// Flush(0) would spare this one, so the destructor has to release even Forever assets
			// before it flushes the textures.
			record->watched.lock()->KeepForever();
			handler.reset();

			EXPECT_EQ(AssetHandler::GetInstance(), nullptr);
			EXPECT_EQ(record->flushes, 2);  // the explicit flush and the destructor's
			// One entry for each flush: in both, the asset was gone before the textures were
			// flushed.
			EXPECT_EQ(record->watchedGoneAtFlush, (std::vector<bool>{true, true}));
			EXPECT_EQ(record->logs, 1);
			EXPECT_TRUE(record->watchedGoneAtDestruction);
		}

		TEST_F(AssetHandlerTest, LogAssetsCountsEachClass)
		{
			handler_->Get<Apple>(Name("a1"));
			handler_->Get<Apple>(Name("a2"));
			// Has the same name as an apple but is counted under its own class: two apples and one
			// pear make 3.
			handler_->Get<Pear>(Name("a1"));
			log_.Sink().Clear();
			handler_->LogAssets();
			EXPECT_TRUE(log_.Contains("Cached assets: 3"));
			EXPECT_TRUE(log_.Contains("vek::assettest::Apple: 2"));
			EXPECT_TRUE(log_.Contains("vek::assettest::Pear: 1"));
		}

		TEST(AssetListerTest, PathsBecomeAssetNames)
		{
			struct Case
			{
				const char* path;
				const char* withoutEnding;
				const char* parentFolder;
			};
			// Only the last ending is dropped, so "big.tar.gz" becomes "big.tar", and a dot in a
			// folder name such as "a.b" is left alone. Both kinds of slash separate folders, and a
			// path without one has an empty parent.
			const Case cases[] = {
				{"Fonts/big.fnt", "Fonts/big", "Fonts"},
				{"Fonts/a.b/big", "Fonts/a.b/big", "Fonts/a.b"},
				{"Fonts\\a.b\\big", "Fonts\\a.b\\big", "Fonts\\a.b"},
				{"Fonts/big.tar.gz", "Fonts/big.tar", "Fonts"},
				{"spriteset.dat", "spriteset", ""},
				{"plain", "plain", ""},
				{"", "", ""},
			};
			for (const Case& c : cases)
			{
				EXPECT_EQ(DropPathEnding(c.path), c.withoutEnding) << c.path;
				EXPECT_EQ(ParentFolderOfPath(c.path), c.parentFolder) << c.path;
			}
		}

		TEST(AssetListerTest, ListersFindTheirFilesBelowABundleFolder)
		{
			test::LogCapture log;
			test::TempFolder root;
			// Besides the files to be found there are near misses: another ending, a file outside
			// the listed folder, and "fire.pex", whose ending merely starts with "pe".
			for (const char* path : {"Fonts/body.fnt", "Fonts/Menu/title.fnt", "Fonts/readme.txt", "Other/lost.fnt",
					 "Sprites/hero/spriteset.dat", "Sprites/hero/hero.png", "Sprites/Menus/loader/spriteset.dat",
					 "Particles/fire.pe", "Particles/Sub/smoke.pe", "Particles/fire.pex"})
				root.Write(std::string("Bundle/") + path, "x");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");

			// Sorts the names so that the checks do not depend on the order of the folder listing.
			// Capitals sort before small letters, so "Fonts/Menu/title" precedes "Fonts/body".
			auto sorted = [](std::vector<std::string> names) {
				std::sort(names.begin(), names.end());
				return names;
			};
			using Names = std::vector<std::string>;
			EXPECT_EQ(sorted(FileEndingDropEndingAssetLister("*.fnt")("Fonts")), (Names{"Fonts/Menu/title", "Fonts/body"}));
			// Each spriteset is named by the folder that contains it, so
			// "Sprites/hero/spriteset.dat" gives "Sprites/hero".
			EXPECT_EQ(sorted(FilePatternParentFolderAssetLister("spriteset.dat")("Sprites")),
				(Names{"Sprites/Menus/loader", "Sprites/hero"}));
			EXPECT_EQ(sorted(FileEndingAssetLister("pe")("Particles")),
				(Names{"Particles/Sub/smoke.pe", "Particles/fire.pe"}));
			EXPECT_TRUE(FileEndingAssetLister("pe")("Nowhere").empty());

			// As a registry entry.
			AssetHandler handler;
			handler.RegisterAssetType<Apple>("Apple", FileEndingAssetLister("pe"));
			auto info = handler.FindAssetType("Apple");
			ASSERT_TRUE(info && info->folderLister);
			// The lister can start at a subfolder, and the names still begin at the bundle folder.
			EXPECT_EQ(info->folderLister("Particles/Sub"), (Names{"Particles/Sub/smoke.pe"}));
		}
	}
}
