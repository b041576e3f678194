#pragma once

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/BehaviorComponent.h"

#include <cstdint>

namespace vek
{
	// What the game's leaf kinds share: their results, the frame they run on,
	// the components of the running entity and its geometry. Internal to the
	// node-kind library.
	namespace BehaviorGameTools
	{
		inline constexpr BehaviorResult Success = BehaviorResult::Success;
		inline constexpr BehaviorResult Failure = BehaviorResult::Failure;
		inline constexpr BehaviorResult Running = BehaviorResult::Running;
		inline constexpr float TileSize = 120.0f;

		inline BehaviorResult ResultOf(bool success) { return success ? Success : Failure; }

		inline uint8_t* Frame(BehaviorExecuteContext& context) { return TopFrame(context.state); }

		// The kind's header and zeroed fields appended to the program; the
		// pointer is good until the program's data grows again.
		inline uint8_t* NewFrame(BehaviorReadContext& context, int32_t kind)
		{
			const int32_t offset = AppendBehaviorFrame(context, kind);
			return context.program.data.data() + offset;
		}

		template<class T>
		T Field(BehaviorExecuteContext& context, int32_t offset)
		{
			return ReadFrameField<T>(Frame(context), offset);
		}

		inline uint8_t Flag(bool value) { return value ? 1 : 0; }

		// A component of the entity (the running one unless named), or null
		// without a world.
		template<class T>
		T* Find(BehaviorExecuteContext& context, EntityId id)
		{
			if (context.world == nullptr || id == 0)
				return nullptr;
			return context.world->levelState.entitySystem.GetComponent<T>(id);
		}

		template<class T>
		T* Find(BehaviorExecuteContext& context)
		{
			return Find<T>(context, context.entity);
		}

		inline fpRect Box(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}

		inline fpVector2 Centre(const Entity& entity)
		{
			const fpRect box = Box(entity);
			return {box.x + box.width * 0.5f, box.y + box.height * 0.5f};
		}

		// The id in a target slot; 0 when the slot is empty.
		inline EntityId TargetIn(const BehaviorComponent& behavior, uint8_t slot)
		{
			const auto found = behavior.registers.find(slot);
			return found == behavior.registers.end() ? 0 : found->second;
		}

		// The entity's enemy: the target in slot 0 while its entity exists.
		inline Entity* EnemyOf(BehaviorExecuteContext& context, const BehaviorComponent& behavior)
		{
			return Find<Entity>(context, TargetIn(behavior, 0));
		}

		inline Entity* EnemyOf(BehaviorExecuteContext& context)
		{
			const BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			if (behavior == nullptr)
				return nullptr;
			return EnemyOf(context, *behavior);
		}
	}
}
