/*
 * Exercises OutputArchive and InputArchive as a pair: bytes written by one are compared with
 * literal expected bytes, then handed to the other and read back. The early tests fix the format
 * of varints, tags, pooled strings and vectors, and the message raised for each kind of malformed
 * data. Later ones cover buffer handling: truncation, growth, sharing, moving and reading from an
 * offset. The last ones run seeded random writes and damaged archives through the readers.
 * MessageOf turns a CorruptData exception into text, so errors can be compared like ordinary
 * values.
 */
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Fuzz/ArchiveFuzzReaders.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Bytes = std::vector<uint8_t>;

		Bytes BytesOf(const OutputArchive& out) { return Bytes(out.GetData(), out.GetData() + out.GetSize()); }

		// An archive over exactly these bytes, so an overread is a heap overflow.
		InputArchive ArchiveOf(const Bytes& bytes) { return fuzz::ArchiveOver(bytes.data(), bytes.size()); }

		Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

		Bytes Concat(std::initializer_list<Bytes> parts)
		{
			// Parts are appended in order with no separators, so an expected layout can be spelled
			// out as literal bytes mixed with Text pieces.
			Bytes all;
			for (const Bytes& part : parts)
				all.insert(all.end(), part.begin(), part.end());
			return all;
		}

		// Runs the callable and returns the text of the CorruptData it throws. Only that type is
		// caught, so an exception of another type escapes and fails the test. A callable that
		// completes yields "(no error)", which matches none of the expected messages.
		template<class Read>
		std::string MessageOf(Read&& read)
		{
			try
			{
				read();
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return "(no error)";
		}
	}

	TEST(Archive, UnsignedVarintsAreLeb128OfAtMostFiveBytes)
	{
		// Each byte holds seven bits, lowest first, and its top bit says that another follows. 300
		// is 2 * 128 + 44: the low part 0x2C with the top bit set gives 0xAC, then comes 0x02.
		// Neighbouring values such as 127 and 128 sit on either side of a change in length.
		struct Case
		{
			uint32_t value;
			Bytes bytes;
		} cases[] = {
			{0, {0x00}},
			{1, {0x01}},
			{127, {0x7F}},
			{128, {0x80, 0x01}},
			{300, {0xAC, 0x02}},
			{16383, {0xFF, 0x7F}},
			{16384, {0x80, 0x80, 0x01}},
			{0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
			{0x10000000, {0x80, 0x80, 0x80, 0x80, 0x01}},
			{0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
		};
		for (const Case& c : cases)
		{
			OutputArchive out(0);
			out.WriteVarint(c.value);
			EXPECT_EQ(BytesOf(out), c.bytes) << c.value;
			// The same bytes when they are written in place, after others, with
			// room to spare: saves written either way read back alike.
			OutputArchive roomy(64);
			roomy.WriteRaw1(uint8_t(0xAA));
			roomy.WriteVarint(c.value);
			// These four bytes must follow directly, which shows that the varint advanced the size
			// by exactly its own length.
			roomy.WriteRaw4(uint32_t(0x01020304));
			EXPECT_EQ(BytesOf(roomy), Concat({{0xAA}, c.bytes, {0x04, 0x03, 0x02, 0x01}})) << c.value;
			InputArchive in = ArchiveOf(c.bytes);
			EXPECT_EQ(in.ReadVarint(), c.value);
			// The position must stop right after the number, or the next field would be read from
			// the wrong place.
			EXPECT_EQ(in.GetPosition(), c.bytes.size()) << c.value;
		}
		// With bytes to spare after the number the reader takes it in one piece:
		// the same values, positions and errors.
		for (const Case& c : cases)
		{
			Bytes padded = c.bytes;
			// The filler bytes have their top bit set, so a reader that ran beyond the final byte
			// of the number would show it in the value or in the position.
			padded.insert(padded.end(), 8, 0xFF);
			InputArchive in = ArchiveOf(padded);
			EXPECT_EQ(in.ReadVarint(), c.value);
			EXPECT_EQ(in.GetPosition(), c.bytes.size()) << c.value;
		}
		// Four bytes supply bits 0 to 27, which leaves room for only four more in the fifth. 0x1F
		// and 0x10 both set bit 32, 0x8F asks for a sixth byte, and the last entry has one.
		for (Bytes bad : {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x8F},
				 Bytes{0x80, 0x80, 0x80, 0x80, 0x10}, Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}})
		{
			// The zeros rule out running out of data as the cause, so the error has to come from
			// the number itself.
			bad.insert(bad.end(), 8, 0x00);
			InputArchive in = ArchiveOf(bad);
			EXPECT_EQ(MessageOf([&] { in.ReadVarint(); }), "Size invalid or out of range");
		}
	}

	TEST(Archive, SignedVarintsCarryTheSignInBitZeroAndStoreNegativesAsTheirComplement)
	{
		// A non-negative value is stored doubled, a negative one as its complement doubled plus
		// one. For -65 the complement is 64, and 64 * 2 + 1 = 129 encodes as 0x81 0x01. Small
		// magnitudes of either sign stay short, and INT32_MIN still fits because its complement is
		// INT32_MAX.
		struct Case
		{
			int32_t value;
			Bytes bytes;
		} cases[] = {
			{0, {0x00}},
			{-1, {0x01}},
			{1, {0x02}},
			{63, {0x7E}},
			{-64, {0x7F}},
			{64, {0x80, 0x01}},
			{-65, {0x81, 0x01}},
			{8191, {0xFE, 0x7F}},
			{8192, {0x80, 0x80, 0x01}},
			{INT32_MAX, {0xFE, 0xFF, 0xFF, 0xFF, 0x0F}},
			{INT32_MIN, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
		};
		for (const Case& c : cases)
		{
			OutputArchive out(0);
			out.WriteSignedVarint(c.value);
			EXPECT_EQ(BytesOf(out), c.bytes) << c.value;
			InputArchive in = ArchiveOf(c.bytes);
			EXPECT_EQ(in.ReadSignedVarint(), c.value);
			EXPECT_EQ(in.GetPosition(), c.bytes.size()) << c.value;
		}
	}

	TEST(Archive, MalformedDataThrowsCorruptDataSayingWhatIsWrong)
	{
		// Selects which reader a table row is fed to. The switch in the lambda below has one
		// branch per enumerator.
		enum Read
		{
			Varint,
			Signed,
			Bool,
			Tag,     // expects "QM2S"
			Version, // the reader knows version 1
			Enum,    // an easing curve: 0 to 11
			Strings, // pooled strings until one fails, both into std::string and interned
		};
		// Enum values are stored as signed varints, so 0x18 is 24 / 2 = 12 and 0x01 is -1. A
		// pooled string is a length, a back field and, if that field is 0, the characters.
		// Otherwise the characters start at the back field's own position minus its value: in
		// {0x03, 0x02} that is 1 - 2, before the data. In the next string row the field at offset
		// 6 points to 4, leaving two bytes before it where three are needed.
		struct Case
		{
			const char* what;
			Bytes bytes;
			Read read;
			const char* message;
		} cases[] = {
			{"fifth varint byte above 0x0F", {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, Varint, "Size invalid or out of range"},
			{"fifth varint byte continues", {0xFF, 0xFF, 0xFF, 0xFF, 0x8F}, Varint, "Size invalid or out of range"},
			{"fifth varint byte 0x10", {0x80, 0x80, 0x80, 0x80, 0x10}, Varint, "Size invalid or out of range"},
			{"sixth varint byte", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, Varint, "Size invalid or out of range"},
			{"varint cut short", {0xFF, 0xFF}, Varint, "Unexpected end of stream"},
			{"fifth signed byte above 0x1F", {0xFF, 0xFF, 0xFF, 0xFF, 0x20}, Signed,
				"Variable byte integer invalid or out of range"},
			{"fifth signed byte continues", {0x81, 0x80, 0x80, 0x80, 0x9F}, Signed,
				"Variable byte integer invalid or out of range"},
			{"signed varint cut short", {0x80}, Signed, "Unexpected end of stream"},
			{"bool byte 2", {0x02}, Bool, "Invalid bool value"},
			{"bool byte 0xFF", {0xFF}, Bool, "Invalid bool value"},
			{"wrong tag", Text("QM2T"), Tag, "Invalid tag"},
			{"tag in the wrong case", Text("qm2s"), Tag, "Invalid tag"},
			{"tag cut short", Text("QM2"), Tag, "Unexpected end of stream"},
			{"version newer than the reader's", {0x02}, Version, "Invalid version"},
			{"version far newer", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, Version, "Invalid version"},
			{"enum value 12", {0x18}, Enum, "Invalid enum value."},
			{"enum value -1", {0x01}, Enum, "Invalid enum value."},
			{"back-reference to its own position plus one", {0x03, 0x02}, Strings, "Invalid string offset value"},
			{"back-reference shorter than the string", Concat({{0x03, 0x00}, Text("abc"), {0x03, 0x02}}), Strings,
				"Invalid string offset or size value"},
			{"characters past the end", Concat({{0x05, 0x00}, Text("abc")}), Strings, "Invalid string size value"},
			{"NUL among characters in place", {0x03, 0x00, 'a', 0x00, 'b'}, Strings, "String containing null"},
			// An empty string, then a two-character string referring back to the
			// bytes 00 02 before it.
			{"NUL among characters referred back to", {0x00, 0x02, 0x02}, Strings, "String containing null"},
			{"back field missing", {0x03}, Strings, "Unexpected end of stream"},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.what);
			auto read = [&c](InputArchive& in, bool interned) {
				switch (c.read)
				{
				case Varint:
					in.ReadVarint();
					break;
				case Signed:
					in.ReadSignedVarint();
					break;
				case Bool:
					in.ReadBool();
					break;
				case Tag:
					in.ExpectTag("QM2S");
					break;
				case Version:
					in.ReadVersion(1);
					break;
				case Enum:
					in.ReadEnum<MathTools::InterpolationMethodEnum>();
					break;
				case Strings:
					// Only an exception ends this loop. It can't run forever on finite data, since
					// a sequence of good strings finally hits the end of the stream. Reading on
					// also lets a row place sound strings before the bad one.
					for (;;)
					{
						std::string text;
						mapped_const_string_ref name;
						if (interned)
							in.ReadPooledString(name);
						else
							in.ReadPooledString(text);
					}
				}
			};
			InputArchive copied = ArchiveOf(c.bytes);
			EXPECT_EQ(MessageOf([&] { read(copied, false); }), c.message);
			if (c.read == Strings)
			{
				// The first archive has already been read up to its failure, so the interned
				// overload gets a new one over the same bytes and must report the same message.
				InputArchive interned = ArchiveOf(c.bytes);
				EXPECT_EQ(MessageOf([&] { read(interned, true); }), c.message);
			}
		}

		// Check lets calling code raise CorruptData with a message of its own, and does nothing
		// when the condition holds. It reads no data, so an empty archive is enough.
		InputArchive in = ArchiveOf({});
		EXPECT_EQ(MessageOf([&] { in.Check(false, "Duplicate key in map"); }), "Duplicate key in map");
		EXPECT_NO_THROW(in.Check(true, "Duplicate key in map"));
	}

	TEST(Archive, LimitsOfTheVarintsAndVersionsAreAccepted)
	{
		// A fifth signed byte of 0x1F still fits in 32 bits; a version equal to the
		// reader's is read back for it to pick the layout.
		InputArchive in = ArchiveOf({0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x01, 0x16, 0x00, 0x01});
		// After the sign bit come 6 + 7 + 7 + 7 + 5 = 32 value bits, here all set. The sign bit
		// asks for the complement, and the complement of 0xFFFFFFFF is 0.
		EXPECT_EQ(in.ReadSignedVarint(), 0);
		EXPECT_EQ(in.ReadVersion(1), 1u);
		// 0x16 is 22, which halves to 11, the highest value accepted for this enum.
		EXPECT_EQ(in.ReadEnum<MathTools::InterpolationMethodEnum>(), MathTools::Zero);
		EXPECT_FALSE(in.ReadBool());
		EXPECT_TRUE(in.ReadBool());
	}

	TEST(Archive, TagsAreTheirFourCharactersThenTheVersion)
	{
		OutputArchive out(0);
		out.WriteTag("QM2S", 1);
		out.WriteTag("Pent", 300);
		// The tag has no length or terminator, and the version is an ordinary varint, so 300 takes
		// two bytes.
		EXPECT_EQ(BytesOf(out), Concat({Text("QM2S"), {0x01}, Text("Pent"), {0xAC, 0x02}}));
		InputArchive in(out.ShareBytes(), out.GetSize());
		in.ExpectTag("QM2S");
		EXPECT_EQ(in.ReadVersion(1), 1u);
		in.ExpectTag("Pent");
		// The argument is the newest version the caller understands. The return value is the one
		// found in the data.
		EXPECT_EQ(in.ReadVersion(300), 300u);
	}

	TEST(Archive, AStringIsWrittenOnceAndThenReferredBackTo)
	{
		OutputArchive out(0);
		out.WritePooledString(std::string("alpha"));         // 0: length, 1: back 0, 2-6: characters
		out.WritePooledString(InternString("alpha"));        // 7: length, 8: back 8 - 2
		out.WritePooledString("alpha");                      // 9: length, 10: back 10 - 2
		out.WritePooledString(std::string());                // 11: the empty string is its length alone
		out.WritePooledString(const_string_range("alphb")); // differs in the last byte: a copy of its own
		// Both references lead to offset 2, the characters of the first copy, rather than to an
		// earlier reference: 8 - 6 = 2 and 10 - 8 = 2. It makes no difference whether the text
		// came as a std::string, an interned handle or a literal.
		EXPECT_EQ(BytesOf(out), Concat({{0x05, 0x00}, Text("alpha"), {0x05, 0x06}, {0x05, 0x08}, {0x00},
									{0x05, 0x00}, Text("alphb")}));
		EXPECT_TRUE(out.CheckConsistency());

		InputArchive in(out.ShareBytes(), out.GetSize());
		mapped_const_string_ref first, second;
		// The target for the empty string starts out filled, so the read has to clear it and not
		// merely append nothing.
		std::string third, empty = "not empty", other;
		in.ReadPooledString(first);
		in.ReadPooledString(second);
		in.ReadPooledString(third);
		in.ReadPooledString(empty);
		in.ReadPooledString(other);
		EXPECT_EQ(first, InternString("alpha"));
		EXPECT_EQ(second, first);
		EXPECT_EQ(third, "alpha");
		EXPECT_EQ(empty, "");
		EXPECT_EQ(other, "alphb");
		EXPECT_EQ(in.GetRemaining(), 0u);
	}

	// Numbered names hash into a few narrow bands; in the written-string set they
	// once made probe runs longer than a distance byte spans.
	TEST(Archive, ThousandsOfNumberedNamesAreEachWrittenOnce)
	{
		for (const char* prefix : {"Component.Name.", "Entity", "Level_"})
		{
			SCOPED_TRACE(prefix);
			OutputArchive out(0);
			const int count = 20000;
			// The first pass writes each name in full and the second repeats them in the same
			// order, so every name of the second pass must be found among the 20000 already
			// stored.
			for (int pass = 0; pass < 2; ++pass)
				for (int i = 0; i < count; ++i)
					out.WritePooledString(prefix + std::to_string(i));
			ASSERT_TRUE(out.CheckConsistency());
			InputArchive in(out.ShareBytes(), out.GetSize());
			for (int pass = 0; pass < 2; ++pass)
				for (int i = 0; i < count; ++i)
				{
					const uint32_t start = in.GetPosition();
					std::string text;
					in.ReadPooledString(text);
					ASSERT_EQ(text, prefix + std::to_string(i));
					// The second pass is back-references alone: a length and a back field.
					if (pass == 1)
					{
						// The lengths are below 128 and take one byte. The longest names need 22
						// bytes on the first pass, so the whole archive stays near half a million
						// bytes, and a distance below 2^21 fits in three varint bytes: 1 + 3 = 4.
						ASSERT_LE(in.GetPosition() - start, 4u);
					}
				}
		}
	}

	TEST(Archive, AnEmptyPooledStringReadsAsTheEmptyHandle)
	{
		InputArchive in = ArchiveOf({0x00});
		// Starting from a non-empty handle shows that the read overwrites it.
		mapped_const_string_ref name = InternString("something");
		in.ReadPooledString(name);
		EXPECT_EQ(name, mapped_const_string_ref());
		EXPECT_EQ(name, InternString(""));
	}

	TEST(Archive, TruncateForgetsTheStringsItCutsOff)
	{
		OutputArchive out(0);
		out.WritePooledString("keep");
		// The first string fills offsets 0 to 5 (length, back field, four characters), so the mark
		// is 6.
		const uint32_t mark = out.GetSize();
		out.WritePooledString("gone");
		out.WritePooledString("gone");
		out.Truncate(mark);
		EXPECT_EQ(out.GetSize(), mark);
		EXPECT_TRUE(out.CheckConsistency());
		out.WritePooledString("gone"); // in place again
		out.WritePooledString("keep"); // still referred back to
		// The last back field is at offset 13 and holds 11, which leads to offset 2, the
		// characters of "keep". Had the cut string been remembered, the new "gone" would have been
		// a reference to bytes that are no longer there.
		EXPECT_EQ(BytesOf(out), Concat({{0x04, 0x00}, Text("keep"), {0x04, 0x00}, Text("gone"), {0x04, 0x0B}}));

		// A cut through the middle of a copy forgets it too: its characters are no
		// longer all there to be referred to.
		const uint32_t end = out.GetSize();
		out.WritePooledString("partial");
		// Of the nine bytes written, the length, the back field and "par" stay. The next write
		// therefore starts at end + 5 and must store the whole word again.
		out.Truncate(end + 5);
		out.WritePooledString("partial");
		EXPECT_TRUE(out.CheckConsistency());
		InputArchive in(out.ShareBytes(), out.GetSize());
		// Reading has to start after the fragment. Its length still says seven, so a read from
		// there would take bytes of the next string as characters.
		in.SetPosition(end + 5);
		std::string text;
		in.ReadPooledString(text);
		EXPECT_EQ(text, "partial");

		// A length beyond the size changes nothing.
		const uint32_t size = out.GetSize();
		out.Truncate(size + 100);
		EXPECT_EQ(out.GetSize(), size);
	}

	TEST(Archive, AReadPastTheEndFailsItAndEveryReadAfter)
	{
		InputArchive in = ArchiveOf({0x01, 0x02, 0x03});
		uint32_t value = 0;
		// Four bytes are wanted and three remain. A failing read takes nothing: both the position
		// and the target stay as they were.
		EXPECT_EQ(MessageOf([&] { in.ReadRaw4(value); }), "Unexpected end of stream");
		EXPECT_TRUE(in.HasFailed());
		EXPECT_EQ(in.GetPosition(), 0u);
		EXPECT_EQ(value, 0u);
		// Three bytes are there, but the archive has failed.
		unsigned char byte;
		EXPECT_EQ(MessageOf([&] { in.ReadRaw1(byte); }), "Unexpected end of stream");
		EXPECT_EQ(MessageOf([&] { in.ReadVarint(); }), "Unexpected end of stream");
		// With an element size of 0 no bytes are needed for elements, yet the call still throws
		// because the failure is permanent.
		EXPECT_EQ(MessageOf([&] { in.ReadCount(0); }), "Unexpected end of stream");
		uint64_t element;
		// This reader reports failure through HasFailed instead of throwing. Even a request for no
		// elements leaves the position alone.
		in.TryReadRawArray8(&element, 0);
		EXPECT_EQ(in.GetPosition(), 0u);

		// A read that ends exactly at the size leaves the archive sound.
		InputArchive exact = ArchiveOf({0x01, 0x02, 0x03, 0x04});
		exact.ReadRaw4(value);
		EXPECT_EQ(value, 0x04030201u);
		EXPECT_FALSE(exact.HasFailed());
	}

	TEST(Archive, TryReadRawArray8FailsQuietlyAndCopiesNothing)
	{
		const Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
		InputArchive in = ArchiveOf(bytes);
		uint64_t dest[3] = {};
		in.TryReadRawArray8(dest, 0);
		EXPECT_FALSE(in.HasFailed());
		in.TryReadRawArray8(dest, 1);
		// Rewinding is allowed while the archive is sound. It makes both elements available again
		// for the exact-fit read.
		in.SetPosition(0);
		in.TryReadRawArray8(dest, 2); // ends exactly at the size
		EXPECT_FALSE(in.HasFailed());
		EXPECT_EQ(in.GetPosition(), 16u);
		EXPECT_EQ(std::memcmp(dest, bytes.data(), 16), 0);

		InputArchive short_ = ArchiveOf(bytes);
		uint64_t untouched[3] = {7, 7, 7};
		// The whole request is checked before copying starts: 24 bytes are wanted and 16 remain,
		// so not even the two elements that would fit are delivered.
		short_.TryReadRawArray8(untouched, 3); // one element more than remains
		EXPECT_TRUE(short_.HasFailed());
		EXPECT_EQ(short_.GetPosition(), 0u);
		EXPECT_EQ(untouched[0], 7u);
		// One element would fit in the sixteen bytes, so only the earlier failure can stop this
		// call.
		short_.TryReadRawArray8(untouched, 1); // failed: nothing, whatever the size
		EXPECT_EQ(short_.GetPosition(), 0u);
		EXPECT_EQ(untouched[0], 7u);
	}

	TEST(Archive, CountsFromTheDataAreCheckedAgainstTheBytesLeftIn64Bits)
	{
		// Element counts whose byte count wraps around to a small number in 32
		// bits: each must fail, not copy the wrapped few bytes.
		struct Case
		{
			const char* what;
			uint32_t count;
			uint32_t elementSize;
		} cases[] = {
			{"4-byte elements, 2^32 + 4 bytes", 0x40000001u, 4},
			{"8-byte elements, 2^32 bytes", 0x20000000u, 8},
			{"16-byte elements, 2^32 bytes", 0x10000000u, 16},
			{"16-byte elements, 2^32 + 16 bytes", 0x10000001u, 16},
		};
		// Sixteen bytes are enough for each wrapped size. 0x40000001 * 4 is 2^32 + 4, which is 4
		// in 32 bits, and 0x10000001 * 16 becomes 16, an exact fit. A check done in 32 bits would
		// let them pass.
		const Bytes sixteen(16, 0xAB);
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.what);
			InputArchive in = ArchiveOf(sixteen);
			// The target is larger than any wrapped size, so a mistaken copy stays inside it and
			// shows up as 0xAB in dest[0]. Where the size wraps to 0 nothing would be copied, and
			// only the message tells the difference.
			std::array<unsigned char, 32> dest{};
			std::string message = MessageOf([&] {
				if (c.elementSize == 4)
					in.ReadRawArray4(reinterpret_cast<uint32_t*>(dest.data()), c.count);
				else if (c.elementSize == 8)
					in.ReadRawArray8(reinterpret_cast<uint64_t*>(dest.data()), c.count);
				else
					in.ReadRawArray16(reinterpret_cast<std::array<unsigned char, 16>*>(dest.data()), c.count);
			});
			EXPECT_EQ(message, "Unexpected end of stream");
			EXPECT_EQ(dest[0], 0);
			if (c.elementSize == 8)
			{
				InputArchive quiet = ArchiveOf(sixteen);
				quiet.TryReadRawArray8(reinterpret_cast<uint64_t*>(dest.data()), c.count);
				EXPECT_TRUE(quiet.HasFailed());
				EXPECT_EQ(dest[0], 0);
			}
		}

		// A vector claiming a billion elements over four bytes fails before it
		// allocates, and keeps what it held.
		std::vector<uint32_t> values = {5};
		// The count decodes to 0x3FFFFFFF, and at four bytes each that is nearly 4 GiB, against
		// the four bytes that follow.
		InputArchive huge = ArchiveOf({0xFF, 0xFF, 0xFF, 0xFF, 0x03, 1, 2, 3, 4});
		EXPECT_EQ(MessageOf([&] { huge.ReadVector(values); }), "Unexpected end of stream");
		EXPECT_EQ(values, std::vector<uint32_t>{5});
		EXPECT_TRUE(huge.HasFailed());

		// ReadCount: two 8-byte elements need 16 bytes after the count.
		Bytes counted = Concat({{0x02}, Bytes(15, 0)});
		InputArchive tooFew = ArchiveOf(counted);
		// ReadCount takes the size of one element and checks that the counted elements can still
		// be present. One byte more turns this failure into the success below.
		EXPECT_EQ(MessageOf([&] { tooFew.ReadCount(8); }), "Unexpected end of stream");
		counted.push_back(0);
		InputArchive enough = ArchiveOf(counted);
		EXPECT_EQ(enough.ReadCount(8), 2u);
	}

	TEST(Archive, VectorsAndRawValuesReadBackAsWritten)
	{
		OutputArchive out(0);
		const std::vector<uint32_t> values = {1, 0xFFFFFFFF, 42};
		const std::vector<float> none;
		out.WriteVector(values);
		out.WriteVector(none);
		out.WriteRaw4(1.5f);
		out.WriteRaw8(-2.25);
		out.WriteBool(true);
		// A vector is its count as a varint followed by the elements, lowest byte first, and an
		// empty one is the count alone. 1.5f has the bits 0x3FC00000 and -2.25 the bits
		// 0xC002000000000000, so their non-zero bytes come last.
		EXPECT_EQ(BytesOf(out), Concat({{0x03, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 42, 0, 0, 0}, {0x00},
									{0x00, 0x00, 0xC0, 0x3F}, {0, 0, 0, 0, 0, 0, 0x02, 0xC0}, {0x01}}));
		InputArchive in(out.ShareBytes(), out.GetSize());
		std::vector<uint32_t> readValues;
		// Filled beforehand, so that reading a count of 0 has to empty it.
		std::vector<float> readNone = {9.0f};
		float f;
		double d;
		in.ReadVector(readValues);
		in.ReadVector(readNone);
		in.ReadRaw4(f);
		in.ReadRaw8(d);
		EXPECT_EQ(readValues, values);
		EXPECT_TRUE(readNone.empty());
		EXPECT_EQ(f, 1.5f);
		EXPECT_EQ(d, -2.25);
		EXPECT_TRUE(in.ReadBool());
	}

	TEST(Archive, GrowthAddsHalfTheCapacityAndNeverDropsWrittenBytes)
	{
		OutputArchive out(4);
		// Each row gives the bytes to append and the capacity expected afterwards. The halving is
		// integer division and comes first, so 15 / 2 * 3 is 7 * 3 = 21. The larger of that and
		// the size needed wins, which is why ten bytes after five give 15 and not 9.
		struct Step
		{
			uint32_t bytes;
			uint32_t capacity;
		} steps[] = {
			{4, 4},   // fits
			{1, 6},   // max(5, 4 / 2 * 3)
			{10, 15}, // max(15, 6 / 2 * 3 = 9)
			{1, 21},  // max(16, 15 / 2 * 3 = 21)
		};
		Bytes written;
		for (const Step& s : steps)
		{
			for (uint32_t i = 0; i < s.bytes; ++i)
				written.push_back(static_cast<uint8_t>(written.size()));
			// Only the newest bytes are passed, while the vector keeps the full history for the
			// comparisons below.
			out.WriteBytes(written.data() + written.size() - s.bytes, s.bytes);
			EXPECT_EQ(out.GetCapacity(), s.capacity) << written.size();
		}
		// A request below the current size can't discard data: sixteen bytes are written, so the
		// capacity drops from 21 to 16 and not to 2.
		out.Reserve(2);
		EXPECT_EQ(out.GetCapacity(), written.size());
		EXPECT_EQ(BytesOf(out), written);
		// An explicit reservation gives exactly the capacity asked for, without the growth rule.
		out.Reserve(100);
		EXPECT_EQ(out.GetCapacity(), 100u);
		EXPECT_EQ(BytesOf(out), written);

		OutputArchive empty(0);
		EXPECT_EQ(empty.GetCapacity(), 0u);
		EXPECT_EQ(empty.GetSize(), 0u);
		// With a capacity of 0 there is no array to share, so callers must expect null here.
		EXPECT_EQ(empty.ShareBytes(), nullptr);
	}

	TEST(Archive, SharedBytesStayAsTheyWereWhileTheArchiveWritesOn)
	{
		// Sixteen bytes leave room for everything written below, so a change of array can't be put
		// down to growth.
		OutputArchive out(16);
		out.WritePooledString("name");
		const uint32_t size = out.GetSize();
		std::shared_ptr<unsigned char[]> shared = out.ShareBytes();
		// Sharing itself copies nothing; both sides hold the same array until the archive next
		// writes.
		EXPECT_EQ(shared.get(), out.GetData());

		// Cut back and written again inside the capacity: still not in the shared array.
		out.Truncate(1);
		out.WriteRaw1('x');
		out.WritePooledString("name");
		EXPECT_EQ(Bytes(shared.get(), shared.get() + size), Concat({{0x04, 0x00}, Text("name")}));
		EXPECT_NE(shared.get(), out.GetData());
		EXPECT_TRUE(out.CheckConsistency());

		// The array outlives the archive.
		{
			OutputArchive gone(0);
			gone.WritePooledString("name");
			shared = gone.ShareBytes();
		}
		// The replaced array holds the same single string, so the size taken earlier still fits
		// it.
		InputArchive in(shared, size);
		std::string text;
		in.ReadPooledString(text);
		EXPECT_EQ(text, "name");
	}

	TEST(Archive, AMovedArchiveStillRefersBackToItsStrings)
	{
		OutputArchive first(0);
		first.WritePooledString("alpha");
		// The record of written strings has to travel with the bytes. If a move left it behind,
		// the next write would store a second copy of the word instead of a reference.
		OutputArchive moved(std::move(first));
		moved.WritePooledString("alpha");
		OutputArchive assigned(0);
		assigned = std::move(moved);
		assigned.WritePooledString("alpha");
		EXPECT_EQ(BytesOf(assigned), Concat({{0x05, 0x00}, Text("alpha"), {0x05, 0x06}, {0x05, 0x08}}));
		EXPECT_TRUE(assigned.CheckConsistency());
	}

	TEST(Archive, ASectionReadFromLaterOnResolvesStringsWrittenBeforeIt)
	{
		// The quick-save keeps one archive and reads its level part on its own.
		OutputArchive out(0);
		out.WritePooledString("Entity.Player");
		const uint32_t levelOffset = out.GetSize();
		out.WriteTag("ENTS", 0);
		out.WritePooledString("Entity.Player");
		const auto bytes = out.ShareBytes();

		// The reader gets the whole array and a start offset, not a slice. The name's back field
		// is at offset 21 and holds 19, which leads to offset 2, ahead of the section's start at
		// 15.
		InputArchive level(bytes, levelOffset, out.GetSize());
		EXPECT_EQ(level.GetPosition(), levelOffset);
		level.ExpectTag("ENTS");
		level.ReadVersion(0);
		mapped_const_string_ref name;
		level.ReadPooledString(name);
		EXPECT_EQ(name, InternString("Entity.Player"));

		// A start beyond the size is brought back to the size, so nothing remains to be read.
		InputArchive pastTheEnd(bytes, out.GetSize() + 10, out.GetSize());
		EXPECT_EQ(pastTheEnd.GetPosition(), out.GetSize());
		// A null array counts as having no bytes, whatever size is passed with it.
		InputArchive none(nullptr, 100);
		EXPECT_EQ(none.GetSize(), 0u);
		EXPECT_EQ(MessageOf([&] { none.ReadVarint(); }), "Unexpected end of stream");
	}

	// Random writes of every kind, with cuts back to earlier points, read back in
	// order after the last one. The written-string set must stay consistent with
	// the bytes through every cut, or a later back-reference would point at
	// bytes that were overwritten.
	TEST(Archive, RandomWritesAndCutsReadBackAsWritten)
	{
		enum Kind
		{
			Varint,
			Signed,
			Bool,
			Raw1,
			Raw4,
			Raw8,
			Raw16,
			Raw24,
			Tag,
			Text,
			Name,
			Vector,
			KindCount,
		};
		// Records one write so that it can be checked later. The start offset serves both as the
		// point to cut back to and as the position the reader must have on reaching this entry.
		// Which of the other fields matters depends on the kind.
		struct Op
		{
			uint32_t start;
			Kind kind;
			uint64_t number;
			std::array<unsigned char, 24> raw;
			std::string text;
			std::vector<uint32_t> values;
		};
		// The list holds an empty string, words that differ only in their last byte, one whose
		// length needs a two-byte varint, and one with bytes above 0x7F.
		const std::string words[] = {"", "a", "alpha", "alphb", "Entity", "HealthComponent", std::string(300, 'x'),
			"\xC3\xA9t\xC3\xA9"};
		// The fixed seed makes a failing run repeatable. Adding or reordering random draws changes
		// everything that follows.
		std::mt19937 random(20240611);
		auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };

		OutputArchive out(0);
		std::vector<Op> ops;
		for (int step = 0; step < 3000; ++step)
		{
			if (!ops.empty() && pick(40) == 0)
			{
				const uint32_t back = pick(static_cast<uint32_t>(std::min<std::size_t>(ops.size(), 20)));
				// Between one and twenty of the latest entries are dropped. With five entries and
				// back = 2, keep is 2: the archive is cut to where entry 2 began, and entries 2, 3
				// and 4 go from the list, so both sides still describe the same data.
				const std::size_t keep = ops.size() - back - 1;
				out.Truncate(ops[keep].start);
				ops.resize(keep);
				ASSERT_TRUE(out.CheckConsistency());
				continue;
			}
			Op op{out.GetSize(), static_cast<Kind>(pick(KindCount)), uint64_t(random()) << 32 | random(), {}, {}, {}};
			for (unsigned char& b : op.raw)
				b = static_cast<unsigned char>(random());
			// Shifting by 0 to 63 bits spreads the magnitudes. Without it nearly all numbers would
			// be huge, and the short varints would hardly be tried.
			op.number >>= pick(64);
			op.text = words[pick(std::size(words))];
			switch (op.kind)
			{
			case Varint:
				out.WriteVarint(static_cast<uint32_t>(op.number));
				break;
			case Signed:
				out.WriteSignedVarint(static_cast<int32_t>(op.number));
				break;
			case Bool:
				out.WriteBool(op.number & 1);
				break;
			case Raw1:
				out.WriteRaw1(op.raw[0]);
				break;
			case Raw4:
			{
				// WriteRaw4 is given a value that is exactly four bytes in size, so the bytes are
				// copied out of the longer buffer first.
				std::array<unsigned char, 4> four;
				std::memcpy(four.data(), op.raw.data(), 4);
				out.WriteRaw4(four);
				break;
			}
			case Raw8:
				out.WriteRaw8(op.number);
				break;
			case Raw16:
			{
				std::array<unsigned char, 16> sixteen;
				std::memcpy(sixteen.data(), op.raw.data(), 16);
				out.WriteRaw16(sixteen);
				break;
			}
			case Raw24:
				out.WriteRaw24(op.raw);
				break;
			case Tag:
				// The tag is the first four random bytes of the buffer. They need not be printable
				// and may include zero.
				out.WriteTag(reinterpret_cast<const char*>(op.raw.data()), static_cast<uint32_t>(op.number));
				break;
			case Text:
				out.WritePooledString(op.text);
				break;
			case Name:
				out.WritePooledString(InternStdString(op.text));
				break;
			case Vector:
				// Zero to four copies of one number, so empty vectors occur too.
				op.values.assign(pick(5), static_cast<uint32_t>(op.number));
				out.WriteVector(op.values);
				break;
			// Can't be drawn, since pick returns values below KindCount. The branch only completes
			// the switch.
			case KindCount:
				break;
			}
			ops.push_back(op);
			ASSERT_TRUE(out.CheckConsistency()) << step;
		}

		InputArchive in(out.ShareBytes(), out.GetSize());
		for (std::size_t i = 0; i < ops.size(); ++i)
		{
			const Op& op = ops[i];
			SCOPED_TRACE(i);
			// Checking the position before each read stops at the first entry after one that took
			// too many or too few bytes, instead of letting the error spread.
			ASSERT_EQ(in.GetPosition(), op.start);
			switch (op.kind)
			{
			case Varint:
				EXPECT_EQ(in.ReadVarint(), static_cast<uint32_t>(op.number));
				break;
			case Signed:
				EXPECT_EQ(in.ReadSignedVarint(), static_cast<int32_t>(op.number));
				break;
			case Bool:
				EXPECT_EQ(in.ReadBool(), (op.number & 1) != 0);
				break;
			case Raw1:
			case Raw4:
			case Raw16:
			case Raw24:
			{
				// Raw writes add no header, so the four sizes can be read back through the general
				// byte reader and compared in order.
				const uint32_t n = op.kind == Raw1 ? 1 : op.kind == Raw4 ? 4 : op.kind == Raw16 ? 16 : 24;
				std::array<unsigned char, 24> read{};
				in.ReadBytes(n, read.data());
				EXPECT_EQ(std::memcmp(read.data(), op.raw.data(), n), 0);
				break;
			}
			case Raw8:
			{
				uint64_t read;
				in.ReadRaw8(read);
				EXPECT_EQ(read, op.number);
				break;
			}
			case Tag:
			{
				// Built with an explicit length of four, because the random bytes may contain a
				// zero that would otherwise end the string early.
				const std::string tag(reinterpret_cast<const char*>(op.raw.data()), 4);
				in.ExpectTag(tag.c_str());
				// The highest possible limit accepts whatever version was written.
				EXPECT_EQ(in.ReadVersion(UINT32_MAX), static_cast<uint32_t>(op.number));
				break;
			}
			case Text:
			{
				std::string read;
				in.ReadPooledString(read);
				EXPECT_EQ(read, op.text);
				break;
			}
			case Name:
			{
				mapped_const_string_ref read;
				in.ReadPooledString(read);
				EXPECT_EQ(read, InternStdString(op.text));
				break;
			}
			case Vector:
			{
				std::vector<uint32_t> read;
				in.ReadVector(read);
				EXPECT_EQ(read, op.values);
				break;
			}
			case KindCount:
				break;
			}
		}
		EXPECT_EQ(in.GetRemaining(), 0u);
	}

	// A short, fixed fuzzing run of every reader over random bytes and over
	// mutated archives of the sample layout. Each run must end in CorruptData with
	// one of the archive's messages, or read through: never crash, overread or
	// throw anything else (the address sanitizer watches the reads).
	TEST(Archive, RandomAndMutatedBytesEndOnlyInCorruptData)
	{
		// The complete list of accepted outcomes for the runs below. The empty string, which
		// stands for reading through without an error, is left out on purpose, so each use has to
		// decide whether that is allowed.
		const std::set<std::string> messages = {"Unexpected end of stream", "Invalid tag", "Invalid version",
			"Size invalid or out of range", "Variable byte integer invalid or out of range", "Invalid bool value",
			"Invalid enum value.", "Invalid string size value", "Invalid string offset value",
			"Invalid string offset or size value", "String containing null"};
		std::mt19937 random(7);
		auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
		std::set<std::string> seen;

		for (int run = 0; run < 3000; ++run)
		{
			// Zero to 63 bytes, so empty input is tried as well.
			Bytes bytes(pick(64));
			for (uint8_t& b : bytes)
				b = static_cast<uint8_t>(random());
			const std::string message = fuzz::ReadWithEveryReader(bytes.data(), bytes.size());
			// Since the empty string is not in the set, random bytes must end in an error here,
			// and the same holds for the sample reader below.
			ASSERT_TRUE(messages.count(message)) << message;
			const std::string sample = fuzz::ReadSampleRecords(bytes.data(), bytes.size());
			ASSERT_TRUE(messages.count(sample)) << sample;
			seen.insert(message);
			seen.insert(sample);
		}

		int readThrough = 0;
		for (int run = 0; run < 3000; ++run)
		{
			OutputArchive out(0);
			fuzz::WriteSampleRecords(out, pick(1000), 1 + pick(8));
			Bytes bytes = BytesOf(out);
			// Flip, replace, insert, drop and cut bytes.
			for (uint32_t edits = 1 + pick(3); edits > 0; --edits)
			{
				// Picks an existing byte, which requires the data not to be empty; the check at
				// the end of the loop body guarantees that for the next edit.
				const std::size_t at = pick(static_cast<uint32_t>(bytes.size()));
				switch (pick(5))
				{
				case 0:
					// Flips a single bit, the smallest possible damage.
					bytes[at] ^= static_cast<uint8_t>(1u << pick(8));
					break;
				case 1:
					bytes[at] = static_cast<uint8_t>(random());
					break;
				case 2:
					bytes.insert(bytes.begin() + at, static_cast<uint8_t>(random()));
					break;
				case 3:
					bytes.erase(bytes.begin() + at);
					break;
				case 4:
					// Cuts everything from the chosen byte on. With at = 0 nothing is left.
					bytes.resize(at);
					break;
				}
				// Another edit would call pick(0), a division by zero, so editing stops here.
				if (bytes.empty())
					break;
			}
			const std::string sample = fuzz::ReadSampleRecords(bytes.data(), bytes.size());
			// An edit can turn one valid value into another, so a clean read is a legitimate
			// result here and is only counted.
			if (sample.empty())
				++readThrough;
			else
				ASSERT_TRUE(messages.count(sample)) << sample;
			seen.insert(sample);
			const std::string message = fuzz::ReadWithEveryReader(bytes.data(), bytes.size());
			ASSERT_TRUE(messages.count(message)) << message;
			seen.insert(message);
		}
		// The runs reached the checks they are meant to reach.
		EXPECT_GT(readThrough, 0);
		// Guards against the loops passing for the wrong reason, for example if every input were
		// rejected at the first tag. A change to the seed or the sample layout can make a message
		// disappear from this set.
		for (const char* message : {"Unexpected end of stream", "Invalid tag", "Size invalid or out of range",
				 "Invalid bool value", "Invalid enum value.", "Invalid string offset value"})
			EXPECT_TRUE(seen.count(message)) << message;
	}

	TEST(Archive, UnmutatedSampleRecordsReadThrough)
	{
		OutputArchive out(0);
		fuzz::WriteSampleRecords(out, 1, 50);
		const Bytes bytes = BytesOf(out);
		// The baseline for the mutated runs: without damage, the sample reader must report no
		// error.
		EXPECT_EQ(fuzz::ReadSampleRecords(bytes.data(), bytes.size()), "");
	}
}
