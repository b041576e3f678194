/*
 * Loads particle effects and entities from XML files in a temporary folder and checks which
 * effects each entity ends up with. The files are written first, then the file handler is pointed
 * at the folder, the two tables are registered and their load groups run in order. The results are
 * read from the global definition tables, where the entities' effect records point at the loaded
 * particle definitions.
 */
#include "Game/Definitions/EffectComponentDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Entities/EffectComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "GameComponentTypesFixture.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using EffectComponentLoadTest = test::GameComponentTypesFixture;

		// Returns the effect record of the named entity, or null both when the entity is unknown
		// and when it has no such record. The type index is compared before the cast, as records
		// of different component types share one list.
		const EffectComponentDefinition* EffectOf(const char* entity)
		{
			const auto* definition =
				static_cast<const EntityDefinition*>(DefinitionTable<EntityDefinition>::Instance().FindByName(entity));
			if (definition == nullptr)
				return nullptr;
			for (const ComponentRecord& record : definition->records)
				if (record.type == EffectComponent::ComponentTypeIndex)
					return static_cast<const EffectComponentDefinition*>(record.definition.get());
			return nullptr;
		}

		// The particle effects load in the first group and the entities naming
		// them in the third, so an entity's effects are resolved as it is read.
		TEST_F(EffectComponentLoadTest, EffectsResolveAgainstTheParticleTableLoadedBefore)
		{
			const test::TempFolder root;
			root.Write("Bundle/Definitions/particles.xml", R"(<ParticleEffectDefinitions>
				<ParticleEffect Name="ecl_flame"><ParticleEffect>flame_big</ParticleEffect></ParticleEffect>
				<ParticleEffect Name="ecl_smoke"/></ParticleEffectDefinitions>)");
			root.Write("Bundle/Definitions/entities.xml", R"(<EntityDefinitions>
				<Entity Name="ecl_torch"><EffectComponent>
					<ParticleEffect Depth="2">ecl_flame</ParticleEffect><ParticleEffect>ecl_fog</ParticleEffect>
				</EffectComponent></Entity>
				<Entity Name="ecl_lamp" Template="ecl_torch"><EffectComponent/></Entity>
				<Entity Name="ecl_chimney" Template="ecl_torch">
					<EffectComponent><ParticleEffect>ecl_smoke</ParticleEffect></EffectComponent></Entity>
				</EntityDefinitions>)");
			test::LogCapture log;
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			// Registrations are global, so they are cleared before the load to leave just these
			// two tables for LoadAll, and again afterwards so that later loads do not pick them
			// up.
			DefinitionTableBase::ClearRegistrations();
			DefinitionTable<EntityDefinition>::Instance().Register();
			DefinitionTable<ParticleEffectDefinition>::Instance().Register();
			DefinitionTableBase::LoadAll(1);
			DefinitionTableBase::LoadAll(3);
			DefinitionTableBase::ClearRegistrations();

			// One warning in total: the torch names the unknown ecl_fog, and the lamp built on it
			// does not repeat the complaint.
			EXPECT_EQ(log.Sink().Lines(LogHandler::LevelWarning),
				(std::vector<std::string>{
					"WARNING: ParticleEffectDefinition ecl_fog missing, used from Effect in entity ecl_torch\n"}));
			const auto& particles = DefinitionTable<ParticleEffectDefinition>::Instance();
			const ParticleEffectDefinition* flame = particles.Find(InternString("ecl_flame"));
			ASSERT_NE(flame, nullptr);
			EXPECT_EQ(flame->GetParticleEffect(), InternString("flame_big"));

			const EffectComponentDefinition* torch = EffectOf("ecl_torch");
			ASSERT_NE(torch, nullptr);
			// The unknown effect gets no entry, so the torch's two elements leave one.
			ASSERT_EQ(torch->particleEffects.size(), 1u);
			EXPECT_EQ(torch->particleEffects[0].definition, flame);
			EXPECT_EQ(torch->particleEffects[0].depth, 2.0f);

			const EffectComponentDefinition* lamp = EffectOf("ecl_lamp");
			ASSERT_NE(lamp, nullptr);
			// An empty element over the template keeps the torch's list as it is.
			ASSERT_EQ(lamp->particleEffects.size(), 1u);
			EXPECT_EQ(lamp->particleEffects[0].definition, flame);

			const EffectComponentDefinition* chimney = EffectOf("ecl_chimney");
			ASSERT_NE(chimney, nullptr);
			// An element with effects of its own replaces the inherited list instead of adding to
			// it. Its effect gives no Depth and gets 0, not the 2 of the torch's entry.
			ASSERT_EQ(chimney->particleEffects.size(), 1u);
			EXPECT_EQ(chimney->particleEffects[0].definition, particles.Find(InternString("ecl_smoke")));
			EXPECT_EQ(chimney->particleEffects[0].depth, 0.0f);
		}
	}
}
