#pragma once

// The component types whose snapshot data the component_data fuzz target
// reads, in the order its first byte picks them (the byte modulo the count;
// the quotient modulo 3 is the save kind); the seed writer writes each
// type's data behind the same byte.

#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/DeathCharacterComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/RoamingComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Entities/TileDecalComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <tuple>

namespace vek::fuzz
{
	using ComponentDataTypes = std::tuple<ActorComponent, DeathCharacterComponent, PodiumComponent, PickupComponent,
		PlayerMovementComponent, PlayerComponent, EditorComponent, EditorShapeComponent, CombineComponent, DropComponent,
		HealthComponent, AttackComponent, DoorComponent, BossSentinelComponent, BossPriestComponent, BossColossusComponent,
		VisualEffectComponent,
		// Crushers, ghosts, possession, roaming, spawners, fuses and turrets.
		CrusherComponent, GhostComponent, PossessComponent, RoamingComponent, SpawnerComponent, FuseComponent,
		TurretComponent,
		// Behaviours.
		BehaviorComponent,
		// Presentation, projectiles and tile damage.
		RigidCharacterComponent, AnimationComponent, TextureComponent, TileDecalComponent, TileDamageComponent,
		ProjectileComponent,
		// Sound, screen effects, lights and force fields.
		AudioComponent, ScreenParticleEffectComponent, LightComponent, ForceGeneratorComponent,
		// Belts, ropes, map markers, gates and teleports.
		ConveyorComponent, RopeComponent, MinimapComponent, GateComponent, TeleportComponent,
		// Interactables, blockers and embedded items.
		InteractableComponent, BlockerComponent, EmbeddedComponent,
		// Floating texts and spreading entities.
		TextComponent, SpreadComponent>;
	inline constexpr std::size_t ComponentDataTypeCount = std::tuple_size_v<ComponentDataTypes>;
}
