/*
 * Turns a level's properties and the definition into a piston's cycle and stroke, derives its
 * stomp direction, gathers what it meets while moving and stores its running state. Bind comes
 * first, since ApplyProperties falls back on the definition and AddTouchedEntity reads the
 * velocity through physics. A load overwrites every value that ApplyProperties sets.
 */
#include "Game/Entities/CrusherComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"

#include <cmath>

namespace vek
{
	namespace
	{
		// A double, so the stroke is rounded to float only once, after the multiplication: 2 tiles
		// give 240.
		constexpr double TileSize = 120.0;
		// The quarter turn as a float, as the stomp direction is turned by it.
		constexpr float QuarterTurn = 1.5707963705062866f;
	}

	void CrusherComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		rigidCharacter = system.GetComponent<RigidCharacterComponent>(id);
		animation = system.GetComponent<AnimationComponent>(id);
	}

	void CrusherComponent::ApplyProperties(const PropertyMap& properties)
	{
		// Settled before the phase, which is a share of it: a TotalTime of 4 and a Phase of 0.25
		// start cycleTime at 1. The test below is for less than 0, so a given 0 stays.
		totalTime = properties.GetFloat("TotalTime", -1.0f);
		if (totalTime < 0.0f && definition)
			totalTime = definition->totalTime;
		// A proximity crusher starts its cycle when triggered, never part way.
		if (definition == nullptr || !definition->proximity)
			cycleTime = static_cast<float>(
				static_cast<double>(totalTime) * static_cast<double>(properties.GetFloat("Phase", 0.0f)));
		strokeLength = static_cast<float>(static_cast<double>(properties.GetFloat("Tiles", 2.0f)) * TileSize);
		forceUpdate = properties.GetBool("ForceUpdate", false);
		stompSpeed = properties.GetFloat("OverrideStompSpeed", -1.0f);
		if (stompSpeed < 0.0f && definition)
			stompSpeed = definition->stompSpeed;
		retractSpeed = properties.GetFloat("OverrideRetractSpeed", -1.0f);
		if (retractSpeed < 0.0f && definition)
			retractSpeed = definition->retractSpeed;
	}

	void CrusherComponent::AddTouchedEntity(EntityId id)
	{
		if (physics == nullptr)
			return;
		// Compared with exact zero, so even the slightest movement counts as a stroke.
		const fpVector2& v = physics->motion.velocity;
		if (v.x == 0.0f && v.y == 0.0f)
			return;
		touchedEntities.Insert(EntityId(id));
	}

	fpVector2 CrusherComponent::GetStompDirection() const
	{
		if (owner == nullptr)
			return fpVector2{};
		const fpVector2 direction = owner->direction.Normalized();
		const float s = std::sin(QuarterTurn);
		const float c = static_cast<float>(std::cos(static_cast<double>(QuarterTurn)));
		const double x = direction.x;
		const double y = direction.y;
		// The float quarter turn is not exactly half of pi, so c is about -0.00000004 and (1, 0)
		// turns to nearly (0, 1); rounding clears the remainder. A coordinate below one half in
		// size drops to 0, while a diagonal's 0.707 grows to 1: (1, 1) gives (-1, 1).
		const float turnedX = static_cast<float>(x * c - y * s);
		const float turnedY = static_cast<float>(x * s + y * c);
		// Halves away from zero. The float sum inside equals the sum of the two
		// floats in double rounded to float: double holds more than twice a
		// float's digits, so the two roundings agree.
		return fpVector2{MathTools::Round(turnedX), MathTools::Round(turnedY)};
	}

	void CrusherComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw8(basePosition);
		out.WriteRaw8(faceOffset);
		out.WriteRaw4(cycleTime);
		out.WriteRaw4(strokeLength);
		out.WriteRaw4(stompSpeed);
		out.WriteRaw4(retractSpeed);
		out.WriteRaw4(proximityTimer);
		out.WriteRaw4(totalTime);
		out.WriteRaw4(holdStartTime);
		out.WriteRaw4(retractEndTime);
		out.WriteBool(targetNear);
		out.WriteBool(triggered);
		out.WriteBool(forceUpdate);
	}

	// Fields are known by position alone, so this order must match SaveData's. If the data ends
	// early, the fields already read keep their new values.
	void CrusherComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw8(basePosition);
		in.ReadRaw8(faceOffset);
		in.ReadRaw4(cycleTime);
		in.ReadRaw4(strokeLength);
		in.ReadRaw4(stompSpeed);
		in.ReadRaw4(retractSpeed);
		in.ReadRaw4(proximityTimer);
		in.ReadRaw4(totalTime);
		in.ReadRaw4(holdStartTime);
		in.ReadRaw4(retractEndTime);
		targetNear = in.ReadBool();
		triggered = in.ReadBool();
		forceUpdate = in.ReadBool();
	}
}
