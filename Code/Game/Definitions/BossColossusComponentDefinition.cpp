/*
 * Builds the boss fight's record from XML: tuning values, sound and effect names, and a list of
 * phases that each hold an initial and a repeated script of actions. Parse hands each Phase
 * element to ReadPhase, which has ReadActions turn the two script elements into shared action
 * records in document order; ReadAction picks the record type by element name. The float readers
 * pass the field's present value as fallback, so what the XML omits stays as it was. GetPhase then
 * gives bounds-checked access to the finished list.
 */
#include "Game/Definitions/BossColossusComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/StringTools.h"
#include "Game/Definitions/ChildValues.h"

#include <boost/lexical_cast.hpp>

#include <cstring>

namespace vek
{
	namespace
	{
		using ActionList = std::vector<std::shared_ptr<const BossAction>>;

		// For values written as attributes; ReadTextFloat below is its counterpart for values
		// written as the text of a child element.
		void ReadAttrFloat(const pugi::xml_node& element, const char* name, float& field)
		{
			field = Xml::GetAttributeFloat(element, name, field);
		}

		// The action an element names, or null for a name that is none.
		std::shared_ptr<const BossAction> ReadAction(const pugi::xml_node& item)
		{
			// The comparison is case-sensitive, and the constructor of the chosen record sets the
			// type tag, which is how a reader of the list knows what to cast the base pointer to.
			const char* kind = item.name();
			if (std::strcmp(kind, "Idle") == 0)
			{
				auto action = std::make_shared<BossActionIdle>();
				ReadAttrFloat(item, "Time", action->time);
				action->tryRocket = Xml::GetAttributeBool(item, "TryRocket", action->tryRocket);
				action->holdAfterRocket = Xml::GetAttributeBool(item, "HoldAfterRocket", action->holdAfterRocket);
				return action;
			}
			if (std::strcmp(kind, "Attack") == 0)
			{
				auto action = std::make_shared<BossActionAttack>();
				action->weapon = Xml::GetAttributeInterned(item, "Weapon", action->weapon);
				action->trackProjectiles = Xml::GetAttributeBool(item, "TrackProjectiles", action->trackProjectiles);
				action->move = Xml::GetAttributeBool(item, "Move", action->move);
				ReadAttrFloat(item, "Time", action->time);
				action->count = Xml::GetAttributeInt(item, "Count", action->count);
				return action;
			}
			if (std::strcmp(kind, "Rush") == 0 || std::strcmp(kind, "Move") == 0)
			{
				// Both element names give the same record with the tag Rush, so after loading
				// nothing in it tells a Move from a Rush.
				auto action = std::make_shared<BossActionRush>();
				action->target = Xml::GetAttributeInterned(item, "Target", action->target);
				action->attackName = Xml::GetAttributeInterned(item, "AttackName", action->attackName);
				ReadAttrFloat(item, "MaxSpeed", action->maxSpeed);
				ReadAttrFloat(item, "Acceleration", action->acceleration);
				ReadAttrFloat(item, "Time", action->time);
				ReadAttrFloat(item, "FailTime", action->failTime);
				ReadAttrFloat(item, "TimeBeforeFullCooldown", action->timeBeforeFullCooldown);
				ReadAttrFloat(item, "ExtraDamageCooldown", action->extraDamageCooldown);
				ReadAttrFloat(item, "WallBullyCooldown", action->wallBullyCooldown);
				ReadAttrFloat(item, "WallBullyDistance", action->wallBullyDistance);
				ReadAttrFloat(item, "Cooldown", action->cooldown);
				action->count = Xml::GetAttributeInt(item, "Count", action->count);
				return action;
			}
			if (std::strcmp(kind, "Animation") == 0)
			{
				auto action = std::make_shared<BossActionAnimation>();
				action->animation = Xml::GetAttributeInterned(item, "Animation", action->animation);
				action->sound = Xml::GetAttributeInterned(item, "Sound", action->sound);
				ReadAttrFloat(item, "Time", action->time);
				return action;
			}
			if (std::strcmp(kind, "ResetGroundAsync") == 0)
			{
				auto action = std::make_shared<BossActionResetGround>();
				ReadAttrFloat(item, "Delay", action->delay);
				// Without the attribute this stays -1, which means no overlay; 0 is therefore an
				// ordinary overlay number.
				action->overlay = Xml::GetAttributeInt(item, "Overlay", action->overlay);
				action->clearProjectiles = Xml::GetAttributeBool(item, "ClearProjectiles", action->clearProjectiles);
				return action;
			}
			return nullptr;
		}

		void ReadActions(const pugi::xml_node& list, ActionList& actions)
		{
			for (const pugi::xml_node item : list.children())
			{
				// In pugixml the children of an element can include text and comment nodes, which
				// are not steps of the script.
				if (item.type() != pugi::node_element)
					continue;
				// An element with an unknown name gives null and is left out without a message, so
				// the list holds no null pointers.
				if (std::shared_ptr<const BossAction> action = ReadAction(item))
					actions.push_back(std::move(action));
			}
		}

		BossPhase ReadPhase(const pugi::xml_node& element)
		{
			// Starts from the defaults and not from a template's phase, so a phase that replaces
			// an inherited one has to state all its values again.
			BossPhase phase;
			const std::string overlays = Xml::GetAttributeText(element, "Overlays", "");
			// The guard matters because splitting an empty text still gives one empty piece, on
			// which lexical_cast would throw. Pieces are trimmed since the cast refuses blanks:
			// "1, 2" is cut into "1" and " 2" and gives 1 and 2, while "1,,2" throws on its middle
			// piece.
			if (!overlays.empty())
				for (const std::string& piece : SplitString(overlays, ","))
					phase.overlays.push_back(boost::lexical_cast<int32_t>(TrimString(piece)));
			phase.damageTrigger = Xml::GetAttributeInt(element, "DamageTrigger", phase.damageTrigger);
			ReadAttrFloat(element, "DisabledTime", phase.disabledTime);
			ReadAttrFloat(element, "DisabledTimeDamageAddition", phase.disabledTimeDamageAddition);
			ReadAttrFloat(element, "DisabledDamageCap", phase.disabledDamageCap);
			phase.lavaLevel = Xml::GetAttributeInterned(element, "LavaLevel", phase.lavaLevel);
			phase.environment = Xml::GetAttributeInterned(element, "Environment", phase.environment);
			phase.disabledSignalEnd = Xml::GetAttributeInterned(element, "DisabledSignalEnd", phase.disabledSignalEnd);
			phase.rocketAttack = Xml::GetAttributeInterned(element, "RocketAttack", phase.rocketAttack);
			// A missing list is a null node without children, so its script just stays empty.
			ReadActions(element.child("ActionsInitial"), phase.actionsInitial);
			ReadActions(element.child("ActionsRepeat"), phase.actionsRepeat);
			return phase;
		}

		void ReadTextFloat(const pugi::xml_node& element, const char* name, float& field)
		{
			field = Xml::GetChildFloat(element, name, field);
		}
	}

	void BossColossusComponentDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_node list = element.child("Phases"))
		{
			// Cleared only when a Phases element is present; an empty one thus leaves the boss
			// without phases.
			phases.clear();
			for (const pugi::xml_node item : list.children("Phase"))
				phases.push_back(ReadPhase(item));
		}

		// Without an Aim element this is a null node; child lookups on it find nothing, and the
		// aim fields keep their values.
		const pugi::xml_node aim = element.child("Aim");
		ReadChildName(aim, "AimBone", aimBone);
		ReadTextFloat(aim, "BaseAngle", baseAngle);
		ReadTextFloat(aim, "MaximumAimAngle", maximumAimAngle);
		ReadTextFloat(aim, "FireAngularTolerance", fireAngularTolerance);
		ReadTextFloat(aim, "ResetAimAngularTolerance", resetAimAngularTolerance);
		ReadTextFloat(aim, "AimSpeed", aimSpeed);
		ReadTextFloat(aim, "AimSpeedInterpolationMultiplier", aimSpeedInterpolationMultiplier);

		ReadTextFloat(element, "TileDamageInflation", tileDamageInflation);
		ReadTextFloat(element, "LavaBobAmplitude", lavaBobAmplitude);
		ReadTextFloat(element, "LavaBobFrequency", lavaBobFrequency);
		ReadTextFloat(element, "LavaBobOffset", lavaBobOffset);
		ReadTextFloat(element, "LavaRushOffset", lavaRushOffset);
		ReadTextFloat(element, "PostDisabledActionDelay", postDisabledActionDelay);
		ReadTextFloat(element, "RocketAttackActionDelay", rocketAttackActionDelay);

		// Unlike Aim, whose values are child elements, AttackMove carries its values as
		// attributes, hence the other reader.
		const pugi::xml_node move = element.child("AttackMove");
		ReadAttrFloat(move, "Acceleration", attackMoveAcceleration);
		ReadAttrFloat(move, "Deceleration", attackMoveDeceleration);
		ReadAttrFloat(move, "MaxSpeed", attackMoveMaxSpeed);

		ReadTextFloat(element, "IdleTimeEasyMultiplier", idleTimeEasyMultiplier);
		ReadTextFloat(element, "RushAbortHealthThreshold", rushAbortHealthThreshold);
		// A child that is present but empty still counts as given and sets the field to 0; leave
		// the child out to keep the inherited number.
		ReadChildInt(element, "RushAbortHealthHitCount", rushAbortHealthHitCount);
		ReadChildInt(element, "RushAbortHitCount", rushAbortHitCount);
		ReadChildInt(element, "RushAbortIdle", rushAbortIdle);

		ReadChildName(element, "MoveAudioLoop", moveAudioLoop);
		ReadChildName(element, "RushAudioLoop", rushAudioLoop);
		ReadChildName(element, "LandEffect", landEffect);
		ReadChildName(element, "LandLiquidEffect", landLiquidEffect);
		ReadChildName(element, "DisabledQuake", disabledQuake);
		ReadChildName(element, "DisabledSoundLoop", disabledSoundLoop);
		ReadChildName(element, "DisabledSignalStart", disabledSignalStart);
		ReadChildName(element, "DisabledEnvironment", disabledEnvironment);
		ReadChildName(element, "Pointer", pointer);

		Xml::ReadNameList(element, "TrackedProjectiles", "TrackedProjectile", trackedProjectiles);
	}

	const BossPhase& BossColossusComponentDefinition::GetPhase(int32_t index) const
	{
		// Static because a reference to it is returned and must outlive the call.
		static const BossPhase empty;
		// With two phases, indices 0 and 1 give a phase while -1 and 2 give the empty one, so a
		// caller may step past the last phase.
		if (index < 0 || static_cast<std::size_t>(index) >= phases.size())
			return empty;
		// The reference points into the vector, so it must not be held across a change to phases.
		return phases[static_cast<std::size_t>(index)];
	}
}
