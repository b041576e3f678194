// Makes a level-graph file from its readable description:
//     vek_level_graph_writer <description> <output file>
// The output's folders are created. Exit status 1 and a message on standard
// error when the description cannot be read or the file cannot be written.

#include "LevelGraphDescription.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::cerr << "usage: " << argv[0] << " <description> <output file>\n";
		return 1;
	}
	try
	{
		std::ifstream in(argv[1], std::ios::binary);
		if (!in)
			throw std::runtime_error(std::string("cannot read ") + argv[1]);
		std::ostringstream text;
		text << in.rdbuf();
		const std::vector<uint8_t> bytes = vek::LevelGraphDescription::WriteText(text.str(), argv[1]);

		const std::filesystem::path output(argv[2]);
		if (output.has_parent_path())
			std::filesystem::create_directories(output.parent_path());
		std::ofstream out(output, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
		if (!out.flush())
			throw std::runtime_error(std::string("cannot write ") + argv[2]);
	}
	catch (const std::exception& error)
	{
		std::cerr << error.what() << '\n';
		return 1;
	}
	return 0;
}
