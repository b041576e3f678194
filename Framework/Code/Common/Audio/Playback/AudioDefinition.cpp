/*
 * Parses audio definition files into one process-wide store and answers lookups on it. A file is
 * read as groups, then cues, then music volumes, because each cue turns its group's name into an
 * index as it is read. Cue and sample ranges are multiplied together at load time, so that a
 * playing sample only draws a number between two stored bounds. Entries are appended as they are
 * parsed and never rolled back.
 */
#include "Common/Audio/Playback/AudioDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/Timer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <unordered_map>

namespace vek
{
	namespace
	{
		struct Store
		{
			// Cues, samples and groupMap refer to a group by its index here, so the order must not
			// change once a group is added.
			std::vector<AudioSourceGroup> groups;
			HashMapRH<mapped_const_string_ref, std::int32_t> groupMap;
			std::vector<AudioCue> cues;
			std::unordered_map<std::string, float> musicVolumes;
		};

		Store& TheStore()
		{
			// Built at the first call, so that it exists whenever a caller first needs it.
			static Store store;
			return store;
		}

		// The whole text must be a number.
		float StrictFloat(const std::string& text)
		{
			const char* begin = text.c_str();
			char* end = nullptr;
			// strtof reports a number out of range through errno but never clears it, so an older
			// error would otherwise be taken for one of this text.
			errno = 0;
			const float value = std::strtof(begin, &end);
			// strtof stops at the first character it cannot use and skips leading white space. The
			// end check refuses "1.0x", the search refuses " 1.0".
			if (text.empty() || end != begin + text.size() || errno == ERANGE
				|| text.find_first_of(" \t\n\r") != std::string::npos)
				throw std::invalid_argument("Not a number: '" + text + "'");
			return value;
		}

		// "a-b" is the range a to b (a run of '-' is one separator); any other
		// text is one value for both ends.
		std::pair<float, float> ParseRange(const char* text)
		{
			const std::string whole = text;
			std::vector<std::string> pieces;
			std::size_t start = 0;
			while (true)
			{
				const std::size_t dash = whole.find('-', start);
				pieces.push_back(whole.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
				if (dash == std::string::npos)
					break;
				// Skips the whole run of dashes: "0.8-1.2" and "0.8--1.2" both give the pieces
				// "0.8" and "1.2".
				start = whole.find_first_not_of('-', dash);
				if (start == std::string::npos)
				{
					// A trailing dash, as in "0.5-", leaves an empty second piece, which
					// StrictFloat refuses.
					pieces.emplace_back();
					break;
				}
			}
			// A minus sign counts as a separator too: "-1" splits into an empty piece and "1", and
			// the empty one throws. Three or more pieces, as in "1-2-3", fall through to the whole
			// text, which throws as well.
			if (pieces.size() == 2)
				return {StrictFloat(pieces[0]), StrictFloat(pieces[1])};
			const float value = StrictFloat(whole);
			return {value, value};
		}

		// Without a generator a range gives its lower end.
		float Between(float low, float high)
		{
			Random* random = GetGlobalRandom();
			return random ? random->NextRange(low, high) : low;
		}

		// Reads the file into the store; false at the first entry that ends it.
		bool LoadInto(Store& store, const std::string& path)
		{
			const Timer timer;
			XmlDocument document(path);
			const pugi::xml_node root = document.root;

			// The store may hold entries of earlier files; the difference gives this file's count
			// for the log.
			const std::size_t groupsBefore = store.groups.size();
			for (const pugi::xml_node& entry : root.child("Groups").children())
			{
				if (entry.type() != pugi::node_element)
					continue;
				AudioSourceGroup group;
				group.name = InternStdString(Xml::GetRequiredChildText(entry, "Name"));
				group.maxSimultaneousSounds = ParseInt(Xml::GetRequiredChildText(entry, "MaxSimultaneousSounds").c_str());
				// The file states whether sounds may be interrupted, the field the opposite, hence
				// the negation.
				group.uninterruptible = !ParseBool(Xml::GetRequiredChildText(entry, "SoundsAreInterruptible").c_str());
				// Checked before the group is appended, so that a refused duplicate leaves the
				// list and the map in step.
				if (store.groupMap.contains(group.name))
					return false;
				store.groups.push_back(group);
				store.groupMap.Insert(group.name, static_cast<std::int32_t>(store.groups.size() - 1));
			}
			VEK_LOG_INFO("Loaded " << store.groups.size() - groupsBefore << " audio source groups.");

			const std::size_t cuesBefore = store.cues.size();
			for (const pugi::xml_node& entry : root.child("AudioCues").children())
			{
				if (entry.type() != pugi::node_element)
					continue;
				AudioCue cue;
				cue.name = InternStdString(Xml::GetRequiredAttributeText(entry, "Name"));
				// The group may come from this file or from one loaded earlier, so the order in
				// which files are loaded matters.
				const auto group = store.groupMap.find(InternStdString(Xml::GetRequiredAttributeText(entry, "Group")));
				if (group == store.groupMap.end())
					return false;
				cue.groupIndex = group->second;
				const std::string method = Xml::GetAttributeText(entry, "SampleSelectionMethod", "random");
				if (method == "random")
					cue.selectionMethod = SampleSelectionRandom;
				else if (method == "shuffle")
					cue.selectionMethod = SampleSelectionShuffle;
				else
					return false;
				const auto [cv1, cv2] = ParseRange(Xml::GetAttributeText(entry, "Volume", "1.0"));
				const auto [cp1, cp2] = ParseRange(Xml::GetAttributeText(entry, "Pitch", "1.0"));
				const char* dir = Xml::GetAttributeText(entry, "Dir", "");
				// A child of any kind selects this branch. If none of the children is a Sample,
				// the cue is stored without samples and PickSample returns null for it.
				if (entry.first_child())
				{
					for (const pugi::xml_node& child : entry.children("Sample"))
					{
						AudioSample sample;
						sample.file = JoinPath(dir, Xml::GetRequiredAttributeText(child, "File"));
						const auto [sv1, sv2] = ParseRange(Xml::GetAttributeText(child, "Volume", "1.0"));
						const auto [sp1, sp2] = ParseRange(Xml::GetAttributeText(child, "Pitch", "1.0"));
						// The ends are multiplied pairwise, then put in order, since a range may
						// be written backwards: a cue volume of "1.0-0.5" with a sample volume of
						// "0.8" gives 0.8 and 0.4, stored as 0.4 to 0.8.
						sample.volumeMin = std::min(sv1 * cv1, sv2 * cv2);
						sample.volumeMax = std::max(sv1 * cv1, sv2 * cv2);
						sample.pitchMin = std::min(sp1 * cp1, sp2 * cp2);
						sample.pitchMax = std::max(sp1 * cp1, sp2 * cp2);
						sample.groupIndex = cue.groupIndex;
						cue.samples.push_back(std::move(sample));
					}
				}
				else
				{
					AudioSample sample;
					// A cue without children is its own single sample, and its name serves as the
					// file name when no File is given.
					sample.file = JoinPath(dir, Xml::GetAttributeText(entry, "File", cue.name.c_str()));
					sample.volumeMin = std::min(cv1, cv2);
					sample.volumeMax = std::max(cv1, cv2);
					sample.pitchMin = std::min(cp1, cp2);
					sample.pitchMax = std::max(cp1, cp2);
					sample.groupIndex = cue.groupIndex;
					cue.samples.push_back(std::move(sample));
				}
				store.cues.push_back(std::move(cue));
			}
			VEK_LOG_INFO("Loaded " << store.cues.size() - cuesBefore << " audio cue definitions in " << timer);

			for (const pugi::xml_node& entry : root.child("MusicCues").children())
			{
				if (entry.type() != pugi::node_element)
					continue;
				const std::string name = Xml::GetRequiredAttributeText(entry, "Name");
				// A later entry of the same name replaces the earlier volume, whereas for cues the
				// first of a name is the one that plays.
				store.musicVolumes[name] = Xml::GetAttributeFloat(entry, "Volume", 1.0f);
			}
			return true;
		}
	}

	float AudioSample::RandomVolume() const { return Between(volumeMin, volumeMax); }
	float AudioSample::RandomPitch() const { return Between(pitchMin, pitchMax); }

	bool AudioDefinition::Load(const std::string& path)
	{
		try
		{
			return LoadInto(TheStore(), path);
		}
		catch (const std::exception& error)
		{
			VEK_LOG_ERROR("Could not load audio definitions: " << error.what());
			return false;
		}
	}

	std::int32_t AudioDefinition::GetGroupIndex(std::string_view name)
	{
		if (name.empty())
			return -1;
		const Store& store = TheStore();
		for (std::size_t i = 0; i < store.groups.size(); ++i)
		{
			// Compares the characters, so the caller's text need not be a pooled name as the keys
			// of groupMap are.
			if (std::string_view(store.groups[i].name.c_str()) == name)
				return static_cast<std::int32_t>(i);
		}
		VEK_LOG_ERROR("Unknown sound group " << name);
		return -1;
	}

	float AudioDefinition::GetMusicVolume(std::string_view name)
	{
		const Store& store = TheStore();
		const auto found = store.musicVolumes.find(std::string(name));
		return found == store.musicVolumes.end() ? 1.0f : found->second;
	}

	std::vector<std::string> AudioDefinition::GetMusicNames()
	{
		std::vector<std::string> names;
		for (const auto& [name, volume] : TheStore().musicVolumes)
			names.push_back(name);
		// The map has no defined order; sorting makes the result repeatable.
		std::sort(names.begin(), names.end());
		return names;
	}

	const std::vector<AudioSourceGroup>& AudioDefinition::GetGroups() { return TheStore().groups; }
	const std::vector<AudioCue>& AudioDefinition::GetCues() { return TheStore().cues; }

	void AudioDefinition::ResetForTests() { TheStore() = Store(); }
}
