#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringPool.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	// Every record read from XML, table-held or not (component definitions are
	// parsed from inside an entity's element). Parse reads the record's fields
	// from its element over whatever the record already holds: its defaults, the
	// copy of its template, or its loaded values when an override is read over
	// it. It may throw std::runtime_error (the required XML accessors do).
	//
	// Lists inside records follow one rule: a list element whose "Inherit"
	// attribute reads false (ParseBool) empties the list it already holds before
	// adding its entries; without it, or with a true value, entries are appended.
	class IDefinition
	{
	public:
		virtual ~IDefinition() = default;
		virtual void Parse(pugi::xml_node element) = 0;
	};

	// A record held in a table: its pooled name and whether it is abstract (a
	// template only, never looked up). The loader sets both before Parse runs.
	class DefinitionBase : public IDefinition
	{
	public:
		mapped_const_string_ref name;
		bool abstract = false;

		// Called once on every concrete record of a load group after the whole
		// group is loaded, so a record may look up records of any table of its
		// group here.
		virtual void OnLoaded() {}
	};

	// The layer every table-held kind T derives from ("class WeaponDefinition :
	// public DefinitionBase_AutoDecl<WeaponDefinition>"). A kind is
	// default-constructible (the defaults of its fields) and copy-assignable.
	template<class T>
	class DefinitionBase_AutoDecl : public DefinitionBase
	{
	};

	// The pooled "default": the name of each kind's record of defaults.
	mapped_const_string_ref DefaultName();

	class DefinitionTableBase;

	// One entry of the program-wide list of tables to load.
	struct DefinitionTableRegistration
	{
		DefinitionTableBase* table;
		std::string fileName;
		int32_t loadGroup;
	};

	// What every table of one record kind shares: its file's XML shape, its
	// concrete records in load order with an index by name, and its abstract
	// records. Tables are loaded once per program run and never change after
	// their group has loaded; the worker loads groups 1 to 4 while the main
	// thread reads the tables of earlier groups, so no table takes a lock, and a
	// table must not be read before its group is loaded.
	class DefinitionTableBase
	{
	public:
		// rootElement names the file's root element in messages; when it begins
		// with '/' it is an XPath from the document to the element holding the
		// records. itemElement names the elements of one record each. key is an
		// XPath relative to an item of the record's name: "@Name" for an
		// attribute, "Name" for a child element's text. The file and group are
		// what the registration lists (DefinitionTables.h, GameDefinitionTables.h)
		// register the table with; constructing a table registers nothing.
		DefinitionTableBase(
			const char* rootElement, const char* itemElement, const char* key, const char* fileName, int32_t loadGroup);
		virtual ~DefinitionTableBase();
		DefinitionTableBase(const DefinitionTableBase&) = delete;
		DefinitionTableBase& operator=(const DefinitionTableBase&) = delete;

		// A new record of the table's kind: the defaults, or a copy of the
		// template record (all fields, name and abstract flag included).
		virtual std::shared_ptr<DefinitionBase> Create(const DefinitionBase* templateRecord) const = 0;
		// Copies the source into the destination, or the defaults without one.
		virtual void Assign(DefinitionBase& destination, const DefinitionBase* source) const = 0;

		// Appends an entry to the program-wide list. The list is filled by the
		// explicit registration calls at start-up, in the order tables load.
		static void Register(DefinitionTableBase* table, const std::string& fileName, int32_t group);
		// Registers the table with its own file and group.
		void Register() { Register(this, fileName_, loadGroup_); }
		static const std::vector<DefinitionTableRegistration>& GetRegistrations();
		// Empties the list (tests, whose tables come and go).
		static void ClearRegistrations();

		// Loads every table registered under the group, in registration order,
		// then calls OnLoaded on each of their concrete records, then
		// OnTableLoaded on each of the tables. Returns the number of
		// registrations of all groups.
		static int32_t LoadAll(int32_t group);

		// Reads the main file, then the extra files beside it ("weapons.*.xml"
		// and "weapons_*.xml" for "Definitions/weapons.xml") in byte order of
		// their paths; logs one INFO line with the counts and the time.
		void Load(const std::string& fileName);

		// Reads one file into the table. Invalid templates and duplicate names
		// are warnings; everything else that goes wrong (a missing or broken
		// file, a missing name, a misused override, an exception of a record's
		// Parse) leaves as FatalError naming the table and the file.
		void ParseFile(const std::string& fileName);

		// The concrete record of that name, else the abstract one, else null.
		DefinitionBase* FindByName(const char* name) const;

		const std::string& GetRootElement() const { return rootElement_; }
		const std::string& GetItemElement() const { return itemElement_; }
		const std::string& GetKey() const { return key_; }
		const std::string& GetFileName() const { return fileName_; }
		int32_t GetLoadGroup() const { return loadGroup_; }

		// The concrete records in load order, and the number of abstract ones.
		const std::vector<std::shared_ptr<DefinitionBase>>& GetRecords() const { return records_; }
		std::size_t GetAbstractCount() const { return abstracts_.size(); }

	protected:
		// Called by LoadAll once the table's group is loaded and its records'
		// hooks have run: for a check of the table as a whole.
		virtual void OnTableLoaded() {}

		// The concrete record of that name or null; the pooled name's stored
		// hash is the key's hash.
		DefinitionBase* FindConcrete(const mapped_const_string_ref& name) const;
		// Its position in the records, or -1.
		int32_t FindPosition(const mapped_const_string_ref& name) const;

		// Logs ERROR "<root element> '<name>' not found.".
		void LogNotFound(const mapped_const_string_ref& name) const;

	private:
		// Pooled names by pointer; C strings by content, for template lookups
		// that do not add the text to the pool.
		struct NameEqual
		{
			bool operator()(const mapped_const_string_ref& stored, const mapped_const_string_ref& probe) const
			{
				return stored == probe;
			}
			bool operator()(const mapped_const_string_ref& stored, const char* probe) const
			{
				return std::strcmp(stored.c_str(), probe) == 0;
			}
		};

		void ParseItem(const pugi::xml_node& item, const std::string& fileName, bool& hadErrors);

		std::string rootElement_;
		std::string itemElement_;
		std::string key_;
		std::string fileName_;
		int32_t loadGroup_;

		std::vector<std::shared_ptr<DefinitionBase>> records_;
		HashMapRH<mapped_const_string_ref, uint32_t, MappedStringHash, NameEqual> index_;
		HashMapRH<mapped_const_string_ref, std::shared_ptr<DefinitionBase>, MappedStringHash, NameEqual> abstracts_;
	};

	// The table of one record kind. Each kind has one, Instance(), which the
	// kind's own source file defines (explicit specialisation, declared in the
	// kind's header):
	//     template<>
	//     DefinitionTable<RumbleDefinition>& DefinitionTable<RumbleDefinition>::Instance()
	//     {
	//         static DefinitionTable<RumbleDefinition> table("RumbleDefinitions", "Rumble", "@Name",
	//             "Definitions/rumbles.xml", 0);
	//         return table;
	//     }
	// A function-local static is made on first use by whichever thread comes
	// first, safely, and does not depend on the order of static initialisation.
	template<class T>
	class DefinitionTable : public DefinitionTableBase
	{
	public:
		using DefinitionTableBase::DefinitionTableBase;

		static DefinitionTable& Instance();

		std::shared_ptr<DefinitionBase> Create(const DefinitionBase* templateRecord) const override
		{
			auto record = std::make_shared<T>();
			if (templateRecord != nullptr)
				*record = static_cast<const T&>(*templateRecord);
			return record;
		}

		void Assign(DefinitionBase& destination, const DefinitionBase* source) const override
		{
			if (source != nullptr)
				static_cast<T&>(destination) = static_cast<const T&>(*source);
			else
				static_cast<T&>(destination) = T();
		}

		// A kind that must check its table as a whole once loaded (a record it
		// cannot do without) declares "static void OnTableLoaded(const
		// DefinitionTable<T>&)"; a LogFatal there ends the load.
		void OnTableLoaded() override
		{
			if constexpr (requires(const DefinitionTable& table) { T::OnTableLoaded(table); })
				T::OnTableLoaded(*this);
		}

		// The concrete record of that name. A missing name logs ERROR "<root
		// element> '<name>' not found." on every call and gives the kind's one
		// fallback record. Abstract records are never returned. References stay
		// valid until exit.
		const T& Get(const mapped_const_string_ref& name) const
		{
			if (const DefinitionBase* record = FindConcrete(name))
				return static_cast<const T&>(*record);
			LogNotFound(name);
			return GetFallback();
		}

		// Get of "default": each kind may hold a record of that name as its
		// defaults.
		const T& GetDefault() const { return Get(DefaultName()); }

		// The concrete record of that name or null, without a message.
		const T* Find(const mapped_const_string_ref& name) const
		{
			return static_cast<const T*>(FindConcrete(name));
		}

		// The same, shared with the table.
		std::shared_ptr<const T> FindShared(const mapped_const_string_ref& name) const
		{
			const int32_t position = FindPosition(name);
			return position < 0 ? nullptr : std::static_pointer_cast<const T>(GetRecords()[position]);
		}

		// The record's position in load order, or -1 after the ERROR of Get.
		int32_t GetIndex(const mapped_const_string_ref& name) const
		{
			const int32_t position = FindPosition(name);
			if (position < 0)
				LogNotFound(name);
			return position;
		}

		std::size_t Size() const { return GetRecords().size(); }
		const T& At(std::size_t index) const { return static_cast<const T&>(*GetRecords().at(index)); }

		// The concrete records in load order.
		class Iterator
		{
		public:
			using Base = std::vector<std::shared_ptr<DefinitionBase>>::const_iterator;
			using iterator_category = std::forward_iterator_tag;
			using value_type = T;
			using difference_type = std::ptrdiff_t;
			using pointer = const T*;
			using reference = const T&;

			Iterator() = default;
			explicit Iterator(Base where) : where_(where) {}
			reference operator*() const { return static_cast<const T&>(**where_); }
			pointer operator->() const { return &**this; }
			Iterator& operator++()
			{
				++where_;
				return *this;
			}
			Iterator operator++(int)
			{
				Iterator before = *this;
				++where_;
				return before;
			}
			bool operator==(const Iterator& other) const { return where_ == other.where_; }

		private:
			Base where_;
		};

		Iterator begin() const { return Iterator(GetRecords().begin()); }
		Iterator end() const { return Iterator(GetRecords().end()); }

		// One default-constructed record per kind, made on first use and kept
		// until exit. Get runs on the worker and the main thread alike, so it is
		// a function-local static, whose first construction is thread-safe.
		static const T& GetFallback()
		{
			static const T fallback;
			return fallback;
		}
	};
}
