// The settings handler's files: the definition files of the bundle and the
// player's "settings.xml" in the save folder.

#include "Common/Engine/Data/SettingsHandler.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/Timer.h"
#include "Posix/Engine/FileHandler.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vek
{
	namespace
	{
		// A float in the fewest digits that read back to the same float, so that a
		// stored value survives the next start unchanged (six digits would turn
		// 1/3 into 0.333332986); 0.5 is still "0.5".
		void AppendShortest(std::string& out, float value)
		{
			char digits[32];
			const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
			out.append(digits, written.ptr);
		}

		template<class... Components>
		std::string JoinShortest(Components... components)
		{
			std::string text;
			((text.empty() ? void() : text.push_back(';'), AppendShortest(text, components)), ...);
			return text;
		}

		// The text a stored setting is written as: Variant::ToString, except that
		// floats, alone or as components, keep every digit they need.
		std::string StoredText(const Variant& value)
		{
			if (const float* held = value.GetIf<float>())
				return JoinShortest(*held);
			if (const fpVector2* held = value.GetIf<fpVector2>())
				return JoinShortest(held->x, held->y);
			if (const fpVector3* held = value.GetIf<fpVector3>())
				return JoinShortest(held->x, held->y, held->z);
			if (const fpRect* held = value.GetIf<fpRect>())
				return JoinShortest(held->x, held->y, held->width, held->height);
			if (const Color4* held = value.GetIf<Color4>())
				return JoinShortest(held->r, held->g, held->b, held->a);
			return value.ToString();
		}

		const char* SkipWhiteSpace(const char* text)
		{
			while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
				++text;
			return text;
		}

		// A number beyond the float range becomes an infinity of its sign
		// instead of an undefined conversion.
		float NarrowToFloat(double value)
		{
			if (value > FLT_MAX)
				return std::numeric_limits<float>::infinity();
			if (value < -FLT_MAX)
				return -std::numeric_limits<float>::infinity();
			return static_cast<float>(value);
		}

		// The next number of a component list; the cursor moves past it.
		float ReadComponent(const char*& cursor)
		{
			return NarrowToFloat(ParseFloat(cursor));
		}

		// The default of a definition element by its type, or none for a type
		// that is not one of the six: such an element declares nothing, and its
		// "DefaultValue" is not even looked at.
		std::optional<Variant> ReadDefaultValue(const pugi::xml_node& element, const std::string& type)
		{
			const bool known = type == "int" || type == "float" || type == "bool" || type == "string"
				|| type == "vec2" || type == "vec3";
			if (!known)
				return std::nullopt;

			const char* text = nullptr;
			Xml::GetRequiredAttributeText(element, "DefaultValue", text);
			if (type == "int")
				return Variant(ParseInt(text));
			if (type == "bool")
				return Variant(int32_t(ParseBool(text) ? 1 : 0));
			if (type == "string")
				return Variant(std::string(text));

			const char* cursor = SkipWhiteSpace(text);
			if (type == "float")
				return Variant(ReadComponent(cursor));
			fpVector2 vector2;
			vector2.x = ReadComponent(cursor);
			SkipSeparator(cursor);
			vector2.y = ReadComponent(cursor);
			if (type == "vec2")
				return Variant(vector2);
			fpVector3 vector3;
			vector3.x = vector2.x;
			vector3.y = vector2.y;
			SkipSeparator(cursor);
			vector3.z = ReadComponent(cursor);
			return Variant(vector3);
		}

		// An optional bound of the definition element; a text that is not a
		// finite number is an error of the file, as a missing attribute is.
		void ReadBound(const pugi::xml_node& element, const char* name, double& bound)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			if (!attribute)
				return;
			const char* text = attribute.value();
			char* end = nullptr;
			const double value = std::strtod(text, &end);
			if (end == text || *SkipWhiteSpace(end) != '\0' || !std::isfinite(value))
				throw std::runtime_error(std::string("Bad attribute ") + name + ": '" + text + "'");
			bound = value;
		}

		SettingsHandler::Range ReadRange(const pugi::xml_node& element, const std::string& type)
		{
			SettingsHandler::Range range;
			if (type == "bool")
				range = {0.0, 1.0};
			ReadBound(element, "Minimum", range.minimum);
			ReadBound(element, "Maximum", range.maximum);
			if (range.minimum > range.maximum)
				throw std::runtime_error("Minimum above Maximum");
			return range;
		}

		std::string RangeText(const SettingsHandler::Range& range)
		{
			std::ostringstream text;
			if (std::isfinite(range.minimum) && std::isfinite(range.maximum))
				text << "between " << range.minimum << " and " << range.maximum;
			else if (std::isfinite(range.minimum))
				text << "at least " << range.minimum;
			else
				text << "at most " << range.maximum;
			return text.str();
		}

		enum class StoredFault
		{
			None,
			NotFinite,
			OutOfRange,
		};

		// One number held to the range: None, or the fault with the number put
		// right (the fallback's business when it is not finite).
		StoredFault RestrictNumber(float& number, const SettingsHandler::Range& range)
		{
			if (!std::isfinite(number))
				return StoredFault::NotFinite;
			const double clamped = std::clamp(static_cast<double>(number), range.minimum, range.maximum);
			if (clamped == number)
				return StoredFault::None;
			number = static_cast<float>(clamped);
			return StoredFault::OutOfRange;
		}

		// Each component of the held vector to the range; a component that is
		// not finite makes the whole value the fallback.
		template<class T, std::size_t N>
		StoredFault RestrictComponents(Variant& value, T held, float T::*const (&components)[N], const Variant& fallback,
			const SettingsHandler::Range& range)
		{
			StoredFault worst = StoredFault::None;
			for (float T::*component : components)
			{
				const StoredFault fault = RestrictNumber(held.*component, range);
				if (fault == StoredFault::NotFinite)
				{
					value = fallback;
					return fault;
				}
				if (fault != StoredFault::None)
					worst = fault;
			}
			if (worst != StoredFault::None)
				value = Variant(held);
			return worst;
		}

		// Holds a number, or each component of a vector, to the setting's
		// range: a value that is not finite becomes the default, one outside
		// the range the nearest value inside it. Texts pass unchecked.
		StoredFault Restrict(Variant& value, const Variant& fallback, const SettingsHandler::Range& range)
		{
			static constexpr float fpVector2::*pair[] = {&fpVector2::x, &fpVector2::y};
			static constexpr float fpVector3::*triple[] = {&fpVector3::x, &fpVector3::y, &fpVector3::z};
			if (const int32_t* held = value.GetIf<int32_t>())
			{
				const double clamped =
					std::clamp(static_cast<double>(*held), std::ceil(range.minimum), std::floor(range.maximum));
				if (clamped == *held)
					return StoredFault::None;
				value = Variant(static_cast<int32_t>(clamped));
				return StoredFault::OutOfRange;
			}
			if (const float* held = value.GetIf<float>())
			{
				float number = *held;
				const StoredFault fault = RestrictNumber(number, range);
				if (fault == StoredFault::NotFinite)
					value = fallback;
				else if (fault == StoredFault::OutOfRange)
					value = Variant(number);
				return fault;
			}
			if (const fpVector2* held = value.GetIf<fpVector2>())
				return RestrictComponents(value, *held, pair, fallback, range);
			if (const fpVector3* held = value.GetIf<fpVector3>())
				return RestrictComponents(value, *held, triple, fallback, range);
			return StoredFault::None;
		}

		// A reason ends the FATAL line without the newline that a nested
		// FATAL entry's text carries.
		std::string ReasonText(const std::exception& error)
		{
			std::string reason = error.what();
			while (!reason.empty() && reason.back() == '\n')
				reason.pop_back();
			return reason;
		}

		class StringWriter : public pugi::xml_writer
		{
		public:
			void write(const void* data, size_t size) override
			{
				text.append(static_cast<const char*>(data), size);
			}

			std::string text;
		};
	}

	void SettingsHandler::LoadDefinitions(const std::string& path)
	{
		try
		{
			const Timer timer;
			XmlDocument document;
			document.LoadFile(path);
			const std::size_t before = Count();

			for (const pugi::xml_node& element : document.GetDocument().child("Settings").children("Setting"))
			{
				const std::string key = Xml::GetRequiredAttributeText(element, "Key");
				const std::string description = Xml::GetRequiredAttributeText(element, "Description");
				const std::string type = Xml::GetRequiredAttributeText(element, "Type");
				const uint32_t persistence = ParsePersistence(Xml::GetRequiredAttributeText(element, "Persistence"));
				const uint32_t visibility = ParseVisibility(Xml::GetRequiredAttributeText(element, "Visibility"));
				const std::optional<Variant> defaultValue = ReadDefaultValue(element, type);
				if (defaultValue)
					Register(key, description, *defaultValue, persistence, visibility, ReadRange(element, type));
			}

			VEK_LOG_INFO("Loaded " << (Count() - before) << " setting definitions in " << timer);
		}
		catch (const std::exception& error)
		{
			VEK_LOG_FATAL("Could not read settings definition " << path << ", reason: " << ReasonText(error));
		}
	}

	void SettingsHandler::Load()
	{
		const Timer timer;
		XmlDocument document;
		// A file that does not parse has had its WARNING from the XML layer.
		if (!document.TryLoadFile(StoredFile))
		{
			VEK_LOG_INFO("Settings file not found.");
			return;
		}

		// Left at the end of the function, after the catch: the change events
		// queued so far fire whether or not the whole file was read.
		DeferredLock lock(lock_);
		// A value put right must reach the file, or every start would read the
		// same bad value again.
		bool corrected = false;
		try
		{
			for (const pugi::xml_node& element : document.GetDocument().child("Settings").children("Setting"))
			{
				const std::string key = Xml::GetRequiredAttributeText(element, "Key");
				Setting* record = Find(key);
				if (record == nullptr)
				{
					VEK_LOG_WARNING("Unknown stored setting: '" << key << "'");
					continue;
				}
				if (!IsStoredPersistence(record->persistence))
					continue;
				// In the value's own alternative; a text that does not parse
				// leaves the value as it was.
				const std::string text = Xml::GetRequiredAttributeText(element, "Value");
				record->value.SetFromText(text);
				const StoredFault fault = Restrict(record->value, record->defaultValue, record->range);
				if (fault != StoredFault::None)
				{
					corrected = true;
					VEK_LOG_WARNING("Stored setting " << key << " = '" << text << "' "
						<< (fault == StoredFault::NotFinite ? std::string("is not a finite number")
															: "is not " + RangeText(record->range))
						<< "; using " << StoredText(record->value));
				}
				if (record->changeEvent)
					lock.Defer([event = record->changeEvent, value = record->value] { event->Fire(value); });
			}
			VEK_LOG_INFO("Loaded stored settings in " << timer);
			dirty_.store(corrected, std::memory_order_release);
		}
		catch (const std::exception& error)
		{
			VEK_LOG_INFO("Could not load stored settings. (Reason: " << error.what() << ")");
		}
	}

	bool SettingsHandler::Save()
	{
		const Timer timer;
		Mutex::ScopedLock saving(saveLock_);

		// Sorted by key in byte order, so the file does not depend on the order
		// of declaration or of the hash map.
		std::map<std::string, std::string> stored;
		{
			DeferredLock lock(lock_);
			if (!dirty_.load(std::memory_order_acquire))
				return true;
			dirty_.store(false, std::memory_order_release);
			for (const auto& [name, record] : settings_)
			{
				if (IsStoredPersistence(record.persistence))
					stored.emplace(name, StoredText(record.value));
			}
		}

		pugi::xml_document document;
		pugi::xml_node root = document.append_child("Settings");
		for (const auto& [key, value] : stored)
		{
			pugi::xml_node element = root.append_child("Setting");
			element.append_attribute("Key").set_value(key.c_str());
			element.append_attribute("Value").set_value(value.c_str());
		}
		StringWriter writer;
		document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);

		if (!FileHandler::WriteFile(StoredFile, writer.text.size(), writer.text.data(), FileHandler::WriteWithoutBackup))
		{
			// The values on disk are not the player's: the next save (at the
			// latest the one at exit) must try again, not find nothing changed.
			dirty_.store(true, std::memory_order_release);
			VEK_LOG_ERROR("Could not store settings!");
			return false;
		}
		VEK_LOG_INFO("Saved settings in " << timer.Elapsed() << "s");
		return true;
	}
}
