/*
 * Fills a movie record from its XML element and finds its tag entries by name. Parse writes over
 * what the record already holds, so a child that is left out keeps the earlier value. Entries work
 * differently: ReadEntry builds each one from defaults and Parse appends it behind those already
 * held. FindEntry later scans that same list from the front, so the order of appending decides
 * which of two equal names is found.
 */
#include "Game/Definitions/CutsceneDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/LineLookup.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

#include <cstring>

namespace vek
{
	namespace
	{
		// A present but empty attribute still overwrites: Music="" clears an inherited name, while
		// leaving Music out keeps it.
		void ReadAttributeText(const pugi::xml_node& element, const char* name, std::string& field)
		{
			if (const pugi::xml_attribute attribute = element.attribute(name))
				field = attribute.value();
		}

		// Each attribute falls back on its own, so a segment that gives only MusicVolume keeps the
		// music and tags it held.
		void ReadSegment(const pugi::xml_node& element, CutsceneSegment& segment)
		{
			if (!element)
				return;
			ReadAttributeText(element, "Music", segment.music);
			ReadAttributeText(element, "StartTag", segment.startTag);
			ReadAttributeText(element, "EndTag", segment.endTag);
			segment.musicVolume = Xml::GetAttributeFloat(element, "MusicVolume", segment.musicVolume);
		}

		BackgroundScaleMode ReadScaleMode(const char* text)
		{
			// Exact words only: a misspelt or differently cased mode stretches.
			if (std::strcmp(text, "fit") == 0)
				return BackgroundScaleMode::Fit;
			if (std::strcmp(text, "repeat_height") == 0)
				return BackgroundScaleMode::RepeatHeight;
			if (std::strcmp(text, "repeat") == 0)
				return BackgroundScaleMode::Repeat;
			// An absent attribute arrives here as empty text and stretches as well.
			return BackgroundScaleMode::Stretch;
		}

		BackgroundAnimateMode ReadAnimateMode(const char* text)
		{
			if (std::strcmp(text, "uv") == 0)
				return BackgroundAnimateMode::Uv;
			if (std::strcmp(text, "circle") == 0)
				return BackgroundAnimateMode::Circle;
			return BackgroundAnimateMode::NoAnimation;
		}

		// Nothing is taken over from an earlier entry of the same name. The record's name serves
		// only the warning about missing lines.
		CutsceneEntry ReadEntry(const pugi::xml_node& element, const mapped_const_string_ref& recordName)
		{
			CutsceneEntry entry;
			entry.name = Xml::GetAttributeText(element, "Name", "");
			entry.audio = Xml::GetAttributeText(element, "Audio", "");
			if (const pugi::xml_node texts = element.child("Texts"))
			{
				entry.startOffset = Xml::GetAttributeFloat(texts, "StartOffset", 0.0f);
				const ILineLookup* lines = GetLineLookup();
				for (const pugi::xml_node& text : texts.children("Text"))
				{
					CutsceneTextLine line;
					line.key = Xml::GetAttributeText(text, "Name", "");
					line.duration = Xml::GetAttributeFloat(text, "Duration", 0.0f);
					// Kept all the same: the key is looked up again when shown,
					// by which time another language may hold it. The movies
					// are read at start-up, before any language is loaded:
					// with none to check against, a key is only checked when
					// its line shows, whose look-up warns of a missing one.
					if (lines != nullptr && lines->FindLine(line.key.c_str()) == nullptr)
						VEK_LOG_WARNING("Missing line \"" << line.key << "\" in movie definition: " << recordName.c_str()
														  << "\n");
					// The move may empty line.key, so it has to come after the check and the
					// warning that read it.
					entry.texts.push_back(std::move(line));
				}
			}
			entry.background.texture = Xml::GetAttributeText(element, "Background", "");
			// Without a picture the other background values mean nothing and keep
			// their defaults.
			if (!entry.background.texture.empty())
			{
				CutsceneBackground& background = entry.background;
				background.scaleMode = ReadScaleMode(Xml::GetAttributeText(element, "BackgroundScale", ""));
				background.animateMode = ReadAnimateMode(Xml::GetAttributeText(element, "BackgroundAnimate", ""));
				// The defaults of the new entry are the fallbacks: without these attributes the
				// speed stays 0, 0 and the circle rate 1.
				background.animateSpeed =
					Xml::GetAttributeVector2(element, "BackgroundAnimateSpeed", background.animateSpeed);
				background.animateCircleRate =
					Xml::GetAttributeFloat(element, "BackgroundAnimateCircle", background.animateCircleRate);
			}
			return entry;
		}
	}

	void CutsceneDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "LocalizedNameId", localizedNameId);
		ReadChildName(element, "SpriteSet", spriteSet);
		ReadChildName(element, "Sprite", sprite);
		ReadChildName(element, "Music", music);
		// The name is the element's text, but these two are attributes and count whether or not
		// there is text.
		if (const pugi::xml_node musicElement = element.child("Music"))
		{
			volume = Xml::GetAttributeFloat(musicElement, "Volume", volume);
			looping = Xml::GetAttributeBool(musicElement, "Looping", looping);
		}
		if (const pugi::xml_node skip = element.child("SkipToTag"))
		{
			// Only a plain text node in first place counts; an empty element or a CDATA section
			// keeps the tag held before.
			if (const pugi::xml_node text = skip.first_child(); text && text.type() == pugi::node_pcdata)
				skipToTag = text.value();
		}
		ReadSegment(element.child("Credits"), credits);
		ReadSegment(element.child("Ranking"), ranking);
		ReadSegment(element.child("Loop"), loop);
		ReadChildBool(element, "SubtitlesBlackBar", subtitlesBlackBar);
		ReadChildBool(element, "Skippable", skippable);
		// The element alone does not switch bloom on: without Enabled the held value stays, which
		// is false for a new record.
		if (const pugi::xml_node bloomElement = element.child("Bloom"))
		{
			bloomEnabled = Xml::GetAttributeBool(bloomElement, "Enabled", bloomEnabled);
			ReadBloomParameters(bloomElement, bloom);
		}
		// Without an "Entries" child the null node gives an empty range. The record's name must be
		// set before this point for the warnings to show it.
		for (const pugi::xml_node& entry : element.child("Entries").children("Entry"))
			entries.push_back(ReadEntry(entry, name));
	}

	// The result points into the entries vector, so it must not be kept across a later Parse,
	// which may reallocate the storage.
	const CutsceneEntry* CutsceneDefinition::FindEntry(const std::string& entryName) const
	{
		for (const CutsceneEntry& entry : entries)
			if (entry.name == entryName)
				return &entry;
		return nullptr;
	}

	template<>
	DefinitionTable<CutsceneDefinition>& DefinitionTable<CutsceneDefinition>::Instance()
	{
		static DefinitionTable<CutsceneDefinition> table(
			"CutsceneDefinitions", "CutsceneDefinition", "Name", "Definitions/cutscenes.xml", 0);
		return table;
	}
}
