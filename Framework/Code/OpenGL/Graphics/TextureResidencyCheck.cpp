/*
 * Checks whether an uploaded texture is resident and, if not, draws it once with all writes
 * masked. Init hooks into uploads, Queue passes each texture to the main thread's work queue, and
 * Run does the check there. Shutdown must run while the OpenGL context still exists, since it
 * deletes the batch's GL objects.
 */
#include "OpenGL/Graphics/TextureResidencyCheck.h"

#include "Common/Thread/WorkQueues.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Desktop/Graphics/Texture.h"
#include "OpenGL/Graphics/QuadBatch.h"

#include <GL/glew.h>

namespace vek::TextureResidencyCheck
{
	namespace
	{
		// Made on first use and kept until Shutdown; one quad is all it draws.
		std::unique_ptr<QuadBatch> checkBatch;

		QuadBatch& GetCheckBatch()
		{
			if (!checkBatch)
			{
				checkBatch = std::make_unique<QuadBatch>(1);
				checkBatch->view.projection = fpMatrix4::Identity();
				checkBatch->view.view = fpMatrix4::Identity();
				checkBatch->view.viewProjection = fpMatrix4::Identity();
				// The draw only has to reach the driver, not the picture being
				// built: nothing is written.
				checkBatch->writeMask = 0;
			}
			return *checkBatch;
		}
	}

	std::optional<bool> QueryBoundTexture()
	{
		// Core profiles dropped the query.
		if (GLEW_VERSION_3_2)
		{
			GLint profile = 0;
			glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
			if (profile & GL_CONTEXT_CORE_PROFILE_BIT)
				return std::nullopt;
		}
		GLint resident = GL_TRUE;
		glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_RESIDENT, &resident);
		// An error raised earlier and not yet fetched also lands here and makes the answer
		// unavailable.
		if (glGetError() != GL_NO_ERROR)
			return std::nullopt;
		return resident != GL_FALSE;
	}

	void Init()
	{
		PhysicalTexture::SetUploadedHook([](const std::shared_ptr<PhysicalTexture>& texture) { Queue(texture); });
	}

	bool Queue(const std::shared_ptr<PhysicalTexture>& texture)
	{
		PumpedWorkQueue* queue = WorkQueues::GetMainThreadQueue();
		if (!queue || !texture)
			return false;
		// The captured pointer keeps the texture alive until the check has run.
		queue->Enqueue([texture] { Run(texture); });
		return true;
	}

	Outcome Run(const std::shared_ptr<PhysicalTexture>& texture, Query query)
	{
		// The GL name is tested when the job runs, as it may have changed since queueing.
		if (!texture || texture->glName == 0)
			return Outcome::NoTexture;
		glBindTexture(GL_TEXTURE_2D, texture->glName);
		const std::optional<bool> resident = query ? query() : std::nullopt;
		if (!resident)
			return Outcome::Unavailable;
		if (*resident)
			return Outcome::Resident;
		QuadBatch& batch = GetCheckBatch();
		const Texture whole(texture);
		// Begin sets blend mode 1, under which the zero write mask takes effect; mode 10 would
		// ignore its colour bits.
		batch.Begin(fpMatrix4::Identity());
		batch.DrawAtWhite(whole, {0.0f, 0.0f});
		batch.End();
		return Outcome::Drawn;
	}

	void Shutdown()
	{
		// The hook goes first, so no later upload queues another check.
		PhysicalTexture::SetUploadedHook(nullptr);
		checkBatch.reset();
	}
}
