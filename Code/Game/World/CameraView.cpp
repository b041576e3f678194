#include "Game/World/CameraView.h"

#include "Game/Definitions/Constants.h"

namespace vek
{
	CameraView::CameraView()
	{
		const double degrees =
			Constants::Current ? Constants::Current->camera.fieldOfViewDegrees : Constants::Camera{}.fieldOfViewDegrees;
		// In double, then stored: the value the view has always started with.
		fieldOfView = static_cast<float>(degrees * 6.2831854820251465 / 360.0);
	}
}
