#pragma once

#include "Common/Shared/LineLookup.h"

#include <map>
#include <string>

namespace vek::test
{
	// Lines as the localisation handler would hold them, installed as the
	// program's line lookup for the object's lifetime.
	class FakeLines : public ILineLookup
	{
	public:
		explicit FakeLines(std::map<std::string, std::string> lines) : lines_(std::move(lines)) { SetLineLookup(this); }
		~FakeLines() override { SetLineLookup(nullptr); }
		FakeLines(const FakeLines&) = delete;
		FakeLines& operator=(const FakeLines&) = delete;

		const std::string* FindLine(const char* key) const override
		{
			const auto found = lines_.find(key);
			return found == lines_.end() ? nullptr : &found->second;
		}

	private:
		std::map<std::string, std::string> lines_;
	};
}
