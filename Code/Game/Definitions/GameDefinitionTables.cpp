/*
 * Puts the game's definition tables on the shared load list, one Register call per table. Each
 * table is reached through its type's Instance function, so the code here holds no state of its
 * own. A new table needs its include and a call placed after the tables its reader looks up. The
 * includes carry no such order and can stay alphabetical.
 */
#include "Game/Definitions/GameDefinitionTables.h"

#include "Game/Definitions/AbilityIconDefinition.h"
#include "Game/Definitions/AnimationDefinition.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/CollectibleValueTableDefinition.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/ConversationDefinition.h"
#include "Game/Definitions/CutsceneDefinition.h"
#include "Game/Definitions/DamageTypeDefinition.h"
#include "Game/Definitions/EarthquakeDefinition.h"
#include "Game/Definitions/EditorPickupDefinition.h"
#include "Game/Definitions/EnvironmentDefinition.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/ForegroundLiquidDefinition.h"
#include "Game/Definitions/GameAudioCueDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Definitions/PriceListDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/ResourceTableDefinition.h"
#include "Game/Definitions/RespawnDefinition.h"
#include "Game/Definitions/ScreenFlashDefinition.h"
#include "Game/Definitions/ScreenTutorialDefinition.h"
#include "Game/Definitions/SpeakingStyleDefinition.h"
#include "Game/Definitions/TimeEffectDefinition.h"
#include "Game/Definitions/TutorialIndicatorDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"
#include "Game/Definitions/ZevivavMessageDefinition.h"

namespace vek
{
	// An include alone does nothing for loading: this function adds a table to the list only
	// through its Register call.
	void RegisterGameDefinitionTables()
	{
		DefinitionTable<AbilityIconDefinition>::Instance().Register();
		DefinitionTable<AnimationDefinition>::Instance().Register();
		DefinitionTable<BannerDefinition>::Instance().Register();
		DefinitionTable<BehaviorDefinition>::Instance().Register();
		DefinitionTable<CollectibleDefinition>::Instance().Register();
		// Follows CollectibleDefinition, so within one load group the collectibles are loaded
		// before the value tables.
		DefinitionTable<CollectibleValueTableDefinition>::Instance().Register();
		DefinitionTable<CollectorDefinition>::Instance().Register();
		DefinitionTable<Constants>::Instance().Register();
		DefinitionTable<ConversationDefinition>::Instance().Register();
		DefinitionTable<CutsceneDefinition>::Instance().Register();
		DefinitionTable<DamageTypeDefinition>::Instance().Register();
		DefinitionTable<EarthquakeDefinition>::Instance().Register();
		DefinitionTable<EditorPickupDefinition>::Instance().Register();
		DefinitionTable<EnvironmentDefinition>::Instance().Register();
		DefinitionTable<ExperienceDefinition>::Instance().Register();
		DefinitionTable<ForegroundLiquidDefinition>::Instance().Register();
		// Instance builds this table as a function-local static on first use, so registering it
		// does not depend on the order of static construction across source files. Its load group
		// is 3, so its place in this list counts only against other tables of group 3.
		DefinitionTable<GameAudioCueDefinition>::Instance().Register();
		DefinitionTable<LevelDefinition>::Instance().Register();
		DefinitionTable<LiquidDefinition>::Instance().Register();
		DefinitionTable<MaterialDefinition>::Instance().Register();
		DefinitionTable<MenuDefinition>::Instance().Register();
		DefinitionTable<OutsetDefinition>::Instance().Register();
		DefinitionTable<ParticleEffectDefinition>::Instance().Register();
		DefinitionTable<PriceListDefinition>::Instance().Register();
		// Stands ahead of PointerDefinition, against the alphabet. Sorting the list would swap
		// their load order if the two share a group.
		DefinitionTable<ScreenFlashDefinition>::Instance().Register();
		DefinitionTable<PointerDefinition>::Instance().Register();
		DefinitionTable<QuestDefinition>::Instance().Register();
		DefinitionTable<ResourceDefinition>::Instance().Register();
		// Comes after ResourceDefinition, so in a shared group the resources are loaded when a
		// resource table is read.
		DefinitionTable<ResourceTableDefinition>::Instance().Register();
		DefinitionTable<RespawnDefinition>::Instance().Register();
		DefinitionTable<ScreenTutorialDefinition>::Instance().Register();
		DefinitionTable<SpeakingStyleDefinition>::Instance().Register();
		DefinitionTable<TimeEffectDefinition>::Instance().Register();
		DefinitionTable<TutorialIndicatorDefinition>::Instance().Register();
		DefinitionTable<UpgradeDefinition>::Instance().Register();
		// Also out of alphabetical order, ahead of the weapons and the world maps; moving it to
		// the end would make it load after them within a group.
		DefinitionTable<ZevivavMessageDefinition>::Instance().Register();
		DefinitionTable<WeaponDefinition>::Instance().Register();
		// Ahead of WorldMapDefinition, so in a shared group the items are loaded before the maps.
		DefinitionTable<WorldMapItemsDefinition>::Instance().Register();
		DefinitionTable<WorldMapDefinition>::Instance().Register();
	}
}
