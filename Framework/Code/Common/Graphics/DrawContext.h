#pragma once

#include "Common/Graphics/Viewport.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vek
{
	class GenericBatch;
	class CommonPrimitiveBatch;

	// What every drawing operation of one view receives: which view it draws,
	// for which eye, and the view's batches. The application frame fills one
	// per view and frame; it owns the batches. They are held by their common
	// halves, whose Begin and End are virtual, so drawing code of this layer
	// opens and closes them without OpenGL, and its tests hand in recording
	// batches.
	struct DrawContext
	{
		enum Eye : std::int32_t
		{
			NoEye = 0,
			LeftEye = 1,
			RightEye = 2,
		};

		// Index into GetViewports().
		std::int32_t viewIndex = 0;
		std::int32_t eye = NoEye;
		// How far the frame lies between the last update and the next, in
		// steps (1 without a fixed step).
		float interpolation = 1.0f;
		// Seconds since the last drawn frame, after the time controls.
		float frameTime = 0.0f;
		GenericBatch* quadBatch = nullptr;
		CommonPrimitiveBatch* primitiveBatch = nullptr;
		// Replaces the viewport of viewIndex when set (a menu's scaled variant).
		std::optional<Viewport> viewport;
		// Set while the frame capturer redraws the screen.
		bool capturePass = false;
		// Clips later drawing to the rectangle (margin-layout units of the
		// viewport), or with no rectangle stops clipping. The application
		// frame fills it with the OpenGL scissor; left empty, nothing clips.
		using ScissorHook = std::function<void(const Viewport& viewport, const std::optional<fpRect>& rect)>;
		ScissorHook scissor;

		// The override when there is one, else the list's entry at viewIndex.
		// An index outside the list throws std::out_of_range.
		Viewport GetViewport() const;
	};
}
