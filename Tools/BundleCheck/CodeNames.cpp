#include "CodeNames.h"

#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/World/LevelWorldNames.h"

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
			{"upgrade", &world.pickaxe},
			{"upgrade", &world.fateXpx2},
			{"upgrade", &P::Armor()},
			{"upgrade", &P::Lamp()},
			{"upgrade", &P::Backpack()},
			{"upgrade", &P::PickaxeTileDamage1()},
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
	}
}
