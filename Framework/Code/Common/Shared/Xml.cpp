/*
 * Loads XML through pugixml from a bundle file, a save file or memory, and offers typed access to
 * attributes and children. The loaders share Parse, which fills the tree, and set root themselves
 * once the parse has succeeded. The nodes point into bytes the document holds, so nodes and the
 * text pointers taken from them are valid until the next load or the destructor. Required lookups
 * throw with the element's path; the optional ones fall back to a default.
 */
#include "Common/Shared/Xml.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Posix/Engine/FileHandler.h"

#include <cctype>
#include <stdexcept>

namespace vek
{
	namespace
	{
		// Skips leading white space itself before handing over to ParseFloat. The cast to unsigned
		// char is needed because isspace is undefined for negative char values.
		float ParseLenientFloat(const char* text)
		{
			while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
				++text;
			return static_cast<float>(ParseFloat(text));
		}
	}

	XmlDocument::XmlDocument() = default;

	XmlDocument::XmlDocument(const std::string& path) { LoadFile(path); }

	XmlDocument::~XmlDocument()
	{
		// Released from the user down to what is used: the node handle, the tree, then the bytes
		// the tree points into.
		root = pugi::xml_node();
		document_.reset();
		buffer_.reset();
	}

	// Drops the old tree before its buffer is replaced. After a failure root stays null, since
	// setting it is left to the caller.
	pugi::xml_parse_result XmlDocument::Parse(const ByteArray& bytes, std::size_t size)
	{
		root = pugi::xml_node();
		document_.reset();
		buffer_ = bytes;
		// In-place parsing writes into the buffer and leaves names and values pointing there, so
		// buffer_ must live as long as the tree.
		return document_.load_buffer_inplace(buffer_.get(), size);
	}

	void XmlDocument::LoadFile(const std::string& path)
	{
		ByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
		// An empty file counts as not read, just like a missing one.
		fileRead_ = size > 0;
		if (!fileRead_)
			VEK_LOG_FATAL("Could not read file " << path);

		const pugi::xml_parse_result result = Parse(bytes, static_cast<std::size_t>(size));
		if (!result)
			VEK_LOG_FATAL("Could not parse '" << path << "': " << result.description() << " (around char "
											  << result.offset << ")");
		root = document_.document_element();
	}

	// Reads from the save data instead of the bundle. An unread file gives false without a log
	// line; a malformed one logs a warning and leaves fileRead_ true, which tells the two cases
	// apart.
	bool XmlDocument::TryLoadFile(const std::string& path)
	{
		ByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::SaveData, false);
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
		fileRead_ = false;
		// A null array is parsed with size 0, whatever size the caller passed.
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
			// The message gives the full place, for example "Missing node: /level/entity/size" for
			// a child "size" missing under entity.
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

		// Gives the document's own characters without a copy; they go with the tree.
		void GetRequiredAttributeText(const pugi::xml_node& element, const char* name, const char*& text)
		{
			text = GetRequiredAttribute(element, name).value();
		}

		const char* GetAttributeText(const pugi::xml_node& element, const char* name, const char* defaultValue)
		{
			const pugi::xml_attribute attribute = element.attribute(name);
			// The default stands in for a missing attribute; one that is present but empty gives
			// "".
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
			return attribute ? ParseLenientFloat(attribute.value()) : defaultValue;
		}

		float GetChildFloat(const pugi::xml_node& element, const char* name, const float& defaultValue)
		{
			const pugi::xml_node child = element.child(name);
			// A child without text still counts as present: child_value() is then "", which is
			// parsed in place of the default.
			return child ? ParseLenientFloat(child.child_value()) : defaultValue;
		}
	}

	// The result may hold a node or an attribute, depending on the expression; an empty result
	// throws with the expression and the starting path.
	pugi::xpath_node SelectNodeChecked(const pugi::xml_node& element, const char* xpath)
	{
		const pugi::xpath_node result = element.select_node(xpath);
		if (!result)
			throw std::runtime_error(
				std::string("Missing result for xpath: ") + xpath + " from node " + Xml::GetPath(element));
		return result;
	}
}
