/*
 * Checks the world map's model against a small level graph: where levels, doors and teleporters
 * land in map pixels, which doors are joined or hidden, and where the player is shown. A test sets
 * the profile, the played level or the tile flags through the fixture and then builds a model,
 * which reads that state as it is built. Later changes are taken in by Rebuild, RefreshDoorFog or
 * UpdatePlayerPosition, each for its own part, while the teleporter search looks at the unlocked
 * names when it is called. Several checks compare items by address, and such pointers must not be
 * used across a rebuild.
 */
#include "Code/Game/Hud/WorldMapFixture.h"

#include "Game/Hud/WorldMapModel.h"
#include "Game/State/PersistentLevelData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vek::test
{
	namespace
	{
		class WorldMapModelTest : public WorldMapFixture
		{
		protected:
			// Gives a pointer into the list passed in, or null when no door has the name, so the
			// result lasts only as long as that list stays unchanged.
			static const WorldMapModel::DoorItem* Door(const std::vector<WorldMapModel::DoorItem>& doors, const char* name)
			{
				const auto found = std::find_if(
					doors.begin(), doors.end(), [&](const WorldMapModel::DoorItem& d) { return d.name == N(name); });
				return found == doors.end() ? nullptr : &*found;
			}

			// Spawns an entity and makes it the level's player through its id. The bounds are
			// relative to the position, so a box standing on that point has a negative y.
			Entity& Player(fpVector2 position, fpRect bounds)
			{
				Entity& player = Spawn({});
				player.position = position;
				player.bounds = bounds;
				Level().playerId = player.id;
				return player;
			}
		};

		TEST_F(WorldMapModelTest, PlacesLevelsDoorsAndPointsInMapPixels)
		{
			const auto model = MakeModel(0.5f);
			// Scale 0.5 gives 4 pixels a tile, so the 80 × 40 rectangle below stands for 20 × 10
			// tiles.
			EXPECT_FLOAT_EQ(model->GetPixelsPerTile(), 4.0f);

			const WorldMapModel::LevelItem* plain = model->FindLevelItem(N("tg_plain"));
			ASSERT_NE(plain, nullptr);
			EXPECT_FLOAT_EQ(plain->rect.x, 12.0f);
			EXPECT_FLOAT_EQ(plain->rect.y, 8.0f);
			EXPECT_FLOAT_EQ(plain->rect.width, 80.0f);
			EXPECT_FLOAT_EQ(plain->rect.height, 40.0f);

			const WorldMapModel::DoorItem* east = Door(model->GetNewDoors(), "pa_east");
			ASSERT_NE(east, nullptr);
			// The door is at (240, 60) in world units. A map pixel covers 30 of them at this
			// scale, so (8, 2) is added to the level's corner at (12, 8).
			EXPECT_FLOAT_EQ(east->position.x, 20.0f);
			EXPECT_FLOAT_EQ(east->position.y, 10.0f);
			// The second door list is on the map too.
			EXPECT_NE(Door(model->GetNewDoors(), "pa_back"), nullptr);

			const fpVector2 spot = model->GetWorldMapPosition(N("tg_plain"), N("pa_spot"));
			EXPECT_FLOAT_EQ(spot.x, 12.0f + 16.0f);
			EXPECT_FLOAT_EQ(spot.y, 8.0f + 8.0f);
			// Without an entity name the level's centre is given: 12 + 80 / 2 and 8 + 40 / 2.
			const fpVector2 centre = model->GetWorldMapPosition(N("tg_plain"), {});
			EXPECT_FLOAT_EQ(centre.x, 52.0f);
			EXPECT_FLOAT_EQ(centre.y, 28.0f);

			// The union of the levels, and the origin with them.
			const fpRect& bounds = model->GetBounds();
			EXPECT_FLOAT_EQ(bounds.x, 0.0f);
			EXPECT_FLOAT_EQ(bounds.y, 0.0f);
			// The right edge is that of tg_twin, which starts at 120 and is 40 pixels wide.
			EXPECT_FLOAT_EQ(bounds.x + bounds.width, 160.0f);
			EXPECT_FLOAT_EQ(bounds.y + bounds.height, 112.0f);
		}

		TEST_F(WorldMapModelTest, ALevelMissingFromTheGraphIsSkippedWithAWarning)
		{
			const auto model = MakeModel();
			EXPECT_TRUE(log_.Contains("Could not find level definition 'wm_ghost' in levelgraph when trying to "
									  "construct the world map!"));
			EXPECT_EQ(model->FindLevelItem(N("wm_ghost")), nullptr);
			// The unknown level costs only its own item; the other three are still built.
			EXPECT_EQ(model->GetLevels().size(), 3u);
		}

		TEST_F(WorldMapModelTest, DoubledTeleportersAreKeptFoundFirstAndSelectedLast)
		{
			const auto model = MakeModel();
			EXPECT_TRUE(log_.Contains("Found doubles of teleporter 'tp_twice' when creating worldmap."));
			// Both items bear the same name, so only their addresses tell them apart.
			std::vector<const WorldMapModel::TeleporterItem*> twice;
			for (const WorldMapModel::TeleporterItem& item : model->GetTeleporters())
				if (item.name == N("tp_twice"))
					twice.push_back(&item);
			ASSERT_EQ(twice.size(), 2u);
			EXPECT_EQ(model->FindItem(N("tp_twice")), twice[0]);
			// Unlike FindItem, which gives the first match, the selection ends on the last one.
			model->SelectTeleporter(N("tp_twice"));
			EXPECT_EQ(model->GetHovered(), twice[1]);
			// Neither the empty name nor an unknown one changes the hover.
			model->SelectTeleporter({});
			model->SelectTeleporter(N("tp_unknown"));
			EXPECT_EQ(model->GetHovered(), twice[1]);
			EXPECT_EQ(model->FindItem({}), nullptr);
			// A rebuild makes the items anew, so a hover kept across it would point at an old one.
			// The pointers in twice are not used from here on either.
			model->Rebuild();
			EXPECT_EQ(model->GetHovered(), nullptr);
		}

		TEST_F(WorldMapModelTest, UsedDoorPairsJoinOnceAndAnUnusedPartnerDrawsNoLine)
		{
			// This notes both doors of the pair, whereas the next line marks pa_north alone and
			// leaves its partner unused. Both come before the model, since the door lists and
			// lines are made when it is built.
			Profile().RecordDoorUse("pa_east", "tw_west");
			Profile().doorsUsed.push_back("pa_north");
			const auto model = MakeModel();
			ASSERT_EQ(model->GetConnections().size(), 1u);
			const WorldMapModel::Connection& line = model->GetConnections()[0];
			// From pa_east (20, 10) to tw_west at (120, 8) + (0, 20).
			EXPECT_FLOAT_EQ(line.start.x, 20.0f);
			EXPECT_FLOAT_EQ(line.start.y, 10.0f);
			// tw_west is at (120, 28), so the difference is (100, 18): about 101.6 pixels long, at
			// about 0.178 radians.
			EXPECT_NEAR(line.length, std::sqrt(100.0f * 100.0f + 18.0f * 18.0f), 1e-3f);
			EXPECT_NEAR(line.angle, std::atan2(18.0f, 100.0f), 1e-5f);

			// pa_north is used, its partner is not: an icon, shown, and no line.
			const WorldMapModel::DoorItem* north = Door(model->GetUsedDoors(), "pa_north");
			ASSERT_NE(north, nullptr);
			EXPECT_FALSE(north->hidden);
			EXPECT_NE(Door(model->GetUsedDoors(), "tw_west"), nullptr);
			EXPECT_NE(Door(model->GetNewDoors(), "hd_south"), nullptr);
		}

		TEST_F(WorldMapModelTest, DoorIconsFollowTheDestinationDoneBeforeCave)
		{
			const auto model = MakeModel();
			// Looks the door up anew on each call, as a rebuild replaces the lists. The result is
			// used unchecked, so the name must be that of a new door.
			const auto icon = [&](const char* name) { return Door(model->GetNewDoors(), name)->icon; };
			const Texture* plainIcon = icon("pa_east");
			const Texture* caveIcon = icon("pa_cave");
			EXPECT_NE(plainIcon, caveIcon);

			// tg_cave is now both a cave and completed, and the completed icon has to win. The
			// flag belongs to the level behind the door, so pa_east keeps its icon.
			Profile().GetLevelData("tg_cave").completed = true;
			model->Rebuild();
			const Texture* doneIcon = icon("pa_cave");
			EXPECT_NE(doneIcon, caveIcon);
			EXPECT_NE(doneIcon, plainIcon);
			EXPECT_EQ(icon("pa_east"), plainIcon);
		}

		TEST_F(WorldMapModelTest, NewDoorsShowOnceTheirTileHalfATileUpIsRevealed)
		{
			// pa_east stands at (240, 60): its tile is (2, 0).
			struct Case
			{
				const char* what;
				// The level being played. With tg_twin the door's own level is not the played one
				// and has no stored mask yet, so the live flags do not count for it.
				const char* level;
				// 0x02 marks the tile as seen and 0x10 as revealed. A new door needs both, 0x12,
				// unless the fog is off, when seen is enough.
				uint8_t flags;
				bool disableFow;
				bool hidden;
			};
			const Case cases[] = {
				{"seen and revealed", "tg_plain", 0x12, false, false},
				{"seen only", "tg_plain", 0x02, false, true},
				{"revealed only", "tg_plain", 0x10, false, true},
				{"seen only, no fog", "tg_plain", 0x02, true, false},
				{"never entered", "tg_twin", 0x12, false, true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				Level().tileFlags.Fill(0);
				// A tile is 120 world units wide, so 240 / 120 is column 2, and in row 0 that is
				// cell 2.
				Level().tileFlags.GetCells()[2] = c.flags;
				// The last case leaves this false, so the checks after the loop run with the fog
				// on.
				playing_.minimapDisableFOW = c.disableFow;
				World().persistent->level = N(c.level);
				const auto model = MakeModel();
				EXPECT_EQ(Door(model->GetNewDoors(), "pa_east")->hidden, c.hidden);
			}

			// A door off the grid reads as revealed; one in a visited level reads
			// the stored mask.
			World().persistent->level = N("tg_plain");
			Level().tileFlags.Resize({0, 0});
			// What MakeModel returns lives until the end of the whole expression, so the door is
			// still there when hidden is read.
			EXPECT_FALSE(Door(MakeModel()->GetNewDoors(), "pa_east")->hidden);
			// With another level played, the fog of tg_plain comes from the mask in the profile
			// and no longer from the live tile flags.
			World().persistent->level = N("tg_hidden");
			ByteGrid& stored = Profile().GetLevelData("tg_plain").exploredMask;
			stored.Resize({20, 10});
			const auto model = MakeModel();
			EXPECT_TRUE(Door(model->GetNewDoors(), "pa_east")->hidden);
			stored.GetCells()[2] = 0x12;
			// The model was built before the mask changed, so the door stays hidden until this
			// call looks at the mask again.
			model->RefreshDoorFog();
			EXPECT_FALSE(Door(model->GetNewDoors(), "pa_east")->hidden);
		}

		TEST_F(WorldMapModelTest, AnUnknownEntityOrLevelWarnsAndGivesTheOrigin)
		{
			const auto model = MakeModel();
			const fpVector2 missing = model->GetWorldMapPosition(N("tg_plain"), N("nobody"));
			EXPECT_TRUE(
				log_.Contains("WorldMapModel: Could not find worldmap position for entity 'nobody' in level 'tg_plain'."));
			EXPECT_EQ(missing, (fpVector2{0.0f, 0.0f}));
			// tg_cave has no place on the map, so even asking for its centre fails.
			EXPECT_EQ(model->GetWorldMapPosition(N("tg_cave"), {}), (fpVector2{0.0f, 0.0f}));
			EXPECT_TRUE(log_.Contains("for entity '' in level 'tg_cave'."));
		}

		TEST_F(WorldMapModelTest, TheDirectionSearchWeighsDistanceByTheAngle)
		{
			// From the origin to the right: straight ahead costs 0.771 × its
			// distance, at dot 0.7 or less 1.2 × it, at dot 0.5 it is out.
			const float root = std::sqrt(1.0f - 0.49f);
			struct Case
			{
				const char* what;
				fpVector2 first;
				fpVector2 second;
				const char* expected;
			};
			// With the costs above, 150 ahead comes to 115.65 and 160 ahead to 123.36, on either
			// side of the 120 for the oblique point.
			const Case cases[] = {
				{"ahead 150 beats dot 0.7 at 100", {150.0f, 0.0f}, {70.0f, 70.0f * root / 0.7f}, "tp_a"},
				{"ahead 160 loses to dot 0.7 at 100", {160.0f, 0.0f}, {70.0f, 70.0f * root / 0.7f}, "tp_b"},
				{"dot 0.5 is no candidate", {500.0f, 866.0254f}, {500.0f, -866.0254f}, nullptr},
				{"behind is no candidate", {-10.0f, 0.0f}, {0.0f, 10.0f}, nullptr},
				{"equal cost keeps the earlier", {0.0f, 0.0f}, {0.0f, 0.0f}, "tp_a"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				const auto model = MakeModel();
				// The override of tp_from to the right names a teleporter that is not unlocked
				// here, so the costs alone decide.
				Profile().teleporters = {"tp_a", "tp_b"};
				std::vector<WorldMapModel::TeleporterItem>& items = model->GetTeleporters();
				// The teleporters of the level graph would compete with the two placed here.
				items.clear();
				items.push_back({N("tp_a"), N("tg_plain"), c.first, false, nullptr});
				items.push_back({N("tp_b"), N("tg_plain"), c.second, false, nullptr});
				// Two points at the origin stand for the equal case: both teleporters are moved to
				// 100 straight ahead.
				if (c.first == fpVector2{0.0f, 0.0f})
					items[0].position = items[1].position = {100.0f, 0.0f};
				const WorldMapModel::TeleporterItem* found =
					model->FindTeleporterInDirection({0.0f, 0.0f}, N("tp_from"), {1, 0});
				if (!c.expected)
					EXPECT_EQ(found, nullptr);
				else
				{
					ASSERT_NE(found, nullptr);
					// The string makes this a comparison of the text; two character pointers would
					// be compared by address.
					EXPECT_EQ(found, &items[c.expected == std::string("tp_a") ? 0 : 1]);
				}
			}
		}

		TEST_F(WorldMapModelTest, AnOverrideLeadsOnlyToAnUnlockedTeleporter)
		{
			const auto model = MakeModel();
			std::vector<WorldMapModel::TeleporterItem>& items = model->GetTeleporters();
			items.clear();
			items.push_back({N("tp_near"), N("tg_plain"), {50.0f, 0.0f}, false, nullptr});
			items.push_back({N("tp_locked"), N("tg_plain"), {400.0f, 0.0f}, false, nullptr});
			// This one is up and to the left, so a search to the right or down could reach it only
			// through an override.
			items.push_back({N("tp_far"), N("tg_plain"), {-400.0f, -400.0f}, false, nullptr});
			items.push_back({N("tp_from"), N("tg_plain"), {0.0f, 0.0f}, false, nullptr});
			Profile().teleporters = {"tp_near", "tp_far", "tp_from"};
			// To the right the override names a locked one: the geometry decides.
			EXPECT_EQ(model->FindTeleporterInDirection({0.0f, 0.0f}, N("tp_from"), {1, 0}), &items[0]);
			// Down the override wins, wherever its teleporter lies.
			EXPECT_EQ(model->FindTeleporterInDirection({0.0f, 0.0f}, N("tp_from"), {0, 1}), &items[2]);
			// The current one is never a candidate, nor is a locked one.
			EXPECT_EQ(model->FindTeleporterInDirection({-10.0f, 0.0f}, N("tp_near"), {1, 0}), &items[3]);
		}

		TEST_F(WorldMapModelTest, ThePlayerIsTheBoxCentreInAMappedLevel)
		{
			// The box spans y from -120 to 0, so its centre is 60 above the position: (1200, 540).
			Player({1200.0f, 600.0f}, {-30.0f, -120.0f, 60.0f, 120.0f});
			const auto model = MakeModel();
			model->UpdatePlayerPosition();
			EXPECT_TRUE(model->IsPlayerKnown());
			// (1200, 540) world units in the level at (12, 8).
			EXPECT_FLOAT_EQ(model->GetPlayerPosition().x, 12.0f + 40.0f);
			EXPECT_FLOAT_EQ(model->GetPlayerPosition().y, 8.0f + 18.0f);
		}

		TEST_F(WorldMapModelTest, InACaveThePlayerIsAtTheEntryDoorElseOnThePathOut)
		{
			playing_.isChallengeCave = true;
			World().persistent->level = N("tg_cave");
			Profile().RecordDoorUse("pa_cave", "cv_exit");
			// Names the door the player came in by, on the side of the mapped level, so the cave's
			// position can be taken from it directly.
			Profile().lastDoor = N("pa_cave");
			const auto model = MakeModel();
			model->UpdatePlayerPosition();
			EXPECT_TRUE(model->IsPlayerKnown());
			// The door pa_cave at (960, 600) of tg_plain.
			EXPECT_FLOAT_EQ(model->GetPlayerPosition().x, 12.0f + 32.0f);
			EXPECT_FLOAT_EQ(model->GetPlayerPosition().y, 8.0f + 20.0f);

			// Another cave computes afresh: tg_deep leads out into tg_twin at
			// tw_deep (600, 600), by the path since its entry door is not known.
			World().persistent->level = N("tg_deep");
			Profile().lastDoor = {};
			model->UpdatePlayerPosition();
			EXPECT_TRUE(model->IsPlayerKnown());
			EXPECT_FLOAT_EQ(model->GetPlayerPosition().x, 120.0f + 20.0f);
			EXPECT_FLOAT_EQ(model->GetPlayerPosition().y, 8.0f + 20.0f);

			// A level neither on the map nor a cave: not known.
			playing_.isChallengeCave = false;
			World().persistent->level = N("tg_saving");
			model->UpdatePlayerPosition();
			EXPECT_FALSE(model->IsPlayerKnown());
		}

		TEST_F(WorldMapModelTest, TheCurrentTeleporterCountsOnTheTeleporterMapInThePlayedLevel)
		{
			const auto model = MakeModel();
			model->SetCurrentTeleporter(N("tp_plain"));
			// Name and level match already, but the model is not yet in mode 1, the teleporter
			// map.
			EXPECT_FALSE(model->IsCurrentTeleporter(N("tp_plain"), N("tg_plain")));
			model->SetMode(1);
			EXPECT_TRUE(model->IsCurrentTeleporter(N("tp_plain"), N("tg_plain")));
			EXPECT_FALSE(model->IsCurrentTeleporter(N("tp_plain"), N("tg_twin")));
		}
	}
}
