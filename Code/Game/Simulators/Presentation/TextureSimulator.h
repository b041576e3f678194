#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	class TextureComponent;

	// Loads the entities' single pictures as their components arrive and, on
	// every drawn frame, places each picture of the entities updated this
	// step: the interpolated position and facing, the definition's scale and
	// depth, the component's offset and shear. Main thread only.
	class TextureSimulator
	{
	public:
		// Hears every new texture component.
		TextureSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~TextureSimulator() = default;
		TextureSimulator(const TextureSimulator&) = delete;
		TextureSimulator& operator=(const TextureSimulator&) = delete;

		// The transforms at the fraction of the fixed step drawn now.
		virtual void UpdateFrame(float interpolation);
		void OnTextureComponentAdded(TextureComponent& component);
		// One picture's transform; a component without a texture keeps its own.
		static void UpdateTransform(TextureComponent& component, float interpolation);

		// Scale, then the turn by angle radians, then the translation, in the
		// row-vector layout of the program's matrices; the angle 0 computes
		// no sine or cosine.
		static fpMatrix4 MakeTransform2D(const fpVector2& scale, const fpVector2& translation, float angle);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<EventConnection> connections_;
	};
}
