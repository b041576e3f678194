/*
 * Loads XML into a tree and reads typed values out of it. Each of the three loaders passes its
 * bytes to Parse, which drops the old tree, and sets root only once the result is good. The Xml
 * accessors then look up an attribute or child and convert its text: the required ones throw when
 * it is absent, the optional ones fall back to the caller's default. SelectNodeChecked does the
 * same for XPath expressions, with a shortcut for plain names. Handles and C strings taken from
 * the tree depend on the document staying loaded.
 */
#include "Common/Shared/Data/Xml.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Posix/Engine/FileHandler.h"

#include <stdexcept>

namespace vek
{
	namespace
	{
		// White space of the C locale, which the program never leaves, without
		// a call into the C library per byte.
		bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

		float ParseLenientFloat(const char* text)
		{
			// The loop ends at the terminator at the latest, since a zero byte does not count as
			// white space.
			while (IsSpace(*text))
				++text;
			return static_cast<float>(ParseFloat(text));
		}

		fpVector2 ParseLenientVector2(const char* text)
		{
			while (IsSpace(*text))
				++text;
			// Both parse calls and SkipSeparator move text forward, so their order matters: y is
			// read from where x and the separator ended. For "5", x takes the digit and y finds
			// nothing left, giving (5, 0).
			fpVector2 result;
			result.x = static_cast<float>(ParseFloat(text));
			SkipSeparator(text);
			result.y = static_cast<float>(ParseFloat(text));
			return result;
		}

		std::string ParseOneWord(const char* text)
		{
			// A failed read may leave something in word, so the result of IstreamParse decides:
			// "abc" gives "abc", while "a b" has more after the first word and gives "".
			std::string word;
			return ParseSafe::detail::IstreamParse(const_string_range(text), word) ? word : std::string();
		}

		// The list-with-inheritance rule for any container of names.
		template<class Names, class Add>
		void ReadListedNames(const pugi::xml_node& element, const char* listName, const char* itemName, Names& names,
			const Add& add)
		{
			const pugi::xml_node list = element.child(listName);
			if (!list)
				return;
			// Clearing comes before the items are added, so the list's own names survive it. With
			// A and B inherited and C listed, the result is A, B, C; with an Inherit that reads
			// false it is C alone. A list without the attribute inherits.
			const pugi::xml_attribute inherit = list.attribute("Inherit");
			if (inherit && !ParseBool(inherit.value()))
				names.clear();
			for (pugi::xml_node item = list.child(itemName); item; item = item.next_sibling(itemName))
				add(InternString(item.child_value()));
		}
	}

	XmlDocument::XmlDocument() = default;

	XmlDocument::XmlDocument(const std::string& path) { LoadFile(path); }

	XmlDocument::~XmlDocument()
	{
		root = pugi::xml_node();
		document_.reset();
		buffer_.reset();
	}

	pugi::xml_parse_result XmlDocument::Parse(const ByteArray& bytes, std::size_t size)
	{
		// The order matters: the old tree's strings lie in the old buffer, so the handle and the
		// tree go before buffer_ is replaced. pugixml does not own bytes parsed in place and
		// writes into them, so buffer_ has to hold them until the next reset. root stays null
		// here; the callers set it after checking the result, so a failed parse leaves no way
		// through root into a partial tree.
		root = pugi::xml_node();
		document_.reset();
		buffer_ = bytes;
		return document_.load_buffer_inplace(buffer_.get(), size);
	}

	void XmlDocument::LoadFile(const std::string& path)
	{
		ByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
		fileRead_ = size > 0;
		if (!fileRead_)
			VEK_LOG_FATAL("Could not read file " << path);

		const pugi::xml_parse_result result = Parse(bytes, static_cast<std::size_t>(size));
		if (!result)
			VEK_LOG_FATAL("Could not parse '" << path << "': " << result.description() << " (around char "
											  << result.offset << ")");
		// The document element, not the document itself, so that accessors called on root see its
		// attributes and children directly.
		root = document_.document_element();
	}

	bool XmlDocument::TryLoadFile(const std::string& path)
	{
		ByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::SaveData, false);
		// Set before parsing, so after a false result IsFileRead tells the two cases apart: false
		// for nothing read, true for a file that did not parse. When nothing is read, Parse is not
		// reached and a document loaded earlier stays in place; after a parse error root is null.
		fileRead_ = size > 0;
		if (!fileRead_)
			return false;

		const pugi::xml_parse_result result = Parse(bytes, static_cast<std::size_t>(size));
		if (!result)
		{
			VEK_LOG_WARNING("Could not parse '" << path << "': " << result.description());
			return false;
		}
		root = document_.document_element();
		return true;
	}

	void XmlDocument::LoadFromMemory(const ByteArray& bytes, std::size_t size)
	{
		// These bytes came from the caller, so the flag of an earlier file load must not linger.
		fileRead_ = false;
		// A null buffer is parsed as zero bytes whatever size says. pugixml reports that as a
		// missing document element, so it ends in the FATAL below.
		const pugi::xml_parse_result result = Parse(bytes, bytes ? size : 0);
		if (!result)
			VEK_LOG_FATAL(
				"Could not parse xml data: " << result.description() << " (around char " << result.offset << ")");
		root = document_.document_element();
	}

	namespace Xml
	{
		std::string GetPath(const pugi::xml_node& element) { return element.path('/'); }

		pugi::xml_node GetRequiredChild(const pugi::xml_node& element, const char* name)
		{
			const pugi::xml_node child = element.child(name);
			if (!child)
				throw std::runtime_error("Missing node: " + GetPath(element) + "/" + name);
			return child;
		}

		pugi::xml_attribute GetRequiredAttribute(const pugi::xml_node& element, const char* name)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			if (!attribute)
				throw std::runtime_error("Missing attribute: " + GetPath(element) + "/@" + name);
			return attribute;
		}

		std::string GetRequiredAttributeText(const pugi::xml_node& element, const char* name)
		{
			return GetRequiredAttribute(element, name).value();
		}

		void GetRequiredAttributeText(const pugi::xml_node& element, const char* name, const char*& text)
		{
			text = GetRequiredAttribute(element, name).value();
		}

		// The default pointer itself is returned, not a copy, so it must live as long as the
		// caller uses the result. An attribute that is present but empty gives "", not the
		// default.
		const char* GetAttributeText(const pugi::xml_node& element, const char* name, const char* defaultValue)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			return attribute ? attribute.value() : defaultValue;
		}

		bool GetAttributeBool(const pugi::xml_node& element, const char* name, bool defaultValue)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			return attribute ? ParseBool(attribute.value()) : defaultValue;
		}

		int32_t GetAttributeInt(const pugi::xml_node& element, const char* name, const int32_t& defaultValue)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			return attribute ? ParseInt(attribute.value()) : defaultValue;
		}

		float GetAttributeFloat(const pugi::xml_node& element, const char* name, const float& defaultValue)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			// With a default of 1, a missing attribute gives 1 but an empty one gives 0, because
			// only absence selects the default.
			return attribute ? ParseLenientFloat(attribute.value()) : defaultValue;
		}

		float GetChildFloat(const pugi::xml_node& element, const char* name, const float& defaultValue)
		{
			// A missing child comes back as a null node, which GetFloat turns into the default, so
			// no check is needed here.
			return GetFloat(element.child(name), defaultValue);
		}

		float GetFloat(const pugi::xml_node& child, const float& defaultValue)
		{
			return child ? ParseLenientFloat(child.child_value()) : defaultValue;
		}
	}

	namespace Xml
	{
		float GetRequiredAttributeFloat(const pugi::xml_node& element, const char* name)
		{
			return ParseLenientFloat(GetRequiredAttribute(element, name).value());
		}

		int32_t GetRequiredAttributeInt(const pugi::xml_node& element, const char* name)
		{
			return ParseInt(GetRequiredAttribute(element, name).value());
		}

		mapped_const_string_ref GetAttributeInterned(const pugi::xml_node& element, const char* name,
			mapped_const_string_ref defaultValue)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			return attribute ? InternString(attribute.value()) : defaultValue;
		}

		std::string GetAttributeString(const pugi::xml_node& element, const char* name, const std::string& defaultValue)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			return attribute ? ParseOneWord(attribute.value()) : defaultValue;
		}

		std::string GetChildString(const pugi::xml_node& element, const char* name, const std::string& defaultValue)
		{
			const pugi::xml_node child = element.child(name);
			return child ? ParseOneWord(child.child_value()) : defaultValue;
		}

		const char* GetChildText(const pugi::xml_node& element, const char* name, const char* defaultValue)
		{
			const pugi::xml_node child = element.child(name);
			if (!child)
				return defaultValue;
			// child_value would give "" for a child without text, which could not be told from a
			// real empty text. Checking the first node inside the child lets the default stand in
			// for that case.
			const pugi::xml_node text = child.first_child();
			const bool hasText = text && (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata);
			return hasText ? text.value() : defaultValue;
		}

		std::string GetRequiredChildText(const pugi::xml_node& element, const char* name)
		{
			// The text is copied into a string, so unlike the result of GetChildText it outlives
			// the document.
			return GetRequiredChild(element, name).child_value();
		}

		fpVector2 GetChildVector2(const pugi::xml_node& element, const char* name, const fpVector2& defaultValue)
		{
			return GetVector2(element.child(name), defaultValue);
		}

		fpVector2 GetVector2(const pugi::xml_node& child, const fpVector2& defaultValue)
		{
			return child ? ParseLenientVector2(child.child_value()) : defaultValue;
		}

		fpVector2 GetRequiredChildVector2(const pugi::xml_node& element, const char* name)
		{
			return ParseLenientVector2(GetRequiredChild(element, name).child_value());
		}

		fpVector2 GetAttributeVector2(const pugi::xml_node& element, const char* name, const fpVector2& current)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			return attribute ? ParseLenientVector2(attribute.value()) : current;
		}

		void ReadNameList(const pugi::xml_node& element, const char* listName, const char* itemName,
			std::vector<mapped_const_string_ref>& names)
		{
			// A vector keeps duplicates: if a template gave A and the list names A again, A is
			// there twice.
			ReadListedNames(element, listName, itemName, names,
				[&](mapped_const_string_ref name) { names.push_back(name); });
		}

		void ReadNameSet(const pugi::xml_node& element, const char* listName, const char* itemName, NameSet& names)
		{
			ReadListedNames(element, listName, itemName, names, [&](mapped_const_string_ref name) { names.Insert(name); });
		}
	}

	namespace
	{
		// A path that is one plain name, with or without '@': a child element or
		// an attribute, which needs no XPath machinery.
		bool IsPlainName(const char* name)
		{
			const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
			// An empty name stops here, because its terminator is not a letter; so do "." and "*",
			// which mean something else in XPath.
			if (!letter(name[0]))
				return false;
			// Any other character, such as '/', '[', ':' or a byte outside ASCII, leaves the
			// expression to the XPath engine. Digits, '-' and '.' may stand inside a name, so
			// "a-b" is one name and not a subtraction.
			for (const char* c = name + 1; *c != '\0'; ++c)
				if (!letter(*c) && !(*c >= '0' && *c <= '9') && *c != '-' && *c != '.')
					return false;
			return true;
		}

		// What the XPath "name" or "@name" selects from element: the first child
		// element of that name, or the attribute.
		pugi::xpath_node SelectPlainName(const pugi::xml_node& element, const char* xpath)
		{
			if (xpath[0] == '@')
			{
				// The name starts after the '@'. The element goes into the result as well, because
				// an attribute handle does not know its parent.
				const pugi::xml_attribute attribute = element.attribute(xpath + 1);
				return attribute ? pugi::xpath_node(attribute, element) : pugi::xpath_node();
			}
			// pugixml finds children by name whatever their type, so a processing instruction of
			// the same name could come first. An XPath name test selects elements only, hence the
			// type check.
			for (pugi::xml_node child = element.child(xpath); child; child = child.next_sibling(xpath))
				if (child.type() == pugi::node_element)
					return pugi::xpath_node(child);
			return pugi::xpath_node();
		}
	}

	// "Name" and "@Name" are looked up directly, while "/Settings/Setting" has a '/' and is
	// compiled. Both routes must select the same node, so widening IsPlainName means extending
	// SelectPlainName to match.
	pugi::xpath_node SelectNodeChecked(const pugi::xml_node& element, const char* xpath)
	{
		// Compiling an XPath costs more than reading a whole record: definition
		// tables select each record's name this way.
		const pugi::xpath_node result = IsPlainName(xpath[0] == '@' ? xpath + 1 : xpath)
			? SelectPlainName(element, xpath)
			: element.select_node(xpath);
		// An empty result from either route ends here, so callers can use what is returned without
		// testing it.
		if (!result)
			throw std::runtime_error(
				std::string("Missing result for xpath: ") + xpath + " from node " + Xml::GetPath(element));
		return result;
	}
}
