#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/GateComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class AnimationComponent;
	class PhysicsComponent;
	class PropertyMap;

	// A gate that opens and closes; it collides only while closed. The
	// interactable simulation switches it.
	//
	// Snapshot data, the same at every save kind: open as one bool byte. A
	// byte above 1 or no byte throws InputArchive::CorruptData.
	class GateComponent : public EntityComponent<GateComponent, GateComponentDefinition>
	{
	public:
		// The same entity's components, which the type depends on: the body
		// made solid or passable, and the animation told "activated".
		PhysicsComponent* physics = nullptr;
		AnimationComponent* animation = nullptr;

		bool open = false;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		// "Open"; without it the gate starts closed.
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
