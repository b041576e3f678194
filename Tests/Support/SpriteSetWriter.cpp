/*
 * Builds sprite set binaries for tests by saving the XML to disk and running the generator program
 * on it through the shell.
 */
#include "Support/SpriteSetWriter.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vek::test
{
	std::string WriteSpriteSet(const TempFolder& root, const std::string& folder, const std::string& xml)
	{
		const std::string source = root.Write(folder + "/spriteset.xml", xml).string();
		const std::string output = (root.Path() / folder / "spriteset.dat").string();
		// The single quotes keep a path with spaces as one argument, so no path may itself contain
		// one.
		const std::string command = std::string("'") + VEK_SPRITESET_GEN + "' '" + source + "' '" + output + "'";
		EXPECT_EQ(std::system(command.c_str()), 0) << command;
		return root.Read(folder + "/spriteset.dat");
	}

	std::string SpriteSetXml(const std::string& definitions, const std::string& attributes)
	{
		return "<SpriteSet " + attributes + ">" + definitions + "</SpriteSet>";
	}
}
