/*
 * Defines the panel's destructor; its behaviour is inherited from MenuItem.
 */
#include "Common/UserInterface/Panel.h"

namespace vek
{
	Panel::~Panel() = default;
}
