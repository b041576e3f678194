#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The readable description from which our writer makes a rigid-character file
// (".rig"), and the chunks it writes. Frames name a full pose per bone; the
// writer shares equal translations, linear parts, bone keys and visibility sets
// between frames. Tests edit the chunk list (reorder, repeat, drop, pad) or the
// bytes to make damaged files.
//
// The XML form, one element per record, numbers as attributes:
//
//     <Character FrameRate="30" Version="1">
//       <Texture Name="body.png"/>
//       <Bone Name="root" Parent="0"/>
//       <Part Name="body" Bone="0" Texture="0" Matrix="1 0 0 1 0 0"/>
//       <Locator Name="hand" Bone="2" Matrix="1 0 0 1 5 0">
//         <Property Key="kind" Value="tool"/>
//       </Locator>
//       <Shape Name="body" Value="1"/>
//       <Animation Name="idle">
//         <Frame Label="step" Hidden="3">   (Hidden: visibility indexes)
//           <Pose Matrix="1 0 0 1 0 0"/>    (one per bone, in bone order)
//         </Frame>
//       </Animation>
//     </Character>
namespace vek::RigidCharacterDescription
{
	// a, b, c, d, tx, ty: the columns (a, b) and (c, d) and the translation.
	using Matrix = std::array<float, 6>;

	struct Bone
	{
		std::string name;
		uint16_t parent = 0;
	};

	struct Part
	{
		std::string name;
		uint16_t bone = 0;
		uint16_t texture = 0;
		Matrix matrix{1, 0, 0, 1, 0, 0};
	};

	struct Locator
	{
		std::string name;
		uint16_t bone = 0;
		Matrix matrix{1, 0, 0, 1, 0, 0};
		std::vector<std::pair<std::string, std::string>> properties;
	};

	struct Frame
	{
		// One per bone; missing ones are the identity.
		std::vector<Matrix> poses;
		// Indexes into parts then locators that the frame hides.
		std::vector<uint32_t> hidden;
		std::string label;
	};

	struct Animation
	{
		std::string name;
		std::vector<Frame> frames;
	};

	struct Shape
	{
		std::string name;
		uint16_t value = 0;
		std::vector<std::array<uint8_t, 8>> items;
	};

	struct FrameSprite
	{
		uint32_t texture = 0;
		float offsetX = 0.0f;
		float offsetY = 0.0f;
		float sizeX = 1.0f;
		float sizeY = 1.0f;
	};

	struct Character
	{
		uint8_t frameRate = 30;
		// The "ACT" layout: 1 shares frames through tables, 0 writes them inline.
		uint8_t version = 1;
		std::vector<std::string> textures;
		std::vector<Bone> bones;
		std::vector<Part> parts;
		std::vector<Locator> locators;
		std::vector<Animation> animations;
		std::vector<Shape> shapes;
		// Written as an "RFr" chunk when not empty, one per frame of all animations.
		std::vector<FrameSprite> frameSprites;
	};

	struct Chunk
	{
		std::string tag;  // three characters
		uint8_t version = 0;
		std::string content;
	};

	// "IRC" then "HEA", "TEX", "TRA", "QUA", "EMP", "BON", "ACT", "SHA" (when
	// there are shapes) and "RFr" (when there are frame sprites).
	std::vector<Chunk> MakeChunks(const Character& character);
	// The chunks with their headers, in order; the size field is the content's.
	std::string Serialize(const std::vector<Chunk>& chunks);
	std::string Write(const Character& character);

	// Reads the XML form; throws std::runtime_error naming what is wrong.
	Character ReadXml(const std::string& text);
}
