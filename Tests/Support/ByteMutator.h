#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

namespace vek::test
{
	// The seeded mutations of the readers' deterministic fuzz runs, which stand
	// in for the libFuzzer targets where clang is not used.
	class ByteMutator
	{
	public:
		explicit ByteMutator(std::uint32_t seed) : random_(seed) {}

		// A number below the bound (which must be above 0).
		std::size_t Pick(std::size_t below)
		{
			return std::uniform_int_distribution<std::size_t>(0, below - 1)(random_);
		}

		// One to four random bytes anywhere.
		void ChangeBytes(std::string& bytes)
		{
			for (std::size_t n = 1 + Pick(4); n > 0; --n)
				bytes[Pick(bytes.size())] = static_cast<char>(Pick(256));
		}

		// An extreme value written as a little-endian 16- or 32-bit field
		// anywhere: what a damaged count or offset looks like.
		void ExtremeField(std::string& bytes)
		{
			static const std::uint32_t values[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
			const std::uint32_t value = values[Pick(std::size(values))];
			const std::size_t width = Pick(2) ? 2 : 4;
			if (bytes.size() < width)
				return;
			const std::size_t at = Pick(bytes.size() - width + 1);
			for (std::size_t i = 0; i < width; ++i)
				bytes[at + i] = static_cast<char>(value >> (8 * i));
		}

		// One mutation, each kind a third of the time: ChangeBytes, ExtremeField,
		// or the bytes cut short anywhere.
		void Mutate(std::string& bytes)
		{
			switch (Pick(3))
			{
			case 0:
				ChangeBytes(bytes);
				break;
			case 1:
				ExtremeField(bytes);
				break;
			default:
				bytes = bytes.substr(0, Pick(bytes.size()));
				break;
			}
		}

	private:
		std::mt19937 random_;
	};
}
