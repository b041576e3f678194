/*
 * Checks how a language name is derived from locale environment variables, using a map in place of
 * the process environment so that the machine's own settings can't affect the result.
 */
#include "Posix/System/UserLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vek
{
	namespace
	{
		TEST(UserLanguageTest, EnvironmentGivesTheLanguageName)
		{
			struct Case
			{
				std::map<std::string, std::string> environment;
				const char* expected;
			};
			// An empty value, or a LANGUAGE list whose first entry is empty, counts as unset:
			// ":de" falls through to LC_MESSAGES and gives "ja-JP". "C" does count as set, so
			// LC_ALL=C gives "" although LANG names a language.
			const Case cases[] = {
				{{{"LANG", "en_US.UTF-8"}}, "en-US"},
				{{{"LANG", "de_DE@euro"}}, "de-DE"},
				{{{"LANG", "pt_BR.ISO-8859-1@mod"}}, "pt-BR"},
				{{{"LANG", "fr"}}, "fr"},
				{{{"LANG", "zh_CN.UTF-8"}}, "zh-Hans"},
				{{{"LANG", "zh_SG"}}, "zh-Hans"},
				{{{"LANG", "zh"}}, "zh-Hans"},
				{{{"LANG", "zh_TW.UTF-8"}}, "zh-Hant"},
				{{{"LANG", "zh_HK"}}, "zh-Hant"},
				{{{"LANG", "zh_MO"}}, "zh-Hant"},
				{{{"LANGUAGE", "zh_Hant_TW"}}, "zh-Hant"},
				{{{"LANG", "C"}}, ""},
				{{{"LANG", "POSIX"}}, ""},
				{{{"LANG", "C.UTF-8"}}, ""},
				{{}, ""},
				{{{"LANG", ""}}, ""},
				// The first variable set wins, in the C library's order.
				{{{"LANGUAGE", "sv:de"}, {"LC_ALL", "fr_FR"}, {"LANG", "en_US"}}, "sv"},
				{{{"LANGUAGE", ""}, {"LC_ALL", "fr_FR"}, {"LANG", "en_US"}}, "fr-FR"},
				{{{"LANGUAGE", ":de"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US"}}, "ja-JP"},
				{{{"LC_ALL", "C"}, {"LANG", "en_US"}}, ""},
			};
			for (const Case& c : cases)
			{
				// Null stands for an unset variable, as with getenv, which keeps it distinct from
				// one set to "".
				const std::string found = UserLanguageFromEnvironment([&](const char* name) -> const char* {
					const auto entry = c.environment.find(name);
					return entry != c.environment.end() ? entry->second.c_str() : nullptr;
				});
				EXPECT_EQ(found, c.expected) << ::testing::PrintToString(c.environment);
			}
		}
	}
}
