/*
 * Parses Boss records and checks the phases, their action lists and the fields around them. Most
 * tests share the TwoPhases record, read either on its own or as the base that a second record is
 * laid over. Actions are held through pointers to a common BossAction, so a test looks at the type
 * field before casting to the concrete action. GetPhase is the access by index that also answers
 * for indices outside the list.
 */
#include "Game/Definitions/BossColossusComponentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Definition = BossColossusComponentDefinition;

		// Move and Rush carry the same attributes so that their results can be compared, and Dance
		// is an action the parser does not know. The spaces in "3 , 5" check that overlay numbers
		// may have blanks around them.
		const char* const TwoPhases = R"(<Boss><Phases>
			<Phase Overlays="3 , 5" DamageTrigger="100" DisabledTime="2" LavaLevel="high">
				<ActionsInitial>
					<Move Target="left" MaxSpeed="300" Cooldown="2" Count="1"/>
					<Rush Target="left" MaxSpeed="300" Cooldown="2" Count="1"/>
					<Dance Time="9"/>
					<ResetGroundAsync Delay="1"/>
				</ActionsInitial>
				<ActionsRepeat><Idle Time="1.5" TryRocket="true"/><Attack Weapon="fist" Count="3"/></ActionsRepeat>
			</Phase>
			<Phase DamageTrigger="200"/>
			</Phases>
			<Aim><AimBone>head</AimBone><AimSpeed>4</AimSpeed></Aim>
			<AttackMove Acceleration="10" MaxSpeed="20"/>
			<TrackedProjectiles><TrackedProjectile>rock</TrackedProjectile></TrackedProjectiles>
			</Boss>)";

		// Both arguments must really be BossActionRush, as the casts are unchecked. Exact float
		// comparison is right here because both sides are read from the same text. A field missing
		// from this chain goes uncompared.
		bool SameRush(const BossAction& a, const BossAction& b)
		{
			const auto& x = static_cast<const BossActionRush&>(a);
			const auto& y = static_cast<const BossActionRush&>(b);
			return x.target == y.target && x.attackName == y.attackName && x.maxSpeed == y.maxSpeed &&
				   x.acceleration == y.acceleration && x.time == y.time && x.failTime == y.failTime &&
				   x.timeBeforeFullCooldown == y.timeBeforeFullCooldown &&
				   x.extraDamageCooldown == y.extraDamageCooldown && x.wallBullyCooldown == y.wallBullyCooldown &&
				   x.wallBullyDistance == y.wallBullyDistance && x.cooldown == y.cooldown && x.count == y.count;
		}

		TEST(BossColossusComponentDefinitionTest, PhasesOverlaysAndActions)
		{
			test::LogCapture log;
			const auto boss = test::ParseDefinition<Definition>(TwoPhases);
			EXPECT_TRUE(log.Problems().empty()) << "an unknown action is skipped silently";
			ASSERT_EQ(boss.phases.size(), 2u);
			const BossPhase& first = boss.GetPhase(0);
			EXPECT_EQ(first.overlays, (std::vector<int32_t>{3, 5}));
			EXPECT_EQ(first.damageTrigger, 100);
			EXPECT_EQ(first.disabledTime, 2.0f);
			EXPECT_EQ(first.lavaLevel, InternString("high"));

			// Four elements give three actions: Dance leaves no gap, so the reset that follows it
			// is at index 2.
			ASSERT_EQ(first.actionsInitial.size(), 3u);
			const BossAction& move = *first.actionsInitial[0];
			const BossAction& rush = *first.actionsInitial[1];
			// Move is another spelling of Rush: it gives the same type with the same values.
			EXPECT_EQ(move.type, BossAction::Rush);
			EXPECT_EQ(rush.type, BossAction::Rush);
			EXPECT_TRUE(SameRush(move, rush));
			EXPECT_EQ(static_cast<const BossActionRush&>(move).maxSpeed, 300.0f);
			// Asserted rather than expected, since the cast below is only valid for this type.
			ASSERT_EQ(first.actionsInitial[2]->type, BossAction::ResetGround);
			const auto& reset = static_cast<const BossActionResetGround&>(*first.actionsInitial[2]);
			// The record names no overlay for the reset; -1 stands for that, as 0 could be an
			// index.
			EXPECT_EQ(reset.overlay, -1);
			EXPECT_EQ(reset.delay, 1.0f);

			ASSERT_EQ(first.actionsRepeat.size(), 2u);
			ASSERT_EQ(first.actionsRepeat[0]->type, BossAction::Idle);
			EXPECT_EQ(static_cast<const BossActionIdle&>(*first.actionsRepeat[0]).time, 1.5f);
			EXPECT_TRUE(static_cast<const BossActionIdle&>(*first.actionsRepeat[0]).tryRocket);
			ASSERT_EQ(first.actionsRepeat[1]->type, BossAction::Attack);
			EXPECT_EQ(static_cast<const BossActionAttack&>(*first.actionsRepeat[1]).weapon, InternString("fist"));
			EXPECT_EQ(static_cast<const BossActionAttack&>(*first.actionsRepeat[1]).count, 3);

			EXPECT_TRUE(boss.GetPhase(1).overlays.empty());
			EXPECT_EQ(boss.aimBone, InternString("head"));
			EXPECT_EQ(boss.aimSpeed, 4.0f);
			EXPECT_EQ(boss.attackMoveAcceleration, 10.0f);
			EXPECT_EQ(boss.attackMoveMaxSpeed, 20.0f);
			EXPECT_EQ(boss.idleTimeEasyMultiplier, 1.0f);
			EXPECT_EQ(boss.trackedProjectiles, (std::vector<mapped_const_string_ref>{InternString("rock")}));
		}

		// With two phases, -1 and 2 are the nearest indices outside the list. They give the same
		// object, and a separate Definition without phases gives it too, so it belongs to no
		// single boss and a caller never has to check for a missing phase.
		TEST(BossColossusComponentDefinitionTest, IndexOutsideThePhasesGivesTheSharedEmptyPhase)
		{
			const auto boss = test::ParseDefinition<Definition>(TwoPhases);
			const BossPhase& below = boss.GetPhase(-1);
			const BossPhase& past = boss.GetPhase(2);
			EXPECT_EQ(&below, &past);
			EXPECT_EQ(&below, &Definition().GetPhase(0));
			EXPECT_EQ(below.damageTrigger, 0);
			EXPECT_TRUE(below.overlays.empty());
			EXPECT_TRUE(below.actionsInitial.empty());
			EXPECT_TRUE(below.actionsRepeat.empty());
			EXPECT_TRUE(below.lavaLevel.empty());
		}

		TEST(BossColossusComponentDefinitionTest, InheritingEntityReplacesOrKeepsPhasesAndTrackedProjectiles)
		{
			const auto base = test::ParseDefinition<Definition>(TwoPhases);
			const auto kept = test::ParseDefinitionOver(base, "<Boss><LavaBobAmplitude>2</LavaBobAmplitude></Boss>");
			ASSERT_EQ(kept.phases.size(), 2u);
			// Compares the pointers, not the actions behind them: the inheriting record refers to
			// the same action objects, so changing one through either boss would change both.
			EXPECT_EQ(kept.phases[0].actionsInitial[0], base.phases[0].actionsInitial[0]) << "actions are shared";
			EXPECT_EQ(kept.lavaBobAmplitude, 2.0f);
			EXPECT_EQ(kept.trackedProjectiles.size(), 1u);

			// A Phases element replaces the inherited list as a whole, so one Phase leaves one and
			// an empty Phases leaves none. Tracked projectiles are emptied here by Inherit="false"
			// with no entries of its own.
			const auto replaced = test::ParseDefinitionOver(base, R"(<Boss><Phases><Phase DamageTrigger="7"/></Phases>
				<TrackedProjectiles Inherit="false"/></Boss>)");
			ASSERT_EQ(replaced.phases.size(), 1u);
			EXPECT_EQ(replaced.phases[0].damageTrigger, 7);
			EXPECT_TRUE(replaced.trackedProjectiles.empty());
			EXPECT_TRUE(test::ParseDefinitionOver(base, "<Boss><Phases/></Boss>").phases.empty());
		}

		// Each piece between commas must be a whole number once the blanks are gone. A letter, a
		// fraction, and an empty piece at the end or the start all throw instead of being skipped.
		TEST(BossColossusComponentDefinitionTest, OverlayThatIsNotAnIntegerThrows)
		{
			for (const char* overlays : {"3,x", "3,", "3.5", " ,4"})
			{
				Definition boss;
				pugi::xml_document document;
				const std::string xml = std::string(R"(<Boss><Phases><Phase Overlays=")") + overlays + R"("/></Phases></Boss>)";
				// Makes sure the XML itself is well formed, so that the exception can only come
				// from reading the overlays.
				ASSERT_TRUE(document.load_string(xml.c_str()));
				EXPECT_THROW(boss.Parse(document.document_element()), boost::bad_lexical_cast) << overlays;
			}
		}
	}
}
