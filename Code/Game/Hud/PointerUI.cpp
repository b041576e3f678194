/*
 * Keeps a pop-in and fade state for each advertisement and a fade for each pointer, and draws both
 * in world space. Update advances these states in seconds against the current camera view. Draw
 * blends the previous and current view, and the previous and current shown time, by the frame's
 * interpolation. Advertisement states live in states_ by entity id, while a pointer's timer and
 * alpha live in the level's pointer itself. Draw ends the batch it is given and leaves an identity
 * one open for whatever the HUD draws next.
 */
#include "Game/Hud/PointerUI.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Hud/HudGeometry.h"
#include "Game/UI/PointerHandler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{


		// Fading out at 10 a second while covered, in at 5 once free.
		float Fade(float alpha, float coverTimer, float dt)
		{
			// With dt 0.05 a covered alpha of 1 falls to 0.5 in one step, and once free it gains
			// 0.25 a step. The clamp keeps it from running past 0 or 1.
			return std::clamp(alpha + dt * (coverTimer > 0.0f ? -10.0f : 5.0f), 0.0f, 1.0f);
		}

		// Covering sets the timer back to 0.2 seconds and only uncovered time runs it down, so
		// fading in starts 0.2 seconds after the player has left. A player moving along the
		// picture's edge therefore doesn't make it flicker.
		float Cover(bool covered, float timer, float dt) { return covered ? 0.2f : std::max(timer - dt, 0.0f); }

		const Constants::InteractableAdvertisementPopIn& PopIn()
		{
			static const Constants::InteractableAdvertisementPopIn defaults;
			return Constants::Current ? Constants::Current->interactableAdvertisementPopIn : defaults;
		}

		bool DrawnHere(const LevelState::Pointer& pointer)
		{
			// A pointer is left out only when its mode is not 0 and its definition asks for the
			// current map only. One without a definition is drawn.
			return pointer.mode == 0 || !pointer.definition || !pointer.definition->onlyCurrentMap;
		}
	}

	PointerUI::PointerUI(MenuComponents& components, GameWorld& world) : components_(components), world_(world)
	{
		if (TextureHandler* textures = components.GetTextureHandler())
			if (Constants::Current && !Constants::Current->conversationAdvertisementTexture.empty())
				texture_ = textures->LoadTexture(Constants::Current->conversationAdvertisementTexture.c_str());
		if (SettingsHandler* settings = SettingsHandler::Instance())
			safeAreaScale = settings->GetFloat("Screen.SafeAreaScale");
	}

	PointerUI::~PointerUI() = default;

	const PointerUI::Advertisement* PointerUI::FindAdvertisement(int32_t id) const
	{
		const auto found = states_.find(id);
		return found == states_.end() ? nullptr : &found->second;
	}

	fpRect PointerUI::PlayerBox() const
	{
		LevelState& level = world_.levelState;
		Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
		if (!player)
			return {};
		const fpRect body = Hud::EntityBox(*player);
		// The body grown by 10 at the left, right and bottom and by 30 at the top: a body at (200,
		// 300) of 60 by 100 gives (190, 270) of 80 by 140.
		return {body.x - 10.0f, body.y - 30.0f, std::max(body.width + 20.0f, 0.0f), std::max(body.height + 40.0f, 0.0f)};
	}

	void PointerUI::Update(float dt)
	{
		totalTime_ += dt;
		LevelState& level = world_.levelState;
		const auto& popIn = PopIn();
		const float a = popIn.areaScale;
		const LevelState::CameraView& camera = level.cameraViews.currentView;
		const fpRect v{camera.origin.x, camera.origin.y, camera.size.x, camera.size.y};
		// The middle part of the view, areaScale of it in each direction: for a view 1000 wide and
		// a scale of 0.8 it starts 100 in and is 800 wide.
		const fpRect inner{v.x + v.width * (1.0f - a) / 2.0f, v.y + v.height * (1.0f - a) / 2.0f, v.width * a,
			v.height * a};
		const fpRect player = PlayerBox();
		const float tw = texture_.region.width;
		const float th = texture_.region.height;

		bool poppedIn = false;
		for (auto& [id, interactable] : level.entitySystem.GetTable<InteractableComponent>().GetComponents())
		{
			if (level.entitySystem.IsQueuedForRemoval(id) || !interactable.owner)
				continue;
			if (!interactable.hasConversation)
			{
				// Dropping the state instead of running it down means the next conversation starts
				// from a shown time of 0, with the full pop and its sound.
				states_.erase(int32_t(id));
				continue;
			}
			const fpRect body = Hud::EntityBox(*interactable.owner);
			const fpVector2 c = body.Center();
			// Tiles are 120 units wide. The floor matters for negative positions: -30 belongs to
			// tile -1, where a plain cast would give 0.
			const uint8_t flags = level.tileFlags.Get(int32_t(std::floor(c.x / 120.0f)),
				int32_t(std::floor(c.y / 120.0f)), 0);
			if (flags & 0x0C)
			{
				states_.erase(int32_t(id));
				continue;
			}
			Advertisement& state = states_[int32_t(id)];
			state.previousShownTime = state.shownTime;
			// A hidden picture has to enter the inner area to start, but a started one stays until
			// it leaves the whole view. This keeps it from popping in and out at one border.
			const fpRect& r = state.shownTime > 0.0f ? v : inner;
			const bool inView = c.x >= r.x && c.x < r.x + r.width && body.y >= r.y && body.y < r.y + r.height;
			if (inView)
			{
				if (state.shownTime == 0.0f)
					poppedIn = true;
				state.shownTime = std::min(state.shownTime + dt, popIn.time);
			}
			else
				state.shownTime = std::max(state.shownTime - dt, 0.0f);
			const fpRect picture{c.x - tw / 2.0f, body.y - th, tw, th};
			state.coverTimer = Cover(Hud::Overlaps(picture, player), state.coverTimer, dt);
			state.alpha = Fade(state.alpha, state.coverTimer, dt);
		}
		// Played once an update, however many pictures started in it.
		if (poppedIn && !popIn.audio.empty() && components_.soundPlayer)
			components_.soundPlayer->Play(popIn.audio.c_str(), 0, fpVector3{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0);

		for (auto& [key, pointer] : level.hudPointers)
		{
			if (!pointer || !DrawnHere(*pointer))
				continue;
			const fpVector2 anchor = pointer->definition ? pointer->definition->positionAnchor : fpVector2{0.5f, 0.5f};
			// The 80 by 120 box a pointer is taken to cover. An anchor of (0.5, 0.5) centres it on
			// the position, and (1, 1) makes the position its top left corner.
			const fpRect q{pointer->position.x - (1.0f - anchor.x) * 80.0f,
				pointer->position.y - (1.0f - anchor.y) * 120.0f, 80.0f, 120.0f};
			pointer->coverTimer = Cover(Hud::Overlaps(q, player), pointer->coverTimer, dt);
			pointer->alpha = Fade(pointer->alpha, pointer->coverTimer, dt);
		}
	}

	void PointerUI::Draw(DrawContext& context, uint32_t layers)
	{
		if (context.viewIndex != 0 || !context.quadBatch)
			return;
		LevelState& level = world_.levelState;
		const float f = context.interpolation;
		const LevelState::CameraView& from = level.cameraViews.previousView;
		const LevelState::CameraView& to = level.cameraViews.currentView;
		fpRect w{from.origin.x + (to.origin.x - from.origin.x) * f, from.origin.y + (to.origin.y - from.origin.y) * f,
			from.size.x + (to.size.x - from.size.x) * f, from.size.y + (to.size.y - from.size.y) * f};

		const Viewport viewport = context.GetViewport();
		if (viewport.letterbox && viewport.pixelHeight > 0)
		{
			const float centre = w.x + w.width * 0.5f;
			// The width follows from the height and the viewport's shape, around the same centre:
			// a view 1000 high on 1600 by 800 pixels becomes 2000 wide.
			w.width = w.height * float(viewport.pixelWidth) / float(viewport.pixelHeight);
			w.x = centre - w.width * 0.5f;
		}
		const float s = safeAreaScale;
		// The scale is the share taken off in total, half at each side: 0.1 of a width of 1920
		// leaves 96 free left and right.
		w = {w.x + w.width * s / 2.0f, w.y + w.height * s / 2.0f, w.width - w.width * s, w.height - w.height * s};
		lastDrawView = w;
		// The canvas is divided by this size below.
		if (w.width <= 0.0f || w.height <= 0.0f)
			return;

		const bool scissor = viewport.letterbox && bool(context.scissor);
		if (scissor)
			context.scissor(viewport, viewport.fillRect);

		// World space onto the view: the batch transform maps the view rectangle
		// onto the canvas the HUD batch projects.
		GenericBatch& batch = *context.quadBatch;
		batch.End();
		const fpRect& canvas = viewport.fillRect;
		const float sx = canvas.width / w.width;
		const float sy = canvas.height / w.height;
		fpMatrix4 worldToCanvas = fpMatrix4::Identity();
		float* m = worldToCanvas.Data();
		// Scale first, then shift. With a view from x 500, 960 wide, on a canvas from 0, 1920
		// wide, sx is 2 and the shift is -1000, so world 500 lands on 0 and 1460 on 1920.
		m[0] = sx;
		m[5] = sy;
		m[12] = canvas.x - w.x * sx;
		m[13] = canvas.y - w.y * sy;
		batch.Begin(worldToCanvas, 1);

		if (layers & DrawPointers)
		{
			TextureHandler* textures = components_.GetTextureHandler();
			const PointerHandler::TextureSheet sheet = [textures](const_string_range name) {
				return textures ? textures->LoadTexture(name) : Texture();
			};
			static const mapped_const_string_ref defaultSet = InternString("default");
			for (auto& [key, pointer] : level.hudPointers)
			{
				if (!pointer || !DrawnHere(*pointer))
					continue;
				const auto set = pointer->sets.find(defaultSet);
				if (set != pointer->sets.end())
				{
					set->second.scaleX *= alpha;
					set->second.scaleY *= alpha;
				}
				PointerHandler::DrawPointer(*pointer, defaultSet, sheet, batch, w);
			}
		}

		if ((layers & DrawAdvertisements) && texture_.physical)
		{
			// A pop-in time of 0 would divide by zero below.
			const float t = PopIn().time > 0.0f ? PopIn().time : 1.0f;
			// Swings between 0.8 and 1.0 once every two seconds.
			const float pulse = std::sin(totalTime_ * std::numbers::pi_v<float>) * 0.1f + 0.9f;
			for (auto& [id, interactable] : level.entitySystem.GetTable<InteractableComponent>().GetComponents())
			{
				if (level.entitySystem.IsQueuedForRemoval(id) || !interactable.owner || !interactable.hasConversation)
					continue;
				// A map ping on the same entity wins while it shows.
				const auto ping = level.hudPointers.find(LevelState::NameIdKey{mapped_const_string_ref(), int32_t(id)});
				if (ping != level.hudPointers.end() && ping->second && !ping->second->hidden)
					continue;
				Advertisement& state = states_[int32_t(id)];
				// Runs from -1 (hidden) to 0 (fully shown). With a time of 0.5, shown times 0.2
				// and 0.3 and f 0.5 it is -0.5, and Pop gives about 1.09, the overshoot. A fresh
				// state gives -1 and Pop(-1) is 0.
				const float x = (state.previousShownTime + (state.shownTime - state.previousShownTime) * f) / t - 1.0f;
				const float scale = pulse * Pop(x);
				const fpRect body = Hud::EntityBox(*interactable.owner);
				const Color32 colour = Color4{1.0f, 1.0f, 1.0f, state.alpha}.ToPremultipliedColor32();
				// The picture's bottom middle sits on the top middle of the body, so it grows
				// upward from there and matches the rectangle Update tests against the player.
				batch.DrawTexture(texture_, {body.Center().x, body.y}, colour, colour, 0.0f,
					{texture_.region.width / 2.0f, texture_.region.height}, {scale, scale}, 0, batch.GetDepth());
			}
		}

		batch.End();
		batch.Begin(fpMatrix4::Identity(), 1);
		if (scissor)
			context.scissor(viewport, std::nullopt);
	}
}
