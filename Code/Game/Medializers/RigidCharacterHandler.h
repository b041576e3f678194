#pragma once

#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Medializers/HandledRigidCharacter.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vek
{
	class AssetHandler;

	// Makes handled rigid characters from character files and runs the
	// effects on their locators with one particle manager of the set
	// "Effects/*.pe". The visualizer and the rigid-character simulator each
	// own one. Main thread only.
	class RigidCharacterHandler
	{
	public:
		// Loads the particle set at once.
		explicit RigidCharacterHandler(AssetHandler& assets);

		// Null, silently, when the file does not load (the asset cache reports).
		std::shared_ptr<HandledRigidCharacter> CreateCharacter(mapped_const_string_ref file);

		// Places, colours, hides and advances the locator effects of the
		// character and of everything attached below it; parentHidden hides
		// them all. offset is the effects' drawing offset.
		void UpdateEffects(RigidCharacter& character, const fpVector2& offset, float dt, bool parentHidden);

		// The character's own parts when the mask's top bit is set and it is
		// not hidden, its effects' boxes, and the attachments whose layer mask
		// shares a bit with the mask. The empty box when nothing is.
		ParticleEffect::Bounds ComputeBounds(const RigidCharacter& character, uint32_t mask, bool hidden) const;

		// The effect of the first slot on the named locator, making the effects
		// of the slots before it on the way; (null, null) on a plain character
		// or when there is none.
		LocatorEffect FindLocatorEffect(RigidCharacter& character, std::string_view locator);

		// Makes the slot's effect when it has none and has not failed; a
		// missing effect marks the slot failed after a WARNING. Whether the
		// slot has an effect.
		bool EnsureEffect(const RigidCharacter& character, HandledRigidCharacter::EffectSlot& slot);

		const std::shared_ptr<ParticleManager>& GetParticles() const { return particles_; }

	private:
		AssetHandler& assets_;
		std::shared_ptr<ParticleManager> particles_;
	};
}
