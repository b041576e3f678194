#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringRange.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class InterpolatedEntityComponent;
	class PropertyMap;

	// The skeletal character an entity is drawn as, with what the
	// presentation keeps around it: where the posed character lies, whether
	// it must be updated out of view, whether it is hidden, its depth and
	// blinking parts. The rigid-character simulation makes and poses the
	// character; the component only holds it.
	//
	// Snapshot data, at every save kind: hideLightInFoW as a bool byte, a bool
	// byte telling whether depth is not 0, then depth as 4 raw bytes only when
	// it is; at save kinds 1 and 2 hidden as a last bool byte. The character
	// itself is made again when the component is added. A bool byte above 1
	// or data ending early throws InputArchive::CorruptData.
	class RigidCharacterComponent : public EntityComponent<RigidCharacterComponent, RigidCharacterComponentDefinition>
	{
	public:
		// The same entity's interpolated position, at which the character is
		// drawn.
		InterpolatedEntityComponent* interpolatedEntity = nullptr;
		// The tint and the shift of the picture, written by the graphics
		// simulation's SetRenderColor and SetRenderOffset.
		Color4 renderColor = Color4::White();
		fpVector2 renderOffset{};
		// The world rectangle of the posed character after its last update,
		// and the same rectangle less the interpolated position of that
		// update, which an out-of-view test moves to the entity's current
		// place without posing the character.
		fpRect bounds{};
		fpRect localBounds{};
		// Tells the presentation to update the character at the next step even
		// out of view; every animation input sets it, the update clears it.
		bool needsUpdate = true;
		// Handed to the visualizer with the character's draw entry; the
		// "HideLightInFoW" property of a placed entity sets it.
		bool hideLightInFoW = false;
		// Not drawn: the player update hides the player this way.
		bool hidden = false;
		// Null until the presentation makes it.
		std::shared_ptr<RigidCharacter> character;
		// Where the character is drawn among the layers; a patch layer of
		// another depth places its characters at its own.
		float depth = 0.0f;
		// The simulation's clock at the last update, in seconds; the next one
		// advances the character by the time since, so that a character out
		// of view catches up. 0: never updated.
		double lastUpdateTime = 0.0;
		// The parts hidden while the character blinks, and the seconds to the
		// next blink.
		std::vector<uint32_t> blinkParts;
		float blinkTimer = 0.0f;

		// The common binding, then the interpolated position's component.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
		// "HideLightInFoW"; absent keeps the value.
		void ApplyProperties(const PropertyMap& properties) override;

		// The OR of the masks of the bones the text names, split at ',', ';'
		// and '|' and trimmed of blanks and tabs. 0 without a character (or
		// one without a definition); a name the character has no bone of adds
		// 0, and the definition logs its warning.
		uint64_t GetBoneMask(const_string_range bones) const;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
