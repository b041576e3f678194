#include "Common/Engine/Data/AssetSet.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/AssetListers.h"
#include "Common/Shared/StringTools.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The stand-ins of the framework's asset classes; their readable names label
// the members below.
namespace vek::assetsettest
{
	// Loads at once.
	class Loads : public Asset
	{
	public:
		void Load(AssetHandler&) override
		{
			SetLoadState(StateLoading);
			SetLoadState(StateLoaded);
		}
		void Reload(AssetHandler&, const ChangedFileSet&) override {}
	};

	// Font and its siblings add nothing but a distinct type, which registration and the labels of
	// Members go by.
	class Font : public Loads
	{
	};
	class SpriteSet : public Loads
	{
	};
	class ParticleSet : public Loads
	{
	};
	class Tileset : public Loads
	{
	};

	// Its data cannot be read.
	class Broken : public Asset
	{
	public:
		void Load(AssetHandler&) override
		{
			SetLoadState(StateLoading);
			SetLoadState(StateFailed);
		}
		void Reload(AssetHandler&, const ChangedFileSet&) override {}
	};

	// As the set sees an asset that another thread is still loading.
	class StillLoading : public Asset
	{
	public:
		// Stays in the loading state for good, so no second thread is needed.
		void Load(AssetHandler&) override { SetLoadState(StateLoading); }
		void Reload(AssetHandler&, const ChangedFileSet&) override {}
	};

	// A texture cache whose physical textures are ints it owns; two texture
	// names may share one physical texture, as atlas regions do.
	class FakeTextures : public ITextureCache
	{
	public:
		// Kept apart from the cache because the handler takes ownership of the cache; the fixture
		// holds this part and reaches it from outside.
		struct Shared
		{
			std::map<std::string, std::shared_ptr<int>> byName;
			std::map<std::string, std::vector<std::string>> folders;
			std::vector<std::string> requests;
		};

		explicit FakeTextures(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

		void Flush() override {}
		void LogTextures() override {}

		PhysicalTextureRef LoadSetTexture(const std::string& name) override
		{
			shared_->requests.push_back(name);
			const auto where = shared_->byName.find(name);
			// The returned reference shares its count with the int in byName, which lets a test
			// count the set's references; an unknown name gives null.
			return where != shared_->byName.end() ? where->second : nullptr;
		}

		std::vector<PhysicalTextureRef> LoadSetFolder(const std::string& folder) override
		{
			shared_->requests.push_back("folder " + folder);
			// An unknown folder gives an empty list, while a name listed in a folder but absent
			// from byName throws.
			std::vector<PhysicalTextureRef> textures;
			for (const std::string& name : shared_->folders[folder])
				textures.push_back(shared_->byName.at(name));
			return textures;
		}

	private:
		std::shared_ptr<Shared> shared_;
	};
}

namespace vek
{
	namespace
	{
		using namespace assetsettest;
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;
		using ::testing::UnorderedElementsAre;

		class AssetSetTest : public ::testing::Test
		{
		protected:
			// The bundle tree the folder entries are listed from, the sets, and a
			// cache with the framework's registrations over stand-in classes.
			void Mount(const std::string& sets)
			{
				for (const char* path : {"Fonts/title.fnt", "Fonts/menu/small.fnt", "Fonts/menu/small.png",
						 "Sprites/hero/spriteset.dat", "Sprites/hero/hero.png", "Sprites/enemies/bat/spriteset.dat",
						 "Sprites/empty/notes.txt", "Particles/dust.pe", "Particles/fire/spark.pe",
						 "Particles/dust.pe.old"})
					root_.Write(std::string("Bundle/") + path, "x");
				root_.Write("Bundle/Definitions/assetsets.xml", "<AssetSets>" + sets + "</AssetSets>");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				table_.ParseFile("Definitions/assetsets.xml");

				handler_ = std::make_unique<AssetHandler>(std::make_unique<FakeTextures>(textures_));
				// The factory below captures this reference, which names the member table_ and no
				// local, so it stays valid after Mount returns.
				const DefinitionTable<AssetSetDefinition>& table = table_;
				handler_->RegisterAssetType(
					typeid(AssetSet), "AssetSet", [&table] { return std::make_shared<AssetSet>(table); });
				// The listers turn paths into names in different ways: Fonts/title.fnt becomes
				// Fonts/title, Particles/dust.pe keeps its ending, and Sprites/hero/spriteset.dat
				// becomes Sprites/hero. Types registered without a lister cannot serve folder
				// entries.
				handler_->RegisterAssetType<Font>("Font", FileEndingDropEndingAssetLister("*.fnt"));
				handler_->RegisterAssetType<ParticleSet>("ParticleSet", FileEndingAssetLister("pe"));
				handler_->RegisterAssetType<SpriteSet>("SpriteSet", FilePatternParentFolderAssetLister("spriteset.dat"));
				handler_->RegisterAssetType<Tileset>("Tileset");
				handler_->RegisterAssetType<Broken>("Broken");
				handler_->RegisterAssetType<StillLoading>("StillLoading");
				log_.Sink().Clear();
			}

			std::shared_ptr<AssetSet> Load(const char* name) { return handler_->Get<AssetSet>(InternString(name)); }

			// "Font Fonts/title": the member's class without its namespace, and
			// its name.
			static std::vector<std::string> Members(const AssetSet& set)
			{
				std::vector<std::string> names;
				for (const std::shared_ptr<Asset>& member : set.GetMembers())
				{
					const std::string type = AssetClassName(member->GetType());
					// vek::assetsettest::Font gives Font. A name without a colon stays whole,
					// since npos + 1 wraps to 0.
					names.push_back(type.substr(type.rfind(':') + 1) + " " + member->GetName().ToStdString());
				}
				return names;
			}

			test::LogCapture log_;
			test::TempFolder root_;
			DefinitionTable<AssetSetDefinition> table_{"AssetSets", "AssetSet", "@Name", "Definitions/assetsets.xml", 0};
			std::shared_ptr<FakeTextures::Shared> textures_ = std::make_shared<FakeTextures::Shared>();
			// Declared last, so destroyed first, while the table its factory refers to still
			// exists.
			std::unique_ptr<AssetHandler> handler_;
		};

		TEST_F(AssetSetTest, MissingDefinitionFailsWithOneWarningAndHoldsNothing)
		{
			Mount(R"(<AssetSet Name="menus"><Font>Fonts/title</Font></AssetSet>)");
			const std::shared_ptr<AssetSet> set = Load("credits");

			// A failed set is still handed out, so callers have to look at its state.
			ASSERT_TRUE(set);
			EXPECT_EQ(set->GetLoadState(), Asset::StateFailed);
			EXPECT_THAT(set->GetMembers(), IsEmpty());
			EXPECT_THAT(log_.Problems(), ElementsAre("WARNING: Missing AssetSet credits\n"));
		}

		TEST_F(AssetSetTest, FolderEntriesLoadWhatEachTypesListerFindsBelowTheFolder)
		{
			// The three entries also try three spellings of a true Folder value. The result is
			// compared without order, since directory listings promise none.
			Mount(R"(<AssetSet Name="everything">
				<Font Folder="true">Fonts</Font>
				<SpriteSet Folder="1">Sprites</SpriteSet>
				<ParticleSet Folder="t">Particles</ParticleSet>
			</AssetSet>)");
			const std::shared_ptr<AssetSet> set = Load("everything");

			EXPECT_EQ(set->GetLoadState(), Asset::StateLoaded);
			EXPECT_THAT(Members(*set),
				UnorderedElementsAre("Font Fonts/title", "Font Fonts/menu/small", "SpriteSet Sprites/hero",
					"SpriteSet Sprites/enemies/bat", "ParticleSet Particles/dust.pe", "ParticleSet Particles/fire/spark.pe"));
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		TEST_F(AssetSetTest, EntriesTheCacheCannotServeAreReportedAndTheRestLoads)
		{
			// A folder entry of the unregistered Music gets the folder message, while Sound
			// without a folder is an invalid type, as is the lower-case texture. None of these
			// keeps the set from ending up loaded.
			Mount(R"(<AssetSet Name="odd">
				<AssetSet Folder="true">Sets</AssetSet>
				<Tileset Folder="true">Tiles</Tileset>
				<Music Folder="true">Music</Music>
				<texture>menu_background</texture>
				<Sound>click</Sound>
				<Font>Fonts/title</Font>
				<Tileset>Tiles/cave</Tileset>
			</AssetSet>)");
			const std::shared_ptr<AssetSet> set = Load("odd");

			EXPECT_EQ(set->GetLoadState(), Asset::StateLoaded);
			EXPECT_THAT(Members(*set), ElementsAre("Font Fonts/title", "Tileset Tiles/cave"));
			EXPECT_THAT(log_.Problems(),
				ElementsAre("ERROR: Asset type 'AssetSet' doesn't support folder.\n",
					"ERROR: Asset type 'Tileset' doesn't support folder.\n",
					"ERROR: Asset type 'Music' doesn't support folder.\n", "WARNING: Invalid asset type texture\n",
					"WARNING: Invalid asset type Sound\n"));
			// Only the exact type name goes to the texture cache.
			EXPECT_THAT(textures_->requests, IsEmpty());
		}

		TEST_F(AssetSetTest, InheritedSetLoadsTheBaseEntriesFirstAtTheBaseLevel)
		{
			// shop names no Persistence of its own and so takes state from common.
			Mount(R"(<AssetSet Name="common" Persistence="state"><Font>Fonts/body</Font><Tileset>Tiles/a</Tileset></AssetSet>
				<AssetSet Name="shop" Template="common"><Font>Fonts/prices</Font></AssetSet>)");
			const std::shared_ptr<AssetSet> set = Load("shop");

			EXPECT_THAT(Members(*set), ElementsAre("Font Fonts/body", "Tileset Tiles/a", "Font Fonts/prices"));
			EXPECT_EQ(set->GetPersistence(), AssetPersistence::State);
		}

		TEST_F(AssetSetTest, KeepsOnlyTheMembersThatEndUpLoaded)
		{
			// While the set loads, its own state is still loading, so its entry is dropped by the
			// same rule as Tiles/busy. Were it kept, the set would hold a shared pointer to itself
			// and could not be freed.
			Mount(R"(<AssetSet Name="level">
				<Broken>data/unreadable</Broken>
				<Font>Fonts/title</Font>
				<StillLoading>Tiles/busy</StillLoading>
				<AssetSet>level</AssetSet>
				<Tileset>Tiles/cave</Tileset>
			</AssetSet>)");
			const std::shared_ptr<AssetSet> set = Load("level");

			// The set asks for itself while loading, and so finds itself not loaded.
			EXPECT_THAT(Members(*set), ElementsAre("Font Fonts/title", "Tileset Tiles/cave"));
		}

		TEST_F(AssetSetTest, SetAndTheMembersOnlyItHoldsGoInOneFlush)
		{
			Mount(R"(<AssetSet Name="cutscene"><Font>Fonts/a</Font><Font>Fonts/b</Font></AssetSet>
				<AssetSet Name="loading" Persistence="state"><Font>Fonts/c</Font></AssetSet>)");
			std::shared_ptr<AssetSet> set = Load("cutscene");
			const std::shared_ptr<AssetSet> kept = Load("loading");
			const std::weak_ptr<AssetSet> watchedSet = set;
			// Weak references watch without holding, so Fonts/a is left to the set and the cache,
			// while Fonts/b is held by this test as well.
			const std::weak_ptr<Asset> onlyInSet = set->GetMembers().at(0);
			const std::shared_ptr<Asset> heldOutside = set->GetMembers().at(1);
			const std::weak_ptr<Asset> inKeptSet = kept->GetMembers().at(0);

			handler_->Flush(0);
			EXPECT_FALSE(watchedSet.expired()) << "still held by the test";

			set.reset();
			// One flush must take both: Fonts/a becomes free only once the set itself has gone.
			handler_->Flush(0);
			EXPECT_TRUE(watchedSet.expired());
			EXPECT_TRUE(onlyInSet.expired());
			EXPECT_FALSE(inKeptSet.expired()) << "a set above the flush level holds its members";
			EXPECT_EQ(heldOutside.use_count(), 2) << "the test and the cache";
		}

		TEST_F(AssetSetTest, TextureEntriesHoldOneReferencePerPhysicalTexture)
		{
			const auto button = std::make_shared<int>(1);
			// Two names of one atlas page.
			textures_->byName = {{"button", button}, {"button_pressed", button}, {"icon_ore", std::make_shared<int>(2)},
				{"icon_gem", std::make_shared<int>(3)}};
			textures_->folders["Icons"] = {"icon_ore", "icon_gem", "button"};
			Mount(R"(<AssetSet Name="hud">
				<Texture>button</Texture><Texture>button_pressed</Texture><Texture>missing</Texture>
				<Texture Folder="true">Icons</Texture>
			</AssetSet>)");
			const std::shared_ptr<AssetSet> set = Load("hud");

			// Four entries make four requests, so duplicates are sorted out after the cache
			// answers. button comes up three times and is held once; with icon_ore and icon_gem
			// that makes 3, and the null for missing is not kept.
			EXPECT_THAT(textures_->requests, ElementsAre("button", "button_pressed", "missing", "folder Icons"));
			EXPECT_EQ(set->GetTextures().size(), 3u);
			EXPECT_EQ(button.use_count(), 4) << "the test, two names and the set";
			// One reference in byName and one in the set.
			EXPECT_EQ(textures_->byName["icon_ore"].use_count(), 2);
			EXPECT_THAT(set->GetMembers(), IsEmpty());
		}

		TEST_F(AssetSetTest, ReloadStartsFromAnEmptySet)
		{
			textures_->byName = {{"button", std::make_shared<int>(1)}};
			Mount(R"(<AssetSet Name="menus" Persistence="forever"><Font>Fonts/title</Font><Texture>button</Texture></AssetSet>)");
			const std::shared_ptr<AssetSet> set = Load("menus");
			// Differs from the definition, so the forever checked at the end can come only from
			// the reload.
			set->SetPersistence(AssetPersistence::Level);

			set->Reload(*handler_, ChangedFileSet());
			EXPECT_EQ(set->GetLoadState(), Asset::StateLoaded);
			// Keeping the old members would show Fonts/title twice here.
			EXPECT_THAT(Members(*set), ElementsAre("Font Fonts/title"));
			EXPECT_EQ(set->GetTextures().size(), 1u);
			EXPECT_EQ(set->GetPersistence(), AssetPersistence::Forever) << "taken from the definition at each load";
		}
	}
}
