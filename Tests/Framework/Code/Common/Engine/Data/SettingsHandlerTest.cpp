/*
 * Exercises a settings store through its public calls: settings are declared with a default, a
 * persistence and a visibility, then changed, read back and reset. A change is stored under a lock
 * and announced once the lock is released, first on the setting's own event and then on the
 * handler-wide one. The store keeps a value in the type it was given, and the typed getters
 * convert on reading or fall back to the default. Persistence decides whether a change marks the
 * store dirty and whether loading defaults undoes it.
 */
#include "Common/Engine/Data/SettingsHandler.h"

#include "Common/System/SystemCommand.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		using S = SettingsHandler;

		// The settings the system declares in code, as start-up declares them.
		class SettingsHandlerTest : public ::testing::Test
		{
		protected:
			// googletest builds a new fixture object for each test, so values changed in one test
			// do not reach the next.
			SettingsHandlerTest()
			{
				settings_.Register("Version", "The version number of this build.", Variant("0.1.0.0"), S::Permanent,
					S::Internal);
				// Several tests spell out this default of 0.64: as the equal value, the reset
				// value, the getter's fallback and in the text "0.64->0.5". Change them together.
				settings_.Register("MusicVolume", "Normalized music volume.", Variant(0.64f), S::Persistent, S::Public);
				settings_.Register("SoundVolume", "Normalized sound volume.", Variant(1.0f), S::Persistent, S::Public);
				settings_.Register("Menus.EndGame", "", Variant(int32_t(0)), S::Temporary, S::Internal);
				settings_.Register("Menus.TriggerMenu", "", Variant(""), S::Temporary, S::Internal);
			}

			// Counts every notification of one setting: its own event and the
			// handler's event for all settings.
			struct Counter
			{
				int own = 0;
				int all = 0;
				EventConnection ownConnection;
				EventConnection allConnection;
			};

			// Both listeners keep a reference to the counter, so it must stay at the same address
			// while they are connected. The name is copied into the second listener because the
			// handler-wide event reports each changed setting and has to be filtered by name.
			void Watch(Counter& counter, const char* name)
			{
				counter.ownConnection = settings_.GetChangeEvent(name).Connect([&counter](const Variant&) { ++counter.own; });
				counter.allConnection = settings_.OnSettingChanged.Connect(
					[&counter, name = std::string(name)](const std::string& changed, const Variant&, const Variant&) {
						if (changed == name)
							++counter.all;
					});
			}

			// Members are built in declaration order and destroyed in reverse, so the capture is
			// in place before the handler is constructed and still there when it is destroyed.
			test::LogCapture log_;
			SettingsHandler settings_;
		};

		TEST_F(SettingsHandlerTest, EqualValueFiresNothingAndLeavesTheStoreUnchanged)
		{
			Counter counter;
			Watch(counter, "MusicVolume");

			settings_.Set("MusicVolume", Variant(0.64f));
			EXPECT_EQ(counter.own, 0);
			EXPECT_EQ(counter.all, 0);
			// This also shows that declaring settings, persistent ones included, does not mark the
			// store dirty.
			EXPECT_FALSE(settings_.IsDirty());

			settings_.Set("MusicVolume", Variant(0.3f));
			EXPECT_EQ(counter.own, 1);
			EXPECT_EQ(counter.all, 1);
			EXPECT_TRUE(settings_.IsDirty());
			EXPECT_FLOAT_EQ(settings_.GetFloat("MusicVolume"), 0.3f);

			// An undeclared name is ignored without a message.
			settings_.Set("NoSuchSetting", Variant(1.0f));
			EXPECT_FALSE(settings_.Exists("NoSuchSetting"));
			EXPECT_TRUE(log_.Lines().empty());
		}

		// Set stores the variant as it comes, even when its type differs from the declared
		// default. Conversion is left to the getter: the text "0.5" stays a string in the store
		// while GetFloat returns 0.5.
		TEST_F(SettingsHandlerTest, StringInFloatSettingReadsAsFloatAndItsFloatIsAChange)
		{
			Counter counter;
			Watch(counter, "MusicVolume");

			settings_.Set("MusicVolume", Variant("0.5"));
			EXPECT_EQ(settings_.GetValue("MusicVolume").GetType(), Variant::TypeString);
			EXPECT_FLOAT_EQ(settings_.GetFloat("MusicVolume"), 0.5f);
			EXPECT_EQ(counter.all, 1);

			// Same number, other alternative: a change.
			settings_.Set("MusicVolume", Variant(0.5f));
			EXPECT_EQ(settings_.GetValue("MusicVolume").GetType(), Variant::TypeFloat);
			// Two changes in total: float 0.64 to string "0.5", then string "0.5" to float 0.5.
			// Equality therefore compares the type as well as the number.
			EXPECT_EQ(counter.own, 2);
			EXPECT_EQ(counter.all, 2);
		}

		TEST_F(SettingsHandlerTest, SetCommandStoresItsTextAsAString)
		{
			// The handler is not passed in, so the command has to find the fixture's handler by
			// itself. The argument arrives as text and is stored that way, without conversion to
			// the float type of the default.
			System::RunCommands({"-set", "SoundVolume", "0.25"});
			EXPECT_EQ(settings_.GetValue("SoundVolume").GetType(), Variant::TypeString);
			EXPECT_FLOAT_EQ(settings_.GetFloat("SoundVolume"), 0.25f);
			EXPECT_TRUE(log_.Contains("Running command \"set\", arguments:SoundVolume 0.25"));
		}

		TEST(SettingsHandlerCommand, SetCommandOfAGoneHandlerDoesNothing)
		{
			test::LogCapture log;
			{
				// The inner scope destroys the handler before the command runs. The command is
				// still known and logged afterwards, but must not touch the destroyed object.
				SettingsHandler settings;
				settings.Register("Screen.VSync", "", Variant(int32_t(1)), S::Persistent, S::Public);
			}
			System::RunCommands({"-set", "Screen.VSync", "0"});
			EXPECT_TRUE(log.Contains("Running command \"set\""));
		}

		TEST_F(SettingsHandlerTest, OnlyStoredPersistencesMarkTheStoreChanged)
		{
			struct Case
			{
				uint32_t persistence;
				bool marks;
			};
			const Case cases[] = {
				{S::Temporary, false},
				{S::Persistent, true},
				{S::Permanent, true},
				{S::Profile, false},
				{S::OtherPersistence, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.persistence);
				// A new handler for each case is needed because nothing here clears the dirty
				// flag: after the persistent case a shared one would stay dirty and the two later
				// cases expecting false would fail.
				SettingsHandler settings;
				settings.Register("Value", "", Variant(int32_t(1)), c.persistence, S::Public);
				int own = 0;
				int all = 0;
				const EventConnection ownConnection =
					settings.GetChangeEvent("Value").Connect([&](const Variant&) { ++own; });
				const EventConnection allConnection =
					settings.OnSettingChanged.Connect([&](const std::string&, const Variant&, const Variant&) { ++all; });

				settings.Set("Value", Variant(int32_t(2)));
				// Listeners hear the change under each of the five persistences; only the dirty
				// flag differs.
				EXPECT_EQ(own, 1);
				EXPECT_EQ(all, 1);
				EXPECT_EQ(settings.IsDirty(), c.marks);
			}
		}

		TEST_F(SettingsHandlerTest, LoadDefaultsResetsAllButPermanentAndProfileSettings)
		{
			settings_.Register("Profile.Name", "", Variant("player"), S::Profile, S::Internal);
			// A persistence outside the named ones is reset like a temporary or persistent
			// setting, so this goes back from 4 to 3.
			settings_.Register("Odd", "", Variant(int32_t(3)), S::OtherPersistence, S::OtherVisibility);
			settings_.Set("Version", Variant("9.9.9.9"));
			settings_.Set("MusicVolume", Variant(0.1f));
			settings_.Set("Menus.EndGame", Variant(int32_t(1)));
			settings_.Set("Profile.Name", Variant("someone"));
			settings_.Set("Odd", Variant(int32_t(4)));

			std::vector<std::string> reset;
			// Connected after the changes above, so the list holds only what LoadDefaults
			// announces.
			const EventConnection connection = settings_.OnSettingChanged.Connect(
				[&](const std::string& name, const Variant&, const Variant&) { reset.push_back(name); });
			settings_.LoadDefaults();

			EXPECT_TRUE(log_.Contains("INFO: Loading defaults."));
			EXPECT_FLOAT_EQ(settings_.GetFloat("MusicVolume"), 0.64f);
			EXPECT_EQ(settings_.GetInt("Menus.EndGame"), 0);
			EXPECT_EQ(settings_.GetInt("Odd"), 3);
			EXPECT_EQ(settings_.GetString("Version"), "9.9.9.9");
			EXPECT_EQ(settings_.GetString("Profile.Name"), "someone");
			// Only what changed back is announced.
			std::sort(reset.begin(), reset.end());
			// SoundVolume and Menus.TriggerMenu still had their defaults, so resetting them
			// announces nothing. Sorting keeps the expectation independent of the order in which
			// the handler walks its settings.
			EXPECT_EQ(reset, (std::vector<std::string>{"Menus.EndGame", "MusicVolume", "Odd"}));
		}

		TEST(SettingsDeferredLock, RunsQueuedCallsInOrderAfterUnlocking)
		{
			Mutex mutex;
			std::vector<int> order;
			std::vector<bool> heldDuringCall;
			{
				SettingsHandler::DeferredLock lock(mutex);
				// The loop variable is captured by value because the calls run after the loop has
				// ended; a reference to it would dangle by then.
				for (int i = 1; i <= 3; ++i)
					lock.Defer([&, i] {
						order.push_back(i);
						heldDuringCall.push_back(mutex.IsBusy());
					});
				// While the scope is open the mutex is held and the calls are only queued. Closing
				// the scope unlocks first and then runs them, which is why each call records the
				// mutex as not busy.
				EXPECT_TRUE(mutex.IsBusy());
				EXPECT_TRUE(order.empty());
			}
			EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
			EXPECT_EQ(heldDuringCall, (std::vector<bool>{false, false, false}));
		}

		// The Mutex aborts on a nested lock, so a listener called under the
		// handler's lock would end the test instead of passing it.
		TEST_F(SettingsHandlerTest, ListenerThatSetsAnotherSettingRunsAfterTheLockIsReleased)
		{
			std::vector<std::string> calls;
			const EventConnection own = settings_.GetChangeEvent("MusicVolume").Connect([&](const Variant& value) {
				calls.push_back("own MusicVolume");
				// Reads and changes under locks of their own.
				EXPECT_FLOAT_EQ(settings_.GetFloat("MusicVolume"), *value.ToFloat());
				// With 0.5 coming in this sets SoundVolume to 0.25. It does not recurse further,
				// since this listener hangs on MusicVolume's own event alone.
				settings_.Set("SoundVolume", Variant(*value.ToFloat() / 2));
			});
			const EventConnection all = settings_.OnSettingChanged.Connect(
				[&](const std::string& name, const Variant& oldValue, const Variant& newValue) {
					calls.push_back("all " + name + " " + oldValue.ToString() + "->" + newValue.ToString());
				});

			settings_.Set("MusicVolume", Variant(0.5f));

			EXPECT_FLOAT_EQ(settings_.GetFloat("SoundVolume"), 0.25f);
			// The setting's own event first, then the handler's; the nested
			// change notifies within the listener that made it.
			EXPECT_EQ(calls,
				(std::vector<std::string>{"own MusicVolume", "all SoundVolume 1->0.25", "all MusicVolume 0.64->0.5"}));
		}

		TEST_F(SettingsHandlerTest, GettersConvertOrFallBackToTheDefault)
		{
			// The default of 1 is what makes the unreadable word "yes" come out as true below.
			settings_.Register("Flag", "", Variant(int32_t(1)), S::Persistent, S::Public);
			settings_.Register("Size", "", Variant(fpVector2{1280, 720}), S::Persistent, S::Public);

			settings_.Set("Flag", Variant("yes"));
			EXPECT_TRUE(settings_.GetBool("Flag")) << "a word without a known first letter falls back to the default";
			settings_.Set("Flag", Variant("false"));
			EXPECT_FALSE(settings_.GetBool("Flag"));
			settings_.Set("Flag", Variant("T"));
			EXPECT_TRUE(settings_.GetBool("Flag"));

			settings_.Set("Size", Variant("800;600"));
			EXPECT_EQ(settings_.GetVector2("Size"), (fpVector2{800, 600}));
			// The fallback is the declared default of 1280 by 720, not the last readable value of
			// 800 by 600.
			settings_.Set("Size", Variant("wide"));
			EXPECT_EQ(settings_.GetVector2("Size"), (fpVector2{1280, 720}));

			// A vector has no reading as a float, so GetFloat falls back to 0.64, while GetString
			// can still write it out with the semicolon that vector texts use.
			settings_.Set("MusicVolume", Variant(fpVector2{3, 4}));
			EXPECT_FLOAT_EQ(settings_.GetFloat("MusicVolume"), 0.64f);
			EXPECT_EQ(settings_.GetString("MusicVolume"), "3;4");
			EXPECT_EQ(settings_.GetInt("Menus.EndGame"), 0);

			// An undeclared name has no default to fall back to, so each getter returns the zero
			// or empty value of its own type.
			EXPECT_FALSE(settings_.GetBool("Missing"));
			EXPECT_EQ(settings_.GetInt("Missing"), 0);
			EXPECT_EQ(settings_.GetFloat("Missing"), 0.0f);
			EXPECT_EQ(settings_.GetString("Missing"), "");
			EXPECT_EQ(settings_.GetVector2("Missing"), (fpVector2{0, 0}));
			EXPECT_FALSE(settings_.GetValue("Missing").HasValue());
		}

		TEST_F(SettingsHandlerTest, EqualsReadsTheTextAsTheValuesAlternative)
		{
			settings_.Register("Count", "", Variant(int32_t(12)), S::Persistent, S::Public);
			settings_.Register("Nothing", "", Variant(), S::Persistent, S::Public);
			struct Case
			{
				const char* name;
				const char* text;
				bool equal;
			};
			// The text is read as the type currently stored. For an integer, leading blanks and
			// trailing letters are ignored, so " 12abc" equals 12. Floats are compared without a
			// tolerance wide enough to hide 0.000001. Strings must match in full. An empty value
			// equals only the empty text, and an undeclared name equals nothing, not even that.
			const Case cases[] = {
				{"Count", " 12abc", true},
				{"Count", "13", false},
				{"MusicVolume", "0.64", true},
				{"MusicVolume", "0.640001", false},
				{"MusicVolume", "loud", false},
				{"Version", "0.1.0.0", true},
				{"Version", "0.1.0", false},
				{"Nothing", "", true},
				{"Nothing", "0", false},
				{"Missing", "", false},
			};
			for (const Case& c : cases)
				EXPECT_EQ(settings_.Equals(c.name, c.text), c.equal) << c.name << " '" << c.text << "'";
		}

		TEST_F(SettingsHandlerTest, ChangeEventOfAnUndeclaredNameIsOneSilentEvent)
		{
			// An undeclared name still yields a valid reference, so callers can connect without
			// checking that the setting exists. All such names share one event, distinct from
			// those of declared settings.
			SettingsHandler::ChangeEvent& first = settings_.GetChangeEvent("Missing");
			EXPECT_EQ(&first, &settings_.GetChangeEvent("Other.Missing"));
			EXPECT_EQ(&settings_.GetChangeEvent("MusicVolume"), &settings_.GetChangeEvent("MusicVolume"));
			EXPECT_NE(&first, &settings_.GetChangeEvent("MusicVolume"));
		}

		TEST_F(SettingsHandlerTest, DeclaringAgainReplacesTheRecordAndDropsItsEvent)
		{
			int calls = 0;
			const EventConnection connection =
				settings_.GetChangeEvent("MusicVolume").Connect([&](const Variant&) { ++calls; });
			settings_.Register("MusicVolume", "again", Variant(int32_t(5)), S::Temporary, S::Public);

			// The value must differ from the new default of 5; an equal one would raise no event
			// anyway, and the zero calls expected next would prove nothing.
			settings_.Set("MusicVolume", Variant(int32_t(6)));
			EXPECT_EQ(calls, 0);
			EXPECT_FALSE(settings_.IsDirty()) << "the new record's persistence counts";
			EXPECT_EQ(settings_.GetInt("MusicVolume"), 6);
		}

		TEST_F(SettingsHandlerTest, GetAndResetReturnsTheValueAndRestoresTheDefault)
		{
			settings_.Set("Menus.EndGame", Variant(int32_t(1)));
			settings_.Set("SoundVolume", Variant(0.2f));
			int resets = 0;
			// Connected after the two changes above, so only resets are counted.
			const EventConnection connection =
				settings_.OnSettingChanged.Connect([&](const std::string&, const Variant&, const Variant&) { ++resets; });

			EXPECT_TRUE(settings_.GetAndResetBool("Menus.EndGame"));
			EXPECT_FALSE(settings_.GetAndResetBool("Menus.EndGame"));
			EXPECT_FLOAT_EQ(settings_.GetAndResetFloat("SoundVolume"), 0.2f);
			EXPECT_FLOAT_EQ(settings_.GetFloat("SoundVolume"), 1.0f);
			// The first call resets 1 to 0, the second finds 0 already there, and the third resets
			// 0.2 to 1.0, which makes two announcements.
			EXPECT_EQ(resets, 2) << "a setting already at its default is no change";
			EXPECT_FALSE(settings_.GetAndResetBool("Missing"));
			EXPECT_EQ(settings_.GetAndResetFloat("Missing"), 0.0f);
		}

		// Under the thread sanitizer: changes from several threads, each
		// listener changing another setting, never race and never deadlock.
		TEST_F(SettingsHandlerTest, ThreadsChangingSettingsWithListenersThatSet)
		{
			// Atomic because the listener runs on whichever thread made the change, possibly on
			// several at once.
			std::atomic<int> heard{0};
			const EventConnection connection = settings_.OnSettingChanged.Connect(
				[&](const std::string& name, const Variant& oldValue, const Variant&) {
					++heard;
					// The nested Set raises this same event again under the name
					// Menus.TriggerMenu; the name check ends the recursion after that one level.
					if (name == "MusicVolume")
						settings_.Set("Menus.TriggerMenu", Variant(oldValue.ToString()));
				});
			std::vector<std::thread> threads;
			for (int t = 0; t < 4; ++t)
				threads.emplace_back([this, t] {
					for (int i = 0; i < 200; ++i)
					{
						// Thread t writes t * 1000 to t * 1000 + 199, so the ranges do not overlap
						// and no value is written twice. Each Set is thus a real change, whatever
						// the interleaving.
						settings_.Set("MusicVolume", Variant(float(t * 1000 + i)));
						(void)settings_.GetFloat("SoundVolume");
						(void)settings_.IsDirty();
					}
				});
			// The threads use the listener and the local counter, so they must finish before the
			// count is read and the locals go away.
			for (std::thread& thread : threads)
				thread.join();
			// 4 threads times 200 changes give the lower bound of 800; the nested changes to
			// Menus.TriggerMenu are counted on top.
			EXPECT_GE(heard.load(), 800);
			EXPECT_TRUE(settings_.IsDirty());
		}

		TEST(SettingsPersistence, DefinitionTextsMapToTheirValues)
		{
			struct Case
			{
				const char* text;
				uint32_t persistence;
			};
			const Case cases[] = {
				{"temporary", S::Temporary},
				{"persistent", S::Persistent},
				{"permanent", S::Permanent},
				{"profile", S::Profile},
				{"Persistent", S::OtherPersistence},
				{"", S::OtherPersistence},
			};
			// Matching is case-sensitive: "Persistent" is not "persistent" and, like the empty
			// text, maps to the catch-all value instead of failing.
			for (const Case& c : cases)
				EXPECT_EQ(ParsePersistence(c.text), c.persistence) << c.text;
			EXPECT_EQ(ParseVisibility("internal"), S::Internal);
			EXPECT_EQ(ParseVisibility("public"), S::Public);
			EXPECT_EQ(ParseVisibility("hidden"), S::OtherVisibility);
		}
	}
}
