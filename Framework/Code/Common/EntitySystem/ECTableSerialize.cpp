/*
 * Reports what goes wrong in ECTable's section reader: orphaned data is only logged, a failed read
 * also throws.
 */
#include "Common/EntitySystem/ECTable.h"

#include "Common/Shared/Log.h"

namespace vek::detail
{
	void LogComponentWithoutEntity(EntityId id, const mapped_const_string_ref& typeName)
	{
		VEK_LOG_WARNING("Entity " << id << " has " << typeName.c_str()
								  << " data in snapshot, but component does not exist (has it been removed from the "
									 "definition?); ignoring");
	}

	void ThrowComponentReadError(EntityId id, const mapped_const_string_ref& typeName, const std::runtime_error& error)
	{
		VEK_LOG_ERROR("Failed to deserialize entity " << id << " component " << typeName.c_str() << ": "
													  << error.what());
		// Only the message is carried on; handlers further out see a plain runtime_error.
		throw std::runtime_error(error.what());
	}
}
