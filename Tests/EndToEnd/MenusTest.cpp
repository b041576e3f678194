#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Engine/Popup.h"
#include "Common/Shared/Timer.h"
#include "Common/System/SystemComponents.h"
#include "Game/SaveSlots/GameSession.h"
#include "Common/Input/InputContext.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/DynamicButtonList.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/OptionsSlider.h"
#include "Common/UserInterface/OptionsToggle.h"
#include "Common/UserInterface/Slider.h"
#include "Game/Core/GameWorld.h"
#include "Game/CutscenePlayer/CutscenePlayer.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/SystemMenuScreen.h"
#include "Game/Ingame.h"
#include "Game/UI/SaveNotification.h"
#include "Game/World/Level/LevelState.h"
#include "Menus/ContactMenu.h"
#include "Menus/CreditsMenu.h"
#include "Menus/ExtrasMenu.h"
#include "Menus/MainMenu.h"
#include "Menus/Menus.h"
#include "Menus/OptionsMenu.h"
#include "Menus/OptionValues.h"
#include "Menus/PopupMenu.h"
#include "Menus/PopupMenuMessage.h"
#include "Menus/ProfileMenu.h"
#include "NoticeStages.h"
#include "Menus/ProfileSlot.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"
#include "Support/ProgramScreen.h"
#include "WaveRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using namespace test;

		// The options screen of the front end while it is the menus' screen,
		// or the game menus' while they show it.
		OptionsMenu* ShownOptions()
		{
			if (Menus* menus = ActiveMenus())
				return dynamic_cast<OptionsMenu*>(menus->currentMenu.get());
			GameMenusUI* game = OpenGameMenus();
			return game != nullptr ? game->optionsMenu.get() : nullptr;
		}

		// How far the world behind the game menus is darkened (0 to 1); -1
		// outside a game.
		float WorldDim()
		{
			Ingame* game = PlayingGame();
			return game != nullptr ? game->GetGame()->GetWorld().levelState.menuFade : -1.0f;
		}

		// The picture's mean brightness, every fourth pixel of every fourth row.
		double Brightness(const Screenshot& shot)
		{
			double sum = 0.0;
			int count = 0;
			for (int y = 0; y < shot.height; y += 4)
				for (int x = 0; x < shot.width; x += 4)
				{
					const auto c = shot.At(x, y);
					sum += (c[0] + c[1] + c[2]) / 3.0;
					++count;
				}
			return count > 0 ? sum / count : 0.0;
		}

		bool SettingOn(const char* name)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetBool(name);
		}

		float SettingFloat(const char* name)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr ? settings->GetFloat(name) : -1.0f;
		}

		template<class T>
		T* ShownMenu()
		{
			Menus* menus = ActiveMenus();
			return menus != nullptr ? dynamic_cast<T*>(menus->currentMenu.get()) : nullptr;
		}

		// The main menu again, whichever of its buttons is selected.
		const Stage BackInTheMainMenu{"back in the main menu", [] { return ShownMainMenu() != nullptr; },
			[](const Screenshot& shot) { return MiddleLit(shot, "the main menu"); }};

		// The free key the jump is moved to, and the one it leaves.
		constexpr SDL_Scancode NewJumpKey = SDL_SCANCODE_G;
		constexpr SDL_Scancode OldJumpKey = SDL_SCANCODE_SPACE;
		constexpr const char* NewJumpName = "Key.G";
		constexpr float DefaultMusicVolume = 0.64f;
		// How long the music is listened to on each side of a change.
		constexpr double LevelSeconds = 4.0;

		std::vector<std::string> JumpBindings()
		{
			std::vector<std::string> names;
			const OptionsMenu* menu = ShownOptions();
			if (const std::shared_ptr<InputContext> controls = menu != nullptr ? menu->Controls() : nullptr)
				controls->GetButtonsForAction("jump", names);
			return names;
		}

		// The signal averaged over blocks of `block` seconds: heard through a
		// low-pass that makes a sub-sample shift of the mixer's resampling
		// not matter, and small enough to line pieces up quickly.
		std::vector<double> Blocks(const std::vector<float>& samples, int rate, std::int64_t first, std::int64_t count,
			double block)
		{
			std::vector<double> blocks;
			const double length = block * rate;
			for (std::int64_t b = 0;; ++b)
			{
				const auto from = first + std::int64_t(double(b) * length);
				const auto to = first + std::int64_t(double(b + 1) * length);
				if (to > first + count || to > std::int64_t(samples.size()))
					break;
				double sum = 0.0;
				for (std::int64_t i = from; i < to; ++i)
					sum += samples[std::size_t(i)];
				blocks.push_back(sum / double(to - from));
			}
			return blocks;
		}

		// The best line-up of the window with the looping piece near the
		// place given (every place when `around` is none): the piece's block
		// under the window's first and its score.
		std::pair<std::size_t, double> LineUp(const std::vector<double>& window, const std::vector<double>& piece,
			std::optional<std::size_t> around, std::size_t reach)
		{
			std::pair<std::size_t, double> best{0, -1.0};
			const std::size_t n = piece.size();
			const std::size_t tries = around ? 2 * reach + 1 : n;
			for (std::size_t t = 0; t < tries; ++t)
			{
				const std::size_t offset = around ? (*around + n - reach + t) % n : t;
				double cross = 0.0;
				double energy = 0.0;
				for (std::size_t i = 0; i < window.size(); ++i)
				{
					const double p = piece[(offset + i) % n];
					cross += window[i] * p;
					energy += p * p;
				}
				const double score = energy > 0.0 ? cross / std::sqrt(energy) : 0.0;
				if (score > best.second)
					best = {offset, score};
			}
			return best;
		}

		// How loud the looping piece sounds in one stretch of the recording:
		// the gain it is heard at where it lines up best. What else sounds
		// (the cutscene's voice, the menus' own sounds) does not line up with
		// the piece and adds next to nothing to it.
		std::optional<double> StretchGain(
			const WaveRecording& wave, const KnownSample& piece, std::int64_t begin, std::int64_t end)
		{
			constexpr double Coarse = 1.0 / 600.0;
			constexpr double Fine = 1.0 / 2400.0;
			constexpr std::size_t Ratio = 4;
			const std::vector<double> pieceCoarse =
				Blocks(piece.samples, piece.rate, 0, std::int64_t(piece.samples.size()), Coarse);
			const std::vector<double> windowCoarse = Blocks(wave.samples, wave.rate, begin, end - begin, Coarse);
			const std::vector<double> pieceFine =
				Blocks(piece.samples, piece.rate, 0, std::int64_t(piece.samples.size()), Fine);
			const std::vector<double> windowFine = Blocks(wave.samples, wave.rate, begin, end - begin, Fine);
			if (pieceCoarse.empty() || windowCoarse.empty() || pieceFine.empty() || windowFine.empty())
				return std::nullopt;
			const std::size_t coarse = LineUp(windowCoarse, pieceCoarse, std::nullopt, 0).first;
			const std::size_t fine = LineUp(windowFine, pieceFine, coarse * Ratio, 2 * Ratio).first;
			double cross = 0.0;
			double energy = 0.0;
			for (std::size_t i = 0; i < windowFine.size(); ++i)
			{
				const double p = pieceFine[(fine + i) % pieceFine.size()];
				cross += windowFine[i] * p;
				energy += p * p;
			}
			return energy > 0.0 ? std::optional<double>(cross / energy) : std::nullopt;
		}

		// How loud the looping piece sounds over [begin, end): the median of
		// its gain in half-second stretches, each lined up on its own. When
		// the program stalls under load the stream can pause and come back
		// later in the piece; one line-up over the whole window then matches
		// only part of it and reads the music too quiet, a stretch does not.
		std::optional<double> PieceGain(
			const WaveRecording& wave, const KnownSample& piece, std::int64_t begin, std::int64_t end)
		{
			if (wave.rate <= 0 || piece.rate <= 0 || piece.samples.empty() || end <= begin)
				return std::nullopt;
			const std::int64_t stretch = wave.rate / 2;
			std::vector<double> gains;
			for (std::int64_t from = begin; from + stretch <= end; from += stretch)
				if (const std::optional<double> gain = StretchGain(wave, piece, from, from + stretch))
					gains.push_back(*gain);
			if (gains.empty())
				return std::nullopt;
			std::sort(gains.begin(), gains.end());
			const std::size_t middle = gains.size() / 2;
			return gains.size() % 2 == 1 ? gains[middle] : (gains[middle - 1] + gains[middle]) / 2.0;
		}

		// The menu theme as it sounds from now on: its gain over the next
		// LevelSeconds, after a short pause for the last press's sound. The
		// movie plays the theme at its own volume until its loop begins and
		// at the loop's after: it is heard only once the loop has begun, so
		// that two levels differ by the setting alone.
		std::optional<double> ListenToTheMusic(ProgramDriver& d, const std::string& what)
		{
			if (!d.Reach({"the movie's loop, for " + what,
					[] {
						const Menus* menus = ActiveMenus();
						const CutscenePlayer* movie = menus != nullptr ? menus->cutscenePlayer.get() : nullptr;
						return movie != nullptr && movie->loopStart > 0.0f && movie->time >= movie->loopStart;
					},
					nullptr}))
				return std::nullopt;
			const std::int64_t from = d.WaveMark() + ProgramDriver::WaveRate / 2;
			const std::int64_t to = from + std::int64_t(LevelSeconds * ProgramDriver::WaveRate);
			if (!d.WaitForRecording(to, what))
				return std::nullopt;
			const WaveRecording wave = ReadWave(d.WaveFile());
			const KnownSample* theme = d.Sounds().Sample("menu_theme");
			if (!wave.error.empty() || theme == nullptr)
			{
				d.Fail(what, wave.error.empty() ? "no menu theme in the bundle" : "the recording: " + wave.error);
				return std::nullopt;
			}
			const std::optional<double> gain = PieceGain(wave, *theme, from, to);
			if (!gain)
				d.Fail(what, "nothing to line up");
			return gain;
		}

		// The options' category of that description, from the list, with
		// the focus taken into its panel.
		bool IntoCategory(ProgramDriver& d, const std::string& descriptionKey)
		{
			const std::optional<std::int32_t> index = d.Probe<std::int32_t>([descriptionKey] {
				const OptionsMenu* menu = ShownOptions();
				if (menu == nullptr)
					return -1;
				for (std::size_t i = 0; i < menu->categories.size(); ++i)
					if (menu->categories[i].descriptionKey == descriptionKey)
						return std::int32_t(i);
				return -1;
			});
			if (!index || *index < 0)
			{
				d.Fail("the category " + descriptionKey, "the options have no such category");
				return false;
			}
			if (!d.Reach({"the list of categories",
					[] { return ShownOptions() != nullptr && !ShownOptions()->optionsFocused; }, nullptr}))
				return false;
			for (int press = 0; press < 12; ++press)
			{
				const std::optional<std::int32_t> current =
					d.Probe<std::int32_t>([] { return ShownOptions() != nullptr ? ShownOptions()->currentCategory : -1; });
				if (!current)
					return false;
				if (*current == *index)
					return d.Press("menu_accept") &&
						d.Reach({"into " + descriptionKey,
							[] { return ShownOptions() != nullptr && ShownOptions()->optionsFocused; }, nullptr});
				if (!d.Press(*current < *index ? "menu_down" : "menu_up"))
					return false;
			}
			d.Fail("the category " + descriptionKey, "never selected");
			return false;
		}

		// Down (or up) the open category's options until the one of that
		// description is selected.
		bool ToOption(ProgramDriver& d, const std::string& descriptionKey, const char* way = "menu_down")
		{
			const auto selected = [descriptionKey] {
				const OptionsMenu* menu = ShownOptions();
				return menu != nullptr && menu->optionsFocused && menu->descriptionLabel != nullptr &&
					menu->descriptionLabel->textKey == descriptionKey;
			};
			for (int press = 0; press < 12; ++press)
			{
				const std::optional<bool> there = d.Probe<bool>(selected);
				if (!there)
					return false;
				if (*there)
					return true;
				if (!d.Press(way))
					return false;
			}
			d.Fail("the option " + descriptionKey, "never selected");
			return false;
		}

		// The whole of the last stage's picture judged again with the
		// description lit.
		std::string DescriptionLit(const Screenshot& shot)
		{
			return LitShare(shot, CanvasToWindow(ShownOptions()->descriptionLabel->screenRect), 40, "the description");
		}

		// The language of that file picked from the language category (the
		// focus in it), through its waiting popup.
		bool PickLanguage(ProgramDriver& d, const std::string& file, const char* way)
		{
			bool waited = false;
			const auto watch = d.Watch([&waited] {
				if (OptionValues::GetLanguageChange().popup != nullptr)
					waited = true;
			});
			if (!ToOption(d, "language_description_" + file, way) || !d.Press("menu_accept"))
				return false;
			return d.Reach({"the language " + file,
				[&waited, file] {
					const LocalizationHandler* localization = LocalizationHandler::Instance();
					const SettingsHandler* settings = SettingsHandler::Instance();
					// The popup gone too: while it fades it still takes the keys.
					const Menus* menus = ActiveMenus();
					return waited && !OptionValues::GetLanguageChange().busy && menus != nullptr && menus->popupMenu && !menus->popupMenu->IsOpen() &&
						GetPopups().empty() && localization != nullptr &&
						localization->GetLanguage() == file && settings != nullptr &&
						settings->GetString("Language.Custom") == file && ShownOptions() != nullptr;
				},
				[file](const Screenshot& shot) {
					const Label* description = ShownOptions()->descriptionLabel;
					if (description == nullptr || description->GetDisplayText().empty())
						return std::string("no description shown in ") + file;
					return DescriptionLit(shot);
				}});
		}

		// The saved settings' file (the first under the folder); "" without it.
		std::string SavedFile(const fs::path& documents, const std::string& name)
		{
			for (fs::recursive_directory_iterator it(documents), end; it != end; ++it)
				if (it->path().filename() == name)
					return ReadText(it->path());
			return std::string();
		}

		// The line of settings.xml that names the setting; "" without it.
		std::string SettingLine(const std::string& settings, const std::string& name)
		{
			const std::size_t at = settings.find("\"" + name + "\"");
			if (at == std::string::npos)
				return std::string();
			const std::size_t begin = settings.rfind('\n', at) + 1;
			return settings.substr(begin, settings.find('\n', at) - begin);
		}

		std::optional<float> SettingValue(const std::string& settings, const std::string& name)
		{
			const std::string line = SettingLine(settings, name);
			const std::size_t at = line.find("Value=\"");
			if (at == std::string::npos)
				return std::nullopt;
			try
			{
				return std::stof(line.substr(at + 7));
			}
			catch (const std::exception&)
			{
				return std::nullopt;
			}
		}

		// What the menus' run leaves for the run after a restart: the level
		// the music settled at and the volume it was set to.
		constexpr const char* LevelsFile = "menus.txt";

		// The player, standing in the level, leaves the ground at a press of
		// the key (or not): true when it did as expected.
		bool PressJumps(ProgramDriver& d, const std::function<bool()>& press, bool jumps, const std::string& what)
		{
			const auto standing = [] {
				const Ingame* game = PlayingGame();
				const PlayerComponent* player = game != nullptr ? game->GetGame()->GetWorld().levelState.GetPlayerComponent() : nullptr;
				return player != nullptr && player->movement != nullptr && player->movement->onGround;
			};
			if (!d.Reach({what + ": standing", standing, nullptr}))
				return false;
			const std::optional<fpVector2> before = d.Probe<std::optional<fpVector2>>(PlayerMiddle).value_or(std::nullopt);
			float highest = before ? before->y : 0.0f;
			const auto watch = d.Watch([&highest] {
				if (const std::optional<fpVector2> middle = PlayerMiddle())
					highest = std::min(highest, middle->y);
			});
			if (!before || !press() || !d.WaitUpdates(30))
			{
				d.Fail(what, "the key was not taken");
				return false;
			}
			const std::optional<float> rise = d.Probe<float>([&highest, start = before->y] { return start - highest; });
			if (!rise)
				return false;
			if (jumps != (*rise > 16.0f))
			{
				d.Fail(what, "the player rose " + std::to_string(*rise));
				return false;
			}
			return true;
		}

		bool KeyJumps(ProgramDriver& d, SDL_Scancode key, bool jumps, const std::string& what)
		{
			return PressJumps(d, [&d, key] { return d.PressKey(key); }, jumps, what);
		}

		// The row of the options whose description that is, in any category;
		// null when none is.
		template<class T>
		T* OptionRow(const std::string& descriptionKey)
		{
			OptionsMenu* menu = ShownOptions();
			if (menu == nullptr)
				return nullptr;
			for (const OptionsCategory& category : menu->categories)
				for (const std::shared_ptr<OptionsMenuItem>& item : category.items)
					if (item->descriptionKey == descriptionKey)
						return dynamic_cast<T*>(item.get());
			return nullptr;
		}

		// The profile menu's selection moved with the menu keys to the slot.
		bool ToSlot(ProgramDriver& d, std::int32_t slot)
		{
			for (int press = 0; press < 6; ++press)
			{
				const std::optional<std::int32_t> at = d.Probe<std::int32_t>([] {
					const ProfileMenu* menu = ShownProfileMenu();
					return menu != nullptr ? menu->GetSelectedSlot() : -1;
				});
				if (!at)
					return false;
				if (*at == slot)
					return true;
				if (*at < 0 || !d.Press(*at < slot ? "menu_down" : "menu_up"))
					break;
			}
			d.Fail("the slot " + std::to_string(slot + 1), "never selected");
			return false;
		}

		const Label* SlotLabel(const ProfileMenu& menu, std::size_t slot, const char* name)
		{
			return slot < menu.slots.size() ? dynamic_cast<const Label*>(menu.slots[slot]->FindChildPtr(name)) : nullptr;
		}

		// The pixels of a slot's title that its white letters cover (its panel
		// behind is lit too, but darker); -1 without it.
		int SlotTitleLit(const Screenshot& shot, const ProfileMenu& menu, std::size_t slot)
		{
			const Label* header = SlotLabel(menu, slot, "label_header");
			if (header == nullptr || header->hidden)
				return -1;
			const WindowRect r = CanvasToWindow(header->screenRect);
			int letters = 0;
			for (int y = std::max(r.top, 0); y < std::min(r.bottom, shot.height); ++y)
				for (int x = std::max(r.left, 0); x < std::min(r.right, shot.width); ++x)
				{
					const auto c = shot.At(x, y);
					letters += std::min({c[0], c[1], c[2]}) > 170 ? 1 : 0;
				}
			return letters;
		}

		// What the slots tell a player, as on the screen: a saved slot its
		// number, its play time and its money, an empty one that it is empty;
		// "" when each slot says what it should.
		std::string SlotsAsSeen(const Screenshot& shot, const std::vector<bool>& saved)
		{
			const ProfileMenu* menu = ShownProfileMenu();
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			if (menu == nullptr || localization == nullptr || menu->slots.size() != saved.size())
				return "no profile menu of " + std::to_string(saved.size()) + " slots";
			for (std::size_t slot = 0; slot < saved.size(); ++slot)
			{
				const std::string name = "slot " + std::to_string(slot + 1);
				const Label* header = SlotLabel(*menu, slot, "label_header");
				const Label* time = SlotLabel(*menu, slot, "label_time");
				const Label* money = SlotLabel(*menu, slot, "label_money");
				if (header == nullptr || time == nullptr || money == nullptr)
					return name + " lacks its labels";
				const std::string title = saved[slot]
					? localization->GetString("menu_profile_header") + " " + std::to_string(slot + 1)
					: localization->GetString("menu_profile_slot_empty_header");
				if (header->GetDisplayText() != title)
					return name + " is titled \"" + header->GetDisplayText() + "\", not \"" + title + "\"";
				const std::string shown = time->GetDisplayText();
				const bool clock = shown.size() == 8 && shown[2] == ':' && shown[5] == ':';
				if (clock != saved[slot])
					return name + " shows \"" + shown + "\" for its play time";
				if (money->hidden == saved[slot])
					return name + (saved[slot] ? " hides its money" : " shows money");
				if (const std::string dark = LitShare(shot, CanvasToWindow(header->screenRect), 60, name + "'s title");
					!dark.empty())
					return dark;
			}
			return {};
		}

		// The saved player's options from the main menu: each category,
		// walked down the list, shows its own description; the flashing
		// turned off; the music turned down, and heard so at once; the
		// language changed to "ja" and back, each through its waiting popup;
		// the jump moved to a free key. Closing shows the settings' save
		// notice and the files hold it all. The extras' contact page and
		// credits; then the saved game, where the new key jumps and the
		// town's notice board is read. A new game in the second slot, saved
		// on coming back into the hub; the profile menu shows both slots, and
		// the second is erased through its question, whose "yes" waits 2 s,
		// leaving the first as it was.
		TEST(Menus, EachOptionsCategoryDescribesItselfAndAChangedOptionIsSavedOnClosing)
		{
			const std::optional<fs::path> resume = FolderOf("VEK_RESUME_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_MENUS_FOLDER");
			if (!resume || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_menus, after end_to_end_save";
			ASSERT_TRUE(fs::exists(*resume / "Documents")) << "nothing saved in " << *resume;
			CopyTheSavedFolder(*resume, *folder);
			const SavedState saved = ReadSavedState(*folder / "saved.txt");
			ProgramDriver driver(OnTheFolder(*folder));

			std::vector<std::string> described;
			bool noticeShown = false;
			std::optional<double> loudBefore;
			std::optional<double> loudAfter;
			float volume = -1.0f;
			const Outset outset = ReadNewGameOutset();
			// The first slot's files as the first game left them, and after
			// the second slot's erase.
			std::vector<std::string> firstSlotBefore;
			std::vector<std::string> firstSlotAfter;
			const std::vector<std::string> firstSlotFiles{"savegame_000.dat", "savegame_000.dat.backup"};
			const auto firstSlot = [&firstSlotFiles](const fs::path& saveFolder) {
				std::vector<std::string> bytes;
				for (const std::string& name : firstSlotFiles)
					bytes.push_back(fs::exists(saveFolder / name) ? ReadText(saveFolder / name) : std::string());
				return bytes;
			};
			bool yesLockedAtTwo = false;
			bool erased = false;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto mainButtons = []() -> const std::vector<std::shared_ptr<Button>>* {
					const MainMenu* main = ShownMainMenu();
					return main != nullptr ? &main->buttons : nullptr;
				};
				if (!ThroughTheStartUpScreens(d) || !d.Reach(MainMenuStage) ||
					!SelectByKey(d, "the main menu", "main_menu_options", mainButtons) || !d.Press("menu_accept") ||
					!d.Reach({"the options", [] { return ShownOptions() != nullptr && ShownOptions()->currentCategory == 0; },
						nullptr}))
					return;
				const std::vector<std::string> keys = d.Probe<std::vector<std::string>>([] {
														   std::vector<std::string> all;
														   for (const OptionsCategory& category : ShownOptions()->categories)
															   all.push_back(category.descriptionKey);
														   return all;
													   }).value_or(std::vector<std::string>{});
				for (std::size_t index = 0; index < keys.size(); ++index)
				{
					const auto shows = [index, key = keys[index]] {
						const OptionsMenu* menu = ShownOptions();
						return menu != nullptr && menu->currentCategory == std::int32_t(index) && !menu->optionsFocused &&
							menu->descriptionLabel != nullptr && menu->descriptionLabel->textKey == key;
					};
					if (!d.Reach({"the description of " + keys[index], shows, DescriptionLit}))
						return;
					described.push_back(keys[index]);
					if (index + 1 < keys.size() && !d.Press("menu_down"))
						return;
				}
				// Into the game's category, whose first option is the flashing.
				if (!IntoCategory(d, "menu_options_category_game_desc") ||
					!ToOption(d, "menu_options_disable_flashing_desc") || !d.Press("menu_accept") ||
					!d.Reach({"the flashing turned off", [] { return SettingOn("Game.DisableFlashing"); }, nullptr}) ||
					!d.Press("menu_cancel"))
					return;

				// The music turned down three steps: listened to before, with
				// the menu's sounds faded, and after the last step.
				if (!IntoCategory(d, "menu_options_category_sound_desc") ||
					!ToOption(d, "menu_options_sound_music_desc"))
					return;
				loudBefore = ListenToTheMusic(d, "the menu theme before the change");
				if (!loudBefore || !d.Press("menu_accept"))
					return;
				for (int step = 0; step < 3; ++step)
					if (!d.Press("menu_left"))
						return;
				loudAfter = ListenToTheMusic(d, "the menu theme turned down");
				volume = d.Probe<float>([] { return SettingFloat("MusicVolume"); }).value_or(-1.0f);
				if (!loudAfter || !d.Press("menu_cancel") || !d.Press("menu_cancel"))
					return;

				// "ja" and back to "en", each through its waiting popup.
				if (!IntoCategory(d, "menu_options_category_language_desc") || !PickLanguage(d, "ja", "menu_down") ||
					!PickLanguage(d, "en", "menu_up") || !d.Press("menu_cancel"))
					return;

				// The jump moved to a key nothing else uses.
				if (!IntoCategory(d, "menu_options_category_input_desc") || !ToOption(d, "menu_options_input_jump_desc") ||
					!d.Press("menu_accept") ||
					!d.Reach({"the request for a key",
						[] { return ShownOptions() != nullptr && ShownOptions()->modalMenu && ShownOptions()->capture; },
						[](const Screenshot& shot) { return MiddleLit(shot, "the request's card"); }}) ||
					!d.PressKey(NewJumpKey) ||
					!d.Reach({"the jump on the new key",
						[] {
							const std::vector<std::string> names = JumpBindings();
							return ShownOptions() != nullptr && !ShownOptions()->modalMenu &&
								std::count(names.begin(), names.end(), NewJumpName) == 1 &&
								std::count(names.begin(), names.end(), "Key.Space") == 0;
						},
						nullptr}))
					return;

				const auto watch = d.Watch([&noticeShown] {
					for (const Notifications::Placed& placed : Notifications::Shown(fpRect{0, 0, 1280, 720}, 0))
						if (const auto* notice = dynamic_cast<const SaveNotification*>(placed.notification.get());
							notice != nullptr && notice->GetTextKey() == "notification_saving_settings")
							noticeShown = true;
				});
				// The main menu comes back with the options button selected.
				if (!d.Press("menu_cancel") || !d.Press("menu_cancel") ||
					!d.Reach(BackInTheMainMenu) ||
					!d.Reach({"the settings' save notice", [&noticeShown] { return noticeShown; }, nullptr}))
					return;

				// The extras: the contact page and back, the credits, a press
				// for the skip prompt and "skip".
				const auto extrasButtons = []() -> const std::vector<std::shared_ptr<Button>>* {
					const ExtrasMenu* extras = ShownMenu<ExtrasMenu>();
					return extras != nullptr ? &extras->buttons : nullptr;
				};
				const Stage extras{"the extras", [] { return ShownMenu<ExtrasMenu>() != nullptr; }, nullptr};
				if (!SelectByKey(d, "the main menu", "main_menu_extras", mainButtons) || !d.Press("menu_accept") ||
					!d.Reach(extras) || !SelectByKey(d, "the extras", "menu_contact", extrasButtons) ||
					!d.Press("menu_accept") ||
					!d.Reach({"the contact page", [] { return ShownMenu<ContactMenu>() != nullptr; },
						[](const Screenshot& shot) { return MiddleLit(shot, "the contact page"); }}) ||
					!d.Press("menu_cancel") || !d.Reach(extras) ||
					!SelectByKey(d, "the extras", "menu_credits", extrasButtons) || !d.Press("menu_accept") ||
					!d.Reach({"the credits scrolling",
						[] {
							const CreditsMenu* credits = ShownMenu<CreditsMenu>();
							return credits != nullptr && credits->scroll > 0.0f && credits->skipTimer <= 0.0f;
						},
						[](const Screenshot& shot) { return MiddleLit(shot, "the credits"); }}) ||
					!d.Press("menu_down") ||
					!d.Reach({"the credits' skip prompt",
						[] {
							const CreditsMenu* credits = ShownMenu<CreditsMenu>();
							return credits != nullptr && credits->skipTimer > 0.0f;
						},
						nullptr}) ||
					!d.Press("skip") || !d.Reach(extras) || !d.Press("menu_cancel") || !d.Reach(BackInTheMainMenu))
					return;

				// The saved game, where the new key jumps; the notice read.
				const std::string level = saved.count("level") ? saved.at("level") : std::string();
				if (!SelectByKey(d, "the main menu", "main_menu_start", mainButtons) || !d.Press("menu_accept") ||
					!d.Reach({"the profile menu", [] { return ShownProfileMenu() != nullptr; }, nullptr}) ||
					!d.Press("menu_accept") ||
					!d.Reach({"the saved game in " + level, [level] { return PlayingIn(level); },
						[](const Screenshot& shot) { return MiddleLit(shot, "the level"); }}) ||
					!KeyJumps(d, NewJumpKey, true, "the new key in " + level) || !ReadTheNotice(d) || !QuitToTheMainMenu(d))
					return;

				// A new game in the second slot. The first level of a new game
				// saves nothing on entry: the save comes on entering the hub
				// again, through the door from the cave.
				const fs::path saveFolder = d.LogFile().parent_path();
				firstSlotBefore = firstSlot(saveFolder);
				if (!SelectByKey(d, "the main menu", "main_menu_start", mainButtons) || !d.Press("menu_accept") ||
					!d.Reach({"the profile menu", [] { return ShownProfileMenu() != nullptr; }, nullptr}) ||
					!ToSlot(d, 1) || !d.Press("menu_accept") ||
					!d.Reach({"the new game's difficulty", [] { return ShownPopupCard() != nullptr; }, nullptr}) ||
					!d.Press("menu_accept") ||
					!d.Reach({"the second slot's new game in " + outset.level,
						[&outset] { return PlayingIn(outset.level); },
						[](const Screenshot& shot) { return MiddleLit(shot, "the level"); }}) ||
					!ListenForTheSave(d))
					return;
				IntoTheCave(d, outset.level);
				if (d.Failed())
					return;
				// A save within 2 s of the last one is dropped, and leaving
				// the town may have saved: the player looks round the cave
				// until the hub's entry save can be written.
				if (!d.Reach({"a while in the cave",
						[] {
							const SystemComponents* components = Notifications::GetSystemComponents();
							const GameSession* session = components != nullptr ? components->gameSession : nullptr;
							return session != nullptr &&
								GetElapsedSeconds() - session->GetLastSaveTime() > GameSession::SaveInterval + 0.5;
						},
						nullptr}))
					return;
				BackToTheHub(d, outset.level);
				if (d.Failed() || testing::Test::HasFatalFailure() ||
					!SeeTheSave(d, outset.level, *folder / "second_slot.txt") || !QuitToTheMainMenu(d))
					return;
				// A slot saved more than once keeps the save before the last
				// beside it; the erase takes both.
				const fs::path second = saveFolder / "savegame_001.dat";
				std::error_code copied;
				fs::copy_file(second, saveFolder / "savegame_001.dat.backup", fs::copy_options::overwrite_existing, copied);
				if (copied)
				{
					d.Fail("the second slot's backup", copied.message());
					return;
				}

				// Both slots as a player sees them; the second's question,
				// its "yes" held for its first 2 s, then "yes".
				int firstTitle = -1;
				int secondTitle = -1;
				const auto withTitles = [&firstTitle, &secondTitle](const Screenshot& shot, const std::vector<bool>& saved) {
					const ProfileMenu* menu = ShownProfileMenu();
					firstTitle = SlotTitleLit(shot, *menu, 0);
					secondTitle = SlotTitleLit(shot, *menu, 1);
					return SlotsAsSeen(shot, saved);
				};
				const auto yesButton = []() -> const Button* {
					const PopupMenuMessage* card = ShownPopupCard();
					return card != nullptr && card->buttonMenu ? card->buttonMenu->yesButton.get() : nullptr;
				};
				if (!SelectByKey(d, "the main menu", "main_menu_start", mainButtons) || !d.Press("menu_accept") ||
					!d.Reach({"both slots saved",
						[] { return ShownProfileMenu() != nullptr && ShownProfileMenu()->slotHasSave == 0b011u; }, nullptr}) ||
					!ToSlot(d, 1) || !d.WaitUpdates(30) ||
					!d.Reach({"both slots as a player sees them", [] { return ShownProfileMenu() != nullptr; },
						[&withTitles, &firstTitle, &secondTitle](const Screenshot& shot) {
							const std::string wrong = withTitles(shot, {true, true, false});
							return !wrong.empty() || (firstTitle > 0 && secondTitle > 0) ? wrong
																						 : std::string("no letters in the titles");
						}}) ||
					!d.Press("menu_discard") ||
					!d.Reach({"the erase question, its yes held",
						[&yesButton, &yesLockedAtTwo] {
							const Button* yes = yesButton();
							if (yes == nullptr || !yes->frozen)
								return false;
							const std::string text = yes->GetDisplayText();
							yesLockedAtTwo = text.size() > 4 && text.compare(text.size() - 4, 4, " (2)") == 0;
							return true;
						},
						[](const Screenshot& shot) { return MiddleLit(shot, "the question"); }}) ||
					!d.Reach({"the erase question's yes free",
						[&yesButton, &second] {
							const Button* yes = yesButton();
							return yes != nullptr && !yes->frozen && fs::exists(second);
						},
						nullptr}) ||
					!d.Press("menu_accept"))
					return;
				// The titles on the screen once the question has gone: the
				// erased slot's changed, the first's not.
				const int savedTitle = secondTitle;
				const int firstSaved = firstTitle;
				if (!d.Reach({"the second slot erased",
						[&second] {
							const ProfileMenu* menu = ShownProfileMenu();
							const Menus* menus = ActiveMenus();
							return menu != nullptr && menu->slotHasSave == 0b001u && ShownPopupCard() == nullptr &&
								GetPopups().empty() && menus != nullptr && (!menus->popupMenu || !menus->popupMenu->IsOpen()) &&
								!fs::exists(second) && !fs::exists(second.string() + ".backup");
						},
						[&](const Screenshot& shot) {
							const std::string wrong = withTitles(shot, {true, false, false});
							if (!wrong.empty())
								return wrong;
							if (secondTitle <= 0 || std::abs(secondTitle - savedTitle) <= savedTitle / 20 ||
								std::abs(firstTitle - firstSaved) > std::max(firstSaved / 20, 4))
								return "the first's letters cover " + std::to_string(firstSaved) + " then " +
									std::to_string(firstTitle) + " pixels, the second's " + std::to_string(savedTitle) +
									" then " + std::to_string(secondTitle);
							return std::string();
						}}))
					return;
				erased = true;
				firstSlotAfter = firstSlot(saveFolder);
				if (!d.Press("menu_cancel") || !d.Reach(BackInTheMainMenu))
					return;
				LeaveTheProgram(d);
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			EXPECT_TRUE(yesLockedAtTwo) << "the erase's yes showed no 2 s countdown";
			EXPECT_TRUE(erased);
			ASSERT_EQ(firstSlotBefore.size(), firstSlotFiles.size());
			EXPECT_FALSE(firstSlotBefore[0].empty()) << "the first slot had no save";
			EXPECT_TRUE(firstSlotAfter == firstSlotBefore) << "the erase of the second slot touched the first";
			EXPECT_EQ(described.size(), 5u) << "the five categories, game to input";
			EXPECT_TRUE(noticeShown);
			ASSERT_TRUE(loudBefore && loudAfter);
			ASSERT_GT(*loudBefore, 0.0) << "no music heard in the options";
			EXPECT_NEAR(volume, DefaultMusicVolume - 0.3f, 0.01f) << "three steps down";
			const double expected = *loudBefore * volume / DefaultMusicVolume;
			std::cout << "the menu theme's gain: " << *loudBefore << " at " << DefaultMusicVolume << ", " << *loudAfter
					  << " at " << volume << "\n";
			EXPECT_NEAR(*loudAfter, expected, 0.15 * expected)
				<< "the music at " << *loudAfter << ", from " << *loudBefore << " at " << DefaultMusicVolume;
			std::ofstream(*folder / LevelsFile) << "level\t" << *loudAfter << "\nvolume\t" << volume << "\n";

			const std::string settings = SavedFile(*folder / "Documents", "settings.xml");
			const std::string flashing = SettingLine(settings, "Game.DisableFlashing");
			EXPECT_TRUE(flashing.find("Value=\"1\"") != std::string::npos || flashing.find("Value=\"true\"") != std::string::npos)
				<< "settings.xml:\n" << settings;
			EXPECT_NEAR(SettingValue(settings, "MusicVolume").value_or(-1.0f), volume, 0.001f) << settings;
			EXPECT_NE(SettingLine(settings, "Language.Custom").find("\"en\""), std::string::npos) << settings;
			const ControlBindings controls = ControlBindings::Read(driver.LogFile().parent_path() / "controls.cfg");
			ASSERT_TRUE(controls.buttons.count("jump")) << "controls.cfg binds the jump";
			EXPECT_EQ(controls.Key("jump"), std::optional<SDL_Scancode>(NewJumpKey));
			EXPECT_EQ(controls.PadButton("jump"), std::optional<SDL_GameControllerButton>(SDL_CONTROLLER_BUTTON_A));
			ExpectACleanLog(driver);
		}

		// What a file holds and when it was last written, to see that
		// nothing wrote it.
		struct FileState
		{
			std::string text;
			fs::file_time_type written;
			bool operator==(const FileState&) const = default;
		};

		FileState StateOf(const fs::path& file)
		{
			std::error_code error;
			return {ReadText(file), fs::last_write_time(file, error)};
		}

		// A new process on the menus' run's folder: the menu theme at the
		// level the music was left at; the options show what was stored, and
		// closing them unchanged writes nothing; in the saved game the new key
		// jumps, the old one not, and the pad still does; the game's options
		// leave the world undimmed while a video option is selected; the
		// options' reset brings back the music's and the jump's defaults.
		TEST(Menus, ANewProcessKeepsTheStoredOptionsUntilTheyAreReset)
		{
			const std::optional<fs::path> folder = FolderOf("VEK_MENUS_FOLDER");
			if (!folder || !FolderOf("VEK_MENUS_RESTART"))
				GTEST_SKIP() << "runs as CTest's end_to_end_menus_restart, after end_to_end_menus";
			const SavedState left = ReadSavedState(*folder / LevelsFile);
			ASSERT_TRUE(left.count("level") && left.count("volume")) << "the menus' run left no " << LevelsFile;
			const double storedLevel = std::stod(left.at("level"));
			const float storedVolume = std::stof(left.at("volume"));
			const SavedState saved = ReadSavedState(*folder / "saved.txt");
			ProgramDriver driver(OnTheFolder(*folder));

			std::optional<double> level;
			bool noticeShown = false;
			std::optional<FileState> settingsBefore;
			std::optional<FileState> controlsBefore;
			std::optional<FileState> settingsAfter;
			std::optional<FileState> controlsAfter;
			const auto watchNotice = [&driver, &noticeShown] {
				return driver.Watch([&noticeShown] {
					for (const Notifications::Placed& placed : Notifications::Shown(fpRect{0, 0, 1280, 720}, 0))
						if (const auto* notice = dynamic_cast<const SaveNotification*>(placed.notification.get());
							notice != nullptr && notice->GetTextKey() == "notification_saving_settings")
							noticeShown = true;
				});
			};
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto mainButtons = []() -> const std::vector<std::shared_ptr<Button>>* {
					const MainMenu* main = ShownMainMenu();
					return main != nullptr ? &main->buttons : nullptr;
				};
				const fs::path saveFolder = d.LogFile().parent_path();
				if (!ThroughTheStartUpScreens(d) || !d.Reach(MainMenuStage))
					return;

				// The stored values shown; closed unchanged.
				settingsBefore = StateOf(saveFolder / "settings.xml");
				controlsBefore = StateOf(saveFolder / "controls.cfg");
				const auto openOptions = [&] {
					return SelectByKey(d, "the main menu", "main_menu_options", mainButtons) && d.Press("menu_accept") &&
						d.Reach({"the options", [] { return ShownOptions() != nullptr; }, nullptr});
				};
				if (!openOptions() ||
					!d.Reach({"the stored options shown",
						[] {
							// A category's rows read their settings as it opens.
							const OptionsToggle* flashing = OptionRow<OptionsToggle>("menu_options_disable_flashing_desc");
							const std::vector<std::string> jump = JumpBindings();
							return flashing != nullptr && flashing->button != nullptr && flashing->button->toggled &&
								std::count(jump.begin(), jump.end(), NewJumpName) == 1;
						},
						[](const Screenshot& shot) { return MiddleLit(shot, "the options"); }}))
					return;
				if (!IntoCategory(d, "menu_options_category_sound_desc") ||
					!d.Reach({"the music slider as stored",
						[storedVolume] {
							const OptionsMenu* menu = ShownOptions();
							const OptionsSlider* music = OptionRow<OptionsSlider>("menu_options_sound_music_desc");
							return menu != nullptr && menu->descriptionLabel != nullptr &&
								menu->descriptionLabel->textKey == "menu_options_sound_music_desc" && music != nullptr &&
								music->slider != nullptr && std::fabs(music->slider->value - storedVolume) < 0.01f;
						},
						DescriptionLit}))
					return;
				// Heard where the menus' run heard it, at the options' music
				// slider.
				level = ListenToTheMusic(d, "the menu theme after the restart");
				if (!level)
					return;
				{
					const auto watch = watchNotice();
					if (!d.Press("menu_cancel") || !d.Press("menu_cancel") || !d.Reach(BackInTheMainMenu) ||
						!d.WaitUpdates(60))
						return;
				}
				settingsAfter = StateOf(saveFolder / "settings.xml");
				controlsAfter = StateOf(saveFolder / "controls.cfg");

				// The saved game: the new key jumps, the old one not, the pad does.
				// The menus' run played the second slot last, and erased it.
				const std::string where = saved.count("level") ? saved.at("level") : std::string();
				if (!SelectByKey(d, "the main menu", "main_menu_start", mainButtons) || !d.Press("menu_accept") ||
					!d.Reach({"the profile menu", [] { return ShownProfileMenu() != nullptr; }, nullptr}) ||
					!ToSlot(d, 0) || !d.Press("menu_accept") ||
					!d.Reach({"the saved game in " + where, [where] { return PlayingIn(where); },
						[](const Screenshot& shot) { return MiddleLit(shot, "the level"); }}) ||
					!KeyJumps(d, NewJumpKey, true, "the new key") || !KeyJumps(d, OldJumpKey, false, "the old key") ||
					!PressJumps(d, [&d] { return d.PressPad("jump"); }, true, "the pad's jump"))
					return;

				// The game's options: the world behind them dimmed while the
				// focus is in the list of categories, shown undimmed while a
				// video option is selected, so that its effect is seen.
				const auto systemCommands = []() -> const std::vector<std::shared_ptr<Button>>* {
					const SystemMenuScreen* screen = ShownSystemScreen();
					return screen != nullptr ? &screen->buttonList->buttons : nullptr;
				};
				double dimmed = -1.0;
				double undimmed = -1.0;
				double dimmedAgain = -1.0;
				const auto inTheList = [] {
					const OptionsMenu* menu = ShownOptions();
					return menu != nullptr && !menu->optionsFocused && WorldDim() >= 1.0f;
				};
				if (!OpenTheSystemScreen(d) ||
					!SelectByKey(d, "the system screen", "menu_system_options", systemCommands) || !d.Press("menu_accept") ||
					!d.Reach({"the game's options, the world dimmed", inTheList,
						[&dimmed](const Screenshot& shot) {
							dimmed = Brightness(shot);
							return MiddleLit(shot, "the options");
						}}) ||
					!IntoCategory(d, "menu_options_category_video_desc") ||
					!d.Reach({"a video option selected, the world undimmed",
						[] {
							const OptionsMenu* menu = ShownOptions();
							return menu != nullptr && menu->optionsFocused && !menu->WantsWorldDimmed() && WorldDim() <= 0.0f;
						},
						[&undimmed, &dimmed](const Screenshot& shot) {
							undimmed = Brightness(shot);
							return undimmed > dimmed * 1.1 ? std::string()
														   : "the world as bright as " + std::to_string(undimmed) + ", dimmed " +
									std::to_string(dimmed);
						}}) ||
					!d.Press("menu_cancel") ||
					!d.Reach({"the focus in the list again, the world dimmed", inTheList,
						[&dimmedAgain, &undimmed](const Screenshot& shot) {
							dimmedAgain = Brightness(shot);
							return dimmedAgain * 1.1 < undimmed ? std::string()
																: "the world as bright as " + std::to_string(dimmedAgain) +
									", undimmed " + std::to_string(undimmed);
						}}) ||
					!d.Press("menu_cancel") ||
					!d.Reach({"the system screen again", [] { return ShownSystemScreen() != nullptr && ShownOptions() == nullptr; },
						nullptr}))
					return;
				std::cout << "the world behind the game's options: " << dimmed << " dimmed, " << undimmed
						  << " with a video option selected, " << dimmedAgain << " dimmed again\n";
				if (!QuitToTheMainMenu(d))
					return;

				// The reset, "yes": the music and the jump as they came.
				const auto watch = watchNotice();
				if (!openOptions() || !d.Press("menu_discard") ||
					!d.Reach({"the reset's question",
						[] { return ShownPopupCard() != nullptr; },
						[](const Screenshot& shot) { return MiddleLit(shot, "the question"); }}) ||
					!d.WaitUpdates(10) || !d.Press("menu_accept") ||
					!d.Reach({"the options reset",
						[] {
							const std::vector<std::string> jump = JumpBindings();
							const OptionsMenu* menu = ShownOptions();
							return menu != nullptr && !menu->busy &&
								std::fabs(SettingFloat("MusicVolume") - DefaultMusicVolume) < 0.001f &&
								std::count(jump.begin(), jump.end(), "Key.Space") == 1 &&
								std::count(jump.begin(), jump.end(), NewJumpName) == 0;
						},
						nullptr}) ||
					!d.Press("menu_cancel") || !d.Press("menu_cancel") || !d.Reach(BackInTheMainMenu) ||
					!d.Reach({"the settings' save notice", [&noticeShown] { return noticeShown; }, nullptr}))
					return;
				LeaveTheProgram(d);
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			ASSERT_TRUE(level);
			EXPECT_NEAR(*level, storedLevel, 0.15 * storedLevel) << "the menu theme at the stored level";
			ASSERT_TRUE(settingsBefore && settingsAfter && controlsBefore && controlsAfter);
			EXPECT_FALSE(settingsBefore->text.empty());
			EXPECT_TRUE(*settingsAfter == *settingsBefore) << "closing the options unchanged wrote settings.xml";
			EXPECT_TRUE(*controlsAfter == *controlsBefore) << "closing the options unchanged wrote controls.cfg";
			const fs::path saveFolder = driver.LogFile().parent_path();
			const std::string settings = ReadText(saveFolder / "settings.xml");
			EXPECT_NEAR(SettingValue(settings, "MusicVolume").value_or(-1.0f), DefaultMusicVolume, 0.001f) << settings;
			EXPECT_EQ(ControlBindings::Read(saveFolder / "controls.cfg").Key("jump"),
				std::optional<SDL_Scancode>(OldJumpKey));
			ExpectACleanLog(driver);
		}
	}
}
