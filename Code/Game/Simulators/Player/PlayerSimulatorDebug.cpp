/*
 * Turns a set of process-wide debug flags into cheats and on-screen information for the player. A
 * table binds each flag to a named switch, and the registrations are made once, on the first pass
 * through ProcessDebugSwitches. That method then acts on the flags at each call: one-shot flags
 * are cleared as they are taken, while toggles stay as they were set. The effects follow a fixed
 * order in which later ones overwrite earlier ones. Two further methods build the player position
 * and secrets texts that the switches can show.
 */
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/DebugSwitchRegistry.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Debug/ResourcesDebugMenu.h"
#include "Game/Simulators/Debug/UpgradesDebugMenu.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/World/Level/TileDepth.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The side of a tile in world units, used to turn the player's position into tile
		// coordinates.
		constexpr float TileSize = 120.0f;
		constexpr int32_t GiveMoneyAmount = 500;
		// The HUD counts the gain up with its counting sound.
		constexpr int32_t GiveMoneyDisplay = 3;
		constexpr int32_t GiveExperienceAmount = 300;
		constexpr int32_t GiveCogAmount = 10;

		// One row of the switch table. The flag is a pointer to member, so a row names a field
		// without being tied to an object until DeclareSwitches applies it to the shared
		// debugSwitches.
		struct SwitchEntry
		{
			const char* name;
			const char* group;
			int32_t kind;
			uint8_t PlayerSimulator::DebugSwitches::* flag;
		};

		using Switches = PlayerSimulator::DebugSwitches;
		constexpr int32_t OneShot = DebugSwitchKey::OneShot;
		constexpr int32_t Toggle = DebugSwitchKey::Toggle;
		// The kind has to agree with the use in ProcessDebugSwitches: a OneShot flag goes through
		// Take, which clears it, whereas a Toggle is not cleared there. A Toggle passed to Take
		// would switch itself off after one step.
		const SwitchEntry SwitchTable[] = {
			{"infiniteResources", "game cheats", Toggle, &Switches::infiniteResources},
			{"refill", "game cheats", OneShot, &Switches::refill},
			{"emptyLight", "game cheats", OneShot, &Switches::emptyLight},
			{"emptyWater", "game cheats", OneShot, &Switches::emptyWater},
			{"showPlayerPositionInfo", "game debug", Toggle, &Switches::showPlayerPositionInfo},
			{"giveMoney", "game cheats", OneShot, &Switches::giveMoney},
			{"giveExperience", "game cheats", OneShot, &Switches::giveExperience},
			{"giveExperienceToNext", "game cheats", OneShot, &Switches::giveExperienceToNext},
			{"giveCog", "game cheats", OneShot, &Switches::giveCog},
			{"upgrades", "game cheats", OneShot, &Switches::upgrades},
			{"blueprints", "game cheats", OneShot, &Switches::blueprints},
			{"hidePlayer", "game debug", Toggle, &Switches::hidePlayer},
			{"blinkPlayer", "game debug", Toggle, &Switches::blinkPlayer},
			{"resources", "game cheats", OneShot, &Switches::resources},
			{"showSecretsCollected", "game debug", Toggle, &Switches::showSecretsCollected},
			{"hideDieselBar", "game debug", Toggle, &Switches::hideDieselBar},
		};

		// The switches are process-wide, so their registrations are too.
		void DeclareSwitches()
		{
			// A function-local static: the lambda runs on the first call, later calls do nothing,
			// and the registrations live until the process ends.
			static const std::vector<std::unique_ptr<DebugSwitchRegistration>> registrations = [] {
				std::vector<std::unique_ptr<DebugSwitchRegistration>> out;
				for (const SwitchEntry& entry : SwitchTable)
				{
					const DebugSwitchKey key(entry.kind, entry.name, entry.group);
					// Without debug tools the list stays empty. The flags still exist, so
					// ProcessDebugSwitches needs no special case.
					if (DebugToolsBuilt())
						out.push_back(
							std::make_unique<DebugSwitchRegistration>(key, PlayerSimulator::debugSwitches.*entry.flag));
				}
				return out;
			}();
			(void)registrations;
		}

		// A one-shot acts once: true when it was on, and it is off from now.
		bool Take(uint8_t& flag)
		{
			const bool on = flag != 0;
			flag = 0;
			return on;
		}

		std::string Fixed(float value)
		{
			// 64 characters are enough for the longest finite float: sign, 39 digits, point, two
			// decimals and the terminator make 44.
			char text[64];
			std::snprintf(text, sizeof text, "%.2f", double(value));
			return text;
		}

		void ShowDebugText(const fpVector2& position, const std::string& text)
		{
			GetDebugDraw().AddText(position, text, 0.0f, Color32::White());
		}
	}

	std::string PlayerSimulator::GetPlayerPositionText() const
	{
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr)
			return std::string();
		// Division is followed by floor, not by a bare cast, because a cast rounds towards zero: x
		// = -30 belongs to tile -1, but would come out as 0.
		const fpVector2 p = player->owner->position;
		// The row is taken just above the feet, so that a player standing on
		// a tile's top edge reads the row it stands in.
		const iVector2 tile{
			static_cast<int32_t>(std::floor(p.x / TileSize)), static_cast<int32_t>(std::floor((p.y - 0.1f) / TileSize))};
		// The area lookup takes the position as it is. At y = 240 the tile above is floor(239.9 /
		// 120) = 1, while this one is 2.
		const iVector2 areaTile{
			static_cast<int32_t>(std::floor(p.x / TileSize)), static_cast<int32_t>(std::floor(p.y / TileSize))};
		const LevelState& level = world.levelState;
		const LevelDefinition* definition = level.currentLevel;

		std::string area;
		const int32_t foreground = level.level.foregroundIndex;
		// A negative index, one past the end or an empty layer slot leaves the area name blank.
		if (foreground >= 0 && std::size_t(foreground) < level.level.layers.size() &&
			level.level.layers[std::size_t(foreground)])
		{
			for (const LayerSource& source : level.level.layers[std::size_t(foreground)]->sources)
			{
				const iRect& r = source.patchRect;
				// Left and top edges belong to the patch, right and bottom ones do not: x = 10
				// with width 5 covers tiles 10 to 14. The first matching source wins, so their
				// order matters where patches overlap.
				if (areaTile.x >= r.x && areaTile.x < r.x + r.width && areaTile.y >= r.y && areaTile.y < r.y + r.height)
				{
					area = source.entry ? source.entry->name.ToStdString() : source.name;
					break;
				}
			}
		}

		float depth = 0.0f;
		float depthTier = 0.0f;
		if (definition != nullptr)
		{
			// The tile is projected on the depth direction and shifted by the offset, which counts
			// in tiers. With direction (0, 1), tile row 30, offset 2 and a tier length of 10 the
			// depth is 30 + 20 = 50.
			depth = definition->depthDirection.x * float(tile.x) + definition->depthDirection.y * float(tile.y) +
				definition->depthOffset * definition->depthTierLength;
			depthTier = GetTileDepth(level.level, tile, *definition);
		}
		std::string text = "Player position: " + Fixed(p.x) + ", " + Fixed(p.y) + "\n";
		text += "Tile: " + std::to_string(tile.x) + ", " + std::to_string(tile.y) + "\n";
		text += "Current level: " + (world.persistent ? world.persistent->level.ToStdString() : std::string()) + "\n";
		text += area + "\n";
		text += "Depth: " + Fixed(depth) + "\n";
		text += "Depth tier: " + Fixed(depthTier);
		return text;
	}

	std::string PlayerSimulator::GetSecretsCollectedText() const
	{
		return "Secrets Collected: " + std::to_string(State().GetTotalSecretsFound());
	}

	// The order settles conflicts. Emptying comes after the refill, so with both set in one step
	// the lamp or the water ends at zero; infinite resources come later still and fill them again.
	void PlayerSimulator::ProcessDebugSwitches()
	{
		DeclareSwitches();
		DebugSwitches& switches = debugSwitches;
		Persistent& state = State();
		DebugSimulator& debug = collection.GetDebugSimulator();

		if (Take(switches.upgrades))
			debug.SetMenu(std::make_unique<UpgradesDebugMenu>(debug.GetMenuComponents(), state.upgrades, *this));
		if (Take(switches.resources))
			debug.SetMenu(std::make_unique<ResourcesDebugMenu>(debug.GetMenuComponents(), state.resourceInventory));
		if (Take(switches.blueprints))
		{
			// Names first: giving a blueprint may change the owned upgrades.
			std::vector<mapped_const_string_ref> blueprints;
			// Goes through the upgrades present before the cheat ran. What the new blueprints
			// might lead to in turn is not followed until the switch is used again.
			for (const auto& [name, tier] : state.upgrades.tiers)
			{
				(void)tier;
				if (const UpgradeDefinition* upgrade = DefinitionTable<UpgradeDefinition>::Instance().Find(name))
					for (const UpgradeDefinition::LockedUpgrade& locked : upgrade->lockedUpgrades)
						blueprints.push_back(locked.id);
			}
			for (const mapped_const_string_ref& blueprint : blueprints)
				GiveBlueprint(blueprint, false);
			// One refresh after the whole batch, not one for each blueprint.
			RefreshUpgrades();
		}
		if (Take(switches.giveMoney))
			AddMoney(GiveMoneyAmount, GiveMoneyDisplay);
		if (Take(switches.giveExperience))
			AddExperience(GiveExperienceAmount, false);
		if (Take(switches.giveExperienceToNext))
		{
			const std::vector<int32_t>& thresholds =
				DefinitionTable<ExperienceDefinition>::Instance().GetDefault().experienceLevels;
			const int32_t e = state.experience;
			// From the last threshold on there is no next level to reach, so nothing is given.
			if (!thresholds.empty() && e < thresholds.back())
			{
				const std::size_t next = std::size_t(state.GetPlayerLevelForExperience(e)) + 1;
				// The gain is the distance to the next threshold: with 250 as target and 120
				// owned, 130 is added. An index past the table yields the largest integer instead
				// of a read beyond its end.
				const int32_t target = next < thresholds.size() ? thresholds[next] : std::numeric_limits<int32_t>::max();
				AddExperience(target - e, true);
			}
		}
		if (Take(switches.giveCog))
			AddCogs(GiveCogAmount, false);
		if (Take(switches.refill))
		{
			RefillHealth();
			RefillWater();
			RefillLight();
		}
		if (Take(switches.emptyLight))
			state.lamp = 0.0f;
		if (Take(switches.emptyWater))
			state.water = 0.0f;
		if (switches.showPlayerPositionInfo)
			ShowDebugText(GetTextAnchor(), GetPlayerPositionText());
		if (switches.infiniteResources)
		{
			// Repeated on each call while the switch is on, so whatever was spent since the last
			// call is restored. Lamp and water go to the value of the owned tier, steam to 1.
			state.lamp = Upgrades().GetTierValues(PlayerNames::Lamp()).value;
			state.water = Upgrades().GetTierValues(PlayerNames::WaterTank()).value;
			state.steam = 1.0f;
		}
		if (switches.showSecretsCollected)
			ShowDebugText(GetTextAnchor(), GetSecretsCollectedText());
		if (switches.blinkPlayer)
			if (PlayerComponent* player = FindPlayer(); player != nullptr && player->owner != nullptr)
				if (auto* effect = player->owner->GetComponentIfPresent<VisualEffectComponent>())
					effect->blinking = true;
		// Overwrites the flag even when the switch is off. UpdateDeathSequence sets it to true
		// during a death, so whichever of the two runs last in a step decides.
		hidePlayer = switches.hidePlayer != 0;
	}
}
