#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Physics/Contact.h"
#include "Game/Physics/Shapes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class CellObject;
	class CellSystem;
	class PhysicalBody;
	class PhysicalObject;

	// The level's rigid-physics world: steps awake objects, moves them against
	// other bodies, the tile map and the world bounds, and answers area tests,
	// queries and ray casts. Candidates come only from the cell grid, so every
	// mask given here must stay within the physics categories (0x7FFFF).
	// Single-threaded; re-entrant from the contact callback up to depth 2.
	class PhysicsSystem
	{
	public:
		using ContactCallback = std::function<void(Contact&)>;
		// Where the counter lines go until they have a display.
		using LineSink = std::function<void(const std::string&)>;

		static constexpr int32_t MaxDepth = 3;

		explicit PhysicsSystem(std::shared_ptr<CellSystem> cellSystem);
		PhysicsSystem(const PhysicsSystem&) = delete;
		PhysicsSystem& operator=(const PhysicsSystem&) = delete;
		~PhysicsSystem();

		// Sets the object's cell system and files its bodies where it stands.
		void AttachObject(PhysicalObject& object);
		// Takes every filed body out of the grid and lets the cell system go.
		void RemoveObject(PhysicalObject& object);

		// Integrates one object over dt and moves it through up to three
		// sliding moves.
		void StepObject(PhysicalObject& object, float dt);
		// One collision-checked move (see the source for the rules). False:
		// stopped by a contact, outPosition and outNormal from it. True: free
		// (outPosition = target) or aborted (outPosition = where it stands).
		// outFlags[0] collects velocity handled, outFlags[1] no friction;
		// outCounters[0] counts tested candidates, outCounters[1] hits.
		bool Move(PhysicalObject& object, const fpVector2& target, fpVector2& outPosition, fpVector2& outNormal,
			const PhysicalObject* ignore, int32_t callbackDepthLimit, uint8_t outFlags[2], int32_t outCounters[2]);
		// Wakes every object with a body of the mask filed around the rect.
		void WakeArea(const fpRect& rect, uint32_t mask);
		// Gives the velocity, for one step, to what rests on the carrier.
		void CarryArea(const PhysicalObject& carrier, const fpRect& rect, uint32_t mask, const fpVector2& velocity);

		// Whether a body of the mask collides with the shape where it stands.
		bool TestShape(const RectShape& shape, uint32_t mask);
		bool TestRect(const fpRect& rect, uint32_t mask);
		// Appends the owner of every colliding body (once per body, out not
		// cleared); true when it appended anything.
		bool QueryShape(const RectShape& shape, uint32_t mask, std::vector<PhysicalObject*>& out);
		bool QueryRect(const fpRect& rect, uint32_t mask, std::vector<PhysicalObject*>& out);
		// True when something of the mask lies on the segment closer than
		// length; outDistance is the nearest hit's distance, else length.
		bool RayCast(const fpVector2& start, const fpVector2& direction, float length, uint32_t mask,
			const PhysicalObject* ignore, float& outDistance);
		// A 1 x 1 square moved from start along the unit direction: true with
		// the distance to the first body of the mask it meets within
		// maxDistance, a body already touched at the start counting at 0;
		// false with outDistance = maxDistance when it meets none. The ignored
		// object's bodies and objects that do not collide never count.
		bool SweepPoint(const fpVector2& start, const fpVector2& direction, float maxDistance, uint32_t mask,
			const PhysicalObject* ignore, float& outDistance);

		// Writes "Awake: ", "Sleeping: " and "Tests: " lines when the debug
		// report is on, then zeroes the counters either way.
		void ReportDebugCounts();

		void SetContactCallback(ContactCallback callback) { contactCallback_ = std::move(callback); }
		void SetLineSink(LineSink sink) { lineSink_ = std::move(sink); }
		void SetDebugReport(bool on) { debugReport_ = on; }
		const std::shared_ptr<CellSystem>& GetCellSystem() const { return cellSystem_; }
		int32_t GetNestingDepth() const { return nestingDepth_; }
		int32_t GetIntegratedCount() const { return integratedCount_; }
		int32_t GetSleepingCount() const { return sleepingCount_; }
		int32_t GetTestCount() const { return testCount_; }
		// Candidate bodies the steps' moves tested since the last report; not
		// one of the reported lines, it is there to measure the steps.
		int32_t GetMoveTestCount() const { return moveTestCount_; }

	private:
		// The place and normal a move that met the contact ends with.
		void Settle(const PhysicalObject& object, const Contact& contact, const fpVector2& s, const fpVector2& u,
			const PhysicalObject* ignore, fpVector2& outPosition, fpVector2& outNormal);
		// Whether the body, moved from `from` to `to`, runs into a body it
		// collides with other than the one it is pushed out of.
		bool BarrierRunsIntoSomething(const PhysicalObject& object, const PhysicalBody& body, const fpVector2& from,
			const fpVector2& to, const PhysicalObject* pushedOutOf, const PhysicalObject* ignore);
		// The candidate list of the current depth, filled from the grid; null
		// (after an ERROR) when the depth has no list of its own.
		std::vector<CellObject*>* QueryCandidates(const fpRect& rect, uint32_t mask);
		void SetQueryRect(const fpRect& rect);
		void RunCallback(Contact& contact);

		ContactCallback contactCallback_;
		static constexpr std::size_t QueryListCapacity = 64;
		std::vector<PhysicalObject*> scratchObjects_;
		std::shared_ptr<CellSystem> cellSystem_;
		ShapeRef queryShape_;
		int32_t nestingDepth_ = 0;
		std::array<std::vector<Contact>, MaxDepth> contactLists_;
		std::array<std::vector<CellObject*>, MaxDepth> candidateLists_;
		int32_t sleepingCount_ = 0;
		int32_t integratedCount_ = 0;
		int32_t testCount_ = 0;
		int32_t moveTestCount_ = 0;
		bool debugReport_ = false;
		LineSink lineSink_;
	};
}
