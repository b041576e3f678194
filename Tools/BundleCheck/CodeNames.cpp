#include "CodeNames.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/PossessComponent.h"

#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include "Game/Simulators/Actors/GhostSimulator.h"
#include "Game/Simulators/Combat/BossSimulatorParts.h"
#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/UI/SellResourcesUI.h"
#include "Game/World/LevelWorldNames.h"
#include "Menus/FrontEndScreens.h"
#include "Menus/LoadingMenu.h"
#include "Menus/Logos.h"
#include "Menus/MainMenu.h"
#include "Menus/OptionsMenu.h"
#include "Menus/PopupMenuMessage.h"

namespace vek
{
	namespace
	{
		// The names a boss's fight script gives, by the kind its step or phase
		// field takes; weapons are the boss's own, "<entity>/<weapon>". Reading
		// the phases builds them, hence the script to change.
		void CollectScriptNames(const std::string& where, const std::string& entity, BossScript& script,
			std::vector<NameUse>& uses)
		{
			// Phases repeat their names; each is said once.
			std::set<std::pair<std::string, std::string>> given;
			const auto add = [&](const char* kind, const std::string& name) {
				if (!name.empty() && given.emplace(kind, name).second)
					uses.push_back({where, kind, name});
			};
			for (const BossScriptPhase& phase : script.phases)
			{
				add("entity", phase.shieldEffect.c_str());
				add("entity", phase.vulnerableEffect.c_str());
				add("entity", phase.vulnerableStartEffect.c_str());
				add("screen flash", phase.vulnerableStartFlash.c_str());
				add("script signal", phase.triggerSignal.c_str());
				if (!phase.attackWeapon.empty())
					add("entity weapon", entity + "/" + phase.attackWeapon.c_str());
				if (!phase.shieldReturnAttack.empty())
					add("entity weapon", entity + "/" + phase.shieldReturnAttack.c_str());
				for (const BossStep& step : phase.steps)
				{
					if (step.type == BossStepType::DropOrbs)
						add("pickup entity", BossParts::GetNames().orbAll.c_str());
					const std::string* text = step.param1.value.GetIf<std::string>();
					if (!text)
						continue;
					switch (step.type)
					{
					case BossStepType::Earthquake: add("earthquake", *text); break;
					case BossStepType::ScreenFlash: add("screen flash", *text); break;
					case BossStepType::Attack: add("entity weapon", entity + "/" + *text); break;
					case BossStepType::SpawnNear: add("entity", *text); break;
					case BossStepType::PlaySound: add("sound cue", *text); break;
					case BossStepType::UnlockAchievement: add("achievement", *text); break;
					case BossStepType::AnimationTrigger: add("animation trigger", entity + "/" + *text); break;
					default: break;
					}
				}
			}
		}

		// The fight of each boss the bundle defines, as its component builds it
		// when the boss is made, with the flash, animation inputs and weapons
		// the boss simulation gives it by name; a boss the bundle lacks names
		// nothing.
		template<class Boss>
		void CollectBossNames(const char* flash, std::initializer_list<const mapped_const_string_ref*> inputs,
			std::initializer_list<const mapped_const_string_ref*> weapons, std::vector<NameUse>& uses)
		{
			for (const auto& record : DefinitionTable<EntityDefinition>::Instance().GetRecords())
			{
				const auto& definition = static_cast<const EntityDefinition&>(*record);
				if (definition.abstract)
					continue;
				for (const ComponentRecord& component : definition.records)
				{
					if (component.type != Boss::ComponentTypeIndex)
						continue;
					const std::string entity = definition.name.c_str();
					const std::string where = "Definitions/entities.xml: Entity '" + entity + "' (its fight)";
					EntitySystem none;
					Boss boss;
					boss.Bind(0, component.definition.get(), none);
					CollectScriptNames(where, entity, boss.script, uses);
					if (flash)
						uses.push_back({where, "screen flash", flash});
					for (const mapped_const_string_ref* input : inputs)
						uses.push_back({where, "animation input", entity + "/" + input->c_str()});
					for (const mapped_const_string_ref* weapon : weapons)
						uses.push_back({where, "entity weapon", entity + "/" + weapon->c_str()});
				}
			}
		}

		// What the Colossus's definition names for her fight to find: her aim
		// bone, her weapons, the machine's triggers her actions send, her
		// loops, the cues, effects, quake, environments and pointer of her
		// phases, and
		// the projectiles her rockets wait for. The perches her moves fly to
		// belong to her level and are collected with it.
		void CollectColossusNames(const std::string& where, const std::string& entity,
			const BossColossusComponentDefinition& definition, std::vector<NameUse>& uses)
		{
			std::set<std::pair<std::string, std::string>> given;
			const auto add = [&](const char* kind, const std::string& name) {
				if (!name.empty() && given.emplace(kind, name).second)
					uses.push_back({where, kind, name});
			};
			const auto own = [&](const char* kind, const mapped_const_string_ref& name) {
				if (!name.empty())
					add(kind, entity + "/" + name.c_str());
			};
			const BossParts::Names& names = BossParts::GetNames();
			own("character bone", definition.aimBone);
			// Her loops play on her by their names in her AudioComponent.
			for (const mapped_const_string_ref* loop :
				{&definition.moveAudioLoop, &definition.rushAudioLoop, &definition.disabledSoundLoop})
				own("entity loop", *loop);
			add("entity", definition.landEffect.c_str());
			add("entity", definition.landLiquidEffect.c_str());
			for (const mapped_const_string_ref& tracked : definition.trackedProjectiles)
				add("entity", tracked.c_str());
			add("earthquake", definition.disabledQuake.c_str());
			add("environment", definition.disabledEnvironment.c_str());
			add("pointer", definition.pointer.c_str());
			for (const BossPhase& phase : definition.phases)
			{
				own("entity weapon", phase.rocketAttack);
				add("environment", phase.environment.c_str());
				for (const auto* list : {&phase.actionsInitial, &phase.actionsRepeat})
					for (const std::shared_ptr<const BossAction>& action : *list)
						switch (action->type)
						{
						case BossAction::Attack:
							own("entity weapon", static_cast<const BossActionAttack&>(*action).weapon);
							break;
						case BossAction::Rush:
						{
							// A rush with a weapon sends the rush triggers, one without the
							// air ones.
							const auto& rush = static_cast<const BossActionRush&>(*action);
							own("entity weapon", rush.attackName);
							const mapped_const_string_ref* const armed[] = {&names.rushForward, &names.rushUp, &names.rushDown};
							const mapped_const_string_ref* const unarmed[] = {&names.airForward, &names.airUp, &names.airDown};
							for (const mapped_const_string_ref* trigger : rush.attackName.empty() ? unarmed : armed)
								own("animation trigger", *trigger);
							break;
						}
						case BossAction::Animation:
						{
							const auto& animation = static_cast<const BossActionAnimation&>(*action);
							own("animation trigger", animation.animation);
							add("sound cue", animation.sound.c_str());
							break;
						}
						default:
							break;
						}
			}
		}

		void CollectColossusDefinitions(std::vector<NameUse>& uses)
		{
			for (const auto& record : DefinitionTable<EntityDefinition>::Instance().GetRecords())
			{
				const auto& definition = static_cast<const EntityDefinition&>(*record);
				if (definition.abstract)
					continue;
				for (const ComponentRecord& component : definition.records)
					if (component.type == BossColossusComponent::ComponentTypeIndex && component.definition)
						CollectColossusNames("Definitions/entities.xml: Entity '" + std::string(definition.name.c_str()) +
								"' (its BossColossusComponent)",
							definition.name.c_str(),
							static_cast<const BossColossusComponentDefinition&>(*component.definition), uses);
			}
		}
	}

	void CollectCodeNames(std::vector<NameUse>& uses)
	{
		const LevelWorldNames& world = LevelWorldNames::Get();
		namespace P = PlayerNames;
		namespace M = MovementNames;
		// The constants themselves, so that a renamed one is checked as it stands.
		const std::pair<const char*, const mapped_const_string_ref*> names[] = {
			{"entity", &world.playerStart},
			{"entity", &world.editorShapePoint},
			{"entity", &world.editorShapeRectangle},
			{"entity", &world.orbHealthDrop},
			{"entity", &world.orbLightDrop},
			{"entity", &world.orbWaterDrop},
			{"entity", &world.orbDieselDrop},
			{"entity", &world.orbAllDrop},
			{"entity", &world.deathplosionFuse},
			{"entity", &P::WorldText()},
			{"entity", &P::WorldTextPickupMoney()},
			{"entity", &P::SentinelPing()},
			{"upgrade", &P::BackpackDiscardMoney()},
			{"upgrade", &P::BackpackDiscardHealth()},
			{"upgrade", &P::SteamPackBoost()},
			{"upgrade", &P::Armor()},
			{"upgrade", &P::Lamp()},
			{"upgrade", &P::WaterTank()},
			{"upgrade", &P::RunBoots()},
			{"upgrade", &P::Pickaxe()},
			{"upgrade", &P::PickaxeFire()},
			{"upgrade", &P::Jackhammer()},
			{"upgrade", &P::PressureBomb()},
			{"upgrade", &P::SteamPack()},
			{"upgrade", &P::Hook()},
			{"upgrade", &P::HookLong()},
			{"upgrade", &P::BombBrickbreaker()},
			{"upgrade", &P::BombImprovedWater()},
			{"upgrade", &P::BombLauncher()},
			{"upgrade", &P::BombLauncherTriple()},
			{"upgrade", &P::BombAirBomb()},
			{"upgrade", &P::PickaxeEnemyDamage1()},
			{"upgrade", &P::PickaxeEnemyDamage2()},
			{"upgrade", &P::PickaxeResourceDamage1()},
			{"upgrade", &P::PickaxeResourceExploder()},
			{"upgrade", &P::PickaxeTileDamage1()},
			{"upgrade", &P::PickaxeKnockback1()},
			{"upgrade", &P::PickaxeSpeed1()},
			{"upgrade", &P::PickaxeDeflect()},
			{"upgrade", &P::JackhammerImprovedWater()},
			{"upgrade", &P::JackhammerFasterWindup()},
			{"upgrade", &P::JackhammerSlowerWinddown()},
			{"upgrade", &P::JackhammerFasterMaxSpeed()},
			{"upgrade", &P::JackhammerPush()},
			{"upgrade", &P::JackhammerShockwave()},
			{"upgrade", &P::SteamPackSlayer()},
			{"upgrade", &P::SteamPackInAirCooling()},
			{"upgrade", &P::SteamPackFeatherFall()},
			{"upgrade", &P::LampIncreasedArea()},
			{"upgrade", &P::LampInfiniteLight()},
			{"upgrade", &P::LampTint()},
			{"upgrade", &P::LampDamagingLight()},
			{"upgrade", &P::LampLightningReflexes()},
			{"upgrade", &P::WaterTankPump()},
			{"upgrade", &P::WaterTankCondenser()},
			{"upgrade", &P::WaterTankHealthRegen()},
			{"upgrade", &P::BackpackLowerPenalty1()},
			{"upgrade", &P::BackpackLowerPenalty2()},
			{"upgrade", &P::BackpackExtraValue()},
			{"upgrade", &P::BackpackTownPortal()},
			{"upgrade", &P::ArmorThorns()},
			{"upgrade", &P::ArmorGuts()},
			{"upgrade", &P::ArmorResistLiquids()},
			{"upgrade", &P::ArmorDeflect()},
			{"upgrade", &P::FateResourceExploder()},
			{"upgrade", &P::Backpack()},
			{"upgrade", &P::BackpackMagneticPull()},
			{"upgrade", &P::BackpackExtraOre()},
			{"upgrade", &P::BackpackExtraGem()},
			{"upgrade", &P::BackpackPickupMoney()},
			{"upgrade", &world.pickaxeBonusXp},
			{"upgrade", &world.pickaxeBounty},
			{"upgrade", &world.fateXpx2},
			{"upgrade", &world.fateExplosions},
			{"upgrade", &world.lightOrbsToWater},
			{"upgrade", &world.fateBloodquest},
			{"upgrade", &world.lampLightPickup},
			{"upgrade", &world.pickaxeHealthPickup},
			{"upgrade", &world.watertankWaterPickup},
			{"upgrade", &world.armorRainbowOrbs},
			{"upgrade", &world.pressureBombWaterPickup},
			{"upgrade", &world.doubleResources},
			{"conversation", &world.workbenchCogIntro},
			{"quest", &world.questClearCaveIn},
			{"damage type", &world.pressureBomb},
			{"damage type", &P::LavaDamage()},
			{"damage type", &P::CrushDamage()},
			{"damage type", &P::FallDamage()},
			{"time effect", &P::DeathTimeEffect()},
			{"zevivav message", &P::ZevivavDeath()},
			// The banners the player's simulation shows, then the keys of their
			// headers and texts: a banner's record and its lines are two names.
			{"banner", &P::BannerArtifact()},
			{"banner", &P::BannerDead()},
			{"banner", &P::BannerBlueprint()},
			{"banner", &P::BannerZevivavMessage()},
			{"banner", &P::BannerBonusUp()},
			{"banner", &P::BannerLevelUp()},
			{"text", &P::BannerArtifactText()},
			{"text", &P::BannerDiedHeader()},
			{"text", &P::BannerBlueprintHeader()},
			{"text", &P::BannerBlueprintText()},
			{"text", &P::BannerZevivavMessage()},
			{"text", &P::BannerBonusUp()},
			{"text", &P::BannerBonusUpText()},
			{"text", &P::BannerLevelUp()},
			{"text", &P::BannerLevelUpText()},
			{"text", &P::NeedWaterText()},
			{"text", &P::UpgradeArmorGuts()},
			{"particle effect", &P::ParticleSlayer()},
			{"particle effect", &P::ParticleSlayerPulse()},
			{"particle effect", &P::ParticleLauncherWindup()},
			{"particle effect", &P::ParticleJackhammerWindup()},
			{"ability icon", &P::AbilityArmorDeflect()},
			{"ability icon", &P::AbilityArmorGuts()},
			{"ability icon", &P::AbilityTownPortal()},
			{"ability icon", &P::AbilityResistLiquid()},
			{"text", &P::PopupDiedLostAll()},
			{"text", &P::PopupDiedLostSome()},
			{"text", &P::PopupDiedLostNone()},
			{"sound cue", &P::DiscardGemSound()},
			{"sound cue", &P::DiscardResourceSound()},
			{"sound cue", &M::HookReelSound()},
		};
		for (const auto& [kind, name] : names)
			uses.push_back({"code", kind, name->c_str()});

		// What the game's code reports to the achievements by name.
		for (const char* achievement : {"ach_all_workbench_upgrades", "ach_defeat_priest", "ach_defeat_totem",
				 "ach_explorer", "ach_fallblock_multikill", "ach_finish_game", "ach_gold_stars", "ach_lazy_person",
				 "ach_max_level", "ach_networth", "ach_speedrunner", "ach_survivor", "ach_zevivav_stealth"})
			uses.push_back({"code", "achievement", achievement});
		for (const char* counter : {"cntr_artifacts", "cntr_caves_completed", "cntr_hook_flyer", "cntr_hook_pickups",
				 "cntr_resources_sold", "cntr_silver_ore"})
			uses.push_back({"code", "counter", counter});
		// The lines the player's gains float up with, "%1%" the amount.
		for (const char* line : {"gain_gold", "gain_xp"})
			uses.push_back({"code", "text", line});
		// The save notices' lines and the texts the map, talk box, inventory
		// and collectibles screens show by name.
		// The death's popup, the messages' frame, the cog and deflect world
		// texts and the lamp's warning.
		for (const char* line : {"popup_died", "popup_died_end_text", "popup_died_checkpoint_title",
				 "popup_died_checkpoint_text", "message_pre", "message_post", "upgrade_cog", "upgrade_armor_deflect",
				 "need_light"})
			uses.push_back({"code", "text", line});
		// The banners other simulations and screens show, by definition and
		// header key.
		for (const char* banner : {"banner_gain_ability", "banner_secret", "banner_area"})
			uses.push_back({"code", "banner", banner});
		for (const char* line : {"banner_gain_ability", "banner_secret_header", "banner_blueprint_header"})
			uses.push_back({"code", "text", line});
		for (const char* line : {"notification_saving", "notification_saving_failed", "notification_saving_settings",
				 "notification_saving_settings_failed", "menu_teleport_prompt", "menu_quick_return_teleport",
				 "menu_quick_hub_teleport", "talk_continue_prompt", "menu_map_no_secrets", "popup_find_map_title",
				 "menu_inventory_totalvalue", "menu_collectibles_empty_header", "menu_quest_sequence_done_prompt"})
			uses.push_back({"code", "text", line});
		// What the code spawns as floating text or as a pickup must be one.
		for (const mapped_const_string_ref* text : {&P::WorldText(), &P::WorldTextPickupMoney()})
			uses.push_back({"code", "text entity", text->c_str()});
		for (const mapped_const_string_ref* orb :
			{&world.orbHealthDrop, &world.orbLightDrop, &world.orbWaterDrop, &world.orbDieselDrop, &world.orbAllDrop})
			uses.push_back({"code", "pickup entity", orb->c_str()});
		// The flash a bought upgrade plays.
		uses.push_back({"code", "screen flash", "upgrade_glow"});
		// A beaten Sentinel's shield goes out with this flash.
		// The Sentinel's hover and window steer its animation by these.
		const BossParts::Names& boss = BossParts::GetNames();
		CollectBossNames<BossSentinelComponent>(
			"sentinel_boss_destroy", {&boss.moveLeft, &boss.moveRight, &boss.vulnerable}, {}, uses);
		// The Priest's fight switches its two ranged weapons by phase.
		CollectBossNames<BossPriestComponent>(nullptr, {}, {&boss.ranged, &boss.rangedQuick}, uses);
		// The Colossus's fight sets her in-air, disabled and moving inputs
		// and switches her contact weapon by phase; her definition names the
		// rest.
		CollectBossNames<BossColossusComponent>(
			nullptr, {&boss.inAir, &boss.isDisabled, &boss.isMoving}, {&boss.touch}, uses);
		CollectColossusDefinitions(uses);
		// Every possessable object is given a ghost of this type when it comes,
		// so a bundle with one needs the type, and it must be a ghost.
		for (const auto& record : DefinitionTable<EntityDefinition>::Instance().GetRecords())
		{
			const auto& definition = static_cast<const EntityDefinition&>(*record);
			if (!definition.abstract && definition.components.Test(PossessComponent::ComponentTypeIndex))
			{
				uses.push_back({"code", "ghost entity", GhostSimulator::GhostType().c_str()});
				break;
			}
		}

		// What the code looks up on the player's character and sets on its
		// machines: the tools' glow locators, the movement's and the death's
		// inputs, the jump's and a hit's triggers. The footfall events follow
		// from its data (CollectCharacterNames).
		const std::string player = "player/";
		for (const mapped_const_string_ref* locator : {&P::ParticleSlayer(), &P::ParticleSlayerPulse(),
				 &P::ParticleLauncherWindup(), &P::ParticleJackhammerWindup()})
			uses.push_back({"code", "character locator", player + locator->c_str()});
		for (const mapped_const_string_ref* input : {&M::Walking(), &M::Running(), &M::OnGround(), &M::OnLadder(), &P::DeadInput()})
			uses.push_back({"code", "animation input", player + input->c_str()});
		uses.push_back({"code", "animation trigger", player + M::Jump().c_str()});
		// The health simulation's own name for a hit, on whatever it hurts.
		for (const char* hurt : {"player/damage", "crawler/damage"})
			uses.push_back({"code", "animation trigger", hurt});

		// The sell screen's sheet, what it plays (each cue with its rumble) and
		// the lines it shows.
		using Sell = SellResourcesUI;
		uses.push_back({"code", "sprite set", Sell::SheetName});
		for (const char* cue : {Sell::PopUpCue, Sell::SellCue, Sell::SellGemCue})
		{
			uses.push_back({"code", "sound cue", cue});
			uses.push_back({"code", "rumble", cue});
		}
		for (const char* line : {Sell::StackTextKey, Sell::MoneyTextKey})
			uses.push_back({"code", "text", line});

		uses.push_back({"code", "font", LoadingMenu::FontName});
		// The fonts of the front end's notices (the world's texts and the
		// subtitles share their body's, the save notice their header's) and of
		// the options' version line.
		for (const char* font : {GamepadInfo::FontName, EpilepsyInfo::HeaderFontName, "body_xsmall"})
			uses.push_back({"code", "font", font});
		// The sprite sets the front end's screens are laid out from.
		for (const char* layout : {LoadingMenu::LayoutName, Logos::LayoutName, MainMenu::LayoutName,
				 PopupMenuMessage::LayoutName, PopupMenuMessageSub::LayoutName, OptionsMenu::LayoutName})
			uses.push_back({"code", "sprite set", layout});

		// The cues the game menus, the map's tubes and the player's tools play
		// by a name of their own.
		for (const char* cue : {"menu_open", "menu_close", "menu_next", "player_enter_tube", "player_hook_reset"})
			uses.push_back({"code", "sound cue", cue});
		for (const mapped_const_string_ref* cue : {&PlayerNames::WeaponUseFailed(), &PlayerNames::UpgradeArmorGuts()})
			uses.push_back({"code", "sound cue", cue->c_str()});
		// The picture the world map draws of each level on it, and the
		// credits each language scrolls.
		for (const auto& record : DefinitionTable<WorldMapDefinition>::Instance().GetRecords())
			if (!record->abstract)
				for (const auto& [level, area] : static_cast<const WorldMapDefinition&>(*record).levelAreas)
				{
					(void)area;
					uses.push_back({"code", "texture", std::string("Worldmap/") + level.c_str()});
				}
		for (const auto& record : DefinitionTable<LanguageDefinition>::Instance().GetRecords())
			uses.push_back({"code", "file", "Language/credits." + static_cast<const LanguageDefinition&>(*record).File});
	}
}
