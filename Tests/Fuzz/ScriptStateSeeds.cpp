// Writes the seeds of the script state fuzz target: for every framework kind,
// its index byte and the state a node of it saves after a few waves.
//
//   vek_script_state_seeds <folder>

#include "Common/Shared/OutputArchive.h"
#include "Fuzz/ScriptStateFuzzRig.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
	using namespace vek;
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: vek_script_state_seeds <folder>\n");
		return 2;
	}
	const std::filesystem::path folder(argv[1]);
	std::filesystem::create_directories(folder);
	for (std::size_t kind = 0; kind < fuzz::ScriptStateKinds.size(); ++kind)
	{
		fuzz::ScriptStateRig rig(fuzz::ScriptStateKinds[kind]);
		rig.node->name = "seed";
		rig.Run(3);
		OutputArchive out;
		out.WriteRaw1(static_cast<unsigned char>(kind));
		rig.node->Save(out);
		std::ofstream file(folder / (std::string(fuzz::ScriptStateKinds[kind]) + ".bin"), std::ios::binary);
		file.write(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
		if (!file)
		{
			std::fprintf(stderr, "cannot write the seed of %s\n", fuzz::ScriptStateKinds[kind]);
			return 1;
		}
	}
	return 0;
}
