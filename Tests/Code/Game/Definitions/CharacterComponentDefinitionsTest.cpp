/*
 * Parses actor, attack and health components from XML text and checks their defaults, the values
 * read and what a derived item keeps of its template. Each test first reads an item on its own and
 * then reads further text over that result, which stands in the template's place. The three differ
 * in how they combine with it: single values are kept unless named, weapons are replaced by name,
 * and the attacker's damage types are appended.
 */
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"

#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Turns interned names into plain strings, in the same order, so that a list can be
		// compared with literals.
		std::vector<std::string> Texts(const std::vector<mapped_const_string_ref>& names)
		{
			std::vector<std::string> texts;
			for (const mapped_const_string_ref& name : names)
				texts.push_back(name.ToStdString());
			return texts;
		}

		TEST(ActorComponentDefinitionTest, DefaultsAndTheOverlayAttribute)
		{
			// An empty element leaves the defaults, and blocksTownPortal is the one flag here that
			// starts out true.
			const auto plain = test::ParseDefinition<ActorComponentDefinition>("<Actor/>");
			EXPECT_TRUE(plain.blocksTownPortal);
			EXPECT_TRUE(plain.faction.empty());
			EXPECT_FALSE(plain.removedByOverlay);

			// RemovedByOverlay carries two values: its text is the flag itself and its attribute
			// is offscreenOnly. Here the text is empty, so only the attribute takes effect.
			const auto actor = test::ParseDefinition<ActorComponentDefinition>(R"(<Actor>
				<Faction>monsters</Faction><RemovedByOverlay OffscreenOnly="1"/><BlocksTownPortal>0</BlocksTownPortal>
				<NoiseListenDistance>600</NoiseListenDistance><ScanTargetLengthOffset>-4</ScanTargetLengthOffset>
				</Actor>)");
			EXPECT_EQ(actor.faction, InternString("monsters"));
			EXPECT_FALSE(actor.removedByOverlay);
			EXPECT_TRUE(actor.offscreenOnly) << "read whenever the element exists";
			EXPECT_FALSE(actor.blocksTownPortal);
			EXPECT_EQ(actor.noiseListenDistance, 600.0f);
			EXPECT_EQ(actor.scanTargetLengthOffset, -4.0f);

			// The reverse case: the text sets the flag, and the missing attribute leaves the
			// template's offscreenOnly as it was.
			const auto kept = test::ParseDefinitionOver(actor, "<Actor><RemovedByOverlay>1</RemovedByOverlay></Actor>");
			EXPECT_TRUE(kept.removedByOverlay);
			EXPECT_TRUE(kept.offscreenOnly);
		}

		TEST(AttackComponentDefinitionTest, WeaponsAreKeyedByNameAndReplacedWhole)
		{
			// The name "bite" comes twice. The later element starts from a fresh weapon, so the
			// melee type and the windup of 1 from the first are gone and two weapons remain.
			const auto attack = test::ParseDefinition<AttackComponentDefinition>(R"(<Attack>
				<Weapons>
					<Weapon Name="bite"><Type>melee</Type><Windup>1</Windup></Weapon>
					<Weapon Name="spit"><Type>projectile</Type></Weapon>
					<Weapon Name="bite"><ActiveTime>2</ActiveTime></Weapon>
				</Weapons>
				<FixedAttackDir>0,1</FixedAttackDir><IsCrusherKillCounter>1</IsCrusherKillCounter></Attack>)");
			ASSERT_EQ(attack.weapons.size(), 2u);
			const WeaponDefinition& bite = attack.weapons.at(InternString("bite"));
			EXPECT_TRUE(bite.type.empty()) << "read only from the second element";
			EXPECT_EQ(bite.windup, 0.0f);
			EXPECT_EQ(bite.activeTime, 2.0f);
			// A weapon that names no cooldown still has one entry, 0, rather than an empty list.
			EXPECT_EQ(bite.cooldown, std::vector<float>{0.0f});
			EXPECT_EQ(attack.fixedAttackDir, (fpVector2{0.0f, 1.0f}));
			EXPECT_TRUE(attack.isCrusherKillCounter);

			// A template's weapon of the same name is replaced, not merged into;
			// other weapons stay, unless the list does not inherit.
			const auto derived = test::ParseDefinitionOver(
				attack, R"(<Attack><Weapons><Weapon Name="spit"><Windup>3</Windup></Weapon></Weapons></Attack>)");
			ASSERT_EQ(derived.weapons.size(), 2u);
			EXPECT_TRUE(derived.weapons.at(InternString("spit")).type.empty());
			EXPECT_EQ(derived.weapons.at(InternString("bite")).activeTime, 2.0f);
			// Without a Weapons element both of the template's weapons stay; the next check shows
			// that an empty list with Inherit="false" removes them.
			EXPECT_EQ(test::ParseDefinitionOver(attack, "<Attack/>").weapons.size(), 2u);
			EXPECT_TRUE(
				test::ParseDefinitionOver(attack, R"(<Attack><Weapons Inherit="false"/></Attack>)").weapons.empty());

			// A weapon without a Name is not dropped: it is stored under the empty name.
			const auto unnamed =
				test::ParseDefinition<AttackComponentDefinition>("<Attack><Weapons><Weapon/></Weapons></Attack>");
			EXPECT_EQ(unnamed.weapons.count(mapped_const_string_ref()), 1u);
		}

		TEST(HealthComponentDefinitionTest, DefaultsAndTheAttackersKnockback)
		{
			const auto plain = test::ParseDefinition<HealthComponentDefinition>("<Health/>");
			EXPECT_TRUE(plain.invulnerableBlink);
			EXPECT_TRUE(plain.redTint);
			EXPECT_TRUE(plain.canPoke);
			EXPECT_EQ(plain.nonPlayerMultiplier, 1.0f);
			EXPECT_EQ(plain.knockbackBaseMultiplier, 1.0f);

			// This item also serves as the template for the cases below, so its "pick" damage type
			// and its noHitEffects are what they are expected to inherit.
			const auto health = test::ParseDefinition<HealthComponentDefinition>(R"(<Health>
				<Health>30</Health><EnergyToKill>2.5</EnergyToKill><Armor>stone</Armor><CanPoke>0</CanPoke>
				<RedTint>false</RedTint><Buddha>1</Buddha>
				<KnockbackAttacker DamageTypes="pick" Multiplier="2,3" Sound="clang" NoHitEffects="1"/>
				</Health>)");
			EXPECT_EQ(health.health, 30.0f);
			EXPECT_EQ(health.energyToKill, 2.5f);
			EXPECT_EQ(health.armor, InternString("stone"));
			EXPECT_FALSE(health.canPoke);
			EXPECT_FALSE(health.redTint);
			EXPECT_TRUE(health.buddha);
			EXPECT_EQ(health.knockbackAttacker.multiplier, (fpVector2{2.0f, 3.0f}));
			EXPECT_EQ(health.knockbackAttacker.sound, InternString("clang"));
			EXPECT_TRUE(health.knockbackAttacker.noHitEffects);

			// Damage types are split at semicolons and added behind the template's: "crush;fall"
			// over "pick" gives pick, crush, fall. An empty or missing attribute adds nothing, not
			// even an empty name.
			const struct
			{
				const char* xml;
				std::vector<std::string> types;
			} cases[] = {
				{R"(<Health><KnockbackAttacker DamageTypes="crush;fall"/></Health>)", {"pick", "crush", "fall"}},
				{R"(<Health><KnockbackAttacker DamageTypes=""/></Health>)", {"pick"}},
				{R"(<Health><KnockbackAttacker/></Health>)", {"pick"}},
				{"<Health/>", {"pick"}},
			};
			for (const auto& c : cases)
			{
				const auto derived = test::ParseDefinitionOver(health, c.xml);
				EXPECT_EQ(Texts(derived.knockbackAttacker.damageTypes), c.types) << c.xml;
				// None of the cases names NoHitEffects, so the template's value must survive even
				// where the KnockbackAttacker element is present.
				EXPECT_TRUE(derived.knockbackAttacker.noHitEffects) << c.xml;
			}
		}
	}
}
