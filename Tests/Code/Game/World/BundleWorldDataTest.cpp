/*
 * Loads the shipped mine patchset and its tileset through the real file and asset handlers, then
 * walks patches, layers, mappings and cells to see that the two fit together. A few authored facts
 * are pinned at the end, and the log must stay free of problems throughout.
 */
#include "Common/Engine/AssetHandler.h"
#include "Game/World/PatchHandler.h"
#include "Game/World/Tileset.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;
		using ::testing::UnorderedElementsAre;

		// The patchset and tileset the game ships, read from the bundle the build
		// assembles, as the level generator reads them: every tile byte picks a
		// mapping of its layer, and every mapping names a tile of the layer's
		// tileset.
		TEST(BundleWorldData, MinePatchsetAndItsTilesetLoadCleanAndAgree)
		{
			// Made before the loading starts, so that a problem logged at any step reaches the
			// check at the end.
			test::LogCapture log;
			test::TempFolder save;
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save.String());
			AssetHandler handler;
			RegisterWorldAssetTypes(handler);
			// The handler's state is static: cleared here and again at the end, so this test and
			// others do not see each other's patchsets.
			PatchHandler::Clear();

			const std::shared_ptr<Patchset> mine = PatchHandler::LoadPatchset("mine");
			std::vector<std::string> names;
			for (const auto& [name, patch] : mine->patches)
				names.push_back(name);
			EXPECT_THAT(names, UnorderedElementsAre("entrance", "shaft"));

			for (const auto& [name, patch] : mine->patches)
			{
				SCOPED_TRACE(name);
				bool foreground = false;
				for (const auto& layer : patch.layers)
				{
					// A layer without a tileset has no tiles to check.
					if (layer->tileset.empty())
						continue;
					// The foreground is the layer at depth 0; each patch needs at least one.
					foreground = foreground || layer->depth == 0.0f;
					const auto tileset = handler.Get<Tileset>(InternStdString(layer->tileset));
					ASSERT_TRUE(tileset && tileset->IsLoaded());
					for (const Patchset::TileMapping& mapping : layer->mappings)
					{
						int32_t index = -1;
						EXPECT_TRUE(tileset->FindTile(mapping.name, index)) << mapping.name;
					}
					const std::size_t cells = std::size_t(layer->tileMapSize.x) * std::size_t(layer->tileMapSize.y);
					// With no cells the loop below would pass without looking at a tile.
					EXPECT_GT(cells, 0u);
					for (std::size_t i = 0; i < cells; ++i)
						EXPECT_LT(layer->tiles[i], layer->mappings.size()) << "cell " << i;
				}
				EXPECT_TRUE(foreground);
			}

			const auto entrance = mine->patches.at("entrance").layers.at(0);
			EXPECT_EQ(entrance->scriptEntities.at(0).connections.at(0).targetId, Patchset::PlayerTargetId);
			const auto tileset = handler.Get<Tileset>(InternString("Tiles/mine.xml"));
			int32_t sinkstone = 0;
			// Must hold before the next line, which uses the index found.
			ASSERT_TRUE(tileset->FindTile(InternString("sinkstone"), sinkstone));
			EXPECT_EQ(tileset->tiles[sinkstone].specialTile, SpecialTileSinkstone);
			EXPECT_EQ(tileset->decalEntities.size(), 1u);

			EXPECT_THAT(log.Problems(), IsEmpty());
			PatchHandler::Clear();
		}
	}
}
