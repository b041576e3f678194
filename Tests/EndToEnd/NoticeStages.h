#pragma once

#include "ProgramDriver.h"

// The town's notice board as a player reads it.
namespace vek::test
{
	// In the town: up to the notice board, its notice opened with the
	// interact button; its picture and title seen, its text read page by
	// page with the accept key (each page after the first opening with the
	// ellipsis), the last answering the notice with 0 and ending the talk.
	// False after a failure naming the stage.
	bool ReadTheNotice(ProgramDriver& driver);
}
