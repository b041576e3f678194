/*
 * Checks the definitions of two components, one read from attributes and one from child elements.
 * Both follow the same pattern: a parent record is parsed first, then a child is read over it, and
 * what the child leaves out must still hold the parent's value. An element or attribute that is
 * present but empty counts as given and clears the name.
 */
#include "Game/Definitions/ScreenParticleEffectComponentDefinition.h"
#include "Game/Definitions/SpawnSoundComponentDefinition.h"

#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		TEST(SpawnSoundComponentDefinitionTest, AttributesReadOverWhatTheRecordHolds)
		{
			const auto defaults = test::ParseDefinition<SpawnSoundComponentDefinition>("<SpawnSound/>");
			EXPECT_TRUE(defaults.cue.empty());
			EXPECT_EQ(defaults.volume, 1.0f);
			EXPECT_EQ(defaults.pitch, 1.0f);

			// The space before 0.5 does not spoil the number.
			const auto parent = test::ParseDefinition<SpawnSoundComponentDefinition>(
				R"(<SpawnSound Cue="ssd_boom" Volume=" 0.5" Pitch="2"/>)");
			EXPECT_EQ(parent.cue, InternString("ssd_boom"));
			EXPECT_EQ(parent.volume, 0.5f);
			EXPECT_EQ(parent.pitch, 2.0f);

			// A template's values stay where the child says nothing, and an
			// empty cue is a cue of its own: no sound.
			const auto inherited = test::ParseDefinitionOver(parent, R"(<SpawnSound Pitch="0.75"/>)");
			EXPECT_EQ(inherited.cue, InternString("ssd_boom"));
			EXPECT_EQ(inherited.volume, 0.5f);
			EXPECT_EQ(inherited.pitch, 0.75f);
			EXPECT_TRUE(test::ParseDefinitionOver(parent, R"(<SpawnSound Cue=""/>)").cue.empty());
		}

		TEST(ScreenParticleEffectComponentDefinitionTest, ChildTextsReadAsFlagAndName)
		{
			struct Case
			{
				const char* xml;
				bool startSwitchedOn;
			};
			// "t" after a space and "1" switch the flag on. "yes" is not a word for true, and an
			// empty element reads as false.
			const Case cases[] = {
				{"<S><StartSwitchedOn> t</StartSwitchedOn></S>", true},
				{"<S><StartSwitchedOn>1</StartSwitchedOn></S>", true},
				{"<S><StartSwitchedOn>yes</StartSwitchedOn></S>", false},
				{"<S><StartSwitchedOn/></S>", false},
			};
			// The start record has the flag on, so the two false cases show that the text was read
			// and written over it. Starting from false, they would also pass if the element were
			// ignored.
			ScreenParticleEffectComponentDefinition on;
			on.startSwitchedOn = true;
			for (const Case& c : cases)
				EXPECT_EQ(test::ParseDefinitionOver(on, c.xml).startSwitchedOn, c.startSwitchedOn) << c.xml;

			const auto parent = test::ParseDefinition<ScreenParticleEffectComponentDefinition>(
				"<S><StartSwitchedOn>T</StartSwitchedOn><ParticleEffectDefinition>spd_rain</ParticleEffectDefinition></S>");
			EXPECT_TRUE(parent.startSwitchedOn);
			EXPECT_EQ(parent.particleEffectDefinition, InternString("spd_rain"));
			const auto inherited = test::ParseDefinitionOver(parent, "<S/>");
			EXPECT_TRUE(inherited.startSwitchedOn);
			EXPECT_EQ(inherited.particleEffectDefinition, InternString("spd_rain"));
			// An empty element clears the name, whereas the absent one above kept "spd_rain".
			EXPECT_TRUE(
				test::ParseDefinitionOver(parent, "<S><ParticleEffectDefinition/></S>").particleEffectDefinition.empty());
		}
	}
}
