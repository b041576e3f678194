#pragma once

#include "Common/Engine/CellObject.h"
#include "Game/Physics/Shapes.h"

#include <cstdint>

namespace vek
{
	class PhysicalObject;

	// One collision body of a physical object: a shape with its collision
	// categories, filed in the level's cell grid under its category. Bodies
	// live by value in their object's list, so the list must not grow while
	// the object is attached (the grid holds their addresses).
	class PhysicalBody : public CellObject
	{
	public:
		explicit PhysicalBody(PhysicalObject* owner) : owner(owner) {}
		PhysicalBody(const PhysicalBody&) = default;
		PhysicalBody& operator=(const PhysicalBody&) = default;
		~PhysicalBody() override = default;

		// Every body has a shape before it is filed.
		fpRect GetBounds() const override { return shape->GetBounds(); }
		uint32_t GetFilter() const override { return category; }
		CellRegistration GetCellRegistration() const override { return registration; }
		void SetCellRegistration(const CellRegistration& value) override { registration = value; }

		PhysicalObject* owner;
		// What the body is, and its filter in the cell grid.
		uint32_t category = 0;
		// The categories this body collides with; the cell query of a move.
		uint32_t collideWith = 0;
		ShapeRef shape;
		// Reports contacts, never blocks nor is blocked.
		bool sensor = false;
		CellRegistration registration;
	};
}
