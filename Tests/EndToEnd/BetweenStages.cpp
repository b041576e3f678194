#include "BetweenStages.h"

#include "CaveStages.h"
#include "CharacterStages.h"
#include "LevelProbes.h"
#include "SaveStages.h"
#include "Stages.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Game.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Hud/MinimapUI.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Ingame.h"
#include "Game/Menus/Screens/MapScreen.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/LevelState.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek::test
{
	const char* const Waystation = "waystation";

	namespace
	{
		// The entity of the level that carries the editor name.
		Entity* Named(const std::string& name)
		{
			LevelState* level = Level();
			if (level == nullptr)
				return nullptr;
			const ComponentListHandle editors = level->entitySystem.GetAll<EditorComponent>();
			for (const ComponentList::Entry& entry : *editors)
			{
				const EditorComponent& editor = entry.Get<EditorComponent>();
				if (editor.name == name)
					return editor.owner;
			}
			return nullptr;
		}

		fpRect WorldBounds(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}

		bool Talking()
		{
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetGame()->GetSimulators().GetConversationSimulator().IsConversationRunning();
		}

		std::optional<QuestCompletionStatus> QuestStatus(const char* quest)
		{
			Ingame* game = PlayingGame();
			if (game == nullptr || !game->GetPersistent())
				return std::nullopt;
			return game->GetPersistent()->questState.GetQuestStatus(InternString(quest));
		}

		bool Owns(const char* upgrade)
		{
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent() &&
				game->GetPersistent()->upgrades.HasUpgrade(InternString(upgrade));
		}

		MinimapUI* Minimap()
		{
			Ingame* game = PlayingGame();
			return game != nullptr ? game->GetGame()->GetWorld().hud.minimapUI.get() : nullptr;
		}

		// The entity the interact button would use now, by its editor name.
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

		// Up to the named entity until the interact button offers it, then
		// pressed until `done` holds; false after a failure.
		bool UseNamed(ProgramDriver& d, const std::string& name, const std::function<bool()>& done, float from = 0.0f)
		{
			const std::optional<std::optional<float>> x = d.Probe<std::optional<float>>([name] {
				const Entity* entity = Named(name);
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

		// A talk with the named speaker from its first line to its end,
		// each line gone on from with the accept key. The lines read.
		int TalkWith(ProgramDriver& d, const std::string& name)
		{
			if (!UseNamed(d, name, Talking))
				return 0;
			int lines = 0;
			for (int press = 0; press < 20; ++press)
			{
				const std::optional<bool> talking = d.Probe<bool>(Talking);
				if (!talking || !*talking)
					break;
				++lines;
				if (!d.Press("menu_accept") || !d.WaitUpdates(20))
					return lines;
			}
			d.Reach({"the talk with the " + name + " over", [] { return !Talking(); }, nullptr});
			return lines;
		}

		// The average colour of a picture of the driver's bundle.
		HueBand BandOf(const ProgramDriver& d, const std::string& picture)
		{
			const std::optional<Hsv> colour = TileColour(d.Bundle() / picture);
			return HueBand{colour ? colour->hue : 0.0f, 15.0f, 0.25f, 0.2f};
		}

		// "" when the window, where the entity stands, holds pixels of its
		// picture's colour: at least `least` of them, and with `beside` more
		// than twice as many as the same box two boxes to its side, where
		// the scenery it stands on is seen without it.
		std::string SeenOnScreen(const Screenshot& shot, const Entity& entity, const HueBand& band, const std::string& what,
			int least, bool beside)
		{
			const fpRect box = WorldBounds(entity);
			const std::optional<WindowRect> r = WorldToWindow(box);
			if (!r || r->Area() <= 0)
				return what + " out of the view";
			const int seen = PixelsInBand(shot, *r, band);
			const std::string at = " pixels in its colour at " + std::to_string(r->left) + ", " + std::to_string(r->top);
			if (seen < least)
				return what + " not on the screen: " + std::to_string(seen) + " of " + std::to_string(r->Area()) + at;
			if (beside)
			{
				const float side = entity.direction.x < 0.0f ? 2.0f : -2.0f;
				const std::optional<WindowRect> next =
					WorldToWindow({box.x + side * box.width, box.y, box.width, box.height});
				const int there = next ? PixelsInBand(shot, *next, band) : 0;
				if (seen <= 2 * there)
					return what + " not told from the scenery beside it: " + std::to_string(seen) + " against " +
						std::to_string(there) + at;
			}
			return {};
		}

		// The crystal placed in the hollow: the one with every generation
		// still before it.
		Entity* FirstCrystal()
		{
			for (Entity* crystal : EntitiesOf("crystal"))
				if (const SpreadComponent* spread = Of<SpreadComponent>(crystal); spread && spread->spreadsLeft == 2)
					return crystal;
			return nullptr;
		}

		MiniMapRenderer* MinimapRenderer()
		{
			MinimapUI* minimap = Minimap();
			return minimap != nullptr ? dynamic_cast<MiniMapRenderer*>(minimap->GetMap()) : nullptr;
		}
	}

	std::optional<WaystationView> ReadWaystation()
	{
		if (!PlayingIn(Waystation))
			return std::nullopt;
		WaystationView view;
		const std::vector<Entity*> crystals = EntitiesOf("crystal");
		view.crystals = crystals.size();
		const Entity* first = FirstCrystal();
		for (Entity* crystal : crystals)
		{
			const SpreadComponent* spread = Of<SpreadComponent>(crystal);
			if (spread == nullptr || first == nullptr)
			{
				view.generationsRight = false;
				continue;
			}
			const int distance = std::abs(int(std::floor(crystal->position.x / 120.0f)) -
									 int(std::floor(first->position.x / 120.0f))) +
				std::abs(int(std::floor(crystal->position.y / 120.0f)) - int(std::floor(first->position.y / 120.0f)));
			view.generationsRight = view.generationsRight && spread->spreadsLeft == 2 - distance;
		}
		for (Entity* beetle : EntitiesOf("critter"))
		{
			++view.beetles;
			const ActorComponent* actor = Of<ActorComponent>(beetle);
			view.beetlesZoned = view.beetlesZoned && actor != nullptr && actor->spawnZoneId != 0;
		}
		Entity* podium = Named("minimap_podium");
		const AudioComponent* music = Of<AudioComponent>(podium);
		view.podiumMusic = music != nullptr && music->musicEnabled;
		const PodiumComponent* used = Of<PodiumComponent>(podium);
		view.podiumUsed = used != nullptr && used->used;
		if (const MiniMapRenderer* renderer = MinimapRenderer(); renderer != nullptr && Minimap()->IsVisible())
			view.questGatedPings = renderer->GetQuestGatedPingCount();
		return view;
	}

	bool AtTheHubTube(ProgramDriver& d, const std::string& hub)
	{
		const std::string tube = hub + "_teleporter_01";
		if (!UseNamed(d, tube, [] { return ShownMapScreen() != nullptr; }))
			return false;
		const Stage map{"the tube map of " + hub,
			[] {
				const MapScreen* screen = ShownMapScreen();
				return screen != nullptr && screen->GetMapMode() == MapScreen::TeleporterMap;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the tube map"); }};
		if (!d.Reach(map))
			return false;
		const std::optional<std::string> current = d.Probe<std::string>([] {
			const MapScreen* screen = ShownMapScreen();
			return screen != nullptr && screen->model ? std::string(screen->model->GetCurrentTeleporter().c_str())
													  : std::string();
		});
		EXPECT_EQ(current.value_or(""), tube) << "the tube the map was opened at";
		if (!d.Press("menu_cancel"))
			return false;
		return d.Reach({"the tube map closed", [] { return OpenGameMenus() == nullptr; }, nullptr});
	}

	bool IntoTheWaystation(ProgramDriver& d, const std::string& hub, const std::string& door)
	{
		if (!ThroughTheDoor(d, hub, door))
			return false;
		const Stage in{InTheWaystation,
			[] { return PlayingIn(Waystation) && Named("archivist") != nullptr && PlayerMiddle().has_value(); },
			[](const Screenshot& shot) { return MiddleLit(shot, "the waystation's hall"); }};
		return d.Reach(in);
	}

	bool TheArchivistAndThePodium(ProgramDriver& d)
	{
		// His first talk tells of the tubes and begins their quest; the
		// waystation's own tube, seen on the way in, counts for it.
		if (TalkWith(d, "archivist") < 2)
		{
			if (!d.Failed())
				d.Fail("the archivist's talk", "fewer than two lines");
			return false;
		}
		EXPECT_NE(d.Probe<std::optional<QuestCompletionStatus>>([] { return QuestStatus("quest_tubes"); })
					  .value_or(std::nullopt)
					  .value_or(QuestCompletionStatus::Locked),
			QuestCompletionStatus::Locked)
			<< "quest_tubes after the archivist's first talk";

		// The podium's music plays near it; the podium gives the map.
		d.Mark(AtThePodium);
		const std::optional<std::optional<WaystationView>> before = d.Probe<std::optional<WaystationView>>(ReadWaystation);
		if (!before || !*before)
			return false;
		EXPECT_TRUE((*before)->podiumMusic) << "the podium's music before it was used";
		EXPECT_FALSE((*before)->podiumUsed);
		if (!UseNamed(d, "minimap_podium", [] { return Owns("minimap"); }))
			return false;
		const Stage framed{PodiumUsed,
			[] {
				const MinimapUI* minimap = Minimap();
				return Owns("minimap") && Owns("minimap.mineral_detector") && Owns("minimap.quest_pointer") &&
					minimap != nullptr && minimap->IsVisible() && MinimapRenderer() != nullptr &&
					OpenGameMenus() == nullptr;
			},
			[](const Screenshot& shot) {
				const MiniMapRenderer* map = MinimapRenderer();
				return LitShare(shot, CanvasToWindow(map->screenRect), 4, "the minimap");
			}};
		if (!d.Reach(framed))
			return false;
		const std::optional<std::optional<WaystationView>> after = d.Probe<std::optional<WaystationView>>(ReadWaystation);
		if (!after || !*after)
			return false;
		EXPECT_FALSE((*after)->podiumMusic) << "the podium's music once it was used";
		EXPECT_TRUE((*after)->podiumUsed);
		// The hollow's stair waits on the map quest, the only door that does.
		EXPECT_EQ((*after)->questGatedPings.value_or(0), 1u) << "doors the minimap keeps for a quest";

		// With the map owned his next talk marks the far tubes: the quest
		// map opens and travels to them, and its done prompt closes it.
		if (!UseNamed(d, "archivist", Talking))
			return false;
		for (int press = 0; press < 20; ++press)
		{
			const std::optional<bool> talking = d.Probe<bool>(Talking);
			if (!talking || !*talking)
				break;
			if (!d.Press("menu_accept") || !d.WaitUpdates(20))
				return false;
		}
		const Stage quest{"the quest map at its marks, its done prompt shown",
			[] {
				const MapScreen* screen = ShownMapScreen();
				return screen != nullptr && screen->GetMapMode() == MapScreen::QuestPointerMap &&
					screen->questDonePromptShown;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the quest map"); }};
		if (!d.Reach(quest) || !d.Press("menu_accept"))
			return false;
		const Stage told{"the map quest's popup", [] { return AskedInTheGame() != nullptr; },
			[](const Screenshot& shot) { return MiddleLit(shot, "the popup"); }};
		if (!d.Reach(told) || !d.WaitUpdates(10) || !d.Press("menu_accept"))
			return false;
		return d.Reach({"quest_find_map done, back in play",
			[] {
				return QuestStatus("quest_find_map") == QuestCompletionStatus::Completed && OpenGameMenus() == nullptr &&
					AskedInTheGame() == nullptr && !Talking();
			},
			nullptr});
	}

	bool ThroughTheHollow(ProgramDriver& d, const std::string& hub)
	{
		// Turned, the wheel opens the gate.
		const auto gateOpen = [] {
			const GateComponent* gate = Of<GateComponent>(Named("hollow_gate"));
			return gate != nullptr && gate->open;
		};
		if (!UseNamed(d, "hollow_wheel", gateOpen))
			return false;
		// Past the gate up the first step, dug down through its far end
		// into the crawl under the shelf (the rock here splits only up and
		// down), and along the crawl to the crystal.
		const std::optional<std::optional<float>> crystalX = d.Probe<std::optional<float>>([] {
			const Entity* crystal = FirstCrystal();
			return crystal ? std::optional<float>(crystal->position.x) : std::nullopt;
		});
		if (!crystalX || !*crystalX)
		{
			d.Fail("the hollow's crystal", "no crystal in the waystation");
			return false;
		}
		if (!StepTo(d, **crystalX - 5.0f * 120.0f, "on the hollow's first step", 40.0f))
			return false;
		DigDown(d);
		if (d.Failed() || !StepTo(d, **crystalX - 120.0f, "in the hollow's crawl", 40.0f))
			return false;
		const HueBand crystalColour = BandOf(d, "Textures/Waystation/crystal.png");
		const HueBand beetleColour = BandOf(d, "Textures/Waystation/critter.png");
		const Stage crawl{"in the hollow's crawl, the crystal and a beetle in view",
			[] {
				const std::optional<iVector2> under = TileUnderFeet();
				const Entity* crystal = FirstCrystal();
				return crystal != nullptr && under && under->y == int(std::floor(crystal->position.y / 120.0f)) &&
					!EntitiesOf("critter").empty();
			},
			[crystalColour, beetleColour](const Screenshot& shot) {
				// A thin shard in a tile's box; a sixth of its own box
				// for a beetle, told from the floor beside it.
				const std::string crystal = SeenOnScreen(shot, *FirstCrystal(), crystalColour, "the crystal", 30, false);
				if (!crystal.empty())
					return crystal;
				std::string beetle = "no beetle";
				for (const Entity* critter : EntitiesOf("critter"))
				{
					const std::optional<WindowRect> box = WorldToWindow(WorldBounds(*critter));
					beetle = SeenOnScreen(shot, *critter, beetleColour, "a beetle", box ? box->Area() / 6 : 1, true);
					if (beetle.empty())
						break;
				}
				return beetle;
			}};
		if (!d.Reach(crawl))
			return false;
		const std::optional<std::optional<WaystationView>> view = d.Probe<std::optional<WaystationView>>(ReadWaystation);
		if (!view || !*view)
			return false;
		EXPECT_GE((*view)->crystals, 1u);
		EXPECT_LE((*view)->crystals, 13u);
		EXPECT_TRUE((*view)->generationsRight) << "a crystal's generations left against its distance from the first";
		EXPECT_EQ((*view)->beetles, 3u);
		EXPECT_TRUE((*view)->beetlesZoned) << "a beetle without its zone";
		// The map quest done, the minimap pings the stair too.
		EXPECT_EQ((*view)->questGatedPings.value_or(1), 0u) << "doors the minimap keeps for a quest";
		if (!ListenForTheSave(d))
			return false;
		return ThroughTheDoor(d, Waystation, "hollow_stair") &&
			d.Reach({"up the hollow's stair into " + hub, [hub] { return PlayingIn(hub) && PlayerMiddle().has_value(); },
				nullptr});
	}
}
