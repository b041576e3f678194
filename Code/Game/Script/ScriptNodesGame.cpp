/*
 * Gives the game's script node kinds their data: parameters from the level script, what they keep
 * of linked entities, and a binary record for saved games. ReadParameters resets run-time state
 * and fetches settings, LinkEntity then stores ids, points or areas, and Evaluate, where a kind
 * overrides it, decides in which waves the bound handler is asked. Save and Load must go through
 * the same fields in the same order, behind the common start that BeginRecord handles;
 * SetRestartLevel alone has a start of its own. Trigger kinds join the graph's roots while reading
 * their parameters. A table ties each type name to its factory for registration.
 */
#include "Game/Script/ScriptNodesGame.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Variant.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/EditorShapeComponent.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vek
{
	namespace
	{
		// The side of a tile in world units. It is a double so that TileCell divides in double
		// precision: x = 250 gives about 2.08 and so column 2.
		constexpr double TileSize = 120.0;
		// One number for all the records below: raising it changes the version written for every
		// kind, including those whose fields stay the same.
		constexpr uint32_t RecordVersion = 0;

		// The base chunk and the record's version, in front of every record.
		void BeginRecord(const ScriptNode& node, OutputArchive& archive)
		{
			// The base state goes before the version because the reading overload takes them back
			// in that order. With the lines swapped, a load would take the version for the start
			// of the base state.
			node.WriteState(archive);
			archive.WriteVarint(RecordVersion);
		}

		// The loading half, chosen by the archive's type. Afterwards the archive stands at the
		// first field of the kind's own, so each Load has to call it, directly or through
		// LoadEntity or LoadName, before it reads anything else.
		void BeginRecord(ScriptNode& node, InputArchive& archive)
		{
			node.ReadState(archive);
			archive.ReadVersion(RecordVersion);
		}

		// Nothing is reported here for a name the script left out. Kinds that cannot do without
		// one, such as Achievement and ScreenFlash, test the result with empty() themselves.
		mapped_const_string_ref InternedParameter(const PropertyMap& properties, const char* name)
		{
			return InternStdString(properties.GetString(name));
		}

		// Looks the property up itself to tell a missing one, which gives the fallback, from one
		// given as 0, which stays 0. ProgressQuest depends on this: without "Increase" it steps by
		// 1, with "Increase" 0 it carries 0.
		int32_t IntParameter(const PropertyMap& properties, const char* name, int32_t fallback)
		{
			const Variant* value = properties.Find(name);
			return value ? value->ToInt() : fallback;
		}

		// The kinds whose record is only the entity they watch or act on.
		void SaveEntity(const ScriptNode& node, OutputArchive& archive, EntityId entity)
		{
			BeginRecord(node, archive);
			archive.WriteVarint(entity);
		}

		// Only the id comes back. Whether an entity with that id exists is not looked at here, so
		// whoever uses the node has to look it up again.
		void LoadEntity(ScriptNode& node, InputArchive& archive, EntityId& entity)
		{
			BeginRecord(node, archive);
			entity = archive.ReadVarint();
		}

		// The kinds whose record starts with one interned name.
		void SaveName(const ScriptNode& node, OutputArchive& archive, const mapped_const_string_ref& text)
		{
			// Kinds with further fields call this first and append theirs, so the name stays
			// directly behind the version and LoadName can be shared in the same way.
			BeginRecord(node, archive);
			archive.WritePooledString(text);
		}

		void LoadName(ScriptNode& node, InputArchive& archive, mapped_const_string_ref& text)
		{
			BeginRecord(node, archive);
			archive.ReadPooledString(text);
		}

		// "InterpolationMethod" by curve name; a missing one gives the kind's
		// default, and so does a name that is no curve (after the parser's
		// error), so a typing slip moves the camera or liquid as if unset.
		MathTools::InterpolationMethodEnum EasingParameter(
			const PropertyMap& properties, MathTools::InterpolationMethodEnum fallback)
		{
			const Variant* value = properties.Find("InterpolationMethod");
			if (!value)
				return fallback;
			// The variant is turned into text first, so the curve is parsed by name whatever type
			// the value has. The string lives until the end of the whole expression, which keeps
			// the c_str() pointer valid during the parse.
			return EnumTools::ParseEnum<MathTools::InterpolationMethodEnum>(VariantToString(*value).c_str(), fallback);
		}

		// The run of a kind that steps through numbered states over several
		// waves: a finished run, or an idle one without a true input, goes
		// back to idle and answers false without asking the handler; a run
		// under way keeps asking whatever the inputs. With reported, a run
		// answers true only once however often the handler says true.
		bool RunSequence(ScriptNode_WithCallback& node, int32_t& state, int32_t finished, bool* reported,
			const ScriptEvaluationContext& context)
		{
			// The finished state is tested before the inputs. An input that is true in the very
			// wave that clears a finished run therefore does not start the next one; that takes a
			// true input in a later wave.
			if (state == finished || (state <= 0 && !node.AnyInputTrue(context)))
			{
				// Going back to idle is the only change made to the state here; moving it forward
				// is left to the handler, which gets the node. Clearing reported along with it
				// lets the next run answer true once more.
				state = 0;
				if (reported)
					*reported = false;
				return false;
			}
			// The handler is asked even after the run has reported, since it still has to carry
			// the state on to the finished one. If it answers false, true, true in three waves, a
			// node with a reported flag signals false, true, false.
			const bool answer = node.CallHandler();
			// Without a flag, as for the popup kinds, the handler's answer goes out unchanged in
			// every wave of the run.
			if (!reported)
				return answer;
			if (!answer || *reported)
				return false;
			*reported = true;
			return true;
		}

		// The wisp's contacts: "entity" names the wisp, "target" what it goes
		// to; anything else is not theirs.
		void LinkWisp(const Entity& linked, const ScriptEntityLink& link, EntityId& wisp, EntityId& target,
			fpVector2& targetPoint)
		{
			// A target with a shape is kept as a point and leaves the id alone. A target without
			// one is kept by id, because ShapeCentre then returns false and does not touch the
			// point.
			if (link.sourceContact == "entity")
				wisp = linked.id;
			else if (link.sourceContact == "target" && !ScriptLinks::ShapeCentre(linked, targetPoint))
				target = linked.id;
		}

		void SaveWispAndTarget(const ScriptNode& node, OutputArchive& archive, EntityId wisp, EntityId target,
			const fpVector2& targetPoint)
		{
			// Both the target's id and the point are written, whichever of the two the link
			// filled, so the record has one layout for either sort of target.
			SaveEntity(node, archive, wisp);
			archive.WriteVarint(target);
			archive.WriteRaw8(targetPoint);
		}

		void LoadWispAndTarget(ScriptNode& node, InputArchive& archive, EntityId& wisp, EntityId& target,
			fpVector2& targetPoint)
		{
			// Takes back the wisp, the target and the point in the order they were written; a kind
			// with more fields goes on reading from here.
			LoadEntity(node, archive, wisp);
			target = archive.ReadVarint();
			archive.ReadRaw8(targetPoint);
		}
	}

	namespace ScriptLinks
	{
		bool IsEntityContact(const ScriptEntityLink& link)
		{
			// The contact is compared as exact text. For SetPosition and MoveTo every other
			// contact means the destination, provided that the linked entity has a shape.
			return link.sourceContact == "entity";
		}

		bool HasShape(const Entity& entity)
		{
			// Only the presence of the component counts, not its size, so a shape of zero size is
			// still a shape.
			return entity.GetComponentIfPresent<EditorShapeComponent>() != nullptr;
		}

		// An entity without a shape gives back the rectangle passed in. The trigger kinds pass
		// their own area, so such a link leaves it as it was.
		fpRect ShapeRectangle(const Entity& entity, const fpRect& unchanged)
		{
			const EditorShapeComponent* shape = entity.GetComponentIfPresent<EditorShapeComponent>();
			if (!shape)
				return unchanged;
			// The position is the middle of the shape, while the rectangle starts at its corner:
			// at (300, 200) with a size of 240 by 120 it starts at (180, 140). The sums are done
			// in double and narrowed to float once, at the end.
			const double width = shape->size.x;
			const double height = shape->size.y;
			return fpRect{static_cast<float>(double(entity.position.x) - width * 0.5),
				static_cast<float>(double(entity.position.y) - height * 0.5), static_cast<float>(width),
				static_cast<float>(height)};
		}

		iVector2 TileCell(const fpVector2& position)
		{
			// A plain cast would round towards zero and make the cells beside the axis twice as
			// wide. With floor, x = -30 gives -0.25 and so column -1, while x = 30 gives column 0.
			return iVector2{static_cast<int32_t>(std::floor(double(position.x) / TileSize)),
				static_cast<int32_t>(std::floor(double(position.y) / TileSize))};
		}

		bool ShapeCentre(const Entity& entity, fpVector2& point)
		{
			// On false the point is left untouched. Callers use the result to choose between
			// keeping the point and keeping the entity's id.
			if (!HasShape(entity))
				return false;
			// The bounds count from the entity's position, so both are added up; the shape
			// component's own size is not used. Position x = 100 with bounds starting at 10 and 60
			// wide gives 100 + 10 + 30 = 140.
			point = fpVector2{
				static_cast<float>(double(entity.position.x) + entity.bounds.x + double(entity.bounds.width) * 0.5),
				static_cast<float>(double(entity.position.y) + entity.bounds.y + double(entity.bounds.height) * 0.5)};
			return true;
		}
	}

	// Built on the first call and kept for the rest of the run, so the reference stays valid. The
	// type names are the same 74 as in GameScriptNodeNames but stand in another order, so the two
	// lists must not be paired by index. A new kind needs an entry in both and a larger array
	// size: too many entries fail to compile, while too few leave empty ones at the end that would
	// still be registered.
	const std::array<GameScriptNodeKind, 74>& GameScriptNodeKinds()
	{
		// The vocabulary's order, which is the order of registration.
		static const std::array<GameScriptNodeKind, 74> kinds{{
			{"WhileActive", &MakeScriptNode<ScriptNodeWhileActive>},
			{"OnActivated", &MakeScriptNode<ScriptNodeOnActivated>},
			{"OnNamedActivated", &MakeScriptNode<ScriptNodeOnNamedActivated>},
			{"OnDeactivated", &MakeScriptNode<ScriptNodeOnDeactivated>},
			{"OnDestroyed", &MakeScriptNode<ScriptNodeOnDestroyed>},
			{"OnHurt", &MakeScriptNode<ScriptNodeOnHurt>},
			{"OnTileDestroyed", &MakeScriptNode<ScriptNodeOnTileDestroyed>},
			{"Conversation", &MakeScriptNode<ScriptNodeConversation>},
			{"Animation", &MakeScriptNode<ScriptNodeAnimation>},
			{"FreezePlayerInput", &MakeScriptNode<ScriptNodeFreezePlayerInput>},
			{"UnfreezePlayerInput", &MakeScriptNode<ScriptNodeUnfreezePlayerInput>},
			{"SellOres", &MakeScriptNode<ScriptNodeSellOres>},
			{"Checkpoint", &MakeScriptNode<ScriptNodeCheckpoint>},
			{"AwaitInputUnfrozen", &MakeScriptNode<ScriptNodeAwaitInputUnfrozen>},
			{"SetVelocity", &MakeScriptNode<ScriptNodeSetVelocity>},
			{"SetPosition", &MakeScriptNode<ScriptNodeSetPosition>},
			{"MoveTo", &MakeScriptNode<ScriptNodeMoveTo>},
			{"Interact", &MakeScriptNode<ScriptNodeInteract>},
			{"ToggleEntity", &MakeScriptNode<ScriptNodeToggleEntity>},
			{"EnableEntity", &MakeScriptNode<ScriptNodeEnableEntity>},
			{"DestroyEntity", &MakeScriptNode<ScriptNodeDestroyEntity>},
			{"ForceUpdate", &MakeScriptNode<ScriptNodeForceUpdate>},
			{"DamageTile", &MakeScriptNode<ScriptNodeDamageTile>},
			{"OnEnter", &MakeScriptNode<ScriptNodeOnEnter>},
			{"OnLeave", &MakeScriptNode<ScriptNodeOnLeave>},
			{"SignalIn", &MakeScriptNode<ScriptNodeSignalIn>},
			{"SignalOut", &MakeScriptNode<ScriptNodeSignalOut>},
			{"GiveUpgrade", &MakeScriptNode<ScriptNodeGiveUpgrade>},
			{"GiveBlueprint", &MakeScriptNode<ScriptNodeGiveBlueprint>},
			{"GiveValuables", &MakeScriptNode<ScriptNodeGiveValuables>},
			{"SetUpgrade", &MakeScriptNode<ScriptNodeSetUpgrade>},
			{"CheckQuestState", &MakeScriptNode<ScriptNodeQuestState>},
			{"CheckObjectiveState", &MakeScriptNode<ScriptNodeQuestObjectiveState>},
			{"BeginQuest", &MakeScriptNode<ScriptNodeBeginQuest>},
			{"CompleteQuest", &MakeScriptNode<ScriptNodeCompleteQuest>},
			{"ProgressQuest", &MakeScriptNode<ScriptNodeProgressQuest>},
			{"ReloadLevel", &MakeScriptNode<ScriptNodeReloadLevel>},
			{"Earthquake", &MakeScriptNode<ScriptNodeEarthquake>},
			{"Spawn", &MakeScriptNode<ScriptNodeSpawn>},
			{"Door", &MakeScriptNode<ScriptNodeDoor>},
			{"TutorialIndicator", &MakeScriptNode<ScriptNodeTutorialIndicator>},
			{"ToolTutorialIndicator", &MakeScriptNode<ScriptNodeToolTutorialIndicator>},
			{"BuddyConversation", &MakeScriptNode<ScriptNodeBuddyConversation>},
			{"SetRestartLevel", &MakeScriptNode<ScriptNodeSetRestartLevel>},
			{"Music", &MakeScriptNode<ScriptNodeMusic>},
			{"Sound", &MakeScriptNode<ScriptNodeSound>},
			{"CameraLimitToggle", &MakeScriptNode<ScriptNodeCameraLimitToggle>},
			{"CameraTarget", &MakeScriptNode<ScriptNodeCameraTarget>},
			{"CameraFocus", &MakeScriptNode<ScriptNodeCameraFocus>},
			{"PopupImage", &MakeScriptNode<ScriptNodePopupImage>},
			{"PopupMessage", &MakeScriptNode<ScriptNodePopupMessage>},
			{"CollectorReward", &MakeScriptNode<ScriptNodeCollectorReward>},
			{"ForegroundLiquid", &MakeScriptNode<ScriptNodeForegroundLiquid>},
			{"Environment", &MakeScriptNode<ScriptNodeEnvironment>},
			{"ScreenFlash", &MakeScriptNode<ScriptNodeScreenFlash>},
			{"WispAppear", &MakeScriptNode<ScriptNodeWispAppear>},
			{"WispDisappear", &MakeScriptNode<ScriptNodeWispDisappear>},
			{"WispFollow", &MakeScriptNode<ScriptNodeWispFollow>},
			{"FadeScreen", &MakeScriptNode<ScriptNodeFadeScreen>},
			{"ZevivavMessage", &MakeScriptNode<ScriptNodeZevivavMessage>},
			{"EndGame", &MakeScriptNode<ScriptNodeEndGame>},
			{"AutoSteampack", &MakeScriptNode<ScriptNodeAutoSteampack>},
			{"StopAutoSteampack", &MakeScriptNode<ScriptNodeStopAutoSteampack>},
			{"PayForPriceListItem", &MakeScriptNode<ScriptNodePayForPriceListItem>},
			{"EnableBehavior", &MakeScriptNode<ScriptNodeEnableBehavior>},
			{"SetArmor", &MakeScriptNode<ScriptNodeSetArmor>},
			{"SetGravity", &MakeScriptNode<ScriptNodeSetGravity>},
			{"Fade", &MakeScriptNode<ScriptNodeFade>},
			{"OnEnterLevel", &MakeScriptNode<ScriptNodeOnEnterLevel>},
			{"SetHeldWeapon", &MakeScriptNode<ScriptNodeSetHeldWeapon>},
			{"SpecialInteractiveEvent", &MakeScriptNode<ScriptNodeSpecialInteractiveEvent>},
			{"Achievement", &MakeScriptNode<ScriptNodeAchievement>},
			{"UnlockCamera", &MakeScriptNode<ScriptNodeUnlockCamera>},
			{"SetCutsceneFreeze", &MakeScriptNode<ScriptNodeSetCutsceneFreeze>},
		}};
		return kinds;
	}

	void RegisterGameScriptNodes()
	{
		// A level script refers to a kind by its type name alone, so these names are part of the
		// level format: renaming one cuts off the scripts that use it.
		for (const GameScriptNodeKind& kind : GameScriptNodeKinds())
			RegisterScriptNode(kind.typeName, kind.factory);
	}

	// Interactable edges: the entity they watch.

	void ScriptNodeWhileActive::ReadParameters(const PropertyMap& /*properties*/) { JoinRoots(); }
	// Keeps the id rather than the reference, so the entity may be destroyed without leaving a
	// dangling pointer in the node. The contact does not matter with a single entity, and a second
	// link replaces the first.
	void ScriptNodeWhileActive::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeWhileActive::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeWhileActive::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	// There is nothing to read here; the method exists for JoinRoots, which lets the trigger start
	// waves without an input.
	void ScriptNodeOnActivated::ReadParameters(const PropertyMap& /*properties*/) { JoinRoots(); }
	void ScriptNodeOnActivated::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeOnActivated::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeOnActivated::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeOnDeactivated::ReadParameters(const PropertyMap& /*properties*/) { JoinRoots(); }
	void ScriptNodeOnDeactivated::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeOnDeactivated::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeOnDeactivated::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeOnNamedActivated::ReadParameters(const PropertyMap& properties)
	{
		JoinRoots();
		// This kind gets its entity by name instead of by link. Clearing the flag keeps a newly
		// read name from counting as already matched to the entity of an earlier one.
		found = false;
		entityName = InternedParameter(properties, "EntityName");
	}

	void ScriptNodeOnNamedActivated::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		// The flag and the id are saved as a pair, so after a load the flag still speaks about the
		// id beside it.
		archive.WriteBool(found);
		archive.WriteVarint(entity);
	}

	void ScriptNodeOnNamedActivated::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		found = archive.ReadBool();
		entity = archive.ReadVarint();
	}

	// The fired flag is not saved: a node whose entity is already gone fires
	// once more after a load.
	void ScriptNodeOnDestroyed::ReadParameters(const PropertyMap& /*properties*/)
	{
		JoinRoots();
		// Reading the parameters again arms the trigger again.
		fired = false;
	}
	void ScriptNodeOnDestroyed::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeOnDestroyed::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeOnDestroyed::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeOnHurt::ReadParameters(const PropertyMap& /*properties*/)
	{
		JoinRoots();
		// Counting starts from zero for a node built from its script; for a loaded game Load puts
		// the saved count in its place.
		hitsSeen = 0;
	}

	void ScriptNodeOnHurt::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeOnHurt::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		// The hits already seen are part of the record, unlike the fired flag of OnDestroyed, so
		// hits from before the save can be told from new ones after the load.
		archive.WriteRaw4(hitsSeen);
	}

	void ScriptNodeOnHurt::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		archive.ReadRaw4(hitsSeen);
	}

	void ScriptNodeOnTileDestroyed::ReadParameters(const PropertyMap& /*properties*/)
	{
		JoinRoots();
		fired = false;
	}

	void ScriptNodeOnTileDestroyed::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
		// The linked entity only marks the spot: its cell is worked out once, at link time, and
		// its id is not kept. An entity at (250, -30) marks column 2, row -1.
		const iVector2 cell = ScriptLinks::TileCell(linked.position);
		tileColumn = cell.x;
		tileRow = cell.y;
	}

	void ScriptNodeOnTileDestroyed::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WriteRaw4(tileColumn);
		archive.WriteRaw4(tileRow);
		// Saved here, in contrast to OnDestroyed, so a trigger that went off before the save comes
		// back as one that has gone off.
		archive.WriteBool(fired);
	}

	void ScriptNodeOnTileDestroyed::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadRaw4(tileColumn);
		archive.ReadRaw4(tileRow);
		fired = archive.ReadBool();
	}

	// The inside flags are not saved: after a load the player counts as
	// outside, so OnEnter fires again at once for a player standing in it.
	void ScriptNodeOnEnter::ReadParameters(const PropertyMap& properties)
	{
		JoinRoots();
		triggerOnlyOnce = properties.GetBool("TriggerOnlyOnce", false);
		inside = false;
	}

	void ScriptNodeOnEnter::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
		// The present area is passed as the fallback, so with several links the last one that has
		// a shape decides.
		shapeArea = ScriptLinks::ShapeRectangle(linked, shapeArea);
	}

	void ScriptNodeOnEnter::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		// The rectangle goes out as one raw block of 16 bytes, four floats in the order of its
		// members. Reordering the members of fpRect would change the record.
		archive.WriteRaw16(shapeArea);
		archive.WriteBool(triggerOnlyOnce);
	}

	void ScriptNodeOnEnter::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadRaw16(shapeArea);
		triggerOnlyOnce = archive.ReadBool();
	}

	void ScriptNodeOnLeave::ReadParameters(const PropertyMap& /*properties*/)
	{
		JoinRoots();
		inside = false;
	}

	void ScriptNodeOnLeave::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
		// As in OnEnter, a linked entity without a shape does not wipe out an area set before.
		shapeArea = ScriptLinks::ShapeRectangle(linked, shapeArea);
	}

	void ScriptNodeOnLeave::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WriteRaw16(shapeArea);
	}

	void ScriptNodeOnLeave::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadRaw16(shapeArea);
	}

	void ScriptNodeOnEnterLevel::ReadParameters(const PropertyMap& properties)
	{
		JoinRoots();
		// Each way into the level counts unless the script turns it off, so a node without
		// properties has all five switches on. A script that wants a single case has to set the
		// other four to false.
		ifEnteredNormally = properties.GetBool("IfEnteredNormally", true);
		ifFastTraveled = properties.GetBool("IfFastTraveled", true);
		ifLoadedGame = properties.GetBool("IfLoadedGame", true);
		ifLoadedCheckpoint = properties.GetBool("IfLoadedCheckpoint", true);
		ifRevived = properties.GetBool("IfRevived", true);
	}

	void ScriptNodeOnEnterLevel::Save(OutputArchive& archive) const { BeginRecord(*this, archive); }
	void ScriptNodeOnEnterLevel::Load(InputArchive& archive) { BeginRecord(*this, archive); }

	void ScriptNodeSignalIn::ReadParameters(const PropertyMap& properties)
	{
		// The receiving end has to be a root, because its wave is set off by the signal and not by
		// an input of the node.
		JoinRoots();
		signal = InternedParameter(properties, "Signal");
	}

	void ScriptNodeSignalIn::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WritePooledString(signal);
	}

	void ScriptNodeSignalIn::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadPooledString(signal);
	}

	void ScriptNodeSignalOut::ReadParameters(const PropertyMap& properties)
	{
		// Reads the same "Signal" key as SignalIn but does not join the roots: the sending end
		// acts when its own inputs reach it.
		signal = InternedParameter(properties, "Signal");
	}

	void ScriptNodeSignalOut::Save(OutputArchive& archive) const
	{
		// These two steps are what SaveName does as well, so the bytes match the one-name layout.
		BeginRecord(*this, archive);
		archive.WritePooledString(signal);
	}

	void ScriptNodeSignalOut::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadPooledString(signal);
	}

	// Actions on entities.

	void ScriptNodeAnimation::ReadParameters(const PropertyMap& properties)
	{
		input = InternedParameter(properties, "Input");
		// A script that only names the input means true; "Value" is needed just for switching it
		// off.
		value = properties.GetBool("Value", true);
	}

	void ScriptNodeAnimation::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeAnimation::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WritePooledString(input);
		archive.WriteBool(value);
	}

	void ScriptNodeAnimation::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		archive.ReadPooledString(input);
		value = archive.ReadBool();
	}

	void ScriptNodeSetVelocity::ReadParameters(const PropertyMap& properties)
	{
		// A velocity the script leaves out becomes zero and not "unchanged": the handler cannot
		// tell it from a given (0, 0).
		velocity = properties.GetVector2("Velocity", fpVector2{0.0f, 0.0f});
	}

	void ScriptNodeSetVelocity::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeSetVelocity::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteRaw8(velocity);
	}

	void ScriptNodeSetVelocity::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		archive.ReadRaw8(velocity);
	}

	void ScriptNodeSetPosition::ReadParameters(const PropertyMap& properties)
	{
		// Cleared here and set by LinkEntity, so the parameters have to be read before the links
		// are made. The other way round, the target would be forgotten.
		hasTarget = false;
		useVisualOffset = properties.GetBool("UseVisualOffset", false);
		direction = properties.GetVector2("Direction", fpVector2{0.0f, 0.0f});
	}

	void ScriptNodeSetPosition::LinkEntity(Entity& linked, const ScriptEntityLink& link)
	{
		// The "entity" contact says what is moved, and a shape on any other contact says where to.
		// A linked entity that is neither is passed over without a message.
		if (ScriptLinks::IsEntityContact(link))
			entity = linked.id;
		else if (ScriptLinks::HasShape(linked))
		{
			hasTarget = true;
			// The entity's own position is taken here, not the centre that ShapeCentre works out
			// from the bounds.
			target = linked.position;
		}
	}

	void ScriptNodeSetPosition::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteBool(useVisualOffset);
		// The flag is needed beside the point, because (0, 0) is a place like any other and could
		// not stand for "no target".
		archive.WriteBool(hasTarget);
		archive.WriteRaw8(target);
		archive.WriteRaw8(direction);
	}

	void ScriptNodeSetPosition::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		useVisualOffset = archive.ReadBool();
		hasTarget = archive.ReadBool();
		archive.ReadRaw8(target);
		archive.ReadRaw8(direction);
	}

	void ScriptNodeMoveTo::ReadParameters(const PropertyMap& properties)
	{
		moving = false;
		savedPlayerFlag = false;
		// The most time a walk may take, in the units of the wave's time step. With steps of 0.5
		// the twentieth one brings it to 0 and ends the walk.
		timeBudget = 10.0f;
		direction = properties.GetVector2("Direction", fpVector2{0.0f, 0.0f});
		// 1 leaves the walking pace as it is.
		walkMultiplier = properties.GetFloat("WalkMultiplier", 1.0f);
	}

	void ScriptNodeMoveTo::LinkEntity(Entity& linked, const ScriptEntityLink& link)
	{
		// Without a shape target the walk heads for x = 0.
		if (ScriptLinks::IsEntityContact(link))
			entity = linked.id;
		else if (ScriptLinks::HasShape(linked))
			target = linked.position;
	}

	void ScriptNodeMoveTo::Evaluate(ScriptEvaluationContext& context)
	{
		// The input is needed only in the wave that starts the walk; from then on the moving flag
		// keeps it going whatever the inputs do.
		if (AnyInputTrue(context) || moving)
		{
			// The budget is spent before the step, so the handler sees a walk
			// that ends on it and winds the walk up as on arrival.
			timeBudget -= context.time.timeStep;
			// The handler stands on the left so that it is still called in the wave in which the
			// budget runs out; with the operands swapped it would be skipped there. Running out
			// answers true just like arriving, so the nodes behind this one go on even when the
			// walker got stuck.
			if (CallHandler() || timeBudget <= 0.0f)
			{
				moving = false;
				Answer(true, context);
				return;
			}
			// Set after the call, so in the first wave the handler still finds the flag false and
			// can tell the start of a walk from a later step. A walk that arrives at once does not
			// set it at all.
			moving = true;
		}
		Answer(false, context);
	}

	// The saved player flag is not saved: a walk resumed after a load gives
	// the player's input back as the load found it.
	void ScriptNodeMoveTo::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteRaw8(start);
		archive.WriteRaw8(target);
		archive.WriteRaw8(direction);
		archive.WriteRaw4(walkMultiplier);
		// What is left of the budget is saved with the moving flag: a walk saved after 4 of its 10
		// seconds has 6 left after the load.
		archive.WriteRaw4(timeBudget);
		archive.WriteBool(moving);
	}

	void ScriptNodeMoveTo::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		archive.ReadRaw8(start);
		archive.ReadRaw8(target);
		archive.ReadRaw8(direction);
		archive.ReadRaw4(walkMultiplier);
		archive.ReadRaw4(timeBudget);
		moving = archive.ReadBool();
	}

	// Interact has no parameters; the linked entity is all it knows, and so all that its record
	// holds.
	void ScriptNodeInteract::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeInteract::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeInteract::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeToggleEntity::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeToggleEntity::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeToggleEntity::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeEnableEntity::ReadParameters(const PropertyMap& properties)
	{
		// One kind serves both directions, and leaving "Enable" out switches the entity on.
		enable = properties.GetBool("Enable", true);
	}

	void ScriptNodeEnableEntity::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeEnableEntity::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		// The flag stands before the id here, while EnableBehavior has the id first through
		// SaveEntity. Moving this kind over to SaveEntity would therefore change its layout and
		// misread the saves already written.
		archive.WriteBool(enable);
		archive.WriteVarint(entity);
	}

	void ScriptNodeEnableEntity::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		enable = archive.ReadBool();
		entity = archive.ReadVarint();
	}

	void ScriptNodeDestroyEntity::ReadParameters(const PropertyMap& properties)
	{
		removeSilently = properties.GetBool("RemoveSilently", false);
	}

	// The node keeps no hold on the entity it is to destroy: once the entity is gone, only an id
	// without an owner is left.
	void ScriptNodeDestroyEntity::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeDestroyEntity::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeDestroyEntity::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeForceUpdate::ReadParameters(const PropertyMap& properties)
	{
		forceUpdate = properties.GetBool("ForceUpdate", true);
	}

	void ScriptNodeForceUpdate::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeForceUpdate::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeForceUpdate::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeDamageTile::ReadParameters(const PropertyMap& properties)
	{
		tileHardness = IntParameter(properties, "TileHardness", 0);
		totalHits = IntParameter(properties, "TotalHits", 0);
		// The coverage is a share, so it is held between 0 and 1: 1.5 becomes 1 and -0.2 becomes
		// 0. This is the only place that clamps it; Load takes the saved number as it is.
		damageCoverage = std::clamp(properties.GetFloat("DamageCoverage", 0.0f), 0.0f, 1.0f);
		silent = properties.GetBool("Silent", false);
	}

	void ScriptNodeDamageTile::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
		// The area is taken at link time, so moving the linked entity later does not move the
		// tiles to be hit.
		shapeArea = ScriptLinks::ShapeRectangle(linked, shapeArea);
	}

	// The cells and the hits per activation are rebuilt by the next
	// activation, so they are not saved.
	void ScriptNodeDamageTile::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WriteRaw16(shapeArea);
		archive.WriteRaw4(tileHardness);
		archive.WriteRaw4(totalHits);
		archive.WriteRaw4(damageCoverage);
		archive.WriteBool(silent);
	}

	void ScriptNodeDamageTile::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadRaw16(shapeArea);
		archive.ReadRaw4(tileHardness);
		archive.ReadRaw4(totalHits);
		archive.ReadRaw4(damageCoverage);
		silent = archive.ReadBool();
	}

	void ScriptNodeSpawn::ReadParameters(const PropertyMap& properties)
	{
		definitionName = InternedParameter(properties, "DefinitionName");
		// The default is a unit vector along positive x and not zero, so even a script without
		// "Direction" hands on a usable direction.
		direction = properties.GetVector2("Direction", fpVector2{1.0f, 0.0f});
	}

	// Copies the place, not the id: the marker entity may move or vanish afterwards without
	// changing where the spawn happens.
	void ScriptNodeSpawn::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { position = linked.position; }

	void ScriptNodeSpawn::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WritePooledString(definitionName);
		archive.WriteRaw8(direction);
		archive.WriteRaw8(position);
	}

	void ScriptNodeSpawn::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadPooledString(definitionName);
		archive.ReadRaw8(direction);
		archive.ReadRaw8(position);
	}

	void ScriptNodeEnableBehavior::ReadParameters(const PropertyMap& properties)
	{
		enable = properties.GetBool("Enable", true);
	}

	void ScriptNodeEnableBehavior::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeEnableBehavior::Save(OutputArchive& archive) const
	{
		// The id comes first and the flag second, the reverse of EnableEntity.
		SaveEntity(*this, archive, entity);
		archive.WriteBool(enable);
	}

	void ScriptNodeEnableBehavior::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		enable = archive.ReadBool();
	}

	void ScriptNodeSetArmor::ReadParameters(const PropertyMap& properties)
	{
		armor = InternedParameter(properties, "Armor");
	}

	void ScriptNodeSetArmor::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeSetArmor::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WritePooledString(armor);
	}

	void ScriptNodeSetArmor::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		archive.ReadPooledString(armor);
	}

	void ScriptNodeSetGravity::ReadParameters(const PropertyMap& properties)
	{
		// A missing "Gravity" means 0 and not the entity's present value, so a script that wants
		// ordinary gravity back has to write the number.
		gravity = properties.GetFloat("Gravity", 0.0f);
	}

	void ScriptNodeSetGravity::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeSetGravity::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteRaw4(gravity);
	}

	void ScriptNodeSetGravity::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		archive.ReadRaw4(gravity);
	}

	void ScriptNodeSetHeldWeapon::ReadParameters(const PropertyMap& properties)
	{
		weapon = InternedParameter(properties, "Weapon");
	}

	void ScriptNodeSetHeldWeapon::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeSetHeldWeapon::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WritePooledString(weapon);
	}

	void ScriptNodeSetHeldWeapon::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		archive.ReadPooledString(weapon);
	}

	void ScriptNodeSetCutsceneFreeze::ReadParameters(const PropertyMap& properties)
	{
		// The freeze has to be asked for: without "Frozen" the node carries false.
		frozen = properties.GetBool("Frozen", false);
	}

	void ScriptNodeSetCutsceneFreeze::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeSetCutsceneFreeze::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteBool(frozen);
	}

	void ScriptNodeSetCutsceneFreeze::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		frozen = archive.ReadBool();
	}

	// Player control and progression.

	void ScriptNodeFreezePlayerInput::ReadParameters(const PropertyMap& properties)
	{
		// All four options are off unless the script turns them on.
		prohibitLetterboxing = properties.GetBool("ProhibitLetterboxing", false);
		disableTalkIndicators = properties.GetBool("DisableTalkIndicators", false);
		allowPlayerDamage = properties.GetBool("AllowPlayerDamage", false);
		hideBanners = properties.GetBool("HideBanners", false);
	}

	void ScriptNodeFreezePlayerInput::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		// The four flags carry no names in the record. Exchanging two of them on one side only
		// would still load without an error and silently swap the options.
		archive.WriteBool(prohibitLetterboxing);
		archive.WriteBool(disableTalkIndicators);
		archive.WriteBool(allowPlayerDamage);
		archive.WriteBool(hideBanners);
	}

	void ScriptNodeFreezePlayerInput::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		prohibitLetterboxing = archive.ReadBool();
		disableTalkIndicators = archive.ReadBool();
		allowPlayerDamage = archive.ReadBool();
		hideBanners = archive.ReadBool();
	}

	// There are no fields of its own, yet the common start is still written, because the matching
	// Load reads it.
	void ScriptNodeSpecialInteractiveEvent::Save(OutputArchive& archive) const { BeginRecord(*this, archive); }
	void ScriptNodeSpecialInteractiveEvent::Load(InputArchive& archive) { BeginRecord(*this, archive); }

	void ScriptNodeAwaitInputUnfrozen::ReadParameters(const PropertyMap& /*properties*/)
	{
		// Both flags are cleared, so reading the parameters again is what makes a node that is
		// done usable once more.
		waiting = false;
		done = false;
	}

	void ScriptNodeAwaitInputUnfrozen::Evaluate(ScriptEvaluationContext& context)
	{
		// The node has three stages: idle until an input is true, waiting while the handler says
		// no, and done after its first yes. Since done is tested first, true goes out in one wave
		// only and later inputs are ignored.
		if (!done && (waiting || AnyInputTrue(context)))
		{
			if (CallHandler())
			{
				done = true;
				Answer(true, context);
				return;
			}
			// Remembers the request, so the following waves ask the handler without needing the
			// input to stay true.
			waiting = true;
		}
		Answer(false, context);
	}

	void ScriptNodeAwaitInputUnfrozen::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		// Both stages have to survive a save: without waiting, a wait under way would be lost, and
		// without done the node could answer true a second time.
		archive.WriteBool(waiting);
		archive.WriteBool(done);
	}

	void ScriptNodeAwaitInputUnfrozen::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		waiting = archive.ReadBool();
		done = archive.ReadBool();
	}

	void ScriptNodeAutoSteampack::ReadParameters(const PropertyMap& properties)
	{
		// Each number falls back to 0 on its own, so a script may give any of them without the
		// others.
		time = properties.GetFloat("Time", 0.0f);
		acceleration = properties.GetFloat("Acceleration", 0.0f);
		accelerationCounter = properties.GetFloat("AccelerationCounter", 0.0f);
		overrideUpgrade = properties.GetBool("OverrideUpgrade", false);
	}

	void ScriptNodeAutoSteampack::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeAutoSteampack::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteRaw4(time);
		archive.WriteRaw4(acceleration);
		archive.WriteRaw4(accelerationCounter);
		archive.WriteBool(overrideUpgrade);
	}

	void ScriptNodeAutoSteampack::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		archive.ReadRaw4(time);
		archive.ReadRaw4(acceleration);
		archive.ReadRaw4(accelerationCounter);
		overrideUpgrade = archive.ReadBool();
	}

	void ScriptNodeGiveUpgrade::ReadParameters(const PropertyMap& properties)
	{
		upgradeId = InternedParameter(properties, "UpgradeId");
		requirePayment = properties.GetBool("RequirePayment", false);
	}

	void ScriptNodeGiveUpgrade::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, upgradeId);
		archive.WriteBool(requirePayment);
	}

	void ScriptNodeGiveUpgrade::Load(InputArchive& archive)
	{
		LoadName(*this, archive, upgradeId);
		requirePayment = archive.ReadBool();
	}

	void ScriptNodeGiveBlueprint::ReadParameters(const PropertyMap& properties)
	{
		// Uses the same "UpgradeId" key as GiveUpgrade: a blueprint is named by its upgrade's id.
		upgradeId = InternedParameter(properties, "UpgradeId");
	}
	void ScriptNodeGiveBlueprint::Save(OutputArchive& archive) const { SaveName(*this, archive, upgradeId); }
	void ScriptNodeGiveBlueprint::Load(InputArchive& archive) { LoadName(*this, archive, upgradeId); }

	void ScriptNodeGiveValuables::ReadParameters(const PropertyMap& properties)
	{
		// Everything starts from zero, so a script names only what it gives. Money and cogs are
		// read as whole numbers, the other four as floats that may hold fractions.
		money = IntParameter(properties, "Money", 0);
		cogs = IntParameter(properties, "Cogs", 0);
		health = properties.GetFloat("Health", 0.0f);
		light = properties.GetFloat("Light", 0.0f);
		water = properties.GetFloat("Water", 0.0f);
		diesel = properties.GetFloat("Diesel", 0.0f);
		silent = properties.GetBool("Silent", false);
	}

	void ScriptNodeGiveValuables::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WriteRaw4(money);
		archive.WriteRaw4(health);
		archive.WriteRaw4(light);
		archive.WriteRaw4(water);
		archive.WriteRaw4(diesel);
		archive.WriteBool(silent);
	}

	void ScriptNodeGiveValuables::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadRaw4(money);
		archive.ReadRaw4(health);
		archive.ReadRaw4(light);
		archive.ReadRaw4(water);
		archive.ReadRaw4(diesel);
		silent = archive.ReadBool();
	}

	void ScriptNodeSetUpgrade::ReadParameters(const PropertyMap& properties)
	{
		upgradeId = InternedParameter(properties, "UpgradeId");
		// Without "Tier" the node carries tier 0, not the tier the player has at the moment.
		tier = IntParameter(properties, "Tier", 0);
		hideNewMarker = properties.GetBool("HideNewMarker", false);
	}

	void ScriptNodeSetUpgrade::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, upgradeId);
		archive.WriteRaw4(tier);
		archive.WriteBool(hideNewMarker);
	}

	void ScriptNodeSetUpgrade::Load(InputArchive& archive)
	{
		LoadName(*this, archive, upgradeId);
		archive.ReadRaw4(tier);
		hideNewMarker = archive.ReadBool();
	}

	void ScriptNodeSellOres::ReadParameters(const PropertyMap& /*properties*/) { pending = false; }

	void ScriptNodeSellOres::Evaluate(ScriptEvaluationContext& context)
	{
		// A true input in a single wave is enough: it is remembered, and the inputs are not looked
		// at again until the handler has said yes.
		if (!pending)
			pending = AnyInputTrue(context);
		// Idle or still waiting: nothing is written, so the targets sit this
		// wave out.
		if (!pending || !CallHandler())
			return;
		// Cleared so that the next sale needs a new true input. True is the only answer this kind
		// signals; no wave of it writes false.
		pending = false;
		Answer(true, context);
	}

	void ScriptNodePayForPriceListItem::ReadParameters(const PropertyMap& properties)
	{
		priceList = InternedParameter(properties, "PriceList");
	}
	void ScriptNodePayForPriceListItem::Save(OutputArchive& archive) const { SaveName(*this, archive, priceList); }
	void ScriptNodePayForPriceListItem::Load(InputArchive& archive) { LoadName(*this, archive, priceList); }

	void ScriptNodeCollectorReward::ReadParameters(const PropertyMap& properties)
	{
		collectorName = InternedParameter(properties, "CollectorName");
	}

	void ScriptNodeAchievement::ReadParameters(const PropertyMap& properties)
	{
		achievement = InternedParameter(properties, "Achievement");
		counterProgress = IntParameter(properties, "CounterProgress", 0);
		// Reported while the script is being read, before the node is first used. The node is kept
		// all the same, with its name empty.
		if (achievement.empty())
			VEK_LOG_ERROR("Empty achievement");
	}

	void ScriptNodeAchievement::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, achievement);
		archive.WriteRaw4(counterProgress);
	}

	void ScriptNodeAchievement::Load(InputArchive& archive)
	{
		LoadName(*this, archive, achievement);
		archive.ReadRaw4(counterProgress);
	}

	// Quests, conversations, tutorials and level flow.

	void ScriptNodeQuestState::ReadParameters(const PropertyMap& properties)
	{
		questName = InternedParameter(properties, "QuestName");
		// Here the default is false, the reverse of OnEnterLevel: the script has to switch on each
		// quest state that it wants to accept.
		ifLocked = properties.GetBool("IfLocked", false);
		ifUnlocked = properties.GetBool("IfUnlocked", false);
		ifActive = properties.GetBool("IfActive", false);
		ifReadyToComplete = properties.GetBool("IfReadyToComplete", false);
		ifCompleted = properties.GetBool("IfCompleted", false);
	}

	void ScriptNodeQuestState::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, questName);
		archive.WriteBool(ifLocked);
		archive.WriteBool(ifUnlocked);
		archive.WriteBool(ifActive);
		archive.WriteBool(ifCompleted);
	}

	void ScriptNodeQuestState::Load(InputArchive& archive)
	{
		LoadName(*this, archive, questName);
		ifLocked = archive.ReadBool();
		ifUnlocked = archive.ReadBool();
		ifActive = archive.ReadBool();
		ifCompleted = archive.ReadBool();
	}

	void ScriptNodeQuestObjectiveState::ReadParameters(const PropertyMap& properties)
	{
		questName = InternedParameter(properties, "QuestName");
		objectiveName = InternedParameter(properties, "ObjectiveName");
		// The two flags are read independently and neither is derived from the other, so a script
		// can set one, both or neither.
		ifCompleted = properties.GetBool("IfCompleted", false);
		ifUncompleted = properties.GetBool("IfUncompleted", false);
	}

	void ScriptNodeQuestObjectiveState::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, questName);
		// Two names follow each other here, the quest by SaveName and then the objective. Read in
		// the wrong order, both would still be valid strings, only in the wrong fields.
		archive.WritePooledString(objectiveName);
		archive.WriteBool(ifCompleted);
		archive.WriteBool(ifUncompleted);
	}

	void ScriptNodeQuestObjectiveState::Load(InputArchive& archive)
	{
		LoadName(*this, archive, questName);
		archive.ReadPooledString(objectiveName);
		ifCompleted = archive.ReadBool();
		ifUncompleted = archive.ReadBool();
	}

	void ScriptNodeBeginQuest::ReadParameters(const PropertyMap& properties)
	{
		questName = InternedParameter(properties, "QuestName");
	}
	void ScriptNodeBeginQuest::Save(OutputArchive& archive) const { SaveName(*this, archive, questName); }
	void ScriptNodeBeginQuest::Load(InputArchive& archive) { LoadName(*this, archive, questName); }

	void ScriptNodeCompleteQuest::ReadParameters(const PropertyMap& properties)
	{
		questName = InternedParameter(properties, "QuestName");
	}
	void ScriptNodeCompleteQuest::Save(OutputArchive& archive) const { SaveName(*this, archive, questName); }
	void ScriptNodeCompleteQuest::Load(InputArchive& archive) { LoadName(*this, archive, questName); }

	void ScriptNodeProgressQuest::ReadParameters(const PropertyMap& properties)
	{
		questName = InternedParameter(properties, "QuestName");
		objectiveName = InternedParameter(properties, "ObjectiveName");
		// The step is one unless the script says otherwise, so a plain "one more" needs no
		// property.
		increase = IntParameter(properties, "Increase", 1);
	}

	void ScriptNodeProgressQuest::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, questName);
		archive.WritePooledString(objectiveName);
		archive.WriteRaw4(increase);
	}

	void ScriptNodeProgressQuest::Load(InputArchive& archive)
	{
		LoadName(*this, archive, questName);
		archive.ReadPooledString(objectiveName);
		archive.ReadRaw4(increase);
	}

	void ScriptNodeConversation::ReadParameters(const PropertyMap& properties)
	{
		conversationId = InternedParameter(properties, "ConversationId");
		// A conversation read from its script has not begun, so its first call to the handler
		// needs a true input.
		running = false;
	}

	void ScriptNodeConversation::Evaluate(ScriptEvaluationContext& context)
	{
		// The running flag is read but not changed here; setting and clearing it is left to the
		// handler. While it is set, the handler is asked in every wave without an input. Otherwise
		// a wave without a true input answers false and does not call it.
		Answer((running || AnyInputTrue(context)) && CallHandler(), context);
	}

	void ScriptNodeConversation::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, conversationId);
		// With this flag, a conversation under way at the save asks its handler again after the
		// load, without a new input.
		archive.WriteBool(running);
	}

	void ScriptNodeConversation::Load(InputArchive& archive)
	{
		LoadName(*this, archive, conversationId);
		running = archive.ReadBool();
	}

	void ScriptNodeBuddyConversation::ReadParameters(const PropertyMap& properties)
	{
		conversationId = InternedParameter(properties, "ConversationId");
	}

	void ScriptNodeBuddyConversation::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
		entity = linked.id;
	}

	void ScriptNodeBuddyConversation::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, conversationId);
		// The id stands behind the name here, while kinds built on SaveEntity have it directly
		// behind the version.
		archive.WriteVarint(entity);
	}

	void ScriptNodeBuddyConversation::Load(InputArchive& archive)
	{
		LoadName(*this, archive, conversationId);
		entity = archive.ReadVarint();
	}

	void ScriptNodeTutorialIndicator::ReadParameters(const PropertyMap& properties)
	{
		tutorialIndicator = InternedParameter(properties, "TutorialIndicator");
	}
	void ScriptNodeTutorialIndicator::Save(OutputArchive& archive) const { SaveName(*this, archive, tutorialIndicator); }
	void ScriptNodeTutorialIndicator::Load(InputArchive& archive) { LoadName(*this, archive, tutorialIndicator); }

	// The key and the record are the same as for TutorialIndicator. Only the type differs, and
	// with it the handler that gets bound.
	void ScriptNodeToolTutorialIndicator::ReadParameters(const PropertyMap& properties)
	{
		tutorialIndicator = InternedParameter(properties, "TutorialIndicator");
	}
	void ScriptNodeToolTutorialIndicator::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, tutorialIndicator);
	}
	void ScriptNodeToolTutorialIndicator::Load(InputArchive& archive) { LoadName(*this, archive, tutorialIndicator); }

	void ScriptNodeDoor::ReadParameters(const PropertyMap& properties)
	{
		destinationLevel = InternedParameter(properties, "DestinationLevel");
		// The level and the place inside it are two separate names, and neither is checked here
		// against anything that exists.
		destinationEntity = InternedParameter(properties, "DestinationEntity");
		hideLoading = properties.GetBool("HideLoading", false);
		// A negative default cannot be mistaken for a duration given by the script, which 0 could
		// be.
		fadeTime = properties.GetFloat("FadeTime", -1.0f);
	}

	void ScriptNodeDoor::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, destinationLevel);
		archive.WritePooledString(destinationEntity);
		archive.WriteBool(hideLoading);
		archive.WriteRaw4(fadeTime);
	}

	void ScriptNodeDoor::Load(InputArchive& archive)
	{
		LoadName(*this, archive, destinationLevel);
		archive.ReadPooledString(destinationEntity);
		hideLoading = archive.ReadBool();
		archive.ReadRaw4(fadeTime);
	}

	// The record is the base state and the version alone, since the node has no settings to keep.
	void ScriptNodeReloadLevel::Save(OutputArchive& archive) const { BeginRecord(*this, archive); }
	void ScriptNodeReloadLevel::Load(InputArchive& archive) { BeginRecord(*this, archive); }

	void ScriptNodeSetRestartLevel::ReadParameters(const PropertyMap& properties)
	{
		restartLevel = InternedParameter(properties, "RestartLevel");
		// The fallback is taken while the parameters are read, so the node keeps the level that
		// the constants named at that moment. Without constants the name stays empty, and no
		// message is logged.
		if (restartLevel.empty() && Constants::Current)
			restartLevel = Constants::Current->restartLevel;
	}

	void ScriptNodeSetRestartLevel::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		// This record has a tag of its own between the base state and the version, so it cannot go
		// through BeginRecord. The version is handed to WriteTag and comes back through a
		// ReadVersion of its own after the tag.
		archive.WriteTag("SNRL", RecordVersion);
		archive.WritePooledString(restartLevel);
	}

	void ScriptNodeSetRestartLevel::Load(InputArchive& archive)
	{
		ReadState(archive);
		// The tag has to be taken before the version. Replacing these calls with BeginRecord would
		// make the version read start on the tag's bytes.
		archive.ExpectTag("SNRL");
		archive.ReadVersion(RecordVersion);
		archive.ReadPooledString(restartLevel);
	}

	// The camera, messages and the screen.

	void ScriptNodeCameraLimitToggle::ReadParameters(const PropertyMap& properties)
	{
		limitName = properties.GetString("LimitName");
		// The default is false here, unlike EnableEntity: a script that only names the limit means
		// it to be off.
		enable = properties.GetBool("Enable", false);
	}

	void ScriptNodeCameraLimitToggle::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WritePooledString(limitName);
		archive.WriteBool(enable);
	}

	void ScriptNodeCameraLimitToggle::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadPooledString(limitName);
		enable = archive.ReadBool();
	}

	void ScriptNodeCameraTarget::ReadParameters(const PropertyMap& properties)
	{
		// The run-time state is reset together with the settings, so a node whose script is read
		// again does not go on with an old pan.
		state = Idle;
		reported = false;
		returnPosition = fpVector2{0.0f, 0.0f};
		priority = IntParameter(properties, "Priority", 1);
		atTargetTriggerTime = properties.GetFloat("AtTargetTriggerTime", 1.0f);
		cameraLockTime = properties.GetFloat("CameraLockTime", 0.0f);
		panSpeedMultiplier = properties.GetFloat("PanSpeedMultiplier", 1.0f);
		instant = properties.GetBool("Instant", false);
		returnToStart = properties.GetBool("Return", false);
		ensureTargetShapeOnScreen = properties.GetBool("EnsureTargetShapeOnScreen", false);
		// The camera eases in and out by default, while ForegroundLiquid, which reads the same
		// key, falls back to a linear curve.
		interpolationMethod = EasingParameter(properties, MathTools::SmoothStep);
	}

	void ScriptNodeCameraTarget::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeCameraTarget::Evaluate(ScriptEvaluationContext& context)
	{
		// The flag is passed so that the targets get a single true per run, although the handler
		// may go on saying true until the run is finished.
		Answer(RunSequence(*this, state, Finished, &reported, context), context);
	}

	void ScriptNodeCameraTarget::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		// A pan cut short by a save comes back at the same stage. The reported flag further down
		// keeps it from answering true twice, and the saved return position keeps its way back.
		archive.WriteSignedVarint(state);
		archive.WriteRaw4(priority);
		archive.WriteRaw4(atTargetTriggerTime);
		archive.WriteRaw4(cameraLockTime);
		archive.WriteRaw4(panSpeedMultiplier);
		archive.WriteVarint(entity);
		archive.WriteBool(instant);
		archive.WriteBool(returnToStart);
		archive.WriteBool(reported);
		archive.WriteRaw8(returnPosition);
		archive.WriteBool(ensureTargetShapeOnScreen);
		archive.WriteSignedVarint(interpolationMethod);
	}

	void ScriptNodeCameraTarget::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		// The state and the curve were both written as signed varints and are read through
		// ReadEnum, so a change of encoding has to be made on both sides. The state is read with
		// StateCount, which must grow when a stage is added.
		archive.ReadEnum(state, StateCount);
		archive.ReadRaw4(priority);
		archive.ReadRaw4(atTargetTriggerTime);
		archive.ReadRaw4(cameraLockTime);
		archive.ReadRaw4(panSpeedMultiplier);
		entity = archive.ReadVarint();
		instant = archive.ReadBool();
		returnToStart = archive.ReadBool();
		reported = archive.ReadBool();
		archive.ReadRaw8(returnPosition);
		ensureTargetShapeOnScreen = archive.ReadBool();
		interpolationMethod = archive.ReadEnum<MathTools::InterpolationMethodEnum>();
	}

	void ScriptNodeCameraFocus::ReadParameters(const PropertyMap& properties)
	{
		// True until a link proves otherwise. It is set here, so the parameters have to be read
		// before the links are made, or the flag would hide a link that exists.
		unlinked = true;
		// The four numbers default to -1, which keeps a value the script left out apart from a
		// given 0.
		maxDistance = properties.GetFloat("MaxDistance", -1.0f);
		focusAmount = properties.GetFloat("FocusAmount", -1.0f);
		interpolationTime = properties.GetFloat("InterpolationTime", -1.0f);
		smallScreenZoom = properties.GetFloat("SmallScreenZoom", -1.0f);
	}

	void ScriptNodeCameraFocus::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
		unlinked = false;
		// An entity with a shape gives a fixed point, worked out now. One without a shape is kept
		// by id, so its position can be looked up anew later.
		if (!ScriptLinks::ShapeCentre(linked, focusPoint))
			entity = linked.id;
	}

	void ScriptNodeCameraFocus::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		// The point and the id are both written although a link fills only one of them; this keeps
		// the layout the same for either case.
		archive.WriteRaw8(focusPoint);
		archive.WriteVarint(entity);
		archive.WriteRaw4(maxDistance);
		archive.WriteRaw4(focusAmount);
		archive.WriteRaw4(interpolationTime);
		archive.WriteRaw4(smallScreenZoom);
		archive.WriteBool(unlinked);
	}

	void ScriptNodeCameraFocus::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadRaw8(focusPoint);
		entity = archive.ReadVarint();
		archive.ReadRaw4(maxDistance);
		archive.ReadRaw4(focusAmount);
		archive.ReadRaw4(interpolationTime);
		archive.ReadRaw4(smallScreenZoom);
		unlinked = archive.ReadBool();
	}

	void ScriptNodeUnlockCamera::Save(OutputArchive& archive) const { BeginRecord(*this, archive); }
	void ScriptNodeUnlockCamera::Load(InputArchive& archive) { BeginRecord(*this, archive); }

	void ScriptNodePopupImage::ReadParameters(const PropertyMap& properties)
	{
		// A popup that was open under an earlier reading of the script is not carried on: the node
		// waits for a true input again.
		state = ScriptPopupState::Idle;
		title = InternedParameter(properties, "Title");
		message = InternedParameter(properties, "Message");
		image = InternedParameter(properties, "Image");
	}

	void ScriptNodePopupImage::Evaluate(ScriptEvaluationContext& context)
	{
		// No reported flag is passed, so each true from the handler reaches the outputs, not only
		// the first. After the finished state one wave is spent on going back to idle, and it
		// answers false even with a true input.
		Answer(RunSequence(*this, state, ScriptPopupState::Finished, nullptr, context), context);
	}

	void ScriptNodePopupImage::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WriteSignedVarint(state);
		archive.WritePooledString(title);
		archive.WritePooledString(message);
		archive.WritePooledString(image);
	}

	void ScriptNodePopupImage::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		// The state is read with the count shared by both popup kinds, so a new popup stage has to
		// be counted there.
		archive.ReadEnum(state, ScriptPopupState::Count);
		archive.ReadPooledString(title);
		archive.ReadPooledString(message);
		archive.ReadPooledString(image);
	}

	void ScriptNodePopupMessage::ReadParameters(const PropertyMap& properties)
	{
		state = ScriptPopupState::Idle;
		title = InternedParameter(properties, "Title");
		message = InternedParameter(properties, "Message");
	}

	void ScriptNodePopupMessage::Evaluate(ScriptEvaluationContext& context)
	{
		// Runs through the same states as PopupImage; the two kinds differ in their data, this one
		// having no image.
		Answer(RunSequence(*this, state, ScriptPopupState::Finished, nullptr, context), context);
	}

	void ScriptNodePopupMessage::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WriteSignedVarint(state);
		archive.WritePooledString(title);
		archive.WritePooledString(message);
	}

	void ScriptNodePopupMessage::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadEnum(state, ScriptPopupState::Count);
		archive.ReadPooledString(title);
		archive.ReadPooledString(message);
	}

	void ScriptNodeZevivavMessage::ReadParameters(const PropertyMap& properties)
	{
		message = InternedParameter(properties, "Message");
		pending = false;
	}

	void ScriptNodeZevivavMessage::Evaluate(ScriptEvaluationContext& context)
	{
		// The input opens the message, and the pending flag keeps asking the handler in later
		// waves until it says that the message is over.
		if (pending || AnyInputTrue(context))
		{
			const bool over = CallHandler();
			// Set from the answer after the handler returns, so a handler cannot keep the flag at
			// a value of its own, in contrast to the running flag of Conversation. Answers of
			// false, false, true leave it true, true, false.
			pending = !over;
			Answer(over, context);
			return;
		}
		Answer(false, context);
	}

	void ScriptNodeZevivavMessage::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, message);
		// A message still open at the save is asked about again after the load, without a new
		// input.
		archive.WriteBool(pending);
	}

	void ScriptNodeZevivavMessage::Load(InputArchive& archive)
	{
		LoadName(*this, archive, message);
		pending = archive.ReadBool();
	}

	void ScriptNodeFadeScreen::ReadParameters(const PropertyMap& properties)
	{
		// Opaque black is put in first and replaced only when "Color" exists and can be read as a
		// colour. A value that is no colour thus gives black without a message, and reading the
		// script again does not keep the old colour.
		color = Color4{0.0f, 0.0f, 0.0f, 1.0f};
		if (const Variant* value = properties.Find("Color"))
			if (const std::optional<Color4> given = value->AsColor4())
				color = *given;
		time = properties.GetFloat("Time", 1.0f);
		startDelay = properties.GetFloat("StartDelay", 0.0f);
		fadeOut = properties.GetBool("FadeOut", false);
	}

	void ScriptNodeFadeScreen::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		// The colour is four floats written as one raw block of 16 bytes, so its members have to
		// keep their order.
		archive.WriteRaw16(color);
		archive.WriteRaw4(time);
		archive.WriteRaw4(startDelay);
		archive.WriteBool(fadeOut);
	}

	void ScriptNodeFadeScreen::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadRaw16(color);
		archive.ReadRaw4(time);
		archive.ReadRaw4(startDelay);
		fadeOut = archive.ReadBool();
	}

	void ScriptNodeFade::ReadParameters(const PropertyMap& properties)
	{
		// The key is spelled "Fadeout" here but "FadeOut" for FadeScreen, and the defaults differ
		// too: this kind fades out unless told otherwise, FadeScreen only when asked.
		fadeOut = properties.GetBool("Fadeout", true);
		instant = properties.GetBool("Instant", false);
		timeOverride = properties.GetFloat("TimeOverride", 0.0f);
	}

	void ScriptNodeFade::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeFade::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteBool(fadeOut);
		archive.WriteBool(instant);
		archive.WriteRaw4(timeOverride);
	}

	void ScriptNodeFade::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		fadeOut = archive.ReadBool();
		instant = archive.ReadBool();
		archive.ReadRaw4(timeOverride);
	}

	void ScriptNodeScreenFlash::ReadParameters(const PropertyMap& properties)
	{
		definition = InternedParameter(properties, "Def");
		// A missing definition is a warning here, where Achievement logs an error for its missing
		// name. The node stays in the graph in both cases.
		if (definition.empty())
			VEK_LOG_WARNING("No Def set for ScreenFlash script node.");
	}
	void ScriptNodeScreenFlash::Save(OutputArchive& archive) const { SaveName(*this, archive, definition); }
	void ScriptNodeScreenFlash::Load(InputArchive& archive) { LoadName(*this, archive, definition); }

	// Audio, world effects and the wisp.

	void ScriptNodeMusic::ReadParameters(const PropertyMap& properties)
	{
		music = properties.GetString("Music");
		loop = properties.GetBool("Loop", false);
		quickNextTrack = properties.GetBool("QuickNextTrack", false);
		// Negative when the script gives no crossfade, so that a given 0 can still be told apart.
		crossfade = properties.GetFloat("Crossfade", -1.0f);
	}

	void ScriptNodeMusic::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WritePooledString(music);
		archive.WriteBool(loop);
		archive.WriteBool(quickNextTrack);
		archive.WriteRaw4(crossfade);
	}

	void ScriptNodeMusic::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadPooledString(music);
		loop = archive.ReadBool();
		quickNextTrack = archive.ReadBool();
		archive.ReadRaw4(crossfade);
	}

	void ScriptNodeSound::ReadParameters(const PropertyMap& properties)
	{
		sound = properties.GetString("Sound");
		volume = properties.GetFloat("Volume", 1.0f);
		pitch = properties.GetFloat("Pitch", 0.0f);
		// Without a link the sound has no place in the world. LinkEntity clears the flag, so it
		// has to run after this method.
		noPosition = true;
	}

	void ScriptNodeSound::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
		// The place is copied once, so the sound does not follow the entity if that moves later.
		position = linked.position;
		noPosition = false;
	}

	void ScriptNodeSound::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WritePooledString(sound);
		archive.WriteRaw4(volume);
		archive.WriteRaw4(pitch);
		// Written even when the flag behind it says there is no position, which keeps the record's
		// layout fixed. The point means something only while that flag is false.
		archive.WriteRaw8(position);
		archive.WriteBool(noPosition);
	}

	void ScriptNodeSound::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		archive.ReadPooledString(sound);
		archive.ReadRaw4(volume);
		archive.ReadRaw4(pitch);
		archive.ReadRaw8(position);
		noPosition = archive.ReadBool();
	}

	void ScriptNodeEarthquake::ReadParameters(const PropertyMap& properties)
	{
		earthquakeId = InternedParameter(properties, "EarthquakeId");
	}

	void ScriptNodeEarthquake::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
		// Keeps the place and not the id, so the marker's later fate does not matter to the quake.
		position = linked.position;
	}

	void ScriptNodeEarthquake::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, earthquakeId);
		archive.WriteRaw8(position);
	}

	void ScriptNodeEarthquake::Load(InputArchive& archive)
	{
		LoadName(*this, archive, earthquakeId);
		archive.ReadRaw8(position);
	}

	void ScriptNodeEnvironment::ReadParameters(const PropertyMap& properties)
	{
		// The two environments are independent names, and either may be missing without a message.
		// The second one's key is "EnvironmentDark", with the words the other way round from the
		// field.
		environment = InternedParameter(properties, "Environment");
		darkEnvironment = InternedParameter(properties, "EnvironmentDark");
	}

	void ScriptNodeEnvironment::Save(OutputArchive& archive) const
	{
		SaveName(*this, archive, environment);
		archive.WritePooledString(darkEnvironment);
	}

	void ScriptNodeEnvironment::Load(InputArchive& archive)
	{
		LoadName(*this, archive, environment);
		archive.ReadPooledString(darkEnvironment);
	}

	void ScriptNodeForegroundLiquid::ReadParameters(const PropertyMap& properties)
	{
		// Starts idle and unreported, so the next true input begins a fresh run.
		state = Idle;
		reported = false;
		definition = properties.GetString("Def");
		interpolationMethod = EasingParameter(properties, MathTools::Linear);
		speed = properties.GetFloat("Speed", 120.0f);
	}

	void ScriptNodeForegroundLiquid::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeForegroundLiquid::Evaluate(ScriptEvaluationContext& context)
	{
		// Shares the camera pan's rules: an input starts the run, later waves need none, and the
		// outputs see one true per run.
		Answer(RunSequence(*this, state, Finished, &reported, context), context);
	}

	void ScriptNodeForegroundLiquid::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WriteSignedVarint(state);
		archive.WriteSignedVarint(interpolationMethod);
		archive.WriteRaw4(speed);
		archive.WriteBool(reported);
	}

	void ScriptNodeForegroundLiquid::Load(InputArchive& archive)
	{
		BeginRecord(*this, archive);
		// The state is checked against this kind's own StateCount, not the camera's, since each
		// kind numbers its stages separately.
		archive.ReadEnum(state, StateCount);
		interpolationMethod = archive.ReadEnum<MathTools::InterpolationMethodEnum>();
		archive.ReadRaw4(speed);
		reported = archive.ReadBool();
	}

	void ScriptNodeWispAppear::ReadParameters(const PropertyMap& properties)
	{
		// Control is kept by default when the wisp appears but not when it disappears;
		// WispDisappear reads the same key with false.
		keepControl = properties.GetBool("KeepControl", true);
	}

	void ScriptNodeWispAppear::LinkEntity(Entity& linked, const ScriptEntityLink& link)
	{
		// The contact matters here, because the node takes two entities and has to tell the wisp
		// from its target. The links may come in either order.
		LinkWisp(linked, link, entity, target, targetPoint);
	}

	void ScriptNodeWispAppear::Save(OutputArchive& archive) const
	{
		SaveWispAndTarget(*this, archive, entity, target, targetPoint);
		archive.WriteBool(keepControl);
	}

	void ScriptNodeWispAppear::Load(InputArchive& archive)
	{
		LoadWispAndTarget(*this, archive, entity, target, targetPoint);
		keepControl = archive.ReadBool();
	}

	void ScriptNodeWispDisappear::ReadParameters(const PropertyMap& properties)
	{
		keepControl = properties.GetBool("KeepControl", false);
	}

	// Only the wisp itself can be linked, so the contact is not looked at and the last link wins.
	void ScriptNodeWispDisappear::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeWispDisappear::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteBool(keepControl);
	}

	void ScriptNodeWispDisappear::Load(InputArchive& archive)
	{
		LoadEntity(*this, archive, entity);
		keepControl = archive.ReadBool();
	}

	void ScriptNodeWispFollow::ReadParameters(const PropertyMap& properties)
	{
		circleTarget = properties.GetBool("CircleTarget", true);
		lockPosition = properties.GetBool("LockPosition", false);
		// The offset is read whether or not "LockPosition" is set, so it can be left in a script
		// while the lock is off.
		lockPositionOffset = properties.GetVector2("LockPositionOffset", fpVector2{0.0f, 0.0f});
	}

	void ScriptNodeWispFollow::LinkEntity(Entity& linked, const ScriptEntityLink& link)
	{
		// Shares the contact rules of WispAppear: a target with a shape becomes a fixed point,
		// another one stays an id that can be followed while it moves.
		LinkWisp(linked, link, entity, target, targetPoint);
	}

	void ScriptNodeWispFollow::Save(OutputArchive& archive) const
	{
		SaveWispAndTarget(*this, archive, entity, target, targetPoint);
	}

	void ScriptNodeWispFollow::Load(InputArchive& archive)
	{
		LoadWispAndTarget(*this, archive, entity, target, targetPoint);
	}
}
