/*
 * Plays whole cutscenes from a sprite set written to a temporary folder and reads the outcome from
 * the player's fields, its events and the recorded music and draw calls. A test fills the
 * definition, writes a movie whose labels set the cue times, starts the player and steps it at the
 * movie's own frame rate. The order matters: the constructor already loads the sprite and looks up
 * the tags, so definition and movie have to be in place before it. Draw tests often set player
 * fields by hand to reach a state without playing up to it.
 */
#include "Game/CutscenePlayer/CutscenePlayer.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/UserInput.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/Indicator.h"
#include "Game/Definitions/CutsceneDefinition.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingMusicPlayer.h"
#include "Support/RecordingPrimitiveBatch.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/SpriteSetWriter.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Also writes the volumes and the track switches with their arguments
		// ("volume 0.5 1", "switch a 0 0.1"), whose order the cutscene's music
		// depends on.
		class DetailedMusicPlayer : public test::RecordingMusicPlayer
		{
		public:
			void Switch(const std::string& music, std::int32_t loop, float fade) override
			{
				std::ostringstream line;
				// The expected strings rely on default stream formatting: six significant digits
				// at most, no trailing zeros, and a bool as 0 or 1.
				line << "switch " << music << ' ' << loop << ' ' << fade;
				log.push_back(line.str());
			}
			void SetVolume(float value, bool cue) override
			{
				// The base still gets its call, but the line in the log comes from here; the
				// expected logs hold one line per volume change.
				RecordingMusicPlayer::SetVolume(value, cue);
				std::ostringstream line;
				line << "volume " << value << ' ' << cue;
				log.push_back(line.str());
			}
			std::size_t Count(const std::string& line) const
			{
				return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
			}
		};

		// One update is one frame of the movies below, which are written at 60 frames a second, so
		// label frame / 60 is the time in seconds.
		constexpr float Step = 1.0f / 60.0f;

		class CutsceneTimelineTest : public ::testing::Test
		{
		protected:
			// Only the wiring common to the tests is done here. No player is made yet, because
			// each test still changes the definition and writes its own movie.
			void SetUp() override
			{
				RegisterSpriteManagerAssetType(cache_);
				components_.assetHandler = &cache_;
				components_.musicPlayer = music_;
				// Cues and their volume go to the second player and the cutscene's music to the
				// first, so the two logs can be checked apart.
				components_.secondMusicPlayer = voice_;
				definition_.spriteSet = InternString("Cutscenes/Test");
				definition_.sprite = InternString("movie");
			}

			// A movie of that many frames at 60 a second with the labels (frame
			// to tag) and the extra instances given.
			void WriteMovie(int frames, const std::map<int, std::string>& tags, const std::string& instances = "",
				const std::string& definitions = "")
			{
				std::ostringstream xml;
				// Ids 1 and 2 are taken by the dot and the movie, so added definitions start at 3.
				// The body comes first and fills the whole length, which makes it child 0 and puts
				// added instances at child 1 and up.
				xml << "<Definition Id=\"1\" Name=\"dot\" FrameCount=\"1\"/>" << definitions
					<< "<Definition Id=\"2\" Name=\"movie\" FrameCount=\"" << frames << "\">"
					<< "<Instance Name=\"body\" Definition=\"dot\" LastFrame=\"" << frames - 1 << "\"/>" << instances;
				// The map hands the labels over in frame order and allows one tag per frame.
				for (const auto& [frame, tag] : tags)
					xml << "<Label Frame=\"" << frame << "\" Name=\"" << tag << "\"/>";
				xml << "</Definition>";
				test::WriteSpriteSet(root_, "Bundle/Cutscenes/Test", test::SpriteSetXml(xml.str(), "FrameRate=\"60\""));
				// The set was written below Bundle, so with that folder as the root the name
				// "Cutscenes/Test" from SetUp finds it.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			}

			std::unique_ptr<CutscenePlayer> Start()
			{
				auto player = std::make_unique<CutscenePlayer>(definition_, components_);
				connections_.clear();
				// The handlers are connected before Begin, so an event raised as early as that
				// would still be recorded.
				connections_.push_back(player->CreditsReached.Connect([this] { events_.push_back("credits"); }));
				connections_.push_back(player->RankingReached.Connect([this] { events_.push_back("ranking"); }));
				connections_.push_back(player->LoopReached.Connect([this] { events_.push_back("loop"); }));
				connections_.push_back(player->Finished.Connect([this] {
					events_.push_back("finished");
					// Copying the logs inside the handler freezes what had been called by the time
					// Finished fired. A stop that came after the event would be missing from the
					// copy.
					musicAtEnd_ = music_->log;
					voiceAtEnd_ = voice_->log;
				}));
				player->Begin();
				player->ready = true;
				return player;
			}

			void Run(CutscenePlayer& player, float seconds)
			{
				UpdateContext context{Step, 0.0};
				// Time left to run is measured from zero on each call, while the player keeps its
				// own time between calls. A span of zero or less runs no update.
				for (float t = 0.0f; t < seconds - 1e-4f; t += Step)
				{
					context.totalTime += Step;
					player.Update(context);
				}
			}

			CutsceneEntry Entry(const std::string& name, const std::string& audio)
			{
				CutsceneEntry entry;
				entry.name = name;
				entry.audio = audio;
				return entry;
			}

			test::LogCapture log_;
			test::TempFolder root_;
			AssetHandler cache_;
			SystemComponents components_;
			// Shared with the components, so the log can still be read after the player is gone.
			std::shared_ptr<DetailedMusicPlayer> music_ = std::make_shared<DetailedMusicPlayer>();
			std::shared_ptr<DetailedMusicPlayer> voice_ = std::make_shared<DetailedMusicPlayer>();
			CutsceneDefinition definition_;
			std::vector<EventConnection> connections_;
			std::vector<std::string> events_;
			std::vector<std::string> musicAtEnd_;
			std::vector<std::string> voiceAtEnd_;
		};

		TEST_F(CutsceneTimelineTest, AMissingSpriteSetEndsAtTheFirstUpdateWithoutAFade)
		{
			definition_.spriteSet = InternString("Cutscenes/Nowhere");
			std::unique_ptr<CutscenePlayer> player = Start();
			EXPECT_EQ(player->sprite, nullptr);
			// The player counts as finished right after the start, yet the event waits for an
			// update, which gives the owner time to connect.
			EXPECT_TRUE(player->finished);
			Run(*player, Step);
			EXPECT_EQ(events_, (std::vector<std::string>{"finished"}));
		}

		TEST_F(CutsceneTimelineTest, AMovieWithoutTagsPlaysOnceThenFadesOverASecondAndEndsOnce)
		{
			WriteMovie(60, {});
			std::unique_ptr<CutscenePlayer> player = Start();
			ASSERT_NE(player->sprite, nullptr);
			// 60 frames last one second, so 1.1 s is past the end of the movie and into its fade.
			// At 1.95 s the fade is still running; at 2.15 s it is over and the event has come.
			Run(*player, 1.1f);
			EXPECT_TRUE(player->finished);
			EXPECT_EQ(player->fadeDuration, 1.0f);
			EXPECT_EQ(voice_->Count("stop 1"), 2u);  // at the start, then the fade
			EXPECT_TRUE(events_.empty());
			Run(*player, 0.85f);
			EXPECT_TRUE(events_.empty());
			Run(*player, 0.2f);
			EXPECT_EQ(events_, (std::vector<std::string>{"finished"}));
			Run(*player, 1.0f);
			EXPECT_EQ(events_.size(), 1u);
		}

		TEST_F(CutsceneTimelineTest, ASegmentNeedsBothTagsPastFrameZeroAndBeforeTheLastFrame)
		{
			definition_.credits.startTag = "cs";
			definition_.credits.endTag = "ce";
			struct Case
			{
				std::map<int, std::string> tags;
				// Zero stands for no segment, which is why a tag at frame 0 can't be used. Tags at
				// 30 and 45 give 0.5 and 0.75 s; frame 59 is the last of 60 and is refused. One
				// unusable tag drops the pair with a warning, while a movie with neither tag stays
				// silent.
				float start;
				float end;
				bool warned;
			} cases[] = {
				{{{30, "cs"}, {45, "ce"}}, 0.5f, 0.75f, false},
				{{{30, "cs"}}, 0.0f, 0.0f, true},
				{{{0, "cs"}, {45, "ce"}}, 0.0f, 0.0f, true},
				{{{30, "cs"}, {59, "ce"}}, 0.0f, 0.0f, true},
				{{}, 0.0f, 0.0f, false},
			};
			for (const Case& c : cases)
			{
				WriteMovie(60, c.tags);
				// Each case rewrites the same asset, so the cached set has to go or the player
				// would see the labels of the case before.
				cache_.Flush(0);
				log_.Sink().Clear();
				CutscenePlayer player(definition_, components_);
				ASSERT_NE(player.sprite, nullptr);
				EXPECT_FLOAT_EQ(player.creditsStart, c.start);
				EXPECT_FLOAT_EQ(player.creditsEnd, c.end);
				EXPECT_EQ(log_.Contains("Did not find both credits tags"), c.warned) << c.tags.size();
				events_.clear();
				connections_.push_back(player.CreditsReached.Connect([this] { events_.push_back("credits"); }));
				player.Begin();
				player.ready = true;
				Run(player, 1.2f);
				// 1.2 s is well past the 0.5 s of the valid case, so the event must have come
				// there and in no other case.
				EXPECT_EQ(events_.empty(), c.start == 0.0f);
			}
		}

		TEST_F(CutsceneTimelineTest, SegmentsFireInOrderAndRepeatUntilTheOwnerMovesOn)
		{
			// In seconds the credits run from 0.33 to 0.67, the ranking from 1.0 to 1.33 and the
			// loop from 1.67 to 2.0. The cue "inside" lies in the credits, and "after" between
			// credits and ranking.
			definition_.credits = CutsceneSegment{"credits_music", "cs", "ce", 0.9f};
			definition_.ranking = CutsceneSegment{"", "rs", "re", 1.0f};
			definition_.loop = CutsceneSegment{"", "ls", "le", 1.0f};
			definition_.entries.push_back(Entry("inside", "a"));
			definition_.entries.push_back(Entry("after", "b"));
			WriteMovie(200,
				{{20, "cs"}, {30, "inside"}, {40, "ce"}, {50, "after"}, {60, "rs"}, {80, "re"}, {100, "ls"}, {120, "le"}});
			std::unique_ptr<CutscenePlayer> player = Start();
			Run(*player, 3.0f);
			// A pass of the credits takes 20 frames, a third of a second, so several fit into
			// these 3 s. The event still comes once, for reaching the segment and not for each
			// pass.
			EXPECT_EQ(events_, (std::vector<std::string>{"credits"}));
			EXPECT_LT(player->time, 40.0f / 60.0f + 1e-3f);
			// Every pass of the credits plays the cue inside them; the one after
			// their end waits.
			EXPECT_GE(voice_->Count("switch a 0 0.1"), 5u);
			EXPECT_EQ(voice_->Count("switch b 0 0.1"), 0u);

			// Releases the credits: time runs on past frame 40, speaks "after" at frame 50 and is
			// caught again by the ranking at frame 60. As frame 50 lies outside the ranking's
			// range, its passes don't repeat that cue.
			player->ChooseNextSegment();
			Run(*player, 1.5f);
			EXPECT_EQ(events_, (std::vector<std::string>{"credits", "ranking"}));
			EXPECT_EQ(voice_->Count("switch b 0 0.1"), 1u);
			player->ChooseNextSegment();
			Run(*player, 5.0f);
			EXPECT_EQ(events_, (std::vector<std::string>{"credits", "ranking", "loop"}));
			EXPECT_LT(player->time, 120.0f / 60.0f + 1e-3f);
			// The last segment repeats without an end of its own, so only Finish brings the
			// cutscene to a close.
			EXPECT_FALSE(player->finished);

			player->ClearPendingSegment();
			player->Finish(0.2f);
			Run(*player, 0.3f);
			EXPECT_EQ(events_, (std::vector<std::string>{"credits", "ranking", "loop", "finished"}));
		}

		TEST_F(CutsceneTimelineTest, TheMusicCallsComeInTheirOrder)
		{
			definition_.music = InternString("theme");
			definition_.volume = 0.5f;
			definition_.credits = CutsceneSegment{"credits_music", "cs", "ce", 0.9f};
			definition_.entries.push_back(Entry("cue", "a"));
			WriteMovie(60, {{10, "cue"}, {20, "cs"}, {40, "ce"}});
			std::unique_ptr<CutscenePlayer> player = Start();
			// The volume is set between load and play, so the music doesn't start at a volume left
			// from before. Take also empties the log, and the checks that follow see new calls
			// only.
			EXPECT_EQ(music_->Take(), (std::vector<std::string>{"load theme", "volume 0.5 0", "play 0 0"}));
			// The first cue's time, at most a second.
			EXPECT_EQ(voice_->Take(), (std::vector<std::string>{"stop 0.166667"}));
			Run(*player, 0.2f);
			// 0.2 s are 12 updates, past the cue at frame 10. Again the volume precedes the
			// switch, so the voice starts at its own level.
			EXPECT_EQ(voice_->Take(), (std::vector<std::string>{"volume 1 1", "switch a 0 0.1"}));
			Run(*player, 0.2f);
			// After 24 updates the credits at frame 20 have been reached: the segment's volume
			// first, then its track, looping (1) where a cue plays once (0).
			EXPECT_EQ(music_->Take(), (std::vector<std::string>{"volume 0.9 0", "switch credits_music 1 0.1"}));
			player->Finish(0.0f);
			Run(*player, Step);
			// The volume goes back to 1 only after the stop, so the music doesn't jump up while it
			// is still heard, and both happen before Finished is raised.
			EXPECT_EQ(musicAtEnd_, (std::vector<std::string>{"stop 0", "volume 1 0"}));
			// Only the last two calls count here, as the voice may have logged others since the
			// last Take. The size is tested first because stepping back two from the end of a
			// shorter vector is undefined.
			EXPECT_EQ(voiceAtEnd_.size() >= 2 ? std::vector<std::string>(voiceAtEnd_.end() - 2, voiceAtEnd_.end())
											   : voiceAtEnd_,
				(std::vector<std::string>{"stop 0", "volume 1 0"}));
			EXPECT_EQ(events_.back(), "finished");
		}

		// The options' sound slider is live: a voice already speaking takes the
		// new volume at once, a voice not yet started takes it at its cue, and
		// the ended cutscene leaves its reset voice alone.
		TEST_F(CutsceneTimelineTest, AChangedSoundVolumeReachesTheVoiceAtOnceWhileACueSpeaks)
		{
			SettingsHandler settings;
			settings.Register("SoundVolume", "", Variant(0.8f), SettingsHandler::Persistent, SettingsHandler::Public);
			SettingsHandler::SetInstance(&settings);
			// The instance is global. Declared after the settings, this guard is destroyed before
			// them, so the pointer is cleared while they still exist, also when a check leaves the
			// test early.
			struct Restore
			{
				~Restore() { SettingsHandler::SetInstance(nullptr); }
			} restore;

			definition_.entries.push_back(Entry("cue", "a"));
			WriteMovie(60, {{10, "cue"}});
			std::unique_ptr<CutscenePlayer> player = Start();
			voice_->Take();
			// With no cue spoken the change makes no call, but it isn't lost: at frame 10 the
			// voice starts at 0.6, not at the registered 0.8.
			settings.Set("SoundVolume", Variant(0.6f));
			EXPECT_EQ(voice_->Take(), std::vector<std::string>{}) << "no cue has spoken yet";
			Run(*player, 0.2f);
			EXPECT_EQ(voice_->Take(), (std::vector<std::string>{"volume 0.6 1", "switch a 0 0.1"}));
			settings.Set("SoundVolume", Variant(0.25f));
			EXPECT_EQ(voice_->Take(), (std::vector<std::string>{"volume 0.25 1"}));

			player->Finish(0.0f);
			Run(*player, Step);
			voice_->Take();
			settings.Set("SoundVolume", Variant(0.5f));
			EXPECT_EQ(voice_->Take(), std::vector<std::string>{}) << "the end put the voice back to 1";
			// The last change comes after the player is destroyed; a callback it had left behind
			// would then run on a dead object.
			player.reset();
			settings.Set("SoundVolume", Variant(0.4f));
		}

		TEST_F(CutsceneTimelineTest, SubtitlesFollowEachOtherAndTheEarlierOfTwoOverlappingWins)
		{
			// In seconds, "one" runs from 1 to 3 (label at 0 plus the offset), "two" from 3 to 6,
			// "late" from 2 to 5 and the second "one" from 7 to 8.
			CutsceneEntry talk = Entry("talk", "");
			talk.startOffset = 1.0f;
			talk.texts = {{"one", 2.0f}, {"two", 3.0f}};
			CutsceneEntry over = Entry("over", "");
			over.texts = {{"late", 3.0f}};
			CutsceneEntry again = Entry("again", "");
			again.texts = {{"one", 1.0f}};
			definition_.entries = {talk, over, again};
			WriteMovie(600, {{0, "talk"}, {120, "over"}, {420, "again"}});
			std::unique_ptr<CutscenePlayer> player = Start();
			ASSERT_EQ(player->subtitleLines.size(), 4u);
			// Lines keep the order of the entries, not of their start times: "late" starts at 2
			// but stands behind "two". That order settles overlaps, which is why "two" shows at
			// 3.5 although "late" began sooner.
			EXPECT_FLOAT_EQ(player->subtitleLines[1].start, 3.0f);
			EXPECT_FLOAT_EQ(player->subtitleLines[1].duration, 3.0f);

			struct Expect
			{
				float until;
				const char* key;
			} steps[] = {{0.5f, ""}, {1.5f, "one"}, {2.9f, "one"}, {3.5f, "two"}, {5.9f, "two"}, {6.5f, ""},
				{7.5f, "one"}};
			for (const Expect& e : steps)
			{
				// The steps name absolute movie times, so only the part not yet played is run.
				Run(*player, e.until - player->time);
				EXPECT_EQ(player->shownSubtitleKey, e.key) << e.until;
			}
			// "one", "two", and "one" again after the gap.
			EXPECT_EQ(player->subtitleLayouts, 3);
		}

		TEST_F(CutsceneTimelineTest, DepthPropertyMovesALayerBack)
		{
			WriteMovie(60, {},
				"<Instance Name=\"near__depth$250\" Definition=\"dot\" LastFrame=\"59\"/>"
				"<Instance Name=\"far__depth$900\" Definition=\"dot\" LastFrame=\"59\"/>"
				"<Instance Name=\"front__depth$-50\" Definition=\"dot\" LastFrame=\"59\"/>");
			CutscenePlayer player(definition_, components_);
			ASSERT_NE(player.sprite, nullptr);
			ASSERT_EQ(player.sprite->childCount, 4);
			// The number after the dollar sign is taken as hundredths and held between 0 and 4:
			// 250 gives 2.5, 900 stops at 4 and -50 at 0. Child 0 is the body, so the added layers
			// start at 1.
			EXPECT_FLOAT_EQ(player.sprite->GetChild(1).z, 2.5f);
			EXPECT_FLOAT_EQ(player.sprite->GetChild(2).z, 4.0f);
			EXPECT_FLOAT_EQ(player.sprite->GetChild(3).z, 0.0f);
		}

		TEST_F(CutsceneTimelineTest, SkippingJumpsOnlyForwardAndMarksEarlierCuesPlayed)
		{
			definition_.skipToTag = "skip";
			definition_.entries = {Entry("c1", "early"), Entry("c2", "middle"), Entry("c3", "late")};
			WriteMovie(120, {{10, "c1"}, {30, "c2"}, {60, "skip"}, {90, "c3"}});
			std::unique_ptr<CutscenePlayer> player = Start();
			Run(*player, 0.1f);
			player->SkipToTag();
			// The tag at frame 60 is 1.0 s, and the jump starts at about frame 6, before the first
			// cue. Without marking c1 and c2 as played, the next update would speak cues that were
			// skipped.
			EXPECT_FLOAT_EQ(player->time, 1.0f);
			EXPECT_EQ(player->sprite->frame, 60u);
			Run(*player, 0.7f);
			EXPECT_EQ(voice_->Count("switch early 0 0.1"), 0u);
			EXPECT_EQ(voice_->Count("switch middle 0 0.1"), 0u);
			EXPECT_EQ(voice_->Count("switch late 0 0.1"), 1u);

			const float before = player->time;
			// Time is now about 1.7 s, beyond the tag, so a second skip must not pull it back to
			// 1.0.
			player->SkipToTag();
			EXPECT_FLOAT_EQ(player->time, before);
		}

		TEST_F(CutsceneTimelineTest, WithoutASkipTagAPressShowsThePromptAndSkipEndsWithAShortFade)
		{
			UserInput press;
			press.actions.Insert(std::string("jump"), ActionState{ActionPressed, 1.0f, 0.0f});
			UserInput skip;
			skip.actions.Insert(std::string("skip"), ActionState{ActionPressed, 1.0f, 0.0f});
			for (const bool skippable : {true, false})
			{
				definition_.skippable = skippable;
				WriteMovie(600, {});
				std::unique_ptr<CutscenePlayer> player = Start();
				EXPECT_FALSE(player->HandleInput(press));
				// Any press starts the prompt's timer at 3 s when the cutscene can be skipped.
				// Otherwise both the press and the skip below leave the player as it was.
				EXPECT_EQ(player->promptTimer, skippable ? 3.0f : 0.0f);
				Run(*player, 0.5f);
				UserInput skipNow = skip;
				player->HandleInput(skipNow);
				EXPECT_EQ(player->finished, skippable);
				EXPECT_EQ(player->fadeDuration, skippable ? 0.2f : 0.0f);
			}

			struct Alpha
			{
				float timer;
				float alpha;
			} alphas[] = {{1.5f, 1.0f}, {3.0f, 0.0f}, {0.0f, 0.0f}, {0.75f, 0.875f}, {2.25f, 0.875f}};
			// The alpha rises and falls around the middle of the 3 s. The values fit 1 - |t / 1.5
			// - 1| cubed: at 0.75 that is 1 - 0.125 = 0.875, and the same at 2.25.
			for (const Alpha& a : alphas)
				EXPECT_FLOAT_EQ(CutscenePlayer::PromptAlpha(a.timer), a.alpha) << a.timer;
		}

		// The black rectangles a draw added, from their triangle pairs.
		std::vector<fpRect> BlackRects(const test::RecordingPrimitiveBatch& batch)
		{
			std::vector<fpRect> rects;
			const auto& v = batch.DrawnVertices();
			// A rectangle is six vertices, two triangles. The first is its top left corner and the
			// fifth the opposite one, so their difference is the size.
			for (std::size_t i = 0; i + 5 < v.size(); i += 6)
			{
				EXPECT_EQ(v[i].colour, Color32::Black());
				rects.push_back(fpRect{v[i].x, v[i].y, v[i + 4].x - v[i].x, v[i + 4].y - v[i].y});
			}
			return rects;
		}

		// The frame keeps a pointer to the batch, so the batch must outlive it. The quad batch is
		// left for the caller to set, and the virtual size stays at the reference whatever the
		// rectangle.
		DrawContext ViewFrame(test::RecordingPrimitiveBatch& batch, int index, fpRect rect, std::int32_t mode)
		{
			Viewport viewport;
			viewport.fillRect = rect;
			viewport.virtualSize = {1920.0f, 1080.0f};
			viewport.scalingMode = mode;
			DrawContext frame;
			frame.viewIndex = index;
			frame.viewport = viewport;
			frame.primitiveBatch = &batch;
			return frame;
		}

		TEST_F(CutsceneTimelineTest, DrawingShowsBlackBeforeTheFirstPictureBarsWhenForcedAndBlackAfterTheEnd)
		{
			WriteMovie(120, {});
			std::unique_ptr<CutscenePlayer> player = Start();
			struct Case
			{
				const char* what;
				fpRect view;
				std::int32_t mode;
				bool force;
				std::vector<fpRect> rects;
			} cases[] = {
				{"16:9, no bars", {0.0f, 0.0f, 1920.0f, 1080.0f}, Viewport::Letterbox, false,
					{{0.0f, 0.0f, 1920.0f, 1080.0f}}},
				{"4:3 forced", {0.0f, 0.0f, 1440.0f, 1080.0f}, Viewport::Letterbox, true,
					{{0.0f, 0.0f, 1440.0f, 1080.0f}, {0.0f, 0.0f, 1440.0f, 135.0f}, {0.0f, 945.0f, 1440.0f, 135.0f}}},
				{"4:3 that cannot letterbox", {0.0f, 0.0f, 1440.0f, 1080.0f}, Viewport::FitHeight, true,
					{{0.0f, 0.0f, 1440.0f, 1080.0f}}},
			};
			for (const Case& c : cases)
			{
				test::RecordingPrimitiveBatch batch;
				// The movie has no sprite that forces the aspect, so the flag is set by hand. No
				// update runs in this loop, so the player still has no picture and the black view
				// comes first in each case.
				player->forceAspectActive = c.force;
				DrawContext frame = ViewFrame(batch, 0, c.view, c.mode);
				player->Draw(frame);
				const std::vector<fpRect> rects = BlackRects(batch);
				ASSERT_EQ(rects.size(), c.rects.size()) << c.what;
				for (std::size_t i = 0; i < rects.size(); ++i)
				{
					EXPECT_NEAR(rects[i].y, c.rects[i].y, 1e-3f) << c.what;
					EXPECT_NEAR(rects[i].height, c.rects[i].height, 1e-3f) << c.what;
					EXPECT_NEAR(rects[i].width, c.rects[i].width, 1e-3f) << c.what;
				}
			}

			player->Finish(0.0f);
			Run(*player, Step);
			// After the end each view is covered by one black rectangle and gets no bars, although
			// its 4:3 size and mode would allow them.
			for (const int index : {0, 1})
			{
				test::RecordingPrimitiveBatch batch;
				DrawContext frame = ViewFrame(batch, index, {0.0f, 0.0f, 800.0f, 600.0f}, Viewport::Letterbox);
				player->Draw(frame);
				const std::vector<fpRect> rects = BlackRects(batch);
				ASSERT_EQ(rects.size(), 1u) << index;
				EXPECT_FLOAT_EQ(rects[0].width, 800.0f);
				EXPECT_FLOAT_EQ(rects[0].height, 600.0f);
			}
		}

		TEST_F(CutsceneTimelineTest, TheLogoLoopsItsIdleRangeWhileShownAndPlaysOnWhenHidden)
		{
			WriteMovie(600, {}, "<Instance Name=\"logo\" Definition=\"logo\" LastFrame=\"599\"/>",
				"<Definition Id=\"3\" Name=\"logo\" FrameCount=\"120\">"
				"<Instance Name=\"mark\" Definition=\"dot\" LastFrame=\"119\"/>"
				"<Label Frame=\"0\" Name=\"intro\"/><Label Frame=\"30\" Name=\"idle\"/>"
				"<Label Frame=\"90\" Name=\"outro\"/></Definition>");
			std::unique_ptr<CutscenePlayer> player = Start();
			ASSERT_NE(player->logo, nullptr);
			EXPECT_TRUE(player->logoShown);
			// The idle range ends one frame before the outro label, 90 - 1 = 89.
			EXPECT_EQ(player->logoIdleEnd, 89);
			std::uint32_t latest = 0;
			// 240 updates are twice the logo's 120 frames, so a logo that didn't loop would have
			// run past frame 90. The highest frame is kept because the last one alone could hide
			// an overrun.
			for (int i = 0; i < 240; ++i)
			{
				Run(*player, Step);
				latest = std::max(latest, player->logo->frame);
			}
			// Never past the idle range while shown.
			EXPECT_LE(latest, 90u);
			EXPECT_GE(player->logo->frame, 30u);

			player->HideLogo();
			EXPECT_FALSE(player->logoShown);
			// 72 frames: even from the start of the idle range, 30 + 72 = 102 takes it into the
			// outro.
			Run(*player, 1.2f);
			EXPECT_GT(player->logo->frame, 90u);

			// Shown again after its idle range: it starts over with its intro.
			player->ShowLogo();
			EXPECT_TRUE(player->logoShown);
			EXPECT_LT(player->logo->frame, 30u);
		}

		TEST_F(CutsceneTimelineTest, TheBackgroundIsDrawnByItsScaleModeAndAFlatPictureNotAtAll)
		{
			WriteMovie(120, {});
			std::unique_ptr<CutscenePlayer> player = Start();
			CutsceneBackgroundChange change;
			change.background.texture = "sky";
			change.background.scaleMode = BackgroundScaleMode::Fit;
			// The background is put in by hand instead of being loaded; the change, the player and
			// the texture carry the same name, so they agree on which picture is current.
			player->backgroundChanges = {change};
			player->backgroundIndex = 0;
			player->backgroundTexture = "sky";
			struct Case
			{
				fpRect region;
				std::size_t quads;
				float right;
				float bottom;
			} cases[] = {
				// Aspect 2 over a 16:9 view: as high as the view, wider than it.
				{{0.0f, 0.0f, 512.0f, 256.0f}, 1u, 2160.0f, 1080.0f},
				{{0.0f, 0.0f, 512.0f, 0.0f}, 0u, 0.0f, 0.0f},
			};
			for (const Case& c : cases)
			{
				player->background = Texture(test::MakeTestPhysicalTexture(7, {512.0f, 256.0f}), c.region,
					const_string_range("sky"));
				test::RecordingTextureBatch quads;
				test::RecordingPrimitiveBatch primitives;
				DrawContext frame = ViewFrame(primitives, 0, {0.0f, 0.0f, 1920.0f, 1080.0f}, Viewport::FitHeight);
				frame.quadBatch = &quads;
				player->Draw(frame);
				const std::vector<CommonBatchQuad> drawn = quads.Quads();
				ASSERT_EQ(drawn.size(), c.quads) << c.region.height;
				if (c.quads == 0)
					continue;
				// Vertex 3 is the bottom right corner. Fit takes the view's height and the
				// region's aspect of 2, so the right edge lies at 2160, beyond the view's 1920.
				EXPECT_FLOAT_EQ(drawn[0].vertices[3].x, c.right);
				EXPECT_FLOAT_EQ(drawn[0].vertices[3].y, c.bottom);
				// With a picture there is no black behind it.
				EXPECT_TRUE(BlackRects(primitives).empty());
			}
		}

		TEST_F(CutsceneTimelineTest, TheSubtitleBarAndTheSkipPromptShowOnlyWhereAndWhenTheyShould)
		{
			WriteMovie(600, {});
			std::unique_ptr<CutscenePlayer> player = Start();
			ASSERT_NE(player->skipPrompt, nullptr);
			const fpRect strip{0.0f, 1050.0f, 1920.0f, 30.0f};
			player->subtitleStrip = strip;
			for (const bool bar : {true, false})
			{
				// The player refers to the fixture's definition, so the change counts from the
				// next draw without a new player.
				definition_.subtitlesBlackBar = bar;
				test::RecordingPrimitiveBatch primitives;
				DrawContext frame = ViewFrame(primitives, 0, {0.0f, 0.0f, 1920.0f, 1080.0f}, Viewport::Letterbox);
				player->Draw(frame);
				const std::vector<fpRect> rects = BlackRects(primitives);
				// The black view before the first picture, then the bar.
				ASSERT_EQ(rects.size(), bar ? 2u : 1u) << bar;
				// The bar is added after the black view and so lies over it. Without a bar the
				// last rectangle is the view itself, at 0.
				EXPECT_FLOAT_EQ(rects.back().y, bar ? strip.y : 0.0f);
			}

			// The prompt's passes are the only quads of a view other than view 0.
			struct CurrentViewBack
			{
				// The current view index is global; the guard puts it back even when an assertion
				// ends the test early.
				~CurrentViewBack() { SetCurrentViewIndex(0); }
			} currentViewBack;
			struct Case
			{
				const char* what;
				float timer;
				std::int32_t currentView;
				std::size_t passes;
			} cases[] = {
				{"shown in the current view", 1.0f, 1, 1u},
				{"not in another view", 1.0f, 0, 0u},
				{"not once it has gone", 0.0f, 1, 0u},
			};
			for (const Case& c : cases)
			{
				player->promptTimer = c.timer;
				// The frame drawn is view 1 throughout. The prompt needs both a timer above zero
				// and the current view to be the one being drawn.
				SetCurrentViewIndex(c.currentView);
				test::RecordingPrimitiveBatch primitives;
				test::RecordingTextureBatch quads;
				DrawContext frame = ViewFrame(primitives, 1, {0.0f, 0.0f, 1920.0f, 1080.0f}, Viewport::Letterbox);
				frame.quadBatch = &quads;
				player->Draw(frame);
				EXPECT_EQ(quads.Passes().size(), c.passes) << c.what;
			}
			SetCurrentViewIndex(1);
			player->promptTimer = 1.0f;
			// No update follows, so the timer still stands at 1.0 and the view matches: finishing
			// alone hides the prompt, from the first draw of the fade.
			player->Finish(0.5f);
			test::RecordingPrimitiveBatch primitives;
			test::RecordingTextureBatch quads;
			DrawContext frame = ViewFrame(primitives, 1, {0.0f, 0.0f, 1920.0f, 1080.0f}, Viewport::Letterbox);
			frame.quadBatch = &quads;
			player->Draw(frame);
			EXPECT_TRUE(quads.Passes().empty()) << "finishing";
		}

		// The prompt stands in the current view, centred, 0.15 of its canvas
		// height down, wherever that view lies.
		TEST_F(CutsceneTimelineTest, TheSkipPromptIsPlacedInTheCurrentView)
		{
			WriteMovie(600, {});
			std::unique_ptr<CutscenePlayer> player = Start();
			ASSERT_NE(player->skipPrompt, nullptr);
			// A copy, since the global list is changed below. The guard only refers to it, so the
			// copy has to be declared first to outlive the guard.
			const std::vector<Viewport> before = GetViewports();
			struct Restore
			{
				const std::vector<Viewport>& views;
				~Restore()
				{
					GetViewports() = views;
					SetCurrentViewIndex(0);
				}
			} restore{before};
			GetViewports().resize(2);
			GetViewports()[0].marginRect = {0.0f, 0.0f, 1920.0f, 1080.0f};
			GetViewports()[0].virtualSize = {1920.0f, 1080.0f};
			GetViewports()[1].marginRect = {2000.0f, 100.0f, 1280.0f, 720.0f};
			GetViewports()[1].virtualSize = {1280.0f, 720.0f};
			UserInput press;
			press.actions.Insert(std::string("jump"), ActionState{ActionPressed, 1.0f, 0.0f});
			EXPECT_FALSE(player->HandleInput(press));
			struct Case
			{
				std::int32_t currentView;
				fpVector2 position;
			};
			// View 1: 2000 + 1280 / 2 = 2640 across and 100 + 0.15 * 720 = 208 down. View 0: 960
			// and 0.15 * 1080 = 162.
			for (const Case& c : {Case{1, {2640.0f, 208.0f}}, Case{0, {960.0f, 162.0f}}})
			{
				SetCurrentViewIndex(c.currentView);
				// The place is worked out in the update, so a changed view index shows after the
				// next step.
				Run(*player, Step);
				EXPECT_FLOAT_EQ(player->skipPrompt->position.x, c.position.x) << c.currentView;
				EXPECT_FLOAT_EQ(player->skipPrompt->position.y, c.position.y) << c.currentView;
			}
		}

		TEST_F(CutsceneTimelineTest, TheMovieIsDrawnOverItsBackgroundAndItsParticlesAfterIt)
		{
			WriteMovie(600, {});
			definition_.bloomEnabled = true;
			std::unique_ptr<CutscenePlayer> player = Start();
			CutsceneParticleSpawner spawner;
			// The spawner only points at the movie's sprite; the player goes on owning it.
			spawner.sprite = player->sprite.get();
			player->particleSpawners.push_back(spawner);
			player->backgroundChanges = {CutsceneBackgroundChange{}};
			player->backgroundIndex = 0;
			player->backgroundTexture = "sky";
			player->background =
				Texture(test::MakeTestPhysicalTexture(7, {64.0f, 64.0f}), {0.0f, 0.0f, 64.0f, 64.0f}, "sky");
			test::RecordingPrimitiveBatch primitives;
			test::RecordingTextureBatch quads;
			DrawContext frame = ViewFrame(primitives, 0, {0.0f, 0.0f, 1920.0f, 1080.0f}, Viewport::Letterbox);
			frame.quadBatch = &quads;
			// Left open by the caller: the cutscene closes it before its own.
			quads.Begin();
			player->Draw(frame);
			std::vector<std::int32_t> modes;
			for (const auto& pass : quads.Passes())
			{
				// Each pass must be closed before the next begins, including the one the caller
				// left open.
				EXPECT_TRUE(pass.ended);
				modes.push_back(pass.blendMode);
			}
			// The caller's pass, the opaque background, the movie, the particles.
			EXPECT_EQ(modes, (std::vector<std::int32_t>{1, 0, 1, 6}));
		}
	}
}
