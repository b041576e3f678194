// Makes the sounds of a description (see SoundSynth.h) into a folder:
//     vek_sound_gen <description> <output folder>
#include "SoundSynth.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::cerr << "usage: vek_sound_gen <description> <output folder>\n";
		return 2;
	}
	std::ifstream in(argv[1]);
	if (!in)
	{
		std::cerr << "cannot read " << argv[1] << "\n";
		return 1;
	}
	std::string line;
	int number = 0;
	while (std::getline(in, line))
	{
		++number;
		std::string fileName;
		std::string error;
		vek::SoundSynth::Sound sound;
		if (!vek::SoundSynth::ParseLine(line, fileName, sound, error))
		{
			if (error.empty())
				continue;
			std::cerr << argv[1] << ":" << number << ": " << error << "\n";
			return 1;
		}
		const auto bytes = vek::SoundSynth::Encode(sound, fileName);
		if (bytes.empty() || !vek::SoundSynth::WriteFile(std::string(argv[2]) + "/" + fileName, bytes))
		{
			std::cerr << "cannot write " << fileName << "\n";
			return 1;
		}
	}
	return 0;
}
