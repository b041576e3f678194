#pragma once

#include <cstdint>

namespace vek
{
	// What the profile screens show of a game, saved as the "Head" chunk in
	// front of the body (Persistent::WriteHeader) and copied into each save
	// slot's summary.
	struct PersistentHeader
	{
		// Kept as read; nothing sets or reads it.
		int32_t headerWordA = 0;
		// A random value that marks the profile, drawn once and then kept.
		int32_t headerWordB = 0;
		// A slot still marked new starts from the start outset.
		bool isNewGame = true;
		bool postgame = false;
		// The easier difficulty.
		bool easyMode = false;
		// Seconds of play.
		double playTime = 0.0;
		int32_t deaths = 0;
		// The summary the save handler writes before each save: the carried
		// resources' value plus the money ever gained, the secrets found, the
		// money, the cogs and the number of collectibles.
		int32_t netWorth = 0;
		int32_t secretsTotal = 0;
		int32_t money = 0;
		int32_t cogs = 0;
		int32_t collectibleCount = 0;
	};
}
