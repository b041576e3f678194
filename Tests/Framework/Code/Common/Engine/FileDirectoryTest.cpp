/*
 * Checks how loose files, packages and DLC folders merge into a single tree of paths, and which
 * source wins when several supply the same path. The larger tests write a real folder tree with
 * zip packages to a temporary place, initialize the file handler over it, and then read, look up
 * and search through the handler. The remaining ones cover a missing bundle, a broken package,
 * growth of the directory and the byte order used for comparing names. The handler's state is
 * process-wide, so each test that uses it initializes it again for its own folder.
 */
#include "Common/Engine/FileDirectory.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		using FileHandler::RootPath;
		using test::ZipWriter;

		// A size-prefixed zlib buffer, as the ".z" files of the bundle are stored.
		std::string SizePrefixed(const std::string& data)
		{
			// The size of the data before compression is written as four bytes, lowest first,
			// ahead of the zlib stream. For the four characters of "<d/>" the prefix is 4, 0, 0,
			// 0.
			const std::uint32_t size = static_cast<std::uint32_t>(data.size());
			std::string bytes;
			for (int shift = 0; shift < 32; shift += 8)
				bytes += static_cast<char>((size >> shift) & 0xFF);
			return bytes + test::ZlibCompress(data);
		}

		std::optional<std::string> ReadBundle(const std::string& path)
		{
			SharedByteArray bytes;
			const int size = FileHandler::ReadFile(path, bytes, RootPath::Bundle, false);
			// A size of zero stands for a missing file, so an empty file can't be told from an
			// absent one here. The files that tests expect to read therefore have some content.
			if (size == 0)
				return std::nullopt;
			// The string is built from the size and not up to a terminator, so zero bytes in the
			// data would be kept.
			return std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size));
		}

		// One tree with every way two sources can supply one path:
		//   Bundle/            x.txt u.txt d.xml.z .hidden.txt .git/config
		//                      a.vekpak b.vekpak Packs/p.vekpak
		//   DLC/0empty/        only hidden and empty things
		//   DLC/1first/        w.txt f.xml m.vekpak
		//   DLC/2second/       w.txt u.txt n.vekpak
		//   DLC/.hidden/       h.txt
		class BundleDirectoryTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				const std::string bundle = root_.String() + "/Bundle";
				root_.Write("Bundle/x.txt", "bundle x");
				root_.Write("Bundle/u.txt", "bundle u");
				root_.Write("Bundle/d.xml.z", SizePrefixed("<d/>"));
				root_.Write("Bundle/.hidden.txt", "hidden");
				root_.Write("Bundle/.git/config", "hidden folder");

				ZipWriter a;
				a.AddStored("x.txt", "pack x");
				a.AddDeflated("y.txt", "pack a y");
				a.AddStored("z.txt", "pack a z");
				// This shares its name with the loose compressed file, but the two don't collide:
				// the loose one is registered as d.xml, without the ending, and the member keeps
				// its full name.
				a.AddStored("d.xml.z", "stored as it is");
				a.AddStored("folder/", "");
				a.AddDeflated("deep/b/c.txt", "deep c");
				a.AddStored("deep/g.xml", "deep g");
				a.AddStored("only.txt", "a only");
				a.AddStored("e.xml", "e");
				root_.Write("Bundle/a.vekpak", a.Build());
				ZipWriter b;
				b.AddStored("y.txt", "pack b y");
				root_.Write("Bundle/b.vekpak", b.Build());
				ZipWriter p;
				p.AddStored("q.txt", "packs q");
				root_.Write("Bundle/Packs/p.vekpak", p.Build());

				root_.Write("DLC/0empty/.keep", "");
				// A folder without files, next to a hidden one, so that this DLC folder exists on
				// disk yet supplies nothing.
				std::filesystem::create_directories(root_.Path() / "DLC/0empty/sub");

				root_.Write("DLC/1first/w.txt", "dlc1 w");
				root_.Write("DLC/1first/f.xml", "f");
				ZipWriter m;
				m.AddStored("x.txt", "dlc1 pack x");
				m.AddStored("z.txt", "dlc1 z");
				m.AddStored("v.txt", "dlc1 v");
				root_.Write("DLC/1first/m.vekpak", m.Build());

				root_.Write("DLC/2second/w.txt", "dlc2 w");
				root_.Write("DLC/2second/u.txt", "dlc2 u");
				ZipWriter n;
				n.AddDeflated("v.txt", "dlc2 v");
				root_.Write("DLC/2second/n.vekpak", n.Build());

				root_.Write("DLC/.hidden/h.txt", "hidden dlc");

				// Called last, once the tree is complete. Only the bundle and save folders are
				// passed in; the DLC folders are found beside the bundle.
				FileHandler::Initialize(bundle, root_.String() + "/Save");
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		// Two rules decide: a loose file beats any package member, and among sources of the same
		// kind the later one wins. For x.txt, the loose bundle file beats the members in a.vekpak
		// and in the later m.vekpak. For z.txt there is no loose file, so m.vekpak beats a.vekpak.
		TEST_F(BundleDirectoryTest, EachPathReadsFromTheSourceThatTakesPrecedence)
		{
			struct Case
			{
				const char* path;
				std::optional<std::string> expected;
				const char* why;
			};
			const Case cases[] = {
				{"x.txt", "bundle x", "a loose file wins over members of the bundle's and a DLC's packages"},
				{"y.txt", "pack b y", "the package listed later wins within one content"},
				{"z.txt", "dlc1 z", "a later content's package wins over an earlier one's"},
				{"v.txt", "dlc2 v", "a later DLC folder's package wins over an earlier one's"},
				{"only.txt", "a only", "a member nothing else supplies"},
				{"w.txt", "dlc2 w", "a later DLC folder's loose file wins over an earlier one's"},
				{"u.txt", "dlc2 u", "a DLC folder's loose file wins over the bundle's"},
				{"Packs/q.txt", "packs q", "a package provides paths under its own folder"},
				{"q.txt", std::nullopt, "... and not at the top"},
				{"deep/b/c.txt", "deep c", "a deflated member in subfolders"},
				{"d.xml", "<d/>", "a loose .z file is found without .z and inflated"},
				{"d.xml.z", "stored as it is", "a member named .z is read as stored"},
				{"folder/", std::nullopt, "a folder member adds nothing"},
				{"folder", std::nullopt, "... not even the folder as a file"},
				{".hidden.txt", std::nullopt, "hidden file"},
				{".git/config", std::nullopt, "file in a hidden folder"},
				{"h.txt", std::nullopt, "file of a hidden DLC folder"},
				{".keep", std::nullopt, "hidden file of an empty DLC folder"},
				{"a.vekpak", std::nullopt, "a package is not a file of the tree"},
				{"DLC/1first/w.txt", std::nullopt, "DLC files lie in the tree's top, not under DLC/"},
			};
			for (const Case& c : cases)
			{
				EXPECT_EQ(ReadBundle(c.path), c.expected) << c.path << ": " << c.why;
				// Existence and reading must agree for each path, so a hidden or shadowed source
				// can't show up in one and not the other.
				EXPECT_EQ(FileHandler::FileExists(RootPath::Bundle, c.path), c.expected.has_value()) << c.path;
			}
			ASSERT_NE(FileHandler::GetDirectory(), nullptr);
			EXPECT_TRUE(FileHandler::GetDirectory()->CheckConsistency());
			// The five are a, b and Packs/p from the bundle, m from the first DLC and n from the
			// second.
			EXPECT_EQ(FileHandler::GetDirectory()->GetPackageCount(), 5u);
		}

		TEST_F(BundleDirectoryTest, EmptyAndHiddenDlcFoldersTakeNoContentNumber)
		{
			const std::vector<mapped_const_string_ref>& roots = FileHandler::GetContentRoots();
			// The folder 0empty sorts before the others but supplies no file, so it takes up no
			// place, and the hidden folder is left out as well.
			ASSERT_EQ(roots.size(), 2u);
			EXPECT_STREQ(roots[0].c_str(), (root_.String() + "/DLC/1first").c_str());
			EXPECT_STREQ(roots[1].c_str(), (root_.String() + "/DLC/2second").c_str());
			// The first DLC that holds files is content 1, and its package is read
			// from its own folder.
			EXPECT_EQ(ReadBundle("v.txt"), "dlc2 v");
			EXPECT_FALSE(log_.Contains("ERROR")) << ::testing::PrintToString(log_.Lines());
		}

		TEST_F(BundleDirectoryTest, FolderSearchesListFilesInRegistrationOrder)
		{
			struct Case
			{
				const char* folder;
				const char* pattern;
				bool topFolderOnly;
				std::vector<std::string> expected;
			};
			// A path keeps the place where it was first registered, even when a later source takes
			// it over: u.txt stays second although its content comes from the second DLC. One
			// trailing slash on the folder is accepted, while a doubled slash, a backslash or
			// different case finds nothing.
			const Case cases[] = {
				// Loose files of the bundle first, in listing order, then the
				// packages' members, then each DLC's; a subfolder's files come
				// where the subfolder was first met.
				{"", "*.xml", false, {"d.xml", "deep/g.xml", "e.xml", "f.xml"}},
				{"", "*", true,
					{"d.xml", "u.txt", "x.txt", "y.txt", "z.txt", "d.xml.z", "only.txt", "e.xml", "f.xml", "w.txt",
						"v.txt"}},
				{"", "?.txt", true, {"u.txt", "x.txt", "y.txt", "z.txt", "w.txt", "v.txt"}},
				{"deep/b", "*", true, {"deep/b/c.txt"}},
				{"deep", "*", false, {"deep/b/c.txt", "deep/g.xml"}},
				{"deep", "*", true, {"deep/g.xml"}},
				{"deep/", "*", false, {"deep/b/c.txt", "deep/g.xml"}},
				{"deep\\", "*", false, {}},
				{"deep//", "*", false, {}},
				{"Deep", "*", false, {}},
				{"Packs", "*.txt", false, {"Packs/q.txt"}},
				{"folder", "*", false, {}},
				{"missing", "*", false, {}},
			};
			for (const Case& c : cases)
			{
				// The list starts with an entry of its own to show that the search appends to it,
				// and that the returned count covers only what was added.
				std::vector<std::string> found{"kept"};
				const int count = FileHandler::FindFiles(RootPath::Bundle, found, c.folder, c.pattern, c.topFolderOnly);
				std::vector<std::string> expected{"kept"};
				expected.insert(expected.end(), c.expected.begin(), c.expected.end());
				EXPECT_EQ(found, expected) << "folder '" << c.folder << "' pattern " << c.pattern;
				EXPECT_EQ(count, static_cast<int>(c.expected.size())) << c.folder;
			}
		}

		// The main thread and the loading worker read from the tree at once; a
		// member's first read fills in where its data begins.
		TEST_F(BundleDirectoryTest, ConcurrentFirstReadsAgree)
		{
			const char* paths[] = {"y.txt", "z.txt", "deep/b/c.txt", "v.txt", "Packs/q.txt", "d.xml", "x.txt"};
			// Each thread writes to its own vector, so the reads themselves are the only thing the
			// two threads share.
			std::vector<std::string> results[2];
			auto readAll = [&](int index) {
				for (const char* path : paths)
					results[index].push_back(ReadBundle(path).value_or("<missing>"));
			};
			// The worker reads the same paths in the same order as the main thread, which makes it
			// likely that both meet at a member's first read.
			std::thread worker(readAll, 1);
			readAll(0);
			worker.join();
			EXPECT_EQ(results[0], results[1]);
			EXPECT_EQ(results[0][0], "pack b y");
			EXPECT_EQ(results[0][2], "deep c");
		}

		TEST(FileDirectoryTest, MissingBundleGivesAnEmptyDirectory)
		{
			test::LogCapture log;
			test::TempFolder root;
			FileHandler::Initialize(root.String() + "/NoBundle", root.String() + "/Save");
			// A bundle folder that doesn't exist still gives a directory object, just an empty
			// one, so callers get "not found" answers and not a null pointer.
			ASSERT_NE(FileHandler::GetDirectory(), nullptr);
			EXPECT_TRUE(FileHandler::GetDirectory()->IsEmpty());
			EXPECT_FALSE(FileHandler::FileExists(RootPath::Bundle, ""));
			std::vector<std::string> found;
			EXPECT_EQ(FileHandler::FindFiles(RootPath::Bundle, found, "", "*", false), 0);
			EXPECT_TRUE(FileHandler::GetContentRoots().empty());
		}

		TEST(FileDirectoryTest, BrokenPackageContributesNothingAndOthersStillMount)
		{
			test::LogCapture log;
			test::TempFolder root;
			ZipWriter broken;
			broken.AddStored("good.txt", "read before the error");
			// Bit 0 of a zip entry's flags marks it as encrypted. The readable member comes first
			// on purpose: it must be dropped along with the rest of its package.
			broken.AddStored("bad.txt", "encrypted").flags = 1;
			root.Write("Bundle/a.vekpak", broken.Build());
			ZipWriter fine;
			fine.AddStored("other.txt", "fine");
			root.Write("Bundle/b.vekpak", fine.Build());
			root.Write("Bundle/loose.txt", "loose");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");

			EXPECT_FALSE(FileHandler::FileExists(RootPath::Bundle, "good.txt"));
			EXPECT_FALSE(FileHandler::FileExists(RootPath::Bundle, "bad.txt"));
			EXPECT_EQ(ReadBundle("other.txt"), "fine");
			EXPECT_EQ(ReadBundle("loose.txt"), "loose");
			EXPECT_TRUE(log.Contains("ERROR: File encrypted in zip "));
			// Only b.vekpak counts, as the broken package isn't kept.
			EXPECT_EQ(FileHandler::GetDirectory()->GetPackageCount(), 1u);
		}

		// The folder map views the file map's keys: growing the file map must not
		// move them, however many paths there are.
		TEST(FileDirectoryTest, FolderEntriesStayValidWhileTheTreeGrows)
		{
			FileDirectory directory;
			std::vector<std::string> expected;
			for (int i = 0; i < 3000; ++i)
			{
				std::string key = "f";
				key.append(std::to_string(i % 7)).append("/s").append(std::to_string(i % 5));
				key.append("/n").append(std::to_string(i)).append(".txt");
				directory.AddFile("/disk/" + key, key, false);
				// The remainders by 7 and 5 repeat together every 35 numbers, so this picks 31,
				// 66, 101 and so on up to 2971, 85 keys in all, collected in the order they were
				// added.
				if (i % 7 == 3 && i % 5 == 1)
					expected.push_back(key);
			}
			// Updating a present key changes its record, not the folders.
			directory.AddFile("/elsewhere", "f3/s1/n31.txt", true);
			EXPECT_TRUE(directory.CheckConsistency());
			EXPECT_EQ(directory.GetFileCount(), 3000u);
			std::vector<std::string> found;
			directory.FindFiles("n*", true, found, "f3/s1");
			EXPECT_EQ(found, expected);
			const FileRecord* record = directory.Find("f3/s1/n31.txt");
			ASSERT_NE(record, nullptr);
			EXPECT_EQ(record->diskPath, "/elsewhere");
			EXPECT_TRUE(record->compressed);
			// A folder's path is not a file's path, so looking it up gives null.
			EXPECT_EQ(directory.Find("f3/s1"), nullptr);
		}

		TEST(FileDirectoryTest, CompareRangesOrdersBytesAsUnsigned)
		{
			struct Case
			{
				const char* a;
				const char* b;
				int sign;
			};
			const Case cases[] = {
				{"", "", 0},
				{"abc", "abc", 0},
				{"abc", "abd", -1},
				{"abd", "abc", 1},
				{"ab", "abc", -1},
				{"abc", "a", 1},
				{"\x80", "a", 1},  // a byte above 0x7F sorts after ASCII
				{"A", "a", -1},
			};
			for (const Case& c : cases)
			{
				const int result = CompareRanges(c.a, c.b);
				// The result is reduced to -1, 0 or 1, since the cases state only the order and
				// not the size of the difference.
				EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
			}
			// When one range is the start of the other, the result is the difference in length: 2
			// - 4 = -2.
			EXPECT_EQ(CompareRanges("ab", "abcd"), -2);
			// The length is given explicitly, so the zero byte doesn't end the comparison, and the
			// bytes after it decide: 'b' - 'c' = -1.
			EXPECT_EQ(CompareRanges(const_string_range("a\0b", 3), const_string_range("a\0c", 3)), -1);
		}
	}
}
