#include "Menus/FrontEndScreens.h"

#include <utility>

namespace vek
{
	FrontEndScreen::FrontEndScreen(SystemRequestSink sink, SystemComponents* components)
		: StateSurface(iRect()), sink_(std::move(sink)), components_(components)
	{
	}

	void FrontEndScreen::PassOn()
	{
		if (passed_ || !sink_)
			return;
		passed_ = true;
		sink_({SystemRequest::SYSTEM_NEXT_STATE, 0});
	}
}
