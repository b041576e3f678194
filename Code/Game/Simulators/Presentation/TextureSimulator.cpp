/*
 * Loads the picture of each texture component when it is added and rebuilds the transforms of
 * those in the update list every frame. UpdateTransform takes the interpolated position and
 * direction, turns the direction into a mirror or an angle by the entity's direction mode, and
 * then adds offset, depth and shear to the matrix from MakeTransform2D.
 */
#include "Game/Simulators/Presentation/TextureSimulator.h"

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Simulators/Presentation/TextureRef.h"

#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float TwoPi = 6.2831855f;

		// atan2 of the direction, in [0, 2π).
		float FullAngle(const fpVector2& direction)
		{
			// atan2 gives angles from -π to π, so the negative half is moved up by a full turn:
			// direction (0, -1) becomes 3π/2, about 4.71.
			float angle = std::atan2(direction.y, direction.x);
			if (angle < 0.0f)
				angle += TwoPi;
			return angle;
		}
	}

	TextureSimulator::TextureSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<TextureComponent>().added.Connect(
			[this](IEntityComponent& component) { OnTextureComponentAdded(static_cast<TextureComponent&>(component)); }));
	}

	void TextureSimulator::OnTextureComponentAdded(TextureComponent& component)
	{
		TextureRef::Load(component, component.textureName);
	}

	// Scales first, then rotates, then moves; points are row vectors, so the translation sits in
	// the fourth row. A scale of (2, 3) at a quarter turn gives the rows (0, 2) and (-3, 0).
	fpMatrix4 TextureSimulator::MakeTransform2D(const fpVector2& scale, const fpVector2& translation, float angle)
	{
		float c = 1.0f;
		float s = 0.0f;
		if (angle != 0.0f)
		{
			c = std::cos(angle);
			s = std::sin(angle);
		}
		fpMatrix4 m = fpMatrix4::Identity();
		m.m[0][0] = c * scale.x;
		m.m[0][1] = s * scale.x;
		m.m[1][0] = -s * scale.y;
		m.m[1][1] = c * scale.y;
		m.m[3][0] = translation.x;
		m.m[3][1] = translation.y;
		return m;
	}

	void TextureSimulator::UpdateTransform(TextureComponent& c, float interpolation)
	{
		// A component without a picture or one of its partners keeps its last transform.
		if (c.texture.IsEmpty() || c.interpolatedEntity == nullptr || c.definition == nullptr || c.owner == nullptr)
			return;
		const InterpolatedEntityFrame frame = c.interpolatedEntity->Interpolate(interpolation);
		const fpVector2& direction = frame.direction;

		float flip = 1.0f;
		float angle = 0.0f;
		switch (DirectionMode(c.owner->directionMode))
		{
		case DirectionMode::Flip:
			// Mirrors by a negative x scale, so direction (-1, 0) flips the picture without
			// turning it.
			if (direction.x < 0.0f)
				flip = -1.0f;
			// Facing up or down the picture turns as well as mirrors.
			if (direction.y != 0.0f)
				angle = FullAngle(direction);
			break;
		case DirectionMode::Rotate:
			if (direction.x != 0.0f || direction.y != 0.0f)
				angle = FullAngle(direction);
			break;
		default:
			break;
		}

		const TextureComponentDefinition& d = *c.definition;
		const fpVector2 scale{d.scale.x * flip, d.scale.y};
		const fpVector2 translation{frame.position.x + c.renderOffset.x, frame.position.y + c.renderOffset.y};
		fpMatrix4 m = MakeTransform2D(scale, translation, angle);
		m.m[3][2] = d.depth;
		if (c.skew.x != 0.0f || c.skew.y != 0.0f)
		{
			// Both columns mixed from the unsheared ones.
			const float c0[2] = {m.m[0][0], m.m[0][1]};
			const float c1[2] = {m.m[1][0], m.m[1][1]};
			m.m[0][0] = c0[0] + c.skew.y * c1[0];
			m.m[0][1] = c0[1] + c.skew.y * c1[1];
			// With no rotation, a scale of 1 and a skew.x of 0.5, a point at y 10 shifts by 5 in
			// x.
			m.m[1][0] = c1[0] + c.skew.x * c0[0];
			m.m[1][1] = c1[1] + c.skew.x * c0[1];
		}
		c.transform = m;
	}

	void TextureSimulator::UpdateFrame(float interpolation)
	{
		// Only components in the update list get a new transform; without a list, none do.
		if (!world.levelState.updateList)
			return;
		const ComponentListHandle textures = ComponentList::Filter<TextureComponent>(world.levelState.updateList);
		for (const ComponentList::Entry& entry : *textures)
			UpdateTransform(entry.Get<TextureComponent>(), interpolation);
	}
}
