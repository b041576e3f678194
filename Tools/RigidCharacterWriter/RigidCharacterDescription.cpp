/*
 * Builds the bytes of a rigid-character file from a Character, which ReadXml can fill from XML.
 * MakeChunks lays out each chunk's content in a buffer of its own, and Serialize joins the chunks
 * with a header before each. The parts of a frame's pose are stored once in shared tables and
 * named by index. Laying out the action fills those tables, so it must happen before the "TRA"
 * chunk is written, although "ACT" comes later in the file.
 */
#include "RigidCharacterDescription.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace vek::RigidCharacterDescription
{
	namespace
	{
		// A byte buffer held in a string, low byte first. U8 masks its argument, so U16 can pass
		// the whole value: 0x1234 appends 34 12. The string may contain zero bytes, so use its
		// size, not a terminator.
		class Bytes
		{
		public:
			void U8(uint32_t value) { text.push_back(static_cast<char>(value & 0xFF)); }
			void U16(uint32_t value)
			{
				U8(value);
				U8(value >> 8);
			}
			void U32(uint32_t value)
			{
				U16(value & 0xFFFF);
				U16(value >> 16);
			}
			void F32(float value)
			{
				uint32_t bits = 0;
				std::memcpy(&bits, &value, sizeof bits);
				U32(bits);
			}
			// A u16 length in bytes, then the text without a terminator.
			void String(const std::string& value)
			{
				U16(static_cast<uint32_t>(value.size()));
				text += value;
			}
			// The parameter's type is qualified because inside this class the name Matrix means
			// the method.
			void Matrix(const RigidCharacterDescription::Matrix& matrix)
			{
				for (float value : matrix)
					F32(value);
			}

			std::string text;
		};

		// Frames as the tables of the file: shared translations, linear parts and
		// visibility sets, and one run of bone keys per frame.
		struct Tables
		{
			std::vector<std::array<float, 2>> translations;
			std::vector<std::array<float, 4>> linears;
			// Filled only by the shared layout in WriteAction; version 0 writes its keys inline.
			std::vector<uint32_t> keys;

			// Returns the position of an equal value, or appends the value and returns its new
			// position. Entries are never moved or removed, so indexes handed out earlier stay
			// valid. Floats are compared exactly: nearly equal poses get separate entries, while 0
			// and -0 share one.
			template<class T>
			static uint32_t Share(std::vector<T>& list, const T& value)
			{
				const auto found = std::find(list.begin(), list.end(), value);
				if (found != list.end())
					return static_cast<uint32_t>(found - list.begin());
				list.push_back(value);
				return static_cast<uint32_t>(list.size() - 1);
			}

			// The frame's keys, one per bone.
			std::vector<uint32_t> Keys(const Frame& frame, std::size_t boneCount)
			{
				std::vector<uint32_t> result;
				for (std::size_t bone = 0; bone < boneCount; ++bone)
				{
					// Poses beyond the bone count are ignored, so each frame yields exactly
					// boneCount keys.
					const Matrix pose = bone < frame.poses.size() ? frame.poses[bone] : Matrix{1, 0, 0, 1, 0, 0};
					const uint32_t translation = Share(translations, std::array<float, 2>{pose[4], pose[5]});
					const uint32_t linear = Share(linears, std::array<float, 4>{pose[0], pose[1], pose[2], pose[3]});
					// The low half is the translation index and the high half the linear index:
					// translation 3 with linear 2 gives 0x00020003. The halves stay apart only
					// while the translation index is at most 65535.
					result.push_back(translation | (linear << 16));
				}
				return result;
			}
		};

		// One byte per part, then one per locator, where 1 means hidden. With two parts and one
		// locator, hidden index 2 gives 0 0 1 and hides the locator. Repeated indexes change
		// nothing, and those past the end are dropped.
		std::vector<uint8_t> Visibility(const Frame& frame, std::size_t size)
		{
			std::vector<uint8_t> bytes(size, 0);
			for (uint32_t index : frame.hidden)
				if (index < size)
					bytes[index] = 1;
			return bytes;
		}

		// Returns the content of "ACT" and, as a side effect, adds the poses to the tables.
		// Version 0 nests each frame's keys, visibility and label inside its animation. Every
		// other version writes the keys, the visibility sets, one flat list of frames, and then
		// animations that point into that list.
		std::string WriteAction(const Character& character, Tables& tables)
		{
			const std::size_t visibilitySize = character.parts.size() + character.locators.size();
			Bytes out;
			if (character.version == 0)
			{
				out.U16(static_cast<uint32_t>(character.animations.size()));
				for (const Animation& animation : character.animations)
				{
					out.String(animation.name);
					out.U16(static_cast<uint32_t>(animation.frames.size()));
					for (const Frame& frame : animation.frames)
					{
						for (uint32_t key : tables.Keys(frame, character.bones.size()))
							out.U32(key);
						for (uint8_t byte : Visibility(frame, visibilitySize))
							out.U8(byte);
						out.String(frame.label);
					}
				}
				return out.text;
			}

			// Local, unlike the pose tables, because the sets are written inside this chunk.
			std::vector<std::vector<uint8_t>> sets;
			struct FrameRecord
			{
				uint32_t firstKey;
				uint32_t set;
				std::string label;
			};
			std::vector<FrameRecord> frames;
			for (const Animation& animation : character.animations)
				for (const Frame& frame : animation.frames)
				{
					// Taken before the frame's own keys are appended. Each frame adds one key per
					// bone, so with 3 bones the third frame starts at key 6.
					const uint32_t firstKey = static_cast<uint32_t>(tables.keys.size());
					const std::vector<uint32_t> keys = tables.Keys(frame, character.bones.size());
					tables.keys.insert(tables.keys.end(), keys.begin(), keys.end());
					frames.push_back({firstKey, Tables::Share(sets, Visibility(frame, visibilitySize)), frame.label});
				}
			out.U32(static_cast<uint32_t>(tables.keys.size()));
			for (uint32_t key : tables.keys)
				out.U32(key);
			out.U16(static_cast<uint32_t>(sets.size()));
			for (const std::vector<uint8_t>& set : sets)
				for (uint8_t byte : set)
					out.U8(byte);
			out.U32(static_cast<uint32_t>(frames.size()));
			for (const FrameRecord& frame : frames)
			{
				out.U16(frame.firstKey);
				out.U16(frame.set);
				out.String(frame.label);
			}
			out.U16(static_cast<uint32_t>(character.animations.size()));
			// The animation's first position in the flat frame list: animations of 2 and 3 frames
			// start at 0 and 2. It relies on the frames having been collected in this same
			// animation order.
			uint32_t first = 0;
			for (const Animation& animation : character.animations)
			{
				out.String(animation.name);
				out.U16(first);
				out.U16(static_cast<uint32_t>(animation.frames.size()));
				first += static_cast<uint32_t>(animation.frames.size());
			}
			return out.text;
		}

		// Empty text, which is also what an absent attribute gives, means the identity. Otherwise
		// six numbers must be readable; whatever follows the sixth is not looked at.
		Matrix ParseMatrix(const char* text)
		{
			Matrix matrix{1, 0, 0, 1, 0, 0};
			if (!*text)
				return matrix;
			std::istringstream in(text);
			for (float& value : matrix)
				if (!(in >> value))
					throw std::runtime_error(std::string("Matrix needs six numbers: ") + text);
			return matrix;
		}

		// An absent attribute reads as 0.
		uint16_t U16Attribute(const pugi::xml_node& node, const char* name)
		{
			return static_cast<uint16_t>(node.attribute(name).as_uint());
		}
	}

	std::vector<Chunk> MakeChunks(const Character& character)
	{
		std::vector<Chunk> chunks;
		// Has no content, so it serializes to its eight header bytes alone.
		chunks.push_back({"IRC", 20, {}});

		Bytes header;
		header.U8(character.frameRate);
		chunks.push_back({"HEA", 0, header.text});

		Bytes textures;
		textures.U16(static_cast<uint32_t>(character.textures.size()));
		for (const std::string& texture : character.textures)
			textures.String(texture);
		chunks.push_back({"TEX", 0, textures.text});

		// The action is laid out first: it fills the shared tables.
		Tables tables;
		const std::string action = WriteAction(character, tables);

		Bytes translations;
		// Both counts come first, then all translations, then all linear parts. Two translations
		// and one linear part make 4 + 16 + 16 = 36 bytes.
		translations.U16(static_cast<uint32_t>(tables.translations.size()));
		translations.U16(static_cast<uint32_t>(tables.linears.size()));
		for (const auto& translation : tables.translations)
			for (float value : translation)
				translations.F32(value);
		for (const auto& linear : tables.linears)
			for (float value : linear)
				translations.F32(value);
		chunks.push_back({"TRA", 0, translations.text});

		Bytes parts;
		parts.U16(static_cast<uint32_t>(character.parts.size()));
		// The order of parts, followed by that of locators, is what the visibility bytes in "ACT"
		// count by, so neither list may be reordered here alone.
		for (const Part& part : character.parts)
		{
			parts.U16(part.bone);
			parts.U16(part.texture);
			parts.String(part.name);
			parts.Matrix(part.matrix);
		}
		chunks.push_back({"QUA", 0, parts.text});

		Bytes locators;
		locators.U16(static_cast<uint32_t>(character.locators.size()));
		for (const Locator& locator : character.locators)
		{
			locators.U16(locator.bone);
			locators.String(locator.name);
			locators.Matrix(locator.matrix);
			// This count is one byte wide, so it can express at most 255 properties.
			locators.U8(static_cast<uint32_t>(locator.properties.size()));
			for (const auto& [key, value] : locator.properties)
			{
				locators.String(key);
				locators.String(value);
			}
		}
		chunks.push_back({"EMP", 0, locators.text});

		Bytes bones;
		bones.U16(static_cast<uint32_t>(character.bones.size()));
		// A bone's position here is its number, and the keys of each frame follow the same order.
		for (const Bone& bone : character.bones)
		{
			bones.U16(bone.parent);
			bones.String(bone.name);
		}
		chunks.push_back({"BON", 0, bones.text});

		// The chunk carries the character's version because that value chose the layout of its
		// content.
		chunks.push_back({"ACT", character.version, action});

		if (!character.shapes.empty())
		{
			Bytes shapes;
			shapes.U16(static_cast<uint32_t>(character.shapes.size()));
			for (const Shape& shape : character.shapes)
			{
				shapes.String(shape.name);
				shapes.U16(shape.value);
				// The item count is enough to find the end of the record, as each item is exactly
				// eight bytes.
				shapes.U16(static_cast<uint32_t>(shape.items.size()));
				for (const auto& item : shape.items)
					for (uint8_t byte : item)
						shapes.U8(byte);
			}
			chunks.push_back({"SHA", 0, shapes.text});
		}

		if (!character.frameSprites.empty())
		{
			Bytes sprites;
			// No count is written. Each record is 20 bytes, so the chunk's size gives the number
			// of sprites.
			for (const FrameSprite& sprite : character.frameSprites)
			{
				sprites.U32(sprite.texture);
				sprites.F32(sprite.offsetX);
				sprites.F32(sprite.offsetY);
				sprites.F32(sprite.sizeX);
				sprites.F32(sprite.sizeY);
			}
			chunks.push_back({"RFr", 0, sprites.text});
		}
		return chunks;
	}

	std::string Serialize(const std::vector<Chunk>& chunks)
	{
		Bytes out;
		for (const Chunk& chunk : chunks)
		{
			std::string tag = chunk.tag;
			// Pads a short tag with blanks and cuts a long one, so the header is always 3 + 1 + 4
			// = 8 bytes.
			tag.resize(3, ' ');
			out.text += tag;
			out.U8(chunk.version);
			// Leaves out the header: the one-byte "HEA" content has size 1 but takes 9 bytes in
			// the file.
			out.U32(static_cast<uint32_t>(chunk.content.size()));
			out.text += chunk.content;
		}
		return out.text;
	}

	std::string Write(const Character& character) { return Serialize(MakeChunks(character)); }

	// Each loop picks out one kind of element, so different kinds may be mixed under the root.
	// Within a kind, document order sets the indexes that other records refer to. Absent names
	// become empty strings.
	Character ReadXml(const std::string& text)
	{
		pugi::xml_document document;
		const pugi::xml_parse_result parsed = document.load_string(text.c_str());
		if (!parsed)
			throw std::runtime_error(std::string("Not XML: ") + parsed.description());
		const pugi::xml_node root = document.child("Character");
		if (!root)
			throw std::runtime_error("No Character element");

		Character character;
		// The fallbacks 30 and 1 repeat the defaults of Character; keep the two in step.
		character.frameRate = static_cast<uint8_t>(root.attribute("FrameRate").as_uint(30));
		character.version = static_cast<uint8_t>(root.attribute("Version").as_uint(1));
		for (const pugi::xml_node node : root.children("Texture"))
			character.textures.emplace_back(node.attribute("Name").as_string());
		for (const pugi::xml_node node : root.children("Bone"))
			character.bones.push_back({node.attribute("Name").as_string(), U16Attribute(node, "Parent")});
		for (const pugi::xml_node node : root.children("Part"))
			character.parts.push_back({node.attribute("Name").as_string(), U16Attribute(node, "Bone"),
				U16Attribute(node, "Texture"), ParseMatrix(node.attribute("Matrix").as_string())});
		for (const pugi::xml_node node : root.children("Locator"))
		{
			Locator locator{node.attribute("Name").as_string(), U16Attribute(node, "Bone"),
				ParseMatrix(node.attribute("Matrix").as_string()), {}};
			for (const pugi::xml_node property : node.children("Property"))
				locator.properties.emplace_back(
					property.attribute("Key").as_string(), property.attribute("Value").as_string());
			character.locators.push_back(std::move(locator));
		}
		// The XML form has no shape items or frame sprites, so both stay empty here; only a
		// Character filled in code can have them.
		for (const pugi::xml_node node : root.children("Shape"))
			character.shapes.push_back({node.attribute("Name").as_string(), U16Attribute(node, "Value"), {}});
		for (const pugi::xml_node node : root.children("Animation"))
		{
			Animation animation{node.attribute("Name").as_string(), {}};
			for (const pugi::xml_node frameNode : node.children("Frame"))
			{
				Frame frame;
				frame.label = frameNode.attribute("Label").as_string();
				std::istringstream hidden(frameNode.attribute("Hidden").as_string());
				// Stops at the first word that is not a number. "3 5" hides 3 and 5, and an absent
				// attribute hides nothing.
				for (uint32_t index = 0; hidden >> index;)
					frame.hidden.push_back(index);
				// The number of poses is not compared with the bones here; Tables::Keys settles
				// any difference when writing.
				for (const pugi::xml_node pose : frameNode.children("Pose"))
					frame.poses.push_back(ParseMatrix(pose.attribute("Matrix").as_string()));
				animation.frames.push_back(std::move(frame));
			}
			character.animations.push_back(std::move(animation));
		}
		return character;
	}
}
