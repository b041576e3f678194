/*
 * Keeps a config as a list of raw text lines and parses them anew on each lookup, so there is no
 * index to keep in step with edits, and unrecognised lines survive a save. SplitConfigLine decides
 * what counts as a key line, and GetLine, FindKey and RemoveLaterLines rest on it. Load reads the
 * shipped defaults and the user's copy side by side, compares their versions and returns one of
 * the two objects. When a key stands on several lines, the first one answers lookups and receives
 * new values.
 */
#include "Common/Engine/ConfigFile.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/StringTools.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr const char* VersionKey = "version";
		constexpr const char* LineBreak = "\r\n";

		// The whole text as a decimal int, nothing before or after it.
		bool ToInt(const std::string& text, int& out)
		{
			const char* begin = text.data();
			const char* end = begin + text.size();
			// from_chars reports overflow and takes no leading blank or plus sign. For "12a" it
			// has already stored 12 in out when the end test fails, so callers must go by the
			// result and not by out.
			const auto result = std::from_chars(begin, end, out);
			return result.ec == std::errc() && result.ptr == end;
		}
	}

	bool SplitConfigLine(const std::string& line, std::string& key, std::string& value)
	{
		// One run of '=' signs: "a == b" is a key line (the signs touch), "a = b=c"
		// and "a = b =" are not. A blank value is still a key line, so an action
		// saved with no buttons ("jump = ") keeps its line and can be saved again.
		const std::size_t first = line.find('=');
		if (first == std::string::npos)
			return false;
		const std::size_t afterRun = line.find_first_not_of('=', first);
		if (afterRun != std::string::npos && line.find('=', afterRun) != std::string::npos)
			return false;
		std::string trimmedKey = TrimString(line.substr(0, first));
		if (trimmedKey.empty())
			return false;
		// The outputs are written only once the line has passed the tests, so a caller's strings
		// keep their old contents when the result is false.
		key = std::move(trimmedKey);
		value = afterRun == std::string::npos ? std::string() : TrimString(line.substr(afterRun));
		return true;
	}

	ConfigFile::ConfigFile(std::string name) : name_(std::move(name)) {}

	std::shared_ptr<ConfigFile> ConfigFile::Load(const std::string& name, const std::string& defaultsFolder)
	{
		auto defaults = std::make_shared<ConfigFile>(name);
		defaults->LoadDefaults(defaultsFolder);

		auto user = std::make_shared<ConfigFile>(name);
		VEK_LOG_INFO("Loading config from " << name);

		std::shared_ptr<ConfigFile> result;
		if (!user->Read())
		{
			VEK_LOG_INFO("Could not load config, reverting to default.");
			result = defaults;
		}
		else
		{
			// Versions compare as integers, so 1.10 is newer than 1.9. A user's copy without a
			// readable version counts as 0.0 and loses to defaults of major 1 or higher.
			const auto [userMajor, userMinor] = user->GetVersion();
			const auto [defaultMajor, defaultMinor] = defaults->GetVersion();
			if (userMajor < defaultMajor)
			{
				VEK_LOG_INFO("Detected major change in config file, version " << userMajor << "." << userMinor
					<< " to version " << defaultMajor << "." << defaultMinor);
				result = defaults;
			}
			else if (userMinor < defaultMinor)
			{
				VEK_LOG_INFO("Detected minor change in config file, upgrading version " << userMajor << "."
					<< userMinor << " to version " << defaultMajor << "." << defaultMinor);
				// Every user line counts, wherever it stands; only the first line of a
				// key is carried, the one the user's copy itself would have answered
				// with.
				std::unordered_set<std::string> carried;
				std::string key;
				std::string value;
				std::string unused;
				for (std::size_t i = 0; i < user->GetLineCount(); ++i)
				{
					// With user lines "jump = A" and "jump = B", A is carried and the second line
					// is skipped, because insert reports the key as present. GetLine passes over
					// the version line, so the result keeps the defaults' version and, once saved,
					// is not upgraded again.
					if (!user->GetLine(i, value, key) || !carried.insert(key).second)
						continue;
					if (defaults->FindKey(key, unused) >= 0)
						defaults->SetValue(key, value);
				}
				result = defaults;
			}
			else
			{
				return user;
			}
		}
		result->Save();
		return result;
	}

	void ConfigFile::LoadDefaults(const std::string& defaultsFolder)
	{
		lines_.clear();
		const std::string pattern = "default_" + GetBaseName(name_).ToStdString() + "*.cfg";
		std::vector<std::string> paths;
		FileHandler::FindFiles(FileHandler::RootPath::Bundle, paths, defaultsFolder, pattern.c_str(), true);
		// The order matters when two files define the same key: FindKey stops at the first line,
		// so the file whose path sorts first wins. The same goes for the version line.
		std::sort(paths.begin(), paths.end());
		for (const std::string& path : paths)
		{
			std::vector<std::string> fileLines;
			ReadTextFileLines(path, fileLines, FileHandler::RootPath::Bundle, true);
			lines_.insert(lines_.end(), std::make_move_iterator(fileLines.begin()),
				std::make_move_iterator(fileLines.end()));
			lines_.emplace_back();
		}
	}

	bool ConfigFile::Read()
	{
		lines_.clear();
		return ReadTextFileLines(name_, lines_, FileHandler::RootPath::SaveData, false) > 0;
	}

	bool ConfigFile::ReadFromBundle(const std::string& folder)
	{
		lines_.clear();
		return ReadTextFileLines(folder + "/" + name_, lines_, FileHandler::RootPath::Bundle, false) > 0;
	}

	bool ConfigFile::Save() const
	{
		std::string text;
		for (std::size_t i = 0; i < lines_.size(); ++i)
		{
			// The break goes between lines, so "a = 1" followed by an empty line is written as "a
			// = 1" and one CR LF.
			if (i > 0)
				text += LineBreak;
			text += lines_[i];
		}
		return FileHandler::WriteFile(name_, text.size(), text.data(), FileHandler::WriteWithoutBackup);
	}

	std::pair<int, int> ConfigFile::GetVersion() const
	{
		std::string value;
		if (FindKey(VersionKey, value) < 0)
			return {0, 0};
		std::vector<std::string> pieces;
		SplitStringInto(pieces, value, ".");
		int major = 0;
		int minor = 0;
		// The count is tested first because the pieces are then indexed. Zeros are returned
		// explicitly because a text such as "3.x" has already set major to 3.
		if (pieces.size() != 2 || !ToInt(pieces[0], major) || !ToInt(pieces[1], minor))
			return {0, 0};
		return {major, minor};
	}

	bool ConfigFile::GetLine(std::size_t index, std::string& value, std::string& key) const
	{
		if (index >= lines_.size())
			return false;
		// Locals take the split, so the version line, which splits without trouble, leaves the
		// caller's strings untouched too.
		std::string lineKey;
		std::string lineValue;
		if (!SplitConfigLine(lines_[index], lineKey, lineValue) || lineKey == VersionKey)
			return false;
		key = std::move(lineKey);
		value = std::move(lineValue);
		return true;
	}

	int ConfigFile::FindKey(const std::string& key, std::string& value) const
	{
		const std::string wanted = TrimString(key);
		std::string lineKey;
		std::string lineValue;
		for (std::size_t i = 0; i < lines_.size(); ++i)
		{
			if (SplitConfigLine(lines_[i], lineKey, lineValue) && lineKey == wanted)
			{
				value = std::move(lineValue);
				return static_cast<int>(i);
			}
		}
		return -1;
	}

	void ConfigFile::SetValue(const std::string& key, const std::string& value)
	{
		const int index = FindKey(key, oldValue_);
		if (index < 0)
			return;
		// The new line must still pass SplitConfigLine to be found again: the value "b=c" would
		// give "a = b=c", which is no key line.
		lines_[static_cast<std::size_t>(index)] = key + " = " + value;
	}

	void ConfigFile::RemoveLaterLines(const std::string& key)
	{
		const std::string wanted = TrimString(key);
		std::string lineKey;
		std::string lineValue;
		bool seen = false;
		std::vector<std::string> kept;
		kept.reserve(lines_.size());
		for (std::string& line : lines_)
		{
			// exchange runs only for lines of the wanted key and returns the old flag: false for
			// the first, which is kept, and true from then on. So "a = 1", "b = 2", "a = 3"
			// becomes "a = 1", "b = 2". Indices obtained from FindKey earlier may no longer fit.
			if (SplitConfigLine(line, lineKey, lineValue) && lineKey == wanted && std::exchange(seen, true))
				continue;
			kept.push_back(std::move(line));
		}
		lines_ = std::move(kept);
	}

	void ConfigFile::AddLine(std::string line)
	{
		lines_.push_back(std::move(line));
	}
}
