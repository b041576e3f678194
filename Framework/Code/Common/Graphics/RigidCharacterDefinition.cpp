/*
 * Turns a binary character file into the tables that characters and their players index. Load
 * reads the file and LoadFromBytes runs Parse, which walks the tagged chunks in file order, fills
 * the lists and name maps, checks the indexes between them and links parts to shapes. A broken
 * chunk structure throws, while short or inconsistent content logs a warning and returns; both
 * leave the lists empty and the state failed. Parse adds to what it finds, so a filled definition
 * must be cleared first, as Reload does.
 */
#include "Common/Graphics/RigidCharacterDefinition.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/SharedByteArray.h"
#include "Common/Shared/StringTools.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek
{
	namespace
	{
		// Reads little-endian fields from the whole file. A read past the end
		// sets the failure mark and gives zeros.
		class ChunkReader
		{
		public:
			ChunkReader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

			std::size_t Left() const { return size_ - position_; }
			std::size_t Position() const { return position_; }
			// Clamped so that position_ never passes size_; Left would wrap to a huge number
			// otherwise.
			void Seek(std::size_t position) { position_ = std::min(position, size_); }
			bool Failed() const { return failed_; }

			// Whether count items of itemSize bytes remain; else sets the mark.
			bool Fits(uint64_t count, uint64_t itemSize)
			{
				// Callers ask this before they resize, so a count the file cannot back fails
				// before memory is set aside. For items that hold strings, itemSize is the
				// smallest possible size, with the text empty.
				if (count * itemSize <= Left())
					return true;
				failed_ = true;
				return false;
			}

			bool Read(void* out, std::size_t length)
			{
				// The mark sticks: after one failure later reads also give zeros, so a caller can
				// read a whole record and test Failed once.
				if (failed_ || length > Left())
				{
					failed_ = true;
					std::memset(out, 0, length);
					return false;
				}
				std::memcpy(out, bytes_ + position_, length);
				position_ += length;
				return true;
			}

			uint32_t U8()
			{
				unsigned char value[1];
				Read(value, 1);
				return value[0];
			}
			uint32_t U16()
			{
				unsigned char value[2];
				Read(value, 2);
				// Built byte by byte, so the host's byte order does not matter. Example: the bytes
				// 34 12 (hex) give 0x1234.
				return value[0] | (uint32_t(value[1]) << 8);
			}
			uint32_t U32()
			{
				unsigned char value[4];
				Read(value, 4);
				return value[0] | (uint32_t(value[1]) << 8) | (uint32_t(value[2]) << 16) | (uint32_t(value[3]) << 24);
			}
			float F32()
			{
				const uint32_t bits = U32();
				float value = 0.0f;
				// Copies the bit pattern; a cast would convert the integer's value instead.
				std::memcpy(&value, &bits, sizeof value);
				return value;
			}
			mapped_const_string_ref String()
			{
				// The text follows its 16-bit length without a terminator. It is interned because
				// the bytes belong to the caller's buffer.
				const uint32_t length = U16();
				if (failed_ || length > Left())
				{
					failed_ = true;
					return {};
				}
				const mapped_const_string_ref text =
					InternStringRange(const_string_range(reinterpret_cast<const char*>(bytes_ + position_), length));
				position_ += length;
				return text;
			}
			RigidCharacterDefinition::Matrix Matrix()
			{
				RigidCharacterDefinition::Matrix matrix;
				for (float& value : matrix)
					value = F32();
				return matrix;
			}
			RigidCharacterDefinition::BitSet Visibility(std::size_t size)
			{
				RigidCharacterDefinition::BitSet set(size);
				// The file spends a whole byte on each flag, and any value but zero sets it.
				for (std::size_t i = 0; i < size; ++i)
					set[i] = U8() != 0;
				return set;
			}

		private:
			const unsigned char* bytes_;
			std::size_t size_;
			std::size_t position_ = 0;
			bool failed_ = false;
		};

		// One bit per chunk kind, so that Parse can keep the kinds met so far, and a kind's
		// prerequisites, in a single number.
		enum ChunkBit : uint32_t
		{
			HeaderBit = 1,
			TexturesBit = 2,
			TranslationsBit = 4,
			PartsBit = 8,
			LocatorsBit = 16,
			BonesBit = 32,
			ActionBit = 64,
			FrameSpritesBit = 128,
			ShapesBit = 256,
		};

		struct ChunkKind
		{
			// Three letters and the terminator; comparisons cover the three letters only.
			char tag[4];
			uint32_t bit;
			uint32_t highestVersion;
			// The kinds that must already have been read when this one starts.
			uint32_t needs;
			bool once;
		};

		// The needs column fixes the order in a file. The action chunk sizes its records by bones,
		// parts and locators and divides by the header's frame rate; frame sprites are counted by
		// the action's frames. Shapes alone may come in several chunks and at any place.
		constexpr ChunkKind chunkKinds[] = {
			{"HEA", HeaderBit, 0, 0, true},
			{"TEX", TexturesBit, 0, 0, true},
			{"TRA", TranslationsBit, 0, 0, true},
			{"QUA", PartsBit, 0, TexturesBit, true},
			{"EMP", LocatorsBit, 0, 0, true},
			{"BON", BonesBit, 0, 0, true},
			{"ACT", ActionBit, 1, BonesBit | PartsBit | HeaderBit | LocatorsBit | TranslationsBit, true},
			{"RFr", FrameSpritesBit, 0, TexturesBit | ActionBit, true},
			{"SHA", ShapesBit, 0, 0, false},
		};

		// Translations and locators are not listed, yet the action chunk needs both, so a file
		// without them is turned down as well.
		constexpr uint32_t requiredChunks = TexturesBit | HeaderBit | PartsBit | BonesBit | ActionBit;

		void Enter(RigidCharacterDefinition::NameMap& names, mapped_const_string_ref name, std::size_t index)
		{
			// A repeated name overwrites the earlier entry, so the lookup gives the last item of
			// that name.
			names[name] = static_cast<uint32_t>(index);
		}

		bool IsAbsolute(const_string_range path)
		{
			// Takes both kinds of slash and a drive letter, as in "C:/a", on every platform.
			const std::string_view text = path.ToStringView();
		return text.starts_with('/') || text.starts_with('\\') || (text.size() > 1 && text[1] == ':');
		}
	}

	RigidCharacterDefinition::RigidCharacterDefinition() = default;
	RigidCharacterDefinition::~RigidCharacterDefinition() = default;

	void RegisterRigidCharacterAssetType(AssetHandler& handler)
	{
		handler.RegisterAssetType<RigidCharacterDefinition>("RigidCharacter");
	}

	std::optional<uint32_t> RigidCharacterDefinition::Find(const NameMap& names, mapped_const_string_ref name)
	{
		const auto found = names.find(name);
		if (found == names.end())
			return std::nullopt;
		return found->second;
	}

	void RigidCharacterDefinition::Clear(int32_t loadState)
	{
		translations.clear();
		linearParts.clear();
		linearLengths.clear();
		boneKeys.clear();
		frames.clear();
		frameSprites.clear();
		visibilitySets.clear();
		parts.clear();
		bones.clear();
		locators.clear();
		animations.clear();
		shapes.clear();
		textures.clear();
		partNames.clear();
		boneNames.clear();
		locatorNames.clear();
		animationNames.clear();
		shapeNames.clear();
		// Set last, once the lists are empty.
		SetLoadState(loadState);
	}

	void RigidCharacterDefinition::Load(AssetHandler& handler)
	{
		SetLoadState(StateLoading);
		const std::string path(GetName().c_str());
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
		// An empty file is treated like a missing one.
		if (size <= 0)
		{
			VEK_LOG_WARNING("File not found: " << path);
			Clear(StateFailed);
			return;
		}
		// When the texture cache is not a TextureHandler the cast gives null, and the definition
		// loads with empty textures.
		LoadFromBytes(bytes.get(), static_cast<std::size_t>(size), dynamic_cast<TextureHandler*>(handler.GetTextureCache()));
	}

	void RigidCharacterDefinition::Reload(AssetHandler& handler, const ChangedFileSet& changes)
	{
		const const_string_range name(GetName().c_str());
		// The search needs the changed paths sorted by this same comparison, and the name must
		// match one exactly.
		if (!std::binary_search(changes.paths.begin(), changes.paths.end(), name,
				[](const_string_range a, const_string_range b) { return a.ToStringView() < b.ToStringView(); }))
			return;
		// Parse appends to several lists, so the old content has to go before the new load.
		Clear(StateReset);
		Load(handler);
	}

	void RigidCharacterDefinition::LoadFromBytes(const unsigned char* bytes, std::size_t size, TextureHandler* textureHandler)
	{
		SetLoadState(StateLoading);
		try
		{
			Parse(bytes, size, textureHandler);
		}
		catch (...)
		{
			// Nothing half-read stays behind for the characters to trip over.
			Clear(StateFailed);
			throw;
		}
	}

	void RigidCharacterDefinition::Parse(const unsigned char* bytes, std::size_t size, TextureHandler* textureHandler)
	{
		const std::string name(GetName().c_str());
		// For content that is short or inconsistent. It does not throw, so after a plain return
		// callers must look at the load state.
		const auto corrupted = [&] {
			VEK_LOG_WARNING("Corrupted (could not parse): " << name);
			Clear(StateFailed);
		};

		ChunkReader in(bytes, size);
		struct Header
		{
			char tag[4] = {};
			uint32_t version = 0;
			std::size_t end = 0;
		};
		const auto readHeader = [&] {
			// A header is 8 bytes: 3 of tag, 1 of version and 4 of content size.
			if (in.Failed() || in.Left() < 8)
				throw RigidCharacterDefinitionException("Truncated/corrupted (could not read chunk header).");
			Header header;
			in.Read(header.tag, 3);
			header.version = in.U8();
			const uint32_t contentSize = in.U32();
			if (contentSize > in.Left())
				throw RigidCharacterDefinitionException(
					"Truncated/corrupted (chunk size larger than remainder of file).");
			// An absolute position. Example: a header at 100 with 40 bytes of content is followed
			// by position 108, so the chunk ends at 148.
			header.end = in.Position() + contentSize;
			return header;
		};

		// The first chunk identifies the format; its content is stepped over, and the loop below
		// starts at the chunk behind it.
		const Header first = readHeader();
		if (std::memcmp(first.tag, "IRC", 3) != 0)
			throw RigidCharacterDefinitionException("Corrupted (unexpected chunk tag).");
		if (first.version != 20)
			throw RigidCharacterDefinitionException("Unsupported chunk version.");
		in.Seek(first.end);
		if (in.Left() == 0)
			throw RigidCharacterDefinitionException("Missing required chunk.");

		std::string folder;
		const std::size_t separator = name.find_last_of("/\\");
		// Keeps the separator: "a/b/c" gives "a/b/". A name without one leaves the folder empty.
		if (separator != std::string::npos)
			folder = name.substr(0, separator + 1);

		uint32_t seen = 0;
		while (in.Left() > 0)
		{
			const Header header = readHeader();
			const ChunkKind* kind = nullptr;
			for (const ChunkKind& candidate : chunkKinds)
				if (std::memcmp(candidate.tag, header.tag, 3) == 0)
					kind = &candidate;
			// An unknown tag is skipped by its size, so files may carry extra chunks.
			if (!kind)
			{
				in.Seek(header.end);
				continue;
			}
			if (header.version > kind->highestVersion)
				throw RigidCharacterDefinitionException("Unsupported chunk version.");
			if (kind->once && (seen & kind->bit))
				throw RigidCharacterDefinitionException("Duplicate chunk.");
			// Passes only when every needed bit has been seen. Parts need textures, for example,
			// so a part chunk ahead of the texture chunk throws.
			if ((seen & kind->needs) != kind->needs)
				throw RigidCharacterDefinitionException(
					"Chunk is missing dependent chunk, or chunks are in wrong order.");
			seen |= kind->bit;

			switch (kind->bit)
			{
			case HeaderBit:
				frameRate = static_cast<float>(in.U8());
				break;
			case TexturesBit:
			{
				const uint32_t count = in.U16();
				// This break leaves only the switch. Fits has set the failure mark, and the test
				// behind the switch rejects the file; the other cases work the same way.
				if (!in.Fits(count, 2))
					break;
				textures.reserve(count);
				for (uint32_t i = 0; i < count && !in.Failed(); ++i)
				{
					const mapped_const_string_ref textureName = in.String();
					const const_string_range raw(textureName.c_str());
					if (raw.ToStringView().starts_with('.'))
						VEK_LOG_WARNING("Character " << name << " uses non-local texture " << textureName.c_str());
					const std::string path = NormalizePath(JoinPath(folder, raw));
					Texture texture;
					// Judged on the normalised path, so a name that climbs out of the root is
					// refused however it is written. A leading dot alone gets just the warning
					// above.
					if (IsAbsolute(raw) || path.starts_with(".."))
						VEK_LOG_WARNING("Character " << name << " refuses texture " << textureName.c_str()
													 << " outside the bundle");
					else if (textureHandler)
						texture = textureHandler->LoadTexture(const_string_range(path));
					// A refused or unloaded texture still takes its slot; parts and frame sprites
					// refer to textures by index, and leaving one out would shift the rest.
					textures.push_back(std::move(texture));
				}
				break;
			}
			case TranslationsBit:
			{
				const uint32_t translationCount = in.U16();
				const uint32_t linearCount = in.U16();
				// Two floats for each translation and four for each linear part, checked together
				// in 64 bits.
				if (!in.Fits(uint64_t(translationCount) * 8 + uint64_t(linearCount) * 16, 1))
					break;
				translations.resize(translationCount);
				for (fpVector2& translation : translations)
				{
					translation.x = in.F32();
					translation.y = in.F32();
				}
				linearParts.resize(linearCount);
				linearLengths.resize(linearCount);
				for (std::size_t i = 0; i < linearCount; ++i)
				{
					std::array<float, 4>& linear = linearParts[i];
					for (float& value : linear)
						value = in.F32();
					// The lengths of the two axes, worked out once here. Example: an axis (3, 4)
					// has length 5.
					linearLengths[i] = {std::sqrt(linear[0] * linear[0] + linear[1] * linear[1]),
						std::sqrt(linear[2] * linear[2] + linear[3] * linear[3])};
				}
				break;
			}
			case PartsBit:
			{
				const uint32_t count = in.U16();
				// The smallest part: 2 bytes each for bone, texture and name length, and 24 for
				// the matrix.
				if (!in.Fits(count, 30))
					break;
				parts.resize(count);
				for (Part& part : parts)
				{
					part.bone = in.U16();
					part.texture = in.U16();
					part.name = in.String();
					part.matrix = in.Matrix();
				}
				if (const TextureDefinition* rule = TextureDefinitions::Find(const_string_range(name));
					rule && rule->atlasScale != 1.0f)
				{
					// Only the four axis numbers change; the translation stays, so parts keep
					// their places and just their quads change size. Example: an atlasScale of 0.5
					// doubles the axes.
					const float inverse = 1.0f / rule->atlasScale;
					for (Part& part : parts)
						for (std::size_t i = 0; i < 4; ++i)
							part.matrix[i] *= inverse;
				}
				for (std::size_t i = 0; i < parts.size(); ++i)
					Enter(partNames, parts[i].name, i);
				break;
			}
			case LocatorsBit:
			{
				const uint32_t count = in.U16();
				// The smallest locator: 2 bytes each for bone and name length, 24 for the matrix
				// and 1 for the property count.
				if (!in.Fits(count, 29))
					break;
				locators.resize(count);
				for (std::size_t i = 0; i < locators.size() && !in.Failed(); ++i)
				{
					Locator& locator = locators[i];
					locator.bone = in.U16();
					locator.name = in.String();
					locator.matrix = in.Matrix();
					const uint32_t properties = in.U8();
					if (!in.Fits(properties, 4))
						break;
					for (uint32_t p = 0; p < properties; ++p)
					{
						// Read in a statement of its own: as two arguments of one call, key and
						// value could be read in either order.
						const mapped_const_string_ref key = in.String();
						locator.properties.emplace_back(key, in.String());
					}
					Enter(locatorNames, locator.name, i);
				}
				break;
			}
			case BonesBit:
			{
				const uint32_t count = in.U16();
				if (!in.Fits(count, 4))
					break;
				bones.resize(count);
				for (std::size_t i = 0; i < bones.size(); ++i)
				{
					bones[i].parent = in.U16();
					bones[i].name = in.String();
					// Bones past the 64th get no bit, so their masks stay 0. Example: in a chain
					// 0, 1, 2 the bits 1, 2 and 4 become the masks 7, 6 and 4 once the loop below
					// has run.
					bones[i].mask = i < 64 ? uint64_t(1) << i : 0;
					Enter(boneNames, bones[i].name, i);
				}
				// A bone's mask grows by its children's before it is passed on.
				for (std::size_t i = bones.size(); i-- > 0;)
					if (bones[i].parent < bones.size())
						bones[bones[i].parent].mask |= bones[i].mask;
				break;
			}
			case ActionBit:
			{
				// Each visibility set holds the parts first and the locators after them.
				const std::size_t visibilitySize = parts.size() + locators.size();
				const std::size_t boneCount = bones.size();
				const auto addAnimation = [&](mapped_const_string_ref animationName, uint32_t firstFrame, uint32_t count) {
					Enter(animationNames, animationName, animations.size());
					// The length counts the steps between frames, not the frames. Example: 31
					// frames at a rate of 30 last 30 / 30 = 1 second.
					animations.push_back(
						{animationName, static_cast<float>(count - 1u) / frameRate, firstFrame, count});
				};
				// Version 0 writes keys, visibility and label inside each frame, animation by
				// animation. Version 1 writes shared tables first and lets frames and animations
				// index them. Both end in the same lists.
				if (header.version == 0)
				{
					const uint32_t animationCount = in.U16();
					if (!in.Fits(animationCount, 4))
						break;
					for (uint32_t a = 0; a < animationCount && !in.Failed(); ++a)
					{
						const mapped_const_string_ref animationName = in.String();
						const uint32_t frameCount = in.U16();
						// The frame size follows from the bones and flags: 4 bytes for each bone
						// key, 1 for each flag and 2 for the label's length. Example: 10 bones and
						// 12 flags make at least 54 bytes.
						if (!in.Fits(frameCount, uint64_t(boneCount) * 4 + visibilitySize + 2))
							break;
						addAnimation(animationName, static_cast<uint32_t>(frames.size()), frameCount);
						BitSet set;
						for (uint32_t f = 0; f < frameCount && !in.Failed(); ++f)
						{
							Frame frame;
							// The frame's keys lie in one run, in bone order, starting here.
							frame.firstBoneKey = static_cast<uint32_t>(boneKeys.size());
							for (std::size_t b = 0; b < boneCount; ++b)
								boneKeys.push_back(in.U32());
							set = in.Visibility(visibilitySize);
							// Frames with equal visibility share one stored set, which suits
							// animations whose flags seldom change.
							frame.visibilitySet = FindVisibilitySet(set);
							frame.label = in.String();
							frames.push_back(frame);
						}
					}
					break;
				}
				const uint32_t keyCount = in.U32();
				if (!in.Fits(keyCount, 4))
					break;
				boneKeys.resize(keyCount);
				for (uint32_t& key : boneKeys)
					key = in.U32();
				const uint32_t setCount = in.U16();
				if (!in.Fits(setCount, visibilitySize))
					break;
				visibilitySets.reserve(setCount);
				for (uint32_t s = 0; s < setCount; ++s)
					visibilitySets.push_back(in.Visibility(visibilitySize));
				const uint32_t frameCount = in.U32();
				if (!in.Fits(frameCount, 6))
					break;
				frames.resize(frameCount);
				for (Frame& frame : frames)
				{
					// Index of the frame's first key; one key per bone follows it, which the check
					// after the loop confirms.
					frame.firstBoneKey = in.U16();
					frame.visibilitySet = in.U16();
					frame.label = in.String();
				}
				const uint32_t animationCount = in.U16();
				if (!in.Fits(animationCount, 6))
					break;
				for (uint32_t a = 0; a < animationCount && !in.Failed(); ++a)
				{
					const mapped_const_string_ref animationName = in.String();
					const uint32_t firstFrame = in.U16();
					// firstFrame has its own statement above, so the two 16-bit fields are read in
					// file order.
					addAnimation(animationName, firstFrame, in.U16());
				}
				break;
			}
			case FrameSpritesBit:
				// The chunk carries no count: it holds one sprite of 20 bytes for each frame,
				// which is why the action chunk must come first.
				if (!in.Fits(frames.size(), 20))
					break;
				frameSprites.resize(frames.size());
				for (FrameSprite& sprite : frameSprites)
				{
					sprite.texture = in.U32();
					sprite.offsetX = in.F32();
					sprite.offsetY = in.F32();
					sprite.sizeX = in.F32();
					sprite.sizeY = in.F32();
				}
				break;
			case ShapesBit:
			{
				const uint32_t count = in.U16();
				if (!in.Fits(count, 6))
					break;
				// Appends, since several shape chunks may occur; the entered index is the place
				// the push below fills.
				for (uint32_t s = 0; s < count && !in.Failed(); ++s)
				{
					Shape shape;
					shape.name = in.String();
					shape.value = in.U16();
					const uint32_t items = in.U16();
					if (!in.Fits(items, 8))
						break;
					shape.items.resize(items);
					for (auto& item : shape.items)
						in.Read(item.data(), item.size());
					Enter(shapeNames, shape.name, shapes.size());
					shapes.push_back(std::move(shape));
				}
				break;
			}
			}

			// The one place where a read failure in any of the cases above ends the parse.
			if (in.Failed())
			{
				corrupted();
				return;
			}
			// Goes to the declared end whatever the case consumed, so bytes it did not read are
			// stepped over.
			in.Seek(header.end);
		}

		if ((seen & requiredChunks) != requiredChunks)
			throw RigidCharacterDefinitionException("Missing required chunk.");

		// The format leaves indexes unchecked; the player and the character
		// index with them unguarded, so anything out of range fails here.
		const auto valid = [&] {
			if (frameRate <= 0.0f || bones.empty() || boneKeys.size() < bones.size())
				return false;
			// Each bone after the root must follow its parent; RigidCharacter::Update relies on
			// this when it computes the matrices in one pass.
			for (std::size_t i = 0; i < bones.size(); ++i)
				if (bones[i].parent >= bones.size() || (i > 0 && bones[i].parent >= i))
					return false;
			for (const Part& part : parts)
				if (part.bone >= bones.size() || part.texture >= textures.size())
					return false;
			for (const Locator& locator : locators)
				if (locator.bone >= bones.size())
					return false;
			// A key packs two indexes: the low 16 bits choose the translation, the high 16 the
			// linear part. Example: 0x00020005 means translation 5 and linear part 2.
			for (uint32_t key : boneKeys)
				if ((key & 0xFFFF) >= translations.size() || (key >> 16) >= linearParts.size())
					return false;
			// The sums are taken in 64 bits, so a large start index cannot wrap round and pass.
			for (const Frame& frame : frames)
				if (uint64_t(frame.firstBoneKey) + bones.size() > boneKeys.size() ||
					(!visibilitySets.empty() && frame.visibilitySet >= visibilitySets.size()))
					return false;
			for (const Animation& animation : animations)
				if (uint64_t(animation.firstFrame) + animation.frameCount > frames.size())
					return false;
			for (const FrameSprite& sprite : frameSprites)
				if (sprite.texture >= textures.size())
					return false;
			return true;
		};
		if (!valid())
		{
			corrupted();
			return;
		}

		// Linking waits until here because shape chunks may come after the parts.
		for (Part& part : parts)
		{
			const std::string_view partName(part.name.c_str());
			// Tries the full name, then the text before the first underscore, then the text before
			// the last dot. Example: "arm_left.2" looks for "arm_left.2", "arm" and "arm_left",
			// and the first hit wins.
			std::optional<uint32_t> shape = Find(shapeNames, part.name);
			if (const std::size_t underscore = partName.find('_'); !shape && underscore != std::string_view::npos)
				shape = Find(shapeNames, InternStringRange(partName.substr(0, underscore)));
			if (const std::size_t dot = partName.rfind('.'); !shape && dot != std::string_view::npos)
				shape = Find(shapeNames, InternStringRange(partName.substr(0, dot)));
			if (shape)
			{
				part.shape = static_cast<int32_t>(*shape);
				shapes[*shape].unlinked = 0;
			}
		}
		// Reached only after every check has passed.
		SetLoadState(StateLoaded);
	}

	uint64_t RigidCharacterDefinition::GetBoneMask(const_string_range bone) const
	{
		// The mask covers the bone and its descendants. A bone past the 64th gives 0 as well, but
		// without the warning.
		if (const std::optional<uint32_t> index = Find(boneNames, InternStringRange(bone)))
			return bones[*index].mask;
		VEK_LOG_WARNING("Bone " << std::string_view(bone.data(), bone.size()) << " is missing in " << GetName().c_str());
		return 0;
	}

	uint32_t RigidCharacterDefinition::FindVisibilitySet(const BitSet& set)
	{
		// A linear search; it runs once for each version 0 frame, during loading only.
		for (std::size_t i = 0; i < visibilitySets.size(); ++i)
			if (visibilitySets[i] == set)
				return static_cast<uint32_t>(i);
		visibilitySets.push_back(set);
		return static_cast<uint32_t>(visibilitySets.size() - 1);
	}

	uint64_t OrTokenMasks(const_string_range text, const std::function<uint64_t(const_string_range)>& lookup)
	{
		uint64_t mask = 0;
		const std::string_view view = text.ToStringView();
		std::size_t start = 0;
		// The bound includes the end, so an empty text or a trailing separator makes one last
		// empty token, which is dropped below. Example: "arm, leg" gives "arm", then "leg" without
		// its blank, and start = 9 ends the loop.
		while (start <= view.size())
		{
			std::size_t end = view.find_first_of(",;|", start);
			if (end == std::string_view::npos)
				end = view.size();
			std::size_t first = start;
			std::size_t last = end;
			while (first < last && (view[first] == ' ' || view[first] == '\t'))
				++first;
			while (last > first && (view[last - 1] == ' ' || view[last - 1] == '\t'))
				--last;
			// Empty tokens never reach the lookup, so doubled separators do no harm. An empty text
			// gives the mask 0.
			if (last > first)
				mask |= lookup(const_string_range(view.substr(first, last - first)));
			start = end + 1;
		}
		return mask;
	}

	bool IsLoadableRigidCharacter(const std::string& path)
	{
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
		if (size <= 0)
			return false;
		auto definition = std::make_shared<RigidCharacterDefinition>();
		try
		{
			// No texture handler: the structure and the indexes are tested, but no texture is
			// loaded.
			definition->LoadFromBytes(bytes.get(), static_cast<std::size_t>(size), nullptr);
		}
		catch (const RigidCharacterDefinitionException&)
		{
			// Covers the failures that throw; those that only log and return show in the load
			// state below.
			return false;
		}
		return definition->IsLoaded();
	}
}
