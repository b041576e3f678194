#include "BetweenStages.h"

#include "CaveStages.h"
#include "CharacterStages.h"
#include "LevelProbes.h"
#include "SaveStages.h"
#include "SoundMatcher.h"
#include "Stages.h"
#include "WaveRecording.h"

#include "Common/Engine/Popup.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/System/Core/System.h"
#include "Common/UserInterface/Label.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/FilterComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Entities/SpawnSoundComponent.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Definitions/AudioComponentDefinition.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Game.h"
#include "Game/Hud/MiniMapPainting.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Hud/MinimapUI.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Hud/WorldMapRenderer.h"
#include "Game/Ingame.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/CollectibleSlotButton.h"
#include "Game/Menus/Screens/CollectiblesScreen.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/MapScreen.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Sequences/SequenceGainAbility.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/PointerHandler.h"
#include "Game/State/QuestState.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/LevelGraphHandler.h"
#include "Game/World/Level/LevelState.h"
#include "Game/World/Tileset.h"
#include "Menus/IndicatorBar.h"
#include "Menus/MenuLines.h"
#include "Menus/PopupMenu.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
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



		// A talk with the named speaker from its first line to its end,
		// each line gone on from with the accept key. The lines read.
		int TalkWith(ProgramDriver& d, const std::string& name, const std::function<void(ProgramDriver&)>& during = {})
		{
			if (!UseNamed(d, name, Talking))
				return 0;
			if (during)
				during(d);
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

		// The upgrade of the podium's presentation while it plays: the first
		// unfinished "gain_ability" among the level's sequences, the one its
		// driver plays. None while no such sequence runs.
		std::optional<std::string> GainingAbility()
		{
			const LevelState* level = Level();
			if (level == nullptr)
				return std::nullopt;
			for (const std::shared_ptr<Sequence>& sequence : level->activeSequences)
				if (sequence && !sequence->done && sequence->typeName == "gain_ability")
				{
					const auto* gain = dynamic_cast<const SequenceGainAbility*>(sequence.get());
					return gain != nullptr ? gain->ability : std::string("not a gain");
				}
			return std::nullopt;
		}

		// The minimap's glow, from its first colour key to its last: pale to
		// deep blue, bright; the frame's dark slate and the map's earth stay
		// out.
		const HueBand GlowBlue{207.0f, 20.0f, 0.25f, 0.5f};

		bool MinimapGlows()
		{
			const MinimapUI* minimap = Minimap();
			return minimap != nullptr && minimap->GetGlow() != nullptr;
		}

		// The minimap's window rectangle and its middle half, where one glow
		// placed at the map's centre lies, and where the map's icons along
		// its edges are not.
		std::pair<WindowRect, WindowRect> MinimapWindow()
		{
			const WindowRect r = CanvasToWindow(MinimapRenderer()->screenRect);
			const int w = r.right - r.left;
			const int h = r.bottom - r.top;
			return {r, WindowRect{r.left + w / 4, r.top + h / 4, r.right - w / 4, r.bottom - h / 4}};
		}

		// "" when the minimap shows one glow over its middle: one in forty
		// of its pixels in the glow's blue, most of them in its middle half.
		// A glow placed elsewhere, or a second one beside it, fails. `seen`:
		// the glow's pixels in the middle half.
		std::string OneGlowOverTheMinimap(const Screenshot& shot, int& seen)
		{
			if (MinimapRenderer() == nullptr)
				return "no minimap";
			const auto [whole, middle] = MinimapWindow();
			const int all = PixelsInBand(shot, whole, GlowBlue);
			seen = PixelsInBand(shot, middle, GlowBlue);
			if (all * 40 < whole.Area())
				return "the minimap's glow on " + std::to_string(all) + " of " + std::to_string(whole.Area()) +
					" pixels";
			if (seen * 2 <= all)
				return "the minimap's glow off its middle: " + std::to_string(seen) + " of its " +
					std::to_string(all) + " pixels there";
			return {};
		}

		// "" when no glow lies over the minimap's middle: fewer of its
		// pixels in the glow's blue than a quarter of what one glow lit
		// there (`glowing`), or, with none seen to compare, than one in a
		// hundred of them.
		std::string NoGlowOverTheMinimap(const Screenshot& shot, int glowing)
		{
			if (MinimapRenderer() == nullptr)
				return "no minimap";
			const WindowRect middle = MinimapWindow().second;
			const int seen = PixelsInBand(shot, middle, GlowBlue);
			if (glowing > 0 ? seen * 4 >= glowing : seen * 100 >= middle.Area())
				return "a glow over the minimap: " + std::to_string(seen) + " of the " + std::to_string(middle.Area()) +
					" pixels of its middle in its blue";
			return {};
		}

		// The title label of the message card the game's popup host shows;
		// null without one.
		const Label* ShownPopupTitle()
		{
			auto* game = dynamic_cast<Ingame*>(System::GetActiveScreen());
			const PopupMenu* host =
				game != nullptr && game->GetGame() != nullptr ? game->GetGame()->GetPopupHost() : nullptr;
			const MenuItem* card =
				host != nullptr && host->popupMenu ? host->popupMenu->FindChildPtr("message_menu_card") : nullptr;
			return card != nullptr ? dynamic_cast<const Label*>(card->FindChildPtr("label_header")) : nullptr;
		}

		// The pause key pressed until the game menus open, as a player
		// presses it again when the game was not yet free to pause.
		bool PauseTheGame(ProgramDriver& d)
		{
			for (int press = 0; press < 20; ++press)
			{
				if (!d.Press("menu_pause") || !d.WaitUpdates(10))
					return false;
				if (d.Probe<bool>([] { return OpenGameMenus() != nullptr; }).value_or(false))
					return true;
			}
			d.Fail("the game menus", "the pause key never opened them");
			return false;
		}

		// Backed out of the game menus screen by screen.
		void CloseTheMenus(ProgramDriver& d)
		{
			for (int press = 0; press < 5; ++press)
			{
				if (!d.Probe<bool>([] { return OpenGameMenus() != nullptr; }).value_or(true) ||
					!d.Press("menu_cancel") || !d.WaitUpdates(10))
					break;
			}
		}

		// The minimap's pixel of a tile, as its texture is given it; none
		// before its first paint or outside the grid.
		std::optional<Color32> MinimapPixel(const iVector2& tile)
		{
			const MiniMapRenderer* renderer = MinimapRenderer();
			const LevelState* level = Level();
			if (renderer == nullptr || level == nullptr || renderer->GetPixels() == nullptr)
				return std::nullopt;
			const ByteGrid& grid = level->tileFlags;
			if (tile.x < 0 || tile.y < 0 || tile.x >= grid.GetWidth() || tile.y >= grid.GetHeight())
				return std::nullopt;
			return renderer->GetPixels()[std::size_t(tile.x) + std::size_t(tile.y) * std::size_t(grid.GetWidth())];
		}

		bool SameColour(const std::optional<Color32>& pixel, const Color4& colour)
		{
			const Color32 want = colour.ToRGBA8();
			return pixel && pixel->r == want.r && pixel->g == want.g && pixel->b == want.b;
		}

		iVector2 TileOf(const fpVector2& point)
		{
			return {int(std::floor(point.x / MiniMap::TileSize)), int(std::floor(point.y / MiniMap::TileSize))};
		}

		// The tiles under an entity's bounds.
		std::vector<iVector2> TilesUnder(const Entity& entity)
		{
			const fpRect box = WorldBounds(entity);
			std::vector<iVector2> tiles;
			const iVector2 from = TileOf({box.x + 1.0f, box.y + 1.0f});
			const iVector2 to = TileOf({box.x + box.width - 1.0f, box.y + box.height - 1.0f});
			for (int y = from.y; y <= to.y; ++y)
				for (int x = from.x; x <= to.x; ++x)
					tiles.push_back({x, y});
			return tiles;
		}

		// What the minimap paints where the player and the gate stand and
		// on the level's ore, against the level's own colours: "" when the
		// player's tile is open, every ore tile shows the resource colour
		// and the gate's tiles the fog's while it is shut, the open colour
		// once it is open.
		std::string MinimapPaintWrong(bool gateOpen)
		{
			const LevelState* level = Level();
			const LevelDefinition* definition = level != nullptr ? level->currentLevel : nullptr;
			const std::optional<fpVector2> player = PlayerMiddle();
			const Entity* gate = Named("hollow_gate");
			if (definition == nullptr || !player || gate == nullptr || MinimapPixel(TileOf(*player)) == std::nullopt)
				return "no minimap painted";
			if (!SameColour(MinimapPixel(TileOf(*player)), definition->minimapOpenColor))
				return "the player's tile not in the open colour";
			const ByteGrid& flags = level->tileFlags;
			int ore = 0;
			for (int y = 0; y < flags.GetHeight(); ++y)
				for (int x = 0; x < flags.GetWidth(); ++x)
				{
					const uint8_t flag = flags.Get(x, y, 0);
					if ((flag & 0x80) == 0 || (flag & 0x4C) != 0)
						continue;
					++ore;
					if (!SameColour(MinimapPixel({x, y}), definition->minimapResourceColor))
						return "the ore at " + std::to_string(x) + ", " + std::to_string(y) + " not in the resource colour";
				}
			if (ore == 0)
				return "no ore in the level";
			// The gate stands in the open; were every tile under it rock, as
			// in a gate placed wrong, nothing here would be judged.
			int compared = 0;
			for (const iVector2& tile : TilesUnder(*gate))
			{
				if (SolidTile(tile).value_or(true))
					continue;
				++compared;
				const Color4& want = gateOpen ? definition->minimapOpenColor : definition->minimapFOWColor;
				if (!SameColour(MinimapPixel(tile), want))
					return std::string("the gate's tile at ") + std::to_string(tile.x) + ", " + std::to_string(tile.y) +
						(gateOpen ? " not open" : " not in the fog's colour");
			}
			if (compared == 0)
				return "no open tile under the gate to compare";
			return {};
		}

		// "" when the minimap keeps most of the shut gate's tiles as blocks
		// on the way. Once the gate opens its tiles are painted open, which
		// the paint's own check reads.
		std::string ShutGateBlocksWrong()
		{
			const MiniMapRenderer* map = MinimapRenderer();
			const Entity* gate = Named("hollow_gate");
			if (map == nullptr || gate == nullptr)
				return "no minimap or no gate";
			const std::vector<iVector2> tiles = TilesUnder(*gate);
			std::size_t blocked = 0;
			for (const iVector2& tile : tiles)
				if (map->GetBlockTiles().contains(tile))
					++blocked;
			if (blocked * 2 < tiles.size())
				return std::to_string(blocked) + " of the shut gate's " + std::to_string(tiles.size()) +
					" tiles blocks on the minimap";
			return {};
		}

		// "" when the minimap draws the named entity's icon this frame: its
		// own picture, at the entity's place on the map.
		std::string IconWrong(const char* name)
		{
			const MiniMapRenderer* map = MinimapRenderer();
			Entity* entity = Named(name);
			const MinimapComponent* marked = Of<MinimapComponent>(entity);
			if (map == nullptr || entity == nullptr || marked == nullptr)
				return std::string("no minimap, or no ") + name + " marked for it";
			const float scale = map->GetTileScale();
			const fpRect& view = map->GetView().viewRect;
			const fpVector2 at{map->screenRect.x + scale * (entity->position.x - view.x) / MiniMap::TileSize,
				map->screenRect.y + scale * (entity->position.y - view.y) / MiniMap::TileSize};
			for (const MiniMapRenderer::Icon& icon : map->GetIcons())
			{
				if (icon.texture != &marked->texture)
					continue;
				const fpVector2 size = icon.texture->region.Size();
				// Drawn centred over the entity's place, standing on it.
				if (std::fabs(icon.position.x + size.x * 0.5f - at.x) <= size.x &&
					icon.position.y <= at.y + 1.0f && icon.position.y + size.y >= at.y - size.y)
					return {};
				return std::string(name) + "'s icon off its place on the minimap";
			}
			return std::string("no icon of ") + name + " on the minimap";
		}

		// "" when the minimap on the screen shows its open colour: some of
		// its pixels within a few steps of it.
		std::string MinimapShowsOpen(const Screenshot& shot)
		{
			const MiniMapRenderer* map = MinimapRenderer();
			const LevelState* level = Level();
			if (map == nullptr || level == nullptr || level->currentLevel == nullptr)
				return "no minimap";
			const WindowRect r = CanvasToWindow(map->screenRect);
			const Color32 open = level->currentLevel->minimapOpenColor.ToRGBA8();
			int seen = 0;
			for (int y = std::max(r.top, 0); y < std::min(r.bottom, shot.height); ++y)
				for (int x = std::max(r.left, 0); x < std::min(r.right, shot.width); ++x)
				{
					const std::array<std::uint8_t, 3> pixel = shot.At(x, y);
					if (std::abs(pixel[0] - open.r) <= 12 && std::abs(pixel[1] - open.g) <= 12 &&
						std::abs(pixel[2] - open.b) <= 12)
						++seen;
				}
			if (seen * 50 < r.Area())
				return "the minimap's open colour on " + std::to_string(seen) + " of " + std::to_string(r.Area()) +
					" pixels";
			return {};
		}

		// Where each porter stands, resting one first.
		std::optional<std::pair<float, float>> Porters()
		{
			const Entity* resting = Named("porter_resting");
			const Entity* busy = Named("porter_busy");
			if (resting == nullptr || busy == nullptr)
				return std::nullopt;
			return std::pair<float, float>{resting->position.x, busy->position.x};
		}

		// While a talk holds the hall the frozen porter stands where he is
		// and the busy one walks on.
		void WatchThePorters(ProgramDriver& d)
		{
			float restingMoved = 0.0f;
			float busyMoved = 0.0f;
			const std::optional<std::optional<std::pair<float, float>>> first =
				d.Probe<std::optional<std::pair<float, float>>>(Porters);
			if (!first || !*first)
			{
				ADD_FAILURE() << "no porters in the hall";
				return;
			}
			for (int look = 0; look < 8; ++look)
			{
				if (!d.WaitUpdates(30))
					return;
				const auto now = d.Probe<std::optional<std::pair<float, float>>>(Porters).value_or(std::nullopt);
				const auto talking = d.Probe<bool>(Talking).value_or(false);
				if (!now || !talking)
					break;
				restingMoved = std::max(restingMoved, std::fabs(now->first - (*first)->first));
				busyMoved = std::max(busyMoved, std::fabs(now->second - (*first)->second));
			}
			// The busy one picks a new spot within its round every second
			// or two, now and then one a few steps off: any walk shows it
			// is not held; the frozen one stands exactly still.
			EXPECT_LT(restingMoved, 1.0f) << "the frozen porter walked during the talk";
			EXPECT_GT(busyMoved, 2.0f) << "the busy porter stood during the talk";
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
		view.signs = EntitiesOf("minimap_sign").size();
		Entity* podium = Named("minimap_podium");
		const AudioComponent* music = Of<AudioComponent>(podium);
		view.podiumMusic = music != nullptr && music->musicEnabled;
		const PodiumComponent* used = Of<PodiumComponent>(podium);
		view.podiumUsed = used != nullptr && used->used;
		if (const MiniMapRenderer* renderer = MinimapRenderer(); renderer != nullptr && Minimap()->IsVisible())
		{
			view.questGatedPings = renderer->GetQuestGatedPingCount();
			view.mapPointers = renderer->GetParticleCount();
		}
		const Ingame* game = PlayingGame();
		if (game != nullptr && game->GetPersistent())
		{
			const Persistent& state = *game->GetPersistent();
			for (const CollectibleEntry& entry : state.collectibles.entries)
				view.findsSeen += (entry.flags & CollectibleEntry::Seen) != 0 ? 1 : 0;
			if (const CollectorDefinition* archivist = DefinitionTable<CollectorDefinition>::Instance().Find(InternString("archivist")))
				for (const CollectorReward& reward : archivist->rewards)
					view.blueprints += state.upgrades.blueprints.contains(reward.blueprint) ? 1 : 0;
		}
		return view;
	}

	std::shared_ptr<const void> NoteTheWaystation(ProgramDriver& d, const std::shared_ptr<WaystationNotes>& notes)
	{
		return d.Watch([notes] {
			LevelState* level = Level();
			if (level == nullptr || !PlayingIn(Waystation))
				return;
			const ComponentListHandle cells = level->entitySystem.GetAll<CellComponent>();
			for (const ComponentList::Entry& entry : *cells)
				if ((entry.Get<CellComponent>().filter & CollisionType::UpdateArea) != 0)
				{
					notes->components.insert("CellComponent");
					break;
				}
			if (level->entitySystem.GetAll<FilterComponent>()->Size() > 0)
				notes->components.insert("FilterComponent");
			if (level->entitySystem.GetAll<SpawnSoundComponent>()->Size() > 0)
				notes->components.insert("SpawnSoundComponent");
			notes->crystals = EntitiesOf("crystal").size();
		});
	}

	std::string IconOnTheMinimap(ProgramDriver& d, const char* name)
	{
		std::string wrong = "not read";
		for (int look = 0; look < 6; ++look)
		{
			wrong = d.Probe<std::string>([name] { return IconWrong(name); }).value_or("not read");
			if (wrong.empty() || !d.WaitUpdates(5))
				break;
		}
		return wrong;
	}

	bool ThePodiumSilent(ProgramDriver& d)
	{
		const std::optional<std::optional<float>> podium = d.Probe<std::optional<float>>([] {
			const Entity* entity = Named("minimap_podium");
			return entity ? std::optional<float>(entity->position.x) : std::nullopt;
		});
		if (!podium || !*podium)
		{
			d.Fail("the used podium", "no podium in the hall");
			return false;
		}
		// Three seconds for a music box that played on to fade.
		if (!StepTo(d, **podium, "by the used podium", 60.0f) || !d.WaitUpdates(180))
			return false;
		constexpr std::int64_t Listen = std::int64_t(ProgramDriver::MusicSpan * ProgramDriver::WaveRate);
		const std::int64_t from = d.WaveMark();
		if (!d.WaitForRecording(from + Listen, "the hall by the used podium"))
			return false;
		const SoundSearch search = d.FindSound(ReadWave(d.WaveFile()), from, from + Listen, "music_musicbox");
		EXPECT_EQ(search.error, "");
		EXPECT_FALSE(search.found) << "the music box by the used podium: score " << search.score << " over "
								   << search.threshold;
		return true;
	}

	std::optional<DoorPing> StairPing()
	{
		LevelState* level = Level();
		const MiniMapRenderer* renderer = MinimapRenderer();
		const MinimapComponent* stair = Of<MinimapComponent>(Named("hollow_stair"));
		if (level == nullptr || !PlayingIn(Waystation) || renderer == nullptr || stair == nullptr)
			return std::nullopt;
		DoorPing ping;
		ping.used = stair->disableMapPing;
		ping.pings = renderer->GetPingCount();
		// A map ping's pointer goes by the empty name and the entity's id.
		for (const auto& [key, pointer] : level->hudPointers)
			if (key.name.empty() && key.id == int32_t(stair->GetEntityId()) && pointer && !pointer->hidden)
				ping.shown = true;
		return ping;
	}

	bool TheStairsPing(ProgramDriver& d, bool used)
	{
		const std::optional<std::optional<std::pair<float, float>>> at =
			d.Probe<std::optional<std::pair<float, float>>>([] {
				const Entity* stair = Named("hollow_stair");
				const std::optional<fpVector2> player = PlayerMiddle();
				return stair != nullptr && player
					? std::optional<std::pair<float, float>>(std::pair<float, float>{stair->position.x, player->x})
					: std::nullopt;
			});
		if (!at || !*at)
		{
			d.Fail("the hollow's stair", "no stair in the waystation");
			return false;
		}
		// A few steps short of it on the hollow's side, west, where its ping
		// is in the view and neither the player nor the offer to use the
		// door covers it.
		const auto [stairX, playerX] = **at;
		const float by = stairX - 300.0f;
		if (std::fabs(playerX - by) > 60.0f && !StepTo(d, by, "a few steps short of the hollow's stair", 60.0f))
			return false;
		// The crosshair's bright gold; the door's wood, of a like hue, is
		// duller and darker.
		HueBand crosshair = BandOf(d, "Textures/Pointers/crosshair.png");
		crosshair.saturation = 0.5f;
		crosshair.value = 0.6f;
		const std::string what = used ? "the used hollow's stair, no ping on it" : "the hollow's stair pinged";
		const Stage seen{what,
			[used] {
				const std::optional<DoorPing> ping = StairPing();
				return ping && ping->used == used && ping->shown == !used;
			},
			[used, crosshair](const Screenshot& shot) {
				const MinimapComponent* stair = Of<MinimapComponent>(Named("hollow_stair"));
				if (stair == nullptr)
					return std::string("no stair");
				// The ping's crosshair stands over the stair's middle and
				// bobs up to a tile above it.
				const fpVector2 target = PointerHandler::GetPointerTarget(InternString("map_ping"), WorldBounds(*stair->owner));
				const std::optional<WindowRect> r = WorldToWindow({target.x - 70.0f, target.y - 130.0f, 140.0f, 180.0f});
				if (!r || r->Area() <= 0)
					return std::string("the stair's ping out of the view");
				const int lit = PixelsInBand(shot, *r, crosshair);
				const std::string count = std::to_string(lit) + " of " + std::to_string(r->Area()) + " pixels";
				if (!used && lit * 100 < r->Area())
					return "the stair's ping not seen: its gold on " + count;
				if (used && lit * 400 >= r->Area())
					return "a ping's gold over the used stair on " + count;
				return std::string();
			}};
		if (!d.Reach(seen))
			return false;
		const std::optional<std::optional<DoorPing>> ping = d.Probe<std::optional<DoorPing>>(StairPing);
		if (ping && *ping)
			std::cout << "[ pings    ] " << (*ping)->pings << " pings kept by the minimap, the stair "
					  << (used ? "used" : "not used") << "\n";
		return true;
	}

	bool TheMinimapWithoutAGlow(ProgramDriver& d)
	{
		const auto framed = [] { return Minimap() != nullptr && Minimap()->IsVisible() && MinimapRenderer() != nullptr; };
		if (!d.Reach({"the minimap framed", framed, nullptr}))
			return false;
		for (int look = 0; look < 6; ++look)
		{
			if (!d.WaitUpdates(10))
				return false;
			EXPECT_FALSE(d.Probe<bool>(MinimapGlows).value_or(true)) << "a glow over the minimap, look " << look;
		}
		return d.Reach({"the minimap without a glow", [framed] { return framed() && !MinimapGlows(); },
			[](const Screenshot& shot) {
				const std::string lit = LitShare(shot, CanvasToWindow(MinimapRenderer()->screenRect), 4, "the minimap");
				return lit.empty() ? NoGlowOverTheMinimap(shot, 0) : lit;
			}});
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
		// Before any ride the map offers no tube to go to and shows the way
		// back, frozen until a ride away stores the tube to return to.
		const std::optional<std::string> prompts = d.Probe<std::string>([] {
			const GameMenusUI* menus = OpenGameMenus();
			if (menus == nullptr || menus->indicatorBar == nullptr)
				return std::string("no prompts");
			std::string wrong;
			for (const char* key : {"menu_teleport_prompt", "menu_quick_return_teleport"})
			{
				const auto& entries = menus->indicatorBar->entries;
				const auto entry = std::find_if(entries.begin(), entries.end(),
					[key](const IndicatorBarEntry& shown) { return shown.textKey == key; });
				if (entry == entries.end())
					wrong += std::string(" no ") + key;
				else if (!entry->frozen)
					wrong += std::string(" ") + key + " not frozen";
			}
			return wrong;
		});
		EXPECT_EQ(prompts.value_or("no probe"), "") << "the hub tube's prompts before any ride";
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
		if (TalkWith(d, "archivist", WatchThePorters) < 2)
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
		EXPECT_EQ((*before)->signs, 1u) << "the minimap's sign before the podium was used";
		// Used, the podium plays its presentation, the gain of the minimap,
		// which gives the map near its end. Its steps may take a frame each,
		// so every frame is looked at.
		if (!UseNamed(d, "minimap_podium", [] { return Offered() == "minimap_podium"; }) || !d.PressPad("interact"))
			return false;
		std::string presented;
		for (int frame = 0; frame < 120 && presented.empty(); ++frame)
		{
			const std::optional<std::pair<std::string, bool>> now = d.Probe<std::pair<std::string, bool>>(
				[] { return std::pair<std::string, bool>{GainingAbility().value_or(""), Owns("minimap")}; });
			if (!now || !d.WaitUpdates(1))
				return false;
			presented = now->first;
			if (now->second && presented.empty())
				break;
		}
		EXPECT_EQ(presented, "minimap") << "the gain_ability sequence the podium plays";
		if (!d.Reach({"the minimap owned", [] { return Owns("minimap"); }, nullptr}))
			return false;
		// Framed, the minimap shows one glow over it as it comes.
		const auto glowing = std::make_shared<int>(0);
		const Stage framed{PodiumUsed,
			[] {
				const MinimapUI* minimap = Minimap();
				return Owns("minimap") && Owns("minimap.mineral_detector") && Owns("minimap.quest_pointer") &&
					minimap != nullptr && minimap->IsVisible() && MinimapRenderer() != nullptr &&
					OpenGameMenus() == nullptr && MinimapGlows();
			},
			[glowing](const Screenshot& shot) {
				const MiniMapRenderer* map = MinimapRenderer();
				const std::string lit = LitShare(shot, CanvasToWindow(map->screenRect), 4, "the minimap");
				return lit.empty() ? OneGlowOverTheMinimap(shot, *glowing) : lit;
			}};
		if (!d.Reach(framed))
			return false;
		// The glow is a burst: it fades, and the blue it lit goes with it.
		if (!d.Reach({"the minimap's glow over",
				[] { return !MinimapGlows() && Minimap() != nullptr && Minimap()->IsVisible(); },
				[glowing](const Screenshot& shot) { return NoGlowOverTheMinimap(shot, *glowing); }}))
			return false;
		// The gain was heard as it was shown.
		if (!d.ExpectSound(*d.WaveAt(AtThePodium), "ability_gain"))
			return false;
		// Painted from the level's colours: open where the player is, the
		// ore in the resource colour, the shut gate's tiles in the fog's.
		const Stage painted{"the minimap painted",
			[] { return MinimapPaintWrong(false) != "no minimap painted"; }, MinimapShowsOpen};
		if (!d.Reach(painted))
			return false;
		EXPECT_EQ(d.Probe<std::string>([] { return MinimapPaintWrong(false); }).value_or("not read"), "");
		EXPECT_EQ(d.Probe<std::string>(ShutGateBlocksWrong).value_or("not read"), "");
		const std::optional<std::optional<WaystationView>> after = d.Probe<std::optional<WaystationView>>(ReadWaystation);
		if (!after || !*after)
			return false;
		EXPECT_FALSE((*after)->podiumMusic) << "the podium's music once it was used";
		EXPECT_TRUE((*after)->podiumUsed);
		// The hollow's stair waits on the map quest, the only door that does.
		EXPECT_EQ((*after)->questGatedPings.value_or(0), 1u) << "doors the minimap keeps for a quest";
		// Its gift taken, the podium's music box is not heard by it.
		if (!ThePodiumSilent(d))
			return false;

		// The quest map's marks as it travels: how many it was given, each
		// one in turn at the front, and each reached (no longer shown once
		// the travel is at it).
		struct QuestMarks
		{
			std::size_t most = 0;
			std::vector<std::string> fronts;
			std::set<std::string> reached;
		};
		const auto marks = std::make_shared<QuestMarks>();
		const std::shared_ptr<const void> noting = d.Watch([marks] {
			const MapScreen* screen = ShownMapScreen();
			const LevelState* level = Level();
			if (screen == nullptr || level == nullptr || screen->GetMapMode() != MapScreen::QuestPointerMap)
				return;
			const std::vector<LevelState::QuestMapMark>& queued = level->questPairs;
			marks->most = std::max(marks->most, queued.size());
			if (queued.empty())
				return;
			if (marks->fronts.empty() || marks->fronts.back() != queued.front().entity)
				marks->fronts.push_back(queued.front().entity);
			if (!queued.front().shown)
				marks->reached.insert(queued.front().entity);
		});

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
		const std::optional<QuestMarks> travelled = d.Probe<QuestMarks>([marks] { return *marks; });
		if (!travelled)
			return false;
		const std::vector<std::string> tubes{"chapel_teleporter_01", "foundry_teleporter_01"};
		EXPECT_EQ(travelled->most, tubes.size()) << "the marks the quest map was given";
		std::vector<std::string> fronts = travelled->fronts;
		std::sort(fronts.begin(), fronts.end());
		EXPECT_EQ(fronts, tubes) << "the marks the quest map travelled to, one after the other";
		EXPECT_EQ(travelled->reached, std::set<std::string>(tubes.begin(), tubes.end()))
			<< "the marks the quest map reached";
		// The popup that tells of the map: its own title, on the card the
		// player reads.
		const Stage told{"the map quest's popup", [] { return AskedInTheGame() != nullptr; },
			[](const Screenshot& shot) {
				const Label* title = ShownPopupTitle();
				return title != nullptr
					? LitShare(shot, CanvasToWindow(title->screenRect), 40, "the popup's title")
					: std::string("no title on the popup's card");
			}};
		if (!d.Reach(told))
			return false;
		const std::optional<std::pair<std::string, std::string>> titles =
			d.Probe<std::pair<std::string, std::string>>([] {
				const BasicPopup* asked = AskedInTheGame();
				const Label* shown = ShownPopupTitle();
				return std::pair<std::string, std::string>{asked != nullptr ? asked->title : "",
					shown != nullptr ? shown->GetDisplayText() : ""};
			});
		const std::optional<std::string> want = d.Probe<std::string>([] { return LineOf("popup_find_map_title"); });
		EXPECT_FALSE(want.value_or("").empty());
		EXPECT_EQ(titles.value_or(std::pair<std::string, std::string>{}).first, want.value_or("not read"))
			<< "the title the map quest's popup was given";
		EXPECT_EQ(titles.value_or(std::pair<std::string, std::string>{}).second, want.value_or("not read"))
			<< "the title the map quest's popup shows";
		if (!d.WaitUpdates(10) || !d.Press("menu_accept"))
			return false;
		if (!d.Reach({"quest_find_map done, back in play",
				[] {
					return QuestStatus("quest_find_map") == QuestCompletionStatus::Completed &&
						OpenGameMenus() == nullptr && AskedInTheGame() == nullptr && !Talking();
				},
				nullptr}))
			return false;
		// Beside him, the minimap marks the archivist.
		EXPECT_EQ(IconOnTheMinimap(d, "archivist"), "");
		return true;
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
		// The open gate's tiles are painted open.
		if (!d.Reach({"the open gate on the minimap", [] { return MinimapPaintWrong(true).empty(); }, nullptr}))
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
		// The dug tile is repainted open on the minimap within a frame or
		// two of its break. The pickaxe may take a tile beside the one
		// under the feet, so every tile round them is watched, update by
		// update: when it broke, and when the minimap first showed it open.
		// The minimap paints as it draws, and a program behind its clock
		// steps a few updates for one drawn frame: five updates allow for
		// that, where a repaint left to a later pass is many frames late.
		const std::optional<std::optional<iVector2>> feet = d.Probe<std::optional<iVector2>>(TileUnderFeet);
		if (!feet || !*feet)
		{
			d.Fail("on the hollow's first step", "no tile under the player's feet to dig");
			return false;
		}
		struct Dug
		{
			std::int64_t broke = -1;
			std::int64_t shown = -1;
		};
		struct Digging
		{
			std::int64_t update = 0;
			std::map<std::pair<int, int>, Dug> tiles;
		};
		const auto digging = std::make_shared<Digging>();
		for (int y = (*feet)->y; y <= (*feet)->y + 1; ++y)
			for (int x = (*feet)->x - 3; x <= (*feet)->x + 3; ++x)
				if (d.Probe<bool>([x, y] { return SolidTile({x, y}).value_or(false); }).value_or(false))
					digging->tiles[{x, y}] = {};
		const std::shared_ptr<const void> watching = d.Watch([digging] {
			const LevelState* level = Level();
			if (level == nullptr || level->currentLevel == nullptr)
				return;
			++digging->update;
			for (auto& [at, tile] : digging->tiles)
			{
				const iVector2 where{at.first, at.second};
				if (tile.broke < 0 && !SolidTile(where).value_or(true))
					tile.broke = digging->update;
				if (tile.broke >= 0 && tile.shown < 0 &&
					SameColour(MinimapPixel(where), level->currentLevel->minimapOpenColor))
					tile.shown = digging->update;
			}
		});
		DigDown(d);
		if (d.Failed() || !d.WaitUpdates(20))
			return false;
		const std::optional<Digging> dug = d.Probe<Digging>([digging] { return *digging; });
		std::size_t broken = 0;
		for (const auto& [at, tile] : dug.value_or(Digging{}).tiles)
		{
			if (tile.broke < 0)
				continue;
			++broken;
			EXPECT_TRUE(tile.shown >= 0 && tile.shown - tile.broke <= 5)
				<< "the dug tile " << at.first << ", " << at.second << " broke on update " << tile.broke
				<< ", shown open on the minimap on " << tile.shown;
		}
		EXPECT_GT(broken, 0u) << "no tile round the feet seen broken by the dig";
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
		// The lantern found, back to the hall for the archivist's reward;
		// the compass, then his second; and again through the hollow to
		// its stair.
		if (!IntoTheHollowsPocket(d))
			return false;
		EXPECT_EQ(SecretsOnTheMap(d).value_or(-1), 50) << "the waystation's secrets with the lantern found";
		if (!TheArchivistsReward(d, "pickaxe.deep_bite", "lamp.increased_area"))
			return false;
		// Up on the shelf the chain broken for the compass, the other find,
		// and back to the hall for its reward.
		if (!TheChainAndTheCompass(d))
			return false;
		EXPECT_EQ(SecretsOnTheMap(d).value_or(-1), 100) << "the waystation's secrets with both finds";
		if (!TheArchivistsReward(d, "lamp.increased_area", nullptr) ||
			!StepTo(d, **crystalX - 5.0f * 120.0f, "over the hollow's first step again", 40.0f) ||
			!StepTo(d, **crystalX - 120.0f, "down in the hollow's crawl again", 40.0f))
			return false;
		// By now the crystal has spread into the rock round it, never past
		// the reach of its two generations.
		const std::optional<std::optional<WaystationView>> grown = d.Probe<std::optional<WaystationView>>(ReadWaystation);
		if (!grown || !*grown)
			return false;
		EXPECT_GT((*grown)->crystals, 1u) << "the crystal never spread";
		EXPECT_LE((*grown)->crystals, 13u);
		EXPECT_TRUE((*grown)->generationsRight) << "a grown crystal's generations left against its distance";
		if (!ListenForTheSave(d))
			return false;
		// Open since the map quest and not yet used, the stair is pinged
		// until the player goes up it.
		if (!TheStairsPing(d, false))
			return false;
		return ThroughTheDoor(d, Waystation, "hollow_stair") &&
			d.Reach({"up the hollow's stair into " + hub, [hub] { return PlayingIn(hub) && PlayerMiddle().has_value(); },
				nullptr});
	}

	namespace
	{
		MapScreen* TheMapScreen()
		{
			Ingame* game = PlayingGame();
			if (game == nullptr)
				return nullptr;
			auto* menus = dynamic_cast<GameMenusUI*>(game->GetGame()->GetWorld().menus.gameMenus.get());
			return menus != nullptr ? menus->mapScreen.get() : nullptr;
		}

		// "" when the map's lines join exactly the pairs of used doors that
		// lead into each other, each line from one door's icon to its
		// partner's, and the doors the run went through are among them.
		// A line keeps no names: it is told by where it runs, the same
		// offset from its first door for every line.
		std::string ConnectionsWrong(const WorldMapModel& model, const std::vector<std::string>& walked)
		{
			const LevelState* level = Level();
			if (level == nullptr || !level->levelGraph)
				return "no level graph";
			std::map<std::string, fpVector2> used;
			for (const WorldMapModel::DoorItem& door : model.GetUsedDoors())
				used[door.name.c_str()] = door.position;
			struct Pair
			{
				std::string from;
				std::string to;
			};
			std::vector<Pair> pairs;
			std::set<std::string> paired;
			for (const auto& [name, item] : model.GetLevels())
			{
				const LevelNode* node = LevelGraphHandler::FindLevel(level->levelGraph, name);
				if (node == nullptr)
					continue;
				for (const std::vector<LevelDoor>* list : {&node->doors, &node->secondDoors})
					for (const LevelDoor& door : *list)
					{
						if (door.targetDoor == nullptr)
							continue;
						const std::string from = door.name.c_str();
						const std::string to = door.targetDoor->name.c_str();
						if (!used.count(from) || !used.count(to) || paired.count(from) || paired.count(to))
							continue;
						pairs.push_back({from, to});
						paired.insert(from);
						paired.insert(to);
					}
			}
			for (const std::string& door : walked)
				if (!paired.count(door))
					return door + ", gone through, not a used door joined to its partner on the map";
			const std::vector<WorldMapModel::Connection>& lines = model.GetConnections();
			if (lines.size() != pairs.size())
				return std::to_string(lines.size()) + " lines on the map for " + std::to_string(pairs.size()) +
					" pairs of used doors";
			std::optional<fpVector2> offset;
			std::vector<bool> taken(lines.size(), false);
			// A line runs from whichever of its two doors the map met first.
			for (const Pair& pair : pairs)
			{
				bool found = false;
				for (std::size_t i = 0; i < lines.size() && !found; ++i)
				{
					const WorldMapModel::Connection& line = lines[i];
					const fpVector2 drawn = fpVector2{std::cos(line.angle), std::sin(line.angle)} * line.length;
					for (const auto& [from, to] : {std::pair{pair.from, pair.to}, std::pair{pair.to, pair.from}})
					{
						const fpVector2 start = line.start - used[from];
						if (taken[i] || (drawn - (used[to] - used[from])).Length() > 1.5f ||
							(offset && (start - *offset).Length() > 1.5f))
							continue;
						offset = start;
						taken[i] = found = true;
						break;
					}
				}
				if (!found)
					return "no line between " + pair.from + " and " + pair.to;
			}
			return {};
		}

		// "" when the map lays the regions out round the town: the
		// waystation under it, the chapel's levels west of it, the
		// foundry's east, by where their pictures are placed.
		std::string LayoutWrong(const WorldMapModel& model, const std::string& hub)
		{
			const auto rect = [&model](const char* level) {
				const WorldMapModel::LevelItem* item = model.FindLevelItem(InternString(level));
				return item != nullptr ? std::optional<fpRect>(item->rect) : std::nullopt;
			};
			const std::optional<fpRect> town = rect(hub.c_str());
			const std::optional<fpRect> waystation = rect(Waystation);
			if (!town || !waystation)
				return "the town or the waystation not on the map";
			if (waystation->y < town->y + town->height - 1.0f || waystation->x >= town->x + town->width ||
				waystation->x + waystation->width <= town->x)
				return "the waystation not under the town";
			for (const char* chapel : {"chapel_crypt", "chapel_arena"})
			{
				const std::optional<fpRect> r = rect(chapel);
				if (!r || r->x + r->width > town->x + 1.0f)
					return std::string(chapel) + " not west of the town";
			}
			const std::optional<fpRect> foundry = rect("foundry_works");
			if (!foundry || foundry->x < town->x + town->width - 1.0f)
				return "foundry_works not east of the town";
			return {};
		}

		// "" when some of the map's lines between used doors are seen on it:
		// of the points along their middle halves inside the map's view, at
		// least half have a pixel of the line's colour by them.
		std::string LineSeenWrong(const Screenshot& shot, const Hsv& colour)
		{
			const MapScreen* screen = ShownMapScreen();
			if (screen == nullptr || !screen->model || screen->mapArea == nullptr)
				return "no map canvas";
			const WindowRect canvas = CanvasToWindow(screen->mapArea->screenRect);
			const fpVector2 offset = screen->mapArea->GetDrawOffset();
			int points = 0;
			int seen = 0;
			for (const WorldMapModel::Connection& line : screen->model->GetConnections())
				for (int step = 1; step <= 9; ++step)
				{
					const fpVector2 at = offset + line.start +
						fpVector2{std::cos(line.angle), std::sin(line.angle)} * line.length * (0.25f + 0.05f * step);
					const auto [x, y] = CanvasToWindow(at);
					if (x < canvas.left + 4 || y < canvas.top + 4 || x >= canvas.right - 4 || y >= canvas.bottom - 4 ||
						x < 4 || y < 4 || x >= shot.width - 4 || y >= shot.height - 4)
						continue;
					++points;
					bool near = false;
					for (int dy = -4; dy <= 4 && !near; ++dy)
						for (int dx = -4; dx <= 4 && !near; ++dx)
						{
							const auto c = shot.At(x + dx, y + dy);
							const Hsv pixel = ToHsv(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
							const float hue = std::fabs(pixel.hue - colour.hue);
							near = std::min(hue, 360.0f - hue) <= 20.0f &&
								std::fabs(pixel.saturation - colour.saturation) <= 0.08f &&
								std::fabs(pixel.value - colour.value) <= 0.15f;
						}
					if (near)
						++seen;
				}
			if (points == 0)
				return "no line between used doors in the map's view";
			if (seen * 2 < points)
				return "the lines between used doors seen at " + std::to_string(seen) + " of " +
					std::to_string(points) + " points along them";
			return {};
		}

		// "" when the normal map shows lines between used doors (those the
		// run went through, `walked`, among them), the regions laid out
		// round the town and only unlocked tubes, at the scale asked for.
		std::string NormalMapWrong(float scale, const std::string& hub, const std::vector<std::string>& walked)
		{
			const MapScreen* screen = ShownMapScreen();
			if (screen == nullptr || !screen->model)
				return "no map shown";
			const WorldMapModel& model = *screen->model;
			if (model.GetMode() != MapScreen::NormalMap)
				return "map mode " + std::to_string(model.GetMode());
			if (model.GetScale() != scale)
				return "scale " + std::to_string(model.GetScale());
			if (model.GetConnections().empty())
				return "no line between used doors";
			if (const std::string lines = ConnectionsWrong(model, walked); !lines.empty())
				return lines;
			if (const std::string layout = LayoutWrong(model, hub); !layout.empty())
				return layout;
			// The map draws the unlocked tubes only: the town's and the
			// waystation's, used; not yet those of the regions not reached.
			const struct
			{
				const char* tube;
				bool unlocked;
			} tubes[] = {{"townhub_teleporter_01", true}, {"waystation_teleporter_01", true},
				{"chapel_teleporter_01", false}, {"foundry_teleporter_01", false}};
			for (const auto& tube : tubes)
				if (model.IsTeleporterUnlocked(InternString(tube.tube)) != tube.unlocked)
					return std::string(tube.tube) + (tube.unlocked ? " locked" : " unlocked");
			return {};
		}
	}

	namespace
	{
		// A level's picture as the map shows it: the colours it was drawn
		// in, and how much of the map's view it covers.
		// The least share of a region's place on the map its picture's
		// colours cover. The icons keep their size on the zoomed-out map,
		// where they and the fog leave a quarter of the hub's picture in
		// view; a picture not drawn leaves only the backdrop, none.
		constexpr double RegionPictureShare = 0.12;

		struct RegionPicture
		{
			std::string level;
			std::vector<Hsv> colours;
		};

		// "" when each region's picture shows on the shown map in its own
		// colours over a fair share of its place there. The fog leaves the
		// unexplored part of a level dark, and the vignette dims the map's
		// sides, so brightness is not judged, only hue and saturation.
		std::string RegionPicturesWrong(const Screenshot& shot, const std::vector<RegionPicture>& regions)
		{
			const MapScreen* screen = ShownMapScreen();
			if (screen == nullptr || !screen->model || screen->mapArea == nullptr)
				return "no map canvas";
			const WindowRect canvas = CanvasToWindow(screen->mapArea->screenRect);
			const fpVector2 offset = screen->mapArea->GetDrawOffset();
			std::string wrong;
			for (const RegionPicture& region : regions)
			{
				const WorldMapModel::LevelItem* item = screen->model->FindLevelItem(InternString(region.level.c_str()));
				if (item == nullptr)
				{
					wrong += region.level + " not on the map; ";
					continue;
				}
				if (region.colours.empty())
				{
					wrong += region.level + "'s picture not read; ";
					continue;
				}
				WindowRect r = CanvasToWindow(fpRect{offset.x + item->rect.x, offset.y + item->rect.y,
					item->rect.width, item->rect.height});
				r.left = std::max({r.left, canvas.left, 0});
				r.top = std::max({r.top, canvas.top, 0});
				r.right = std::min({r.right, canvas.right, shot.width});
				r.bottom = std::min({r.bottom, canvas.bottom, shot.height});
				if (r.right <= r.left || r.bottom <= r.top)
				{
					wrong += region.level + " out of the map's view; ";
					continue;
				}
				std::int64_t matching = 0;
				for (int y = r.top; y < r.bottom; ++y)
					for (int x = r.left; x < r.right; ++x)
					{
						const auto c = shot.At(x, y);
						const Hsv pixel = ToHsv(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
						if (pixel.value < 0.08f)
							continue;
						for (const Hsv& colour : region.colours)
						{
							const float hue = std::fabs(pixel.hue - colour.hue);
							if (std::min(hue, 360.0f - hue) <= 8.0f &&
								std::fabs(pixel.saturation - colour.saturation) <= 0.08f)
							{
								++matching;
								break;
							}
						}
					}
				const double share = double(matching) / double(r.Area());
				if (share < RegionPictureShare)
					wrong += region.level + "'s picture covers " + std::to_string(int(share * 100.0)) +
						"% of its place; ";
			}
			return wrong;
		}
	}

	bool TheNormalMap(ProgramDriver& d, const std::string& hub, const std::vector<std::string>& walked)
	{
		// The chapel's and the foundry's pictures come with the bundle, but
		// before those regions are explored the map's fog hides them, so
		// only where the map places them is judged.
		for (const char* region : {"chapel_crypt", "chapel_arena", "foundry_works"})
			EXPECT_FALSE(PictureColours(d.Bundle() / "Worldmap" / (std::string(region) + ".png")).empty())
				<< region << "'s picture on the map";
		const std::optional<Hsv> line = TileColour(d.Bundle() / "Textures" / "WorldMap" / "connection.png");
		if (!line)
		{
			d.Fail("the normal map", "no colour read from the map's line between doors");
			return false;
		}
		// Both levels this run has explored: at the normal scale the one the
		// player stands in is the map's middle, zoomed out both show.
		const std::vector<RegionPicture> regions{
			{hub, PictureColours(d.Bundle() / "Worldmap" / (hub + ".png"))},
			{Waystation, PictureColours(d.Bundle() / "Worldmap" / (std::string(Waystation) + ".png"))}};
		std::vector<RegionPicture> here;
		for (const RegionPicture& region : regions)
			if (d.Probe<bool>([&region] { return PlayingIn(region.level); }).value_or(false))
				here.push_back(region);
		if (here.empty())
		{
			ADD_FAILURE() << "the normal map is opened from neither " << hub << " nor the waystation";
			return false;
		}
		if (!PauseTheGame(d))
			return false;
		for (int press = 0; press < 5; ++press)
		{
			if (d.Probe<bool>([] { return ShownMapScreen() != nullptr; }).value_or(false) ||
				!d.Press("menu_previous_tab"))
				break;
		}
		const Stage map{"the normal map", [] { return ShownMapScreen() != nullptr; },
			[here, line](const Screenshot& shot) {
				std::string wrong = MiddleLit(shot, "the normal map");
				if (wrong.empty())
					wrong = RegionPicturesWrong(shot, here);
				return wrong.empty() ? LineSeenWrong(shot, *line) : wrong;
			}};
		if (!d.Reach(map))
			return false;
		EXPECT_EQ(d.Probe<std::string>([&] { return NormalMapWrong(1.0f, hub, walked); }).value_or("not read"), "");
		if (!d.Press("menu_map_zoom"))
			return false;
		const Stage zoomed{"the normal map zoomed out",
			[] {
				const MapScreen* screen = ShownMapScreen();
				return screen != nullptr && screen->zoomedOut && screen->model && screen->model->GetScale() == 0.5f;
			},
			[regions](const Screenshot& shot) {
				const std::string lit = MiddleLit(shot, "the zoomed-out map");
				return lit.empty() ? RegionPicturesWrong(shot, regions) : lit;
			}};
		if (!d.Reach(zoomed))
			return false;
		EXPECT_EQ(d.Probe<std::string>([&] { return NormalMapWrong(0.5f, hub, walked); }).value_or("not read"), "");
		CloseTheMenus(d);
		return d.Reach({"the map closed, back at its scale",
			[] {
				const MapScreen* screen = TheMapScreen();
				return OpenGameMenus() == nullptr && screen != nullptr && !screen->zoomedOut && screen->model &&
					screen->model->GetScale() == 1.0f;
			},
			nullptr});
	}

	namespace
	{
		// Back in play in the level, beside the tube a trip ended at.
		Stage OutOfTheTube(const std::string& toLevel, const std::string& toTube)
		{
			return {"out of the tube " + toTube + " in " + toLevel,
				[toLevel, toTube] {
					const Entity* tube = Named(toTube);
					const std::optional<fpVector2> player = PlayerMiddle();
					return PlayingIn(toLevel) && tube != nullptr && player && OpenGameMenus() == nullptr &&
						std::fabs(player->x - tube->position.x) < 240.0f;
				},
				[toLevel](const Screenshot& shot) { return MiddleLit(shot, toLevel + " out of the tube"); }};
		}
	}

	std::string KeptReturnTube()
	{
		Ingame* game = PlayingGame();
		return game != nullptr && game->GetPersistent() ? game->GetPersistent()->returnTeleporter : std::string();
	}

	bool QuickJumpBetweenTubes(ProgramDriver& d, const std::string& fromTube, const std::string& toLevel,
		const std::string& toTube, const std::function<bool(ProgramDriver&)>& arriving)
	{
		if (!UseNamed(d, fromTube, [] { return ShownMapScreen() != nullptr; }))
			return false;
		const Stage map{"the tube map at " + fromTube,
			[] {
				const MapScreen* screen = ShownMapScreen();
				return screen != nullptr && screen->GetMapMode() == MapScreen::TeleporterMap;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the tube map"); }};
		if (!d.Reach(map))
			return false;
		// The first press glides the crosshair to the jump's tube, the
		// second takes the player there. A glide shows the map's view on
		// its way: on some update between the two tubes, well clear of
		// both, where a jump straight to the tube never is.
		const auto between = std::make_shared<bool>(false);
		const std::shared_ptr<const void> gliding = d.Watch([between, toTube] {
			const MapScreen* screen = ShownMapScreen();
			if (screen == nullptr || !screen->snapping || !screen->snapIsQuickJump ||
				screen->snapTarget != InternString(toTube.c_str()))
				return;
			const fpVector2 way = screen->snapTo - screen->snapFrom;
			const float length = way.Length();
			if (length <= 0.0f)
				return;
			const fpVector2 along = screen->panController.position - screen->snapFrom;
			const float share = (along.x * way.x + along.y * way.y) / (length * length);
			if (share > 0.1f && share < 0.9f)
				*between = true;
		});
		if (!d.Press("menu_map_quick_jump"))
			return false;
		const Stage glide{"the crosshair glided to " + toTube,
			[toTube] {
				const MapScreen* screen = ShownMapScreen();
				return screen != nullptr && screen->model && !screen->snapping &&
					screen->model->IsHovered(InternString(toTube.c_str()));
			},
			nullptr};
		if (!d.Reach(glide))
			return false;
		EXPECT_TRUE(d.Probe<bool>([between] { return *between; }).value_or(false))
			<< "the map's view never seen between " << fromTube << " and " << toTube << " on the quick jump";
		const std::string entering = "into the tube at " + fromTube;
		d.Mark(entering);
		const std::int64_t entered = d.WaveMark();
		if (!d.Press("menu_map_quick_jump"))
			return false;
		const Stage arrived = OutOfTheTube(toLevel, toTube);
		if (!d.Reach(arrived) || (arriving && !arriving(d)))
			return false;
		EXPECT_EQ(d.Probe<int32_t>([] {
					  const LevelState* level = Level();
					  return level != nullptr ? level->entryKind : -1;
				  }).value_or(-1),
			int32_t(LevelEntryReason::FastTravel))
			<< "the reason " << toLevel << " was entered by its tube";
		const std::string back = toTube == "townhub_teleporter_01" ? fromTube : toTube;
		EXPECT_EQ(d.Probe<std::string>(KeptReturnTube).value_or(""), back) << "the hub's quick return";
		return d.ExpectSound(entered, "player_enter_tube");
	}

	namespace
	{
		std::vector<std::string> UnlockedTubes()
		{
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent() ? game->GetPersistent()->teleporters
															: std::vector<std::string>();
		}


		// "" when the tube map shown draws the tube's icon where the tube
		// stands on it: a fair share of the icon's box in the icon's colour.
		// Not for the tube the map was opened at, which the player's icon
		// covers.
		std::string TubeDrawnOnTheMap(const Screenshot& shot, const std::string& tube, const HueBand& band)
		{
			const MapScreen* screen = ShownMapScreen();
			if (screen == nullptr || !screen->model || screen->mapArea == nullptr)
				return "no map shown";
			WorldMapModel& model = *screen->model;
			const WorldMapModel::TeleporterItem* item = model.FindItem(InternString(tube.c_str()));
			if (item == nullptr)
				return tube + " not on the map";
			const fpVector2 at = screen->mapArea->GetDrawOffset() + item->position - model.GetTubePivot();
			const WindowRect r = CanvasToWindow(fpRect{at.x, at.y, model.GetTubeSize().x, model.GetTubeSize().y});
			if (r.Area() <= 0)
				return tube + "'s icon of no size";
			const int seen = PixelsInBand(shot, r, band);
			if (seen * 6 < r.Area())
				return tube + "'s icon in its colour on " + std::to_string(seen) + " of " + std::to_string(r.Area()) +
					" pixels at " + std::to_string(r.left) + ", " + std::to_string(r.top);
			return {};
		}

		// Up to the tube with the way held, and used at once: in a wind
		// that blows a standing player back, short careful steps never close
		// in on it.
		bool UseTheTubeInTheWind(ProgramDriver& d, const std::string& tube)
		{
			const std::optional<std::optional<float>> x = d.Probe<std::optional<float>>([tube] {
				const Entity* entity = Named(tube);
				return entity != nullptr ? std::optional<float>(entity->position.x) : std::nullopt;
			});
			if (!x || !*x)
			{
				d.Fail("at the " + tube, "no " + tube + " in the level");
				return false;
			}
			const float at = **x;
			for (int attempt = 0; attempt < 8; ++attempt)
			{
				const std::optional<std::optional<fpVector2>> player = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!player || !*player)
					return false;
				const std::string way = (*player)->x < at ? "move_right" : "move_left";
				if (!d.HoldPad(way, true))
					return false;
				for (int update = 0; update < 600; ++update)
				{
					const std::optional<bool> there = d.Probe<bool>([tube, at] {
						const std::optional<fpVector2> middle = PlayerMiddle();
						return middle && std::fabs(middle->x - at) < 30.0f && Offered() == tube;
					});
					if (!there)
						return false;
					if (*there)
						break;
				}
				if (!d.HoldPad(way, false) || !d.PressPad("interact") || !d.WaitUpdates(10))
					return false;
				if (d.Probe<bool>([] { return ShownMapScreen() != nullptr; }).value_or(false))
					return true;
			}
			d.Fail("the " + tube + " used", "eight walks up to it without its map");
			return false;
		}

		// Up to the tube and used: its map (map mode 1) opened at it, the
		// tube now among the unlocked ones.
		bool OpenTheTubeMap(ProgramDriver& d, const std::string& tube, bool windy)
		{
			const auto shown = [] { return ShownMapScreen() != nullptr; };
			if (windy ? !UseTheTubeInTheWind(d, tube) : !UseNamed(d, tube, shown))
				return false;
			const Stage map{"the tube map at " + tube,
				[] {
					const MapScreen* screen = ShownMapScreen();
					return screen != nullptr && screen->GetMapMode() == MapScreen::TeleporterMap && !screen->snapping;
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
			EXPECT_TRUE(d.Probe<bool>([tube] { return TubeUnlocked(tube); }).value_or(false))
				<< tube << " not unlocked once used";
			return true;
		}

		// The name of the tube the map's crosshair is on or gliding to, when
		// it is not the one the map was opened at.
		std::string CrosshairsTube()
		{
			const MapScreen* screen = ShownMapScreen();
			if (screen == nullptr || !screen->model)
				return {};
			if (screen->snapping)
				return screen->snapTarget.c_str();
			const WorldMapModel::TeleporterItem* hovered = screen->model->GetHovered();
			if (hovered == nullptr || hovered->name == screen->model->GetCurrentTeleporter())
				return {};
			return hovered->name.c_str();
		}
	}

	bool TubeUnlocked(const std::string& tube)
	{
		const std::vector<std::string> tubes = UnlockedTubes();
		return std::find(tubes.begin(), tubes.end(), tube) != tubes.end();
	}

	bool AtTheTube(ProgramDriver& d, const std::string& tube)
	{
		if (!OpenTheTubeMap(d, tube, false) || !d.Press("menu_cancel"))
			return false;
		return d.Reach({"the tube map closed", [] { return OpenGameMenus() == nullptr; }, nullptr});
	}

	bool TheTubesQuestAndHomeByTube(ProgramDriver& d, const std::string& hub, const std::filesystem::path& snapshot)
	{
		const std::string hubTube = hub + "_teleporter_01";
		if (!AtTheTube(d, hubTube) || !IntoTheWaystation(d, hub))
			return false;
		if (TalkWith(d, "archivist") < 2)
		{
			if (!d.Failed())
				d.Fail("the archivist's talk", "fewer than two lines");
			return false;
		}
		EXPECT_EQ(d.Probe<std::optional<QuestCompletionStatus>>([] { return QuestStatus("quest_tubes"); })
					  .value_or(std::nullopt)
					  .value_or(QuestCompletionStatus::Locked),
			QuestCompletionStatus::InProgress)
			<< "quest_tubes after the archivist's first talk";
		// The save's notice is seen as the hub saves on the arrival.
		return ListenForTheSave(d) &&
			QuickJumpBetweenTubes(d, "waystation_teleporter_01", hub, hubTube,
				[&hub, &snapshot](ProgramDriver& driver) { return SeeTheSave(driver, hub, snapshot); });
	}

	bool ByTheTubeMap(ProgramDriver& d, const std::string& fromTube, const std::string& way, const std::string& toTube,
		const std::string& toLevel, const std::string& passedBy, bool windy)
	{
		if (!OpenTheTubeMap(d, fromTube, windy))
			return false;
		if (!passedBy.empty())
		{
			// The tube passed by must be there to be passed by: unlocked, and
			// nearer on the map than the one the press goes to.
			const std::optional<std::string> why = d.Probe<std::string>([fromTube, toTube, passedBy]() -> std::string {
				const MapScreen* screen = ShownMapScreen();
				if (screen == nullptr || !screen->model)
					return "no map shown";
				WorldMapModel& model = *screen->model;
				const WorldMapModel::TeleporterItem* from = model.FindItem(InternString(fromTube.c_str()));
				const WorldMapModel::TeleporterItem* to = model.FindItem(InternString(toTube.c_str()));
				const WorldMapModel::TeleporterItem* by = model.FindItem(InternString(passedBy.c_str()));
				if (from == nullptr || to == nullptr || by == nullptr)
					return "a tube not on the map";
				if (!model.IsTeleporterUnlocked(by->name) || !model.IsTeleporterUnlocked(to->name))
					return passedBy + " or " + toTube + " still locked";
				if ((by->position - from->position).Length() >= (to->position - from->position).Length())
					return passedBy + " not the nearer";
				return {};
			});
			EXPECT_EQ(why.value_or("not read"), "") << "the tube passed by on the way to " << toTube;
		}
		// The first press the map takes glides the crosshair to the next
		// tube that way; presses before the map answers are lost.
		std::string target;
		for (int press = 0; press < 20 && target.empty(); ++press)
		{
			if (!d.Press(way) || !d.WaitUpdates(5))
				return false;
			target = d.Probe<std::string>(CrosshairsTube).value_or("");
		}
		EXPECT_EQ(target, toTube) << way << " on the map at " << fromTube;
		if (target != toTube)
		{
			d.Fail("the tube map at " + fromTube, way + " glided to \"" + target + "\", not " + toTube);
			return false;
		}
		// Where it glided to, the tube's icon is drawn: unlocked, it is on
		// the map.
		const HueBand band = BandOf(d, "Textures/WorldMap/tube.png");
		const Stage on{"the crosshair on " + toTube,
			[toTube] {
				const MapScreen* screen = ShownMapScreen();
				return screen != nullptr && screen->model && !screen->snapping &&
					screen->model->IsHovered(InternString(toTube.c_str()));
			},
			[toTube, band](const Screenshot& shot) { return TubeDrawnOnTheMap(shot, toTube, band); }};
		if (!d.Reach(on))
			return false;
		const std::int64_t entered = d.WaveMark();
		if (!d.Press("menu_accept"))
			return false;
		const Stage arrived = OutOfTheTube(toLevel, toTube);
		return d.Reach(arrived) && d.ExpectSound(entered, "player_enter_tube");
	}

	bool TheHumOnlyNear(ProgramDriver& d)
	{
		// Longer than two rounds of the 2 s loop, so that one whole round
		// lies inside wherever it began.
		constexpr std::int64_t Listen = 5 * ProgramDriver::WaveRate;
		const auto xOf = [&d](const char* name) {
			return d.Probe<std::optional<float>>([name] {
						const Entity* entity = Named(name);
						return entity ? std::optional<float>(entity->position.x) : std::nullopt;
					}).value_or(std::nullopt);
		};
		const std::optional<float> generator = xOf("generator");
		const std::optional<float> tube = xOf("waystation_teleporter_01");
		if (!generator || !tube)
		{
			d.Fail("the generator's hum", "no generator or tube in the hall");
			return false;
		}
		// Once it has faded in.
		if (!StepTo(d, *generator, "by the generator", 40.0f) || !d.WaitUpdates(60))
			return false;
		const std::int64_t near = d.WaveMark();
		if (!d.WaitForRecording(near + Listen, "the generator's hum") ||
			!d.ExpectSound(near, "generator_hum", near + Listen))
			return false;
		// At the tube, well past the hum's range, it has faded out.
		if (!StepTo(d, *tube, "at the tube, away from the generator", 40.0f) || !d.WaitUpdates(60))
			return false;
		const std::int64_t far = d.WaveMark();
		if (!d.WaitForRecording(far + Listen, "the hall away from the generator"))
			return false;
		const SoundSearch search = d.FindSound(ReadWave(d.WaveFile()), far, far + Listen, "generator_hum");
		EXPECT_EQ(search.error, "");
		EXPECT_FALSE(search.found) << "the generator's hum at the tube, " << std::fabs(*generator - *tube)
								   << " away: score " << search.score << " over " << search.threshold;
		return true;
	}

	namespace
	{
		const CollectibleEntry* Found(const char* collectible)
		{
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent() ? game->GetPersistent()->collectibles.Find(collectible)
															: nullptr;
		}

		bool SecretBannerShown()
		{
			Ingame* game = PlayingGame();
			const BannerHandler* banners = game != nullptr ? game->GetGame()->GetWorld().hud.bannerHandler.get() : nullptr;
			return banners != nullptr && banners->IsBannerShown(InternString("banner_secret"));
		}

		CollectiblesScreen* ShownCollectibles()
		{
			GameMenusUI* menus = OpenGameMenus();
			if (menus == nullptr || menus->currentScreen != GameMenus::Collectibles || !menus->collectiblesScreen ||
				!menus->collectiblesScreen->active)
				return nullptr;
			return menus->collectiblesScreen.get();
		}

		// Once a find is taken the pause opens on the collectibles, the find
		// chosen and seen there, the game's finds counted; then back in play.
		bool TheFindOnTheCollectibles(ProgramDriver& d, const char* find, const std::string& counted)
		{
			if (!PauseTheGame(d))
				return false;
			const Stage tab{std::string("the collectibles, ") + find + " on them",
				[find] {
					const CollectiblesScreen* screen = ShownCollectibles();
					const CollectibleEntry* entry = Found(find);
					return screen != nullptr && entry != nullptr && (entry->flags & CollectibleEntry::Seen) != 0;
				},
				[](const Screenshot& shot) { return MiddleLit(shot, "the collectibles"); }};
			if (!d.Reach(tab))
				return false;
			// Chosen there, its name the one described, and the count the
			// player reads: the total line in the current language with the
			// finds owned and the game's.
			const std::optional<std::pair<std::string, std::string>> chosen =
				d.Probe<std::pair<std::string, std::string>>([] {
					const CollectiblesScreen* screen = ShownCollectibles();
					std::pair<std::string, std::string> seen;
					if (screen == nullptr)
						return seen;
					for (const std::shared_ptr<CollectibleSlotButton>& slot : screen->slots)
						if (slot->selected && slot->definition != nullptr)
							seen.first = slot->definition->name.c_str();
					if (screen->descHeaderLabel != nullptr)
						seen.second = screen->descHeaderLabel->textKey;
					return seen;
				});
			EXPECT_EQ(chosen.value_or(std::pair<std::string, std::string>{}).first, find)
				<< "the find chosen on the collectibles";
			EXPECT_EQ(chosen.value_or(std::pair<std::string, std::string>{}).second,
				d.Probe<std::string>([find] {
					 const CollectibleDefinition* definition =
						 DefinitionTable<CollectibleDefinition>::Instance().Find(InternString(find));
					 return definition != nullptr ? definition->nameStringId.ToStdString() : std::string("no such find");
				 }).value_or("not read"))
				<< "the name described on the collectibles";
			const std::optional<std::pair<std::string, std::string>> total =
				d.Probe<std::pair<std::string, std::string>>([counted] {
					const CollectiblesScreen* screen = ShownCollectibles();
					const int all = Constants::Current != nullptr ? Constants::Current->totalCollectibleCountInGame : 0;
					boost::format line(LineOf("menu_collectibles_total"));
					return std::pair<std::string, std::string>{
						screen != nullptr && screen->totalLabel != nullptr ? screen->totalLabel->GetDisplayText() : "",
						FormatArguments(line, {counted, std::to_string(all)})};
				});
			if (!total)
				return false;
			EXPECT_EQ(total->first, total->second) << "the finds counted on the collectibles with " << find;
			EXPECT_NE(total->first.find(counted), std::string::npos) << total->first;
			// The line is drawn where the label stands.
			EXPECT_TRUE(d.Reach({"the collectibles' count on the screen",
				[] { return ShownCollectibles() != nullptr && ShownCollectibles()->totalLabel != nullptr; },
				[](const Screenshot& shot) {
					return LitShare(shot, CanvasToWindow(ShownCollectibles()->totalLabel->screenRect), 40,
						"the finds counted");
				}}));
			CloseTheMenus(d);
			return d.Reach({"back in play from the collectibles", [] { return OpenGameMenus() == nullptr; }, nullptr});
		}
	}

	bool IntoTheHollowsPocket(ProgramDriver& d)
	{
		// Under the pocket's near half, its floor dug from below: the dug
		// tile opens onto the pocket, which the map then sees.
		const std::optional<std::optional<fpVector2>> lantern = d.Probe<std::optional<fpVector2>>([] {
			const Entity* find = Named("old_lantern");
			return find ? std::optional<fpVector2>(find->position) : std::nullopt;
		});
		if (!lantern || !*lantern)
		{
			d.Fail("the hollow's pocket", "no lantern in the waystation");
			return false;
		}
		if (!StepTo(d, (*lantern)->x, "under the hollow's pocket", 30.0f))
			return false;
		const iVector2 floor = TileOf({(*lantern)->x, (*lantern)->y + MiniMap::TileSize});
		const std::int64_t digging = d.WaveMark();
		bool open = false;
		if (!d.HoldPad("move_up", true))
			return false;
		for (int swing = 0; swing < 20 && !open; ++swing)
		{
			if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(15))
				return false;
			open = !d.Probe<std::optional<bool>>([floor] { return SolidTile(floor); })
						.value_or(std::nullopt)
						.value_or(true);
		}
		if (!d.HoldPad("move_up", false))
			return false;
		if (!open)
		{
			d.Fail("the pocket's floor dug from below", "still solid after 20 swings");
			return false;
		}
		const Stage secret{"the hollow's secret found",
			[] { return Named("hollow_pocket_secret") == nullptr && SecretBannerShown(); },
			[](const Screenshot& shot) { return MiddleLit(shot, "the secret's banner"); }};
		// Its cue, near two seconds long, began as the banner came.
		if (!d.Reach(secret) || !d.ExpectSound(digging, "secret_area", d.WaveMark() + 5 * ProgramDriver::WaveRate / 2))
			return false;
		// Up into the pocket, where the lantern is taken.
		for (int jump = 0; jump < 6; ++jump)
		{
			if (d.Probe<bool>([] { return Found("old_lantern") != nullptr; }).value_or(true))
				break;
			if (!d.HoldPad("jump", true) || !d.WaitUpdates(25) || !d.HoldPad("jump", false) || !d.WaitUpdates(30))
				return false;
		}
		if (!d.Reach({"the old lantern taken", [] { return Found("old_lantern") != nullptr; }, nullptr}))
			return false;
		return TheFindOnTheCollectibles(d, "old_lantern", "1");
	}

	namespace
	{
		bool BannerShown(const char* banner)
		{
			Ingame* game = PlayingGame();
			const BannerHandler* banners = game != nullptr ? game->GetGame()->GetWorld().hud.bannerHandler.get() : nullptr;
			return banners != nullptr && banners->IsBannerShown(InternString(banner));
		}

		bool HasBlueprint(const char* upgrade)
		{
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent() &&
				game->GetPersistent()->upgrades.blueprints.contains(InternString(upgrade));
		}
	}

	bool TheArchivistsReward(ProgramDriver& d, const char* blueprint, const char* notYet)
	{
		// Back from the hollow to the hall, where the find waits on his
		// reward: his pointer on the minimap until he gives it.
		const std::optional<std::optional<float>> archivist = d.Probe<std::optional<float>>([] {
			const Entity* entity = Named("archivist");
			return entity ? std::optional<float>(entity->position.x) : std::nullopt;
		});
		if (!archivist || !*archivist)
		{
			d.Fail("the archivist's reward", "no archivist in the hall");
			return false;
		}
		const auto pointers = [] {
			const MiniMapRenderer* map = MinimapRenderer();
			return map != nullptr ? map->GetParticleCount() : std::size_t(0);
		};
		if (!StepTo(d, **archivist + 360.0f, "back in the hall", 60.0f) ||
			!d.Reach({"the archivist's pointer on the minimap", [pointers] { return pointers() > 0; }, nullptr}))
			return false;
		const std::size_t waiting = d.Probe<std::size_t>(pointers).value_or(0);
		if (TalkWith(d, "archivist") < 1)
		{
			if (!d.Failed())
				d.Fail("the archivist's reward", "no line");
			return false;
		}
		const Stage given{std::string("the archivist's blueprint ") + blueprint + " and its banner",
			[blueprint] { return HasBlueprint(blueprint) && BannerShown("banner_blueprint"); },
			[](const Screenshot& shot) { return MiddleLit(shot, "the blueprint's banner"); }};
		if (!d.Reach(given))
			return false;
		if (notYet != nullptr)
		{
			EXPECT_FALSE(d.Probe<bool>([notYet] { return HasBlueprint(notYet); }).value_or(true))
				<< "the next reward's blueprint " << notYet << " with this one";
		}
		return d.Reach({"the archivist's pointer gone once he gave the reward",
			[pointers, waiting] { return pointers() < waiting; }, nullptr});
	}

	namespace
	{
		// The snakestone chain as the level holds it: its links (a broken
		// link keeps its kind in the layer), how many still stand, the marks
		// on their sides, and the world box round the links with the marks
		// below them.
		struct ChainView
		{
			std::vector<iVector2> links;
			std::size_t standing = 0;
			std::size_t marks = 0;
			fpRect box;
		};

		std::optional<ChainView> ReadChain()
		{
			LevelState* level = Level();
			SimulatorCollection* simulators = Simulators();
			if (level == nullptr || simulators == nullptr)
				return std::nullopt;
			const LevelSimulator& tiles = simulators->GetLevelSimulator();
			ChainView chain;
			const ByteGrid& grid = level->tileFlags;
			for (int y = 0; y < grid.GetHeight(); ++y)
				for (int x = 0; x < grid.GetWidth(); ++x)
				{
					const TilesetTile* kind = tiles.FindTileKind({x, y});
					if (kind == nullptr || kind->specialTile != SpecialTileSnake)
						continue;
					chain.links.push_back({x, y});
					chain.standing += SolidTile({x, y}).value_or(false) ? 1 : 0;
				}
			chain.marks = EntitiesOf("tile_snake").size();
			if (chain.links.empty())
				return chain;
			int left = chain.links.front().x, right = left, top = chain.links.front().y, bottom = top;
			for (const iVector2& link : chain.links)
			{
				left = std::min(left, link.x);
				right = std::max(right, link.x);
				top = std::min(top, link.y);
				bottom = std::max(bottom, link.y);
			}
			// A mark sits on the side of its link, half of it over the open
			// tile beside.
			const float mark = 24.0f;
			chain.box = {float(left) * MiniMap::TileSize - mark, float(top) * MiniMap::TileSize,
				float(right - left + 1) * MiniMap::TileSize + 2.0f * mark,
				float(bottom - top + 1) * MiniMap::TileSize + mark};
			return chain;
		}

		// Where the player stands: its middle's x, its feet, and whether
		// they are on the ground.
		struct Stance
		{
			float x = 0.0f;
			float feet = 0.0f;
			bool onGround = false;
		};

		std::optional<Stance> StanceNow()
		{
			LevelState* level = Level();
			const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
			const Entity* entity = player != nullptr ? player->owner : nullptr;
			if (entity == nullptr || player->movement == nullptr)
				return std::nullopt;
			return Stance{Middle(*entity).x, entity->position.y + entity->bounds.y + entity->bounds.height,
				player->movement->onGround};
		}

		// The top of the first solid tile of the column from the row down;
		// none when the column is open to the level's foot.
		std::optional<float> FloorTop(int column, int fromRow)
		{
			const LevelState* level = Level();
			if (level == nullptr)
				return std::nullopt;
			for (int row = fromRow; row < level->tileFlags.GetHeight(); ++row)
				if (SolidTile({column, row}).value_or(false))
					return float(row) * MiniMap::TileSize;
			return std::nullopt;
		}

		// A hop onto the floor of a column, as a player hops up a ledge:
		// up first, clear of the wall, then across until the middle is over
		// the column, and down onto it; again from where it landed when it
		// missed, every other time pressed across from the start, sliding up
		// the wall (under a low ceiling the jump clears the ledge only for a
		// moment at its top). False when it never got there (said as a
		// failure only when `tell`) or after a failure.
		// Updates a jump is held for its full rise.
		constexpr int JumpHeld = 24;

		// The bodies whose middles lie in the box, but the player: what
		// lies on a ledge or in the gap a hop crosses, said when one misses.
		std::string BodiesIn(const fpRect& box)
		{
			LevelState* level = Level();
			const Entity* player = ThePlayer();
			if (level == nullptr)
				return {};
			std::string said;
			const ComponentListHandle all = level->entitySystem.GetAll<PhysicsComponent>();
			for (const ComponentList::Entry& entry : *all)
			{
				const Entity* body = entry.Get<PhysicsComponent>().owner;
				if (body == nullptr || body == player || body->removalCause != 0 || body->definition == nullptr)
					continue;
				const fpVector2 middle = Middle(*body);
				if (middle.x < box.x || middle.x > box.x + box.width || middle.y < box.y || middle.y > box.y + box.height)
					continue;
				said += (said.empty() ? "" : "; ") + std::string(body->definition->name.c_str()) + " at " +
					std::to_string(int(middle.x)) + ", " + std::to_string(int(middle.y));
			}
			return said.empty() ? "no body" : said;
		}

		std::string BodiesNearThePlayer(float reach)
		{
			const Entity* player = ThePlayer();
			if (player == nullptr)
				return {};
			const fpVector2 at = Middle(*player);
			return BodiesIn({at.x - reach, at.y - reach, 2.0f * reach, 2.0f * reach});
		}

		bool HopOnto(ProgramDriver& d, int column, float top, const std::string& stage, bool tell)
		{
			const float middle = (float(column) + 0.5f) * MiniMap::TileSize;
			const auto on = [middle, top](const Stance& s) {
				return s.onGround && std::fabs(s.feet - top) < 3.0f && std::fabs(s.x - middle) < MiniMap::TileSize / 2.0f;
			};
			std::optional<Stance> now;
			for (int hop = 0; hop < 8; ++hop)
			{
				now = d.Probe<std::optional<Stance>>(StanceNow).value_or(std::nullopt);
				if (!now)
					break;
				if (on(*now))
					return true;
				// Fallen under the ledge's own tile (the dug gap beside it
				// opens onto the crawl below): every jump from here strikes
				// its underside, so the hop is given up at once.
				if (now->onGround && now->feet > top + MiniMap::TileSize + 3.0f &&
					std::fabs(now->x - middle) < MiniMap::TileSize / 2.0f)
				{
					std::cout << stage << ": fallen under the ledge, the middle at " << now->x << ", the feet at "
							  << now->feet << "\n";
					break;
				}
				const bool right = now->x < middle;
				const std::string way = right ? "move_right" : "move_left";
				// Up first: across only once the feet are over the ledge's top,
				// or at the top of the jump when they never get there. Pressed
				// across too soon, the player meets the ledge's side below its
				// top, slides down it into the gap beside and walks on under it.
				const bool upFirst = hop % 2 == 0;
				if (!d.HoldPad("jump", true))
					return false;
				float lastFeet = now->feet;
				for (int up = 0; upFirst && up < JumpHeld; ++up)
				{
					if (!d.WaitUpdates(1))
						return false;
					const std::optional<Stance> air = d.Probe<std::optional<Stance>>(StanceNow).value_or(std::nullopt);
					if (!air || air->feet < top - 5.0f || (up >= 8 && air->feet >= lastFeet))
						break;
					lastFeet = air->feet;
				}
				if (!d.HoldPad(way, true))
					return false;
				// The jump is held to its top whenever the step across ends:
				// let go early, it falls short of a ledge two tiles up. The
				// step ends once the middle is 10 units over the column's near
				// edge: the slide after it carries the player on towards the
				// middle, and a release that comes late, on a busy machine,
				// still leaves it on a ledge one tile wide.
				constexpr float Over = MiniMap::TileSize / 2.0f - 10.0f;
				bool moving = true;
				for (int across = 0; across < 60; ++across)
				{
					const std::optional<Stance> air = d.Probe<std::optional<Stance>>(StanceNow).value_or(std::nullopt);
					if (!air)
						break;
					// Fallen below the floor it hopped from, into a gap short
					// of the ledge: walked on, the player ends under the ledge.
					if (moving && ((right ? air->x >= middle - Over : air->x <= middle + Over) ||
									  air->feet > now->feet + 5.0f))
					{
						if (!d.HoldPad(way, false))
							return false;
						moving = false;
					}
					if ((!moving && across >= JumpHeld) || !d.WaitUpdates(1))
						break;
				}
				if ((moving && !d.HoldPad(way, false)) || !d.HoldPad("jump", false))
					return false;
				for (int fall = 0; fall < 90; ++fall)
				{
					const std::optional<Stance> air = d.Probe<std::optional<Stance>>(StanceNow).value_or(std::nullopt);
					if (!air || air->onGround || !d.WaitUpdates(1))
						break;
				}
				if (!d.WaitUpdates(10))
					return false;
				const std::optional<Stance> landed = d.Probe<std::optional<Stance>>(StanceNow).value_or(std::nullopt);
				if (landed && !on(*landed))
					std::cout << stage << ": hop " << hop + 1 << " landed with the middle at " << landed->x
							  << ", the feet at " << landed->feet << (landed->onGround ? " on the ground" : " in the air")
							  << "; " << d.Probe<std::string>([] { return BodiesNearThePlayer(240.0f); }).value_or("")
							  << "\n";
			}
			if (tell)
				d.Fail(stage,
					"not on the floor at " + std::to_string(top) + " over x " + std::to_string(middle) +
						(now ? ": the middle at " + std::to_string(now->x) + ", the feet at " + std::to_string(now->feet)
							 : std::string()));
			return false;
		}
	}

	bool TheChainAndTheCompass(ProgramDriver& d)
	{
		const std::optional<std::optional<ChainView>> before = d.Probe<std::optional<ChainView>>(ReadChain);
		const std::optional<std::optional<fpVector2>> compass = d.Probe<std::optional<fpVector2>>([] {
			const Entity* find = Named("brass_compass");
			return find ? std::optional<fpVector2>(find->position) : std::nullopt;
		});
		if (!before || !*before || (*before)->links.empty() || !compass || !*compass)
		{
			d.Fail("the snakestone chain", "no chain or no compass in the waystation");
			return false;
		}
		EXPECT_EQ((*before)->standing, (*before)->links.size()) << "links broken before the chain was struck";
		EXPECT_GT((*before)->marks, 0u) << "no marks on the chain's links";
		// From the floor before the first step, hop by hop over the hole
		// dug in it and up the ledges to the shelf under the chain, where the
		// compass lies above it: each column on the way whose floor under the
		// chain is higher than the last one's.
		const int chainRow = (*before)->links.front().y;
		const int first = (*before)->links.front().x;
		const int compassColumn = int(std::floor((*compass)->x / MiniMap::TileSize));
		const std::optional<std::vector<std::pair<int, float>>> ledges = d.Probe<std::vector<std::pair<int, float>>>(
			[first, compassColumn, chainRow] {
				std::vector<std::pair<int, float>> found;
				for (int column = first - 1; column <= compassColumn; ++column)
				{
					const std::optional<float> top = FloorTop(column, chainRow + 1);
					if (top && (found.empty() || *top < found.back().second))
						found.push_back({column, *top});
				}
				return found;
			});
		if (!ledges || ledges->empty())
			return false;
		// What lies in the hollow as the climb begins, from the hall's floor
		// up to the chain, for a person reading a run whose climb failed.
		const fpRect hollow{float(first - 1) * MiniMap::TileSize, float(chainRow) * MiniMap::TileSize,
			float(compassColumn - first + 3) * MiniMap::TileSize,
			ledges->front().second + MiniMap::TileSize - float(chainRow) * MiniMap::TileSize};
		std::cout << "bodies between the hollow's first step and the compass: "
				  << d.Probe<std::string>([hollow] { return BodiesIn(hollow); }).value_or("") << "\n";
		// A hop that falls to the hall's floor under a higher ledge is not
		// made good from there: as a player would, the climb starts over
		// from before the first step.
		bool climbed = false;
		for (int climb = 0; climb < 3 && !climbed; ++climb)
		{
			if (climb > 0)
				std::cout << "the climb to the shelf starts over, attempt " << climb + 1 << "\n";
			if (!StepTo(d, (float(first) - 1.5f) * MiniMap::TileSize, "before the hollow's first step", 40.0f))
				return false;
			climbed = true;
			for (const auto& [column, top] : *ledges)
				if (!HopOnto(d, column, top, "up the ledge in column " + std::to_string(column) + " to the shelf",
						climb == 2))
				{
					climbed = false;
					break;
				}
			if (!climbed && d.Failed())
				return false;
		}
		if (!climbed)
			return false;
		const float shelf = ledges->back().second;
		// The compass lies on the chain over its niche's column: the chain
		// is struck a link beside it, on the same shelf, so that what falls
		// through the gap does not land on the player.
		const std::optional<std::optional<int>> beside = d.Probe<std::optional<int>>([compassColumn, chainRow, shelf] {
			const std::optional<ChainView> chain = ReadChain();
			for (const int column : {compassColumn + 1, compassColumn - 1})
				if (chain && std::find(chain->links.begin(), chain->links.end(), iVector2{column, chainRow}) !=
						chain->links.end() && FloorTop(column, chainRow + 1) == shelf)
					return std::optional<int>(column);
			return std::optional<int>();
		});
		if (!beside || !*beside)
		{
			d.Fail("the snakestone chain", "no link beside the compass's over the shelf");
			return false;
		}
		// How far the compass's box reaches below its position.
		const float underside = d.Probe<float>([] {
			const Entity* find = Named("brass_compass");
			return find ? find->bounds.y + find->bounds.height : 0.0f;
		}).value_or(0.0f);
		EXPECT_FLOAT_EQ((*compass)->y + underside, float(chainRow) * MiniMap::TileSize) << "the compass not on the chain";
		if (!StepTo(d, (float(**beside) + 0.5f) * MiniMap::TileSize, "on the shelf beside the compass", 20.0f))
			return false;
		const HueBand jade = BandOf(d, "Tiles/waystation/snakestone.png");
		const auto seen = std::make_shared<int>(0);
		const Stage under{"the snakestone chain and its marks over the player",
			[shelf] {
				const std::optional<iVector2> feet = TileUnderFeet();
				return feet && float(feet->y) * MiniMap::TileSize == shelf;
			},
			[jade, seen](const Screenshot& shot) -> std::string {
				const std::optional<ChainView> chain = ReadChain();
				const std::optional<WindowRect> r = chain ? WorldToWindow(chain->box) : std::nullopt;
				if (!r)
					return "the chain out of the view";
				*seen = PixelsInBand(shot, *r, jade);
				if (*seen * 8 < r->Area())
					return "the chain's jade on " + std::to_string(*seen) + " of " + std::to_string(r->Area()) +
						" pixels";
				return {};
			}};
		if (!d.Reach(under))
			return false;
		// A link struck from below, the open side it splits on: its break
		// runs along the chain, which falls with every mark on it.
		const auto standing = [&d] {
			return d.Probe<std::optional<ChainView>>(ReadChain).value_or(std::nullopt).value_or(ChainView{{}, 1, 1, {}});
		};
		if (!d.HoldPad("move_up", true))
			return false;
		for (int swing = 0; swing < 30 && standing().standing == (*before)->links.size(); ++swing)
			if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(15))
				return false;
		if (!d.HoldPad("move_up", false))
			return false;
		const Stage broken{"the chain broken, its marks gone",
			[] {
				const std::optional<ChainView> chain = ReadChain();
				return chain && chain->standing == 0 && chain->marks == 0;
			},
			[jade, seen](const Screenshot& shot) -> std::string {
				const std::optional<ChainView> chain = ReadChain();
				const std::optional<WindowRect> r = chain ? WorldToWindow(chain->box) : std::nullopt;
				if (!r)
					return "the chain's place out of the view";
				const int left = PixelsInBand(shot, *r, jade);
				if (left * 5 > *seen)
					return "the chain's jade still on " + std::to_string(left) + " pixels, " + std::to_string(*seen) +
						" before it broke";
				return {};
			}};
		if (!d.Reach(broken))
			return false;
		// Nothing holds the compass up now: it sinks, wobbling, through the
		// gap onto the shelf, and stays there, seen, until the player walks
		// up to it and takes it.
		const HueBand brass = BandOf(d, "Textures/Collectibles/brass_compass.png");
		const float landed = shelf - underside;
		const Stage fallen{"the compass fallen through the chain onto the shelf",
			[landed] {
				const Entity* find = Named("brass_compass");
				return find != nullptr && Found("brass_compass") == nullptr && std::fabs(find->position.y - landed) < 1.0f;
			},
			[brass](const Screenshot& shot) -> std::string {
				const Entity* find = Named("brass_compass");
				if (find == nullptr)
					return "the compass gone";
				const std::optional<WindowRect> r = WorldToWindow(WorldBounds(*find));
				return SeenOnScreen(shot, *find, brass, "the compass on the shelf", r ? r->Area() / 10 : 1, false);
			}};
		// Where it landed, the picture as the chain broke showed the shelf
		// without it: the player has stood still since, and so has the view.
		if (!d.Reach(fallen) || !d.ExpectUnlikeTheStageBefore(fallen.name, fallen.look))
			return false;
		const std::optional<std::optional<float>> at = d.Probe<std::optional<float>>([] {
			const Entity* find = Named("brass_compass");
			return find ? std::optional<float>(find->position.x) : std::nullopt;
		});
		if (!at || !*at)
		{
			d.Fail("the compass fallen through the chain onto the shelf", "the compass gone from the level");
			return false;
		}
		EXPECT_FLOAT_EQ(**at, (*compass)->x) << "the compass came down off its column";
		if (!StepTo(d, **at, "to the compass where it landed", 20.0f) ||
			!d.Reach({"the brass compass taken", [] { return Found("brass_compass") != nullptr; }, nullptr}))
			return false;
		return TheFindOnTheCollectibles(d, "brass_compass", "2");
	}

	std::optional<int> SecretsOnTheMap(ProgramDriver& d)
	{
		if (!PauseTheGame(d))
			return std::nullopt;
		for (int press = 0; press < 5; ++press)
		{
			if (d.Probe<bool>([] { return ShownMapScreen() != nullptr; }).value_or(false) ||
				!d.Press("menu_previous_tab"))
				break;
		}
		const Stage map{"the map's secrets in the waystation",
			[] {
				const MapScreen* screen = ShownMapScreen();
				return screen != nullptr && screen->secretsLabel != nullptr &&
					screen->secretsLabel->arguments.size() > 1;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the map"); }};
		if (!d.Reach(map))
			return std::nullopt;
		const std::optional<std::string> shown = d.Probe<std::string>([] {
			const MapScreen* screen = ShownMapScreen();
			return screen != nullptr && screen->secretsLabel != nullptr && screen->secretsLabel->arguments.size() > 1
				? screen->secretsLabel->arguments[1]
				: std::string();
		});
		CloseTheMenus(d);
		if (!shown || !d.Reach({"the map closed", [] { return OpenGameMenus() == nullptr; }, nullptr}))
			return std::nullopt;
		char* end = nullptr;
		const long percent = std::strtol(shown->c_str(), &end, 10);
		if (shown->empty() || *end != '\0')
		{
			d.Fail("the map's secrets in the waystation", "the label's count \"" + *shown + "\" is no number");
			return std::nullopt;
		}
		return int(percent);
	}

	namespace
	{
		const char* const Arena = "sentinel_arena";
		const char* const ArenaTube = "arena_teleporter_01";

		// The window pixel at the middle of a tube's icon on the shown tube
		// map, when the icon lies inside the map's area; none otherwise.
		std::optional<std::pair<int, int>> TubeIconOnTheMap(const std::string& tube)
		{
			MapScreen* screen = ShownMapScreen();
			if (screen == nullptr || !screen->model || screen->mapArea == nullptr)
				return std::nullopt;
			const WorldMapModel& model = *screen->model;
			for (const WorldMapModel::TeleporterItem& item : model.GetTeleporters())
			{
				if (item.name != InternString(tube.c_str()))
					continue;
				const fpVector2 corner = screen->mapArea->GetDrawOffset() + item.position - model.GetTubePivot();
				const fpVector2 middle = corner + model.GetTubeSize() * 0.5f;
				const fpRect& area = screen->mapArea->screenRect;
				if (middle.x < area.x || middle.y < area.y || middle.x >= area.x + area.width ||
					middle.y >= area.y + area.height)
					return std::nullopt;
				return CanvasToWindow(middle);
			}
			return std::nullopt;
		}
	}

	bool TheArenaTubeAndTheMouse(ProgramDriver& d, const std::string& hub)
	{
		const std::string hubTube = hub + "_teleporter_01";
		if (!ThroughTheDoor(d, hub, "to_arena") ||
			!d.Reach({"in the arena", [] { return PlayingIn(Arena) && PlayerMiddle().has_value(); }, nullptr}))
			return false;
		// Its tube used, the arena's is unlocked and its quick jump goes to
		// the hub's, which then returns to it.
		if (!QuickJumpBetweenTubes(d, ArenaTube, hub, hubTube))
			return false;
		if (!UseNamed(d, hubTube, [] { return ShownMapScreen() != nullptr; }))
			return false;
		const Stage map{"the hub's tube map, still",
			[] {
				const MapScreen* screen = ShownMapScreen();
				return screen != nullptr && screen->GetMapMode() == MapScreen::TeleporterMap && !screen->snapping &&
					!screen->panController.IsMoving();
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the tube map"); }};
		if (!d.Reach(map) || !d.WaitUpdates(30))
			return false;
		const std::optional<std::optional<std::pair<int, int>>> icon =
			d.Probe<std::optional<std::pair<int, int>>>([] { return TubeIconOnTheMap(ArenaTube); });
		if (!icon || !*icon)
		{
			d.Fail("the arena's tube under the mouse", "its icon is not inside the tube map");
			return false;
		}
		// The mouse over the arena's icon and clicked: the tube there is
		// taken, heard entering it.
		const std::int64_t entered = d.WaveMark();
		if (!d.MoveMouse((*icon)->first, (*icon)->second) || !d.WaitUpdates(10) || !d.Click())
			return false;
		const Stage arrived{"out of the arena's tube, picked by the mouse",
			[] {
				const Entity* tube = Named(ArenaTube);
				const std::optional<fpVector2> player = PlayerMiddle();
				return PlayingIn(Arena) && tube != nullptr && player && OpenGameMenus() == nullptr &&
					std::fabs(player->x - tube->position.x) < 240.0f;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the arena out of the tube"); }};
		if (!d.Reach(arrived) || !d.ExpectSound(entered, "player_enter_tube"))
			return false;
		return QuickJumpBetweenTubes(d, ArenaTube, hub, hubTube);
	}

	bool TheMusicBoxOnlyNear(ProgramDriver& d)
	{
		const std::optional<std::optional<fpVector2>> podium = d.Probe<std::optional<fpVector2>>([] {
			const Entity* entity = Named("minimap_podium");
			return entity ? std::optional<fpVector2>(entity->position) : std::nullopt;
		});
		const std::optional<std::optional<float>> reach = d.Probe<std::optional<float>>([] {
			const AudioComponent* audio = Of<AudioComponent>(Named("minimap_podium"));
			return audio != nullptr && audio->definition != nullptr && !audio->definition->music.cue.empty()
				? std::optional<float>(audio->definition->music.outerRange)
				: std::nullopt;
		});
		if (!podium || !*podium || !reach || !*reach)
		{
			d.Fail("the podium's music box", "no podium with music in the hall");
			return false;
		}
		// By the podium, once the level's music has given way to it.
		if (!StepTo(d, (*podium)->x, "by the podium's music box", 60.0f) || !d.WaitUpdates(120))
			return false;
		const std::int64_t near = d.WaveMark();
		if (!d.ExpectSound(near, "music_musicbox"))
			return false;
		EXPECT_EQ(**reach, 720.0f) << "the music box's outer range";
		// Its range is the distance from the podium at which the box is no
		// longer played: a player who stops within 25 of where he is sent
		// stands inside it 80 short of the edge, and outside it 40 past.
		// Nearer the edge than that the box is too faint for the recording
		// to tell, so the edge itself is read from the zone's own state.
		const auto audible = [] {
			const AudioComponent* audio = Of<AudioComponent>(Named("minimap_podium"));
			return audio != nullptr && audio->musicAudible;
		};
		const float inside = (*podium)->x - (**reach - 80.0f);
		if (!StepTo(d, inside, "just inside the music box's range", 25.0f) || !d.WaitUpdates(10))
			return false;
		EXPECT_TRUE(d.Probe<bool>(audible).value_or(false))
			<< "the music box not played " << (*podium)->x - inside << " from the podium, its range " << **reach;
		const float away = (*podium)->x - **reach - 40.0f;
		if (!StepTo(d, away, "just past the music box's range", 25.0f) || !d.WaitUpdates(10))
			return false;
		EXPECT_FALSE(d.Probe<bool>(audible).value_or(true))
			<< "the music box played " << (*podium)->x - away << " from the podium, its range " << **reach;
		// And not heard there once it has faded.
		if (!d.WaitUpdates(170))
			return false;
		constexpr std::int64_t Listen = std::int64_t(ProgramDriver::MusicSpan * ProgramDriver::WaveRate);
		const std::int64_t far = d.WaveMark();
		if (!d.WaitForRecording(far + Listen, "the hall past the music box's range"))
			return false;
		const SoundSearch search = d.FindSound(ReadWave(d.WaveFile()), far, far + Listen, "music_musicbox");
		EXPECT_EQ(search.error, "");
		EXPECT_FALSE(search.found) << "the music box " << (*podium)->x - away << " from the podium, its range "
								   << **reach << ": score " << search.score << " over " << search.threshold;
		return true;
	}
}
