/*
 * Pins down the byte format, the merging and the truth test of DamageParameters. Saved turns a
 * record into bytes through an OutputArchive, tests edit or cut those bytes, and LoadMessage or a
 * direct Load reads them back and shows how the read ended. Filled supplies a record whose fields
 * differ from the defaults, so a lost field shows up in a comparison. The offsets come from one
 * layout: a version byte, 64 bytes of fixed-size fields, two names of variable length, then 19
 * more bytes of fixed-size fields. The tests of Add and of the truth value work in memory and
 * touch no archive.
 */
#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Bytes = std::vector<unsigned char>;

		Bytes Saved(const DamageParameters& record)
		{
			OutputArchive out;
			record.Save(out);
			// The bytes are copied because the archive that owns the buffer ends with this
			// function.
			return Bytes(out.GetData(), out.GetData() + out.GetSize());
		}

		using test::ArchiveOf;

		// Loads bytes into record; the CorruptData message, or "" when none.
		std::string LoadMessage(DamageParameters& record, const Bytes& bytes)
		{
			InputArchive in = ArchiveOf(bytes);
			try
			{
				record.Load(in);
			}
			catch (const InputArchive::CorruptData& error)
			{
				// The record belongs to the caller, so after a failure it still shows whatever
				// Load had set before throwing. Exceptions of another type are not caught here and
				// fail the test.
				return error.what();
			}
			return "";
		}

		// Every field away from its new-record value, each value different.
		DamageParameters Filled()
		{
			DamageParameters r;
			r.amount = 12.5f;
			r.amountEasy = 6.25f;
			r.reduction = -3;
			r.resourceReduction = 4;
			r.resourceExploder = 5;
			r.noWaterPickup = -6;
			r.knockbackMultiplier = 2.0f;
			r.knockbackMultiplierTime = 0.75f;
			r.knockbackMinDirection = {0.5f, -1.0f};
			r.knockbackMaxDirection = {1.5f, -2.0f};
			r.knockbackTileCrushHardness = 7;
			r.percentAmount = 0.1f;
			r.friendlyFireMultiplier = 0.2f;
			r.nonPlayerMultiplier = 0.3f;
			r.totalHits = 8;
			r.tileHardness = 9;
			r.damageType = InternString("Fire");
			r.damageMaterialType = InternString("Stone");
			r.element = 0x15;
			r.ignoreSingleHit = true;
			r.ignoreInvulnerable = true;
			r.poke = true;
			r.minorHit = true;
			r.reductionSet = true;
			r.instaDestroyPush = true;
			r.onlySingleHit = true;
			return r;
		}

		// In Filled()'s bytes: two names of 4 and 5 characters, each behind a
		// length and a zero back field.
		constexpr std::size_t FilledS = 65 + 6 + 7;
	}

	TEST(DamageParametersTest, NewRecordSavesAsTheFixedEightySixBytes)
	{
		// Written out by hand so that a change of order, width or byte order shows even when Save
		// and Load change together. Numbers are little-endian: -1.0f appears as 00 00 80 BF. An
		// empty name takes a single zero byte, with no back field after it.
		const Bytes golden = {
			0x01,                                           // version
			0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xBF, // amount, easy amount -1
			0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // reductions
			0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, // knockback multiplier 1, its time
			0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // min direction
			0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // max direction
			0x00, 0x00, 0x00, 0x00,                         // tile crush hardness
			0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // percent, friendly fire
			0x00, 0x00, 0x00, 0x00,                         // non-player
			0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // total hits, tile hardness
			0x00, 0x00,                                     // two empty names
			0x00, 0x00, 0x00, 0x00,                         // element
			0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // six flags
			0x00, 0x00, 0x00, 0x00,                         // resource exploder
			0x00,                                           // only single hit
			0x00, 0x00, 0x00, 0x00,                         // no water pickup
		};
		// Checks the table itself before it is compared: 1 version byte + 64 + 2 empty names + 19
		// = 86.
		ASSERT_EQ(golden.size(), 86u);
		EXPECT_EQ(Saved(DamageParameters()), golden);
	}

	TEST(DamageParametersTest, SavedRecordLoadsBackWithEveryFieldAndEndsThere)
	{
		const DamageParameters original = Filled();
		const Bytes bytes = Saved(original);
		// FilledS is 65 + 6 + 7 = 78, because "Fire" takes 1 + 1 + 4 bytes and "Stone" 1 + 1 + 5.
		// With the 19 bytes after the names the record is 97 bytes long.
		ASSERT_EQ(bytes.size(), FilledS + 19);
		// The stored order differs from the declared one: pin where the fields land.
		const DamageParameters& f = original;
		// A round trip alone would still pass if Save and Load swapped the same two fields.
		// Offsets below 65 hold for any record, while those after the names shift with the name
		// lengths and are therefore given from FilledS.
		const struct
		{
			std::size_t offset;
			const void* field;
		} placed[] = {
			{5, &f.amountEasy}, {17, &f.knockbackMultiplier}, {37, &f.knockbackMaxDirection.y},
			{61, &f.tileHardness}, {FilledS, &f.element}, {FilledS + 10, &f.resourceExploder},
			{FilledS + 15, &f.noWaterPickup},
		};
		// Compares the field's raw memory with the stored bytes, which works where the host is
		// little-endian like the format. Each listed field is four bytes wide.
		for (const auto& p : placed)
			EXPECT_EQ(std::memcmp(bytes.data() + p.offset, p.field, 4), 0) << "offset " << p.offset;

		DamageParameters loaded;
		InputArchive in = ArchiveOf(bytes);
		loaded.Load(in);
		EXPECT_EQ(loaded, original);
		// Compares the two pointers, not the characters, so equal text in a separate buffer would
		// fail.
		EXPECT_EQ(loaded.damageType.c_str(), original.damageType.c_str()) << "names come back interned";
		// Load has to stop exactly at the record's end, or a following record in the same archive
		// would start at the wrong byte.
		EXPECT_EQ(in.GetRemaining(), 0u);
	}

	TEST(DamageParametersTest, NewerVersionThrowsBeforeAnyFieldChanges)
	{
		Bytes bytes = Saved(DamageParameters());
		// Byte 0 is the version, which Save writes as 1, so 2 is the first value that is too new.
		bytes[0] = 2;
		// Starting from filled fields makes any write before the version check visible, even one
		// that only stores a default.
		DamageParameters record = Filled();
		EXPECT_EQ(LoadMessage(record, bytes), "Invalid version");
		EXPECT_EQ(record, Filled());
	}

	TEST(DamageParametersTest, VersionZeroRecordHasNoEasyAmountAndLeavesItAsItWas)
	{
		Bytes bytes = Saved(Filled());
		bytes[0] = 0;
		// Removes bytes 5 to 8, the easy amount behind the version byte and the four bytes of
		// amount. Everything after it moves down by four, as in a version 0 record.
		bytes.erase(bytes.begin() + 5, bytes.begin() + 9);

		DamageParameters loaded;
		InputArchive in = ArchiveOf(bytes);
		loaded.Load(in);
		EXPECT_EQ(in.GetRemaining(), 0u);
		// The -1 is the new-record value left untouched; Filled had 6.25 there, but those bytes
		// are gone.
		EXPECT_EQ(loaded.amountEasy, -1.0f);
		DamageParameters expected = Filled();
		expected.amountEasy = -1.0f;
		EXPECT_EQ(loaded, expected);
	}

	TEST(DamageParametersTest, FlagByteOfTwoThrowsInvalidBoolAtEveryFlag)
	{
		const Bytes saved = Saved(Filled());
		// S + 4 to S + 9 are the six flags behind the four-byte element. S + 14 is onlySingleHit,
		// which stands apart from them after the four bytes of resourceExploder.
		for (const std::size_t offset : {4, 5, 6, 7, 8, 9, 14})
		{
			Bytes bytes = saved;
			// Each round changes one flag in a fresh copy, so the error can come from that flag
			// alone.
			bytes[FilledS + offset] = 2;
			DamageParameters record;
			EXPECT_EQ(LoadMessage(record, bytes), "Invalid bool value") << "S + " << offset;
		}
	}

	TEST(DamageParametersTest, SharedDamageTypeIsStoredOnceAndBackReferencedByTheSecondRecord)
	{
		DamageParameters enemy;
		enemy.damageType = InternString("Fire");
		DamageParameters tile;
		tile.damageType = InternString("Fire");
		tile.tileHardness = 3;

		OutputArchive out;
		enemy.Save(out);
		const uint32_t second = out.GetSize();
		tile.Save(out);
		const Bytes bytes(out.GetData(), out.GetData() + out.GetSize());

		// "Fire" takes 6 bytes in place of the single zero of an empty name, so the first record
		// is 86 + 5 = 91 bytes.
		ASSERT_EQ(second, 86u + 5u);
		// The length, then the distance from the back field to the first copy's
		// characters at 67.
		EXPECT_EQ(bytes[second + 65], 4);
		// The first record's length is at 65, its back field at 66 and its characters start at 67.
		// The second back field is at 91 + 66 = 157, so it holds 157 - 67 = 90.
		EXPECT_EQ(bytes[second + 66], second + 66 - 67);
		// The repeated name costs two bytes, length and back field, against one for an empty name.
		EXPECT_EQ(bytes.size(), second + 86u + 1u);

		DamageParameters enemyLoaded, tileLoaded;
		// Both records must be read from one archive, since the second name points back into the
		// bytes of the first.
		InputArchive in = ArchiveOf(bytes);
		enemyLoaded.Load(in);
		tileLoaded.Load(in);
		EXPECT_EQ(enemyLoaded, enemy);
		EXPECT_EQ(tileLoaded, tile);
	}

	TEST(DamageParametersTest, RecordCutShortThrowsAndKeepsTheFieldsReadBefore)
	{
		const Bytes saved = Saved(Filled());
		const DamageParameters fresh;

		DamageParameters record;
		// FilledS + 2 cuts through the middle of element, which occupies the four bytes from
		// FilledS. The fields before it are complete, names included.
		EXPECT_EQ(LoadMessage(record, Bytes(saved.begin(), saved.begin() + FilledS + 2)), "Unexpected end of stream");
		EXPECT_EQ(record.amount, Filled().amount);
		EXPECT_EQ(record.tileHardness, Filled().tileHardness);
		EXPECT_EQ(record.damageType, Filled().damageType);
		EXPECT_EQ(record.damageMaterialType, Filled().damageMaterialType);
		// Half of element was present, yet the field keeps its default: a value that cannot be
		// read in full is not assigned.
		EXPECT_EQ(record.element, fresh.element);
		EXPECT_EQ(record.onlySingleHit, fresh.onlySingleHit);
		EXPECT_EQ(record.noWaterPickup, fresh.noWaterPickup);

		// Whatever the cut, the reader throws and never reads past the bytes.
		for (std::size_t length = 0; length < saved.size(); ++length)
		{
			DamageParameters cut;
			// An empty message would mean that Load accepted a shortened record. The full length
			// is left out of the loop because that record is valid.
			EXPECT_NE(LoadMessage(cut, Bytes(saved.begin(), saved.begin() + length)), "") << length << " bytes";
		}
	}
}

namespace vek
{
	TEST(DamageParametersTest, AddSumsTakesTheLargerFillsEmptyNamesAndKeepsItsOwnFlags)
	{
		// The two records are chosen so that the rules give different results. For
		// friendlyFireMultiplier, 0.5 and 2.0 give 2.0 when the larger wins but would give 2.5 as
		// a sum.
		DamageParameters first;
		first.amount = 1.0f;
		first.amountEasy = 2.0f;
		first.reduction = 1;
		first.knockbackMultiplier = 3.0f;
		first.knockbackMinDirection = {1.0f, 2.0f};
		first.tileHardness = 3;
		first.damageType = InternString("pick");
		first.friendlyFireMultiplier = 0.5f;
		first.ignoreSingleHit = true;
		first.minorHit = true;

		DamageParameters second;
		second.amount = 4.0f;
		second.amountEasy = 1.0f;
		second.reduction = 2;
		second.resourceReduction = 5;
		second.knockbackMultiplier = 2.0f;
		second.knockbackMultiplierTime = 0.25f;
		second.knockbackMinDirection = {0.5f, 0.5f};
		second.knockbackMaxDirection = {3.0f, 4.0f};
		second.knockbackTileCrushHardness = 6;
		second.percentAmount = 0.1f;
		second.friendlyFireMultiplier = 2.0f;
		second.nonPlayerMultiplier = 1.5f;
		second.totalHits = 7;
		second.tileHardness = -5;
		second.damageType = InternString("fire");
		second.damageMaterialType = InternString("rock");
		second.element = 0x10;
		second.ignoreInvulnerable = true;
		second.reductionSet = true;
		second.instaDestroyPush = true;
		second.poke = true;
		second.onlySingleHit = true;
		second.resourceExploder = 8;
		second.noWaterPickup = 9;

		DamageParameters sum = first;
		sum.Add(second);

		// Starts from first, so a field that is not assigned below is expected to survive Add
		// unchanged. That covers poke, onlySingleHit, resourceExploder and noWaterPickup, which
		// second sets and the sum must not take over.
		DamageParameters expected = first;
		expected.amount = 5.0f;
		expected.amountEasy = 3.0f;
		expected.reduction = 3;
		expected.resourceReduction = 5;
		expected.knockbackMultiplierTime = 0.25f;
		expected.knockbackMinDirection = {1.5f, 2.5f};
		expected.knockbackMaxDirection = {3.0f, 4.0f};
		expected.knockbackTileCrushHardness = 6;
		expected.percentAmount = 0.1f;
		expected.friendlyFireMultiplier = 2.0f;
		expected.nonPlayerMultiplier = 1.5f;
		expected.totalHits = 7;
		expected.damageMaterialType = InternString("rock");
		expected.element = 0x10;
		expected.ignoreInvulnerable = true;
		expected.reductionSet = true;
		expected.instaDestroyPush = true;
		// Kept as this record has them: the type name (it has one), the larger
		// multiplier and hardness (3 over -5, signed), poke, minor hit,
		// only-single-hit and the two upgrade values.
		EXPECT_EQ(sum, expected);

		// A set element stays; an easy amount stays unless both records give one.
		const struct
		{
			// -1 stands for no easy amount. Plain addition would turn both 2 with -1 and -1 with 2
			// into 1, but the expected results are this record's own 2 and -1. Only 2 with 1
			// really adds up, to 3.
			float thisEasy, otherEasy, expected;
		} easy[] = {{2.0f, -1.0f, 2.0f}, {-1.0f, 2.0f, -1.0f}, {2.0f, 1.0f, 3.0f}, {0.0f, 0.0f, 0.0f}};
		for (const auto& c : easy)
		{
			DamageParameters a, b;
			a.amountEasy = c.thisEasy;
			a.element = 0x4;
			b.amountEasy = c.otherEasy;
			b.element = 0x8;
			a.Add(b);
			EXPECT_EQ(a.amountEasy, c.expected) << c.thisEasy << " + " << c.otherEasy;
			// Combining the bits would give 0xC; the record's own 0x4 has to remain.
			EXPECT_EQ(a.element, 0x4);
		}
	}

	TEST(DamageParametersTest, RecordCountsAsDamageOnlyWithAnAmountReductionPercentHitsOrPoke)
	{
		// A new record is false although its knockback multiplier is 1 and its easy amount is -1,
		// so neither of them counts.
		EXPECT_FALSE(DamageParameters());
		EXPECT_TRUE(DamageParameters(0.5f, 1.0f));
		// The second constructor argument is the knockback multiplier, not the easy amount, which
		// stays at -1.
		const DamageParameters fromCode(3.0f, 2.0f);
		EXPECT_EQ(fromCode.amountEasy, -1.0f);
		EXPECT_EQ(fromCode.knockbackMultiplier, 2.0f);

		// Each case changes a new record through one setter, so the result depends on that change
		// alone. A negative amount counts, which rules out a test for greater than zero. A
		// reduction counts through its reductionSet flag: the flag with a zero reduction is true,
		// a reduction of 2 without the flag is false.
		const struct
		{
			const char* what;
			void (*set)(DamageParameters&);
			bool expected;
		} cases[] = {
			{"negative amount", [](DamageParameters& d) { d.amount = -1.0f; }, true},
			{"reduction set", [](DamageParameters& d) { d.reductionSet = true; }, true},
			{"reduction alone", [](DamageParameters& d) { d.reduction = 2; }, false},
			{"percent", [](DamageParameters& d) { d.percentAmount = 0.2f; }, true},
			{"total hits", [](DamageParameters& d) { d.totalHits = 1; }, true},
			{"poke", [](DamageParameters& d) { d.poke = true; }, true},
			{"easy amount", [](DamageParameters& d) { d.amountEasy = 4.0f; }, false},
			{"knockback only",
				[](DamageParameters& d) {
					d.knockbackMultiplier = 5.0f;
					d.knockbackMultiplierTime = 1.0f;
					d.knockbackMaxDirection = {1.0f, 1.0f};
					d.knockbackTileCrushHardness = 3;
				},
				false},
		};
		for (const auto& c : cases)
		{
			DamageParameters d;
			c.set(d);
			EXPECT_EQ(static_cast<bool>(d), c.expected) << c.what;
		}
	}
}
