#pragma once

namespace vek
{
	// A rotation as a unit quaternion (x, y, z the vector part, w the scalar).
	struct fpQuaternion
	{
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;
		float w = 1.0f;

		static const fpQuaternion& Identity()
		{
			static const fpQuaternion value;
			return value;
		}
	};
}
