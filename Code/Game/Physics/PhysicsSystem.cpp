/*
 * Moves physical objects through the level and answers overlap, ray and sweep queries. StepObject
 * integrates one object, lets Move find what blocks the way, slides the rest of the motion along
 * the contact and files the object at its new place. Move and the queries take candidates from the
 * cell grid and run the shape test for each pair. Contact callbacks may move or query again, so
 * candidate and contact lists exist once per nesting depth, and RunCallback raises that depth
 * around the call. An object has to be attached before others can find it.
 */
#include "Game/Physics/PhysicsSystem.h"

#include "Common/Engine/CellSystem.h"
#include "Common/Shared/Log.h"
#include "Game/Physics/MotionState.h"
#include "Game/Physics/PhysicalObject.h"

#include <cmath>

namespace vek
{
	namespace
	{
		// Allows one retry: runs 0 and 1 test the move, and a third gives up and lets the object
		// through to its target.
		constexpr int32_t MaxCollisionRuns = 2;

		PhysicalBody* AsBody(CellObject* object) { return static_cast<PhysicalBody*>(object); }

		// One unit more on each side, so that neighbours that merely touch the rectangle are found
		// too.
		fpRect Grown(const fpRect& r) { return {r.x - 1.0f, r.y - 1.0f, r.width + 2.0f, r.height + 2.0f}; }

		fpVector2 Clamped(fpVector2 p, int32_t kind, float value)
		{
			switch (kind)
			{
			case 1: p.x = std::max(p.x, value); break;
			case 2: p.x = std::min(p.x, value); break;
			case 3: p.y = std::max(p.y, value); break;
			case 4: p.y = std::min(p.y, value); break;
			default: break;
			}
			return p;
		}

		fpRect Union(const fpRect& a, const fpRect& b)
		{
			const float x = std::min(a.x, b.x);
			const float y = std::min(a.y, b.y);
			return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
		}

		bool RunTest(const AbstractShape& probe, const AbstractShape& other, CollisionQuery& query)
		{
			const CollisionTest test = FindCollisionTest(probe, other);
			return test != nullptr && test(probe, other, query);
		}

		// The nearest of the candidates that a 1 x 1 square from start meets
		// within the displacement, the ignored object and objects that do not
		// collide left out: true with its distance (at most length), else
		// false with length.
		bool NearestSquareHit(const std::vector<CellObject*>& candidates, const fpVector2& start,
			const fpVector2& displacement, const fpRect& swept, float length, const PhysicalObject* ignore,
			float& outDistance)
		{
			// On the stack: a probe needs no count and no pool.
			struct Probe : RectShape
			{
				using RectShape::RectShape;
				static void* operator new(std::size_t) = delete;
			};
			const Probe probe(fpRect{start.x, start.y, 1.0f, 1.0f}, true);
			outDistance = length;
			bool hit = false;
			for (CellObject* cell : candidates)
			{
				PhysicalBody* other = AsBody(cell);
				if (!other->owner->collides || other->owner == ignore)
					continue;
				CollisionQuery query;
				query.displacement = displacement;
				query.sweptRect = swept;
				// With <= a hit at exactly the full length still counts here; RayCast and
				// SweepPoint treat that case differently.
				if (RunTest(probe, *other->shape, query) && query.distance <= outDistance)
				{
					outDistance = query.distance;
					hit = true;
				}
			}
			return hit;
		}

		// The acceleration of the high-quality integration at a velocity.
		fpVector2 Acceleration(const PhysicalObject& o, const fpVector2& velocity)
		{
			// Air resistance grows linearly with speed: resistance 2, drag factor 1 and velocity
			// 10 give 0.5 * 2 * 1 * 10 = 10 against the motion.
			return o.motion->acceleration + o.gravityFactor * o.motion->gravity -
				0.5f * o.airResistance * o.dragFactor * velocity;
		}
	}

	PhysicsSystem::PhysicsSystem(std::shared_ptr<CellSystem> cellSystem)
		: cellSystem_(std::move(cellSystem)), queryShape_(new RectShape(fpRect{}, false))
	{
		// Room for a busy area's objects from the start: a query that finds
		// more than any before it, long after the load (the first noise, the
		// first blow), then does not grow the lists in the middle of play.
		scratchObjects_.reserve(QueryListCapacity);
		for (std::vector<CellObject*>& list : candidateLists_)
			list.reserve(QueryListCapacity);
	}

	PhysicsSystem::~PhysicsSystem() = default;

	void PhysicsSystem::AttachObject(PhysicalObject& object)
	{
		// The grid must be set first: the SetPosition that follows, to the same place, is what
		// files the bodies.
		object.cellSystem = cellSystem_;
		object.SetPosition(object.GetPosition());
	}

	void PhysicsSystem::RemoveObject(PhysicalObject& object)
	{
		for (PhysicalBody& body : object.bodies)
		{
			if (!body.registration.IsFiled())
				continue;
			cellSystem_->RemoveObject(body);
			body.registration = {};
		}
		// Without the grid a later SetPosition still moves the shapes but files nothing.
		object.cellSystem.reset();
	}

	std::vector<CellObject*>* PhysicsSystem::QueryCandidates(const fpRect& rect, uint32_t mask)
	{
		if (nestingDepth_ >= MaxDepth)
		{
			// Deeper callbacks would overrun the per-depth lists; they get none.
			VEK_LOG_ERROR("PhysicsSystem: query at nesting depth " << nestingDepth_ << " refused.");
			return nullptr;
		}
		// The result belongs to this depth and is valid until the next query or move at the same
		// depth clears it.
		std::vector<CellObject*>& list = candidateLists_[std::size_t(nestingDepth_)];
		list.clear();
		cellSystem_->QueryRect(rect, mask, list);
		return &list;
	}

	void PhysicsSystem::SetQueryRect(const fpRect& rect)
	{
		auto& shape = static_cast<RectShape&>(*queryShape_);
		shape.local = rect;
		// With the position at zero the local rectangle is the world rectangle. The one shape is
		// shared, so each query has to set it anew.
		shape.position = {};
	}

	void PhysicsSystem::RunCallback(Contact& contact)
	{
		++nestingDepth_;
		contactCallback_(contact);
		--nestingDepth_;
	}

	void PhysicsSystem::StepObject(PhysicalObject& object, float dt)
	{
		// Written this way round, the test turns away NaN as well as zero and negative steps.
		if (!(dt > 0.0f))
			return;
		// A sleeper returns before its pending velocity is used, so that velocity waits until
		// something wakes it.
		if (!object.awake)
		{
			++sleepingCount_;
			return;
		}
		++integratedCount_;
		MotionState& m = *object.motion;
		m.velocity += m.pendingVelocity;
		// Cleared before the move, so that what a callback adds during the move is kept for the
		// next step.
		m.pendingVelocity = {};
		const fpVector2 p0 = object.GetPosition();
		const fpRect b0 = object.GetBounds();
		fpVector2 v = m.velocity + m.transientVelocity;
		fpVector2 p1;
		if (object.highQualityIntegration)
		{
			// Four samples of velocity and acceleration, weighted 1, 2, 2, 1 and divided by 6. The
			// acceleration is sampled anew each time because air resistance depends on the
			// velocity.
			const fpVector2 k1v = Acceleration(object, v);
			const fpVector2 k1p = v;
			const fpVector2 k2p = v + 0.5f * dt * k1v;
			const fpVector2 k2v = Acceleration(object, k2p);
			const fpVector2 k3p = v + 0.5f * dt * k2v;
			const fpVector2 k3v = Acceleration(object, k3p);
			const fpVector2 k4p = v + dt * k3v;
			const fpVector2 k4v = Acceleration(object, k4p);
			p1 = p0 + (dt / 6.0f) * (k1p + 2.0f * k2p + 2.0f * k3p + k4p);
			v = v + (dt / 6.0f) * (k1v + 2.0f * k2v + 2.0f * k3v + k4v);
			// Drag alone only brings a speed ever closer to 0; from 1e-5 down it becomes exactly
			// 0.
			if (std::fabs(v.x) <= 1e-5f)
				v.x = 0.0f;
			if (std::fabs(v.y) <= 1e-5f)
				v.y = 0.0f;
		}
		else
		{
			// The position uses the new velocity: from rest, with gravity 10, factor 1 and dt 0.5,
			// v becomes 5 and the object moves 2.5.
			v = v + dt * (m.acceleration + object.gravityFactor * m.gravity);
			p1 = p0 + dt * v;
		}
		// The transient part moved the object but is taken out again, or a conveyor's speed would
		// add up step by step.
		m.velocity = v - m.transientVelocity;
		m.transientVelocity = {};

		p1 = Clamped(p1, object.barrierKind, object.barrierValue);
		object.barrierKind = PhysicalObject::BarrierNone;

		// r is the motion still to do, c the place reached and n the last contact's normal. The
		// object itself stays at p0 until the end, so each Move below sweeps from p0 to c + r, not
		// from c.
		fpVector2 r = p1 - p0;
		fpVector2 c = p0;
		fpVector2 n;
		// Set by callbacks through Move: [0] leaves the velocity alone, [1] drops friction. They
		// are not reset between runs, so one contact's flag also holds for later ones in this
		// step.
		uint8_t flags[2] = {0, 0};
		for (int32_t run = 0; run < 3; ++run)
		{
			const fpVector2 before = c;
			int32_t counters[2] = {0, 0};
			// c + r is a temporary, so Move can write its result to c without changing its own
			// target.
			const bool free = Move(object, c + r, c, n, nullptr, 0, flags, counters);
			moveTestCount_ += counters[0];
			if (free)
				break;
			r -= c - before;
			if (n == fpVector2{})
			{
				// An overlap without direction offers nothing to slide along, so the rest of the
				// motion is dropped.
				r = {};
				if (!flags[0])
					m.velocity = {};
			}
			else
			{
				// The tangent of the contact. On a floor n = (0, -1) and t = (1, 0), so a
				// remaining r of (5, 5) becomes (5, 0) below.
				const fpVector2 t{-n.y, n.x};
				if (n.y < 0.5f && !flags[1])
				{
					// Up is negative y: a normal below -0.5 is ground, one up to 0.5 a wall, and
					// ceilings give no friction. The loss is per contact and not scaled by dt:
					// friction 0.1 at speed 20 along t leaves 18.
					const float w = n.y < -0.5f ? object.groundFriction : object.wallFriction;
					m.velocity -= w * Dot(m.velocity, t) * t;
				}
				if (!flags[0])
				{
					// Reflects the part along the normal: falling at 100 onto a floor with bounce
					// 0.5 gives 100 - 1.5 * 100 = -50, upwards at half the speed.
					if (object.bounce > 0.0f)
						m.velocity -= (1.0f + object.bounce) * Dot(m.velocity, n) * n;
					if (Dot(m.velocity, n) < 0.0f)
						m.velocity = Dot(m.velocity, t) * t;
					// A callback may have added pending velocity during the move; what points into
					// the surface would only drive the object back in next step.
					if (Dot(m.pendingVelocity, n) < 0.0f)
						m.pendingVelocity = Dot(m.pendingVelocity, t) * t;
				}
				if (Dot(r, n) < 0.0f)
					r = Dot(r, t) * t;
			}
			if (r == fpVector2{})
				break;
		}

		const bool moved = std::fabs(c.x - p0.x) >= 0.01f || std::fabs(c.y - p0.y) >= 0.01f;
		// Uses the bounds from before the move, because sleepers that rested on the object are
		// around the place it left.
		if (moved && object.wakeMask != 0)
			WakeArea(Grown(b0), object.wakeMask);
		// restPosition stays put while the object is within 0.1 of it, so slow creeping adds up
		// and in the end restarts the timer.
		if (object.canSleep && std::fabs(object.restPosition.x - c.x) < 0.1f &&
			std::fabs(object.restPosition.y - c.y) < 0.1f)
		{
			object.restTimer += dt;
			if (object.restTimer > 1.0f)
			{
				object.awake = false;
				object.restTimer = 0.0f;
			}
		}
		else
		{
			object.restPosition = c;
			object.restTimer = 0.0f;
		}
		// Passes on the speed really achieved after collisions, not the wanted one. It runs before
		// SetPosition, and the tiny-dt check keeps the division from blowing up.
		if (moved && object.carryMask != 0 && dt > 1e-5f)
			CarryArea(object, Grown(b0), object.carryMask, (c - p0) / dt);
		object.SetPosition(c);
	}

	// Finds how far the object can go without moving it. True means nothing blocks and outPosition
	// is final; false means a contact stopped it, and only then is outNormal written. Flags and
	// counters are added to, so the caller has to start them at zero.
	bool PhysicsSystem::Move(PhysicalObject& object, const fpVector2& target, fpVector2& outPosition,
		fpVector2& outNormal, const PhysicalObject* ignore, int32_t callbackDepthLimit, uint8_t outFlags[2],
		int32_t outCounters[2])
	{
		outPosition = target;
		if (!object.collides)
			return true;
		if (nestingDepth_ >= MaxDepth)
		{
			VEK_LOG_ERROR("PhysicsSystem: move at nesting depth " << nestingDepth_ << " runs unchecked.");
			return true;
		}
		const fpVector2 s = object.GetPosition();
		const fpVector2 d = target - s;
		const fpVector2 u = d.Normalized();
		const fpRect bounds = object.GetBounds();
		const fpRect swept = Union(bounds, {bounds.x + d.x, bounds.y + d.y, bounds.width, bounds.height});
		const std::size_t depth = std::size_t(nestingDepth_);
		std::vector<Contact>& contacts = contactLists_[depth];
		std::vector<CellObject*>& candidates = candidateLists_[depth];
		// StepObject passes a limit of 0, so a step made from inside a callback raises no
		// callbacks of its own.
		const bool callbacks = nestingDepth_ <= callbackDepthLimit && bool(contactCallback_);

		for (int32_t run = 0;; ++run)
		{
			if (run == MaxCollisionRuns)
			{
				VEK_LOG_WARNING("Reached maximum collision runs. Investigate!");
				outPosition = target;
				return true;
			}
			contacts.clear();
			bool retry = false;
			for (PhysicalBody& body : object.bodies)
			{
				// Asked again in each run, since a retry means the callback has changed the world.
				candidates.clear();
				cellSystem_->QueryRect(swept, body.collideWith, candidates);
				for (CellObject* cell : candidates)
				{
					PhysicalBody* other = AsBody(cell);
					const PhysicalObject* owner = other->owner;
					// The id check keeps objects with id 0 from matching an ignoredId of 0, which
					// stands for none.
					if (owner == &object || owner == ignore || !owner->collides ||
						(owner->id != 0 && owner->id == object.ignoredId))
						continue;
					++outCounters[0];
					CollisionQuery query;
					query.displacement = d;
					query.sweptRect = swept;
					// The body's own shape picks the row: a shape the table has
					// no tests for meets nothing.
					if (!RunTest(*body.shape, *other->shape, query))
						continue;
					++outCounters[1];
					fpVector2 position = s + u * query.distance;
					// A level move against an object on a conveyor ends 0.01 off the surface;
					// otherwise the barrier puts the object exactly on the face.
					if (owner->onConveyor && u.y == 0.0f)
						position += 0.01f * query.normal;
					else
						position = Clamped(position, query.barrierKind, query.barrierValue);
					Contact contact;
					contact.body = &body;
					contact.otherBody = other;
					contact.start = s;
					contact.target = target;
					contact.position = position;
					contact.normal = query.normal;
					contact.distance = query.distance;
					contact.penetration = query.penetration;
					contact.cellX = query.cellX;
					contact.cellY = query.cellY;
					// Solid contacts wait to be sorted. Sensor contacts are reported at once, in
					// the grid's order, even those that lie beyond a blocker, and flags set on
					// them are not read.
					if (!body.sensor && !other->sensor)
					{
						contacts.push_back(contact);
						continue;
					}
					contact.sensor = true;
					if (callbacks)
						RunCallback(contact);
				}
			}
			if (contacts.empty())
			{
				outPosition = target;
				return true;
			}
			// Insertion sort: stable, in place, and the lists are short.
			for (std::size_t i = 1; i < contacts.size(); ++i)
				for (std::size_t j = i; j > 0 && contacts[j].distance < contacts[j - 1].distance; --j)
					std::swap(contacts[j], contacts[j - 1]);

			// The list's size stands for no blocking contact at distance 0 yet.
			std::size_t firstTouching = contacts.size();
			for (std::size_t i = 0; i < contacts.size(); ++i)
			{
				// The callback may move or query again; the list is this
				// depth's, so a nested call leaves it alone.
				Contact& contact = contacts[i];
				// Runs nearest first; contacts behind the one that stops the move get no callback.
				if (callbacks)
					RunCallback(contact);
				// Such a contact neither blocks nor passes on its flags; a later one may still
				// stop the move, and then no new run happens.
				if (contact.retry)
				{
					retry = true;
					continue;
				}
				outFlags[0] |= uint8_t(contact.velocityHandled);
				outFlags[1] |= uint8_t(contact.noFriction);
				if (contact.abort)
				{
					// Returns true although the object stays, so StepObject ends its loop without
					// friction or bounce.
					outPosition = s;
					return true;
				}
				if (contact.distance == 0.0f)
				{
					if (!contact.ignore && firstTouching == contacts.size())
						firstTouching = i;
					// Contacts at distance 0 all get their callback before the first blocking one
					// stops the move. With distances 0, 0 and 3 it settles at the second, using
					// the first, and the third is not reported.
					if (firstTouching != contacts.size() &&
						(i + 1 == contacts.size() || contacts[i + 1].distance > 0.0f))
					{
						Settle(object, contacts[firstTouching], s, u, ignore, outPosition, outNormal);
						return false;
					}
				}
				else if (!contact.ignore)
				{
					Settle(object, contact, s, u, ignore, outPosition, outNormal);
					return false;
				}
			}
			if (!retry)
			{
				outPosition = target;
				return true;
			}
		}
	}

	void PhysicsSystem::Settle(const PhysicalObject& object, const Contact& contact, const fpVector2& s,
		const fpVector2& u, const PhysicalObject* ignore, fpVector2& outPosition, fpVector2& outNormal)
	{
		// The barrier's position stands unless the check below finds something in its way.
		outPosition = contact.position;
		outNormal = contact.normal;
		// A barrier may push the object on, out of what it overlaps; never
		// into something else: a hull falling past a body on the ground
		// would bury it there, and a buried body never moves again. It stops
		// where it met the contact instead.
		// A barrier that only snaps the meeting point onto the face it met
		// moves it by rounding: that is not a push.
		const fpVector2 met = s + u * contact.distance;
		const fpVector2 push = contact.position - met;
		if ((std::fabs(push.x) >= 0.01f || std::fabs(push.y) >= 0.01f) &&
			BarrierRunsIntoSomething(object, *contact.body, met, contact.position, contact.otherBody->owner, ignore))
			outPosition = met;
	}

	bool PhysicsSystem::BarrierRunsIntoSomething(const PhysicalObject& object, const PhysicalBody& body,
		const fpVector2& from, const fpVector2& to, const PhysicalObject* pushedOutOf, const PhysicalObject* ignore)
	{
		// Only solid rectangles are checked; the push of another body stands as it is.
		if (body.sensor || body.shape->GetType() != AbstractShape::TypeRect)
			return false;
		const RectShape& shape = static_cast<const RectShape&>(*body.shape);
		// A copy, so that the body's own shape stays where the grid has it filed.
		RectShape probe(shape.local, shape.sweepTest);
		probe.SetPosition(from);
		const fpRect bounds = probe.GetBounds();
		const fpVector2 d = to - from;
		const fpRect swept = Union(bounds, {bounds.x + d.x, bounds.y + d.y, bounds.width, bounds.height});
		// This depth's list: the move that asks is done with its own.
		std::vector<CellObject*>& candidates = candidateLists_[std::size_t(nestingDepth_)];
		candidates.clear();
		cellSystem_->QueryRect(swept, body.collideWith, candidates);
		for (CellObject* cell : candidates)
		{
			const PhysicalBody* other = AsBody(cell);
			const PhysicalObject* owner = other->owner;
			// The object being left is skipped, since the probe still overlaps it and would be
			// stopped by it at once.
			if (owner == &object || owner == pushedOutOf || owner == ignore || !owner->collides || other->sensor ||
				(owner->id != 0 && owner->id == object.ignoredId))
				continue;
			CollisionQuery query;
			query.displacement = d;
			query.sweptRect = swept;
			if (RunTest(probe, *other->shape, query))
				return true;
		}
		return false;
	}

	void PhysicsSystem::WakeArea(const fpRect& rect, uint32_t mask)
	{
		SetQueryRect(rect);
		std::vector<CellObject*>* candidates = QueryCandidates(queryShape_->GetBounds(), mask);
		if (candidates == nullptr)
			return;
		// No exact shape test: what the grid returns for the rectangle is woken. An object with
		// several bodies may come up more than once, which only repeats the same writes.
		for (CellObject* cell : *candidates)
			AsBody(cell)->owner->Wake();
	}

	void PhysicsSystem::CarryArea(
		const PhysicalObject& carrier, const fpRect& rect, uint32_t mask, const fpVector2& velocity)
	{
		scratchObjects_.clear();
		QueryRect(rect, mask, scratchObjects_);
		// Touching is not enough: the object must have this carrier as its support. The velocity
		// is assigned, not added, so finding a rider twice does not double it.
		for (PhysicalObject* object : scratchObjects_)
			if (object != &carrier && object->supportObject == &carrier)
				object->motion->transientVelocity = velocity;
	}

	// True at the first overlap, sensors included. False can also mean that the query was refused
	// at the nesting limit.
	bool PhysicsSystem::TestShape(const RectShape& shape, uint32_t mask)
	{
		const fpRect bounds = shape.GetBounds();
		std::vector<CellObject*>* candidates = QueryCandidates(bounds, mask);
		if (candidates == nullptr)
			return false;
		for (CellObject* cell : *candidates)
		{
			++testCount_;
			PhysicalBody* other = AsBody(cell);
			if (!other->owner->collides)
				continue;
			CollisionQuery query;
			// The displacement stays zero, so this tests the shape where it stands; a sweeping
			// probe still needs the rectangle to choose its tiles.
			query.sweptRect = bounds;
			if (RunTest(shape, *other->shape, query))
				return true;
		}
		return false;
	}

	bool PhysicsSystem::TestRect(const fpRect& rect, uint32_t mask)
	{
		SetQueryRect(rect);
		return TestShape(static_cast<const RectShape&>(*queryShape_), mask);
	}

	bool PhysicsSystem::QueryShape(const RectShape& shape, uint32_t mask, std::vector<PhysicalObject*>& out)
	{
		const fpRect bounds = shape.GetBounds();
		std::vector<CellObject*>* candidates = QueryCandidates(bounds, mask);
		if (candidates == nullptr)
			return false;
		bool found = false;
		for (CellObject* cell : *candidates)
		{
			++testCount_;
			PhysicalBody* other = AsBody(cell);
			if (!other->owner->collides)
				continue;
			CollisionQuery query;
			query.sweptRect = bounds;
			if (RunTest(shape, *other->shape, query))
			{
				// Appends without clearing, and an object comes up once for each of its bodies
				// that is hit.
				out.push_back(other->owner);
				found = true;
			}
		}
		return found;
	}

	bool PhysicsSystem::QueryRect(const fpRect& rect, uint32_t mask, std::vector<PhysicalObject*>& out)
	{
		SetQueryRect(rect);
		return QueryShape(static_cast<const RectShape&>(*queryShape_), mask, out);
	}

	bool PhysicsSystem::RayCast(const fpVector2& start, const fpVector2& direction, float length, uint32_t mask,
		const PhysicalObject* ignore, float& outDistance)
	{
		outDistance = length;
		// The direction has to be of unit length, because the distance found along the ray is
		// compared with length.
		const fpVector2 end = start + direction * length;
		const fpRect segment{std::min(start.x, end.x), std::min(start.y, end.y), std::fabs(end.x - start.x),
			std::fabs(end.y - start.y)};
		std::vector<CellObject*>* candidates = QueryCandidates(segment, mask);
		if (candidates == nullptr)
			return false;
		NearestSquareHit(*candidates, start, direction * length, segment, length, ignore, outDistance);
		// A hit at exactly the full length counts as a miss here, whereas SweepPoint reports it.
		return length > outDistance;
	}

	bool PhysicsSystem::SweepPoint(const fpVector2& start, const fpVector2& direction, float maxDistance,
		uint32_t mask, const PhysicalObject* ignore, float& outDistance)
	{
		outDistance = maxDistance;
		// A negative reach would sweep backwards; nothing lies within it.
		if (!(maxDistance >= 0.0f))
			return false;
		const fpVector2 end = start + direction * maxDistance;
		// One unit wider and higher than the path, to cover the 1 x 1 square that travels along
		// it.
		const fpRect swept{std::min(start.x, end.x), std::min(start.y, end.y),
			std::fabs(end.x - start.x) + 1.0f, std::fabs(end.y - start.y) + 1.0f};
		std::vector<CellObject*>* candidates = QueryCandidates(swept, mask);
		if (candidates == nullptr)
			return false;
		if (!NearestSquareHit(*candidates, start, direction * maxDistance, swept, maxDistance, ignore, outDistance))
			return false;
		// A body already overlapped counts as met at the start.
		outDistance = std::max(outDistance, 0.0f);
		return true;
	}

	void PhysicsSystem::ReportDebugCounts()
	{
		if (debugReport_ && lineSink_)
		{
			lineSink_("Awake: " + std::to_string(integratedCount_));
			lineSink_("Sleeping: " + std::to_string(sleepingCount_));
			lineSink_("Tests: " + std::to_string(testCount_));
		}
		// Reset whether or not anything was printed, so each report covers the time since the last
		// call.
		integratedCount_ = 0;
		sleepingCount_ = 0;
		testCount_ = 0;
		moveTestCount_ = 0;
	}
}
