/*
 * Turns action names into a row of key glyphs with an optional label, and keeps the row in step
 * with the device and the key bindings. Rebuild is the centre: it collects the bound keys, makes a
 * part for each glyph, has Layout compute the offsets and lays out the label text. Refresh calls
 * it again when the device family changed or the binding event raised the pending flag. Position,
 * scale and colour belong to the indicator and are copied into the parts. Offsets are relative to
 * the position but already scaled, so a move needs only PlaceParts while a new scale needs Layout.
 */
#include "Common/UserInterface/Indicator.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/SpriteSet.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Input/IInputHandler.h"
#include "Common/Input/InputContext.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/Shared/StringTools.h"
#include "Common/System/SystemEvents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuTools.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vek
{
	namespace
	{
		// The box only gives the layout its corner at (0, 0); placing the label uses the measured
		// bounds of the text instead.
		constexpr fpRect LabelBox{0.0f, 0.0f, 200.0f, 200.0f};
		constexpr std::int32_t TopLeft = 8;

		// Per sprite set name, whether it exists. Main thread only, like the
		// indicators that ask.
		std::unordered_map<std::string, bool>& KnownSpriteSets()
		{
			static std::unordered_map<std::string, bool> known;
			return known;
		}

		InputFlavor CurrentFlavor(const MenuComponents& components)
		{
			return components.inputHandler != nullptr ? components.inputHandler->GetInputFlavor()
													  : InputFlavor_MouseAndKeyboard;
		}

		const Font* FindFont(const MenuComponents& components, const mapped_const_string_ref& name)
		{
			return components.fonts != nullptr ? components.fonts->GetFont(name.ToStdString()) : nullptr;
		}

		// The keys of the action that count on the device family (controller
		// buttons exactly on gamepad families), the one at the index of them.
		void FindKey(const InputContext* context, const std::string& action, bool gamepad, std::int32_t index,
			std::vector<std::string>& keys)
		{
			// Without a context no key is found, so Rebuild ends with the "unassigned" cap for
			// non-empty controls.
			if (context == nullptr)
				return;
			std::vector<std::string> bound;
			context->GetButtonsForAction(action, bound);
			std::int32_t counted = 0;
			for (const std::string& key : bound)
			{
				// Searching backwards from position 0 can match only at the start, so this is a
				// prefix test. Keys of the other family are skipped without being counted: for a
				// gamepad with "Space" and "Gamepad.A" bound, index 0 picks "Gamepad.A" and index
				// 1 finds nothing.
				if ((key.rfind("Gamepad.", 0) == 0) != gamepad)
					continue;
				// At most one key is added per action; an index past the counted keys adds none.
				if (counted++ == index)
				{
					keys.push_back(key);
					return;
				}
			}
		}
	}

	Indicator::Indicator(MenuComponents& menuComponents, const std::string& newControls,
		const std::string& newLabelText, std::int32_t newAlignment, std::int32_t newBindingIndex)
		: components(&menuComponents), controls(newControls), labelText(newLabelText), alignment(newAlignment),
		  bindingIndex(newBindingIndex)
	{
		// Must be set before Rebuild, which reads it to choose both the sprite set and the keys
		// that count.
		inputFlavor = CurrentFlavor(menuComponents);
		Rebuild();
		// Only a flag: the rebuild waits for the owner's next Refresh, on the
		// owner's schedule.
		if (SystemEvents* events = SystemEvents::Instance())
			connections.push_back(events->controlsChanged.Connect([this] { rebuildPending = true; }));
	}

	Indicator::~Indicator() = default;

	const char* Indicator::ButtonSpriteSetName(InputFlavor flavor)
	{
		// Families without a case of their own share the default set.
		switch (flavor)
		{
		case InputFlavor_MouseAndKeyboard:
			return "UI/Buttons/buttons_mouse";
		case InputFlavor_GamepadNds:
			return "UI/Buttons/buttons_ctr";
		case InputFlavor_GamepadWii:
			return "UI/Buttons/buttons_wiiu";
		case InputFlavor_GamepadNxJoycon:
			return "UI/Buttons/buttons_nx";
		case InputFlavor_GamepadPlaystation:
			return "UI/Buttons/buttons_ps4";
		case InputFlavor_GamepadPlaystationVita:
			return "UI/Buttons/buttons_psv";
		default:
			return "UI/Buttons/buttons_xbox360";
		}
	}

	bool Indicator::LoadButtonSpriteSet(const std::string& name)
	{
		auto& known = KnownSpriteSets();
		if (auto found = known.find(name); found != known.end())
			return found->second;
		const bool exists = SpriteSet::Exists(name);
		if (!exists)
			VEK_LOG_ERROR("SpriteManager resource " << name << " does not exist.\n");
		// Absence is stored as well as presence, so later rebuilds of any indicator skip both the
		// check and the log line.
		known[name] = exists;
		return exists;
	}

	void Indicator::ForgetButtonSpriteSets() { KnownSpriteSets().clear(); }

	void Indicator::SetControls(const std::string& newControls)
	{
		// Equal names return at once, even if the device changed meanwhile; that change is picked
		// up by Refresh.
		if (newControls == controls)
			return;
		controls = newControls;
		// Read from the handler, since no UserInput is at hand here. A pending rebuild stays
		// pending, so the next Refresh still runs once more.
		inputFlavor = CurrentFlavor(*components);
		Rebuild();
	}

	void Indicator::SetLabelText(const std::string& text)
	{
		// There is no test for equal text: each call makes the glyphs anew too, for the family
		// already stored.
		labelText = text;
		Rebuild();
	}

	void Indicator::Refresh(const UserInput& input)
	{
		if (input.flavor == inputFlavor && !rebuildPending)
			return;
		inputFlavor = input.flavor;
		rebuildPending = false;
		Rebuild();
	}

	void Indicator::Rebuild()
	{
		std::shared_ptr<SpriteManager> manager;
		const std::string setName = ButtonSpriteSetName(inputFlavor);
		// The check comes first so that the asset handler is not asked for a set known to be
		// missing. The manager then stays null, and AddGlyph makes key caps.
		if (LoadButtonSpriteSet(setName) && components->assetHandler != nullptr)
			manager = components->assetHandler->Get<SpriteManager>(InternStdString(setName));
		const SpriteSet* set = manager ? manager->GetSet().get() : nullptr;

		const FrameworkConstants& constants = MenuTools::GetFrameworkConstants();
		const Font* labelFont = FindFont(*components, fontName.empty() ? constants.indicatorTextFont : fontName);
		const Font* keyFont = FindFont(*components, constants.indicatorMainFont);

		parts.clear();
		keyName.clear();

		std::shared_ptr<InputContext> context;
		if (components->inputHandler != nullptr)
			context = components->inputHandler->GetContext("controls");
		const bool gamepad = IsGamepadFlavor(inputFlavor);

		// For "Jump+Left/Right" the groups are "Jump" and "Left/Right"; the first yields at most
		// one key, the second at most two.
		const std::vector<std::string> groups = SplitString(controls, "+");
		for (std::size_t g = 0; g < groups.size(); ++g)
		{
			std::vector<std::string> keys;
			for (const std::string& action : SplitString(groups[g], "/"))
				FindKey(context.get(), action, gamepad, bindingIndex, keys);

			bool combined = false;
			if (keys.size() == 1)
			{
				// Groups with no key or several keys leave this alone, so a name from an earlier
				// group can remain.
				keyName = keys.front();
			}
			else if (keys.size() >= 2)
			{
				// Alternatives may share one picture: keys "W" and "S" are looked up as "W / S".
				// The keys follow the order of the action names, so "S / W" would be a different
				// sprite.
				std::string joined = keys.front();
				for (std::size_t k = 1; k < keys.size(); ++k)
					joined += " / " + keys[k];
				if (set != nullptr && set->FindDefinition(joined) != nullptr)
				{
					AddGlyph(joined, manager.get(), keyFont);
					combined = true;
				}
			}
			if (!combined)
			{
				// Also the path for a single key, since only a joined picture sets the flag.
				for (const std::string& key : keys)
					AddGlyph(key, manager.get(), keyFont);
			}

			if (g + 1 < groups.size() && manager)
			{
				// The plus is built by hand, without a key frame or text, which is how the check
				// below tells it from a key's glyph.
				IndicatorPart plus;
				plus.sprite = manager->CreateSprite("plus");
				if (plus.sprite)
				{
					plus.sprite->Restart();
					plus.sprite->Play(0, false);
					// The plus claims one and a half times its picture in the row: 20 wide takes
					// 30, which keeps it apart from its neighbours.
					if (const Sprite* image = plus.sprite->FindTexturedDescendant())
						plus.size = {image->texture.region.width * 1.5f, image->texture.region.height * 1.5f};
				}
				parts.push_back(std::move(plus));
			}
		}

		// A "plus" alone is no glyph of a key.
		const bool anyKey = std::any_of(parts.begin(), parts.end(),
			[](const IndicatorPart& part) { return part.textLayout || part.keyFrame; });
		// Parts from IndicatorPart::Make carry a key frame even when they show a picture, so the
		// test holds for both kinds of glyph. Empty controls get no cap, as there is nothing that
		// could be bound.
		if (!anyKey && !groups.empty() && !groups.front().empty())
		{
			// The empty key name selects the "unassigned" line in Make, and the null manager rules
			// out a sprite.
			parts.push_back(IndicatorPart::Make(*components, std::string(), nullptr, keyFont));
			unassigned = true;
		}
		else
		{
			unassigned = false;
		}

		// Needs the finished list of parts, because the offsets depend on the total width. The
		// label needs no place here; GetTextPosition derives it from the glyphs on demand.
		Layout();

		if (!labelText.empty() && labelFont != nullptr)
			FontLayout::LayoutUnwrapped(components->GetTextureHandler(), *labelFont, labelLayout, labelText, LabelBox,
				TopLeft);
		else
			labelLayout.reset();
	}

	void Indicator::AddGlyph(const std::string& key, SpriteManager* manager, const Font* keyFont)
	{
		// The replacement name is used for the sprite lookup as well as for the cap's text, while
		// keyName keeps the bound key.
		const auto& overrides = MenuTools::GetFrameworkConstants().indicatorButtonOverrides;
		const auto mapped = overrides.find(key);
		parts.push_back(IndicatorPart::Make(*components, mapped != overrides.end() ? mapped->second : key, manager,
			keyFont));
	}

	void Indicator::Layout()
	{
		float total = 0.0f;
		for (const IndicatorPart& part : parts)
			total += scale * part.size.x;

		if (alignment == AlignCentre || alignment == AlignEnd)
		{
			// Offsets point at glyph centres. With widths 40 and 20 at scale 1, centring starts at
			// -30 and gives -10 and 20; ending at the position starts at -60 and gives -40 and
			// -10.
			float x = alignment == AlignCentre ? -total / 2.0f : -total;
			for (IndicatorPart& part : parts)
			{
				const float width = scale * part.size.x;
				part.offset.x = x + width / 2.0f;
				x += width;
			}
		}
		else if (alignment == AlignLeftwards)
		{
			// The same widths give -20 and -50 here: the first glyph touches the position and
			// later ones go further left.
			float x = 0.0f;
			for (IndicatorPart& part : parts)
			{
				const float width = scale * part.size.x;
				part.offset.x = x - width / 2.0f;
				x -= width;
			}
		}
		else
		{
			VEK_LOG_WARNING("Unhandled alignment on indicator.\n");
		}

		// The parts need the scale for their own size only. The offsets already contain it and
		// must not be multiplied again.
		for (IndicatorPart& part : parts)
			part.scale = scale;
		PlaceParts();
	}

	void Indicator::PlaceParts()
	{
		for (IndicatorPart& part : parts)
		{
			// Place moves only sprites; a key cap reads the position when it is drawn or measured.
			part.position = position;
			part.Place();
		}
	}

	void Indicator::Update(float dt)
	{
		for (IndicatorPart& part : parts)
		{
			// The fields are public and may have been written directly, so they are copied afresh
			// on each update. The offsets are not recomputed here: after writing scale directly,
			// Layout must run to space the glyphs for it.
			part.position = position;
			part.alpha = color.a;
			part.scale = scale;
			part.Place();
			if (part.sprite)
			{
				// Only the alpha is passed on, so the pictures keep their own colours and merely
				// fade.
				part.sprite->color.a = color.a;
				part.sprite->dirty = true;
				part.sprite->Update(dt, true, true);
			}
		}
	}

	void Indicator::Draw(DrawContext& context)
	{
		if (position.x == 0.0f && position.y == 0.0f)
			return;
		// Tints the label alone. Glyphs use the alpha they got from Update or SetColor.
		const Color32 tint = color.ToPremultipliedColor32();
		if (context.quadBatch == nullptr)
			return;
		for (IndicatorPart& part : parts)
		{
			part.position = position;
			part.Place();
			// A time step of zero applies the new placement without advancing the animation, which
			// Update does.
			if (part.sprite)
				part.sprite->Update(0.0f, false, true);
			part.Draw(*context.quadBatch);
		}
		if (labelLayout)
		{
			const fpVector2 at = SnapToPixel(GetTextPosition());
			fpMatrix4 transform = fpMatrix4::Identity();
			// The label was laid out from (0, 0), so scaling about the origin and then moving puts
			// its corner at the snapped point.
			MatrixTools::At(transform, 0) = scale;
			MatrixTools::At(transform, 5) = scale;
			MatrixTools::At(transform, 12) = at.x;
			MatrixTools::At(transform, 13) = at.y;
			FontLayout::Draw(*labelLayout, *context.quadBatch, tint, transform);
		}
	}

	void Indicator::DrawGlyphs(ITextureBatch& batch, float s)
	{
		const float saved = scale;
		if (s != 1.0f)
		{
			// Both the sizes and the offsets must shrink or grow, hence a full Layout. Centred
			// widths 40 and 20 at s = 0.5 are drawn at offsets -5 and 10 instead of -10 and 20.
			// With s = 1 the parts are drawn as they were last placed.
			scale *= s;
			Layout();
		}
		for (IndicatorPart& part : parts)
		{
			if (part.sprite)
				part.sprite->Update(0.0f, false, true);
			part.Draw(batch);
		}
		if (s != 1.0f)
		{
			scale = saved;
			// Puts the offsets and the sprites back, so that later bounds and drawing do not keep
			// the temporary scale.
			Layout();
		}
	}

	fpRect Indicator::GetGlyphBounds() const
	{
		if (parts.empty())
			return {position.x, position.y, 0.0f, 0.0f};
		// Measured at the indicator's own position and scale, which a part
		// takes only when it is next placed.
		const auto rectOf = [this](const IndicatorPart& placed) {
			// Works on a copy so that this const method leaves the row untouched. The offset is
			// still the one from the last Layout.
			IndicatorPart part = placed;
			part.position = position;
			part.scale = scale;
			return part.GetRect();
		};
		const fpRect first = rectOf(parts.front());
		// Starts from the first rectangle rather than zeros, which would stretch the union to the
		// screen's origin.
		float left = first.x;
		float top = first.y;
		float right = first.Right();
		float bottom = first.Bottom();
		for (std::size_t i = 1; i < parts.size(); ++i)
		{
			const fpRect r = rectOf(parts[i]);
			left = std::min(left, r.x);
			top = std::min(top, r.y);
			right = std::max(right, r.Right());
			bottom = std::max(bottom, r.Bottom());
		}
		return {left, top, right - left, bottom - top};
	}

	fpVector2 Indicator::GetTextPosition() const
	{
		if (!labelLayout)
			return {0.0f, 0.0f};
		const fpVector2 text{scale * labelLayout->bounds.width, scale * labelLayout->bounds.height};
		const fpRect glyphs = GetGlyphBounds();
		const float gap = glyphs.height / 20.0f;
		// The glyph rectangle grown by the label's size on every side, plus the gap left and
		// right. Glyphs at (100, 50) sized 40 × 40 with a 60 × 20 label give a gap of 2 and an
		// outer rectangle from (38, 30) sized 164 × 80; a label flush with its left edge ends at
		// 98, 2 short of the glyphs.
		const fpRect outer{glyphs.x - gap - text.x, glyphs.y - text.y, glyphs.width + 2.0f * (gap + text.x),
			glyphs.height + 2.0f * text.y};
		return ApplyAlignment(outer, text, alignment);
	}

	fpRect Indicator::GetBounds() const
	{
		fpRect bounds = GetGlyphBounds();
		if (!labelLayout)
			return bounds;
		const fpVector2 corner = GetTextPosition();
		const fpRect text{corner.x, corner.y, scale * labelLayout->bounds.width, scale * labelLayout->bounds.height};
		// An empty rectangle would still pull the union out to its corner. Written as a negation
		// so that a NaN size is rejected too.
		if (!(text.width > 0.0f && text.height > 0.0f))
			return bounds;
		const float left = std::min(bounds.x, text.x);
		const float top = std::min(bounds.y, text.y);
		const float right = std::max(bounds.Right(), text.Right());
		const float bottom = std::max(bounds.Bottom(), text.Bottom());
		return {left, top, right - left, bottom - top};
	}

	void Indicator::SetPosition(fpVector2 newPosition)
	{
		// The offsets are relative to the position, so no new Layout is needed.
		position = newPosition;
		PlaceParts();
	}

	void Indicator::SetColor(Color32 newColor)
	{
		color = newColor.ToColor4();
		for (IndicatorPart& part : parts)
		{
			part.alpha = color.a;
			if (part.sprite)
			{
				part.sprite->color.a = color.a;
				part.sprite->dirty = true;
				part.sprite->Update(0.0f, false, true);
			}
		}
	}
}
