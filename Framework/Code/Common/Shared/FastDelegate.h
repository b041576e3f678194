#pragma once

#include <cstring>
#include <functional>
#include <utility>

namespace vek::fastdelegate
{
	namespace detail
	{
		// Never defined: a pointer to a member of an incomplete class has the
		// widest representation, so its size bounds every member-function
		// pointer that a delegate stores.
		class GenericClass;
		using GenericMethod = void (GenericClass::*)();
	}

	template <class Signature>
	class FastDelegate;

	// An object pointer and a member-function pointer, called together. Two
	// delegates are equal when they call the same method on the same object; an
	// empty delegate equals every other empty one. The delegate does not own
	// its object: whoever binds it keeps the object alive for as long as the
	// delegate may be called.
	template <class R, class... A>
	class FastDelegate<R(A...)>
	{
	public:
		FastDelegate() = default;

		template <class X, class Y>
		FastDelegate(Y* object, R (X::*method)(A...))
		{
			Bind(object, method);
		}

		template <class X, class Y>
		FastDelegate(const Y* object, R (X::*method)(A...) const)
		{
			Bind(object, method);
		}

		// A null object or a null method leaves the delegate empty, so that it
		// reports itself empty instead of crashing when called.
		template <class X, class Y>
		void Bind(Y* object, R (X::*method)(A...))
		{
			Store<X>(static_cast<X*>(object), method);
		}

		template <class X, class Y>
		void Bind(const Y* object, R (X::*method)(A...) const)
		{
			Store<const X>(static_cast<const X*>(object), method);
		}

		void Clear() { *this = FastDelegate(); }
		bool IsEmpty() const { return stub_ == nullptr; }
		explicit operator bool() const { return stub_ != nullptr; }
		bool operator!() const { return stub_ == nullptr; }

		// Calling an empty delegate throws, as an empty std::function does.
		R operator()(A... args) const
		{
			if (stub_ == nullptr)
				throw std::bad_function_call();
			return stub_(object_, method_, std::forward<A>(args)...);
		}

		friend bool operator==(const FastDelegate& a, const FastDelegate& b)
		{
			// Member-function pointers are compared by their bytes: comparing
			// pointers to virtual functions with == is unspecified.
			return a.object_ == b.object_ && a.stub_ == b.stub_
				&& std::memcmp(a.method_, b.method_, sizeof(a.method_)) == 0;
		}

	private:
		using Stub = R (*)(void*, const unsigned char*, A&&...);

		template <class X, class M>
		void Store(X* object, M method)
		{
			if (object == nullptr || method == nullptr)
			{
				Clear();
				return;
			}
			// The pointer is kept as its bytes; the stub knows its real type. The
			// unused tail stays zero, so equal pointers give equal bytes.
			static_assert(sizeof(M) <= sizeof(method_));
			*this = FastDelegate();
			object_ = const_cast<void*>(static_cast<const void*>(object));
			std::memcpy(method_, &method, sizeof(M));
			stub_ = &Call<X, M>;
		}

		template <class X, class M>
		static R Call(void* object, const unsigned char* bytes, A&&... args)
		{
			M method;
			std::memcpy(&method, bytes, sizeof(M));
			return (static_cast<X*>(object)->*method)(std::forward<A>(args)...);
		}

		void* object_ = nullptr;
		alignas(detail::GenericMethod) unsigned char method_[sizeof(detail::GenericMethod)] = {};
		Stub stub_ = nullptr;
	};

	// The delegates by number of arguments, with the return type last.
	template <class R = void>
	using FastDelegate0 = FastDelegate<R()>;
	template <class P1, class R = void>
	using FastDelegate1 = FastDelegate<R(P1)>;
	template <class P1, class P2, class R = void>
	using FastDelegate2 = FastDelegate<R(P1, P2)>;
	template <class P1, class P2, class P3, class R = void>
	using FastDelegate3 = FastDelegate<R(P1, P2, P3)>;
	template <class P1, class P2, class P3, class P4, class R = void>
	using FastDelegate4 = FastDelegate<R(P1, P2, P3, P4)>;

	template <class X, class Y, class R, class... A>
	FastDelegate<R(A...)> MakeDelegate(Y* object, R (X::*method)(A...))
	{
		return FastDelegate<R(A...)>(object, method);
	}

	template <class X, class Y, class R, class... A>
	FastDelegate<R(A...)> MakeDelegate(const Y* object, R (X::*method)(A...) const)
	{
		return FastDelegate<R(A...)>(object, method);
	}
}
