/*
 * Finds the user's interface language by checking environment variables in order of priority and
 * turning the first usable locale name into a language name. The lookup is passed in, so the
 * choice can run on values other than the real environment.
 */
#include "Posix/System/UserLanguage.h"

#include <cstdlib>
#include <string_view>

namespace vek
{
	std::string LanguageNameFromLocale(const std::string& locale)
	{
		std::string name = locale.substr(0, locale.find_first_of(".@"));
		if (name.empty() || name == "C" || name == "POSIX")
			return std::string();
		for (char& c : name)
			if (c == '_')
				c = '-';

		if (name == "zh" || name.starts_with("zh-"))
		{
			const std::string rest = name.substr(2);
			// "zh_TW.UTF-8" arrives here as "-TW" and gives "zh-Hant"; plain "zh" leaves an empty
			// rest and gives "zh-Hans".
			for (const char* traditional : {"-TW", "-HK", "-MO", "-Hant"})
				if (rest.find(traditional) != std::string::npos)
					return "zh-Hant";
			return "zh-Hans";
		}
		return name;
	}

	std::string UserLanguageFromEnvironment(const EnvironmentLookup& lookup)
	{
		for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
		{
			const char* value = lookup(variable);
			if (value == nullptr || *value == '\0')
				continue;
			std::string text(value);
			if (std::string_view(variable) == "LANGUAGE")
			{
				text = text.substr(0, text.find(':'));
				// An empty first entry ("::de") says nothing; the next variable does.
				if (text.empty())
					continue;
			}
			// The first usable value decides even when it names no language: LC_ALL=C gives ""
			// although LANG may be set.
			return LanguageNameFromLocale(text);
		}
		return std::string();
	}

	std::string GetUserInterfaceLanguage()
	{
		return UserLanguageFromEnvironment([](const char* name) { return std::getenv(name); });
	}
}
