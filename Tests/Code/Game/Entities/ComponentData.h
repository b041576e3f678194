#pragma once

// The kit of the component record tests.
//
// One component's data on its own: DataOf(component, saveKind) gives the
// bytes its table writes after the id, LoadInto(component, bytes, saveKind)
// reads them back and gives the error message ("" when all was read).
// SameBytes(actual, expected) compares two byte strings and dumps both in hex
// on a difference; FindSection and SectionOf pick one type's "ECTa" section
// out of a block that EntitySystem::Save wrote.
//
// ComponentDataFixture makes entities the ways the game does and takes them
// through a save:
//
//   using DoorTest = test::ComponentDataFixture;
//   TEST_F(DoorTest, ...)
//   {
//       const EntityDefinition& kind = Define("<Entity><Door/></Entity>");
//       PropertyMap properties;
//       properties.Set("DestinationLevel", "cave_b");
//       Entity& placed = SpawnPlaced(kind, properties); // as a level places it
//       Entity& spawned = Spawn(kind);                  // made at run time
//       AddAgain<DoorComponent>(spawned);               // a second Add under the id
//       const Reloaded reloaded = Reload(2);            // Save(2), then Load
//       ASSERT_EQ(reloaded.error, "");
//       reloaded.Get<DoorComponent>(placed.id) ...
//   }
//
// Load(block, {{id, &otherKind}}) gives an id another entity type in the
// fresh system, for data whose component is gone.

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "GameComponentTypesFixture.h"
#include "Support/ArchiveBytes.h"
#include "Support/DefinitionParsing.h"
#include "Support/EntitySpawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek::test
{
	// The snapshot data of one component, as its table writes it after the id.
	template<class T>
	Bytes DataOf(const T& component, uint8_t saveKind = 0)
	{
		OutputArchive out;
		component.SaveData(out, saveKind);
		return BytesOf(out);
	}

	// Reads the bytes into the component; the message of the error, or ""
	// when the whole data was read.
	template<class T>
	std::string LoadInto(T& component, const Bytes& bytes, uint8_t saveKind = 0)
	{
		InputArchive in = ArchiveOf(bytes);
		try
		{
			component.LoadData(in, 0, saveKind);
		}
		catch (const InputArchive::CorruptData& error)
		{
			return error.what();
		}
		return in.GetRemaining() == 0 ? "" : "bytes left";
	}

	// Bytes as two hex digits each, sixteen to a line.
	inline std::string HexDump(const Bytes& bytes)
	{
		std::string text;
		char digits[4];
		for (std::size_t i = 0; i < bytes.size(); ++i)
		{
			std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
			text += i % 16 == 0 ? (i == 0 ? "" : "\n") : " ";
			text += digits;
		}
		return text;
	}

	// EXPECT_TRUE(SameBytes(actual, expected)): on a difference, both dumps
	// and the first offset at which they part.
	inline ::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected)
	{
		if (actual == expected)
			return ::testing::AssertionSuccess();
		std::size_t first = 0;
		while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
			++first;
		return ::testing::AssertionFailure()
			<< "the bytes part at offset " << first << "\nactual (" << actual.size() << " bytes):\n"
			<< HexDump(actual) << "\nexpected (" << expected.size() << " bytes):\n"
			<< HexDump(expected);
	}

	// Where the "ECTa" section of the named component type begins in a block
	// that EntitySystem::Save wrote, and its size; (0, 0) when the block has
	// none for the type.
	struct SectionPlace
	{
		std::size_t offset = 0;
		std::size_t size = 0;
	};

	inline SectionPlace FindSection(const Bytes& block, const char* typeName)
	{
		InputArchive in = ArchiveOf(block);
		in.ExpectTag("ECSD");
		in.ReadVersion(0);
		uint8_t saveKind = 0;
		in.ReadRaw1(saveKind);
		for (;;)
		{
			uint32_t size = 0;
			in.ReadRaw4(size);
			if (size == 0)
				return {};
			std::string name;
			in.ReadPooledString(name);
			const uint32_t start = in.GetPosition();
			if (name == typeName)
				return {start, std::min<std::size_t>(size, block.size() - start)};
			in.SetPosition(start + size);
		}
	}

	// The section's bytes; empty when the block has none for the type.
	inline Bytes SectionOf(const Bytes& block, const char* typeName)
	{
		const SectionPlace place = FindSection(block, typeName);
		return Bytes(block.begin() + place.offset, block.begin() + place.offset + place.size);
	}

	// Entities in a system of the fixture's own, made from entity types
	// that the test defines from XML, and reloaded from a save into a fresh
	// system. Every entity a test makes is saved, in the order made.
	class ComponentDataFixture : public GameComponentTypesFixture
	{
	private:
		// Before the system, which they outlive.
		std::vector<std::unique_ptr<EntityDefinition>> definitions_;

	protected:
		// A fresh system after a load; error is "" when the load went through,
		// else the message it failed with.
		struct Reloaded
		{
			std::unique_ptr<EntitySystem> system;
			std::string error;

			template<class T>
			T* Get(EntityId id) const
			{
				return system->GetComponent<T>(id);
			}
		};

		// An entity type read from an "<Entity>" element, as the definitions
		// file gives it (missing dependencies are added by the reader).
		EntityDefinition& Define(const char* xml)
		{
			auto& definition = *definitions_.emplace_back(std::make_unique<EntityDefinition>());
			definition.name = InternString(("kit_type_" + std::to_string(definitions_.size())).c_str());
			ParseInto(definition, xml);
			return definition;
		}

		// Made at run time: no properties. id 0 takes the next free id.
		Entity& Spawn(const EntityDefinition& definition, EntityId id = 0)
		{
			Entity& entity = spawner_.Spawn(definition, {}, id);
			made_.push_back(&entity);
			return entity;
		}

		// Placed by a level, as the level's spawner makes it: the components,
		// then their properties, then the added events.
		Entity& SpawnPlaced(const EntityDefinition& definition, const PropertyMap& properties, EntityId id = 0)
		{
			Entity& entity = *system_.CreateComponents(id != 0 ? id : spawner_.NextId(), definition);
			entity.spawnState = 1;
			system_.ApplyProperties(entity, properties);
			system_.FireComponentsAdded(entity);
			entity.spawnState = 3;
			made_.push_back(&entity);
			return entity;
		}

		// The entity's component of type T added once more under its id, with
		// the record its type gives it: the stored component, bound again.
		template<class T>
		T& AddAgain(Entity& entity)
		{
			const IDefinition* record = nullptr;
			for (const ComponentRecord& component : entity.definition->records)
				if (component.type == T::ComponentTypeIndex)
					record = component.definition.get();
			return *static_cast<T*>(system_.GetSlot<T>().table->Add(entity.id, record, &system_));
		}

		// The "ECSD" block of every entity made so far.
		Bytes Save(uint8_t saveKind)
		{
			OutputArchive out;
			system_.Save(made_, saveKind, out);
			return BytesOf(out);
		}

		// A fresh system with an entity under each id made so far, of the
		// same type unless kinds names another for the id, and the block
		// loaded into it.
		Reloaded Load(const Bytes& block, const std::map<EntityId, const EntityDefinition*>& kinds = {})
		{
			Reloaded reloaded{std::make_unique<EntitySystem>(), ""};
			EntitySpawner spawner(*reloaded.system);
			for (const Entity* entity : made_)
			{
				const auto other = kinds.find(entity->id);
				spawner.Spawn(other != kinds.end() ? *other->second : *entity->definition, {}, entity->id);
			}
			InputArchive in = ArchiveOf(block);
			try
			{
				reloaded.system->Load(in);
			}
			catch (const std::runtime_error& error)
			{
				reloaded.error = error.what();
			}
			return reloaded;
		}

		Reloaded Reload(uint8_t saveKind) { return Load(Save(saveKind)); }

		EntitySystem system_;
		EntitySpawner spawner_{system_};

	private:
		std::vector<Entity*> made_;
	};
}
