/*
 * Turns an "Animation" element into a state machine whose states carry playback data. The
 * machine's default channel and bones are read first, then the shared state machine parser fills
 * the machine, and finally the inputs are adjusted and checked. The small readers at the top work
 * on a field in place, so an absent element leaves it unchanged.
 */
#include "Game/Definitions/AnimationDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	namespace
	{
		// A present element is one word of the enumeration's names; anything
		// else reads 0, and a word that is no name is logged.
		template<class E>
		void ReadChildEnum(const pugi::xml_node& element, const char* name, E& field)
		{
			// The presence test separates two cases: no element keeps the field, while an element
			// with a bad word overwrites it with 0.
			if (const pugi::xml_node child = element.child(name))
				field = ParseSafe::ParseOr(E(0), const_string_range(child.child_value()));
		}

		void ReadChildFloat(const pugi::xml_node& element, const char* name, float& field)
		{
			field = Xml::GetChildFloat(element, name, field);
		}
	}

	void AnimationDefinition::AnimationStateData::Parse(const pugi::xml_node& state)
	{
		ReadChildEnum(state, "PlaybackMode", playbackMode);
		ReadChildName(state, "NextState", nextState);
		ReadChildName(state, "Animation", animation);
		ReadChildName(state, "FallbackAnimation", fallbackAnimation);
		ReadChildName(state, "Bones", bones);
		ReadChildInt(state, "Channel", channel);
		ReadChildFloat(state, "PlaybackTime", playbackTime);
		ReadChildFloat(state, "FadeIn", fadeIn);
		ReadChildEnum(state, "FadeInMethod", fadeInMethod);
		ReadChildFloat(state, "OverrideNextFadeIn", overrideNextFadeIn);
		ReadChildFloat(state, "Alpha", alpha);
		ReadChildFloat(state, "TimeScale", timeScale);
		ReadChildName(state, "SwapTag", swapTag);
		ReadChildName(state, "MatchPlaybackTag", matchPlaybackTag);
		ReadChildBool(state, "ClearInputs", clearInputs);
		ReadChildBool(state, "RemoveAnimation", removeAnimation);
		ReadChildBool(state, "AllowRestart", allowRestart);
		// When the element is absent this is a null node, whose attributes are all missing, so the
		// five reads below keep their fields. Each attribute also stands alone: on a fresh state,
		// giving just MaxSpeed as 200 leaves both factors at 0.
		const pugi::xml_node modulation = state.child("SpeedModulation");
		minSpeed = Xml::GetAttributeFloat(modulation, "MinSpeed", minSpeed);
		minFactor = Xml::GetAttributeFloat(modulation, "MinFactor", minFactor);
		maxSpeed = Xml::GetAttributeFloat(modulation, "MaxSpeed", maxSpeed);
		maxFactor = Xml::GetAttributeFloat(modulation, "MaxFactor", maxFactor);
		allowReverse = Xml::GetAttributeBool(modulation, "AllowReverse", allowReverse);
	}

	void AnimationDefinition::Parse(pugi::xml_node element)
	{
		ReadChildInt(element, "DefaultChannel", defaultChannel);
		ReadChildName(element, "DefaultBones", defaultBones);
		// Has to run before the "start" line below, which overrides the type the file may have
		// declared for that input and adds the input if the file has none.
		StateMachineParser::Parse(machine, element);
		// The simulation fires "start" once on every new running machine, so it
		// must be a one-shot whatever the file declares.
		machine.FindOrAddInput(InternString("start")).type = HFSMInputDefinition::Trigger;
		// A negative index means there is no such input. Finding one is just reported; the input
		// stays in the machine and the record is kept.
		if (machine.FindInput(InternString("done")) >= 0)
			VEK_LOG_ERROR("'done' inputs on animation FSMs no longer supported, use NextState instead");
	}

	template<>
	DefinitionTable<AnimationDefinition>& DefinitionTable<AnimationDefinition>::Instance()
	{
		static DefinitionTable<AnimationDefinition> table(
			"Animations", "Animation", "@Name", "Definitions/animations.xml", 2);
		return table;
	}
}
