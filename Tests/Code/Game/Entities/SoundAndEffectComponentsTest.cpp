/*
 * Checks what the sound and effect components save and how a placed screen effect chooses its
 * values. Audio saves a single flag, spawn sounds and effects save nothing, and the screen effect
 * saves a flag and a name, the same for each save kind. The placement tests give the definition
 * and the entity's properties different values, so that the result shows which of the two was
 * used.
 */
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/SpawnSoundComponent.h"

#include "ComponentData.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		using SoundAndEffectComponentsTest = test::ComponentDataFixture;

		// The record is one byte, the music flag. A sounding loop and the audible flag do not make
		// it longer, so it goes from 01 to 00 and nothing else changes.
		TEST_F(SoundAndEffectComponentsTest, SilencedEntityStaysSilentAfterEverySave)
		{
			Entity& entity = Spawn(Define("<Entity><Audio/></Entity>"));
			AudioComponent& audio = *entity.GetComponentIfPresent<AudioComponent>();
			EXPECT_TRUE(audio.musicEnabled);
			EXPECT_FALSE(audio.musicAudible);
			EXPECT_TRUE(SameBytes(DataOf(audio), Bytes{0x01}));

			audio.musicEnabled = false;
			audio.musicAudible = true;
			// A running loop and audible music are set so that their absence after the reload
			// shows that they are not saved.
			audio.activeLoops.push_back({InternString("sae_hum"), 1.0f, 0.5f, 0.5f, true});
			for (const uint8_t saveKind : {0, 1, 2})
			{
				SCOPED_TRACE(int(saveKind));
				EXPECT_TRUE(SameBytes(DataOf(audio, saveKind), Bytes{0x00}));
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				const AudioComponent& read = *reloaded.Get<AudioComponent>(entity.id);
				EXPECT_FALSE(read.musicEnabled);
				// Loops and audibility start afresh: the audio update finds them again.
				EXPECT_FALSE(read.musicAudible);
				EXPECT_TRUE(read.activeLoops.empty());
			}

			AudioComponent read;
			EXPECT_EQ(LoadInto(read, Bytes{0x02}), "Invalid bool value");
			EXPECT_EQ(LoadInto(read, Bytes{}), "Unexpected end of stream");
		}

		// Both types have state or settings but leave their sections empty, so after a reload the
		// attachment is back at 0.
		TEST_F(SoundAndEffectComponentsTest, SpawnSoundAndEffectsWriteNoSection)
		{
			Entity& entity = Spawn(Define("<Entity><Audio/><SpawnSound Cue=\"sae_pop\"/><Effect/></Entity>"));
			EffectComponent& effect = *entity.GetComponentIfPresent<EffectComponent>();
			EXPECT_EQ(effect.interpolatedEntity, entity.GetComponentIfPresent<InterpolatedEntityComponent>());
			ASSERT_NE(effect.interpolatedEntity, nullptr);
			EXPECT_EQ(effect.attachedEntity, 0u);
			EXPECT_TRUE(effect.attachLocator.empty());
			effect.attachedEntity = entity.id;
			effect.attachLocator = InternString("sae_hand");
			for (const uint8_t saveKind : {0, 1, 2})
			{
				SCOPED_TRACE(int(saveKind));
				const Bytes block = Save(saveKind);
				// The audio section is the control: if it were empty as well, the two checks below
				// would prove nothing.
				EXPECT_FALSE(test::SectionOf(block, "AudioComponent").empty()) << "the block holds sections";
				EXPECT_TRUE(test::SectionOf(block, "SpawnSoundComponent").empty());
				EXPECT_TRUE(test::SectionOf(block, "EffectComponent").empty());
				const Reloaded reloaded = Load(block);
				ASSERT_EQ(reloaded.error, "");
				EXPECT_EQ(reloaded.Get<EffectComponent>(entity.id)->attachedEntity, 0u);
			}
		}

		// For a placed entity a property comes first and the definition fills in what is missing:
		// with no properties the name is sae_rain, and with ParticleEffect set it is sae_dust.
		TEST_F(SoundAndEffectComponentsTest, PlacedScreenEffectTakesTheDefinitionWhereThePropertiesSayNothing)
		{
			const EntityDefinition& kind = Define(R"(<Entity><ScreenParticleEffect>
				<StartSwitchedOn>1</StartSwitchedOn><ParticleEffectDefinition>sae_rain</ParticleEffectDefinition>
				</ScreenParticleEffect></Entity>)");
			const ScreenParticleEffectComponent& placed =
				*SpawnPlaced(kind, {}).GetComponentIfPresent<ScreenParticleEffectComponent>();
			EXPECT_TRUE(placed.active);
			EXPECT_EQ(placed.particleEffect, InternString("sae_rain"));

			// Made at run time, it reads no properties: off and nameless.
			const ScreenParticleEffectComponent& spawned =
				*Spawn(kind).GetComponentIfPresent<ScreenParticleEffectComponent>();
			EXPECT_FALSE(spawned.active);
			EXPECT_TRUE(spawned.particleEffect.empty());
			EXPECT_EQ(spawned.effect, nullptr);

			PropertyMap named;
			named.Set("ParticleEffect", Variant(std::string("sae_dust")));
			EXPECT_EQ(SpawnPlaced(kind, named).GetComponentIfPresent<ScreenParticleEffectComponent>()->particleEffect,
				InternString("sae_dust"));
		}

		// The property's type decides how it is read. Text such as T1 counts as true, and so does
		// the integer 3, but a float is false even at 1.0.
		TEST_F(SoundAndEffectComponentsTest, StartActiveIsTrueForTextOneOrTAndForNonZeroIntegersOnly)
		{
			struct Case
			{
				Variant value;
				bool active;
			};
			const Case cases[] = {
				{Variant(std::string("T1")), true},
				{Variant(std::string("no")), false},
				{Variant(int32_t(3)), true},
				{Variant(int32_t(0)), false},
				{Variant(1.0f), false},
			};
			// Switched on by the definition, so that a false result is the property's.
			const EntityDefinition& kind =
				Define("<Entity><ScreenParticleEffect><StartSwitchedOn>1</StartSwitchedOn></ScreenParticleEffect></Entity>");
			for (const Case& c : cases)
			{
				PropertyMap properties;
				properties.Set("StartActive", c.value);
				EXPECT_EQ(SpawnPlaced(kind, properties).GetComponentIfPresent<ScreenParticleEffectComponent>()->active,
					c.active)
					<< c.value.ToString();
			}
		}

		TEST_F(SoundAndEffectComponentsTest, ScreenEffectRecordIsItsFlagAndPooledName)
		{
			Entity& entity = Spawn(Define("<Entity><ScreenParticleEffect/></Entity>"));
			ScreenParticleEffectComponent& screen = *entity.GetComponentIfPresent<ScreenParticleEffectComponent>();
			// An empty name is its length 0 alone, without the byte that marks a new string, so
			// the record is two bytes.
			EXPECT_TRUE(SameBytes(DataOf(screen), Bytes{0x00, 0x00}));
			screen.active = true;
			screen.particleEffect = InternString("rain");
			// The name's length, 0 for a string new to the archive, its characters.
			const Bytes bytes{0x01, 0x04, 0x00, 'r', 'a', 'i', 'n'};
			for (const uint8_t saveKind : {0, 1, 2})
			{
				SCOPED_TRACE(int(saveKind));
				// Each call writes to an archive of its own, so the name is new to it every time
				// and its characters are written out in full.
				EXPECT_TRUE(SameBytes(DataOf(screen, saveKind), bytes));
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				const ScreenParticleEffectComponent& read = *reloaded.Get<ScreenParticleEffectComponent>(entity.id);
				EXPECT_TRUE(read.active);
				EXPECT_EQ(read.particleEffect, InternString("rain"));
			}

			ScreenParticleEffectComponent read;
			EXPECT_EQ(LoadInto(read, Bytes{0x02, 0x00}), "Invalid bool value");
			EXPECT_EQ(LoadInto(read, Bytes{0x01}), "Unexpected end of stream");
			// The first five bytes promise a name of four characters but hold only two. The length
			// is checked against what is left, so the error names the size and not the end of the
			// stream.
			EXPECT_EQ(LoadInto(read, Bytes(bytes.begin(), bytes.begin() + 5)), "Invalid string size value");
		}
	}
}
