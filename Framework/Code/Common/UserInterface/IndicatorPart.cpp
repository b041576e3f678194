/*
 * Makes one glyph of the row and draws it at the place its owner gives it. Make decides between
 * picture and key cap and measures the unscaled size, from which the indicator computes the
 * offset. Afterwards the two kinds differ: a picture must be told of changes through Place, while
 * a cap reads position, scale and alpha at the moment it is drawn. A cap's size includes the
 * frame's border, which Draw takes off again to find the size of the name.
 */
#include "Common/UserInterface/IndicatorPart.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Graphics/Frame.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Input/IInputHandler.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuTools.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Key caps are laid out on one line, top left, in a box wide enough
		// for any key name.
		constexpr fpRect KeyTextBox{0.0f, 0.0f, 200.0f, 200.0f};
		constexpr std::int32_t TopLeft = 8;

		fpVector2 RegionSize(const Texture& texture) { return {texture.region.width, texture.region.height}; }

		// The scale, then the move.
		fpMatrix4 ScaleAndMove(float scale, fpVector2 move)
		{
			fpMatrix4 matrix = fpMatrix4::Identity();
			MatrixTools::At(matrix, 0) = scale;
			MatrixTools::At(matrix, 5) = scale;
			MatrixTools::At(matrix, 12) = move.x;
			MatrixTools::At(matrix, 13) = move.y;
			return matrix;
		}
	}

	IndicatorPart IndicatorPart::Make(MenuComponents& components, const std::string& keyName,
		SpriteManager* manager, const Font* keyFont)
	{
		IndicatorPart part;
		TextureHandler* textures = components.GetTextureHandler();
		// Yields an empty texture without a handler, so the frame can be built in either case.
		const FrameTextureLoader load = [textures](const std::string& name) {
			return textures != nullptr ? textures->LoadTexture(const_string_range(name)) : Texture();
		};
		// Made before the choice between picture and cap: Indicator::Rebuild takes the frame as
		// the mark of a key's glyph. Draw ignores it when there is a sprite.
		part.keyFrame = std::make_shared<Frame>(load, Color32::White(), "Frames/Key/key", fpRect{}, 0);
		const fpVector2 topLeft = RegionSize(part.keyFrame->pieces[Frame::TopLeft]);
		const fpVector2 bottomRight = RegionSize(part.keyFrame->pieces[Frame::BottomRight]);
		part.framePadding = {topLeft.x + bottomRight.x, topLeft.y + bottomRight.y};

		const SpriteSet* set = manager != nullptr ? manager->GetSet().get() : nullptr;
		if (set != nullptr && set->FindDefinition(keyName) != nullptr)
		{
			part.sprite = manager->CreateSprite(keyName);
			// If the sprite cannot be created despite its definition, the code goes on to make a
			// key cap.
			if (part.sprite)
			{
				part.sprite->Restart();
				part.sprite->Play(0, false);
				if (const Sprite* image = part.sprite->FindTexturedDescendant())
					part.size = RegionSize(image->texture);
				return part;
			}
		}

		std::string text;
		if (!keyName.empty())
		{
			// Without an input handler the text stays empty and the cap has no name.
			if (components.inputHandler != nullptr)
				components.inputHandler->GetButtonDisplayName(keyName, text);
		}
		else if (const LocalizationHandler* localization = LocalizationHandler::Instance())
		{
			text = localization->GetString("unassigned");
		}
		else
		{
			text = "unassigned";
		}
		if (keyFont != nullptr)
		{
			FontLayout::LayoutUnwrapped(textures, *keyFont, part.textLayout, text, KeyTextBox, TopLeft);
			part.size = part.textLayout->bounds.Size();
		}
		// A name of 30 × 16 in a frame with 8 × 8 corners gives a padding of 16 × 16 and a size of
		// 46 × 32.
		part.size.x += part.framePadding.x;
		part.size.y += part.framePadding.y;
		return part;
	}

	void IndicatorPart::Place()
	{
		if (!sprite)
			return;
		// The sprite is shared by copies of the part, so the copy placed last decides where it is
		// drawn.
		sprite->position = {position.x + offset.x, position.y + offset.y};
		sprite->scale = {scale, scale};
		sprite->dirty = true;
	}

	fpRect IndicatorPart::GetRect() const
	{
		// The absolute value keeps the rectangle's size positive under a negative scale.
		const float width = std::abs(scale * size.x);
		const float height = std::abs(scale * size.y);
		return {position.x + offset.x - width * 0.5f, position.y + offset.y - height * 0.5f, width, height};
	}

	void IndicatorPart::Draw(ITextureBatch& batch) const
	{
		if (sprite)
		{
			sprite->Draw(batch);
			return;
		}
		if (!textLayout && !keyFrame)
			return;

		const Color4& main = MenuTools::GetFrameworkConstants().indicatorMainColor;
		// The part's alpha replaces that of the constant, before premultiplying.
		const Color32 colour = Color4{main.r, main.g, main.b, alpha}.ToPremultipliedColor32();
		const fpVector2 centre{position.x + offset.x, position.y + offset.y};
		// The frame's border pieces keep their size at any scale, the name
		// does not: below a scale of 1 the scaled cap less its borders is
		// narrower than the scaled name, so the frame grows to hold it, and
		// the name is centred on the cap by its own scaled size.
		const fpVector2 name{scale * (size.x - framePadding.x), scale * (size.y - framePadding.y)};
		// With the size 46 × 32 and padding 16, a scale of 0.5 makes the name 15 wide but leaves
		// 23 - 16 = 7 inside the borders, so the inner width becomes 15. At a scale of 2 the name
		// is 60 wide and the inner width is 92 - 16 = 76.
		const fpVector2 inner{std::max({0.0f, scale * size.x - framePadding.x, name.x}),
			std::max({0.0f, scale * size.y - framePadding.y, name.y})};
		if (keyFrame)
		{
			if (auto* quads = dynamic_cast<GenericBatch*>(&batch))
			{
				// The frame is shared between copies, so colour and rectangle are set again before
				// each drawing. The rectangle is the inner one; the border lies outside it.
				keyFrame->color = colour;
				keyFrame->rect = {centre.x - inner.x * 0.5f, centre.y - inner.y * 0.5f, inner.x, inner.y};
				keyFrame->Draw(*quads);
			}
		}
		if (textLayout)
		{
			const fpVector2 move = SnapToPixel(
				{centre.x + textLayout->rect.x - name.x * 0.5f, centre.y + textLayout->rect.y - name.y * 0.5f});
			FontLayout::Draw(*textLayout, batch, colour, ScaleAndMove(scale, move));
		}
	}
}
