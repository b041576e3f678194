#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vek
{
	struct Viewport;

	// An off-screen picture: a framebuffer object drawing into a colour texture,
	// with a depth buffer when asked for. Owned by whoever creates it; main
	// thread only, like every OpenGL call.
	struct RenderTarget
	{
		// Flag of Create: the target gets a 24-bit depth buffer.
		static constexpr std::int32_t DepthBufferFlag = 0x10000;
		// Added to the colour texture's flags: the texture is a render target's.
		static constexpr std::int32_t RenderTextureFlag = 2;

		// A framebuffer of width × height over a new dynamic colour texture of
		// the format and sampling. An incomplete framebuffer is logged as an
		// ERROR with its status; the target is returned all the same, and
		// drawing into it then shows nothing.
		static std::unique_ptr<RenderTarget> Create(const TextureSampling& sampling, TextureFormat format,
			std::int32_t flags, std::int32_t width, std::int32_t height);

		// Deletes the framebuffer, and the depth buffer when there is one, with
		// the entry points in use; the colour texture goes with its last holder.
		~RenderTarget();
		RenderTarget(const RenderTarget&) = delete;
		RenderTarget& operator=(const RenderTarget&) = delete;

		// The whole colour texture.
		Texture GetTexture() const;
		// The colour texture's size, truncated towards zero.
		iVector2 GetSize() const;

		// Binds a framebuffer by name; 0 is the window's.
		static void Bind(std::uint32_t framebufferName);

		// Binds the current render target (the window when there is none) and
		// sets the GL viewport to the viewport's pixel rectangle, its y turned
		// from the window's top to OpenGL's bottom.
		static void SetViewport(const Viewport& viewport);

		// Whether the framebuffer calls go to the EXT entry points rather than
		// the ARB ones. Decided on first use, once for the process: ARB when the
		// driver offers GL_ARB_framebuffer_object, EXT otherwise.
		static bool UsesExtFramebuffers();
		// Makes the decision instead of the driver query, for a driver that
		// misreports the extension, and for the tests of the EXT path.
		static void ForceFramebufferEntryPoints(bool useExt);

		std::shared_ptr<PhysicalTexture> texture;
		std::uint32_t framebuffer = 0;
		std::uint32_t depthBuffer = 0;  // 0: no depth buffer

	private:
		RenderTarget() = default;
	};

	// The render target that drawing goes to, or null for the window. The
	// application frame owns it and sets it each frame before drawing.
	extern RenderTarget* CurrentRenderTarget;

	// Sets the scissor box to a rectangle given in the viewport's margin-layout
	// units and enables the scissor test; disabling it is the caller's business.
	// A negative width or height gives an empty box.
	void SetScissor(const Viewport& viewport, const fpRect& rect);
	// The draw context's scissor hook: SetScissor with a rectangle, the
	// scissor test disabled without one.
	void ApplyScissor(const Viewport& viewport, const std::optional<fpRect>& rect);
}
