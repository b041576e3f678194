/*
 * Writes small bundles into a temporary folder, mounts them through FileHandler, and checks how a
 * music name becomes a bundle path and which names the loaded definitions report. The files have
 * to exist and the mount has to be done before a cue is resolved or a definition is loaded. Both
 * tests go through static state, so each one mounts its own folder.
 */
#include "Common/Audio/Playback/MusicCues.h"

#include "Common/Audio/Playback/AudioDefinition.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	TEST(MusicCues, ResolveToTheBundleFileTheDriverOpens)
	{
		test::LogCapture log;
		const test::TempFolder root;
		for (const char* file : {"Bundle/Audio/Music/both.wav", "Bundle/Audio/Music/both.ogg",
			"Bundle/Audio/Music/vorbis.ogg", "Bundle/Audio/Music/Town/square.wav", "Bundle/Audio/Sounds/effect.wav"})
			root.Write(file, "bytes");
		FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");

		struct Case
		{
			const char* name;
			const char* path;
		};
		// A bare name prefers .wav over .ogg, and a name with an extension matches that file
		// alone. An effect outside Audio/Music does not resolve; failure gives an empty path.
		const Case cases[] = {
			{"both", "Audio/Music/both.wav"},
			{"vorbis", "Audio/Music/vorbis.ogg"},
			{"vorbis.ogg", "Audio/Music/vorbis.ogg"},
			{"Town/square", "Audio/Music/Town/square.wav"},
			{"vorbis.wav", ""},
			{"effect", ""},
			{"absent", ""},
			{"", ""},
		};
		for (const Case& c : cases)
			EXPECT_EQ(ResolveMusicCue(c.name), c.path) << c.name;
	}

	TEST(MusicCues, TheDefinitionsListEveryMusicNameOnceSorted)
	{
		test::LogCapture log;
		const test::TempFolder root;
		root.Write("Bundle/Audio/sounds.xml", R"(<Sounds><MusicCues><Music Name="town"/><Music Name="cave" Volume="0.5"/>
			</MusicCues></Sounds>)");
		root.Write("Bundle/Audio/sounds_more.xml", R"(<Sounds><MusicCues><Music Name="boss"/><Music Name="town"/>
			</MusicCues></Sounds>)");
		FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
		// Definitions gather across Load calls, so names left by another test would show up in the
		// list.
		AudioDefinition::ResetForTests();
		ASSERT_TRUE(AudioDefinition::Load("Audio/sounds.xml"));
		ASSERT_TRUE(AudioDefinition::Load("Audio/sounds_more.xml"));
		EXPECT_EQ(AudioDefinition::GetMusicNames(), (std::vector<std::string>{"boss", "cave", "town"}));
		AudioDefinition::ResetForTests();
	}
}
