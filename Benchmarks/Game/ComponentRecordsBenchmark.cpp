#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Random.h"
#include "Game/Entities/GameComponentTypes.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	// Entity types that between them carry the records of the fighting and
	// mechanism components: actors with attacks, health, drops, behaviour and
	// pictures, the three bosses, crushers, ghosts and the objects they
	// possess, roamers, spawners, fuses, turrets, doors with textures and
	// decals, pickups, projectiles and tile damage.
	const char* const Kinds[] = {
		"<Entity><Actor/><Attack/><Physics/><Health/><Drop/><InterpolatedEntity/><RigidCharacter/><Animation/>"
		"<DeathCharacter/><Behavior/><VisualEffect/></Entity>",
		"<Entity><Physics/><InterpolatedEntity/><RigidCharacter/><Animation/><Crusher/></Entity>",
		"<Entity><Physics/><Ghost/></Entity>",
		"<Entity><Physics/><Movement/><Possess/><Roaming/></Entity>",
		"<Entity><Spawner/></Entity>",
		"<Entity><VisualEffect/><Fuse/><Physics/><Health/></Entity>",
		"<Entity><Actor/><Attack/><InterpolatedEntity/><RigidCharacter/><Turret/></Entity>",
		"<Entity><Door/><InterpolatedEntity/><Texture/><TileDecal/></Entity>",
		"<Entity><Physics/><Pickup/><Projectile/><InterpolatedEntity/><Texture/><TileDamage/></Entity>",
		"<Entity><Attack/><Physics/><Health/><VisualEffect/><BossSentinel/></Entity>",
		"<Entity><Attack/><Physics/><Health/><VisualEffect/><Behavior/><BossPriest/></Entity>",
		"<Entity><Actor/><Attack/><Physics/><Health/><VisualEffect/><InterpolatedEntity/><RigidCharacter/>"
		"<BossColossus/></Entity>",
	};

	// The program's component types, numbered once for every system made
	// here.
	bool RegisterTypes()
	{
		if (!ECComponentType::IsFinalized())
		{
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
		}
		return true;
	}

	// A system of count entities, the kinds taken in turn.
	struct Records
	{
		explicit Records(int32_t count)
		{
			SetGlobalRandom(&random);
			for (const char* xml : Kinds)
			{
				pugi::xml_document document;
				document.load_string(xml);
				auto& kind = *kinds.emplace_back(std::make_unique<EntityDefinition>());
				kind.name = InternString(("bench_records_" + std::to_string(kinds.size())).c_str());
				kind.Parse(document.document_element());
			}
			for (int32_t i = 0; i < count; ++i)
			{
				Entity& entity = *system.CreateComponents(static_cast<EntityId>(i + 1), *kinds[i % kinds.size()]);
				entity.position = {float(i % 100) * 240.0f, float(i / 100) * 240.0f};
				system.FireComponentsAdded(entity);
				entities.push_back(&entity);
			}
			system.lastId = static_cast<EntityId>(count);
		}

		~Records() { SetGlobalRandom(nullptr); }

		// The quick-save's save level, then the load of what it wrote.
		void SaveAndLoad()
		{
			OutputArchive out(1024);
			system.Save(entities, 2, out);
			InputArchive in(out.ShareBytes(), out.GetSize());
			system.Load(in);
			benchmark::DoNotOptimize(in.GetPosition());
		}

		// Before the system, whose tables need the types.
		bool registered = RegisterTypes();
		Random random{99};
		// Before the system, which they outlive.
		std::vector<std::unique_ptr<EntityDefinition>> kinds;
		EntitySystem system;
		std::vector<Entity*> entities;
	};

	// 5,000 entities saved and loaded. Goal: within 120 times 50 such
	// entities, so that a record's cost does not grow with their number.
	void SaveAndLoad5000(benchmark::State& state)
	{
		Records records(5000);
		for (auto _ : state)
			records.SaveAndLoad();
	}
	BENCHMARK(SaveAndLoad5000)->Name("ComponentRecords/5000/ours")->Unit(benchmark::kMicrosecond);

	void SaveAndLoad50(benchmark::State& state)
	{
		Records records(50);
		for (auto _ : state)
			records.SaveAndLoad();
	}
	BENCHMARK(SaveAndLoad50)->Name("ComponentRecords/5000/x50<=120")->Unit(benchmark::kMicrosecond);
}
