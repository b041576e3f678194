/*
 * Saves and restores the part of the persistent state that a checkpoint needs, as one run of
 * fields in a fixed order. The run has no tag or version of its own, so writer and reader must
 * list the same fields in the same order, and a changed layout cannot be told from the old one.
 */
#include "Game/State/CheckpointState.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/State/ArchiveNames.h"
#include "Game/State/Persistent.h"

namespace vek
{
	void WriteCheckpointState(const Persistent& persistent, OutputArchive& out)
	{
		out.WritePooledString(persistent.level);
		out.WritePooledString(persistent.entrance);
		// Stored here although "Pent" has no place for it.
		out.WritePooledString(persistent.environmentOverride);
		WriteNameIntMap(out, persistent.secretsFound);
		// These numbers carry no marks: two swapped 4-byte fields would be read without an error,
		// each into the other's place.
		out.WriteRaw4(persistent.lifetimeMoney);
		out.WriteRaw4(persistent.health);
		out.WriteRaw4(persistent.lamp);
		out.WriteRaw4(persistent.water);
		out.WriteRaw4(persistent.steam);
		out.WriteBool(persistent.gutsUsed);
		out.WriteRaw4(persistent.timedEffectLeft);
		out.WriteRaw4(persistent.timedEffectTotal);
		out.WriteRaw4(persistent.money);
		out.WriteRaw4(persistent.cogs);
		out.WriteRaw4(persistent.experience);
		out.WriteRaw4(persistent.pendingExperience);
		out.WriteRaw4(persistent.alarmTriggerCount);
		persistent.resourceInventory.Write(out);
		persistent.upgrades.Write(out);
		persistent.collectibles.Write(out);
		persistent.collectorStats.Write(out);
		persistent.questState.Write(out);
		persistent.conversationHistory.Write(out);
	}

	// Reads straight into the live object, so a throw halfway leaves the earlier fields replaced
	// and the later ones as they were.
	void ReadCheckpointState(Persistent& persistent, InputArchive& in)
	{
		in.ReadPooledString(persistent.level);
		in.ReadPooledString(persistent.entrance);
		in.ReadPooledString(persistent.environmentOverride);
		ReadNameIntMap(in, persistent.secretsFound);
		in.ReadRaw4(persistent.lifetimeMoney);
		in.ReadRaw4(persistent.health);
		in.ReadRaw4(persistent.lamp);
		in.ReadRaw4(persistent.water);
		in.ReadRaw4(persistent.steam);
		persistent.gutsUsed = in.ReadBool();
		in.ReadRaw4(persistent.timedEffectLeft);
		in.ReadRaw4(persistent.timedEffectTotal);
		in.ReadRaw4(persistent.money);
		in.ReadRaw4(persistent.cogs);
		in.ReadRaw4(persistent.experience);
		in.ReadRaw4(persistent.pendingExperience);
		in.ReadRaw4(persistent.alarmTriggerCount);
		persistent.resourceInventory.Read(in);
		persistent.upgrades.Read(in);
		persistent.collectibles.Read(in);
		persistent.collectorStats.Read(in);
		persistent.questState.Read(in);
		persistent.conversationHistory.Read(in);
	}
}
