// Writes a scrambled definition file (".dat") from its readable XML:
//     vek_scramble_definitions <input.xml> <output.dat>
// The key comes from the output's file name, as the definition loader takes it
// from the name it reads, so the output must be written under its final name.

#include "Common/Shared/Scramble.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: %s <input.xml> <output.dat>\n", argc > 0 ? argv[0] : "vek_scramble_definitions");
		return 2;
	}
	const std::string inputPath = argv[1];
	const std::string outputPath = argv[2];

	std::ifstream input(inputPath, std::ios::binary);
	if (!input)
	{
		std::fprintf(stderr, "cannot read %s\n", inputPath.c_str());
		return 1;
	}
	std::vector<char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
	if (input.bad())
	{
		std::fprintf(stderr, "cannot read %s\n", inputPath.c_str());
		return 1;
	}

	vek::ScrambleBytes(bytes.data(), bytes.size(), vek::GetDefinitionFileKey(outputPath));

	const std::filesystem::path folder = std::filesystem::path(outputPath).parent_path();
	std::error_code ignored;
	if (!folder.empty())
		std::filesystem::create_directories(folder, ignored);
	std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
	output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	output.close();
	if (!output)
	{
		std::fprintf(stderr, "cannot write %s\n", outputPath.c_str());
		std::remove(outputPath.c_str());
		return 1;
	}
	return 0;
}
