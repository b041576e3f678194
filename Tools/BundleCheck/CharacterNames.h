#pragma once

#include "NameUse.h"

#include <vector>

namespace vek
{
	class BundleCheck;

	// Appends what the entity definitions ask of their characters, each named
	// "<entity>/<name>": the animation a character starts with and the
	// animations the states of its machines play ("character animation"), the
	// prefix of the parts a blinking character hides ("blink part"), the
	// footfall events "stepL" and "stepR" of an entity with footstep effects
	// and an attack's frame marker ("character event"), the feet's bones
	// ("character bone"), the attack's locator ("character locator"), the
	// input a death character sets ("animation input"), and the trigger each
	// weapon's attack fires on its wielder ("animation trigger": an entity's
	// own weapons on it, the weapon table's, the player's tools, on the
	// player).
	void CollectCharacterNames(std::vector<NameUse>& uses);

	// Resolvers of the kinds above and of "animation trigger": each looks the
	// entity up, then its character file (read as the game reads it, without
	// its pictures) or its machines. An entity without a record is reported
	// where it is named, so it resolves here.
	void RegisterCharacterResolvers(BundleCheck& check);
}
