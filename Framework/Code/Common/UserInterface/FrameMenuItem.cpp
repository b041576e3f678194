/*
 * Draws a textured frame around the item's rectangle, behind its sprite and children. The
 * constructor picks the frame type and loads its textures by name; Update then copies the current
 * fade and rectangle into the frame, and Draw uses what Update last stored.
 */
#include "Common/UserInterface/FrameMenuItem.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Frame.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/UserInterface/MenuComponents.h"

#include <algorithm>
#include <string>

namespace vek
{
	FrameMenuItem::FrameMenuItem(MenuComponents& menuComponents, MenuItem* newParent,
		const MenuProperties& properties, const SpriteRef& spriteRef)
		: MenuItem(menuComponents, newParent, properties, spriteRef, NeverSelectable)
	{
		// Instance names cannot hold "/", so "_" stands for it.
		std::string frameName = properties.GetString("frame");
		// For example, "ui_box" becomes "ui/box".
		std::replace(frameName.begin(), frameName.end(), '_', '/');
		const bool customCorners = properties.GetString("customcorners") == "true";

		TextureHandler* textures = menuComponents.GetTextureHandler();
		const FrameTextureLoader load = [textures](const std::string& name) {
			// Without a texture handler the frame is still created, but from empty textures.
			return textures != nullptr ? textures->LoadTexture(const_string_range(name)) : Texture();
		};
		const Color32 white = Color32::White();
		if (customCorners)
			frame = std::make_shared<FrameCustomCorners>(load, white, frameName.c_str(), screenRect);
		else
			frame = std::make_shared<Frame>(load, white, frameName.c_str(), screenRect, 0);
	}

	FrameMenuItem::~FrameMenuItem() = default;

	void FrameMenuItem::Update(UpdateContext& context)
	{
		MenuItem::Update(context);
		if (sprite || parent != nullptr)
		{
			// The lower alpha wins rather than the product: 0.8 on the sprite and 0.5 on the
			// parent give 0.5, not 0.4.
			float a = 1.0f;
			if (sprite)
				a = std::min(a, sprite->color.a);
			if (parent != nullptr)
				a = std::min(a, parent->color.a);
			// The second test restores full opacity once after a fade; an opaque frame is then
			// left alone.
			if (a < 1.0f || frame->color.a != 255)
				frame->color = Color4{1.0f, 1.0f, 1.0f, a}.ToPremultipliedColor32();
		}
		frame->rect = screenRect;
	}

	void FrameMenuItem::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		if (context.quadBatch != nullptr)
			frame->Draw(*context.quadBatch);
		MenuItem::Draw(context);
	}
}
