/*
 * Registers the game's component types with the entity system, giving each its name and the names
 * of the component types it depends on. The names are strings, so the compiler does not tie them
 * to the classes. Every dependency named has a row of its own here, in some cases below the row
 * that names it, and no chain of dependencies leads back to its start. A new type needs its header
 * included above and a row below, and the place of that row affects the numbering.
 */
#include "Game/Entities/GameComponentTypes.h"

#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/CollectorComponent.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/CutsceneFreezeComponent.h"
#include "Game/Entities/DeathCharacterComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/FilterComponent.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LadderComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/RoamingComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Entities/SandstormComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/SecretAreaNotificationComponent.h"
#include "Game/Entities/SpawnSoundComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Entities/TileDecalComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Entities/VendorComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Entities/WispMovementComponent.h"

namespace vek
{
	// A row put in the middle shifts the indices of the rows below it by one; a row added at the
	// end leaves the existing ones alone.
	void RegisterGameComponentTypes()
	{
		// The order numbers the types; only "Entity" is moved, to index 0,
		// and the first row takes the index of its row.
		RegisterComponentType<ActorComponent>("ActorComponent", {});
		// RigidCharacterComponent has its row much further down and itself depends on
		// InterpolatedEntityComponent, so an animated entity needs both.
		RegisterComponentType<AnimationComponent>("AnimationComponent", {"RigidCharacterComponent"});
		RegisterComponentType<AttackComponent>("AttackComponent", {});
		RegisterComponentType<AudioComponent>("AudioComponent", {});
		// The third argument gives this type its own definition lookup, over BehaviorDefinition.
		// CollectorComponent is the only other row that passes one.
		RegisterComponentType<BehaviorComponent>("BehaviorComponent", {}, &FindDefinitionIn<BehaviorDefinition>);
		// PhysicsComponent is named although the row of HealthComponent names it too, so this
		// type's need for it does not hang on what HealthComponent depends on.
		RegisterComponentType<BossSentinelComponent>("BossSentinelComponent",
			{"AttackComponent", "HealthComponent", "PhysicsComponent", "VisualEffectComponent"});
		RegisterComponentType<BossPriestComponent>("BossPriestComponent",
			{"AttackComponent", "HealthComponent", "PhysicsComponent", "VisualEffectComponent", "BehaviorComponent"});
		RegisterComponentType<BossColossusComponent>("BossColossusComponent",
			{"AttackComponent", "HealthComponent", "PhysicsComponent", "VisualEffectComponent", "RigidCharacterComponent", "ActorComponent"});
		RegisterComponentType<CellComponent>("CellComponent", {});
		RegisterComponentType<CollectorComponent>("CollectorComponent", {}, &FindDefinitionIn<CollectorDefinition>);
		RegisterComponentType<CombineComponent>("CombineComponent", {});
		RegisterComponentType<ConveyorComponent>("ConveyorComponent", {"CombineComponent", "AudioComponent"});
		// AnimationComponent already leads to RigidCharacterComponent; naming both keeps the
		// crusher's needs complete if the animation row changes.
		RegisterComponentType<CrusherComponent>("CrusherComponent",
			{"PhysicsComponent", "RigidCharacterComponent", "AnimationComponent"});
		RegisterComponentType<CutsceneFreezeComponent>("CutsceneFreezeComponent", {});
		// Only the direct need is named. The chain goes on from AnimationComponent to
		// RigidCharacterComponent and from there to InterpolatedEntityComponent.
		RegisterComponentType<DeathCharacterComponent>("DeathCharacterComponent", {"AnimationComponent"});
		RegisterComponentType<DoorComponent>("DoorComponent", {});
		RegisterComponentType<DropComponent>("DropComponent", {});
		RegisterComponentType<DropShadowComponent>("DropShadowComponent", {});
		RegisterComponentType<EditorComponent>("EditorComponent", {});
		RegisterComponentType<EditorShapeComponent>("EditorShapeComponent", {});
		// EffectComponent::Bind fetches this component by pointer, and the lookup can give null
		// when the entity has none.
		RegisterComponentType<EffectComponent>("EffectComponent", {"InterpolatedEntityComponent"});
		RegisterComponentType<EmbeddedComponent>("EmbeddedComponent", {});
		// Counted from 0 this is row 22, so "Entity" gets index 0, ActorComponent gets 22 and the
		// rows between them keep 1 to 21. A row added above this one therefore changes the index
		// of ActorComponent as well.
		RegisterEntityComponentType();
		// FilterComponent::FiltersOut picks out its record by comparing the record's type with
		// this type's index.
		RegisterComponentType<FilterComponent>("FilterComponent", {});
		// FlyMovementComponent::Bind stores a pointer to the physics component, which is why the
		// type depends on it.
		RegisterComponentType<FlyMovementComponent>("FlyMovementComponent", {"PhysicsComponent"});
		// The rows are not in strict alphabetical order: this one stands before
		// ForceGeneratorComponent. Swapping the two would exchange their indices, 25 and 26.
		RegisterComponentType<FuseComponent>("FuseComponent", {"VisualEffectComponent"});
		RegisterComponentType<ForceGeneratorComponent>("ForceGeneratorComponent", {});
		RegisterComponentType<GateComponent>("GateComponent", {"PhysicsComponent", "AnimationComponent"});
		RegisterComponentType<GhostComponent>("GhostComponent", {"PhysicsComponent"});
		RegisterComponentType<HealthComponent>("HealthComponent", {"PhysicsComponent"});
		// This row and the four after it also stand outside the alphabet. Sorting them into place
		// would renumber them and many rows below.
		RegisterComponentType<SpreadComponent>("SpreadComponent", {"PhysicsComponent"});
		RegisterComponentType<TextureOverlayComponent>("TextureOverlayComponent", {});
		RegisterComponentType<TeleportComponent>("TeleportComponent",
			{"VisualEffectComponent", "PhysicsComponent"});
		// Needs InterpolatedEntityComponent too, through the row of TextureComponent; the same
		// holds for TileDamageComponent.
		RegisterComponentType<TileDecalComponent>("TileDecalComponent", {"TextureComponent"});
		RegisterComponentType<VendorComponent>("VendorComponent", {});
		RegisterComponentType<InteractableComponent>("InteractableComponent", {});
		RegisterComponentType<InterpolatedEntityComponent>("InterpolatedEntityComponent", {});
		RegisterComponentType<LadderComponent>("LadderComponent", {"CombineComponent"});
		RegisterComponentType<LightComponent>("LightComponent", {"InterpolatedEntityComponent"});
		RegisterComponentType<LiquidComponent>("LiquidComponent", {"CombineComponent"});
		RegisterComponentType<MinimapComponent>("MinimapComponent", {});
		RegisterComponentType<MovementComponent>("MovementComponent", {"PhysicsComponent"});
		RegisterComponentType<PodiumComponent>("PodiumComponent", {});
		RegisterComponentType<PossessComponent>("PossessComponent", {});
		RegisterComponentType<PushComponent>("PushComponent", {});
		// MovementComponent depends on PhysicsComponent as well, so the second name adds no
		// further component to the entity.
		RegisterComponentType<RoamingComponent>("RoamingComponent", {"MovementComponent", "PhysicsComponent"});
		RegisterComponentType<RopeComponent>("RopeComponent", {});
		RegisterComponentType<ScreenParticleEffectComponent>("ScreenParticleEffectComponent", {});
		RegisterComponentType<SecretAreaNotificationComponent>("SecretAreaNotificationComponent", {});
		RegisterComponentType<SpawnerComponent>("SpawnerComponent", {});
		// Many rows above already name this type, HealthComponent among them, so a dependency may
		// not have been registered yet when the row that names it runs.
		RegisterComponentType<PhysicsComponent>("PhysicsComponent", {});
		RegisterComponentType<PickupComponent>("PickupComponent", {"PhysicsComponent"});
		// The longest list of dependencies. InterpolatedEntityComponent is not in it but is still
		// needed, through both LightComponent and RigidCharacterComponent.
		RegisterComponentType<PlayerComponent>("PlayerComponent",
			{"MovementComponent", "PlayerMovementComponent", "AttackComponent", "HealthComponent", "LightComponent", "PhysicsComponent", "RigidCharacterComponent"});
		RegisterComponentType<PlayerMovementComponent>("PlayerMovementComponent",
			{"PhysicsComponent", "MovementComponent"});
		RegisterComponentType<ProjectileComponent>("ProjectileComponent", {"PhysicsComponent"});
		RegisterComponentType<RigidCharacterComponent>("RigidCharacterComponent",
			{"InterpolatedEntityComponent"});
		// None of these three has dependencies of its own, so the list is all that a sandstorm
		// needs.
		RegisterComponentType<SandstormComponent>("SandstormComponent",
			{"ForceGeneratorComponent", "ScreenParticleEffectComponent", "TextureOverlayComponent"});
		RegisterComponentType<SpawnSoundComponent>("SpawnSoundComponent", {});
		RegisterComponentType<SpeakerComponent>("SpeakerComponent", {});
		RegisterComponentType<BlockerComponent>("BlockerComponent", {});
		RegisterComponentType<TextComponent>("TextComponent", {});
		RegisterComponentType<TextureComponent>("TextureComponent", {"InterpolatedEntityComponent"});
		RegisterComponentType<TileDamageComponent>("TileDamageComponent", {"TextureComponent"});
		// RigidCharacterComponent brings in the need for InterpolatedEntityComponent; the other
		// two depend on nothing.
		RegisterComponentType<TurretComponent>("TurretComponent",
			{"ActorComponent", "AttackComponent", "RigidCharacterComponent"});
		RegisterComponentType<VisualEffectComponent>("VisualEffectComponent", {});
		// LightComponent depends on InterpolatedEntityComponent, so a wisp needs three other
		// components, not two.
		RegisterComponentType<WispMovementComponent>("WispMovementComponent",
			{"PhysicsComponent", "LightComponent"});
	}
}
