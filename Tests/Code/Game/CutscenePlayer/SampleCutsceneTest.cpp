#include "Game/CutscenePlayer/CutscenePlayer.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/Indicator.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingParticleHandler.h"
#include "Support/SpriteSetWriter.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace vek
{
	namespace
	{
		const std::string SourceRoot = std::string(VEK_TEST_DATA_DIR) + "/../../Bundle/Sources/";

		std::string ReadText(const std::string& path)
		{
			std::ifstream file(path);
			std::ostringstream text;
			text << file.rdbuf();
			return text.str();
		}

		// A loop segment whose music is the track already playing keeps that
		// track as it was started: a movie that reaches its loop on its
		// opening track must start it looping, or the menu behind it falls
		// silent once the track has played through.
		TEST(SampleCutscene, AMovieThatLoopsOnItsOpeningTrackStartsItLooping)
		{
			pugi::xml_document document;
			ASSERT_TRUE(document.load_file((SourceRoot + "Definitions/cutscenes.xml").c_str()));
			int checked = 0;
			for (const pugi::xml_node& node : document.document_element().children("CutsceneDefinition"))
			{
				CutsceneDefinition definition;
				definition.name = InternString(node.child_value("Name"));
				definition.Parse(node);
				const bool otherMusicFirst = !definition.credits.music.empty() || !definition.ranking.music.empty();
				if (definition.music.empty() || definition.loop.music != definition.music.ToStdString() || otherMusicFirst)
					continue;
				++checked;
				EXPECT_TRUE(definition.looping) << definition.name.c_str() << " plays " << definition.music.c_str()
												<< " once and then loops on it";
			}
			EXPECT_GT(checked, 0) << "the menu's movie loops on its opening track";
		}

		// The demo's own cutscene record over its own movie: every tag it names
		// is on the movie, so the timeline comes out whole and without warnings.
		TEST(SampleCutscene, TheMainMenuMovieBuildsItsWholeTimeline)
		{
			pugi::xml_document document;
			ASSERT_TRUE(document.load_file((SourceRoot + "Definitions/cutscenes.xml").c_str()));
			pugi::xml_node item;
			for (const pugi::xml_node& node : document.document_element().children("CutsceneDefinition"))
				if (std::string(node.child_value("Name")) == "main_menu")
					item = node;
			ASSERT_TRUE(item);
			CutsceneDefinition definition;
			definition.name = InternString("main_menu");
			definition.Parse(item);

			test::LogCapture log;
			test::TempFolder root;
			test::WriteSpriteSet(root, "Bundle/" + definition.spriteSet.ToStdString(),
				ReadText(SourceRoot + "SpriteSets/Cutscenes/main_menu/spriteset.xml"));
			// The skip prompt's glyphs, which the bundle has; known only while this
			// bundle is mounted.
			test::WriteSpriteSet(root, "Bundle/UI/Buttons/buttons_mouse", test::SpriteSetXml(""));
			Indicator::ForgetButtonSpriteSets();
			struct Forget
			{
				~Forget() { Indicator::ForgetButtonSpriteSets(); }
			} forget;
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			AssetHandler cache;
			RegisterSpriteManagerAssetType(cache);
			SystemComponents components;
			components.assetHandler = &cache;
			log.Sink().Clear();
			CutscenePlayer player(definition, components,
				[](const std::string&) { return std::make_shared<test::RecordingParticleEffect>(); });
			ASSERT_NE(player.sprite, nullptr);
			EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
			EXPECT_FLOAT_EQ(player.skipTime, 3.0f);
			EXPECT_FLOAT_EQ(player.creditsStart, 4.0f);
			EXPECT_FLOAT_EQ(player.rankingStart, 6.0f);
			EXPECT_FLOAT_EQ(player.loopStart, 9.0f);
			EXPECT_FLOAT_EQ(player.loopEnd, 11.5f);
			EXPECT_EQ(player.backgroundChanges.size(), 2u);
			EXPECT_EQ(player.soundCues.size(), 1u);
			EXPECT_EQ(player.particleSpawners.size(), 1u);
			EXPECT_EQ(player.cameraShakes.size(), 1u);
			EXPECT_EQ(player.forceAspectSprites.size(), 1u);

			player.Begin();
			player.ready = true;
			ASSERT_NE(player.logo, nullptr);
			EXPECT_EQ(player.logoIdleEnd, 89);
			int credits = 0;
			const EventConnection connection = player.CreditsReached.Connect([&credits] { ++credits; });
			UpdateContext context{1.0f / 60.0f, 0.0};
			for (int i = 0; i < 300; ++i)
				player.Update(context);
			EXPECT_EQ(credits, 1);
			EXPECT_EQ(player.backgroundTexture, "Cutscenes/main_menu/sky_dawn");
		}
	}
}
