/*
 * Renders a small hand-made level through the visualizer and checks what comes out, in two ways:
 * some tests read pixels back from a 192 × 108 GL target, others hand the drawing methods a
 * recording batch and compare quads, passes and blend modes. The fixture builds the level first,
 * then the visualizer over it, then swaps its tile pictures for plain colours, so that a pixel's
 * colour names the tile that drew it. Tests change the level's state or the visualizer's own
 * fields, run Prepare to carry that state into the frame's values, and then draw. Process-wide
 * settings, pools and debug switches are touched along the way and have to be put back.
 */
#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Variant.h"
#include "Common/Thread/Thread.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/RopeComponentDefinition.h"
#include "Game/Definitions/TextureOverlayComponentDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/FringeSet.h"
#include "Game/World/Tileset.h"
#include "OpenGL/Graphics/LightOverlayEffect2.h"
#include "OpenGL/Graphics/PrimitiveBatch.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/ColorTextureRescaleColor.h"
#include "OpenGL/PostProcess/PostProcessor.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/GLTestContext.h"
#include "Support/PngWriter.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Rgba;

		// Each kind of tile gets a colour of its own made of channels at 0 or 255, so a wrong
		// tile, a hole or a missing light shows as a large difference that a tolerance of 2 cannot
		// hide.
		constexpr Rgba Red{255, 0, 0, 255};
		constexpr Rgba Green{0, 255, 0, 255};
		constexpr Rgba Blue{0, 0, 255, 255};
		constexpr Rgba Yellow{255, 255, 0, 255};
		constexpr Rgba Magenta{255, 0, 255, 255};
		// 192 × 108 pixels show the 1920 × 1080 canvas: 12 pixels a tile.
		constexpr int Pixels = 12;

		// Tile ids of the test tileset.
		enum : uint16_t
		{
			// The values follow the order in which the fixture slices its pictures: the unnamed
			// empty texture first, then red, green, wide and blue. They also index the tileset's
			// tile records, so a new id needs a picture at the same place in that list and a
			// larger tileset in Layer.
			Empty = 0,
			RedTile = 1,
			GreenTile = 2,
			WideTile = 3,
			BlueTile = 4,
		};

		// The pixels go over as a bare pointer without their count, so the vector must hold width
		// × height values, row after row.
		Texture Uploaded(int width, int height, const std::vector<Rgba>& pixels)
		{
			TextureSampling sampling;
			sampling.filter = 0;
			return Texture(
				PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {width, height}, sampling, 0, pixels.data()));
		}

		// 120 × 120 is the size of one tile in canvas units (1920 / 16), so the picture covers a
		// tile exactly once.
		Texture Plain(const Rgba& colour) { return Uploaded(120, 120, std::vector<Rgba>(120 * 120, colour)); }

		// Yellow on its left half, magenta on its right.
		Texture Wide()
		{
			// Rows are filled with x running fastest, as the upload expects: in every row the
			// first 120 values are yellow and the next 120 magenta, which makes the picture two
			// tiles wide and one high.
			std::vector<Rgba> pixels;
			for (int y = 0; y < 120; ++y)
				for (int x = 0; x < 240; ++x)
					pixels.push_back(x < 120 ? Yellow : Magenta);
			return Uploaded(240, 120, pixels);
		}

		// Makes a layer whose cells all hold the same tile. The same id becomes the filler, the
		// tile drawn beyond the layer's edge, so a view that reaches past the cells still finds a
		// tile there.
		std::shared_ptr<TilemapLayer> Layer(float depth, int32_t width, int32_t height, uint16_t fill)
		{
			auto layer = std::make_shared<TilemapLayer>();
			layer->depth = depth;
			layer->width = width;
			layer->height = height;
			layer->tileset = std::make_shared<Tileset>();
			// One record for each id from 0 to 4. A larger id in a cell would index past the end.
			layer->tileset->tiles.resize(5);
			// Both factors are widened before they are multiplied, so the product is not computed
			// in 32 bits. Cells lie row by row: tile (x, y) is at y × width + x.
			layer->cells = std::make_unique<uint16_t[]>(size_t(width) * size_t(height));
			std::fill_n(layer->cells.get(), size_t(width) * size_t(height), fill);
			layer->filler = fill;
			return layer;
		}

		// Keeps the order of the per-frame steps and what they were handed.
		class StepRecordingParticleHandler : public WorldParticleHandler
		{
		public:
			// The arguments are copied, so they can be inspected after Prepare has returned. A
			// second call overwrites them while the list of steps keeps growing. None of the three
			// overrides calls the base class, so no particle work runs.
			void UpdateVisible(const FrameView& view, const FrameValues& frame, bool inCutscene) override
			{
				steps.push_back("UpdateVisible");
				seenView = view;
				seenFrame = frame;
				seenInCutscene = inCutscene;
			}
			void RecycleSlots() override { steps.push_back("RecycleSlots"); }
			void ActivatePending(const FrameValues& frame) override
			{
				steps.push_back("ActivatePending");
				activatedTotalTime = frame.totalTime;
			}

			std::vector<std::string> steps;
			FrameView seenView;
			FrameValues seenFrame;
			// Starts as the opposite of what the test expects, so the check fails if UpdateVisible
			// was never called. The time below starts at -1 for the same reason.
			bool seenInCutscene = true;
			double activatedTotalTime = -1.0;
		};

		// An environment whose bloom and occlusion values all differ from
		// another made with a different base.
		EnvironmentDefinition Environment(float base)
		{
			EnvironmentDefinition environment;
			BloomParameters& bloom = environment.bloom;
			// The eight bloom fields lie 1 to 8 above the base, in the order in which BloomValues
			// lists them. With bases 0 and 100 every field of the two environments is exactly 100
			// apart, so a blend with share s must give i + 1 + 100 × s for field i.
			bloom.preThreshold = base + 1.0f;
			bloom.power = base + 2.0f;
			bloom.postThreshold = base + 3.0f;
			bloom.blurSize = base + 4.0f;
			bloom.sourceFactor = base + 5.0f;
			bloom.sourceOverBurn = base + 6.0f;
			bloom.targetConstantFactor = base + 7.0f;
			bloom.targetInverseSourceFactor = base + 8.0f;
			environment.aoMaxOcclusionDistance = base + 10.0f;
			environment.aoFalloffDistance = base + 20.0f;
			environment.aoDarkeningFactor = base + 0.5f;
			environment.aoKernelSize = base + 4.0f;
			environment.aoOffset = {base + 2.0f, base + 3.0f};
			return environment;
		}

		// Flattens the parameters into a list so that tests can compare them in one go or by
		// index. The order must stay that of Environment above, and a field missing here is not
		// compared at all.
		std::vector<float> BloomValues(const BloomParameters& b)
		{
			return {b.preThreshold, b.power, b.postThreshold, b.blurSize, b.sourceFactor, b.sourceOverBurn,
				b.targetConstantFactor, b.targetInverseSourceFactor};
		}

		// Holds the level, the GL context and the visualizer that the tests share. Each test gets
		// a fresh instance, so changes to the level or to the visualizer's fields end with it.
		// Static switches and singletons do not, and whoever changes them must reset them.
		class VisualizerImplTest : public test::SimulatorTestWorld
		{
		protected:
			// The order of the steps matters. The bundle is mounted and the context bound before
			// the batch loads its shaders, the settings exist before the visualizer is made, and
			// the map is complete before the visualizer builds its layer records.
			VisualizerImplTest()
			{
				Thread::Init();
				FileHandler::Initialize(VEK_BUNDLE_DIR, save_.String());
				// Shut down before it is started, so that the pool begins anew here whatever state
				// it was in.
				VertexBufferPool::Shutdown();
				VertexBufferPool::Init();
				context_.Bind();
				SettingsHandler::SetInstance(&settings_);
				settings_.Register("Visualizer.EnableAO", "", Variant(true), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				// Serves only as some other setting. The occlusion test changes it to make the
				// visualizer read its switches again.
				settings_.Register("Other", "", Variant(0), SettingsHandler::Temporary, SettingsHandler::Internal);
				// Its default effect reads its shaders from the bundle just mounted.
				batch_ = std::make_unique<QuadBatch>(8192);
				primitives_ = std::make_unique<PrimitiveBatch>();
				// Very coarse on purpose or not, 16 texels across a view of 16 tiles make each
				// texel a whole tile wide, so light bleeds over tile borders and the lighting
				// tests need a wider tolerance.
				lightBuffer_ = RenderTarget::Create(TextureSampling{}, TextureFormat::RGBA8, 0, 16, 16);

				// A far layer of blue, the level's own layer of red with a
				// green tile, a wide tile over two, an empty tile and a dug one.
				LevelTilemap& map = Level().level;
				// The deeper layer comes first, and foregroundIndex names the level's own layer.
				// That one has 16 × 9 tiles of 120 units, exactly the 1920 × 1080 view. The far
				// layer is larger because more of it is seen at its depth.
				map.layers = {Layer(300.0f, 40, 30, BlueTile), Layer(0.0f, 16, 9, RedTile)};
				map.foregroundIndex = 1;
				TilemapLayer& front = *map.layers[1];
				front.filler = RedTile;
				front.cells[1] = GreenTile;
				front.cells[3] = WideTile;
				front.cells[4] = WideTile;
				front.cells[5] = Empty;
				Level().tileFlags.Resize({16, 9});
				// Bit 0x01 marks a tile as still standing. Tile (6, 0) keeps its red cell but
				// loses the bit, so it counts as dug and must show the far layer, unlike tile (5,
				// 0), whose cell itself is empty.
				Level().tileFlags.Fill(0x01);
				Level().tileFlags.ClearBits({6, 0}, 0x01);

				components_ = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
				// The visualizer asks for the light buffer through this function and gets a plain
				// pointer. The fixture keeps ownership, so the buffer must outlive the visualizer.
				// The counter lets a test see how often it is asked for.
				visualizer_ = std::make_unique<VisualizerImpl>(components_, [this] {
					++lightBufferRequests_;
					return lightBuffer_.get();
				});
				// The level's tileset, sliced from pictures of known colours.
				const std::vector<std::pair<std::string, Texture>> tiles = {{"", Texture()}, {"red", Plain(Red)},
					{"green", Plain(Green)}, {"wide", Wide()}, {"blue", Plain(Blue)}};
				// The records already exist after construction, so whatever pictures they hold are
				// thrown out first. Slicing in the order of the tile ids then puts each colour at
				// the entry its id selects, for both layers alike.
				for (const auto& record : visualizer_->layers)
				{
					record->visual->entries.clear();
					record->visual->pieces.clear();
					for (const auto& [name, texture] : tiles)
						SliceTileTexture(*record->visual, name, texture);
				}
				visualizer_->EnterLevel();
				Look({0.0f, 0.0f});
			}

			~VisualizerImplTest() override
			{
				// The visualizer goes first, because its function reaches back into this fixture
				// and it may hold the light buffer. The batches follow, and only then the vertex
				// buffer pool is shut down.
				visualizer_.reset();
				SettingsHandler::SetInstance(nullptr);
				lightBuffer_.reset();
				primitives_.reset();
				batch_.reset();
				VertexBufferPool::Shutdown();
				// GL keeps a deleted program alive for as long as it is the current one, so it is
				// unbound before the cache drops its shaders.
				glUseProgram(0);
				ShaderCache::Purge();
			}

			// The camera's view with its top-left corner there, at zoom 1.
			void Look(const fpVector2& corner)
			{
				// Writes the same view as previous and current, so the interpolation factor given
				// to Prepare makes no difference to where the camera stands.
				LevelState::CameraView view;
				view.origin = corner;
				view.size = {1920.0f, 1080.0f};
				view.fieldOfView = Level().camera.fieldOfView;
				Level().cameraViews.previousView = view;
				Level().cameraViews.currentView = view;
			}

			// The view of the whole target, showing canvas units over it.
			static Viewport Canvas(float width, float height, bool letterbox)
			{
				// The virtual size stays 1920 × 1080 whatever the width, so a wider target leaves
				// room at its sides: with a width of 2400 there are (2400 - 1920) / 2 = 240 units
				// on each side.
				Viewport viewport;
				viewport.fillRect = {0.0f, 0.0f, width, height};
				viewport.marginRect = viewport.fillRect;
				viewport.virtualSize = {1920.0f, 1080.0f};
				viewport.letterbox = letterbox;
				return viewport;
			}

			// Runs one whole frame in the order the visualizer needs: Prepare settles the view,
			// the environment and the light buffer, and Draw then uses them. No time passes (first
			// argument 0) and the factor 1 takes the current camera view alone.
			void Frame(int viewIndex = 0, const Viewport& viewport = Canvas(1920.0f, 1080.0f, false))
			{
				// Opaque black differs from the transparent black that the visualizer itself
				// clears to, so a test can tell a cleared pixel from one that was never touched.
				context_.Clear({0, 0, 0, 255});
				visualizer_->Prepare(0.0f, 1.0f, prepareBatch_);
				DrawContext frame;
				frame.viewIndex = viewIndex;
				frame.quadBatch = batch_.get();
				frame.primitiveBatch = primitives_.get();
				// The primitive batch has a projection of its own, which must be set before Draw.
				// It spans the margin rectangle, so lines and shapes are placed in the same canvas
				// units as the quads.
				ViewProjection::Orthographic(
					primitives_->view, viewport.marginRect, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
				frame.viewport = viewport;
				visualizer_->Draw(frame);
			}

			// Reads the pixel in the middle of a screen tile, away from blurred or fringed
			// borders: tile (0, 0) is read at (6, 6) and tile (15, 8) at (186, 102). Tiles count
			// from the top left of the screen, not of the map, so a moved camera shifts what is
			// found.
			Rgba TileColour(int x, int y) const
			{
				return context_.ReadPixel(x * Pixels + Pixels / 2, y * Pixels + Pixels / 2);
			}

			// Declared first and therefore destroyed last of these members, so that textures and
			// buffers still held by the others are released while the context exists.
			test::GLTestContext context_{192, 108};
			test::TempFolder save_;
			SettingsHandler settings_;
			std::unique_ptr<QuadBatch> batch_;
			std::unique_ptr<PrimitiveBatch> primitives_;
			std::unique_ptr<RenderTarget> lightBuffer_;
			int lightBufferRequests_ = 0;
			// The batch the frame's off-screen passes draw through; without
			// one the light buffer shows the ambient light alone.
			GenericBatch* prepareBatch_ = nullptr;
			std::shared_ptr<GameComponents> components_;
			std::unique_ptr<VisualizerImpl> visualizer_;
		};

		// The wide picture's half follows from the column in the map and not from where the run of
		// wide tiles begins: column 3 is odd and shows the right half, column 4 is even and shows
		// the left one.
		TEST_F(VisualizerImplTest, TilesShowAtTheirPlacesWithHolesOntoTheLayerBehind)
		{
			Frame();
			struct Case
			{
				int x, y;
				Rgba colour;
			};
			const Case cases[] = {
				{0, 0, Red},
				{1, 0, Green},
				{2, 0, Red},
				// The wide texture alternates its halves across the map.
				{3, 0, Magenta},
				{4, 0, Yellow},
				// An empty tile and a dug one show the far layer.
				{5, 0, Blue},
				{6, 0, Blue},
				{15, 8, Red},
			};
			for (const Case& c : cases)
				EXPECT_TRUE(test::PixelNear(TileColour(c.x, c.y), c.colour, 2)) << c.x << "," << c.y;
		}

		// Draws the same scene without and with bloom into a separate target and compares both.
		// The tile colours must survive in both, and only the bloomed picture may carry light from
		// one tile into the next.
		TEST_F(VisualizerImplTest, TheWorldReachesTheScreenThroughThePostProcessorAndBlooms)
		{
			settings_.Register("Visualizer.Bloom", "", Variant(true), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			PostProcessor::Create(game_.system);
			// A screen of its own, so that the copy can be read back.
			std::unique_ptr<RenderTarget> screen =
				RenderTarget::Create(TextureSampling{}, TextureFormat::RGBA8, 0, 192, 108);
			// The final copy goes to whatever target this global names. It points at a local
			// object, so it is cleared again before the test ends.
			CurrentRenderTarget = screen.get();
			Viewport viewport = Canvas(1920.0f, 1080.0f, false);
			// The window is 192 pixels wide for 1920 canvas units, hence the fill scale of 0.1.
			viewport.windowWidth = viewport.pixelWidth = 192;
			viewport.windowHeight = viewport.pixelHeight = 108;
			viewport.fillScale = 0.1f;
			// The usual threshold, a blur of about a pixel's step.
			EnvironmentDefinition glowing;
			glowing.bloom = {0.0f, 4.0f, 0.5f, 300.0f, 1.0f, 0.0f, 0.0f, 1.0f};
			// The list keeps only the address of the environment, so the local object has to live
			// through every Frame below. The partner of -1 means that nothing is blended into it.
			visualizer_->environments = {{&glowing, {}}};
			Level().environmentState.current = 0;
			Level().environmentState.partner = -1;
			Level().menuFade = 0.0f;
			const auto screenAt = [&screen](int x, int y) {
				// The texture's rows start at the bottom, while the test counts from the top, so y
				// is turned round: pixel (6, 6) is found in row 101, at index 101 × 192 + 6 =
				// 19398.
				const std::vector<Rgba> pixels = test::GLTestContext::ReadTexture(screen->texture->glName);
				return pixels[static_cast<size_t>((107 - y) * 192 + x)];
			};
			// A texture entity over the red tile (7, 2).
			Entity& textured = Spawn({{TextureComponent::ComponentTypeIndex, nullptr}}, {1.0f, 0.0f},
				[](Entity& e) { e.position = {900.0f, 300.0f}; });
			TextureComponent& sprite = *textured.GetComponentIfPresent<TextureComponent>();
			sprite.texture = Plain(Rgba{0, 255, 255, 255});
			// No simulation step runs here to derive the transform from the entity's position, so
			// the same translation is written in by hand. 900 / 120 = 7.5 and 300 / 120 = 2.5 put
			// it at the middle of tile (7, 2), which is pixel (90, 30).
			sprite.transform = fpMatrix4::Identity();
			sprite.transform.m[3][0] = 900.0f;
			sprite.transform.m[3][1] = 300.0f;
			// Just inside the blue hole, beside the yellow half of the wide tile.
			const int besideX = 5 * Pixels + 1;
			for (const bool bloom : {false, true})
			{
				SCOPED_TRACE(bloom);
				settings_.Set("Visualizer.Bloom", Variant(bloom));
				Frame(0, viewport);
				// With bloom the tiles' glow tints their neighbours a little.
				const int tolerance = bloom ? 24 : 2;
				EXPECT_TRUE(test::PixelNear(screenAt(Pixels / 2, Pixels / 2), Red, tolerance));
				EXPECT_TRUE(test::PixelNear(screenAt(Pixels + Pixels / 2, Pixels / 2), Green, tolerance));
				EXPECT_TRUE(test::PixelNear(screenAt(15 * Pixels + Pixels / 2, 8 * Pixels + Pixels / 2), Red, tolerance));
				if (!bloom)
				{
					EXPECT_TRUE(test::PixelNear(screenAt(90, 30), (Rgba{0, 255, 255, 255}), 2)) << "the sprite";
				}
				// The far layer is pure blue, so any red found in the hole can only have come from
				// its neighbour. Red is therefore expected to be 0 without bloom and above 0 with
				// it, while blue stays nearly full in both.
				const Rgba beside = screenAt(besideX, Pixels / 2);
				EXPECT_GE(int{beside.b}, 250);
				if (bloom)
					EXPECT_GT(int{beside.r}, 0) << "the yellow glows into the hole";
				else
					EXPECT_EQ(int{beside.r}, 0);
			}
			// The loop ended with bloom on, so the effect still holds the values of that last
			// frame: the second and fourth bloom numbers given above.
			const PostProcessorPrivate& post = PostProcessor::Instance().Private();
			EXPECT_FLOAT_EQ(post.rescaleEffect->colorTransform[1], 4.0f) << "the environment's bloom is taken";
			EXPECT_FLOAT_EQ(post.blurSize, 300.0f);
			// The menu fade goes straight into the blur amount at the next frame, without any
			// change to the bloom settings.
			Level().menuFade = 0.25f;
			Frame(0, viewport);
			EXPECT_FLOAT_EQ(post.blurAmount, 0.25f) << "the menu fade blurs the world";
			// Both are process-wide. The target pointer would otherwise dangle as soon as the
			// local screen is destroyed.
			PostProcessor::Destroy();
			CurrentRenderTarget = nullptr;
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		// Lights only look their pictures up when their entities are bound, so
		// the visualizer loads, with the level, the picture of every light an
		// entity definition names, not only the default light's.
		TEST_F(VisualizerImplTest, EveryLightPictureTheEntitiesNameIsLoadedWithTheLevel)
		{
			// The loader returns the problems it met, so an empty list means that the lamp's
			// definition was accepted. It has to be in the table before the visualizer below is
			// made.
			ASSERT_EQ(test::LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(),
						  "<EntityDefinitions><Entity Name='vit_lamp'><Light><Texture>Textures/Lights/vit_glow</Texture>"
						  "</Light></Entity></EntityDefinitions>"),
				std::vector<std::string>{});
			// A bundle of the visualizer's fixed pictures and the lights'.
			const test::TempFolder root;
			root.Write("Bundle/Definitions/textures.xml", "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>");
			std::vector<std::string> pictures = {"Textures/error", "Textures/Lights/lighttile7a",
				"Textures/Lights/lightblob_linear", "Textures/Lights/vit_glow"};
			for (int i = 1; i <= 6; ++i)
				pictures.push_back("Textures/TileVeins/vein_" + std::to_string(i));
			// Every picture is 2 × 2 pixels of four bytes, hence 16 bytes of one value. Only
			// whether a picture is found matters here, not what it shows.
			for (const std::string& name : pictures)
				root.Write("Bundle/" + name + ".png",
					test::EncodePng(test::PngImage::FromBytes(2, 2, test::PngColor::RGBA, std::vector<uint8_t>(16, 200))));
			FileHandler::Initialize(root.String() + "/Bundle", save_.String());
			AssetHandler assets(std::make_unique<TextureHandler>());
			// The handler is a local object and the system only points at it, so the pointer is
			// taken back at the end of the test, before the handler goes.
			game_.system.assetHandler = &assets;
			const auto components = std::make_shared<GameComponents>(
				game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
			// A second visualizer beside the fixture's. EnterLevel is not called on it, so the
			// pictures checked below must have been loaded by its construction alone.
			const auto visualizer = std::make_unique<VisualizerImpl>(components, [this] { return lightBuffer_.get(); });
			auto& textures = *static_cast<TextureHandler*>(assets.GetTextureCache());
			// Capturing starts after the loading, so the log holds only what the two lookups below
			// complain about.
			test::LogCapture log;
			for (const char* name : {"Textures/Lights/lightblob_linear", "Textures/Lights/vit_glow"})
				EXPECT_NE(textures.GetTexture(name).physical, textures.GetErrorTexture().physical) << name;
			// The message is put together only when the check fails, so front is never called on
			// an empty list.
			EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
			game_.system.assetHandler = nullptr;
			FileHandler::Initialize(VEK_BUNDLE_DIR, save_.String());
		}

		// 120 units at 10 units a pixel are 12 pixels, one tile. Screen column 0 now shows map
		// column 1, the green tile, and screen column 2 shows map column 3, the right half of the
		// wide picture.
		TEST_F(VisualizerImplTest, MovingTheCameraATileMovesThePictureTwelvePixels)
		{
			Look({120.0f, 0.0f});
			Frame();
			EXPECT_TRUE(test::PixelNear(TileColour(0, 0), Green, 2));
			EXPECT_TRUE(test::PixelNear(TileColour(2, 0), Magenta, 2));
		}

		// The far layer needs the most tiles, since more of it is in view than of the front
		// layer's 16 columns. Its visible tiles must still fit the 8192 quads the fixture gives
		// its batch. The product is taken in 64 bits so that an absurd rectangle cannot wrap round
		// and pass.
		TEST_F(VisualizerImplTest, DeepestLayerAtZoomOneFitsTheFrameBatch)
		{
			visualizer_->Prepare(0.0f, 1.0f);
			const iRect tiles = visualizer_->GetVisibleTileRect(*Level().level.layers[0], 0, 1000);
			EXPECT_LE(int64_t{tiles.width} * tiles.height, 8192);
			EXPECT_GT(tiles.width, 16);
		}

		// Origin and field of view are both interpolated. At factor 0 the angle is 0.5, so the
		// tangent is that of 0.25. At factor 0.5 the origin is 60 and the angle 0.6, and half the
		// view's height, 540, divided by tan(0.3) gives the eye's distance.
		TEST_F(VisualizerImplTest, PrepareInterpolatesTheCameraAndSurvivesAFlatView)
		{
			LevelState::CameraViews& views = Level().cameraViews;
			views.previousView = {{0.0f, 0.0f}, {1920.0f, 1080.0f}, 0.5f};
			views.currentView = {{120.0f, 60.0f}, {1920.0f, 1080.0f}, 0.7f};
			visualizer_->Prepare(0.0f, 0.0f);
			EXPECT_EQ(visualizer_->view.x, 0.0f);
			EXPECT_EQ(visualizer_->view.y, 0.0f);
			EXPECT_FLOAT_EQ(visualizer_->view.tanHalfFovY, std::tan(0.25f));
			visualizer_->Prepare(0.0f, 0.5f);
			EXPECT_FLOAT_EQ(visualizer_->view.x, 60.0f);
			EXPECT_FLOAT_EQ(visualizer_->view.eyeDistance, 540.0f / std::tan(0.3f));

			// With a height of 0 there is no ratio of width to height from which to derive the
			// horizontal angle. It is expected to be 0 and not infinite or undefined, and a whole
			// frame must still get through with it.
			views.currentView.size.y = 0.0f;
			views.previousView.size.y = 0.0f;
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_EQ(visualizer_->view.tanHalfFovX, 0.0f);
			Frame();
		}

		// Frame clears to opaque black beforehand, so four zeros in every pixel show both that
		// view 1 was cleared by the visualizer and that nothing was drawn into it afterwards.
		TEST_F(VisualizerImplTest, OnlyViewportOneIsClearedToTransparentBlack)
		{
			Frame(1);
			for (const test::Rgba& pixel : context_.ReadPixels())
				ASSERT_EQ(pixel, (Rgba{0, 0, 0, 0}));
			// The world's view keeps its pictures opaque.
			Frame(0);
			EXPECT_TRUE(test::PixelNear(TileColour(0, 0), Red, 2));
		}

		TEST_F(VisualizerImplTest, PillarBarsOnlyWithTheLetterboxFlagAndAWideView)
		{
			struct Case
			{
				float width;
				bool letterbox;
				bool bars;
			};
			// 2400 canvas units over 192 pixels: each bar (240 units) is 19.2 pixels.
			const Case cases[] = {
				{2400.0f, true, true},
				{2400.0f, false, false},
				// Exactly 16:9: bars of width 0.
				{1920.0f, true, false},
				// Narrower than 16:9: the width is negative.
				{1440.0f, true, false},
			};
			// The bars are cut out as transparent black, which the opaque black of Frame's own
			// clear does not match. A comparison of all four channels therefore tells a bar from
			// an untouched area.
			const Rgba clear{0, 0, 0, 0};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(testing::Message() << c.width << " letterbox " << c.letterbox);
				Frame(0, Canvas(c.width, 1080.0f, c.letterbox));
				// The left bar ends at pixel 19.2 and the right one begins at 172.8. These four
				// columns lie inside the bars, the three below just within the picture or at its
				// middle, so a bar of the wrong width fails on one side or the other.
				for (const int x : {1, 17, 174, 190})
					EXPECT_EQ(context_.ReadPixel(x, 54) == clear, c.bars) << x;
				for (const int x : {21, 96, 170})
					EXPECT_NE(context_.ReadPixel(x, 54), clear) << x;
			}
		}

		TEST_F(VisualizerImplTest, PrepareStepsTheWorldParticlesInOrderWithTheFrameView)
		{
			auto handler = std::make_unique<StepRecordingParticleHandler>();
			// The level takes ownership below. Moving the unique_ptr leaves the object where it
			// is, so this reference stays valid for as long as the level keeps the handler.
			StepRecordingParticleHandler& steps = *handler;
			Level().particles = std::move(handler);
			Look({240.0f, 120.0f});
			// Two steps of 0.25 and 0.5 tell the step from the sum: the last delta must be 0.5 and
			// the total 0.75. Both are exact in binary, so they can be compared without a
			// tolerance.
			visualizer_->Prepare(0.25f, 1.0f);
			visualizer_->Prepare(0.5f, 1.0f);
			EXPECT_EQ(steps.steps, (std::vector<std::string>{"UpdateVisible", "RecycleSlots", "ActivatePending",
										   "UpdateVisible", "RecycleSlots", "ActivatePending"}));
			EXPECT_FALSE(steps.seenInCutscene);
			EXPECT_EQ(steps.seenView.x, 240.0f);
			EXPECT_EQ(steps.seenView.eyeDistance, visualizer_->view.eyeDistance);
			EXPECT_EQ(steps.seenView.parallaxY, visualizer_->view.tanHalfFovY);
			EXPECT_EQ(steps.seenFrame.deltaTime, 0.5f);
			EXPECT_EQ(steps.seenFrame.totalTime, 0.75);
			EXPECT_EQ(steps.activatedTotalTime, 0.75);
			EXPECT_EQ(steps.seenFrame.view.y, 120.0f);
			EXPECT_EQ(steps.seenFrame.view.width, 1920.0f);
			EXPECT_EQ(steps.seenFrame.parallaxX, visualizer_->view.parallaxX);
		}

		// The partner counts only when it is a valid index into the list. With two entries, -1 and
		// 2 both leave A's values untouched although the blend is 0.25. With partner 1 the
		// occlusion distance becomes 10 + 0.25 × (110 - 10) = 35.
		TEST_F(VisualizerImplTest, EnvironmentValuesAreAsOwnWithoutBAndBlendedWithIt)
		{
			const EnvironmentDefinition a = Environment(0.0f);
			const EnvironmentDefinition b = Environment(100.0f);
			visualizer_->environments = {{&a, {}}, {&b, {}}};
			// A new effect holds none of an earlier frame's values, so what is read below was
			// written by Prepare. The loop reuses it, which also shows that each Prepare
			// overwrites the values of the case before.
			visualizer_->occlusionEffect = std::make_unique<LightOverlayEffect2AO>();
			struct Case
			{
				int32_t partner;
				float blend;
				// The share of B in every value.
				float share;
			};
			const Case cases[] = {
				{-1, 0.25f, 0.0f},
				{2, 0.25f, 0.0f},
				{1, 0.25f, 0.25f},
				{1, 0.0f, 0.0f},
				{1, 1.0f, 1.0f},
			};
			LevelState::EnvironmentState& state = Level().environmentState;
			state.current = 0;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(testing::Message() << "partner " << c.partner << " blend " << c.blend);
				state.partner = c.partner;
				state.blend = c.blend;
				visualizer_->Prepare(0.0f, 1.0f);
				EXPECT_TRUE(visualizer_->bloomAllowed);
				const std::vector<float> bloom = BloomValues(visualizer_->bloomSettings);
				for (size_t i = 0; i < bloom.size(); ++i)
					EXPECT_FLOAT_EQ(bloom[i], float(i + 1) + 100.0f * c.share) << i;
				const LightOverlayEffect2AO& effect = *visualizer_->occlusionEffect;
				EXPECT_FLOAT_EQ(effect.aoSettings[0], 10.0f + 100.0f * c.share);
				EXPECT_FLOAT_EQ(effect.aoSettings[1], 20.0f + 100.0f * c.share);
				EXPECT_FLOAT_EQ(effect.aoSettings[2], 0.5f + 100.0f * c.share);
				EXPECT_FLOAT_EQ(effect.aoSettings[3], 4.0f + 100.0f * c.share);
				// The offset goes over turned round.
				EXPECT_FLOAT_EQ(effect.aoTexel[0], -(2.0f + 100.0f * c.share));
				EXPECT_FLOAT_EQ(effect.aoTexel[1], -(3.0f + 100.0f * c.share));
				EXPECT_EQ(effect.overlayTexture, lightBuffer_->texture->glName);
				EXPECT_TRUE(visualizer_->occlusionEnabled);
			}
		}

		TEST_F(VisualizerImplTest, EnvironmentAOutsideTheListReadsTheTablesFallbackRecord)
		{
			// The test level's environments are not in the table: each loads as
			// its fallback record.
			const size_t named = Level().currentLevel ? Level().currentLevel->environments.size() : 0;
			ASSERT_EQ(visualizer_->environments.size(), named);
			for (const LoadedEnvironment& environment : visualizer_->environments)
				EXPECT_EQ(environment.definition, &DefinitionTable<EnvironmentDefinition>::GetFallback());
			visualizer_->occlusionEffect = std::make_unique<LightOverlayEffect2AO>();
			// Differs from the fallback in every value and also turns the light off, so using it
			// by mistake for an index outside the list would show in all the checks below.
			const EnvironmentDefinition dark = [] {
				EnvironmentDefinition environment = Environment(100.0f);
				environment.disableLight = true;
				return environment;
			}();
			visualizer_->environments = {{&dark, {}}};
			// No environment, one past the end of the list of one, and far beyond it. All three
			// must behave alike.
			for (const int32_t index : {-1, 1, 7})
			{
				SCOPED_TRACE(index);
				Level().environmentState.current = index;
				Level().environmentState.partner = -1;
				visualizer_->Prepare(0.0f, 1.0f);
				EXPECT_EQ(visualizer_->GetEnvironmentA(), nullptr);
				const EnvironmentDefinition fallback;
				EXPECT_EQ(BloomValues(visualizer_->bloomSettings), BloomValues(fallback.bloom));
				EXPECT_FLOAT_EQ(visualizer_->occlusionEffect->aoSettings[2], fallback.aoDarkeningFactor);
				EXPECT_TRUE(visualizer_->lightingEnabled);
			}
			// The counterpart: with a valid index the same environment does turn the lighting off,
			// so the lighting seen above really came from the fallback.
			Level().environmentState.current = 0;
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_FALSE(visualizer_->lightingEnabled);
		}

		TEST_F(VisualizerImplTest, OcclusionNeedsItsEffectTheSettingAndSomeDarkening)
		{
			// Not constant, because the visualizer keeps its address: the darkening changed
			// further down is seen at the next Prepare without setting the list again.
			EnvironmentDefinition a = Environment(0.0f);
			visualizer_->environments = {{&a, {}}};
			Level().environmentState = {};
			Level().environmentState.partner = -1;
			// Without its effect there is no occlusion.
			visualizer_->occlusionEffect.reset();
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_FALSE(visualizer_->occlusionEnabled);

			visualizer_->occlusionEffect = std::make_unique<LightOverlayEffect2AO>();
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_TRUE(visualizer_->occlusionEnabled);
			// Declaring the switch again changes it without telling anyone: it
			// is read when some other setting changes.
			settings_.Register("Visualizer.EnableAO", "", Variant(false), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_TRUE(visualizer_->occlusionEnabled);
			// The visualizer works from a remembered value and reads its switch again when it is
			// told of a change to any setting, here an unrelated one. Only now does the false
			// declared above take effect.
			settings_.Set("Other", Variant(1));
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_FALSE(visualizer_->occlusionEnabled);
			settings_.Set("Visualizer.EnableAO", Variant(true));
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_TRUE(visualizer_->occlusionEnabled);

			// The limit for noticeable darkening lies between these two numbers: 0.00001 counts as
			// none and switches the occlusion off, 0.00002 is enough to keep it.
			a.aoDarkeningFactor = 0.00001f;
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_FALSE(visualizer_->occlusionEnabled);
			a.aoDarkeningFactor = 0.00002f;
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_TRUE(visualizer_->occlusionEnabled);
		}

		// Counted from the current number, since building the visualizer and entering the level
		// may have asked already. Fetching anew each time lets the owner replace the buffer
		// between frames.
		TEST_F(VisualizerImplTest, EveryPrepareFetchesTheLightBuffer)
		{
			const int before = lightBufferRequests_;
			visualizer_->Prepare(0.0f, 1.0f);
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_EQ(lightBufferRequests_, before + 2);
			EXPECT_EQ(visualizer_->lightMap, lightBuffer_.get());
		}
		TEST_F(VisualizerImplTest, EnteringTheLevelMakesTheOcclusionTargetsAndEffects)
		{
			ASSERT_TRUE(visualizer_->depthTarget);
			const RenderTarget& depth = *visualizer_->depthTarget;
			EXPECT_EQ(depth.GetSize(), (iVector2{1024, 512}));
			EXPECT_EQ(depth.texture->format, TextureFormat::RGBA8);
			// The target is a colour texture alone, with no depth buffer attached. Its edges do
			// not repeat, unlike the noise texture below, which is smaller than the screen and has
			// to tile.
			EXPECT_EQ(depth.depthBuffer, 0u);
			EXPECT_EQ(depth.texture->sampling.filter, 1);
			EXPECT_EQ(depth.texture->sampling.repeatU, 0);
			ASSERT_TRUE(visualizer_->noiseTexture);
			const PhysicalTexture& noise = *visualizer_->noiseTexture;
			EXPECT_EQ(noise.pixelSize, (iVector2{64, 64}));
			EXPECT_EQ(noise.sampling.filter, 0);
			EXPECT_NE(noise.sampling.repeatU, 0);
			EXPECT_NE(noise.sampling.repeatV, 0);
			ASSERT_TRUE(visualizer_->occlusionEffect);
			EXPECT_TRUE(visualizer_->depthWriteEffect);
			EXPECT_TRUE(visualizer_->lightOverlay);
			// The effect holds the GL names of both textures, not the objects. Whoever makes
			// either of them again must hand over the new name too.
			EXPECT_EQ(visualizer_->occlusionEffect->depthTexture, depth.texture->glName);
			EXPECT_EQ(visualizer_->occlusionEffect->rotationTexture, noise.glName);
			EXPECT_NE(noise.glName, 0u);
			// The fringe map covers the level's own layer.
			EXPECT_EQ(visualizer_->fringeMapWidth, 16);
			EXPECT_EQ(visualizer_->fringeMapHeight, 9);
		}
		TEST_F(VisualizerImplTest, HiddenTilesShowTheLevelsHiddenFiller)
		{
			// The filler replaces the picture at drawing time, while the cells keep their own ids.
			visualizer_->hiddenFillerTile = GreenTile;
			// A hidden solid tile and a hidden dug one.
			Level().tileFlags.GetCells()[2] |= 0x04;
			// Tile (6, 0) is dug and would show the blue far layer, so green here means that
			// hiding wins over the hole. The tile above uses the other bit, 0x04, for one that
			// still stands. Row 0 makes the index equal to x.
			Level().tileFlags.GetCells()[6] |= 0x08;
			Frame();
			EXPECT_TRUE(test::PixelNear(TileColour(2, 0), Green, 2));
			EXPECT_TRUE(test::PixelNear(TileColour(6, 0), Green, 2));
			EXPECT_TRUE(test::PixelNear(TileColour(0, 0), Red, 2));
		}

		TEST_F(VisualizerImplTest, ALampLightsTheRevealedTilesAroundItAndTheRestStaysBlack)
		{
			// No ambient light: the light map alone lights the world.
			EnvironmentDefinition dark;
			// An entry is a depth, an ambient colour and the factor of the light map. Black with
			// factor 1 leaves the map as the only source, so whatever the lamp does not reach must
			// come out black.
			dark.lights = {{0.0f, {0.0f, 0.0f, 0.0f}, 1.0f}};
			visualizer_->environments = {{&dark, {}}};
			Level().environmentState.current = 0;
			Level().environmentState.partner = -1;
			visualizer_->lightTileTexture = Plain(Rgba{255, 255, 255, 255});
			// Bit 0x02 marks a tile as revealed. It is set on the whole map first so that the
			// single tile cleared below is the only difference.
			for (int i = 0; i < 16 * 9; ++i)
				Level().tileFlags.GetCells()[i] |= 0x02;
			// Tile (2, 0) lies in the lamp's reach but is not revealed.
			Level().tileFlags.GetCells()[2] &= uint8_t(~0x02);
			// White light over tiles (0, 0) to (2, 2).
			auto definition = std::make_shared<LightComponentDefinition>();
			// The lamp stands at (180, 180) and is 360 wide and high, so it reaches from 0 to 360
			// on both axes, three tiles each way.
			definition->size = {360.0f, 360.0f};
			Entity& lamp = Spawn({{LightComponent::ComponentTypeIndex, definition}}, {1.0f, 0.0f}, [](Entity& e) {
				e.position = {180.0f, 180.0f};
				e.bounds = {0.0f, 0.0f, 0.0f, 0.0f};
			});
			LightComponent& light = *lamp.GetComponentIfPresent<LightComponent>();
			light.texture = Plain(Rgba{255, 255, 255, 255});
			light.color = {1.0f, 1.0f, 1.0f};
			light.radius = 1.0f;
			light.strength = 1.0f;
			// Without this the off-screen passes have nothing to draw through, and the light
			// buffer would stay at the ambient black.
			prepareBatch_ = batch_.get();
			Frame();
			// A quarter of the light, times four: the tile's own colour. The
			// light buffer's 16 texels across blur the edges a little.
			EXPECT_TRUE(test::PixelNear(TileColour(1, 1), Red, 16)) << TileColour(1, 1);
			EXPECT_TRUE(test::PixelNear(TileColour(0, 2), Red, 16)) << TileColour(0, 2);
			EXPECT_TRUE(test::PixelNear(TileColour(1, 0), Green, 16)) << TileColour(1, 0);
			// The tolerance is wider here because light from the revealed neighbours bleeds in
			// through the coarse buffer. The tiles checked next are far enough away for 2 to do;
			// (5, 0) among them is a hole, so the far layer is seen to stay dark as well.
			EXPECT_TRUE(test::PixelNear(TileColour(2, 0), (Rgba{0, 0, 0, 255}), 24)) << "unrevealed " << TileColour(2, 0);
			for (const auto& [x, y] : {std::pair{4, 4}, {10, 6}, {15, 8}, {5, 0}})
				EXPECT_TRUE(test::PixelNear(TileColour(x, y), (Rgba{0, 0, 0, 255}), 2)) << x << "," << y;
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST_F(VisualizerImplTest, AFrameShowsFringesAlongADugTilesEdges)
		{
			// Red rock fringes against air: a yellow piece of 40 × 40 centred on
			// the edge between the dug tile (6, 0) and the rock below it.
			TextureMap pieces;
			pieces["top_air_01"] = Uploaded(40, 40, std::vector<Rgba>(40 * 40, Yellow));
			auto set = std::make_shared<FringeSet>();
			set->BuildPieces(pieces);
			// The number is an index into the visualizer's fringe sets, so it selects the one set
			// placed there below.
			Level().level.layers[1]->tileset->tiles[RedTile].fringe = 0;
			visualizer_->fringeSets = {set};
			// The map was already built on entering the level, when neither the set nor the tile's
			// index was there, so it has to be built again.
			visualizer_->BuildFringeMap();
			Frame();
			// The edge lies at y = 120 and the dug tile's middle at x = 780. The piece therefore
			// spans 760 to 800 by 100 to 140 units, pixels 76 to 80 by 10 to 14. Rows 11 and 13
			// fall inside it on either side of the edge, rows 6 and 18 outside.
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(78, 11), Yellow, 2)) << "over the dug tile";
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(78, 13), Yellow, 2)) << "over the rock";
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(78, 6), Blue, 2)) << "the dug tile's middle";
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(78, 18), Red, 2)) << "the rock's middle";
			// Rock against rock has no fringe.
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(18, 23), Red, 2));
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		// The light follows the tiles of the region and not the entity's position as a single
		// lamp's does. The row above the pool is lit too, because each patch of light, 240 units
		// wide, is larger than a tile.
		TEST_F(VisualizerImplTest, ACombinedLightGlowsAlongItsRegionAndNowhereElse)
		{
			EnvironmentDefinition dark;
			dark.lights = {{0.0f, {0.0f, 0.0f, 0.0f}, 1.0f}};
			visualizer_->environments = {{&dark, {}}};
			Level().environmentState.current = 0;
			Level().environmentState.partner = -1;
			visualizer_->lightTileTexture = Plain(Rgba{255, 255, 255, 255});
			for (int i = 0; i < 16 * 9; ++i)
				Level().tileFlags.GetCells()[i] |= 0x02;
			// A pool of three tiles, (8, 5) to (10, 5), glowing like lava.
			auto definition = std::make_shared<LightComponentDefinition>();
			definition->size = {240.0f, 240.0f};
			Entity& pool = Spawn({{CombineComponent::ComponentTypeIndex, nullptr},
									 {LightComponent::ComponentTypeIndex, definition}},
				{1.0f, 0.0f}, [](Entity& e) {
					e.position = {960.0f, 600.0f};
					e.bounds = {0.0f, 0.0f, 360.0f, 120.0f};
					// The region is written relative to the entity, which stands at (960, 600),
					// the corner of tile (8, 5). The maximum is inclusive, so three tiles end at
					// 2, and it is set by hand beside the inserted tiles.
					TileRegion& region = e.GetComponentIfPresent<CombineComponent>()->region;
					for (int32_t x = 0; x < 3; ++x)
						region.tiles.Insert(iVector2{x, 0});
					region.max = {2, 0};
				});
			LightComponent& light = *pool.GetComponentIfPresent<LightComponent>();
			light.texture = Plain(Rgba{255, 255, 255, 255});
			// An orange light on purely red tiles: they have no green to reflect, so the half
			// green cannot show and the lit tiles come out as plain red.
			light.color = {1.0f, 0.5f, 0.0f};
			light.radius = 1.0f;
			light.strength = 1.0f;
			prepareBatch_ = batch_.get();
			Frame();
			EXPECT_TRUE(test::PixelNear(TileColour(9, 5), Red, 16)) << TileColour(9, 5);
			EXPECT_TRUE(test::PixelNear(TileColour(9, 4), Red, 16)) << "above its edge " << TileColour(9, 4);
			for (const auto& [x, y] : {std::pair{2, 2}, {14, 1}, {3, 8}})
				EXPECT_TRUE(test::PixelNear(TileColour(x, y), (Rgba{0, 0, 0, 255}), 2)) << x << "," << y;
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST_F(VisualizerImplTest, TheCryptsWaterShowsItsPictureTileAfterTileFarFromTheOrigin)
		{
			// The bundle's rule for the crypt's water, over a picture of a green
			// and a yellow band, each a tile wide: the picture is laid out in
			// world units, so a pool nine tiles in lands many pictures past
			// its edge and shows the bands only where the picture repeats.
			TextureDefinitions::Load();
			const TextureDefinition* rule = TextureDefinitions::Find(const_string_range("Textures/Chapel/water"));
			ASSERT_NE(rule, nullptr);
			// The way the picture wraps is what is being tested, so the rule's sampling is kept
			// and only the filter and the mipmaps are changed, to keep the bands from mixing at
			// their borders.
			TextureSampling sampling = rule->sampling;
			sampling.filter = 0;
			sampling.mipmaps = 0;
			// The picture is 240 units wide, and the pool begins at 960 = 4 × 240, a whole number
			// of pictures in. Tiles 8 and 10 therefore show the green band and tile 9 the yellow
			// one. A picture that did not repeat would show one colour throughout.
			std::vector<Rgba> bands;
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 240; ++x)
					bands.push_back(x < 120 ? Green : Yellow);
			const Texture water(PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {240, 8}, sampling, 0, bands.data()));
			auto definition = std::make_shared<CombineComponentDefinition>();
			definition->renderingMode = CombineComponentDefinition::RenderingModeType::Liquid;
			// Three tiles of water, (8, 5) to (10, 5).
			Entity& pool = Spawn({{CombineComponent::ComponentTypeIndex, definition}}, {1.0f, 0.0f}, [](Entity& e) {
				e.position = {960.0f, 600.0f};
				e.bounds = {0.0f, 0.0f, 360.0f, 120.0f};
			});
			CombineComponent& c = *pool.GetComponentIfPresent<CombineComponent>();
			// Here the tiles are given by their place in the map, from (8, 5) to (10, 5), and the
			// origin tile below names the first of them.
			for (int32_t x = 8; x <= 10; ++x)
				c.region.tiles.Insert(iVector2{x, 5});
			c.originTile = {8, 5};
			c.texture = water;
			Frame();
			EXPECT_TRUE(test::PixelNear(TileColour(8, 5), Green, 2)) << TileColour(8, 5);
			EXPECT_TRUE(test::PixelNear(TileColour(9, 5), Yellow, 2)) << TileColour(9, 5);
			EXPECT_TRUE(test::PixelNear(TileColour(10, 5), Green, 2)) << TileColour(10, 5);
			EXPECT_TRUE(test::PixelNear(TileColour(11, 5), Red, 2)) << "past the pool " << TileColour(11, 5);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		// Builds an item without an object. The first extra value means something else for each
		// kind: for a backdrop it is the blend mode, for a particle effect whether it is lit.
		DrawItem Item(DrawItemKind kind, float depth, uint32_t extra0 = 0)
		{
			DrawItem item;
			item.kind = kind;
			item.depth = depth;
			item.extra[0] = extra0;
			return item;
		}

		TEST_F(VisualizerImplTest, ItemsShareARunOnlyAtOneDepthBlendAndLightingAndOccludedOnesRunAlone)
		{
			// Null objects: each kind draws nothing, so only the runs are seen.
			struct Case
			{
				const char* name;
				bool lighting;
				bool occlusion;
				std::vector<DrawItem> items;
				// Blend mode and effect ('n' none, 'l' light, 'o' occlusion) of
				// each colour run.
				std::vector<std::pair<int32_t, char>> runs;
			};
			// The runs follow from comparing neighbours: equal depth, equal blend mode and equal
			// effect keep a run open. The depths are compared exactly, so even the next float
			// below 5 starts a new one. With occlusion on, two equal sprites at depth 5 still
			// become two runs, while items at depth 0 or in front of it keep the plain light.
			const Case cases[] = {
				{"same depth and blend", true, false, {Item(DrawItemKind::Sprite, 5.0f), Item(DrawItemKind::Decal, 5.0f)},
					{{1, 'l'}}},
				{"any depth difference", true, false,
					{Item(DrawItemKind::Sprite, 5.0f), Item(DrawItemKind::Sprite, std::nextafter(5.0f, 0.0f))},
					{{1, 'l'}, {1, 'l'}}},
				{"effects and overlays blend 6", true, false,
					{Item(DrawItemKind::Sprite, 5.0f), Item(DrawItemKind::ParticleEffect, 5.0f, 1),
						Item(DrawItemKind::TextureOverlay, 5.0f)},
					{{1, 'l'}, {6, 'l'}}},
				{"a backdrop's own blend", true, false,
					{Item(DrawItemKind::Backdrop, 400.0f, 3), Item(DrawItemKind::Backdrop, 400.0f, 3)}, {{3, 'l'}}},
				{"unlit effect", true, false, {Item(DrawItemKind::ParticleEffect, 5.0f, 0)}, {{6, 'n'}}},
				{"lighting off", false, false, {Item(DrawItemKind::Sprite, 5.0f)}, {{1, 'n'}}},
				{"each occluded item alone", true, true,
					{Item(DrawItemKind::Sprite, 5.0f), Item(DrawItemKind::Sprite, 5.0f)}, {{1, 'o'}, {1, 'o'}}},
				{"no occlusion at depth 0, backdrops, overlays, unlit effects", true, true,
					{Item(DrawItemKind::Sprite, 0.0f), Item(DrawItemKind::Sprite, -2.0f),
						Item(DrawItemKind::Backdrop, 400.0f, 1), Item(DrawItemKind::TextureOverlay, 400.0f),
						Item(DrawItemKind::ParticleEffect, 400.0f, 0)},
					{{1, 'l'}, {1, 'l'}, {1, 'l'}, {6, 'l'}, {6, 'n'}}},
				{"occlusion with lighting off", false, true, {Item(DrawItemKind::Sprite, 5.0f)}, {{1, 'o'}}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				test::RecordingTextureBatch batch;
				DrawContext frame;
				frame.quadBatch = &batch;
				// The flags are set straight on the visualizer and no Prepare follows, which would
				// work them out again from the environment and the settings.
				visualizer_->lightingEnabled = c.lighting;
				visualizer_->occlusionEnabled = c.occlusion;
				visualizer_->depthPassRendered = true;
				visualizer_->drawList = c.items;
				visualizer_->DrawDrawList(frame, batch);
				std::vector<test::RecordingTextureBatch::Pass> passes = batch.Passes();
				// With occlusion the depth prepass comes first: opaque blend, default effect.
				if (c.occlusion)
				{
					// The assertion stops the test before front is called on an empty list. The
					// prepass is then taken off, so that the remaining passes line up with the
					// expected runs.
					ASSERT_FALSE(passes.empty());
					EXPECT_EQ(passes.front().blendMode, 0);
					EXPECT_EQ(passes.front().effect, nullptr);
					passes.erase(passes.begin());
				}
				ASSERT_EQ(passes.size(), c.runs.size());
				for (size_t i = 0; i < passes.size(); ++i)
				{
					SCOPED_TRACE(i);
					EXPECT_TRUE(passes[i].ended);
					EXPECT_EQ(passes[i].blendMode, c.runs[i].first);
					ITextureEffect* expected = nullptr;
					if (c.runs[i].second == 'l')
						expected = visualizer_->lightOverlay.get();
					if (c.runs[i].second == 'o')
						expected = visualizer_->occlusionEffect.get();
					EXPECT_EQ(passes[i].effect, expected);
				}
				if (c.occlusion && !c.lighting)
				{
					// With the lighting off the occlusion effect still multiplies by a light
					// setting, so it gets white and a light map factor of 0: the colours stay as
					// they are and the map adds nothing.
					const float* setting = visualizer_->occlusionEffect->lightSetting;
					EXPECT_EQ(std::vector<float>(setting, setting + 4), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f}));
				}
			}
		}

		TEST_F(VisualizerImplTest, LightSettingTakesTheEntryAtOrAboveTheDepthAndInterpolatesBetween)
		{
			EnvironmentDefinition a;
			// The entries run from deep to shallow. Depth 200 lies half way between 300 and 100,
			// so red becomes (0.2 + 0.6) / 2 = 0.4 and the factor (0.5 + 1.0) / 2 = 0.75. Beyond
			// either end nothing is extrapolated.
			a.lights = {{300.0f, {0.2f, 0.2f, 0.2f}, 0.5f}, {100.0f, {0.6f, 0.4f, 0.2f}, 1.0f},
				{0.0f, {1.0f, 1.0f, 1.0f}, 2.0f}};
			visualizer_->environments = {{&a, {}}};
			Level().environmentState.current = 0;
			Level().environmentState.partner = -1;
			struct Case
			{
				float depth;
				LightSetting expected;
			};
			const Case cases[] = {
				{500.0f, {0.2f, 0.2f, 0.2f, 0.5f}},   // above the deepest: the first
				{300.0f, {0.2f, 0.2f, 0.2f, 0.5f}},
				{100.0f, {0.6f, 0.4f, 0.2f, 1.0f}},   // exactly on an entry
				{200.0f, {0.4f, 0.3f, 0.2f, 0.75f}},  // half way
				{-50.0f, {1.0f, 1.0f, 1.0f, 2.0f}},   // below the shallowest: the last
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.depth);
				const LightSetting got = visualizer_->GetLightSetting(c.depth);
				EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
				EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
				EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
				EXPECT_NEAR(got.lightMapFactor, c.expected.lightMapFactor, 1e-5f);
			}
		}

		TEST_F(VisualizerImplTest, DepthPrepassWalksBackwardsOverTheOpaqueKindsAndRestoresTheState)
		{
			const Texture texture = Plain(Red);
			PlacedDecal opaque;
			opaque.texture = texture;
			for (auto& v : opaque.vertices)
				v.colour = Color32{255, 255, 255, 255};
			// The first vertex's x serves as a label, 1, 2 and 3 for the three decals, so that the
			// recorded quads show which were drawn and in what order.
			opaque.vertices[0].x = 1.0f;
			PlacedDecal seeThrough = opaque;
			for (auto& v : seeThrough.vertices)
				v.colour = Color32{128, 128, 128, 128};
			seeThrough.vertices[0].x = 2.0f;
			PlacedDecal last = opaque;
			last.vertices[0].x = 3.0f;
			DrawItem a = Item(DrawItemKind::Decal, 5.0f);
			a.object = &opaque;
			DrawItem b = Item(DrawItemKind::Decal, 5.0f);
			b.object = &seeThrough;
			DrawItem c = Item(DrawItemKind::Decal, 5.0f);
			c.object = &last;
			// The items point at the local decals above, which must stay alive through both
			// passes.
			visualizer_->drawList = {a, b, c};
			QuadBatch& batch = *batch_;
			DrawContext frame;
			frame.quadBatch = &batch;
			visualizer_->RenderDepthPrepass(frame, batch);
			// The pass changes the batch's depth, write and alpha state for itself. Left in place,
			// that state would apply to everything drawn afterwards through the same batch, so
			// this part runs on the real batch, which has these fields.
			EXPECT_EQ(batch.depthFunc, 7);
			EXPECT_EQ(batch.writeMask, 15u);
			EXPECT_EQ(batch.alphaFunc, 7);
			EXPECT_EQ(batch.alphaRef, 0.0f);

			// The walk itself, on a batch that keeps its quads: last first, the
			// see-through decal left out.
			test::RecordingTextureBatch recording;
			visualizer_->RenderDepthPrepass(frame, recording);
			const std::vector<CommonBatchQuad> quads = recording.Quads();
			ASSERT_EQ(quads.size(), 2u);
			EXPECT_EQ(quads[0].vertices[0].x, 3.0f);
			EXPECT_EQ(quads[1].vertices[0].x, 1.0f);
		}

		TEST_F(VisualizerImplTest, DrawItemKindsWriteTheirQuads)
		{
			const auto physical = test::MakeTestPhysicalTexture(7, {64.0f, 16.0f});
			const Texture texture(physical);
			DrawContext frame;

			{
				SCOPED_TRACE("a drop shadow of alpha 0 is fully transparent; a hidden one draws nothing");
				test::RecordingTextureBatch batch;
				DropShadowComponent shadow;
				shadow.texture = texture;
				shadow.visible = true;
				shadow.alpha = 0.0f;
				shadow.scale = {1.0f, 1.0f};
				DrawItem item = Item(DrawItemKind::DropShadow, 0.0f);
				item.object = &shadow;
				visualizer_->DispatchDrawItem(frame, batch, item);
				ASSERT_EQ(batch.DrawCount(), 1u);
				// An alpha of 0 does not skip the shadow: it still makes one draw, with all four
				// channels at 0. Only the visible flag keeps it out, so the count stays at 1 after
				// the second call on the same batch.
				EXPECT_EQ(batch.GetDraw(0).record.colour, (Color32{0, 0, 0, 0}));
				shadow.visible = false;
				visualizer_->DispatchDrawItem(frame, batch, item);
				EXPECT_EQ(batch.DrawCount(), 1u);
			}
			{
				SCOPED_TRACE("an unknown kind draws nothing");
				test::RecordingTextureBatch batch;
				for (uint32_t kind : {14u, 99u})
				{
					DrawItem item = Item(static_cast<DrawItemKind>(kind), 0.0f);
					// A real texture is attached, so that nothing being drawn is due to the kind
					// and not to a missing object.
					item.object = const_cast<Texture*>(&texture);
					visualizer_->DispatchDrawItem(frame, batch, item);
				}
				EXPECT_EQ(batch.DrawCount(), 0u);
				EXPECT_TRUE(batch.Quads().empty());
			}
			{
				SCOPED_TRACE("a sprite item at its position, white, unscaled");
				test::RecordingTextureBatch batch;
				DrawItem item = Item(DrawItemKind::Sprite, 0.0f);
				item.object = const_cast<Texture*>(&texture);
				// A sprite's position travels as floats in the item's extra values, x first. The
				// last vertex is the lower right corner, so its y is 20 plus the picture's height
				// of 16.
				item.SetFloat(0, 10.0f);
				item.SetFloat(1, 20.0f);
				visualizer_->DispatchDrawItem(frame, batch, item);
				ASSERT_EQ(batch.Quads().size(), 1u);
				EXPECT_EQ(batch.Quads()[0].vertices[0].x, 10.0f);
				EXPECT_EQ(batch.Quads()[0].vertices[3].y, 36.0f);
			}
		}

		TEST_F(VisualizerImplTest, HealthBarsShowTheirFrameAndTheShareOfHealthLeft)
		{
			auto definition = std::make_shared<HealthComponentDefinition>();
			definition->barEnabled = true;
			const Entity& entity = Spawn({{HealthComponent::ComponentTypeIndex, definition}}, {1.0f, 0.0f},
				[](Entity& e) {
					e.position = {100.0f, 200.0f};
					// The box is x, y, width and height relative to the position: its middle is at
					// x = 100 and its bottom at 200 - 40 + 80 = 240. The 40 × 8 frame centred
					// there starts at (80, 236). The 36 × 4 fill runs from 82 to 118 when full and
					// to 82 + 18 = 100 at half health.
					e.bounds = {-20.0f, -40.0f, 40.0f, 80.0f};
				});
			HealthComponent& health = *Level().entitySystem.GetComponent<HealthComponent>(entity.id);
			const Texture frameTexture(test::MakeTestPhysicalTexture(7, {40.0f, 8.0f}));
			const Texture fillTexture(test::MakeTestPhysicalTexture(8, {36.0f, 4.0f}));
			struct Case
			{
				const char* name;
				float opacity;
				float health;
				float maximum;
				bool shown;
				bool withFrame;
				bool withFill;
				// Draws, and the fill's right edge when it is drawn.
				size_t draws;
				float fillRight;
				std::uint8_t alpha;
			};
			// The bar centred on the entity at the bottom of its box: frame at
			// (80, 236), fill 2 in from it.
			const Case cases[] = {
				{"visibility 0", 0.0f, 10.0f, 10.0f, true, true, true, 0, 0.0f, 0},
				{"visibility 0.5 at half intensity", 0.5f, 10.0f, 10.0f, true, true, true, 2, 118.0f, 128},
				{"full health, full width", 1.0f, 10.0f, 10.0f, true, true, true, 2, 118.0f, 255},
				{"half health, half width", 1.0f, 5.0f, 10.0f, true, true, true, 2, 100.0f, 255},
				{"maximum 0: the frame alone", 1.0f, 5.0f, 0.0f, true, true, true, 1, 0.0f, 255},
				{"maximum below 0: the frame alone", 1.0f, 5.0f, -3.0f, true, true, true, 1, 0.0f, 255},
				{"no fill texture", 1.0f, 10.0f, 10.0f, true, true, false, 0, 0.0f, 0},
				{"no frame texture", 1.0f, 10.0f, 10.0f, true, false, true, 0, 0.0f, 0},
				{"switch off", 1.0f, 10.0f, 10.0f, false, true, true, 0, 0.0f, 0},
			};
			DrawContext frame;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				health.barOpacity = c.opacity;
				health.health = c.health;
				// The definition holds the maximum and the component the current health. A maximum
				// of 0 or less gives no usable share, so such a case expects the frame without a
				// fill.
				definition->health = c.maximum;
				Collection().GetHealthSimulator().enemyHealthBarsShown = c.shown;
				// Both pictures are emptied first, so that a case without one does not inherit it
				// from the case before.
				visualizer_->healthBarFrame = {};
				visualizer_->healthBarFill = {};
				if (c.withFrame)
					visualizer_->healthBarFrame.texture = frameTexture;
				if (c.withFill)
					visualizer_->healthBarFill.texture = fillTexture;
				test::RecordingTextureBatch batch;
				visualizer_->DrawHealthBars(frame, batch);
				ASSERT_EQ(batch.DrawCount(), c.draws);
				// Without draws there is no first record to look at, and below the same holds for
				// the fill when only the frame was drawn.
				if (c.draws == 0)
					continue;
				const CommonBatchQuad& bar = batch.GetDraw(0).quad;
				EXPECT_FLOAT_EQ(bar.vertices[0].x, 80.0f);
				EXPECT_FLOAT_EQ(bar.vertices[0].y, 236.0f);
				EXPECT_FLOAT_EQ(bar.vertices[3].x, 120.0f);
				const Color32 colour = batch.GetDraw(0).record.colour;
				EXPECT_NEAR(colour.a, c.alpha, 1);
				EXPECT_EQ(colour.r, colour.a) << "premultiplied white";
				if (c.draws < 2)
					continue;
				const CommonBatchQuad& fill = batch.GetDraw(1).quad;
				EXPECT_FLOAT_EQ(fill.vertices[0].x, 82.0f);
				EXPECT_FLOAT_EQ(fill.vertices[0].y, 238.0f);
				EXPECT_FLOAT_EQ(fill.vertices[3].x, c.fillRight);
				EXPECT_EQ(batch.GetDraw(1).record.colour, colour);
			}
			// A full bar with both pictures, shown but for the debug switch.
			health.barOpacity = 1.0f;
			Collection().GetHealthSimulator().enemyHealthBarsShown = true;
			visualizer_->healthBarFrame.texture = frameTexture;
			visualizer_->healthBarFill.texture = fillTexture;
			test::RecordingTextureBatch shown;
			visualizer_->DrawHealthBars(frame, shown);
			ASSERT_EQ(shown.DrawCount(), 2u);
			// The switch is static and outlives the fixture, so it is turned off again below.
			// Otherwise later tests in the same process would find no health bars.
			VisualizerSwitches::hideHealthBars = true;
			test::RecordingTextureBatch hidden;
			visualizer_->DrawHealthBars(frame, hidden);
			EXPECT_EQ(hidden.DrawCount(), 0u);
			VisualizerSwitches::hideHealthBars = false;
			Collection().GetHealthSimulator().enemyHealthBarsShown = false;
		}

		TEST_F(VisualizerImplTest, DebugTargetsCoverTheInterfaceWhenSwitchedOn)
		{
			visualizer_->Prepare(0.0f, 1.0f);
			ASSERT_EQ(visualizer_->lightMap, lightBuffer_.get());
			DrawContext frame;
			frame.viewport = Canvas(1920.0f, 1080.0f, false);
			// Offset from the corner and smaller than the canvas, so that a quad over the whole
			// target would be noticed. Its far corner must be (10 + 300, 20 + 200) = (310, 220).
			frame.viewport->marginRect = {10.0f, 20.0f, 300.0f, 200.0f};
			struct Case
			{
				const char* name;
				bool lights;
				bool lighting;
				size_t quads;
			};
			const Case cases[] = {
				{"switch off", false, true, 0},
				{"lighting off", true, false, 0},
				{"the light map", true, true, 1},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				VisualizerSwitches::showLights = c.lights;
				// Set after Prepare and by hand, because Prepare derives this flag from the
				// environment.
				visualizer_->lightingEnabled = c.lighting;
				test::RecordingTextureBatch batch;
				visualizer_->DrawDebugTargets(frame, batch);
				const std::vector<CommonBatchQuad> quads = batch.Quads();
				ASSERT_EQ(quads.size(), c.quads);
				if (c.quads == 0)
					continue;
				EXPECT_FLOAT_EQ(quads[0].vertices[0].x, 10.0f);
				EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 20.0f);
				EXPECT_FLOAT_EQ(quads[0].vertices[3].x, 310.0f);
				EXPECT_FLOAT_EQ(quads[0].vertices[3].y, 220.0f);
				EXPECT_FLOAT_EQ(quads[0].vertices[3].u, 1.0f);
				ASSERT_EQ(batch.Passes().size(), 1u);
				EXPECT_EQ(batch.Passes()[0].blendMode, 0);
			}
			VisualizerSwitches::showLights = false;
		}

		TEST_F(VisualizerImplTest, VeinTilesShowTheirResourcesPictureOrAVeinAndStrangersNothing)
		{
			visualizer_->Prepare(0.0f, 1.0f);
			// The left u is different for every piece and so tells which picture a recorded quad
			// was drawn with.
			const auto piece = [](std::uint32_t name, float u0) {
				TileCoords coords;
				coords.texture = Texture(test::MakeTestPhysicalTexture(name, {120.0f, 120.0f}));
				coords.u0 = u0;
				coords.u1 = u0 + 0.1f;
				coords.v1 = 1.0f;
				return coords;
			};
			visualizer_->veinTextures = {piece(20, 0.1f), piece(21, 0.2f)};
			visualizer_->embeddedTextures.clear();
			visualizer_->embeddedTextures[InternString("gem")] = piece(22, 0.5f);
			TilemapLayer& front = *Level().level.layers[1];
			// Bit 0x0400 marks the cell as holding a resource, while the low bits still name the
			// red tile. All three cells are marked, but tile (4, 1) gets no name in the table and
			// must draw nothing.
			for (const int x : {2, 3, 4})
				front.cells[size_t(1) * size_t(front.width) + size_t(x)] = RedTile | 0x0400;
			// The gem has its own picture, the ore none, the third tile is in no map.
			Level().tileTable[iVector2{2, 1}] = InternString("gem");
			Level().tileTable[iVector2{3, 1}] = InternString("ore");
			const VisualTileMapLayer& record = *visualizer_->layers[1];
			test::RecordingTextureBatch batch;
			// DrawVeins writes into a batch that is already open, so the caller begins and ends
			// it.
			batch.Begin();
			visualizer_->DrawVeins(record, batch);
			batch.End();
			const std::vector<CommonBatchQuad> quads = batch.Quads();
			ASSERT_EQ(quads.size(), 2u);
			EXPECT_FLOAT_EQ(quads[0].vertices[0].x, 240.0f);
			EXPECT_FLOAT_EQ(quads[0].vertices[0].u, 0.5f);
			EXPECT_FLOAT_EQ(quads[1].vertices[0].x, 360.0f);
			// The vein is chosen by a hash of the tile's place, modulo the number of vein
			// pictures, two here. The same tile thus keeps the same vein from frame to frame.
			const float expectedU = VisualizerImpl::VeinHash(3, 1) % 2 == 0 ? 0.1f : 0.2f;
			EXPECT_FLOAT_EQ(quads[1].vertices[0].u, expectedU);

			// Without vein pictures the resource's own still shows.
			visualizer_->veinTextures.clear();
			test::RecordingTextureBatch second;
			second.Begin();
			visualizer_->DrawVeins(record, second);
			second.End();
			EXPECT_EQ(second.Quads().size(), 1u);
		}

		TEST_F(VisualizerImplTest, RopeLeavesItsTrimmedFrontUndrawn)
		{
			const auto physical = test::MakeTestPhysicalTexture(7, {32.0f, 8.0f});
			auto definition = std::make_shared<RopeComponentDefinition>();
			RopeComponent rope;
			rope.definition = definition.get();
			rope.texture = Texture(physical);
			// Root to front: two segments of 100 each.
			rope.points = {{0.0f, 0.0f}, {100.0f, 0.0f}, {200.0f, 0.0f}};
			struct Case
			{
				float trim;
				// The x where each drawn segment starts, front first.
				std::vector<float> starts;
			};
			// The trim is used up from the front end, at x = 200. 130 takes the whole first
			// segment and 30 of the next, so drawing starts at 70. 100 ends exactly on a point and
			// leaves no sliver behind, and 250 is more than the rope's 200 and leaves nothing.
			const Case cases[] = {{0.0f, {200.0f, 100.0f}}, {250.0f, {}}, {130.0f, {70.0f}}, {100.0f, {100.0f}}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.trim);
				definition->trimFrontLength = c.trim;
				test::RecordingTextureBatch batch;
				visualizer_->DrawRope(batch, rope);
				const std::vector<CommonBatchQuad> quads = batch.Quads();
				ASSERT_EQ(quads.size(), c.starts.size());
				for (size_t i = 0; i < quads.size(); ++i)
				{
					// The rope lies along the x axis with its front at the right, so the largest x
					// of a quad is where that segment starts.
					float most = quads[i].vertices[0].x;
					for (const auto& v : quads[i].vertices)
						most = std::max(most, v.x);
					EXPECT_NEAR(most, c.starts[i], 1e-3f);
				}
			}
		}

		TEST_F(VisualizerImplTest, OverlayWithoutScaleTakesAViewSizedWindow)
		{
			visualizer_->Prepare(0.0f, 1.0f);
			const auto physical = test::MakeTestPhysicalTexture(7, {256.0f, 256.0f});
			auto definition = std::make_shared<TextureOverlayComponentDefinition>();
			definition->depth = 0.0f;
			definition->scale = 0.0f;
			TextureOverlayComponent overlay;
			overlay.definition = definition.get();
			overlay.texture = Texture(physical);
			overlay.alpha = 0.5f;
			overlay.scrollOffset = {8.0f, 4.0f};
			test::RecordingTextureBatch batch;
			visualizer_->DrawTextureOverlay(batch, overlay);
			const std::vector<CommonBatchQuad> quads = batch.Quads();
			ASSERT_EQ(quads.size(), 1u);
			const FrameView& view = visualizer_->view;
			// Without a scale one texel covers one unit, and the scroll offset is subtracted. For
			// a view of 1920 × 1080 the window runs from -8 / 256 to 1912 / 256 in u and ends at
			// 1076 / 256 in v.
			EXPECT_FLOAT_EQ(quads[0].vertices[0].u, -8.0f / 256.0f);
			EXPECT_FLOAT_EQ(quads[0].vertices[3].u, (view.width - 8.0f) / 256.0f);
			EXPECT_FLOAT_EQ(quads[0].vertices[3].v, (view.height - 4.0f) / 256.0f);
			// Half of 255 is 127.5 and is cut down to 127. All channels are equal because the
			// white is multiplied by its alpha.
			EXPECT_EQ(quads[0].vertices[0].colour, (Color32{127, 127, 127, 127}));
		}

		TEST_F(VisualizerImplTest, TileLayersFillBeyondTheirEdgeAndIgnoreMirroringOnWideTiles)
		{
			visualizer_->Prepare(0.0f, 1.0f);
			const VisualTileMapLayer& front = *visualizer_->layers[1];
			TilemapLayer& layer = *Level().level.layers[1];
			// A mirrored wide tile draws as it stands; a mirrored plain one swaps its U.
			layer.cells[3] = WideTile | 0x800;
			layer.cells[1] = GreenTile | 0x800;
			test::RecordingTextureBatch batch(20000);
			visualizer_->DrawTileLayer(front, batch, false);
			const std::vector<CommonBatchQuad> quads = batch.Quads();
			// Finds a quad by its upper left corner, which for tile (x, y) of the front layer is
			// (120 × x, 120 × y), or gives null when nothing was drawn there.
			const auto at = [&quads](float x, float y) -> const CommonBatchQuad* {
				for (const CommonBatchQuad& q : quads)
					if (q.vertices[0].x == x && q.vertices[0].y == y)
						return &q;
				return nullptr;
			};
			const CommonBatchQuad* wide = at(360.0f, 0.0f);
			const CommonBatchQuad* green = at(120.0f, 0.0f);
			ASSERT_TRUE(wide && green);
			// Vertex 0 is on the left edge and vertex 2 on the right, so a u that grows between
			// them is the picture as it stands and one that falls is the picture mirrored.
			EXPECT_LT(wide->vertices[0].u, wide->vertices[2].u);
			EXPECT_GT(green->vertices[0].u, green->vertices[2].u);
			// Beyond the 16 × 9 layer the filler still draws.
			EXPECT_NE(at(16.0f * 120.0f, 0.0f), nullptr);
		}
}
}
