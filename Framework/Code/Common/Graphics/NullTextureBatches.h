#pragma once

#include "Common/Graphics/ITextureBatch.h"

namespace vek
{
	// The program's two batches that draw nothing, made at their first use and
	// kept until exit: the one that runs rigid characters' drawing for their
	// bounds and locators, and the one the world particles use the same way.
	inline NullTextureBatch& GetRigidCharacterNullBatch()
	{
		static NullTextureBatch batch;
		return batch;
	}

	inline NullTextureBatch& GetParticleNullBatch()
	{
		static NullTextureBatch batch;
		return batch;
	}
}
