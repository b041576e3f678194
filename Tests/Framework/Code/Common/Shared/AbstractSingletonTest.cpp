/*
 * Gives two unrelated types the same singleton base to check that setting one instance leaves the
 * other null, and that deleting through a base pointer runs the derived destructor.
 */
#include "Common/Shared/AbstractSingleton.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		bool destroyed = false;

		class First : public AbstractSingleton<First>
		{
		public:
			~First() override { destroyed = true; }
		};

		class Second : public AbstractSingleton<Second>
		{
		};
	}

	TEST(AbstractSingleton, EachTypeHasItsOwnInstanceDeletedThroughTheBase)
	{
		EXPECT_EQ(First::Instance(), nullptr);
		First::SetInstance(new First);
		EXPECT_NE(First::Instance(), nullptr);
		EXPECT_EQ(Second::Instance(), nullptr);

		AbstractSingleton<First>* base = First::Instance();
		// Only ~First sets the destroyed flag, so the later check fails unless this reaches it.
		delete base;
		First::SetInstance(nullptr);
		EXPECT_TRUE(destroyed);
		EXPECT_EQ(First::Instance(), nullptr);
	}
}
