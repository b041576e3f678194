#pragma once

#include <memory>

namespace vek
{
	// Bytes shared between their reader and whoever keeps them: file contents,
	// package members, archive blocks and parsed-in-place documents.
	using SharedByteArray = std::shared_ptr<unsigned char[]>;
}
