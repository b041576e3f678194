#pragma once

#include <cassert>
#include <cstdint>
#include <memory>

namespace vek
{
	class GameWorld;
	struct UpdateContext;
	struct UserInput;
	class ActorSimulator;
	class AlarmSimulator;
	class AnimationSimulator;
	class AttackSimulator;
	class AudioSimulator;
	class BehaviorSimulator;
	class BirthSimulator;
	class BlockerSimulator;
	class BossSimulator;
	class CameraSimulator;
	class CellSimulator;
	class CollectorSimulator;
	class CollisionSimulator;
	class ConversationSimulator;
	class CrusherSimulator;
	class DeathCharacterSimulator;
	class DebugSimulator;
	class DropSimulator;
	class DropShadowSimulator;
	class EarthquakeSimulator;
	class EffectSimulator;
	class EntitySimulator;
	class FlashSimulator;
	class FlyMovementSimulator;
	class FowSimulator;
	class FuseSimulator;
	class GhostSimulator;
	class GraphicsSimulator;
	class HealthSimulator;
	class InteractableSimulator;
	class InterpolatedEntitySimulator;
	class LevelSimulator;
	class LightSimulator;
	class LiquidSimulator;
	class MovementSimulator;
	class NoiseSimulator;
	class OverlaySimulator;
	class PhysicsSimulator;
	class PickupSimulator;
	class PlayerSimulator;
	class ProjectileSimulator;
	class QuestSimulator;
	class RespawnSimulator;
	class RigidCharacterSimulator;
	class SandstormSimulator;
	class ScreenParticleEffectSimulator;
	class ScriptSimulator;
	class SequenceSimulator;
	class TextSimulator;
	class TextureSimulator;
	class TimeEffectSimulator;
	class TurretSimulator;
	class TutorialSimulator;
	class VisualEffectSimulator;

	// Owns every simulator of a running level and fixes the order in which
	// they are built, stepped, offered input, told of the level's entry and
	// deleted. Each simulator is built with the collection and the world and
	// reaches the others through the accessors here.
	//
	// The passes call each simulator directly, in a fixed order; every step
	// but the entity system's flush and the entity simulator sits behind a
	// switch byte of `switches` ("disable" and the simulator's name, group
	// "simulator"), all off unless code sets one. Main thread only, except
	// that the constructor runs inside the game's load job on the worker.
	class SimulatorCollection
	{
	public:
		// The debug switches: plain bytes, read on every call.
		struct Switches
		{
			// Stops the fixed-step pass after the flush and the entity simulator.
			uint8_t disableAll = 0;
			uint8_t disableBirth = 0;
			uint8_t disableBoss = 0;
			uint8_t disableLevel = 0;
			uint8_t disableCamera = 0;
			uint8_t disableMovement = 0;
			uint8_t disablePlayer = 0;
			uint8_t disableCell = 0;
			uint8_t disablePhysics = 0;
			uint8_t disableCollision = 0;
			uint8_t disableGraphics = 0;
			uint8_t disableRigidCharacter = 0;
			uint8_t disableTexture = 0;
			uint8_t disableText = 0;
			uint8_t disableAttack = 0;
			uint8_t disableAnimation = 0;
			uint8_t disableHealth = 0;
			uint8_t disableBehavior = 0;
			uint8_t disableActor = 0;
			uint8_t disableFow = 0;
			uint8_t disableSequence = 0;
			uint8_t disableInteractable = 0;
			uint8_t disableVisualEffect = 0;
			uint8_t disableConversation = 0;
			uint8_t disableScript = 0;
			uint8_t disablePickup = 0;
			uint8_t disableEffect = 0;
			uint8_t disableQuest = 0;
			uint8_t disableEarthquake = 0;
			uint8_t disableDebug = 0;
			uint8_t disableDrop = 0;
			uint8_t disableTutorial = 0;
			uint8_t disableProjectile = 0;
			uint8_t disableRespawn = 0;
			uint8_t disableLight = 0;
			uint8_t disableSandstorm = 0;
			uint8_t disableAudio = 0;
			uint8_t disableFuse = 0;
			uint8_t disableBlocker = 0;
			uint8_t disableCrusher = 0;
			uint8_t disableCollector = 0;
			uint8_t disableLiquid = 0;
			uint8_t disableTimeEffect = 0;
			uint8_t disableAlarm = 0;
			uint8_t disableGhost = 0;
			uint8_t disableTurret = 0;
			uint8_t disableDeathCharacter = 0;
			uint8_t disableScreenParticleEffect = 0;
			uint8_t disableDropShadow = 0;
		};

		// Declares the switches, then builds the simulators in their fixed
		// order, each from the active test factory of its slot when one is set.
		explicit SimulatorCollection(GameWorld& world);
		// Deletes the simulators from the last slot to the first.
		~SimulatorCollection();
		SimulatorCollection(const SimulatorCollection&) = delete;
		SimulatorCollection& operator=(const SimulatorCollection&) = delete;

		// One fixed step: the scaled time and the step as the game received it.
		void Update(const UpdateContext& time, const UpdateContext& unscaledTime);
		// One drawn frame, with the scaled frame time.
		void UpdateFrame(float frameTime, float interpolation);
		void OnLevelEntered();
		// The sequence simulator, then the player, then (only with its zoom-bias
		// test switch on) the camera; true at the first that takes the input.
		bool HandleInput(UserInput& input);
		// The first unfinished sequence is no "Death", a script froze the
		// player's input, or the player is shown a message (state 2 or more).
		bool IsInCutscene() const;
		// A special scripted event ran, or the player carries the companion.
		bool IsPlayerFrozen() const;

		// Each asserts that its slot is filled.
		DebugSimulator& GetDebugSimulator() { return Slot(debug_); }
		EntitySimulator& GetEntitySimulator() { return Slot(entity_); }
		BirthSimulator& GetBirthSimulator() { return Slot(birth_); }
		LevelSimulator& GetLevelSimulator() { return Slot(level_); }
		CameraSimulator& GetCameraSimulator() { return Slot(camera_); }
		MovementSimulator& GetMovementSimulator() { return Slot(movement_); }
		PlayerSimulator& GetPlayerSimulator() { return Slot(player_); }
		CellSimulator& GetCellSimulator() { return Slot(cell_); }
		GraphicsSimulator& GetGraphicsSimulator() { return Slot(graphics_); }
		PhysicsSimulator& GetPhysicsSimulator() { return Slot(physics_); }
		RigidCharacterSimulator& GetRigidCharacterSimulator() { return Slot(rigidCharacter_); }
		TextureSimulator& GetTextureSimulator() { return Slot(texture_); }
		TextSimulator& GetTextSimulator() { return Slot(text_); }
		AttackSimulator& GetAttackSimulator() { return Slot(attack_); }
		AnimationSimulator& GetAnimationSimulator() { return Slot(animation_); }
		HealthSimulator& GetHealthSimulator() { return Slot(health_); }
		BehaviorSimulator& GetBehaviorSimulator() { return Slot(behavior_); }
		ActorSimulator& GetActorSimulator() { return Slot(actor_); }
		FowSimulator& GetFowSimulator() { return Slot(fow_); }
		SequenceSimulator& GetSequenceSimulator() { return Slot(sequence_); }
		InteractableSimulator& GetInteractableSimulator() { return Slot(interactable_); }
		VisualEffectSimulator& GetVisualEffectSimulator() { return Slot(visualEffect_); }
		ConversationSimulator& GetConversationSimulator() { return Slot(conversation_); }
		ScriptSimulator& GetScriptSimulator() { return Slot(script_); }
		PickupSimulator& GetPickupSimulator() { return Slot(pickup_); }
		EffectSimulator& GetEffectSimulator() { return Slot(effect_); }
		QuestSimulator& GetQuestSimulator() { return Slot(quest_); }
		DropSimulator& GetDropSimulator() { return Slot(drop_); }
		EarthquakeSimulator& GetEarthquakeSimulator() { return Slot(earthquake_); }
		TutorialSimulator& GetTutorialSimulator() { return Slot(tutorial_); }
		ProjectileSimulator& GetProjectileSimulator() { return Slot(projectile_); }
		RespawnSimulator& GetRespawnSimulator() { return Slot(respawn_); }
		AudioSimulator& GetAudioSimulator() { return Slot(audio_); }
		CrusherSimulator& GetCrusherSimulator() { return Slot(crusher_); }
		CollectorSimulator& GetCollectorSimulator() { return Slot(collector_); }
		LiquidSimulator& GetLiquidSimulator() { return Slot(liquid_); }
		TimeEffectSimulator& GetTimeEffectSimulator() { return Slot(timeEffect_); }
		GhostSimulator& GetGhostSimulator() { return Slot(ghost_); }
		NoiseSimulator& GetNoiseSimulator() { return Slot(noise_); }
		ScreenParticleEffectSimulator& GetScreenParticleEffectSimulator() { return Slot(screenParticleEffect_); }
		FlyMovementSimulator& GetFlyMovementSimulator() { return Slot(flyMovement_); }
		CollisionSimulator& GetCollisionSimulator() { return Slot(collision_); }
		BossSimulator& GetBossSimulator() { return Slot(boss_); }
		AlarmSimulator& GetAlarmSimulator() { return Slot(alarm_); }
		OverlaySimulator& GetOverlaySimulator() { return Slot(overlay_); }

		Switches switches;

	private:
		template<class T>
		static T& Slot(const std::unique_ptr<T>& simulator)
		{
			assert(simulator);
			return *simulator;
		}

		GameWorld& world;
		std::unique_ptr<DebugSimulator> debug_;
		std::unique_ptr<EntitySimulator> entity_;
		std::unique_ptr<BirthSimulator> birth_;
		std::unique_ptr<BossSimulator> boss_;
		std::unique_ptr<LevelSimulator> level_;
		std::unique_ptr<CameraSimulator> camera_;
		std::unique_ptr<MovementSimulator> movement_;
		std::unique_ptr<PlayerSimulator> player_;
		std::unique_ptr<CellSimulator> cell_;
		std::unique_ptr<PhysicsSimulator> physics_;
		std::unique_ptr<CollisionSimulator> collision_;
		std::unique_ptr<GraphicsSimulator> graphics_;
		std::unique_ptr<RigidCharacterSimulator> rigidCharacter_;
		std::unique_ptr<TextureSimulator> texture_;
		std::unique_ptr<TextSimulator> text_;
		std::unique_ptr<AttackSimulator> attack_;
		std::unique_ptr<AnimationSimulator> animation_;
		std::unique_ptr<HealthSimulator> health_;
		std::unique_ptr<BehaviorSimulator> behavior_;
		std::unique_ptr<ActorSimulator> actor_;
		std::unique_ptr<FowSimulator> fow_;
		std::unique_ptr<SequenceSimulator> sequence_;
		std::unique_ptr<InteractableSimulator> interactable_;
		std::unique_ptr<VisualEffectSimulator> visualEffect_;
		std::unique_ptr<ConversationSimulator> conversation_;
		std::unique_ptr<ScriptSimulator> script_;
		std::unique_ptr<PickupSimulator> pickup_;
		std::unique_ptr<EffectSimulator> effect_;
		std::unique_ptr<QuestSimulator> quest_;
		std::unique_ptr<DropSimulator> drop_;
		std::unique_ptr<EarthquakeSimulator> earthquake_;
		std::unique_ptr<TutorialSimulator> tutorial_;
		std::unique_ptr<ProjectileSimulator> projectile_;
		std::unique_ptr<RespawnSimulator> respawn_;
		std::unique_ptr<LightSimulator> light_;
		std::unique_ptr<SandstormSimulator> sandstorm_;
		std::unique_ptr<AudioSimulator> audio_;
		std::unique_ptr<FuseSimulator> fuse_;
		std::unique_ptr<BlockerSimulator> blocker_;
		std::unique_ptr<CrusherSimulator> crusher_;
		std::unique_ptr<CollectorSimulator> collector_;
		std::unique_ptr<LiquidSimulator> liquid_;
		std::unique_ptr<TimeEffectSimulator> timeEffect_;
		std::unique_ptr<AlarmSimulator> alarm_;
		std::unique_ptr<GhostSimulator> ghost_;
		std::unique_ptr<NoiseSimulator> noise_;
		std::unique_ptr<TurretSimulator> turret_;
		std::unique_ptr<DeathCharacterSimulator> deathCharacter_;
		std::unique_ptr<ScreenParticleEffectSimulator> screenParticleEffect_;
		std::unique_ptr<InterpolatedEntitySimulator> interpolatedEntity_;
		std::unique_ptr<DropShadowSimulator> dropShadow_;
		std::unique_ptr<OverlaySimulator> overlay_;
		std::unique_ptr<FlashSimulator> flash_;
		std::unique_ptr<FlyMovementSimulator> flyMovement_;
	};
}
