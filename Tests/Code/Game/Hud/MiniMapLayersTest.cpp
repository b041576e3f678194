/*
 * Checks what entities add to the minimap: fogged tiles under blocking entities, pings, the
 * player's icon and combined fills. A test places an entity with a marker definition, sets the
 * view focus and calls Update, which gathers block tiles, pings and icons; RepaintPixels or Draw
 * then works from what was gathered. Changes made straight to a component or to the level are
 * picked up at the next Update, whereas quest changes need their event. Entity fields that decide
 * how the map sorts an entity have to be set before its components are announced.
 */
#include "Code/Game/Hud/HudFixture.h"

#include "Game/Core/GameEvents.h"
#include "Game/Definitions/DoorComponentDefinition.h"
#include "Game/Definitions/GateComponentDefinition.h"
#include "Game/Definitions/MinimapComponentDefinition.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/PointerHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingTextureBatch.h"

#include "Common/Graphics/DrawContext.h"
#include "Game/Definitions/CombineComponentDefinition.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		bool Same(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

		class MiniMapLayersTest : public test::HudFixture
		{
		protected:
			// Hides the base class's function of the same name, so it has to call that one itself.
			// The static local loads the pointer table once per process, however often the suite
			// is set up.
			static void SetUpTestSuite()
			{
				HudFixture::SetUpTestSuite();
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<PointerDefinition>::Instance(), R"(<PointerDefinitions>
						<Pointer Name="mm_ping"/>
						<Pointer Name="mm_ping_fow"/>
						</PointerDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			// map_ is already built when this body runs, so the widget exists before the tiles are
			// filled and the pointer handler is set. As a member of this class it is also
			// destroyed before the base destructor releases the components it was made from.
			MiniMapLayersTest()
			{
				Level().tileFlags.Fill(0x02);
				World().hud.pointerHandler = std::make_shared<PointerHandler>(
					Level(), World().menus, game_.persistent, GameEvents::UpgradesChangedEvent);
			}

			// Makes a new definition at each call, so a test can change its fields without
			// touching another entity's marker.
			static std::shared_ptr<MinimapComponentDefinition> Marker()
			{
				return std::make_shared<MinimapComponentDefinition>();
			}

			// An entity of the types whose box covers the world rectangle.
			// before, when given, sees it after that, before its components are
			// announced.
			Entity& Place(std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types, const fpRect& box,
				const std::function<void(Entity&)>& before = {})
			{
				// before is captured by reference and may be a temporary that ends with the call
				// to Place, so this callback must not be kept beyond Spawn.
				return Spawn(std::move(types), {1.0f, 0.0f}, [box, &before](Entity& entity) {
					entity.position = {box.x, box.y};
					entity.bounds = {0.0f, 0.0f, box.width, box.height};
					if (before)
						before(entity);
				});
			}

			// Looks the pointer up by the entity's id and gives null when the entity has none. The
			// definition is returned by address, which lets a test tell the plain ping from the
			// fog ping.
			const PointerDefinition* PingDefinition(EntityId id)
			{
				const auto found = Level().hudPointers.find(LevelState::NameIdKey{mapped_const_string_ref(), int32_t(id)});
				return found == Level().hudPointers.end() ? nullptr : found->second->definition;
			}

			// A widget of 40 x 24 pixels: its view is 1200 x 720 world units
			// around the focus.
			std::shared_ptr<MiniMapRenderer> map_ = MakeMap({0.0f, 0.0f, 40.0f, 24.0f});
		};

		// At 120 units a tile the gate covers x 240 to 480 and y 240 to 360, which is tiles (2, 2)
		// and (3, 2). Closed, it keeps both fogged although their flags say open.
		TEST_F(MiniMapLayersTest, OpeningABlockingGateRepaintsItsTiles)
		{
			auto marker = Marker();
			marker->blockPath = true;
			Entity& gate = Place({{MinimapComponent::ComponentTypeIndex, marker},
									 {GateComponent::ComponentTypeIndex, std::make_shared<GateComponentDefinition>()}},
				{240.0f, 240.0f, 240.0f, 120.0f});
			UpdateContext tick = Tick();
			map_->Update(tick);
			EXPECT_EQ(map_->GetBlockTiles().size(), 2u);
			ASSERT_TRUE(map_->RepaintPixels());
			// Pixels lie row by row in a grid 16 tiles wide, so tile (2, 2) is at 2 * 16 + 2.
			EXPECT_TRUE(Same(map_->GetPixels()[2 * 16 + 2], level_.minimapFOWColor.ToRGBA8()))
				<< "an open tile under a blocking entity stays fogged";
			EXPECT_TRUE(Same(map_->GetPixels()[2 * 16 + 4], level_.minimapOpenColor.ToRGBA8()));

			// Only the field changes and no event is fired; the next Update compares the gate's
			// state, drops its tiles and marks them for repainting.
			Level().entitySystem.GetComponent<GateComponent>(gate.id)->open = true;
			map_->Update(tick);
			EXPECT_EQ(map_->GetBlockTiles().size(), 0u);
			EXPECT_EQ(Level().dirtyTilesSecond, (iRect{2, 2, 2, 1})) << "the tiles it covered";
			ASSERT_TRUE(map_->RepaintPixels());
			EXPECT_TRUE(Same(map_->GetPixels()[2 * 16 + 2], level_.minimapOpenColor.ToRGBA8()));
			EXPECT_TRUE(Same(map_->GetPixels()[2 * 16 + 3], level_.minimapOpenColor.ToRGBA8()));
		}

		TEST_F(MiniMapLayersTest, APingUsesItsFogPointerUntilTheTileIsSeen)
		{
			auto marker = Marker();
			marker->mapPing = InternString("mm_ping");
			marker->mapPingFow = InternString("mm_ping_fow");
			Entity& entity = Place({{MinimapComponent::ComponentTypeIndex, marker}}, {600.0f, 360.0f, 120.0f, 120.0f});
			// The middle of the entity's box, so distance and view edges play no part in which
			// pointer is chosen.
			Level().viewFocus = {660.0f, 420.0f};
			UpdateContext tick = Tick();
			const PointerDefinition* ping = DefinitionTable<PointerDefinition>::Instance().Find(InternString("mm_ping"));
			const PointerDefinition* fow = DefinitionTable<PointerDefinition>::Instance().Find(InternString("mm_ping_fow"));
			struct Case
			{
				uint8_t flags;
				bool disableFow;
				const PointerDefinition* expected;
			};
			// 0x02 alone is open but not yet seen; the added 0x10 marks the tile as seen.
			// Switching the fog off gives the plain ping even on an unseen tile.
			const Case cases[] = {{0x02, false, fow}, {0x12, false, ping}, {0x02, true, ping}};
			for (const Case& c : cases)
			{
				Level().tileFlags.Fill(c.flags);
				level_.minimapDisableFOW = c.disableFow;
				// Emptied for each row, or a pointer left by the row before could answer for this
				// one.
				Level().hudPointers.clear();
				map_->Update(tick);
				EXPECT_EQ(PingDefinition(entity.id), c.expected) << int(c.flags) << " " << c.disableFow;
			}
		}

		TEST_F(MiniMapLayersTest, APingShowsOnlyWellInsideTheView)
		{
			auto marker = Marker();
			marker->mapPing = InternString("mm_ping");
			Level().tileFlags.Fill(0x12);
			Entity& entity = Place({{MinimapComponent::ComponentTypeIndex, marker}}, {0.0f, 0.0f, 120.0f, 120.0f});
			UpdateContext tick = Tick();
			// The target (60, 60) near the view's edge: outside the window shrunk
			// by 0.15 of the half-extent, and too far from the focus.
			Level().viewFocus = {60.0f + 590.0f, 60.0f + 300.0f};
			// The view's corner is at x = 50, and 0.15 * 600 = 90 units come off its left side, so
			// the window begins at 140 while the target is at 60. The focus is about 662 units
			// away.
			map_->Update(tick);
			EXPECT_EQ(PingDefinition(entity.id), nullptr);
			// Near the focus it shows, though still outside the shrunk window.
			Level().viewFocus = {360.0f, 260.0f};
			// The clamp now holds the view's corner at (0, 0), so the window begins at x = 90,
			// still right of the target. The distance to the focus is down to about 361, and that
			// alone is enough.
			map_->Update(tick);
			EXPECT_NE(PingDefinition(entity.id), nullptr);
		}

		TEST_F(MiniMapLayersTest, ADoorPingsOnlyOnceItsQuestIsCompleted)
		{
			auto marker = Marker();
			marker->mapPing = InternString("mm_ping");
			Level().tileFlags.Fill(0x12);
			Entity& door = Place({{MinimapComponent::ComponentTypeIndex, marker},
									 {DoorComponent::ComponentTypeIndex, std::make_shared<DoorComponentDefinition>()}},
				{600.0f, 360.0f, 120.0f, 120.0f}, [this](Entity& entity) {
					// Set before the components are announced, because the map files the ping as
					// quest-gated at that moment; the counts below are right without any Update.
					Level().entitySystem.GetComponent<DoorComponent>(entity.id)->requiredQuest = "tg_quest";
				});
			EXPECT_EQ(map_->GetQuestGatedPingCount(), 1u);
			EXPECT_EQ(map_->GetPingCount(), 0u);
			Level().viewFocus = {660.0f, 420.0f};
			UpdateContext tick = Tick();
			map_->Update(tick);
			EXPECT_EQ(PingDefinition(door.id), nullptr);

			// The event makes the map look at its gated pings again. The quest is not completed
			// yet, so the door stays among them.
			QuestSimulator::ChangedEvent.Fire();
			EXPECT_EQ(map_->GetQuestGatedPingCount(), 1u) << "still locked";
			// Written straight into the state, which tells nobody, so the event is fired by hand
			// afterwards.
			game_.persistent->questState.quests[InternString("tg_quest")].status = QuestCompletionStatus::Completed;
			QuestSimulator::ChangedEvent.Fire();
			EXPECT_EQ(map_->GetQuestGatedPingCount(), 0u);
			map_->Update(tick);
			EXPECT_NE(PingDefinition(door.id), nullptr);
		}

		TEST_F(MiniMapLayersTest, ThePlayersIconGoesUnderDisablePlayer)
		{
			auto marker = Marker();
			marker->texture = InternString("icon");
			marker->alwaysVisible = true;
			Entity& player = Place({{MinimapComponent::ComponentTypeIndex, marker}}, {600.0f, 360.0f, 60.0f, 60.0f});
			Level().playerId = player.id;
			Level().viewFocus = {660.0f, 420.0f};
			UpdateContext tick = Tick();
			map_->Update(tick);
			ASSERT_EQ(map_->GetIcons().size(), 1u) << "the player once, not also as a texture entity";
			// At the entity's position, the picture's bottom centre: (600, 360)
			// on a view from (60, 60), 4 pixels a tile.
			EXPECT_FLOAT_EQ(map_->GetIcons()[0].position.x, 4.0f * 540.0f / 120.0f - 1.0f);
			// 4 * 300 / 120 = 10, less the picture's full height of 2, gives 8. For x it is 18
			// less half the width, 17.
			EXPECT_FLOAT_EQ(map_->GetIcons()[0].position.y, 4.0f * 300.0f / 120.0f - 2.0f);
			// A static switch that outlives the widget; the fixture's destructor resets it for the
			// next test.
			MiniMapRenderer::Switches::disablePlayer = true;
			map_->Update(tick);
			EXPECT_TRUE(map_->GetIcons().empty());
		}

		TEST_F(MiniMapLayersTest, WithoutTheFillPictureCombinedEntitiesAreLeftOutWithOneWarning)
		{
			std::filesystem::remove(root_.Path() / "Bundle/Textures/Minimap/white_tile_padded.png");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			// map_ was built while the picture still existed, so the test needs a widget made
			// after the removal.
			const auto map = MakeMap({0.0f, 0.0f, 40.0f, 24.0f});
			auto marker = Marker();
			marker->fillColor = Color4{1.0f, 1.0f, 0.0f, 1.0f};
			Place({{MinimapComponent::ComponentTypeIndex, marker},
					  {CombineComponent::ComponentTypeIndex, std::make_shared<CombineComponentDefinition>()}},
				{600.0f, 360.0f, 240.0f, 120.0f}, [this](Entity& entity) {
					Level().entitySystem.GetComponent<CombineComponent>(entity.id)->overridesTileFlags = true;
				});
			level_.minimapDisableFOW = true;
			Level().viewFocus = {660.0f, 420.0f};
			UpdateContext tick = Tick();
			map->Update(tick);
			test::RecordingTextureBatch batch;
			DrawContext context;
			context.quadBatch = &batch;
			// Two frames, because a warning given at every draw would be counted twice.
			for (int frame = 0; frame < 2; ++frame)
			{
				batch.Begin();
				map->Draw(context);
				batch.End();
			}
			EXPECT_EQ(log_.CountContaining("Missing white_tile_padded texture"), 1u) << "once, not every frame";
		}
	}
}
