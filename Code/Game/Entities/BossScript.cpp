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
		constexpr uint32_t ProgressVersion = 0;
		constexpr uint32_t FightStateVersion = 0;

		void Store(BossStepParam& param, std::optional<Variant>&& value)
		{
			if (!value)
				return;
			param.isSet = true;
			param.value = std::move(*value);
		}
	}

	BossScriptPhase& AppendPhase(BossScript& script)
	{
		return script.phases.emplace_back();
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
		float remaining = total;
		do
		{
			AppendStep(phase, BossStepType::SpawnNear, effect, distance);
			const float r = draw();
			// Written so that a NaN takes the rest as well.
			const float t = r > 0.0f ? std::min(r, remaining) : remaining;
			remaining -= t;
			AppendStep(phase, BossStepType::Wait, t);
		} while (remaining > 0.0f);
	}

	float CurrentBossCameraAmount(bool high)
	{
		const Constants::Camera& camera = Constants::Current ? Constants::Current->camera : Constants::Camera{};
		return high ? camera.cameraSoftTargetAmountHigh : camera.cameraSoftTargetAmountLow;
	}

	Random& BossScriptRandom()
	{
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
