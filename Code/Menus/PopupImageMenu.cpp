/*
 * Shows a popup with a picture, a title and a text that may run over several pages. The first
 * Update asks for the picture; once it has answered, the intro animation plays, then the text
 * appears, and the prompt bar fades in when the text has been revealed. One timer drives these
 * stages together with imageReady, textShown and closing. Continue steps through the text and at
 * its end closes the popup.
 */
#include "Menus/PopupImageMenu.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Input/InputHandler.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"
#include "Menus/MenuLines.h"

namespace vek
{
	namespace
	{
		constexpr const char* IntroLabel = "intro";
	}

	PopupImageMenu::PopupImageMenu(MenuComponents& components, const PopupPtr& newPopup)
		: Menu(components, LayoutName, "image_menu"), popup(newPopup)
	{
		promptBar = dynamic_cast<IndicatorBar*>(FindChildPtr("indicatorbar_continue"));
		if (promptBar != nullptr)
		{
			promptBar->SetEntries(IndicatorBarEntry("menu_accept", "continue", [this] { Continue(); }));
			// Stays hidden until Update finds the text revealed.
			promptBar->hidden = true;
		}
		if (HasLabel(IntroLabel))
		{
			// Holds the layout at the start of the intro; Update plays it once the picture has
			// answered.
			GotoLabel(IntroLabel);
			InvalidateBounds();
		}
	}

	PopupImageMenu::~PopupImageMenu() = default;

	// Called from the first Update because shared_from_this needs an owning shared pointer, which
	// does not exist yet during construction.
	void PopupImageMenu::RequestImage()
	{
		TextureHandler* textures = components->GetTextureHandler();
		IWorkQueue* queue = WorkQueues::GetMainThreadQueue();
		if (popup->image.empty() || textures == nullptr || queue == nullptr)
		{
			// With nothing to load, or no means to load it, an empty picture counts as the answer;
			// otherwise the popup would wait forever.
			SetImage(Texture{});
			return;
		}
		// Held by the job until it has answered.
		const std::shared_ptr<MenuItem> self = shared_from_this();
		const Texture error = textures->GetErrorTexture();
		textures->LoadTextureAsync(
			[self, this, error](Texture texture) {
				// What could not be loaded shows as no picture, never as the
				// error texture, and the popup goes on.
				SetImage(texture.physical == error.physical ? Texture{} : texture);
			},
			const_string_range(popup->image.c_str()), *queue);
	}

	// Marks the picture as ready even when it is empty or the layout has no image, since Update
	// and Draw wait for the flag and not for a texture.
	void PopupImageMenu::SetImage(const Texture& texture)
	{
		imageReady = true;
		if (auto* image = dynamic_cast<DynamicImage*>(FindChildPtr("dynimage_image")))
			image->image = texture;
	}

	void PopupImageMenu::SetBarOpacity(float opacity)
	{
		if (promptBar == nullptr)
			return;
		promptBar->color.a = opacity;
		if (promptBar->sprite)
		{
			promptBar->sprite->color.a = opacity;
			promptBar->sprite->dirty = true;
		}
	}

	void PopupImageMenu::ShowText()
	{
		textShown = true;
		if (!popup->title.empty())
		{
			if (auto* header = dynamic_cast<Label*>(FindChildPtr("label_header")))
				header->SetText(popup->title);
		}
		if (!popup->text.empty())
		{
			// An empty text never looks the label up, so Update need not wait for a reveal before
			// it shows the prompt.
			description = dynamic_cast<ComplexLabel*>(FindChildPtr("complexlabel_desc"));
			if (description != nullptr)
			{
				description->SetTextKey("");
				description->SetText(popup->text, "", LineOf("ui_conversation_ellipsis_end"));
			}
		}
	}

	void PopupImageMenu::Update(UpdateContext& context)
	{
		if (!started)
		{
			started = true;
			RequestImage();
		}
		if (timer >= 0.0f)
		{
			timer -= context.timeStep;
			if (timer > 0.0f)
			{
				// The fade starts fast and ends gently: with 0.5 left the opacity is 1 - 0.125 =
				// 0.875.
				if (textShown && promptBar != nullptr && !closing)
					SetBarOpacity(1.0f - timer * timer * timer);
			}
			else if (closing)
			{
			}
			else if (textShown)
			{
				SetBarOpacity(1.0f);
			}
			else if (imageReady)
			{
				if (HasLabel(IntroLabel))
					PlayAnimation(IntroLabel, false);
			}
			else
			{
				// Still loading: the check comes again next update.
				timer = 0.0f;
			}
		}
		// Reached once a countdown has run out. The text waits until the intro is no longer
		// playing; the bar then waits for the reveal and restarts the timer for its fade. Being no
		// longer hidden, it does not start that fade twice.
		if (timer < 0.0f)
		{
			if (imageReady && !textShown)
			{
				if (GetAnimationName() != IntroLabel || !animPlaying)
					ShowText();
			}
			if (textShown && !closing && promptBar != nullptr && promptBar->hidden &&
				(description == nullptr || description->revealState != 0))
			{
				promptBar->hidden = false;
				timer = 1.0f;
				SetBarOpacity(0.0f);
				if (promptBar->sprite)
					promptBar->sprite->frame = 0;
			}
		}
		Menu::Update(context);
	}

	// One press does one thing: shows the next page if text remains, completes a reveal in
	// progress, or closes the popup. Once closing is set, further presses have no effect.
	void PopupImageMenu::Continue()
	{
		if (description != nullptr && description->revealState == 1)
		{
			description->SetText(LineOf("ui_conversation_ellipsis_start") + description->remainder, "",
				LineOf("ui_conversation_ellipsis_end"));
			return;
		}
		if (description != nullptr && description->revealState == 0)
		{
			description->FinishReveal();
			return;
		}
		if (closing)
			return;
		const std::string cue = components->sounds.activate.c_str();
		if (!cue.empty() && components->soundPlayer)
			components->soundPlayer->Play(cue, 0, fpVector3{}, 1.0f, 1.0f, 0);
		// The popup may already have been closed elsewhere; its result is then left as it is.
		if (!popup->closed)
		{
			popup->result = 0;
			popup->Close();
		}
		if (promptBar != nullptr)
			promptBar->hidden = true;
		timer = 1.0f;
		closing = true;
	}

	bool PopupImageMenu::HandleInput(UserInput& input)
	{
		if (textShown && (InputHandler::WasActionPressed(input, "menu_accept") ||
							 InputHandler::WasActionPressed(input, "menu_cancel")))
		{
			// Both actions are used up, whichever was pressed, so neither one reaches another
			// handler.
			InputHandler::ConsumeActionPressed(input, "menu_accept");
			InputHandler::ConsumeActionPressed(input, "menu_cancel");
			Continue();
			return true;
		}
		return Menu::HandleInput(input);
	}

	void PopupImageMenu::Draw(DrawContext& context)
	{
		// Nothing is drawn before the picture has answered, so the popup never appears with a gap
		// that is filled later.
		if (!imageReady)
			return;
		Menu::Draw(context);
	}
}
