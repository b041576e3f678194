#pragma once

#include <iosfwd>
#include <string>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// A stretch of scripted play that runs over many updates (walking through
	// a door, the player's death, a scripted walk). The level state keeps the
	// running ones, shared, in the order they started; each kind derives from
	// this and its driver sets done when it has finished.
	class Sequence
	{
	public:
		Sequence() = default;
		virtual ~Sequence() = default;
		Sequence(const Sequence&) = delete;
		Sequence& operator=(const Sequence&) = delete;

		// Set by the sequence's driver when it has finished; a finished entry
		// is dropped from the list on the sequence simulator's next update.
		bool done = false;
		// Set when the player asked to skip it; each kind decides what that
		// does (a wait ends at once).
		bool skipRequested = false;
		// The name its starter gave, often empty.
		std::string label;
		// The name the kind is registered under ("Death", "WalkTo", "enter_door"
		// ...); set by SequenceRegistry::Create, never by the sequence itself.
		// Saved games store it, so its text and case never change.
		std::string typeName;

		// The "SeqN" chunk's base part: the tag, version 0, done, skipRequested
		// and label. Each kind writes its own version and fields after it;
		// typeName is not part of the chunk (the list writes it before).
		virtual void Save(OutputArchive& out) const;
		// Reads what Save wrote. Throws InputArchive::CorruptData: "Invalid
		// tag", "Invalid version", "Invalid bool value", "Invalid enum value."
		// for a kind's state out of its range, "Unexpected end of stream".
		virtual void Load(InputArchive& in);

		// The type name, then "(label)" when there is a label.
		std::ostream& Describe(std::ostream& out) const;
	};
}
