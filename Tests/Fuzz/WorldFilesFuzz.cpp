// libFuzzer entry point for the level world's XML readers: every input is read
// both as a patchset file and as a tileset file. A crash, an overread, a leak
// or a huge allocation is a find; a load that ends with its error is not.

#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"
#include "Game/World/Patchset.h"
#include "Game/World/Tileset.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace
{
	constexpr const char* PatchsetPath = "Patchsets/fuzz.le";
	constexpr const char* TilesetPath = "Tiles/fuzz.xml";

	// A bundle of the two files under the temporary folder, mounted once: the
	// directory knows both paths, so each input only rewrites their bytes.
	struct Bundle
	{
		Bundle()
		{
			// A log without sinks: rejected inputs log, and the fuzzer should not
			// spend its time writing that out.
			vek::LogHandler::SetInstance(new vek::LogHandler([] { return std::uint64_t(0); }, false));
			root = std::filesystem::temp_directory_path() / ("vek_world_fuzz_" + std::to_string(::getpid()));
			Write(PatchsetPath, "x");
			Write(TilesetPath, "x");
			vek::FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
			vek::RegisterWorldAssetTypes(assets);
		}
		~Bundle() { std::filesystem::remove_all(root); }

		void Write(const char* path, const std::string& bytes) const
		{
			const std::filesystem::path file = root / "Bundle" / path;
			std::filesystem::create_directories(file.parent_path());
			std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
		}

		std::filesystem::path root;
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
