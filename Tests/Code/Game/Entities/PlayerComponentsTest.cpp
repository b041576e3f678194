/*
 * Checks how the two player components are created, driven and saved. The byte-level tests send a
 * component through DataOf and LoadInto, compare sizes and offsets, then damage single bytes to
 * see which error a load gives. The others parse an entity type from XML, spawn it into the
 * fixture's entity system and look at what creation filled in, how the four-way direction and the
 * hook answer calls, and whether a snapshot puts changed fields back.
 */
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "ComponentData.h"
#include "GameComponentTypesFixture.h"
#include "Support/DefinitionParsing.h"
#include "Support/EntitySpawner.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		class PlayerComponentsTest : public test::GameComponentTypesFixture
		{
		protected:
			// An entity type read from its element, as the entities file gives
			// it; the dependencies it leaves out are added, with a warning.
			const EntityDefinition& Read(const char* xml)
			{
				// Lives only for this call, so it captures the warnings about added dependencies
				// and nothing the test logs later.
				test::LogCapture quiet;
				EntityDefinition& definition = *definitions_.emplace_back(std::make_unique<EntityDefinition>());
				definition.name = InternString("player");
				test::ParseInto(definition, xml);
				return definition;
			}

			// Held by pointer so that a reference returned by Read stays valid when a later Read
			// grows the vector. Being declared first, the definitions are also destroyed last,
			// after the spawner and the system.
			std::vector<std::unique_ptr<EntityDefinition>> definitions_;
			EntitySystem system_;
			// Built from system_, so it has to be declared after it.
			test::EntitySpawner spawner_{system_};
		};

		// Every saved field away from its default.
		PlayerMovementComponent Moving()
		{
			PlayerMovementComponent moving;
			moving.wallJumpCooldown = 0.1f;
			moving.airTime = 0.2f;
			moving.wallReleaseTime = 0.3f;
			moving.jumpBuffer = 0.4f;
			moving.wallJumpDirection = -1;
			moving.jumpHeld = true;
			moving.speedHistory = {1, 2, 3, 4, 5, 6};
			// The last slot of the six, the highest index a load accepts.
			moving.speedHistoryIndex = 5;
			moving.speedHistoryResetTimer = 0.5f;
			moving.wallSide = 1;
			// Ids are saved seven bits to a byte: 300 needs two bytes, and the hook's 2^28, a
			// 29-bit number, needs five. Ids below 128 would take one byte and not show that the
			// record grows.
			moving.ladder = 300;
			moving.hook = 0x10000000u;
			moving.hookDirection = {0.6f, -0.8f};
			moving.hookTime = 0.6f;
			moving.hookReleaseTimer = 0.7f;
			moving.hookUsed = true;
			moving.hookAttached = true;
			moving.airJumps = 2;
			moving.movementDisabled = true;
			moving.pushDirection = {-1, 1};
			moving.pushTimer = 0.8f;
			moving.steampackInput = true;
			moving.steampackHoldTime = 0.9f;
			return moving;
		}

		// Only the ladder and hook ids vary in size, one byte each at 0. That makes 99 bytes for a
		// fresh component, 100 with ladder 300, and 104 when hook 0x10000000 adds four more.
		TEST_F(PlayerComponentsTest, PlayerMovementDataGrowsWithTheIds)
		{
			const PlayerMovementComponent fresh;
			EXPECT_EQ(DataOf(fresh), Bytes(99, 0));

			PlayerMovementComponent onLadder;
			onLadder.ladder = 300;
			const Bytes ladderBytes = DataOf(onLadder);
			ASSERT_EQ(ladderBytes.size(), 100u);
			// The ladder id starts at byte 57, after five 4-byte fields, the jump-held byte, 24
			// bytes of history and 4 each for slot, reset timer and wall side. The low seven bits
			// of 300 are 0x2C, 0xAC with the continuation bit, and the remaining bits are 2.
			EXPECT_EQ(ladderBytes[57], 0xAC);
			EXPECT_EQ(ladderBytes[58], 0x02);

			const PlayerMovementComponent moving = Moving();
			const Bytes bytes = DataOf(moving);
			EXPECT_EQ(bytes.size(), 107u - 3u) << "ladder 300 takes 2 bytes, hook 2^28 five";

			PlayerMovementComponent restored;
			// These three are not in the record. They get values of their own before the load, so
			// that a load which reset them would be noticed.
			restored.previousWallSide = -1;
			restored.hookJumpTime = 0.25f;
			restored.steeringOutput = 3.0f;
			ASSERT_EQ(LoadInto(restored, bytes), "");
			// Writing the restored component again must give the same bytes, which compares the
			// whole record in one go.
			EXPECT_EQ(DataOf(restored), bytes);
			EXPECT_EQ(restored.speedHistory[5], 6.0f);
			EXPECT_EQ(restored.hook, 0x10000000u);
			EXPECT_EQ(restored.hookDirection, (fpVector2{0.6f, -0.8f}));
			EXPECT_EQ(restored.pushDirection, (iVector2{-1, 1}));
			EXPECT_EQ(restored.steampackHoldTime, 0.9f);
			EXPECT_EQ(restored.previousWallSide, -1) << "unsaved fields keep their values";
			EXPECT_EQ(restored.hookJumpTime, 0.25f);
			EXPECT_EQ(restored.steeringOutput, 3.0f);

			// The jump-held byte follows the five 4-byte fields; the history
			// slot the ring of six floats.
			Bytes badBool = bytes;
			badBool[20] = 2;
			Bytes badSlot = bytes;
			// The slot is a little-endian 4-byte integer at bytes 45 to 48, so 6 in its low byte
			// is one past the last slot.
			badSlot[45] = 6;
			Bytes negativeSlot = bytes;
			// The top bit of the high byte makes slot 5 a negative number, which a check against
			// the upper limit alone would let through.
			negativeSlot[48] = 0x80;
			const struct
			{
				Bytes bytes;
				const char* error;
			} bad[] = {
				{badBool, "Invalid bool value"},
				{badSlot, "Invalid speed history index"},
				{negativeSlot, "Invalid speed history index"},
				{Bytes(bytes.begin(), bytes.end() - 1), "Unexpected end of stream"},
			};
			for (const auto& c : bad)
			{
				// Each case gets a new target, so a load that stopped half-way leaves nothing
				// behind for the next one.
				PlayerMovementComponent target;
				EXPECT_EQ(LoadInto(target, c.bytes), c.error);
			}
		}

		// The gauge fade comes from the definition, while the steering step and both directions
		// are set to the same start for any player. The sibling pointers must lead to components
		// of the same entity.
		TEST_F(PlayerComponentsTest, CreationSetsTheGaugeTheSteeringStepAndTheDirections)
		{
			const EntityDefinition& kind = Read("<Entity><Physics/><Movement/><PlayerMovement>"
												"<SteamPackFadeoutTime>0.75</SteamPackFadeoutTime></PlayerMovement></Entity>");
			Entity& entity = spawner_.Spawn(kind);
			const PlayerMovementComponent& player = *entity.GetComponentIfPresent<PlayerMovementComponent>();
			EXPECT_EQ(player.steampackGaugeFade, 0.75f);
			unsigned char step[4];
			// Copied out to compare the exact bits: the float is 0x3C888889, stored low byte first
			// as 89 88 88 3C.
			std::memcpy(step, &player.steeringTimeStep, 4);
			EXPECT_EQ(Bytes(step, step + 4), (Bytes{0x89, 0x88, 0x88, 0x3C})) << "1/60 as a float, 0.016666668";
			EXPECT_EQ(player.fourWayDirection, (iVector2{1, 0}));
			EXPECT_EQ(player.lastDirection, (iVector2{1, 0}));
			EXPECT_EQ(player.physics, entity.GetComponentIfPresent<PhysicsComponent>());
			EXPECT_EQ(player.movement, entity.GetComponentIfPresent<MovementComponent>());
			// The comparison above would also hold for two null pointers, so the sibling's
			// presence needs its own check.
			ASSERT_NE(player.movement, nullptr);
		}

		// The four-way direction holds one axis at a time, with up as negative y. A single pressed
		// axis is taken as it is, and when a second joins, the newly pressed one wins. If both
		// axes change at once the old direction stays, and with nothing pressed the larger axis of
		// the facing decides.
		TEST_F(PlayerComponentsTest, FourWayDirectionTurnsTowardsTheAddedAxis)
		{
			const fpVector2 right{1.0f, 0.0f};
			struct Step
			{
				iVector2 input;
				fpVector2 facing;
			};
			const struct
			{
				const char* what;
				// The steps run in order on one player, because the result depends on the input
				// before: (1, -1) gives up when right was held first, but right when up was held
				// first. Repeating the same input changes nothing.
				std::vector<Step> steps;
				iVector2 fourWay;
				iVector2 last;
			} cases[] = {
				{"right", {{{1, 0}, right}}, {1, 0}, {1, 0}},
				{"right, then right and up", {{{1, 0}, right}, {{1, -1}, right}}, {0, -1}, {1, 0}},
				{"up, then up and right", {{{0, -1}, right}, {{1, -1}, right}}, {1, 0}, {0, -1}},
				{"up, then up and right held", {{{0, -1}, right}, {{1, -1}, right}, {{1, -1}, right}}, {1, 0}, {0, -1}},
				{"right, then left and down keeps right", {{{1, 0}, right}, {{-1, 1}, right}}, {1, 0}, {1, 0}},
				{"down, then both released facing up", {{{0, 1}, right}, {{0, 0}, {0.0f, -1.0f}}}, {0, -1}, {0, -1}},
				{"no input facing mostly left", {{{0, 0}, {-0.7f, 0.0f}}}, {-1, 0}, {-1, 0}},
				{"no input facing down and a little right", {{{0, 0}, {0.1f, 0.9f}}}, {0, 1}, {0, 1}},
			};
			for (const auto& c : cases)
			{
				PlayerMovementComponent player;
				for (const Step& step : c.steps)
					player.UpdateFourWayDirection(step.input, step.facing);
				EXPECT_EQ(player.fourWayDirection, c.fourWay) << c.what;
				EXPECT_EQ(player.lastDirection, c.last) << c.what;
			}
		}

		// SetHook acts in two ways. A non-zero id stores the hook and resets the state of the
		// previous one; id 0 lets go, which removes the held hook's entity but keeps what a hook
		// jump still needs.
		TEST_F(PlayerComponentsTest, SettingTheHookStartsItsStateAfresh)
		{
			const EntityDefinition& kind = Read("<Entity><Physics/><Movement/><PlayerMovement>"
												"<HookReleaseTime>0.4</HookReleaseTime></PlayerMovement></Entity>");
			const EntityDefinition& projectile = Read("<Entity/>");
			PlayerMovementComponent& player =
				*spawner_.Spawn(kind).GetComponentIfPresent<PlayerMovementComponent>();
			// The projectiles get the fixed ids 7 and 8, so that SetHook and the removal queue can
			// be checked by number.
			Entity& first = spawner_.Spawn(projectile, {}, 7);

			// Each of these is set away from its starting value, so that a reset left out of
			// SetHook shows up below.
			player.hookUsed = true;
			player.hookLock = true;
			player.hookAttached = true;
			player.hookReached = true;
			player.hookTime = 2.0f;
			player.hookJumpCharge = 0.5f;
			player.steeringErrors = {1.0f, 2.0f, 3.0f};
			player.steeringOutput = 4.0f;
			player.SetHook(7, {0.6f, -0.8f}, system_);
			EXPECT_EQ(player.hook, 7u);
			EXPECT_EQ(player.hookDirection, (fpVector2{0.6f, -0.8f}));
			// The jump goes against the hook's direction, both signs turned: (0.6, -0.8) gives
			// (-0.6, 0.8).
			EXPECT_EQ(player.hookJumpDirection, (fpVector2{-0.6f, 0.8f}));
			// Reloaded from the definition's HookReleaseTime, not from a fixed number.
			EXPECT_EQ(player.hookReleaseTimer, 0.4f);
			EXPECT_FALSE(player.hookUsed);
			EXPECT_FALSE(player.hookLock);
			EXPECT_FALSE(player.hookAttached);
			EXPECT_FALSE(player.hookReached);
			EXPECT_EQ(player.hookTime, 0.0f);
			EXPECT_EQ(player.hookJumpCharge, 0.0f);
			EXPECT_EQ(player.steeringErrors, (std::array<float, 3>{}));
			EXPECT_EQ(player.steeringOutput, 0.0f);

			// A new hook while 7 is out leaves 7 to the projectile code.
			spawner_.Spawn(projectile, {}, 8);
			player.SetHook(8, {1.0f, 0.0f}, system_);
			EXPECT_EQ(first.removalCause, 0);
			EXPECT_FALSE(system_.IsQueuedForRemoval(7));

			// Letting go (a hook jump starting) kills the held hook and keeps
			// the jump direction of the hook it was shot along.
			player.hookUsed = true;
			player.hookReleaseTimer = 0.1f;
			player.steeringOutput = 1.0f;
			player.SetHook(0, {}, system_);
			// Looked up by id, since the entity is only queued and still in its table. Cause 2 is
			// set here, whereas replacing hook 7 left its cause at 0.
			EXPECT_EQ(system_.GetTable<Entity>().FindComponent(8)->removalCause, 2);
			EXPECT_TRUE(system_.IsQueuedForRemoval(8));
			EXPECT_EQ(player.hook, 0u);
			EXPECT_EQ(player.hookDirection, fpVector2());
			EXPECT_EQ(player.steeringOutput, 0.0f);
			// The used flag and the release timer are reset only for a new hook, so letting go
			// leaves them at the values set just before.
			EXPECT_TRUE(player.hookUsed);
			EXPECT_EQ(player.hookReleaseTimer, 0.1f);
			EXPECT_EQ(player.hookJumpDirection, (fpVector2{-1.0f, 0.0f}));

			// Nothing held, or a hook entity already gone: nothing to remove.
			player.SetHook(0, {}, system_);
			// No entity 9 was spawned, so the lookup finds nothing and the queue still holds 8
			// alone, once.
			player.hook = 9;
			player.SetHook(0, {}, system_);
			EXPECT_EQ(system_.GetRemovalQueue(), (std::vector<EntityId>{8}));
			std::string failure;
			EXPECT_TRUE(system_.CheckConsistency(&failure)) << failure;
		}

		// The type names only Player, so the siblings come from the dependencies that reading
		// adds.
		TEST_F(PlayerComponentsTest, PlayerFindsItsSiblingsAndAimsAlongItsFacing)
		{
			Entity& entity = spawner_.Spawn(Read("<Entity><Player/></Entity>"));
			const PlayerComponent& player = *entity.GetComponentIfPresent<PlayerComponent>();
			EXPECT_EQ(player.owner, &entity);
			EXPECT_EQ(player.movement, entity.GetComponentIfPresent<MovementComponent>());
			EXPECT_EQ(player.playerMovement, entity.GetComponentIfPresent<PlayerMovementComponent>());
			EXPECT_EQ(player.attack, entity.GetComponentIfPresent<AttackComponent>());
			EXPECT_EQ(player.health, entity.GetComponentIfPresent<HealthComponent>());
			EXPECT_EQ(player.light, entity.GetComponentIfPresent<LightComponent>());
			EXPECT_EQ(player.physics, entity.GetComponentIfPresent<PhysicsComponent>());
			EXPECT_EQ(player.rigidCharacter, entity.GetComponentIfPresent<RigidCharacterComponent>());
			// Two null pointers would have passed the comparisons above, so each sibling must also
			// be there.
			for (const void* pointer : {static_cast<const void*>(player.movement), static_cast<const void*>(player.playerMovement),
					 static_cast<const void*>(player.attack), static_cast<const void*>(player.health),
					 static_cast<const void*>(player.light), static_cast<const void*>(player.physics),
					 static_cast<const void*>(player.rigidCharacter)})
				EXPECT_NE(pointer, nullptr);
			EXPECT_EQ(player.aimDirection, (fpVector2{1.0f, 0.0f}));

			// A type that lacks the siblings, as no entities file makes it.
			EntityDefinition& bare = *definitions_.emplace_back(std::make_unique<EntityDefinition>());
			// Filled in by hand instead of parsed, so no dependencies are added. The player type
			// has to stand in both the component set and the records; creation must then leave the
			// missing siblings null and still set the owner.
			bare.components.Set(0);
			bare.components.Set(PlayerComponent::ComponentTypeIndex);
			bare.records.push_back({PlayerComponent::ComponentTypeIndex, nullptr});
			Entity& lone = spawner_.Spawn(bare);
			const PlayerComponent& alone = *lone.GetComponentIfPresent<PlayerComponent>();
			EXPECT_EQ(alone.owner, &lone);
			EXPECT_EQ(alone.movement, nullptr);
			EXPECT_EQ(alone.light, nullptr);
			EXPECT_EQ(alone.rigidCharacter, nullptr);
		}

		// The record is 20 bytes while the animation name is empty: the aim in the first eight, a
		// version at byte 8, flags and name up to byte 11, then the two speed multipliers, each
		// 1.0 (00 00 80 3F).
		TEST_F(PlayerComponentsTest, PlayerDataCarriesTheCarryState)
		{
			PlayerComponent fresh;
			// Set by hand because no spawn has run here to point the aim along the facing.
			fresh.aimDirection = {1.0f, 0.0f};
			const Bytes freshBytes = DataOf(fresh);
			EXPECT_EQ(freshBytes, (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
									  0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F}));

			PlayerComponent carrying;
			carrying.aimDirection = {0.0f, -1.0f};
			carrying.carrying = true;
			carrying.carryWalking = true;
			carrying.carryAnimationInput = InternString("carry_companion");
			carrying.walkSpeedMultiplier = 0.5f;
			carrying.maxSpeedMultiplier = 0.75f;
			// This and the portal timer are left out of the record. They are set here so that
			// their empty and zero values after the load prove it.
			carrying.holding = InternString("lantern");
			carrying.portalBlockTimer = 2.0f;
			PlayerComponent restored;
			ASSERT_EQ(LoadInto(restored, DataOf(carrying)), "");
			EXPECT_EQ(DataOf(restored), DataOf(carrying));
			EXPECT_TRUE(restored.carrying);
			EXPECT_TRUE(restored.carryWalking);
			EXPECT_EQ(restored.carryAnimationInput, InternString("carry_companion"));
			EXPECT_EQ(restored.walkSpeedMultiplier, 0.5f);
			EXPECT_EQ(restored.maxSpeedMultiplier, 0.75f);
			EXPECT_EQ(restored.aimDirection, (fpVector2{0.0f, -1.0f}));
			EXPECT_TRUE(restored.holding.empty()) << "not saved";
			EXPECT_EQ(restored.portalBlockTimer, 0.0f);

			Bytes newer = freshBytes;
			// A version above 0 is refused before the rest of the record is read as something it
			// is not.
			newer[8] = 0x01;
			Bytes badBool = freshBytes;
			badBool[10] = 0x02;
			PlayerComponent target;
			EXPECT_EQ(LoadInto(target, newer), "Invalid version");
			EXPECT_EQ(LoadInto(target, badBool), "Invalid bool value");
			EXPECT_EQ(LoadInto(target, Bytes(freshBytes.begin(), freshBytes.end() - 1)), "Unexpected end of stream");
		}

		// Goes through the entity system instead of a single component's data, so both components
		// must be written and found again by the load.
		TEST_F(PlayerComponentsTest, ASnapshotRestoresThePlayersMovementAndCarryState)
		{
			const EntityDefinition& kind = Read("<Entity><Player/></Entity>");
			Entity& entity = spawner_.Spawn(kind);
			PlayerComponent& player = *entity.GetComponentIfPresent<PlayerComponent>();
			PlayerMovementComponent& movement = *player.playerMovement;
			player.carrying = true;
			player.carryAnimationInput = InternString("carry_companion");
			movement.ladder = 300;
			movement.airJumps = 1;

			OutputArchive out;
			system_.Save({&entity}, 1, out);
			// Cleared between saving and loading, so the checks can pass only if the load wrote
			// the values back. It does so in the live components, which the references taken
			// earlier still reach.
			player.carrying = false;
			player.carryAnimationInput = {};
			movement.ladder = 0;
			movement.airJumps = 0;
			InputArchive in(out.ShareBytes(), out.GetSize());
			system_.Load(in);
			EXPECT_TRUE(player.carrying);
			EXPECT_EQ(player.carryAnimationInput, InternString("carry_companion"));
			EXPECT_EQ(movement.ladder, 300u);
			EXPECT_EQ(movement.airJumps, 1);
		}
	}
}
