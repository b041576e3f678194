/*
 * Hands the framework's definition tables to the shared registration list. Each Instance() call
 * gives the one table of its record type, and Register() then adds it, so the order of the calls
 * is the order of registration.
 */
#include "Common/Definitions/DefinitionTables.h"

#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Definitions/AssetSetDefinition.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Definitions/RumbleDefinition.h"
#include "Common/Definitions/TextFormatDefinition.h"
#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Definitions/TextSettingsDefinition.h"

namespace vek
{
	void RegisterFrameworkDefinitionTables()
	{
		DefinitionTable<AchievementDefinition>::Instance().Register();
		DefinitionTable<AchievementCounterDefinition>::Instance().Register();
		DefinitionTable<FrameworkConstants>::Instance().Register();
		DefinitionTable<LanguageDefinition>::Instance().Register();
		DefinitionTable<RumbleDefinition>::Instance().Register();
		DefinitionTable<TextFormatDefinition>::Instance().Register();
		DefinitionTable<TextItemDefinition>::Instance().Register();
		DefinitionTable<TextSettingsDefinition>::Instance().Register();
		DefinitionTable<AssetSetDefinition>::Instance().Register();
		// Stays the last call. This table is in load group 3, while others here, such as the
		// language and rumble tables, are in group 0.
		DefinitionTable<EntityDefinition>::Instance().Register();
	}
}
