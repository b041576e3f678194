#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Core/GameEvents.h"
#include "Game/LevelRuntimeState.h"
#include "Game/Snapshot.h"
#include "Game/State/CheckpointState.h"
#include "Game/State/Persistent.h"
#include "Support/TestGameWorld.h"

#include <memory>
#include <string>

namespace vek::test
{
	// A test game world for the game object's tests, counting the game-wide
	// events the game fires.
	class GameFixture : public GameComponentTypesFixture
	{
	protected:
		GameFixture()
		{
			connections_.push_back(GameEvents::SaveGameEvent.Connect([this] { ++saves; }));
			connections_.push_back(GameEvents::CheckpointEvent.Connect([this] { ++checkpoints; }));
			connections_.push_back(GameEvents::StoreLevelStateEvent.Connect([this] { ++storeRequests; }));
		}

		// Stored data for the level, as a visit before left it: the saved
		// state of a level without embedded tiles, spawn zones or entities,
		// and the fresh flag.
		void StoreLevelData(const std::string& level, bool fresh)
		{
			PersistentLevelData& data = game_.persistent->GetLevelData(level);
			OutputArchive out(64);
			out.WriteTag("PLDT", 0);
			out.WriteTag("RMsk", 0);
			out.WriteVarint(0);
			out.WriteVarint(0);
			WriteNoEntities(out);
			data.blobSize = out.GetSize();
			data.blob = out.ShareBytes();
			data.isFresh = fresh;
		}

		// An "ENTS" section without entities.
		static void WriteNoEntities(OutputArchive& out)
		{
			out.WriteTag("ENTS", 1);
			out.WriteVarint(0);
			out.WriteRaw4(uint32_t{0});
			LevelState empty;
			empty.entitySystem.Save({}, 0, out);
		}

		// A snapshot of the kind over an empty level: the persistent state's
		// part, then a level part that holds nothing.
		std::shared_ptr<Snapshot> SnapshotWithData(int32_t kind)
		{
			auto snapshot = std::make_shared<Snapshot>();
			OutputArchive out(1024);
			if (kind == Snapshot::Checkpoint)
				WriteCheckpointState(*game_.persistent, out);
			else
				game_.persistent->Write(out);
			snapshot->levelOffset = out.GetSize();
			LevelState empty;
			WriteLevelRuntimeState(empty, out);
			WriteNoEntities(out);
			snapshot->kind = kind;
			snapshot->size = out.GetSize();
			snapshot->data = out.ShareBytes();
			return snapshot;
		}

		TestGameWorld game_;
		int saves = 0;
		int checkpoints = 0;
		int storeRequests = 0;

	private:
		std::vector<EventConnection> connections_;
	};
}
