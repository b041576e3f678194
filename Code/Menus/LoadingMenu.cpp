#include "Menus/LoadingMenu.h"

#include <algorithm>

namespace vek
{
	void LoadingMenu::Show(const std::string& text, bool delayed)
	{
		caption = text;
		timer = 0.0f;
		delay = delayed ? LongDelay : Delay;
		fadingOut = false;
	}

	void LoadingMenu::Update(float step)
	{
		if (fadingOut)
			timer = std::max(0.0f, timer - step);
		else
			timer += step;
	}

	float LoadingMenu::GetOpacity() const
	{
		if (timer < delay)
			return 0.0f;
		return std::min(1.0f, (timer - delay) / FadeInTime);
	}
}
