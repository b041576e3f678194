/*
 * Makes root sprites from a loaded sprite set by definition name and answers label queries on it.
 * Load must have stored the set first: until then every lookup acts as if the definition were
 * missing, so creating a sprite logs the warning and gives an empty pointer, and HasLabel gives
 * false.
 */
#include "Common/Graphics/SpriteManager.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/AssetListers.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"

namespace vek
{
	void SpriteManager::Load(AssetHandler& handler)
	{
		SetLoadState(StateLoading);
		const std::string folder = GetName().ToStdString();
		set_ = SpriteSet::Load(folder, dynamic_cast<TextureHandler*>(handler.GetTextureCache()));
		SetLoadState(StateLoaded);
	}

	boost::intrusive_ptr<Sprite> SpriteManager::CreateSprite(std::string_view name)
	{
		static const fpVector2 origin{0.0f, 0.0f};
		return CreateSpriteAt(name, origin);
	}

	boost::intrusive_ptr<Sprite> SpriteManager::CreateSpriteAt(std::string_view name, fpVector2 position)
	{
		const SpriteDefinition* definition = set_ ? set_->FindDefinition(name) : nullptr;
		if (definition == nullptr)
		{
			VEK_LOG_WARNING("Missing sprite: " << name);
			return {};
		}
		boost::intrusive_ptr<Sprite> sprite(new Sprite);
		sprite->InitRoot(*definition, std::static_pointer_cast<SpriteManager>(shared_from_this()));
		// A sprite that already stands at the position keeps the flag InitRoot left; a moved one
		// must have its world state recomputed, or it would still be drawn from the old position.
		if (position.x != sprite->position.x || position.y != sprite->position.y)
			sprite->dirty = true;
		sprite->position = position;
		return sprite;
	}

	bool SpriteManager::HasLabel(std::string_view definitionName, mapped_const_string_ref label) const
	{
		const SpriteDefinition* definition = set_ ? set_->FindDefinition(definitionName) : nullptr;
		if (definition == nullptr || definition->labelsByFrame.empty())
			return false;
		return definition->labelRanges.find(label) != definition->labelRanges.end();
	}

	void RegisterSpriteManagerAssetType(AssetHandler& handler)
	{
		handler.RegisterAssetType<SpriteManager>("SpriteSet", FilePatternParentFolderAssetLister("spriteset.dat"));
	}
}
