// Writes a rigid-character file from its XML description:
//     vek_rigid_character_writer [--act-version 0|1] <description.xml> <output.rig>
// The animation chunk is written in its version 1 layout unless asked for 0.
#include "RigidCharacterDescription.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
	// Stays 1 when the option is absent; first is the argv index of the source path, with the
	// target right behind it.
	int version = 1;
	int first = 1;
	// With the option, argc is 5 and the paths sit at 3 and 4; any count other than 3 or 5 gets
	// the usage text. Exit code 2 marks a bad command line, 1 a failure while converting.
	if (argc == 5 && std::string(argv[1]) == "--act-version")
	{
		const std::string value = argv[2];
		if (value != "0" && value != "1")
		{
			std::cerr << "vek_rigid_character_writer: --act-version takes 0 or 1, not " << value << "\n";
			return 2;
		}
		version = value == "0" ? 0 : 1;
		first = 3;
	}
	else if (argc != 3)
	{
		std::cerr << "usage: vek_rigid_character_writer [--act-version 0|1] <description.xml> <output.rig>\n";
		return 2;
	}
	const char* const source = argv[first];
	const char* const target = argv[first + 1];
	try
	{
		std::ifstream in(source, std::ios::binary);
		if (!in)
			throw std::runtime_error(std::string("Cannot read ") + source);
		const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		vek::RigidCharacterDescription::Character character = vek::RigidCharacterDescription::ReadXml(text);
		// Set after parsing, so the command line's choice replaces whatever version the reader
		// left in the character.
		character.version = static_cast<uint8_t>(version);
		// The whole output is built in memory before the target is opened, so a description that
		// throws leaves an existing target untouched.
		const std::string bytes = vek::RigidCharacterDescription::Write(character);
		std::ofstream out(target, std::ios::binary);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		// A failed open also leaves the stream in a failed state, so this one test covers opening
		// too.
		if (!out)
			throw std::runtime_error(std::string("Cannot write ") + target);
	}
	catch (const std::exception& error)
	{
		std::cerr << source << ": " << error.what() << '\n';
		return 1;
	}
	return 0;
}
