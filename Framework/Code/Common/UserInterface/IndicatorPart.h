#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <memory>
#include <string>

namespace vek
{
	class Font;
	class Frame;
	class GenericBatch;
	class ITextureBatch;
	class MenuComponents;
	class SpriteManager;

	// One glyph of an indicator's row: the button's picture from the button
	// sprite set, or a key cap (a nine-piece frame with the key's name written
	// in it). Copies share the frame, the sprite and the layout.
	struct IndicatorPart
	{
		// The glyph of a key name: the set's sprite of that name when the
		// manager has one; otherwise a key cap showing the input handler's
		// display name of the key, or the line "unassigned" for an empty name.
		static IndicatorPart Make(MenuComponents& components, const std::string& keyName, SpriteManager* manager,
			const Font* keyFont);

		// The sprite, when there is one, moves to position + offset at the scale.
		void Place();
		// The sprite as it is; a key cap in "IndicatorMainColor" with the part's
		// alpha. The frame needs a quad batch that owns its quads: into any
		// other batch only the cap's text is drawn.
		void Draw(ITextureBatch& batch) const;
		// The rectangle of scale × size centred on position + offset.
		fpRect GetRect() const;

		float alpha = 1.0f;
		float scale = 1.0f;
		fpVector2 position;
		// Set by the indicator's layout; y stays 0.
		fpVector2 offset;
		fpVector2 size;
		std::shared_ptr<Frame> keyFrame;
		// The widths and heights of the top-left and bottom-right corner pieces,
		// summed: what the frame's border adds around its inner rectangle.
		fpVector2 framePadding;
		boost::intrusive_ptr<Sprite> sprite;
		FontLayoutPtr textLayout;
	};
}
