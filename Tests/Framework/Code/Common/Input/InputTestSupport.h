#pragma once

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Input/InputContext.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vek::test
{
	// The three input settings with the bundle's defaults, made the program's
	// settings for the scope's lifetime.
	class InputSettingsScope
	{
	public:
		InputSettingsScope()
		{
			settings_.Register("Input.RumbleFactor", "", Variant(1.0f), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			settings_.Register("Input.VirtualButtonSensitivity", "", Variant(0.5f), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			settings_.Register("Input.VirtualButtonSensitivityHard", "", Variant(0.9f), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			SettingsHandler::SetInstance(&settings_);
		}
		~InputSettingsScope() { SettingsHandler::SetInstance(nullptr); }
		InputSettingsScope(const InputSettingsScope&) = delete;
		InputSettingsScope& operator=(const InputSettingsScope&) = delete;

		void Set(const char* name, float value) { settings_.Set(name, Variant(value)); }

	private:
		SettingsHandler settings_;
	};

	// Mounts root/Bundle and root/Save, with the text as the bundle's only
	// defaults file of the controls file "<name>.cfg".
	inline void MountControls(const TempFolder& root, const std::string& name, const std::string& defaults)
	{
		root.Write("Bundle/Controls/default_" + name + ".cfg", defaults);
		std::filesystem::create_directories(root.Path() / "Save");
		FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
	}

	// A context named after its file, loaded from those defaults.
	inline std::shared_ptr<InputContext> LoadControls(const TempFolder& root, const std::string& name,
		const std::string& defaults)
	{
		MountControls(root, name, defaults);
		auto context = std::make_shared<InputContext>(name, name + ".cfg");
		context->Load();
		return context;
	}
}
