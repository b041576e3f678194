/*
 * Builds a level's simulators against one world, drives them through fixed steps and drawn frames,
 * and takes them down again. The constructor fills one slot after another, each from a test
 * factory or from the real class, and the other methods rely on those slots being filled. Update
 * carries the game state forward in a fixed sequence, while UpdateFrame calls a smaller group
 * between steps with an interpolation value; both read the same switch bytes. The remaining
 * methods route input, pass on the level's entry and answer questions by combining the world's
 * level state with fields of single simulators.
 */
#include "Game/Simulators/SimulatorCollection.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Simulators/Actors/ActorSimulator.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Actors/GhostSimulator.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/BlockerSimulator.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/Combat/CollisionSimulator.h"
#include "Game/Simulators/Combat/CrusherSimulator.h"
#include "Game/Simulators/Combat/DeathCharacterSimulator.h"
#include "Game/Simulators/Combat/FuseSimulator.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Combat/NoiseSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Combat/RespawnSimulator.h"
#include "Game/Simulators/Combat/TurretSimulator.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Movement/FlyMovementSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Pickup/PickupSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/Presentation/DropShadowSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/Presentation/FlashSimulator.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/Simulators/Presentation/GraphicsSimulator.h"
#include "Game/Simulators/Presentation/InterpolatedEntitySimulator.h"
#include "Game/Simulators/Presentation/LightSimulator.h"
#include "Game/Simulators/Presentation/OverlaySimulator.h"
#include "Game/Simulators/Presentation/SandstormSimulator.h"
#include "Game/Simulators/Presentation/ScreenParticleEffectSimulator.h"
#include "Game/Simulators/Presentation/TextSimulator.h"
#include "Game/Simulators/Presentation/TextureSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorOverrides.h"
#include "Game/Simulators/Story/CollectorSimulator.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/Simulators/Story/TutorialSimulator.h"
#include "Game/Simulators/World/AlarmSimulator.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/Simulators/World/DropSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/Simulators/World/TimeEffectSimulator.h"

#include <utility>

namespace vek
{
	namespace
	{
		// Picks the source of one slot's simulator: the factory when there is a usable one,
		// otherwise T built from the same two references. For example, with overrides active but
		// their health factory left empty, the pointer is not null, yet the factory itself tests
		// false, and a real HealthSimulator is built.
		template<class T>
		std::unique_ptr<T> Make(const SimulatorOverrides::Factory<T>* factory, SimulatorCollection& collection,
			GameWorld& world)
		{
			// The pointer has to be tested first, because it is null whenever no overrides are
			// active. The factory's result is stored without a check, so a null result leaves the
			// slot empty and trips the assert in Slot when the slot is reached through an
			// accessor.
			if (factory && *factory)
				return (*factory)(collection, world);
			return std::make_unique<T>(collection, world);
		}

		// A switch is declared by building its key; nothing keeps the key, so
		// the byte stays as its owner sets it.
		void DeclareSwitch(const char* name)
		{
			// The constructor call is the declaration and must stay, although the object is never
			// read; the cast below only marks it as used.
			const DebugSwitchKey key(DebugSwitchKey::Toggle, name, "simulator");
			(void)key;
		}

		// The constructor walks this table from top to bottom. The array takes its size from the
		// list, so an added name is declared without any other change here. Only names are passed
		// on, so the position of an entry does not tie it to a byte of Switches.
		constexpr const char* SwitchNames[] = {
			"disable*",
			"disableBirt",
			"disableBos",
			"disableLeve",
			"disableCamer",
			"disableMovemen",
			"disablePlaye",
			"disableCel",
			"disablePhysic",
			"disableCollisio",
			"disableGraphic",
			"disableRigidCharacte",
			"disableTextur",
			"disableTex",
			"disableAttac",
			"disableAnimatio",
			"disableHealt",
			"disableBehavio",
			"disableActo",
			"disableFo",
			"disableSequenc",
			"disableInteractabl",
			"disableVisualEffec",
			"disableConversatio",
			"disableScrip",
			"disablePicku",
			"disableEffec",
			"disableQues",
			"disableEarthquak",
			"disableDebu",
			"disableDro",
			"disableTutoria",
			"disableProjectil",
			"disableRespaw",
			"disableLigh",
			"disableSandstor",
			"disableAudi",
			"disableFus",
			"disableBlocke",
			"disableCrushe",
			"disableCollecto",
			"disableLiqui",
			"disableTimeEffec",
			"disableAlar",
			"disableGhos",
			"disableTurre",
			"disableDeathCharacte",
			"disableScreenParticleEffec",
			"disableDropShado",
		};

		// Callers pass a label before they act, so the latest label names the step under way. In
		// the passes the call sits inside the switch test, so a step that is switched off leaves
		// no label.
		void Trace(const char* what)
		{
			TraceStep(what);
		}
	}

	// Every simulator receives *this while the later slots are still null. A simulator's
	// constructor may therefore keep the reference, but can reach only those built before it:
	// BossSimulator's could reach the script simulator, while asking for the conversation
	// simulator would assert. The build order differs in places from the order of the members,
	// which the destructor follows, so moving a line here does not move the matching deletion.
	SimulatorCollection::SimulatorCollection(GameWorld& world) : world(world)
	{
		// Declared ahead of the simulators, so that the names exist before any simulator's
		// constructor runs.
		for (const char* name : SwitchNames)
			DeclareSwitch(name);

		// Read once, so all slots are filled from the same set of overrides even if the active
		// pointer changes during the build.
		SimulatorOverrides* overrides = SimulatorOverrides::active;
		Trace("build Debug");
		// The slot is assigned only after the simulator's constructor has returned, so a simulator
		// cannot find itself through its own accessor while it is being built.
		debug_ = Make<DebugSimulator>(overrides ? &overrides->debug : nullptr, *this, world);
		Trace("build Entity");
		entity_ = Make<EntitySimulator>(overrides ? &overrides->entity : nullptr, *this, world);
		Trace("build Birth");
		birth_ = Make<BirthSimulator>(overrides ? &overrides->birth : nullptr, *this, world);
		Trace("build Level");
		level_ = Make<LevelSimulator>(overrides ? &overrides->level : nullptr, *this, world);
		Trace("build Camera");
		camera_ = Make<CameraSimulator>(overrides ? &overrides->camera : nullptr, *this, world);
		Trace("build Movement");
		movement_ = Make<MovementSimulator>(overrides ? &overrides->movement : nullptr, *this, world);
		Trace("build Cell");
		cell_ = Make<CellSimulator>(overrides ? &overrides->cell : nullptr, *this, world);
		Trace("build Physics");
		physics_ = Make<PhysicsSimulator>(overrides ? &overrides->physics : nullptr, *this, world);
		Trace("build Player");
		// Built after cell and physics, but its slot stands before theirs, so it outlives both in
		// the destructor.
		player_ = Make<PlayerSimulator>(overrides ? &overrides->player : nullptr, *this, world);
		Trace("build Collision");
		collision_ = Make<CollisionSimulator>(overrides ? &overrides->collision : nullptr, *this, world);
		Trace("build Graphics");
		graphics_ = Make<GraphicsSimulator>(overrides ? &overrides->graphics : nullptr, *this, world);
		Trace("build RigidCharacter");
		rigidCharacter_ = Make<RigidCharacterSimulator>(overrides ? &overrides->rigidCharacter : nullptr, *this, world);
		Trace("build Texture");
		texture_ = Make<TextureSimulator>(overrides ? &overrides->texture : nullptr, *this, world);
		Trace("build Text");
		text_ = Make<TextSimulator>(overrides ? &overrides->text : nullptr, *this, world);
		Trace("build Attack");
		attack_ = Make<AttackSimulator>(overrides ? &overrides->attack : nullptr, *this, world);
		Trace("build Animation");
		animation_ = Make<AnimationSimulator>(overrides ? &overrides->animation : nullptr, *this, world);
		Trace("build Health");
		health_ = Make<HealthSimulator>(overrides ? &overrides->health : nullptr, *this, world);
		Trace("build Behavior");
		behavior_ = Make<BehaviorSimulator>(overrides ? &overrides->behavior : nullptr, *this, world);
		Trace("build Actor");
		actor_ = Make<ActorSimulator>(overrides ? &overrides->actor : nullptr, *this, world);
		Trace("build Sequence");
		sequence_ = Make<SequenceSimulator>(overrides ? &overrides->sequence : nullptr, *this, world);
		Trace("build Fow");
		fow_ = Make<FowSimulator>(overrides ? &overrides->fow : nullptr, *this, world);
		Trace("build VisualEffect");
		visualEffect_ = Make<VisualEffectSimulator>(overrides ? &overrides->visualEffect : nullptr, *this, world);
		Trace("build Script");
		script_ = Make<ScriptSimulator>(overrides ? &overrides->script : nullptr, *this, world);
		Trace("build Boss");
		// Built once level and script are in place, yet its slot lies between birth and level. On
		// the way down script and level are gone before the boss simulator is deleted, so its
		// destructor cannot reach them through the collection.
		boss_ = Make<BossSimulator>(overrides ? &overrides->boss : nullptr, *this, world);
		Trace("build Conversation");
		conversation_ = Make<ConversationSimulator>(overrides ? &overrides->conversation : nullptr, *this, world);
		Trace("build Interactable");
		// Built after visual effect, script and conversation, and also deleted after them, so
		// these four do not come down in the reverse of the order in which they were built.
		interactable_ = Make<InteractableSimulator>(overrides ? &overrides->interactable : nullptr, *this, world);
		Trace("build Pickup");
		pickup_ = Make<PickupSimulator>(overrides ? &overrides->pickup : nullptr, *this, world);
		Trace("build Effect");
		effect_ = Make<EffectSimulator>(overrides ? &overrides->effect : nullptr, *this, world);
		Trace("build Quest");
		quest_ = Make<QuestSimulator>(overrides ? &overrides->quest : nullptr, *this, world);
		Trace("build Drop");
		drop_ = Make<DropSimulator>(overrides ? &overrides->drop : nullptr, *this, world);
		Trace("build Earthquake");
		earthquake_ = Make<EarthquakeSimulator>(overrides ? &overrides->earthquake : nullptr, *this, world);
		Trace("build Tutorial");
		tutorial_ = Make<TutorialSimulator>(overrides ? &overrides->tutorial : nullptr, *this, world);
		Trace("build Projectile");
		projectile_ = Make<ProjectileSimulator>(overrides ? &overrides->projectile : nullptr, *this, world);
		Trace("build Respawn");
		respawn_ = Make<RespawnSimulator>(overrides ? &overrides->respawn : nullptr, *this, world);
		Trace("build Light");
		light_ = Make<LightSimulator>(overrides ? &overrides->light : nullptr, *this, world);
		Trace("build Sandstorm");
		sandstorm_ = Make<SandstormSimulator>(overrides ? &overrides->sandstorm : nullptr, *this, world);
		Trace("build Audio");
		audio_ = Make<AudioSimulator>(overrides ? &overrides->audio : nullptr, *this, world);
		Trace("build Fuse");
		fuse_ = Make<FuseSimulator>(overrides ? &overrides->fuse : nullptr, *this, world);
		Trace("build Blocker");
		blocker_ = Make<BlockerSimulator>(overrides ? &overrides->blocker : nullptr, *this, world);
		Trace("build Crusher");
		crusher_ = Make<CrusherSimulator>(overrides ? &overrides->crusher : nullptr, *this, world);
		Trace("build Collector");
		collector_ = Make<CollectorSimulator>(overrides ? &overrides->collector : nullptr, *this, world);
		Trace("build Liquid");
		liquid_ = Make<LiquidSimulator>(overrides ? &overrides->liquid : nullptr, *this, world);
		Trace("build TimeEffect");
		timeEffect_ = Make<TimeEffectSimulator>(overrides ? &overrides->timeEffect : nullptr, *this, world);
		Trace("build Alarm");
		alarm_ = Make<AlarmSimulator>(overrides ? &overrides->alarm : nullptr, *this, world);
		Trace("build Ghost");
		ghost_ = Make<GhostSimulator>(overrides ? &overrides->ghost : nullptr, *this, world);
		Trace("build Noise");
		noise_ = Make<NoiseSimulator>(overrides ? &overrides->noise : nullptr, *this, world);
		Trace("build Turret");
		turret_ = Make<TurretSimulator>(overrides ? &overrides->turret : nullptr, *this, world);
		Trace("build DeathCharacter");
		deathCharacter_ = Make<DeathCharacterSimulator>(overrides ? &overrides->deathCharacter : nullptr, *this, world);
		Trace("build ScreenParticleEffect");
		screenParticleEffect_ =
			Make<ScreenParticleEffectSimulator>(overrides ? &overrides->screenParticleEffect : nullptr, *this, world);
		Trace("build InterpolatedEntity");
		interpolatedEntity_ =
			Make<InterpolatedEntitySimulator>(overrides ? &overrides->interpolatedEntity : nullptr, *this, world);
		Trace("build DropShadow");
		dropShadow_ = Make<DropShadowSimulator>(overrides ? &overrides->dropShadow : nullptr, *this, world);
		Trace("build Overlay");
		overlay_ = Make<OverlaySimulator>(overrides ? &overrides->overlay : nullptr, *this, world);
		Trace("build Flash");
		flash_ = Make<FlashSimulator>(overrides ? &overrides->flash : nullptr, *this, world);
		Trace("build FlyMovement");
		// The last one built: its constructor is the only one that can reach all the other
		// simulators.
		flyMovement_ = Make<FlyMovementSimulator>(overrides ? &overrides->flyMovement : nullptr, *this, world);
	}

	// The resets run in the reverse of the member declarations, which is the order the implicit
	// destruction of the members would take too, but here with a label before each deletion. A new
	// simulator needs its reset at the place that matches its member. If it were left out, it
	// would be deleted only after this body ends, when every other slot is already empty.
	SimulatorCollection::~SimulatorCollection()
	{
		// A debug menu's callbacks may reach any simulator: it goes first.
		if (debug_)
			debug_->CloseMenu();
		Trace("delete FlyMovement");
		// A reset clears the slot before it runs the destructor. A simulator being deleted thus
		// finds its own slot and those already reset null, where the accessors assert, while the
		// slots still to be reset can be used.
		flyMovement_.reset();
		Trace("delete Flash");
		flash_.reset();
		Trace("delete Overlay");
		overlay_.reset();
		Trace("delete DropShadow");
		dropShadow_.reset();
		Trace("delete InterpolatedEntity");
		interpolatedEntity_.reset();
		Trace("delete ScreenParticleEffect");
		screenParticleEffect_.reset();
		Trace("delete DeathCharacter");
		deathCharacter_.reset();
		Trace("delete Turret");
		turret_.reset();
		Trace("delete Noise");
		noise_.reset();
		Trace("delete Ghost");
		ghost_.reset();
		Trace("delete Alarm");
		alarm_.reset();
		Trace("delete TimeEffect");
		timeEffect_.reset();
		Trace("delete Liquid");
		liquid_.reset();
		Trace("delete Collector");
		collector_.reset();
		Trace("delete Crusher");
		crusher_.reset();
		Trace("delete Blocker");
		blocker_.reset();
		Trace("delete Fuse");
		fuse_.reset();
		Trace("delete Audio");
		audio_.reset();
		Trace("delete Sandstorm");
		sandstorm_.reset();
		Trace("delete Light");
		light_.reset();
		Trace("delete Respawn");
		respawn_.reset();
		Trace("delete Projectile");
		projectile_.reset();
		Trace("delete Tutorial");
		tutorial_.reset();
		Trace("delete Earthquake");
		earthquake_.reset();
		Trace("delete Drop");
		drop_.reset();
		Trace("delete Quest");
		quest_.reset();
		Trace("delete Effect");
		effect_.reset();
		Trace("delete Pickup");
		pickup_.reset();
		Trace("delete Script");
		script_.reset();
		Trace("delete Conversation");
		conversation_.reset();
		Trace("delete VisualEffect");
		visualEffect_.reset();
		Trace("delete Interactable");
		interactable_.reset();
		Trace("delete Sequence");
		sequence_.reset();
		Trace("delete Fow");
		fow_.reset();
		Trace("delete Actor");
		actor_.reset();
		Trace("delete Behavior");
		behavior_.reset();
		Trace("delete Health");
		health_.reset();
		Trace("delete Animation");
		animation_.reset();
		Trace("delete Attack");
		attack_.reset();
		Trace("delete Text");
		text_.reset();
		Trace("delete Texture");
		texture_.reset();
		Trace("delete RigidCharacter");
		rigidCharacter_.reset();
		Trace("delete Graphics");
		graphics_.reset();
		Trace("delete Collision");
		collision_.reset();
		Trace("delete Physics");
		physics_.reset();
		Trace("delete Cell");
		cell_.reset();
		Trace("delete Player");
		// Deleted after collision, physics and cell, but before movement, so movement is still
		// there for the player simulator's destructor.
		player_.reset();
		Trace("delete Movement");
		movement_.reset();
		Trace("delete Camera");
		camera_.reset();
		Trace("delete Level");
		level_.reset();
		Trace("delete Boss");
		boss_.reset();
		Trace("delete Birth");
		birth_.reset();
		Trace("delete Entity");
		entity_.reset();
		Trace("delete Debug");
		// Its menu was closed at the top, but the simulator itself goes last, so the destructors
		// of all the others can still reach it.
		debug_.reset();
	}

	// Runs one fixed step. A simulator sees what the earlier ones changed in this same step, while
	// changes made by later ones reach it only in the next, so moving a block shifts such effects
	// by a step. The calls below the disableAll test dereference their slots directly, without the
	// assert in Slot.
	void SimulatorCollection::Update(const UpdateContext& time, const UpdateContext& unscaledTime)
	{
		Trace("flush");
		// Runs ahead of every simulator and before disableAll is read, so the flush goes on even
		// while the rest of the step is stopped.
		world.levelState.entitySystem.FlushRemovedEntities();
		Trace("update Entity");
		Slot(entity_).Update();
		// Leaves before the asserts at the end as well. UpdateFrame does not read this byte, so
		// drawn frames keep animating while the fixed step is held.
		if (switches.disableAll)
			return;

		if (!switches.disableBirth)
		{
			Trace("update Birth");
			birth_->Update(time);
		}
		if (!switches.disableTimeEffect)
		{
			Trace("update TimeEffect");
			timeEffect_->Update(time);
		}
		if (!switches.disableSequence)
		{
			Trace("update Sequence");
			sequence_->Update(time);
		}
		if (!switches.disableLevel)
		{
			Trace("update Level");
			level_->Update(time);
		}
		if (!switches.disableSandstorm)
		{
			Trace("update Sandstorm");
			sandstorm_->Update(time);
		}
		if (!switches.disableBlocker)
		{
			Trace("update Blocker");
			blocker_->Update();
		}
		// The only step that also needs a current level; without one it is skipped, whatever its
		// switch says.
		if (!switches.disableCollector && world.levelState.currentLevel)
		{
			Trace("update Collector");
			collector_->Update();
		}
		if (!switches.disableFuse)
		{
			Trace("update Fuse");
			fuse_->Update(time);
		}
		if (!switches.disablePlayer)
		{
			Trace("update Player");
			player_->Update(time);
		}
		if (!switches.disableBoss)
		{
			Trace("update Boss");
			boss_->Update(time);
		}
		if (!switches.disableAlarm)
		{
			Trace("update Alarm");
			alarm_->Update(time);
		}
		if (!switches.disableBehavior)
		{
			Trace("update Behavior");
			behavior_->Update(time);
		}
		if (!switches.disableTurret)
		{
			Trace("update Turret");
			turret_->Update(time);
		}
		// First half of movement, ahead of physics; PostPhysicsUpdate below is the second half.
		// One switch governs both, so the two halves run together or not at all.
		if (!switches.disableMovement)
		{
			Trace("first Movement");
			movement_->Update(time);
		}
		// Has no switch of its own, so only disableAll stops it. Like movement it is called twice,
		// with LimitSpeed following after physics.
		Trace("update FlyMovement");
		flyMovement_->Update(time);
		if (!switches.disableGhost)
		{
			Trace("update Ghost");
			ghost_->Update(time);
		}
		if (!switches.disableProjectile)
		{
			Trace("update Projectile");
			projectile_->Update(time);
		}
		if (!switches.disableCell)
		{
			Trace("update Cell");
			cell_->Update();
		}
		if (!switches.disableAttack)
		{
			Trace("update Attack");
			attack_->Update(time);
		}
		if (!switches.disableScript)
		{
			Trace("update Script");
			script_->Update(time);
		}
		// Must stay between the two movement calls, since PostPhysicsUpdate is meant to find the
		// bodies already stepped. Setting only disablePhysics leaves both movement halves running.
		if (!switches.disablePhysics)
		{
			Trace("update Physics");
			physics_->Update(time);
		}
		if (!switches.disableMovement)
		{
			Trace("second Movement");
			movement_->PostPhysicsUpdate(time);
		}
		Trace("limit FlyMovement");
		// Placed after physics and the second movement half, so the limit applies to speeds as
		// they left them in this step.
		flyMovement_->LimitSpeed();
		if (!switches.disableCrusher)
		{
			Trace("update Crusher");
			crusher_->Update(time);
		}
		// Comes after attack, projectile, physics and crusher, so whatever they changed in this
		// step is in place when health runs. Placed before them, it would see those changes a step
		// late.
		if (!switches.disableHealth)
		{
			Trace("update Health");
			health_->Update(time);
		}
		if (!switches.disableEarthquake)
		{
			Trace("update Earthquake");
			earthquake_->Update(time);
		}
		if (!switches.disableScreenParticleEffect)
		{
			Trace("update ScreenParticleEffect");
			screenParticleEffect_->Update();
		}
		if (!switches.disableCamera)
		{
			Trace("update Camera");
			// The only simulator here that is given both contexts, so it can tell the scaled time
			// from the time as the game received it.
			camera_->Update(time, unscaledTime);
		}
		if (!switches.disableAnimation)
		{
			Trace("update Animation");
			animation_->Update();
		}
		if (!switches.disableTutorial)
		{
			Trace("update Tutorial");
			tutorial_->Update();
		}
		if (!switches.disableVisualEffect)
		{
			Trace("update VisualEffect");
			visualEffect_->Update(time);
		}
		if (!switches.disableConversation)
		{
			Trace("update Conversation");
			conversation_->Update(time);
		}
		if (!switches.disableInteractable)
		{
			Trace("update Interactable");
			interactable_->Update(time);
		}
		if (!switches.disableLiquid)
		{
			Trace("update Liquid");
			liquid_->Update(time);
		}
		if (!switches.disableFow)
		{
			Trace("update Fow");
			fow_->Update();
		}
		if (!switches.disablePickup)
		{
			Trace("update Pickup");
			pickup_->Update(time);
		}
		if (!switches.disableDeathCharacter)
		{
			Trace("update DeathCharacter");
			deathCharacter_->Update(time);
		}
		if (!switches.disableEffect)
		{
			Trace("update Effect");
			effect_->Update();
		}
		if (!switches.disableQuest)
		{
			Trace("update Quest");
			quest_->Update(time);
		}
		if (!switches.disableLight)
		{
			Trace("update Light");
			// The fixed step only records rotations; the light levels advance in UpdateFrame,
			// under the same switch.
			light_->RecordRotations();
		}
		if (!switches.disableDropShadow)
		{
			Trace("update DropShadow");
			dropShadow_->Update();
		}
		// Overlay, interpolated entity and flash have no switch, so they run in every step that
		// gets past disableAll.
		Trace("update Overlay");
		overlay_->Update(time);
		if (!switches.disableAudio)
		{
			Trace("update Audio");
			audio_->Update(time);
		}
		Trace("update InterpolatedEntity");
		interpolatedEntity_->Update();
		Trace("update Flash");
		flash_->Update(time);
		// These four get no call in this pass. The asserts only check, in builds that keep them,
		// that each slot is filled unless its switch is set.
		assert(switches.disableGraphics || graphics_);
		assert(switches.disableRigidCharacter || rigidCharacter_);
		assert(switches.disableTexture || texture_);
		assert(switches.disableText || text_);
	}

	// Runs per drawn frame and changes simulators that Update also steps: effect, light, crusher
	// and player are called in both passes. Their switches silence both calls. Rigid character,
	// texture and text are called only here, and the arguments differ, as some need the elapsed
	// time, some the interpolation and some both.
	void SimulatorCollection::UpdateFrame(float frameTime, float interpolation)
	{
		if (!switches.disableRigidCharacter)
		{
			Trace("frame RigidCharacter");
			rigidCharacter_->UpdateFrame(frameTime, interpolation);
		}
		if (!switches.disableTexture)
		{
			Trace("frame Texture");
			texture_->UpdateFrame(interpolation);
		}
		if (!switches.disableText)
		{
			Trace("frame Text");
			text_->UpdateFrame(frameTime);
		}
		if (!switches.disableEffect)
		{
			Trace("frame Effect");
			effect_->UpdateFrame(frameTime, interpolation);
		}
		if (!switches.disableLight)
		{
			Trace("frame Light");
			light_->UpdateLevels(frameTime);
		}
		if (!switches.disableCrusher)
		{
			Trace("frame Crusher");
			crusher_->UpdateFrame();
		}
		if (!switches.disablePlayer)
		{
			Trace("frame Player");
			player_->UpdateFrame(interpolation);
		}
	}

	void SimulatorCollection::OnLevelEntered()
	{
		Slot(flash_).OnLevelEntered();
		// Quest progress counts in a level loaded from a save, and in every
		// level with a definition that is no challenge cave.
		const LevelDefinition* level = world.levelState.currentLevel;
		// The flag is only ever raised here, never cleared. With entryKind 3 it is raised even
		// without a level or in a challenge cave; with another kind, a null level leaves it as it
		// was. The null test has to come before isChallengeCave is read.
		if (world.levelState.entryKind == 3 || (level && !level->isChallengeCave))
			Slot(quest_).levelFlag = true;
		Slot(fow_).OnLevelEntered();
	}

	// Each handler is asked only if those before it declined, so input taken by a sequence never
	// reaches the player.
	bool SimulatorCollection::HandleInput(UserInput& input)
	{
		if (Slot(sequence_).HandleInput(input))
			return true;
		if (Slot(player_).HandleInput(input))
			return true;
		CameraSimulator& camera = Slot(camera_);
		// The flag is tested first, so with the test off the camera's handler is not called and
		// the input counts as not taken.
		return camera.zoomBiasTest && camera.HandleDebugInput(input);
	}

	// Scans for the first unfinished sequence and falls back on the script and player state. With
	// a finished "Intro", then a running "Death", then a waiting "Intro", the first is skipped and
	// the second ends the scan, so the fallback decides. With a running "Intro" in front the
	// answer is true at once.
	bool SimulatorCollection::IsInCutscene() const
	{
		// A running death alone is no cutscene; whatever waits behind it does
		// not count either, since only the first unfinished sequence runs.
		for (const std::shared_ptr<Sequence>& sequence : world.levelState.activeSequences)
		{
			if (sequence->done)
				continue;
			if (sequence->typeName != "Death")
				return true;
			// Leaves the loop rather than returning false, since frozen input or a message can
			// still make this a cutscene during a death.
			break;
		}
		// Also reached when the list is empty or all its sequences are done.
		return Slot(script_).playerInputFrozen || Slot(player_).messageState >= 2;
	}

	// The script's event flag answers first, without a look at the player.
	bool SimulatorCollection::IsPlayerFrozen() const
	{
		if (Slot(script_).specialEvent)
			return true;
		const PlayerComponent* player = world.levelState.GetPlayerComponent();
		// A level without a player component counts as not frozen.
		return player && player->carrying;
	}
}
