#pragma once

namespace vek
{
	// Gives the registry the functions of the generic leaf kinds: Message
	// (logs its "Text" at INFO each time it runs), Wait ("Time"; 0 never
	// ends), WaitRandom ("Min", "Max"; Max 0 never ends), Sound ("Cue" at the
	// centre of the entity's bounds, "Volume", "Pitch"), Reset (the entity's
	// behaviour restarts at its next update) and Counter ("Mode" one of
	// "test_equal", "test_greater_or_equal", "set", "add", else a WARNING and
	// "test_equal"; "Value"). A kind that needs the entity or its behaviour
	// component and finds none succeeds doing nothing. Needs
	// RegisterBehaviorNodeKinds first.
	void RegisterBehaviorLeafs();
}
