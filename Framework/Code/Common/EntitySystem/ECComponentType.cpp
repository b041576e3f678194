/*
 * Collects component type registrations and turns them into a table indexed by small integers.
 * Register only queues pointers and names; FinalizeRegistration then numbers the types in
 * registration order, with "Entity" moved to index 0, writes each index back through its variable,
 * resolves dependency names to indices and looks for cycles. Lookups by index or name read the
 * tables built there, so they depend on that step having run. All state sits in one registry that
 * is changed without a lock.
 */
#include "Common/EntitySystem/ECComponentType.h"

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringHash.h"

#include <cstring>

namespace vek
{
	namespace
	{
		struct ComponentTypeRegistration
		{
			// Dereferenced only at finalization, so the name may still be filled in after
			// Register. This and the two pointers below are not owned and must stay valid while
			// the registration is queued.
			const mapped_const_string_ref* nameVariable;
			int32_t* indexVariable;
			ECComponentType* type;
			std::vector<mapped_const_string_ref> dependencyNames;
		};

		// Pooled names by pointer, C strings by content.
		struct NameEqual
		{
			bool operator()(const mapped_const_string_ref& stored, const mapped_const_string_ref& probe) const
			{
				return stored == probe;
			}
			bool operator()(const mapped_const_string_ref& stored, const char* probe) const
			{
				return std::strcmp(stored.c_str(), probe) == 0;
			}
		};

		struct Registry
		{
			std::vector<ComponentTypeRegistration> registrations;
			std::vector<ECComponentType*> types;
			HashMapRH<mapped_const_string_ref, int32_t, MappedStringHash, NameEqual> names;
			bool finalized = false;
		};

		Registry& GetRegistry()
		{
			// Built on first use, so static initializers in other source files can register types
			// whatever order they run in.
			static Registry registry;
			return registry;
		}

		// Depth-first walk of the dependency graph; a type met again while it
		// is still on the walk's path closes a cycle.
		enum class Visit : uint8_t
		{
			New,
			OnPath,
			Done,
		};

		// Needs one state per type and dependencies already resolved to indices. On true, culprit
		// is a type that lies on the cycle.
		bool HasCycleFrom(int32_t index, std::vector<Visit>& state, int32_t& culprit)
		{
			state[index] = Visit::OnPath;
			for (const int32_t dependency : GetRegistry().types[index]->dependencies)
			{
				if (state[dependency] == Visit::OnPath)
				{
					culprit = dependency;
					return true;
				}
				// A type that is Done is neither walked again nor taken for a cycle. If A needs B
				// and C, and both need D, D is already Done when C reaches it.
				if (state[dependency] == Visit::New && HasCycleFrom(dependency, state, culprit))
					return true;
			}
			state[index] = Visit::Done;
			return false;
		}
	}

	std::shared_ptr<IDefinition> ECComponentType::MakeDefinition(const IDefinition* source) const
	{
		// A type without this hook yields null.
		return makeDefinition ? makeDefinition(source) : nullptr;
	}

	void ECComponentType::CopyDefinition(IDefinition& destination, const IDefinition* source) const
	{
		if (copyDefinition)
			copyDefinition(destination, source);
	}

	std::shared_ptr<const IDefinition> ECComponentType::FindDefinition(const char* name) const
	{
		return findDefinition ? findDefinition(name) : nullptr;
	}

	void ECComponentType::Register(ECComponentType& type, const mapped_const_string_ref* nameVariable,
		int32_t* indexVariable, const std::vector<mapped_const_string_ref>& dependencyNames)
	{
		GetRegistry().registrations.push_back({nameVariable, indexVariable, &type, dependencyNames});
	}

	void ECComponentType::FinalizeRegistration()
	{
		Registry& registry = GetRegistry();
		const int32_t count = static_cast<int32_t>(registry.registrations.size());
		if (count > 96)
			VEK_LOG_FATAL("Too many component types: " << count << " registered, at most 96 fit a component mask");

		registry.types.assign(count, nullptr);
		registry.names.clear();
		int32_t entityPosition = -1;
		for (int32_t i = 0; i < count; ++i)
		{
			ComponentTypeRegistration& registration = registry.registrations[i];
			*registration.indexVariable = i;
			registry.types[i] = registration.type;
			registration.type->name = *registration.nameVariable;
			if (registration.type->name.Equals("Entity"))
			{
				if (entityPosition >= 0)
					VEK_LOG_FATAL("Component type \"Entity\" registered twice, at positions "
						<< entityPosition << " and " << i);
				entityPosition = i;
				// With A, B and Entity registered in that order, Entity at i = 2 trades places
				// with A: types becomes Entity, B, A, and A's index variable changes from 0 to 2.
				if (i != 0)
				{
					*registration.indexVariable = 0;
					*registry.registrations[0].indexVariable = i;
					std::swap(registry.types[0], registry.types[i]);
					registry.names[registry.types[0]->name] = 0;
				}
			}
			// After a swap, types[i] is the type moved away from index 0, so this replaces the 0
			// stored for its name earlier.
			registry.names[registry.types[i]->name] = i;
		}

		// A second pass, because a type may depend on one registered after it, and the swap may
		// still change indices during the first.
		for (const ComponentTypeRegistration& registration : registry.registrations)
		{
			// Goes through the index variable, since after a swap a registration's position is not
			// always its type's index.
			ECComponentType& type = *registry.types[*registration.indexVariable];
			type.dependencies.resize(registration.dependencyNames.size());
			for (std::size_t d = 0; d < registration.dependencyNames.size(); ++d)
			{
				const int32_t index = FindIndex(registration.dependencyNames[d].c_str());
				if (index < 0)
					VEK_LOG_FATAL("Component type " << type.name.c_str() << " depends on unknown component type "
													<< registration.dependencyNames[d].c_str());
				type.dependencies[d] = index;
			}
		}

		std::vector<Visit> state(count, Visit::New);
		for (int32_t i = 0; i < count; ++i)
		{
			int32_t culprit = -1;
			if (state[i] == Visit::New && HasCycleFrom(i, state, culprit))
				VEK_LOG_FATAL("Component type dependencies form a cycle through "
					<< registry.types[culprit]->name.c_str());
		}
		registry.finalized = true;
	}

	bool ECComponentType::IsFinalized() { return GetRegistry().finalized; }

	int32_t ECComponentType::GetTypeCount() { return static_cast<int32_t>(GetRegistry().types.size()); }

	// An index outside the table throws std::out_of_range.
	ECComponentType& ECComponentType::GetType(int32_t index) { return *GetRegistry().types.at(index); }

	int32_t ECComponentType::FindIndex(const char* name)
	{
		const Registry& registry = GetRegistry();
		// Finds the name without making a pooled string; HashCString must therefore agree with the
		// hash the names were stored under.
		const auto found = registry.names.find(name, HashCString(name));
		return found != registry.names.end() ? found->second : -1;
	}

	void ECComponentType::ResetRegistration()
	{
		Registry& registry = GetRegistry();
		// Runs before the registrations are cleared, as they hold the pointers to the index
		// variables. Afterwards every type has to be registered again before finalizing.
		for (ComponentTypeRegistration& registration : registry.registrations)
		{
			*registration.indexVariable = -1;
			registration.type->name = mapped_const_string_ref();
			registration.type->dependencies.clear();
		}
		registry.registrations.clear();
		registry.types.clear();
		registry.names.clear();
		registry.finalized = false;
	}
}
