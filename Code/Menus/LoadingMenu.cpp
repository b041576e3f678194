/*
 * Covers the view with black while something loads, and shows an animated sprite and a line of
 * text once the wait has lasted. The sprite comes from a worker job that posts back to the main
 * thread, so Show, Update and Draw cope with its absence. One timer drives the rest: Show restarts
 * it, Update moves it and turns it into an opacity, and Draw uses the colours Update left. The
 * owner reads the same timer to learn when closing has finished.
 */
#include "Menus/LoadingMenu.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/WorkQueues.h"
#include "Menus/ViewFill.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		fpRect ScreenRect()
		{
			const std::vector<Viewport>& views = GetViewports();
			return views.empty() ? fpRect{} : views[0].marginRect;
		}
	}

	LoadingMenu::LoadingMenu(SystemComponents* components) : components(components) {}

	LoadingMenu::~LoadingMenu() = default;

	void LoadingMenu::Init()
	{
		AssetHandler* assets = components != nullptr ? components->assetHandler : nullptr;
		if (assets == nullptr)
			return;
		// Locked only in the last step, on the main thread: a loading screen destroyed meanwhile
		// makes the lock fail and OnLoaded is not called. weak_from_this needs an owning
		// shared_ptr already in place, so this cannot run from the constructor.
		const std::weak_ptr<LoadingMenu> self = weak_from_this();
		WorkQueues::RunOnWorker([assets, self] {
			std::shared_ptr<SpriteManager> loaded = assets->Get<SpriteManager>(InternString(LayoutName));
			if (loaded && !loaded->IsLoaded())
				loaded.reset();
			WorkQueues::RunOnMainThread([self, loaded] {
				if (const std::shared_ptr<LoadingMenu> menu = self.lock())
					menu->OnLoaded(loaded);
			});
		});
	}

	void LoadingMenu::OnLoaded(const std::shared_ptr<SpriteManager>& loaded)
	{
		if (!loaded)
			return;
		loaded->RaisePersistence(2);
		group = loaded;
		sprite = group->CreateSprite(SpriteName);
		if (!sprite)
			return;
		const fpRect screen = ScreenRect();
		const fpVector2 centre{screen.x + screen.width / 2.0f, screen.y + screen.height / 2.0f};
		if (sprite->position.x != centre.x || sprite->position.y != centre.y)
		{
			sprite->position = centre;
			sprite->dirty = true;
		}
		// Invisible until the next Update sets the alpha from the timer; otherwise a sprite
		// arriving during the delay could flash.
		sprite->color.a = 0.0f;
		sprite->Restart();
	}

	void LoadingMenu::Show(const std::string& newText, bool delayed)
	{
		fadingOut = false;
		timer = 0.0f;
		delay = delayed ? LongDelay : Delay;
		if (sprite)
			sprite->Restart();
		caption = newText;
		if (newText.empty())
		{
			// Drops the previous line, which Draw would otherwise keep showing.
			text.reset();
			return;
		}
		const Font* font = nullptr;
		if (components != nullptr && components->fonts != nullptr)
			font = components->fonts->GetFont(FontName);
		if (font == nullptr)
			return;
		TextureHandler* textures = nullptr;
		if (components->assetHandler != nullptr)
			textures = dynamic_cast<TextureHandler*>(components->assetHandler->GetTextureCache());
		const fpRect screen = ScreenRect();
		// On a view 1080 high starting at 0 the line's area begins at 540 + 150 = 690.
		const fpRect area{screen.x, screen.y + screen.height / 2.0f + 150.0f, screen.width, 200.0f};
		FontLayout::Layout(textures, *font, text, newText, area, 1, 0, nullptr, nullptr);
	}

	void LoadingMenu::Update(float step)
	{
		timer += fadingOut ? -step : step;
		if (timer < delay)
		{
			if (sprite && sprite->color.a != 0.0f)
			{
				sprite->color.a = 0.0f;
				sprite->dirty = true;
			}
			color = Color32{0, 0, 0, 0};
			return;
		}
		const float opacity = GetOpacity();
		if (sprite)
		{
			if (sprite->color.a != opacity)
			{
				sprite->color.a = opacity;
				sprite->dirty = true;
			}
			sprite->Update(step, false, true);
		}
		const auto byte = static_cast<std::uint8_t>(std::floor(opacity * 255.0f));
		color = Color32{byte, byte, byte, byte};
	}

	void LoadingMenu::Draw(DrawContext& context)
	{
		FillView(context, Color32{0, 0, 0, 255});
		if (context.viewIndex != 0 || context.quadBatch == nullptr || (!sprite && !text))
			return;
		BeginQuads(context);
		if (sprite)
			sprite->Draw(*context.quadBatch);
		if (text)
			FontLayout::Draw(*text, *context.quadBatch, color, fpMatrix4::Identity());
		EndQuads(context);
	}

	float LoadingMenu::GetOpacity() const
	{
		if (timer < delay)
			return 0.0f;
		// With a delay of 0.3, a timer of 0.375 gives 0.075 / 0.15 = 0.5, which Update turns into
		// the byte 127.
		return std::clamp((timer - delay) / FadeInTime, 0.0f, 1.0f);
	}
}
