/*
 * Reads the settings of an object that hits push from XML over the current ones, then rebuilds its
 * map from hit count to texture when the element brings one.
 */
#include "Game/Definitions/PushComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void PushComponentDefinition::Parse(pugi::xml_node element)
	{
		velocity = Xml::GetChildVector2(element, "Velocity", velocity);
		easeBackVelocity = Xml::GetChildVector2(element, "EaseBackVelocity", easeBackVelocity);
		ReadChildInt(element, "Hits", hits);
		ReadChildName(element, "FallShakeSound", fallShakeSound);
		ReadChildName(element, "MoveEffect", moveEffect);
		ReadChildName(element, "MoveSoundLoop", moveSoundLoop);
		ReadChildName(element, "CollideEffect", collideEffect);

		const pugi::xml_node changes = element.child("TextureChanges");
		// Fields read after this return would be skipped whenever TextureChanges is absent, so the
		// map has to stay last.
		if (!changes)
			return;
		textureChanges.clear();
		for (const pugi::xml_node change : changes.children("TextureChange"))
		{
			// A missing HitCount becomes 0 and is refused below.
			const int32_t hitCount = Xml::GetAttributeInt(change, "HitCount", 0);
			if (hitCount <= 0)
			{
				VEK_LOG_WARNING("Invalid TextureChange HitCount: " << hitCount);
				continue;
			}
			// The first entry for a count wins: of two with HitCount 3, the second is dropped.
			if (textureChanges.contains(hitCount))
			{
				VEK_LOG_WARNING("Duplicate TextureChange HitCount: " << hitCount);
				continue;
			}
			const mapped_const_string_ref texture = Xml::GetAttributeInterned(change, "Texture", {});
			if (texture.empty())
				VEK_LOG_WARNING("Invalid TextureChange Texture: " << texture);
			textureChanges[hitCount] = texture;
		}
	}
}
