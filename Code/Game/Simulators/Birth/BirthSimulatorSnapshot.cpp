// The birth simulator's "ENTS" section: which entities exist, under which ids,
// of which definition and facing where, and which of them stand for which
// placed patch entity, so that a level can be rebuilt from a stored state or a
// snapshot with its scripts still finding what they are linked to.

#include "Game/Simulators/Birth/BirthSimulator.h"

#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vek
{
	namespace
	{
		// An id, an empty name, the direction and a finished count of 0.
		constexpr uint32_t MinEntryBytes = 11;
		// From version 2 on the section ends with the placed-entity keys of
		// its entities; version 1 has none.
		constexpr uint32_t SectionVersion = 2;
		constexpr uint32_t FirstVersionWithKeys = 2;
		// An empty name, a local id and an entity id.
		constexpr uint32_t MinKeyBytes = 4;

		struct PlacedKey
		{
			LevelState::NameIdKey key;
			EntityId entity = 0;
		};

		// The names of the definition's components, from the second record on
		// (the first is the entity record), whose keep-alive bit is clear, into
		// one list the caller reuses for every entity.
		void FinishedComponents(const Entity& entity, std::vector<const ECComponentType*>& finished)
		{
			finished.clear();
			const std::vector<ComponentRecord>& records = entity.definition->records;
			for (std::size_t i = 1; i < records.size(); ++i)
				if (!entity.keepAlive.Test(records[i].type))
					finished.push_back(&ECComponentType::GetType(records[i].type));
		}

		// Which of a level's ids a list holds, asked once per placed-entity
		// key. Ids are handed out counting up, so they mostly fit a bitmap a
		// bit per id up to the largest, which is made in one pass; a list of
		// ids spread much wider than its length is sorted instead.
		class IdSet
		{
		public:
			template<class Range, class IdOf>
			IdSet(const Range& range, IdOf&& idOf)
			{
				EntityId largest = 0;
				std::size_t count = 0;
				for (const auto& item : range)
				{
					largest = std::max(largest, idOf(item));
					++count;
				}
				if (uint64_t(largest) <= uint64_t(count) * 64 + 4096)
				{
					bits_.assign(std::size_t(largest / 64) + 1, 0);
					for (const auto& item : range)
					{
						const EntityId id = idOf(item);
						bits_[id / 64] |= uint64_t(1) << (id % 64);
					}
					return;
				}
				sorted_.reserve(count);
				for (const auto& item : range)
					sorted_.push_back(idOf(item));
				std::sort(sorted_.begin(), sorted_.end());
			}

			bool Contains(EntityId id) const
			{
				if (!bits_.empty())
					return id / 64 < bits_.size() && (bits_[id / 64] >> (id % 64) & 1) != 0;
				return std::binary_search(sorted_.begin(), sorted_.end(), id);
			}

		private:
			std::vector<uint64_t> bits_;
			std::vector<EntityId> sorted_;
		};

		ComponentMask AllBits()
		{
			ComponentMask mask;
			for (int32_t i = 0; i < ComponentMask::Size; ++i)
				mask.Set(i);
			return mask;
		}
	}

	void BirthSimulator::SaveEntities(OutputArchive& out, EntitySelection selection, uint8_t saveMode)
	{
		LevelState& level = world.levelState;
		EntitySystem& system = level.entitySystem;
		std::vector<Entity*> kept;
		const ComponentListHandle all = system.GetAll<Entity>();
		for (const ComponentList::Entry& entry : *all)
		{
			Entity& entity = entry.Get<Entity>();
			if (entity.excludeFromSnapshot || !entity.definition)
				continue;
			const bool persistent = IsPersistent(*entity.definition, level.currentLevel) && !entity.forceNotPersistent;
			if (SelectionTakes(selection, persistent))
				kept.push_back(&entity);
		}

		out.WriteTag("ENTS", SectionVersion);
		out.WriteVarint(static_cast<uint32_t>(kept.size()));
		std::vector<const ECComponentType*> finished;
		for (const Entity* entity : kept)
		{
			out.WriteVarint(entity->id);
			out.WritePooledString(entity->definition->name);
			out.WriteRaw4(entity->direction.x);
			out.WriteRaw4(entity->direction.y);
			FinishedComponents(*entity, finished);
			out.WriteVarint(static_cast<uint32_t>(finished.size()));
			for (const ECComponentType* type : finished)
				out.WritePooledString(type->name);
		}
		out.WriteRaw4(system.lastId);
		system.Save(kept, saveMode, out);

		// The keys of the kept entities, in an order that depends on nothing
		// but the keys, so that equal levels write equal bytes.
		const IdSet keptIds(kept, [](const Entity* entity) { return entity->id; });
		std::vector<PlacedKey> keys;
		for (const auto& [key, id] : level.patchEntityIds)
			if (keptIds.Contains(id))
				keys.push_back({key, id});
		std::sort(keys.begin(), keys.end(), [](const PlacedKey& a, const PlacedKey& b) {
			const std::string_view an(a.key.name.c_str());
			const std::string_view bn(b.key.name.c_str());
			return std::tie(a.entity, a.key.id, an) < std::tie(b.entity, b.key.id, bn);
		});
		out.WriteVarint(static_cast<uint32_t>(keys.size()));
		for (const PlacedKey& placed : keys)
		{
			out.WritePooledString(placed.key.name);
			out.WriteSignedVarint(placed.key.id);
			out.WriteVarint(placed.entity);
		}
	}

	void BirthSimulator::LoadEntities(InputArchive& in, EntitySelection selection)
	{
		LevelState& level = world.levelState;
		EntitySystem& system = level.entitySystem;
		const DefinitionTable<EntityDefinition>& definitions = DefinitionTable<EntityDefinition>::Instance();

		in.ExpectTag("ENTS");
		const uint32_t version = in.ReadVersion(SectionVersion);
		const uint32_t count = in.ReadCount(MinEntryBytes);
		// Every entry starts from all bits set; made once, not per entity.
		const ComponentMask allBits = AllBits();
		std::vector<Entity*> rebuilt;
		rebuilt.reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			const EntityId id = in.ReadVarint();
			mapped_const_string_ref name;
			in.ReadPooledString(name);
			fpVector2 direction{0.0f, 0.0f};
			in.ReadRaw4(direction.x);
			in.ReadRaw4(direction.y);

			const EntityDefinition* definition = definitions.Find(name);
			// Get logs the table's ERROR for the missing name.
			if (!definition)
				(void)definitions.Get(name);

			ComponentMask keepAlive = allBits;
			const uint32_t finished = in.ReadCount(1);
			for (uint32_t f = 0; f < finished; ++f)
			{
				std::string typeName;
				in.ReadPooledString(typeName);
				const int32_t type = ECComponentType::FindIndex(typeName.c_str());
				if (type < 0)
					VEK_LOG_WARNING("Entity " << id << " had reset keep alive bit for missing component " << typeName);
				else if (type > 0)
					keepAlive.Reset(type);
			}

			// An unknown definition counts as not persistent.
			const bool persistent = definition && IsPersistent(*definition, level.currentLevel);
			if (selection == EntitySelection::PersistentOnly && !persistent)
			{
				VEK_LOG_WARNING("Unexpected nonpersistent entity " << id << " (" << name.c_str() << ") in snapshot; ignoring");
				continue;
			}
			if (selection == EntitySelection::NonPersistentOnly && persistent)
			{
				VEK_LOG_WARNING("Unexpected persistent entity " << id << " (" << name.c_str() << ") in snapshot; ignoring");
				continue;
			}
			// Nothing can be built without a definition; its components' data
			// in the block below find no entity and are read past.
			if (!definition)
				continue;
			// A second entity under a taken id would bind the first one's
			// components to another definition.
			in.Check(id == 0 || !system.GetTable<Entity>().FindComponent(id), "Duplicate key in map");

			Entity* entity = CreateFromDefinition(*definition, fpVector2{0.0f, 0.0f}, direction, id, fpRect{});
			if (!entity)
				continue;
			entity->spawnState = 2;
			entity->keepAlive &= keepAlive;
			rebuilt.push_back(entity);
		}

		// After the entries, so that ids handed out later continue from the
		// stored counter rather than from the highest restored id.
		uint32_t lastId = 0;
		in.ReadRaw4(lastId);
		system.lastId = lastId;
		// A component that fails to read is reported as a plain runtime
		// error; the callers of a damaged level state or snapshot expect the
		// archive's own error.
		try
		{
			system.Load(in);
		}
		catch (const InputArchive::CorruptData&)
		{
			throw;
		}
		catch (const FatalError&)
		{
			throw;
		}
		catch (const std::runtime_error& error)
		{
			throw InputArchive::CorruptData(error.what());
		}

		// A level built from stored entities runs no placement pass for them:
		// without their keys its script links would find nothing on a second
		// visit. Keys of entries not rebuilt here are dropped.
		if (version >= FirstVersionWithKeys)
		{
			const IdSet rebuiltIds(rebuilt, [](const Entity* entity) { return entity->id; });
			const uint32_t keys = in.ReadCount(MinKeyBytes);
			for (uint32_t k = 0; k < keys; ++k)
			{
				LevelState::NameIdKey key;
				in.ReadPooledString(key.name);
				key.id = in.ReadSignedVarint();
				const EntityId id = in.ReadVarint();
				if (rebuiltIds.Contains(id))
					level.patchEntityIds[key] = id;
			}
		}

		const std::string entrance = world.persistent ? world.persistent->entrance.ToStdString() : std::string();
		bool placed = entrance.empty();
		for (Entity* entity : rebuilt)
		{
			FinishSpawn(*entity);
			if (placed)
				continue;
			const EditorComponent* editor = entity->GetComponentIfPresent<EditorComponent>();
			if (!editor || editor->name != entrance)
				continue;
			level.spawnPosition = entity->position;
			level.spawnDirection = entity->direction;
			ApplyEntryDoor(*entity, entity->direction);
			placed = true;
			entranceFound_ = true;
		}
	}
}
