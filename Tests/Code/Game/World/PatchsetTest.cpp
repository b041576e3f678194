#include "Game/World/Patchset.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/AllocationWatch.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;
		using ::testing::UnorderedElementsAre;

		constexpr const char* Path = "Patchsets/test.le";
		// The head of every warning about the layer "ground" of the patch "a".
		constexpr const char* Head = "WARNING: Patchset \"Patchsets/test.le\", patch: \"a\", layer: \"ground\"";

		class PatchsetTest : public ::testing::Test
		{
		protected:
			std::shared_ptr<Patchset> LoadFile(const std::string& xml)
			{
				root_.Write(std::string("Bundle/") + Path, xml);
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				log_.Sink().Clear();
				return Patchset::Load(Path);
			}

			// A patchset whose one Area "a" holds these layer elements.
			std::shared_ptr<Patchset> LoadLayers(const std::string& layers)
			{
				return LoadFile("<Patchset><Name>test</Name><Areas><Area><Name>a</Name><Layers>" + layers +
					"</Layers></Area></Areas></Patchset>");
			}

			// The first layer of the Area "a", one tile layer "ground" holding
			// these entity elements.
			const Patchset::Layer& LoadEntities(const std::string& entities, const std::string& offset = "0 0")
			{
				patchset_ = LoadLayers("<TileLayer><Name>ground</Name><Depth>2</Depth><TileOffset>" + offset +
					"</TileOffset><Entities>" + entities + "</Entities></TileLayer>");
				return *patchset_->patches.at("a").layers.at(0);
			}

			test::LogCapture log_;
			test::TempFolder root_;
			std::shared_ptr<Patchset> patchset_;
		};

		std::string Area(const std::string& name, const std::string& layers = "")
		{
			return "<Area><Name>" + name + "</Name><Layers>" + layers + "</Layers></Area>";
		}

		std::string NamedLayer(const std::string& name) { return "<Layer><Name>" + name + "</Name></Layer>"; }

		std::vector<std::string> LayerNames(const Patchset::Patch& patch)
		{
			std::vector<std::string> names;
			for (const auto& layer : patch.layers)
				names.push_back(layer->name);
			return names;
		}

		TEST_F(PatchsetTest, FileWithoutAreasHasNoPatches)
		{
			const auto patchset = LoadFile("<Patchset><Name>caves</Name></Patchset>");

			EXPECT_EQ(patchset->path, Path);
			EXPECT_EQ(patchset->name, "caves");
			EXPECT_THAT(patchset->patches, IsEmpty());
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		TEST_F(PatchsetTest, WipAreasAreSkippedSilentlyButOnlyInLowerCase)
		{
			const auto patchset =
				LoadFile("<Root><Name>p</Name><Areas>" + Area("wip_hall") + Area("Wip_hall") + "</Areas></Root>");

			ASSERT_EQ(patchset->patches.size(), 1u);
			const Patchset::Patch& patch = patchset->patches.at("Wip_hall");
			EXPECT_EQ(patch.name, "Wip_hall");
			EXPECT_EQ(patch.owner, patchset.get());
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		TEST_F(PatchsetTest, AreasOfOneNameMergeIntoOnePatchWithOneWarning)
		{
			const auto patchset = LoadFile("<Root><Name>p</Name><Areas>" + Area("a", NamedLayer("one")) +
				Area("b", NamedLayer("other")) + Area("a", NamedLayer("two") + NamedLayer("three")) + "</Areas></Root>");

			EXPECT_EQ(patchset->patches.size(), 2u);
			EXPECT_THAT(LayerNames(patchset->patches.at("a")), ElementsAre("one", "two", "three"));
			EXPECT_THAT(log_.Problems(), ElementsAre("WARNING: Patchset \"Patchsets/test.le\" has a duplicate patch: a\n"));
		}

		TEST_F(PatchsetTest, MissingRequiredElementEndsTheLoadNamingItsPath)
		{
			struct Case
			{
				const char* file;
				const char* message;
			};
			const Case cases[] = {
				{"<Root/>", "Missing node: /Root/Name"},
				{"<Root><Name>p</Name><Areas><Area/></Areas></Root>", "Missing node: /Root/Areas/Area/Name"},
				{"<Root><Name>p</Name><Areas><Area><Name>a</Name><Layers><L><Entities><CustomEntity><Id>1</Id>"
				 "<Definition>crate</Definition><Name>c</Name></CustomEntity></Entities></L></Layers></Area></Areas>"
				 "</Root>",
					"Missing node: /Root/Areas/Area/Layers/L/Entities/CustomEntity/Position"},
				{"<Root><Name>p</Name><Areas><Area><Name>a</Name><Layers><L><Entities><ScriptEntity><Id>1</Id>"
				 "<Name>s</Name><Definition>d</Definition><Area>0 0 1 1</Area><Connections><Connection>"
				 "<SourceContact>x</SourceContact><TargetContact>y</TargetContact></Connection></Connections>"
				 "</ScriptEntity></Entities></L></Layers></Area></Areas></Root>",
					"Missing node: /Root/Areas/Area/Layers/L/Entities/ScriptEntity/Connections/Connection/TargetId"},
				{"<Root><Name>p</Name><Areas><Area><Name>a</Name><Layers><L><Entities><CustomEntity><Id>1</Id>"
				 "<Definition>particle_effect</Definition><Position>0 0</Position></CustomEntity></Entities></L>"
				 "</Layers></Area></Areas></Root>",
					"Missing node: /Root/Areas/Area/Layers/L/Entities/CustomEntity/Name"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.file);
				try
				{
					LoadFile(c.file);
					ADD_FAILURE() << "loaded";
				}
				catch (const std::runtime_error& error)
				{
					EXPECT_STREQ(error.what(), c.message);
				}
			}
		}

		TEST_F(PatchsetTest, MalformedXmlIsTheFatalErrorOfTheDocument)
		{
			EXPECT_THROW(LoadFile("<Root><Name>p</Name>"), FatalError);
			EXPECT_TRUE(log_.Contains("Could not parse 'Patchsets/test.le'"));
		}

		TEST_F(PatchsetTest, TileRowsAreExactlyWidthNumbersJoinedBySingleSpaces)
		{
			struct Case
			{
				const char* size;
				std::vector<std::string> rows;
				std::vector<int> tiles;
				bool warns;
			};
			const Case cases[] = {
				{"3 2", {"1 2 3", "4 5 6"}, {1, 2, 3, 4, 5, 6}, false},
				{"3 2", {"1 2 3"}, {1, 2, 3, 0, 0, 0}, false},
				{"3 2", {"1 2", "4 5 6"}, {1, 2, 0, 0, 0, 0}, true},
				{"3 2", {"1  2 3", "4 5 6"}, {1, 0, 0, 0, 0, 0}, true},
				{"3 2", {"4 5 6", "1 2 3 "}, {4, 5, 6, 1, 2, 3}, true},
				{"3 2", {" 1 2 3"}, {0, 0, 0, 0, 0, 0}, true},
				{"3 2", {"1 2 3", "4 5 6", "7 8 9"}, {1, 2, 3, 4, 5, 6}, true},
				{"3 2", {"256 257 2"}, {0, 1, 2, 0, 0, 0}, false},
				{"3 2", {"1 x 3"}, {1, 0, 0, 0, 0, 0}, true},
				// Rows wide enough to be read four numbers at a time.
				{"9 1", {"1 2 3 4 5 6 7 8 9"}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
				{"9 1", {"12 2 3 4 5 6 7 8 90"}, {12, 2, 3, 4, 5, 6, 7, 8, 90}, false},
				{"9 1", {"1 2 3 4 5 6 7 8 9 "}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
				{"9 1", {"1 2 3 4 5 6 7 8 9 1"}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
				{"9 1", {"1 2 3 4 5 6 7 8"}, {1, 2, 3, 4, 5, 6, 7, 8, 0}, true},
				{"9 1", {"1 2 3 4  5 6 7 8 9"}, {1, 2, 3, 4, 0, 0, 0, 0, 0}, true},
				{"9 1", {"1 2 x 4 5 6 7 8 9"}, {1, 2, 0, 0, 0, 0, 0, 0, 0}, true},
				{"9 1", {"1 2 3 4 5 6 7:8 9"}, {1, 2, 3, 4, 5, 6, 7, 0, 0}, true},
				// Eight at a time, twice, and faults in the high lanes of a block.
				{"17 1", {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7},
					false},
				{"17 1", {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 / 7"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 0, 0},
					true},
				{"17 1", {"1 2 3 4 5 6 7 : 9 0 1 2 3 4 5 6 7"}, {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
					true},
				{"17 1", {"1 2 3 4 5 6 7 8\t9 0 1 2 3 4 5 6 7"}, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0},
					true},
				{"17 1", {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 \xC3\xA9"},
					{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 0, 0}, true},
				// Sixteen at a time, twice, then one by one; a fault in the second block.
				{"33 1", {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 33"},
					{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 33},
					false},
				{"33 1", {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 x 5 6 7 8 9 0 1 2 3"},
					{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
					true},
				// Sizes no editor writes: no tiles at all.
				{"-3 2", {"1 2 3"}, {}, true},
				{"3 -2", {}, {}, true},
				{"65536 65536", {"1"}, {}, true},
				{"5000 5000", {}, {}, true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.size) + " / " + (c.rows.empty() ? "" : c.rows.back()));
				std::string rows;
				for (const std::string& row : c.rows)
					rows += "<Row>" + row + "</Row>";
				const test::AllocationWatch watch;
				const auto patchset = LoadLayers("<TileLayer><Name>ground</Name><TileMapSize>" + std::string(c.size) +
					"</TileMapSize><Tiles>" + rows + "</Tiles></TileLayer>");
				const Patchset::Layer& layer = *patchset->patches.at("a").layers.at(0);
				// A size no map has is refused before anything of that size is allocated.
				if (test::AllocationWatch::Available())
				{
					EXPECT_LT(watch.Largest(), std::size_t(1) << 20);
				}

				ASSERT_TRUE(layer.tiles);
				const std::size_t cells = std::size_t(layer.tileMapSize.x) * std::size_t(layer.tileMapSize.y);
				EXPECT_EQ(std::vector<int>(layer.tiles.get(), layer.tiles.get() + cells), c.tiles);
				if (c.warns)
					EXPECT_THAT(log_.Problems(), ElementsAre(std::string(Head) + " has an invalid tile map.\n"));
				else
					EXPECT_THAT(log_.Problems(), IsEmpty());
			}
		}

		TEST_F(PatchsetTest, TileLayerReadsItsTilesetSizesAndMappings)
		{
			const auto patchset = LoadLayers(R"(<TileLayer><Name>ground</Name><Tileset>Tiles/cave.xml</Tileset>
				<TileMapSize>2 1</TileMapSize><TileSize>120, 120</TileSize><TileOffset>-3 4</TileOffset>
				<TileMappings><Mapping/><Mapping Name="rock" FlipX="1"/><Mapping Name="dirt" FlipX="no" FlipY="true"/>
				</TileMappings><Tiles><Row>2 1</Row></Tiles></TileLayer><Layer><Name>plain</Name></Layer>)");
			const auto& layers = patchset->patches.at("a").layers;

			const Patchset::Layer& tiles = *layers.at(0);
			EXPECT_EQ(tiles.tileset, "Tiles/cave.xml");
			EXPECT_EQ(tiles.tileSize.x, 120);
			EXPECT_EQ(tiles.tileOffset.x, -3);
			EXPECT_EQ(tiles.tileOffset.y, 4);
			ASSERT_EQ(tiles.mappings.size(), 3u);
			EXPECT_TRUE(tiles.mappings[0].name.empty());
			EXPECT_FALSE(tiles.mappings[0].flipX || tiles.mappings[0].flipY);
			EXPECT_TRUE(tiles.mappings[1].name.Equals("rock"));
			EXPECT_TRUE(tiles.mappings[1].flipX && !tiles.mappings[1].flipY);
			EXPECT_TRUE(!tiles.mappings[2].flipX && tiles.mappings[2].flipY);
			EXPECT_EQ(tiles.tiles[0], 2);

			// Only tile layers have tiles; their size elements mean nothing elsewhere.
			const Patchset::Layer& plain = *layers.at(1);
			EXPECT_FALSE(plain.tiles);
			EXPECT_TRUE(plain.tileset.empty());
		}

		TEST_F(PatchsetTest, LayersAreOrderedWithinTheirDepthFromTheFirstTileLayer)
		{
			const auto patchset = LoadLayers(R"(
				<Layer><Name>A</Name><Depth>1</Depth></Layer>
				<Layer><Name>OVERLAY glow</Name><Depth>1</Depth></Layer>
				<TileLayer><Name>B</Name><Depth>1</Depth></TileLayer>
				<TileLayer><Name>HiddenMask</Name><Depth>1</Depth></TileLayer>
				<Layer><Name>FilterDust</Name><Depth>1</Depth></Layer>
				<Layer><Name>C</Name><Depth>1.0</Depth></Layer>
				<Layer><Name>D</Name><Depth>2</Depth></Layer>
				<TileLayer><Name>E</Name><Depth>-0</Depth></TileLayer>
				<Layer><Name>F</Name></Layer>
				<Layer><Name>G</Name><Depth>3</Depth></Layer>
				<Layer><Name>H</Name><Depth>3</Depth></Layer>
				<Layer><Name>I</Name><Depth>3</Depth></Layer>)");

			std::vector<std::string> orders;
			for (const auto& layer : patchset->patches.at("a").layers)
				orders.push_back(layer->name + " " + std::to_string(layer->order));
			EXPECT_THAT(orders, ElementsAre("A -1", "OVERLAY glow 0", "B 0", "HiddenMask 0", "FilterDust 0", "C 1",
									"D 0", "E 0", "F 1", "G 0", "H 1", "I 2"));
			EXPECT_TRUE(patchset->patches.at("a").layers.at(3)->isHiddenMask);
		}

		TEST_F(PatchsetTest, CustomEntitiesTakeTheLayersOffsetDepthAndTheirFacing)
		{
			const Patchset::Layer& layer = LoadEntities(R"(
				<CustomEntity><Id>12</Id><Definition>crate</Definition><Name>box</Name><Position>10 20</Position>
					<Property><Name>Loot</Name><Value>gold</Value></Property>
					<Property><Name>Count</Name><Value>2</Value></Property></CustomEntity>
				<CustomEntity><Id>2</Id><Definition>crate</Definition><Name>left</Name><Position>0 0</Position>
					<Scale>-1 1</Scale></CustomEntity>
				<CustomEntity><Id>3</Id><Definition>crate</Definition><Name>flat</Name><Position>0 0</Position>
					<Scale>0 0</Scale></CustomEntity>
				<CustomEntity><Id>4</Id><Definition>crate</Definition><Name>down</Name><Position>0 0</Position>
					<Rotation>1.5707963</Rotation></CustomEntity>)",
				"2 -1");

			ASSERT_EQ(layer.customEntities.size(), 4u);
			const Patchset::CustomEntity& box = layer.customEntities[0];
			EXPECT_EQ(box.name, "box");
			EXPECT_EQ(box.id, 12u);
			EXPECT_TRUE(box.definition.Equals("crate"));
			EXPECT_EQ(box.position, (fpVector2{-230.0f, 140.0f}));
			EXPECT_EQ(box.scale, fpVector2::One());
			EXPECT_EQ(box.depth, 2.0f);
			EXPECT_EQ(box.rotation, 0.0f);
			EXPECT_EQ(box.properties.GetString("Loot"), "gold");
			EXPECT_EQ(box.properties.GetString("Count"), "2");
			EXPECT_EQ(box.direction, (fpVector2{1.0f, 0.0f}));
			EXPECT_EQ(layer.customEntities[1].direction, (fpVector2{-1.0f, 0.0f}));
			EXPECT_EQ(layer.customEntities[2].direction, (fpVector2{1.0f, 0.0f}));
			EXPECT_EQ(layer.customEntities[3].direction, (fpVector2{0.0f, 1.0f}));
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		// Each field is read from the first element of its name, whatever
		// stands before it, as a lookup of the child by name finds it.
		TEST_F(PatchsetTest, TheFirstElementOfARepeatedFieldIsTheOneRead)
		{
			const Patchset::Layer& layer = LoadEntities(R"(
				<CustomEntity>text<Position>1 2</Position><Id>7</Id><Definition>crate</Definition><Name>box</Name>
					<Position>3 4</Position><Name>other</Name><Id>8</Id>
					<Property><Name>Loot</Name><Name>Coal</Name><Value>gold</Value><Value>tin</Value></Property>
				</CustomEntity>
				<ShapeEntity><Name>zone</Name><Id>5</Id><Position>5 6</Position><Shape>Point</Shape>
					<Shape>Rectangle</Shape><Position>7 8</Position></ShapeEntity>
				<TextureEntity><Position>9 10</Position><Origin>0 0 0 0</Origin><Size>1 1</Size>
					<AssetName>a.png</AssetName><AssetName>b.png</AssetName><Position>11 12</Position></TextureEntity>)");

			ASSERT_EQ(layer.customEntities.size(), 1u);
			const Patchset::CustomEntity& box = layer.customEntities[0];
			EXPECT_EQ(box.name, "box");
			EXPECT_EQ(box.id, 7u);
			EXPECT_EQ(box.position, (fpVector2{1.0f, 2.0f}));
			EXPECT_EQ(box.properties.Size(), 1u);
			EXPECT_EQ(box.properties.GetString("Loot"), "gold");
			ASSERT_EQ(layer.shapeEntities.size(), 1u);
			EXPECT_EQ(layer.shapeEntities[0].kind, Patchset::ShapePoint);
			EXPECT_EQ(layer.shapeEntities[0].position, (fpVector2{5.0f, 6.0f}));
			ASSERT_EQ(layer.visualEntities.size(), 1u);
			EXPECT_TRUE(layer.visualEntities[0].asset.Equals("a"));
			EXPECT_EQ(layer.visualEntities[0].position, (fpVector2{9.0f, 10.0f}));
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		// Fields and entity kinds are known by their whole names: children whose
		// names begin like a field's, or that a field's name begins with, are
		// other children, and other elements of Entities still count in the
		// numbering of textures and rigid characters.
		TEST_F(PatchsetTest, NamesThatOnlyBeginAlikeAreOtherElements)
		{
			const Patchset::Layer& layer = LoadEntities(R"(
				<Custom>1</Custom><CustomEntityX><Id>9</Id><Definition>crate</Definition></CustomEntityX>
				<CustomEntity><I>5</I><Ids>6</Ids><Id>7</Id><Definitions>bad</Definitions><Definition>crate</Definition>
					<Nam>x</Nam><Names>y</Names><Name>box</Name><Positio>9 9</Positio><PositionX>8 8</PositionX>
					<Position>1 2</Position><Scal>3 3</Scal><Scale>-1 1</Scale><Rotations>2</Rotations>
					<Propert><Name>A</Name><Value>a</Value></Propert>
					<Property><Nam>B</Nam><Name>Loot</Name><Values>tin</Values><Value>gold</Value></Property>
				</CustomEntity>
				<ShapeEntity><Nam>n</Nam><Name>zone</Name><Id>5</Id><Position>5 6</Position><Shap>Point</Shap>
					<ShapeData>1 1</ShapeData><Shape>Rectangle</Shape><ShapeDataValues>2 2</ShapeDataValues>
					<ShapeDataValue>3 4</ShapeDataValue></ShapeEntity>
				<ScriptEntity><Id>3</Id><Name>s</Name><Definition>door</Definition><Are>9 9 9 9</Are>
					<Area>1 2 3 4</Area><Connection><SourceContact>no</SourceContact></Connection><Connections>
						<Connect/><Connection><Target>9</Target><TargetIds>8</TargetIds><TargetId>7</TargetId>
						<TargetContacts>no</TargetContacts><TargetContact>in</TargetContact>
						<Source>no</Source><SourceContact>out</SourceContact></Connection></Connections></ScriptEntity>
				<TextureEntity><Position>0 0</Position><Colour>1 2 3 4</Colour><Origins>1 1 1 1</Origins>
					<Origin>0 0 0.5 0.5</Origin><Sizes>9 9</Sizes><Size>2 4</Size><AssetNames>x.png</AssetNames>
					<AssetName>lamp.png</AssetName></TextureEntity>
				<RigidCharacterEntity><Position>0 0</Position><RigidCharacter>m.rc</RigidCharacter>
					<TimeScal>3</TimeScal><Animations>run</Animations></RigidCharacterEntity>)");

			ASSERT_EQ(layer.customEntities.size(), 1u);
			const Patchset::CustomEntity& box = layer.customEntities[0];
			EXPECT_EQ(box.id, 7u);
			EXPECT_TRUE(box.definition.Equals("crate"));
			EXPECT_EQ(box.name, "box");
			EXPECT_EQ(box.position, (fpVector2{1.0f, 2.0f}));
			EXPECT_EQ(box.scale, (fpVector2{-1.0f, 1.0f}));
			EXPECT_EQ(box.rotation, 0.0f);
			EXPECT_EQ(box.properties.Size(), 1u);
			EXPECT_EQ(box.properties.GetString("Loot"), "gold");

			ASSERT_EQ(layer.shapeEntities.size(), 1u);
			EXPECT_EQ(layer.shapeEntities[0].name, "zone");
			EXPECT_EQ(layer.shapeEntities[0].kind, Patchset::ShapeRectangle);
			EXPECT_EQ(layer.shapeEntities[0].size, (fpVector2{3.0f, 4.0f}));

			ASSERT_EQ(layer.scriptEntities.size(), 1u);
			const Patchset::ScriptEntity& script = layer.scriptEntities[0];
			EXPECT_EQ(script.area, (fpRect{1.0f, 2.0f, 3.0f, 4.0f}));
			ASSERT_EQ(script.connections.size(), 1u);
			EXPECT_EQ(script.connections[0].sourceContact, "out");
			EXPECT_EQ(script.connections[0].targetContact, "in");
			EXPECT_EQ(script.connections[0].targetId, 7);

			// Custom and CustomEntityX count with the texture and the character.
			ASSERT_EQ(layer.visualEntities.size(), 2u);
			const Patchset::VisualEntity& texture = layer.visualEntities[0];
			EXPECT_EQ(texture.id, 4);
			EXPECT_EQ(texture.color, Color32::White());
			EXPECT_EQ(texture.pivot, (fpVector2{1.0f, 2.0f}));
			EXPECT_TRUE(texture.asset.Equals("lamp"));
			const Patchset::VisualEntity& character = layer.visualEntities[1];
			EXPECT_EQ(character.id, 3);
			EXPECT_EQ(character.timeScale, 1.0f);
			EXPECT_TRUE(character.animation.empty());
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		TEST_F(PatchsetTest, ShapesAndScriptAreasMoveByTheTileOffset)
		{
			const Patchset::Layer& layer = LoadEntities(R"(
				<ShapeEntity><Name>zone</Name><Id>5</Id><Position>100 100</Position><Shape>Rectangle</Shape>
					<ShapeDataValue>30 40</ShapeDataValue></ShapeEntity>
				<ShapeEntity><Name>spot</Name><Id>6</Id><Position>1 2</Position><Shape>Point</Shape></ShapeEntity>
				<ShapeEntity><Name>odd</Name><Id>7</Id><Position>1 2</Position><Shape>Circle</Shape>
					<ShapeDataValue>9 9</ShapeDataValue></ShapeEntity>
				<ScriptEntity><Id>8</Id><Name>door</Name><Definition>trigger</Definition><Area>1 2 3 4</Area>
					<Property><Name>Once</Name><Value>1</Value></Property></ScriptEntity>)",
				"2 -1");

			ASSERT_EQ(layer.shapeEntities.size(), 3u);
			const Patchset::ShapeEntity& zone = layer.shapeEntities[0];
			EXPECT_EQ(zone.name, "zone");
			EXPECT_EQ(zone.id, 5u);
			EXPECT_EQ(zone.kind, Patchset::ShapeRectangle);
			EXPECT_EQ(zone.position, (fpVector2{-140.0f, 220.0f}));
			EXPECT_EQ(zone.size, (fpVector2{30.0f, 40.0f}));
			EXPECT_EQ(layer.shapeEntities[1].kind, Patchset::ShapePoint);
			// Another shape stays, as a point.
			EXPECT_EQ(layer.shapeEntities[2].kind, Patchset::ShapePoint);
			EXPECT_EQ(layer.shapeEntities[2].size, fpVector2::Zero());

			ASSERT_EQ(layer.scriptEntities.size(), 1u);
			const Patchset::ScriptEntity& door = layer.scriptEntities[0];
			EXPECT_EQ(door.id, 8u);
			EXPECT_EQ(door.name, "door");
			EXPECT_TRUE(door.definition.Equals("trigger"));
			EXPECT_EQ(door.area, (fpRect{-239.0f, 122.0f, 3.0f, 4.0f}));
			EXPECT_EQ(door.properties.GetString("Once"), "1");
			EXPECT_THAT(log_.Problems(), ElementsAre(std::string(Head) + " has an invalid ShapeEntity. Type: Circle\n"));
		}

		TEST_F(PatchsetTest, TexturesAndRigidCharactersAreNumberedDownInFileOrder)
		{
			const std::string custom =
				"<CustomEntity><Id>1</Id><Definition>crate</Definition><Name>c</Name><Position>0 0</Position>"
				"</CustomEntity>";
			const Patchset::Layer& layer = LoadEntities(custom + R"(
				<TextureEntity><Position>5 5</Position><Origin>1 2 0.5 0.5</Origin><Size>10 20</Size>
					<AssetName>a\b.png</AssetName></TextureEntity>)" +
				custom + R"(
				<RigidCharacterEntity><Position>0 0</Position><Scale>2 2</Scale><Rotation>0.5</Rotation>
					<Color>10 20 30 40</Color><RigidCharacter>chars\miner.rc</RigidCharacter>
					<Animation>idle</Animation><TimeScale>0.5</TimeScale></RigidCharacterEntity>)" +
				custom + custom + R"(
				<TextureEntity><Position>0 0</Position><Origin>0 0 0 0</Origin><Size>1 1</Size>
					<AssetName>walls/moss.v2/big</AssetName></TextureEntity>)",
				"1 0");

			ASSERT_EQ(layer.visualEntities.size(), 3u);
			const Patchset::VisualEntity& texture = layer.visualEntities[0];
			EXPECT_EQ(texture.kind, Patchset::VisualTexture);
			EXPECT_EQ(texture.id, 3);
			EXPECT_TRUE(texture.asset.Equals("a/b"));
			EXPECT_EQ(texture.position, (fpVector2{-115.0f, 5.0f}));
			EXPECT_EQ(texture.pivot, (fpVector2{6.0f, 12.0f}));
			EXPECT_EQ(texture.color, Color32::White());
			EXPECT_EQ(texture.timeScale, 1.0f);

			const Patchset::VisualEntity& character = layer.visualEntities[1];
			EXPECT_EQ(character.kind, Patchset::VisualRigidCharacter);
			EXPECT_EQ(character.id, 2);
			EXPECT_TRUE(character.asset.Equals("chars/miner.rc"));
			EXPECT_TRUE(character.animation.Equals("idle"));
			EXPECT_EQ(character.timeScale, 0.5f);
			EXPECT_EQ(character.scale, (fpVector2{2.0f, 2.0f}));
			EXPECT_EQ(character.rotation, 0.5f);
			EXPECT_EQ(character.color, (Color32{10, 20, 30, 40}));

			EXPECT_EQ(layer.visualEntities[2].id, 1);
			// A dot in a folder name starts no extension.
			EXPECT_TRUE(layer.visualEntities[2].asset.Equals("walls/moss.v2/big"));
			EXPECT_EQ(layer.customEntities.size(), 4u);
		}

		TEST_F(PatchsetTest, ConnectionsToProxiesOfThePatchNameThePlayerAndTheBuddy)
		{
			const auto patchset = LoadLayers(R"(
				<Layer><Name>scripts</Name><Entities><ScriptEntity><Id>20</Id><Name>s</Name><Definition>d</Definition>
					<Area>0 0 1 1</Area><Connections>
					<Connection><SourceContact>out</SourceContact><TargetContact>in</TargetContact><TargetId>7</TargetId></Connection>
					<Connection><SourceContact>out</SourceContact><TargetContact>in</TargetContact><TargetId>8</TargetId></Connection>
					<Connection><SourceContact>a</SourceContact><TargetContact>b</TargetContact><TargetId>9</TargetId></Connection>
					</Connections></ScriptEntity></Entities></Layer>
				<Layer><Name>actors</Name><Entities>
					<CustomEntity><Id>7</Id><Definition>player_proxy</Definition></CustomEntity>
					<CustomEntity><Id>8</Id><Definition>buddy_proxy</Definition></CustomEntity>
					<CustomEntity><Id>9</Id><Definition>crate</Definition><Name>c</Name><Position>0 0</Position></CustomEntity>
				</Entities></Layer>)");
			const Patchset::Patch& patch = patchset->patches.at("a");

			EXPECT_THAT(patch.playerProxyIds, ElementsAre(7u));
			EXPECT_THAT(patch.buddyProxyIds, ElementsAre(8u));
			EXPECT_EQ(patch.layers[1]->customEntities.size(), 1u);
			const auto& connections = patch.layers[0]->scriptEntities.at(0).connections;
			ASSERT_EQ(connections.size(), 3u);
			EXPECT_EQ(connections[0].sourceContact, "out");
			EXPECT_EQ(connections[0].targetContact, "in");
			EXPECT_EQ(connections[0].targetId, Patchset::PlayerTargetId);
			EXPECT_EQ(connections[1].targetId, Patchset::BuddyTargetId);
			EXPECT_EQ(connections[2].targetId, 9);
		}

		TEST_F(PatchsetTest, EffectsAndSoundsReadTheirPropertiesAndWarnWhenTheyLackThem)
		{
			const Patchset::Layer& layer = LoadEntities(R"(
				<CustomEntity><Id>1</Id><Definition>particle_effect</Definition><Name>bare</Name></CustomEntity>
				<CustomEntity><Id>2</Id><Definition>particle_effect</Definition><Name>smoke</Name>
					<Position>1 2</Position><Property><Name>ParticleEffect</Name><Value>fx/smoke</Value></Property></CustomEntity>
				<CustomEntity><Id>3</Id><Definition>particle_effect</Definition><Name>tinted</Name>
					<Position>1 2</Position><Scale>3 3</Scale><Rotation>1</Rotation>
					<Property><Name>Color</Name><Value>255 0 0 128</Value></Property>
					<Property><Name>ParticleEffect</Name><Value>fx/fire</Value></Property></CustomEntity>
				<CustomEntity><Id>4</Id><Definition>ambient_sound</Definition><Name>hum</Name>
					<Position>5 6</Position></CustomEntity>
				<CustomEntity><Id>5</Id><Definition>ambient_sound</Definition><Name>drip</Name><Position>0 0</Position>
					<Property><Name>Cue</Name><Value>cave_drip</Value></Property>
					<Property><Name>Range</Name><Value> 300</Value></Property>
					<Property><Name>Volume</Name><Value>0.5</Value></Property></CustomEntity>)");

			ASSERT_EQ(layer.visualEntities.size(), 2u);
			const Patchset::VisualEntity& smoke = layer.visualEntities[0];
			EXPECT_EQ(smoke.kind, Patchset::VisualParticleEffect);
			EXPECT_TRUE(smoke.asset.Equals("fx/smoke"));
			EXPECT_EQ(smoke.position, (fpVector2{1.0f, 2.0f}));
			EXPECT_EQ(smoke.color, Color32::White());
			EXPECT_EQ(smoke.id, 0);
			EXPECT_EQ(smoke.timeScale, 1.0f);
			EXPECT_EQ(layer.visualEntities[1].color, (Color32{255, 0, 0, 128}));
			EXPECT_EQ(layer.visualEntities[1].scale, (fpVector2{3.0f, 3.0f}));
			EXPECT_EQ(layer.visualEntities[1].rotation, 1.0f);

			ASSERT_EQ(layer.ambientSounds.size(), 2u);
			const Patchset::AmbientSound& hum = layer.ambientSounds[0];
			EXPECT_TRUE(hum.cue.empty());
			EXPECT_EQ(hum.range, 0.0f);
			EXPECT_EQ(hum.volume, 1.0f);
			EXPECT_EQ(hum.position, (fpVector2{5.0f, 6.0f}));
			const Patchset::AmbientSound& drip = layer.ambientSounds[1];
			EXPECT_TRUE(drip.cue.Equals("cave_drip"));
			EXPECT_EQ(drip.range, 300.0f);
			EXPECT_EQ(drip.volume, 0.5f);

			EXPECT_THAT(layer.customEntities, IsEmpty());
			const std::string head(Head);
			EXPECT_THAT(log_.Problems(),
				ElementsAre(head + " has an unspecified ParticleEffect in particle_effect: bare\n",
					head + " has unspecified Cue in ambient_sound: hum\n",
					head + " has zero or negative Range in ambient_sound: hum\n"));
		}

		// The first Property of the name that has a Value is the one read,
		// whichever of its Names carries the name.
		TEST_F(PatchsetTest, SoundPropertiesAreTheFirstOfTheirNameWithAValue)
		{
			const Patchset::Layer& layer = LoadEntities(R"(
				<CustomEntity><Id>1</Id><Definition>ambient_sound</Definition><Name>drip</Name><Position>0 0</Position>
					<Property><Name>Cue</Name></Property>
					<Property><Name>Other</Name><Name>Cue</Name><Value>cave_drip</Value></Property>
					<Property><Name>Cue</Name><Value>later</Value></Property>
					<Property><Name>Range</Name><Value>40</Value></Property></CustomEntity>)");
			ASSERT_EQ(layer.ambientSounds.size(), 1u);
			EXPECT_TRUE(layer.ambientSounds[0].cue.Equals("cave_drip"));
			EXPECT_EQ(layer.ambientSounds[0].range, 40.0f);
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		TEST_F(PatchsetTest, DuplicatePropertyWarnsAndTheLastValueWins)
		{
			const Patchset::Layer& layer = LoadEntities(R"(
				<CustomEntity><Id>1</Id><Definition>crate</Definition><Name>c</Name><Position>0 0</Position>
					<Property><Name>Loot</Name><Value>gold</Value></Property>
					<Property><Name>Loot</Name><Value>coal</Value></Property></CustomEntity>)");

			EXPECT_EQ(layer.customEntities.at(0).properties.Size(), 1u);
			EXPECT_EQ(layer.customEntities.at(0).properties.GetString("Loot"), "coal");
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: Patchset \"Patchsets/test.le\" has a duplicate property \"Loot\"\n"));

			// A duplicate without its Value is still reported before the load ends.
			EXPECT_THROW(LoadEntities(R"(
				<CustomEntity><Id>1</Id><Definition>crate</Definition><Name>c</Name><Position>0 0</Position>
					<Property><Name>Loot</Name><Value>gold</Value></Property>
					<Property><Name>Loot</Name></Property></CustomEntity>)"),
				std::runtime_error);
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: Patchset \"Patchsets/test.le\" has a duplicate property \"Loot\"\n"));
		}

		TEST(PatchsetId, ReadsOneUnsignedNumberBetweenOptionalWhiteSpace)
		{
			struct Case
			{
				const char* text;
				uint32_t id;
			};
			const Case cases[] = {
				{"12", 12},
				{"12 ", 12},
				{" 7", 7},
				{"\t7\n", 7},
				{"+7", 7},
				{"12a", 0},
				{"1 2", 0},
				{"", 0},
				{"-", 0},
				{"+-1", 0},
				{"-1", 4294967295u},
				{"-4294967295", 1},
				{"4294967295", 4294967295u},
				{"4294967296", 0},
				{"99999999999999999999999", 0},
				{"007", 7},
			};
			for (const Case& c : cases)
				EXPECT_EQ(Patchset::ParseId(c.text), c.id) << '"' << c.text << '"';
		}
	}
}
