/*
 * Checks how an attack component finds, removes, saves and loads weapons. A weapon can come from
 * the entity's definition or be the component's own, and an own one hides the definition's of the
 * same name; the running state of each weapon is kept apart in weaponInfos. The save tests cover
 * the states, the own weapons and the kill count, in the order in which the record holds them.
 * Records with errors are then built by hand to pin what a failed load leaves behind.
 */
#include "Game/Entities/AttackComponent.h"

#include "ComponentData.h"
#include "Support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		using AttackComponentTest = test::ComponentDataFixture;

		// The windups 1 and 2 tell the definition's weapons apart from each other and from the own
		// ones, which get 5 and 6.
		constexpr const char* TwoWeapons = R"(<Entity><Attack><Weapons>
			<Weapon Name="bite"><Windup>1</Windup></Weapon>
			<Weapon Name="spit"><Windup>2</Windup></Weapon>
			</Weapons></Attack></Entity>)";

		TEST_F(AttackComponentTest, OwnWeaponsComeBeforeTheDefinitionsByAnyFormOfTheName)
		{
			AttackComponent& attack = *Spawn(Define(TwoWeapons)).GetComponentIfPresent<AttackComponent>();
			EXPECT_GE(attack.weaponInfos.bucket_count(), 11u);
			// Adds an own weapon under a name the definition also has. From here on a search for
			// "bite" must give 5 and not 1.
			attack.GetOrAddWeapon(InternString("bite")).windup = 5.0f;
			attack.GetOrAddWeapon(InternString("drill")).windup = 6.0f;

			const struct
			{
				std::string name;
				// Zero doubles as the mark for "not found", so no weapon in this test may have a
				// windup of 0.
				float windup;  // 0: not found
				bool own;
			} cases[] = {
				{"bite", 5.0f, true},
				{"spit", 2.0f, false},
				{"drill", 6.0f, true},
				{"claw", 0.0f, false},
				{"bit", 0.0f, false},
				{"bites", 0.0f, false},
				{std::string("bite\0x", 6), 0.0f, false},
				{"", 0.0f, false},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.name);
				// The range carries a length, so "bit" and "bites" must not match "bite". Nor may
				// the six characters with a zero inside, which have "bite" only as their
				// beginning.
				const const_string_range view(c.name);
				const WeaponDefinition* found = attack.FindWeapon(view);
				EXPECT_EQ(found != nullptr, c.windup != 0.0f);
				EXPECT_EQ(attack.HasWeapon(view), c.windup != 0.0f);
				EXPECT_EQ(attack.FindOwnWeapon(view) != nullptr, c.own);
				if (found)
				{
					EXPECT_EQ(found->windup, c.windup);
				}
				// A C string ends at the first zero, so that name would turn into "bite" and be
				// found. The pointer forms are compared only for names without one, and must give
				// the very same weapon.
				if (c.name.find('\0') == std::string::npos)
				{
					EXPECT_EQ(attack.FindWeapon(c.name.c_str()), found);
					EXPECT_EQ(attack.FindWeapon(InternString(c.name.c_str())), found);
				}
			}
		}

		TEST_F(AttackComponentTest, RemovingADefinitionWeaponKeepsItFoundButDropsItsState)
		{
			AttackComponent& attack = *Spawn(Define(TwoWeapons)).GetComponentIfPresent<AttackComponent>();
			for (const char* name : {"bite", "spit"})
			{
				attack.weaponInfos[InternString(name)].cooldown = 1.0f;
				attack.GetOrAddWeapon(InternString(name));
			}
			// Removal works by interned name and by C string; "claw" is unknown and must leave the
			// rest alone.
			attack.RemoveWeapon(InternString("bite"));
			attack.RemoveWeapon("spit");
			attack.RemoveWeapon("claw");
			for (const char* name : {"bite", "spit"})
			{
				SCOPED_TRACE(name);
				ASSERT_NE(attack.FindWeapon(name), nullptr);
				// With the own copy gone the search falls through to the definition again: 1 for
				// "bite" and 2 for "spit".
				EXPECT_EQ(attack.FindWeapon(name)->windup, name[0] == 'b' ? 1.0f : 2.0f) << "the definition's";
				EXPECT_EQ(attack.FindOwnWeapon(name), nullptr);
				EXPECT_EQ(attack.FindWeaponInfo(name), nullptr);
			}
		}

		TEST_F(AttackComponentTest, QuickSaveKeepsTheStatesOwnWeaponsAndKills)
		{
			Entity& entity = Spawn(Define(TwoWeapons));
			AttackComponent& attack = *entity.GetComponentIfPresent<AttackComponent>();
			for (const char* name : {"bite", "spit"})
			{
				AttackComponent::WeaponInfo& info = attack.weaponInfos[InternString(name)];
				info.name = InternString(name);
				info.comboIndex = name[0] == 'b' ? 2 : 3;
				info.cooldown = 0.5f;
				info.charge = 0.25f;
				info.chargeTime = -1.0f;
				info.disabled = name[0] == 's';
				info.activeTime = name[0] == 'b' ? 0.75f : 0.0f;
				// Set, like the weapon pointer below, so that the checks after the load can show
				// neither is restored: active comes back false and the pointer null.
				info.active = true;
				info.weapon = attack.FindWeapon(name);
			}
			attack.GetOrAddWeapon(InternString("drill")).windup = 6.0f;
			attack.killCount = 4;

			const Reloaded reloaded = Reload(2);
			ASSERT_EQ(reloaded.error, "");
			AttackComponent& restored = *reloaded.Get<AttackComponent>(entity.id);
			ASSERT_EQ(restored.weaponInfos.size(), 2u);
			// Entries are matched by key, because the order of the map may differ after loading.
			for (const auto& [key, saved] : attack.weaponInfos)
			{
				SCOPED_TRACE(key.c_str());
				const AttackComponent::WeaponInfo* info = restored.FindWeaponInfo(key);
				ASSERT_NE(info, nullptr);
				EXPECT_EQ(info->name, saved.name);
				EXPECT_EQ(info->comboIndex, saved.comboIndex);
				EXPECT_EQ(info->cooldown, 0.5f);
				EXPECT_EQ(info->charge, 0.25f);
				EXPECT_EQ(info->chargeTime, -1.0f);
				EXPECT_EQ(info->disabled, saved.disabled);
				EXPECT_EQ(info->activeTime, saved.activeTime);
				EXPECT_FALSE(info->active);
				EXPECT_EQ(info->weapon, nullptr);
			}
			// Only "drill" was added as an own weapon. The definition's two are not saved as own
			// ones, so the count is 1.
			ASSERT_EQ(restored.weapons.size(), 1u);
			EXPECT_EQ(restored.FindOwnWeapon("drill")->windup, 6.0f);
			EXPECT_EQ(restored.killCount, 4);
		}

		// Weapon states as the record holds them, the second one varied; from
		// version 1 on an entry ends with its activeTime.
		struct StateEntry
		{
			const char* key;
			uint32_t version;
			// A raw byte and not a bool, so that a case can write the value 2, which the load must
			// refuse.
			unsigned char disabled;
			float activeTime = 0.0f;
		};

		// Builds a record with two states, no own weapons and a kill count of 9. As the count
		// comes last, reading 9 proves that the load got through everything before it.
		Bytes StatesRecord(const StateEntry (&entries)[2])
		{
			OutputArchive out;
			out.WriteVarint(2);
			for (const StateEntry& entry : entries)
			{
				out.WritePooledString(entry.key);
				out.WriteVarint(entry.version);
				// Four fields of four bytes, each with the raw value 1; comboIndex is among them
				// and is checked for 1 later.
				for (int field = 0; field < 4; ++field)
					out.WriteRaw4(int32_t(1));
				out.WriteRaw1(entry.disabled);
				out.WritePooledString(entry.key);
				if (entry.version >= 1)
					out.WriteRaw4(entry.activeTime);
			}
			out.WriteVarint(0);
			out.WriteRaw4(int32_t(9));
			return test::BytesOf(out);
		}

		TEST(AttackComponentDataTest, ABadStateEndsTheLoadAndKeepsTheStatesBeforeIt)
		{
			const struct
			{
				StateEntry second;
				const char* error;
			} cases[] = {
				{{"b", 0, 1}, ""},
				{{"b", 1, 0, 0.5f}, ""},
				{{"b", 2, 0}, "Invalid version"},
				{{"a", 0, 0}, "Duplicate key in map"},
				{{"b", 0, 2}, "Invalid bool value"},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.error);
				AttackComponent attack;
				// Indexing creates the entry. It must be gone afterwards even when the load fails,
				// since the old states are dropped before the new ones are read.
				attack.weaponInfos[InternString("old")];
				EXPECT_EQ(LoadInto(attack, StatesRecord({{"a", 0, 0}, c.second}), 1), c.error);
				// The first state is valid in every row, so a failure at the second leaves one
				// entry and a full load leaves two.
				EXPECT_EQ(attack.weaponInfos.size(), *c.error ? 1u : 2u);
				ASSERT_NE(attack.FindWeaponInfo("a"), nullptr);
				EXPECT_EQ(attack.FindWeaponInfo("a")->comboIndex, 1);
				EXPECT_EQ(attack.FindWeaponInfo("old"), nullptr) << "a load replaces the states";
				// A failed load stops before the kill count is reached, so it keeps its initial 0.
				EXPECT_EQ(attack.killCount, *c.error ? 0 : 9);
				if (!*c.error)
				{
					ASSERT_NE(attack.FindWeaponInfo("b"), nullptr);
					EXPECT_EQ(attack.FindWeaponInfo("b")->activeTime, c.second.activeTime);
				}
			}

			// An entry of the older layout has no activeTime and does not take
			// the one read before it.
			AttackComponent mixed;
			EXPECT_EQ(LoadInto(mixed, StatesRecord({{"a", 1, 0, 0.5f}, {"b", 0, 0}}), 1), "");
			ASSERT_NE(mixed.FindWeaponInfo("b"), nullptr);
			EXPECT_EQ(mixed.FindWeaponInfo("a")->activeTime, 0.5f);
			EXPECT_EQ(mixed.FindWeaponInfo("b")->activeTime, 0.0f);
			AttackComponent own;
			own.GetOrAddWeapon(InternString("drill"));
			// The record is one byte for the state count, one for the weapon count, the weapon,
			// and four bytes of kill count. Cutting two bytes from the front and four from the end
			// leaves the weapon alone.
			Bytes twice = DataOf(own, 1);
			// A separate copy is needed: inserting a range of a vector into that same vector is
			// not allowed.
			const Bytes weapon(twice.begin() + 2, twice.end() - 4);
			// Raises the weapon count from 1 to 2 to match the second copy, which goes in just
			// before the kill count.
			twice[1] = 0x02;
			twice.insert(twice.end() - 4, weapon.begin(), weapon.end());
			AttackComponent target;
			EXPECT_EQ(LoadInto(target, twice, 1), "Duplicate key in map");
			// The first copy was read before the duplicate was met, and it stays.
			EXPECT_NE(target.FindOwnWeapon("drill"), nullptr);
		}

		TEST(AttackComponentDataTest, HugeCountsAreRefusedBeforeTheMapsGrow)
		{
			// 0x0FFFFFFF as a varint, first as the state count, then as the
			// own-weapon count behind no states.
			for (const Bytes& bytes : {Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0x00}, Bytes{0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}})
			{
				AttackComponent attack;
				// Records allocations while the load runs. A map sized from the claimed count
				// would exceed the limit by far, so the count has to be refused before memory is
				// reserved for it.
				test::AllocationWatch watch;
				EXPECT_EQ(LoadInto(attack, bytes, 2), "Unexpected end of stream");
				EXPECT_LT(watch.Largest(), 4096u);
			}
			AttackComponent attack;
			EXPECT_TRUE(DataOf(attack, 0).empty());
			// An empty component still writes six bytes in a snapshot: two zero counts and the
			// four-byte kill count. In level data it writes nothing.
			EXPECT_TRUE(test::SameBytes(DataOf(attack, 1), Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
		}
	}
}
