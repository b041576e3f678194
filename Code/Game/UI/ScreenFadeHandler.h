#pragma once

#include "Common/Graphics/ScreenFade.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// Queues the HUD's full-screen fades and plays its named flashes. The HUD
	// creates and owns one. Its calls are virtual and show nothing until the
	// HUD is written, so that tests can put a recording stand-in in its place.
	class ScreenFadeHandler
	{
	public:
		ScreenFadeHandler() = default;
		virtual ~ScreenFadeHandler() = default;
		ScreenFadeHandler(const ScreenFadeHandler&) = delete;
		ScreenFadeHandler& operator=(const ScreenFadeHandler&) = delete;

		// Plays the fade after the delay (seconds); autoRemove drops it when
		// it has run, overHud draws it above the HUD.
		virtual void AddRequest(const ScreenFade& /*fade*/, bool /*autoRemove*/, float /*delay*/, bool /*overHud*/) {}
		// The fade over the HUD with the named texture centred on it, shown
		// once the texture has loaded; the id for RemoveRequest.
		virtual int32_t AddTexturedRequest(const ScreenFade& /*fade*/, mapped_const_string_ref /*texture*/,
			bool /*autoRemove*/, float /*delay*/)
		{
			return 0;
		}
		// Plays the flash of that name.
		virtual void PlayScreenFlash(mapped_const_string_ref /*flash*/) {}

		// Queues the fade as AddRequest does, showing the texture of that name
		// (none when empty), and gives its id, counted from 1, by which a held
		// fade is removed again.
		virtual int32_t AddImageRequest(const ScreenFade& /*fade*/, mapped_const_string_ref /*image*/,
			bool /*autoRemove*/, float /*delay*/, bool /*overHud*/)
		{
			return ++lastRequestId;
		}
		// Takes the request off the queue or the screen; an unknown id is
		// ignored.
		virtual void RemoveRequest(int32_t /*id*/) {}

		int32_t lastRequestId = 0;
	};
}
