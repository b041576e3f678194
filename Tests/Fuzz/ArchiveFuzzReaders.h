#pragma once

// The archive readers driven by arbitrary bytes, shared by the libFuzzer target
// and the deterministic run in the unit tests. Outside data must never crash the
// program: every run here either reads through or ends in
// InputArchive::CorruptData. A broken invariant aborts, which both the fuzzer
// and the tests report.

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek::fuzz
{
	inline void Require(bool condition, const char* what)
	{
		if (!condition)
		{
			std::fprintf(stderr, "archive fuzz: %s\n", what);
			std::abort();
		}
	}

	// A copy of the bytes in an array of exactly their size, so that a read one
	// byte past the end is a heap overflow the address sanitizer sees.
	inline InputArchive ArchiveOver(const uint8_t* data, std::size_t size)
	{
		const uint32_t length = static_cast<uint32_t>(std::min<std::size_t>(size, 0xFFFFFFFFu));
		std::shared_ptr<unsigned char[]> bytes(new unsigned char[length]);
		if (length != 0)
			std::memcpy(bytes.get(), data, length);
		return InputArchive(bytes, length);
	}

	// Room for count elements when the archive can hold them, and for fewer
	// otherwise: a read of more elements than there are bytes must throw before it
	// copies anything, and an overflow of the short destination would show it
	// didn't.
	template<class T>
	std::vector<T> RoomFor(uint32_t count, const InputArchive& in)
	{
		const uint64_t fit = in.GetRemaining() / sizeof(T);
		return std::vector<T>(static_cast<std::size_t>(std::min<uint64_t>(count, fit + 1)));
	}

	// One read chosen by the op byte. The counts of the array reads come from the
	// data, as they do in every real reader.
	inline void ReadOne(InputArchive& in, unsigned char op)
	{
		struct Raw16
		{
			unsigned char bytes[16];
		};
		struct Raw24
		{
			unsigned char bytes[24];
		};
		switch (op % 20)
		{
		case 0:
			in.ReadVarint();
			break;
		case 1:
			in.ReadSignedVarint();
			break;
		case 2:
			in.ReadBool();
			break;
		case 3:
			in.ExpectTag("QM2S");
			break;
		case 4:
			in.ReadVersion(op >> 5);
			break;
		case 5:
		{
			std::string text;
			in.ReadPooledString(text);
			Require(text.find('\0') == std::string::npos, "a string read with a NUL in it");
			break;
		}
		case 6:
		{
			// Interned strings stay for the life of the process: intern only short
			// ones, so a long fuzzing session doesn't fill the memory with them.
			std::optional<std::string> text;
			InputArchive peek = in;
			try
			{
				std::string read;
				peek.ReadPooledString(read);
				text = read;
			}
			catch (const InputArchive::CorruptData&)
			{
			}
			if (text && text->size() > 16)
			{
				std::string read;
				in.ReadPooledString(read);
				break;
			}
			mapped_const_string_ref name;
			in.ReadPooledString(name);
			Require(text && name.ToStdString() == *text, "interned and copied strings differ");
			Require(in.GetPosition() == peek.GetPosition(), "interned and copied strings end apart");
			break;
		}
		case 7:
		{
			uint32_t value;
			in.ReadRaw4(value);
			break;
		}
		case 8:
		{
			double value;
			in.ReadRaw8(value);
			break;
		}
		case 9:
		{
			Raw16 value;
			in.ReadRaw16(value);
			break;
		}
		case 10:
		{
			Raw24 value;
			in.ReadRaw24(value);
			break;
		}
		case 11:
		{
			const uint32_t count = in.ReadCount(1);
			std::vector<unsigned char> bytes(count);
			in.ReadBytes(count, bytes.data());
			break;
		}
		case 12:
		case 13:
		case 14:
		{
			const uint32_t count = in.ReadVarint();
			const uint32_t before = in.GetRemaining();
			const uint32_t elementSize = op % 20 == 12 ? 4 : op % 20 == 13 ? 8 : 16;
			if (elementSize == 4)
			{
				auto dest = RoomFor<uint32_t>(count, in);
				in.ReadRawArray4(dest.data(), count);
			}
			else if (elementSize == 8)
			{
				auto dest = RoomFor<uint64_t>(count, in);
				in.ReadRawArray8(dest.data(), count);
			}
			else
			{
				auto dest = RoomFor<Raw16>(count, in);
				in.ReadRawArray16(dest.data(), count);
			}
			Require(uint64_t(count) * elementSize <= before, "an array read more than there was");
			break;
		}
		case 15:
		{
			std::vector<uint32_t> values;
			in.ReadVector(values);
			break;
		}
		case 16:
			in.ReadEnum<MathTools::InterpolationMethodEnum>();
			break;
		case 17:
		{
			const uint32_t count = in.ReadVarint();
			const uint32_t before = in.GetRemaining();
			const uint32_t position = in.GetPosition();
			auto dest = RoomFor<uint64_t>(count, in);
			in.TryReadRawArray8(dest.data(), count);
			if (in.HasFailed())
				Require(in.GetPosition() == position, "a failed array read moved on");
			else
				Require(uint64_t(count) * 8 <= before, "an array read more than there was");
			break;
		}
		case 18:
			in.ReadCount(1 + (op >> 5));
			break;
		case 19:
			// Skipping forward only, so that every run ends.
			in.SetPosition(in.GetPosition() + (op >> 5));
			break;
		}
	}

	// Reads the data with every reader in turn, each chosen by the next byte of the
	// data itself, until the data runs out or turns out malformed. Returns the
	// message of the CorruptData that ended the run.
	inline std::string ReadWithEveryReader(const uint8_t* data, std::size_t size)
	{
		InputArchive in = ArchiveOver(data, size);
		try
		{
			for (;;)
			{
				unsigned char op;
				in.ReadRaw1(op);
				ReadOne(in, op);
				Require(in.GetPosition() <= in.GetSize(), "read position past the size");
			}
		}
		catch (const InputArchive::CorruptData& error)
		{
			if (in.HasFailed())
			{
				// Once failed, every read fails, even of bytes that are there.
				in.SetPosition(0);
				try
				{
					unsigned char byte;
					in.ReadRaw1(byte);
					Require(false, "a failed archive read again");
				}
				catch (const InputArchive::CorruptData&)
				{
				}
			}
			return error.what();
		}
	}

	// A small save-like layout: a "QM2S" header, then records framed by their own
	// tag and version holding names, numbers, flags and a vector. Mutating what
	// WriteSampleRecords makes and reading it with ReadSampleRecords goes through
	// the paths of real readers, back-references included.
	inline void WriteSampleRecords(OutputArchive& out, uint32_t seed, uint32_t count)
	{
		static const char* const names[] = {"Entity", "HealthComponent", "Door", "Entity.Player", "a"};
		out.WriteTag("QM2S", 1);
		out.WriteVarint(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			seed = seed * 1664525u + 1013904223u;
			out.WriteTag("Rcrd", seed % 2);
			out.WritePooledString(names[seed % 5]);
			out.WriteSignedVarint(static_cast<int32_t>(seed) >> (seed % 31));
			out.WriteBool(seed & 1);
			out.WriteRaw4(static_cast<float>(seed % 1000) * 0.25f);
			out.WriteVector(std::vector<uint32_t>(seed % 4, seed));
			out.WriteSignedVarint(static_cast<int32_t>(seed % MathTools::InterpolationMethodCount));
		}
	}

	// Returns the message of the CorruptData that stopped the reading, or "" when
	// every record was read.
	inline std::string ReadSampleRecords(const uint8_t* data, std::size_t size)
	{
		InputArchive in = ArchiveOver(data, size);
		try
		{
			in.ExpectTag("QM2S");
			in.ReadVersion(1);
			// A record takes at least 14 bytes.
			const uint32_t count = in.ReadCount(14);
			for (uint32_t i = 0; i < count; ++i)
			{
				in.ExpectTag("Rcrd");
				in.ReadVersion(1);
				std::string name;
				in.ReadPooledString(name);
				in.ReadSignedVarint();
				in.ReadBool();
				float value;
				in.ReadRaw4(value);
				std::vector<uint32_t> values;
				in.ReadVector(values);
				in.ReadEnum<MathTools::InterpolationMethodEnum>();
			}
			return "";
		}
		catch (const InputArchive::CorruptData& error)
		{
			return error.what();
		}
	}
}
