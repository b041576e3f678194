#pragma once

#include <functional>
#include <string>

// The language the user prefers for the interface, as the environment of a
// POSIX system tells it.
namespace vek
{
	// Reads a variable of the environment; null when it is not set.
	using EnvironmentLookup = std::function<const char*(const char* name)>;

	// The language name of a locale name: the codeset (from '.') and the
	// modifier (from '@') dropped, '_' turned into '-' ("pt_BR.UTF-8" gives
	// "pt-BR"); Chinese becomes "zh-Hant" for Taiwan, Hong Kong, Macao and the
	// traditional script and "zh-Hans" otherwise. "C", "POSIX" and an empty
	// name give "", as they name no language.
	std::string LanguageNameFromLocale(const std::string& locale);

	// The language of the first variable that is set and not empty, in the
	// order the C library honours them: LANGUAGE (its first entry of the
	// ':'-separated list), LC_ALL, LC_MESSAGES, LANG. "" when none names a
	// language; the caller then uses its fallback.
	std::string UserLanguageFromEnvironment(const EnvironmentLookup& lookup);

	// The same from this process's environment.
	std::string GetUserInterfaceLanguage();
}
