/*
 * Builds particle effects by name from one definition table that the asset cache hands out. The
 * constructor fetches the table; both CreateEffect overloads then go through MakeEffect, which
 * looks the name up and pairs the definition with the table's texture set. A lookup that yields
 * nothing is logged and returned as null.
 */
#include "Common/Graphics/ParticleManager.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/Log.h"

namespace vek
{
	ParticleManager::ParticleManager(AssetHandler& assets, std::string setName)
		: assets_(assets), setName_(std::move(setName))
	{
		LoadDefinitions();
	}

	void ParticleManager::LoadDefinitions()
	{
		table_ = assets_.Get<ParticleDefinitionTable>(InternString(setName_.c_str()));
	}

	namespace
	{
		template<class Name>
		std::shared_ptr<ParticleEffect> MakeEffect(const std::shared_ptr<ParticleDefinitionTable>& table, const Name& name)
		{
			// A table that is null, empty or without a texture set counts as a missing name.
			if (table && !table->GetDefinitions().empty() && table->GetTextureSet())
			{
				if (const ParticleDefinition* definition = table->Find(name))
					return MakePooledShared<ParticleEffect>(*definition, *table->GetTextureSet(),
						MakePooledShared<ParticleCommon>());
			}
			return nullptr;
		}
	}

	std::shared_ptr<ParticleEffect> ParticleManager::CreateEffect(const std::string& name) const
	{
		std::shared_ptr<ParticleEffect> effect = MakeEffect(table_, name);
		if (!effect)
			VEK_LOG_WARNING("Missing particle effect: " << name);
		return effect;
	}

	std::shared_ptr<ParticleEffect> ParticleManager::CreateEffect(mapped_const_string_ref name) const
	{
		std::shared_ptr<ParticleEffect> effect = MakeEffect(table_, name);
		if (!effect)
			VEK_LOG_WARNING("Missing particle effect: " << name.c_str());
		return effect;
	}
}
