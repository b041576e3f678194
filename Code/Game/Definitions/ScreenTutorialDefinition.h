#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <istream>
#include <vector>

namespace vek
{
	class EnumNameTable;

	// The steps a menu screen walks through while it teaches something; quest
	// objectives name these. Reading never fails: a step type that is no name
	// logs ERROR "Failed to parse enum: <word>" and reads "input".
	class ScreenTutorialDefinition : public DefinitionBase_AutoDecl<ScreenTutorialDefinition>
	{
	public:
		struct Step
		{
			enum class StepType : int32_t
			{
				// Waits until the hosting screen sees the taught action.
				Input = 0,
				// Shows Title and Text in a popup and goes on once no popup is open.
				Popup = 1,
				// Raises the progress of objective Target of quest Quest by 1.
				ObjectiveProgress = 2,
			};

			StepType type = StepType::Input;
			mapped_const_string_ref target;
			// Localisation keys.
			mapped_const_string_ref title;
			mapped_const_string_ref text;
			mapped_const_string_ref quest;
		};

		// A template's steps come first, the element's own after them.
		void Parse(pugi::xml_node element) override;

		// Read and kept; nothing uses them yet.
		float pointerTime = 0.0f;
		mapped_const_string_ref pointerTexture;
		std::vector<Step> steps;
	};

	// "input", "popup", "objective_progress".
	const EnumNameTable& GetEnumNameTable(ScreenTutorialDefinition::Step::StepType);
	std::istream& operator>>(std::istream& in, ScreenTutorialDefinition::Step::StepType& value);

	// "Definitions/screen_tutorials.xml", load group 3.
	template<>
	DefinitionTable<ScreenTutorialDefinition>& DefinitionTable<ScreenTutorialDefinition>::Instance();
}
