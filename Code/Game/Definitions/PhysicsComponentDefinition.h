#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/DirectionMode.h"

#include <cstdint>

namespace vek
{
	// The parameters of a simulated body: its collision categories and
	// partners, bounds, gravity, frictions, bounce and drag, settling, crushing
	// and tile crushing, fall damage, the landing and wall-hit quakes, the
	// bounce on collision, sleeping, its material and what a destroyed body
	// leaves behind. Read from the "PhysicsComponent" element inside an entity
	// definition; every field is a child element whose text is the value, or an
	// attribute of a named child, and an absent one keeps what the template or
	// the defaults gave. Bad collision names are reported by the collision
	// vocabulary; the reader logs and goes on, it never throws.
	class PhysicsComponentDefinition : public IDefinition
	{
	public:
		// The body's own categories (meant to meet COLL_PHYS_ALL), those it
		// collides with, and those of the bodies it carries along. The element
		// masks are read only from a non-empty text.
		uint32_t collisionType = 0;
		uint32_t collideWith = 0;
		uint32_t transport = 0;
		// Relative to the entity's position.
		fpRect bounds{};
		float gravityMultiplier = 1.0f;
		float groundFriction = 0.0f;
		float wallFriction = 0.0f;
		float bounce = 0.0f;
		float airResistanceLinear = 0.0f;
		float liquidsResistanceMultiplier = 1.0f;
		iVector2 pushPriority;
		DirectionMode directionMode = DirectionMode::Flip;
		bool directionFromVelocity = false;
		// "OnBack" on "Transport", read whether or not the mask text is empty.
		bool transportOnBack = true;
		bool sweepTest = false;
		bool highQualityIntegration = false;
		bool roundPosition = false;
		bool roundDirection = false;
		bool settlePosition = false;
		bool centerSettlePosition = false;
		bool settleOnCreate = false;
		bool sensor = false;
		bool canAttach = false;
		bool requireAttach = false;
		bool platform = false;
		bool forceUpdateOnMove = false;
		bool interactWithoutGravity = false;
		bool canBeDeclumpified = false;
		float declumpVelocity = 100.0f;
		bool liquidCollision = false;
		bool prohibitInsideLiquidEffect = false;
		bool ignoreNonSolid = false;
		bool hardHorizontalBounce = false;
		bool downwardFromRotation = false;
		bool fallDirectionIgnoreRotation = false;
		bool canSlipOnCrush = false;
		// Set by a "TileCrush" element, even an empty one; never reset.
		bool tileCrush = false;
		bool tileCrushAlways = false;
		bool disableUpdate = false;
		bool conveyorsCushionFalls = false;
		bool ignoreForceGenerators = false;
		bool triggerCrushers = false;
		bool noBoundsRotation = false;
		bool canBounce = true;
		bool keepSpeedOnBounce = false;
		bool alwaysThrownFromConveyors = false;
		float declumpifyTimer = 0.0f;
		float declumpifyForce = 0.0f;
		bool crushImmediatelyOnMovement = false;
		float maxCrushSlipDistance = 0.0f;
		float minSqueezeDistance = 0.0f;
		float downwardFromRotationOffset = 0.0f;
		float tileCrushThreshold = 0.0f;
		float tileCrushDamagePerDistance = 0.0f;
		int32_t tileCrushHardness = 1;
		float fallDamageThreshold = 0.0f;
		float fallDamageBase = 0.0f;
		float fallDamageLinear = 0.0f;
		// Categories on whose impact the entity dies; read only from a non-empty
		// text.
		uint32_t fallDamageDieCollide = 0;
		mapped_const_string_ref fallDamageSound;
		mapped_const_string_ref attachSound;
		mapped_const_string_ref landingQuake;
		float landingQuakeFallMin = 0.0f;
		float landingQuakeFallMax = 0.0f;
		float landingQuakeMultiplierMin = 1.0f;
		float landingQuakeMultiplierMax = 1.0f;
		mapped_const_string_ref wallHitQuake;
		float wallHitQuakeVelocityMin = 0.0f;
		mapped_const_string_ref wallHitQuakeEffect;
		uint32_t wallHitQuakeIgnoreCollision = 0;
		// The attributes of "CollisionBounce".
		fpVector2 collisionBounceVelocity;
		mapped_const_string_ref collisionBounceSound;
		bool collisionBounceRadial = false;
		float collisionBounceBump = 0.0f;
		float collisionBounceShake = 0.0f;
		// Read as a word: "up", "left", "right" or "none"; any other text keeps
		// it (the y axis points down).
		fpVector2 downward{0.0f, 1.0f};
		bool canSleep = false;
		// True also makes canSleep true.
		bool startSleeping = false;
		uint32_t wakeOnMoveFilter = 0;
		mapped_const_string_ref material;
		// The entity spawned when the body is destroyed, with the attributes of
		// its element.
		mapped_const_string_ref deathEntity;
		fpVector2 deathEntityOffset;
		bool deathEntityCopyRigidCharacter = false;
		bool deathEntityIgnoreDamageType = false;
		bool deathEntityCenterOrigin = false;
		// 0 never plays the material's destroy effect, 1 always, 2 unless a
		// death entity is named.
		TriBool materialDestroyEffect = TriBoolUndetermined;

		void Parse(pugi::xml_node element) override;
	};
}
