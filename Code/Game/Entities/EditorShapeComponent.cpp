/*
 * Writes a placed shape to a snapshot and reads it back, the kind deciding whether a size follows.
 */
#include "Game/Entities/EditorShapeComponent.h"

namespace vek
{
	namespace
	{
		// The shape data's own version, which follows the name.
		constexpr uint32_t ShapeDataVersion = 0;
	}

	void EditorShapeComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WritePooledString(name);
		out.WriteVarint(ShapeDataVersion);
		out.WritePooledString(patch);
		out.WriteVarint(id);
		out.WriteSignedVarint(static_cast<int32_t>(kind));
		if (kind != EditorShapeKind::Point)
			out.WriteRaw8(size);
	}

	void EditorShapeComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadPooledString(name);
		in.ReadVersion(ShapeDataVersion);
		in.ReadPooledString(patch);
		id = in.ReadVarint();
		// Must be read before the size, which depends on it. A new kind needs a higher KindCount,
		// or loading it throws.
		in.ReadEnum(kind, KindCount);
		if (kind != EditorShapeKind::Point)
			in.ReadRaw8(size);
	}
}
