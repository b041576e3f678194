#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <unordered_map>

namespace vek
{
	// A spawner of entities: what it spawns (per compass direction when
	// overridden), how often and for how long, and its sounds and effects. Read
	// from its element inside an entity definition; an absent child keeps the
	// template's value.
	class SpawnerComponentDefinition : public IDefinition
	{
	public:
		// Compass direction (1 "n" to 8 "nw", 0 for anything else) to the entity
		// spawned instead of `entity` in that direction.
		using DirectionalOverrides = std::unordered_map<int32_t, mapped_const_string_ref>;

		SpawnerComponentDefinition();

		// Warns, without failing the load, about global-time settings the
		// spawner cannot follow.
		void Parse(pugi::xml_node element) override;

		// Attributes of "Spawn".
		mapped_const_string_ref entity;
		bool isProjectile = false;
		fpVector2 offset{0.0f, 0.0f};
		float angleOffset = 0.0f;
		DirectionalOverrides directionalOverrides;
		fpVector2 fixedDirection{0.0f, 0.0f};
		int32_t maximumLivingSpawns = 0;
		// Seconds between spawns, drawn between the two.
		float intervalMin = 1.0f;
		float intervalMax = 1.0f;
		float spawnDelay = 0.0f;
		float activeTime = 0.0f;
		int32_t spawnsPerActiveTime = 1;
		bool startActive = true;
		bool resetTimeOnToggle = true;
		bool deactivateAfterActiveTime = false;
		bool useGlobalTime = false;
		mapped_const_string_ref spawnSound;
		mapped_const_string_ref triggerSound;
		mapped_const_string_ref spawnEffect;
		mapped_const_string_ref triggerEffect;
		mapped_const_string_ref spawnAnimation;
	};
}
