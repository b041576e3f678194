/*
 * Gives each switched-on component a particle effect and keeps it under the middle of the view.
 * CreateEffect and SetActive call each other: SetActive asks for an effect when there is none, and
 * CreateEffect goes back through it to set the emitters once the effect is stored. Update then
 * moves the effects and drops those that are switched off and finished.
 */
#include "Game/Simulators/Presentation/ScreenParticleEffectSimulator.h"

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Medializers/WorldParticleHandler.h"

#include <cmath>

namespace vek
{
	ScreenParticleEffectSimulator::ScreenParticleEffectSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<ScreenParticleEffectComponent>().added.Connect(
			[this](IEntityComponent& component) {
				OnComponentAdded(static_cast<ScreenParticleEffectComponent&>(component));
			}));
	}

	void ScreenParticleEffectSimulator::OnComponentAdded(ScreenParticleEffectComponent& component)
	{
		// A component added switched off gets its effect at the first SetActive that turns it on.
		if (component.active)
			CreateEffect(component);
	}

	void ScreenParticleEffectSimulator::SetActive(ScreenParticleEffectComponent& component, bool active)
	{
		component.active = active;
		if (component.effect)
			component.effect->SetEmittersStopped(!active);
		else if (active)
			CreateEffect(component);
	}

	void ScreenParticleEffectSimulator::CreateEffect(ScreenParticleEffectComponent& component)
	{
		WorldParticleHandler* particles = world.levelState.particles.get();
		// Without a particle handler the component keeps its flag but has no effect.
		if (particles == nullptr)
			return;
		ParticleEffectRequest request;
		request.name = component.particleEffect;
		request.standAlone = false;
		request.alwaysUpdate = true;
		request.alwaysVisible = true;
		request.visibleThroughHiddenMask = false;
		std::shared_ptr<ParticleEffect> effect = particles->CreateEffect(request);
		// An unknown name was reported by the handler; the next switch-on
		// tries again. Going back through SetActive here would ask for the
		// missing effect over and over.
		if (!effect)
			return;
		if (const Entity* entity = component.owner)
		{
			effect->SetPosition(entity->position);
			effect->SetRotation(std::atan2(entity->direction.y, entity->direction.x));
		}
		effect->SetDirection({0.0f, 1.0f});
		component.effect = std::move(effect);
		// The effect must be stored before this call: SetActive then only sets the emitters, where
		// an empty one would lead back here.
		SetActive(component, component.active);
	}

	void ScreenParticleEffectSimulator::Update()
	{
		// The world point under the viewport's centre, through the inverse
		// view: it follows pan, shake and zoom alike.
		const CameraView& camera = world.levelState.camera;
		const float cx = camera.viewport.x + camera.viewport.width * 0.5f;
		const float cy = camera.viewport.y + camera.viewport.height * 0.5f;
		const fpMatrix4& m = camera.inverseViewMatrix;
		// The point is multiplied as a row vector, with the translation in the matrix's fourth
		// row. A viewport of 1920 by 1080 at the origin sends (960, 540) through it.
		const fpVector2 anchor{cx * m.m[0][0] + cy * m.m[1][0] + m.m[3][0], cx * m.m[0][1] + cy * m.m[1][1] + m.m[3][1]};

		const ComponentListHandle components = world.levelState.entitySystem.GetAll<ScreenParticleEffectComponent>();
		for (const ComponentList::Entry& entry : *components)
		{
			auto& component = entry.Get<ScreenParticleEffectComponent>();
			if (!component.effect)
				continue;
			component.effect->SetPosition(anchor);
			// An effect that is switched on is kept even when finished. After the reset, the next
			// switch-on makes a new one.
			if (!component.active && component.effect->IsFinished())
				component.effect.reset();
		}
	}
}
