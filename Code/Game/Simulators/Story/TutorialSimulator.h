#pragma once

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <string>

namespace vek
{
	class Entity;
	class GameWorld;
	class SimulatorCollection;
	class TutorialIndicatorDefinition;
	struct TutorialIndicator;

	// Shows tutorial indicators: a button prompt with a short text above the
	// player, naming the button of the device in use. Scripts, interactables
	// and the conversations ask every update for as long as one applies; the
	// HUD's button prompts (ButtonsUI) draw it and let it fade once the asking
	// stops. Nothing shows while a sequence runs or the debug switch
	// "hideTutorialIndicators" is on. The calls are virtual so that tests can
	// put recording stand-ins in its place.
	class TutorialSimulator
	{
	public:
		// Declares the debug switch.
		TutorialSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~TutorialSimulator() = default;
		TutorialSimulator(const TutorialSimulator&) = delete;
		TutorialSimulator& operator=(const TutorialSimulator&) = delete;

		// Keeps the prompts above the player.
		virtual void Update();
		// The indicator of that name for the current device, handed to the
		// prompts with the priority (scripts and interactables 1, the buddy's
		// talk prompt 0). The entity asking is not used.
		virtual void ShowIndicator(Entity& entity, mapped_const_string_ref indicator, std::int32_t priority = 1);
		// The same without an asking entity.
		void ShowTutorialIndicator(mapped_const_string_ref indicator, std::int32_t priority);
		// An indicator for a tool: shown only while the player owns the upgrade
		// its entry names, "{tool}" in its action standing for the upgrade's
		// fixed button.
		virtual void ShowToolTutorialIndicator(mapped_const_string_ref indicator);

		// The switch "hideTutorialIndicators" of "game debug".
		static bool hideIndicators;

		SimulatorCollection& collection;
		GameWorld& world;
		// The action of the last tool indicator after the "{tool}" replacement.
		std::string actionText;
		// The definition that action was made from; null at first.
		const TutorialIndicatorDefinition* lastToolIndicator = nullptr;

	private:
		// The entry of the current device, or null when nothing may show.
		const TutorialIndicator* Entry(mapped_const_string_ref indicator,
			const TutorialIndicatorDefinition*& definition) const;
	};
}
