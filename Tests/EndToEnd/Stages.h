#pragma once

#include "Common/Shared/Vector2.h"
#include "ProgramDriver.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The ways through the program that the play-through tests share: what a
// player does to get somewhere and how the driver sees that it got there.
// Each returns false (or leaves the driver failed) when a stage never came.
namespace vek::test
{
	std::string ReadText(const std::filesystem::path& file);

	// Where a new game starts, from our own data: the outset's level and
	// entrance, and the entrance's point in the level's patch.
	struct Outset
	{
		std::string level;
		std::string entrance;
		fpVector2 at;
		// The tileset's picture files, relative to the bundle.
		std::vector<std::string> tilePictures;
	};
	Outset ReadNewGameOutset();

	struct Hsv
	{
		float hue = 0.0f;  // degrees
		float saturation = 0.0f;
		float value = 0.0f;
	};
	Hsv ToHsv(float r, float g, float b);
	// The average colour of a tile's picture (its opaque pixels), as the
	// build drew it.
	std::optional<Hsv> TileColour(const std::filesystem::path& picture);
	// Each colour of a flat-coloured picture (its opaque pixels), as the
	// build drew it; none when it cannot be read.
	std::vector<Hsv> PictureColours(const std::filesystem::path& picture);
	// The colours of the outset level's tiles in the driver's bundle.
	std::vector<Hsv> TileColours(const ProgramDriver& driver, const Outset& outset);
	// The colours of a level's own tiles (its "ground", "rock" and "bedrock"
	// under Tiles/<level>/) in the driver's bundle.
	std::vector<Hsv> LevelTileColours(const ProgramDriver& driver, const std::string& level);
	// The share of the window in one of the tiles' hues.
	double TileHueShare(const Screenshot& shot, const std::vector<Hsv>& tiles);
	// The least share of the view the level's tiles cover at the outset.
	constexpr double TileShare = 0.03;

	// "" when more than one in `divisor` of the rectangle's pixels is lit.
	std::string LitShare(const Screenshot& shot, const WindowRect& r, int divisor, const std::string& what);
	// "" when some of the window's middle is lit.
	std::string MiddleLit(const Screenshot& shot, const std::string& what);

	// The player's middle, in world units; none outside a level.
	std::optional<fpVector2> PlayerMiddle();
	// The tile the player stands on: the one under the middle of the feet.
	std::optional<iVector2> TileUnderFeet();
	std::optional<bool> SolidTile(const iVector2& tile);

	// For a run in which no stage means the player to die: while the
	// returned handle is kept, the run fails as soon as the player's health
	// runs out, naming where it died and its last hits (each with what dealt
	// it, where the player stood and the health left).
	[[nodiscard]] std::shared_ptr<const void> FailOnThePlayersDeath(ProgramDriver& driver);

	// The log's lines that hold the text.
	std::vector<std::string> LogLines(const std::filesystem::path& log, const std::string& text);
	// Prints every WARNING, ERROR and FATAL line once with its count, and
	// expects no ERROR, no FATAL, no missing line or character and no pool left
	// holding objects at exit.
	void ExpectACleanLog(const ProgramDriver& driver);

	// A door of the level graph: where it stands in its level and where it
	// leads.
	struct GraphDoor
	{
		std::string name;
		std::string toLevel;
		std::string toDoor;
		fpVector2 at;
	};
	// The doors of the level's part of the level graph, in its order.
	std::vector<GraphDoor> GraphDoors(const std::string& level);
	// The door of that name in the level's part of the level graph; its
	// first door for an empty name.
	std::optional<GraphDoor> FindGraphDoor(const std::string& level, const std::string& door);

	// Where the level graph puts the first entity of that kind in the level.
	std::optional<fpVector2> FindGraphEntity(const std::string& level, const std::string& kind);

	// Walks along the ground with the pad until the player's middle is
	// within `within` of x (or past it); false after a failure.
	bool WalkTo(ProgramDriver& d, float x, float within, const std::string& what);
	// From anywhere in the level, up to the door and through it into the
	// level it leads to.
	bool ThroughTheDoor(ProgramDriver& d, const std::string& level, const std::string& door);

	// The start-up screens a new player passes, each left with the accept
	// key, up to the main menu.
	bool ThroughTheStartUpScreens(ProgramDriver& driver);
	extern const Stage MainMenuStage;
	// From the main menu, through the profile menu and the difficulty popup,
	// into the outset's level with the HUD shown; the main menu's and the
	// hub's pictures are kept when asked for.
	bool NewGameToTheHub(ProgramDriver& driver, const Outset& outset, const std::vector<Hsv>& tiles,
		Screenshot* mainMenuShot = nullptr, Screenshot* hubShot = nullptr);
	// From the start of the program into the new game's hub.
	bool StartANewGame(ProgramDriver& driver, const Outset& outset, const std::vector<Hsv>& tiles);

	// The measuring script's figures only: the hub's frame, then every other
	// level loaded in turn and its frame.
	void LoadEveryLevel(ProgramDriver& driver, const std::string& hub);
	// From the hub's entrance through the door into the cave below.
	void IntoTheCave(ProgramDriver& driver, const std::string& hub);
	// The pickaxe swung down with the pad until the tile under the feet is
	// gone, and the pad's rumble seen.
	void DigDown(ProgramDriver& driver);
}
