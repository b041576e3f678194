// libFuzzer entry point for the level world's XML readers: every input is read
// both as a patchset file and as a tileset file. A crash, an overread, a leak
// or a huge allocation is a find; a load that ends with its error is not.

#include "Common/Engine/AssetHandler.h"
#include "Fuzz/FuzzBundle.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"
#include "Game/World/Patchset.h"
#include "Game/World/Tileset.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
	constexpr const char* PatchsetPath = "Patchsets/fuzz.le";
	constexpr const char* TilesetPath = "Tiles/fuzz.xml";

	// The two files, and the asset types the readers register.
	struct Bundle
	{
		Bundle() { vek::RegisterWorldAssetTypes(assets); }

		void Write(const char* path, const std::string& bytes) const { files.Write(path, bytes); }

		vek::fuzz::FuzzBundle files{"vek_world_fuzz", {PatchsetPath, TilesetPath}};
		vek::AssetHandler assets;
	};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	static Bundle bundle;
	const std::string bytes(reinterpret_cast<const char*>(data), size);
	bundle.Write(PatchsetPath, bytes);
	bundle.Write(TilesetPath, bytes);

	try
	{
		const std::shared_ptr<vek::Patchset> patchset = vek::Patchset::Load(PatchsetPath);
		for (const auto& [name, patch] : patchset->patches)
			for (const auto& layer : patch.layers)
				if (layer->tiles)
				{
					// The whole map, so that one smaller than its size shows as an overread.
					volatile unsigned sum = 0;
					const std::size_t cells = std::size_t(layer->tileMapSize.x) * std::size_t(layer->tileMapSize.y);
					for (std::size_t i = 0; i < cells; ++i)
						sum = sum + layer->tiles[static_cast<std::ptrdiff_t>(i)];
				}
	}
	catch (const std::runtime_error&)
	{
	}

	static const std::string tilesetPath = TilesetPath;
	static const vek::ChangedFileSet changed({vek::const_string_range(tilesetPath)});
	try
	{
		static const std::shared_ptr<vek::Tileset> tileset =
			bundle.assets.Get<vek::Tileset>(vek::InternString(TilesetPath));
		tileset->Reload(bundle.assets, changed);
	}
	catch (const std::runtime_error&)
	{
	}
	return 0;
}
