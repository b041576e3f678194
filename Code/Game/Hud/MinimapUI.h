#pragma once

#include "Common/Shared/Event.h"
#include "Common/UserInterface/Menu.h"

#include <memory>

namespace vek
{
	class GameWorld;
	class ParticleEffect;

	// The HUD's frame around the minimap: the sprite "ui_minimap" of
	// "UI/ui_minimap", whose child "mapui_minimap" is the minimap renderer.
	// It exists on screen only for a player who owns the constants' minimap
	// upgrade, and plays "minimap_glow" over the map when that upgrade is
	// gained. It takes no input. Main thread only.
	class MinimapUI : public Menu
	{
	public:
		static constexpr const char* SheetName = "UI/ui_minimap";
		static constexpr const char* SpriteName = "ui_minimap";
		// The toolkit names a widget child by its whole instance name, type
		// included: the renderer's type is "mapui".
		static constexpr const char* MapChildName = "mapui_minimap";
		static constexpr const char* GlowEffect = "minimap_glow";

		// The debug switch "hideMinimap" of the group "minimap", off.
		static inline bool hideMinimap = false;

		// The world comes from the game's components; without it the player
		// owns no upgrade and the frame stays away.
		explicit MinimapUI(MenuComponents& components);
		~MinimapUI() override;

		bool HandleInput(UserInput& input) override;
		// Nothing unless shown (upgrade owned, not hidden, opacity above 0);
		// then the menu, a pending glow's start and the running glow.
		void Update(UpdateContext& context) override;
		// Nothing unless shown; then the menu and the glow over it.
		void Draw(DrawContext& context) override;

		// The HUD's opacity, given by the HUD every update; the frame's sprite
		// takes it too.
		void SetOpacity(float value);
		float GetOpacity() const { return opacity_; }
		bool IsVisible() const { return visible_; }
		MenuItem* GetMap() const { return map_; }
		const std::shared_ptr<ParticleEffect>& GetGlow() const { return glow_; }

	private:
		void OnUpgradesChanged();
		bool OwnsUpgrade() const;
		bool IsShown() const;

		EventConnection upgradesChanged_;
		GameWorld* world_ = nullptr;
		bool visible_ = false;
		bool glowPending_ = false;
		float opacity_ = 1.0f;
		MenuItem* map_ = nullptr;
		std::shared_ptr<ParticleEffect> glow_;
	};
}
