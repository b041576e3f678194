/*
 * Runs a named tutorial step by step and draws an arrow that bobs over the menus. Start stores the
 * name and enters step 0; Update then polls the current step and moves on through AdvanceStep,
 * which enters the next step or ends the tutorial. Only the name and the index are kept between
 * calls, and the definition is looked up again when it is needed. A step that is neither a popup
 * nor objective progress waits for an outside call to AdvanceStep, such as the tools screen makes
 * once a cog is slotted.
 */
#include "Game/Menus/Screens/ScreenTutorialUI.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ScreenTutorialDefinition.h"
#include "Game/Menus/Screens/CogSlotButton.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/ToolsScreen.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Menus/MenuLines.h"

#include <cmath>

namespace vek
{
	namespace
	{
		using StepType = ScreenTutorialDefinition::Step::StepType;

		// The table's not-found ERROR and the empty default for an unknown name.
		const ScreenTutorialDefinition& Definition(const std::string& name)
		{
			return DefinitionTable<ScreenTutorialDefinition>::Instance().Get(InternStdString(name));
		}
	}

	ScreenTutorialUI::ScreenTutorialUI(GameComponents& components)
		: MenuItem(fpRect{}, components), gameComponents(&components)
	{
	}

	ScreenTutorialUI::~ScreenTutorialUI() = default;

	void ScreenTutorialUI::Start(const std::string& tutorial)
	{
		ScreenTutorial::name = tutorial;
		// Name and index must both be set before EnterStep below, which finds its step through
		// them.
		stepIndex = 0;
		const ScreenTutorialDefinition& definition = Definition(tutorial);
		pointerTime = definition.pointerTime;
		// Emptied first, so a tutorial without a texture does not keep the arrow of the one
		// before; Draw skips an empty texture.
		pointerTexture = Texture();
		if (!definition.pointerTexture.empty() && components->assetHandler != nullptr)
			if (auto* textures = dynamic_cast<TextureHandler*>(components->assetHandler->GetTextureCache()))
				pointerTexture = textures->LoadTexture(definition.pointerTexture.c_str());
		EnterStep();
	}

	void ScreenTutorialUI::EnterStep()
	{
		const ScreenTutorialDefinition& definition = Definition(ScreenTutorial::name);
		if (stepIndex < 0 || static_cast<std::size_t>(stepIndex) >= definition.steps.size())
		{
			// No steps (an unknown name): ends at the next advance.
			return;
		}
		const ScreenTutorialDefinition::Step& step = definition.steps[static_cast<std::size_t>(stepIndex)];
		// Only a popup acts on entry. Objective progress is handled in Update, and other types
		// wait for AdvanceStep.
		if (step.type == StepType::Popup)
			ShowOkPopup(LineOf(step.title.ToStdString()), LineOf(step.text.ToStdString()), -1.0f);
	}

	void ScreenTutorialUI::AdvanceStep()
	{
		// With three steps, index 2 becomes 3, which is past the last step, so the tutorial ends.
		++stepIndex;
		const ScreenTutorialDefinition& definition = Definition(ScreenTutorial::name);
		if (static_cast<std::size_t>(stepIndex) < definition.steps.size())
			EnterStep();
		else
			End();
	}

	void ScreenTutorialUI::PointAtFreeCogSlot()
	{
		const GameWorld* world = gameComponents != nullptr ? gameComponents->world : nullptr;
		const auto* menus = world != nullptr ? dynamic_cast<const GameMenusUI*>(world->menus.gameMenus.get()) : nullptr;
		if (menus == nullptr)
			return;
		// The cast gives null while another screen is current, and the arrow then keeps its last
		// position.
		const auto tools = std::dynamic_pointer_cast<ToolsScreen>(menus->GetCurrentScreen());
		const CogSlotButton* slot = tools ? tools->FirstFreeCogSlot() : nullptr;
		if (slot == nullptr)
			return;
		const fpRect& at = slot->screenRect;
		// Centred over the slot, with the arrow's lower edge on the slot's top edge before the
		// bob. A slot at x 100, y 300 and 80 wide with an arrow 60 high gives (140, 270).
		pointerPosition = fpVector2{at.x + at.width * 0.5f, at.y - pointerTexture.region.height * 0.5f};
	}

	void ScreenTutorialUI::Update(UpdateContext& context)
	{
		pointerTime -= context.timeStep;
		time = context.totalTime;
		if (IsRunning())
		{
			PointAtFreeCogSlot();
			const ScreenTutorialDefinition& definition = Definition(ScreenTutorial::name);
			if (stepIndex >= 0 && static_cast<std::size_t>(stepIndex) < definition.steps.size())
			{
				// A copy, so the step's values do not depend on what the calls below do to the
				// tutorial.
				const ScreenTutorialDefinition::Step step = definition.steps[static_cast<std::size_t>(stepIndex)];
				if (step.type == StepType::Popup)
				{
					// Any open popup holds the step back, not just the one this step opened.
					if (GetPopups().empty())
						AdvanceStep();
				}
				else if (step.type == StepType::ObjectiveProgress)
				{
					// Advancing in the same update makes the step count once. Without simulators
					// the progress is skipped, but the tutorial still moves on.
					if (gameComponents->simulators != nullptr)
						gameComponents->simulators->GetQuestSimulator().AddObjectiveProgress(step.quest, step.target, 1);
					AdvanceStep();
				}
			}
		}
		MenuItem::Update(context);
	}

	fpVector2 ScreenTutorialUI::PointerCorner() const
	{
		const float width = pointerTexture.region.width;
		const float height = pointerTexture.region.height;
		return fpVector2{pointerPosition.x - width * 0.5f,
			pointerPosition.y - height * 0.5f + 10.0f * static_cast<float>(std::sin(10.0 * time))};
	}

	void ScreenTutorialUI::Draw(DrawContext& context)
	{
		if (IsRunning() && pointerTime > 0.0f && !pointerTexture.IsEmpty() && context.quadBatch != nullptr)
		{
			const fpVector2 at = PointerCorner();
			// A batch the caller has already opened is left open for it; only one begun here is
			// ended here.
			const bool wasOpen = context.quadBatch->IsOpen();
			if (!wasOpen)
				context.quadBatch->Begin();
			context.quadBatch->DrawAt(pointerTexture, at, Color32::White());
			if (!wasOpen)
				context.quadBatch->End();
		}
		MenuItem::Draw(context);
	}
}
