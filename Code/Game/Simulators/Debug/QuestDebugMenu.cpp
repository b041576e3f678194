/*
 * Builds a two-pane quest board whose left list picks a quest and whose right page shows and
 * changes it. Button callbacks change no widgets: they store a selection or call the quest
 * simulator, then raise listDirty or pageDirty. Update lowers those flags and rebuilds the panes
 * from the quest state, so the texts follow what the simulator really did with the request.
 * Callbacks carry quest names and objective indexes, not references, and look the definition up
 * again when pressed.
 */
#include "Game/Simulators/Debug/QuestDebugMenu.h"

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/EnumTools.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Simulators/Debug/DebugMenuFrame.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/QuestState.h"

#include <string>

namespace vek
{
	namespace
	{
		std::string StatusName(QuestCompletionStatus status)
		{
			// A status without an enumerator name is shown as its number, so an unexpected value
			// still gives a readable row.
			const char* name = EnumTools::EnumName(status);
			return name != nullptr ? name : std::to_string(static_cast<std::int32_t>(status));
		}

		void RemoveItems(MenuItem& list)
		{
			// Takes from the back until nothing is left, so no iterator or index has to survive a
			// removal. The buttons go together with their callbacks, which is why a rebuild must
			// not run inside a press.
			while (!list.children.empty())
				list.RemoveChild(list.children.back().get());
		}

		const DefinitionTable<QuestDefinition>& Quests()
		{
			return DefinitionTable<QuestDefinition>::Instance();
		}
	}

	QuestDebugMenu::QuestDebugMenu(MenuComponents& components, QuestState& questState, QuestSimulator& questSimulator)
		: DebugMenu(components), questState(questState), questSimulator(questSimulator)
	{
		const DebugMenuFrame frame(*this, "Quests");
		const fpRect& box = frame.content;
		const float half = box.width / 2.0f;
		questList = AddList(DebugMenuFrame::Place({box.x, box.y, half, box.height}, 0, 11));
		questPage = AddList(DebugMenuFrame::Place({box.x + half, box.y, half, box.height}, 0, 14));
		RebuildList();
		// With an empty table selectedQuest stays empty, and RebuildPage then leaves the right
		// pane blank.
		if (Quests().Size() > 0)
		{
			selectedQuest = Quests().At(0).name.ToStdString();
			pageDirty = true;
		}
	}

	QuestDebugMenu::~QuestDebugMenu() = default;

	void QuestDebugMenu::Update(UpdateContext& context)
	{
		DebugMenu::Update(context);
		// Each flag is lowered before its rebuild, and several presses between two updates cost
		// one rebuild. Picking a quest raises only pageDirty, so the left list is left alone.
		if (pageDirty)
		{
			pageDirty = false;
			RebuildPage();
		}
		if (listDirty)
		{
			listDirty = false;
			RebuildList();
		}
	}

	void QuestDebugMenu::Changed()
	{
		listDirty = true;
		pageDirty = true;
	}

	void QuestDebugMenu::RebuildList()
	{
		RemoveItems(*questList);
		const float width = questList->localRect.width;
		float y = 0.0f;
		for (const QuestDefinition& quest : Quests())
		{
			// Copied by value into the callback, which runs long after this loop has ended.
			const std::string name = quest.name.ToStdString();
			AddButton(DebugMenuFrame::Place({0.0f, y, width, 50.0f}, 0, 5, questList, false),
				name + " (" + StatusName(questState.GetQuestStatus(quest.name)) + ")", 7, [this, name] {
					selectedQuest = name;
					pageDirty = true;
				});
			y += 50.0f;
		}
	}

	void QuestDebugMenu::RebuildPage()
	{
		RemoveItems(*questPage);
		// Checked after the old items are removed, so having no selection also clears the page.
		if (selectedQuest.empty())
			return;
		const float width = questPage->localRect.width;
		const mapped_const_string_ref quest = InternStdString(selectedQuest);
		const QuestDefinition& definition = Quests().Get(quest);
		const QuestCompletionStatus status = questState.GetQuestStatus(quest);
		const fpRect header{0.0f, 0.0f, width, HeaderHeight};
		AddLabel(DebugMenuFrame::Place(header, 1, 15, questPage, false),
			selectedQuest + "\nState: " + StatusName(status) + "\nUnlocked by: " + definition.unlockedBy.ToStdString() +
				" " + (definition.autoStart ? "(auto-start)" : ""),
			8);

		float buttonsY = HeaderHeight;
		if (status == QuestCompletionStatus::InProgress)
		{
			AddLabel(DebugMenuFrame::Place(header, 1, 15, questPage, false), "Objectives:", 6);
			for (std::size_t j = 0; j < definition.objectives.size(); ++j)
			{
				const QuestDefinition::Objective& objective = definition.objectives[j];
				// Rows start under the header: objective 2 sits at 140 + 40 * 2 = 220.
				const float y = HeaderHeight + RowHeight * static_cast<float>(j);
				AddLabel(DebugMenuFrame::Place({0.0f, y, width, RowHeight}, 0, 5, questPage, false),
					"    " + objective.name.ToStdString() + " (" +
						std::to_string(questState.GetObjectiveStatus(quest, objective.name)) + "/" +
						std::to_string(objective.count) + ")",
					7);
				// The right field is the distance of a button's left edge from the pane's right
				// edge. With a width of 600, Complete starts at 500 and Reset at 200, and the 100
				// wide buttons touch without overlapping.
				const struct
				{
					const char* text;
					float right;
					std::int32_t change;
					bool toCount;
					bool toZero;
				} buttons[] = {
					{"Complete", 100.0f, 0, true, false},
					{"+Progress", 200.0f, 1, false, false},
					{"-Progress", 300.0f, -1, false, false},
					{"Reset", 400.0f, 0, false, true},
				};
				for (const auto& button : buttons)
				{
					AddButton(DebugMenuFrame::Place({width - button.right, y, 100.0f, RowHeight}, 0, 0, questPage, false),
						button.text, 0, [this, name = selectedQuest, j, change = button.change, toCount = button.toCount,
											toZero = button.toZero] { SetObjective(name, j, change, toCount, toZero); });
				}
			}
			// Leaves a gap of 20 under the last row: three objectives give 140 + 120 + 20 = 280.
			// For a quest not in progress the buttons stay at 140.
			buttonsY = HeaderHeight + RowHeight * static_cast<float>(definition.objectives.size()) + 20.0f;
		}

		const float quarter = width / 4.0f;
		// The buttons keep the quest this page was built for, even if another one is selected
		// before the page is rebuilt.
		const std::string name = selectedQuest;
		AddButton(DebugMenuFrame::Place({0.0f, buttonsY, quarter, RowHeight}, 1, 0, questPage), "Unlock Quest", 0,
			[this, name] {
				questSimulator.UnlockQuest(InternStdString(name));
				Changed();
			});
		AddButton(DebugMenuFrame::Place({quarter, buttonsY, quarter, RowHeight}, 1, 0, questPage), "Begin Quest", 0,
			[this, name] {
				questSimulator.BeginQuest(InternStdString(name), false);
				Changed();
			});
		AddButton(DebugMenuFrame::Place({width / 2.0f, buttonsY, quarter, RowHeight}, 1, 0, questPage),
			"Complete Quest", 0, [this, name] {
				questSimulator.AdvanceQuest(InternStdString(name), false, mapped_const_string_ref());
				Changed();
			});
	}

	void QuestDebugMenu::SetObjective(const std::string& questName, std::size_t objective, std::int32_t change,
		bool toCount, bool toZero)
	{
		const mapped_const_string_ref quest = InternStdString(questName);
		const QuestDefinition& definition = Quests().Get(quest);
		// The index was stored when the page was built, so it is checked against the definition
		// found now.
		if (objective >= definition.objectives.size())
			return;
		const QuestDefinition::Objective& target = definition.objectives[objective];
		// Steps are relative to the current progress: 2 with a change of 1 gives 3. Complete and
		// Reset replace the sum with the objective's count or 0.
		std::int32_t value = questState.GetObjectiveStatus(quest, target.name) + change;
		if (toCount)
			value = target.count;
		else if (toZero)
			value = 0;
		// The simulator clamps the value to 0 .. Count.
		questSimulator.SetObjectiveProgress(quest, target.name, value);
		Changed();
	}
}
