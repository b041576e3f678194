#pragma once

#include "Common/Graphics/GenericBatch.h"
#include "Common/UserInterface/MenuItem.h"
#include "Desktop/Graphics/Texture.h"

#include <vector>

namespace vek
{
	// A radial fill: a pie of the texture of the child "fill", from angleMin
	// (value 0) towards angleMax (value 1), built from one wedge per 45-degree
	// sector it touches, with an optional end cap ("endcap", or
	// "endcap_additive" drawn with additive blending) riding on the circle at
	// the fill's end. The fill and cap children stay in the tree, hidden; only
	// their textures are drawn.
	//
	// Angles are radians with the screen's y axis pointing down: growing
	// angles turn clockwise on screen and -90 degrees points up. The owner sets
	// value (not clamped) and alpha directly. Without a fill only the cap is
	// drawn, without a cap only the fill. Main thread only.
	class CircularBar : public MenuItem
	{
	public:
		// Reads "angleMin" and "angleMax" (degrees, -90 and 270 by default) and
		// "clockwise" (true by default). Never selectable.
		CircularBar(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~CircularBar() override;

		// The sprite and children, then the fill and the cap over them; nothing
		// of either at a value of 0 or less.
		void Draw(DrawContext& context) override;
		// Fills quads with the wedges from a0 to a1 (either way round).
		void BuildFan(float a0, float a1);

		// The wedges of the last draw; the storage is kept between draws.
		std::vector<CommonBatchQuad> quads;
		Texture fillTexture;
		Texture capTexture;
		// From the item's centre to the cap's centre, as laid out at construction.
		float capRadius = 0.0f;
		bool capAdditive = false;
		float angleMin = 0.0f;
		float angleMax = 0.0f;
		float value = 1.0f;
		float alpha = 1.0f;
		bool clockwise = true;

	private:
		// The vertex on the square around the unit circle at angle t.
		CommonBatchVertexFormat EdgeVertex(float t, Color32 colour) const;
		CommonBatchVertexFormat CentreVertex(Color32 colour) const;
	};
}
