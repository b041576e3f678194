#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// Shows the HUD's pointers over things in the level (a vendor, a
	// workbench). The HUD creates and owns one. Its call is virtual and shows
	// nothing until the HUD is written, so that tests can put a recording
	// stand-in in its place.
	class PointerHandler
	{
	public:
		PointerHandler() = default;
		virtual ~PointerHandler() = default;
		PointerHandler(const PointerHandler&) = delete;
		PointerHandler& operator=(const PointerHandler&) = delete;

		// Shows the pointer of that name over the world rectangle for this
		// update, keyed by the entity it points at.
		virtual void ShowPointer(mapped_const_string_ref /*pointer*/, EntityId /*key*/, const fpRect& /*area*/) {}
	};
}
