/*
 * Finds the interpolated position of the same entity and saves the name of the texture, not the
 * picture. LoadData changes textureName alone, so texture holds its earlier content until it is
 * loaded again.
 */
#include "Game/Entities/TextureComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

namespace vek
{
	void TextureComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		interpolatedEntity = system.GetComponent<InterpolatedEntityComponent>(id);
	}

	void TextureComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WritePooledString(textureName);
	}

	void TextureComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadPooledString(textureName);
	}
}
