/*
 * Gives story tests a game world with small definition tables, recorders in place of the text and
 * tutorial simulators, and helpers that spawn entities and run conversations. Building the fixture
 * loads the tables, sets the factories of the recorders and then builds the world, which calls
 * them and so fills text_ and tutorial_. A test can then load its conversations, spawn speakers
 * and a player, and step the conversation simulator with Tick. The tables last for the whole
 * process and are shared between tests, while the world and its entities belong to one fixture.
 */
#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/LineLookup.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/CollectibleValueTableDefinition.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Game/Definitions/ConversationDefinition.h"
#include "Game/Definitions/PriceListDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/CollectorComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Presentation/TextSimulator.h"
#include "Game/Simulators/Story/TutorialSimulator.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestGameWorld.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	// The world texts as the collectors set them: the last text per component.
	class RecordingTextSimulator : public TextSimulator
	{
	public:
		using TextSimulator::TextSimulator;
		// Does not call the base. The component's address is the key, so a second text for the
		// same component replaces the first, and a test sees what it ended up with, not how often
		// it was set.
		void SetText(TextComponent& component, mapped_const_string_ref text) override
		{
			texts[&component] = text.ToStdString();
		}
		std::map<const TextComponent*, std::string> texts;
	};

	// The tutorial prompts as the buddy's offers show them: each indicator
	// name with its priority.
	class RecordingTutorialSimulator : public TutorialSimulator
	{
	public:
		using TutorialSimulator::TutorialSimulator;
		// Adds an entry on each call, repeats included, so a test can check the order and the
		// number of prompts. The entity is not recorded.
		void ShowIndicator(Entity&, mapped_const_string_ref indicator, std::int32_t priority) override
		{
			shown.push_back({indicator.ToStdString(), priority});
		}
		std::vector<std::pair<std::string, std::int32_t>> shown;
	};

	// Localised lines from a table of the test's own; a key it lacks is missing.
	class TableLines : public ILineLookup
	{
	public:
		// Makes itself the line lookup for as long as it lives. The destructor sets null and does
		// not bring back an earlier lookup, so the lifetimes of two such tables must not overlap.
		TableLines() { SetLineLookup(this); }
		~TableLines() override { SetLineLookup(nullptr); }
		// The result points into the map: it stays valid when other lines are added, but not once
		// its own entry is erased. Null means the key is absent, which is different from a line
		// that is there but empty.
		const std::string* FindLine(const char* key) const override
		{
			const auto found = lines.find(key);
			return found == lines.end() ? nullptr : &found->second;
		}
		std::map<std::string, std::string> lines;
	};

	// A game world and collection with the recording stand-ins (a recording
	// text simulation among them) over the story tables below, with named
	// entities, a player and a real conversation simulator made on first use.
	class StoryTestWorld : public GameComponentTypesFixture
	{
	protected:
		StoryTestWorld()
		{
			LoadTables();
			// The raw pointer is taken before the move empties the unique_ptr. Ownership goes to
			// the caller of the factory; the fixture only looks at the recorder.
			game_.fakes.overrides.text = [this](SimulatorCollection& collection, GameWorld& world) {
				auto text = std::make_unique<RecordingTextSimulator>(collection, world);
				text_ = text.get();
				return std::unique_ptr<TextSimulator>(std::move(text));
			};
			game_.fakes.overrides.tutorial = [this](SimulatorCollection& collection, GameWorld& world) {
				auto tutorial = std::make_unique<RecordingTutorialSimulator>(collection, world);
				tutorial_ = tutorial.get();
				return std::unique_ptr<TutorialSimulator>(std::move(tutorial));
			};
			// Has to come after both overrides are set, because the factories run during the
			// build.
			game_.BuildWorld();
			// Forgets the calls recorded while the world was built, so that a test sees only its
			// own.
			game_.calls.Clear();
			// The camera is where the framing wants it.
			game_.fakes.camera->timeAtTarget = 1.0f;
		}

		static void LoadTables()
		{
			// The static is initialised once per process, so later fixtures skip the loading;
			// reading the records again would report them as duplicates. A failed check in here is
			// reported in the test that happens to build the first fixture.
			static const bool loaded = [] {
				TestGameWorld::LoadTestLevels();
				// Tier 1 is worth 10 and tier 2 is worth 25, so the four pieces valued by
				// st_keeper add up to 10 + 10 + 25 + 25 = 70. That is past its reward thresholds
				// of 20 and 40 and short of 100. st_shard has a value for st_other alone.
				const std::string collectibles = R"(<CollectibleDefinitions>
					<CollectibleValueTable Name="default">
						<ValueTier Tier="1" Value="10"/><ValueTier Tier="2" Value="25"/>
					</CollectibleValueTable>
					<Collectible Name="st_cup"><CollectorValues><Value Collector="st_keeper" Tier="1"/></CollectorValues></Collectible>
					<Collectible Name="st_bowl"><CollectorValues><Value Collector="st_keeper" Tier="1"/></CollectorValues></Collectible>
					<Collectible Name="st_idol"><CollectorValues><Value Collector="st_keeper" Tier="2"/></CollectorValues></Collectible>
					<Collectible Name="st_coin"><CollectorValues><Value Collector="st_keeper" Tier="2"/></CollectorValues></Collectible>
					<Collectible Name="st_shard"><CollectorValues><Value Collector="st_other" Tier="1"/></CollectorValues></Collectible>
					</CollectibleDefinitions>)";
				// The same text is read into two tables, this one for the collectibles and the
				// next for the value tiers.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<CollectibleDefinition>::Instance(), collectibles),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<CollectibleValueTableDefinition>::Instance(), collectibles),
					std::vector<std::string>{});
				// The rewards of st_keeper are listed as 100, 20, 40 on purpose of no order, so
				// code that takes them as sorted would show; those of st_counter rise from 5 to
				// 10.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<CollectorDefinition>::Instance(), R"(<CollectorDefinitions>
					<Collector Name="st_keeper"><Rewards><Reward Threshold="100" Blueprint="st_c"/>
						<Reward Threshold="20" Blueprint="st_a"/><Reward Threshold="40" Blueprint="st_b"/></Rewards>
						<Pointer>st_pointer</Pointer></Collector>
					<Collector Name="st_counter"><Rewards><Reward Threshold="5" Blueprint="st_a"/>
						<Reward Threshold="7" Blueprint="st_b"/><Reward Threshold="10" Blueprint="st_c"/></Rewards></Collector>
					<Collector Name="collector_cartographer"><Rewards><Reward Threshold="3" Blueprint="st_a"/></Rewards></Collector>
					</CollectorDefinitions>)"),
					std::vector<std::string>{});
				// st_a, st_b and st_c are the blueprints that the collectors' rewards name.
				// st_lamp has two tiers with costs of 50 and 80, the same amounts as the st_oil
				// price list.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
					<Upgrade Name="st_a"><Tier/></Upgrade><Upgrade Name="st_b"><Tier/></Upgrade><Upgrade Name="st_c"><Tier/></Upgrade>
					<Upgrade Name="st_lamp"><Tier><MoneyCost>50</MoneyCost></Tier><Tier><MoneyCost>80</MoneyCost></Tier></Upgrade>
					<Upgrade Name="st_buddy"><Tier/></Upgrade>
					</UpgradeDefinitions>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<PriceListDefinition>::Instance(), R"(<PriceLists>
					<PriceList Name="st_oil"><Prices>50,80</Prices></PriceList>
					</PriceLists>)"),
					std::vector<std::string>{});
				// Both quests have an objective "a", with counts of 2 and 1, so an objective is
				// only identified together with its quest.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(), R"(<QuestDefinitions>
					<Quest Name="st_q1"><Objective Name="a" Count="2"/><Objective Name="b" Count="1"/></Quest>
					<Quest Name="st_q2"><Objective Name="a" Count="1"/></Quest>
					</QuestDefinitions>)"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		// Conversations for one test: the table is read again, so each test
		// names only the ones it plays.
		static void LoadConversations(const std::string& conversations)
		{
			// Tables keep what they read: a fixture read again in the same
			// process finds its own records there already.
			std::vector<std::string> problems = LoadTableFromText(
				DefinitionTable<ConversationDefinition>::Instance(), "<Conversations>" + conversations + "</Conversations>");
			// Only duplicates are let through; any other problem still fails the test. Since a
			// clash is not reported, different conversations need different names within one
			// process.
			std::erase_if(problems, [](const std::string& line) { return line.find("Duplicate") != std::string::npos; });
			EXPECT_EQ(problems, std::vector<std::string>{});
		}

		LevelState& Level() { return game_.world->levelState; }
		SimulatorCollection& Collection() { return *game_.collection; }
		GameWorld& World() { return *game_.world; }
		Persistent& State() { return *game_.persistent; }

		// An entity of that definition name with components of these types,
		// each with its record (or none), at the position.
		Entity& Spawn(const char* name, std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types,
			const fpVector2& position = {0.0f, 0.0f}, const fpRect& bounds = {0.0f, 0.0f, 0.0f, 0.0f})
		{
			// A deque does not move its elements when it grows at the end, so references to
			// earlier definitions stay valid through later spawns.
			EntityDefinition& definition = definitions_.emplace_back();
			definition.name = InternString(name);
			definition.components.Set(0);
			for (auto& [type, record] : types)
			{
				// A null record is passed on as well: the type is set and its record entry stays
				// empty.
				definition.components.Set(type);
				definition.records.push_back({type, std::move(record)});
			}
			BirthSimulator& birth = Collection().GetBirthSimulator();
			Entity& entity = *birth.CreateFromDefinition(definition, position, {1.0f, 0.0f}, 0, fpRect{});
			// Set between creation and FinishSpawn, so that the finishing step already sees the
			// final bounds.
			entity.bounds = bounds;
			birth.FinishSpawn(entity);
			return entity;
		}
		// A speaking character.
		Entity& Speaker(const char* name, const fpVector2& position = {0.0f, 0.0f},
			const fpRect& bounds = {0.0f, 0.0f, 0.0f, 0.0f})
		{
			return Spawn(name, {{SpeakerComponent::ComponentTypeIndex, nullptr}}, position, bounds);
		}
		// The player, standing on the ground at rest.
		Entity& Player()
		{
			Entity& player = Spawn("player_character", {{MovementComponent::ComponentTypeIndex, std::make_shared<MovementComponentDefinition>()},
													   {PhysicsComponent::ComponentTypeIndex, nullptr}});
			// A second call spawns another entity and makes that one the level's player.
			Level().playerId = player.id;
			player.GetComponentIfPresent<MovementComponent>()->onGround = true;
			return player;
		}
		// Needs an entity that has a physics component, such as the one from Player; one from
		// Speaker has none, and the null pointer would be dereferenced.
		PhysicsComponent& Body(const Entity& entity) { return *entity.GetComponentIfPresent<PhysicsComponent>(); }

		ConversationSimulator& Talk()
		{
			// Made at the first call and kept, so a test can set up the level before the simulator
			// exists, and later calls continue the same conversation state.
			if (!talk_)
				talk_ = std::make_unique<ConversationSimulator>(Collection(), World());
			return *talk_;
		}
		// One step, by default a sixtieth of a second. It goes through Talk and so creates the
		// simulator if it is not there yet.
		void Tick(float dt = 1.0f / 60.0f) { Talk().Update(UpdateContext{dt, 0.0}); }

		void Give(const char* collectible, const char* collector)
		{
			CollectibleEntry entry;
			entry.name = InternString(collectible);
			entry.giftedTo = InternString(collector);
			// A collector name marks the entry as gifted, as in Give("st_cup", "st_keeper"); an
			// empty name leaves the flags at 0. The name must not be null, since its first
			// character is read.
			entry.flags = collector[0] ? CollectibleEntry::Gifted : 0;
			State().collectibles.entries.push_back(entry);
		}

		static mapped_const_string_ref N(const char* text) { return InternString(text); }

		TestGameWorld game_;
		// Not owned: this and tutorial_ are null until the world build runs the factories.
		RecordingTextSimulator* text_ = nullptr;
		RecordingTutorialSimulator* tutorial_ = nullptr;
		std::deque<EntityDefinition> definitions_;
		// Declared after game_ and so destroyed before it, while the collection and world it was
		// built with still exist.
		std::unique_ptr<ConversationSimulator> talk_;
	};
}
