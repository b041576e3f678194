/*
 * Reads the physics settings of an entity from XML over the values its fields already hold. A
 * setting is either the text of a child element or an attribute on one, and some elements carry
 * both. Collision masks pass through ReadMask and the downward direction through ReadDownward,
 * which both leave the field alone on empty text. Order matters in two places: startSleeping is
 * applied after canSleep is read, and the last check needs the final sweepTest and settlePosition.
 * The two checks log and change nothing.
 */
#include "Game/Definitions/PhysicsComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/CollisionType.h"

#include <cstring>
#include <string_view>

namespace vek
{
	namespace
	{
		// An empty text keeps what the template or the defaults gave.
		void ReadMask(const char* text, uint32_t& field)
		{
			// A text replaces the whole mask and is not added to it, so an entity that wants one
			// type more than its template must name the template's types again. pugixml gives an
			// empty text for an absent element too, so both cases end here; text must not be null.
			if (*text != '\0')
				field = ParseCollisionTypeMask(";|", " \t", text, static_cast<uint32_t>(std::strlen(text)));
		}

		void ReadDownward(const pugi::xml_node& child, fpVector2& field)
		{
			// Up is -1 in y, so y grows downward. The words must match exactly; other text, or an
			// absent element, leaves the field alone, while "none" sets a zero vector.
			const std::string_view word = child.child_value();
			if (word == "up")
				field = {0.0f, -1.0f};
			else if (word == "left")
				field = {-1.0f, 0.0f};
			else if (word == "right")
				field = {1.0f, 0.0f};
			else if (word == "none")
				field = {0.0f, 0.0f};
		}
	}

	void PhysicsComponentDefinition::Parse(pugi::xml_node element)
	{
		// child_value gives an empty string, not null, for an absent element, so the text can be
		// tested and logged directly.
		const char* ownType = element.child("CollisionType").child_value();
		ReadMask(ownType, collisionType);
		// Only a text read here is checked, so a mask inherited from a template is not reported
		// again. The test asks for an overlap: a mask with one bit inside COLL_PHYS_ALL and one
		// outside passes, and a mask with none inside warns. collisionType keeps its value either
		// way.
		if (*ownType != '\0' && (collisionType & COLL_PHYS_ALL) == 0)
			VEK_LOG_WARNING("Bad collision type for physics component: " << ownType
				<< ". Should be within the COLL_PHYS_ALL range.");
		ReadMask(element.child("CollideWith").child_value(), collideWith);
		ReadMask(element.child("Transport").child_value(), transport);
		// The rectangle parser takes no fallback, so the element is tested first; present but
		// empty, it is still parsed and overwrites bounds.
		if (const pugi::xml_node child = element.child("Bounds"))
			bounds = ParseFpRect(child.child_value());
		gravityMultiplier = Xml::GetChildFloat(element, "GravityMultiplier", gravityMultiplier);
		groundFriction = Xml::GetChildFloat(element, "GroundFriction", groundFriction);
		wallFriction = Xml::GetChildFloat(element, "WallFriction", wallFriction);
		bounce = Xml::GetChildFloat(element, "Bounce", bounce);
		airResistanceLinear = Xml::GetChildFloat(element, "AirResistanceLinear", airResistanceLinear);
		liquidsResistanceMultiplier = Xml::GetChildFloat(element, "LiquidsResistanceMultiplier", liquidsResistanceMultiplier);
		if (const pugi::xml_node child = element.child("PushPriority"))
			pushPriority = ParseIVector2(child.child_value());
		// Here the text is tested, not the element, so an empty DirectionMode keeps the mode,
		// unlike an empty PushPriority, which is parsed.
		if (const char* mode = element.child("DirectionMode").child_value(); *mode != '\0')
			directionMode = ParseDirectionMode(mode);
		ReadChildBool(element, "DirectionFromVelocity", directionFromVelocity);
		// OnBack sits on the element whose text gave the transport mask. With OnBack alone that
		// text is empty, so ReadMask keeps the mask and just the flag changes.
		transportOnBack = Xml::GetAttributeBool(element.child("Transport"), "OnBack", transportOnBack);
		ReadChildBool(element, "SweepTest", sweepTest);
		ReadChildBool(element, "HighQualityIntegration", highQualityIntegration);
		ReadChildBool(element, "RoundPosition", roundPosition);
		ReadChildBool(element, "RoundDirection", roundDirection);
		ReadChildBool(element, "SettlePosition", settlePosition);
		ReadChildBool(element, "CenterSettlePosition", centerSettlePosition);
		ReadChildBool(element, "SettleOnCreate", settleOnCreate);
		ReadChildBool(element, "Sensor", sensor);
		ReadChildBool(element, "CanAttach", canAttach);
		ReadChildBool(element, "RequireAttach", requireAttach);
		ReadChildBool(element, "Platform", platform);
		ReadChildBool(element, "ForceUpdateOnMove", forceUpdateOnMove);
		ReadChildBool(element, "InteractWithoutGravity", interactWithoutGravity);
		ReadChildBool(element, "CanBeDeclumpified", canBeDeclumpified);
		declumpVelocity = Xml::GetChildFloat(element, "DeclumpVelocity", declumpVelocity);
		ReadChildBool(element, "LiquidCollision", liquidCollision);
		ReadChildBool(element, "ProhibitInsideLiquidEffect", prohibitInsideLiquidEffect);
		ReadChildBool(element, "IgnoreNonSolid", ignoreNonSolid);
		ReadChildBool(element, "HardHorizontalBounce", hardHorizontalBounce);
		ReadChildBool(element, "DownwardFromRotation", downwardFromRotation);
		ReadChildBool(element, "FallDirectionIgnoreRotation", fallDirectionIgnoreRotation);
		ReadChildBool(element, "CanSlipOnCrush", canSlipOnCrush);
		const pugi::xml_node tileCrushElement = element.child("TileCrush");
		// The element's mere presence switches tile crushing on, whatever its text, so nothing
		// here can switch off what a template switched on.
		if (tileCrushElement)
			tileCrush = true;
		tileCrushAlways = Xml::GetAttributeBool(tileCrushElement, "Always", tileCrushAlways);
		ReadChildBool(element, "DisableUpdate", disableUpdate);
		ReadChildBool(element, "ConveyorsCushionFalls", conveyorsCushionFalls);
		ReadChildBool(element, "IgnoreForceGenerators", ignoreForceGenerators);
		ReadChildBool(element, "TriggerCrushers", triggerCrushers);
		ReadChildBool(element, "NoBoundsRotation", noBoundsRotation);
		ReadChildBool(element, "CanBounce", canBounce);
		ReadChildBool(element, "KeepSpeedOnBounce", keepSpeedOnBounce);
		ReadChildBool(element, "AlwaysThrownFromConveyors", alwaysThrownFromConveyors);
		declumpifyTimer = Xml::GetChildFloat(element, "DeclumpifyTimer", declumpifyTimer);
		declumpifyForce = Xml::GetChildFloat(element, "DeclumpifyForce", declumpifyForce);
		ReadChildBool(element, "CrushImmediatelyOnMovement", crushImmediatelyOnMovement);
		maxCrushSlipDistance = Xml::GetChildFloat(element, "MaxCrushSlipDistance", maxCrushSlipDistance);
		minSqueezeDistance = Xml::GetChildFloat(element, "MinSqueezeDistance", minSqueezeDistance);
		downwardFromRotationOffset = Xml::GetAttributeFloat(element.child("DownwardFromRotation"), "Offset", downwardFromRotationOffset);
		// tileCrushElement may be null here; its attributes then read as absent and the present
		// values stay.
		tileCrushThreshold = Xml::GetAttributeFloat(tileCrushElement, "Threshold", tileCrushThreshold);
		tileCrushDamagePerDistance = Xml::GetAttributeFloat(tileCrushElement, "DamagePerDistance", tileCrushDamagePerDistance);
		tileCrushHardness = Xml::GetAttributeInt(tileCrushElement, "Hardness", tileCrushHardness);
		const pugi::xml_node fallDamage = element.child("FallDamage");
		fallDamageThreshold = Xml::GetAttributeFloat(fallDamage, "Threshold", fallDamageThreshold);
		fallDamageBase = Xml::GetAttributeFloat(fallDamage, "Base", fallDamageBase);
		fallDamageLinear = Xml::GetAttributeFloat(fallDamage, "Linear", fallDamageLinear);
		// The empty fallback makes an absent DieCollide look like an empty one, which ReadMask
		// ignores, so the mask stays.
		ReadMask(Xml::GetAttributeText(fallDamage, "DieCollide", ""), fallDamageDieCollide);
		fallDamageSound = Xml::GetAttributeInterned(fallDamage, "Sound", fallDamageSound);
		ReadChildName(element, "AttachSound", attachSound);
		ReadChildName(element, "LandingQuake", landingQuake);
		// The element's text names the quake and its attributes hold the numbers, so the node
		// itself is needed as well.
		const pugi::xml_node landingQuakeElement = element.child("LandingQuake");
		landingQuakeFallMin = Xml::GetAttributeFloat(landingQuakeElement, "FallMin", landingQuakeFallMin);
		landingQuakeFallMax = Xml::GetAttributeFloat(landingQuakeElement, "FallMax", landingQuakeFallMax);
		landingQuakeMultiplierMin = Xml::GetAttributeFloat(landingQuakeElement, "MultiplierMin", landingQuakeMultiplierMin);
		landingQuakeMultiplierMax = Xml::GetAttributeFloat(landingQuakeElement, "MultiplierMax", landingQuakeMultiplierMax);
		ReadChildName(element, "WallHitQuake", wallHitQuake);
		const pugi::xml_node wallHitQuakeElement = element.child("WallHitQuake");
		wallHitQuakeVelocityMin = Xml::GetAttributeFloat(wallHitQuakeElement, "VelocityMin", wallHitQuakeVelocityMin);
		wallHitQuakeEffect = Xml::GetAttributeInterned(wallHitQuakeElement, "Effect", wallHitQuakeEffect);
		ReadMask(Xml::GetAttributeText(wallHitQuakeElement, "IgnoreCollision", ""), wallHitQuakeIgnoreCollision);
		const pugi::xml_node collisionBounce = element.child("CollisionBounce");
		collisionBounceVelocity = Xml::GetAttributeVector2(collisionBounce, "Velocity", collisionBounceVelocity);
		collisionBounceSound = Xml::GetAttributeInterned(collisionBounce, "Sound", collisionBounceSound);
		collisionBounceRadial = Xml::GetAttributeBool(collisionBounce, "Radial", collisionBounceRadial);
		collisionBounceBump = Xml::GetAttributeFloat(collisionBounce, "Bump", collisionBounceBump);
		collisionBounceShake = Xml::GetAttributeFloat(collisionBounce, "Shake", collisionBounceShake);
		ReadDownward(element.child("Downward"), downward);
		ReadChildBool(element, "CanSleep", canSleep);
		ReadChildBool(element, "StartSleeping", startSleeping);
		// This overrides CanSleep: false there with StartSleeping true ends as true. It must
		// follow both reads, and it also acts on a startSleeping that came from a template.
		if (startSleeping)
			canSleep = true;
		ReadMask(element.child("WakeOnMoveFilter").child_value(), wakeOnMoveFilter);
		ReadChildName(element, "Material", material);
		ReadChildName(element, "DeathEntity", deathEntity);
		const pugi::xml_node deathEntityElement = element.child("DeathEntity");
		deathEntityOffset = Xml::GetAttributeVector2(deathEntityElement, "Offset", deathEntityOffset);
		deathEntityCopyRigidCharacter = Xml::GetAttributeBool(deathEntityElement, "CopyRigidCharacter", deathEntityCopyRigidCharacter);
		deathEntityIgnoreDamageType = Xml::GetAttributeBool(deathEntityElement, "IgnoreDamageType", deathEntityIgnoreDamageType);
		deathEntityCenterOrigin = Xml::GetAttributeBool(deathEntityElement, "CenterOrigin", deathEntityCenterOrigin);
		// Without the element the present value must stay, and ParseTriBool has no fallback to
		// carry it.
		if (const pugi::xml_node child = element.child("MaterialDestroyEffect"))
			materialDestroyEffect = ParseTriBool(child.child_value());

		// Without the sweep the settling step starts from wherever the last
		// move left the body; the data is kept as given all the same.
		if (!sweepTest && settlePosition)
			VEK_LOG_ERROR("Entity with SweepTest disabled and SettlePosition enabled will probably not end up where you want it.");
	}
}
