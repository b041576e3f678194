/*
 * Keeps the switch for high-quality lighting and the render target that goes with it. A settings
 * change only sets the switch in the game hooks; the buffer is swapped later, when GetLightBuffer
 * finds it was made for the other quality, so the listener needs no OpenGL context. Buffer and
 * listener share one function-local state until ReleaseLightQuality drops both.
 */
#include "Game/LightQuality.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Variant.h"
#include "Game/GameHooks.h"
#include "OpenGL/Graphics/RenderTarget.h"

#include <memory>

namespace vek
{
	namespace
	{
		constexpr const char* HiQualityLightSetting = "Visualizer.HiQualityLight";
		constexpr std::int32_t LightBufferWidth = 1024;
		constexpr std::int32_t LightBufferHeight = 512;

		struct LightBufferState
		{
			std::unique_ptr<RenderTarget> buffer;
			// The switch when buffer was made.
			bool bufferQuality = false;
			EventConnection listener;
		};

		LightBufferState& State()
		{
			static LightBufferState state;
			return state;
		}
	}

	void UpdateLightQuality()
	{
		GameHookState& hooks = GetGameHookState();
		const SettingsHandler* settings = SettingsHandler::Instance();
		// NaN compares unequal to 0, so it counts as on.
		hooks.hiQualityLight = hooks.openGL30 && settings && settings->GetFloat(HiQualityLightSetting) != 0.0f;
	}

	void InitLightQuality()
	{
		// The listener only covers later changes, so the present value is taken here first.
		UpdateLightQuality();
		if (SettingsHandler* settings = SettingsHandler::Instance())
			State().listener =
				settings->GetChangeEvent(HiQualityLightSetting).Connect([](const Variant&) { UpdateLightQuality(); });
	}

	RenderTarget& GetLightBuffer()
	{
		LightBufferState& state = State();
		const bool quality = GetGameHookState().hiQualityLight;
		if (state.buffer && state.bufferQuality == quality)
			return *state.buffer;
		// Released before the new one is made, so the two never exist together. A reference from
		// an earlier call dangles from here on.
		state.buffer.reset();
		const TextureFormat format = quality ? TextureFormat::RGBA16F : TextureFormat::RGBA8;
		state.buffer = RenderTarget::Create(TextureSampling{}, format, 0, LightBufferWidth, LightBufferHeight);
		state.bufferQuality = quality;
		return *state.buffer;
	}

	bool HasLightBuffer()
	{
		return State().buffer != nullptr;
	}

	void ReleaseLightQuality()
	{
		LightBufferState& state = State();
		state.listener.reset();
		state.buffer.reset();
	}
}
