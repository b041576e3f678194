#pragma once

#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/System/Core/SystemStates.h"


namespace vek
{
	class SystemComponents;

	// The screens between the logos and the menus: the controller hint and
	// the health warning pass straight on to the next state. So far they draw
	// nothing of their own.
	class FrontEndScreen : public StateSurface
	{
	public:
		FrontEndScreen(SystemRequestSink sink, SystemComponents* components);

		const SystemRequestSink& GetSink() const { return sink_; }
		SystemComponents* GetComponents() const { return components_; }

	protected:
		// The request, once.
		void PassOn();

	private:
		SystemRequestSink sink_;
		SystemComponents* components_;
		bool passed_ = false;
	};

	class GamepadInfo : public FrontEndScreen
	{
	public:
		using FrontEndScreen::FrontEndScreen;
		void Update(UpdateContext&) override { PassOn(); }
	};

	class EpilepsyInfo : public FrontEndScreen
	{
	public:
		using FrontEndScreen::FrontEndScreen;
		void Update(UpdateContext&) override { PassOn(); }
	};
}
