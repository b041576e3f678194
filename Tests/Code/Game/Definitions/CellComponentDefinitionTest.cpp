/*
 * Reads a cell component from small XML snippets over one template and checks the collision
 * filter, the rectangle, the direction mode and the logged problems. The cases sit in one table,
 * so each row shows what a missing, empty, valid or unreadable child does to the template's value.
 */
#include "Game/Definitions/CellComponentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Each case reads over a template with a cell filter, a rectangle and
		// the rotate mode.
		TEST(CellComponentDefinitionTest, PresentChildrenReplaceTheTemplatesValues)
		{
			CellComponentDefinition start;
			start.filter = 0x100000;
			start.bounds = {1, 2, 3, 4};
			start.directionMode = 1;
			// Expected only when no bit of the mask lies in the cell group: actor (0x1) and an
			// unreadable name (0x0) get it, while actor|effect (0x200001) passes on its effect
			// bit.
			const std::string bad = "WARNING: Bad collision type for cell component: ";
			struct Case
			{
				const char* children;
				uint32_t filter;
				// An empty Bounds element reads as the zero rectangle, unlike the other two
				// children, which keep the template's value when empty.
				fpRect bounds;
				// 1 is rotate and 0 is flip. Names are case-sensitive, and an unknown one gives 0
				// rather than the template's 1.
				int32_t directionMode;
				// In the order logged: an unreadable name gives its parse error first, then the
				// range warning.
				std::vector<std::string> problems;
			} cases[] = {
				{"", 0x100000, {1, 2, 3, 4}, 1, {}},
				{"<CollisionType>conveyor | update_area</CollisionType>", 0xC00000, {1, 2, 3, 4}, 1, {}},
				{"<CollisionType/>", 0x100000, {1, 2, 3, 4}, 1, {}},
				// Outside the cell group: said, and kept.
				{"<CollisionType>actor</CollisionType>", 0x1, {1, 2, 3, 4}, 1,
					{bad + "actor. Should be within the COLL_CELL_ALL range.\n"}},
				{"<CollisionType>actor|effect</CollisionType>", 0x200001, {1, 2, 3, 4}, 1, {}},
				{"<CollisionType>wall</CollisionType>", 0x0, {1, 2, 3, 4}, 1,
					{"ERROR: Invalid CollisionType: wall\n", bad + "wall. Should be within the COLL_CELL_ALL range.\n"}},
				{"<Bounds>-10;-20;40;60</Bounds>", 0x100000, {-10, -20, 40, 60}, 1, {}},
				{"<Bounds/>", 0x100000, {0, 0, 0, 0}, 1, {}},
				{"<DirectionMode>flip</DirectionMode>", 0x100000, {1, 2, 3, 4}, 0, {}},
				{"<DirectionMode/>", 0x100000, {1, 2, 3, 4}, 1, {}},
				{"<DirectionMode>Rotate</DirectionMode>", 0x100000, {1, 2, 3, 4}, 0,
					{"ERROR: Invalid DirectionMode: Rotate\n"}},
			};
			for (const Case& c : cases)
			{
				// A new capture for each case, so that one row's problems are not counted against
				// the next.
				test::LogCapture log;
				const CellComponentDefinition read =
					test::ParseDefinitionOver(start, std::string("<Cell>") + c.children + "</Cell>");
				EXPECT_EQ(read.filter, c.filter) << c.children;
				EXPECT_EQ(read.bounds, c.bounds) << c.children;
				EXPECT_EQ(read.directionMode, c.directionMode) << c.children;
				EXPECT_EQ(log.Problems(), c.problems) << c.children;
			}
		}
	}
}
