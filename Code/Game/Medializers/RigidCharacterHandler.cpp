/*
 * Creates rigid characters whose locators carry particle effects, and keeps those effects in step
 * with the animation. Effects are made on first need by EnsureEffect, which UpdateEffects and
 * FindLocatorEffect both go through, while ComputeBounds only reads those that exist.
 * UpdateEffects and ComputeBounds walk down the tree of attachments and pass hiding on to the
 * children. The particle manager is shared by all characters of one handler.
 */
#include "Game/Medializers/RigidCharacterHandler.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/NullTextureBatches.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ParticleEffectDefinition.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// This mask bit stands for a character's own parts; the remaining bits select attachments.
		constexpr uint32_t TopBit = RigidCharacter::OwnParts;

		void Widen(ParticleEffect::Bounds& box, float minX, float minY, float maxX, float maxY)
		{
			box.minX = std::min(box.minX, minX);
			box.minY = std::min(box.minY, minY);
			box.maxX = std::max(box.maxX, maxX);
			box.maxY = std::max(box.maxY, maxY);
		}

		// The visibility bits list the parts first and the locators after them, so with 10 parts
		// locator 2 is bit 12. A set bit means hidden; without an animation, or past the end of
		// the bits, the locator counts as shown.
		bool IsLocatorHidden(const RigidCharacter& character, int32_t locator)
		{
			if (!character.animation)
				return false;
			const std::size_t index = character.GetDefinition()->parts.size() + static_cast<std::size_t>(locator);
			const RigidCharacterDefinition::BitSet& bits =
				static_cast<const CharacterAnimation&>(*character.animation).GetVisibility();
			return index < bits.size() && bits[index];
		}
	}

	RigidCharacterHandler::RigidCharacterHandler(AssetHandler& assets)
		: assets_(assets), particles_(std::make_shared<ParticleManager>(assets, ParticleManager::DefaultSetName))
	{
	}

	// Returns null when the definition cannot be had or is not loaded, so callers must check.
	// Binding prepares the slots; the effects themselves come later.
	std::shared_ptr<HandledRigidCharacter> RigidCharacterHandler::CreateCharacter(mapped_const_string_ref file)
	{
		std::shared_ptr<RigidCharacterDefinition> definition = assets_.Get<RigidCharacterDefinition>(file);
		if (!definition || !definition->IsLoaded())
			return nullptr;
		auto character = MakePooledShared<HandledRigidCharacter>(std::move(definition));
		character->BindLocatorEffects();
		return character;
	}

	// A failed creation is remembered in the slot, so it is neither retried nor logged again on
	// later updates.
	bool RigidCharacterHandler::EnsureEffect(const RigidCharacter& character, HandledRigidCharacter::EffectSlot& slot)
	{
		if (!slot.effect && !slot.failed)
		{
			const mapped_const_string_ref& name = slot.definition->GetParticleEffect();
			slot.effect = particles_->CreateEffect(name.ToStdString());
			if (slot.effect)
				slot.effect->SetFlipRotation(!slot.definition->ignoreRotation);
			else
			{
				const std::shared_ptr<const RigidCharacterDefinition>& definition = character.GetDefinition();
				VEK_LOG_WARNING("Missing particle effect " << name.c_str() << " (for "
														   << (definition ? definition->GetName().c_str() : "") << ")");
				slot.failed = 1;
			}
		}
		return slot.effect != nullptr;
	}

	// Call once per step with the root character; attached children are updated from here with the
	// same offset and dt.
	void RigidCharacterHandler::UpdateEffects(
		RigidCharacter& character, const fpVector2& offset, float dt, bool parentHidden)
	{
		if (HandledRigidCharacter* handled = HandledRigidCharacter::From(character))
		{
			const RigidCharacterDefinition& definition = *handled->GetDefinition();
			for (std::size_t index = 0; index < handled->slots.size(); ++index)
			{
				HandledRigidCharacter::EffectSlot& slot = handled->slots[index];
				const RigidCharacterDefinition::Locator& locator = definition.locators[slot.locator];
				const bool hidden = parentHidden || IsLocatorHidden(character, slot.locator);
				// A hidden locator does not cause an effect to be created, but one that already
				// exists goes on to be updated.
				if (!slot.effect && (hidden || !EnsureEffect(character, slot)))
					continue;
				ParticleEffect& effect = *slot.effect;
				const ParticleEffectDefinition& effectDefinition = *slot.definition;
				if (hidden)
				{
					// The live particles run out while the locator is hidden.
					if (!effect.GetState().stopped)
						effect.SetEmittersStopped(true);
				}
				else
				{
					if (effect.GetState().stopped)
					{
						// An effect shown again before it has run out simply resumes emitting
						// among its live particles, unless its definition forces a restart.
						if (effect.IsFinished() || effectDefinition.forceRestart)
						{
							effect.Clear();
							effect.Restart();
						}
						effect.SetEmittersStopped(false);
						slot.primePending = 1;
					}
					if (!effectDefinition.manualColorHandling)
						effect.SetTint(character.colour.ToPremultipliedColor32());
					else if (index < handled->particles.size())
						effect.SetTint(handled->particles[index].colour.ToPremultipliedColor32());
					const RigidCharacterDefinition::Matrix& local = locator.matrix;
					const PooledVector<fpMatrix34>& bones = character.GetBoneMatrices();
					// A bone index outside the pose falls back to identity, leaving the locator's
					// own matrix to place the effect.
					const fpMatrix34 bone = locator.bone < bones.size() ? bones[locator.bone] : fpMatrix34::Identity();
					// The locator's own transform first, then its bone's.
					const fpMatrix34 m =
						bone * fpMatrix34::From2D(local[0], local[1], local[2], local[3], local[4], local[5]);
					effect.SetPosition({m.t[0], m.t[1]});
					effect.SetDepth(m.t[2]);
					effect.SetOrigin(offset.x, offset.y);
					// The angle is that of the transformed x axis: an axis of (0, 1) gives a
					// quarter turn.
					if (!effectDefinition.ignoreRotation)
						effect.SetRotation(std::atan2(m.x[1], m.x[0]));
					// A negative determinant means the transform reflects: axes (-1, 0) and (0, 1)
					// give -1, so the effect is mirrored.
					if (!effectDefinition.dontMirror)
						effect.SetMirrored(m.x[0] * m.y[1] - m.x[1] * m.y[0] < 0.0f);
				}
				effect.Update(dt);
				// The flag is set when emitters start again and cleared here, so the extra draw
				// into the null batch follows the first update after each such start.
				if (slot.primePending)
				{
					slot.primePending = 0;
					effect.Draw(GetParticleNullBatch());
				}
			}
		}
		// This lies outside the test above, so children are reached even when the parent has no
		// effect slots.
		for (RigidCharacter::Attachment& attachment : character.attachments)
			if (attachment.child)
				UpdateEffects(*attachment.child, offset, dt, parentHidden || attachment.hidden);
	}

	// Hiding leaves out only the drawn parts. Effects count whatever the mask or hidden state,
	// since their live particles may still be running out.
	ParticleEffect::Bounds RigidCharacterHandler::ComputeBounds(
		const RigidCharacter& character, uint32_t mask, bool hidden) const
	{
		ParticleEffect::Bounds box;
		if (!hidden && (mask & TopBit))
		{
			// The character reports a box of no size at its position when
			// nothing of it is drawn; that adds nothing.
			const fpRect own = character.GetBounds(TopBit);
			if (own.width > 0.0f || own.height > 0.0f)
				Widen(box, own.x, own.y, own.x + own.width, own.y + own.height);
		}
		if (const HandledRigidCharacter* handled = HandledRigidCharacter::From(character))
			for (const HandledRigidCharacter::EffectSlot& slot : handled->slots)
				if (slot.effect && !slot.effect->GetBounds().IsEmpty())
				{
					const ParticleEffect::Bounds& b = slot.effect->GetBounds();
					Widen(box, b.minX, b.minY, b.maxX, b.maxY);
				}
		if (mask & ~TopBit)
			for (const RigidCharacter::Attachment& attachment : character.attachments)
				if (attachment.child && (attachment.flagMask & mask) != 0)
				{
					// Adding TopBit makes a selected child count its own parts even when the
					// caller's mask left out those of the parent.
					const ParticleEffect::Bounds b =
						ComputeBounds(*attachment.child, mask | TopBit, hidden || attachment.hidden);
					if (!b.IsEmpty())
						Widen(box, b.minX, b.minY, b.maxX, b.maxY);
				}
		return box;
	}

	// Searches this character only, not its attachments. The returned effect still belongs to its
	// slot, so the pointer must not outlive it.
	LocatorEffect RigidCharacterHandler::FindLocatorEffect(RigidCharacter& character, std::string_view locator)
	{
		HandledRigidCharacter* handled = HandledRigidCharacter::From(character);
		if (handled == nullptr)
			return {nullptr, nullptr};
		const RigidCharacterDefinition& definition = *handled->GetDefinition();
		for (HandledRigidCharacter::EffectSlot& slot : handled->slots)
		{
			// This runs before the names are compared, so slots ahead of the match get their
			// effects created too. A slot that failed is passed over, and a later one of the same
			// name can still be found.
			if (!EnsureEffect(character, slot))
				continue;
			if (std::string_view(definition.locators[slot.locator].name.c_str()) == locator)
				return {slot.effect.get(), slot.definition};
		}
		return {nullptr, nullptr};
	}
}
