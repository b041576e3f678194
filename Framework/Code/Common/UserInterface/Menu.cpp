/*
 * Gives a screen its root widget, keeping its rectangle in step with the view, the safe-area
 * setting and an optional down-scaling. Relayout decides whether customView exists; Layout then
 * turns that view, or the plain one, into the screen rectangle on updates and on draws of the
 * menu's own view. Drawing changes the projection only while customView is set. Input passes
 * through a MenuInputScope to the selected child, then the selection, then the children. The end
 * of the outro animation leads to OnClosed.
 */
#include "Common/UserInterface/Menu.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/System/SystemEvents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuInputScope.h"
#include "Common/UserInterface/MenuTools.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr const char* SafeAreaSetting = "Screen.SafeAreaScale";
		constexpr const char* CustomScaleSetting = "Screen.CustomScale";

		const Viewport& ViewportAt(std::int32_t index)
		{
			// Static because the function returns a reference, which has to outlive the call when
			// the index is out of range.
			static const Viewport none;
			const std::vector<Viewport>& viewports = GetViewports();
			return index >= 0 && static_cast<std::size_t>(index) < viewports.size()
				? viewports[static_cast<std::size_t>(index)]
				: none;
		}

		fpRect CanvasRect(std::int32_t index)
		{
			const Viewport& view = ViewportAt(index);
			return fpRect{0.0f, 0.0f, view.virtualSize.x, view.virtualSize.y};
		}
	}

	// Runs before the base class is constructed, because the view index found here picks the
	// canvas rectangle that MenuItem starts with.
	Menu::Source Menu::LoadSource(MenuComponents& components, const std::string& spriteSetName,
		const std::string& spriteName)
	{
		Source source;
		if (components.assetHandler == nullptr)
			return source;
		const std::shared_ptr<SpriteManager> manager =
			components.assetHandler->Get<SpriteManager>(InternStdString(spriteSetName));
		if (!manager)
			return source;
		if (manager->HasLabel(spriteName, InternString("bottom_screen")))
			source.screenIndex = secondScreenIndex;
		source.comboScreen = manager->HasLabel(spriteName, InternString("combo_screen"));
		const boost::intrusive_ptr<Sprite> root = manager->CreateSprite(spriteName);
		if (root)
			source.sprite = SpriteRef(root);
		return source;
	}

	Menu::Menu(MenuComponents& components, const std::string& spriteSetName, const std::string& spriteName)
		: Menu(components, LoadSource(components, spriteSetName, spriteName))
	{
	}

	Menu::Menu(MenuComponents& components, Source source)
		: MenuItem(CanvasRect(source.screenIndex), components, MenuProperties(), source.sprite),
		  screenIndex(source.screenIndex), comboScreen(source.comboScreen)
	{
		Init();
	}

	Menu::Menu(MenuComponents& components, std::int32_t index)
		: MenuItem(CanvasRect(index), components), screenIndex(index)
	{
		Init();
	}

	Menu::~Menu() = default;

	void Menu::Init()
	{
		SettingsHandler* settings = SettingsHandler::Instance();
		if (settings != nullptr)
		{
			connections.push_back(settings->GetChangeEvent(SafeAreaSetting).Connect([this](const Variant& value) {
				// A value without a float reading removes the margin.
				safeAreaScale = value.ToFloat().value_or(0.0f);
				Relayout();
			}));
			safeAreaScale = settings->GetFloat(SafeAreaSetting);
		}
		closed = false;

		// With a sprite, the base constructor may have set these rectangles from the sprite's
		// outline; a menu starts from its whole canvas instead.
		designRect = localRect = CanvasRect(screenIndex);
		UpdateLayout();

		// Made after the base constructor has built the children it selects among. Update and
		// HandleInput use the pointer without a null test, so it has to exist from here on.
		selection = std::make_unique<MenuSelection>(*this, MenuSelection::MenuFlags);
		selection->SelectFirst();

		if (HasLabel("intro"))
			PlayAnimation("intro", false);
	}

	const Viewport& Menu::GetOwnViewport() const
	{
		return ViewportAt(screenIndex);
	}

	// Both Track methods need this event, and each checks the other's flag first, so the menu
	// connects to it once however they are combined.
	void Menu::ConnectScreenSize()
	{
		if (SystemEvents* events = SystemEvents::Instance())
			connections.push_back(events->screenSizeChanged.Connect([this] { Relayout(); }));
	}

	void Menu::TrackScreenSize()
	{
		if (MenuTools::GetFrameworkConstants().disableScreenScaling || tracksScreenSize)
			return;
		tracksScreenSize = true;
		// Tracking the custom scale already listens to the window size.
		if (!tracksCustomScale)
			ConnectScreenSize();
		Relayout();
	}

	void Menu::TrackCustomScale()
	{
		SettingsHandler* settings = SettingsHandler::Instance();
		if (MenuTools::GetFrameworkConstants().disableScreenScaling || tracksCustomScale || settings == nullptr ||
			!settings->Exists(CustomScaleSetting))
			return;
		tracksCustomScale = true;
		connections.push_back(settings->GetChangeEvent(CustomScaleSetting).Connect([this](const Variant&) {
			Relayout();
		}));
		if (!tracksScreenSize)
			ConnectScreenSize();
		Relayout();
	}

	void Menu::Relayout()
	{
		const Viewport& view = GetOwnViewport();
		float s = 1.0f;
		if (tracksCustomScale)
		{
			SettingsHandler* settings = SettingsHandler::Instance();
			s = settings != nullptr ? settings->GetFloat(CustomScaleSetting) : 1.0f;
			// The custom scale only shrinks.
			if (s >= 1.0f)
				s = 1.0f;
		}
		// For a 1920 by 1080 canvas in a 1200 by 900 window, canvas is 1.78 and pixels 1.33, so s
		// becomes 0.75. A custom scale of 0.9 would still end at 0.75: the smaller scale wins,
		// they are not multiplied.
		if (tracksScreenSize && view.virtualSize.y > 0.0f && view.pixelHeight > 0)
		{
			// A window narrower than the canvas shrinks the menu to its width.
			const float canvas = view.virtualSize.x / view.virtualSize.y;
			const float pixels = static_cast<float>(view.pixelWidth) / static_cast<float>(view.pixelHeight);
			if (canvas > pixels)
				s = std::min(s, pixels / canvas);
		}
		// A scale of 0 or below (or none at all) has no view to give.
		if (std::fabs(s - 1.0f) < 0.01f || !(s > 0.0f) || !(view.marginScale > 0.0f))
		{
			// A scale within 0.01 of 1 counts as unscaled, so 0.995 draws through the plain view.
			// The negated comparisons also bring a NaN scale here.
			customView.reset();
			return;
		}

		Viewport scaled = view;
		scaled.marginScale = view.marginScale * s;
		const float pixelWidth = static_cast<float>(view.pixelWidth);
		const float pixelHeight = static_cast<float>(view.pixelHeight);
		// Centres the shrunken canvas in the window. With a 1000 by 500 canvas, a 1000 by 1000
		// window, marginScale 1 and s 0.5, the offset is (250, 375) and marginRect is (-500, -750,
		// 2000, 2000): the whole window in virtual units.
		scaled.marginOffset = fpVector2{(pixelWidth - scaled.marginScale * view.virtualSize.x) / 2.0f,
			(pixelHeight - scaled.marginScale * view.virtualSize.y) / 2.0f};
		scaled.marginRect = fpRect{-scaled.marginOffset.x / scaled.marginScale,
			-scaled.marginOffset.y / scaled.marginScale, pixelWidth / scaled.marginScale,
			pixelHeight / scaled.marginScale};
		customView = scaled;
	}

	void Menu::Layout()
	{
		const Viewport& view = customView ? *customView : GetOwnViewport();
		const fpRect& r = view.marginRect;
		fpRect base = r;
		if (view.letterbox)
		{
			// Letterboxing keeps the height and centres a strip of the canvas's aspect: a 1600 by
			// 1200 canvas in a 1920 by 1080 rectangle gives a width of 1440 starting 240 in. A
			// canvas without height gives a width of 0.
			const float aspect = view.virtualSize.y > 0.0f ? view.virtualSize.x / view.virtualSize.y : 0.0f;
			const float width = r.height * aspect;
			base = fpRect{r.x + r.width / 2.0f - width / 2.0f, r.y, width, r.height};
		}
		// The margin is a share of the whole view, not of the letterboxed part.
		const float mx = r.width * safeAreaScale / 2.0f;
		const float my = r.height * safeAreaScale / 2.0f;
		// A safeAreaScale of 0.1 on a 1920 by 1080 view gives mx 96 and my 54, so the rectangle
		// loses 192 in width and 108 in height.
		SetScreenRect(fpRect{base.x + mx, base.y + my, base.width - 2.0f * mx, base.height - 2.0f * my});
	}

	void Menu::Update(UpdateContext& context)
	{
		// Comes first so that the sprite syncing in MenuItem::Update works from this frame's
		// rectangle.
		Layout();
		selection->Refresh();
		MenuItem::Update(context);
	}

	void Menu::Draw(DrawContext& context)
	{
		// Layout reads the menu's own view, not the context's, so a combo-screen menu drawn on
		// another view reuses the rectangle it already has.
		if (context.viewIndex == screenIndex)
			Layout();
		else if (!comboScreen)
			return;

		if (!customView)
		{
			DrawItems(context);
			return;
		}

		// The scaled view needs its own projection: flush what the batch holds
		// under the caller's, draw under the menu's, and leave the batch open
		// again under the view's own, as the caller had it.
		GenericBatch* batch = context.quadBatch;
		if (batch != nullptr)
			batch->End();
		context.viewport = *customView;
		if (setProjection)
			setProjection(context, customView->marginRect);
		if (batch != nullptr)
			batch->Begin();
		DrawItems(context);
		if (batch != nullptr)
			batch->End();
		context.viewport.reset();
		// Uses the context's view index, not the menu's, because a combo-screen menu may be
		// drawing on another view and has to hand back that view's projection.
		if (setProjection)
			setProjection(context, ViewportAt(context.viewIndex).marginRect);
		if (batch != nullptr)
			batch->Begin();
	}

	void Menu::DrawItems(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		if (sprite)
		{
			SyncSpriteToLayout();
			if (context.quadBatch != nullptr)
				sprite->DrawSingle(*context.quadBatch);
		}
		ChildWalk walk(*this, ChildWalk::FirstToLast);
		std::shared_ptr<MenuItem> child;
		while (walk.Next(child))
		{
			if (child->hidden || (comboScreen && child->screen != context.viewIndex))
				continue;
			child->Draw(context);
		}
	}

	bool Menu::HandleInput(UserInput& input)
	{
		if (IsPlayingOutro())
			return true;
		// Lives until whichever return is taken, so the selection and the children see the adapted
		// pointer and the caller gets its own position back.
		MenuInputScope scope(*this, input);
		// The shared pointer keeps the child alive even if its handler removes it from the menu. A
		// child that declines the input can be asked again in the walk over the children.
		if (const std::shared_ptr<MenuItem> selected = selection->GetSelected())
		{
			if (selected->HandleInput(input))
				return true;
		}
		if (selection->HandleInput(input))
			return true;
		return !hidden && HandleInputChildren(input);
	}

	void Menu::OnAnimationEvent(const std::string& eventName)
	{
		MenuItem::OnAnimationEvent(eventName);
		// Looping ranges do not raise an end event, so "idle" runs until something else is played.
		// Without that label PlayAnimation returns early and the sprite rests where the intro
		// stopped.
		if (eventName == "intro")
			PlayAnimation("idle", true);
		else if (eventName == "outro")
			OnClosed();
	}

	void Menu::PlayOutro()
	{
		// Keeps a second call, during the outro or after closing, from restarting the animation or
		// reporting the close twice.
		if (closed || GetAnimationName() == "outro")
			return;
		if (HasLabel("outro"))
			PlayAnimation("outro", false);
		else
			OnClosed();
	}

	bool Menu::IsPlayingOutro() const
	{
		// The name is looked up from animStart, which a finished animation keeps, so this stays
		// true after the outro has ended until another animation or label replaces it.
		return GetAnimationName() == "outro";
	}

	void Menu::OnClosed()
	{
		// Set before the callback, so a PlayOutro called from inside it returns at once.
		closed = true;
		if (onClosed)
			onClosed();
	}
}
