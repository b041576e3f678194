#pragma once

#include "Common/Shared/StringRange.h"

#include <pugixml.hpp>

#include <cstdint>

namespace vek
{
	// The collision categories of simulated bodies and cell objects. A mask
	// is the OR of any of them; the simulations compare these values, so they
	// are never renumbered. Bit 19 belongs to no group and has no name.
	namespace CollisionType
	{
		inline constexpr uint32_t None = 0x0;
		inline constexpr uint32_t Actor = 0x1;
		inline constexpr uint32_t Block = 0x2;
		inline constexpr uint32_t Pickup = 0x4;
		inline constexpr uint32_t PickupNoCollision = 0x8;
		inline constexpr uint32_t Tilemap = 0x10;
		inline constexpr uint32_t WorldBounds = 0x20;
		inline constexpr uint32_t Trigger = 0x40;
		inline constexpr uint32_t Ghost = 0x80;
		inline constexpr uint32_t NoClimb = 0x100;
		inline constexpr uint32_t Scaffold = 0x200;
		inline constexpr uint32_t Liquid = 0x400;
		inline constexpr uint32_t Projectile = 0x800;
		inline constexpr uint32_t Ladder = 0x1000;
		inline constexpr uint32_t Deco = 0x2000;
		inline constexpr uint32_t Automaton = 0x4000;
		inline constexpr uint32_t Golem = 0x8000;
		inline constexpr uint32_t StaticSolid = 0x10000;
		inline constexpr uint32_t Spring = 0x20000;
		inline constexpr uint32_t Acid = 0x40000;
		inline constexpr uint32_t Texture = 0x100000;
		inline constexpr uint32_t Effect = 0x200000;
		inline constexpr uint32_t Conveyor = 0x400000;
		inline constexpr uint32_t UpdateArea = 0x800000;
		// "hard": everything a character stands on or bumps into.
		inline constexpr uint32_t Hard = Block | Tilemap | WorldBounds | Automaton | Golem | StaticSolid | Spring;
	}

	// The categories of simulated bodies: a physics component's own category
	// has a bit in here.
	inline constexpr uint32_t COLL_PHYS_ALL = 0x7FFFF;
	// The categories of cell objects: a cell component's own category has a
	// bit in here.
	inline constexpr uint32_t COLL_CELL_ALL = 0xF00000;

	// The value of one name, compared exactly (case and blanks count). The
	// empty name is 0 without a message; any other unknown name is 0 after
	// ERROR "Invalid CollisionType: <name>".
	uint32_t ParseCollisionType(const_string_range name);

	// The OR of ParseCollisionType over the pieces of the text, cut at any of
	// the separators and trimmed of the trim characters; the readers pass ";|"
	// and " \t". Unknown pieces add 0 and log; the others still count.
	uint32_t ParseCollisionTypeMask(const char* separators, const char* trimCharacters, const char* text, uint32_t length);

	namespace Xml
	{
		// The mask in the text of the named child element: the default when
		// there is no such child, and 0 when it has no text.
		uint32_t GetChildCollisionTypeMask(const pugi::xml_node& node, const char* childName, uint32_t defaultValue);
	}
}
