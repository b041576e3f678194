/*
 * Replaces the game's simulators, presentation parts and menus with subclasses that note how they
 * are called, so a test can check order and arguments. Notes go either into one shared
 * CallRecorder, which shows the order across parts, or into vectors on the fake itself, which keep
 * fuller arguments. Some fakes swallow a call, others note it and then run the base class.
 * SimulatorFakes installs factories for all but the two faders. The recorder must outlive the
 * fakes, since they hold it by reference and some write to it while being destroyed.
 */
#pragma once

#include "Common/Engine/UpdateContext.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Medializers/Audiolizer.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Medializers/Presentation/RumbleHandler.h"
#include "Game/Medializers/Visualizer.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Simulators/Actors/GhostSimulator.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Combat/RespawnSimulator.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/Presentation/FlashSimulator.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/Simulators/Presentation/GraphicsSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorOverrides.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/Simulators/World/DropSimulator.h"
#include "Game/Simulators/World/TimeEffectSimulator.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "Menus/PopupMenu.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek::test
{
	// One list of calls, in the order they happened, that the collection's
	// and the game's trace and every recording fake below write to.
	class CallRecorder
	{
	public:
		// One entry of the log. It carries a single number, so calls with richer arguments are
		// kept in lists on the fakes instead.
		struct Call
		{
			// An owned copy, because callers pass views of temporary strings, such as names joined
			// together for one call.
			std::string what;
			// 0 also stands for a call that gave no number, so a zero here does not tell the two
			// apart.
			float value = 0.0f;
		};

		// Appends without merging, so a call made twice gives two entries.
		void Add(std::string_view what, float value = 0.0f) { calls.push_back({std::string(what), value}); }
		// Lets a test drop the entries of its setup. The fakes keep writing to the same recorder
		// afterwards.
		void Clear() { calls.clear(); }
		// The names of the calls, in order.
		std::vector<std::string> Names() const;
		// The names of the calls that begin with the prefix, in order.
		std::vector<std::string> NamesStartingWith(std::string_view prefix) const;
		// The value of the first call of that name; fails the test without one.
		float ValueOf(std::string_view what) const;
		// Compares whole names: "update" does not match "update Debug". Unlike ValueOf, a miss
		// does not fail the test.
		bool Contains(std::string_view what) const;

		// Public, so a test can also check positions and values directly. Any Add may reallocate
		// it, so references to entries do not last across further calls.
		std::vector<Call> calls;
	};

	// The stand-ins. Each records its calls into the recorder under names
	// like "spawn player"; flags of the tests' choosing give the answers.
	class RecordingDebugSimulator : public DebugSimulator
	{
	public:
		// Takes the three arguments that FakeSlot passes to each simulator it builds; a new
		// simulator fake needs the same constructor shape.
		RecordingDebugSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: DebugSimulator(collection, world), calls(calls)
		{}
		// Replaces the base update, so the log entry with the step is all that happens.
		void Update(const UpdateContext& time) override { calls.Add("update Debug", time.timeStep); }
		bool HasOpenMenu() const override { return menuOpen; }
		// Reports the input as not taken, whatever menuOpen says, and the entry shows that the
		// debug menu was asked.
		bool HandleMenuInput(UserInput&) override
		{
			calls.Add("input debug menu");
			return false;
		}
		void DrawMenu(DrawContext&) override { calls.Add("draw debug menu"); }

		CallRecorder& calls;
		// Set by the test; nothing in this fake changes it.
		bool menuOpen = false;
	};

	// Notes which group of patch entities was asked for and creates none of them.
	class RecordingBirthSimulator : public BirthSimulator
	{
	public:
		RecordingBirthSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: BirthSimulator(collection, world), calls(calls)
		{}
		void CreatePatchEntities(EntitySelection selection) override
		{
			// Any selection other than PersistentOnly is logged as non-persistent, so a further
			// enumerator would need a name of its own here.
			calls.Add(selection == EntitySelection::PersistentOnly ? "patch entities persistent"
																   : "patch entities non-persistent");
		}

		CallRecorder& calls;
	};

	// Splits its notes: the steps of preparing a level go to the shared log, where their order
	// against other parts matters, while frequent calls go to lists on the fake.
	class RecordingLevelSimulator : public LevelSimulator
	{
	public:
		RecordingLevelSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: LevelSimulator(collection, world), calls(calls)
		{}
		// The three preparation steps leave the tiles and entities as they are; a test that needs
		// their results has to set them up itself.
		void RegrowInitialTiles() override { calls.Add("regrow initial tiles"); }
		void RegisterEmbeddedEntities() override { calls.Add("register embedded entities"); }
		void RebuildTileDecals() override { calls.Add("rebuild tile decals"); }
		// Kept in order, not recorded: hits come every step.
		TileDamageResult DamageTile(const iVector2& tile, const TileDamageRequest& request, bool quietBlock,
			bool silent) override
		{
			// Records the request in full, and does so even when the configured answer says
			// something other than damage.
			tileHits.push_back({tile, request, quietBlock, silent});
			// The same answer for each hit until the test changes it; no tile loses health here.
			return tileHitResult;
		}
		// One material everywhere, as the test sets it; empty for none.
		mapped_const_string_ref GetMaterialAt(const fpVector2&) const override { return material; }
		// Kept, not recorded: the store and the restore ask.
		void RecheckLevelDone(bool force) override { levelDoneChecks.push_back(force); }

		// Filled by position in DamageTile, so the order of the fields has to match the braces
		// there. The two flags are both bool, and swapping them would still compile.
		struct TileHit
		{
			iVector2 tile;
			TileDamageRequest request;
			bool quietBlock = false;
			bool silent = false;
		};

		CallRecorder& calls;
		std::vector<TileHit> tileHits;
		// One entry per check, holding its force flag; the check itself is not carried out.
		std::vector<bool> levelDoneChecks;
		// Damaged by default. A test sets another result before the hit to lead the caller down a
		// different branch.
		TileDamageResult tileHitResult = TileDamageResult::Damaged;
		mapped_const_string_ref material;
	};

	// Keeps the loops asked for, in order.
	class RecordingAudioSimulator : public AudioSimulator
	{
	public:
		// Filled by position in PlayLoop. Pitch and volume are both float, so a change of order
		// would compile and silently swap them.
		struct Loop
		{
			EntityId entity = 0;
			std::string loop;
			float pitch = 0.0f;
			float volume = 0.0f;
		};

		RecordingAudioSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: AudioSimulator(collection, world), calls(calls)
		{}
		// Starts no loop and returns null, so callers under test have to cope with getting no
		// state back.
		LoopState* PlayLoop(EntityId entity, mapped_const_string_ref loop, float pitch, float volume) override
		{
			// A caller that asks for its loop every step gets one entry per step, not one per
			// loop.
			loops.push_back({entity, loop.ToStdString(), pitch, volume});
			return nullptr;
		}

		CallRecorder& calls;
		std::vector<Loop> loops;
	};

	// Keeps the hooks returned, then returns them as the real one does.
	class RecordingProjectileSimulator : public ProjectileSimulator
	{
	public:
		RecordingProjectileSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: ProjectileSimulator(collection, world), calls(calls)
		{}
		// The one override here that goes on to the base class; firing, impacts and spreading stop
		// at the fake.
		void ReturnHook(ProjectileComponent& projectile) override;
		// Creates no projectile and returns null, so code that adjusts the projectile it fired
		// sees the failure path.
		ProjectileComponent* Fire(mapped_const_string_ref type, EntityId owner, mapped_const_string_ref weapon,
			const fpVector2& position, const fpVector2& direction) override
		{
			fired.push_back({type.ToStdString(), owner, weapon.ToStdString(), position, direction});
			return nullptr;
		}
		// Recorded as "projectile impact" with the projectile's entity id.
		void Impact(ProjectileComponent& projectile, const fpVector2& position, EntityId target) override;
		// Default arguments follow the static type of the call: through a ProjectileSimulator the
		// base's default applies, through this type the one written here.
		void SpreadEntity(const iVector2& tile, mapped_const_string_ref type, SpreadComponent* source,
			bool inPlace = false) override
		{
			spreads.push_back({tile, type.ToStdString(), source, inPlace});
		}

		// Describes one request to spread; the entity itself is not created.
		struct Spread
		{
			iVector2 tile;
			std::string type;
			// Kept as an address and not owned. Compare it freely, but read through it just while
			// the component still exists.
			SpreadComponent* source = nullptr;
			bool inPlace = false;
		};

		// Position and direction have the same type, so the braces in Fire must keep the order of
		// these fields.
		struct Shot
		{
			std::string type;
			EntityId owner = 0;
			std::string weapon;
			fpVector2 position;
			fpVector2 direction;
		};

		CallRecorder& calls;
		// Holds ids rather than references, so the entries stay usable after a projectile is gone.
		// A hook returned twice appears twice.
		std::vector<EntityId> returnedHooks;
		std::vector<Shot> fired;
		std::vector<Spread> spreads;
	};

	// Records each damaged entity as "boss damaged" with its id.
	class RecordingBossSimulator : public BossSimulator
	{
	public:
		RecordingBossSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: BossSimulator(collection, world), calls(calls)
		{}
		void OnBossDamaged(const DamageRequest&, EntityId entity) override
		{
			// A float holds whole numbers exactly up to 16,777,216; an id of 16,777,217 would be
			// logged as 16,777,216. Test ids have to stay below that for an exact comparison.
			calls.Add("boss damaged", static_cast<float>(entity));
		}

		CallRecorder& calls;
	};

	// Stands still: updates are logged, targets are collected, and the answers come from the
	// fields below.
	class RecordingCameraSimulator : public CameraSimulator
	{
	public:
		RecordingCameraSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: CameraSimulator(collection, world), calls(calls)
		{}
		void Update(const UpdateContext& time, const UpdateContext& unscaledTime) override
		{
			// Two entries per update, scaled time first. At half speed with a step of 0.1, the log
			// reads "camera time" 0.05 and then "camera unscaled time" 0.1.
			calls.Add("camera time", time.timeStep);
			calls.Add("camera unscaled time", unscaledTime.timeStep);
		}
		// The entry is made whether or not the input is taken, so the log shows how far input
		// travelled before a part claimed it.
		bool HandleDebugInput(UserInput&) override
		{
			calls.Add("input camera");
			return takesInput;
		}
		// Kept in order, not recorded: targets come every step.
		float RequestTarget(const fpVector2& position, int32_t priority, bool instant, float speed,
			int32_t easing) override
		{
			targets.push_back({position, priority, instant, speed, easing});
			// A test raises this value to make the caller believe the camera has rested at the
			// target for that long.
			return timeAtTarget;
		}
		bool IsTargetActive() const override { return targetActive; }

		// Holds the arguments of one RequestTarget call, filled by position.
		struct Target
		{
			fpVector2 position;
			int32_t priority = 0;
			bool instant = false;
			float speed = 0.0f;
			int32_t easing = 0;
		};

		CallRecorder& calls;
		bool takesInput = false;
		std::vector<Target> targets;
		float timeAtTarget = 0.0f;
		// Independent of `targets`: a request does not switch it on, the test does.
		bool targetActive = false;
	};

	// Answers questions about the player from fields and collects the gains. Overrides with empty
	// bodies leave no trace in the log either.
	class RecordingPlayerSimulator : public PlayerSimulator
	{
	public:
		RecordingPlayerSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: PlayerSimulator(collection, world), calls(calls)
		{}
		void Update(const UpdateContext& time) override { calls.Add("player time", time.timeStep); }
		bool HandleInput(UserInput&) override
		{
			calls.Add("input player");
			// With true, the input counts as taken by the player, which a test can use to see
			// which parts are still asked afterwards.
			return takesInput;
		}
		// Logs the moment of spawning without making entities, so a test that needs a player has
		// to create one.
		void SpawnPlayerAndBuddy() override { calls.Add("spawn player"); }
		// The stand-in leaves the player entity and the persistent state alone.
		void OnPlayerComponentAdded(PlayerComponent&) override {}
		// Leaves no entry, so a test cannot tell from this fake whether saving was asked for.
		void SaveHealth() override {}
		bool IsInputBlocked() const override { return inputBlocked; }
		bool IsInterfaceBlocking() const override { return false; }
		void RefreshUpgrades() override {}
		float GetDieselDropChance() const override { return dieselOrbChance; }
		bool HasResourceExploder() const override { return resourceExploder; }

		CallRecorder& calls;
		bool takesInput = false;
		bool inputBlocked = false;
		float dieselOrbChance = 0.0f;
		bool resourceExploder = false;

		// What the drops hand the player, kept in order.
		struct Gain
		{
			// The amount of this one call, not a running total; a test adds the entries up if it
			// wants the sum.
			int32_t amount = 0;
			// The meaning depends on the list. AddExperience(25, true) is kept as {25, 1}, while
			// AddMoney(10, 2) is kept as {10, 2} with the display kind.
			int32_t kind = 0;
		};
		// kind: 1 when the experience is granted immediately (without the meter).
		void AddExperience(int32_t amount, bool immediate) override { experience.push_back({amount, immediate ? 1 : 0}); }
		// The money is noted and not credited, so the player's balance does not change.
		void AddMoney(int32_t amount, int32_t displayKind) override { money.push_back({amount, displayKind}); }
		std::vector<Gain> experience;
		std::vector<Gain> money;
	};

	// Records the health setters ("set health", "heal", "cap health" with the
	// value, the armour calls with the entity) and then does what the
	// simulator does.
	class RecordingHealthSimulator : public HealthSimulator
	{
	public:
		RecordingHealthSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: HealthSimulator(collection, world), calls(calls)
		{}
		void SetHealth(EntityId entity, float health) override
		{
			// Logged before the base runs, so anything the base call causes to be logged comes
			// after this entry. The value is the one requested, which need not be the health that
			// results.
			calls.Add("set health", health);
			HealthSimulator::SetHealth(entity, health);
		}
		bool Heal(EntityId entity, float amount, float cap) override
		{
			// The amount asked for; the cap is not logged, and the return value is the base's real
			// answer.
			calls.Add("heal", amount);
			return HealthSimulator::Heal(entity, amount, cap);
		}
		void CapHealth(EntityId entity, float maximum) override
		{
			calls.Add("cap health", maximum);
			HealthSimulator::CapHealth(entity, maximum);
		}
		// "set armor <name>" and "reset armor", with the entity's id.
		bool SetArmor(EntityId entity, const char* armor) override
		{
			// The armour is part of the name: SetArmor(7, "iron") gives "set armor iron" with
			// value 7. The pointer must not be null, since it is appended as a C string.
			calls.Add(std::string("set armor ") + armor, static_cast<float>(entity));
			return HealthSimulator::SetArmor(entity, armor);
		}
		bool ResetDefaultArmor(EntityId entity) override
		{
			// Uses a fixed name, so the "set armor " prefix does not pick up resets.
			calls.Add("reset armor", static_cast<float>(entity));
			return HealthSimulator::ResetDefaultArmor(entity);
		}

		CallRecorder& calls;
	};

	// Notes settling, solids and crushes, and leaves the bodies alone for those calls.
	class RecordingPhysicsSimulator : public PhysicsSimulator
	{
	public:
		RecordingPhysicsSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: PhysicsSimulator(collection, world), calls(calls)
		{}
		void SettleAll() override { calls.Add("settle physics"); }
		// Each call's rectangles, with the number of entities made before it.
		void CreateStaticSolids(const std::vector<fpRect>& rectangles) override
		{
			// Both lists grow by one in each call, so index i in either belongs to the same call.
			// Keep the two pushes together.
			staticSolids.push_back(rectangles);
			// Read at the time of the call: if the last id given out was 12, 12 is stored, and
			// entities made later do not change it. This shows whether the solids came before or
			// after the entities.
			entitiesBeforeSolids.push_back(world.levelState.entitySystem.lastId);
		}

		void HandleCrush(EntityId crusher, const fpRect& rectangle) override
		{
			// The crush is noted with its area, and no entity is hurt by it.
			crushes.push_back({crusher, rectangle});
		}

		// The crusher has no default value, so a Crush should be made with both fields given, as
		// HandleCrush does.
		struct Crush
		{
			EntityId crusher;
			fpRect rectangle;
		};

		CallRecorder& calls;
		std::vector<Crush> crushes;
		std::vector<std::vector<fpRect>> staticSolids;
		std::vector<uint32_t> entitiesBeforeSolids;
	};

	// Replaces just the input handling; everything else is the real sequence simulator.
	class RecordingSequenceSimulator : public SequenceSimulator
	{
	public:
		RecordingSequenceSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: SequenceSimulator(collection, world), calls(calls)
		{}
		bool HandleInput(UserInput&) override
		{
			calls.Add("input sequence");
			return takesInput;
		}

		CallRecorder& calls;
		bool takesInput = false;
	};

	// Controls whether a conversation seems to be running and keeps the names of those started or
	// offered.
	class RecordingConversationSimulator : public ConversationSimulator
	{
	public:
		RecordingConversationSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: ConversationSimulator(collection, world), calls(calls)
		{}
		bool HandleInput(UserInput&) override
		{
			calls.Add("input conversation");
			// Claims the input each time it is asked, unlike the fakes with a takesInput flag.
			// Parts asked after it should not see the input if the caller stops at the first
			// taker.
			return true;
		}
		mapped_const_string_ref FindRunningConversation() const override
		{
			// The one name reported while `active` is set; otherwise the empty reference stands
			// for no conversation.
			return active ? InternString("tg_talk") : mapped_const_string_ref();
		}
		void StartConversation(mapped_const_string_ref conversation, bool /*forceCamera*/ = false) override
		{
			// Does not set `active`, so after a start FindRunningConversation still reports what
			// the test chose.
			started.push_back(conversation.ToStdString());
		}

		CallRecorder& calls;
		bool active = false;
		std::vector<std::string> started;

		// Every offer made, before the queue's own rule drops repeats.
		void OfferBuddyConversation(mapped_const_string_ref conversation, EntityId entity, bool force) override
		{
			// Noted first and then passed on, so the real queue still fills and two offers of one
			// conversation give two entries here.
			offers.push_back(conversation.ToStdString());
			ConversationSimulator::OfferBuddyConversation(conversation, entity, force);
		}
		std::vector<std::string> offers;
	};

	// The quest simulation as the player's money sees it: the money each
	// refresh of the money objectives was given.
	class RecordingQuestSimulator : public QuestSimulator
	{
	public:
		RecordingQuestSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: QuestSimulator(collection, world), calls(calls)
		{}
		// The objectives are not re-evaluated; a test checks the balances passed in, in order.
		void RefreshMinMoneyObjectives(int32_t money) override { moneyRefreshes.push_back(money); }
		void AddObjectiveProgress(const mapped_const_string_ref& quest, const mapped_const_string_ref& objective,
			int32_t amount) override
		{
			// Quest and objective become part of the name: quest "a", objective "b" and amount 3
			// give "add progress a b" with value 3.
			calls.Add("add progress " + quest.ToStdString() + " " + objective.ToStdString(), float(amount));
		}

		CallRecorder& calls;
		std::vector<int32_t> moneyRefreshes;
	};

	// Replaces the level-start hook alone, so no start scripts run from it while its place in the
	// order is logged.
	class RecordingScriptSimulator : public ScriptSimulator
	{
	public:
		RecordingScriptSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: ScriptSimulator(collection, world), calls(calls)
		{}
		void OnLevelStart() override { calls.Add("script level start"); }

		CallRecorder& calls;
	};

	class RecordingRespawnSimulator : public RespawnSimulator
	{
	public:
		RecordingRespawnSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: RespawnSimulator(collection, world), calls(calls)
		{}
		// The logged name differs from the method's, so tests must look for "respawn level start".
		void RespawnPass() override { calls.Add("respawn level start"); }

		CallRecorder& calls;
	};

	// Logs entering the level and keeps the tiles to be revealed in two lists, without changing
	// the fog.
	class RecordingFowSimulator : public FowSimulator
	{
	public:
		RecordingFowSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: FowSimulator(collection, world), calls(calls)
		{}
		void OnLevelEntered() override { calls.Add("fow level entered"); }
		void Reveal(int32_t x, int32_t y) override { revealed.push_back({x, y}); }
		// Goes to its own list and not through Reveal, so a dug tile does not show up in
		// `revealed`.
		void RevealDugTile(int32_t x, int32_t y) override { dugTiles.push_back({x, y}); }

		CallRecorder& calls;
		std::vector<iVector2> revealed;
		std::vector<iVector2> dugTiles;
	};

	// Keeps the hit feedback and destroy effects played, in order.
	class RecordingEffectSimulator : public EffectSimulator
	{
	public:
		// The part of a tile hit that is kept: material, strength, cue and pitch. The first name
		// and the damage request are left out.
		struct Feedback
		{
			std::string material;
			bool weak = false;
			std::string cue;
			float pitch = 0.0f;
		};
		// Keeps material, place and the player flag; the first name passed to PlayMaterialEffect
		// is not kept.
		struct MaterialEffect
		{
			std::string material;
			fpVector2 position;
			bool player = false;
		};

		RecordingEffectSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: EffectSimulator(collection, world), calls(calls)
		{}
		void PlayTileHitEffect(mapped_const_string_ref, mapped_const_string_ref material, bool weak,
			mapped_const_string_ref cue, float pitch, const TileDamageRequest&) override
		{
			feedback.push_back({material.ToStdString(), weak, cue.ToStdString(), pitch});
		}
		void PlayMaterialEffect(mapped_const_string_ref, mapped_const_string_ref material, const fpVector2& position,
			bool player) override
		{
			materialEffects.push_back({material.ToStdString(), position, player});
		}

		CallRecorder& calls;
		std::vector<Feedback> feedback;
		std::vector<MaterialEffect> materialEffects;
	};

	class RecordingDropSimulator : public DropSimulator
	{
	public:
		// The three counts share one type and are filled by position, in the order health, water,
		// diesel.
		struct Orbs
		{
			int32_t health = 0;
			int32_t water = 0;
			int32_t diesel = 0;
			fpVector2 position;
		};

		RecordingDropSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: DropSimulator(collection, world), calls(calls)
		{}
		void SpawnOrbs(int32_t health, int32_t water, int32_t diesel, const fpVector2& position) override
		{
			// One entry per call, even with all counts 0, so an empty list means that SpawnOrbs
			// was not called.
			orbs.push_back({health, water, diesel, position});
		}
		// Kills are kept by the dying entity's id; nothing is dropped.
		void Drop(DropComponent& component) override { dropped.push_back(component.owner ? component.owner->id : 0); }

		CallRecorder& calls;
		std::vector<Orbs> orbs;
		// An entry of 0 marks a component that had no owner when it dropped.
		std::vector<EntityId> dropped;
	};

	class RecordingRigidCharacterSimulator : public RigidCharacterSimulator
	{
	public:
		// Tells which component was set up from which definition. The pointers are there to
		// compare identities; they are not owned and may dangle once the entity or definition is
		// gone.
		struct Setup
		{
			const RigidCharacterComponent* target;
			const RigidCharacterComponentDefinition* definition;
			std::string file;
		};
		RecordingRigidCharacterSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: RigidCharacterSimulator(collection, world), calls(calls)
		{}
		void SetupCharacter(RigidCharacterComponent& target, const RigidCharacterComponentDefinition& definition,
			mapped_const_string_ref file) override
		{
			// The component is left as it came, so code that later relies on a built character
			// finds none from this call.
			setups.push_back({&target, &definition, file.ToStdString()});
		}

		CallRecorder& calls;
		std::vector<Setup> setups;
	};

	class RecordingFlashSimulator : public FlashSimulator
	{
	public:
		RecordingFlashSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: FlashSimulator(collection, world), calls(calls)
		{}
		// Logged under a name of its own, so its order against "fow level entered" can be checked.
		void OnLevelEntered() override { calls.Add("flash level entered"); }

		CallRecorder& calls;
	};

	class RecordingGhostSimulator : public GhostSimulator
	{
	public:
		// Spawns no ghosts for the possessable objects that come.
		RecordingGhostSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: GhostSimulator(collection, world), calls(calls)
		{
			// Runs in the constructor body because the base has to be fully constructed before it
			// can stop listening.
			StopListening();
		}
		// The ghost component stays unchanged; the entry does not say which one it was.
		void ResetGhost(GhostComponent&) override { calls.Add("reset ghost"); }

		CallRecorder& calls;
	};

	// Keeps what the visual effects hand to the entities' visuals, in order.
	class RecordingGraphicsSimulator : public GraphicsSimulator
	{
	public:
		// Shared by both lists: entries in `colors` have a default offset, and entries in
		// `offsets` a default colour.
		struct Render
		{
			EntityId entity = 0;
			Color4 color;
			fpVector2 offset;
		};

		RecordingGraphicsSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: GraphicsSimulator(collection, world), calls(calls)
		{}
		void SetRenderColor(EntityId entity, const Color4& color) override
		{
			// The log has room for the alpha alone; the full colour is in `colors`.
			calls.Add("render color", color.a);
			colors.push_back({entity, color, {}});
		}
		void SetRenderOffset(EntityId entity, const fpVector2& offset) override
		{
			// The log gets x alone: an offset of (3, -2) is logged as 3, and the pair is kept in
			// `offsets`.
			calls.Add("render offset", offset.x);
			offsets.push_back({entity, {}, offset});
		}

		CallRecorder& calls;
		std::vector<Render> colors;
		std::vector<Render> offsets;
	};

	// Holds the time scale a test sets: its update changes nothing.
	class FixedScaleTimeEffectSimulator : public TimeEffectSimulator
	{
	public:
		// Accepts the recorder without using it, so that FakeSlot can build this type with the
		// same three arguments as the others.
		FixedScaleTimeEffectSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder&)
			: TimeEffectSimulator(collection, world)
		{}
		void Update(const UpdateContext&) override {}
	};

	// Logs the stages of a frame, which lets a test check that update, prepare and draw come in
	// the intended order and with the intended times.
	class RecordingVisualizer : public Visualizer
	{
	public:
		RecordingVisualizer(const std::shared_ptr<GameComponents>& components, CallRecorder& calls)
			: Visualizer(components), calls(calls)
		{}
		// Runs before the base destructor, so the entry marks the start of the teardown. The
		// recorder must still exist then.
		~RecordingVisualizer() override { calls.Add("delete Visualizer"); }
		void EnterLevel() override { calls.Add("visualizer enter level"); }
		void Update(const UpdateContext& time) override { calls.Add("visualizer time", time.timeStep); }
		// The second number and the batch are ignored, so neither can be checked through this
		// fake.
		void Prepare(float frameTime, float, GenericBatch*) override { calls.Add("visualizer frame time", frameTime); }
		void Draw(DrawContext&) override { calls.Add("visualizer draw"); }
		bool HandleInput(UserInput&) override
		{
			calls.Add("input visualizer");
			return takesInput;
		}

		CallRecorder& calls;
		bool takesInput = false;
	};

	class RecordingAudiolizer : public Audiolizer
	{
	public:
		RecordingAudiolizer(const std::shared_ptr<GameComponents>& components, CallRecorder& calls)
			: Audiolizer(components), calls(calls)
		{}
		// Together with the entries of the other presentation parts, this shows the order in which
		// their owner destroys them.
		~RecordingAudiolizer() override { calls.Add("delete Audiolizer"); }
		void Update(const UpdateContext& time) override { calls.Add("audiolizer time", time.timeStep); }

		CallRecorder& calls;
	};

	// Overrides the destructor alone, so its rumble behaviour is the real one and the log tells
	// just when it goes.
	class RecordingRumbleHandler : public RumbleHandler
	{
	public:
		RecordingRumbleHandler(const std::shared_ptr<GameComponents>& components, CallRecorder& calls)
			: RumbleHandler(components), calls(calls)
		{}
		~RecordingRumbleHandler() override { calls.Add("delete RumbleHandler"); }

		CallRecorder& calls;
	};

	class RecordingPopupMenu : public PopupMenu
	{
	public:
		// Takes the menu components that PopupMenu needs; the factory's pointer to GameComponents
		// converts to this type.
		RecordingPopupMenu(const std::shared_ptr<MenuComponents>& components, CallRecorder& calls)
			: PopupMenu(components), calls(calls)
		{}
		void Update(const UpdateContext& time) override { calls.Add("popup time", time.timeStep); }
		bool HandleInput(UserInput&) override
		{
			calls.Add("input popup");
			return takesInput;
		}
		void Draw(DrawContext&) override { calls.Add("draw popup"); }
		// Follows the `open` field, which neither the base nor the other overrides here set.
		bool IsOpen() const override { return open; }

		CallRecorder& calls;
		bool open = false;
		bool takesInput = false;
	};

	// Keeps the two forms of ShowBanner in separate lists and tracks the keyed ones as shown. It
	// has no recorder, so banner calls have no place in the shared order.
	class RecordingBannerHandler : public BannerHandler
	{
	public:
		struct Banner
		{
			std::string definition;
			std::string key;
			std::string header;
			std::string text;
			std::string icon;
		};

		void ShowBanner(mapped_const_string_ref definition, mapped_const_string_ref key, const std::string& header,
			const std::string& text, const std::string& icon) override
		{
			// Does not add to `shown`, so IsBannerShown stays false for a banner given as finished
			// text.
			banners.push_back({definition.ToStdString(), key.ToStdString(), header, text, icon});
		}
		// The keyed form is kept as (definition, header key, text key, icon)
		// with the arguments in header and text.
		void ShowBanner(mapped_const_string_ref definition, mapped_const_string_ref headerKey,
			const std::string& headerArgument, mapped_const_string_ref textKey, const std::string& textArgument,
			mapped_const_string_ref icon) override
		{
			// Six strings filled by position; the braces must follow the field order of
			// KeyedBanner, since a swap would still compile.
			keyedBanners.push_back({definition.ToStdString(), headerKey.ToStdString(), headerArgument,
				textKey.ToStdString(), textArgument, icon.ToStdString()});
			shown.push_back(definition.ToStdString());
		}
		bool IsBannerShown(mapped_const_string_ref definition) const override
		{
			return std::find(shown.begin(), shown.end(), definition.ToStdString()) != shown.end();
		}
		void HideBanner(mapped_const_string_ref definition) override
		{
			hidden.push_back(definition.ToStdString());
			// Removes every copy: a definition shown twice and hidden once no longer counts as
			// shown.
			std::erase(shown, definition.ToStdString());
		}
		void HideAllBanners() override
		{
			// Counted apart from single hides; the definitions cleared here are not added to
			// `hidden`.
			++hideAllCount;
			shown.clear();
		}

		struct KeyedBanner
		{
			std::string definition;
			std::string headerKey;
			std::string headerArgument;
			std::string textKey;
			std::string textArgument;
			std::string icon;
		};

		std::vector<Banner> banners;
		std::vector<KeyedBanner> keyedBanners;
		// Definitions of the keyed banners not hidden since.
		std::vector<std::string> shown;
		// Lists each hide that was asked for, including those for banners that were not shown.
		std::vector<std::string> hidden;
		int32_t hideAllCount = 0;
	};

	// Game menus whose answers the test sets.
	class RecordingGameMenus : public GameMenus
	{
	public:
		bool LetsWorldRun() const override { return letsWorldRun; }
		bool IsShown() const override { return shown; }
		bool HasWorldPage() const override { return worldPage; }
		bool WorldPageKeepsUndimmed() const override { return keepsUndimmed; }

		// True by default, unlike the other flags, so the world runs unless a test stops it. The
		// four flags are independent, and a test has to keep the combination plausible.
		bool letsWorldRun = true;
		bool shown = false;
		bool worldPage = false;
		bool keepsUndimmed = false;
	};

	// Needs just a recorder and is not among the parts SimulatorFakes installs, so it has to be
	// constructed separately.
	class RecordingEnvironmentFader : public EnvironmentFader
	{
	public:
		explicit RecordingEnvironmentFader(CallRecorder& calls) : calls(calls) {}
		void SetPendingEnvironment(mapped_const_string_ref name, bool, float fadeTime, bool) override
		{
			// The name is part of the entry and the fade time its value: "cave" over 2 seconds
			// gives "fader pending cave" with 2. Neither flag is kept.
			calls.Add("fader pending " + name.ToStdString(), fadeTime);
		}
		void SetPaused(bool paused) override { calls.Add(paused ? "fader paused" : "fader resumed"); }
		void Reset() override { calls.Add("reset fader"); }
		// Kept, not recorded: the alarm tells it every step.
		void SetAlarm(bool on) override
		{
			// The last state wins, while the counter also rises for repeats: on, on, off leaves
			// false and 3.
			alarm = on;
			++alarmCalls;
		}

		CallRecorder& calls;
		bool alarm = false;
		int alarmCalls = 0;

		// The lamp-out state, kept: the lamp tells it every step.
		void SetNoLight(bool noLight) override { this->noLight = noLight; }
		bool noLight = false;

		// Every zone weight handed in, in order.
		struct Zone
		{
			EntityId entity = 0;
			std::string music;
			float weight = 0.0f;
		};
		void SetZone(EntityId entity, mapped_const_string_ref music, float weight) override
		{
			// Repeated weights for one entity are appended, not merged, so the last matching entry
			// is the current one.
			zones.push_back({entity, music.ToStdString(), weight});
		}
		std::vector<Zone> zones;
	};

	// Keeps every fade asked of the HUD, answering held ones with ids from 1.
	class RecordingScreenFadeHandler : public ScreenFadeHandler
	{
	public:
		// Both request forms share this type; plain ones leave the image empty.
		struct Request
		{
			ScreenFade fade;
			std::string image;
			bool autoRemove = false;
			float delay = 0.0f;
			// 0 for the plain requests, which give none.
			int32_t id = 0;
		};

		int32_t AddRequest(const ScreenFade& fade, bool autoRemove, float delay, bool) override
		{
			// The base is not called, so a plain fade is noted without being queued.
			requests.push_back({fade, std::string(), autoRemove, delay, 0});
			return 0;
		}
		int32_t AddImageRequest(const ScreenFade& fade, mapped_const_string_ref image, bool autoRemove, float delay,
			bool overHud) override
		{
			// The base runs first because its id is what gets stored and returned, which lets a
			// test match a later removal to this request.
			const int32_t id = ScreenFadeHandler::AddImageRequest(fade, image, autoRemove, delay, overHud);
			requests.push_back({fade, image.ToStdString(), autoRemove, delay, id});
			return id;
		}
		// The id is noted and not passed to the base, so a held fade stays in the base's own state
		// after its removal.
		void RemoveRequest(int32_t id) override { removed.push_back(id); }

		std::vector<Request> requests;
		std::vector<int32_t> removed;
	};

	// While alive, the collection and Game::CreateWorld build the stand-ins
	// above in place of their parts, and the trace writes into the recorder.
	// The pointers name the last ones built (they live as long as their
	// owner). A test may change `overrides` before anything is built.
	class SimulatorFakes
	{
	public:
		// Takes effect at once, so it has to be created before the world or collection whose parts
		// it should replace.
		explicit SimulatorFakes(CallRecorder& calls);
		~SimulatorFakes();
		// Copying is ruled out because the factories hold this object's address and the active
		// pointer refers to its `overrides`; a copy would leave them aimed at the original.
		SimulatorFakes(const SimulatorFakes&) = delete;
		SimulatorFakes& operator=(const SimulatorFakes&) = delete;

		CallRecorder& calls;
		SimulatorOverrides overrides;

		// Each pointer is null until its factory has run. Building a second world overwrites it,
		// and destroying the part does not reset it.
		RecordingDebugSimulator* debug = nullptr;
		RecordingBirthSimulator* birth = nullptr;
		RecordingLevelSimulator* level = nullptr;
		RecordingCameraSimulator* camera = nullptr;
		RecordingPlayerSimulator* player = nullptr;
		RecordingHealthSimulator* health = nullptr;
		RecordingPhysicsSimulator* physics = nullptr;
		RecordingAudioSimulator* audio = nullptr;
		RecordingProjectileSimulator* projectile = nullptr;
		RecordingBossSimulator* boss = nullptr;
		RecordingSequenceSimulator* sequence = nullptr;
		RecordingConversationSimulator* conversation = nullptr;
		RecordingScriptSimulator* script = nullptr;
		RecordingRespawnSimulator* respawn = nullptr;
		RecordingFowSimulator* fow = nullptr;
		RecordingEffectSimulator* effect = nullptr;
		RecordingDropSimulator* drop = nullptr;
		RecordingRigidCharacterSimulator* rigidCharacter = nullptr;
		RecordingFlashSimulator* flash = nullptr;
		RecordingGhostSimulator* ghost = nullptr;
		RecordingGraphicsSimulator* graphics = nullptr;
		FixedScaleTimeEffectSimulator* timeEffect = nullptr;
		RecordingVisualizer* visualizer = nullptr;
		RecordingAudiolizer* audiolizer = nullptr;
		RecordingPopupMenu* popup = nullptr;
		RecordingBannerHandler* banners = nullptr;
		RecordingGameMenus* gameMenus = nullptr;
		// The quest stand-in.
		RecordingQuestSimulator* quest = nullptr;

	private:
		// What was active before this object, put back by the destructor; this object does not own
		// it.
		SimulatorOverrides* previous_;
	};
}
