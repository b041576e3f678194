#pragma once

// Every colour the texture generator draws with, in one table, as
// Bundle/Sources/STYLE.md describes them: the regions' materials and
// backdrops, the materials at a glance, the props, the characters and the
// screens. A picture takes its colours from here and only lightens, shades
// or mixes them; a new picture that needs a colour adds it here first.

#include "Image.h"

namespace vek::texture_gen::palette
{
	// --- Light. It falls from the upper left: a lit top (and left) edge, a
	// shaded bottom (and right) edge, brightness factors of the base colour.
	constexpr double LitEdge = 1.28;
	constexpr double ShadedEdge = 0.62;
	// The outline round props and characters: the shape's own colour this
	// dark, never pure black.
	constexpr double OutlineShade = 0.35;
	// The neutral outline of glyphs and small marks.
	constexpr Rgba Outline{20, 22, 28, 255};
	constexpr Rgba Light{235, 238, 245, 255};
	constexpr Rgba Mid{90, 96, 110, 255};
	constexpr Rgba Steel{176, 184, 196, 255};

	// --- One region's ground, its hard rock and its backdrop.
	struct Region
	{
		const char* level;
		Rgba dirt;
		Rgba rock;
		Rgba bedrock;
		// The backdrop: the far layer, the near layer and the colour the
		// distance fades to.
		Rgba far;
		Rgba near;
		Rgba fog;
	};

	// Town: warm daylight, ochre dirt, a sky that pales to the horizon.
	constexpr Region Town{"townhub", {156, 116, 70, 255}, {134, 124, 110, 255}, {62, 60, 72, 255},
		{112, 146, 150, 255}, {74, 104, 92, 255}, {206, 224, 232, 255}};
	// Ore cave: brown earth, grey-brown rock, a violet-black far wall.
	constexpr Region OreCave{"ore_cave", {122, 86, 54, 255}, {106, 94, 86, 255}, {46, 44, 56, 255},
		{44, 40, 52, 255}, {58, 52, 66, 255}, {70, 66, 88, 255}};
	// Challenge cave: cold blue-violet stone.
	constexpr Region TrialCave{"trial_cave", {84, 82, 124, 255}, {72, 68, 108, 255}, {32, 32, 56, 255},
		{30, 32, 54, 255}, {44, 46, 76, 255}, {56, 64, 104, 255}};
	// Arena: red-brown stone of a great hall lit by braziers.
	constexpr Region Arena{"sentinel_arena", {134, 64, 52, 255}, {114, 74, 66, 255}, {54, 34, 32, 255},
		{46, 30, 32, 255}, {84, 54, 52, 255}, {92, 52, 44, 255}};
	// The second act: a crypt of cold grey-blue stone in candle light, and a
	// foundry of rust and sand over lava.
	constexpr Region Chapel{"chapel", {96, 100, 112, 255}, {92, 102, 120, 255}, {44, 50, 64, 255},
		{34, 38, 50, 255}, {56, 62, 78, 255}, {70, 80, 100, 255}};
	// Its two levels: the crypt's stone in a slate green no other level
	// uses, the hall above in pale, cold laid stone.
	constexpr Region ChapelCrypt{"chapel_crypt", {72, 112, 104, 255}, {62, 96, 92, 255}, {28, 42, 40, 255},
		Chapel.far, Chapel.near, Chapel.fog};
	constexpr Region ChapelArena{"chapel_arena", {150, 150, 165, 255}, {120, 122, 140, 255}, {48, 50, 64, 255},
		Chapel.far, Chapel.near, Chapel.fog};
	constexpr Region Foundry{"foundry", {190, 156, 104, 255}, {146, 82, 48, 255}, {58, 40, 36, 255},
		{52, 30, 26, 255}, {96, 50, 34, 255}, {150, 70, 30, 255}};
	// Its works: the yard's drifted sand over the halls' rust-red rock.
	constexpr Region FoundryWorks{"foundry_works", Foundry.dirt, Foundry.rock, Foundry.bedrock, Foundry.far,
		Foundry.near, Foundry.fog};
	// The Colossus's arena past the furnace door: scorched basalt over the
	// lava, darker and redder than the works.
	constexpr Region ColossusArena{"colossus_arena", {132, 78, 56, 255}, {98, 54, 42, 255}, {40, 26, 24, 255},
		Foundry.far, Foundry.near, Foundry.fog};
	// The foundry's sandstorm: its grains and their sunlit streaks, and the
	// rusted iron of its works.
	constexpr Rgba Sand{196, 160, 104, 255};
	constexpr Rgba SandLight{236, 210, 150, 255};
	constexpr Rgba Rust{150, 72, 40, 255};
	// The hook's rope.
	constexpr Rgba Hemp{182, 150, 98, 255};
	// The waystation between the regions: olive stone veined with fissures,
	// jade snakestone in chains through it, dim far rock.
	constexpr Region Waystation{"waystation", {118, 112, 72, 255}, {102, 104, 80, 255}, {42, 44, 36, 255},
		{36, 38, 32, 255}, {54, 58, 46, 255}, {70, 76, 60, 255}};
	constexpr Rgba Snakestone{86, 150, 112, 255};
	// The vault below the town: dusk-violet laid stone, near-black far rock,
	// brass and iron fittings, its lamps amber when lit.
	constexpr Region Vault{"vault", {96, 86, 112, 255}, {82, 78, 104, 255}, {34, 32, 48, 255},
		{28, 26, 42, 255}, {44, 40, 62, 255}, {58, 54, 82, 255}};
	constexpr Rgba VaultBrass{190, 150, 70, 255};
	constexpr Rgba VaultIron{58, 58, 66, 255};
	constexpr Rgba VaultCard{226, 212, 176, 255};
	constexpr Rgba VaultLampOn{255, 196, 90, 255};
	constexpr Rgba VaultLampOff{96, 80, 64, 255};
	constexpr Rgba CandleLight{255, 214, 140, 255};
	constexpr Rgba Lava{255, 112, 30, 255};
	constexpr Rgba LavaCore{255, 220, 120, 255};

	// The town's backdrop beyond its hills.
	constexpr Rgba SkyTop{84, 140, 210, 255};
	constexpr Rgba Roof{150, 74, 58, 255};
	constexpr Rgba HouseWall{188, 168, 138, 255};
	constexpr Rgba Window{255, 214, 120, 255};
	// The arena hall's banners and its braziers' glow.
	constexpr Rgba Banner{150, 38, 40, 255};
	constexpr Rgba Brazier{255, 170, 80, 255};

	// --- Materials at a glance: each has its own hue and brightness, so that
	// a player tells them apart without reading.
	struct Ore
	{
		Rgba base;
		Rgba glint;
	};
	constexpr Ore Copper{{204, 118, 60, 255}, {255, 222, 176, 255}};   // warm orange, pale gold glint
	constexpr Ore Iron{{150, 152, 166, 255}, {236, 240, 250, 255}};     // grey-blue, white glint
	constexpr Ore Amethyst{{158, 84, 204, 255}, {240, 206, 255, 255}};  // violet, lilac glint
	// The six vein pictures in their order: copper, iron, green, red, blue, violet.
	constexpr Rgba Veins[6] = {
		{204, 118, 60, 255}, {150, 152, 166, 255}, {90, 200, 120, 255}, {200, 80, 70, 255}, {90, 140, 220, 255},
		{158, 84, 204, 255}};
	// The sample mine's materials.
	constexpr Rgba MineRock{112, 104, 96, 255};
	constexpr Rgba MineDirt{122, 90, 58, 255};
	constexpr Rgba MineBedrock{50, 48, 56, 255};
	constexpr Rgba Sinkstone{84, 100, 92, 255};
	// The town's stone slab, two tiles wide.
	constexpr Rgba Slab{150, 140, 126, 255};
	// A crack: the rock's own colour this dark.
	constexpr double CrackShade = 0.25;
	constexpr Rgba Crack{26, 22, 24, 255};

	// --- Props: timber, iron fittings, canvas, brass, lamp light.
	constexpr Rgba Wood{132, 86, 50, 255};
	constexpr Rgba WoodDark{88, 56, 34, 255};
	constexpr Rgba IronFitting{92, 96, 108, 255};
	constexpr Rgba Brass{212, 170, 72, 255};
	constexpr Rgba CanvasRed{186, 62, 52, 255};
	constexpr Rgba CanvasCream{232, 214, 176, 255};
	constexpr Rgba LampGlow{255, 208, 110, 255};
	constexpr Rgba DoorFrame{96, 90, 88, 255};
	constexpr Rgba DoorDark{24, 20, 22, 255};
	// A transport tube's glass case and the light running up inside it.
	constexpr Rgba TubeGlass{96, 150, 170, 255};
	constexpr Rgba TubeLight{170, 240, 255, 255};

	// --- Characters (their parts take these).
	constexpr Rgba Skin{232, 190, 150, 255};
	constexpr Rgba DiggerJacket{214, 122, 42, 255};
	constexpr Rgba DiggerTrousers{64, 72, 112, 255};
	constexpr Rgba DiggerHelmet{236, 196, 60, 255};
	constexpr Rgba Eye{30, 30, 40, 255};
	constexpr Rgba CrawlerShell{96, 168, 64, 255};
	constexpr Rgba CrawlerLeg{52, 100, 40, 255};
	constexpr Rgba CrawlerEye{240, 240, 200, 255};
	constexpr Rgba SentinelBody{124, 84, 176, 255};
	constexpr Rgba SentinelHead{170, 150, 200, 255};
	constexpr Rgba SentinelShard{90, 60, 140, 255};
	constexpr Rgba SentinelShield{120, 200, 255, 255};
	constexpr Rgba SentinelHeart{255, 96, 64, 255};
	constexpr Rgba SentinelEye{255, 230, 120, 255};
	constexpr Rgba ElderRobe{110, 90, 150, 255};
	constexpr Rgba ElderBeard{230, 230, 226, 255};
	constexpr Rgba VendorApron{70, 120, 80, 255};
	constexpr Rgba BuddyGlow{160, 230, 255, 255};

	// The chapel's people and creatures: its acolytes and the Priest in
	// crimson under dark hoods, the bats in dusky fur, the ghosts a pale mist.
	constexpr Rgba AcolyteRobe{120, 36, 48, 255};
	constexpr Rgba AcolyteHood{100, 28, 40, 255};
	constexpr Rgba AcolyteCord{214, 190, 140, 255};
	constexpr Rgba PaleSkin{222, 200, 180, 255};
	constexpr Rgba HoodShadow{26, 16, 22, 255};
	constexpr Rgba BatFur{58, 44, 60, 255};
	constexpr Rgba BatWing{86, 64, 90, 255};
	constexpr Rgba BatEye{230, 60, 60, 255};
	constexpr Rgba GhostMist{214, 232, 240, 255};
	constexpr Rgba GhostEye{24, 30, 50, 255};
	constexpr Rgba PriestRobe{150, 30, 40, 255};
	constexpr Rgba PriestHood{60, 20, 30, 255};
	constexpr Rgba PriestTrim{210, 170, 70, 255};
	constexpr Rgba PriestStaff{110, 80, 40, 255};
	constexpr Rgba PriestEye{170, 220, 255, 255};
	// The crypt's props: a bronze bell, an old suit of armour, the water of
	// its flooding gallery.
	constexpr Rgba Bronze{182, 132, 58, 255};
	constexpr Rgba Armour{150, 156, 166, 255};
	constexpr Rgba CryptWater{48, 104, 190, 205};

	// --- Screens: opaque dark panels with a light rim, a bevel lit from the
	// upper left and a soft shadow below right; gold marks what is chosen.
	constexpr Rgba PanelFill{30, 34, 46, 250};
	constexpr Rgba PanelBand{52, 60, 80, 255};
	constexpr Rgba FrameRim{214, 218, 228, 255};
	constexpr Rgba BevelLight{104, 116, 142, 255};
	constexpr Rgba BevelDark{14, 16, 22, 255};
	constexpr Rgba ButtonFill{44, 56, 80, 255};
	constexpr Rgba Shadow{0, 0, 0, 120};
	constexpr Rgba Gold{255, 206, 86, 255};
	constexpr Rgba GoldDark{60, 40, 10, 255};
	constexpr Rgba Health{214, 40, 52, 255};
	constexpr Rgba HealthEmpty{60, 28, 34, 235};
	constexpr Rgba GaugeLight{140, 210, 255, 255};
	constexpr Rgba Gauge{60, 150, 230, 255};
	constexpr Rgba Emblem{232, 150, 40, 255};
	constexpr Rgba EmblemCore{255, 230, 150, 255};
	constexpr Rgba EmblemBack{46, 38, 34, 255};
	constexpr Rgba ErrorMagenta{255, 0, 255, 255};
	constexpr Rgba Black{0, 0, 0, 255};
	constexpr Rgba White{255, 255, 255, 255};

	// --- The rest of the screens' and tools' pieces: key caps and slots,
	// glyph shades, the window icon, the prompt bars, the health bar, the
	// main-menu movie, the world map, the speech bubble and the slot pips.
	constexpr Rgba KeyRim{225, 230, 240, 255};
	constexpr Rgba KeyFill{34, 38, 50, 240};
	constexpr Rgba SlotRim{225, 228, 236, 255};
	constexpr Rgba SlotFill{34, 40, 56, 230};
	constexpr Rgba GlyphDark{60, 64, 76, 255};
	constexpr Rgba MouseBody{170, 176, 190, 255};
	constexpr Rgba MouseLit{250, 200, 60, 255};
	constexpr Rgba IconGem{255, 226, 140, 255};
	constexpr Rgba IconRock{58, 44, 36, 255};
	constexpr Rgba IconSpeck{84, 66, 52, 255};
	constexpr Rgba PromptShade{12, 14, 20, 0};
	constexpr Rgba PromptFill{16, 18, 26, 200};
	constexpr Rgba BarRim{200, 200, 210, 255};
	constexpr Rgba BarBack{20, 16, 16, 200};
	constexpr Rgba MovieHills{40, 52, 44, 255};
	constexpr Rgba MovieEmblem{230, 190, 80, 255};
	constexpr Rgba MovieEmblemRim{120, 80, 30, 255};
	constexpr Rgba DawnTop{70, 90, 170, 255};
	constexpr Rgba DawnBottom{240, 170, 110, 255};
	constexpr Rgba DuskTop{30, 20, 60, 255};
	constexpr Rgba DuskBottom{170, 70, 90, 255};
	constexpr Rgba MapLine{235, 225, 200, 255};
	constexpr Rgba MapGrid{34, 40, 52, 255};
	constexpr Rgba MapBack{22, 26, 34, 255};
	constexpr Rgba BubbleDot{40, 50, 70, 255};
	constexpr Rgba BubbleFill{245, 245, 235, 255};
	constexpr Rgba PipRail{40, 44, 56, 200};
	constexpr Rgba PipLit{250, 200, 80, 255};
	constexpr Rgba PipDark{80, 86, 100, 255};
	// The pad's face buttons, the world map's badges and level pictures,
	// the language flags.
	constexpr Rgba PadA{60, 170, 70, 255};
	constexpr Rgba PadB{200, 55, 50, 255};
	constexpr Rgba PadX{50, 100, 210, 255};
	constexpr Rgba PadY{225, 190, 40, 255};
	constexpr Rgba MapTeleporter{60, 150, 210, 255};
	constexpr Rgba MapPlayer{230, 190, 60, 255};
	constexpr Rgba MapCrosshair{220, 220, 220, 255};
	constexpr Rgba MapCrosshairArrow{200, 200, 200, 255};
	constexpr Rgba FlagEn{40, 70, 150, 255};
	constexpr Rgba FlagJa{200, 40, 50, 255};
	constexpr Rgba MapDoor{120, 200, 120, 255};
	constexpr Rgba MapDoorCave{170, 110, 200, 255};
	constexpr Rgba MapDoorDone{230, 220, 120, 255};
	constexpr Rgba MapTube{60, 190, 230, 255};
	constexpr Rgba MapPlayerIcon{250, 120, 60, 255};
	constexpr Rgba MapPlayerCaveIcon{250, 80, 140, 255};
	constexpr Rgba MapTownSky{90, 130, 170, 255};
	constexpr Rgba MapTownGround{110, 85, 60, 255};
	constexpr Rgba MapArenaSky{120, 100, 90, 255};
	constexpr Rgba MapArenaGround{80, 70, 65, 255};
	// Under ground the level pictures show the rock and its open ways.
	constexpr Rgba MapCryptRock{36, 56, 54, 255};
	constexpr Rgba MapCryptOpen{84, 124, 116, 255};
	constexpr Rgba MapChapelHall{130, 130, 146, 255};
	constexpr Rgba MapChapelFloor{76, 78, 94, 255};
	constexpr Rgba MapWaystationRock{60, 62, 46, 255};
	constexpr Rgba MapWaystationOpen{132, 128, 90, 255};
	// The foundry's yard under a dusty sky.
	constexpr Rgba MapFoundrySky{156, 126, 88, 255};
	constexpr Rgba MapFoundryGround{92, 72, 54, 255};
}
