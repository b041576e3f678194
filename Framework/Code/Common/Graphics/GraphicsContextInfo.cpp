/*
 * Keeps one shared record, built with its defaults on first use.
 */
#include "Common/Graphics/GraphicsContextInfo.h"

namespace vek
{
	GraphicsContextInfo& GetGraphicsContextInfo()
	{
		static GraphicsContextInfo info;
		return info;
	}
}
