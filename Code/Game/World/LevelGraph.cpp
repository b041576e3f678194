#include "Game/World/LevelGraph.h"

#include "Common/Shared/Color.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringTable.h"
#include "Common/Shared/StringTools.h"
#include "Game/World/DebugFillSink.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

namespace vek
{
	namespace
	{
		constexpr uint16_t CurrentVersion = 0;
		constexpr uint32_t DoorBytes = 14;
		constexpr uint32_t MarkerBytes = 10;

		// The fixed-width reads of the file, which never throw: once the archive
		// has failed, or when the bytes run out (which fails it), a read gives 0.
		template<class T>
		T ReadValue(InputArchive& archive)
		{
			static_assert(std::is_trivially_copyable_v<T>);
			T value{};
			if (archive.HasFailed())
				return value;
			try
			{
				archive.ReadBytes(sizeof(T), &value);
			}
			catch (const InputArchive::CorruptData&)
			{
				return T{};
			}
			return value;
		}

		// Fails the archive unless bytes more bytes are left, as a read of them
		// would, without reading them.
		bool Reserve(InputArchive& archive, uint64_t bytes)
		{
			if (!archive.HasFailed() && bytes <= archive.GetRemaining())
				return true;
			try
			{
				archive.CheckCount(archive.GetRemaining() + 1, 1);
			}
			catch (const InputArchive::CorruptData&)
			{
			}
			return false;
		}

		// The file does not bound its indices by the table, so one past it reads
		// as the empty name rather than outside the table.
		const std::string& TextAt(const StringTable& strings, uint16_t index)
		{
			static const std::string empty;
			return index < strings.size() ? strings[index] : empty;
		}

		mapped_const_string_ref ReadName(InputArchive& archive, const StringTable& strings)
		{
			return InternStdString(TextAt(strings, ReadValue<uint16_t>(archive)));
		}

		void ReadDoors(InputArchive& archive, const StringTable& strings, std::vector<LevelDoor>& doors)
		{
			for (LevelDoor& door : doors)
			{
				door.name = ReadName(archive, strings);
				door.targetLevelName = ReadName(archive, strings);
				door.targetDoorName = ReadName(archive, strings);
				door.x = ReadValue<float>(archive);
				door.y = ReadValue<float>(archive);
				door.targetLevel = nullptr;
				door.targetDoor = nullptr;
			}
		}

		void ReadMarkers(InputArchive& archive, const StringTable& strings, std::vector<LevelMarker>& markers)
		{
			for (LevelMarker& marker : markers)
			{
				marker.name = ReadName(archive, strings);
				marker.x = ReadValue<float>(archive);
				marker.y = ReadValue<float>(archive);
			}
		}

		// The first door of the list with the name, or null.
		LevelDoor* FindDoor(std::vector<LevelDoor>& doors, mapped_const_string_ref name)
		{
			const auto found =
				std::find_if(doors.begin(), doors.end(), [&](const LevelDoor& door) { return door.name == name; });
			return found == doors.end() ? nullptr : &*found;
		}
	}

	LevelGraph::LevelGraph()
	{
		levels.max_load_factor(1.0f);
		levels.rehash(11);
	}

	LevelGraph::~LevelGraph() = default;

	void LevelGraph::Load(AssetHandler& /*handler*/)
	{
		SetLoadState(StateLoading);
		const std::string fileName = GetName().ToStdString() + ".bin";
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(fileName, bytes, FileHandler::RootPath::Bundle, false);
		Read(bytes, size > 0 ? static_cast<uint32_t>(size) : 0, fileName);
		SetLoadState(StateLoaded);
	}

	void LevelGraph::Reload(AssetHandler& handler, const ChangedFileSet& changes)
	{
		const std::string fileName = GetName().ToStdString() + ".bin";
		const bool changed = std::any_of(changes.paths.begin(), changes.paths.end(),
			[&](const const_string_range& path) { return path.ToStringView() == fileName; });
		if (!changed)
			return;
		SetLoadState(StateReset);
		Load(handler);
	}

	void LevelGraph::Read(const SharedByteArray& bytes, uint32_t size, const std::string& fileName)
	{
		if (!bytes || size < 4 || std::memcmp(bytes.get(), "vklg", 4) != 0)
		{
			VEK_LOG_ERROR("Could not read level graph " << fileName << ".");
			return;
		}
		InputArchive archive(bytes, 4, size);

		StringTable strings;
		strings.Read(archive);
		if (!archive.HasFailed())
		{
			const uint16_t version = ReadValue<uint16_t>(archive);
			if (version > CurrentVersion)
			{
				VEK_LOG_ERROR("Level graph file version is newer. Current version is "
					<< CurrentVersion << ", but file version is " << version << ". Update the game.");
				return;
			}
		}

		levels.clear();
		const uint16_t levelCount = ReadValue<uint16_t>(archive);
		for (uint32_t i = 0; i < levelCount && !archive.HasFailed(); ++i)
		{
			const uint16_t nameIndex = ReadValue<uint16_t>(archive);
			// A record cut before its name is no level: it would otherwise
			// overwrite the level that string 0 names.
			if (archive.HasFailed())
				break;
			const std::string& name = TextAt(strings, nameIndex);
			// A name given twice: the later record overwrites the earlier.
			LevelNode& node = levels[name];
			node.name = InternStdString(name);
			node.isCave = ReadValue<uint8_t>(archive) != 0;
			node.width = ReadValue<int32_t>(archive);
			node.height = ReadValue<int32_t>(archive);
			uint16_t counts[4];
			for (uint16_t& count : counts)
				count = ReadValue<uint16_t>(archive);
			// Checked before anything is sized for them: counts the rest of the
			// file cannot hold end the reading like a cut file.
			const uint64_t needed = (uint64_t(counts[0]) + counts[1]) * DoorBytes +
				(uint64_t(counts[2]) + counts[3]) * MarkerBytes;
			if (!Reserve(archive, needed))
				std::fill(std::begin(counts), std::end(counts), uint16_t(0));
			node.doors.resize(counts[0]);
			node.secondDoors.resize(counts[1]);
			node.teleporters.resize(counts[2]);
			node.entityPositions.resize(counts[3]);
			ReadDoors(archive, strings, node.doors);
			ReadDoors(archive, strings, node.secondDoors);
			ReadMarkers(archive, strings, node.teleporters);
			ReadMarkers(archive, strings, node.entityPositions);
		}

		LinkDoors();
	}

	void LevelGraph::LinkDoors()
	{
		for (auto& [key, node] : levels)
		{
			// A door of the first list arrives at a door of the target's first
			// list, one of the second list at one of its second list.
			for (auto list : {&LevelNode::doors, &LevelNode::secondDoors})
				for (LevelDoor& door : node.*list)
				{
					door.targetLevel = nullptr;
					door.targetDoor = nullptr;
					const auto target = levels.find(door.targetLevelName.ToStdString());
					if (target == levels.end())
					{
						VEK_LOG_WARNING(
							"Level graph door " << door.name << " points to missing level: " << door.targetLevelName);
						continue;
					}
					door.targetLevel = &target->second;
					if (!door.targetDoorName.empty())
						door.targetDoor = FindDoor(target->second.*list, door.targetDoorName);
				}
		}
	}

	void LevelGraph::DrawDebugOverview(IDebugFillSink& sink, const fpRect& viewport) const
	{
		constexpr float Scale = 0.011f;  // pixels per world unit
		constexpr float TileUnits = 120.0f;
		constexpr float MarkerSize = 5.28f;
		const Color32 levelColour = Color4{0.4f, 0.4f, 0.4f, 0.4f}.ToPremultipliedColor32();
		const Color32 caveColour = Color4{0.2f, 0.2f, 0.2f, 0.4f}.ToPremultipliedColor32();

		// Shows that the overview is being drawn at all, whatever the viewport.
		sink.AddFill(fpRect{0.0f, 0.0f, 10.0f, 10.0f}, 0.0f, Color32::Green());

		const float left = viewport.x + 20.0f;
		float x = left;
		float y = viewport.y + 80.0f;
		float rowHeight = 0.0f;
		for (const auto& [key, node] : levels)
		{
			const fpRect box{x, y, float(node.width) * TileUnits * Scale, float(node.height) * TileUnits * Scale};
			sink.AddFill(box, 0.0f, node.isCave ? caveColour : levelColour);
			for (const LevelDoor& door : node.doors)
				sink.AddFill(fpRect{x + door.x * Scale, y + door.y * Scale, MarkerSize, MarkerSize}, 0.0f,
					Color32::Blue());
			for (const LevelMarker& teleporter : node.teleporters)
				sink.AddFill(fpRect{x + teleporter.x * Scale, y + teleporter.y * Scale, MarkerSize, MarkerSize}, 0.0f,
					Color32::Green());

			rowHeight = std::max(rowHeight, (float(node.height) + 20.0f) * TileUnits * Scale);
			x += (float(std::max(node.width, 100)) + 20.0f) * TileUnits * Scale;
			if (x > viewport.width - 300.0f)
			{
				x = left;
				y += rowHeight;
			}
		}
	}
}
