/*
 * Turns the XML elements of an effect file into ParticleDefinition records. ParseParticleEffects
 * asks the caller for a record by name and hands it to Parse, which indexes the element's
 * parameters in the shared context, reads them through ParameterReader and then recurses into the
 * child effects. The context's map is refilled for each element, children included, so an
 * element's own parameters must all be read before its first child is parsed.
 */
#include "Common/Graphics/ParticleDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/Path.h"

#include <stdexcept>

namespace vek
{
	namespace
	{
		// A null element yields empty text, so an absent "Name" or sub-element needs no check by
		// the caller. The range views the document's text.
		const_string_range TextOf(const pugi::xml_node& element) { return const_string_range(element.child_value()); }

		// Reads the parameters of one effect element by name, each with its
		// kind and default.
		class ParameterReader
		{
		public:
			// The reader keeps a reference to the context, so it answers for whichever element
			// filled the map last.
			explicit ParameterReader(ParticleParseContext& context) : context_(context) {}

			// The parameter's element, or null when the effect has none.
			pugi::xml_node Find(const char* name) const
			{
				const auto found = context_.parameters.find(const_string_range(name));
				return found == context_.parameters.end() ? pugi::xml_node() : found->second;
			}

			// The optional "Value" of a present parameter, or null.
			pugi::xml_node Value(const char* name) const
			{
				// A null result stands for both an absent parameter and one without a "Value".
				// Int, Float, Bool and Texture therefore fall back to their defaults in either
				// case.
				const pugi::xml_node parameter = Find(name);
				return parameter ? parameter.child("Value") : pugi::xml_node();
			}

			int32_t Int(const char* name, int32_t defaultValue) const
			{
				const pugi::xml_node value = Value(name);
				return value ? ParseInt(value.child_value()) : defaultValue;
			}

			float Float(const char* name, float defaultValue) const
			{
				const pugi::xml_node value = Value(name);
				return value ? ParseFloatText(value.child_value()) : defaultValue;
			}

			bool Bool(const char* name, bool defaultValue) const
			{
				const pugi::xml_node value = Value(name);
				return value ? ParseBool(value.child_value()) : defaultValue;
			}

			// Starts from the default with no randomness and overlays what the element has. Unlike
			// the plain readers it requires a "Value" once the parameter exists. The default
			// particle curve stays unless a "GraphParticle" replaces it: a "TextureFrameTimeline"
			// with just the value 2 becomes 2 and still has the rising curve.
			ParticleParameter Animated(const char* name, float defaultValue, CurvePtr defaultParticleCurve = {}) const
			{
				ParticleParameter result{defaultValue, 0.0f, {}, std::move(defaultParticleCurve)};
				const pugi::xml_node parameter = Find(name);
				if (!parameter)
					return result;
				result.value = ParseFloatText(Xml::GetRequiredChild(parameter, "Value").child_value());
				// Without a "Parameters" element the null node has no children and the loop does
				// not run. Since it does not stop early, the last of several sub-parameters of one
				// name wins.
				for (const pugi::xml_node sub : parameter.child("Parameters").children("Parameter"))
				{
					const const_string_range subName = TextOf(sub.child("Name"));
					if (subName == const_string_range("Random"))
					{
						const pugi::xml_node value = sub.child("Value");
						result.random = value ? ParseFloatText(value.child_value()) : 0.0f;
					}
					else if (subName == const_string_range("GraphEmitter"))
						result.emitterCurve = Curve(sub);
					else if (subName == const_string_range("GraphParticle"))
						result.particleCurve = Curve(sub);
				}
				return result;
			}

			// An absent parameter gives a default-constructed count. Here the first "Random" wins,
			// because the loop stops at it, whereas Animated lets the last one win.
			ParticleCountParameter Count(const char* name) const
			{
				ParticleCountParameter result;
				const pugi::xml_node parameter = Find(name);
				if (!parameter)
					return result;
				result.value = ParseInt(Xml::GetRequiredChild(parameter, "Value").child_value());
				for (const pugi::xml_node sub : parameter.child("Parameters").children("Parameter"))
					if (TextOf(sub.child("Name")) == const_string_range("Random"))
					{
						result.random = ParseInt(sub.child("Value").child_value());
						break;
					}
				return result;
			}

			std::string Texture(const char* name) const
			{
				const pugi::xml_node value = Value(name);
				std::string text = value ? value.child_value() : "";
				// The texture set is keyed by paths without extension, so a name that kept its
				// extension would not be found there.
				RemoveExtension(text);
				return text;
			}

			// The default keys when the parameter is absent; else its required text.
			void Colors(const char* name, ColorGradient& gradient) const
			{
				// The record may hold keys from an earlier parse; without clearing, the default
				// keys would be appended to them.
				gradient.stops.clear();
				const pugi::xml_node parameter = Find(name);
				if (!parameter)
				{
					gradient.stops.push_back({0.0f, Color32{255, 255, 255, 255}});
					gradient.stops.push_back({1.0f, Color32{255, 255, 255, 0}});
					return;
				}
				ParseParticleColors(
					TextOf(Xml::GetRequiredChild(parameter, "Value")), gradient, context_.scratch);
			}

		private:
			CurvePtr Curve(const pugi::xml_node& sub) const
			{
				return ParseParticleCurve(TextOf(Xml::GetRequiredChild(sub, "Value")), context_.scratch);
			}

			ParticleParseContext& context_;
		};

		// The frame timeline's default: the whole cell sequence over the life.
		CurvePtr RisingCurve()
		{
			// The curve is built anew for each parsed element, so records do not share one key
			// list.
			auto curve = std::make_shared<Curve>();
			curve->keys.push_back({0, 0.0f, 0.0f});
			curve->keys.push_back({0, 1.0f, 1.0f});
			return curve;
		}
	}

	ParticleParseContext::ParticleParseContext()
	{
		parameters.Reserve(39);
	}

	void ParticleDefinition::Parse(const pugi::xml_node& element, ParticleParseContext& context)
	{
		Parse(element, context, 0);
	}

	void ParticleDefinition::Parse(const pugi::xml_node& element, ParticleParseContext& context, int depth)
	{
		// The top level is depth 0, so with MaxNesting at 32 a child at depth 32 is still read and
		// one at depth 33 throws before its record is touched.
		if (depth > MaxNesting)
			throw std::runtime_error("Particle effects nested too deep: " + Xml::GetPath(element));
		if (const pugi::xml_node nameElement = element.child("Name"))
			name = InternString(nameElement.child_value());
		if (TextOf(Xml::GetRequiredChild(element, "Declaration")) == const_string_range("Group"))
			group = true;

		// Without this, parameters of the effect read before, perhaps the parent's, would stand in
		// for ones this element leaves out.
		context.parameters.clear();
		for (const pugi::xml_node parameter : element.child("Parameters").children("Parameter"))
			context.parameters[TextOf(parameter.child("Name"))] = parameter;

		const ParameterReader read(context);
		// The defaults passed below define what an absent parameter means, and some differ from
		// the member initialisers: textureCellsX is 1 after a parse, but 0 in a record that was
		// not parsed.
		textureName = read.Texture("Texture");
		qualityLevel = read.Int("QualityLevel", 0);
		textureAnchorX = read.Float("TextureAnchorX", 0.5f);
		textureAnchorY = read.Float("TextureAnchorY", 0.5f);
		textureCellsX = read.Int("TextureCellsX", 1);
		textureCellsY = read.Int("TextureCellsY", 1);
		textureFrameStart = read.Animated("TextureFrameStart", 0.0f);
		textureFrameTimeline = read.Animated("TextureFrameTimeline", 1.0f, RisingCurve());
		sortMode = read.Int("SortMode", 0);
		emitterLife = read.Float("EmitterLife", 1.0f);
		emitterLoop = read.Int("EmitterLoop", 0);
		emitterSpawnDelay = read.Animated("EmitterSpawnDelay", 0.0f);
		emitterSpawnRate = read.Animated("EmitterSpawnRate", 10.0f);
		emitterCount = read.Count("EmitterCount");
		emitterDirection = read.Animated("EmitterDirection", 0.0f);
		emitterRange = read.Animated("EmitterRange", 360.0f);
		emitterOffsetX = read.Animated("EmitterOffsetX", 0.0f);
		emitterOffsetY = read.Animated("EmitterOffsetY", 0.0f);
		emitterInitialSpeed = read.Animated("EmitterInitialSpeed", 50.0f);
		emitterInitialRotation = read.Animated("EmitterInitialRotation", 0.0f);
		emitterInitialRotationSpeed = read.Animated("EmitterInitialRotationSpeed", 0.0f);
		emitterInitialScale = read.Animated("EmitterInitialScale", 1.0f);
		// A count of 1 makes BuildEmitterTransforms add no segments. With more, the default range
		// of 180 to either side of the centre covers the full circle.
		segmentCount = read.Int("SegmentCount", 1);
		segmentCenter = read.Float("SegmentCenter", 0.0f);
		segmentRange = read.Float("SegmentRange", 180.0f);
		segmentSpawnType = read.Int("SegmentSpawnType", 0);
		segmentKeepRotation = read.Bool("SegmentKeepRotation", false);
		mirror = read.Bool("Mirror", false);
		mirrorCenter = read.Float("MirrorCenter", 0.0f);
		particleLife = read.Animated("ParticleLife", 1.0f);
		particleInfinite = read.Bool("ParticleInfinite", false);
		orientToVelocity = read.Bool("ParticleOrientToVelocity", false);
		relativeToParent = read.Bool("ParticleRelativeToParent", false);
		read.Colors("ParticleColor", particleColor);
		gravityScale = read.Animated("ParticleGravityScale", 0.0f);
		accelerationX = read.Animated("ParticleAccelerationX", 0.0f);
		accelerationY = read.Animated("ParticleAccelerationY", 0.0f);
		accelerationLocalX = read.Animated("ParticleAccelerationLocalX", 0.0f);
		accelerationLocalY = read.Animated("ParticleAccelerationLocalY", 0.0f);
		accelerationAngular = read.Animated("ParticleAccelerationAngular", 0.0f);
		airResistance = read.Animated("ParticleAirResistance", 0.0f);
		turn = read.Animated("ParticleTurn", 0.0f);
		scale = read.Animated("ParticleScale", 1.0f);
		scaleX = read.Animated("ParticleScaleX", 1.0f);
		scaleY = read.Animated("ParticleScaleY", 1.0f);
		turbulenceStrength = read.Animated("ParticleTurbulenceStrength", 0.0f);
		turbulenceScale = read.Animated("ParticleTurbulenceScale", 1.0f);
		turbulenceSpeed = read.Animated("ParticleTurbulenceSpeed", 1.0f);

		// Last, over the colour keys: the file's 0, 1 and 3 are the modes 0, 1
		// and 2; another value keeps the mode the record had.
		switch (read.Int("BlendMode", 1))
		{
		case 0: blendMode = 0; break;
		case 1: blendMode = 1; break;
		case 3: blendMode = 2; break;
		default: break;
		}
		// Works on the keys that Colors has just refilled, so they are converted once per parse;
		// kept keys would be darkened again each time. Mode 0 leaves them as read. It tests the
		// resulting mode, not the file's value: a record in mode 1 that reads the value 2 stays in
		// mode 1 and is premultiplied.
		if (blendMode == 1 || blendMode == 2)
			particleColor.Premultiply(blendMode == 1);

		// Counting first lets the vector be sized once. Child records from an earlier parse are
		// then read over by position and surplus ones are dropped. Running effects compare this
		// size with their own child count to notice the change.
		std::size_t count = 0;
		const pugi::xml_node childList = element.child("Children");
		for (const pugi::xml_node child : childList.children("ParticleEffect"))
		{
			(void)child;
			++count;
		}
		children.resize(count);
		std::size_t index = 0;
		// Each child refills context.parameters, so from here on the reader above would find a
		// child's values. Code added below must use the record's fields instead.
		for (const pugi::xml_node child : childList.children("ParticleEffect"))
			children[index++].Parse(child, context, depth + 1);

		// This just logs; the record stays as read. An emitter life of 0 or less emits nothing, so
		// it does not need the warning.
		if (particleInfinite && emitterLife > 0.0f && emitterLoop == 0)
			VEK_LOG_WARNING("Particle definition " << name.c_str() << " has looped emitters with infinite particles.");
	}

	void ParseParticleEffects(const pugi::xml_node& document, ParticleParseContext& context,
		const ParticleRecordLookup& recordFor)
	{
		for (const pugi::xml_node element : document.children("ParticleEffect"))
		{
			// Required here although Parse treats the name as optional: it selects the record, so
			// a missing one throws before recordFor is called. A second element of the same name
			// is parsed over the first one's record.
			const mapped_const_string_ref name = InternString(Xml::GetRequiredChild(element, "Name").child_value());
			recordFor(name).Parse(element, context);
		}
	}
}
