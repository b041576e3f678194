/*
 * Checks the saved form of entities byte by byte and the way it is read back. A block is a tag, a
 * version and a kind, then one section per component type with its size and name, then a zero size
 * as end marker. Inside a section, entries of id and data follow a data version until an id of
 * zero. Tests either save live entities, change their fields and load the bytes again, or build
 * blocks by hand with Block and AlphaSection to reach input that saving does not produce. Loading
 * fills components that already exist and does not create entities.
 */
#include "TestComponents.h"

#include "Support/EntitySpawner.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

namespace vek::test
{
	class EntitySaveDataTest : public ::testing::Test
	{
	protected:
		std::vector<uint8_t> Save(const std::vector<Entity*>& entities, uint8_t saveKind = 0)
		{
			OutputArchive out;
			system_.Save(entities, saveKind, out);
			return BytesOf(out);
		}

		// What Load throws, or "" when it does not.
		std::string LoadError(const std::vector<uint8_t>& bytes)
		{
			InputArchive in = ArchiveOf(bytes);
			try
			{
				system_.Load(in);
			}
			catch (const std::runtime_error& error)
			{
				return error.what();
			}
			return "";
		}

		TestComponentTypes types_;
		LogCapture log_;
		EntitySystem system_;
		EntitySpawner spawner_{system_};
	};

	using Bytes = std::vector<uint8_t>;

	TEST_F(EntitySaveDataTest, ABlockWithoutEntitiesIsTagVersionKindAndEndMarker)
	{
		// Ten bytes: four of tag, one each of version and kind, and the four-byte end marker.
		EXPECT_EQ(Save({}, 2), (Bytes{0x45, 0x43, 0x53, 0x44, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}));
	}

	TEST_F(EntitySaveDataTest, TheEntityRecordWritesItsPositionAndOnlyExplicitBounds)
	{
		auto bare = Define("bare", {});
		Entity& entity = spawner_.Spawn(*bare, {100, 50}, 5);
		const Bytes expected{0x45, 0x43, 0x53, 0x44, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x06, 0x00, 0x45, 0x6E, 0x74,
			0x69, 0x74, 0x79, 0x45, 0x43, 0x54, 0x61, 0x00, 0x00, 0x05, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0x48, 0x42,
			0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
		EXPECT_EQ(Save({&entity}), expected);

		entity.explicitBounds = true;
		entity.bounds = {-10, -20, 40, 60};
		const Bytes saved = Save({&entity});
		const Bytes tail{0x01, 0x00, 0x00, 0x20, 0xC1, 0x00, 0x00, 0xA0, 0xC1, 0x00, 0x00, 0x20, 0x42, 0x00, 0x00, 0x70,
			0x42};
		// Explicit bounds add four floats of four bytes, so the block grows by 16. The section
		// size at offset 6, after tag, version and kind, rises from 17 to 33, which is 0x21.
		ASSERT_EQ(saved.size(), expected.size() + 16);
		// The data ends before the section's terminator and the end marker.
		EXPECT_EQ(Bytes(saved.end() - 5 - tail.size(), saved.end() - 5), tail);
		EXPECT_EQ(saved[6], 0x21);

		// The fields are cleared so that the values checked after loading can only have come from
		// the saved bytes.
		entity.position = {};
		entity.explicitBounds = false;
		entity.bounds = {};
		EXPECT_EQ(LoadError(saved), "");
		EXPECT_EQ(entity.position, (fpVector2{100, 50}));
		EXPECT_TRUE(entity.explicitBounds);
		EXPECT_EQ(entity.bounds, (fpRect{-10, -20, 40, 60}));
	}

	TEST_F(EntitySaveDataTest, TypesWithoutDataOrComponentsLeaveNoTrace)
	{
		// Beta writes nothing, for any number of entities; nobody has Alpha's
		// data here either, so only the entity records are saved.
		auto withBeta = Define("withBeta", {1});
		std::vector<Entity*> entities;
		for (int i = 0; i < 3; ++i)
			entities.push_back(&spawner_.Spawn(*withBeta));
		OutputArchive out;
		system_.Save(entities, 0, out);
		// Type names are written as plain characters, so a text search over the whole block shows
		// which types left a section.
		const std::string text(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
		EXPECT_EQ(text.find("Beta"), std::string::npos);
		EXPECT_EQ(text.find("Alpha"), std::string::npos);
		EXPECT_NE(text.find("Entity"), std::string::npos);
		// The cut names left the string pool: a later copy is written in full.
		const uint32_t before = out.GetSize();
		out.WritePooledString("AlphaComponent");
		// A two-byte length and the 14 characters of the name.
		EXPECT_EQ(out.GetSize() - before, 2u + 14u);
		std::string failure;
		EXPECT_TRUE(out.CheckConsistency(&failure)) << failure;
	}

	TEST_F(EntitySaveDataTest, AWriterThatAppendsNothingEndsTheSectionWithoutItsId)
	{
		auto withDelta = Define("withDelta", {4});
		// Ids are given explicitly because they appear in the expected bytes below.
		Entity& a = spawner_.Spawn(*withDelta, {}, 3);
		Entity& b = spawner_.Spawn(*withDelta, {}, 4);
		Entity& c = spawner_.Spawn(*withDelta, {}, 5);
		system_.GetComponent<DeltaComponent>(3)->value = 7;
		system_.GetComponent<DeltaComponent>(4)->silent = true;
		system_.GetComponent<DeltaComponent>(5)->value = 8;
		const Bytes saved = Save({&a, &b, &c});
		// The walk stops at b: a's data, then the terminator, with no id of b.
		const Bytes section{'E', 'C', 'T', 'a', 0, 0, 3, 7, 0, 0, 0, 0};
		const Bytes name{14, 0, 'D', 'e', 'l', 't', 'a', 'C', 'o', 'm', 'p', 'o', 'n', 'e', 'n', 't'};
		Bytes expectedTail{uint8_t(section.size()), 0, 0, 0};
		expectedTail.insert(expectedTail.end(), name.begin(), name.end());
		expectedTail.insert(expectedTail.end(), section.begin(), section.end());
		expectedTail.insert(expectedTail.end(), {0, 0, 0, 0});
		ASSERT_GE(saved.size(), expectedTail.size());
		EXPECT_EQ(Bytes(saved.end() - expectedTail.size(), saved.end()), expectedTail);
		// However many holders follow the silent one, none of them is written.
		std::vector<Entity*> many{&a, &b};
		// Ids 6 to 45 add forty holders after the silent one, yet the block must end in the same
		// bytes as before.
		for (EntityId id = 6; id < 46; ++id)
		{
			many.push_back(&spawner_.Spawn(*withDelta, {}, id));
			system_.GetComponent<DeltaComponent>(id)->value = 9;
		}
		const Bytes longer = Save(many);
		ASSERT_GE(longer.size(), expectedTail.size());
		EXPECT_EQ(Bytes(longer.end() - expectedTail.size(), longer.end()), expectedTail);

		system_.GetComponent<DeltaComponent>(3)->value = 0;
		EXPECT_EQ(LoadError(saved), "");
		EXPECT_EQ(system_.GetComponent<DeltaComponent>(3)->value, 7);
		// This entity was never written, so the 8 is simply the value it was given above, left
		// alone by the load.
		EXPECT_EQ(system_.GetComponent<DeltaComponent>(5)->value, 8);
		EXPECT_TRUE(log_.Problems().empty());
	}

	TEST_F(EntitySaveDataTest, ComponentDataRoundTripsInListOrder)
	{
		auto full = Define("full", {2, 1, 3});
		Entity& a = spawner_.Spawn(*full, {1, 2});
		Entity& b = spawner_.Spawn(*full, {3, 4});
		system_.GetComponent<AlphaComponent>(a.id)->value = 11;
		system_.GetComponent<AlphaComponent>(b.id)->value = -22;
		system_.GetComponent<GammaComponent>(b.id)->flag = true;
		// b is listed before a although it was spawned later, so each value must be matched to its
		// entity by id, not by spawn order.
		const Bytes saved = Save({&b, &a}, 1);

		system_.GetComponent<AlphaComponent>(a.id)->value = 0;
		system_.GetComponent<AlphaComponent>(b.id)->value = 0;
		system_.GetComponent<GammaComponent>(b.id)->flag = false;
		a.position = b.position = {};
		EXPECT_EQ(LoadError(saved), "");
		EXPECT_EQ(system_.GetComponent<AlphaComponent>(a.id)->value, 11);
		EXPECT_EQ(system_.GetComponent<AlphaComponent>(b.id)->value, -22);
		EXPECT_EQ(system_.GetComponent<AlphaComponent>(b.id)->versionRead, 2u);
		EXPECT_TRUE(system_.GetComponent<GammaComponent>(b.id)->flag);
		EXPECT_EQ(a.position, (fpVector2{1, 2}));
		EXPECT_EQ(b.position, (fpVector2{3, 4}));
		EXPECT_TRUE(log_.Problems().empty());
	}

	namespace
	{
		// A block written by hand: sections of (name, section bytes).
		Bytes Block(const std::vector<std::pair<std::string, Bytes>>& sections)
		{
			OutputArchive out;
			out.WriteTag("ECSD", 0);
			out.WriteRaw1(uint8_t(0));
			for (const auto& [name, bytes] : sections)
			{
				out.WriteRaw4(uint32_t(bytes.size()));
				out.WritePooledString(name);
				out.WriteBytes(bytes.data(), uint32_t(bytes.size()));
			}
			out.WriteRaw4(uint32_t(0));
			return BytesOf(out);
		}

		// An Alpha section of the given data version and (id, value) pairs.
		Bytes AlphaSection(uint32_t dataVersion, const std::vector<std::pair<EntityId, int32_t>>& items)
		{
			OutputArchive out;
			out.WriteTag("ECTa", 0);
			out.WriteVarint(dataVersion);
			for (const auto& [id, value] : items)
			{
				out.WriteVarint(id);
				out.WriteRaw4(value);
			}
			out.WriteVarint(0);
			return BytesOf(out);
		}
	}

	TEST_F(EntitySaveDataTest, UnknownTypesAndIdsWithoutTheComponentAreSkippedWithAWarning)
	{
		auto full = Define("full", {2});
		const EntityId id = spawner_.Spawn(*full).id;
		// The unknown type and the id without a component both come first. The value 8 only
		// arrives if the five unknown bytes and the data of entity 99 were passed over exactly.
		const Bytes block = Block({{"RetiredComponent", {1, 2, 3, 4, 5}}, {"AlphaComponent", AlphaSection(1, {{99, 7}, {id, 8}})}});
		EXPECT_EQ(LoadError(block), "");
		EXPECT_EQ(system_.GetComponent<AlphaComponent>(id)->value, 8);
		// A lower data version reaches the reader.
		EXPECT_EQ(system_.GetComponent<AlphaComponent>(id)->versionRead, 1u);
		EXPECT_EQ(log_.Problems(),
			(std::vector<std::string>{
				"WARNING: Entity component class 'RetiredComponent' doesn't exist (has it been removed?); ignoring\n",
				"WARNING: Entity 99 has AlphaComponent data in snapshot, but component does not exist (has it been "
				"removed from the definition?); ignoring\n"}));

		// A size beyond the data is clamped at its end, where the next size is cut.
		Bytes overlong = Block({{"RetiredComponent", {1, 2}}});
		// Changes the low byte of the first section's size, so that 2 becomes 255.
		overlong[6] = 0xFF;
		EXPECT_EQ(LoadError(overlong), "Unexpected end of stream");
	}

	TEST_F(EntitySaveDataTest, MalformedBlocksFailWithTheArchiveMessages)
	{
		auto full = Define("full", {2, 3});
		const EntityId id = spawner_.Spawn(*full).id;
		// Each case takes valid bytes and spoils a single field, so the message can only come from
		// the check on that field. Offset 4 is the version that follows a four-byte tag.
		Bytes badTag = Block({});
		badTag[0] = 'X';
		Bytes blockVersion = Block({});
		blockVersion[4] = 1;
		Bytes sectionTag = AlphaSection(2, {{id, 1}});
		sectionTag[3] = 'b';
		Bytes sectionVersion = AlphaSection(2, {{id, 1}});
		sectionVersion[4] = 1;
		// Data version 3 is one above the version 2 that Alpha writes and is refused, while the
		// older version 1 is accepted in the test before.
		struct Case
		{
			const char* what;
			Bytes bytes;
			const char* error;
		} cases[] = {
			{"block tag", badTag, "Invalid tag"},
			{"block version", blockVersion, "Invalid version"},
			{"section tag", Block({{"AlphaComponent", sectionTag}}), "Invalid tag"},
			{"section version", Block({{"AlphaComponent", sectionVersion}}), "Invalid version"},
			{"data version", Block({{"AlphaComponent", AlphaSection(3, {{id, 1}})}}), "Invalid version"},
		};
		for (const Case& c : cases)
			EXPECT_EQ(LoadError(c.bytes), c.error) << c.what;
		// These failures are only thrown. Nothing is logged, unlike a failure inside a component's
		// own data.
		EXPECT_TRUE(log_.Problems().empty());
	}

	TEST_F(EntitySaveDataTest, EveryCutOfABlockIsAnUnexpectedEnd)
	{
		auto full = Define("full", {2, 1, 3});
		Entity& a = spawner_.Spawn(*full, {1, 2});
		a.explicitBounds = true;
		Entity& b = spawner_.Spawn(*full, {3, 4});
		const Bytes saved = Save({&a, &b});
		// A cut inside a type name is found by the string's own length check.
		auto insideName = [&](std::size_t length) {
			for (const char* name : {"Entity", "AlphaComponent", "GammaComponent"})
			{
				const auto at = std::search(saved.begin(), saved.end(), name, name + std::strlen(name));
				const std::size_t first = at - saved.begin();
				if (at != saved.end() && length >= first && length < first + std::strlen(name))
					return true;
			}
			return false;
		};
		// The loop stops short of the full size. The complete block is loaded afterwards to show
		// that the bytes were good.
		for (std::size_t length = 0; length < saved.size(); ++length)
			EXPECT_EQ(LoadError(Bytes(saved.begin(), saved.begin() + length)),
				insideName(length) ? "Invalid string size value" : "Unexpected end of stream")
				<< length;
		EXPECT_EQ(LoadError(saved), "");
	}

	TEST_F(EntitySaveDataTest, AFailedComponentReadIsLoggedAndThrownOnAsARuntimeError)
	{
		auto full = Define("full", {3});
		const EntityId id = spawner_.Spawn(*full).id;
		// The id is stored as one byte, which is a whole varint only below 128. The 7 after it
		// stands where Gamma's bool is read and is neither 0 nor 1.
		const Bytes section{'E', 'C', 'T', 'a', 0, 0, uint8_t(id), 7, 0};
		InputArchive in = ArchiveOf(Block({{"GammaComponent", section}}));
		try
		{
			system_.Load(in);
			FAIL();
		}
		catch (const std::runtime_error& error)
		{
			EXPECT_STREQ(error.what(), "Invalid bool value");
			// Catching by reference keeps the thrown object's real type, so a class derived from
			// runtime_error would fail this check.
			EXPECT_EQ(typeid(error), typeid(std::runtime_error));
		}
		// The log names the entity and component, while the exception carries only the bare
		// message.
		EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"ERROR: Failed to deserialize entity " + std::to_string(id)
																+ " component GammaComponent: Invalid bool value\n"}));
	}
}
