#pragma once

#include "Common/Shared/Rect.h"
#include "Common/UserInterface/MenuItem.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <string>

namespace vek
{
	class EnumNameTable;

	// How a dynamic image is scaled into its item's rectangle; read by name
	// from the property "imagescale".
	enum ImageScaleMode : std::int32_t
	{
		ImageScaleNone = 0,          // "none": as it is
		ImageScaleShrink = 1,        // "shrink": each axis down to fit, never up
		ImageScaleShrinkAspect = 2,  // "shrink_aspect": both axes alike, down only
		ImageScaleFit = 3,           // "fit": each axis to the item's size
		ImageScaleFitAspect = 4,     // "fit_aspect": both axes alike, to fit inside
	};
	const EnumNameTable& GetEnumNameTable(ImageScaleMode);

	// An image that code sets by texture name at run time, centred on the item
	// and scaled by its scale mode, under the item's own sprite and children.
	// Without an image only the sprite is drawn. The owners set crop, scaleX
	// and scaleY directly. Main thread only.
	class DynamicImage : public MenuItem
	{
	public:
		// Reads "imagescale"; a missing or unknown name leaves ImageScaleNone.
		// Never selectable.
		DynamicImage(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~DynamicImage() override;

		void Draw(DrawContext& context) override;

		// A loaded texture of that name (a texture that is not loaded gives the
		// texture handler's warning and its error texture); an empty name, or
		// components without a texture handler, clear the image.
		void SetImage(const std::string& textureName);
		void ClearImage();
		// The scale of each axis for an image of that size in the item, before
		// scaleX and scaleY.
		fpVector2 GetModeScale(fpVector2 imageSize) const;

		// The part drawn, in fractions of the image (x, y, width, height); all
		// zero draws the whole image.
		fpRect crop;
		float scaleX = 1.0f;
		float scaleY = 1.0f;
		Texture image;
		std::int32_t scaleMode = ImageScaleNone;
	};
}
