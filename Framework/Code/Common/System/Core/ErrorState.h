#pragma once

#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/System/Core/SystemStates.h"

namespace vek
{
	// The screen of a state the game makes nothing for: the size of the first
	// view, it keeps its sink and does nothing, taking no input.
	class ErrorState : public StateSurface
	{
	public:
		explicit ErrorState(SystemRequestSink sink);

		bool HandleInput(UserInput&) override { return false; }
		void Update(UpdateContext&) override {}
		void Draw(DrawContext&) override {}

		const SystemRequestSink& GetSink() const { return sink_; }

	private:
		SystemRequestSink sink_;
	};
}
