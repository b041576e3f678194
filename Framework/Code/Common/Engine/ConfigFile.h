#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	// A small versioned text file of "key = value" lines, such as the controls
	// files. The game ships its defaults in the bundle as "default_" + the base
	// name + anything + ".cfg" in a defaults folder; the user's copy lives in the
	// save folder under the file's own name.
	//
	// A key line holds exactly one run of '=' signs with a non-blank key before
	// it; the key and the value (which may be blank) are trimmed of white space.
	// Every other line (blank lines, comments, "a = b=c") is kept as it stands and
	// ignored by the key operations. The key line "version" holds major.minor.
	//
	// Main thread only.
	class ConfigFile
	{
	public:
		explicit ConfigFile(std::string name);

		// The configuration to use for the name: the user's copy when its version
		// is current, else the defaults of the folder, with the user's values
		// carried over when only the minor version is older. Whenever the defaults
		// are used they are also written to the save folder.
		static std::shared_ptr<ConfigFile> Load(const std::string& name, const std::string& defaultsFolder);

		// Replaces the lines by those of every defaults file of the folder, in
		// byte order of their paths, each followed by one empty line. A file that
		// vanished between listing and reading is fatal.
		void LoadDefaults(const std::string& defaultsFolder);

		// Replaces the lines by the user's copy in the save folder; true when it
		// delivered at least one byte (the lines are empty otherwise).
		bool Read();
		// Replaces the lines by the bundle's own file of the name in the folder,
		// never the user's copy; true when it delivered at least one byte.
		bool ReadFromBundle(const std::string& folder);

		// Writes the lines, joined by CR LF with nothing after the last, to the save
		// folder with the safe write; false when that failed.
		bool Save() const;

		// (major, minor); (0, 0) without a version line or with one that does not
		// read as two integers separated by '.'.
		std::pair<int, int> GetVersion() const;

		// True when the index is a key line other than the version line; then
		// stores its trimmed key and value.
		bool GetLine(std::size_t index, std::string& value, std::string& key) const;

		// Index of the first key line whose key is the trimmed key, storing its
		// value; -1 when there is none.
		int FindKey(const std::string& key, std::string& value) const;

		// Rewrites the first line of the key as key (as passed) + " = " + value. A
		// key that no line holds is not added.
		void SetValue(const std::string& key, const std::string& value);

		// Drops every key line of the key after its first, so that the first
		// line's value is the key's only one.
		void RemoveLaterLines(const std::string& key);

		// Appends a line as it stands.
		void AddLine(std::string line);

		const std::string& GetName() const { return name_; }
		std::size_t GetLineCount() const { return lines_.size(); }
		const std::string& GetLineText(std::size_t index) const { return lines_[index]; }
		const std::vector<std::string>& GetLines() const { return lines_; }

	private:
		std::string name_;
		// Receives the value a SetValue replaces.
		std::string oldValue_;
		std::vector<std::string> lines_;
	};

	// Splits one line of a configuration file; false when it is not a key line.
	// Shared by the key operations; public so the line rule can be checked alone.
	bool SplitConfigLine(const std::string& line, std::string& key, std::string& value);
}
