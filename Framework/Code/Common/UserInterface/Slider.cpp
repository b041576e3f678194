/*
 * Keeps a value from 0 to 1 in step with a child item placed along a line segment. Direction
 * actions change the value while toggled is set, and a press projects the pointer onto the
 * segment; both go through SetValue, which reports changes. Update rereads the segment from the
 * sprite before it places the child, so a changed value shows from the next Update on.
 */
#include "Common/UserInterface/Slider.h"

#include "Common/Input/UserInput.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/MenuTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vek
{
	Slider::Slider(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: Button(menuComponents, newParent, properties, spriteRef)
	{
		knob = FindChildPtr("knob");
		ReadRange();
		const fpVector2 track = rangeEnd - rangeStart;
		const float length = track.Length();
		if (length > 0.0f)
		{
			// Only a track within about 26 degrees of an axis gets an orientation: a direction of
			// (0.95, 0.31) is Horizontal, while (0.71, 0.71) stays Free.
			const fpVector2 d = track / length;
			if (std::fabs(d.x) > 0.9f)
				orientation = Horizontal;
			else if (std::fabs(d.y) > 0.9f)
				orientation = Vertical;
		}
	}

	Slider::~Slider() = default;

	void Slider::ReadRange()
	{
		if (!sprite)
			return;
		std::vector<fpVector2> points;
		if (sprite->GetShapePoints("range", points, true, true) && points.size() == 2)
		{
			rangeStart = points[0];
			rangeEnd = points[1];
			return;
		}
		// The track is read every update: once per slider is enough to point
		// at the sprite, and keeps the log from growing with every frame.
		if (!rangeWarned_)
			VEK_LOG_WARNING("Slider range marker non-existant or invalid.\n");
		rangeWarned_ = true;
		rangeStart = rangeEnd = fpVector2{};
	}

	void Slider::SetValue(float newValue)
	{
		if (newValue == value)
			return;
		// Stored before the callback runs, so a callback that reads value sees the new one.
		value = newValue;
		if (onValueChanged)
			onValueChanged(newValue);
	}

	bool Slider::HandleInput(UserInput& input)
	{
		if (toggled)
		{
			if (MenuTools::MenuCancelPressed(input))
			{
				// toggled is set here, so switching it ends adjusting mode.
				Activate();
				return true;
			}
			float s = 0.0f;
			if (orientation == Horizontal)
			{
				if (MenuTools::MenuLeftRepeated(input))
					s = -step;
				else if (MenuTools::MenuRightRepeated(input))
					s = step;
			}
			else if (orientation == Vertical)
			{
				if (MenuTools::MenuUpRepeated(input))
					s = -step;
				else if (MenuTools::MenuDownRepeated(input))
					s = step;
			}
			if (s != 0.0f)
			{
				// Compared after the clamp, so a step against an end is silent: 1.0 + 0.1 comes
				// back as 1.0.
				const float before = value;
				SetValue(std::clamp(value + s, 0.0f, 1.0f));
				if (value != before)
					PlayActivateSound();
				// Taken even at an end of the track, so that the selection stays.
				return true;
			}
		}

		const bool result = Button::HandleInput(input);
		if (pressed)
		{
			const fpVector2 track = rangeEnd - rangeStart;
			const float lengthSquared = track.LengthSquared();
			// Projects the pointer onto the track: from (100, 50) to (300, 50), a pointer at x 150
			// gives 50 * 200 / 200² = 0.25. A track of zero length gives 0 instead of a division
			// by zero.
			float t = lengthSquared > 0.0f ? Dot(input.pointer - rangeStart, track) / lengthSquared : 0.0f;
			t = std::clamp(t, 0.0f, 1.0f);
			SetValue(t);
			// The knob's drag is not the enclosing scroll area's.
			input.dragging = false;
		}
		return result;
	}

	void Slider::Update(UpdateContext& context)
	{
		// The first base update gets a copy with no time step, so that the frame's time is counted
		// once, by the second one, after the knob is placed.
		UpdateContext still = context;
		still.timeStep = 0.0f;
		Button::Update(still);
		ReadRange();
		PlaceKnob();
		Button::Update(context);
	}

	void Slider::PlaceKnob()
	{
		if (knob == nullptr)
			return;
		const fpVector2 p = rangeStart + (rangeEnd - rangeStart) * value;
		const fpRect& current = knob->screenRect;
		const fpRect wanted{p.x - current.width / 2.0f, p.y - current.height / 2.0f, current.width, current.height};
		// The wanted rectangle is in view units; taking off what the layout adds gives the local
		// one.
		const fpRect o = knob->GetAnchorOffset();
		const fpRect local{wanted.x - o.x, wanted.y - o.y, wanted.width - o.width, wanted.height - o.height};
		const fpRect& l = knob->localRect;
		constexpr float Epsilon = 1e-5f;
		if (std::fabs(local.x - l.x) >= Epsilon || std::fabs(local.y - l.y) >= Epsilon ||
			std::fabs(local.width - l.width) >= Epsilon || std::fabs(local.height - l.height) >= Epsilon)
		{
			knob->designRect = knob->localRect = local;
			// The knob's own keyframe motion starts from the new place.
			knob->baseRect = fpRect{local.x - knob->frameOrigin.x, local.y - knob->frameOrigin.y, local.width,
				local.height};
			knob->UpdateLayout();
			knob->MarkLayoutDirty();
		}

		// frozen wins over the other looks. The label is only entered on a change, so the knob's
		// animation is not restarted by every update.
		const char* knobLook = frozen ? "frozen" : (toggled || hovered) ? "active" : "idle";
		if (knob->GetAnimationName() != knobLook && knob->HasLabel(knobLook))
			knob->GotoLabel(knobLook);
	}

	void Slider::OnDeselected()
	{
		// Cleared directly, because Activate would play a sound and would switch the mode on if it
		// was off.
		selected = false;
		toggled = false;
	}

	void Slider::Activate()
	{
		toggled = !toggled;
		PlayActivateSound();
	}
}
