/*
 * Fills a level record from its XML element and finds an environment in it by name or kind. Parse
 * hands each reader the field's present value as the fallback, so whatever the element leaves out
 * stays as the template or the defaults set it. Lists differ: environments and patches are
 * replaced as a whole, while layer filters and overlays are added behind the inherited ones.
 * Environment names are checked against the environment table during reading, so that table has to
 * be filled before levels are parsed.
 */
#include "Game/Definitions/LevelDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/StringTools.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/EnvironmentDefinition.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace vek
{
	namespace
	{
		// Depth grows along a unit vector; a zero (or unreadable) direction means
		// straight down.
		fpVector2 NormalizeDepthDirection(const fpVector2& direction)
		{
			// (3, 4) has length 5 and becomes (0.6, 0.8). A NaN length fails the comparison below
			// and ends as straight down too.
			const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
			fpVector2 unit{0.0f, 0.0f};
			if (length > 0.0f)
				unit = {direction.x / length, direction.y / length};
			// Tested on the result rather than on the length, because a huge vector whose squares
			// overflow to infinity passes the first test and still divides down to (0, 0).
			if (unit.x == 0.0f && unit.y == 0.0f)
				unit = {0.0f, 1.0f};
			return unit;
		}

		// Joins the bits of the names in the text: "top|left" gives 1 | 4 = 5. Names must match
		// exactly, case included. An unknown one is logged and skipped while the others still
		// count, and an empty text gives CameraClampNone.
		uint32_t ParseCameraClamp(const char* text)
		{
			struct Name
			{
				std::string_view name;
				uint32_t flags;
			};
			// "none" has no bits, so it cannot take back another name: "all|none" is still 15.
			static constexpr Name names[] = {
				{"none", CameraClampNone},
				{"top", CameraClampTop},
				{"bottom", CameraClampBottom},
				{"left", CameraClampLeft},
				{"right", CameraClampRight},
				{"horizontal", CameraClampHorizontal},
				{"vertical", CameraClampVertical},
				{"all", CameraClampAll},
			};

			uint32_t flags = CameraClampNone;
			const_string_range rest(text);
			while (!rest.empty())
			{
				// NextToken has to shorten rest at each call, since the loop ends only when rest
				// is empty.
				const const_string_range token = NextToken(rest, ";|", " \t");
				const std::string_view part(token.data(), token.size());
				// An empty part, between separators, adds nothing.
				if (part.empty())
					continue;
				bool known = false;
				for (const Name& name : names)
				{
					if (name.name == part)
					{
						// Combined with OR, so overlapping names do no harm: "left;horizontal" is
						// 4 | 12 = 12.
						flags |= name.flags;
						known = true;
						break;
					}
				}
				if (!known)
					VEK_LOG_ERROR("Invalid CameraClamp: " << part);
			}
			return flags;
		}

		// Answers from the table as it stands now; a name whose definition is not loaded yet
		// counts as missing.
		bool IsEnvironment(const mapped_const_string_ref& name)
		{
			return DefinitionTable<EnvironmentDefinition>::Instance().Find(name) != nullptr;
		}

		// Only environments that exist are listed; when the list names no dark
		// or no alarm variant, those of its first entry are added if they exist.
		void ReadEnvironments(
			const pugi::xml_node& element, std::vector<LevelDefinition::EnvironmentEntry>& environments)
		{
			// The list replaces the inherited one. If none of its names exists, the level is left
			// with no environments and both Find methods return -1.
			environments.clear();
			bool hasDark = false;
			bool hasAlarm = false;
			for (const pugi::xml_node& entry : element.children("Entry"))
			{
				const mapped_const_string_ref name = InternString(entry.child_value());
				// Dropped entries take no position, so an index into the list can be lower than
				// the entry's place in the XML.
				if (!IsEnvironment(name))
					continue;
				// An entry marked both Dark and Alarm counts as Dark.
				LevelDefinition::EnvironmentKind kind = LevelDefinition::Normal;
				if (Xml::GetAttributeBool(entry, "Dark", false))
					kind = LevelDefinition::Dark;
				else if (Xml::GetAttributeBool(entry, "Alarm", false))
					kind = LevelDefinition::Alarm;
				// Set only for entries that were kept: a dark entry whose environment does not
				// exist does not stop the search for a fallback below.
				hasDark = hasDark || kind == LevelDefinition::Dark;
				hasAlarm = hasAlarm || kind == LevelDefinition::Alarm;
				environments.push_back({name, kind});
			}
			// front() below needs at least one entry.
			if (environments.empty())
				return;
			// The first entry serves as the base whatever its kind. "cave" leads to "cave_dark"
			// and "cave_alarm"; if "cave_dark" comes first and is marked Dark, only
			// "cave_dark_alarm" is tried.
			const std::string first = environments.front().name.ToStdString();
			if (!hasDark)
			{
				const mapped_const_string_ref dark = InternStdString(first + "_dark");
				if (IsEnvironment(dark))
					environments.push_back({dark, LevelDefinition::Dark});
			}
			if (!hasAlarm)
			{
				const mapped_const_string_ref alarm = InternStdString(first + "_alarm");
				if (IsEnvironment(alarm))
					environments.push_back({alarm, LevelDefinition::Alarm});
			}
		}

		// Starts from a fresh Patch, so an absent attribute gets the default of that struct and
		// not a value of the level, apart from the patchset, which falls back to the one passed
		// in.
		LevelDefinition::Patch ReadPatch(const pugi::xml_node& element, const mapped_const_string_ref& patchset)
		{
			LevelDefinition::Patch patch;
			patch.patchset = Xml::GetAttributeInterned(element, "Patchset", patchset);
			patch.name = InternString(Xml::GetRequiredAttribute(element, "Name").value());
			patch.id = Xml::GetAttributeInterned(element, "Id", patch.name);
			// The fallback above covers only an absent "Id"; this one covers an attribute that is
			// present but empty, so that other patches can still align to this one by name.
			if (patch.id.empty())
				patch.id = patch.name;
			patch.alignTo = Xml::GetAttributeInterned(element, "AlignTo", patch.alignTo);
			patch.side = Xml::GetAttributeInterned(element, "Side", patch.side);
			patch.center = Xml::GetAttributeFloat(element, "Center", patch.center);
			if (const pugi::xml_attribute offset = element.attribute("Offset"))
				patch.offset = ParseIVector2(offset.value());
			patch.tileHits = Xml::GetAttributeInt(element, "TileHits", patch.tileHits);
			patch.tileHitsMax = Xml::GetAttributeInt(element, "TileHitsMax", patch.tileHitsMax);
			patch.depthOffset = Xml::GetAttributeFloat(element, "DepthOffset", patch.depthOffset);
			patch.resourceDensity = Xml::GetAttributeFloat(element, "ResourceDensity", patch.resourceDensity);
			// The level's own depth direction is not handed down: a patch without the attribute
			// points straight down, even in a level that deepens sideways.
			patch.depthDirection =
				NormalizeDepthDirection(Xml::GetAttributeVector2(element, "DepthDirection", patch.depthDirection));
			for (const pugi::xml_node& placed : element.children("PlacedResource"))
			{
				LevelDefinition::PlacedResource resource;
				resource.name = Xml::GetAttributeInterned(placed, "Name", resource.name);
				resource.center = Xml::GetAttributeFloat(placed, "Center", resource.center);
				resource.range = Xml::GetAttributeInt(placed, "Range", resource.range);
				resource.count = Xml::GetAttributeInt(placed, "Count", resource.count);
				resource.clusterSize = Xml::GetAttributeInt(placed, "ClusterSize", resource.clusterSize);
				// Checked before the push, which keeps nameless resources out of the list; the
				// rest of the patch is still read.
				if (resource.name.empty())
				{
					VEK_LOG_WARNING("Missing PlaceEntry name.");
					continue;
				}
				patch.placedResources.push_back(resource);
			}
			return patch;
		}
	}

	// Works on a record that may already hold a template's values. Apart from the patchset, which
	// the patches need, and the asset set check at the end, the steps hardly depend on each
	// other's order.
	void LevelDefinition::Parse(pugi::xml_node element)
	{
		// Not kept: only the default of the patches below.
		mapped_const_string_ref patchset;
		// It starts unset at each call, so a template's "Patchset" does not reach patches listed
		// by a derived level. Inherited patches are unaffected, as theirs was stored when they
		// were read.
		ReadChildName(element, "Patchset", patchset);

		ReadChildName(element, "AssetSet", assetSet);
		ReadChildName(element, "Theme", theme);
		ReadChildName(element, "ForegroundFiller", foregroundFiller);
		ReadChildName(element, "BackgroundFiller", backgroundFiller);
		ReadChildName(element, "HiddenFiller", hiddenFiller);

		// Without the element the earlier list stays and is not checked against the environment
		// table here.
		if (const pugi::xml_node list = element.child("Environments"))
			ReadEnvironments(list, environments);

		ReadChildName(element, "ResourceTable", resourceTable);
		ReadChildName(element, "ResourceGroup", resourceGroup);

		// Attributes are taken one by one: an element that gives only "Entity" keeps the inherited
		// level. The other grouped elements below, such as "Music" and "Alarm", work the same way.
		if (const pugi::xml_node teleport = element.child("OnDeathTeleport"))
		{
			onDeathTeleportLevel = Xml::GetAttributeInterned(teleport, "Level", onDeathTeleportLevel);
			onDeathTeleportEntity = Xml::GetAttributeInterned(teleport, "Entity", onDeathTeleportEntity);
		}

		// Runs even when the child is absent, because the field starts as (0, 0) and only this
		// call turns it into the unit vector (0, 1).
		depthDirection = NormalizeDepthDirection(Xml::GetChildVector2(element, "DepthDirection", depthDirection));
		depthOffset = Xml::GetChildFloat(element, "DepthOffset", depthOffset);
		depthTierLength = Xml::GetChildFloat(element, "DepthTierLength", depthTierLength);
		if (const pugi::xml_node density = element.child("ResourceDensity"))
		{
			resourceDensityConstant = Xml::GetAttributeFloat(density, "Constant", resourceDensityConstant);
			resourceDensityLinear = Xml::GetAttributeFloat(density, "Linear", resourceDensityLinear);
		}

		ReadChildBool(element, "IsSafeZone", isSafeZone);
		ReadChildBool(element, "IsDark", isDark);
		ReadChildBool(element, "IsChallengeCave", isChallengeCave);
		ReadChildBool(element, "AutoUnlockTeleporters", autoUnlockTeleporters);
		ReadChildBool(element, "HideNameInitially", hideNameInitially);
		ReadChildBool(element, "GlobalAlwaysUpdate", globalAlwaysUpdate);
		ReadChildBool(element, "SaveOnImportantActions", saveOnImportantActions);
		ReadChildBool(element, "SaveOnEnter", saveOnEnter);
		ReadChildBool(element, "HasPhysicalBounds", hasPhysicalBounds);
		ReadChildBool(element, "NoSecrets", noSecrets);
		ReadChildBool(element, "IgnoredForAchievementCounter", ignoredForAchievementCounter);

		Xml::ReadNameList(element, "DisabledUpgrades", "Upgrade", disabledUpgrades);

		if (const pugi::xml_node overlay = element.child("OverlayChange"))
		{
			overlayChangeEnvironment = Xml::GetAttributeInterned(overlay, "Environment", overlayChangeEnvironment);
			overlayChangeSoundLoop = Xml::GetAttributeInterned(overlay, "SoundLoop", overlayChangeSoundLoop);
			overlayChangeQuake = Xml::GetAttributeInterned(overlay, "Quake", overlayChangeQuake);
			overlayChangeSignalStart = Xml::GetAttributeInterned(overlay, "SignalStart", overlayChangeSignalStart);
			overlayChangeSignalEnd = Xml::GetAttributeInterned(overlay, "SignalEnd", overlayChangeSignalEnd);
		}
		if (const pugi::xml_node music = element.child("Music"))
		{
			musicCue = Xml::GetAttributeInterned(music, "Cue", musicCue);
			musicNoLightCue = Xml::GetAttributeInterned(music, "NoLightCue", musicNoLightCue);
			musicAlarmCue = Xml::GetAttributeInterned(music, "AlarmCue", musicAlarmCue);
		}
		ReadChildName(element, "StaticSolidMaterial", staticSolidMaterial);

		if (const pugi::xml_node minimap = element.child("Minimap"))
		{
			// ParseColor4 takes no fallback, so the attribute is tested first and an absent one
			// leaves the color alone.
			const auto readColor = [&minimap](const char* name, Color4& color) {
				if (const pugi::xml_attribute attribute = minimap.attribute(name))
					color = ParseColor4(attribute.value());
			};
			readColor("OpenColor", minimapOpenColor);
			readColor("FOWColor", minimapFOWColor);
			readColor("BedrockColor", minimapBedrockColor);
			readColor("ResourceColor", minimapResourceColor);
			minimapBedrockHardness = Xml::GetAttributeInt(minimap, "BedrockHardness", minimapBedrockHardness);
			minimapDisableFOW = Xml::GetAttributeBool(minimap, "DisableFOW", minimapDisableFOW);
		}

		if (const pugi::xml_node alarm = element.child("Alarm"))
		{
			alarmDuration = Xml::GetAttributeFloat(alarm, "Duration", alarmDuration);
			alarmDurationRandom = Xml::GetAttributeFloat(alarm, "DurationRandom", alarmDurationRandom);
			alarmCooldown = Xml::GetAttributeFloat(alarm, "Cooldown", alarmCooldown);
			alarmAutoActivationTime = Xml::GetAttributeFloat(alarm, "AutoActivationTime", alarmAutoActivationTime);
			alarmAutoActivationTimeRandom =
				Xml::GetAttributeFloat(alarm, "AutoActivationTimeRandom", alarmAutoActivationTimeRandom);
		}

		// The text replaces the whole set instead of adding to it: "left" on a level that had all
		// edges leaves 4, the left edge alone.
		if (const pugi::xml_node clamp = element.child("CameraClamp"))
			cameraClamp = ParseCameraClamp(clamp.child_value());
		// A present element with any other text, even one differing in case or blanks, switches
		// the sequence off, which lets a level undo its template's choice.
		if (const pugi::xml_node death = element.child("DeathSequence"))
			deathSequence = std::strcmp(death.child_value(), "zevivav") == 0;

		ReadChildName(element, "DisplayNameStringId", displayNameStringId);
		ReadChildName(element, "AreaName", areaName);
		ReadChildName(element, "AreaNameStringId", areaNameStringId);

		if (const pugi::xml_node list = element.child("Patches"))
		{
			// An empty "Patches" element therefore removes the template's patches, while leaving
			// the element out keeps them.
			patches.clear();
			for (const pugi::xml_node& patch : list.children("Patch"))
				patches.push_back(ReadPatch(patch, patchset));
		}
		ReadLayerFilters(element.child("LayerFilters"), layerFilters);
		// A missing "LayerOverlays" is a null node with no children, so the loop needs no test of
		// its own. Inherited overlays stay in front of those added here.
		for (const pugi::xml_node& overlay : element.child("LayerOverlays").children())
		{
			// children() also yields text nodes, which would otherwise become overlays without a
			// layer.
			if (overlay.type() != pugi::node_element)
				continue;
			layerOverlays.push_back({Xml::GetAttributeInterned(overlay, "Layer", mapped_const_string_ref()),
				Xml::GetAttributeFloat(overlay, "Speed", 1.0f)});
		}

		// Checked last, so an inherited asset set counts. Abstract records may lack one, and the
		// others are only logged and stay loaded.
		if (!abstract && assetSet.empty())
			VEK_LOG_WARNING("LevelDefinition " << name << " is missing AssetSet.");
	}

	// The result is a position in environments, valid only as long as that list is unchanged.
	int32_t LevelDefinition::FindOverlayIndex(const char* environmentName) const
	{
		for (std::size_t i = 0; i < environments.size(); ++i)
			if (environments[i].name.Equals(environmentName))
				return static_cast<int32_t>(i);
		return -1;
	}

	// With the default list, Dark gives 1 and Alarm gives -1, so callers must be ready for a kind
	// that is not there.
	int32_t LevelDefinition::FindEnvironmentOfKind(EnvironmentKind kind) const
	{
		for (std::size_t i = 0; i < environments.size(); ++i)
			if (environments[i].kind == kind)
				return static_cast<int32_t>(i);
		return -1;
	}

	template<>
	DefinitionTable<LevelDefinition>& DefinitionTable<LevelDefinition>::Instance()
	{
		// Built at the first call and shared by later ones, which avoids depending on the order in
		// which globals are initialised.
		static DefinitionTable<LevelDefinition> table(
			"LevelDefinitions", "Level", "@Name", "Definitions/levels.xml", 3);
		return table;
	}
}
