#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace vek
{
	class PhysicalTexture;

	// The check that follows each texture upload: a texture the driver did not
	// make resident is drawn once, so that it is paged in before the frame that
	// first shows it.
	namespace TextureResidencyCheck
	{
		enum class Outcome : std::int32_t
		{
			Resident = 0,     // OpenGL says so: nothing more
			Unavailable = 1,  // the query does not exist here: the check ends
			Drawn = 2,        // not resident: drawn once through the check's batch
			NoTexture = 3,    // nothing uploaded (GL name 0)
		};

		// Whether the texture bound to GL_TEXTURE_2D is resident; none where
		// the GL_TEXTURE_RESIDENT query is not available.
		using Query = std::optional<bool> (*)();
		std::optional<bool> QueryBoundTexture();

		// Hooks Queue into the end of every physical texture upload. On the
		// main thread, once the context exists; again is harmless.
		void Init();
		// Puts the check of the texture on the main-thread queue (holding the
		// texture until it runs). Run at the end of each upload once Init has
		// hooked it there. False when there is no main-thread queue.
		bool Queue(const std::shared_ptr<PhysicalTexture>& texture);
		// The check itself, on the main thread.
		Outcome Run(const std::shared_ptr<PhysicalTexture>& texture, Query query = &QueryBoundTexture);
		// Unhooks the uploads and destroys the check's batch; at exit while the
		// context exists. Checks already queued still run when pumped.
		void Shutdown();
	}
}
