#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/LayerFilter.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// The edges of a level at which the camera stops, as a bit set. The text
	// form joins names with ';' or '|': "none", "top", "bottom", "left",
	// "right", "horizontal" (left and right), "vertical" (top and bottom),
	// "all".
	enum CameraClamp : uint32_t
	{
		CameraClampNone = 0,
		CameraClampTop = 1,
		CameraClampBottom = 2,
		CameraClampLeft = 4,
		CameraClampRight = 8,
		CameraClampHorizontal = CameraClampLeft | CameraClampRight,
		CameraClampVertical = CameraClampTop | CameraClampBottom,
		CameraClampAll = 15,
	};

	// A playable area: the patches it is laid out from, the environments it can
	// show, what fills its empty tiles, how resources are embedded in its rock by
	// depth, its music, minimap, alarm, saving and achievement settings, and the
	// layers that quests switch. Read from a "Level" element; every item is
	// optional and keeps the value below or the template's. Reading logs bad
	// data and goes on, except for a "Patch" without "Name", which throws the
	// required-attribute error (the table then ends the load).
	class LevelDefinition : public DefinitionBase_AutoDecl<LevelDefinition>
	{
	public:
		enum EnvironmentKind : int32_t
		{
			Normal = 0,
			Dark = 1,
			Alarm = 2,
		};

		struct EnvironmentEntry
		{
			mapped_const_string_ref name;
			EnvironmentKind kind = Normal;
		};

		// A resource placed by hand inside a patch.
		struct PlacedResource
		{
			// The entity type of the embedded resource; never empty in a list.
			mapped_const_string_ref name;
			int32_t clusterSize = 0;
			float center = 0.0f;
			int32_t range = 0;
			int32_t count = 1;
		};

		// A piece of tile map from a patchset, placed against another patch.
		struct Patch
		{
			mapped_const_string_ref patchset;
			mapped_const_string_ref name;
			// What other patches align to; the name when none is given.
			mapped_const_string_ref id;
			mapped_const_string_ref alignTo;
			// "n", "e", "s" or "w" of the aligned-to patch.
			mapped_const_string_ref side;
			float center = 0.0f;
			// In tiles.
			iVector2 offset{0, 0};
			int32_t tileHits = 0;
			int32_t tileHitsMax = 0;
			float depthOffset = 0.0f;
			float resourceDensity = 1.0f;
			// A unit vector.
			fpVector2 depthDirection{0.0f, 1.0f};
			std::vector<PlacedResource> placedResources;
		};

		// A layer the game reveals during play, at its speed.
		struct LayerOverlay
		{
			mapped_const_string_ref layer;
			float speed = 1.0f;
		};

		mapped_const_string_ref displayNameStringId;
		mapped_const_string_ref areaName;
		mapped_const_string_ref areaNameStringId;
		mapped_const_string_ref theme;
		mapped_const_string_ref assetSet;
		mapped_const_string_ref foregroundFiller;
		mapped_const_string_ref backgroundFiller;
		mapped_const_string_ref hiddenFiller;
		// Names of environment definitions, only those that exist; the dark and
		// alarm variants of the first are added when the list names none.
		std::vector<EnvironmentEntry> environments{{InternString("default"), Normal},
			{InternString("default_dark"), Dark}};
		mapped_const_string_ref resourceTable;
		mapped_const_string_ref resourceGroup;
		mapped_const_string_ref onDeathTeleportLevel;
		mapped_const_string_ref onDeathTeleportEntity;
		// A unit vector after reading, downward unless the level says otherwise.
		fpVector2 depthDirection{0.0f, 0.0f};
		float depthOffset = 0.0f;
		float depthTierLength = 0.0f;
		// Resource density of the first depth tier, and what each further tier
		// adds.
		float resourceDensityConstant = 0.0f;
		float resourceDensityLinear = 0.0f;
		bool isSafeZone = false;
		bool isDark = true;
		bool isChallengeCave = false;
		bool autoUnlockTeleporters = false;
		bool hideNameInitially = false;
		bool globalAlwaysUpdate = false;
		bool saveOnImportantActions = false;
		bool saveOnEnter = true;
		bool hasPhysicalBounds = true;
		bool noSecrets = false;
		bool ignoredForAchievementCounter = false;
		// CameraClamp bits.
		uint32_t cameraClamp = CameraClampAll;
		// The "zevivav" death sequence.
		bool deathSequence = false;
		std::vector<Patch> patches;
		std::vector<LayerFilter> layerFilters;
		std::vector<LayerOverlay> layerOverlays;
		std::vector<mapped_const_string_ref> disabledUpgrades;
		mapped_const_string_ref overlayChangeEnvironment;
		mapped_const_string_ref overlayChangeSoundLoop;
		mapped_const_string_ref overlayChangeQuake;
		mapped_const_string_ref overlayChangeSignalStart;
		mapped_const_string_ref overlayChangeSignalEnd;
		mapped_const_string_ref musicCue;
		mapped_const_string_ref musicNoLightCue;
		mapped_const_string_ref musicAlarmCue;
		mapped_const_string_ref staticSolidMaterial;
		Color4 minimapOpenColor;
		Color4 minimapFOWColor;
		Color4 minimapBedrockColor;
		Color4 minimapResourceColor;
		// The tile hardness from which the minimap shows bedrock.
		int32_t minimapBedrockHardness = 0;
		bool minimapDisableFOW = false;
		float alarmDuration = 0.0f;
		float alarmDurationRandom = 0.0f;
		float alarmCooldown = 0.0f;
		float alarmAutoActivationTime = 0.0f;
		float alarmAutoActivationTimeRandom = 0.0f;

		void Parse(pugi::xml_node element) override;

		// The index of the first environment of that name, or -1.
		int32_t FindOverlayIndex(const char* name) const;
		// The index of the first environment of that kind, or -1.
		int32_t FindEnvironmentOfKind(EnvironmentKind kind) const;
	};

	// "Definitions/levels.xml", load group 3, after the environments they name.
	template<>
	DefinitionTable<LevelDefinition>& DefinitionTable<LevelDefinition>::Instance();
}
