/*
 * Copies the services that widgets use out of the system components, reads a menu's sound cues
 * from XML and finds the texture handler behind the asset cache.
 */
#include "Common/UserInterface/MenuComponents.h"

#include "Common/Audio/IRumblePlayer.h"
#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/System/SystemComponents.h"

#include <pugixml.hpp>

namespace vek
{
	void MenuSounds::Parse(const pugi::xml_node& element)
	{
		// Pairs each attribute with a pointer to the member it fills, so another cue takes one
		// more row. The test below is for presence: an attribute with an empty value still
		// replaces its cue.
		const struct
		{
			const char* attribute;
			mapped_const_string_ref MenuSounds::*cue;
		} cues[] = {{"ActivateSound", &MenuSounds::activate}, {"CancelSound", &MenuSounds::cancel},
			{"SelectSound", &MenuSounds::select}};
		for (const auto& entry : cues)
		{
			const pugi::xml_attribute attribute = element.attribute(entry.attribute);
			if (attribute)
				this->*entry.cue = InternString(attribute.value());
		}
	}

	MenuComponents::MenuComponents(const SystemComponents& system, const MenuSounds& menuSounds)
		: assetHandler(system.assetHandler), inputHandler(system.inputHandler), soundPlayer(system.soundPlayer),
		  rumblePlayer(system.rumblePlayer), fonts(system.fonts), sounds(menuSounds)
	{
	}

	MenuComponents::~MenuComponents() = default;

	TextureHandler* MenuComponents::GetTextureHandler() const
	{
		return assetHandler != nullptr ? dynamic_cast<TextureHandler*>(assetHandler->GetTextureCache()) : nullptr;
	}
}
