/*
 * Checks how component types are registered and numbered, how their dependencies become indices,
 * and which indices a component mask accepts. Registration is static state shared by all tests in
 * the process, so the fixture resets it after each one. The failure cases build throwaway lists of
 * bare types, finalize them, and expect both a thrown FatalError and one logged message. The limit
 * of 96 types matches the mask, whose highest index is 95.
 */
#include "TestComponents.h"

#include "Common/EntitySystem/ComponentMask.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

namespace vek::test
{
	class ComponentTypeTest : public ::testing::Test
	{
	protected:
		void TearDown() override { ECComponentType::ResetRegistration(); }
		LogCapture log_;
	};

	TEST_F(ComponentTypeTest, EntityRegisteredThirdTakesIndexZeroAndTheFirstTypeItsPlace)
	{
		RegisterTestComponentTypes();
		EXPECT_EQ(ECComponentType::GetTypeCount(), 5);
		// Index 0 belongs to Entity wherever it was registered. It trades places with the type
		// that came first, so Alpha ends at 2 while Beta and Gamma keep 1 and 3.
		EXPECT_EQ(Entity::ComponentTypeIndex, 0);
		EXPECT_EQ(AlphaComponent::ComponentTypeIndex, 2);
		EXPECT_EQ(BetaComponent::ComponentTypeIndex, 1);
		EXPECT_EQ(GammaComponent::ComponentTypeIndex, 3);
		EXPECT_STREQ(ECComponentType::GetType(0).name.c_str(), "Entity");
		EXPECT_STREQ(ECComponentType::GetType(2).name.c_str(), "AlphaComponent");
		EXPECT_EQ(ECComponentType::FindIndex("Entity"), 0);
		EXPECT_EQ(ECComponentType::FindIndex("AlphaComponent"), 2);
		EXPECT_EQ(ECComponentType::FindIndex("Alpha"), -1);

		EXPECT_TRUE(ECComponentType::GetType(0).dependencies.empty());
		// Dependencies are held as final indices: Beta's list names Alpha by 2, its place after
		// the swap.
		EXPECT_EQ(ECComponentType::GetType(1).dependencies, (std::vector<int32_t>{0, 2}));
		EXPECT_EQ(ECComponentType::GetType(2).dependencies, (std::vector<int32_t>{0}));
		EXPECT_EQ(ECComponentType::GetType(3).dependencies, (std::vector<int32_t>{0}));

		// Record makers exist only for the types with definition records.
		EXPECT_TRUE(ECComponentType::GetType(0).HasDefinition());
		EXPECT_TRUE(ECComponentType::GetType(2).HasDefinition());
		EXPECT_FALSE(ECComponentType::GetType(1).HasDefinition());
		AlphaDefinition source;
		source.start = 7;
		auto copy = ECComponentType::GetType(2).MakeDefinition(&source);
		EXPECT_EQ(static_cast<AlphaDefinition&>(*copy).start, 7);
		// A null source puts the record back to its defaults, which is why 7 becomes 0.
		ECComponentType::GetType(2).CopyDefinition(*copy, nullptr);
		EXPECT_EQ(static_cast<AlphaDefinition&>(*copy).start, 0);
		EXPECT_EQ(ECComponentType::GetType(2).FindDefinition("x"), nullptr);
	}

	TEST_F(ComponentTypeTest, MaskIndicesAbove95ThrowTheBitsetText)
	{
		ComponentMask mask;
		mask.Set(95).Set(0);
		EXPECT_TRUE(mask.Test(95));
		EXPECT_EQ(mask.Count(), 2);
		mask.Reset(95);
		EXPECT_FALSE(mask.Test(95));
		// 96 is the first index past the end. A negative index has to throw as well, not reach
		// some other bit.
		for (const int32_t index : {96, 200, -1})
		{
			try
			{
				mask.Test(index);
				FAIL() << index;
			}
			catch (const std::out_of_range& error)
			{
				EXPECT_STREQ(error.what(), "invalid bitset<N> position");
			}
			EXPECT_THROW(mask.Set(index), std::out_of_range);
		}
	}

	namespace
	{
		// A bare type for registration lists that never build tables.
		struct BareType final : ECComponentType
		{
			std::unique_ptr<IECTable> CreateTable() const override { return nullptr; }
			mapped_const_string_ref nameVariable;
			int32_t index = -1;
		};

		struct BareList
		{
			// Register is given the addresses of each type's name and index, so elements must not
			// move as the list grows. A deque's emplace_back leaves existing elements in place,
			// where a vector could reallocate.
			std::deque<BareType> types;

			void Add(const char* name, std::initializer_list<const char*> dependencies)
			{
				BareType& type = types.emplace_back();
				type.nameVariable = InternString(name);
				std::vector<mapped_const_string_ref> names;
				for (const char* dependency : dependencies)
					names.push_back(InternString(dependency));
				ECComponentType::Register(type, &type.nameVariable, &type.index, names);
			}
		};
	}

	TEST_F(ComponentTypeTest, MistakesOfTheRegistrationListAreFatal)
	{
		// Positions in the messages count from zero in registration order: in the second case A is
		// 0 and the two Entity entries are 1 and 2.
		struct Case
		{
			const char* what;
			std::function<void(BareList&)> fill;
			const char* message;
		} cases[] = {
			{"unknown dependency", [](BareList& l) { l.Add("Entity", {}); l.Add("A", {"Entity", "Nothing"}); },
				"Component type A depends on unknown component type Nothing"},
			{"second Entity", [](BareList& l) { l.Add("A", {"Entity"}); l.Add("Entity", {}); l.Add("Entity", {}); },
				"Component type \"Entity\" registered twice, at positions 1 and 2"},
			{"cycle", [](BareList& l) {
				 l.Add("Entity", {});
				 l.Add("A", {"Entity", "B"});
				 l.Add("B", {"Entity", "C"});
				 l.Add("C", {"Entity", "A"});
			 },
				"Component type dependencies form a cycle through A"},
			{"self", [](BareList& l) { l.Add("Entity", {}); l.Add("A", {"Entity", "A"}); },
				"cycle through A"},
			{"97 types", [](BareList& l) {
				 // Entity plus T1 to T96 makes 97, one more than fits.
				 l.Add("Entity", {});
				 for (int i = 1; i < 97; ++i)
					 l.Add(std::string("T").append(std::to_string(i)).c_str(), {"Entity"});
			 },
				"Too many component types: 97"},
		};
		for (const Case& c : cases)
		{
			ECComponentType::ResetRegistration();
			log_.Sink().Clear();
			BareList list;
			c.fill(list);
			EXPECT_THROW(ECComponentType::FinalizeRegistration(), FatalError) << c.what;
			EXPECT_EQ(log_.CountContaining(c.message), 1u) << c.what;
			// The registration points into list, which is destroyed at the end of this pass, so it
			// is reset first.
			ECComponentType::ResetRegistration();
		}

		// 96 types fit.
		BareList full;
		// Entity plus T1 to T95 takes indices 0 to 95.
		full.Add("Entity", {});
		for (int i = 1; i < 96; ++i)
			full.Add(std::string("T").append(std::to_string(i)).c_str(), {"Entity"});
		EXPECT_NO_THROW(ECComponentType::FinalizeRegistration());
		EXPECT_EQ(ECComponentType::GetTypeCount(), 96);
		// Before the list's index variables go.
		ECComponentType::ResetRegistration();
	}
}
