#pragma once

#include "Common/Graphics/RigidCharacter.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vek
{
	class ParticleEffect;
	class ParticleEffectDefinition;

	// The type tag of a HandledRigidCharacter; any other tag is a plain
	// character without effect slots.
	inline constexpr uint32_t HandledRigidCharacterTag = 0x6A58CFB5u;

	// A running effect and the definition it was made from; both null when
	// there is none.
	using LocatorEffect = std::pair<ParticleEffect*, const ParticleEffectDefinition*>;

	// A rigid character whose locators carry particle effects: one slot per
	// locator property whose key begins with "Particle". The effects are made
	// on demand by the RigidCharacterHandler that made the character, and
	// follow, turn, mirror and hide with their locators.
	class HandledRigidCharacter : public RigidCharacter
	{
	public:
		struct EffectSlot
		{
			// Null until first needed.
			std::shared_ptr<ParticleEffect> effect;
			// In the definition's locators.
			int32_t locator = 0;
			const ParticleEffectDefinition* definition = nullptr;
			// The effect is drawn into the null batch after its next update, so
			// that it has bounds.
			uint8_t primePending = 1;
			// The effect could not be made; the slot is never tried again.
			uint8_t failed = 0;
		};

		explicit HandledRigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition);
		~HandledRigidCharacter() override;

		// Builds the slots anew from the definition's locators, logging the
		// properties that are not effects and the effects that are unknown.
		// Each slot gets the particle of the same index, named after its
		// effect definition: the colour through which the owner of an effect
		// of "ManualColorHandling" sets it.
		void BindLocatorEffects();

		// Appends the character's effects, then its attachments' (hidden ones
		// too); stopped effects whose definition hides on disable are left
		// out. Plain characters add only their attachments'.
		static void CollectEffects(const RigidCharacter& character, std::vector<LocatorEffect>& list);

		// The character as a handled one, or null when its tag says otherwise.
		static HandledRigidCharacter* From(RigidCharacter& character);
		static const HandledRigidCharacter* From(const RigidCharacter& character);

		std::vector<EffectSlot> slots;
		// Some slot's definition is a light.
		bool hasLightEffects = false;
	};
}
