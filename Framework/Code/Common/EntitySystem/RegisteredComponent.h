#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// The tag of component types that keep no definition record.
	struct NoDefinition
	{
	};

	// What every component class Self carries for its registration: the
	// class of its definition records (or NoDefinition), the index and name
	// that its registration fills, and the current version of its snapshot
	// data, which a class with another layout hides with its own.
	template<class Self, class Definition>
	class RegisteredComponent : public IEntityComponent
	{
	public:
		using DefinitionType = Definition;
		static inline int32_t ComponentTypeIndex = -1;
		static inline mapped_const_string_ref ComponentTypeName;
		static constexpr uint32_t DataVersion = 0;
	};
}
