#include "Game/Definitions/BossColossusComponentDefinition.h"
#include "Game/Entities/BossColossusComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/Log.h"
#include "GameComponentTypesFixture.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using BossColossusLoadTest = test::GameComponentTypesFixture;

		// The entities file is read through the table loader, which turns the
		// overlay conversion error into its FATAL naming the entity.
		TEST_F(BossColossusLoadTest, OverlayThatIsNotAnIntegerEndsTheEntitiesFile)
		{
			const test::TempFolder root;
			root.Write("Bundle/Definitions/entities.xml", R"(<EntityDefinitions>
				<Entity Name="bclt_boss"><BossColossus><Phases><Phase Overlays="3,x"/></Phases></BossColossus></Entity>
				</EntityDefinitions>)");
			test::LogCapture log;
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			auto& table = DefinitionTable<EntityDefinition>::Instance();
			EXPECT_THROW(table.Load(table.GetFileName()), FatalError);
			EXPECT_TRUE(log.Contains("FATAL: Could not read Entity definition 'bclt_boss' in file "
									 "'Definitions/entities.xml', reason: bad lexical cast"))
				<< testing::PrintToString(log.Lines());
			EXPECT_EQ(table.FindByName("bclt_boss"), nullptr);
		}
	}
}
