/*
 * Builds a program from two text files and serves its attribute and uniform locations by name. The
 * constructor compiles the vertex shader, then the fragment shader, links them and records the
 * active names; valid is set as the last step, so an early return leaves it unset. Later lookups
 * read the two recorded maps and do not ask OpenGL again. Effects obtain programs through
 * GetShader, which goes to the ShaderCache.
 */
#include "OpenGL/Graphics/OGLShader.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "Posix/Engine/FileHandler.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace vek
{
	namespace
	{
		// The length OpenGL reports includes the closing null, so the end of the text is taken
		// from the written count, held within 0 to length. No log gives an empty string.
		std::string ShaderInfoLog(GLuint shader)
		{
			GLint length = 0;
			glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
			if (length <= 0)
				return {};
			std::vector<GLchar> buffer(static_cast<std::size_t>(length) + 1, '\0');
			GLsizei written = 0;
			glGetShaderInfoLog(shader, length, &written, buffer.data());
			return std::string(buffer.data(), static_cast<std::size_t>(std::clamp<GLsizei>(written, 0, length)));
		}

		// The name as recorded: an array uniform or attribute is reported as
		// "name[0]" and looked up by its bare name.
		std::string BareName(const GLchar* name, GLsizei length)
		{
			std::string text(name, static_cast<std::size_t>(std::max<GLsizei>(length, 0)));
			const std::size_t bracket = text.find('[');
			if (bracket != std::string::npos)
				text.erase(bracket);
			return text;
		}

		// Only active names are recorded, so a name the GLSL compiler dropped as unused also ends
		// in the warning and −1.
		std::int32_t Lookup(const std::map<std::string, std::int32_t>& names, const std::string& name,
			const char* kind)
		{
			const auto found = names.find(name);
			if (found != names.end())
				return found->second;
			VEK_LOG_WARNING(kind << " not found: " << name);
			return -1;
		}
	}

	OGLShader::OGLShader(const std::string& vertexFile, const std::string& fragmentFile, const std::string& defines)
	{
		// Made before anything can fail, so the destructor has a program to delete on every path.
		program = glCreateProgram();

		const bool vertexCompiled =
			CompileShader(JoinPath(ShaderFolder, vertexFile), defines, vertexShader, GL_VERTEX_SHADER);
		bool fragmentCompiled = false;
		// After a vertex failure the fragment file is not even read, so its errors show up only
		// once the vertex shader compiles.
		if (!vertexCompiled)
			VEK_LOG_ERROR("Failed to compile vertex shader.");
		else
		{
			fragmentCompiled =
				CompileShader(JoinPath(ShaderFolder, fragmentFile), defines, fragmentShader, GL_FRAGMENT_SHADER);
			if (!fragmentCompiled)
				VEK_LOG_ERROR("Failed to compile fragment shader.");
		}

		if (vertexShader != 0)
			glAttachShader(program, vertexShader);
		if (fragmentShader != 0)
			glAttachShader(program, fragmentShader);
		// A shader object that was made, even one that failed to compile, stays in its field and
		// is deleted by the destructor.
		if (!vertexCompiled || !fragmentCompiled)
			return;

		glLinkProgram(program);
		glValidateProgram(program);
		GLint linked = 0;
		glGetProgramiv(program, GL_LINK_STATUS, &linked);
		if (linked == 0)
		{
			VEK_LOG_ERROR("Failed to link vertex shader.");
			return;
		}
		// Only flagged for deletion: they stay attached until the program goes.
		glDeleteShader(vertexShader);
		glDeleteShader(fragmentShader);
		// Zeroed so that the destructor does not delete them a second time.
		vertexShader = 0;
		fragmentShader = 0;

		RecordActiveNames();
		VEK_LOG_INFO("Successfully compiled and linked " << vertexFile << " and " << fragmentFile
			<< ". Attributes: " << attributes.size() << ", Uniforms: " << uniforms.size() << ".");
		valid = true;
	}

	OGLShader::~OGLShader()
	{
		if (vertexShader != 0)
			glDeleteShader(vertexShader);
		if (fragmentShader != 0)
			glDeleteShader(fragmentShader);
		glDeleteProgram(program);
	}

	bool OGLShader::CompileShader(const std::string& path, const std::string& defines, std::uint32_t& target,
		std::uint32_t type)
	{
		std::string text;
		// On this path target is left untouched, and the constructor attaches only shaders whose
		// name is not 0.
		if (ReadTextFile(path, text) == 0)
		{
			VEK_LOG_ERROR("Failed to load shader " << path);
			return false;
		}

		// The defines must stand before the text that tests them. Nothing is put between the
		// parts, so defines without a closing line feed rely on the file beginning with one.
		const std::string source = ShaderPreamble + defines + text;
		const GLchar* sources[] = {source.c_str()};
		target = glCreateShader(type);
		glShaderSource(target, 1, sources, nullptr);
		glCompileShader(target);
		GLint status = 0;
		glGetShaderiv(target, GL_COMPILE_STATUS, &status);
		if (status == 0)
			VEK_LOG_ERROR(path << ":\n" << ShaderInfoLog(target));
		return status == 1;
	}

	void OGLShader::RecordActiveNames()
	{
		GLint attributeCount = 0;
		GLint uniformCount = 0;
		GLint attributeLength = 0;
		GLint uniformLength = 0;
		glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributeCount);
		glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
		glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &attributeLength);
		glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &uniformLength);

		// One buffer serves both loops: with longest names of 12 and 20 it holds 21 characters.
		// The zero in the list keeps the size at 1 or more.
		std::vector<GLchar> name(static_cast<std::size_t>(std::max({attributeLength, uniformLength, GLint{0}})) + 1);
		const GLsizei capacity = static_cast<GLsizei>(name.size());
		for (GLint i = 0; i < attributeCount; ++i)
		{
			GLsizei length = 0;
			GLint size = 0;
			GLenum type = 0;
			glGetActiveAttrib(program, static_cast<GLuint>(i), capacity, &length, &size, &type, name.data());
			// OpenGL is asked with the full reported name, but the result is stored under the bare
			// one, so "a_x[0]" is found as "a_x".
			attributes[BareName(name.data(), length)] = glGetAttribLocation(program, name.data());
		}
		for (GLint i = 0; i < uniformCount; ++i)
		{
			GLsizei length = 0;
			GLint size = 0;
			GLenum type = 0;
			glGetActiveUniform(program, static_cast<GLuint>(i), capacity, &length, &size, &type, name.data());
			// A member of a uniform block has no location; its −1 is recorded too, and a later
			// lookup returns it without a warning.
			uniforms[BareName(name.data(), length)] = glGetUniformLocation(program, name.data());
		}
	}

	std::int32_t OGLShader::GetAttribLocation(const std::string& name) const
	{
		return Lookup(attributes, name, "Attribute");
	}

	std::int32_t OGLShader::GetUniformLocation(const std::string& name) const
	{
		return Lookup(uniforms, name, "Uniform");
	}

	std::shared_ptr<OGLShader> GetShader(const std::string& vertexFile, const std::string& fragmentFile,
		const std::string& defines)
	{
		return ShaderCache::Instance().Get(vertexFile, fragmentFile, defines);
	}
}
