/*
 * Makes skeletal characters for components as they arrive and poses them once per drawn frame. The
 * constructor subscribes OnComponentAdded, which leads to SetupCharacter. UpdateFrame advances the
 * clock, skips characters whose last known bounds lie outside the view and hands the others to
 * UpdateCharacter. That sets place, facing, pose, effects and blink, and last the bounds that the
 * next frame's view test reads. The clock and each component's lastUpdateTime together tell how
 * much time a skipped character has to make up.
 */
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Medializers/RigidCharacterHandler.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <cmath>
#include <string_view>

namespace vek
{
	namespace
	{
		// How far outside the camera's rectangle characters are still posed,
		// so that limbs reaching into the view are never caught mid-catch-up.
		constexpr float ViewMargin = 60.0f;
		// A blink hides the parts from the timer's crossing of 0 until it
		// passes this.
		constexpr float BlinkLength = -0.1f;
		constexpr float TwoPi = 6.2831855f;

		// The comparisons are strict: rectangles that only share an edge do not overlap, while a
		// box of zero size strictly inside the view does.
		bool Overlaps(const fpRect& view, float x, float y, float width, float height)
		{
			return view.x + view.width > x && view.y + view.height > y && view.x < x + width && view.y < y + height;
		}

		Random& Generator()
		{
			// Tests and tools may run without the program's generator.
			static Random fallback;
			Random* global = GetGlobalRandom();
			return global ? *global : fallback;
		}
	}

	RigidCharacterSimulator::RigidCharacterSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		if (world.assetHandler)
			handler_ = std::make_unique<RigidCharacterHandler>(*world.assetHandler);
		// Subscribing comes after handler_ is set, because OnComponentAdded ignores components
		// while it is null.
		connections_.push_back(world.levelState.entitySystem.GetSlot<RigidCharacterComponent>().added.Connect(
			CastedEntityEvent<RigidCharacterComponent>::Call(*this, &RigidCharacterSimulator::OnComponentAdded)));
	}

	// Defined here, where RigidCharacterHandler is a complete type, as the unique_ptr needs to
	// delete it.
	RigidCharacterSimulator::~RigidCharacterSimulator() = default;

	float RigidCharacterSimulator::NextBlinkInterval()
	{
		// In double: a float would round the top of the range to exactly 1.
		const double u = double(Generator().Next()) * (1.0 / 4294967296.0);
		// Squaring u favours the low end: u = 0.5 gives 5.25 s, so half of evenly spread draws
		// fall between 3 and 5.25 s.
		return static_cast<float>(3.0 + 9.0 * u * u);
	}

	void RigidCharacterSimulator::OnComponentAdded(RigidCharacterComponent& component)
	{
		// Without an asset cache nothing could be made.
		if (handler_ && !component.character && component.definition && !component.definition->file.empty())
			SetupCharacter(component, *component.definition, component.definition->file);
	}

	void RigidCharacterSimulator::SetupCharacter(RigidCharacterComponent& target,
		const RigidCharacterComponentDefinition& definition, mapped_const_string_ref file)
	{
		if (!handler_)
			return;
		// A failed load returns before the target is touched, so a character it already had stays
		// in place.
		std::shared_ptr<HandledRigidCharacter> character = handler_->CreateCharacter(file);
		if (!character)
			return;
		target.character = character;
		character->scale = {definition.scale, definition.scale};
		// The entries are part indices of one character's definition, so those of an earlier
		// character must not survive.
		target.blinkParts.clear();
		if (definition.blinkEnabled)
		{
			target.blinkTimer = NextBlinkInterval();
			const std::string_view prefix(definition.blinkPartPrefix.c_str());
			for (const auto& [name, part] : character->GetDefinition()->partNames)
				if (std::string_view(name.c_str()).substr(0, prefix.size()) == prefix)
					target.blinkParts.push_back(part);
		}
		if (!definition.animation.empty() && character->animation)
		{
			CharacterAnimation::PlayParameters play;
			play.animation = definition.animation;
			play.mode = CharacterAnimation::Loop;
			play.fadeMethod = static_cast<MathTools::InterpolationMethodEnum>(4);
			character->animation->Play(play);
		}
	}

	void RigidCharacterSimulator::UpdateFrame(float frameTime, float interpolation)
	{
		// The clock runs before the early return, so that frames without an update list still
		// count as time to catch up on.
		time_ += frameTime;
		LevelState& level = world.levelState;
		if (!level.updateList)
			return;
		const fpRect& seen = level.camera.visibleWorldRect;
		// The margin is added on both sides: a view 640 wide at x = 0 becomes 760 wide at x = -60.
		const fpRect view{seen.x - ViewMargin, seen.y - ViewMargin, seen.width + 2.0f * ViewMargin,
			seen.height + 2.0f * ViewMargin};
		const ComponentListHandle components = ComponentList::Filter<RigidCharacterComponent>(level.updateList);
		for (const ComponentList::Entry& entry : *components)
		{
			RigidCharacterComponent& component = entry.Get<RigidCharacterComponent>();
			if (!component.character)
				continue;
			if (!component.needsUpdate)
			{
				// Two boxes are tested: the world box of the last pose, and the same box moved to
				// where the entity is now. The second brings back a character that walked into
				// view without being posed on the way.
				const fpRect& b = component.bounds;
				const fpRect& local = component.localBounds;
				const fpVector2 at = component.owner ? component.owner->position : fpVector2{};
				if (!Overlaps(view, b.x, b.y, b.width, b.height) &&
					!Overlaps(view, local.x + at.x, local.y + at.y, local.width, local.height))
					continue;
			}
			// Cleared before the update, so one request forces one pass.
			component.needsUpdate = false;
			// A character never posed starts from its first step, so that a
			// one-shot animation of a character spawned mid-level plays from
			// its beginning instead of being skipped by the whole time so far.
			const double elapsed = component.lastUpdateTime == 0.0 ? frameTime : time_ - component.lastUpdateTime;
			// The pose advances by elapsed, effects and blinking by frameTime only. A character
			// last posed at clock 10 and seen again at 14 gets 4 s of animation but a single frame
			// of the rest.
			UpdateCharacter(component, frameTime, elapsed, interpolation);
		}
	}

	void RigidCharacterSimulator::UpdateCharacter(
		RigidCharacterComponent& component, float dt, double elapsed, float alpha)
	{
		RigidCharacter& character = *component.character;
		const Entity* entity = component.owner;
		// Without an interpolated component the entity's own position and direction are used as
		// they are; without an owner the frame keeps its defaults.
		InterpolatedEntityFrame frame;
		if (component.interpolatedEntity)
			frame = component.interpolatedEntity->Interpolate(alpha);
		else if (entity)
			frame = {entity->position, entity->direction};
		const fpVector2& p = frame.position;
		const fpVector2& dir = frame.direction;
		static const RigidCharacterComponentDefinition defaults;
		const RigidCharacterComponentDefinition& definition = component.definition ? *component.definition : defaults;

		character.position = {p.x + component.renderOffset.x + definition.offset.x,
			p.y + component.renderOffset.y + definition.offset.y, component.depth};
		const auto mode = static_cast<DirectionMode>(entity ? entity->directionMode : 0);
		if (mode == DirectionMode::Flip)
		{
			// Straight up or down keeps the facing it had.
			if (std::fabs(dir.x) > 0.00001f)
				character.scale = {dir.x > 0.0f ? definition.scale : -definition.scale, definition.scale};
		}
		else if (mode == DirectionMode::Rotate && (dir.x != 0.0f || dir.y != 0.0f))
		{
			// atan2 gives -π to π, shifted here to 0 to 2π: the direction (0, -1) gives -π/2 and
			// ends as about 4.71. The test above lets a zero direction keep the last angle.
			float angle = std::atan2(dir.y, dir.x);
			if (angle < 0.0f)
				angle += TwoPi;
			character.angle = angle;
		}

		// In a cutscene a flagged entity holds its pose, though its place and facing above still
		// follow. A character never posed is let through once, so that it has a pose to hold. As
		// lastUpdateTime is not advanced meanwhile, the next pose also covers the time held.
		const bool frozen = component.lastUpdateTime != 0.0 && entity && entity->scriptFlag && collection.IsInCutscene();
		if (!frozen)
		{
			character.Update(static_cast<float>(elapsed));
			if (handler_)
				handler_->UpdateEffects(character, {0.0f, 0.0f}, dt, false);
			component.lastUpdateTime = time_;
		}

		if (definition.blinkEnabled && !component.blinkParts.empty())
		{
			// This runs only for characters that get past the view test, so the timer stands still
			// out of view. A long frame can jump over the blink: 0.02 less 0.2 is -0.18, already
			// past the end, and a new interval is drawn.
			component.blinkTimer -= dt;
			if (component.blinkTimer < BlinkLength)
				component.blinkTimer = NextBlinkInterval();
			else if (component.blinkTimer < 0.0f && character.animation)
			{
				// Until the next pose rebuilds the bits: this frame only.
				RigidCharacterDefinition::BitSet& bits = character.animation->GetVisibility();
				for (uint32_t part : component.blinkParts)
					if (part < bits.size())
						bits[part] = true;
			}
		}

		const ParticleEffect::Bounds box = handler_
			? handler_->ComputeBounds(character, ~0u, false)
			: ParticleEffect::Bounds{};
		// A minX of infinity means a box that holds nothing; it becomes a point at the character's
		// position, so that the view test still has a place to check.
		if (box.minX != std::numeric_limits<float>::infinity())
			component.bounds = {box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY};
		else
			component.bounds = {character.position.x, character.position.y, 0.0f, 0.0f};
		// Stored relative to the interpolated position, so that UpdateFrame can move the box along
		// with the entity: a left edge at 110 with the entity at 100 is kept as 10.
		component.localBounds = {
			component.bounds.x - p.x, component.bounds.y - p.y, component.bounds.width, component.bounds.height};
	}

	void RigidCharacterSimulator::SetPlaybackSpeed(RigidCharacterComponent& target, float speed)
	{
		if (!target.character || !target.character->animation)
			return;
		CharacterAnimation::PlayParameters parameters;
		parameters.speed = speed;
		target.character->animation->Modify(parameters, CharacterAnimation::ModifySpeed);
	}
}
