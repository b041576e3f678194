/*
 * Places the drop shadows of the step's update list by probing the physics world around each
 * entity's feet. A new component gets its texture through the slot event connected in the
 * constructor, and that texture's size feeds the placement later. Place first decides between
 * resting and airborne, which fixes ground line, scale and alpha, then trims the shadow at walls
 * and ledges on that line, and adds the display offsets last. It works on local copies and writes
 * position, scale and alpha back only for a visible shadow.
 */
#include "Game/Simulators/Presentation/DropShadowSimulator.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Simulators/Movement/MovementSimulator.h"

namespace vek
{
	namespace
	{
		const fpVector2 Down{0.0f, 1.0f};
		const fpVector2 Right{1.0f, 0.0f};
		const fpVector2 Left{-1.0f, 0.0f};
		// The wall probes start this far above the ground line, the ledge
		// probes this far below it; the feet probes reach this far down.
		constexpr float ProbeInset = 3.0f;
		constexpr float FeetProbeLength = 3.0f;
		// The feet probes stand this share of the shadow's width either side
		// of the centre.
		constexpr float FeetSpread = 0.4f;
	}

	DropShadowSimulator::DropShadowSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// The callback captures this, so the simulator has to stay at its address while the
		// connection is held.
		connections_.push_back(world.levelState.entitySystem.GetSlot<DropShadowComponent>().added.Connect(
			[this](IEntityComponent& component) { OnComponentAdded(static_cast<DropShadowComponent&>(component)); }));
	}

	void DropShadowSimulator::OnComponentAdded(DropShadowComponent& component)
	{
		if (component.definition == nullptr || component.definition->texture.empty() || world.assetHandler == nullptr)
			return;
		if (auto* textures = dynamic_cast<TextureHandler*>(world.assetHandler->GetTextureCache()))
			component.texture = textures->GetTexture(const_string_range(component.definition->texture.c_str()));
	}

	bool DropShadowSimulator::SweepPoint(const fpVector2& start, const fpVector2& direction, float maxDistance,
		uint32_t mask, const PhysicalObject* ignore, float& outDistance)
	{
		PhysicsSystem* physics = world.levelState.physicsSystem.get();
		if (physics == nullptr)
		{
			// Reported like a miss, so callers need no separate case for a level without physics.
			outDistance = maxDistance;
			return false;
		}
		return physics->SweepPoint(start, direction, maxDistance, mask, ignore, outDistance);
	}

	void DropShadowSimulator::Update()
	{
		if (!world.levelState.updateList)
			return;
		const ComponentListHandle shadows = ComponentList::Filter<DropShadowComponent>(world.levelState.updateList);
		for (const ComponentList::Entry& entry : *shadows)
			Place(entry.Get<DropShadowComponent>());
	}

	void DropShadowSimulator::Place(DropShadowComponent& c)
	{
		Entity* e = c.owner;
		const DropShadowComponentDefinition* definition = c.definition;
		if (e == nullptr || definition == nullptr)
			return;
		const DropShadowComponentDefinition& d = *definition;
		const PhysicalObject* body = nullptr;
		bool leftEdge = false;
		bool rightEdge = false;
		// Cleared before the enabled check, so a disabled shadow leaves no ledge marks from an
		// earlier update.
		c.edgeBehind = false;
		c.edgeAhead = false;
		if (!c.enabled)
		{
			c.visible = false;
			return;
		}

		const bool facingLeft =
			d.flipWithDirection && e->directionMode == int32_t(DirectionMode::Flip) && e->direction.x < 0.0f;
		const float sign = facingLeft ? -1.0f : 1.0f;
		const float tw = c.texture.region.width;
		const float th = c.texture.region.height;
		// x0 is the middle of the bounds and y0 their lower edge, as y grows downwards. The
		// horizontal offset changes sides with the facing.
		float x0 = e->position.x + e->bounds.x + e->bounds.width * 0.5f + d.offset.x * sign;
		float y0 = e->position.y + e->bounds.y + e->bounds.height;
		fpVector2 scale = d.scale;
		fpVector2 position = c.position;
		bool visible = false;
		float alpha = c.alpha;
		bool grounded = false;
		bool feetFree = false;
		float distance = 0.0f;

		bool inAir = true;
		if (const auto* physics = e->GetComponentIfPresent<PhysicsComponent>())
		{
			body = physics->physicalObject.get();
			// A player in noclip takes the airborne path even while the body rests.
			const bool cheatFlight = e->id == world.levelState.playerId && MovementSimulator::switches.noclip;
			if (physics->resting && !cheatFlight)
			{
				inAir = false;
				if (d.onLadderCheck)
				{
					const float w = tw * scale.x;
					// For a shadow 100 wide the feet are probed 40 either side of x0. If both
					// miss, nothing solid carries the entity although it rests, so the shadow is
					// projected downwards as in the air.
					if (!SweepPoint({x0 - FeetSpread * w, y0}, Down, FeetProbeLength, HardGroundMask, body, distance) &&
						!SweepPoint({x0 + FeetSpread * w, y0}, Down, FeetProbeLength, HardGroundMask, body, distance))
					{
						feetFree = true;
						inAir = true;
					}
				}
				if (!inAir)
				{
					visible = !d.onlyInAir;
					position = {x0 - tw * scale.x * 0.5f, y0 - th * scale.y * 0.5f};
					alpha = d.transparencyMinHeight;
					grounded = true;
				}
			}
		}

		if (inAir)
		{
			float h = 0.0f;
			const bool hit = SweepPoint({x0, y0}, Down, d.invisibleHeight, HardGroundMask, body, h);
			if (!hit || (d.onlyInAir && h <= 0.0f))
				visible = false;
			else
			{
				// The ground line moves down to the hit, so the wall and ledge probes below run
				// where the shadow lies, not at the entity's feet.
				y0 += h;
				visible = true;
				// No reach (a ground touched at 0) stands for the ground itself
				// rather than dividing 0 by 0.
				const float t = d.invisibleHeight > 0.0f ? h / d.invisibleHeight : 0.0f;
				const int32_t method = int32_t(d.interpolationMethod);
				// An unknown method gives 0, which leaves the size as it would be at the ground.
				const float f = method >= 0 && method < MathTools::InterpolationMethodCount
					? MathTools::Interpolate(d.interpolationMethod, t)
					: 0.0f;
				// With sizeMaxHeight 0.5 and f 0.5 the factor is -0.5 * 0.5 + 1 = 0.75.
				const float s = (d.sizeMaxHeight - 1.0f) * f + 1.0f;
				position = {x0 - tw * scale.x * s * 0.5f, y0 - th * scale.y * s * 0.5f};
				scale = scale * s;
				alpha = d.transparencyMaxHeight >= 1.0f
					? 1.0f
					: d.transparencyMinHeight + (d.transparencyMaxHeight - d.transparencyMinHeight) * f;
			}
		}

		if (visible && d.edgeAndWallCheck)
		{
			const float W = tw * scale.x;
			const float half = W * 0.5f;
			const float M = d.sideCollisionMultiplier;
			// A multiplier of 0 or less would make the wall probes endless.
			const bool wallProbes = M > 0.0f;
			const float L = facingLeft ? d.edgeAnimationMultiplierFront : d.edgeAnimationMultiplierBack;
			const float R = facingLeft ? d.edgeAnimationMultiplierBack : d.edgeAnimationMultiplierFront;
			bool leftNarrowed = false;
			float g = 0.0f;

			bool narrowLeft = false;
			float newX = 0.0f;
			if (wallProbes && SweepPoint({x0, y0 - ProbeInset}, Left, half / M, HardGroundMask, body, g) && g > 0.0f)
			{
				// With W 100 and M 1 the probe reaches 50; a wall at 30 leaves (0.3 + 0.5) = 0.8
				// of the scale. A distance of 0 counts as no wall and falls through to the ledge
				// probe.
				newX = (g / W + 0.5f) * M * scale.x;
				narrowLeft = true;
			}
			else if (SweepPoint({x0 - half, y0 + ProbeInset}, Right, W, HardGroundMask, body, g) && g > 0.0f)
			{
				// The probe runs inwards just below the ground line, so g is the width hanging
				// over the ledge. With W 100 and g 30 the scale drops to 0.7, and a ledge is
				// marked if 30 exceeds W * L.
				leftEdge = grounded && g > W * L;
				newX = (1.0f - g / W) * scale.x;
				narrowLeft = true;
			}
			if (narrowLeft)
			{
				// The right border stays where it was.
				scale.x = newX;
				position.x = (x0 + half) - tw * scale.x;
				// The right side is probed from the centre of the narrowed shadow.
				x0 = position.x + tw * scale.x * 0.5f;
				leftNarrowed = true;
			}

			if (wallProbes && SweepPoint({x0, y0 - ProbeInset}, Right, half / M, HardGroundMask, body, g) && g > 0.0f)
				scale.x = (g / W + 0.5f) * M * scale.x;
			else if (SweepPoint({x0 + half, y0 + ProbeInset}, Left, W, HardGroundMask, body, g) && g > 0.0f)
			{
				rightEdge = grounded && g > W * R;
				// position.x is the left border, so changing the scale alone cuts the right side.
				scale.x = (1.0f - g / W) * scale.x;
			}
			else if (!leftNarrowed && feetFree && d.enableEdgeAnimation)
			{
				// Standing on a ladder: the ground the ledge is measured
				// against may be the ladder itself.
				if (SweepPoint({x0 + half, y0 + ProbeInset}, Left, W, HardGroundOrLadderMask, body, g) && g > 0.0f)
					rightEdge = g > W * R;
				else if (SweepPoint({x0 - half, y0 + ProbeInset}, Right, W, HardGroundOrLadderMask, body, g) &&
					g > 0.0f)
					leftEdge = g > W * L;
			}
		}

		c.visible = visible;
		c.edgeBehind = facingLeft ? rightEdge : leftEdge;
		c.edgeAhead = facingLeft ? leftEdge : rightEdge;
		// A hidden shadow keeps where it was last drawn: there is nothing new
		// to place, and moving it by the offsets on every update would only
		// carry it away.
		if (!visible)
			return;
		if (const auto* effect = e->GetComponentIfPresent<VisualEffectComponent>())
			position = position + effect->displacement;
		// Added after the probes, so the display offsets do not shift where the ground is looked
		// for.
		position.y += d.offset.y;
		if (facingLeft)
		{
			// Mirrored about its own area.
			position.x += tw * scale.x;
			// The sign changes after the width was added to position.x; the other way round the
			// shift would go left.
			scale.x = -scale.x;
		}
		c.position = position;
		c.scale = scale;
		c.alpha = alpha;
	}
}
