#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/DeathCharacterComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class AnimationComponent;

	// A short-lived death figure: the death-character simulation switches its
	// definition's animation input on shortly after it is added and removes
	// the entity once the animation has played out. It keeps the stage of
	// that sequence and the time left in it.
	//
	// Snapshot data: the timer as 4 raw bytes, then the stage as a signed
	// varint. A stage outside 0 to 3 throws InputArchive::CorruptData
	// "Invalid enum value." after it was stored; data ending early throws too.
	class DeathCharacterComponent : public EntityComponent<DeathCharacterComponent, DeathCharacterComponentDefinition>
	{
	public:
		static constexpr int32_t StageCount = 4;

		// The same entity's animation component, which the type depends on.
		AnimationComponent* animation = nullptr;
		// Seconds left in the current stage.
		float stageTimer = 0.0f;
		// 0 to 3, as the death-character simulation runs them.
		int32_t deathStage = 0;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
