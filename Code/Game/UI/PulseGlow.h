#pragma once

#include "Common/Shared/PooledObject.h"
#include "Common/UserInterface/MenuItem.h"

#include <memory>
#include <string>

namespace vek
{
	class ParticleEffect;
	class ParticleManager;

	// The particle manager the HUD's widgets play their effects through: the
	// HUD root's, installed by GameUI::Init and taken away with it. Null
	// before; widgets then play nothing.
	ParticleManager* GetHudParticleManager();
	void SetHudParticleManager(ParticleManager* manager);

	// A small HUD item that plays a named particle effect at its centre each
	// time it is pulsed; bars, icons and lists hold them as children and pulse
	// them on their events. Properties: "particle" (the effect's name),
	// "stack" (a pulse while effects still run adds one more) and
	// "alwaysRestart" (such a pulse replaces the running ones).
	class PulseGlow : public MenuItem
	{
	public:
		PulseGlow(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~PulseGlow() override;

		void Pulse();

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		const PooledVector<std::shared_ptr<ParticleEffect>>& GetEffects() const { return effects_; }

	private:
		fpVector2 Centre() const;
		// A finished or replaced effect that nothing else holds, cleared and
		// started again as a new one starts; null when there is none.
		std::shared_ptr<ParticleEffect> TakeSpare();

		bool stack_ = false;
		bool alwaysRestart_ = false;
		std::string particleName_;
		PooledVector<std::shared_ptr<ParticleEffect>> effects_;
		// Finished and replaced effects, kept for the next pulses: a bar
		// pulses on every hit, and an effect made anew would build its
		// particle storage again each time.
		PooledVector<std::shared_ptr<ParticleEffect>> spares_;
	};
}
