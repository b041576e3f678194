#include "Game/Medializers/Presentation/RumbleHandler.h"

#include "Common/Definitions/RumbleDefinition.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		const Constants::Rumble& Tuning()
		{
			static const Constants defaults;
			return (Constants::Current ? *Constants::Current : defaults).rumble;
		}

		// 1 at the centre down to 0 at the range; a range of 0 or less does not
		// fall off (and divides by nothing).
		float Band(float distance, float range, MathTools::InterpolationMethodEnum method)
		{
			const float t = range > 0.0f ? std::clamp(1.0f - distance / range, 0.0f, 1.0f) : 1.0f;
			return MathTools::Interpolate(method, t);
		}
	}

	// Room for a busy moment's rumbles from the start: the first ones come
	// while a level plays, where growing the lists would cost the frame.
	RumbleHandler::RumbleHandler(const std::shared_ptr<GameComponents>& components) : components(components)
	{
		active_.reserve(16);
		merges_.reserve(16);
	}

	RumbleHandler::~RumbleHandler()
	{
		if (IRumblePlayer* player = Player())
			for (const ActiveRumble& rumble : active_)
				player->Stop(rumble.handle);
	}

	IRumblePlayer* RumbleHandler::Player() const { return components ? components->rumblePlayer.get() : nullptr; }

	RumbleSource RumbleHandler::ComputeSource(const ActiveRumble& rumble) const
	{
		if (!rumble.positional)
			return RumbleSource{rumble.strength, rumble.pan, rumble.strength, rumble.pan};
		const Constants::Rumble& tuning = Tuning();
		fpVector2 centre{0.0f, 0.0f};
		if (components && components->world)
			centre = components->world->levelState.camera.visibleWorldRect.Center();
		const float dx = rumble.x - centre.x;
		const float dy = rumble.y - centre.y;
		const float distance = std::sqrt(dx * dx + dy * dy);
		const float high = Band(distance, tuning.highBandRange, tuning.falloffMethod);
		const float low = Band(distance, tuning.lowBandRange, tuning.falloffMethod);
		// Without a pan range there is nothing to pan by.
		float pan = tuning.panRange > 0.0f ? dx / tuning.panRange : 0.0f;
		if (const RumbleDefinition* definition = DefinitionTable<RumbleDefinition>::Instance().Find(rumble.name))
			pan *= definition->panMultiplier;
		pan = std::clamp(pan, -1.0f, 1.0f);
		return RumbleSource{rumble.strength * high, pan, rumble.strength * low, pan};
	}

	void RumbleHandler::Update()
	{
		if (!components || !components->world)
			return;
		auto& queue = components->world->levelState.rumbleRequests;
		IRumblePlayer* player = Player();
		// Without a controller the requests still go, so the queue never grows.
		if (player == nullptr)
		{
			queue.clear();
			return;
		}
		// Finished rumbles go; the others follow the camera.
		for (std::size_t i = 0; i < active_.size();)
		{
			if (player->IsPlaying(active_[i].handle))
			{
				player->SetSource(active_[i].handle, ComputeSource(active_[i]));
				++i;
			}
			else
			{
				active_[i] = active_.back();
				active_.pop_back();
			}
		}

		merges_.clear();
		for (const LevelState::RumbleRequest& request : queue)
		{
			if (request.flag != 0)
			{
				auto merge = std::find_if(
					merges_.begin(), merges_.end(), [&](const Merge& m) { return m.name == request.rumble; });
				if (merge == merges_.end())
					merge = merges_.insert(merges_.end(), Merge{request.rumble});
				merge->sumX += request.position.x;
				merge->sumY += request.position.y;
				merge->sumStrength += request.strength;
				++merge->count;
				continue;
			}
			ActiveRumble rumble{0, false, request.position.x, request.position.y, request.strength, request.pan, {}};
			rumble.handle = player->Play(request.rumble.ToStdString(), ComputeSource(rumble));
			active_.push_back(rumble);
		}
		queue.clear();

		// Positional requests of one name in one update play as one rumble.
		for (const Merge& merge : merges_)
		{
			const float count = static_cast<float>(merge.count);
			ActiveRumble rumble{
				0, true, merge.sumX / count, merge.sumY / count, merge.sumStrength / count, 0.0f, merge.name};
			rumble.handle = player->Play(merge.name.ToStdString(), ComputeSource(rumble));
			active_.push_back(rumble);
		}
	}
}
