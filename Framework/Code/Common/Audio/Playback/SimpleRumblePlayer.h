#pragma once

#include "Common/Audio/IRumblePlayer.h"
#include "Common/Containers/HashMapRH.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class InputHandler;
	class RumbleDefinition;

	// The program's rumble player: it steps through the pulses of every active
	// rumble and hands each pulse to the input handler, which sends it to the
	// controller used last. Rumbles only start while a gamepad flavor is
	// current. Main thread only.
	class SimpleRumblePlayer : public IRumblePlayer
	{
	public:
		explicit SimpleRumblePlayer(std::shared_ptr<InputHandler> inputHandler);

		// Starts the next pulse of each rumble whose pulse ran out (at most one
		// per rumble per update, the overshoot carried into it); a rumble past
		// its last pulse ends.
		void Update(UpdateContext& update) override;
		// 0 without a gamepad, for a missing definition (WARNING "Missing rumble
		// definition <name>"), and for one without pulses or strength.
		std::uint32_t Play(const std::string& name, const RumbleSource& source) override;
		void SetSource(std::uint32_t handle, const RumbleSource& source) override;
		void Stop(std::uint32_t handle) override;
		void StopAll() override;
		bool IsPlaying(std::uint32_t handle) const override;

		const std::shared_ptr<InputHandler>& GetInputHandler() const { return inputHandler_; }
		// The last handle given out; the next Play gives the one after it.
		void SetLastHandleForTests(std::uint32_t handle) { lastHandle_ = handle; }

		// The source's strength: the mean of its two strengths times the
		// definition's pulses strength, halved when panned fully to one side.
		static float SourceStrength(const RumbleSource& source, const RumbleDefinition& definition);

	private:
		struct Active
		{
			const RumbleDefinition* definition = nullptr;
			float strength = 0.0f;
			float timeLeft = 0.0f;
			std::int32_t pulse = 0;
		};

		void Output(const Active& rumble) const;

		std::shared_ptr<InputHandler> inputHandler_;
		HashMapRH<std::uint32_t, Active> active_;
		std::uint32_t lastHandle_ = 0;
		std::vector<std::uint32_t> ended_;
	};
}
