/*
 * Turns description text into the bytes of a level-graph file in two stages. Parse splits each
 * line into words and fills a Graph, and the first fault stops it with the source and line number.
 * Write then walks the Graph twice: once to give each name its place in the string table, once to
 * put out the bytes. The second walk finds the stored indices by position, so both must visit
 * levels and lists in the same order.
 */
#include "LevelGraphDescription.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace vek::LevelGraphDescription
{
	namespace
	{
		// One line's words, with the place to name in errors. It keeps only a reference to the
		// source name, so that string must outlive the reader. Callers check the word count first,
		// because an index past the end throws from at() without the source and line.
		class LineReader
		{
		public:
			LineReader(const std::string& source, int line, std::vector<std::string> words)
				: source_(source), line_(line), words_(std::move(words))
			{
			}

			[[noreturn]] void Fail(const std::string& what) const
			{
				throw std::runtime_error(source_ + ":" + std::to_string(line_) + ": " + what);
			}

			std::size_t Count() const { return words_.size(); }
			const std::string& Word(std::size_t i) const { return words_.at(i); }

			// Both limits are inclusive and count the statement word itself, so a door with its
			// five fields expects 6. The message uses the first word, so the line must not be
			// empty; Parse skips empty lines before it gets here.
			void ExpectCount(std::size_t low, std::size_t high) const
			{
				if (words_.size() < low || words_.size() > high)
					Fail("wrong number of words for \"" + words_[0] + "\"");
			}

			long long Integer(std::size_t i, long long low, long long high) const
			{
				const std::string& word = words_.at(i);
				long long value = 0;
				const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
				// The whole word must be used up: "12x" stops at the x and fails. A value too
				// large for long long fails through the error code, before the range matters.
				if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
					Fail("\"" + word + "\" is not a whole number from " + std::to_string(low) + " to " +
						std::to_string(high));
				return value;
			}

			float Float(std::size_t i) const
			{
				const std::string& word = words_.at(i);
				std::istringstream in(word);
				// The classic locale keeps '.' as the decimal point whatever the program's global
				// locale is.
				in.imbue(std::locale::classic());
				float value = 0.0f;
				// Reading stops at the first character that cannot belong to the number, so the
				// peek is what refuses "1.5x".
				if (!(in >> value) || in.peek() != std::char_traits<char>::eof())
					Fail("\"" + word + "\" is not a number");
				return value;
			}

			// Two quote characters give empty text, "@7" gives rawIndex 7, and anything else is
			// kept as text. A lone "@" is an ordinary name because of the size check, while "@x"
			// fails in ParseIndex.
			Name NameAt(std::size_t i) const
			{
				const std::string& word = words_.at(i);
				if (word == "\"\"")
					return Name{};
				if (word.size() > 1 && word[0] == '@')
				{
					Name name;
					name.rawIndex = static_cast<int32_t>(ParseIndex(word.substr(1)));
					return name;
				}
				return Name{word};
			}

		private:
			// The upper limit is the largest u16, so the later cast in Strings::IndexOf keeps the
			// whole index.
			long long ParseIndex(const std::string& digits) const
			{
				long long value = 0;
				const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
				if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 65535)
					Fail("\"@" + digits + "\" is not a string index from 0 to 65535");
				return value;
			}

			const std::string& source_;
			int line_;
			std::vector<std::string> words_;
		};

		// A '#' ends the current word as well as the line: "door#x" gives just "door". Names can
		// therefore hold neither blanks nor '#'. Carriage returns count as blanks, so lines ending
		// in CR LF read the same as others.
		std::vector<std::string> SplitWords(const std::string& line)
		{
			std::vector<std::string> words;
			std::size_t at = 0;
			while (at < line.size())
			{
				if (line[at] == '#')
					break;
				if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')
				{
					++at;
					continue;
				}
				// The character at this position is neither blank nor '#', so the word has at
				// least one character and the loop moves forward.
				const std::size_t end = line.find_first_of(" \t\r#", at);
				const std::size_t stop = end == std::string::npos ? line.size() : end;
				words.push_back(line.substr(at, stop - at));
				at = stop;
			}
			return words;
		}

		Door ReadDoor(const LineReader& line)
		{
			line.ExpectCount(6, 6);
			return Door{line.NameAt(1), line.NameAt(2), line.NameAt(3), line.Float(4), line.Float(5)};
		}

		Marker ReadMarker(const LineReader& line)
		{
			line.ExpectCount(4, 4);
			return Marker{line.NameAt(1), line.Float(2), line.Float(3)};
		}

		// The string table: each text once, in the order of first use.
		class Strings
		{
		public:
			uint16_t IndexOf(const std::string& text)
			{
				// The table's size is offered as the new text's index. If the text is already
				// known, emplace changes nothing and returns the entry with its first index.
				const auto [where, added] = indices_.emplace(text, texts_.size());
				if (added)
				{
					if (texts_.size() > std::numeric_limits<uint16_t>::max())
						throw std::runtime_error("more than 65536 different names");
					// The length is written as a u16 in front of the text, so a longer text could
					// not be described.
					if (text.size() > std::numeric_limits<uint16_t>::max())
						throw std::runtime_error("a name longer than 65535 bytes");
					texts_.push_back(text);
				}
				return static_cast<uint16_t>(where->second);
			}

			uint16_t IndexOf(const Name& name)
			{
				return name.rawIndex >= 0 ? static_cast<uint16_t>(name.rawIndex) : IndexOf(name.text);
			}

			const std::vector<std::string>& Texts() const { return texts_; }

		private:
			std::map<std::string, std::size_t> indices_;
			std::vector<std::string> texts_;
		};

		// Collects the output with the low byte first on any host, because values are split by
		// shifts: U16(0x0102) appends 02 01.
		class Bytes
		{
		public:
			void U8(uint8_t value) { out_.push_back(value); }
			void U16(uint16_t value)
			{
				U8(static_cast<uint8_t>(value));
				U8(static_cast<uint8_t>(value >> 8));
			}
			void U32(uint32_t value)
			{
				U16(static_cast<uint16_t>(value));
				U16(static_cast<uint16_t>(value >> 16));
			}
			void F32(float value)
			{
				uint32_t bits = 0;
				// Copies the float's bit pattern, not its value converted to an integer.
				std::memcpy(&bits, &value, sizeof bits);
				U32(bits);
			}
			void Text(const std::string& text) { out_.insert(out_.end(), text.begin(), text.end()); }

			// Moves the buffer out, so this is the last call on the object.
			std::vector<uint8_t> Take() { return std::move(out_); }

		private:
			std::vector<uint8_t> out_;
		};

		// Refuses a size that a u16 cannot hold; a plain cast would turn 65536 into 0.
		uint16_t Count(std::size_t size)
		{
			if (size > std::numeric_limits<uint16_t>::max())
				throw std::runtime_error("a list longer than 65535 entries");
			return static_cast<uint16_t>(size);
		}
	}

	Graph Parse(const std::string& text, const std::string& source)
	{
		Graph graph;
		std::istringstream in(text);
		std::string lineText;
		int lineNumber = 0;
		while (std::getline(in, lineText))
		{
			// Counted before empty lines are skipped, so errors name the line as an editor shows
			// it.
			++lineNumber;
			const LineReader line(source, lineNumber, SplitWords(lineText));
			if (line.Count() == 0)
				continue;
			const std::string& statement = line.Word(0);
			if (statement == "magic")
			{
				line.ExpectCount(2, 2);
				// The magic is written without a length, so its size has to be fixed.
				if (line.Word(1).size() != 4)
					line.Fail("a magic is four characters");
				graph.magic = line.Word(1);
			}
			else if (statement == "version")
			{
				line.ExpectCount(2, 2);
				graph.version = static_cast<uint16_t>(line.Integer(1, 0, 65535));
			}
			else if (statement == "string")
			{
				line.ExpectCount(2, 2);
				graph.strings.push_back(line.NameAt(1).text);
			}
			else if (statement == "level")
			{
				line.ExpectCount(4, 6);
				Level level;
				level.name = line.NameAt(1);
				level.width = static_cast<int32_t>(line.Integer(2, INT32_MIN, INT32_MAX));
				level.height = static_cast<int32_t>(line.Integer(3, INT32_MIN, INT32_MAX));
				if (line.Count() >= 5)
				{
					if (line.Word(4) != "cave")
						line.Fail("expected \"cave\" after the size");
					// The flag starts at 1, so "cave" cannot produce the 0 of a plain level: no
					// word gives 0, "cave" gives 1, "cave 3" gives 3.
					level.caveFlag = line.Count() == 6 ? static_cast<uint8_t>(line.Integer(5, 1, 255)) : 1;
				}
				graph.levels.push_back(std::move(level));
			}
			else if (statement == "door" || statement == "second-door" || statement == "teleporter" ||
				statement == "entity")
			{
				// back() on an empty vector is undefined, so this check must come first.
				if (graph.levels.empty())
					line.Fail("\"" + statement + "\" before the first level");
				Level& level = graph.levels.back();
				if (statement == "door")
					level.doors.push_back(ReadDoor(line));
				else if (statement == "second-door")
					level.secondDoors.push_back(ReadDoor(line));
				else if (statement == "teleporter")
					level.teleporters.push_back(ReadMarker(line));
				else
					level.entityPositions.push_back(ReadMarker(line));
			}
			else
				line.Fail("unknown statement \"" + statement + "\"");
		}
		return graph;
	}

	std::vector<uint8_t> Write(const Graph& graph)
	{
		// The table must be complete before it is written, so the names are
		// numbered in a first pass over the records.
		Strings strings;
		// These texts go first and take the lowest indices; a repeated text gets no second place.
		for (const std::string& text : graph.strings)
			strings.IndexOf(text);
		struct DoorIndices
		{
			uint16_t name, targetLevel, targetDoor;
		};
		std::vector<uint16_t> levelNames;
		// Two lists per level, laid end to end: level i has its doors at 2i and its second doors
		// at 2i + 1. markerIndices does the same with teleporters and entities.
		std::vector<std::vector<DoorIndices>> doorIndices;
		std::vector<std::vector<uint16_t>> markerIndices;
		for (const Level& level : graph.levels)
		{
			// The order of these calls decides the numbering. With an empty table, "level one 4 4"
			// and "door a two b" give one 0, a 1, two 2 and b 3. Within a level the lists count,
			// not the lines: an entity described above a door is still numbered after it.
			levelNames.push_back(strings.IndexOf(level.name));
			for (const std::vector<Door>* list : {&level.doors, &level.secondDoors})
			{
				// Added even when the level's list is empty, or the positions of all later levels
				// would shift.
				doorIndices.emplace_back();
				for (const Door& door : *list)
				{
					const uint16_t name = strings.IndexOf(door.name);
					const uint16_t targetLevel = strings.IndexOf(door.targetLevel);
					doorIndices.back().push_back({name, targetLevel, strings.IndexOf(door.targetDoor)});
				}
			}
			for (const std::vector<Marker>* list : {&level.teleporters, &level.entityPositions})
			{
				markerIndices.emplace_back();
				for (const Marker& marker : *list)
					markerIndices.back().push_back(strings.IndexOf(marker.name));
			}
		}

		Bytes out;
		out.Text(graph.magic);
		out.U16(Count(strings.Texts().size()));
		for (const std::string& text : strings.Texts())
		{
			out.U16(static_cast<uint16_t>(text.size()));
			out.Text(text);
		}
		out.U16(graph.version);
		out.U16(Count(graph.levels.size()));
		for (std::size_t i = 0; i < graph.levels.size(); ++i)
		{
			const Level& level = graph.levels[i];
			out.U16(levelNames[i]);
			out.U8(level.caveFlag);
			// The cast keeps the bits, so a width of -1 is written as FF FF FF FF.
			out.U32(static_cast<uint32_t>(level.width));
			out.U32(static_cast<uint32_t>(level.height));
			// All four counts come before the first record, in the order in which the lists
			// follow.
			out.U16(Count(level.doors.size()));
			out.U16(Count(level.secondDoors.size()));
			out.U16(Count(level.teleporters.size()));
			out.U16(Count(level.entityPositions.size()));
			const std::vector<Door>* doorLists[] = {&level.doors, &level.secondDoors};
			for (std::size_t list = 0; list < 2; ++list)
				for (std::size_t d = 0; d < doorLists[list]->size(); ++d)
				{
					// For example, the second doors of level 1 are at 1 * 2 + 1 = 3.
					const DoorIndices& names = doorIndices[i * 2 + list][d];
					out.U16(names.name);
					out.U16(names.targetLevel);
					out.U16(names.targetDoor);
					out.F32((*doorLists[list])[d].x);
					out.F32((*doorLists[list])[d].y);
				}
			const std::vector<Marker>* markerLists[] = {&level.teleporters, &level.entityPositions};
			for (std::size_t list = 0; list < 2; ++list)
				for (std::size_t m = 0; m < markerLists[list]->size(); ++m)
				{
					out.U16(markerIndices[i * 2 + list][m]);
					out.F32((*markerLists[list])[m].x);
					out.F32((*markerLists[list])[m].y);
				}
		}
		return out.Take();
	}

	std::vector<uint8_t> WriteText(const std::string& text, const std::string& source)
	{
		return Write(Parse(text, source));
	}
}
