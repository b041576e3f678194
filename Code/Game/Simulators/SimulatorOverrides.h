#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace vek
{
	class Audiolizer;
	class BannerHandler;
	class GameComponents;
	class GameMenus;
	class GameWorld;
	class PopupMenu;
	class RumbleHandler;
	class ScreenTutorial;
	class SimulatorCollection;
	class Visualizer;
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

	// What tests put in place of the parts a game builds: a factory per
	// simulator slot, read by the collection's constructor, and the
	// presentation, HUD and menu parts, read by Game::CreateWorld. An empty
	// factory builds the real part. The trace hears every construction, pass
	// step and deletion of the collection and the game's own steps, so that
	// order tests keep holding as the parts become real.
	//
	// Only tests set `active`; the program never does, and then every part is
	// its own and nothing is traced.
	struct SimulatorOverrides
	{
		template<class T>
		using Factory = std::function<std::unique_ptr<T>(SimulatorCollection& collection, GameWorld& world)>;
		template<class T>
		using PartFactory = std::function<T(const std::shared_ptr<GameComponents>& components)>;

		Factory<DebugSimulator> debug;
		Factory<EntitySimulator> entity;
		Factory<BirthSimulator> birth;
		Factory<BossSimulator> boss;
		Factory<LevelSimulator> level;
		Factory<CameraSimulator> camera;
		Factory<MovementSimulator> movement;
		Factory<PlayerSimulator> player;
		Factory<CellSimulator> cell;
		Factory<PhysicsSimulator> physics;
		Factory<CollisionSimulator> collision;
		Factory<GraphicsSimulator> graphics;
		Factory<RigidCharacterSimulator> rigidCharacter;
		Factory<TextureSimulator> texture;
		Factory<TextSimulator> text;
		Factory<AttackSimulator> attack;
		Factory<AnimationSimulator> animation;
		Factory<HealthSimulator> health;
		Factory<BehaviorSimulator> behavior;
		Factory<ActorSimulator> actor;
		Factory<FowSimulator> fow;
		Factory<SequenceSimulator> sequence;
		Factory<InteractableSimulator> interactable;
		Factory<VisualEffectSimulator> visualEffect;
		Factory<ConversationSimulator> conversation;
		Factory<ScriptSimulator> script;
		Factory<PickupSimulator> pickup;
		Factory<EffectSimulator> effect;
		Factory<QuestSimulator> quest;
		Factory<DropSimulator> drop;
		Factory<EarthquakeSimulator> earthquake;
		Factory<TutorialSimulator> tutorial;
		Factory<ProjectileSimulator> projectile;
		Factory<RespawnSimulator> respawn;
		Factory<LightSimulator> light;
		Factory<SandstormSimulator> sandstorm;
		Factory<AudioSimulator> audio;
		Factory<FuseSimulator> fuse;
		Factory<BlockerSimulator> blocker;
		Factory<CrusherSimulator> crusher;
		Factory<CollectorSimulator> collector;
		Factory<LiquidSimulator> liquid;
		Factory<TimeEffectSimulator> timeEffect;
		Factory<AlarmSimulator> alarm;
		Factory<GhostSimulator> ghost;
		Factory<NoiseSimulator> noise;
		Factory<TurretSimulator> turret;
		Factory<DeathCharacterSimulator> deathCharacter;
		Factory<ScreenParticleEffectSimulator> screenParticleEffect;
		Factory<InterpolatedEntitySimulator> interpolatedEntity;
		Factory<DropShadowSimulator> dropShadow;
		Factory<OverlaySimulator> overlay;
		Factory<FlashSimulator> flash;
		Factory<FlyMovementSimulator> flyMovement;

		PartFactory<std::unique_ptr<Visualizer>> visualizer;
		PartFactory<std::unique_ptr<Audiolizer>> audiolizer;
		PartFactory<std::unique_ptr<RumbleHandler>> rumbleHandler;
		PartFactory<std::shared_ptr<PopupMenu>> popupMenu;
		PartFactory<std::shared_ptr<BannerHandler>> bannerHandler;
		PartFactory<std::shared_ptr<GameMenus>> gameMenus;
		PartFactory<std::shared_ptr<ScreenTutorial>> screenTutorial;

		// A step's name ("build Birth", "update Camera", "draw hud") and the
		// time it was given, 0 where it takes none.
		std::function<void(std::string_view what, float value)> trace;

		inline static SimulatorOverrides* active = nullptr;
	};

	// Tells the active trace, when there is one.
	inline void TraceStep(std::string_view what, float value = 0.0f)
	{
		if (SimulatorOverrides::active && SimulatorOverrides::active->trace)
			SimulatorOverrides::active->trace(what, value);
	}
}
