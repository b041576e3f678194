#include "CharacterStages.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Graphics/Viewport.h"
#include "Game/Core/GameWorld.h"
#include "Game/Game.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Ingame.h"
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

		// The cut around the player's feet, and the same box one box ahead.
		struct PlayerCuts
		{
			WindowRect figure;
			WindowRect ahead;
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
			const std::optional<WindowRect> ahead =
				WorldToWindow({box.x + box.width, box.y, box.width, box.height});
			if (!figure || !ahead || figure->Area() <= 0)
				return std::nullopt;
			return PlayerCuts{*figure, *ahead};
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
		int count = 0;
		for (int y = 0; y < ra.bottom - ra.top; ++y)
			for (int x = 0; x < ra.right - ra.left; ++x)
				count += InBand(a, ra.left + x, ra.top + y, band) != InBand(b, rb.left + x, rb.top + y, band) ? 1 : 0;
		return count;
	}

	void WatchThePlayerWalk(ProgramDriver& d)
	{
		if (!d.HoldPad("move_right", true))
			return;
		// Each update's probe counts: the walk's fade in done, then 0.2 s on.
		int walked = 0;
		Screenshot first;
		PlayerCuts firstCuts;
		const bool seen = d.Reach({"the player walking",
			[&walked, &firstCuts] {
				const std::optional<PlayerCuts> cuts = CutsAtThePlayer();
				if (!cuts || PlayerAnimation() != "walk")
				{
					walked = 0;
					return false;
				}
				firstCuts = *cuts;
				return ++walked >= 15;
			},
			[&first](const Screenshot& shot) {
				first = shot;
				return std::string();
			}});
		int later = 0;
		PlayerCuts secondCuts;
		const bool reached = seen &&
			d.Reach({"the player 0.2 s of walking later",
				[&later, &secondCuts] {
					const std::optional<PlayerCuts> cuts = CutsAtThePlayer();
					if (cuts)
						secondCuts = *cuts;
					return ++later >= 12 && cuts.has_value();
				},
				[&](const Screenshot& shot) {
					const int figure = BandChanges(first, firstCuts.figure, shot, secondCuts.figure, DiggerWarmth);
					const int ahead = BandChanges(first, firstCuts.ahead, shot, secondCuts.ahead, DiggerWarmth);
					const int shown = PixelsInBand(shot, secondCuts.figure, DiggerWarmth);
					if (shown < 40)
						return "the player's warm colours fill only " + std::to_string(shown) + " pixels of its cut";
					if (figure < 40 || figure < 2 * ahead)
						return "the walking player's picture hardly changes in 0.2 s: " + std::to_string(figure) +
							" pixels at the player, " + std::to_string(ahead) + " beside it";
					return std::string();
				}});
		if (!d.HoldPad("move_right", false) || !reached)
			return;
	}
}
