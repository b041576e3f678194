// The conversation camera's framing: the speakers are kept inside the view's
// live zone, the current speaker fitted last so that it wins.

#include "Game/Simulators/Story/ConversationSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/ConversationDefinition.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vek
{
	namespace
	{
		// One axis of the zone (start, size) moved to hold the box (start, size).
		void FitAxis(float& zoneStart, float zoneSize, float boxStart, float boxSize)
		{
			if (boxSize > zoneSize)
				zoneStart = boxStart + boxSize * 0.5f - zoneSize * 0.5f;
			else if (boxStart < zoneStart)
				zoneStart = boxStart;
			else if (boxStart + boxSize > zoneStart + zoneSize)
				zoneStart = boxStart + boxSize - zoneSize;
		}

		void Fit(fpRect& zone, const Entity& actor)
		{
			const float x = actor.position.x + actor.bounds.x;
			const float y = actor.position.y + actor.bounds.y;
			FitAxis(zone.x, zone.width, x, actor.bounds.width);
			FitAxis(zone.y, zone.height, y, actor.bounds.height);
		}

		fpVector2 Centre(const fpRect& rect) { return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}; }
	}

	bool ConversationSimulator::ComputeCameraTarget(const Entity& currentSpeaker)
	{
		const CameraView& view = world.levelState.camera;
		const CameraSimulator& camera = collection.GetCameraSimulator();
		fpRect rect = view.outputRect;
		fpVector2 focus = Centre(rect);
		if (camera.IsTargetActive() || camera.holdTime > 0.0f || !camera.requests.empty())
		{
			// Where the camera is bound: the pan's end, else the point it was
			// last asked for, else where it holds. The focus blend's point is
			// no place of the camera's (it stays at the origin while nothing
			// was focused), and framing from it threw the talk off screen.
			fpVector2 point = view.position;
			if (camera.transition)
				point = camera.transition->target;
			else if (!camera.requests.empty())
				point = camera.requests.back().position;
			focus = view.WorldToOutput(point);
			rect.x = focus.x - rect.width * 0.5f;
			rect.y = focus.y - rect.height * 0.5f;
		}

		fpRect inset{0.0f, 0.0f, 0.0f, 0.0f};
		if (const Constants* constants = Constants::Current)
			inset = constants->conversationLiveCameraZone;
		fpRect zoneView{rect.x + inset.x, rect.y + inset.y, std::max(0.0f, rect.width - inset.x - inset.width),
			std::max(0.0f, rect.height - inset.y - inset.height)};
		const fpRect start = view.OutputRectToWorld(zoneView);
		fpRect zone = start;

		if (const SequenceConversation* running = FindRunningSequence(); running && running->root)
			for (const mapped_const_string_ref& name : CollectSpeakers(*running->root, 0))
			{
				if (name.empty() || std::string_view(name.c_str()) == "player_buddy")
					continue;
				const Entity* actor = FindActor(name);
				if (!actor)
				{
					VEK_LOG_WARNING("Failed to find speaker=" << name);
					continue;
				}
				Fit(zone, *actor);
			}
		Fit(zone, currentSpeaker);

		const fpVector2 focusWorld = view.OutputToWorld(focus);
		const fpVector2 zoneCentre = Centre(zone);
		const fpVector2 startCentre = Centre(start);
		cameraTarget = {std::round(zoneCentre.x + focusWorld.x - startCentre.x),
			std::round(zoneCentre.y + focusWorld.y - startCentre.y)};
		return zone.x != start.x || zone.y != start.y || zone.width != start.width || zone.height != start.height;
	}
}
