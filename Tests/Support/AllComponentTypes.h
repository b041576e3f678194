/*
 * Builds one XML entity element from a table of component types, reads it into a definition, and
 * later sets the saved fields of the entity spawned from that definition. The table drives both
 * halves: its element strings are joined into the XML, and its fill functions run on the live
 * entity in table order. The definition has to be read before the spawn and the fillers run after
 * it, because they write into components that must already exist. A filler that finds its
 * component missing throws std::logic_error instead of skipping it. Many flags are inverted rather
 * than assigned, so the result also depends on the state the entity is in when it is filled.
 */
#pragma once

// Every component type of the program on one entity, each saved field set
// away from what creation gives it, for the tests and benchmarks that take a
// whole entity through a snapshot.
//
//   EntityDefinition kind;
//   kind.name = InternString("filled");
//   ReadAllComponentTypes(kind);          // parses AllComponentTypesXml()
//   Entity& entity = spawner.Spawn(kind);
//   FillAllComponentTypes(entity);
//
// The fillers stand in a table by type name, so that a test can tell a type
// that has no filler from one whose record is empty. Needs the program's
// component types registered.

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/BehaviorDefinition.h"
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
#include <pugixml.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vek::test
{
	// One component type: its element in the entity definition and what sets
	// its saved fields; fill is null for a type without snapshot data.
	struct ComponentFiller
	{
		using FillFunction = void (*)(Entity& entity);

		// The key FillerOf looks up. It is compared by content with a string_view, so the spelling
		// must match exactly, including the "Component" ending.
		const char* typeName;
		// Pasted unchanged between the "<Entity>" tags, so it must be well-formed by itself. It is
		// empty for the "Entity" row, whose element is the enclosing tag.
		const char* element;
		// A plain function pointer, so the lambdas in the table cannot capture anything; what a
		// filler needs must come from the entity or be written as a literal.
		FillFunction fill;
	};

	// Gives a filler its component by reference, or throws. A table row whose element did not lead
	// to a component on the entity therefore stops the test at once, instead of writing through a
	// null pointer or leaving that type unfilled unnoticed.
	template<class T>
	T& Of(Entity& entity)
	{
		T* component = entity.GetComponentIfPresent<T>();
		if (!component)
			throw std::logic_error("the filled entity lacks a component");
		return *component;
	}

	// The part the three boss fillers have in common. Each passes its own script and fight state,
	// then sets whatever fields only that boss has.
	inline void FillBossFight(BossScript& script, BossFightState& fight)
	{
		// The phase and step differ, 2 and 1, so a snapshot that mixed up the two would show.
		script.phaseIndex = 2;
		script.stepIndex = 1;
		fight.vulnerableArmor = InternString("shell");
		// Entity ids here are only numbers: nothing in this header spawns 300, 301 or 302, so code
		// run on the filled entity must not count on finding them. The three differ so that
		// exchanged fields can be told apart.
		fight.target = 300;
		fight.windowTime = 1.5f;
		fight.vulnerableEffectEntity = 301;
		fight.shieldEffectEntity = 302;
	}

	// In registration order; "Entity" is the entity record itself.
	inline const ComponentFiller allComponentFillers[] = {
		{"Entity", "", [](Entity& e) {
			 // These fields belong to the entity itself, so this filler writes them directly and
			 // needs no component lookup.
			 e.position = {240.0f, 360.0f};
			 // Assigned rather than inverted, so it ends true whatever it held before, even after
			 // a second fill.
			 e.explicitBounds = true;
			 e.bounds = {-10.0f, -20.0f, 20.0f, 40.0f};
		 }},
		{"ActorComponent", "<Actor/>", [](Entity& e) {
			 ActorComponent& c = Of<ActorComponent>(e);
			 c.spawnZonePatch = InternString("cave_a");
			 // 300 does not fit in one byte: cut to eight bits it would come back as 44 (300 -
			 // 256). The same value in other rows catches a field saved too narrowly in the same
			 // way.
			 c.spawnZoneId = 300;
		 }},
		{"AnimationComponent", "<Animation/>", [](Entity& e) {
			 AnimationComponent& c = Of<AnimationComponent>(e);
			 // One entry here and two in the next list, so the two differ in length as well as in
			 // content.
			 c.pendingSetInputs = {InternString("look")};
			 c.pendingTriggers = {InternString("jump"), InternString("land")};
		 }},
		{"AttackComponent", "<Attack><Weapons><Weapon Name=\"bite\"/></Weapons></Attack>", [](Entity& e) {
			 AttackComponent& c = Of<AttackComponent>(e);
			 // "bite" is the weapon this row's element declares, so this changes the state of a
			 // weapon the definition knows.
			 AttackComponent::WeaponInfo& bite = c.weaponInfos[InternString("bite")];
			 // The name inside the entry repeats the key it is stored under; keep the two equal
			 // when changing either.
			 bite.name = InternString("bite");
			 bite.comboIndex = 2;
			 bite.cooldown = 0.5f;
			 bite.charge = 0.25f;
			 bite.chargeTime = -1.0f;
			 bite.disabled = true;
			 // "drill" is not in this row's element, so the entity ends up with a weapon its
			 // definition does not list. The reference to bite is not used after this call, so it
			 // does not matter whether adding an entry moves the others.
			 c.GetOrAddWeapon(InternString("drill")).windup = 3.0f;
			 c.killCount = 4;
		 }},
		{"AudioComponent", "<Audio/>", [](Entity& e) {
			 AudioComponent& c = Of<AudioComponent>(e);
			 // Inverting moves the flag away from its creation value without having to know that
			 // value, so a changed default cannot make the filler useless. The price is that
			 // filling the same entity a second time puts such flags back where they started.
			 c.musicEnabled = !c.musicEnabled;
		 }},
		{"BehaviorComponent", "<Behavior/>", [](Entity& e) {
			 BehaviorComponent& c = Of<BehaviorComponent>(e);
			 c.enabled = !c.enabled;
			 // 0 is the only valid index into the program set that ReadAllComponentTypes builds,
			 // which holds exactly one program.
			 c.eventPrograms = {0};
			 // Writing by index needs the slots to be there already: index 3 below needs at least
			 // four, and nothing in this filler makes room. Registers 0 and 2 keep their creation
			 // values, so the record mixes touched and untouched slots. 77 fits in a byte and 300
			 // does not.
			 c.registers[1] = 77;
			 c.registers[3] = 300;
			 c.timeLeft = 2.5f;
			 c.nodeVector1 = {1.0f, -2.0f};
			 c.nodeValue = 9;
			 c.nodeVector2 = {-3.0f, 4.0f};
			 c.nodeCounter = 5;
		 }},
		{"BossSentinelComponent", "<BossSentinel/>", [](Entity& e) {
			 BossSentinelComponent& c = Of<BossSentinelComponent>(e);
			 FillBossFight(c.script, c.fight);
			 c.hit = !c.hit;
			 c.attackCount = 3;
			 c.hoverTime = 0.75f;
		 }},
		{"BossPriestComponent", "<BossPriest/>", [](Entity& e) {
			 BossPriestComponent& c = Of<BossPriestComponent>(e);
			 FillBossFight(c.script, c.fight);
		 }},
		{"BossColossusComponent", "<BossColossus/>", [](Entity& e) {
			 BossColossusComponent& c = Of<BossColossusComponent>(e);
			 FillBossFight(c.script, c.fight);
			 c.stage = 2;
			 c.cycleStartHealth = 80.0f;
			 // The three points use six different coordinates, 10 to 60, so exchanged points or a
			 // swapped x and y would show.
			 c.actionPoint = {10.0f, 20.0f};
			 c.moveTarget = {30.0f, 40.0f};
			 c.aimPoint = {50.0f, 60.0f};
			 c.cooldown = 1.25f;
			 c.randomAction = 5;
			 c.countdown = 3.5f;
			 c.actionDelay = 0.125f;
		 }},
		{"CellComponent", "<Cell/>", nullptr},
		{"CollectorComponent", "<Collector/>", nullptr},
		{"CombineComponent", "<Combine/>", [](Entity& e) {
			 CombineComponent& c = Of<CombineComponent>(e);
			 // The corners are written by hand and have to agree with the tiles inserted below.
			 // Both count as inside: tiles (2, 3) and (3, 3) give x from 2 to 3 and y from 3 to 3,
			 // a row of two tiles.
			 c.region.min = {2, 3};
			 c.region.max = {3, 3};
			 c.region.tiles.Insert(iVector2{2, 3});
			 c.region.tiles.Insert(iVector2{3, 3});
			 c.boundsShape = !c.boundsShape;
			 c.textureOffset = {12.0f, -6.0f};
			 c.overridesTileFlags = !c.overridesTileFlags;
		 }},
		{"ConveyorComponent", "<Conveyor/>", [](Entity& e) {
			 ConveyorComponent& c = Of<ConveyorComponent>(e);
			 c.on = !c.on;
			 c.strengthRamp = 0.5f;
		 }},
		{"CrusherComponent", "<Crusher/>", [](Entity& e) {
			 CrusherComponent& c = Of<CrusherComponent>(e);
			 c.basePosition = {100.0f, 200.0f};
			 c.faceOffset = {0.0f, 60.0f};
			 // The times keep an order that a running cycle could have: holdStartTime 1.0, then
			 // cycleTime 1.5, then retractEndTime 3.0, then totalTime 4.0. Keep that order when
			 // changing one of them.
			 c.cycleTime = 1.5f;
			 c.strokeLength = 240.0f;
			 c.stompSpeed = 900.0f;
			 c.retractSpeed = 120.0f;
			 c.proximityTimer = 0.25f;
			 c.totalTime = 4.0f;
			 c.holdStartTime = 1.0f;
			 c.retractEndTime = 3.0f;
			 c.targetNear = !c.targetNear;
			 c.triggered = !c.triggered;
			 c.forceUpdate = !c.forceUpdate;
		 }},
		{"CutsceneFreezeComponent", "<CutsceneFreeze/>", nullptr},
		{"DeathCharacterComponent", "<DeathCharacter/>", [](Entity& e) {
			 DeathCharacterComponent& c = Of<DeathCharacterComponent>(e);
			 c.deathStage = 2;
			 c.stageTimer = 0.25f;
		 }},
		{"DoorComponent", "<Door/>", [](Entity& e) {
			 DoorComponent& c = Of<DoorComponent>(e);
			 // The five text fields of this row are assigned from plain literals, unlike the names
			 // in other rows that go through InternString first.
			 c.destinationLevel = "cave_b";
			 c.destinationEntity = "door_back";
			 c.notInGraph = !c.notInGraph;
			 c.onEnterCue = "door_creak";
			 c.requiredQuest = "find_key";
			 c.requiredUpgrade = "lamp";
			 c.exitDistance = 60.0f;
			 c.ladder = !c.ladder;
			 c.hellEntrance = !c.hellEntrance;
		 }},
		{"DropComponent", "<Drop/>", [](Entity& e) {
			 DropComponent& c = Of<DropComponent>(e);
			 c.disableXpDrop = !c.disableXpDrop;
			 c.disableResourceDrop = !c.disableResourceDrop;
			 c.disableOrbDrop = !c.disableOrbDrop;
			 c.disableEntityDrop = !c.disableEntityDrop;
		 }},
		{"DropShadowComponent", "<DropShadow/>", nullptr},
		{"EditorComponent", "<Editor/>", [](Entity& e) { Of<EditorComponent>(e).name = "thing_1"; }},
		{"EditorShapeComponent", "<EditorShape/>", [](Entity& e) {
			 EditorShapeComponent& c = Of<EditorShapeComponent>(e);
			 c.name = "zone";
			 c.patch = InternString("cave_a");
			 // 129 lies just past the range of a signed byte, which would turn it into -127, while
			 // it still fits in an unsigned one.
			 c.id = 129;
			 c.kind = EditorShapeKind::Rectangle;
			 c.size = {240.0f, 120.0f};
		 }},
		{"EffectComponent", "<Effect/>", nullptr},
		{"EmbeddedComponent", "<Embedded/>", [](Entity& e) { Of<EmbeddedComponent>(e).tilePosition = {12, 7}; }},
		{"FilterComponent", "<Filter/>", nullptr},
		{"FlyMovementComponent", "<FlyMovement/>", [](Entity& e) {
			 FlyMovementComponent& c = Of<FlyMovementComponent>(e);
			 c.flyInput = {0.5f, -0.5f};
			 c.fixedSpeed = 150.0f;
			 c.knockbackVelocity = {-30.0f, 10.0f};
			 c.knockbackTime = 0.25f;
			 c.bounceTime = 0.75f;
		 }},
		{"FuseComponent", "<Fuse/>", [](Entity& e) {
			 FuseComponent& c = Of<FuseComponent>(e);
			 c.triggered = !c.triggered;
			 c.fuseTimer = 1.75f;
		 }},
		{"ForceGeneratorComponent", "<ForceGenerator/>", [](Entity& e) {
			 ForceGeneratorComponent& c = Of<ForceGeneratorComponent>(e);
			 c.on = !c.on;
			 c.announceOffPending = !c.announceOffPending;
			 c.strength = 0.5f;
			 // The start stays below the end, 120 against 480, so the stretch between them is a
			 // positive 360 and never zero.
			 c.falloffStart = 120.0f;
			 c.falloffEnd = 480.0f;
			 c.width = 240.0f;
		 }},
		{"GateComponent", "<Gate/>", [](Entity& e) {
			 GateComponent& c = Of<GateComponent>(e);
			 c.open = !c.open;
		 }},
		{"GhostComponent", "<Ghost/>", [](Entity& e) {
			 GhostComponent& c = Of<GhostComponent>(e);
			 c.roamCenter = {100.0f, 50.0f};
			 c.moveTarget = {150.0f, 75.0f};
			 c.heading = 1.5f;
			 // The current and the target factor differ, 0.5 and 0.75, so the saved ghost is
			 // caught between two speeds and neither value can stand in for the other.
			 c.speedFactor = 0.5f;
			 c.targetSpeedFactor = 0.75f;
			 c.speedFactorRate = 2.0f;
			 c.roamScale = 1.25f;
			 c.moveTargetTimer = 3.0f;
			 c.possessWaitTimer = 0.5f;
			 c.possessMoveTime = 1.0f;
			 c.possessTimer = 2.0f;
			 c.possessCooldown = 4.0f;
			 c.possessTarget = 300;
			 c.possessState = 2;
		 }},
		{"HealthComponent", "<Health><Health>50</Health><Armor>iron</Armor></Health>", [](Entity& e) {
			 HealthComponent& c = Of<HealthComponent>(e);
			 // Differs from the 50 in this row's element, so a restore that fell back on the
			 // definition's health would be noticed.
			 c.health = 12.5f;
			 c.invulnerableTime = 0.75f;
			 c.lastAttacker = 300;
			 c.lastHitDirection = {-1.0f, 0.5f};
			 c.lastHitPoke = !c.lastHitPoke;
			 c.hitCount = 7;
			 c.lastHitElement = 2;
			 c.lastDamageType = InternString("fire");
			 // Replaces the "iron" that the element gives, so the saved armour can be told from
			 // the defined one.
			 c.armor = InternString("steel");
			 c.lastHitMaterialType = InternString("rock");
		 }},
		{"SpreadComponent", "<Spread/>", [](Entity& e) { Of<SpreadComponent>(e).spreadsLeft = -3; }},
		{"TextureOverlayComponent", "<TextureOverlay/>", nullptr},
		{"TeleportComponent", "<Teleport/>", [](Entity& e) {
			 TeleportComponent& c = Of<TeleportComponent>(e);
			 c.elapsed = 0.5f;
			 c.cooldownLeft = 1.5f;
			 c.targetTile = {4, 9};
			 c.teleporting = !c.teleporting;
			 c.firedAlongAxis = !c.firedAlongAxis;
			 c.disabled = !c.disabled;
		 }},
		{"TileDecalComponent", "<TileDecal/>", [](Entity& e) { Of<TileDecalComponent>(e).offset = {6.0f, -3.0f}; }},
		{"VendorComponent", "<Vendor/>", nullptr},
		{"InteractableComponent", "<Interactable/>", [](Entity& e) {
			 InteractableComponent& c = Of<InteractableComponent>(e);
			 c.on = !c.on;
			 c.wasOn = !c.wasOn;
			 c.enabled = !c.enabled;
			 c.hasConversation = !c.hasConversation;
			 c.timer = 0.5f;
			 c.resetTime = 2.0f;
			 c.actionParameter = InternString("lever_a");
			 c.interactionRequested = !c.interactionRequested;
			 // The two ids differ, so the effect and the toucher cannot be exchanged unnoticed.
			 c.activeEffectId = 301;
			 c.toucherId = 302;
		 }},
		{"InterpolatedEntityComponent", "<InterpolatedEntity/>", nullptr},
		{"LadderComponent", "<Ladder/>", nullptr},
		{"LightComponent", "<Light/>", [](Entity& e) {
			 LightComponent& c = Of<LightComponent>(e);
			 c.hideLightInFoW = !c.hideLightInFoW;
			 c.on = !c.on;
		 }},
		{"LiquidComponent", "<Liquid/>", nullptr},
		{"MinimapComponent", "<Minimap/>", [](Entity& e) {
			 MinimapComponent& c = Of<MinimapComponent>(e);
			 c.disableMapPing = !c.disableMapPing;
		 }},
		{"MovementComponent", "<Movement/>", [](Entity& e) {
			 MovementComponent& c = Of<MovementComponent>(e);
			 c.moveInput = {1, 0};
			 c.runSpeed = 250.0f;
			 c.running = !c.running;
			 c.jumpInput = !c.jumpInput;
			 c.runInput = !c.runInput;
			 c.onGround = !c.onGround;
			 c.stepped = !c.stepped;
			 c.jumping = !c.jumping;
			 c.keepAirSpeed = !c.keepAirSpeed;
			 c.jumpSpeed = 600.0f;
			 c.knockbackTime = 0.25f;
			 c.knockbackVelocity = {-40.0f, -20.0f};
			 c.knockbackCrushHardness = 3.0f;
			 c.turbulencePhase = 0.5f;
			 c.turbulenceOffset = {2.0f, 1.0f};
			 c.moveToStartX = 10.0f;
			 c.moveToTargetX = 90.0f;
			 c.moveToFacing = -1.0f;
			 c.movingToTarget = !c.movingToTarget;
			 c.moveToStuckFrames = 4;
			 // Lies between moveToStartX 10 and moveToTargetX 90, as the last position of a move
			 // still under way would.
			 c.moveToLastX = 55.0f;
		 }},
		{"PodiumComponent", "<Podium/>", [](Entity& e) {
			 PodiumComponent& c = Of<PodiumComponent>(e);
			 c.frontEntity = 300;
			 c.used = !c.used;
		 }},
		{"PossessComponent", "<Possess/>", [](Entity& e) {
			 PossessComponent& c = Of<PossessComponent>(e);
			 c.ghostReleased = !c.ghostReleased;
			 c.permanentAlarm = !c.permanentAlarm;
			 c.ghost = 300;
			 c.roamAreaOffset = {20.0f, -10.0f};
			 c.roamAreaScale = 1.5f;
		 }},
		{"PushComponent", "<Push/>", [](Entity& e) {
			 PushComponent& c = Of<PushComponent>(e);
			 c.hitsTaken = 2;
			 c.moveDirection = {1, 0};
			 c.fallDelay = 0.25f;
			 c.grounded = !c.grounded;
			 c.moving = !c.moving;
			 c.needsSettle = !c.needsSettle;
			 c.moveEffect = 300;
		 }},
		{"RoamingComponent", "<Roaming/>", [](Entity& e) {
			 RoamingComponent& c = Of<RoamingComponent>(e);
			 c.roamOrigin = 360.0f;
			 c.roamTimer = 2.5f;
			 c.enableRoaming = !c.enableRoaming;
		 }},
		{"RopeComponent", "<Rope/>", [](Entity& e) {
			 // Replaces the whole list, so the rope has three points whatever creation gave it.
			 // The last one leaves the vertical line, so the x values carry data as well.
			 Of<RopeComponent>(e).points = {{0.0f, 0.0f}, {0.0f, 60.0f}, {5.0f, 120.0f}};
		 }},
		{"ScreenParticleEffectComponent", "<ScreenParticleEffect/>", [](Entity& e) {
			 ScreenParticleEffectComponent& c = Of<ScreenParticleEffectComponent>(e);
			 c.active = !c.active;
			 c.particleEffect = InternString("dust_storm");
		 }},
		{"SecretAreaNotificationComponent", "<SecretAreaNotification/>", nullptr},
		{"SpawnerComponent", "<Spawner/>", [](Entity& e) {
			 SpawnerComponent& c = Of<SpawnerComponent>(e);
			 c.active = !c.active;
			 c.inActivePeriod = !c.inActivePeriod;
			 c.timer = 1.5f;
			 c.spawnTimer = 0.5f;
			 c.alwaysUpdate = !c.alwaysUpdate;
			 c.phase = 0.25f;
			 // Two ids, so both the length of the list and its contents have to survive.
			 c.livingSpawns = {300, 301};
			 c.entityOverride = InternString("bat");
			 c.intervalOverride = 4.0f;
			 c.maxCount = 6;
			 c.forceGlobalTimer = !c.forceGlobalTimer;
			 c.forceUpdateSpawned = !c.forceUpdateSpawned;
		 }},
		{"PhysicsComponent", "<Physics/>", [](Entity& e) {
			 PhysicsComponent& c = Of<PhysicsComponent>(e);
			 // The same point that the "Entity" row gives e.position. Change both together, or the
			 // body and its entity will be filled with different places.
			 c.bodyPosition = {240.0f, 360.0f};
			 // The five motion vectors all differ, so one saved in the place of another would
			 // show.
			 c.motion.velocity = {10.0f, -5.0f};
			 c.motion.acceleration = {1.0f, 2.0f};
			 c.motion.gravity = {0.0f, 980.0f};
			 c.motion.pendingVelocity = {3.0f, 0.0f};
			 c.motion.transientVelocity = {0.0f, 4.0f};
			 c.gravityMultiplier = 0.5f;
			 c.attachedCell = {5, 6};
			 c.ignoredEntity = 300;
			 c.solid = !c.solid;
			 c.canBeHooked = !c.canBeHooked;
			 c.liquid = 301;
		 }},
		{"PickupComponent", "<Pickup/>", [](Entity& e) {
			 PickupComponent& c = Of<PickupComponent>(e);
			 c.scatterTime = 1.0f;
			 c.orbitTime = 2.0f;
			 // A negative time, so a snapshot that clamped it at zero or lost the sign would be
			 // noticed.
			 c.timeUntilPull = -0.5f;
			 c.randomTurn = 0.25f;
			 c.editorPickup = InternString("gem_red");
			 c.extraOrb = !c.extraOrb;
			 c.bobTime = 3.0f;
		 }},
		{"PlayerComponent", "<Player/>", [](Entity& e) {
			 PlayerComponent& c = Of<PlayerComponent>(e);
			 c.aimDirection = {0.0f, -1.0f};
			 c.carrying = !c.carrying;
			 c.carryWalking = !c.carryWalking;
			 c.carryAnimationInput = InternString("carry_box");
			 c.walkSpeedMultiplier = 0.5f;
			 c.maxSpeedMultiplier = 0.75f;
		 }},
		{"PlayerMovementComponent", "<PlayerMovement/>", [](Entity& e) {
			 PlayerMovementComponent& c = Of<PlayerMovementComponent>(e);
			 // These four times are different binary fractions, 1/4, 1/2, 1/8 and 1/16, which a
			 // float holds exactly, so a mismatch cannot be put down to rounding.
			 c.wallJumpCooldown = 0.25f;
			 c.airTime = 0.5f;
			 c.wallReleaseTime = 0.125f;
			 c.jumpBuffer = 0.0625f;
			 // Negative here and positive for wallSide below, so both signs pass through the
			 // record.
			 c.wallJumpDirection = -1;
			 c.jumpHeld = !c.jumpHeld;
			 c.speedHistory = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
			 // Points at the fourth of the six speeds above, 4.0. It must stay below six, and not
			 // being zero it shows whether the position in the history is kept.
			 c.speedHistoryIndex = 3;
			 c.speedHistoryResetTimer = 0.75f;
			 c.wallSide = 1;
			 c.ladder = 300;
			 c.hook = 301;
			 // A unit vector, as a direction should be: 0.36 + 0.64 = 1. Both parts are non-zero
			 // and differ in size and sign.
			 c.hookDirection = {0.6f, -0.8f};
			 c.hookTime = 1.25f;
			 c.hookReleaseTimer = 0.375f;
			 c.hookUsed = !c.hookUsed;
			 c.hookAttached = !c.hookAttached;
			 c.airJumps = 2;
			 c.movementDisabled = !c.movementDisabled;
			 c.pushDirection = {1, 0};
			 c.pushTimer = 0.5f;
			 c.steampackInput = !c.steampackInput;
			 c.steampackHoldTime = 1.5f;
		 }},
		{"ProjectileComponent", "<Projectile/>", [](Entity& e) {
			 ProjectileComponent& c = Of<ProjectileComponent>(e);
			 c.ownerId = 300;
			 c.ownerDefinitionName = InternString("miner");
			 c.weaponName = InternString("pick");
			 c.age = 0.5f;
			 c.distance = 120.0f;
			 c.selfTime = 0.25f;
			 c.impactTimer = 0.125f;
			 c.lastPosition = {50.0f, 60.0f};
			 c.damageScale = 1.5f;
			 c.penetrationLeft = 2.0f;
			 // Differs from ownerId 300, so a restore that took the direct owner for the root
			 // owner would show.
			 c.rootOwner = 301;
		 }},
		{"RigidCharacterComponent", "<RigidCharacter/>", [](Entity& e) {
			 RigidCharacterComponent& c = Of<RigidCharacterComponent>(e);
			 c.hideLightInFoW = !c.hideLightInFoW;
			 c.depth = 0.5f;
			 c.hidden = !c.hidden;
		 }},
		{"SandstormComponent", "<Sandstorm/>", nullptr},
		{"SpawnSoundComponent", "<SpawnSound/>", nullptr},
		{"SpeakerComponent", "<Speaker/>", nullptr},
		{"BlockerComponent", "<Blocker/>", [](Entity& e) {
			 BlockerComponent& c = Of<BlockerComponent>(e);
			 c.blockerEntityId = 300;
			 c.state = BlockerStateEnum::Blocked;
		 }},
		{"TextComponent", "<Text/>", [](Entity& e) {
			 TextComponent& c = Of<TextComponent>(e);
			 c.text = "+5";
			 c.timeLeft = 0.75f;
		 }},
		{"TextureComponent", "<Texture/>", [](Entity& e) {
			 Of<TextureComponent>(e).textureName = InternString("crate_wood");
		 }},
		{"TileDamageComponent", "<TileDamage/>", [](Entity& e) { Of<TileDamageComponent>(e).health = 3.5f; }},
		{"TurretComponent", "<Turret/>", [](Entity& e) {
			 TurretComponent& c = Of<TurretComponent>(e);
			 c.active = !c.active;
		 }},
		{"VisualEffectComponent", "<VisualEffect/>", [](Entity& e) {
			 VisualEffectComponent& c = Of<VisualEffectComponent>(e);
			 // Each timer stays below its duration, 0.25 of 0.5 for the flash and 0.75 of 1.0 for
			 // the shake, so both effects are saved partway through.
			 c.flashTimer = 0.25f;
			 c.flashDuration = 0.5f;
			 c.shakeTimer = 0.75f;
			 c.shakeDuration = 1.0f;
			 c.shakeAmplitude = 4.0f;
			 c.shakeEasing = MathTools::SmoothStep;
			 c.blinkClock = 0.125f;
			 c.blinking = !c.blinking;
			 c.invisible = true;
			 c.invisibility = 0.5f;
		 }},
		{"WispMovementComponent", "<WispMovement/>", [](Entity& e) {
			 WispMovementComponent& c = Of<WispMovementComponent>(e);
			 c.state = WispState::Idle;
			 c.approachMode = 1;
			 c.stateTime = 2.0f;
			 c.targetEntity = 300;
			 c.targetPoint = {80.0f, 40.0f};
			 c.lookAtEntity = 301;
			 c.errorIntegral = {0.5f, -0.25f};
		 }},
	};

	// The "<Entity>" element with every type's element.
	inline std::string AllComponentTypesXml()
	{
		// The elements are joined without separators in table order, giving
		// "<Entity><Actor/><Animation/><Attack>..." and so on; the "Entity" row adds nothing. A
		// type added to the table appears here without further changes.
		std::string xml = "<Entity>";
		for (const ComponentFiller& filler : allComponentFillers)
			xml += filler.element;
		return xml + "</Entity>";
	}

	// Reads AllComponentTypesXml() into the definition and gives the
	// behaviour a record of one program that keeps its state at every save
	// kind, so that its record is written at save kind 0 too.
	inline void ReadAllComponentTypes(EntityDefinition& definition)
	{
		// Nodes are handles into this document, which is destroyed on return, so nothing kept in
		// the definition may refer to them.
		pugi::xml_document document;
		const std::string xml = AllComponentTypesXml();
		// The parse result converts to false on malformed XML, so an unclosed tag in a table row
		// ends here, before the definition is touched.
		if (!document.load_string(xml.c_str()))
			throw std::logic_error("the all-types entity element does not parse");
		definition.Parse(document.document_element());
		auto behavior = std::make_shared<BehaviorDefinition>();
		// One program, which makes index 0 valid for the eventPrograms that the BehaviorComponent
		// filler sets.
		behavior->programSet.programs.resize(1);
		behavior->programSet.programs[0].nodes.resize(4);
		// Above the highest register index the BehaviorComponent filler writes, which is 3. Look
		// at both places when lowering it.
		behavior->stackSize = 8;
		behavior->persistent = true;
		// Has to follow Parse, which supplies the records searched here, and has to come before
		// the caller spawns the entity. It replaces whatever definition "<Behavior/>" produced.
		// The match is by type index, so the component types must have been registered; with no
		// matching record the loop changes nothing and reports nothing.
		for (ComponentRecord& record : definition.records)
			if (record.type == BehaviorComponent::ComponentTypeIndex)
				record.definition = behavior;
	}

	// The filler of one type, for a test that fills that type alone; null
	// for a type without snapshot data.
	inline ComponentFiller::FillFunction FillerOf(std::string_view typeName)
	{
		// Compares the characters, not the pointers, since one side is a string_view. The first
		// matching row wins, so a second row with the same name would never be reached.
		for (const ComponentFiller& filler : allComponentFillers)
			if (filler.typeName == typeName)
				return filler.fill;
		// Returning null here would look like a type without snapshot data, so an unknown or
		// misspelt name throws instead.
		throw std::logic_error("no such component type in the filler table");
	}

	// Expects an entity spawned from a definition that ReadAllComponentTypes has filled. If a
	// component is missing, Of throws partway and the rows before it stay applied. Call it once
	// per entity: a second call inverts the flags back to their creation values while the assigned
	// fields stay as filled.
	inline void FillAllComponentTypes(Entity& entity)
	{
		// Rows with a null filler are passed over; their components are on the entity but are left
		// as creation made them.
		for (const ComponentFiller& filler : allComponentFillers)
			if (filler.fill)
				filler.fill(entity);
	}
}
