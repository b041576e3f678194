#include "Game/Entities/CutsceneFreezeComponent.h"
#include "Game/Entities/FilterComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "GameComponentTypesFixture.h"
#include "Support/ArchiveBytes.h"
#include "Support/DefinitionParsing.h"
#include "Support/EntitySpawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class FlagComponentsTest : public test::GameComponentTypesFixture
		{
		protected:
			const EntityDefinition& Read(const std::string& xml)
			{
				EntityDefinition& definition = *definitions_.emplace_back(std::make_unique<EntityDefinition>());
				definition.name = InternString("flagged");
				test::ParseInto(definition, xml.c_str());
				return definition;
			}

			std::vector<std::unique_ptr<EntityDefinition>> definitions_;
			EntitySystem system_;
			test::EntitySpawner spawner_{system_};
		};

		// The player's upgrades as the level birth asks about them: owned and
		// not suppressed. Counts the questions.
		struct FakeUpgrades
		{
			std::set<std::string> owned;
			std::set<std::string> suppressed;
			int asked = 0;

			FilterComponentDefinition::HasUpgradeFunction HasUpgrade()
			{
				return [this](const mapped_const_string_ref& upgrade) {
					++asked;
					const std::string name = upgrade.c_str();
					return owned.count(name) != 0 && suppressed.count(name) == 0;
				};
			}
		};

		TEST_F(FlagComponentsTest, CutsceneFreezeIsOnUnlessEnableSaysOtherwise)
		{
			const struct
			{
				const char* element;
				bool enable;
			} cases[] = {
				{"<CutsceneFreeze/>", true},
				{"<CutsceneFreeze Enable=''/>", false},
				{"<CutsceneFreeze Enable='0'/>", false},
				{"<CutsceneFreeze Enable='true'/>", true},
			};
			for (const auto& c : cases)
			{
				Entity& entity = spawner_.Spawn(Read(std::string("<Entity>") + c.element + "</Entity>"));
				const CutsceneFreezeComponent* freeze = entity.GetComponentIfPresent<CutsceneFreezeComponent>();
				ASSERT_NE(freeze, nullptr) << c.element;
				ASSERT_NE(freeze->definition, nullptr) << c.element;
				EXPECT_EQ(freeze->definition->enable, c.enable) << c.element;
				EXPECT_EQ(freeze->owner, &entity);
			}
		}

		TEST_F(FlagComponentsTest, AFilterKeepsOutEntitiesOfAnUpgradeThePlayerHas)
		{
			FakeUpgrades upgrades;
			upgrades.owned = {"steampack", "lamp.bright"};
			upgrades.suppressed = {"lamp.bright"};
			const struct
			{
				const char* entity;
				bool filtered;
				int asked;
			} cases[] = {
				{"<Entity><Filter><Upgrade>steampack</Upgrade></Filter></Entity>", true, 1},
				{"<Entity><Filter><Upgrade>lamp.bright</Upgrade></Filter></Entity>", false, 1},
				{"<Entity><Filter><Upgrade>hook</Upgrade></Filter></Entity>", false, 1},
				{"<Entity><Filter><Upgrade/></Filter></Entity>", false, 0},
				{"<Entity><Filter/></Entity>", false, 0},
				{"<Entity/>", false, 0},
			};
			for (const auto& c : cases)
			{
				upgrades.asked = 0;
				EXPECT_EQ(FilterComponent::FiltersOut(Read(c.entity), upgrades.HasUpgrade()), c.filtered) << c.entity;
				EXPECT_EQ(upgrades.asked, c.asked) << c.entity;
			}
		}

		TEST_F(FlagComponentsTest, InterpolationBlendsShortMovesAndSnapsAfterJumpsAndGaps)
		{
			const fpVector2 start{1000.0f, 1000.0f};
			const fpVector2 facing{1.0f, 0.0f};
			const struct
			{
				const char* what;
				int32_t stepBefore;
				int32_t step;
				fpVector2 position;
				bool blended;
			} cases[] = {
				{"200 units in the next step", 1, 2, {1200.0f, 1000.0f}, true},
				{"120 and 160 units", 1, 2, {1120.0f, 1160.0f}, true},
				{"201 units", 1, 2, {1000.0f, 1201.0f}, false},
				{"the same step again", 2, 2, {1010.0f, 1000.0f}, true},
				{"a missed step", 1, 3, {1010.0f, 1000.0f}, false},
				{"no history", InterpolatedEntityComponent::NoHistory, 1, {1010.0f, 1000.0f}, false},
				{"across the counter's wrap", 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), {1010.0f, 1000.0f}, true},
			};
			for (const auto& c : cases)
			{
				InterpolatedEntityComponent interpolated;
				interpolated.currentPosition = start;
				interpolated.currentDirection = facing;
				interpolated.lastStep = c.stepBefore;
				const fpVector2 turned{0.0f, 1.0f};
				interpolated.Step(c.step, c.position, turned);
				EXPECT_EQ(interpolated.currentPosition, c.position) << c.what;
				EXPECT_EQ(interpolated.currentDirection, turned) << c.what;
				EXPECT_EQ(interpolated.previousPosition, c.blended ? start : c.position) << c.what;
				EXPECT_EQ(interpolated.previousDirection, c.blended ? facing : turned) << c.what;
				EXPECT_EQ(interpolated.lastStep, c.step) << c.what;
			}

			const EntityDefinition& kind = Read("<Entity><InterpolatedEntity/></Entity>");
			Entity& entity = spawner_.Spawn(kind, {50.0f, 60.0f});
			InterpolatedEntityComponent& made = *entity.GetComponentIfPresent<InterpolatedEntityComponent>();
			EXPECT_EQ(made.lastStep, -2);
			EXPECT_EQ(made.owner, &entity);
			made.Step(1, entity.position, entity.direction);
			EXPECT_EQ(made.previousPosition, (fpVector2{50.0f, 60.0f})) << "the first step has nothing to blend from";
		}

		TEST_F(FlagComponentsTest, NoneOfTheThreeWritesASection)
		{
			const EntityDefinition& kind = Read("<Entity><CutsceneFreeze/><Filter><Upgrade>x</Upgrade></Filter>"
												"<InterpolatedEntity/></Entity>");
			std::vector<Entity*> entities;
			for (int count = 1; count <= 3; ++count)
			{
				entities.push_back(&spawner_.Spawn(kind));
				OutputArchive out;
				system_.Save(entities, 1, out);
				const test::Bytes bytes = test::BytesOf(out);
				const std::string text(bytes.begin(), bytes.end());
				EXPECT_NE(text.find("Entity"), std::string::npos) << "the entity records have their section";
				for (const char* name : {"CutsceneFreezeComponent", "FilterComponent", "InterpolatedEntityComponent"})
					EXPECT_EQ(text.find(name), std::string::npos) << name << " with " << count << " entities";
			}
		}
	}
}
