/*
 * Runs the particle effects of the built bundle from file to finish. The folder's textures and the
 * records of demo.pe are read first; then an effect is made from each record, stepped while it
 * emits, stopped and stepped on until it must report itself finished.
 */
#include "BuiltBundleFixture.h"

#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Data/Xml.h"
#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"

#include <map>
#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		// The bundle the build assembles, with the demo world's effects and the
		// particle pictures our generator drew.
		using BundleEffectsTest = test::BuiltBundleFixture;

		TEST_F(BundleEffectsTest, TheDemoEffectsReadFindTheirTexturesAndPlayOut)
		{
			test::SeededRandom random;
			TextureHandler handler;
			const TextureMap textures = handler.LoadFolder("Effects", LoadFolderRelativePath);
			EXPECT_EQ(textures.count("spark"), 1u);
			EXPECT_EQ(textures.count("smoke"), 1u);

			XmlDocument document("Effects/demo.pe");
			std::map<std::string, ParticleDefinition> records;
			ParticleParseContext context;
			// The callback hands out references into the map, which stay valid as later names are
			// added because a std::map does not move its elements.
			ParseParticleEffects(document.GetDocument(), context,
				[&](mapped_const_string_ref name) -> ParticleDefinition& { return records[name.ToStdString()]; });
			ASSERT_EQ(records.size(), 4u);

			for (const auto& [name, definition] : records)
			{
				SCOPED_TRACE(name);
				ParticleEffect effect(definition, textures, nullptr);
				bool emitted = false;
				for (int step = 0; step < 180; ++step)
				{
					effect.Update(ParticleEffect::FixedStep);
					// Kept across the steps, since a particle seen early may be gone by step 180;
					// the first child counts too, once there is one.
					emitted = emitted || !effect.GetParticles().empty() ||
						(!effect.GetChildren().empty() && !effect.GetChildren()[0]->GetParticles().empty());
				}
				EXPECT_TRUE(emitted);
				effect.SetEmittersStopped(true);
				for (int step = 0; step < 300; ++step)
					effect.Update(ParticleEffect::FixedStep);
				EXPECT_TRUE(effect.IsFinished());
			}
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}
	}
}
