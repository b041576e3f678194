#include "Common/Shared/Variant.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cerrno>
#include <cfloat>
#include <cstdlib>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

namespace vek
{
	namespace
	{
		template<class... F>
		struct Overloaded : F...
		{
			using F::operator()...;
		};
		template<class... F>
		Overloaded(F...) -> Overloaded<F...>;

		// The written text form of each alternative (see Variant.h); the
		// lenient conversions read it back.
		void WriteTextForm(std::ostream& out, const Variant::Storage& value)
		{
			std::visit(Overloaded{
				[](std::monostate) {},
				[&](const char* chars) { out << (chars ? chars : ""); },
				[&](const auto& held) { out << held; },
			}, value);
		}

		// Formatted reads that keep what they read before a failure, so that the
		// To... conversions can return the components read. The separators of
		// the vector forms are skipped as any one character.
		bool ReadLenient(std::istream& in, int32_t& out)
		{
			in >> out;
			return !in.fail();
		}

		bool ReadLenient(std::istream& in, float& out)
		{
			in >> out;
			return !in.fail();
		}

		bool ReadLenient(std::istream& in, std::string& out)
		{
			in >> out;
			return !in.fail();
		}

		bool ReadLenient(std::istream& in, fpVector2& out)
		{
			in >> out.x;
			in.get();
			in >> out.y;
			return !in.fail();
		}

		bool ReadLenient(std::istream& in, Color4& out)
		{
			in >> out.r;
			in.get();
			in >> out.g;
			in.get();
			in >> out.b;
			in.get();
			in >> out.a;
			return !in.fail();
		}

		// The held value when it is a T; otherwise its text form read as a T,
		// where text left unread does not matter. out holds what was read
		// (partly on failure, with the components not reached left at zero).
		template<class T>
		bool ConvertLenient(const Variant::Storage& value, T& out)
		{
			out = T{};
			if (const T* held = std::get_if<T>(&value))
			{
				out = *held;
				return true;
			}
			if (value.index() == 0)
				return false;
			std::stringstream stream;
			WriteTextForm(stream, value);
			return ReadLenient(stream, out);
		}

		// True when the stream read without failure and nothing is left after
		// the value, not even white space.
		bool ConsumedWhole(std::istream& in)
		{
			if (in.fail())
				return false;
			return in.eof() || in.peek() == std::char_traits<char>::eof();
		}

		// The strict readers of stored texts: the whole text must be one value.
		bool ReadStrict(const std::string& text, int32_t& out)
		{
			return boost::conversion::try_lexical_convert(text, out);
		}

		bool ReadStrict(const std::string& text, float& out)
		{
			return boost::conversion::try_lexical_convert(text, out);
		}

		bool ReadStrict(const std::string& text, fpVector2& out)
		{
			std::istringstream in(text);
			fpVector2 read;
			ReadLenient(in, read);
			if (!ConsumedWhole(in))
				return false;
			out = read;
			return true;
		}

		template<class T>
		bool ReadStrict(const std::string& text, T& out)
		{
			std::istringstream in(text);
			T read;
			in >> read;
			if (!ConsumedWhole(in))
				return false;
			out = read;
			return true;
		}

		template<class T>
		bool ReadStrictInto(const std::string& text, Variant::Storage& value)
		{
			T read{};
			if (!ReadStrict(text, read))
				return false;
			value = read;
			return true;
		}

		template<class T>
		bool StrictTextEquals(const std::string& text, const T& value)
		{
			T read{};
			return ReadStrict(text, read) && read == value;
		}

		// What the C library's atoi reads: leading blanks, a sign, digits up to
		// the first other character, 0 without digits. A number outside the
		// 32-bit range (where atoi's result is undefined) gives no value.
		std::optional<int32_t> ReadLikeAtoi(const std::string& text)
		{
			errno = 0;
			const long long read = std::strtoll(text.c_str(), nullptr, 10);
			if (errno == ERANGE || read < std::numeric_limits<int32_t>::min()
				|| read > std::numeric_limits<int32_t>::max())
				return std::nullopt;
			return static_cast<int32_t>(read);
		}

		// The C library's atof, narrowed to float. A value beyond the float
		// range becomes an infinity of its sign instead of an undefined
		// conversion.
		float ReadLikeAtof(const std::string& text)
		{
			const double read = std::strtod(text.c_str(), nullptr);
			if (read > FLT_MAX)
				return std::numeric_limits<float>::infinity();
			if (read < -FLT_MAX)
				return -std::numeric_limits<float>::infinity();
			return static_cast<float>(read);
		}
	}

	Variant Variant::FromCharPointer(const char* chars)
	{
		Variant result;
		result.value_ = chars;
		return result;
	}

	int32_t Variant::ToInt() const
	{
		int32_t result = 0;
		return ConvertLenient(value_, result) ? result : 0;
	}

	bool Variant::TryInt() const
	{
		int32_t result = 0;
		return ConvertLenient(value_, result);
	}

	std::optional<float> Variant::ToFloat() const
	{
		return std::visit(Overloaded{
			[](int32_t held) -> std::optional<float> { return static_cast<float>(held); },
			[](float held) -> std::optional<float> { return held; },
			[](const std::string& held) -> std::optional<float> { return ReadLikeAtof(held); },
			[](const auto&) -> std::optional<float> { return std::nullopt; },
		}, value_);
	}

	bool Variant::TryFloat() const
	{
		float result = 0.0f;
		return ConvertLenient(value_, result);
	}

	std::string Variant::ToString() const
	{
		std::string result;
		return ConvertLenient(value_, result) ? result : std::string();
	}

	bool Variant::TryString() const
	{
		std::string result;
		return ConvertLenient(value_, result);
	}

	std::optional<fpVector2> Variant::AsVector2() const
	{
		fpVector2 result;
		if (ConvertLenient(value_, result))
			return result;
		return std::nullopt;
	}

	fpVector2 Variant::ToVector2() const
	{
		fpVector2 result;
		ConvertLenient(value_, result);
		return result;
	}

	bool Variant::TryVector2() const
	{
		fpVector2 result;
		return ConvertLenient(value_, result);
	}

	std::optional<Color4> Variant::AsColor4() const
	{
		Color4 result;
		if (ConvertLenient(value_, result))
			return result;
		return std::nullopt;
	}

	Color4 Variant::ToColor4() const
	{
		Color4 result;
		ConvertLenient(value_, result);
		return result;
	}

	bool Variant::TryBool() const
	{
		if (GetIf<int32_t>())
			return true;
		if (const std::string* text = GetIf<std::string>())
			return ParseBoolText(*text).has_value();
		return false;
	}

	bool Variant::SetFromText(const std::string& text)
	{
		switch (value_.index())
		{
		case TypeInt + 1:
			return ReadStrictInto<int32_t>(text, value_);
		case TypeFloat + 1:
			return ReadStrictInto<float>(text, value_);
		case TypeString + 1:
			value_ = text;
			return true;
		case TypeVector2 + 1:
			return ReadStrictInto<fpVector2>(text, value_);
		case TypeVector3 + 1:
			return ReadStrictInto<fpVector3>(text, value_);
		case TypeRect + 1:
			return ReadStrictInto<fpRect>(text, value_);
		case TypeColor4 + 1:
			return ReadStrictInto<Color4>(text, value_);
		default:	// empty, or characters the Variant does not own
			return false;
		}
	}

	bool Variant::EqualsText(const std::string& text) const
	{
		return std::visit(Overloaded{
			[](std::monostate) { return false; },
			[&](int32_t held) { return ReadLikeAtoi(text) == held; },
			[](const char*) { return false; },
			[&](const std::string& held) { return held == text; },
			[&](const auto& held) { return StrictTextEquals(text, held); },
		}, value_);
	}

	std::string VariantToString(const Variant& value)
	{
		return value.ToString();
	}

	std::optional<bool> ParseBoolText(const std::string& text)
	{
		if (text.empty())
			return std::nullopt;
		switch (text[0])
		{
		case '0':
		case 'F':
		case 'f':
			return false;
		case '1':
		case 'T':
		case 't':
			return true;
		default:
			return std::nullopt;
		}
	}

	bool PropertyValueToBool(const Variant& value)
	{
		if (const int32_t* held = value.GetIf<int32_t>())
			return *held != 0;
		if (const std::string* text = value.GetIf<std::string>())
			return ParseBoolText(*text).value_or(false);
		return false;
	}
}
