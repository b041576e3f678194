#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vek
{
	// One linked GLSL 120 program from a vertex and a fragment file of the
	// folder "Shaders", each compiled as ShaderPreamble + defines + the file's
	// text. After linking it records every active attribute and uniform with
	// its location, so effects ask for locations by name, once, when they are
	// made. A program that failed to build stays invalid for its whole life;
	// the messages say why. Main thread only.
	class OGLShader
	{
	public:
		// Builds the program; the result may be invalid.
		OGLShader(const std::string& vertexFile, const std::string& fragmentFile, const std::string& defines);
		// Deletes the shader objects still held, then the program.
		virtual ~OGLShader();
		OGLShader(const OGLShader&) = delete;
		OGLShader& operator=(const OGLShader&) = delete;

		// The recorded location, or −1 after a WARNING "Attribute not found: "
		// (or "Uniform not found: ") and the name, on every such call. Array
		// names are recorded without their "[index]".
		std::int32_t GetAttribLocation(const std::string& name) const;
		std::int32_t GetUniformLocation(const std::string& name) const;

		bool IsValid() const { return valid; }
		std::uint32_t GetProgram() const { return program; }
		const std::map<std::string, std::int32_t>& GetAttributes() const { return attributes; }
		const std::map<std::string, std::int32_t>& GetUniforms() const { return uniforms; }

	private:
		// Reads and compiles one file into target; false, with an ERROR logged,
		// when the file reads as nothing or does not compile.
		static bool CompileShader(const std::string& path, const std::string& defines, std::uint32_t& target,
			std::uint32_t type);
		void RecordActiveNames();

		std::map<std::string, std::int32_t> attributes;
		std::map<std::string, std::int32_t> uniforms;
		std::uint32_t program = 0;
		std::uint32_t vertexShader = 0;    // 0 when none is held
		std::uint32_t fragmentShader = 0;
		bool valid = false;  // both files compiled and the program linked
	};

	// Put before every shader source (84 characters): the version, empty
	// precision qualifiers for sources shared with GLSL ES, and the marker of
	// this renderer.
	inline constexpr const char* ShaderPreamble =
		"#version 120 \n#define lowp \n#define mediump \n#define highp \n#define VEK_USE_OPENGL \n";

	// The folder of the shader files below the data root.
	inline constexpr const char* ShaderFolder = "Shaders";

	// The attribute and uniform names every effect shares.
	inline constexpr const char* PositionAttribute = "a_position";
	inline constexpr const char* ColorAttribute = "a_color";
	inline constexpr const char* TexCoordAttribute = "a_texCoord";
	inline constexpr const char* ProjectionUniform = "u_PMatrix";
	inline constexpr const char* ViewUniform = "u_MVMatrix";
	inline constexpr const char* TextureUniform = "u_texture";

	// The shared program of the triple, built on its first request. A program
	// that failed to build is cached like a valid one and never rebuilt.
	std::shared_ptr<OGLShader> GetShader(const std::string& vertexFile, const std::string& fragmentFile,
		const std::string& defines);
}
