#include "CodeNames.h"

#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/World/LevelWorldNames.h"
#include "Menus/LoadingMenu.h"
#include "Menus/Logos.h"
#include "Menus/MainMenu.h"
#include "Menus/OptionsMenu.h"
#include "Menus/PopupMenuMessage.h"

namespace vek
{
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
			{"banner", &P::BannerArtifact()},
			{"banner", &P::BannerArtifactText()},
			{"banner", &P::BannerDead()},
			{"banner", &P::BannerDiedHeader()},
			{"banner", &P::BannerBlueprint()},
			{"banner", &P::BannerBlueprintHeader()},
			{"banner", &P::BannerBlueprintText()},
			{"banner", &P::BannerZevivavMessage()},
			{"banner", &P::BannerBonusUp()},
			{"banner", &P::BannerBonusUpText()},
			{"banner", &P::BannerLevelUp()},
			{"banner", &P::BannerLevelUpText()},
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

		uses.push_back({"code", "font", LoadingMenu::FontName});
		// The sprite sets the front end's screens are laid out from.
		for (const char* layout : {LoadingMenu::LayoutName, Logos::LayoutName, MainMenu::LayoutName,
				 PopupMenuMessage::LayoutName, PopupMenuMessageSub::LayoutName, OptionsMenu::LayoutName})
			uses.push_back({"code", "sprite set", layout});
	}
}
