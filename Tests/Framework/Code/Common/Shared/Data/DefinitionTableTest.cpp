/*
 * Loads small XML bundles into definition tables and checks the records, the lookups, the exact
 * log lines and the order of the load hooks. A test writes its files into a temporary bundle,
 * mounts it, and then calls Load or ParseFile on a table, or LoadAll for a registered group. The
 * record kinds report their hooks to the shared Events list, and the fixture captures the log.
 * Registrations and events outlive a single test, so the fixture clears them. Files added after a
 * mount are followed by another mount before they are read.
 */
#include "Common/Shared/Data/DefinitionTable.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::MatchesRegex;

		// What the records of the tests did, in order: "parse <name>" and
		// "loaded <name>". Written by whichever thread loads.
		std::vector<std::string>& Events()
		{
			// The list has no lock. One thread at a time may load records that write to it, and a
			// test reads it after that thread is done; the language protects only the first
			// construction.
			static std::vector<std::string> events;
			return events;
		}

		// A record kind as the subsystems write them: a value with a default, a
		// list under the "Inherit" rule, and a required child when asked to be
		// strict.
		class TestRecord : public DefinitionBase_AutoDecl<TestRecord>
		{
		public:
			// The default of -1 appears in no test file, so reading it back proves that a record
			// is the untouched fallback.
			int32_t value = -1;
			std::vector<std::string> tags;

			void Parse(pugi::xml_node element) override
			{
				// The current value is passed as the default, so a record copied from a template,
				// or one being overridden, keeps its value when the attribute is absent.
				value = Xml::GetAttributeInt(element, "Value", value);
				if (const pugi::xml_node list = element.child("Tags"))
				{
					// By default the tags read here are appended to those already copied from the
					// template; Inherit="false" drops the copied ones first. Without a Tags
					// element the copied list stays as it is.
					if (!Xml::GetAttributeBool(list, "Inherit", true))
						tags.clear();
					for (pugi::xml_node tag = list.child("Tag"); tag; tag = tag.next_sibling("Tag"))
						tags.push_back(tag.child_value());
				}
				// Lets a test make Parse fail on demand. It comes before the event is recorded, so
				// a record that fails here leaves no "parse" entry.
				if (Xml::GetAttributeBool(element, "Strict", false))
					Xml::GetRequiredChild(element, "Needed");
				Events().push_back("parse " + name.ToStdString());
			}

			void OnLoaded() override { Events().push_back("loaded " + name.ToStdString()); }
		};

		using TestTable = DefinitionTable<TestRecord>;

		// A kind that checks its table as a whole once the group has loaded.
		class CheckedRecord : public DefinitionBase_AutoDecl<CheckedRecord>
		{
		public:
			void Parse(pugi::xml_node) override { Events().push_back("parse " + name.ToStdString()); }
			void OnLoaded() override { Events().push_back("loaded " + name.ToStdString()); }
			// Found by the table through its presence in the class; TestRecord has no such
			// function and its tables load without it. The size in the event shows that the table
			// is already filled.
			static void OnTableLoaded(const DefinitionTable<CheckedRecord>& table)
			{
				Events().push_back("table " + table.GetRootElement() + " of " + std::to_string(table.Size()));
			}
		};

		mapped_const_string_ref Name(const char* text) { return InternString(text); }

		// Iteration yields the concrete records in load order. Abstract ones do not appear, so
		// tests look for those through FindByName and GetAbstractCount.
		std::vector<std::string> Names(const TestTable& table)
		{
			std::vector<std::string> names;
			for (const TestRecord& record : table)
				names.push_back(record.name.ToStdString());
			return names;
		}

		std::string Weapons(const std::string& items) { return "<WeaponDefinitions>" + items + "</WeaponDefinitions>"; }

		class DefinitionTableTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				// The registration list is shared by the whole process, so tables left by another
				// test would otherwise be loaded by LoadAll and counted in its result.
				DefinitionTableBase::ClearRegistrations();
				Events().clear();
			}
			// TearDown runs before the fixture's members are destroyed, so tables held as members
			// still exist while the list is emptied.
			void TearDown() override { DefinitionTableBase::ClearRegistrations(); }

			void Write(const std::string& path, const std::string& text) { root_.Write("Bundle/" + path, text); }
			// Mounting logs the save folder; the tests watch what comes after.
			void Mount()
			{
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				log_.Sink().Clear();
			}
			std::string BundlePath(const std::string& path) const { return root_.String() + "/Bundle/" + path; }

			// Writes a scrambled file with our tool, keyed by the name written.
			void WriteScrambled(const std::string& path, const std::string& xml)
			{
				// The plain source goes under Sources/, outside the folder the table searches, so
				// it cannot be picked up as an extra file.
				Write("Sources/" + path + ".xml", xml);
				const std::string command = std::string("'") + VEK_SCRAMBLE_DEFINITIONS + "' '" +
					BundlePath("Sources/" + path + ".xml") + "' '" + BundlePath(path) + "'";
				// A failed assertion leaves only this helper, and the test itself continues. The
				// command is printed so that it can be repeated by hand.
				ASSERT_EQ(std::system(command.c_str()), 0) << command;
			}

			static std::string FatalText(const std::function<void()>& load)
			{
				try
				{
					load();
				}
				catch (const FatalError& error)
				{
					return error.what();
				}
				ADD_FAILURE() << "no FatalError";
				// The empty text also fails the caller's own check of the message.
				return {};
			}

			std::string LogText() const { return ::testing::PrintToString(log_.Lines()); }

			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(DefinitionTableTest, TemplatesAbstractsOverridesAndExtraFilesInByteOrder)
		{
			Write("Definitions/weapons.xml", Weapons(R"(
				<Weapon Name="base" Abstract="1" Value="5"><Tags><Tag>a</Tag></Tags></Weapon>
				<Weapon Name="sword" Template="base"><Tags><Tag>b</Tag></Tags></Weapon>
				<Weapon Name="axe" Template="base" Value="7"><Tags Inherit="false"><Tag>c</Tag></Tags></Weapon>
				<Other Name="ignored"/>
				<Weapon Name="club" Template="sword"/>)"));
			// '.' sorts before '_': the dot file's record exists when the
			// underscore files override it.
			Write("Definitions/weapons_dlc.xml", Weapons(R"(
				<Weapon Name="sword" Override="1" Value="9"><Tags Inherit="0"><Tag>d</Tag></Tags></Weapon>
				<Weapon Name="dagger" Override="true"><Tags><Tag>e</Tag></Tags></Weapon>)"));
			// Read before weapons_dlc.xml because 'a' sorts before 'd'. It sets the value to 2,
			// which the later override keeps because it gives no Value.
			Write("Definitions/weapons_a.xml", Weapons(R"(<Weapon Name="dagger" Override="1" Value="2"/>)"));
			// Creates dagger as a copy of base, with value 5 and tag a. The two underscore files
			// then change it to value 2 and tags a, e.
			Write("Definitions/weapons.b.xml", Weapons(R"(<Weapon Name="dagger" Template="base"/>)"));
			// Not extra files of the table.
			Write("Definitions/weapons2.xml", Weapons(R"(<Weapon Name="no1"/>)"));
			// Has the wrong extension, while weapons2.xml lacks the '.' or '_' after the base
			// name. The next two have a fitting name but lie in another folder.
			Write("Definitions/weapons_x.txt", Weapons(R"(<Weapon Name="no2"/>)"));
			Write("Definitions/Sub/weapons_sub.xml", Weapons(R"(<Weapon Name="no3"/>)"));
			Write("Other/weapons_other.xml", Weapons(R"(<Weapon Name="no4"/>)"));
			Mount();

			TestTable table("WeaponDefinitions", "Weapon", "@Name", "Definitions/weapons.xml", 3);
			table.Load("Definitions/weapons.xml");

			// An override changes the record where it stands, so sword stays first; dagger comes
			// last because an extra file adds it.
			EXPECT_THAT(Names(table), ElementsAre("sword", "axe", "club", "dagger"));
			const TestRecord& sword = table.Get(Name("sword"));
			EXPECT_EQ(sword.value, 9);
			EXPECT_THAT(sword.tags, ElementsAre("d"));
			EXPECT_FALSE(sword.abstract);
			EXPECT_EQ(table.Get(Name("axe")).value, 7);
			EXPECT_THAT(table.Get(Name("axe")).tags, ElementsAre("c"));
			// A copy of the template as it stood when the record was read.
			EXPECT_EQ(table.Get(Name("club")).value, 5);
			// club copied sword while weapons.xml was being read, with value 5 and tags a, b. The
			// later override of sword to 9 and d does not reach it.
			EXPECT_THAT(table.Get(Name("club")).tags, ElementsAre("a", "b"));
			EXPECT_EQ(table.Get(Name("dagger")).value, 2);
			EXPECT_THAT(table.Get(Name("dagger")).tags, ElementsAre("a", "e"));

			// The abstract record serves as a template only.
			EXPECT_EQ(table.Find(Name("base")), nullptr);
			ASSERT_NE(table.FindByName("base"), nullptr);
			EXPECT_TRUE(table.FindByName("base")->abstract);
			// Get treats an abstract name as missing: it logs the error expected at the end of
			// this test and returns the shared fallback.
			EXPECT_EQ(&table.Get(Name("base")), &TestTable::GetFallback());
			EXPECT_EQ(table.GetAbstractCount(), 1u);

			// The counts are 4 concrete records and 1 abstract one, from the main file and three
			// extra files. The pattern must match the whole line; only the elapsed time may vary.
			EXPECT_THAT(log_.Lines(),
				ElementsAre(MatchesRegex("INFO: Loaded 4 \\(\\+ 1\\) WeaponDefinitions from 4 files in [0-9.e-]+s\n"),
					"ERROR: WeaponDefinitions 'base' not found.\n"));
		}

		TEST_F(DefinitionTableTest, InvalidTemplateWarnsAndFallsBackToDefaults)
		{
			Write("Definitions/weapons.xml", Weapons(R"(
				<Weapon Name="early" Template="late" Value="3"/>
				<Weapon Name="late" Value="8"><Tags><Tag>t</Tag></Tags></Weapon>)"));
			Mount();
			TestTable table("WeaponDefinitions", "Weapon", "@Name", "Definitions/weapons.xml", 3);
			// ParseFile writes no "Loaded" line, so the log holds just the messages about the
			// template.
			table.ParseFile("Definitions/weapons.xml");

			// A template must already have been read when it is used. late comes after early, so
			// early is built from the defaults plus its own Value of 3 and is still kept.
			EXPECT_EQ(table.Get(Name("early")).value, 3);
			EXPECT_TRUE(table.Get(Name("early")).tags.empty());
			EXPECT_EQ(table.Get(Name("late")).value, 8);
			EXPECT_THAT(log_.Lines(),
				ElementsAre("WARNING: Invalid template 'late' used by Weapon definition 'early' in file "
							"'Definitions/weapons.xml'\n",
					"ERROR: Errors when reading WeaponDefinitions from file 'Definitions/weapons.xml'.\n"));
		}

		TEST_F(DefinitionTableTest, DuplicateNameWarnsAndKeepsTheFirst)
		{
			Write("Definitions/weapons.xml", Weapons(R"(
				<Weapon Name="x" Value="1"/>
				<Weapon Name="x" Value="2"/>
				<Weapon Name="y" Abstract="1" Value="3"/>
				<Weapon Name="y" Value="4"/>
				<Weapon Name="x" Abstract="1" Value="5"/>
				<Weapon Name="y" Abstract="1" Value="6"/>
				<Weapon Name="z" Template="y"/>)"));
			Mount();
			TestTable table("WeaponDefinitions", "Weapon", "@Name", "Definitions/weapons.xml", 3);
			table.ParseFile("Definitions/weapons.xml");

			// Concrete and abstract records share one set of names: the concrete y is refused
			// because an abstract y exists, and the abstract x because a concrete x does.
			EXPECT_THAT(Names(table), ElementsAre("x", "z"));
			EXPECT_EQ(table.Get(Name("x")).value, 1);
			// z copies the first y, with value 3, which shows that neither later y replaced it.
			EXPECT_EQ(table.Get(Name("z")).value, 3);
			EXPECT_EQ(table.GetAbstractCount(), 1u);
			// The second x, the concrete y, the abstract x and the second abstract y give one
			// warning each.
			EXPECT_EQ(log_.CountContaining("WARNING: Duplicate Weapon definition '"), 4u) << LogText();
			EXPECT_TRUE(log_.Contains("WARNING: Duplicate Weapon definition 'y' in file 'Definitions/weapons.xml'\n"));
		}

		TEST_F(DefinitionTableTest, EveryOtherErrorIsFatalNamingTheTableAndTheFile)
		{
			const std::string file = "' in file 'Definitions/weapons.xml'";
			// The order of the checks matters here. Where x is marked both Override and Abstract,
			// or has a Template, no earlier x exists either, yet the message must name the
			// forbidden attribute and not the missing definition.
			struct Case
			{
				const char* items;  // null: no file at all
				std::string reason;
				const char* itemWarning;  // the warning of the record handler, if any
			} cases[] = {
				{nullptr, "Could not read file Definitions/weapons.xml", nullptr},
				{"<Weapon", "Could not parse 'Definitions/weapons.xml': ", nullptr},
				{R"(<Weapon Name="x" Override="1" Abstract="1"/>)",
					"Override definitions cannot be abstract. Definition Weapon definition 'x" + file, nullptr},
				{R"(<Weapon Name="b"/><Weapon Name="x" Override="1" Template="b"/>)",
					"Override definitions should not specify templates. Definition Weapon definition 'x" + file,
					nullptr},
				{R"(<Weapon Name="x" Override="1"/>)",
					"Override definitions must specify an existing definition to modify. Definition Weapon "
					"definition 'x" + file,
					nullptr},
				// An abstract record is not one to override.
				{R"(<Weapon Name="x" Abstract="1"/><Weapon Name="x" Override="1"/>)",
					"Override definitions must specify an existing definition to modify. Definition Weapon "
					"definition 'x" + file,
					nullptr},
				{R"(<Weapon Value="1"/>)", "Missing result for xpath: @Name from node /WeaponDefinitions/Weapon",
					nullptr},
				{R"(<Weapon Name="x" Strict="1"/>)",
					"Could not read Weapon definition 'x" + file +
						", reason: Missing node: /WeaponDefinitions/Weapon/Needed",
					"WARNING: Could not read Weapon definition 'x"},
			};
			for (const Case& c : cases)
			{
				// Each case gets its own folder, so the case without a file cannot find the one
				// written by another case.
				test::TempFolder bundle;
				if (c.items != nullptr)
					bundle.Write("Definitions/weapons.xml", Weapons(c.items));
				FileHandler::Initialize(bundle.String(), root_.String() + "/Save");
				log_.Sink().Clear();

				TestTable table("WeaponDefinitions", "Weapon", "@Name", "Definitions/weapons.xml", 3);
				const std::string expected =
					"Could not load WeaponDefinitions from file 'Definitions/weapons.xml', reason: " + c.reason;
				const std::string text = FatalText([&] { table.ParseFile("Definitions/weapons.xml"); });
				// Searching backwards from position 0 can match only at the start, so this is a
				// prefix test. The parser's own details may follow the expected text.
				EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
				// The same text must appear at both levels, as an error and as the fatal message.
				EXPECT_TRUE(log_.Contains("ERROR: " + expected)) << LogText();
				EXPECT_TRUE(log_.Contains("FATAL: " + expected)) << LogText();
				// A failure inside Parse is first reported as a warning about the record and then
				// ends the load. The other cases fail outside Parse.
				if (c.itemWarning != nullptr)
				{
					EXPECT_TRUE(log_.Contains(c.itemWarning)) << LogText();
				}
				// The failing record must not remain in the table. For the abstract x this holds
				// anyway, since Find does not return abstract records.
				EXPECT_EQ(table.Find(Name("x")), nullptr);
			}
		}

		TEST_F(DefinitionTableTest, LookupsOfMissingNamesAndTheFallback)
		{
			Write("Definitions/weapons.xml", Weapons(R"(<Weapon Name="a" Value="1"/><Weapon Name="b" Value="2"/>)"));
			Mount();
			TestTable table("WeaponDefinitions", "Weapon", "@Name", "Definitions/weapons.xml", 3);
			table.ParseFile("Definitions/weapons.xml");

			const TestRecord& first = table.Get(Name("nope"));
			const TestRecord& second = table.Get(Name("nope"));
			EXPECT_EQ(&first, &second);
			EXPECT_EQ(first.value, -1);
			// GetDefault looks up the name "default"; without such a record it logs that name as
			// missing and returns the same fallback.
			EXPECT_EQ(&table.GetDefault(), &first);
			// Each failed Get logs again; a repeated name is not suppressed.
			EXPECT_EQ(log_.CountContaining("ERROR: WeaponDefinitions 'nope' not found.\n"), 2u) << LogText();
			EXPECT_TRUE(log_.Contains("ERROR: WeaponDefinitions 'default' not found.\n"));

			// Find and index lookups, and the walk in load order.
			log_.Sink().Clear();
			// Find and FindShared report a missing name by their result alone, so code that merely
			// asks whether a record exists leaves no error in the log.
			EXPECT_EQ(table.Find(Name("nope")), nullptr);
			EXPECT_EQ(table.FindShared(Name("nope")), nullptr);
			EXPECT_TRUE(log_.Lines().empty());
			EXPECT_EQ(table.Find(Name("b")), &table.Get(Name("b")));
			EXPECT_EQ(table.FindShared(Name("b")).get(), &table.Get(Name("b")));
			EXPECT_EQ(table.GetIndex(Name("b")), 1);
			EXPECT_EQ(table.GetIndex(Name("nope")), -1);
			// The one line comes from GetIndex, which logs a missing name in addition to returning
			// -1.
			EXPECT_THAT(log_.Lines(), ElementsAre("ERROR: WeaponDefinitions 'nope' not found.\n"));
			ASSERT_EQ(table.Size(), 2u);
			EXPECT_EQ(table.At(0).value, 1);
			EXPECT_THAT(Names(table), ElementsAre("a", "b"));
		}

		TEST_F(DefinitionTableTest, DefaultRecordServesGetDefault)
		{
			Write("Definitions/weapons.xml", Weapons(R"(<Weapon Name="default" Value="4"/>)"));
			Mount();
			TestTable table("WeaponDefinitions", "Weapon", "@Name", "Definitions/weapons.xml", 3);
			table.ParseFile("Definitions/weapons.xml");
			EXPECT_EQ(table.GetDefault().value, 4);
			// A record named "default" is an ordinary hit, so nothing is logged.
			EXPECT_TRUE(log_.Lines().empty());
		}

		// A kind of its own, so that its fallback record is made by this test.
		class RaceRecord : public DefinitionBase_AutoDecl<RaceRecord>
		{
		public:
			std::string text = "fallback";
			void Parse(pugi::xml_node) override {}
		};

		TEST_F(DefinitionTableTest, FallbackIsMadeOnceWhenThreadsAskTogether)
		{
			// The table is never loaded, so every Get misses and asks for the fallback.
			DefinitionTable<RaceRecord> table("Races", "Race", "@Name", "", 0);
			const mapped_const_string_ref missing = Name("missing");
			constexpr int threadCount = 4;
			std::atomic<int> ready{0};
			const RaceRecord* seen[threadCount] = {};
			std::vector<std::thread> threads;
			for (int i = 0; i < threadCount; ++i)
				threads.emplace_back([&, i] {
					ready.fetch_add(1);
					// Holds each thread until all four are running, so that the lookups start
					// close together and compete to create the fallback.
					while (ready.load() < threadCount)
						std::this_thread::yield();
					// Each thread writes its own slot, and the array is read only after the joins,
					// so it needs no lock.
					seen[i] = &table.Get(missing);
				});
			for (std::thread& thread : threads)
				thread.join();
			for (const RaceRecord* record : seen)
			{
				// Equal addresses show that the threads share one record; the text check below
				// shows that none of them saw it half built.
				EXPECT_EQ(record, seen[0]);
				EXPECT_EQ(record->text, "fallback");
			}
			EXPECT_EQ(log_.CountContaining("ERROR: Races 'missing' not found."), std::size_t{threadCount});
		}

		TEST_F(DefinitionTableTest, ScrambledFilesLoadUnderTheNameTheyWereWrittenFor)
		{
			const std::string items = Weapons(R"(<Weapon Name="secret" Value="12"/>)");
			WriteScrambled("Definitions/secrets.dat", items);
			WriteScrambled("Definitions/secrets_dlc.dat", Weapons(R"(<Weapon Name="bonus" Value="13"/>)"));
			// Holds the same XML as secrets.dat, so when its renamed copy fails, the cause is the
			// name and not the content.
			WriteScrambled("Definitions/others.dat", items);
			Mount();
			// Makes sure the file really is scrambled; a plain XML file would contain the record's
			// name.
			EXPECT_EQ(root_.Read("Bundle/Definitions/secrets.dat").find("secret"), std::string::npos);

			TestTable table("WeaponDefinitions", "Weapon", "@Name", "Definitions/secrets.dat", 0);
			table.Load("Definitions/secrets.dat");
			EXPECT_EQ(table.Get(Name("secret")).value, 12);
			// The extra file was written for its own name, secrets_dlc.dat, and must be read under
			// that name, not under the main file's.
			EXPECT_EQ(table.Get(Name("bonus")).value, 13);

			// The same bytes under another name do not read.
			std::filesystem::copy_file(BundlePath("Definitions/others.dat"), BundlePath("Definitions/renamed.dat"));
			Mount();
			TestTable renamed("WeaponDefinitions", "Weapon", "@Name", "Definitions/renamed.dat", 0);
			// The wrong name is noticed only because the result is not valid XML, hence a parse
			// error and not a message about the name.
			EXPECT_EQ(FatalText([&] { renamed.ParseFile("Definitions/renamed.dat"); })
						  .rfind("Could not load WeaponDefinitions from file 'Definitions/renamed.dat', reason: "
								 "Could not parse xml data: ",
							  0),
				0u);

			// An empty or missing scrambled file says so.
			Write("Definitions/empty.dat", "");
			Mount();
			TestTable empty("WeaponDefinitions", "Weapon", "@Name", "Definitions/empty.dat", 0);
			// The whole message is compared, including its final newline, because nothing variable
			// follows.
			EXPECT_EQ(FatalText([&] { empty.ParseFile("Definitions/empty.dat"); }),
				"Could not load WeaponDefinitions from file 'Definitions/empty.dat', reason: Could not read file "
				"Definitions/empty.dat\n");
		}

		TEST_F(DefinitionTableTest, RootPathSelectsTheSectionThatHoldsTheRecords)
		{
			Write("Audio/sounds.xml", R"(<Sounds><Music><AudioCue Name="wrong"/></Music>
				<AudioCues><AudioCue Name="dig"/><AudioCue Name="hit"/></AudioCues></Sounds>)");
			// An extra file without the section adds nothing and says nothing.
			Write("Audio/sounds_menu.xml", R"(<Sounds><Music/></Sounds>)");
			// Sorts before sounds_menu.xml, although written after it here. The order of reading
			// comes from the names.
			Write("Audio/sounds.dlc.xml", R"(<Sounds><AudioCues><AudioCue Name="boom"/></AudioCues></Sounds>)");
			Mount();
			// A path starting with '/' picks the section inside the document. The AudioCue named
			// "wrong" sits under Music and must not be loaded.
			TestTable table("/Sounds/AudioCues", "AudioCue", "@Name", "Audio/sounds.xml", 3);
			table.Load("Audio/sounds.xml");
			EXPECT_THAT(Names(table), ElementsAre("dig", "hit", "boom"));
			// sounds_menu.xml counts among the 3 files although it adds no record.
			EXPECT_THAT(log_.Lines(),
				ElementsAre(MatchesRegex("INFO: Loaded 3 \\(\\+ 0\\) /Sounds/AudioCues from 3 files in .*s\n")));
		}

		TEST_F(DefinitionTableTest, KeyMayBeAChildElementsText)
		{
			Write("Definitions/cutscenes.xml", R"(<CutsceneDefinitions>
				<CutsceneDefinition><Name>intro</Name></CutsceneDefinition>
				<CutsceneDefinition><Name></Name></CutsceneDefinition></CutsceneDefinitions>)");
			Mount();
			// The key is an XPath evaluated from the record's element, so "Name" reads a child's
			// text where "@Name" reads an attribute.
			TestTable table("CutsceneDefinitions", "CutsceneDefinition", "Name", "Definitions/cutscenes.xml", 0);
			table.ParseFile("Definitions/cutscenes.xml");
			// An existing but empty Name element gives a record with an empty name. A key whose
			// node is missing altogether is a fatal error instead.
			EXPECT_THAT(Names(table), ElementsAre("intro", ""));
		}

		class LoadGroupTest : public DefinitionTableTest
		{
		protected:
			void SetUp() override
			{
				DefinitionTableTest::SetUp();
				Write("Definitions/first.xml", Weapons(R"(<Weapon Name="a1"/><Weapon Name="abs" Abstract="1"/>)"));
				Write("Definitions/second.xml", Weapons(R"(<Weapon Name="b1"/><Weapon Name="b2"/>)"));
				Write("Definitions/later.xml", Weapons(R"(<Weapon Name="c1"/>)"));
				Mount();
				// Registered out of file order: the list decides.
				second_.Register();
				later_.Register();
				first_.Register();
			}

			// The last argument is the group that LoadAll selects. The first serves here as a
			// label: the files have WeaponDefinitions as their root, so a plain name without a
			// path need not match the document.
			TestTable first_{"First", "Weapon", "@Name", "Definitions/first.xml", 1};
			TestTable second_{"Second", "Weapon", "@Name", "Definitions/second.xml", 1};
			TestTable later_{"Later", "Weapon", "@Name", "Definitions/later.xml", 2};
		};

		TEST_F(LoadGroupTest, GroupLoadsInRegistrationOrderThenCallsOnLoaded)
		{
			// The result is the number of registered tables, 3, not the 2 that were loaded.
			EXPECT_EQ(DefinitionTableBase::LoadAll(1), 3);
			// The whole group is parsed before the first OnLoaded call, so a hook can rely on
			// records of the group's other tables. abs is parsed but gets no OnLoaded, since it
			// serves only as a template.
			EXPECT_THAT(Events(),
				ElementsAre("parse b1", "parse b2", "parse a1", "parse abs", "loaded b1", "loaded b2", "loaded a1"));
			EXPECT_EQ(later_.Size(), 0u);

			Events().clear();
			EXPECT_EQ(DefinitionTableBase::LoadAll(2), 3);
			EXPECT_THAT(Events(), ElementsAre("parse c1", "loaded c1"));
			// No table belongs to group 4, which is allowed: nothing is loaded and the result is
			// still 3.
			EXPECT_EQ(DefinitionTableBase::LoadAll(4), 3);
		}

		TEST_F(LoadGroupTest, KindsThatAskCheckTheirTableAfterEveryRecordsHook)
		{
			Write("Definitions/checked.xml", Weapons(R"(<Weapon Name="k1"/><Weapon Name="k2"/>)"));
			Mount();
			// Shares group 2 with later_, which SetUp registered first, so c1 comes before k1 in
			// both phases.
			DefinitionTable<CheckedRecord> checked{"Checked", "Weapon", "@Name", "Definitions/checked.xml", 2};
			checked.Register();
			DefinitionTableBase::LoadAll(2);
			// The table hook runs after the record hooks of the group. Later contributes no table
			// event, because its record kind does not define the hook.
			EXPECT_THAT(Events(), ElementsAre("parse c1", "parse k1", "parse k2", "loaded c1", "loaded k1", "loaded k2",
									  "table Checked of 2"));
		}

		TEST_F(LoadGroupTest, GroupLoadsAsOneWorkerJob)
		{
			ThreadedWorkQueue worker;
			std::atomic<int> registrations{0};
			worker.Enqueue([&] { registrations = DefinitionTableBase::LoadAll(1); });
			// The deadline turns a stuck worker into a failed assertion instead of a test that
			// never ends.
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
			while (worker.HasPendingWork() && std::chrono::steady_clock::now() < deadline)
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			// Must come before the reads below: the events and tables are filled by the worker
			// without a lock, so they may be read only once its work is finished.
			ASSERT_FALSE(worker.HasPendingWork());
			EXPECT_EQ(registrations.load(), 3);
			// The name interned on this thread has to match the one interned by the worker while
			// loading.
			EXPECT_EQ(second_.Get(Name("b2")).name, Name("b2"));
			EXPECT_EQ(first_.Get(Name("a1")).name, Name("a1"));
			// Four parses, including the abstract record, and three OnLoaded calls.
			EXPECT_EQ(Events().size(), 7u);
			EXPECT_EQ(log_.CountContaining("INFO: Loaded "), 2u) << LogText();
		}
	}
}
