/*
 * Decides whether a tutorial prompt may be shown, resolves its text and passes it to the buttons
 * UI. Both show methods go through Entry, which applies the shared conditions and picks the entry
 * for the current input flavor; the tool variant also needs the upgrade to be owned. Update shows
 * nothing itself: it gives the UI the camera views, the canvas and the anchor by the player. The
 * HUD's buttonsUI has to exist before any of these run.
 */
#include "Game/Simulators/Story/TutorialSimulator.h"

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Input/IInputHandler.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/TutorialIndicatorDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ButtonsUI.h"

namespace vek
{
	namespace
	{
		constexpr const char* ToolPlaceholder = "{tool}";

		// A reference, not a copy: the prompt is asked for every update, and
		// a text past the short-string buffer would allocate each time.
		const std::string& Localised(const std::string& key)
		{
			// Without a handler the key itself comes back by reference, so the result must not
			// outlive the key passed in.
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return localization ? localization->GetString(key.c_str()) : key;
		}

		void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
		{
			// The search resumes after the inserted text, so a replacement that contains the
			// placeholder is not expanded again. In "hold {tool}" the match at 5 becomes "X" and
			// the search goes on at 6. An empty what would match forever and must not be passed.
			for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
				text.replace(at, what.size(), with);
		}

		fpRect ToRect(const LevelState::CameraView& view)
		{
			return {view.origin.x, view.origin.y, view.size.x, view.size.y};
		}
	}

	// Static, so one value applies to every simulator; while it is true, Entry turns down both
	// kinds of prompt.
	bool TutorialSimulator::hideIndicators = false;

	TutorialSimulator::TutorialSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		(void)DebugSwitchKey(DebugSwitchKey::Toggle, "hideTutorialIndicators", "game debug");
	}

	// Returns null when nothing may be shown. The definition is written only once the first check
	// has passed, so callers start it at null. The entry returned belongs to the definition's list
	// and is not the caller's to free.
	const TutorialIndicator* TutorialSimulator::Entry(mapped_const_string_ref indicator,
		const TutorialIndicatorDefinition*& definition) const
	{
		if (hideIndicators || indicator.empty())
			return nullptr;
		definition = DefinitionTable<TutorialIndicatorDefinition>::Instance().Find(indicator);
		if (!definition)
			return nullptr;
		const IInputHandler* input = world.systemComponents.inputHandler;
		// With no input handler the mouse and keyboard entries are used.
		const InputFlavor flavor = input ? input->GetInputFlavor() : InputFlavor_MouseAndKeyboard;
		const std::vector<TutorialIndicator>& entries = definition->SelectIndicators(flavor);
		// A running sequence suppresses prompts, even when an entry exists for the flavor.
		if (entries.empty() || HasRunningSequence(world.levelState.activeSequences))
			return nullptr;
		return &entries.front();
	}

	void TutorialSimulator::ShowIndicator(Entity&, mapped_const_string_ref indicator, std::int32_t priority)
	{
		ShowTutorialIndicator(indicator, priority);
	}

	void TutorialSimulator::ShowTutorialIndicator(mapped_const_string_ref indicator, std::int32_t priority)
	{
		const TutorialIndicatorDefinition* definition = nullptr;
		const TutorialIndicator* entry = Entry(indicator, definition);
		if (!entry)
			return;
		world.hud.buttonsUI->ShowPrompt(entry->action, Localised(entry->text), priority);
	}

	void TutorialSimulator::ShowToolTutorialIndicator(mapped_const_string_ref indicator)
	{
		const TutorialIndicatorDefinition* definition = nullptr;
		const TutorialIndicator* entry = Entry(indicator, definition);
		// A tool prompt needs an entry that names a tool and a persistent state that holds that
		// upgrade; failing either, nothing is shown.
		if (!entry || entry->tool.empty() || !world.persistent || !world.persistent->upgrades.HasUpgrade(entry->tool))
			return;
		const UpgradeDefinition* upgrade = DefinitionTable<UpgradeDefinition>::Instance().Find(entry->tool);
		if (!upgrade)
			return;
		const std::string& text = Localised(entry->text);
		// The substituted action text is kept between calls and rebuilt when a different
		// definition from the last one is asked for, which spares the replacement on repeated
		// calls.
		if (definition != lastToolIndicator)
		{
			actionText = entry->action;
			ReplaceAll(actionText, ToolPlaceholder, upgrade->useToolFixedButton.ToStdString());
			lastToolIndicator = definition;
		}
		world.hud.buttonsUI->ShowPrompt(actionText, text, 1);
	}

	void TutorialSimulator::Update()
	{
		ButtonsUI& buttons = *world.hud.buttonsUI;
		LevelState& level = world.levelState;
		buttons.previousView = ToRect(level.cameraViews.previousView);
		buttons.currentView = ToRect(level.cameraViews.currentView);
		// The canvas the world is drawn over; left 1:1 it would put every
		// prompt in the screen's top-left corner, outside the picture.
		const fpRect& canvas = level.camera.viewport;
		// An empty canvas leaves the previous screenViewport in place.
		if (canvas.width > 0.0f && canvas.height > 0.0f)
			buttons.screenViewport = canvas;
		const PlayerComponent* player = level.GetPlayerComponent();
		const Entity* entity = player ? player->owner : nullptr;
		// Without a player the views above are already updated, but the anchor keeps its last
		// value.
		if (!entity)
			return;
		const Constants* constants = Constants::Current;
		const float offset = constants ? constants->tutorialIndicatorOffsetY : 0.0f;
		// Centred on the bounds horizontally, at their y edge less the offset. Position (100,
		// 200), bounds x -8, y -32, width 16 and offset 10 give (100, 158).
		buttons.anchor = {entity->position.x + entity->bounds.x + entity->bounds.width * 0.5f,
			entity->position.y + entity->bounds.y - offset};
	}
}
