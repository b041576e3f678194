#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"

namespace vek
{
	fpVector2 RigidCharacterSimulator::GetBoneTransform(EntityId entity, mapped_const_string_ref bone) const
	{
		const auto* component = world.levelState.entitySystem.GetComponent<RigidCharacterComponent>(entity);
		if (component == nullptr || !component->character)
		{
			VEK_LOG_ERROR("Entity=" << entity << " does not have a rigid character component");
			return {0.0f, 0.0f};
		}
		fpVector2 position;
		if (!component->character->FindBonePosition(bone.ToStdString(), position))
		{
			VEK_LOG_ERROR("Entity=" << entity << " missing bone named " << bone.ToStdString());
			return {0.0f, 0.0f};
		}
		return position;
	}
}
