// The saved forms of the ten sequence kinds: each writes the base part of
// "SeqN", its own version 0 and then its fields in the order saves have always
// had them (not always the order of the members).

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Sequences/SequenceDeath.h"
#include "Game/Sequences/SequenceEndGame.h"
#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/Sequences/SequenceExitDoor.h"
#include "Game/Sequences/SequenceGainAbility.h"
#include "Game/Sequences/SequenceSteamPack.h"
#include "Game/Sequences/SequenceWait.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/Sequences/SequenceZevivavTeleport.h"

namespace vek
{
	namespace
	{
		// The nine kinds that write a version share this constant, so raising it for one kind
		// would change the saved form of the other eight as well.
		constexpr uint32_t KindVersion = 0;

		// Takes in the number a Save writes straight after the base part, so it has to run right
		// after Sequence::Load and before the first field is read.
		void ReadKindVersion(InputArchive& in)
		{
			in.ReadVersion(KindVersion);
		}

		// Reads back what WriteSignedVarint stored for a state. The count is one more than the
		// highest value allowed, so 9 admits 0 to 8; a value outside that range ends the load with
		// an exception instead of giving a driver a state it has no step for.
		int32_t ReadState(InputArchive& in, int32_t count)
		{
			int32_t value = 0;
			in.ReadEnum(value, count);
			return value;
		}
	}

	// The banner's time and skip flag go out before flashTime, although the class declares
	// flashTime first. Following the order of the members here would make existing saves load
	// wrongly.
	void SequenceDeath::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		out.WriteSignedVarint(state);
		out.WriteRaw4(timer);
		out.WriteRaw4(bannerTime);
		out.WriteBool(bannerSkipped);
		out.WriteRaw4(flashTime);
		out.WriteBool(penaltyApplied);
		out.WriteSignedVarint(penalty);
	}

	void SequenceDeath::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		// Nine states, 0 to 8. A state added to the class needs this count raised too, or saves
		// made in that state no longer load.
		state = ReadState(in, 9);
		in.ReadRaw4(timer);
		in.ReadRaw4(bannerTime);
		bannerSkipped = in.ReadBool();
		in.ReadRaw4(flashTime);
		penaltyApplied = in.ReadBool();
		// Not a state, but it gets the same range check: 0, 1 or 2.
		penalty = ReadState(in, 3);
	}

	void SequenceEndGame::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		out.WriteSignedVarint(state);
		out.WriteRaw4(timer);
	}

	void SequenceEndGame::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		// Four values, 0 to 3.
		state = ReadState(in, 4);
		in.ReadRaw4(timer);
	}

	void SequenceEnterDoor::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		out.WritePooledString(destinationLevel);
		out.WritePooledString(destinationEntity);
		out.WriteRaw4(walkTime);
		out.WriteRaw4(fadeTime);
		out.WriteRaw8(walkVelocity);
		out.WriteBool(fadeStarted);
		out.WriteBool(hideLoading);
	}

	// fastTravel is not in the chunk and is left untouched here, so in the new object that
	// LoadSequenceList fills it stays false, even if the door was a fast travel when saved.
	void SequenceEnterDoor::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		in.ReadPooledString(destinationLevel);
		in.ReadPooledString(destinationEntity);
		in.ReadRaw4(walkTime);
		in.ReadRaw4(fadeTime);
		in.ReadRaw8(walkVelocity);
		fadeStarted = in.ReadBool();
		hideLoading = in.ReadBool();
	}

	void SequenceExitDoor::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		out.WriteRaw4(walkTime);
		out.WriteRaw8(walkVelocity);
	}

	void SequenceExitDoor::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		in.ReadRaw4(walkTime);
		in.ReadRaw8(walkVelocity);
	}

	// The warning does not stop the save. The base part is still written because SaveSequenceList
	// has already counted this entry and written its name, and the reader expects a chunk to
	// follow.
	void SequenceConversation::Save(OutputArchive& out) const
	{
		VEK_LOG_WARNING("Serializing SequenceConversation is not supported");
		Sequence::Save(out);
	}

	void SequenceConversation::Load(InputArchive& in)
	{
		VEK_LOG_WARNING("Serializing SequenceConversation is not supported");
		// Save wrote no kind version, so none is read; asking for one would eat into whatever
		// follows in the stream. The conversation comes back with done, skipRequested and label
		// only: state is 0, root is null and the conversation id is empty.
		Sequence::Load(in);
	}

	void SequenceGainAbility::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		out.WritePooledString(ability);
		out.WriteRaw8(position);
		out.WriteSignedVarint(state);
		out.WriteRaw4(timer);
		// The two entities are stored as bare ids. Load puts the numbers back without looking them
		// up, so they only mean something if the entities keep their ids across the save.
		out.WriteVarint(podiumEntity);
		out.WriteVarint(linkedEntity);
	}

	void SequenceGainAbility::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		in.ReadPooledString(ability);
		in.ReadRaw8(position);
		// Seven states, 0 to 6.
		state = ReadState(in, 7);
		in.ReadRaw4(timer);
		podiumEntity = in.ReadVarint();
		linkedEntity = in.ReadVarint();
	}

	void SequenceSteamPack::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		out.WriteBool(started);
		out.WriteVarint(entity);
		// Three floats in a row: if Load read them in another order, no check would notice and the
		// values would just change places.
		out.WriteRaw4(time);
		out.WriteRaw4(acceleration);
		out.WriteRaw4(accelerationCounter);
		out.WriteBool(overrideUpgrade);
	}

	void SequenceSteamPack::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		started = in.ReadBool();
		entity = in.ReadVarint();
		in.ReadRaw4(time);
		in.ReadRaw4(acceleration);
		in.ReadRaw4(accelerationCounter);
		overrideUpgrade = in.ReadBool();
	}

	void SequenceZevivavTeleport::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		out.WriteSignedVarint(state);
		out.WriteRaw4(timer);
		out.WriteRaw8(teleporterPosition);
	}

	void SequenceZevivavTeleport::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		// Four states, 0 to 3.
		state = ReadState(in, 4);
		in.ReadRaw4(timer);
		in.ReadRaw8(teleporterPosition);
	}

	void SequenceWait::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		// The time left is stored, not the full length, so a pause of 5 seconds saved after 2 goes
		// on for 3 more.
		out.WriteRaw4(remaining);
	}

	void SequenceWait::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		in.ReadRaw4(remaining);
	}

	void SequenceWalkTo::Save(OutputArchive& out) const
	{
		Sequence::Save(out);
		out.WriteVarint(KindVersion);
		// Saved along with the target so that a walk already under way is not taken for a new one
		// after loading.
		out.WriteBool(started);
		out.WriteVarint(entity);
		out.WriteRaw4(targetX);
		out.WriteRaw4(facing);
		out.WriteBool(walkFlag);
		out.WriteBool(waitForCamera);
	}

	void SequenceWalkTo::Load(InputArchive& in)
	{
		Sequence::Load(in);
		ReadKindVersion(in);
		started = in.ReadBool();
		entity = in.ReadVarint();
		in.ReadRaw4(targetX);
		in.ReadRaw4(facing);
		walkFlag = in.ReadBool();
		waitForCamera = in.ReadBool();
	}
}
