/*
 * Runs TextureHandler over a bundle of real PNG files and checks naming, caching, fallbacks,
 * folder listing, background loading and races between threads. A test writes its rules and
 * pictures first, then Start mounts them and builds a new handler. Loads on the main thread upload
 * to OpenGL at once, while those on another thread leave the upload to the main queue until Pump
 * runs it. Textures share one physical texture per name, so many checks compare the physical
 * pointers, and the captured log shows whether a load went through without problems.
 */
#include "TextureHandlerFixture.h"

#include <chrono>
#include <filesystem>
#include <latch>
#include <set>
#include <thread>

namespace vek
{
	namespace
	{
		using test::TextureHandlerFixture;

		// Polls until the background queue reports nothing pending, with no time limit. It only
		// waits for the worker: callbacks and uploads that were passed on to other queues still
		// need their own Pump.
		void WaitForWorker()
		{
			while (WorkQueues::GetThreadedQueue()->HasPendingWork())
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}

		// Reduces the map to a sorted set of its keys, so that comparisons do not depend on the
		// order of the map.
		std::set<std::string> Keys(const TextureMap& textures)
		{
			std::set<std::string> keys;
			for (const auto& entry : textures)
				keys.insert(entry.first);
			return keys;
		}

		// Only one ending is removed, so "a.png.png" becomes "a.png", and the dot is part of it,
		// so "png" stays as it is. A name that is nothing but the ending becomes empty.
		TEST(NormalizeTextureNameTest, PngEndingOfAnyCaseIsDropped)
		{
			struct Case
			{
				const char* name;
				const char* expected;
			};
			const Case cases[] = {
				{"Textures/a.png", "Textures/a"},
				{"Textures/a.PNG", "Textures/a"},
				{"Textures/a.pNg", "Textures/a"},
				{".png", ""},
				{"png", "png"},
				{"a.pngx", "a.pngx"},
				{"a.jpg", "a.jpg"},
				{"a.png.png", "a.png"},
				{"", ""},
			};
			for (const Case& c : cases)
				EXPECT_EQ(NormalizeTextureName(c.name).ToStdString(), c.expected) << c.name;
		}

		TEST_F(TextureHandlerFixture, NameEndingInPngOfAnyCaseFindsTheTextureLoadedWithoutIt)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			WritePng("Textures/a", 4, 2);
			TextureHandler& handler = Start();

			const Texture loaded = handler.LoadTexture("Textures/a");
			ASSERT_FALSE(loaded.IsEmpty());
			EXPECT_EQ(loaded.name.ToStdString(), "Textures/a");
			EXPECT_FLOAT_EQ(loaded.region.width, 4.0f);
			EXPECT_EQ(handler.GetTexture("Textures/a.PNG").physical, loaded.physical);
			EXPECT_EQ(handler.LoadTexture("Textures/a.Png").physical, loaded.physical);
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();

			// A name given with the ending is loaded from the file of the name without it.
			WritePng("Textures/b", 2, 2);
			// Start destroys the previous handler, so the reference taken above is no longer valid
			// and the new handler is reached through handler_.
			Start();
			EXPECT_EQ(handler_->LoadTexture("Textures/b.PNG").physical->name, "Textures/b");
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}

		TEST_F(TextureHandlerFixture, SecondLoadOfANameReadsNoFile)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			WritePng("Textures/a", 4, 2);
			TextureHandler& handler = Start();
			const Texture first = handler.LoadTexture("Textures/a");
			// The load ran on the main thread, so the OpenGL name is there without a Pump.
			ASSERT_NE(first.physical->glName, 0u);

			// With the file gone a read would give the transparent picture and an ERROR.
			std::filesystem::remove(root_.Path() / "Bundle/Textures/a.png");
			const Texture second = handler.LoadTexture("Textures/a");
			EXPECT_EQ(second.physical, first.physical);
			EXPECT_FLOAT_EQ(second.physical->size.x, 4.0f);
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
			// The error texture the handler also holds is not part of this count.
			EXPECT_EQ(handler.CountPhysicalTextures(), 1u);
		}

		TEST_F(TextureHandlerFixture, FlushDeletesWhatNobodyHoldsAndTheNextLoadReadsTheFileAgain)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			WritePng("Textures/a", 4, 2);
			TextureHandler& handler = Start();

			Texture held = handler.LoadTexture("Textures/a");
			// Kept as a plain number, because the physical texture it belongs to will be gone when
			// the name is checked again.
			const GLuint glName = held.physical->glName;
			ASSERT_NE(glName, 0u);
			handler.Flush();
			EXPECT_EQ(handler.GetTexture("Textures/a").physical, held.physical);
			EXPECT_TRUE(glIsTexture(glName));

			// Gives up the last reference held outside the handler; without this the second Flush
			// would keep the texture, as the first one did.
			held = Texture();
			handler.Flush();
			EXPECT_EQ(handler.CountPhysicalTextures(), 0u);
			EXPECT_FALSE(glIsTexture(glName));
			// GetTexture does not load anything: for a name that is no longer held it warns and
			// returns the error texture.
			EXPECT_EQ(handler.GetTexture("Textures/a").physical, handler.GetErrorTexture().physical);
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: Texture 'Textures/a' not loaded.\n"});

			// A different size from the first picture, so that the width of 8 below can only come
			// from reading the file again.
			WritePng("Textures/a", 8, 8);
			// Mounts the changed bundle under the same handler. Start would replace the handler,
			// and the test would no longer show a load after a Flush.
			Mount();
			const Texture again = handler.LoadTexture("Textures/a");
			EXPECT_FLOAT_EQ(again.physical->size.x, 8.0f);
			EXPECT_EQ(handler.GetTexture("Textures/a").physical, again.physical);
		}

		TEST_F(TextureHandlerFixture, FailuresGiveADrawableTextureAndTheirWarning)
		{
			WriteRules("<Rule Pattern=\"Textures/*\" /><Rule Pattern=\"UI/*\" Atlas=\"1\" />");
			WritePng("Other/x", 4, 4);
			// The line with the colon names the page and the lines below it the textures expected
			// there. The page's own list holds only UI/listed, so UI/unlisted passes the map and
			// fails at the page.
			Write("Atlases/atlases.map", ":Pages/p\nUI/unlisted\nUI/listed\n");
			Write("Atlases/Pages/p.txt", "UI/listed = 0 0 1 1\n");
			WritePng("Atlases/Pages/p", 4, 4);
			TextureHandler& handler = Start();

			const Texture error = handler.GetErrorTexture();
			ASSERT_FALSE(error.IsEmpty());
			// A width of 2 identifies the picture written in SetUp; the transparent substitute is
			// 16 wide.
			EXPECT_FLOAT_EQ(error.physical->size.x, 2.0f);
			EXPECT_EQ(error.physical->sampling.filter, 0);
			EXPECT_EQ(handler.CountPhysicalTextures(), 0u);

			struct Case
			{
				const char* name;
				const char* warning;
			};
			// The warning for a missing rule quotes the name as the caller gave it, with its
			// ending, as the pair of Other/x cases shows.
			const Case cases[] = {
				// No rule, although the picture exists.
				{"Other/x", "WARNING: Texture is missing definition (textures.xml): 'Other/x'.\n"},
				{"Other/x.png", "WARNING: Texture is missing definition (textures.xml): 'Other/x.png'.\n"},
				// An atlas rule, but no atlas map lists the name.
				{"UI/nowhere", "WARNING: Could not load texture UI/nowhere.\n"},
				// The map names the page, which does not list the name.
				{"UI/unlisted", "WARNING: Texture 'UI/unlisted' not loaded.\n"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				log_.Sink().Clear();
				const Texture texture = handler.LoadTexture(c.name);
				EXPECT_EQ(texture.physical, error.physical);
				EXPECT_EQ(log_.Problems(), std::vector<std::string>{c.warning});
			}

			// An unreadable picture still draws: transparent, and kept like a good one.
			log_.Sink().Clear();
			// This name has a rule, so the load gets as far as the file. The failure is then
			// logged as an ERROR and the result is a texture of its own, not the shared error
			// texture.
			const Texture missing = handler.LoadTexture("Textures/none");
			ASSERT_FALSE(missing.IsEmpty());
			EXPECT_NE(missing.physical, error.physical);
			EXPECT_FLOAT_EQ(missing.physical->size.x, 16.0f);
			EXPECT_EQ(handler.GetTexture("Textures/none").physical, missing.physical);
			// Fatal, since the next line indexes the list. It also shows that the GetTexture call
			// above found the substitute and logged nothing further.
			ASSERT_EQ(log_.Problems().size(), 1u);
			EXPECT_NE(log_.Problems()[0].find("ERROR: Could not open texture as png Textures/none.png"), std::string::npos);
		}

		TEST_F(TextureHandlerFixture, MissingErrorPictureGivesTheTransparentTexture)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			// SetUp has already written this picture, so it is removed here, before Start mounts
			// the bundle and builds the handler.
			std::filesystem::remove(root_.Path() / "Bundle/Textures/error.png");
			TextureHandler& handler = Start();
			ASSERT_FALSE(handler.GetErrorTexture().IsEmpty());
			EXPECT_FLOAT_EQ(handler.GetErrorTexture().region.width, 16.0f);
		}

		// With the picture at F/S/G.png and the folder F, the key is the bare name "G", the path
		// below the folder "S/G", or the full path "F/S/G". The full path wins when both path
		// flags are set, and the extension is added only on request.
		TEST_F(TextureHandlerFixture, FolderKeysFollowTheFlags)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			WritePng("F/S/G", 2, 2);
			TextureHandler& handler = Start();

			struct Case
			{
				std::int32_t flags;
				const char* key;
			};
			const Case cases[] = {
				{0, "G"},
				{LoadFolderKeepExtension, "G.png"},
				{LoadFolderRelativePath, "S/G"},
				{LoadFolderRelativePath | LoadFolderKeepExtension, "S/G.png"},
				{LoadFolderFullPath, "F/S/G"},
				{LoadFolderFullPath | LoadFolderRelativePath, "F/S/G"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.flags);
				const TextureMap textures = handler.LoadFolder("F", c.flags);
				// Fatal, because the next line dereferences begin(). That line shows that the
				// flags change only the key: the physical texture keeps its full name.
				ASSERT_EQ(Keys(textures), std::set<std::string>{c.key});
				EXPECT_EQ(textures.begin()->second.physical->name, "F/S/G");
			}
			// The folder as it stands in the listing: a trailing separator changes
			// nothing in the path below it.
			EXPECT_EQ(Keys(handler.LoadFolder("F/", LoadFolderRelativePath)), std::set<std::string>{"S/G"});
			// An empty folder name covers the whole bundle, so the error picture from SetUp turns
			// up as well.
			EXPECT_EQ(Keys(handler.LoadFolder("", LoadFolderRelativePath)), (std::set<std::string>{"F/S/G", "Textures/error"}));

			// The asset sets get the physical textures.
			ITextureCache& cache = handler;
			const std::vector<ITextureCache::PhysicalTextureRef> physical = cache.LoadSetFolder("F");
			ASSERT_EQ(physical.size(), 1u);
			EXPECT_EQ(physical[0], handler.GetTexture("F/S/G").physical);
			EXPECT_EQ(cache.LoadSetTexture("F/S/G"), physical[0]);
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}

		TEST_F(TextureHandlerFixture, AsyncLoadWithoutCallbackQueuesNothingMore)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			WritePng("Textures/a", 4, 2);
			WritePng("Textures/b", 2, 2);
			TextureHandler& handler = Start();
			// Callbacks are delivered to this queue and run only when the test pumps it. It is
			// separate from the main thread queue, which Pump serves and which carries the
			// uploads.
			PumpedWorkQueue results;

			handler.LoadTextureAsync({}, "Textures/a", results);
			WaitForWorker();
			EXPECT_FALSE(results.HasPendingWork());
			// Loaded on the worker: its upload waits for the main thread.
			const Texture a = handler.GetTexture("Textures/a");
			EXPECT_EQ(a.name.ToStdString(), "Textures/a");
			// The texture can already be found by name, but its OpenGL name stays 0 until the main
			// queue runs. The variable shares the physical texture, so the upload shows through it
			// after Pump.
			EXPECT_EQ(a.physical->glName, 0u);
			Pump();
			EXPECT_NE(a.physical->glName, 0u);

			Texture delivered;
			handler.LoadTextureAsync([&delivered](Texture texture) { delivered = texture; }, "Textures/b", results);
			WaitForWorker();
			ASSERT_TRUE(results.HasPendingWork());
			// The worker has finished, yet the callback has not run: it is waiting in the results
			// queue, so it will run on the thread that pumps that queue.
			EXPECT_TRUE(delivered.IsEmpty());
			results.Pump();
			EXPECT_EQ(delivered.physical, handler.GetTexture("Textures/b").physical);
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}

		// Mode 0 is silent, mode 1 warns only for the load that really reads the file, and mode 2
		// also warns when the texture is already held.
		TEST_F(TextureHandlerFixture, MainThreadLoadsWarnAsTheWarningModeAsks)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			WritePng("Textures/a", 2, 2);
			struct Case
			{
				std::int32_t mode;
				std::size_t firstLoadWarnings;
				std::size_t secondLoadWarnings;
			};
			const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.mode);
				// A new handler for each case, since a texture kept from the case before would
				// turn the first load into a second one.
				TextureHandler& handler = Start();
				// Set after Start and put back to 0 at the end of the loop, so that each handler
				// is built in the silent mode.
				AssetLoadWarningMode = c.mode;
				log_.Sink().Clear();
				handler.LoadTexture("Textures/a");
				EXPECT_EQ(log_.CountContaining("WARNING: Loading texture Textures/a on main thread."), c.firstLoadWarnings);
				log_.Sink().Clear();
				handler.LoadTexture("Textures/a");
				EXPECT_EQ(log_.CountContaining("WARNING: Loading texture Textures/a on main thread."), c.secondLoadWarnings);
				AssetLoadWarningMode = 0;
			}
		}

		TEST_F(TextureHandlerFixture, ConcurrentLoadsOfOneNameKeepOnePhysicalTexture)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			// Whether the two loads overlap depends on timing, so the race is tried several times,
			// each with a name not loaded before. The large pictures take longer to read and leave
			// more room for an overlap.
			constexpr int Rounds = 8;
			for (int round = 0; round < Rounds; ++round)
				WritePng("Textures/big" + std::to_string(round), 256, 256);
			TextureHandler& handler = Start();

			for (int round = 0; round < Rounds; ++round)
			{
				SCOPED_TRACE(round);
				const std::string name = "Textures/big" + std::to_string(round);
				Texture results[2];
				// Each thread counts down and waits for the other, so both enter LoadTexture at
				// nearly the same moment.
				std::latch start(2);
				// Captures locals of this round by reference, which holds because both threads are
				// joined before the round ends. Each thread writes only its own slot of results,
				// so the array needs no lock.
				auto load = [&](int i) {
					start.arrive_and_wait();
					results[i] = handler.LoadTexture(const_string_range(name));
				};
				std::thread first(load, 0);
				std::thread second(load, 1);
				first.join();
				second.join();

				ASSERT_FALSE(results[0].IsEmpty());
				// Both threads may have read the file, but they must end up with the same physical
				// texture, and the handler must keep just that one.
				EXPECT_EQ(results[0].physical, results[1].physical);
				EXPECT_EQ(handler.CountPhysicalTextures(), 1u);
				// Neither load ran on the main thread, so the upload is still queued and has to be
				// pumped before the OpenGL name is checked.
				Pump();
				EXPECT_NE(results[0].physical->glName, 0u);
				EXPECT_EQ(handler.GetTexture(const_string_range(name)).physical, results[0].physical);

				// Both references must go before Flush can delete the texture. The next round
				// expects a count of exactly 1 and so has to start from 0.
				results[0] = results[1] = Texture();
				handler.Flush();
				EXPECT_EQ(handler.CountPhysicalTextures(), 0u);
			}
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}
	}
}
