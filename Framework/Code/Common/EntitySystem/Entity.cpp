/*
 * Binds an entity record to its definition and system, and saves and restores its position and
 * optional bounds. LoadData has to read in exactly SaveData's order, as nothing in the data marks
 * the fields.
 */
#include "Common/EntitySystem/Entity.h"

#include "Common/EntitySystem/ECComponentTypeImpl.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void Entity::Bind(EntityId entityId, const IDefinition* entityDefinition, EntitySystem& entitySystem)
	{
		id = entityId;
		definition = static_cast<const EntityDefinition*>(entityDefinition);
		system = &entitySystem;
		components = definition ? definition->components : ComponentMask();
	}

	void Entity::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw8(position);
		out.WriteBool(explicitBounds);
		if (explicitBounds)
			out.WriteRaw16(bounds);
	}

	void Entity::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw8(position);
		// When false, bounds keep whatever they held before the load.
		explicitBounds = in.ReadBool();
		if (explicitBounds)
			in.ReadRaw16(bounds);
	}

	void RegisterEntityComponentType()
	{
		RegisterComponentType<Entity>("Entity", {}, &FindDefinitionIn<EntityDefinition>);
	}
}
