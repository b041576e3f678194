#pragma once

#include "Common/Engine/Popup.h"
#include "Common/Engine/UpdateContext.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/EditorPickupDefinition.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Sequences/SequenceDeath.h"
#include "Game/Simulators/Pickup/PickupSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "PlayerSimulatorFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	// The real player simulator with the money, cog and blueprint calls
	// recorded instead of made.
	class RewardRecordingPlayer : public PlayerSimulator
	{
	public:
		using PlayerSimulator::PlayerSimulator;
		void AddMoney(int32_t amount, int32_t displayKind) override { money.push_back({amount, displayKind}); }
		void AddCogs(int32_t amount, bool quiet) override { cogs.push_back({amount, quiet}); }
		void GiveBlueprint(mapped_const_string_ref upgrade, bool showBanner) override
		{
			blueprints.push_back({upgrade.ToStdString(), showBanner});
		}

		std::vector<std::pair<int32_t, int32_t>> money;
		std::vector<std::pair<int32_t, bool>> cogs;
		std::vector<std::pair<std::string, bool>> blueprints;
	};

	class RecordingEarthquakeSimulator : public EarthquakeSimulator
	{
	public:
		using EarthquakeSimulator::EarthquakeSimulator;
		void TriggerEarthquake(mapped_const_string_ref earthquake, float, std::optional<fpVector2>) override
		{
			quakes.push_back(earthquake.ToStdString());
		}

		std::vector<std::string> quakes;
	};

	class RecordingScreenFades : public ScreenFadeHandler
	{
	public:
		int32_t AddRequest(const ScreenFade& fade, bool, float, bool) override
		{
			fades.push_back({fade.duration, ""});
			return 0;
		}
		int32_t AddTexturedRequest(const ScreenFade& fade, mapped_const_string_ref texture, bool, float) override
		{
			fades.push_back({fade.duration, texture.ToStdString()});
			return 1;
		}

		// Duration and texture of each fade, in order.
		std::vector<std::pair<float, std::string>> fades;
	};

	// The player test level with the rewards recorded, a banner handler, a
	// screen-fade handler, an earthquake recorder and the pickup definitions
	// (read once per process):
	// - resources pk_v1 .. pk_v7 and pk_v12 of that "MoneyValue", pk_ore
	//   (value 3, stacks of 5);
	// - upgrades "backpack" (1 and 3 slots), "backpack.magnetic_pull",
	//   "backpack.pickup_money" and "backpack.lower_death_penalty_01" (0.1),
	//   next to the player fixture's (among them "armor.guts");
	// - collectibles pk_art1 (icon "icon_art1") and pk_art2 (no icon), the
	//   editor pickups ep_art1, ep_art2 and ep_blue (the blueprint pk_print);
	// - the banner "banner_artifact" with a life of 4.
	class PlayerRewardsTest : public PlayerSimulatorTest
	{
	protected:
		PlayerRewardsTest()
		{
			LoadRewardDefinitions();
			level.fakes.overrides.player = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<PlayerSimulator> {
				auto player = std::make_unique<RewardRecordingPlayer>(c, w);
				rewards_ = player.get();
				return player;
			};
			level.fakes.overrides.earthquake = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<EarthquakeSimulator> {
				auto quakes = std::make_unique<RecordingEarthquakeSimulator>(c, w);
				quakes_ = quakes.get();
				return quakes;
			};
			level.collection.reset();
			level.collection = std::make_unique<SimulatorCollection>(*level.world);
			level.Level().physicsSystem->SetContactCallback([this](Contact& contact) { OnContact(contact); });
			level.world->hud.bannerHandler = banners_;
			level.world->hud.screenFadeHandler = fades_;
			PickupSimulator::giveCollectible = false;
		}
		~PlayerRewardsTest() override { PickupSimulator::giveCollectible = false; }

		static void LoadRewardDefinitions()
		{
			static const bool loaded = [] {
				std::string resources = "<ResourceDefinitions>";
				for (int value : {1, 2, 3, 4, 5, 6, 7, 12})
					resources += "<Resource Name=\"pk_v" + std::to_string(value) +
						"\"><MaxCountPerStack>9</MaxCountPerStack><MoneyValue>" + std::to_string(value) +
						"</MoneyValue></Resource>";
				resources += "<Resource Name=\"pk_ore\"><MaxCountPerStack>5</MaxCountPerStack><MoneyValue>3</MoneyValue>"
							 "</Resource></ResourceDefinitions>";
				EXPECT_EQ(LoadTableFromText(DefinitionTable<ResourceDefinition>::Instance(), resources),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
					<Upgrade Name="backpack"><Tier><Value>1</Value></Tier><Tier><Value>3</Value></Tier></Upgrade>
					<Upgrade Name="backpack.magnetic_pull"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="backpack.pickup_money"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="backpack.lower_death_penalty_01"><Tier><Value>0.1</Value></Tier></Upgrade>
					</UpgradeDefinitions>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<CollectibleDefinition>::Instance(), R"(<CollectibleDefinitions>
					<Collectible Name="pk_art1"><NameStringId>art1_name</NameStringId><Icon>icon_art1</Icon></Collectible>
					<Collectible Name="pk_art2"><NameStringId>art2_name</NameStringId>
						<CountsAsSecret>false</CountsAsSecret></Collectible>
					</CollectibleDefinitions>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<EditorPickupDefinition>::Instance(), R"(<EditorPickups>
					<EditorPickup Name="ep_art1"><Value>pk_art1</Value></EditorPickup>
					<EditorPickup Name="ep_art2"><Value>pk_art2</Value></EditorPickup>
					<EditorPickup Name="ep_blue"><Value>pk_print</Value></EditorPickup>
					</EditorPickups>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<BannerDefinition>::Instance(), R"(<Banners>
					<Banner Name="banner_artifact"><Life>4</Life></Banner>
					</Banners>)"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		PickupSimulator& Pickups() { return level.collection->GetPickupSimulator(); }
		RewardRecordingPlayer& Rewards() { return *rewards_; }

		// A pickup type of the name: a 20 × 20 body centred on the position
		// that nothing pulls down, and the pickup record as the test fills it.
		const EntityDefinition& PickupType(const std::string& name, const std::shared_ptr<PickupComponentDefinition>& record)
		{
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, {-10.0f, -10.0f, 20.0f, 20.0f});
			body->gravityMultiplier = 0.0f;
			return level.Define(name, {{PhysicsComponent::ComponentTypeIndex, body},
										  {PickupComponent::ComponentTypeIndex, record}});
		}
		static std::shared_ptr<PickupComponentDefinition> Resource(const char* resource)
		{
			auto record = std::make_shared<PickupComponentDefinition>();
			record->resource = InternString(resource);
			return record;
		}
		PickupComponent& SpawnPickup(const EntityDefinition& type, const fpVector2& position,
			const char* editorPickup = nullptr)
		{
			Entity& entity = level.Spawn(type, position);
			PickupComponent& pickup = *entity.GetComponentIfPresent<PickupComponent>();
			if (editorPickup)
				pickup.editorPickup = InternString(editorPickup);
			return pickup;
		}
		bool Gone(const PickupComponent& pickup) { return level.Entities().IsQueuedForRemoval(pickup.GetEntityId()); }

		// The level's "Death" sequence, finished or not; null for none.
		SequenceDeath* Death()
		{
			for (const auto& sequence : level.Level().activeSequences)
				if (sequence->typeName == "Death")
					return static_cast<SequenceDeath*>(sequence.get());
			return nullptr;
		}
		// The popups a death left open are closed unseen and dropped, so that
		// none outlives its test.
		static void DropPopups()
		{
			for (const auto& popup : GetPopups())
				popup->closed = true;
			GetPopups().clear();
		}

		void UpdatePickups(float dt)
		{
			level.FillUpdateList();
			pickupTime_ += dt;
			Pickups().Update(UpdateContext{dt, pickupTime_});
		}

		std::shared_ptr<RecordingBannerHandler> banners_ = std::make_shared<RecordingBannerHandler>();
		std::shared_ptr<RecordingScreenFades> fades_ = std::make_shared<RecordingScreenFades>();
		RewardRecordingPlayer* rewards_ = nullptr;
		RecordingEarthquakeSimulator* quakes_ = nullptr;
		double pickupTime_ = 0.0;
	};
}
