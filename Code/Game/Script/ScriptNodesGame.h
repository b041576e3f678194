#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Script/ScriptNode.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Script/ScriptNode_WithCallback.h"

#include <array>
#include <cstdint>
#include <string>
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

	struct GameScriptNodeKind
	{
		const char* typeName;
		ScriptNodeFactory factory;
	};
	// Every game kind with its factory, in the order in which they register.
	const std::array<GameScriptNodeKind, 74>& GameScriptNodeKinds();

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
		// The centre of the entity's bounding rectangle into point when the
		// entity has a shape; false, leaving point alone, when it has none.
		bool ShapeCentre(const Entity& entity, fpVector2& point);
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

	// Player control and progression.

	class ScriptNodeFreezePlayerInput : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		bool prohibitLetterboxing = false;
		bool disableTalkIndicators = false;
		bool allowPlayerDamage = false;
		bool hideBanners = false;
	};

	// The kinds below that add nothing save the base chunk alone.
	class ScriptNodeUnfreezePlayerInput : public ScriptNode_CallbackOnAnyTrueInput
	{
	};

	class ScriptNodeStopAutoSteampack : public ScriptNode_CallbackOnAnyTrueInput
	{
	};

	class ScriptNodeCheckpoint : public ScriptNode_CallbackOnAnyTrueInput
	{
	};

	class ScriptNodeSpecialInteractiveEvent : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;
	};

	// Waits, from its first true input, until the handler finds the player's
	// input free, and says true then, once in its life: done is cleared only
	// by ReadParameters and by loading a record with done clear.
	class ScriptNodeAwaitInputUnfrozen : public ScriptNode_WithCallback
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		bool waiting = false;
		bool done = false;
	};

	class ScriptNodeAutoSteampack : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		float time = 0.0f;
		float acceleration = 0.0f;
		float accelerationCounter = 0.0f;
		bool overrideUpgrade = false;
	};

	class ScriptNodeGiveUpgrade : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref upgradeId;
		bool requirePayment = false;
	};

	class ScriptNodeGiveBlueprint : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref upgradeId;
	};

	class ScriptNodeGiveValuables : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		int32_t money = 0;
		// Not saved: a load keeps what the level script gives.
		int32_t cogs = 0;
		float health = 0.0f;
		float light = 0.0f;
		float water = 0.0f;
		float diesel = 0.0f;
		bool silent = false;
	};

	class ScriptNodeSetUpgrade : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref upgradeId;
		int32_t tier = 0;
		bool hideNewMarker = false;
	};

	// Holds a sale open from its first true input until the handler reports
	// it done, and says true then. It never writes false: while idle or
	// waiting its targets are left out of the wave. A sale open when the game
	// was saved is forgotten by the load (pending is not saved).
	class ScriptNodeSellOres : public ScriptNode_WithCallback
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;

		bool pending = false;
	};

	class ScriptNodePayForPriceListItem : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref priceList;
	};

	// Saves the base chunk alone; the name comes from the level script.
	class ScriptNodeCollectorReward : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;

		mapped_const_string_ref collectorName;
	};

	class ScriptNodeAchievement : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref achievement;
		int32_t counterProgress = 0;
	};

	// Quests, conversations, tutorials and level flow.

	// Quest status values: 0 locked, 1 unlocked, 2 active, 3 completed.
	class ScriptNodeQuestState : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref questName;
		bool ifLocked = false;
		bool ifUnlocked = false;
		bool ifActive = false;
		// Not saved: a load keeps what the level script gives.
		bool ifReadyToComplete = false;
		bool ifCompleted = false;
	};

	class ScriptNodeQuestObjectiveState : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref questName;
		mapped_const_string_ref objectiveName;
		bool ifCompleted = false;
		bool ifUncompleted = false;
	};

	class ScriptNodeBeginQuest : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref questName;
	};

	class ScriptNodeCompleteQuest : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref questName;
	};

	class ScriptNodeProgressQuest : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref questName;
		mapped_const_string_ref objectiveName;
		int32_t increase = 0;
	};

	// Starts its conversation on a true input and goes on asking while it
	// runs, whatever the inputs; says true in the one wave after the
	// conversation it started has ended. Running is saved, so a load waits
	// again.
	class ScriptNodeConversation : public ScriptNode_CallbackAlways
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref conversationId;
		bool running = false;
	};

	class ScriptNodeBuddyConversation : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref conversationId;
		EntityId entity = 0;
	};

	class ScriptNodeTutorialIndicator : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref tutorialIndicator;
	};

	class ScriptNodeToolTutorialIndicator : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref tutorialIndicator;
	};

	class ScriptNodeDoor : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref destinationLevel;
		mapped_const_string_ref destinationEntity;
		bool hideLoading = false;
		// Negative: the constants' door fade time.
		float fadeTime = -1.0f;
	};

	class ScriptNodeReloadLevel : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;
	};

	class ScriptNodeEndGame : public ScriptNode_CallbackOnAnyTrueInput
	{
	};

	// Its record is framed by a tag of its own ahead of the version.
	class ScriptNodeSetRestartLevel : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		// Never empty once the constants are loaded: an empty parameter takes
		// their restart level.
		mapped_const_string_ref restartLevel;
	};

	// The camera, messages and the screen.

	class ScriptNodeCameraLimitToggle : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string limitName;
		bool enable = false;
	};

	// Pans the camera to its entity, holds, and optionally comes back, over
	// several waves: 0 idle, 1 moving to the target, 2 returning, 3 finished.
	// Once started it goes on with its input false; it says true in one wave
	// per run and is idle again in the next.
	class ScriptNodeCameraTarget : public ScriptNode_WithCallback
	{
	public:
		enum State : int32_t
		{
			Idle = 0,
			MovingToTarget = 1,
			Returning = 2,
			Finished = 3,
		};
		static constexpr int32_t StateCount = 4;

		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		int32_t state = Idle;
		int32_t priority = 1;
		float atTargetTriggerTime = 1.0f;
		float cameraLockTime = 0.0f;
		float panSpeedMultiplier = 1.0f;
		EntityId entity = 0;
		bool instant = false;
		// Come back to where the camera was when the run started.
		bool returnToStart = false;
		bool reported = false;
		fpVector2 returnPosition{};
		MathTools::InterpolationMethodEnum interpolationMethod = MathTools::SmoothStep;
		bool ensureTargetShapeOnScreen = false;
	};

	class ScriptNodeCameraFocus : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		// A shape's centre, when the linked entity has a shape.
		fpVector2 focusPoint{};
		// The linked entity, when it has no shape.
		EntityId entity = 0;
		// Negative: the constants' default (small screen zoom: left as it is).
		float maxDistance = -1.0f;
		float focusAmount = -1.0f;
		float interpolationTime = -1.0f;
		float smallScreenZoom = -1.0f;
		// Nothing linked: firing clears the camera's focus.
		bool unlinked = true;
	};

	class ScriptNodeUnlockCamera : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;
	};

	// The pop-up states: 0 idle, 1 waiting to show, 2 showing, 3 finished.
	// Says true in the one wave in which its pop-up has been closed.
	struct ScriptPopupState
	{
		enum : int32_t
		{
			Idle = 0,
			Waiting = 1,
			Showing = 2,
			Finished = 3,
		};
		static constexpr int32_t Count = 4;
	};

	class ScriptNodePopupImage : public ScriptNode_WithCallback
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		int32_t state = ScriptPopupState::Idle;
		mapped_const_string_ref title;
		mapped_const_string_ref message;
		mapped_const_string_ref image;
	};

	class ScriptNodePopupMessage : public ScriptNode_WithCallback
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		int32_t state = ScriptPopupState::Idle;
		mapped_const_string_ref title;
		mapped_const_string_ref message;
	};

	// Plays a message presentation from its true input and says true once,
	// when the handler reports it over.
	class ScriptNodeZevivavMessage : public ScriptNode_WithCallback
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref message;
		bool pending = false;
	};

	class ScriptNodeFadeScreen : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		Color4 color{0.0f, 0.0f, 0.0f, 1.0f};
		float time = 1.0f;
		float startDelay = 0.0f;
		bool fadeOut = false;
	};

	class ScriptNodeFade : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		bool fadeOut = true;
		bool instant = false;
		float timeOverride = 0.0f;
	};

	class ScriptNodeScreenFlash : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref definition;
	};

	// Audio, world effects and the wisp.

	class ScriptNodeMusic : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string music;
		bool loop = false;
		bool quickNextTrack = false;
		float crossfade = -1.0f;
	};

	class ScriptNodeSound : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string sound;
		float volume = 1.0f;
		float pitch = 0.0f;
		fpVector2 position{};
		// No entity linked: the sound plays unpositioned.
		bool noPosition = true;
	};

	class ScriptNodeEarthquake : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref earthquakeId;
		fpVector2 position{};
	};

	class ScriptNodeEnvironment : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		mapped_const_string_ref environment;
		mapped_const_string_ref darkEnvironment;
	};

	// Raises, moves or removes a foreground liquid over several waves:
	// 0 idle, 1 moving, 2 finished. Once started it goes on with its input
	// false; it says true once per run and is idle again in the next wave.
	// The definition and the entity come from the level script and are not
	// saved.
	class ScriptNodeForegroundLiquid : public ScriptNode_WithCallback
	{
	public:
		enum State : int32_t
		{
			Idle = 0,
			Moving = 1,
			Finished = 2,
		};
		static constexpr int32_t StateCount = 3;

		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string definition;
		int32_t state = Idle;
		MathTools::InterpolationMethodEnum interpolationMethod = MathTools::Linear;
		float speed = 120.0f;
		EntityId entity = 0;
		bool reported = false;
	};

	// The wisp kinds take the contact "entity" as the wisp and "target" as
	// what it goes to (a shape's centre, or an entity); other contacts are
	// ignored.
	class ScriptNodeWispAppear : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		EntityId target = 0;
		fpVector2 targetPoint{};
		bool keepControl = true;
	};

	class ScriptNodeWispDisappear : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		bool keepControl = false;
	};

	// Circle target and the lock are not saved: a load keeps what the level
	// script gives.
	class ScriptNodeWispFollow : public ScriptNode_CallbackOnAnyTrueInput
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void LinkEntity(Entity& entity, const ScriptEntityLink& link) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		EntityId entity = 0;
		EntityId target = 0;
		fpVector2 targetPoint{};
		bool circleTarget = true;
		bool lockPosition = false;
		fpVector2 lockPositionOffset{};
	};
}

