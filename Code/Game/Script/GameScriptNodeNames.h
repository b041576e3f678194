#pragma once

#include <array>
#include <string_view>

namespace vek
{
	// The type names of the game's node kinds, which level scripts name in a
	// "Definition" and which key the script simulator's handlers: triggers
	// and entities, then the player, progression and story, then the camera,
	// the screen and sound.
	inline constexpr std::array<std::string_view, 74> GameScriptNodeNames{
		"WhileActive", "OnActivated", "OnNamedActivated", "OnDeactivated", "OnDestroyed", "OnHurt",
		"OnTileDestroyed", "OnEnter", "OnLeave", "SignalIn", "SignalOut", "OnEnterLevel", "Interact",
		"ToggleEntity", "EnableEntity", "DestroyEntity", "ForceUpdate", "SetVelocity", "SetPosition", "MoveTo",
		"Animation", "DamageTile", "Spawn", "EnableBehavior", "SetArmor", "SetGravity", "Fade",
		"SetCutsceneFreeze",
		"FreezePlayerInput", "UnfreezePlayerInput", "AwaitInputUnfrozen", "SellOres", "GiveUpgrade",
		"GiveBlueprint", "GiveValuables", "SetUpgrade", "PayForPriceListItem", "CollectorReward", "SetHeldWeapon",
		"AutoSteampack", "StopAutoSteampack", "SpecialInteractiveEvent", "Achievement", "CheckQuestState",
		"CheckObjectiveState", "BeginQuest", "CompleteQuest", "ProgressQuest", "Conversation", "BuddyConversation",
		"TutorialIndicator", "ToolTutorialIndicator", "Checkpoint", "ReloadLevel", "SetRestartLevel", "Door",
		"EndGame",
		"CameraLimitToggle", "CameraTarget", "CameraFocus", "UnlockCamera", "FadeScreen", "ScreenFlash",
		"PopupImage", "PopupMessage", "ZevivavMessage", "Environment", "ForegroundLiquid", "Earthquake", "Music",
		"Sound", "WispAppear", "WispDisappear", "WispFollow"};
}
