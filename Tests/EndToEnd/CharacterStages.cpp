#include "CharacterStages.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Graphics/Viewport.h"
#include "Game/Core/GameWorld.h"
#include "Game/Game.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Ingame.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/LevelState.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vek::test
{
	namespace
	{
		const Entity* Player()
		{
			Ingame* game = PlayingGame();
			if (game == nullptr)
				return nullptr;
			LevelState& level = game->GetGame()->GetWorld().levelState;
			return level.entitySystem.GetComponent<Entity>(level.playerId);
		}

		// The characters' clock: the seconds their animations have run.
		double CharacterTime()
		{
			Ingame* game = PlayingGame();
			return game != nullptr ? game->GetGame()->GetSimulators().GetRigidCharacterSimulator().GetTime() : 0.0;
		}

		// The animation at the bottom of the player's character's layers.
		std::string PlayerAnimation()
		{
			const Entity* player = Player();
			const RigidCharacterComponent* rigid =
				player != nullptr ? player->GetComponentIfPresent<RigidCharacterComponent>() : nullptr;
			if (rigid == nullptr || !rigid->character || !rigid->character->animation)
				return {};
			return rigid->character->animation->GetBaseAnimationName().ToStdString();
		}

		bool InBand(const Screenshot& shot, int x, int y, const HueBand& band)
		{
			if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
				return false;
			const auto c = shot.At(x, y);
			const Hsv pixel = ToHsv(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
			const float off = std::fabs(pixel.hue - band.hue);
			return pixel.saturation >= band.saturation && pixel.value >= band.value &&
				std::min(off, 360.0f - off) <= band.width;
		}

		// The cut around the player, and the same box one box behind it,
		// where the walk has just been.
		struct PlayerCuts
		{
			WindowRect figure;
			WindowRect behind;
		};

		std::optional<PlayerCuts> CutsAtThePlayer()
		{
			const Entity* player = Player();
			if (player == nullptr)
				return std::nullopt;
			// From a little above the helmet down to the knees: the ground,
			// which scrolls under the feet, stays out.
			const fpRect box{player->position.x - 50.0f, player->position.y - 130.0f, 100.0f, 100.0f};
			const std::optional<WindowRect> figure = WorldToWindow(box);
			const std::optional<WindowRect> behind =
				WorldToWindow({box.x - box.width, box.y, box.width, box.height});
			if (!figure || !behind || figure->Area() <= 0)
				return std::nullopt;
			return PlayerCuts{*figure, *behind};
		}
	}

	const HueBand DiggerWarmth{35.0f, 20.0f, 0.6f, 0.45f};

	std::optional<WindowRect> WorldToWindow(const fpRect& world)
	{
		Ingame* game = PlayingGame();
		if (game == nullptr || GetViewports().empty())
			return std::nullopt;
		const fpRect& seen = game->GetGame()->GetWorld().levelState.camera.visibleWorldRect;
		const Viewport& view = GetViewports()[0];
		if (seen.width <= 0.0f || seen.height <= 0.0f)
			return std::nullopt;
		const float sx = static_cast<float>(view.pixelWidth) / seen.width;
		const float sy = static_cast<float>(view.pixelHeight) / seen.height;
		const auto left = static_cast<int>(std::lround(static_cast<float>(view.pixelX) + (world.x - seen.x) * sx));
		const auto top = static_cast<int>(std::lround(static_cast<float>(view.pixelY) + (world.y - seen.y) * sy));
		return WindowRect{left, top, left + static_cast<int>(std::lround(world.width * sx)),
			top + static_cast<int>(std::lround(world.height * sy))};
	}

	int PixelsInBand(const Screenshot& shot, const WindowRect& r, const HueBand& band)
	{
		int count = 0;
		for (int y = r.top; y < r.bottom; ++y)
			for (int x = r.left; x < r.right; ++x)
				count += InBand(shot, x, y, band) ? 1 : 0;
		return count;
	}

	int BandChanges(const Screenshot& a, const WindowRect& ra, const Screenshot& b, const WindowRect& rb,
		const HueBand& band)
	{
		// In the band in one picture with none of the other's pixels around
		// the same place in it.
		const auto alone = [&band](const Screenshot& one, int ox, int oy, const Screenshot& other, int px, int py) {
			if (!InBand(one, ox, oy, band))
				return false;
			for (int dy = -1; dy <= 1; ++dy)
				for (int dx = -1; dx <= 1; ++dx)
					if (InBand(other, px + dx, py + dy, band))
						return false;
			return true;
		};
		int count = 0;
		for (int y = 0; y < ra.bottom - ra.top; ++y)
			for (int x = 0; x < ra.right - ra.left; ++x)
			{
				const int ax = ra.left + x;
				const int ay = ra.top + y;
				const int bx = rb.left + x;
				const int by = rb.top + y;
				count += alone(a, ax, ay, b, bx, by) || alone(b, bx, by, a, ax, ay) ? 1 : 0;
			}
		return count;
	}

	void WatchThePlayerWalk(ProgramDriver& d)
	{
		if (!d.HoldPad("move_right", true))
			return;
		// Timed by the characters' own clock, which the program's frames
		// advance however long each takes: the walk's fade in done, then
		// 0.2 s on.
		double walkSince = -1.0;
		double firstAt = 0.0;
		Screenshot first;
		PlayerCuts firstCuts;
		const bool seen = d.Reach({"the player walking",
			[&walkSince, &firstAt, &firstCuts] {
				const std::optional<PlayerCuts> cuts = CutsAtThePlayer();
				if (!cuts || PlayerAnimation() != "walk")
				{
					walkSince = -1.0;
					return false;
				}
				firstCuts = *cuts;
				firstAt = CharacterTime();
				if (walkSince < 0.0)
					walkSince = firstAt;
				return firstAt - walkSince >= 0.25;
			},
			[&first](const Screenshot& shot) {
				first = shot;
				return std::string();
			}});
		PlayerCuts secondCuts;
		std::string verdict;
		const bool reached = seen &&
			d.Reach({"the player 0.2 s of walking later",
				[&firstAt, &secondCuts] {
					const std::optional<PlayerCuts> cuts = CutsAtThePlayer();
					if (cuts)
						secondCuts = *cuts;
					return CharacterTime() - firstAt >= 0.2 && cuts.has_value();
				},
				// Judged once, on the picture 0.2 s on: a look that failed would
				// be tried again on later pictures.
				[&](const Screenshot& shot) {
					const int figure = BandChanges(first, firstCuts.figure, shot, secondCuts.figure, DiggerWarmth);
					const int behind = BandChanges(first, firstCuts.behind, shot, secondCuts.behind, DiggerWarmth);
					const int shown = PixelsInBand(shot, secondCuts.figure, DiggerWarmth);
					if (shown < 40)
						verdict = "the player's warm colours fill only " + std::to_string(shown) + " pixels of its cut";
					else if (figure < 20 || figure < 2 * behind)
						verdict = "the walking player's picture hardly changes in 0.2 s: " + std::to_string(figure) +
							" pixels moved at the player, " + std::to_string(behind) + " just behind it";
					return std::string();
				}});
		if (!d.HoldPad("move_right", false) || !reached)
			return;
		if (!verdict.empty())
			d.Fail("the player's walk drawn", verdict);
	}
}
