#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/SharedByteArray.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	// The pieces of levels a level editor saved into one file, "Patchsets/" +
	// name + ".le": patches (one per Area), each with its layers, each layer with
	// its tile map and its entity placements. The level generator stitches levels
	// from them; everything here is read once and never changes afterwards.
	//
	// Sizes and offsets of tile maps are in tiles, positions and sizes of
	// entities in world units (120 to a tile).
	//
	// How Load fails: an unreadable or malformed file is the FATAL of
	// XmlDocument::LoadFile (it throws FatalError); a missing required element
	// throws std::runtime_error "Missing node: <path>/<name>". Either way nothing
	// of the file is kept. Every other fault in the data is a WARNING naming the
	// file, and the reading carries on.
	class Patchset
	{
	public:
		struct TileMapping
		{
			mapped_const_string_ref name;
			bool flipX = false;
			bool flipY = false;
		};

		// An entity made from an entity definition.
		struct CustomEntity
		{
			std::string name;
			uint32_t id = 0;
			fpVector2 position;  // with the layer's entity offset
			fpVector2 scale{1.0f, 1.0f};
			float depth = 0.0f;  // the depth of the layer that holds it
			float rotation = 0.0f;  // radians
			fpVector2 direction{1.0f, 0.0f};  // the facing from scale and rotation, a unit vector
			mapped_const_string_ref definition;
			PropertyMap properties;  // every value a string
		};

		enum ShapeKind : int32_t
		{
			ShapePoint = 0,
			ShapeRectangle = 1,
		};

		// A named point or rectangle.
		struct ShapeEntity
		{
			std::string name;
			uint32_t id = 0;
			int32_t kind = ShapePoint;
			fpVector2 position;
			fpVector2 size;  // (0, 0) for a point
		};

		// The ids that stand for the player and the buddy in a connection.
		static constexpr int32_t PlayerTargetId = -1;
		static constexpr int32_t BuddyTargetId = -2;

		struct ScriptConnection
		{
			std::string sourceContact;
			std::string targetContact;
			// The Id of an entity of the same patch, or PlayerTargetId or
			// BuddyTargetId when the Id is one of the patch's proxies.
			int32_t targetId = 0;
		};

		struct ScriptEntity
		{
			uint32_t id = 0;
			std::string name;
			mapped_const_string_ref definition;
			fpRect area;  // x and y with the layer's entity offset
			PropertyMap properties;
			std::vector<ScriptConnection> connections;
		};

		enum VisualKind : int32_t
		{
			VisualTexture = 0,
			VisualRigidCharacter = 1,
			VisualParticleEffect = 2,
		};

		// A plain record: copied bytewise.
		struct VisualEntity
		{
			int32_t kind = VisualTexture;
			// A running number of the layer's textures and rigid characters,
			// counting down; 0 for particle effects.
			int32_t id = 0;
			// Texture name, rigid-character file or particle-effect name.
			mapped_const_string_ref asset;
			fpVector2 position;
			fpVector2 scale{1.0f, 1.0f};
			fpVector2 pivot;  // textures only
			float rotation = 0.0f;
			Color32 color = Color32::White();
			mapped_const_string_ref animation;  // rigid characters only
			float timeScale = 1.0f;
		};

		struct AmbientSound
		{
			mapped_const_string_ref cue;
			fpVector2 position;
			float range = 0.0f;
			float volume = 1.0f;
		};

		struct Layer
		{
			std::string name;
			// The path of the tileset's file; empty for a layer without tiles.
			std::string tileset;
			bool isHiddenMask = false;
			float depth = 0.0f;
			// The layer's place among the layers of its depth, counted from the
			// first tile layer of that depth; 0 for layers outside the ordering.
			int32_t order = 0;
			iVector2 tileMapSize;
			iVector2 tileSize;
			iVector2 tileOffset;
			std::vector<TileMapping> mappings;
			std::vector<CustomEntity> customEntities;
			std::vector<ShapeEntity> shapeEntities;
			std::vector<ScriptEntity> scriptEntities;
			// tileMapSize.x × tileMapSize.y indices into mappings, row by row from
			// the top; null for a layer that is not a tile layer.
			SharedByteArray tiles;
			std::vector<VisualEntity> visualEntities;
			std::vector<AmbientSound> ambientSounds;
		};

		struct Patch
		{
			const Patchset* owner = nullptr;
			std::string name;
			std::vector<std::shared_ptr<Layer>> layers;  // in file order
			std::vector<uint32_t> playerProxyIds;
			std::vector<uint32_t> buddyProxyIds;
		};

		// The file at path (a bundle path), read whole. The result never changes;
		// its patches, layers and records keep their addresses while it lives.
		static std::shared_ptr<Patchset> Load(const std::string& path);

		// An id text: white space, an optional sign (a minus negates modulo
		// 2^32), digits and optional white space, nothing else. Any other text,
		// and a value above 32 bits, reads 0.
		static uint32_t ParseId(const char* text);

		// The path the file was read from; every warning names it.
		std::string path;
		std::string name;
		std::unordered_map<std::string, Patch> patches;
	};
}
