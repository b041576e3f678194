// The level objects the interactable simulator keeps in step with their
// state besides the interactables themselves: conveyor end pieces, podium
// fronts and the touch wobble of props. Gates are beside the toggles.

#include "Game/Simulators/Interactable/InteractableSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Shared/SimplexNoise.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulatorParts.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek
{
	using interactable::Bounds;
	using interactable::Centre;

	namespace
	{
		// Null stands for an id of 0, for an entity without the component and for a component that
		// holds no character, so callers need one test only.
		RigidCharacterComponent* CharacterOf(EntitySystem& entities, EntityId id)
		{
			auto* character = id ? entities.GetComponent<RigidCharacterComponent>(id) : nullptr;
			return character && character->character ? character : nullptr;
		}
	}

	// Spawns an end piece at either end of the belt and keeps their ids in endPieces, through
	// which UpdateConveyor and OnConveyorRemoved reach them. A conveyor that names no end piece
	// gets none.
	void InteractableSimulator::OnConveyorAdded(ConveyorComponent& conveyor)
	{
		if (!conveyor.definition || conveyor.definition->endPiece.empty() || !conveyor.owner)
			return;
		const Entity& entity = *conveyor.owner;
		const fpRect area = Bounds(entity);
		const fpVector2 direction = entity.direction;
		// The first piece sits where the belt starts, the second where it ends.
		fpVector2 start{area.x, area.y + area.height * 0.5f};
		fpVector2 end{area.x + area.width, area.y + area.height * 0.5f};
		// An area of x 100, y 50, width 200, height 40 gives (100, 70) and (300, 70), swapped when
		// the belt runs left. Running down it gives (200, 50) and (200, 90). Leftward is tested
		// first, so a diagonal of (-0.7, 0.7) counts as left while (0.7, 0.7) counts as down.
		if (direction.x < -0.5f)
			std::swap(start, end);
		else if (std::fabs(direction.y) > 0.5f)
		{
			start = {area.x + area.width * 0.5f, area.y};
			end = {area.x + area.width * 0.5f, area.y + area.height};
			if (direction.y < -0.5f)
				std::swap(start, end);
		}
		BirthSimulator& birth = collection.GetBirthSimulator();
		EntitySystem& entities = world.levelState.entitySystem;
		const fpVector2 places[2] = {start, end};
		for (int i = 0; i < 2; ++i)
		{
			// The snapshot flag and the stored id are set between creation and FinishSpawn, so
			// whatever FinishSpawn sets off finds both in place. A piece that can't be made is
			// skipped and the other is still tried.
			Entity* piece = birth.CreateEntity(conveyor.definition->endPiece, places[i], direction);
			if (!piece)
				continue;
			// Made again with the conveyor, never saved.
			piece->excludeFromSnapshot = true;
			conveyor.endPieces[i] = piece->id;
			birth.FinishSpawn(*piece);
		}
		// The second piece is the mirror image of the first. Mirroring also reverses sideways
		// motion in its animation, which the negative speed in UpdateConveyor makes up for.
		if (RigidCharacterComponent* second = CharacterOf(entities, conveyor.endPieces[1]))
			second->character->scale.x = -second->character->scale.x;
	}

	void InteractableSimulator::OnConveyorRemoved(ConveyorComponent& conveyor)
	{
		// Taken by reference so that the id in the component itself is cleared; a second removal
		// then finds nothing to kill.
		for (EntityId& piece : conveyor.endPieces)
		{
			if (piece)
				collection.GetBirthSimulator().KillEntity(piece);
			piece = 0;
		}
	}

	void InteractableSimulator::UpdateConveyor(ConveyorComponent& conveyor)
	{
		// The sound follows the switch before the definition is looked at, so a conveyor without a
		// definition still gets it.
		if (conveyor.owner)
			if (auto* audio = conveyor.owner->GetComponentIfPresent<AudioComponent>())
				audio->uniqueAmbientEnabled = conveyor.on;
		if (!conveyor.definition)
			return;
		// A normal speed of 0 would divide by zero: the pieces then stand still.
		const float normal = conveyor.definition->endPieceNormalSpeed;
		// The pieces follow the ramp and not the switch: speed 100 at ramp 0.5 over a normal speed
		// of 50 plays at 1, and they stop when the ramp reaches 0.
		const float speed = normal != 0.0f ? conveyor.definition->speed * conveyor.strengthRamp / normal : 0.0f;
		EntitySystem& entities = world.levelState.entitySystem;
		RigidCharacterSimulator& characters = collection.GetRigidCharacterSimulator();
		if (RigidCharacterComponent* first = CharacterOf(entities, conveyor.endPieces[0]))
			characters.SetPlaybackSpeed(*first, speed);
		if (RigidCharacterComponent* second = CharacterOf(entities, conveyor.endPieces[1]))
			characters.SetPlaybackSpeed(*second, -speed);
	}

	void InteractableSimulator::OnPodiumAdded(PodiumComponent& podium)
	{
		if (!podium.owner)
			return;
		// A front id that is already set is kept, so no second front is spawned over it.
		if (podium.definition && !podium.definition->frontEntity.empty() && podium.frontEntity == 0)
			if (Entity* front = collection.GetBirthSimulator().SpawnEntity(
					podium.definition->frontEntity, podium.owner->position, {1.0f, 0.0f}))
				podium.frontEntity = front->id;
		// A podium that gave its ability keeps looking spent after a reload.
		if (podium.used)
		{
			SetInput(podium.frontEntity, "force_disable", true);
			SetInput(podium.owner->id, "force_disable", true);
		}
	}

	// Works out a target shear and pulls the texture towards it like a damped spring, so the prop
	// swings past and settles. The component must have a definition.
	void InteractableSimulator::UpdateWobble(InteractableComponent& component, float dt)
	{
		if (!component.owner || !(dt > 0.0f))
			return;
		Entity& entity = *component.owner;
		auto* texture = entity.GetComponentIfPresent<TextureComponent>();
		if (!texture)
			return;
		const InteractableComponentDefinition& definition = *component.definition;
		EntitySystem& entities = world.levelState.entitySystem;
		float target = 0.0f;
		// While touched the toucher sets the target; if its entity is gone the target stays 0 and
		// the prop straightens. Untouched props sway on noise shifted by their position, so props
		// at different places don't move in step.
		if (component.on && component.toucherId)
		{
			if (const Entity* toucher = entities.GetComponent<Entity>(component.toucherId))
			{
				// Bent away from the toucher, most when it stands at the middle
				// and moves least; nothing beyond half the width.
				const fpVector2 centre = Centre(Bounds(entity));
				// Half the width scales both axes. With a width of 80 and a toucher 20 to the
				// right, h is 0.5; amount 10 and direction 1 give 10 * 0.5 * 0.5 = 2.5 when it
				// stands still, and -2.5 when it runs right at 300.
				const float half = definition.interactionBounds.width * 0.5f;
				const float h = half > 0.0f ? (toucher->position.x - centre.x) / half : 0.0f;
				const float v = half > 0.0f ? (toucher->position.y - centre.y) / half : 0.0f;
				float mx = 0.0f;
				float my = 0.0f;
				if (const auto* body = toucher->GetComponentIfPresent<PhysicsComponent>())
				{
					mx = std::clamp(body->motion.velocity.x / 300.0f, -1.0f, 1.0f);
					my = std::clamp(body->motion.velocity.y / 300.0f, -1.0f, 1.0f);
				}
				const fpVector2 d = entity.direction;
				const float amount = definition.touchWobbleAmount;
				if (std::fabs(d.x) >= std::fabs(d.y))
					target = amount * (1.0f - std::min(std::fabs(h), 1.0f)) * d.x * (std::clamp(h, -1.0f, 1.0f) - mx);
				else
					target = amount * (1.0f - std::min(std::fabs(v), 1.0f)) * d.y * (std::clamp(v, -1.0f, 1.0f) - my);
			}
		}
		else if (definition.touchWobbleIdleSway > 0.0f)
			target = definition.touchWobbleIdleSway *
				SimplexNoise1D(entity.position.x + entity.position.y + 0.3f * float(time_));
		// Dividing by the width makes the same amount a smaller shear on a wider texture: 2.5 on a
		// width of 50 is 0.05. A width of 0 leaves the target undivided.
		const float width = texture->texture.region.width;
		if (width > 0.0f)
			target /= width;
		float& shear = texture->skew.x;
		texture->skew.y = 0.0f;
		component.wobbleVelocity += (target - shear) * dt * definition.touchWobbleSpeed;
		// Raising to the power of dt makes the damping depend on time and not on the number of
		// steps: a step of 1/60 second keeps about 0.85 of the velocity. The shear moves after
		// this, by the damped velocity.
		component.wobbleVelocity *= std::pow(0.00005f, dt);
		shear += component.wobbleVelocity * dt;
	}
}
