#pragma once

#include "Common/Graphics/ScreenFade.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class TextureHandler;
	struct DrawContext;

	// One queued fade: what is drawn, whether it goes once it has run, and how
	// long it waits first (its elapsed time stays 0 meanwhile).
	struct ScreenFadeRequest
	{
		int32_t id = 0;
		ScreenFade fade;
		bool autoRemove = false;
		float delay = 0.0f;
	};

	// Queues the HUD's full-screen fades and plays its named flashes, in two
	// lists: one drawn under the HUD's widgets, one over the game menus. The
	// HUD creates and owns one by shared pointer (a texture that arrives after
	// the HUD is gone finds nothing). Its calls stay virtual so that tests can
	// put a recording stand-in in its place. Main thread only.
	class ScreenFadeHandler : public std::enable_shared_from_this<ScreenFadeHandler>
	{
	public:
		// Without textures: textured requests run with their colour alone.
		ScreenFadeHandler() = default;
		explicit ScreenFadeHandler(TextureHandler* textures) : textures_(textures) {}
		virtual ~ScreenFadeHandler() = default;
		ScreenFadeHandler(const ScreenFadeHandler&) = delete;
		ScreenFadeHandler& operator=(const ScreenFadeHandler&) = delete;

		// Plays the fade after the delay (seconds); autoRemove drops it when
		// it has run, overHud draws it above the HUD. The id, counted from 1
		// across both lists and never reused, is for RemoveRequest.
		virtual int32_t AddRequest(const ScreenFade& fade, bool autoRemove, float delay, bool overHud);
		// A plain colour fade under the HUD, linear, in every view.
		int32_t Fade(int32_t mode, bool autoRemove, float duration, const Color4& colour, float delay);
		// Black over the HUD that stays until removed by its id.
		int32_t FadeToBlack(float duration);
		// Up and down, quadratic, in the primary view; removed once it has run.
		int32_t Flash(bool overHud, float duration, const Color4& colour);
		// The fade over the HUD at once, its named texture centred on it once
		// loaded; the id for RemoveRequest.
		virtual int32_t AddTexturedRequest(const ScreenFade& fade, mapped_const_string_ref texture, bool autoRemove,
			float delay);
		// Plays the flash of that name; a hazard flash is silent while the
		// player has asked for no flashing.
		virtual void PlayScreenFlash(mapped_const_string_ref flash);

		// Queues the fade as AddRequest does, showing the texture of that name
		// (none when empty) once loaded.
		virtual int32_t AddImageRequest(const ScreenFade& fade, mapped_const_string_ref image, bool autoRemove,
			float delay, bool overHud);
		// Takes the request off the queue or the screen, searching under the
		// HUD first; an unknown id is ignored.
		virtual void RemoveRequest(int32_t id);
		// Gives the request its texture; a request that has gone meanwhile is
		// left alone.
		void OnTextureLoaded(int32_t id, const Texture& texture);

		// The HUD's unscaled step, so that fades run while the game is paused.
		virtual void Update(float dt);
		// Each list in queue order: later requests cover earlier ones.
		virtual void DrawUnderHud(const DrawContext& context) const;
		virtual void DrawOverHud(const DrawContext& context) const;

		const std::vector<ScreenFadeRequest>& GetUnderHud() const { return underHud_; }
		const std::vector<ScreenFadeRequest>& GetOverHud() const { return overHud_; }

		int32_t lastRequestId = 0;

	private:
		int32_t Queue(const ScreenFade& fade, bool autoRemove, float delay, bool overHud);
		void LoadTexture(int32_t id, mapped_const_string_ref name);

		TextureHandler* textures_ = nullptr;
		std::vector<ScreenFadeRequest> underHud_;
		std::vector<ScreenFadeRequest> overHud_;
	};
}
