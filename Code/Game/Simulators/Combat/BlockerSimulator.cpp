/*
 * Places an entity in the way for each blocker that should be closed, then watches for its
 * disappearance. A blocker goes from Unplaced to Blocked in OnBlockerAdded, with blockerEntityId
 * naming the placed entity, and to Unblocked with the id back at 0 in CheckUnblocked, which Update
 * polls. The editor name ties the two ends together: a lifted teleporter stores it in the
 * persistent list, and a later blocker of that name is checked against the list. A quest that
 * still targets a blocker can return it to Unplaced.
 */
#include "Game/Simulators/Combat/BlockerSimulator.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		using Mode = BlockerComponentDefinition::UnblockModeEnum;
		using ObjectiveType = QuestSimulator::ObjectiveType;

		// The editor name of the placed blocker; empty when it has none, which
		// also keeps a nameless blocker out of the unlocked list.
		std::string KeyOf(const BlockerComponent& blocker)
		{
			const EditorComponent* editor = blocker.owner ? blocker.owner->GetComponentIfPresent<EditorComponent>() : nullptr;
			return editor ? editor->name : std::string();
		}

		bool IsUnlocked(const GameWorld& world, const std::string& key)
		{
			// Without persistent data nothing counts as unlocked, so a named teleporter blocker is
			// placed.
			if (!world.persistent)
				return false;
			const std::vector<std::string>& names = world.persistent->teleporters;
			return std::find(names.begin(), names.end(), key) != names.end();
		}
	}

	BlockerSimulator::BlockerSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<BlockerComponent>().added.Connect(
			CastedEntityEvent<BlockerComponent>::Call(*this, &BlockerSimulator::OnBlockerAdded)));
	}

	void BlockerSimulator::OnBlockerAdded(BlockerComponent& blocker)
	{
		if (blocker.owner == nullptr || blocker.definition == nullptr)
			return;
		const std::string key = KeyOf(blocker);
		bool forced = false;
		// Only a blocker with no entity of its own is put back, and only by name, so a nameless
		// one can never be forced.
		if (blocker.state != BlockerStateEnum::Blocked && blocker.blockerEntityId == 0 && !key.empty() &&
			collection.GetQuestSimulator().IsObjectiveTarget(ObjectiveType::UnblockEntity, InternString(key.c_str())))
		{
			// A quest still needs this way lifted: put the block back.
			blocker.state = BlockerStateEnum::Unplaced;
			forced = true;
		}
		// Stops a second entity from being placed when the blocker already has one or was lifted
		// and no quest wants it back.
		if (blocker.state != BlockerStateEnum::Unplaced || blocker.blockerEntityId != 0)
			return;
		if (!ShouldBlock(blocker, key, forced))
			return;

		const LevelDefinition* level = world.levelState.currentLevel;
		// Without a current level the lookup is made with an empty theme.
		const mapped_const_string_ref type =
			blocker.definition->GetEntity(level ? level->theme : mapped_const_string_ref());
		const fpVector2 at{blocker.owner->position.x + blocker.definition->entityOffset.x,
			blocker.owner->position.y + blocker.definition->entityOffset.y};
		BirthSimulator& birth = collection.GetBirthSimulator();
		Entity* placed = type.empty() ? nullptr : birth.CreateEntity(type, at, {1.0f, 0.0f});
		if (placed == nullptr)
		{
			// The blocker stays Unplaced with id 0, and CheckUnblocked ignores that state, so a
			// failed placement is not mistaken for a lifted block.
			VEK_LOG_ERROR("Could not create blocker entity '" << type.c_str() << "'");
			return;
		}
		birth.FinishSpawn(*placed);
		blocker.blockerEntityId = placed->id;
		blocker.state = BlockerStateEnum::Blocked;
	}

	bool BlockerSimulator::ShouldBlock(const BlockerComponent& blocker, const std::string& key, bool forced) const
	{
		if (blocker.definition->unblockMode != Mode::Teleporter)
			return true;
		const LevelDefinition* level = world.levelState.currentLevel;
		// Tested before the quest's wish, so a level that opens its teleporters wins even over a
		// forced block.
		if (level && level->autoUnlockTeleporters)
			return false;
		if (forced)
			return true;
		// Reached only by teleporters. One without a name could not be remembered as lifted, so it
		// is not blocked at all.
		return !key.empty() && !IsUnlocked(world, key);
	}

	void BlockerSimulator::Update()
	{
		const ComponentListHandle blockers = world.levelState.entitySystem.GetAll<BlockerComponent>();
		for (const auto& entry : *blockers)
			CheckUnblocked(entry.Get<BlockerComponent>());
	}

	void BlockerSimulator::CheckUnblocked(BlockerComponent& blocker)
	{
		if (blocker.state != BlockerStateEnum::Blocked || blocker.blockerEntityId == 0 || blocker.definition == nullptr)
			return;
		// Only the absence of the entity counts, whatever removed it.
		if (world.levelState.entitySystem.GetComponent<Entity>(blocker.blockerEntityId) != nullptr)
			return;
		// State and id change before the banner and the quest call, so another check of this
		// blocker returns at the first test and the rewards come once.
		blocker.state = BlockerStateEnum::Unblocked;
		blocker.blockerEntityId = 0;
		const BlockerComponentDefinition& d = *blocker.definition;
		const std::string key = KeyOf(blocker);
		if (d.unblockMode == Mode::Teleporter && !key.empty() && world.persistent)
			world.persistent->UnlockTeleporter(key);
		if (!d.unblockBannerDefinition.empty() && world.hud.bannerHandler)
		{
			mapped_const_string_ref text = d.unblockBannerText;
			// The text set in the definition wins; otherwise a blocker named "north" gets the text
			// key "tube_north".
			if (text.empty() && d.unblockBannerIsTeleporter && !key.empty())
				text = InternString(("tube_" + key).c_str());
			world.hud.bannerHandler->ShowBanner(d.unblockBannerDefinition, d.unblockBannerHeader, std::string(), text,
				std::string(), mapped_const_string_ref());
		}
		if (!key.empty())
			collection.GetQuestSimulator().ProgressObjectives(ObjectiveType::UnblockEntity, InternString(key.c_str()), 1);
	}
}
