#pragma once

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class IDefinition;
	class IECTable;

	// The run-time description of one component type: how to make its table
	// and its definition records, its registered name (the component's class
	// name, which XML and save data use) and the indices of the types it
	// needs. Types are registered in a fixed order and numbered once by
	// FinalizeRegistration, "Entity" taking index 0; from then on the registry
	// is only read, from any thread, without a lock.
	class ECComponentType
	{
	public:
		// A new record copying the source, or a record of defaults without one.
		using MakeDefinitionFunction = std::shared_ptr<IDefinition> (*)(const IDefinition* source);
		// Copies the source into the destination, or the defaults without one.
		using CopyDefinitionFunction = void (*)(IDefinition& destination, const IDefinition* source);
		// The named record of the type's definition table, or null.
		using FindDefinitionFunction = std::shared_ptr<const IDefinition> (*)(const char* name);

		// A new empty table of the type's components, owned by the caller.
		virtual std::unique_ptr<IECTable> CreateTable() const = 0;

		// Null for a type that keeps no definition record.
		MakeDefinitionFunction makeDefinition = nullptr;
		CopyDefinitionFunction copyDefinition = nullptr;
		// Null except for the types whose records entity definitions may name.
		FindDefinitionFunction findDefinition = nullptr;
		mapped_const_string_ref name;
		// Type indices, "Entity" (0) first for every type but the entity record.
		std::vector<int32_t> dependencies;

		bool HasDefinition() const { return makeDefinition != nullptr; }
		std::shared_ptr<IDefinition> MakeDefinition(const IDefinition* source) const;
		void CopyDefinition(IDefinition& destination, const IDefinition* source) const;
		// Null when the type has no finder or the name is not found.
		std::shared_ptr<const IDefinition> FindDefinition(const char* name) const;

		// Appends a registration: the type, the variable holding its name, the
		// variable that will hold its index, and the names of the types it
		// needs. The registration order decides every index but that of
		// "Entity".
		static void Register(ECComponentType& type, const mapped_const_string_ref* nameVariable,
			int32_t* indexVariable, const std::vector<mapped_const_string_ref>& dependencyNames);

		// Numbers the registered types in registration order, swaps "Entity"
		// to index 0 (the type at 0 takes its place), fills every index
		// variable, name and dependency list, and builds the name map. Our
		// registration list is code, so its mistakes are fatal here rather
		// than quietly renumbered: more than 96 types, a second "Entity", a
		// dependency naming no type, or dependencies that form a cycle (an
		// entity definition's ordering would never end) log FATAL and throw
		// FatalError.
		static void FinalizeRegistration();
		static bool IsFinalized();

		static int32_t GetTypeCount();
		// The type of an index in 0 to GetTypeCount() - 1.
		static ECComponentType& GetType(int32_t index);
		// The index of a registered name, or -1.
		static int32_t FindIndex(const char* name);

		// Forgets every registration and the numbering, resetting the index
		// variables to -1: for tests that register lists of their own.
		static void ResetRegistration();

	protected:
		ECComponentType() = default;
		ECComponentType(const ECComponentType&) = delete;
		ECComponentType& operator=(const ECComponentType&) = delete;
		// Types are static objects destroyed as themselves.
		~ECComponentType() = default;
	};
}
