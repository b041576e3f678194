#pragma once

#include "Common/EntitySystem/IEntityComponent.h"

namespace vek
{
	// Connects a simulator's handler of one component type to that type's
	// added or removed event, which carries the untyped component:
	//     slot.added.Connect(CastedEntityEvent<HealthComponent>::Call(*this, &HealthSimulator::OnAdded))
	// The object must outlive the connection handle.
	template<class T>
	struct CastedEntityEvent
	{
		template<class S>
		struct CastedCall
		{
			S* object;
			void (S::*method)(T&);

			void operator()(IEntityComponent& component) const { (object->*method)(static_cast<T&>(component)); }
		};

		template<class S>
		static CastedCall<S> Call(S& object, void (S::*method)(T&))
		{
			return CastedCall<S>{&object, method};
		}
	};
}
