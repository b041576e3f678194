#include "Stages.h"
#include "CaveStages.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/System/Core/System.h"
#include "Common/System/Core/SystemStates.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Menu.h"
#include "Desktop/System/DesktopLoopHost.h"
#include "Desktop/Graphics/ImageFileHelper.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/UI/HealthBarUI.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Level/LevelState.h"
#include "Menus/FrontEndScreens.h"
#include "Menus/Logos.h"
#include "Menus/MainMenu.h"
#include "Menus/ProfileMenu.h"
#include "Support/FrontEndStates.h"
#include "VekPaths.h"
#ifdef VEK_END_TO_END_COUNTS_ALLOCATIONS
#include "Physics/CountingAllocator.h"
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace vek::test
{
	namespace
	{
		namespace fs = std::filesystem;

		template<class Notice>
		bool NoticeShows()
		{
			const auto* notice = dynamic_cast<Notice*>(System::GetActiveScreen());
			return notice != nullptr && notice->sprite && System::GetTransition().phase == SystemTransition::Idle;
		}
	}

	std::string ReadText(const fs::path& file)
	{
		std::ifstream in(file, std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}

	Outset ReadNewGameOutset()
	{
		Outset outset;
		const fs::path sources = fs::path(VEK_BUNDLE_DIR);
		const std::string outsets = ReadText(sources / "Sources" / "Definitions" / "outsets.xml");
		std::smatch match;
		if (std::regex_search(outsets, match,
				std::regex(
					R"(<Outset Name="new_game">[\s\S]*?<Level>(\w+)</Level>[\s\S]*?<Entrance>(\w+)</Entrance>)")))
		{
			outset.level = match[1];
			outset.entrance = match[2];
		}
		const std::string patchset = ReadText(sources / "Patchsets" / (outset.level + ".le"));
		if (std::regex_search(patchset, match,
				std::regex("<Name>" + outset.entrance + R"(</Name>[^\n]*?<Position>(\S+) (\S+)</Position>)")))
			outset.at = {std::stof(match[1]), std::stof(match[2])};
		const std::string tileset = ReadText(sources / "Tiles" / (outset.level + ".xml"));
		const std::regex file(R"delim(File="([^"]+\.png)")delim");
		for (auto it = std::sregex_iterator(tileset.begin(), tileset.end(), file); it != std::sregex_iterator();
			 ++it)
			outset.tilePictures.push_back("Tiles/" + (*it)[1].str());
		return outset;
	}

	Hsv ToHsv(float r, float g, float b)
	{
		const float high = std::max({r, g, b});
		const float low = std::min({r, g, b});
		Hsv hsv;
		hsv.value = high;
		if (high <= 0.0f || high == low)
			return hsv;
		hsv.saturation = (high - low) / high;
		const float span = high - low;
		if (high == r)
			hsv.hue = 60.0f * std::fmod((g - b) / span + 6.0f, 6.0f);
		else if (high == g)
			hsv.hue = 60.0f * ((b - r) / span + 2.0f);
		else
			hsv.hue = 60.0f * ((r - g) / span + 4.0f);
		return hsv;
	}

	namespace
	{
		// The opaque pixels of a picture as the build drew it, red, green and
		// blue each; none when it cannot be read.
		std::vector<std::array<unsigned char, 3>> OpaquePixels(const fs::path& picture)
		{
			const std::string bytes = ReadText(picture);
			SharedByteArray pixels;
			ImageInfo info;
			if (!DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), picture.string(),
					pixels, info) ||
				info.channels < 3)
				return {};
			std::vector<std::array<unsigned char, 3>> opaque;
			const std::int64_t total = std::int64_t(info.bufferWidth) * info.bufferHeight;
			for (std::int64_t i = 0; i < total; ++i)
			{
				const unsigned char* p = pixels.get() + i * info.channels;
				if (info.channels < 4 || p[3] >= 128)
					opaque.push_back({p[0], p[1], p[2]});
			}
			return opaque;
		}
	}

	// The average colour of a tile's picture (its opaque pixels), as the
	// build drew it.
	std::optional<Hsv> TileColour(const fs::path& picture)
	{
		const std::vector<std::array<unsigned char, 3>> pixels = OpaquePixels(picture);
		if (pixels.empty())
			return std::nullopt;
		double sum[3] = {0.0, 0.0, 0.0};
		for (const auto& p : pixels)
			for (int c = 0; c < 3; ++c)
				sum[c] += p[std::size_t(c)];
		const double count = double(pixels.size());
		return ToHsv(float(sum[0] / count / 255.0), float(sum[1] / count / 255.0), float(sum[2] / count / 255.0));
	}

	std::vector<Hsv> PictureColours(const fs::path& picture)
	{
		const std::vector<std::array<unsigned char, 3>> pixels = OpaquePixels(picture);
		const std::set<std::array<unsigned char, 3>> seen(pixels.begin(), pixels.end());
		std::vector<Hsv> colours;
		for (const auto& c : seen)
			colours.push_back(ToHsv(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f));
		return colours;
	}

	// The share of the window in one of the tiles' hues: lit, of about the
	// tile's hue and saturation (light and Mesa's rounding change its
	// brightness, not its hue).
	double TileHueShare(const Screenshot& shot, const std::vector<Hsv>& tiles)
	{
		if (shot.Empty())
			return 0.0;
		std::int64_t matching = 0;
		for (int y = 0; y < shot.height; y += 2)
		{
			for (int x = 0; x < shot.width; x += 2)
			{
				const auto c = shot.At(x, y);
				const Hsv pixel = ToHsv(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
				if (pixel.value < 0.12f)
					continue;
				for (const Hsv& tile : tiles)
				{
					if (tile.saturation < 0.05f)
						continue;
					const float hue = std::fabs(pixel.hue - tile.hue);
					if (std::min(hue, 360.0f - hue) <= 6.0f &&
						std::fabs(pixel.saturation - tile.saturation) <= 0.08f)
					{
						++matching;
						break;
					}
				}
			}
		}
		return double(matching) / (double((shot.width + 1) / 2) * double((shot.height + 1) / 2));
	}

	std::string LitShare(const Screenshot& shot, const WindowRect& r, int divisor, const std::string& what)
	{
		if (r.Area() <= 0)
			return what + " has no area";
		const int lit = shot.LitPixels(r.left, r.top, r.right, r.bottom);
		if (lit * divisor <= r.Area())
			return what + ": " + std::to_string(lit) + " of " + std::to_string(r.Area()) + " pixels lit";
		return {};
	}

	// Some of the window's middle is lit.
	std::string MiddleLit(const Screenshot& shot, const std::string& what)
	{
		const int w = shot.width;
		const int h = shot.height;
		return shot.LitPixels(w / 2 - w / 8, h / 2 - h / 8, w / 2 + w / 8, h / 2 + h / 8) > 0
			? std::string()
			: "nothing of " + what + " in the window's middle";
	}

	namespace
	{
		// The player's entity in the level played; null outside one.
		const Entity* PlayerEntity()
		{
			const Ingame* game = PlayingGame();
			if (game == nullptr)
				return nullptr;
			LevelState& level = game->GetGame()->GetWorld().levelState;
			return level.entitySystem.GetComponent<Entity>(level.playerId);
		}
	}

	// The player's middle, in world units.
	std::optional<fpVector2> PlayerMiddle()
	{
		const Entity* player = PlayerEntity();
		if (player == nullptr)
			return std::nullopt;
		return player->position + player->bounds.Center();
	}

	namespace
	{
		// How long the menus show, from the movie behind them, before the
		// new game is chosen.
		constexpr std::int64_t MenuLookFrames = 3 * ProgramDriver::WaveRate;
	}

	// The start-up screens a new player passes, each left with the accept
	// key, up to the main menu.
	bool ThroughTheStartUpScreens(ProgramDriver& driver)
	{
		const Stage logos{"the logos",
			[] {
				const auto* screen = dynamic_cast<Logos*>(System::GetActiveScreen());
				return screen != nullptr && screen->loaded && screen->currentLogo &&
					System::GetTransition().phase == SystemTransition::Idle;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the logo"); }};
		if (!driver.Reach(logos) || !driver.Press("menu_accept"))
			return false;
		const Stage notices[] = {
			{"the controller hint", [] { return NoticeShows<GamepadInfo>(); }, nullptr},
			{"the health warning", [] { return NoticeShows<EpilepsyInfo>(); }, nullptr},
			{"the cutscene", [] { return CutsceneShows(); },
				[](const Screenshot& shot) {
					const int w = shot.width;
					const int h = shot.height;
					return shot.LitPixels(0, h / 4, w, h * 3 / 4) > w * h / 4 ? std::string()
																			  : "the movie's picture is dark";
				}},
		};
		for (const Stage& notice : notices)
		{
			if (!driver.Reach(notice) || !driver.Press("menu_accept"))
				return false;
		}
		return true;
	}

	const Stage MainMenuStage{"the main menu", [] { return ShownMainMenu() != nullptr; },
		[](const Screenshot& shot) {
			const MainMenu& main = *ShownMainMenu();
			if (main.buttons.empty())
				return std::string("no buttons");
			if (main.GetSelectedIndex() != 0 || main.buttons[0]->textKey != "main_menu_start")
				return std::string("the start button is not the one selected");
			// Each button is drawn where the layout put it.
			for (const std::shared_ptr<Button>& button : main.buttons)
			{
				const std::string wrong =
					LitShare(shot, CanvasToWindow(button->screenRect), 4, "button " + button->textKey);
				if (!wrong.empty())
					return wrong;
			}
			return std::string();
		}};

	// The log's lines of a level, for the run's report.
	std::vector<std::string> LogLines(const fs::path& log, const std::string& level)
	{
		std::vector<std::string> lines;
		std::ifstream in(log);
		for (std::string line; std::getline(in, line);)
		{
			if (line.find(level) != std::string::npos)
				lines.push_back(line);
		}
		return lines;
	}

	// The measuring script's figures only: every other level of the level
	// graph loaded in turn through the debug level change, each timed from
	// the request to its first update in play.
	namespace
	{
		// A level's first updates after its load, left out of its frame; then
		// ten seconds of updates measured.
		constexpr std::int64_t FrameWarmUpdates = 120;
		constexpr std::int64_t FrameMeasuredUpdates = 600;

		// The heap allocations of the calling thread so far; -1 in a build
		// without the counting allocator.
		std::int64_t MainThreadAllocations()
		{
#ifdef VEK_END_TO_END_COUNTS_ALLOCATIONS
			return bench::ThreadAllocationCount();
#else
			return -1;
#endif
		}
	}

	// The main thread's frame in the level the game plays now, once it has
	// run a while: over a stretch of updates, the CPU per update and per drawn
	// frame, the drawn frames a second and the heap allocations per drawn
	// frame, noted as "frame <level>" with those figures.
	static void MeasureFrame(ProgramDriver& driver, const std::string& level)
	{
		struct Reading
		{
			LoopTimes times;
			std::int64_t allocations = -1;
			std::chrono::steady_clock::time_point at;
		};
		const auto read = [] {
			Reading reading{GetLoopTimes(), MainThreadAllocations(), std::chrono::steady_clock::now()};
			return reading;
		};
		if (!driver.WaitUpdates(FrameWarmUpdates))
			return;
		const std::optional<Reading> before = driver.Probe<Reading>(read);
		if (!before || !driver.WaitUpdates(FrameMeasuredUpdates))
			return;
		const std::optional<Reading> after = driver.Probe<Reading>(read);
		if (!after)
			return;
		const double updates = double(after->times.updates - before->times.updates);
		const double drawn = double(after->times.drawnFrames - before->times.drawnFrames);
		const double seconds = std::chrono::duration<double>(after->at - before->at).count();
		if (updates <= 0.0 || drawn <= 0.0 || seconds <= 0.0)
			return;
		// Without the counting allocator (the sanitizer builds) the count is
		// unknown: -1.
		const double allocations = before->allocations < 0
			? -1.0
			: double(after->allocations - before->allocations) / drawn;
		std::ostringstream line;
		line << "frame " << level << "\t" << (after->times.updateSeconds - before->times.updateSeconds) / updates
			 << "\t" << (after->times.drawSeconds - before->times.drawSeconds) / drawn << "\t" << drawn / seconds
			 << "\t" << allocations;
		driver.Note(line.str());
	}

	void LoadEveryLevel(ProgramDriver& driver, const std::string& hub)
	{
		MeasureFrame(driver, hub);
		const std::string graph = ReadText(fs::path(VEK_BUNDLE_DIR) / "Sources" / "Levelgraph" / "levelgraph.txt");
		const std::regex line(R"((?:^|\n)level (\w+) )");
		for (auto it = std::sregex_iterator(graph.begin(), graph.end(), line); it != std::sregex_iterator(); ++it)
		{
			const std::string name = (*it)[1];
			if (name == hub)
				continue;
			driver.Probe<bool>([name] {
				GameEvents::ChangeLevelRequestParameters parameters;
				parameters.level = InternString(name.c_str());
				parameters.reason = std::int32_t(LevelEntryReason::Debug);
				GameEvents::ChangeLevelRequestEvent.Fire(parameters);
				return true;
			});
			driver.Mark("load " + name);
			if (!driver.Reach({"level " + name, [name] { return PlayingIn(name); }, nullptr}))
				return;
			MeasureFrame(driver, name);
		}
	}

	// From the hub's entrance to the door that leads into the cave below,
	// steering by where the probes find the player, and through it.
	std::vector<GraphDoor> GraphDoors(const std::string& level)
	{
		std::vector<GraphDoor> doors;
		const std::string graph = ReadText(fs::path(VEK_BUNDLE_DIR) / "Sources" / "Levelgraph" / "levelgraph.txt");
		std::istringstream lines(graph);
		bool inLevel = false;
		for (std::string line; std::getline(lines, line);)
		{
			std::istringstream words(line);
			std::string kind;
			words >> kind;
			if (kind == "level")
			{
				std::string name;
				words >> name;
				inLevel = name == level;
			}
			else if (kind == "door" && inLevel)
			{
				GraphDoor found;
				words >> found.name >> found.toLevel >> found.toDoor >> found.at.x >> found.at.y;
				if (words)
					doors.push_back(found);
			}
		}
		return doors;
	}

	std::optional<GraphDoor> FindGraphDoor(const std::string& level, const std::string& door)
	{
		for (const GraphDoor& found : GraphDoors(level))
		{
			if (door.empty() || found.name == door)
				return found;
		}
		return std::nullopt;
	}

	std::optional<fpVector2> FindGraphEntity(const std::string& level, const std::string& kind)
	{
		const std::string graph = ReadText(fs::path(VEK_BUNDLE_DIR) / "Sources" / "Levelgraph" / "levelgraph.txt");
		std::istringstream lines(graph);
		bool inLevel = false;
		for (std::string line; std::getline(lines, line);)
		{
			std::istringstream words(line);
			std::string word;
			words >> word;
			if (word == "level")
			{
				words >> word;
				inLevel = word == level;
			}
			else if (word == "entity" && inLevel)
			{
				fpVector2 at;
				words >> word >> at.x >> at.y;
				if (words && word == kind)
					return at;
			}
		}
		return std::nullopt;
	}

	bool WalkTo(ProgramDriver& d, float x, float within, const std::string& what)
	{
		const std::optional<std::optional<fpVector2>> start = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (!start || !*start)
		{
			d.Fail(what, "no player to walk");
			return false;
		}
		if (std::fabs((*start)->x - x) < within)
			return true;
		const bool right = (*start)->x < x;
		const std::string way = right ? "move_right" : "move_left";
		if (!d.HoldPad(way, true))
			return false;
		const bool there = d.Reach({what,
			[x, within, right] {
				const std::optional<fpVector2> at = PlayerMiddle();
				return at && (right ? at->x > x - within : at->x < x + within);
			},
			nullptr});
		return d.HoldPad(way, false) && there;
	}

	bool ThroughTheDoor(ProgramDriver& d, const std::string& level, const std::string& door)
	{
		const std::optional<GraphDoor> graph = FindGraphDoor(level, door);
		if (!graph)
		{
			d.Fail("the door " + door, "the level graph has no door " + door + " in " + level);
			return false;
		}
		const std::string at = "at the door " + door + " of " + level;
		// A run slides on past where the direction was let go, under load
		// far enough to stand at the next door: settled where the player
		// stands still, and pressed only once the door offered is this one.
		if (!WalkTo(d, graph->at.x, 40.0f, at) || !StepTo(d, graph->at.x, at, 40.0f))
			return false;
		const Stage offered{"the door " + door + " offered",
			[x = graph->at.x] {
				Ingame* game = PlayingGame();
				if (game == nullptr)
					return false;
				const EntityId target = game->GetGame()->GetSimulators().GetPlayerSimulator().interactTarget;
				const Entity* entity =
					target != 0 ? game->GetGame()->GetWorld().levelState.entitySystem.GetComponent<Entity>(target) : nullptr;
				return entity != nullptr && std::fabs(entity->position.x - x) < 60.0f;
			},
			nullptr};
		if (!d.Reach(offered))
			return false;
		// A door opens only after a while in the level: press again until it
		// does, as a player would, and no more once it has: a press more
		// could land in the next level, at its door back.
		const auto taken = [level] {
			const Ingame* game = PlayingGame();
			return game == nullptr || !PlayingIn(level) ||
				game->GetGame()->GetSimulators().GetPlayerSimulator().IsInputBlocked();
		};
		bool opened = d.Probe<bool>(taken).value_or(true);
		for (int press = 0; press < 20 && !opened; ++press)
		{
			if (!d.PressPad("interact"))
				break;
			for (int update = 0; update < 30 && !opened; ++update)
				opened = !d.WaitUpdates(1) || d.Probe<bool>(taken).value_or(true);
		}
		const std::string to = graph->toLevel;
		return d.Reach({"through the door " + door + " into " + to, [to] { return PlayingIn(to); }, nullptr});
	}

	void IntoTheCave(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<GraphDoor> door = FindGraphDoor(hub, "");
		if (!door)
			return d.Fail("the way into the cave", "no door out of " + hub);
		ThroughTheDoor(d, hub, door->name);
	}

	// The tile the player stands on: the one under the middle of the feet.
	std::optional<iVector2> TileUnderFeet()
	{
		const Entity* player = PlayerEntity();
		if (player == nullptr)
			return std::nullopt;
		constexpr float TileSize = 120.0f;
		const float x = player->position.x + player->bounds.Center().x;
		const float feet = player->position.y + player->bounds.y + player->bounds.height;
		return iVector2{std::int32_t(std::floor(x / TileSize)), std::int32_t(std::floor((feet + 1.0f) / TileSize))};
	}

	std::optional<bool> SolidTile(const iVector2& tile)
	{
		const Ingame* game = PlayingGame();
		if (game == nullptr)
			return std::nullopt;
		return game->GetGame()->GetWorld().levelState.IsSolidTile(tile.x, tile.y);
	}

	std::shared_ptr<const void> FailOnThePlayersDeath(ProgramDriver& d)
	{
		// The main thread's own: the player's entity and its hits counted
		// so far, and the last few hits told.
		struct Seen
		{
			EntityId player = 0;
			std::int32_t hits = 0;
			std::deque<std::string> told;
		};
		auto seen = std::make_shared<Seen>();
		return d.FailWhen("the player alive", [seen]() -> std::string {
			const Ingame* game = PlayingGame();
			if (game == nullptr)
				return {};
			LevelState& level = game->GetGame()->GetWorld().levelState;
			const PlayerComponent* player = level.GetPlayerComponent();
			const Entity* body = level.entitySystem.GetComponent<Entity>(level.playerId);
			if (player == nullptr || player->health == nullptr || body == nullptr)
				return {};
			const HealthComponent& health = *player->health;
			const fpVector2 middle = body->position + body->bounds.Center();
			const std::string place = std::to_string(std::lround(middle.x)) + ", " +
				std::to_string(std::lround(middle.y)) + " in " +
				(level.currentLevel != nullptr ? level.currentLevel->name.c_str() : "no level");
			// Each level makes the player anew.
			if (seen->player != level.playerId)
			{
				seen->player = level.playerId;
				seen->hits = health.hitCount;
			}
			if (health.hitCount != seen->hits)
			{
				seen->hits = health.hitCount;
				const Entity* by =
					health.lastAttacker != 0 ? level.entitySystem.GetComponent<Entity>(health.lastAttacker) : nullptr;
				const std::string what = by != nullptr && by->definition != nullptr ? by->definition->name.c_str()
					: health.lastAttacker != 0                                      ? "a removed entity"
																					: "no one";
				const std::string type = health.lastDamageType.empty() ? "" : std::string(" (") + health.lastDamageType.c_str() + ")";
				seen->told.push_back("by " + what + type + " at " + place + ", health " +
					std::to_string(std::lround(health.health)) + " left");
				if (seen->told.size() > 6)
					seen->told.pop_front();
			}
			if (health.health >= 0.00001f)
				return {};
			std::string hits;
			for (const std::string& hit : seen->told)
				hits += (hits.empty() ? "" : "; ") + hit;
			return "the player died at " + place + "; its last hits: " + (hits.empty() ? "none seen" : hits);
		});
	}

	// On the cave's ground, the pickaxe swung down with the pad, as a player
	// would, until the tile under the feet is gone; each swing asks the pad
	// to rumble.
	void DigDown(ProgramDriver& d)
	{
		const Stage standing{"standing on the cave's ground",
			[] {
				const Ingame* game = PlayingGame();
				const std::optional<iVector2> under = TileUnderFeet();
				if (game == nullptr || !under)
					return false;
				LevelState& level = game->GetGame()->GetWorld().levelState;
				const PlayerComponent* player = level.GetPlayerComponent();
				return player != nullptr && player->movement != nullptr && player->movement->onGround &&
					level.IsSolidTile(under->x, under->y);
			},
			nullptr};
		if (!d.Reach(standing))
			return;
		const std::optional<std::optional<iVector2>> under = d.Probe<std::optional<iVector2>>(TileUnderFeet);
		const std::optional<int> rumbles = d.Probe<int>([&d] { return d.Pad() ? d.Pad()->Rumbles() : 0; });
		if (!under || !*under || !rumbles)
			return d.Fail(standing.name, "the program ended");
		iVector2 target = **under;
		// A tile the pickaxe cannot break yet, or a swing that lands beside
		// the player straddling two tiles, leaves the tile standing: as a
		// player would, the player steps a tile aside and digs there.
		bool dug = false;
		for (int spot = 0; spot < 4 && !dug; ++spot)
		{
			if (spot > 0)
			{
				const char* way = spot % 2 == 1 ? "move_right" : "move_left";
				if (!d.HoldPad(way, true) || !d.WaitUpdates(12 * spot) || !d.HoldPad(way, false) || !d.WaitUpdates(20) ||
					!d.Reach(standing))
					return;
				const std::optional<std::optional<iVector2>> now = d.Probe<std::optional<iVector2>>(TileUnderFeet);
				if (!now || !*now)
					return d.Fail(standing.name, "the program ended");
				target = **now;
			}
			if (!d.HoldPad("move_down", true))
				return;
			for (int swing = 0; swing < 20 && !dug; ++swing)
			{
				if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(15))
					return;
				const std::optional<bool> solid =
					d.Probe<std::optional<bool>>([target] { return SolidTile(target); }).value_or(std::nullopt);
				const std::optional<std::optional<iVector2>> feet = d.Probe<std::optional<iVector2>>(TileUnderFeet);
				// The tile is gone, or the player went down through the one
				// beside it.
				dug = !solid.value_or(true) || (feet && *feet && (*feet)->y > target.y);
			}
			if (!d.HoldPad("move_down", false))
				return;
		}
		const std::string tile = std::to_string(target.x) + ", " + std::to_string(target.y);
		if (!dug)
			return d.Fail("the ground dug under the player", "tile " + tile + " still solid after 20 swings at each of 4 spots");
		d.Reach({"the pickaxe's rumble on the pad",
			[&d, before = *rumbles] { return d.Pad() != nullptr && d.Pad()->Rumbles() > before; }, nullptr});
	}

	std::vector<Hsv> TileColours(const ProgramDriver& driver, const Outset& outset)
	{
		std::vector<Hsv> tiles;
		for (const std::string& picture : outset.tilePictures)
		{
			if (const std::optional<Hsv> colour = TileColour(driver.Bundle() / picture))
				tiles.push_back(*colour);
		}
		return tiles;
	}

	std::vector<Hsv> LevelTileColours(const ProgramDriver& driver, const std::string& level)
	{
		std::vector<Hsv> colours;
		for (const char* tile : {"ground", "rock", "bedrock"})
			if (const std::optional<Hsv> colour = TileColour(driver.Bundle() / "Tiles" / level / (std::string(tile) + ".png")))
				colours.push_back(*colour);
		return colours;
	}

	bool NewGameToTheHub(ProgramDriver& driver, const Outset& outset, const std::vector<Hsv>& tiles,
		Screenshot* mainMenuShot, Screenshot* hubShot)
	{
		if (!driver.Reach(MainMenuStage))
			return false;
		if (mainMenuShot != nullptr)
			*mainMenuShot = driver.LastScreenshot();
		// A new player looks at the menu a moment before choosing: long
		// enough, too, for its music to be told apart from the movie's
		// behind it in the recording, which the stretch up to the new game
		// is searched for.
		if (const std::optional<std::int64_t> shown = driver.WaveAt("the cutscene");
			shown && !driver.WaitForRecording(*shown + MenuLookFrames, "the main menu's music"))
			return false;
		if (!driver.Press("menu_accept"))
			return false;
		const Stage profiles{"the profile menu", [] { return ShownProfileMenu() != nullptr; },
			[](const Screenshot& shot) {
				// An empty save folder: the first slot, empty, starts a game.
				return ShownProfileMenu()->GetSelectedSlot() == 0 ? MiddleLit(shot, "the profiles")
																		: "the first slot is not selected";
			}};
		if (!driver.Reach(profiles) || !driver.Press("menu_accept"))
			return false;
		const Stage difficulty{"the difficulty popup", [] { return ShownPopupCard() != nullptr; },
			[](const Screenshot& shot) { return MiddleLit(shot, "the popup's card"); }};
		// The new game's question answered with the pad.
		if (!driver.Reach(difficulty))
			return false;
		driver.Mark("new game");
		if (!driver.PressPad("menu_accept"))
			return false;
		// The load itself, marked as every other level's is: up to the first
		// update in play, before the HUD has faded in for the picture below.
		// Where the way goes: the in-game screen takes over, then it loads.
		if (ProgramDriver::Measuring() &&
			!driver.Reach({"the in-game screen",
				[] { return dynamic_cast<Ingame*>(System::GetActiveScreen()) != nullptr; }, nullptr}))
			return false;
		if (!driver.Reach({"the hub plays", [&outset] { return PlayingIn(outset.level); }, nullptr}))
			return false;
		const Stage hub{"the hub at the outset's entrance", [&outset] { return PlayingIn(outset.level); },
			[&outset, &tiles](const Screenshot& shot) {
				GameWorld& world = PlayingGame()->GetGame()->GetWorld();
				LevelState& level = world.levelState;
				const Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
				if (player == nullptr)
					return std::string("no player");
				// The entrance lies within a tile of the player's box.
				const fpRect box{player->position.x + player->bounds.x - 120.0f,
					player->position.y + player->bounds.y - 120.0f, player->bounds.width + 240.0f,
					player->bounds.height + 240.0f};
				if (outset.at.x < box.x || outset.at.x > box.x + box.width || outset.at.y < box.y ||
					outset.at.y > box.y + box.height)
					return "the player stands at " + std::to_string(player->position.x) + ", " +
						std::to_string(player->position.y) + ", not at " + outset.entrance;
				const double share = TileHueShare(shot, tiles);
				if (share < TileShare)
					return "the level's tiles cover " + std::to_string(share * 100.0) + "% of the view";
				StatusUI& status = world.hud.GetStatusUI();
				if (!status.GetMenu() || status.GetHealthBar().widget == nullptr)
					return std::string("no HUD");
				if (status.GetHealthBar().alpha < 1.0f || status.currencyPanelOpacity < 1.0f)
					return "the HUD is faded: health " + std::to_string(status.GetHealthBar().alpha) +
						", money " + std::to_string(status.currencyPanelOpacity);
				// The bar's red fills much of its box.
				const WindowRect bar = CanvasToWindow(status.GetHealthBar().widget->screenRect);
				int red = 0;
				for (int y = std::max(bar.top, 0); y < std::min(bar.bottom, shot.height); ++y)
					for (int x = std::max(bar.left, 0); x < std::min(bar.right, shot.width); ++x)
					{
						const auto c = shot.At(x, y);
						red += c[0] > 64 && c[0] > 2 * c[1] && c[0] > 2 * c[2] ? 1 : 0;
					}
				if (bar.Area() <= 0 || red * 8 < bar.Area())
					return "the health bar: " + std::to_string(red) + " of " + std::to_string(bar.Area()) +
						" pixels red";
				const MenuItem* money = status.GetMenu()->FindChildPtr("money");
				const MenuItem* label = money != nullptr ? money->FindChildPtr("label_money") : nullptr;
				if (label == nullptr)
					return std::string("no money label");
				// The label is a few digits: some of its box is lit.
				const WindowRect r = CanvasToWindow(label->screenRect);
				return shot.LitPixels(r.left, r.top, r.right, r.bottom) > 0
					? std::string()
					: std::string("the money label is dark");
			}};
		if (!driver.Reach(hub))
			return false;
		if (hubShot != nullptr)
			*hubShot = driver.LastScreenshot();
		return true;
	}

	bool StartANewGame(ProgramDriver& driver, const Outset& outset, const std::vector<Hsv>& tiles)
	{
		return ThroughTheStartUpScreens(driver) && NewGameToTheHub(driver, outset, tiles);
	}

	void ExpectACleanLog(const ProgramDriver& driver)
	{
		// Every warning of the run once, with how often it came.
		std::map<std::string, int> warnings;
		for (const char* kind : {"WARNING: ", "ERROR: ", "FATAL: "})
		{
			for (const std::string& line : LogLines(driver.LogFile(), kind))
				++warnings[line.substr(line.find(kind))];
		}
		for (const auto& [line, count] : warnings)
			std::cout << count << " x " << line << "\n";
		// Warnings are printed; nothing on the way may fail outright.
		EXPECT_THAT(LogLines(driver.LogFile(), "ERROR: "), ::testing::IsEmpty());
		EXPECT_THAT(LogLines(driver.LogFile(), "FATAL: "), ::testing::IsEmpty());
		// Every text the screens showed was in the language and its fonts.
		EXPECT_THAT(LogLines(driver.LogFile(), "Missing line"), ::testing::IsEmpty());
		EXPECT_THAT(LogLines(driver.LogFile(), "Missing character"), ::testing::IsEmpty());
		// Whatever the run made from the object pools was freed by the
		// shutdown's check: a holder kept past it is a leak.
		EXPECT_TRUE(LogLines(driver.LogFile(), "object pools").empty());
	}
}
