#pragma once

#include "Common/Shared/FastDelegate.h"
#include "Common/Shared/Mutex.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vek
{
	namespace detail
	{
		// Fills the unused trailing argument slots of an Event.
		struct NullType
		{
		};

		// The object behind a connection handle. The subscriber holds the only
		// strong references; the event's node only watches it, so the listener
		// stays connected exactly as long as some copy of the handle lives.
		struct ConnectionTag
		{
		};

		template <class... Args>
		class BasicEvent;

		template <class... T>
		struct TypeList
		{
		};

		// Turns the four argument slots into the list of the used ones.
		template <class Done, class... Rest>
		struct StripNullTypes;

		template <class... Done>
		struct StripNullTypes<TypeList<Done...>>
		{
			using type = BasicEvent<Done...>;
		};

		template <class... Done, class... Rest>
		struct StripNullTypes<TypeList<Done...>, NullType, Rest...>
		{
			static_assert((std::is_same_v<Rest, NullType> && ...),
				"Only trailing event arguments may be left unused");
			using type = BasicEvent<Done...>;
		};

		template <class... Done, class T, class... Rest>
		struct StripNullTypes<TypeList<Done...>, T, Rest...> : StripNullTypes<TypeList<Done..., T>, Rest...>
		{
		};

		template <class F>
		struct IsStdFunction : std::false_type
		{
		};

		template <class S>
		struct IsStdFunction<std::function<S>> : std::true_type
		{
		};

		// A null function pointer or an empty std::function would only fail when
		// fired; connecting one connects nothing.
		template <class F>
		bool IsNullCallable(const F& f)
		{
			if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F> || IsStdFunction<F>::value)
				return !f;
			else
				return false;
		}
	}

	// A connection handle: keep a copy for as long as the listener is to be
	// called, drop every copy to disconnect.
	using EventConnection = std::shared_ptr<detail::ConnectionTag>;

	namespace detail
	{
		// A multicast notification with the arguments Args. Listeners are nodes of
		// a singly linked list in connection order; the event's lock guards only
		// the links, and is never held while a listener runs, so a listener may
		// connect, disconnect and fire this same event from inside its call.
		// A disconnected node is unlinked lazily by the next fire that reaches it
		// or by the next connection. Dropping a handle on one thread does not wait
		// for a call that a fire on another thread has already begun; a listener
		// bound to an object is kept alive for the length of such a call.
		template <class... Args>
		class BasicEvent
		{
		public:
			using Delegate = fastdelegate::FastDelegate<void(Args...)>;

			class Node
			{
			public:
				Node() = default;
				Node(const Node&) = delete;
				Node& operator=(const Node&) = delete;
				virtual ~Node() = default;

				// Calls the listener if it is still connected; false tells the
				// event to unlink the node.
				virtual bool Invoke(Args... args) = 0;
				virtual bool IsConnected() const = 0;

				// Written only under the event's lock. A node unlinked from the
				// list keeps its next, so a fire standing on it can still go on.
				std::shared_ptr<Node> next;
			};

			class BaseNodeAdapter : public Node
			{
			};

			template <class D>
			class DelegateBaseNodeAdapter : public Node
			{
			public:
				explicit DelegateBaseNodeAdapter(const D& d) : delegate(d) {}

				D delegate;
			};

			template <class Base>
			class ConnectionNodeAdapter : public Base
			{
			public:
				using Base::Base;

				bool IsConnected() const override { return !connection.expired(); }

				std::weak_ptr<ConnectionTag> connection;

			protected:
				template <class Call>
				bool CallIfConnected(Call&& call)
				{
					if (connection.expired())
						return false;
					call();
					return true;
				}
			};

			template <class Obj, class Base>
			class ObjectNodeAdapter : public Base
			{
			public:
				using Base::Base;

				bool IsConnected() const override { return !object.expired(); }

				std::weak_ptr<Obj> object;

			protected:
				// The object is held for the length of the call, so that another
				// thread dropping its last owner cannot destroy it under the call.
				template <class Call>
				bool CallIfConnected(Call&& call)
				{
					const std::shared_ptr<Obj> held = object.lock();
					if (!held)
						return false;
					call();
					return true;
				}
			};

			template <class F, class Base>
			class FunctionLeafNodeAdapter : public Base
			{
			public:
				explicit FunctionLeafNodeAdapter(F f) : function(std::move(f)) {}

				bool Invoke(Args... args) override
				{
					return this->CallIfConnected([&] { std::invoke(function, static_cast<Args&&>(args)...); });
				}

				F function;
			};

			template <class Base>
			class LeafNodeAdapter : public Base
			{
			public:
				using Base::Base;

				bool Invoke(Args... args) override
				{
					return this->CallIfConnected([&] { this->delegate(static_cast<Args&&>(args)...); });
				}
			};

			// One walk of a fire. It holds its nodes strongly, so a node that is
			// unlinked while the walk stands on it stays valid until the walk has
			// stepped past it.
			class Iterator
			{
			public:
				explicit Iterator(BasicEvent& event) : event_(event)
				{
					Mutex::ScopedLock lock(event_.lock_);
					current_ = event_.head_;
				}

				Node* Current() const { return current_.get(); }

				void Advance(bool alive)
				{
					// Declared before the lock so that a node whose last reference
					// this step drops is destroyed after unlocking: destroying a
					// listener may run code that uses this event.
					std::shared_ptr<Node> released;
					Mutex::ScopedLock lock(event_.lock_);
					if (alive)
					{
						released = std::move(previous_);
						previous_ = current_;
						current_ = previous_->next;
						return;
					}
					if (previous_)
					{
						if (previous_->next == current_)
							previous_->next = current_->next;
					}
					else if (event_.head_ == current_)
					{
						event_.head_ = current_->next;
					}
					released = std::move(current_);
					current_ = released->next;
				}

			private:
				BasicEvent& event_;
				std::shared_ptr<Node> current_;
				std::shared_ptr<Node> previous_;
			};

			BasicEvent() = default;
			BasicEvent(const BasicEvent&) = delete;
			BasicEvent& operator=(const BasicEvent&) = delete;

			~BasicEvent()
			{
				// Released one node at a time: letting the head free the chain
				// through the links would recurse once per listener.
				std::shared_ptr<Node> node = std::move(head_);
				while (node)
				{
					std::shared_ptr<Node> next = std::move(node->next);
					node = std::move(next);
				}
			}

			// Connects any callable taking the event's arguments; its result is
			// ignored.
			template <class F>
				requires(std::is_invocable_v<std::decay_t<F>&, Args...>
					&& !std::is_same_v<std::remove_cvref_t<F>, Delegate>)
			[[nodiscard]] EventConnection Connect(F&& callable)
			{
				using Leaf = FunctionLeafNodeAdapter<std::decay_t<F>, ConnectionNodeAdapter<BaseNodeAdapter>>;
				if (IsNullCallable(callable))
					return {};
				auto tag = std::make_shared<ConnectionTag>();
				auto node = std::make_shared<Leaf>(std::forward<F>(callable));
				node->connection = tag;
				AddNode(std::move(node));
				return tag;
			}

			// Connects a delegate; an empty delegate connects nothing and gives
			// an empty handle.
			[[nodiscard]] EventConnection Connect(const Delegate& delegate)
			{
				using Leaf = LeafNodeAdapter<ConnectionNodeAdapter<DelegateBaseNodeAdapter<Delegate>>>;
				if (delegate.IsEmpty())
					return {};
				auto tag = std::make_shared<ConnectionTag>();
				auto node = std::make_shared<Leaf>(delegate);
				node->connection = tag;
				AddNode(std::move(node));
				return tag;
			}

			// Connects a delegate for as long as the object lives; no handle is
			// needed. The delegate is normally bound to that same object.
			template <class Obj>
			void Connect(const std::shared_ptr<Obj>& object, const Delegate& delegate)
			{
				using Leaf = LeafNodeAdapter<ObjectNodeAdapter<Obj, DelegateBaseNodeAdapter<Delegate>>>;
				if (!object || delegate.IsEmpty())
					return;
				auto node = std::make_shared<Leaf>(delegate);
				node->object = object;
				AddNode(std::move(node));
			}

			// Connects a method of the object for as long as the object lives.
			template <class Obj, class Method>
				requires std::is_member_function_pointer_v<Method>
			void Connect(const std::shared_ptr<Obj>& object, Method method)
			{
				Connect(object, Delegate(fastdelegate::MakeDelegate(object.get(), method)));
			}

			// Calls every live listener in connection order. A listener connected
			// during the fire is called by it too, after the older ones.
			void Fire(Args... args)
			{
				Iterator it(*this);
				while (Node* node = it.Current())
					it.Advance(node->Invoke(args...));
			}

			// The number of linked nodes, disconnected ones not yet swept
			// included. For tests and debug checks.
			std::size_t NodeCount() const
			{
				Mutex::ScopedLock lock(lock_);
				std::size_t count = 0;
				for (const Node* node = head_.get(); node != nullptr; node = node->next.get())
					++count;
				return count;
			}

			// Appends the node at the tail, unlinking every disconnected node on
			// the way.
			void AddNode(std::shared_ptr<Node> node)
			{
				// Swept nodes are destroyed after unlocking (see Iterator::Advance).
				std::vector<std::shared_ptr<Node>> swept;
				Mutex::ScopedLock lock(lock_);
				while (head_ && !head_->IsConnected())
				{
					swept.push_back(head_);
					head_ = head_->next;
				}
				if (!head_)
				{
					head_ = std::move(node);
					return;
				}
				Node* last = head_.get();
				while (last->next)
				{
					if (last->next->IsConnected())
					{
						last = last->next.get();
					}
					else
					{
						swept.push_back(last->next);
						last->next = last->next->next;
					}
				}
				last->next = std::move(node);
			}

		private:
			std::shared_ptr<Node> head_;
			mutable Mutex lock_;
		};
	}

	// An event of up to four argument types; the unused trailing ones are
	// detail::NullType. Event<> has no arguments, Event<int, bool> two.
	template <class A1 = detail::NullType, class A2 = detail::NullType, class A3 = detail::NullType,
		class A4 = detail::NullType>
	class Event : public detail::StripNullTypes<detail::TypeList<>, A1, A2, A3, A4>::type
	{
	};
}
