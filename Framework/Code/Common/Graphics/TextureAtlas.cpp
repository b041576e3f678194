/*
 * Turns line-based text lists into textures and into the index that finds an atlas page by texture
 * name. LoadAtlasMaps feeds the map files to IndexAtlasMap, which fills the atlas and folder
 * indexes. LoadAtlas parses one page description and either fills the caller's map or registers
 * entries; it registers only names already in the atlas index, so the maps must be indexed before
 * that. LoadTextureList passes its own map and needs no index.
 */
#include "Common/Graphics/TextureAtlas.h"

#include "Common/Engine/FileDirectory.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/StringTools.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <utility>

namespace vek
{
	bool UseBackupAtlases = false;

	namespace
	{
		constexpr std::int32_t RequiredTextureSize = 4096;

		// Moves the cursor past the next run of blanks, first looking for one.
		// At the end when there is no blank left.
		void SkipToNextNumber(const char*& cursor, const char* end)
		{
			// Steps off the character where the last number stopped, so in "12px 7" the "px" is
			// passed over and the next read starts at 7.
			while (cursor != end && *cursor != ' ')
				++cursor;
			while (cursor != end && *cursor == ' ')
				++cursor;
		}

		// As atoi reads: an optional sign, then the digits, stopping at anything
		// else. Wraps around past 32 bits rather than running into undefined
		// arithmetic.
		std::int32_t ReadNumber(const char*& cursor, const char* end)
		{
			bool negative = false;
			if (cursor != end && (*cursor == '+' || *cursor == '-'))
			{
				negative = *cursor == '-';
				++cursor;
			}
			std::uint32_t value = 0;
			while (cursor != end && *cursor >= '0' && *cursor <= '9')
				value = value * 10u + static_cast<std::uint32_t>(*cursor++ - '0');
			// Negating while still unsigned avoids signed overflow: "-5" becomes 4294967291, which
			// the cast turns into -5.
			return static_cast<std::int32_t>(negative ? 0u - value : value);
		}

		// The list's folder: up to and including its last separator.
		std::string ListFolderOf(const std::string& path)
		{
			const std::size_t separator = path.find_last_of("/\\");
			return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
		}
	}

	void DecideBackupAtlases(std::int32_t maxTextureSize, std::int32_t maxRectangleTextureSize)
	{
		// A rectangle limit of 0 is left out of the test: limits 8192 and 0 keep the full-size
		// pages, while 8192 and 2048 select the backup.
		UseBackupAtlases = maxTextureSize < RequiredTextureSize ||
			(maxRectangleTextureSize > 0 && maxRectangleTextureSize < RequiredTextureSize);
		if (UseBackupAtlases)
		{
			VEK_LOG_WARNING(
				"OpenGL implementation missing support for 4096x4096 textures, using backup 2048x2048 atlases");
		}
	}

	const char* GetAtlasFolder() { return UseBackupAtlases ? "Atlases/Backup/" : "Atlases/"; }

	bool IsMissingBundleFileFatal()
	{
		const FileDirectory* directory = FileHandler::GetDirectory();
		return directory != nullptr && directory->GetPackageCount() > 0;
	}

	AtlasMapLine ParseAtlasMapLine(const_string_range line)
	{
		AtlasMapLine parsed;
		if (line.empty())
			return parsed;
		if (line[0] == ':')
		{
			parsed.kind = AtlasMapLine::Page;
			parsed.name = line.substr(1);
			return parsed;
		}
		parsed.kind = AtlasMapLine::Texture;
		// Searching for the blanks as well keeps a bare '=' in the name: "a=b = c" yields "a=b".
		const std::uint32_t separator = line.Find(" = ", 3);
		parsed.name = separator == const_string_range::npos ? line : line.substr(0, separator);
		return parsed;
	}

	AtlasPageLine ParseAtlasPageLine(const_string_range line)
	{
		AtlasPageLine parsed;
		if (line.empty())
			return parsed;
		const std::uint32_t equals = line.Find("=", 1);
		// The name ends one character before the '=': with nothing in front of
		// the '=' there is no name to take.
		if (equals == const_string_range::npos || equals == 0)
		{
			parsed.kind = AtlasPageLine::Malformed;
			return parsed;
		}
		parsed.kind = AtlasPageLine::Region;
		// For "hero = 10 20 64 32" the '=' is at 5, so the name is the first 4 characters, "hero";
		// the cursor starts at 6, on the blank that SkipToNextNumber looks for.
		parsed.name = line.substr(0, equals - 1);

		const char* cursor = line.data() + equals + 1;
		const char* const end = line.end();
		std::int32_t* const fields[] = {&parsed.x, &parsed.y, &parsed.width, &parsed.height};
		for (std::int32_t* field : fields)
		{
			SkipToNextNumber(cursor, end);
			*field = ReadNumber(cursor, end);
		}
		return parsed;
	}

	void TextureHandler::LoadAtlasMaps()
	{
		tables_->folderIndex.Reserve(256);

		std::vector<std::string> files;
		// The main map is indexed first and IndexAtlasMap overwrites, so a texture listed again in
		// a further map takes its page from the last one read.
		const std::string mainMap = atlasFolder_ + AtlasMapFileName;
		if (FileHandler::FileExists(FileHandler::RootPath::Bundle, mainMap))
			files.push_back(mainMap);
		// The further maps in the order of their names, so that of two that list
		// one texture the same one wins on every machine.
		std::vector<std::string> extra;
		FileHandler::FindFiles(FileHandler::RootPath::Bundle, extra, const_string_range(atlasFolder_),
			AtlasMapExtraPattern, true);
		std::sort(extra.begin(), extra.end());
		files.insert(files.end(), extra.begin(), extra.end());

		for (const std::string& file : files)
		{
			SharedByteArray bytes;
			const int size = FileHandler::ReadFile(file, bytes, FileHandler::RootPath::Bundle, true);
			if (size <= 0)
				continue;
			// The parsed names and pages are views into these bytes, so the array must be held for
			// as long as the indexes are used.
			tables_->atlasMapFiles.push_back(bytes);
			IndexAtlasMap(const_string_range(reinterpret_cast<const char*>(bytes.get()), static_cast<std::uint32_t>(size)));
		}
	}

	void TextureHandler::IndexAtlasMap(const_string_range text)
	{
		const std::vector<const_string_range> lines = SplitLines(text);
		tables_->atlasIndex.Reserve(static_cast<std::uint32_t>(lines.size()));

		// Carried from line to line: a texture gets the last page line above it, or an empty page
		// when none came yet.
		const_string_range page;
		for (const const_string_range& line : lines)
		{
			const AtlasMapLine parsed = ParseAtlasMapLine(line);
			if (parsed.kind == AtlasMapLine::Page)
				page = parsed.name;
			if (parsed.kind != AtlasMapLine::Texture)
				continue;

			tables_->atlasIndex[parsed.name] = page;
			// Every folder above the name lists it, the deepest first.
			const_string_range rest = parsed.name;
			for (std::uint32_t slash = rest.FindLastOf("/"); slash != const_string_range::npos;
				 slash = rest.FindLastOf("/"))
			{
				// "ui/icons/ok" is listed under "ui/icons", then under "ui"; the folder keys carry
				// no trailing slash.
				rest = rest.substr(0, slash);
				tables_->folderIndex[rest].push_back(parsed.name);
				if (slash == 0)
					break;
			}
		}
	}

	void TextureHandler::LoadAtlas(TextureMap* output, const std::string& page, const TextureDefinition& rule)
	{
		std::vector<std::string> lines;
		ReadTextFileLines(page + ".txt", lines, FileHandler::RootPath::Bundle, IsMissingBundleFileFatal());

		// The image is loaded once and its PhysicalTexture shared by the regions, each of which
		// adds its own rectangle.
		const Texture pageTexture = LoadSingle(page, rule);
		const std::shared_ptr<PhysicalTexture>& physical = pageTexture.physical;

		struct Region
		{
			const_string_range name;
			fpRect rect;
		};
		std::vector<Region> regions;
		regions.reserve(lines.size());
		for (std::size_t row = 0; row < lines.size(); ++row)
		{
			const AtlasPageLine parsed = ParseAtlasPageLine(const_string_range(lines[row]));
			if (parsed.kind == AtlasPageLine::Empty)
				continue;
			if (parsed.kind == AtlasPageLine::Malformed)
			{
				VEK_LOG_WARNING("Atlas page line without a name skipped: " << page << ".txt, line " << row + 1);
				continue;
			}
			// At a scale of 0.5, "10 20 64 32" becomes the rectangle 5, 10, 32, 16.
			const float s = rule.atlasScale;
			const fpRect rect{static_cast<float>(parsed.x) * s, static_cast<float>(parsed.y) * s,
				static_cast<float>(parsed.width) * s, static_cast<float>(parsed.height) * s};

			if (output != nullptr)
			{
				(*output)[parsed.name.ToStdString()] = Texture(physical, rect, pageTexture.name);
				continue;
			}
			const auto listed = tables_->atlasIndex.find(parsed.name);
			if (listed == tables_->atlasIndex.end())
			{
				// Filing it under the page's name would make the page's own name
				// answer this region instead of the whole page.
				VEK_LOG_WARNING("Weak texture name not in atlas. " << parsed.name);
				continue;
			}
			// parsed.name views the local lines, which end with this call; the index's own key
			// outlives them, so the entries use that instead.
			regions.push_back({listed->first, rect});
		}
		if (output != nullptr || regions.empty())
			return;

		// The lock is taken once, after file reading and parsing, so it covers only the writes to
		// the entries.
		Mutex::ScopedLock hold(lock_);
		for (const Region& region : regions)
			tables_->entries[region.name] = TextureEntry{region.name, physical, region.rect};
	}

	// Handles both list forms: page lists key the result by region name, plain lists by the path
	// joined to the list's folder. A list without lines gives an empty map.
	TextureMap TextureHandler::LoadTextureList(const std::string& path)
	{
		TextureMap textures(11);
		std::vector<std::string> lines;
		ReadTextFileLines(path, lines, FileHandler::RootPath::Bundle, IsMissingBundleFileFatal());
		const TextureDefinition defaultRule;
		if (lines.empty())
			return textures;

		const std::string folder = ListFolderOf(path);
		const auto ruleOf = [&defaultRule](const std::string& name) {
			const TextureDefinition* rule = TextureDefinitions::Find(const_string_range(name));
			return rule != nullptr ? rule : &defaultRule;
		};

		if (lines.front() == AtlasListHeader)
		{
			for (std::size_t i = 1; i < lines.size(); ++i)
			{
				if (lines[i].empty())
					continue;
				std::string pageName = lines[i];
				// LoadAtlas appends ".txt" itself, so "page0.png" must become "page0" to reach
				// "page0.txt"; the rule is looked up by this shortened path too.
				RemoveExtension(pageName);
				const std::string page = JoinPath(const_string_range(folder), const_string_range(pageName));
				TextureMap regions;
				LoadAtlas(&regions, page, *ruleOf(page));
				// An earlier page keeps a name both give.
				for (auto& region : regions)
					textures.insert(std::move(region));
			}
			return textures;
		}

		for (const std::string& line : lines)
		{
			if (line.empty())
				continue;
			const std::string texturePath = JoinPath(const_string_range(folder), const_string_range(line));
			// A path listed twice keeps the later texture, unlike the page form above.
			textures[texturePath] = LoadSingle(texturePath, *ruleOf(texturePath));
		}
		return textures;
	}
}
