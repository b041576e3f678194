#include "CaveStages.h"
#include "CaveWay.h"
#include "CharacterStages.h"
#include "LevelProbes.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/UserInterface/CircularBar.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/Menu.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Definitions/PriceListDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Game.h"
#include "Game/Hud/TalkBox.h"
#include "Game/Hud/TalkFrame.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/Ingame.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/CogSlotButton.h"
#include "Game/Menus/Screens/ToolsRowButton.h"
#include "Game/Menus/Screens/ToolsScreen.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/LightIndicatorUI.h"
#include "Game/UI/SellResourcesUI.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Level/LevelState.h"
#include "Game/World/Tileset.h"
#include "SaveStages.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <iostream>
#include <set>
#include <tuple>
#include <vector>

namespace vek::test
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		// The longest tunnel dug sideways to an ore, in tiles.
		constexpr int32_t MaxTunnel = 6;
		// Anywhere in a cell's middle, clear of its walls.
		constexpr float WithinACell = 50.0f;
		// About how far the player slides on after a run at full speed.
		constexpr float SlideAfterARun = 60.0f;

		float ColumnMiddle(int32_t x) { return float(x) * TileSize + TileSize / 2.0f; }

		// The pickaxe the player swings now, with every upgrade on it; null
		// outside a game.
		const WeaponDefinition* ThePickaxe()
		{
			const Ingame* game = PlayingGame();
			const PlayerComponent* player = game != nullptr ? game->GetGame()->GetWorld().levelState.GetPlayerComponent() : nullptr;
			return player != nullptr && player->attack != nullptr ? player->attack->FindWeapon(InternString("pickaxe"))
																  : nullptr;
		}

		// Whether the player's pickaxe, swung `swing` (one step left, right,
		// up or down) from the cell before the tile, breaks the tile once
		// that cell is open, as the game judges a hit: hard enough for the
		// tile, a single-hit tile only as such, and a fissured tile only
		// through an open side. Where that cell is still solid (deeper in a
		// tunnel), a fissured tile counts as unbreakable: which of its sides
		// will be open is not known yet. Main thread.
		bool PickaxeBreaks(const iVector2& tile, const iVector2& swing)
		{
			const Ingame* game = PlayingGame();
			const WeaponDefinition* pickaxe = ThePickaxe();
			if (game == nullptr || pickaxe == nullptr)
				return false;
			LevelState& level = game->GetGame()->GetWorld().levelState;
			LevelSimulator& tiles = game->GetGame()->GetSimulators().GetLevelSimulator();
			const TilesetTile* kind = tiles.FindTileKind(tile);
			if (kind == nullptr || !level.IsSolidTile(tile.x, tile.y))
				return false;
			const bool fromOpen = !level.IsSolidTile(tile.x - swing.x, tile.y - swing.y);
			TileDamageRequest request;
			request.damage = pickaxe->tileDamage;
			request.direction = fpVector2{float(swing.x), float(swing.y)};
			request.hitPosition = fpVector2{ColumnMiddle(tile.x), ColumnMiddle(tile.y)};
			// Without a source the game leaves the fissure's sides out.
			request.sourceId = fromOpen ? level.playerId : 0;
			return tiles.CanDamageTile(tile, request) && (fromOpen || kind->fissure == FissureDisabled);
		}

		// The tile's kind and what the pickaxe breaks, for a failure.
		std::string TileAndPickaxe(const iVector2& tile)
		{
			const Ingame* game = PlayingGame();
			const TilesetTile* kind = game != nullptr ? game->GetGame()->GetSimulators().GetLevelSimulator().FindTileKind(tile) : nullptr;
			const WeaponDefinition* pickaxe = ThePickaxe();
			std::string text = "tile " + std::to_string(tile.x) + ", " + std::to_string(tile.y);
			if (kind != nullptr)
				text.append(" is \"").append(kind->name.ToStdString()).append("\" of hardness ")
					.append(std::to_string(kind->hardness)).append(", fissure ").append(std::to_string(kind->fissure));
			else
				text.append(" is no tile");
			text.append("; the pickaxe breaks hardness ")
				.append(pickaxe != nullptr ? std::to_string(pickaxe->tileDamage.tileHardness) : std::string("?"));
			return text;
		}

		bool OnGround()
		{
			const Ingame* game = PlayingGame();
			if (game == nullptr)
				return false;
			const PlayerComponent* player = game->GetGame()->GetWorld().levelState.GetPlayerComponent();
			return player != nullptr && player->movement != nullptr && player->movement->onGround;
		}

		GameWorld* World()
		{
			const Ingame* game = PlayingGame();
			return game != nullptr ? &game->GetGame()->GetWorld() : nullptr;
		}

		const TalkBox* ShownTalkBox()
		{
			GameWorld* world = World();
			return world != nullptr ? dynamic_cast<const TalkBox*>(world->hud.talkUI.box.get()) : nullptr;
		}

		// The x of the entity's place in the level's part of the level graph.
		// Where the level graph puts the entity, or the door, of that name.
		std::optional<float> GraphX(const std::string& level, const std::string& entity)
		{
			if (const std::optional<fpVector2> at = FindGraphEntity(level, entity))
				return at->x;
			if (const std::optional<GraphDoor> door = FindGraphDoor(level, entity); door && !entity.empty())
				return door->at.x;
			return std::nullopt;
		}

		// "" when part of the item's box is lit.
		std::string ItemLit(const Screenshot& shot, const MenuItem* item, const std::string& what)
		{
			if (item == nullptr)
				return "no " + what;
			return LitShare(shot, CanvasToWindow(item->screenRect), 20, what);
		}

		// The HUD's lamp meter shows the fuel left in the dark: the share of
		// its ring that the fuel fills, at full brightness over the ring's
		// dimmed back (the ring covers about half of its box). Judged with the
		// HUD at full opacity.
		std::string LampMeterShown(const Screenshot& shot)
		{
			const Ingame* game = PlayingGame();
			const Persistent* state = game != nullptr ? game->GetPersistent().get() : nullptr;
			const LightIndicatorUI& lamp = World()->hud.GetStatusUI().GetLightIndicator();
			const CircularBar* bar = lamp.widget != nullptr ? lamp.widget->lightBar : nullptr;
			if (bar == nullptr || state == nullptr)
				return "no lamp meter";
			if (state->lamp > 0.0f && bar->value <= 0.0f)
				return "the lamp meter shows nothing of " + std::to_string(state->lamp) + " s of light";
			const WindowRect r = CanvasToWindow(bar->screenRect);
			int bright = 0;
			for (int y = r.top; y < r.bottom; ++y)
				for (int x = r.left; x < r.right; ++x)
					bright += shot.Brightness(x, y) >= 160 ? 1 : 0;
			if (float(bright) * 8.0f < float(r.Area()) * std::min(bar->value, 1.0f))
				return "the lamp meter, fed " + std::to_string(bar->value) + ", has " + std::to_string(bright) +
					" bright pixels of " + std::to_string(r.Area());
			return {};
		}

		bool HudShown()
		{
			GameWorld* world = World();
			return world != nullptr && world->hud.GetStatusUI().GetAlpha() >= 0.99f;
		}

		std::string MoneyLabelLit(const Screenshot& shot)
		{
			GameWorld* world = World();
			StatusUI& status = world->hud.GetStatusUI();
			const MenuItem* money = status.GetMenu() ? status.GetMenu()->FindChildPtr("money") : nullptr;
			return ItemLit(shot, money != nullptr ? money->FindChildPtr("label_money") : nullptr, "the money label");
		}
	}

	bool Talking()
	{
		const Ingame* game = PlayingGame();
		return game != nullptr && game->GetGame()->GetSimulators().GetConversationSimulator().IsConversationRunning();
	}

	std::string WhatHoldsThePlayer()
	{
		const Ingame* game = PlayingGame();
		if (game == nullptr)
			return "no game";
		const PlayerSimulator& player = game->GetGame()->GetSimulators().GetPlayerSimulator();
		GameWorld& world = game->GetGame()->GetWorld();
		const PlayerComponent* body = world.levelState.GetPlayerComponent();
		const std::string motion = body != nullptr && body->movement != nullptr
			? "move " + std::to_string(body->movement->moveInput.x) + (body->movement->onGround ? " on the ground, " : " in the air, ")
			: std::string();
		return motion + "input " + std::to_string(player.inputFlags) + ", " + std::string(Talking() ? "talking, " : "") + (player.IsInputBlocked() ? "input blocked, " : "") +
			(player.IsInterfaceBlocking() ? "the interface in the way, " : "") +
			(world.hud.talkUI.HasVisiblePanel() ? "the talk box shown, " : "") + "message " +
			std::to_string(player.messageState);
	}

	std::optional<int> Money()
	{
		const Ingame* game = PlayingGame();
		if (game == nullptr || !game->GetPersistent())
			return std::nullopt;
		return game->GetPersistent()->money;
	}

	std::optional<int> UpgradeTier(const std::string& upgrade)
	{
		const Ingame* game = PlayingGame();
		if (game == nullptr || !game->GetPersistent())
			return std::nullopt;
		return game->GetPersistent()->upgrades.GetTierByName(InternString(upgrade.c_str()));
	}

	std::optional<int> Carried(const std::string& resource)
	{
		const Ingame* game = PlayingGame();
		if (game == nullptr || !game->GetPersistent())
			return std::nullopt;
		int count = 0;
		for (const ResourceSlot& slot : game->GetPersistent()->resourceInventory.slots)
			count += slot.name.ToStdString() == resource ? slot.count : 0;
		return count;
	}

	namespace
	{
		std::optional<CaveMap> ReadCaveMap();
		std::optional<iVector2> StandingCell(const CaveMap& map);

		// Where the player stands to go through the door.
		CaveGoal HomeOf(const GraphDoor& door)
		{
			return AtTheCell(iVector2{int32_t(std::floor(door.at.x / TileSize)), int32_t(std::floor(door.at.y / TileSize))});
		}
	}

	std::optional<OreTarget> NearestOre()
	{
		const Ingame* game = PlayingGame();
		const std::optional<iVector2> under = TileUnderFeet();
		if (game == nullptr || !under)
			return std::nullopt;
		LevelState& level = game->GetGame()->GetWorld().levelState;
		const int32_t width = level.tileFlags.GetWidth();
		const int32_t height = level.tileFlags.GetHeight();
		const auto open = [&](const iVector2& t) {
			return t.x >= 0 && t.y >= 0 && t.x < width && t.y < height && !level.IsSolidTile(t.x, t.y);
		};
		// The floor the player walks along (a walk only goes sideways,
		// jumping out of holes one cell deep): the player's row, or the row
		// above while it stands in such a hole, as far each way as its cells
		// are open over solid ground or over a hole of one cell. Open cells
		// on other floors may join it through shafts and stairs dug before,
		// in this game or an earlier one; a stand there is not reached.
		const auto solid = [&](int32_t x, int32_t y) { return !open(iVector2{x, y}); };
		const auto walked = [&](int32_t x, int32_t y) {
			return open(iVector2{x, y}) && (solid(x, y + 1) || (open(iVector2{x, y + 1}) && solid(x, y + 2)));
		};
		iVector2 cell{under->x, under->y - 1};
		if (solid(cell.x - 1, cell.y) && solid(cell.x + 1, cell.y) && open(iVector2{cell.x, cell.y - 1}) &&
			(walked(cell.x - 1, cell.y - 1) || walked(cell.x + 1, cell.y - 1)))
			--cell.y;
		std::set<int32_t> floor{cell.x};
		for (const int32_t way : {1, -1})
			for (int32_t x = cell.x + way; walked(x, cell.y); x += way)
				floor.insert(x);
		// Where it stands now is a stand too, in a hole or not: ore in the
		// hole's side is dug from there.
		const auto standable = [&](const iVector2& stand) {
			return (stand.x == under->x && stand.y == under->y - 1) ||
				(stand.y == cell.y && floor.contains(stand.x) && level.IsSolidTile(stand.x, stand.y + 1));
		};
		const auto walkedBeside = [&](int32_t x, int32_t y) { return open(iVector2{x, y}) && solid(x, y + 1); };
		// A level tunnel from the stand to the ore: every tile between
		// broken by the pickaxe swung along it, the floor under the way
		// solid, so that the player digs along it and never falls.
		const auto tunnel = [&](const iVector2& stand, const iVector2& tile) {
			const int32_t way = tile.x > stand.x ? 1 : -1;
			for (int32_t x = stand.x; x != tile.x; x += way)
				if ((x != stand.x && !PickaxeBreaks(iVector2{x, tile.y}, iVector2{way, 0})) ||
					!level.IsSolidTile(x, tile.y + 1))
					return false;
			return true;
		};
		// Ore in a wall beside a floor first (digging it leaves no hole to
		// climb out of), the nearest tunnel's first; then the highest, then
		// the nearest.
		const auto rank = [&](const OreTarget& t) {
			return std::tuple(t.stand.y != t.tile.y, std::abs(t.tile.x - t.stand.x), t.tile.y, std::abs(t.stand.x - under->x));
		};
		std::vector<OreTarget> found;
		// Only ore the pickaxe breaks as it is swung from the stand: the
		// cave is made anew each game, and some of it lies in tiles the
		// player's pickaxe does not break yet.
		for (const auto& [tile, type] : level.tileTable)
		{
			if (type.empty() || !level.IsSolidTile(tile.x, tile.y))
				continue;
			for (const iVector2 stand : {iVector2{tile.x - 1, tile.y}, iVector2{tile.x + 1, tile.y},
					 iVector2{tile.x, tile.y - 1}})
			{
				// Ore right below is dug only where the hole it leaves has
				// solid ground and a floor beside to hop back up onto: a
				// deeper shaft has no way up but a climb from wall to wall.
				const bool below = stand.x == tile.x;
				if (below && (open(iVector2{tile.x, tile.y + 1}) ||
								 (!walkedBeside(stand.x - 1, stand.y) && !walkedBeside(stand.x + 1, stand.y))))
					continue;
				if (standable(stand) && PickaxeBreaks(tile, iVector2{tile.x - stand.x, tile.y - stand.y}))
					found.push_back(OreTarget{tile, stand, type.ToStdString()});
			}
			// Deeper in the wall, dug to along a tunnel: a player digs
			// sideways before it digs down.
			for (const int32_t way : {1, -1})
				for (int32_t length = 2; length <= MaxTunnel; ++length)
				{
					const OreTarget target{tile, iVector2{tile.x - way * length, tile.y}, type.ToStdString()};
					if (standable(target.stand) && tunnel(target.stand, tile) && PickaxeBreaks(tile, iVector2{way, 0}))
						found.push_back(target);
				}
		}
		std::stable_sort(found.begin(), found.end(), [&rank](const OreTarget& a, const OreTarget& b) { return rank(a) < rank(b); });
		// The cave keeps what every trip dug: ore whose digging would
		// leave no way back to the way in is left where it is (a stair down
		// looks for more). A way home by steps first, then one up a shaft;
		// where none is left already, the first ore.
		const std::optional<CaveMap> map = ReadCaveMap();
		const std::vector<GraphDoor> doors = level.currentLevel != nullptr ? GraphDoors(level.currentLevel->name.c_str())
																			: std::vector<GraphDoor>{};
		if (map && !doors.empty())
		{
			const CaveGoal home = HomeOf(doors.front());
			for (const bool climbs : {false, true})
				for (const OreTarget& target : found)
				{
					std::vector<iVector2> dug;
					for (int32_t x = target.stand.x; x != target.tile.x; x += target.tile.x > target.stand.x ? 1 : -1)
						if (x != target.stand.x)
							dug.push_back(iVector2{x, target.tile.y});
					dug.push_back(target.tile);
					if (WayLeftAfterDigging(*map, dug, target.tile, home, climbs))
						return target;
				}
			const std::optional<iVector2> at = StandingCell(*map);
			if (at && (home(*map, *at) || !PlanTheWay(*map, *at, home, {}).empty()))
				return std::nullopt;
		}
		return found.empty() ? std::nullopt : std::optional<OreTarget>(found.front());
	}

	ToolsScreen* ShownTools()
	{
		GameWorld* world = World();
		if (world == nullptr || !world->menus.IsOpen())
			return nullptr;
		auto* menus = dynamic_cast<GameMenusUI*>(world->menus.activeMenu.get());
		if (menus == nullptr || !menus->toolsScreen || menus->GetCurrentScreen() != menus->toolsScreen)
			return nullptr;
		return menus->toolsScreen.get();
	}

	std::string Offered()
	{
		Ingame* game = PlayingGame();
		LevelState* level = Level();
		if (game == nullptr || level == nullptr)
			return {};
		const EntityId target = game->GetGame()->GetSimulators().GetPlayerSimulator().interactTarget;
		const EditorComponent* editor = target != 0 ? level->entitySystem.GetComponent<EditorComponent>(target) : nullptr;
		return editor != nullptr ? editor->name : std::string();
	}

	bool UseNamed(ProgramDriver& d, const std::string& name, const std::function<bool()>& done, float from)
	{
		const std::optional<std::optional<float>> x = d.Probe<std::optional<float>>([name] {
			const Entity* entity = NamedEntity(name.c_str());
			return entity ? std::optional<float>(entity->position.x) : std::nullopt;
		});
		if (!x || !*x)
		{
			d.Fail("at the " + name, "no " + name + " in the level");
			return false;
		}
		if (!StepTo(d, **x + from, "at the " + name, 40.0f))
			return false;
		if (!d.Reach({"the " + name + " offered", [name] { return Offered() == name; }, nullptr}))
			return false;
		for (int press = 0; press < 20; ++press)
		{
			const std::optional<bool> over = d.Probe<bool>(done);
			if (!over)
				return false;
			if (*over)
				return true;
			if (!d.PressPad("interact") || !d.WaitUpdates(30))
				return false;
		}
		d.Fail("the " + name + " used", "pressed 20 times without effect");
		return false;
	}

	bool StepTo(ProgramDriver& d, float x, const std::string& stage, float within)
	{
		// The highest the player's middle got in a jump and the span it
		// walked, for the failure.
		float highest = 1e9f;
		float lowest = 1e9f;
		float farthest = -1e9f;
		// Where the last short tap started from; far off after a walk.
		constexpr float NoTap = -1e9f;
		float tappedFrom = NoTap;
		for (int leg = 0; leg < 40; ++leg)
		{
			// Looked at once the player stands still: a slide would carry it
			// on past where it was seen.
			std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
			for (int still = 0, wait = 0; still < 2 && wait < 40 && at && *at; ++wait)
			{
				if (!d.WaitUpdates(1))
					return false;
				const std::optional<std::optional<fpVector2>> now = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!now || !*now)
					break;
				still = std::fabs((*now)->x - (*at)->x) < 2.0f ? still + 1 : 0;
				at = now;
			}
			if (!at || !*at)
			{
				d.Fail(stage, "no player");
				return false;
			}
			if (std::fabs((*at)->x - x) < within)
				return true;
			const std::string way = (*at)->x > x ? "move_left" : "move_right";
			const bool left = way == "move_left";
			// Near, a short tap: at full speed the player slides on far
			// past the point after the button is let go.
			if (const float near = std::fabs((*at)->x - x); near < SlideAfterARun)
			{
				// A tap that did not move the player met the side of a hole
				// (or a step) just short of the point: hopped over instead,
				// the way held.
				if (std::fabs(tappedFrom - (*at)->x) < 0.5f)
				{
					if (!d.HoldPad(way, true) || !d.HoldPad("jump", true) || !d.WaitUpdates(16) ||
						!d.HoldPad("jump", false) || !d.WaitUpdates(8) || !d.HoldPad(way, false))
						return false;
					tappedFrom = NoTap;
					continue;
				}
				tappedFrom = (*at)->x;
				const auto hold = std::int64_t(std::clamp(near / 40.0f, 2.0f, 4.0f));
				if (!d.HoldPad(way, true) || !d.WaitUpdates(hold) || !d.HoldPad(way, false))
					return false;
				continue;
			}
			tappedFrom = NoTap;
			if (!d.HoldPad(way, true))
				return false;
			// Until the middle is there or past it; a wall in the way (the
			// side of a hole) is jumped over.
			float last = (*at)->x;
			int stuck = 0;
			bool there = false;
			for (int step = 0; step < 600 && !there; ++step)
			{
				if (!d.WaitUpdates(1))
					return false;
				const std::optional<std::optional<fpVector2>> now = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!now || !*now)
					break;
				const float nowX = (*now)->x;
				lowest = std::min(lowest, nowX);
				farthest = std::max(farthest, nowX);
				there = left ? nowX <= x + SlideAfterARun : nowX >= x - SlideAfterARun;
				stuck = std::fabs(nowX - last) < 0.5f ? stuck + 1 : 0;
				last = nowX;
				if (stuck > 10)
				{
					// Up first, off the wall, and held for the jump's full
					// height; then over the edge.
					if (!d.HoldPad(way, false) || !d.HoldPad("jump", true))
						return false;
					for (int rise = 0; rise < 24; ++rise)
					{
						if (rise == 8 && !d.HoldPad(way, true))
							return false;
						if (!d.WaitUpdates(1))
							return false;
						const std::optional<std::optional<fpVector2>> up = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
						if (up && *up)
							highest = std::min(highest, (*up)->y);
					}
					if (!d.HoldPad("jump", false))
						return false;
					// Still against it: the wall is dug through instead.
					const std::optional<std::optional<fpVector2>> after = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
					if (after && *after && std::fabs((*after)->x - last) < 0.5f && !d.PressPad("tool_pickaxe"))
						return false;
					stuck = 0;
				}
			}
			if (!d.HoldPad(way, false))
				return false;
			// Let the walk's speed run out before the next look.
			if (!d.WaitUpdates(20))
				return false;
		}
		const std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (at && *at && std::fabs((*at)->x - x) < within)
			return true;
		d.Fail(stage,
			"the player did not get to x " + std::to_string(x) +
				(at && *at ? " from " + std::to_string((*at)->x) + ", " + std::to_string((*at)->y) : std::string()) +
				", the highest jump to y " + std::to_string(highest) + ", between x " + std::to_string(lowest) + " and " +
				std::to_string(farthest) + "; " +
				d.Probe<std::string>(WhatHoldsThePlayer).value_or("ended"));
		return false;
	}

	namespace
	{
		// What the climb looks at each update.
		struct Climber
		{
			fpVector2 middle;
			float feet = 0.0f;
			bool onGround = false;
			// The way away from the wall the player presses against in the
			// air; 0 off any wall.
			int32_t wallSide = 0;
		};

		std::optional<Climber> ClimberNow()
		{
			const Ingame* game = PlayingGame();
			const PlayerComponent* player = game != nullptr ? game->GetGame()->GetWorld().levelState.GetPlayerComponent() : nullptr;
			const Entity* entity = player != nullptr ? player->owner : nullptr;
			if (entity == nullptr || player->movement == nullptr || player->playerMovement == nullptr)
				return std::nullopt;
			return Climber{entity->position + entity->bounds.Center(),
				entity->position.y + entity->bounds.y + entity->bounds.height, player->movement->onGround,
				player->playerMovement->wallSide};
		}

		// Up a shaft one cell wide, as a player climbs it: a jump against one
		// wall, then from wall to wall, the jump pressed anew after each one
		// (a press in the air waits a moment for the wall) and the way
		// turned as the player meets the next wall. Near the top, against
		// the wall across from the ledge, it lets go: a jump within the
		// wall's grace goes straight up, and the player comes down over
		// the ledge on the `exit` side.
		bool WallJumpUp(ProgramDriver& d, int32_t column, float ledge, int32_t exit, const std::string& stage)
		{
			// The walls beside the player's own cell: none where the shaft
			// starts over a chamber, which a jump straight up leaves first.
			const std::optional<std::pair<bool, bool>> walls = d.Probe<std::optional<std::pair<bool, bool>>>([column] {
				const std::optional<iVector2> under = TileUnderFeet();
				if (!under)
					return std::optional<std::pair<bool, bool>>();
				return std::optional<std::pair<bool, bool>>(std::pair<bool, bool>{
					SolidTile(iVector2{column - 1, under->y - 1}).value_or(true),
					SolidTile(iVector2{column + 1, under->y - 1}).value_or(true)});
			}).value_or(std::nullopt);
			const bool overAChamber = walls && !walls->first && !walls->second;
			int32_t toward = !walls || walls->second ? 1 : -1;
			const auto way = [](int32_t side) { return std::string(side > 0 ? "move_right" : "move_left"); };
			const auto release = [&] { return d.HoldPad(way(toward), false) && d.HoldPad("jump", false); };
			const auto jump = [&d] { return d.HoldPad("jump", false) && d.WaitUpdates(1) && d.HoldPad("jump", true); };
			const auto onTheLedge = [&d, ledge] {
				const std::optional<std::optional<Climber>> c = d.Probe<std::optional<Climber>>(ClimberNow);
				return c && *c && (*c)->onGround && (*c)->feet <= ledge + 2.0f;
			};
			if (overAChamber ? !jump() || !d.WaitUpdates(10) || !d.HoldPad(way(toward), true)
							 : !d.HoldPad(way(toward), true) || !jump())
				return false;
			float highest = 1e9f;
			int sincePress = 0;
			std::string met;
			for (int update = 0; update < 1200; ++update, ++sincePress)
			{
				const std::optional<std::optional<Climber>> now = d.Probe<std::optional<Climber>>(ClimberNow);
				if (!now || !*now)
				{
					release();
					d.Fail(stage, "no player");
					return false;
				}
				const Climber& c = **now;
				highest = std::min(highest, c.feet);
				// Risen past the ledge: over onto it while still rising. Not
				// from a jump off the ledge's own wall, whose push away from it
				// outlasts the rise; the wall across is met first and its jump
				// carries the player the ledge's way. The way is held until
				// the feet are down, on the ledge or back in the shaft.
				if (c.feet < ledge - 8.0f && (toward == exit || exit == 0))
				{
					if (!d.Reach({stage + ", down again", OnGround, nullptr}) || !release())
						return false;
					if (onTheLedge())
						return true;
					met += " (fell back)";
					if (!d.HoldPad(way(toward), true) || !jump())
						return false;
					sincePress = 0;
					continue;
				}
				if (exit != 0 && toward == -exit && c.wallSide == exit && !c.onGround && c.feet < ledge + 200.0f)
				{
					met += " " + std::to_string(int(c.feet)) + " (let go)";
					if (!d.HoldPad(way(toward), false) || !jump() || !d.WaitUpdates(8) || !d.HoldPad(way(exit), true))
						return false;
					toward = exit;
					sincePress = 0;
					// The rise and the fall onto the ledge take about 50 updates.
					for (int rise = 0; rise < 90; ++rise)
					{
						if (onTheLedge())
							return release();
						if (!d.WaitUpdates(1))
							return false;
					}
					continue;
				}
				// Against the wall ahead: the other one is next.
				if (c.wallSide == -toward && !c.onGround)
				{
					met += " " + std::to_string(int(c.feet));
					if (!d.HoldPad(way(toward), false) || !d.HoldPad(way(-toward), true))
						return false;
					toward = -toward;
				}
				if (sincePress >= 4 && (c.onGround || c.wallSide != 0 || sincePress >= 10))
				{
					if (!jump())
						return false;
					sincePress = 0;
				}
				else if (!d.WaitUpdates(1))
					return false;
			}
			release();
			d.Fail(stage, "the feet got no higher than y " + std::to_string(highest) + " below the ledge at " +
				std::to_string(ledge) + "; walls met with the feet at" + met + "; " +
				d.Probe<std::string>(WhatHoldsThePlayer).value_or("ended"));
			return false;
		}
	}

	namespace
	{
		std::optional<CaveMap> ReadCaveMap()
		{
			const Ingame* game = PlayingGame();
			if (game == nullptr)
				return std::nullopt;
			LevelState& level = game->GetGame()->GetWorld().levelState;
			CaveMap map{level.tileFlags.GetWidth(), level.tileFlags.GetHeight(), {}};
			map.tiles.assign(std::size_t(map.width * map.height), 0);
			for (int32_t y = 0; y < map.height; ++y)
				for (int32_t x = 0; x < map.width; ++x)
					if (level.IsSolidTile(x, y))
						map.tiles[std::size_t(y * map.width + x)] = 1;
			for (int32_t y = 0; y < map.height; ++y)
				for (int32_t x = 0; x < map.width; ++x)
				{
					std::uint8_t& tile = map.tiles[std::size_t(y * map.width + x)];
					for (const int32_t swing : {1, -1})
						if (tile != 0 && map.Open(x - swing, y) && PickaxeBreaks(iVector2{x, y}, iVector2{swing, 0}))
							tile |= swing > 0 ? 2 : 4;
				}
			return map;
		}

		// The cell the player stands in: the one under its middle, or, with
		// the middle over the edge of a hole, the one its body rests on.
		std::optional<iVector2> StandingCell(const CaveMap& map)
		{
			const std::optional<Climber> player = ClimberNow();
			if (!player)
				return std::nullopt;
			const float middle = player->middle.x;
			const float feet = player->feet;
			const int32_t row = int32_t(std::floor((feet - 1.0f) / TileSize));
			for (const float x : {middle, middle - 29.0f, middle + 29.0f})
				if (const int32_t column = int32_t(std::floor(x / TileSize)); map.Floor(column, row))
					return iVector2{column, row};
			return iVector2{int32_t(std::floor(middle / TileSize)), row};
		}

		// A jump from the cell the player stands in to the one `to` on
		// `side`: up first for `rise` updates (clear of the wall of a step),
		// then across, the way let go near the goal's middle; the jump held
		// for its full height. False after a failure.
		bool JumpAcross(ProgramDriver& d, const iVector2& to, int32_t side, int rise)
		{
			const std::string way = side > 0 ? "move_right" : "move_left";
			const float middle = ColumnMiddle(to.x);
			if (!d.HoldPad("jump", true))
				return false;
			bool across = false;
			bool over = false;
			for (int update = 0; update < 40 && (update < 24 || across); ++update)
			{
				if (update == rise && !over)
				{
					if (!d.HoldPad(way, true))
						return false;
					across = true;
				}
				const std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!at || !*at)
					return false;
				if (across && float(side) * (middle - (*at)->x) < 40.0f)
				{
					if (!d.HoldPad(way, false))
						return false;
					across = false;
					over = true;
				}
				if (!d.WaitUpdates(1))
					return false;
			}
			if ((across && !d.HoldPad(way, false)) || !d.HoldPad("jump", false))
				return false;
			for (int fall = 0; fall < 90; ++fall)
			{
				const std::optional<std::optional<Climber>> c = d.Probe<std::optional<Climber>>(ClimberNow);
				if (!c || !*c || !d.WaitUpdates(1))
					return false;
				if ((*c)->onGround)
					break;
			}
			return d.WaitUpdates(10);
		}

		// The leg taken, as a player makes that move. False after a failure;
		// where the player ends up is for the next look to see.
		bool Take(ProgramDriver& d, const Leg& leg, int attempt, const std::string& stage)
		{
			const std::string way = leg.side > 0 ? "move_right" : "move_left";
			switch (leg.move)
			{
			case Move::Walk:
				return StepTo(d, ColumnMiddle(leg.to.x), stage, 30.0f);
			case Move::Drop:
				return StepTo(d, ColumnMiddle(leg.to.x), stage + ", into the hole beside", 40.0f) &&
					d.Reach({stage + ", down in the hole", OnGround, nullptr});
			case Move::Hop:
			{
				// Under a low roof the jump clears the step only for a moment
				// at its top: pressed against the step's side from the start,
				// the player slides up it and over. Elsewhere up first from
				// the cell's middle, clear of the side, then across.
				const bool lowRoof = d.Probe<std::optional<bool>>([at = leg.from] {
										  return SolidTile(iVector2{at.x, at.y - 2});
									  }).value_or(std::nullopt).value_or(false);
				if ((attempt % 2 == 0) == lowRoof)
					return d.HoldPad(way, true) && d.WaitUpdates(12) && JumpAcross(d, leg.to, leg.side, 0);
				return StepTo(d, ColumnMiddle(leg.from.x), stage + ", at the foot of a step", 20.0f) &&
					JumpAcross(d, leg.to, leg.side, attempt < 2 ? 6 : 10);
			}
			case Move::Leap:
				return StepTo(d, ColumnMiddle(leg.from.x) + float(leg.side) * 20.0f, stage + ", before a hole", 15.0f) &&
					JumpAcross(d, leg.to, leg.side, 0);
			case Move::Climb:
				return StepTo(d, ColumnMiddle(leg.from.x), stage + ", at the foot of the shaft", 30.0f) &&
					WallJumpUp(d, leg.from.x, float(leg.to.y + 1) * TileSize, leg.side, stage + ", up the shaft");
			case Move::Dig:
			{
				const iVector2 tile = leg.to;
				const auto solid = [&d, tile] {
					return d.Probe<std::optional<bool>>([tile] { return SolidTile(tile); }).value_or(std::nullopt).value_or(true);
				};
				if (!StepTo(d, ColumnMiddle(leg.from.x), stage + ", before the wall", 30.0f) || !d.HoldPad(way, true))
					return false;
				bool dug = !solid();
				for (int swing = 0; swing < 40 && !dug; ++swing)
				{
					if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(15))
						return false;
					dug = !solid();
				}
				return d.HoldPad(way, false) && (!dug || StepTo(d, ColumnMiddle(tile.x), stage + ", through the wall", 30.0f));
			}
			}
			return false;
		}

		// Through the cave to a cell for which `goal` holds, leg by leg as
		// a player finds its way, looked at anew after each leg. False after
		// a failure naming the stage (where no way leads on: the tiles
		// around the player).
		bool GoThroughTheCave(
			ProgramDriver& d, const CaveGoal& goal, const std::string& what, const std::string& stage)
		{
			RefusedLegs refused;
			std::optional<iVector2> last;
			int attempt = 0;
			std::string taken;
			for (int look = 0; look < 80; ++look)
			{
				if (!d.Reach({stage + ", standing", OnGround, nullptr}) || !d.WaitUpdates(4))
					return false;
				const std::optional<std::optional<CaveMap>> map = d.Probe<std::optional<CaveMap>>(ReadCaveMap);
				if (!map || !*map)
				{
					d.Fail(stage, "no level");
					return false;
				}
				const std::optional<std::optional<iVector2>> cell =
					d.Probe<std::optional<iVector2>>([&m = **map] { return StandingCell(m); });
				if (!cell || !*cell)
				{
					d.Fail(stage, "no player");
					return false;
				}
				const iVector2 at = **cell;
				if (goal(**map, at))
				{
					if (!taken.empty())
						std::cout << stage << ":" << taken << "\n";
					return true;
				}
				std::vector<Leg> legs = PlanTheWay(**map, at, goal, refused);
				if (legs.empty())
				{
					d.Fail(stage, "no way leads from the cell " + std::to_string(at.x) + ", " + std::to_string(at.y) +
						" to " + what + (taken.empty() ? std::string() : " (after" + taken + ")") + "; " +
						TilesAround(**map, at));
					return false;
				}
				Leg leg = legs.front();
				// A walk along the floor goes on to where it ends.
				for (std::size_t next = 1; leg.move == Move::Walk && next < legs.size() &&
					 legs[next].move == Move::Walk && legs[next].side == leg.side;
					 ++next)
					leg.to = legs[next].to;
				// A leg tried three times from the same cell without getting
				// anywhere is left out of the next plans.
				attempt = last && last->x == at.x && last->y == at.y ? attempt + 1 : 0;
				last = at;
				if (attempt >= 3)
				{
					refused.insert({leg.from.x, leg.from.y, legs.front().to.x, legs.front().to.y, int(legs.front().move)});
					attempt = 0;
					continue;
				}
				taken.append(" ").append(MoveName(leg.move)).append(" to ").append(std::to_string(leg.to.x)).append(",")
					.append(std::to_string(leg.to.y));
				if (!Take(d, leg, attempt, stage))
				{
					std::cout << stage << ", the legs taken:" << taken << "; before the last, " << TilesAround(**map, at)
							  << "\n";
					return false;
				}
			}
			d.Fail(stage, "still not at " + what + " after 80 legs:" + taken);
			return false;
		}
	}

	bool ClimbTo(ProgramDriver& d, const fpVector2& goal, const std::string& stage)
	{
		const iVector2 cell{int32_t(std::floor(goal.x / TileSize)), int32_t(std::floor(goal.y / TileSize))};
		return GoThroughTheCave(d, AtTheCell(cell),
			"the cell " + std::to_string(cell.x) + ", " + std::to_string(cell.y), stage);
	}

	namespace
	{
		// Before a dig down: in a hole with no floor beside to step back up
		// onto, the wall beside dug out first, and the dig made from there,
		// as a player digs a stair rather than a shaft it cannot climb out
		// of. The stair goes down away from the way in (its first door), so
		// that the way back climbs it towards the door. False after a failure.
		bool StepAsideToDigDown(ProgramDriver& d, bool& noWayBack, bool steps)
		{
			struct Beside
			{
				iVector2 cell;
				// Open beside, with a floor: a step back up from the hole.
				bool stepBack = false;
				// Where the stair goes on: the side away from the door first,
				// of the walls the first pickaxe breaks; a side whose dig
				// down leaves a better way back up before one whose does not.
				std::vector<int32_t> sides;
				// How good the way back up is after a dig right here and
				// after the best side's: 2 by steps, 1 up a shaft, 0 none.
				int here = 0;
				int aside = 0;
			};
			const std::optional<std::optional<Beside>> beside = d.Probe<std::optional<Beside>>([]() -> std::optional<Beside> {
				const Ingame* game = PlayingGame();
				const std::optional<iVector2> under = TileUnderFeet();
				const LevelDefinition* current = game ? game->GetGame()->GetWorld().levelState.currentLevel : nullptr;
				const std::optional<CaveMap> map = ReadCaveMap();
				if (!under || current == nullptr || !map)
					return std::nullopt;
				const iVector2 cell{under->x, under->y - 1};
				const auto solid = [](int32_t x, int32_t y) { return SolidTile(iVector2{x, y}).value_or(true); };
				const std::vector<GraphDoor> doors = GraphDoors(current->name.c_str());
				if (doors.empty())
					return std::nullopt;
				const CaveGoal home = HomeOf(doors.front());
				const auto wayBack = [&home](const CaveMap& dug, const iVector2& from) {
					const iVector2 below{from.x, from.y + 1};
					return WayLeftAfterDigging(dug, {below}, below, home, false) ? 2
						: WayLeftAfterDigging(dug, {below}, below, home, true)  ? 1
																				 : 0;
				};
				Beside found{cell, false, {}, wayBack(*map, cell), 0};
				for (const int32_t side : {1, -1})
					found.stepBack = found.stepBack || (!solid(cell.x + side, cell.y) && solid(cell.x + side, cell.y + 1));
				const int32_t away = !doors.empty() && doors.front().at.x > ColumnMiddle(cell.x) ? -1 : 1;
				for (const int32_t side : {away, -away})
					if (solid(cell.x + side, cell.y + 1) && PickaxeBreaks(iVector2{cell.x + side, cell.y}, iVector2{side, 0}))
					{
						CaveMap dug = *map;
						dug.tiles[std::size_t(cell.y * dug.width + cell.x + side)] = 0;
						const int back = wayBack(dug, iVector2{cell.x + side, cell.y});
						found.sides.insert(back > found.aside ? found.sides.begin() : found.sides.end(), side);
						found.aside = std::max(found.aside, back);
					}
				return found;
			});
			if (!beside)
				return false;
			if (*beside && std::max((*beside)->here, (*beside)->aside) < (steps ? 2 : 1))
			{
				noWayBack = true;
				return false;
			}
			// Dug right here from beside a floor (a hole one cell deep), or
			// from a hole with no wall beside to dig, unless a step aside
			// leaves a better way back up; aside where that is better, or
			// as good from a hole with no floor beside.
			if (!*beside || (*beside)->sides.empty() || (*beside)->here > (*beside)->aside ||
				((*beside)->stepBack && (*beside)->here == (*beside)->aside))
				return true;
			const int32_t side = (*beside)->sides.front();
			const iVector2 wall{(*beside)->cell.x + side, (*beside)->cell.y};
			const std::string way = side > 0 ? "move_right" : "move_left";
			const auto solid = [&d, wall] {
				return d.Probe<std::optional<bool>>([wall] { return SolidTile(wall); }).value_or(std::nullopt).value_or(true);
			};
			if (!d.HoldPad(way, true))
				return false;
			bool dug = !solid();
			for (int swing = 0; swing < 40 && !dug; ++swing)
			{
				if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(15))
					return false;
				dug = !solid();
			}
			if (!d.HoldPad(way, false))
				return false;
			return !dug || StepTo(d, ColumnMiddle(wall.x), "the stair's next step", WithinACell);
		}
	}

	namespace
	{
		// Of the cells in reach, the nearest from which a dig down leaves a
		// way home by steps (up a walled shaft too with `climbs`). Main
		// thread.
		std::optional<iVector2> StairSpot(bool climbs)
		{
			const std::optional<CaveMap> map = ReadCaveMap();
			const LevelState* level = Level();
			const std::optional<iVector2> start = map ? StandingCell(*map) : std::nullopt;
			if (!start || level == nullptr || level->currentLevel == nullptr)
				return std::nullopt;
			const std::vector<GraphDoor> doors = GraphDoors(level->currentLevel->name.c_str());
			if (doors.empty())
				return std::nullopt;
			const CaveGoal home = HomeOf(doors.front());
			// The way's search sees every cell in reach, the nearest first.
			std::vector<iVector2> cells;
			PlanTheWay(*map, *start, [&cells](const CaveMap&, const iVector2& at) {
				cells.push_back(at);
				return false;
			}, {});
			for (const iVector2& cell : cells)
			{
				const iVector2 below{cell.x, cell.y + 1};
				if (PickaxeBreaks(below, iVector2{0, 1}) && WayLeftAfterDigging(*map, {below}, below, home, climbs))
					return cell;
			}
			return std::nullopt;
		}
	}

	void DigAStairDown(ProgramDriver& d)
	{
		// From the nearest cell in reach whose dig down leaves a way home,
		// as a player looks for firmer ground; true once it dug there.
		const auto elsewhere = [&d](bool climbs) {
			const std::optional<std::optional<iVector2>> spot =
				d.Probe<std::optional<iVector2>>([climbs] { return StairSpot(climbs); });
			if (!spot || !*spot)
				return false;
			const iVector2 at = **spot;
			std::cout << "a stair down from " << at.x << ", " << at.y << "\n";
			const std::string stage = "to firmer ground for a stair down";
			if (GoThroughTheCave(d, [at](const CaveMap&, const iVector2& c) { return c.x == at.x && c.y == at.y; },
					"the cell " + std::to_string(at.x) + ", " + std::to_string(at.y), stage) &&
				StepTo(d, ColumnMiddle(at.x), stage, WithinACell))
				DigDown(d);
			return true;
		};
		// A stair whose way back is all steps, here or elsewhere; only
		// where none is in reach one whose way back climbs a shaft.
		for (const bool steps : {true, false})
		{
			bool noWayBack = false;
			if (StepAsideToDigDown(d, noWayBack, steps))
				return DigDown(d);
			if (!noWayBack || d.Failed() || elsewhere(!steps) || d.Failed())
				return;
		}
		d.Fail("a stair down", "no dig down from a cell in reach leaves a way home; " +
			d.Probe<std::string>([] {
				const std::optional<CaveMap> map = ReadCaveMap();
				const std::optional<iVector2> at = map ? StandingCell(*map) : std::nullopt;
				return map && at ? TilesAround(*map, *at) : std::string();
			}).value_or(""));
	}

	void CollectOre(ProgramDriver& d)
	{
		const Stage standing{"standing in the cave", [] { return OnGround() && TileUnderFeet().has_value() && HudShown(); },
			LampMeterShown};
		if (!d.Reach(standing))
			return;
		std::optional<std::optional<OreTarget>> found = d.Probe<std::optional<OreTarget>>(NearestOre);
		// The cave is made anew each game: where no ore lies within reach of
		// the floor the player stands on, the player digs down, as a player
		// would, by a stair it can climb back up, and looks again from the
		// floor below.
		for (int floor = 0; floor < 6 && found && !*found; ++floor)
		{
			DigAStairDown(d);
			if (d.Failed() || !d.Reach(standing))
				return;
			const std::optional<iVector2> feet = d.Probe<std::optional<iVector2>>(TileUnderFeet).value_or(std::nullopt);
			std::cout << "no ore within reach: a stair dug down to "
					  << (feet ? std::to_string(feet->x) + ", " + std::to_string(feet->y - 1) : std::string("?")) << "\n";
			found = d.Probe<std::optional<OreTarget>>(NearestOre);
		}
		if (!found || !*found)
			return d.Fail("an ore within reach", "no ore lies beside or below a floor the player can reach");
		const OreTarget ore = **found;
		const std::string where = ore.resource + " at " + std::to_string(ore.tile.x) + ", " + std::to_string(ore.tile.y);
		const std::optional<std::optional<int>> before =
			d.Probe<std::optional<int>>([resource = ore.resource] { return Carried(resource); });
		if (!before || !*before)
			return d.Fail("an ore within reach", "no backpack");

		if (!GoThroughTheCave(d, [stand = ore.stand](const CaveMap&, const iVector2& at) { return at.x == stand.x && at.y == stand.y; },
				"the stand " + std::to_string(ore.stand.x) + ", " + std::to_string(ore.stand.y), "beside the " + where) ||
			!StepTo(d, ColumnMiddle(ore.stand.x), "beside the " + where, WithinACell))
			return;
		// Where it stands is where it digs from: a stand on another floor
		// would have the swings miss the tunnel and the ore.
		if (!d.Reach({"standing beside the " + where, OnGround, nullptr}))
			return;
		const std::optional<iVector2> feet = d.Probe<std::optional<iVector2>>(TileUnderFeet).value_or(std::nullopt);
		if (!feet || feet->y != ore.stand.y + 1)
			return d.Fail("standing beside the " + where,
				"the stand is " + std::to_string(ore.stand.x) + ", " + std::to_string(ore.stand.y) + ", the feet on " +
					(feet ? std::to_string(feet->x) + ", " + std::to_string(feet->y) : std::string("nothing")));
		const bool below = ore.stand.y != ore.tile.y;
		// Along a tunnel, each tile before the ore dug and stepped into.
		for (int32_t x = ore.stand.x + (ore.tile.x > ore.stand.x ? 1 : -1); !below && x != ore.tile.x;
			 x += ore.tile.x > ore.stand.x ? 1 : -1)
		{
			const iVector2 tile{x, ore.tile.y};
			const std::string way = ore.tile.x < ore.stand.x ? "move_left" : "move_right";
			const auto wall = [&d, tile] {
				return d.Probe<std::optional<bool>>([tile] { return SolidTile(tile); }).value_or(std::nullopt).value_or(true);
			};
			if (!d.HoldPad(way, true))
				return;
			bool open = !wall();
			for (int swing = 0; swing < 40 && !open; ++swing)
			{
				if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(15))
					return;
				open = !wall();
			}
			if (!d.HoldPad(way, false))
				return;
			if (!open)
				return d.Fail("the tunnel to the " + where,
					"still solid after 40 swings: " + d.Probe<std::string>([tile] { return TileAndPickaxe(tile); }).value_or("?") +
						"; " + d.Probe<std::string>(WhatHoldsThePlayer).value_or("ended"));
			if (!StepTo(d, ColumnMiddle(x), "along the tunnel to the " + where, WithinACell))
				return;
		}
		const auto solid = [&d, tile = ore.tile] {
			return d.Probe<std::optional<bool>>([tile] { return SolidTile(tile); }).value_or(std::nullopt).value_or(true);
		};
		// The ore's tile swung at, as a player digs: the way held, the
		// pickaxe pressed again after each swing.
		const std::string way = below ? "move_down" : ore.tile.x < ore.stand.x ? "move_left" : "move_right";
		if (!d.HoldPad(way, true))
			return;
		bool dug = !solid();
		for (int swing = 0; swing < 80 && !dug; ++swing)
		{
			if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(15))
				return;
			dug = !solid();
		}
		if (!d.HoldPad(way, false))
			return;
		if (!dug)
			return d.Fail("the " + where + " dug out",
				"still solid after 80 swings: " +
					d.Probe<std::string>([tile = ore.tile] { return TileAndPickaxe(tile); }).value_or("?") + "; " +
					d.Probe<std::string>(WhatHoldsThePlayer).value_or("ended"));
		// Beside, the player walks into the hole. Below, it falls into the
		// hole onto what dropped out of it, unless it stood so far to one
		// side that its body still rests on the floor beside: then it steps
		// over the hole's middle, within its own half width.
		std::cout << "the " << where << " dug from " << ore.stand.x << ", " << ore.stand.y << "\n";
		if (!StepTo(d, ColumnMiddle(ore.tile.x), "into the hole of the " + where, below ? 30.0f : WithinACell))
			return;
		d.Reach({"the " + where + " in the backpack",
			[resource = ore.resource, had = **before] { return Carried(resource).value_or(0) > had; }, nullptr});
	}

	void CollectOreForTheFirstUpgrade(ProgramDriver& d)
	{
		const std::optional<int> goal = d.Probe<int>([] {
			int wanted = 0;
			if (const QuestDefinition* quest =
					DefinitionTable<QuestDefinition>::Instance().Find(InternString("quest_main")))
				for (const QuestDefinition::Objective& objective : quest->objectives)
					if (objective.type == QuestDefinition::Objective::ObjectiveType::MinMoney)
						wanted = std::max(wanted, objective.count);
			if (const UpgradeDefinition* pickaxe = FindUpgradeDefinition(InternString("pickaxe")))
			{
				const int owned = UpgradeTier("pickaxe").value_or(0);
				if (owned >= 0 && std::size_t(owned) < pickaxe->tiers.size())
					wanted = std::max(wanted, pickaxe->tiers[std::size_t(owned)].moneyCost);
			}
			return wanted;
		});
		if (goal)
			CollectOreWorth(d, *goal);
	}

	void CollectOreWorth(ProgramDriver& d, int goal)
	{
		const auto worth = [&d] {
			return d.Probe<int>([] {
				const Ingame* game = PlayingGame();
				return game != nullptr && game->GetPersistent()
					? game->GetPersistent()->resourceInventory.GetTotalValue() + game->GetPersistent()->money
					: 0;
			});
		};
		const int before = worth().value_or(0);
		// Each ore is worth something; a backpack of six stacks holds more
		// than the goal long before this many.
		int dug = 0;
		for (; dug < 24 && worth().value_or(0) < goal; ++dug)
		{
			CollectOre(d);
			if (d.Failed() || testing::Test::HasFatalFailure())
				return;
		}
		const int after = worth().value_or(0);
		if (after < goal)
			return d.Fail("ore worth " + std::to_string(goal), "the backpack holds " + std::to_string(after));
		std::cout << "ore worth " << goal << ": money and backpack " << before << ", " << dug << " ore dug, then " << after
				  << std::endl;
	}

	namespace
	{
		// The level's creature that drops something; null when there is none
		// (any more).
		const Entity* Crawler()
		{
			GameWorld* world = World();
			if (world == nullptr)
				return nullptr;
			const ComponentListHandle drops = world->levelState.entitySystem.GetAll<DropComponent>();
			for (const ComponentList::Entry& entry : *drops)
				if (const Entity* owner = entry.Get<DropComponent>().owner)
					return owner;
			return nullptr;
		}

		std::optional<fpVector2> CrawlerMiddle()
		{
			const Entity* crawler = Crawler();
			return crawler != nullptr ? std::optional<fpVector2>(crawler->position + crawler->bounds.Center())
									  : std::nullopt;
		}

		// Its health; -1 without a crawler or health.
		float CrawlerHealth()
		{
			const Entity* crawler = Crawler();
			const HealthComponent* health = crawler != nullptr ? crawler->GetComponentIfPresent<HealthComponent>() : nullptr;
			return health != nullptr ? health->health : -1.0f;
		}

		// The orbs that fly to the player: pickups without a resource.
		int OrbsLeft()
		{
			GameWorld* world = World();
			if (world == nullptr)
				return 0;
			int orbs = 0;
			const ComponentListHandle pickups = world->levelState.entitySystem.GetAll<PickupComponent>();
			for (const ComponentList::Entry& entry : *pickups)
				orbs += entry.Get<PickupComponent>().HasRefill() ? 1 : 0;
			return orbs;
		}

		// The yellow-green of a killed crawler's ichor, which nothing else in
		// the cave shows.
		const HueBand Ichor{80.0f, 22.0f, 0.5f, 0.35f};

		// The window rectangle of the world around a crawler's feet, wide
		// and high enough for its burst's drops.
		std::optional<WindowRect> AroundTheCrawler(const fpVector2& feet)
		{
			return WorldToWindow({feet.x - 200.0f, feet.y - 260.0f, 400.0f, 300.0f});
		}

		// Where a killed crawler's burst plays, once it is drawn.
		std::optional<fpVector2> CrawlerBurst()
		{
			GameWorld* world = World();
			if (world == nullptr || world->levelState.particles == nullptr)
				return std::nullopt;
			for (const auto& slot : world->levelState.particles->GetSlots())
				if (slot.live && slot.effect && slot.definition &&
					slot.definition->name == InternString("crawler_burst"))
					return slot.effect->GetPosition();
			return std::nullopt;
		}

		int Experience()
		{
			const Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent()
				? game->GetPersistent()->experience + game->GetPersistent()->pendingExperience
				: 0;
		}
	}

	namespace
	{
		// What the fight looks at before each move: where the crawler is
		// from the player, which way it walks, the player's facing and the
		// health of both.
		struct Fight
		{
			bool crawler = false;
			float dx = 0.0f;
			float dy = 0.0f;
			// -1 left, 1 right, 0 standing.
			int32_t walking = 0;
			int32_t facing = 0;
			float health = 0.0f;
			float crawlerHealth = -1.0f;
		};

		std::optional<Fight> FightNow()
		{
			GameWorld* world = World();
			const PlayerComponent* player = world != nullptr ? world->levelState.GetPlayerComponent() : nullptr;
			const Entity* body = player != nullptr ? player->owner : nullptr;
			if (body == nullptr || player->health == nullptr)
				return std::nullopt;
			Fight fight;
			fight.facing = body->direction.x < 0.0f ? -1 : 1;
			fight.health = player->health->health;
			if (const Entity* crawler = Crawler())
			{
				const fpVector2 from = body->position + body->bounds.Center();
				const fpVector2 to = crawler->position + crawler->bounds.Center();
				fight.crawler = true;
				fight.dx = to.x - from.x;
				fight.dy = to.y - from.y;
				const MovementComponent* walk = crawler->GetComponentIfPresent<MovementComponent>();
				fight.walking = walk != nullptr ? walk->moveInput.x : 0;
				fight.crawlerHealth = CrawlerHealth();
			}
			return fight;
		}

		// The crawler's touch hurts while the two bodies overlap: their
		// middles closer than the half widths, 30 and 40. The pickaxe's
		// forward box spans 20 to 130 past the player's middle and strikes
		// the crawler's body out to 170; the player swings from between,
		// with room for the crawler's step during the swing.
		constexpr float ClearOfTheTouch = 100.0f;
		constexpr float WithinTheSwing = 150.0f;
		// A swing's wind-up, blow and cooldown, in updates.
		constexpr int SwingUpdates = 36;
	}

	void KillTheCrawler(ProgramDriver& d)
	{
		const std::optional<int> experience = d.Probe<int>(Experience);
		const std::optional<std::optional<fpVector2>> found = d.Probe<std::optional<fpVector2>>(CrawlerMiddle);
		if (!experience || !found)
			return;
		if (!*found)
			return d.Fail("the crawler", "no creature in the level drops anything");
		// What the last few looks saw, for a failure to tell: the crawler
		// from the player, its health and the player's.
		std::deque<std::string> trail;
		bool gone = false;
		// The ichor's pixels around the crawler as the player came up to it;
		// -1 before.
		int ichorBefore = -1;
		const auto way = [](float dx) { return std::string(dx < 0.0f ? "move_left" : "move_right"); };
		// A careful player's fight: out of the crawler's reach but within the
		// pickaxe's, facing it, one swing at a time, and a step back whenever
		// it comes too close.
		for (int look = 0; look < 300 && !gone; ++look)
		{
			const std::optional<std::optional<Fight>> now = d.Probe<std::optional<Fight>>(FightNow);
			if (!now || !*now)
				return;
			const Fight& f = **now;
			if (!f.crawler)
			{
				gone = true;
				break;
			}
			trail.push_back(std::to_string(int(f.dx)) + "," + std::to_string(int(f.dy)) + " health " +
				std::to_string(int(f.crawlerHealth)) + " (the player's " + std::to_string(int(f.health)) + ")");
			if (trail.size() > 6)
				trail.pop_front();
			const float gap = std::fabs(f.dx);
			const std::string toward = way(f.dx);
			const std::string away = way(-f.dx);
			if (gap < ClearOfTheTouch && std::fabs(f.dy) < 120.0f)
			{
				// Too close: a step back; against a wall behind, where no
				// step gets clear, the swing comes at once.
				const std::optional<std::optional<fpVector2>> before = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!d.HoldPad(away, true) || !d.WaitUpdates(8) || !d.HoldPad(away, false))
					return;
				const std::optional<std::optional<fpVector2>> after = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				const bool cornered = before && *before && after && *after && std::fabs((*after)->x - (*before)->x) < 4.0f;
				if (!cornered)
					continue;
			}
			else if (gap > WithinTheSwing || std::fabs(f.dy) >= 120.0f)
			{
				// Walking towards the player on its floor, it comes into
				// reach by itself.
				if (std::fabs(f.dy) < 120.0f && gap < 400.0f && f.walking != 0 && (f.walking < 0) == (f.dx > 0.0f))
				{
					if (!d.WaitUpdates(3))
						return;
					continue;
				}
				// A few steps towards it, with a jump when the steps did not
				// move the player (a ledge's lip in the way).
				const std::optional<std::optional<fpVector2>> before = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!d.HoldPad(toward, true) || !d.WaitUpdates(gap > 300.0f ? 20 : 4))
					return;
				const std::optional<std::optional<fpVector2>> moved = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (before && *before && moved && *moved && std::fabs((*moved)->x - (*before)->x) < 2.0f &&
					!d.PressPad("jump"))
					return;
				if (!d.HoldPad(toward, false))
					return;
				continue;
			}
			if (ichorBefore < 0)
			{
				WindowRect around;
				if (!d.Reach({"the crawler within reach",
						[&around] {
							const Entity* crawler = Crawler();
							const std::optional<WindowRect> at =
								crawler != nullptr ? AroundTheCrawler(crawler->position) : std::nullopt;
							if (at)
								around = *at;
							return at.has_value();
						},
						[&ichorBefore, &around](const Screenshot& shot) {
							ichorBefore = PixelsInBand(shot, around, Ichor);
							return std::string();
						}}))
					return;
			}
			// Facing it (a tap turns the player), the swing; then its
			// cooldown waited out, watching for the crawler coming close.
			if ((f.facing < 0) != (f.dx < 0.0f) && !d.PressPad(toward))
				return;
			if (!d.PressPad("tool_pickaxe"))
				return;
			for (int waited = 0; waited < SwingUpdates; waited += 2)
			{
				if (!d.WaitUpdates(2))
					return;
				const std::optional<std::optional<Fight>> during = d.Probe<std::optional<Fight>>(FightNow);
				if (!during || !*during)
					return;
				// The blow is struck within the first updates; after it, a
				// crawler closing in is stepped away from at once.
				if (!(*during)->crawler || (waited >= 12 && std::fabs((*during)->dx) < ClearOfTheTouch))
					break;
			}
		}
		if (!gone)
		{
			std::string seen;
			for (const std::string& line : trail)
				seen += (seen.empty() ? "" : "; ") + line;
			return d.Fail("the crawler dead", "still there after 300 looks (the crawler from the player, x,y and its health: " + seen + ")");
		}
		// Its end is drawn: on a frame after its removal its burst of ichor
		// flies where it stood.
		WindowRect around;
		d.Reach({"the crawler's burst drawn",
			[&around] {
				const std::optional<fpVector2> burst = CrawlerBurst();
				const std::optional<WindowRect> at = burst ? AroundTheCrawler(*burst) : std::nullopt;
				if (at)
					around = *at;
				return at.has_value() && Crawler() == nullptr;
			},
			[&ichorBefore, &around](const Screenshot& shot) {
				const int ichor = PixelsInBand(shot, around, Ichor);
				if (ichor < std::max(ichorBefore, 0) + 25)
					return "the burst shows " + std::to_string(ichor) + " ichor pixels where the crawler died, " +
						std::to_string(ichorBefore) + " were there before";
				return std::string();
			}});
		if (d.Failed())
			return;
		// The orbs fly to the player and are taken at its touch, while it
		// walks a step to and fro.
		bool taken = false;
		for (int step = 0; step < 40 && !taken; ++step)
		{
			const std::string way = step % 2 == 0 ? "move_left" : "move_right";
			if (!d.HoldPad(way, true) || !d.WaitUpdates(10) || !d.HoldPad(way, false))
				return;
			taken = d.Probe<int>(OrbsLeft).value_or(1) == 0;
		}
		if (!taken)
			return d.Fail("the crawler's orbs taken", std::to_string(d.Probe<int>(OrbsLeft).value_or(-1)) + " orbs left");
		d.Reach({"experience for the crawler", [had = *experience] { return Experience() > had; }, nullptr});
	}

	namespace
	{
		// The index of the answer of that text key among the talk box's
		// answers, and of the selected one; -1 for none.
		std::pair<int, int> AnswerAndSelected(const std::string& answer)
		{
			const TalkBox* box = ShownTalkBox();
			std::pair<int, int> at{-1, -1};
			if (box == nullptr)
				return at;
			const std::vector<std::shared_ptr<Button>>& buttons = box->GetChoiceButtons();
			for (std::size_t i = 0; i < buttons.size(); ++i)
			{
				const auto* text = dynamic_cast<const Label*>(buttons[i]->FindChildPtr("label_text"));
				if (text != nullptr && text->textKey == answer)
					at.first = int(i);
				if (buttons[i]->selected)
					at.second = int(i);
			}
			return at;
		}

		// The talk's answers fully shown and taking the keys; the one of that
		// text key (the first for "") selected with the menu key and taken.
		bool TakeTheAnswer(ProgramDriver& d, const std::string& who, const std::string& answer)
		{
			const Stage answers{"the " + who + "'s answers",
				[answer] {
					const TalkBox* box = ShownTalkBox();
					return Talking() && box != nullptr && box->GetChoiceFrame() && box->GetChoiceFrame()->IsFullyShown() &&
						box->GetChoiceDelay() <= 0.0f && !box->GetChoiceButtons().empty() &&
						(answer.empty() || AnswerAndSelected(answer).first >= 0);
				},
				[answer](const Screenshot& shot) {
					const TalkBox& box = *ShownTalkBox();
					const int index = answer.empty() ? 0 : AnswerAndSelected(answer).first;
					const std::string lit =
						ItemLit(shot, box.GetChoiceButtons()[std::size_t(index)].get(), "the answer " + answer);
					if (lit.empty())
						return lit;
					const WindowRect r = CanvasToWindow(box.GetChoiceButtons()[std::size_t(index)]->screenRect);
					const std::optional<fpVector2> at = PlayerMiddle();
					return lit + " at " + std::to_string(r.left) + ", " + std::to_string(r.top) + " (the player at " +
						(at ? std::to_string(at->x) : std::string("?")) + ")";
				}};
			if (!d.Reach(answers))
				return false;
			if (!answer.empty())
				for (int press = 0;; ++press)
				{
					const std::optional<std::pair<int, int>> at = d.Probe<std::pair<int, int>>([answer] {
						return AnswerAndSelected(answer);
					});
					if (!at)
						return false;
					if (at->first == at->second)
						break;
					if (press >= 6)
					{
						d.Fail("the answer " + answer, "never selected");
						return false;
					}
					if (!d.Press("menu_down"))
						return false;
				}
			return d.Press("menu_accept");
		}
	}

	bool TalkAndTakeTheFirstAnswer(ProgramDriver& d, const std::string& hub, const std::string& entity)
	{
		return TalkAndTakeTheAnswer(d, hub, entity, "");
	}

	bool TalkAndTakeTheAnswer(
		ProgramDriver& d, const std::string& hub, const std::string& entity, const std::string& answer)
	{
		const std::optional<float> x = GraphX(hub, entity);
		if (!x)
		{
			d.Fail("at the " + entity, "no " + entity + " in the level graph's " + hub);
			return false;
		}
		if (!StepTo(d, *x, "at the " + entity, 60.0f))
			return false;
		// A talk just ended leaves the speaker busy for a moment: the button
		// is pressed again, as a player would.
		for (int press = 0; press < 20; ++press)
		{
			const std::optional<bool> talking = d.Probe<bool>(Talking);
			if (!talking || *talking || !d.PressPad("interact") || !d.WaitUpdates(30))
				break;
		}
		return TakeTheAnswer(d, entity, answer);
	}

	void SellAtTheVendor(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<int> before = d.Probe<std::optional<int>>(Money).value_or(std::nullopt);
		const std::optional<int> worth = d.Probe<int>([] {
			const Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent() ? game->GetPersistent()->resourceInventory.GetTotalValue()
															: 0;
		});
		if (!before || !worth || *worth <= 0)
			return d.Fail("something to sell", "the backpack holds nothing of worth");
		if (!TalkAndTakeTheFirstAnswer(d, hub, "vendor"))
			return;
		// Seen once every stack has popped in and none is sold yet: the
		// screen's first frames still fade its window in over empty slots.
		const Stage selling{"the sell screen",
			[] {
				GameWorld* world = World();
				const auto& sell = world != nullptr ? world->hud.sellResourcesUI : nullptr;
				if (!sell || (sell->GetState() != SellResourcesUI::Lineup && sell->GetState() != SellResourcesUI::Tally))
					return false;
				std::int32_t shown = 0;
				for (const auto& stack : sell->GetStacks())
					shown += stack->count;
				return shown > 0 && sell->GetRemaining() == shown && sell->GetMoney() == 0;
			},
			[](const Screenshot& shot) {
				const SellResourcesUI& sell = *World()->hud.sellResourcesUI;
				const std::string panel = ItemLit(shot, sell.FindChildPtr("panel_window"), "the sell panel");
				return panel.empty() ? ItemLit(shot, sell.FindChildPtr("panel_resources"), "the sold resources") : panel;
			}};
		if (!d.Reach(selling))
			return;
		d.Reach({"paid for " + std::to_string(*worth),
			[target = *before + *worth] {
				GameWorld* world = World();
				const auto& sell = world != nullptr ? world->hud.sellResourcesUI : nullptr;
				return Money().value_or(0) >= target && !Talking() && sell &&
					sell->GetState() == SellResourcesUI::Closed;
			},
			[](const Screenshot& shot) { return MoneyLabelLit(shot); }});
	}

	void BuyTheNextPickaxe(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<int> tier = d.Probe<std::optional<int>>([] { return UpgradeTier("pickaxe"); }).value_or(std::nullopt);
		const std::optional<int> before = d.Probe<std::optional<int>>(Money).value_or(std::nullopt);
		const std::optional<int> cost = d.Probe<int>([] {
			const UpgradeDefinition* pickaxe = FindUpgradeDefinition(InternString("pickaxe"));
			const int owned = UpgradeTier("pickaxe").value_or(0);
			return pickaxe != nullptr && owned >= 0 && std::size_t(owned) < pickaxe->tiers.size()
				? pickaxe->tiers[std::size_t(owned)].moneyCost
				: -1;
		});
		if (!tier || !before || !cost || *cost < 0)
			return d.Fail("a pickaxe to buy", "no next tier of the pickaxe");
		if (*before < *cost)
			return d.Fail("a pickaxe to buy", std::to_string(*before) + " money for a price of " + std::to_string(*cost));
		if (!TalkAndTakeTheFirstAnswer(d, hub, "workbench"))
			return;
		const Stage tools{"the workbench's upgrades", [] { return ShownTools() != nullptr; },
			[](const Screenshot& shot) { return MiddleLit(shot, "the upgrades"); }};
		if (!d.Reach(tools))
			return;
		// Down the rows to the pickaxe's, as a player picks it.
		for (int row = 0; row < 12; ++row)
		{
			const std::optional<bool> onPickaxe = d.Probe<bool>([] {
				const ToolsScreen* screen = ShownTools();
				if (screen == nullptr || screen->rowIndex < 0 || std::size_t(screen->rowIndex) >= screen->rows.size())
					return false;
				const ToolsRowButton& selected = *screen->rows[std::size_t(screen->rowIndex)];
				return selected.definition != nullptr && selected.definition->name == InternString("pickaxe");
			});
			if (!onPickaxe || *onPickaxe || !d.Press("menu_down"))
				break;
		}
		if (!d.Press("menu_accept"))
			return;
		if (!d.Reach({"the pickaxe's tier " + std::to_string(*tier + 1),
				[want = *tier + 1, money = *before - *cost] {
					return UpgradeTier("pickaxe").value_or(0) == want && Money().value_or(-1) == money;
				},
				nullptr}))
			return;
		if (!d.Press("menu_cancel"))
			return;
		d.Reach({"back in play in " + hub, [hub] { return PlayingIn(hub) && ShownTools() == nullptr && !Talking(); },
			[](const Screenshot& shot) { return MoneyLabelLit(shot); }});
	}

	namespace
	{
		std::optional<int> OwnedCogs()
		{
			const Ingame* game = PlayingGame();
			if (game == nullptr || !game->GetPersistent())
				return std::nullopt;
			return game->GetPersistent()->cogs;
		}

		// "" when the HUD's label of that panel ("money", "cogs") shows the
		// number and some of it is lit.
		std::string HudShows(const Screenshot& shot, const char* panel, int number)
		{
			GameWorld* world = World();
			StatusUI& status = world->hud.GetStatusUI();
			const MenuItem* part = status.GetMenu() ? status.GetMenu()->FindChildPtr(panel) : nullptr;
			const auto* label =
				dynamic_cast<const Label*>(part != nullptr ? part->FindChildPtr("label_" + std::string(panel)) : nullptr);
			if (label == nullptr)
				return std::string("no ") + panel + " label on the HUD";
			if (label->GetDisplayText().find(std::to_string(number)) == std::string::npos)
				return std::string("the HUD's ") + panel + " reads \"" + label->GetDisplayText() + "\", not " +
					std::to_string(number);
			return ItemLit(shot, label, std::string("the HUD's ") + panel);
		}
	}

	std::optional<int> NextPrice(const std::string& priceList)
	{
		const Ingame* game = PlayingGame();
		const mapped_const_string_ref name = InternString(priceList.c_str());
		const PriceListDefinition* list = DefinitionTable<PriceListDefinition>::Instance().Find(name);
		if (game == nullptr || !game->GetPersistent() || list == nullptr)
			return std::nullopt;
		const std::optional<int32_t> price = list->GetNextPrice(game->GetPersistent()->GetPriceListPurchases(name));
		return price ? std::optional<int>(*price) : std::nullopt;
	}

	std::optional<int> SpareCogPrice() { return NextPrice("spare_cog"); }

	bool BuyFromTheVendor(ProgramDriver& d, const std::string& hub, const std::string& ware,
		const std::string& priceList, const std::string& what)
	{
		const std::optional<int> money = d.Probe<std::optional<int>>(Money).value_or(std::nullopt);
		const std::optional<int> price =
			d.Probe<std::optional<int>>([priceList] { return NextPrice(priceList); }).value_or(std::nullopt);
		const auto bought = [priceList] {
			const Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent()
				? game->GetPersistent()->GetPriceListPurchases(InternString(priceList.c_str()))
				: -1;
		};
		const std::optional<int> before = d.Probe<int>(bought);
		if (!money || !price || !before)
		{
			d.Fail(what + " to buy", "no game or no next price in " + priceList);
			return false;
		}
		if (*money < *price)
		{
			d.Fail(what + " to buy", std::to_string(*money) + " money for a price of " + std::to_string(*price));
			return false;
		}
		if (!TalkAndTakeTheAnswer(d, hub, "vendor", "vendor_option_buy") ||
			!TakeTheAnswer(d, "vendor's wares", ware))
			return false;
		const int paid = *money - *price;
		if (!d.Reach({what + " bought for " + std::to_string(*price),
				[paid, bought, after = *before + 1] {
					return Money().value_or(-1) == paid && bought() == after && !Talking();
				},
				[paid](const Screenshot& shot) { return HudShows(shot, "money", paid); }}))
			return false;
		std::cout << what << " bought for " << *price << ": money " << *money << " to " << paid << "\n";
		return true;
	}

	void BuyASpareCog(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<int> cogs = d.Probe<std::optional<int>>(OwnedCogs).value_or(std::nullopt);
		if (!cogs)
			return d.Fail("a spare cog to buy", "no game");
		if (!BuyFromTheVendor(d, hub, "vendor_option_cog", "spare_cog", "a spare cog"))
			return;
		const std::optional<int> now = d.Probe<std::optional<int>>(OwnedCogs).value_or(std::nullopt);
		if (!now || *now != *cogs + 1)
			d.Fail("a spare cog bought", "cogs " + std::to_string(*cogs) + " to " + (now ? std::to_string(*now) : "?"));
	}

	void SlotTheTownPortal(ProgramDriver& d, const std::string& hub)
	{
		const char* const upgrade = "backpack";
		const char* const cog = "backpack.town_portal";
		const std::optional<int> tier = d.Probe<std::optional<int>>([cog] { return UpgradeTier(cog); }).value_or(std::nullopt);
		const std::optional<int> free = d.Probe<int>([] {
			const Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent()
				? game->GetPersistent()->cogs - game->GetPersistent()->upgrades.cogsInUse
				: -1;
		});
		if (!tier || *tier != 0 || !free || *free < 1)
			return d.Fail("a town portal to slot", "the cog slotted already, or no free cog");
		if (!TalkAndTakeTheAnswer(d, hub, "workbench", "workbench_option_cogs"))
			return;
		const auto cogsShown = [] {
			const ToolsScreen* tools = ShownTools();
			return tools != nullptr && tools->tab == 1 && tools->atWorkbench;
		};
		// The story may show the cogs' tutorial card over them, a moment
		// after they open.
		if (!d.Reach({"the workbench's cogs open", cogsShown, nullptr}) || !d.WaitUpdates(30))
			return;
		const bool card = d.Probe<bool>([] { return AskedInTheGame() != nullptr; }).value_or(false);
		if (card && !AnswerThePopup(d, "the cogs' tutorial card"))
			return;
		std::cout << "the workbench's cogs " << (card ? "under the cogs' tutorial card" : "without a tutorial") << ", "
				  << *free << " free cogs\n";
		if (!d.Reach({"the workbench's cogs", [cogsShown] { return cogsShown() && AskedInTheGame() == nullptr; },
				[](const Screenshot& shot) { return MiddleLit(shot, "the cogs"); }}))
			return;
		// Down the rows to the backpack's, then right along its slots to the
		// town portal's, as a player picks it.
		const auto onRow = [upgrade] {
			const ToolsScreen* screen = ShownTools();
			if (screen == nullptr || screen->rowIndex < 0 || std::size_t(screen->rowIndex) >= screen->rows.size())
				return false;
			const ToolsRowButton& selected = *screen->rows[std::size_t(screen->rowIndex)];
			return selected.definition != nullptr && selected.definition->name == InternString(upgrade);
		};
		const auto onSlot = [cog] {
			const ToolsScreen* screen = ShownTools();
			const CogSlotButton* slot = screen != nullptr ? screen->GetSelectedCogSlot() : nullptr;
			return slot != nullptr && slot->cog != nullptr && slot->cog->name == InternString(cog);
		};
		for (int move = 0; move < 24; ++move)
		{
			const std::optional<std::pair<bool, bool>> at =
				d.Probe<std::pair<bool, bool>>([&onRow, &onSlot] { return std::pair<bool, bool>{onRow(), onSlot()}; });
			if (!at)
				return;
			if (at->second)
				break;
			if (!d.Press(at->first ? "menu_right" : "menu_down"))
				return;
		}
		const Stage selected{"the town portal's slot selected",
			[onSlot] {
				const ToolsScreen* screen = ShownTools();
				const CogSlotButton* slot = screen != nullptr ? screen->GetSelectedCogSlot() : nullptr;
				return onSlot() && !slot->filled && !slot->locked && !slot->frozen;
			},
			[](const Screenshot& shot) { return ItemLit(shot, ShownTools()->GetSelectedCogSlot(), "the town portal's slot"); }};
		if (!d.Reach(selected) || !d.Press("menu_accept"))
			return;
		if (!d.Reach({"the town portal slotted",
				[cog, onSlot] {
					const ToolsScreen* screen = ShownTools();
					return onSlot() && screen->GetSelectedCogSlot()->filled && UpgradeTier(cog).value_or(0) == 1;
				},
				nullptr}) ||
			!d.Press("menu_cancel"))
			return;
		d.Reach({"back in play in " + hub, [hub] { return PlayingIn(hub) && ShownTools() == nullptr && !Talking(); },
			[left = *free - 1](const Screenshot& shot) { return HudShows(shot, "cogs", left); }});
	}
}
