#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	class OGLShader;

	// The mix-in of the effects whose fragment reads the texture through
	// clamp_uv: with clamping, every read is kept inside the rectangle uvClamp
	// (so a part of a render target drawn with linear filtering never bleeds
	// in what lies beside it); without, clamp_uv leaves coordinates as they
	// are and no uniform exists.
	class UVClampHelper
	{
	public:
		// The defines text that makes clamp_uv of the fragment.
		static std::string ClampDefines(bool clamp);

		// Minimum u, minimum v, maximum u, maximum v.
		float uvClamp[4] = {0.0f, 0.0f, 0.0f, 0.0f};

	protected:
		explicit UVClampHelper(bool enabled) : clampEnabled(enabled) {}

		std::string ClampDefines() const { return ClampDefines(clampEnabled); }
		// Looks up "u_uvClamp" of a valid program when clamping is on.
		void LookUpUVClamp(const OGLShader* program);
		// Uploads uvClamp when clamping is on and the uniform was found; ends
		// every Apply of an effect with the mix-in.
		void UploadUVClamp() const;

		bool clampEnabled;
		std::int32_t uvClampLocation = -1;
	};
}
