#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <string>

namespace vek
{
	// The kinds of shape a level patch places, by the names of its Shape
	// element.
	enum class EditorShapeKind : int32_t
	{
		// "Point": the entity's position.
		Point = 0,
		// "Rectangle": a rectangle of the given size centred on the position.
		Rectangle = 1,
	};

	// A shape placed in a level patch, with its name and its identity in the
	// patch; its entity is an "editorshape_point" or "editorshape_rectangle"
	// made by the level birth code, which fills it right after.
	//
	// Snapshot data: the name (pooled string), a version varint (0), the
	// patch (pooled string), the id (varint), the kind (signed varint) and,
	// for every kind but Point, the size as 8 raw bytes; a point keeps the
	// size it had. A newer version, a kind outside the enumeration, a bad
	// string or data ending early throws InputArchive::CorruptData.
	class EditorShapeComponent : public EntityComponent<EditorShapeComponent>
	{
	public:
		static constexpr int32_t KindCount = 2;

		std::string name;
		// The patch that holds the shape; patch and id identify the level
		// object together.
		mapped_const_string_ref patch;
		// The shape's Id attribute in the patch.
		uint32_t id = 0;
		EditorShapeKind kind = EditorShapeKind::Point;
		// Width and height of a rectangle.
		fpVector2 size;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
