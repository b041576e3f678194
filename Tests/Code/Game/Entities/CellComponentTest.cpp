/*
 * Checks a cell component against a real CellSystem: the rectangle and filter it reports, its
 * filing as the entity moves, and its absence from saves. The fixture builds an entity definition
 * by hand with one cell record, and each test spawns entities from it. The component's rectangle
 * follows the entity's position and bounds unless an override is set.
 */
#include "Game/Entities/CellComponent.h"

#include "Common/Engine/CellSystem.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "GameComponentTypesFixture.h"
#include "Support/EntitySpawner.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class CellComponentTest : public test::GameComponentTypesFixture
		{
		protected:
			CellComponentTest()
			{
				auto cell = std::make_shared<CellComponentDefinition>();
				cell->filter = 0x400000;
				// A plain pointer for comparing identity; the record pushed next shares ownership
				// and keeps the definition alive.
				cellDefinition_ = cell.get();
				definition_.records.push_back({CellComponent::ComponentTypeIndex, cell});
				definition_.components.Set(0).Set(CellComponent::ComponentTypeIndex);
			}

			test::LogCapture log_;
			EntityDefinition definition_;
			const CellComponentDefinition* cellDefinition_ = nullptr;
			EntitySystem system_;
			// Holds a reference to system_, which must therefore be declared before it. The
			// definition stands before both and so outlives the entities spawned from it.
			test::EntitySpawner spawner_{system_};
		};

		TEST_F(CellComponentTest, ReportsTheEntitysRectangleUnlessItHasOneOfItsOwn)
		{
			Entity& entity = spawner_.Spawn(definition_, {100, 50});
			entity.bounds = {-10, -20, 40, 60};
			CellComponent* cell = entity.GetComponentIfPresent<CellComponent>();
			ASSERT_NE(cell, nullptr);
			EXPECT_EQ(cell->definition, cellDefinition_);
			EXPECT_EQ(cell->filter, 0x400000u);
			EXPECT_EQ(cell->GetFilter(), 0x400000u);
			// Position plus bounds offset: 100 - 10 = 90 and 50 - 20 = 30, with the size
			// unchanged.
			EXPECT_EQ(cell->GetBounds(), (fpRect{90, 30, 40, 60}));

			// A rectangle without height still counts as an override; an empty one hands the
			// answer back to the entity.
			cell->boundsOverride = {0, 0, 5, 0};
			EXPECT_EQ(cell->GetBounds(), (fpRect{0, 0, 5, 0}));
			cell->boundsOverride = {};
			EXPECT_EQ(cell->GetBounds(), (fpRect{90, 30, 40, 60}));
		}

		TEST_F(CellComponentTest, IsFiledQueriedAndTakenOutAsTheCellSimulatorDoes)
		{
			CellSystem cells({480, 480}, {0, 0, 1440, 1440}, 121);
			Entity& entity = spawner_.Spawn(definition_, {700, 700});
			entity.bounds = {-60, -60, 120, 120};
			CellComponent& cell = *entity.GetComponentIfPresent<CellComponent>();
			cells.UpdateObject(cell);
			// The area is three by three cells of 480. The entity covers 640 to 760 on both axes,
			// inside cell 1, which runs from 480 to 960.
			EXPECT_EQ(cell.registration, (CellRegistration{1, 1, 1, 1, false, false}));
			std::vector<CellObject*> found;
			EXPECT_EQ(cells.QueryRect({750, 750, 10, 10}, 0x400000, found), 1);
			EXPECT_EQ(found, std::vector<CellObject*>{&cell});

			// Moved into the next cell.
			entity.position = {1000, 700};
			cells.UpdateObject(cell);
			// It now covers 940 to 1060 across the edge at 960, and is filed under column 2, where
			// its centre lies, with a span of one cell.
			EXPECT_EQ(cell.registration, (CellRegistration{2, 1, 1, 1, false, false}));
			ASSERT_TRUE(cell.GetCellRegistration().IsFiled());
			cells.RemoveObject(cell);
			// Cleared after the removal, while which the registration still named the cell that
			// held the object.
			cell.SetCellRegistration({});
			found.clear();
			EXPECT_EQ(cells.QueryRect({0, 0, 1440, 1440}, ~0u, found), 0);
			std::string failure;
			EXPECT_TRUE(cells.CheckConsistency(&failure)) << failure;
		}

		TEST_F(CellComponentTest, SavesNoSectionOfItsOwn)
		{
			std::vector<Entity*> entities;
			for (int i = 0; i < 50; ++i)
				entities.push_back(&spawner_.Spawn(definition_, {float(i), 0}));
			OutputArchive out;
			system_.Save(entities, 0, out);
			// Built with its size, as the saved bytes contain zeros that would end a plain C
			// string.
			const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
			EXPECT_EQ(bytes.find("CellComponent"), std::string::npos);
			// Shows that the save wrote something, without which the search above would prove
			// nothing.
			EXPECT_NE(bytes.find("Entity"), std::string::npos);
		}
	}
}
