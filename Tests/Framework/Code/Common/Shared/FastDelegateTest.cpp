/*
 * Checks delegates that tie an object pointer to a member function and call it later with up to
 * four arguments. Derived has Base as its second base, so binding a Base method to it also tests
 * the pointer shift, along with const objects and virtual calls. Two delegates are equal when
 * object and method both match, and an empty one tests false and throws when called.
 */
#include "Common/Shared/FastDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vek
{
	namespace
	{
		struct Base
		{
			virtual ~Base() = default;
			virtual std::string Name() const { return "base"; }
			int Add(int a, int b) { return a + b + offset; }
			int offset = 0;
		};

		struct Padding
		{
			virtual ~Padding() = default;
			int filler = 0;
		};

		// Base sits behind another base, so calls need the pointer adjusted.
		struct Derived : Padding, Base
		{
			std::string Name() const override { return "derived"; }
			void Four(int a, int b, int c, int d) { sum = a + b + c + d; }
			int sum = 0;
		};
	}

	TEST(FastDelegate, CallsTheBoundMethodOnTheBoundObject)
	{
		using fastdelegate::MakeDelegate;
		Derived derived;
		// Read through the shifted Base pointer: 1 + 2 + 100 gives the 103 below, which an
		// unshifted pointer would miss.
		derived.offset = 100;
		const Derived& constant = derived;

		fastdelegate::FastDelegate2<int, int, int> add = MakeDelegate(&derived, &Base::Add);
		fastdelegate::FastDelegate0<std::string> name = MakeDelegate(&constant, &Base::Name);
		fastdelegate::FastDelegate4<int, int, int, int> four = MakeDelegate(&derived, &Derived::Four);
		EXPECT_EQ(add(1, 2), 103);
		EXPECT_EQ(name(), "derived"); // virtual dispatch survives the binding
		four(1, 2, 3, 4);
		EXPECT_EQ(derived.sum, 10);
	}

	TEST(FastDelegate, EqualWhenSameObjectAndMethod)
	{
		using fastdelegate::MakeDelegate;
		Derived one;
		Derived two;
		const auto a = MakeDelegate(&one, &Base::Add);
		EXPECT_TRUE(a == MakeDelegate(&one, &Base::Add));
		EXPECT_FALSE(a == MakeDelegate(&two, &Base::Add));
		EXPECT_TRUE(MakeDelegate(&one, &Base::Name) == MakeDelegate(&one, &Base::Name));
		EXPECT_FALSE(a == decltype(a)());
		EXPECT_TRUE(decltype(a)() == decltype(a)());
	}

	TEST(FastDelegate, EmptyUntilBoundAndThrowsWhenCalledEmpty)
	{
		Derived derived;
		fastdelegate::FastDelegate2<int, int, int> add;
		EXPECT_TRUE(add.IsEmpty());
		EXPECT_FALSE(add);
		EXPECT_THROW(add(1, 2), std::bad_function_call);

		add.Bind(&derived, &Base::Add);
		EXPECT_TRUE(add);
		add.Clear();
		EXPECT_TRUE(!add);

		// A null object gives an empty delegate, not a bound one that would call through null.
		Derived* none = nullptr;
		EXPECT_TRUE(fastdelegate::MakeDelegate(none, &Base::Add).IsEmpty());
	}
}
