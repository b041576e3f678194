/*
 * Exercises a handler of on-screen pointers: how they are created, taken over, animated, hidden,
 * removed and drawn. ShowPointer enters a pointer into the level's hudPointers under a key; Update
 * advances its scale and drops it if it was not shown again since the Update before. The tests
 * read the results from state they share with the handler: the pointers and sound requests in
 * LevelState, and a menu that counts pulses. Drawing goes through the static DrawPointer, which
 * puts quads into a recording batch.
 */
#include "Game/UI/PointerHandler.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/MatrixTools.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/State/Persistent.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// "ph_low" and "ph_high" share their set "default" and differ in
		// priority and sound; "ph_quest" needs the quest-pointer upgrade and
		// only speaks in the current map; "ph_anim" has the scale of the
		// examples; "ph_draw" has an arrow, an icon and a crosshair.
		constexpr const char* Pointers = R"(<PointerDefinitions>
			<Pointer Name="ph_low"><PointerSets><Set Name="default"/></PointerSets>
				<Sound>ph_low_cue</Sound><Priority>1</Priority></Pointer>
			<Pointer Name="ph_high"><PointerSets><Set Name="default"/></PointerSets>
				<Sound>ph_high_cue</Sound><Priority>2</Priority></Pointer>
			<Pointer Name="ph_quest"><PointerSets><Set Name="default"/></PointerSets><Sound>ph_quest_cue</Sound>
				<OnlyCurrentMap>true</OnlyCurrentMap><RequireUpgrade>true</RequireUpgrade>
				<Scale Start="2" DownSpeed="1" BounceSpeed="0.4" Min="0.8"/></Pointer>
			<Pointer Name="ph_anim"><PointerSets><Set Name="default"><HideDuringQuestPresentations>true</HideDuringQuestPresentations></Set></PointerSets>
				<Scale Start="2" DownSpeed="1" BounceSpeed="0.4" Min="0.8"/></Pointer>
			<Pointer Name="ph_draw"><PointerSets><Set Name="default">
				<Arrow Origin="0.5 1" Icon="ph_icon" IconOffset="10" BounceAmount="4">ph_arrow</Arrow>
				<Crosshair Offset="1 2" BounceMultiplier="1">ph_cross</Crosshair></Set>
				<Set Name="late"><HideTime>3</HideTime></Set></PointerSets>
				<Scale Start="1" Min="0.5" Height="6"/><PositionAnchor>0.5 0</PositionAnchor></Pointer>
			</PointerDefinitions>)";

		mapped_const_string_ref N(const char* text) { return InternString(text); }

		class PulsingMenus : public GameMenus
		{
		public:
			void PulseMapEntry() override { ++pulses; }
			int pulses = 0;
		};

		class PointerHandlerTest : public test::GameComponentTypesFixture
		{
		protected:
			// gtest calls this for PointerHandlerTest and again for PointerDrawTest, which
			// inherits it. The exchange returns the old flag: false the first time, so the tables
			// are read, and true from then on.
			static void SetUpTestSuite()
			{
				GameComponentTypesFixture::SetUpTestSuite();
				// The program's tables only grow: read once for both suites.
				static bool loaded = false;
				if (std::exchange(loaded, true))
					return;
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<PointerDefinition>::Instance(), Pointers),
					std::vector<std::string>{});
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(),
							  "<QuestDefinitions><Quest Name=\"ph_quest\"/></QuestDefinitions>"),
					std::vector<std::string>{});
			}

			PointerHandlerTest() { menus_.gameMenus = pulsing_; }

			void Show(const char* definition, int32_t id = 1, int32_t mode = 0)
			{
				handler_.ShowPointer(PointerHandler::Key{N("ph_key"), id}, {100.0f, 200.0f, 40.0f, 20.0f},
					N(definition), std::nullopt, mode);
			}
			PointerHandler::Pointer* Find(int32_t id = 1)
			{
				const auto found = level_.hudPointers.find(PointerHandler::Key{N("ph_key"), id});
				return found == level_.hudPointers.end() ? nullptr : found->second.get();
			}
			// Empties the requests as it reads them, so a call returns the cues since the last
			// one, and a bare call throws earlier ones away.
			std::vector<std::string> Cues()
			{
				std::vector<std::string> cues;
				for (const LevelState::AudioRequest& request : level_.audioRequests)
					cues.push_back(request.cue.ToStdString());
				level_.audioRequests.clear();
				return cues;
			}
			// The tier is changed before the event fires, so that a listener finds the new state
			// when it looks.
			void GiveUpgrade(bool owned)
			{
				if (owned)
					persistent_->upgrades.tiers[N("minimap.quest_pointer")] = 1;
				else
					persistent_->upgrades.tiers.erase(N("minimap.quest_pointer"));
				upgrades_.Fire();
			}

			LevelState level_;
			MenuHandler menus_;
			std::shared_ptr<Persistent> persistent_ = std::make_shared<Persistent>();
			std::shared_ptr<PulsingMenus> pulsing_ = std::make_shared<PulsingMenus>();
			Event<> upgrades_;
			// Declared last, because it is built from members above it and has to be destroyed
			// before them.
			PointerHandler handler_{level_, menus_, persistent_, upgrades_};
		};

		TEST_F(PointerHandlerTest, APointerLivesWhileShownEveryUpdate)
		{
			for (int i = 0; i < 3; ++i)
			{
				Show("ph_low");
				handler_.Update(0.1f, 0.0);
				EXPECT_EQ(level_.hudPointers.size(), 1u);
			}
			EXPECT_EQ(Cues(), std::vector<std::string>{"ph_low_cue"});
			EXPECT_EQ(pulsing_->pulses, 1);
			// There was no Show since the last Update, so the pointer goes, and its going pulses
			// the menu a second time.
			handler_.Update(0.1f, 0.0);
			EXPECT_TRUE(level_.hudPointers.empty());
			EXPECT_EQ(pulsing_->pulses, 2);
		}

		TEST_F(PointerHandlerTest, OnlyAHigherPriorityTakesAKeyOver)
		{
			Show("ph_high");
			PointerHandler::Pointer* first = Find();
			// A scale of 0.9 serves as a mark: if the weaker pointer restarted the animation, the
			// mark would be gone. The pointer in first is not used after the map is cleared below.
			first->sets[N("default")].scale = 0.9f;
			Cues();
			Show("ph_low");
			EXPECT_EQ(Find(), first);
			EXPECT_EQ(first->sets[N("default")].scale, 0.9f);
			EXPECT_TRUE(Cues().empty());

			handler_.Update(0.0f, 0.0);
			level_.hudPointers.clear();
			Show("ph_low");
			Cues();
			Show("ph_high");
			EXPECT_EQ(Find()->definition, &DefinitionTable<PointerDefinition>::Instance().Get(N("ph_high")));
			EXPECT_EQ(Cues(), std::vector<std::string>{"ph_high_cue"});
		}

		TEST_F(PointerHandlerTest, TheUpgradeHidesAndShowsThePointersThatNeedIt)
		{
			GiveUpgrade(true);
			struct Case
			{
				int32_t mode;
				std::vector<std::string> cues;
			};
			for (const Case& c : std::vector<Case>{{0, {"ph_quest_cue"}}, {1, {}}})
			{
				// Without this the second Show would meet an existing pointer, and the silence
				// would say nothing about the mode.
				level_.hudPointers.clear();
				Show("ph_quest", 1, c.mode);
				EXPECT_EQ(Cues(), c.cues) << c.mode;
			}
			Find()->sets[N("default")].scale = 1.0f;
			GiveUpgrade(false);
			EXPECT_TRUE(Find()->hidden);
			// A pointer hidden for lack of the upgrade is still kept by Update as long as it is
			// shown.
			Show("ph_quest");
			handler_.Update(0.1f, 0.0);
			ASSERT_NE(Find(), nullptr);
			GiveUpgrade(true);
			EXPECT_FALSE(Find()->hidden);
			EXPECT_EQ(Find()->sets[N("default")].scale, 2.0f);
		}

		TEST_F(PointerHandlerTest, TheScaleFallsToOneThenPulsesAndPausesDuringPresentations)
		{
			const float dt = 0.05f;
			Show("ph_anim");
			// The reference is good only as long as the pointer lives, so a Show comes before each
			// Update below.
			PointerHandler::Pointer::SetState& state = Find()->sets[N("default")];
			// 20 steps of 0.05 s make 1 s, in which a DownSpeed of 1 takes the scale from 2 down
			// to 1.
			for (int i = 0; i < 20; ++i)
			{
				Show("ph_anim");
				handler_.Update(dt, 0.0);
			}
			EXPECT_NEAR(state.scale, 1.0f, 1e-4f);
			float low = 2.0f;
			float high = 0.0f;
			for (int i = 0; i < 400; ++i)
			{
				Show("ph_anim");
				handler_.Update(dt, 0.0);
				low = std::min(low, state.scale);
				high = std::max(high, state.scale);
			}
			EXPECT_NEAR(low, 0.8f, 1e-4f);
			EXPECT_NEAR(high, 1.0f, 1e-4f);

			// An entry in the quest list counts as a presentation, and the "default" set of
			// ph_anim is marked to hide during one. The scale then has to stand still exactly.
			level_.questList.emplace_back();
			const float held = state.scale;
			Show("ph_anim");
			handler_.Update(dt, 0.0);
			EXPECT_TRUE(state.paused);
			EXPECT_TRUE(Find()->paused);
			EXPECT_EQ(state.scale, held);
		}

		class PointerDrawTest : public PointerHandlerTest
		{
		protected:
			// Gives a 20 × 10 texture for whatever name is asked and notes the name, so a test can
			// tell what was looked up as well as what was drawn.
			PointerHandler::TextureSheet Sheet()
			{
				return [this](const_string_range name) {
					loaded_.push_back(std::string(name.data(), name.size()));
					return Texture(test::MakeTestPhysicalTexture(0, {20.0f, 10.0f}));
				};
			}
			static fpVector2 At(const test::RecordingTextureBatch::Draw& draw)
			{
				return {MatrixTools::At(draw.record.transform, 12), MatrixTools::At(draw.record.transform, 13)};
			}
			std::vector<std::string> loaded_;
			test::RecordingTextureBatch batch_;
		};

		TEST_F(PointerDrawTest, AnOutsideTargetGetsTheArrowOnTheBorderTurnedTowardsIt)
		{
			Show("ph_draw");
			PointerHandler::Pointer& pointer = *Find();
			// The area is 200 × 200 around (0, 0), so the way to this target crosses its border at
			// (100, 0).
			pointer.position = {1000.0f, 0.0f};
			batch_.Begin();
			PointerHandler::DrawPointer(pointer, N("default"), Sheet(), batch_, {-100.0f, -100.0f, 200.0f, 200.0f});
			batch_.End();
			// The crosshair is looked up too, though a target outside the area gets just the arrow
			// and the icon.
			EXPECT_EQ(loaded_, (std::vector<std::string>{"ph_arrow", "ph_icon", "ph_cross"}));
			ASSERT_EQ(batch_.DrawCount(), 2u);
			// Scale 1: the arrow pulls back by its full bounce from the crossing
			// at (100, 0); the icon sits IconOffset further in.
			EXPECT_NEAR(At(batch_.GetDraw(0)).x, 96.0f, 1e-3f);
			EXPECT_NEAR(At(batch_.GetDraw(0)).y, 0.0f, 1e-3f);
			// The arrow is at 100 - 4 = 96, which puts the icon at 96 - 10 = 86.
			EXPECT_NEAR(At(batch_.GetDraw(1)).x, 86.0f, 1e-3f);

			pointer.position = {0.0f, 1000.0f};
			batch_.Reset();
			batch_.Begin();
			PointerHandler::DrawPointer(pointer, N("default"), Sheet(), batch_, {-100.0f, -100.0f, 200.0f, 200.0f});
			batch_.End();
			ASSERT_EQ(batch_.DrawCount(), 2u);
			// Turned a quarter: the x axis of the quad now runs along y.
			EXPECT_NEAR(MatrixTools::At(batch_.GetDraw(0).record.transform, 0), 0.0f, 1e-5f);
			EXPECT_NEAR(MatrixTools::At(batch_.GetDraw(0).record.transform, 1), 1.0f, 1e-5f);
		}

		TEST_F(PointerDrawTest, AnInsideTargetGetsTheCrosshairAboveItAndHiddenOnesNothing)
		{
			Show("ph_draw");
			PointerHandler::Pointer& pointer = *Find();
			// The anchor of 0.5 0 picks the middle of the target's top edge: 100 + 0.5 × 40 = 120
			// and 200 + 0 × 20 = 200.
			EXPECT_EQ(pointer.position.x, 120.0f);
			EXPECT_EQ(pointer.position.y, 200.0f);
			batch_.Begin();
			PointerHandler::DrawPointer(pointer, N("default"), Sheet(), batch_, {0.0f, 0.0f, 400.0f, 400.0f});
			batch_.End();
			ASSERT_EQ(batch_.DrawCount(), 1u);
			// Scale 1 lifts the crosshair by the whole "Height"; then its offset.
			EXPECT_NEAR(At(batch_.GetDraw(0)).x, 121.0f, 1e-3f);
			// 200 - 6 for the height + 2 for the offset gives 196, as 120 + 1 gives 121 for x.
			EXPECT_NEAR(At(batch_.GetDraw(0)).y, 196.0f, 1e-3f);

			batch_.Reset();
			batch_.Begin();
			// Three ways to draw nothing: the set "late" has neither arrow nor crosshair,
			// "missing" is not a set of the definition, and the last call has a hidden pointer,
			// although the same set drew a crosshair above.
			PointerHandler::DrawPointer(pointer, N("late"), Sheet(), batch_, {0.0f, 0.0f, 400.0f, 400.0f});
			PointerHandler::DrawPointer(pointer, N("missing"), Sheet(), batch_, {0.0f, 0.0f, 400.0f, 400.0f});
			pointer.hidden = true;
			PointerHandler::DrawPointer(pointer, N("default"), Sheet(), batch_, {0.0f, 0.0f, 400.0f, 400.0f});
			batch_.End();
			EXPECT_TRUE(batch_.Draws().empty());
		}
	}
}
