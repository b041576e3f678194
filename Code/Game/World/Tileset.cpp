/*
 * Reads a tileset's XML into a tile list with lookup tables beside it and answers name lookups
 * from them. Load goes over the children of the Tiles element in three passes, fringes, decals and
 * then tiles, because a tile stores the index of a fringe already read. The tables refer to tiles
 * and fringes by position, so they are filled together and emptied together. Reload does that
 * emptying and runs Load again when the asset's own path is among the changed files.
 */
#include "Game/World/Tileset.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"
#include "Game/World/FringeSet.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vek
{
	namespace
	{
		// The value of an exact name; the empty text is 0 without a word, any
		// other text an ERROR "Invalid <kind>: <text>" and 0.
		template<class E>
		E ReadName(const std::string& text, const char* kind)
		{
			if (text.empty())
				return E(0);
			// The default-made E only selects the overload of GetEnumNameTable; its value is not
			// used.
			if (const int32_t* value = GetEnumNameTable(E()).FindValue(text.c_str()))
				return E(*value);
			VEK_LOG_ERROR("Invalid " << kind << ": " << text);
			return E(0);
		}

		// Pieces between ';' and '|', blanks and tabs cut from both ends, their
		// bits joined.
		uint8_t ReadFissure(const std::string& text)
		{
			uint32_t bits = 0;
			std::size_t start = 0;
			// The test is <= so that empty text and a trailing separator still give one last empty
			// piece, which reads as 0. "above; left" gives 4, then 2, joined to 6; an unknown
			// piece adds no bit and the others still count.
			while (start <= text.size())
			{
				const std::size_t end = std::min(text.find_first_of(";|", start), text.size());
				const std::string piece = TrimString(text.substr(start, end - start), " \t");
				bits |= uint32_t(ReadName<Fissure>(piece, "Fissure"));
				start = end + 1;
			}
			return static_cast<uint8_t>(bits);
		}

		// The family of a tile texture: its folder ("cave_a" of "cave_a/x.png")
		// cut before the first '_', so that the variants of one family's folders
		// count as one.
		std::string TextureFamily(const std::string& file)
		{
			const std::size_t slash = file.find_last_of("/\\");
			// A file without a folder has no family, and Load leaves it out of the comparison. A
			// folder without '_' is kept whole.
			if (slash == std::string::npos)
				return std::string();
			const std::string folder = file.substr(0, slash);
			return folder.substr(0, folder.find('_'));
		}

		std::size_t CountChildren(const pugi::xml_node& element, const char* name)
		{
			const auto children = element.children(name);
			return static_cast<std::size_t>(std::distance(children.begin(), children.end()));
		}
	}

	const EnumNameTable& GetEnumNameTable(Fissure)
	{
		static const EnumNameTable table{
			{FissureDisabled, "disabled"}, {FissureAbove, "above"}, {FissureBelow, "below"}, {FissureLeft, "left"},
			{FissureRight, "right"}};
		return table;
	}

	const EnumNameTable& GetEnumNameTable(SpecialTile)
	{
		static const EnumNameTable table{{SpecialTileNone, "none"}, {SpecialTileSinkstone, "sinkstone"},
			{SpecialTileSnake, "snake"}, {SpecialTileMaxNr, "max_nr"}};
		return table;
	}

	const EnumNameTable& GetEnumNameTable(TileDecal)
	{
		static const EnumNameTable table{{TileDecalNone, "none"}, {TileDecalFissure, "fissure"},
			{TileDecalSnake, "snake"}, {TileDecalMaxNr, "max_nr"}};
		return table;
	}

	Tileset::Tileset() : tileIndices(0.89f), decalEntities(1.0f, 11) {}

	Tileset::~Tileset() = default;

	bool Tileset::FindTile(mapped_const_string_ref name, int32_t& index) const
	{
		// index is written only on a hit, so a caller's value survives a miss.
		const auto found = tileIndices.find(name);
		if (found == tileIndices.end())
			return false;
		index = found->second;
		return true;
	}

	void Tileset::Load(AssetHandler& handler)
	{
		SetLoadState(StateLoading);
		const std::string path = GetName().ToStdString();

		XmlDocument document;
		document.LoadFile(path);
		const pugi::xml_node root = document.root;
		tileSize = Xml::GetChildVector2(root, "TileSize", tileSize);
		const pugi::xml_node list = root.child("Tiles");

		// Fringe elements may stand anywhere among the tiles, so they are all
		// read before the first tile that names one.
		std::unordered_map<std::string, int32_t> fringeIndices;
		fringes.reserve(CountChildren(list, "Fringe"));
		for (const pugi::xml_node& fringe : list.children("Fringe"))
		{
			const std::string name = Xml::GetRequiredAttributeText(fringe, "Name");
			const std::string file = Xml::GetRequiredAttributeText(fringe, "File");
			// The size before the push is the position the new set will take. When two fringes
			// share a name, the later one wins the name, but both stay in the list.
			fringeIndices[name] = int32_t(fringes.size());
			fringes.push_back(handler.Get<FringeSet>(InternStdString("Tiles/" + file)));
		}

		decalEntities.Reserve(uint32_t(CountChildren(list, "Decal")));
		for (const pugi::xml_node& decal : list.children("Decal"))
		{
			const std::string type = Xml::GetRequiredAttributeText(decal, "TileDecal");
			const std::string entity = Xml::GetRequiredAttributeText(decal, "Entity");
			const TileDecal kind = ReadName<TileDecal>(type, "TileDecal");
			// An unknown type has already been read as TileDecalNone, so it is reported twice: as
			// an error by ReadName and as a warning here.
			if (kind != TileDecalNone && !entity.empty())
				decalEntities[kind] = InternStdString(entity);
			else
				VEK_LOG_WARNING(
					"Invalid tile decal using entity \"" << entity << "\" and type \"" << type << "\"");
		}

		// One more than the Tile elements, for the default tile put in front of them.
		const std::size_t count = CountChildren(list, "Tile") + 1;
		tileIndices.Reserve(uint32_t(count));
		tiles.reserve(count);
		tiles.emplace_back();
		tileIndices[mapped_const_string_ref()] = 0;

		std::string family;
		bool familyWarned = false;
		for (const pugi::xml_node& element : list.children("Tile"))
		{
			TilesetTile& tile = tiles.emplace_back();
			tile.name = InternString(Xml::GetRequiredAttribute(element, "Name").value());
			const std::string file = Xml::GetAttributeText(element, "File", "");
			// Here and below, the tile's own initial value is passed along as the fallback, so the
			// defaults live in TilesetTile alone.
			tile.material = Xml::GetAttributeInterned(element, "Material", tile.material);
			tile.solid = Xml::GetAttributeBool(element, "Solid", tile.solid);
			tile.canEmbed = Xml::GetAttributeBool(element, "CanEmbed", tile.canEmbed);
			tile.singleHit = Xml::GetAttributeBool(element, "SingleHit", tile.singleHit);
			tile.regenTime = Xml::GetAttributeFloat(element, "RegenTime", tile.regenTime);
			tile.hardness = Xml::GetAttributeInt(element, "Hardness", tile.hardness);
			tile.health = Xml::GetAttributeInt(element, "Health", tile.health);
			tile.sinkDps = Xml::GetAttributeFloat(element, "SinkDPS", tile.sinkDps);
			// The tile is already in the list, so its position is the size less one: the first
			// Tile element makes the size 2 and gets index 1.
			tile.index = int32_t(tiles.size()) - 1;
			tile.fissure = ReadFissure(Xml::GetAttributeText(element, "Fissure", ""));
			tile.specialTile = ReadName<SpecialTile>(Xml::GetAttributeText(element, "SpecialTile", ""), "SpecialTile");

			const std::string fringe = Xml::GetAttributeText(element, "Fringe", "");
			if (!fringe.empty())
			{
				const auto found = fringeIndices.find(fringe);
				if (found != fringeIndices.end())
					tile.fringe = found->second;
				else
					VEK_LOG_WARNING("Tile " << tile.name << " specified missing fringe " << fringe << " in tileset "
											<< path);
			}

			// A tileset draws from one family of textures; one mix is reported
			// per load, the first one met.
			if (!file.empty() && !familyWarned)
			{
				const std::string tileFamily = TextureFamily(file);
				if (!tileFamily.empty())
				{
					// The first family met is the measure for the rest: after "cave_a/1.png",
					// "cave_b/2.png" passes as "cave", while "ice/3.png" warns.
					if (family.empty())
						family = tileFamily;
					else if (tileFamily != family)
					{
						VEK_LOG_WARNING("Tileset '" << path << "' uses textures from different factions, '" << family
													<< "' and '" << tileFamily << "'.");
						familyWarned = true;
					}
				}
			}

			if (!file.empty())
				tile.file = "Tiles/" + file;

			// Must be tested before the assignment below, which would make every name look like a
			// duplicate. The earlier tile stays in the list, reachable by index but no longer by
			// name.
			if (tileIndices.contains(tile.name))
				VEK_LOG_WARNING("Tileset \"" << path << "\" has a duplicate tile \"" << tile.name << "\".");
			tileIndices[tile.name] = tile.index;
		}

		SetLoadState(StateLoaded);
	}

	void Tileset::Reload(AssetHandler& handler, const ChangedFileSet& changes)
	{
		const std::string_view name = GetName().c_str();
		const bool changed = std::any_of(changes.paths.begin(), changes.paths.end(),
			[&](const const_string_range& path) { return path.ToStringView() == name; });
		if (!changed)
			return;
		// Load appends to the containers, so old entries have to go first; otherwise the default
		// tile would no longer be at index 0. If Load throws, the former contents are already
		// gone.
		SetLoadState(StateReset);
		tileSize = fpVector2();
		tileIndices.clear();
		tiles.clear();
		fringes.clear();
		decalEntities.clear();
		Load(handler);
	}
}
