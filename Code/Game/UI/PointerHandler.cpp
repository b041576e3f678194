/*
 * Keeps the level's HUD pointers, animates them, and draws each as an arrow at the view's edge or
 * as a crosshair over its target. Pointers live by renewal: ShowPointer has to be called again
 * before each Update, which clears the mark and erases those not renewed. Update advances the
 * default set while no menu is active; the AnimateSet that takes a name lets a caller advance
 * another one. DrawPointer reads the scale and bounce the animation left behind. Gaining or losing
 * the quest pointer upgrade reveals or hides the pointers whose definition requires it.
 */
#include "Game/UI/PointerHandler.h"

#include "Common/Graphics/ITextureBatch.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/MathTools.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vek
{
	namespace
	{
		const mapped_const_string_ref& QuestPointerUpgrade()
		{
			static const mapped_const_string_ref name = InternString("minimap.quest_pointer");
			return name;
		}
		const mapped_const_string_ref& DefaultSet()
		{
			static const mapped_const_string_ref name = InternString("default");
			return name;
		}
		float SmoothStep(float t) { return MathTools::Interpolate(MathTools::SmoothStep, t); }
		fpVector2 TextureSize(const Texture& texture) { return {texture.region.width, texture.region.height}; }
	}

	PointerHandler::PointerHandler(LevelState& level, MenuHandler& menus, const std::shared_ptr<Persistent>& persistent,
		Event<>& upgradesChanged)
		: level_(level), menus_(menus), persistent_(persistent)
	{
		upgradesChanged_ = upgradesChanged.Connect([this] { OnUpgradesChanged(); });
		// Run once by hand, because the event reports just later changes and an upgrade already
		// owned would be missed.
		OnUpgradesChanged();
	}

	std::shared_ptr<PointerHandler::Pointer> PointerHandler::MakePointer(const PointerDefinition& definition)
	{
		auto pointer = std::make_shared<Pointer>();
		pointer->definition = &definition;
		pointer->hideTime = definition.minimapHideTime;
		for (const auto& [name, set] : definition.pointerSets)
		{
			Pointer::SetState& state = pointer->sets[name];
			state.scale = definition.scaleStart;
			state.scaleX = state.scaleY = definition.scaleStart;
			state.hideTime = set.hideTime;
			// A set without a delay is marked at once; for a delayed one AnimateSet raises the
			// mark when the time has run out. ShowPointer consumes it.
			state.appeared = set.hideTime == 0.0f;
		}
		return pointer;
	}

	void PointerHandler::ShowPointer(const Key& key, const fpRect& area, mapped_const_string_ref definitionName,
		const std::optional<WorldMapTarget>& worldMap, int32_t mode)
	{
		const PointerDefinition& definition = DefinitionTable<PointerDefinition>::Instance().Get(definitionName);
		std::shared_ptr<Pointer>& pointer = level_.hudPointers[key];
		if (pointer && pointer->definition != &definition)
		{
			// The holder of a key wins a tie, so priority 5 does not displace 5. Returning here
			// leaves shownThisUpdate alone, so the refused call does not keep the holder alive. A
			// higher priority replaces it with a fresh pointer that starts its animation over.
			if (pointer->definition->priority >= definition.priority)
				return;
			pointer.reset();
		}
		if (!pointer)
			pointer = MakePointer(definition);

		bool appeared = false;
		// While the upgrade is lacking, the appeared marks are left unconsumed, so the sound and
		// the map pulse wait for the first call after it is gained.
		if (!questPointerUpgrade_ && definition.requireUpgrade)
			pointer->hidden = true;
		else
			for (auto& [name, state] : pointer->sets)
			{
				if (!state.appeared)
					continue;
				state.appeared = false;
				appeared = true;
				// Just the default set makes a sound; another set's appearing still pulses the map
				// entry.
				if (name == DefaultSet() && !definition.sound.empty() && (mode == 0 || !definition.onlyCurrentMap))
					level_.QueueFlatSound(definition.sound);
			}

		pointer->shownThisUpdate = true;
		pointer->position = GetPointerTarget(definitionName, area);
		pointer->mode = mode;
		if (worldMap)
		{
			pointer->worldMapLevel = worldMap->level;
			pointer->worldMapEntity = worldMap->entity;
			pointer->worldMapFallbackToLevel = worldMap->fallbackToLevel;
		}
		if (appeared)
			PulseMapEntry();
	}

	void PointerHandler::ShowPointer(mapped_const_string_ref pointer, EntityId id, const fpRect& area)
	{
		ShowPointer(Key{pointer, static_cast<int32_t>(id)}, area, pointer, std::nullopt, 0);
	}

	void PointerHandler::ShowPingPointer(EntityId entity, const fpRect& area, mapped_const_string_ref definition)
	{
		// The empty name in the key keeps a ping apart from a pointer keyed by its definition, so
		// one entity can carry both. Two pings on one entity share a key and are settled by
		// priority.
		ShowPointer(Key{mapped_const_string_ref(), static_cast<int32_t>(entity)}, area, definition, std::nullopt, 0);
	}

	fpVector2 PointerHandler::GetPointerTarget(mapped_const_string_ref definitionName, const fpRect& area)
	{
		const PointerDefinition* definition = DefinitionTable<PointerDefinition>::Instance().Find(definitionName);
		if (!definition)
			return {area.x + area.width * 0.5f, area.y + area.height * 0.5f};
		// The anchor is a share of the area and the offset is added unscaled: anchor (0.5, 0) and
		// offset (0, -8) on an area at (100, 200) sized 40 by 60 give (120, 192).
		return {definition->positionAnchor.x * area.width + area.x + definition->positionOffset.x,
			definition->positionAnchor.y * area.height + area.y + definition->positionOffset.y};
	}

	void PointerHandler::Update(float dt, double total)
	{
		const bool presenting = !level_.questList.empty();
		const bool menuScreen = menus_.activeMenu != nullptr;
		std::vector<Key> gone;
		for (auto& [key, pointer] : level_.hudPointers)
		{
			const bool shown = pointer->shownThisUpdate;
			pointer->shownThisUpdate = false;
			const PointerDefinition& definition = *pointer->definition;
			for (auto& [name, state] : pointer->sets)
			{
				const auto set = definition.pointerSets.find(name);
				if (set != definition.pointerSets.end() && set->second.hideDuringQuestPresentations)
					state.paused = presenting;
			}
			pointer->paused = presenting;
			// A menu stops the default set's animation, while the pointer's own hide time, its
			// position history and its expiry go on below.
			if (!menuScreen)
			{
				const auto state = pointer->sets.find(DefaultSet());
				if (state != pointer->sets.end())
					AnimateSet(definition, state->second, dt, total);
			}
			if (!pointer->paused && pointer->hideTime > 0.0f)
				pointer->hideTime -= dt;
			// States 0 and -1 shift the history by one step, so a moving target has differing
			// previous and last positions. Another value sets both to the current position,
			// leaving no movement across a jump. The state returns to 0, so this holds for one
			// update.
			if (pointer->positionState == 0 || pointer->positionState == -1)
			{
				pointer->previousPosition = pointer->lastPosition;
				pointer->lastPosition = pointer->position;
			}
			else
				pointer->previousPosition = pointer->lastPosition = pointer->position;
			pointer->positionState = 0;
			if (!shown)
				gone.push_back(key);
		}
		// Erased after the loop, since removing an entry inside it would invalidate the iterator
		// the loop stands on.
		for (const Key& key : gone)
			level_.hudPointers.erase(key);
		if (!gone.empty())
			PulseMapEntry();
	}

	void PointerHandler::AnimateSet(Pointer& pointer, mapped_const_string_ref set, float dt, double total)
	{
		const auto state = pointer.sets.find(set);
		if (pointer.definition && state != pointer.sets.end())
			AnimateSet(*pointer.definition, state->second, dt, total);
	}

	void PointerHandler::AnimateSet(const PointerDefinition& definition, Pointer::SetState& state, float dt, double total)
	{
		if (state.paused)
			return;
		// The delay is spent before any scaling. When it runs out, the animation begins in the
		// same update, and the mark waits for the next ShowPointer.
		if (state.hideTime > 0.0f)
		{
			state.hideTime -= dt;
			if (state.hideTime > 0.0f)
				return;
			state.appeared = true;
		}
		float shown = 0.0f;
		// A scale above 1 is the entry phase: from 3 at speed 4, a step of 0.25 gives 2. It stops
		// at exactly 1, and from then on the bounce branch takes over.
		if (state.scale > 1.0f)
		{
			state.scale = std::max(1.0f, state.scale - definition.scaleDownSpeed * dt);
			shown = state.scale;
		}
		else
		{
			// The scale swings between scaleMin and 1. Clamping at each turn keeps a long time
			// step from carrying it past the range.
			const float step = definition.scaleBounceSpeed * dt;
			if (state.bouncingDown)
			{
				state.scale -= step;
				if (state.scale <= definition.scaleMin)
				{
					state.scale = definition.scaleMin;
					state.bouncingDown = false;
				}
			}
			else
			{
				state.scale += step;
				if (state.scale >= 1.0f)
				{
					state.scale = 1.0f;
					state.bouncingDown = true;
				}
			}
			// Easing touches just the shown scale; state.scale stays linear, which the turning
			// tests need and which DrawPointer eases for itself.
			shown = SmoothStep(state.scale);
		}
		if (definition.bounceHeight > 0.0f)
		{
			// The absolute sine makes hops that touch zero: at speed 1 one hop lasts a second and
			// peaks at 0.5. It follows total time, so pointers of equal speed hop together
			// whenever they appeared.
			state.bounceOffset = std::fabs(std::sin(definition.bounceSpeed * static_cast<float>(total) * std::numbers::pi_v<float>)) *
				definition.bounceHeight;
			// The offset's share of the height drives the size: with bounceScale 0.2 the pointer
			// is 1.2 times as large at the peak and unchanged at the bottom. The guard above keeps
			// the divisor from being zero.
			shown *= definition.bounceScale * state.bounceOffset / definition.bounceHeight + 1.0f;
		}
		state.scaleX = state.scaleY = shown;
	}

	void PointerHandler::OnUpgradesChanged()
	{
		const bool owns = persistent_ && persistent_->upgrades.HasUpgrade(QuestPointerUpgrade());
		// Acts on a change of ownership alone, so a repeated event does not restart the entry
		// animation of pointers already visible.
		if (questPointerUpgrade_ && !owns)
		{
			for (auto& [key, pointer] : level_.hudPointers)
				if (pointer->definition->requireUpgrade)
					pointer->hidden = true;
			questPointerUpgrade_ = false;
		}
		else if (!questPointerUpgrade_ && owns)
		{
			for (auto& [key, pointer] : level_.hudPointers)
				if (pointer->definition->requireUpgrade && pointer->hidden)
				{
					pointer->hidden = false;
					for (auto& [name, state] : pointer->sets)
						state.scale = pointer->definition->scaleStart;
				}
			questPointerUpgrade_ = true;
		}
	}

	void PointerHandler::PulseMapEntry()
	{
		if (menus_.gameMenus)
			menus_.gameMenus->PulseMapEntry();
	}

	void PointerHandler::DrawPointer(Pointer& pointer, mapped_const_string_ref setName, const TextureSheet& sheet,
		ITextureBatch& batch, const fpRect& view)
	{
		if (pointer.hidden || !pointer.definition)
			return;
		const PointerDefinition& definition = *pointer.definition;
		const auto set = definition.pointerSets.find(setName);
		const auto found = pointer.sets.find(setName);
		if (set == definition.pointerSets.end() || found == pointer.sets.end() || found->second.hideTime > 0.0f)
			return;
		const PointerDefinition::PointerSet& look = set->second;
		const Pointer::SetState& st = found->second;

		// A pointer holds the textures of one set at a time, so drawing it with another set looks
		// them up again. An empty name or an absent sheet gives an empty texture, which the
		// drawing below skips.
		if (pointer.loadedSet != setName)
		{
			pointer.arrow = look.arrow.empty() || !sheet ? Texture() : sheet(const_string_range(look.arrow.c_str()));
			pointer.icon = look.arrowIcon.empty() || !sheet ? Texture() : sheet(const_string_range(look.arrowIcon.c_str()));
			pointer.crosshair = look.crosshair.empty() || !sheet ? Texture() : sheet(const_string_range(look.crosshair.c_str()));
			pointer.loadedSet = setName;
		}

		// The added half rounds to the nearest step, so 0.5 becomes 128, and the clamp keeps the
		// result within a byte.
		const uint8_t alpha = static_cast<uint8_t>(std::clamp(pointer.alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
		const Color32 colour{alpha, alpha, alpha, alpha};
		const Color32 black{0, 0, 0, 255};
		const fpVector2 scale{st.scaleX, st.scaleY};
		const float grow = definition.viewportInflation;
		const float left = view.x - grow;
		const float top = view.y - grow;
		const float right = view.x + view.width + grow;
		const float bottom = view.y + view.height + grow;
		const fpVector2 c{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
		const fpVector2 p = pointer.position;
		const float minScale = definition.scaleMin;

		const bool inside = p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
		if (!inside)
		{
			const fpVector2 d{p.x - c.x, p.y - c.y};
			const float length = std::sqrt(d.x * d.x + d.y * d.y);
			const fpVector2 dir{d.x / length, d.y / length};
			// The share of C to P that stays inside the grown view.
			float t = 1.0f;
			// Each axis gives the share at which the ray meets an edge, and the smaller one wins.
			// From centre (100, 50) to (500, 150), with right 200 and bottom 100, x gives 0.25 and
			// y 0.5, so the edge point is (200, 75). A zero component is left out, as it would
			// divide by zero.
			if (d.x > 0.0f)
				t = std::min(t, (right - c.x) / d.x);
			else if (d.x < 0.0f)
				t = std::min(t, (left - c.x) / d.x);
			if (d.y > 0.0f)
				t = std::min(t, (bottom - c.y) / d.y);
			else if (d.y < 0.0f)
				t = std::min(t, (top - c.y) / d.y);
			const fpVector2 e{c.x + d.x * t, c.y + d.y * t};
			fpVector2 a;
			if (st.scale <= 1.0f)
			{
				const float span = 1.0f - minScale;
				// The arrow rests on the edge point at scaleMin and is pulled inwards as the scale
				// grows. A scaleMin of 1 leaves no span to divide by, so the pulse is then
				// constant.
				const float pulse = span != 0.0f ? SmoothStep((st.scale - minScale) / span) : 1.0f;
				a = {e.x - look.arrowBounceAmount * pulse * dir.x, e.y - look.arrowBounceAmount * pulse * dir.y};
			}
			else
			{
				// During the entry the arrow starts nearer the centre and slides out towards the
				// edge as the scale falls to 1.
				const float back = 1.0f - SmoothStep(1.0f / st.scale);
				a = {e.x - back * (e.x - c.x), e.y - back * (e.y - c.y)};
			}
			if (!pointer.arrow.IsEmpty())
			{
				const fpVector2 size = TextureSize(pointer.arrow);
				batch.DrawTexture(pointer.arrow, a, colour, black, std::atan2(dir.y, dir.x),
					{look.arrowOrigin.x * size.x, look.arrowOrigin.y * size.y}, scale, 0, 0.0f);
			}
			if (!pointer.icon.IsEmpty())
			{
				// The icon trails the arrow on the centre's side and is drawn upright. In the
				// entry phase the scale counts twice: without a hop, offset 10 at scale 2 gives a
				// reach of 20 and a gap of 40.
				const float reach = look.arrowIconOffset * std::max(st.scale, 1.0f);
				const fpVector2 at{a.x - reach * st.scaleX * dir.x, a.y - reach * st.scaleY * dir.y};
				const fpVector2 size = TextureSize(pointer.icon);
				batch.DrawTexture(pointer.icon, at, colour, black, 0.0f, {size.x * 0.5f, size.y * 0.5f}, scale, 0, 0.0f);
			}
			return;
		}

		fpVector2 k;
		if (st.scale <= 1.0f)
		{
			const float span = 1.0f - minScale;
			const float share = span != 0.0f ? std::clamp((st.scale - minScale) / span, 0.0f, 1.0f) : 1.0f;
			// Subtracting lifts the crosshair above its target, by the eased scale height plus the
			// current hop; a multiplier of 0 pins it to the target.
			k = {p.x, p.y - (definition.scaleHeight * SmoothStep(share) + st.bounceOffset) * look.crosshairBounceMultiplier};
		}
		else
		{
			// The entry mirrors the arrow's: the crosshair travels from nearer the view's centre
			// to the target while it shrinks.
			const float share = SmoothStep(1.0f / st.scale);
			k = {c.x + (p.x - c.x) * share, c.y + (p.y - c.y) * share};
		}
		if (!pointer.crosshair.IsEmpty())
		{
			const fpVector2 size = TextureSize(pointer.crosshair);
			batch.DrawTexture(pointer.crosshair, {k.x + look.crosshairOffset.x, k.y + look.crosshairOffset.y}, colour,
				black, 0.0f, {look.crosshairOrigin.x * size.x, look.crosshairOrigin.y * size.y}, scale, 0, 0.0f);
		}
	}
}
