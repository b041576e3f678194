#pragma once

#include "Common/Graphics/ParticleManager.h"
#include "Common/UserInterface/Bar.h"
#include "Common/UserInterface/CircularBar.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuTools.h"
#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "Framework/Code/Common/UserInterface/IndicatorTestSupport.h"
#include "Game/UI/IndicatorMenuItem.h"
#include "Game/UI/PulseGlow.h"

#include <memory>
#include <string>

namespace vek::test
{
	// The parts of the HUD's sprites, written with our tool into the test's
	// bundle: boxes of each size, glows that play the effect "burst" of the
	// test's own effect file through the HUD's particle manager, and the
	// toolkit's widgets under their registered names.
	class HudWidgetFixture : public IndicatorFixture
	{
	protected:
		void SetUp() override
		{
			IndicatorFixture::SetUp();
			RegisterParticleDefinitionTableAssetType(cache_);
			const std::string effect = Param("EmitterLife", "1") + Param("EmitterLoop", "2") +
				Param("ParticleLife", "0.5") + Param("EmitterSpawnRate", "30");
			root_.Write("Bundle/Effects/hud.pe", EffectXml("burst", effect));
			Mount();
			particles_ = std::make_unique<ParticleManager>(cache_, ParticleManager::DefaultSetName);
			SetHudParticleManager(particles_.get());
			auto& factories = MenuTools::WidgetFactories();
			factories["label"] = MenuTools::MakeFactory<Label>();
			factories["bar"] = MenuTools::MakeFactory<Bar>();
			factories["dynimage"] = MenuTools::MakeFactory<DynamicImage>();
			factories["circularbar"] = MenuTools::MakeFactory<CircularBar>();
			factories["pulseglow"] = MenuTools::MakeFactory<PulseGlow>();
			factories["indicator"] = MenuTools::MakeFactory<HudWidgets::IndicatorMenuItem>();
			log_.Sink().Clear();
		}

		void TearDown() override
		{
			SetHudParticleManager(nullptr);
			particles_.reset();
			IndicatorFixture::TearDown();
		}

		// A definition of that name with a bounds outline of w × h from its
		// origin, its frames and its instances.
		static std::string Box(const std::string& name, int w, int h, const std::string& instances = "",
			int frames = 1)
		{
			const std::string size = std::to_string(w) + " 0 " + std::to_string(w) + " " + std::to_string(h) +
				" 0 " + std::to_string(h);
			const std::string last = std::to_string(frames - 1);
			return "<Definition Name=\"" + name + "\" FrameCount=\"" + std::to_string(frames) +
				"\"><Shape Name=\"bounds\" Kind=\"3\"><Keyframe Last=\"" + last + "\"/><Points>0 0 " + size +
				"</Points></Shape>" + instances + "</Definition>";
		}

		// An instance of the definition at (x, y) on every frame.
		static std::string Part(const std::string& name, const std::string& definition, int x = 0, int y = 0,
			int frames = 1)
		{
			const std::string last = std::to_string(frames - 1);
			return "<Instance Name=\"" + name + "\" Definition=\"" + definition + "\" X=\"" + std::to_string(x) +
				"\" Y=\"" + std::to_string(y) + "\" LastFrame=\"" + last + "\"><Keyframe Last=\"" + last +
				"\"/></Instance>";
		}

		// The root sprite of that name from the set written from the definitions.
		SpriteRef Look(const std::string& definitions, const std::string& name)
		{
			return SpriteRef(Create(definitions, name));
		}

		static std::size_t Effects(const PulseGlow* glow) { return glow ? glow->GetEffects().size() : 0; }

		std::unique_ptr<ParticleManager> particles_;
	};
}
