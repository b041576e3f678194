/*
 * Implements the recorder's lookups and installs the factories that make the game build recording
 * fakes. Constructing SimulatorFakes fills its overrides and points SimulatorOverrides::active at
 * them. When a part is built later, its factory creates the fake, notes its address in the
 * matching member where there is one, and hands over ownership. The destructor puts the earlier
 * overrides back, so nested instances have to end in reverse order of creation.
 */
#include "Support/SimulatorFakes.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameComponents.h"
#include "Game/Entities/ProjectileComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek::test
{
	std::vector<std::string> CallRecorder::Names() const
	{
		std::vector<std::string> names;
		for (const Call& call : calls)
			names.push_back(call.what);
		return names;
	}

	std::vector<std::string> CallRecorder::NamesStartingWith(std::string_view prefix) const
	{
		std::vector<std::string> names;
		for (const Call& call : calls)
			if (call.what.starts_with(prefix))
				names.push_back(call.what);
		return names;
	}

	// Compares whole names and stops at the first match, so a name recorded with 0.1 and then 0.2
	// gives 0.1. Without a match the test is marked failed but keeps running, and gets -1.
	float CallRecorder::ValueOf(std::string_view what) const
	{
		for (const Call& call : calls)
			if (call.what == what)
				return call.value;
		ADD_FAILURE() << "no call " << what;
		return -1.0f;
	}

	bool CallRecorder::Contains(std::string_view what) const
	{
		for (const Call& call : calls)
			if (call.what == what)
				return true;
		return false;
	}

	void RecordingProjectileSimulator::ReturnHook(ProjectileComponent& projectile)
	{
		// The id is noted before the base runs, so the note does not depend on what returning the
		// hook does to the projectile.
		returnedHooks.push_back(projectile.GetEntityId());
		ProjectileSimulator::ReturnHook(projectile);
	}

	void RecordingProjectileSimulator::Impact(ProjectileComponent& projectile, const fpVector2&, EntityId)
	{
		// The base is not called, so the impact has no effect beyond this entry; position and
		// target are not kept.
		calls.Add("projectile impact", static_cast<float>(projectile.GetEntityId()));
	}

	namespace
	{
		// A slot factory that builds the fake and remembers it in `last`.
		template<class Fake, class Base>
		SimulatorOverrides::Factory<Base> FakeSlot(CallRecorder& calls, Fake*& last)
		{
			// Capturing a reference parameter by reference binds to the object it names, here the
			// recorder and a pointer member of SimulatorFakes. Both must therefore outlive the
			// factory, though not the FakeSlot call itself.
			return [&calls, &last](SimulatorCollection& collection, GameWorld& world) -> std::unique_ptr<Base> {
				auto fake = std::make_unique<Fake>(collection, world, calls);
				// The address is taken before ownership moves to the caller, so `last` does not
				// own the fake.
				last = fake.get();
				return fake;
			};
		}
	}

	// The previous overrides are saved before the body replaces them, so the destructor can
	// restore them.
	SimulatorFakes::SimulatorFakes(CallRecorder& calls) : calls(calls), previous_(SimulatorOverrides::active)
	{
		overrides.debug = FakeSlot<RecordingDebugSimulator, DebugSimulator>(calls, debug);
		overrides.birth = FakeSlot<RecordingBirthSimulator, BirthSimulator>(calls, birth);
		overrides.level = FakeSlot<RecordingLevelSimulator, LevelSimulator>(calls, level);
		overrides.camera = FakeSlot<RecordingCameraSimulator, CameraSimulator>(calls, camera);
		overrides.player = FakeSlot<RecordingPlayerSimulator, PlayerSimulator>(calls, player);
		overrides.health = FakeSlot<RecordingHealthSimulator, HealthSimulator>(calls, health);
		overrides.physics = FakeSlot<RecordingPhysicsSimulator, PhysicsSimulator>(calls, physics);
		overrides.audio = FakeSlot<RecordingAudioSimulator, AudioSimulator>(calls, audio);
		overrides.projectile = FakeSlot<RecordingProjectileSimulator, ProjectileSimulator>(calls, projectile);
		overrides.boss = FakeSlot<RecordingBossSimulator, BossSimulator>(calls, boss);
		overrides.sequence = FakeSlot<RecordingSequenceSimulator, SequenceSimulator>(calls, sequence);
		overrides.conversation = FakeSlot<RecordingConversationSimulator, ConversationSimulator>(calls, conversation);
		overrides.script = FakeSlot<RecordingScriptSimulator, ScriptSimulator>(calls, script);
		overrides.respawn = FakeSlot<RecordingRespawnSimulator, RespawnSimulator>(calls, respawn);
		overrides.fow = FakeSlot<RecordingFowSimulator, FowSimulator>(calls, fow);
		overrides.effect = FakeSlot<RecordingEffectSimulator, EffectSimulator>(calls, effect);
		overrides.drop = FakeSlot<RecordingDropSimulator, DropSimulator>(calls, drop);
		overrides.rigidCharacter =
			FakeSlot<RecordingRigidCharacterSimulator, RigidCharacterSimulator>(calls, rigidCharacter);
		overrides.flash = FakeSlot<RecordingFlashSimulator, FlashSimulator>(calls, flash);
		overrides.ghost = FakeSlot<RecordingGhostSimulator, GhostSimulator>(calls, ghost);
		overrides.graphics = FakeSlot<RecordingGraphicsSimulator, GraphicsSimulator>(calls, graphics);
		overrides.timeEffect = FakeSlot<FixedScaleTimeEffectSimulator, TimeEffectSimulator>(calls, timeEffect);
		overrides.quest = FakeSlot<RecordingQuestSimulator, QuestSimulator>(calls, quest);

		// These factories capture `this`, so they reach the recorder through the member; the
		// constructor's parameter of the same name is not captured.
		overrides.visualizer = [this](const std::shared_ptr<GameComponents>& components) {
			auto fake = std::make_unique<RecordingVisualizer>(components, this->calls);
			visualizer = fake.get();
			return std::unique_ptr<Visualizer>(std::move(fake));
		};
		overrides.audiolizer = [this](const std::shared_ptr<GameComponents>& components) {
			auto fake = std::make_unique<RecordingAudiolizer>(components, this->calls);
			audiolizer = fake.get();
			return std::unique_ptr<Audiolizer>(std::move(fake));
		};
		overrides.rumbleHandler = [this](const std::shared_ptr<GameComponents>& components) {
			// No pointer is kept for this one; its trace is the entry its destructor records.
			return std::unique_ptr<RumbleHandler>(std::make_unique<RecordingRumbleHandler>(components, this->calls));
		};
		overrides.popupMenu = [this](const std::shared_ptr<GameComponents>& components) {
			// Popup, banners and menus are shared parts, so the raw pointer is valid as long as
			// some owner still holds the fake.
			auto fake = std::make_shared<RecordingPopupMenu>(components, this->calls);
			popup = fake.get();
			return std::shared_ptr<PopupMenu>(fake);
		};
		overrides.bannerHandler = [this](const std::shared_ptr<GameComponents>&) {
			auto fake = std::make_shared<RecordingBannerHandler>();
			banners = fake.get();
			return std::shared_ptr<BannerHandler>(fake);
		};
		overrides.gameMenus = [this](const std::shared_ptr<GameComponents>&) {
			auto fake = std::make_shared<RecordingGameMenus>();
			gameMenus = fake.get();
			return std::shared_ptr<GameMenus>(fake);
		};
		overrides.trace = [this](std::string_view what, float value) { this->calls.Add(what, value); };
		// Done last, once every slot is filled. The pointer refers to the member itself, so later
		// changes a test makes to `overrides` are seen.
		SimulatorOverrides::active = &overrides;
	}

	SimulatorFakes::~SimulatorFakes()
	{
		SimulatorOverrides::active = previous_;
	}
}
