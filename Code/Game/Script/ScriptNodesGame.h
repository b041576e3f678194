#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Script/ScriptNode.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Script/ScriptNode_WithCallback.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// The game's node kinds whose handlers watch the world (triggers) and act
	// on single entities. Each kind holds what its handler reads: the linked
	// entity, the linked shape's rectangle or point, its parameters, and the
	// few fields that carry its progress from one wave to the next. The
	// handlers (ScriptSimulator) read and update these fields; parameters
	// start at their defaults. Trigger kinds join the graph's roots when their
	// parameters are read; the others run when an upstream node writes their
	// inputs. Every kind's saved record is the base chunk, a varint version 0,
	// then its own fields; fields a kind does not save keep what
	// ReadParameters gave them.

	// Registers the game's node kinds under their type names, in the order of
	// the kinds' vocabulary. Called once by the game's start-up before any
	// level is built (an explicit call: the linker would drop self-registering
	// statics of a static library); a second call changes nothing.
	void RegisterGameScriptNodes();

	// Link geometry shared by the kinds, computed once when linked.
	namespace ScriptLinks
	{
		// Only the contact spelt exactly "entity" names the node's own entity;
		// any other contact is a target.
		bool IsEntityContact(const ScriptEntityLink& link);
		bool HasShape(const Entity& entity);
		// The shape's size centred on the entity's position; the rectangle
		// given back unchanged when the entity has no shape.
		fpRect ShapeRectangle(const Entity& entity, const fpRect& unchanged);
		// The cell (column, row) of a world position.
		iVector2 TileCell(const fpVector2& position);
	}

	// Triggers: called in every wave.

	class ScriptNodeWhileActive : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
	};

	class ScriptNodeOnActivated : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
	};

	class ScriptNodeOnDeactivated : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
	};

	class ScriptNodeOnNamedActivated : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		// The name was looked up; it is never looked up again.
		bool found = false;
		mapped_const_string_ref entityName;
		EntityId entity = 0;
	};

	class ScriptNodeOnDestroyed : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		bool fired = false;
	};

	class ScriptNodeOnHurt : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		// The hit counter the node saw last.
		int32_t hitsSeen = 0;
	};

	class ScriptNodeOnTileDestroyed : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		// The cell under the linked entity, fixed when linked.
		int32_t tileColumn = 0;
		int32_t tileRow = 0;
		bool fired = false;
	};

	class ScriptNodeOnEnter : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		// The linked shape's rectangle, world units; all zero overlaps nothing.
		fpRect shapeArea{};
		bool triggerOnlyOnce = false;
		// The player was inside in the last wave.
		bool inside = false;
	};

	class ScriptNodeOnLeave : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		fpRect shapeArea{};
		bool inside = false;
	};

	class ScriptNodeOnEnterLevel : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		bool ifEnteredNormally = true;
		bool ifFastTraveled = true;
		bool ifLoadedGame = true;
		bool ifLoadedCheckpoint = true;
		bool ifRevived = true;
	};

	class ScriptNodeSignalIn : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref signal;
	};

	// Actions: called in a wave with a true input.

	class ScriptNodeSignalOut : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref signal;
	};

	class ScriptNodeAnimation : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		mapped_const_string_ref input;
		bool value = true;
	};

	class ScriptNodeSetVelocity : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		fpVector2 velocity{};
	};

	class ScriptNodeSetPosition : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		bool useVisualOffset = false;
		// A shape was linked: target is where the entity goes.
		bool hasTarget = false;
		fpVector2 target{};
		// (0, 0) leaves the facing alone.
		fpVector2 direction{};
	};

	// Walks an entity horizontally over several waves: from its first true
	// input it calls the handler in every wave until the handler reports the
	// walk over or the time budget runs out. The budget is not refilled, so
	// once it is spent every later walk ends after one step.
	class ScriptNodeMoveTo : public ScriptNode_WithCallback
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		void Evaluate(ScriptEvaluationContext& context) override;

		EntityId entity = 0;
		fpVector2 start{};
		fpVector2 target{};
		fpVector2 direction{};
		float walkMultiplier = 1.0f;
		// Seconds of walking left, over every walk of the node.
		float timeBudget = 10.0f;
		// A walk is under way; the handler takes a clear flag as a new walk.
		bool moving = false;
		// The script simulator's input freeze as the walk of the player found it.
		bool savedPlayerFlag = false;
	};

	class ScriptNodeInteract : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
	};

	class ScriptNodeToggleEntity : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
	};

	class ScriptNodeEnableEntity : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		bool enable = true;
		EntityId entity = 0;
	};

	class ScriptNodeDestroyEntity : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		bool removeSilently = false;
	};

	class ScriptNodeForceUpdate : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		bool forceUpdate = true;
	};

	class ScriptNodeDamageTile : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		// The linked shape's rectangle, world units.
		fpRect shapeArea{};
		// The eligible cells (column, row) of the last activation.
		std::vector<iVector2> tiles;
		int32_t tileHardness = 0;
		int32_t totalHits = 0;
		// Share of the eligible cells hit per activation, 0 to 1.
		float damageCoverage = 0.0f;
		// Fixed by an activation that found no cells kept from the last one.
		int32_t hitsPerActivation = 0;
		bool silent = false;
	};

	class ScriptNodeSpawn : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref definitionName;
		fpVector2 direction{1.0f, 0.0f};
		fpVector2 position{};
	};

	class ScriptNodeEnableBehavior : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		bool enable = true;
	};

	class ScriptNodeSetArmor : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		// Empty: the definition's armour.
		mapped_const_string_ref armor;
	};

	class ScriptNodeSetGravity : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		float gravity = 0.0f;
	};

	class ScriptNodeSetHeldWeapon : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		mapped_const_string_ref weapon;
	};

	class ScriptNodeSetCutsceneFreeze : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		bool frozen = false;
	};

	class ScriptNodeFade : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		EntityId entity = 0;
		bool fadeOut = true;
		bool instant = false;
		float timeOverride = 0.0f;
	};
}
