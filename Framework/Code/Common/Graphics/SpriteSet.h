#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vek
{
	struct SpriteDefinition;

	// The local state of an instance over a range of its parent's frames.
	struct SpriteKeyframe
	{
		// Inclusive range of parent frames.
		std::uint16_t firstFrame = 0;
		std::uint16_t lastFrame = 0;
		fpVector2 offset;             // added to the instance position
		fpVector2 scale{1.0f, 1.0f};  // multiplies the instance scale
		float rotation = 0.0f;        // radians, added to the instance rotation
		// Red, green, blue, alpha, each 0 to 255; the colour factor is value / 255.
		std::uint16_t color[4] = {255, 255, 255, 255};

		// The one default keyframe every root sprite shows.
		static const SpriteKeyframe& Default();

		// The blend of a and b at t: frames from a; offset and scale linear;
		// rotation the short way round unless the scales change sign between
		// them (then b's rotation); colour by integer weights out of 65535.
		static SpriteKeyframe Lerp(const SpriteKeyframe& a, const SpriteKeyframe& b, float t);
	};

	// One placement of a definition inside another definition's timeline; also
	// the set's root.
	struct SpriteInstance
	{
		// Also carries the widget properties the menu builder reads; kept as read.
		std::string name;
		std::string definitionName;
		std::uint32_t layerValue = 0;  // copied to each sprite; not read here
		fpVector2 position;
		float rotation = 0.0f;
		fpVector2 scale{1.0f, 1.0f};
		// The inclusive range of parent frames on which the instance exists.
		std::uint32_t firstFrame = 0;
		std::uint32_t lastFrame = 0;
		Color4 color{1.0f, 1.0f, 1.0f, 1.0f};  // a multiplier
		bool enabled = true;                  // kept, not read here
		// The instance's run in the set's keyframe array.
		const SpriteKeyframe* keyframes = nullptr;
		std::uint16_t keyframeCount = 0;
		// Resolved at initialisation; null when the file names no such
		// definition, or when showing it would make the definition contain
		// itself. Sprites skip such instances.
		const SpriteDefinition* definition = nullptr;
	};

	// A named, frame-dependent point list with a colour.
	struct SpriteShape
	{
		std::string name;
		std::uint8_t kind = 0;
		// The record whose range holds the owner's current frame gives the
		// shape's transform and colour on that frame.
		std::vector<SpriteKeyframe> keyframes;
		// Consecutive (x, y) pairs.
		std::vector<float> points;
	};

	// Inclusive frame numbers; (-1, -1) for "bottom_screen".
	struct SpriteLabelRange
	{
		std::int32_t start = 0;
		std::int32_t end = 0;
	};

	// The sound cue a playing sprite starts when it reaches the frame.
	struct SpriteFrameEvent
	{
		std::uint32_t frame = 0;
		mapped_const_string_ref name;
	};

	struct SpriteDefinition
	{
		std::uint32_t id = 0;  // kept, not read here
		std::string name;      // "_root" names the set's root definition
		// Key into the set's atlasTextures: the texture of every sprite that
		// shows this definition as a child.
		std::string imageName;
		// The local position of the image's top-left corner.
		fpVector2 imageOffset;
		// Ends the last label range; the timeline's length comes from the
		// instances.
		std::uint32_t frameCount = 0;
		// The number of sprites below the definition, all levels; -1 until the
		// set is initialised.
		std::int32_t descendantCount = -1;
		std::uint32_t extra1 = 0;  // the three kept, not read here
		std::uint32_t extra2 = 0;
		std::uint32_t extra3 = 0;
		// The definition's run in the set's instance array.
		SpriteInstance* instances = nullptr;
		std::uint32_t instanceCount = 0;
		std::vector<std::unique_ptr<SpriteShape>> shapes;
		std::map<std::uint32_t, mapped_const_string_ref> labelsByFrame;
		// In ascending frame order.
		std::vector<SpriteFrameEvent> frameEvents;
		HashMapRH<mapped_const_string_ref, SpriteLabelRange> labelRanges{1.0f, 0};
	};

	// The animation library of one art folder: the sprite definitions of its
	// "spriteset.dat" with their instances, keyframes, labels and shapes, and
	// the textures its "atlas.lst" names. Built by Load and read-only after;
	// sprites point into its records, so it lives while they do (each root
	// sprite holds the manager that holds the set).
	//
	// How "spriteset.dat" fails: a short or cut file is read silently as far as
	// it goes, the rest keeping its defaults. A file whose records outnumber the
	// totals of its header, or whose totals promise more than it holds, logs an
	// ERROR naming the file and keeps what was read up to there. A shape with
	// fewer than two point values is fatal (FatalError "Not enough SpriteShape
	// data"). Unresolved and self-containing instances log an ERROR and are
	// skipped by sprites.
	class SpriteSet
	{
	public:
		// The sizes of the file's records without their strings and runs: the
		// fewest bytes one can take, which caps what a header may reserve.
		static constexpr std::size_t DefinitionRecordMinimum = 38;
		static constexpr std::size_t InstanceRecordMinimum = 55;
		static constexpr std::size_t KeyframeRecordSize = 33;
		// Trees deeper or larger than this are cut at the definition that
		// exceeds them (ERROR): sprites are built, updated and drawn by
		// recursion, one array block per tree.
		static constexpr std::int32_t MaxTreeDepth = 256;
		static constexpr std::int64_t MaxDescendants = 1 << 20;

		SpriteSet() = default;
		SpriteSet(const SpriteSet&) = delete;
		SpriteSet& operator=(const SpriteSet&) = delete;

		// Reads folder + "/spriteset.dat" (required: fatal when missing with
		// packages mounted, else read as empty), the folder's "atlas.lst"
		// through the texture handler (none without one), and initialises.
		static std::shared_ptr<SpriteSet> Load(const std::string& folder, TextureHandler* textures);
		// Whether the folder holds "spriteset.dat".
		static bool Exists(const std::string& folder);

		// Reads the file's bytes into the definitions; path names the file in
		// messages. Then Initialize must run.
		void Parse(const std::uint8_t* data, std::size_t size, const std::string& path);
		// Makes the root, resolves every instance's definition and counts the
		// descendants.
		void Initialize();

		// The first definition of the name in file order, or null.
		const SpriteDefinition* FindDefinition(std::string_view name) const;

		const std::vector<SpriteDefinition>& GetDefinitions() const { return definitions_; }
		const std::vector<SpriteInstance>& GetInstances() const { return instances_; }
		const std::vector<SpriteKeyframe>& GetKeyframes() const { return keyframes_; }
		const SpriteInstance& GetRoot() const { return root_; }
		const TextureMap& GetAtlasTextures() const { return atlasTextures_; }
		std::uint32_t GetHeaderValue1() const { return headerValue1_; }
		std::uint32_t GetHeaderValue2() const { return headerValue2_; }
		std::uint32_t GetFrameRate() const { return frameRate_; }

	private:
		class Reader;

		void ReadDefinition(Reader& reader, SpriteDefinition& definition, std::vector<std::size_t>& instanceStarts,
			std::vector<std::size_t>& keyframeStarts);
		void CountDescendants();

		std::vector<SpriteDefinition> definitions_;
		std::vector<SpriteInstance> instances_;
		std::vector<SpriteKeyframe> keyframes_;
		SpriteInstance root_;
		TextureMap atlasTextures_;
		std::uint32_t headerValue1_ = 0;  // both kept, not read here
		std::uint32_t headerValue2_ = 0;
		std::uint32_t frameRate_ = 0;  // frames per second of every timeline
		// The header's totals, which bound the instance and keyframe records.
		std::uint32_t instanceTotal_ = 0;
		std::uint32_t keyframeTotal_ = 0;
		std::string path_;
		// Views of the definitions' names, the first of each name; filled once
		// the definitions stop moving.
		std::unordered_map<std::string_view, SpriteDefinition*> definitionsByName_;
	};
}
