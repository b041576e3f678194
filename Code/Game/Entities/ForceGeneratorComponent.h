#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/ForceGeneratorComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class PropertyMap;

	// A field that pushes the bodies lying in a band attached to the entity:
	// it starts at the entity's position, reaches falloffEnd along the field's
	// direction (the definition's "FixedDirection", or the entity's direction
	// when that is (0, 0)) and is width across; a double-sided field reaches
	// as far backwards. The physics simulator asks every switched-on generator
	// for its bounds and adds the force at each body to its velocity; the
	// interactable simulator switches it, the sandstorm simulator sets its
	// strength.
	//
	// Snapshot data, 18 bytes at every save kind: on and announceOffPending as
	// bool bytes, then strength, falloffStart, falloffEnd and width as raw
	// 4-byte floats. A bool byte other than 0 and 1 or short data throws
	// InputArchive::CorruptData.
	class ForceGeneratorComponent : public EntityComponent<ForceGeneratorComponent, ForceGeneratorComponentDefinition>
	{
	public:
		bool on = true;
		// The physics simulator has yet to tell the presentation that the
		// generator is off; it does so once, the first time it meets it off,
		// so that one placed switched off shows so from the start.
		bool announceOffPending = true;
		// Factor on the whole force.
		float strength = 1.0f;
		// World units along the direction: where the falloff begins, and the
		// reach of the field (the start plus the falloff length). Only a level
		// placement or a load sets them, so a generator made at run time has
		// no reach and pushes nothing.
		float falloffStart = 0.0f;
		float falloffEnd = 0.0f;
		// World units, the full width across the direction.
		float width = 0.0f;

		// The force at a world point, (0, 0) outside the field. A field
		// without reach logs WARNING "Force generator has zero length and will
		// affect nothing" on every call.
		fpVector2 GetForce(const fpVector2& point) const;
		// The box holding the field out to length along the direction, and as
		// far backwards when the field is double-sided.
		fpRect GetBounds(float length) const;
		// The unit direction of the field; (0, 0) when neither the definition
		// nor the entity gives one, and then the field pushes nothing.
		fpVector2 GetDirection() const;

		// "FalloffStartDistance", "FalloffEndDistance" (a length added to the
		// start) and "Width" in tiles, each defaulting to the definition's,
		// and "StartOn".
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
