#include "Common/EntitySystem/EntitySystem.h"

#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"

#include <algorithm>
#include <limits>

namespace vek
{
	EntitySystem::EntitySystem()
	{
		const int32_t count = ECComponentType::GetTypeCount();
		slots_.reserve(count);
		for (int32_t i = 0; i < count; ++i)
		{
			auto slot = std::make_unique<ComponentTypeSlot>();
			slot->table = ECComponentType::GetType(i).CreateTable();
			slots_.push_back(std::move(slot));
		}
	}

	EntitySystem::~EntitySystem()
	{
		removalQueue_.clear();
		removalQueue_.shrink_to_fit();
		// Components of other types point at their entity records, so those
		// go last; the order is written out rather than left to the vector.
		while (!slots_.empty())
			slots_.pop_back();
	}

	Entity* EntitySystem::CreateComponents(EntityId id, const EntityDefinition& definition)
	{
		Entity* entity = nullptr;
		for (std::size_t i = 0; i < definition.records.size(); ++i)
		{
			const ComponentRecord& record = definition.records[i];
			// The first record is the entity record, which takes the entity
			// definition itself.
			const IDefinition* bound = i == 0 ? &definition : record.definition.get();
			IEntityComponent* added = slots_[record.type]->table->Add(id, bound, this);
			if (record.type == Entity::ComponentTypeIndex)
				entity = static_cast<Entity*>(added);
		}
		if (entity == nullptr)
			entity = GetComponent<Entity>(id);
		entity->keepAlive = entity->components;
		entity->keepAlive.Reset(0);
		return entity;
	}

	void EntitySystem::FireComponentsAdded(Entity& entity)
	{
		for (const ComponentRecord& record : entity.definition->records)
		{
			ComponentTypeSlot& slot = *slots_[record.type];
			// The entity record is the entity itself: no lookup for it.
			IEntityComponent* component =
				record.type == Entity::ComponentTypeIndex ? &entity : slot.table->Find(entity.id);
			if (component != nullptr)
				slot.added.Fire(*component);
		}
	}

	void EntitySystem::RemoveEntity(EntityId id)
	{
		Entity* entity = GetComponent<Entity>(id);
		if (entity == nullptr)
			return;
		// The entity stays visible to the removed handlers, but takes its
		// place in the queue ahead of any entity that they remove.
		const std::size_t place = removalQueue_.size();
		const std::vector<ComponentRecord>& records = entity->definition->records;
		for (auto record = records.rbegin(); record != records.rend(); ++record)
		{
			ComponentTypeSlot& slot = *slots_[record->type];
			IEntityComponent* component = slot.table->Find(id);
			if (component == nullptr)
			{
				VEK_LOG_ERROR("Entity " << entity->definition->name.c_str() << " missing component "
										<< ECComponentType::GetType(record->type).name.c_str());
				continue;
			}
			slot.removed.Fire(*component);
		}
		removalQueue_.insert(removalQueue_.begin() + place, id);
		queued_.Insert(id);
	}

	void EntitySystem::FlushRemovedEntities()
	{
		ECTable<Entity>& entities = GetTable<Entity>();
		for (const EntityId id : removalQueue_)
		{
			const Entity* entity = entities.FindComponent(id);
			if (entity == nullptr)
				continue;
			// The definition outlives the entity record erased last.
			const std::vector<ComponentRecord>& records = entity->definition->records;
			for (auto record = records.rbegin(); record != records.rend(); ++record)
				slots_[record->type]->table->Remove(id);
		}
		// Clearing the set visits all its buckets: only when it holds ids.
		if (!removalQueue_.empty())
			queued_.clear();
		removalQueue_.clear();
	}

	void EntitySystem::ReserveRoom()
	{
		constexpr std::size_t LeastRoom = 8;
		for (const auto& slot : slots_)
			if (slot->table)
				slot->table->ReserveRoom(std::max(LeastRoom, slot->table->Size() / 4));
	}

	void EntitySystem::ApplyProperties(Entity& entity, const PropertyMap& properties)
	{
		for (const auto& slot : slots_)
			if (IEntityComponent* component = slot->table->Find(entity.id))
				component->ApplyProperties(properties);
	}

	void EntitySystem::Save(const std::vector<Entity*>& entities, uint8_t saveKind, OutputArchive& out)
	{
		out.WriteTag("ECSD", 0);
		out.WriteRaw1(saveKind);
		// Each type's holders, in list order, from one pass over the
		// entities: a pass of every type over the whole list read each
		// entity's mask once per type, from memory once the list outgrew the
		// cache, and more of a large save went on that than on the records.
		holders_.resize(slots_.size());
		for (std::vector<EntityId>& ids : holders_)
			ids.clear();
		for (const Entity* entity : entities)
			entity->components.ForEachSet([&](int32_t index) {
				if (std::size_t(index) < holders_.size())
					holders_[std::size_t(index)].push_back(entity->id);
			});
		for (std::size_t i = 0; i < slots_.size(); ++i)
		{
			const uint32_t sizePlace = out.GetSize();
			out.WriteRaw4(uint32_t(0));
			out.WritePooledString(ECComponentType::GetType(static_cast<int32_t>(i)).name);
			const uint32_t sectionStart = out.GetSize();
			slots_[i]->table->Save(holders_[i], out, saveKind);
			if (out.GetSize() == sectionStart)
				out.Truncate(sizePlace);
			else
				out.OverwriteRaw4(sizePlace, out.GetSize() - sectionStart);
		}
		out.WriteRaw4(uint32_t(0));
	}

	void EntitySystem::Load(InputArchive& in)
	{
		in.ExpectTag("ECSD");
		in.ReadVersion(0);
		uint8_t saveKind = 0;
		in.ReadRaw1(saveKind);
		for (;;)
		{
			uint32_t size = 0;
			in.ReadRaw4(size);
			if (size == 0)
				return;
			// Read as a plain string: names from a file are not pooled unless
			// they are registered already.
			std::string name;
			in.ReadPooledString(name);
			const int32_t index = ECComponentType::FindIndex(name.c_str());
			if (index >= 0 && index < GetSlotCount())
			{
				slots_[index]->table->Load(in, saveKind);
				continue;
			}
			VEK_LOG_WARNING("Entity component class '" << name << "' doesn't exist (has it been removed?); ignoring");
			const uint64_t next = uint64_t(in.GetPosition()) + size;
			in.SetPosition(static_cast<uint32_t>(std::min<uint64_t>(next, std::numeric_limits<uint32_t>::max())));
		}
	}

	bool EntitySystem::IsQueuedForRemoval(EntityId id) const
	{
		return !removalQueue_.empty() && queued_.contains(id);
	}

	bool EntitySystem::CheckConsistency(std::string* failure) const
	{
		auto fail = [&](const std::string& why) {
			if (failure)
				*failure = why;
			return false;
		};
		if (slots_.size() != static_cast<std::size_t>(ECComponentType::GetTypeCount()))
			return fail("one slot per registered type");
		std::size_t listed = 0;
		for (std::size_t i = 0; i < slots_.size(); ++i)
		{
			if (!slots_[i]->table)
				return fail("slot " + std::to_string(i) + " without a table");
			if (!slots_[i]->table->CheckConsistency(failure))
				return false;
			listed += slots_[i]->table->Size();
		}
		auto& entities = static_cast<ECTable<Entity>&>(*slots_[0]->table).GetComponents();
		std::size_t expected = 0;
		for (auto& [id, entity] : entities)
		{
			const std::string which = "entity " + std::to_string(id);
			if (entity.system != this || entity.definition == nullptr)
				return fail(which + " is not bound to this system and a definition");
			if (!(entity.components == entity.definition->components))
				return fail(which + " has a mask other than its definition's");
			for (int32_t type = 0; type < static_cast<int32_t>(slots_.size()); ++type)
			{
				if (!entity.components.Test(type))
					continue;
				++expected;
				if (slots_[type]->table->Find(id) == nullptr)
					return fail(which + " lacks its " + ECComponentType::GetType(type).name.c_str());
			}
		}
		// Every component of an entity's mask exists, so equal counts leave no
		// component without its entity.
		if (listed != expected)
			return fail("components without an entity: " + std::to_string(listed - expected));
		for (std::size_t i = 0; i < removalQueue_.size(); ++i)
		{
			const EntityId id = removalQueue_[i];
			if (entities.find(id) == entities.end())
				return fail("queued id " + std::to_string(id) + " has no entity");
			if (std::find(removalQueue_.begin(), removalQueue_.begin() + i, id) != removalQueue_.begin() + i)
				return fail("id " + std::to_string(id) + " queued twice");
		}
		return true;
	}
}
