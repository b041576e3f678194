#pragma once

#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// The parameters of a walking, jumping character, read from its
	// "MovementComponent" element inside an entity definition. Every field is
	// a child element whose text is the value, or an attribute of a named
	// child; an absent one keeps what the template or the defaults gave, an
	// empty one reads 0, false or the empty name. The movement simulator reads
	// the fields every frame.
	class MovementComponentDefinition : public IDefinition
	{
	public:
		float walkAcceleration = 0.0f;
		float walkSpeed = 0.0f;
		float jumpSpeed = 0.0f;
		float jumpCooldown = 0.0f;
		float maxRunSpeed = 0.0f;
		float runSpeedDeceleration = 0.0f;
		// "Constant" and "Linear" on "CapSpeedDecline": how fast a speed above
		// the limit falls back to it; both 0 cut it at once.
		float capSpeedDeclineConstant = 0.0f;
		float capSpeedDeclineLinear = 0.0f;
		// The ledge check: how often and how far ahead.
		float checkEdgeTimer = 0.0f;
		float checkEdgeDistance = 4.0f;
		bool checkEdgeWithDirection = false;
		bool checkOnGround = false;
		bool disableMovementFactors = false;
		bool stillWhenMoved = false;
		mapped_const_string_ref jumpSound;
		bool enableKnockback = true;
		// Read over what they hold, so a template's blocks stay when the
		// elements are absent.
		DamageParameters moveCrushDamage;
		DamageParameters jumpCrushDamage;
		float moveCrushKeptVelocity = 0.0f;
		mapped_const_string_ref moveCrushQuake;
		fpVector2 turbulence;
		// "Max" on "Turbulence".
		fpVector2 turbulenceMax;

		// A run speed above the walking speed with no deceleration logs a
		// WARNING; both values stay as read.
		void Parse(pugi::xml_node element) override;
	};
}
