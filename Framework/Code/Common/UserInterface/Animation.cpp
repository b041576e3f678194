/*
 * A menu item that plays its sprite's animation: the constructor starts playback as the "mode"
 * property asks, then Update advances the sprite and Draw renders it, both doing nothing while
 * hidden or without a sprite.
 */
#include "Common/UserInterface/Animation.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Shared/Log.h"

#include <string>

namespace vek
{
	Animation::Animation(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: MenuItem(menuComponents, newParent, properties, spriteRef, NoChildrenFromSprite)
	{
		if (!sprite)
			return;
		const std::string mode = properties.GetString("mode");
		if (mode == "play_all")
		{
			// Restart takes the parts along.
			sprite->Restart();
			return;
		}
		// An empty mode loops silently; an unknown one is logged and loops too, since once stays
		// false.
		const bool once = mode == "once";
		if (!once && !mode.empty() && mode != "loop")
			VEK_LOG_WARNING("Invalid animation mode: " << mode << "\n");
		sprite->Play(0, once);
		sprite->finished = false;
	}

	Animation::~Animation() = default;

	void Animation::Update(UpdateContext& context)
	{
		if (hidden || !sprite)
			return;
		SyncSpriteToLayout();
		sprite->Update(context.timeStep, true, false);
		// Read after the sprite's update, so the item takes this frame's colour.
		color = sprite->worldColor;
	}

	void Animation::Draw(DrawContext& context)
	{
		if (hidden || !sprite)
			return;
		SyncSpriteToLayout();
		if (sprite->IsVisibleInHierarchy() && context.quadBatch != nullptr)
			sprite->Draw(*context.quadBatch);
	}
}
