#include "Game/Script/ScriptNodesGame.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Variant.h"
#include "Game/Entities/EditorShapeComponent.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr double TileSize = 120.0;
		constexpr uint32_t RecordVersion = 0;

		// The base chunk and the record's version, in front of every record.
		void BeginRecord(const ScriptNode& node, OutputArchive& archive)
		{
			node.WriteState(archive);
			archive.WriteVarint(RecordVersion);
		}

		void BeginRecord(ScriptNode& node, InputArchive& archive)
		{
			node.ReadState(archive);
			archive.ReadVersion(RecordVersion);
		}

		mapped_const_string_ref InternedParameter(const PropertyMap& properties, const char* name)
		{
			return InternStdString(properties.GetString(name));
		}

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

		void LoadEntity(ScriptNode& node, InputArchive& archive, EntityId& entity)
		{
			BeginRecord(node, archive);
			entity = archive.ReadVarint();
		}
	}

	namespace ScriptLinks
	{
		bool IsEntityContact(const ScriptEntityLink& link)
		{
			return link.sourceContact == "entity";
		}

		bool HasShape(const Entity& entity)
		{
			return entity.GetComponentIfPresent<EditorShapeComponent>() != nullptr;
		}

		fpRect ShapeRectangle(const Entity& entity, const fpRect& unchanged)
		{
			const EditorShapeComponent* shape = entity.GetComponentIfPresent<EditorShapeComponent>();
			if (!shape)
				return unchanged;
			const double width = shape->size.x;
			const double height = shape->size.y;
			return fpRect{static_cast<float>(double(entity.position.x) - width * 0.5),
				static_cast<float>(double(entity.position.y) - height * 0.5), static_cast<float>(width),
				static_cast<float>(height)};
		}

		iVector2 TileCell(const fpVector2& position)
		{
			return iVector2{static_cast<int32_t>(std::floor(double(position.x) / TileSize)),
				static_cast<int32_t>(std::floor(double(position.y) / TileSize))};
		}
	}

	void RegisterGameScriptNodes()
	{
		// The vocabulary's order; the kinds of the other families take their
		// places in it as they arrive.
		RegisterScriptNode("WhileActive", &MakeScriptNode<ScriptNodeWhileActive>);
		RegisterScriptNode("OnActivated", &MakeScriptNode<ScriptNodeOnActivated>);
		RegisterScriptNode("OnNamedActivated", &MakeScriptNode<ScriptNodeOnNamedActivated>);
		RegisterScriptNode("OnDeactivated", &MakeScriptNode<ScriptNodeOnDeactivated>);
		RegisterScriptNode("OnDestroyed", &MakeScriptNode<ScriptNodeOnDestroyed>);
		RegisterScriptNode("OnHurt", &MakeScriptNode<ScriptNodeOnHurt>);
		RegisterScriptNode("OnTileDestroyed", &MakeScriptNode<ScriptNodeOnTileDestroyed>);
		RegisterScriptNode("Animation", &MakeScriptNode<ScriptNodeAnimation>);
		RegisterScriptNode("SetVelocity", &MakeScriptNode<ScriptNodeSetVelocity>);
		RegisterScriptNode("SetPosition", &MakeScriptNode<ScriptNodeSetPosition>);
		RegisterScriptNode("MoveTo", &MakeScriptNode<ScriptNodeMoveTo>);
		RegisterScriptNode("Interact", &MakeScriptNode<ScriptNodeInteract>);
		RegisterScriptNode("ToggleEntity", &MakeScriptNode<ScriptNodeToggleEntity>);
		RegisterScriptNode("EnableEntity", &MakeScriptNode<ScriptNodeEnableEntity>);
		RegisterScriptNode("DestroyEntity", &MakeScriptNode<ScriptNodeDestroyEntity>);
		RegisterScriptNode("ForceUpdate", &MakeScriptNode<ScriptNodeForceUpdate>);
		RegisterScriptNode("DamageTile", &MakeScriptNode<ScriptNodeDamageTile>);
		RegisterScriptNode("OnEnter", &MakeScriptNode<ScriptNodeOnEnter>);
		RegisterScriptNode("OnLeave", &MakeScriptNode<ScriptNodeOnLeave>);
		RegisterScriptNode("SignalIn", &MakeScriptNode<ScriptNodeSignalIn>);
		RegisterScriptNode("SignalOut", &MakeScriptNode<ScriptNodeSignalOut>);
		RegisterScriptNode("Spawn", &MakeScriptNode<ScriptNodeSpawn>);
		RegisterScriptNode("EnableBehavior", &MakeScriptNode<ScriptNodeEnableBehavior>);
		RegisterScriptNode("SetArmor", &MakeScriptNode<ScriptNodeSetArmor>);
		RegisterScriptNode("SetGravity", &MakeScriptNode<ScriptNodeSetGravity>);
		RegisterScriptNode("OnEnterLevel", &MakeScriptNode<ScriptNodeOnEnterLevel>);
		RegisterScriptNode("SetHeldWeapon", &MakeScriptNode<ScriptNodeSetHeldWeapon>);
		RegisterScriptNode("SetCutsceneFreeze", &MakeScriptNode<ScriptNodeSetCutsceneFreeze>);
	}

	// Interactable edges: the entity they watch.

	void ScriptNodeWhileActive::ReadParameters(const PropertyMap& /*properties*/) { JoinRoots(); }
	void ScriptNodeWhileActive::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeWhileActive::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeWhileActive::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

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
		found = false;
		entityName = InternedParameter(properties, "EntityName");
	}

	void ScriptNodeOnNamedActivated::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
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
		fired = false;
	}
	void ScriptNodeOnDestroyed::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeOnDestroyed::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeOnDestroyed::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeOnHurt::ReadParameters(const PropertyMap& /*properties*/)
	{
		JoinRoots();
		hitsSeen = 0;
	}

	void ScriptNodeOnHurt::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeOnHurt::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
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
		const iVector2 cell = ScriptLinks::TileCell(linked.position);
		tileColumn = cell.x;
		tileRow = cell.y;
	}

	void ScriptNodeOnTileDestroyed::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
		archive.WriteRaw4(tileColumn);
		archive.WriteRaw4(tileRow);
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
		shapeArea = ScriptLinks::ShapeRectangle(linked, shapeArea);
	}

	void ScriptNodeOnEnter::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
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
		signal = InternedParameter(properties, "Signal");
	}

	void ScriptNodeSignalOut::Save(OutputArchive& archive) const
	{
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
		hasTarget = false;
		useVisualOffset = properties.GetBool("UseVisualOffset", false);
		direction = properties.GetVector2("Direction", fpVector2{0.0f, 0.0f});
	}

	void ScriptNodeSetPosition::LinkEntity(Entity& linked, const ScriptEntityLink& link)
	{
		if (ScriptLinks::IsEntityContact(link))
			entity = linked.id;
		else if (ScriptLinks::HasShape(linked))
		{
			hasTarget = true;
			target = linked.position;
		}
	}

	void ScriptNodeSetPosition::Save(OutputArchive& archive) const
	{
		SaveEntity(*this, archive, entity);
		archive.WriteBool(useVisualOffset);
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
		timeBudget = 10.0f;
		direction = properties.GetVector2("Direction", fpVector2{0.0f, 0.0f});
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
		if (AnyInputTrue(context) || moving)
		{
			// The budget is spent before the step, so the handler sees a walk
			// that ends on it and winds the walk up as on arrival.
			timeBudget -= context.time.timeStep;
			if (CallHandler() || timeBudget <= 0.0f)
			{
				moving = false;
				Answer(true, context);
				return;
			}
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

	void ScriptNodeInteract::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeInteract::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeInteract::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeToggleEntity::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }
	void ScriptNodeToggleEntity::Save(OutputArchive& archive) const { SaveEntity(*this, archive, entity); }
	void ScriptNodeToggleEntity::Load(InputArchive& archive) { LoadEntity(*this, archive, entity); }

	void ScriptNodeEnableEntity::ReadParameters(const PropertyMap& properties)
	{
		enable = properties.GetBool("Enable", true);
	}

	void ScriptNodeEnableEntity::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/) { entity = linked.id; }

	void ScriptNodeEnableEntity::Save(OutputArchive& archive) const
	{
		BeginRecord(*this, archive);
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
		damageCoverage = std::clamp(properties.GetFloat("DamageCoverage", 0.0f), 0.0f, 1.0f);
		silent = properties.GetBool("Silent", false);
	}

	void ScriptNodeDamageTile::LinkEntity(Entity& linked, const ScriptEntityLink& /*link*/)
	{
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
		direction = properties.GetVector2("Direction", fpVector2{1.0f, 0.0f});
	}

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
}
