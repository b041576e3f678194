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

namespace vek
{
	void RigidCharacterSimulator::SetBoneOverride(
		RigidCharacterComponent& target, mapped_const_string_ref bone, const float (&transform)[12])
	{
		if (!target.character)
			return;
		fpMatrix34 matrix;
		for (int32_t i = 0; i < 3; ++i)
		{
			matrix.x[i] = transform[i];
			matrix.y[i] = transform[3 + i];
			matrix.z[i] = transform[6 + i];
			matrix.t[i] = transform[9 + i];
		}
		target.character->SetBoneTransform(bone.c_str(), matrix);
	}

	void RigidCharacterSimulator::ClearBoneOverride(RigidCharacterComponent& target, mapped_const_string_ref bone)
	{
		if (target.character)
			target.character->ClearBoneTransform(bone.c_str());
	}
}
