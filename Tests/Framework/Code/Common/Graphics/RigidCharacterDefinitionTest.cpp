/*
 * Writes character files, whole or damaged on purpose, into a temporary bundle and checks what the
 * asset cache makes of them. A test edits the sample description or its list of chunks, serializes
 * it, and loads it through the fixture, which mounts the bundle and clears the log before asking
 * the cache. Faults in the chunk structure come out as exceptions, while faults in a chunk's
 * content and missing files come out as logged warnings; in both cases the definition is marked as
 * failed. Tests that load several files under one name must flush the cache between them.
 */
#include "RigidCharacterFixture.h"

#include "Common/Graphics/TextureDefinition.h"
#include "Common/Shared/StringTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::rig::Chunk;
		using test::SampleCharacter;
		using Chunks = std::vector<Chunk>;
		namespace rig = test::rig;

		using RigidCharacterDefinitionTest = test::RigidCharacterFixture;

		// Gives the first chunk with the tag, or the size of the list when there is none. The
		// callers here use the result as an index without a check, so the tag must be present.
		std::size_t IndexOf(const Chunks& chunks, const std::string& tag)
		{
			for (std::size_t i = 0; i < chunks.size(); ++i)
				if (chunks[i].tag == tag)
					return i;
			return chunks.size();
		}

		// Both tags must be present and must differ. The target is looked up after the erase,
		// because removing an earlier chunk shifts it: in A B C, moving C before B leaves A B,
		// finds B at 1 and gives A C B.
		void MoveBefore(Chunks& chunks, const std::string& tag, const std::string& before)
		{
			Chunk moved = chunks[IndexOf(chunks, tag)];
			chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(IndexOf(chunks, tag)));
			chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(IndexOf(chunks, before)), moved);
		}

		// The sprites give the character an RFr chunk, which the case about chunk order needs in
		// order to move it. Both use texture 0, the only one the sample has.
		rig::Character WithFrameSprites()
		{
			rig::Character character = SampleCharacter();
			character.frameSprites = {{0, 1, 2, 3, 4}, {0, 5, 6, 7, 8}};
			return character;
		}

		TEST_F(RigidCharacterDefinitionTest, StructuralFaultsThrowAndLeaveTheDefinitionEmpty)
		{
			struct Case
			{
				const char* what;
				std::function<std::string()> bytes;
				const char* error;
			};
			// Returns a function that builds the bytes only when the loop calls it. The inner
			// lambda copies the edit and the character, since the parameters are gone by then.
			const auto edited = [](std::function<void(Chunks&)> edit, rig::Character character = SampleCharacter()) {
				return [edit, character] {
					Chunks chunks = rig::MakeChunks(character);
					edit(chunks);
					return rig::Serialize(chunks);
				};
			};
			const Case cases[] = {
				{"only the first chunk", edited([](Chunks& c) { c.resize(1); }), "Missing required chunk."},
				{"another first tag", edited([](Chunks& c) { c[0].tag = "IRX"; }), "Corrupted (unexpected chunk tag)."},
				{"first chunk version 19", edited([](Chunks& c) { c[0].version = 19; }), "Unsupported chunk version."},
				{"header version 1", edited([](Chunks& c) { c[IndexOf(c, "HEA")].version = 1; }),
					"Unsupported chunk version."},
				{"action version 2", edited([](Chunks& c) { c[IndexOf(c, "ACT")].version = 2; }),
					"Unsupported chunk version."},
				{"action before translations", edited([](Chunks& c) { MoveBefore(c, "ACT", "TRA"); }),
					"Chunk is missing dependent chunk, or chunks are in wrong order."},
				{"frame sprites before action", edited([](Chunks& c) { MoveBefore(c, "RFr", "ACT"); }, WithFrameSprites()),
					"Chunk is missing dependent chunk, or chunks are in wrong order."},
				{"parts before textures", edited([](Chunks& c) { MoveBefore(c, "QUA", "TEX"); }),
					"Chunk is missing dependent chunk, or chunks are in wrong order."},
				{"two headers", edited([](Chunks& c) { c.insert(c.begin() + 1, c[1]); }), "Duplicate chunk."},
				// The version check comes before the duplicate check.
				{"a second header of version 1",
					edited([](Chunks& c) {
						c.insert(c.begin() + 1, c[1]);
						c[1].version = 1;
					}),
					"Unsupported chunk version."},
				{"no action", edited([](Chunks& c) { c.erase(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "ACT"))); }),
					"Missing required chunk."},
				{"size past the end",
					[] {
						Chunks chunks = rig::MakeChunks(SampleCharacter());
						chunks.push_back({"ZZZ", 0, "abcd"});
						std::string bytes = rig::Serialize(chunks);
						// The last chunk now announces four bytes and has three. Its tag is an
						// unknown one, which would otherwise be skipped, so only the size can be
						// at fault.
						bytes.resize(bytes.size() - 1);
						return bytes;
					},
					"Truncated/corrupted (chunk size larger than remainder of file)."},
				{"a short header at the end", [] { return rig::Write(SampleCharacter()) + "ZZ"; },
					"Truncated/corrupted (could not read chunk header)."},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				// The cases share one file name. Without the flush the cache would hand back the
				// definition of the case before and not read the new bytes.
				cache_.Flush(AssetPersistence::Forever);
				try
				{
					LoadBytes(c.bytes());
					ADD_FAILURE() << "no exception";
				}
				catch (const RigidCharacterDefinitionException& error)
				{
					EXPECT_EQ(std::string(error.what()), c.error);
				}
				// The cache keeps the definition although its load threw, and this second request
				// returns it without loading again. A new load would throw here, outside the try
				// block.
				const auto definition = Cached();
				EXPECT_EQ(definition->GetLoadState(), Asset::StateFailed);
				EXPECT_TRUE(definition->bones.empty());
				EXPECT_TRUE(definition->parts.empty());
				EXPECT_TRUE(definition->animations.empty());
			}
		}

		TEST_F(RigidCharacterDefinitionTest, ParseFailuresWarnAndLeaveTheDefinitionEmpty)
		{
			struct Case
			{
				const char* what;
				std::function<void(rig::Character&)> edit;
			};
			// The sample has bones 0 and 1 and the single texture 0, so bone 2 and texture 1 are
			// the first indices out of range. Bone 0 names itself as parent in the sample and
			// loads, whereas bone 1 doing the same is refused.
			const Case cases[] = {
				{"a part on a bone that is not there", [](rig::Character& c) { c.parts[1].bone = 2; }},
				{"a part with a texture that is not there", [](rig::Character& c) { c.parts[0].texture = 1; }},
				{"a locator on a bone that is not there", [](rig::Character& c) { c.locators[0].bone = 7; }},
				{"a bone that is its own parent", [](rig::Character& c) { c.bones[1].parent = 1; }},
				{"a root whose parent is not there", [](rig::Character& c) { c.bones[0].parent = 2; }},
				{"no bones", [](rig::Character& c) {
					 // The parts and the locator go too, because their bone indices would be
					 // faults of their own without any bones.
					 c.bones.clear();
					 c.parts.clear();
					 c.locators.clear();
				 }},
				{"a frame rate of 0", [](rig::Character& c) { c.frameRate = 0; }},
				{"a frame sprite with a texture that is not there",
					[](rig::Character& c) { c.frameSprites = {{0, 0, 0, 1, 1}, {3, 0, 0, 1, 1}}; }},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				cache_.Flush(AssetPersistence::Forever);
				rig::Character character = SampleCharacter();
				c.edit(character);
				const auto definition = Load(character);
				// Comparing the whole list also proves that the load logged this one problem and
				// no other.
				EXPECT_EQ(log_.Problems(),
					std::vector<std::string>{"WARNING: Corrupted (could not parse): Characters/test.rig\n"});
				EXPECT_EQ(definition->GetLoadState(), Asset::StateFailed);
				EXPECT_TRUE(definition->parts.empty());
				EXPECT_TRUE(definition->boneNames.empty());
			}
		}

		TEST_F(RigidCharacterDefinitionTest, FieldsPastTheEndOfTheFileAreAParseFailure)
		{
			struct Case
			{
				const char* what;
				// The contents are built with an explicit length because they hold zero bytes, at
				// which a string made from the pointer alone would end. The literals break before
				// "ab" since a and b are hex digits and would be read as part of the escape in
				// front of them.
				std::string content;
			};
			// The chunk is the file's last; its size fits, the fields do not.
			const Case cases[] = {
				{"a name past the end", std::string("\x01\x00\x30\x00" "ab", 6)},
				{"a count past the end", std::string("\x02\x00\x02\x00" "ab\x01\x00\x00\x00", 10)},
				{"a count of 8-byte items past the end", std::string("\x01\x00\x02\x00" "ab\x01\x00\xFF\xFF", 10)},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				cache_.Flush(AssetPersistence::Forever);
				Chunks chunks = rig::MakeChunks(SampleCharacter());
				chunks.push_back({"SHA", 0, c.content});
				// These files end in the ordinary warning, not in the exception that a chunk size
				// past the end causes.
				const auto definition = LoadBytes(rig::Serialize(chunks));
				EXPECT_EQ(log_.Problems(),
					std::vector<std::string>{"WARNING: Corrupted (could not parse): Characters/test.rig\n"});
				EXPECT_EQ(definition->GetLoadState(), Asset::StateFailed);
				EXPECT_TRUE(definition->shapes.empty());
			}
		}

		TEST_F(RigidCharacterDefinitionTest, MissingFileWarnsAndFails)
		{
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			// Nothing was loaded under this name before, so here the request does the first load.
			// LoadBytes would not do, as it writes the file first.
			const auto definition = Cached("Characters/none.rig");
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: File not found: Characters/none.rig\n"});
			EXPECT_EQ(definition->GetLoadState(), Asset::StateFailed);
		}

		TEST_F(RigidCharacterDefinitionTest, UnknownChunksAndPaddingAreSkipped)
		{
			Chunks chunks = rig::MakeChunks(SampleCharacter());
			// The unknown chunk goes in second, because the file must begin with its fixed first
			// tag.
			chunks.insert(chunks.begin() + 1, {"XYZ", 7, "whatever is here"});
			// Bytes left over after a chunk's fields must not move the start of the next chunk.
			// The right frame rate and the counts of bones and parts show that reading went on at
			// the announced sizes.
			chunks[IndexOf(chunks, "HEA")].content += "padding";
			chunks[IndexOf(chunks, "BON")].content += std::string(5, '\0');
			const auto definition = LoadBytes(rig::Serialize(chunks));
			EXPECT_TRUE(log_.Problems().empty());
			ASSERT_EQ(definition->GetLoadState(), Asset::StateLoaded);
			EXPECT_EQ(definition->frameRate, 30.0f);
			EXPECT_EQ(definition->bones.size(), 2u);
			EXPECT_EQ(definition->parts.size(), 2u);
		}

		TEST_F(RigidCharacterDefinitionTest, BothActionLayoutsGiveTheSameFramesAndSetsStoredOnce)
		{
			// One set of expectations serves both layouts, so the loaded result must not depend on
			// which of them the file used.
			for (uint8_t version : {0, 1})
			{
				SCOPED_TRACE(static_cast<int>(version));
				cache_.Flush(AssetPersistence::Forever);
				rig::Character character = SampleCharacter();
				character.version = version;
				// A third frame hides what the second one does.
				character.animations[0].frames.push_back(character.animations[0].frames[1]);
				character.animations[0].frames[2].label.clear();
				character.animations.push_back({"wave", {character.animations[0].frames[0]}});
				const auto d = Load(character);
				ASSERT_EQ(d->GetLoadState(), Asset::StateLoaded);

				ASSERT_EQ(d->animations.size(), 2u);
				EXPECT_EQ(d->animations[0].frameCount, 3u);
				EXPECT_EQ(d->animations[0].firstFrame, 0u);
				// The duration counts the gaps between frames: three frames at 30 per second have
				// two gaps, giving 2/30.
				EXPECT_FLOAT_EQ(d->animations[0].duration, 2.0f / 30.0f);
				// Animations share one array of frames, so the second begins after the three
				// frames of the first.
				EXPECT_EQ(d->animations[1].firstFrame, 3u);
				EXPECT_EQ(d->animations[1].duration, 0.0f);  // one frame
				EXPECT_EQ(RigidCharacterDefinition::Find(d->animationNames, InternString("wave")), 1u);
				ASSERT_EQ(d->frames.size(), 4u);
				EXPECT_EQ(d->frames[1].label, InternString("step"));
				// Four frames need only two sets: frames 0 and 3 hide nothing, and frames 1 and 2
				// both hide index 1. Equal sets are stored once and shared by index.
				EXPECT_EQ(d->visibilitySets.size(), 2u);
				EXPECT_EQ(d->frames[1].visibilitySet, d->frames[2].visibilitySet);
				EXPECT_EQ(d->visibilitySets[d->frames[1].visibilitySet], (RigidCharacterDefinition::BitSet{false, true, false}));

				// Frame 1's arm key: the quarter turn and the translation (10, 2).
				const uint32_t key = d->boneKeys[d->frames[1].firstBoneKey + 1];
				EXPECT_EQ(d->translations[key & 0xFFFF], (fpVector2{10.0f, 2.0f}));
				EXPECT_EQ(d->linearParts[key >> 16], (std::array<float, 4>{0, 1, -1, 0}));

				ASSERT_EQ(d->locators.size(), 1u);
				EXPECT_EQ(d->locators[0].bone, 1u);
				// Element 4 is the x translation, after the four linear entries.
				EXPECT_EQ(d->locators[0].matrix[4], 6.0f);
				ASSERT_EQ(d->locators[0].properties.size(), 1u);
				EXPECT_EQ(d->locators[0].properties[0].second, InternString("tool"));
			}
		}

		TEST_F(RigidCharacterDefinitionTest, BoneMasksCoverTheSubtreeAndStopAt64)
		{
			rig::Character character = SampleCharacter();
			character.bones.clear();
			character.bones.push_back({"root", 0});
			// Each bone hangs on the one before it, so the subtree of bone i is every bone from i
			// to 69.
			for (uint16_t i = 1; i < 70; ++i)
				character.bones.push_back({std::string("b").append(std::to_string(i)), static_cast<uint16_t>(i - 1)});
			character.bones.push_back({"b1", 0});  // a later bone of the same name
			character.animations[0].frames.resize(1);
			const auto d = Load(character);
			ASSERT_EQ(d->GetLoadState(), Asset::StateLoaded);
			ASSERT_EQ(d->bones.size(), 71u);
			// A mask has one bit for each of the first 64 bones. The root covers them all; bone 63
			// keeps only its own bit, since the bones below it have none.
			EXPECT_EQ(d->bones[0].mask, ~uint64_t(0));
			EXPECT_EQ(d->bones[63].mask, uint64_t(1) << 63);
			for (std::size_t i = 64; i < 71; ++i)
				EXPECT_EQ(d->bones[i].mask, 0u) << i;
			EXPECT_EQ(d->GetBoneMask("b62"), (uint64_t(1) << 62) | (uint64_t(1) << 63));
			EXPECT_EQ(d->GetBoneMask("b1"), 0u);  // the later bone, a leaf from 64 on
			EXPECT_TRUE(log_.Problems().empty());

			// An unknown name also gives 0, but with a warning. That is what tells it from a bone
			// past the first 64, such as b1 above, which gives 0 silently.
			EXPECT_EQ(d->GetBoneMask("tail"), 0u);
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: Bone tail is missing in Characters/test.rig\n"});
		}

		TEST_F(RigidCharacterDefinitionTest, OrTokenMasksSplitsTrimsAndSkipsEmptyPieces)
		{
			const auto lookup = [](const_string_range piece) -> uint64_t {
				const std::string text = piece.ToStdString();
				// Any other text, the empty one included, gives 64, so a piece passed on
				// untrimmed, unsplit or empty shows in the result. " a ,\tb" must give 1 | 2 = 3,
				// and "a x" gives 64 because a space inside a piece does not split it.
				return text == "a" ? 1 : text == "b" ? 2 : text == "c" ? 4 : 64;
			};
			struct Case
			{
				const char* text;
				uint64_t mask;
			};
			const Case cases[] = {
				{"", 0}, {"a", 1}, {" a ,\tb", 3}, {"a;b|c", 7}, {",,;", 0}, {"a x", 64}, {"c,", 4},
			};
			for (const Case& c : cases)
				EXPECT_EQ(OrTokenMasks(c.text, lookup), c.mask) << c.text;
		}

		TEST_F(RigidCharacterDefinitionTest, ShapesLinkByFullNameThenByTheTextBeforeASeparator)
		{
			rig::Character character = SampleCharacter();
			character.parts = {{"leg_left", 0, 0, {}}, {"leg", 0, 0, {}}, {"arm.v2.png", 0, 0, {}}, {"head_x.y", 0, 0, {}},
				{"tail", 0, 0, {}}};
			character.locators.clear();
			for (auto& frame : character.animations[0].frames)
				frame.hidden.clear();
			Chunks chunks = rig::MakeChunks(character);
			rig::Character first;
			first.shapes = {{"leg", 7, {{1, 2, 3, 4, 5, 6, 7, 8}}}, {"arm.v2", 8, {}}};
			rig::Character second;
			second.shapes = {{"head", 9, {}}, {"spare", 10, {}}};
			// This relies on MakeChunks putting the shape chunk last. Two such chunks in one file
			// are no duplicate fault: their shapes are joined in file order, so leg is 0, arm.v2
			// is 1, head is 2 and spare is 3.
			chunks.push_back(rig::MakeChunks(first).back());
			chunks.push_back(rig::MakeChunks(second).back());
			const auto d = LoadBytes(rig::Serialize(chunks));
			ASSERT_EQ(d->GetLoadState(), Asset::StateLoaded);

			ASSERT_EQ(d->shapes.size(), 4u);
			EXPECT_EQ(RigidCharacterDefinition::Find(d->shapeNames, InternString("spare")), 3u);
			EXPECT_EQ(d->shapes[0].value, 7u);
			EXPECT_EQ(d->shapes[0].items.size(), 1u);
			// "leg" matches by its full name. "leg_left" and "head_x.y" match by the text before
			// the underscore, and "arm.v2.png" by the text before its last dot. "tail" finds
			// nothing and gets -1.
			const int32_t linked[] = {0, 0, 1, 2, -1};
			for (std::size_t i = 0; i < 5; ++i)
				EXPECT_EQ(d->parts[i].shape, linked[i]) << d->parts[i].name.c_str();
			// Only "spare" is named by no part, so it alone carries the mark.
			const bool unlinked[] = {false, false, false, true};
			for (std::size_t i = 0; i < 4; ++i)
				EXPECT_EQ(d->shapes[i].unlinked != 0, unlinked[i]) << i;
		}

		TEST_F(RigidCharacterDefinitionTest, LaterOfEqualNamesWins)
		{
			rig::Character character = SampleCharacter();
			character.parts[1].name = "body";
			character.animations.push_back({"idle", {character.animations[0].frames[0]}});
			const auto d = Load(character);
			ASSERT_EQ(d->GetLoadState(), Asset::StateLoaded);
			// Only the lookup by name prefers the later entry; both parts stay stored, so indices
			// into the list still hold.
			EXPECT_EQ(RigidCharacterDefinition::Find(d->partNames, InternString("body")), 1u);
			EXPECT_EQ(RigidCharacterDefinition::Find(d->animationNames, InternString("idle")), 1u);
			EXPECT_EQ(d->parts.size(), 2u);
		}

		TEST_F(RigidCharacterDefinitionTest, AtlasScaleEnlargesThePartsLinearPartsOnly)
		{
			root_.Write("Bundle/Definitions/textures.xml",
				R"(<TextureDefinitions><Rule Pattern="Characters/*" AtlasScale="0.5"/></TextureDefinitions>)");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			// The rules are read from the mounted bundle, so this follows Initialize, and it
			// precedes Load because they apply while the character loads.
			TextureDefinitions::Load();
			rig::Character character = SampleCharacter();
			character.parts[0].matrix = {1, 0, 0, 1, 10, 20};
			const auto d = Load(character);
			// The rules are shared by the whole program. They are cleared before the ASSERT, which
			// leaves the test when it fails and would otherwise pass them on to later tests.
			TextureDefinitions::Clear();
			ASSERT_EQ(d->GetLoadState(), Asset::StateLoaded);
			// A scale of 0.5 is made up for by 1 / 0.5 = 2 on the four linear entries, while the
			// translation (10, 20) stays.
			EXPECT_EQ(d->parts[0].matrix, (RigidCharacterDefinition::Matrix{2, 0, 0, 2, 10, 20}));
		}

		TEST_F(RigidCharacterDefinitionTest, TexturesOutsideTheFolderWarn)
		{
			struct Case
			{
				const char* name;
				const char* texture;
				std::vector<std::string> problems;
			};
			// From Characters/a the path "../x.png" leaves the character's folder but not the
			// bundle, which gives one warning. From the top folder it leaves both, which gives
			// two. An absolute path gets only the refusal.
			const Case cases[] = {
				{"Characters/a/test.rig", "body.png", {}},
				{"Characters/a/test.rig", "../x.png", {"WARNING: Character Characters/a/test.rig uses non-local texture ../x.png\n"}},
				{"test.rig", "../x.png",
					{"WARNING: Character test.rig uses non-local texture ../x.png\n",
						"WARNING: Character test.rig refuses texture ../x.png outside the bundle\n"}},
				{"test.rig", "/etc/x.png", {"WARNING: Character test.rig refuses texture /etc/x.png outside the bundle\n"}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.name) + " " + c.texture);
				cache_.Flush(AssetPersistence::Forever);
				rig::Character character = SampleCharacter();
				character.textures = {c.texture};
				const auto d = Load(character, c.name);
				EXPECT_EQ(log_.Problems(), c.problems);
				ASSERT_EQ(d->GetLoadState(), Asset::StateLoaded);
				// Even a refused texture keeps its place in the list, so the texture indices of
				// the parts still hold.
				EXPECT_EQ(d->textures.size(), 1u);
			}
		}

		TEST_F(RigidCharacterDefinitionTest, ReloadLoadsAgainOnlyWhenItsFileChanged)
		{
			const auto d = Load(SampleCharacter());
			rig::Character changed = SampleCharacter();
			changed.bones.push_back({"extra", 1});
			root_.Write("Bundle/Characters/test.rig", rig::Write(changed));
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");

			const std::string other = "Characters/other.rig";
			d->Reload(cache_, ChangedFileSet({const_string_range(other)}));
			// The file already holds three bones, so finding two proves that a change to another
			// file did not cause a read.
			EXPECT_EQ(d->bones.size(), 2u);
			const std::string own = "Characters/test.rig";
			d->Reload(cache_, ChangedFileSet({const_string_range(other), const_string_range(own)}));
			EXPECT_EQ(d->GetLoadState(), Asset::StateLoaded);
			EXPECT_EQ(d->bones.size(), 3u);
		}

		TEST_F(RigidCharacterDefinitionTest, LoadableCharacterFilesAreToldApart)
		{
			rig::Character broken = SampleCharacter();
			broken.parts[0].bone = 9;
			root_.Write("Bundle/Characters/good.rig", rig::Write(SampleCharacter()));
			root_.Write("Bundle/Characters/broken.rig", rig::Write(broken));
			root_.Write("Bundle/Characters/damaged.rig", rig::Write(SampleCharacter()).substr(0, 30));
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			struct Case
			{
				const char* path;
				bool loadable;
			};
			// The three false cases are a bad bone index, a file cut to its first 30 bytes and no
			// file at all. Each must come back as false, since an exception leaving the function
			// would fail the test.
			const Case cases[] = {
				{"Characters/good.rig", true},
				{"Characters/broken.rig", false},
				{"Characters/damaged.rig", false},
				{"Characters/none.rig", false},
			};
			for (const Case& c : cases)
				EXPECT_EQ(IsLoadableRigidCharacter(c.path), c.loadable) << c.path;
		}
	}
}
