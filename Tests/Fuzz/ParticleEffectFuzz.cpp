// libFuzzer entry point for the particle effect file reader: every input is
// read as an ".pe" file, and every effect it defines is then made and run
// for a few steps. A crash, an overread, a hang or an allocation beyond
// reason is a find; a file that fails to parse or ends the load with a
// missing node is not.

#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleEffect.h"

#include "Fuzz/QuietLog.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace
{
	// Emitter copies multiply the particles of every pass; a few are enough to
	// reach every path, and many would only make each input slow.
	void Tame(vek::ParticleDefinition& definition)
	{
		definition.segmentCount = std::min(definition.segmentCount, 4);
		for (vek::ParticleDefinition& child : definition.children)
			Tame(child);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	pugi::xml_document document;
	if (!document.load_buffer(data, size))
		return 0;
	std::map<std::string, vek::ParticleDefinition> records;
	vek::ParticleParseContext context;
	try
	{
		vek::ParseParticleEffects(document, context, [&](vek::mapped_const_string_ref name) -> vek::ParticleDefinition& {
			return records[name.ToStdString()];
		});
	}
	catch (const std::runtime_error&)
	{
		// What was read before the error stays, as it does for the table.
	}
	const vek::TextureMap textures;
	int budget = 8;
	for (auto& [name, definition] : records)
	{
		if (budget-- == 0)
			break;
		Tame(definition);
		vek::ParticleEffect effect(definition, textures, nullptr);
		effect.SetPosition({10.0f, -5.0f});
		for (int step = 0; step < 3; ++step)
			effect.Update(0.02f);
		effect.SetMirrored(true);
		effect.Update(0.05f);
		effect.Restart();
		effect.Update(0.02f);
		volatile bool finished = effect.IsFinished();
		(void)finished;
	}
	return 0;
}
