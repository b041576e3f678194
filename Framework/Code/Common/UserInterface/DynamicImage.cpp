/*
 * Draws a texture chosen at run time, centred in the item, beneath the item's own sprite and
 * children. SetImage and ClearImage only swap the stored texture; size and position are worked out
 * afresh in Draw, so layout, scale and crop changes take effect on the next draw. GetModeScale
 * supplies the fit, which Draw multiplies by the owner's own factors.
 */
#include "Common/UserInterface/DynamicImage.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/EnumTools.h"
#include "Common/UserInterface/MenuComponents.h"

#include <algorithm>

namespace vek
{
	// The unnamed parameter only selects the overload by enum type; its value is not used.
	const EnumNameTable& GetEnumNameTable(ImageScaleMode)
	{
		static const EnumNameTable table{{ImageScaleNone, "none"}, {ImageScaleShrink, "shrink"},
			{ImageScaleShrinkAspect, "shrink_aspect"}, {ImageScaleFit, "fit"}, {ImageScaleFitAspect, "fit_aspect"}};
		return table;
	}

	DynamicImage::DynamicImage(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: MenuItem(menuComponents, newParent, properties, spriteRef, NeverSelectable)
	{
		if (const Variant* mode = properties.Find("imagescale"))
		{
			const std::string name = mode->ToString();
			if (const std::int32_t* found = GetEnumNameTable(ImageScaleMode()).FindValue(name.c_str()))
				scaleMode = *found;
		}
	}

	DynamicImage::~DynamicImage() = default;

	void DynamicImage::SetImage(const std::string& textureName)
	{
		TextureHandler* textures = components != nullptr ? components->GetTextureHandler() : nullptr;
		if (textureName.empty() || textures == nullptr)
		{
			ClearImage();
			return;
		}
		image = textures->GetTexture(const_string_range(textureName));
	}

	void DynamicImage::ClearImage()
	{
		image = Texture();
	}

	fpVector2 DynamicImage::GetModeScale(fpVector2 imageSize) const
	{
		// An empty axis gets ratio 1, which avoids dividing by zero. For a 50 by 100 image in a
		// 100 by 100 item the ratios are 2 and 1: shrink gives (1, 1), fit gives (2, 1) and
		// fit_aspect gives (1, 1).
		const float rx = imageSize.x > 0.0f ? screenRect.width / imageSize.x : 1.0f;
		const float ry = imageSize.y > 0.0f ? screenRect.height / imageSize.y : 1.0f;
		switch (scaleMode)
		{
		case ImageScaleShrink:
			return fpVector2{std::min(rx, 1.0f), std::min(ry, 1.0f)};
		case ImageScaleShrinkAspect:
		{
			const float s = std::min({rx, ry, 1.0f});
			return fpVector2{s, s};
		}
		case ImageScaleFit:
			return fpVector2{rx, ry};
		case ImageScaleFitAspect:
		{
			const float s = std::min(rx, ry);
			return fpVector2{s, s};
		}
		default:
			return fpVector2{1.0f, 1.0f};
		}
	}

	void DynamicImage::Draw(DrawContext& context)
	{
		// An invisible sprite hides the image too, and the children are not drawn either.
		if (hidden || clipped || (sprite && !sprite->IsVisibleInHierarchy()))
			return;
		if (image.physical && context.quadBatch != nullptr)
		{
			fpRect region = image.region;
			fpVector2 scale = GetModeScale(fpVector2{region.width, region.height});
			scale.x *= scaleX;
			scale.y *= scaleY;
			const fpVector2 centre{screenRect.x + screenRect.width / 2.0f, screenRect.y + screenRect.height / 2.0f};
			// Uses the size of the whole image, before any crop. A 200 by 100 image at scale 0.5
			// in a 100 by 100 item at the origin starts at (50, 50) - (50, 25) = (0, 25).
			fpVector2 at = SnapToPixel(centre - fpVector2{region.width * scale.x, region.height * scale.y} / 2.0f);
			if (crop.x != 0.0f || crop.y != 0.0f || crop.width != 0.0f || crop.height != 0.0f)
			{
				// The shift of the position is in image units, not scaled.
				const float w = region.width;
				// Both sizes are saved first, because the crop fractions refer to the full region
				// and its width and height are overwritten below. A crop of x 0.5 and width 0.5 on
				// a width of 200 moves region.x by 100 and leaves 100.
				const float h = region.height;
				region.x += crop.x * w;
				at.x += crop.x * w;
				region.y += crop.y * h;
				at.y += crop.y * h;
				region.width = crop.width * w;
				region.height = crop.height * h;
			}
			// The image follows the sprite's tint and fade; without a sprite it is drawn plain
			// white and opaque.
			const Color4 tint = sprite ? sprite->worldColor : Color4{1.0f, 1.0f, 1.0f, 1.0f};
			context.quadBatch->DrawRegion(image, at, region, tint.ToPremultipliedColor32(), Color32{}, 0.0f,
				fpVector2{}, scale, 0, 0.0f);
		}
		MenuItem::Draw(context);
	}
}
