#pragma once

#include <filesystem>

namespace vek::texture_gen
{
	// The vault's pictures: in Textures/Popups the card that tells the
	// levers' rule as the player first comes in, in Textures/Vault its
	// crank, pressure plate and the guardian's statue. False, with a message, when
	// a file cannot be written.
	bool WriteVaultPictures(const std::filesystem::path& bundle);
}
