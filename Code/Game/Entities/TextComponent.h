#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Game/Definitions/TextComponentDefinition.h"

#include <cstdint>
#include <string>

namespace vek
{
	// A piece of floating text at its entity: the text spawn stores the text,
	// the text simulation lays it out in the definition's font, places it,
	// raises and fades it over its lifetime and removes the entity when an
	// animated text without a loop runs out.
	//
	// Snapshot data, the same at every save kind: text as a pooled string,
	// then timeLeft as a raw 4-byte float. A bad string or short data throws
	// InputArchive::CorruptData. The layout, the transform and the colour are
	// not saved; the simulation makes them again when the restored entity's
	// components are added.
	class TextComponent : public EntityComponent<TextComponent, TextComponentDefinition>
	{
	public:
		// The text shown.
		std::string text;
		// text laid out in the definition's "Font"; null until the text
		// simulation lays it out.
		FontLayoutPtr textLayout;
		// Where the layout is drawn: the identity with a translation.
		fpMatrix4 transform = fpMatrix4::Identity();
		// Seconds of life left, from the definition's "LifeTime".
		float timeLeft = 0.0f;
		// The colour the text is drawn in, fade applied, premultiplied.
		Color32 currentColor;

		// Takes timeLeft and currentColor from the definition.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		// The layout's rectangle moved by the transform's translation; without
		// a layout the entity's bounds at its position. Never fails: a
		// component without an owner (the scratch record of a load) answers
		// the zero rectangle.
		fpRect GetRect() const;
		// The box of every entry of the layout, as its alignment set it, moved
		// by the transform's translation; otherwise as GetRect.
		fpRect GetGlyphBounds() const;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);

	private:
		fpRect Placed(const fpRect& rect) const;
		fpRect EntityRect() const;
	};
}
