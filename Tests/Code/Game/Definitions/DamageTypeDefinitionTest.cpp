/*
 * Checks the damage and knockback factors a damage type holds per armor, first by parsing text
 * directly, with and without a template, then by loading a broken definition from a file to see
 * the load end with an error.
 */
#include "Game/Definitions/DamageTypeDefinition.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		TEST(DamageTypeDefinitionTest, MultipliersPerArmorOverwriteTheTemplatesOnlyWhereGivenAgain)
		{
			const auto base = test::ParseDefinition<DamageTypeDefinition>(R"(<DamageType>
				<Multiplier AgainstArmor="x" Value="0.5"/>
				<Multiplier AgainstArmor="y" Value="2" KnockbackValue="0"/>
				</DamageType>)");
			ASSERT_EQ(base.multipliers.size(), 2u);
			const DamageTypeMultiplier* x = base.FindMultiplier(InternString("x"));
			ASSERT_NE(x, nullptr);
			EXPECT_EQ(x->armor, InternString("x"));
			EXPECT_EQ(x->value, 0.5f);
			EXPECT_EQ(x->knockbackValue, 0.5f) << "the damage factor unless given";
			// A knockback factor given as 0 counts as given and does not fall back to the damage
			// factor 2.
			EXPECT_EQ(base.FindMultiplier(InternString("y"))->knockbackValue, 0.0f);
			EXPECT_EQ(base.FindMultiplier(InternString("z")), nullptr);
			EXPECT_FALSE(base.skipDeathAnimation);

			const auto derived = test::ParseDefinitionOver(base, R"(<DamageType>
				<Multiplier AgainstArmor="y" Value="3"/><Multiplier AgainstArmor="y" Value="4"/>
				<SkipDeathAnimation>1</SkipDeathAnimation></DamageType>)");
			// Armor y is given twice here, yet the list stays at two: a later multiplier for the
			// same armor overwrites the earlier one, so 3 becomes 4. Knockback also becomes 4, not
			// the template's 0, as it follows the new Value when left out.
			ASSERT_EQ(derived.multipliers.size(), 2u);
			EXPECT_EQ(derived.FindMultiplier(InternString("x"))->value, 0.5f);
			EXPECT_EQ(derived.FindMultiplier(InternString("y"))->value, 4.0f);
			EXPECT_EQ(derived.FindMultiplier(InternString("y"))->knockbackValue, 4.0f);
			EXPECT_TRUE(derived.skipDeathAnimation);
		}

		TEST(DamageTypeDefinitionTest, MultiplierWithoutArmorEndsTheLoad)
		{
			test::TempFolder root;
			root.Write("Bundle/Definitions/damage_types.xml", R"(<DamageTypes>
				<DamageType Name="dtt_broken"><Multiplier Value="1"/></DamageType>
				</DamageTypes>)");
			test::LogCapture log;
			// The file to load lies in the temporary folder, so the folders have to be set before
			// Load.
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			auto& table = DefinitionTable<DamageTypeDefinition>::Instance();
			EXPECT_THROW(table.Load(table.GetFileName()), FatalError);
			EXPECT_TRUE(log.Contains(
				"FATAL: Could not read DamageType definition 'dtt_broken' in file 'Definitions/damage_types.xml', "
				"reason: Missing attribute: /DamageTypes/DamageType/Multiplier/@AgainstArmor\n"));
		}
	}
}
