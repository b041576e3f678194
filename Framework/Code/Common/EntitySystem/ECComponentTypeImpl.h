#pragma once

#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/ECTable.h"
#include "Common/EntitySystem/RegisteredComponent.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace vek
{
	// The type object of the component class T, one per class.
	template<class T>
	class ECComponentTypeImpl : public ECComponentType
	{
	public:
		static ECComponentTypeImpl& Instance()
		{
			static ECComponentTypeImpl type;
			return type;
		}

		std::unique_ptr<IECTable> CreateTable() const override { return std::make_unique<ECTable<T>>(); }
	};

	namespace detail
	{
		template<class D>
		std::shared_ptr<IDefinition> MakeDefinitionOf(const IDefinition* source)
		{
			return source ? std::make_shared<D>(static_cast<const D&>(*source)) : std::make_shared<D>();
		}

		template<class D>
		void CopyDefinitionOf(IDefinition& destination, const IDefinition* source)
		{
			static_cast<D&>(destination) = source ? static_cast<const D&>(*source) : D();
		}
	}

	// The record of that name in D's definition table, or null: the finder of
	// the types whose records entity definitions may name.
	template<class D>
	std::shared_ptr<const IDefinition> FindDefinitionIn(const char* name)
	{
		return DefinitionTable<D>::Instance().FindShared(InternString(name));
	}

	// Registers the component class T under its class name. Every type but
	// the entity record needs "Entity", which comes first in its list without
	// being named here. T::DefinitionType is its definition class, or
	// NoDefinition.
	template<class T>
	void RegisterComponentType(const char* name, std::initializer_list<const char*> dependencies,
		ECComponentType::FindDefinitionFunction find = nullptr)
	{
		ECComponentTypeImpl<T>& type = ECComponentTypeImpl<T>::Instance();
		using D = typename T::DefinitionType;
		if constexpr (!std::is_same_v<D, NoDefinition>)
		{
			type.makeDefinition = &detail::MakeDefinitionOf<D>;
			type.copyDefinition = &detail::CopyDefinitionOf<D>;
		}
		type.findDefinition = find;
		T::ComponentTypeName = InternString(name);
		std::vector<mapped_const_string_ref> names;
		if (!T::ComponentTypeName.Equals("Entity"))
			names.push_back(InternString("Entity"));
		for (const char* dependency : dependencies)
			names.push_back(InternString(dependency));
		ECComponentType::Register(type, &T::ComponentTypeName, &T::ComponentTypeIndex, names);
	}

	// The entity record's registration, at the row of the program's list
	// where the game puts it.
	void RegisterEntityComponentType();
}
