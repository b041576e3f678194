// Renders our sound recipes and scores (see Recipes.h) into sound files:
//     vek_sound_gen <recipes> <output folder>      every sound of the recipes
//     vek_sound_gen --score <score> <output file>  one piece of music (Ogg Vorbis)
#include "Recipes.h"
#include "SoundSynth.h"

#include <fstream>
#include <iostream>
#include <string>

namespace
{
	// Writes the buffer through our WAV and Ogg Vorbis writers, by the name's
	// extension.
	bool Write(const vek::Synth::Buffer& buffer, int channels, int bits, const std::string& path)
	{
		vek::SoundSynth::Sound format;
		format.sampleRate = vek::Synth::SampleRate;
		format.channels = channels;
		format.bits = bits;
		const std::vector<std::int16_t> samples = vek::Synth::ToSamples(buffer, channels);
		const bool ogg = path.size() > 4 && path.substr(path.size() - 4) == ".ogg";
		const auto bytes = ogg ? vek::SoundSynth::EncodeOgg(format, samples) : vek::SoundSynth::EncodeWav(format, samples);
		return !bytes.empty() && vek::SoundSynth::WriteFile(path, bytes);
	}
}

int main(int argc, char** argv)
{
	const bool score = argc == 4 && std::string(argv[1]) == "--score";
	if (argc != 3 && !score)
	{
		std::cerr << "usage: vek_sound_gen <recipes> <output folder>\n"
					 "       vek_sound_gen --score <score> <output file>\n";
		return 2;
	}
	const std::string source = argv[score ? 2 : 1];
	const std::string target = argv[score ? 3 : 2];
	std::ifstream in(source);
	if (!in)
	{
		std::cerr << "cannot read " << source << "\n";
		return 1;
	}
	std::string error;
	if (score)
	{
		vek::Synth::Score piece;
		if (!vek::Synth::ReadScore(in, piece, error))
		{
			std::cerr << source << ": " << error << "\n";
			return 1;
		}
		if (!Write(vek::Synth::RenderScore(piece), 2, 16, target))
		{
			std::cerr << "cannot write " << target << "\n";
			return 1;
		}
		return 0;
	}
	std::vector<vek::Synth::CueRecipe> recipes;
	if (!vek::Synth::ReadCueRecipes(in, recipes, error))
	{
		std::cerr << source << ": " << error << "\n";
		return 1;
	}
	for (const vek::Synth::CueRecipe& recipe : recipes)
		if (!Write(vek::Synth::RenderCue(recipe), recipe.channels, recipe.bits, target + "/" + recipe.file))
		{
			std::cerr << "cannot write " << recipe.file << "\n";
			return 1;
		}
	return 0;
}
