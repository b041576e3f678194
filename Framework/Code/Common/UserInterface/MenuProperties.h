#pragma once

#include "Common/Shared/Data/PropertyMap.h"

#include <string>

namespace vek
{
	// A widget's name and the properties its sprite instance's name carries
	// ("button_ok__align$ne" gives the name button_ok and align = ne). Every
	// value is held as text; widgets convert what they read.
	class MenuProperties : public PropertyMap
	{
	public:
		std::string name;
	};
}
