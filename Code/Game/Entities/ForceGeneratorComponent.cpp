/*
 * Computes the push of a directed force field at a point and the box that encloses the field.
 * Placement properties turn tiles into world units, and GetForce then measures a point across and
 * along the unit direction, rejects it outside the band and scales the force by the falloff.
 * GetForce and GetBounds both take their axis from GetDirection, so the box and the field turn
 * together.
 */
#include "Game/Entities/ForceGeneratorComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/OutputArchive.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;

		void Grow(fpRect& box, const fpVector2& point)
		{
			// The old right and bottom edges are needed for the new size, so x and y are
			// overwritten last. A box at x 10 with width 5, grown to x 4, gets left 4 and width 15
			// - 4 = 11.
			const float left = std::min(box.x, point.x);
			const float top = std::min(box.y, point.y);
			box.width = std::max(box.x + box.width, point.x) - left;
			box.height = std::max(box.y + box.height, point.y) - top;
			box.x = left;
			box.y = top;
		}
	}

	fpVector2 ForceGeneratorComponent::GetDirection() const
	{
		fpVector2 direction = definition ? definition->fixedDirection : fpVector2{};
		if (direction.IsZero() && owner)
			direction = owner->direction;
		// Normalized gives zero for a zero vector: a field without any
		// direction pushes nothing instead of spreading NaN into velocities.
		return direction.Normalized();
	}

	fpVector2 ForceGeneratorComponent::GetForce(const fpVector2& point) const
	{
		if (falloffEnd <= 0.0f)
		{
			VEK_LOG_WARNING("Force generator has zero length and will affect nothing");
			return {};
		}
		if (!definition || !owner)
			return {};
		const fpVector2 n = GetDirection();
		const fpVector2 d = point - owner->position;

		// Both lateral bounds are outside, so a field of width 0 pushes nothing.
		const float side = n.y * d.x - n.x * d.y;
		if (side >= width * 0.5f || side <= -width * 0.5f)
			return {};

		float along = n.x * d.x + n.y * d.y;
		if (along > falloffEnd)
			return {};
		if (along < 0.0f)
		{
			if (!definition->doubleSided)
				return {};
			// Folding the distance gives both sides the same falloff. The sign of the force still
			// comes from n, so a body behind is pushed the same way as one in front.
			along = -along;
		}

		float factor = 1.0f;
		const float length = falloffEnd - falloffStart;
		// With no falloff length the factor stays 1 up to the end, and the division by zero is
		// avoided.
		if (length > 0.0f)
		{
			// Runs from 1 up to falloffStart down to 0 at falloffEnd. With 120 and 360, a point
			// 240 along gives 1 - 120 / 240 = 0.5.
			const float t = 1.0f - std::max(along - falloffStart, 0.0f) / length;
			const int32_t curve = definition->falloffCurve;
			factor = curve >= 0 && curve < MathTools::InterpolationMethodCount
				? MathTools::Interpolate(definition->falloffCurve, t)
				: 0.0f;
		}
		// Per axis: a force along x does nothing to a field that points down.
		return {strength * definition->force.x * n.x * factor, strength * definition->force.y * n.y * factor};
	}

	fpRect ForceGeneratorComponent::GetBounds(float length) const
	{
		const fpVector2 position = owner ? owner->position : fpVector2{};
		const fpVector2 n = GetDirection();
		// The direction turned a quarter and scaled to half the width: direction (1, 0) and width
		// 120 give (0, 60).
		const fpVector2 half{-n.y * width * 0.5f, n.x * width * 0.5f};
		fpRect box{position.x, position.y, 0.0f, 0.0f};
		const fpVector2 reach = n * length;
		Grow(box, position + half);
		Grow(box, position - half);
		Grow(box, position + reach + half);
		Grow(box, position + reach - half);
		if (definition && definition->doubleSided)
		{
			Grow(box, position - reach + half);
			Grow(box, position - reach - half);
		}
		return box;
	}

	void ForceGeneratorComponent::ApplyProperties(const PropertyMap& properties)
	{
		const float startTiles = definition ? definition->falloffStartDistance : 0.0f;
		const float lengthTiles = definition ? definition->falloffLength : 0.0f;
		const float widthTiles = definition ? definition->width : 0.0f;
		falloffStart = properties.GetFloat("FalloffStartDistance", startTiles) * TileSize;
		// A length, not a position, so falloffStart must be set first: a start of 1 tile and a
		// length of 2 give 120 and 2 * 120 + 120 = 360.
		falloffEnd = properties.GetFloat("FalloffEndDistance", lengthTiles) * TileSize + falloffStart;
		width = properties.GetFloat("Width", widthTiles) * TileSize;
		on = properties.GetBool("StartOn", on);
	}

	void ForceGeneratorComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(on);
		out.WriteBool(announceOffPending);
		out.WriteRaw4(strength);
		out.WriteRaw4(falloffStart);
		out.WriteRaw4(falloffEnd);
		out.WriteRaw4(width);
	}

	void ForceGeneratorComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		on = in.ReadBool();
		announceOffPending = in.ReadBool();
		in.ReadRaw4(strength);
		in.ReadRaw4(falloffStart);
		in.ReadRaw4(falloffEnd);
		in.ReadRaw4(width);
	}
}
