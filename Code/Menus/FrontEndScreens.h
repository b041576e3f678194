#pragma once

#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/System/Core/SystemStates.h"

#include <functional>

namespace vek
{
	class SystemComponents;

	// The screens before the game: the logos, the controller hint and the
	// health warning pass straight on to the next state, and the front-end
	// menus start loading their definitions and wait. So far they draw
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

	class Logos : public FrontEndScreen
	{
	public:
		using FrontEndScreen::FrontEndScreen;
		void Update(UpdateContext&) override { PassOn(); }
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

	class Menus : public FrontEndScreen
	{
	public:
		// postDefinitionLoad queues the loading of the menus' definitions.
		Menus(SystemRequestSink sink, SystemComponents* components, const std::function<void()>& postDefinitionLoad);
	};
}
