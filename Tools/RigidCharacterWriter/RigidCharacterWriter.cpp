// Writes a rigid-character file from its XML description:
//     vek_rigid_character_writer <description.xml> <output.rig>
#include "RigidCharacterDescription.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::cerr << "usage: vek_rigid_character_writer <description.xml> <output.rig>\n";
		return 2;
	}
	try
	{
		std::ifstream in(argv[1], std::ios::binary);
		if (!in)
			throw std::runtime_error(std::string("Cannot read ") + argv[1]);
		const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		const std::string bytes = vek::RigidCharacterDescription::Write(vek::RigidCharacterDescription::ReadXml(text));
		std::ofstream out(argv[2], std::ios::binary);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		if (!out)
			throw std::runtime_error(std::string("Cannot write ") + argv[2]);
	}
	catch (const std::exception& error)
	{
		std::cerr << argv[1] << ": " << error.what() << '\n';
		return 1;
	}
	return 0;
}
