/*
 * Fills and searches the two-way tables between enumeration values and names, and supplies the one
 * for the easing curves. Reading a curve from a stream goes through ReadEnum, which looks the word
 * up in that table.
 */
#include "Common/Shared/EnumTools.h"

namespace vek
{
	EnumNameTable::EnumNameTable(std::initializer_list<std::pair<int32_t, const char*>> pairs)
	{
		for (const auto& [value, name] : pairs)
			Add(value, name);
	}

	void EnumNameTable::Add(int32_t value, const char* name)
	{
		const mapped_const_string_ref pooled = InternString(name);
		names_[value] = pooled;
		// Keyed by the pooled characters, not the caller's pointer, which may not outlive the
		// call. A reused value keeps its older name findable: after {0, "a"} and {0, "b"}, both
		// names give 0.
		values_[pooled.c_str()] = value;
	}

	const int32_t* EnumNameTable::FindValue(const char* name) const
	{
		const auto found = values_.find(name ? name : "");
		return found == values_.end() ? nullptr : &found->second;
	}

	const mapped_const_string_ref* EnumNameTable::FindName(int32_t value) const
	{
		const auto found = names_.find(value);
		return found == names_.end() ? nullptr : &found->second;
	}

	namespace MathTools
	{
		const EnumNameTable& GetEnumNameTable(InterpolationMethodEnum)
		{
			static const EnumNameTable table{
				{Linear, "Linear"},
				{Quadratic, "Quadratic"},
				{SmoothQuadratic, "SmoothQuadratic"},
				{Cubic, "Cubic"},
				{SmoothStep, "SmoothStep"},
				{InvLinear, "InvLinear"},
				{InvQuadratic, "InvQuadratic"},
				{InvSmoothQuadratic, "InvSmoothQuadratic"},
				{InvCubic, "InvCubic"},
				{InvSmoothStep, "InvSmoothStep"},
				{One, "One"},
				{Zero, "Zero"},
			};
			return table;
		}

		std::istream& operator>>(std::istream& in, InterpolationMethodEnum& value)
		{
			return EnumTools::ReadEnum(in, value);
		}
	}
}
