/*
 * Provides a test world in which the interactable simulator runs for real while the parts it calls
 * are replaced by fakes that note the request as a line of text. The fixture's constructor
 * registers factories for the fake simulators, builds the world, then installs the HUD and menu
 * handlers. Most fakes share one recorder, asked, so a test can check the order of calls across
 * several of them. A test usually makes an entity from a definition, steps the simulator with Run,
 * and reads the component, the animation inputs, the level's sequences or the recorded lines. What
 * a fake does not override keeps the behaviour of its base class.
 */
#pragma once

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/Story/TutorialSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/PointerHandler.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/SimulatorFakes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	// What the interactable simulator asks of the parts around it, written
	// down in one recorder in the order asked: "give upgrade lamp", "fade 1.5",
	// "quake cam_shake_upgrade_small", "menus 3" and so on.
	using InteractableCalls = CallRecorder;

	// Works with two recorders: r goes to the base class for the calls it notes itself, while the
	// overrides here write to log. None of the overrides forwards to the base, so nothing is
	// really given, held or refilled.
	class InteractablePlayerFake : public RecordingPlayerSimulator
	{
	public:
		InteractablePlayerFake(SimulatorCollection& c, GameWorld& w, CallRecorder& r, InteractableCalls& calls)
			: RecordingPlayerSimulator(c, w, r), log(calls)
		{}
		void GiveBlueprint(mapped_const_string_ref upgrade, bool banner) override
		{
			// The suffix appears only when the flag is set, so an expected line without it also
			// checks that the flag was false.
			log.Add("blueprint " + upgrade.ToStdString() + (banner ? " banner" : ""));
		}
		void GiveUpgrade(mapped_const_string_ref upgrade, bool silent) override
		{
			log.Add("give upgrade " + upgrade.ToStdString() + (silent ? " silent" : ""));
		}
		void SetHeldItem(mapped_const_string_ref item) override { log.Add("hold " + item.ToStdString()); }
		void RefillAll() override { log.Add("refill"); }
		InteractableCalls& log;
	};

	class InteractableMovementFake : public MovementSimulator
	{
	public:
		InteractableMovementFake(SimulatorCollection& c, GameWorld& w, InteractableCalls& calls)
			: MovementSimulator(c, w), log(calls)
		{}
		// Notes the attempt and answers with grabs, so a test can clear grabs to see what the
		// caller does when the ladder is refused. The attempt is noted in both cases.
		bool TryGrabLadder(PlayerMovementComponent&, const iVector2& move, const fpRect&, bool force) override
		{
			// A move of (0, -1) with force set is noted as "ladder 0 -1 forced".
			log.Add("ladder " + std::to_string(move.x) + " " + std::to_string(move.y) + (force ? " forced" : ""));
			return grabs;
		}
		InteractableCalls& log;
		bool grabs = true;
	};

	class InteractableQuakeFake : public EarthquakeSimulator
	{
	public:
		InteractableQuakeFake(SimulatorCollection& c, GameWorld& w, InteractableCalls& calls)
			: EarthquakeSimulator(c, w), log(calls)
		{}
		// Only the name is noted; the number and the optional position are dropped, so a test
		// cannot check them through this fake.
		void TriggerEarthquake(mapped_const_string_ref quake, float, std::optional<fpVector2>) override
		{
			log.Add("quake " + quake.ToStdString());
		}
		InteractableCalls& log;
	};

	// Keeps its calls in a list of its own instead of the shared recorder, so their order relative
	// to other requests is not known.
	class InteractableCharacterFake : public RigidCharacterSimulator
	{
	public:
		InteractableCharacterFake(SimulatorCollection& c, GameWorld& w) : RigidCharacterSimulator(c, w) {}
		void SetPlaybackSpeed(RigidCharacterComponent& target, float speed) override
		{
			// The address identifies the target for comparison. The base is not called, so the
			// speed is noted but not applied here.
			speeds.push_back({&target, speed});
		}
		std::vector<std::pair<const RigidCharacterComponent*, float>> speeds;
	};

	class InteractableTutorialFake : public TutorialSimulator
	{
	public:
		InteractableTutorialFake(SimulatorCollection& c, GameWorld& w, InteractableCalls& calls)
			: TutorialSimulator(c, w), log(calls)
		{}
		// The entity's id ends the line, which lets a test tell on which entity the indicator was
		// asked for.
		void ShowIndicator(Entity& entity, mapped_const_string_ref indicator, std::int32_t) override
		{
			log.Add("indicator " + indicator.ToStdString() + " " + std::to_string(entity.id));
		}
		InteractableCalls& log;
	};

	// Answers the two questions from lists of names that a test fills in. Both lists start empty,
	// so by default no conversation starts by itself or is advertised.
	class InteractableConversationFake : public RecordingConversationSimulator
	{
	public:
		using RecordingConversationSimulator::RecordingConversationSimulator;
		bool IsAutoStart(mapped_const_string_ref conversation) override
		{
			return std::find(autoStart.begin(), autoStart.end(), conversation.ToStdString()) != autoStart.end();
		}
		bool IsConversationAdvertised(mapped_const_string_ref conversation) const override
		{
			return std::find(advertised.begin(), advertised.end(), conversation.ToStdString()) != advertised.end();
		}
		std::vector<std::string> autoStart;
		std::vector<std::string> advertised;
	};

	class InteractableFadeFake : public ScreenFadeHandler
	{
	public:
		explicit InteractableFadeFake(InteractableCalls& calls) : log(calls) {}
		// Returns 0 for every request, so the result cannot tell two fades apart.
		int32_t AddRequest(const ScreenFade& fade, bool, float, bool) override
		{
			// Expected lines have to match std::to_string, which writes a floating-point 1.5 as
			// 1.500000.
			log.Add("fade " + std::to_string(fade.duration));
			return 0;
		}
		void PlayScreenFlash(mapped_const_string_ref flash) override { log.Add("flash " + flash.ToStdString()); }
		InteractableCalls& log;
	};

	class InteractablePointerFake : public PointerHandler
	{
	public:
		InteractablePointerFake(GameWorld& world, InteractableCalls& calls)
			: PointerHandler(world.levelState, world.menus, world.persistent, upgradesChanged), log(calls)
		{
		}
		// The key is part of the line, so pointers of the same name for different entities stay
		// distinct; the rectangle is dropped.
		void ShowPointer(mapped_const_string_ref pointer, EntityId key, const fpRect&) override
		{
			log.Add("pointer " + pointer.ToStdString() + " " + std::to_string(key));
		}
		// Static: the base connects to it before members are made.
		inline static Event<> upgradesChanged;
		InteractableCalls& log;
	};

	class InteractableMenusFake : public RecordingGameMenus
	{
	public:
		explicit InteractableMenusFake(InteractableCalls& calls) : log(calls) {}
		void Open(int mode) override { log.Add("menus " + std::to_string(mode)); }
		void PreselectTeleporter(const std::string& teleporter) override { log.Add("preselect " + teleporter); }
		InteractableCalls& log;
	};

	// A world for the interactable simulator's tests: the recording
	// stand-ins, with the parts the simulator calls into replaced by the
	// recorders above, the HUD's and menus' handlers among them.
	class InteractableTestWorld : public SimulatorTestWorld
	{
	protected:
		using Definition = InteractableComponentDefinition;
		using Mode = Definition::InteractableSwitchMode;
		using Action = Definition::InteractableAction;
		using Types = std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>>;

		InteractableTestWorld()
		{
			// The factories must be in place before BuildWorld, which calls them. They may capture
			// this and use asked because the fixture's members are already constructed when this
			// body runs.
			SimulatorOverrides& overrides = game_.fakes.overrides;
			overrides.player = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<PlayerSimulator> {
				return std::make_unique<InteractablePlayerFake>(c, w, game_.calls, asked);
			};
			overrides.movement = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<MovementSimulator> {
				auto fake = std::make_unique<InteractableMovementFake>(c, w, asked);
				// The world owns the fake; the raw pointer is kept so that a test can change
				// grabs, and it is valid only as long as that world.
				movement = fake.get();
				return fake;
			};
			overrides.earthquake = [this](SimulatorCollection& c,
									   GameWorld& w) -> std::unique_ptr<EarthquakeSimulator> {
				return std::make_unique<InteractableQuakeFake>(c, w, asked);
			};
			overrides.tutorial = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<TutorialSimulator> {
				return std::make_unique<InteractableTutorialFake>(c, w, asked);
			};
			overrides.rigidCharacter = [this](SimulatorCollection& c,
										   GameWorld& w) -> std::unique_ptr<RigidCharacterSimulator> {
				auto fake = std::make_unique<InteractableCharacterFake>(c, w);
				characters = fake.get();
				return fake;
			};
			overrides.conversation = [this](SimulatorCollection& c,
										 GameWorld& w) -> std::unique_ptr<ConversationSimulator> {
				auto fake = std::make_unique<InteractableConversationFake>(c, w, game_.calls);
				conversation = fake.get();
				// The shared set of fakes has its own pointer to the conversation simulator, which
				// must name this one too so that both lead to the same object.
				game_.fakes.conversation = fake.get();
				return fake;
			};
			game_.BuildWorld();
			// Drops what building the world recorded, so a test sees only the calls that follow.
			game_.calls.Clear();
			game_.persistent->lamp = 10.0f;
			game_.persistent->water = 10.0f;
			game_.persistent->timeInLevel = 100.0f;
			// The handlers live in the world's HUD and menus rather than in the simulator
			// collection, so they can be installed only once the world exists.
			World().hud.screenFadeHandler = std::make_shared<InteractableFadeFake>(asked);
			World().hud.pointerHandler = std::make_shared<InteractablePointerFake>(World(), asked);
			// Ownership is shared: the HUD uses the handler while the fixture's own pointer lets
			// tests read it.
			World().hud.bannerHandler = banners;
			World().menus.gameMenus = std::make_shared<InteractableMenusFake>(asked);
		}

		static std::shared_ptr<Definition> Switch(Mode mode, float resetTime = 0.0f, float postResetTime = 0.0f)
		{
			auto definition = std::make_shared<Definition>();
			definition->switchMode = mode;
			definition->resetTime = resetTime;
			definition->postResetTime = postResetTime;
			// A 20 unit square reaching 10 units to each side of its origin.
			definition->interactionBounds = {-10.0f, -10.0f, 20.0f, 20.0f};
			return definition;
		}
		// Builds on Switch in Flipflop mode with both times 0, leaving the action and its
		// parameter as what differs between tests.
		static std::shared_ptr<Definition> Acting(Action action, const char* parameter = "")
		{
			auto definition = Switch(Mode::Flipflop);
			definition->action = action;
			definition->actionParameter = InternString(parameter);
			return definition;
		}

		// An interactable with an animation component, so that its inputs show,
		// placed as a level places it: without properties it takes the
		// definition's reset time and action parameter.
		Entity& Make(std::shared_ptr<const Definition> definition, Types more = {},
			const PropertyMap& properties = PropertyMap())
		{
			// The interactable goes before the caller's extra components and the animation after
			// them, so the extras keep their order in between.
			more.insert(more.begin(), {InteractableComponent::ComponentTypeIndex, std::move(definition)});
			more.push_back({AnimationComponent::ComponentTypeIndex, nullptr});
			return Spawn(std::move(more), {1.0f, 0.0f},
				[this, &properties](Entity& entity) { Level().entitySystem.ApplyProperties(entity, properties); });
		}
		// An entity with an animation component that is the level's player.
		Entity& MakePlayer(Types more = {})
		{
			more.push_back({AnimationComponent::ComponentTypeIndex, nullptr});
			Entity& player = Spawn(std::move(more));
			// A second call moves the role to the newer entity, as the level holds a single player
			// id.
			Level().playerId = player.id;
			return player;
		}

		// Looks the component up by id and dereferences the result unchecked, so the entity must
		// have one. The reference is mutable, which lets a test prepare state before a step.
		InteractableComponent& Of(const Entity& entity)
		{
			return *Level().entitySystem.GetComponent<InteractableComponent>(entity.id);
		}
		const AnimationComponent& Animation(EntityId id)
		{
			return *Level().entitySystem.GetComponent<AnimationComponent>(id);
		}
		// The input was set to true, or triggered, since the entity was made.
		bool Input(EntityId id, const char* name)
		{
			const auto& set = Animation(id).pendingSetInputs;
			// Searches for the interned form because that is what the list holds; the name has to
			// match exactly.
			return std::find(set.begin(), set.end(), InternString(name)) != set.end();
		}
		bool Triggered(EntityId id, const char* name)
		{
			const auto& triggers = Animation(id).pendingTriggers;
			return std::find(triggers.begin(), triggers.end(), InternString(name)) != triggers.end();
		}
		bool Input(const Entity& entity, const char* name) { return Input(entity.id, name); }
		// Advances the interactable simulator alone: Run(3, 0.1f) gives it three updates of 0.1
		// while the other simulators stand still.
		void Run(int steps, float step)
		{
			for (int i = 0; i < steps; ++i)
				Sim().Update(Step(step));
		}
		// The type names of the level's sequences, in order.
		std::vector<std::string> Sequences()
		{
			std::vector<std::string> names;
			for (const auto& sequence : Level().activeSequences)
				names.push_back(sequence->typeName);
			return names;
		}

		InteractableSimulator& Sim() { return Collection().GetInteractableSimulator(); }

		LogCapture log;
		InteractableCalls asked;
		std::shared_ptr<RecordingBannerHandler> banners = std::make_shared<RecordingBannerHandler>();
		// The three pointers below are null until the factories run inside BuildWorld.
		InteractableMovementFake* movement = nullptr;
		InteractableCharacterFake* characters = nullptr;
		InteractableConversationFake* conversation = nullptr;
	};
}
