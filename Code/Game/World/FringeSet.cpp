#include "Game/World/FringeSet.h"

namespace vek
{
	void FringeSet::Load(AssetHandler&)
	{
		SetLoadState(StateLoading);
		SetLoadState(StateLoaded);
	}

	void FringeSet::Reload(AssetHandler&, const ChangedFileSet&) {}
}
