#pragma once

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Posix/Engine/FileHandler.h"

#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	// The effect definitions of every test of this executable, loaded once
	// (the table keeps what it read for the process).
	inline void LoadMedializerEffectDefinitions()
	{
		static const bool loaded = [] {
			const auto def = [](const char* name, const char* effect, const std::string& flags = "") {
				return std::string("<ParticleEffect Name=\"") + name + "\"><ParticleEffect>" + effect +
					"</ParticleEffect>" + flags + "</ParticleEffect>";
			};
			const std::string xml = "<ParticleEffectDefinitions>" + def("wp_spark", "spark") +
				def("wp_burst", "burst") + def("wp_frozen", "spark", "<CutsceneFreeze>1</CutsceneFreeze>") +
				def("wp_nofx", "absent") + def("lc_glow", "spark") + def("lc_burst", "burst") +
				def("lc_light", "spark", "<IsLight>1</IsLight>") +
				def("lc_hide", "spark", "<HideOnDisable>1</HideOnDisable>") +
				def("lc_force", "spark", "<ForceRestart>1</ForceRestart>") +
				def("lc_norot", "spark", "<IgnoreRotation>1</IgnoreRotation>") +
				def("lc_nomirror", "spark", "<DontMirror>1</DontMirror>") +
				def("lc_manual", "spark", "<ManualColorHandling>1</ManualColorHandling>") +
				def("lc_absent", "absent") + "</ParticleEffectDefinitions>";
			EXPECT_EQ(LoadTableFromText(DefinitionTable<ParticleEffectDefinition>::Instance(), xml),
				std::vector<std::string>{});
			return true;
		}();
		(void)loaded;
	}

	// A bundle of the test's own with the effect set "Effects/*.pe": "spark"
	// emits for ever, "burst" once for a tenth of a second; their particles
	// stand still, so that an effect's box is the point it stands at.
	// Loaded before the fixture's log capture starts: the load captures its own.
	struct EffectDefinitionsLoaded
	{
		EffectDefinitionsLoaded() { LoadMedializerEffectDefinitions(); }
	};

	class EffectSetFixture : public ::testing::Test, private EffectDefinitionsLoaded
	{
	protected:
		void SetUp() override
		{
			RegisterParticleDefinitionTableAssetType(assets_);
			const std::string still = Param("EmitterInitialSpeed", "0") + Param("EmitterSpawnRate", "60");
			root_.Write("Bundle/Effects/world.pe",
				EffectXml("spark", Param("EmitterLoop", "1") + Param("ParticleLife", "0.5") + still) +
					EffectXml("burst",
						Param("EmitterLife", "0.1") + Param("EmitterLoop", "2") + Param("ParticleLife", "0.1") + still));
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			log_.Sink().Clear();
		}

		LogCapture log_;
		TempFolder root_;
		AssetHandler assets_;
	};
}
