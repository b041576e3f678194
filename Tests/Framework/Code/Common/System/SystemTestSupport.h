#pragma once

#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Shared/Log.h"
#include "Common/System/Core/System.h"
#include "Common/System/Core/SystemStates.h"
#include "Common/System/SystemSwitches.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vek::test
{
	// What the screens of one test did, in order: "create 2", "update 0 0.0166"
	// and the like, with the steps and frame times they were given.
	struct ScreenJournal
	{
		std::vector<std::string> events;
		std::vector<float> updateSteps;
		std::vector<float> frameTimes;
		std::int32_t inputs = 0;

		// How often an event of exactly this text was recorded.
		std::size_t Count(const std::string& event) const
		{
			std::size_t count = 0;
			for (const std::string& entry : events)
				count += entry == event ? 1 : 0;
			return count;
		}
	};

	// A screen of a state id that writes to the journal and, when told,
	// fails in one of its operations as a data error would.
	class RecordingScreen : public StateSurface
	{
	public:
		enum FailIn
		{
			FailNowhere,
			FailInInput,
			FailInUpdate,
			FailInDraw,
		};

		RecordingScreen(ScreenJournal& journal, std::int32_t id, SystemRequestSink sink, FailIn failIn = FailNowhere)
			: StateSurface(iRect{0, 0, 64, 64}), sink(std::move(sink)), journal_(journal), id_(id), failIn_(failIn)
		{
			journal_.events.push_back("create " + std::to_string(id_));
		}
		~RecordingScreen() override { journal_.events.push_back("delete " + std::to_string(id_)); }

		bool HandleInput(UserInput&) override
		{
			++journal_.inputs;
			FailIf(FailInInput, "input");
			return true;
		}
		void Update(UpdateContext& update) override
		{
			journal_.updateSteps.push_back(update.timeStep);
			FailIf(FailInUpdate, "update");
		}
		void Draw(DrawContext& frame) override
		{
			journal_.frameTimes.push_back(frame.frameTime);
			FailIf(FailInDraw, "draw");
		}

		SystemRequestSink sink;

	private:
		void FailIf(FailIn where, const char* operation)
		{
			if (failIn_ == where)
				VEK_LOG_FATAL("Screen " << id_ << " broke in " << operation);
		}

		ScreenJournal& journal_;
		std::int32_t id_;
		FailIn failIn_;
	};

	// Registers a recording screen for each state id but the ones left out.
	inline void RegisterRecordingScreens(ScreenJournal& journal, const std::vector<std::int32_t>& without = {},
		RecordingScreen::FailIn failIn = RecordingScreen::FailNowhere)
	{
		System::ClearScreenFactories();
		for (std::int32_t id = 0; id < SystemTransition::StateCount; ++id)
		{
			bool skipped = false;
			for (std::int32_t left : without)
				skipped = skipped || left == id;
			if (skipped)
				continue;
			System::RegisterScreenFactory(id, [&journal, id, failIn](SystemRequestSink sink) {
				return std::make_unique<RecordingScreen>(journal, id, std::move(sink), failIn);
			});
		}
	}

	// The update-only set-up: no services, every switch off, the machine at
	// its start values and no screen.
	inline void ResetSystemForSteps()
	{
		System::Switches::ResetAll();
		System::DeleteActiveScreen();
		System::ClearScreenFactories();
		System::Reset();
		System::SetGameHooks({});
		System::SetAudioHooks({});
		System::SetUserInterfaceHooks({});
		System::SetFatalErrorCallback({});
		System::SetExitCallback({});
	}
}
