#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Graphics/ParticleParameter.h"
#include "Common/Shared/ColorGradient.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vek
{
	// What the parsing of one table load shares from effect to effect: the
	// parameters of the effect being read, by name (the last of equal names
	// counts), and scratch text. Nothing is carried from one effect to the
	// next. The names view the document, which must outlive each parse.
	struct ParticleParseContext
	{
		ParticleParseContext();

		HashMapRH<const_string_range, pugi::xml_node> parameters;
		std::string scratch;
	};

	// One effect of a particle effect file ("Effects/*.pe"): the emitter, the
	// particles it releases, their texture, and the child effects that run
	// with it. Read once and then shared, read-only, by every running effect.
	// Angles are degrees here; the running effect turns them into radians.
	struct ParticleDefinition
	{
		// Child effects may nest this deep; a deeper one ends the load, so that
		// a hostile file cannot run the recursive reader out of stack.
		static constexpr int MaxNesting = 32;

		mapped_const_string_ref name;
		bool group = false;	 // emits nothing itself; only its children do
		std::string textureName;
		int32_t qualityLevel = 0;  // the lowest particle quality value it runs at
		float textureAnchorX = 0.0f;
		float textureAnchorY = 0.0f;
		int32_t textureCellsX = 0;
		int32_t textureCellsY = 0;
		int32_t sortMode = 0;	// 0 append, 1 and 2 by age
		int32_t blendMode = 0;	// 0, 1 (colours premultiplied), 2 (additive: alpha 0)
		ParticleParameter textureFrameStart;
		ParticleParameter textureFrameTimeline;
		float emitterLife = 0.0f;  // one cycle, seconds; 0 or less emits nothing
		int32_t emitterLoop = 0;	 // 0 restarts each cycle, 1 no age limit, else one cycle
		ParticleParameter emitterSpawnDelay;
		ParticleParameter emitterSpawnRate;
		ParticleCountParameter emitterCount;
		ParticleParameter emitterDirection;	// 0 towards −y, 90 towards +x
		ParticleParameter emitterRange;
		ParticleParameter emitterOffsetX;
		ParticleParameter emitterOffsetY;
		ParticleParameter emitterInitialSpeed;
		ParticleParameter emitterInitialRotation;
		ParticleParameter emitterInitialRotationSpeed;
		ParticleParameter emitterInitialScale;
		int32_t segmentCount = 0;
		float segmentCenter = 0.0f;
		float segmentRange = 0.0f;
		int32_t segmentSpawnType = 0;
		bool segmentKeepRotation = false;
		bool mirror = false;
		float mirrorCenter = 0.0f;
		ParticleParameter particleLife;
		bool particleInfinite = false;
		bool orientToVelocity = false;
		bool relativeToParent = false;
		ColorGradient particleColor;
		ParticleParameter gravityScale;
		ParticleParameter accelerationX;
		ParticleParameter accelerationY;
		ParticleParameter accelerationLocalX;
		ParticleParameter accelerationLocalY;
		ParticleParameter accelerationAngular;
		ParticleParameter airResistance;
		ParticleParameter turn;
		ParticleParameter scale;
		ParticleParameter scaleX;
		ParticleParameter scaleY;
		ParticleParameter turbulenceStrength;
		ParticleParameter turbulenceScale;
		ParticleParameter turbulenceSpeed;
		std::vector<ParticleDefinition> children;

		// Fills the record from one "ParticleEffect" element over what it holds:
		// every parameter takes the element's value or its default, but a
		// missing "Name" keeps the name, a group mark stays set and a blend mode
		// other than 0, 1 and 3 keeps the mode. A missing required element
		// (the "Declaration", the "Value" of an animated, count or colour
		// parameter or of a curve) throws std::runtime_error "Missing node: "
		// with its path, as does nesting beyond MaxNesting; the record is then
		// partly read.
		void Parse(const pugi::xml_node& element, ParticleParseContext& context);

	private:
		void Parse(const pugi::xml_node& element, ParticleParseContext& context, int depth);
	};

	// Reads every top-level "ParticleEffect" element of an effect file, in
	// document order, into the record that recordFor gives for its name (the
	// text of its required "Name"). Throws as Parse does, leaving the records
	// read so far.
	using ParticleRecordLookup = std::function<ParticleDefinition&(mapped_const_string_ref name)>;
	void ParseParticleEffects(const pugi::xml_node& document, ParticleParseContext& context,
		const ParticleRecordLookup& recordFor);
}
