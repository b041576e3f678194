/*
 * Runs conversations as a state machine over a tree of nodes. StartConversation queues a sequence
 * and prepares its speakers; Update then drives the running one through RunConversation, which
 * chooses a node, frames the camera, presents the node and executes it. Nodes that finish at once
 * are passed within a single update, while lines, questions, waits and scripts hold the sequence.
 * OnLineDone and OnScriptSignal release it from outside by setting the state to Advance. The
 * camera and buddy flags are shared across these steps, so MirrorRunning republishes the buddy
 * flags after changes.
 */
#include "Game/Simulators/Story/ConversationSimulator.h"

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/ConversationDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/SpeakerComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ButtonsUI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace vek
{
	namespace
	{
		constexpr const char* Buddy = "player_buddy";

		bool Is(const mapped_const_string_ref& name, std::string_view text) { return std::string_view(name.c_str()) == text; }

		// A null node, which CurrentNode gives past the last child, fails both casts and so counts
		// as skippable.
		bool IsUnskippable(const IConversationNode* node)
		{
			if (dynamic_cast<const ConversationAsk*>(node))
				return true;
			const auto* script = dynamic_cast<const ConversationScript*>(node);
			return script && !script->skippable;
		}

		const fpVector2 Right{1.0f, 0.0f};
		const fpVector2 Left{-1.0f, 0.0f};
	}

	ConversationSimulator::ConversationSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(collection.GetScriptSimulator().signalEvent.Connect(
			[this](const mapped_const_string_ref& signal) { OnScriptSignal(signal); }));
	}

	// The first unfinished sequence decides. If it is of another type the answer is null, even
	// when a conversation waits behind it, so a queued conversation does not run early. The type
	// name is what justifies the static cast.
	SequenceConversation* ConversationSimulator::FindRunningSequence() const
	{
		for (const std::shared_ptr<Sequence>& sequence : world.levelState.activeSequences)
		{
			if (sequence->done)
				continue;
			if (sequence->typeName != "conversation")
				return nullptr;
			return static_cast<SequenceConversation*>(sequence.get());
		}
		return nullptr;
	}

	mapped_const_string_ref ConversationSimulator::FindRunningConversation() const
	{
		const SequenceConversation* running = FindRunningSequence();
		return running ? running->conversation : mapped_const_string_ref();
	}

	bool ConversationSimulator::IsConversationAdvertised(mapped_const_string_ref conversation) const
	{
		const ConversationDefinition* definition = DefinitionTable<ConversationDefinition>::Instance().Find(conversation);
		return definition && HasAdvertisedNodes(*definition);
	}

	// A root without a condition keyword does not start by itself. The condition is tested with no
	// conversation, since none is running yet for this id.
	bool ConversationSimulator::IsAutoStart(mapped_const_string_ref conversation)
	{
		const ConversationDefinition* definition = DefinitionTable<ConversationDefinition>::Instance().Find(conversation);
		return definition && !definition->root.condition.keyword.empty() && PassesCondition(definition->root, nullptr);
	}

	// Looks through the whole tree of the current root by the entity's definition name, whatever
	// node the conversation has reached.
	bool ConversationSimulator::IsActorInConversation(EntityId actor) const
	{
		const SequenceConversation* running = FindRunningSequence();
		const Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(actor);
		if (!running || !running->root || !entity || !entity->definition)
			return false;
		return running->root->InvolvesActor(entity->definition->name.c_str());
	}

	// The player is found by id, everyone else by definition name among entities with a
	// SpeakerComponent. When several share a name the first in the list wins, and an entity
	// without that component is not found.
	Entity* ConversationSimulator::FindActor(const mapped_const_string_ref& name) const
	{
		EntitySystem& entities = world.levelState.entitySystem;
		if (Is(name, "player"))
			return entities.GetComponent<Entity>(world.levelState.playerId);
		const ComponentListHandle speakers = entities.GetAll<SpeakerComponent>();
		for (const ComponentList::Entry& entry : *speakers)
		{
			const SpeakerComponent& speaker = entry.Get<SpeakerComponent>();
			if (speaker.owner && speaker.owner->definition && speaker.owner->definition->name == name)
				return speaker.owner;
		}
		return nullptr;
	}

	void ConversationSimulator::StartConversation(mapped_const_string_ref id, bool forceCamera)
	{
		const ConversationDefinition* definition = DefinitionTable<ConversationDefinition>::Instance().Find(id);
		if (!definition)
		{
			VEK_LOG_ERROR("Missing conversation with ID=" << id);
			return;
		}
		world.persistent->conversationHistory.Add(id);
		SequenceConversation& conversation = collection.GetSequenceSimulator().AddConversation();
		conversation.conversation = id;
		conversation.root = conversation.currentCase = &definition->root;
		conversation.index = 0;
		// Starting the very conversation that the buddy offered makes it a buddy conversation,
		// which follows with the camera from the start. An empty offer matches nothing.
		const bool buddy = !offeredConversation.empty() && id == offeredConversation;
		conversation.cameraFollow = buddy ? 1 : 0;
		if (buddy)
			buddyConversationInProgress = true;
		const LevelDefinition* level = world.levelState.currentLevel;
		// Worked out once here and read in Update when the conversation ends, to decide whether
		// ImportantActionEvent fires.
		conversation.important = level && level->saveOnImportantActions && HasAdvertisedNodes(*definition);
		conversation.forceCamera = forceCamera;

		const Entity* player = world.levelState.entitySystem.GetComponent<Entity>(world.levelState.playerId);
		const Entity* firstOther = nullptr;
		bool otherSpeaker = false;
		// The speakers are those on the path predicted from the root under present conditions. An
		// unknown name is logged and skipped without stopping the conversation.
		for (const mapped_const_string_ref& name : CollectSpeakers(definition->root, 0))
		{
			if (name.empty())
				continue;
			Entity* actor = FindActor(name);
			if (!actor)
			{
				VEK_LOG_WARNING("Failed to find speaker=" << name);
				continue;
			}
			if (actor == player)
				continue;
			collection.GetMovementSimulator().CancelWalkTo(actor->id);
			// Facing the player is the default; a speaker definition can turn it off. With the
			// player at x 50 and the actor at 20 the actor looks right, and with equal x it looks
			// left.
			const SpeakerComponent* speaker = actor->GetComponentIfPresent<SpeakerComponent>();
			if (player && (!speaker || !speaker->definition || speaker->definition->facePlayer))
				collection.GetEntitySimulator().SetDirection(*actor, player->position.x > actor->position.x ? Right : Left);
			if (Is(name, Buddy))
				conversation.buddyParticipates = true;
			else
			{
				if (!firstOther)
					firstOther = actor;
				otherSpeaker = true;
			}
		}
		// Reached when nobody but the player or the buddy was found to speak. If the buddy takes
		// part, the conversation is handled as one with the buddy and the camera follows;
		// otherwise there is nobody to look at and the setup ends here.
		if (!conversation.cameraFollow && !otherSpeaker)
		{
			if (!conversation.buddyParticipates)
			{
				MirrorRunning();
				return;
			}
			conversation.cameraFollow = 1;
		}
		if (conversation.buddyParticipates && world.levelState.buddyId != 0)
		{
			// The buddy looks at the first other speaker, or at the player when there is none.
			const EntityId face = firstOther ? firstOther->id : world.levelState.playerId;
			if (world.levelState.entitySystem.GetComponent<WispMovementComponent>(world.levelState.buddyId))
				collection.GetMovementSimulator().SetWispLookAt(world.levelState.buddyId, face);
		}
		MirrorRunning();
	}

	// Copies the running conversation's buddy flags into members, false when none runs. The source
	// is the first unfinished sequence, so a conversation just queued behind another sequence does
	// not show yet.
	void ConversationSimulator::MirrorRunning()
	{
		const SequenceConversation* running = FindRunningSequence();
		runningBuddyConversation = running && running->cameraFollow != 0;
		runningBuddyParticipates = running && running->buddyParticipates;
	}

	// Null means the index has run past the case's children, which happens after the last node
	// until SkipFailingNodes marks the conversation finished.
	const IConversationNode* ConversationSimulator::CurrentNode(const SequenceConversation& conversation) const
	{
		if (!conversation.currentCase || conversation.index >= conversation.currentCase->children.size())
			return nullptr;
		return conversation.currentCase->children[conversation.index].get();
	}

	void ConversationSimulator::Update(const UpdateContext& time)
	{
		// Buddy offers go on under an open game menu; the conversation itself stands still until
		// the menu closes.
		UpdateBuddyOffers(time.timeStep);
		if (world.hud.gameMenuOpen)
			return;
		SequenceConversation* conversation = FindRunningSequence();
		if (!conversation)
		{
			cameraOn = false;
			MirrorRunning();
			return;
		}
		RunConversation(*conversation, time.timeStep);
		if (conversation->done)
		{
			// The finished sequence is passed over by the search, so a result here is the next
			// conversation in line. Its buddy state must survive, so the reset waits until none
			// follows.
			if (!FindRunningSequence())
			{
				offeredEntity = 0;
				buddyConversationInProgress = false;
			}
			// Fires for failed jumps and conversations that lost their place as well, since those
			// also end by setting done.
			GameEvents::ConversationEndedEvent.Fire();
			if (conversation->important)
				GameEvents::ImportantActionEvent.Fire();
		}
		MirrorRunning();
	}

	void ConversationSimulator::RunConversation(SequenceConversation& conversation, float frameTime)
	{
		TalkUI& talk = world.hud.talkUI;
		// A conversation read back from a checkpoint or snapshot keeps no
		// place in its tree (only the sequence's base part is saved): with
		// nothing to go on from, it ends at once.
		if (conversation.currentCase == nullptr)
		{
			VEK_LOG_WARNING("Conversation " << conversation.conversation << " was read back without its place; ended");
			cameraOn = false;
			offeredEntity = 0;
			talk.Hide();
			conversation.done = true;
			return;
		}
		EntitySystem& entities = world.levelState.entitySystem;
		const Constants* constants = Constants::Current;
		// Counted per update, so a long conversation may jump more often in total; the limit is
		// there to break a cycle that would keep this loop from returning.
		int32_t jumps = 0;
		while (!conversation.done)
		{
			if (conversation.state == WaitingToStart)
			{
				const Entity* player = entities.GetComponent<Entity>(world.levelState.playerId);
				const MovementComponent* movement = player ? player->GetComponentIfPresent<MovementComponent>() : nullptr;
				const PhysicsComponent* body = player ? player->GetComponentIfPresent<PhysicsComponent>() : nullptr;
				// Without a player, or without its movement or physics component, this stays false
				// and the start waits for the timer.
				const bool still = movement && movement->onGround && body && std::fabs(body->motion.velocity.x) < 0.00001f;
				// The player is given time to land and stop, but not forever. With a frame time of
				// 0.25 the timer reaches 1 on the fourth update, and the fifth starts the
				// conversation even if the player still moves.
				if (conversation.startTimer < 1.0f && !still)
				{
					conversation.startTimer += frameTime;
					return;
				}
				GameEvents::ConversationStartedEvent.Fire();
				conversation.state = ChooseNode;
				conversation.startTimer = 0.0f;
			}

			// Skipping: allowed everywhere but at a question and a script that
			// must run.
			if (!IsUnskippable(CurrentNode(conversation)) && world.hud.buttonsUI)
			{
				ButtonsUI& buttons = *world.hud.buttonsUI;
				buttons.deathShown = true;
				// A request latches: skipping lasts over the following nodes until Present meets a
				// question or a script that must run.
				conversation.skipping = conversation.skipping || buttons.skipRequested;
				if (buttons.skipRequested)
					talk.Close();
			}

			// The buddy is about to appear: hold until it has.
			if (world.levelState.buddyId == 0 && conversation.buddyParticipates && constants &&
				world.persistent->upgrades.HasUpgrade(constants->playerBuddyUpgrade))
				return;

			// This either leaves the index on a node that may run or sets Finished, so the state
			// has to be tested again afterwards.
			if (conversation.state == ChooseNode)
				SkipFailingNodes(conversation);
			if (conversation.state == Finished)
			{
				cameraOn = false;
				conversation.done = true;
				break;
			}
			if (conversation.state == ChooseNode)
			{
				// Cannot be null: SkipFailingNodes keeps the state at ChooseNode only with the
				// index inside the children.
				const IConversationNode& node = *CurrentNode(conversation);
				// Recorded when the node is really chosen. The look-ahead in WalkReachableNodes
				// leaves the history alone, so predicting a path does not use up a first_time
				// node.
				if (Is(node.condition.keyword, "first_time"))
					world.persistent->conversationHistory.AddNode(node.id);
				if (const auto* nested = dynamic_cast<const ConversationCase*>(&node))
				{
					// Entering a case replaces the current one and no way back is kept. When the
					// nested case runs out, the conversation finishes instead of going on after it
					// in the parent.
					conversation.currentCase = nested;
					conversation.index = 0;
					continue;
				}
				if (dynamic_cast<const ConversationJump*>(&node))
				{
					if (++jumps > MaxJumpsPerUpdate)
					{
						VEK_LOG_ERROR("Invalid jump; too many jumps in " << conversation.conversation);
						conversation.done = true;
						break;
					}
					// On failure FollowJump has already set done. On success the state is still
					// ChooseNode, so the destination's own condition is tested on the next pass.
					if (!FollowJump(conversation, node))
						break;
					continue;
				}
				if (!conversation.skipping)
					PrepareCamera(conversation, node);
				conversation.state = FrameCamera;
			}
			if (conversation.state == FrameCamera)
			{
				if (cameraOn)
				{
					// The conversation waits for the camera while no other request outranks it. At
					// priority -1, as PrepareCamera leaves it, a request of priority 0 elsewhere
					// means the node is presented without asking for the camera or waiting.
					// INT_MIN lets an empty list pass the test.
					int32_t highest = INT_MIN;
					for (const CameraTargetRequest& request : collection.GetCameraSimulator().requests)
						highest = std::max(highest, request.priority);
					if (highest <= cameraPriority &&
						collection.GetCameraSimulator().RequestTarget(cameraTarget, cameraPriority, false, 1.0f, 4) <= 0.0f)
					{
						// The state stays at FrameCamera, so the next update asks for the target
						// again.
						talk.Hide();
						return;
					}
				}
				conversation.state = PresentNode;
			}
			else if (cameraOn && conversation.state != Advance)
				RequestCamera();

			if (conversation.state == PresentNode)
			{
				const IConversationNode& node = *CurrentNode(conversation);
				const EntityId buddyId = world.levelState.buddyId;
				const auto* wisp = entities.GetComponent<WispMovementComponent>(buddyId);
				// Nodes that do not involve the buddy are not held up by its flight. For the
				// others it must be at its target and slow: at the target with a speed of 90 it
				// still waits.
				if (buddyId != 0 && conversation.buddyParticipates && node.InvolvesActor(Buddy))
				{
					const PhysicsComponent* body = entities.GetComponent<PhysicsComponent>(buddyId);
					const float speed = body ? body->motion.velocity.Length() : 0.0f;
					// A buddy that is no wisp cannot fly over: nothing to wait for.
					if (wisp && (!collection.GetMovementSimulator().IsWispAtTarget(*wisp) || speed > 80.0f))
					{
						talk.Hide();
						return;
					}
				}
				// Moving to ExecuteNode right after this makes presentation happen once per node,
				// while Execute may be called over many updates.
				Present(conversation, node);
				conversation.state = ExecuteNode;
			}
			if (conversation.state == ExecuteNode)
			{
				// True moves on within the same update. False leaves the node in place for the
				// next one, unless the state became Advance while Execute ran.
				if (Execute(conversation, *CurrentNode(conversation), frameTime))
				{
					++conversation.index;
					conversation.state = ChooseNode;
					continue;
				}
				if (conversation.state != Advance)
					return;
			}
			// Set between updates by a finished line or a matching script signal; the index moves
			// here and not in those callbacks.
			if (conversation.state == Advance)
			{
				++conversation.index;
				conversation.state = ChooseNode;
			}
		}
	}

	// Renews the request on updates where a node is past framing and still held, with the result
	// ignored because the wait for the camera is over.
	void ConversationSimulator::RequestCamera()
	{
		collection.GetCameraSimulator().RequestTarget(cameraTarget, cameraPriority, false, 1.0f, 4);
	}

	// With children that fail, fail and pass, an index of 0 ends at 2. If no later child passes,
	// the conversation is finished, the talk UI is hidden and the offering entity is cleared.
	void ConversationSimulator::SkipFailingNodes(SequenceConversation& conversation)
	{
		const auto& children = conversation.currentCase->children;
		while (conversation.index < children.size())
		{
			if (PassesCondition(*children[conversation.index], &conversation))
				return;
			++conversation.index;
		}
		conversation.state = Finished;
		offeredEntity = 0;
		world.hud.talkUI.Hide();
	}

	// Searches depth first and gives the case that holds the labelled child along with its index,
	// so that the run goes on with the siblings after it. An empty label, or the root's own, means
	// the start of the root. A label on a nested case leads to that case as a node, so its
	// condition still counts.
	bool ConversationSimulator::FindLabel(const ConversationCase& root, const mapped_const_string_ref& label, Place& place)
	{
		if (label.empty() || root.label == label)
		{
			place = {&root, 0};
			return true;
		}
		for (uint32_t i = 0; i < root.children.size(); ++i)
		{
			const IConversationNode& child = *root.children[i];
			if (child.label == label)
			{
				place = {&root, i};
				return true;
			}
			if (const auto* nested = dynamic_cast<const ConversationCase*>(&child); nested && FindLabel(*nested, label, place))
				return true;
		}
		return false;
	}

	// The cast relies on the caller having checked the node's type. A missing conversation or
	// label is logged and ends the conversation. A jump changes the root and the place but leaves
	// the conversation id as it was started.
	bool ConversationSimulator::FollowJump(SequenceConversation& conversation, const IConversationNode& node)
	{
		const auto& jump = static_cast<const ConversationJump&>(node);
		const ConversationDefinition* target =
			DefinitionTable<ConversationDefinition>::Instance().Find(jump.targetConversation);
		if (!target)
		{
			VEK_LOG_ERROR("Invalid jump; destination " << jump.targetConversation << " does not exist");
			conversation.done = true;
			return false;
		}
		Place place;
		if (!FindLabel(target->root, jump.targetLabel, place))
		{
			VEK_LOG_ERROR("Invalid jump; destination label \"" << jump.targetLabel << "\" not found in "
				<< jump.targetConversation);
			conversation.done = true;
			return false;
		}
		conversation.root = &target->root;
		conversation.currentCase = place.parent;
		conversation.index = place.index;
		// The destination may bring in the buddy, who was not among the speakers looked up at the
		// start.
		UpdateBuddyParticipation(conversation);
		return true;
	}

	void ConversationSimulator::PrepareCamera(SequenceConversation& conversation, const IConversationNode& node)
	{
		mapped_const_string_ref speaker;
		if (const auto* speak = dynamic_cast<const ConversationSpeak*>(&node))
			speaker = speak->speaker;
		else if (const auto* ask = dynamic_cast<const ConversationAsk*>(&node))
			speaker = ask->speaker;
		if (!speaker.empty())
			if (const Entity* actor = FindActor(speaker))
				cameraOn = cameraOn || ComputeCameraTarget(*actor) || conversation.forceCamera;
		cameraPriority = -1;
	}

	// A missing handler and an empty translation both give a visible placeholder: the key talk_01
	// becomes "talk_01: EMPTY LINE".
	std::string ConversationSimulator::LocalizeLine(const mapped_const_string_ref& key) const
	{
		std::string text;
		if (const LocalizationHandler* localization = LocalizationHandler::Instance())
			text = localization->GetString(key.c_str());
		if (text.empty())
			text = std::string(key.c_str()) + ": EMPTY LINE";
		return text;
	}

	void ConversationSimulator::Present(SequenceConversation& conversation, const IConversationNode& node)
	{
		TalkUI& talk = world.hud.talkUI;
		// Serves lines and questions alike, as both have the same speaker, text and style fields.
		// A speaker that is not found leaves the line's speaker id at its default.
		auto lineOf = [&](const auto& spoken) {
			TalkLine line;
			if (!spoken.speaker.empty())
				if (const Entity* actor = FindActor(spoken.speaker))
					line.speaker = actor->id;
			// Localizing comes first, so variables are replaced in the translated text and not in
			// the key.
			line.text = SubstituteVariables(LocalizeLine(spoken.text));
			line.style = spoken.styleOverride.c_str();
			line.nameKey = spoken.speakerNameOverride.c_str();
			return line;
		};
		// Holds no reference to the conversation; OnLineDone looks up the running one when it is
		// called.
		auto done = [this](int32_t answer) { OnLineDone(answer); };
		if (const auto* speak = dynamic_cast<const ConversationSpeak*>(&node); speak && !conversation.skipping)
			talk.ShowLine(lineOf(*speak), done);
		else if (const auto* ask = dynamic_cast<const ConversationAsk*>(&node))
		{
			// A question ends skipping, so the player has to answer it and later nodes are shown
			// again. The old answer is cleared so that it cannot pass for the new one.
			conversation.skipping = false;
			conversation.answer = -1;
			TalkLine line = lineOf(*ask);
			for (const mapped_const_string_ref& option : ask->options)
				line.choices.emplace_back(option.c_str());
			line.noChoiceDelay = ask->quickSelection;
			talk.ShowLine(line, done);
			// OnLineDone moves this on to 3 when the question is closed.
			if (ask->isShop)
				world.hud.statusUI.shopMoneyState = 1;
		}
		else if (const auto* wait = dynamic_cast<const ConversationWait*>(&node))
		{
			conversation.timer = wait->seconds;
			talk.Hide();
		}
		else if (const auto* script = dynamic_cast<const ConversationScript*>(&node))
		{
			// A skippable script passed over while skipping is not triggered at all. One that must
			// run is triggered and ends the skipping, so what follows it is shown.
			if (!conversation.skipping || !script->skippable)
			{
				conversation.skipping = false;
				collection.GetScriptSimulator().Trigger(script->trigger);
			}
			talk.Hide();
		}
		else
			talk.Hide();
	}

	// True means the node is finished and the conversation can move on at once. False keeps it
	// waiting, either for a later call or for a callback that sets Advance.
	bool ConversationSimulator::Execute(SequenceConversation& conversation, const IConversationNode& node, float frameTime)
	{
		if (dynamic_cast<const ConversationWait*>(&node))
		{
			if (conversation.skipping)
				return true;
			// The first call comes in the same update as Present, so that frame already counts. A
			// wait of 0.5 at a frame time of 0.25 is over on the second call.
			conversation.timer -= frameTime;
			return conversation.timer <= 0.0f;
		}
		// Without skipping a line stays until the talk UI reports it done through OnLineDone.
		if (dynamic_cast<const ConversationSpeak*>(&node))
			return conversation.skipping;
		if (dynamic_cast<const ConversationAsk*>(&node))
		{
			if (!conversation.skipping)
				return false;
			conversation.answer = -1;
			UpdateBuddyParticipation(conversation);
			return true;
		}
		if (const auto* begin = dynamic_cast<const ConversationBeginQuest*>(&node))
		{
			collection.GetQuestSimulator().BeginQuest(begin->questName, true);
			return true;
		}
		if (const auto* complete = dynamic_cast<const ConversationCompleteQuest*>(&node))
		{
			QuestSimulator& quests = collection.GetQuestSimulator();
			// Read again on each call, so a quest that has left these two states is not advanced
			// further while its presentation holds the conversation.
			const QuestCompletionStatus status = world.persistent->questState.GetQuestStatus(complete->questName);
			if (status == QuestCompletionStatus::Unlocked || status == QuestCompletionStatus::InProgress)
				quests.AdvanceQuest(complete->questName, true, mapped_const_string_ref());
			return !quests.presenting;
		}
		if (const auto* sound = dynamic_cast<const ConversationPlaySound*>(&node))
		{
			LevelState::AudioRequest request;
			request.cue = sound->cue;
			request.positional = 0;
			if (!sound->onEntity.empty())
				if (const Entity* actor = FindActor(sound->onEntity))
				{
					// The sound is placed at the centre of the actor's bounds: position 100,
					// bounds.x -8 and width 16 give x 100. If the actor is not found the sound
					// still plays, but not positioned.
					request.position = actor->position + fpVector2{actor->bounds.x + actor->bounds.width * 0.5f,
						actor->bounds.y + actor->bounds.height * 0.5f};
					request.positional = 1;
				}
			world.levelState.QueueAudioRequest(request);
			return true;
		}
		if (const auto* quake = dynamic_cast<const ConversationPlayQuake*>(&node))
		{
			collection.GetEarthquakeSimulator().TriggerEarthquake(quake->quakeId, 1.0f, fpVector2{0.0f, 0.0f});
			return true;
		}
		// A triggered script holds the conversation until OnScriptSignal hears its trigger.
		if (const auto* script = dynamic_cast<const ConversationScript*>(&node))
			return conversation.skipping && script->skippable;
		if (dynamic_cast<const ConversationFace*>(&node))
		{
			Face(node);
			return true;
		}
		if (dynamic_cast<const ConversationAnimate*>(&node))
		{
			Animate(node);
			return true;
		}
		// Node types not handled above finish at once instead of blocking the conversation.
		return true;
	}

	void ConversationSimulator::Face(const IConversationNode& node)
	{
		const auto& face = static_cast<const ConversationFace&>(node);
		Entity* actor = FindActor(face.actor);
		if (!actor)
		{
			VEK_LOG_ERROR("Can't find actor named '" << face.actor << "' in Face");
			return;
		}
		MovementSimulator& movement = collection.GetMovementSimulator();
		WispMovementComponent* wisp = actor->GetComponentIfPresent<WispMovementComponent>();
		// An earlier look-at target is dropped first, so that a plain left or right leaves no
		// entity for the wisp to look at.
		if (wisp)
			wisp->lookAtEntity = 0;
		EntitySimulator& entities = collection.GetEntitySimulator();
		// The two direction words are tested before actor names, so an actor called left or right
		// cannot be faced by name.
		if (Is(face.towards, "right"))
		{
			entities.SetDirection(*actor, Right);
			return;
		}
		if (Is(face.towards, "left"))
		{
			entities.SetDirection(*actor, Left);
			return;
		}
		const Entity* target = FindActor(face.towards);
		if (!target)
		{
			VEK_LOG_ERROR("Can't find actor '" << face.towards << "' to face towards");
			return;
		}
		// A wisp gets the entity to look at, where other actors get a direction worked out once
		// from the present positions.
		if (wisp)
		{
			movement.SetWispLookAt(actor->id, target->id);
			return;
		}
		// A buddy may still be flying, so the actor faces the point it is heading for. With the
		// actor at 100 and the buddy at 80 on its way to 140, the actor turns right.
		fpVector2 point = target->position;
		if (Is(face.towards, Buddy))
			if (const auto* buddy = target->GetComponentIfPresent<WispMovementComponent>())
				point = buddy->targetPoint;
		entities.SetDirection(*actor, point.x > actor->position.x ? Right : Left);
	}

	void ConversationSimulator::Animate(const IConversationNode& node)
	{
		const auto& animate = static_cast<const ConversationAnimate&>(node);
		const Entity* actor = FindActor(animate.actor);
		if (!actor)
		{
			VEK_LOG_ERROR("Can't find actor '" << animate.actor << "' in Animate");
			return;
		}
		const AnimationComponent* animation = actor->GetComponentIfPresent<AnimationComponent>();
		// An actor without an animation is passed over silently, unlike a missing actor.
		if (!animation)
			return;
		AnimationSimulator& animations = collection.GetAnimationSimulator();
		// A trigger input is fired without a value; other inputs are set to the node's inputValue.
		if (animations.IsTriggerInput(*animation, animate.input))
			animations.TriggerEntityInput(actor->id, animate.input);
		else
			animations.SetEntityInput(actor->id, animate.input, animate.inputValue);
	}

	// Called by the talk UI when a line or question closes. A negative answer leaves the stored
	// one alone, and without a running conversation the call does nothing. The index is left for
	// RunConversation, so the buddy check still starts from the node just closed.
	void ConversationSimulator::OnLineDone(int32_t answer)
	{
		SequenceConversation* conversation = FindRunningSequence();
		if (!conversation)
			return;
		if (answer >= 0)
			conversation->answer = answer;
		UpdateBuddyParticipation(*conversation);
		if (world.hud.statusUI.shopMoneyState != 0)
			world.hud.statusUI.shopMoneyState = 3;
		conversation->state = Advance;
	}

	bool ConversationSimulator::OnScriptSignal(const mapped_const_string_ref& signal)
	{
		SequenceConversation* conversation = FindRunningSequence();
		// A signal counts only while a script node is being executed and only if it equals that
		// node's trigger. Others return false and leave the conversation where it is, so unrelated
		// script signals cannot advance it.
		if (!conversation || conversation->state != ExecuteNode)
			return false;
		const auto* script = dynamic_cast<const ConversationScript*>(CurrentNode(*conversation));
		if (!script || script->trigger != signal)
			return false;
		conversation->state = Advance;
		return true;
	}

	// Predicts the path a conversation would take from a place without running it, appending nodes
	// to reached. It follows the rules of RunConversation: failing nodes are skipped, a nested
	// case replaces its parent, and jumps lead into other conversations. Conditions are tested
	// without a conversation, so the path is a forecast and may differ from the real one.
	void ConversationSimulator::WalkReachableNodes(
		const ConversationCase& root, uint32_t index, std::vector<const IConversationNode*>& reached) const
	{
		// Seven jumps are followed and the eighth ends the walk, as it brings the budget to 0.
		int32_t budget = 8;
		const ConversationCase* current = &root;
		while (current && index < current->children.size())
		{
			const IConversationNode& node = *current->children[index];
			if (!PassesCondition(node, nullptr))
			{
				++index;
				continue;
			}
			// Coming back to a node already reached means a cycle, and going on would repeat the
			// same path. Nodes are compared by address.
			if (std::find(reached.begin(), reached.end(), &node) != reached.end())
				return;
			reached.push_back(&node);
			if (const auto* nested = dynamic_cast<const ConversationCase*>(&node))
			{
				current = nested;
				index = 0;
				continue;
			}
			if (const auto* jump = dynamic_cast<const ConversationJump*>(&node))
			{
				const ConversationDefinition* target =
					DefinitionTable<ConversationDefinition>::Instance().Find(jump->targetConversation);
				Place place;
				// A broken jump quietly ends the forecast; the error is logged when FollowJump
				// really takes it.
				if (!target || !FindLabel(target->root, jump->targetLabel, place))
					return;
				if (--budget <= 0)
					return;
				current = place.parent;
				index = place.index;
				continue;
			}
			++index;
		}
	}

	// Names come back without duplicates in the order they first speak: lines by a, b and a give
	// a, b. An empty name may be among them, which StartConversation skips.
	std::vector<mapped_const_string_ref> ConversationSimulator::CollectSpeakers(
		const ConversationCase& root, uint32_t index) const
	{
		std::vector<const IConversationNode*> reached;
		WalkReachableNodes(root, index, reached);
		std::vector<mapped_const_string_ref> speakers;
		auto add = [&](const mapped_const_string_ref& name) {
			if (std::find(speakers.begin(), speakers.end(), name) == speakers.end())
				speakers.push_back(name);
		};
		for (const IConversationNode* node : reached)
		{
			if (const auto* speak = dynamic_cast<const ConversationSpeak*>(node))
				add(speak->speaker);
			else if (const auto* ask = dynamic_cast<const ConversationAsk*>(node))
				add(ask->speaker);
		}
		return speakers;
	}

	// Conditions apply, so an advertised node behind a failing one-time condition no longer
	// counts.
	bool ConversationSimulator::HasAdvertisedNodes(const ConversationDefinition& definition) const
	{
		std::vector<const IConversationNode*> reached;
		WalkReachableNodes(definition.root, 0, reached);
		return std::any_of(reached.begin(), reached.end(), [](const IConversationNode* node) { return node->advertised; });
	}

	// Looks ahead from the present place and only ever sets the flag. A buddy who has taken part
	// once stays a participant, even when no line of its own lies ahead.
	void ConversationSimulator::UpdateBuddyParticipation(SequenceConversation& conversation)
	{
		if (!conversation.currentCase)
			return;
		const auto speakers = CollectSpeakers(*conversation.currentCase, conversation.index);
		if (std::find(speakers.begin(), speakers.end(), InternString(Buddy)) != speakers.end())
			conversation.buddyParticipates = true;
	}
}
