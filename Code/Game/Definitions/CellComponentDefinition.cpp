/*
 * Overlays a cell component's filter, bounds and direction mode with the children its element
 * gives.
 */
#include "Game/Definitions/CellComponentDefinition.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DirectionMode.h"

#include <cstring>

namespace vek
{
	void CellComponentDefinition::Parse(pugi::xml_node element)
	{
		// An empty element keeps what the template or the defaults gave, so
		// this reader does not go through Xml::GetChildCollisionTypeMask.
		const char* collisionType = element.child("CollisionType").child_value();
		// pugixml returns "" and not null for a missing child, so reading the first character
		// covers both the missing and the empty case.
		if (*collisionType != '\0')
		{
			filter = ParseCollisionTypeMask(
				";|", " \t", collisionType, static_cast<uint32_t>(std::strlen(collisionType)));
			// Warns only when no bit overlaps; a mask partly inside COLL_CELL_ALL passes silently.
			if ((filter & COLL_CELL_ALL) == 0)
				VEK_LOG_WARNING("Bad collision type for cell component: "
					<< collisionType << ". Should be within the COLL_CELL_ALL range.");
		}

		// Tested by presence, so an empty Bounds is still parsed.
		if (const pugi::xml_node child = element.child("Bounds"))
			bounds = ParseFpRect(child.child_value());

		const char* mode = element.child("DirectionMode").child_value();
		if (*mode != '\0')
			directionMode = static_cast<int32_t>(ParseDirectionMode(mode));
	}
}
