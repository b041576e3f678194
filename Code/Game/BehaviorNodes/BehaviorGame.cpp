/*
 * Supplies the behavior tree's game nodes as pairs of functions: a Read function turns a node's
 * properties into a binary frame, and an Execute function later acts on the entity running the
 * tree from that frame. The frame is what links the two, so each pair has to agree on byte offsets
 * and types; a node's own data starts at byte 8. Some frames also carry run state, such as the
 * time left or a started flag, while other state lives in the entity's components.
 * RegisterBehaviorGameNodes ties each pair to its kind number.
 */
#include "Game/BehaviorNodes/BehaviorGame.h"

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Game/BehaviorNodes/BehaviorGameTools.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/ElementType.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/Factions.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Combat/NoiseSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/AlarmSimulator.h"
#include "Game/Simulators/World/DropSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using namespace BehaviorGameTools;

		// ---- Shared pieces ----

		enum GameKindId : int32_t
		{
			// The same number goes into the frame and into the registry, which is how a frame
			// finds its executor. The values leave gaps at 22, 46 to 63 and 75. A new kind needs a
			// number of its own and a SetFunctions call in RegisterBehaviorGameNodes.
			KindWalk = 11,
			KindSetDirection = 12,
			KindFly = 13,
			KindFlyBallistic = 14,
			KindTeleport = 15,
			KindSetGravityMultiplier = 16,
			KindSetPushDirection = 17,
			KindShake = 18,
			KindAnimate = 19,
			KindKill = 20,
			KindSpawn = 21,
			KindAttack = 23,
			KindStartAttack = 24,
			KindInterruptAttack = 25,
			KindInRange = 26,
			KindHasTarget = 27,
			KindFindTarget = 28,
			KindScanTarget = 29,
			KindClearTarget = 30,
			KindIsReady = 31,
			KindWasPoked = 32,
			KindWasFallByPlayer = 33,
			KindSetTimer = 34,
			KindCheckTimer = 35,
			KindLastDamageElement = 36,
			KindTilesTowardTarget = 37,
			KindTargetDirection = 38,
			KindCollideAtPosition = 39,
			KindJump = 40,
			KindSolid = 41,
			KindCannotGetCloser = 42,
			KindInteract = 43,
			KindAlarmActive = 44,
			KindTriggerAlarm = 45,
			KindInvisible = 64,
			KindTestTargetDistance = 65,
			KindForceUpdate = 66,
			KindDrop = 67,
			KindRun = 68,
			KindArmor = 69,
			KindCanBeHooked = 70,
			KindTurret = 71,
			KindStill = 72,
			KindExpireProjectile = 73,
			KindNoise = 74,
			KindSetCollideWith = 76,
			KindSetIgnoreCollision = 77,
			KindAttached = 78,
			KindSetCameraFocus = 79,
			KindCatchup = 80,
			KindOnGround = 81,
			KindSetKnockback = 82,
			KindSpread = 83,
			KindResetEnemyKillCounter = 84,
		};

		fpVector2 VectorProperty(const PropertyMap& properties, const char* name, const fpVector2& defaultValue)
		{
			// The default applies only when the property is absent; one that is present goes
			// through ToVector2 whatever it holds.
			const Variant* value = properties.Find(name);
			return value ? value->ToVector2() : defaultValue;
		}

		uint32_t CollisionMask(const PropertyMap& properties, const char* name)
		{
			// ReadScanTarget takes a mask of 0 as "no filter given" and replaces it; the collision
			// filter nodes store it as it is.
			const std::string text = properties.GetString(name);
			return ParseCollisionTypeMask(";|", " \t", text.c_str(), static_cast<uint32_t>(text.size()));
		}

		// 1 toward a point at or right of x (or when the difference is not a
		// number), -1 left of it.
		float SignToward(float pointX, float centreX) { return pointX - centreX < 0.0f ? -1.0f : 1.0f; }

		float Length(const fpVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

		// The unit vector along v; zero for a zero vector, so that nothing
		// downstream meets a NaN.
		fpVector2 NormalisedOrZero(const fpVector2& v)
		{
			const float length = Length(v);
			if (!(length > 0.0f))
				return {0.0f, 0.0f};
			return {v.x / length, v.y / length};
		}

		fpVector2 NormalisedOrRight(const fpVector2& v)
		{
			const fpVector2 n = NormalisedOrZero(v);
			return n.x == 0.0f && n.y == 0.0f ? fpVector2{1.0f, 0.0f} : n;
		}

		// (value - low) / (high - low), scaled onto the multipliers; equal ends
		// give the low multiplier rather than a division by zero.
		float Blend(float value, float low, float high, float lowMultiplier, float highMultiplier)
		{
			if (high == low)
				return lowMultiplier;
			// The value is capped at high but not raised to low, so callers do that first. With
			// ends 100 and 300 and multipliers 1 and 2, a value of 200 gives 0.5 * 1 + 1 = 1.5,
			// and 500 is capped and gives 2.
			return (std::min(value, high) - low) / (high - low) * (highMultiplier - lowMultiplier) + lowMultiplier;
		}

		// The edge distance: between the centres, less half of each width.
		float EdgeDistance(const Entity& entity, const Entity& other)
		{
			// Only the widths are taken off, whatever the direction between the two, and the
			// result is negative once bodies side by side overlap. Two bodies 40 wide with centres
			// 100 apart give 100 - 20 - 20 = 60.
			const fpVector2 a = Centre(entity);
			const fpVector2 b = Centre(other);
			return Length({b.x - a.x, b.y - a.y}) - entity.bounds.width * 0.5f - other.bounds.width * 0.5f;
		}

		mapped_const_string_ref FactionOf(const ActorComponent& actor)
		{
			// An actor without a definition yields a default-constructed reference instead of a
			// read through a null pointer.
			return actor.definition ? actor.definition->faction : mapped_const_string_ref();
		}

		bool Dead(BehaviorExecuteContext& context, EntityId id)
		{
			// An entity without a health component is never dead here, so ExecuteFindTarget and
			// ExecuteHasTarget accept it as a target.
			const HealthComponent* health = Find<HealthComponent>(context, id);
			return health != nullptr && health->health <= 0.0f;
		}

		// ---- Movement ----

		void ReadTimed(BehaviorReadContext& context, int32_t kind)
		{
			// Only the duration is written, at byte 8. The executors keep the time left at byte 12
			// and read 0 there as "not started", so the frame has to begin with that field zeroed.
			const float time = context.node.properties.GetFloat("Time", 0.0f);
			WriteFrameField(NewFrame(context, kind), 8, time);
		}

		void ReadWalk(BehaviorReadContext& context) { ReadTimed(context, KindWalk); }
		void ReadRun(BehaviorReadContext& context) { ReadTimed(context, KindRun); }
		void ReadFly(BehaviorReadContext& context) { ReadTimed(context, KindFly); }

		// The end of a timed node's update: at 0 or below (with a time set)
		// the countdown is over and the frame reads "not started" again.
		BehaviorResult CountDown(uint8_t* frame, float time, float left)
		{
			// A time of 0 or less never meets the second half of the test, so such a node stays
			// Running without end while its time left sinks below 0.
			BehaviorResult result = Running;
			if (left <= 0.0f && time > 0.0f)
			{
				left = 0.0f;
				result = Success;
			}
			WriteFrameField(frame, 12, left);
			return result;
		}

		BehaviorResult ExecuteWalk(BehaviorExecuteContext& context)
		{
			uint8_t* frame = Frame(context);
			const auto time = ReadFrameField<float>(frame, 8);
			auto left = ReadFrameField<float>(frame, 12);
			if (left == 0.0f)
				left = time;
			// A step as long as the walk still leaves one more update.
			const float step = context.timeStep >= time && time > 0.0f ? time - 0.00001f : context.timeStep;
			// With a time of 0.5 and an update step of 1, the step is cut to 0.49999 and 0.00001
			// is left: this update still returns Running and sets the input below, and the next
			// one ends the walk.
			const BehaviorResult result = CountDown(frame, time, left - step);
			if (MovementComponent* movement = Find<MovementComponent>(context))
			{
				if (result == Running)
				{
					const Entity* entity = Find<Entity>(context);
					// Only a positive x walks right. A facing of exactly up or down, with x at 0,
					// walks left, and so does a missing Entity. On the update that ends the walk
					// the input goes back to zero instead.
					const bool right = entity != nullptr && entity->direction.x > 0.0f;
					movement->moveInput = {right ? 1 : -1, 0};
				}
				else
					movement->moveInput = {0, 0};
			}
			return result;
		}

		BehaviorResult ExecuteRun(BehaviorExecuteContext& context)
		{
			// Works on the walk's frame because ReadRun writes the same layout: duration at 8,
			// time left at 12. The run flag is raised anew on each running update, on top of the
			// move input that the walk has set.
			const BehaviorResult result = ExecuteWalk(context);
			if (result == Running)
				if (MovementComponent* movement = Find<MovementComponent>(context))
					movement->runInput = true;
			return result;
		}

		BehaviorResult ExecuteFly(BehaviorExecuteContext& context)
		{
			uint8_t* frame = Frame(context);
			const auto time = ReadFrameField<float>(frame, 8);
			auto left = ReadFrameField<float>(frame, 12);
			if (left == 0.0f)
			{
				left = time;
				// Flying off lets go of the wall or ceiling it clings to.
				if (PhysicsComponent* physics = Find<PhysicsComponent>(context))
					physics->attachedCell = {-1, -1};
			}
			// The step is not shortened as in ExecuteWalk, so one as long as the time ends the
			// flight in its first update. The fly input follows the facing on that last update too
			// and is not zeroed here.
			const BehaviorResult result = CountDown(frame, time, left - context.timeStep);
			if (FlyMovementComponent* fly = Find<FlyMovementComponent>(context))
				if (const Entity* entity = Find<Entity>(context))
					fly->flyInput = entity->direction;
			return result;
		}

		enum FlyBallisticMode : int32_t
		{
			FlyBallisticTest = 0,
			FlyBallisticSet = 1,
		};

		void ReadFlyBallistic(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			// Test wins when both properties are true. With neither, the node warns and stays a
			// test, which changes nothing on the entity.
			int32_t mode = FlyBallisticTest;
			if (properties.GetBool("Test", false))
				mode = FlyBallisticTest;
			else if (properties.GetBool("Set", false))
				mode = FlyBallisticSet;
			else
				VEK_LOG_WARNING("Neither Test nor Set modes are used for FlyBallistic node.");
			const float speed = properties.GetFloat("Speed", 0.0f);
			uint8_t* frame = NewFrame(context, KindFlyBallistic);
			WriteFrameField(frame, 8, mode);
			WriteFrameField(frame, 12, speed);
		}

		BehaviorResult ExecuteFlyBallistic(BehaviorExecuteContext& context)
		{
			FlyMovementComponent* fly = Find<FlyMovementComponent>(context);
			if (fly == nullptr)
				return Failure;
			if (Field<int32_t>(context, 8) == FlyBallisticSet)
			{
				// Setting a speed of 0 makes a later Test node fail, so the same mode both starts
				// and ends the ballistic state as the test sees it.
				fly->fixedSpeed = Field<float>(context, 12);
				return Success;
			}
			return ResultOf(fly->fixedSpeed > 0.0f);
		}

		void ReadTeleport(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const bool test = properties.GetBool("Test", false);
			const bool checkForce = properties.GetBool("CheckForce", false);
			// Bytes 8 and 9 hold the two flags read here. Byte 10 belongs to ExecuteTeleport,
			// which marks a teleport in progress there, and it has to start at 0.
			uint8_t* frame = NewFrame(context, KindTeleport);
			frame[8] = Flag(test);
			frame[9] = Flag(checkForce);
		}

		BehaviorResult ExecuteTeleport(BehaviorExecuteContext& context)
		{
			TeleportComponent* teleport = Find<TeleportComponent>(context);
			if (teleport == nullptr)
				return Failure;
			uint8_t* frame = Frame(context);
			// Test comes before CheckForce, and either one turns the node into a plain question
			// that returns at once and starts no teleport.
			if (frame[8] != 0)
				return ResultOf(teleport->cooldownLeft <= 0.0f);
			if (frame[9] != 0)
				return ResultOf(teleport->firedAlongAxis);
			// A teleport was started by an earlier update: keep Running until the component has
			// finished, then clear the mark so that the next execution starts a new one.
			if (frame[10] != 0)
			{
				if (teleport->teleporting)
					return Running;
				frame[10] = 0;
				return Success;
			}
			if (context.simulators == nullptr || !context.simulators->GetMovementSimulator().Teleport(*teleport))
				return Failure;
			// Marked only after the simulator has accepted. A refused teleport leaves the byte at
			// 0, and the next execution asks again.
			frame[10] = 1;
			return Running;
		}

		void ReadFourFloats(BehaviorReadContext& context, int32_t kind, const char* const (&names)[4])
		{
			// The four values land at bytes 8, 12, 16 and 20 in the order of names. The Jump and
			// Catchup executors rely on that order: low end, high end, low multiplier, high
			// multiplier.
			const PropertyMap& properties = context.node.properties;
			float values[4];
			for (int i = 0; i < 4; ++i)
				values[i] = properties.GetFloat(names[i], 0.0f);
			uint8_t* frame = NewFrame(context, kind);
			for (int i = 0; i < 4; ++i)
				WriteFrameField(frame, 8 + 4 * i, values[i]);
		}

		void ReadJump(BehaviorReadContext& context)
		{
			ReadFourFloats(context, KindJump, {"MinHeight", "MaxHeight", "MinMultiplier", "MaxMultiplier"});
		}

		BehaviorResult ExecuteJump(BehaviorExecuteContext& context)
		{
			MovementComponent* movement = Find<MovementComponent>(context);
			if (movement == nullptr)
				return Failure;
			// A jump that is already requested keeps the strength it was given, so running the
			// node again in the meantime does not rescale it.
			if (movement->jumpInput)
				return Success;
			const auto minHeight = Field<float>(context, 8);
			const auto maxHeight = Field<float>(context, 12);
			const auto minMultiplier = Field<float>(context, 16);
			const auto maxMultiplier = Field<float>(context, 20);
			// Equal heights, which includes leaving both out, switch the scaling off, and
			// jumpStrength keeps its earlier value.
			if (maxHeight != minHeight)
			{
				float multiplier = minMultiplier;
				const Entity* entity = Find<Entity>(context);
				if (const Entity* target = entity ? EnemyOf(context) : nullptr)
				{
					// The height is positive when the target's y is the smaller one, and anything
					// under minHeight is raised to it. With heights 100 to 300 and multipliers 1
					// to 1.5, a height of 200 gives 1.25. Without a target the low multiplier is
					// used.
					const float h = std::max(Centre(*entity).y - Centre(*target).y, minHeight);
					multiplier = Blend(h, minHeight, maxHeight, minMultiplier, maxMultiplier);
				}
				movement->jumpStrength = multiplier;
			}
			movement->jumpInput = true;
			return Success;
		}

		void ReadCatchup(BehaviorReadContext& context)
		{
			ReadFourFloats(context, KindCatchup, {"MinDistance", "MaxDistance", "MinMultiplier", "MaxMultiplier"});
		}

		BehaviorResult ExecuteCatchup(BehaviorExecuteContext& context)
		{
			MovementComponent* movement = Find<MovementComponent>(context);
			const Entity* entity = Find<Entity>(context);
			// Without a movement component, an entity or a target the node still succeeds, and an
			// earlier speedFactor stays in force.
			const Entity* target = movement && entity ? EnemyOf(context) : nullptr;
			if (target == nullptr)
				return Success;
			const fpVector2 a = Centre(*entity);
			const fpVector2 b = Centre(*target);
			const auto minDistance = Field<float>(context, 8);
			// Raised to the low end here and capped at the high end inside Blend. With distances
			// 100 to 500 and multipliers 1 to 2, a target 300 away gives a speedFactor of 1.5, one
			// 50 away gives 1 and one 900 away gives 2.
			const float d = std::max(Length({b.x - a.x, b.y - a.y}), minDistance);
			movement->speedFactor = Blend(
				d, minDistance, Field<float>(context, 12), Field<float>(context, 16), Field<float>(context, 20));
			return Success;
		}

		void ReadSetKnockback(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const fpVector2 amount = VectorProperty(properties, "Amount", {0.0f, 0.0f});
			const float time = properties.GetFloat("Time", 0.0f);
			const Variant* hardness = properties.Find("TileCrushHardness");
			// Stored as an integer at byte 20 and turned into a float only by the executor, so
			// both sides have to keep reading that field as int32_t.
			const int32_t tileCrushHardness = hardness ? hardness->ToInt() : 0;
			uint8_t* frame = NewFrame(context, KindSetKnockback);
			WriteFrameField(frame, 8, amount.x);
			WriteFrameField(frame, 12, amount.y);
			WriteFrameField(frame, 16, time);
			WriteFrameField(frame, 20, tileCrushHardness);
		}

		BehaviorResult ExecuteSetKnockback(BehaviorExecuteContext& context)
		{
			MovementComponent* movement = Find<MovementComponent>(context);
			// A definition that disables knockback makes the node do nothing and still succeed. A
			// component without a definition is knocked back.
			if (movement == nullptr || (movement->definition != nullptr && !movement->definition->enableKnockback))
				return Success;
			movement->knockbackVelocity = {Field<float>(context, 8), Field<float>(context, 12)};
			movement->knockbackTime = Field<float>(context, 16);
			movement->knockbackCrushHardness = static_cast<float>(Field<int32_t>(context, 20));
			movement->EndJump();
			return Success;
		}

		void ReadSetGravityMultiplier(BehaviorReadContext& context)
		{
			// Defaults to 1 and not to 0, because a multiplier of 0 would cancel gravity whenever
			// the property is left out.
			const float value = context.node.properties.GetFloat("Value", 1.0f);
			WriteFrameField(NewFrame(context, KindSetGravityMultiplier), 8, value);
		}

		BehaviorResult ExecuteSetGravityMultiplier(BehaviorExecuteContext& context)
		{
			PhysicsComponent* physics = Find<PhysicsComponent>(context);
			if (physics == nullptr || context.simulators == nullptr)
				return Failure;
			context.simulators->GetPhysicsSimulator().SetGravityMultiplier(*physics, Field<float>(context, 8));
			return Success;
		}

		void ReadSetPushDirection(BehaviorReadContext& context)
		{
			const fpVector2 direction = VectorProperty(context.node.properties, "Dir", {0.0f, 0.0f});
			uint8_t* frame = NewFrame(context, KindSetPushDirection);
			WriteFrameField(frame, 8, direction.x);
			WriteFrameField(frame, 12, direction.y);
		}

		// Toward zero; a value no 32-bit integer holds saturates (NaN gives 0)
		// instead of being undefined.
		int32_t Truncate(float value)
		{
			// NaN goes first, since it fails both comparisons below and would reach the cast. The
			// upper literal rounds to 2147483648 as a float, so that value is caught as well,
			// while the next smaller float, 2147483520, still fits an integer.
			if (std::isnan(value))
				return 0;
			if (value >= 2147483647.0f)
				return std::numeric_limits<int32_t>::max();
			if (value <= -2147483648.0f)
				return std::numeric_limits<int32_t>::min();
			return static_cast<int32_t>(value);
		}

		BehaviorResult ExecuteSetPushDirection(BehaviorExecuteContext& context)
		{
			PushComponent* push = Find<PushComponent>(context);
			if (push == nullptr)
				return Failure;
			// The direction is kept in whole numbers, so a part between -1 and 1 is lost: a Dir of
			// 0.7 -1 is stored as 0 -1.
			push->moveDirection = {Truncate(Field<float>(context, 8)), Truncate(Field<float>(context, 12))};
			return Success;
		}

		void ReadOnGround(BehaviorReadContext& context) { AppendBehaviorFrame(context, KindOnGround); }

		BehaviorResult ExecuteOnGround(BehaviorExecuteContext& context)
		{
			const MovementComponent* movement = Find<MovementComponent>(context);
			return ResultOf(movement != nullptr && movement->onGround);
		}

		void ReadStill(BehaviorReadContext& context) { AppendBehaviorFrame(context, KindStill); }

		BehaviorResult ExecuteStill(BehaviorExecuteContext& context)
		{
			const PhysicsComponent* physics = Find<PhysicsComponent>(context);
			// Without a physics component there is no velocity, and the entity counts as still.
			// ExecuteOnGround answers the other way round and fails without its component.
			if (physics == nullptr)
				return Success;
			const fpVector2& velocity = physics->motion.velocity;
			return ResultOf(std::fabs(velocity.x) < 0.01f && std::fabs(velocity.y) < 0.01f);
		}

		// ---- SetDirection ----

		enum DirectionMode : int32_t
		{
			// The numbers double as indices into Keywords in ReadSetDirection, so the two lists
			// have to change together. DirVector has no keyword, and its slot there is a null
			// pointer.
			DirFlip = 0,
			DirFlipX = 1,
			DirFlipY = 2,
			DirLastDamageSource = 3,
			DirLastDamageDirection = 4,
			DirEnemy = 5,
			DirVector = 6,
			DirRandom = 7,
			DirRandomDiagonal = 8,
			DirNoise = 9,
		};

		// A number, one separator character, optional blanks, a number, and
		// nothing after it.
		bool ParseDirectionVector(const std::string& text, fpVector2& vector)
		{
			const char* at = text.data();
			const char* end = text.data() + text.size();
			// For "1, -0.5" the first parse stops at the comma, which is skipped along with the
			// blank, and -0.5 then ends the text. A single number fails, as nothing follows it,
			// and from_chars takes neither a leading blank nor a plus sign.
			auto first = std::from_chars(at, end, vector.x);
			if (first.ec != std::errc() || first.ptr == end)
				return false;
			at = first.ptr + 1;
			while (at != end && (*at == ' ' || *at == '\t'))
				++at;
			auto second = std::from_chars(at, end, vector.y);
			return second.ec == std::errc() && second.ptr == end;
		}

		void ReadSetDirection(BehaviorReadContext& context)
		{
			static constexpr const char* Keywords[] = {"flip", "flip_x", "flip_y", "last_damage_source",
				"last_damage_direction", "enemy", nullptr, "random", "random_diagonal", "noise"};
			const std::string text = context.node.properties.GetString("Dir");
			if (text.empty())
				VEK_LOG_WARNING("Missing \"Dir\" property for behavior node \"Direction\" in tree \""
								<< context.program.name << "\".");
			// -1 stands for "no keyword matched". An empty text matches none and is no vector
			// either, so it draws both warnings and ends as a flip.
			int32_t mode = -1;
			for (int32_t i = 0; i < static_cast<int32_t>(std::size(Keywords)); ++i)
				if (Keywords[i] != nullptr && text == Keywords[i])
					mode = i;
			fpVector2 vector{0.0f, 0.0f};
			if (mode < 0)
			{
				if (ParseDirectionVector(text, vector))
					mode = DirVector;
				else
				{
					VEK_LOG_WARNING("Invalid \"Dir\" property for behavior node \"Direction\" in tree \""
									<< context.program.name << "\".");
					// The vector is cleared because a failed parse may already have stored x:
					// "1;a" leaves 1 there, and the frame would otherwise carry it.
					mode = DirFlip;
					vector = {0.0f, 0.0f};
				}
			}
			uint8_t* frame = NewFrame(context, KindSetDirection);
			WriteFrameField(frame, 8, mode);
			WriteFrameField(frame, 12, vector.x);
			WriteFrameField(frame, 16, vector.y);
		}

		BehaviorResult ExecuteSetDirection(BehaviorExecuteContext& context)
		{
			Entity* entity = Find<Entity>(context);
			if (entity == nullptr)
				return Success;
			const fpVector2 facing = entity->direction;
			const fpVector2 centre = Centre(*entity);
			fpVector2 direction = facing;
			switch (Field<int32_t>(context, 8))
			{
			case DirFlip:
				direction = {-facing.x, -facing.y};
				break;
			case DirFlipX:
				direction = {-facing.x, facing.y};
				break;
			case DirFlipY:
				direction = {facing.x, -facing.y};
				break;
			case DirLastDamageSource:
			{
				const HealthComponent* health = Find<HealthComponent>(context);
				// The attacker is remembered by id and may be gone since the hit; the lookup then
				// gives null and the node fails without turning the entity.
				const Entity* source = health ? Find<Entity>(context, health->lastAttacker) : nullptr;
				if (source == nullptr)
					return Failure;
				direction = {SignToward(Centre(*source).x, centre.x), 0.0f};
				break;
			}
			case DirLastDamageDirection:
			{
				const HealthComponent* health = Find<HealthComponent>(context);
				if (health == nullptr)
					return Failure;
				// A hit without a direction, stored as a zero vector, turns the entity to the
				// right instead of failing.
				direction = NormalisedOrRight(health->lastHitDirection);
				break;
			}
			case DirEnemy:
			{
				const Entity* target = EnemyOf(context);
				if (target == nullptr)
					return Failure;
				const fpVector2 to = Centre(*target);
				// A flyer faces its target along the line between the centres, anything else only
				// left or right. For a target 30 further in x and 40 further in y, the flyer gets
				// 0.6 0.8 and the other 1 0.
				if (Find<FlyMovementComponent>(context) != nullptr)
					direction = NormalisedOrRight({to.x - centre.x, to.y - centre.y});
				else
					direction = {SignToward(to.x, centre.x), 0.0f};
				break;
			}
			case DirVector:
				// The vector need not have length 1 in the data: 3 4 becomes 0.6 0.8, and 0 0
				// becomes right.
				direction = NormalisedOrRight({Field<float>(context, 12), Field<float>(context, 16)});
				break;
			case DirRandom:
				direction = BehaviorRandom().NextDirection();
				break;
			case DirRandomDiagonal:
			{
				// One over the square root of two, so that each of the four diagonals has length
				// 1.
				constexpr float Diagonal = 0.70710677f;
				Random& random = BehaviorRandom();
				const float x = random.NextBool() ? Diagonal : -Diagonal;
				const float y = random.NextBool() ? Diagonal : -Diagonal;
				direction = {x, y};
				break;
			}
			case DirNoise:
			{
				const BehaviorComponent* behavior = Find<BehaviorComponent>(context);
				if (behavior == nullptr)
					return Failure;
				// nodeVector2 is read as a point in the world here; its y plays no part, as the
				// result is a plain left or right.
				direction = {SignToward(behavior->nodeVector2.x, centre.x), 0.0f};
				break;
			}
			// A mode outside the enum, as a saved frame could carry, keeps the facing it started
			// from.
			default:
				break;
			}
			// Without simulators the field is written directly, and NormalisedOrRight then keeps a
			// zero vector out of it, such as the flip of a facing that was itself zero.
			if (context.simulators != nullptr)
				context.simulators->GetEntitySimulator().SetDirection(*entity, direction);
			else
				entity->direction = NormalisedOrRight(direction);
			return Success;
		}

		// ---- Physics and terrain ----

		// Test at byte testAt, Set at byte setAt.
		template<int32_t Kind, int32_t TestAt, int32_t SetAt>
		void ReadTestSet(BehaviorReadContext& context)
		{
			// The positions are parameters because the two kinds store their flags in opposite
			// order: Solid has Test at 8 and Set at 9, CanBeHooked has Set at 8 and Test at 9. The
			// registration has to give ExecuteBodyFlag the same pair.
			const PropertyMap& properties = context.node.properties;
			const bool test = properties.GetBool("Test", false);
			const bool set = properties.GetBool("Set", false);
			uint8_t* frame = NewFrame(context, Kind);
			frame[TestAt] = Flag(test);
			frame[SetAt] = Flag(set);
		}

		// Solid and CanBeHooked: test the body's flag, or have the physics
		// set it (with what switching it does) from the Set byte.
		template<int32_t TestAt, int32_t SetAt, bool PhysicsComponent::*Member,
			void (PhysicsSimulator::*Setter)(PhysicsComponent&, bool)>
		BehaviorResult ExecuteBodyFlag(BehaviorExecuteContext& context)
		{
			// Member is what a test reads and Setter is what changes it, so both have to name the
			// same property. Without simulators only the flag itself is written.
			PhysicsComponent* physics = Find<PhysicsComponent>(context);
			if (physics == nullptr)
				return Failure;
			const uint8_t* frame = Frame(context);
			if (frame[TestAt] != 0)
				return ResultOf(physics->*Member);
			if (context.simulators != nullptr)
				(context.simulators->GetPhysicsSimulator().*Setter)(*physics, frame[SetAt] != 0);
			else
				physics->*Member = frame[SetAt] != 0;
			return Success;
		}

		void ReadAttached(BehaviorReadContext& context) { AppendBehaviorFrame(context, KindAttached); }

		BehaviorResult ExecuteAttached(BehaviorExecuteContext& context)
		{
			const PhysicsComponent* physics = Find<PhysicsComponent>(context);
			// Both parts have to be 0 or more. ExecuteFly detaches by storing -1 -1, which makes
			// this node fail from then on.
			return ResultOf(physics != nullptr && physics->attachedCell.x >= 0 && physics->attachedCell.y >= 0);
		}

		void ReadWasFallByPlayer(BehaviorReadContext& context) { AppendBehaviorFrame(context, KindWasFallByPlayer); }

		BehaviorResult ExecuteWasFallByPlayer(BehaviorExecuteContext& context)
		{
			const PhysicsComponent* physics = Find<PhysicsComponent>(context);
			return ResultOf(physics != nullptr && physics->fellByPlayer);
		}

		template<int32_t Kind>
		void ReadCollisionFilter(BehaviorReadContext& context)
		{
			// Serves both SetCollideWith and SetIgnoreCollision, whose executors read the mask
			// back as 32 bits at byte 8.
			const uint32_t mask = CollisionMask(context.node.properties, "Filter");
			WriteFrameField(NewFrame(context, Kind), 8, mask);
		}

		BehaviorResult ExecuteSetCollideWith(BehaviorExecuteContext& context)
		{
			PhysicsComponent* physics = Find<PhysicsComponent>(context);
			if (physics != nullptr && physics->physicalObject && context.simulators != nullptr)
				context.simulators->GetPhysicsSimulator().SetCollideWith(*physics, Field<uint32_t>(context, 8));
			return Success;
		}

		// One list for every execution, so that the query allocates only
		// while the list grows.
		std::vector<PhysicsComponent*>& IgnoreCandidates()
		{
			// One static list shared by all calls, so the caller has to clear it before a query
			// and must not start another use of it while going through the results.
			static std::vector<PhysicsComponent*> list;
			return list;
		}

		BehaviorResult ExecuteSetIgnoreCollision(BehaviorExecuteContext& context)
		{
			PhysicsComponent* physics = Find<PhysicsComponent>(context);
			const Entity* entity = Find<Entity>(context);
			// An entity that already ignores another keeps it: as long as ignoredEntity is not 0,
			// the node does nothing and succeeds.
			if (physics == nullptr || entity == nullptr || physics->ignoredEntity != 0 || !physics->physicalObject
				|| context.simulators == nullptr)
				return Success;
			PhysicsSimulator& simulator = context.simulators->GetPhysicsSimulator();
			std::vector<PhysicsComponent*>& found = IgnoreCandidates();
			found.clear();
			if (!simulator.QueryArea(Field<uint32_t>(context, 8), Box(*entity), found))
				return Success;
			// The first match in the query's order is taken, not the nearest. The entity's own
			// body is passed over, and so are bodies with the entity id 0, which stands for no
			// entity.
			for (const PhysicsComponent* other : found)
			{
				if (other == physics || other->GetEntityId() == 0)
					continue;
				simulator.SetIgnoredObject(*physics, other->GetEntityId());
				break;
			}
			// The list outlives this call, so it is emptied rather than left holding pointers to
			// components that may be gone by the next one.
			found.clear();
			return Success;
		}

		void ReadCollideAtPosition(BehaviorReadContext& context)
		{
			const fpVector2 offset = VectorProperty(context.node.properties, "Offset", {0.0f, 0.0f});
			uint8_t* frame = NewFrame(context, KindCollideAtPosition);
			WriteFrameField(frame, 8, offset.x);
			WriteFrameField(frame, 12, offset.y);
		}

		// The tile of a coordinate; a value out of the grid's range saturates,
		// which reads as an open tile outside the grid.
		int32_t TileOf(float coordinate) { return Truncate(std::floor(coordinate / TileSize)); }

		BehaviorResult ExecuteCollideAtPosition(BehaviorExecuteContext& context)
		{
			const Entity* entity = Find<Entity>(context);
			if (entity == nullptr)
				return Failure;
			// Only the x offset is mirrored by the facing. An Offset of 80 20 looks 80 to the
			// right when facing right and 80 to the left when facing left, with y + 20 in both
			// cases. The base is the entity's position, not its centre.
			const fpVector2 probe{entity->position.x + Field<float>(context, 8) * entity->direction.x,
				entity->position.y + Field<float>(context, 12)};
			const int32_t tileX = TileOf(probe.x);
			const int32_t tileY = TileOf(probe.y);
			if (context.world->levelState.IsSolidTile(tileX, tileY))
				return Success;
			const PhysicsComponent* physics = Find<PhysicsComponent>(context);
			if (physics == nullptr || physics->definition == nullptr || context.simulators == nullptr)
				return Failure;
			// The tile itself is open, so a body may still block it. The whole square of the tile
			// is tested, not just the probe point, and what counts as blocking is the collideWith
			// mask of the entity's definition.
			const fpRect square{static_cast<float>(tileX) * TileSize, static_cast<float>(tileY) * TileSize, TileSize,
				TileSize};
			return ResultOf(context.simulators->GetPhysicsSimulator().TestArea(physics->definition->collideWith, square));
		}

		void ReadCannotGetCloser(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const float thresholdX = properties.GetFloat("DistanceThresholdX", 0.0f);
			const float thresholdY = properties.GetFloat("DistanceThresholdY", 0.0f);
			const Variant* count = properties.Find("SampleCount");
			const int32_t sampleCount = count ? count->ToInt() : 0;
			uint8_t* frame = NewFrame(context, KindCannotGetCloser);
			WriteFrameField(frame, 8, thresholdX);
			WriteFrameField(frame, 12, thresholdY);
			WriteFrameField(frame, 16, sampleCount);
		}

		BehaviorResult ExecuteCannotGetCloser(BehaviorExecuteContext& context)
		{
			const Entity* entity = Find<Entity>(context);
			BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			if (entity == nullptr || behavior == nullptr)
				return Failure;
			const fpVector2 position = entity->position;
			// The comparisons are strict, so with a threshold of 0, the default, that axis never
			// counts as still, even when it has not moved. Both thresholds have to be above 0 for
			// the node to succeed.
			const bool still = Field<float>(context, 8) > std::fabs(position.x - behavior->nodeVector1.x)
				&& Field<float>(context, 12) > std::fabs(position.y - behavior->nodeVector1.y);
			// Stored on every execution, so movement is measured from one execution to the next
			// and not from where the standstill began. The position and the count live in the
			// behavior component, so several of these nodes on one entity share them.
			behavior->nodeVector1 = position;
			if (!still)
			{
				behavior->nodeValue = 0;
				return Failure;
			}
			// Counts still executions in a row; a single move sets it back to 0. With a
			// SampleCount of 3 the fourth one in a row succeeds and starts the count over.
			++behavior->nodeValue;
			if (behavior->nodeValue > Field<int32_t>(context, 16))
			{
				behavior->nodeValue = 0;
				return Success;
			}
			return Failure;
		}

		void ReadTilesTowardTarget(BehaviorReadContext& context)
		{
			AppendBehaviorFrame(context, KindTilesTowardTarget);
		}

		BehaviorResult ExecuteTilesTowardTarget(BehaviorExecuteContext& context)
		{
			const Entity* entity = Find<Entity>(context);
			const Entity* target = entity ? EnemyOf(context) : nullptr;
			if (target == nullptr || context.simulators == nullptr)
				return Failure;
			// The entity's box becomes a strip one unit thick, one unit clear of the side that
			// faces the target. For a box at x 100 and 50 wide, the strip runs from 151 to 152 on
			// the right or from 98 to 99 on the left.
			fpRect strip = Box(*entity);
			const fpVector2 from = Centre(*entity);
			const fpVector2 to = Centre(*target);
			const float dx = to.x - from.x;
			const float dy = to.y - from.y;
			fpVector2 direction;
			// The longer axis decides the side; when both are equal, the vertical one is taken.
			if (std::fabs(dx) > std::fabs(dy))
			{
				strip.x = dx > 0.0f ? strip.x + strip.width + 1.0f : strip.x - 2.0f;
				strip.width = 1.0f;
				direction = {dx > 0.0f ? 1.0f : -1.0f, 0.0f};
			}
			else
			{
				strip.y = dy > 0.0f ? strip.y + strip.height + 1.0f : strip.y - 2.0f;
				strip.height = 1.0f;
				direction = {0.0f, dy > 0.0f ? 1.0f : -1.0f};
			}
			// The weakest hit that still digs: one point on tiles of hardness 1.
			TileDamageRequest request;
			request.damage.amount = 1.0f;
			request.damage.amountEasy = -1.0f;
			request.damage.tileHardness = 1;
			request.damage.knockbackMultiplier = 0.0f;
			request.direction = direction;
			return ResultOf(context.simulators->GetLevelSimulator().CanDamageRect(strip, request));
		}

		void ReadForceUpdate(BehaviorReadContext& context)
		{
			const bool enable = context.node.properties.GetBool("Enable", false);
			NewFrame(context, KindForceUpdate)[8] = Flag(enable);
		}

		BehaviorResult ExecuteForceUpdate(BehaviorExecuteContext& context)
		{
			Entity* entity = Find<Entity>(context);
			if (entity == nullptr)
				return Failure;
			if (context.simulators != nullptr)
				context.simulators->GetEntitySimulator().SetAlwaysUpdate(*entity, Field<uint8_t>(context, 8) != 0);
			return Success;
		}

		// ---- Targets and perception ----

		template<int32_t Kind>
		void ReadSlotFilterRange(BehaviorReadContext& context, const char* directionName)
		{
			// The two kinds differ only in the name of the direction property, Dir for FindTarget
			// and Direction for InRange. Slot and filter take bytes 8 and 9, and the range follows
			// at 12, with 10 and 11 unused.
			const PropertyMap& properties = context.node.properties;
			const uint8_t slot = ParseTargetSlot(properties.GetString("Target"), 0);
			const uint8_t filter = ParseDirectionFilter(properties.GetString(directionName));
			const float range = properties.GetFloat("Range", 0.0f);
			uint8_t* frame = NewFrame(context, Kind);
			frame[8] = slot;
			frame[9] = filter;
			WriteFrameField(frame, 12, range);
		}

		void ReadFindTarget(BehaviorReadContext& context) { ReadSlotFilterRange<KindFindTarget>(context, "Dir"); }
		void ReadInRange(BehaviorReadContext& context) { ReadSlotFilterRange<KindInRange>(context, "Direction"); }

		BehaviorResult ExecuteFindTarget(BehaviorExecuteContext& context)
		{
			BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			// Slot 1 is what "none" parses to, so there is no register to store a result in and
			// the search is not started.
			const uint8_t slot = Field<uint8_t>(context, 8);
			if (behavior == nullptr || slot == 1)
				return Failure;
			const Entity* entity = Find<Entity>(context);
			const ActorComponent* actor = Find<ActorComponent>(context);
			if (entity == nullptr || actor == nullptr)
				return Failure;
			const mapped_const_string_ref faction = FactionOf(*actor);
			const uint8_t filter = Field<uint8_t>(context, 9);
			const auto range = Field<float>(context, 12);
			const fpVector2 centre = Centre(*entity);
			EntitySystem& entities = context.world->levelState.entitySystem;
			EntityId best = 0;
			float bestDistance = 0.0f;
			const ComponentListHandle actors = entities.GetAll<ActorComponent>();
			for (const ComponentList::Entry& entry : *actors)
			{
				if (entry.id == context.entity)
					continue;
				const ActorComponent& candidate = entry.Get<ActorComponent>();
				// Any other faction will do here, whereas ExecuteScanTarget asks
				// IsOpposingFaction.
				if (FactionOf(candidate) == faction)
					continue;
				const Entity* other = entities.GetComponent<Entity>(entry.id);
				if (other == nullptr)
					continue;
				const float distance = EdgeDistance(*entity, *other);
				// A range of 0 means no limit. The negated comparison also drops a candidate whose
				// distance is not a number, which a plain "greater than" would let through.
				if (range != 0.0f && !(range >= distance))
					continue;
				if (Dead(context, entry.id) || !TestDirectionFilter(filter, Centre(*other), centre, entity->direction.x))
					continue;
				// A later candidate at the same distance wins.
				if (best == 0 || distance <= bestDistance)
				{
					best = entry.id;
					bestDistance = distance;
				}
			}
			if (best == 0)
				return Failure;
			// Written only when something was found, so a failed search leaves the earlier target
			// in its register.
			behavior->registers[slot] = best;
			return Success;
		}

		void ReadScanTarget(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			// Any text other than "circle", a missing one included, selects the box.
			const int32_t shape = properties.GetString("Shape") == "circle" ? 1 : 0;
			const float range = properties.GetFloat("Range", 0.0f);
			const float height = properties.GetFloat("Height", 0.0f);
			// Given as if the entity faced right: the executor multiplies x by the facing's x and
			// leaves y as it is, so 1 0 always scans ahead of an entity facing left or right.
			const fpVector2 direction = VectorProperty(properties, "Direction", {1.0f, 0.0f});
			uint32_t filter = CollisionMask(properties, "Filter");
			// A mask of 0 selects no collision type, so it is taken as a missing filter and actors
			// are scanned for.
			if (filter == 0)
				filter = CollisionType::Actor;
			const bool setTarget = properties.GetBool("SetTarget", true);
			uint8_t* frame = NewFrame(context, KindScanTarget);
			WriteFrameField(frame, 8, shape);
			WriteFrameField(frame, 12, range);
			WriteFrameField(frame, 16, height);
			WriteFrameField(frame, 20, direction.x);
			WriteFrameField(frame, 24, direction.y);
			WriteFrameField(frame, 28, filter);
			frame[32] = Flag(setTarget);
		}

		std::vector<PhysicsComponent*>& ScanCandidates()
		{
			static std::vector<PhysicsComponent*> list;
			return list;
		}

		BehaviorResult ExecuteScanTarget(BehaviorExecuteContext& context)
		{
			BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			const ActorComponent* actor = Find<ActorComponent>(context);
			const Entity* entity = Find<Entity>(context);
			if (behavior == nullptr || actor == nullptr || entity == nullptr || context.simulators == nullptr)
				return Failure;
			const uint8_t* frame = Frame(context);
			const bool circle = ReadFrameField<int32_t>(frame, 8) == 1;
			const float heightOffset = actor->definition ? actor->definition->scanTargetHeightOffset : 0.0f;
			const float lengthOffset = actor->definition ? actor->definition->scanTargetLengthOffset : 0.0f;
			// Half the extent across the scan direction, with the actor's offsets added to the
			// node's Height and Range. A Height of 80 and an offset of 20 give 50. A circle does
			// not use it and takes length as its radius.
			const float m = (heightOffset + ReadFrameField<float>(frame, 16)) * 0.5f;
			const float length = lengthOffset + ReadFrameField<float>(frame, 12);
			const fpVector2 c = Centre(*entity);
			fpRect area;
			if (circle)
				area = {c.x - length, c.y - length, 2.0f * length, 2.0f * length};
			else
			{
				// A zero direction spans no box: the query is the point c.
				const fpVector2 n = NormalisedOrZero(
					{entity->direction.x * ReadFrameField<float>(frame, 20), ReadFrameField<float>(frame, 24)});
				// a and b are opposite corners, one beside the centre and one at the far end on
				// the other side. For direction 1 0, m 50 and length 300 they are c + (0, -50) and
				// c + (300, 50), an area of 300 by 100. A slanted direction gives the upright box
				// spanned by the two corners, not a rotated one.
				const fpVector2 side{m * n.y, -m * n.x};
				const fpVector2 a{c.x + side.x, c.y + side.y};
				const fpVector2 b{c.x + length * n.x - side.x, c.y + length * n.y - side.y};
				area = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
			}
			std::vector<PhysicsComponent*>& found = ScanCandidates();
			found.clear();
			context.simulators->GetPhysicsSimulator().QueryArea(ReadFrameField<uint32_t>(frame, 28), area, found);
			EntitySystem& entities = context.world->levelState.entitySystem;
			EntityId best = 0;
			float bestDistance = 0.0f;
			for (const PhysicsComponent* candidate : found)
			{
				const Entity* other = candidate->owner;
				if (other == nullptr || other->id == context.entity)
					continue;
				const fpRect box = Box(*other);
				// The query covered the square around the circle, so boxes that only reach its
				// corners are dropped here. With a radius of 100, a nearest point 80 off on both
				// axes gives 12800 against 10000 and is out.
				if (circle)
				{
					const float nearX = std::clamp(c.x, box.x, box.Right());
					const float nearY = std::clamp(c.y, box.y, box.Bottom());
					const float distanceSquared = (nearX - c.x) * (nearX - c.x) + (nearY - c.y) * (nearY - c.y);
					if (!(length * length > distanceSquared))
						continue;
				}
				// The faction is only asked of things that are actors. With a wider Filter, a body
				// without an ActorComponent passes without this test.
				if (const ActorComponent* otherActor = entities.GetComponent<ActorComponent>(other->id))
				{
					if (!IsOpposingFaction(entities, context.entity, FactionOf(*otherActor)))
						continue;
				}
				const fpVector2 at = Centre(*other);
				const float distance = Length({at.x - c.x, at.y - c.y});
				// Nearest by the distance between the centres, not between the edges as in
				// ExecuteFindTarget; of two at the same distance, the later one in the query's
				// order wins.
				if (best == 0 || distance <= bestDistance)
				{
					best = other->id;
					bestDistance = distance;
				}
			}
			found.clear();
			if (best == 0)
				return Failure;
			// With SetTarget false the scan only reports whether there is something to find. The
			// result goes to register 0, the slot that "enemy" parses to.
			if (frame[32] != 0)
				behavior->registers[0] = best;
			return Success;
		}

		template<int32_t Kind>
		void ReadSlot(BehaviorReadContext& context)
		{
			const uint8_t slot = ParseTargetSlot(context.node.properties.GetString("Target"), 0);
			NewFrame(context, Kind)[8] = slot;
		}

		BehaviorResult ExecuteHasTarget(BehaviorExecuteContext& context)
		{
			BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			if (behavior == nullptr)
				return Failure;
			const auto found = behavior->registers.find(Field<uint8_t>(context, 8));
			if (found == behavior->registers.end())
				return Failure;
			const EntityId target = found->second;
			if (Find<Entity>(context, target) == nullptr)
			{
				// A target that no longer exists is dropped from its register, so later nodes find
				// the slot empty. One that is dead but still present stays there and only makes
				// this node fail.
				behavior->registers.erase(found);
				return Failure;
			}
			return ResultOf(!Dead(context, target));
		}

		BehaviorResult ExecuteClearTarget(BehaviorExecuteContext& context)
		{
			BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			if (behavior == nullptr)
				return Failure;
			// Erasing an empty slot does nothing. The attacks are stopped in any case and for the
			// whole entity, whichever slot was named.
			behavior->registers.erase(Field<uint8_t>(context, 8));
			if (context.simulators != nullptr)
				context.simulators->GetAttackSimulator().StopAttacks(context.entity);
			return Success;
		}

		BehaviorResult ExecuteInRange(BehaviorExecuteContext& context)
		{
			const BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			const Entity* entity = Find<Entity>(context);
			if (behavior == nullptr || entity == nullptr)
				return Failure;
			const auto found = behavior->registers.find(Field<uint8_t>(context, 8));
			if (found == behavior->registers.end())
				return Failure;
			const Entity* target = Find<Entity>(context, found->second);
			if (target == nullptr
				|| !TestDirectionFilter(Field<uint8_t>(context, 9), Centre(*target), Centre(*entity), entity->direction.x))
				return Failure;
			// A Range of 0 is no special case here, unlike in ExecuteFindTarget: it holds only
			// when the edge distance is 0 or less, that is for bodies that touch or overlap by
			// that measure.
			return ResultOf(Field<float>(context, 12) >= EdgeDistance(*entity, *target));
		}

		void ReadTargetDirection(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const fpVector2 direction = VectorProperty(properties, "Dir", {0.0f, 0.0f});
			const float minDot = properties.GetFloat("MinDot", 0.0f);
			uint8_t* frame = NewFrame(context, KindTargetDirection);
			WriteFrameField(frame, 8, direction.x);
			WriteFrameField(frame, 12, direction.y);
			WriteFrameField(frame, 16, minDot);
		}

		BehaviorResult ExecuteTargetDirection(BehaviorExecuteContext& context)
		{
			const Entity* entity = Find<Entity>(context);
			const Entity* target = entity ? EnemyOf(context) : nullptr;
			if (target == nullptr)
				return Failure;
			const fpVector2 from = Centre(*entity);
			const fpVector2 to = Centre(*target);
			// u has length 1, so for a Dir of length 1 the sum below is the cosine of the angle
			// between them: Dir 1 0 with a MinDot of 0.7 accepts targets within about 45 degrees
			// of the right. Dir is neither normalised nor mirrored by the facing. Equal centres
			// give a sum of 0.
			const fpVector2 u = NormalisedOrZero({to.x - from.x, to.y - from.y});
			return ResultOf(u.x * Field<float>(context, 8) + u.y * Field<float>(context, 12) > Field<float>(context, 16));
		}

		template<int32_t Kind>
		void ReadOneFloat(BehaviorReadContext& context, const char* name, float defaultValue)
		{
			const float value = context.node.properties.GetFloat(name, defaultValue);
			WriteFrameField(NewFrame(context, Kind), 8, value);
		}

		void ReadTestTargetDistance(BehaviorReadContext& context)
		{
			ReadOneFloat<KindTestTargetDistance>(context, "Max", 0.0f);
		}

		BehaviorResult ExecuteTestTargetDistance(BehaviorExecuteContext& context)
		{
			const Entity* entity = Find<Entity>(context);
			const Entity* target = entity ? EnemyOf(context) : nullptr;
			if (target == nullptr)
				return Failure;
			const fpVector2 from = Centre(*entity);
			const fpVector2 to = Centre(*target);
			const float dx = to.x - from.x;
			const float dy = to.y - from.y;
			const auto max = Field<float>(context, 8);
			// Both sides are squared, which spares the root. A distance equal to Max already
			// fails, so with the default of 0 the node never succeeds.
			return ResultOf(max * max > dx * dx + dy * dy);
		}

		void ReadWasPoked(BehaviorReadContext& context) { AppendBehaviorFrame(context, KindWasPoked); }

		BehaviorResult ExecuteWasPoked(BehaviorExecuteContext& context)
		{
			const HealthComponent* health = Find<HealthComponent>(context);
			return ResultOf(health != nullptr && health->lastHitPoke);
		}

		void ReadLastDamageElement(BehaviorReadContext& context)
		{
			const std::string text = context.node.properties.GetString("Mask");
			const uint32_t mask = ParseElementTypeMask(";|", " \t", text.c_str(), static_cast<uint32_t>(text.size()));
			WriteFrameField(NewFrame(context, KindLastDamageElement), 8, mask);
		}

		BehaviorResult ExecuteLastDamageElement(BehaviorExecuteContext& context)
		{
			// One bit in common with the mask is enough, and a mask of 0 matches no element.
			const HealthComponent* health = Find<HealthComponent>(context);
			return ResultOf(
				health != nullptr && (static_cast<uint32_t>(health->lastHitElement) & Field<uint32_t>(context, 8)) != 0);
		}

		void ReadNoise(BehaviorReadContext& context) { ReadOneFloat<KindNoise>(context, "Range", 0.0f); }

		BehaviorResult ExecuteNoise(BehaviorExecuteContext& context)
		{
			const Entity* entity = Find<Entity>(context);
			if (entity != nullptr && context.simulators != nullptr)
				context.simulators->GetNoiseSimulator().EmitNoise(Centre(*entity), Field<float>(context, 8), context.entity);
			return Success;
		}

		void ReadAlarmActive(BehaviorReadContext& context) { AppendBehaviorFrame(context, KindAlarmActive); }

		BehaviorResult ExecuteAlarmActive(BehaviorExecuteContext& context)
		{
			return ResultOf(context.world != nullptr && context.world->levelState.alarmState.on);
		}

		void ReadTriggerAlarm(BehaviorReadContext& context)
		{
			// Defaults to true, so a node without properties switches the alarm on and Set has to
			// be false to switch it off.
			const bool set = context.node.properties.GetBool("Set", true);
			NewFrame(context, KindTriggerAlarm)[8] = Flag(set);
		}

		BehaviorResult ExecuteTriggerAlarm(BehaviorExecuteContext& context)
		{
			if (context.simulators == nullptr)
				return Success;
			const PossessComponent* possess = Find<PossessComponent>(context);
			const bool held = possess != nullptr && possess->permanentAlarm;
			context.simulators->GetAlarmSimulator().SetAlarm(Field<uint8_t>(context, 8) != 0, held);
			return Success;
		}

		void ReadSetTimer(BehaviorReadContext& context) { ReadOneFloat<KindSetTimer>(context, "Time", 0.0f); }

		BehaviorResult ExecuteSetTimer(BehaviorExecuteContext& context)
		{
			BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			if (behavior == nullptr)
				return Failure;
			// There is one timer per behavior component: a second SetTimer overwrites the first,
			// and ExecuteCheckTimer reads this same field. Neither node counts it down.
			behavior->timeLeft = Field<float>(context, 8);
			return Success;
		}

		void ReadCheckTimer(BehaviorReadContext& context) { AppendBehaviorFrame(context, KindCheckTimer); }

		BehaviorResult ExecuteCheckTimer(BehaviorExecuteContext& context)
		{
			const BehaviorComponent* behavior = Find<BehaviorComponent>(context);
			// Succeeds while time is left and fails once the timer has run out or was never set
			// above 0.
			return ResultOf(behavior != nullptr && behavior->timeLeft > 0.0f);
		}

		// ---- Presentation ----

		constexpr int32_t AnimateNameLimit = 13;

		void ReadAnimate(BehaviorReadContext& context)
		{
			// A leading "/" or "!" counts towards the 13 characters, so a prefixed input leaves 12
			// for the name itself. The text is copied without a closing zero, which the executor
			// supplies.
			std::string input = context.node.properties.GetString("Input");
			if (input.size() > static_cast<std::size_t>(AnimateNameLimit))
			{
				VEK_LOG_WARNING("Max input name length: " << AnimateNameLimit << ", input: " << input);
				input.resize(AnimateNameLimit);
			}
			uint8_t* frame = NewFrame(context, KindAnimate);
			std::memcpy(frame + 8, input.data(), input.size());
		}

		BehaviorResult ExecuteAnimate(BehaviorExecuteContext& context)
		{
			AnimationComponent* animation = Find<AnimationComponent>(context);
			if (animation == nullptr)
				return Failure;
			// Zeroed and one byte longer than what is copied, so the name ends with a zero even
			// when all 13 bytes are in use.
			char name[AnimateNameLimit + 1] = {};
			std::memcpy(name, Frame(context) + 8, AnimateNameLimit);
			if (context.simulators == nullptr)
				return Success;
			AnimationSimulator& simulator = context.simulators->GetAnimationSimulator();
			// The first character picks the action: "/jump" fires jump as a trigger, "!run" sets
			// run to false and plain "run" sets it to true. The prefix is stripped before the name
			// is interned.
			if (name[0] == '/')
				simulator.TriggerInput(*animation, InternString(name + 1));
			else if (name[0] == '!')
				simulator.SetInput(InternString(name + 1), false, *animation);
			else
				simulator.SetInput(InternString(name), true, *animation);
			return Success;
		}

		void ReadShake(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			// The default of -1 marks a missing value. The negated tests below warn about it just
			// as they do about 0 and NaN, and the value is written to the frame all the same.
			const float amplitude = properties.GetFloat("Amplitude", -1.0f);
			const float time = properties.GetFloat("Time", -1.0f);
			if (!(amplitude > 0.0f))
				VEK_LOG_WARNING("Missing \"Amplitude\" property for behavior node \"Shake\" in tree \""
								<< context.program.name << "\".");
			if (!(time > 0.0f))
				VEK_LOG_WARNING("Missing \"Time\" property for behavior node \"Shake\" in tree \"" << context.program.name
																							  << "\".");
			const std::string name = properties.GetString("Interpolation");
			// No name at all selects InvLinear, while a name that is given is parsed with Zero as
			// the fallback.
			const MathTools::InterpolationMethodEnum easing = name.empty()
				? MathTools::InvLinear
				: EnumTools::ParseEnum<MathTools::InterpolationMethodEnum>(name.c_str(), MathTools::Zero);
			uint8_t* frame = NewFrame(context, KindShake);
			WriteFrameField(frame, 8, time);
			WriteFrameField(frame, 12, amplitude);
			WriteFrameField(frame, 16, static_cast<int32_t>(easing));
		}

		BehaviorResult ExecuteShake(BehaviorExecuteContext& context)
		{
			VisualEffectComponent* effect = Find<VisualEffectComponent>(context);
			if (effect == nullptr)
				return Failure;
			const auto time = Field<float>(context, 8);
			// Timer and duration both start at the full time, so running the node during a shake
			// starts it over.
			effect->shakeTimer = time;
			effect->shakeDuration = time;
			effect->shakeAmplitude = Field<float>(context, 12);
			// A saved frame could carry any number: outside the curves it is Zero.
			const auto easing = Field<int32_t>(context, 16);
			effect->shakeEasing = easing >= 0 && easing < MathTools::InterpolationMethodCount
				? static_cast<MathTools::InterpolationMethodEnum>(easing)
				: MathTools::Zero;
			return Success;
		}

		void ReadInvisible(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const bool test = properties.GetBool("Test", false);
			const bool set = properties.GetBool("Set", false);
			const bool instant = properties.GetBool("Instant", false);
			uint8_t* frame = NewFrame(context, KindInvisible);
			frame[8] = Flag(test);
			frame[9] = Flag(set);
			frame[10] = Flag(instant);
		}

		BehaviorResult ExecuteInvisible(BehaviorExecuteContext& context)
		{
			VisualEffectComponent* effect = Find<VisualEffectComponent>(context);
			if (effect == nullptr)
				return Failure;
			const uint8_t* frame = Frame(context);
			if (frame[8] != 0)
				return ResultOf(effect->invisible);
			const bool set = frame[9] != 0;
			effect->invisible = set;
			// Without Instant only the flag changes here, and the amount in invisibility keeps its
			// present value. With it, the amount jumps to 1 or 0 at once.
			if (frame[10] != 0)
				effect->invisibility = set ? 1.0f : 0.0f;
			effect->invisibilityFadeTime = 0.0f;
			return Success;
		}

		enum CameraFocusMode : int32_t
		{
			FocusEnable = 0,
			FocusDisable = 1,
		};

		void ReadSetCameraFocus(BehaviorReadContext& context)
		{
			const std::string mode = context.node.properties.GetString("Mode");
			// Enable is the fallback: a missing mode selects it silently, an unknown one after a
			// warning.
			int32_t value = FocusEnable;
			if (mode == "disable")
				value = FocusDisable;
			else if (!mode.empty() && mode != "enable")
				VEK_LOG_WARNING("Unknown mode for SetCameraFocus node: " << mode);
			WriteFrameField(NewFrame(context, KindSetCameraFocus), 8, value);
		}

		BehaviorResult ExecuteSetCameraFocus(BehaviorExecuteContext& context)
		{
			if (context.simulators == nullptr)
				return Success;
			CameraSimulator& camera = context.simulators->GetCameraSimulator();
			const EntityId self = context.entity;
			if (Field<int32_t>(context, 8) == FocusDisable)
			{
				// Only the entity that holds the focus gives it up; for any other, disabling
				// changes nothing and still succeeds.
				if (camera.focusEntity == self)
					camera.focusEntity = 0;
				return Success;
			}
			// A focus held by another entity is left alone. The node succeeds all the same, so its
			// result does not tell whether the camera was taken.
			if (camera.focusEntity != 0 && camera.focusEntity != self)
				return Success;
			// The camera keeps an entity focus against any other, this one
			// included: let it go so that the constants are taken afresh.
			camera.focusEntity = 0;
			camera.SetFocus(-1.0f, self, -1.0f, -1.0f, 0.0f);
			camera.focusProgress = -1.0f;
			return Success;
		}

		// ---- Combat and entity actions ----

		// A kind with the header only.
		template<int32_t Kind>
		void ReadEmpty(BehaviorReadContext& context)
		{
			AppendBehaviorFrame(context, Kind);
		}

		// The widths of the name fields; a name keeps one byte less, so that
		// the field always ends with a zero byte.
		constexpr int32_t AttackNameWidth = 16;
		// The widths fix the frame layout: an attack's name takes bytes 9 to 24, directly before
		// the started mark at byte 25. NameField sizes its buffer by AttackNameWidth, so a wider
		// field needs a larger buffer there too.
		constexpr int32_t StartAttackNameWidth = 13;
		constexpr int32_t IsReadyNameWidth = 14;
		constexpr int32_t ArmorNameWidth = 16;
		constexpr int32_t SpreadNameWidth = 12;

		// The text cut to the field's limit, with the warning that names what
		// the field holds ("weapon", "entity").
		std::string CutName(std::string text, int32_t width, const char* what)
		{
			// A width of 13 keeps 12 characters. The warning is written before the cut, so it
			// shows the name in full.
			const auto limit = static_cast<std::size_t>(width - 1);
			if (text.size() > limit)
			{
				VEK_LOG_WARNING("Max " << what << " name length: " << limit << ", " << what << ": " << text);
				text.resize(limit);
			}
			return text;
		}

		// The name in a field; a saved frame need not end its field with a
		// zero, so only the characters before the last byte are taken.
		mapped_const_string_ref NameField(const uint8_t* frame, int32_t offset, int32_t width)
		{
			// The buffer starts zeroed and is longer than the width - 1 bytes copied into it, so
			// the text handed to InternString is terminated.
			char name[AttackNameWidth + 1] = {};
			std::memcpy(name, frame + offset, static_cast<std::size_t>(width - 1));
			return InternString(name);
		}

		template<int32_t Kind, int32_t Width>
		void ReadSlotAndWeapon(BehaviorReadContext& context)
		{
			// Shared by Attack and StartAttack: the slot goes to byte 8 and the name follows at 9.
			// The attack also needs byte 25 to start at 0, as that is its started mark.
			const PropertyMap& properties = context.node.properties;
			const uint8_t slot = ParseTargetSlot(properties.GetString("Target"), 0);
			const std::string weapon = CutName(properties.GetString("Weapon"), Width, "weapon");
			uint8_t* frame = NewFrame(context, Kind);
			frame[8] = slot;
			std::memcpy(frame + 9, weapon.data(), weapon.size());
		}

		// Steps 3 to 5 of a weapon use: the weapon must be free to start, then
		// it starts against the slot's target (none for slot 1).
		bool StartWeapon(BehaviorExecuteContext& context, AttackComponent& attack, int32_t width)
		{
			const mapped_const_string_ref weapon = NameField(Frame(context), 9, width);
			if (!attack.CanStartWeapon(weapon) || context.simulators == nullptr)
				return false;
			// 0 stands for no target. It stays so when the entity has no behavior component, and
			// the weapon is started all the same.
			EntityId target = 0;
			const uint8_t slot = Field<uint8_t>(context, 8);
			if (slot != 1)
				if (const BehaviorComponent* behavior = Find<BehaviorComponent>(context))
					target = TargetIn(*behavior, slot);
			return context.simulators->GetAttackSimulator().StartAttack(attack, weapon, target);
		}

		BehaviorResult ExecuteAttack(BehaviorExecuteContext& context)
		{
			AttackComponent* attack = Find<AttackComponent>(context);
			if (attack == nullptr)
				return Failure;
			uint8_t* frame = Frame(context);
			// The mark says that this node has started an attack. It then waits for as long as the
			// component is attacking, and clears the mark before it succeeds so that the next
			// execution starts a new attack.
			if (frame[25] != 0)
			{
				if (attack->IsAttacking())
					return Running;
				frame[25] = 0;
				return Success;
			}
			if (!StartWeapon(context, *attack, AttackNameWidth))
				return Failure;
			// The frame is fetched again instead of using the pointer from before StartWeapon, so
			// the write does not depend on what that call did in between.
			Frame(context)[25] = 1;
			return Running;
		}

		BehaviorResult ExecuteStartAttack(BehaviorExecuteContext& context)
		{
			AttackComponent* attack = Find<AttackComponent>(context);
			// Keeps no state and does not wait: it succeeds as soon as the weapon has started.
			// While any attack is running it fails before it looks at the weapon, whereas
			// ExecuteAttack leaves that question to CanStartWeapon.
			if (attack == nullptr || attack->IsAttacking())
				return Failure;
			return ResultOf(StartWeapon(context, *attack, StartAttackNameWidth));
		}

		BehaviorResult ExecuteInterruptAttack(BehaviorExecuteContext& context)
		{
			if (Find<AttackComponent>(context) == nullptr)
				return Failure;
			if (context.simulators != nullptr)
				context.simulators->GetAttackSimulator().StopAttacks(context.entity);
			return Success;
		}

		void ReadIsReady(BehaviorReadContext& context)
		{
			const std::string weapon = CutName(context.node.properties.GetString("Weapon"), IsReadyNameWidth, "weapon");
			std::memcpy(NewFrame(context, KindIsReady) + 8, weapon.data(), weapon.size());
		}

		BehaviorResult ExecuteIsReady(BehaviorExecuteContext& context)
		{
			const AttackComponent* attack = Find<AttackComponent>(context);
			// Asks the same CanStartWeapon that StartWeapon asks first, so it can test a weapon
			// ahead of an attack node without starting anything.
			return ResultOf(attack != nullptr && attack->CanStartWeapon(NameField(Frame(context), 8, IsReadyNameWidth)));
		}

		void ReadArmor(BehaviorReadContext& context)
		{
			std::string type = context.node.properties.GetString("Type");
			// Unlike the other names, one that does not fit is not cut: the
			// armour becomes the empty one.
			if (type.size() >= static_cast<std::size_t>(ArmorNameWidth))
			{
				// Reached from 16 characters on, since one byte of the field is kept for the
				// closing zero; 15 is the longest type that is kept.
				VEK_LOG_WARNING("Armor type is too long (max=" << ArmorNameWidth << ")");
				type.clear();
			}
			std::memcpy(NewFrame(context, KindArmor) + 8, type.data(), type.size());
		}

		BehaviorResult ExecuteArmor(BehaviorExecuteContext& context)
		{
			if (context.simulators == nullptr)
				return Failure;
			// One byte longer than the field and zeroed, so the 15 bytes copied end with a zero
			// whatever the frame holds in its last byte.
			char armor[ArmorNameWidth + 1] = {};
			std::memcpy(armor, Frame(context) + 8, ArmorNameWidth - 1);
			return ResultOf(context.simulators->GetHealthSimulator().SetArmor(context.entity, armor));
		}

		BehaviorResult ExecuteResetEnemyKillCounter(BehaviorExecuteContext& context)
		{
			if (AttackComponent* attack = Find<AttackComponent>(context))
				attack->killCount = 0;
			return Success;
		}

		void ReadTurret(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const bool enable = properties.GetBool("Enable", false);
			const bool test = properties.GetBool("test", false);
			uint8_t* frame = NewFrame(context, KindTurret);
			frame[8] = Flag(enable);
			frame[9] = Flag(test);
		}

		BehaviorResult ExecuteTurret(BehaviorExecuteContext& context)
		{
			TurretComponent* turret = Find<TurretComponent>(context);
			if (turret == nullptr)
				return Failure;
			const uint8_t* frame = Frame(context);
			// A test leaves the turret as it is. Otherwise Enable is written, and as it defaults
			// to false, a node without properties switches the turret off.
			if (frame[9] != 0)
				return ResultOf(turret->active);
			turret->active = frame[8] != 0;
			return Success;
		}

		BehaviorResult ExecuteExpireProjectile(BehaviorExecuteContext& context)
		{
			ProjectileComponent* projectile = Find<ProjectileComponent>(context);
			if (projectile == nullptr || projectile->definition == nullptr)
				return Failure;
			// The age and the distance flown at their limits: the next update
			// of the projectile simulation finds it expired.
			projectile->age = projectile->definition->expireTime;
			projectile->distance = projectile->definition->expireDistance;
			return Success;
		}

		void ReadSpread(BehaviorReadContext& context)
		{
			const std::string entity = CutName(context.node.properties.GetString("Entity"), SpreadNameWidth, "entity");
			std::memcpy(NewFrame(context, KindSpread) + 8, entity.data(), entity.size());
		}

		BehaviorResult ExecuteSpread(BehaviorExecuteContext& context)
		{
			const Entity* entity = Find<Entity>(context);
			if (entity == nullptr)
				return Success;
			const fpVector2 centre = Centre(*entity);
			// The tile under the centre is the origin, so a body that covers several tiles still
			// spreads from just one.
			const iVector2 tile{TileOf(centre.x), TileOf(centre.y)};
			const mapped_const_string_ref type = NameField(Frame(context), 8, SpreadNameWidth);
			if (context.simulators == nullptr)
				return Failure;
			// The entity's own spread budget goes with it, so a copy spreads one
			// generation less; an entity without one spreads without a limit.
			SpreadComponent* source = Find<SpreadComponent>(context);
			context.simulators->GetProjectileSimulator().SpreadEntity(tile, type, source);
			return Success;
		}

		BehaviorResult ExecuteKill(BehaviorExecuteContext& context)
		{
			Entity* entity = Find<Entity>(context);
			if (entity == nullptr)
				return Success;
			EntitySystem& entities = context.world->levelState.entitySystem;
			// Killing it twice would fire its removed events twice.
			if (entities.IsQueuedForRemoval(entity->id))
				return Success;
			// Stored before the removal is requested, so that whatever handles the removal can
			// already read the cause.
			entity->removalCause = 2;
			entities.RemoveEntity(entity->id);
			return Success;
		}

		void ReadSpawn(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const std::string definition = properties.GetString("Definition");
			if (definition.empty())
				VEK_LOG_WARNING("No Definition set for Spawn behavior node");
			// The name itself goes into the program set and the frame holds only its index, so it
			// is not cut to a field width as weapon names are. An empty name is stored too, after
			// the warning.
			const int32_t name = AddBehaviorName(context.programSet, InternString(definition.c_str()));
			const fpVector2 offset = VectorProperty(properties, "Offset", {0.0f, 0.0f});
			const bool useDirection = properties.GetBool("UseEntityDirection", false);
			uint8_t* frame = NewFrame(context, KindSpawn);
			WriteFrameField(frame, 8, name);
			WriteFrameField(frame, 12, offset.x);
			WriteFrameField(frame, 16, offset.y);
			frame[20] = Flag(useDirection);
		}

		BehaviorResult ExecuteSpawn(BehaviorExecuteContext& context)
		{
			const Entity* entity = Find<Entity>(context);
			if (entity == nullptr)
				return Failure;
			fpVector2 offset{Field<float>(context, 12), Field<float>(context, 16)};
			fpVector2 direction{1.0f, 0.0f};
			// Without UseEntityDirection the offset is used as it stands and the new entity faces
			// right, whichever way this one looks.
			if (Field<uint8_t>(context, 20) != 0)
			{
				direction = entity->direction;
				float angle = std::atan2(direction.y, direction.x);
				if (angle < 0.0f)
					angle += TwoPi;
				const float c = std::cos(angle);
				const float s = std::sin(angle);
				// Turns the offset by the angle of the facing. An offset of 50 10 becomes -50 -10
				// when facing left: it is rotated by half a turn, not mirrored, so its y changes
				// sign as well.
				offset = {offset.x * c - offset.y * s, offset.y * c + offset.x * s};
			}
			const mapped_const_string_ref type = BehaviorName(context.programSet, Field<int32_t>(context, 8));
			if (context.simulators == nullptr)
				return Success;
			BirthSimulator& birth = context.simulators->GetBirthSimulator();
			const fpVector2 at{entity->position.x + offset.x, entity->position.y + offset.y};
			// Creation may yield nothing, and the node succeeds all the same. FinishSpawn is the
			// second step and runs only on an entity that was created.
			if (Entity* spawned = birth.CreateEntity(type, at, direction))
				birth.FinishSpawn(*spawned);
			return Success;
		}

		// Absent 0 (leave the flag), true 1, false 2.
		uint8_t ThreeState(const PropertyMap& properties, const char* name)
		{
			if (properties.Find(name) == nullptr)
				return 0;
			return properties.GetBool(name, false) ? 1 : 2;
		}

		void ReadDrop(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			// The order has to match the flags array in ExecuteDrop, because state i travels in
			// byte 9 + i and carries no name.
			static constexpr const char* Flags[] = {
				"Creative", "DisableEntityDrop", "DisableResourceDrop", "DisableXpDrop", "DisableOrbDrop"};
			// Defaults to true, so a plain node drops at once; false makes it a node that only
			// changes flags.
			const bool trigger = properties.GetBool("Trigger", true);
			uint8_t states[std::size(Flags)];
			for (std::size_t i = 0; i < std::size(Flags); ++i)
				states[i] = ThreeState(properties, Flags[i]);
			uint8_t* frame = NewFrame(context, KindDrop);
			frame[8] = Flag(trigger);
			std::memcpy(frame + 9, states, sizeof(states));
		}

		BehaviorResult ExecuteDrop(BehaviorExecuteContext& context)
		{
			DropComponent* drop = Find<DropComponent>(context);
			if (drop == nullptr)
				return Failure;
			const uint8_t* frame = Frame(context);
			bool* const flags[] = {&drop->creative, &drop->disableEntityDrop, &drop->disableResourceDrop,
				&drop->disableXpDrop, &drop->disableOrbDrop};
			// A state of 0 leaves the component's flag alone, so a node can change one flag and
			// keep the other four. 1 stores true, and any other value stores false.
			for (std::size_t i = 0; i < std::size(flags); ++i)
				if (frame[9 + i] != 0)
					*flags[i] = frame[9 + i] == 1;
			// The flags are stored first, so the drop made here already follows them.
			if (frame[8] != 0 && context.simulators != nullptr)
				context.simulators->GetDropSimulator().Drop(*drop);
			return Success;
		}

		void ReadInteract(BehaviorReadContext& context)
		{
			const bool test = context.node.properties.GetBool("Test", false);
			NewFrame(context, KindInteract)[8] = Flag(test);
		}

		BehaviorResult ExecuteInteract(BehaviorExecuteContext& context)
		{
			InteractableComponent* interactable = Find<InteractableComponent>(context);
			if (Find<Entity>(context) == nullptr || interactable == nullptr)
				return Failure;
			// A test reads the present state in on. Otherwise the interaction is only requested
			// from the simulator, so Success means that it was asked for and does not tell what on
			// holds afterwards.
			if (Field<uint8_t>(context, 8) != 0)
				return ResultOf(interactable->on);
			if (context.simulators != nullptr)
				context.simulators->GetInteractableSimulator().RequestInteraction(*interactable);
			return Success;
		}
	}

	uint8_t ParseTargetSlot(std::string_view text, uint8_t defaultSlot)
	{
		// Slot 0 is the enemy and 1 means no target, a value the callers test for. Other text,
		// empty included, gives the default without a warning.
		if (text == "enemy")
			return 0;
		if (text == "none")
			return 1;
		return defaultSlot;
	}

	uint8_t ParseDirectionFilter(std::string_view text)
	{
		if (text == "forward")
			return DirectionForward;
		if (text == "front")
			return DirectionFront;
		if (text == "backward")
			return DirectionBackward;
		if (text == "back")
			return DirectionBack;
		if (text == "any")
			return DirectionAny;
		// An empty text ends here as well, so a node that wants no filter has to say "any" to stay
		// out of the log.
		VEK_LOG_WARNING("Invalid direction \"" << text << "\" in behavior node.");
		return DirectionAny;
	}

	bool TestDirectionFilter(uint8_t filter, const fpVector2& target, const fpVector2& centre, float facingX)
	{
		// Facing left with a target at x 100 and the centre at 300 gives -1 * -200 = 200, which is
		// positive and so ahead. With facingX at 0 the product is 0, and the side test of each
		// filter passes.
		const float sign = facingX > 0.0f ? 1.0f : (facingX < 0.0f ? -1.0f : 0.0f);
		const float side = sign * (target.x - centre.x);
		// Only forward and back add this limit of 60 on the height difference. Front and backward
		// look at the side alone, so the filters do not pair up by their names.
		const bool near = std::fabs(target.y - centre.y) <= 60.0f;
		switch (filter)
		{
		case DirectionForward:
			return side >= 0.0f && near;
		case DirectionFront:
			return side >= 0.0f;
		case DirectionBackward:
			return side <= 0.0f;
		case DirectionBack:
			return side <= 0.0f && near;
		default:
			return true;
		}
	}

	void RegisterBehaviorGameNodes()
	{
		// Each call joins a kind with its reader and executor. Where a template takes offsets or
		// widths, the arguments have to match what the executor uses, since nothing in the frame
		// records them.
		BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
		// Movement.
		registry.SetFunctions(KindWalk, &ReadWalk, &ExecuteWalk);
		registry.SetFunctions(KindRun, &ReadRun, &ExecuteRun);
		registry.SetFunctions(KindFly, &ReadFly, &ExecuteFly);
		registry.SetFunctions(KindFlyBallistic, &ReadFlyBallistic, &ExecuteFlyBallistic);
		registry.SetFunctions(KindTeleport, &ReadTeleport, &ExecuteTeleport);
		registry.SetFunctions(KindJump, &ReadJump, &ExecuteJump);
		registry.SetFunctions(KindSetDirection, &ReadSetDirection, &ExecuteSetDirection);
		registry.SetFunctions(KindCatchup, &ReadCatchup, &ExecuteCatchup);
		registry.SetFunctions(KindSetKnockback, &ReadSetKnockback, &ExecuteSetKnockback);
		registry.SetFunctions(KindSetGravityMultiplier, &ReadSetGravityMultiplier, &ExecuteSetGravityMultiplier);
		registry.SetFunctions(KindSetPushDirection, &ReadSetPushDirection, &ExecuteSetPushDirection);
		registry.SetFunctions(KindOnGround, &ReadOnGround, &ExecuteOnGround);
		registry.SetFunctions(KindStill, &ReadStill, &ExecuteStill);
		// Physics and terrain.
		registry.SetFunctions(KindSolid, &ReadTestSet<KindSolid, 8, 9>,
			&ExecuteBodyFlag<8, 9, &PhysicsComponent::solid, &PhysicsSimulator::SetSolid>);
		registry.SetFunctions(KindCanBeHooked, &ReadTestSet<KindCanBeHooked, 9, 8>,
			&ExecuteBodyFlag<9, 8, &PhysicsComponent::canBeHooked, &PhysicsSimulator::SetHookable>);
		registry.SetFunctions(KindAttached, &ReadAttached, &ExecuteAttached);
		registry.SetFunctions(KindWasFallByPlayer, &ReadWasFallByPlayer, &ExecuteWasFallByPlayer);
		registry.SetFunctions(KindSetCollideWith, &ReadCollisionFilter<KindSetCollideWith>, &ExecuteSetCollideWith);
		registry.SetFunctions(
			KindSetIgnoreCollision, &ReadCollisionFilter<KindSetIgnoreCollision>, &ExecuteSetIgnoreCollision);
		registry.SetFunctions(KindCollideAtPosition, &ReadCollideAtPosition, &ExecuteCollideAtPosition);
		registry.SetFunctions(KindCannotGetCloser, &ReadCannotGetCloser, &ExecuteCannotGetCloser);
		registry.SetFunctions(KindTilesTowardTarget, &ReadTilesTowardTarget, &ExecuteTilesTowardTarget);
		registry.SetFunctions(KindForceUpdate, &ReadForceUpdate, &ExecuteForceUpdate);
		// Targets and perception.
		registry.SetFunctions(KindFindTarget, &ReadFindTarget, &ExecuteFindTarget);
		registry.SetFunctions(KindScanTarget, &ReadScanTarget, &ExecuteScanTarget);
		registry.SetFunctions(KindHasTarget, &ReadSlot<KindHasTarget>, &ExecuteHasTarget);
		registry.SetFunctions(KindClearTarget, &ReadSlot<KindClearTarget>, &ExecuteClearTarget);
		registry.SetFunctions(KindInRange, &ReadInRange, &ExecuteInRange);
		registry.SetFunctions(KindTargetDirection, &ReadTargetDirection, &ExecuteTargetDirection);
		registry.SetFunctions(KindTestTargetDistance, &ReadTestTargetDistance, &ExecuteTestTargetDistance);
		registry.SetFunctions(KindWasPoked, &ReadWasPoked, &ExecuteWasPoked);
		registry.SetFunctions(KindLastDamageElement, &ReadLastDamageElement, &ExecuteLastDamageElement);
		registry.SetFunctions(KindNoise, &ReadNoise, &ExecuteNoise);
		registry.SetFunctions(KindAlarmActive, &ReadAlarmActive, &ExecuteAlarmActive);
		registry.SetFunctions(KindTriggerAlarm, &ReadTriggerAlarm, &ExecuteTriggerAlarm);
		registry.SetFunctions(KindSetTimer, &ReadSetTimer, &ExecuteSetTimer);
		registry.SetFunctions(KindCheckTimer, &ReadCheckTimer, &ExecuteCheckTimer);
		// Presentation.
		registry.SetFunctions(KindAnimate, &ReadAnimate, &ExecuteAnimate);
		registry.SetFunctions(KindShake, &ReadShake, &ExecuteShake);
		registry.SetFunctions(KindInvisible, &ReadInvisible, &ExecuteInvisible);
		registry.SetFunctions(KindSetCameraFocus, &ReadSetCameraFocus, &ExecuteSetCameraFocus);
		// Combat and entity actions.
		registry.SetFunctions(KindAttack, &ReadSlotAndWeapon<KindAttack, AttackNameWidth>, &ExecuteAttack);
		// The width has to be the one ExecuteStartAttack hands to StartWeapon. If the reader had a
		// larger one, a long name would lose its end when it is read back.
		registry.SetFunctions(
			KindStartAttack, &ReadSlotAndWeapon<KindStartAttack, StartAttackNameWidth>, &ExecuteStartAttack);
		registry.SetFunctions(KindInterruptAttack, &ReadEmpty<KindInterruptAttack>, &ExecuteInterruptAttack);
		registry.SetFunctions(KindIsReady, &ReadIsReady, &ExecuteIsReady);
		registry.SetFunctions(KindArmor, &ReadArmor, &ExecuteArmor);
		registry.SetFunctions(
			KindResetEnemyKillCounter, &ReadEmpty<KindResetEnemyKillCounter>, &ExecuteResetEnemyKillCounter);
		registry.SetFunctions(KindTurret, &ReadTurret, &ExecuteTurret);
		registry.SetFunctions(KindExpireProjectile, &ReadEmpty<KindExpireProjectile>, &ExecuteExpireProjectile);
		registry.SetFunctions(KindSpread, &ReadSpread, &ExecuteSpread);
		registry.SetFunctions(KindKill, &ReadEmpty<KindKill>, &ExecuteKill);
		registry.SetFunctions(KindSpawn, &ReadSpawn, &ExecuteSpawn);
		registry.SetFunctions(KindDrop, &ReadDrop, &ExecuteDrop);
		registry.SetFunctions(KindInteract, &ReadInteract, &ExecuteInteract);
	}
}
