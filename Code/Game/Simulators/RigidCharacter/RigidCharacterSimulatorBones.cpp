/*
 * Answers where a character's bones and locators stand, and changes how it looks: bone overrides,
 * hidden parts and replaced part textures. The methods work on the component's character; without
 * one the lookups log an error and return the identity, while the changing methods do nothing.
 * ApplyUpgradeVisuals gathers names from several sources and ends in SetHiddenParts, which
 * replaces the whole forcedHidden list. Of two calls to either method, the later one therefore
 * decides what is hidden.
 */
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/State/Persistent.h"

#include <string>

namespace vek
{
	fpMatrix34 RigidCharacterSimulator::GetBoneTransform(EntityId entity, mapped_const_string_ref bone) const
	{
		const auto* component = world.levelState.entitySystem.GetComponent<RigidCharacterComponent>(entity);
		if (component == nullptr)
		{
			VEK_LOG_ERROR("Entity=" << entity << " does not have a rigid character component");
			return fpMatrix34::Identity();
		}
		return GetBoneTransform(*component, bone);
	}

	fpMatrix34 RigidCharacterSimulator::GetBoneTransform(
		const RigidCharacterComponent& component, mapped_const_string_ref bone) const
	{
		// A component whose character did not load has no bones either.
		fpMatrix34 transform;
		if (!component.character || !component.character->GetBoneTransform(bone.c_str(), transform))
		{
			VEK_LOG_ERROR("Entity=" << component.GetEntityId() << " missing bone named " << bone.c_str());
			// Returned in place of the local transform, whose content means nothing after a failed
			// lookup.
			return fpMatrix34::Identity();
		}
		return transform;
	}

	fpMatrix34 RigidCharacterSimulator::GetLocatorTransform(EntityId entity, mapped_const_string_ref locator) const
	{
		const auto* component = world.levelState.entitySystem.GetComponent<RigidCharacterComponent>(entity);
		if (component && component->character && component->character->GetDefinition())
		{
			const RigidCharacter& character = *component->character;
			const PooledVector<fpMatrix34>& bones = character.GetBoneMatrices();
			for (const RigidCharacterDefinition::Locator& candidate : character.GetDefinition()->locators)
			{
				if (candidate.name != locator)
					continue;
				const RigidCharacterDefinition::Matrix& m = candidate.matrix;
				// A bone index beyond the matrices falls back to the identity, which leaves the
				// locator's own transform as the result.
				const fpMatrix34 bone = candidate.bone < bones.size() ? bones[candidate.bone] : fpMatrix34::Identity();
				// The locator's own transform first, then its bone's.
				return bone * fpMatrix34::From2D(m[0], m[1], m[2], m[3], m[4], m[5]);
			}
		}
		VEK_LOG_ERROR("Entity=" << entity << " missing locator named " << locator.c_str());
		return fpMatrix34::Identity();
	}

	void RigidCharacterSimulator::SetAnimationEventCallback(
		RigidCharacterComponent& target, CharacterAnimation::LabelCallback callback)
	{
		if (target.character && target.character->animation)
			target.character->animation->frameLabelCallback = std::move(callback);
	}

	void RigidCharacterSimulator::SetHiddenParts(
		RigidCharacterComponent& target, const std::vector<mapped_const_string_ref>& names)
	{
		if (!target.character)
			return;
		RigidCharacter& character = *target.character;
		// Cleared before the names are looked up, so an empty list, or one of unknown names only,
		// ends with nothing forced hidden.
		character.forcedHidden.clear();
		const RigidCharacterDefinition* definition = character.GetDefinition().get();
		for (const mapped_const_string_ref& name : names)
		{
			if (definition)
			{
				// Parts are tried first: a name that is both a part and a locator hides the part.
				if (const auto part = RigidCharacterDefinition::Find(definition->partNames, name))
				{
					character.forcedHidden.push_back(*part);
					continue;
				}
				if (const auto locator = RigidCharacterDefinition::Find(definition->locatorNames, name))
				{
					// Parts and locators share one index range, with the locators after the parts:
					// in a character of 20 parts, locator 3 is stored as 23.
					character.forcedHidden.push_back(static_cast<uint32_t>(definition->parts.size()) + *locator);
					continue;
				}
			}
			// A character without a definition ends here for every name.
			VEK_LOG_WARNING("Failed to find hidden part or locator: " << name.c_str());
		}
	}

	void RigidCharacterSimulator::ClearHiddenParts(RigidCharacterComponent& target)
	{
		if (target.character)
			target.character->forcedHidden.clear();
	}

	void RigidCharacterSimulator::ApplyUpgradeVisuals(RigidCharacterComponent& target,
		const std::optional<std::vector<mapped_const_string_ref>>& extra, bool addConstantsList)
	{
		if (!target.character)
			return;
		RigidCharacter& character = *target.character;
		std::vector<mapped_const_string_ref> names;
		if (extra)
			names = *extra;
		if (addConstantsList)
		{
			static const Constants defaults;
			const Constants& constants = Constants::Current ? *Constants::Current : defaults;
			names.insert(names.end(), constants.hookshotBodyParts.begin(), constants.hookshotBodyParts.end());
		}

		// Starts from the character's own textures, so that a replacement from an earlier call
		// does not outlive the tier that set it.
		character.ClearPartTextures();
		// Replacement textures lie beside the character file: its folder is
		// everything up to the last separator of either kind.
		std::string folder;
		if (const auto& definition = character.GetDefinition())
		{
			const std::string file = definition->GetName().ToStdString();
			// The separator is kept: "chars/hero/body.xml" gives "chars/hero/". A name without one
			// leaves the folder empty.
			const std::size_t cut = file.find_last_of("/\\");
			if (cut != std::string::npos)
				folder = file.substr(0, cut + 1);
		}
		// Null without an asset cache, or when its texture cache is of another type. The
		// replacements are then skipped, but the hidden parts are still gathered.
		TextureHandler* textures = world.assetHandler
			? dynamic_cast<TextureHandler*>(world.assetHandler->GetTextureCache())
			: nullptr;
		// Without persistent state every upgrade counts as not owned and adds its tier-zero list.
		const PlayerUpgrades* owned = world.persistent ? &world.persistent->upgrades : nullptr;
		for (const UpgradeDefinition& upgrade : DefinitionTable<UpgradeDefinition>::Instance())
		{
			if (owned && owned->HasUpgrade(upgrade.name))
			{
				const UpgradeDefinition::Tier& tier = owned->GetTierValues(upgrade.name);
				for (const UpgradeDefinition::BodyPartReplacement& replacement : tier.bodyPartReplacements)
				{
					// Leaves only the loop over replacements; the tier's disabled parts are still
					// added after it.
					if (textures == nullptr)
						break;
					const Texture texture = textures->GetTexture(JoinPath(folder, replacement.texture));
					// A texture without a physical one behind it is not set, so the part keeps
					// what it had.
					if (texture.physical)
						character.SetPartTexture(replacement.part.c_str(), texture);
				}
				names.insert(names.end(), tier.disableBodyParts.begin(), tier.disableBodyParts.end());
			}
			else
				names.insert(names.end(), upgrade.disableBodyPartTierZero.begin(), upgrade.disableBodyPartTierZero.end());
		}
		// One call with all the names, since each call clears the list: calling it per upgrade
		// would keep only the last upgrade's parts.
		SetHiddenParts(target, names);
	}
}

namespace vek
{
	void RigidCharacterSimulator::SetBoneOverride(
		RigidCharacterComponent& target, mapped_const_string_ref bone, const float (&transform)[12])
	{
		if (!target.character)
			return;
		// The linear part comes row by row; the matrix keeps the images of
		// the axes, its columns.
		fpMatrix34 matrix;
		// A quarter turn with the rows (0, -1, 0), (1, 0, 0), (0, 0, 1) gives x = (0, 1, 0) and y
		// = (-1, 0, 0). Elements 9 to 11 become the translation.
		for (int32_t i = 0; i < 3; ++i)
		{
			matrix.x[i] = transform[3 * i];
			matrix.y[i] = transform[3 * i + 1];
			matrix.z[i] = transform[3 * i + 2];
			matrix.t[i] = transform[9 + i];
		}
		target.character->SetBoneTransform(bone.c_str(), matrix);
	}

	void RigidCharacterSimulator::ClearBoneOverride(RigidCharacterComponent& target, mapped_const_string_ref bone)
	{
		if (target.character)
			target.character->ClearBoneTransform(bone.c_str());
	}
}
