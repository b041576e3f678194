/*
 * Ties particle effects to a character's locators. BindLocatorEffects turns the locator properties
 * of the definition into slots that hold no effect yet, and CollectEffects gathers the effects the
 * slots have been given since, down through the attachments. From tells this class from a plain
 * RigidCharacter by the tag the constructor sets.
 */
#include "Game/Medializers/HandledRigidCharacter.h"

#include "Common/Graphics/ParticleEffect.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ParticleEffectDefinition.h"

#include <cstring>

namespace vek
{
	HandledRigidCharacter::HandledRigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition)
		: RigidCharacter(std::move(definition))
	{
		typeTag = HandledRigidCharacterTag;
	}

	HandledRigidCharacter::~HandledRigidCharacter() = default;

	HandledRigidCharacter* HandledRigidCharacter::From(RigidCharacter& character)
	{
		// The tag stands in for a runtime type check, so no unrelated class may carry it, or the
		// cast would be invalid.
		return character.typeTag == HandledRigidCharacterTag ? static_cast<HandledRigidCharacter*>(&character) : nullptr;
	}

	const HandledRigidCharacter* HandledRigidCharacter::From(const RigidCharacter& character)
	{
		return character.typeTag == HandledRigidCharacterTag ? static_cast<const HandledRigidCharacter*>(&character)
															 : nullptr;
	}

	void HandledRigidCharacter::BindLocatorEffects()
	{
		slots.clear();
		particles.clear();
		hasLightEffects = false;
		const std::shared_ptr<const RigidCharacterDefinition>& definition = GetDefinition();
		if (!definition)
			return;
		const auto& table = DefinitionTable<ParticleEffectDefinition>::Instance();
		const char* file = definition->GetName().c_str();
		static constexpr const char Prefix[] = "Particle";
		for (std::size_t i = 0; i < definition->locators.size(); ++i)
		{
			const RigidCharacterDefinition::Locator& locator = definition->locators[i];
			for (const auto& [key, value] : locator.properties)
			{
				// Only the first eight characters count, so Particle and Particle2 both pass,
				// while particle in lower case is reported and skipped.
				if (std::strncmp(key.c_str(), Prefix, sizeof(Prefix) - 1) != 0)
				{
					VEK_LOG_WARNING("Unknown property '" << key.c_str() << "' in locator '" << locator.name.c_str()
														 << "' in character '" << file << "'.");
					continue;
				}
				const ParticleEffectDefinition* effect = table.Find(value);
				if (effect == nullptr)
				{
					VEK_LOG_WARNING("Missing effect '" << value.c_str() << "' in locator '" << locator.name.c_str()
													   << "' in character '" << file << "'.");
					continue;
				}
				// slots and particles grow together, so one index serves both; a skipped property
				// adds to neither.
				slots.push_back({nullptr, static_cast<int32_t>(i), effect, 1, 0});
				particles.push_back({value.c_str(), Color4{1.0f, 1.0f, 1.0f, 1.0f}});
				hasLightEffects = hasLightEffects || effect->isLight;
			}
		}
	}

	// Appends without clearing. The list gets plain pointers from the slots, so they must not be
	// bound again while it is in use.
	void HandledRigidCharacter::CollectEffects(const RigidCharacter& character, std::vector<LocatorEffect>& list)
	{
		if (const HandledRigidCharacter* handled = From(character))
		{
			list.reserve(list.size() + handled->slots.size());
			for (const EffectSlot& slot : handled->slots)
				if (slot.effect && !(slot.definition->hideOnDisable && slot.effect->GetState().stopped))
					list.emplace_back(slot.effect.get(), slot.definition);
		}
		// The walk also goes below characters that are not of this class; it ends only if the
		// attachments form no cycle.
		for (const Attachment& attachment : character.attachments)
			if (attachment.child)
				CollectEffects(*attachment.child, list);
	}
}
