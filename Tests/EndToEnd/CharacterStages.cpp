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
#include <vector>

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
		// advance however long each takes. Once the walk's fade in is done, a
		// picture every 0.1 s for half a second, each judged against the one
		// 0.2 s later: a single pair could fall on two moments of the cycle
		// that happen to look nearly alike.
		struct Picture
		{
			Screenshot shot;
			PlayerCuts cuts;
			double at = 0.0;
		};
		std::vector<Picture> pictures;
		double walkSince = -1.0;
		Picture next;
		for (int i = 0; i < 6; ++i)
		{
			const bool reached = d.Reach({"the player walking, picture " + std::to_string(i + 1),
				[&walkSince, &next, &pictures, i] {
					const std::optional<PlayerCuts> cuts = CutsAtThePlayer();
					if (!cuts || PlayerAnimation() != "walk")
					{
						walkSince = i == 0 ? -1.0 : walkSince;
						return false;
					}
					next.cuts = *cuts;
					next.at = CharacterTime();
					if (walkSince < 0.0)
						walkSince = next.at;
					return i == 0 ? next.at - walkSince >= 0.25 : next.at - pictures.front().at >= 0.1 * i;
				},
				[&next](const Screenshot& shot) {
					next.shot = shot;
					return std::string();
				}});
			if (!reached)
			{
				d.HoldPad("move_right", false);
				return;
			}
			pictures.push_back(next);
		}
		if (!d.HoldPad("move_right", false))
			return;
		int most = -1;
		std::string seen;
		for (std::size_t i = 0; i + 2 < pictures.size(); ++i)
		{
			// The later picture nearest to 0.2 s on.
			std::size_t j = i + 1;
			for (std::size_t k = i + 1; k < pictures.size(); ++k)
				if (std::fabs(pictures[k].at - pictures[i].at - 0.2) < std::fabs(pictures[j].at - pictures[i].at - 0.2))
					j = k;
			const Picture& a = pictures[i];
			const Picture& b = pictures[j];
			const int figure = BandChanges(a.shot, a.cuts.figure, b.shot, b.cuts.figure, DiggerWarmth);
			const int behind = BandChanges(a.shot, a.cuts.behind, b.shot, b.cuts.behind, DiggerWarmth);
			seen += (seen.empty() ? "" : ", ") + std::to_string(figure) + "/" + std::to_string(behind);
			if (PixelsInBand(b.shot, b.cuts.figure, DiggerWarmth) < 40)
				return d.Fail("the player's walk drawn", "the player's warm colours hardly show in its cut");
			if (figure >= 2 * behind)
				most = std::max(most, figure);
		}
		if (most < 20)
			d.Fail("the player's walk drawn",
				"the walking player's picture hardly changes in 0.2 s (pixels moved at the player / just behind it, "
				"pair by pair: " + seen + ")");
	}
}
