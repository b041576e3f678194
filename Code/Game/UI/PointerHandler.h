#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/World/Level/LevelState.h"

#include <functional>
#include <memory>
#include <optional>

namespace vek
{
	class ITextureBatch;
	class MenuHandler;
	class Persistent;

	// Keeps the game's pointers, the markers that lead the player to a target,
	// in the level state's pointer table: whoever wants one asks for it in
	// every update, and one nobody asked for in an update is gone after it.
	// Each takes its look and animation from its pointer definition. The HUD
	// owns one and updates it every frame; the HUD's pointer widget, the minimap
	// and the world map read the table and draw through DrawPointer.
	class PointerHandler
	{
	public:
		using Pointer = LevelState::Pointer;
		using Key = LevelState::NameIdKey;
		// Where the world map points for a pointer.
		struct WorldMapTarget
		{
			mapped_const_string_ref level;
			mapped_const_string_ref entity;
			bool fallbackToLevel = false;
		};
		// The texture of a name, as the HUD's sheet gives it.
		using TextureSheet = std::function<Texture(const_string_range)>;

		// Follows the upgrades through the event (the game's
		// UpgradesChangedEvent), and reads them once now. The level state and
		// the menus are the game world's, the persistent state its slot (null
		// in some tools); all outlive the handler.
		PointerHandler(LevelState& level, MenuHandler& menus, const std::shared_ptr<Persistent>& persistent,
			Event<>& upgradesChanged);
		virtual ~PointerHandler() = default;
		PointerHandler(const PointerHandler&) = delete;
		PointerHandler& operator=(const PointerHandler&) = delete;

		// Keeps the pointer of the key for this update over the world rectangle,
		// styled by the named definition. A definition of higher priority takes
		// a key over; one of equal or lower priority leaves it alone.
		void ShowPointer(const Key& key, const fpRect& area, mapped_const_string_ref definition,
			const std::optional<WorldMapTarget>& worldMap, int32_t mode);
		// The short form: key {pointer, id}, definition pointer, no world-map
		// target, mode 0. Virtual so that tests can record the simulators' asks.
		virtual void ShowPointer(mapped_const_string_ref pointer, EntityId id, const fpRect& area);
		// A minimap ping: key {empty, entity}, no world-map target, mode 0.
		void ShowPingPointer(EntityId entity, const fpRect& area, mapped_const_string_ref definition);
		// The aim point on the rectangle: the named definition's anchor share of
		// the size plus its offset; the centre without a definition.
		static fpVector2 GetPointerTarget(mapped_const_string_ref definition, const fpRect& area);

		// Animates the pointers and drops the ones nobody showed since the last
		// update. total is the running time for the bounce.
		void Update(float dt, double total);
		// Hides the pointers that need the quest-pointer upgrade while the
		// player lacks it; shows them, restarting their scale, when it comes.
		void OnUpgradesChanged();

		// Draws the named set of the pointer: the arrow on the view's border
		// turned along the direction to a target outside the view, or the
		// crosshair over a target inside it. Nothing for a hidden pointer, a set
		// still waiting to show, or a set the definition lacks.
		static void DrawPointer(Pointer& pointer, mapped_const_string_ref set, const TextureSheet& sheet,
			ITextureBatch& batch, const fpRect& view);

		// Advances the pointer's named set (its intro, pulse and bounce) by the
		// step; nothing for a set the pointer lacks. The world map runs its own
		// set this way while the open menus hold the HUD's still.
		static void AnimateSet(Pointer& pointer, mapped_const_string_ref set, float dt, double total);

		bool HasQuestPointerUpgrade() const { return questPointerUpgrade_; }

	private:
		// One set's intro, pulse and bounce.
		static void AnimateSet(const PointerDefinition& definition, Pointer::SetState& state, float dt, double total);
		static std::shared_ptr<Pointer> MakePointer(const PointerDefinition& definition);
		void PulseMapEntry();

		EventConnection upgradesChanged_;
		LevelState& level_;
		MenuHandler& menus_;
		const std::shared_ptr<Persistent>& persistent_;
		bool questPointerUpgrade_ = false;
	};
}
