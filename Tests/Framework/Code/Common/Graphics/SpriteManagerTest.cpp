/*
 * Builds sprite trees from small sprite sets and checks how a manager finds definitions, owns what
 * it creates and is itself kept alive. Most tests write their definitions as XML through the
 * fixture and ask the resulting manager for sprites or labels. The last one goes the whole way
 * from an atlas list and a PNG through the asset cache to recorded draws.
 */
#include "SpriteTestSupport.h"
#include "TextureHandlerFixture.h"

#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::SpriteFixture;

		using SpriteManagerTest = SpriteFixture;

		TEST_F(SpriteManagerTest, UnknownNameWarnsAndGivesAnEmptyPointer)
		{
			const std::shared_ptr<SpriteManager> manager = Manager(R"(<Definition Name="known"/>)");
			ASSERT_TRUE(manager->IsLoaded());
			// A missing definition is no fatal error: the caller gets an empty pointer and has to
			// test for it.
			EXPECT_FALSE(manager->CreateSprite("unknown"));
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: Missing sprite: unknown\n"});
		}

		TEST_F(SpriteManagerTest, HasLabelOnlyForDefinitionsWithLabels)
		{
			const std::shared_ptr<SpriteManager> manager = Manager(R"(
				<Definition Name="plain"/>
				<Definition Name="labelled" FrameCount="4">
					<Label Frame="0" Name="intro"/><Label Frame="2" Name="bottom_screen"/>
				</Definition>
				<Definition Name="bottomOnly"><Label Frame="0" Name="bottom_screen"/></Definition>)");
			struct Case
			{
				const char* definition;
				const char* label;
				bool has;
			};
			// A definition that does not exist answers false, just like one without the label.
			const Case cases[] = {
				{"plain", "bottom_screen", false},
				{"plain", "intro", false},
				{"labelled", "intro", true},
				{"labelled", "bottom_screen", true},
				{"labelled", "outro", false},
				// Its only label has no frames, yet it counts as one.
				{"bottomOnly", "bottom_screen", true},
				{"missing", "intro", false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.definition) + " " + c.label);
				EXPECT_EQ(manager->HasLabel(c.definition, InternString(c.label)), c.has);
			}
		}

		TEST_F(SpriteManagerTest, RootSpriteKeepsItsManagerAliveAndComesFromThePool)
		{
			std::shared_ptr<SpriteManager> manager = Manager(R"(
				<Definition Name="tree"><Instance Name="a" Definition="mid"/><Instance Name="b" Definition="mid"/>
				</Definition>
				<Definition Name="mid"><Instance Name="leaf" Definition="leaf"/></Definition>
				<Definition Name="leaf"/>)");
			// Watches the manager without owning it, so it can tell when the last owner lets go.
			const std::weak_ptr<SpriteManager> watch = manager;
			boost::intrusive_ptr<Sprite> sprite = manager->CreateSpriteAt("tree", {3.0f, 4.0f});
			ASSERT_TRUE(sprite);
			EXPECT_EQ(sprite->refCount, 1);
			EXPECT_EQ(sprite->position, (fpVector2{3.0f, 4.0f}));
			EXPECT_TRUE(sprite->dirty);
			// Each of the two mid instances brings itself and one leaf: 2 * (1 + 1) = 4. The root
			// is not counted.
			EXPECT_EQ(sprite->definition->descendantCount, 4);
			// Pools are looked up by object size, so the count may include other live objects; the
			// test compares it with an earlier reading and not with a fixed number.
			ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(Sprite));
			ASSERT_NE(pool, nullptr);
			const std::uint32_t live = pool->GetLiveCount();

			// After this and the flush, neither the test nor the cache holds the manager, so the
			// sprite must be what keeps it alive.
			manager.reset();
			cache_.Flush(AssetPersistence::Forever);
			EXPECT_FALSE(watch.expired());
			// Sprites deep in the tree point at the same manager as the root.
			EXPECT_EQ(sprite->children[1].children[0].manager, watch.lock().get());
			EXPECT_EQ(sprite->children[1].GetName(), "b");

			sprite.reset();
			cache_.Flush(AssetPersistence::Forever);
			EXPECT_TRUE(watch.expired());
			// Dropping the whole tree of five sprites lowers the count by just one, so the root
			// alone is a pool object and its descendants are not.
			EXPECT_EQ(pool->GetLiveCount(), live - 1);
		}

		TEST_F(SpriteManagerTest, CacheListsTheFoldersThatHoldASpriteSet)
		{
			// The returned managers are dropped, as the lister is asked about folders and not
			// about loaded sets.
			Manager(R"(<Definition Name="d"/>)", "FrameRate=\"10\"", "Sprites/One");
			Manager(R"(<Definition Name="d"/>)", "FrameRate=\"10\"", "Sprites/Deep/Two");
			const std::optional<AssetTypeInfo> type = cache_.FindAssetType("SpriteSet");
			ASSERT_TRUE(type.has_value());
			std::vector<std::string> folders = type->folderLister("Sprites");
			// Sorted so that the test does not depend on the order the lister walks in.
			// Sprites/Deep holds no set of its own and must not appear.
			std::sort(folders.begin(), folders.end());
			EXPECT_EQ(folders, (std::vector<std::string>{"Sprites/Deep/Two", "Sprites/One"}));
		}

		using SpriteTexturesTest = test::TextureHandlerFixture;

		TEST_F(SpriteTexturesTest, ImagesComeFromTheAtlasListAndAMissingOneDrawsOnlyItsChildren)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			Write("Sprites/Art/atlas.lst", "atlases:\nart_0\n");
			// Each line gives a picture's x, y, width and height on the page, so box and bar lie
			// side by side on the 16 by 8 image written next.
			Write("Sprites/Art/art_0.txt", "box = 0 0 8 8\nbar = 8 0 8 4\n");
			WritePng("Sprites/Art/art_0", 16, 8);
			test::WriteSpriteSet(root_, "Bundle/Sprites/Art", test::SpriteSetXml(R"(
				<Definition Name="scene">
					<Instance Name="boxed" Definition="box" LastFrame="1"/>
					<Instance Name="blank" Definition="ghost" LastFrame="1"/>
				</Definition>
				<Definition Name="box" Image="box" OffsetX="-4" OffsetY="-4"/>
				<Definition Name="ghost" Image="absent"><Instance Name="inside" Definition="bar"/></Definition>
				<Definition Name="bar" Image="bar"/>)"));
			Mount();
			AssetHandler cache(std::make_unique<TextureHandler>());
			RegisterSpriteManagerAssetType(cache);
			const std::shared_ptr<SpriteManager> manager = cache.Get<SpriteManager>(InternString("Sprites/Art"));
			// One texture for each named picture, box and bar, although both lie on one page.
			ASSERT_EQ(manager->GetSet()->GetAtlasTextures().size(), 2u);

			boost::intrusive_ptr<Sprite> sprite = manager->CreateSprite("scene");
			EXPECT_TRUE(sprite->texture.IsEmpty());
			// The picture called absent is not in the atlas: the sprite stays without a texture,
			// and the check of the log below shows that this is not reported.
			EXPECT_TRUE(sprite->children[1].texture.IsEmpty());
			// The scene has no picture itself, so the search goes on to its children and stops at
			// the first with a texture.
			EXPECT_EQ(sprite->FindTexturedDescendant(), &sprite->children[0]);
			sprite->Update(0.0f, false, true);

			test::RecordingTextureBatch batch;
			sprite->Draw(batch);
			// The box and the bar. The bar hangs below the sprite without a picture, which must
			// still pass the draw on to its children.
			ASSERT_EQ(batch.DrawCount(), 2u);
			EXPECT_EQ(batch.GetDraw(0).record.region, (fpRect{0.0f, 0.0f, 8.0f, 8.0f}));
			// The origin is the definition's image offset with its sign turned: -4 becomes 4.
			EXPECT_EQ(batch.GetDraw(0).record.origin, (fpVector2{4.0f, 4.0f}));
			EXPECT_EQ(batch.GetDraw(1).record.region, (fpRect{8.0f, 0.0f, 8.0f, 4.0f}));
			EXPECT_EQ(batch.GetDraw(0).texture.physical->name, "Sprites/Art/art_0");
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
			sprite.reset();
		}
	}
}
