/*
 * Builds boss scripts, puts off their full form until it is needed, and writes and reads a fight's
 * progress. Builders fill a shape, in which a death burst is only a position and a way to draw;
 * DrawBossScriptWaits then draws one boss's waits. BossPhases holds both until Built merges them
 * through BuildBossScriptPhases. The waits carry no marks of where a burst ends, so drawing and
 * merging must visit the bursts in the same order and cut the waits alike, which is why both go
 * through DrawBurstWaits.
 */
#include "Game/Entities/BossScript.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/Constants.h"

#include <algorithm>
#include <utility>

namespace vek
{
	namespace
	{
		// Each record has its own version, so the layout of one can change without touching the
		// other.
		constexpr uint32_t ProgressVersion = 0;
		constexpr uint32_t FightStateVersion = 0;

		void Store(BossStepParam& param, std::optional<Variant>&& value)
		{
			if (!value)
				return;
			param.isSet = true;
			param.value = std::move(*value);
		}

		// A burst's waits: draw() seconds, over and over until they add up to
		// total, the last cut to what remained.
		template<class Draw>
		void DrawBurstWaits(float total, Draw&& draw, std::vector<float>& waits)
		{
			// A total of 0.75 with draws 0.25, 0.3 and 0.28 gives 0.25, 0.3 and 0.2. The last wait
			// takes exactly what remains, so remaining ends at 0; even a total of 0 yields one
			// wait.
			float remaining = total;
			do
			{
				const float r = draw();
				// Written so that a NaN takes the rest as well.
				const float t = r > 0.0f ? std::min(r, remaining) : remaining;
				remaining -= t;
				waits.push_back(t);
			} while (remaining > 0.0f);
		}
	}

	BossPhases::BossPhases(std::shared_ptr<const BossScriptShape> shape, std::vector<float> burstWaits)
		: shape_(std::move(shape)), burstWaits_(std::move(burstWaits))
	{
		// Without a shape the phases count as built, and Built would never use or drop the waits.
		if (!shape_)
			burstWaits_.clear();
	}

	std::vector<BossScriptPhase>& BossPhases::Built()
	{
		if (shape_)
		{
			// The shape is let go only after the build, which reads it and may be using its last
			// reference.
			phases_ = BuildBossScriptPhases(*shape_, burstWaits_);
			shape_.reset();
			burstWaits_ = {};
		}
		return phases_;
	}

	BossScriptPhase& AppendPhase(BossScript& script)
	{
		// On a script still held as a shape this builds the phases first, so the new one lands
		// after them. The returned reference lasts until the next append.
		return script.phases.emplace_back();
	}

	BossScriptPhase& AppendPhase(BossScriptShape& shape)
	{
		return shape.phases.emplace_back();
	}

	BossStep& AppendStep(
		BossScriptPhase& phase, BossStepType type, std::optional<Variant> param1, std::optional<Variant> param2)
	{
		BossStep& step = phase.steps.emplace_back();
		step.type = type;
		Store(step.param1, std::move(param1));
		Store(step.param2, std::move(param2));
		return step;
	}

	void AppendDeathBurst(BossScriptPhase& phase, const char* effect, float distance, float total,
		const std::function<float()>& draw)
	{
		std::vector<float> waits;
		DrawBurstWaits(total, draw, waits);
		for (const float t : waits)
		{
			AppendStep(phase, BossStepType::SpawnNear, effect, distance);
			AppendStep(phase, BossStepType::Wait, t);
		}
	}

	void AppendDeathBurst(
		BossScriptShape& shape, const char* effect, float distance, float total, float (*draw)(Random& random))
	{
		if (shape.phases.empty())
			AppendPhase(shape);
		BossDeathBurst& burst = shape.bursts.emplace_back();
		burst.phase = shape.phases.size() - 1;
		// For the Colossus's first combat phase this is 3, after shake, quake and flash; in its
		// last, where a roar comes first, it is 4.
		burst.step = shape.phases.back().steps.size();
		burst.effect = effect;
		burst.distance = distance;
		burst.total = total;
		burst.draw = draw;
	}

	std::vector<float> DrawBossScriptWaits(const BossScriptShape& shape, Random& random)
	{
		std::vector<float> waits;
		for (const BossDeathBurst& burst : shape.bursts)
			DrawBurstWaits(burst.total, [&] { return burst.draw(random); }, waits);
		waits.shrink_to_fit();
		return waits;
	}

	std::vector<BossScriptPhase> BuildBossScriptPhases(const BossScriptShape& shape, const std::vector<float>& waits)
	{
		std::vector<BossScriptPhase> phases;
		phases.reserve(shape.phases.size());
		// Moves forward once over all phases, which relies on the bursts being sorted by phase and
		// step, as appending in order leaves them.
		auto burst = shape.bursts.begin();
		std::size_t wait = 0;
		// A stored wait is what the burst's loop cut it to, so drawing it
		// again gives it back unchanged and ends each burst where it ended.
		const auto next = [&] { return wait < waits.size() ? waits[wait++] : 0.0f; };
		for (std::size_t p = 0; p < shape.phases.size(); ++p)
		{
			const BossScriptPhase& fixed = shape.phases[p];
			BossScriptPhase& phase = phases.emplace_back(fixed);
			if (burst == shape.bursts.end() || burst->phase != p)
				continue;
			// The copied steps are dropped and laid down again with the bursts between them; a
			// phase without bursts keeps its copy.
			phase.steps.clear();
			// Goes one past the last fixed step so that a burst recorded at the step count is
			// placed too. A burst at 3 among six steps goes in after the third and before the
			// fourth.
			for (std::size_t s = 0; s <= fixed.steps.size(); ++s)
			{
				// The call copies next into a std::function, but wait is captured by reference, so
				// the next burst carries on where this one stopped.
				for (; burst != shape.bursts.end() && burst->phase == p && burst->step == s; ++burst)
					AppendDeathBurst(phase, burst->effect.c_str(), burst->distance, burst->total, next);
				if (s < fixed.steps.size())
					phase.steps.push_back(fixed.steps[s]);
			}
		}
		return phases;
	}

	float CurrentBossCameraAmount(bool high)
	{
		const Constants::Camera& camera = Constants::Current ? Constants::Current->camera : Constants::Camera{};
		return high ? camera.cameraSoftTargetAmountHigh : camera.cameraSoftTargetAmountLow;
	}

	Random& BossScriptRandom()
	{
		// Static, so the returned reference stays valid and the sequence continues between calls.
		// The global generator is asked for each time and takes over once set.
		static Random fallback;
		Random* global = GetGlobalRandom();
		return global ? *global : fallback;
	}

	void WriteBossScriptProgress(OutputArchive& out, const BossScript& script)
	{
		out.WriteVarint(ProgressVersion);
		out.WriteRaw4(script.phaseIndex);
		out.WriteRaw4(script.stepIndex);
	}

	void ReadBossScriptProgress(InputArchive& in, BossScript& script)
	{
		// Checked before either index is read, so a wrong version leaves the script's position as
		// it was.
		in.ReadVersion(ProgressVersion);
		in.ReadRaw4(script.phaseIndex);
		in.ReadRaw4(script.stepIndex);
	}

	void WriteBossFightState(OutputArchive& out, const BossFightState& fight)
	{
		out.WriteVarint(FightStateVersion);
		out.WritePooledString(fight.vulnerableArmor);
		out.WriteVarint(fight.target);
		out.WriteRaw4(fight.windowTime);
		out.WriteVarint(fight.vulnerableEffectEntity);
		out.WriteVarint(fight.shieldEffectEntity);
	}

	void ReadBossFightState(InputArchive& in, BossFightState& fight)
	{
		in.ReadVersion(FightStateVersion);
		in.ReadPooledString(fight.vulnerableArmor);
		fight.target = in.ReadVarint();
		in.ReadRaw4(fight.windowTime);
		fight.vulnerableEffectEntity = in.ReadVarint();
		fight.shieldEffectEntity = in.ReadVarint();
	}
}
