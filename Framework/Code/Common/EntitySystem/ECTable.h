#pragma once

#include "Common/Containers/NodePool.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/IECTable.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace vek
{
	namespace detail
	{
		// Ids are spread well enough to be their own hashes. Being noexcept
		// (and cheap), the hash is not stored in each node: the standard map
		// would keep it after the component, in another cache line than the
		// key, and a lookup in a large table would miss the cache twice on
		// the node it finds.
		struct EntityIdHash
		{
			std::size_t operator()(EntityId id) const noexcept { return id; }
		};
		static_assert(std::is_nothrow_invocable_v<const EntityIdHash&, EntityId>, "keeps the hash out of the nodes");

		// The messages of the section reader, which belong to no one type.
		void LogComponentWithoutEntity(EntityId id, const mapped_const_string_ref& typeName);
		[[noreturn]] void ThrowComponentReadError(
			EntityId id, const mapped_const_string_ref& typeName, const std::runtime_error& error);
	}

	// The components of type T by value in the nodes of a hash map, so that
	// neither inserting nor rehashing moves one. The nodes come from a pool of
	// the table's own: a type's components made one after another lie side by
	// side, and the save's and the load's walk over a large level's table
	// reads memory in order instead of one node per entity among all the
	// entity's other components. A removed component's node
	// is kept, holding a fresh default-constructed T, and the next Add takes
	// it instead of a new one: entities that come and go every few frames
	// (shots, effects) then cost the heap nothing once their peak count was
	// reached. T supplies
	//   Bind(id, definition, system): sets its pointers when it is added;
	//   SaveData(out, saveKind), LoadData(in, dataVersion, saveKind): its
	//   snapshot data (appending nothing for a type without any);
	//   DataVersion, ComponentTypeIndex and ComponentTypeName.
	template<class T>
	class ECTable : public IECTable
	{
	public:
		using Map = std::unordered_map<EntityId, T, detail::EntityIdHash, std::equal_to<EntityId>,
			NodePoolAllocator<std::pair<const EntityId, T>>>;

		ECTable()
			: pool_(std::make_unique<NodePool>(sizeof(typename Map::value_type))),
			  components_(11, detail::EntityIdHash{}, std::equal_to<EntityId>{},
				  typename Map::allocator_type(pool_.get()))
		{
			components_.max_load_factor(1.0f);
		}

		IEntityComponent* Add(EntityId id, const IDefinition* definition, EntitySystem* system) override
		{
			T* component = nullptr;
			if (!spareNodes_.empty())
			{
				// One lookup: a taken id hands the node back, to stay spare.
				typename Map::node_type& node = spareNodes_.back();
				node.key() = id;
				auto inserted = components_.insert(std::move(node));
				component = &inserted.position->second;
				if (inserted.inserted)
					spareNodes_.pop_back();
				else
					node = std::move(inserted.node);
			}
			else
				component = &components_.try_emplace(id).first->second;
			component->Bind(id, definition, *system);
			return component;
		}

		IEntityComponent* Find(EntityId id) override { return FindComponent(id); }

		T* FindComponent(EntityId id)
		{
			if (components_.empty())
				return nullptr;
			const auto found = components_.find(id);
			return found != components_.end() ? &found->second : nullptr;
		}

		std::size_t Remove(EntityId id) override
		{
			typename Map::node_type node = components_.extract(id);
			if (node.empty())
				return 0;
			// The component goes now, as an erase would have it go; what stays
			// is a T as a new node would hold it.
			// The node holds exactly a T: its own destructor, not a virtual one.
			T& component = node.mapped();
			component.T::~T();
			std::construct_at(&component);
			spareNodes_.push_back(std::move(node));
			return 1;
		}
		std::size_t Size() const override { return components_.size(); }

		void ReserveRoom(std::size_t count) override
		{
			if (pool_->NodeSize() == 0)
				return;
			// The spare nodes go first, each a component already made.
			pool_->Reserve(count - std::min(count, spareNodes_.size()));
			components_.reserve(components_.size() + count);
		}

		Map& GetComponents() { return components_; }

		void Save(std::span<const EntityId> ids, OutputArchive& out, uint8_t saveKind) override
		{
			const uint32_t sectionStart = out.GetSize();
			out.WriteTag("ECTa", 0);
			out.WriteVarint(T::DataVersion);
			bool wrote = false;
			// The components of a block of holders are found before any of them
			// is written. In a large level each lies in a node of its own, far
			// from the last: lookups that do not wait for one another's writes
			// miss the cache together instead of one after another.
			constexpr std::size_t blockSize = 16;
			const T* found[blockSize];
			for (std::size_t start = 0; start < ids.size(); start += blockSize)
			{
				const std::size_t count = std::min(blockSize, ids.size() - start);
				for (std::size_t i = 0; i < count; ++i)
					found[i] = FindComponent(ids[start + i]);
				for (std::size_t i = 0; i < count; ++i)
				{
					const T* component = found[i];
					if (component == nullptr)
						continue;
					const uint32_t idStart = out.GetSize();
					out.WriteVarint(ids[start + i]);
					const uint32_t dataStart = out.GetSize();
					component->SaveData(out, saveKind);
					if (out.GetSize() == dataStart)
					{
						// A type without snapshot data: its id goes too, so that no
						// section lists an id that is not followed by its data.
						out.Truncate(idStart);
						start = ids.size();
						break;
					}
					wrote = true;
				}
			}
			if (wrote)
				out.WriteVarint(0);
			else
				out.Truncate(sectionStart);
		}

		void Load(InputArchive& in, uint8_t saveKind) override
		{
			in.ExpectTag("ECTa");
			in.ReadVersion(0);
			const uint32_t dataVersion = in.ReadVersion(T::DataVersion);
			for (;;)
			{
				const EntityId id = in.ReadVarint();
				if (id == 0)
					return;
				T* component = FindComponent(id);
				try
				{
					if (component != nullptr)
					{
						component->LoadData(in, dataVersion, saveKind);
					}
					else
					{
						// The data is read all the same, to stay in step with
						// the stream.
						detail::LogComponentWithoutEntity(id, T::ComponentTypeName);
						T discarded;
						discarded.LoadData(in, dataVersion, saveKind);
					}
				}
				catch (const std::runtime_error& error)
				{
					detail::ThrowComponentReadError(id, T::ComponentTypeName, error);
				}
			}
		}

		bool CheckConsistency(std::string* failure = nullptr) const override
		{
			for (const auto& [id, component] : components_)
			{
				if (id == 0 || component.GetEntityId() != id)
				{
					if (failure)
						*failure = std::string(T::ComponentTypeName.c_str()) + " component filed under id "
							+ std::to_string(id) + " is bound to id " + std::to_string(component.GetEntityId());
					return false;
				}
			}
			return true;
		}

	private:
		// Before the map and the spare nodes, which give their nodes back to it.
		std::unique_ptr<NodePool> pool_;
		Map components_;
		// Removed components' nodes, each holding a default-constructed T.
		std::vector<typename Map::node_type> spareNodes_;
	};
}
