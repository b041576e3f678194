#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/StringRange.h"

#include <memory>

namespace vek
{
	class PhysicalTexture;

	// What every picture is drawn through: a rectangle of a physical texture,
	// copied freely, sharing the physical texture. Texture coordinates follow
	// from the region and the physical texture's texelScale (sx, sy):
	// u0 = x * sx, v0 = y * sy, u1 = (x + width) * sx, v1 = (y + height) * sy.
	class Texture
	{
	public:
		// Shows nothing: no physical texture, a zero region, an empty name.
		Texture() = default;
		// The whole physical texture, named by its name; an empty pointer gives
		// the empty texture.
		explicit Texture(std::shared_ptr<PhysicalTexture> texture);
		// A part of it, such as one region of an atlas page.
		Texture(std::shared_ptr<PhysicalTexture> texture, const fpRect& textureRegion, const_string_range textureName);

		bool IsEmpty() const { return !physical; }

		std::shared_ptr<PhysicalTexture> physical;
		// In the physical texture's logical units (pixels times its load scale).
		fpRect region;
		// Characters owned elsewhere (the physical texture's name, the texture
		// cache's tables), which outlive every handle that refers to them.
		const_string_range name;
	};
}
