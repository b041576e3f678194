/*
 * Checks what the visualizer makes of a level: props turned into decals and effects, environments
 * with their backdrops, the fringe map, the noise texels and the ordered draw list. The fixtures
 * build a small world with two tile layers. A test edits that level and calls Make, which collects
 * placed props and environments while constructing the visualizer; Look then prepares a camera
 * view before a draw list is gathered. BuildFringeMap and GatherDrawList read cells, tile flags
 * and entities when called, so patches must be in place before Make while flags and entities may
 * follow it. A tile spans 120 units.
 */
#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/ConveyorComponentDefinition.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/World/FringeSet.h"
#include "Game/World/Tileset.h"
#include "Support/AllocationWatch.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Game/State/Persistent.h"
#include "Posix/Engine/FileHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// A picture of a known region in a physical texture of a known size,
		// with no GL object behind it.
		Texture Picture(fpRect region, fpVector2 size = {128.0f, 64.0f}, uint32_t glName = 0)
		{
			// The region is in texels, while texture coordinates come out as fractions of size: x
			// 16 of 128 gives u 0.125. The Texture receives the shared pointer, so the physical
			// texture outlives this call.
			auto physical = std::make_shared<PhysicalTexture>();
			physical->size = size;
			physical->glName = glName;
			return Texture(physical, region, "picture");
		}

		std::shared_ptr<TilemapLayer> Layer(float depth, int32_t width, int32_t height, size_t tileCount)
		{
			auto layer = std::make_shared<TilemapLayer>();
			layer->depth = depth;
			layer->width = width;
			layer->height = height;
			layer->tileset = std::make_shared<Tileset>();
			layer->tileset->tiles.resize(tileCount);
			// The array form of make_unique sets the cells to zero, so a new layer holds tile 0
			// throughout. Both sides are widened first so that the product is not formed in 32
			// bits.
			layer->cells = std::make_unique<uint16_t[]>(size_t(width) * size_t(height));
			return layer;
		}

		// The position is relative to the patch that will hold the item, not to the level. Id,
		// scale, pivot, colour and rotation keep their defaults until a test sets them.
		Patchset::VisualEntity Item(int32_t kind, const char* asset, fpVector2 position = {0.0f, 0.0f})
		{
			Patchset::VisualEntity item;
			item.kind = kind;
			item.asset = InternString(asset);
			item.position = position;
			return item;
		}

		// Hands out effects of no particles and keeps what was asked for.
		class EffectRecordingHandler : public WorldParticleHandler
		{
		public:
			std::shared_ptr<ParticleEffect> CreateEffect(const ParticleEffectRequest& request) override
			{
				// One request and one effect are stored per call, so requests[i] and effects[i]
				// belong together.
				requests.push_back(request);
				auto effect = std::make_shared<ParticleEffect>(definition, textures, std::make_shared<ParticleCommon>());
				// A second owner is kept here, so a test can still read the effect's state
				// whatever the visualizer does with its own pointer.
				effects.push_back(effect);
				return effect;
			}

			ParticleDefinition definition;
			TextureMap textures;
			std::vector<ParticleEffectRequest> requests;
			std::vector<std::shared_ptr<ParticleEffect>> effects;
		};

		// A world whose layer 0 is 4 × 4 tiles at depth 50 and whose layer 1 is the 8 × 4
		// foreground at depth 0. The tile flags have the foreground's size, so index x + y × 8
		// means the same tile in both.
		class VisualizerLevelTest : public test::SimulatorTestWorld
		{
		protected:
			VisualizerLevelTest()
			{
				LevelTilemap& map = Level().level;
				map.layers = {Layer(50.0f, 4, 4, 4), Layer(0.0f, 8, 4, 8)};
				map.foregroundIndex = 1;
				Level().tileFlags.Resize({8, 4});
				auto handler = std::make_unique<EffectRecordingHandler>();
				// The raw pointer must be taken before the move, which leaves handler empty. The
				// level owns the recorder, so particles_ is valid only until Level().particles is
				// replaced or reset.
				particles_ = handler.get();
				Level().particles = std::move(handler);
				// The level holds a pointer to level_, so a test may still edit level_ before it
				// calls Make.
				Level().currentLevel = &level_;
				level_.environments.clear();
			}

			// A patch layer with these props at (x, y) tiles on tile layer index.
			Patchset::Layer& Patch(size_t index, iVector2 at, float depth, int32_t tier,
				std::vector<Patchset::VisualEntity> items)
			{
				auto patch = std::make_shared<Patchset::Layer>();
				patch->depth = depth;
				patch->order = tier;
				patch->visualEntities = std::move(items);
				// The source list shares ownership of the patch, which keeps the returned
				// reference good while the layer holds it.
				Level().level.layers[index]->sources.push_back(LayerSource{nullptr, patch, at, {}, ""});
				return *patch;
			}

			// Every name but "missing" gives the same 40 × 20 picture.
			std::unique_ptr<VisualizerImpl> Make()
			{
				components_ = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
				return std::make_unique<VisualizerImpl>(components_, VisualizerImpl::LightBufferSource{},
					[](const_string_range name) {
						return std::string(name.begin(), name.end()) == "missing" ? Texture()
																				   : Picture({16.0f, 32.0f, 40.0f, 20.0f});
					});
			}

			// The camera looks at the level's top-left 1920 × 1080 at zoom 1.
			void Look(VisualizerImpl& visualizer, fpVector2 corner = {0.0f, 0.0f})
			{
				LevelState::CameraView view{corner, {1920.0f, 1080.0f}, Level().camera.fieldOfView};
				// Previous and current view are the same, so there is no camera motion to
				// interpolate between them.
				Level().cameraViews.previousView = view;
				Level().cameraViews.currentView = view;
				visualizer.Prepare(0.0f, 1.0f);
			}

			LevelDefinition level_;
			EffectRecordingHandler* particles_ = nullptr;
			std::shared_ptr<GameComponents> components_;
		};

		// Follows one prop through the whole placement sum. Its patch lies at tile (2, 3), which
		// is (240, 360) in units.
		TEST_F(VisualizerLevelTest, ADecalIsTransformedCoveredAndColouredOnce)
		{
			Patchset::VisualEntity item = Item(Patchset::VisualTexture, "decal", {7.0f, 9.0f});
			item.id = -3;
			item.scale = {2.0f, 1.0f};
			item.pivot = {10.0f, 5.0f};
			item.color = {200, 100, 50, 128};
			Patch(0, {2, 3}, 50.0f, 1, {item, Item(Patchset::VisualTexture, "missing")});
			const auto visualizer = Make();

			// The missing picture is dropped; the other placed.
			ASSERT_EQ(visualizer->decals.size(), 1u);
			const PlacedDecal& decal = visualizer->decals[0];
			// Placed at (240 + 7, 360 + 9), pivot (10, 5), twice as wide.
			struct Corner
			{
				float x, y, u, v;
			};
			// The left edge is 247 − 10 × 2 = 227 and the right one 227 + 40 × 2 = 307; the top is
			// 369 − 5 = 364 and the bottom 364 + 20 = 384. The picture runs from 16 / 128 = 0.125
			// to 56 / 128 = 0.4375 across and from 32 / 64 = 0.5 to 52 / 64 = 0.8125 down.
			// Vertices go down the left side first, then down the right.
			const Corner corners[4] = {{227.0f, 364.0f, 0.125f, 0.5f}, {227.0f, 384.0f, 0.125f, 0.8125f},
				{307.0f, 364.0f, 0.4375f, 0.5f}, {307.0f, 384.0f, 0.4375f, 0.8125f}};
			for (int i = 0; i < 4; ++i)
			{
				SCOPED_TRACE(i);
				const CommonBatchVertexFormat& vertex = decal.vertices[i];
				EXPECT_FLOAT_EQ(vertex.x, corners[i].x);
				EXPECT_FLOAT_EQ(vertex.y, corners[i].y);
				EXPECT_EQ(vertex.z, 50.0f);
				EXPECT_FLOAT_EQ(vertex.u, corners[i].u);
				EXPECT_FLOAT_EQ(vertex.v, corners[i].v);
				// 200 × 128 / 255 and so on, rounded down.
				EXPECT_EQ(vertex.colour, (Color32{100, 50, 25, 128}));
			}
			EXPECT_FLOAT_EQ(decal.bounds.x, 227.0f);
			EXPECT_FLOAT_EQ(decal.bounds.y, 364.0f);
			EXPECT_FLOAT_EQ(decal.bounds.width, 80.0f);
			EXPECT_FLOAT_EQ(decal.bounds.height, 20.0f);
			// The item's id is added as it is and tier 1 takes off another 22000, which makes
			// −24003.
			EXPECT_EQ(decal.priority, -3 - 2000 - 22000);
			EXPECT_EQ(visualizer->deepestItemDepth, 50.0f);
			EXPECT_EQ(visualizer->deepestDepth, 50.0f);
			ASSERT_TRUE(visualizer->decalTree);
			EXPECT_FALSE(visualizer->characterTree);
		}

		// With id 0 the priority is −2000 − 22000 × tier. A higher tier thus gets the smaller
		// number, which DrawItemLess puts earlier at equal depth.
		TEST_F(VisualizerLevelTest, PropPrioritiesFallByATierEach)
		{
			for (int32_t tier = 0; tier < 3; ++tier)
				Patch(1, {tier, 0}, 0.0f, tier, {Item(Patchset::VisualTexture, "decal")});
			const auto visualizer = Make();
			ASSERT_EQ(visualizer->decals.size(), 3u);
			const int32_t expected[] = {-2000, -24000, -46000};
			for (size_t i = 0; i < 3; ++i)
				EXPECT_EQ(visualizer->decals[i].priority, expected[i]) << i;
		}

		TEST_F(VisualizerLevelTest, AParticleItemIsMirroredAlongOneAxisOnly)
		{
			struct Case
			{
				fpVector2 scale;
				bool mirrored;
			};
			// The effect has one flip flag and one scale for two axes. Flip is set when exactly
			// one factor is negative, as two negative ones cancel out. The scale is the absolute x
			// factor alone, so (1, −2) gives a flipped effect of scale 1.
			const Case cases[] = {{{-1.0f, 1.0f}, true}, {{-1.0f, -1.0f}, false}, {{1.0f, -2.0f}, true},
				{{2.0f, 1.0f}, false}};
			std::vector<Patchset::VisualEntity> items;
			for (const Case& c : cases)
			{
				Patchset::VisualEntity item = Item(Patchset::VisualParticleEffect, "sparks", {30.0f, 40.0f});
				item.scale = c.scale;
				item.rotation = 0.5f;
				items.push_back(item);
			}
			Patch(0, {1, 2}, 50.0f, 0, items);
			const auto visualizer = Make();
			ASSERT_EQ(particles_->effects.size(), std::size(cases));
			for (size_t i = 0; i < std::size(cases); ++i)
			{
				SCOPED_TRACE(i);
				const ParticleEffect& effect = *particles_->effects[i];
				EXPECT_EQ(effect.GetState().flip, cases[i].mirrored);
				EXPECT_EQ(effect.GetState().scale, std::fabs(cases[i].scale.x));
				EXPECT_EQ(effect.GetState().depth, 50.0f);
				EXPECT_EQ(effect.GetState().rotation, 0.5f);
				// Patch tile (1, 2) starts at (120, 240) and the item's (30, 40) is added to that;
				// neither scale nor rotation moves the point.
				EXPECT_EQ(effect.GetPosition().x, 150.0f);
				EXPECT_EQ(effect.GetPosition().y, 280.0f);
				EXPECT_TRUE(particles_->requests[i].standAlone);
				EXPECT_FALSE(particles_->requests[i].alwaysVisible);
			}
		}

		// Preparing and updating must both cope with null trees, which is what a level without
		// props leaves behind.
		TEST_F(VisualizerLevelTest, WithoutPropsThereAreNoTreesAndNothingToUpdate)
		{
			const auto visualizer = Make();
			EXPECT_FALSE(visualizer->decalTree);
			EXPECT_FALSE(visualizer->characterTree);
			Look(*visualizer);
			visualizer->UpdatePlacedCharacters(0.1f);
			EXPECT_EQ(visualizer->deepestItemDepth, 0.0f);
		}

		// A placed character is updated when it is in view or when it carries lights. The stale
		// box tells which happened: a width still at 10 means that the character was skipped.
		TEST_F(VisualizerLevelTest, PlacedCharactersOutOfViewMoveOnlyWhenTheyCarryLights)
		{
			const auto visualizer = Make();
			struct Case
			{
				fpVector2 at;
				bool lights;
				bool updated;
			};
			const Case cases[] = {
				{{100.0f, 100.0f}, false, true},
				// Far outside the view, in the tree's reach or not.
				{{5000.0f, 100.0f}, false, false},
				{{5000.0f, 100.0f}, true, true},
			};
			for (const Case& c : cases)
			{
				auto character = std::make_shared<HandledRigidCharacter>(nullptr);
				character->typeTag = HandledRigidCharacterTag;
				character->hasLightEffects = c.lights;
				character->position = {c.at.x, c.at.y, 0.0f};
				// A stale box around the character's place.
				visualizer->placedCharacters.push_back({character, {c.at.x - 5.0f, c.at.y - 5.0f, 10.0f, 10.0f}, 0});
			}
			// The list was filled by hand after construction, so the tree has to be built from it
			// here. The great depth set next must come before Look, which does the search and the
			// update.
			visualizer->BuildCharacterTree();
			// The tree finds the far ones too, its reach being the view.
			visualizer->deepestItemDepth = 20000.0f;
			Look(*visualizer);
			for (size_t i = 0; i < std::size(cases); ++i)
			{
				SCOPED_TRACE(i);
				const fpRect& bounds = visualizer->placedCharacters[i].bounds;
				// Nothing drawn: a box of no size at its position.
				if (cases[i].updated)
					EXPECT_EQ(bounds, (fpRect{cases[i].at.x, cases[i].at.y, 0.0f, 0.0f}));
				else
					EXPECT_EQ(bounds.width, 10.0f);
			}
		}

		// The result follows the order of the level's list, not that of the table, so vz_second
		// comes first. A backdrop is kept when it is not marked low, names a picture and that
		// picture loads.
		TEST_F(VisualizerLevelTest, EnvironmentsLoadInOrderWithTheirLoadablePicturesOnly)
		{
			ASSERT_EQ(test::LoadTableFromText(DefinitionTable<EnvironmentDefinition>::Instance(),
						  "<EnvironmentDefinitions>"
						  "<Environment Name=\"vz_first\"><Backdrop Depth=\"700\">far</Backdrop>"
						  "<Backdrop Depth=\"900\" QualityLevel=\"low\">lowpicture</Backdrop>"
						  "<Backdrop Depth=\"800\"></Backdrop></Environment>"
						  "<Environment Name=\"vz_second\"><Backdrop Depth=\"600\" QualityLevel=\"hi\">high</Backdrop>"
						  "<Backdrop Depth=\"950\">missing</Backdrop></Environment>"
						  "</EnvironmentDefinitions>"),
				std::vector<std::string>{});
			level_.environments = {{InternString("vz_second"), LevelDefinition::Normal},
				{InternString("vz_first"), LevelDefinition::Normal}};
			test::LogCapture log;
			const auto visualizer = Make();
			// Leaving out a backdrop is silent: even the picture that fails to load is not
			// reported as a problem.
			EXPECT_EQ(log.Problems(), std::vector<std::string>{});
			ASSERT_EQ(visualizer->environments.size(), 2u);
			const auto& table = DefinitionTable<EnvironmentDefinition>::Instance();
			EXPECT_EQ(visualizer->environments[0].definition, table.Find(InternString("vz_second")));
			EXPECT_EQ(visualizer->environments[1].definition, table.Find(InternString("vz_first")));
			// The backdrops left out lie at 900, 800 and 950, deeper than the two kept at 700 and
			// 600. Counting a single one of them would therefore change the greatest depth checked
			// at the end.
			ASSERT_EQ(visualizer->environments[0].backdropLayers.size(), 1u);
			EXPECT_EQ(visualizer->environments[0].backdropLayers[0].backdrop->texture, "high");
			ASSERT_EQ(visualizer->environments[1].backdropLayers.size(), 1u);
			EXPECT_EQ(visualizer->environments[1].backdropLayers[0].backdrop->texture, "far");
			// Neither the low picture, the nameless one nor the missing one counts.
			EXPECT_EQ(visualizer->deepestDepth, 700.0f);
		}

		// An unknown name still takes up an entry, filled with the fallback definition, rather
		// than being dropped from the list.
		TEST_F(VisualizerLevelTest, AMissingEnvironmentIsLoggedAndTakesTheFallbackRecord)
		{
			level_.environments = {{InternString("no_such_environment"), LevelDefinition::Normal}};
			test::LogCapture log;
			const auto visualizer = Make();
			ASSERT_EQ(visualizer->environments.size(), 1u);
			EXPECT_EQ(visualizer->environments[0].definition, &DefinitionTable<EnvironmentDefinition>::GetFallback());
			bool logged = false;
			// rfind with start 0 can match at the front of the line only, which makes it a test
			// for the ERROR prefix. Other problem lines do not matter here.
			for (const std::string& line : log.Problems())
				logged = logged || (line.rfind("ERROR", 0) == 0 && line.find("no_such_environment' not found.") !=
																	  std::string::npos);
			EXPECT_TRUE(logged);
		}

		// A box goes down into a half only while that half holds it whole; one that crosses the
		// dividing line stays in the node above.
		TEST(DecalTreeTest, DecalsSettleInTheSmallestNodeThatHoldsThem)
		{
			// 2048 × 1024: halves along x to 1024 × 1024, then y, x, ... while
			// both sides of a half stay at 256 or more.
			DecalTree tree({0.0f, 0.0f, 2048.0f, 1024.0f});
			PlacedDecal straddling, small, upper;
			// This box spans x 1000 to 1100 and crosses the first dividing line at 1024, which
			// keeps it in the root.
			tree.Insert(&straddling, {1000.0f, 500.0f, 100.0f, 100.0f});
			tree.Insert(&small, {10.0f, 10.0f, 20.0f, 20.0f});
			tree.Insert(&upper, {1500.0f, 10.0f, 20.0f, 20.0f});
			const DecalTree::Node& root = tree.GetRoot();
			EXPECT_EQ(root.decals, (std::vector<PlacedDecal*>{&straddling}));
			// 1024², 1024 × 512, 512², 512 × 256, 256²: the last whose halves would
			// be under 256 on a side.
			const DecalTree::Node* node = &root;
			int levels = 0;
			while (node->lower)
			{
				node = node->lower;
				++levels;
			}
			EXPECT_EQ(levels, 5);
			// Another split would give a side of 128, so the descent ends here. area is the node's
			// fixed share of the level, while bounds is the box of its contents, just 20 × 20 at
			// (10, 10).
			EXPECT_EQ(node->area, (fpRect{0.0f, 0.0f, 256.0f, 256.0f}));
			EXPECT_EQ(node->decals, (std::vector<PlacedDecal*>{&small}));
			EXPECT_EQ(node->bounds, (fpRect{10.0f, 10.0f, 20.0f, 20.0f}));
			ASSERT_TRUE(root.upper);

			// Node before children, lower before upper; a query that misses a
			// node's contents skips its decals only.
			std::vector<PlacedDecal*> found;
			tree.Query({0.0f, 0.0f, 2048.0f, 1024.0f}, found);
			EXPECT_EQ(found, (std::vector<PlacedDecal*>{&straddling, &small, &upper}));
			found.clear();
			// The query covers x 1400 to 1600. The root's own decal ends at 1100 and is left out,
			// yet the search still goes on to the children and finds the one at x 1500.
			tree.Query({1400.0f, 0.0f, 200.0f, 100.0f}, found);
			EXPECT_EQ(found, (std::vector<PlacedDecal*>{&upper}));
		}

		// Gives the foreground tileset three fringe slots, the middle one empty, and eight tiles
		// named t0 to t7, of which t4 grows back.
		class FringeMapTest : public VisualizerLevelTest
		{
		protected:
			FringeMapTest()
			{
				TilemapLayer& active = *Level().level.layers[1];
				Tileset& tiles = *active.tileset;
				tiles.fringes = {std::make_shared<FringeSet>(), nullptr, std::make_shared<FringeSet>()};
				// Tile i takes the fringe at i. Tiles 3 and 4 use slot 2, tile 2 points at the
				// empty slot 1, and tile 7 asks for slot 5 in a list of three.
				const int32_t fringes[8] = {0, -1, 1, 2, 2, 0, 0, 5};
				for (size_t i = 0; i < 8; ++i)
				{
					tiles.tiles[i].fringe = fringes[i];
					tiles.tiles[i].name = InternString(std::string("t").append(std::to_string(i)).c_str());
					tiles.tiles[i].index = int32_t(i);
					// Names and indices have to agree with the tile order, because the hidden
					// filler is given by name: t3 must lead to 3.
					tiles.tileIndices[tiles.tiles[i].name] = int32_t(i);
				}
				tiles.tiles[4].regenTime = 2.0f;
			}
		};

		TEST_F(FringeMapTest, EntriesFollowSolidityRegenerationAndLoadedSets)
		{
			TilemapLayer& active = *Level().level.layers[1];
			struct Case
			{
				uint16_t code;
				bool solid;
				uint8_t entry;
			};
			// A small entry is the index of a fringe set. 254 comes out when the tile counts but
			// its fringe leads to no loaded set; 252 when the cell is neither solid nor regrowing,
			// or its id lies beyond the tileset.
			const Case cases[] = {
				{0, true, 0},
				// Fringe -1, a set not loaded, one beyond the list.
				{1, true, 254},
				{2, true, 254},
				{7, true, 254},
				{3, true, 2},
				// Neither solid nor regenerating, whatever its fringe.
				{3, false, 252},
				{0, false, 252},
				// Dug, but it grows back.
				{4, false, 2},
				// Mirror bits are not part of the id.
				{0x0800 | 3, true, 2},
				// Beyond the tileset: no solidity, no fringe.
				{100, true, 252},
			};
			// The ten cases fill the first row of eight and two cells of the second. Cells, flags
			// and map are indexed alike, and the first two must be set before the map is built.
			for (size_t i = 0; i < std::size(cases); ++i)
			{
				active.cells[i] = cases[i].code;
				if (cases[i].solid)
					Level().tileFlags.GetCells()[i] = 0x01;
			}
			const auto visualizer = Make();
			visualizer->BuildFringeMap();
			ASSERT_TRUE(visualizer->fringeMap);
			for (size_t i = 0; i < std::size(cases); ++i)
				EXPECT_EQ(int(visualizer->fringeMap[i]), int(cases[i].entry)) << i;
		}

		TEST_F(FringeMapTest, TheOverlayEventRewritesItsRectangleClippedToTheLayer)
		{
			const auto visualizer = Make();
			visualizer->BuildFringeMap();
			TilemapLayer& active = *Level().level.layers[1];
			// The level changes underneath the finished map: 32 solid cells of tile 3 would now
			// give entry 2. The map still holds 252 from the level without solid tiles, so a 2 can
			// appear only where an event caused a rewrite.
			std::fill_n(active.cells.get(), 32, uint16_t{3});
			Level().tileFlags.Fill(0x01);
			// Nothing for an empty rectangle, or one wholly outside.
			GameEvents::OverlayTilesChangedEvent.Fire(iRect{0, 0, 0, 4});
			GameEvents::OverlayTilesChangedEvent.Fire(iRect{8, 0, 3, 3});
			for (int i = 0; i < 32; ++i)
				ASSERT_EQ(int(visualizer->fringeMap[size_t(i)]), 252) << i;
			// Reaching out on every side: the layer's own tiles only.
			GameEvents::OverlayTilesChangedEvent.Fire(iRect{-2, -2, 4, 3});
			// The rectangle covers x −2 to 1 and y −2 to 0. Clipping leaves x 0 and 1 of row 0,
			// the two cells expected to hold 2.
			for (int y = 0; y < 4; ++y)
				for (int x = 0; x < 8; ++x)
					EXPECT_EQ(int(visualizer->fringeMap[size_t(x + y * 8)]), x < 2 && y < 1 ? 2 : 252) << x << "," << y;
		}

		// An empty name is accepted without a word and an unknown one brings a warning; in both
		// cases the index stays at 0.
		TEST_F(FringeMapTest, TheHiddenFillerIsResolvedOrTheOldIndexKept)
		{
			struct Case
			{
				const char* name;
				int32_t tile;
				bool warned;
			};
			const Case cases[] = {{"", 0, false}, {"t3", 3, false}, {"absent", 0, true}};
			level_.name = InternString("deep_mine");
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				level_.hiddenFiller = InternString(c.name);
				// A new visualizer for each case keeps the index found for t3 from carrying over
				// to the next. The log capture starts after it, so construction adds nothing to
				// the messages compared.
				const auto visualizer = Make();
				test::LogCapture log;
				visualizer->BuildFringeMap();
				EXPECT_EQ(visualizer->hiddenFillerTile, c.tile);
				// The fringe is that of the tile found: 0 for tile 0 and 2 for tile 3.
				EXPECT_EQ(visualizer->hiddenFillerFringe, c.tile == 3 ? 2 : 0);
				const std::vector<std::string> expected = c.warned
					? std::vector<std::string>{"WARNING: Level deep_mine has missing HiddenFiller tile absent\n"}
					: std::vector<std::string>{};
				EXPECT_EQ(log.Problems(), expected);
			}
		}

		TEST(VisualizerNoiseTest, TexelsComeFromBothGeneratorsStepped)
		{
			const std::vector<Color32> texels = VisualizerImpl::MakeNoiseTexels();
			ASSERT_EQ(texels.size(), 4096u);
			// An independent run of the two generators, in 64-bit arithmetic.
			uint64_t a = 362436069, b = 521288629;
			for (size_t i = 0; i < 4096; ++i)
			{
				// The low 16 bits are multiplied and the high 16 added. The seed 362436069 is 5530
				// × 65536 + 21989, so the first a is 36969 × 21989 + 5530 = 812916871; in the same
				// way the first b is 18000 × 15285 + 7954 = 275137954.
				a = (36969 * (a % 65536) + a / 65536) % (uint64_t(1) << 32);
				b = (18000 * (b % 65536) + b / 65536) % (uint64_t(1) << 32);
				// Each step depends on the one before, so the generators must run through all 4096
				// texels although three are compared.
				if (i != 0 && i != 63 && i != 4095)
					continue;
				// a × 65536 can need 48 bits, hence the 64-bit sum that is reduced afterwards; of
				// a just the low 16 bits survive. Texel 0 gets 820856226, which is 0.1911 of the
				// range.
				const uint64_t u = (a * 65536 + b) % (uint64_t(1) << 32);
				const double angle = double(u) / 4294967296.0 * 1.5707964;
				SCOPED_TRACE(i);
				// The angle runs from 0 to about a quarter turn, which puts both channels between
				// 127 and 255. Texel 0 has the angle 0.3002 and comes to 249 and 165. A difference
				// of 1 is allowed because a value near a whole number may be cut to either side in
				// another precision.
				EXPECT_NEAR(texels[i].r, int(std::cos(angle) * 127.5 + 127.5), 1);
				EXPECT_NEAR(texels[i].g, int(std::sin(angle) * 127.5 + 127.5), 1);
				EXPECT_EQ(texels[i].b, 0);
				EXPECT_EQ(texels[i].a, 0);
			}
		}

		// The draw list over the level of the set-up tests, the camera at the
		// level's top-left corner.
		class DrawListTest : public VisualizerLevelTest
		{
		protected:
			// The visualizer exists before a test's body runs. A test that adds a patch has to
			// make it again and call Look on the new one.
			DrawListTest()
			{
				visualizer_ = Make();
				Look(*visualizer_);
			}

			std::vector<const DrawItem*> OfKind(DrawItemKind kind) const
			{
				// The pointers lead into drawList and keep its order. They go stale once the list
				// is cleared, grows or is gathered again, so read them before the next gathering.
				std::vector<const DrawItem*> found;
				for (const DrawItem& item : visualizer_->drawList)
					if (item.kind == kind)
						found.push_back(&item);
				return found;
			}

			// An entity at the position whose bounds are a tile around it.
			Entity& At(std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types, fpVector2 at)
			{
				// Bounds are relative to the position: an entity at (300, 180) covers x 240 to 360
				// and y 120 to 240, exactly tile (2, 1).
				return Spawn(std::move(types), {1.0f, 0.0f}, [at](Entity& entity) {
					entity.position = at;
					entity.bounds = {-60.0f, -60.0f, 120.0f, 120.0f};
				});
			}

			std::unique_ptr<VisualizerImpl> visualizer_;
		};

		EnvironmentDefinition::Backdrop Backdrop(const char* texture, float depth)
		{
			EnvironmentDefinition::Backdrop backdrop;
			backdrop.texture = texture;
			backdrop.depth = depth;
			return backdrop;
		}

		TEST_F(DrawListTest, SharedBackdropsAreDrawnOnceAndTheFarthestOpaque)
		{
			const EnvironmentDefinition::Backdrop far = Backdrop("far", 500.0f);
			const EnvironmentDefinition::Backdrop near = Backdrop("near", 400.0f);
			// A separate object with the texture and depth of far. Matching layers by address
			// would draw it a second time when both environments are shown.
			const EnvironmentDefinition::Backdrop farCopy = Backdrop("far", 500.0f);
			const EnvironmentDefinition::Backdrop other = Backdrop("other", 450.0f);
			const EnvironmentDefinition::Backdrop deepest = Backdrop("deepest", 900.0f);
			const EnvironmentDefinition definition;
			// The environments keep pointers to the locals above, which must therefore live until
			// the last gathering.
			visualizer_->environments = {{&definition, {{{}, &far}, {{}, &near}}},
				{&definition, {{{}, &farCopy}, {{}, &other}}}, {&definition, {{{}, &deepest}}}};
			struct Case
			{
				int32_t a, b;
				// (depth, blend mode, alpha) far to near.
				std::vector<std::tuple<float, uint32_t, float>> items;
			};
			// The blend w is 0.25, so layers of A alone get 1 − 0.25 = 0.75 and layers of B alone
			// 0.25. Whichever layer ends up farthest is set to alpha 1 and blend mode 0, no matter
			// which side it came from.
			const Case cases[] = {
				// Without B: A's layers at 1 − w, the farthest made opaque.
				{0, -1, {{500.0f, 0, 1.0f}, {400.0f, 1, 0.75f}}},
				// The shared layer once at 1; B's own at w.
				{0, 1, {{500.0f, 0, 1.0f}, {450.0f, 1, 0.25f}, {400.0f, 1, 0.75f}}},
				// The farthest from B is made opaque too.
				{0, 2, {{900.0f, 0, 1.0f}, {500.0f, 1, 0.75f}, {400.0f, 1, 0.75f}}},
				// A outside the list stands for the fallback: no pictures of its own.
				{7, 1, {{500.0f, 0, 1.0f}, {450.0f, 1, 0.25f}}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
				Level().environmentState.current = c.a;
				Level().environmentState.partner = c.b;
				Level().environmentState.blend = 0.25f;
				visualizer_->GatherDrawList(0.0f);
				const std::vector<const DrawItem*> backdrops = OfKind(DrawItemKind::Backdrop);
				ASSERT_EQ(backdrops.size(), c.items.size());
				EXPECT_EQ(visualizer_->drawList.front().kind, DrawItemKind::Backdrop);
				for (size_t i = 0; i < backdrops.size(); ++i)
				{
					EXPECT_EQ(backdrops[i]->depth, std::get<0>(c.items[i])) << i;
					// Slot 0 of extra holds the blend mode as a whole number, while slot 1 is read
					// as a float, the alpha.
					EXPECT_EQ(backdrops[i]->extra[0], std::get<1>(c.items[i])) << i;
					EXPECT_FLOAT_EQ(backdrops[i]->GetFloat(1), std::get<2>(c.items[i])) << i;
					EXPECT_EQ(backdrops[i]->priority, -2000000);
				}
			}
		}

		TEST(DrawItemLessTest, DepthPriorityKindLightTextureThenSequence)
		{
			const Texture low = Picture({}, {8.0f, 8.0f}, 3);
			const Texture high = Picture({}, {8.0f, 8.0f}, 9);
			const auto item = [](DrawItemKind kind, float depth, int32_t priority, int32_t sequence) {
				DrawItem result;
				result.kind = kind;
				result.depth = depth;
				result.priority = priority;
				result.sequence = sequence;
				return result;
			};
			const auto sprite = [&](const Texture& texture, int32_t sequence) {
				DrawItem result = item(DrawItemKind::TextureSprite, 0.0f, 0, sequence);
				result.object = const_cast<Texture*>(&texture);
				return result;
			};
			const auto effect = [&](bool lit, int32_t sequence) {
				DrawItem result = item(DrawItemKind::ParticleEffect, 0.0f, 0, sequence);
				result.extra[0] = lit ? 1u : 0u;
				return result;
			};
			struct Case
			{
				const char* what;
				DrawItem a, b;
				bool less;
			};
			// Where an earlier key should decide, the later ones point the other way. In "farther
			// first", a has the larger priority, kind and sequence, so a true result can come from
			// depth alone. The last case holds because std::sort needs a comparison in which no
			// item is less than itself.
			const Case cases[] = {
				{"farther first", item(DrawItemKind::Rope, 10.0f, 5, 9), item(DrawItemKind::Tiles, 1.0f, 0, 0), true},
				{"smaller priority", item(DrawItemKind::Rope, 1.0f, -1, 9), item(DrawItemKind::Tiles, 1.0f, 0, 0), true},
				{"smaller kind", item(DrawItemKind::Tiles, 1.0f, 0, 9), item(DrawItemKind::Rope, 1.0f, 0, 0), true},
				{"lit effects first", effect(true, 9), effect(false, 0), true},
				{"unlit after", effect(false, 0), effect(true, 9), false},
				{"texture id", sprite(low, 9), sprite(high, 0), true},
				{"one texture by sequence", sprite(low, 0), sprite(low, 9), true},
				{"sequence last", item(DrawItemKind::Decal, 1.0f, 0, 1), item(DrawItemKind::Decal, 1.0f, 0, 2), true},
				{"not less than itself", item(DrawItemKind::Decal, 1.0f, 0, 1), item(DrawItemKind::Decal, 1.0f, 0, 1),
					false},
			};
			for (const Case& c : cases)
				EXPECT_EQ(DrawItemLess(c.a, c.b), c.less) << c.what;
		}

		// The frame's sort reads each item's place into plain keys: it must
		// give the comparison's order over every part of it, signed zeros,
		// negative depths and priorities, two textures of one name and
		// sprites without a texture among them.
		TEST(DrawItemLessTest, TheDrawListsSortGivesTheComparisonsOrder)
		{
			// low and lowAgain share a GL name but not an address, so a key made from the pointer
			// would part two textures that the comparison treats as equal.
			const Texture low = Picture({}, {8.0f, 8.0f}, 3);
			const Texture lowAgain = Picture({}, {8.0f, 8.0f}, 3);
			const Texture high = Picture({}, {8.0f, 8.0f}, 9);
			const Texture* const textures[] = {nullptr, &low, &lowAgain, &high};
			// −0.0 and 0.0 compare as equal but differ in their bits. A key taken from the raw
			// bits would separate them and keep priority from deciding between such items.
			const float depths[] = {-0.0f, 0.0f, 1.5f, -2.0f, 40.0f};
			const int32_t priorities[] = {-1000000, -1, 0, 1000000};
			const DrawItemKind kinds[] = {
				DrawItemKind::Tiles, DrawItemKind::TextureSprite, DrawItemKind::Sprite, DrawItemKind::ParticleEffect};
			std::vector<DrawItem> list;
			int32_t sequence = 0;
			for (float depth : depths)
				for (int32_t priority : priorities)
					for (DrawItemKind kind : kinds)
						for (int32_t variant = 0; variant < 4; ++variant)
						{
							DrawItem item;
							item.kind = kind;
							item.depth = depth;
							item.priority = priority;
							// Gathered out of order, some before the list's start.
							item.sequence = (sequence++ * 7919) % 641 - 320;
							if (kind == DrawItemKind::ParticleEffect)
								item.extra[0] = variant % 2;
							else if (kind != DrawItemKind::Tiles)
								item.object = const_cast<Texture*>(textures[variant]);
							list.push_back(item);
						}
			std::vector<DrawItem> expected = list;
			std::sort(expected.begin(), expected.end(), DrawItemLess);
			DrawListSorter sorter;
			sorter.Sort(list);
			ASSERT_EQ(list.size(), expected.size());
			for (std::size_t i = 0; i < list.size(); ++i)
				EXPECT_EQ(list[i].sequence, expected[i].sequence) << i;
		}

		TEST_F(DrawListTest, EntitiesOnHiddenTilesShowOnlyTheirBareDropShadows)
		{
			// Tile (2, 1) is hidden, (5, 1) open.
			Level().tileFlags.GetCells()[2 + 8] = 0x04;
			auto characterRecord = std::make_shared<RigidCharacterComponentDefinition>();
			characterRecord->priority = 7;
			// x 300 lies in the hidden tile and x 660 in the open one; both get a character with a
			// shadow and a separate texture.
			for (const float x : {300.0f, 660.0f})
			{
				Entity& entity = At({{RigidCharacterComponent::ComponentTypeIndex, characterRecord},
										{DropShadowComponent::ComponentTypeIndex, nullptr}},
					{x, 180.0f});
				auto* r = entity.GetComponentIfPresent<RigidCharacterComponent>();
				ASSERT_TRUE(r);
				r->character = std::make_shared<RigidCharacter>();
				r->hidden = false;
				r->bounds = {x - 60.0f, 120.0f, 120.0f, 120.0f};
				Entity& textured = At({{TextureComponent::ComponentTypeIndex, nullptr}}, {x, 180.0f});
				textured.GetComponentIfPresent<TextureComponent>()->texture = Picture({0.0f, 0.0f, 8.0f, 8.0f});
			}
			At({{DropShadowComponent::ComponentTypeIndex, nullptr}}, {300.0f, 180.0f});
			visualizer_->GatherDrawList(0.0f);

			const std::vector<const DrawItem*> characters = OfKind(DrawItemKind::RigidCharacter);
			ASSERT_EQ(characters.size(), 1u);
			EXPECT_EQ(characters[0]->priority, 7);
			const std::vector<const DrawItem*> sprites = OfKind(DrawItemKind::TextureSprite);
			ASSERT_EQ(sprites.size(), 1u);
			// The world transform is held whole, not cut to a 32-bit word.
			const auto* texture = static_cast<const Texture*>(sprites[0]->object);
			bool matched = false;
			// The owner is found by the address of its texture. The sprite must then point at that
			// same component's transform, not at a copy of it.
			const ComponentListHandle all = Level().entitySystem.GetAll<TextureComponent>();
			for (const ComponentList::Entry& entry : *all)
				if (&entry.Get<TextureComponent>().texture == texture)
					matched = sprites[0]->transform == &entry.Get<TextureComponent>().transform;
			EXPECT_TRUE(matched);
			const std::vector<const DrawItem*> shadows = OfKind(DrawItemKind::DropShadow);
			ASSERT_EQ(shadows.size(), 2u);
			// The bare shadow on the hidden tile has priority 0, and the open character's shadow
			// takes that character's 7. The hidden character's shadow goes with its owner, or
			// there would be three. Sorting frees the check from the order of gathering.
			std::vector<int32_t> priorities{shadows[0]->priority, shadows[1]->priority};
			std::sort(priorities.begin(), priorities.end());
			EXPECT_EQ(priorities, (std::vector<int32_t>{0, 7}));
			for (const DrawItem* shadow : shadows)
				EXPECT_EQ(shadow->depth, 0.0f);
		}

		TEST_F(DrawListTest, FoggedEffectsAndLightsGoWhereTheyBelong)
		{
			// Tile (0, 0) seen, (1, 0) not.
			Level().tileFlags.GetCells()[0] = 0x02;
			ParticleDefinition particle;
			TextureMap textures;
			const auto make = [&](float x) {
				auto effect = std::make_shared<ParticleEffect>(particle, textures, std::make_shared<ParticleCommon>());
				effect->SetPosition({x, 60.0f});
				return effect;
			};
			// At 120 units a tile, x 60 falls in tile (0, 0) and x 180 in tile (1, 0).
			const auto seen = make(60.0f);
			const auto unseen = make(180.0f);
			ParticleEffectDefinition plain, fogged, light, lit;
			fogged.hideInFoW = true;
			light.isLight = true;
			lit.isLit = true;
			struct Case
			{
				const char* what;
				ParticleEffect* effect;
				const ParticleEffectDefinition* definition;
				bool ownerFog;
				size_t items;
				size_t lights;
			};
			// An effect in an unseen place is dropped when its own hideInFoW or the owner's fog
			// applies, but a lit one is exempt from the owner's fog. What remains goes to one
			// list: lights to lightEffects, the others to drawList.
			const Case cases[] = {
				{"plain, unseen", unseen.get(), &plain, false, 1, 0},
				{"fogged, unseen", unseen.get(), &fogged, false, 0, 0},
				{"fogged, seen", seen.get(), &fogged, false, 1, 0},
				{"light", seen.get(), &light, false, 0, 1},
				{"light under the owner's fog", unseen.get(), &light, true, 0, 0},
				{"unlit under the owner's fog", unseen.get(), &plain, true, 0, 0},
				{"lit, owner's fog spares it", unseen.get(), &lit, true, 1, 0},
			};
			for (const Case& c : cases)
			{
				visualizer_->drawList.clear();
				visualizer_->lightEffects.clear();
				visualizer_->AddParticleEffect(*c.effect, *c.definition, c.ownerFog);
				EXPECT_EQ(visualizer_->drawList.size(), c.items) << c.what;
				EXPECT_EQ(visualizer_->lightEffects.size(), c.lights) << c.what;
			}
		}

		TEST_F(DrawListTest, WorldEffectsShowOutsideHiddenAreasAndWithTheirUpgrade)
		{
			ASSERT_EQ(test::LoadTableFromText(DefinitionTable<ParticleEffectDefinition>::Instance(),
						  "<ParticleEffectDefinitions>"
						  "<ParticleEffect Name=\"vz_plain\"><ParticleEffect>vz_spark</ParticleEffect></ParticleEffect>"
						  "<ParticleEffect Name=\"vz_upgrade\"><ParticleEffect>vz_spark</ParticleEffect>"
						  "<VisibleFromUpgrade>vz_lamp</VisibleFromUpgrade></ParticleEffect>"
						  "</ParticleEffectDefinitions>"),
				std::vector<std::string>{});
			// Both definitions above name vz_spark, so that effect must exist as an asset. It is
			// written to a temporary bundle, and FileHandler has to point there before effects are
			// created.
			test::TempFolder root;
			root.Write("Bundle/Effects/world.pe",
				test::EffectXml("vz_spark", test::Param("EmitterLoop", "1") + test::Param("ParticleLife", "0.5")));
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			AssetHandler assets;
			RegisterParticleDefinitionTableAssetType(assets);
			// Replacing the handler destroys the fixture's recorder, so particles_ must not be
			// used from here on.
			Level().particles = std::make_unique<WorldParticleHandler>(&assets);
			// Tile (1, 0) is hidden.
			Level().tileFlags.GetCells()[1] = 0x04;
			std::vector<std::shared_ptr<ParticleEffect>> held;
			const auto make = [&](const char* name, float x) {
				ParticleEffectRequest request;
				request.name = InternString(name);
				// This flag does not override a hidden tile: the second effect has it too and is
				// still left out.
				request.alwaysVisible = true;
				held.push_back(Level().particles->CreateEffect(request));
				// A failed ASSERT returns from the lambda, before the null pointer could be used
				// on the next line.
				ASSERT_TRUE(held.back()) << name;
				held.back()->SetPosition({x, 60.0f});
			};
			make("vz_plain", 60.0f);
			make("vz_plain", 180.0f);
			make("vz_upgrade", 60.0f);
			// Started by the frame's preparation.
			Look(*visualizer_);
			const auto drawn = [&] {
				visualizer_->GatherDrawList(0.0f);
				std::vector<void*> effects;
				for (const DrawItem* item : OfKind(DrawItemKind::ParticleEffect))
					effects.push_back(item->object);
				return effects;
			};
			// held[1] stands in the hidden tile at x 180, and held[2] waits for vz_lamp, which has
			// no tier yet. Raising the tier to 1 is enough to bring it in at the next gathering.
			EXPECT_EQ(drawn(), (std::vector<void*>{held[0].get()}));
			World().persistent->upgrades.tiers[InternString("vz_lamp")] = 1;
			EXPECT_EQ(drawn(), (std::vector<void*>{held[0].get(), held[2].get()}));
			// The handler was given the address of assets, a local that ends with this body, while
			// the level belongs to the fixture and lives longer. Effects and handler are therefore
			// released here first.
			held.clear();
			Level().particles.reset();
		}

		TEST_F(DrawListTest, LocatorEffectsFollowTheirCharacter)
		{
			ParticleDefinition particle;
			TextureMap textures;
			ParticleEffectDefinition definition;
			definition.ordering = ParticleEffectDefinition::Ordering::Behind;
			HandledRigidCharacter character(nullptr);
			character.typeTag = HandledRigidCharacterTag;
			for (int i = 0; i < 2; ++i)
			{
				HandledRigidCharacter::EffectSlot& slot = character.slots.emplace_back();
				slot.effect = std::make_shared<ParticleEffect>(particle, textures, std::make_shared<ParticleCommon>());
				slot.definition = &definition;
			}
			visualizer_->drawList.clear();
			DrawItem tiles;
			visualizer_->AddDrawItem(tiles);
			DrawItem item;
			item.kind = DrawItemKind::RigidCharacter;
			item.object = static_cast<RigidCharacter*>(&character);
			// AddDrawItem must overwrite this value with the item's index in the list, which is 1
			// here.
			item.sequence = 99;
			visualizer_->AddDrawItem(item);
			visualizer_->AddDrawItem(tiles);
			const std::vector<DrawItem>& list = visualizer_->drawList;
			// Three calls give five items: adding the character also appends its two slot effects
			// right behind it, before the next item takes its number.
			ASSERT_EQ(list.size(), 5u);
			const DrawItemKind kinds[] = {DrawItemKind::Tiles, DrawItemKind::RigidCharacter,
				DrawItemKind::ParticleEffect, DrawItemKind::ParticleEffect, DrawItemKind::Tiles};
			for (size_t i = 0; i < list.size(); ++i)
			{
				EXPECT_EQ(list[i].sequence, int32_t(i));
				EXPECT_EQ(list[i].kind, kinds[i]) << i;
			}
			EXPECT_EQ(list[2].object, character.slots[0].effect.get());
			// With the ordering Behind, the effect gets a priority low enough to sort before its
			// character at equal depth.
			EXPECT_EQ(list[2].priority, -1000000);
		}

		TEST_F(DrawListTest, RegionsScrollOnlyWhileSeenAndConveyorsReachFurther)
		{
			using Mode = CombineComponentDefinition::RenderingModeType;
			auto liquid = std::make_shared<CombineComponentDefinition>();
			liquid->renderingMode = Mode::Liquid;
			liquid->textureMovementSpeed = {10.0f, 20.0f};
			liquid->renderingPriority = 3;
			auto belt = std::make_shared<CombineComponentDefinition>();
			belt->renderingMode = Mode::Conveyor;
			auto beltSpeed = std::make_shared<ConveyorComponentDefinition>();
			beltSpeed->speed = 4.0f;
			// Spawns a region of 100 × 100 units with its corner at the position and a picture to
			// draw. With conveyor set it also gets a belt component at half strength.
			const auto region = [&](std::shared_ptr<CombineComponentDefinition> record, fpVector2 at,
									bool conveyor = false) -> CombineComponent& {
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types{
					{CombineComponent::ComponentTypeIndex, record}};
				if (conveyor)
					types.push_back({ConveyorComponent::ComponentTypeIndex, beltSpeed});
				Entity& entity = Spawn(types, {1.0f, 0.0f}, [at](Entity& e) {
					e.position = at;
					e.bounds = {0.0f, 0.0f, 100.0f, 100.0f};
				});
				CombineComponent& c = *entity.GetComponentIfPresent<CombineComponent>();
				c.texture = Picture({0.0f, 0.0f, 40.0f, 20.0f});
				c.overridesTileFlags = true;
				c.textureOffset = {0.0f, 0.0f};
				if (conveyor)
					entity.GetComponentIfPresent<ConveyorComponent>()->strengthRamp = 0.5f;
				return c;
			};
			CombineComponent& seen = region(liquid, {100.0f, 100.0f});
			CombineComponent& away = region(liquid, {9000.0f, 100.0f});
			// 5 units right of the view: in it only by the belt's widening.
			CombineComponent& nearBelt = region(belt, {1925.0f, 100.0f}, true);
			// It lies at the same place as the belt, but a liquid has no widened view, so it
			// neither scrolls nor is drawn.
			CombineComponent& nearLiquid = region(liquid, {1925.0f, 100.0f});
			visualizer_->GatherDrawList(0.5f);
			// A liquid's movement is subtracted: 10 × 0.5 = 5 and 20 × 0.5 = 10. A region out of
			// view keeps its offset and goes on from there once it is seen.
			EXPECT_EQ(seen.textureOffset, (fpVector2{-5.0f, -10.0f}));
			EXPECT_EQ(away.textureOffset, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(nearLiquid.textureOffset, (fpVector2{0.0f, 0.0f}));
			// A belt's movement is added, as strength × speed × step: 0.5 × 4 × 0.5 = 1.
			EXPECT_FLOAT_EQ(nearBelt.textureOffset.x, 0.5f * 4.0f * 0.5f);
			const std::vector<const DrawItem*> regions = OfKind(DrawItemKind::CombinedRegion);
			ASSERT_EQ(regions.size(), 2u);
			const std::vector<void*> drawn{regions[0]->object, regions[1]->object};
			EXPECT_NE(std::find(drawn.begin(), drawn.end(), &seen), drawn.end());
			EXPECT_NE(std::find(drawn.begin(), drawn.end(), &nearBelt), drawn.end());
			// The liquid brings 3 and the belt 0. Comparing the sum leaves open which of the two
			// comes first.
			EXPECT_EQ(regions[0]->priority + regions[1]->priority, 3);
		}

		TEST_F(DrawListTest, EachHideSwitchLeavesOutItsKindsAndNothingElse)
		{
			Patch(1, {1, 1}, 0.0f, 0, {Item(0, "prop", {10.0f, 10.0f})});
			// The fixture's visualizer was made before this patch existed and has no decal for it.
			// The new one needs its own environments and its own call of Look before it can
			// gather.
			visualizer_ = Make();
			const EnvironmentDefinition::Backdrop far = Backdrop("far", 500.0f);
			const EnvironmentDefinition definition;
			visualizer_->environments = {{&definition, {{{}, &far}}}};
			Level().environmentState.current = 0;
			Level().environmentState.partner = -1;
			Look(*visualizer_);
			auto characterRecord = std::make_shared<RigidCharacterComponentDefinition>();
			Entity& actor = At({{RigidCharacterComponent::ComponentTypeIndex, characterRecord},
								   {DropShadowComponent::ComponentTypeIndex, nullptr}},
				{300.0f, 180.0f});
			RigidCharacterComponent& r = *actor.GetComponentIfPresent<RigidCharacterComponent>();
			r.character = std::make_shared<RigidCharacter>();
			r.hidden = false;
			r.bounds = {240.0f, 120.0f, 120.0f, 120.0f};
			// This shadow has no character and is the one left when characters are hidden.
			At({{DropShadowComponent::ComponentTypeIndex, nullptr}}, {600.0f, 180.0f});
			auto liquid = std::make_shared<CombineComponentDefinition>();
			liquid->renderingMode = CombineComponentDefinition::RenderingModeType::Liquid;
			Entity& pool = Spawn({{CombineComponent::ComponentTypeIndex, liquid}}, {1.0f, 0.0f}, [](Entity& e) {
				e.position = {100.0f, 100.0f};
				e.bounds = {0.0f, 0.0f, 100.0f, 100.0f};
			});
			CombineComponent& region = *pool.GetComponentIfPresent<CombineComponent>();
			region.texture = Picture({0.0f, 0.0f, 40.0f, 20.0f});
			region.overridesTileFlags = true;

			using Kind = DrawItemKind;
			struct Case
			{
				const char* what;
				bool* flag;
				std::vector<Kind> hidden;
			};
			// hideTiles takes fringes and veins along with the tiles, whereas hideFringes removes
			// the fringes alone.
			const Case cases[] = {
				{"hideBg", &VisualizerSwitches::hideBg, {Kind::Backdrop}},
				{"hideTiles", &VisualizerSwitches::hideTiles,
					{Kind::Tiles, Kind::ActiveTiles, Kind::Fringes, Kind::Veins}},
				{"hideFringes", &VisualizerSwitches::hideFringes, {Kind::Fringes}},
				{"hideDecals", &VisualizerSwitches::hideDecals, {Kind::Decal}},
				{"hideDropShadows", &VisualizerSwitches::hideDropShadows, {Kind::DropShadow}},
				{"hideCombined", &VisualizerSwitches::hideCombined, {Kind::CombinedRegion}},
				// The character's own shadow goes with it; a bare one stays.
				{"hide (rigid char)", &RigidCharacterSwitches::hide, {Kind::RigidCharacter}},
			};
			const auto count = [&](Kind kind) {
				visualizer_->GatherDrawList(0.0f);
				return OfKind(kind).size();
			};
			const Kind kinds[] = {Kind::Backdrop, Kind::Tiles, Kind::ActiveTiles, Kind::Fringes, Kind::Veins,
				Kind::Decal, Kind::DropShadow, Kind::CombinedRegion, Kind::RigidCharacter};
			std::vector<size_t> all;
			for (const Kind kind : kinds)
			{
				all.push_back(count(kind));
				// A kind that is absent from the start would pass the later checks for zero
				// without proving anything.
				EXPECT_GT(all.back(), 0u) << "kind " << int(kind);
			}
			for (const Case& c : cases)
			{
				// The switches are static and would stay set for later tests, so each is put back
				// at the end of its turn. The loop uses EXPECT, which carries on after a failure
				// and lets that line run.
				SCOPED_TRACE(c.what);
				*c.flag = true;
				for (size_t i = 0; i < std::size(kinds); ++i)
				{
					const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), kinds[i]) != c.hidden.end();
					size_t expected = hidden ? 0u : all[i];
					// Two shadows become one here, which is neither none nor the full count, so
					// this pair needs its own number.
					if (c.flag == &RigidCharacterSwitches::hide && kinds[i] == Kind::DropShadow)
						expected = all[i] - 1;
					EXPECT_EQ(count(kinds[i]), expected) << "kind " << int(kinds[i]);
				}
				*c.flag = false;
			}
			VisualizerSwitches::ResetAll();
		}

		TEST_F(DrawListTest, AWarmGatheringAllocatesNothing)
		{
			if (!test::AllocationWatch::Available())
				GTEST_SKIP() << "allocations are watched in the sanitizer builds";
			auto characterRecord = std::make_shared<RigidCharacterComponentDefinition>();
			// x runs from 100 to 940, inside both the view of 1920 and the foreground's width of 8
			// × 120 = 960.
			for (int i = 0; i < 8; ++i)
			{
				Entity& entity = At({{RigidCharacterComponent::ComponentTypeIndex, characterRecord},
										{DropShadowComponent::ComponentTypeIndex, nullptr},
										{TextureComponent::ComponentTypeIndex, nullptr}},
					{100.0f + 120.0f * float(i), 100.0f});
				auto& r = *entity.GetComponentIfPresent<RigidCharacterComponent>();
				r.character = std::make_shared<RigidCharacter>();
				r.bounds = {entity.position.x, 100.0f, 50.0f, 50.0f};
				entity.GetComponentIfPresent<TextureComponent>()->texture = Picture({0.0f, 0.0f, 8.0f, 8.0f});
			}
			// These rounds let the buffers grow to what the scene needs, so that the watched
			// gathering can refill them without new memory.
			for (int i = 0; i < 3; ++i)
				visualizer_->GatherDrawList(0.1f);
			// Comparing this size afterwards shows that the watched gathering produced as many
			// items as before, and did not avoid allocating by doing less.
			const size_t items = visualizer_->drawList.size();
			test::AllocationWatch watch;
			visualizer_->GatherDrawList(0.1f);
			EXPECT_EQ(watch.Count(), 0u);
			EXPECT_EQ(visualizer_->drawList.size(), items);
		}
	}
}
