/*
 * Drives a banner handler in fixed time steps and checks what it shows, queues, plays and draws.
 * The fixture loads a table of banner definitions, builds a small sprite sheet from text and plugs
 * in players and batches that record their calls. Requests go in through Show, time passes through
 * Step or StepUntil, and the handler's lists are read back as plain names for comparison. The last
 * test draws through real OpenGL and reads the pixels back. The handler is built on the fixture's
 * components and HUD, so both must exist before it and outlast it.
 */
#include "Game/UI/BannerHandler.h"

#include "Code/Game/UI/HudWidgetFixture.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/UI/GameUI.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingRumblePlayer.h"
#include "Support/RecordingTextureBatch.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "OpenGL/Graphics/ViewProjection.h"
#include "Support/GLTestContext.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <filesystem>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Steps of 1/32 s, exact in binary.
		constexpr float Dt = 0.03125f;

		// Banners of the test's own, all of the sprite "bh_banner" and a life
		// of 1 s: "bh_a" and "bh_b" share the channel "one", "bh_c" is alone
		// on "two", "bh_e1" and "bh_e2" have no channel, "bh_many" is not
		// unique (channel "one"), "bh_rumble" only rumbles (channel "three"),
		// "bh_cut" hides in cutscenes, "bh_fx" plays the fixture's "burst" on
		// "four". Read once per process.
		void LoadBanners()
		{
			// The current log handler is set aside during the load and put back at the end. The
			// swap happens on every call, while the load itself runs on the first one.
			LogHandler* captured = LogHandler::Instance();
			LogHandler::SetInstance(nullptr);
			// A function-local static runs its initialiser once, so later tests find the
			// definitions already in the shared table. A failed load is therefore reported by the
			// first test to get here and not again by the rest.
			static const bool loaded = [] {
				const std::string xml = R"(<Banners>
					<Banner Name="bh_base" Abstract="true"><Sprite>bh_banner</Sprite><Life>1</Life></Banner>
					<Banner Name="bh_a" Template="bh_base"><Channel>one</Channel><Sound>snd_a</Sound>
						<Rumble>rmb_a</Rumble><Layer>below_status_ui</Layer></Banner>
					<Banner Name="bh_b" Template="bh_base"><Channel>one</Channel><Sound>snd_b</Sound>
						<Rumble>rmb_b</Rumble></Banner>
					<Banner Name="bh_c" Template="bh_base"><Channel>two</Channel><Sound>snd_c</Sound>
						<Rumble>rmb_c</Rumble><Layer>above_screen_fades</Layer></Banner>
					<Banner Name="bh_e1" Template="bh_base"/>
					<Banner Name="bh_e2" Template="bh_base"/>
					<Banner Name="bh_many" Template="bh_base"><Channel>one</Channel><Unique>false</Unique></Banner>
					<Banner Name="bh_rumble" Template="bh_base"><Channel>three</Channel><Rumble>rmb_r</Rumble></Banner>
					<Banner Name="bh_cut" Template="bh_base"><Channel>five</Channel><HideInCutscenes>true</HideInCutscenes>
						</Banner>
					<Banner Name="bh_fx" Template="bh_base"><Channel>four</Channel><ParticleEffect>burst</ParticleEffect>
						</Banner>
					</Banners>)";
				// EXPECT is needed here: ASSERT returns without a value, which would not compile
				// in a lambda that returns bool.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<BannerDefinition>::Instance(), xml),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
			LogHandler::SetInstance(captured);
		}

		mapped_const_string_ref Name(const char* name) { return InternString(name); }

		// The handler over "UI/ui" of the test's own: the banner sprite plays
		// "intro" over frames 0-1, loops "idle" over 2-3 and leaves with
		// "outro" over 4-5, at 10 frames a second, with its header and text
		// labels in the font "small" and its icon.
		class BannerHandlerTest : public HudWidgetFixture
		{
		protected:
			void SetUp() override
			{
				// The base goes first, since the sheet and the handler below are built on its
				// members.
				HudWidgetFixture::SetUp();
				LoadBanners();
				// Six frames at 10 a second give each of the three labelled parts two frames, or
				// 0.2 s. That is 6.4 steps of Dt, so seven steps outlast an intro or an outro.
				const std::string banner = "<Definition Name=\"bh_banner\" FrameCount=\"6\">"
										   "<Shape Name=\"bounds\" Kind=\"3\"><Keyframe Last=\"5\"/><Points>0 0 400 0 "
										   "400 100 0 100</Points></Shape>" +
					Part("label_header__font$small", "line", 0, 0, 6) + Part("label_text__font$small", "line", 0, 50, 6) +
					Part("dynimage_icon", "icon", 300, 0, 6) +
					"<Label Frame=\"0\" Name=\"intro\"/><Label Frame=\"2\" Name=\"idle\"/>"
					"<Label Frame=\"4\" Name=\"outro\"/></Definition>";
				Manager(Box("line", 300, 40) + Box("icon", 40, 40) + banner, "FrameRate=\"10\"", "UI/ui");
				rumble_ = std::make_shared<RecordingRumblePlayer>();
				// Set before the handler is built from these components. The test keeps its own
				// pointer so that it can read the recorded calls.
				components_->rumblePlayer = rumble_;
				hud_ = std::make_unique<GameUI>();
				hud_->particleManager = std::make_shared<ParticleManager>(cache_, ParticleManager::DefaultSetName);
				banners_ = std::make_unique<BannerHandler>(*components_, *hud_);
				// Drops whatever the set-up itself logged, so each test starts with an empty sink.
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				// The handler was given references to the HUD and the components, so it goes
				// first, then the HUD, then the base.
				banners_.reset();
				hud_.reset();
				HudWidgetFixture::TearDown();
			}

			// Interns the plain strings and passes them on. An argument left out arrives as an
			// empty key or text, not as null.
			void Show(const char* definition, const char* headerKey = "", const std::string& headerArgument = "",
				const char* textKey = "", const std::string& textArgument = "", const char* icon = "")
			{
				banners_->ShowBanner(Name(definition), Name(headerKey), headerArgument, Name(textKey), textArgument,
					Name(icon));
			}

			void Step(int steps = 1)
			{
				for (int i = 0; i < steps; ++i)
					banners_->Update(Dt);
			}

			// Steps until the condition holds; false after 10 s without.
			bool StepUntil(const std::function<bool()>& condition)
			{
				// The condition is tested before each step, so nothing moves if it already holds.
				// 320 steps of 1/32 s make the 10 s.
				for (int i = 0; i < 320 && !condition(); ++i)
					Step();
				// Asked once more so that the effect of the last step counts. Conditions must
				// therefore be free of side effects.
				return condition();
			}

			// Names come in the handler's own order, and the tests compare that order too.
			std::vector<std::string> Shown() const
			{
				std::vector<std::string> names;
				for (const auto& banner : banners_->GetShown())
					names.push_back(banner->definitionName.ToStdString());
				return names;
			}
			std::vector<std::string> Queued() const
			{
				std::vector<std::string> names;
				for (const BannerRequest& request : banners_->GetQueue())
					names.push_back(request.definition.ToStdString());
				return names;
			}
			std::vector<std::string> Sounds() const
			{
				std::vector<std::string> cues;
				for (const RecordingSoundPlayer::Call& call : sounds_->calls)
					cues.push_back(call.cue);
				return cues;
			}
			std::vector<std::string> Rumbles() const
			{
				std::vector<std::string> names;
				for (const RecordingRumblePlayer::Call& call : rumble_->calls)
					names.push_back(call.name);
				return names;
			}
			// With too few banners shown, at() throws and the test fails instead of reading past
			// the end. The reference must not be used after a step that drops the banner.
			BannerUI& Banner(std::size_t index = 0) const { return *banners_->GetShown().at(index); }
			static std::string Text(const BannerUI& banner, const char* label)
			{
				// Labels are looked up without the "__font$small" ending they carry in the sheet.
				// A missing child and a child of another type both give the "<no label>" text,
				// which no test expects.
				const auto* item = dynamic_cast<const Label*>(banner.FindChildPtr(label));
				return item ? item->GetDisplayText() : "<no label>";
			}

			std::shared_ptr<RecordingRumblePlayer> rumble_;
			std::unique_ptr<GameUI> hud_;
			std::unique_ptr<BannerHandler> banners_;
		};

		TEST_F(BannerHandlerTest, OneBannerAChannelTheNextAfterTheOutroAndOtherChannelsAtOnce)
		{
			// The second pair has no channel at all and must still queue: banners without a
			// channel share one slot rather than showing side by side.
			struct Case
			{
				const char* first;
				const char* second;
			};
			for (const Case c : {Case{"bh_a", "bh_b"}, Case{"bh_e1", "bh_e2"}})
			{
				SCOPED_TRACE(c.first);
				Show(c.first);
				Show(c.second);
				Show("bh_c");
				EXPECT_EQ(Shown(), (std::vector<std::string>{c.first, "bh_c"}));
				EXPECT_EQ(Queued(), std::vector<std::string>{c.second});

				ASSERT_TRUE(StepUntil([&] { return Banner().IsPlayingOutro(); }));
				// A banner in its outro still holds its channel, so the second request has to keep
				// waiting.
				EXPECT_EQ(Queued(), std::vector<std::string>{c.second});
				ASSERT_TRUE(StepUntil([&] { return banners_->GetQueue().empty(); }));
				// The step that dropped the closed banner showed the next.
				EXPECT_EQ(Shown(), std::vector<std::string>{c.second});
				// Empties the handler before the next pair, which would otherwise find "bh_c"
				// already on its channel.
				ASSERT_TRUE(StepUntil([&] { return banners_->GetShown().empty(); }));
			}
		}

		TEST_F(BannerHandlerTest, AUniqueBannerAskedForAgainUpdatesTheShownOneUnlessItIsLeaving)
		{
			Show("bh_a", "", "first");
			// 16 steps are 0.5 s: past the 0.2 s intro and well before the life of 1 s could run
			// out.
			Step(16);
			ASSERT_EQ(Banner().GetAnimationName(), "idle");
			EXPECT_LT(Banner().remainingTime, 1.0f);
			// A real texture stands in for an icon; the new request has none.
			auto* icon = dynamic_cast<DynamicImage*>(Banner().FindChildPtr("dynimage_icon"));
			ASSERT_NE(icon, nullptr);
			icon->image = Texture(MakeTestPhysicalTexture(7, {4.0f, 4.0f}));

			// The repeated request refreshes the banner in place: the life goes back to the full 1
			// s, the header is replaced, and the empty icon name clears the texture set above.
			Show("bh_a", "found", "3");
			EXPECT_EQ(Shown(), std::vector<std::string>{"bh_a"});
			EXPECT_TRUE(banners_->GetQueue().empty());
			EXPECT_EQ(Banner().remainingTime, 1.0f);
			EXPECT_EQ(Text(Banner(), "label_header"), "found 3 gems");
			EXPECT_TRUE(icon->image.IsEmpty());

			// Asked for while it leaves: it leaves all the same, within its outro.
			ASSERT_TRUE(StepUntil([&] { return Banner().IsPlayingOutro(); }));
			Show("bh_a", "", "late");
			// Seven steps are 0.219 s, just over the outro's 0.2 s. Had the late request been
			// queued, it would have come on as the old banner was dropped, and the list would not
			// be empty.
			Step(7);
			EXPECT_TRUE(banners_->GetShown().empty());
		}

		TEST_F(BannerHandlerTest, AUniqueBannerAlreadyQueuedKeepsItsRequestAndAPlainOneShowsTwice)
		{
			Show("bh_a");
			Show("bh_b", "", "queued first");
			// Unlike a shown banner, a waiting one is not updated: the second request is dropped
			// and the first argument stays.
			Show("bh_b", "", "asked again");
			ASSERT_EQ(banners_->GetQueue().size(), 1u);
			EXPECT_EQ(banners_->GetQueue()[0].headerArgument, "queued first");
			banners_->HideAllBanners();
			ASSERT_TRUE(StepUntil([&] { return banners_->GetShown().empty(); }));

			Show("bh_many", "", "one");
			// Without uniqueness the second request is neither merged nor dropped. It waits
			// because both use the channel "one", and later brings its own text.
			Show("bh_many", "", "two");
			EXPECT_EQ(Shown(), std::vector<std::string>{"bh_many"});
			EXPECT_EQ(Queued(), std::vector<std::string>{"bh_many"});
			ASSERT_TRUE(StepUntil([&] { return banners_->GetQueue().empty(); }));
			EXPECT_EQ(Text(Banner(), "label_header"), "two");
		}

		TEST_F(BannerHandlerTest, HidingDropsAQueuedRequestAndLeavesALeavingBannerAlone)
		{
			Show("bh_a");
			Show("bh_b");
			// A banner that is still waiting in the queue counts as shown for this query.
			EXPECT_TRUE(banners_->IsBannerShown(Name("bh_b")));
			banners_->HideBanner(Name("bh_b"));
			EXPECT_TRUE(banners_->GetQueue().empty());
			EXPECT_FALSE(banners_->IsBannerShown(Name("bh_b")));

			// An idle banner leaves at its next update.
			Step(16);
			// Hiding an idle banner just sets its remaining time to zero. The outro starts in the
			// following update, so the banner stays in the list until that has played.
			banners_->HideBanner(Name("bh_a"));
			EXPECT_EQ(Banner().remainingTime, 0.0f);
			Step();
			ASSERT_TRUE(Banner().IsPlayingOutro());
			// Once the outro runs, neither way of hiding may touch the time left; a change here
			// would cut the outro short or stretch it.
			const float left = Banner().remainingTime;
			banners_->HideBanner(Name("bh_a"));
			banners_->HideAllBanners();
			EXPECT_EQ(Banner().remainingTime, left);
			EXPECT_TRUE(banners_->IsBannerShown(Name("bh_a")));
			ASSERT_TRUE(StepUntil([&] { return banners_->GetShown().empty(); }));
			EXPECT_FALSE(banners_->IsBannerShown(Name("bh_a")));
		}

		TEST_F(BannerHandlerTest, ABurstPlaysOneSoundAndRumblesOnlyUntilIt)
		{
			// The order matters. "bh_rumble" has no sound and rumbles, "bh_a" plays the burst's
			// one sound and still rumbles, "bh_b" is queued, and "bh_c" comes after the sound and
			// so stays silent and still.
			Show("bh_rumble");
			Show("bh_a");
			Show("bh_b");
			Show("bh_c");
			EXPECT_EQ(Shown(), (std::vector<std::string>{"bh_rumble", "bh_a", "bh_c"}));
			EXPECT_EQ(Sounds(), std::vector<std::string>{"snd_a"});
			EXPECT_EQ(Rumbles(), (std::vector<std::string>{"rmb_r", "rmb_a"}));
			const RecordingSoundPlayer::Call& call = sounds_->calls.at(0);
			EXPECT_EQ(call.loop, 0);
			EXPECT_EQ(call.volume, 1.0f);
			EXPECT_EQ(call.pitch, 1.0f);
			EXPECT_EQ(rumble_->calls.at(0).source.strengthA, 1.0f);
			EXPECT_EQ(rumble_->calls.at(0).source.strengthB, 1.0f);

			// The queued one comes on as the others leave: the same burst.
			ASSERT_TRUE(StepUntil([&] { return banners_->GetQueue().empty(); }));
			EXPECT_EQ(Shown(), std::vector<std::string>{"bh_b"});
			EXPECT_EQ(Sounds(), std::vector<std::string>{"snd_a"});
			EXPECT_EQ(Rumbles(), (std::vector<std::string>{"rmb_r", "rmb_a"}));

			// With no banner left on screen the burst is over, so the next request is heard and
			// felt again.
			ASSERT_TRUE(StepUntil([&] { return banners_->GetShown().empty(); }));
			Show("bh_c");
			EXPECT_EQ(Sounds(), (std::vector<std::string>{"snd_a", "snd_c"}));
			EXPECT_EQ(Rumbles(), (std::vector<std::string>{"rmb_r", "rmb_a", "rmb_c"}));
		}

		TEST_F(BannerHandlerTest, ABannerHiddenInCutscenesStandsStillWhileBothFlagsHold)
		{
			Show("bh_cut", "", "cut");
			Show("bh_c", "", "other");
			Step(16);
			const float left = Banner(0).remainingTime;
			// Each call records into a fresh batch, so the count covers that one draw. Layer 1
			// holds "bh_cut" alone, since "bh_c" is drawn in layer 2.
			const auto drawnQuads = [&](std::int32_t layer) {
				RecordingTextureBatch batch;
				batch.Begin();
				DrawContext context;
				context.quadBatch = &batch;
				banners_->Draw(context, layer);
				batch.End();
				return batch.DrawCount();
			};
			const std::size_t shownQuads = drawnQuads(1);
			EXPECT_GT(shownQuads, 0u);

			struct Case
			{
				bool inputFrozen;
				bool hideBanners;
				bool stands;
			};
			// Either flag alone changes nothing. The banner freezes and vanishes when both are
			// set.
			for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{true, true, true}})
			{
				SCOPED_TRACE(std::to_string(c.inputFrozen) + " " + std::to_string(c.hideBanners));
				hud_->playerInputFrozen = c.inputFrozen;
				hud_->hideBanners = c.hideBanners;
				const float before = Banner(0).remainingTime;
				const float otherBefore = Banner(1).remainingTime;
				Step(2);
				EXPECT_EQ(Banner(0).remainingTime == before, c.stands);
				// Banners without the flag go on.
				EXPECT_EQ(Banner(1).remainingTime, otherBefore - 2.0f * Dt);
				EXPECT_EQ(drawnQuads(1) == 0, c.stands);
			}
			hud_->playerInputFrozen = false;
			hud_->hideBanners = false;
			// Three cases of two steps make six, and the two spent frozen do not count, which
			// leaves four: 0.125 s. Exact comparison works because Dt is a power of two.
			EXPECT_EQ(Banner(0).remainingTime, left - 4.0f * Dt);
			EXPECT_EQ(drawnQuads(1), shownQuads);
		}

		TEST_F(BannerHandlerTest, TheEffectStartsAtTheTopCentreAndDrawsInEveryLayerCall)
		{
			Show("bh_fx", "", "fx");
			ASSERT_EQ(banners_->GetEffects().size(), 1u);
			const fpVector2 at = banners_->GetEffects()[0]->GetPosition();
			// Half of the canvas width of 1280.
			EXPECT_EQ(at.x, 640.0f);
			EXPECT_EQ(at.y, 0.0f);
			Step();

			RecordingTextureBatch batch;
			batch.Begin();
			DrawContext context;
			context.quadBatch = &batch;
			for (std::int32_t layer = 0; layer < 3; ++layer)
				banners_->Draw(context, layer);
			batch.End();
			std::vector<std::int32_t> modes;
			for (const RecordingTextureBatch::Pass& pass : batch.Passes())
				modes.push_back(pass.blendMode);
			// The 6 turns up three times, once for each layer call, although the banner itself
			// belongs to a single layer. Mode 1 is back after each of them.
			EXPECT_EQ(modes, (std::vector<std::int32_t>{1, 6, 1, 6, 1, 6, 1}));

			// Another view draws no effects.
			RecordingTextureBatch other;
			other.Begin();
			context.quadBatch = &other;
			context.viewIndex = 1;
			banners_->Draw(context, 0);
			other.End();
			EXPECT_EQ(other.Passes().size(), 1u);

			// The effect leaves once it has finished.
			ASSERT_TRUE(StepUntil([&] { return banners_->GetEffects().empty(); }));
		}

		TEST_F(BannerHandlerTest, EachBannerIsDrawnInItsOwnLayer)
		{
			// The three requests cover the layers: "bh_a" is set below the status UI (0),
			// "bh_rumble" names no layer and gets the middle one (1), and "bh_c" lies above the
			// screen fades (2).
			Show("bh_a", "", "below");
			Show("bh_c", "", "abovefades");
			Show("bh_rumble", "", "abovestatus");
			Step();
			for (std::int32_t layer = 0; layer < 3; ++layer)
			{
				SCOPED_TRACE(layer);
				RecordingTextureBatch batch;
				batch.Begin();
				DrawContext context;
				context.quadBatch = &batch;
				banners_->Draw(context, layer);
				batch.End();
				// Each label's line has its own length: one quad a glyph.
				const std::size_t expected[] = {5, 11, 10};
				// "below" has 5 letters, "abovestatus" 11 and "abovefades" 10, so a banner drawn
				// in the wrong layer would show up in the count.
				EXPECT_EQ(batch.DrawCount(), expected[layer]);
			}
		}

		TEST_F(BannerHandlerTest, AKeyTakesItsArgumentALoneArgumentIsTextAndNeitherClears)
		{
			struct Case
			{
				const char* key;
				const char* argument;
				const char* shown;
			};
			for (const Case c : {Case{"found", "4", "found 4 gems"}, Case{"", "as it stands", "as it stands"},
					 Case{"", "", ""}})
			{
				SCOPED_TRACE(c.shown);
				// Header and text get the same key and argument, so both labels must follow the
				// same rule.
				Show("bh_many", c.key, c.argument, c.key, c.argument);
				EXPECT_EQ(Text(Banner(), "label_header"), c.shown);
				EXPECT_EQ(Text(Banner(), "label_text"), c.shown);
				// "bh_many" is not unique, so a banner still on the channel would push the next
				// case into the queue.
				banners_->HideAllBanners();
				ASSERT_TRUE(StepUntil([&] { return banners_->GetShown().empty(); }));
			}

			// The plain form looks the header up and shows the text as it stands.
			banners_->ShowBanner(Name("bh_a"), Name("found"), "5", "found", "");
			EXPECT_EQ(Text(Banner(), "label_header"), "found 5 gems");
			// "found" is also a valid key, so seeing it unchanged shows that the plain text was
			// not looked up.
			EXPECT_EQ(Text(Banner(), "label_text"), "found");
		}

		TEST_F(BannerHandlerTest, TheHeaderLightsTheTargetInItsOwnLayerOnly)
		{
			// The real bundle's shaders beside the test's sheet; the canvas of
			// 1280 × 720 drawn at half size, the font's page all white.
			std::filesystem::copy(std::filesystem::path(VEK_BUNDLE_DIR) / "Shaders",
				std::filesystem::path(root_.String()) / "Bundle" / "Shaders", std::filesystem::copy_options::recursive);
			// Mounted after the copy, so that the shaders are already in the bundle folder.
			Mount();
			GLTestContext gl(640, 360);
			gl.Bind();
			// GL buffers belong to the context they were made in, so the pool is restarted with
			// this one bound.
			VertexBufferPool::Shutdown();
			VertexBufferPool::Init();
			{
				TextureSampling nearest;
				nearest.filter = 0;
				// An all-white page turns every glyph into a solid block, whatever its shape.
				const std::vector<Rgba> white(1024 * 64, Rgba{255, 255, 255, 255});
				fonts_.GetFont("small")->page =
					Texture(PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {1024, 64}, nearest, 0, white.data()));
				Show("bh_a", "", "WWWWWW");
				Step(16);
				const fpRect label = Banner().FindChildPtr("label_header")->screenRect;

				// The inner scope destroys the batch before the vertex buffer pool is shut down
				// below.
				QuadBatch batch(256);
				ViewProjection::Orthographic(
					batch.view, {0.0f, 0.0f, 1280.0f, 720.0f}, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
				const Rgba back{32, 32, 32, 255};
				// The lit pixels of one layer's drawing, and whether all lie in
				// the header's rectangle.
				const auto draw = [&](std::int32_t layer, bool& inside) {
					// Cleared for each layer, or the pixels of the previous one would be counted
					// again.
					gl.Clear(back);
					DrawContext context;
					context.quadBatch = &batch;
					batch.Begin();
					banners_->Draw(context, layer);
					batch.End();
					const std::vector<Rgba> pixels = gl.ReadPixels();
					int lit = 0;
					inside = true;
					for (int y = 0; y < gl.Height(); ++y)
					{
						for (int x = 0; x < gl.Width(); ++x)
						{
							if (pixels[std::size_t(y) * std::size_t(gl.Width()) + std::size_t(x)] == back)
								continue;
							++lit;
							// One pixel covers two canvas units, so pixel 100 stands at 200. The
							// margin of 2 below is thus one pixel for rounding at the edges.
							const float ux = float(x) * 2.0f;
							const float uy = float(y) * 2.0f;
							if (ux < label.x - 2.0f || ux > label.x + label.width + 2.0f || uy < label.y - 2.0f ||
								uy > label.y + label.height + 2.0f)
								inside = false;
						}
					}
					return lit;
				};
				bool inside = false;
				EXPECT_GT(draw(0, inside), 0);
				// Checked right after layer 0, because each further call to draw sets the flag
				// anew.
				EXPECT_TRUE(inside) << label.x << " " << label.y << " " << label.width << " " << label.height;
				EXPECT_EQ(draw(1, inside), 0);
				EXPECT_EQ(draw(2, inside), 0);
				EXPECT_EQ(GLTestContext::TakeError(), 0u);
				banners_->HideAllBanners();
				ASSERT_TRUE(StepUntil([&] { return banners_->GetShown().empty(); }));
				// The font belongs to the fixture and outlives the context, so its GL page is
				// replaced while the context still exists.
				fonts_.GetFont("small")->page = Texture(MakeTestPhysicalTexture(1, {1024.0f, 64.0f}));
			}
			VertexBufferPool::Shutdown();
			// GL puts off deleting a program that is in use, so it is unbound before the cache is
			// purged.
			glUseProgram(0);
			ShaderCache::Purge();
		}
	}
}
