// libFuzzer entry point for a language file of a modder's bundle: every input
// is the main file of the one defined language, loaded by the localisation
// handler and then looked up by the keys the seeds use. A crash, an overread
// or undefined behaviour is a find; lines the reader rejects with a message
// are not.

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Fuzz/FuzzBundle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
	using namespace vek;

	struct Languages
	{
		Languages()
		{
			files.Write("Definitions/languages.xml",
				"<LanguageDefinitions><Language><File>fz</File></Language></LanguageDefinitions>");
			Thread::Init();
			WorkQueues::Create();
			settings.Register("Language.Custom", "", Variant(""), SettingsHandler::Persistent, SettingsHandler::Public);
			settings.Register(
				"Language.Fallback", "", Variant("fz"), SettingsHandler::Persistent, SettingsHandler::Internal);
			SettingsHandler::SetInstance(&settings);
			table.Load("Definitions/languages.xml");
		}

		fuzz::FuzzBundle files{"vek_language_fuzz", {"Definitions/languages.xml", "Language/fz.csv"}};
		SettingsHandler settings;
		DefinitionTable<LanguageDefinition> table{
			"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
	};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	static Languages languages;
	languages.files.Write("Language/fz.csv", std::string(reinterpret_cast<const char*>(data), size));
	LocalizationHandler handler(languages.table);
	handler.folder = "Language";
	if (handler.LoadLanguage("fz", {}, *WorkQueues::GetMainThreadQueue()))
	{
		std::string text;
		for (const char* key : {"language_name_en", "fuzz_key", "", "quoted"})
			if (handler.TryGetString(key, text))
				(void)handler.GetString(key).size();
	}
	WorkQueues::GetMainThreadQueue()->Pump();
	return 0;
}
