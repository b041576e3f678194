#pragma once

#include "Common/Engine/Asset.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteSet.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <memory>
#include <string_view>

namespace vek
{
	class AssetHandler;

	// The cached asset that owns one folder's sprite set and makes sprites from
	// it by definition name; its asset name is the folder. Fetch it with
	// AssetHandler::Get<SpriteManager>. Loading may run on a worker thread;
	// sprites are made and used on the main thread.
	class SpriteManager : public Asset
	{
	public:
		// Reads the set of the folder the asset is named after, its textures
		// through the cache's texture handler (none when the cache has none).
		void Load(AssetHandler& handler) override;
		// Sprite sets are not reloaded when files change.
		void Reload(AssetHandler&, const ChangedFileSet&) override {}

		// A root sprite of the named definition at (0, 0), or at the position;
		// WARNING "Missing sprite: " and an empty pointer when the set has no
		// such definition. The manager must be owned by a std::shared_ptr (the
		// sprite holds it).
		boost::intrusive_ptr<Sprite> CreateSprite(std::string_view name);
		boost::intrusive_ptr<Sprite> CreateSpriteAt(std::string_view name, fpVector2 position);

		// Whether the named definition has the label ("bottom_screen" counts
		// when the set had it); false without the definition or any label.
		bool HasLabel(std::string_view definitionName, mapped_const_string_ref label) const;

		// Empty until loaded.
		const std::shared_ptr<SpriteSet>& GetSet() const { return set_; }

	private:
		std::shared_ptr<SpriteSet> set_;
	};

	// Registers the sprite sets with the cache under the type name "SpriteSet",
	// listed by the folders that hold a "spriteset.dat".
	void RegisterSpriteManagerAssetType(AssetHandler& handler);
}
