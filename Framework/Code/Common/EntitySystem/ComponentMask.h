#pragma once

#include <cstdint>
#include <stdexcept>

namespace vek
{
	// One bit per component type index: the component types of an entity or of
	// an entity definition, and the types that still keep an entity alive. At
	// most 96 types exist, so three words hold every mask. Every access checks
	// its index and throws std::out_of_range "invalid bitset<N> position" above
	// 95: callers and saved data rely on that text, whatever the standard
	// library would say.
	class ComponentMask
	{
	public:
		static constexpr int32_t Size = 96;

		bool Test(int32_t index) const { return (words_[WordOf(index)] >> BitOf(index)) & 1u; }
		ComponentMask& Set(int32_t index, bool value = true)
		{
			const uint32_t bit = 1u << BitOf(index);
			uint32_t& word = words_[WordOf(index)];
			word = value ? (word | bit) : (word & ~bit);
			return *this;
		}
		ComponentMask& Reset(int32_t index) { return Set(index, false); }

		// Calls visit(index) for each set bit, from the lowest index up.
		template<class Visit>
		void ForEachSet(const Visit& visit) const
		{
			for (int w = 0; w < WordCount; ++w)
				for (uint32_t word = words_[w]; word != 0; word &= word - 1)
					visit(int32_t(w * 32 + __builtin_ctz(word)));
		}

		bool Any() const { return (words_[0] | words_[1] | words_[2]) != 0; }
		bool None() const { return !Any(); }
		int32_t Count() const
		{
			return __builtin_popcount(words_[0]) + __builtin_popcount(words_[1]) + __builtin_popcount(words_[2]);
		}

		ComponentMask& operator|=(const ComponentMask& other)
		{
			for (int i = 0; i < WordCount; ++i)
				words_[i] |= other.words_[i];
			return *this;
		}
		ComponentMask& operator&=(const ComponentMask& other)
		{
			for (int i = 0; i < WordCount; ++i)
				words_[i] &= other.words_[i];
			return *this;
		}

		friend bool operator==(const ComponentMask& a, const ComponentMask& b)
		{
			return a.words_[0] == b.words_[0] && a.words_[1] == b.words_[1] && a.words_[2] == b.words_[2];
		}
		friend ComponentMask operator|(ComponentMask a, const ComponentMask& b) { return a |= b; }
		friend ComponentMask operator&(ComponentMask a, const ComponentMask& b) { return a &= b; }

	private:
		static constexpr int WordCount = 3;

		static int32_t WordOf(int32_t index)
		{
			if (index < 0 || index >= Size)
				throw std::out_of_range("invalid bitset<N> position");
			return index >> 5;
		}
		static int32_t BitOf(int32_t index) { return index & 31; }

		uint32_t words_[WordCount] = {0, 0, 0};
	};
}
