#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Engine/Asset.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class FringeSet;

	// The sides on which a tile shows a fissure, one bit each.
	enum Fissure : uint8_t
	{
		FissureDisabled = 0,
		FissureRight = 1,
		FissureLeft = 2,
		FissureAbove = 4,
		FissureBelow = 8,
	};

	enum SpecialTile : int32_t
	{
		SpecialTileNone = 0,
		SpecialTileSinkstone = 1,
		SpecialTileSnake = 2,
		SpecialTileMaxNr = 3,
	};

	// The kinds of decoration that stand on tiles as entities.
	enum TileDecal : int32_t
	{
		TileDecalNone = 0,
		TileDecalFissure = 1,
		TileDecalSnake = 2,
		TileDecalMaxNr = 3,
	};

	// The names data files give them ("above", "sinkstone", "fissure", ...),
	// compared exactly.
	const EnumNameTable& GetEnumNameTable(Fissure);
	const EnumNameTable& GetEnumNameTable(SpecialTile);
	const EnumNameTable& GetEnumNameTable(TileDecal);

	// One tile of a tileset, as its Tile element gives it.
	struct TilesetTile
	{
		mapped_const_string_ref name;
		// "Tiles/" + the File attribute; empty when there is none.
		std::string file;
		// The name of the tile's material definition.
		mapped_const_string_ref material;
		bool solid = false;
		bool canEmbed = true;  // resources may be embedded in it
		bool singleHit = false;
		float regenTime = 0.0f;
		SpecialTile specialTile = SpecialTileNone;
		// Its place in Tileset::tiles.
		int32_t index = 0;
		// Index into Tileset::fringes; -1 for none.
		int32_t fringe = -1;
		int32_t hardness = 0;
		int32_t health = 0;
		float sinkDps = 0.0f;
		// Fissure bits.
		uint8_t fissure = FissureDisabled;
	};

	// The properties of the tiles of a tile layer, an asset named by the path of
	// its XML file. Tile 0 is a default tile with the empty name; the file's tiles
	// follow in file order.
	//
	// How Load fails: an unreadable or malformed file is the FATAL of
	// XmlDocument::LoadFile (it throws FatalError); a missing required attribute
	// throws std::runtime_error "Missing attribute: <path>/@<name>" and leaves
	// the load state at StateLoading. Names that are no Fissure, SpecialTile or
	// TileDecal are ERRORs read as 0; invalid decals, missing fringes, mixed
	// texture families and duplicate tile names are WARNINGs; the reading carries
	// on in every such case.
	class Tileset : public Asset
	{
	public:
		Tileset();
		~Tileset() override;

		void Load(AssetHandler& handler) override;
		// Reads the file again when it is among the changed files.
		void Reload(AssetHandler& handler, const ChangedFileSet& changes) override;

		// The index of the tile of that name: a later tile of a name wins it.
		bool FindTile(mapped_const_string_ref name, int32_t& index) const;

		fpVector2 tileSize;
		HashMapRH<mapped_const_string_ref, int32_t> tileIndices;
		std::vector<TilesetTile> tiles;
		// One per Fringe element, in their order; an entry is null when the cache
		// could not make the set.
		std::vector<std::shared_ptr<FringeSet>> fringes;
		// The entity that stands for each kind of decal.
		HashMapRH<TileDecal, mapped_const_string_ref> decalEntities;
	};
}
