/*
 * Holds the state that outlives a level: it starts it from an outset, answers questions about it
 * and saves it as a "Head" chunk followed by a "Pent" chunk. Write and Read must name the same
 * fields in the same order, as the bytes between the tags do not say which field they belong to.
 * New fields go at the end under a higher version, and Read takes them in only when the stored
 * version has them. Level data is kept per level name behind shared pointers that may be null, so
 * the methods that walk it test for that.
 */
#include "Game/State/Persistent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/EditorPickupDefinition.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/OutsetDefinition.h"

#include <algorithm>
#include <limits>

namespace vek
{
	namespace
	{
		// A level name, then at least the pointer byte.
		constexpr uint32_t MinLevelDataBytes = 2;

		// The newest "Pent" layout; 1 added the script's music.
		constexpr uint32_t PentVersion = 1;

		// The archive's shared-object form: what the byte before an object says.
		enum SharedObjectKind : uint8_t
		{
			EmptyPointer = 0,
			// The object's own bytes follow this one.
			UniqueObject = 1,
			// 2 and 3 mark objects shared with earlier entries, which this format
			// does not allow; 4 and above are no kind at all.
			FirstSharedKind = 2,
			FirstInvalidKind = 4,
		};

		// Fetched from the table at each call instead of being kept, so the level calculations
		// below follow the current default definition.
		const ExperienceDefinition& Experience()
		{
			return DefinitionTable<ExperienceDefinition>::Instance().GetDefault();
		}

		// The slots an outset gives the resource inventory.
		constexpr std::size_t OutsetResourceSlots = 20;

		void WriteVector(OutputArchive& out, const fpVector2& value)
		{
			out.WriteRaw4(value.x);
			out.WriteRaw4(value.y);
		}

		void ReadVector(InputArchive& in, fpVector2& value)
		{
			in.ReadRaw4(value.x);
			in.ReadRaw4(value.y);
		}

		// Keeps the order of first appearance. The search is linear.
		void AppendOnce(std::vector<std::string>& list, const std::string& name)
		{
			if (std::find(list.begin(), list.end(), name) == list.end())
				list.push_back(name);
		}
	}

	Persistent::Persistent()
	{
		// Without loaded constants the restart level keeps its initial value.
		if (Constants::Current != nullptr)
			restartLevel = Constants::Current->restartLevel;
	}

	void Persistent::WriteHeader(const PersistentHeader& header, OutputArchive& out)
	{
		out.WriteTag("Head", 1);
		// The second word comes first: the order the profile files have always had.
		out.WriteRaw4(header.headerWordB);
		out.WriteRaw4(header.headerWordA);
		out.WriteBool(header.isNewGame);
		out.WriteRaw8(header.playTime);
		out.WriteRaw4(header.deaths);
		out.WriteRaw4(header.netWorth);
		out.WriteRaw4(header.secretsTotal);
		out.WriteRaw4(header.money);
		out.WriteRaw4(header.cogs);
		out.WriteRaw4(header.collectibleCount);
		out.WriteBool(header.postgame);
		out.WriteBool(header.easyMode);
	}

	// Fills the header in place, so a throw halfway leaves it partly replaced.
	void Persistent::ReadHeader(PersistentHeader& header, InputArchive& in)
	{
		in.ExpectTag("Head");
		const uint32_t version = in.ReadVersion(1);
		in.ReadRaw4(header.headerWordB);
		in.ReadRaw4(header.headerWordA);
		header.isNewGame = in.ReadBool();
		in.ReadRaw8(header.playTime);
		in.ReadRaw4(header.deaths);
		in.ReadRaw4(header.netWorth);
		in.ReadRaw4(header.secretsTotal);
		in.ReadRaw4(header.money);
		in.ReadRaw4(header.cogs);
		in.ReadRaw4(header.collectibleCount);
		header.postgame = in.ReadBool();
		// A version 0 header ends before this flag; easyMode then keeps the value it had.
		if (version >= 1)
			header.easyMode = in.ReadBool();
	}

	void Persistent::Write(OutputArchive& out) const
	{
		// The header goes out as it stands. Its money and cogs are fields apart from those written
		// further down, and nothing here brings the two in line.
		WriteHeader(header, out);
		out.WriteTag("Pent", PentVersion);
		out.WritePooledString(level);
		out.WritePooledString(entrance);
		out.WritePooledString(restartLevel);
		out.WriteBool(skipEntrySave);
		out.WriteBool(useSavedPosition);
		WriteVector(out, savedPosition);
		WriteVector(out, savedFacing);

		// Every object goes out whole, also one that someone else holds at this
		// moment: the map owns them, and a reader could not follow a gap.
		out.WriteVarint(static_cast<uint32_t>(levelData.size()));
		for (const auto& [name, data] : levelData)
		{
			out.WritePooledString(name);
			if (data == nullptr)
			{
				// The name and this byte are the whole entry; the reader makes a null entry under
				// the same name from it.
				out.WriteRaw1(uint8_t{EmptyPointer});
				continue;
			}
			out.WriteRaw1(uint8_t{UniqueObject});
			data->Write(out);
		}

		out.WriteRaw4(health);
		out.WriteRaw4(lamp);
		out.WriteRaw4(water);
		out.WriteRaw4(steam);
		out.WriteBool(gutsUsed);
		out.WriteRaw4(timedEffectLeft);
		out.WriteRaw4(timedEffectTotal);
		out.WriteRaw4(experience);
		out.WriteRaw4(pendingExperience);
		out.WriteRaw4(alarmTriggerCount);
		out.WriteRaw4(money);
		out.WriteRaw4(cogs);
		resourceInventory.Write(out);
		upgrades.Write(out);
		collectibles.Write(out);
		collectorStats.Write(out);
		WriteNameList(out, doorSequence);
		questState.Write(out);
		conversationHistory.Write(out);
		WriteNameList(out, teleporters);
		WriteNameList(out, doorsUsed);
		out.WritePooledString(lastDoor);
		out.WritePooledString(returnLevel);
		out.WritePooledString(returnTeleporter);
		out.WriteRaw4(lifetimeMoney);
		WriteNameIntMap(out, priceListPurchases);
		WriteNameIntMap(out, secretsFound);
		// Must stay last: a version 0 chunk ends just before it.
		out.WritePooledString(currentMusic);
	}

	void Persistent::Read(InputArchive& in)
	{
		ReadHeader(header, in);
		in.ExpectTag("Pent");
		const uint32_t version = in.ReadVersion(PentVersion);
		in.ReadPooledString(level);
		in.ReadPooledString(entrance);
		in.ReadPooledString(restartLevel);
		skipEntrySave = in.ReadBool();
		useSavedPosition = in.ReadBool();
		ReadVector(in, savedPosition);
		ReadVector(in, savedFacing);

		// Emptied first, so that the duplicate check below compares stored names with each other
		// and not with levels from before.
		levelData.clear();
		const uint32_t count = in.ReadCount(MinLevelDataBytes);
		for (uint32_t i = 0; i < count; ++i)
		{
			std::string name;
			in.ReadPooledString(name);
			uint8_t kind = 0;
			in.ReadRaw1(kind);
			// The order of the two checks picks the message: 5 fails here as no kind at all, while
			// 2 passes here and fails at the next check as a shared object.
			in.Check(kind < FirstInvalidKind, "Invalid smart object type");
			in.Check(kind < FirstSharedKind, "Contains non-unique shared_ptr which is not enabled.");
			std::shared_ptr<PersistentLevelData> data;
			// Kind 0 leaves the pointer null, and the entry is still added below.
			if (kind == UniqueObject)
			{
				data = std::make_shared<PersistentLevelData>();
				data->Read(in);
			}
			// emplace reports false when the name is already there.
			in.Check(levelData.emplace(std::move(name), std::move(data)).second, "Duplicate key in map");
		}

		in.ReadRaw4(health);
		in.ReadRaw4(lamp);
		in.ReadRaw4(water);
		in.ReadRaw4(steam);
		gutsUsed = in.ReadBool();
		in.ReadRaw4(timedEffectLeft);
		in.ReadRaw4(timedEffectTotal);
		in.ReadRaw4(experience);
		in.ReadRaw4(pendingExperience);
		in.ReadRaw4(alarmTriggerCount);
		in.ReadRaw4(money);
		in.ReadRaw4(cogs);
		resourceInventory.Read(in);
		upgrades.Read(in);
		collectibles.Read(in);
		collectorStats.Read(in);
		ReadNameList(in, doorSequence);
		questState.Read(in);
		conversationHistory.Read(in);
		ReadNameList(in, teleporters);
		ReadNameList(in, doorsUsed);
		in.ReadPooledString(lastDoor);
		in.ReadPooledString(returnLevel);
		in.ReadPooledString(returnTeleporter);
		in.ReadRaw4(lifetimeMoney);
		ReadNameIntMap(in, priceListPurchases);
		ReadNameIntMap(in, secretsFound);
		// Reset before the version test, so that a version 0 chunk does not leave the music of the
		// previous state behind.
		currentMusic = mapped_const_string_ref();
		if (version >= 1)
			in.ReadPooledString(currentMusic);
	}

	// Sets the starting values on top of the present state. Level data, price list purchases and
	// secrets found are not touched, and teleporters and conversations are added to those already
	// there.
	void Persistent::ApplyOutset(const OutsetDefinition& outset)
	{
		experience = outset.GetStartExperience(Experience());
		level = outset.level;
		entrance = outset.entrance;
		environmentOverride = {};
		money = outset.money;
		// The starting money counts as earned, so the lifetime total does not begin below the
		// purse.
		lifetimeMoney = outset.money;
		cogs = outset.cogs;
		upgrades.ApplyOutset(outset);
		questState.ApplyOutset(outset);
		collectibles.ApplyOutset(outset);

		// The slots are sized before the resources are added, so the inventory has its 20 slots
		// when the first one goes in.
		resourceInventory.slots.resize(OutsetResourceSlots);
		for (const auto& [resource, amount] : outset.resources)
			resourceInventory.Add(resource, amount);

		const auto& pickups = DefinitionTable<EditorPickupDefinition>::Instance();
		for (const mapped_const_string_ref& blueprint : outset.blueprints)
		{
			// A blueprint may be named by an editor pickup, whose value is then unlocked, or
			// directly by an upgrade. The pickup wins when both have the name; a name that is
			// neither is logged and skipped.
			if (const EditorPickupDefinition* pickup = pickups.Find(blueprint))
				upgrades.UnlockBlueprint(pickup->value);
			else if (DefinitionTable<UpgradeDefinition>::Instance().Find(blueprint) != nullptr)
				upgrades.UnlockBlueprint(blueprint);
			else
				VEK_LOG_ERROR("Outset '" << outset.name << "' uses missing blueprint '" << blueprint << "'.");
		}

		// Goes through UnlockTeleporter, so a name listed twice is kept once.
		for (const mapped_const_string_ref& teleporter : outset.teleporters)
			UnlockTeleporter(teleporter.ToStdString());
		for (const mapped_const_string_ref& conversation : outset.conversations)
			conversationHistory.Add(conversation);

		health = -1.0f;
		lamp = -1.0f;
		water = -1.0f;
		steam = -1.0f;
		header.deaths = outset.deaths;
		header.playTime = static_cast<double>(outset.playtime);
	}

	PersistentLevelData& Persistent::GetLevelData(const std::string& levelName)
	{
		// The subscript adds a null pointer for a new name, and the test below fills it. An entry
		// that was read as null gets its object here too. The result is a reference into the
		// object the map holds, so it must not be used after that entry is dropped, as Read does,
		// unless someone else shares the object.
		std::shared_ptr<PersistentLevelData>& data = levelData[levelName];
		if (data == nullptr)
			data = std::make_shared<PersistentLevelData>();
		return *data;
	}

	PersistentLevelData* Persistent::FindLevelData(const std::string& levelName) const
	{
		const auto entry = levelData.find(levelName);
		// Null has two meanings: no entry, or an entry without an object.
		return entry == levelData.end() ? nullptr : entry->second.get();
	}

	bool Persistent::HasLevelData(const std::string& levelName) const
	{
		// True also for an entry without an object, for which FindLevelData gives null; the two
		// are not interchangeable.
		return levelData.find(levelName) != levelData.end();
	}

	int32_t Persistent::CountCompletedLevels() const
	{
		return static_cast<int32_t>(std::count_if(levelData.begin(), levelData.end(),
			[](const auto& entry) { return entry.second != nullptr && entry.second->completed; }));
	}

	void Persistent::CompressLevelData()
	{
		for (auto& [name, data] : levelData)
			if (data != nullptr)
				data->Compress();
	}

	// The level is not stored but worked out from the experience, so a changed experience
	// definition changes it for existing saves as well.
	int32_t Persistent::GetPlayerLevel() const
	{
		return GetPlayerLevelForExperience(experience);
	}

	int32_t Persistent::GetPlayerLevelForExperience(int32_t amount) const
	{
		return Experience().GetLevel(amount);
	}

	bool Persistent::IsMaxPlayerLevel() const
	{
		return Experience().IsTopLevel(experience);
	}

	int32_t Persistent::GetExperienceIntoLevel() const
	{
		return Experience().GetExperienceIntoLevel(experience);
	}

	int32_t Persistent::GetExperienceToNextLevel() const
	{
		return Experience().GetExperienceToNextLevel(experience);
	}

	void Persistent::UnlockTeleporter(const std::string& name)
	{
		AppendOnce(teleporters, name);
	}

	void Persistent::RecordDoorUse(const std::string& door, const std::string& target)
	{
		// Both ends of the passage go into one list, so the door on the far side counts as used
		// too.
		AppendOnce(doorsUsed, door);
		AppendOnce(doorsUsed, target);
	}

	int32_t Persistent::GetPriceListPurchases(const mapped_const_string_ref& priceList) const
	{
		// Uses find and not the subscript, which would add an entry that is then saved.
		const auto entry = priceListPurchases.find(priceList);
		return entry == priceListPurchases.end() ? 0 : entry->second;
	}

	int32_t& Persistent::AddPriceListPurchase(const mapped_const_string_ref& priceList)
	{
		int32_t& count = priceListPurchases[priceList];
		// Stops at 2147483647, since going past it would be signed overflow.
		if (count < std::numeric_limits<int32_t>::max())
			++count;
		// Refers to the stored count itself, so a caller can change it through the result.
		return count;
	}

	int32_t Persistent::GetSecretsFound(const mapped_const_string_ref& levelName) const
	{
		const auto entry = secretsFound.find(levelName);
		return entry == secretsFound.end() ? 0 : entry->second;
	}

	int32_t Persistent::GetTotalSecretsFound() const
	{
		// Summed in 64 bits and clamped at the end: two counts of 2000000000 make 4000000000,
		// which comes back as 2147483647 instead of wrapping to a negative number.
		int64_t sum = 0;
		for (const auto& [name, count] : secretsFound)
			sum += count;
		return static_cast<int32_t>(std::clamp<int64_t>(
			sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
	}

	int32_t Persistent::GetAreaSecretsFound(const mapped_const_string_ref& area) const
	{
		const DefinitionTable<LevelDefinition>& levels = DefinitionTable<LevelDefinition>::Instance();
		int64_t sum = 0;
		// Counts for levels without a definition or in another area are left out. The local level
		// hides the member of that name.
		for (const auto& [name, count] : secretsFound)
			if (const LevelDefinition* level = levels.Find(name); level && level->areaName == area)
				sum += count;
		return static_cast<int32_t>(std::clamp<int64_t>(
			sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
	}
}
