#pragma once

#include "Game/Entities/GameComponentTypes.h"

#include "Common/EntitySystem/ECComponentType.h"

#include <gtest/gtest.h>

namespace vek::test
{
	// The program's list of component types, registered and numbered for the
	// tests of one suite.
	class GameComponentTypesFixture : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
		}
		static void TearDownTestSuite() { ECComponentType::ResetRegistration(); }
	};
}
