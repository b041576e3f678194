/*
 * Builds the drawable handle over a shared physical texture; the whole-texture constructor reads
 * size and name through the stored member, because its parameter has been moved from.
 */
#include "Desktop/Graphics/Texture.h"

#include "Desktop/Graphics/PhysicalTexture.h"

#include <utility>

namespace vek
{
	Texture::Texture(std::shared_ptr<PhysicalTexture> texture) : physical(std::move(texture))
	{
		if (physical)
		{
			region = {0.0f, 0.0f, physical->size.x, physical->size.y};
			name = const_string_range(physical->name);
		}
	}

	Texture::Texture(std::shared_ptr<PhysicalTexture> texture, const fpRect& textureRegion,
		const_string_range textureName)
		: physical(std::move(texture)), region(textureRegion), name(textureName)
	{
	}
}
