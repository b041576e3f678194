/*
 * Plays a one-shot sprite animation with text over it, then asks for the next state through a
 * request sink. A derived constructor finds its fonts and starts the load; the completion places
 * the sprite, starts the animation and calls the derived LayoutTexts, whose result DrawTexts shows
 * at each draw. Until a sprite exists, Update waits and Draw only fills the view with black. A
 * press just sets a flag for Update to act on.
 */
#include "Menus/FrontEndScreens.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/SpriteSet.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Log.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/WorkQueues.h"
#include "Menus/MenuLines.h"
#include "Menus/ViewFill.h"

#include <utility>

namespace vek
{
	namespace
	{
		TextureHandler* TexturesOf(const SystemComponents* components)
		{
			if (components == nullptr || components->assetHandler == nullptr)
				return nullptr;
			return dynamic_cast<TextureHandler*>(components->assetHandler->GetTextureCache());
		}
	}

	FrontEndScreen::FrontEndScreen(SystemRequestSink sink, SystemComponents* components, const char* layoutName,
		const char* spriteName, std::int32_t nextState)
		: StateSurface(FirstViewRect()), sink_(std::move(sink)), components_(components), layoutName_(layoutName),
		  spriteName_(spriteName), nextState_(nextState)
	{
	}

	// Without queues, or without a usable set, OnLoaded runs inside this call. It may reach the
	// pure virtual LayoutTexts, so this must be called from the derived constructor, not the base
	// one.
	void FrontEndScreen::StartLoad()
	{
		AssetHandler* assets = components_ != nullptr ? components_->assetHandler : nullptr;
		// A set the bundle lacks would stop the program on the worker; the
		// notice goes on without it instead.
		if (assets == nullptr || !SpriteSet::Exists(layoutName_))
		{
			OnLoaded(nullptr);
			return;
		}
		// The completion may come after the screen is gone, so it tests this token before it
		// touches the screen. The token does not keep the screen alive; the completion therefore
		// has to run on the thread that destroys the screen.
		const std::weak_ptr<bool> alive = alive_;
		std::function<void(std::shared_ptr<const SpriteManager>)> done =
			[this, alive](std::shared_ptr<const SpriteManager> set) {
				if (alive.lock())
					OnLoaded(std::const_pointer_cast<SpriteManager>(set));
			};
		ThreadedWorkQueue* worker = WorkQueues::GetThreadedQueue();
		PumpedWorkQueue* mainThread = WorkQueues::GetMainThreadQueue();
		if (worker != nullptr && mainThread != nullptr)
		{
			assets->StartLoadAsync<SpriteManager>(*worker, InternString(layoutName_), std::move(done), *mainThread);
			return;
		}
		std::shared_ptr<SpriteManager> set = assets->Get<SpriteManager>(InternString(layoutName_));
		// A set that came back without being loaded counts as missing, so that OnLoaded takes its
		// failure path.
		if (set && !set->IsLoaded())
			set.reset();
		done(set);
	}

	FrontEndScreen::~FrontEndScreen() = default;

	const Font* FrontEndScreen::FindFont(const char* fontName) const
	{
		const Font* font = components_ != nullptr && components_->fonts != nullptr ? components_->fonts->GetFont(fontName)
																					  : nullptr;
		if (font == nullptr)
			VEK_LOG_ERROR("Font " << fontName << " is missing: " << layoutName_ << " shows without its text.");
		return font;
	}

	void FrontEndScreen::OnLoaded(const std::shared_ptr<SpriteManager>& set)
	{
		spriteGroup = set;
		sprite = set ? set->CreateSprite(spriteName_) : nullptr;
		// Catches a null set as well as a set without the named sprite.
		if (!sprite)
		{
			// Black for good helps nobody: the next screen follows at once.
			VEK_LOG_ERROR("Could not load " << layoutName_ << ", going on to state " << nextState_);
			failed = true;
			RequestNext();
			return;
		}
		const std::vector<Viewport>& views = GetViewports();
		// Without a viewport the centre is the origin. A margin rectangle at (100, 50) of 800 by
		// 600 gives the centre (500, 350).
		const fpRect view = views.empty() ? fpRect{} : views[0].marginRect;
		const fpVector2 centre{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
		if (sprite->position.x != centre.x || sprite->position.y != centre.y)
		{
			sprite->position = centre;
			sprite->dirty = true;
		}
		sprite->time = 0.0f;
		sprite->SetFrame(0);
		sprite->Play(0, true);
		sprite->finished = false;
		// A step of zero length applies the restarted animation without advancing it. It has to
		// come before LayoutTexts, which measures the sprite's shapes.
		sprite->Update(0.0f, false, true);
		LayoutTexts();
	}

	bool FrontEndScreen::ShapeRect(const char* shapeName, fpRect& rect) const
	{
		return sprite && sprite->GetShapeBounds(shapeName, rect);
	}

	void FrontEndScreen::RequestNext()
	{
		if (sink_)
			sink_({SystemRequest::SYSTEM_SET_STATE, nextState_});
	}

	bool FrontEndScreen::HandleInput(UserInput& input)
	{
		if (InputHandler::NoActionPressed(input))
			return false;
		// Not cleared again, so a press made during the load waits here until Update finds a
		// sprite.
		skip = true;
		// The press ends the screen: the rest of it, its hold, repeats and
		// release (a tap of the pointer), is not for the screen that follows.
		if (components_ != nullptr && components_->inputHandler != nullptr)
			components_->inputHandler->ConsumeHeldButtons();
		return true;
	}

	void FrontEndScreen::Update(UpdateContext& context)
	{
		// Tested before the sprite, which is null after a failure too; the other order would stop
		// the repeated requests.
		if (failed)
		{
			RequestNext();
			return;
		}
		if (!sprite)
			return;
		sprite->Update(context.timeStep, false, true);
		if (sprite->finished || skip)
			RequestNext();
	}

	void FrontEndScreen::Draw(DrawContext& context)
	{
		FillView(context, Color32{0, 0, 0, 255});
		// Other views stay plain black. Leaving here, before BeginQuads, keeps it paired with
		// EndQuads.
		if (context.viewIndex != 0 || !sprite || context.quadBatch == nullptr)
			return;
		BeginQuads(context);
		sprite->Draw(*context.quadBatch);
		DrawTexts(context);
		EndQuads(context);
	}

	GamepadInfo::GamepadInfo(SystemRequestSink sink, SystemComponents* components)
		: FrontEndScreen(std::move(sink), components, LayoutName, "gamepad_info", 2)
	{
		font = FindFont(FontName);
		StartLoad();
	}

	void GamepadInfo::LayoutTexts()
	{
		fpRect area;
		// Without the font or the shape, text stays null and DrawTexts leaves it out.
		if (font == nullptr || !ShapeRect("text_area", area))
			return;
		std::string error;
		FontLayout::Layout(TexturesOf(GetComponents()), *font, text, LineOf("menu_gamepad_info"), area, 0, 0, nullptr,
			&error);
		if (text && text->overflowed)
			VEK_LOG_WARNING("Could not fit menu_gamepad_info");
	}

	void GamepadInfo::DrawTexts(DrawContext& context)
	{
		if (!text)
			return;
		Color4 colour{1.0f, 1.0f, 1.0f, 1.0f};
		// Read at each draw rather than kept from the layout, so that a change of the shape's
		// colour reaches the text. The text was laid out at the shape's own place, hence the
		// identity matrix below.
		sprite->GetShapeColor("text_area", colour, true, true);
		FontLayout::Draw(*text, *context.quadBatch, colour.ToPremultipliedColor32(), fpMatrix4::Identity());
	}

	EpilepsyInfo::EpilepsyInfo(SystemRequestSink sink, SystemComponents* components)
		: FrontEndScreen(std::move(sink), components, LayoutName, "epilepsy_info", 3)
	{
		bodyFont = FindFont(BodyFontName);
		headerFont = FindFont(HeaderFontName);
		StartLoad();
	}

	void EpilepsyInfo::LayoutTexts()
	{
		// The layout field is a reference, so the loop writes straight into textLayout and
		// headerLayout. A text without its font or shape is passed over and the other is still
		// laid out.
		const struct
		{
			const char* shape;
			const char* key;
			const Font* font;
			FontLayoutPtr& layout;
		} texts[] = {
			{"text_area", "menu_epilepsy_info_text", bodyFont, textLayout},
			{"header_area", "menu_epilepsy_info_header", headerFont, headerLayout},
		};
		for (const auto& text : texts)
		{
			fpRect area;
			if (text.font == nullptr || !ShapeRect(text.shape, area))
				continue;
			// Six tries from 1.0 down to the smallest scale.
			// Laid out at the origin: the drawing moves it to the shape, so that
			// a smaller scale shrinks it towards the shape's corner.
			FontLayout::LayoutToFit(fpRect{0.0f, 0.0f, area.width, area.height}, text.layout, 1.0f, SmallestScale, 5, TexturesOf(GetComponents()), *text.font,
				LineOf(text.key), 0, 0, nullptr);
			// Only logged: a text too long even at the smallest scale is kept and drawn.
			if (text.layout && text.layout->overflowed)
				VEK_LOG_WARNING("Could not fit " << text.key);
		}
	}

	void EpilepsyInfo::DrawTexts(DrawContext& context)
	{
		const struct
		{
			const char* shape;
			const FontLayoutPtr& layout;
		} texts[] = {{"text_area", textLayout}, {"header_area", headerLayout}};
		for (const auto& text : texts)
		{
			// The shape is asked for again at each draw, so the text goes where the shape is now.
			fpRect area;
			if (!text.layout || !ShapeRect(text.shape, area))
				continue;
			// The fourth row holds the translation. A shape at (200, 120) moves a glyph laid out
			// at (10, 5) to (210, 125).
			fpMatrix4 at = fpMatrix4::Identity();
			at.m[3][0] = area.x;
			at.m[3][1] = area.y;
			FontLayout::Draw(*text.layout, *context.quadBatch, Color32::White(), at);
		}
	}
}
