/*
 * Loads XML from the bundle, the save folder and memory, then reads it through helpers for
 * attributes, children, XPath results and name lists. A bundle file or memory buffer that cannot
 * be used throws FatalError, while a save file only makes the load return false. Tests that read
 * files write them into a temporary folder, mount it and clear the log, so that what remains comes
 * from the loader. Required accessors throw a runtime_error that names the path; optional ones
 * give the caller's default when the value is absent.
 */
#include "Common/Shared/Data/Xml.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// A bundle and a save folder of their own for every test; files are
		// written first and then mounted, as the bundle is listed once.
		class XmlTest : public ::testing::Test
		{
		protected:
			// Paths are relative to the bundle or save folder, in the same form as the loader is
			// given later.
			void WriteBundle(const std::string& path, const std::string& text) { root_.Write("Bundle/" + path, text); }
			void WriteSave(const std::string& path, const std::string& text) { root_.Write("Save/" + path, text); }
			// Mounting logs the save folder; the tests watch what comes after.
			void Mount()
			{
				// The folders are set through a static call and not on an object, so a test that
				// reads files has to mount its own pair before it loads.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				log_.Sink().Clear();
			}

			// What the loader must say of a text pugixml cannot parse.
			static std::string ParseReason(const std::string& text)
			{
				pugi::xml_document document;
				// Asking pugixml itself for the description and offset keeps the expected messages
				// in step with the library's wording.
				const pugi::xml_parse_result result = document.load_string(text.c_str());
				EXPECT_FALSE(result) << text;
				return std::string(result.description()) + " (around char " + std::to_string(result.offset) + ")";
			}

			// Copies the text without its terminating zero, so the size passed along is the only
			// thing that tells the loader where the data ends.
			static XmlDocument::ByteArray Bytes(const std::string& text)
			{
				XmlDocument::ByteArray bytes(new unsigned char[text.size()]);
				std::memcpy(bytes.get(), text.data(), text.size());
				return bytes;
			}

			// Returns the message of the FatalError that load throws. If nothing is thrown, the
			// test is marked as failed and the text is empty; other exceptions are not caught
			// here.
			std::string FatalText(const std::function<void()>& load)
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
				return {};
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(XmlTest, BundleFileThatGivesNoBytesOrDoesNotParseIsFatal)
		{
			// Setting is never closed, so the end tag of Settings does not match the open element.
			const std::string broken = "<Settings><Setting></Settings>";
			WriteBundle("Definitions/empty.xml", "");
			WriteBundle("Definitions/broken.xml", broken);
			Mount();

			// An empty file is reported as one that could not be read, with the same message as a
			// missing file, and not as a parse error.
			struct Case
			{
				const char* path;
				std::string message;
			} cases[] = {
				{"Definitions/missing.xml", "Could not read file Definitions/missing.xml\n"},
				{"Definitions/empty.xml", "Could not read file Definitions/empty.xml\n"},
				{"Definitions/broken.xml", "Could not parse 'Definitions/broken.xml': " + ParseReason(broken) + "\n"},
			};
			for (const Case& c : cases)
			{
				XmlDocument document;
				EXPECT_EQ(FatalText([&] { document.LoadFile(c.path); }), c.message) << c.path;
				// The text that is thrown is also logged, with "FATAL: " in front.
				EXPECT_TRUE(log_.Contains("FATAL: " + c.message)) << c.path;
				// A caller that catches the error finds no root, so it cannot walk a tree that was
				// read only in part.
				EXPECT_FALSE(document.root) << c.path;
			}
		}

		TEST_F(XmlTest, LoadsABundleFileAndItsDocumentElement)
		{
			// The declaration and the comment stand before Settings; the root has to be the
			// document element, whatever comes in front of it.
			WriteBundle("Definitions/settings.xml", "<?xml version=\"1.0\"?>\n<!-- c --><Settings><Setting/></Settings>");
			Mount();
			XmlDocument document("Definitions/settings.xml");
			EXPECT_TRUE(document.IsFileRead());
			EXPECT_STREQ(document.root.name(), "Settings");
			EXPECT_TRUE(document.root.child("Setting"));
			// A load that succeeds writes nothing to the log.
			EXPECT_TRUE(log_.Lines().empty()) << ::testing::PrintToString(log_.Lines());
		}

		TEST_F(XmlTest, SaveFileMayBeMissingAndABrokenOneOnlyWarns)
		{
			WriteSave("settings.xml", "<Settings><Setting Key=\"a\"/></Settings>");
			WriteSave("broken.xml", "<Settings>");
			Mount();

			// One document takes all three loads, so what one of them leaves behind meets the
			// next.
			XmlDocument document;
			EXPECT_FALSE(document.TryLoadFile("absent.xml"));
			EXPECT_FALSE(document.IsFileRead());
			EXPECT_TRUE(log_.Lines().empty());

			ASSERT_TRUE(document.TryLoadFile("settings.xml"));
			EXPECT_STREQ(document.root.child("Setting").attribute("Key").value(), "a");

			// The failed load replaced the tree: the old root must not survive
			// as a handle into it.
			EXPECT_FALSE(document.TryLoadFile("broken.xml"));
			EXPECT_FALSE(document.root);
			// The warning for a save file gives the description alone, so the offset part that
			// ParseReason adds for the fatal messages is cut off here.
			const std::string reason = ParseReason("<Settings>");
			EXPECT_TRUE(log_.Contains("WARNING: Could not parse 'broken.xml': " +
									  reason.substr(0, reason.find(" (around")) + "\n"))
				<< ::testing::PrintToString(log_.Lines());
		}

		TEST_F(XmlTest, MemoryBufferThatDoesNotParseIsFatal)
		{
			XmlDocument document;
			const std::string good = "<A><B/></A>";
			// A good load comes first, so that the failing one below has a root to drop.
			document.LoadFromMemory(Bytes(good), good.size());
			EXPECT_STREQ(document.root.name(), "A");

			const std::string text = "<A><B></A>";
			EXPECT_EQ(FatalText([&] { document.LoadFromMemory(Bytes(text), text.size()); }),
				"Could not parse xml data: " + ParseReason(text) + "\n");
			EXPECT_FALSE(document.root);

			// Only the given size counts: the buffer has no terminator.
			document.LoadFromMemory(Bytes("<C/><<<"), 4);
			// The first four characters are <C/>; the three "<" behind them would not parse if
			// they were read.
			EXPECT_STREQ(document.root.name(), "C");

			// A null buffer of size 0 ends like an empty text: fatal, with pugixml's own reason.
			EXPECT_EQ(FatalText([&] { document.LoadFromMemory(XmlDocument::ByteArray(), 0); }),
				"Could not parse xml data: " + ParseReason("") + "\n");
		}

		// Provides one Setting element with the awkward values the accessors have to handle:
		// leading blanks, an empty attribute, letters where a number is asked for, an empty child
		// and a repeated one.
		class XmlAccessorTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				// A failed ASSERT in SetUp keeps the test body from running, so no test works on
				// an empty node.
				ASSERT_TRUE(document_.load_string(R"(<Settings>
					<Setting Name="speed" Empty="" Float="  2.5" Letters="abc" Int=" -7" Bool="t">
						<Value> 1.5</Value><Blank/><Value>9</Value>
					</Setting>
				</Settings>)"));
				setting_ = document_.child("Settings").child("Setting");
			}

			// Unlike FatalText, this marks no failure itself when nothing is thrown; the text "no
			// exception" then fails the caller's comparison and shows in its output.
			static std::string ErrorText(const std::function<void()>& access)
			{
				try
				{
					access();
				}
				catch (const std::runtime_error& error)
				{
					return error.what();
				}
				return "no exception";
			}

			// setting_ is a handle into this tree, so the document has to live as long as the node
			// is used.
			pugi::xml_document document_;
			pugi::xml_node setting_;
		};

		TEST_F(XmlAccessorTest, MissingRequiredValuesNameTheirPath)
		{
			// The path of an attribute ends in /@Key and that of a child in /Default. The XPath
			// helper instead quotes the expression and the node it started from.
			EXPECT_EQ(ErrorText([&] { Xml::GetRequiredAttribute(setting_, "Key"); }),
				"Missing attribute: /Settings/Setting/@Key");
			EXPECT_EQ(ErrorText([&] { Xml::GetRequiredAttributeText(setting_, "Key"); }),
				"Missing attribute: /Settings/Setting/@Key");
			EXPECT_EQ(ErrorText([&] { Xml::GetRequiredChild(setting_, "Default"); }),
				"Missing node: /Settings/Setting/Default");
			EXPECT_EQ(ErrorText([&] { SelectNodeChecked(setting_, "@Key"); }),
				"Missing result for xpath: @Key from node /Settings/Setting");
		}

		TEST_F(XmlAccessorTest, RequiredValuesThatArePresent)
		{
			EXPECT_EQ(Xml::GetRequiredAttributeText(setting_, "Name"), "speed");
			EXPECT_EQ(Xml::GetRequiredAttributeText(setting_, "Empty"), "");
			const char* text = nullptr;
			Xml::GetRequiredAttributeText(setting_, "Name", text);
			EXPECT_STREQ(text, "speed");
			// The first of the two Value children is taken, and its leading blank is kept.
			EXPECT_STREQ(Xml::GetRequiredChild(setting_, "Value").child_value(), " 1.5");

			// An XPath that selects an attribute fills attribute() of the result, not node().
			EXPECT_STREQ(SelectNodeChecked(setting_, "@Name").attribute().value(), "speed");
			// An XPath that selects an element gives the element, whose text the
			// caller reads; the first match wins.
			EXPECT_STREQ(SelectNodeChecked(setting_, "Value").node().child_value(), " 1.5");
		}

		// Plain names are selected without the XPath engine; what they select is
		// what the engine selects, node for node.
		TEST(SelectNodeChecked, PlainNamesSelectWhatTheXPathSelects)
		{
			pugi::xml_document document;
			// The processing instruction is named File and the comment has File as its text, so a
			// match on anything but elements would show. Both are in the tree only because of the
			// extra parse flags, as pugixml drops them by default.
			ASSERT_TRUE(document.load_string(
				R"(<R Name="n" a-b.c="d"><?File pi?><!--File--><File>first</File><File>second</File><x_1/></R>)",
				pugi::parse_default | pugi::parse_pi | pugi::parse_comments));
			const pugi::xml_node r = document.child("R");
			// "R" is the starting node itself and not a child of it, so it selects nothing.
			// "File[2]" and "*" are not plain names; they select the second File and the first
			// child element.
			for (const char* xpath : {"@Name", "@a-b.c", "File", "x_1", "R", "@Missing", "Missing", "File[2]", "*"})
			{
				// pugixml's own select_node is the reference; where it finds nothing, the checked
				// version has to throw.
				const pugi::xpath_node expected = r.select_node(xpath);
				if (!expected)
				{
					EXPECT_THROW(SelectNodeChecked(r, xpath), std::runtime_error) << xpath;
					continue;
				}
				const pugi::xpath_node selected = SelectNodeChecked(r, xpath);
				// For an attribute result node() is empty and parent() is the element that holds
				// it; for an element result attribute() is empty. Comparing all three covers both
				// kinds.
				EXPECT_EQ(selected.node(), expected.node()) << xpath;
				EXPECT_EQ(selected.attribute(), expected.attribute()) << xpath;
				EXPECT_EQ(selected.parent(), expected.parent()) << xpath;
			}
		}

		TEST_F(XmlAccessorTest, OptionalValuesAreLenient)
		{
			// The default is 42 in each call, so an expected 42 means that the attribute is
			// absent, and 0 that it is there but holds no number.
			struct FloatCase
			{
				const char* name;
				float expected;
			} floats[] = {{"Float", 2.5f}, {"Letters", 0.0f}, {"Int", -7.0f}, {"Empty", 0.0f}, {"Absent", 42.0f}};
			for (const FloatCase& c : floats)
				EXPECT_EQ(Xml::GetAttributeFloat(setting_, c.name, 42.0f), c.expected) << c.name;

			// The blank in front of -7 is skipped. "abc" is present and reads 0; only the absent
			// attribute gives 3.
			EXPECT_EQ(Xml::GetAttributeInt(setting_, "Int", 3), -7);
			EXPECT_EQ(Xml::GetAttributeInt(setting_, "Letters", 3), 0);
			EXPECT_EQ(Xml::GetAttributeInt(setting_, "Absent", 3), 3);

			// An empty value reads false, not the default.
			EXPECT_FALSE(Xml::GetAttributeBool(setting_, "Empty", true));
			EXPECT_TRUE(Xml::GetAttributeBool(setting_, "Bool", false));
			EXPECT_TRUE(Xml::GetAttributeBool(setting_, "Absent", true));

			EXPECT_STREQ(Xml::GetAttributeText(setting_, "Empty", "d"), "");
			EXPECT_STREQ(Xml::GetAttributeText(setting_, "Absent", "d"), "d");

			// The first Value, 1.5, is read and the 9 ignored. Blank exists without a text, so it
			// reads 0 and not the default.
			EXPECT_EQ(Xml::GetChildFloat(setting_, "Value", 42.0f), 1.5f);
			EXPECT_EQ(Xml::GetChildFloat(setting_, "Blank", 42.0f), 0.0f);
			EXPECT_EQ(Xml::GetChildFloat(setting_, "Absent", 42.0f), 42.0f);
		}
			TEST_F(XmlAccessorTest, WordsVectorsAndChildTexts)
		{
			EXPECT_EQ(Xml::GetRequiredAttributeFloat(setting_, "Float"), 2.5f);
			EXPECT_EQ(Xml::GetRequiredAttributeInt(setting_, "Int"), -7);
			EXPECT_EQ(ErrorText([&] { Xml::GetRequiredAttributeInt(setting_, "Key"); }),
				"Missing attribute: /Settings/Setting/@Key");

			EXPECT_EQ(Xml::GetAttributeInterned(setting_, "Name", InternString("d")), InternString("speed"));
			EXPECT_EQ(Xml::GetAttributeInterned(setting_, "Absent", InternString("d")), InternString("d"));

			// One word reads, blanks in front allowed; two words, or anything after
			// the word (a trailing blank too), read as "".
			pugi::xml_document words;
			ASSERT_TRUE(words.load_string(
				R"(<W One=" tool" Two="a b" Trail="tool " V="3;4" Short=" 5"><C> x</C><D>p q</D></W>)"));
			const pugi::xml_node w = words.child("W");
			EXPECT_EQ(Xml::GetAttributeString(w, "One", "d"), "tool");
			EXPECT_EQ(Xml::GetAttributeString(w, "Two", "d"), "");
			EXPECT_EQ(Xml::GetAttributeString(w, "Trail", "d"), "");
			EXPECT_EQ(Xml::GetAttributeString(w, "Absent", "d"), "d");
			EXPECT_EQ(Xml::GetChildString(w, "C", "d"), "x");
			EXPECT_EQ(Xml::GetChildString(w, "D", "d"), "");

			EXPECT_STREQ(Xml::GetChildText(setting_, "Value", "d"), " 1.5");
			// The optional text reader treats an empty child like an absent one and gives the
			// default, whereas the required one accepts the empty child and gives an empty text.
			EXPECT_STREQ(Xml::GetChildText(setting_, "Blank", "d"), "d");
			EXPECT_STREQ(Xml::GetChildText(setting_, "Absent", "d"), "d");
			EXPECT_EQ(Xml::GetRequiredChildText(setting_, "Blank"), "");
			EXPECT_EQ(ErrorText([&] { Xml::GetRequiredChildText(setting_, "Absent"); }),
				"Missing node: /Settings/Setting/Absent");

			const fpVector2 current{7.0f, 8.0f};
			EXPECT_EQ(Xml::GetAttributeVector2(w, "V", current), (fpVector2{3.0f, 4.0f}));
			// A missing second component becomes 0 and is not taken from current: " 5" gives {5,
			// 0} and not {5, 8}. The default is used whole, and only when the attribute or child
			// is absent.
			EXPECT_EQ(Xml::GetAttributeVector2(w, "Short", current), (fpVector2{5.0f, 0.0f}));
			EXPECT_EQ(Xml::GetAttributeVector2(w, "Absent", current), current);
			EXPECT_EQ(Xml::GetChildVector2(setting_, "Blank", current), (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(Xml::GetChildVector2(setting_, "Absent", current), current);
			EXPECT_EQ(Xml::GetRequiredChildVector2(setting_, "Value"), (fpVector2{1.5f, 0.0f}));
		}

		TEST(XmlNameLists, InheritFalseDropsTheTemplatesNamesOtherwiseTheyAreKept)
		{
			pugi::xml_document document;
			ASSERT_TRUE(document.load_string(R"(<R>
				<Keep><N>b</N><N>a</N><N>b</N><N/></Keep>
				<Drop Inherit="false"><N>c</N></Drop>
				<True Inherit="1"><N>d</N></True>
			</R>)"));
			const pugi::xml_node r = document.child("R");
			// Each list starts with "t", standing for a name taken from a template. Keep has no
			// Inherit and adds its four texts in order, with the repeated b and the empty one;
			// Inherit="1" counts as true; an absent list leaves the names as they were.
			struct Case
			{
				const char* list;
				std::vector<std::string> expected;
			} cases[] = {
				{"Keep", {"t", "b", "a", "b", ""}},
				{"Drop", {"c"}},
				{"True", {"t", "d"}},
				{"Absent", {"t"}},
			};
			for (const Case& c : cases)
			{
				std::vector<mapped_const_string_ref> names{InternString("t")};
				Xml::ReadNameList(r, c.list, "N", names);
				std::vector<std::string> texts;
				for (const mapped_const_string_ref& name : names)
					texts.push_back(name.ToStdString());
				EXPECT_EQ(texts, c.expected) << c.list;
			}

			Xml::NameSet set;
			set.Insert(InternString("t"));
			Xml::ReadNameSet(r, "Keep", "N", set);
			EXPECT_EQ(set.size(), 4u);  // t, b, a and the empty name; b only once
			// The set still holds the four names from Keep, so Inherit="false" has to clear them
			// before c goes in: one name, not five.
			Xml::ReadNameSet(r, "Drop", "N", set);
			EXPECT_EQ(set.size(), 1u);
			EXPECT_TRUE(set.find(InternString("c")) != set.end());
		}
	}
}
