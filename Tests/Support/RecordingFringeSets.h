#pragma once

#include "Common/Engine/AssetHandler.h"
#include "Game/World/FringeSet.h"

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// Stands in for the fringe sets in a cache: registered under FringeSet's own
	// type (before anything else registers it), it makes sets that load nothing
	// and note the name of every set the cache loads, in order.
	class RecordingFringeSets
	{
	public:
		explicit RecordingFringeSets(AssetHandler& handler)
		{
			handler.RegisterAssetType(typeid(FringeSet), "FringeSet",
				[names = names_] { return std::make_shared<Recording>(names); });
		}

		const std::vector<std::string>& Names() const { return *names_; }

	private:
		using NameList = std::shared_ptr<std::vector<std::string>>;

		class Recording : public FringeSet
		{
		public:
			explicit Recording(NameList names) : names_(std::move(names)) {}

			void Load(AssetHandler&) override
			{
				names_->push_back(GetName().ToStdString());
				SetLoadState(StateLoading);
				SetLoadState(StateLoaded);
			}

		private:
			NameList names_;
		};

		NameList names_ = std::make_shared<std::vector<std::string>>();
	};
}
