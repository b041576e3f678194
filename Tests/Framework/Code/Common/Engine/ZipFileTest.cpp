/*
 * Builds zip packages in memory with ZipWriter, sound or broken in one chosen way, and reads them
 * back through a memory source and a file source. Opening parses the end record and the central
 * directory into entries; a member's local header and data are looked at only when ReadEntry asks
 * for them. Damage to the directory therefore rejects the whole package, while damage to a member
 * fails just that member's read. The captured log is cleared between cases, because the checks
 * count error lines. Later tests drive the sources directly and feed mutated packages to the fuzz
 * readers.
 */
#include "Common/Engine/ZipCompression.h"
#include "Common/Engine/ZipFile.h"
#include "Common/Engine/ZipFileSourceFopen.h"
#include "Common/Engine/ZipFileSourceMemory.h"

#include "Fuzz/ZipFuzzReaders.h"
#include "Support/ByteMutator.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		using test::ZipMember;
		using test::ZipWriter;

		// An array exactly as long as the bytes, so that the sanitizer reports
		// any read past them.
		SharedByteArray ToArray(const std::string& bytes)
		{
			// An empty string still gets a non-null array of length zero; only the copy is
			// skipped.
			SharedByteArray array(new unsigned char[bytes.size()]);
			if (!bytes.empty())
				std::memcpy(array.get(), bytes.data(), bytes.size());
			return array;
		}

		// The array does not carry its length, so the caller passes the size, usually the entry's
		// uncompressedSize.
		std::string ToString(const SharedByteArray& bytes, std::uint32_t size)
		{
			return std::string(reinterpret_cast<const char*>(bytes.get()), size);
		}

		// Compressible, but not trivially: several deflate blocks' worth.
		std::string LevelData()
		{
			// The text repeats every 97 tiles, or 766 bytes, and comes to 31580 bytes, so the
			// tests can index or cut it at fixed positions.
			std::string data;
			for (int i = 0; i < 4000; ++i)
				data += "tile " + std::to_string(i % 97) + ";";
			return data;
		}

		enum class SourceKind
		{
			Memory,
			Disk,
		};

		// The same package read through either source: both must behave alike.
		class ZipFileTest : public ::testing::TestWithParam<SourceKind>
		{
		protected:
			// Also sets name_, which ExpectErrorNamingPackage compares with the end of the error
			// line. For the memory source the name is just a label; for the file source it is the
			// real path.
			std::shared_ptr<ZipFileSource> MakeSource(const std::string& bytes)
			{
				if (GetParam() == SourceKind::Memory)
				{
					name_ = "Packs/pack.vekpak";
					return std::make_shared<ZipFileSourceMemory>(name_, ToArray(bytes), bytes.size());
				}
				name_ = folder_.Write("pack.vekpak", bytes).string();
				return std::make_shared<ZipFileSourceFopen>(name_);
			}

			// Clears the entries first, so one test can open several packages in a loop. Pointers
			// from an earlier Find are invalid after this call.
			bool Open(const std::string& bytes)
			{
				entries_.clear();
				return zip_.Open(MakeSource(bytes), entries_);
			}

			// Returns a pointer into entries_, or null when no entry has the name.
			const ZipEntry* Find(const std::string& name) const
			{
				for (const ZipEntry& entry : entries_)
					if (entry.name == name)
						return &entry;
				return nullptr;
			}

			// The member's bytes, or nullopt when the read fails.
			std::optional<std::string> Read(const std::string& name) const
			{
				// A name missing from the directory gives nullopt too, just like a failed read, so
				// a test expecting nullopt should also check the log.
				const ZipEntry* entry = Find(name);
				if (!entry)
					return std::nullopt;
				SharedByteArray bytes;
				if (!ZipFile::ReadEntry(*entry, *entry->source, bytes))
					return std::nullopt;
				return ToString(bytes, entry->uncompressedSize);
			}

			// The one ERROR line that holds text; it must end with the package name.
			void ExpectErrorNamingPackage(const std::string& text) const
			{
				// Looks at every line captured since the last clear, so a loop must clear the sink
				// before each case or older errors are counted too.
				std::vector<std::string> matches;
				for (const std::string& line : log_.Lines())
					if (line.rfind("ERROR: ", 0) == 0 && line.find(text) != std::string::npos)
						matches.push_back(line);
				// ASSERT leaves the function here when the count is wrong, which keeps matches[0]
				// below from indexing an empty vector.
				ASSERT_EQ(matches.size(), 1u) << "no single error with: " << text;
				const std::string ending = name_ + "\n";
				EXPECT_TRUE(matches[0].size() >= ending.size() &&
					matches[0].compare(matches[0].size() - ending.size(), ending.size(), ending) == 0)
					<< matches[0];
			}

			std::size_t ErrorCount() const { return log_.CountContaining("ERROR: "); }

			// Members are destroyed in reverse order: the entries and the zip go before the
			// temporary folder and the log, so messages written while a source is destroyed still
			// have a sink.
			test::LogCapture log_;
			test::TempFolder folder_;
			std::string name_;
			ZipFile zip_;
			std::vector<ZipEntry> entries_;
		};

		// Runs each TEST_P once per source; the lambda puts Memory or Disk into the test name.
		INSTANTIATE_TEST_SUITE_P(Sources, ZipFileTest, ::testing::Values(SourceKind::Memory, SourceKind::Disk),
			[](const ::testing::TestParamInfo<SourceKind>& info) {
				return info.param == SourceKind::Memory ? "Memory" : "Disk";
			});
	}

	TEST_P(ZipFileTest, ReadsStoredAndDeflatedMembers)
	{
		ZipWriter writer;
		writer.AddStored("readme.txt", "plain bytes\n");
		writer.AddDeflated("Levels/level01.bin", LevelData());
		writer.AddDeflated("empty.txt", "");
		// A folder record: an empty stored member whose name ends in a slash. It is listed and
		// read like the others.
		writer.AddStored("Levels/", "");
		ASSERT_TRUE(Open(writer.Build()));

		ASSERT_EQ(entries_.size(), 4u);
		const char* names[] = {"readme.txt", "Levels/level01.bin", "empty.txt", "Levels/"};
		for (std::size_t i = 0; i < entries_.size(); ++i)
		{
			const ZipEntry& entry = entries_[i];
			EXPECT_EQ(entry.name, names[i]);
			// The entry holds a plain pointer to the source that zip_ owns, so an entry is usable
			// only while its source is kept.
			EXPECT_EQ(entry.source, zip_.GetSource().get());
			EXPECT_EQ(entry.dataOffset.load(), -1) << "data is located on first read only";
			EXPECT_EQ(entry.uncompressedSize, writer.members[i].data.size());
			EXPECT_EQ(entry.deflated, writer.members[i].deflate);
		}
		EXPECT_LT(entries_[1].compressedSize, entries_[1].uncompressedSize);

		for (const ZipMember& member : writer.members)
			EXPECT_EQ(Read(member.name), member.data) << member.name;
		// The offset found by the first read is kept: the data starts after the
		// local header and the name.
		EXPECT_EQ(entries_[0].dataOffset.load(), 30 + 10);
		// This second read finds the offset already set and must still give the same bytes.
		EXPECT_EQ(Read("readme.txt"), "plain bytes\n");
		EXPECT_EQ(ErrorCount(), 0u);
	}

	TEST_P(ZipFileTest, CommentsAndExtraFieldsDoNotDisturbReading)
	{
		ZipWriter writer;
		ZipMember& first = writer.AddStored("a.txt", "first");
		// The reader has to step over the name, extra field and comment to find the next record:
		// here 46 + 5 + 12 + 14 = 77 bytes. Skipping any part would misplace the record of b.txt.
		first.comment = "a file comment";
		first.centralExtra = std::string(12, 'c');
		// The local extra field is longer than the central one: the local
		// lengths say where the data begins.
		ZipMember& second = writer.AddDeflated("b.txt", LevelData());
		// Taking the central length of 4 for the local 40 would start the data 36 bytes too early.
		second.localExtra = std::string(40, 'l');
		second.centralExtra = std::string(4, 'c');
		writer.AddDeflated("c.txt", "third");
		ASSERT_TRUE(Open(writer.Build()));

		ASSERT_EQ(entries_.size(), 3u);
		for (const ZipMember& member : writer.members)
			EXPECT_EQ(Read(member.name), member.data) << member.name;
		EXPECT_EQ(ErrorCount(), 0u);
	}

	// Damage that zlib cannot see: a stored member has no check of its own, and
	// a deflate stream of other bytes of the same length inflates cleanly.
	TEST_P(ZipFileTest, MemberWhoseBytesDoNotMatchTheirChecksumIsRefused)
	{
		// One flipped bit keeps the length the same, so the size checks pass and the checksum
		// alone can tell.
		std::string flipped = LevelData();
		flipped[1234] = static_cast<char>(flipped[1234] ^ 0x01);
		struct Case
		{
			const char* what;
			std::function<ZipMember&(ZipWriter&)> add;
		} cases[] = {
			{"stored byte flipped", [&](ZipWriter& w) -> ZipMember& {
				ZipMember& m = w.AddStored("bad.txt", LevelData());
				// Replaces the bytes in the package, while the size and checksum still describe
				// the intact data.
				m.payload = flipped;
				return m;
			}},
			{"deflated stream of other bytes", [&](ZipWriter& w) -> ZipMember& {
				ZipMember& m = w.AddDeflated("bad.txt", LevelData());
				m.payload = test::DeflateRaw(flipped);
				return m;
			}},
			{"stored checksum wrong", [](ZipWriter& w) -> ZipMember& {
				ZipMember& m = w.AddStored("bad.txt", "intact bytes");
				m.crc = 0x12345678;
				return m;
			}},
			{"deflated checksum wrong", [](ZipWriter& w) -> ZipMember& {
				ZipMember& m = w.AddDeflated("bad.txt", "intact bytes");
				m.crc = 0x12345678;
				return m;
			}},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.what);
			ZipWriter writer;
			writer.AddDeflated("before.txt", "before");
			c.add(writer);
			writer.AddStored("after.txt", "after");
			ASSERT_TRUE(Open(writer.Build()));
			// Cleared after opening, so the count of one below covers the failed read alone.
			log_.Sink().Clear();

			// The handle starts out with another array; finding the same pointer afterwards shows
			// that a failed read does not replace it.
			SharedByteArray bytes = ToArray("untouched");
			unsigned char* const before = bytes.get();
			EXPECT_FALSE(ZipFile::ReadEntry(*Find("bad.txt"), *Find("bad.txt")->source, bytes));
			EXPECT_EQ(bytes.get(), before) << "nothing is handed out";
			ExpectErrorNamingPackage("Checksum mismatch for entry bad.txt in zip ");
			EXPECT_EQ(ErrorCount(), 1u);
			// The members on both sides of the bad one still read correctly.
			EXPECT_EQ(Read("before.txt"), "before");
			EXPECT_EQ(Read("after.txt"), "after");
		}
	}

	TEST_P(ZipFileTest, RejectsUnsupportedOrBrokenPackagesWithTheirError)
	{
		// The end record is taken from the last 22 bytes. The trailing bytes are exactly 4 + 18 =
		// 22, so they are read in its place, and 78 56 34 12, lowest byte first, gives the
		// signature 0x12345678 in the message. An archive comment shifts the record forward in the
		// same way.
		struct Case
		{
			const char* what;
			std::function<void(ZipWriter&)> breakIt;
			std::string error;
		} cases[] = {
			{"archive comment", [](ZipWriter& w) { w.archiveComment = "made by hand"; },
				" of EndOfCentralDirectoryHeader for zip "},
			{"trailing bytes", [](ZipWriter& w) { w.trailing = std::string("\x78\x56\x34\x12", 4) + std::string(18, 'x'); },
				"Mismatching signature 0x12345678 of EndOfCentralDirectoryHeader for zip "},
			{"this disk 1", [](ZipWriter& w) { w.thisDisk = 1; }, "Only supports one disk zips, "},
			{"directory disk 2", [](ZipWriter& w) { w.directoryDisk = 2; }, "Only supports one disk zips, "},
			{"directory past the end", [](ZipWriter& w) { w.directoryOffset = 0xFFFFFF00u; },
				"Could not read to CentralDirectoryFileHeader for zip "},
			{"record signature", [](ZipWriter& w) { w.members[1].centralSignature = 0x02014b51; },
				"Mismatching signature for CentralDirectoryFileHeader for zip "},
			{"more records than written", [](ZipWriter& w) { w.recordCount = 3; },
				"Could not read to CentralDirectoryFileHeader for zip "},
			{"ZIP64 version", [](ZipWriter& w) { w.members[1].versionNeeded = 45; },
				"Zip is using unsupported features, requires version 45: "},
			{"encrypted", [](ZipWriter& w) { w.members[1].flags = 0x0001; }, "File encrypted in zip "},
			{"method 12", [](ZipWriter& w) { w.members[1].method = 12; }, "Zip is using unsupported compression "},
			{"name past the end", [](ZipWriter& w) { w.members[1].centralNameLength = 0xFFFF; },
				"Could not read file CentralDirectoryFileHeader in zip "},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.what);
			ZipWriter writer;
			writer.AddStored("good.txt", "fine");
			writer.AddDeflated("bad.txt", "one bad record rejects the package");
			// Applied after both members are added, because several cases change members[1].
			c.breakIt(writer);
			log_.Sink().Clear();
			EXPECT_FALSE(Open(writer.Build()));
			ExpectErrorNamingPackage(c.error);
		}
	}

	TEST_P(ZipFileTest, AcceptsTheSecondDirectoryDiskVersionTwentyAndOtherFlagBits)
	{
		ZipWriter writer;
		// Directory disk 1 is accepted, where 2 is refused in the test above.
		writer.directoryDisk = 1;
		writer.AddStored("a.txt", "a").versionNeeded = 20;
		// Bits 3 and 11 are set; the refused encryption flag is bit 0.
		writer.AddDeflated("b.txt", "bbbb").flags = 0x0808;  // data descriptor, UTF-8 names
		writer.AddStored("c.txt", "c").versionNeeded = 10;
		ASSERT_TRUE(Open(writer.Build()));
		ASSERT_EQ(entries_.size(), 3u);
		EXPECT_EQ(Read("b.txt"), "bbbb");
		EXPECT_EQ(ErrorCount(), 0u);
	}

	TEST_P(ZipFileTest, PackageWithNoRecordsOpensEmpty)
	{
		EXPECT_TRUE(Open(ZipWriter().Build()));
		EXPECT_TRUE(entries_.empty());
		EXPECT_EQ(ErrorCount(), 0u);
	}

	TEST_P(ZipFileTest, PackageShorterThanTheEndRecordFailsWithinItsBytes)
	{
		// The memory source's array is exactly this long: a read before its
		// first byte or past its last would be reported by the sanitizer.
		for (std::size_t size : {0, 1, 21})
		{
			// The end record takes 22 bytes, so 21 is the longest input that cannot hold one.
			SCOPED_TRACE(size);
			log_.Sink().Clear();
			EXPECT_FALSE(Open(std::string(size, 'P')));
			ExpectErrorNamingPackage("Could not read to EndOfCentralDirectoryHeader for zip ");
		}
	}

	TEST_P(ZipFileTest, BrokenMemberFailsOnlyItsOwnRead)
	{
		// Each change is made to a deflated member holding "hello", whose true size is 5; that is
		// the 5 in the messages about sizes that disagree.
		struct Case
		{
			const char* what;
			std::function<void(ZipMember&)> breakIt;
			std::string error;
		} cases[] = {
			{"local header past the end", [](ZipMember& m) { m.localHeaderOffset = 0x7FFFFFF0u; },
				"Could not read local file header for entry bad.txt zip "},
			{"compressed size past the end", [](ZipMember& m) { m.compressedSize = 1000000; },
				"Could not read file content for entry bad.txt for zip "},
			{"stored sizes disagree", [](ZipMember& m) { m.deflate = false; m.uncompressedSize = 50; },
				"Mismatching stored size 5 != 50 for entry bad.txt for zip "},
			{"size over the cap", [](ZipMember& m) { m.uncompressedSize = 0xFFFFFFFFu; },
				"Entry bad.txt too large (4294967295 bytes) for zip "},
			{"size exactly at the cap", [](ZipMember& m) {
				// A size too large for the compressed data gives the same message as one at the
				// cap. The payload is therefore made long enough to pass the ratio check, with 1
				// added because the division rounds down, so that the cap alone causes the
				// refusal.
				m.uncompressedSize = MaxUncompressedSize;
				m.payload = std::string(MaxUncompressedSize / MaxDeflateRatio + 1, '\xff');
			}, "Entry bad.txt too large (280000000 bytes) for zip "},
			// Just below the cap, with data enough to hold it, the size is let
			// through and the stream itself is what fails.
			{"size one below the cap", [](ZipMember& m) {
				m.uncompressedSize = MaxUncompressedSize - 1;
				// The low three bits of 0xff announce a final block of the reserved type 3, so
				// inflating fails at the first block.
				m.payload = std::string(MaxUncompressedSize / MaxDeflateRatio + 1, '\xff');
			}, "Corrupted compressed data"},
			{"size more than the data could hold", [](ZipMember& m) { m.uncompressedSize = 100'000'000; },
				"Entry bad.txt too large (100000000 bytes) for zip "},
			{"stream shorter than stated", [](ZipMember& m) { m.uncompressedSize = 9; },
				"Mismatching compressed size 5 != 9"},
			{"stream longer than stated", [](ZipMember& m) { m.uncompressedSize = 3; }, "Corrupted compressed data"},
			{"not a deflate stream", [](ZipMember& m) { m.payload = std::string(8, '\xff'); },
				"Corrupted compressed data"},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.what);
			ZipWriter writer;
			writer.AddStored("before.txt", "before");
			c.breakIt(writer.AddDeflated("bad.txt", "hello"));
			writer.AddDeflated("after.txt", LevelData());
			// Opening must succeed: these faults show up only when the member itself is read.
			ASSERT_TRUE(Open(writer.Build()));
			log_.Sink().Clear();

			EXPECT_EQ(Read("bad.txt"), std::nullopt);
			EXPECT_TRUE(log_.Contains("ERROR: " + c.error)) << testing::PrintToString(log_.Lines());
			EXPECT_EQ(Read("before.txt"), "before");
			EXPECT_EQ(Read("after.txt"), LevelData());
		}
	}

	TEST_P(ZipFileTest, ConcurrentReadsOfOnePackageAgree)
	{
		ZipWriter writer;
		// Even numbers are deflated and odd ones stored, so both ways of reading run side by side.
		for (int i = 0; i < 8; ++i)
		{
			const std::string name = "m" + std::to_string(i);
			if (i % 2)
				writer.AddStored(name, name + " stored");
			else
				writer.AddDeflated(name, LevelData() + name);
		}
		ASSERT_TRUE(Open(writer.Build()));

		// Every thread reads every member, the first reads racing to locate
		// the data.
		std::vector<int> failures(4, 0);
		// Each thread counts in its own element of failures, so the counters need no lock.
		// Together the threads make 4 * 5 * 8 = 160 reads.
		std::vector<std::thread> threads;
		// t is captured by value because the loop goes on changing it while the threads run; what
		// is captured by reference lives until the joins.
		for (int t = 0; t < 4; ++t)
			threads.emplace_back([&, t] {
				for (int pass = 0; pass < 5; ++pass)
					for (const ZipMember& member : writer.members)
						if (Read(member.name) != member.data)
							++failures[t];
			});
		// Joining first makes the counters final before they are compared.
		for (std::thread& thread : threads)
			thread.join();
		EXPECT_EQ(failures, std::vector<int>(4, 0));
		EXPECT_EQ(ErrorCount(), 0u);
	}

	TEST(ZipFileSource, FileThatCannotBeOpenedRejectsThePackage)
	{
		test::LogCapture log;
		test::TempFolder folder;
		const std::string path = (folder.Path() / "missing.vekpak").string();
		ZipFile zip;
		std::vector<ZipEntry> entries;
		EXPECT_FALSE(zip.Open(std::make_shared<ZipFileSourceFopen>(path), entries));
		EXPECT_TRUE(log.Contains("ERROR: Could not open file " + path + "\n"));
		// A null source is refused as well, not dereferenced.
		EXPECT_FALSE(zip.Open(nullptr, entries));
	}

	TEST(ZipFileSource, FileReadsOutsideTheFileFailWithTheirPosition)
	{
		test::LogCapture log;
		test::TempFolder folder;
		const std::string path = folder.Write("ten.bin", "0123456789").string();
		ZipFileSourceFopen source(path);
		unsigned char buffer[8] = {};
		EXPECT_FALSE(source.Read(0, buffer, 1)) << "not opened yet";
		ASSERT_TRUE(source.Open());
		EXPECT_EQ(source.GetSize(), 10);

		// 2 + 8 = 10 ends exactly at the end of the file, the last range that fits.
		EXPECT_TRUE(source.Read(2, buffer, 8));
		EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "23456789");
		EXPECT_FALSE(source.Read(8, buffer, 8));
		EXPECT_TRUE(log.Contains("ERROR: Could not read data at position 8 of size 8 in file " + path + "\n"));
		// A negative position already fails at the seek, whereas position 8 above could be reached
		// and the read itself came up short.
		EXPECT_FALSE(source.Read(-1, buffer, 1));
		EXPECT_TRUE(log.Contains("ERROR: Could not seek to position -1 in file " + path + "\n"));
		// The file stays usable after failed reads.
		EXPECT_TRUE(source.Read(0, buffer, 2));
		EXPECT_EQ(buffer[0], '0');
	}

	TEST(ZipFileSource, MemoryReadsOutsideTheBytesFailWithTheirRange)
	{
		test::LogCapture log;
		ZipFileSourceMemory source("mem", ToArray("0123456789"), 10);
		unsigned char buffer[10] = {};
		EXPECT_TRUE(source.Read(0, buffer, 10));
		// Reading nothing at the very end is allowed, but the same at position 11 is refused
		// below.
		EXPECT_TRUE(source.Read(10, buffer, 0));
		// The range is checked against 10 bytes: 4 + 7 = 11 is one too many. Each refusal must log
		// one line with the offset and length as asked for.
		struct Case
		{
			std::int64_t offset;
			std::uint32_t length;
		} cases[] = {
			{4, 7},
			{-1, 1},
			{11, 0},
			{std::numeric_limits<std::int64_t>::max() - 2, 5},  // would wrap in the sum
			{0, 0xFFFFFFFFu},
		};
		for (const Case& c : cases)
		{
			log.Sink().Clear();
			EXPECT_FALSE(source.Read(c.offset, buffer, c.length));
			EXPECT_EQ(log.Lines(), std::vector<std::string>{"ERROR: Not enough data to read at position " +
				std::to_string(c.offset) + " of size " + std::to_string(c.length) + ", source: mem\n"});
		}
		// A shared read checks the range before it allocates the length.
		SharedByteArray output = ToArray("x");
		EXPECT_FALSE(source.ReadShared(2, output, 0xFFFFFFF0u));
		// The handle held an array before the call, so this failure empties it, unlike
		// ZipFile::ReadEntry, which leaves it as it was.
		EXPECT_FALSE(output);
		EXPECT_TRUE(source.ReadShared(6, output, 4));
		EXPECT_EQ(ToString(output, 4), "6789");
	}

	TEST(ZipFileSource, MemoryBytesStillSharedAtDestructionAreReported)
	{
		test::LogCapture log;
		// This handle outlives the block below, so the second source is not the sole owner when it
		// is destroyed. The first source gets a temporary array that nobody else holds.
		SharedByteArray bytes = ToArray("abc");
		{
			ZipFileSourceMemory unique("unique.vekpak", ToArray("abc"), 3);
			ZipFileSourceMemory shared("shared.vekpak", bytes, 3);
		}
		EXPECT_EQ(log.Lines(), std::vector<std::string>{
			"WARNING: ZipFileSourceMemory data not uniquely owned at time of destruction, source: shared.vekpak\n"});
	}

	TEST(ZipFileFuzz, MutatedPackagesNeverReadOutsideTheirBytes)
	{
		test::LogCapture log;
		ZipWriter writer;
		writer.AddStored("a.txt", "stored member");
		ZipMember& deflated = writer.AddDeflated("Levels/b.bin", LevelData().substr(0, 3000));
		deflated.localExtra = "extra";
		deflated.comment = "c";
		writer.AddDeflated("c.txt", "third");
		const std::string valid = writer.Build();
		// Proves that all three members can be read before anything is changed, so later failures
		// come from the mutations.
		ASSERT_EQ(fuzz::ReadZipPackage(reinterpret_cast<const std::uint8_t*>(valid.data()), valid.size()).membersRead,
			3u);

		// A fixed seed repeats the same 3000 mutations on every run.
		test::ByteMutator mutate(20240601);
		auto pick = [&](std::size_t below) { return mutate.Pick(below); };
		int opened = 0;
		for (int run = 0; run < 3000; ++run)
		{
			std::string bytes = valid;
			switch (pick(4))
			{
			case 0:
				mutate.ChangeBytes(bytes);
				break;
			case 1:
				mutate.ExtremeField(bytes);
				break;
			case 2:  // cut short, or cut inside and the end record kept
			{
				// keep is below the full size, so at least the last byte is cut. Pasting the end
				// record back, the last 22 bytes, lets the reader get past it to a directory
				// offset that no longer fits the shortened package.
				const std::size_t keep = pick(bytes.size());
				bytes = pick(2) ? bytes.substr(0, keep) : bytes.substr(0, keep) + valid.substr(valid.size() - 22);
				break;
			}
			default:  // a field of the central directory or end record
			{
				// The end record, three central records of 46 bytes, and 30 more for their names
				// and the comment, which take 5 + 12 + 5 + 1 = 23: 190 bytes in all.
				const std::size_t tail = 22 + 46 * 3 + 30;
				// pick yields 0 to 189 here, so the change falls between the last byte and the
				// 190th from the end.
				bytes[bytes.size() - 1 - pick(tail)] = static_cast<char>(pick(256));
				break;
			}
			}
			const fuzz::ZipReadResult result =
				fuzz::ReadZipPackage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
			// The same bytes also go through the reader for length-prefixed buffers. Its result is
			// not looked at; the call is there for the sanitizer to watch.
			fuzz::ReadSizePrefixed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
			opened += result.opened;
		}
		// Enough mutations leave the package readable to reach the members.
		EXPECT_GT(opened, 300);
	}
}
