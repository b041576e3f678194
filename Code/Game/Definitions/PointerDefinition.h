#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <istream>

namespace vek
{
	class EnumNameTable;

	// An on-screen pointer that leads the player to a target: the graphics of
	// its sets, its scale and bounce animation, where it aims on the target,
	// its minimap marker, its sound and its priority. Reading never fails: an
	// absent element or attribute keeps the record's value (a template's or
	// the defaults below), a restriction word that is no name logs ERROR
	// "Failed to parse enum: <word>" and reads final.
	class PointerDefinition : public DefinitionBase_AutoDecl<PointerDefinition>
	{
	public:
		// The arrow and crosshair of one set; a "Set" element makes a set
		// with these values and reads over them.
		struct PointerSet
		{
			mapped_const_string_ref arrow;
			fpVector2 arrowOrigin{0.5f, 0.5f};
			mapped_const_string_ref arrowIcon;
			float arrowIconOffset = 0.0f;
			float arrowBounceAmount = 0.0f;
			mapped_const_string_ref crosshair;
			fpVector2 crosshairOffset{0.0f, 0.0f};
			fpVector2 crosshairOrigin{0.5f, 0.5f};
			// On the pointer's bounce, for the crosshair.
			float crosshairBounceMultiplier = 1.0f;
			// Time after the pointer is made before the set shows; 0 shows it at once.
			float hideTime = 0.0f;
			bool hideDuringQuestPresentations = false;
		};

		// How far along its route the minimap marker is drawn.
		enum class MinimapDistanceRestrictionType : int32_t
		{
			Final = 0,
			Penultimate = 1,
			Full = 2,
		};

		void Parse(pugi::xml_node element) override;

		// By set name; the appearance of the set "default" plays sound.
		HashMapRH<mapped_const_string_ref, PointerSet> pointerSets;
		mapped_const_string_ref minimapParticle;
		mapped_const_string_ref minimapDisplaySound;
		float minimapHideTime = 0.0f;
		float minimapHysteresisInflation = 0.0f;
		MinimapDistanceRestrictionType minimapDistanceRestriction = MinimapDistanceRestrictionType::Full;
		// With it, a pointer shown with its caller's flag set plays no sound.
		bool onlyCurrentMap = false;
		mapped_const_string_ref sound;
		float scaleStart = 0.0f;
		float scaleDownSpeed = 0.0f;
		float scaleBounceSpeed = 0.0f;
		float scaleMin = 0.0f;
		float scaleHeight = 0.0f;
		float bounceHeight = 0.0f;
		float bounceScale = 0.0f;
		float bounceSpeed = 0.0f;
		float viewportInflation = 0.0f;
		// The aim point: the target rectangle's origin plus this share of its
		// size, plus the offset in world units.
		fpVector2 positionAnchor{0.5f, 0.5f};
		fpVector2 positionOffset{0.0f, 0.0f};
		// A pointer of a key gives way only to a definition of higher priority.
		int32_t priority = 0;
		// Hidden, and silent, while the pointer handler's upgrade flag is off.
		bool requireUpgrade = false;
	};

	// "final", "penultimate", "full".
	const EnumNameTable& GetEnumNameTable(PointerDefinition::MinimapDistanceRestrictionType);
	std::istream& operator>>(std::istream& in, PointerDefinition::MinimapDistanceRestrictionType& value);

	// "Definitions/pointers.xml", load group 3.
	template<>
	DefinitionTable<PointerDefinition>& DefinitionTable<PointerDefinition>::Instance();
}
