/*
 * Loads effect files from a temporary bundle through the asset handler and checks the table of
 * definitions read from them: which files a set name takes in, which record wins when a name
 * repeats, and what a failed load or a reload leaves behind. Managers get the table by set name
 * and create effects that point at its records but keep their own state, so a reload has to
 * respect effects that are already running. Files are written and the bundle is mounted before a
 * table is first asked for.
 */
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/ParticleManager.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/StringTools.h"
#include "Posix/Engine/FileHandler.h"

#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "TextureHandlerFixture.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// An effect file of effects named by the keys, each telling its source
		// through its emitter life.
		std::string EffectFile(const std::vector<std::pair<std::string, std::string>>& effects)
		{
			// The effects follow one another with no element around them. The emitter life serves
			// as the mark by which a test tells which file a record came from.
			std::string xml;
			for (const auto& [name, life] : effects)
				xml += EffectXml(name, Param("EmitterLife", life) + Param("Texture", "spark.png"));
			return xml;
		}

		// Effect files in a bundle of the test's own and a cache without
		// textures: the records alone.
		class ParticleDefinitionTableTest : public ::testing::Test
		{
		protected:
			// The type has to be registered before the first Get asks the handler for a table.
			ParticleDefinitionTableTest() { RegisterParticleDefinitionTableAssetType(assets_); }

			void Write(const std::string& path, const std::string& content) { root_.Write("Bundle/" + path, content); }
			// The file handler is set up through a static call, so each test points it at its own
			// folder before loading.
			void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

			std::shared_ptr<ParticleDefinitionTable> Table(const char* setName)
			{
				Mount();
				return assets_.Get<ParticleDefinitionTable>(InternString(setName));
			}

			static float Life(const ParticleDefinitionTable& table, const char* name)
			{
				const ParticleDefinition* definition = table.Find(std::string(name));
				// A missing name gives -1, which none of the test files uses as a life.
				return definition ? definition->emitterLife : -1.0f;
			}

			// Members are destroyed in reverse order: the handler goes first, then the folder, and
			// the log capture still listens while they do.
			LogCapture log_;
			TempFolder root_;
			AssetHandler assets_;
		};

		TEST_F(ParticleDefinitionTableTest, LaterFilesParseOverEarlierOnesInReadingOrder)
		{
			// Written before a.pe on purpose: files are read in the order of their names, so the
			// spark of b.pe, with life 2, replaces the 1 of a.pe.
			Write("Effects/b.pe", EffectFile({{"spark", "2"}}));
			Write("Effects/a.pe", EffectFile({{"spark", "1"}, {"smoke", "3"}}));
			Write("Effects/fire.pe", EffectFile({{"fire", "4"}, {"ember", "5"}}));
			Write("Effects/fire_big.pe", EffectFile({{"ember", "6"}}));

			const std::shared_ptr<ParticleDefinitionTable> all = Table("Effects/*.pe");
			ASSERT_TRUE(all && all->IsLoaded());
			EXPECT_EQ(Life(*all, "spark"), 2.0f);
			EXPECT_EQ(Life(*all, "smoke"), 3.0f);
			EXPECT_EQ(ParticleDefinitionTable::ListFiles("Effects/*.pe"),
				(std::vector<std::string>{"Effects/a.pe", "Effects/b.pe", "Effects/fire.pe", "Effects/fire_big.pe"}));

			// A name without a wildcard also takes in fire_big.pe, whose ember of 6 replaces the 5
			// of fire.pe. The sparks of the other files stay out.
			const std::shared_ptr<ParticleDefinitionTable> fire = Table("Effects/fire.pe");
			EXPECT_EQ(Life(*fire, "fire"), 4.0f);
			EXPECT_EQ(Life(*fire, "ember"), 6.0f);
			EXPECT_EQ(fire->Find(std::string("spark")), nullptr);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(ParticleDefinitionTableTest, ManagersOfOneSetShareTheTableButNotTheEffectsState)
		{
			Write("Effects/a.pe", EffectFile({{"spark", "1"}}));
			Mount();
			const ParticleManager first(assets_, ParticleManager::DefaultSetName);
			const ParticleManager second(assets_, ParticleManager::DefaultSetName);
			ASSERT_TRUE(first.GetTable());
			// The same pointer, not just equal contents: the handler keeps one table for a set
			// name.
			EXPECT_EQ(first.GetTable(), second.GetTable());

			const std::shared_ptr<ParticleEffect> one = first.CreateEffect("spark");
			const std::shared_ptr<ParticleEffect> two = second.CreateEffect("spark");
			ASSERT_TRUE(one && two);
			// Both effects refer to one record, while whatever changes at run time belongs to each
			// effect. Moving the first must therefore leave the second at 0.
			EXPECT_EQ(&one->GetDefinition(), &two->GetDefinition());
			EXPECT_NE(&one->GetState(), &two->GetState());
			one->SetPosition({5.0f, 6.0f});
			EXPECT_EQ(two->GetPosition().x, 0.0f);
		}

		TEST_F(ParticleDefinitionTableTest, NamesOutsideTheTableWarnAndGiveNothing)
		{
			Write("Effects/a.pe",
				EffectXml("parent", Param("EmitterLife", "1"), "<Children>" + EffectXml("child", "") + "</Children>"));
			Mount();
			const ParticleManager manager(assets_, ParticleManager::DefaultSetName);
			EXPECT_TRUE(manager.CreateEffect("parent"));
			// The child exists inside its parent's definition but cannot be asked for by name, as
			// only the outer effects are entered in the table. The empty name is handled like an
			// unknown one.
			for (const char* name : {"child", "nothing", ""})
			{
				SCOPED_TRACE(name);
				EXPECT_EQ(manager.CreateEffect(name), nullptr);
				EXPECT_TRUE(log_.Contains(std::string("WARNING") ) && log_.Contains("Missing particle effect: " + std::string(name)));
			}

			// No file at all: an empty table, loaded, from which nothing is made.
			const ParticleManager none(assets_, "Nowhere/*.pe");
			ASSERT_TRUE(none.GetTable());
			EXPECT_TRUE(none.GetTable()->IsLoaded());
			EXPECT_TRUE(none.GetTable()->GetDefinitions().empty());
			EXPECT_EQ(none.CreateEffect("parent"), nullptr);
		}

		TEST_F(ParticleDefinitionTableTest, AMissingRequiredNodeFailsTheLoadAndKeepsWhatWasRead)
		{
			Write("Effects/a.pe", EffectFile({{"spark", "1"}}));
			// Well-formed, but without the Name node that every effect needs, so reading stops
			// with an exception.
			Write("Effects/b.pe", "<ParticleEffect><Declaration>Emitter</Declaration></ParticleEffect>");
			Mount();
			std::shared_ptr<ParticleDefinitionTable> table;
			try
			{
				table = assets_.Get<ParticleDefinitionTable>(InternString("Effects/*.pe"));
				// Reached only if Get did not throw; FAIL records the failure and leaves the test.
				FAIL() << "the load went through";
			}
			catch (const std::runtime_error& error)
			{
				EXPECT_NE(std::string(error.what()).find("Missing node: /ParticleEffect/Name"), std::string::npos)
					<< error.what();
			}
			table = assets_.Find<ParticleDefinitionTable>(InternString("Effects/*.pe"));
			EXPECT_EQ(table, nullptr);  // not loaded, so Find refuses it
			// Unlike Find, this hands out the cached table in its failed state, which is how the
			// test gets to look inside it.
			const std::shared_ptr<Asset> cached = assets_.GetOrLoad(
				AssetKey{&typeid(ParticleDefinitionTable), InternString("Effects/*.pe")});
			const auto* failed = static_cast<const ParticleDefinitionTable*>(cached.get());
			EXPECT_EQ(failed->GetLoadState(), Asset::StateFailed);
			// a.pe was read before b.pe threw, so its record is still there.
			EXPECT_EQ(Life(*failed, "spark"), 1.0f);
		}

		TEST_F(ParticleDefinitionTableTest, OnlyEffectFilesAndPicturesReloadTheTable)
		{
			Write("Effects/a.pe", EffectFile({{"spark", "1"}}));
			const std::shared_ptr<ParticleDefinitionTable> table = Table("Effects/*.pe");
			const ParticleDefinition* before = table->Find(std::string("spark"));
			// The new contents wait on disk; the table keeps the old life until a reload is
			// accepted.
			Write("Effects/a.pe", EffectFile({{"spark", "7"}}));

			struct Case
			{
				const char* path;
				bool reloads;
				float life;
			};
			// The order matters. The .xml must come first, while a life of 1 can still show that
			// nothing was read; after the .png the life is 7, so the last case is told by the
			// return value.
			for (const Case c : {Case{"Effects/a.xml", false, 1.0f}, Case{"Effects/a.png", true, 7.0f},
					 Case{"Effects/a.pe", true, 7.0f}})
			{
				SCOPED_TRACE(c.path);
				const ChangedFileSet changes({const_string_range(c.path)});
				EXPECT_EQ(table->ReloadIfChanged(assets_, changes), c.reloads);
				EXPECT_EQ(Life(*table, "spark"), c.life);
				EXPECT_TRUE(table->IsLoaded());
			}
			// Parsed over the record: effects keep pointing at it.
			EXPECT_EQ(table->Find(std::string("spark")), before);
		}

		TEST_F(ParticleDefinitionTableTest, AReloadThatChangesTheChildCountRemakesTheChildrenOfRunningEffects)
		{
			// A count of 2 gives a parent holding the children c0 and c1.
			const auto withChildren = [](int count) {
				std::string children;
				for (int i = 0; i < count; ++i)
					children += EffectXml(std::string("c").append(std::to_string(i)), Param("EmitterSpawnRate", "5"));
				return EffectXml("parent", Param("EmitterSpawnRate", "5"), "<Children>" + children + "</Children>");
			};
			Write("Effects/a.pe", withChildren(1));
			Mount();
			const ParticleManager manager(assets_, ParticleManager::DefaultSetName);
			const std::shared_ptr<ParticleEffect> effect = manager.CreateEffect("parent");
			ASSERT_TRUE(effect);
			// Sets the effect running with its single child before the file changes.
			effect->Update(0.1f);

			Write("Effects/a.pe", withChildren(5));
			Mount();
			// The file name without its folder is enough to set off the reload.
			ASSERT_TRUE(manager.GetTable()->ReloadIfChanged(assets_, ChangedFileSet({const_string_range("a.pe")})));
			// Asked between the reload and the next Update, when the effect still has children
			// made from the old record.
			EXPECT_FALSE(effect->IsFinished());
			effect->Update(0.1f);  // would read freed child records under the sanitizer
			// Each child must point at the record of the same index in the new definition, so the
			// old child is not simply kept with four added.
			ASSERT_EQ(effect->GetChildren().size(), 5u);
			for (std::size_t i = 0; i < 5; ++i)
				EXPECT_EQ(&effect->GetChildren()[i]->GetDefinition(), &effect->GetDefinition().children[i]);
		}

		// The folder's pictures are found by the name with or without ".png".
		class ParticleTableTexturesTest : public TextureHandlerFixture
		{
		};

		TEST_F(ParticleTableTexturesTest, ATextureIsFoundWithOrWithoutItsExtension)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			WritePng("Effects/spark", 4, 4);
			WritePng("Effects/Sub/smoke", 2, 2);
			// Texture names are relative to the folder of the effect file, so "Sub/smoke" means
			// Effects/Sub/smoke.png.
			Write("Effects/a.pe", EffectXml("with", Param("Texture", "spark.png")) +
				EffectXml("without", Param("Texture", "spark")) + EffectXml("nested", Param("Texture", "Sub/smoke")));
			Mount();
			// This handler is given a TextureHandler, unlike the one in the fixture above, so the
			// Texture parameters lead to real pictures.
			AssetHandler assets(std::make_unique<TextureHandler>());
			RegisterParticleDefinitionTableAssetType(assets);
			const ParticleManager manager(assets, ParticleManager::DefaultSetName);
			for (const char* name : {"with", "without", "nested"})
			{
				SCOPED_TRACE(name);
				const std::shared_ptr<ParticleEffect> effect = manager.CreateEffect(name);
				ASSERT_TRUE(effect);
				EXPECT_FALSE(effect->GetTexture().IsEmpty());
			}
			// Finding a picture by either form of its name must not leave a warning behind, for
			// instance from a first try that missed.
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}
	}
}
