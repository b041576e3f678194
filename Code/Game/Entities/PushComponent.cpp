/*
 * Works out the grid place nearest to a pushed block and carries the block's motion state through
 * snapshots.
 */
#include "Game/Entities/PushComponent.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/MathTools.h"

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
	}

	fpVector2 PushComponent::GetSnappedCenter() const
	{
		if (owner == nullptr)
			return fpVector2{};
		const Entity& entity = *owner;
		// The corner is rounded and not the centre, because a block two tiles wide has its centre
		// on a tile edge when aligned.
		const float left = entity.position.x + entity.bounds.x;
		const float top = entity.position.y + entity.bounds.y;
		// With position.x 500, bounds.x -60 and width 120, left is 440; 440 / 120 rounds to 4, so
		// x becomes 480 + 60 = 540.
		return fpVector2{MathTools::Round(left / TileSize) * TileSize + entity.bounds.width * 0.5f,
			MathTools::Round(top / TileSize) * TileSize + entity.bounds.height * 0.5f};
	}

	void PushComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw4(hitsTaken);
		out.WriteRaw4(moveDirection.x);
		out.WriteRaw4(moveDirection.y);
		out.WriteRaw4(fallDelay);
		out.WriteBool(grounded);
		out.WriteBool(moving);
		out.WriteBool(needsSettle);
		out.WriteVarint(moveEffect);
	}

	void PushComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw4(hitsTaken);
		in.ReadRaw4(moveDirection.x);
		in.ReadRaw4(moveDirection.y);
		in.ReadRaw4(fallDelay);
		grounded = in.ReadBool();
		moving = in.ReadBool();
		needsSettle = in.ReadBool();
		moveEffect = in.ReadVarint();
	}
}
