#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Common/Shared/Vector3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vek
{
	// The program's typed value: a setting, a property of a level or entity
	// file, a script node's parameter. It is empty or holds one value of eight
	// alternatives and converts between them through their text forms:
	// leniently when a value is read (ToInt, ToString, ...), strictly when a
	// stored text is parsed back (SetFromText). Nothing here throws; a failed
	// conversion gives no value, 0, "" or false. Booleans are held as the
	// integers 0 and 1.
	//
	// The conversions named To.../As... and SetFromText/EqualsText expect a held
	// value; on an empty Variant they give the failed result.
	class Variant
	{
	public:
		// The alternatives' numbers: callers switch on them, so the order is fixed.
		enum Type : int32_t
		{
			TypeInt = 0,
			TypeCharPointer = 1,	// characters the Variant does not own
			TypeFloat = 2,
			TypeString = 3,
			TypeVector2 = 4,
			TypeVector3 = 5,
			TypeRect = 6,
			TypeColor4 = 7,
		};

		// Index 0 is the empty state; alternative n of Type is index n + 1.
		using Storage = std::variant<std::monostate, int32_t, const char*, float, std::string, fpVector2, fpVector3,
			fpRect, Color4>;

		Variant() = default;
		Variant(int32_t value) : value_(value) {}
		Variant(bool value) : value_(int32_t(value ? 1 : 0)) {}
		Variant(float value) : value_(value) {}
		// Copies the characters: a text given as a C string is held as a
		// std::string. A null pointer is taken as "".
		Variant(const char* text) : value_(std::string(text ? text : "")) {}
		Variant(const std::string& text) : value_(text) {}
		Variant(std::string&& text) : value_(std::move(text)) {}
		Variant(const fpVector2& value) : value_(value) {}
		Variant(const fpVector3& value) : value_(value) {}
		Variant(const fpRect& value) : value_(value) {}
		Variant(const Color4& value) : value_(value) {}

		// Holds the pointer itself (TypeCharPointer); the characters must outlive
		// the Variant and every copy of it. A null pointer reads as "".
		static Variant FromCharPointer(const char* chars);

		bool HasValue() const { return value_.index() != 0; }
		// The held alternative; TypeInt for an empty Variant (check HasValue).
		Type GetType() const { return HasValue() ? Type(value_.index() - 1) : TypeInt; }
		// The held value of alternative T, or null.
		template<class T>
		const T* GetIf() const
		{
			return std::get_if<T>(&value_);
		}
		const Storage& GetStorage() const { return value_; }
		void Clear() { value_ = std::monostate(); }

		// Lenient conversions: the value's text form read back as the target.
		int32_t ToInt() const;
		bool TryInt() const;
		// The direct conversion: int, float and text (atof) give a value, the
		// other alternatives none.
		std::optional<float> ToFloat() const;
		bool TryFloat() const;
		std::string ToString() const;
		bool TryString() const;
		std::optional<fpVector2> AsVector2() const;
		// The components read before a failure, the others 0: "5" gives (5, 0).
		fpVector2 ToVector2() const;
		bool TryVector2() const;
		std::optional<Color4> AsColor4() const;
		Color4 ToColor4() const;
		// An int, or a text whose first character is '0', 'F', 'f', '1', 'T' or 't'.
		bool TryBool() const;

		// Parses text strictly into the held alternative: the whole text must be
		// a value of it. On false the value is unchanged.
		bool SetFromText(const std::string& text);
		// Whether text, read as the held alternative, equals the value.
		bool EqualsText(const std::string& text) const;

	private:
		Storage value_;
	};

	// The same as value.ToString().
	std::string VariantToString(const Variant& value);

	// From the first character: '0', 'F' or 'f' false; '1', 'T' or 't' true;
	// anything else (the empty text too) no value. No white space is skipped.
	std::optional<bool> ParseBoolText(const std::string& text);

	// An int that is not 0, or a text for which ParseBoolText gives true; every
	// other value (and an empty Variant) is false.
	bool PropertyValueToBool(const Variant& value);
}
