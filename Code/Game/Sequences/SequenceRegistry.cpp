/*
 * Maps type names to functions that build the matching sequence. The table is made on the first
 * call to Register or Create, already holding the built-in kinds, so either may be called first,
 * even during static start-up. Names are compared exactly, with case.
 */
#include "Game/Sequences/SequenceRegistry.h"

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

#include <map>

namespace vek::SequenceRegistry
{
	namespace
	{
		// Wraps the construction of one kind so that all of them fit the same function type; the
		// result is handed over as the base class, whose virtual destructor lets it be deleted
		// that way.
		template<class T>
		CreateFunction Maker()
		{
			return [] { return std::unique_ptr<Sequence>(std::make_unique<T>()); };
		}

		// One explicit list rather than registrations scattered over the
		// kinds' files, so no kind depends on the order of static start-up.
		std::map<std::string, CreateFunction>& Table()
		{
			static std::map<std::string, CreateFunction> table{
				{"Death", Maker<SequenceDeath>()},
				{"EndGame", Maker<SequenceEndGame>()},
				{"enter_door", Maker<SequenceEnterDoor>()},
				{"exit_door", Maker<SequenceExitDoor>()},
				{"conversation", Maker<SequenceConversation>()},
				{"gain_ability", Maker<SequenceGainAbility>()},
				{"SteamPack", Maker<SequenceSteamPack>()},
				{"zevivav_teleport", Maker<SequenceZevivavTeleport>()},
				{"wait", Maker<SequenceWait>()},
				{"WalkTo", Maker<SequenceWalkTo>()},
			};
			return table;
		}
	}

	bool Register(const std::string& name, CreateFunction create)
	{
		// emplace leaves an existing entry alone, so a built-in kind cannot be replaced.
		return Table().emplace(name, std::move(create)).second;
	}

	std::unique_ptr<Sequence> Create(const std::string& name)
	{
		const auto found = Table().find(name);
		if (found == Table().end())
			return nullptr;
		std::unique_ptr<Sequence> sequence = found->second();
		// Set here so that SaveSequenceList later writes the very name that finds this kind again.
		// A registered function must therefore return an object, not null.
		sequence->typeName = name;
		return sequence;
	}
}
