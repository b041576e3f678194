/*
 * Keeps two lists of timed full-screen fades, one drawn below the HUD and one above it. Requests
 * enter through Queue, which gives out the ids; Update advances both lists and drops finished
 * requests that asked for it, and the two draw methods paint them in order. Named textures arrive
 * later through a callback that looks the request up again by its id. The lists have no lock, so
 * all of this belongs on the main thread.
 */
#include "Game/UI/ScreenFadeHandler.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/Definitions/ScreenFlashDefinition.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// Without a settings handler flashing counts as allowed.
		bool FlashingDisabled()
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetFloat("Game.DisableFlashing") != 0.0f;
		}

		void Advance(std::vector<ScreenFadeRequest>& list, float dt)
		{
			for (ScreenFadeRequest& request : list)
			{
				// The step that uses up the delay does not start the fade, and its excess is not
				// carried over. With a delay of 0.1 and steps of 0.06, two updates bring the delay
				// to -0.02 and the third sets elapsed to 0.06.
				if (request.delay > 0.0f)
				{
					request.fade.elapsed = 0.0f;
					request.delay -= dt;
				}
				else
					request.fade.elapsed += dt;
			}
			// A request without autoRemove stays listed past its duration until RemoveRequest
			// takes it out.
			std::erase_if(list, [](const ScreenFadeRequest& request) {
				return request.autoRemove && request.fade.elapsed >= request.fade.duration;
			});
		}

		void DrawList(const std::vector<ScreenFadeRequest>& list, const DrawContext& context)
		{
			// Each fade opens and closes the batches itself, with the identity
			// transform, so whatever the HUD draws next starts from a clean state.
			for (const ScreenFadeRequest& request : list)
				ScreenFade::Draw(request.fade, context);
		}

		bool EraseFirst(std::vector<ScreenFadeRequest>& list, int32_t id)
		{
			const auto found =
				std::find_if(list.begin(), list.end(), [id](const ScreenFadeRequest& request) { return request.id == id; });
			if (found == list.end())
				return false;
			list.erase(found);
			return true;
		}

		// The pointer leads into the vector, so it must not be kept across a later insertion or
		// removal.
		ScreenFadeRequest* FindRequest(std::vector<ScreenFadeRequest>& list, int32_t id)
		{
			for (ScreenFadeRequest& request : list)
				if (request.id == id)
					return &request;
			return nullptr;
		}
	}

	int32_t ScreenFadeHandler::Queue(const ScreenFade& fade, bool autoRemove, float delay, bool overHud)
	{
		// Raised before use, so the first id is 1. Both lists share the counter, which lets
		// RemoveRequest and OnTextureLoaded find a request by its id alone.
		++lastRequestId;
		(overHud ? overHud_ : underHud_).push_back({lastRequestId, fade, autoRemove, delay});
		return lastRequestId;
	}

	int32_t ScreenFadeHandler::AddRequest(const ScreenFade& fade, bool autoRemove, float delay, bool overHud)
	{
		return Queue(fade, autoRemove, delay, overHud);
	}

	int32_t ScreenFadeHandler::Fade(int32_t mode, bool autoRemove, float duration, const Color4& colour, float delay)
	{
		return AddRequest(ScreenFade(colour, duration, mode, MathTools::Linear), autoRemove, delay, false);
	}

	int32_t ScreenFadeHandler::FadeToBlack(float duration)
	{
		return AddRequest(ScreenFade(Color4{0.0f, 0.0f, 0.0f, 1.0f}, duration, ScreenFade::FadeToColor, MathTools::Linear),
			false, 0.0f, true);
	}

	int32_t ScreenFadeHandler::Flash(bool overHud, float duration, const Color4& colour)
	{
		ScreenFade fade(colour, duration, ScreenFade::RiseAndFall, MathTools::Quadratic);
		fade.viewIndex = 0;
		return AddRequest(fade, true, 0.0f, overHud);
	}

	int32_t ScreenFadeHandler::AddTexturedRequest(const ScreenFade& fade, mapped_const_string_ref texture,
		bool autoRemove, float delay)
	{
		// Queued before the load starts, so that the id is already in a list when the callback
		// looks for it. Until then the fade runs without the texture.
		const int32_t id = Queue(fade, autoRemove, delay, true);
		LoadTexture(id, texture);
		return id;
	}

	int32_t ScreenFadeHandler::AddImageRequest(const ScreenFade& fade, mapped_const_string_ref image, bool autoRemove,
		float delay, bool overHud)
	{
		const int32_t id = Queue(fade, autoRemove, delay, overHud);
		if (!image.empty())
			LoadTexture(id, image);
		return id;
	}

	void ScreenFadeHandler::LoadTexture(int32_t id, mapped_const_string_ref name)
	{
		// This queue is passed along for the callback, which changes the unguarded lists. Without
		// it, or without a texture handler, the request simply keeps no texture.
		PumpedWorkQueue* queue = WorkQueues::GetMainThreadQueue();
		if (textures_ == nullptr || queue == nullptr || name.empty())
			return;
		// The handler may be gone (the level ended) before the texture arrives.
		std::weak_ptr<ScreenFadeHandler> self = weak_from_this();
		textures_->LoadTextureAsync(
			[self, id](Texture texture) {
				if (const std::shared_ptr<ScreenFadeHandler> handler = self.lock())
					handler->OnTextureLoaded(id, texture);
			},
			const_string_range(name.c_str()), *queue);
	}

	void ScreenFadeHandler::OnTextureLoaded(int32_t id, const Texture& texture)
	{
		// The id is searched again because the request may have run out or been removed during the
		// load.
		ScreenFadeRequest* request = FindRequest(underHud_, id);
		if (request == nullptr)
			request = FindRequest(overHud_, id);
		if (request != nullptr)
			request->fade.texture = texture;
	}

	void ScreenFadeHandler::PlayScreenFlash(mapped_const_string_ref flash)
	{
		const ScreenFlashDefinition* definition = DefinitionTable<ScreenFlashDefinition>::Instance().Find(flash);
		if (definition == nullptr)
		{
			VEK_LOG_WARNING("Missing ScreenFlash definition: " << flash.ToStdString());
			return;
		}
		// Both conditions are needed: a flash not marked as a hazard still plays while flashing is
		// disabled.
		if (definition->photosensitivityHazard && FlashingDisabled())
			return;
		Flash(definition->afterUI, definition->time, definition->color);
	}

	void ScreenFadeHandler::RemoveRequest(int32_t id)
	{
		// An id sits in one list at most, so the second search is needed just when the first finds
		// nothing.
		if (!EraseFirst(underHud_, id))
			EraseFirst(overHud_, id);
	}

	void ScreenFadeHandler::Update(float dt)
	{
		Advance(underHud_, dt);
		Advance(overHud_, dt);
	}

	void ScreenFadeHandler::DrawUnderHud(const DrawContext& context) const { DrawList(underHud_, context); }
	void ScreenFadeHandler::DrawOverHud(const DrawContext& context) const { DrawList(overHud_, context); }
}
