#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/BloomParameters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// How one axis of a backdrop moves with the camera: by its own factor, or as
	// the presentation derives it from the level's size or from the foreground.
	enum class ParallaxMode : int32_t
	{
		Value = 0,
		Auto = 1,
		Foreground = 2,
	};

	// The graphics quality at which a backdrop is drawn: "both", "hi", "low".
	enum class BackdropQuality : int32_t
	{
		Both = 0,
		High = 1,
		Low = 2,
	};
	const EnumNameTable& GetEnumNameTable(BackdropQuality);

	// The look of a level at one moment: its light by depth, its backdrops, its
	// bloom and shading, and an optional flashing towards another environment.
	// Read from an "Environment" element; every item is optional and keeps the
	// value below or the template's. Reading never fails: an unknown quality
	// level is a WARNING, unreadable numbers read 0.
	class EnvironmentDefinition : public DefinitionBase_AutoDecl<EnvironmentDefinition>
	{
	public:
		struct Light
		{
			float depth = 0.0f;
			Color3 ambient{1.0f, 1.0f, 1.0f};
			float lightMapFactor = 0.0f;
		};

		struct Backdrop
		{
			// The picture, the element's text.
			std::string texture;
			// How far behind the tile map it lies.
			float depth = 300.0f;
			fpVector2 scale{1.0f, 1.0f};
			fpVector2 offset{0.0f, 0.0f};
			// The factor of each axis whose mode is Value.
			fpVector2 parallax{1.0f, 1.0f};
			ParallaxMode parallaxModeX = ParallaxMode::Value;
			ParallaxMode parallaxModeY = ParallaxMode::Value;
			BackdropQuality quality = BackdropQuality::Both;
		};

		bool disableLight = false;
		bool disableLightFoW = false;
		float lightFactor = 1.0f;
		// Seconds of the cross-fade into this environment; negative: the game's
		// default transition time.
		float overrideTransitionTime = -1.0f;
		// Ambient light by depth, largest depth first, never empty: a "Light" of
		// a depth already listed updates that entry.
		std::vector<Light> lights = std::vector<Light>(1);
		// In document order; a record's "Backdrop" elements replace its
		// template's all together.
		std::vector<Backdrop> backdrops;
		BloomParameters bloom;
		float aoMaxOcclusionDistance = 90.0f;
		float aoFalloffDistance = 90.0f;
		float aoDarkeningFactor = 0.45f;
		float aoKernelSize = 5.0f;
		fpVector2 aoOffset{2.0f, 5.0f};
		// The environment this one flashes towards; empty: it does not flash.
		mapped_const_string_ref animateEnvironment;
		// The animation flashes, so it is skipped while the player has turned
		// flashing off.
		bool animatePhotosensitivityHazard = false;
		float animateCycleLength = 0.0f;
		// 0 or less: the animation is fully active at once.
		float animateFlashActivateSpeed = 0.0f;
		float animateFlashActivateThreshold = 0.0f;
		float animateFlashSpeed = 0.0f;
		float animateFlashThreshold = 0.0f;
		float animateFlashDuration = 0.0f;
		mapped_const_string_ref animateFlashCue;

		void Parse(pugi::xml_node element) override;

		// The light at a depth: between two entries each value is interpolated
		// linearly, above the largest depth the first entry holds, below the
		// smallest the last.
		Light GetLightAtDepth(float depth) const;
	};

	// Whether two backdrops draw alike: equal texture, depth, scale and modes,
	// and for each axis in mode Value equal offset and factor (an axis the
	// presentation moves by itself ignores both). Floats compare exactly.
	bool BackdropsEqual(const EnvironmentDefinition::Backdrop& a, const EnvironmentDefinition::Backdrop& b);

	// "Definitions/environments.xml", load group 2, before the levels that name
	// them.
	template<>
	DefinitionTable<EnvironmentDefinition>& DefinitionTable<EnvironmentDefinition>::Instance();
}
