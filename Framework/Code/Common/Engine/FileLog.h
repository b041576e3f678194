#pragma once

#include "Common/Shared/Log.h"

#include <string>

// The log's second sink: every entry from its creation on, one formatted line
// each, in a file of the save folder ("log.txt" for the program), replaced on
// each run. One program-wide stream, closed until Create.
//
// Lines are buffered, not flushed one by one: a fatal entry (through the
// LogHandler's flush of its sinks), Close or a full buffer writes them out. The
// stream has its own lock besides the sink table's, so a flush or a close from
// any thread never meets a line being written.
namespace vek::FileLog
{
	// Opens the file under the save folder, truncating it, adds the sink (every
	// channel, every level) to the LogHandler, which must exist, and logs
	// "FileLog created: " and the full path as the file's first line. Nothing
	// happens when the file is already open; a file that cannot be opened leaves
	// the log without a file, silently.
	void Create(const std::string& fileName);

	bool IsOpen();

	// Writes the formatted line when the file is open; the level is not used.
	void WriteLine(const std::string& line, const LogHandler::LevelType& level);

	// Writes out the buffered lines. The sink's flush callback: LogFatal's flush
	// of the sinks runs it before the FatalError is thrown.
	void Flush();

	// Flushes and closes the file when it is open. The sink stays in the
	// LogHandler and writes nothing from then on, also after a later Create.
	void Close();
}
