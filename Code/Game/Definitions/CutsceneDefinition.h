#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Vector2.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/BloomParameters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// How a cutscene's background picture covers the view.
	enum class BackgroundScaleMode : int32_t
	{
		Stretch = 0,
		Fit = 1,
		RepeatHeight = 2,
		Repeat = 3,
	};

	// How the background picture moves while it shows.
	enum class BackgroundAnimateMode : int32_t
	{
		NoAnimation = 0,
		Uv = 1,
		Circle = 2,
	};

	// A stretch of the movie between two tags that repeats while its screen
	// (credits, ranking, main menu) is up, with its own music.
	struct CutsceneSegment
	{
		std::string music;
		std::string startTag;
		std::string endTag;
		// Full volume unless the record says otherwise, so a segment that gives
		// no volume never starts its music at an undefined level.
		float musicVolume = 1.0f;
	};

	// A background picture an entry shows from its tag on; an empty texture
	// name changes nothing.
	struct CutsceneBackground
	{
		std::string texture;
		BackgroundScaleMode scaleMode = BackgroundScaleMode::Stretch;
		BackgroundAnimateMode animateMode = BackgroundAnimateMode::NoAnimation;
		fpVector2 animateSpeed{0.0f, 0.0f};
		float animateCircleRate = 1.0f;
	};

	struct CutsceneTextLine
	{
		// A localisation key, looked up again whenever the line is shown.
		std::string key;
		float duration = 0.0f;
	};

	// What happens at one tag of the movie's frames.
	struct CutsceneEntry
	{
		std::string name;
		std::vector<CutsceneTextLine> texts;
		std::string audio;
		// Seconds from the tag to the first text line.
		float startOffset = 0.0f;
		CutsceneBackground background;
	};

	// A sprite-set movie: one sprite of a set plays its frames while music,
	// sound cues, subtitles and background pictures hang on its frame tags.
	class CutsceneDefinition : public DefinitionBase_AutoDecl<CutsceneDefinition>
	{
	public:
		mapped_const_string_ref localizedNameId;
		mapped_const_string_ref spriteSet;
		mapped_const_string_ref sprite;
		mapped_const_string_ref music;
		float volume = 1.0f;
		bool looping = false;
		std::string skipToTag;
		CutsceneSegment credits;
		CutsceneSegment ranking;
		CutsceneSegment loop;
		bool subtitlesBlackBar = true;
		bool skippable = true;
		bool bloomEnabled = false;
		BloomParameters bloom;
		// In file order, a template's first.
		std::vector<CutsceneEntry> entries;

		void Parse(pugi::xml_node element) override;

		// The first entry whose name is exactly the given one, else null.
		const CutsceneEntry* FindEntry(const std::string& entryName) const;
	};

	// "Definitions/cutscenes.xml", load group 0.
	template<>
	DefinitionTable<CutsceneDefinition>& DefinitionTable<CutsceneDefinition>::Instance();
}
