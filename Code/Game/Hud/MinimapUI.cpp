/*
 * Shows the minimap's frame only while the player owns the upgrade, and plays one glow over the
 * map when ownership is gained. The upgrades event compares old and new ownership and merely marks
 * the glow as pending. The next Update that gets past IsShown creates the effect and steps it
 * until it finishes, and Draw puts it over the menu in an additive batch of its own.
 */
#include "Game/Hud/MinimapUI.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/State/Persistent.h"

namespace vek
{
	namespace
	{
		constexpr std::int32_t NormalBlend = 1;
		constexpr std::int32_t AdditiveBlend = 6;
	}

	MinimapUI::MinimapUI(MenuComponents& components) : Menu(components, SheetName, SpriteName)
	{
		(void)DebugSwitchKey(DebugSwitchKey::Toggle, "hideMinimap", "minimap");
		if (auto* game = dynamic_cast<GameComponents*>(&components))
			world_ = game->world;
		upgradesChanged_ = GameEvents::UpgradesChangedEvent.Connect([this] { OnUpgradesChanged(); });
		// Read directly, not through OnUpgradesChanged, so an upgrade already owned at
		// construction starts no glow.
		visible_ = OwnsUpgrade();
		map_ = FindChildPtr(MapChildName);
	}

	MinimapUI::~MinimapUI() = default;

	bool MinimapUI::OwnsUpgrade() const
	{
		if (!world_ || !world_->persistent || !Constants::Current)
			return false;
		return world_->persistent->upgrades.HasUpgrade(Constants::Current->minimapUpgrade);
	}

	bool MinimapUI::IsShown() const { return visible_ && !hideMinimap && opacity_ > 0.0f; }

	void MinimapUI::OnUpgradesChanged()
	{
		const bool was = visible_;
		visible_ = OwnsUpgrade();
		// A frame without the map has nowhere to put the glow.
		if (!was && visible_)
			glowPending_ = map_ != nullptr;
	}

	bool MinimapUI::HandleInput(UserInput&) { return false; }

	void MinimapUI::SetOpacity(float value)
	{
		opacity_ = value;
		if (sprite && sprite->color.a != value)
			sprite->color.a = value;
	}

	void MinimapUI::Update(UpdateContext& context)
	{
		// While hidden, a pending glow keeps waiting and a running one stands still.
		if (!IsShown())
			return;
		Menu::Update(context);
		if (glowPending_)
		{
			// Cleared before the effect is made: without a particle manager the glow is dropped,
			// not tried again every frame.
			glowPending_ = false;
			ParticleManager* particles = world_ ? world_->hud.particleManager.get() : nullptr;
			glow_ = particles ? particles->CreateEffect(GlowEffect) : nullptr;
			if (glow_ && map_)
			{
				const fpRect& r = map_->screenRect;
				glow_->SetPosition(fpVector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f});
			}
		}
		if (glow_)
		{
			glow_->Update(context.timeStep);
			if (glow_->IsFinished())
				glow_.reset();
		}
	}

	void MinimapUI::Draw(DrawContext& context)
	{
		if (!IsShown())
			return;
		Menu::Draw(context);
		if (!glow_ || !context.quadBatch)
			return;
		GenericBatch& batch = *context.quadBatch;
		// The blend mode is an argument of Begin, so the open batch has to end before the additive
		// one starts.
		batch.End();
		batch.Begin(fpMatrix4::Identity(), AdditiveBlend);
		glow_->Draw(batch);
		// What the HUD draws next is drawn normally again.
		batch.End();
		batch.Begin(fpMatrix4::Identity(), NormalBlend);
	}
}
