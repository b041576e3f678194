/*
 * Turns the collision category names used in definition files into bit masks. A constant table
 * pairs each name with its bits, and a single-name lookup searches it. The mask parser runs that
 * lookup over every piece of a separated list, and the XML helper feeds the parser the text of a
 * child element.
 */
#include "Game/Definitions/CollisionType.h"

#include "Common/Shared/Log.h"
#include "Game/Definitions/NameMask.h"

#include <cstring>

namespace vek
{
	namespace
	{
		// The order names are tried in; all are distinct, so it decides nothing.
		constexpr NamedBits collisionTypeNames[] = {
			{"none", CollisionType::None},
			{"actor", CollisionType::Actor},
			{"block", CollisionType::Block},
			{"pickup", CollisionType::Pickup},
			{"pickup_no_collision", CollisionType::PickupNoCollision},
			{"tilemap", CollisionType::Tilemap},
			{"world_bounds", CollisionType::WorldBounds},
			{"trigger", CollisionType::Trigger},
			{"ghost", CollisionType::Ghost},
			{"no_climb", CollisionType::NoClimb},
			{"hard", CollisionType::Hard},
			{"scaffold", CollisionType::Scaffold},
			{"liquid", CollisionType::Liquid},
			{"projectile", CollisionType::Projectile},
			{"ladder", CollisionType::Ladder},
			{"deco", CollisionType::Deco},
			{"automaton", CollisionType::Automaton},
			{"golem", CollisionType::Golem},
			{"staticsolid", CollisionType::StaticSolid},
			{"spring", CollisionType::Spring},
			{"acid", CollisionType::Acid},
			{"texture", CollisionType::Texture},
			{"effect", CollisionType::Effect},
			{"conveyor", CollisionType::Conveyor},
			{"update_area", CollisionType::UpdateArea},
		};
	}

	uint32_t ParseCollisionType(const_string_range name)
	{
		// Returns before the search so that an empty name gives 0 without the error below.
		if (name.empty())
			return 0;
		if (const NamedBits* found = FindNamedBits(collisionTypeNames, name))
			return found->value;
		VEK_LOG_ERROR("Invalid CollisionType: " << name);
		return 0;
	}

	uint32_t ParseCollisionTypeMask(const char* separators, const char* trimCharacters, const char* text, uint32_t length)
	{
		// With the separators ";|", the text "pickup | ladder" gives 0x4 | 0x1000 = 0x1004.
		return ParseNameMask(separators, trimCharacters, text, length, &ParseCollisionType);
	}

	namespace Xml
	{
		uint32_t GetChildCollisionTypeMask(const pugi::xml_node& node, const char* childName, uint32_t defaultValue)
		{
			const pugi::xml_node child = node.child(childName);
			// Only a missing element gives the default. An element without text yields "", which
			// parses to 0, so a file can clear a mask by leaving its element empty.
			if (!child)
				return defaultValue;
			const char* text = child.child_value();
			return ParseCollisionTypeMask(";|", " \t", text, static_cast<uint32_t>(std::strlen(text)));
		}
	}
}
