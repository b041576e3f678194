#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Engine/Asset.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	class TextureHandler;

	// A structural fault of a rigid-character file; the text says which.
	class RigidCharacterDefinitionException : public std::runtime_error
	{
	public:
		using std::runtime_error::runtime_error;
	};

	// What all instances of one rigid character share: the bone tree, the
	// textured parts, the locators, the keyframed animations and the textures,
	// read from one chunked binary file (its asset name is its path below the
	// bundle root). Read-only once loaded.
	//
	// Structural faults throw RigidCharacterDefinitionException; a missing file
	// or a file whose fields run past its end, or whose indexes point outside
	// their lists, logs a WARNING and leaves the definition empty in
	// StateFailed. Whatever ends a load early leaves the definition empty.
	class RigidCharacterDefinition : public Asset
	{
	public:
		// a, b, c, d, tx, ty: a point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
		using Matrix = std::array<float, 6>;
		// One bit per part, then one per locator; a set bit hides it. From the
		// object pools: every character's player holds two.
		using BitSet = std::vector<bool, PoolAllocator<bool>>;

		struct Bone
		{
			uint32_t parent = 0;
			// Bit i for the bone's own index i and for every bone below it;
			// bones from index 64 on have no bit.
			uint64_t mask = 0;
			mapped_const_string_ref name;
		};

		struct Part
		{
			uint32_t bone = 0;
			uint32_t texture = 0;
			mapped_const_string_ref name;
			Matrix matrix{1, 0, 0, 1, 0, 0};
			int32_t shape = -1;
		};

		struct Locator
		{
			mapped_const_string_ref name;
			uint32_t bone = 0;
			Matrix matrix{1, 0, 0, 1, 0, 0};
			std::vector<std::pair<mapped_const_string_ref, mapped_const_string_ref>> properties;
		};

		struct Animation
		{
			mapped_const_string_ref name;
			float duration = 0.0f;
			uint32_t firstFrame = 0;
			uint32_t frameCount = 0;
		};

		struct Frame
		{
			uint32_t firstBoneKey = 0;
			uint32_t visibilitySet = 0;
			mapped_const_string_ref label;
		};

		struct FrameSprite
		{
			uint32_t texture = 0;
			float offsetX = 0.0f;
			float offsetY = 0.0f;
			float sizeX = 0.0f;
			float sizeY = 0.0f;
		};

		struct Shape
		{
			mapped_const_string_ref name;
			uint32_t value : 31 = 0;
			// Set while no part links to the shape.
			uint32_t unlinked : 1 = 1;
			std::vector<std::array<uint8_t, 8>> items;
		};

		using NameMap = HashMapRH<mapped_const_string_ref, uint32_t>;

		RigidCharacterDefinition();
		~RigidCharacterDefinition() override;

		// Reads the file named by the asset's name, loading its textures through
		// the cache's texture handler (empty textures without one).
		void Load(AssetHandler& handler) override;
		// Clears to StateReset and loads again when the asset's own file is
		// among the changes.
		void Reload(AssetHandler& handler, const ChangedFileSet& changes) override;

		// Reads a file's bytes as Load does, under the asset's name; textures
		// through the handler, or empty without one.
		void LoadFromBytes(const unsigned char* bytes, std::size_t size, TextureHandler* textures);

		// Empties every list and name map (the frame rate stays) and sets the
		// load state.
		void Clear(int32_t loadState);

		// The subtree mask of the bone; an unknown name logs WARNING
		// "Bone <bone> is missing in <name>" and gives 0.
		uint64_t GetBoneMask(const_string_range bone) const;

		// The index of a stored set of the same size and bits, or of the set
		// appended.
		uint32_t FindVisibilitySet(const BitSet& set);

		static std::optional<uint32_t> Find(const NameMap& names, mapped_const_string_ref name);

		float frameRate = 60.0f;
		std::vector<fpVector2> translations;
		std::vector<std::array<float, 4>> linearParts;
		// The lengths of each linear part's two columns, (a, b) and (c, d):
		// they never change, and every fading layer needs them for every bone
		// it blends.
		std::vector<std::array<float, 2>> linearLengths;
		// Bits 0-15 index the translations, bits 16-31 the linear parts.
		std::vector<uint32_t> boneKeys;
		std::vector<Frame> frames;
		// Empty, or one per frame.
		std::vector<FrameSprite> frameSprites;
		std::vector<BitSet> visibilitySets;
		std::vector<Part> parts;
		std::vector<Bone> bones;
		std::vector<Locator> locators;
		std::vector<Animation> animations;
		std::vector<Shape> shapes;
		std::vector<Texture> textures;
		NameMap partNames{0.9f, 0};
		NameMap boneNames{0.9f, 0};
		NameMap locatorNames{0.9f, 0};
		NameMap animationNames{0.9f, 0};
		NameMap shapeNames{0.9f, 0};

	private:
		void Parse(const unsigned char* bytes, std::size_t size, TextureHandler* textures);
	};

	// Registers the definition with the asset cache under "RigidCharacter".
	void RegisterRigidCharacterAssetType(AssetHandler& handler);

	// Splits the text at ',', ';' and '|', trims blanks and tabs from each piece
	// and ORs what the lookup gives for the pieces that are not empty.
	uint64_t OrTokenMasks(const_string_range text, const std::function<uint64_t(const_string_range)>& lookup);

	// Whether the bundle mounted through the file handler holds a rigid-
	// character file of that path that loads without a fault (textures are not
	// looked at). For checks of the bundle's data.
	bool IsLoadableRigidCharacter(const std::string& path);
}
