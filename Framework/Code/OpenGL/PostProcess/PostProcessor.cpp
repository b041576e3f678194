/*
 * Redirects a frame into an offscreen scene target and then draws it to the view, with bloom or
 * blended towards a blurred copy. BeginFrame sizes, binds and clears the target; EndFrame hands
 * over to Apply, which draws through the frame's quad batch. BuildBloom works in two half-size
 * targets and leaves its result in bloomA for Apply to read. The bloom numbers live partly in the
 * effects and partly in the private object, where both SetBloomSettings and the debug sliders
 * write them.
 */
#include "OpenGL/PostProcess/PostProcessor.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Debug/DebugMenu.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Variant.h"
#include "Common/UserInterface/MenuComponents.h"
#include "OpenGL/Graphics/ColorTextureBloomBlend.h"
#include "OpenGL/Graphics/ColorTextureBlurEffect.h"
#include "OpenGL/Graphics/ColorTextureEffectUVClamp.h"
#include "OpenGL/Graphics/ColorTextureRescaleColor.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "OpenGL/Graphics/ViewProjection.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace vek
{
	namespace PostProcessSwitches
	{
		// While adjustBloom is set, UpdateDebugMenu keeps the slider menu open; hideBloom sends
		// Apply down the path that draws the plain scene.
		bool adjustBloom = false;
		bool hideBloom = false;
	}

	namespace
	{
		constexpr const char* ResolutionScaleSetting = "Visualizer.ResolutionScale";
		constexpr const char* BloomSetting = "Visualizer.Bloom";
		constexpr const char* DisablePostProcessSetting = "Screen.DisablePostProcess";
		constexpr Color32 White{255, 255, 255, 255};

		std::unique_ptr<PostProcessor>& Installed()
		{
			static std::unique_ptr<PostProcessor> instance;
			return instance;
		}

		void LoadOrthographic(QuadBatch& batch, const fpRect& rect)
		{
			// With y growing downwards, y = 0 of a target's rectangle is its top edge, which is
			// the highest row of the texture. The symmetric z range puts quads at z = 0 at depth
			// 0.5.
			ViewProjection::Orthographic(batch.view, rect, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
		}

		fpVector2 TexelSize(const RenderTarget& target)
		{
			const iVector2 size = target.GetSize();
			// An empty target gives 0 instead of a division by zero.
			return {size.x > 0 ? 1.0f / static_cast<float>(size.x) : 0.0f,
				size.y > 0 ? 1.0f / static_cast<float>(size.y) : 0.0f};
		}

		void SetClamp(float (&clamp)[4], float minU, float minV, float maxU, float maxV)
		{
			clamp[0] = minU;
			clamp[1] = minV;
			clamp[2] = maxU;
			clamp[3] = maxV;
		}

		// Binds the target and draws into all of it.
		void BindWhole(const RenderTarget& target)
		{
			RenderTarget::Bind(target.framebuffer);
			const iVector2 size = target.GetSize();
			glViewport(0, 0, size.x, size.y);
		}
	}

	void PostProcessor::Create(const SystemComponents& services)
	{
		// The old one goes first, so that two never hold the settings at once.
		Installed().reset();
		Installed().reset(new PostProcessor(std::make_unique<PostProcessorPrivate>(services)));
	}

	void PostProcessor::Destroy()
	{
		Installed().reset();
	}

	bool PostProcessor::Exists()
	{
		return Installed() != nullptr;
	}

	PostProcessor& PostProcessor::Instance()
	{
		if (!Installed())
			throw std::logic_error("PostProcessor::Instance: no post-processor was created");
		return *Installed();
	}

	PostProcessor::PostProcessor(std::unique_ptr<PostProcessorPrivate> d) : d_(std::move(d)) {}

	PostProcessor::~PostProcessor() = default;

	void PostProcessor::BeginFrame(const DrawContext& frame)
	{
		PostProcessorPrivate& p = *d_;
		if (p.postProcessDisabled)
			return;
		const Viewport viewport = frame.GetViewport();
		const float scale = p.FrameScale();
		// The conversion drops the fraction: 1366 pixels at a scale of 0.75 are 1024.5 and become
		// 1024.
		p.sceneWidth = static_cast<std::int32_t>(static_cast<float>(viewport.windowWidth) * scale);
		p.sceneHeight = static_cast<std::int32_t>(static_cast<float>(viewport.windowHeight) * scale);
		p.EnsureTargets();
		RenderTarget::Bind(p.sceneTarget->framebuffer);
		// The target may be larger than this frame's scene, because EnsureTargets keeps one that
		// is big enough. Only this lower left part is drawn, and Apply samples only this part.
		glViewport(0, 0, p.sceneWidth, p.sceneHeight);
		// glClear obeys the depth mask, so a mask left off by earlier drawing would keep the old
		// depth values.
		glDepthMask(GL_TRUE);
		glClearDepth(1.0);
		glClearStencil(0);
		// The colour is cleared too: the scene target outlives the frame, and
		// a level without background layers (or a view beside them) would
		// otherwise show every earlier frame under this one.
		GLfloat clearColor[4] = {};
		// The clear colour is global GL state, so it is read here and put back after the clear.
		glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
		glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
		glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
	}

	void PostProcessor::EndFrame(const DrawContext& frame)
	{
		if (!d_->postProcessDisabled)
			d_->Apply(frame);
	}

	void PostProcessor::SetBloomSettings(float preThreshold, float power, float postThreshold, float blurSize,
		float sourceFactor, float sourceOverBurn, float targetConstantFactor, float targetInverseSourceFactor)
	{
		PostProcessorPrivate& p = *d_;
		// While the menu is open its sliders edit these same values, so incoming settings are
		// dropped rather than allowed to overwrite them.
		if (p.debugMenuOpen || !p.rescaleEffect)
			return;
		p.rescaleEffect->colorTransform[0] = preThreshold;
		p.rescaleEffect->colorTransform[1] = power;
		p.rescaleEffect->colorTransform[2] = postThreshold;
		p.blurSize = blurSize;
		p.sourceFactor = sourceFactor;
		if (p.bloomEffect)
		{
			p.bloomEffect->colorBlend[0] = sourceOverBurn;
			p.bloomEffect->colorBlend[1] = targetConstantFactor;
			p.bloomEffect->colorBlend[2] = targetInverseSourceFactor;
		}
	}

	void PostProcessor::SetBloomAllowed(bool allowed)
	{
		d_->bloomAllowed = allowed;
	}

	void PostProcessor::SetUseResolutionScale(bool use)
	{
		d_->useResolutionScale = use;
	}

	void PostProcessor::SetBlurAmount(float amount)
	{
		// At 0 Apply draws only the sharp scene, at 1 only the blurred copy, and in between both,
		// one over the other.
		d_->blurAmount = std::clamp(amount, 0.0f, 1.0f);
	}

	bool PostProcessor::HandleInput(UserInput& input)
	{
		return d_->debugMenu ? d_->debugMenu->HandleInput(input) : false;
	}

	void PostProcessor::DrawDebugMenu(DrawContext& frame)
	{
		if (d_->debugMenu)
			d_->debugMenu->Draw(frame);
	}

	void PostProcessor::UpdateDebugMenu(const UpdateContext& time)
	{
		d_->UpdateDebugMenu(time);
	}

	PostProcessorPrivate::PostProcessorPrivate(const SystemComponents& systemServices)
		: services(std::make_unique<MenuComponents>(systemServices, MenuSounds{}))
	{
		DebugSwitchKey(DebugSwitchKey::Toggle, "adjustBloom", "visualizer");
		DebugSwitchKey(DebugSwitchKey::Toggle, "hideBloom", "visualizer");
		// Read once directly, since the connection below reports only later changes.
		OnSettingsChanged();
		// The handler ignores which setting changed and reloads all three.
		if (SettingsHandler* settings = SettingsHandler::Instance())
			settingsConnection = settings->OnSettingChanged.Connect(
				[this](const std::string&, const Variant&, const Variant&) { OnSettingsChanged(); });
		blurEffect = std::make_unique<ColorTextureBlurEffect>();
		rescaleEffect = std::make_unique<ColorTextureRescaleColor>();
		bloomEffect = std::make_unique<ColorTextureBloomBlend>();
		clampEffect = std::make_unique<ColorTextureEffectUVClamp>();
	}

	// Members are destroyed after this body, so the global pointer is cleared while the targets it
	// is compared with still exist.
	PostProcessorPrivate::~PostProcessorPrivate()
	{
		// The targets may be the ones drawing goes to.
		for (const RenderTarget* target : {bloomA.get(), bloomB.get(), sceneTarget.get()})
			if (target && CurrentRenderTarget == target)
				CurrentRenderTarget = nullptr;
	}

	void PostProcessorPrivate::OnSettingsChanged()
	{
		const SettingsHandler* settings = SettingsHandler::Instance();
		if (!settings)
			return;
		// The negated comparison below also turns NaN into full size.
		resolutionScale = settings->GetFloat(ResolutionScaleSetting);
		// A scale that would give an empty or negative scene draws at full size.
		if (!(resolutionScale > 0.0f))
			resolutionScale = 1.0f;
		bloomEnabled = settings->GetBool(BloomSetting);
		postProcessDisabled = settings->GetBool(DisablePostProcessSetting);
	}

	void PostProcessorPrivate::EnsureTargets()
	{
		// Half the scene, rounded up and at least 1: a width of 1025 gives a = 513 and a scene
		// target 1026 wide, so the bloom targets stay exactly half of it.
		const std::int32_t a = (std::max(sceneWidth, 1) + 1) / 2;
		const std::int32_t b = (std::max(sceneHeight, 1) + 1) / 2;
		if (sceneTarget && bloomA && bloomB)
		{
			const iVector2 size = sceneTarget->GetSize();
			// A smaller scene reuses the targets. If either side is too small, all three are
			// rebuilt at the current size: going from 1920×1080 to 1280×1440 also narrows them.
			if (size.x >= 2 * a && size.y >= 2 * b)
				return;
		}
		TextureSampling sampling;
		sampling.filter = 1;
		// The old targets are let go before new ones are created, so the two sets need not exist
		// together.
		bloomB.reset();
		bloomA.reset();
		sceneTarget.reset();
		sceneTarget = RenderTarget::Create(sampling, TextureFormat::RGBA8, RenderTarget::DepthBufferFlag, 2 * a, 2 * b);
		bloomA = RenderTarget::Create(sampling, TextureFormat::RGBA8, 0, a, b);
		bloomB = RenderTarget::Create(sampling, TextureFormat::RGBA8, 0, a, b);
	}

	void PostProcessorPrivate::Apply(const DrawContext& frame)
	{
		auto* batch = dynamic_cast<QuadBatch*>(frame.quadBatch);
		if (!batch || !sceneTarget || !bloomA || !bloomB)
			return;
		const Viewport viewport = frame.GetViewport();
		const fpRect& world = viewport.fillRect;
		const float halfWidth = static_cast<float>(sceneWidth) / 2.0f;
		const float halfHeight = static_cast<float>(sceneHeight) / 2.0f;
		const iVector2 sizeA = bloomA->GetSize();
		// The half-size image is drawn at the top of bloomA, while texture rows count from the
		// bottom. With bloomA 600 rows high and halfHeight 540, the image starts at row 60.
		const float yA = static_cast<float>(sizeA.y) - halfHeight;
		const fpVector2 texel = TexelSize(*sceneTarget);
		const fpVector2 texelA = TexelSize(*bloomA);
		const fpRect rectA{0.0f, 0.0f, static_cast<float>(sizeA.x), static_cast<float>(sizeA.y)};
		const Texture scene = sceneTarget->GetTexture();
		const Texture halfImage = bloomA->GetTexture();
		const fpRect halfSource{0.0f, yA, halfWidth, halfHeight};

		if (blurAmount < 1.0f)
		{
			// Half a texel inside the used part, so that linear filtering does not mix in the
			// texel beyond it. A scene 1000 wide in a 1920 target gives 999.5 / 1920.
			const float maxU = (static_cast<float>(sceneWidth) - 0.5f) * texel.x;
			const float maxV = (static_cast<float>(sceneHeight) - 0.5f) * texel.y;
			SetClamp(bloomEffect->uvClamp, 0.0f, 0.0f, maxU, maxV);
			SetClamp(clampEffect->uvClamp, 0.0f, 0.0f, maxU, maxV);
			if (bloomAllowed && bloomEnabled && !PostProcessSwitches::hideBloom)
			{
				// BuildBloom draws in bloomA's pixel coordinates and leaves bloomA bound, so this
				// projection must be loaded before it, and the view's viewport and projection set
				// again after it.
				LoadOrthographic(*batch, rectA);
				BuildBloom(*batch, viewport, true);
				RenderTarget::SetViewport(viewport);
				LoadOrthographic(*batch, world);
				// The quad carries only the half-size image, so the scene goes to the effect by GL
				// name. It is reset to 0 after drawing, so the effect holds no name of a target
				// that may since have been replaced.
				bloomEffect->targetTexture = scene.physical ? scene.physical->glName : 0;
				const float uvTransform[4] = {1.0f, -1.0f, 0.0f, 1.0f};
				std::copy(std::begin(uvTransform), std::end(uvTransform), bloomEffect->uvTargetTransform);
				// The factor travels in the quad's colour, so anything above 1 saturates at 255;
				// 0.5 becomes 127.
				const auto s = static_cast<std::uint8_t>(std::clamp(sourceFactor * 255.0f, 0.0f, 255.0f));
				batch->Begin(fpMatrix4::Identity(), 0, bloomEffect.get());
				batch->AddQuad(world, halfImage, halfSource, Color32{s, s, s, 0}, 0.0f);
				batch->End();
				bloomEffect->targetTexture = 0;
			}
			else
			{
				RenderTarget::SetViewport(viewport);
				LoadOrthographic(*batch, world);
				batch->Begin(fpMatrix4::Identity(), 0, clampEffect.get());
				// The negative height turns the quad over: row 0 of the scene texture is the
				// bottom of the picture, while world y grows downwards.
				batch->AddQuad({world.x, world.y + world.height, world.width, -world.height}, scene,
					{0.0f, 0.0f, static_cast<float>(sceneWidth), static_cast<float>(sceneHeight)}, White, 0.0f);
				batch->End();
			}
		}

		if (blurAmount > 0.0f)
		{
			// This overwrites bloomA, which is fine only because the bloom has already been drawn
			// to the view by now.
			LoadOrthographic(*batch, rectA);
			BuildBloom(*batch, viewport, false);
			RenderTarget::SetViewport(viewport);
			LoadOrthographic(*batch, world);
			// The rectangle set for the scene no longer fits: this image starts at yA, so the
			// minimum needs a margin too.
			SetClamp(clampEffect->uvClamp, 0.5f * texelA.x, (yA + 0.5f) * texelA.y, (halfWidth - 0.5f) * texelA.x,
				(yA + halfHeight - 0.5f) * texelA.y);
			const auto alpha = static_cast<std::uint8_t>(std::clamp(blurAmount * 255.0f, 0.0f, 255.0f));
			// The second argument is 5 only when the sharp scene was drawn beneath; at full blur
			// there is nothing beneath to combine with.
			batch->Begin(fpMatrix4::Identity(), blurAmount < 1.0f ? 5 : 0, clampEffect.get());
			batch->AddQuad(world, halfImage, halfSource, Color32{255, 255, 255, alpha}, 0.0f);
			batch->End();
		}
	}

	// Expects the projection of bloomA's whole rectangle to be loaded. With threshold the first
	// copy goes through rescaleEffect, otherwise it is a plain reduction to half size.
	void PostProcessorPrivate::BuildBloom(QuadBatch& batch, const Viewport& viewport, bool threshold)
	{
		const float halfWidth = static_cast<float>(sceneWidth) / 2.0f;
		const float halfHeight = static_cast<float>(sceneHeight) / 2.0f;
		const iVector2 sizeA = bloomA->GetSize();
		const float yB = static_cast<float>(sizeA.y) - std::floor(halfHeight);
		const fpVector2 texelA = TexelSize(*bloomA);
		const float samples = static_cast<float>(3 * blurEffect->sampleCount - 2);
		// Spreads the blur size over the samples, with 0.5 for the half-size targets. At scales of
		// 1, a blurSize of 26 and a sampleCount of 5 give 13 / 13, one texel per step.
		const float step = blurSize * FrameScale() * viewport.fillScale * 0.5f / samples;

		BindWhole(*bloomA);
		batch.Begin(fpMatrix4::Identity(), 0, threshold ? rescaleEffect.get() : nullptr);
		batch.AddQuad({0.0f, 0.0f, halfWidth, halfHeight}, sceneTarget->GetTexture(),
			{0.0f, 0.0f, static_cast<float>(sceneWidth), static_cast<float>(sceneHeight)}, White, 0.0f);
		batch.End();

		// The targets are not cleared here, so texels outside the used part may be left from
		// earlier drawing and must stay out of the blur.
		SetClamp(blurEffect->uvClamp, 0.5f * texelA.x, (yB + 0.5f) * texelA.y, (halfWidth - 0.5f) * texelA.x,
			(yB + halfHeight - 0.5f) * texelA.y);
		// One texel of margin all round, so the clamped edge is blurred too.
		const fpRect source{-1.0f, yB - 1.0f, halfWidth + 2.0f, halfHeight + 2.0f};
		// Same size as the source, so texels map one to one; the row and column at -1 fall outside
		// the target and are clipped.
		const fpRect destination{-1.0f, -1.0f, halfWidth + 2.0f, halfHeight + 2.0f};
		// The targets alternate because one cannot be read while it is drawn to. Each pass also
		// turns the image over, so the even number of passes both ends in bloomA and restores the
		// orientation that Apply expects.
		const struct
		{
			const RenderTarget* from;
			const RenderTarget* to;
			bool horizontal;
		} passes[] = {{bloomA.get(), bloomB.get(), true}, {bloomB.get(), bloomA.get(), false},
			{bloomA.get(), bloomB.get(), true}, {bloomB.get(), bloomA.get(), false}};
		for (const auto& pass : passes)
		{
			BindWhole(*pass.to);
			// The step is in texels, and a texel's share of u and v differs when the target is not
			// square, so each direction uses its own size.
			blurEffect->blurDirection[0] = pass.horizontal ? step * texelA.x : 0.0f;
			blurEffect->blurDirection[1] = pass.horizontal ? 0.0f : step * texelA.y;
			batch.Begin(fpMatrix4::Identity(), 0, blurEffect.get());
			batch.AddQuad(destination, pass.from->GetTexture(), source, White, 0.0f);
			batch.End();
		}
	}

	void PostProcessorPrivate::UpdateDebugMenu(const UpdateContext& time)
	{
		if (PostProcessSwitches::adjustBloom)
		{
			// The menu is built once when the switch goes on, not on each update, so the sliders
			// keep their state.
			if (!debugMenuOpen && rescaleEffect)
			{
				debugMenu = std::make_unique<DebugMenu>(*services);
				fpVector2 origin{};
				const std::vector<Viewport>& views = GetViewports();
				if (!views.empty())
					origin = {views.back().marginRect.x, views.back().marginRect.y};
				// The sliders are given the addresses of the live values, so the effects must stay
				// in place while the menu exists.
				const struct
				{
					const char* name;
					float maxValue;
					float* value;
				} sliders[] = {
					{"PreThreshold", 1.0f, &rescaleEffect->colorTransform[0]},
					{"Power", 16.0f, &rescaleEffect->colorTransform[1]},
					{"PostThreshold", 1.0f, &rescaleEffect->colorTransform[2]},
					{"BlurSize", 60.0f, &blurSize},
					{"SourceFactor", 1.0f, &sourceFactor},
					{"SourceOverBurn", 3.0f, &bloomEffect->colorBlend[0]},
					{"TargetConstantFactor", 2.0f, &bloomEffect->colorBlend[1]},
					{"TargetInverseSourceFactor", 2.0f, &bloomEffect->colorBlend[2]},
				};
				// Rows are 60 high and 66 apart, which leaves gaps of 6; the eighth ends 672 below
				// the origin.
				float y = origin.y + 150.0f;
				for (const auto& slider : sliders)
				{
					DebugMenu::ItemSettings settings;
					settings.rect = {origin.x + 10.0f, y, 420.0f, 60.0f};
					debugMenu->AddValueSlider(settings, slider.name, 0.0f, slider.maxValue, slider.value);
					y += 66.0f;
				}
				debugMenuOpen = true;
			}
		}
		else if (debugMenuOpen)
		{
			// Closing the menu keeps the values as the sliders left them, until SetBloomSettings
			// is next called.
			debugMenu.reset();
			debugMenuOpen = false;
		}
		if (debugMenu)
		{
			UpdateContext copy = time;
			debugMenu->Update(copy);
		}
	}
}
