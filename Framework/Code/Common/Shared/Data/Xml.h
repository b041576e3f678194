#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/SharedByteArray.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// One XML file, parsed in place inside its own bytes: the buffer lives as
	// long as the document, and node handles taken from root are valid only
	// while both do. Every XML file of the program is read through here, so a
	// missing or broken data file always ends the same way: FATAL, naming it.
	// A document belongs to one thread at a time; there is no shared state.
	class XmlDocument
	{
	public:
		using ByteArray = SharedByteArray;

		// An empty document: no bytes, an empty tree, a null root.
		XmlDocument();
		// The default document, then LoadFile (path).
		explicit XmlDocument(const std::string& path);
		// The tree goes before the bytes it points into.
		~XmlDocument();
		XmlDocument(const XmlDocument&) = delete;
		XmlDocument& operator=(const XmlDocument&) = delete;

		// Reads a file of the data bundle and parses it. A file that gives no
		// bytes (missing or empty) is FATAL "Could not read file "; a parse
		// error FATAL "Could not parse '<path>': <reason> (around char <n>)".
		void LoadFile(const std::string& path);

		// Reads a file of the save folder and parses it. Nothing read: false,
		// silently. A parse error: WARNING and false.
		bool TryLoadFile(const std::string& path);

		// Takes over size bytes of a buffer already in memory (an unscrambled
		// definition file) and parses them; FATAL "Could not parse xml data: "
		// on a parse error.
		void LoadFromMemory(const ByteArray& bytes, std::size_t size);

		// Whether the last file read gave at least one byte.
		bool IsFileRead() const { return fileRead_; }

		// The whole tree, for XPath searches from the top ("/Sounds/AudioCues").
		const pugi::xml_document& GetDocument() const { return document_; }

		// The document element; null until a parse succeeded, and null again
		// whenever a new load resets the tree, so that it never points into a
		// freed one.
		pugi::xml_node root;

	private:
		// Replaces the bytes and the tree and parses size bytes in place.
		pugi::xml_parse_result Parse(const ByteArray& bytes, std::size_t size);

		ByteArray buffer_;
		pugi::xml_document document_;
		bool fileRead_ = false;
	};

	// The text of an element is the value of its first plain-text or CDATA child,
	// "" when it has none. The required accessors throw std::runtime_error with
	// the XML path of what is missing and leave the reporting to whoever
	// catches it (the definition loader names the file and the record). The
	// optional ones never report: what is not a number reads as the parse
	// functions make it (0 for text without digits).
	namespace Xml
	{
		// The element's path: '/' and the name of each ancestor and of itself
		// ("/Settings/Setting").
		std::string GetPath(const pugi::xml_node& element);

		// The first child element of that name; else "Missing node: <path>/<name>".
		pugi::xml_node GetRequiredChild(const pugi::xml_node& element, const char* name);
		// The attribute; else "Missing attribute: <path>/@<name>".
		pugi::xml_attribute GetRequiredAttribute(const pugi::xml_node& element, const char* name);
		// The required attribute's value ("" when it has none), as a string or,
		// through the third argument, as a C string that lives as long as the
		// document.
		std::string GetRequiredAttributeText(const pugi::xml_node& element, const char* name);
		void GetRequiredAttributeText(const pugi::xml_node& element, const char* name, const char*& text);

		// The attribute's value, or the default when there is no such attribute.
		const char* GetAttributeText(const pugi::xml_node& element, const char* name, const char* defaultValue);
		// ParseBool of the value: an attribute without a value reads false.
		bool GetAttributeBool(const pugi::xml_node& element, const char* name, bool defaultValue);
		// ParseInt of the value.
		int32_t GetAttributeInt(const pugi::xml_node& element, const char* name, const int32_t& defaultValue);
		// ParseFloat after leading white space, narrowed to float.
		float GetAttributeFloat(const pugi::xml_node& element, const char* name, const float& defaultValue);
		// ParseFloat of the child's text after leading white space; the default
		// only when there is no such child.
		float GetChildFloat(const pugi::xml_node& element, const char* name, const float& defaultValue);

		// The required attribute read as GetAttributeFloat and GetAttributeInt do
		// (a value-less attribute reads 0); missing throws as GetRequiredAttribute.
		float GetRequiredAttributeFloat(const pugi::xml_node& element, const char* name);
		int32_t GetRequiredAttributeInt(const pugi::xml_node& element, const char* name);

		// The interned value, or the default name when there is no such attribute.
		mapped_const_string_ref GetAttributeInterned(const pugi::xml_node& element, const char* name,
			mapped_const_string_ref defaultValue);
		// The value read as one word through ParseSafe::detail::IstreamParse
		// (blanks in front allowed, nothing after it); "" when it is not; a copy
		// of the default when there is no such attribute.
		std::string GetAttributeString(const pugi::xml_node& element, const char* name, const std::string& defaultValue);
		// As GetAttributeString, for the text of a named child element.
		std::string GetChildString(const pugi::xml_node& element, const char* name, const std::string& defaultValue);

		// The child's text; the default when there is no such child or it has no
		// text.
		const char* GetChildText(const pugi::xml_node& element, const char* name, const char* defaultValue);
		// The child's text ("" when it has none); missing throws as GetRequiredChild.
		std::string GetRequiredChildText(const pugi::xml_node& element, const char* name);

		// Two numbers after leading white space, separated as SkipSeparator
		// allows; a number that is not there reads 0.
		fpVector2 GetChildVector2(const pugi::xml_node& element, const char* name, const fpVector2& defaultValue);
		fpVector2 GetRequiredChildVector2(const pugi::xml_node& element, const char* name);
		// The text of a child already found, read as GetChildFloat and
		// GetChildVector2 read theirs; the default for a null node. For readers
		// that find an element's children in one walk.
		float GetFloat(const pugi::xml_node& child, const float& defaultValue);
		fpVector2 GetVector2(const pugi::xml_node& child, const fpVector2& defaultValue);
		// The current value when there is no such attribute.
		fpVector2 GetAttributeVector2(const pugi::xml_node& element, const char* name, const fpVector2& current);

		// Lists with inheritance: without the list element nothing changes; an
		// "Inherit" attribute that reads false empties what a template gave,
		// otherwise the items are added to it. Every item element's text is
		// interned and added in document order (an item without text adds the
		// empty name). A set collapses duplicates.
		using NameSet = HashSetRH<mapped_const_string_ref>;
		void ReadNameList(const pugi::xml_node& element, const char* listName, const char* itemName,
			std::vector<mapped_const_string_ref>& names);
		void ReadNameSet(const pugi::xml_node& element, const char* listName, const char* itemName, NameSet& names);
	}

	// The first node or attribute the XPath expression selects from the element;
	// else std::runtime_error "Missing result for xpath: <expression> from node
	// <path>". A malformed expression throws pugi::xpath_exception.
	pugi::xpath_node SelectNodeChecked(const pugi::xml_node& element, const char* xpath);
}
