/*
 * Throws a body off an object that has a bounce velocity, such as a spring or a liquid. Bounce
 * first turns that velocity into a strength per axis, picks the direction of the throw and leaves
 * with false if nothing would move. Only after the last of these tests does it change anything:
 * the object's cooldown, sound, animation and render offset, then the body's input lock, tile
 * crush state, hook and flight timer. The body's new velocity is written last, so it replaces what
 * the earlier steps did to it.
 */
#include "Game/Simulators/Movement/MovementSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/GraphicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/EntityPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	bool MovementSimulator::Bounce(PhysicsComponent& body, PhysicsComponent& object, const fpVector2& normal,
		const fpVector2& contactPoint, fpVector2 b)
	{
		if (body.owner == nullptr || object.owner == nullptr || object.definition == nullptr)
			return false;
		const Entity& bodyEntity = *body.owner;
		const Entity& objectEntity = *object.owner;
		const PhysicsComponentDefinition& spring = *object.definition;

		// A liquid without a bounce of its own still lifts what falls in.
		if (b.x == 0.0f && b.y == 0.0f && spring.collisionType == CollisionType::Liquid)
			b.y = -1.0f;
		// A zero bounce velocity marks an object that throws nothing; liquids have been given
		// their default by now.
		if (b.x == 0.0f && b.y == 0.0f)
			return false;

		// The bounce velocity is given in the object's own frame.
		double angle = std::atan2(double(objectEntity.direction.y), double(objectEntity.direction.x));
		if (angle < 0.0)
			angle += 2.0 * std::numbers::pi;
		const double cosA = std::cos(angle);
		const double sinA = std::sin(angle);
		const float worldX = float(cosA * b.x - sinA * b.y);
		const float worldY = float(sinA * b.x + cosA * b.y);
		// Only the size per axis is kept; the sign comes from d below. With the object facing (0,
		// 1), b = (0, -10) turns into (10, 0), so sx = 10 and sy = 0, and a normal of (1, 0)
		// throws the body at (10, 0).
		float sx = std::fabs(MathTools::Round(worldX));
		float sy = std::fabs(MathTools::Round(worldY));

		// A radial object pushes from its centre to the body's centre. Otherwise the contact
		// normal counts if it lies along one axis; a slanted or zero normal gives way to the
		// object's own direction.
		fpVector2 d;
		if (spring.collisionBounceRadial)
			d = (BoundsCentreOf(bodyEntity) - BoundsCentreOf(objectEntity)).Normalized();
		else if ((normal.x == 0.0f) != (normal.y == 0.0f))
			d = normal;
		else
			d = objectEntity.direction;
		// Without a direction the throw goes to the right.
		if (d.x == 0.0f && d.y == 0.0f)
			d = {1.0f, 0.0f};

		// Null for a body that is no character; it then skips the ground test, the input lock and
		// the tile crush.
		MovementComponent* movement = bodyEntity.GetComponentIfPresent<MovementComponent>();
		// Standing beside an upward spring is no reason to be thrown.
		if (d.y < 0.0f && !spring.collisionBounceRadial && movement && movement->onGround)
			return false;

		// Copied before anything below can change the body's velocity; the speed kept here and the
		// motion along the surface both come from this value.
		const fpVector2 v = body.motion.velocity;
		if (body.definition && body.definition->keepSpeedOnBounce)
		{
			// The strength is scaled to the speed the body arrived with. For v = (3, 8), d = (0,
			// -1) and sizes (0, 10) the speed is 8, so sy becomes 8 and the throw (0, -8). A
			// radial bounce keeps the whole speed, not just the part along d.
			const float speed = spring.collisionBounceRadial ? v.Length() : std::fabs(Dot(v, d));
			const float length = std::sqrt(sx * sx + sy * sy);
			if (length > 0.0f)
			{
				sx *= speed / length;
				sy *= speed / length;
			}
			else
				sx = sy = 0.0f;
		}
		const fpVector2 thrown{sx * d.x, sy * d.y};
		// Strength and direction may cancel out: sizes (0, 10) with d = (1, 0) give no throw at
		// all.
		if (thrown.Length() <= 0.00001f)
			return false;

		LevelState& level = world.levelState;
		AnimationSimulator& animations = collection.GetAnimationSimulator();
		// The cooldown is read before 0.1 is added, and it grows even while it holds back the
		// sound and the animation, so throws in quick succession can keep both quiet.
		const bool cooled = object.bounceCooldown <= 0.0f;
		object.bounceCooldown += 0.1f;
		if (cooled)
		{
			if (!spring.collisionBounceSound.empty())
			{
				LevelState::AudioRequest request;
				request.cue = spring.collisionBounceSound;
				request.position = BoundsCentreOf(objectEntity);
				level.QueueAudioRequest(request);
			}
			if (AnimationComponent* animation = objectEntity.GetComponentIfPresent<AnimationComponent>())
				animations.TriggerInput(*animation, MovementNames::BouncedOn());
		}
		if (d.y < 0.0f)
			if (AnimationComponent* animation = bodyEntity.GetComponentIfPresent<AnimationComponent>())
				animations.TriggerInput(*animation, MovementNames::BounceUp());

		if (spring.collisionBounceBump != 0.0f || spring.collisionBounceShake != 0.0f)
			if (VisualEffectComponent* effect = objectEntity.GetComponentIfPresent<VisualEffectComponent>())
			{
				if (spring.collisionBounceBump != 0.0f)
				{
					// The bump is added to the running shake offset, so the two effects do not
					// replace each other.
					effect->displacement = d * spring.collisionBounceBump;
					collection.GetGraphicsSimulator().SetRenderOffset(
						objectEntity.id, effect->shakeOffset + effect->displacement);
				}
				if (spring.collisionBounceShake != 0.0f)
				{
					effect->shakeTimer = 0.2f;
					effect->shakeDuration = 0.2f;
					effect->shakeAmplitude = spring.collisionBounceShake;
					effect->shakeEasing = MathTools::InvLinear;
				}
			}

		// Sent on each throw, whether or not the cooldown held the sound back.
		collection.GetHealthSimulator().Poke(objectEntity.id, bodyEntity.id, contactPoint, -normal);

		PlayerMovementComponent* player = bodyEntity.GetComponentIfPresent<PlayerMovementComponent>();
		if (movement)
		{
			// Without loaded constants the defaults of Constants::Bounce apply.
			const Constants::Bounce& tuning = Constants::Current ? Constants::Current->bounce : Constants::Bounce{};
			// Thrown sideways the character loses control for a while; thrown
			// straight up it keeps it.
			const float stun = tuning.stunTime * std::clamp(1.0f + d.y, 0.0f, 1.0f);
			// d = (0, -1) gives a stun of 0, (0.6, -0.8) a fifth of stunTime, and (1, 0) or any
			// downward throw all of it. A stun of 0 leaves a lock that is already running as it
			// is.
			if (stun > 0.0f)
				movement->inputLockTime = stun;
			if (player)
			{
				movement->onGround = false;
				player->airTime += 1.0f;
				player->bounced = true;
			}
			// The fall ends at the bounce, so its distance does not carry over into the next one.
			// The crush fields then describe which tiles the thrown body may break: for how long,
			// in which direction and how hard.
			body.fallDistance = 0.0f;
			body.bounceCrushTime = tuning.tileCrushTime;
			body.bounceCrushDirection = d;
			body.bounceCrushHardness = tuning.tileCrushHardness;
			body.bounceCrushHits = tuning.tileCrushHits;
			body.bounceCrushActive = true;
		}
		// The release works on the body's velocity, which the assignment at the end then replaces;
		// the throw is built from v instead.
		if (player && IsHookAttached(*player, 0))
			ReleaseHook(*player);
		if (FlyMovementComponent* flyer = bodyEntity.GetComponentIfPresent<FlyMovementComponent>();
			flyer && flyer->definition)
			flyer->bounceTime = flyer->definition->bounceTime;

		fpVector2 velocity = thrown;
		if (!spring.collisionBounceRadial)
		{
			// The motion along the surface survives the throw.
			const fpVector2 t{-d.y, d.x};
			// Dividing by the length twice projects v onto the surface even when d is not of unit
			// length. For d = (0, -1), t is (1, 0), so v = (3, 8) adds (3, 0) and a throw of (0,
			// -10) ends as (3, -10).
			const float tLength = t.Length();
			if (tLength > 0.0f)
				velocity += t / tLength * (Dot(v, t) / tLength);
		}
		// A body with a physical object has to change speed through the physics simulator; one
		// without has only its motion field.
		if (body.physicalObject)
			collection.GetPhysicsSimulator().SetVelocity(velocity, body);
		else
			body.motion.velocity = velocity;
		return true;
	}
}
