/*
 * Loads definition tables from XML and looks up their records by name. Tables are first listed
 * with Register; LoadAll then takes one group through Load, which lists the files and hands each
 * to ParseFile, which passes each item element to ParseItem. There an item becomes a new concrete
 * record, a new abstract one, or a change to a concrete record already loaded. Order matters
 * throughout: templates and overrides find only what was read before them, and the hooks run after
 * the whole group is in.
 */
#include "Common/Shared/Data/DefinitionTable.h"

#include "Common/Shared/Data/DefinitionFiles.h"
#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/Scramble.h"
#include "Common/Shared/Timer.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <exception>

namespace vek
{
	namespace
	{
		std::vector<DefinitionTableRegistration>& Registrations()
		{
			// Made on the first call, so a table can be registered without regard to the order of
			// static initialisation.
			static std::vector<DefinitionTableRegistration> registrations;
			return registrations;
		}

		// An exception's text without the line break a logged message ends with,
		// so that a reason quoted inside another message stays on its line.
		std::string ReasonText(const std::exception& error)
		{
			std::string text = error.what();
			while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
				text.pop_back();
			return text;
		}

		// The record's name as the key selects it: an attribute's value, an
		// element's text, or the value of a text node.
		const char* KeyText(const pugi::xpath_node& selected)
		{
			// An XPath result holds either an attribute or a node, so the attribute is tested
			// first. For an element the name is in its child text, as value() of an element is
			// empty.
			if (selected.attribute())
				return selected.attribute().value();
			const pugi::xml_node node = selected.node();
			return node.type() == pugi::node_element ? node.child_value() : node.value();
		}
	}

	mapped_const_string_ref DefaultName()
	{
		static const mapped_const_string_ref name = InternString("default");
		return name;
	}

	DefinitionTableBase::DefinitionTableBase(
		const char* rootElement, const char* itemElement, const char* key, const char* fileName, int32_t loadGroup)
		: rootElement_(rootElement), itemElement_(itemElement), key_(key), fileName_(fileName), loadGroup_(loadGroup)
	{
	}

	DefinitionTableBase::~DefinitionTableBase() = default;

	void DefinitionTableBase::Register(DefinitionTableBase* table, const std::string& fileName, int32_t group)
	{
		Registrations().push_back({table, fileName, group});
	}

	const std::vector<DefinitionTableRegistration>& DefinitionTableBase::GetRegistrations() { return Registrations(); }

	void DefinitionTableBase::ClearRegistrations() { Registrations().clear(); }

	int32_t DefinitionTableBase::LoadAll(int32_t group)
	{
		const std::vector<DefinitionTableRegistration>& registrations = Registrations();
		// The loops iterate over the live list, so a Load or a hook must not register or clear
		// tables: that could invalidate the iterators.
		for (const DefinitionTableRegistration& registration : registrations)
			if (registration.loadGroup == group)
				registration.table->Load(registration.fileName);
		// Only after the whole group, so that the hooks see every table of it.
		for (const DefinitionTableRegistration& registration : registrations)
			if (registration.loadGroup == group)
				for (const std::shared_ptr<DefinitionBase>& record : registration.table->records_)
					record->OnLoaded();
		// A third pass, so that a table's check sees its records as all the OnLoaded hooks of the
		// group left them.
		for (const DefinitionTableRegistration& registration : registrations)
			if (registration.loadGroup == group)
				registration.table->OnTableLoaded();
		return static_cast<int32_t>(registrations.size());
	}

	std::vector<std::string> ListDefinitionFiles(const std::string& fileName)
	{
		// The main file stays at index 0, as the sort below starts behind it. Extra files can
		// therefore override its records or use them as templates.
		std::vector<std::string> files{fileName};
		const std::string base = GetBaseName(fileName).ToStdString();
		const std::string extension = GetExtension(fileName).ToStdString();
		const std::size_t separator = fileName.find_last_of("/\\");
		// Keeps the trailing separator: "Definitions/weapons.xml" gives "Definitions/". A bare
		// file name gives an empty folder.
		const std::string folder = separator == std::string::npos ? std::string() : fileName.substr(0, separator + 1);
		FileHandler::FindFiles(FileHandler::RootPath::Bundle, files, folder, (base + ".*." + extension).c_str(), true);
		FileHandler::FindFiles(FileHandler::RootPath::Bundle, files, folder, (base + "_*." + extension).c_str(), true);
		// std::string compares its characters as unsigned bytes: '.' before '_'.
		std::sort(files.begin() + 1, files.end());
		return files;
	}

	void ReadDefinitionDocument(const std::string& fileName, XmlDocument& document)
	{
		if (GetExtension(fileName) == const_string_range("dat"))
		{
			XmlDocument::ByteArray bytes;
			const int size = FileHandler::ReadFile(fileName, bytes, FileHandler::RootPath::Bundle, false);
			// Said as for any other definition file, instead of as a parse
			// error of no bytes.
			if (size <= 0)
				VEK_LOG_FATAL("Could not read file " << fileName);
			// Unscrambles in place, and must come before the parser sees the buffer. The key
			// depends on the file name.
			ScrambleBytes(bytes.get(), static_cast<std::size_t>(size), GetDefinitionFileKey(fileName));
			document.LoadFromMemory(bytes, static_cast<std::size_t>(size));
		}
		else
		{
			document.LoadFile(fileName);
		}
	}

	void DefinitionTableBase::Load(const std::string& fileName)
	{
		const Timer timer;
		const std::vector<std::string> files = ListDefinitionFiles(fileName);
		for (const std::string& file : files)
			ParseFile(file);

		// The counts are the table's totals after all its files, with the abstract records in the
		// parentheses.
		VEK_LOG_INFO("Loaded " << records_.size() << " (+ " << abstracts_.size() << ") " << rootElement_ << " from "
							   << files.size() << " files in " << timer);
	}

	void DefinitionTableBase::ParseFile(const std::string& fileName)
	{
		try
		{
			XmlDocument document;
			ReadDefinitionDocument(fileName, document);

			pugi::xml_node parent = document.root;
			// A root given as a path is searched from the document, not from its root element. A
			// path that matches nothing gives a null node, and the loop below then reads no items.
			if (!rootElement_.empty() && rootElement_[0] == '/')
				parent = document.GetDocument().select_node(rootElement_.c_str()).node();

			// Set by an unknown template only; the file is still read to its end and gets one
			// summary error. Duplicate names leave it false.
			bool hadErrors = false;
			for (pugi::xml_node item = parent.child(itemElement_.c_str()); item;
				 item = item.next_sibling(itemElement_.c_str()))
				ParseItem(item, fileName, hadErrors);

			if (hadErrors)
				VEK_LOG_ERROR("Errors when reading " << rootElement_ << " from file '" << fileName << "'.");
		}
		catch (const std::exception& error)
		{
			const std::string reason = ReasonText(error);
			VEK_LOG_ERROR(
				"Could not load " << rootElement_ << " from file '" << fileName << "', reason: " << reason);
			VEK_LOG_FATAL(
				"Could not load " << rootElement_ << " from file '" << fileName << "', reason: " << reason);
		}
	}

	void DefinitionTableBase::ParseItem(const pugi::xml_node& item, const std::string& fileName, bool& hadErrors)
	{
		const mapped_const_string_ref name = InternString(KeyText(SelectNodeChecked(item, key_.c_str())));
		const char* templateName = Xml::GetAttributeText(item, "Template", "");
		const bool isAbstract = Xml::GetAttributeBool(item, "Abstract", false);
		const bool isOverride = Xml::GetAttributeBool(item, "Override", false);

		if (isOverride && isAbstract)
			VEK_LOG_FATAL("Override definitions cannot be abstract. Definition "
				<< itemElement_ << " definition '" << name << "' in file '" << fileName << "'");

		const DefinitionBase* base = nullptr;
		if (templateName[0] != '\0')
		{
			if (isOverride)
				VEK_LOG_FATAL("Override definitions should not specify templates. Definition "
					<< itemElement_ << " definition '" << name << "' in file '" << fileName << "'");
			// Sees only records already in the table, so a template must stand earlier in this
			// file or in a file read before it. Abstract and concrete records both serve.
			base = FindByName(templateName);
			if (base == nullptr)
			{
				VEK_LOG_WARNING("Invalid template '" << templateName << "' used by " << itemElement_
													 << " definition '" << name << "' in file '" << fileName << "'");
				// Not fatal: base stays null, and the record is built from the kind's defaults.
				hadErrors = true;
			}
		}
		else if (isOverride)
		{
			// Abstract records are not searched, so an override cannot change a template.
			DefinitionBase* existing = FindConcrete(name);
			if (existing == nullptr)
				VEK_LOG_FATAL("Override definitions must specify an existing definition to modify. Definition "
					<< itemElement_ << " definition '" << name << "' in file '" << fileName << "'");
			// Changes the record in place: it keeps its position and address, and fields the
			// element leaves out keep their loaded values. Records copied from it earlier as a
			// template do not follow the change.
			existing->Parse(item);
			return;
		}

		const std::shared_ptr<DefinitionBase> record = Create(base);
		try
		{
			// Set after Create, because a copied template brings its own name and abstract flag:
			// without this, a concrete record made from an abstract one would be marked abstract.
			// Set before Parse, so that a record can read them there.
			record->abstract = isAbstract;
			record->name = name;
			record->Parse(item);

			// The first record of a name stays; a later one, concrete or
			// abstract, is dropped.
			const bool taken = FindConcrete(name) != nullptr || abstracts_.contains(name);
			// Concrete and abstract records share one set of names. The dropped record has still
			// been parsed, so an exception from its Parse ends the load too.
			if (taken)
				VEK_LOG_WARNING(
					"Duplicate " << itemElement_ << " definition '" << name << "' in file '" << fileName << "'");
			else if (isAbstract)
				abstracts_.Insert(name, record);
			else
			{
				// The index takes the size before the append: with three records held, the new one
				// gets position 3. Swapping the two lines would point one past it.
				index_.Insert(name, static_cast<uint32_t>(records_.size()));
				records_.push_back(record);
			}
		}
		catch (const std::exception& error)
		{
			const std::string reason = ReasonText(error);
			VEK_LOG_WARNING("Could not read " << itemElement_ << " definition '" << name << "' in file '" << fileName
											  << "', reason: " << reason);
			VEK_LOG_FATAL("Could not read " << itemElement_ << " definition '" << name << "' in file '" << fileName
											<< "', reason: " << reason);
		}
	}

	DefinitionBase* DefinitionTableBase::FindByName(const char* name) const
	{
		// Hashed from the characters, so it must agree with the stored hash of pooled names; one
		// hash serves both maps.
		const uint32_t hash = HashCString(name);
		const auto concrete = index_.find(name, hash);
		if (concrete != index_.end())
			return records_[concrete->second].get();
		const auto abstract = abstracts_.find(name, hash);
		return abstract != abstracts_.end() ? abstract->second.get() : nullptr;
	}

	DefinitionBase* DefinitionTableBase::FindConcrete(const mapped_const_string_ref& name) const
	{
		// Tells a missing name by -1, since 0 is the first record's valid position.
		const int32_t position = FindPosition(name);
		return position < 0 ? nullptr : records_[static_cast<std::size_t>(position)].get();
	}

	int32_t DefinitionTableBase::FindPosition(const mapped_const_string_ref& name) const
	{
		if (index_.empty())
			return -1;
		const auto where = index_.find(name);
		return where == index_.end() ? -1 : static_cast<int32_t>(where->second);
	}

	void DefinitionTableBase::LogNotFound(const mapped_const_string_ref& name) const
	{
		VEK_LOG_ERROR(rootElement_ << " '" << name << "' not found.");
	}
}
