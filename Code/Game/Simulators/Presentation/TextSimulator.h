#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

#include <set>
#include <string>
#include <vector>

namespace vek
{
	class Font;
	class GameWorld;
	class SimulatorCollection;
	class TextComponent;

	// Lays out the texts shown in the world, keeps each centred on its
	// entity, fades and floats it over its lifetime and removes its entity
	// when the lifetime ends; a text spawned over others is pushed up above
	// them. The timers run with the drawn frames. Main thread only.
	class TextSimulator
	{
	public:
		// The margin kept between texts pushed apart.
		static constexpr float UnclumpMargin = 4.0f;
		// The font a text falls back to when the set lacks the one it names.
		static constexpr const char* FallbackFont = "body_medium";

		// Hears every new text component.
		TextSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~TextSimulator() = default;
		TextSimulator(const TextSimulator&) = delete;
		TextSimulator& operator=(const TextSimulator&) = delete;

		// Every text of the level, in table order, over the frame's time step.
		virtual void UpdateFrame(float frameTime);
		// Replaces the text and lays it out again at once.
		virtual void SetText(TextComponent& component, mapped_const_string_ref text);
		// Lays the text out anew in its font and places it.
		void Relayout(TextComponent& component);
		// Places the text, runs its timer by dt and fades and floats it; an
		// animated text without a loop whose time runs out loses its entity.
		void UpdateText(TextComponent& component, float dt);
		// Moves a text up above the texts it overlaps, its entity with it.
		void Unclump(TextComponent& component);
		void OnTextComponentAdded(TextComponent& component);

		// a before b when a's top lies lower (the larger y).
		static bool CompareTextTops(const TextComponent* a, const TextComponent* b);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		// The font of the name; a name the set lacks is reported once and
		// answered with the fallback font, or null when that is missing too.
		const Font* FindFont(const std::string& name);

		std::set<std::string> missingFonts_;
		std::vector<EventConnection> connections_;
	};
}
