/*
 * Keeps named settings in one map and answers typed reads, changes and resets on it, with a
 * DeferredLock taken in each of these methods. Every change goes through SetValue, which compares,
 * stores, marks stored settings as changed and queues notifications on the caller's lock. Those
 * run when that lock object goes out of scope, so listeners run after the change is complete but
 * before the public call returns. Reads convert the held value on demand and fall back to the
 * default. Definitions come from a hook or two files, and the "set" console command feeds text
 * into the same path.
 */
#include "Common/Engine/Data/SettingsHandler.h"

#include "Common/Shared/Log.h"
#include "Common/System/SystemCommand.h"

#include <utility>

namespace vek
{
	namespace
	{
		// The slot is a function-local static, built on first use, so a hook can be set even from
		// another source file's static initialiser.
		SettingsHandler::DefinitionsHook& DefinitionsHookSlot()
		{
			static SettingsHandler::DefinitionsHook hook;
			return hook;
		}
	}

	SettingsHandler::DeferredLock::DeferredLock(Mutex& mutex) : mutex_(mutex)
	{
		mutex_.Lock();
	}

	// Destructors are noexcept by default; without noexcept(false) a throwing listener would end
	// the program instead of reaching the caller.
	SettingsHandler::DeferredLock::~DeferredLock() noexcept(false)
	{
		// Taken out first: the calls may take this same lock again, and the
		// list is freed (with whatever its calls hold) after unlocking too.
		std::vector<std::function<void()>> calls = std::move(deferred_);
		mutex_.Unlock();
		for (const std::function<void()>& call : calls)
			call();
	}

	void SettingsHandler::DeferredLock::Defer(std::function<void()> call)
	{
		deferred_.push_back(std::move(call));
	}

	void SettingsHandler::SetDefinitionsHook(DefinitionsHook hook)
	{
		DefinitionsHookSlot() = std::move(hook);
	}

	void SettingsHandler::LoadSettingDefinitions()
	{
		// A copy is run, so a hook that replaces or removes itself through SetDefinitionsHook does
		// not destroy the function being executed.
		const DefinitionsHook hook = DefinitionsHookSlot();
		if (hook)
		{
			hook(*this);
			return;
		}
		LoadDefinitions(DefinitionFile);
		LoadDefinitions(PlatformDefinitionFile);
	}

	SettingsHandler::SettingsHandler() : commandTarget_(std::make_shared<SettingsHandler*>(this))
	{
		// The command captures only a weak pointer. A shared one would keep the holder alive after
		// the handler is destroyed, and the command would then follow a dangling pointer.
		const std::weak_ptr<SettingsHandler*> target = commandTarget_;
		System::RegisterCommand("set", 2, [target](const std::vector<std::string>& arguments) {
			if (const std::shared_ptr<SettingsHandler*> handler = target.lock())
				(*handler)->SetCommand(arguments);
		});
	}

	SettingsHandler::~SettingsHandler() = default;

	void SettingsHandler::Register(const std::string& name, const std::string& description,
		const Variant& defaultValue, uint32_t persistence, uint32_t visibility, const Range& range)
	{
		// The record is filled before locking, so the copies of the strings and values do not
		// lengthen the time the lock is held.
		Setting record;
		record.value = defaultValue;
		record.defaultValue = defaultValue;
		record.description = description;
		record.persistence = persistence;
		record.visibility = visibility;
		record.range = range;

		DeferredLock lock(lock_);
		const auto where = settings_.find(std::string_view(name));
		if (where == settings_.end())
		{
			settings_.Insert(name, std::move(record));
			return;
		}
		// The replaced event's listeners are let go after unlocking: freeing
		// what they hold may run code that uses the settings.
		std::shared_ptr<ChangeEvent> dropped = std::move(where->second.changeEvent);
		where->second = std::move(record);
		// The queued call does nothing; its capture is what matters. The local pointer is
		// destroyed before the lock object, thus still under the lock, so ownership must move into
		// the list.
		if (dropped)
			lock.Defer([dropped = std::move(dropped)] {});
	}

	SettingsHandler::Setting* SettingsHandler::Find(std::string_view name)
	{
		// The result points into the map, so it may be used only while the caller still holds the
		// lock.
		const auto where = settings_.find(name);
		return where == settings_.end() ? nullptr : &where->second;
	}

	const SettingsHandler::Setting* SettingsHandler::Find(std::string_view name) const
	{
		const auto where = settings_.find(name);
		return where == settings_.end() ? nullptr : &where->second;
	}

	std::size_t SettingsHandler::Count() const
	{
		DeferredLock lock(lock_);
		return settings_.size();
	}

	bool SettingsHandler::GetBool(std::string_view name) const
	{
		DeferredLock lock(lock_);
		const Setting* record = Find(name);
		if (record == nullptr)
			return false;
		// Set accepts any alternative, so the current value may not read as a bool; the default
		// answers in that case.
		if (record->value.HasValue() && record->value.TryBool())
			return PropertyValueToBool(record->value);
		return PropertyValueToBool(record->defaultValue);
	}

	int32_t SettingsHandler::GetInt(std::string_view name) const
	{
		DeferredLock lock(lock_);
		const Setting* record = Find(name);
		if (record == nullptr)
			return 0;
		if (record->value.HasValue() && record->value.TryInt())
			return record->value.ToInt();
		return record->defaultValue.ToInt();
	}

	float SettingsHandler::GetFloat(std::string_view name) const
	{
		DeferredLock lock(lock_);
		const Setting* record = Find(name);
		if (record == nullptr)
			return 0.0f;
		if (record->value.HasValue() && record->value.TryFloat())
		{
			// A value that reads as a number only leniently (a vector's first
			// component) has no direct float: the default counts then.
			if (const std::optional<float> value = record->value.ToFloat())
				return *value;
		}
		return record->defaultValue.ToFloat().value_or(0.0f);
	}

	std::string SettingsHandler::GetString(std::string_view name) const
	{
		DeferredLock lock(lock_);
		const Setting* record = Find(name);
		if (record == nullptr)
			return {};
		if (record->value.HasValue() && record->value.TryString())
			return record->value.ToString();
		return record->defaultValue.ToString();
	}

	fpVector2 SettingsHandler::GetVector2(std::string_view name) const
	{
		DeferredLock lock(lock_);
		const Setting* record = Find(name);
		if (record == nullptr)
			return {};
		if (record->value.HasValue() && record->value.TryVector2())
		{
			if (const std::optional<fpVector2> value = record->value.AsVector2())
				return *value;
		}
		return record->defaultValue.AsVector2().value_or(fpVector2{});
	}

	Variant SettingsHandler::GetValue(std::string_view name) const
	{
		DeferredLock lock(lock_);
		const Setting* record = Find(name);
		return record == nullptr ? Variant() : record->value;
	}

	void SettingsHandler::Set(std::string_view name, const Variant& value)
	{
		DeferredLock lock(lock_);
		if (settings_.empty())
			return;
		const auto where = settings_.find(name);
		if (where == settings_.end())
			return;
		// The map's own key is passed on because SetValue needs a std::string, while the caller's
		// name is only a view.
		SetValue(lock, value, where->first, where->second);
	}

	// Must be called with the settings lock held through the given lock object. Changing 0.5 to
	// 0.7 queues the setting's own event with 0.7 first, then OnSettingChanged with the name, 0.5
	// and 0.7. The queued calls own copies, so a later change cannot alter what they report.
	void SettingsHandler::SetValue(DeferredLock& lock, const Variant& newValue, const std::string& name, Setting& record)
	{
		// The alternatives' own equality: same alternative and same value, floats
		// exactly. A float 0.5 and the text "0.5" differ.
		if (record.value.GetStorage() == newValue.GetStorage())
			return;

		Variant oldValue = record.value;
		record.value = newValue;
		if (IsStoredPersistence(record.persistence))
			dirty_.store(true, std::memory_order_release);

		// Capturing the shared pointer keeps the event alive even if another thread declares the
		// setting again between unlocking and firing.
		if (record.changeEvent)
			lock.Defer([event = record.changeEvent, value = newValue] { event->Fire(value); });
		lock.Defer([this, name, oldValue = std::move(oldValue), value = newValue] {
			OnSettingChanged.Fire(name, oldValue, value);
		});
	}

	void SettingsHandler::Reset(std::string_view name)
	{
		DeferredLock lock(lock_);
		if (settings_.empty())
			return;
		const auto where = settings_.find(name);
		if (where == settings_.end())
			return;
		// The default is passed by reference from the same record; this works because SetValue
		// writes only the current value.
		SetValue(lock, where->second.defaultValue, where->first, where->second);
	}

	bool SettingsHandler::Exists(std::string_view name) const
	{
		DeferredLock lock(lock_);
		return Find(name) != nullptr;
	}

	bool SettingsHandler::Equals(std::string_view name, const std::string& text) const
	{
		DeferredLock lock(lock_);
		const Setting* record = Find(name);
		if (record == nullptr)
			return false;
		if (!record->value.HasValue())
			return text.empty();
		return record->value.EqualsText(text);
	}

	SettingsHandler::ChangeEvent& SettingsHandler::GetChangeEvent(std::string_view name)
	{
		DeferredLock lock(lock_);
		Setting* record = Find(name);
		if (record == nullptr)
		{
			// Nothing ever fires it; it lives until exit.
			static ChangeEvent unused;
			// A listener added here is not carried over if the name is declared later.
			return unused;
		}
		// Created under the lock, so two threads asking at once get the same event.
		if (!record->changeEvent)
			record->changeEvent = std::make_shared<ChangeEvent>();
		return *record->changeEvent;
	}

	bool SettingsHandler::GetAndResetBool(std::string_view name)
	{
		DeferredLock lock(lock_);
		const auto where = settings_.find(name);
		if (where == settings_.end())
			return false;
		Setting& record = where->second;
		// Must be read before SetValue overwrites the current value with the default.
		const bool value = record.value.HasValue() && record.value.TryBool() ? PropertyValueToBool(record.value)
																			 : PropertyValueToBool(record.defaultValue);
		SetValue(lock, record.defaultValue, where->first, record);
		// The result is already fixed when the lock's destructor runs the listeners, so a listener
		// that sets the setting again does not affect it.
		return value;
	}

	float SettingsHandler::GetAndResetFloat(std::string_view name)
	{
		DeferredLock lock(lock_);
		const auto where = settings_.find(name);
		if (where == settings_.end())
			return 0.0f;
		Setting& record = where->second;
		std::optional<float> value;
		if (record.value.HasValue() && record.value.TryFloat())
			value = record.value.ToFloat();
		// Covers both a value that is no number and one that passes TryFloat yet yields no float.
		if (!value)
			value = record.defaultValue.ToFloat();
		SetValue(lock, record.defaultValue, where->first, record);
		return value.value_or(0.0f);
	}

	void SettingsHandler::LoadDefaults()
	{
		VEK_LOG_INFO("Loading defaults.");
		DeferredLock lock(lock_);
		// Notifications wait until the loop is over and the lock released, so a listener cannot
		// alter the map during the iteration.
		for (auto& [name, record] : settings_)
		{
			// Any bit other than 4 and 8 causes a reset: 1 and 2 are reset, 4 and 8 are kept, and
			// OtherPersistence, 9, is reset because its bit 1 remains.
			if ((record.persistence & ~uint32_t(Permanent | Profile)) != 0)
				SetValue(lock, record.defaultValue, name, record);
		}
	}

	void SettingsHandler::SetCommand(const std::vector<std::string>& arguments)
	{
		// Fewer than two arguments do nothing; those after the second are ignored.
		if (arguments.size() < 2)
			return;
		// Setting a float 0.5 to the text "0.5" counts as a change and notifies, since the
		// alternative differs.
		Set(arguments[0], Variant(arguments[1]));
	}

	// The match is exact and case-sensitive: "Persistent" gives OtherPersistence, so that setting
	// would not be stored.
	uint32_t ParsePersistence(const std::string& text)
	{
		if (text == "temporary")
			return SettingsHandler::Temporary;
		if (text == "persistent")
			return SettingsHandler::Persistent;
		if (text == "permanent")
			return SettingsHandler::Permanent;
		if (text == "profile")
			return SettingsHandler::Profile;
		return SettingsHandler::OtherPersistence;
	}

	// Also case-sensitive; unmatched text, including an empty one, gives OtherVisibility rather
	// than an error.
	uint32_t ParseVisibility(const std::string& text)
	{
		if (text == "internal")
			return SettingsHandler::Internal;
		if (text == "public")
			return SettingsHandler::Public;
		return SettingsHandler::OtherVisibility;
	}
}
