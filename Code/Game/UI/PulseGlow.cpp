/*
 * Plays a named particle effect in the middle of a HUD item when Pulse is called, and recycles
 * finished effects. An effect moves between two lists: Pulse puts it into effects_, Update
 * advances it there and hands it to spares_ once it has finished, and the next Pulse takes it back
 * through TakeSpare before asking the manager for a new one. Draw shows the running effects over
 * the item's own sprite with additive blending. The manager is a global pointer that may be null,
 * in which case a pulse without a usable spare logs a warning and plays nothing.
 */
#include "Game/UI/PulseGlow.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Shared/Log.h"

#include <algorithm>
#include <iterator>

namespace vek
{
	namespace
	{
		ParticleManager* hudParticles = nullptr;

		// The blend modes of the quad batch the glow switches between.
		constexpr std::int32_t AdditiveBlend = 6;
		constexpr std::int32_t NormalBlend = 1;
	}

	ParticleManager* GetHudParticleManager() { return hudParticles; }
	void SetHudParticleManager(ParticleManager* manager) { hudParticles = manager; }

	PulseGlow::PulseGlow(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
		const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0),
		  stack_(properties.GetBool("stack", false)),
		  alwaysRestart_(properties.GetBool("alwaysRestart", false)),
		  particleName_(properties.GetString("particle"))
	{
	}

	PulseGlow::~PulseGlow() = default;

	fpVector2 PulseGlow::Centre() const
	{
		return {screenRect.x + screenRect.width * 0.5f, screenRect.y + screenRect.height * 0.5f};
	}

	void PulseGlow::Pulse()
	{
		if (!effects_.empty())
		{
			// alwaysRestart wins over stack when both are set. The running effects go to the
			// spares before TakeSpare is asked, so this same pulse can reuse one of them.
			if (alwaysRestart_)
			{
				for (std::shared_ptr<ParticleEffect>& running : effects_)
					spares_.push_back(std::move(running));
				// The moves leave null pointers behind, which Update and Draw would dereference.
				effects_.clear();
			}
			else if (!stack_)
				return;
		}
		std::shared_ptr<ParticleEffect> effect = TakeSpare();
		if (!effect)
		{
			ParticleManager* manager = GetHudParticleManager();
			effect = manager ? manager->CreateEffect(particleName_) : nullptr;
		}
		if (!effect)
		{
			VEK_LOG_WARNING("Missing PulseGlow particle effect: " << particleName_
																  << " (specified as \"particle$some_particle\".)");
			return;
		}
		effect->SetPosition(Centre());
		effects_.push_back(std::move(effect));
	}

	std::shared_ptr<ParticleEffect> PulseGlow::TakeSpare()
	{
		// An effect something else still holds stays as it is: restarting it
		// would change what the holder sees.
		const auto free = std::find_if(spares_.rbegin(), spares_.rend(),
			[](const std::shared_ptr<ParticleEffect>& spare) { return spare.use_count() == 1; });
		// A use count of 1 means that the spare list is the sole owner.
		if (free == spares_.rend())
		{
			// The held ones are not worth keeping once they are all that is left.
			spares_.clear();
			return nullptr;
		}
		std::shared_ptr<ParticleEffect> effect = std::move(*free);
		// The search ran backwards; base() of the following reverse iterator is the forward
		// iterator to the element found.
		spares_.erase(std::next(free).base());
		// As a new effect starts: its own default state, nothing emitted.
		effect->GetState() = ParticleCommon{};
		effect->Clear();
		effect->Restart();
		return effect;
	}

	void PulseGlow::Update(UpdateContext& context)
	{
		MenuItem::Update(context);
		// Counting down keeps the indices still to be visited valid when an entry is erased.
		for (std::size_t i = effects_.size(); i-- > 0;)
		{
			ParticleEffect& effect = *effects_[i];
			effect.SetPosition(Centre());
			effect.Update(context.timeStep);
			if (effect.IsFinished())
			{
				spares_.push_back(std::move(effects_[i]));
				effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(i));
			}
		}
	}

	void PulseGlow::Draw(DrawContext& context)
	{
		MenuItem::Draw(context);
		if (effects_.empty() || hidden || !context.quadBatch)
			return;
		const float own = sprite ? sprite->color.a : 1.0f;
		if (own <= 0.0f)
			return;
		// The item's and the parent's opacity multiply: 0.5 under a parent at 0.5 draws the
		// effects at 0.25.
		float alpha = own;
		if (parent && parent->sprite)
		{
			if (parent->sprite->color.a <= 0.0f)
				return;
			alpha *= parent->sprite->color.a;
		}
		GenericBatch& batch = *context.quadBatch;
		// The blend mode is fixed when a batch begins, so the open batch is ended first and a
		// normal one is begun afterwards for whatever draws next.
		batch.End();
		batch.Begin(fpMatrix4::Identity(), AdditiveBlend);
		for (const std::shared_ptr<ParticleEffect>& effect : effects_)
		{
			effect->SetAlpha(alpha);
			effect->Draw(batch);
		}
		batch.End();
		batch.Begin(fpMatrix4::Identity(), NormalBlend);
	}
}
