#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Rect.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>

namespace vek
{
	class GameWorld;
	class MenuComponents;
	struct DrawContext;

	// Draws over the level, in world space, the pointers of the pointer table
	// and the interaction advertisements: a small picture that pops in above
	// every interactable that currently offers a conversation, pulses, and
	// pops out again. Both fade out while the player stands under them. The
	// HUD root makes it with the world, sets its alpha to the HUD's fade every
	// update, updates it while the HUD shows and draws it twice a frame: the
	// advertisements before the minimap, the pointers after it.
	class PointerUI
	{
	public:
		// Layer bits of Draw.
		static constexpr uint32_t DrawPointers = 1;
		static constexpr uint32_t DrawAdvertisements = 2;

		// An advertisement's state; a new one is {0, 0, 1, 0}.
		struct Advertisement
		{
			// Seconds, 0 up to the pop-in time.
			float shownTime = 0.0f;
			// Before the last update, for the blend of the drawing.
			float previousShownTime = 0.0f;
			float alpha = 1.0f;
			// Positive while the player recently stood under the picture.
			float coverTimer = 0.0f;
		};

		// The components and the world outlive the widget; the texture is
		// loaded now through the components' texture handler (none without it).
		PointerUI(MenuComponents& components, GameWorld& world);
		virtual ~PointerUI();
		PointerUI(const PointerUI&) = delete;
		PointerUI& operator=(const PointerUI&) = delete;

		void Update(float dt);
		// Only for view 0. layers: DrawPointers and DrawAdvertisements.
		void Draw(DrawContext& context, uint32_t layers);

		// The pop of the picture for a shown time that is the fraction x - 1
		// of the pop-in time (x from -1 to 0): an ease-out that overshoots.
		static float Pop(float x) { return (2.70158f * x + 1.70158f) * x * x + 1.0f; }

		// The HUD's fade, 0 to 1.
		float alpha = 1.0f;
		// "Screen.SafeAreaScale", read at construction when the settings exist.
		float safeAreaScale = 0.0f;
		// The view the last Draw used, after letterbox and safe area.
		fpRect lastDrawView{};

		const Advertisement* FindAdvertisement(int32_t id) const;
		const Texture& GetAdvertisementTexture() const { return texture_; }
		// For tests without a texture handler.
		void SetAdvertisementTexture(const Texture& texture) { texture_ = texture; }

	private:
		fpRect PlayerBox() const;

		MenuComponents& components_;
		GameWorld& world_;
		float totalTime_ = 0.0f;
		Texture texture_;
		HashMapRH<int32_t, Advertisement> states_{1.0f, 11};
	};
}
