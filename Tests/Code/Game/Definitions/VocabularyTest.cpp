/*
 * Checks how the texts of collision types, element types and direction modes turn into numbers,
 * and what is logged for a text that is not known. Three small wrappers give the parsers one
 * common signature, so that a single table can drive them. A second test reads the two masks from
 * child elements of an XML node, where a fallback value comes into play.
 */
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Definitions/ElementType.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		uint32_t CollisionMask(const char* text)
		{
			return ParseCollisionTypeMask(";|", " \t", text, static_cast<uint32_t>(std::strlen(text)));
		}

		uint32_t ElementMask(const char* text)
		{
			return ParseElementTypeMask(";|", " \t", text, static_cast<uint32_t>(std::strlen(text)));
		}

		// Unlike the masks, this takes no separators and no blanks to trim, which is why " rotate"
		// with its leading space is an unknown mode in the table.
		uint32_t Direction(const char* text) { return static_cast<uint32_t>(ParseDirectionMode(text)); }

		// The three vocabularies side by side: a text, its value, and the one
		// problem it logs, if any.
		TEST(VocabularyTest, NamesGiveTheirValuesAndUnknownOnesAnError)
		{
			// A mask is the OR of its pieces: ghost is 0x80 and acid 0x40000, so the two with an
			// unknown piece between them still give 0x40080. A comma is no separator, so "actor,
			// block" is looked up as one name and fails.
			struct Case
			{
				uint32_t (*parse)(const char*);
				const char* text;
				uint32_t value;
				const char* error;
			} cases[] = {
				{CollisionMask, "", 0x0, nullptr},
				{CollisionMask, ";", 0x0, nullptr},
				{CollisionMask, "none", 0x0, nullptr},
				{CollisionMask, "hard", 0x3C032, nullptr},
				{CollisionMask, "hard|actor", 0x3C033, nullptr},
				{CollisionMask, "actor;;block", 0x3, nullptr},
				{CollisionMask, ";actor|block;", 0x3, nullptr},
				{CollisionMask, " actor ; block ", 0x3, nullptr},
				{CollisionMask, "\tghost\t", 0x80, nullptr},
				{CollisionMask, "texture|effect|conveyor|update_area", COLL_CELL_ALL, nullptr},
				{CollisionMask, "actor, block", 0x0, "ERROR: Invalid CollisionType: actor, block\n"},
				{CollisionMask, "Actor", 0x0, "ERROR: Invalid CollisionType: Actor\n"},
				// An unknown piece adds nothing; the others still count.
				{CollisionMask, "ghost;wall;acid", 0x40080, "ERROR: Invalid CollisionType: wall\n"},
				{ElementMask, "fire;water", 0x14, nullptr},
				{ElementMask, "earth", 0x2, nullptr},
				{ElementMask, " aether | air ", 0x28, nullptr},
				{ElementMask, "steam", 0x0, "ERROR: Invalid ElementType: steam\n"},
				{Direction, "rotate", 1, nullptr},
				{Direction, "flip", 0, nullptr},
				{Direction, "", 0, nullptr},
				{Direction, "Rotate", 0, "ERROR: Invalid DirectionMode: Rotate\n"},
				{Direction, " rotate", 0, "ERROR: Invalid DirectionMode:  rotate\n"},
			};
			for (const Case& c : cases)
			{
				// A new capture for each case keeps one case's messages out of the next one's
				// exact comparison.
				test::LogCapture log;
				EXPECT_EQ(c.parse(c.text), c.value) << '"' << c.text << '"';
				EXPECT_EQ(log.Problems(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{})
					<< '"' << c.text << '"';
			}
		}

		TEST(VocabularyTest, ChildReadersTellAMissingChildFromAnEmptyOne)
		{
			pugi::xml_document document;
			ASSERT_TRUE(document.load_string(
				"<C><Empty/><Mask>ghost|actor</Mask><Element>fire</Element><Blank></Blank></C>"));
			const pugi::xml_node node = document.document_element();
			test::LogCapture log;
			EXPECT_EQ(Xml::GetChildCollisionTypeMask(node, "Missing", 0x40u), 0x40u);
			// A mask element that is present but empty means no types at all and beats the
			// fallback 0x40; only the missing one keeps it.
			EXPECT_EQ(Xml::GetChildCollisionTypeMask(node, "Empty", 0x40u), 0x0u);
			EXPECT_EQ(Xml::GetChildCollisionTypeMask(node, "Mask", 0x40u), 0x81u);
			EXPECT_EQ(Xml::GetChildElementTypeMask(node, "Missing", 0x20u), 0x20u);
			// Element masks differ here: an empty element, in either spelling, keeps the fallback
			// just as a missing one does.
			EXPECT_EQ(Xml::GetChildElementTypeMask(node, "Empty", 0x20u), 0x20u);
			EXPECT_EQ(Xml::GetChildElementTypeMask(node, "Blank", 0x20u), 0x20u);
			EXPECT_EQ(Xml::GetChildElementTypeMask(node, "Element", 0x20u), 0x10u);
			EXPECT_TRUE(log.Problems().empty());
		}
	}
}
