/*
 * Steers the buddy wisp and the ping effect from the state of the conversations. UpdateBuddy sends
 * the wisp away while it has no part in a conversation and pings at the player once it is gone;
 * otherwise it makes the wisp appear and picks what it flies to. buddyOffset, written by
 * UpdateBuddyOffset, places it beside the player, while buddyPingEffect and buddyPingTimer keep
 * the pings to one at a time and spaced apart.
 */
#include "Common/EntitySystem/Entity.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"

namespace vek
{
	namespace
	{
		bool IsConversationRunning(const ConversationSimulator& conversations)
		{
			return !conversations.FindRunningConversation().empty();
		}
	}

	// An offer counts only once its hesitation has run down to 0, so the buddy does not appear
	// early. A buddy conversation in progress counts without that wait, but both need an offered
	// entity.
	bool PlayerSimulator::IsBuddyInConversation() const
	{
		const ConversationSimulator& conversations = collection.GetConversationSimulator();
		if (IsConversationRunning(conversations) && conversations.runningBuddyParticipates)
			return true;
		return conversations.offeredEntity != 0 &&
			((conversations.offerAvailable && conversations.hesitateCountdown <= 0.0f) ||
				conversations.buddyConversationInProgress);
	}

	bool PlayerSimulator::CanBuddyPing() const
	{
		const ConversationSimulator& conversations = collection.GetConversationSimulator();
		if (!conversations.offerAvailable || conversations.hesitateCountdown > 0.0f ||
			IsConversationRunning(conversations) || HasRunningSequence(world.levelState.activeSequences))
			return false;
		const PlayerComponent* player = FindPlayer();
		return player != nullptr && player->movement != nullptr && player->movement->onGround;
	}

	// Takes the side from the sign of the facing: an offset of (2, -1) becomes (-2, -1) for a
	// player facing left, and a direction of exactly 0 counts as right. Without a player the
	// previous offset stays.
	void PlayerSimulator::UpdateBuddyOffset()
	{
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr)
			return;
		const ConversationSimulator& conversations = collection.GetConversationSimulator();
		// The defaults are built only where no constants are loaded (tests):
		// built on the way, they would cost the game's frame their allocations.
		const Constants* loaded = Constants::Current;
		if (loaded == nullptr)
		{
			static const Constants fallback;
			loaded = &fallback;
		}
		const Constants& constants = *loaded;
		const fpVector2 offset = IsConversationRunning(conversations) && conversations.runningBuddyConversation
			? constants.playerBuddyOffsetInBuddyConversations
			: constants.playerBuddyOffsetInConversations;
		buddyOffset = {player->owner->direction.x < 0.0f ? -offset.x : offset.x, offset.y};
	}

	void PlayerSimulator::UpdateBuddyPing(EntityId target, mapped_const_string_ref bone)
	{
		Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(target);
		if (entity == nullptr)
			return;
		const fpVector2 position = bone.empty()
			? BoundsCentre(*entity)
			: collection.GetRigidCharacterSimulator().GetBonePosition(target, bone);
		// A live ping is moved even when CanBuddyPing is false; that test and the timer only limit
		// new ones.
		if (buddyPingEffect != 0)
		{
			// The ping lives on its own; it is only moved while it lasts.
			if (Entity* ping = world.levelState.entitySystem.GetComponent<Entity>(buddyPingEffect))
				collection.GetEntitySimulator().SetPosition(*ping, position);
			else
				buddyPingEffect = 0;
			// Also returns when the old ping has just been found gone, so a new one starts on a
			// later call at the earliest.
			return;
		}
		// With a delay of 5, a timer that has reached -0.02 is set to 4.98 below.
		if (!CanBuddyPing() || buddyPingTimer > 0.0f)
			return;
		// The overshoot is kept, so that pings keep their rhythm.
		buddyPingTimer += Constants::Current ? Constants::Current->buddyPingDelay : 0.0f;
		const Entity* ping =
			collection.GetBirthSimulator().SpawnEntity(PlayerNames::SentinelPing(), position, {1.0f, 0.0f});
		// A failed spawn leaves 0 here although the delay is already charged, so the next try
		// waits for the timer too.
		buddyPingEffect = ping ? ping->id : 0;
	}

	void PlayerSimulator::UpdateBuddy()
	{
		if (collection.GetScriptSimulator().buddyScripted)
			return;
		LevelState& level = world.levelState;
		auto* wisp = level.entitySystem.GetComponent<WispMovementComponent>(level.buddyId);
		const PlayerComponent* player = FindPlayer();
		if (wisp == nullptr || player == nullptr)
			return;
		const Entity& playerEntity = *player->owner;
		// A standing player keeps the buddy on the side it chose last.
		if (player->physics != nullptr && player->physics->motion.velocity.x != 0.0f)
			UpdateBuddyOffset();

		MovementSimulator& movement = collection.GetMovementSimulator();
		const EntityId buddy = level.buddyId;
		if (!IsBuddyInConversation())
		{
			// The state is tested so that a wisp already on its way out is not told to disappear
			// again.
			if (wisp->state != WispState::Disappearing && wisp->state != WispState::Gone)
			{
				movement.SetWispTarget(buddy, playerEntity.id);
				movement.WispDisappear(buddy);
			}
			if (wisp->state == WispState::Gone)
			{
				movement.SetWispTarget(buddy, playerEntity.id);
				UpdateBuddyPing(playerEntity.id, mapped_const_string_ref());
			}
			return;
		}

		movement.WispAppearAt(*wisp, BoundsCentre(playerEntity));
		const ConversationSimulator& conversations = collection.GetConversationSimulator();
		// An offer takes precedence over a running conversation: the wisp goes to the entity that
		// offers.
		if (conversations.offeredEntity != 0)
		{
			wisp->approachMode = 1;
			wisp->targetEntity = conversations.offeredEntity;
		}
		else if (IsConversationRunning(conversations) && conversations.runningBuddyParticipates)
		{
			// With no target entity the wisp gets a point: a player at (10, 5) and an offset of
			// (-2, -1) give (8, 4).
			wisp->targetEntity = 0;
			wisp->targetPoint = playerEntity.position + buddyOffset;
			wisp->approachMode = 1;
		}
		else
		{
			// Loosely, drifting around the player.
			wisp->approachMode = 0;
			wisp->targetEntity = playerEntity.id;
		}
		if (CanBuddyPing())
			UpdateBuddyPing(buddy, PlayerNames::RootBone());
	}

	void PlayerSimulator::OnConversationChanged()
	{
		// The offset comes first because UpdateBuddy refreshes it only for a player moving
		// sideways; a standing one would keep the offset of the previous kind of conversation.
		UpdateBuddyOffset();
		UpdateBuddy();
	}
}
