/*
 * Checks how a projectile definition is read: its defaults, values derived from other values, log
 * warnings and inheritance from a template. Parsed reads a lone element, while ParseDefinitionOver
 * lays an element over a prepared definition to show what survives. The spawn lists are replaced
 * one list at a time, and the target mode is kept only when its attribute is absent. The table
 * tests capture the log anew for each case, because silence is part of what they expect.
 */
#include "Game/Definitions/ProjectileComponentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Definition = ProjectileComponentDefinition;
		using TargetMode = Definition::TargetMode;

		Definition Parsed(const char* xml) { return test::ParseDefinition<Definition>(xml); }

		TEST(ProjectileComponentDefinitionTest, DefaultsSpeedsAndMasks)
		{
			const Definition plain = Parsed("<Projectile/>");
			// isinf accepts either sign, so the second test is needed to show that an unset expiry
			// is positive infinity, which no finite time reaches.
			EXPECT_TRUE(std::isinf(plain.expireTime) && plain.expireTime > 0);
			EXPECT_TRUE(std::isinf(plain.expireDistance) && plain.expireDistance > 0);
			EXPECT_EQ(plain.speed, 0.0f);
			EXPECT_EQ(plain.maxSpeed, 0.0f);
			EXPECT_EQ(plain.impactMask, 0x3C033u);
			EXPECT_EQ(plain.damageMask, 0x7FF7Fu);
			EXPECT_EQ(plain.deflect.level, 4);
			EXPECT_TRUE(plain.isFriendlyFire);
			EXPECT_TRUE(plain.destroyOnImpact);
			EXPECT_TRUE(plain.destroyOnDamage);
			// Compares the whole damage record with a default-constructed one.
			EXPECT_EQ(plain.damage, DamageParameters());

			// Without MaxSpeed the limit follows Speed, here 300.
			EXPECT_EQ(Parsed("<Projectile><Speed>300</Speed></Projectile>").maxSpeed, 300.0f);
			// An explicit limit is kept even when it is lower than the speed: 50 is not raised to
			// 300.
			EXPECT_EQ(Parsed("<Projectile><Speed>300</Speed><MaxSpeed>50</MaxSpeed></Projectile>").maxSpeed, 50.0f);

			const Definition p = Parsed(R"(<Projectile>
				<ExpireTime>2</ExpireTime><ImpactMask>actor</ImpactMask><DamageMask/>
				<Deflect Level="2" ExpireTime="0.5" Effect="spark" KeepOwner="1"/>
				<Damage><Amount>4</Amount></Damage><TileDamage><TileHardness>1</TileHardness></TileDamage>
				<AngularVelocity Random="0.5" Mirror="1">3</AngularVelocity><SpreadEntity>goo</SpreadEntity>
				</Projectile>)");
			EXPECT_EQ(p.expireTime, 2.0f);
			// The two expiries are independent: giving a time leaves the distance unlimited.
			EXPECT_TRUE(std::isinf(p.expireDistance));
			EXPECT_EQ(p.impactMask, 0x1u);
			// An empty mask element means no bits at all, not the default mask that an absent
			// element leaves.
			EXPECT_EQ(p.damageMask, 0x0u);
			EXPECT_EQ(p.deflect.level, 2);
			EXPECT_EQ(p.deflect.expireTime, 0.5f);
			EXPECT_EQ(p.deflect.effect, InternString("spark"));
			EXPECT_TRUE(p.deflect.keepOwner);
			EXPECT_EQ(p.damage.amount, 4.0f);
			EXPECT_EQ(p.tileDamage.tileHardness, 1);
			EXPECT_EQ(p.angularVelocity, 3.0f);
			// Random and Mirror are attributes of AngularVelocity but are stored directly on the
			// definition.
			EXPECT_EQ(p.random, 0.5f);
			EXPECT_TRUE(p.mirror);
			EXPECT_EQ(p.spreadEntity, InternString("goo"));
		}

		TEST(ProjectileComponentDefinitionTest, ImpactSpawnsThatNeverHappenWarnOnce)
		{
			const struct
			{
				const char* xml;
				// The warning needs three things together: SpawnOnImpact is given, DestroyOnImpact
				// is off, and neither its Entities nor its Player attribute turns it back on for
				// some targets.
				bool warns;
			} cases[] = {
				{"<P><DestroyOnImpact>false</DestroyOnImpact><SpawnOnImpact>boom</SpawnOnImpact></P>", true},
				{R"(<P><DestroyOnImpact Entities="true">0</DestroyOnImpact><SpawnOnImpact>boom</SpawnOnImpact></P>)",
					false},
				{R"(<P><DestroyOnImpact Player="1">0</DestroyOnImpact><SpawnOnImpact>boom</SpawnOnImpact></P>)", false},
				{"<P><DestroyOnImpact>0</DestroyOnImpact></P>", false},
				{"<P><SpawnOnImpact>boom</SpawnOnImpact></P>", false},
			};
			for (const auto& c : cases)
			{
				test::LogCapture log;
				// The parsed definition is dropped, since only the messages matter here.
				Parsed(c.xml);
				EXPECT_EQ(log.Problems(),
					c.warns ? std::vector<std::string>{"WARNING: Projectile has SpawnOnImpact but doesn't "
													   "DestroyOnImpact. Won't happen.\n"}
							: std::vector<std::string>{})
					<< c.xml;
			}
		}

		TEST(ProjectileComponentDefinitionTest, SpawnListsGivenAtAllReplaceTheTemplates)
		{
			const Definition base = Parsed(R"(<P>
				<SpawnOnCreate Direction="1,0" ClearOwner="1">trail</SpawnOnCreate><SpawnOnExpire>puff</SpawnOnExpire>
				</P>)");
			ASSERT_EQ(base.spawnOnCreate.size(), 1u);
			EXPECT_EQ(base.spawnOnCreate[0].entity, InternString("trail"));
			EXPECT_EQ(base.spawnOnCreate[0].direction, (fpVector2{1.0f, 0.0f}));
			EXPECT_TRUE(base.spawnOnCreate[0].clearOwner);

			// Lists are replaced separately: the new SpawnOnExpire takes the place of puff, and
			// the create list, not mentioned, keeps trail.
			const Definition kept = test::ParseDefinitionOver(base, "<P><SpawnOnExpire>smoke</SpawnOnExpire></P>");
			ASSERT_EQ(kept.spawnOnCreate.size(), 1u);
			EXPECT_EQ(kept.spawnOnCreate[0].entity, InternString("trail"));
			ASSERT_EQ(kept.spawnOnExpire.size(), 1u);
			EXPECT_EQ(kept.spawnOnExpire[0].entity, InternString("smoke"));

			const Definition replaced =
				test::ParseDefinitionOver(base, "<P><SpawnOnCreate>a</SpawnOnCreate><SpawnOnCreate>b</SpawnOnCreate></P>");
			// The inherited trail is removed once and not at every element, so a and b are both
			// present, in document order.
			ASSERT_EQ(replaced.spawnOnCreate.size(), 2u);
			EXPECT_EQ(replaced.spawnOnCreate[0].entity, InternString("a"));
			// The template's entry had ClearOwner set. The new entry starts from the defaults, not
			// from the entry it replaces.
			EXPECT_FALSE(replaced.spawnOnCreate[0].clearOwner);
			EXPECT_EQ(replaced.spawnOnCreate[1].entity, InternString("b"));
		}

		TEST(ProjectileComponentDefinitionTest, SeekingModesReadAsOneKnownWord)
		{
			const struct
			{
				const char* seeking;
				// Anything but one known word gives Player. Leading spaces are skipped, so "
				// enemy" is still Enemy, and "enemy player" fails without a message because its
				// first word is a known name.
				TargetMode mode;
				// Null means that the log must stay empty.
				const char* error;
			} cases[] = {
				{R"(<TargetSeeking Mode="enemy">1</TargetSeeking>)", TargetMode::Enemy, nullptr},
				{R"(<TargetSeeking Mode=" enemy">1</TargetSeeking>)", TargetMode::Enemy, nullptr},
				{R"(<TargetSeeking Mode="Enemy">1</TargetSeeking>)", TargetMode::Player,
					"ERROR: Failed to parse enum: Enemy\n"},
				{R"(<TargetSeeking Mode="enemy player">1</TargetSeeking>)", TargetMode::Player, nullptr},
				{R"(<TargetSeeking Mode="">1</TargetSeeking>)", TargetMode::Player, "ERROR: Failed to parse enum: \n"},
				{"<TargetSeeking>1</TargetSeeking>", TargetMode::Player, nullptr},
			};
			for (const auto& c : cases)
			{
				test::LogCapture log;
				const Definition p = Parsed(("<P>" + std::string(c.seeking) + "</P>").c_str());
				EXPECT_EQ(p.mode, c.mode) << c.seeking;
				EXPECT_TRUE(p.targetSeeking) << c.seeking;
				// No case gives the Instant attribute, so this is the default. The template case
				// below turns it off explicitly.
				EXPECT_TRUE(p.instant) << c.seeking;
				EXPECT_EQ(log.Problems(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{})
					<< c.seeking;
			}

			// An absent mode keeps the template's.
			Definition enemy;
			enemy.mode = TargetMode::Enemy;
			const Definition derived = test::ParseDefinitionOver(enemy,
				R"(<P><TargetSeeking SeekSpeed="2" Instant="0" InitialDirection="1" RandomDirection="0.5"/></P>)");
			EXPECT_EQ(derived.mode, TargetMode::Enemy);
			EXPECT_EQ(derived.seekSpeed, 2.0f);
			EXPECT_FALSE(derived.instant);
			EXPECT_TRUE(derived.initialDirection);
			EXPECT_EQ(derived.randomDirection, 0.5f);
		}
	}
}
