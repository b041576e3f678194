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

	std::shared_ptr<ParticleEffect> ParticleManager::CreateEffect(const std::string& name) const
	{
		if (table_ && !table_->GetDefinitions().empty() && table_->GetTextureSet())
		{
			if (const ParticleDefinition* definition = table_->Find(name))
				return std::make_shared<ParticleEffect>(*definition, *table_->GetTextureSet(),
					std::make_shared<ParticleCommon>());
		}
		VEK_LOG_WARNING("Missing particle effect: " << name);
		return nullptr;
	}
}
