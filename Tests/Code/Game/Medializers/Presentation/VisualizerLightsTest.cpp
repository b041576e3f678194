/*
 * Runs VisualizerImpl in an OpenGL test context and checks the light map and the depth texture
 * that it renders. The main fixture builds a small tile level, two environments and a fixed camera
 * view; a test then changes lights, tile flags or environment values, calls Prepare() and reads
 * texels back. Where the draws matter more than the pixels, a recording batch takes the place of
 * the real one and its passes are inspected. A derived fixture adds lights shaped by tile regions,
 * and the last tests call static functions of VisualizerImpl without any fixture.
 */
#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Variant.h"
#include "Common/Thread/Thread.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/State/Persistent.h"
#include "Game/World/Tileset.h"
#include "OpenGL/Graphics/LightOverlayEffect2.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/GLTestContext.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Rgba;

		// The light map of the tests: 64 × 32 texels over a 1920 × 960 view,
		// 30 world units a texel, its first row at the view's top.
		constexpr int MapWidth = 64;
		constexpr int MapHeight = 32;
		constexpr float Texel = 30.0f;

		// Every texel gets the same colour, so a sprite drawn with the texture has one value all
		// over and the expected bytes depend only on the light or fog arithmetic. Needs a current
		// GL context.
		Texture Uploaded(int width, int height, const Rgba& colour)
		{
			TextureSampling sampling;
			sampling.filter = 0;
			const std::vector<Rgba> pixels(size_t(width) * size_t(height), colour);
			return Texture(
				PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {width, height}, sampling, 0, pixels.data()));
		}

		// The level has 16 × 8 tiles over the 1920 × 960 view, so a tile is 120 world units or 4 ×
		// 4 texels of the map. Tile (5, 3), for example, covers x 600 to 720 and y 360 to 480.
		class VisualizerLightMapTest : public test::SimulatorTestWorld
		{
		protected:
			// The order matters: the level, its layer and its flags are filled in before the
			// components and the visualizer are built on them, and EnterLevel() comes after both.
			VisualizerLightMapTest()
			{
				Thread::Init();
				FileHandler::Initialize(VEK_BUNDLE_DIR, save_.String());
				VertexBufferPool::Shutdown();
				VertexBufferPool::Init();
				context_.Bind();
				SettingsHandler::SetInstance(&settings_);
				// One of two conditions for ambient occlusion here. The other is a darkening
				// factor above 0, which the fixture leaves at 0 and the depth tests raise to 0.5.
				settings_.Register("Visualizer.EnableAO", "", Variant(true), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				batch_ = std::make_unique<QuadBatch>(4096);
				lightBuffer_ = RenderTarget::Create(TextureSampling{}, TextureFormat::RGBA8, 0, MapWidth, MapHeight);

				// One 16 × 8 layer, every tile solid and nothing revealed.
				auto layer = std::make_shared<TilemapLayer>();
				layer->width = 16;
				layer->height = 8;
				layer->tileset = std::make_shared<Tileset>();
				layer->cells = std::make_unique<uint16_t[]>(16 * 8);
				Level().level.layers = {layer};
				Level().level.foregroundIndex = 0;
				Level().tileFlags.Resize({16, 8});
				// Bit 0x01 marks a solid tile. Bit 0x02, which Reveal() adds later, marks a
				// revealed one.
				Level().tileFlags.Fill(0x01);

				components_ = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
				// The callback hands out a raw pointer and captures the fixture, so the visualizer
				// must not outlive either the fixture or lightBuffer_.
				visualizer_ = std::make_unique<VisualizerImpl>(components_, [this] { return lightBuffer_.get(); });
				visualizer_->EnterLevel();
				// A fog tile as wide as two tiles, half visible all over it.
				visualizer_->lightTileTexture = Uploaded(240, 240, Rgba{255, 255, 255, 128});
				environment_.aoDarkeningFactor = 0.0f;
				// Index 0 is the current environment and index 1 the possible blend partner. Both
				// entries point at members of the fixture, so a test can change a factor between
				// two Prepare() calls without touching this list.
				visualizer_->environments = {{&environment_, {}}, {&partner_, {}}};
				Level().environmentState.current = 0;
				// With -1 there is no partner, and only the current environment's values count.
				Level().environmentState.partner = -1;

				// Both steps get the same view, so the camera stays put whatever interpolation
				// fraction a test passes, and world points map to fixed texels.
				LevelState::CameraView view;
				view.origin = {0.0f, 0.0f};
				view.size = {1920.0f, 960.0f};
				view.fieldOfView = Level().camera.fieldOfView;
				Level().cameraViews.previousView = view;
				Level().cameraViews.currentView = view;
			}

			~VisualizerLightMapTest() override
			{
				// The visualizer goes first, since it holds pointers to the environments and
				// reaches lightBuffer_ through its callback. The GL objects follow while context_
				// still exists.
				visualizer_.reset();
				// settings_ is a member and dies with the fixture, so the global pointer to it is
				// cleared before that.
				SettingsHandler::SetInstance(nullptr);
				lightBuffer_.reset();
				batch_.reset();
				VertexBufferPool::Shutdown();
				glUseProgram(0);
				ShaderCache::Purge();
			}

			// A light in white light of its colour, 240 units square, centred on
			// the point.
			LightComponent& AddLight(const fpVector2& at, const Color3& colour,
				std::shared_ptr<LightComponentDefinition> definition = nullptr)
			{
				if (!definition)
				{
					definition = std::make_shared<LightComponentDefinition>();
					definition->size = {240.0f, 240.0f};
				}
				// The bounds are empty, so the middle of the entity's box is its position and the
				// light is centred exactly on the given point.
				Entity& entity = Spawn({{LightComponent::ComponentTypeIndex, definition}}, {1.0f, 0.0f},
					[&at](Entity& e) {
						e.position = at;
						e.bounds = {0.0f, 0.0f, 0.0f, 0.0f};
					});
				LightComponent& light = *entity.GetComponentIfPresent<LightComponent>();
				// These values are set after the spawn, so they replace whatever the component
				// started with. The returned reference belongs to the spawned entity, and tests go
				// on changing it.
				light.texture = lightTexture_;
				light.color = colour;
				light.radius = 1.0f;
				light.strength = 1.0f;
				light.hideLightInFoW = false;
				return light;
			}

			// Sets the bit and keeps the solid one: Reveal(3, 2) turns cell 2 × 16 + 3 = 35 from
			// 0x01 into 0x03. Needs x from 0 to 15 and y from 0 to 7.
			void Reveal(int x, int y) { Level().tileFlags.GetCells()[size_t(y) * 16 + size_t(x)] |= 0x02; }
			void RevealAll()
			{
				for (int y = 0; y < 8; ++y)
					for (int x = 0; x < 16; ++x)
						Reveal(x, y);
			}

			// The second argument is the interpolation fraction: 1 takes the current step as it
			// is, 0.5 lies half way from the previous one.
			void Prepare() { visualizer_->Prepare(0.0f, 1.0f, batch_.get()); }

			// Reads the texture back from GL, so it shows the result of the latest Prepare() with
			// the real batch.
			std::vector<Rgba> LightMap() const { return test::GLTestContext::ReadTexture(lightBuffer_->texture->glName); }
			// The texel over a world point.
			static Rgba At(const std::vector<Rgba>& map, float x, float y)
			{
				// Rows come first and fractions are cut off: (345, 285) gives column 11 and row 9,
				// so index 9 × 64 + 11 = 587. The point must lie inside the view, as nothing here
				// checks the index.
				return map[size_t(y / Texel) * MapWidth + size_t(x / Texel)];
			}

			// Declared first, so the context exists when the initialiser of lightTexture_ uploads
			// its pixels, and it is destroyed after the members below it.
			test::GLTestContext context_{16, 16};
			test::TempFolder save_;
			SettingsHandler settings_;
			EnvironmentDefinition environment_;
			EnvironmentDefinition partner_;
			Texture lightTexture_ = Uploaded(8, 8, Rgba{255, 255, 255, 255});
			std::unique_ptr<QuadBatch> batch_;
			std::unique_ptr<RenderTarget> lightBuffer_;
			std::shared_ptr<GameComponents> components_;
			std::unique_ptr<VisualizerImpl> visualizer_;
		};

		TEST_F(VisualizerLightMapTest, WithoutLightTheMapIsOpaqueBlackWhileTheDepthPassStillRuns)
		{
			environment_.disableLight = true;
			environment_.aoDarkeningFactor = 0.5f;
			// The revealed tiles and the white light would both show in the map, so black can only
			// come from disableLight.
			RevealAll();
			AddLight({960.0f, 480.0f}, {1.0f, 1.0f, 1.0f});
			Prepare();
			ASSERT_TRUE(visualizer_->occlusionEnabled);
			EXPECT_FALSE(visualizer_->lightingEnabled);
			for (const Rgba& texel : LightMap())
				ASSERT_EQ(texel, (Rgba{0, 0, 0, 255}));
			EXPECT_TRUE(visualizer_->depthPassRendered);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST_F(VisualizerLightMapTest, WithoutTheLightFogEverythingIsVisibleAndNoFogTileIsDrawn)
		{
			environment_.disableLightFoW = true;
			// One revealed tile among 128 would leave most of the map at alpha 0 if the fog were
			// still in use. The loop below expects alpha 255 in every texel instead.
			Reveal(3, 3);
			Prepare();
			for (const Rgba& texel : LightMap())
				ASSERT_EQ(texel, (Rgba{0, 0, 0, 255}));
			test::RecordingTextureBatch recording;
			// The same frame again, now into a batch that records its passes, because the pixels
			// alone cannot tell whether a fog pass ran. Blend mode 10 identifies that pass.
			visualizer_->Prepare(0.0f, 1.0f, &recording);
			for (const test::RecordingTextureBatch::Pass& pass : recording.Passes())
				EXPECT_NE(pass.blendMode, 10) << "a fog pass";
		}

		TEST_F(VisualizerLightMapTest, RevealedFogTilesTakeTheMaximumWhereTheyOverlap)
		{
			// The quads of (2, 2) and (3, 2) overlap over x 300 to 420.
			Reveal(2, 2);
			// Tile 2 spans x 240 to 360, and its fog quad, twice as wide, spans 180 to 420. Tile
			// 3's quad spans 300 to 540.
			Reveal(3, 2);
			Prepare();
			const std::vector<Rgba> map = LightMap();
			EXPECT_NEAR(At(map, 255.0f, 285.0f).a, 128, 1) << "one tile alone";
			// Added up, the two quads would give 256, clamped to 255. The maximum keeps 128.
			EXPECT_NEAR(At(map, 345.0f, 285.0f).a, 128, 1) << "the overlap, not the sum";
			EXPECT_NEAR(At(map, 525.0f, 285.0f).a, 128, 1) << "the second tile's reach";
			EXPECT_EQ(At(map, 165.0f, 285.0f).a, 0) << "outside both quads";
			EXPECT_EQ(At(map, 1500.0f, 800.0f).a, 0) << "unrevealed";
			// The fog leaves the colour alone.
			EXPECT_EQ(At(map, 345.0f, 285.0f).r, 0);
		}

		TEST_F(VisualizerLightMapTest, ALightAddsItsColourTimesAQuarterFlickerStrengthAndLightFactor)
		{
			struct Case
			{
				const char* name;
				Color3 colour;
				float strength;
				// Environment A's light factor, B's and the blend towards B.
				float factorA;
				// Only read when the row has a blend of 0 or more; a negative blend stands for no
				// partner. A blend of 0.5 between factors 1 and 3 gives 2, hence 255 × 0.25 × 2 =
				// 127.5, cut to 127.
				float factorB;
				float blend;
				float amplitude;
				Rgba expected;
			};
			// 255 × colour × 0.25 × strength × factor, truncated.
			const Case cases[] = {
				{"plain", {1.0f, 0.5f, 0.25f}, 1.0f, 1.0f, 1.0f, -1.0f, 0.0f, {63, 31, 15, 0}},
				{"strength and factor", {1.0f, 0.5f, 0.25f}, 0.5f, 2.0f, 1.0f, -1.0f, 0.0f, {63, 31, 15, 0}},
				{"blended factor 2", {1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, 3.0f, 0.5f, 0.0f, {127, 127, 127, 0}},
				{"over 255 clamps", {2.0f, 8.0f, 1.0f}, 1.0f, 2.0f, 1.0f, -1.0f, 0.0f, {255, 255, 127, 0}},
				{"negative gives 0", {-1.0f, 0.4f, 0.0f}, 0.5f, 1.0f, 1.0f, -1.0f, 0.0f, {0, 12, 0, 0}},
				{"flicker", {1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, 1.0f, -1.0f, 0.5f, {0, 0, 0, 0}},
			};
			RevealAll();
			auto definition = std::make_shared<LightComponentDefinition>();
			definition->size = {240.0f, 240.0f};
			// Has an effect only in the row with an amplitude, since without one the flicker
			// factor is exactly 1.
			definition->noiseFrequency = 3.0f;
			LightComponent& light = AddLight({960.0f, 480.0f}, {}, definition);
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				environment_.lightFactor = c.factorA;
				partner_.lightFactor = c.factorB;
				Level().environmentState.partner = c.blend < 0.0f ? -1 : 1;
				Level().environmentState.blend = std::max(c.blend, 0.0f);
				// The light shares this definition, so the change reaches it without spawning a
				// new one for each row.
				definition->noiseAmplitude = c.amplitude;
				light.color = c.colour;
				light.strength = c.strength;
				visualizer_->Prepare(0.37f, 1.0f, batch_.get());
				Rgba expected = c.expected;
				// The flicker depends on the noise and the entity's id, so this row's expected
				// bytes are worked out here and the zeros in the table are not used.
				if (c.amplitude != 0.0f)
				{
					const float f = visualizer_->GetLightFlicker(light);
					// A factor of exactly 1 would let the row pass even if the flicker were never
					// applied.
					ASSERT_GT(f, 1.0f);
					// A factor of 1.2, for instance, gives 0.25 × 1.2 × 255 = 76.5, cut to 76.
					const auto channel = static_cast<std::uint8_t>(std::min(0.25f * f * 255.0f, 255.0f));
					expected = {channel, channel, channel, 0};
				}
				const std::vector<Rgba> map = LightMap();
				// This is the centre of texel (32, 16), well inside the light, which covers x 840
				// to 1080 and y 360 to 600.
				const Rgba centre = At(map, 975.0f, 495.0f);
				EXPECT_NEAR(centre.r, expected.r, 1);
				EXPECT_NEAR(centre.g, expected.g, 1);
				EXPECT_NEAR(centre.b, expected.b, 1);
				EXPECT_EQ(At(map, 1200.0f, 480.0f).r, 0) << "beyond its 240 units";
			}
		}
		TEST_F(VisualizerLightMapTest, ALightIsDrawnAtItsInterpolatedPlaceAndAngle)
		{
			RevealAll();
			auto definition = std::make_shared<LightComponentDefinition>();
			definition->size = {320.0f, 160.0f};
			definition->textureOrigin = {0.25f, 0.5f};
			definition->offset = {10.0f, -20.0f};
			LightComponent& light = AddLight({0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, definition);
			Entity& entity = *light.owner;
			// Position and size: the middle of this box lies at (-20, -60) from the entity's
			// position.
			entity.bounds = {-40.0f, -80.0f, 40.0f, 40.0f};
			InterpolatedEntityComponent track;
			// The track takes precedence over the entity's own position, which is left at (0, 0).
			// Half way between its steps is (500, 400).
			track.previousPosition = {400.0f, 300.0f};
			track.currentPosition = {600.0f, 500.0f};
			light.interpolatedEntity = &track;
			light.radius = 0.5f;
			constexpr float Degree = 3.14159265f / 180.0f;
			// From 350 to 10 degrees the short way is 20 degrees up through 0. Plain averaging of
			// the two numbers would give 180 and turn the sprite upside down.
			light.previousRotation = 350.0f * Degree;
			light.currentRotation = 10.0f * Degree;
			test::RecordingTextureBatch recording;
			visualizer_->Prepare(0.0f, 0.5f, &recording);
			ASSERT_EQ(recording.DrawCount(), 1u);
			const QuadDrawRecord& record = recording.GetDraw(0).record;
			const fpMatrix4& m = record.transform;
			// Half way between the steps, the box's middle, the offset.
			EXPECT_FLOAT_EQ(m.m[3][0], 500.0f - 20.0f + 10.0f);
			// In numbers, 500 - 20 + 10 = 490 across and 400 - 60 - 20 = 320 down.
			EXPECT_FLOAT_EQ(m.m[3][1], 400.0f - 60.0f - 20.0f);
			// Through 0, not through 180: no turn left, the size times the radius.
			EXPECT_NEAR(m.m[0][1], 0.0f, 1e-4f);
			// The scale is relative to the 8 × 8 texture: 320 / 8 × 0.5 = 20 across and 160 / 8 ×
			// 0.5 = 10 down.
			EXPECT_NEAR(m.m[0][0], 320.0f / 8.0f * 0.5f, 1e-3f);
			EXPECT_NEAR(m.m[1][1], 160.0f / 8.0f * 0.5f, 1e-3f);
			// The pivot in texture pixels.
			EXPECT_FLOAT_EQ(record.origin.x, 2.0f);
			// The origin is a fraction of the texture: 0.25 × 8 = 2 and 0.5 × 8 = 4.
			EXPECT_FLOAT_EQ(record.origin.y, 4.0f);
			// track is local and ends with this test, while the light lives on until the fixture
			// is torn down.
			light.interpolatedEntity = nullptr;
		}

		TEST_F(VisualizerLightMapTest, OnlyLightsThatPassTheirGatesAreGathered)
		{
			// Whether the light also has an entry in combinedLights, and whether that entry's
			// CombineComponent is exempt from the tile flags.
			enum Combined
			{
				None,
				Record,
				FogExempt,
			};
			struct Case
			{
				const char* name;
				bool player;
				bool dark;
				bool requiresLamp;
				bool hasLamp;
				bool hideInFoW;
				uint8_t flags;
				Combined combined;
				// Which of the two gathered lists should hold the light. A light with a combined
				// entry is never expected among the plain ones, and a gated light is in neither.
				bool plain;
				bool inCombined;
			};
			const Case cases[] = {
				{"a plain light", false, false, false, false, false, 0x02, None, true, false},
				{"the player's light in a lit level", true, false, false, false, false, 0x02, None, false, false},
				{"the player's light in a dark level", true, true, false, false, false, 0x02, None, true, false},
				{"another light in a dark level", false, true, false, false, false, 0x02, None, true, false},
				{"without the lamp upgrade", false, false, true, false, false, 0x02, None, false, false},
				{"with the lamp upgrade", false, false, true, true, false, 0x02, None, true, false},
				{"hidden in the fog, unrevealed", false, false, false, false, true, 0x00, None, false, false},
				{"hidden in the fog, revealed", false, false, false, false, true, 0x02, None, true, false},
				{"unrevealed, not hidden in the fog", false, false, false, false, false, 0x00, None, true, false},
				{"fog bit 0x04", false, false, false, false, false, 0x06, None, false, false},
				{"fog bit 0x08", false, false, false, false, false, 0x0A, None, false, false},
				{"a combined light", false, false, false, false, false, 0x02, Record, false, true},
				{"a fogged combined light", false, false, false, false, false, 0x06, Record, false, false},
				{"a fog-exempt combined light under the fog", false, false, false, false, false, 0x06, FogExempt, false,
					true},
			};
			auto definition = std::make_shared<LightComponentDefinition>();
			definition->size = {240.0f, 240.0f};
			// On tile (5, 3).
			LightComponent& light = AddLight({660.0f, 420.0f}, {1.0f, 1.0f, 1.0f}, definition);
			LevelDefinition level;
			// level and combine are locals that the world and the visualizer point to, so both
			// links are removed again before the test ends.
			Level().currentLevel = &level;
			CombineComponent combine;
			int plainDraws = 0;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				// The light counts as the player's when its entity's id is the player's id.
				Level().playerId = c.player ? light.GetEntityId() : 0;
				level.isDark = c.dark;
				definition->requiresLampUpgrade = c.requiresLamp;
				World().persistent->upgrades.tiers[InternString("lamp.lit_pickups")] = c.hasLamp ? 1 : 0;
				light.hideLightInFoW = c.hideInFoW;
				// Written whole rather than added to, so no fog bit from the row before remains.
				// The index is that of tile (5, 3), where 660 / 120 = 5.5 and 420 / 120 = 3.5.
				Level().tileFlags.GetCells()[3 * 16 + 5] = uint8_t(0x01 | c.flags);
				visualizer_->combinedLights.clear();
				combine.overridesTileFlags = c.combined == FogExempt;
				if (c.combined != None)
				{
					// The entry is made by hand, so this test needs no region of tiles and looks
					// only at the gates.
					CombinedLight& record = visualizer_->combinedLights[light.GetEntityId()];
					record.combine = &combine;
					record.light = &light;
				}
				test::RecordingTextureBatch recording;
				visualizer_->Prepare(0.0f, 1.0f, &recording);
				EXPECT_EQ(visualizer_->plainLights.size(), c.plain ? 1u : 0u);
				EXPECT_EQ(visualizer_->combinedLightList.size(), c.inCombined ? 1u : 0u);
				for (const test::RecordingTextureBatch::Pass& pass : recording.Passes())
					if (pass.blendMode == 2)
						plainDraws += int(pass.draws);
				// Each row adds the draws of blend mode 2 and takes off the one that a plain light
				// is due, so the sum over the table ends at 0.
				plainDraws -= c.plain ? 1 : 0;
			}
			EXPECT_EQ(plainDraws, 0) << "a sprite for each plain light, none for the others";
			// A light whose texture did not load is never drawn.
			light.texture = Texture();
			Level().playerId = 0;
			definition->requiresLampUpgrade = false;
			// Solid and revealed, with no fog bit. Together with the resets around it this opens
			// the other gates, so the empty texture alone keeps the light out.
			Level().tileFlags.GetCells()[3 * 16 + 5] = 0x03;
			visualizer_->combinedLights.clear();
			Prepare();
			EXPECT_TRUE(visualizer_->plainLights.empty());
			Level().currentLevel = nullptr;
		}

		// Lit regions over the revealed map: the glow reaches 120 units out of
		// each region's edges; the picture is flat, so every piece of it gives
		// the light's whole colour.
		class CombinedLightMapTest : public VisualizerLightMapTest
		{
		protected:
			CombinedLightMapTest() { RevealAll(); }

			// Tiles are given relative to the entity: with the entity at (480, 240), tile (1, 1)
			// covers x 600 to 720 and y 360 to 480.
			LightComponent& AddRegion(std::initializer_list<iVector2> tiles, const fpVector2& at, const Color3& colour)
			{
				auto light = std::make_shared<LightComponentDefinition>();
				light->size = {240.0f, 240.0f};
				lights_.push_back(light);
				Entity& entity = Spawn({{CombineComponent::ComponentTypeIndex, nullptr},
										   {LightComponent::ComponentTypeIndex, light}},
					{1.0f, 0.0f}, [&](Entity& e) {
						e.position = at;
						e.bounds = {0.0f, 0.0f, 240.0f, 240.0f};
						TileRegion& region = e.GetComponentIfPresent<CombineComponent>()->region;
						for (const iVector2& tile : tiles)
						{
							region.tiles.Insert(tile);
							// The region's upper corner has to follow its tiles, as inserting a
							// tile here does not involve max. It can only grow, which suits tile
							// coordinates from 0 up.
							region.max = {std::max(region.max.x, tile.x), std::max(region.max.y, tile.y)};
						}
					});
				LightComponent& component = *entity.GetComponentIfPresent<LightComponent>();
				component.texture = lightTexture_;
				component.color = colour;
				component.radius = 1.0f;
				component.strength = 1.0f;
				component.hideLightInFoW = false;
				return component;
			}

			std::vector<std::shared_ptr<LightComponentDefinition>> lights_;
		};

		TEST_F(CombinedLightMapTest, PiecesOfOneLightMeetAtTheBrighterValueNotTheSum)
		{
			// X.
			// XX   at (480, 240): the strips of the inner corner (600, 360) overlap
			//      over (600, 240) to (720, 360).
			AddRegion({{0, 0}, {0, 1}, {1, 1}}, {480.0f, 240.0f}, {1.0f, 0.0f, 0.0f});
			Prepare();
			const std::vector<Rgba> map = LightMap();
			// Two strips of 63 lie over this point: the one right of tile (0, 0) and the one above
			// tile (1, 1). Their sum would be about 127.
			EXPECT_NEAR(At(map, 645.0f, 315.0f).r, 63, 1) << "the inner corner's overlap";
			EXPECT_NEAR(At(map, 525.0f, 405.0f).r, 63, 1) << "inside";
			EXPECT_NEAR(At(map, 435.0f, 285.0f).r, 63, 1) << "the left strip";
			EXPECT_NEAR(At(map, 405.0f, 195.0f).r, 63, 1) << "the top-left corner";
			// The left edge is at x 480, so the glow ends at 360, and this texel starts at 330.
			EXPECT_EQ(At(map, 345.0f, 285.0f).r, 0) << "beyond the glow";
			EXPECT_EQ(At(map, 525.0f, 405.0f).g, 0);
		}

		TEST_F(CombinedLightMapTest, OverlappingLightsGiveTheBrighterAndBytesClamp)
		{
			AddRegion({{0, 0}}, {480.0f, 240.0f}, {1.0f, 0.0f, 0.0f});
			// This tile begins where the first one ends, at x 600, so each region's glow covers
			// the whole inside of the other. Its red is 0.5 × 63.75, cut to 31.
			AddRegion({{0, 0}}, {600.0f, 240.0f}, {0.5f, 0.0f, 8.0f});
			Prepare();
			const std::vector<Rgba> map = LightMap();
			// The first's right strip over the second's inside: 63 against 31.
			EXPECT_NEAR(At(map, 645.0f, 285.0f).r, 63, 1);
			EXPECT_NEAR(At(map, 525.0f, 285.0f).r, 63, 1);
			// 8 × 63.75 clamps to 255.
			EXPECT_EQ(At(map, 645.0f, 285.0f).b, 255);
			EXPECT_EQ(At(map, 525.0f, 285.0f).b, 255) << "the second's left strip";
		}

		TEST_F(VisualizerLightMapTest, TheDepthPassClearsToWhiteAndDrawsTheNearItemsAsGrey)
		{
			environment_.aoDarkeningFactor = 0.5f;
			// Half the view in each direction, so the item covers a quarter of it.
			const Texture square = Uploaded(960, 480, Rgba{255, 255, 255, 255});
			DrawItem near;
			near.kind = DrawItemKind::Sprite;
			near.object = const_cast<Texture*>(&square);
			// Drawn at the batch's depth 0: black in the depth texture.
			near.SetFloat(0, 0.0f);
			near.SetFloat(1, 0.0f);
			struct Case
			{
				float depth;
				bool drawn;
			};
			// Depth 300 is still included. The second value is the nearest convenient one above it
			// that a float can tell apart from 300.
			for (const Case c : {Case{300.0f, true}, Case{300.001f, false}})
			{
				SCOPED_TRACE(c.depth);
				Prepare();
				ASSERT_TRUE(visualizer_->occlusionEnabled);
				near.depth = c.depth;
				// Put in after Prepare(), so the pass below draws this one item and nothing
				// gathered from the level.
				visualizer_->drawList = {near};
				DrawContext frame;
				frame.viewIndex = -1;
				frame.quadBatch = batch_.get();
				visualizer_->RenderDepthPass(frame);
				EXPECT_TRUE(visualizer_->depthPassRendered);
				const std::vector<Rgba> depth = test::GLTestContext::ReadTexture(visualizer_->depthTarget->texture->glName);
				ASSERT_EQ(depth.size(), 1024u * 512u);
				int black = 0;
				int white = 0;
				for (const Rgba& texel : depth)
				{
					black += texel == Rgba{0, 0, 0, 255};
					white += texel == Rgba{255, 255, 255, 255};
				}
				// A quarter of the view.
				EXPECT_NEAR(black, c.drawn ? 1024 * 512 / 4 : 0, 1100);
				// Black and white are the only values expected, so a blended or half-covered texel
				// at the item's edges would show up here. A quarter of 1024 × 512 is 131072
				// texels; the 1100 allowed above exceeds one line along both inner edges, 512 +
				// 256 = 768.
				EXPECT_EQ(black + white, 1024 * 512) << "only cleared or covered texels";
				// The item covers the view's top-left quarter, where the light
				// map has its first texels too.
				EXPECT_EQ(depth[100 * 1024 + 100] == (Rgba{0, 0, 0, 255}), c.drawn);
				// Column 900 and row 400 lie beyond the item's 512 × 256 texels, so the clear
				// colour remains in both cases.
				EXPECT_EQ(depth[400 * 1024 + 900], (Rgba{255, 255, 255, 255}));
			}
			// A frame without a batch has no pass of its own.
			visualizer_->Prepare(0.0f, 1.0f, nullptr);
			// The flag was true after the loop, so this also shows that Prepare() resets it.
			EXPECT_FALSE(visualizer_->depthPassRendered);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST(VisualizerDepthPassTest, OnlySolidKindsUpToDepth300GoIntoTheDepthTexture)
		{
			PlacedDecal opaque;
			for (auto& v : opaque.vertices)
				v.colour = Color32{255, 255, 255, 255};
			PlacedDecal seeThrough = opaque;
			// One vertex a single step below full alpha is enough to keep the whole decal out of
			// the depth texture.
			seeThrough.vertices[0].colour.a = 254;
			using Mode = CombineComponentDefinition::RenderingModeType;
			CombineComponentDefinition modes[4];
			CombineComponent regions[4];
			// One region for each of the rendering modes 0 to 3, so that the table can refer to
			// them by number; 1 and 2 are the ones drawn.
			for (int i = 0; i < 4; ++i)
			{
				modes[i].renderingMode = static_cast<Mode>(i);
				regions[i].definition = &modes[i];
			}
			struct Case
			{
				DrawItemKind kind;
				float depth;
				// Only the decal and region rows depend on it. The other kinds are decided by kind
				// and depth alone, and a region without an object is not drawn.
				void* object;
				bool drawn;
			};
			const Case cases[] = {
				{DrawItemKind::Tiles, 300.0f, nullptr, true},
				{DrawItemKind::Tiles, 300.001f, nullptr, false},
				{DrawItemKind::ActiveTiles, 0.0f, nullptr, true},
				{DrawItemKind::Fringes, 0.0f, nullptr, true},
				{DrawItemKind::TextureSprite, -5.0f, nullptr, true},
				{DrawItemKind::Sprite, 100.0f, nullptr, true},
				{DrawItemKind::RigidCharacter, 0.0f, nullptr, true},
				{DrawItemKind::Rope, 0.0f, nullptr, true},
				{DrawItemKind::Veins, 0.0f, nullptr, false},
				{DrawItemKind::DropShadow, 0.0f, nullptr, false},
				{DrawItemKind::ParticleEffect, 0.0f, nullptr, false},
				{DrawItemKind::Backdrop, 0.0f, nullptr, false},
				{DrawItemKind::TextureOverlay, 0.0f, nullptr, false},
				{DrawItemKind::Decal, 0.0f, &opaque, true},
				{DrawItemKind::Decal, 0.0f, &seeThrough, false},
				{DrawItemKind::CombinedRegion, 0.0f, &regions[0], false},
				{DrawItemKind::CombinedRegion, 0.0f, &regions[1], true},
				{DrawItemKind::CombinedRegion, 0.0f, &regions[2], true},
				{DrawItemKind::CombinedRegion, 0.0f, &regions[3], false},
				{DrawItemKind::CombinedRegion, 0.0f, nullptr, false},
			};
			for (const Case& c : cases)
			{
				DrawItem item;
				item.kind = c.kind;
				item.depth = c.depth;
				item.object = c.object;
				EXPECT_EQ(VisualizerImpl::DrawsIntoDepthTexture(item), c.drawn)
					<< "kind " << static_cast<int>(c.kind) << " at " << c.depth;
			}
		}

		TEST(VisualizerLightFlickerTest, WithoutAmplitudeTheFactorIsExactlyOne)
		{
			// Compared exactly, without a tolerance, so a steady light keeps its brightness at any
			// of these times. The id 70000 also covers one with bits above the low ten.
			for (double time : {0.0, 0.37, 1234.5})
				for (uint32_t id : {0u, 1u, 1023u, 70000u})
					EXPECT_EQ(VisualizerImpl::LightFlicker(0.0f, 3.0f, time, id), 1.0f) << time << " " << id;
		}

		TEST(VisualizerLightFlickerTest, OnlyTheLowTenBitsOfTheIdShiftTheNoise)
		{
			constexpr float Amplitude = 0.5f;
			constexpr float Frequency = 2.0f;
			// Counted over all the times instead of checked at each one, because two different
			// noise curves may meet at a single moment.
			int differing = 0;
			for (double time : {0.1, 0.55, 1.3, 2.75})
			{
				const float base = VisualizerImpl::LightFlicker(Amplitude, Frequency, time, 5u);
				// Ids alike below bit 10 flicker in step.
				EXPECT_EQ(VisualizerImpl::LightFlicker(Amplitude, Frequency, time, 5u + 1024u), base);
				// 0x7C00 sets bits 10 to 14, so the low ten bits are still 5 and the result must
				// be identical, not merely close.
				EXPECT_EQ(VisualizerImpl::LightFlicker(Amplitude, Frequency, time, 5u + 0x7C00u), base);
				differing += VisualizerImpl::LightFlicker(Amplitude, Frequency, time, 6u) != base;
				// Roughly within [1, 1 + amplitude].
				EXPECT_GE(base, 1.0f - 1e-3f);
				EXPECT_LE(base, 1.0f + Amplitude + 1e-3f);
			}
			EXPECT_GT(differing, 0) << "ids differing in the low bits flicker differently";
		}
	}
}
