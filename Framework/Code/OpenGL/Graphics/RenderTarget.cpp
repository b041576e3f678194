/*
 * Creates, binds and deletes framebuffers through either the ARB or the EXT entry points, and
 * converts layout rectangles to GL's viewport and scissor boxes. The choice of entry points is
 * made once and shared by creation, binding and deletion. Drawing goes to CurrentRenderTarget,
 * which SetViewport binds along with the viewport. Window coordinates here count from the top and
 * GL's from the bottom, so both conversions need the window height.
 */
#include "OpenGL/Graphics/RenderTarget.h"

#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Log.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <ios>
#include <limits>

namespace vek
{
	RenderTarget* CurrentRenderTarget = nullptr;

	namespace
	{
		struct EntryPointChoice
		{
			bool decided = false;
			bool useExt = false;
		};

		// A function-local static is built on first call, so the choice can be forced or queried
		// before this file's other statics exist.
		EntryPointChoice& Choice()
		{
			static EntryPointChoice choice;
			return choice;
		}

		void DecideEntryPoints()
		{
			EntryPointChoice& choice = Choice();
			if (choice.decided)
				return;
			// ARB is used only when GLEW's flag and its query by name both report the extension;
			// otherwise EXT is taken.
			choice.useExt = !(GLEW_ARB_framebuffer_object && glewIsSupported("GL_ARB_framebuffer_object"));
			choice.decided = true;
		}

		// Pixel coordinates from float layouts: truncated towards zero, kept in
		// range so that a runaway layout gives a huge box rather than undefined
		// behaviour.
		GLint Truncate(float value)
		{
			// NaN needs its own test because clamp would pass it through, and converting it to an
			// integer is undefined.
			if (std::isnan(value))
				return 0;
			// Half the integer range, about 1.07 billion, converts back to GLint without overflow.
			// In range, 2.9 gives 2 and −2.9 gives −2.
			const float limit = static_cast<float>(std::numeric_limits<GLint>::max() / 2);
			return static_cast<GLint>(std::clamp(value, -limit, limit));
		}
	}

	bool RenderTarget::UsesExtFramebuffers()
	{
		DecideEntryPoints();
		return Choice().useExt;
	}

	void RenderTarget::ForceFramebufferEntryPoints(bool useExt)
	{
		// Also marks the choice as decided, so the driver query never runs afterwards. It replaces
		// an earlier decision too, and existing targets are then deleted through the new entry
		// points.
		Choice() = {true, useExt};
	}

	std::unique_ptr<RenderTarget> RenderTarget::Create(const TextureSampling& sampling, TextureFormat format,
		std::int32_t flags, std::int32_t width, std::int32_t height)
	{
		std::unique_ptr<RenderTarget> target(new RenderTarget);
		// The texture must come first, as its GL name is attached to the framebuffer below.
		target->texture = PhysicalTexture::CreateDynamic(format, {width, height}, sampling,
			flags | RenderTextureFlag, nullptr);

		const bool ext = UsesExtFramebuffers();
		const bool withDepth = (flags & DepthBufferFlag) != 0;
		GLenum status = 0;
		if (ext)
		{
			glGenFramebuffersEXT(1, &target->framebuffer);
			glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
			glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
				target->texture->glName, 0);
			if (withDepth)
			{
				glGenRenderbuffersEXT(1, &target->depthBuffer);
				glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->depthBuffer);
				glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
				glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
				glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
					target->depthBuffer);
			}
			status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
			// Leaves the window's framebuffer bound, not the one bound before. A caller in the
			// middle of drawing to a target has to bind it again, for example through SetViewport.
			glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
		}
		else
		{
			glGenFramebuffers(1, &target->framebuffer);
			glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
			glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->texture->glName, 0);
			const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
			glDrawBuffers(1, &drawBuffer);
			if (withDepth)
			{
				glGenRenderbuffers(1, &target->depthBuffer);
				glBindRenderbuffer(GL_RENDERBUFFER, target->depthBuffer);
				glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
				glBindRenderbuffer(GL_RENDERBUFFER, 0);
				glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depthBuffer);
			}
			status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
		}

		// Asked once here, never per bind: a target the driver cannot draw into
		// would otherwise show nothing without a word.
		if (status != GL_FRAMEBUFFER_COMPLETE)
			VEK_LOG_ERROR("Render target framebuffer incomplete (" << width << "x" << height << ", format "
				<< static_cast<std::int32_t>(format) << "), status 0x" << std::hex << status);
		return target;
	}

	RenderTarget::~RenderTarget()
	{
		// With neither object made there is nothing to delete, and no GL call or entry point
		// decision is needed.
		if (framebuffer == 0 && depthBuffer == 0)
			return;
		if (UsesExtFramebuffers())
		{
			glDeleteFramebuffersEXT(1, &framebuffer);
			if (depthBuffer != 0)
				glDeleteRenderbuffersEXT(1, &depthBuffer);
		}
		else
		{
			glDeleteFramebuffers(1, &framebuffer);
			if (depthBuffer != 0)
				glDeleteRenderbuffers(1, &depthBuffer);
		}
	}

	Texture RenderTarget::GetTexture() const
	{
		return Texture(texture);
	}

	iVector2 RenderTarget::GetSize() const
	{
		return {Truncate(texture->size.x), Truncate(texture->size.y)};
	}

	void RenderTarget::Bind(std::uint32_t framebufferName)
	{
		if (UsesExtFramebuffers())
			glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferName);
		else
			glBindFramebuffer(GL_FRAMEBUFFER, framebufferName);
	}

	void RenderTarget::SetViewport(const Viewport& viewport)
	{
		Bind(CurrentRenderTarget ? CurrentRenderTarget->framebuffer : 0);
		// GL wants the distance from the window's bottom to the box's lower edge: with a window
		// height of 600, pixelY 50 and pixelHeight 400, y is 150.
		glViewport(viewport.pixelX, viewport.windowHeight - viewport.pixelY - viewport.pixelHeight,
			viewport.pixelWidth, viewport.pixelHeight);
	}

	void SetScissor(const Viewport& viewport, const fpRect& rect)
	{
		const float s = viewport.marginScale;
		// glScissor rejects negative sizes with an error and would keep the old box, so they are
		// cut to zero.
		const float width = std::max(rect.width, 0.0f);
		const float height = std::max(rect.height, 0.0f);
		// Scale first, then the margin offset, then the viewport's corner: x 10 at scale 2 with
		// offset 5 and pixelX 100 gives 125.
		const float left = s * rect.x + viewport.marginOffset.x + static_cast<float>(viewport.pixelX);
		const float top = s * rect.y + viewport.marginOffset.y + static_cast<float>(viewport.pixelY);
		// With a window height of 600, a top of 90 and a height of 30 at scale 2, the lower edge
		// is 600 − 90 − 60 = 450.
		const float bottom = static_cast<float>(viewport.windowHeight) - top - s * height;
		glScissor(Truncate(left), Truncate(bottom), Truncate(s * width), Truncate(s * height));
		glEnable(GL_SCISSOR_TEST);
	}

	void ApplyScissor(const Viewport& viewport, const std::optional<fpRect>& rect)
	{
		if (rect)
			SetScissor(viewport, *rect);
		else
			glDisable(GL_SCISSOR_TEST);
	}
}
