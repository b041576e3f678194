// libFuzzer entry point for the player's "settings.xml": every input is the
// stored file, read by a settings handler that declares a setting of each
// stored type (and one that is never stored); what it read is saved, and a
// second handler reads the saved file back. A crash, an overread, or a
// stored value that does not read back as it was saved is a find.

#include "Common/Engine/Data/SettingsHandler.h"
#include "Fuzz/FuzzBundle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace
{
	using namespace vek;

	constexpr const char* Names[] = {"Fuzz.Int", "Fuzz.Float", "Fuzz.Text", "Fuzz.Pair", "Fuzz.Triple", "Fuzz.Flag",
		"Fuzz.Kept", "Fuzz.Passing"};

	void Declare(SettingsHandler& settings)
	{
		const auto stored = [&](const char* name, const Variant& value, uint32_t persistence) {
			settings.Register(name, "fuzzed", value, persistence, SettingsHandler::Public);
		};
		stored("Fuzz.Int", int32_t{3}, SettingsHandler::Persistent);
		stored("Fuzz.Float", 0.5f, SettingsHandler::Persistent);
		stored("Fuzz.Text", std::string("text"), SettingsHandler::Persistent);
		stored("Fuzz.Pair", fpVector2{1.0f, 2.0f}, SettingsHandler::Persistent);
		stored("Fuzz.Triple", fpVector3{1.0f, 2.0f, 3.0f}, SettingsHandler::Permanent);
		stored("Fuzz.Flag", true, SettingsHandler::Permanent);
		stored("Fuzz.Kept", int32_t{9}, SettingsHandler::Profile);
		stored("Fuzz.Passing", std::string("gone"), SettingsHandler::Temporary);
	}

	bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

	bool Same(const Variant& a, const Variant& b)
	{
		if (a.GetStorage().index() != b.GetStorage().index())
			return false;
		if (const float* x = a.GetIf<float>())
			return SameFloat(*x, *b.GetIf<float>());
		if (const fpVector2* x = a.GetIf<fpVector2>())
			return SameFloat(x->x, b.GetIf<fpVector2>()->x) && SameFloat(x->y, b.GetIf<fpVector2>()->y);
		if (const fpVector3* x = a.GetIf<fpVector3>())
		{
			const fpVector3& y = *b.GetIf<fpVector3>();
			return SameFloat(x->x, y.x) && SameFloat(x->y, y.y) && SameFloat(x->z, y.z);
		}
		return a.GetStorage() == b.GetStorage();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	static const fuzz::FuzzBundle bundle("vek_settings_fuzz", {"Definitions/unused.xml"});
	bundle.WriteSave(SettingsHandler::StoredFile, std::string(reinterpret_cast<const char*>(data), size));

	SettingsHandler first;
	Declare(first);
	first.Load();
	// Changed and changed back, so that the save writes what was read.
	const Variant loaded = first.GetValue("Fuzz.Int");
	first.Set("Fuzz.Int", Variant(std::string("changed")));
	first.Set("Fuzz.Int", loaded);
	const Variant read[] = {first.GetValue(Names[0]), first.GetValue(Names[1]), first.GetValue(Names[2]),
		first.GetValue(Names[3]), first.GetValue(Names[4]), first.GetValue(Names[5])};
	if (!first.Save())
		__builtin_trap();

	SettingsHandler second;
	Declare(second);
	second.Load();
	for (std::size_t i = 0; i < std::size(read); ++i)
		if (!Same(read[i], second.GetValue(Names[i])))
			__builtin_trap();
	// What is never stored keeps its declared value.
	if (second.GetValue("Fuzz.Kept").GetIf<int32_t>() == nullptr || *second.GetValue("Fuzz.Kept").GetIf<int32_t>() != 9 ||
		second.GetString("Fuzz.Passing") != "gone")
		__builtin_trap();
	return 0;
}
