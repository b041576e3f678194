/*
 * Checks which parts of a visual effect go into each kind of save. Save kind 0, the level data,
 * holds only the invisibility flag and, when it is set, the fade value; kinds 1 and 2 put the
 * running timers and flags in front of that. Since the layouts differ, a record has to be loaded
 * with the kind it was written with. Values left out of a record keep whatever the target
 * component already had.
 */
#include "Game/Entities/VisualEffectComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		TEST(VisualEffectComponentDataTest, LevelDataKeepsOnlyTheFadeAndSnapshotsTheRunningEffects)
		{
			VisualEffectComponent visible;
			visible.blinking = true;
			visible.flashTimer = 1.0f;
			VisualEffectComponent invisible = visible;
			invisible.invisible = true;
			invisible.invisibility = 0.5f;
			struct Case
			{
				const VisualEffectComponent* component;
				uint8_t saveKind;
				Bytes expected;
			};
			// The 26 bytes shared by both snapshots: flashTimer 1.0 comes first as 00 00 80 3F,
			// and the last byte is the blinking flag. The invisibility part follows, one byte when
			// visible, or the flag and a four-byte float when not, which gives 27 or 31 bytes.
			const Bytes running{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
				0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
			Bytes runningVisible = running;
			runningVisible.push_back(0x00);
			Bytes runningInvisible = running;
			runningInvisible.insert(runningInvisible.end(), {0x01, 0x00, 0x00, 0x00, 0x3F});
			const Case cases[] = {
				{&visible, 0, {0x00}},
				{&invisible, 0, {0x01, 0x00, 0x00, 0x00, 0x3F}},
				{&visible, 1, runningVisible},
				{&invisible, 1, runningInvisible},
				{&visible, 2, runningVisible},
				{&invisible, 2, runningInvisible},
			};
			for (const Case& c : cases)
			{
				const Bytes data = DataOf(*c.component, c.saveKind);
				EXPECT_TRUE(test::SameBytes(data, c.expected)) << "save kind " << int(c.saveKind);
				EXPECT_EQ(data.size(), c.saveKind == 0 ? (c.component->invisible ? 5u : 1u)
													   : (c.component->invisible ? 31u : 27u));
				VisualEffectComponent loaded;
				ASSERT_EQ(LoadInto(loaded, data, c.saveKind), "") << "save kind " << int(c.saveKind);
				EXPECT_EQ(loaded.invisible, c.component->invisible);
				EXPECT_EQ(loaded.invisibility, c.component->invisibility);
				EXPECT_EQ(loaded.blinking, c.saveKind != 0) << "level data leaves it as creation did";
				EXPECT_EQ(loaded.flashTimer, c.saveKind != 0 ? 1.0f : 0.0f);
			}
		}

		TEST(VisualEffectComponentDataTest, OffsetsStrengthAndFadeOverrideAreNeverRestored)
		{
			VisualEffectComponent saved;
			saved.displacement = {3.0f, 4.0f};
			saved.shakeOffset = {1.0f, 1.0f};
			saved.flashStrength = 0.25f;
			saved.invisibilityFadeTime = 0.5f;
			saved.shakeTimer = 0.3f;
			saved.shakeDuration = 0.6f;
			saved.shakeAmplitude = 7.0f;
			saved.blinkClock = 2.0f;
			VisualEffectComponent loaded;
			EXPECT_EQ(loaded.flashStrength, 1.0f) << "a flash is full red unless told otherwise";
			// Set before loading so that an untouched value can be told from one reset to 0.
			loaded.invisibility = 0.75f;
			ASSERT_EQ(LoadInto(loaded, DataOf(saved, 2), 2), "");
			EXPECT_EQ(loaded.shakeTimer, 0.3f);
			EXPECT_EQ(loaded.shakeDuration, 0.6f);
			EXPECT_EQ(loaded.shakeAmplitude, 7.0f);
			EXPECT_EQ(loaded.blinkClock, 2.0f);
			EXPECT_EQ(loaded.displacement, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(loaded.shakeOffset, (fpVector2{0.0f, 0.0f}));
			// The saved 0.25 must not come through; the target still has the 1 it was created
			// with.
			EXPECT_EQ(loaded.flashStrength, 1.0f);
			EXPECT_EQ(loaded.invisibilityFadeTime, 0.0f);
			EXPECT_EQ(loaded.invisibility, 0.75f) << "not stored while visible";
		}

		TEST(VisualEffectComponentDataTest, ShakeCurveOutsideTheTwelveIsRefused)
		{
			// One step beyond each end of the valid range 0 to 11. The bad value is written
			// without complaint and refused only when read.
			for (int32_t curve = -1; curve <= 12; ++curve)
			{
				VisualEffectComponent saved;
				saved.shakeEasing = static_cast<MathTools::InterpolationMethodEnum>(curve);
				VisualEffectComponent loaded;
				const std::string error = LoadInto(loaded, DataOf(saved, 1), 1);
				if (curve < 0 || curve > 11)
				{
					EXPECT_EQ(error, "Invalid enum value.") << curve;
					continue;
				}
				EXPECT_EQ(error, "") << curve;
				EXPECT_EQ(loaded.shakeEasing, curve);
			}
			// Level data of a visible component is a single byte, so index 0 is the invisibility
			// flag.
			Bytes flag = DataOf(VisualEffectComponent{}, 0);
			flag[0] = 0x02;
			VisualEffectComponent loaded;
			EXPECT_EQ(LoadInto(loaded, flag, 0), "Invalid bool value");
			// The flag promises a four-byte fade, but only two bytes follow.
			EXPECT_EQ(LoadInto(loaded, Bytes{0x01, 0x00, 0x00}, 0), "Unexpected end of stream");
		}
	}
}
