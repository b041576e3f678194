#pragma once

#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Shared/Random.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace vek::test
{
	// One "Parameter" element with a "Value", and optionally sub-parameters.
	inline std::string Param(const std::string& name, const std::string& value, const std::string& subs = "")
	{
		std::string xml = "<Parameter><Name>" + name + "</Name><Value>" + value + "</Value>";
		if (!subs.empty())
			xml += "<Parameters>" + subs + "</Parameters>";
		return xml + "</Parameter>";
	}

	// One "ParticleEffect" element named name with the parameters and what
	// else it holds (children).
	inline std::string EffectXml(const std::string& name, const std::string& parameters, const std::string& rest = "",
		const std::string& declaration = "Emitter")
	{
		return "<ParticleEffect><Name>" + name + "</Name><Declaration>" + declaration + "</Declaration><Parameters>" +
			parameters + "</Parameters>" + rest + "</ParticleEffect>";
	}

	// The record the document element of the text gives over start.
	inline ParticleDefinition ParseEffect(const std::string& xml, ParticleDefinition start = {})
	{
		pugi::xml_document document;
		EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
		ParticleParseContext context;
		start.Parse(document.document_element(), context);
		return start;
	}

	// The program-wide generator for the test's lifetime, seeded.
	class SeededRandom
	{
	public:
		explicit SeededRandom(uint32_t seed = 7) : random_(seed), before_(GetGlobalRandom()) { SetGlobalRandom(&random_); }
		~SeededRandom() { SetGlobalRandom(before_); }
		SeededRandom(const SeededRandom&) = delete;
		SeededRandom& operator=(const SeededRandom&) = delete;

		Random& Get() { return random_; }

	private:
		Random random_;
		Random* before_;
	};

	// The particle quality value for the test's lifetime.
	class QualityLevel
	{
	public:
		explicit QualityLevel(int32_t level) : before_(GetParticleQualityLevel()) { SetParticleQualityLevel(level); }
		~QualityLevel() { SetParticleQualityLevel(before_); }
		QualityLevel(const QualityLevel&) = delete;
		QualityLevel& operator=(const QualityLevel&) = delete;

	private:
		int32_t before_;
	};

	// A definition and the effect made from it, with a texture map of its own.
	struct EffectUnderTest
	{
		explicit EffectUnderTest(const std::string& parameters, const std::string& rest = "")
			: definition(ParseEffect(EffectXml("test", parameters, rest)))
		{
			effect = std::make_shared<ParticleEffect>(definition, textures, std::make_shared<ParticleCommon>());
		}

		std::size_t Count() const { return effect->GetParticles().size(); }

		ParticleDefinition definition;
		TextureMap textures;
		std::shared_ptr<ParticleEffect> effect;
	};
}
