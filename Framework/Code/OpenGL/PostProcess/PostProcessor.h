#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class ColorTextureBloomBlend;
	class ColorTextureBlurEffect;
	class ColorTextureEffectUVClamp;
	class ColorTextureRescaleColor;
	class DebugMenu;
	class MenuComponents;
	class QuadBatch;
	class SystemComponents;
	struct UserInput;
	struct DrawContext;
	struct RenderTarget;
	struct UpdateContext;
	struct Viewport;

	// The switches of the bloom tools, group "visualizer": "adjustBloom" shows
	// the sliders, "hideBloom" copies the scene without bloom. Both start off.
	namespace PostProcessSwitches
	{
		extern bool adjustBloom;
		extern bool hideBloom;
	}

	class PostProcessorPrivate;

	// The program's one post-processor: the world is drawn between BeginFrame
	// and EndFrame into an off-screen scene target at the resolution scale, and
	// EndFrame copies it to the screen with bloom (a thresholded, blurred
	// half-size copy blended back over it) and the menu blur. Main thread only;
	// it lives while the OpenGL context does.
	class PostProcessor
	{
	public:
		// Makes the post-processor over a copy of the services and installs it,
		// destroying the one there was.
		static void Create(const SystemComponents& services);
		// Destroys the installed one, if any.
		static void Destroy();
		static bool Exists();
		// The installed post-processor; it must exist.
		static PostProcessor& Instance();

		~PostProcessor();

		// Sizes and binds the scene target; nothing with post-processing off.
		void BeginFrame(const DrawContext& frame);
		// The copy to the screen; nothing with post-processing off.
		void EndFrame(const DrawContext& frame);

		// PreThreshold, Power, PostThreshold, BlurSize, SourceFactor,
		// SourceOverBurn, TargetConstantFactor, TargetInverseSourceFactor.
		// Ignored while the sliders own the values.
		void SetBloomSettings(float preThreshold, float power, float postThreshold, float blurSize, float sourceFactor,
			float sourceOverBurn, float targetConstantFactor, float targetInverseSourceFactor);
		void SetBloomAllowed(bool allowed);
		void SetUseResolutionScale(bool use);
		// The amount of the full-view blur, 0 to 1.
		void SetBlurAmount(float amount);

		// The debug menu's answer; false without the menu.
		bool HandleInput(UserInput& input);
		void DrawDebugMenu(DrawContext& frame);
		// Opens or closes the sliders with "adjustBloom", then updates them.
		void UpdateDebugMenu(const UpdateContext& time);

		PostProcessorPrivate& Private() { return *d_; }

	private:
		explicit PostProcessor(std::unique_ptr<PostProcessorPrivate> d);

		std::unique_ptr<PostProcessorPrivate> d_;
	};

	// The post-processor's state and passes; public so that the users that set
	// its fields every frame, and the tests, reach them.
	class PostProcessorPrivate
	{
	public:
		static constexpr float DefaultSourceFactor = 1.0f;
		static constexpr float DefaultBlurSize = 30.0f;

		explicit PostProcessorPrivate(const SystemComponents& services);
		~PostProcessorPrivate();
		PostProcessorPrivate(const PostProcessorPrivate&) = delete;
		PostProcessorPrivate& operator=(const PostProcessorPrivate&) = delete;

		// Re-reads "Visualizer.ResolutionScale", "Visualizer.Bloom" and
		// "Screen.DisablePostProcess".
		void OnSettingsChanged();
		// Keeps the scene target at least the scene size, even-sized, and the
		// bloom targets at half of it; recreates them only when outgrown.
		void EnsureTargets();
		// The end-of-frame pass for the frame's view; the screen stays bound.
		void Apply(const DrawContext& frame);
		// The scene, halved (thresholded when asked) and blurred four times, in A.
		void BuildBloom(QuadBatch& batch, const Viewport& viewport, bool threshold);
		void UpdateDebugMenu(const UpdateContext& time);

		// The scale in use this frame.
		float FrameScale() const { return useResolutionScale ? resolutionScale : 1.0f; }

		std::unique_ptr<MenuComponents> services;
		EventConnection settingsConnection;
		std::unique_ptr<ColorTextureRescaleColor> rescaleEffect;
		std::unique_ptr<ColorTextureBlurEffect> blurEffect;
		std::unique_ptr<ColorTextureBloomBlend> bloomEffect;
		std::unique_ptr<ColorTextureEffectUVClamp> clampEffect;
		std::unique_ptr<RenderTarget> sceneTarget;
		std::unique_ptr<RenderTarget> bloomA;
		std::unique_ptr<RenderTarget> bloomB;
		float sourceFactor = DefaultSourceFactor;
		float blurSize = DefaultBlurSize;
		bool debugMenuOpen = false;
		float blurAmount = 0.0f;
		std::unique_ptr<DebugMenu> debugMenu;
		std::int32_t sceneWidth = 0;
		std::int32_t sceneHeight = 0;
		float resolutionScale = 1.0f;
		bool useResolutionScale = true;
		bool bloomAllowed = true;
		bool bloomEnabled = false;
		bool postProcessDisabled = false;
	};
}
