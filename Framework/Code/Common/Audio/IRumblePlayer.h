#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	struct UpdateContext;

	// Where a rumble comes from: two strengths and two pans (-1 left to 1
	// right). Callers without a position pass {1, 0, 1, 0}.
	struct RumbleSource
	{
		float strengthA = 1.0f;
		float panA = 0.0f;
		float strengthB = 1.0f;
		float panB = 0.0f;
	};

	// The player of controller rumbles. The framework holds it, updates it
	// once per step and hands it on to the game's screens. A rumble handle is
	// 0 when nothing started; a handle that no longer plays is ignored.
	class IRumblePlayer
	{
	public:
		virtual ~IRumblePlayer() = default;

		// Once per step that is not halted; nothing by default.
		virtual void Update(UpdateContext&) {}
		// Starts the named rumble definition from the source.
		virtual std::uint32_t Play(const std::string& name, const RumbleSource& source) = 0;
		// The pulses after the running one take their strength from the source.
		virtual void SetSource(std::uint32_t handle, const RumbleSource& source) = 0;
		virtual void Stop(std::uint32_t handle) = 0;
		virtual void StopAll() = 0;
		virtual bool IsPlaying(std::uint32_t handle) const = 0;
	};
}
