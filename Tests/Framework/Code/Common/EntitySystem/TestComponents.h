#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	struct AlphaDefinition : IDefinition
	{
		int32_t start = 0;
		void Parse(pugi::xml_node) override {}
	};

	// Four bytes of data in its second data version.
	class AlphaComponent : public EntityComponent<AlphaComponent, AlphaDefinition>
	{
	public:
		static constexpr uint32_t DataVersion = 2;
		int32_t value = 0;
		uint32_t versionRead = 99;

		void SaveData(OutputArchive& out, uint8_t) const { out.WriteRaw4(value); }
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t)
		{
			in.ReadRaw4(value);
			versionRead = dataVersion;
		}
	};

	// No definition record and no data.
	class BetaComponent : public EntityComponent<BetaComponent>
	{
	};

	// One bool of data; records the ids of the components destroyed while
	// bound to an entity.
	class GammaComponent : public EntityComponent<GammaComponent>
	{
	public:
		bool flag = false;

		~GammaComponent()
		{
			if (owner)
				Destroyed().push_back(owner->id);
		}
		static std::vector<EntityId>& Destroyed()
		{
			static std::vector<EntityId> ids;
			return ids;
		}

		void SaveData(OutputArchive& out, uint8_t) const { out.WriteBool(flag); }
		void LoadData(InputArchive& in, uint32_t, uint8_t) { flag = in.ReadBool(); }
	};

	// Four bytes of data, or none at all while silent: a writer that appends
	// nothing for some components only.
	class DeltaComponent : public EntityComponent<DeltaComponent>
	{
	public:
		int32_t value = 0;
		bool silent = false;

		void SaveData(OutputArchive& out, uint8_t) const
		{
			if (!silent)
				out.WriteRaw4(value);
		}
		void LoadData(InputArchive& in, uint32_t, uint8_t) { in.ReadRaw4(value); }
	};

	// "Entity" registered third: Alpha 2, Beta 1, Entity 0, Gamma 3, Delta 4.
	// Beta needs Alpha.
	inline void RegisterTestComponentTypes()
	{
		ECComponentType::ResetRegistration();
		RegisterComponentType<AlphaComponent>("AlphaComponent", {});
		RegisterComponentType<BetaComponent>("BetaComponent", {"AlphaComponent"});
		RegisterEntityComponentType();
		RegisterComponentType<GammaComponent>("GammaComponent", {});
		RegisterComponentType<DeltaComponent>("DeltaComponent", {});
		ECComponentType::FinalizeRegistration();
	}

	// Registers the test list for as long as it lives: the first member of a
	// fixture, so that the members after it see the types.
	struct TestComponentTypes
	{
		TestComponentTypes() { RegisterTestComponentTypes(); }
		~TestComponentTypes() { ECComponentType::ResetRegistration(); }
		TestComponentTypes(const TestComponentTypes&) = delete;
		TestComponentTypes& operator=(const TestComponentTypes&) = delete;
	};

	// An entity definition of the given types after the entity record, with
	// a fresh record for each type that keeps records, and its mask.
	inline std::shared_ptr<EntityDefinition> Define(const char* name, std::initializer_list<int32_t> types)
	{
		auto definition = std::make_shared<EntityDefinition>();
		definition->name = InternString(name);
		definition->components.Set(0);
		for (const int32_t type : types)
		{
			definition->records.push_back({type, ECComponentType::GetType(type).MakeDefinition(nullptr)});
			definition->components.Set(type);
		}
		return definition;
	}

	inline std::vector<uint8_t> BytesOf(const OutputArchive& out)
	{
		return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
	}

	inline InputArchive ArchiveOf(const std::vector<uint8_t>& bytes)
	{
		std::shared_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
		std::copy(bytes.begin(), bytes.end(), copy.get());
		return InputArchive(copy, static_cast<uint32_t>(bytes.size()));
	}
}
