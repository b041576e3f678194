/*
 * Builds the text that defines clamp_uv, then feeds its uniform: LookUpUVClamp has to find the
 * location before UploadUVClamp sends anything, and the upload goes to whichever program is
 * current.
 */
#include "OpenGL/Graphics/UVClampHelper.h"

#include "OpenGL/Graphics/OGLShader.h"

#include <GL/glew.h>

namespace vek
{
	std::string UVClampHelper::ClampDefines(bool clamp)
	{
		return clamp ? "#define clamp_uv(uv) clamp(uv, u_uvClamp.xy, u_uvClamp.zw)\nuniform mediump vec4 u_uvClamp;\n"
					 : "#define clamp_uv(uv) (uv)\n";
	}

	void UVClampHelper::LookUpUVClamp(const OGLShader* program)
	{
		if (clampEnabled && program && program->IsValid())
			uvClampLocation = program->GetUniformLocation("u_uvClamp");
	}

	void UVClampHelper::UploadUVClamp() const
	{
		if (clampEnabled && uvClampLocation >= 0)
			glUniform4fv(uvClampLocation, 1, uvClamp);
	}
}
