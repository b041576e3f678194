#pragma once

#include "Common/Shared/Vector2.h"
#include "ProgramDriver.h"

#include <functional>
#include <optional>
#include <string>

// What a player does in the cave below the town: digs out ore and carries
// it off, then goes back up through the door to the town. Each stage starts
// wherever the one before left the player in the cave.
namespace vek
{
	class ToolsScreen;
}

namespace vek::test
{
	// The workbench's screen while the game menus show it; null otherwise.
	ToolsScreen* ShownTools();

	// A talk is running (a conversation, with or without its box shown).
	bool Talking();
	// The editor name of the entity the interact button would use now.
	std::string Offered();

	// Up to the named entity (`from` beside it) until the interact button
	// offers it, then pressed until `done` holds; false after a failure.
	bool UseNamed(ProgramDriver& driver, const std::string& name, const std::function<bool()>& done, float from = 0.0f);

	// How many of the resource the backpack holds; none outside a game.
	std::optional<int> Carried(const std::string& resource);

	// The ore nearest to dig from where the player is: buried in solid
	// ground beside or right below the floor the player walks along
	// without digging or climbing, in a tile the player's pickaxe breaks
	// from there; one in a wall first, then the highest, then the nearest,
	// of those whose digging leaves a way back to the level's first door.
	// Read on the main thread; none when the level holds no such ore.
	struct OreTarget
	{
		iVector2 tile;
		// Where the player stands to dig it.
		iVector2 stand;
		std::string resource;
	};
	std::optional<OreTarget> NearestOre();

	// Walks carefully (short taps near the goal, looking once the player
	// stands, jumping out of holes on the way, digging through a wall that a
	// jump does not clear) until the player's middle is within that much of
	// x; false after a failure naming the stage. `WalkTo` is the quick walk
	// along open ground.
	bool StepTo(ProgramDriver& driver, float x, const std::string& stage, float within);

	// Through the cave to the goal's cell (a door's), as a player finds its
	// way: along floors, hopping up steps and over holes, up a walled shaft
	// from wall to wall only where no step leads up, through a wall the
	// pickaxe breaks; looked at anew after each move. False after a failure
	// naming the stage and, where no way leads on, the tiles around.
	bool ClimbTo(ProgramDriver& driver, const fpVector2& goal, const std::string& stage);

	// Down one floor with the pickaxe as a player digs a stair: from a hole
	// with no floor beside to step back up onto, the wall beside dug out
	// and the dig made from there, away from the level's first door (the
	// way in), so that the way back up climbs towards it step by step.
	void DigAStairDown(ProgramDriver& driver);

	// In the cave: to the nearest ore, dug out with the pickaxe, and what
	// drops out of its tile seen arriving in the backpack.
	void CollectOre(ProgramDriver& driver);
	// Ore dug out and carried as a player fills the backpack on the first
	// trip: one ore after another until what the backpack holds is worth
	// the money objective of the main quest and the next pickaxe both.
	void CollectOreForTheFirstUpgrade(ProgramDriver& driver);
	// Ore dug out and carried, one after another, until what the backpack
	// holds and the money are worth at least `goal` together.
	void CollectOreWorth(ProgramDriver& driver, int goal);

	// In the cave: the creature that drops something faced and struck with
	// the pickaxe until it dies, and what it drops taken, walking through it.
	void KillTheCrawler(ProgramDriver& driver);


	// What keeps the player from moving, for a failure's message.
	std::string WhatHoldsThePlayer();

	// The player's money and the tier of an upgrade; none outside a game.
	std::optional<int> Money();
	std::optional<int> UpgradeTier(const std::string& upgrade);

	// In the town: to the one who stands at the level graph's place for the
	// entity, a talk started with the interact button, and its first answer
	// taken once the answers show. False after a failure naming the stage.
	bool TalkAndTakeTheFirstAnswer(ProgramDriver& driver, const std::string& hub, const std::string& entity);
	// The same with the answer of that text key, the selection moved down
	// to it with the menu key before it is taken.
	bool TalkAndTakeTheAnswer(
		ProgramDriver& driver, const std::string& hub, const std::string& entity, const std::string& answer);

	// At the vendor: everything carried sold, the sell screen seen on the
	// way, the money up by the sold resources' worth.
	void SellAtTheVendor(ProgramDriver& driver, const std::string& hub);
	// At the workbench: the upgrades' screen opened and the pickaxe's next
	// tier bought, its price off the money; then back in play.
	void BuyTheNextPickaxe(ProgramDriver& driver, const std::string& hub);
	// The vendor's next price in that price list; none outside a game or
	// once the list is used up. Main thread.
	std::optional<int> NextPrice(const std::string& priceList);
	std::optional<int> SpareCogPrice();
	// At the vendor: its wares asked for and that one bought, the next price
	// of its price list off the money (on the HUD too) and the list's count
	// of purchases one up; then back in play.
	bool BuyFromTheVendor(ProgramDriver& driver, const std::string& hub, const std::string& ware,
		const std::string& priceList, const std::string& what);
	// At the vendor: its wares asked for and a spare cog bought, the next
	// price of its price list off the money (on the HUD too) and one cog
	// more; then back in play.
	void BuyASpareCog(ProgramDriver& driver, const std::string& hub);
	// At the workbench, its cogs (through the cogs' tutorial card when the
	// story shows it): the backpack's row, its town portal's slot selected
	// and seen, a cog fitted into it; the upgrade at tier 1, one free cog
	// fewer on the HUD; then back in play.
	void SlotTheTownPortal(ProgramDriver& driver, const std::string& hub);
}
