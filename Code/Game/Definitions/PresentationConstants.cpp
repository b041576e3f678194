// The blocks of the constants that tune what the player sees and hears around
// the play field, and the player-light rules their users share.

#include "Game/Definitions/Constants.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/StringTools.h"
#include "Game/Definitions/ChildValues.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vek
{
	namespace
	{
		// The rectangle changes only when the attribute exists; one that is present but empty
		// still goes through ParseFpRect.
		void ReadAttributeRect(const pugi::xml_node& element, const char* name, fpRect& field)
		{
			if (const pugi::xml_attribute attribute = element.attribute(name))
				field = ParseFpRect(attribute.value());
		}

		// Each field is passed in as its own fallback, so an absent child leaves it as it was. A
		// missing Camera block needs no check: pugixml returns a null node, and a child lookup on
		// that gives null again.
		void ReadCamera(const pugi::xml_node& element, Constants::Camera& camera)
		{
			const pugi::xml_node block = element.child("Camera");
			camera.fieldOfViewDegrees = Xml::GetChildFloat(block, "FieldOfViewDegrees", camera.fieldOfViewDegrees);
			camera.panSpeed = Xml::GetChildFloat(block, "PanSpeed", camera.panSpeed);
			camera.panMaxTime = Xml::GetChildFloat(block, "PanMaxTime", camera.panMaxTime);
			camera.cameraSoftTargetDistance =
				Xml::GetChildFloat(block, "CameraSoftTargetDistance", camera.cameraSoftTargetDistance);
			camera.cameraSoftTargetAmountHigh =
				Xml::GetChildFloat(block, "CameraSoftTargetAmountHigh", camera.cameraSoftTargetAmountHigh);
			camera.cameraSoftTargetAmountLow =
				Xml::GetChildFloat(block, "CameraSoftTargetAmountLow", camera.cameraSoftTargetAmountLow);
			camera.cameraSoftTargetInterpolationTime = Xml::GetChildFloat(
				block, "CameraSoftTargetInterpolationTime", camera.cameraSoftTargetInterpolationTime);
			camera.focusMaxDistance = Xml::GetChildFloat(block, "FocusMaxDistance", camera.focusMaxDistance);
			camera.focusAmount = Xml::GetChildFloat(block, "FocusAmount", camera.focusAmount);
			camera.focusInterpolationTime =
				Xml::GetChildFloat(block, "FocusInterpolationTime", camera.focusInterpolationTime);
		}

		void ReadWorldMapCamera(const pugi::xml_node& element, Constants::WorldMapCamera& camera)
		{
			const pugi::xml_node block = element.child("WorldMapCamera");
			camera.panSpeed = Xml::GetChildFloat(block, "PanSpeed", camera.panSpeed);
			// PanSmoothing carries one value in its text and two more in its attributes, so the
			// same element is fetched again below for Tuning and ReversingSpeed.
			camera.panSmoothing = Xml::GetChildFloat(block, "PanSmoothing", camera.panSmoothing);
			const pugi::xml_node smoothing = block.child("PanSmoothing");
			camera.panSmoothingTuning = Xml::GetAttributeFloat(smoothing, "Tuning", camera.panSmoothingTuning);
			camera.panSmoothingReversingSpeed =
				Xml::GetAttributeFloat(smoothing, "ReversingSpeed", camera.panSmoothingReversingSpeed);
			camera.mousePanAcceleration =
				Xml::GetChildFloat(block, "MousePanAcceleration", camera.mousePanAcceleration);
			camera.snapMoveTime = Xml::GetChildFloat(block, "SnapMoveTime", camera.snapMoveTime);
		}

		// "fraction:radius" pairs cut at ","; a piece of another shape is skipped
		// silently, one whose numbers do not read whole with an ERROR.
		void ReadSegments(const pugi::xml_node& block, std::vector<Constants::PlayerLight::Segment>& segments)
		{
			const std::string text = block.child("Segments").child_value();
			if (text.empty())
				return;
			// Given text replaces the list as a whole. The clearing comes before the pieces are
			// checked, so text with no usable pair leaves the list empty, and GetSegmentTarget
			// then answers 1.
			segments.clear();
			for (const std::string& piece : SplitString(text, ","))
			{
				// "0.5:0.8,0.25:0.6" gives the pairs (0.5, 0.8) and (0.25, 0.6). A piece such as
				// "0.5" has one part and "0.5:0.8:1" has three, so both are passed over.
				const std::vector<std::string> parts = SplitString(piece, ":");
				if (parts.size() != 2)
					continue;
				// Both numbers go into a local first, so a pair whose second number fails leaves
				// no half-filled entry in the list.
				Constants::PlayerLight::Segment segment;
				if (!ParseSafe::detail::IstreamParse(const_string_range(parts[0].c_str()), segment.fraction) ||
					!ParseSafe::detail::IstreamParse(const_string_range(parts[1].c_str()), segment.radius))
				{
					VEK_LOG_ERROR("Bad Segments settings");
					continue;
				}
				// The pairs keep the order of the text and nothing sorts them; GetSegmentTarget
				// relies on the fractions falling from first to last.
				segments.push_back(segment);
			}
		}

		void ReadPlayerLight(const pugi::xml_node& element, Constants::PlayerLight& light)
		{
			const pugi::xml_node block = element.child("PlayerLight");
			light.radiusMax = Xml::GetChildFloat(block, "RadiusMax", light.radiusMax);
			light.radiusMin = Xml::GetChildFloat(block, "RadiusMin", light.radiusMin);
			light.radiusThreshold = Xml::GetChildFloat(block, "RadiusThreshold", light.radiusThreshold);
			light.flickerTime = Xml::GetChildFloat(block, "FlickerTime", light.flickerTime);
			light.flickerFalloff = Xml::GetChildFloat(block, "FlickerFalloff", light.flickerFalloff);
			light.radiusFalloffExponent = Xml::GetChildFloat(block, "RadiusFalloffExponent", light.radiusFalloffExponent);
			light.flickerIntensity = Xml::GetChildFloat(block, "FlickerIntensity", light.flickerIntensity);
			light.flickerFrequency1 = Xml::GetChildFloat(block, "FlickerFrequency1", light.flickerFrequency1);
			light.flickerFrequency2 = Xml::GetChildFloat(block, "FlickerFrequency2", light.flickerFrequency2);
			light.flickerPhase1 = Xml::GetChildFloat(block, "FlickerPhase1", light.flickerPhase1);
			light.flickerPhase2 = Xml::GetChildFloat(block, "FlickerPhase2", light.flickerPhase2);
			light.radiusChangeSpeed = Xml::GetChildFloat(block, "RadiusChangeSpeed", light.radiusChangeSpeed);
			ReadSegments(block, light.segments);
		}
	}

	// Lays the element's values over those already held. Blocks are found by name, so their order
	// in the XML does not matter; of two Camera blocks pugixml's child() finds the first, and the
	// second is not read.
	void Constants::ParsePresentationBlocks(const pugi::xml_node& element)
	{
		ReadCamera(element, camera);
		ReadWorldMapCamera(element, worldMapCamera);
		const pugi::xml_node bounds = element.child("CameraBounds");
		ReadAttributeRect(bounds, "Soft", cameraBounds.soft);
		ReadAttributeRect(bounds, "Hard", cameraBounds.hard);
		cameraBounds.softSpeed = Xml::GetAttributeFloat(bounds, "SoftSpeed", cameraBounds.softSpeed);
		cameraBounds.softCap = Xml::GetAttributeFloat(bounds, "SoftCap", cameraBounds.softCap);
		// The check keeps the current zone when the element is absent; without it the empty text
		// of a null node would go to ParseFpRect and the result would replace the zone.
		if (const pugi::xml_node zone = element.child("ConversationLiveCameraZone"))
			conversationLiveCameraZone = ParseFpRect(zone.child_value());
		zoomBias = Xml::GetChildFloat(element, "ZoomBias", zoomBias);
		ReadChildBool(element, "SmallScreen", smallScreen);
		smallScreenAboveAspectRatio =
			Xml::GetChildFloat(element, "SmallScreenAboveAspectRatio", smallScreenAboveAspectRatio);
		const pugi::xml_node letterbox = element.child("Letterboxing");
		letterboxing.aspectRatio = Xml::GetAttributeFloat(letterbox, "AspectRatio", letterboxing.aspectRatio);
		letterboxing.easeTime = Xml::GetAttributeFloat(letterbox, "EaseTime", letterboxing.easeTime);
		ReadChildName(element, "LetterboxTexture", letterboxTexture);

		ReadPlayerLight(element, playerLight);
		ReadChildBool(element, "DirectionalPlayerLight", directionalPlayerLight);
		lightUpSpeed = Xml::GetChildFloat(element, "LightUpSpeed", lightUpSpeed);
		environmentBlendTime = Xml::GetChildFloat(element, "EnvironmentBlendTime", environmentBlendTime);
		const pugi::xml_node decal = element.child("SnakestoneDecalOffset");
		snakestoneDecalOffset.up = Xml::GetAttributeVector2(decal, "Up", snakestoneDecalOffset.up);
		snakestoneDecalOffset.down = Xml::GetAttributeVector2(decal, "Down", snakestoneDecalOffset.down);
		snakestoneDecalOffset.left = Xml::GetAttributeVector2(decal, "Left", snakestoneDecalOffset.left);
		snakestoneDecalOffset.right = Xml::GetAttributeVector2(decal, "Right", snakestoneDecalOffset.right);

		const pugi::xml_node volumeBlock = element.child("Volume");
		volume.soundScale = Xml::GetAttributeFloat(volumeBlock, "SoundScale", volume.soundScale);
		volume.musicScale = Xml::GetAttributeFloat(volumeBlock, "MusicScale", volume.musicScale);
		const pugi::xml_node musicBlock = element.child("Music");
		music.crossFade = Xml::GetAttributeFloat(musicBlock, "CrossFade", music.crossFade);
		music.noLightCrossFade = Xml::GetAttributeFloat(musicBlock, "NoLightCrossFade", music.noLightCrossFade);
		music.alarmCrossFade = Xml::GetAttributeFloat(musicBlock, "AlarmCrossFade", music.alarmCrossFade);
		music.fadeOut = Xml::GetAttributeFloat(musicBlock, "FadeOut", music.fadeOut);
		const pugi::xml_node reminder = element.child("NeedLightReminder");
		needLightReminder.cooldown = Xml::GetAttributeFloat(reminder, "Cooldown", needLightReminder.cooldown);
		needLightReminder.cooldownShort =
			Xml::GetAttributeFloat(reminder, "CooldownShort", needLightReminder.cooldownShort);
		needLightReminder.cue = Xml::GetAttributeInterned(reminder, "Cue", needLightReminder.cue);
		needLightReminder.refillCue = Xml::GetAttributeInterned(reminder, "RefillCue", needLightReminder.refillCue);
		ReadChildName(element.child("GameAudioCues"), "BuyItemCue", buyItemCue);

		// ListenerDistance is the text of a child, while the distances and volumes of the falloff
		// are attributes of the nested LinearClampedFalloff.
		const pugi::xml_node space = element.child("GameSoundSpace");
		gameSoundSpace.listenerDistance = Xml::GetChildFloat(space, "ListenerDistance", gameSoundSpace.listenerDistance);
		const pugi::xml_node falloff = space.child("LinearClampedFalloff");
		gameSoundSpace.minDistance = Xml::GetAttributeFloat(falloff, "MinDistance", gameSoundSpace.minDistance);
		gameSoundSpace.maxDistance = Xml::GetAttributeFloat(falloff, "MaxDistance", gameSoundSpace.maxDistance);
		gameSoundSpace.nearVolume = Xml::GetAttributeFloat(falloff, "NearVolume", gameSoundSpace.nearVolume);
		gameSoundSpace.farVolume = Xml::GetAttributeFloat(falloff, "FarVolume", gameSoundSpace.farVolume);

		// A missing FalloffMethod keeps the current curve; only an attribute that is there can
		// reset it to Linear.
		const pugi::xml_node rumbleBlock = element.child("Rumble");
		rumble.panRange = Xml::GetAttributeFloat(rumbleBlock, "PanRange", rumble.panRange);
		rumble.highBandRange = Xml::GetAttributeFloat(rumbleBlock, "HighBandRange", rumble.highBandRange);
		rumble.lowBandRange = Xml::GetAttributeFloat(rumbleBlock, "LowBandRange", rumble.lowBandRange);
		// A present value that is not exactly one curve name is Linear.
		if (const pugi::xml_attribute method = rumbleBlock.attribute("FalloffMethod"))
			rumble.falloffMethod = ParseSafe::ParseOr(MathTools::Linear, const_string_range(method.value()));
		ReadChildBool(element, "HasRumble", hasRumble);

		overlaySpeed = Xml::GetChildFloat(element, "OverlaySpeed", overlaySpeed);
		overlayRegenEffectAreaInflation =
			Xml::GetChildFloat(element, "OverlayRegenEffectAreaInflation", overlayRegenEffectAreaInflation);
		ReadChildName(element, "OverlayEntitySpawnEffect", overlayEntitySpawnEffect);
		ReadLayerFilters(element.child("LayerFilters"), layerFilters);
	}

	// Maps a light fraction to a radius: fullRadius above the threshold, and below it a smooth
	// rise from radiusMin. With radiusMin 2, fullRadius 10 and radiusThreshold 0.5, a fraction of
	// 0.25 is halfway, SmoothStep of 0.5 is 0.5, and the result is 2 + 8 * 0.5 = 6.
	float Constants::PlayerLight::GetRadius(float fraction, float fullRadius) const
	{
		const float f = std::clamp(fraction, 0.0f, 1.0f);
		// Easing over a span of no width would divide 0 by 0: a step instead.
		if (radiusThreshold <= 0.0f)
			return f > 0.0f ? fullRadius : radiusMin;
		// Past this check f / radiusThreshold lies between 0 and 1. At f equal to the threshold
		// the quotient is 1, which eases to fullRadius as well, so the radius does not jump
		// between the two branches.
		if (f > radiusThreshold)
			return fullRadius;
		return radiusMin +
			(fullRadius - radiusMin) * MathTools::Interpolate(MathTools::SmoothStep, f / radiusThreshold);
	}

	// Finds the first segment whose fraction lies below the given one and returns the radius of
	// the segment before it, or 1 when none comes before. With 0.5:0.8 and 0.25:0.6, a fraction of
	// 0.7 gives 1, 0.4 gives 0.8 and 0.1 gives 0.6.
	float Constants::PlayerLight::GetSegmentTarget(float fraction) const
	{
		// The comparison is strict, so a fraction exactly on a boundary already takes that
		// segment's radius: 0.5 passes over 0.5, stops at 0.25 and gives 0.8.
		for (std::size_t i = 0; i < segments.size(); ++i)
			if (segments[i].fraction < fraction)
				return i == 0 ? 1.0f : segments[i - 1].radius;
		// Reached when no segment lies below the fraction: the last radius holds all the way down,
		// and an empty list gives 1.
		return segments.empty() ? 1.0f : segments.back().radius;
	}

	// Moves the radius toward the target by one fixed step and returns it; the caller has to store
	// the result. No elapsed time enters, so the pace depends on how often this is called.
	float Constants::PlayerLight::StepRadius(float current, float target) const
	{
		// The step is taken only when the gap is larger than it, so the result cannot pass the
		// target and swing back. With radiusChangeSpeed 0.1, 0.5 toward 1 gives 0.6, while 0.95
		// toward 1 stays 0.95.
		if (std::fabs(target - current) > radiusChangeSpeed)
			return current + (target > current ? radiusChangeSpeed : -radiusChangeSpeed);
		return current;
	}
}
