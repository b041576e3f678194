// What every reader of the saved game state does with malformed input: each
// failure is InputArchive::CorruptData with the message named here.

#include "Game/State/ArchiveNames.h"
#include "Game/State/Persistent.h"

#include "PersistentFixture.h"
#include "StateDefinitions.h"

#include "Support/AllocationWatch.h"
#include "Support/ByteMutator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using Read = std::function<void(InputArchive&)>;
		using Write = std::function<void(OutputArchive&)>;

		// One reader, the bytes of a good chunk for it, and its newest version.
		struct Reader
		{
			// Only used to name the reader when a check fails; the tag itself is written by the
			// write function.
			const char* chunk;
			Write write;
			Read read;
			// The highest version the reader accepts for the chunk that comes first in its bytes.
			// One more than this has to be refused.
			uint8_t version;
		};

		// The state is static because the write functions use it after this function has returned;
		// a plain local would be gone by then. It is filled on the first call only. Each read
		// function builds a new object, so a read that failed half way leaves nothing behind for
		// the next.
		std::vector<Reader> Readers()
		{
			static Persistent state;
			static bool filled = false;
			if (!filled)
			{
				test::FillEverything(state);
				filled = true;
			}
			return {
				{"MinI", [](OutputArchive& out) { state.resourceInventory.Write(out); },
					[](InputArchive& in) { ResourceInventory().Read(in); }, 0},
				{"Upgr", [](OutputArchive& out) { state.upgrades.Write(out); },
					[](InputArchive& in) { PlayerUpgrades().Read(in); }, 0},
				{"Coll", [](OutputArchive& out) { state.collectibles.Write(out); },
					[](InputArchive& in) { CollectiblesInventory().Read(in); }, 0},
				{"CoSt", [](OutputArchive& out) { state.collectorStats.Write(out); },
					[](InputArchive& in) { CollectorStats().Read(in); }, 0},
				{"QuSt", [](OutputArchive& out) { state.questState.Write(out); },
					[](InputArchive& in) { QuestState().Read(in); }, 0},
				{"CvHi", [](OutputArchive& out) { state.conversationHistory.Write(out); },
					[](InputArchive& in) { ConversationHistory().Read(in); }, 0},
				{"PLeD", [](OutputArchive& out) { state.levelData.at("mine_2")->Write(out); },
					[](InputArchive& in) { PersistentLevelData().Read(in); }, 1},
				{"Head", [](OutputArchive& out) { Persistent::WriteHeader(state.header, out); },
					[](InputArchive& in) {
						PersistentHeader header;
						Persistent::ReadHeader(header, in);
					},
					1},
				{"Head+Pent", [](OutputArchive& out) { state.Write(out); }, [](InputArchive& in) { Persistent().Read(in); },
					1},
			};
		}

		class ChunkReadersTest : public test::StateTest
		{
		};

		TEST_F(ChunkReadersTest, EveryReaderRejectsAWrongTagANewerVersionAndEveryCut)
		{
			for (const Reader& reader : Readers())
			{
				const Bytes good = test::Written(reader.write);
				// The undamaged bytes have to read cleanly first, otherwise the errors below could
				// have causes other than the damage done here.
				ASSERT_EQ(test::ReadError(good, reader.read), "") << reader.chunk;

				Bytes tag = good;
				// Flips the case of the tag's first letter, for example M (0x4D) to m (0x6D), and
				// leaves the length as it was.
				tag[0] ^= 0x20;
				EXPECT_EQ(test::ReadError(tag, reader.read), "Invalid tag") << reader.chunk;
				Bytes version = good;
				// The tag takes bytes 0 to 3 and the version follows in byte 4. For PLeD this
				// turns 1 into 2.
				version[4] = static_cast<uint8_t>(reader.version + 1);
				EXPECT_EQ(test::ReadError(version, reader.read), "Invalid version") << reader.chunk;
				// A cut inside a name's characters leaves a length the bytes left
				// cannot hold, which the archive names as such.
				for (std::size_t size = 0; size < good.size(); ++size)
					EXPECT_THAT(test::ReadError(Bytes(good.begin(), good.begin() + std::ptrdiff_t(size)), reader.read),
						testing::AnyOf("Unexpected end of stream", "Invalid string size value"))
						<< reader.chunk << " cut to " << size << " of " << good.size();
			}

			// The body chunk behind the header.
			Bytes body = test::EverythingBytes();
			// The loop above only damages the chunk at the front, which is Head for a whole save.
			// In these bytes the header takes 48, so the body's tag starts at 48 and its version
			// sits at 52. A change in the header's length moves both numbers.
			body[48] ^= 0x20;
			EXPECT_EQ(test::ReadError(body, [](InputArchive& in) { Persistent().Read(in); }), "Invalid tag");
			// Built afresh so that the wrong tag from the previous check can't hide the version
			// error.
			body = test::EverythingBytes();
			body[52] = 0x02;
			EXPECT_EQ(test::ReadError(body, [](InputArchive& in) { Persistent().Read(in); }), "Invalid version");
		}

		// Head and the body fields up to the level-data map, fresh.
		void WriteBodyStart(OutputArchive& out)
		{
			// Written field by field rather than through Persistent::Write, so that a caller can
			// go on with a malformed map. The order and widths have to follow the body's layout; a
			// field too many or too few would shift the map and bring up a different error.
			Persistent::WriteHeader(PersistentHeader(), out);
			out.WriteTag("Pent", 0);
			for (int i = 0; i < 3; ++i)
				out.WritePooledString("");
			out.WriteBool(false);
			out.WriteBool(false);
			for (int i = 0; i < 4; ++i)
				out.WriteRaw4(0.0f);
		}

		// A level-data map of one empty entry "a" and then the entry after it.
		Write LevelDataEntries(uint8_t secondPointer, const char* secondName = "b")
		{
			// Captures by value, as the returned function runs after this one has ended. Only the
			// pointer secondName is copied, so the text has to outlive the function, as a string
			// literal does.
			return [=](OutputArchive& out) {
				WriteBodyStart(out);
				out.WriteVarint(2);
				out.WritePooledString("a");
				out.WriteRaw1(uint8_t{0});
				out.WritePooledString(secondName);
				// The last byte written. A value of 0 stands for an entry without data, 2 and 3
				// are reported as shared pointers, and 4 as an unknown type. Nothing follows, so a
				// reader that let a bad value through would run into the end of the stream
				// instead.
				out.WriteRaw1(secondPointer);
			};
		}

		TEST_F(ChunkReadersTest, MalformedFieldsHaveTheirOwnMessages)
		{
			const Read persistent = [](InputArchive& in) { Persistent().Read(in); };
			const Read nameIntMap = [](InputArchive& in) {
				NameIntMap map;
				ReadNameIntMap(in, map);
			};
			const Read upgrades = [](InputArchive& in) { PlayerUpgrades().Read(in); };
			const Read quests = [](InputArchive& in) { QuestState().Read(in); };
			const Read collectors = [](InputArchive& in) { CollectorStats().Read(in); };
			// Builds quest chunks with one chosen fault. With twice set, the quest q is written
			// two times under a count of 2; objectiveTwice does the same for the objective o
			// inside a quest.
			const auto quest = [](int32_t status, bool twice, bool objectiveTwice) {
				return [=](OutputArchive& out) {
					out.WriteTag("QuSt", 0);
					out.WriteVarint(twice ? 2 : 1);
					for (int i = 0; i < (twice ? 2 : 1); ++i)
					{
						out.WritePooledString("q");
						out.WriteTag("QuPr", 0);
						// Written as a signed number, which lets a case use -1 as well as the too
						// large 4.
						out.WriteSignedVarint(status);
						if (status == 3)
							continue;
						out.WriteVarint(objectiveTwice ? 2 : 0);
						for (int j = 0; j < (objectiveTwice ? 2 : 0); ++j)
						{
							out.WritePooledString("o");
							out.WriteTag("QuOb", 0);
							out.WriteRaw4(int32_t{1});
						}
					}
				};
			};
			const auto collector = [](uint8_t raised, bool twice) {
				return [=](OutputArchive& out) {
					out.WriteTag("CoSt", 0);
					out.WriteVarint(twice ? 2 : 1);
					for (int i = 0; i < (twice ? 2 : 1); ++i)
					{
						out.WritePooledString("ada");
						out.WriteTag("CoRl", 0);
						out.WriteRaw4(int32_t{1});
						out.WriteRaw4(int32_t{2});
						// Written as a raw byte, since a bool could not carry the value 2 that one
						// case needs.
						out.WriteRaw1(raised);
					}
				};
			};

			struct Case
			{
				const char* what;
				Write write;
				Read read;
				// The exact text expected, so a case that fails for some other reason doesn't
				// pass.
				const char* error;
			} cases[] = {
				{"a name twice in a name-to-int map",
					[](OutputArchive& out) {
						out.WriteVarint(2);
						for (int i = 0; i < 2; ++i)
						{
							out.WritePooledString("smith");
							// The values differ, 0 and 1, while the name repeats: the key alone
							// makes the entry a duplicate.
							out.WriteRaw4(i);
						}
					},
					nameIntMap, "Duplicate key in map"},
				{"an upgrade twice",
					[](OutputArchive& out) {
						out.WriteTag("Upgr", 0);
						out.WriteVarint(2);
						for (int i = 0; i < 2; ++i)
						{
							out.WritePooledString("drill");
							out.WriteRaw4(int32_t{1});
						}
					},
					upgrades, "Duplicate key in map"},
				{"a quest twice", quest(1, true, false), quests, "Duplicate key in map"},
				{"an objective twice", quest(2, false, true), quests, "Duplicate key in map"},
				{"a collector twice", collector(0, true), collectors, "Duplicate key in map"},
				{"a level twice", LevelDataEntries(0, "a"), persistent, "Duplicate key in map"},
				{"a quest status of 4", quest(4, false, false), quests, "Invalid enum value."},
				{"a quest status of -1", quest(-1, false, false), quests, "Invalid enum value."},
				{"a collector's raised flag of 2", collector(2, false), collectors, "Invalid bool value"},
				{"a header flag of 2",
					[](OutputArchive& out) {
						PersistentHeader header;
						header.postgame = true;
						Persistent::WriteHeader(header, out);
						// Cuts off the last two bytes of a good header and writes 2 and false in
						// their place. The length stays right, so the flag's value is the only
						// thing left to complain about.
						out.Truncate(out.GetSize() - 2);
						out.WriteRaw1(uint8_t{2});
						out.WriteBool(false);
					},
					[](InputArchive& in) {
						PersistentHeader header;
						Persistent::ReadHeader(header, in);
					},
					"Invalid bool value"},
				{"a slot of version 1",
					[](OutputArchive& out) {
						out.WriteTag("MinI", 0);
						out.WriteVarint(1);
						// The slot's own version, which stands here without a tag. The 1 written
						// before it is the count of slots.
						out.WriteVarint(1);
						out.WritePooledString("iron");
						out.WriteRaw4(int32_t{1});
					},
					[](InputArchive& in) { ResourceInventory().Read(in); }, "Invalid version"},
				{"a collectible of version 1",
					[](OutputArchive& out) {
						out.WriteTag("Coll", 0);
						out.WriteVarint(1);
						// The outer chunk keeps version 0, so the error has to come from the
						// version of the single collectible inside it.
						out.WriteTag("CoSl", 1);
						out.WritePooledString("idol");
						out.WritePooledString("");
						out.WriteRaw1(uint8_t{0});
						out.WriteRaw4(int32_t{0});
						out.WritePooledString("");
					},
					[](InputArchive& in) { CollectiblesInventory().Read(in); }, "Invalid version"},
				{"a level-data pointer byte of 2", LevelDataEntries(2), persistent,
					"Contains non-unique shared_ptr which is not enabled."},
				{"a level-data pointer byte of 3", LevelDataEntries(3), persistent,
					"Contains non-unique shared_ptr which is not enabled."},
				{"a level-data pointer byte of 4", LevelDataEntries(4), persistent, "Invalid smart object type"},
			};
			for (const Case& c : cases)
				EXPECT_EQ(test::ReadError(test::Written(c.write), c.read), c.error) << c.what;
		}

		// Counts are checked against the bytes left before anything is sized
		// for them.
		TEST_F(ChunkReadersTest, ACountBeyondTheBytesLeftAllocatesNothing)
		{
			const auto counted = [](const char* tag, uint32_t version) {
				return [=](OutputArchive& out) {
					out.WriteTag(tag, version);
					// States 268,435,455 items with only 8 bytes behind the count, too few even at
					// one byte per item.
					out.WriteVarint(0x0FFFFFFF);
					// The length is given because the text consists of zero bytes, where a search
					// for the terminator would stop at once.
					out.WriteBytes("\0\0\0\0\0\0\0\0", 8);
				};
			};
			struct Case
			{
				const char* what;
				Write write;
				Read read;
			} cases[] = {
				{"slots", counted("MinI", 0), [](InputArchive& in) { ResourceInventory().Read(in); }},
				{"collectibles", counted("Coll", 0), [](InputArchive& in) { CollectiblesInventory().Read(in); }},
				{"collectors", counted("CoSt", 0), [](InputArchive& in) { CollectorStats().Read(in); }},
				{"quests", counted("QuSt", 0), [](InputArchive& in) { QuestState().Read(in); }},
				{"upgrade tiers", counted("Upgr", 0), [](InputArchive& in) { PlayerUpgrades().Read(in); }},
				{"conversations", counted("CvHi", 0), [](InputArchive& in) { ConversationHistory().Read(in); }},
				{"a blob",
					[](OutputArchive& out) {
						out.WriteTag("PLeD", 1);
						// An empty but well-formed grid comes first, so that the reader gets as
						// far as the blob's length.
						ByteGrid().WriteChunk(out);
						out.WriteVarint(0x0FFFFFFF);
						out.WriteBytes("\0\0\0", 3);
					},
					[](InputArchive& in) { PersistentLevelData().Read(in); }},
				{"levels",
					[](OutputArchive& out) {
						// The fields ahead of the map have to be valid, or the read would fail
						// before reaching the count of levels.
						WriteBodyStart(out);
						out.WriteVarint(0x0FFFFFFF);
						out.WriteBytes("\0\0\0", 3);
					},
					[](InputArchive& in) { Persistent().Read(in); }},
				{"a name list",
					[](OutputArchive& out) {
						out.WriteVarint(0x0FFFFFFF);
						out.WriteBytes("\0\0\0", 3);
					},
					[](InputArchive& in) {
						std::vector<std::string> list;
						ReadNameList(in, list);
					}},
			};
			for (const Case& c : cases)
			{
				const Bytes bytes = test::Written(c.write);
				// Created after the bytes have been written, so that only what the reader
				// allocates is measured.
				const test::AllocationWatch watch;
				EXPECT_EQ(test::ReadError(bytes, c.read), "Unexpected end of stream") << c.what;
				// Where allocations can't be watched, the message above is the only check.
				if (test::AllocationWatch::Available())
				{
					// Leaves room for small allocations, such as those for the error itself, but
					// not for storage sized by the stated count.
					EXPECT_LT(watch.Largest(), std::size_t{4096}) << c.what;
				}
			}
		}

		// The short, seeded stand-in for the fuzz target of builds without
		// clang: damaged saves read or throw CorruptData, nothing else.
		TEST_F(ChunkReadersTest, DamagedSavesOnlyEverThrowCorruptData)
		{
			const Bytes good = test::EverythingBytes();
			// The fixed seed makes the same damage come up in each execution, so a failing run can
			// be repeated.
			test::ByteMutator mutator(45);
			for (int run = 0; run < 2000; ++run)
			{
				// Each run damages a new copy of the good save, so changes don't pile up from one
				// run to the next.
				std::string bytes(good.begin(), good.end());
				// Even runs change bytes and odd runs use ExtremeField, 1000 of each.
				if (run % 2 == 0)
					mutator.ChangeBytes(bytes);
				else
					mutator.ExtremeField(bytes);
				Persistent read;
				// A read that succeeds is fine too, as some damage still leaves a readable save.
				// Only CorruptData is caught; any other exception leaves the test body and makes
				// googletest report a failure.
				try
				{
					InputArchive in = test::ArchiveOf(Bytes(bytes.begin(), bytes.end()));
					read.Read(in);
				}
				catch (const InputArchive::CorruptData&)
				{
				}
			}
		}
	}
}
