/*
 * Saves and restores the picture effects in one of two layouts, chosen by the save kind. Both
 * methods ask KeepsRunningEffects, so LoadData needs the kind the data was written with; otherwise
 * it takes fields from the wrong bytes.
 */
#include "Game/Entities/VisualEffectComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		// A level's persistent data keeps only whether the entity is faded
		// out; checkpoints and the quick-save also keep the running effects.
		bool KeepsRunningEffects(uint8_t saveKind)
		{
			return saveKind == 1 || saveKind == 2;
		}
	}

	void VisualEffectComponent::SaveData(OutputArchive& out, uint8_t saveKind) const
	{
		// This block takes 26 bytes when the easing fits in one: five timers and sizes of 4, then
		// 1, 4 and 1.
		if (KeepsRunningEffects(saveKind))
		{
			out.WriteRaw4(flashTimer);
			out.WriteRaw4(flashDuration);
			out.WriteRaw4(shakeTimer);
			out.WriteRaw4(shakeDuration);
			out.WriteRaw4(shakeAmplitude);
			out.WriteSignedVarint(shakeEasing);
			out.WriteRaw4(blinkClock);
			out.WriteBool(blinking);
		}
		out.WriteBool(invisible);
		// The flag goes first because LoadData needs it to know whether 4 more bytes follow.
		if (invisible)
			out.WriteRaw4(invisibility);
	}

	void VisualEffectComponent::LoadData(InputArchive& in, uint32_t, uint8_t saveKind)
	{
		if (KeepsRunningEffects(saveKind))
		{
			in.ReadRaw4(flashTimer);
			in.ReadRaw4(flashDuration);
			in.ReadRaw4(shakeTimer);
			in.ReadRaw4(shakeDuration);
			in.ReadRaw4(shakeAmplitude);
			shakeEasing = in.ReadEnum<MathTools::InterpolationMethodEnum>();
			in.ReadRaw4(blinkClock);
			blinking = in.ReadBool();
		}
		invisible = in.ReadBool();
		if (invisible)
			in.ReadRaw4(invisibility);
	}
}
