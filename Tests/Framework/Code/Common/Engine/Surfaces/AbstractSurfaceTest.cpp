/*
 * Checks how a surface hands input to its children and destroys them, using probes that write to a
 * shared log: their id when input arrives, the negated id when they die.
 */
#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Input/UserInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		// Takes input when told, and notes what reached it and its end.
		class Probe : public AbstractSurface
		{
		public:
			Probe(bool accepts, std::vector<int>& log, int id) : AbstractSurface(iRect{}), accepts_(accepts), log_(log), id_(id) {}
			~Probe() override { log_.push_back(-id_); }
			bool HandleInput(UserInput&) override
			{
				log_.push_back(id_);
				return accepts_;
			}

		private:
			bool accepts_;
			std::vector<int>& log_;
			int id_;
		};

		TEST(AbstractSurface, InputReachesOnlyTheFirstChildThatTakesItAndChildrenDieInOrder)
		{
			std::vector<int> log;
			UserInput input;
			{
				StateSurface state(iRect{1, 2, 3, 4});
				EXPECT_FALSE(state.HandleInput(input));
				// The surface deletes these raw pointers when the block ends, so the log is
				// declared outside it and outlives them.
				state.childSurfaces = {new Probe(false, log, 1), new Probe(true, log, 2), new Probe(true, log, 3)};
				EXPECT_TRUE(state.HandleInput(input));
				// Probe 2 takes the input, so 3 is not asked although it would accept.
				EXPECT_EQ(log, (std::vector<int>{1, 2}));

				state.SetRect(iRect{5, 6, 7, 8});
				EXPECT_EQ(state.rect, (iRect{5, 6, 7, 8}));
				log.clear();
			}
			EXPECT_EQ(log, (std::vector<int>{-1, -2, -3}));
		}
	}
}
