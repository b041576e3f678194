// The pickup simulator's construction, its reaction to the upgrades, the
// pickup components' arrival and removal, and the pickup itself with the
// collection of collectibles. The motion of the pickups is in
// PickupSimulatorMotion.cpp.

#include "Game/Simulators/Pickup/PickupSimulator.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/EditorPickupDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Pickup/PickupTools.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"
#include "Game/World/Level/EntityPlacement.h"

#include <algorithm>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		// The money "backpack.pickup_money" gives for a resource of each
		// "MoneyValue" from 1 to 7; other values give none.
		int32_t PickupMoney(int32_t moneyValue)
		{
			// Worthless resources bring the most: a value of 1 gives 10, a value of 3 gives 6 and
			// a value of 7 gives 1.
			static constexpr int32_t money[] = {10, 8, 6, 4, 3, 2, 1};
			return moneyValue >= 1 && moneyValue <= 7 ? money[moneyValue - 1] : 0;
		}

		// The collectible an editor pickup names; null for none.
		const CollectibleDefinition* FindCollectible(const mapped_const_string_ref& editorPickup)
		{
			// Looks up in two steps, from the editor pickup to its value and from there to the
			// collectible. Null also comes back when the value names something else, which
			// HandlePickup takes for a blueprint.
			if (editorPickup.empty())
				return nullptr;
			const EditorPickupDefinition* pickup = DefinitionTable<EditorPickupDefinition>::Instance().Find(editorPickup);
			return pickup ? DefinitionTable<CollectibleDefinition>::Instance().Find(pickup->value) : nullptr;
		}
	}

	PickupSimulator::PickupSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// The handlers capture this object, so their connections are kept in connections_ and must
		// not outlive it.
		connections_.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { OnUpgradesChanged(); }));
		ComponentTypeSlot& slot = world.levelState.entitySystem.GetSlot<PickupComponent>();
		connections_.push_back(slot.added.Connect([this](IEntityComponent& component) { OnPickupAdded(component); }));
		connections_.push_back(
			slot.removed.Connect([this](IEntityComponent& component) { OnPickupRemoved(component); }));
		// The event tells only of later changes; this call applies the upgrades already owned.
		OnUpgradesChanged();
	}

	PickupSimulator::~PickupSimulator()
	{
		connections_.clear();
	}

	bool PickupSimulator::IsOrb(const PickupComponent& pickup)
	{
		return pickup.HasRefill();
	}

	// Derives the backpack's size, the magnetic pull and the stack bonuses anew from the owned
	// upgrades. Values are set and not added up, so it can run any number of times.
	void PickupSimulator::OnUpgradesChanged()
	{
		if (!world.persistent)
			return;
		Persistent& state = *world.persistent;
		const PlayerUpgrades& upgrades = state.upgrades;
		ResourceInventory& inventory = state.resourceInventory;
		const float slots = upgrades.GetTierValues(Backpack()).value;
		// A value of zero or less gives no slots, since a negative float must not be converted to
		// an unsigned size. A smaller value than before cuts slots off the end.
		inventory.slots.resize(slots > 0.0f ? std::size_t(slots) : 0);
		magneticPull = upgrades.HasUpgrade(BackpackMagneticPull());
		for (const mapped_const_string_ref& bonus : {BackpackExtraOre(), BackpackExtraGem()})
		{
			// An upgrade that is no longer owned loses its entry; otherwise its bonus would live
			// on after a change of the saved state.
			if (upgrades.HasUpgrade(bonus))
				inventory.stackBonuses[bonus] = MathTools::TruncateToInt(upgrades.GetTierValues(bonus).value);
			else if (auto found = inventory.stackBonuses.find(bonus); found != inventory.stackBonuses.end())
				inventory.stackBonuses.erase(found);
		}
		// Has to come last, because the limits depend on the bonuses set above.
		inventory.TrimToStackLimits();
	}

	void PickupSimulator::OnPickupAdded(IEntityComponent& component)
	{
		PickupComponent& pickup = static_cast<PickupComponent&>(component);
		LevelState& level = world.levelState;
		const EntityId id = pickup.GetEntityId();
		// Orbs fly to the player also while off screen.
		if (IsOrb(pickup) &&
			std::find(level.alwaysUpdateIds.begin(), level.alwaysUpdateIds.end(), id) == level.alwaysUpdateIds.end())
			level.alwaysUpdateIds.push_back(id);

		const CollectibleDefinition* collectible = FindCollectible(pickup.editorPickup);
		if (collectible == nullptr || pickup.owner == nullptr)
			return;
		const std::string name = collectible->name.ToStdString();
		// Only a warning: the pickup is still dressed up below and can be collected again.
		if (world.persistent && world.persistent->collectibles.Find(name.c_str()))
			VEK_LOG_WARNING("Collectible '" << name << "' in level, but is already picked up. Duplicate from other level?");
		Entity& entity = *pickup.owner;
		// A rigid character takes precedence over an icon. A collectible with neither leaves the
		// entity's look as it is.
		if (!collectible->rigidCharacter.empty())
		{
			if (RigidCharacterComponent* rigid = entity.GetComponentIfPresent<RigidCharacterComponent>())
			{
				if (rigid->definition)
					collection.GetRigidCharacterSimulator().SetupCharacter(
						*rigid, *rigid->definition, collectible->rigidCharacter);
			}
			else
				VEK_LOG_WARNING("Collectible pickup " << name << " is missing rigid character.");
		}
		else if (!collectible->icon.empty())
		{
			if (TextureComponent* texture = entity.GetComponentIfPresent<TextureComponent>())
				texture->textureName = collectible->icon;
			else
				VEK_LOG_WARNING("Collectible pickup " << name << " is missing texture component.");
		}
	}

	void PickupSimulator::OnPickupRemoved(IEntityComponent& component)
	{
		PickupComponent& pickup = static_cast<PickupComponent&>(component);
		// Cause 2 is what HandlePickup sets for everything but resources. Those leave with cause 1
		// and show no pickup effect here.
		if (pickup.owner == nullptr || pickup.definition == nullptr || pickup.owner->removalCause != 2 ||
			pickup.definition->pickupEffect.empty())
			return;
		collection.GetBirthSimulator().SpawnEntity(pickup.definition->pickupEffect, BoundsCentreOf(*pickup.owner), {1.0f, 0.0f});
	}

	// Gives the player what the pickup holds and removes it. A resource goes into the backpack and
	// ends the call, so refills, cogs and an editor pickup in the same definition are not looked
	// at. Everything else can be combined in one pickup.
	void PickupSimulator::HandlePickup(PickupComponent& pickup)
	{
		if (pickup.owner == nullptr || pickup.definition == nullptr || !world.persistent)
			return;
		Entity& entity = *pickup.owner;
		EntitySystem& entities = world.levelState.entitySystem;
		// Removal is queued, so the entity can still be met after it was taken; without this test
		// it would pay out twice.
		if (entities.IsQueuedForRemoval(entity.id))
			return;
		const PickupComponentDefinition& d = *pickup.definition;
		Persistent& state = *world.persistent;
		PlayerSimulator& player = collection.GetPlayerSimulator();
		BirthSimulator& birth = collection.GetBirthSimulator();
		const LevelDefinition* level = world.levelState.currentLevel;
		// Secrets are counted per level name, and the first one in a level creates its entry.
		auto countSecret = [&] { state.secretsFound[level ? level->name : mapped_const_string_ref()] += 1; };

		if (!d.resource.empty())
		{
			// With no room the pickup stays in the level and can be tried again. The indicator
			// blinks, and the buddy comments unless a boss bar is showing.
			if (!state.resourceInventory.Add(d.resource, 1))
			{
				world.hud.GetStatusUI().GetInventoryIndicator().blinkTime = 1.0f;
				const Constants* constants = Constants::Current;
				if (constants && !collection.GetBossSimulator().bossBarVisible)
					collection.GetConversationSimulator().OfferBuddyConversation(
						constants->inventoryFullBuddyConversation, 0, false);
				return;
			}
			const ResourceDefinition& resource = DefinitionTable<ResourceDefinition>::Instance().Get(d.resource);
			world.levelState.QueueFlatSound(d.pickupCue);
			const Constants* constants = Constants::Current;
			if (constants && d.resource == constants->achievements.silverMedalOreResource)
				AchievementSystem::UpdateCounter("cntr_silver_ore", 1, false, true);
			// In a challenge cave the resource needed to finish it counts as a secret, but an
			// extra orb does not.
			if (level && level->isChallengeCave && d.requiredForLevelDone && !pickup.extraOrb)
				countSecret();
			const std::string icon = (d.resourceIcon.empty() ? d.resource : d.resourceIcon).ToStdString();
			const std::string text = Format::FromLine("pickup_resource") % icon %
				PickupTools::Localise(d.resource.c_str()) % resource.moneyValue;
			Entity* worldText = birth.SpawnText(resource.pickupWorldTextEntity, BoundsCentreOf(entity), text.c_str());
			if (state.upgrades.HasUpgrade(BackpackPickupMoney()))
			{
				if (const int32_t money = PickupMoney(resource.moneyValue); money > 0)
				{
					player.AddMoney(money, PlayerSimulator::MoneyShowCounter);
					// The money text hangs centred under the resource text, so it is shown only if
					// that text was created. A text at (100, 50) of 60 by 20 puts it at (130, 70).
					// The money itself is added either way.
					if (const TextComponent* shown = worldText ? worldText->GetComponentIfPresent<TextComponent>() : nullptr)
					{
						const fpRect r = shown->GetRect();
						const std::string gold = Format::FromLine("gain_gold") % money;
						birth.SpawnText(WorldTextPickupMoney(), {r.x + r.width / 2.0f, r.y + r.height}, gold.c_str());
					}
				}
			}
			// Keeps OnPickupRemoved from spawning the pickup effect.
			entity.removalCause = 1;
			entities.RemoveEntity(entity.id);
			GameEvents::InventoryChangedEvent.Fire();
			return;
		}

		const PlayerUpgrades& upgrades = state.upgrades;
		// A refill is a fixed amount plus a share of the value of the current upgrade tier. An
		// amount of 10 and a percentage of 0.25 with an armour value of 100 heal 35.
		const float heal = d.healAmount + d.healPercentage * upgrades.GetTierValues(PlayerNames::Armor()).value;
		const float light = d.lightRefillAmount + d.lightRefillPercentage * upgrades.GetTierValues(PlayerNames::Lamp()).value;
		const float water =
			d.waterRefillAmount + d.waterRefillPercentage * upgrades.GetTierValues(PlayerNames::WaterTank()).value;
		const float diesel = d.dieselRefillAmount + d.dieselRefillPercentage;
		// An orb still scattering is left in place untouched, so a later call can collect it once
		// the time has run out.
		if (IsOrb(pickup) && pickup.scatterTime > 0.0f)
			return;

		bool taken = false;
		bool counted = false;
		PlayerComponent* playerComponent = world.levelState.GetPlayerComponent();
		// Stays 0 without a player component or health, and a player at 0 is not healed: a pickup
		// cannot revive.
		const float health = playerComponent && playerComponent->health ? playerComponent->health->health : 0.0f;
		if (heal > 0.0f && health > 0.0f)
		{
			collection.GetHealthSimulator().Heal(world.levelState.playerId, heal, player.GetMaxHealth());
			taken = true;
		}
		if (light > 0.0f)
		{
			player.AddLight(light);
			LightIndicatorUI& indicator = world.hud.GetStatusUI().GetLightIndicator();
			// The lamp was refilled just before, so the fill is taken from the new level: 30 of
			// 120 gives 0.25. A capacity of 0 shows empty instead of dividing by zero.
			if (indicator.visible)
				indicator.fill = player.GetLampCapacity() > 0.0f ? state.lamp / player.GetLampCapacity() : 0.0f;
			taken = true;
		}
		if (water > 0.0f)
		{
			player.AddWater(water);
			taken = true;
		}
		if (diesel > 0.0f)
		{
			player.AddDiesel(diesel);
			taken = true;
		}
		if (d.upgradeCogs > 0)
		{
			countSecret();
			player.AddCogs(d.upgradeCogs, false);
			birth.SpawnText(PlayerNames::WorldText(), BoundsCentreOf(entity), PickupTools::Localise("upgrade_cog").c_str());
			counted = true;
			taken = true;
		}
		bool editorPickupApplied = false;
		if (!pickup.editorPickup.empty())
		{
			// An editor pickup without a definition gives nothing and leaves both flags as they
			// were.
			if (const EditorPickupDefinition* editor =
					DefinitionTable<EditorPickupDefinition>::Instance().Find(pickup.editorPickup))
			{
				counted = true;
				editorPickupApplied = true;
				if (const CollectibleDefinition* collectible =
						DefinitionTable<CollectibleDefinition>::Instance().Find(editor->value))
				{
					CollectCollectible(*collectible, BoundsCentreOf(entity));
					if (collectible->countsAsSecret)
						countSecret();
				}
				else
					player.GiveBlueprint(editor->value, true);
			}
		}
		// The player's effect needs something to have been received. It is spawned at his centre
		// and then tied to his entity so that it moves with him.
		if ((editorPickupApplied || taken) && !d.pickupEffectPlayer.empty() && playerComponent && playerComponent->owner)
		{
			Entity& playerEntity = *playerComponent->owner;
			if (Entity* effect = birth.SpawnEntity(d.pickupEffectPlayer, BoundsCentreOf(playerEntity), {1.0f, 0.0f}))
				if (EffectComponent* effects = effect->GetComponentIfPresent<EffectComponent>())
					collection.GetEffectSimulator().FollowLocator(*effects, playerEntity.id, mapped_const_string_ref());
		}
		// Reached whether or not anything was taken, so the pickup is used up in either case.
		world.levelState.QueueFlatSound(d.pickupCue);
		// Tells OnPickupRemoved to spawn the pickup effect, so it must be set before the removal.
		entity.removalCause = 2;
		entities.RemoveEntity(entity.id);
		// Cogs and editor pickups count as important here, plain refills do not.
		if (counted && level && level->isSafeZone)
			GameEvents::ImportantActionEvent.Fire();
	}

	void PickupSimulator::CollectCollectible(const CollectibleDefinition& collectible, const fpVector2& position)
	{
		if (!world.persistent)
			return;
		CollectiblesInventory& collectibles = world.persistent->collectibles;
		// A collectible found a second time adds no entry, though its text and banner are shown
		// again.
		collectibles.AddIfMissing(collectible.name);
		collection.GetBirthSimulator().SpawnText(
			PlayerNames::WorldText(), position, PickupTools::Localise(collectible.nameStringId.c_str()).c_str());
		if (collectible.icon.empty())
			VEK_LOG_WARNING("Missing artifact icon for banner in artifact definition '" << collectible.name.c_str() << "'");
		if (world.hud.bannerHandler)
			world.hud.bannerHandler->ShowBanner(PlayerNames::BannerArtifact(), collectible.nameStringId, std::string(),
				PlayerNames::BannerArtifactText(), std::string(), collectible.icon);
		world.menus.hintState = 3;
		// The hint time is taken from the artifact banner's own definition, so it follows when the
		// banner's life is changed there.
		world.menus.hintTime = DefinitionTable<BannerDefinition>::Instance().Get(PlayerNames::BannerArtifact()).life;
		AchievementSystem::UpdateCounter("cntr_artifacts", int32_t(collectibles.entries.size()), false, true);
	}
}
