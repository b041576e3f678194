#include "EndingStages.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/Crc32.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Scramble.h"
#include "Common/System/Core/System.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/Label.h"
#include "Game/CutscenePlayer/CutscenePlayer.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/CutsceneDefinition.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"
#include "Game/Core/GameWorld.h"
#include "Menus/CreditsMenu.h"
#include "Menus/Menus.h"
#include "Menus/RankingMenu.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>

namespace vek::test
{
	namespace
	{
		namespace fs = std::filesystem;

		// The in-game screen with its game loaded, whatever it shows: the
		// end holds the player and darkens the view.
		Ingame* TheLoadedGame()
		{
			auto* game = dynamic_cast<Ingame*>(System::GetActiveScreen());
			return game != nullptr && game->IsLoaded() && game->GetGame() != nullptr ? game : nullptr;
		}

		template<class T>
		T* ShownFrontEndMenu()
		{
			Menus* menus = ActiveMenus();
			return menus != nullptr ? dynamic_cast<T*>(menus->currentMenu.get()) : nullptr;
		}

		// The movie behind the front end; null without one.
		const CutscenePlayer* FrontEndMovie()
		{
			const Menus* menus = ActiveMenus();
			return menus != nullptr && menus->cutscenePlayer ? menus->cutscenePlayer.get() : nullptr;
		}

		// The header of the current profile's save file as the game's own
		// reader reads it; none when it does not open or parse.
		std::optional<PersistentHeader> SavedHeader()
		{
			const SystemComponents* components = Notifications::GetSystemComponents();
			GameSession* session = components != nullptr ? components->gameSession : nullptr;
			std::shared_ptr<InputArchive> archive;
			if (session == nullptr || !OpenSaveFile(session->GetFileName(session->GetCurrentProfile()), archive))
				return std::nullopt;
			try
			{
				Persistent saved;
				saved.Read(*archive);
				return saved.header;
			}
			catch (const std::runtime_error&)
			{
				return std::nullopt;
			}
		}

		// A medal by its thresholds, as the score card hands them out: 0
		// bronze, 1 silver, 2 gold.
		int MedalOf(const Constants::Rank& rank, std::int32_t value)
		{
			const auto reaches = [&rank, value](std::int32_t threshold) {
				return rank.lessIsBetter ? value <= threshold : value >= threshold;
			};
			return reaches(rank.gold) ? 2 : reaches(rank.silver) ? 1 : 0;
		}

		// "" when the score card shows the saved game's numbers, with the
		// medals they earn and the achievements of the gold ones; else what
		// is wrong. Main thread.
		std::string JudgeTheRanking(RankingMenu& ranking, const PersistentHeader& header)
		{
			if (Constants::Current == nullptr)
				return "no game constants";
			const Constants& constants = *Constants::Current;
			const auto seconds = static_cast<std::int32_t>(header.playTime);
			char clock[32];
			std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
			const std::int32_t total = constants.totalSecretCountInGame;
			const double share = total > 0 ? double(header.secretsTotal) / double(total) : 0.0;
			const double percent = total <= 0 ? 0.0 : share == 1.0 ? 100.0 : share < 1.0 ? std::floor(share * 100.0)
																				  : std::ceil(share * 100.0);
			const struct
			{
				const char* label;
				std::string text;
				int medal;
				const char* panel;
				const char* achievement;
			} expected[] = {
				{"label_playtime_value", clock, MedalOf(constants.rankPlayTime, seconds), "panel_playtime_icon",
					"ach_speedrunner"},
				{"label_deaths_value", std::to_string(header.deaths), MedalOf(constants.rankDeaths, header.deaths),
					"panel_deaths_icon", "ach_survivor"},
				{"label_networth_value", "$" + std::to_string(header.netWorth),
					MedalOf(constants.rankNetWorth, header.netWorth), "panel_networth_icon", "ach_networth"},
				{"label_secrets_value", std::to_string(std::int64_t(percent)) + "%",
					MedalOf(constants.rankSecrets, header.secretsTotal), "panel_secrets_icon", "ach_explorer"},
			};
			const char* const medalSprites[] = {"ranking_bronze", "ranking_silver", "ranking_gold"};
			const AchievementSystem::AchievementStates& achievements = AchievementSystem::GetAchievementStates();
			const auto unlocked = [&achievements](const char* name) {
				const auto state = achievements.find(InternString(name));
				return state != achievements.end() && state->second.unlocked;
			};
			std::string wrong;
			std::size_t medal = 0;
			int golds = 0;
			for (const auto& statistic : expected)
			{
				auto* label = dynamic_cast<Label*>(ranking.FindChildPtr(statistic.label));
				const std::string shown = label != nullptr ? label->GetDisplayText() : std::string("(no label)");
				if (shown != statistic.text)
					wrong += std::string(statistic.label) + " shows \"" + shown + "\", not \"" + statistic.text + "\"; ";
				if (medal >= ranking.medals.size() ||
					ranking.medals[medal].panel.get() != ranking.FindChildPtr(statistic.panel))
					wrong += std::string("no medal over ") + statistic.panel + "; ";
				else if (ranking.medals[medal].sprite->GetName() != medalSprites[statistic.medal])
					wrong += std::string(statistic.panel) + " holds " + ranking.medals[medal].sprite->GetName() +
						", not " + medalSprites[statistic.medal] + "; ";
				++medal;
				golds += statistic.medal == 2 ? 1 : 0;
				if (unlocked(statistic.achievement) != (statistic.medal == 2))
					wrong += std::string(statistic.achievement) + (statistic.medal == 2 ? " locked" : " unlocked") +
						" for its medal; ";
			}
			if (unlocked("ach_gold_stars") != (golds == 4))
				wrong += std::string("ach_gold_stars ") + (golds == 4 ? "locked" : "unlocked") + " with " +
					std::to_string(golds) + " gold medals; ";
			return wrong;
		}

		// "" when the subtitle's letters are drawn in white at the bottom of
		// the movie, down at the black strip that runs along its bottom edge;
		// else what is wrong. The dawn's sky is coloured, never white.
		std::string JudgeTheSubtitle(const Screenshot& shot, const fpRect& text, const fpRect& strip)
		{
			const WindowRect lines = CanvasToWindow(text);
			if (lines.Area() <= 0)
				return "the line has no extent";
			int white = 0;
			for (int y = std::max(lines.top, 0); y < std::min(lines.bottom, shot.height); ++y)
			{
				for (int x = std::max(lines.left, 0); x < std::min(lines.right, shot.width); ++x)
				{
					const std::array<std::uint8_t, 3> colour = shot.At(x, y);
					white += std::min({colour[0], colour[1], colour[2]}) >= 225 ? 1 : 0;
				}
			}
			if (white * 100 < lines.Area())
				return "no white letters in the line's box (" + std::to_string(white) + " of " +
					std::to_string(lines.Area()) + " pixels)";
			const WindowRect bar = CanvasToWindow(strip);
			if (bar.Area() <= 0)
				return "no black strip below the movie";
			const int lit = shot.LitPixels(bar.left, bar.top, bar.right, bar.bottom);
			if (lit * 20 > bar.Area())
				return "the strip below the movie is not black: " + std::to_string(lit) + " of " +
					std::to_string(bar.Area()) + " pixels lit";
			// The line sits on the strip's top edge, no more than a strip's
			// height above it.
			if (text.Bottom() < strip.y - strip.height || text.y > strip.Bottom())
				return "the line is not down at the black strip";
			return std::string();
		}

		// A failure when the front end shows the end's credits or ranking;
		// "" otherwise.
		std::string TheEndReplayed()
		{
			if (ShownFrontEndMenu<CreditsMenu>() != nullptr)
				return "the end's credits show again";
			if (ShownFrontEndMenu<RankingMenu>() != nullptr)
				return "the ranking shows again";
			return std::string();
		}
	}

	std::optional<std::int32_t> ProgressCounter(const fs::path& file, const std::string& counter)
	{
		std::ifstream in(file, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		if (bytes.size() < 16)
			return std::nullopt;
		ScrambleBytes(bytes.data(), bytes.size(), AchievementSystem::ProgressFileSeed);
		auto shared = std::shared_ptr<unsigned char[]>(new unsigned char[bytes.size()]);
		std::copy(bytes.begin(), bytes.end(), shared.get());
		try
		{
			InputArchive archive(shared, static_cast<std::uint32_t>(bytes.size()));
			archive.ExpectTag("ACHG");
			archive.ReadVersion(1);
			std::uint32_t checksum = 0;
			archive.ReadRaw4(checksum);
			if (checksum != ComputeCrc32(shared.get() + archive.GetPosition(), archive.GetRemaining()))
				return std::nullopt;
			std::int32_t count = 0;
			archive.ReadRaw4(count);
			for (std::int32_t i = 0; i < count; ++i)
			{
				std::string name;
				std::int32_t value = 0;
				archive.ReadPooledString(name);
				archive.ReadRaw4(value);
				if (name == counter)
					return value;
			}
		}
		catch (const std::exception&)
		{
		}
		return std::nullopt;
	}

	bool SeeHerEnd(ProgramDriver& d, ColossusEnd& seen)
	{
		// The player held, and the last words typed out over the black.
		if (!d.Reach({TheFarewell,
				[] {
					// Its words being typed out, the state after the blink.
					Ingame* game = TheLoadedGame();
					const BannerHandler* banners =
						game != nullptr ? game->GetGame()->GetWorld().hud.bannerHandler.get() : nullptr;
					return banners != nullptr && banners->IsBannerShown(InternString("banner_zevivav_message")) &&
						game->GetGame()->GetSimulators().GetPlayerSimulator().messageState == 2;
				},
				[](const Screenshot& shot) {
					// On the black, in the banners' place across the top, between
					// the health and the money.
					const int lit = shot.LitPixels(shot.width / 3, shot.height / 10, shot.width * 2 / 3, shot.height / 4);
					return lit > 0 ? std::string() : std::string("nothing of the farewell across the top");
				}}))
			return false;
		seen.held = d.Probe<bool>([] {
						  Ingame* game = TheLoadedGame();
						  const ScriptSimulator* script =
							  game != nullptr ? &game->GetGame()->GetSimulators().GetScriptSimulator() : nullptr;
						  return script != nullptr && (script->playerInputFrozen || script->specialEvent);
					  }).value_or(false);
		// Her last fall beat her for the foundry's quest, which it
		// completed.
		const std::optional<std::string> quest = d.Probe<std::string>([] {
			Ingame* game = TheLoadedGame();
			const Persistent* state = game != nullptr ? game->GetPersistent().get() : nullptr;
			if (state == nullptr)
				return std::string("no game");
			const SavedState lines = DescribeSave(*state);
			const auto line = lines.find("quest quest_foundry");
			return line != lines.end() ? line->second : std::string("none");
		});
		if (!quest)
			return false;
		seen.quest = *quest;
		// The game saves as a finished one that goes on in the town, before
		// it hands over to the front end; the ranking shows what it saved.
		auto save = std::make_shared<std::optional<SavedState>>();
		auto header = std::make_shared<std::optional<PersistentHeader>>();
		if (!d.Reach({"the finished game saved, to go on in the town",
				[save, header] {
					*save = ReadCurrentSave();
					if (!*save || !(*save)->count("level") || (*save)->at("level") != "townhub")
						return false;
					*header = SavedHeader();
					return header->has_value();
				},
				nullptr}))
			return false;
		seen.saved = *save;
		// The end's own movie opens over the dawn with the end's music.
		const std::int64_t dawn = d.WaveMark();
		// The finished game counted in the achievements' progress, shared by
		// every profile: written with the end's save.
		const fs::path progress = d.LogFile().parent_path() / AchievementSystem::GetProgressFileName();
		auto finished = std::make_shared<std::optional<std::int32_t>>();
		const bool counted = d.Reach({"\"games_finished\" in " + progress.filename().string(),
			[progress, finished] {
				*finished = ProgressCounter(progress, "games_finished");
				return finished->value_or(0) > 0;
			},
			nullptr});
		seen.gamesFinished = *finished;
		if (!counted)
			return false;
		// The dawn's two lines, each while it is due, laid out from its
		// language's line and drawn on the black strip below the movie.
		for (const char* key : DawnLines)
		{
			const std::string line = Format::FromLine(key);
			if (line.empty() || line == Format::LineInvalidText())
			{
				d.Fail(std::string("the dawn's line ") + key, "the language has no line for it");
				return false;
			}
			if (!d.Reach({std::string("the dawn's line ") + key + " in the black strip",
					[key, line] {
						const CutscenePlayer* movie = FrontEndMovie();
						return movie != nullptr && movie->shownSubtitleKey == key && movie->subtitleLayout &&
							movie->subtitleLayout->text == line && !movie->subtitleLayout->entries.empty();
					},
					[](const Screenshot& shot) {
						const CutscenePlayer* movie = FrontEndMovie();
						if (movie == nullptr || !movie->subtitleLayout)
							return std::string("the line went before its picture");
						return JudgeTheSubtitle(shot, movie->subtitleLayout->bounds, movie->subtitleStrip);
					}}))
				return false;
		}
		// The end's credits, hurried along with the held accept, then its
		// ranking, closed once it lets itself be, and the main menu.
		if (!d.Reach({TheEndsCreditsOpen, [] { return ShownFrontEndMenu<CreditsMenu>() != nullptr; }, nullptr}))
			return false;
		const std::int64_t credits = d.WaveMark();
		seen.finishUnlocked = d.Probe<bool>([] {
								   const auto& states = AchievementSystem::GetAchievementStates();
								   const auto state = states.find(InternString("ach_finish_game"));
								   return state != states.end() && state->second.unlocked;
							   }).value_or(false);
		if (!d.Reach({TheEndsCredits,
				[] {
					const CreditsMenu* shown = ShownFrontEndMenu<CreditsMenu>();
					return shown != nullptr && shown->scroll > 0.0f;
				},
				[](const Screenshot& shot) { return MiddleLit(shot, "the credits"); }}))
			return false;
		if (!d.HoldKey("menu_accept", true))
			return false;
		const bool opened =
			d.Reach({TheEndsRanking, [] { return ShownFrontEndMenu<RankingMenu>() != nullptr; }, nullptr});
		const std::int64_t ranking = d.WaveMark();
		const PersistentHeader saved = **header;
		const bool ranked = opened &&
			d.Reach({"the ranking after the credits",
				[] {
					const RankingMenu* shown = ShownFrontEndMenu<RankingMenu>();
					return shown != nullptr && shown->closeDelay <= 0.0f;
				},
				[saved](const Screenshot& shot) {
					const std::string wrong = JudgeTheRanking(*ShownFrontEndMenu<RankingMenu>(), saved);
					return wrong.empty() ? MiddleLit(shot, "the ranking") : wrong;
				}});
		if (!d.HoldKey("menu_accept", false) || !ranked || !d.Press("menu_accept") || !d.Reach(MainMenuStage))
			return false;
		d.Mark(BackAtTheMainMenu);
		const std::int64_t menu = d.WaveMark();
		// Each of the end's pieces in its turn: the end's over the dawn, then
		// the credits' and the ranking's.
		return d.ExpectSound(dawn, "music_ending", credits) && d.ExpectSound(credits, "music_credits", ranking) &&
			d.ExpectSound(ranking, "music_ranking", menu);
	}

	bool OnInTheTownAfterTheEnd(
		ProgramDriver& d, const SavedState& saved, const std::vector<Hsv>& hubTiles, const std::string& hub)
	{
		// Nothing of the end comes back on the way from here to the menu.
		const auto replayed = d.FailWhen("the finished game continued", TheEndReplayed);
		if (!ContinueFromTheMainMenu(d, saved, hubTiles, hub))
			return false;
		// From leaving the game on: the front end's movie starts its music
		// before the menu shows over it.
		const std::int64_t left = d.WaveMark();
		if (!QuitToTheMainMenu(d))
			return false;
		const std::int64_t menu = d.WaveMark();
		const std::optional<std::string> movie = d.Probe<std::string>([] {
			const CutscenePlayer* player = FrontEndMovie();
			return player != nullptr && player->definition != nullptr ? std::string(player->definition->name.c_str())
																	  : std::string("none");
		});
		if (!movie)
			return false;
		if (*movie != "main_menu_intro")
		{
			d.Fail("the main menu after the finished game", "its movie is " + *movie + ", not main_menu_intro");
			return false;
		}
		// Its theme, and the end's music nowhere on the way.
		if (!d.ExpectSound(menu, "menu_theme"))
			return false;
		const WaveRecording wave = ReadWave(d.WaveFile());
		const std::int64_t heard = menu + static_cast<std::int64_t>(ProgramDriver::MusicSpan * ProgramDriver::WaveRate);
		if (d.FindSound(wave, left, heard, "music_ending").found)
		{
			d.Fail("the main menu after the finished game", "the end's music plays again");
			return false;
		}
		return !d.Failed();
	}
}
