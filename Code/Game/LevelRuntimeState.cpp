/*
 * Stores a level's changing state in an archive and loads it back, as one stream in a fixed order.
 * WriteLevelRuntimeState and ReadLevelRuntimeState are the entry points and go through the same
 * parts in the same sequence. The helpers come in pairs that must agree byte for byte, because
 * nothing here writes a length by which a part could be skipped. Loading overwrites the level in
 * place, part by part.
 */
#include "Game/LevelRuntimeState.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Behaviors/BehaviorEvent.h"
#include "Game/Sequences/SequenceList.h"

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The least bytes of one stored element, by which a count is checked
		// before anything is sized for it.
		constexpr uint32_t EmbeddedTileBytes = 9;
		// One byte each, at their shortest, for the version, the name and the two varints.
		constexpr uint32_t SpawnZoneBytes = 4;
		// Version 1, name 1, from and to 8 each, flags 4, three bools 3 and extent 4: 1 + 1 + 16 +
		// 4 + 3 + 4 = 29. A field added to the record changes this sum.
		constexpr uint32_t CameraLimitBytes = 29;
		constexpr uint32_t RectangleBytes = 16;
		constexpr uint32_t CrumbleTileBytes = 8;

		void WriteCameraLimits(OutputArchive& out, const std::vector<CameraLimit>& limits)
		{
			out.WriteVarint(static_cast<uint32_t>(limits.size()));
			for (const CameraLimit& limit : limits)
			{
				out.WriteVarint(0);
				out.WritePooledString(limit.name);
				out.WriteRaw8(limit.from);
				out.WriteRaw8(limit.to);
				out.WriteRaw4(limit.flags);
				// Any nonzero value is stored as true and comes back as 1, so a 3 in crossed would
				// not survive the trip.
				out.WriteBool(limit.crossed != 0);
				out.WriteBool(limit.released != 0);
				out.WriteBool(limit.enabled != 0);
				out.WriteRaw4(limit.extent);
			}
		}

		void ReadCameraLimits(InputArchive& in, std::vector<CameraLimit>& limits)
		{
			const uint32_t count = in.ReadCount(CameraLimitBytes);
			limits.resize(count);
			for (CameraLimit& limit : limits)
			{
				in.ReadVersion(0);
				in.ReadPooledString(limit.name);
				in.ReadRaw8(limit.from);
				in.ReadRaw8(limit.to);
				in.ReadRaw4(limit.flags);
				limit.crossed = in.ReadBool() ? 1 : 0;
				limit.released = in.ReadBool() ? 1 : 0;
				limit.enabled = in.ReadBool() ? 1 : 0;
				in.ReadRaw4(limit.extent);
			}
		}

		// Writes the elements as they lie in memory, so T must be trivially copyable and free of
		// padding. The readers take fixed sizes, 16 bytes for a rectangle and 8 for a tile, and
		// sizeof(T) has to match them: three tiles give the count 3 and then 24 bytes.
		template<class T>
		void WriteBlock(OutputArchive& out, const std::vector<T>& list)
		{
			out.WriteVarint(static_cast<uint32_t>(list.size()));
			out.WriteBytes(list.data(), static_cast<uint32_t>(list.size() * sizeof(T)));
		}

		void ReadRectangles(InputArchive& in, std::vector<fpRect>& list)
		{
			const uint32_t count = in.ReadCount(RectangleBytes);
			list.resize(count);
			in.ReadRawArray16(list.data(), count);
		}

		void ReadTiles(InputArchive& in, std::vector<iVector2>& list)
		{
			const uint32_t count = in.ReadCount(CrumbleTileBytes);
			list.resize(count);
			in.ReadRawArray8(list.data(), count);
		}

		void WriteAlarm(OutputArchive& out, const LevelState::AlarmState& alarm)
		{
			out.WriteTag("ALst", 0);
			out.WriteBool(alarm.on);
			out.WriteBool(alarm.held);
			out.WriteRaw4(alarm.remaining);
			out.WriteRaw4(alarm.quietTime);
			out.WriteRaw4(alarm.nextAutomaticAlarm);
		}

		// The cooldown is not stored: it keeps its value.
		void ReadAlarm(InputArchive& in, LevelState::AlarmState& alarm)
		{
			in.ExpectTag("ALst");
			in.ReadVersion(0);
			alarm.on = in.ReadBool();
			alarm.held = in.ReadBool();
			in.ReadRaw4(alarm.remaining);
			in.ReadRaw4(alarm.quietTime);
			in.ReadRaw4(alarm.nextAutomaticAlarm);
		}
	}

	void WriteEmbeddedTileMap(OutputArchive& out, const EmbeddedTileMap& map)
	{
		out.WriteTag("RMsk", 0);
		out.WriteVarint(static_cast<uint32_t>(map.size()));
		for (const auto& [tile, name] : map)
		{
			out.WriteRaw4(tile.x);
			out.WriteRaw4(tile.y);
			out.WritePooledString(name);
		}
	}

	void ReadEmbeddedTileMap(InputArchive& in, EmbeddedTileMap& map)
	{
		in.ExpectTag("RMsk");
		in.ReadVersion(0);
		map.clear();
		const uint32_t count = in.ReadCount(EmbeddedTileBytes);
		map.Reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			iVector2 tile;
			in.ReadRaw4(tile.x);
			in.ReadRaw4(tile.y);
			mapped_const_string_ref name;
			in.ReadPooledString(name);
			// Insert reports false in second when the tile is already there; a repeated tile ends
			// the load instead of one name silently winning.
			in.Check(map.Insert(tile, name).second, "Duplicate key in map");
		}
	}

	void WriteSpawnZoneMap(const LevelState::SpawnZoneMap& map, OutputArchive& out)
	{
		out.WriteVarint(static_cast<uint32_t>(map.size()));
		for (const auto& [name, numbers] : map)
		{
			out.WriteVarint(0);
			out.WritePooledString(name);
			// A negative number travels as its unsigned bit pattern: -1 goes out as 4294967295,
			// and the cast in ReadSpawnZoneMap turns it back.
			out.WriteVarint(static_cast<uint32_t>(numbers.first));
			out.WriteVarint(static_cast<uint32_t>(numbers.second));
		}
	}

	void ReadSpawnZoneMap(LevelState::SpawnZoneMap& map, InputArchive& in)
	{
		// Read before the map is emptied: a count that is refused leaves the old zones in place,
		// unlike in ReadEmbeddedTileMap.
		const uint32_t count = in.ReadCount(SpawnZoneBytes);
		map.clear();
		map.Reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			in.ReadVersion(0);
			mapped_const_string_ref name;
			in.ReadPooledString(name);
			const int32_t first = static_cast<int32_t>(in.ReadVarint());
			const int32_t second = static_cast<int32_t>(in.ReadVarint());
			in.Check(map.Insert(name, std::pair<int32_t, int32_t>{first, second}).second, "Duplicate key in map");
		}
	}

	void WriteLevelRuntimeState(const LevelState& level, OutputArchive& out)
	{
		// A part added here has to be added at the same place in ReadLevelRuntimeState, or the
		// parts after it are read from the wrong bytes.
		level.tileFlags.WriteChunk(out);
		WriteEmbeddedTileMap(out, level.tileTable);
		WriteBehaviorEvents(out, level.behaviorEvents);
		SaveSequenceList(level.activeSequences, out);
		WriteCameraLimits(out, level.level.cameraLimits);
		WriteBlock(out, level.level.solidRects);
		WriteBlock(out, level.level.noTeleportRects);
		WriteBlock(out, level.collisionList);
		WriteBlock(out, level.levelList);
		out.WriteVarint(level.buddyId);
		WriteSpawnZoneMap(level.spawnZones, out);
		WriteAlarm(out, level.alarmState);
	}

	void ReadLevelRuntimeState(LevelState& level, InputArchive& in)
	{
		level.tileFlags.ReadChunk(in);
		ReadEmbeddedTileMap(in, level.tileTable);
		ReadBehaviorEvents(in, level.behaviorEvents);
		LoadSequenceList(level.activeSequences, in);
		ReadCameraLimits(in, level.level.cameraLimits);
		ReadRectangles(in, level.level.solidRects);
		ReadRectangles(in, level.level.noTeleportRects);
		ReadTiles(in, level.collisionList);
		ReadTiles(in, level.levelList);
		level.buddyId = in.ReadVarint();
		ReadSpawnZoneMap(level.spawnZones, in);
		ReadAlarm(in, level.alarmState);
	}
}
