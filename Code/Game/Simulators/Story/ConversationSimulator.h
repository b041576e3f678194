#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class ConversationCase;
	class ConversationDefinition;
	class Entity;
	class GameWorld;
	class IConversationNode;
	class SequenceConversation;
	class SimulatorCollection;
	struct ConversationCondition;
	struct UpdateContext;
	struct UserInput;

	// Runs conversations: walks a conversation's tree node by node, skipping
	// nodes whose condition fails, entering Cases and following Jumps, shows
	// lines and questions in the talk box, waits, turns and animates actors,
	// raises script signals and waits for the script's answer, begins and
	// completes quests, frames the speakers and lets the player skip. A
	// running conversation is a sequence, so everything that holds back while
	// a sequence runs holds back while one runs; a second conversation waits
	// behind the first. It also takes the buddy's offers to talk. Built with
	// the collection and the world, which it keeps.
	class ConversationSimulator
	{
	public:
		// The states of a running conversation.
		enum State : int32_t
		{
			WaitingToStart = 0,
			ChooseNode = 1,
			FrameCamera = 2,
			PresentNode = 3,
			ExecuteNode = 4,
			Advance = 5,
			Finished = 6,
		};
		// One update follows at most this many jumps: a cycle of Jumps ends
		// the conversation instead of holding the game.
		static constexpr int32_t MaxJumpsPerUpdate = 256;

		// Listens to the script simulation's signals.
		ConversationSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~ConversationSimulator() = default;
		ConversationSimulator(const ConversationSimulator&) = delete;
		ConversationSimulator& operator=(const ConversationSimulator&) = delete;

		// The buddy's offers first, then (unless a game menu is open) the
		// running conversation.
		virtual void Update(const UpdateContext& time);
		// The game offers it every input that reached it: the buddy's talk.
		virtual bool HandleInput(UserInput& input) { return TalkToBuddy(input); }
		// The id of the running conversation; empty while none runs (no quick
		// save meanwhile).
		virtual mapped_const_string_ref FindRunningConversation() const;
		// The first unfinished sequence when it is a conversation, else null.
		SequenceConversation* FindRunningSequence() const;
		// The conversation starts on its own now: it exists and the condition
		// of its root (the "If" of its "Conversation" element) names a
		// keyword that holds, in the look-ahead. A root without a condition
		// waits to be asked, and so does one that does not exist.
		virtual bool IsAutoStart(mapped_const_string_ref conversation);
		// The walk from the conversation's start reaches an advertised node;
		// false for a conversation that does not exist.
		virtual bool IsConversationAdvertised(mapped_const_string_ref conversation) const;
		virtual bool IsConversationRunning() const { return FindRunningSequence() != nullptr; }
		// Appends the conversation behind any running one; ERROR "Missing
		// conversation with ID=<id>" for an unknown id. The level script
		// forces the conversation camera, everyone else leaves it to the
		// framing.
		virtual void StartConversation(mapped_const_string_ref conversation, bool forceCamera = false);

		// The talk box's completion callback: the chosen answer, -1 for none.
		void OnLineDone(int32_t answer);
		// A script's answer: a Script node waiting for that trigger is done.
		bool OnScriptSignal(const mapped_const_string_ref& signal);

		// The actor of that entity definition name among the speakers, or the
		// player for "player"; null when none.
		Entity* FindActor(const mapped_const_string_ref& name) const;

		// Conditions and variables (ConversationSimulatorConditions.cpp).
		// The keyword's test; running is null in the look-ahead. An unknown
		// keyword logs WARNING "Unrecognized conversation condition '<k>'".
		bool EvaluateCondition(
			const ConversationCondition& condition, const SequenceConversation* running, const IConversationNode& node) const;
		// Whether the node is taken: an empty keyword is true, and the result
		// is taken when it differs from negate.
		bool PassesCondition(const IConversationNode& node, const SequenceConversation* running) const;
		// After each "{var name}" its value as decimal text; the token stays.
		std::string SubstituteVariables(const std::string& text) const;

		// Framing (ConversationSimulatorCamera.cpp): writes cameraTarget, and
		// is true when the camera must move to keep the speakers in view.
		bool ComputeCameraTarget(const Entity& currentSpeaker);

		// The reachable speakers from (case, index), as the look-ahead sees them.
		std::vector<mapped_const_string_ref> CollectSpeakers(const ConversationCase& root, uint32_t index) const;
		bool HasAdvertisedNodes(const ConversationDefinition& definition) const;

		// ---- Buddy offers (ConversationSimulatorBuddy.cpp) ----
		struct BuddyConversationOffer
		{
			mapped_const_string_ref conversation;
			// The entity the offer is about; 0 for none.
			EntityId entity = 0;
		};
		// Queues the buddy's offer to talk. Unless forced, an offer made while
		// a boss fight shows its health bar is dropped. Offerers repeat their
		// offer every update while the reason lasts, so a conversation already
		// queued is not queued again.
		virtual void OfferBuddyConversation(mapped_const_string_ref conversation, EntityId entity, bool force);
		// At the start of every update: takes the first offer not heard yet,
		// keeps it available while it is renewed, and prompts the player once
		// the hesitation is over.
		void UpdateBuddyOffers(float frameTime);
		// Starts the offered conversation when the player asks for it.
		bool TalkToBuddy(UserInput& input);

		// Filled between updates, emptied by every update.
		std::vector<BuddyConversationOffer> offerQueue;

		// Roaming asks it: an actor taking part in the running conversation
		// stays where it is.
		virtual bool IsActorInConversation(EntityId actor) const;
		// The buddy's offer as the player code steers the buddy by it: the
		// accepted offer (empty for none), an offer stands (set only in an
		// update that saw it offered again), the seconds of hesitation before
		// the player is prompted, the entity the accepted offer is about (0
		// for none), and the offered conversation running.
		mapped_const_string_ref offeredConversation;
		bool offerAvailable = false;
		float hesitateCountdown = 0.0f;
		EntityId offeredEntity = 0;
		bool buddyConversationInProgress = false;
		// Of the running conversation (both false while none runs): it is the
		// offered buddy conversation; "player_buddy" speaks in it.
		bool runningBuddyConversation = false;
		bool runningBuddyParticipates = false;

		// The conversation camera holds the camera while on; the point it asks
		// for, and the priority of its requests.
		bool cameraOn = false;
		fpVector2 cameraTarget{0.0f, 0.0f};
		int32_t cameraPriority = 0;

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		struct Place
		{
			const ConversationCase* parent = nullptr;
			uint32_t index = 0;
		};
		static bool FindLabel(const ConversationCase& root, const mapped_const_string_ref& label, Place& place);
		// The walk of the nodes a conversation may reach, without running it.
		void WalkReachableNodes(
			const ConversationCase& root, uint32_t index, std::vector<const IConversationNode*>& reached) const;

		void RunConversation(SequenceConversation& conversation, float frameTime);
		const IConversationNode* CurrentNode(const SequenceConversation& conversation) const;
		void SkipFailingNodes(SequenceConversation& conversation);
		// False when the jump failed and the conversation is done.
		bool FollowJump(SequenceConversation& conversation, const IConversationNode& jump);
		void PrepareCamera(SequenceConversation& conversation, const IConversationNode& node);
		void RequestCamera();
		void Present(SequenceConversation& conversation, const IConversationNode& node);
		bool Execute(SequenceConversation& conversation, const IConversationNode& node, float frameTime);
		void UpdateBuddyParticipation(SequenceConversation& conversation);
		void Face(const IConversationNode& node);
		void Animate(const IConversationNode& node);
		std::string LocalizeLine(const mapped_const_string_ref& key) const;
		void MirrorRunning();

		std::vector<EventConnection> connections_;
	};
}
