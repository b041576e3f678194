#include "Game/Snapshot.h"

#include "Common/Script/ScriptGraphState.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Core/GameWorld.h"
#include "Game/LevelRuntimeState.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/CheckpointState.h"
#include "Game/State/Persistent.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vek
{
	namespace
	{
		// Kind (1 byte), size and level offset (4 bytes each).
		constexpr uint32_t FileHeadBytes = 9;
		// The entity system's save modes: a quick save keeps more than a
		// checkpoint.
		constexpr uint8_t QuickSaveMode = 2;
		constexpr uint8_t CheckpointMode = 1;
	}

	void Snapshot::TakeQuickSave(GameWorld& world, SimulatorCollection& simulators)
	{
		Take(world, simulators, QuickSave);
	}

	void Snapshot::TakeCheckpoint(GameWorld& world, SimulatorCollection& simulators)
	{
		Take(world, simulators, Checkpoint);
	}

	void Snapshot::Take(GameWorld& world, SimulatorCollection& simulators, int32_t takenKind)
	{
		// A level's next snapshot is about as large as its last: room for that
		// at once, instead of growing through a dozen copies of the bytes.
		OutputArchive out(std::max<uint32_t>(1024, size));
		if (takenKind == QuickSave)
			world.persistent->Write(out);
		else
			WriteCheckpointState(*world.persistent, out);
		levelOffset = out.GetSize();
		WriteLevelRuntimeState(world.levelState, out);
		simulators.GetBirthSimulator().SaveEntities(
			out, EntitySelection::AllEntities, takenKind == QuickSave ? QuickSaveMode : CheckpointMode);
		WriteScriptGraphState(world.levelState.scriptGraph.get(), out);
		size = out.GetSize();
		data = out.ShareBytes();
		kind = takenKind;
	}

	void Snapshot::RestorePersistent(Persistent& persistent) const
	{
		InputArchive in(data, size);
		if (kind == QuickSave)
			persistent.Read(in);
		else if (kind == Checkpoint)
			ReadCheckpointState(persistent, in);
	}

	std::unique_ptr<ScriptGraphState> Snapshot::RestoreLevel(SimulatorCollection& simulators, LevelState& level) const
	{
		// One archive over the whole data, read from the level offset: names
		// in the level part may refer back to copies in the persistent part.
		InputArchive in(data, levelOffset < size ? levelOffset : size, size);
		ReadLevelRuntimeState(level, in);
		simulators.GetPhysicsSimulator().CreateStaticSolids(level.level.solidRects);
		simulators.GetBirthSimulator().LoadEntities(in, EntitySelection::AllEntities);
		simulators.GetLevelSimulator().RecheckLevelDone(true);
		// Snapshots taken before scripts were kept end here.
		if (in.GetRemaining() == 0)
			return nullptr;
		return std::make_unique<ScriptGraphState>(ReadScriptGraphState(in));
	}

	bool Snapshot::WriteToFile(const std::string& fileName) const
	{
		std::vector<unsigned char> bytes;
		bytes.reserve(std::max<std::size_t>(1024, FileHeadBytes + std::size_t(size)));
		bytes.resize(FileHeadBytes);
		bytes[0] = static_cast<unsigned char>(kind);
		std::memcpy(bytes.data() + 1, &size, 4);
		std::memcpy(bytes.data() + 5, &levelOffset, 4);
		if (size > 0)
			bytes.insert(bytes.end(), data.get(), data.get() + size);
		return FileHandler::WriteFile(fileName, bytes.size(), bytes.data(), FileHandler::WriteWithoutBackup);
	}

	bool Snapshot::ReadFromFile(const std::string& fileName)
	{
		SharedByteArray file;
		const int read = FileHandler::ReadFile(fileName, file, FileHandler::RootPath::SaveData, false);
		if (read <= 0 && !FileHandler::FileExists(FileHandler::RootPath::SaveData, fileName))
		{
			VEK_LOG_ERROR("Failed to read snapshot from file: " << fileName);
			Clear();
			return false;
		}
		const uint64_t length = read > 0 ? uint64_t(read) : 0;
		if (length < FileHeadBytes)
		{
			Clear();
			return false;
		}
		uint32_t storedSize = 0;
		uint32_t storedOffset = 0;
		std::memcpy(&storedSize, file.get() + 1, 4);
		std::memcpy(&storedOffset, file.get() + 5, 4);
		// Checked before the array is made: a damaged head could ask for
		// gigabytes.
		if (uint64_t(storedSize) > length - FileHeadBytes)
		{
			Clear();
			return false;
		}
		kind = file[0];
		size = storedSize;
		levelOffset = storedOffset;
		data = SharedByteArray(new unsigned char[size > 0 ? size : 1]);
		if (size > 0)
			std::memcpy(data.get(), file.get() + FileHeadBytes, size);
		return true;
	}

	void Snapshot::Clear()
	{
		data.reset();
		size = 0;
		levelOffset = 0;
	}
}
